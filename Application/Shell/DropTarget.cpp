#include "Application/Shell/DropTarget.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <libical/ical.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/intl.h>
#include <wx/process.h>
#include <wx/txtstrm.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "Application/Control/AppContext.h"
#include "Application/Shell/DirTraverser.h"
#include "Application/Control/ControlWindow.h"
#include "Application/Dialogs/DialogMessage.h"
#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/PluginManager.h"
#include "Application/Model/SupportFlags.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"

namespace
{
// One entry of a zip archive's central directory, as the archive writes it: the toolkit's own
// reader cleans names up (drops a leading "/", for one), which would hide what a package tries.
struct RawEntry
{
    std::string name;
    bool link = false;   // a symbolic link made on a Unix system
};

uint32_t Read32(const std::string& data, size_t at)
{
    return static_cast<uint32_t>(static_cast<unsigned char>(data[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(data[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(data[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(data[at + 3])) << 24;
}
uint16_t Read16(const std::string& data, size_t at)
{
    return static_cast<uint16_t>(static_cast<unsigned char>(data[at]) | static_cast<unsigned char>(data[at + 1]) << 8);
}

// The central directory of the archive, in its order; false when it is no readable zip archive.
bool ReadZipDirectory(const wxString& path, std::vector<RawEntry>& entries)
{
    std::string data;
    {
        wxLogNull quiet;   // the caller reports an unreadable package
        wxFFile file(path, "rb");
        if (!file.IsOpened())
            return false;
        const wxFileOffset length = file.Length();
        if (length < 22 || length > 512 * 1024 * 1024)
            return false;
        data.resize(static_cast<size_t>(length));
        if (file.Read(&data[0], data.size()) != data.size())
            return false;
    }
    // The end record lies in the last 64 kB + 22 bytes (its comment is at most 64 kB).
    size_t end = std::string::npos;
    for (size_t at = data.size() - 22;; --at)
    {
        if (Read32(data, at) == 0x06054b50)
        {
            end = at;
            break;
        }
        if (at == 0 || data.size() - at > 65557)
            break;
    }
    if (end == std::string::npos)
        return false;
    const size_t count = Read16(data, end + 10);
    size_t at = Read32(data, end + 16);
    for (size_t i = 0; i < count; ++i)
    {
        if (at + 46 > data.size() || Read32(data, at) != 0x02014b50)
            return false;
        const size_t nameLength = Read16(data, at + 28);
        const size_t extra = Read16(data, at + 30), comment = Read16(data, at + 32);
        if (at + 46 + nameLength > data.size())
            return false;
        RawEntry entry;
        entry.name = data.substr(at + 46, nameLength);
        const bool unix = (Read16(data, at + 4) >> 8) == 3;
        entry.link = unix && ((Read32(data, at + 38) >> 16) & 0170000) == 0120000;
        entries.push_back(entry);
        at += 46 + nameLength + extra + comment;
    }
    return true;
}

// Why the entry may not be unpacked; empty when its name is a plain relative path.
wxString WhyRefused(const RawEntry& entry)
{
    const wxString name = wxString::FromUTF8(entry.name.data(), entry.name.size());
    if (entry.link)
        return _("a symbolic link");
    if (name.empty() || name.StartsWith("/") || name.StartsWith("\\") || (name.length() > 1 && name[1] == ':'))
        return _("an absolute path");
    for (const wxString& step : wxSplit(name, '/', 0))
    {
        if (step == ".." || step.Contains("\\"))
            return _("a path leading outside the folder");
    }
    return wxString();
}

// The refused entries of the package, one "name (why)" a line; false when it cannot be read.
bool CheckEntries(const wxString& path, std::vector<RawEntry>& entries, wxString& refused)
{
    if (!ReadZipDirectory(path, entries))
        return false;
    for (const RawEntry& entry : entries)
    {
        const wxString why = WhyRefused(entry);
        if (!why.empty())
            refused += wxString::FromUTF8(entry.name.data(), entry.name.size()) + " (" + why + ")\n";
    }
    return true;
}

// The last box of an installation; an installed package asks for the settings refresh.
void Report(bool installed, const wxString& source, const wxString& refused)
{
    CAppContext& app = CAppContext::Get();
    const wxString notInstalled =
        refused.empty() ? wxString() : "\n\n" + wxString(_("These entries were not installed:")) + "\n" + refused;
    if (!installed)
    {
        app.ShowError(nullptr, _("The installation failed!"),
                      wxString::Format(_("The installation of the file \"%s\" failed!"), source) + notInstalled);
        return;
    }
    app.ShowInformation(nullptr, _("The installation was successful!"),
                        wxString::Format(_("The file \"%s\" was installed successfully.."), source) + "\n" +
                            _("Please refresh Toskavelin to see the changes.") + notInstalled);
    if (CControlWindow* window = app.GetControlWindow())
        wxQueueEvent(window, new wxCommandEvent(wxEVT_CUSTOM_EVENT, CUSTOM_EVENT_REFRESH));
}

// Unpacks the language package's plain entries into a temporary folder beside the languages
// folder, then moves them into place; the number of files installed, -1 when unpacking failed.
int InstallLanguage(const wxString& source, const wxString& folder, const std::vector<RawEntry>& raw)
{
    CAppContext& app = CAppContext::Get();
    wxString temporary;
    {
        wxLogNull quiet;
        temporary = wxFileName::CreateTempFileName(folder + ".qxinstall");
        wxRemoveFile(temporary);
        if (temporary.empty() || !wxMkdir(temporary, 0700))
            return -1;
    }
    temporary += "/";
    std::vector<wxString> names;
    bool whole = true;
    {
        wxFFileInputStream in(source);
        wxZipInputStream zip(in, wxConvUTF8);
        std::unique_ptr<wxZipEntry> entry;
        for (size_t i = 0; entry.reset(zip.GetNextEntry()), entry; ++i)
        {
            if (i >= raw.size() || !WhyRefused(raw[i]).empty())
                continue;   // already listed as refused
            const wxString name = wxString::FromUTF8(raw[i].name.data(), raw[i].name.size());
            if (entry->IsDir() || name.EndsWith("/"))
                continue;
            wxLogNull quiet;
            wxFileName::Mkdir(wxFileName(temporary + name).GetPath(), 0700, wxPATH_MKDIR_FULL);
            if (!CUtil::WriteStreamToFile(zip, temporary + name))
            {
                CLog::WarningArgs("Unable to unpack %s from the language package %s", name, source);
                whole = false;
                break;
            }
            names.push_back(name);
        }
    }
    int installed = whole ? 0 : -1;
    for (size_t i = 0; whole && i < names.size(); ++i)
    {
        const wxString target = folder + names[i];
        if (wxFileExists(target) &&
            app.AskQuestion(nullptr, "Toskavelin",
                            target + "\n" + _("The above file already exists. Do you want to overwrite it?"),
                            false) != MESSAGE_BUTTON_YES)
            continue;
        wxLogNull quiet;
        wxFileName::Mkdir(wxFileName(target).GetPath(), 0777, wxPATH_MKDIR_FULL);
        if (wxRenameFile(temporary + names[i], target, true))
            ++installed;
        else
            CLog::WarningArgs("Unable to install %s", target);
    }
    wxLogNull quiet;
    wxDir::Remove(temporary, wxPATH_RMDIR_RECURSIVE);
    return installed;
}

// The skin an add-on names and the skin version it was made for, from its "skin" entry.
bool ReadAddonSkin(const wxString& source, wxString& skinName, wxString& version)
{
    wxLogNull quiet;
    wxFFileInputStream in(source);
    if (!in.IsOk())
        return false;
    wxZipInputStream zip(in, wxConvUTF8);
    std::unique_ptr<wxZipEntry> entry;
    while (entry.reset(zip.GetNextEntry()), entry)
    {
        if (entry->GetName(wxPATH_UNIX).Lower() != "skin")
            continue;
        std::string bytes;
        char buffer[4096];
        while (zip.Read(buffer, sizeof(buffer)).LastRead() > 0)
            bytes.append(buffer, zip.LastRead());
        const wxArrayString lines = CUtil::ParseStrings(wxString::FromUTF8(bytes.data(), bytes.size()), "\n", false);
        if (lines.size() > 0)
            skinName = wxString(lines[0]).Trim(true).Trim(false);
        if (lines.size() > 1)
            version = wxString(lines[1]).Trim(true).Trim(false);
        return true;
    }
    return false;
}

// A skin name from a package is a plain file name.
bool IsPlainName(const wxString& name)
{
    return !name.empty() && name != "." && name != ".." && !name.Contains("/") && !name.Contains("\\");
}

// Runs a program of the system with the arguments, never through a shell; its exit code (-1
// when it did not start) and its output lines.
int Run(const std::vector<wxString>& args, wxArrayString& output)
{
    std::vector<const wchar_t*> argv;
    for (const wxString& arg : args)
        argv.push_back(arg.wc_str());
    argv.push_back(nullptr);
    wxProcess process;
    process.Redirect();
    const long code = wxExecute(argv.data(), wxEXEC_SYNC, &process);
    for (wxInputStream* stream : {process.GetInputStream(), process.GetErrorStream()})
    {
        if (!stream)
            continue;
        wxTextInputStream text(*stream);
        while (stream->CanRead() && !stream->Eof())
        {
            const wxString line = text.ReadLine();
            if (!line.empty())
                output.Add(line);
        }
    }
    return static_cast<int>(code);
}

// Applies the patch (an unpacked ".diff" file) to the file beside it named without ".diff".
bool ApplyPatch(const wxString& patchFile)
{
    const wxString target = patchFile.Left(patchFile.length() - 5);
    wxArrayString ignored;
    if (wxFileExists("/usr/bin/dos2unix"))
    {
        (void)Run({"/usr/bin/dos2unix", patchFile}, ignored);
        (void)Run({"/usr/bin/dos2unix", target}, ignored);
    }
    if (!wxFileExists("/usr/bin/patch"))
    {
        CLog::WarningArgs("Merge: Patch application not found! (%s)", wxString("/usr/bin/patch"));
        return false;
    }
    CLog::DebugArgs("Merge: Patch: %s", "/usr/bin/patch -t -i \"" + patchFile + "\" \"" + target + "\"");
    wxArrayString output;
    if (Run({"/usr/bin/patch", "-t", "-i", patchFile, target}, output) != 0)
    {
        CLog::WarningArgs("Merge: Unable to apply patch: %s", patchFile);
        for (const wxString& line : output)
            CLog::Verbose(line);
        return false;
    }
    wxRemoveFile(patchFile);
    return true;
}

// Unpacks the plain entries of the archive into the folder (which ends with "/"); entries that
// are no plain relative paths are logged and left out. With patches, each ".diff" file is
// applied right after it was written. False at the first failure.
bool UnpackInto(const wxString& archive, const wxString& folder, const char* what, bool patches)
{
    std::vector<RawEntry> raw;
    wxString refused;
    if (!CheckEntries(archive, raw, refused))
    {
        CLog::WarningArgs("Merge: Unable to extract the archive: %s", archive);
        return false;
    }
    wxFFileInputStream in(archive);
    wxZipInputStream zip(in, wxConvUTF8);
    std::unique_ptr<wxZipEntry> entry;
    for (size_t i = 0; entry.reset(zip.GetNextEntry()), entry; ++i)
    {
        if (i >= raw.size())
            break;
        const wxString name = wxString::FromUTF8(raw[i].name.data(), raw[i].name.size());
        const wxString why = WhyRefused(raw[i]);
        if (!why.empty())
        {
            CLog::WarningArgs("Merge: The entry %s of %s is left out: %s", name, archive, why);
            continue;
        }
        CLog::DebugArgs(wxString("Merge: Unzipping ") + what + " file: %s %i", name,
                        static_cast<int>(entry->GetSize()));
        wxLogNull quiet;
        if (entry->IsDir() || name.EndsWith("/"))
        {
            wxFileName::Mkdir(folder + name, 0700, wxPATH_MKDIR_FULL);
            continue;
        }
        wxFileName::Mkdir(wxFileName(folder + name).GetPath(), 0700, wxPATH_MKDIR_FULL);
        if (!CUtil::WriteStreamToFile(zip, folder + name))
        {
            CLog::WarningArgs("Merge: Unable to extract the archive: %s", archive);
            return false;
        }
        if (patches && name.Lower().EndsWith(".diff"))
        {
            CLog::DebugArgs("Merge: Merging file %s", name);
            if (!ApplyPatch(folder + name))
                return false;
        }
    }
    return true;
}

// The text between the first "<version>" and "</version>" of the skin file, trimmed; empty
// when it has none.
wxString SkinVersion(const wxString& skinFile)
{
    wxString text;
    {
        wxLogNull quiet;   // a skin without the file has no version
        wxFFile file(skinFile, "rb");
        if (!file.IsOpened() || !file.ReadAll(&text, wxConvUTF8))
            return wxString();
    }
    const int start = text.Find("<version>");
    const int end = text.Find("</version>");
    if (start == wxNOT_FOUND || end == wxNOT_FOUND || end < start)
        return wxString();
    return text.Mid(start + 9, end - start - 9).Trim(true).Trim(false);
}

enum ePackage
{
    PACKAGE_SKIN,
    PACKAGE_ADDON,
    PACKAGE_LANGUAGE,
};

// Installs a skin, add-on or language package; see Install.
bool InstallPackage(const wxFileName& fnSource, wxFileName fnTarget, bool bQuiet, ePackage kind)
{
    CAppContext& app = CAppContext::Get();
    const wxString folder = app.GetPath(kind == PACKAGE_LANGUAGE ? PATH_LANGUAGES_CONFIG : PATH_SKINS_CONFIG);
    const wxString source = fnSource.GetFullPath();
    if (folder.empty())
        return false;
    fnTarget.SetPath(folder);
    fnTarget.SetExt(kind == PACKAGE_LANGUAGE ? "qxlang" : "qxskin");
    if (fnTarget.SameAs(fnSource))
        app.ShowError(nullptr, _("Installation failed!"),
                      _("Unable to copy the file. The source is the same as the destination."));
    CLog::DebugArgs("Install %s to %s", source, fnTarget.GetFullPath());
    if (fnTarget.SameAs(fnSource))
        return false;
    {
        wxLogNull quiet;
        wxMkdir(folder, 0777);
        wxFFile test;
        if (test.Open(folder + "qxtmp", "w"))
            test.Close();
    }
    if (!wxFileExists(folder + "qxtmp"))
    {
        app.ShowError(nullptr, wxString::Format(_("Unable to install the file \"%s\"."), fnTarget.GetFullPath()),
                      _("The folder does not have write permissions."));
        return false;
    }
    wxRemoveFile(folder + "qxtmp");

    std::vector<RawEntry> raw;
    wxString refused;
    if (!CheckEntries(source, raw, refused))
    {
        CLog::ErrorArgs("The package %s is no readable zip archive", source);
        if (!bQuiet)
            Report(false, fnSource.GetFullName(), refused);
        return !bQuiet;
    }
    // A skin or an add-on becomes one archive: any entry that could leave its folder refuses it.
    if (kind != PACKAGE_LANGUAGE && !refused.empty())
    {
        app.ShowError(nullptr, kind == PACKAGE_SKIN ? _("Unable to install the skin!") : _("Unable to merge the addon."),
                      wxString(_("The package holds entries that are not plain relative paths:")) + "\n" + refused);
        return false;
    }

    bool installed = false;
    if (kind == PACKAGE_ADDON)
    {
        CLog::DebugArgs("Skin for merge: %s", fnTarget.GetFullPath());
        wxString skinName, version;
        (void)ReadAddonSkin(source, skinName, version);
        // Only a plain file name is looked up; any other is a skin that does not exist.
        const bool plain = skinName.empty() || IsPlainName(skinName);
        if (!skinName.empty() && plain)
        {
            CLog::DebugArgs("Target skin: %s", skinName);
            fnTarget.SetName(skinName);
        }
        const wxFileName program(app.GetPath(PATH_SKINS_PROGRAM), fnTarget.GetFullName());
        wxFileName skin = fnTarget;
        if (!plain || (!fnTarget.FileExists() && !program.FileExists()))
        {
            app.ShowError(nullptr, wxString::Format(_("The skin %s doesn't exist."), skinName),
                          _("Unable to merge the addon."));
            return false;
        }
        if (!fnTarget.FileExists() ||
            (program.FileExists() && program.GetModificationTime().IsLaterThan(fnTarget.GetModificationTime())))
            skin = program;
        installed = CDropTarget::MergeFiles(fnSource, skin, fnTarget, version);
    }
    else
    {
        if (kind == PACKAGE_SKIN)
        {
            bool hasSkinFile = false;
            for (const RawEntry& entry : raw)
                hasSkinFile = hasSkinFile || wxString::FromUTF8(entry.name.c_str()).Lower() == "skin.xml";
            if (!hasSkinFile)
            {
                app.ShowError(nullptr, _("Unable to install the skin!"),
                              _("The skin doesn't contain the \"skin.xml\" file. Are you sure this is an xml format "
                                "Toskavelin skin?"));
                return false;
            }
        }
        if (fnTarget.FileExists() &&
            app.AskQuestion(nullptr, "Toskavelin",
                            wxString::Format(_("The file \"%s\" already exists.\nDo you want to replace it?"),
                                             fnTarget.GetFullName()),
                            false) != MESSAGE_BUTTON_YES)
            return false;
        if (kind == PACKAGE_SKIN)
        {
            wxFFileInputStream in(source);
            installed = in.IsOk() && CUtil::WriteStreamToFile(in, fnTarget.GetFullPath());
        }
        else
        {
            installed = InstallLanguage(source, folder, raw) > 0;
        }
    }
    if (bQuiet)
        return false;
    Report(installed, fnSource.GetFullName(), refused);
    return true;
}
}   // namespace

bool CDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& filenames)
{
    bool result = false;
    for (const wxString& name : filenames)
        result = Install(wxFileName(name), wxFileName(), false);
    return result;
}

bool CDropTarget::Install(wxFileName fnSource, wxFileName fnTarget, bool bQuiet)
{
    CLog::DebugArgs("CDropTarget::Install(%s, quiet %s)", fnSource.GetFullPath(), bQuiet ? "true" : "false");
    if (!fnTarget.HasName())
        fnTarget.SetName(fnSource.GetName());
    CAppContext& app = CAppContext::Get();
    const wxString extension = fnSource.GetExt().Lower();
    if (extension == "qxskin")
        return InstallPackage(fnSource, fnTarget, bQuiet, PACKAGE_SKIN);
    if (extension == "qxskin-addon")
        return InstallPackage(fnSource, fnTarget, bQuiet, PACKAGE_ADDON);
    if (extension == "qxlang")
        return InstallPackage(fnSource, fnTarget, bQuiet, PACKAGE_LANGUAGE);
    if (extension == "zip")
    {
        app.ShowError(nullptr, _("Zip archives cannot be imported to Toskavelin."),
                      _("If you downloaded a .qxskin or .qxlang file and your\nweb browser changed the extension to "
                        ".zip you can rename\nthe file back to the way it was and import it again."));
        return false;
    }

    // Any other file is a calendar file: the first source type that can read it imports it.
    const wxString path = fnSource.GetFullPath();
    if (CPluginManager* table = app.GetPluginManager())
    {
        for (const std::unique_ptr<PluginDescription>& plugin : table->GetAllPlugins())
        {
            if (!((plugin->eventSupportFlags | plugin->taskSupportFlags) & SUPPORT_IMPORT))
                continue;
            std::unique_ptr<CCalendarHandler> handler(table->CreateCalendarHandler(plugin->name, wxString()));
            if (!handler || !handler->CanImport(path))
                continue;
            if (Import(handler.get(), path, nullptr, bQuiet))
                return true;
        }
    }
    app.ShowError(nullptr, wxString::Format(_("Unknown file \"%s\"."), path),
                  _("The file cannot be imported into Toskavelin."));
    return false;
}

bool CDropTarget::Import(CCalendarHandler* pHandler, const wxString& strFilePath, wxWindow* pParent, bool bQuiet)
{
    if (!pHandler)
        return false;
    CIcalComponentArray components;
    if (!pHandler->Import(components, strFilePath))
    {
        for (icalcomponent* component : components)
            icalcomponent_free(component);
        return false;
    }
    // Frees what was not handed to the store.
    auto release = [&components] {
        for (icalcomponent* component : components)
            icalcomponent_free(component);
        components.clear();
    };

    CAppContext& app = CAppContext::Get();
    CCalendarManager* store = app.GetCalendarManager();
    CConfig* config = app.GetConfig();
    wxArrayString candidates;
    if (store && config)
    {
        for (const wxString& name : config->GetCalendars())
        {
            CCalendarHandler* handler = store->FindHandler(name);
            if (handler && handler->IsEnabled() &&
                ((CUtil::GetHandlerEventFlags(handler) | CUtil::GetHandlerTaskFlags(handler)) & SUPPORT_WRITE))
                candidates.Add(name);
        }
    }
    if (candidates.empty())
    {
        app.ShowWarning(nullptr, _("Import failed."),
                        _("There are no calendars available that are able to store the item."));
        release();
        return true;
    }
    wxString target = candidates[0];
    if (candidates.size() > 1)
    {
        const int choice = app.ChooseOne(pParent, _("Select the calendar for the imported items:"), _("Calendar"),
                                         candidates);
        target = choice >= 0 && choice < static_cast<int>(candidates.size()) ? candidates[choice] : wxString();
    }
    if (target.empty())
    {
        app.ShowWarning(nullptr, "Toskavelin", _("You need to select at least one calendar for the imported events"));
        release();
        return true;
    }

    // The items are copied into the chosen calendar: an item that another calendar holds already
    // stays there too (ADD_WRITE without ADD_OVERWRITE merges the calendar lists).
    const CHandlerArray handlers{store->FindHandler(target)};
    int count = 0;
    for (icalcomponent* component : components)
    {
        if (store->AddComponent(component, handlers, ADD_WRITE))
            ++count;
    }
    components.clear();   // the store owns every one of them now
    CLog::MessageArgs("Imported %i items from %s into calendar %s", count, strFilePath, target);
    bool success = true;
    if (store->FlushComponents(success))
        app.RedrawAll(false, false);
    if (!bQuiet && success)
        app.ShowInformation(nullptr, "Toskavelin", wxString::Format(_("Imported %i items successfully."), count));
    return true;
}

bool CDropTarget::MergeFiles(const wxFileName& fnSource, const wxFileName& fnTarget, const wxFileName& fnDestination,
                             const wxString& strVersion)
{
    CAppContext& app = CAppContext::Get();
    wxString folder;
    {
        wxLogNull quiet;   // reported below
        folder = wxFileName::CreateTempFileName(wxFileName::GetTempDir() + "/QX");
        wxRemoveFile(folder);
        if (!folder.empty())
            wxMkdir(folder, 0700);
    }
    if (folder.empty() || !wxDirExists(folder))
    {
        app.ShowInformation(nullptr, "Toskavelin", _("Unable to create a temporary folder where to merge the addon."));
        return false;
    }
    CLog::DebugArgs("Merging skin %s in folder %s", fnSource.GetName(), folder);
    folder += "/";

    bool merged = false;
    do
    {
        if (!UnpackInto(fnTarget.GetFullPath(), folder, "skin", false))
            break;
        if (!strVersion.empty())
        {
            const wxString installed = SkinVersion(folder + "skin.xml");
            if (!installed.empty() && installed != strVersion &&
                app.AskQuestion(nullptr, _("Version mismatch!"),
                                wxString::Format(_("This skin addon is for version %s of the skin. The installed "
                                                   "version is %s."),
                                                 strVersion, installed) +
                                    "\n\n" + _("Do you want to continue? (The skin might get broken)"),
                                false) != MESSAGE_BUTTON_YES)
                break;
        }
        const wxString marker = folder + fnSource.GetFullName();
        if (wxFileExists(marker))
        {
            app.ShowError(nullptr, wxString::Format(_("Failed to install \"%s\"."), fnSource.GetName()),
                          _("The skin addon has been already applied to the skin.\nYou may apply the same addon only "
                            "once to the skin."));
            break;
        }
        {
            wxFFile empty;
            if (!empty.Open(marker, "w"))
                break;
        }
        if (!UnpackInto(fnSource.GetFullPath(), folder, "addon", true))
            break;

        // Pack the folder into the new skin beside the destination, then put it in place.
        const wxString partial = fnDestination.GetFullPath() + ".merge";
        wxArrayString files;
        CDirTraverser traverser(files, static_cast<int>(folder.length()), false);
        wxDir(folder).Traverse(traverser, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
        bool ok = false;
        {
            wxLogNull quiet;   // reported below
            wxFFileOutputStream out(partial, "wb");
            wxZipOutputStream zip(out, -1, wxConvUTF8);
            ok = out.IsOk();
            const wxDateTime now = CClock::Now();
            for (const wxString& name : files)
            {
                CLog::DebugArgs("Merge: Zipping: %s", name);
                wxFFileInputStream in(folder + name);
                ok = ok && in.IsOk() && zip.PutNextEntry(name, now);
                if (ok)
                    zip.Write(in);
            }
            ok = zip.Close() && ok && out.Close();
        }
        if (!ok)
        {
            CLog::WarningArgs("Merge: Unable to create the skin archive! (%s)", fnDestination.GetFullPath());
            wxRemoveFile(partial);
            break;
        }
        merged = wxRenameFile(partial, fnDestination.GetFullPath(), true);
        if (!merged)
            wxRemoveFile(partial);
    } while (false);

    wxLogNull quiet;
    wxDir::Remove(folder, wxPATH_RMDIR_RECURSIVE);
    return merged;
}

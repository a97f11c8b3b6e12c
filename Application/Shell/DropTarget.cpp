/*
 * Sorts a file by its extension and either installs it as a package or imports it as calendar
 * data. OnDropFiles passes each dropped file to Install, which hands packages to InstallPackage
 * and offers other files, except zip archives, to the import handlers through Import.
 * InstallPackage checks the entries before anything is unpacked; then a skin is copied whole, a
 * language package goes through InstallLanguage, and an add-on is built into a new skin archive by
 * MergeFiles. Language files and merged skins are completed under temporary names before they are
 * moved into place. The application context supplies paths, boxes, calendars and the plugin table.
 */
#include "Application/Shell/DropTarget.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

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
#include "Application/Core/ForeignText.h"
#include "Application/Core/Log.h"
#include "Application/Core/RegularFile.h"
#include "Application/Core/SafeFile.h"
#include "Application/Core/ZipReader.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/PluginManager.h"
#include "Application/Model/SupportFlags.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"
#include "Plugins/GoogleCalendarPlugin/GoogleConvert.h"

namespace
{
// Opens the package and lists its refused entries, one "name (why)" a line; false when it
// cannot be read (the log says why) or holds a name twice, which refuses it whole: which of the
// two is meant cannot be told.
bool CheckEntries(CZipReader& zip, const wxString& path, wxString& refused)
{
    if (!zip.Open(path))
    {
        CLog::ErrorArgs("The package %s cannot be read: %s", path, zip.GetError());
        return false;
    }
    bool twice = false;
    for (const CZipReader::Entry& entry : zip.GetEntries())
    {
        if (!entry.refusal.empty())
            refused += entry.name + " (" + wxGetTranslation(entry.refusal) + ")\n";
        // The loop goes on after a hit, so that the list names every refused entry for the log and
        // for the caller's box. The comparison uses the untranslated reason, so this text has to
        // stay equal to the one CZipReader sets.
        twice = twice || entry.refusal == "a name that occurs twice";
    }
    if (twice)
        CLog::ErrorArgs("The package %s holds a name twice:\n%s", path, refused);
    return !twice;
}

// Moves the file `relative` from below one folder to below another, following no link below
// either; false when it cannot be moved.
bool MoveBelow(const wxString& from, const wxString& to, const wxString& relative)
{
    // For "de/forms/a.mo" the folder is "de/forms" and the name "a.mo". Without a slash the folder
    // is empty and AfterLast returns the whole string, so the file lies directly below both roots.
    const wxString folder = relative.Contains("/") ? relative.BeforeLast('/') : wxString();
    const std::string name(relative.AfterLast('/').fn_str());
    wxString error;
    // The source folder must exist already, while the target folder is created on demand. When the
    // source cannot be opened the target is not tried, so no empty folder is left behind and the
    // error text is still that of the first failure.
    const int source = CSafeFile::OpenFolderBelow(from, folder, false, error);
    const int target = source < 0 ? -1 : CSafeFile::OpenFolderBelow(to, folder, true, error);
    // Working on the two open descriptors means the folder paths are not resolved a second time
    // between the check and the move. An existing file of that name is replaced in one step, which
    // is why the caller asks about overwriting beforehand.
    const bool moved = target >= 0 && renameat(source, name.c_str(), target, name.c_str()) == 0;
    if (source >= 0)
        close(source);
    if (target >= 0)
        close(target);
    if (!moved)
        CLog::WarningArgs("Unable to install %s: %s", relative, error.empty() ? wxString(strerror(errno)) : error);
    return moved;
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
    // The event is queued rather than handled here, so the refresh runs only after control is back
    // in the event loop. wxQueueEvent takes ownership of the new event. Without a control window
    // there is nothing to refresh.
    if (CControlWindow* window = app.GetControlWindow())
        wxQueueEvent(window, new wxCommandEvent(wxEVT_CUSTOM_EVENT, CUSTOM_EVENT_REFRESH));
}

// Unpacks the language package's plain entries into a temporary folder beside the languages
// folder, then moves them into place; the number of files installed, -1 when unpacking failed.
int InstallLanguage(CZipReader& zip, const wxString& source, const wxString& folder)
{
    CAppContext& app = CAppContext::Get();
    wxString temporary;
    {
        wxLogNull quiet;
        temporary = wxFileName::CreateTempFileName(folder + ".qxinstall");
        // CreateTempFileName reserves the name by creating a file, which has to go before a folder
        // can be made under that name. The name starts with the languages folder's path because
        // renameat in MoveBelow cannot cross file systems.
        wxRemoveFile(temporary);
        if (temporary.empty() || !wxMkdir(temporary, 0700))
            return -1;
    }
    std::vector<wxString> names;
    bool whole = true;
    const std::vector<CZipReader::Entry>& entries = zip.GetEntries();
    // Everything is unpacked before the first file is moved, so a package that breaks off in the
    // middle changes nothing in the languages folder. Folder entries can be skipped because
    // MoveBelow creates the folders its files need.
    for (size_t i = 0; i < entries.size() && whole; ++i)
    {
        if (!entries[i].refusal.empty() || entries[i].folder)
            continue;   // refused ones are already listed
        const wxString& name = entries[i].name;
        whole = zip.Extract(i, temporary, name, true);
        if (whole)
            names.push_back(name);
        else
            CLog::WarningArgs("Unable to unpack %s from the language package %s: %s", name, source, zip.GetError());
    }
    // The count starts at 0 only when all entries were unpacked; -1 also keeps the move loop from
    // running. The caller takes just a positive count as success.
    int installed = whole ? 0 : -1;
    for (size_t i = 0; whole && i < names.size(); ++i)
    {
        const wxString target = folder + names[i];
        // Any answer other than yes leaves this one file as it is and goes on with the next. The
        // declined copy stays in the temporary folder and is deleted with it.
        if (wxFileExists(target) &&
            app.AskQuestion(nullptr, "Toskavelin",
                            target + "\n" + _("The above file already exists. Do you want to overwrite it?"),
                            false) != MESSAGE_BUTTON_YES)
            continue;
        if (MoveBelow(temporary, folder, names[i]))
            ++installed;
    }
    wxLogNull quiet;
    // Reached after a failed unpacking as well, so partly written files go too. The log is muted
    // because a leftover folder does not change the result.
    wxDir::Remove(temporary, wxPATH_RMDIR_RECURSIVE);
    return installed;
}

// The skin an add-on names and the skin version it was made for, from its "skin" entry.
bool ReadAddonSkin(CZipReader& zip, wxString& skinName, wxString& version)
{
    const std::vector<CZipReader::Entry>& entries = zip.GetEntries();
    for (size_t i = 0; i < entries.size(); ++i)
    {
        // The entry must be at the top level of the package, since the whole name is compared; its
        // case does not matter. The first match decides, and later entries are not looked at.
        if (entries[i].name.Lower() != "skin")
            continue;
        std::string bytes;
        if (!zip.ReadAll(i, bytes, 65536))
        {
            CLog::WarningArgs("The skin entry of the add-on cannot be read: %s", zip.GetError());
            return false;
        }
        const wxArrayString lines =
            CUtil::ParseStrings(CForeignText::FromBytes(bytes.data(), bytes.size()), "\n", false);
        // An entry with the lines "Blue" and "1.4" gives the skin name "Blue" and the version
        // "1.4". Trimming also removes the carriage return of a file with Windows line ends. With
        // a single line the version stays empty, and MergeFiles then skips its version question.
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
    // The name becomes part of a path in the skins folders, so "Blue" passes while "../Blue" and
    // "a\b" do not. An empty name fails here too, although the caller accepts it with the meaning
    // that the package's own name is used.
    return !name.empty() && name != "." && name != ".." && !name.Contains("/") && !name.Contains("\\");
}

// Runs a program of the system with the arguments, never through a shell; its exit code (-1
// when it did not start) and its output lines.
int Run(const std::vector<wxString>& args, wxArrayString& output)
{
    std::vector<const wchar_t*> argv;
    for (const wxString& arg : args)
        argv.push_back(arg.wc_str());
    // wxExecute finds the end of the argument array by this null pointer. Since each argument is
    // passed on its own, spaces and quotes in a file name need no escaping.
    argv.push_back(nullptr);
    wxProcess process;
    // Without the redirection the process has no streams to read below. It must be set before the
    // program starts.
    process.Redirect();
    const long code = wxExecute(argv.data(), wxEXEC_SYNC, &process);
    // Standard output is read first and then the error stream, so the lines in output are grouped
    // by stream and not in the order they were written.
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
    // The five characters cut off are ".diff": "layout.xml.diff" has 15 characters, and the first
    // 10 give "layout.xml". The caller has to make sure that the name really ends this way.
    const wxString target = patchFile.Left(patchFile.length() - 5);
    wxArrayString ignored;
    // A patch with other line ends than its target would not match, so both are brought to Unix
    // line ends first. The step is optional: without the program the files are used as they are,
    // and the exit codes are ignored because patch itself decides whether the result fits.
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
    // The option -t keeps patch from asking questions, which nobody could answer here. Exit code 0
    // alone counts as success; -1 for a program that did not start takes the same path as a
    // rejected hunk.
    if (Run({"/usr/bin/patch", "-t", "-i", patchFile, target}, output) != 0)
    {
        CLog::WarningArgs("Merge: Unable to apply patch: %s", patchFile);
        for (const wxString& line : output)
            CLog::Verbose(line);
        return false;
    }
    // The patch file goes once it is applied, because MergeFiles packs what it finds in the folder
    // and would carry it into the new skin.
    wxRemoveFile(patchFile);
    return true;
}

// Unpacks the entries of the archive into the folder (which ends with "/"); an archive with an
// entry that is no plain relative path is refused. With patches, each ".diff" file is applied
// right after it was written. False at the first failure.
bool UnpackInto(const wxString& archive, const wxString& folder, const char* what, bool patches)
{
    CZipReader zip(CZipReader::c_PackageLimits);
    wxString refused;
    // CheckEntries succeeds for a package that has refused entries and only lists them, so the
    // list is tested as well. A merge with some files left out would give an incomplete skin.
    if (!CheckEntries(zip, archive, refused) || !refused.empty())
    {
        CLog::WarningArgs("Merge: Unable to extract the archive: %s", archive);
        return false;
    }
    const std::vector<CZipReader::Entry>& entries = zip.GetEntries();
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const wxString& name = entries[i].name;
        CLog::DebugArgs(wxString("Merge: Unzipping ") + what + " file: %s %i", name,
                        static_cast<int>(entries[i].size));
        if (entries[i].folder)
        {
            wxString error;
            // The call is made for its effect of creating the folder; the descriptor it returns
            // has no further use and must be closed.
            const int made = CSafeFile::OpenFolderBelow(folder, name, true, error);
            if (made >= 0)
                close(made);
            continue;
        }
        if (!zip.Extract(i, folder, name, true))
        {
            CLog::WarningArgs("Merge: Unable to extract the archive: %s (%s)", archive, zip.GetError());
            return false;
        }
        // The file to be patched must exist by now, either from the skin that was unpacked into
        // the same folder before or from an earlier entry of this add-on. The order of the entries
        // therefore matters.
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
    std::string bytes;
    if (!CRegularFile::Read(skinFile, bytes))
        return wxString();   // a skin without the file has no version
    // The package's bytes as they are: a byte that is not UTF-8 loses no version.
    const wxString text = CForeignText::FromBytes(bytes.data(), bytes.size());
    // In "<version> 1.2 </version>" the tags are found at 0 and 14; the text starts after the 9
    // characters of the opening tag and is 14 - 0 - 9 = 5 long, " 1.2 ", which is trimmed to
    // "1.2". A closing tag before the opening one would make the length negative, so it counts as
    // no version.
    const int start = text.Find("<version>");
    const int end = text.Find("</version>");
    if (start == wxNOT_FOUND || end == wxNOT_FOUND || end < start)
        return wxString();
    return text.Mid(start + 9, end - start - 9).Trim(true).Trim(false);
}

// Selects the destination folder, the extension and the way a package is installed. The kinds also
// differ in how they treat refused entries: a language package goes on without them, the other two
// are rejected.
enum ePackage
{
    // Copied unchanged as one archive.
    PACKAGE_SKIN,
    // Merged with an existing skin into a new archive in the user's folder.
    PACKAGE_ADDON,
    // Unpacked into separate files.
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
    // An add-on gets the skin's extension because its result is a skin: "Blue.qxskin-addon" aims
    // at "Blue.qxskin" until the package names another skin.
    fnTarget.SetExt(kind == PACKAGE_LANGUAGE ? "qxlang" : "qxskin");
    if (fnTarget.SameAs(fnSource))
        app.ShowError(nullptr, _("Installation failed!"),
                      _("Unable to copy the file. The source is the same as the destination."));
    CLog::DebugArgs("Install %s to %s", source, fnTarget.GetFullPath());
    if (fnTarget.SameAs(fnSource))
        return false;
    {
        // Whether the folder is writable is found out by creating a small file in it. The folder
        // may exist already, so a failing wxMkdir is no error and is muted; the test below covers
        // both steps. The names are joined directly, so the path must end with a separator.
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

    CZipReader zip(CZipReader::c_PackageLimits);
    wxString refused;
    if (!CheckEntries(zip, source, refused))
    {
        if (!bQuiet)
            Report(false, fnSource.GetFullName(), refused);
        // True stands for a final report that was shown, not for a successful installation, so a
        // loud run returns true here even though the package was rejected.
        return !bQuiet;
    }
    // A skin or an add-on becomes one archive: any entry that could leave its folder refuses it.
    if (kind != PACKAGE_LANGUAGE && !refused.empty())
    {
        app.ShowError(nullptr, kind == PACKAGE_SKIN ? _("Unable to install the skin!") : _("Unable to merge the addon."),
                      wxString(_("The package holds entries that are not plain relative paths:")) + "\n" + refused);
        return false;
    }
    // A skin is installed as it is and read at every start: it must inflate within the limits
    // (an add-on and a language package are inflated while they are installed).
    if (kind == PACKAGE_SKIN && !zip.Verify())
    {
        CLog::ErrorArgs("The skin package %s is refused: %s", source, zip.GetError());
        app.ShowError(nullptr, _("Unable to install the skin!"),
                      wxString::Format(_("The skin cannot be read: %s."), wxGetTranslation(zip.GetError())));
        return false;
    }

    bool installed = false;
    if (kind == PACKAGE_ADDON)
    {
        CLog::DebugArgs("Skin for merge: %s", fnTarget.GetFullPath());
        wxString skinName, version;
        (void)ReadAddonSkin(zip, skinName, version);
        // Only a plain file name is looked up; any other is a skin that does not exist.
        const bool plain = skinName.empty() || IsPlainName(skinName);
        // The name is set before the program's path is formed from fnTarget, so that both paths
        // mean the same skin. Without a name in the package, the add-on's own file name is looked
        // up.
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
        // The user's copy is the base unless it is missing or the program's copy is newer, as
        // after an update of the program. Modification times are compared only when both files
        // exist.
        if (!fnTarget.FileExists() ||
            (program.FileExists() && program.GetModificationTime().IsLaterThan(fnTarget.GetModificationTime())))
            skin = program;
        // The skin read and the skin written can differ: the base may lie in the program's folder,
        // while the result always goes to the user's folder.
        installed = CDropTarget::MergeFiles(fnSource, skin, fnTarget, version);
    }
    else
    {
        if (kind == PACKAGE_SKIN)
        {
            // Only a top-level entry counts, in any case: "Skin.XML" is accepted and
            // "blue/skin.xml" is not.
            bool hasSkinFile = false;
            for (const CZipReader::Entry& entry : zip.GetEntries())
                hasSkinFile = hasSkinFile || entry.name.Lower() == "skin.xml";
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
            installed = InstallLanguage(zip, source, folder) > 0;
        }
    }
    // A quiet run ends without the final box and also without the refresh event, which Report
    // sends. The questions and the specific error boxes above appear in either mode.
    if (bQuiet)
        return false;
    Report(installed, fnSource.GetFullName(), refused);
    return true;
}
}   // namespace

bool CDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& filenames)
{
    bool result = false;
    // The empty target name makes Install derive the name from the source file.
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
    // The handlers are created with an empty second argument and used just for reading this file;
    // each one is destroyed at the end of its turn.
    if (CPluginManager* table = app.GetPluginManager())
    {
        for (const std::unique_ptr<PluginDescription>& plugin : table->GetAllPlugins())
        {
            if (!((plugin->eventSupportFlags | plugin->taskSupportFlags) & SUPPORT_IMPORT))
                continue;
            std::unique_ptr<CCalendarHandler> handler(table->CreateCalendarHandler(plugin->name, wxString()));
            if (!handler || !handler->CanImport(path))
                continue;
            // False means that the file could not be read, so the next source type gets its
            // chance. Import returns true even when the user chose no calendar, which keeps the
            // same file from being offered again by another type.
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
        // A failed import may have filled the array in part, and those components still belong to
        // this function.
        for (icalcomponent* component : components)
            icalcomponent_free(component);
        return false;
    }
    // Frees what was not handed to the store.
    auto release = [&components] {
        // Entries handed to the store are null by then, so what remains is freed once. Each return
        // below has to come after a call of this.
        for (icalcomponent* component : components)
            if (component)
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
            // A calendar qualifies when it can write events or tasks. One that stores only events
            // is offered for a file with tasks too; the loop below then turns the tasks away one
            // by one.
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
        // A cancelled or out-of-range choice becomes an empty name, which the next test reports.
        // With a single candidate no question is asked.
        target = choice >= 0 && choice < static_cast<int>(candidates.size()) ? candidates[choice] : wxString();
    }
    if (target.empty())
    {
        app.ShowWarning(nullptr, "Toskavelin", _("You need to select at least one calendar for the imported events"));
        release();
        return true;
    }

    // The items are copied into the chosen calendar: an item that another calendar holds already
    // stays there too (ADD_WRITE without ADD_OVERWRITE merges the calendar lists). A newer copy
    // from the file replaces the stored item only when the user says so; an older one leaves the
    // stored item as it is. A file brings no Google source's properties with it: an edit path
    // would name where the item's next upload goes.
    CCalendarHandler* calendar = store->FindHandler(target);
    const CHandlerArray handlers{calendar};
    const size_t unreadable = pHandler->GetImportSkipped();
    // Taken before the loop and used for the report. With 10 components and 2 unreadable items
    // read is 12; if 1 task is refused, 3 copies are kept back and the store rejects 1, skipped is
    // 2 + 1 + 0 + 3 + 1 = 7 and count is 5, together 12 again.
    const size_t read = components.size() + unreadable;
    size_t tasksRefused = 0, eventsRefused = 0, kept = 0, refused = 0;
    int count = 0;
    // Zero means that no answer for all items was given yet.
    int replaceAll = 0;   // MESSAGE_BUTTON_YES_TO_ALL or MESSAGE_BUTTON_NO_TO_ALL once answered
    std::unordered_map<std::string, bool> taken;   // by UID: whether the file's copy goes in
    for (icalcomponent*& component : components)
    {
        const bool task = icalcomponent_isa(component) == ICAL_VTODO_COMPONENT;
        if (!(CUtil::GetHandlerFlags(calendar, task) & SUPPORT_WRITE))
        {
            ++(task ? tasksRefused : eventsRefused);
            continue;   // freed below
        }
        // One answer for each UID: a series and its moved occurrences share theirs.
        const char* uid = icalcomponent_get_uid(component);
        const std::string key = uid ? uid : "";
        auto decided = taken.find(key);
        if (decided == taken.end())
        {
            // The decision is made once, before the first item with this UID goes in. A later
            // lookup could find the item just imported instead of the one stored before. Items
            // without a UID share the empty key, skip the lookup and are left to the store to
            // accept or reject.
            CalendarComponent* stored = key.empty() ? nullptr : store->GetComponent(wxString::FromUTF8(uid));
            bool take = true;
            if (stored && stored->component && CCalendarManager::TakesOver(stored->component, component))
            {
                int answer = replaceAll;
                if (!answer)
                {
                    const char* summary = icalcomponent_get_summary(component);
                    answer = app.AskQuestion(pParent, "Toskavelin",
                                             wxString::Format(_("The file has a newer copy of \"%s\", which is already "
                                                                "stored.\nDo you want to replace the stored item with "
                                                                "the copy from the file?"),
                                                              wxString::FromUTF8(summary ? summary : "")),
                                             true);
                    if (answer == MESSAGE_BUTTON_YES_TO_ALL || answer == MESSAGE_BUTTON_NO_TO_ALL)
                        replaceAll = answer;
                }
                // Closing the box or any other answer counts as no, for this UID only. The stored
                // item then stays, and all components with that UID are counted as kept.
                take = answer == MESSAGE_BUTTON_YES || answer == MESSAGE_BUTTON_YES_TO_ALL;
            }
            decided = taken.emplace(key, take).first;
        }
        if (!decided->second)
        {
            ++kept;
            continue;
        }
        (void)CGoogleConvert::RemoveGoogleProperties(component);
        // The properties have to be removed before this call, since the component belongs to the
        // store afterwards, whether it was added or rejected.
        if (store->AddComponent(component, handlers, ADD_WRITE))
            ++count;
        else
            ++refused;
        component = nullptr;   // the store owns it now
    }
    release();
    const size_t skipped = unreadable + tasksRefused + eventsRefused + kept + refused;
    CLog::MessageArgs("Imported %i items from %s into calendar %s", count, strFilePath, target);
    if (skipped)
        CLog::MessageArgs("%i of the %i items of %s were skipped: %i could not be read, %i tasks and %i events "
                          "cannot be stored in %s, %i stored items were kept, %i had no UID",
                          static_cast<int>(skipped), static_cast<int>(read), strFilePath,
                          static_cast<int>(unreadable), static_cast<int>(tasksRefused),
                          static_cast<int>(eventsRefused), target, static_cast<int>(kept), static_cast<int>(refused));
    bool success = true;
    // The added items are written out once, after the loop, instead of after each item. When this
    // fails the success box is left out, but the result stays true because the file itself was
    // read.
    if (store->FlushComponents(success))
        app.RedrawAll(false, false);
    if (bQuiet || !success)
        return true;
    wxString report = wxString::Format(_("Imported %i items successfully."), count);
    if (skipped)
    {
        report += "\n\n" + wxString::Format(_("Items in the file: %i"), static_cast<int>(read)) + "\n" +
                  wxString::Format(_("Skipped: %i"), static_cast<int>(skipped));
        const auto line = [&report](size_t n, const wxString& reason) {
            // Reasons with a count of zero are left out of the box.
            if (n)
                report += "\n- " + reason + ": " + wxString::Format("%i", static_cast<int>(n));
        };
        line(unreadable, _("could not be read"));
        line(tasksRefused, wxString::Format(_("tasks, which the calendar \"%s\" cannot store"), target));
        line(eventsRefused, wxString::Format(_("events, which the calendar \"%s\" cannot store"), target));
        line(kept, _("newer copies of stored items, which you chose not to take"));
        line(refused, _("without a UID"));
    }
    app.ShowInformation(nullptr, "Toskavelin", report);
    return true;
}

bool CDropTarget::MergeFiles(const wxFileName& fnSource, const wxFileName& fnTarget, const wxFileName& fnDestination,
                             const wxString& strVersion)
{
    CAppContext& app = CAppContext::Get();
    wxString folder;
    {
        wxLogNull quiet;   // reported below
        // The name is reserved as a file, which is then replaced by a folder that only the current
        // user can enter. The check below covers a failure of either step.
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
    // The separator must be added before the folder is used: UnpackInto, the marker and the
    // traverser's prefix length all rely on it.
    folder += "/";

    bool merged = false;
    // The loop runs once; it lets every failing step leave with break and still reach the removal
    // of the temporary folder at the end.
    do
    {
        if (!UnpackInto(fnTarget.GetFullPath(), folder, "skin", false))
            break;
        if (!strVersion.empty())
        {
            const wxString installed = SkinVersion(folder + "skin.xml");
            // The question comes only when both versions are known and differ as text, so "1.2"
            // and "1.20" are a mismatch. Any answer but yes ends the merge with the destination
            // untouched.
            if (!installed.empty() && installed != strVersion &&
                app.AskQuestion(nullptr, _("Version mismatch!"),
                                wxString::Format(_("This skin addon is for version %s of the skin. The installed "
                                                   "version is %s."),
                                                 strVersion, installed) +
                                    "\n\n" + _("Do you want to continue? (The skin might get broken)"),
                                false) != MESSAGE_BUTTON_YES)
                break;
        }
        // An empty file with the add-on's file name marks the skin as patched. It is packed into
        // the new archive with the rest, so a later merge based on that archive finds it here. The
        // test has to come after the skin and before the add-on is unpacked.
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
        // The length of the folder path goes to the traverser because the archive needs names
        // relative to the folder; the loop below puts the folder in front again to open each file.
        // Hidden files are included so that they are not lost from the skin.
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
                // After the first failure ok stays false, and the remaining files are neither
                // added nor written.
                ok = ok && in.IsOk() && zip.PutNextEntry(name, now);
                if (ok)
                    zip.Write(in);
            }
            // The zip stream is closed first in any case, since it writes the archive's directory
            // into the file stream; only then can closing the file show whether everything reached
            // the disk. The block ends both streams before the file is renamed or removed.
            ok = zip.Close() && ok && out.Close();
        }
        if (!ok)
        {
            CLog::WarningArgs("Merge: Unable to create the skin archive! (%s)", fnDestination.GetFullPath());
            wxRemoveFile(partial);
            break;
        }
        // The existing skin is replaced only here, as the last step. If the rename fails, the
        // partial file is removed and the old skin stays in use.
        merged = wxRenameFile(partial, fnDestination.GetFullPath(), true);
        if (!merged)
            wxRemoveFile(partial);
    } while (false);

    wxLogNull quiet;
    wxDir::Remove(folder, wxPATH_RMDIR_RECURSIVE);
    return merged;
}

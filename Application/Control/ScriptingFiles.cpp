// Scripting: MD5, reading files, backups, skin information and the locale.
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <wx/filedlg.h>

#include "Application/Control/AppContext.h"
#include "Application/Control/ControlWindow.h"
#include "Application/Control/ScriptingSupport.h"
#include "Application/Core/Clock.h"
#include "Application/Core/ForeignText.h"
#include "Application/Core/HtmlEscape.h"
#include "Application/Core/Log.h"
#include "Application/Settings/Config.h"
#include "Application/Shell/BackupHelper.h"
#include "Application/SkinReaders/SkinManager.h"
#include "Application/Skins/SkinRecords.h"
#include "Plugins/Common/API.h"

using namespace Scripting;

namespace
{
// The path with every link, "." and ".." resolved, relative to the current folder; empty when
// it does not exist.
wxString ResolvedPath(const wxString& path)
{
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.fn_str(), nullptr), &std::free);
    return resolved ? wxString(resolved.get(), *wxConvFileName) : wxString();
}

bool IsBelow(const wxString& path, PATH_TYPE folder)
{
    wxString root = ResolvedPath(CAppContext::Get().GetPath(folder));
    if (root.empty())
        return false;
    if (!root.EndsWith("/"))
        root += "/";
    return path.StartsWith(root);
}

// Scripts read the program's own files, its resources, the skins and the scripts, and nothing
// else: not the settings, the log or the backups (which hold secrets and the user's data),
// also where they lie inside the program folder (portable use).
bool MayRead(const wxString& resolved)
{
    for (PATH_TYPE folder : {PATH_RESOURCES, PATH_SKINS_PROGRAM, PATH_SKINS_CONFIG, PATH_SCRIPTS_PROGRAM,
                             PATH_SCRIPTS_CONFIG})
        if (IsBelow(resolved, folder))
            return true;
    for (PATH_TYPE folder : {PATH_CONFIG, PATH_LOG, PATH_BACKUP})
        if (IsBelow(resolved, folder))
            return false;
    return IsBelow(resolved, PATH_PROGRAM);
}
}   // namespace

int Lua_Md5(lua_State* L)
{
    const char* bytes = CheckText(L, 1);
    if (!*bytes)
    {
        Warn("Lua_Md5", "Some parameter is missing");
        return 0;
    }
    wxString checksum;
    Toskavelin_CalculateMD5(bytes, static_cast<unsigned int>(strlen(bytes)), checksum);
    PushText(L, checksum);
    return 1;
}

int Lua_ReadFile(lua_State* L)
{
    const char* pathBytes = CheckText(L, 1);
    const wxString path = ToText(pathBytes);
    if (path.empty())
    {
        Warn("Lua_ReadFile", "Some parameter is missing");
        return 0;
    }
    const wxString resolved = ResolvedPath(path);
    wxFFile file;
    if (!resolved.empty() && MayRead(resolved))
    {
        wxLogNull quiet;
        file.Open(resolved, "rb");
    }
    if (!file.IsOpened())
    {
        CLog::WarningArgs("Unable to read the file: %s", path);
        lua_pushliteral(L, "");
        return 1;
    }
    std::string bytes;
    {
        wxLogNull quiet;
        char buffer[65536];
        size_t got = 0;
        while ((got = file.Read(buffer, sizeof(buffer))) > 0)
            bytes.append(buffer, got);
        if (file.Error())
            CLog::DebugArgs("Reading from file %s failed.", path);
    }
    // The script gets text whatever the file's encoding: a byte that is not UTF-8 is read as
    // Windows-1252.
    PushText(L, CForeignText::FromBytes(bytes.data(), bytes.size()));
    return 1;
}

namespace
{
// The file a backup dialog chose, its folder kept for the next dialog; empty when cancelled.
wxString ChooseBackupFile(const wxString& file, long style)
{
    CAppContext& app = CAppContext::Get();
    CConfig* config = app.GetConfig();
    const wxString folder = config ? config->PreviousBackupPath.GetValue() : wxString();
    const wxString path = app.ChooseFile(_("Choose the backup path"), folder, file, _("Archive (*.zip)|*.zip"), style);
    if (!path.empty() && config)
    {
        config->PreviousBackupPath = wxFileName(path).GetPath();
        config->Save(true);
    }
    return path;
}
}   // namespace

int Lua_Backup(lua_State* L)
{
    wxString path = ToText(OptText(L, 1));
    // The dialog asks for no overwrite: a backup from a script goes only to a new file.
    if (path.empty())
        path = ChooseBackupFile(CClock::Now().Format("Furmxrccyz1 backup %Y-%m-%d.zip"), wxFD_SAVE);
    if (path.empty())
        return 0;
    if (wxDirExists(path))
        path = wxFileName(path, CClock::Now().Format("Furmxrccyz1 backup %Y-%m-%d %H-%M-%S.zip")).GetFullPath();
    (void)CBackupHelper::CreateNewBackup(path);   // reports its own outcome
    return 0;
}

int Lua_Restore(lua_State* L)
{
    wxString path = ToText(OptText(L, 1));
    if (path.empty())
        path = ChooseBackupFile(wxString(), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (path.empty())
        return 0;
    // Only the settings folder and the local calendars' files are written, each existing file
    // only when the user agrees; whatever else the archive holds is left out and named here.
    wxString unknown;
    (void)CBackupHelper::RestoreBackup(nullptr, path, unknown);
    unknown.Trim();
    if (!unknown.empty())
    {
        unknown.Replace("\n", ", ");
        CLog::WarningArgs("Left out of the restore of %s: %s", path, unknown);
    }
    CAppContext& app = CAppContext::Get();
    app.ReloadConfig();
    if (CControlWindow* control = app.GetControlWindow())
        wxQueueEvent(control, new wxCommandEvent(wxEVT_CUSTOM_EVENT, CUSTOM_EVENT_REFRESH));
    return 0;
}

namespace
{
// The release history of a skin, an HTML list of "<li><b>release</b> - text</li>", as pairs of
// release and text in a new table on the stack.
void PushHistory(lua_State* L, wxString history)
{
    history.Replace("<li>", "");
    history.Replace("<b>", "");
    history.Replace("</b>", "|");
    history.Replace("</li>", "|");
    const wxArrayString parts = wxSplit(history, '|', 0);
    wxArrayString kept;
    for (const wxString& part : parts)
        if (!part.empty())
            kept.Add(part);
    lua_newtable(L);
    for (size_t i = 0; i + 1 < kept.size(); i += 2)
    {
        // The reader escaped the skin's texts for the page; a script gets them as written.
        PushText(L, UnescapeHtml(kept[i + 1].Mid(3)));
        lua_setfield(L, -2, UnescapeHtml(kept[i]).utf8_str());
    }
}
}   // namespace

int Lua_GetSkinInfo(lua_State* L)
{
    lua_newtable(L);
    CAppContext& app = CAppContext::Get();
    SkinData* data = app.GetCurrentSkin();
    CSkinManager* manager = app.GetSkinManager();
    if (!data || !manager)
        return 1;
    for (const auto& entry : data->skins)
    {
        std::unique_ptr<SkinInfo> info(manager->GetSkinInfo(entry.first));
        if (!info)
            continue;
        lua_newtable(L);
        const std::pair<const char*, const wxString*> fields[] = {
            {"version", &info->version},   {"author", &info->author},         {"email", &info->email},
            {"homepage", &info->homepage}, {"screenshot", &info->screenshot}, {"comment", &info->comment},
        };
        for (const auto& field : fields)
        {
            PushText(L, *field.second);
            lua_setfield(L, -2, field.first);
        }
        PushHistory(L, info->history);
        lua_setfield(L, -2, "history");
        lua_setfield(L, -2, entry.first.utf8_str());
    }
    return 1;
}

int Lua_GetLocale(lua_State* L)
{
    const wxLocale* locale = wxGetLocale();
    PushText(L, locale ? locale->GetCanonicalName() : wxString());
    return 1;
}

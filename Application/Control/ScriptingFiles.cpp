// Scripting: MD5, reading files, backups, skin information, the locale, and script menus.
#include <climits>
#include <cstdlib>
#include <memory>

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "Application/Control/AppContext.h"
#include "Application/Control/ScriptingSupport.h"
#include "Application/Core/Log.h"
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
    wxString text;
    {
        wxLogNull quiet;
        if (!file.ReadAll(&text, wxConvUTF8))
            CLog::DebugArgs("Reading from file %s failed.", path);
    }
    PushText(L, text);
    return 1;
}

int Lua_Backup(lua_State* L)
{
    OptText(L, 1);
    NotBuilt("Lua_Backup", "backups from scripts are");
    return 0;
}

int Lua_Restore(lua_State* L)
{
    OptText(L, 1);
    NotBuilt("Lua_Restore", "restores from scripts are");
    return 0;
}

int Lua_GetSkinInfo(lua_State* L)
{
    NotBuilt("Lua_GetSkinInfo", "skin information is");
    lua_newtable(L);   // no loaded skin
    return 1;
}

int Lua_GetLocale(lua_State* L)
{
    const wxLocale* locale = wxGetLocale();
    PushText(L, locale ? locale->GetCanonicalName() : wxString());
    return 1;
}

// ---- Menus ------------------------------------------------------------------------------------

int Lua_ShowMenu(lua_State* L)
{
    CheckInt(L, 1);
    CheckInt(L, 2);
    NotBuilt("Lua_ShowMenu", "script menus are");
    lua_pushliteral(L, "");   // closed without a choice
    return 1;
}

int Lua_RegisterMenuItems(lua_State* L)
{
    luaL_checkany(L, 1);
    CheckFunction(L, 2);
    NotBuilt("Lua_RegisterMenuItems", "script menus are");
    return 0;
}

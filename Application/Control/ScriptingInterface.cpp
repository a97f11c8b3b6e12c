/*
 * Binds the native functions behind the scripting interface to global names in a Lua state and
 * provides the helpers for text, warnings and registry references that the other scripting sources
 * call. The table c_Functions is the single source for registration, for the list of names and,
 * through that list, for the log of globals, so the three agree on names and order. A script's
 * call enters through the Guarded wrapper of its function, which passes the number of results back
 * to Lua. A state needs RegisterLuaFunctions before its scripts can call any of them.
 */
#include "Application/Control/ScriptingInterface.h"

#include <algorithm>
#include <string>

#include "Application/Control/ScriptingSupport.h"
#include "Application/Core/Log.h"
#include "Application/Model/Util.h"

namespace
{
// Every registered function runs through this guard: a C++ exception (the toolkit out of
// memory) becomes a Lua error and never unwinds through Lua's C frames.
template <lua_CFunction Function> int Guarded(lua_State* L)
{
    bool failed = false;
    int results = 0;
    try
    {
        results = Function(L);
    }
    catch (...)
    {
        failed = true;
    }
    // The error is raised here and not inside the handler: where Lua is built as C, luaL_error
    // leaves by longjmp, and a jump out of a catch block would skip the release of the caught
    // exception.
    if (failed)
        return luaL_error(L, "the program ran out of memory");
    return results;
}

// TOSK_LUA(Log) becomes {"Toskavelin_Log", &Guarded<Lua_Log>}. The function is a template
// argument, so each entry gets a wrapper of its own and needs no upvalue to know what to call.
#define TOSK_LUA(name) {"Toskavelin_" #name, &Guarded<Lua_##name>}

// The globals in their fixed order.
const luaL_Reg c_Functions[] = {
    TOSK_LUA(Log),               TOSK_LUA(Message),           TOSK_LUA(GetDisplayDate),
    TOSK_LUA(SetDisplayDate),    TOSK_LUA(Redraw),            TOSK_LUA(Refresh),
    TOSK_LUA(Execute),           TOSK_LUA(Version),           TOSK_LUA(GetAlarmItems),
    TOSK_LUA(DismissAlarm),      TOSK_LUA(SnoozeAlarm),       TOSK_LUA(GetWindows),
    TOSK_LUA(HideWindow),        TOSK_LUA(ShowWindow),        TOSK_LUA(IsWindowVisible),
    TOSK_LUA(OpenDialog),        TOSK_LUA(QuitApplication),   TOSK_LUA(EnableCalendar),
    TOSK_LUA(IsCalendarEnabled), TOSK_LUA(GetCalendars),      TOSK_LUA(GetAllItems),
    TOSK_LUA(GetItemValue),      TOSK_LUA(SetItemValue),      TOSK_LUA(GetElementValue),
    TOSK_LUA(SetElementValue),   TOSK_LUA(QuickAdd),          TOSK_LUA(GetOption),
    TOSK_LUA(SetOption),         TOSK_LUA(GetVariable),       TOSK_LUA(SetVariable),
    TOSK_LUA(CreateTimer),       TOSK_LUA(Download),          TOSK_LUA(DownloadElement),
    TOSK_LUA(SetEventHandler),   TOSK_LUA(ConvertString),     TOSK_LUA(GetString),
    TOSK_LUA(ShowMenu),          TOSK_LUA(RegisterMenuItems), TOSK_LUA(PlaySound),
    TOSK_LUA(StopSound),         TOSK_LUA(GetWindowSize),     TOSK_LUA(SetWindowSize),
    TOSK_LUA(GetWindowPosition), TOSK_LUA(SetWindowPosition), TOSK_LUA(ListAllComponents),
    TOSK_LUA(GetComponent),      TOSK_LUA(DeleteComponent),   TOSK_LUA(CreateComponent),
    TOSK_LUA(UpdateComponent),   TOSK_LUA(FlushComponents),   TOSK_LUA(SetTaskStatus),
    TOSK_LUA(GetTaskStatus),     TOSK_LUA(CollapseTask),      TOSK_LUA(ExpandTask),
    TOSK_LUA(IsTaskCollapsed),   TOSK_LUA(CopyToClipboard),   TOSK_LUA(ChangeScheduleDate),
    TOSK_LUA(ResetScheduleDate), TOSK_LUA(Md5),               TOSK_LUA(ReadFile),
    TOSK_LUA(Backup),            TOSK_LUA(Restore),           TOSK_LUA(GetSkinInfo),
    TOSK_LUA(GetLocale),
};

#undef TOSK_LUA
}   // namespace

// ---- Helpers ----------------------------------------------------------------------------------

wxString Scripting::ToText(const char* bytes)
{
    return CUtil::ConvertString(bytes);
}

void Scripting::PushText(lua_State* L, const wxString& text)
{
    // The buffer has a name so that its bytes live until Lua has copied them. The explicit length
    // keeps a zero character inside the text from cutting it short.
    const wxScopedCharBuffer utf8 = text.utf8_str();
    lua_pushlstring(L, utf8.data(), utf8.length());
}

void Scripting::Warn(const char* function, const wxString& text)
{
    CLog::Warning(wxString(function) + "(): " + text);
}

int Scripting::Reference(lua_State* L, int arg)
{
    // luaL_ref pops the value it stores, so it gets a copy and the argument stays in its place.
    // The registry then keeps the value from being collected until the reference is released with
    // luaL_unref.
    lua_pushvalue(L, arg);
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

// ---- Registration ---------------------------------------------------------------------------

void RegisterLuaFunctions(lua_State* L)
{
    if (!L)
        return;
    for (const luaL_Reg& function : c_Functions)
    {
        lua_pushcclosure(L, function.func, 0);
        lua_setglobal(L, function.name);
    }
}

const std::vector<const char*>& GetLuaFunctionNames()
{
    // Built on the first call and kept from then on. The pointers are those of string literals in
    // the table, so they stay valid for the whole run.
    static const std::vector<const char*> names = [] {
        std::vector<const char*> list;
        for (const luaL_Reg& function : c_Functions)
            list.push_back(function.name);
        return list;
    }();
    return names;
}

void LogLuaGlobals(lua_State* L)
{
    if (!L)
        return;
    const std::vector<const char*>& registered = GetLuaFunctionNames();
    std::vector<std::string> others;
    // Runs parallel to the registered names: present[i] tells whether the walk met registered[i].
    std::vector<bool> present(registered.size(), false);
    // Stack effect: none. lua_next walks the global table; keys that are not strings are
    // skipped (a script may set any key), and no key is converted in place.
    lua_pushglobaltable(L);
    lua_pushnil(L);
    while (lua_next(L, -2) != 0)
    {
        if (lua_type(L, -2) == LUA_TSTRING)
        {
            size_t length = 0;
            const char* key = lua_tolstring(L, -2, &length);
            // Made with the length, so a key that holds a zero byte is not mistaken for the
            // registered name it begins with. The search compares characters, not pointers.
            const std::string name(key, length);
            auto found = std::find(registered.begin(), registered.end(), name);
            if (found == registered.end())
                others.push_back(name);
            else
                present[found - registered.begin()] = true;
        }
        // Drops the value only; lua_next needs the key left on the stack to find the next pair.
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    std::sort(others.begin(), others.end());

    CLog::SetMask(CLog::GetMask() & ~LOG_ECHO);
    CLog::Verbose("--------LUA GLOBALS--------");
    for (size_t i = 0; i < registered.size(); ++i)
        if (present[i])   // a script may have removed one
            CLog::VerboseArgs("%hs", registered[i]);
    for (const std::string& name : others)
        CLog::VerboseArgs("%hs", name.c_str());
    CLog::Verbose("\n------------------------");
    CLog::SetMask(CLog::GetMask() | LOG_ECHO);
}

#pragma once
// What the Scripting*.cpp files share: the registered functions and the helpers that read
// their arguments, push their results and log their warnings (conventions in
// ScriptingInterface.h). Not for use outside the scripting interface.
//
// A function reads and checks all its arguments first, with the raw Lua calls below (which may
// leave the function through a Lua error), and only then makes C++ objects.

#include <lua.hpp>
#include <wx/string.h>

namespace Scripting
{
// A required text (a string or a number): the bytes, never null.
inline const char* CheckText(lua_State* L, int arg, size_t* length = nullptr)
{
    return luaL_checklstring(L, arg, length);
}
// An optional text: absent or nil is the empty text.
inline const char* OptText(lua_State* L, int arg, size_t* length = nullptr)
{
    return luaL_optlstring(L, arg, "", length);
}
// A required integer, used as an int.
inline int CheckInt(lua_State* L, int arg)
{
    return static_cast<int>(luaL_checkinteger(L, arg));
}
// An optional boolean: read only when the argument is a boolean.
inline bool OptBoolean(lua_State* L, int arg, bool defaultValue)
{
    return lua_type(L, arg) == LUA_TBOOLEAN ? lua_toboolean(L, arg) != 0 : defaultValue;
}
inline void CheckFunction(lua_State* L, int arg)
{
    luaL_checktype(L, arg, LUA_TFUNCTION);
}

// The text of argument bytes: UTF-8, else the locale's character set.
wxString ToText(const char* bytes);
void PushText(lua_State* L, const wxString& text);
// Logs "<function>(): <text>" at warning level, the text verbatim.
void Warn(const char* function, const wxString& text);
// Copies the value at the argument's position into the registry; the reference.
int Reference(lua_State* L, int arg);
}   // namespace Scripting

// The registered functions, in registration order.
int Lua_Log(lua_State* L);
int Lua_Message(lua_State* L);
int Lua_GetDisplayDate(lua_State* L);
int Lua_SetDisplayDate(lua_State* L);
int Lua_Redraw(lua_State* L);
int Lua_Refresh(lua_State* L);
int Lua_Execute(lua_State* L);
int Lua_Version(lua_State* L);
int Lua_GetAlarmItems(lua_State* L);
int Lua_DismissAlarm(lua_State* L);
int Lua_SnoozeAlarm(lua_State* L);
int Lua_GetWindows(lua_State* L);
int Lua_HideWindow(lua_State* L);
int Lua_ShowWindow(lua_State* L);
int Lua_IsWindowVisible(lua_State* L);
int Lua_OpenDialog(lua_State* L);
int Lua_QuitApplication(lua_State* L);
int Lua_EnableCalendar(lua_State* L);
int Lua_IsCalendarEnabled(lua_State* L);
int Lua_GetCalendars(lua_State* L);
int Lua_GetAllItems(lua_State* L);
int Lua_GetItemValue(lua_State* L);
int Lua_SetItemValue(lua_State* L);
int Lua_GetElementValue(lua_State* L);
int Lua_SetElementValue(lua_State* L);
int Lua_QuickAdd(lua_State* L);
int Lua_GetOption(lua_State* L);
int Lua_SetOption(lua_State* L);
int Lua_GetVariable(lua_State* L);
int Lua_SetVariable(lua_State* L);
int Lua_CreateTimer(lua_State* L);
int Lua_Download(lua_State* L);
int Lua_DownloadElement(lua_State* L);
int Lua_SetEventHandler(lua_State* L);
int Lua_ConvertString(lua_State* L);
int Lua_GetString(lua_State* L);
int Lua_ShowMenu(lua_State* L);
int Lua_RegisterMenuItems(lua_State* L);
int Lua_PlaySound(lua_State* L);
int Lua_StopSound(lua_State* L);
int Lua_GetWindowSize(lua_State* L);
int Lua_SetWindowSize(lua_State* L);
int Lua_GetWindowPosition(lua_State* L);
int Lua_SetWindowPosition(lua_State* L);
int Lua_ListAllComponents(lua_State* L);
int Lua_GetComponent(lua_State* L);
int Lua_DeleteComponent(lua_State* L);
int Lua_CreateComponent(lua_State* L);
int Lua_UpdateComponent(lua_State* L);
int Lua_FlushComponents(lua_State* L);
int Lua_SetTaskStatus(lua_State* L);
int Lua_GetTaskStatus(lua_State* L);
int Lua_CollapseTask(lua_State* L);
int Lua_ExpandTask(lua_State* L);
int Lua_IsTaskCollapsed(lua_State* L);
int Lua_CopyToClipboard(lua_State* L);
int Lua_ChangeScheduleDate(lua_State* L);
int Lua_ResetScheduleDate(lua_State* L);
int Lua_Md5(lua_State* L);
int Lua_ReadFile(lua_State* L);
int Lua_Backup(lua_State* L);
int Lua_Restore(lua_State* L);
int Lua_GetSkinInfo(lua_State* L);
int Lua_GetLocale(lua_State* L);

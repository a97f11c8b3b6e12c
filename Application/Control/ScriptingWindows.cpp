// Scripting: windows, their items, skin elements and variables, window geometry, the schedule
// date, sound and the clipboard. The desktop windows are not built yet: each function checks
// its arguments and answers as for a window, item or skin that is not found.
#include "Application/Control/ScriptingSupport.h"

using namespace Scripting;

namespace
{
const char* const c_Windows = "the desktop windows are";

// Whether a required text is there; false (with the function's warning) when it is empty.
bool Present(const char* function, const char* name, const char* warning)
{
    if (*name)
        return true;
    Warn(function, warning);
    return false;
}

// The functions on one window by name, then `integers` integers (hide, show, visibility,
// geometry).
int WindowNotBuilt(lua_State* L, const char* function, int integers)
{
    const char* name = CheckText(L, 1);
    for (int arg = 2; arg < 2 + integers; ++arg)
        CheckInt(L, arg);
    if (Present(function, name, "The window parameter is missing."))
        NotBuilt(function, c_Windows);
    return 0;
}
}   // namespace

int Lua_Redraw(lua_State* L)
{
    CheckInt(L, 1);
    OptText(L, 2);
    NotBuilt("Lua_Redraw", c_Windows);
    return 0;
}

int Lua_GetWindows(lua_State* L)
{
    NotBuilt("Lua_GetWindows", c_Windows);
    lua_newtable(L);
    return 1;
}

int Lua_HideWindow(lua_State* L)
{
    return WindowNotBuilt(L, "Lua_HideWindow", 0);
}

int Lua_ShowWindow(lua_State* L)
{
    return WindowNotBuilt(L, "Lua_ShowWindow", 0);
}

int Lua_IsWindowVisible(lua_State* L)
{
    return WindowNotBuilt(L, "Lua_IsWindowVisible", 0);
}

int Lua_GetAllItems(lua_State* L)
{
    CheckText(L, 1);
    NotBuilt("Lua_GetAllItems", c_Windows);
    return 0;
}

int Lua_GetItemValue(lua_State* L)
{
    const char* window = CheckText(L, 1);
    const char* item = CheckText(L, 2);
    const char* key = CheckText(L, 3);
    if (Present("Lua_GetItemValue", *window && *item ? key : "", "Some parameter is missing"))
        NotBuilt("Lua_GetItemValue", c_Windows);
    return 0;
}

int Lua_SetItemValue(lua_State* L)
{
    const char* window = CheckText(L, 1);
    const char* item = CheckText(L, 2);
    const char* key = CheckText(L, 3);
    CheckText(L, 4);
    if (Present("Lua_SetItemValue", *window && *item ? key : "", "Some parameter is missing"))
        NotBuilt("Lua_SetItemValue", c_Windows);
    return 0;
}

int Lua_GetElementValue(lua_State* L)
{
    const char* skin = CheckText(L, 1);
    const char* element = CheckText(L, 2);
    const char* key = CheckText(L, 3);
    if (Present("Lua_GetElementValue", *skin && *element ? key : "", "Some parameter is missing"))
        NotBuilt("Lua_GetElementValue", "the skin values are");
    return 0;
}

int Lua_SetElementValue(lua_State* L)
{
    const char* skin = CheckText(L, 1);
    const char* element = CheckText(L, 2);
    const char* key = CheckText(L, 3);
    CheckText(L, 4);
    if (Present("Lua_SetElementValue", *skin && *element ? key : "", "Some parameter is missing"))
        NotBuilt("Lua_SetElementValue", "the skin values are");
    return 0;
}

int Lua_GetVariable(lua_State* L)
{
    const char* skin = CheckText(L, 1);
    OptText(L, 2);
    const char* name = CheckText(L, 3);
    if (!Present("Lua_GetVariable", *skin ? name : "", "Some parameter is missing"))
        return 0;
    NotBuilt("Lua_GetVariable", "the skin variables are");
    lua_pushliteral(L, "");   // no loaded skin has the variable
    return 1;
}

int Lua_SetVariable(lua_State* L)
{
    const char* skin = CheckText(L, 1);
    OptText(L, 2);
    const char* name = CheckText(L, 3);
    CheckText(L, 4);
    if (Present("Lua_SetVariable", *skin ? name : "", "Some parameter is missing"))
        NotBuilt("Lua_SetVariable", "the skin variables are");
    return 0;
}

int Lua_PlaySound(lua_State* L)
{
    CheckText(L, 1);
    if (!lua_isnoneornil(L, 2))
        CheckInt(L, 2);
    NotBuilt("Lua_PlaySound", "sounds are");
    return 0;
}

int Lua_StopSound(lua_State*)
{
    NotBuilt("Lua_StopSound", "sounds are");
    return 0;
}

int Lua_GetWindowSize(lua_State* L)
{
    return WindowNotBuilt(L, "Lua_GetWindowSize", 0);
}

int Lua_SetWindowSize(lua_State* L)
{
    return WindowNotBuilt(L, "Lua_SetWindowSize", 2);
}

int Lua_GetWindowPosition(lua_State* L)
{
    return WindowNotBuilt(L, "Lua_GetWindowPosition", 0);
}

int Lua_SetWindowPosition(lua_State* L)
{
    return WindowNotBuilt(L, "Lua_SetWindowPosition", 2);
}

int Lua_CopyToClipboard(lua_State* L)
{
    const char* text = CheckText(L, 1);
    if (Present("Lua_CopyToClipboard", text, "Some parameter is missing"))
        NotBuilt("Lua_CopyToClipboard", "the clipboard is");
    return 0;
}

int Lua_ChangeScheduleDate(lua_State* L)
{
    CheckInt(L, 1);
    const char* name = CheckText(L, 2);
    if (Present("Lua_ChangeScheduleDate", name, "Some parameter is missing"))
        NotBuilt("Lua_ChangeScheduleDate", c_Windows);
    return 0;
}

int Lua_ResetScheduleDate(lua_State* L)
{
    const char* name = CheckText(L, 1);
    if (Present("Lua_ResetScheduleDate", name, "Some parameter is missing"))
        NotBuilt("Lua_ResetScheduleDate", c_Windows);
    return 0;
}

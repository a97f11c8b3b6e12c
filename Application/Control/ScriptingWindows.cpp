// Scripting: windows, their items, skin elements and variables. Redrawing, listing, showing and
// hiding windows work on the current skin's windows; the functions on items and skin values
// check their arguments and answer as for a window, item or skin that is not found.
#include "Application/Control/ScriptingSupport.h"

#include "Application/Control/AppContext.h"
#include "Application/Control/ControlWindow.h"
#include "Application/Settings/Config.h"
#include "Application/SkinReaders/SkinManager.h"
#include "Application/Windows/WindowContainer.h"
#include "Application/Windows/WindowContext.h"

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
}   // namespace

int Lua_Redraw(lua_State* L)
{
    const bool background = CheckInt(L, 1) == 1;
    const wxString name = wxString::FromUTF8(OptText(L, 2));
    CAppContext& app = CAppContext::Get();
    if (name.empty())
    {
        // A third argument true: only the shown month changed, so only the windows that show it.
        app.RedrawAll(background, OptBoolean(L, 3, false));
        return 0;
    }
    const std::vector<CWindowContainer*> windows = app.FindWindows(name);
    if (windows.empty())
        Warn("Lua_Redraw", wxString::Format("The window \"%s\" was not found.", name));
    for (CWindowContainer* window : windows)
        app.RedrawOne(window, background);
    return 0;
}

int Lua_GetWindows(lua_State* L)
{
    lua_newtable(L);
    const SkinData* skin = CAppContext::Get().GetCurrentSkin();
    if (!skin)
        return 1;
    lua_Integer index = 1;
    for (const CWindowContainer* window : skin->windows)
    {
        const wxString name = window->GetSkinName() + "::" + window->GetID();
        lua_pushstring(L, name.utf8_str());
        lua_rawseti(L, -2, index++);
    }
    return 1;
}

namespace
{
// The windows a required window name names; empty (with the function's warning) when the name
// is missing or names none.
std::vector<CWindowContainer*> NamedWindows(lua_State* L, const char* function, wxString& name)
{
    name = wxString::FromUTF8(CheckText(L, 1));
    if (!Present(function, name.utf8_str(), "The window parameter is missing."))
        return {};
    std::vector<CWindowContainer*> windows = CAppContext::Get().FindWindows(name);
    if (windows.empty() && !name.IsSameAs("Today", false))
        Warn(function, wxString::Format("The window \"%s\" was not found.", name));
    return windows;
}

void SetVisible(CWindowContainer* window, bool visible)
{
    if (CConfig* config = CAppContext::Get().GetConfig())
    {
        config->WindowVisible.Set(window->GetSkinName(), window->GetID(), visible);
        config->Save(true);
    }
}
}   // namespace

int Lua_HideWindow(lua_State* L)
{
    wxString name;
    if (wxString(CheckText(L, 1)).IsSameAs("Today", false))
    {
        if (CControlWindow* control = CAppContext::Get().GetControlWindow())
            control->HideTodayWindow();
        return 0;
    }
    for (CWindowContainer* window : NamedWindows(L, "Lua_HideWindow", name))
    {
        SetVisible(window, false);
        window->HideWindow(false);
    }
    return 0;
}

int Lua_ShowWindow(lua_State* L)
{
    wxString name;
    if (wxString(CheckText(L, 1)).IsSameAs("Today", false))
    {
        if (CControlWindow* control = CAppContext::Get().GetControlWindow())
            control->ShowTodayWindow(true);
        return 0;
    }
    for (CWindowContainer* window : NamedWindows(L, "Lua_ShowWindow", name))
    {
        SetVisible(window, true);
        window->RedrawWindow(true, false);
        if (window->GetWindowState() != WINDOW_STATE_SMARTLY_HIDDEN)
            window->ShowWindow(true);
    }
    return 0;
}

int Lua_IsWindowVisible(lua_State* L)
{
    if (wxString(CheckText(L, 1)).IsSameAs("Today", false))
    {
        const SkinData* skin = CAppContext::Get().GetCurrentSkin();
        if (!skin || !skin->today)
        {
            Warn("Lua_IsWindowVisible", "The today window is not in the active skin.");
            return 0;
        }
        lua_pushboolean(L, skin->today->IsShown());
        return 1;
    }
    wxString name;
    const std::vector<CWindowContainer*> windows = NamedWindows(L, "Lua_IsWindowVisible", name);
    if (windows.empty())
        return 0;
    const CConfig& settings = CWindowContext::Get().GetSettings();
    bool visible = false;
    for (const CWindowContainer* window : windows)
        visible = visible || settings.WindowVisible.Get(window->GetSkinName(), window->GetID());
    lua_pushboolean(L, visible);
    return 1;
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

// Scripting: windows, their items, skin elements and variables. Redrawing, listing, showing and
// hiding windows, their items and the skin values work on the current skin.
#include "Application/Control/ScriptingSupport.h"

#include "Application/Control/AppContext.h"
#include "Application/Control/ControlWindow.h"
#include "Application/Items/Item.h"
#include "Application/Settings/Config.h"
#include "Application/SkinReaders/SkinManager.h"
#include "Application/Skins/Skin.h"
#include "Application/Windows/WindowContainer.h"
#include "Application/Windows/WindowContext.h"

using namespace Scripting;

namespace
{
// Whether a required text is there; false (with the function's warning) when it is empty.
bool Present(const char* function, const char* name, const char* warning)
{
    // Reads the first byte, so the pointer must not be null. A text of blanks counts as present.
    if (*name)
        return true;
    Warn(function, warning);
    return false;
}
}   // namespace

int Lua_Redraw(lua_State* L)
{
    // Just the number 1 asks for the background as well; 0, 2 and -1 all mean without it.
    const bool background = CheckInt(L, 1) == 1;
    const wxString name = ToText(OptText(L, 2));
    CAppContext& app = CAppContext::Get();
    // No name, nil and an empty name all mean every window. The third argument counts in this case
    // only.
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
    // The table is made before the skin is looked up, so a script gets an empty table, not nil,
    // when there is no current skin and can loop over the result either way.
    lua_newtable(L);
    const SkinData* skin = CAppContext::Get().GetCurrentSkin();
    if (!skin)
        return 1;
    lua_Integer index = 1;
    for (const CWindowContainer* window : skin->windows)
    {
        // The skin's name is part of the entry because a window id alone need not be unique across
        // skins: window "Main" of skin "Clock" is listed as "Clock::Main".
        const wxString name = window->GetSkinName() + "::" + window->GetID();
        lua_pushstring(L, name.utf8_str());
        // Stores the text in the table below it and pops it, so the table is on top again for the
        // next round. Indices run from 1 without gaps, as Lua's length operator and ipairs expect.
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
    name = ToText(CheckText(L, 1));
    if (!Present(function, name.utf8_str(), "The window parameter is missing."))
        return {};
    std::vector<CWindowContainer*> windows = CAppContext::Get().FindWindows(name);
    if (windows.empty() && !name.IsSameAs("Today", false))
        Warn(function, wxString::Format("The window \"%s\" was not found.", name));
    return windows;
}

void SetVisible(CWindowContainer* window, bool visible)
{
    // Records the choice in the settings only; showing or hiding the window itself is left to the
    // caller. Without a configuration nothing is stored, and the caller still goes on.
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
    // The today window is reached through the control window and not by a search among the named
    // windows, so its name, in any case, is caught first. Without a control window the call does
    // nothing.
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
        // Redrawn before it is shown, so that it does not appear with outdated content.
        window->RedrawWindow(true, false);
        // A smartly hidden window is marked visible in the settings and redrawn, but it is not
        // brought up here and so keeps its hidden state.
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
        // Returning no value lets a script tell a today window that does not exist (nil) from one
        // that is hidden (false). Below, a name without windows is answered in the same way.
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
    // Asks the stored setting, not the screen, so a smartly hidden window counts as visible while
    // its setting is on. One such window is enough: false, true, false gives true.
    for (const CWindowContainer* window : windows)
        visible = visible || settings.WindowVisible.Get(window->GetSkinName(), window->GetID());
    lua_pushboolean(L, visible);
    return 1;
}

namespace
{
// The texts of the arguments 1 to `count`, all required but the one at `optional` (0: none),
// all read before any is converted.
std::vector<wxString> Texts(lua_State* L, int count, int optional = 0)
{
    // Room for four arguments; count must not be larger.
    const char* bytes[4] = {};
    // CheckText may leave the function through a Lua error, so only plain pointers exist while it
    // runs and no text is left undestroyed. The pointers stay valid because the arguments remain
    // on the Lua stack. Texts(L, 4, 2) requires arguments 1, 3 and 4 and turns a missing second
    // one into an empty text.
    for (int arg = 1; arg <= count; ++arg)
        bytes[arg - 1] = arg == optional ? OptText(L, arg) : CheckText(L, arg);
    std::vector<wxString> texts;
    for (int arg = 1; arg <= count; ++arg)
        texts.push_back(ToText(bytes[arg - 1]));
    return texts;
}

// The one window the name names; null (with the function's warning) when it names none or
// more than one.
CWindowContainer* OneWindow(const char* function, const wxString& name)
{
    const std::vector<CWindowContainer*> windows = CAppContext::Get().FindWindows(name);
    // Callers read from the window, and with several matches there would be no single answer.
    // Lua_SetItemValue does not come through here, since it can write to all of them.
    if (windows.size() == 1)
        return windows.front();
    Warn(function, wxString::Format(windows.empty() ? "Unable to find window \"%s\"." :
                                                      "Found more than one window called \"%s\".",
                                    name));
    return nullptr;
}

// The loaded skin of the name, exact case, as the skin set keys it; null (with the function's
// warning) when there is none.
CSkin* SkinOfElements(const char* function, const wxString& name)
{
    const SkinData* data = CAppContext::Get().GetCurrentSkin();
    if (!data)
    {
        Warn(function, "There is no current skin.");
        return nullptr;
    }
    const auto found = data->skins.find(name);
    // An entry may exist without a skin behind it; it is treated like a name that is not found.
    if (found == data->skins.end() || !found->second)
    {
        Warn(function, wxString::Format("The skin \"%s\" cannot be found. Is it active?", name));
        return nullptr;
    }
    return found->second;
}

// The loaded skins whose name is the name without regard to case, in the set's order.
std::vector<CSkin*> SkinsOfVariables(const wxString& name)
{
    // Compares the name each skin gives itself, not the key it is stored under. Names that differ
    // only in case can yield several skins. An empty result brings no warning, so callers decide
    // what it means.
    std::vector<CSkin*> skins;
    if (const SkinData* data = CAppContext::Get().GetCurrentSkin())
        for (const auto& entry : data->skins)
            if (entry.second && entry.second->GetSkinName().IsSameAs(name, false))
                skins.push_back(entry.second);
    return skins;
}
}   // namespace

int Lua_GetAllItems(lua_State* L)
{
    const wxString name = ToText(CheckText(L, 1));
    if (name.empty())
        return 0;
    const CWindowContainer* window = OneWindow("Lua_GetAllItems", name);
    if (!window)
        return 0;
    const auto& items = window->GetItems();
    // The size is only a hint that spares Lua from growing the table. A window without items gives
    // an empty table, while an unknown window gives no value.
    lua_createtable(L, static_cast<int>(items.size()), 0);
    lua_Integer index = 1;
    for (const auto& item : items)
    {
        PushText(L, item->GetID());
        lua_rawseti(L, -2, index++);
    }
    return 1;
}

int Lua_GetItemValue(lua_State* L)
{
    const std::vector<wxString> texts = Texts(L, 3);
    const wxString& name = texts[0];
    const wxString& id = texts[1];
    const wxString& key = texts[2];
    if (name.empty() || id.empty() || key.empty())
    {
        Warn("Lua_GetItemValue", "Some parameter is missing");
        return 0;
    }
    const CWindowContainer* window = OneWindow("Lua_GetItemValue", name);
    if (!window)
        return 0;
    CItem* item = window->FindItem(id);
    if (!item)
    {
        Warn("Lua_GetItemValue", wxString::Format("Unable to find item \"%s\" from window \"%s\".", id, name));
        return 0;
    }
    // The value goes back as text, even where it looks like a number; a script that calculates
    // with it should convert it.
    PushText(L, item->Get(key));
    return 1;
}

int Lua_SetItemValue(lua_State* L)
{
    const std::vector<wxString> texts = Texts(L, 4);
    const wxString& name = texts[0];
    const wxString& id = texts[1];
    const wxString& key = texts[2];
    const wxString& value = texts[3];
    // The value is left out of this test: an empty text is a valid value to set. Leaving the
    // argument out altogether still raises Lua's argument error in Texts.
    if (name.empty() || id.empty() || key.empty())
    {
        Warn("Lua_SetItemValue", "Some parameter is missing");
        return 0;
    }
    const std::vector<CWindowContainer*> windows = CAppContext::Get().FindWindows(name);
    if (windows.empty())
        Warn("Lua_SetItemValue", wxString::Format("Unable to find window \"%s\".", name));
    // Each window is handled on its own. If two windows match and only the second holds the item,
    // the first costs a warning and the second is still changed.
    for (const CWindowContainer* window : windows)
    {
        if (CItem* item = window->FindItem(id))
            item->Set(key, value);
        else
            Warn("Lua_SetItemValue", wxString::Format("Unable to find item %s from window \"%s\".", id, name));
    }
    return 0;
}

int Lua_GetElementValue(lua_State* L)
{
    const std::vector<wxString> texts = Texts(L, 3);
    const wxString& name = texts[0];
    const wxString& element = texts[1];
    const wxString& key = texts[2];
    if (name.empty() || element.empty() || key.empty())
    {
        Warn("Lua_GetElementValue", "Some parameter is missing");
        return 0;
    }
    // Element values belong to the skin and not to a window, so the first argument is a skin name
    // here, and its case matters.
    CSkin* skin = SkinOfElements("Lua_GetElementValue", name);
    if (!skin)
        return 0;
    PushText(L, skin->Get(element, key));
    return 1;
}

int Lua_SetElementValue(lua_State* L)
{
    const std::vector<wxString> texts = Texts(L, 4);
    const wxString& name = texts[0];
    const wxString& element = texts[1];
    const wxString& key = texts[2];
    const wxString& value = texts[3];
    if (name.empty() || element.empty() || key.empty())
    {
        Warn("Lua_SetElementValue", "Some parameter is missing");
        return 0;
    }
    // An unknown skin has already been warned about by the lookup. This function itself asks for
    // no redraw.
    if (CSkin* skin = SkinOfElements("Lua_SetElementValue", name))
        skin->Set(element, key, value);
    return 0;
}

int Lua_GetVariable(lua_State* L)
{
    const std::vector<wxString> texts = Texts(L, 3, 2);
    const wxString& skin = texts[0];
    const wxString& window = texts[1];
    const wxString& name = texts[2];
    // The window is not tested because it is optional; an empty one is handed on to the skin as it
    // is.
    if (skin.empty() || name.empty())
    {
        Warn("Lua_GetVariable", "Some parameter is missing");
        return 0;
    }
    const std::vector<CSkin*> skins = SkinsOfVariables(skin);
    // If several skins match, the first in the set's order answers. If none does, the script gets
    // an empty text without a warning, so it cannot tell an unknown skin from an empty variable.
    PushText(L, skins.empty() ? wxString() : skins.front()->GetVariableValue(window, name));
    return 1;
}

int Lua_SetVariable(lua_State* L)
{
    const std::vector<wxString> texts = Texts(L, 4, 2);
    const wxString& skin = texts[0];
    const wxString& window = texts[1];
    const wxString& name = texts[2];
    const wxString& value = texts[3];
    if (skin.empty() || name.empty())
    {
        Warn("Lua_SetVariable", "Some parameter is missing");
        return 0;
    }
    // Unlike reading, writing reaches every matching skin; with no match the call ends without
    // effect or warning.
    for (CSkin* loaded : SkinsOfVariables(skin))
    {
        // A variable the skin never declared is declared first, so that it is stored too.
        if (!loaded->SetVariableValue(window, name, value))
        {
            // Reached only when the first attempt failed, so an existing declaration is not
            // replaced. The value is then set once more, now that the variable is there to take
            // it.
            loaded->CreateVariableValue(window, name, value, wxString(), wxString(), wxString(), false);
            (void)loaded->SetVariableValue(window, name, value);
        }
    }
    return 0;
}

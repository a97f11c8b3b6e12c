// Scripting: menus made from Lua tables. A table maps keys to labels ("---" for a separator)
// or to tables (submenus); Toskavelin_ShowMenu pops such a menu up and returns the chosen key,
// Toskavelin_RegisterMenuItems adds its entries to the main menu, where choosing one calls the
// script's function with the entry's key.
//
// Every entry takes the command id 10000 + n, n counting the entries of one build across its
// submenus from a start value; the keys come back in id order, so key i belongs to id
// 10000 + start + i. Separators and submenu headings take no id.
#include <wx/regex.h>

#include "Application/Control/AppContext.h"
#include "Application/Control/ContextMenu.h"
#include "Application/Control/ControlWindow.h"
#include "Application/Control/ScriptingSupport.h"
#include "Application/Core/Log.h"
#include "Application/Model/Util.h"
#include "Application/SkinReaders/SkinManager.h"
#include "Application/Skins/ElementBitmap.h"
#include "Application/Skins/Skin.h"

using namespace Scripting;

namespace
{
const char* const c_Builder = "Lua_ShowMenu";
const int c_FirstScriptId = 10000;

// The key as text: a key that reads as a number in the form "%g" of that number, a text as
// it is, anything else empty. The key is never converted in place (the traversal needs it).
wxString KeyText(lua_State* L, int index)
{
    if (lua_isnumber(L, index))
        return wxString::Format("%g", static_cast<double>(lua_tonumber(L, index)));
    if (lua_type(L, index) == LUA_TSTRING)
        return ToText(lua_tostring(L, index));
    return wxString();
}

// The number a key begins with (its leading decimal digits after blanks); false for none.
bool KeyNumber(const wxString& key, double& number)
{
    size_t i = 0;
    while (i < key.length() && (key[i] == ' ' || key[i] == '\t'))
        ++i;
    if (i >= key.length() || !wxIsdigit(key[i]))
        return false;
    number = 0;
    for (; i < key.length() && wxIsdigit(key[i]); ++i)
        number = number * 10 + (key[i] - '0');
    return true;
}

// Whether an entry with the key `existing` sorts after a new entry with the key `added`.
bool SortsAfter(const wxString& existing, const wxString& added)
{
    double existingNumber = 0, addedNumber = 0;
    if (KeyNumber(existing, existingNumber) && KeyNumber(added, addedNumber))
        return existingNumber > addedNumber;
    return existing.CmpNoCase(added) > 0;
}

// The place of a new entry: before the first entry that sorts after it, else the end.
// Separators and submenus count as entries with an empty key.
size_t InsertionPlace(wxMenu* pMenu, const wxString& key)
{
    size_t place = 0;
    for (wxMenuItem* item : pMenu->GetMenuItems())
    {
        const wxString existing = (item->IsSeparator() || item->IsSubMenu()) ? wxString() : item->GetHelp();
        if (SortsAfter(existing, key))
            return place;
        ++place;
    }
    return place;
}

// Cuts every occurrence of the option out of the text; the first one's value, empty when the
// option does not occur.
wxString CutOption(wxString& text, const wxString& pattern)
{
    wxRegEx option(pattern, wxRE_ADVANCED | wxRE_ICASE);
    wxString value;
    if (option.Matches(text))
        value = option.GetMatch(text, 1);
    (void)option.ReplaceAll(&text, wxString());
    return value;
}

// The icon of an entry: from the program's icons, else the last bitmap element of that name
// among the current skins.
wxBitmap EntryIcon(const wxString& name)
{
    wxBitmap icon = CUtil::ReadIcon(name);
    if (icon.IsOk())
        return icon;
    const SkinData* skins = CAppContext::Get().GetCurrentSkin();
    if (!skins)
        return icon;
    for (const auto& entry : skins->skins)
    {
        auto* element = entry.second ? dynamic_cast<CElementBitmap*>(entry.second->GetElement(name)) : nullptr;
        if (wxBitmap* frame = element ? element->GetBitmap(0) : nullptr; frame && frame->IsOk())
            icon = *frame;
    }
    return icon;
}

// An entry made from a text value, at its sorted place.
void AddEntry(wxMenu* pMenu, const wxString& key, wxString text, int& index)
{
    const wxString checked = CutOption(text, "\\|CHECKED:(\\d)");
    const wxString disabled = CutOption(text, "\\|DISABLED:(\\d)");
    const wxString iconName = CutOption(text, "\\|ICON:([\\w\\.]+)");
    wxString label = text;
    label.Replace("&", "&&");   // shown as it is: no mnemonics
    const size_t place = InsertionPlace(pMenu, key);
    auto* item = new wxMenuItem(pMenu, c_FirstScriptId + index, label, key,
                                checked.empty() ? wxITEM_NORMAL : wxITEM_CHECK);
    if (!iconName.empty() && checked.empty())
    {
        const wxBitmap icon = EntryIcon(iconName);
        if (icon.IsOk())
            item->SetBitmap(icon);
    }
    pMenu->Insert(place, item);
    if (!checked.empty())
        item->Check(checked != "0");
    if (!disabled.empty() && disabled != "0")
        item->Enable(false);
    ++index;
}

wxArrayString BuildMenu(lua_State* L, wxMenu* pMenu, int& index);

// A submenu made from a table value (on top of the stack); a submenu that holds only one
// submenu gives way to that one.
void AddSubmenu(lua_State* L, wxMenu* pMenu, const wxString& key, int& index, wxArrayString& keys)
{
    auto* sub = new CContextMenu;
    const wxArrayString subKeys = BuildMenu(L, sub, index);
    for (const wxString& subKey : subKeys)
        keys.Add(subKey);
    wxMenuItem* only = sub->GetMenuItemCount() == 1 ? sub->FindItemByPosition(0) : nullptr;
    if (only && only->IsSubMenu())
    {
        const wxString label = only->GetItemLabel();
        wxMenu* inner = only->GetSubMenu();
        sub->Remove(only);
        only->SetSubMenu(nullptr);
        delete only;
        delete sub;
        pMenu->Append(new wxMenuItem(pMenu, wxID_ANY, label, wxString(), wxITEM_NORMAL, inner));
        return;
    }
    wxString label = key;
    label.Replace("&", "&&");
    pMenu->Append(new wxMenuItem(pMenu, wxID_ANY, label, wxString(), wxITEM_NORMAL, sub));
}

// Reads the table on top of the stack into the menu and leaves the stack as it found it; the
// keys of the entries made, in id order.
wxArrayString BuildMenu(lua_State* L, wxMenu* pMenu, int& index)
{
    wxArrayString keys;
    if (!lua_istable(L, -1))
    {
        Warn(c_Builder, "Unable to create the menu. The top item in the stack is not a table.");
        return keys;
    }
    lua_pushnil(L);
    while (lua_next(L, -2) != 0)
    {
        const wxString key = KeyText(L, -2);
        const int type = lua_type(L, -1);
        if (type == LUA_TSTRING || type == LUA_TNUMBER)
        {
            const wxString value = ToText(lua_tostring(L, -1));   // the value only: the key stays
            CLog::DebugArgs("Lua_ShowMenu(): %s - %s", key, value);
            if (value == "---")
                pMenu->AppendSeparator();
            else
            {
                AddEntry(pMenu, key, value, index);
                keys.Add(key);
            }
        }
        else if (type == LUA_TTABLE)
        {
            CLog::DebugArgs("Lua_ShowMenu(): %s - [Submenu]", key);
            AddSubmenu(L, pMenu, key, index, keys);
        }
        else
            Warn(c_Builder, "Unknown value in the menu table.");
        lua_pop(L, 1);
    }
    return keys;
}
}   // namespace

int Lua_ShowMenu(lua_State* L)
{
    const int x = CheckInt(L, 1);
    const int y = CheckInt(L, 2);
    luaL_checktype(L, 3, LUA_TTABLE);
    CControlWindow* control = CAppContext::Get().GetControlWindow();
    if (!control)
    {
        Warn("Lua_ShowMenu", "There is no window to show the menu on.");
        lua_pushliteral(L, "");
        return 1;
    }
    wxString chosen;
    {
        // The builder reads the top of the stack, where the table stands unless more arguments
        // follow it.
        CContextMenu menu;
        int index = 0;
        const wxArrayString keys = BuildMenu(L, &menu, index);
        control->ResetAPIMenuItem();
        // A choice reaches the dispatcher, which records its id; returns when the menu closed.
        // A menu without entries offers no choice and is not shown. The point is on the screen
        // (the control window itself stands far off it); (-1, -1) is the pointer.
        const wxPoint at = (x == -1 && y == -1) ? wxDefaultPosition : control->ScreenToClient(wxPoint(x, y));
        if (!keys.empty())
            (void)control->PopupMenu(&menu, at);
        if (const int id = control->GetAPIMenuItem(); id != 0)
        {
            const int n = id - c_FirstScriptId;
            if (n >= 0 && size_t(n) < keys.size())
                chosen = keys[size_t(n)];
            else
                Warn("Lua_ShowMenu", wxString::Format("The chosen index (%i) is out of bounds.", n));
        }
    }
    PushText(L, chosen);
    return 1;
}

int Lua_RegisterMenuItems(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    CheckFunction(L, 2);
    CControlWindow* control = CAppContext::Get().GetControlWindow();
    if (!control)
    {
        Warn("Lua_RegisterMenuItems", "There is no main menu to add the items to.");
        return 0;
    }
    const int callback = Reference(L, 2);
    int index = static_cast<int>(control->GetScriptMenuKeys().size());
    lua_pushvalue(L, 1);
    auto* menu = new CContextMenu;
    const wxArrayString keys = BuildMenu(L, menu, index);
    lua_pop(L, 1);
    control->RegisterMenu(menu, keys, callback);
    return 0;
}

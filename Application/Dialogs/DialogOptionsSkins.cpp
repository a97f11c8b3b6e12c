// CDialogOptions: the records of skin windows, filled from the settings and written back.
#include <wx/intl.h>

#include "Application/Calendar/ItemListEvent.h"
#include "Application/Calendar/ItemListTodo.h"
#include "Application/Control/AppContext.h"
#include "Application/Core/Log.h"
#include "Application/Dialogs/DialogOptions.h"
#include "Application/Model/Util.h"
#include "Application/Skins/SkinRecords.h"
#include "Application/Windows/WindowContainer.h"

namespace
{
const char* const c_TrayIcon = "TrayIcon";
// Names of the variables holding the tray icon's mouse actions. GetActions uses them as map keys,
// and WriteSkinSettings writes the values back under the keys of that map.
const char* const c_ActionKeys[] = {"LeftClickAction",       "MiddleClickAction",       "RightClickAction",
                                    "DoubleLeftClickAction", "DoubleMiddleClickAction", "DoubleRightClickAction"};

// The same boolean as the value for every window and as the window's own.
void SetTwice(CConfigSetting<bool>& setting, const wxString& skin, const wxString& windowId, bool value)
{
    setting.Set(wxString(), wxString(), value);
    setting.Set(skin, windowId, value);
}
}   // namespace

// A count of 0 adds nothing to the name; "Clock" with count 2 becomes "Clock.2".
wxString CTreeData::FullWindowId() const
{
    return count > 0 ? window + wxString::Format(".%i", count) : window;
}

// Loads one window's record from the settings. WriteSkinSettings is the way back, and the two must
// change together, because some fields are encoded differently from the stored value. The
// variables are not filled here.
void CDialogOptions::FillTreeData(CTreeData* data, const wxString& skin, const wxString& windowId)
{
    CConfig* config = CAppContext::Get().GetConfig();
    if (!data || !config)
        return;
    CUtil::SplitWindowID(windowId, data->window, &data->count);
    data->skin = skin;
    WindowSettings& s = data->settings;
    s.scale = config->WindowScale.Get(skin, windowId);
    s.visible = config->WindowVisible.Get(skin, windowId);
    s.growUpwards = config->GrowUpwards.Get(skin, windowId);
    // 0 is kept for a window without a position of its own, so a stored position is shifted by
    // one: 0 becomes 1 and 2 becomes 3. WriteSkinSettings takes the one off again.
    s.windowPosition = config->WindowPosition.HasValue(skin, windowId) ? config->WindowPosition.Get(skin, windowId) + 1 : 0;
    // Get returns a bool and cannot tell an unset value from false, so HasValue is asked first.
    s.clickThrough = !config->ClickThrough.HasValue(skin, windowId)  ? CLICKTHROUGH_DEFAULT
                     : config->ClickThrough.Get(skin, windowId) ? CLICKTHROUGH_ENABLED
                                                                : CLICKTHROUGH_DISABLED;
    // HasItem searches the running windows, so this is false for a window that is not open. The
    // list settings are then still read, but WriteSkinSettings does not write them.
    s.eventValid = HasItem(skin, windowId, true);
    s.hideDismissed = config->EventListHideDismissed.Get(skin, windowId);
    s.hidePast = config->EventListHidePastEvents.Get(skin, windowId);
    s.reverseEventSorting = config->EventListReverseSorting.Get(skin, windowId);
    s.showEmptyDays = config->EventListShowEmptyDays.Get(skin, windowId);
    s.todoValid = HasItem(skin, windowId, false);
    s.primaryOrder = config->GetTodoListSorting(skin, windowId, true);
    s.secondaryOrder = config->GetTodoListSorting(skin, windowId, false);
    s.reversePrimarySorting = config->TodoListReversePrimarySorting.Get(skin, windowId);
    s.reverseSecondarySorting = config->TodoListReverseSecondarySorting.Get(skin, windowId);
    s.emptyAtTop = config->TodoListEmptyAtTop.Get(skin, windowId);
    s.hideCompleted = config->TodoListHideCompleted.Get(skin, windowId);
    s.hideCancelled = config->TodoListHideCanceled.Get(skin, windowId);
    s.hideUpcoming = config->TodoListHideComing.Get(skin, windowId);
    data->actions = GetActions(skin, windowId);
    // The element is stored for the skin as a whole, hence the empty window id. For other windows
    // the field is not touched.
    if (windowId.CmpNoCase(c_TrayIcon) == 0)
        data->trayIconElement = config->TrayIconElement.Get(skin, wxString());
    data->includedCalendars = CUtil::ParseStrings(config->IncludedCalendars.Get(skin, windowId), ";", false);
    data->excludedCalendars = CUtil::ParseStrings(config->ExcludedCalendars.Get(skin, windowId), ";", false);
    data->includedCategories = CUtil::ParseStrings(config->IncludedCategories.Get(skin, windowId), ";", false);
    data->excludedCategories = CUtil::ParseStrings(config->ExcludedCategories.Get(skin, windowId), ";", false);
}

// The skin and windowId arguments decide where the record is stored, not the names kept inside the
// record.
void CDialogOptions::WriteSkinSettings(CTreeData* data, const wxString& skin, const wxString& windowId)
{
    CConfig* config = CAppContext::Get().GetConfig();
    if (!data || !config)
        return;
    const WindowSettings& s = data->settings;
    config->WindowScale.Set(skin, windowId, s.scale);
    config->WindowVisible.Set(skin, windowId, s.visible);
    config->GrowUpwards.Set(skin, windowId, s.growUpwards);
    // With 0 the window's own entry is removed instead of a number being stored; 3 is stored as 2.
    if (s.windowPosition != 0)
        config->WindowPosition.Set(skin, windowId, s.windowPosition - 1);
    else
        config->WindowPosition.Clear(skin, windowId);
    // Only a definite choice is stored. The default state removes the entry, so the next load
    // finds no value and shows the default again.
    if (s.clickThrough != CLICKTHROUGH_DEFAULT)
        config->ClickThrough.Set(skin, windowId, s.clickThrough == CLICKTHROUGH_ENABLED);
    else
        config->ClickThrough.Clear(skin, windowId);
    // Without a to-do list none of these settings change. With one, the six switches also replace
    // the value for every window, while the two sort orders are passed with this window's id
    // alone.
    if (s.todoValid)
    {
        config->SetTodoListSorting(skin, windowId, static_cast<eTodoListSorting>(s.primaryOrder), true);
        config->SetTodoListSorting(skin, windowId, static_cast<eTodoListSorting>(s.secondaryOrder), false);
        SetTwice(config->TodoListReversePrimarySorting, skin, windowId, s.reversePrimarySorting);
        SetTwice(config->TodoListReverseSecondarySorting, skin, windowId, s.reverseSecondarySorting);
        SetTwice(config->TodoListEmptyAtTop, skin, windowId, s.emptyAtTop);
        SetTwice(config->TodoListHideCanceled, skin, windowId, s.hideCancelled);
        SetTwice(config->TodoListHideCompleted, skin, windowId, s.hideCompleted);
        SetTwice(config->TodoListHideComing, skin, windowId, s.hideUpcoming);
    }
    if (s.eventValid)
    {
        SetTwice(config->EventListHideDismissed, skin, windowId, s.hideDismissed);
        SetTwice(config->EventListHidePastEvents, skin, windowId, s.hidePast);
        SetTwice(config->EventListReverseSorting, skin, windowId, s.reverseEventSorting);
        SetTwice(config->EventListShowEmptyDays, skin, windowId, s.showEmptyDays);
    }
    for (const Variable* variable : data->variables)
    {
        // A record may come from anywhere: a name that could reach another group is not stored.
        if (!IsPlainVariableName(variable->name))
        {
            CLog::ErrorArgs("The skin variable \"%s\" has a name that cannot be stored; it is skipped", variable->name);
            continue;
        }
        config->WriteVariable(skin, windowId, variable->name, variable->value);
    }
    for (const auto& [key, value] : data->actions)
        config->WriteVariable(skin, windowId, key, value);
    // An empty element is not written, so the record of another window does not erase the skin's
    // choice.
    if (!data->trayIconElement.empty())
        config->TrayIconElement.Set(skin, wxString(), data->trayIconElement);
    config->IncludedCalendars.Set(skin, windowId, CUtil::CreateStrings(data->includedCalendars, ';'));
    config->ExcludedCalendars.Set(skin, windowId, CUtil::CreateStrings(data->excludedCalendars, ';'));
    config->IncludedCategories.Set(skin, windowId, CUtil::CreateStrings(data->includedCategories, ';'));
    config->ExcludedCategories.Set(skin, windowId, CUtil::CreateStrings(data->excludedCategories, ';'));
}

// Only the tray icon, matched without regard to case, has actions. Any other window gets an empty
// map, so saving it writes none.
CStringMap CDialogOptions::GetActions(const wxString& skin, const wxString& windowId)
{
    CStringMap actions;
    CConfig* config = CAppContext::Get().GetConfig();
    if (!config || windowId.CmpNoCase(c_TrayIcon) != 0)
        return actions;
    for (const char* key : c_ActionKeys)
        actions[key] = config->ReadVariable(skin, windowId, key);
    const wxString old = config->ReadVariable(skin, windowId, "DoubleClickAction");
    if (!old.empty())
        actions["DoubleLeftClickAction"] = old;
    return actions;
}

// Builds a record for each usable variable the skin declares for the window. The records are new
// copies, so editing a value does not alter the SkinInfo, and the caller receives the pointers to
// them.
CVariableArray CDialogOptions::GetVariables(SkinInfo* info, const wxString& skin, const wxString& windowId,
                                            bool useDefaults)
{
    CVariableArray result;
    if (!info)
        return result;
    // Declarations are found by the base name but stored values by the full id: "Clock.2" shares
    // the declarations of "Clock" and reads its own values.
    wxString base;
    CUtil::SplitWindowID(windowId, base, nullptr);
    const auto declared = info->variables.find(base);
    if (declared == info->variables.end())
        return result;
    CConfig* config = CAppContext::Get().GetConfig();
    for (const auto& [name, declaration] : declared->second)
    {
        // WriteSkinSettings applies the same name test, so a variable that would not be stored is
        // not offered either.
        if (declaration.hidden || !IsPlainVariableName(name))
            continue;
        auto* variable = new Variable(declaration);
        variable->skin = skin;
        variable->window = windowId;
        if (!useDefaults && config)
        {
            // An empty stored value counts as none and leaves the declared value in place.
            const wxString stored = config->ReadVariable(skin, windowId, variable->name);
            if (!stored.empty())
                variable->value = stored;
        }
        result.push_back(variable);
    }
    return result;
}

// Looks for an event list, or for a to-do list if eventList is false. Only the first window found
// is examined, and no window gives false.
bool CDialogOptions::HasItem(wxString skin, wxString windowId, bool eventList)
{
    // The running windows by their full name, the Today window among them.
    const std::vector<CWindowContainer*> windows = CAppContext::Get().FindWindows(skin + "::" + windowId);
    return !windows.empty() && windows.front() && HasItemRecursive(windows.front()->GetItems(), eventList);
}

// Searches depth first through nested groups and stops at the first hit. A null item fails the
// casts and is passed over.
bool CDialogOptions::HasItemRecursive(const CItemArray& items, bool eventList)
{
    for (const auto& item : items)
    {
        if (eventList ? dynamic_cast<CItemListEvent*>(item.get()) != nullptr
                      : dynamic_cast<CItemListTodo*>(item.get()) != nullptr)
            return true;
        if (auto* group = dynamic_cast<CItemGroup*>(item.get()))
            if (HasItemRecursive(group->GetContainedItems(), eventList))
                return true;
    }
    return false;
}

// One entry in any of the four filter lists is enough for 7; a record without filters and a null
// record both give 6.
int CDialogOptions::GetWindowIconId(CTreeData* data)
{
    const bool filtered = data && (!data->includedCalendars.empty() || !data->excludedCalendars.empty() ||
                                   !data->includedCategories.empty() || !data->excludedCategories.empty());
    return filtered ? 7 : 6;
}

// The control window's menu commands: every id a menu, a key of a desktop window or a script
// sends is given its meaning here. The item commands that change events and tasks are in
// ControlWindowItems.cpp.

#include <memory>

#include <wx/app.h>
#include <wx/intl.h>
#include <wx/mimetype.h>
#include <wx/toplevel.h>

#include "Application/Calendar/WindowAlarm.h"
#include "Application/Control/AppContext.h"
#include "Application/Control/ContextMenu.h"
#include "Application/Control/ControlWindow.h"
#include "Application/Editors/DialogComponent.h"
#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Dialogs/DialogAbout.h"
#include "Application/Dialogs/DialogOptions.h"
#include "Application/Dialogs/DialogSkinSettings.h"
#include "Application/Manager/DialogNewManager.h"
#include "Application/Model/CalendarHandler.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"
#include "Application/Shell/TaskManager.h"
#include "Application/SkinReaders/SkinManager.h"
#include "Application/Skins/Skin.h"
#include "Application/Skins/SkinRecords.h"
#include "Application/Windows/WindowContainer.h"

namespace
{
// Turns a numeric command id into a change of the current skin, the settings or the calendars.
// OnCommand offers the id to HandleItemCommand first, then tests number ranges, and leaves the
// rest to HandleSingleCommand, whose default case tries the switch table of FlipListSetting. The
// handlers work on the context remembered in the m_Menu members (item ids, date, list window,
// trigger window), so that must be filled before the command arrives. Most ids carry an index as
// their offset from the start of a range, and the handlers look the target up again, because it
// may have gone since the menu was built.
wxString Flipped(const wxString& value)
{
    // Any other text, the empty one included, counts as off and becomes "true". A "1" turns into
    // "false" and then "true"; it does not come back as "1".
    return (value == "true" || value == "1") ? "false" : "true";
}
}   // namespace

// The ranges are tested from top to bottom and the first match wins. A new id must therefore lie
// outside the ranges above its test, and outside the ids HandleItemCommand claims, or it never
// reaches its own branch.
void CControlWindow::OnCommand(wxCommandEvent& event)
{
    const int id = event.GetId();
    CLog::DebugArgs("CControlWindow::OnCommand(%i)", id);
    CAppContext& app = CAppContext::Get();
    CCalendarManager* store = app.GetCalendarManager();
    CConfig* config = app.GetConfig();
    SkinData* skin = app.GetCurrentSkin();
    if (HandleItemCommand(id))
        return;
    // The first remembered item serves the commands that act on a single item. The id stays empty
    // when the menu had no items, and firstItem is null without a store or an id.
    const wxString first = m_MenuComponentIds.empty() ? wxString() : m_MenuComponentIds[0];
    CalendarComponent* firstItem = (store && !first.empty()) ? store->GetComponent(first) : nullptr;

    if (id >= 200 && id <= 299)
    {
        // The offset is the item's place in the menu: 203 opens m_MenuComponentIds[3]. The size
        // check covers an id sent when fewer items are remembered.
        const size_t n = size_t(id - 200);
        if (n >= m_MenuComponentIds.size())
            return;
        // A copy, so the id stays valid even if the remembered list is refilled while the editor
        // opens.
        const wxString uid = m_MenuComponentIds[n];
        CalendarComponent* item = store ? store->GetComponent(uid) : nullptr;
        // Only an item found to be a task gets the task editor. Everything else, including an id
        // the store does not find, goes to the event editor.
        if (item && icalcomponent_isa(item->component) == ICAL_VTODO_COMPONENT)
            OpenTodoDialog(uid, TODOLIST_SORT_ALPHABETICALLY, nullptr, wxString(), wxString());
        else
            OpenEventDialog(uid, m_MenuDate.IsValid() ? &m_MenuDate : nullptr, false, wxString());
    }
    else if (id >= 700 && id <= 797)
        CopyToCalendar(firstItem, id - 700, false);
    else if (id >= 800 && id <= 897)
        CopyToCalendar(firstItem, id - 800, true);
    else if (id >= 900 && id <= 949)
    {
        // The list is built anew from the skin, so 902 means the third entry as it stands now. The
        // menu has to number its entries in the order WindowVariables returns them.
        const auto variables = WindowVariables(skin);
        const size_t n = size_t(id - 900);
        if (n < variables.size())
        {
            CWindowContainer* window = variables[n].window;
            const Variable* variable = variables[n].variable;
            // The settings are saved only when SetVariableValue reports success.
            if (window->GetSkin()->SetVariableValue(window->GetID(), variable->name, Flipped(variable->value)) &&
                config)
                config->Save(false);
        }
        else
            CLog::DebugArgs("CControlWindow::OnCommand(%i): no window has that variable; nothing changes", id);
        // Queued rather than handled here, so the refresh runs after this command has returned. It
        // is sent even when no variable matched. The queue takes over the event and deletes it.
        wxQueueEvent(this, new wxCommandEvent(wxEVT_CUSTOM_EVENT, CUSTOM_EVENT_REFRESH));
    }
    else if (id >= 951 && id <= 999)
    {
        // Id 950 belongs to neither variable range, so index 0 is 951 here. The empty window id
        // selects the variables of the skin as a whole, and owner is dereferenced only once the
        // list has proved to hold the entry.
        CSkin* owner = GlobalVariablesSkin(skin);
        const auto variables = BooleanVariables(owner, wxString());
        const size_t n = size_t(id - 951);
        if (n < variables.size())
        {
            if (owner->SetVariableValue(wxString(), variables[n]->name, Flipped(variables[n]->value)) && config)
                config->Save(false);
        }
        else
            CLog::DebugArgs("CControlWindow::OnCommand(%i): the skin has no such variable; nothing changes", id);
        wxQueueEvent(this, new wxCommandEvent(wxEVT_CUSTOM_EVENT, CUSTOM_EVENT_REFRESH));
    }
    else if (id >= 550 && id <= 599)
        OpenWindowSettings(id);
    else if (id == COMMAND_TOGGLE_TODAY)
    {
        // The test of COMMAND_TOGGLE_TODAY stands ahead of the 500 to 549 range, so it wins should
        // its value lie in there. Without a today window the command does nothing.
        if (CWindowContainer* today = skin ? skin->today : nullptr)
        {
            if (today->IsShown())
                HideTodayWindow();
            else
                ShowTodayWindow(true);
        }
    }
    else if (id >= 500 && id <= 549)
        SetWindowsVisible(id);
    else if (id >= 400 && id <= 499)
        ToggleCalendars(id);
    else if (id >= 180 && id <= 197)
    {
        if (!config || !MenuListWindowExists(id))
            return;
        // Two blocks of nine sort orders share this branch: 180 to 188 set the primary order and
        // 189 to 197 the secondary one. For 191, primary is false and the order is 191 - 189 = 2.
        // The order of eTodoListSorting must therefore match the order of the ids.
        const bool primary = id <= 188;
        config->SetTodoListSorting(m_MenuString2, m_MenuString, eTodoListSorting(id - (primary ? 180 : 189)), primary);
        config->Save(false);
        app.RedrawAll(false, false);
    }
    else if (id >= 147 && id <= 153)
        MoveScheduleDays(event);
    else if (id >= 130 && id <= 146)
        ChangeMonth(id);
    else if (id >= 10000 && id <= 19999)
    {
        // The id is remembered whichever menu sent it, but only the main menu goes on to call a
        // script here. The cast yields null for an event that comes from something other than a
        // context menu.
        m_ApiMenuItem = id;
        auto* menu = dynamic_cast<CContextMenu*>(event.GetEventObject());
        if (menu && menu->IsMainMenu() && size_t(id - 10000) < m_ScriptKeys.size())
            CallScriptMenu(m_ScriptKeys[size_t(id - 10000)]);
    }
    else if (id >= 600 && id <= 699)
    {
        CWindowAlarm* alarm = skin ? skin->alarm : nullptr;
        // Snoozing by a menu choice needs exactly one remembered item; with none or several the
        // command is dropped.
        if (m_MenuComponentIds.size() != 1 || !alarm || !config)
            return;
        const wxString uid = firstItem ? CUtil::GetGUID(firstItem->component) : wxString();
        // The offset counts only the choices that are not negative, and the menu must number them
        // the same way. With the values 5, -1 and 10, id 601 starts at n = 1: 5 brings it to 0, -1
        // is skipped, and 10 is the one taken.
        int n = id - 600;
        for (const auto& choice : config->GetSnoozeValues())
        {
            if (choice->value < 0)
                continue;
            if (n-- == 0)
            {
                alarm->Snooze(uid, wxTimeSpan::Minutes(choice->value), choice->relative);
                break;
            }
        }
    }
    else if (id == 199)
    {
        CWindowAlarm* alarm = skin ? skin->alarm : nullptr;
        if (!alarm)
            return;
        const wxArrayString shown = alarm->GetVisibleAlarmGUIDs();   // a copy: snoozing changes it
        // This setting is in seconds, unlike the menu's choices, which are in minutes. One minute
        // applies when there are no settings.
        const int seconds = config ? config->AlarmDefaultSnoozeTime.GetValue() : 60;
        for (const wxString& uid : shown)
            alarm->Snooze(uid, wxTimeSpan::Seconds(seconds), false);
    }
    else
        HandleSingleCommand(event);
}

// The commands that create an item hand the trigger window to the new item's editor, which
// takes it: it is emptied once an editor opened, and until the editors come it stays.
void CControlWindow::HandleSingleCommand(wxCommandEvent& event)
{
    const int id = event.GetId();
    const wxString first = m_MenuComponentIds.empty() ? wxString() : m_MenuComponentIds[0];
    switch (id)
    {
    case 102:
        // Passing an empty id asks for a new event, here on the menu's date. Case 118 does the
        // same only when no item is remembered, and otherwise opens that item.
        if (OpenEventDialog(wxString(), &m_MenuDate, true, m_MenuTriggerWindow))
            m_MenuTriggerWindow.clear();
        break;
    case 103:
        wxQueueEvent(this, new wxCommandEvent(wxEVT_CUSTOM_EVENT, CUSTOM_EVENT_REFRESH));
        break;
    case 105:
        // The new task takes the sorting and variant remembered from the menu, while case 106 asks
        // for plain alphabetical sorting and no variant.
        if (OpenTodoDialog(wxString(), m_MenuTodoSorting, &m_MenuTodoVariant, m_MenuTriggerWindow, wxString()))
            m_MenuTriggerWindow.clear();
        break;
    case 106:
        if (!first.empty())
            OpenTodoDialog(first, TODOLIST_SORT_ALPHABETICALLY, nullptr, wxString(), wxString());
        else
        {
            if (OpenTodoDialog(wxString(), TODOLIST_SORT_ALPHABETICALLY, nullptr, m_MenuTriggerWindow, wxString()))
                m_MenuTriggerWindow.clear();
        }
        break;
    case 118:
        if (!first.empty())
            OpenEventDialog(first, m_MenuDate.IsValid() ? &m_MenuDate : nullptr, false, wxString());
        else
        {
            if (OpenEventDialog(wxString(), &m_MenuDate, true, m_MenuTriggerWindow))
                m_MenuTriggerWindow.clear();
        }
        break;
    case 125:
        if (OpenTodoDialog(wxString(), m_MenuTodoSorting, &m_MenuTodoVariant, m_MenuTriggerWindow, first))
            m_MenuTriggerWindow.clear();
        break;
    case 100:
    case 5022:
        RaiseDialog("Options", "the options dialog");
        break;
    case 104:
    case 5014:
        (void)CDialogAbout::Open();
        break;
    case 108:
        (void)CDialogNewManager::Open();
        break;
    case 116:
    case 5009:
        (void)CAppContext::Get().ShowHelp(event.GetString().empty() ? wxString("user/main.html") : event.GetString());
        break;
    case 117:
    case 5006:
        // An editor with unsaved changes asks first; its Cancel keeps the application running.
        if (!CDialogComponent::CloseAllForQuit())
            break;
        Hide();
        CLog::Debug("Exiting the application");
        // ExitMainLoop only tells the loop to end, so this handler still returns in the ordinary
        // way.
        if (wxTheApp)
            wxTheApp->ExitMainLoop();
        break;
    case 120:
        OpenDebugLog();
        break;
    case 126:
    case 127:
        if (CTaskManager* tasks = CAppContext::Get().GetTaskManager(); tasks && !first.empty())
        {
            // 126 expands and 127 collapses. A failure to store the state is logged and the
            // windows are redrawn all the same.
            if (!(id == 126 ? tasks->ExpandSubtasks(first) : tasks->CollapseSubtasks(first)))
                CLog::WarningArgs("The state of the task %s could not be stored", first);
            CAppContext::Get().RedrawAll(true, false);
        }
        break;
    default:
        // FlipListSetting returns true for an id it knows, even when nothing could be changed, so
        // this message is kept for ids that have no meaning at all.
        if (!FlipListSetting(id))
            CLog::DebugArgs("CControlWindow::OnCommand(%i): no command has this id", id);
        break;
    }
}

// ---- Dialogs and files -------------------------------------------------------------------------

void CControlWindow::RaiseDialog(const wxString& name, const char* what)
{
    // The options dialog and the manager are single windows found by name.
    auto* window = wxDynamicCast(wxWindow::FindWindowByName(name), wxTopLevelWindow);
    // Only the options dialog is created on demand. The cast above gives null both when no window
    // has the name and when the one found is not a top-level window.
    if (!window && name == "Options")
    {
        // Modeless: it destroys itself when it closes.
        auto* options = new CDialogOptions();
        options->Show();
        options->Raise();
        return;
    }
    if (!window)
    {
        CLog::DebugArgs("CControlWindow: %hs comes in a later version", what);
        return;
    }
    window->Show();
    window->Raise();
    window->SetFocus();
}

void CControlWindow::OpenDebugLog()
{
    CAppContext& app = CAppContext::Get();
    const wxString path = app.GetPath(PATH_LOG) + "/" + wxTheApp->GetAppName() + ".log";
    // The lookup goes by "txt" so that the user's text file program opens the log, whatever is
    // registered for its own extension. The caller owns the returned file type, hence the
    // unique_ptr; it is null when the extension is unknown.
    std::unique_ptr<wxFileType> type(wxTheMimeTypesManager->GetFileTypeFromExtension("txt"));
    const wxString command = type ? type->GetOpenCommand(path) : wxString();
    if (command.empty())
    {
        CLog::DebugArgs("No program is registered to open %s", path);
        return;
    }
    app.RunCommand(command);
}

// ---- Windows ---------------------------------------------------------------------------------

// The window of the current skin in that slot of the window list; null, logged, when the slot is
// beyond the list or empty (the window has gone since the menu was made).
CWindowContainer* CControlWindow::WindowAtPosition(int id, int position)
{
    const SkinData* skin = CAppContext::Get().GetCurrentSkin();
    // A slot inside the list can itself be null, so callers have to test the result even for a
    // position within range.
    CWindowContainer* window =
        (skin && position >= 0 && size_t(position) < skin->windows.size()) ? skin->windows[size_t(position)] : nullptr;
    if (!window)
        CLog::DebugArgs("CControlWindow::OnCommand(%i): there is no window at position %i; nothing changes", id,
                        position);
    return window;
}

// Ids 500 to 547 toggle the window in one slot, 548 shows every window and 549 hides every window.
void CControlWindow::SetWindowsVisible(int id)
{
    CAppContext& app = CAppContext::Get();
    const SkinData* skin = app.GetCurrentSkin();
    CConfig* config = app.GetConfig();
    if (!skin || !config)
        return;
    // Checked before the loop, so a slot that has emptied leaves the settings file unwritten and
    // the windows undrawn.
    if (id < 548 && !WindowAtPosition(id, id - 500))
        return;
    for (size_t i = 0; i < skin->windows.size(); i++)
    {
        CWindowContainer* window = skin->windows[i];
        if (!window || (id < 548 && int(i) != id - 500))
            continue;
        // A single window flips the stored setting, not what is on screen at the moment. For 503
        // only slot 3 gets this far. The redraw below comes after the setting has been written.
        const bool visible = id == 548   ? true
                             : id == 549 ? false
                                         : !config->WindowVisible.Get(window->GetSkinName(), window->GetID());
        config->WindowVisible.Set(window->GetSkinName(), window->GetID(), visible);
    }
    // One write of the settings file for every window changed.
    config->Save(true);
    app.RedrawAll(false, false);
}

void CControlWindow::OpenWindowSettings(int id)
{
    const SkinData* skin = CAppContext::Get().GetCurrentSkin();
    if (!skin)
        return;
    // 599 stands for the today window, which is held apart from the window list. The other ids are
    // slots, so 552 is slot 2.
    CWindowContainer* window = id == 599 ? skin->today : WindowAtPosition(id, id - 550);
    if (!window)
        return;
    const wxString skinName = window->GetSkinName();
    const wxString windowId = window->GetID();
    const auto loaded = skin->skins.find(skinName);
    // info stays null when the skin is not among the loaded ones. The unique_ptr frees it on
    // return, so it serves only the GetVariables calls below.
    std::unique_ptr<SkinInfo> info(loaded != skin->skins.end() && loaded->second ? loaded->second->GetSkinInfo()
                                                                                  : nullptr);
    // An empty window id asks for the variables shared by the whole skin; the call further down
    // asks for those of this window.
    CVariableArray globals = CDialogOptions::GetVariables(info.get(), skinName, wxString(), false);
    CTreeData record;
    CDialogOptions::FillTreeData(&record, skinName, windowId);
    record.variables = CDialogOptions::GetVariables(info.get(), skinName, windowId, false);
    // The today window is offered neither the visibility nor the general settings.
    int flags = id == 599 ? (CDialogSkinSettings::FLAG_SCALE | CDialogSkinSettings::FLAG_POSITION | CDialogSkinSettings::FLAG_FILTERS)
                          : (CDialogSkinSettings::FLAG_SCALE | CDialogSkinSettings::FLAG_VISIBILITY |
                             CDialogSkinSettings::FLAG_POSITION | CDialogSkinSettings::FLAG_GENERAL |
                             CDialogSkinSettings::FLAG_FILTERS);
    // The list pages depend on what FillTreeData found for the window, so it has to run before
    // these tests.
    if (record.settings.todoValid)
        flags |= CDialogSkinSettings::FLAG_TASK_LIST;
    if (record.settings.eventValid)
        flags |= CDialogSkinSettings::FLAG_EVENT_LIST;
    // The dialog owns the variable records from here on.
    if (CDialogSkinSettings* dialog =
            CDialogOptions::ShowSkinSettings(this, skinName + " - " + windowId, &record, globals, flags, true))
        dialog->Bind(wxEVT_CUSTOM_EVENT, &CControlWindow::OnUpdateSkinSettings, this,
                     CDialogSkinSettings::SKIN_SETTINGS_EVENT_ID);
}

void CControlWindow::OnUpdateSkinSettings(wxCommandEvent& event)
{
    // The sender is the dialog that OpenWindowSettings bound to this handler. If it is of another
    // type, or there are no settings, nothing is written, but the refresh is still queued.
    if (auto* dialog = dynamic_cast<CDialogSkinSettings*>(event.GetEventObject()))
        if (CConfig* config = CAppContext::Get().GetConfig())
        {
            CTreeData record;
            CDialogOptions::CopySkinSettings(*dialog, record);
            CDialogOptions::WriteSkinSettings(&record, dialog->GetSkin(), dialog->GetWindowId());
            // Shared variables are stored under an empty window id, apart from the window's own
            // settings written just before. One save then covers both.
            for (const Variable* variable : *dialog->GetGlobalVariables())
                config->WriteVariable(variable->skin, wxString(), variable->name, variable->value);
            config->Save(true);
        }
    // The windows take the new settings at once.
    wxQueueEvent(this, new wxCommandEvent(wxEVT_CUSTOM_EVENT, CUSTOM_EVENT_REFRESH));
}

// ---- List switches ---------------------------------------------------------------------------

bool CControlWindow::MenuListWindowExists(int id) const
{
    // m_MenuString2 holds the skin name and m_MenuString the window id, and both must match.
    // Swapping them in a Get or Set call would address another entry.
    if (const SkinData* skin = CAppContext::Get().GetCurrentSkin())
        for (const CWindowContainer* window : skin->windows)
            if (window && window->GetSkinName() == m_MenuString2 && window->GetID() == m_MenuString)
                return true;
    CLog::DebugArgs("CControlWindow::OnCommand(%i): the list's window %s::%s no longer exists; nothing changes", id,
                    m_MenuString2, m_MenuString);
    return false;
}

// Returns whether the id belongs to a list switch, not whether a setting changed: a known id
// returns true even when the window has gone.
bool CControlWindow::FlipListSetting(int id)
{
    CConfig* config = CAppContext::Get().GetConfig();
    struct Switch
    {
        int id;
        // A pointer to member names the field without an object; config->*setting below applies it
        // to the live settings. This lets one piece of code flip all the switches.
        CConfigSetting<bool> CConfig::*setting;
        bool alsoDefault;   // the new value is also the default of every window
    };
    // These ids fall in the gaps OnCommand leaves between 153 and 180. One inside an earlier range
    // would be handled there and never looked up here.
    static const Switch c_Switches[] = {
        {154, &CConfig::TodoListReversePrimarySorting, false},
        {155, &CConfig::TodoListReverseSecondarySorting, false},
        {156, &CConfig::TodoListHideCompleted, true},
        {172, &CConfig::EventListReverseSorting, false},
        {173, &CConfig::EventListShowEmptyDays, false},
        {174, &CConfig::EventListHideDismissed, false},
        {175, &CConfig::EventListHidePastEvents, false},
        {176, &CConfig::TodoListEmptyAtTop, false},
        {178, &CConfig::TodoListHideComing, false},
        {179, &CConfig::TodoListHideCanceled, true},
    };
    const Switch* found = nullptr;
    for (const Switch& entry : c_Switches)
        if (entry.id == id)
            found = &entry;
    if (!found)
        return false;
    if (!config || !MenuListWindowExists(id))
        return true;
    CConfigSetting<bool>& setting = config->*(found->setting);
    // The new value is worked out once from this window's setting and then written to both places.
    // Where alsoDefault is set, the default and the window therefore end up equal, whatever the
    // default was before.
    const bool value = !setting.Get(m_MenuString2, m_MenuString);
    if (found->alsoDefault)
        setting.Set(wxString(), wxString(), value);
    setting.Set(m_MenuString2, m_MenuString, value);
    config->Save(false);
    CAppContext::Get().RedrawAll(false, false);
    return true;
}

// Ids 400 to 497 flip one calendar by its place in GetCalendars, 498 enables all and 499 disables
// all. With 402 the loop acts only on index 2.
void CControlWindow::ToggleCalendars(int id)
{
    CAppContext& app = CAppContext::Get();
    CConfig* config = app.GetConfig();
    CCalendarManager* store = app.GetCalendarManager();
    if (!config || !store)
        return;
    const wxArrayString names = config->GetCalendars();
    for (size_t i = 0; i < names.size(); i++)
    {
        if (id < 498 && int(i) != id - 400)
            continue;
        // A calendar without a handler is passed over and its stored state stays as it was.
        CCalendarHandler* handler = store->FindHandler(names[i]);
        if (!handler)
            continue;
        const bool state = id == 498 ? true : id == 499 ? false : !handler->IsEnabled();
        CStringMap params;
        params["state"] = state ? "enabled" : "disabled";
        params["calendar"] = names[i];
        // Scripts hear of the new state before the handler, the settings or the store change, so a
        // script that looks at them during the call still finds the old state.
        HandleLuaEvent(LUA_APP_EVENT_CALENDAR_STATE, params);
        handler->SetEnabled(state);
        config->EnableCalendar(names[i], state);
        if (state)
        {
            // The handler is already enabled when it is initialised and read. Disabling goes the
            // other way and clears the calendar's items from the store.
            handler->Initialize(nullptr);
            handler->Read();
        }
        else
            store->Clear(names[i], false);
    }
    // Saving and flushing wait until the loop is done, so 498 and 499 cost one write of the
    // settings however many calendars they touch.
    config->Save(true);
    bool success = true;
    (void)store->FlushComponents(success);
    app.RedrawAll(false, false);
}

void CControlWindow::MoveScheduleDays(wxCommandEvent& event)
{
    auto* menu = dynamic_cast<wxMenu*>(event.GetEventObject());
    // The entry's help string carries the name of the window to move, so the command works only
    // when it comes from a menu that still holds this entry.
    wxMenuItem* entry = menu ? menu->FindItem(event.GetId()) : nullptr;
    if (!entry)
        return;
    const std::vector<CWindowContainer*> windows = CAppContext::Get().FindWindows(entry->GetHelp());
    if (windows.empty() || !windows[0])
    {
        CLog::DebugArgs("CControlWindow::OnCommand(%i): the window %s no longer exists; nothing changes",
                        event.GetId(), entry->GetHelp());
        return;
    }
    CWindowContainer* window = windows[0];
    int offset = window->GetScheduleOffset();
    const wxDateTime today = wxDateTime(CClock::Now()).ResetTime();
    // The offset counts days from today, so this is the first day on display. Both dates are taken
    // at midnight.
    const wxDateTime shown = today + wxDateSpan::Days(offset);
    // The month's length in the current year, whatever year the first day falls in.
    const int monthDays = wxDateTime::GetNumberOfDays(shown.GetMonth(), today.GetYear());
    switch (event.GetId())
    {
    case 148: offset += 1; break;
    case 149: offset -= 1; break;
    case 150: offset += 7; break;
    case 151: offset -= 7; break;
    // A month's step is the length of the month in which the display starts. With today 10 March
    // and an offset of 30, the first day is 9 April; April has 30 days, so the offset becomes 60
    // and the display starts on 9 May.
    case 152: offset += monthDays; break;
    case 153: offset -= monthDays; break;
    // OnCommand sends 147 to 153 here, so this is 147: back to today.
    default: offset = 0; break;
    }
    window->SetScheduleOffset(offset);
    // Only this window is redrawn, and the offset is not written to the settings here.
    CAppContext::Get().RedrawOne(window, false);
}

void CControlWindow::ChangeMonth(int id)
{
    CAppContext& app = CAppContext::Get();
    wxDateTime month = app.GetDisplayMonth();
    // Without a valid display month the steps below count from today.
    if (!month.IsValid())
        month = CClock::Now();
    switch (id)
    {
    case 130: month = CClock::Now(); break;
    // wxDateTime keeps the day within the target month: 31 January plus one month gives the last
    // day of February, not a date in March.
    case 131: month.Add(wxDateSpan::Month()); break;
    case 132: month.Subtract(wxDateSpan::Month()); break;
    case 133: month.Add(wxDateSpan::Year()); break;
    case 134: month.Subtract(wxDateSpan::Year()); break;
    default:
        // Ids 135 to 146 pick January to December, since wxDateTime::Month counts from 0: 137
        // gives 2, which is March. The year is the current one, even if another year is on
        // display.
        month = wxDateTime(1, wxDateTime::Month(id - 135), wxDateTime(CClock::Now()).GetYear());
        break;
    }
    // month is a local copy, so it has to be stored before the redraw for the windows to show it.
    app.SetDisplayMonth(month);
    app.RedrawAll(false, true);
}

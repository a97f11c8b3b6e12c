// The manager's item commands: editors for the selection or a new item, deleting the selection
// with its sub-tasks, copying or moving it into another calendar, the alarm and completion
// resets of the list's menu, the selection commands and the window's own menu. Each reads the
// selection as UIDs, changes items only through the store and then rebuilds the list.
#include "Application/Manager/DialogNewManager.h"

#include <algorithm>

#include <wx/menu.h>

#include "Application/Calendar/CalendarContext.h"
#include "Application/Calendar/WindowAlarm.h"
#include "Application/Control/AppContext.h"
#include "Application/Control/ContextMenu.h"
#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Manager/ComponentListBox.h"
#include "Application/Manager/DialogBulkChange.h"
#include "Application/Model/AlarmManager.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/SupportFlags.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"
#include "Application/SkinReaders/SkinManager.h"
#include "Application/Windows/WindowContext.h"

namespace
{
// The answer that counts as consent wherever AskQuestion is called here; any other result cancels
// the command.
constexpr int c_Yes = 5103;
// The list sends these numbers as the event's integer: OnResetAlarm acts on 1137, 1138 and 1458,
// OnResetStatus on 1249, and each returns without a change on any other number.
constexpr int c_ResetSnooze = 1137;
constexpr int c_ResetDismiss = 1138;
constexpr int c_DismissNext = 1458;
constexpr int c_ResetCompleted = 1249;

// May be null, so each caller tests the result before using it.
CCalendarManager* Store()
{
    return CCalendarContext::Get().GetCalendarManager();
}

// Source types whose calendars live on a server: a write there is confirmed only later.
bool IsOnline(const CCalendarHandler* handler)
{
    // Matched as whole strings against the handler's type. A type that is not listed gets neither
    // the question before a move nor the remark about the delay in the final report.
    static const char* const c_Online[] = {"Network Shared Calendar", "Google Calendar", "Google Tasks",
                                           "Google Calendar (v3)",    "CalDAV Calendar", "Remember The Milk",
                                           "Toodledo"};
    for (const char* type : c_Online)
        if (handler->GetPlugin() == type)
            return true;
    return false;
}

// Whether a copy or move must leave the item where it is: its first calendar or the item
// itself is read-only.
bool StaysInItsCalendars(const CalendarComponent* record)
{
    // An item without calendars has nothing to stay in, and front() must not be called on an empty
    // array.
    if (record->handlers.empty())
        return false;
    return (record->handlers.front() && record->handlers.front()->IsReadOnly()) ||
           CUtil::IsReadOnly(record->component, nullptr, true);
}

// The alarm window of the loaded skin, when it has one.
CWindowAlarm* AlarmWindow()
{
    SkinData* skin = CAppContext::Get().GetCurrentSkin();
    // Null both without a loaded skin and for a skin that has no alarm window, so callers need a
    // single test.
    return skin ? skin->alarm : nullptr;
}

// Stages a changed copy of the item over it, in its own calendars, and flushes.
void WriteOver(CCalendarManager* store, icalcomponent* copy, const CHandlerArray& calendars)
{
    (void)store->AddComponent(copy, calendars, ADD_WRITE | ADD_OVERWRITE);
    bool success = true;
    (void)store->FlushComponents(success);
}
}   // namespace

// A new item takes its editor from the kind the list shows, an existing one from its own component
// kind. An unknown UID opens nothing.
void CDialogNewManager::OpenEditor(const wxString& uid)
{
    CCalendarContext& context = CCalendarContext::Get();
    if (uid.empty())
    {
        if (m_bShowTasks)
            context.OpenTodoDialog(wxString(), TODOLIST_SORT_ALPHABETICALLY, wxString(), wxString(), wxString());
        else
            context.OpenEventDialog(wxString(), CClock::Now(), false, wxString());
        return;
    }
    CCalendarManager* store = context.GetCalendarManager();
    CalendarComponent* record = store ? store->GetComponent(uid) : nullptr;
    if (!record || !record->component)
        return;
    // Whatever is not a VEVENT goes to the task editor. The event editor gets an invalid date
    // here, whereas a new event is given the current time.
    if (icalcomponent_isa(record->component) == ICAL_VEVENT_COMPONENT)
        context.OpenEventDialog(uid, wxDateTime(), false, wxString());
    else
        context.OpenTodoDialog(uid, TODOLIST_SORT_ALPHABETICALLY, wxString(), wxString(), wxString());
}

void CDialogNewManager::OnButtonNew(wxCommandEvent&)
{
    OpenEditor(wxString());
}

void CDialogNewManager::OnButtonEdit(wxCommandEvent&)
{
    // The UIDs are held in a local array, so the loop below does not depend on rows that a store
    // change may rebuild while editors open.
    const wxArrayString uids = m_ComponentListBox->GetSelectedItemGuids();
    // Ten items open straight away; the eleventh brings up the question.
    if (uids.size() > 10 &&
        CAppContext::Get().AskQuestion(this, "Toskavelin",
                                       _("Opening a lot of items for editing can take a long time. Are you sure you "
                                         "want to do this?"),
                                       false) != c_Yes)
        return;
    for (const wxString& uid : uids)
        OpenEditor(uid);
}

void CDialogNewManager::OnComponentDoubleClick(wxCommandEvent& event)
{
    // The event's integer is the index of the row that was clicked.
    OpenEditor(m_ComponentListBox->GetItemGuid(static_cast<size_t>(event.GetInt())));
}

// Asks, adds the sub-tasks, takes the rows out, then deletes in the store. The number in the
// question is that of the selected rows, since sub-tasks are added only after consent.
void CDialogNewManager::OnButtonDelete(wxCommandEvent&)
{
    CCalendarManager* store = Store();
    wxArrayString uids = m_ComponentListBox->GetSelectedItemGuids();
    if (!store || uids.empty())
        return;
    const wxString question = uids.size() == 1
                                  ? _("Do you want to delete the selected item?")
                                  : wxString::Format(_("Do you want to delete the selected %i items?"),
                                                     static_cast<int>(uids.size()));
    CConfig* config = CWindowContext::Get().GetConfig();
    // Without a configuration the question is still asked; it is skipped only when the setting
    // exists and is off.
    if ((!config || config->ShowDeleteConfirmations.GetValue()) &&
        CAppContext::Get().AskQuestion(this, "Toskavelin", question, false) != c_Yes)
        return;
    // Sub-tasks at every depth go with their parents.
    const size_t selected = uids.size();
    // The bound is the count before anything was added, so appended sub-tasks are not searched
    // again; the recursive lookup has already covered them. With A and its child B selected, and C
    // below B, A yields B and C: B is already present and C is appended. B then yields C, which is
    // skipped, leaving A, B, C.
    for (size_t i = 0; i < selected; ++i)
        for (const wxString& sub : store->GetSubTaskGuids(uids[i], true))
            if (uids.Index(sub) == wxNOT_FOUND)
                uids.Add(sub);
    // The rows point into the store's records, so they must go before those records are deleted.
    m_ComponentListBox->Remove(uids);
    UpdateToolbuttonStatus();
    (void)store->DeleteComponents(uids);   // leaves the UIDs it did not delete
    CAppContext::Get().RedrawAll(false, false);
    // An empty array now means that every item was deleted, and the list already matches the
    // store.
    if (uids.empty())
        return;
    CAppContext::Get().ShowInformation(
        this, _("Unable to delete some items."),
        uids.size() == 1 ? _("The selected item is read only and cannot be deleted.")
                         : wxString::Format(_("There were %i read only items which were not deleted."),
                                            static_cast<int>(uids.size())));
    // The rows of the items that could not be deleted were taken out above; building the list
    // again brings them back.
    RefreshList(false);
}

void CDialogNewManager::OnButtonCopy(wxCommandEvent&)
{
    CopyOrMove(false);
}

void CDialogNewManager::OnButtonMove(wxCommandEvent&)
{
    CopyOrMove(true);
}

// Offers the calendars that can take the shown kind, then works in two flushes: the first writes
// the copies, the second, for a move only, takes the items out of their other calendars.
// Cancelling any dialog leaves the store unchanged.
void CDialogNewManager::CopyOrMove(bool move)
{
    CCalendarManager* store = Store();
    if (!store)
        return;
    // Read before the dialogs below are shown. Records are looked up by UID only afterwards,
    // because the store may change while a dialog is open.
    const wxArrayString uids = m_ComponentListBox->GetSelectedItemGuids();
    CAppContext& app = CAppContext::Get();
    wxArrayString targets;
    CConfig* config = CWindowContext::Get().GetConfig();
    const int kind = m_bShowTasks ? SUPPORT_TASKS : SUPPORT_EVENTS;
    if (config)
        for (const wxString& name : config->GetCalendars())
        {
            // A configured name may have no handler in the store; such calendars and disabled ones
            // are not offered.
            const CCalendarHandler* handler = store->FindHandler(name);
            if (!handler || !handler->IsEnabled())
                continue;
            const int flags = CUtil::GetHandlerFlags(handler, m_bShowTasks);
            // Both bits are needed: a writable calendar that holds only events is not offered
            // while tasks are shown.
            if ((flags & SUPPORT_WRITE) && (flags & kind))
                targets.Add(name);
        }
    // Also reached when there is no configuration, as no names were collected then.
    if (targets.empty())
    {
        app.ShowWarning(this, _("Operation failed!"),
                        _("There are no calendars available that are able to store the items."));
        return;
    }
    const int chosen = app.ChooseOne(this,
                                     move ? _("Select the calendar where the items should be moved to:")
                                          : _("Select the calendar where the items should be copied to:"),
                                     _("Calendar"), targets);
    // The choice is an index into targets; a negative one means nothing was picked.
    if (chosen < 0 || static_cast<size_t>(chosen) >= targets.size())
        return;
    CCalendarHandler* target = store->FindHandler(targets[static_cast<size_t>(chosen)]);
    if (!target)
    {
        app.ShowWarning(this, _("Operation failed!"), _("You need to select at least one calendar for the events."));
        return;
    }
    const wxString names = target->GetName() + "\n";
    const bool online = IsOnline(target);
    if (online && move &&
        app.AskQuestion(this, _("Are you sure you want to do this?"),
                        _("Moving items to an online calendar is not safe. If the destination calendar doesn't "
                          "accept the items because of network problems or for some other reason you will lose "
                          "all the moved events.\n\nSo, click \"Yes\" only if you are completely sure you know "
                          "what you are doing."),
                        false) != c_Yes)
        return;

    // First every item is copied: it stays in its calendars and is written to the target too.
    // A move takes it out of its other calendars only once that write was confirmed.
    int count = 0;
    bool readOnly = false;
    wxArrayString moving;
    for (const wxString& uid : uids)
    {
        CalendarComponent* record = store->GetComponent(uid);
        if (!record || !record->component)
            continue;
        // Determined before AddComponent is called, while the record is still as the store held
        // it.
        const bool stays = StaysInItsCalendars(record);
        readOnly = readOnly || stays;
        CHandlerArray calendars{target};
        // The target comes first and is not repeated. An item in A and B copied to C gets C, A, B;
        // copied to B it gets B, A.
        for (CCalendarHandler* handler : record->handlers)
            if (handler != target)
                calendars.push_back(handler);
        // A size of 1 means the item has no calendar besides the target, so there is nothing to
        // take it out of. Read-only items are left out too and end up merely copied.
        if (move && !stays && calendars.size() > 1)
            moving.Add(uid);
        (void)store->AddComponent(icalcomponent_new_clone(record->component), calendars, ADD_WRITE);
        // Read-only items count as well, even when a move only copies them; the report then adds a
        // line saying so.
        ++count;
    }
    bool written = true;
    // Two separate results: the return value tells whether anything changed and decides if a
    // report is shown, while written tells whether the write succeeded and decides if the move may
    // go on.
    bool changed = store->FlushComponents(written);
    // Empty for every copy, and for a move in which no item has to leave a calendar.
    if (!moving.empty())
    {
        if (!written)
        {
            CLog::WarningArgs("The items were copied to \"%s\" but its write failed: none was taken out of its "
                              "other calendars",
                              target->GetName());
            app.ShowWarning(this, _("Operation failed!"),
                            _("The calendar did not confirm the write, so the items were left in their calendars "
                              "too."));
            RefreshList(true);
            CAppContext::Get().RedrawAll(false, false);
            return;
        }
        // Each record is fetched again, since the first flush may have replaced it. The calendar
        // list now holds the target alone, which with ADD_MOVE takes the item out of the others.
        for (const wxString& uid : moving)
            if (CalendarComponent* record = store->GetComponent(uid); record && record->component)
                (void)store->AddComponent(icalcomponent_new_clone(record->component), {target},
                                          ADD_WRITE | ADD_MOVE);
        bool success = true;
        // The flush must stand on the left of the ||. The other way round, a changed that is
        // already true would skip the call and the staged moves would not be flushed.
        changed = store->FlushComponents(success) || changed;
    }
    if (!changed)
        return;
    wxString report = wxString::Format(move ? _("Moved %i items to these calendars:\n")
                                            : _("Copied %i items to these calendars:\n"),
                                       count) +
                      names;
    if (online)
        report += _("\nImportant! Copying items to an online calendar takes some time so they won't be available "
                    "until after a while.");
    if (readOnly && move)
        report += "\n" + _("Some items were set as read-only and were copied instead moved.");
    app.ShowInformation(this, _("Operation finished!"), report);
    RefreshList(true);
    CAppContext::Get().RedrawAll(false, false);
}

void CDialogNewManager::OnButtonChangeFields(wxCommandEvent&)
{
    CCalendarManager* store = Store();
    CComponentArray items;
    // UIDs the store no longer knows are passed over. Without a store the array stays empty and
    // the method returns below.
    for (const wxString& uid : m_ComponentListBox->GetSelectedItemGuids())
        if (CalendarComponent* record = store ? store->GetComponent(uid) : nullptr; record && record->component)
            items.push_back(record);
    if (items.empty())
        return;
    CDialogBulkChange dialog(this, items, !m_bShowTasks);
    // Only the result 5100 leads to a rebuild and redraw.
    if (dialog.ShowModal() != 5100)
        return;
    RefreshList(true);
    CAppContext::Get().RedrawAll(false, false);
}

// The snooze command works by UID alone and writes no item. The two dismiss commands need the
// record, change its alarm state and then write the item back to its own calendars.
void CDialogNewManager::OnResetAlarm(wxCommandEvent& event)
{
    CCalendarManager* store = Store();
    const wxString uid = event.GetString();
    const int command = event.GetInt();
    if (!store)
        return;
    if (command == c_ResetSnooze)
    {
        if (CWindowAlarm* window = AlarmWindow())
            window->ResetSnooze(uid);
        (void)CCalendarManager::GetAlarmManager()->SetAlarmSnoozeTime(wxDateTime(), uid);
        RefreshList(true);
        return;
    }
    if (command != c_ResetDismiss && command != c_DismissNext)
        return;
    CalendarComponent* record = store->GetComponent(uid);
    if (!record || !record->component)
        return;
    // Stays invalid for command 1138; command 1458 sets it to the time of the item's first alarm.
    wxDateTime time;
    if (command == c_DismissNext)
    {
        // Without alarms there is no time to dismiss, and front() must not be called on an empty
        // array.
        if (record->alarms.empty())
            return;
        time = record->alarms.front()->alarm;
    }
    (void)CCalendarManager::GetAlarmManager()->SetAlarmDismissTime(time, record->component, nullptr);
    CCalendarManager::UpdateAlarm(record);
    if (CWindowAlarm* window = AlarmWindow())
        window->ExtractAlarmsFromComponents();
    // Copied by value, because the record may change or go while the store writes the item. The
    // clone is likewise made only here, after the dismiss time was set, so that it carries the
    // component's present state.
    const CHandlerArray calendars = record->handlers;
    WriteOver(store, icalcomponent_new_clone(record->component), calendars);
    CAppContext::Get().RedrawAll(false, false);
    RefreshList(true);
}

void CDialogNewManager::OnResetStatus(wxCommandEvent& event)
{
    CCalendarManager* store = Store();
    if (!store || event.GetInt() != c_ResetCompleted)
        return;
    CalendarComponent* record = store->GetComponent(event.GetString());
    if (!record || !record->component)
        return;
    // The edits are made on a clone, so the component the list's row points into stays untouched
    // until the store replaces it.
    icalcomponent* copy = icalcomponent_new_clone(record->component);
    CUtil::RemoveProperty(copy, ICAL_COMPLETED_PROPERTY);
    wxDateTime now = CClock::Now();
    CUtil::SetProperty(copy, ICAL_LASTMODIFIED_PROPERTY, &now, false, nullptr);
    const CHandlerArray calendars = record->handlers;
    WriteOver(store, copy, calendars);
    CAppContext::Get().RedrawAll(false, false);
    RefreshList(true);
}

void CDialogNewManager::OnMenuSelectAll(wxCommandEvent&)
{
    // Like the three commands after it, this changes only the selection and not the store, so the
    // toolbar is brought up to date explicitly instead of by a rebuild.
    m_ComponentListBox->SelectAll();
    UpdateToolbuttonStatus();
}

void CDialogNewManager::OnMenuSelectNone(wxCommandEvent&)
{
    m_ComponentListBox->DeselectAll();
    UpdateToolbuttonStatus();
}

void CDialogNewManager::OnMenuSelectToggle(wxCommandEvent&)
{
    m_ComponentListBox->ToggleSelection();
    UpdateToolbuttonStatus();
}

void CDialogNewManager::OnMenuSelectDuplicates(wxCommandEvent&)
{
    m_ComponentListBox->SelectDuplicates();
    UpdateToolbuttonStatus();
}

wxMenu* CDialogNewManager::CreateContextMenu() const
{
    // Everything except New works on the selection and is greyed without one.
    const bool selection = m_ComponentListBox->GetSelectedCount() > 0;
    auto* menu = new wxMenu;
    const auto add = [menu](int id, const wxString& label, const char* image, bool enabled) {
        if (wxMenuItem* item = CContextMenu::AppendMenuItem(menu, id, label, image, wxString(), false, nullptr))
            item->Enable(enabled);
    };
    add(1010, _("New"), "add.png", true);
    add(1007, _("Edit"), "pencil.png", selection);
    add(1006, _("Delete"), "delete.png", selection);
    menu->AppendSeparator();
    add(1011, _("Copy to"), "page_white_copy.png", selection);
    add(1012, _("Move to"), "page_white_move.png", selection);
    add(1013, _("Change fields"), "asterisk_orange.png", selection);
    return menu;
}

void CDialogNewManager::OnContextMenu(wxContextMenuEvent& event)
{
    // The list's rectangle in the frame's client coordinates, the system PopupMenu expects; the
    // event's position comes in screen coordinates and is converted below.
    const wxRect list(ScreenToClient(m_ComponentListBox->GetScreenPosition()), m_ComponentListBox->GetSize());
    wxPoint at;
    if (event.GetPosition() == wxDefaultPosition)
    {
        // From the keyboard (the Menu key, Shift+F10) while the list has the focus: below its
        // current row, or at its top when no row is current or it is scrolled out of sight.
        if (event.GetEventObject() != m_ComponentListBox)
        {
            event.Skip();
            return;
        }
        at = list.GetTopLeft() + wxPoint(20, 20);
        for (size_t n = m_ComponentListBox->GetVisibleRowsBegin(); n < m_ComponentListBox->GetVisibleRowsEnd(); ++n)
            if (m_ComponentListBox->IsCurrent(n))
            {
                const wxRect row = m_ComponentListBox->GetItemRect(n);
                // The menu opens at most 24 pixels below the row's top, so a tall row does not
                // push it far down. With a row at y 48, a height of 60 gives 72 and a height of 18
                // gives 66, both measured from the list's top.
                at = list.GetTopLeft() + wxPoint(row.x + 20, row.y + std::min(row.height, 24));
                break;
            }
    }
    else
        at = ScreenToClient(event.GetPosition());
    // A click elsewhere in the frame gets no menu.
    if (!m_ComponentListBox->IsShown() || !list.Contains(at))
        return;
    wxMenu* menu = CreateContextMenu();
    PopupMenu(menu, at);
    // PopupMenu returns only once the menu is closed and does not take ownership, so the menu is
    // deleted here.
    delete menu;
}

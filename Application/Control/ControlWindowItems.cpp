// The commands of the menus that change items: deleting one item (with the question a series
// needs), deleting every item of a menu, moving an item a day or a week on, a task's status,
// and the alarms of the items the remembered menu context names. They change a copy of the
// item and stage it, or ask the store to delete or move it, and then redraw. GUI thread.
#include <libical/ical.h>

#include "Application/Calendar/WindowAlarm.h"
#include "Application/Control/AppContext.h"
#include "Application/Control/ControlWindow.h"
#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Dialogs/DialogMessage.h"
#include "Application/Model/AlarmManager.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/SupportFlags.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Settings/Config.h"
#include "Application/SkinReaders/SkinManager.h"

namespace
{
// Stage flags of an edit: written to the item's writable calendars, the edited copy wins.
const int c_EditFlags = ADD_WRITE | ADD_OVERWRITE;

CWindowAlarm* CurrentAlarmWindow()
{
    SkinData* data = CAppContext::Get().GetCurrentSkin();
    return data ? data->alarm : nullptr;
}

void SetLastModified(icalcomponent* ical)
{
    wxDateTime now = CClock::Now();
    CUtil::SetProperty(ical, ICAL_LASTMODIFIED_PROPERTY, &now, false, nullptr);
}

// The item's brief text for a question, "*Empty*" when it has none.
wxString BriefText(icalcomponent* ical)
{
    const wxString text = CUtil::GetBriefText(ical, false, true);
    return text.empty() ? wxString(_("*Empty*")) : text;
}

// Whether the item may change: not read-only (that warning is shown) and its calendars write
// items; otherwise the box with the title and text of the command is shown.
bool MayChange(CalendarComponent* pComponent, const wxString& strTitle, const wxString& strText)
{
    const bool readOnly = CUtil::IsReadOnly(pComponent->component, nullptr, false);
    if (readOnly || !(CUtil::GetHandlerFlags(pComponent) & SUPPORT_WRITE))
    {
        CAppContext::Get().ShowInformation(nullptr, strTitle, strText);
        return false;
    }
    return true;
}

// Stages the changed copy with the item's calendars and flushes it at once.
void StageAndFlush(CCalendarManager* pStore, icalcomponent* pCopy, const CHandlerArray& handlers)
{
    const wxString uid = CUtil::GetGUID(pCopy);
    if (!pStore->AddComponent(pCopy, handlers, c_EditFlags))
    {
        CLog::ErrorArgs("The change of %s could not be staged", uid);
        return;
    }
    bool success = true;
    (void)pStore->FlushComponents(success);
    if (!success)
        CLog::ErrorArgs("A calendar refused the change of %s", uid);
}

// Deletes a task's sub-tasks (for a task) and then the item from all its calendars.
void DeleteWhole(CCalendarManager* pStore, CalendarComponent* pComponent)
{
    const wxString uid = CUtil::GetGUID(pComponent->component);
    if (icalcomponent_isa(pComponent->component) == ICAL_VTODO_COMPONENT)
        for (const wxString& sub : pStore->GetSubTaskGuids(uid, true))
            (void)pStore->DeleteComponent(sub, nullptr, true, false);
    if (!pStore->DeleteComponent(uid, nullptr, true, false))
        CLog::WarningArgs("The item %s was not in the store to delete", uid);
}
}   // namespace

CalendarComponent* CControlWindow::MenuComponent(size_t index) const
{
    CCalendarManager* store = CAppContext::Get().GetCalendarManager();
    if (!store || index >= m_MenuComponentIds.size())
        return nullptr;
    return store->GetComponent(m_MenuComponentIds[index]);
}

void CControlWindow::DeleteComponent(CalendarComponent* pComponent)
{
    CCalendarManager* store = CAppContext::Get().GetCalendarManager();
    if (!pComponent || !pComponent->component || !store)
        return;
    if (!MayChange(pComponent, _("Unable to delete the item."), _("The item is read only and cannot be deleted.")))
        return;
    icalcomponent* ical = pComponent->component;
    const bool task = icalcomponent_isa(ical) == ICAL_VTODO_COMPONENT;
    icalproperty* rrule = icalcomponent_get_first_property(ical, ICAL_RRULE_PROPERTY);
    const wxString title = _("Do you want to delete this item?");
    if (rrule && m_MenuDate.IsValid() && !(CUtil::GetHandlerFlags(pComponent) & SUPPORT_NO_EXCEPTIONS))
    {
        const wxString text = wxString::Format(_("This is a recurring item:\n\n%s\n\nYou can either delete just this "
                                                 "instance (%s), all the following events or the whole recurring "
                                                 "event."),
                                               BriefText(ical), CUtil::FormatDate(m_MenuDate, false));
        int answer = MESSAGE_BUTTON_CANCEL;
        if (!CAppContext::IsQuitting())
            answer = CDialogMessage::Show(nullptr, title, title, text, CDialogMessage::KIND_QUESTION,
                                          {{MESSAGE_BUTTON_YES, _("This instance")},
                                           {MESSAGE_BUTTON_NO, _("Whole event")},
                                           {MESSAGE_BUTTON_OK, _("All following")},
                                           {MESSAGE_BUTTON_CANCEL, _("Cancel")}});
        icaltimezone* zone = CTimeConverter::FindTimeZone(pComponent);
        wxDateTime menuDay = m_MenuDate;
        menuDay.ResetTime();
        if (answer == MESSAGE_BUTTON_YES)
        {
            icalcomponent* copy = icalcomponent_new_clone(ical);
            wxDateTime start, end;
            bool allDay = false;
            (void)CTimeConverter::GetStartAndEndTimes(pComponent, start, end, allDay, false);
            const wxDateTime occurrence =
                CCalendarManager::CalculateNearestDate(copy, icalproperty_get_rrule(rrule), start, menuDay);
            wxDateTime excluded = occurrence.IsValid() ? occurrence : menuDay;
            if (!allDay && start.IsValid())
                excluded = wxDateTime(excluded.GetDay(), excluded.GetMonth(), excluded.GetYear(), start.GetHour(),
                                      start.GetMinute());
            else
                excluded.ResetTime();
            icalcomponent_add_property(
                copy, icalproperty_new_exdate(CTimeConverter::IcalTimeFromDateTime(excluded, allDay, zone)));
            SetLastModified(copy);
            if (task)
                CUtil::SetProperty(copy, ICAL_COMPLETED_PROPERTY, &menuDay, false, zone);
            StageAndFlush(store, copy, pComponent->handlers);
        }
        else if (answer == MESSAGE_BUTTON_NO)
            DeleteWhole(store, pComponent);
        else if (answer == MESSAGE_BUTTON_OK)
        {
            icalcomponent* copy = icalcomponent_new_clone(ical);
            icalrecurrencetype rule = icalproperty_get_rrule(rrule);
            CUtil::RemoveProperty(copy, ICAL_RRULE_PROPERTY);
            rule.count = 0;
            rule.until = CTimeConverter::IcalTimeFromDateTime(menuDay - wxDateSpan::Day(), true, zone);
            icalcomponent_add_property(copy, icalproperty_new_rrule(rule));
            SetLastModified(copy);
            if (task)
                CUtil::SetProperty(copy, ICAL_COMPLETED_PROPERTY, &menuDay, false, zone);
            StageAndFlush(store, copy, pComponent->handlers);
        }
        else
            return;
        CAppContext::Get().RedrawAll(false, false);
        return;
    }
    CConfig* config = CAppContext::Get().GetConfig();
    if ((!config || config->ShowDeleteConfirmations.GetValue()) &&
        CAppContext::Get().AskQuestion(nullptr, title, BriefText(ical), false) != MESSAGE_BUTTON_YES)
        return;
    DeleteWhole(store, pComponent);
    CAppContext::Get().RedrawAll(false, false);
}

void CControlWindow::DeleteAllEvents()
{
    CCalendarManager* store = CAppContext::Get().GetCalendarManager();
    if (!store)
        return;
    wxString text;
    for (const wxString& id : m_MenuComponentIds)
        if (CalendarComponent* item = store->GetComponent(id))
            text += BriefText(item->component) + "\n";
    CConfig* config = CAppContext::Get().GetConfig();
    if ((!config || config->ShowDeleteConfirmations.GetValue()) &&
        CAppContext::Get().AskQuestion(nullptr, _("Do you want to delete these items?"), text, false) !=
            MESSAGE_BUTTON_YES)
        return;
    for (const wxString& id : m_MenuComponentIds)
    {
        CalendarComponent* item = store->GetComponent(id);
        if (item && item->component && !CUtil::IsReadOnly(item->component, nullptr, false))
            (void)store->DeleteComponent(id, nullptr, true, false);
    }
    CAppContext::Get().RedrawAll(false, false);
}

void CControlWindow::MoveByDays(CalendarComponent* pComponent, int days)
{
    CCalendarManager* store = CAppContext::Get().GetCalendarManager();
    if (!pComponent || !pComponent->component || !store)
        return;
    if (!MayChange(pComponent, _("Unable to move the item."), _("The item is read only and cannot be moved.")))
        return;
    store->MoveByDays(CUtil::GetGUID(pComponent->component), days);
    bool success = true;
    (void)store->FlushComponents(success);
    CAppContext::Get().RedrawAll(false, false);
}

icalcomponent* CControlWindow::HandleTaskStatus(CalendarComponent* pTask, int cmd, int progress)
{
    if (!pTask || !pTask->component || CUtil::IsReadOnly(pTask->component, nullptr, false))
        return nullptr;
    icalcomponent* copy = icalcomponent_new_clone(pTask->component);
    icaltimezone* zone = CTimeConverter::FindTimeZone(pTask);
    icalproperty_status status = ICAL_STATUS_INPROCESS;
    wxDateTime completed;
    switch (cmd)
    {
    case COMMAND_STATUS_NONE:
        status = ICAL_STATUS_NONE;
        break;
    case COMMAND_STATUS_NEEDS_ACTION:
        status = ICAL_STATUS_NEEDSACTION;
        break;
    case COMMAND_STATUS_COMPLETED:
        status = ICAL_STATUS_COMPLETED;
        break;
    case COMMAND_STATUS_COMPLETED_NOW:
        status = ICAL_STATUS_COMPLETED;
        completed = CClock::Now();
        break;
    case COMMAND_STATUS_CANCELLED:
        status = ICAL_STATUS_CANCELLED;
        break;
    default:
        break;
    }
    CCalendarManager::SetComponentStatus(copy, status, progress, completed, zone);
    if (cmd == COMMAND_STATUS_COMPLETED || cmd == COMMAND_STATUS_COMPLETED_NOW || cmd == COMMAND_STATUS_CANCELLED)
    {
        // The task's alarm is acknowledged up to its due time: just past the due's alarm, or
        // just before it for a series, so the next occurrence still rings.
        const wxDateTime due = CCalendarManager::CalculateDueTime(copy, zone);
        int offset = 0;
        bool first = true;
        for (const auto& alarm : pTask->alarms)
        {
            if (first || alarm->alarmDuration < offset)
                offset = alarm->alarmDuration;
            first = false;
        }
        const bool recurring = CCalendarManager::IsRecurring(copy);
        const wxDateTime ack =
            due.IsValid() ? due + wxTimeSpan::Seconds(offset + (recurring ? -1 : 1)) : CClock::Now();
        if (CAlarmManager* alarms = CCalendarManager::GetAlarmManager())
        {
            if (!alarms->SetAlarmDismissTime(ack, copy, zone))
                CLog::ErrorArgs("The dismissal of the alarm of %s could not be stored", CUtil::GetGUID(copy));
            if (CWindowAlarm* window = CurrentAlarmWindow())
            {
                const wxString uid = CUtil::GetGUID(copy);
                if (!alarms->SetAlarmSnoozeTime(wxDateTime(), uid))
                    CLog::ErrorArgs("The snooze time of %s could not be cleared", uid);
                (void)window->Dismiss(uid, false);
            }
        }
    }
    SetLastModified(copy);
    return copy;
}

void CControlWindow::SetMenuTaskStatus(int cmd)
{
    CCalendarManager* store = CAppContext::Get().GetCalendarManager();
    CalendarComponent* task = MenuComponent(0);
    if (!store || !task)
        return;
    const bool inProgress = cmd >= COMMAND_STATUS_PROGRESS_0 && cmd <= COMMAND_STATUS_PROGRESS_100;
    // The sub-tasks are found before the task's own copy is staged.
    const CComponentArray subTasks = inProgress ? CComponentArray() : store->GetSubTasks(task->component, true);
    const int progress = (cmd - COMMAND_STATUS_PROGRESS_0) * 10;
    if (icalcomponent* copy = HandleTaskStatus(task, cmd, progress))
        if (!store->AddComponent(copy, task->handlers, c_EditFlags))
            CLog::ErrorArgs("The status of %s could not be staged", m_MenuComponentIds[0]);
    for (CalendarComponent* sub : subTasks)
        if (icalcomponent* copy = HandleTaskStatus(sub, cmd, progress))
            if (!store->AddComponent(copy, sub->handlers, c_EditFlags))
                CLog::ErrorArgs("The status of the sub-task %s could not be staged", CUtil::GetGUID(copy));
    bool success = true;
    (void)store->FlushComponents(success);
    CAppContext::Get().RedrawAll(false, false);
}

void CControlWindow::DismissMenuAlarm()
{
    CWindowAlarm* window = CurrentAlarmWindow();
    if (!window || m_MenuComponentIds.size() != 1)
        return;
    CalendarComponent* item = MenuComponent(0);
    const wxString uid = item ? CUtil::GetGUID(item->component) : wxString();
    if (uid.empty())
        return;
    if (window->GetVisibleAlarmGUIDs().Index(uid) != wxNOT_FOUND)
    {
        (void)window->Dismiss(uid, true);
        return;
    }
    // An alarm still to come (the day menu offers it too): it is acknowledged past every alarm
    // of its occurrence and past the occurrence's start, so it does not ring; a series' next
    // occurrence still does.
    CCalendarManager* store = CAppContext::Get().GetCalendarManager();
    CAlarmManager* alarms = CCalendarManager::GetAlarmManager();
    if (!store || !alarms || !item->alarmTarget.IsValid())
        return;
    wxDateTime ack = item->alarmTarget;
    for (const auto& alarm : item->alarms)
        if (alarm->alarm.IsValid() && alarm->alarm > ack)
            ack = alarm->alarm;
    ack += wxTimeSpan::Second();
    icalcomponent* copy = icalcomponent_new_clone(item->component);
    if (!alarms->SetAlarmDismissTime(ack, copy, CTimeConverter::FindTimeZone(item)))
        CLog::ErrorArgs("The dismissal of the alarm of %s could not be stored", uid);
    StageAndFlush(store, copy, item->handlers);
    CAppContext::Get().RedrawAll(false, false);
}

bool CControlWindow::HandleItemCommand(int id)
{
    if (id >= COMMAND_DELETE_ITEM && id < COMMAND_DELETE_ITEM + 100)
        DeleteComponent(MenuComponent(size_t(id - COMMAND_DELETE_ITEM)));
    else if (id == COMMAND_DELETE_FIRST || id == COMMAND_DELETE_FIRST_TOO)
        DeleteComponent(MenuComponent(0));
    else if (id == COMMAND_DELETE_ALL)
        DeleteAllEvents();
    else if (id == COMMAND_MOVE_NEXT_DAY)
        MoveToNextDay(MenuComponent(0));
    else if (id == COMMAND_MOVE_NEXT_WEEK)
        MoveToNextWeek(MenuComponent(0));
    else if ((id >= COMMAND_STATUS_NEEDS_ACTION && id <= COMMAND_STATUS_CANCELLED) || id == COMMAND_STATUS_NONE)
        SetMenuTaskStatus(id);
    else if (id == COMMAND_DISMISS_ALARM)
        DismissMenuAlarm();
    else if (id == COMMAND_DISMISS_ALL)
    {
        if (CWindowAlarm* window = CurrentAlarmWindow())
        {
            const wxArrayString shown = window->GetVisibleAlarmGUIDs();
            for (const wxString& uid : shown)
                (void)window->Dismiss(uid, true);
        }
    }
    else
        return false;
    return true;
}

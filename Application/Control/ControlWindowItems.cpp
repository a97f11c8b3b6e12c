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

bool IsTask(icalcomponent* component)
{
    return component && icalcomponent_isa(component) == ICAL_VTODO_COMPONENT;
}

// The start of the item as written: its value type, clock and zone (TZID resolved).
struct StartValue
{
    icaltimetype time = icaltime_null_time();
    wxString tzid;   // the TZID parameter as written; empty for UTC, floating and dates
};

StartValue ReadStart(icalcomponent* component)
{
    StartValue start;
    icalproperty* property = icalcomponent_get_first_property(
        component, IsTask(component) ? ICAL_DUE_PROPERTY : ICAL_DTSTART_PROPERTY);
    if (IsTask(component))
        if (icalproperty* dtstart = icalcomponent_get_first_property(component, ICAL_DTSTART_PROPERTY))
            property = dtstart;   // a task's series runs from its start when it has one
    if (!property)
        return start;
    start.time = icalproperty_get_dtstart(property);
    if (icalproperty_isa(property) == ICAL_DUE_PROPERTY)
        start.time = icalproperty_get_due(property);
    if (icalparameter* tzid = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER))
    {
        start.tzid = wxString::FromUTF8(icalparameter_get_tzid(tzid));
        if (!start.time.is_date)
            start.time.zone = CTimeConverter::FindTimeZone(start.tzid);
    }
    return start;
}

// The first occurrence of the series that falls on the local day of `day` or later, on the
// start's own clock, type and zone; a null time when there is none.
icaltimetype OccurrenceFrom(const icalrecurrencetype& rule, const StartValue& start,
                            const wxDateTime& day)
{
    const wxDateTime midnight = wxDateTime(day).ResetTime();
    icalrecur_iterator* iterator = icalrecur_iterator_new(rule, start.time);
    icaltimetype found = icaltime_null_time();
    if (!iterator)
        return found;
    for (int guard = 0; guard < 200000; guard++)
    {
        const icaltimetype next = icalrecur_iterator_next(iterator);
        if (icaltime_is_null_time(next))
            break;
        icaltimetype occurrence = next;
        occurrence.zone = start.time.zone;
        occurrence.is_date = start.time.is_date;
        const wxDateTime local = CTimeConverter::DateTimeFromIcalTime(occurrence, nullptr);
        if (local.IsValid() && wxDateTime(local).ResetTime() >= midnight)
        {
            found = occurrence;
            break;
        }
    }
    icalrecur_iterator_free(iterator);
    return found;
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
        const wxString uid = CUtil::GetGUID(ical);
        if (answer == MESSAGE_BUTTON_NO)
            DeleteWithSubTasks(uid, nullptr);
        else if (answer == MESSAGE_BUTTON_YES || answer == MESSAGE_BUTTON_OK)
        {
            // The occurrence on the menu's day (or the next one), on the start's own clock,
            // value type and zone.
            const icalrecurrencetype rule = icalproperty_get_rrule(rrule);
            const StartValue start = ReadStart(ical);
            const icaltimetype occurrence =
                icaltime_is_null_time(start.time) ? icaltime_null_time() : OccurrenceFrom(rule, start, menuDay);
            if (icaltime_is_null_time(occurrence))
            {
                CLog::WarningArgs("No occurrence of %s falls on or after the menu's day; nothing is deleted", uid);
                return;
            }
            if (answer == MESSAGE_BUTTON_OK && icaltime_compare(occurrence, start.time) <= 0)
                DeleteWithSubTasks(uid, nullptr);   // every occurrence follows: the whole series goes
            else
            {
                icalcomponent* copy = icalcomponent_new_clone(ical);
                if (answer == MESSAGE_BUTTON_YES)
                {
                    // The exception names the occurrence as the series makes it: a date for an
                    // all-day series, else the start's clock in the start's zone (or UTC, or
                    // floating).
                    icalproperty* exdate = icalproperty_new_exdate(occurrence);
                    if (!occurrence.is_date && !start.tzid.empty() && !icaltime_is_utc(occurrence))
                        icalproperty_add_parameter(exdate, icalparameter_new_tzid(start.tzid.utf8_str()));
                    icalcomponent_add_property(copy, exdate);
                }
                else
                {
                    // The series ends just before the occurrence, with UNTIL of the start's value
                    // type: the day before for dates, the last second before it in UTC for times.
                    icalrecurrencetype cut = rule;
                    cut.count = 0;
                    icaltimetype until = occurrence;
                    if (occurrence.is_date)
                        icaltime_adjust(&until, -1, 0, 0, 0);
                    else
                    {
                        until = icaltime_convert_to_zone(occurrence, icaltimezone_get_utc_timezone());
                        icaltime_adjust(&until, 0, 0, 0, -1);
                    }
                    cut.until = until;
                    CUtil::RemoveProperty(copy, ICAL_RRULE_PROPERTY);
                    icalcomponent_add_property(copy, icalproperty_new_rrule(cut));
                }
                SetLastModified(copy);
                if (task)
                    CUtil::SetProperty(copy, ICAL_COMPLETED_PROPERTY, &menuDay, false, zone);
                StageAndFlush(store, copy, pComponent->handlers);
            }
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
    DeleteWithSubTasks(CUtil::GetGUID(pComponent->component), nullptr);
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

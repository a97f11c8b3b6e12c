#include "Application/Model/CalendarManager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include <libical/ical.h>

#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Model/AlarmManager.h"
#include "Application/Model/CalendarManagerDetail.h"
#include "Application/Model/LocalTime.h"
#include "Application/Model/PluginManager.h"
#include "Application/Model/SupportFlags.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"

using namespace CalendarManagerDetail;

// ---- Task status, sub-tasks, due and start times ----------------------------------------

namespace
{
// How many occurrences the search for a task's current due may step over (exception dates and
// occurrences before the completion) before it gives up; far beyond any real series.
constexpr int c_MaxDueSteps = 100000;
// How many past occurrences one completion of a repeating task marks as done.
constexpr int c_MaxCompletedOccurrences = 100;

// The DATE or DATE-TIME value of the first property of the kind for the display zone. A value
// with a TZID is the moment in that zone, as the item's start and due are read.
wxDateTime ReadTaskTime(icalcomponent* component, icalproperty_kind kind, icaltimezone* timezone)
{
    icaltimetype time;
    if (!CTimeConverter::GetValueTime(icalcomponent_get_first_property(component, kind), time))
        return wxDateTime();
    if (!time.is_date && !time.zone)
        time.zone = CTimeConverter::GetTimeZoneFromDateTime(component, kind);
    return CTimeConverter::DateTimeFromIcalTime(time, timezone);
}

// The sub-tasks of a UID in the order of the task list; with bRecursive each one's own subtree
// follows it at once (depth first, pre-order). No task is taken twice, nor the parent itself.
CComponentArray CollectSubTasks(const CComponentArray& todos, const wxString& strUID, bool bRecursive)
{
    CComponentArray result;
    if (strUID.empty())
        return result;
    // Parent UID -> children in task-list order, built once instead of a scan per level.
    std::unordered_map<wxString, CComponentArray> children;
    for (CalendarComponent* todo : todos)
    {
        if (todo && todo->component)
        {
            const wxString parent = CCalendarManager::ParentUid(todo->component);
            if (!parent.empty())
                children[parent].push_back(todo);
        }
    }
    std::unordered_set<wxString> taken{strUID};
    // Pending tasks, the next one to take at the back; a task's children are pushed in
    // reverse so that the first child comes out first.
    CComponentArray pending;
    auto pushChildren = [&](const wxString& uid) {
        const auto found = children.find(uid);
        if (found != children.end())
            pending.insert(pending.end(), found->second.rbegin(), found->second.rend());
    };
    pushChildren(strUID);
    while (!pending.empty())
    {
        CalendarComponent* todo = pending.back();
        pending.pop_back();
        const wxString uid = CUtil::GetGUID(todo->component);
        if (!taken.insert(uid).second)
            continue;
        result.push_back(todo);
        if (bRecursive)
            pushChildren(uid);
    }
    return result;
}
}   // namespace

icalproperty_status CCalendarManager::GetComponentStatus(CalendarComponent* pComponent)
{
    if (!pComponent || !pComponent->component)
        return c_NoStatus;
    icalcomponent* item = pComponent->component;
    icalproperty_status status = c_NoStatus;
    if (icalproperty* property = icalcomponent_get_first_property(item, ICAL_STATUS_PROPERTY))
    {
        if (icalproperty_get_value(property))
            status = icalproperty_get_status(property);
    }
    else if (CUtil::HasProperty(item, ICAL_COMPLETED_PROPERTY))
        status = ICAL_STATUS_COMPLETED;

    if (status == ICAL_STATUS_COMPLETED && CUtil::HasProperty(item, ICAL_RRULE_PROPERTY))
    {
        icaltimezone* zone = CTimeConverter::FindTimeZone(pComponent);
        const wxDateTime due = CalculateDueTime(item, zone);
        const wxDateTime completed = ReadTaskTime(item, ICAL_COMPLETED_PROPERTY, zone);
        if (due.IsValid() && completed.IsValid() && completed < due)
            return ICAL_STATUS_NEEDSACTION;
    }
    return status;
}

void CCalendarManager::SetComponentStatus(icalcomponent* pIcalComponent, icalproperty_status status, int progress,
                                          wxDateTime completedDate, icaltimezone* timezone)
{
    if (!pIcalComponent)
        return;
    if (status == ICAL_STATUS_NONE)
    {
        for (icalproperty_kind kind : {ICAL_STATUS_PROPERTY, ICAL_COMPLETED_PROPERTY})
        {
            if (icalproperty* property = icalcomponent_get_first_property(pIcalComponent, kind))
            {
                icalcomponent_remove_property(pIcalComponent, property);
                icalproperty_free(property);
            }
        }
        return;
    }

    CUtil::RemoveProperty(pIcalComponent, ICAL_STATUS_PROPERTY);
    icalcomponent_add_property(pIcalComponent, icalproperty_new_status(status));
    if (status == ICAL_STATUS_INPROCESS)
    {
        int percent = std::min(100, std::max(0, progress));
        CUtil::SetProperty(pIcalComponent, ICAL_PERCENTCOMPLETE_PROPERTY, &percent);
    }
    if (status != ICAL_STATUS_COMPLETED)
        return;

    // Whatever else happens, a completed task records some completion time.
    const wxDateTime fallback = completedDate.IsValid() ? completedDate : CClock::Now();
    wxDateTime completed;
    if (!CUtil::HasProperty(pIcalComponent, ICAL_RRULE_PROPERTY))
        completed = fallback;
    else if (!completedDate.IsValid())
        completed = CalculateDueTime(pIcalComponent, timezone);   // the current occurrence
    else
    {
        // Every occurrence due before now is done: step the completion on until the current
        // due lies at or after now, and keep the one before that.
        const wxDateTime now = CClock::Now();
        wxDateTime previous;
        wxDateTime due;
        for (int round = 0; round < c_MaxCompletedOccurrences; ++round)
        {
            previous = due;
            due = CalculateDueTime(pIcalComponent, timezone);
            if (!due.IsValid() || (previous.IsValid() && due == previous))
                break;   // no further occurrence: the series stays on its last one
            CUtil::SetProperty(pIcalComponent, ICAL_COMPLETED_PROPERTY, &due, false, timezone);
            if (due >= now)
                break;
        }
        completed = previous.IsValid() ? previous : due;
    }
    if (!completed.IsValid())
        completed = fallback;
    CUtil::SetProperty(pIcalComponent, ICAL_COMPLETED_PROPERTY, &completed, false, timezone);
}

wxDateTime CCalendarManager::CalculateDueTime(icalcomponent* pIcalComponent, icaltimezone* timezone)
{
    if (!pIcalComponent)
        return wxDateTime();
    // The due as the rest of the store sees it (a missing DUE follows from DTSTART and
    // DURATION), with its TZID honoured.
    bool dueIsDate = false;
    const wxDateTime due = CTimeConverter::GetEndTime(pIcalComponent, timezone, dueIsDate);
    if (!due.IsValid())
        return wxDateTime();
    icalrecurrencetype rule;
    if (!GetRule(pIcalComponent, rule))
        return due;
    const wxDateTime completed = ReadTaskTime(pIcalComponent, ICAL_COMPLETED_PROPERTY, timezone);
    if (!completed.IsValid())
        return due;

    rule.interval = static_cast<short>(Interval(rule));
    const wxDateTime seriesEnd = CalculateEndTime(pIcalComponent, timezone);
    wxDateTime occurrence = CalculateNearestDate(pIcalComponent, rule, due, completed);
    if (!occurrence.IsValid())
        return due;
    // The first due is the first occurrence: one found before it (a completion recorded before
    // the first due) starts the search at the first due instead.
    if (occurrence < due)
        occurrence = due;
    const int weekStartDay = due.GetWeekDay();
    // One calendar day on, less a second: a day of 23 wall-clock hours at the change to summer
    // time must not swallow the occurrence after it.
    const wxDateTime threshold = completed + wxDateSpan::Day() - wxTimeSpan::Seconds(1);
    wxDateTime previous = occurrence;
    for (int step = 0; step < c_MaxDueSteps; ++step)
    {
        if (seriesEnd.IsValid() && occurrence > seriesEnd)
            return previous;   // no further occurrence: the task stays on its last one
        if (!IsExceptionDate(pIcalComponent, occurrence) && occurrence >= threshold)
            return occurrence;
        previous = occurrence;
        const wxDateTime next = CalculateNextDate(pIcalComponent, rule, occurrence, weekStartDay, dueIsDate);
        if (!next.IsValid() || next <= occurrence)
            return wxDateTime();
        occurrence = next;
    }
    CLog::WarningArgs("No current due found for the task %s", CUtil::GetGUID(pIcalComponent));
    return wxDateTime();
}

namespace
{
// The start of the current occurrence from the stored start and end and the current due.
wxDateTime CurrentStart(const wxDateTime& start, const wxDateTime& end, bool allDay, const wxDateTime& due)
{
    if (!start.IsValid() || !end.IsValid() || !due.IsValid())
        return start;
    // All-day dates keep their distance in calendar days, so a daylight-saving change between
    // start and due cannot move the start off midnight.
    if (allDay)
        return CLocalTime::PlusDays(due, -CCalendarManager::DifferenceInDays(start, end));
    return due - (end - start);
}
}   // namespace

wxDateTime CCalendarManager::CalculateTaskStartTime(CalendarComponent* pComponent, const wxDateTime& /*dtGetStart*/)
{
    wxDateTime start;
    wxDateTime end;
    bool allDay = false;
    if (!pComponent || !CTimeConverter::GetStartAndEndTimes(pComponent, start, end, allDay, false))
        return start;
    if (!start.IsValid() || !end.IsValid())
        return start;
    return CurrentStart(start, end, allDay,
                        CalculateDueTime(pComponent->component, CTimeConverter::FindTimeZone(pComponent)));
}

std::unique_ptr<TaskData> CCalendarManager::MakeTaskData(CalendarComponent* pComponent)
{
    auto data = std::make_unique<TaskData>();
    if (!pComponent || !pComponent->component)
    {
        data->MakeViews();
        return data;
    }
    icalcomponent* item = pComponent->component;
    data->zone = CTimeConverter::FindTimeZone(pComponent);
    data->status = GetComponentStatus(pComponent);
    data->due = CalculateDueTime(item, data->zone);
    data->allDay = CTimeConverter::IsAllDay(item);
    if (CTimeConverter::GetStartAndEndTimes(pComponent, data->shownStart, data->shownEnd, data->shownAllDay, false))
        data->start = CurrentStart(data->shownStart, data->shownEnd, data->shownAllDay, data->due);
    else
        data->start = data->shownStart;
    for (auto [time, day] : {std::pair{&data->due, &data->dueDay}, std::pair{&data->start, &data->startDay}})
    {
        *day = *time;
        if (day->IsValid())
            CUtil::ResetTime(*day);
    }
    data->briefText = CUtil::GetBriefText(item, false, false);
    data->position = CUtil::GetXProperty(item, TaskData::c_PositionProperty);
    // One walk over the properties for the plain values; the first of each counts.
    bool hasUid = false, hasParent = false, hasPriority = false, hasLocation = false;
    for (icalproperty* property = icalcomponent_get_first_property(item, ICAL_ANY_PROPERTY); property;
         property = icalcomponent_get_next_property(item, ICAL_ANY_PROPERTY))
    {
        switch (icalproperty_isa(property))
        {
        case ICAL_UID_PROPERTY:
            if (!hasUid)
                data->uid = CUtil::ConvertString(icalproperty_get_uid(property));
            hasUid = true;
            break;
        case ICAL_RELATEDTO_PROPERTY:
            if (!hasParent)
                data->parent = CUtil::ConvertString(icalproperty_get_relatedto(property));
            hasParent = true;
            break;
        case ICAL_PRIORITY_PROPERTY:
            if (!hasPriority && icalproperty_get_value(property))
                data->priority = icalproperty_get_priority(property);
            hasPriority = true;
            break;
        case ICAL_LOCATION_PROPERTY:
            if (!hasLocation)
                data->location = CUtil::ConvertString(icalproperty_get_location(property));
            hasLocation = true;
            break;
        default:
            break;
        }
    }
    data->uidHash = std::hash<wxString>()(data->uid);
    data->parentHash = std::hash<wxString>()(data->parent);
    data->MakeViews();
    return data;
}

wxString CCalendarManager::ParentUid(icalcomponent* pIcalComponent)
{
    icalproperty* related =
        pIcalComponent ? icalcomponent_get_first_property(pIcalComponent, ICAL_RELATEDTO_PROPERTY) : nullptr;
    return related ? CUtil::ConvertString(icalproperty_get_relatedto(related)) : wxString();
}

bool CCalendarManager::HasSubTasks(const wxString& strUID) const
{
    return !strUID.empty() && m_ParentCounts.find(strUID) != m_ParentCounts.end();
}

CComponentArray CCalendarManager::GetSubTasks(icalcomponent* pIcalComponent, bool bRecursive) const
{
    if (!pIcalComponent)
        return CComponentArray();
    return CollectSubTasks(m_SortedTodos, CUtil::GetGUID(pIcalComponent), bRecursive);
}

wxArrayString CCalendarManager::GetSubTaskGuids(const wxString& strUID, bool bRecursive) const
{
    wxArrayString guids;
    for (CalendarComponent* todo : CollectSubTasks(m_SortedTodos, strUID, bRecursive))
        guids.Add(CUtil::GetGUID(todo->component));
    return guids;
}

// ---- Alarm times ------------------------------------------------------------------------

namespace
{
CAlarmManager* c_pAlarmManager = nullptr;   // the application's alarm store, not owned

// How many occurrences the search for the next alarm may step over before it gives up.
constexpr int c_MaxAlarmSteps = 100000;

const char c_NoSoundProperty[] = "X-TOSKAVELIN-ALARM-NOSOUND";

// A trigger's offset in seconds from the occurrence start; an absolute trigger counts as 0.
// Computed wide and held within int, so no trigger text can overflow it.
int TriggerSeconds(icalproperty* trigger)
{
    const icaltriggertype value = icalproperty_get_trigger(trigger);
    if (!icaltime_is_null_time(value.time))
        return 0;
    const icaldurationtype& d = value.duration;
    long long seconds = ((static_cast<long long>(d.weeks) * 7 + d.days) * 24 + d.hours) * 3600LL +
                        static_cast<long long>(d.minutes) * 60 + d.seconds;
    if (d.is_neg)
        seconds = -seconds;
    return static_cast<int>(std::clamp<long long>(seconds, INT_MIN, INT_MAX));
}

// What an alarm's ACTION asks for.
enum eAlarmAction
{
    ALARM_ACTION_KEEP,    // DISPLAY, EMAIL, PROCEDURE or no ACTION: ring with the default sound
    ALARM_ACTION_AUDIO,   // AUDIO: ring with its ATTACH when that names a file
    ALARM_ACTION_DROP,    // NONE or a value of another program: no alarm
};

eAlarmAction AlarmAction(icalcomponent* valarm)
{
    icalproperty* action = icalcomponent_get_first_property(valarm, ICAL_ACTION_PROPERTY);
    if (!action || !icalproperty_get_value(action))
        return ALARM_ACTION_KEEP;
    switch (icalproperty_get_action(action))
    {
    case ICAL_ACTION_AUDIO:
        return ALARM_ACTION_AUDIO;
    case ICAL_ACTION_DISPLAY:
    case ICAL_ACTION_EMAIL:
    case ICAL_ACTION_PROCEDURE:
        return ALARM_ACTION_KEEP;
    default:
        return ALARM_ACTION_DROP;
    }
}

// The URL an AUDIO alarm's ATTACH names; empty for none or for inline data. The text is only
// recorded: the alarm window decides what may be played.
wxString AudioFile(icalcomponent* valarm)
{
    icalproperty* attachProperty = icalcomponent_get_first_property(valarm, ICAL_ATTACH_PROPERTY);
    icalattach* attach = attachProperty && icalproperty_get_value(attachProperty)
                             ? icalproperty_get_attach(attachProperty)
                             : nullptr;
    if (!attach || !icalattach_get_is_url(attach))
        return wxString();
    return CUtil::ConvertString(icalattach_get_url(attach));
}

// The target an alarm belongs to becomes the item's alarm target when it is earlier.
void TakeEarlierTarget(CalendarComponent* component, const wxDateTime& target)
{
    if (!component->alarmTarget.IsValid() || component->alarmTarget > target)
        component->alarmTarget = target;
}

// A calendar's default alarm in minutes; false for text that is not a whole number that fits.
bool ParseDefaultAlarm(const wxString& text, int& minutes)
{
    long value = 0;
    wxString trimmed = text;
    trimmed.Trim(true).Trim(false);
    if (!trimmed.ToLong(&value, 10) || value < INT_MIN / 60 || value > INT_MAX / 60)
        return false;
    minutes = static_cast<int>(value);
    return true;
}

// The moment the given days of local clock before now (CUtil::SubtractDays): the same for
// every item a flush files within one millisecond, so the last one is remembered on each
// thread with the zone it was reckoned in.
wxDateTime DaysBefore(const wxDateTime& now, int days)
{
    struct Known
    {
        long long now = LLONG_MIN;
        int days = 0;
        std::string zone;
        wxDateTime moment;
    };
    thread_local Known known;
    const char* tz = std::getenv("TZ");
    const long long nowMs = now.IsValid() ? now.GetValue().GetValue() : LLONG_MIN;
    if (now.IsValid() && known.now == nowMs && known.days == days && known.zone == (tz ? tz : ""))
        return known.moment;
    wxDateTime moment = now;
    CUtil::SubtractDays(moment, days);
    known.now = now.IsValid() ? nowMs : LLONG_MIN;
    known.days = days;
    known.zone = tz ? tz : "";
    known.moment = moment;
    return moment;
}
}   // namespace

void CCalendarManager::SetAlarmManager(CAlarmManager* pAlarmManager)
{
    c_pAlarmManager = pAlarmManager;
}

CAlarmManager* CCalendarManager::GetAlarmManager()
{
    if (c_pAlarmManager)
        return c_pAlarmManager;
    static CAlarmManager withoutFile(wxString(), nullptr);
    return &withoutFile;
}

namespace
{
// The alarm as the user sees it (date and time formats), for finding why one rings when it does.
void LogAlarm(const CalendarComponent* pComponent, const wxDateTime& alarm)
{
    if (!alarm.IsValid() || !CLog::IsEnabled(LOG_DEBUG))
        return;
    CLog::DebugArgs("Alarm of %s at %s (shown as \"%s %s\")", CUtil::GetGUID(pComponent->component),
                    alarm.FormatISOCombined(' '), CUtil::FormatDate(alarm, false), CUtil::FormatTime(alarm));
}
}   // namespace

void CCalendarManager::UpdateAlarm(CalendarComponent* pComponent)
{
    if (!pComponent || !pComponent->component)
        return;
    pComponent->alarms.clear();
    // The target goes with the alarms, so an item whose alarms are suppressed never reads as
    // having an active alarm.
    pComponent->alarmTarget = wxDateTime();

    const bool suppressed =
        !pComponent->handlers.empty() &&
        std::all_of(pComponent->handlers.begin(), pComponent->handlers.end(),
                    [](const CCalendarHandler* handler) { return !handler || handler->GetSuppressAlarms(); });
    if (suppressed)
        return;

    // Collected first: the alarm time reads the first VALARM, which would restart a walk over
    // the sub-components. The occurrence data says when there is none.
    std::vector<icalcomponent*> valarms;
    const OccurrenceData* data = pComponent->occurrence.get();
    if (!data || data->madeFor != pComponent->component || data->alarm)
    {
        for (icalcomponent* valarm = icalcomponent_get_first_component(pComponent->component, ICAL_VALARM_COMPONENT);
             valarm; valarm = icalcomponent_get_next_component(pComponent->component, ICAL_VALARM_COMPONENT))
            valarms.push_back(valarm);
    }

    for (icalcomponent* valarm : valarms)
    {
        icalproperty* trigger = icalcomponent_get_first_property(valarm, ICAL_TRIGGER_PROPERTY);
        if (!trigger || !icalproperty_get_value(trigger))
            continue;
        const eAlarmAction action = AlarmAction(valarm);
        if (action == ALARM_ACTION_DROP)
            continue;
        auto alarm = std::make_unique<CalendarComponentAlarm>();
        alarm->alarmDuration = TriggerSeconds(trigger);
        alarm->alarm = GetNextAlarmTime(pComponent, alarm->alarmDuration);
        LogAlarm(pComponent, alarm->alarm);
        if (action == ALARM_ACTION_AUDIO)
            alarm->strAudioFile = AudioFile(valarm);
        if (alarm->alarm.IsValid())
            TakeEarlierTarget(pComponent, alarm->alarm - wxTimeSpan::Seconds(alarm->alarmDuration));
        alarm->bNoSound = !CUtil::GetXProperty(valarm, c_NoSoundProperty).empty();
        pComponent->alarms.push_back(std::move(alarm));
    }

    for (const CCalendarHandler* handler : pComponent->handlers)
    {
        const wxString text = handler ? handler->GetDefaultAlarm() : wxString();
        if (text.empty())
            continue;
        int minutes = 0;
        if (!ParseDefaultAlarm(text, minutes))
        {
            CLog::Warning("Unable to parse the alarm: " + text);
            continue;
        }
        auto alarm = std::make_unique<CalendarComponentAlarm>();
        alarm->alarmDuration = minutes * 60;
        alarm->alarm = GetNextAlarmTime(pComponent, alarm->alarmDuration);
        LogAlarm(pComponent, alarm->alarm);
        if (!pComponent->alarmTarget.IsValid() && alarm->alarm.IsValid())
            pComponent->alarmTarget = alarm->alarm - wxTimeSpan::Minutes(minutes);
        pComponent->alarms.push_back(std::move(alarm));
    }
}

wxDateTime CCalendarManager::GetNextAlarmTime(CalendarComponent* pComponent, int duration)
{
    if (!pComponent || !pComponent->component)
        return wxDateTime();
    icalcomponent* item = pComponent->component;
    const CAlarmManager* alarmManager = GetAlarmManager();
    wxDateTime ack = alarmManager->GetAlarmDismissTime(pComponent);

    wxDateTime start;
    wxDateTime end;
    bool allDay = false;
    (void)GetShownTimes(pComponent, start, end, allDay);
    const bool event = IsEvent(item);

    // An event's alarm older than the hiding limit no longer rings; a task keeps an older
    // dismissal, so an overdue task's alarm rings however old it is.
    wxDateTime floor = DaysBefore(CClock::Now(), alarmManager->GetHideFromAlarmAfterDays());
    if (!ack.IsValid() || (event && ack < floor))
        ack = floor;

    const wxTimeSpan offset = wxTimeSpan::Seconds(duration);
    const wxDateTime base = event ? start : end;
    // The occurrence data made for the item as it is now says when it has no RRULE at all.
    const OccurrenceData* data = pComponent->occurrence.get();
    const bool noRule = data && data->madeFor == item && !data->recurring;
    if (!noRule && CUtil::TestProperty(icalcomponent_get_first_property(item, ICAL_RRULE_PROPERTY)))
    {
        icalrecurrencetype rule;
        if (!GetRule(item, rule) || !base.IsValid())
            return wxDateTime();
        rule.interval = static_cast<short>(Interval(rule));
        // From the occurrence data when it was made for the item as it is now.
        const wxDateTime seriesEnd = CalculateEndTime(*pComponent);
        wxDateTime occurrence = CalculateNearestDate(item, rule, base, ack);
        const int weekStartDay = CLocalTime::Fields(base).GetWeekDay();
        for (int step = 0; step < c_MaxAlarmSteps && occurrence.IsValid(); ++step)
        {
            if (seriesEnd.IsValid() && occurrence > seriesEnd)
                return wxDateTime();   // the series has ended
            const wxDateTime alarm = occurrence + offset;
            if (!IsExceptionDate(item, occurrence) && alarm > ack && occurrence >= base)
                return alarm;
            const wxDateTime next = CalculateNextDate(item, rule, occurrence, weekStartDay, allDay);
            if (!next.IsValid() || next <= occurrence)
                return wxDateTime();
            occurrence = next;
        }
        if (occurrence.IsValid())
            CLog::WarningArgs("No next alarm found for the item %s", CUtil::GetGUID(item));
        return wxDateTime();
    }

    if (!base.IsValid())
    {
        CLog::Warning("Unable to define alarm because the component doesn't have the alarm time.");
        return wxDateTime();
    }
    const wxDateTime alarm = base + offset;
    if (alarm > ack)
        return alarm;
    // Most loaded items' alarms are past: their texts are made only for a debug log.
    if (CLog::IsEnabled(LOG_DEBUG))
    {
        CLog::Debug("Alarm time was not set because it is before the ack time.");
        CLog::DateTime(LOG_DEBUG, "Alarm", alarm, false);
        CLog::DateTime(LOG_DEBUG, "Ack", ack, false);
    }
    return wxDateTime();
}


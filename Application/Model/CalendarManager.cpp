#include "Application/Model/CalendarManager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include <libical/ical.h>

#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Model/AlarmManager.h"
#include "Application/Model/PluginManager.h"
#include "Application/Model/SupportFlags.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"

// ---- Recurrence date arithmetic ---------------------------------------------------------

namespace
{
int Interval(const icalrecurrencetype& rule)
{
    return rule.interval < 1 ? 1 : rule.interval;
}

bool HasByDay(const icalrecurrencetype& rule)
{
    return rule.by_day[0] != ICAL_RECURRENCE_ARRAY_MAX;
}

// libical's weekday of a BYDAY entry: 1 = Sunday ... 7 = Saturday.
int WeekdayOf(short entry)
{
    return static_cast<int>(icalrecurrencetype_day_day_of_week(entry));
}

// Whether some BYDAY entry names the weekday (1 = Sunday ... 7 = Saturday).
bool RuleHasWeekday(const icalrecurrencetype& rule, int weekday)
{
    for (int i = 0; i < ICAL_BY_DAY_SIZE && rule.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
    {
        if (WeekdayOf(rule.by_day[i]) == weekday)
            return true;
    }
    return false;
}

// The first five BYDAY entries are Monday to Friday in this order: a working-day rule.
bool IsWorkingDaySet(const icalrecurrencetype& rule)
{
    for (int i = 0; i < 5; ++i)
    {
        if (rule.by_day[i] == ICAL_RECURRENCE_ARRAY_MAX || WeekdayOf(rule.by_day[i]) != ICAL_MONDAY_WEEKDAY + i)
            return false;
    }
    return true;
}

short FirstSetPos(const icalrecurrencetype& rule)
{
    return rule.by_set_pos[0];
}

// The toolkit keeps the day of month of a date span's sum in 16 bits, so a span of more than
// about 65,000 days comes out wrong; long spans are added in steps.
wxDateTime PlusDays(const wxDateTime& date, int days)
{
    const int step = 20000;
    wxDateTime result = date;
    for (; days > step; days -= step)
        result += wxDateSpan::Days(step);
    for (; days < -step; days += step)
        result -= wxDateSpan::Days(step);
    return result + wxDateSpan::Days(days);
}

wxDateTime PlusMonths(const wxDateTime& date, int months)
{
    return date + wxDateSpan::Months(months);
}

// Back by the date's day of month: the last day of the previous month.
wxDateTime LastDayOfPreviousMonth(const wxDateTime& date)
{
    return PlusDays(date, -static_cast<int>(date.GetDay()));
}

bool IsLastDayOfMonth(const wxDateTime& date)
{
    return date.GetDay() == wxDateTime::GetNumberOfDays(date.GetMonth(), date.GetYear());
}

// A date or date-time property's value as written, without looking its TZID up (the clock
// fields are all the callers read, and the lookup by name is slow); a null time when absent.
icaltimetype StoredTime(icalcomponent* component, icalproperty_kind kind)
{
    icaltimetype time = icaltime_null_time();
    if (!component || !CTimeConverter::GetValueTime(icalcomponent_get_first_property(component, kind), time))
        return icaltime_null_time();
    return time;
}

// The day of month a monthly or yearly series is meant to fall on: its BYMONTHDAY, else the
// day of its start (the due date of a task without start); 0 when the component has neither.
int AnchorDay(icalcomponent* component, const icalrecurrencetype& rule)
{
    if (rule.by_month_day[0] != ICAL_RECURRENCE_ARRAY_MAX)
        return rule.by_month_day[0] > 0 ? rule.by_month_day[0] : 0;
    if (!component)
        return 0;
    icaltimetype start = StoredTime(component, ICAL_DTSTART_PROPERTY);
    if (icaltime_is_null_time(start))
        start = StoredTime(component, ICAL_DUE_PROPERTY);
    return icaltime_is_null_time(start) ? 0 : start.day;
}

// Stepping from one occurrence to the next clamps the 31st to the 30th, or 29 February to the
// 28th; without this the series would stay on the clamped day for ever after. When `from` was
// clamped (it lies on the last day of its month, before the series' own day), the next
// occurrence gets the series' day back where its month has it.
wxDateTime RestoreClampedDay(icalcomponent* component, const icalrecurrencetype& rule, const wxDateTime& from,
                             wxDateTime next)
{
    if (!next.IsValid() || !IsLastDayOfMonth(from))
        return next;
    const int anchor = AnchorDay(component, rule);
    if (anchor > static_cast<int>(from.GetDay()) && anchor > static_cast<int>(next.GetDay()) &&
        anchor <= static_cast<int>(wxDateTime::GetNumberOfDays(next.GetMonth(), next.GetYear())))
        next.SetDay(static_cast<wxDateTime::wxDateTime_t>(anchor));
    return next;
}

// About 1,000 years: no date the program shows lies further away.
const long long c_MaxSpanDays = 366000;

int Capped(long long value, long long limit)
{
    return static_cast<int>(std::max(-limit, std::min(value, limit)));
}

bool IsEvent(icalcomponent* component)
{
    return component && icalcomponent_isa(component) == ICAL_VEVENT_COMPONENT;
}

bool IsTask(icalcomponent* component)
{
    return component && icalcomponent_isa(component) == ICAL_VTODO_COMPONENT;
}

// The component's rule when it has an RRULE property with a value.
bool GetRule(icalcomponent* component, icalrecurrencetype& rule)
{
    icalproperty* property = component ? icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY) : nullptr;
    if (!property || !icalproperty_get_value(property))
        return false;
    rule = icalproperty_get_rrule(property);
    return true;
}

// How a weekly series counts its weekdays. BYDAY names weekdays of the component's zone;
// when the shown date differs from the stored one, the weekdays move by `adjust`. A task
// counts from the weekday of its stored due (or start) time, `base` (1 = Sunday ... 7), and
// moves none; otherwise `base` is 0 and the steps count from the weekday of the jump.
void WeeklyAnchor(icalcomponent* component, const wxDateTime& dtComponentStart, int& adjust, int& base)
{
    // The stored clock of the start (its own zone), or of the due time of a task.
    icaltimetype stored = StoredTime(component, ICAL_DTSTART_PROPERTY);
    const bool task = IsTask(component);
    if (task)
    {
        const icaltimetype due = StoredTime(component, ICAL_DUE_PROPERTY);
        if (icaltime_is_valid_time(due) && !icaltime_is_null_time(due))
            stored = due;
    }
    adjust = 0;
    base = 0;
    if (!icaltime_is_null_time(stored) && stored.day != static_cast<int>(dtComponentStart.GetDay()))
    {
        const int localHour = dtComponentStart.GetHour();
        adjust = stored.hour > localHour ? 1 : (stored.hour < localHour ? -1 : 0);
    }
    if (task && !icaltime_is_null_time(stored))
    {
        base = icaltime_day_of_week(stored);
        adjust = 0;
    }
}

// Bit n set: a step whose weekday, counted as NearestWeekly counts it (0 = Sunday), is n hits
// the rule.
unsigned char WeeklyHits(const icalrecurrencetype& rule, int adjust)
{
    unsigned char hits = 0;
    for (int n = 0; n < ICAL_BY_DAY_SIZE && rule.by_day[n] != ICAL_RECURRENCE_ARRAY_MAX; ++n)
        hits |= static_cast<unsigned char>(1u << ((WeekdayOf(rule.by_day[n]) - 1 + adjust + 7) % 7));
    return hits;
}

wxDateTime NearestWeekly(icalcomponent* component, const icalrecurrencetype& rule, const wxDateTime& dtComponentStart,
                         const wxDateTime& dtGetStart)
{
    const int interval = Interval(rule);
    int adjust = 0;
    int base = 0;
    WeeklyAnchor(component, dtComponentStart, adjust, base);

    const int days = CCalendarManager::DifferenceInDays(dtComponentStart, dtGetStart);
    wxDateTime result = PlusDays(dtComponentStart, ((days / 7) / interval) * interval * 7);

    const int weekday = base > 0 ? base : result.GetWeekDay() + 1;   // 1 = Sunday ... 7 = Saturday
    const unsigned char hits = WeeklyHits(rule, adjust);
    for (int i = 0; i < 7; ++i)
    {
        if ((hits & (1u << ((weekday - 1 + i) % 7))) && result >= dtGetStart)
            return result;
        result = PlusDays(result, 1);
    }
    return PlusDays(result, -7);
}

wxDateTime NearestMonthly(const icalrecurrencetype& rule, const wxDateTime& dtComponentStart,
                          const wxDateTime& dtGetStart)
{
    const int interval = Interval(rule);
    const int months = (dtGetStart.GetYear() * 12 + dtGetStart.GetMonth()) -
                       (dtComponentStart.GetYear() * 12 + dtComponentStart.GetMonth());
    wxDateTime result = PlusMonths(dtComponentStart, (months / interval) * interval);
    const int queryDay = dtGetStart.GetDay();

    if (!HasByDay(rule))
    {
        if (rule.by_month_day[0] == -1)
        {
            if (queryDay > 15)
                result = PlusMonths(result, 1);
            result = LastDayOfPreviousMonth(result);
        }
        return result;
    }

    const short first = rule.by_day[0];
    const int position = icalrecurrencetype_day_position(first);
    if (position == -1 && rule.by_day[1] == ICAL_RECURRENCE_ARRAY_MAX)
    {
        // The last such weekday of the month.
        if (queryDay > 15 || interval > 1)
            result = PlusMonths(result, 1);
        result = LastDayOfPreviousMonth(result);
        const int lastWeekday = result.GetWeekDay();
        const int weekday = WeekdayOf(first) - 1;
        return PlusDays(result, -((lastWeekday - weekday + 7) % 7));
    }

    if (IsWorkingDaySet(rule))
    {
        if (FirstSetPos(rule) == 1 || position == 1)
        {
            result.SetDay(1);
            while (CUtil::IsWeekend(result))
                result = PlusDays(result, 1);
        }
        else if (FirstSetPos(rule) == -1 || position == -1)
        {
            if (queryDay > 15)
                result = PlusMonths(result, 1);
            result = LastDayOfPreviousMonth(result);
            while (CUtil::IsWeekend(result))
                result = PlusDays(result, -1);
        }
        return result;
    }

    // The n-th weekday of the month; the series is expected to start on its rule's weekday.
    const int startWeekday = dtComponentStart.GetWeekDay();
    for (int attempt = 0; attempt < 12; ++attempt)
    {
        result.SetDay(1);
        if (queryDay <= 7 && position != 1 && interval == 1)
            result = PlusMonths(result, -1);
        const wxDateTime::Month month = result.GetMonth();
        result = PlusDays(result, (position - 1) * 7);
        result = PlusDays(result, (startWeekday - result.GetWeekDay() + 7) % 7);
        if (result.GetMonth() == month)
            return result;
        result = PlusMonths(result, -2);
    }
    return wxDateTime();
}
}

wxDateTime CCalendarManager::CalculateNearestDate(icalcomponent* pIcalComponent, const icalrecurrencetype& type,
                                                  const wxDateTime& dtComponentStart, const wxDateTime& dtGetStart)
{
    if (!dtComponentStart.IsValid() || !dtGetStart.IsValid())
        return dtComponentStart;
    const int interval = Interval(type);
    switch (type.freq)
    {
    case ICAL_DAILY_RECURRENCE:
    {
        const int days = DifferenceInDays(dtComponentStart, dtGetStart);
        return PlusDays(dtComponentStart, (days / interval) * interval);
    }
    case ICAL_WEEKLY_RECURRENCE:
        return NearestWeekly(pIcalComponent, type, dtComponentStart, dtGetStart);
    case ICAL_MONTHLY_RECURRENCE:
        return NearestMonthly(type, dtComponentStart, dtGetStart);
    case ICAL_YEARLY_RECURRENCE:
    {
        // The anniversary nearest to dtGetStart, in 365-day years rounded half away from zero.
        const double years = DifferenceInDays(dtComponentStart, dtGetStart) / 365.0;
        const int rounded = static_cast<int>(years > 0 ? years + 0.5 : years - 0.5);
        return dtComponentStart + wxDateSpan::Years((rounded / interval) * interval);
    }
    default:
        return dtComponentStart;
    }
}

wxDateTime CCalendarManager::CalculateNextDate(icalcomponent* pIcalComponent, const icalrecurrencetype& type,
                                               const wxDateTime& dtComponentStart, int weekStartDay,
                                               bool bAllDayEvent)
{
    if (!dtComponentStart.IsValid())
        return wxDateTime();
    const int interval = Interval(type);
    switch (type.freq)
    {
    case ICAL_DAILY_RECURRENCE:
        return PlusDays(dtComponentStart, interval);
    case ICAL_YEARLY_RECURRENCE:
        return RestoreClampedDay(pIcalComponent, type, dtComponentStart,
                                 dtComponentStart + wxDateSpan::Years(interval));
    case ICAL_WEEKLY_RECURRENCE:
    {
        if (!HasByDay(type))
            return PlusDays(dtComponentStart, 7 * interval);
        // The weekday as BYDAY means it: the local one for an all-day or floating item, else
        // the one in the zone its times name (UTC for a UTC start).
        int weekday = dtComponentStart.GetWeekDay() + 1;
        if (!bAllDayEvent)
        {
            if (icaltimezone* zone = CTimeConverter::CheckForTimeZone(pIcalComponent))
            {
                const icaltimetype utc = CTimeConverter::IcalTimeFromDateTime(dtComponentStart, false, nullptr);
                weekday = icaltime_day_of_week(icaltime_convert_to_zone(utc, zone));
            }
        }
        wxDateTime date = dtComponentStart;
        for (int step = 0; step < 7; ++step)
        {
            weekday = weekday % 7 + 1;
            date = PlusDays(date, 1);
            if ((weekday - 1) % 7 == ((weekStartDay % 7) + 7) % 7 && interval > 1)
                date = PlusDays(date, 7 * (interval - 1));
            if (RuleHasWeekday(type, weekday))
                return date;
        }
        return wxDateTime();   // BYDAY names no weekday
    }
    case ICAL_MONTHLY_RECURRENCE:
    {
        wxDateTime probe = dtComponentStart;
        const int position = HasByDay(type) ? icalrecurrencetype_day_position(type.by_day[0]) : 0;
        if (type.by_month_day[0] == -1 || position == -1 || (IsWorkingDaySet(type) && FirstSetPos(type) == -1))
            probe.SetDay(16);
        else if (position > 1)
            probe.SetDay(8);
        else
            probe.SetDay(1);
        probe = PlusMonths(probe, interval);
        wxDateTime result;
        for (int attempt = 0; attempt < 12; ++attempt)
        {
            result = CalculateNearestDate(pIcalComponent, type, dtComponentStart, probe);
            if (!HasByDay(type) && type.by_month_day[0] != -1)
                result = RestoreClampedDay(pIcalComponent, type, dtComponentStart, result);
            if (result.IsValid() && result != dtComponentStart)
                return result;
            probe = PlusMonths(probe, interval);
        }
        return result;
    }
    default:
        return wxDateTime();
    }
}

wxDateTime CCalendarManager::CalculateNextDateFromToday(icalcomponent* pIcalComponent,
                                                        const icalrecurrencetype& type,
                                                        const wxDateTime& dtCurrent, bool bIsDate)
{
    if (!dtCurrent.IsValid())
        return wxDateTime();
    const wxDateTime now = CClock::Now();
    const int weekStartDay = dtCurrent.GetWeekDay();
    wxDateTime current = dtCurrent;
    while (IsExceptionDate(pIcalComponent, current) || current < now)
    {
        const wxDateTime next = CalculateNextDate(pIcalComponent, type, current, weekStartDay, bIsDate);
        if (!next.IsValid() || next <= current)
            return wxDateTime();
        current = next;
    }
    return current;
}

wxDateTime CCalendarManager::CalculateEndTime(icalcomponent* pIcalComponent, icaltimezone* timezone)
{
    if (!pIcalComponent)
        return wxDateTime();
    bool allDay = false;
    wxDateTime start = CTimeConverter::GetStartTime(pIcalComponent, timezone, allDay);
    wxDateTime end = CTimeConverter::GetEndTime(pIcalComponent, timezone, allDay);
    const bool allDayEvent = allDay && IsEvent(pIcalComponent);
    if (!start.IsValid())
        start = end;
    if (!end.IsValid())
    {
        end = start;
        if (!end.IsValid())
            return wxDateTime();
        if (allDayEvent)
            end = PlusDays(end, 1);
    }
    else if (start == end && allDayEvent)
        end = PlusDays(end, 1);

    icalrecurrencetype rule;
    if (!GetRule(pIcalComponent, rule))
        return end;
    const int interval = Interval(rule);

    if (rule.count <= 0)
    {
        if (icaltime_is_null_time(rule.until))
            return wxDateTime();   // endless
        end = CTimeConverter::DateTimeFromIcalTime(rule.until, timezone);
        if (end.IsValid())
        {
            // An event's series ends at the midnight after its UNTIL day, a task's at the
            // midnight that begins it (the task test keeps that whole day).
            if (IsEvent(pIcalComponent) && (rule.until.is_date || rule.until.hour != 0 || rule.until.minute != 0))
                end = PlusDays(end, 1);
            end.ResetTime();
        }
        return end;
    }

    // A calendar file may hold any COUNT: the spans are computed wide and capped far beyond
    // any date shown, so a huge count cannot overflow or make the walk below run for ever.
    const long long count = rule.count;
    const long long steps = (count - 1) * interval;
    switch (rule.freq)
    {
    case ICAL_DAILY_RECURRENCE:
        return PlusDays(end, Capped(steps, c_MaxSpanDays));
    case ICAL_YEARLY_RECURRENCE:
        return end + wxDateSpan::Years(Capped(steps, c_MaxSpanDays / 366));
    case ICAL_MONTHLY_RECURRENCE:
    {
        // A bound: the first day of the month after the last occurrence.
        wxDateTime bound = PlusMonths(end, Capped(steps + 1, c_MaxSpanDays / 31));
        bound.SetDay(1);
        return bound;
    }
    case ICAL_WEEKLY_RECURRENCE:
    {
        int weekdays = 0;
        for (int weekday = ICAL_SUNDAY_WEEKDAY; weekday <= ICAL_SATURDAY_WEEKDAY; ++weekday)
            weekdays += RuleHasWeekday(rule, weekday) ? 1 : 0;
        // Without BYDAY (a task with only a due date) one occurrence per interval weeks.
        if (weekdays == 0)
            return PlusDays(end, Capped(steps * 7, c_MaxSpanDays));
        // Whole periods of interval weeks each hold one occurrence per BYDAY weekday and leave
        // the walk where it began, so they are skipped before walking the rest day by day.
        const long long periods = (count - 1) / weekdays;
        const long long maxPeriods = c_MaxSpanDays / (7LL * interval);
        if (periods > maxPeriods)
            return PlusDays(end, static_cast<int>(maxPeriods * 7 * interval));
        end = PlusDays(end, static_cast<int>(periods * 7 * interval));
        const long long remaining = count - periods * weekdays;
        int weekday = end.GetWeekDay();
        long long counted = 0;
        for (int k = 0;;)
        {
            if (RuleHasWeekday(rule, weekday + 1) && ++counted >= remaining)
                return end;
            end = PlusDays(end, 1);
            weekday = (weekday + 1) % 7;
            k = (k + 1) % 7;
            if (k == 0 && interval > 1)
                end = PlusDays(end, 7 * (interval - 1));
        }
    }
    default:
        return end;
    }
}

bool CCalendarManager::IsExceptionDate(icalcomponent* pIcalComponent, const wxDateTime& dtStart)
{
    if (!pIcalComponent || !dtStart.IsValid())
        return false;
    for (icalproperty* property = icalcomponent_get_first_property(pIcalComponent, ICAL_EXDATE_PROPERTY); property;
         property = icalcomponent_get_next_property(pIcalComponent, ICAL_EXDATE_PROPERTY))
    {
        icaltimetype time;
        if (!CTimeConverter::GetValueTime(property, time))
            continue;
        const wxDateTime exception = CTimeConverter::DateTimeFromIcalTime(time, nullptr);
        if (exception.IsValid() && exception.GetDay() == dtStart.GetDay() &&
            exception.GetMonth() == dtStart.GetMonth() && exception.GetYear() == dtStart.GetYear())
            return true;
    }
    return false;
}

namespace
{
// Calendar days between two local midnights given in milliseconds.
int DaysBetweenMidnights(long long from, long long to)
{
    const long long milliseconds = to - from;
    return static_cast<int>(std::floor((milliseconds / 86400) / 1000.0 + 0.5));
}
}   // namespace

int CCalendarManager::DifferenceInDays(const wxDateTime& dtFrom, const wxDateTime& dtTo)
{
    if (!dtFrom.IsValid() || !dtTo.IsValid())
        return 0;
    wxDateTime from = dtFrom;
    wxDateTime to = dtTo;
    from.ResetTime();
    to.ResetTime();
    return DaysBetweenMidnights(from.GetValue().GetValue(), to.GetValue().GetValue());
}

// ---- Component store --------------------------------------------------------------------

namespace
{
const char* const c_ReadOnlyProperty = "X-TOSKAVELIN-READONLY";

// The text of the first property of the kind; empty when there is none.
wxString PropertyText(icalcomponent* component, icalproperty_kind kind)
{
    wxString text;
    CUtil::GetProperty(component, kind, text);
    return text;
}

bool Contains(const CHandlerArray& handlers, const CCalendarHandler* handler)
{
    return std::find(handlers.begin(), handlers.end(), handler) != handlers.end();
}

// The time the merge compares: LAST-MODIFIED when it has a value, else DTSTAMP, else null.
icaltimetype ModificationTime(icalcomponent* component)
{
    icaltimetype time = icaltime_null_time();
    if (icalproperty* stamp = icalcomponent_get_first_property(component, ICAL_DTSTAMP_PROPERTY))
        time = icalproperty_get_dtstamp(stamp);
    icalproperty* modified = icalcomponent_get_first_property(component, ICAL_LASTMODIFIED_PROPERTY);
    if (modified && icalproperty_get_value(modified))
        time = icalproperty_get_lastmodified(modified);
    return time;
}

// The existing record takes the added record's data, flags, occurrence length, series end and
// alarms; its alarm target and last occurrence stay until the flush recomputes them.
void TakeOver(CalendarComponent* existing, CalendarComponent* added)
{
    if (existing->component && existing->component != added->component)
        icalcomponent_free(existing->component);
    existing->component = added->component;
    added->component = nullptr;
    existing->flags = added->flags;
    existing->duration = added->duration;
    existing->endTime = added->endTime;
    existing->occurrence.reset();   // of the old data
    existing->CopyAlarms(*added);
}

void LogAddedComponent(icalcomponent* component)
{
    CLog::DebugArgs("AddComponent: \"%s\"", CUtil::GetBriefText(component, false, true).Left(10));
    CLog::DateTime(LOG_DEBUG, "AddComponent: Start:", icalcomponent_get_dtstart(component));
    if (icalcomponent_isa(component) == ICAL_VEVENT_COMPONENT)
        CLog::DateTime(LOG_DEBUG, "AddComponent: End:", icalcomponent_get_dtend(component));
    else
        CLog::DateTime(LOG_DEBUG, "AddComponent: Due:", icalcomponent_get_due(component));
}
}   // namespace

void CalendarComponent::CopyAlarms(const CalendarComponent& other)
{
    alarms.clear();
    for (const auto& alarm : other.alarms)
        alarms.push_back(std::make_unique<CalendarComponentAlarm>(*alarm));
}

CCalendarManager::CCalendarManager(CPluginManager* pPluginManager) : m_pPluginManager(pPluginManager)
{
    m_SortedEvents.resize(c_DayIndexSize);
}

CCalendarManager::~CCalendarManager()
{
    Clear(wxString(), true);
}

void CCalendarManager::FreeComponent(CalendarComponent* pComponent)
{
    if (!pComponent)
        return;
    if (pComponent->component)
        icalcomponent_free(pComponent->component);
    delete pComponent;
}

bool CCalendarManager::AddComponent(icalcomponent* pIcalComponent, const CHandlerArray& arrayHandlers, int iFlags)
{
    if (!pIcalComponent)
        return false;
    m_LastAddTime.store(CClock::NowSeconds(), std::memory_order_relaxed);

    if (CLog::IsEnabled(LOG_DEBUG))
        LogAddedComponent(pIcalComponent);

    if (icalcomponent_get_first_property(pIcalComponent, ICAL_RECURRENCEID_PROPERTY) &&
        !HandleRecurrenceId(pIcalComponent))
    {
        icalcomponent_free(pIcalComponent);
        return false;
    }

    // The new record is this thread's own until it is staged, so it is prepared without the lock.
    auto record = std::make_unique<CalendarComponent>();
    record->component = pIcalComponent;
    record->handlers = arrayHandlers;
    record->flags = iFlags;
    NormalizeComponent(record.get());
    record->endTime = CalculateEndTime(pIcalComponent, CTimeConverter::FindTimeZone(record.get()));

    const wxString uid = CUtil::GetGUID(pIcalComponent);
    if (uid.empty())
    {
        CLog::Warning("The item doesn't have any UID.");
        FreeComponent(record.release());
        return false;
    }

    std::lock_guard<std::recursive_mutex> lock(m_NewComponentsGuard);
    auto staged = m_NewComponents.find(uid);
    if (staged != m_NewComponents.end())
    {
        // The merge goes into a copy: the GUI thread may be reading the staged record it got
        // from GetComponent. The flush works the dropped calendars out again against the
        // stored copy.
        CalendarComponent* merged = CloneComponent(staged->second);
        CHandlerArray removed;
        MergeComponent(merged, record.release(), removed);
        RetireStaged(staged->second);
        staged->second = merged;
    }
    else
    {
        m_NewComponents[uid] = record.release();
    }
    return true;
}

CalendarComponent* CCalendarManager::CloneComponent(const CalendarComponent* pComponent)
{
    auto* copy = new CalendarComponent;
    copy->component = pComponent->component ? icalcomponent_new_clone(pComponent->component) : nullptr;
    copy->handlers = pComponent->handlers;
    copy->flags = pComponent->flags;
    copy->CopyAlarms(*pComponent);
    copy->alarmTarget = pComponent->alarmTarget;
    copy->movedStart = pComponent->movedStart;
    copy->duration = pComponent->duration;
    copy->endTime = pComponent->endTime;
    copy->occurrence = pComponent->occurrence;
    return copy;
}

void CCalendarManager::RetireStaged(CalendarComponent* pComponent)
{
    m_RetiredComponents.push_back(pComponent);
}

void CCalendarManager::FreeRetiredComponents()
{
    for (CalendarComponent* record : m_RetiredComponents)
        FreeComponent(record);
    m_RetiredComponents.clear();
}

void CCalendarManager::NormalizeComponent(CalendarComponent* pComponent)
{
    icalcomponent* component = pComponent->component;
    icalproperty* rruleProperty = icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY);
    icalvalue* rruleValue = rruleProperty ? icalproperty_get_value(rruleProperty) : nullptr;
    if (rruleValue && icalvalue_isa(rruleValue) != ICAL_NO_VALUE)
    {
        icalrecurrencetype rule = icalproperty_get_rrule(rruleProperty);
        if (rule.interval < 1)
            rule.interval = 1;
        const bool hasByDay = rule.by_day[0] != ICAL_RECURRENCE_ARRAY_MAX;
        if (rule.freq == ICAL_YEARLY_RECURRENCE && hasByDay)
        {
            // Yearly rules on a weekday (the 1st Sunday of March) are answered as monthly ones.
            rule.freq = ICAL_MONTHLY_RECURRENCE;
            rule.interval = static_cast<short>(rule.interval * 12);
            icalproperty_set_rrule(rruleProperty, rule);
        }
        else if (rule.freq == ICAL_WEEKLY_RECURRENCE && !hasByDay)
        {
            const icaltimetype start = icalcomponent_get_dtstart(component);
            if (!icaltime_is_null_time(start))
            {
                const wxDateTime moment =
                    CTimeConverter::DateTimeFromIcalTime(start, CTimeConverter::FindTimeZone(pComponent));
                if (moment.IsValid())
                {
                    const wxDateTime::WeekDay day =
                        moment.GetWeekDay(icaltime_is_utc(start) ? wxDateTime::UTC : wxDateTime::Local);
                    rule.by_day[0] = static_cast<short>(day + 1);   // libical: Sunday 1 ... Saturday 7
                    rule.by_day[1] = ICAL_RECURRENCE_ARRAY_MAX;
                    icalproperty_set_rrule(rruleProperty, rule);
                }
            }
        }
    }

    // A contact's birthday comes without summary and description: name it after the person.
    if (!icalcomponent_get_first_property(component, ICAL_SUMMARY_PROPERTY) &&
        !icalcomponent_get_first_property(component, ICAL_DESCRIPTION_PROPERTY))
    {
        const wxString first = CUtil::GetXProperty(component, "X-FIRST-NAME");
        const wxString last = CUtil::GetXProperty(component, "X-LAST-NAME");
        if (!first.empty() || !last.empty())
        {
            wxString summary = first + " " + last;
            summary.Trim(true);
            icalcomponent_set_summary(component, summary.utf8_str());
        }
    }
}

CalendarComponent* CCalendarManager::GetComponent(const wxString& strGUID)
{
    std::lock_guard<std::recursive_mutex> lock(m_NewComponentsGuard);
    auto staged = m_NewComponents.find(strGUID);
    if (staged != m_NewComponents.end())
        return staged->second;
    auto stored = m_Components.find(strGUID);
    return stored == m_Components.end() ? nullptr : stored->second;
}

bool CCalendarManager::HandleRecurrenceId(icalcomponent* pIcalComponent)
{
    icalproperty* recurrenceId = icalcomponent_get_first_property(pIcalComponent, ICAL_RECURRENCEID_PROPERTY);
    if (!recurrenceId)
        return true;
    wxString masterUid = PropertyText(pIcalComponent, ICAL_RELATEDTO_PROPERTY);
    if (masterUid.empty())
        masterUid = CUtil::GetGUID(pIcalComponent);
    const char* ridText = icalproperty_get_value_as_string(recurrenceId);
    const wxString rid = ridText ? wxString::FromUTF8(ridText) : wxString();
    CLog::DebugArgs("Created an exception for event \"%s\" on %hs", masterUid, rid);
    icalcomponent_set_uid(pIcalComponent, (masterUid + rid).utf8_str());

    std::lock_guard<std::recursive_mutex> lock(m_NewComponentsGuard);
    auto staged = m_NewComponents.find(masterUid);
    const bool isStaged = staged != m_NewComponents.end();
    if (!isStaged && m_Components.find(masterUid) == m_Components.end())
    {
        CLog::WarningArgs("Unable to find the original component \"%s\"", masterUid);
        return true;
    }

    CUtil::SetXProperty(pIcalComponent, c_ReadOnlyProperty, "1");
    while (icalproperty* rrule = icalcomponent_get_first_property(pIcalComponent, ICAL_RRULE_PROPERTY))
    {
        icalcomponent_remove_property(pIcalComponent, rrule);
        icalproperty_free(rrule);
    }

    // A staged series is replaced by a changed copy (the GUI thread may be reading the staged
    // record). The stored one is read by the GUI thread without the lock, so its change waits
    // for the flush; it is queued also when a staged copy exists, because the merge may keep
    // the stored copy.
    if (isStaged && staged->second->component)
    {
        CalendarComponent* changed = CloneComponent(staged->second);
        AddException(changed->component, recurrenceId);
        RetireStaged(staged->second);
        staged->second = changed;
    }
    m_PendingExceptions.push_back({masterUid, icalproperty_new_clone(recurrenceId)});
    return true;
}

void CCalendarManager::AddException(icalcomponent* pMaster, icalproperty* pRecurrenceId)
{
    CUtil::SetXProperty(pMaster, c_ReadOnlyProperty, "1");
    const icaltimetype date = icalproperty_get_recurrenceid(pRecurrenceId);
    for (icalproperty* exdate = icalcomponent_get_first_property(pMaster, ICAL_EXDATE_PROPERTY); exdate;
         exdate = icalcomponent_get_next_property(pMaster, ICAL_EXDATE_PROPERTY))
    {
        if (icaltime_compare(icalproperty_get_exdate(exdate), date) == 0)
            return;   // the same override arrived before
    }
    icalproperty* exdate = icalproperty_new_exdate(date);
    if (icalparameter* tzid = icalproperty_get_first_parameter(pRecurrenceId, ICAL_TZID_PARAMETER))
        icalproperty_add_parameter(exdate, icalparameter_new_clone(tzid));
    icalcomponent_add_property(pMaster, exdate);
}

bool CCalendarManager::ApplyPendingExceptions()
{
    bool changed = false;
    for (PendingException& pending : m_PendingExceptions)
    {
        auto stored = m_Components.find(pending.strMasterGUID);
        if (stored != m_Components.end() && stored->second->component)
        {
            AddException(stored->second->component, pending.pRecurrenceId);
            stored->second->occurrence = MakeOccurrenceData(stored->second);
            UpdateAlarm(stored->second);   // the excepted occurrence rings no more
            changed = true;
        }
    }
    ClearPendingExceptions();
    return changed;
}

void CCalendarManager::ClearPendingExceptions()
{
    for (PendingException& pending : m_PendingExceptions)
        icalproperty_free(pending.pRecurrenceId);
    m_PendingExceptions.clear();
}

bool CCalendarManager::MergeComponent(CalendarComponent* pOriginalComponent, CalendarComponent* pAddedComponent,
                                      CHandlerArray& removedHandlers)
{
    bool bResult = true;
    if (CLog::IsEnabled(LOG_DEBUG))
    {
        CLog::DebugArgs("Merging component %s \"%s\"", CUtil::GetGUID(pOriginalComponent->component),
                        PropertyText(pAddedComponent->component, ICAL_SUMMARY_PROPERTY).Left(10));
    }

    if (pAddedComponent->flags & ADD_OVERWRITE)
    {
        TakeOver(pOriginalComponent, pAddedComponent);
        CLog::Debug("The existing component was overwritten with the new component.");
        if (!(pAddedComponent->flags & ADD_KEEP_CALENDARS))
        {
            for (CCalendarHandler* handler : pOriginalComponent->handlers)
            {
                if (!Contains(pAddedComponent->handlers, handler))
                    removedHandlers.push_back(handler);
            }
            pOriginalComponent->handlers = pAddedComponent->handlers;
        }
    }
    else
    {
        const icaltimetype existingTime = ModificationTime(pOriginalComponent->component);
        const icaltimetype addedTime = ModificationTime(pAddedComponent->component);
        const int order = icaltime_compare(existingTime, addedTime);
        if (order < 0 || (order == 0 && PropertyText(pOriginalComponent->component, ICAL_CATEGORIES_PROPERTY) !=
                                            PropertyText(pAddedComponent->component, ICAL_CATEGORIES_PROPERTY)))
        {
            TakeOver(pOriginalComponent, pAddedComponent);
            CLog::Debug("The existing component was replaced with the new one.");
        }
        else
        {
            icalcomponent_free(pAddedComponent->component);
            pAddedComponent->component = nullptr;
            CLog::Debug("The new component is older -> do nothing.");
            bResult = false;
        }
        for (CCalendarHandler* handler : pAddedComponent->handlers)
        {
            if (!Contains(pOriginalComponent->handlers, handler))
            {
                pOriginalComponent->handlers.push_back(handler);
                bResult = true;
            }
        }
    }
    delete pAddedComponent;   // its data now belongs to the existing record or was freed
    return bResult;
}

CCalendarHandler* CCalendarManager::CreateHandler(const wxString& strHandlerName, const wxString& strPluginName)
{
    CCalendarHandler* handler =
        m_pPluginManager ? m_pPluginManager->CreateCalendarHandler(strPluginName, strHandlerName) : nullptr;
    if (!handler)
        return nullptr;
    auto it = m_Handlers.find(strHandlerName);
    if (it != m_Handlers.end() && it->second != handler)
        m_ReplacedHandlers.push_back(it->second);
    m_Handlers[strHandlerName] = handler;
    return handler;
}

bool CCalendarManager::CreateHandler(const CalendarEntry& entry)
{
    CCalendarHandler* handler = CreateHandler(entry.name, entry.plugin);
    if (!handler)
        return false;
    handler->SetEnabled(entry.enabled);
    handler->SetReadOnly(entry.readonly);
    handler->SetSuppressAlarms(entry.suppressAlarms);
    handler->SetVisualCategory(entry.visualCategory);
    handler->SetTimeOffset(entry.timeOffset);
    handler->SetTimeZone(entry.timeZone);
    handler->SetDefaultAlarm(entry.defaultAlarm);
    handler->Initialize(nullptr);
    return true;
}

wxArrayString CCalendarManager::GetSourceTypeNames()
{
    wxArrayString names;
    if (m_pPluginManager)
    {
        for (const auto& plugin : m_pPluginManager->GetAllPlugins())
            names.Add(plugin->name);
    }
    return names;
}

wxString CCalendarManager::GetSourceType(CCalendarHandler* handler)
{
    return handler ? handler->GetPlugin() : wxString();
}

CCalendarHandler* CCalendarManager::FindHandler(const wxString& strHandlerName)
{
    auto it = m_Handlers.find(strHandlerName);
    return it == m_Handlers.end() ? nullptr : it->second;
}

void CCalendarManager::DeleteHandler(const wxString& strHandlerName)
{
    auto it = m_Handlers.find(strHandlerName);
    if (it == m_Handlers.end())
        return;
    CCalendarHandler* handler = it->second;
    m_Handlers.erase(it);
    delete handler;
}

void CCalendarManager::AddToDayIndex(CalendarComponent* pComponent, int startIndex, int endIndex)
{
    switch (icalcomponent_isa(pComponent->component))
    {
    case ICAL_VEVENT_COMPONENT:
        if (startIndex < 0 || startIndex >= c_DayIndexSize || endIndex < 0 || endIndex >= c_DayIndexSize)
            return;
        for (int day = startIndex;; day = (day + 1) % c_DayIndexSize)
        {
            if (!m_SortedEvents[day])
                m_SortedEvents[day] = std::make_unique<CComponentArray>();
            m_SortedEvents[day]->push_back(pComponent);
            if (day == endIndex)
                break;
        }
        break;
    case ICAL_VTODO_COMPONENT:
        m_SortedTodos.push_back(pComponent);
        break;
    default:
        break;
    }
}

void CCalendarManager::RemoveComponentFromManager(CalendarComponent* pComponent)
{
    switch (icalcomponent_isa(pComponent->component))
    {
    case ICAL_VEVENT_COMPONENT:
        for (auto& bucket : m_SortedEvents)
        {
            if (!bucket)
                continue;
            auto it = std::find(bucket->begin(), bucket->end(), pComponent);
            if (it != bucket->end())
                bucket->erase(it);
        }
        break;
    case ICAL_VTODO_COMPONENT:
    {
        auto it = std::find(m_SortedTodos.begin(), m_SortedTodos.end(), pComponent);
        if (it != m_SortedTodos.end())
            m_SortedTodos.erase(it);
        break;
    }
    default:
        break;
    }
}

void CCalendarManager::ClearDayIndex()
{
    for (auto& bucket : m_SortedEvents)
        bucket.reset();
    m_SortedTodos.clear();
}

void CCalendarManager::Clear(const wxString& strCalendar, bool bDeleteHandler)
{
    CLog::Debug("CCalendarManager::Clear: skins are not built yet, so no list item is told to drop its items");

    if (strCalendar.empty())
    {
        if (bDeleteHandler)
        {
            // Handlers go first and without the lock: deleting one stops its sync thread, which
            // may be waiting for the lock to stage an item. Once they are gone nothing can stage
            // an item that points at them; the records still pointing at them are freed below
            // without being looked at.
            CHandlerMap handlers;
            handlers.swap(m_Handlers);
            for (auto& [name, handler] : handlers)
                delete handler;
            for (CCalendarHandler* handler : m_ReplacedHandlers)
                delete handler;
            m_ReplacedHandlers.clear();
        }
        std::lock_guard<std::recursive_mutex> lock(m_NewComponentsGuard);
        for (auto& [uid, record] : m_Components)
            FreeComponent(record);
        m_Components.clear();
        ClearDayIndex();
        for (auto& [uid, record] : m_NewComponents)
            FreeComponent(record);
        m_NewComponents.clear();
        FreeRetiredComponents();
        ClearPendingExceptions();
    }
    else
    {
        bool bSuccess = true;
        (void)FlushComponents(bSuccess);
        CCalendarHandler* handler = FindHandler(strCalendar);
        if (!handler)
        {
            CLog::WarningArgs("The handler for calendar \"%s\" was not found", strCalendar);
        }
        else
        {
            std::lock_guard<std::recursive_mutex> lock(m_NewComponentsGuard);
            for (auto it = m_Components.begin(); it != m_Components.end();)
            {
                CalendarComponent* record = it->second;
                CHandlerArray& handlers = record->handlers;
                if (!Contains(handlers, handler))
                {
                    ++it;
                    continue;
                }
                icaltimezone* zoneBefore = CTimeConverter::FindTimeZone(record);
                handlers.erase(std::remove(handlers.begin(), handlers.end(), handler), handlers.end());
                if (handlers.empty())
                {
                    RemoveComponentFromManager(record);
                    FreeComponent(record);
                    it = m_Components.erase(it);
                }
                else
                {
                    RefileComponent(record, zoneBefore);
                    ++it;
                }
            }
        }
    }
    CLog::Debug("CCalendarManager::Clear: the alarm and manager windows are not built yet");
}

// ---- Flush and deletions ----------------------------------------------------------------

namespace
{
// The local date of a Tm as a day number.
int DayNumber(const wxDateTime::Tm& tm)
{
    return CUtil::GetTruncatedJDN(tm.mday, tm.mon, tm.year);
}

// A local date as one number that orders like the date.
int DayKey(const wxDateTime& date)
{
    const wxDateTime::Tm tm = date.GetTm();
    return tm.year * 10000 + (tm.mon + 1) * 100 + tm.mday;
}

// Whether the day sieve lets an occurrence touch the day (CCalendarManager::PassesDaySieve).
inline bool SieveAllows(const OccurrenceData& data, int weekday, int monthDay, int dayNumber)
{
    if (!data.sieve)
        return true;
    if (!(data.weekdays & (1u << weekday)) || !(data.monthDays & (1u << monthDay)))
        return false;
    if (dayNumber < data.startDay)
        return true;
    if (data.weekStep > 1 && ((dayNumber - data.startDay) / 7) % data.weekStep != 0)
        return false;
    return data.dailyStep <= 0 || (dayNumber - data.startDay) % data.dailyStep == 0;
}

// Whether the calendar takes writes and removals of items of the component's kind; a
// read-only calendar never does.
bool IsWritableFor(const CCalendarHandler* handler, icalcomponent* component)
{
    return handler && (CUtil::GetHandlerFlags(handler, !IsEvent(component)) & SUPPORT_WRITE) != 0;
}
}   // namespace

bool CCalendarManager::FlushComponents(bool& bSuccess)
{
    bSuccess = true;
    std::lock_guard<std::recursive_mutex> lock(m_NewComponentsGuard);
    if (m_bFlushing)
        return false;   // a flush further up this thread's stack; the next one takes the rest
    if (m_NewComponents.empty() && m_PendingExceptions.empty())
        return false;
    m_bFlushing = true;

    // The staged map is taken over whole: whatever a calendar stages while it is asked to
    // write or remove below goes into a fresh map and waits for the next flush.
    CComponentMap staged;
    staged.swap(m_NewComponents);
    CHandlerBatchMap batches;
    bool changed = false;
    for (auto& [uid, record] : staged)
    {
        const int flags = record->flags;
        if (flags & ADD_DELETE)
        {
            if (record->handlers.empty())
            {
                (void)DeleteComponent(uid, nullptr, true, false);
            }
            else
            {
                const bool noNotify = (flags & ADD_DELETED_AT_SOURCE) != 0;
                for (CCalendarHandler* handler : record->handlers)
                    (void)DeleteComponent(uid, handler, true, noNotify);
            }
            FreeComponent(record);
            changed = true;
            continue;
        }

        CalendarComponent* target = nullptr;
        auto stored = m_Components.find(uid);
        if (flags & ADD_MOVE)
        {
            if (stored == m_Components.end())
            {
                CLog::WarningArgs("Unable to move the component %s since it's cannot be found", uid);
                FreeComponent(record);
                continue;
            }
            target = stored->second;
            const CHandlerArray before = target->handlers;
            icaltimezone* zoneBefore = CTimeConverter::FindTimeZone(target);
            for (CCalendarHandler* handler : before)
            {
                if (!Contains(record->handlers, handler))
                    (void)DeleteComponent(uid, handler, false, false);
            }
            target->handlers = record->handlers;
            FreeComponent(record);
            RefileComponent(target, zoneBefore);
            target->flags = ADD_WRITE;
            changed = true;
        }
        else if (stored != m_Components.end())
        {
            target = stored->second;
            if (IsTask(target->component) &&
                std::find(m_SortedTodos.begin(), m_SortedTodos.end(), target) == m_SortedTodos.end())
                CLog::WarningArgs("Todo item %s was not found from the sorted array!", uid);
            RemoveComponentFromManager(target);
            const size_t handlersBefore = target->handlers.size();
            CHandlerArray removed;
            changed |= MergeComponent(target, record, removed);   // consumes the staged record
            for (CCalendarHandler* handler : removed)
            {
                if (IsWritableFor(handler, target->component))
                    (void)handler->Remove(CIcalComponentArray{target->component});
            }
            // The staged flags decide what happens next even when the stored copy was kept:
            // a copy to more calendars (ADD_WRITE) is written to all of them.
            target->flags = flags;
            // The merge may have joined a calendar that comes with a time zone.
            if (!removed.empty() || target->handlers.size() != handlersBefore)
                target->endTime = CalculateEndTime(target->component, CTimeConverter::FindTimeZone(target));
            FileComponent(target);
        }
        else
        {
            m_Components[uid] = record;
            target = record;
            changed = true;
            if (CLog::IsEnabled(LOG_DEBUG))
            {
                CLog::DebugArgs(IsTask(record->component) ? "New task \"%s\": %s" : "New event \"%s\": %s",
                                CUtil::GetBriefText(record->component, false, true).Left(10),
                                CUtil::ComponentAsCompressedText(record->component));
            }
            FileComponent(target);
        }

        if (target->flags & ADD_WRITE)
            AddToWriteBatches(target, batches);
        UpdateAlarm(target);
        target->flags = 0;
    }
    staged.clear();   // every record was freed, merged away or moved into the store

    changed |= ApplyPendingExceptions();
    FreeRetiredComponents();

    for (auto& [handler, batch] : batches)
    {
        if (!handler->IsReadOnly())
        {
            CLog::DebugArgs("Writing %i components to calendar \"%s\"", static_cast<int>(batch.size()),
                            handler->GetName());
            const bool written = handler->Write(batch);
            bSuccess = bSuccess && written;
        }
        for (icalcomponent* copy : batch)
            icalcomponent_free(copy);
    }

    m_bFlushing = false;
    if (changed)
        CLog::DebugArgs("The store holds %i items", static_cast<int>(m_Components.size()));
    NotifyAlarmAndManagerWindows();
    return changed;
}

void CCalendarManager::FileComponent(CalendarComponent* pComponent)
{
    pComponent->occurrence = MakeOccurrenceData(pComponent);
    int startIndex = 0;
    int endIndex = 0;
    if (IsEvent(pComponent->component))
        GetSortedPositions(pComponent, &startIndex, &endIndex);
    AddToDayIndex(pComponent, startIndex, endIndex);
}

void CCalendarManager::RefileComponent(CalendarComponent* pComponent, icaltimezone* zoneBefore)
{
    icaltimezone* zone = CTimeConverter::FindTimeZone(pComponent);
    if (zone == zoneBefore)
        return;
    pComponent->endTime = CalculateEndTime(pComponent->component, zone);
    if (IsEvent(pComponent->component))
    {
        RemoveComponentFromManager(pComponent);
        FileComponent(pComponent);
    }
    else
    {
        pComponent->occurrence = MakeOccurrenceData(pComponent);   // a task keeps its place in the list
    }
}

void CCalendarManager::AddToWriteBatches(CalendarComponent* pTarget, CHandlerBatchMap& batches)
{
    for (CCalendarHandler* handler : pTarget->handlers)
    {
        if (!IsWritableFor(handler, pTarget->component))
            continue;
        icalcomponent* copy = icalcomponent_new_clone(pTarget->component);
        // The calendar gets its own clock back: its offset was added to what was read from it.
        if (const int offset = handler->GetTimeOffset())
            CUtil::AddTimeOffset(copy, -offset);
        batches[handler].push_back(copy);
    }
}

bool CCalendarManager::DeleteComponent(const wxString& strGUID, CCalendarHandler* pHandler, bool bRemoveIfEmpty,
                                       bool bNoNotify)
{
    auto stored = m_Components.find(strGUID);
    if (stored == m_Components.end())
        return false;
    CalendarComponent* record = stored->second;
    CHandlerArray& handlers = record->handlers;
    icaltimezone* zoneBefore = pHandler ? CTimeConverter::FindTimeZone(record) : nullptr;
    for (size_t i = 0; i < handlers.size(); ++i)
    {
        CCalendarHandler* handler = handlers[i];
        if (pHandler && handler != pHandler)
            continue;
        if (!bNoNotify && !handler->IsReadOnly() && IsWritableFor(handler, record->component))
        {
            CLog::Debug("Deleting component: " + strGUID);
            (void)handler->Remove(CIcalComponentArray{record->component});
        }
        if (pHandler)
        {
            handlers.erase(handlers.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    if (bRemoveIfEmpty && (!pHandler || handlers.empty()))
    {
        const wxString uid = strGUID;   // the caller's text may be the record's own
        {
            // Source threads look UIDs up in the store under the staging lock.
            std::lock_guard<std::recursive_mutex> lock(m_NewComponentsGuard);
            RemoveComponentFromManager(record);
            FreeComponent(record);
            m_Components.erase(stored);
        }
        ClearSnoozeTime(uid);
        RemoveAlarmFromWindow(uid);
    }
    else if (pHandler)
    {
        RefileComponent(record, zoneBefore);
    }
    return true;
}

bool CCalendarManager::DeleteComponent(icalcomponent* pIcalComponent, CCalendarHandler* pHandler)
{
    return DeleteComponent(CUtil::GetGUID(pIcalComponent), pHandler, true, false);
}

bool CCalendarManager::DeleteComponents(wxArrayString& arrayGUIDs)
{
    // The batches hold the stored data itself, which stays the store's.
    CHandlerBatchMap batches;
    for (const wxString& uid : arrayGUIDs)
    {
        auto stored = m_Components.find(uid);
        if (stored == m_Components.end() || CUtil::IsReadOnly(stored->second->component, nullptr, true))
            continue;
        for (CCalendarHandler* handler : stored->second->handlers)
            batches[handler].push_back(stored->second->component);
    }

    wxArrayString notDeleted;
    for (auto& [handler, batch] : batches)
    {
        const int flags = CUtil::GetHandlerEventFlags(handler) | CUtil::GetHandlerTaskFlags(handler);
        if (flags & SUPPORT_WRITE)
        {
            CLog::DebugArgs("Deleting %i components", static_cast<int>(batch.size()));
            (void)handler->Remove(batch);
        }
        else
        {
            for (icalcomponent* component : batch)
                notDeleted.Add(CUtil::GetGUID(component));
        }
    }

    bool erased = false;
    for (const wxString& uid : arrayGUIDs)
    {
        if (notDeleted.Index(uid, true) != wxNOT_FOUND)
            continue;
        bool readOnly = false;
        auto stored = m_Components.find(uid);
        if (stored != m_Components.end())
        {
            if (CUtil::IsReadOnly(stored->second->component, nullptr, true))
            {
                readOnly = true;
                notDeleted.Add(uid);
            }
            else
            {
                std::lock_guard<std::recursive_mutex> lock(m_NewComponentsGuard);
                RemoveComponentFromManager(stored->second);
                FreeComponent(stored->second);
                m_Components.erase(stored);
                erased = true;
            }
        }
        if (!readOnly)
            ClearSnoozeTime(uid);
        RemoveAlarmFromWindow(uid);
    }
    arrayGUIDs = notDeleted;
    return erased;
}

// ---- Alarms and windows that the flush and the deletions update -------------------------
// The alarm and manager windows are not part of the model yet; these are the places that
// reach them and the alarm store.

void CCalendarManager::ClearSnoozeTime(const wxString& strGUID)
{
    (void)GetAlarmManager()->SetAlarmSnoozeTime(wxDateTime(), strGUID);
}

void CCalendarManager::RemoveAlarmFromWindow(const wxString& strGUID)
{
    CLog::DebugArgs("CWindowAlarm::RemoveAlarm: the alarm window is not built yet (%s)", strGUID);
}

void CCalendarManager::NotifyAlarmAndManagerWindows()
{
    CLog::Debug("CCalendarManager::FlushComponents: the alarm and manager windows are not built yet");
}

// ---- Filters and ordering ---------------------------------------------------------------

bool CCalendarManager::CheckFilter(ComponentFilter* pFilter, const CHandlerArray& arrayHandlers)
{
    if (!pFilter || (pFilter->includedCalendars.empty() && pFilter->excludedCalendars.empty()))
        return false;
    if (!arrayHandlers.empty())
    {
        bool found = false;
        for (const CCalendarHandler* handler : arrayHandlers)
        {
            const wxString& name = handler->GetName();
            if (!pFilter->excludedCalendars.empty() && CUtil::FindFromList(name, pFilter->excludedCalendars))
                return true;
            if (pFilter->includedCalendars.empty() || CUtil::FindFromList(name, pFilter->includedCalendars))
                found = true;
        }
        return !found;
    }
    const wxString none = _("[None]");
    if (!pFilter->excludedCalendars.empty() && CUtil::FindFromList(none, pFilter->excludedCalendars))
        return true;
    if (pFilter->includedCalendars.empty())
        return false;
    return !CUtil::FindFromList(none, pFilter->includedCalendars);
}

namespace
{
// The texts of the CATEGORIES properties that have a value, in property order; empty texts
// are skipped.
wxArrayString CollectCategories(icalcomponent* component)
{
    wxArrayString categories;
    if (!component)
        return categories;
    for (icalproperty* property = icalcomponent_get_first_property(component, ICAL_CATEGORIES_PROPERTY); property;
         property = icalcomponent_get_next_property(component, ICAL_CATEGORIES_PROPERTY))
    {
        if (!icalproperty_get_value(property))
            continue;
        const wxString text = CUtil::ConvertString(icalproperty_get_categories(property));
        if (!text.empty())
            categories.Add(text);
    }
    return categories;
}

// How one candidate value decides a category filter: 1 shown, -1 hidden, 0 undecided.
int DecideCategory(const wxString& value, const ComponentFilter& filter, const CStringMap& table)
{
    if (!value.empty())
    {
        if (CUtil::FindFromList(value, filter.excludedCategories))
            return -1;
        if (CUtil::FindFromList(value, filter.includedCategories))
            return 1;
    }
    auto english = table.find(value);
    if (english != table.end() && !english->second.empty())
    {
        if (CUtil::FindFromList(english->second, filter.excludedCategories))
            return -1;
        if (CUtil::FindFromList(english->second, filter.includedCategories))
            return 1;
    }
    return 0;
}
}   // namespace

bool CCalendarManager::CheckFilter(ComponentFilter* pFilter, CalendarComponent* pComponent)
{
    return CheckFilter(pFilter, pComponent, _("<Hidden>"));
}

bool CCalendarManager::CheckFilter(ComponentFilter* pFilter, CalendarComponent* pComponent,
                                   const wxString& translatedHidden)
{
    if (!pComponent)
        return false;
    if (!pFilter)
        return true;
    if (CheckFilter(pFilter, pComponent->handlers))
        return false;

    wxArrayString collected;
    if (!pComponent->occurrence)
        collected = CollectCategories(pComponent->component);
    const wxArrayString& categories = pComponent->occurrence ? pComponent->occurrence->categories : collected;
    if (!categories.empty())
    {
        static const wxString hidden = "<Hidden>";
        if (categories.Index(hidden, true) != wxNOT_FOUND || categories.Index(translatedHidden, true) != wxNOT_FOUND)
            return false;
    }
    if (pFilter->includedCategories.empty() && pFilter->excludedCategories.empty())
        return true;

    // The first candidate that decides wins: the calendars' visual categories, then the
    // item's own.
    for (const CCalendarHandler* handler : pComponent->handlers)
    {
        if (const int decision = DecideCategory(handler->GetVisualCategory(), *pFilter, m_CategoryTable))
            return decision > 0;
    }
    for (const wxString& category : categories)
    {
        if (const int decision = DecideCategory(category, *pFilter, m_CategoryTable))
            return decision > 0;
    }
    return pFilter->includedCategories.empty();
}

void CCalendarManager::GetSortedPositions(CalendarComponent* pComponent, int* startIndex, int* endIndex)
{
    *startIndex = -1;
    *endIndex = -1;
    wxDateTime start;
    wxDateTime end;
    bool allDay = false;
    if (!pComponent || !CTimeConverter::GetStartAndEndTimes(pComponent, start, end, allDay, false))
        return;
    if (!start.IsValid())
        start = end;
    if (!end.IsValid())
        end = start;
    int first = start.GetDayOfYear() - 1;
    int last = end.GetDayOfYear() - 1;
    const int everyBucket = (first + c_DayIndexSize - 1) % c_DayIndexSize;
    if ((start.GetYear() < end.GetYear() && first <= last) || end.GetYear() > start.GetYear() + 1)
        last = everyBucket;

    icalrecurrencetype rule;
    if (GetRule(pComponent->component, rule) && rule.freq != ICAL_NO_RECURRENCE)
    {
        if (rule.freq == ICAL_YEARLY_RECURRENCE)
        {
            // A date's day of year differs by one between leap and common years.
            if (first > 0)
                --first;
            if (last < c_DayIndexSize - 1)
                ++last;
        }
        else
        {
            last = everyBucket;
        }
    }
    *startIndex = first;
    *endIndex = last;
}

namespace
{
// What SortByStartTime compares, taken once per item.
struct SortKey
{
    bool hasStart = false;
    bool recurring = false;
    wxLongLong moment;          // the start as milliseconds since 1970
    int minuteOfDay = 0;        // hour * 60 + minute of the local start
    CalendarComponent* component = nullptr;
    mutable bool hasText = false;
    mutable wxString text;      // the brief text, taken when a tie needs it

    const wxString& Text() const
    {
        if (component->occurrence)
            return component->occurrence->briefText;
        if (!hasText)
        {
            text = CUtil::GetBriefText(component->component, false, true);
            hasText = true;
        }
        return text;
    }
};

SortKey MakeSortKey(CalendarComponent* component)
{
    SortKey key;
    key.component = component;
    icalcomponent* ical = component->component;
    if (!ical)
        return key;
    wxDateTime start;
    if (const OccurrenceData* data = component->occurrence.get())
    {
        if (data->hasStart && data->start.IsValid())
        {
            key.hasStart = true;
            key.recurring = data->recurring;
            key.moment = data->start.GetValue();
            key.minuteOfDay = data->minuteOfDay;
        }
        return key;
    }
    else
    {
        if (icaltime_is_null_time(icalcomponent_get_dtstart(ical)))
            return key;
        bool allDay = false;
        start = CTimeConverter::GetStartTime(ical, CTimeConverter::FindTimeZone(component), allDay);
    }
    if (!start.IsValid())
        return key;
    key.hasStart = true;
    key.recurring = CCalendarManager::IsRecurring(ical);
    key.moment = start.GetValue();
    const wxDateTime::Tm tm = start.GetTm();
    key.minuteOfDay = tm.hour * 60 + tm.min;
    return key;
}

int CompareSortKeys(const SortKey& a, const SortKey& b)
{
    if (!a.hasStart && !b.hasStart)
        return a.Text().CmpNoCase(b.Text());
    if (!a.hasStart)
        return -1;
    if (!b.hasStart)
        return 1;
    if (!a.recurring && !b.recurring)
    {
        if (a.moment != b.moment)
            return a.moment < b.moment ? -1 : 1;
        return a.Text().CmpNoCase(b.Text());
    }
    const int difference = a.minuteOfDay - b.minuteOfDay;
    return difference != 0 ? difference : a.Text().CmpNoCase(b.Text());
}

// Sorts the day's items by SortByStartTime, converting each item's start once.
void SortComponents(CComponentArray& array)
{
    if (array.size() < 2)
        return;
    std::vector<SortKey> keys;
    keys.reserve(array.size());
    for (CalendarComponent* component : array)
        keys.push_back(MakeSortKey(component));
    // A stable merge sort: the mixed rule (series by clock time, others by moment) is not a
    // strict weak order, and a merge sort stays within the array whatever the comparison says.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const SortKey& a, const SortKey& b) { return CompareSortKeys(a, b) < 0; });
    for (size_t i = 0; i < keys.size(); ++i)
        array[i] = keys[i].component;
}
}   // namespace

int SortByStartTime(CalendarComponent** a, CalendarComponent** b)
{
    return CompareSortKeys(MakeSortKey(*a), MakeSortKey(*b));
}

// ---- Occurrences ------------------------------------------------------------------------

void CCalendarManager::LoadQuerySettings(const CConfig& config)
{
    m_QuerySettings.showTasksInCalendar = config.ShowTasksInCalendar.Get(wxString(), wxString());
    m_QuerySettings.todoListHideCompleted = config.TodoListHideCompleted.Get(wxString(), wxString());
    m_QuerySettings.todoListHideCanceled = config.TodoListHideCanceled.Get(wxString(), wxString());
}

bool CCalendarManager::IsRecurring(icalcomponent* pIcalComponent)
{
    return pIcalComponent && icalcomponent_get_first_property(pIcalComponent, ICAL_RRULE_PROPERTY);
}

bool CCalendarManager::IsMovable(icalcomponent* pIcalComponent)
{
    if (!pIcalComponent || IsRecurring(pIcalComponent))
        return false;
    return !IsTask(pIcalComponent) || icalcomponent_get_first_property(pIcalComponent, ICAL_DUE_PROPERTY);
}

bool CCalendarManager::GetComponent(CComponentArray& array, const wxDateTime& date, int iFlags,
                                    ComponentFilter* pFilter)
{
    wxDateTime dtGetStart = date;
    wxDateTime dtGetEnd = date;
    if (date.IsValid())
    {
        CUtil::AddDays(dtGetEnd, 1);
        CUtil::ResetTime(dtGetStart);
        CUtil::ResetTime(dtGetEnd);
    }
    const size_t before = array.size();

    if (iFlags & (COMPONENT_QUERY_TODOS | COMPONENT_QUERY_CALENDAR_TODOS))
    {
        const bool taskList = (iFlags & COMPONENT_QUERY_TODOS) != 0;
        for (CalendarComponent* task : m_SortedTodos)
        {
            if (!taskList && !m_QuerySettings.showTasksInCalendar &&
                CUtil::GetXProperty(task->component, "X-TOSKAVELIN-SHOWINCALENDAR").CmpNoCase("1") != 0)
                continue;
            if (!date.IsValid())
            {
                if (CheckFilter(pFilter, task))
                    array.push_back(task);
                continue;
            }
            if (!CheckComponent(dtGetStart, dtGetEnd, task))
                continue;
            if (!taskList)
            {
                const icalproperty_status status = GetComponentStatus(task);
                if ((m_QuerySettings.todoListHideCompleted && status == ICAL_STATUS_COMPLETED) ||
                    (m_QuerySettings.todoListHideCanceled && status == ICAL_STATUS_CANCELLED))
                    continue;
            }
            if ((taskList || m_QuerySettings.todoListHideCompleted) && IsRecurring(task->component))
            {
                // An occurrence before the recorded completion is done.
                wxDateTime completed;
                if (CUtil::GetProperty(task->component, ICAL_COMPLETED_PROPERTY, completed,
                                       CTimeConverter::FindTimeZone(task)) &&
                    completed > date)
                    continue;
            }
            if (CheckFilter(pFilter, task))
                array.push_back(task);
        }
    }

    if ((iFlags & COMPONENT_QUERY_EVENTS) && date.IsValid())
    {
        const CComponentArray* bucket = m_SortedEvents[date.GetDayOfYear() - 1].get();
        if (bucket)
        {
            const QueryDay queryDay = MakeQueryDay(dtGetStart, dtGetEnd);
            const wxString translatedHidden = _("<Hidden>");
            wxDateTime::Tm day = dtGetStart.GetTm();
            const int weekday = day.GetWeekDay();
            const int dayNumber = DayNumber(day);
            for (CalendarComponent* event : *bucket)
            {
                // Most series cannot start an occurrence on most days: they are passed over
                // without working the occurrence out.
                if (event->occurrence && !SieveAllows(*event->occurrence, weekday, day.mday, dayNumber))
                    continue;
                if (CheckComponent(dtGetStart, dtGetEnd, event, &queryDay) &&
                    CheckFilter(pFilter, event, translatedHidden))
                    array.push_back(event);
            }
        }
    }

    if (array.size() > before)
        SortComponents(array);
    return !array.empty();
}

std::shared_ptr<const OccurrenceData> CCalendarManager::MakeOccurrenceData(CalendarComponent* pComponent)
{
    auto data = std::make_shared<OccurrenceData>();
    icalcomponent* component = pComponent->component;
    data->task = IsTask(component);
    CTimeConverter::GetStartAndEndTimes(pComponent, data->start, data->end, data->allDay, false);
    data->hasStart = component && !icaltime_is_null_time(icalcomponent_get_dtstart(component));
    if (data->task && !data->start.IsValid())
        data->start = data->end;
    data->recurring = IsRecurring(component);
    if (data->start.IsValid())
    {
        const wxDateTime::Tm tm = data->start.GetTm();
        data->minuteOfDay = tm.hour * 60 + tm.min;
    }
    icalrecurrencetype rule;
    if (GetRule(component, rule))
    {
        if (rule.interval < 1)
            rule.interval = 1;
        data->rule = std::make_unique<icalrecurrencetype>(rule);
    }
    // The same dates IsExceptionDate compares against.
    for (icalproperty* property = component ? icalcomponent_get_first_property(component, ICAL_EXDATE_PROPERTY)
                                            : nullptr;
         property; property = icalcomponent_get_next_property(component, ICAL_EXDATE_PROPERTY))
    {
        icaltimetype time;
        if (!CTimeConverter::GetValueTime(property, time))
            continue;
        const wxDateTime exception = CTimeConverter::DateTimeFromIcalTime(time, nullptr);
        if (exception.IsValid())
            data->exceptionDays.push_back(DayKey(exception));
    }
    std::sort(data->exceptionDays.begin(), data->exceptionDays.end());
    data->categories = CollectCategories(component);
    data->briefText = CUtil::GetBriefText(component, false, true);
    if (data->rule && !data->task)
        FillDaySieve(*data, component);
    if (data->rule && data->start.IsValid() &&
        (data->rule->freq == ICAL_DAILY_RECURRENCE || data->rule->freq == ICAL_WEEKLY_RECURRENCE ||
         (data->rule->freq == ICAL_MONTHLY_RECURRENCE && !IsWorkingDaySet(*data->rule))))
    {
        wxDateTime::Tm tm = data->start.GetTm();
        data->startDayNumber = DayNumber(tm);
        data->startYear = tm.year;
        data->startMonth = tm.mon;
        data->startMonthDay = tm.mday;
        data->startWeekday = tm.GetWeekDay();
        data->startClockMs = ((tm.hour * 60LL + tm.min) * 60 + tm.sec) * 1000 + tm.msec;
        data->startMidnight = data->start;
        data->startMidnight.ResetTime();
        if (data->allDay && data->end.IsValid())
            data->allDayLength = DifferenceInDays(data->start, data->end);
        if (data->rule->freq == ICAL_WEEKLY_RECURRENCE)
        {
            int adjust = 0;
            int base = 0;
            WeeklyAnchor(component, data->start, adjust, base);
            data->weeklyHits = WeeklyHits(*data->rule, adjust);
            data->weeklyBase = base > 0 ? base - 1 : -1;
        }
        data->dayArithmetic = data->startMidnight.IsValid();
    }
    return data;
}

namespace
{
unsigned int MonthDayRange(int first, int last)
{
    unsigned int mask = 0;
    for (int day = std::max(first, 1); day <= std::min(last, 31); ++day)
        mask |= 1u << day;
    return mask;
}
}   // namespace

// The sieve says on which days the nearest occurrence (CalculateNearestDate) can start. Each
// rule below follows what that routine returns; a test checks the sieve against the full
// occurrence test over two years of days for many kinds of series.
void CCalendarManager::FillDaySieve(OccurrenceData& data, icalcomponent* component)
{
    const icalrecurrencetype& rule = *data.rule;
    if (!data.start.IsValid())
        return;
    // Occurrences must end by the midnight after their start: an all-day one lasting one
    // day, or a timed one ending an hour before midnight (a daylight-saving change moves the
    // clock by an hour).
    if (data.allDay)
    {
        if (!data.end.IsValid() || DifferenceInDays(data.start, data.end) > 1)
            return;
    }
    else
    {
        const wxDateTime::Tm tm = data.start.GetTm();
        const long long length = data.end.IsValid() ? (data.end - data.start).GetSeconds().GetValue() : 0;
        if (length < 0 || tm.hour * 3600LL + tm.min * 60 + tm.sec + length > 23 * 3600LL)
            return;
    }
    wxDateTime::Tm startTm = data.start.GetTm();
    data.startDay = DayNumber(startTm);
    const bool oneByDay = rule.by_day[0] != ICAL_RECURRENCE_ARRAY_MAX && rule.by_day[1] == ICAL_RECURRENCE_ARRAY_MAX;
    switch (rule.freq)
    {
    case ICAL_DAILY_RECURRENCE:
        // Whole intervals of days from the start, the clock kept.
        data.dailyStep = rule.interval;
        data.sieve = true;
        break;
    case ICAL_WEEKLY_RECURRENCE:
    {
        // Whole weeks from the start, then the days the rule names; which weekdays those are
        // where the item is shown is asked of the routine itself: the first week from the
        // start holds every one of them. A week without a match ends on the start's weekday.
        data.weekdays = static_cast<unsigned char>(1u << startTm.GetWeekDay());
        wxDateTime day = data.start;
        CUtil::ResetTime(day);
        for (int i = 0; i < 7; ++i, CUtil::AddDays(day, 1))
        {
            const wxDateTime found = CalculateNearestDate(component, rule, data.start, day);
            if (!found.IsValid())
                return;
            data.weekdays |= static_cast<unsigned char>(1u << found.GetWeekDay());
        }
        // The days looked at are those of the week that whole intervals of weeks from the
        // start lead to; a week between gets none.
        if (rule.interval > 1)
            data.weekStep = rule.interval;
        data.sieve = true;
        break;
    }
    case ICAL_MONTHLY_RECURRENCE:
        if (rule.by_day[0] == ICAL_RECURRENCE_ARRAY_MAX)
        {
            if (rule.by_month_day[0] == -1)
                data.monthDays = MonthDayRange(28, 31);   // the last day of each month
            else
                // The start's day of month, the last day of a month that is shorter.
                data.monthDays = MonthDayRange(std::min<int>(startTm.mday, 28), startTm.mday);
            data.sieve = true;
        }
        else if (oneByDay && !IsWorkingDaySet(rule))
        {
            const int position = icalrecurrencetype_day_position(rule.by_day[0]);
            if (position == -1)
            {
                // The last such weekday: in the last seven days of a month.
                data.weekdays = static_cast<unsigned char>(1u << (WeekdayOf(rule.by_day[0]) - 1));
                data.monthDays = MonthDayRange(22, 31);
                data.sieve = true;
            }
            else if (position >= 1 && position <= 5)
            {
                // The n-th week of a month, on the start's weekday.
                data.weekdays = static_cast<unsigned char>(1u << startTm.GetWeekDay());
                data.monthDays = MonthDayRange((position - 1) * 7 + 1, position * 7);
                data.sieve = true;
            }
        }
        break;
    default:
        break;   // yearly series sit in a few buckets only
    }
}


bool CCalendarManager::PassesDaySieve(const OccurrenceData& data, int weekday, int monthDay, int dayNumber)
{
    return SieveAllows(data, weekday, monthDay, dayNumber);
}

QueryDay CCalendarManager::MakeQueryDay(const wxDateTime& dtGetStart, const wxDateTime& dtGetEnd)
{
    QueryDay day;
    if (!dtGetStart.IsValid() || !dtGetEnd.IsValid())
        return day;
    wxDateTime::Tm tm = dtGetStart.GetTm();
    day.dayNumber = DayNumber(tm);
    day.weekday = tm.GetWeekDay();
    day.dayKey = tm.year * 10000 + (tm.mon + 1) * 100 + tm.mday;
    day.year = tm.year;
    day.month = tm.mon;
    day.monthDay = tm.mday;
    day.midnight = dtGetStart.GetValue();
    const long long c_DayMs = 86400000LL;
    const long long start = dtGetStart.GetValue().GetValue();
    // The toolkit computes dates before 1970 without the zone's rules.
    if (tm.year < 1971 || tm.year > 2100 || tm.hour != 0 || tm.min != 0 || tm.sec != 0 || tm.msec != 0 ||
        dtGetEnd.GetValue().GetValue() - start != c_DayMs || start % 1000 != 0)
        return day;
    // Every seventh midnight of the window, and its last one, has the query day's offset from
    // UTC: no clock change lies between (a change and its return are weeks apart).
    const time_t midnight = static_cast<time_t>(start / 1000);
    struct tm local;
    if (!localtime_r(&midnight, &local))
        return day;
    const long offset = local.tm_gmtoff;
    for (long long days = -QueryDay::c_Window; days <= QueryDay::c_Window + 1;
         days += days == QueryDay::c_Window ? 1 : 7)
    {
        const time_t edge = static_cast<time_t>(midnight + days * 86400);
        if (!localtime_r(&edge, &local) || local.tm_gmtoff != offset || local.tm_hour != 0 || local.tm_min != 0 ||
            local.tm_sec != 0)
            return day;
    }
    day.usable = true;
    return day;
}

namespace
{
int FloorDivide(int value, int divisor)
{
    return value / divisor - (value % divisor < 0 ? 1 : 0);
}

// A local date on the calendar, as the toolkit's date arithmetic moves it.
struct CivilDate
{
    int year = 0;
    int month = 0;   // 0 = January
    int day = 1;

    int DayNumber() const { return CUtil::GetTruncatedJDN(day, month, year); }
    // Months on; the day of month clamped to a shorter month's last day.
    CivilDate PlusMonths(int months) const
    {
        CivilDate result;
        const int total = year * 12 + month + months;
        result.year = FloorDivide(total, 12);
        result.month = total - result.year * 12;
        result.day = std::min<int>(day, wxDateTime::GetNumberOfDays(static_cast<wxDateTime::Month>(result.month),
                                                                  result.year));
        return result;
    }
    // The last day of the month before.
    CivilDate LastDayOfPreviousMonth() const
    {
        CivilDate result = PlusMonths(-1);
        result.day = wxDateTime::GetNumberOfDays(static_cast<wxDateTime::Month>(result.month), result.year);
        return result;
    }
};

// The nearest occurrence of a monthly series (NearestMonthly) on the calendar, as a day
// number; `lowest` and `highest` take in every date it passes through. False: no such month.
bool NearestMonthlyOnDays(const OccurrenceData& data, const QueryDay& day, int& found, int& lowest, int& highest)
{
    const icalrecurrencetype& rule = *data.rule;
    const int interval = Interval(rule);
    const auto weekdayOf = [&day](int dayNumber) { return ((day.weekday + dayNumber - day.dayNumber) % 7 + 7) % 7; };
    const auto visit = [&lowest, &highest](int dayNumber) {
        lowest = std::min(lowest, dayNumber);
        highest = std::max(highest, dayNumber);
    };
    const int months = (day.year * 12 + day.month) - (data.startYear * 12 + data.startMonth);
    CivilDate start;
    start.year = data.startYear;
    start.month = data.startMonth;
    start.day = data.startMonthDay;
    CivilDate result = start.PlusMonths((months / interval) * interval);
    visit(result.DayNumber());
    const int queryDay = day.monthDay;
    if (!HasByDay(rule))
    {
        if (rule.by_month_day[0] == -1)
        {
            if (queryDay > 15)
            {
                result = result.PlusMonths(1);
                visit(result.DayNumber());
            }
            result = result.LastDayOfPreviousMonth();
        }
        found = result.DayNumber();
        return true;
    }
    const short first = rule.by_day[0];
    const int position = icalrecurrencetype_day_position(first);
    if (position == -1 && rule.by_day[1] == ICAL_RECURRENCE_ARRAY_MAX)
    {
        if (queryDay > 15 || interval > 1)
        {
            result = result.PlusMonths(1);
            visit(result.DayNumber());
        }
        const int last = result.LastDayOfPreviousMonth().DayNumber();
        visit(last);
        found = last - ((weekdayOf(last) - (WeekdayOf(first) - 1) + 7) % 7);
        return true;
    }
    for (int attempt = 0; attempt < 12; ++attempt)
    {
        result.day = 1;
        visit(result.DayNumber());
        if (queryDay <= 7 && position != 1 && interval == 1)
        {
            result = result.PlusMonths(-1);
            visit(result.DayNumber());
        }
        const int month = result.month;
        int number = result.DayNumber() + (position - 1) * 7;
        visit(number);
        number += (data.startWeekday - weekdayOf(number) + 7) % 7;
        visit(number);
        // Back to a calendar date: the day is within a few weeks of the first of `month`.
        CivilDate landed = result;
        landed.day = 1;
        int offset = number - landed.DayNumber();
        while (offset < 0)
        {
            landed = landed.PlusMonths(-1);
            offset = number - landed.DayNumber();
        }
        while (true)
        {
            const int length = wxDateTime::GetNumberOfDays(static_cast<wxDateTime::Month>(landed.month), landed.year);
            if (offset < length)
                break;
            offset -= length;
            landed = landed.PlusMonths(1);
        }
        landed.day = offset + 1;
        if (landed.month == month)
        {
            found = number;
            return true;
        }
        result = landed.PlusMonths(-2);
        visit(result.DayNumber());
    }
    return false;
}

// The nearest occurrence of a daily, weekly or monthly series (CalculateNearestDate) worked
// out on day numbers, for a query day whose window keeps one clock offset; false when the
// days it passes through leave the window (the caller then asks CalculateNearestDate).
bool NearestOnDays(const OccurrenceData& data, const QueryDay& day, wxDateTime& occurrence, int& occurrenceDay)
{
    const icalrecurrencetype& rule = *data.rule;
    const int interval = Interval(rule);
    const int days = DaysBetweenMidnights(data.startMidnight.GetValue().GetValue(), day.midnight.GetValue());
    const int first = day.dayNumber - QueryDay::c_Window;
    const int last = day.dayNumber + QueryDay::c_Window;
    int found = 0;
    // PlusDays adds a long span in steps whose days would have to be looked at too.
    const int c_MaxJump = 20000;
    if (rule.freq == ICAL_MONTHLY_RECURRENCE)
    {
        int lowest = day.dayNumber;
        int highest = day.dayNumber;
        if (!NearestMonthlyOnDays(data, day, found, lowest, highest) || lowest < first || highest > last)
            return false;
    }
    else if (rule.freq == ICAL_DAILY_RECURRENCE)
    {
        const int jump = (days / interval) * interval;
        if (jump > c_MaxJump || jump < -c_MaxJump)
            return false;
        found = data.startDayNumber + jump;
    }
    else
    {
        const int weeks = ((days / 7) / interval) * interval * 7;
        if (weeks > c_MaxJump || weeks < -c_MaxJump)
            return false;
        const int jump = data.startDayNumber + weeks;
        if (jump < first)
            return false;
        const int weekday = data.weeklyBase >= 0 ? data.weeklyBase : ((day.weekday + jump - day.dayNumber) % 7 + 7) % 7;
        found = jump;   // no hit in seven days: the jump itself
        int i = 0;
        for (; i < 7; ++i)
        {
            if ((data.weeklyHits & (1u << ((weekday + i) % 7))) && jump + i >= day.dayNumber)
            {
                found = jump + i;
                break;
            }
        }
        // The steps walked (up to seven days past the jump) must lie in the window too.
        if (jump + std::min(i, 7) > last)
            return false;
    }
    if (found < first || found > last)
        return false;
    occurrenceDay = found;
    occurrence = wxDateTime(wxLongLong(day.midnight.GetValue() + (found - day.dayNumber) * 86400000LL +
                                       data.startClockMs));
    return true;
}
}   // namespace

bool CCalendarManager::CheckComponent(const wxDateTime& dtGetStart, const wxDateTime& dtGetEnd,
                                      CalendarComponent* pComponent)
{
    return CheckComponent(dtGetStart, dtGetEnd, pComponent, nullptr);
}

bool CCalendarManager::CheckComponent(const wxDateTime& dtGetStart, const wxDateTime& dtGetEnd,
                                      CalendarComponent* pComponent, const QueryDay* pDay)
{
    pComponent->movedStart = wxDateTime();
    pComponent->duration = wxTimeSpan();
    std::shared_ptr<const OccurrenceData> made;
    const OccurrenceData* data = pComponent->occurrence.get();
    if (!data)
    {
        made = MakeOccurrenceData(pComponent);
        data = made.get();
    }
    const wxDateTime& start = data->start;
    const wxDateTime& end = data->end;
    if (!start.IsValid())
        return false;   // neither a start nor an end
    if (!(dtGetEnd > start))
        return false;
    pComponent->movedStart = start;
    if (end.IsValid())
        pComponent->duration = end - start;

    const wxDateTime& seriesEnd = pComponent->endTime;
    if (seriesEnd.IsValid() && start != dtGetStart)
    {
        if (data->task ? dtGetStart > seriesEnd : !(dtGetStart < seriesEnd))
            return false;
    }

    if (!data->rule)
        return true;
    wxDateTime occurrence;
    int occurrenceDay = 0;
    const bool onDays = pDay && pDay->usable && data->dayArithmetic &&
                        NearestOnDays(*data, *pDay, occurrence, occurrenceDay);
    if (!onDays)
        occurrence = CalculateNearestDate(pComponent->component, *data->rule, start, dtGetStart);
    pComponent->movedStart = occurrence;
    if (!occurrence.IsValid())
    {
        CLog::ErrorArgs("Invalid recurrence in component %s", CUtil::GetGUID(pComponent->component));
        return false;
    }
    if (!(dtGetEnd > occurrence))
        return false;
    if (!data->exceptionDays.empty())
    {
        const int key = onDays && occurrenceDay == pDay->dayNumber ? pDay->dayKey : DayKey(occurrence);
        if (std::binary_search(data->exceptionDays.begin(), data->exceptionDays.end(), key))
            return false;
    }
    if (occurrence == dtGetStart)
        return true;
    // An all-day occurrence lasts as many calendar days as the first one (a day across a
    // daylight-saving change has 23 or 25 hours).
    wxDateTime occurrenceEnd;
    if (!data->allDay)
        occurrenceEnd = occurrence + pComponent->duration;
    else
    {
        const int length = end.IsValid() ? (onDays ? data->allDayLength : DifferenceInDays(start, end)) : 0;
        if (onDays && occurrenceDay + length >= pDay->dayNumber - QueryDay::c_Window &&
            occurrenceDay + length <= pDay->dayNumber + QueryDay::c_Window)
            occurrenceEnd = occurrence + wxTimeSpan::Days(length);
        else
            occurrenceEnd = PlusDays(occurrence, length);
    }
    return data->task ? !(dtGetStart > occurrenceEnd) : dtGetStart < occurrenceEnd;
}

void CCalendarManager::MoveByDays(const wxString& strGuid, int days)
{
    CalendarComponent* found = GetComponent(strGuid);
    if (!found || !found->component)
    {
        CLog::WarningArgs("Unable to find the original component \"%s\"", strGuid);
        return;
    }
    icalcomponent* copy = icalcomponent_new_clone(found->component);
    icaldurationtype shift = icaldurationtype_null_duration();
    shift.is_neg = days < 0 ? 1 : 0;
    shift.days = static_cast<unsigned int>(days < 0 ? -days : days);

    // The kinds to move; both values are read before either is changed, and only values that
    // are there and valid move (an end given as a DURATION keeps it).
    std::vector<icalproperty*> properties;
    if (IsTask(copy))
        properties.push_back(icalcomponent_get_first_property(copy, ICAL_DUE_PROPERTY));
    else
    {
        properties.push_back(icalcomponent_get_first_property(copy, ICAL_DTSTART_PROPERTY));
        properties.push_back(icalcomponent_get_first_property(copy, ICAL_DTEND_PROPERTY));
    }
    std::vector<icaltimetype> moved;
    for (icalproperty* property : properties)
    {
        icaltimetype time = icaltime_null_time();
        if (property && CTimeConverter::GetValueTime(property, time) && icaltime_is_valid_time(time) &&
            !icaltime_is_null_time(time))
            moved.push_back(icaltime_add(time, shift));
        else
            moved.push_back(icaltime_null_time());
    }
    for (size_t i = 0; i < properties.size(); ++i)
    {
        if (icaltime_is_null_time(moved[i]))
            continue;
        // The value alone changes, so a TZID parameter stays as it was.
        icalproperty_set_value(properties[i], moved[i].is_date ? icalvalue_new_date(moved[i])
                                                               : icalvalue_new_datetime(moved[i]));
    }
    (void)AddComponent(copy, found->handlers, ADD_WRITE | ADD_OVERWRITE);
}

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

// The first RELATED-TO as text; empty when there is none.
wxString ParentUid(icalcomponent* component)
{
    wxString parent;
    if (!CUtil::GetProperty(component, ICAL_RELATEDTO_PROPERTY, parent))
        parent.clear();
    return parent;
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
            const wxString parent = ParentUid(todo->component);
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

wxDateTime CCalendarManager::CalculateTaskStartTime(CalendarComponent* pComponent, const wxDateTime& /*dtGetStart*/)
{
    wxDateTime start;
    wxDateTime end;
    bool allDay = false;
    if (!pComponent || !CTimeConverter::GetStartAndEndTimes(pComponent, start, end, allDay, false))
        return start;
    if (!start.IsValid() || !end.IsValid())
        return start;
    const wxDateTime due = CalculateDueTime(pComponent->component, CTimeConverter::FindTimeZone(pComponent));
    if (!due.IsValid())
        return start;
    // All-day dates keep their distance in calendar days, so a daylight-saving change between
    // start and due cannot move the start off midnight.
    if (allDay)
        return PlusDays(due, -DifferenceInDays(start, end));
    return due - (end - start);
}

bool CCalendarManager::HasSubTasks(const wxString& strUID) const
{
    if (strUID.empty())
        return false;
    return std::any_of(m_SortedTodos.begin(), m_SortedTodos.end(), [&](CalendarComponent* todo) {
        return todo && todo->component && ParentUid(todo->component) == strUID;
    });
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
    // the sub-components.
    std::vector<icalcomponent*> valarms;
    for (icalcomponent* valarm = icalcomponent_get_first_component(pComponent->component, ICAL_VALARM_COMPONENT);
         valarm; valarm = icalcomponent_get_next_component(pComponent->component, ICAL_VALARM_COMPONENT))
        valarms.push_back(valarm);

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
    CTimeConverter::GetStartAndEndTimes(pComponent, start, end, allDay, false);
    const bool event = IsEvent(item);

    // An event's alarm older than the hiding limit no longer rings; a task keeps an older
    // dismissal, so an overdue task's alarm rings however old it is.
    wxDateTime floor = CClock::Now();
    CUtil::SubtractDays(floor, alarmManager->GetHideFromAlarmAfterDays());
    if (!ack.IsValid() || (event && ack < floor))
        ack = floor;

    const wxTimeSpan offset = wxTimeSpan::Seconds(duration);
    const wxDateTime base = event ? start : end;
    if (CUtil::TestProperty(icalcomponent_get_first_property(item, ICAL_RRULE_PROPERTY)))
    {
        icalrecurrencetype rule;
        if (!GetRule(item, rule) || !base.IsValid())
            return wxDateTime();
        rule.interval = static_cast<short>(Interval(rule));
        const wxDateTime seriesEnd = CalculateEndTime(item, CTimeConverter::FindTimeZone(pComponent));
        wxDateTime occurrence = CalculateNearestDate(item, rule, base, ack);
        const int weekStartDay = base.GetWeekDay();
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
    CLog::Debug("Alarm time was not set because it is before the ack time.");
    CLog::DateTime(LOG_DEBUG, "Alarm", alarm, false);
    CLog::DateTime(LOG_DEBUG, "Ack", ack, false);
    return wxDateTime();
}

#include "Application/Model/CalendarManager.h"

#include <algorithm>

#include <libical/ical.h>

#include "Application/Core/Clock.h"
#include "Application/Model/CalendarManagerDetail.h"
#include "Application/Model/LocalTime.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Model/Util.h"

using namespace CalendarManagerDetail;

// ---- Recurrence date arithmetic ---------------------------------------------------------

// The shared ones are declared in CalendarManagerDetail.h.
namespace CalendarManagerDetail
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

void TakeRule(OccurrenceData& data, icalrecurrencetype rule)
{
    if (rule.interval < 1)
        rule.interval = 1;
    data.monthlyByDay[0] = rule.by_day[0];
    data.monthlyByDay[1] = rule.by_day[0] == ICAL_RECURRENCE_ARRAY_MAX ? rule.by_day[0] : rule.by_day[1];
    data.monthlyByMonthDay = rule.by_month_day[0];
    const short setPos = FirstSetPos(rule);
    data.monthlySetPos = static_cast<signed char>(setPos == 1 || setPos == -1 ? setPos : 0);
    data.monthlyWorkingDays = IsWorkingDaySet(rule);
    data.hasRule = true;
    data.freq = static_cast<unsigned char>(rule.freq);
    data.interval = rule.interval;
    data.rule = std::make_unique<icalrecurrencetype>(rule);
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

wxDateTime PlusMonths(const wxDateTime& date, int months)
{
    return date + wxDateSpan::Months(months);
}

// Back by the date's day of month: the last day of the previous month.
wxDateTime LastDayOfPreviousMonth(const wxDateTime& date)
{
    return CLocalTime::PlusDays(date, -static_cast<int>(CLocalTime::Fields(date).mday));
}

bool IsLastDayOfMonth(const wxDateTime& date)
{
    const wxDateTime::Tm tm = CLocalTime::Fields(date);
    return tm.mday == wxDateTime::GetNumberOfDays(tm.mon, tm.year);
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

// A date or date-time value of a property with the zone its TZID names (or UTC) attached.
bool ZonedValue(icalproperty* property, icaltimetype& time)
{
    if (!CTimeConverter::GetValueTime(property, time))
        return false;
    if (!time.is_date && !time.zone)
        time.zone = CTimeConverter::GetTimeZoneOfProperty(property);
    return true;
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
    if (!icaltime_is_null_time(stored))
    {
        const wxDateTime::Tm local = CLocalTime::Fields(dtComponentStart);
        if (stored.day != static_cast<int>(local.mday))
            adjust = stored.hour > local.hour ? 1 : (stored.hour < local.hour ? -1 : 0);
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

CWeeklyNearest::CWeeklyNearest(icalcomponent* component, const icalrecurrencetype& rule,
                               const wxDateTime& dtComponentStart)
    : m_Start(dtComponentStart), m_Interval(Interval(rule))
{
    int adjust = 0;
    WeeklyAnchor(component, dtComponentStart, adjust, m_Base);
    m_Hits = WeeklyHits(rule, adjust);
}

wxDateTime CWeeklyNearest::Nearest(const wxDateTime& dtGetStart)
{
    const int days = CCalendarManager::DifferenceInDays(m_Start, dtGetStart);
    const int steps = ((days / 7) / m_Interval) * m_Interval * 7;
    if (!m_HaveWeek || steps != m_Steps)
    {
        m_HaveWeek = true;
        m_Steps = steps;
        m_Aligned = CLocalTime::PlusDays(m_Start, steps);
        m_Weekday = m_Base > 0 ? m_Base : CLocalTime::Fields(m_Aligned).GetWeekDay() + 1;   // 1 = Sunday ... 7 = Saturday
        std::fill(std::begin(m_Known), std::end(m_Known), false);
    }
    // Each day counted from the aligned date, so a clock time that a day skips moves only that
    // day's occurrence; only the days the rule hits are worked out.
    for (int i = 0; i < 7; ++i)
    {
        if (!(m_Hits & (1u << ((m_Weekday - 1 + i) % 7))))
            continue;
        if (!m_Known[i])
        {
            m_Days[i] = i == 0 ? m_Aligned : CLocalTime::PlusDays(m_Aligned, i);
            m_Known[i] = true;
        }
        if (m_Days[i] >= dtGetStart)
            return m_Days[i];
    }
    return m_Aligned;
}

wxDateTime NearestWeekly(icalcomponent* component, const icalrecurrencetype& rule, const wxDateTime& dtComponentStart,
                         const wxDateTime& dtGetStart)
{
    return CWeeklyNearest(component, rule, dtComponentStart).Nearest(dtGetStart);
}

// The first day from the date on, one day at a time in the direction, that is no weekend day.
// A weekend setting that marks every day leaves the date as it is.
wxDateTime SkipWeekendDays(const wxDateTime& date, int direction)
{
    wxDateTime result = date;
    for (int step = 0; step < 7; ++step)
    {
        if (!CUtil::IsWeekend(result))
            return result;
        result = CLocalTime::PlusDays(result, direction);
    }
    return date;
}

wxDateTime NearestMonthly(const icalrecurrencetype& rule, const wxDateTime& dtComponentStart,
                          const wxDateTime& dtGetStart)
{
    const int interval = Interval(rule);
    const wxDateTime::Tm query = CLocalTime::Fields(dtGetStart);
    const wxDateTime::Tm start = CLocalTime::Fields(dtComponentStart);
    const int months = (query.year * 12 + query.mon) - (start.year * 12 + start.mon);
    wxDateTime result = PlusMonths(dtComponentStart, (months / interval) * interval);
    const int queryDay = query.mday;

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
        const int lastWeekday = CLocalTime::Fields(result).GetWeekDay();
        const int weekday = WeekdayOf(first) - 1;
        return CLocalTime::PlusDays(result, -((lastWeekday - weekday + 7) % 7));
    }

    if (IsWorkingDaySet(rule))
    {
        if (FirstSetPos(rule) == 1 || position == 1)
        {
            result.SetDay(1);
            result = SkipWeekendDays(result, 1);
        }
        else if (FirstSetPos(rule) == -1 || position == -1)
        {
            if (queryDay > 15)
                result = PlusMonths(result, 1);
            result = LastDayOfPreviousMonth(result);
            result = SkipWeekendDays(result, -1);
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
        // One step from the first of the month, so a clock time that a day skips moves only
        // that day.
        const wxDateTime week = CLocalTime::PlusDays(result, (position - 1) * 7);
        result = CLocalTime::PlusDays(result, (position - 1) * 7 + (startWeekday - week.GetWeekDay() + 7) % 7);
        if (result.GetMonth() == month)
            return result;
        result = PlusMonths(result, -2);
    }
    return wxDateTime();
}

}   // namespace CalendarManagerDetail

// ---- Stepping a series from date to date ---------------------------------------------------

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
        return CLocalTime::PlusDays(dtComponentStart, (days / interval) * interval);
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
        return CLocalTime::PlusDays(dtComponentStart, interval);
    case ICAL_YEARLY_RECURRENCE:
        return RestoreClampedDay(pIcalComponent, type, dtComponentStart,
                                 dtComponentStart + wxDateSpan::Years(interval));
    case ICAL_WEEKLY_RECURRENCE:
    {
        if (!HasByDay(type))
            return CLocalTime::PlusDays(dtComponentStart, 7 * interval);
        // The weekday as BYDAY means it: the local one for an all-day or floating item, else
        // the one in the zone its times name (UTC for a UTC start).
        int weekday = 0;
        icaltimezone* zone = bAllDayEvent ? nullptr : CTimeConverter::CheckForTimeZone(pIcalComponent);
        if (zone)
        {
            const icaltimetype utc = CTimeConverter::IcalTimeFromDateTime(dtComponentStart, false, nullptr);
            weekday = icaltime_day_of_week(icaltime_convert_to_zone(utc, zone));
        }
        else
        {
            weekday = CLocalTime::Fields(dtComponentStart).GetWeekDay() + 1;
        }
        wxDateTime date = dtComponentStart;
        for (int step = 0; step < 7; ++step)
        {
            weekday = weekday % 7 + 1;
            date = CLocalTime::PlusDays(date, 1);
            if ((weekday - 1) % 7 == ((weekStartDay % 7) + 7) % 7 && interval > 1)
                date = CLocalTime::PlusDays(date, 7 * (interval - 1));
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
    const int weekStartDay = CLocalTime::Fields(dtCurrent).GetWeekDay();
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

bool CCalendarManager::IsExceptionDate(icalcomponent* pIcalComponent, const wxDateTime& dtStart)
{
    if (!pIcalComponent || !dtStart.IsValid())
        return false;
    // A series of dates matches its exceptions by the date each names (as the day query does).
    const bool byDate = CTimeConverter::IsAllDay(pIcalComponent);
    wxDateTime::Tm day;   // the fields of dtStart, read at the first exception
    bool dayRead = false;
    for (icalproperty* property = icalcomponent_get_first_property(pIcalComponent, ICAL_EXDATE_PROPERTY); property;
         property = icalcomponent_get_next_property(pIcalComponent, ICAL_EXDATE_PROPERTY))
    {
        icaltimetype time;
        if (!ZonedValue(property, time))
            continue;
        if (byDate)
            time.is_date = 1;
        const wxDateTime exception = CTimeConverter::DateTimeFromIcalTime(time, nullptr);
        if (!exception.IsValid())
            continue;
        if (!dayRead)
        {
            day = CLocalTime::Fields(dtStart);
            dayRead = true;
        }
        const wxDateTime::Tm named = CLocalTime::Fields(exception);
        if (named.mday == day.mday && named.mon == day.mon && named.year == day.year)
            return true;
    }
    return false;
}

int CCalendarManager::DifferenceInDays(const wxDateTime& dtFrom, const wxDateTime& dtTo)
{
    return CUtil::DifferenceInDays(dtFrom, dtTo);
}

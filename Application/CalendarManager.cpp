/*
 * Keeps calendar items by UID and works out when repeating ones occur and when their series end.
 * AddComponent prepares a record without the lock, then stages it in m_NewComponents under
 * m_NewComponentsGuard, merging it with a record already staged under that UID. Staged records are
 * replaced by changed copies and the old ones retired, because another thread may still be reading
 * them. Overrides of single occurrences queue an exception, which FlushComponents writes into the
 * stored series before it frees the retired records. The date functions take one occurrence and a
 * rule, so callers walk a series by feeding each result back in.
 */
#include "CalendarManager.h"

#include <algorithm>
#include <cmath>

#include <libical/ical.h>

#include "Clock.h"
#include "Log.h"
#include "PluginManager.h"
#include "TimeConverter.h"
#include "Util.h"

// ---- Recurrence date arithmetic ---------------------------------------------------------

namespace
{
// Callers divide by the result, so an interval of 0 or less from a file has to become 1 here.
int Interval(const icalrecurrencetype& rule)
{
    return rule.interval < 1 ? 1 : rule.interval;
}

// libical ends its BY arrays with ICAL_RECURRENCE_ARRAY_MAX, so that value in the first slot means
// the rule has no BYDAY part.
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
    // The size test comes first because a completely filled array has no end marker to stop at.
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
    // WeekdayOf drops any position, so 1MO,1TU,1WE,1TH,1FR passes as well as MO,TU,WE,TH,FR.
    // Entries after the fifth are not looked at, and the same days in another order fail.
    for (int i = 0; i < 5; ++i)
    {
        if (rule.by_day[i] == ICAL_RECURRENCE_ARRAY_MAX || WeekdayOf(rule.by_day[i]) != ICAL_MONDAY_WEEKDAY + i)
            return false;
    }
    return true;
}

// Without BYSETPOS this is the array's end marker, which is neither 1 nor -1, so callers can
// compare the result directly.
short FirstSetPos(const icalrecurrencetype& rule)
{
    return rule.by_set_pos[0];
}

// The toolkit keeps the day of month of a date span's sum in 16 bits, so a span of more than
// about 65,000 days comes out wrong; long spans are added in steps.
wxDateTime PlusDays(const wxDateTime& date, int days)
{
    // For example 45,000 days are added as 20,000 + 20,000 + 5,000. The loops leave a rest between
    // -step and step, which the last line adds.
    const int step = 20000;
    wxDateTime result = date;
    for (; days > step; days -= step)
        result += wxDateSpan::Days(step);
    for (; days < -step; days += step)
        result -= wxDateSpan::Days(step);
    return result + wxDateSpan::Days(days);
}

// The day is clamped to the length of the target month: 31 January plus one month is 28 or 29
// February. RestoreClampedDay undoes this for a series that goes on from there.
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

// The day of month a monthly or yearly series is meant to fall on: its BYMONTHDAY, else the
// day of its start (the due date of a task without start); 0 when the component has neither.
int AnchorDay(icalcomponent* component, const icalrecurrencetype& rule)
{
    // A BYMONTHDAY counted from the end of the month, such as -1, gives 0. RestoreClampedDay then
    // changes nothing, since 0 is never greater than a day of the month.
    if (rule.by_month_day[0] != ICAL_RECURRENCE_ARRAY_MAX)
        return rule.by_month_day[0] > 0 ? rule.by_month_day[0] : 0;
    if (!component)
        return 0;
    icaltimetype start = icalcomponent_get_dtstart(component);
    if (icaltime_is_null_time(start) && icalcomponent_get_first_property(component, ICAL_DUE_PROPERTY))
        start = icalcomponent_get_due(component);
    return icaltime_is_null_time(start) ? 0 : start.day;
}

// Stepping from one occurrence to the next clamps the 31st to the 30th, or 29 February to the
// 28th; without this the series would stay on the clamped day for ever after. When `from` was
// clamped (it lies on the last day of its month, before the series' own day), the next
// occurrence gets the series' day back where its month has it.
wxDateTime RestoreClampedDay(icalcomponent* component, const icalrecurrencetype& rule, const wxDateTime& from,
                             wxDateTime next)
{
    // Clamping always leaves a date on the last day of its month, so a date anywhere else was not
    // clamped and needs no repair.
    if (!next.IsValid() || !IsLastDayOfMonth(from))
        return next;
    const int anchor = AnchorDay(component, rule);
    // A series on the 31st that was clamped to 28 February steps to 28 March. The anchor 31 is
    // past both days and March has 31 days, so the result becomes 31 March. From 31 March to 30
    // April the anchor is not past the 31st, so the 30th stays.
    if (anchor > static_cast<int>(from.GetDay()) && anchor > static_cast<int>(next.GetDay()) &&
        anchor <= static_cast<int>(wxDateTime::GetNumberOfDays(next.GetMonth(), next.GetYear())))
        next.SetDay(static_cast<wxDateTime::wxDateTime_t>(anchor));
    return next;
}

// About 1,000 years: no date the program shows lies further away.
const long long c_MaxSpanDays = 366000;

// The limiting is done in 64 bits before the cast, so a limit that fits an int guarantees that the
// result fits too.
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
    // On false the rule is left as it was, so callers must test the result before reading it. An
    // RRULE property without a value counts as no rule.
    icalproperty* property = component ? icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY) : nullptr;
    if (!property || !icalproperty_get_value(property))
        return false;
    rule = icalproperty_get_rrule(property);
    return true;
}

// Jumps from the start by whole periods of interval weeks to the last one not past the query date,
// then looks through seven days for the first BYDAY weekday that is not before dtGetStart. A query
// before the start gives a negative day count, and the divisions then round toward the start.
wxDateTime NearestWeekly(icalcomponent* component, const icalrecurrencetype& rule, const wxDateTime& dtComponentStart,
                         const wxDateTime& dtGetStart)
{
    const int interval = Interval(rule);
    // The stored clock of the start (its own zone), or of the due time of a task.
    icaltimetype stored = component ? icalcomponent_get_dtstart(component) : icaltime_null_time();
    const bool task = IsTask(component);
    if (task && icalcomponent_get_first_property(component, ICAL_DUE_PROPERTY))
    {
        icaltimetype due = icalcomponent_get_due(component);
        if (icaltime_is_valid_time(due) && !icaltime_is_null_time(due))
            stored = due;
    }
    // BYDAY names weekdays of the component's zone; when the shown date differs from the
    // stored one, the weekdays move by one.
    int adjust = 0;
    // A start stored at 23:00 on the 5th but shown at 01:00 on the 6th has 23 > 1, so adjust is 1
    // and a BYDAY Monday is looked for on the shown Tuesday. Stored at 01:00 and shown at 23:00
    // the day before gives -1.
    if (!icaltime_is_null_time(stored) && stored.day != static_cast<int>(dtComponentStart.GetDay()))
    {
        const int localHour = dtComponentStart.GetHour();
        adjust = stored.hour > localHour ? 1 : (stored.hour < localHour ? -1 : 0);
    }

    // With 24 days and an interval of 2, 24 / 7 is 3 weeks, cut to 2, so the walk begins 14 days
    // after the start. Cutting to the interval keeps the walk inside weeks that belong to the
    // series.
    const int days = CCalendarManager::DifferenceInDays(dtComponentStart, dtGetStart);
    wxDateTime result = PlusDays(dtComponentStart, ((days / 7) / interval) * interval * 7);

    int weekday = result.GetWeekDay() + 1;   // 1 = Sunday ... 7 = Saturday
    // For a task the count begins at the weekday of the stored date in its own zone. The walk
    // starts whole weeks away from the task's date, so that weekday still fits its first day, and
    // the shift must not be applied a second time.
    if (task && !icaltime_is_null_time(stored))
    {
        weekday = icaltime_day_of_week(stored);
        adjust = 0;
    }
    for (int i = 0; i < 7; ++i)
    {
        for (int n = 0; n < ICAL_BY_DAY_SIZE && rule.by_day[n] != ICAL_RECURRENCE_ARRAY_MAX; ++n)
        {
            const int byDay = WeekdayOf(rule.by_day[n]);
            // Both sides count Sunday as 0. The added 7 keeps the left side from going negative:
            // Sunday with adjust -1 gives (1 - 1 - 1 + 7) % 7 = 6, a Saturday.
            if ((byDay - 1 + adjust + 7) % 7 == (weekday - 1 + i) % 7 && result >= dtGetStart)
                return result;
        }
        result = PlusDays(result, 1);
    }
    // No weekday matched, so the seven days of the walk are taken back. The result is the period's
    // first date, which can lie before dtGetStart.
    return PlusDays(result, -7);
}

// Steps to the query's month in multiples of the interval, then picks the day by the kind of rule:
// a plain day, the last day, the last weekday, the first or last working day, or the n-th weekday.
// The query's day of month also decides between this month and the one before, and
// CalculateNextDate chooses its probe days to suit these tests.
wxDateTime NearestMonthly(const icalrecurrencetype& rule, const wxDateTime& dtComponentStart,
                          const wxDateTime& dtGetStart)
{
    const int interval = Interval(rule);
    // Months are counted across years: November 2023 to February 2024 is 3. With an interval of 2
    // that is cut to 2, so the step ends in January 2024.
    const int months = (dtGetStart.GetYear() * 12 + dtGetStart.GetMonth()) -
                       (dtComponentStart.GetYear() * 12 + dtComponentStart.GetMonth());
    wxDateTime result = PlusMonths(dtComponentStart, (months / interval) * interval);
    const int queryDay = dtGetStart.GetDay();

    if (!HasByDay(rule))
    {
        if (rule.by_month_day[0] == -1)
        {
            // LastDayOfPreviousMonth goes back a month, so a query in the second half adds one
            // first. A query on 20 March gives 31 March, and one on 10 March gives the last day of
            // February.
            if (queryDay > 15)
                result = PlusMonths(result, 1);
            result = LastDayOfPreviousMonth(result);
        }
        return result;
    }

    const short first = rule.by_day[0];
    // The position is the number before the weekday: 2 for 2WE, -1 for -1FR and 0 for a plain
    // weekday.
    const int position = icalrecurrencetype_day_position(first);
    // With an interval above 1 the month reached is always kept, whatever the query's day, because
    // the month before it would not belong to the series.
    if (position == -1 && rule.by_day[1] == ICAL_RECURRENCE_ARRAY_MAX)
    {
        // The last such weekday of the month.
        if (queryDay > 15 || interval > 1)
            result = PlusMonths(result, 1);
        result = LastDayOfPreviousMonth(result);
        const int lastWeekday = result.GetWeekDay();
        const int weekday = WeekdayOf(first) - 1;
        // If the month ends on a Friday (5) and the rule wants Monday (1), (5 - 1 + 7) % 7 = 4
        // days back is the last Monday.
        return PlusDays(result, -((lastWeekday - weekday + 7) % 7));
    }

    if (IsWorkingDaySet(rule))
    {
        // The first working day can be written as BYSETPOS=1 or as 1MO,1TU and so on, and both
        // forms are accepted. Starting at the 1st and skipping weekends forward cannot leave the
        // month.
        if (FirstSetPos(rule) == 1 || position == 1)
        {
            result.SetDay(1);
            while (CUtil::IsWeekend(result))
                result = PlusDays(result, 1);
        }
        else if (FirstSetPos(rule) == -1 || position == -1)
        {
            // Same choice of month as for the last day: the second half of a month asks for its
            // own last working day, the first half for that of the month before.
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
    // A month may have no fifth such weekday, so up to twelve months are tried. An invalid date
    // tells the caller that none of them fitted.
    for (int attempt = 0; attempt < 12; ++attempt)
    {
        result.SetDay(1);
        // In the first week of a month the second or a later such weekday has not come yet, so the
        // nearest one is looked for in the month before. CalculateNextDate probes with the 8th to
        // avoid this step.
        if (queryDay <= 7 && position != 1 && interval == 1)
            result = PlusMonths(result, -1);
        // Remembered before the days are added, so that running over into the next month can be
        // noticed below.
        const wxDateTime::Month month = result.GetMonth();
        result = PlusDays(result, (position - 1) * 7);
        // For the second Tuesday of a month whose 1st is a Friday, the line above gives the 8th,
        // also a Friday. (2 - 5 + 7) % 7 = 4 more days give the 12th.
        result = PlusDays(result, (startWeekday - result.GetWeekDay() + 7) % 7);
        if (result.GetMonth() == month)
            return result;
        // The result has run into the following month, so two months back is the month before the
        // one just tried.
        result = PlusMonths(result, -2);
    }
    return wxDateTime();
}
}

// Finds an occurrence near dtGetStart, not strictly on or after it: daily and monthly rules can
// answer with an earlier date. Callers that need a later one must compare, as CalculateNextDate
// does.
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
        // From 1 March every 3 days, a query on 9 March is 8 days on. That is cut to 6 and gives 7
        // March.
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
        // Rounding comes before the cut to the interval: 3.6 years become 4, and with an interval
        // of 3 the result is 3 years after the start.
        return dtComponentStart + wxDateSpan::Years((rounded / interval) * interval);
    }
    default:
        return dtComponentStart;
    }
}

// Here dtComponentStart is the current occurrence, and the result is the one after it. COUNT,
// UNTIL and exception dates are not looked at. An invalid result means there is no next date or
// the rule's frequency is not handled.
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
                // An occurrence late on Monday in UTC can already be Tuesday in the item's zone,
                // and BYDAY means the zone's day. Only the starting weekday is converted; the date
                // itself stays as it was passed in.
                const icaltimetype utc = CTimeConverter::IcalTimeFromDateTime(dtComponentStart, false, nullptr);
                weekday = icaltime_day_of_week(icaltime_convert_to_zone(utc, zone));
            }
        }
        wxDateTime date = dtComponentStart;
        for (int step = 0; step < 7; ++step)
        {
            // The weekday and the date move on together, so any offset between the zone's weekday
            // and the local one is kept through the walk. After 7 (Saturday) comes 1 (Sunday).
            weekday = weekday % 7 + 1;
            date = PlusDays(date, 1);
            // Reaching the first day of a new week skips the weeks the interval leaves out. With
            // MO,FR, an interval of 2 and weeks starting on Monday, a Friday is followed by the
            // Monday 3 + 7 = 10 days later. Whole weeks leave the weekday unchanged. The modulo
            // arithmetic brings any weekStartDay, even a negative one, into 0 to 6.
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
        // The probe day steers NearestMonthly: the 16th passes its "> 15" tests, so the end of the
        // probed month is taken, and the 8th passes its "<= 7" test, so the month is not moved
        // back. These days exist in every month, so adding months below cannot clamp the probe.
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
            // Only a rule on a plain day of the month can have been clamped. The other kinds work
            // out their day afresh for each month.
            if (!HasByDay(type) && type.by_month_day[0] != -1)
                result = RestoreClampedDay(pIcalComponent, type, dtComponentStart, result);
            // An invalid date or the current occurrence itself is no progress, so the probe moves
            // on by another interval. After twelve tries the last result is returned as it is.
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

// Walks on from dtCurrent to the first occurrence that is neither past nor an exception date. If
// dtCurrent already qualifies it is returned unchanged. The end of the series plays no part here.
wxDateTime CCalendarManager::CalculateNextDateFromToday(icalcomponent* pIcalComponent,
                                                        const icalrecurrencetype& type,
                                                        const wxDateTime& dtCurrent, bool bIsDate)
{
    if (!dtCurrent.IsValid())
        return wxDateTime();
    const wxDateTime now = CClock::Now();
    // Weeks are counted from the weekday of the first occurrence passed in. It is fixed before the
    // loop, so the weeks an interval skips stay the same while current moves.
    const int weekStartDay = dtCurrent.GetWeekDay();
    wxDateTime current = dtCurrent;
    while (IsExceptionDate(pIcalComponent, current) || current < now)
    {
        const wxDateTime next = CalculateNextDate(pIcalComponent, type, current, weekStartDay, bIsDate);
        // A result that does not move forward would keep this loop running for ever, so it counts
        // as having no next date.
        if (!next.IsValid() || next <= current)
            return wxDateTime();
        current = next;
    }
    return current;
}

// Returns when the whole series is over, or a later bound for some rules. An invalid date has two
// meanings: the series is endless, or the component has no usable time at all.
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
        // Without an end the item ends when it starts. An all-day event then gets one day, as does
        // one whose end equals its start, so that it covers a span of time.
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

    // COUNT takes precedence: UNTIL is read only when there is no positive count.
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
            // Zone shifts aside, an event with UNTIL on 10 March at 12:00 ends at midnight on 11
            // March, and one with UNTIL on 10 March at 00:00 ends at that same midnight. A task
            // gives the midnight of 10 March in both cases.
            end.ResetTime();
        }
        return end;
    }

    // A calendar file may hold any COUNT: the spans are computed wide and capped far beyond
    // any date shown, so a huge count cannot overflow or make the walk below run for ever.
    const long long count = rule.count;
    // The first occurrence is part of COUNT, so there is one step fewer than occurrences. The
    // product is taken in 64 bits because count is a long long.
    const long long steps = (count - 1) * interval;
    switch (rule.freq)
    {
    case ICAL_DAILY_RECURRENCE:
        return PlusDays(end, Capped(steps, c_MaxSpanDays));
    case ICAL_YEARLY_RECURRENCE:
        // 366000 / 366 limits the span to 1,000 years.
        return end + wxDateSpan::Years(Capped(steps, c_MaxSpanDays / 366));
    case ICAL_MONTHLY_RECURRENCE:
    {
        // A bound: the first day of the month after the last occurrence.
        wxDateTime bound = PlusMonths(end, Capped(steps + 1, c_MaxSpanDays / 31));
        // With an end on 31 January, an interval of 1 and a count of 3, three months are added and
        // the day set to 1, giving 1 April, just after the March occurrence. The exact day of the
        // last occurrence is not needed, so rules on weekdays or month ends need no special
        // treatment.
        bound.SetDay(1);
        return bound;
    }
    case ICAL_WEEKLY_RECURRENCE:
    {
        // Counts distinct weekdays, so a day named twice in BYDAY counts once. The walk below also
        // counts a matching day once, and the two must agree for the skipping to be right.
        int weekdays = 0;
        for (int weekday = ICAL_SUNDAY_WEEKDAY; weekday <= ICAL_SATURDAY_WEEKDAY; ++weekday)
            weekdays += RuleHasWeekday(rule, weekday) ? 1 : 0;
        // Without BYDAY (a task with only a due date) one occurrence per interval weeks.
        if (weekdays == 0)
            return PlusDays(end, Capped(steps * 7, c_MaxSpanDays));
        // Whole periods of interval weeks each hold one occurrence per BYDAY weekday and leave
        // the walk where it began, so they are skipped before walking the rest day by day.
        const long long periods = (count - 1) / weekdays;
        // The limit also keeps the product cast to int below from exceeding c_MaxSpanDays.
        const long long maxPeriods = c_MaxSpanDays / (7LL * interval);
        if (periods > maxPeriods)
            return PlusDays(end, static_cast<int>(maxPeriods * 7 * interval));
        end = PlusDays(end, static_cast<int>(periods * 7 * interval));
        const long long remaining = count - periods * weekdays;
        int weekday = end.GetWeekDay();
        long long counted = 0;
        // The day the walk begins on is tested before the first step. What remains is between 1
        // and the number of weekdays, so the day is found within the first seven.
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

// Compares the calendar day only, so an EXDATE hides an occurrence on that day whatever its time.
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

// Counts calendar days, not spans of 24 hours: 23:00 to 01:00 the next day is 1. The result is
// negative when dtTo is earlier, and 0 when either date is invalid, which looks the same as the
// same day.
int CCalendarManager::DifferenceInDays(const wxDateTime& dtFrom, const wxDateTime& dtTo)
{
    if (!dtFrom.IsValid() || !dtTo.IsValid())
        return 0;
    // Copies, because ResetTime changes the object it is called on.
    wxDateTime from = dtFrom;
    wxDateTime to = dtTo;
    from.ResetTime();
    to.ResetTime();
    const long long milliseconds = (to - from).GetMilliseconds().GetValue();
    // A day on which the clocks change has 23 or 25 hours between its midnights. 23 hours give
    // 0.958 and 25 hours 1.041, and adding 0.5 before the floor makes both 1. A backward span of
    // 23 hours gives -1 in the same way.
    return static_cast<int>(std::floor((milliseconds / 86400) / 1000.0 + 0.5));
}

// ---- Component store --------------------------------------------------------------------

namespace
{
// Put on an override and on its series, by HandleRecurrenceId and AddException.
const char* const c_ReadOnlyProperty = "X-TOSKAVELIN-READONLY";

// The text of the first property of the kind; empty when there is none.
wxString PropertyText(icalcomponent* component, icalproperty_kind kind)
{
    wxString text;
    CUtil::GetProperty(component, kind, text);
    return text;
}

// Compares pointers only and does not touch the handler itself.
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
    // If both records hold the same component it must survive, since it is kept just below.
    if (existing->component && existing->component != added->component)
        icalcomponent_free(existing->component);
    existing->component = added->component;
    // Ownership moves to the existing record. The added one still has its flags and handlers,
    // which MergeComponent reads afterwards. The calendars are left to the caller.
    added->component = nullptr;
    existing->flags = added->flags;
    existing->duration = added->duration;
    existing->endTime = added->endTime;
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

// Each record owns its alarm objects, so they are copied one by one and not shared. The other
// record must be a different one, because its alarms are read after this list is emptied.
void CalendarComponent::CopyAlarms(const CalendarComponent& other)
{
    alarms.clear();
    for (const auto& alarm : other.alarms)
        alarms.push_back(std::make_unique<CalendarComponentAlarm>(*alarm));
}

CCalendarManager::CCalendarManager(CPluginManager* pPluginManager) : m_pPluginManager(pPluginManager)
{
    // The buckets start out as null pointers. AddToDayIndex creates one when its day first gets an
    // event, so readers have to test for null.
    m_SortedEvents.resize(c_DayIndexSize);
}

CCalendarManager::~CCalendarManager()
{
    // An empty name means all calendars, and true deletes the handlers as well.
    Clear(wxString(), true);
}

// Frees the libical component along with the record. Maps and the day index hold plain pointers,
// so the caller must take the record out of them.
void CCalendarManager::FreeComponent(CalendarComponent* pComponent)
{
    if (!pComponent)
        return;
    if (pComponent->component)
        icalcomponent_free(pComponent->component);
    delete pComponent;
}

// Takes ownership of a component that is not null, whatever the result: it is staged, merged, or
// freed before returning false. The caller must not use the pointer afterwards. True means the
// item was taken in, not that it won over an older copy.
bool CCalendarManager::AddComponent(icalcomponent* pIcalComponent, const CHandlerArray& arrayHandlers, int iFlags)
{
    if (!pIcalComponent)
        return false;
    m_LastAddTime.store(CClock::NowSeconds(), std::memory_order_relaxed);

    if (CLog::IsEnabled(LOG_DEBUG))
        LogAddedComponent(pIcalComponent);

    // This has to run before the UID is read below, because it gives an override a UID of its own.
    // Under the UID of the series the override would be merged with the series itself.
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
    // The rule is normalized before the series end is calculated, because CalculateEndTime reads
    // the changed rule: a weekly rule may only now have got its weekday.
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
        // MergeComponent deletes the record it is given as the addition, so ownership is released
        // to it.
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

// Makes a deep copy of the component and alarms, while the handler pointers are shared. The caller
// owns the copy, and FreeComponent is the way to release it.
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
    return copy;
}

// Call with m_NewComponentsGuard held. The record stays readable until the next flush or a full
// Clear frees it.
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

// Changes the component in place so that the date functions meet fewer kinds of rule. It has to
// run before the record is staged, while no other thread can see it.
void CCalendarManager::NormalizeComponent(CalendarComponent* pComponent)
{
    icalcomponent* component = pComponent->component;
    icalproperty* rruleProperty = icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY);
    icalvalue* rruleValue = rruleProperty ? icalproperty_get_value(rruleProperty) : nullptr;
    if (rruleValue && icalvalue_isa(rruleValue) != ICAL_NO_VALUE)
    {
        icalrecurrencetype rule = icalproperty_get_rrule(rruleProperty);
        // Only the two branches below write the rule back. Elsewhere a bad interval stays in the
        // component, and Interval() corrects it on reading.
        if (rule.interval < 1)
            rule.interval = 1;
        const bool hasByDay = rule.by_day[0] != ICAL_RECURRENCE_ARRAY_MAX;
        if (rule.freq == ICAL_YEARLY_RECURRENCE && hasByDay)
        {
            // Yearly rules on a weekday (the 1st Sunday of March) are answered as monthly ones.
            rule.freq = ICAL_MONTHLY_RECURRENCE;
            // Every 2 years becomes every 24 months. NearestMonthly counts months from the start,
            // so the occurrences stay in the starting month.
            rule.interval = static_cast<short>(rule.interval * 12);
            icalproperty_set_rrule(rruleProperty, rule);
        }
        else if (rule.freq == ICAL_WEEKLY_RECURRENCE && !hasByDay)
        {
            // A task with only a due date has no start to take a weekday from and keeps its rule
            // without BYDAY. CalculateNextDate and CalculateEndTime handle that case themselves.
            const icaltimetype start = icalcomponent_get_dtstart(component);
            if (!icaltime_is_null_time(start))
            {
                const wxDateTime moment =
                    CTimeConverter::DateTimeFromIcalTime(start, CTimeConverter::FindTimeZone(pComponent));
                if (moment.IsValid())
                {
                    // A UTC start takes its weekday in UTC, because CalculateNextDate also reads
                    // BYDAY in the zone the times name.
                    const wxDateTime::WeekDay day =
                        moment.GetWeekDay(icaltime_is_utc(start) ? wxDateTime::UTC : wxDateTime::Local);
                    rule.by_day[0] = static_cast<short>(day + 1);   // libical: Sunday 1 ... Saturday 7
                    // The end marker must follow the new entry, or the loops over BYDAY would read
                    // on into the next slots.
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
            // With only a first name, the joining blank would be left at the end.
            summary.Trim(true);
            icalcomponent_set_summary(component, summary.utf8_str());
        }
    }
}

// A staged record hides the stored one of the same UID, so callers see the newest data before it
// is flushed. The record still belongs to the manager, and a staged one may be replaced and then
// freed by the next flush, so the pointer must not be kept beyond that.
CalendarComponent* CCalendarManager::GetComponent(const wxString& strGUID)
{
    std::lock_guard<std::recursive_mutex> lock(m_NewComponentsGuard);
    auto staged = m_NewComponents.find(strGUID);
    if (staged != m_NewComponents.end())
        return staged->second;
    auto stored = m_Components.find(strGUID);
    return stored == m_Components.end() ? nullptr : stored->second;
}

// Turns an override of one occurrence into an item of its own and arranges for the series to leave
// that date out. The series is named by RELATED-TO when present, else by the override's own UID.
bool CCalendarManager::HandleRecurrenceId(icalcomponent* pIcalComponent)
{
    icalproperty* recurrenceId = icalcomponent_get_first_property(pIcalComponent, ICAL_RECURRENCEID_PROPERTY);
    if (!recurrenceId)
        return true;
    wxString masterUid = PropertyText(pIcalComponent, ICAL_RELATEDTO_PROPERTY);
    if (masterUid.empty())
        masterUid = CUtil::GetGUID(pIcalComponent);
    const char* ridText = icalproperty_get_value_as_string(recurrenceId);
    // libical returns the text in a temporary buffer of its own, so it is copied at once.
    const wxString rid = ridText ? wxString::FromUTF8(ridText) : wxString();
    CLog::DebugArgs("Created an exception for event \"%s\" on %hs", masterUid, rid);
    // An override of series "abc" for 20240305T090000Z gets the UID "abc20240305T090000Z". The
    // same override arriving again gives the same UID and so meets its earlier copy.
    icalcomponent_set_uid(pIcalComponent, (masterUid + rid).utf8_str());

    std::lock_guard<std::recursive_mutex> lock(m_NewComponentsGuard);
    auto staged = m_NewComponents.find(masterUid);
    const bool isStaged = staged != m_NewComponents.end();
    // Without a known series there is nothing to exclude, and the override is kept as an ordinary
    // item under its new UID.
    if (!isStaged && m_Components.find(masterUid) == m_Components.end())
    {
        CLog::WarningArgs("Unable to find the original component \"%s\"", masterUid);
        return true;
    }

    CUtil::SetXProperty(pIcalComponent, c_ReadOnlyProperty, "1");
    // An override happens once, so a repeat rule sent along with it must go. Removing a property
    // does not free it, and the search starts anew each time because the one found is gone.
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
    // The queue needs its own copy, because the original belongs to the override's component,
    // which may be freed before the flush. ClearPendingExceptions frees the copy.
    m_PendingExceptions.push_back({masterUid, icalproperty_new_clone(recurrenceId)});
    return true;
}

// Works on a staged copy and, during the flush, on the stored series. The component must not be in
// use by another thread at that time.
void CCalendarManager::AddException(icalcomponent* pMaster, icalproperty* pRecurrenceId)
{
    CUtil::SetXProperty(pMaster, c_ReadOnlyProperty, "1");
    const icaltimetype date = icalproperty_get_recurrenceid(pRecurrenceId);
    for (icalproperty* exdate = icalcomponent_get_first_property(pMaster, ICAL_EXDATE_PROPERTY); exdate;
         exdate = icalcomponent_get_next_property(pMaster, ICAL_EXDATE_PROPERTY))
    {
        // Without this test, each repeated arrival of the same override would add another EXDATE
        // to the series.
        if (icaltime_compare(icalproperty_get_exdate(exdate), date) == 0)
            return;   // the same override arrived before
    }
    icalproperty* exdate = icalproperty_new_exdate(date);
    // The EXDATE must name the same zone as the RECURRENCE-ID, or its clock time could mean
    // another moment. The parameter is cloned because the original stays with its own property.
    if (icalparameter* tzid = icalproperty_get_first_parameter(pRecurrenceId, ICAL_TZID_PARAMETER))
        icalproperty_add_parameter(exdate, icalparameter_new_clone(tzid));
    icalcomponent_add_property(pMaster, exdate);
}

// Call with the lock held. The series is looked up again by UID, since it may have gone since the
// exception was queued, and in that case the entry is dropped. The result is true once a stored
// series was visited, even if it already had the date.
bool CCalendarManager::ApplyPendingExceptions()
{
    bool changed = false;
    for (PendingException& pending : m_PendingExceptions)
    {
        auto stored = m_Components.find(pending.strMasterGUID);
        if (stored != m_Components.end() && stored->second->component)
        {
            AddException(stored->second->component, pending.pRecurrenceId);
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

bool CCalendarManager::FlushComponents(bool& bSuccess)
{
    bSuccess = true;
    std::lock_guard<std::recursive_mutex> lock(m_NewComponentsGuard);
    // The mutex is recursive, so the same thread could get in again. This flag, not the lock,
    // stops a flush within a flush.
    if (m_bFlushing)
        return false;
    m_bFlushing = true;
    CLog::Debug("CCalendarManager::FlushComponents: merging the staged items into the store is not built yet");
    const bool changed = ApplyPendingExceptions();
    // From here on, pointers to replaced staged records that GetComponent gave out earlier are no
    // longer valid.
    FreeRetiredComponents();
    m_bFlushing = false;
    return changed;
}

// Merges the addition into the existing record and deletes it on every path, so the caller must
// not use it afterwards. The result is false only when the existing data was kept and no calendar
// was added. removedHandlers is filled only by an overwrite that does not keep the calendars.
bool CCalendarManager::MergeComponent(CalendarComponent* pOriginalComponent, CalendarComponent* pAddedComponent,
                                      CHandlerArray& removedHandlers)
{
    bool bResult = true;
    if (CLog::IsEnabled(LOG_DEBUG))
    {
        CLog::DebugArgs("Merging component %s \"%s\"", CUtil::GetGUID(pOriginalComponent->component),
                        PropertyText(pAddedComponent->component, ICAL_SUMMARY_PROPERTY).Left(10));
    }

    // An overwrite takes the new data without comparing times.
    if (pAddedComponent->flags & ADD_OVERWRITE)
    {
        TakeOver(pOriginalComponent, pAddedComponent);
        CLog::Debug("The existing component was overwritten with the new component.");
        if (!(pAddedComponent->flags & ADD_KEEP_CALENDARS))
        {
            // The calendars being dropped must be collected before the list is replaced, or the
            // comparison would find no difference.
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
        // The newer data wins. At equal times a difference in the categories is enough to take the
        // added data, otherwise the existing record stays. A stamp of 10:00 against an added 10:05
        // is replaced.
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
        // Even an older copy shows that the item is in its calendar too, so the handlers are
        // joined whichever data won. A handler already listed is not added twice.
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
    // A replaced handler is kept until a full Clear deletes it, so records that still hold its
    // pointer do not point at freed memory. The same object returned again must not be parked, or
    // it would be deleted twice.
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
    // Comes last, so that the handler already has all its settings when it is initialized.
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

// The entry leaves the map before the delete, so FindHandler cannot return a handler being
// destroyed. Records are not touched: Clear takes the handler out of the stored ones, and since it
// looks it up by name it can do so only before this call.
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
        // endIndex is included. Both indexes have to be in range, which also guarantees that the
        // loop below reaches its end.
        if (startIndex < 0 || startIndex >= c_DayIndexSize || endIndex < 0 || endIndex >= c_DayIndexSize)
            return;
        // The index is a ring: from the second last slot to slot 1 it fills the last two slots,
        // then 0 and 1. An event lasting several days is thus in several buckets.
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

// Takes the record out of the day index and the task list but neither frees it nor removes it from
// m_Components. It must run before FreeComponent, because it reads the component's kind.
void CCalendarManager::RemoveComponentFromManager(CalendarComponent* pComponent)
{
    switch (icalcomponent_isa(pComponent->component))
    {
    case ICAL_VEVENT_COMPONENT:
        // An event can be in several buckets and its days are not known here, so all of them are
        // searched.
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

// The index does not own the records, so only pointers are dropped. The number of buckets stays
// the same, which AddToDayIndex relies on.
void CCalendarManager::ClearDayIndex()
{
    for (auto& bucket : m_SortedEvents)
        bucket.reset();
    m_SortedTodos.clear();
}

// An empty name drops all items, staged and stored, and the handlers too when asked. A name takes
// that calendar out of the stored items and frees those left without one; bDeleteHandler has no
// effect then.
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
            // Emptying the member map first means that no lookup can find a handler while it is
            // being deleted.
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
        // The index still points at the records just freed, so it is emptied before the lock is
        // released.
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
                // An item can be in several calendars and is freed only when the last of them
                // goes.
                if (!Contains(handlers, handler))
                {
                    ++it;
                    continue;
                }
                handlers.erase(std::remove(handlers.begin(), handlers.end(), handler), handlers.end());
                if (handlers.empty())
                {
                    // The order matters: the index entries go while the component can still be
                    // read, then the record is freed, and erase moves on to the next entry. The
                    // loop has no step of its own because erasing makes the old iterator invalid.
                    RemoveComponentFromManager(record);
                    FreeComponent(record);
                    it = m_Components.erase(it);
                }
                else
                {
                    ++it;
                }
            }
        }
    }
    CLog::Debug("CCalendarManager::Clear: the alarm and manager windows are not built yet");
}

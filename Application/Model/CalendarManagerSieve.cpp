#include "Application/Model/CalendarManager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include <libical/ical.h>

#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Model/AlarmManager.h"
#include "Application/Model/CalendarManagerDetail.h"
#include "Application/Model/LocalTime.h"
#include "Application/Model/ItemProperties.h"
#include "Application/Model/PluginManager.h"
#include "Application/Model/SupportFlags.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"

using namespace CalendarManagerDetail;

// ---- Day sieves: the days on which a series may occur -----------------------------------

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

namespace
{
// A day either side of each day of the masks (the 1st follows the last days of a month).
unsigned char WidenWeekdays(unsigned char weekdays)
{
    const unsigned int bits = weekdays & 0x7Fu;
    return static_cast<unsigned char>((bits | (bits << 1) | (bits >> 1) | ((bits & 1u) << 6) | ((bits >> 6) & 1u)) &
                                      0x7Fu);
}

unsigned int WidenMonthDays(unsigned int days)
{
    unsigned int wide = days | (days << 1) | (days >> 1);
    if (days & MonthDayRange(28, 31))
        wide |= 1u << 1;
    if (days & (1u << 1))
        wide |= MonthDayRange(27, 31);
    return wide & MonthDayRange(1, 31);
}
}   // namespace

// The sieve of a series on its own clock: its days are those of its clock, so a shown day
// passes when the day before, the day itself or the day after could hold an occurrence. That
// holds while an occurrence touches no shown day outside the day either side of its own date.
void CCalendarManager::FillOwnClockSieve(OccurrenceData& data)
{
    const icalrecurrencetype& rule = *data.rule;
    const long long c_Day = 86400000LL;
    const long long shownStart = data.startClockMs + data.leastShift * 1000LL;
    const long long shownEnd = data.startClockMs + data.mostShift * 1000LL + std::max(data.durationMs, 0LL);
    if (data.allDay || shownStart < -c_Day || shownEnd > 2 * c_Day)
        return;
    const bool oneByDay = HasByDay(rule) && rule.by_day[1] == ICAL_RECURRENCE_ARRAY_MAX;
    data.startDay = data.startDayNumber;
    switch (rule.freq)
    {
    case ICAL_DAILY_RECURRENCE:
        data.dailyStep = rule.interval;
        break;
    case ICAL_WEEKLY_RECURRENCE:
        data.weekdays = static_cast<unsigned char>(data.weeklyHits | (1u << data.startWeekday));
        if (rule.interval > 1)
            data.weekStep = rule.interval;
        break;
    case ICAL_MONTHLY_RECURRENCE:
        if (!HasByDay(rule))
        {
            if (rule.by_month_day[0] == -1)
                data.monthDays = MonthDayRange(28, 31);
            else
                data.monthDays = MonthDayRange(std::min(data.startMonthDay, 28), data.startMonthDay);
        }
        else if (oneByDay && !IsWorkingDaySet(rule))
        {
            const int position = icalrecurrencetype_day_position(rule.by_day[0]);
            if (position == -1)
            {
                data.weekdays = static_cast<unsigned char>(1u << (WeekdayOf(rule.by_day[0]) - 1));
                data.monthDays = MonthDayRange(22, 31);
            }
            else if (position >= 1 && position <= 5)
            {
                data.weekdays = static_cast<unsigned char>(1u << data.startWeekday);
                data.monthDays = MonthDayRange((position - 1) * 7 + 1, position * 7);
            }
            else
                return;
        }
        else
            return;
        break;
    default:
        return;
    }
    // Where every occurrence shows on the day k days from its own (the usual case: k is 0 or
    // the same all year), the sieve moves by k; otherwise a day either side passes.
    const long long least = FloorDiv(shownStart, c_Day);
    const long long most = FloorDiv(shownEnd - (shownEnd > shownStart ? 1 : 0), c_Day);
    const long long startMost = FloorDiv(data.startClockMs + data.mostShift * 1000LL, c_Day);
    if (least == most && least == startMost && least >= -1 && least <= 1)
    {
        const int k = static_cast<int>(least);
        if (k != 0)
        {
            const unsigned int bits = data.weekdays & 0x7Fu;
            data.weekdays = static_cast<unsigned char>(
                (k > 0 ? (bits << 1) | (bits >> 6) : (bits >> 1) | ((bits & 1u) << 6)) & 0x7Fu);
            data.monthDays = WidenMonthDays(data.monthDays);
            data.startDay += k;
        }
        data.sieve = true;
        return;
    }
    data.weekdays = WidenWeekdays(data.weekdays);
    data.monthDays = WidenMonthDays(data.monthDays);
    data.slack = true;
    data.sieve = true;
}

// The sieve says on which days the nearest occurrence (CalculateNearestDate) can start. Each
// rule below follows what that routine returns; a test checks the sieve against the full
// occurrence test over two years of days for many kinds of series.
void CCalendarManager::FillDaySieve(OccurrenceData& data, icalcomponent* component)
{
    const icalrecurrencetype& rule = *data.rule;
    if (!data.start.IsValid())
        return;
    if (data.ownClock)
    {
        FillOwnClockSieve(data);
        return;
    }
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
        const wxDateTime::Tm tm = CLocalTime::Fields(data.start);
        const long long length = data.end.IsValid() ? (data.end - data.start).GetSeconds().GetValue() : 0;
        if (length < 0 || tm.hour * 3600LL + tm.min * 60 + tm.sec + length > 23 * 3600LL)
            return;
    }
    wxDateTime::Tm startTm = CLocalTime::Fields(data.start);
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
        CWeeklyNearest nearest(component, rule, data.start);
        for (int i = 0; i < 7; ++i, CUtil::AddDays(day, 1))
        {
            const wxDateTime found = day.IsValid() ? nearest.Nearest(day) : data.start;
            if (!found.IsValid())
                return;
            data.weekdays |= static_cast<unsigned char>(1u << CLocalTime::Fields(found).GetWeekDay());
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


EverydayEvent CCalendarManager::MakeEverydayEvent(CalendarComponent* pComponent)
{
    EverydayEvent entry;
    entry.component = pComponent;
    entry.data = pComponent->occurrence.get();
    if (const OccurrenceData* data = entry.data)
    {
        // A day either side: the start and end are shown times, the day asked for is local.
        EverydayMask& mask = entry.mask;
        if (data->start.IsValid())
            mask.firstDay = DayNumber(CLocalTime::Fields(data->start)) - 1;
        if (pComponent->endTime.IsValid())
            mask.lastDay = DayNumber(CLocalTime::Fields(pComponent->endTime)) + 1;
        mask.sieve = data->sieve;
        mask.slack = data->slack;
        mask.weekdays = data->weekdays;
        mask.monthDays = data->monthDays;
        mask.dailyStep = data->dailyStep;
        mask.weekStep = data->weekStep;
        mask.startDay = data->startDay;
    }
    return entry;
}

DayEvent CCalendarManager::MakeDayEvent(CalendarComponent* pComponent)
{
    DayEvent entry;
    entry.component = pComponent;
    entry.data = pComponent->occurrence.get();
    if (const OccurrenceData* data = entry.data)
    {
        // CheckComponent refuses an item without a start, one starting at or after the end of
        // the range, and one whose series ended before the range starts.
        entry.start = data->start.IsValid() ? data->start.GetValue().GetValue() : LLONG_MAX;
        if (pComponent->endTime.IsValid())
            entry.end = pComponent->endTime.GetValue().GetValue();
    }
    return entry;
}

bool CCalendarManager::PassesDaySieve(const OccurrenceData& data, int weekday, int monthDay, int dayNumber)
{
    return SieveAllows(data, data, weekday, monthDay, dayNumber);
}

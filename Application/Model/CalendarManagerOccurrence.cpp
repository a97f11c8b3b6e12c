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

// ---- The occurrences of a range on day numbers ------------------------------------------

namespace
{
QueryDay ComputeQueryDay(const wxDateTime& dtGetStart, const wxDateTime& dtGetEnd)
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
        std::llabs(dtGetEnd.GetValue().GetValue() - start - c_DayMs) > c_DayMs / 12 || start % 1000 != 0)
        return day;
    // Every seventh midnight of the window, and its last one, is a midnight; between two with
    // different offsets from UTC lies a clock change, found to the second. One change is
    // allowed (a change and its return are months apart).
    const time_t midnight = static_cast<time_t>(start / 1000);
    struct tm local;
    if (!localtime_r(&midnight, &local))
        return day;
    day.midnightOffset = static_cast<int>(local.tm_gmtoff);
    const auto offsetAt = [](time_t moment, int& offset) {
        struct tm fields;
        if (!localtime_r(&moment, &fields))
            return false;
        offset = static_cast<int>(fields.tm_gmtoff);
        return true;
    };
    time_t previous = 0;
    int previousOffset = 0;
    bool first = true;
    for (long long days = -QueryDay::c_Window; days <= QueryDay::c_Window + 1;
         days += days == QueryDay::c_Window ? 1 : 7)
    {
        // That many days of 24 hours on, moved by the change of offset back onto a midnight.
        time_t edge = static_cast<time_t>(midnight + days * 86400);
        int offset = 0;
        if (!offsetAt(edge, offset))
            return day;
        edge += day.midnightOffset - offset;
        if (!localtime_r(&edge, &local) || local.tm_hour != 0 || local.tm_min != 0 || local.tm_sec != 0 ||
            local.tm_gmtoff != offset)
            return day;
        if (!first && offset != previousOffset)
        {
            if (day.change)
                return day;
            // The first second with the new offset.
            time_t low = previous;
            time_t high = edge;
            while (high - low > 1)
            {
                const time_t middle = low + (high - low) / 2;
                int at = 0;
                if (!offsetAt(middle, at))
                    return day;
                (at == previousOffset ? low : high) = middle;
            }
            day.change = true;
            day.changeAt = static_cast<long long>(high) * 1000;
            day.offsetBefore = previousOffset;
            day.offsetAfter = offset;
        }
        previous = edge;
        previousOffset = offset;
        first = false;
    }
    day.usable = true;
    return day;
}
}   // namespace

QueryDay CCalendarManager::MakeQueryDay(const wxDateTime& dtGetStart, const wxDateTime& dtGetEnd)
{
    // The windows of the last days asked for: a month view asks for the same 42 days at every
    // redraw, and finding a clock change costs some thirty conversions.
    struct Cached
    {
        long long start = 0;
        long long end = 0;
        std::string zone;
        QueryDay day;
    };
    static thread_local std::vector<Cached> cache;
    if (!dtGetStart.IsValid() || !dtGetEnd.IsValid())
        return QueryDay();
    const char* tz = std::getenv("TZ");
    const std::string zone = tz ? tz : "";
    const long long start = dtGetStart.GetValue().GetValue();
    const long long end = dtGetEnd.GetValue().GetValue();
    for (const Cached& entry : cache)
    {
        if (entry.start == start && entry.end == end && entry.zone == zone)
            return entry.day;
    }
    Cached entry;
    entry.start = start;
    entry.end = end;
    entry.zone = zone;
    entry.day = ComputeQueryDay(dtGetStart, dtGetEnd);
    if (cache.size() >= 64)
        cache.erase(cache.begin());
    cache.push_back(entry);
    return entry.day;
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

// The moment of a local clock time on a day of the query day's window; false for a time that
// a clock change skips or repeats.
bool LocalMoment(const QueryDay& day, int dayNumber, long long clockMs, long long& moment)
{
    // The clock time as if it were UTC, then each offset tried; a time the change skips or
    // repeats is left to the toolkit (false).
    const long long clock = day.midnight.GetValue() + day.midnightOffset * 1000LL +
                            (dayNumber - day.dayNumber) * 86400000LL + clockMs;
    if (!day.change)
    {
        moment = clock - day.midnightOffset * 1000LL;
        return true;
    }
    const long long before = clock - day.offsetBefore * 1000LL;
    const long long after = clock - day.offsetAfter * 1000LL;
    if ((before < day.changeAt) != (after < day.changeAt))
        return false;
    moment = before < day.changeAt ? before : after;
    return true;
}

// The nearest occurrence of a monthly series (NearestMonthly) on the calendar, as a day
// number; `lowest` and `highest` take in every date it passes through. False: no such month.
bool NearestMonthlyOnDays(const OccurrenceData& data, const QueryDay& day, int& found, int& lowest, int& highest)
{
    const int interval = data.interval;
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
    if (data.monthlyByDay[0] == ICAL_RECURRENCE_ARRAY_MAX)
    {
        if (data.monthlyByMonthDay == -1)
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
    const short first = data.monthlyByDay[0];
    const int position = icalrecurrencetype_day_position(first);
    if (position == -1 && data.monthlyByDay[1] == ICAL_RECURRENCE_ARRAY_MAX)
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

bool IsWeekendDay(int dayNumber)
{
    const QueryDay day = QueryDayOf(dayNumber);
    return CUtil::IsWeekend(wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day.monthDay),
                                       static_cast<wxDateTime::Month>(day.month), day.year));
}

// The working-day rules of NearestMonthly on day numbers.
int NearestWorkingDayOnDays(const OccurrenceData& data, const QueryDay& day)
{
    const int interval = data.interval;
    const int months = (day.year * 12 + day.month) - (data.startYear * 12 + data.startMonth);
    CivilDate result;
    result.year = data.startYear;
    result.month = data.startMonth;
    result.day = data.startMonthDay;
    result = result.PlusMonths((months / interval) * interval);
    const int position = icalrecurrencetype_day_position(data.monthlyByDay[0]);
    if (data.monthlySetPos == 1 || position == 1)
    {
        result.day = 1;
        int number = result.DayNumber();
        for (int i = 0; i < 7 && IsWeekendDay(number); ++i)
            ++number;
        return number;
    }
    if (data.monthlySetPos == -1 || position == -1)
    {
        if (day.monthDay > 15)
            result = result.PlusMonths(1);
        int number = result.LastDayOfPreviousMonth().DayNumber();
        for (int i = 0; i < 7 && IsWeekendDay(number); ++i)
            --number;
        return number;
    }
    return result.DayNumber();
}
}   // namespace

bool CalendarManagerDetail::NearestSeriesDay(const OccurrenceData& data, const QueryDay& day, int& found)
{
    // The frequency and interval as the occurrence data keeps them, beside what is read for
    // every candidate: the data keeps no rule.
    const int interval = data.interval;
    const int days = day.dayNumber - data.startDayNumber;
    switch (data.freq)
    {
    case ICAL_DAILY_RECURRENCE:
        found = data.startDayNumber + (days / interval) * interval;
        return true;
    case ICAL_WEEKLY_RECURRENCE:
    {
        const int jump = data.startDayNumber + ((days / 7) / interval) * interval * 7;
        const int weekday =
            data.weeklyBase >= 0 ? data.weeklyBase : ((day.weekday + jump - day.dayNumber) % 7 + 7) % 7;
        found = jump;   // no hit in seven days: the jump itself
        for (int i = 0; i < 7; ++i)
        {
            if ((data.weeklyHits & (1u << ((weekday + i) % 7))) && jump + i >= day.dayNumber)
            {
                found = jump + i;
                break;
            }
        }
        return true;
    }
    case ICAL_MONTHLY_RECURRENCE:
    {
        if (data.monthlyWorkingDays)
        {
            found = NearestWorkingDayOnDays(data, day);
            return true;
        }
        int lowest = 0;
        int highest = 0;
        return NearestMonthlyOnDays(data, day, found, lowest, highest);
    }
    case ICAL_YEARLY_RECURRENCE:
    {
        const double years = days / 365.0;
        const int rounded = static_cast<int>(years > 0 ? years + 0.5 : years - 0.5);
        CivilDate start;
        start.year = data.startYear;
        start.month = data.startMonth;
        start.day = data.startMonthDay;
        found = start.PlusMonths(((rounded / interval) * interval) * 12).DayNumber();
        return true;
    }
    default:
        found = data.startDayNumber;
        return true;
    }
}

namespace
{
// The nearest occurrence of a daily, weekly or monthly series (CalculateNearestDate) worked
// out on day numbers, for a query day whose window keeps one clock offset; false when the
// days it passes through leave the window (the caller then asks CalculateNearestDate).
bool NearestOnDays(const OccurrenceData& data, const QueryDay& day, wxDateTime& occurrence, int& occurrenceDay)
{
    const int interval = data.interval;
    const int days = CUtil::DaysBetweenMidnights(data.startMidnight.GetValue().GetValue(), day.midnight.GetValue());
    const int first = day.dayNumber - QueryDay::c_Window;
    const int last = day.dayNumber + QueryDay::c_Window;
    int found = 0;
    // PlusDays adds a long span in steps whose days would have to be looked at too.
    const int c_MaxJump = 20000;
    if (data.freq == ICAL_MONTHLY_RECURRENCE)
    {
        int lowest = day.dayNumber;
        int highest = day.dayNumber;
        if (!NearestMonthlyOnDays(data, day, found, lowest, highest) || lowest < first || highest > last)
            return false;
    }
    else if (data.freq == ICAL_DAILY_RECURRENCE)
    {
        const int jump = (days / interval) * interval;
        if (jump > c_MaxJump || jump < -c_MaxJump)
            return false;
        found = data.startDayNumber + jump;
    }
    else if (data.freq == ICAL_YEARLY_RECURRENCE)
    {
        // The anniversary nearest to the day, in 365-day years rounded half away from zero,
        // 29 February kept on the 28th in other years.
        const double years = days / 365.0;
        const int rounded = static_cast<int>(years > 0 ? years + 0.5 : years - 0.5);
        const int steps = (rounded / interval) * interval;
        if (steps > c_MaxJump / 365 || steps < -c_MaxJump / 365)
            return false;
        CivilDate start;
        start.year = data.startYear;
        start.month = data.startMonth;
        start.day = data.startMonthDay;
        found = start.PlusMonths(steps * 12).DayNumber();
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
    long long moment = 0;
    if (!LocalMoment(day, found, data.startClockMs, moment))
        return false;
    occurrenceDay = found;
    occurrence = wxDateTime(wxLongLong(moment));
    return true;
}
}   // namespace

bool CCalendarManager::CheckComponent(const wxDateTime& dtGetStart, const wxDateTime& dtGetEnd,
                                      CalendarComponent* pComponent)
{
    return CheckComponent(dtGetStart, dtGetEnd, pComponent, nullptr);
}

namespace
{
// The occurrence of a series that shows in the range: the nearest occurrence for each day of
// the series' clock that the range touches, and for the days before from which an occurrence
// reaches into it.
// The first and last day of the range on the series' clock; pDay (the range's query day, or
// null) keeps them for the other series of the same clocks.
const QueryDay::SeriesRange* RangeOnSeriesClock(const wxDateTime& dtGetStart, const wxDateTime& dtGetEnd,
                                                const OccurrenceData& data, const QueryDay* pDay, int& firstDay,
                                                int& lastDay)
{
    if (pDay)
    {
        for (int i = 0; i < pDay->seriesRangeCount; ++i)
        {
            const QueryDay::SeriesRange& range = pDay->seriesRanges[i];
            if (range.ownClock == data.ownClock && range.seriesZone == data.seriesZone &&
                range.shownZone == data.shownZone)
            {
                firstDay = range.firstDay;
                lastDay = range.lastDay;
                return &range;
            }
        }
    }
    long long clock = 0;
    ToSeriesClock(data, dtGetStart, firstDay, clock);
    ToSeriesClock(data, dtGetEnd - wxTimeSpan::Milliseconds(1), lastDay, clock);
    if (!pDay || pDay->seriesRangeCount >= QueryDay::c_SeriesRanges)
        return nullptr;
    QueryDay::SeriesRange& range = pDay->seriesRanges[pDay->seriesRangeCount++];
    range.ownClock = data.ownClock;
    range.seriesZone = data.seriesZone;
    range.shownZone = data.shownZone;
    range.firstDay = firstDay;
    range.lastDay = lastDay;
    range.steady = false;
    range.steadyOffset = 0;
    if (data.ownClock && !data.shownZone && data.seriesZone)
    {
        // The offsets at the first moment and the last second of those days: a zone changes
        // its clock at most once in so few days.
        const long long c_LastSecondMs = 86399000LL;
        const int first = SeriesZoneOffset(data, firstDay - QueryDay::c_SteadyMargin, 0);
        range.steady = first == SeriesZoneOffset(data, lastDay + QueryDay::c_SteadyMargin, c_LastSecondMs);
        range.steadyOffset = first;
    }
    return &range;
}

// The shown start of the occurrence on a day of the series' clock (SeriesOccurrence), worked
// out from the offsets the query day already knows where they hold for that day.
wxDateTime OccurrenceOnDay(const OccurrenceData& data, int dayNumber, const QueryDay* pDay,
                           const QueryDay::SeriesRange* pRange)
{
    if (!data.ownClock)
    {
        const long long clockMs = data.startClockMs / 1000 * 1000;   // the toolkit's fields hold seconds
        long long moment = 0;
        if (pDay && pDay->usable && dayNumber >= pDay->dayNumber - QueryDay::c_Window &&
            dayNumber <= pDay->dayNumber + QueryDay::c_Window && LocalMoment(*pDay, dayNumber, clockMs, moment))
            return wxDateTime(wxLongLong(moment));
    }
    else if (pRange && pRange->steady && dayNumber >= pRange->firstDay - QueryDay::c_SteadyMargin &&
             dayNumber <= pRange->lastDay + QueryDay::c_SteadyMargin)
        return SeriesOccurrence(data, dayNumber, &pRange->steadyOffset);
    return SeriesOccurrence(data, dayNumber);
}

bool CheckOnOwnClock(const wxDateTime& dtGetStart, const wxDateTime& dtGetEnd, const OccurrenceData& data,
                     CalendarComponent* pComponent, wxDateTime& found, const QueryDay* pDay)
{
    int firstDay = 0;
    int lastDay = 0;
    const QueryDay::SeriesRange* range = RangeOnSeriesClock(dtGetStart, dtGetEnd, data, pDay, firstDay, lastDay);
    int tried = INT_MIN;
    bool invalid = true;
    for (int day = firstDay - std::min(data.spanDays, 400); day <= lastDay && day <= firstDay + 2; ++day)
    {
        int occurrenceDay = 0;
        QueryDay asked;
        if (data.freq == ICAL_DAILY_RECURRENCE || data.freq == ICAL_WEEKLY_RECURRENCE)
        {
            // Their arithmetic reads the day number and weekday only.
            asked.dayNumber = day;
            asked.weekday = pDay && day == pDay->dayNumber ? pDay->weekday : QueryDayOf(day).weekday;
        }
        else
            asked = QueryDayOf(day);
        if (!NearestSeriesDay(data, asked, occurrenceDay))
            continue;
        invalid = false;
        occurrenceDay = std::min(occurrenceDay, data.lastDay);
        if (occurrenceDay < data.startDayNumber || occurrenceDay == tried || IsExceptionDay(data, occurrenceDay))
            continue;
        tried = occurrenceDay;
        const wxDateTime start = OccurrenceOnDay(data, occurrenceDay, pDay, range);
        const wxDateTime end =
            data.allDay ? CLocalTime::PlusDays(start, data.allDayLength) : start + wxTimeSpan::Milliseconds(data.durationMs);
        if (Touches(data.task, start, end, dtGetStart, dtGetEnd))
        {
            found = start;
            return true;
        }
    }
    if (invalid)
        CLog::ErrorArgs("Invalid recurrence in component %s", CUtil::GetGUID(pComponent->component));
    return false;
}

// The added dates (RDATE) that show in the range: the first of them becomes the occurrence.
bool CheckExtraDates(const wxDateTime& dtGetStart, const wxDateTime& dtGetEnd, const OccurrenceData& data,
                     CalendarComponent* pComponent)
{
    for (const OccurrenceData::ExtraDate& extra : data.extraDates)
    {
        if (!(dtGetEnd > extra.start))
            break;
        if (Touches(data.task, extra.start, extra.end, dtGetStart, dtGetEnd))
        {
            pComponent->movedStart = extra.start;
            pComponent->duration = extra.end - extra.start;
            return true;
        }
    }
    return false;
}
}   // namespace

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

    // The end of the last occurrence; the exact last occurrence is checked below.
    const wxDateTime& seriesEnd = pComponent->endTime;
    const bool series = data->hasRule || data->hasExtraDates;
    if (seriesEnd.IsValid() && start != dtGetStart &&
        (series || data->task ? dtGetStart > seriesEnd : !(dtGetStart < seriesEnd)))
        return false;

    if (!data->hasRule)
    {
        if (!data->hasExtraDates)
            return true;
        if (Touches(data->task, start, end.IsValid() ? end : start, dtGetStart, dtGetEnd))
            return true;
        const wxTimeSpan length = pComponent->duration;
        if (CheckExtraDates(dtGetStart, dtGetEnd, *data, pComponent))
            return true;
        pComponent->movedStart = start;
        pComponent->duration = length;
        return false;
    }

    if (data->ownClock || data->spanDays > 0)
    {
        wxDateTime occurrence;
        if (CheckOnOwnClock(dtGetStart, dtGetEnd, *data, pComponent, occurrence, pDay))
        {
            pComponent->movedStart = occurrence;
            return true;
        }
        return CheckExtraDates(dtGetStart, dtGetEnd, *data, pComponent);
    }

    wxDateTime occurrence;
    int occurrenceDay = 0;
    bool onDays = pDay && pDay->usable && data->dayArithmetic &&
                  NearestOnDays(*data, *pDay, occurrence, occurrenceDay);
    if (!onDays)
    {
        // The data keeps no rule: it is read again here.
        icalrecurrencetype rule;
        if (GetRule(pComponent->component, rule))
        {
            rule.interval = static_cast<short>(Interval(rule));
            occurrence = CalculateNearestDate(pComponent->component, rule, start, dtGetStart);
        }
    }
    if (!occurrence.IsValid())
    {
        pComponent->movedStart = occurrence;
        CLog::ErrorArgs("Invalid recurrence in component %s", CUtil::GetGUID(pComponent->component));
        return false;
    }
    if (data->lastDay != INT_MAX)
    {
        // Past the last occurrence (COUNT, UNTIL): that one may still reach into the range.
        const int day = onDays ? occurrenceDay : DayNumber(occurrence.GetTm());
        if (day > data->lastDay)
        {
            occurrence = SeriesOccurrence(*data, data->lastDay);
            onDays = false;
        }
    }
    pComponent->movedStart = occurrence;
    if (OccursOnShownClock(dtGetStart, dtGetEnd, *data, pComponent, occurrence, onDays ? pDay : nullptr,
                           occurrenceDay))
        return true;
    return CheckExtraDates(dtGetStart, dtGetEnd, *data, pComponent);
}

bool CCalendarManager::OccursOnShownClock(const wxDateTime& dtGetStart, const wxDateTime& dtGetEnd,
                                          const OccurrenceData& data, CalendarComponent* pComponent,
                                          const wxDateTime& occurrence, const QueryDay* pDay, int occurrenceDay)
{
    if (!(dtGetEnd > occurrence))
        return false;
    if (data.hasExceptions)
    {
        const int key = !pDay ? DayKey(occurrence)
                        : occurrenceDay == pDay->dayNumber ? pDay->dayKey : QueryDayOf(occurrenceDay).dayKey;
        if (std::binary_search(data.exceptionDays.begin(), data.exceptionDays.end(), key))
            return false;
    }
    if (occurrence == dtGetStart)
        return true;
    // An all-day occurrence lasts as many calendar days as the first one (a day across a
    // daylight-saving change has 23 or 25 hours).
    wxDateTime occurrenceEnd;
    if (!data.allDay)
        occurrenceEnd = occurrence + pComponent->duration;
    else
    {
        const int length = data.end.IsValid() ? data.allDayLength : 0;
        long long moment = 0;
        if (pDay && occurrenceDay + length >= pDay->dayNumber - QueryDay::c_Window &&
            occurrenceDay + length <= pDay->dayNumber + QueryDay::c_Window &&
            LocalMoment(*pDay, occurrenceDay + length, data.startClockMs, moment))
            occurrenceEnd = wxDateTime(wxLongLong(moment));
        else
            occurrenceEnd = CLocalTime::PlusDays(occurrence, length);
    }
    return data.task ? !(dtGetStart > occurrenceEnd) : dtGetStart < occurrenceEnd;
}

#include "Application/Model/CalendarManager.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <libical/ical.h>

#include "Application/Core/Log.h"
#include "Application/Model/CalendarManagerDetail.h"
#include "Application/Model/LocalTime.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Model/Util.h"

using namespace CalendarManagerDetail;

// ---- A series on its own clock ------------------------------------------------------------

namespace
{
const long long c_DayMs = 86400000LL;

// About 1,000 years: no date the program shows lies further away.
const long long c_MaxSpanDays = 366000;

int Capped(long long value, long long limit)
{
    return static_cast<int>(std::max(-limit, std::min(value, limit)));
}

// The day number of 1 January 1970.
int EpochDay()
{
    static const int epoch = CUtil::GetTruncatedJDN(1, 0, 1970);
    return epoch;
}

// The calendar date of a day number (proleptic Gregorian).
void ComputeCivilOf(int dayNumber, int& year, int& month, int& day)
{
    CLocalTime::CivilOfDay(static_cast<long long>(dayNumber) - EpochDay(), year, month, day);
}

// The same, remembering the last two days asked for on this thread: a day query asks for the
// few days around its own again for one candidate after the other.
void CivilOf(int dayNumber, int& year, int& month, int& day)
{
    struct Civil
    {
        int dayNumber = INT_MIN;
        int year = 0;
        int month = 0;
        int day = 0;
    };
    thread_local Civil last[2];
    for (const Civil& known : last)
    {
        if (known.dayNumber == dayNumber)
        {
            year = known.year;
            month = known.month;
            day = known.day;
            return;
        }
    }
    ComputeCivilOf(dayNumber, year, month, day);
    last[1] = last[0];
    last[0] = {dayNumber, year, month, day};
}

int DayNumberOf(const icaltimetype& time)
{
    return CUtil::GetTruncatedJDN(time.day, time.month - 1, time.year);
}

long long ClockOf(const icaltimetype& time)
{
    return ((time.hour * 60LL + time.minute) * 60 + std::min(time.second, 59)) * 1000;
}

icaltimetype FieldsOf(const OccurrenceData& data, int dayNumber, long long clockMs)
{
    icaltimetype time = icaltime_null_time();
    CivilOf(dayNumber, time.year, time.month, time.day);
    time.month += 1;
    const long long seconds = clockMs / 1000;
    time.hour = static_cast<int>(seconds / 3600);
    time.minute = static_cast<int>(seconds / 60 % 60);
    time.second = static_cast<int>(seconds % 60);
    time.is_date = 0;
    time.zone = data.seriesZone;
    return time;
}

// The zone's offset from UTC (seconds) at a moment.
int OffsetAt(icaltimezone* zone, long long momentMs)
{
    if (!zone || zone == icaltimezone_get_utc_timezone())
        return 0;
    const long long seconds = FloorDiv(momentMs, 1000);
    icaltimetype utc = icaltime_null_time();
    CivilOf(static_cast<int>(FloorDiv(seconds, 86400)) + EpochDay(), utc.year, utc.month, utc.day);
    utc.month += 1;
    const long long clock = seconds - FloorDiv(seconds, 86400) * 86400;
    utc.hour = static_cast<int>(clock / 3600);
    utc.minute = static_cast<int>(clock / 60 % 60);
    utc.second = static_cast<int>(clock % 60);
    utc.zone = icaltimezone_get_utc_timezone();
    int daylight = 0;
    return icaltimezone_get_utc_offset_of_utc_time(zone, &utc, &daylight);
}

int LocalOffsetAt(long long momentMs)
{
    const time_t seconds = static_cast<time_t>(FloorDiv(momentMs, 1000));
    struct tm local;
    if (!localtime_r(&seconds, &local))
        return 0;
    return static_cast<int>(local.tm_gmtoff);
}

const char* ZoneName(icaltimezone* zone)
{
    if (!zone)
        return "";
    const char* tzid = icaltimezone_get_tzid(zone);
    if (!tzid)
        tzid = icaltimezone_get_location(zone);
    return tzid ? tzid : "?";
}

// How far the shown clock runs ahead of a zone's clock (seconds), at least and at most, on
// the days from 2000 to 2040; both 0 when the two clocks agree on every one of them (a zone a
// calendar describes often gives only its current rules). Looked at once per pair of zones
// and process, from each zone's offsets, which are read once per zone.
struct ClockShift
{
    int least = 0;
    int most = 0;
};

// The moments ShiftOfClocks compares the clocks at: noon UTC of each day from 2000 to 2040.
long long FirstShiftMoment()
{
    return (CUtil::GetTruncatedJDN(1, 0, 2000) - EpochDay()) * c_DayMs + c_DayMs / 2;
}

long long ShiftMomentsEnd()
{
    return (CUtil::GetTruncatedJDN(1, 0, 2040) - EpochDay()) * c_DayMs;
}

// The local clock's offset at each of those moments, for the TZ of the key: every zone is
// compared with the local clock, and the C library's conversion is the slow half of each
// comparison, so it is read once for all of them.
std::shared_ptr<const std::vector<int>> LocalOffsetsAtShiftMoments(const std::string& tz)
{
    static std::mutex guard;
    static std::string madeFor;
    static std::shared_ptr<const std::vector<int>> offsets;
    std::lock_guard<std::mutex> lock(guard);
    if (!offsets || madeFor != tz)
    {
        auto made = std::make_shared<std::vector<int>>();
        const long long end = ShiftMomentsEnd();
        for (long long moment = FirstShiftMoment(); moment < end; moment += c_DayMs)
            made->push_back(LocalOffsetAt(moment));
        offsets = std::move(made);
        madeFor = tz;
    }
    return offsets;
}

// What is worked out once per process for a key, by the first thread that asks for it: a thread
// asking for the same key meanwhile waits for that answer instead of working it out again.
template <class Value>
class COnceByKey
{
public:
    Value Get(const std::string& key, const std::function<Value()>& make)
    {
        std::promise<Value> promise;
        std::shared_future<Value> answer;
        {
            std::lock_guard<std::mutex> lock(m_Guard);
            auto found = m_Answers.find(key);
            if (found != m_Answers.end())
                answer = found->second;
            else
                m_Answers.emplace(key, promise.get_future().share());
        }
        if (answer.valid())
            return answer.get();
        Value made = make();
        promise.set_value(made);
        return made;
    }

private:
    std::mutex m_Guard;
    std::unordered_map<std::string, std::shared_future<Value>> m_Answers;
};

// A zone's offsets at the shift moments. libical works a zone's changes out from its first year
// to a few years past the latest year asked for (2035 at most), and again from the start each
// time a later year is asked for: asked for the last moment first, it works the zone out once,
// not at every later year of the walk from 2000 on. The offsets are the same either way.
std::shared_ptr<const std::vector<int>> ZoneOffsetsAtShiftMoments(icaltimezone* zone)
{
    static COnceByKey<std::shared_ptr<const std::vector<int>>> known;
    return known.Get(ZoneName(zone), [zone] {
        const long long end = ShiftMomentsEnd();
        (void)OffsetAt(zone, end);
        auto made = std::make_shared<std::vector<int>>();
        for (long long moment = FirstShiftMoment(); moment < end; moment += c_DayMs)
            made->push_back(OffsetAt(zone, moment));
        return std::shared_ptr<const std::vector<int>>(std::move(made));
    });
}

// ShiftOfClocks as worked out once per process for the two zones and the TZ.
ClockShift FirstShiftOfClocks(icaltimezone* zone, icaltimezone* shownZone, const char* tz)
{
    const std::string key = std::string(ZoneName(zone)) + "|" + ZoneName(shownZone) + "|" + (tz ? tz : "");
    static COnceByKey<ClockShift> known;
    return known.Get(key, [&] {
        CLog::DebugArgs("Comparing the clocks of %s and %s", ZoneName(zone), shownZone ? ZoneName(shownZone) : "the computer");
        const std::shared_ptr<const std::vector<int>> own = ZoneOffsetsAtShiftMoments(zone);
        const std::shared_ptr<const std::vector<int>> shown =
            shownZone ? ZoneOffsetsAtShiftMoments(shownZone) : LocalOffsetsAtShiftMoments(tz ? tz : "");
        ClockShift shift;
        for (size_t day = 0; day < own->size(); ++day)
        {
            const int difference = (*shown)[day] - (*own)[day];
            shift.least = day == 0 ? difference : std::min(shift.least, difference);
            shift.most = day == 0 ? difference : std::max(shift.most, difference);
        }
        return shift;
    });
}

ClockShift ShiftOfClocks(icaltimezone* zone, icaltimezone* shownZone)
{
    if (zone == shownZone)
        return ClockShift();
    const char* tz = std::getenv("TZ");
    const char* zoneName = ZoneName(zone);
    const char* shownName = ZoneName(shownZone);
    const char* tzText = tz ? tz : "";
    // The last few answers of this thread: a calendar's series name a few zones, each many times.
    struct Answer
    {
        std::string zone;
        std::string shown;
        std::string tz;
        ClockShift shift;
    };
    const size_t c_Kept = 4;
    static thread_local Answer kept[c_Kept];
    static thread_local size_t next = 0;
    for (const Answer& answer : kept)
    {
        if (!answer.zone.empty() && answer.zone == zoneName && answer.shown == shownName && answer.tz == tzText)
            return answer.shift;
    }
    const ClockShift shift = FirstShiftOfClocks(zone, shownZone, tz);
    kept[next++ % c_Kept] = Answer{zoneName, shownName, tzText, shift};
    return shift;
}

// A value's date and clock on the series' clock: a zoned or UTC value converted, a floating
// one or a date as written.
void OnSeriesClock(const OccurrenceData& data, icaltimetype time, int& dayNumber, long long& clockMs)
{
    if (!time.is_date && time.zone)
    {
        if (data.ownClock)
            time = icaltime_convert_to_zone(time, data.seriesZone);
        else
        {
            const wxDateTime shown = CTimeConverter::DateTimeFromIcalTime(time, data.shownZone);
            if (shown.IsValid())
            {
                const wxDateTime::Tm tm = CLocalTime::Fields(shown);
                dayNumber = DayNumber(tm);
                clockMs = ((tm.hour * 60LL + tm.min) * 60 + tm.sec) * 1000;
                return;
            }
        }
    }
    dayNumber = DayNumberOf(time);
    clockMs = time.is_date ? 0 : ClockOf(time);
}

int DayKeyOf(int dayNumber)
{
    int year = 0;
    int month = 0;
    int day = 0;
    CivilOf(dayNumber, year, month, day);
    return year * 10000 + (month + 1) * 100 + day;
}

bool IsOccurrenceDay(const OccurrenceData& data, int dayNumber)
{
    int found = 0;
    return NearestSeriesDay(data, QueryDayOf(dayNumber), found) && found == dayNumber;
}

// The query day within a month that NearestSeriesDay answers with that month's occurrence of
// a monthly series.
int ProbeDay(const OccurrenceData& data)
{
    const short byDay = data.monthlyByDay[0];
    const int position = byDay != ICAL_RECURRENCE_ARRAY_MAX ? icalrecurrencetype_day_position(byDay) : 0;
    if (data.monthlyByMonthDay == -1 || position == -1 || (data.monthlyWorkingDays && data.monthlySetPos == -1))
        return 16;
    return position > 1 ? 8 : 1;
}

// The occurrence of a monthly or yearly series in the month `months` months after the start's.
bool OccurrenceInMonth(const OccurrenceData& data, long long months, int& found)
{
    const long long total = data.startYear * 12LL + data.startMonth + months;
    const int year = static_cast<int>(FloorDiv(total, 12));
    const int month = static_cast<int>(total - year * 12LL);
    if (data.freq == ICAL_YEARLY_RECURRENCE)
    {
        const int length = wxDateTime::GetNumberOfDays(static_cast<wxDateTime::Month>(month), year);
        found = CUtil::GetTruncatedJDN(std::min(data.startMonthDay, length), month, year);
        return true;
    }
    return NearestSeriesDay(data, QueryDayOf(CUtil::GetTruncatedJDN(ProbeDay(data), month, year)), found);
}

// The last occurrence on or before a day of the series' clock; below the start when none.
int LastOnOrBefore(const OccurrenceData& data, int limit)
{
    const icalrecurrencetype& rule = *data.rule;
    const int interval = Interval(rule);
    const int start = data.startDayNumber;
    if (limit < start)
        return start - 1;
    switch (rule.freq)
    {
    case ICAL_DAILY_RECURRENCE:
        return start + ((limit - start) / interval) * interval;
    case ICAL_WEEKLY_RECURRENCE:
        for (int day = limit; day >= start && day > limit - 7 * (interval + 1); --day)
        {
            if (IsOccurrenceDay(data, day))
                return day;
        }
        return start - 1;
    case ICAL_MONTHLY_RECURRENCE:
    case ICAL_YEARLY_RECURRENCE:
    {
        int year = 0;
        int month = 0;
        int day = 0;
        CivilOf(limit, year, month, day);
        const long long months = (year * 12LL + month) - (data.startYear * 12LL + data.startMonth);
        const long long step = rule.freq == ICAL_YEARLY_RECURRENCE ? 12LL * interval : interval;
        for (long long k = (months / step) * step; k >= 0 && k > (months / step) * step - 14 * step; k -= step)
        {
            int found = 0;
            if (OccurrenceInMonth(data, k, found) && found <= limit && found >= start)
                return found;
        }
        return start - 1;
    }
    default:
        return start;
    }
}

// The day of the COUNT-th occurrence (an EXDATE still counts, as RFC 5545 says).
int CountedLastDay(const OccurrenceData& data, long long count)
{
    const icalrecurrencetype& rule = *data.rule;
    const long long interval = Interval(rule);
    const long long maxDays = c_MaxSpanDays;
    const int start = data.startDayNumber;
    switch (rule.freq)
    {
    case ICAL_DAILY_RECURRENCE:
        return start + Capped((count - 1) * interval, maxDays);
    case ICAL_WEEKLY_RECURRENCE:
    {
        int weekdays = 0;
        for (int weekday = 0; weekday < 7; ++weekday)
            weekdays += (data.weeklyHits >> weekday) & 1;
        if (weekdays == 0)
            return start + Capped((count - 1) * 7 * interval, maxDays);
        // Whole periods of interval weeks each hold one occurrence per weekday of the rule.
        const long long periods = (count - 1) / weekdays;
        if (periods * 7 * interval > maxDays)
            return start + static_cast<int>(maxDays);
        int day = start + static_cast<int>(periods * 7 * interval);
        const long long remaining = count - periods * weekdays;
        const int base = data.weeklyBase >= 0 ? data.weeklyBase : data.startWeekday;
        long long counted = 0;
        for (int k = 0, i = 0; i < 7 * 2 + 14; ++i)
        {
            const int weekday = (base + (day - start)) % 7;
            if (((data.weeklyHits >> ((weekday % 7 + 7) % 7)) & 1) && ++counted >= remaining)
                return day;
            ++day;
            k = (k + 1) % 7;
            if (k == 0 && interval > 1)
                day += static_cast<int>(7 * (interval - 1));
        }
        return day;
    }
    case ICAL_MONTHLY_RECURRENCE:
    case ICAL_YEARLY_RECURRENCE:
    {
        const long long step = rule.freq == ICAL_YEARLY_RECURRENCE ? 12 * interval : interval;
        if (count - 1 > maxDays / 31 / step)
            return start + static_cast<int>(maxDays);
        const long long months = (count - 1) * step;
        int found = 0;
        if (OccurrenceInMonth(data, months, found))
            return found;
        return start + static_cast<int>(std::min(months * 31, maxDays));
    }
    default:
        return start;
    }
}
}   // namespace

bool CalendarManagerDetail::ShownDateMayShift(icalcomponent* component, icaltimezone* shownZone)
{
    icalproperty_kind kind = ICAL_DTSTART_PROPERTY;
    icaltimetype first = StoredTime(component, kind);
    if (icaltime_is_null_time(first) && IsTask(component))
    {
        kind = ICAL_DUE_PROPERTY;
        first = StoredTime(component, kind);
    }
    if (icaltime_is_null_time(first) || first.is_date)
        return false;
    icaltimezone* zone =
        first.zone ? const_cast<icaltimezone*>(first.zone) : CTimeConverter::GetTimeZoneFromDateTime(component, kind);
    if (!zone)
        return false;
    const ClockShift shift = ShiftOfClocks(zone, shownZone);
    if (zone != icaltimezone_get_utc_timezone() || !first.zone)
        first = icaltime_convert_to_zone(first, zone);
    const long long clock = ClockOf(first);
    return FloorDiv(clock + shift.least * 1000LL, c_DayMs) != FloorDiv(clock + shift.most * 1000LL, c_DayMs);
}

QueryDay CalendarManagerDetail::QueryDayOf(int dayNumber)
{
    QueryDay day;
    day.dayNumber = dayNumber;
    day.weekday = static_cast<int>(((dayNumber - EpochDay() + 4) % 7 + 7) % 7);   // 1970-01-01: Thursday
    CivilOf(dayNumber, day.year, day.month, day.monthDay);
    day.dayKey = day.year * 10000 + (day.month + 1) * 100 + day.monthDay;
    return day;
}

bool CalendarManagerDetail::IsExceptionDay(const OccurrenceData& data, int dayNumber)
{
    return data.hasExceptions &&
           std::binary_search(data.exceptionDays.begin(), data.exceptionDays.end(), DayKeyOf(dayNumber));
}

int CalendarManagerDetail::SeriesZoneOffset(const OccurrenceData& data, int dayNumber, long long clockMs)
{
    if (!data.seriesZone || data.seriesZone == icaltimezone_get_utc_timezone())
        return 0;   // the calendar fields are read only for a zone that needs them
    icaltimetype time = FieldsOf(data, dayNumber, clockMs);
    int daylight = 0;
    return icaltimezone_get_utc_offset(data.seriesZone, &time, &daylight);
}

wxDateTime CalendarManagerDetail::SeriesOccurrence(const OccurrenceData& data, int dayNumber, const int* pKnownOffset)
{
    if (!data.ownClock)
    {
        // The shown clock: the start's clock on that local date.
        int year = 0;
        int month = 0;
        int day = 0;
        CivilOf(dayNumber, year, month, day);
        const long long seconds = data.startClockMs / 1000;
        return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month), year,
                          static_cast<wxDateTime::wxDateTime_t>(seconds / 3600),
                          static_cast<wxDateTime::wxDateTime_t>(seconds / 60 % 60),
                          static_cast<wxDateTime::wxDateTime_t>(seconds % 60));
    }
    if (data.shownZone)
    {
        icaltimetype time = FieldsOf(data, dayNumber, data.startClockMs);
        return CTimeConverter::DateTimeFromIcalTime(time, data.shownZone);
    }
    const long long civil = (dayNumber - EpochDay()) * c_DayMs + data.startClockMs;
    const int offset = pKnownOffset ? *pKnownOffset : SeriesZoneOffset(data, dayNumber, data.startClockMs);
    return wxDateTime(wxLongLong(civil - offset * 1000LL));
}

void CalendarManagerDetail::ToSeriesClock(const OccurrenceData& data, const wxDateTime& shown, int& dayNumber,
                                          long long& clockMs)
{
    long long civil = 0;
    if (!data.ownClock)
    {
        const wxDateTime::Tm tm = CLocalTime::Fields(shown);
        dayNumber = DayNumber(tm);
        clockMs = ((tm.hour * 60LL + tm.min) * 60 + tm.sec) * 1000 + tm.msec;
        return;
    }
    if (data.shownZone)
    {
        icaltimetype time = CTimeConverter::IcalTimeFromDateTime(shown, false, data.shownZone);
        time = icaltime_convert_to_zone(time, data.seriesZone);
        dayNumber = DayNumberOf(time);
        clockMs = ClockOf(time);
        return;
    }
    const long long moment = shown.GetValue().GetValue();
    civil = moment + OffsetAt(data.seriesZone, moment) * 1000LL;
    dayNumber = static_cast<int>(FloorDiv(civil, c_DayMs)) + EpochDay();
    clockMs = civil - FloorDiv(civil, c_DayMs) * c_DayMs;
}

void CalendarManagerDetail::FillSeries(OccurrenceData& data, icalcomponent* component, icaltimezone* shownZone)
{
    data.shownZone = shownZone;
    if (!component || !data.start.IsValid())
        return;
    const bool hasRule = data.rule != nullptr;
    const bool hasExtras = icalcomponent_get_first_property(component, ICAL_RDATE_PROPERTY) != nullptr;
    if (!hasRule && !hasExtras)
        return;

    // The clock the series repeats on.
    icalproperty_kind kind = ICAL_DTSTART_PROPERTY;
    icaltimetype first = StoredTime(component, kind);
    if (icaltime_is_null_time(first) && data.task)
    {
        kind = ICAL_DUE_PROPERTY;
        first = StoredTime(component, kind);
    }
    if (!icaltime_is_null_time(first) && !first.is_date)
    {
        icaltimezone* zone = first.zone ? const_cast<icaltimezone*>(first.zone)
                                        : CTimeConverter::GetTimeZoneFromDateTime(component, kind);
        const ClockShift shift = zone ? ShiftOfClocks(zone, shownZone) : ClockShift();
        if (shift.least != 0 || shift.most != 0)
        {
            data.ownClock = true;
            data.seriesZone = zone;
            data.leastShift = shift.least;
            data.mostShift = shift.most;
        }
    }
    if (data.ownClock)
    {
        first.zone = data.seriesZone;
        const icaltimetype own = icaltime_convert_to_zone(first, data.seriesZone);
        data.startDayNumber = DayNumberOf(own);
        data.startYear = own.year;
        data.startMonth = own.month - 1;
        data.startMonthDay = own.day;
        data.startClockMs = ClockOf(own);
        data.startWeekday = QueryDayOf(data.startDayNumber).weekday;
    }
    else
    {
        wxDateTime::Tm tm = CLocalTime::Fields(data.start);
        data.startDayNumber = DayNumber(tm);
        data.startYear = tm.year;
        data.startMonth = tm.mon;
        data.startMonthDay = tm.mday;
        data.startWeekday = tm.GetWeekDay();
        data.startClockMs = ((tm.hour * 60LL + tm.min) * 60 + tm.sec) * 1000 + tm.msec;
    }
    data.startMidnight = data.start;
    data.startMidnight = CLocalTime::Midnight(data.startMidnight);
    if (data.end.IsValid())
    {
        if (data.allDay)
            data.allDayLength = CCalendarManager::DifferenceInDays(data.start, data.end);
        else
            data.durationMs = (data.end - data.start).GetMilliseconds().GetValue();
    }
    if (data.allDay)
        data.spanDays = std::max(data.allDayLength - 1, 0);
    else
        data.spanDays = static_cast<int>(std::max(0LL, (data.startClockMs + std::max(data.durationMs, 0LL) - 1) / c_DayMs));
    if (hasRule && data.rule->freq == ICAL_WEEKLY_RECURRENCE)
    {
        if (data.ownClock)
        {
            // BYDAY names weekdays of the series' own clock.
            data.weeklyHits = HasByDay(*data.rule) ? WeeklyHits(*data.rule, 0)
                                                   : static_cast<unsigned char>(1u << data.startWeekday);
            data.weeklyBase = -1;
        }
        else
        {
            int adjust = 0;
            int base = 0;
            WeeklyAnchor(component, data.start, adjust, base);
            data.weeklyHits = WeeklyHits(*data.rule, adjust);
            data.weeklyBase = static_cast<signed char>(base > 0 ? base - 1 : -1);
        }
    }

    // Exceptions, each read in its own zone and dated on the series' clock; their list is
    // made once at its size, so it lies next to the data in the record pool. A series of dates
    // takes the date each names as written: an override of one of its days is often named as
    // midnight in some zone, which is the evening before west of that zone.
    size_t exceptions = 0;
    for (icalproperty* property = icalcomponent_get_first_property(component, ICAL_EXDATE_PROPERTY); property;
         property = icalcomponent_get_next_property(component, ICAL_EXDATE_PROPERTY))
        ++exceptions;
    data.exceptionDays.reserve(exceptions);
    for (icalproperty* property = icalcomponent_get_first_property(component, ICAL_EXDATE_PROPERTY); property;
         property = icalcomponent_get_next_property(component, ICAL_EXDATE_PROPERTY))
    {
        icaltimetype time;
        if (!ZonedValue(property, time) || !icaltime_is_valid_time(time) || icaltime_is_null_time(time))
            continue;
        int day = DayNumberOf(time);
        long long clock = 0;
        if (!data.allDay)
            OnSeriesClock(data, time, day, clock);
        data.exceptionDays.push_back(DayKeyOf(day));
    }
    std::sort(data.exceptionDays.begin(), data.exceptionDays.end());
    data.hasExceptions = !data.exceptionDays.empty();

    // Added dates: a date, a date-time or a period, less the exceptions.
    for (icalproperty* property = icalcomponent_get_first_property(component, ICAL_RDATE_PROPERTY); property;
         property = icalcomponent_get_next_property(component, ICAL_RDATE_PROPERTY))
    {
        const icaldatetimeperiodtype value = icalproperty_get_rdate(property);
        const bool period = icaltime_is_null_time(value.time);
        icaltimetype time = period ? value.period.start : value.time;
        if (icaltime_is_null_time(time) || !icaltime_is_valid_time(time))
            continue;
        if (!time.is_date && !time.zone)
            time.zone = CTimeConverter::GetTimeZoneOfProperty(property);
        OccurrenceData::ExtraDate extra;
        extra.start = CTimeConverter::DateTimeFromIcalTime(time, shownZone);
        if (!extra.start.IsValid())
            continue;
        if (period && !icaltime_is_null_time(value.period.end))
        {
            icaltimetype end = value.period.end;
            if (!end.zone)
                end.zone = time.zone;
            extra.end = CTimeConverter::DateTimeFromIcalTime(end, shownZone);
        }
        else if (period)
            extra.end = extra.start + wxTimeSpan::Seconds(icaldurationtype_as_int(value.period.duration));
        else if (data.allDay || time.is_date)
            extra.end = CLocalTime::PlusDays(extra.start, std::max(data.allDayLength, 1));
        else
            extra.end = extra.start + wxTimeSpan::Milliseconds(data.durationMs);
        if (!extra.end.IsValid() || extra.end < extra.start)
            extra.end = extra.start;
        int day = 0;
        long long clock = 0;
        OnSeriesClock(data, time, day, clock);
        if (extra.start == data.start || IsExceptionDay(data, day))
            continue;
        data.extraDates.push_back(extra);
    }
    std::sort(data.extraDates.begin(), data.extraDates.end(),
              [](const OccurrenceData::ExtraDate& a, const OccurrenceData::ExtraDate& b) { return a.start < b.start; });

    // The last occurrence of the rule: COUNT, or UNTIL as an inclusive moment (a DATE: the
    // whole day on the series' clock).
    if (!hasRule)
    {
        data.lastDay = data.startDayNumber;
        return;
    }
    const icalrecurrencetype& rule = *data.rule;
    if (rule.count > 0)
        data.lastDay = CountedLastDay(data, rule.count);
    else if (!icaltime_is_null_time(rule.until))
    {
        icaltimetype until = rule.until;
        int limitDay = 0;
        long long limitClock = 0;
        if (until.is_date || data.allDay)
        {
            // A series of dates ends with the day UNTIL names.
            limitDay = DayNumberOf(until);
            limitClock = LLONG_MAX;
        }
        else
        {
            if (!until.zone && icaltime_is_utc(until))
                until.zone = icaltimezone_get_utc_timezone();
            OnSeriesClock(data, until, limitDay, limitClock);
        }
        const int limit = data.startClockMs <= limitClock ? limitDay : limitDay - 1;
        data.lastDay = std::max(LastOnOrBefore(data, limit), data.startDayNumber);
    }
}

// ---- The end of a series ------------------------------------------------------------------

namespace
{
bool SameTime(const wxDateTime& a, const wxDateTime& b)
{
    return a.IsValid() == b.IsValid() && (!a.IsValid() || a == b);
}

// The series end of CalculateEndTime from the item's shown start and end; `made` is occurrence
// data made for the item in that zone, whose series fields are used when its end is the same.
wxDateTime EndOfSeries(icalcomponent* pIcalComponent, icaltimezone* timezone, wxDateTime start, wxDateTime end,
                       bool allDay, const OccurrenceData* made)
{
    const bool allDayEvent = allDay && IsEvent(pIcalComponent);
    if (!start.IsValid())
        start = end;
    if (!end.IsValid())
    {
        end = start;
        if (!end.IsValid())
            return wxDateTime();
        if (allDayEvent)
            end = CLocalTime::PlusDays(end, 1);
    }
    else if (start == end && allDayEvent)
        end = CLocalTime::PlusDays(end, 1);

    // No series: the data made for the item tells so without reading the item again.
    if (made && !made->hasRule && !made->addedDates)
        return end;
    icalrecurrencetype rule;
    const bool hasRule = GetRule(pIcalComponent, rule);
    if (!hasRule && !icalcomponent_get_first_property(pIcalComponent, ICAL_RDATE_PROPERTY))
        return end;
    if (hasRule && rule.count <= 0 && icaltime_is_null_time(rule.until))
        return wxDateTime();   // endless

    // The end of the last occurrence, or of the latest added date.
    OccurrenceData filled;
    const OccurrenceData* series = made;
    if (!made || !SameTime(made->start, start) || !SameTime(made->end, end))
    {
        filled.start = start;
        filled.end = end;
        filled.allDay = allDay;
        filled.task = IsTask(pIcalComponent);
        if (hasRule)
        {
            TakeRule(filled, rule);
        }
        FillSeries(filled, pIcalComponent, timezone);
        series = &filled;
    }
    const OccurrenceData& data = *series;
    wxDateTime last = data.lastDay == data.startDayNumber ? start : SeriesOccurrence(data, data.lastDay);
    if (!last.IsValid())
        last = start;
    wxDateTime lastEnd = allDay ? CLocalTime::PlusDays(last, CCalendarManager::DifferenceInDays(start, end)) : last + (end - start);
    for (const OccurrenceData::ExtraDate& extra : data.extraDates)
    {
        if (extra.end > lastEnd)
            lastEnd = extra.end;
    }
    return lastEnd;
}
}   // namespace

wxDateTime CCalendarManager::CalculateEndTime(icalcomponent* pIcalComponent, icaltimezone* timezone)
{
    if (!pIcalComponent)
        return wxDateTime();
    bool allDay = false;
    const wxDateTime start = CTimeConverter::GetStartTime(pIcalComponent, timezone, allDay);
    const wxDateTime end = CTimeConverter::GetEndTime(pIcalComponent, timezone, allDay);
    return EndOfSeries(pIcalComponent, timezone, start, end, allDay, nullptr);
}

wxDateTime CCalendarManager::CalculateEndTime(const CalendarComponent& record)
{
    const OccurrenceData* data = record.occurrence.get();
    if (!record.component || !OccurrenceFits(&record))
        return CalculateEndTime(record.component, CTimeConverter::FindTimeZone(const_cast<CalendarComponent*>(&record)));
    return EndOfSeries(record.component, data->shownZone, data->start, data->end, data->allDay, data);
}

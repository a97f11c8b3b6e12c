#include "Application/Model/LocalTime.h"

#include <atomic>
#include <cstdint>
#include <ctime>

namespace
{
const long long c_DaySeconds = 86400;
// The years the toolkit converts through the C library (1970 to 2037), less one at each end,
// so that a day either side is still inside them.
const int c_FirstYear = 1971;
const int c_LastYear = 2036;
// Offsets of the local clock from UTC that the arithmetic takes; none is wider.
const long long c_WidestOffset = 18 * 3600;

// The first second of the years the arithmetic takes, and the first one after them.
const long long c_FirstSecond = 365 * c_DaySeconds;              // 1971-01-01
const long long c_EndSecond = (67 * 365 + 17) * c_DaySeconds;    // 2037-01-01 (17 leap days)

// The offsets found, one entry a UTC day, in a table indexed by the day. An entry is one word,
// so that the sources' threads read and fill it without a lock: the day (16 bits; the days
// asked for lie between 1970 and 2037), the offset + 2^17 (18 bits), the generation of the
// zone it was found in (28 bits), "the clock changes on this day" and "filled". A change of the
// zone only moves the generation on, so the table's pages are not written before they are used.
const size_t c_Entries = 8192;   // 22 years
std::atomic<uint64_t> g_Days[c_Entries];
std::atomic<uint32_t> g_Generation{0};

const uint64_t c_Filled = uint64_t(1) << 63;
const uint64_t c_Changes = uint64_t(1) << 62;
const int c_GenerationShift = 34;
const uint64_t c_GenerationMask = (uint64_t(1) << 28) - 1;
const int c_OffsetShift = 16;
const uint64_t c_OffsetMask = (uint64_t(1) << 18) - 1;
const long long c_OffsetBias = 1LL << 17;

uint64_t Pack(long long day, long long offset, bool changes, uint32_t generation)
{
    return c_Filled | (changes ? c_Changes : 0) | ((uint64_t(generation) & c_GenerationMask) << c_GenerationShift) |
           (uint64_t(offset + c_OffsetBias) << c_OffsetShift) | (uint64_t(day) & 0xFFFFu);
}

// The C library's offset at a moment; false when it gives none.
bool LibraryOffset(long long seconds, long long& offset)
{
    const time_t moment = static_cast<time_t>(seconds);
    struct tm local;
    if (!localtime_r(&moment, &local))
        return false;
    offset = local.tm_gmtoff;
    return true;
}

// The local clock's offset all through a UTC day; false when the clock changes on that day
// (or the C library says nothing).
bool DayOffset(long long day, long long& offset)
{
    const uint32_t generation = g_Generation.load(std::memory_order_acquire);
    std::atomic<uint64_t>& slot = g_Days[static_cast<size_t>(day) & (c_Entries - 1)];
    const uint64_t known = slot.load(std::memory_order_relaxed);
    if ((known & c_Filled) && (known & 0xFFFFu) == (uint64_t(day) & 0xFFFFu) &&
        ((known >> c_GenerationShift) & c_GenerationMask) == (uint64_t(generation) & c_GenerationMask))
    {
        offset = static_cast<long long>((known >> c_OffsetShift) & c_OffsetMask) - c_OffsetBias;
        return !(known & c_Changes);
    }
    // The clock is read at the day's start, every six hours and at its last second: no zone
    // changes its clock and back again within six hours.
    long long first = 0;
    bool steady = LibraryOffset(day * c_DaySeconds, first);
    for (long long part = 1; steady && part <= 4; ++part)
    {
        long long later = 0;
        steady = LibraryOffset(day * c_DaySeconds + (part == 4 ? c_DaySeconds - 1 : part * c_DaySeconds / 4), later) &&
                 later == first;
    }
    steady = steady && first > -c_WidestOffset && first < c_WidestOffset;
    slot.store(Pack(day, steady ? first : 0, !steady, generation), std::memory_order_relaxed);
    offset = first;
    return steady;
}

bool InYears(int year)
{
    return year >= c_FirstYear && year <= c_LastYear;
}

// The toolkit's own sum. It keeps the day of month of a date span's sum in 16 bits, so a span
// of more than about 65,000 days would come out wrong: long spans are added in steps.
wxDateTime ToolkitPlusDays(const wxDateTime& moment, int days)
{
    const int step = 20000;
    wxDateTime result = moment;
    for (; days > step; days -= step)
        result += wxDateSpan::Days(step);
    for (; days < -step; days += step)
        result -= wxDateSpan::Days(step);
    return result + wxDateSpan::Days(days);
}

// The date (month 0 = January) and the day of its year (0 = 1 January) of a day counted from
// 1 January 1970, proleptic Gregorian: the year counted from 1 March, so that a leap day ends it.
inline void CivilFields(long long day, int& year, int& month, int& mday, int& dayOfYear)
{
    const long long z = day + 719468;
    const long long era = FloorDiv(z, 146097);
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);   // from 1 March
    const long long mp = (5 * doy + 2) / 153;
    mday = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 2 : mp - 10);   // 0 = January
    year = static_cast<int>(yoe + era * 400 + (month < 2 ? 1 : 0));
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // 1 March is day 59 of a common year and day 60 of a leap one.
    dayOfYear = static_cast<int>(month < 2 ? doy - 306 : doy + 59 + (leap ? 1 : 0));
}
}   // namespace

wxDateTime::Tm CLocalTime::Fields(const wxDateTime& moment)
{
    const long long ms = moment.IsValid() ? moment.GetValue().GetValue() : -1;
    const long long seconds = FloorDiv(ms, 1000);
    long long offset = 0;
    if (seconds < c_FirstSecond || seconds >= c_EndSecond || !DayOffset(FloorDiv(seconds, c_DaySeconds), offset))
        return moment.GetTm();
    // Inside the years taken the local clock's seconds are positive: plain division.
    const long long local = seconds + offset;
    const long long days = local / c_DaySeconds;
    const long long clock = local - days * c_DaySeconds;
    int year = 0;
    int month = 0;
    int mday = 0;
    int dayOfYear = 0;
    CivilFields(days, year, month, mday, dayOfYear);
    struct tm fields = {};
    fields.tm_year = year - 1900;
    fields.tm_mon = month;
    fields.tm_mday = mday;
    fields.tm_yday = dayOfYear;
    fields.tm_hour = static_cast<int>(clock / 3600);
    fields.tm_min = static_cast<int>(clock / 60 % 60);
    fields.tm_sec = static_cast<int>(clock % 60);
    fields.tm_wday = static_cast<int>((days + 4) % 7);   // 1970-01-01: Thursday
    wxDateTime::Tm result(fields, wxDateTime::TimeZone(wxDateTime::Local));
    result.msec = static_cast<wxDateTime::wxDateTime_t>(ms - seconds * 1000);
    return result;
}

wxDateTime CLocalTime::Make(int day, wxDateTime::Month month, int year, int hour, int minute, int second)
{
    const bool fields = month >= wxDateTime::Jan && month <= wxDateTime::Dec && InYears(year) && day >= 1 &&
                        day <= wxDateTime::GetNumberOfDays(month, year) && hour >= 0 && hour < 24 && minute >= 0 &&
                        minute < 60 && second >= 0 && second < 60;
    if (fields)
    {
        const long long date = DayOfDate(year, month, day);
        const long long local = date * c_DaySeconds + (hour * 60LL + minute) * 60 + second;
        // The moment lies within the widest offset of the clock: when the clock keeps one
        // offset over all the days that can hold it, that offset is the moment's.
        long long offset = 0;
        long long other = 0;
        bool steady = DayOffset(date, offset);
        for (long long near = date - 1; steady && near <= date + 1; near += 2)
            steady = DayOffset(near, other) && other == offset;
        if (steady)
            return wxDateTime(wxLongLong((local - offset) * 1000));
    }
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), month, year,
                      static_cast<wxDateTime::wxDateTime_t>(hour), static_cast<wxDateTime::wxDateTime_t>(minute),
                      static_cast<wxDateTime::wxDateTime_t>(second));
}

wxDateTime CLocalTime::PlusDays(const wxDateTime& moment, int days)
{
    if (!moment.IsValid())
        return moment;
    const wxDateTime::Tm tm = Fields(moment);
    const long long date = DayOfDate(tm.year, tm.mon, tm.mday) + days;
    int year = 0;
    int month = 0;
    int mday = 0;
    CivilOfDay(date, year, month, mday);
    if (!InYears(year) || !InYears(tm.year))
        return ToolkitPlusDays(moment, days);
    wxDateTime result = Make(mday, static_cast<wxDateTime::Month>(month), year, tm.hour, tm.min, tm.sec);
    if (tm.msec && result.IsValid())
        result.SetMillisecond(tm.msec);
    return result;
}

wxDateTime CLocalTime::Midnight(const wxDateTime& moment)
{
    if (!moment.IsValid())
        return moment;
    // Where Fields and Make would both take the arithmetic (the moment's day and the days
    // around its midnight keep one offset, in the years taken), the midnight they would give
    // is worked out without the fields. A moment at its midnight is that midnight.
    const long long ms = moment.GetValue().GetValue();
    const long long seconds = FloorDiv(ms, 1000);
    long long offset = 0;
    if (seconds >= c_FirstSecond && seconds < c_EndSecond && DayOffset(FloorDiv(seconds, c_DaySeconds), offset))
    {
        const long long date = (seconds + offset) / c_DaySeconds;
        long long around = 0;
        bool steady = date >= DayOfDate(c_FirstYear, 0, 1) && date <= DayOfDate(c_LastYear, 11, 31);
        for (long long near = date - 1; steady && near <= date + 1; ++near)
            steady = DayOffset(near, around) && around == offset;
        if (steady)
            return wxDateTime(wxLongLong((date * c_DaySeconds - offset) * 1000));
    }
    const wxDateTime::Tm tm = Fields(moment);
    if (!tm.hour && !tm.min && !tm.sec && !tm.msec)
        return moment;
    if (!InYears(tm.year))
    {
        wxDateTime midnight = moment;
        return midnight.ResetTime();
    }
    return Make(tm.mday, tm.mon, tm.year);
}

void CLocalTime::CivilOfDay(long long day, int& year, int& month, int& mday)
{
    int dayOfYear = 0;
    CivilFields(day, year, month, mday, dayOfYear);
}

void CLocalTime::ZoneChanged()
{
    g_Generation.fetch_add(1, std::memory_order_acq_rel);
}

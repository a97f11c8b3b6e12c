#pragma once
// The local clock's conversions of wxDateTime, as the toolkit makes them and faster.
//
// The toolkit converts every local date through the C library (localtime_r one way, mktime
// the other), which locks, looks the zone's rules up and works the zone's abbreviations out
// again at each call; staging a big calendar makes several such conversions an item. Here the
// offset of each UTC day the local clock does not change on is found once, and a date whose
// neighbourhood has no change is converted with plain arithmetic. Anything else (a day with
// a change of the clock, the years the toolkit does not hand to the C library) is left to the
// toolkit: every result is the toolkit's own.
//
// The offsets are those of the zone the C library was last set to (tzset). Whoever changes
// the process's zone calls ZoneChanged.
#include <wx/datetime.h>

// Division rounding toward minus infinity (day numbers and clocks before 1970 are negative).
inline long long FloorDiv(long long value, long long divisor)
{
    return value / divisor - ((value % divisor != 0 && (value < 0) != (divisor < 0)) ? 1 : 0);
}

class CLocalTime
{
public:
    // moment.GetTm(): the fields of a valid moment on the local clock.
    static wxDateTime::Tm Fields(const wxDateTime& moment);
    // wxDateTime(day, month, year, hour, minute, second): that local clock's moment.
    static wxDateTime Make(int day, wxDateTime::Month month, int year, int hour = 0, int minute = 0,
                           int second = 0);
    // moment + wxDateSpan::Days(days): the same clock so many days on.
    static wxDateTime PlusDays(const wxDateTime& moment, int days);
    // A copy of moment with ResetTime(): the local midnight that starts its day.
    static wxDateTime Midnight(const wxDateTime& moment);
    // Forgets the offsets found: the process's zone changed.
    static void ZoneChanged();
    // The date (month 0 = January) of a day counted from 1 January 1970, proleptic Gregorian.
    static void CivilOfDay(long long day, int& year, int& month, int& mday);
    // The day counted from 1 January 1970 of a date (month 0 = January), proleptic Gregorian:
    // the years counted from 1 March, so that a leap day ends them.
    static long long DayOfDate(int year, int month, int mday)
    {
        const long long y = year - (month < 2 ? 1 : 0);
        const long long era = FloorDiv(y, 400);
        const long long yoe = y - era * 400;
        const long long doy = (153 * (month < 2 ? month + 10 : month - 2) + 2) / 5 + mday - 1;
        return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
    }
};

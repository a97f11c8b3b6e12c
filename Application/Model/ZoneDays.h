#pragma once
// The clock of libical's built-in zones, day by day, for the conversion of their times to UTC.
//
// libical converts a zone's local time by searching the zone's changes at each call; staging a
// big calendar converts a few such times an item. Here the offset of a zone at each local
// midnight asked for is found once, and a time whose neighbourhood has no change of the clock
// is converted with plain arithmetic. Anything else (a day near a change, the years outside
// 1971 to 2036, a zone not noted) is left to libical: every result is libical's own.
//
// Only zones that live until the program ends are noted: a calendar's own zones are freed with
// its tree, and another zone may then take the same address.
#include <libical/ical.h>

class CZoneDays
{
public:
    // Notes one of libical's built-in zones (a few dozen at most are kept).
    static void NoteLasting(const icaltimezone* zone);
    // The UTC seconds (from 1970) of a date-time with valid fields in a noted zone, as
    // icaltime_convert_to_zone gives it; false when libical is to answer.
    static bool UtcSeconds(const icaltimetype& local, long long& seconds);
};

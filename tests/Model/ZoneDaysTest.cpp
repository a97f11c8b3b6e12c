// The built-in zones' clock, day by day, converts their times to UTC as libical does: around
// the changes of the clock in both directions, inside the skipped and the repeated hour, in
// zones east and west of UTC, with half-hour changes, changes at midnight, a skipped day and
// rules that changed over the years.
#include <string>

#include <gtest/gtest.h>
#include <libical/ical.h>

#include "Application/Model/ZoneDays.h"

namespace
{
// libical's UTC seconds of a local time of the zone.
long long LibicalSeconds(const icaltimetype& local)
{
    const icaltimetype utc = icaltime_convert_to_zone(local, icaltimezone_get_utc_timezone());
    return static_cast<long long>(icaltime_as_timet(utc));
}

std::string Text(const icaltimetype& time)
{
    return icaltime_as_ical_string(time);
}

struct Counts
{
    int asked = 0;
    int answered = 0;
    int differing = 0;
};

// Every ten minutes of the days from first to last (a second past the minute, the 59th and
// the 60th second in turn), compared with libical.
void CompareDays(icaltimezone* zone, icaltimetype first, int days, bool backwards, Counts& counts)
{
    static const int seconds[] = {0, 1, 59, 60};
    for (int n = 0; n < days; ++n)
    {
        icaltimetype day = first;
        icaltime_adjust(&day, backwards ? days - 1 - n : n, 0, 0, 0);
        for (int minute = 0; minute < 24 * 60; minute += 10)
        {
            icaltimetype local = icaltime_null_time();
            local.year = day.year;
            local.month = day.month;
            local.day = day.day;
            local.hour = minute / 60;
            local.minute = minute % 60;
            local.second = seconds[(minute / 10) % 4];
            local.zone = zone;
            ++counts.asked;
            long long ours = 0;
            if (!CZoneDays::UtcSeconds(local, ours))
                continue;
            ++counts.answered;
            const long long libical = LibicalSeconds(local);
            if (ours != libical && ++counts.differing <= 5)
                ADD_FAILURE() << Text(local) << ": " << ours << ", libical's " << libical << " ("
                              << (ours - libical) << " s)";
        }
    }
}

icaltimetype Date(int year, int month, int day)
{
    icaltimetype date = icaltime_null_time();
    date.year = year;
    date.month = month;
    date.day = day;
    return date;
}
}   // namespace

TEST(ZoneDaysTest, ConvertsAsLibicalDoesAroundEveryChangeOfTheClock)
{
    struct Case
    {
        const char* location;
        int firstYear;
        int years;
    } cases[] = {
        // East of UTC, changing at 03:00 and 04:00 local time.
        {"Europe/Helsinki", 2026, 1},
        // West of UTC, changing at 02:00.
        {"America/New_York", 2026, 1},
        // Half an hour of daylight saving, south of the equator.
        {"Australia/Lord_Howe", 2026, 1},
        // Changes at midnight, and no daylight saving after 2019.
        {"America/Sao_Paulo", 2017, 4},
        // Daylight saving for good from 2011, the standard offset moved back in 2014.
        {"Europe/Moscow", 2010, 6},
        // 30 December 2011 skipped.
        {"Pacific/Apia", 2011, 2},
        // Never a change.
        {"Asia/Kolkata", 2026, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.location);
        icaltimezone* zone = icaltimezone_get_builtin_timezone(c.location);
        ASSERT_NE(zone, nullptr);
        CZoneDays::NoteLasting(zone);
        const icaltimetype first = Date(c.firstYear, 1, 1);
        const int days = static_cast<int>(365.25 * c.years);
        // Forwards with the offsets found as they are asked for, then backwards with them known.
        for (bool backwards : {false, true})
        {
            Counts counts;
            CompareDays(zone, first, days, backwards, counts);
            EXPECT_EQ(counts.differing, 0);
            // Only the days near a change are left to libical.
            EXPECT_GT(counts.answered, counts.asked * 9 / 10);
        }
    }
}

TEST(ZoneDaysTest, LeavesZonesNotNotedAndOtherYearsToLibical)
{
    icaltimezone* noted = icaltimezone_get_builtin_timezone("Europe/Berlin");
    ASSERT_NE(noted, nullptr);
    CZoneDays::NoteLasting(noted);
    // A calendar's own zone, freed with its tree: never answered, whatever its address.
    icalcomponent* calendar = icalparser_parse_string(
        "BEGIN:VCALENDAR\r\nBEGIN:VTIMEZONE\r\nTZID:Office\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
        "TZOFFSETFROM:+0500\r\nTZOFFSETTO:+0500\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\nEND:VCALENDAR\r\n");
    ASSERT_NE(calendar, nullptr);
    icaltimezone* own = icalcomponent_get_timezone(calendar, "Office");
    ASSERT_NE(own, nullptr);
    struct Case
    {
        const icaltimezone* zone;
        int year;
        bool answered;
    } cases[] = {
        {noted, 2027, true}, {noted, 1971, true}, {noted, 2036, true}, {noted, 1970, false},
        {noted, 2037, false}, {noted, 1950, false}, {own, 2027, false}, {nullptr, 2027, false},
    };
    for (const Case& c : cases)
    {
        icaltimetype local = Date(c.year, 7, 1);
        local.hour = 12;
        local.zone = c.zone;
        long long seconds = 0;
        EXPECT_EQ(CZoneDays::UtcSeconds(local, seconds), c.answered) << c.year;
        if (c.answered)
        {
            EXPECT_EQ(seconds, LibicalSeconds(local)) << c.year;
        }
    }
    icaltimetype date = Date(2027, 7, 1);
    date.is_date = 1;
    date.zone = noted;
    long long seconds = 0;
    EXPECT_FALSE(CZoneDays::UtcSeconds(date, seconds));
    icalcomponent_free(calendar);
}

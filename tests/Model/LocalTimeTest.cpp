// The local clock's conversions give what the toolkit's own give, in zones with and without
// daylight saving, with half-hour changes, changes at midnight and a skipped day, and after
// the zone changes.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/datetime.h>

#include "Application/Model/LocalTime.h"
#include "TestClock.h"

namespace
{
// Every field a caller can read, as one text.
std::string Text(wxDateTime::Tm tm)
{
    return std::to_string(tm.year) + "-" + std::to_string(tm.mon + 1) + "-" + std::to_string(tm.mday) + " " +
           std::to_string(tm.hour) + ":" + std::to_string(tm.min) + ":" + std::to_string(tm.sec) + "." +
           std::to_string(tm.msec) + " wd" + std::to_string(tm.GetWeekDay()) + " yd" + std::to_string(tm.yday);
}

std::string Text(const wxDateTime& moment)
{
    return moment.IsValid() ? std::to_string(moment.GetValue().GetValue()) : "invalid";
}

wxDateTime At(int year, int month, int day)
{
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month - 1), year);
}

// Counts the moments compared, so that a zone whose comparisons never ran cannot pass.
struct Comparison
{
    int compared = 0;
    int differing = 0;
};

void CompareFields(const wxDateTime& moment, Comparison& result)
{
    ++result.compared;
    const std::string ours = Text(CLocalTime::Fields(moment));
    const std::string toolkit = Text(moment.GetTm());
    if (ours != toolkit && ++result.differing <= 5)
        ADD_FAILURE() << "Fields of " << Text(moment) << ": " << ours << ", the toolkit's " << toolkit;
}

void CompareMake(int year, int month, int day, int hour, int minute, int second, Comparison& result)
{
    ++result.compared;
    const wxDateTime ours = CLocalTime::Make(day, static_cast<wxDateTime::Month>(month), year, hour, minute, second);
    const wxDateTime toolkit(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month), year,
                             static_cast<wxDateTime::wxDateTime_t>(hour), static_cast<wxDateTime::wxDateTime_t>(minute),
                             static_cast<wxDateTime::wxDateTime_t>(second));
    if (Text(ours) != Text(toolkit) && ++result.differing <= 5)
        ADD_FAILURE() << "Make " << year << "-" << month + 1 << "-" << day << " " << hour << ":" << minute << ":"
                      << second << ": " << Text(ours) << ", the toolkit's " << Text(toolkit);
}

void ComparePlusDays(const wxDateTime& moment, int days, Comparison& result)
{
    ++result.compared;
    const wxDateTime ours = CLocalTime::PlusDays(moment, days);
    const wxDateTime toolkit = moment + wxDateSpan::Days(days);
    if (Text(ours) != Text(toolkit) && ++result.differing <= 5)
        ADD_FAILURE() << Text(moment) << " + " << days << " days: " << Text(ours) << ", the toolkit's "
                      << Text(toolkit);
}

void CompareMidnight(const wxDateTime& moment, Comparison& result)
{
    ++result.compared;
    wxDateTime toolkit = moment;
    toolkit.ResetTime();
    const wxDateTime ours = CLocalTime::Midnight(moment);
    if (Text(ours) != Text(toolkit) && ++result.differing <= 5)
        ADD_FAILURE() << "Midnight of " << Text(moment) << ": " << Text(ours) << ", the toolkit's " << Text(toolkit);
}

// All four conversions over the years first to last of the local zone.
Comparison CompareYears(int first, int last)
{
    Comparison result;
    const wxDateTime start = At(first, 1, 1);
    const wxDateTime end = At(last + 1, 1, 1);
    // Every 47 minutes and 13.25 seconds: each minute of the hour and second of the minute
    // comes round, and the changes of the clock lie between the moments.
    for (wxDateTime moment = start; moment < end; moment += wxTimeSpan(0, 47, 13, 250))
        CompareFields(moment, result);
    static const int clocks[][3] = {{0, 0, 0}, {0, 30, 0}, {1, 59, 59}, {2, 0, 0}, {2, 30, 0}, {3, 0, 0},
                                    {3, 30, 0}, {4, 0, 0}, {12, 0, 0},  {23, 0, 0}, {23, 59, 59}};
    for (int year = first; year <= last; ++year)
        for (int month = 0; month < 12; ++month)
            for (int day = 1; day <= wxDateTime::GetNumberOfDays(static_cast<wxDateTime::Month>(month), year); ++day)
                for (const auto& clock : clocks)
                    CompareMake(year, month, day, clock[0], clock[1], clock[2], result);
    for (wxDateTime moment = start; moment < end; moment += wxTimeSpan(5, 13, 7, 125))
    {
        for (int days : {-400, -31, -1, 1, 2, 7, 30, 365})
            ComparePlusDays(moment, days, result);
        CompareMidnight(moment, result);
    }
    return result;
}
}   // namespace

TEST(LocalTimeTest, GivesTheToolkitsResultsInEveryKindOfZone)
{
    // Helsinki and New York change on different days; Lord Howe by half an hour; Sao Paulo
    // at midnight (until 2019); Kolkata never; Apia skipped 30 December 2011 and kept daylight
    // saving over new year; Casablanca stops its clock change for Ramadan.
    static const char* const zones[] = {"Europe/Helsinki", "America/New_York", "Australia/Lord_Howe",
                                        "America/Sao_Paulo", "Asia/Kolkata",    "Pacific/Apia",
                                        "Africa/Casablanca", "UTC"};
    for (const char* zone : zones)
    {
        SCOPED_TRACE(zone);
        CScopedTimeZone local(zone);
        const Comparison result = CompareYears(2011, 2013);
        EXPECT_EQ(result.differing, 0);
        EXPECT_GT(result.compared, 60000);
    }
}

TEST(LocalTimeTest, LeavesTheYearsOutsideItsRangeToTheToolkit)
{
    CScopedTimeZone local("Europe/Helsinki");
    Comparison result;
    for (const wxDateTime& moment : {At(1970, 1, 1) + wxTimeSpan::Hours(5), At(1970, 12, 31) + wxTimeSpan::Hours(23),
                                     At(2036, 12, 31) + wxTimeSpan::Hours(22), At(2037, 6, 1), At(2040, 3, 25),
                                     At(1950, 7, 1) + wxTimeSpan::Hours(12)})
    {
        CompareFields(moment, result);
        CompareMidnight(moment, result);
        for (int days : {-1, 1, 400, 25000, -25000})
            ComparePlusDays(moment, days, result);
    }
    for (int year : {1969, 1970, 1971, 2036, 2037, 2038, 2050})
        CompareMake(year, 0, 1, 0, 0, 0, result);
    EXPECT_EQ(result.differing, 0);
}

TEST(LocalTimeTest, ForgetsTheOffsetsOfTheZoneLeft)
{
    // The same days asked for in two zones in turn: offsets kept from the first zone would
    // give the second one's dates wrong.
    const wxDateTime noon = wxDateTime(wxLongLong(1801828800000LL));   // 2027-02-05 10:00 UTC
    for (int round = 0; round < 2; ++round)
    {
        for (const char* zone : {"Asia/Tokyo", "America/Los_Angeles"})
        {
            SCOPED_TRACE(zone);
            CScopedTimeZone local(zone);
            EXPECT_EQ(Text(CLocalTime::Fields(noon)), Text(noon.GetTm()));
            EXPECT_EQ(Text(CLocalTime::Make(5, wxDateTime::Feb, 2027, 9)),
                      Text(wxDateTime(5, wxDateTime::Feb, 2027, 9)));
        }
    }
}

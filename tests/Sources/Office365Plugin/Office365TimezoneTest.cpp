// The table of Windows zone names: its two list forms, the look-ups both ways, the row that
// fits the machine's zone, and times and dates converted into the zone a name stands for.
#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <libical/ical.h>

#include "Application/Core/Clock.h"
#include "ChildProcess.h"
#include "LogCapture.h"
#include "Plugins/Office365Plugin/Office365Timezone.h"
#include "TempDir.h"

namespace
{

TEST(Office365Timezone, ListsEveryRowInOrderWithAndWithoutItsOffset)
{
    const wxArrayString withOffset = COffice365Timezone::GetTimeZonesWithOffset();
    const wxArrayString names = COffice365Timezone::GetTimeZones();
    ASSERT_EQ(67u, withOffset.size());
    ASSERT_EQ(67u, names.size());
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_TRUE(withOffset[i].EndsWith("] " + names[i])) << i << ": " << withOffset[i];

    const struct
    {
        size_t row;
        const char* text;
    } rows[] = {
        {0, "[+00:00] GMT Standard Time"},       {2, "[+01:00] Central Europe Standard Time"},
        {15, "[+03:30] Iran Standard Time"},     {16, "[+03:00] Arabic Standard Time"},
        {24, "[+05:30] India Standard Time"},    {25, "[+05:45] Nepal Standard Time"},
        {44, "[+12:00] New Zealand Standard Time"}, {46, "[-01:00] Azores Standard Time"},
        {53, "[-05:00] Eastern Standard Time"},  {63, "[-08:00] Pacific Standard Time"},
        {66, "[-11:00] Samoa Standard Time"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.text, withOffset[row.row]) << row.row;
}

TEST(Office365Timezone, LooksUpNamesExactlyAndTakesTheFirstRow)
{
    const struct
    {
        const char* name;
        const char* zone;
    } byName[] = {
        {"Central Standard Time", "America/Chicago"},
        {"central standard time", ""},
        {"UTC", ""},
        {"GMT Standard Time", ""},
        {"Samoa Standard Time", ""},
        {"", ""},
        {"Central Europe Standard Time", "Europe/Berlin"},
        {"SA Eastern Standard Time", "America/New_York"},
        {"Pacific Standard Time", "America/Tijuana"},
        {"Central Standard Time (Mexico)", "America/Mexico_City"},
    };
    for (const auto& row : byName)
        EXPECT_EQ(row.zone, COffice365Timezone::GetIcalTimeZoneName(row.name)) << row.name;

    const struct
    {
        int offset;
        const char* name;
    } byOffset[] = {
        {0, "GMT Standard Time"},       {100, "Central Europe Standard Time"},
        {300, "Russian Standard Time"}, {330, "Iran Standard Time"},
        {545, "Nepal Standard Time"},   {930, "AUS Central Standard Time"},
        {-500, "Eastern Standard Time"}, {-1100, "Samoa Standard Time"},
        {-330, ""},                     {1300, ""},
    };
    for (const auto& row : byOffset)
        EXPECT_EQ(row.name, COffice365Timezone::GetTimeZoneName(row.offset)) << row.offset;
}

TEST(Office365Timezone, LibicalKnowsEveryOlsonIdOfTheTable)
{
    CLogCapture log;
    COffice365Timezone::CheckZones();
    log.Flush();
    EXPECT_TRUE(log.Contains("Verifying the time zones..."));
    // Only the three rows without an id.
    EXPECT_EQ(3, log.Count("Unknown zone: ")) << log.All().ToStdString();
}

// 2026-01-15 and 2026-07-15, 12:00 UTC: a winter and a summer instant in either hemisphere.
constexpr long long c_Winter = 1768478400;
constexpr long long c_Summer = 1784116800;

// In a child process: the default row at both instants, under the TZ the parent gave.
TEST(Office365TimezoneChild, PrintsTheDefaultIndex)
{
    if (!std::getenv("TOSKAVELIN_ZONE_CHILD"))
        GTEST_SKIP() << "runs only as a child of DefaultIndexFitsTheMachinesZone";
    int indices[2] = {};
    long long instants[2] = {c_Winter, c_Summer};
    for (int i = 0; i < 2; ++i)
    {
        const long long at = instants[i];
        CClock::SetSource([at] { return static_cast<int64_t>(at) * 1000; });
        indices[i] = COffice365Timezone::GetDefaultIndex();
    }
    CClock::SetSource({});
    std::printf("index %d %d\n", indices[0], indices[1]);
}

TEST(Office365Timezone, DefaultIndexFitsTheMachinesZone)
{
    const struct
    {
        const char* tz;
        int winter;
        int summer;
    } rows[] = {
        {"Europe/Berlin", 2, 2},        // daylight saving taken back to the standard offset
        {"America/New_York", 53, 53},   // the same west of Greenwich
        {"Europe/London", 0, 0},
        {"UTC", 0, 0},
        {"Asia/Kathmandu", 25, 25},      // +05:45
        {"Asia/Tehran", 15, 15},         // +03:30 stands before the +03:00 rows
        {"Australia/Adelaide", 38, 38},  // southern summer in January, half hours
        {"America/St_Johns", 0, 0},      // -03:30 has no row
        {"Pacific/Pago_Pago", 66, 66},   // the last row
    };
    CTempDir dir;
    std::vector<std::unique_ptr<CProcess>> children;
    for (const auto& row : rows)
        children.push_back(std::make_unique<CProcess>(
            "/proc/self/exe", std::vector<std::string>{"--gtest_filter=Office365TimezoneChild.*"},
            std::vector<std::string>{std::string("TZ=") + row.tz, "TOSKAVELIN_ZONE_CHILD=1"}, wxEmptyString,
            dir.File(wxString::Format("child%zu.txt", children.size()))));
    for (size_t i = 0; i < children.size(); ++i)
    {
        ASSERT_EQ(0, children[i]->Wait()) << rows[i].tz << "\n" << children[i]->Output();
        std::smatch found;
        const std::string output = children[i]->Output();
        ASSERT_TRUE(std::regex_search(output, found, std::regex("index (-?\\d+) (-?\\d+)"))) << output;
        EXPECT_EQ(rows[i].winter, std::stoi(found[1])) << rows[i].tz;
        EXPECT_EQ(rows[i].summer, std::stoi(found[2])) << rows[i].tz;
    }
}

// A time as text, with the location of its zone when it has one other than UTC.
std::string Describe(const icaltimetype& time)
{
    std::string text = icaltime_as_ical_string(time);
    if (time.zone && !icaltime_is_utc(time))
        text += std::string(" ") + icaltimezone_get_location(const_cast<icaltimezone*>(time.zone));
    return text;
}

TEST(Office365Timezone, ConvertsTimesAndDatesIntoTheZoneOfTheName)
{
    constexpr int c_Unwritten = 9999;
    const struct
    {
        const char* name;
        const char* time;   // "Z" for UTC
        const char* zone;   // the Olson zone of a zoned time, "" for UTC, floating or a date
        const char* expected;
        int offset;
    } rows[] = {
        {"Tokyo Standard Time", "20260115T000000Z", "", "20260115T090000 Asia/Tokyo", 540},
        {"Tokyo Standard Time", "20260115T190000", "America/New_York", "20260116T090000 Asia/Tokyo", 540},
        {"India Standard Time", "20260115T000000", "", "20260115T053000 Asia/Kolkata", 330},   // floating as UTC
        {"Eastern Standard Time", "20260115T120000Z", "", "20260115T070000 America/Toronto", -300},
        // Across the spring change in Berlin and the autumn change in Tijuana.
        {"Central Europe Standard Time", "20260329T005959Z", "", "20260329T015959 Europe/Berlin", 60},
        {"Central Europe Standard Time", "20260329T010000Z", "", "20260329T030000 Europe/Berlin", 120},
        {"Pacific Standard Time", "20261101T085959Z", "", "20261101T015959 America/Tijuana", -420},
        {"Pacific Standard Time", "20261101T090000Z", "", "20261101T010000 America/Tijuana", -480},
        {"UTC", "20260115T120000", "Europe/Helsinki", "20260115T100000Z", c_Unwritten},
        {"UTC", "20260115T120000Z", "", "20260115T120000Z", c_Unwritten},
        // Names without an Olson id, or not in the table, leave the time alone.
        {"GMT Standard Time", "20260115T120000", "Europe/Helsinki", "20260115T120000 Europe/Helsinki", 0},
        {"Samoa Standard Time", "20260115T120000Z", "", "20260115T120000Z", 0},
        {"tokyo standard time", "20260115T120000Z", "", "20260115T120000Z", 0},
        // A date is never shifted.
        {"Tokyo Standard Time", "20260115", "", "20260115", 540},
        {"Pacific Standard Time", "20260115", "", "20260115", -480},
        {"UTC", "20260115", "", "20260115", c_Unwritten},
        {"GMT Standard Time", "20260115", "", "20260115", 0},
    };
    for (const auto& row : rows)
    {
        icaltimetype time = icaltime_from_string(row.time);
        if (*row.zone)
            time = icaltime_set_timezone(&time, icaltimezone_get_builtin_timezone(row.zone));
        int offset = c_Unwritten;
        const icaltimetype converted = COffice365Timezone::ConvertToZone(time, row.name, &offset);
        EXPECT_EQ(row.expected, Describe(converted)) << row.name << " " << row.time;
        EXPECT_EQ(row.offset, offset) << row.name << " " << row.time;
        EXPECT_EQ(Describe(converted), Describe(COffice365Timezone::ConvertToZone(time, row.name, nullptr)));
    }
}

}   // namespace

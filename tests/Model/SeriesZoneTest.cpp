// Series as calendar programs write them, shown in three display zones: each row gives the
// days its items show on, written out, and the day query must agree with those days and with
// libical's own iterator (day, item and start time).
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <libical/ical.h>

#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Model/AlarmManager.h"
#include "Application/Model/CalendarHandler.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/PluginManager.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Settings/Config.h"
#include "IcalExpansion.h"
#include "LogCapture.h"
#include "TempDir.h"
#include "TestClock.h"

namespace
{
CCalendarHandler* MakePlainHandler(wxConfigBase* config, const wxString& name, const wxString& plugin)
{
    return new CCalendarHandler(config, name, plugin);
}

struct Row
{
    const char* fault;
    const char* items;   // the VEVENTs, "|" between two
    const char* from;    // first day asked, YYYY-MM-DD
    int days;            // days asked
    const char* berlin;  // the days that show something, in Europe/Berlin
    const char* newYork; // in America/New_York
    const char* kolkata; // in Asia/Kolkata
};

const Row c_Rows[] = {
    // An EXDATE in another zone than the series': Tokyo 08:30 on the 7th is New York 18:30 on
    // the 6th, the occurrence shown on the 7th in Berlin and Kolkata.
    {"exception in another zone",
     "DTSTART;TZID=America/New_York:20270104T183000\nDTEND;TZID=America/New_York:20270104T190000\n"
     "RRULE:FREQ=DAILY;COUNT=5\nEXDATE;TZID=Asia/Tokyo:20270107T083000",
     "2027-01-01", 12, "2027-01-05 2027-01-06 2027-01-08 2027-01-09",
     "2027-01-04 2027-01-05 2027-01-07 2027-01-08", "2027-01-05 2027-01-06 2027-01-08 2027-01-09"},
    // An EXDATE in UTC (as many services write them) of a Berlin series at 00:30.
    {"exception in UTC",
     "DTSTART;TZID=Europe/Berlin:20270104T003000\nDTEND;TZID=Europe/Berlin:20270104T010000\n"
     "RRULE:FREQ=DAILY;COUNT=4\nEXDATE:20270104T233000Z",
     "2027-01-01", 12, "2027-01-04 2027-01-06 2027-01-07", "2027-01-03 2027-01-05 2027-01-06",
     "2027-01-04 2027-01-06 2027-01-07"},
    // A moved occurrence whose RECURRENCE-ID is written on Berlin's clock: New York 20:00 on
    // the 5th moves to 23:00; the series keeps the other days.
    {"moved occurrence named in another zone",
     "DTSTART;TZID=America/New_York:20270104T200000\nDTEND;TZID=America/New_York:20270104T210000\n"
     "RRULE:FREQ=DAILY;COUNT=3|"
     "RECURRENCE-ID;TZID=Europe/Berlin:20270106T020000\nDTSTART;TZID=America/New_York:20270105T230000\n"
     "DTEND;TZID=America/New_York:20270105T233000\nSUMMARY:moved",
     "2027-01-01", 12, "2027-01-05 2027-01-06 2027-01-07", "2027-01-04 2027-01-05 2027-01-06",
     "2027-01-05 2027-01-06 2027-01-07"},
    // Weekly without BYDAY from a Kolkata Tuesday morning: Monday evening in New York.
    {"weekly without a weekday, west of its zone",
     "DTSTART;TZID=Asia/Kolkata:20270105T070000\nDTEND;TZID=Asia/Kolkata:20270105T080000\n"
     "RRULE:FREQ=WEEKLY;COUNT=3",
     "2027-01-01", 21, "2027-01-05 2027-01-12 2027-01-19", "2027-01-04 2027-01-11 2027-01-18",
     "2027-01-05 2027-01-12 2027-01-19"},
    // Added dates: one in New York's zone, a period in UTC, one that an EXDATE takes back.
    {"added dates and periods",
     "DTSTART;TZID=Europe/Berlin:20270104T100000\nDTEND;TZID=Europe/Berlin:20270104T110000\n"
     "RRULE:FREQ=WEEKLY;COUNT=2\nRDATE;TZID=America/New_York:20270106T200000\n"
     "RDATE;VALUE=PERIOD:20270109T230000Z/20270110T020000Z\nRDATE;TZID=Europe/Berlin:20270113T100000\n"
     "EXDATE;TZID=Europe/Berlin:20270113T100000",
     "2027-01-01", 16, "2027-01-04 2027-01-07 2027-01-10 2027-01-11",
     "2027-01-04 2027-01-06 2027-01-09 2027-01-11", "2027-01-04 2027-01-07 2027-01-10 2027-01-11"},
    {"added dates of a series of days",
     "DTSTART;VALUE=DATE:20270104\nDTEND;VALUE=DATE:20270105\nRRULE:FREQ=DAILY;COUNT=2\nRDATE;VALUE=DATE:20270108",
     "2027-01-01", 12, "2027-01-04 2027-01-05 2027-01-08", "2027-01-04 2027-01-05 2027-01-08",
     "2027-01-04 2027-01-05 2027-01-08"},
    {"added dates without a rule",
     "DTSTART:20270104T120000Z\nDTEND:20270104T130000Z\nRDATE:20270106T120000Z",
     "2027-01-01", 12, "2027-01-04 2027-01-06", "2027-01-04 2027-01-06", "2027-01-04 2027-01-06"},
    // UNTIL exactly at 00:00 UTC, the start of the last occurrence.
    {"until at midnight UTC",
     "DTSTART:20270104T000000Z\nDTEND:20270104T003000Z\nRRULE:FREQ=DAILY;UNTIL=20270107T000000Z",
     "2027-01-01", 12, "2027-01-04 2027-01-05 2027-01-06 2027-01-07",
     "2027-01-03 2027-01-04 2027-01-05 2027-01-06", "2027-01-04 2027-01-05 2027-01-06 2027-01-07"},
    {"until a date",
     "DTSTART;VALUE=DATE:20270104\nDTEND;VALUE=DATE:20270105\nRRULE:FREQ=DAILY;UNTIL=20270106",
     "2027-01-01", 12, "2027-01-04 2027-01-05 2027-01-06", "2027-01-04 2027-01-05 2027-01-06",
     "2027-01-04 2027-01-05 2027-01-06"},
    // A series split "this and all following": the first part ends a second before the 18:00
    // occurrence of the 6th, the second part begins with it; the 6th shows once.
    {"series split at a day",
     "DTSTART;TZID=Europe/Berlin:20270104T180000\nDTEND;TZID=Europe/Berlin:20270104T190000\n"
     "RRULE:FREQ=DAILY;UNTIL=20270106T165959Z|"
     "UID:split\nDTSTART;TZID=Europe/Berlin:20270106T180000\nDTEND;TZID=Europe/Berlin:20270106T190000\n"
     "RRULE:FREQ=DAILY;COUNT=2",
     "2027-01-01", 12, "2027-01-04 2027-01-05 2027-01-06 2027-01-07",
     "2027-01-04 2027-01-05 2027-01-06 2027-01-07", "2027-01-04 2027-01-05 2027-01-06 2027-01-07"},
    // The last occurrence lasts 36 hours: every day it touches shows it.
    {"last occurrence of several days",
     "DTSTART;TZID=Europe/Berlin:20270104T200000\nDTEND;TZID=Europe/Berlin:20270106T080000\n"
     "RRULE:FREQ=WEEKLY;COUNT=2",
     "2027-01-01", 16, "2027-01-04 2027-01-05 2027-01-06 2027-01-11 2027-01-12 2027-01-13",
     "2027-01-04 2027-01-05 2027-01-06 2027-01-11 2027-01-12 2027-01-13",
     "2027-01-05 2027-01-06 2027-01-12 2027-01-13"},
    {"last occurrence of several days before UNTIL",
     "DTSTART;TZID=Europe/Berlin:20270104T100000\nDTEND;TZID=Europe/Berlin:20270105T120000\n"
     "RRULE:FREQ=DAILY;INTERVAL=3;UNTIL=20270107T090000Z",
     "2027-01-01", 12, "2027-01-04 2027-01-05 2027-01-07 2027-01-08",
     "2027-01-04 2027-01-05 2027-01-07 2027-01-08", "2027-01-04 2027-01-05 2027-01-07 2027-01-08"},
    // COUNT ends a monthly weekday rule after exactly COUNT occurrences.
    {"monthly weekday with a count",
     "DTSTART;TZID=Europe/Berlin:20270104T100000\nDTEND;TZID=Europe/Berlin:20270104T110000\n"
     "RRULE:FREQ=MONTHLY;BYDAY=1MO;COUNT=2",
     "2027-01-01", 90, "2027-01-04 2027-02-01", "2027-01-04 2027-02-01", "2027-01-04 2027-02-01"},
    // New York 18:30 is 00:30 in Berlin, 23:30 while New York's summer time has begun and
    // Berlin's not yet (from 14 March).
    {"series on its own zone's clock across clock changes",
     "DTSTART;TZID=America/New_York:20270308T183000\nDTEND;TZID=America/New_York:20270308T190000\n"
     "RRULE:FREQ=DAILY;COUNT=10",
     "2027-03-01", 25,
     "2027-03-09 2027-03-10 2027-03-11 2027-03-12 2027-03-13 2027-03-14 2027-03-15 2027-03-16 2027-03-17",
     "2027-03-08 2027-03-09 2027-03-10 2027-03-11 2027-03-12 2027-03-13 2027-03-14 2027-03-15 2027-03-16 "
     "2027-03-17",
     "2027-03-09 2027-03-10 2027-03-11 2027-03-12 2027-03-13 2027-03-14 2027-03-15 2027-03-16 2027-03-17 "
     "2027-03-18"},
    // An all-day series whose moved day is named as midnight in a Windows zone, as Outlook
    // writes it: the moved day stays hidden west of that zone too, where that midnight is the
    // evening before.
    {"all-day override named in a Windows zone",
     "DTSTART;VALUE=DATE:20270104\nDTEND;VALUE=DATE:20270105\nRRULE:FREQ=DAILY;COUNT=3|"
     "RECURRENCE-ID;TZID=W. Europe Standard Time:20270105T000000\nDTSTART;VALUE=DATE:20270108\n"
     "DTEND;VALUE=DATE:20270109\nSUMMARY:moved",
     "2027-01-01", 12, "2027-01-04 2027-01-06 2027-01-08", "2027-01-04 2027-01-06 2027-01-08",
     "2027-01-04 2027-01-06 2027-01-08"},
    // A weekly UTC meeting begun in summer stays at 09:00 UTC in winter (the iterator checks
    // the time).
    {"UTC series across the autumn change",
     "DTSTART:20271018T090000Z\nDTEND:20271018T100000Z\nRRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=3",
     "2027-10-15", 20, "2027-10-18 2027-10-25 2027-11-01", "2027-10-18 2027-10-25 2027-11-01",
     "2027-10-18 2027-10-25 2027-11-01"},
};

// The zone of the rows' Windows names, as Outlook writes it: rules from 1601 on.
const char c_WindowsZone[] =
    "BEGIN:VTIMEZONE\r\nTZID:W. Europe Standard Time\r\n"
    "BEGIN:STANDARD\r\nDTSTART:16010101T030000\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\n"
    "RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=10\r\nEND:STANDARD\r\n"
    "BEGIN:DAYLIGHT\r\nDTSTART:16010101T020000\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\n"
    "RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=3\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";

std::string Calendar(const std::string& items)
{
    std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Toskavelin tests//EN\r\n";
    text += c_WindowsZone;
    size_t begin = 0;
    while (begin <= items.size())
    {
        size_t bar = items.find('|', begin);
        if (bar == std::string::npos)
            bar = items.size();
        std::string lines = items.substr(begin, bar - begin);
        if (lines.find("UID:") == std::string::npos)
            lines = "UID:s\n" + lines;
        text += "BEGIN:VEVENT\r\nDTSTAMP:20261201T000000Z\r\n";
        for (size_t at = 0; at < lines.size();)
        {
            size_t end = lines.find('\n', at);
            if (end == std::string::npos)
                end = lines.size();
            text += lines.substr(at, end - at) + "\r\n";
            at = end + 1;
        }
        text += "END:VEVENT\r\n";
        begin = bar + 1;
    }
    return text + "END:VCALENDAR\r\n";
}

// As a calendar source hands a file over: its zones first, then every item.
void RegisterZones(icalcomponent* root)
{
    for (icalcomponent* zone = icalcomponent_get_first_component(root, ICAL_VTIMEZONE_COMPONENT); zone;
         zone = icalcomponent_get_next_component(root, ICAL_VTIMEZONE_COMPONENT))
        (void)CTimeConverter::RegisterTimeZone(zone);
}

wxDateTime DateOf(const std::string& text)
{
    wxDateTime date;
    (void)date.ParseISODate(text);
    return date;
}

std::string Joined(const std::vector<std::string>& days)
{
    std::string text;
    for (const std::string& day : days)
        text += (text.empty() ? "" : " ") + day;
    return text;
}

class SeriesZoneTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(SeriesZoneTest, DaysAgreeWithTheRowsAndTheIterator)
{
    const std::string zoneName = GetParam();
    CScopedTimeZone zone(zoneName.c_str());
    CTimeConverter::Initialize();
    CPluginManager table;
    table.RescanPlugins();
    table.RegisterHandlerConstructor("iCalendar Format", MakePlainHandler);
    for (const Row& row : c_Rows)
    {
        icalcomponent* root = icalparser_parse_string(Calendar(row.items).c_str());
        ASSERT_NE(root, nullptr) << row.fault;
        CCalendarManager store(&table);
        const CHandlerArray handlers{store.CreateHandler("Fixture", "iCalendar Format")};
        RegisterZones(root);
        for (icalcomponent* child = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT); child;
             child = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT))
            (void)store.AddComponent(icalcomponent_new_clone(child), handlers, 0);
        bool success = false;
        (void)store.FlushComponents(success);

        std::vector<std::string> shown;
        const MonthAgreement agreement = CompareDays(store, root, DateOf(row.from), row.days, &shown);
        const char* expected = zoneName == "Europe/Berlin" ? row.berlin
                               : zoneName == "America/New_York" ? row.newYork
                                                                : row.kolkata;
        EXPECT_EQ(Joined(shown), expected) << row.fault << " in " << zoneName;
        EXPECT_EQ(agreement.agreeing, agreement.entries) << row.fault << " in " << zoneName;
        for (const std::string& difference : agreement.differences)
            ADD_FAILURE() << row.fault << " in " << zoneName << ": " << difference;
        store.Clear("", true);
        icalcomponent_free(root);
    }
    CTimeConverter::Clear();
}

// A Berlin zone as exporters write it, with the rules of recent years only: its first onset is
// the autumn change of 2019.
const char c_RecentBerlin[] =
    "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\n"
    "BEGIN:STANDARD\r\nDTSTART:20191027T030000\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\n"
    "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nTZNAME:CET\r\nEND:STANDARD\r\n"
    "BEGIN:DAYLIGHT\r\nDTSTART:20200329T020000\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\n"
    "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nTZNAME:CEST\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";

// Before a zone's first onset its TZID, a name of the system's tz database, follows the
// system's rules: a Monday meeting at 10:00 in Berlin since 2017 is at 09:00 UTC in the winter
// of 2018 and at 08:00 in its summer, in the day query, beside the iterator and in its alarm.
TEST_P(SeriesZoneTest, ZoneWrittenFromLaterYearsKeepsTheSystemsEarlierRules)
{
    const std::string zoneName = GetParam();
    CScopedTimeZone zone(zoneName.c_str());
    CTestClock clock(1515369600000LL);   // 2018-01-08 00:00 UTC
    CTimeConverter::Initialize();
    CPluginManager table;
    table.RescanPlugins();
    table.RegisterHandlerConstructor("iCalendar Format", MakePlainHandler);
    CTempDir folder;
    CConfig config(false);
    CAlarmManager alarms(folder.Path(), &config);
    CCalendarManager::SetAlarmManager(&alarms);

    std::string text = Calendar("UID:m\nDTSTART;TZID=Europe/Berlin:20170102T100000\n"
                                "DTEND;TZID=Europe/Berlin:20170102T110000\nRRULE:FREQ=WEEKLY;BYDAY=MO\n"
                                "BEGIN:VALARM\nACTION:DISPLAY\nTRIGGER:-PT15M\nEND:VALARM");
    text.insert(text.find("BEGIN:VEVENT"), c_RecentBerlin);
    icalcomponent* root = icalparser_parse_string(text.c_str());
    ASSERT_NE(root, nullptr);
    {
        CCalendarManager store(&table);
        const CHandlerArray handlers{store.CreateHandler("Fixture", "iCalendar Format")};
        RegisterZones(root);
        (void)store.AddComponent(icalcomponent_new_clone(icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT)),
                                 handlers, 0);
        bool success = false;
        (void)store.FlushComponents(success);

        struct Day
        {
            const char* date;
            long long utcStart;   // seconds
        } days[] = {{"2018-01-08", 1515402000}, {"2018-07-02", 1530518400}, {"2019-01-07", 1546851600},
                    {"2020-01-06", 1578301200}, {"2020-07-06", 1594022400}};
        for (const Day& day : days)
        {
            CComponentArray found;
            (void)store.GetComponent(found, DateOf(day.date), COMPONENT_QUERY_EVENTS, nullptr);
            ASSERT_EQ(found.size(), 1u) << day.date << " in " << zoneName;
            EXPECT_EQ(found[0]->movedStart.GetTicks(), day.utcStart) << day.date << " in " << zoneName;
        }
        for (const char* month : {"2018-01-01", "2018-07-01"})
        {
            const MonthAgreement agreement = CompareDays(store, root, DateOf(month), 31);
            EXPECT_EQ(agreement.agreeing, agreement.entries) << month << " in " << zoneName;
            for (const std::string& difference : agreement.differences)
                ADD_FAILURE() << zoneName << ": " << difference;
        }
        // The alarm of a winter Monday of 2018 rings at 08:45 UTC.
        auto stored = store.GetAllComponents().find("m");
        ASSERT_NE(stored, store.GetAllComponents().end());
        ASSERT_EQ(stored->second->alarms.size(), 1u);
        const wxDateTime alarm = stored->second->alarms[0]->alarm;
        ASSERT_TRUE(alarm.IsValid());
        EXPECT_EQ(alarm.GetTicks() % 86400, 8 * 3600 + 45 * 60) << alarm.FormatISOCombined(' ').ToStdString() << " in " << zoneName;
        store.Clear("", true);
    }
    CCalendarManager::SetAlarmManager(nullptr);
    icalcomponent_free(root);
    CTimeConverter::Clear();
}

INSTANTIATE_TEST_SUITE_P(DisplayZones, SeriesZoneTest,
                         ::testing::Values("Europe/Berlin", "America/New_York", "Asia/Kolkata"));
}   // namespace

namespace
{
// A series in another zone than the shown clock repeats on its own clock; one in the shown
// clock's own zone does not. What the local clock reads is asked again when the local zone
// changes.
TEST(SeriesClockTest, TheOwnClockFollowsTheLocalZone)
{
    struct Case
    {
        const char* localZone;
        bool ownClock;
    } cases[] = {{"America/New_York", false}, {"Europe/Helsinki", true}, {"America/New_York", false}};
    for (const Case& c : cases)
    {
        CScopedTimeZone zone(c.localZone);
        CTimeConverter::Initialize();
        CPluginManager table;
        table.RescanPlugins();
        table.RegisterHandlerConstructor("iCalendar Format", MakePlainHandler);
        CCalendarManager store(&table);
        const CHandlerArray handlers{store.CreateHandler("Fixture", "iCalendar Format")};
        icalcomponent* item = icalparser_parse_string(
            "BEGIN:VEVENT\nUID:w\nDTSTART;TZID=America/New_York:20270104T090000\n"
            "DTEND;TZID=America/New_York:20270104T100000\nRRULE:FREQ=WEEKLY\nEND:VEVENT\n");
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(store.AddComponent(item, handlers, 0));
        bool success = false;
        ASSERT_TRUE(store.FlushComponents(success));
        auto stored = store.GetAllComponents().find("w");
        ASSERT_NE(stored, store.GetAllComponents().end());
        ASSERT_TRUE(stored->second->occurrence);
        EXPECT_EQ(stored->second->occurrence->ownClock, c.ownClock) << c.localZone;
        store.Clear("", true);
        CTimeConverter::Clear();
    }
}

// How far the shown clock runs ahead of a series' zone is worked out once per pair of zones and
// shared by the threads that make items ready: threads meeting a pair at once wait for the one
// that works it out, and get what a thread meeting the same rules alone gets.
TEST(SeriesClockTest, ThreadsMeetingAPairOfZonesAtOnceGetWhatOneGetsAlone)
{
    CScopedTimeZone local("Europe/Helsinki");
    CTimeConverter::Initialize();
    // The same rules under two names that no other test meets, so each pair is new here.
    for (const char* tzid : {"Meeting/Together", "Meeting/Alone"})
    {
        const std::string text = std::string("BEGIN:VTIMEZONE\nTZID:") + tzid +
                                 "\nBEGIN:DAYLIGHT\nTZOFFSETFROM:-0500\nTZOFFSETTO:-0400\nDTSTART:19700308T020000\n"
                                 "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU\nEND:DAYLIGHT\nBEGIN:STANDARD\n"
                                 "TZOFFSETFROM:-0400\nTZOFFSETTO:-0500\nDTSTART:19701101T020000\n"
                                 "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU\nEND:STANDARD\nEND:VTIMEZONE\n";
        icalcomponent* zone = icalparser_parse_string(text.c_str());
        ASSERT_NE(CTimeConverter::RegisterTimeZone(zone), nullptr) << tzid;
        icalcomponent_free(zone);
    }
    CPluginManager table;
    table.RescanPlugins();
    table.RegisterHandlerConstructor("iCalendar Format", MakePlainHandler);
    CCalendarManager store(&table);
    const CHandlerArray handlers{store.CreateHandler("Fixture", "iCalendar Format")};
    struct Shift
    {
        bool ownClock = false;
        int least = 0;
        int most = 0;
        bool operator==(const Shift& other) const
        {
            return ownClock == other.ownClock && least == other.least && most == other.most;
        }
    };
    const auto prepare = [&](const std::string& tzid) {
        icalcomponent* item = icalparser_parse_string(
            ("BEGIN:VEVENT\nUID:w\nDTSTART;TZID=" + tzid + ":20270104T090000\nDTEND;TZID=" + tzid +
             ":20270104T100000\nRRULE:FREQ=WEEKLY\nEND:VEVENT\n")
                .c_str());
        std::unique_ptr<CalendarComponent> record = CCalendarManager::PrepareComponent(item, handlers, 0);
        Shift shift;
        if (record && record->occurrence)
            shift = {record->occurrence->ownClock, record->occurrence->leastShift, record->occurrence->mostShift};
        CCalendarManager::FreeComponent(record.release());
        return shift;
    };

    CLogCapture capture(LOG_DEBUG | LOG_WARNING | LOG_ERROR);
    const int c_Threads = 8;
    std::vector<Shift> together(c_Threads);
    std::atomic<int> waiting{c_Threads};
    std::vector<std::thread> threads;
    for (int i = 0; i < c_Threads; ++i)
        threads.emplace_back([&, i] {
            waiting.fetch_sub(1);
            while (waiting.load() > 0)
                std::this_thread::yield();
            together[i] = prepare("Meeting/Together");
        });
    for (std::thread& thread : threads)
        thread.join();
    const Shift alone = prepare("Meeting/Alone");
    capture.Flush();

    // Helsinki runs 7 hours ahead of these rules, 6 in the weeks their summer time has begun
    // and Helsinki's has not, or Helsinki's has ended and theirs has not.
    EXPECT_TRUE(alone.ownClock);
    EXPECT_EQ(alone.least, 6 * 3600);
    EXPECT_EQ(alone.most, 7 * 3600);
    for (int i = 0; i < c_Threads; ++i)
        EXPECT_TRUE(together[i] == alone) << "thread " << i << ": " << together[i].least << " to " << together[i].most;
    EXPECT_EQ(capture.Count("Comparing the clocks of Meeting/Together and the computer"), 1) << capture.All();
    EXPECT_EQ(capture.Count("Comparing the clocks of Meeting/Alone and the computer"), 1);
    CTimeConverter::Clear();
}
}   // namespace

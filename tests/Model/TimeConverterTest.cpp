// The time-zone registry and the conversions between iCalendar times and local date-times.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filename.h>

#include "TimeTestSupport.h"
#include "Application/Model/CalendarHandler.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/ItemProperties.h"
#include "LogCapture.h"
#include "TestClock.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Model/Util.h"

namespace
{
// Gives table tests one text to compare, down to the minute, and turns an invalid date into
// "invalid" instead of formatting it. The format uses the computer's zone, so results hold only
// under the TZ that the calling test has set.
wxString Local(const wxDateTime& dt)
{
    return dt.IsValid() ? dt.Format("%Y-%m-%d %H:%M") : wxString("invalid");
}

// Compares zones by location, which has no publisher's prefix: the zone with TZID
// "/freeassociation.sourceforge.net/Europe/Helsinki" reads as "Europe/Helsinki". A null zone
// becomes "none", so tables can expect it like any other value.
wxString ZoneLocation(icaltimezone* zone)
{
    return zone ? wxString::FromUTF8(icaltimezone_get_location(zone)) : wxString("none");
}

// A zone that only a calendar file defines: five hours ahead of UTC, no daylight saving.
const char* c_CustomZone =
    "BEGIN:VTIMEZONE\r\nTZID:Office Time\r\n"
    "BEGIN:STANDARD\r\nDTSTART:19700101T000000\r\nTZOFFSETFROM:+0500\r\nTZOFFSETTO:+0500\r\n"
    "TZNAME:OT\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
}

// The registry is static and filled once for the whole suite. A zone that one test registers is
// still there for the tests after it, until something calls Clear; a test that needs a name to be
// unknown has to take that into account.
class TimeConverterTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { CTimeConverter::Initialize(); }
    static void TearDownTestSuite() { CTimeConverter::Clear(); }

    // The shown start of an item for a display zone given by location (empty: none).
    static wxString ShownStart(const std::string& dtstartLine, const wxString& displayZone)
    {
        CIcalFixture item(Event(dtstartLine));
        bool allDay = false;
        // A null zone asks for the computer's local time, so an empty name must not go through the
        // lookup.
        icaltimezone* zone = displayZone.empty() ? nullptr : CTimeConverter::FindTimeZone(displayZone);
        // A misspelt display zone would otherwise pass on as null and quietly show local time,
        // which could even match the expected text.
        if (!displayZone.empty() && !zone)
            return "display zone not found";
        return Local(CTimeConverter::GetStartTime(item.Item(), zone, allDay));
    }
};

TEST_F(TimeConverterTest, RegistryFindsZonesByLocationAndTzid)
{
    // The same zone is reachable by two keys, its location and its full TZID, and both have to
    // give the same object. The second argument set to true shuts out the location.
    icaltimezone* byLocation = CTimeConverter::FindTimeZone("Europe/Helsinki", false);
    ASSERT_NE(byLocation, nullptr);
    EXPECT_STREQ(icaltimezone_get_tzid(byLocation), "/freeassociation.sourceforge.net/Europe/Helsinki");
    // With noLocation only a TZID key matches.
    EXPECT_EQ(CTimeConverter::FindTimeZone("Europe/Helsinki", true), nullptr);
    EXPECT_EQ(CTimeConverter::FindTimeZone("/freeassociation.sourceforge.net/Europe/Helsinki", true), byLocation);
    EXPECT_EQ(CTimeConverter::FindTimeZone("Nowhere/Atlantis"), nullptr);
    EXPECT_EQ(CTimeConverter::FindTimeZone(""), nullptr);
    // The registry's own copy, not libical's shared built-in object.
    EXPECT_NE(byLocation, icaltimezone_get_builtin_timezone("Europe/Helsinki"));
}

TEST_F(TimeConverterTest, ZoneDataFolderOfTheBuildIsTheSystemDatabase)
{
    // One index file and one zone file stand for the whole folder. The path is added to the
    // message so that a failure shows where the test looked.
    const wxString folder = wxString(TOSKAVELIN_BIN_DIR) + "/resources/zoneinfo";
    EXPECT_TRUE(wxFileName::FileExists(folder + "/zone.tab")) << folder;
    EXPECT_TRUE(wxFileName::FileExists(folder + "/Europe/Helsinki")) << folder;
}

TEST_F(TimeConverterTest, TaskDueFromStartAndDuration)
{
    // Helsinki is still at +2 on 1 March, so 08:00 UTC shows as 10:00. With no DUE given, the end
    // is the start plus PT2H, 12:00.
    CScopedTimeZone tz("Europe/Helsinki");
    CIcalFixture task(Todo("DTSTART:20260301T080000Z\r\nDURATION:PT2H\r\n"));
    wxDateTime start, end;
    // Starts as true, so the last check proves that the call really writes the flag.
    bool allDay = true;
    ASSERT_TRUE(CTimeConverter::GetStartAndEndTimes(task.Item(), nullptr, start, end, allDay));
    EXPECT_EQ(Local(start), "2026-03-01 10:00");
    EXPECT_EQ(Local(end), "2026-03-01 12:00");
    EXPECT_FALSE(allDay);
}

TEST_F(TimeConverterTest, CalendarSettingsChooseTheDisplayZone)
{
    // Empty settings are passed over, and a list with nothing else gives no zone, which means
    // local time.
    wxArrayString none;
    none.Add("");
    none.Add("");
    EXPECT_EQ(CTimeConverter::FindTimeZoneForCalendars(none), nullptr);

    // The empty entry is skipped and Tashkent wins over Helsinki because it comes first. An
    // unknown name, tried below, is not skipped in this way: it ends the search with null.
    wxArrayString settings;
    settings.Add("");
    settings.Add("Asia/Tashkent");
    settings.Add("Europe/Helsinki");
    EXPECT_EQ(ZoneLocation(CTimeConverter::FindTimeZoneForCalendars(settings)), "Asia/Tashkent");

    // The first setting decides even when it names no zone.
    wxArrayString unknown;
    unknown.Add("Nowhere/Atlantis");
    unknown.Add("Europe/Helsinki");
    EXPECT_EQ(CTimeConverter::FindTimeZoneForCalendars(unknown), nullptr);
}

TEST_F(TimeConverterTest, ItemsAreShownInTheZoneOfTheirFirstCalendarWithOne)
{
    // The sign in Etc names is reversed: Etc/GMT-2 is two hours ahead of UTC. It has no daylight
    // saving, so local noon is 10:00 UTC on every date.
    CScopedTimeZone tz("Etc/GMT-2");
    CCalendarHandler home(nullptr, "Home", "iCalendar Format");
    CCalendarHandler work(nullptr, "Work", "iCalendar Format");
    CCalendarHandler travel(nullptr, "Travel", "iCalendar Format");
    // One calendar names its zone by location and the next by full TZID, as a setting may hold
    // either form.
    work.SetTimeZone("Asia/Tashkent");
    travel.SetTimeZone("/freeassociation.sourceforge.net/America/New_York");
    // 10:00 UTC in June is 12:00 on the computer's clock, 15:00 in Tashkent (+5) and 06:00 in New
    // York (-4 in summer), so each possible zone gives a different start.
    CIcalFixture item(Event("DTSTART:20260615T100000Z\r\nDTEND:20260615T110000Z\r\n"));
    CalendarComponent component;
    component.component = item.Item();

    struct Case
    {
        std::vector<CCalendarHandler*> calendars;
        const char* zone;
        const char* start;
    } cases[] = {
        {{}, "none", "2026-06-15 12:00"},
        {{&home}, "none", "2026-06-15 12:00"},
        {{&home, &work, &travel}, "Asia/Tashkent", "2026-06-15 15:00"},
        {{&travel, &work}, "America/New_York", "2026-06-15 06:00"},
    };
    for (const Case& c : cases)
    {
        // The order of the handlers decides. Home has no zone and is passed over, so Work's zone
        // is used before Travel's; with Travel listed first, New York is used.
        component.handlers = c.calendars;
        EXPECT_EQ(ZoneLocation(CTimeConverter::FindTimeZone(&component)), c.zone);
        wxDateTime start, end;
        bool allDay = true;
        // The last argument, false, asks for the zone of the calendars; true asks for the zone
        // that the item's own times name.
        ASSERT_TRUE(CTimeConverter::GetStartAndEndTimes(&component, start, end, allDay, false));
        EXPECT_EQ(Local(start), c.start);
        EXPECT_FALSE(allDay);
    }
    // The editors' choice: the zone the item's own times name (UTC here).
    component.handlers = {&work};
    // The calendar's Tashkent would give 15:00 and local time 12:00; only the item's own UTC gives
    // 10:00, so the three sources can't be mistaken for each other.
    wxDateTime start, end;
    bool allDay = false;
    ASSERT_TRUE(CTimeConverter::GetStartAndEndTimes(&component, start, end, allDay, true));
    EXPECT_EQ(Local(start), "2026-06-15 10:00");
    EXPECT_EQ(CTimeConverter::GetTimeZoneFromTime(&component), icaltimezone_get_utc_timezone());
    // The cast states which overload is meant. A null component gives false instead of being read.
    EXPECT_FALSE(CTimeConverter::GetStartAndEndTimes(static_cast<CalendarComponent*>(nullptr), start, end, allDay, false));
}

TEST_F(TimeConverterTest, UtcEventIsShownInLocalTimeOrInTheDisplayZone)
{
    // Two hours ahead of UTC, no daylight saving.
    CScopedTimeZone tz("Etc/GMT-2");
    EXPECT_EQ(ShownStart("DTSTART:20260615T100000Z\r\n", ""), "2026-06-15 12:00");
    // Tashkent is UTC+5 all year; the shown clock is its clock whatever the computer's zone.
    EXPECT_EQ(ShownStart("DTSTART:20260615T100000Z\r\n", "Asia/Tashkent"), "2026-06-15 15:00");
    {
        // The result is a wxDateTime whose local fields spell the display zone's clock, so it is
        // not the item's true moment. Changing TZ must change the value underneath and leave the
        // shown 15:00 alone.
        CScopedTimeZone other("America/New_York");
        EXPECT_EQ(ShownStart("DTSTART:20260615T100000Z\r\n", "Asia/Tashkent"), "2026-06-15 15:00");
    }
}

TEST_F(TimeConverterTest, FloatingTimeKeepsItsClock)
{
    // A time without Z or TZID belongs to no zone, so neither TZ nor the display zone may shift
    // it. Read as local time it would show as 13:00 in Tashkent and 11:00 in Helsinki.
    CScopedTimeZone tz("Etc/GMT-2");
    EXPECT_EQ(ShownStart("DTSTART:20260615T100000\r\n", ""), "2026-06-15 10:00");
    EXPECT_EQ(ShownStart("DTSTART:20260615T100000\r\n", "Asia/Tashkent"), "2026-06-15 10:00");
    EXPECT_EQ(ShownStart("DTSTART:20260615T100000\r\n", "Europe/Helsinki"), "2026-06-15 10:00");
}

TEST_F(TimeConverterTest, ConversionsAcrossDaylightSavingChanges)
{
    CScopedTimeZone tz("Europe/Helsinki");
    // The two rows at 00:59:59Z and 01:00:00Z stand on either side of the jump: one second apart,
    // they show as 02:59 and 04:00, as the hour from 03:00 doesn't exist that night. For New York,
    // 09:00 is 14:00Z on 7 March and 13:00Z from 8 March on, which gives 16:00, then 15:00 in
    // Helsinki, then 16:00 again once Helsinki has changed too.
    struct Case
    {
        const char* dtstart;
        const char* display;
        const char* shown;
    } cases[] = {
        // Helsinki moves from +2 to +3 at 03:00 on 29 March 2026 and back on 25 October.
        {"DTSTART:20260328T100000Z\r\n", "", "2026-03-28 12:00"},
        {"DTSTART:20260329T100000Z\r\n", "", "2026-03-29 13:00"},
        {"DTSTART:20260329T005959Z\r\n", "", "2026-03-29 02:59"},
        {"DTSTART:20260329T010000Z\r\n", "", "2026-03-29 04:00"},
        {"DTSTART:20261024T100000Z\r\n", "", "2026-10-24 13:00"},
        {"DTSTART:20261026T100000Z\r\n", "", "2026-10-26 12:00"},
        // New York changes on 8 March 2026, two weeks before Helsinki.
        {"DTSTART;TZID=America/New_York:20260307T090000\r\n", "", "2026-03-07 16:00"},
        {"DTSTART;TZID=America/New_York:20260309T090000\r\n", "", "2026-03-09 15:00"},
        {"DTSTART;TZID=America/New_York:20260330T090000\r\n", "", "2026-03-30 16:00"},
        // Shown in New York's own zone the clock stays 09:00 on both sides of both changes.
        {"DTSTART;TZID=America/New_York:20260307T090000\r\n", "America/New_York", "2026-03-07 09:00"},
        {"DTSTART;TZID=America/New_York:20260309T090000\r\n", "America/New_York", "2026-03-09 09:00"},
        {"DTSTART;TZID=America/New_York:20260330T090000\r\n", "America/New_York", "2026-03-30 09:00"},
        {"DTSTART:20260307T140000Z\r\n", "America/New_York", "2026-03-07 09:00"},
        {"DTSTART:20260309T130000Z\r\n", "America/New_York", "2026-03-09 09:00"},
    };
    // The message names the input and the display zone, since several rows expect the same text.
    for (const Case& c : cases)
        EXPECT_EQ(ShownStart(c.dtstart, c.display), c.shown) << c.dtstart << " in " << c.display;
}

TEST_F(TimeConverterTest, IcalTimeFromDateTime)
{
    CScopedTimeZone tz("Etc/GMT-2");
    // Built from local fields, so under this TZ it is the moment 10:00 UTC.
    const wxDateTime noon(15, wxDateTime::Jun, 2026, 12, 0, 0);

    // Without a zone the moment is converted and stored as UTC: local 12:00 becomes hour 10.
    icaltimetype utc = CTimeConverter::IcalTimeFromDateTime(noon, false, nullptr);
    EXPECT_TRUE(icaltime_is_utc(utc));
    EXPECT_EQ(utc.hour, 10);
    EXPECT_EQ(utc.is_date, 0);

    // With a zone the shown clock is taken over as it stands and only labelled with the zone:
    // 12:00 stays 12:00, now in Tashkent. This is the reverse of showing an item in a display
    // zone, so what a user sees and what is stored agree.
    icaltimezone* tashkent = CTimeConverter::FindTimeZone("Asia/Tashkent");
    icaltimetype zoned = CTimeConverter::IcalTimeFromDateTime(noon, false, tashkent);
    EXPECT_EQ(zoned.hour, 12);
    EXPECT_EQ(zoned.zone, tashkent);
    // Round trip through the display zone gives back the same shown clock.
    EXPECT_EQ(Local(CTimeConverter::DateTimeFromIcalTime(zoned, tashkent)), "2026-06-15 12:00");

    // For an all-day value only the calendar day counts, and the zone given must not move it.
    icaltimetype date = CTimeConverter::IcalTimeFromDateTime(noon, true, tashkent);
    EXPECT_EQ(date.is_date, 1);
    EXPECT_EQ(date.year, 2026);
    EXPECT_EQ(date.month, 6);
    EXPECT_EQ(date.day, 15);

    // An invalid date-time becomes libical's null time, so callers can test the result before they
    // store it.
    EXPECT_TRUE(icaltime_is_null_time(CTimeConverter::IcalTimeFromDateTime(wxDateTime(), false, nullptr)));

    // A moment before 1970 has no seconds since 1970 and goes through its UTC fields.
    const wxDateTime old(1, wxDateTime::Jan, 1960, 12, 0, 0);
    // The way back is checked as well: hour 10 in UTC must come out as 12:00 local again, with the
    // year intact.
    icaltimetype oldUtc = CTimeConverter::IcalTimeFromDateTime(old, false, nullptr);
    EXPECT_EQ(oldUtc.year, 1960);
    EXPECT_EQ(oldUtc.hour, 10);
    EXPECT_EQ(Local(CTimeConverter::DateTimeFromIcalTime(oldUtc, nullptr)), "1960-01-01 12:00");
}

// A date made from a date-time starts a series that libical's own iterator expands one
// occurrence per period, on the dates the rule names.
TEST_F(TimeConverterTest, DatesStartSeriesThatLibicalExpands)
{
    CScopedTimeZone tz("Europe/Helsinki");
    // The rules start on Monday 22 March 2027. The weekly row runs over the clock change of 28
    // March, where a series kept as moments instead of dates could slip.
    const struct
    {
        const char* rule;
        std::vector<std::string> dates;
    } cases[] = {
        {"FREQ=DAILY;COUNT=3", {"20270322", "20270323", "20270324"}},
        {"FREQ=WEEKLY;COUNT=3", {"20270322", "20270329", "20270405"}},
        {"FREQ=MONTHLY;COUNT=2", {"20270322", "20270422"}},
        {"FREQ=YEARLY;COUNT=3", {"20270322", "20280322", "20290322"}},
    };
    // Late in the evening on purpose: the hour and minute have to be dropped. The expected texts
    // are bare dates such as 20270322, so a time left in the start would show up in the
    // comparison.
    const wxDateTime evening(22, wxDateTime::Mar, 2027, 23, 30, 0);
    for (const auto& c : cases)
    {
        icalcomponent* event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
        // A fresh copy for each rule, as the call takes a pointer to the date-time.
        wxDateTime start = evening;
        CUtil::SetProperty(event, ICAL_DTSTART_PROPERTY, &start, true, nullptr);
        icalrecur_iterator* iterator =
            icalrecur_iterator_new(icalrecurrencetype_from_string(c.rule), icalcomponent_get_dtstart(event));
        ASSERT_NE(iterator, nullptr) << c.rule;
        std::vector<std::string> dates;
        // The iterator reports its end with a null time. The limit of ten stops the loop if a rule
        // ever came through without its COUNT; the comparison below then fails instead of the test
        // running forever. Each text is copied into a std::string at once, because libical hands
        // out a temporary buffer of its own.
        for (icaltimetype next = icalrecur_iterator_next(iterator); !icaltime_is_null_time(next) && dates.size() < 10;
             next = icalrecur_iterator_next(iterator))
            dates.push_back(icaltime_as_ical_string(next));
        icalrecur_iterator_free(iterator);
        icalcomponent_free(event);
        EXPECT_EQ(dates, c.dates) << c.rule;
    }
}

// The computer's zone is the one TZ names, as a name or as a file of the tz database; a clock
// that is UTC's all year, or a zone written out as a rule, gives none.
TEST_F(TimeConverterTest, SystemZoneIsTheOneTzNames)
{
    // The expected value is only the end of the TZID, since the registry puts its own prefix
    // before it. The leading slash makes the match start at a whole piece of the name. Etc/GMT-2
    // does give a zone, as its clock differs from UTC, while Etc/UTC gives none.
    const struct
    {
        const char* tz;
        const char* tzidEnd;   // null: no zone
    } cases[] = {
        {"Europe/Helsinki", "/Europe/Helsinki"},
        {":America/New_York", "/America/New_York"},
        {":/usr/share/zoneinfo/Asia/Tokyo", "/Asia/Tokyo"},
        {"Europe/Kiev", "/Europe/Kiev"},   // an alias zone.tab does not list
        {"UTC", nullptr},
        {"Etc/UTC", nullptr},
        {"Etc/GMT-2", "/Etc/GMT-2"},
        {"EET-2EEST,M3.5.0/3,M10.5.0/4", nullptr},
        {"Nowhere/Atlantis", nullptr},
    };
    for (const auto& c : cases)
    {
        CScopedTimeZone tz(c.tz);
        // TZ changes in each round, so the answer has to follow its present value and not one kept
        // from the round before.
        icaltimezone* zone = CTimeConverter::GetSystemTimeZone();
        const wxString tzid = zone ? wxString::FromUTF8(icaltimezone_get_tzid(zone)) : wxString("none");
        EXPECT_TRUE(c.tzidEnd ? tzid.EndsWith(c.tzidEnd) : tzid == "none") << c.tz << ": " << tzid;
        // The zone is the registry's, so calendar files get its VTIMEZONE.
        if (zone)
        {
            // The pointers are compared, not the names: an equal zone held outside the registry
            // would fail here.
            EXPECT_EQ(CTimeConverter::FindTimeZone(tzid, true), zone) << c.tz;
            EXPECT_NE(icaltimezone_get_component(zone), nullptr) << c.tz;
        }
    }
}

TEST_F(TimeConverterTest, LocalTimeRoundTripsAcrossDaylightSaving)
{
    CScopedTimeZone tz("Europe/Helsinki");
    // The days around the change of 29 March: 09:30 is 07:30 UTC on the 28th at +2, and 06:30 UTC
    // on the 29th and 30th at +3.
    for (int day : {28, 29, 30})
    {
        const wxDateTime local(day, wxDateTime::Mar, 2026, 9, 30, 0);
        icaltimetype utc = CTimeConverter::IcalTimeFromDateTime(local, false, nullptr);
        EXPECT_EQ(utc.hour, day == 28 ? 7 : 6) << day;
        // Compares the date-times themselves, seconds included, where Local would only compare
        // down to the minute.
        EXPECT_EQ(CTimeConverter::DateTimeFromIcalTime(utc, nullptr), local) << day;
    }
}

TEST_F(TimeConverterTest, AllDayValuesAreLocalDatesAndNeverConverted)
{
    // New York is west of UTC, so a date wrongly treated as midnight UTC would show as the evening
    // of 23 December and fail.
    CScopedTimeZone tz("America/New_York");
    icaltimezone* tashkent = CTimeConverter::FindTimeZone("Asia/Tashkent");
    CIcalFixture item(Event("DTSTART;VALUE=DATE:20261224\r\n"));
    // The cast gives both entries the same type, which the braced list needs. The dates must be
    // the same with and without a display zone.
    for (icaltimezone* zone : {static_cast<icaltimezone*>(nullptr), tashkent})
    {
        wxDateTime start, end;
        bool allDay = false;
        // The item has no DTEND, so it lasts one day. Ends of all-day items are exclusive: an
        // event on the 24th ends at 00:00 on the 25th.
        EXPECT_TRUE(CTimeConverter::GetStartAndEndTimes(item.Item(), zone, start, end, allDay));
        EXPECT_TRUE(allDay);
        EXPECT_EQ(Local(start), "2026-12-24 00:00");
        EXPECT_EQ(Local(end), "2026-12-25 00:00");
    }
}

TEST_F(TimeConverterTest, StartAndEndOfItems)
{
    CScopedTimeZone tz("Europe/Helsinki");
    // The flag is passed in and out: initialAllDay is its value before the call, allDay the one
    // expected after it. Where an item has dates the two differ, so a flag left untouched is
    // noticed. For the times, P2D from 1 March ends at 00:00 on 3 March, and PT90M from 10:00 ends
    // at 11:30. An event with only an end gets a start from it, but a task with only a due date
    // keeps an invalid start.
    struct Case
    {
        std::string item;
        bool initialAllDay;
        bool result;
        const char* start;
        const char* end;
        bool allDay;
    } cases[] = {
        {Event("DTSTART;VALUE=DATE:20260301\r\nDURATION:P2D\r\n"), false, true, "2026-03-01 00:00", "2026-03-03 00:00", true},
        {Event("DTSTART:20260301T100000\r\nDURATION:PT90M\r\n"), true, true, "2026-03-01 10:00", "2026-03-01 11:30", false},
        {Event("DTSTART:20260301T100000\r\nDTEND:20260301T110000\r\n"), true, true, "2026-03-01 10:00", "2026-03-01 11:00", false},
        // Only an end: the start takes it.
        {Event("DTEND:20260301T110000\r\n"), true, true, "2026-03-01 11:00", "2026-03-01 11:00", false},
        {Event("SUMMARY:no dates\r\n"), true, false, "invalid", "invalid", true},
        // A task's end is its due time; a task without dates keeps the caller's flag.
        {Todo("DUE;VALUE=DATE:20260305\r\n"), false, true, "invalid", "2026-03-05 00:00", true},
        {Todo("DTSTART:20260301T080000Z\r\nDUE:20260305T080000Z\r\n"), true, true, "2026-03-01 10:00", "2026-03-05 10:00", false},
        {Todo("SUMMARY:no dates\r\n"), false, false, "invalid", "invalid", false},
    };
    for (const Case& c : cases)
    {
        CIcalFixture item(c.item);
        wxDateTime start, end;
        bool allDay = c.initialAllDay;
        // The result is false only where neither start nor end could be read; a task with just a
        // due date still counts as having times.
        EXPECT_EQ(CTimeConverter::GetStartAndEndTimes(item.Item(), nullptr, start, end, allDay), c.result) << c.item;
        EXPECT_EQ(Local(start), c.start) << c.item;
        EXPECT_EQ(Local(end), c.end) << c.item;
        EXPECT_EQ(allDay, c.allDay) << c.item;
    }
}

TEST_F(TimeConverterTest, DamagedTimesAreInvalidNotAsserts)
{
    CScopedTimeZone tz("Europe/Helsinki");
    CLogCapture log;
    // Fields outside their range (month 13, hour 25, day 0), days that February doesn't have, and
    // a start that is text. wxDateTime asserts when it is given such fields, so they have to be
    // caught before a date is built from them.
    const char* items[] = {
        "DTSTART:20261340T100000\r\nDTEND:20260230T100000\r\n",
        "DTSTART:20260115T256199\r\n",
        "DTSTART;VALUE=DATE:20260000\r\n",
        "DTSTART;VALUE=TEXT:tomorrow\r\n",
        "DTSTART;TZID=Europe/Helsinki:20260231T100000\r\n",
    };
    for (const char* lines : items)
    {
        CIcalFixture item(Event(lines));
        if (!item.Item())
            continue;   // the parser refused it, which is fine too
        bool allDay = false;
        // Only the start has a fixed expectation, as it is damaged in every row.
        EXPECT_FALSE(CTimeConverter::GetStartTime(item.Item(), nullptr, allDay).IsValid()) << lines;
        // Whatever libical derives from it, no step may trip the toolkit's date asserts.
        wxDateTime start, end;
        // The results are not checked; getting through is the test. A display zone is given so
        // that the conversion between zones runs on the damaged values as well.
        CTimeConverter::GetStartAndEndTimes(item.Item(), CTimeConverter::FindTimeZone("Asia/Tashkent"), start, end,
                                            allDay);
        CTimeConverter::CheckForTimeZone(item.Item());
    }
    // A leap second is shown as the last second of its minute.
    icaltimetype leap = icaltime_from_string("20261231T235960");
    // The value is floating, so no zone shifts it. Taken literally, second 60 would roll over into
    // 00:00 of the next year.
    EXPECT_EQ(Local(CTimeConverter::DateTimeFromIcalTime(leap, nullptr)), "2026-12-31 23:59");
}

TEST_F(TimeConverterTest, IsAllDay)
{
    // A task without a start is judged by its due date. With neither, it counts as all-day, since
    // nothing gives it a time.
    struct Case
    {
        std::string item;
        bool allDay;
    } cases[] = {
        {Event("DTSTART;VALUE=DATE:20260301\r\n"), true},
        {Event("DTSTART:20260301T100000Z\r\n"), false},
        {Todo("DUE;VALUE=DATE:20260305\r\n"), true},
        {Todo("DUE:20260305T100000\r\n"), false},
        {Todo("SUMMARY:neither\r\n"), true},
    };
    for (const Case& c : cases)
    {
        CIcalFixture item(c.item);
        EXPECT_EQ(CTimeConverter::IsAllDay(item.Item()), c.allDay) << c.item;
    }
}

TEST_F(TimeConverterTest, ForeignTzidsFindZonesByTheirLastTwoPieces)
{
    CScopedTimeZone tz("Etc/GMT-2");
    CLogCapture log;
    // A foreign TZID is cut at its slashes and the last two pieces are tried as a location, so
    // "/example.org/2026b/Europe/Helsinki" finds Europe/Helsinki. "/Atlantis/" has only one piece
    // that isn't empty and is reported as too short. The shown times: 10:00 in Helsinki (+3 in
    // June) is 07:00 UTC, or 09:00 local; 10:00 in Tashkent is 05:00 UTC, or 07:00 local.
    struct Case
    {
        const char* dtstart;
        const char* zone;     // location of the zone found, or "none"
        const char* shown;    // shown start without a display zone
        const char* logLine;  // expected debug line, or nullptr
    } cases[] = {
        {"DTSTART;TZID=Europe/Helsinki:20260615T100000\r\n", "Europe/Helsinki", "2026-06-15 09:00", nullptr},
        {"DTSTART;TZID=/example.org/2026b/Europe/Helsinki:20260615T100000\r\n", "Europe/Helsinki", "2026-06-15 09:00", nullptr},
        {"DTSTART;TZID=/freeassociation.sourceforge.net/Asia/Tashkent:20260615T100000\r\n", "Asia/Tashkent", "2026-06-15 07:00", nullptr},
        {"DTSTART;TZID=Atlantis:20260615T100000\r\n", "none", "2026-06-15 10:00",
         "Unable to find timezone: Atlantis (not enough parts)"},
        {"DTSTART;TZID=/Atlantis/:20260615T100000\r\n", "none", "2026-06-15 10:00",
         "Unable to find timezone: /Atlantis/ (not enough parts)"},
        {"DTSTART;TZID=Nowhere/Atlantis:20260615T100000\r\n", "none", "2026-06-15 10:00",
         "Unable to find timezone: Nowhere/Atlantis"},
    };
    for (const Case& c : cases)
    {
        // Lines left from the row before would upset both kinds of check, so the log is emptied
        // before the item is parsed.
        log.Clear();
        CIcalFixture item(Event(c.dtstart));
        EXPECT_EQ(ZoneLocation(CTimeConverter::GetTimeZoneFromDateTime(item.Item(), ICAL_DTSTART_PROPERTY)), c.zone)
            << c.dtstart;
        bool allDay = false;
        // An unknown TZID makes the value floating: it keeps its own clock.
        EXPECT_EQ(Local(CTimeConverter::GetStartTime(item.Item(), nullptr, allDay)), c.shown) << c.dtstart;
        // Has to come before the log is read, so that lines still waiting are counted.
        log.Flush();
        if (c.logLine)
            EXPECT_TRUE(log.Contains(c.logLine)) << log.All();
        else
            EXPECT_FALSE(log.Contains("Unable to find timezone")) << log.All();
    }
    // "not enough parts" is reported only for too few pieces.
    CIcalFixture twoPieces(Event("DTSTART;TZID=Nowhere/Atlantis:20260615T100000\r\n"));
    // Contains looks for a part of the text, so the table's row for Nowhere/Atlantis would also
    // accept the line with "(not enough parts)" after it. This separate check rules that out.
    log.Clear();
    CTimeConverter::GetTimeZoneFromDateTime(twoPieces.Item(), ICAL_DTSTART_PROPERTY);
    log.Flush();
    EXPECT_FALSE(log.Contains("not enough parts"));
}

TEST_F(TimeConverterTest, ZonesNamedByTheItemsOwnTimes)
{
    // The start is asked first, so its UTC wins over the end's Helsinki.
    CIcalFixture utcStart(Event("DTSTART:20260615T100000Z\r\nDTEND;TZID=Europe/Helsinki:20260615T150000\r\n"));
    EXPECT_EQ(CTimeConverter::CheckForTimeZone(utcStart.Item()), icaltimezone_get_utc_timezone());

    // A floating start names no zone, and the search goes on to the end.
    CIcalFixture floatingStart(Event("DTSTART:20260615T100000\r\nDTEND;TZID=Europe/Helsinki:20260615T150000\r\n"));
    EXPECT_EQ(ZoneLocation(CTimeConverter::CheckForTimeZone(floatingStart.Item())), "Europe/Helsinki");

    // For a task the due date takes the part of the end.
    CIcalFixture task(Todo("DUE;TZID=Asia/Tashkent:20260615T150000\r\n"));
    EXPECT_EQ(ZoneLocation(CTimeConverter::CheckForTimeZone(task.Item())), "Asia/Tashkent");

    CIcalFixture floating(Event("DTSTART:20260615T100000\r\n"));
    EXPECT_EQ(CTimeConverter::CheckForTimeZone(floating.Item()), nullptr);

    // libical attaches the VTIMEZONE of the item's own calendar.
    CIcalFixture withZone(Event("DTSTART;TZID=Office Time:20260615T100000\r\n"), c_CustomZone);
    icaltimezone* attached = CTimeConverter::GetTimeZoneFromTime(withZone.Item());
    ASSERT_NE(attached, nullptr);
    // Compared by TZID, as the custom definition gives no location.
    EXPECT_STREQ(icaltimezone_get_tzid(attached), "Office Time");
    EXPECT_EQ(CTimeConverter::GetTimeZoneFromTime(floating.Item()), nullptr);
}

TEST_F(TimeConverterTest, EditorsMayShowTheItemInItsOwnZone)
{
    CScopedTimeZone tz("Etc/GMT-2");
    // 09:00 in New York in June is 13:00 UTC, or 18:00 in Tashkent. The last argument switches
    // between the two views of the same item: false takes the calendars' zone, true the item's
    // own.
    CIcalFixture item(Event("DTSTART;TZID=America/New_York:20260615T090000\r\nDTEND;TZID=America/New_York:20260615T100000\r\n"));
    wxArrayString calendars;
    calendars.Add("Asia/Tashkent");
    wxDateTime start, end;
    bool allDay = false;
    ASSERT_TRUE(CTimeConverter::GetStartAndEndTimes(item.Item(), calendars, start, end, allDay, false));
    EXPECT_EQ(Local(start), "2026-06-15 18:00");
    ASSERT_TRUE(CTimeConverter::GetStartAndEndTimes(item.Item(), calendars, start, end, allDay, true));
    EXPECT_EQ(Local(start), "2026-06-15 09:00");
    EXPECT_EQ(Local(end), "2026-06-15 10:00");
}

TEST_F(TimeConverterTest, SourcesRegisterZonesFromTheirCalendars)
{
    CScopedTimeZone tz("Etc/GMT-2");
    // Parsed by the test and owned by it: registering doesn't take it over, and the test frees it
    // below.
    icalcomponent* vtimezone = icalparser_parse_string(c_CustomZone);
    ASSERT_NE(vtimezone, nullptr);
    EXPECT_EQ(CTimeConverter::FindTimeZone("Office Time", true), nullptr);

    icaltimezone* registered = CTimeConverter::RegisterTimeZone(vtimezone);
    ASSERT_NE(registered, nullptr);
    EXPECT_EQ(CTimeConverter::FindTimeZone("Office Time", true), registered);
    // Registering a known TZID again does nothing.
    EXPECT_EQ(CTimeConverter::RegisterTimeZone(vtimezone), registered);
    // Freed while the registered zone is still used further down, so the registry must hold its
    // own copy of the definition and not point into this one.
    icalcomponent_free(vtimezone);

    // An item of another calendar that names the zone without defining it finds it now.
    CIcalFixture item(Event("DTSTART;TZID=Office Time:20260615T100000\r\n"));
    // At +5, 10:00 is 05:00 UTC, or 07:00 local. Were the TZID still unknown, the time would be
    // floating and stay at 10:00.
    bool allDay = false;
    EXPECT_EQ(Local(CTimeConverter::GetStartTime(item.Item(), nullptr, allDay)), "2026-06-15 07:00");
    EXPECT_EQ(Local(CTimeConverter::GetStartTime(item.Item(), registered, allDay)), "2026-06-15 10:00");

    // AddTimeZone replaces the entry; the replaced zone stays usable until Clear.
    CTimeConverter::AddTimeZone("Office Time", CTimeConverter::FindTimeZone("Europe/Helsinki"));
    // Looked up again, because the name now leads to another object than the pointer kept above.
    icaltimezone* replacement = CTimeConverter::FindTimeZone("Office Time", true);
    EXPECT_NE(replacement, registered);
    // One moment read on both clocks tells the zones apart: hour 15 at the old +5 and hour 13 by
    // Helsinki's summer time. It also shows that the replaced zone still works for those who hold
    // it.
    icaltimetype utc = icaltime_from_string("20260615T100000Z");
    EXPECT_EQ(icaltime_convert_to_zone(utc, registered).hour, 15);
    EXPECT_EQ(icaltime_convert_to_zone(utc, replacement).hour, 13);
    CTimeConverter::AddTimeZone("", replacement);   // an empty name stores nothing
    EXPECT_EQ(CTimeConverter::FindTimeZone("", true), nullptr);
}

// A VTIMEZONE whose rules begin late: before its first onset a TZID of the system's tz
// database (by itself or after another publisher's prefix) follows the system's rules, from it
// on the calendar's own, even where they differ from the system's; any other TZID keeps what
// libical does (the offset the first onset changes from).
TEST_F(TimeConverterTest, ZonesOfTheSystemKeepItsRulesBeforeTheFirstOnset)
{
    // Builds a zone whose winter time starts on 27 October of fromYear and whose summer time
    // starts on 29 March of the year after. The summer offset is fixed at +02:00 and "after" is
    // the winter offset. With "2019" nothing is defined before 27 October 2019, and that is the
    // stretch under test.
    const auto zone = [](const std::string& tzid, const char* fromYear, const char* after) {
        return "BEGIN:VTIMEZONE\r\nTZID:" + tzid + "\r\nBEGIN:STANDARD\r\nDTSTART:" + fromYear +
               "1027T030000\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:" + after +
               "\r\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\nBEGIN:DAYLIGHT\r\nDTSTART:" +
               std::to_string(std::stoi(fromYear) + 1) + "0329T020000\r\nTZOFFSETFROM:" + after +
               "\r\nTZOFFSETTO:+0200\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";
    };
    // The rows come in contrasts. In January 2018, 09:00 UTC is hour 10 for Europe/Berlin, by the
    // system's +1, but hour 11 for "W. Europe Standard Time", where only the +02:00 before the
    // first onset is known. In January 2020 Vienna gives hour 12, from the calendar's own +03:00,
    // although the system says +1.
    struct Case
    {
        std::string vtimezone;
        const char* utc;   // a moment
        int hour;          // its hour on the registered zone's clock
    } cases[] = {
        {zone("Europe/Berlin", "2019", "+0100"), "20180115T090000Z", 10},
        {zone("Europe/Berlin", "2019", "+0100"), "20180715T090000Z", 11},
        {zone("Europe/Berlin", "2019", "+0100"), "20200115T090000Z", 10},
        {zone("/example.org/2019/Europe/Paris", "2019", "+0100"), "20180115T090000Z", 10},
        // The calendar's own winter offset (+03:00) holds from its first onset on.
        {zone("Europe/Vienna", "2019", "+0300"), "20180115T090000Z", 10},
        {zone("Europe/Vienna", "2019", "+0300"), "20200115T090000Z", 12},
        {zone("W. Europe Standard Time", "2019", "+0100"), "20180115T090000Z", 11},
        {zone("W. Europe Standard Time", "2019", "+0100"), "20200115T090000Z", 10},
        // Rules from 1601, as Windows writes them: the system has nothing earlier to add.
        {zone("Europe/Rome", "1601", "+0100"), "20180115T090000Z", 10},
    };
    for (const Case& c : cases)
    {
        CTimeConverter::Initialize();
        icalcomponent* vtimezone = icalparser_parse_string(c.vtimezone.c_str());
        ASSERT_NE(vtimezone, nullptr);
        icaltimezone* registered = CTimeConverter::RegisterTimeZone(vtimezone);
        // Freed before the zone is used, so the conversion below can't lean on the parsed text's
        // components.
        icalcomponent_free(vtimezone);
        ASSERT_NE(registered, nullptr);
        EXPECT_EQ(icaltime_convert_to_zone(icaltime_from_string(c.utc), registered).hour, c.hour)
            << c.vtimezone << " at " << c.utc;
    }
}

TEST_F(TimeConverterTest, RegistryIsSafeToUseFromSourceThreads)
{
    // Each thread defines the same few zones (as two calendars sharing a VTIMEZONE would)
    // while looking zones up; every thread must end up with the one registered object.
    const int kThreads = 8;
    // Fewer zones than threads, so that several threads try to register the same TZID at once.
    const int kZones = 5;
    std::vector<std::string> texts;
    // Zone z lies z hours ahead of UTC, so the clock at the end can tell which definition is
    // registered under each name.
    for (int z = 0; z < kZones; ++z)
        texts.push_back("BEGIN:VTIMEZONE\r\nTZID:Shared " + std::to_string(z) +
                        "\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\nTZOFFSETFROM:+0" +
                        std::to_string(z) + "00\r\nTZOFFSETTO:+0" + std::to_string(z) +
                        "00\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n");
    // Sized in full before the threads start. Each thread writes only its own row, so the table
    // needs no lock and never moves in memory.
    std::vector<std::vector<icaltimezone*>> seen(kThreads, std::vector<icaltimezone*>(kZones));
    std::atomic<int> lookupsFailed(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        // The thread number is captured by value because the loop changes it while the threads
        // run. The rest is captured by reference, which holds because the threads are joined
        // before those variables go away.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round)
            {
                for (int z = 0; z < kZones; ++z)
                {
                    // Each thread parses a component of its own; the registry is the only thing of
                    // the converter they share.
                    icalcomponent* vtimezone = icalparser_parse_string(texts[z].c_str());
                    seen[t][z] = CTimeConverter::RegisterTimeZone(vtimezone);
                    icalcomponent_free(vtimezone);
                    // Failures are counted in an atomic and checked once after the joins.
                    if (!CTimeConverter::FindTimeZone("Europe/Helsinki"))
                        ++lookupsFailed;
                }
            }
        });
    }
    // The joins come before anything reads the results, as the threads still write to them until
    // they end.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(lookupsFailed.load(), 0);
    for (int z = 0; z < kZones; ++z)
    {
        // Comparing every thread's pointer with the registry's shows that no thread was left with
        // a duplicate that lost the race.
        icaltimezone* registered = CTimeConverter::FindTimeZone(wxString::Format("Shared %d", z), true);
        ASSERT_NE(registered, nullptr);
        for (int t = 0; t < kThreads; ++t)
            EXPECT_EQ(seen[t][z], registered);
        icaltimetype utc = icaltime_from_string("20260615T100000Z");
        EXPECT_EQ(icaltime_convert_to_zone(utc, registered).hour, 10 + z);
    }
}

TEST_F(TimeConverterTest, ZoneOfATzidFollowsTheRegistry)
{
    // The same item's zone asked for again after each change of the registry: a zone kept
    // from before a change would be one replaced or freed since.
    CTimeConverter::Clear();
    // The Clear before this drops an Office Time registered by an earlier test; the first question
    // below expects the name to be unknown.
    CTimeConverter::Initialize();
    CIcalFixture item(Event("DTSTART;TZID=Office Time:20260615T100000\r\n"));
    // The property belongs to the item and stays the same object throughout, so a different answer
    // can come only from the registry.
    icalproperty* start = icalcomponent_get_first_property(item.Item(), ICAL_DTSTART_PROPERTY);
    ASSERT_NE(start, nullptr);
    icalcomponent* vtimezone = icalparser_parse_string(c_CustomZone);
    ASSERT_NE(vtimezone, nullptr);
    // Asked before the zone is registered, so that "not found" is an answer too that must not be
    // kept for later.
    EXPECT_EQ(CTimeConverter::GetTimeZoneOfProperty(start), nullptr);

    icaltimezone* registered = CTimeConverter::RegisterTimeZone(vtimezone);
    ASSERT_NE(registered, nullptr);
    EXPECT_EQ(CTimeConverter::GetTimeZoneOfProperty(start), registered);
    // Asked twice with no change in between: an answer kept from the first time must be the same
    // zone.
    EXPECT_EQ(CTimeConverter::GetTimeZoneOfProperty(start), registered);

    CTimeConverter::AddTimeZone("Office Time", CTimeConverter::FindTimeZone("Europe/Helsinki"));
    icaltimezone* replacement = CTimeConverter::FindTimeZone("Office Time", true);
    ASSERT_NE(replacement, registered);
    // The TZID on the property hasn't changed, only what the registry holds under it, so an answer
    // remembered by TZID has to be dropped when an entry is replaced.
    EXPECT_EQ(CTimeConverter::GetTimeZoneOfProperty(start), replacement);

    CTimeConverter::Clear();
    // After Clear the earlier zone pointers may no longer be used; the test takes a new one below.
    EXPECT_EQ(CTimeConverter::GetTimeZoneOfProperty(start), nullptr);
    CTimeConverter::Initialize();
    // The parsed definition is the test's own and outlives Clear, so it can be registered a second
    // time.
    icaltimezone* again = CTimeConverter::RegisterTimeZone(vtimezone);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(CTimeConverter::GetTimeZoneOfProperty(start), again);
    bool allDay = false;
    EXPECT_EQ(Local(CTimeConverter::GetStartTime(item.Item(), again, allDay)), "2026-06-15 10:00");
    icalcomponent_free(vtimezone);
}

TEST_F(TimeConverterTest, ClearEmptiesTheRegistry)
{
    CTimeConverter::Clear();
    EXPECT_EQ(CTimeConverter::FindTimeZone("Europe/Helsinki"), nullptr);
    // Shows that the registry can be filled again after a Clear, and leaves it filled for the
    // tests that follow.
    CTimeConverter::Initialize();
    EXPECT_NE(CTimeConverter::FindTimeZone("Europe/Helsinki"), nullptr);
}

// A plain TEST, as turning a duration into text needs no zones.
TEST(DurationToText, Table)
{
    // Zero and less is "Now". Up to 90 minutes, a started minute counts as a whole one, so 61
    // seconds is "2 mins". From 91 minutes on, only full hours are given, cut down: 119 minutes is
    // "1 hour". Hours are never turned into days, so 26 hours stays "26 hours".
    struct Case
    {
        long seconds;
        const char* text;
    } cases[] = {
        {-300, "Now"},    {0, "Now"},           {1, "1 min"},           {30, "1 min"},
        {60, "1 min"},    {61, "2 mins"},       {89 * 60, "89 mins"},   {90 * 60, "90 mins"},
        {91 * 60, "1 hour"}, {100 * 60, "1 hour"}, {119 * 60, "1 hour"}, {120 * 60, "2 hours"},
        {150 * 60, "2 hours"}, {26 * 3600, "26 hours"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTimeConverter::DurationToText(wxTimeSpan::Seconds(c.seconds)), c.text) << c.seconds;
}

// The start, end and due read with remembered zones are what libical's own functions give, zone
// included, for every way an item can state them.
TEST_F(TimeConverterTest, ComponentTimesAreLibicalsWithRememberedZones)
{
    // The expected values are not written here: libical's own functions supply them, so a row can
    // be added without working out its result. The rows also cover mixed cases, such as a TZID on
    // a time that ends in Z, and an end given together with a duration.
    const std::vector<std::string> items = {
        "DTSTART;TZID=Europe/Helsinki:20270110T090000\r\nDTEND;TZID=America/New_York:20270110T100000\r\n",
        "DTSTART:20270110T090000Z\r\nDTEND:20270110T100000Z\r\n",
        "DTSTART:20270110T090000\r\nDTEND:20270110T100000\r\n",
        "DTSTART;VALUE=DATE:20270110\r\nDTEND;VALUE=DATE:20270112\r\n",
        "DTSTART;VALUE=DATE:20270110\r\n",
        "DTSTART;TZID=Europe/Helsinki:20270110T090000\r\nDURATION:PT90M\r\n",
        "DTSTART;TZID=Europe/Helsinki:20270110T090000\r\n",
        "DTSTART;TZID=No/Such_Zone:20270110T090000\r\nDTEND;TZID=No/Such_Zone:20270110T100000\r\n",
        "DTSTART;TZID=/freeassociation.sourceforge.net/Europe/Berlin:20270110T090000\r\n",
        "DTSTART;TZID=Asia/Kolkata:20270110T090000Z\r\n",
        "DTEND;TZID=Asia/Kolkata:20270110T090000\r\n",
        "DTSTART;TZID=Europe/Helsinki:20270110T090000\r\nDTEND;TZID=Europe/Helsinki:20270110T100000\r\n"
        "DURATION:PT1H\r\n",
        // Ends given as durations: across a change of the clock, of days and weeks, backwards,
        // from a date, from UTC, floating and unknown zones, and without a start.
        "DTSTART;TZID=Europe/Helsinki:20270327T233000\r\nDURATION:PT4H\r\n",
        "DTSTART;TZID=Europe/Helsinki:20270327T090000\r\nDURATION:P1D\r\n",
        "DTSTART;TZID=America/New_York:20271031T090000\r\nDURATION:P1W2DT3H4M5S\r\n",
        "DTSTART;TZID=Europe/Helsinki:20270110T090000\r\nDURATION:-PT30M\r\n",
        "DTSTART;VALUE=DATE:20270110\r\nDURATION:PT36H\r\n",
        "DTSTART:20271231T230000Z\r\nDURATION:PT2H\r\n",
        "DTSTART:20270110T090000\r\nDURATION:P1D\r\n",
        "DTSTART;TZID=No/Such_Zone:20270110T090000\r\nDURATION:PT1H\r\n",
        "DURATION:PT1H\r\n",
    };
    // icaltime_compare looks at the moment, so 09:00 in one zone equals the same moment in
    // another. The zone, the date flag and the null state therefore have to be compared
    // separately.
    const auto same = [](const icaltimetype& a, const icaltimetype& b) {
        return icaltime_compare(a, b) == 0 && a.is_date == b.is_date && a.zone == b.zone &&
               icaltime_is_null_time(a) == icaltime_is_null_time(b);
    };
    for (const char* kind : {"VEVENT", "VTODO"})
    {
        // Taken by value, because the task round rewrites the text and the list is const.
        for (std::string lines : items)
        {
            if (std::string(kind) == "VTODO")
            {
                // A task's end is its due.
                for (size_t at = lines.find("DTEND"); at != std::string::npos; at = lines.find("DTEND"))
                    lines.replace(at, 5, "DUE");
            }
            const std::string text = std::string("BEGIN:") + kind + "\r\nUID:times\r\n" + lines + "END:" + kind + "\r\n";
            icalcomponent* item = icalcomponent_new_from_string(text.c_str());
            ASSERT_NE(item, nullptr) << text;
            SCOPED_TRACE(text);
            // The second round reads remembered zones; the third the properties read already.
            const CItemProperties properties(item);
            const CItemProperties* const reads[] = {nullptr, nullptr, &properties};
            // All three times are asked for both kinds, so an event's due and a task's DTEND,
            // which the texts never state, must match libical's answers too.
            for (const CItemProperties* read : reads)
            {
                EXPECT_TRUE(same(CTimeConverter::GetComponentTime(item, ICAL_DTSTART_PROPERTY, read),
                                 icalcomponent_get_dtstart(item)));
                EXPECT_TRUE(same(CTimeConverter::GetComponentTime(item, ICAL_DTEND_PROPERTY, read),
                                 icalcomponent_get_dtend(item)));
                EXPECT_TRUE(same(CTimeConverter::GetComponentTime(item, ICAL_DUE_PROPERTY, read),
                                 icalcomponent_get_due(item)));
            }
            icalcomponent_free(item);
        }
    }
}

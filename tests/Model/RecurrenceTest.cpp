// Recurrence date arithmetic: nearest and next occurrences, series ends, exception dates and
// day differences, and a check of the arithmetic against libical's own rule iterator.
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "Application/Model/CalendarManager.h"
#include "TimeTestSupport.h"
#include "LogCapture.h"
#include "TestClock.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Model/Util.h"

namespace
{
wxString Show(const wxDateTime& dt)
{
    return dt.IsValid() ? dt.Format("%Y-%m-%d %H:%M") : wxString("invalid");
}

wxString Day(const wxDateTime& dt)
{
    return dt.Format("%Y-%m-%d");
}

wxDateTime At(const char* text)
{
    wxDateTime dt;
    wxString::const_iterator end;
    const wxString value(text);
    if (!dt.ParseFormat(value, "%Y-%m-%d %H:%M", &end))
        dt.ParseFormat(value, "%Y-%m-%d", &end);
    return dt;
}

icalrecurrencetype RuleOf(const char* text)
{
    return icalrecurrencetype_from_string(text);
}

std::string Line(const char* name, const char* value)
{
    return std::string(name) + value + "\r\n";
}
}

// Every test runs in Helsinki (east of UTC, with daylight saving) with the default weekend.
class RecurrenceTest : public testing::Test
{
protected:
    RecurrenceTest() : m_Zone("Europe/Helsinki") {}
    static void SetUpTestSuite() { CTimeConverter::Initialize(); }
    static void TearDownTestSuite() { CTimeConverter::Clear(); }

    CScopedTimeZone m_Zone;
    CScopedDateTextSettings m_Settings;
};

TEST_F(RecurrenceTest, DifferenceInDaysCountsCalendarDays)
{
    struct Case
    {
        const char* from;
        const char* to;
        int days;
    } cases[] = {
        {"2026-03-28 23:00", "2026-03-29 01:00", 1},   // the 23-hour day
        {"2026-03-28 00:00", "2026-03-30 00:00", 2},
        {"2026-03-29 12:00", "2026-03-29 23:59", 0},
        {"2026-10-24 10:00", "2026-10-26 09:00", 2},   // the 25-hour day
        {"2026-10-26 09:00", "2026-10-24 10:00", -2},
        {"2026-03-30 00:00", "2026-03-28 23:00", -2},
        {"2026-01-01 00:00", "2027-01-01 00:00", 365},
        {"2028-01-01 00:00", "2029-01-01 00:00", 366},
        {"2026-01-15 00:00", "2025-12-31 23:59", -15},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CCalendarManager::DifferenceInDays(At(c.from), At(c.to)), c.days) << c.from << " -> " << c.to;
    EXPECT_EQ(CCalendarManager::DifferenceInDays(wxDateTime(), At("2026-01-01")), 0);
}

TEST_F(RecurrenceTest, NearestOccurrence)
{
    struct Case
    {
        const char* rule;
        const char* start;
        const char* query;    // local day the range begins on
        const char* nearest;
    } cases[] = {
        // Daily, interval 3 from the 1st: the last occurrence on or before the day.
        {"FREQ=DAILY;INTERVAL=3", "2026-03-01 10:00", "2026-03-05", "2026-03-04 10:00"},
        {"FREQ=DAILY;INTERVAL=3", "2026-03-01 10:00", "2026-03-06", "2026-03-04 10:00"},
        {"FREQ=DAILY;INTERVAL=3", "2026-03-01 10:00", "2026-03-07", "2026-03-07 10:00"},
        // Series that began long ago (more days than the toolkit's date spans hold at once).
        {"FREQ=DAILY;INTERVAL=7", "1800-01-06 10:00", "2026-03-04", "2026-03-02 10:00"},
        {"FREQ=DAILY;INTERVAL=3", "1900-01-01 10:00", "2026-03-04", "2026-03-04 10:00"},
        // Across the spring change the wall clock stays.
        {"FREQ=DAILY", "2026-03-01 10:00", "2026-03-30", "2026-03-30 10:00"},
        // Weekly on Monday and Wednesday every other week from Monday 2 March.
        {"FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE", "2026-03-02 10:00", "2026-03-02", "2026-03-02 10:00"},
        {"FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE", "2026-03-02 10:00", "2026-03-03", "2026-03-04 10:00"},
        {"FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE", "2026-03-02 10:00", "2026-03-05", "2026-03-02 10:00"},
        {"FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE", "2026-03-02 10:00", "2026-03-09", "2026-03-02 10:00"},
        {"FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE", "2026-03-02 10:00", "2026-03-16", "2026-03-16 10:00"},
        {"FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE", "2026-03-02 10:00", "2026-03-18", "2026-03-18 10:00"},
        {"FREQ=WEEKLY", "2026-03-02 10:00", "2026-03-20", "2026-03-16 10:00"},
        // Monthly on the 31st: clamped to the end of shorter months.
        {"FREQ=MONTHLY", "2026-01-31 10:00", "2026-04-30", "2026-04-30 10:00"},
        {"FREQ=MONTHLY", "2026-01-31 10:00", "2026-02-28", "2026-02-28 10:00"},
        {"FREQ=MONTHLY;INTERVAL=2", "2026-01-10 10:00", "2026-04-20", "2026-03-10 10:00"},
        {"FREQ=MONTHLY;BYMONTHDAY=-1", "2026-01-31 10:00", "2026-04-20", "2026-04-30 10:00"},
        {"FREQ=MONTHLY;BYMONTHDAY=-1", "2026-01-31 10:00", "2026-04-02", "2026-03-31 10:00"},
        // The last Friday: after the 15th the current month's, before it the previous one's.
        {"FREQ=MONTHLY;BYDAY=-1FR", "2026-01-30 18:00", "2026-05-20", "2026-05-29 18:00"},
        {"FREQ=MONTHLY;BYDAY=-1FR", "2026-01-30 18:00", "2026-05-02", "2026-04-24 18:00"},
        // The second Tuesday; before the 8th the previous month's.
        {"FREQ=MONTHLY;BYDAY=2TU", "2026-01-13 09:00", "2026-06-20", "2026-06-09 09:00"},
        {"FREQ=MONTHLY;BYDAY=2TU", "2026-01-13 09:00", "2026-06-03", "2026-05-12 09:00"},
        // The fifth Monday: a month without one falls back to the last month that has one.
        {"FREQ=MONTHLY;BYDAY=5MO", "2026-03-30 09:00", "2026-04-20", "2026-03-30 09:00"},
        {"FREQ=MONTHLY;BYDAY=5MO", "2026-03-30 09:00", "2026-06-29", "2026-06-29 09:00"},
        // First and last working day (the weekend is Saturday and Sunday).
        {"FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=1", "2026-01-01 09:00", "2026-03-10", "2026-03-02 09:00"},
        {"FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1", "2026-01-30 09:00", "2026-05-20", "2026-05-29 09:00"},
        // Yearly: the nearest anniversary; from 29 February the 28th in common years.
        {"FREQ=YEARLY", "2024-02-29 00:00", "2025-02-28", "2025-02-28 00:00"},
        {"FREQ=YEARLY", "2024-02-29 00:00", "2028-02-29", "2028-02-29 00:00"},
        {"FREQ=YEARLY", "2024-02-29 00:00", "2026-08-20", "2026-02-28 00:00"},
        {"FREQ=YEARLY", "2024-02-29 00:00", "2026-09-20", "2027-02-28 00:00"},
        {"FREQ=YEARLY;INTERVAL=2", "2020-06-10 12:00", "2026-06-10", "2026-06-10 12:00"},
        {"FREQ=YEARLY;INTERVAL=2", "2020-06-10 12:00", "2027-06-10", "2026-06-10 12:00"},
        // Frequencies below DAILY are not expanded.
        {"FREQ=HOURLY", "2026-03-01 10:00", "2026-03-05", "2026-03-01 10:00"},
    };
    for (const Case& c : cases)
    {
        CIcalFixture item(Event(Line("RRULE:", c.rule)));
        EXPECT_EQ(Show(CCalendarManager::CalculateNearestDate(item.Item(), RuleOf(c.rule), At(c.start), At(c.query))),
                  c.nearest)
            << c.rule << " from " << c.start << " for " << c.query;
    }
}

TEST_F(RecurrenceTest, WorkingDaysFollowTheWeekendSetting)
{
    struct Case
    {
        int weekendDays;
        const char* rule;
        const char* nearest;
    } cases[] = {
        // March 2026 begins on a Sunday and ends on a Tuesday.
        {0, "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=1", "2026-03-01 09:00"},
        {1 | 2 | 4, "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=1", "2026-03-04 09:00"},
        {4, "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1", "2026-03-30 09:00"},
        // Every day a weekend day: the first and the last day, never an endless search.
        {127, "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=1", "2026-03-01 09:00"},
        {127, "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1", "2026-03-31 09:00"},
    };
    for (const Case& c : cases)
    {
        CUtil::GetDateTextSettings().weekendDays = c.weekendDays;
        CIcalFixture item(Event(Line("RRULE:", c.rule)));
        EXPECT_EQ(Show(CCalendarManager::CalculateNearestDate(item.Item(), RuleOf(c.rule), At("2026-01-01 09:00"),
                                                              At("2026-03-20"))),
                  c.nearest)
            << c.weekendDays << " " << c.rule;
    }
    CUtil::GetDateTextSettings().weekendDays = 65;
}

TEST_F(RecurrenceTest, FifthWeekdayThatNeverComesIsInvalid)
{
    // A start on a Monday with a rule for the fifth Monday after the 29th: a 12-month search
    // cannot find a month where the fifth Monday lies in it (it asks for the sixth).
    const char* rule = "FREQ=MONTHLY;BYDAY=6MO";
    CIcalFixture item(Event(Line("RRULE:", rule)));
    EXPECT_FALSE(CCalendarManager::CalculateNearestDate(item.Item(), RuleOf(rule), At("2026-03-02 09:00"),
                                                        At("2026-05-20")).IsValid());
}

TEST_F(RecurrenceTest, NextOccurrence)
{
    struct Case
    {
        const char* dtstart;   // DTSTART line value of the item (its own zone)
        const char* rule;
        const char* from;      // an occurrence, local
        bool allDay;
        const char* next;
    } cases[] = {
        {"20260301T100000", "FREQ=DAILY;INTERVAL=2", "2026-03-28 10:00", false, "2026-03-30 10:00"},
        {"20260302T100000", "FREQ=WEEKLY", "2026-03-02 10:00", false, "2026-03-09 10:00"},
        {"20260302T100000", "FREQ=WEEKLY;INTERVAL=3", "2026-03-02 10:00", false, "2026-03-23 10:00"},
        {"20260302T100000", "FREQ=WEEKLY;BYDAY=MO,WE,FR", "2026-03-06 10:00", false, "2026-03-09 10:00"},
        {"20260302T100000", "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE", "2026-03-02 10:00", false, "2026-03-04 10:00"},
        {"20260302T100000", "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE", "2026-03-04 10:00", false, "2026-03-16 10:00"},
        // Floating 00:30 is still the day before in UTC; the local weekday counts.
        {"20260302T003000", "FREQ=WEEKLY;BYDAY=MO,WE", "2026-03-02 00:30", false, "2026-03-04 00:30"},
        // A UTC start: BYDAY means UTC weekdays (Sunday 23:00 UTC is Monday 01:00 here).
        {"20260301T230000Z", "FREQ=WEEKLY;BYDAY=SU,WE", "2026-03-02 01:00", false, "2026-03-05 01:00"},
        {"20260302", "FREQ=WEEKLY;BYDAY=TU,TH", "2026-03-05 00:00", true, "2026-03-10 00:00"},
        {"20260115T100000", "FREQ=MONTHLY", "2026-01-15 10:00", false, "2026-02-15 10:00"},
        {"20260110T100000", "FREQ=MONTHLY;INTERVAL=2", "2026-03-10 10:00", false, "2026-05-10 10:00"},
        // From the 31st: the month's end in short months, and back to the 31st after them.
        {"20260131T100000", "FREQ=MONTHLY", "2026-01-31 10:00", false, "2026-02-28 10:00"},
        {"20260131T100000", "FREQ=MONTHLY", "2026-02-28 10:00", false, "2026-03-31 10:00"},
        {"20260131T100000", "FREQ=MONTHLY", "2026-04-30 10:00", false, "2026-05-31 10:00"},
        {"20260131T100000", "FREQ=MONTHLY;BYMONTHDAY=-1", "2026-02-28 10:00", false, "2026-03-31 10:00"},
        {"20260113T090000", "FREQ=MONTHLY;BYDAY=2TU", "2026-01-13 09:00", false, "2026-02-10 09:00"},
        {"20260130T180000", "FREQ=MONTHLY;BYDAY=-1FR", "2026-01-30 18:00", false, "2026-02-27 18:00"},
        {"20260330T090000", "FREQ=MONTHLY;BYDAY=5MO", "2026-03-30 09:00", false, "2026-06-29 09:00"},
        {"20260101T090000", "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=1", "2026-01-01 09:00", false,
         "2026-02-02 09:00"},
        {"20260610T120000", "FREQ=YEARLY;INTERVAL=2", "2026-06-10 12:00", false, "2028-06-10 12:00"},
        // From 29 February: the 28th in common years, the 29th again in the next leap year.
        {"20240229", "FREQ=YEARLY", "2024-02-29 00:00", true, "2025-02-28 00:00"},
        {"20240229", "FREQ=YEARLY", "2026-02-28 00:00", true, "2027-02-28 00:00"},
        {"20240229", "FREQ=YEARLY", "2027-02-28 00:00", true, "2028-02-29 00:00"},
        {"20260301T100000", "FREQ=MINUTELY", "2026-03-01 10:00", false, "invalid"},
    };
    for (const Case& c : cases)
    {
        const std::string dtstart = std::string(c.dtstart).size() == 8 ? Line("DTSTART;VALUE=DATE:", c.dtstart)
                                                                       : Line("DTSTART:", c.dtstart);
        CIcalFixture item(Event(dtstart + Line("RRULE:", c.rule)));
        // Stepping starts from the series start: its weekday begins the weeks.
        bool allDay = false;
        const int weekStart = CTimeConverter::GetStartTime(item.Item(), nullptr, allDay).GetWeekDay();
        EXPECT_EQ(Show(CCalendarManager::CalculateNextDate(item.Item(), RuleOf(c.rule), At(c.from), weekStart,
                                                           c.allDay)),
                  c.next)
            << c.rule << " after " << c.from;
    }
}

TEST_F(RecurrenceTest, WeeksOfAnIntervalBeginOnTheGivenWeekday)
{
    // Every other week on Monday and Wednesday, stepping from a Wednesday: with the week
    // starting on Monday the next is twelve days on, with it starting on Wednesday five.
    const char* rule = "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE";
    CIcalFixture item(Event(Line("DTSTART:", "20260302T100000") + Line("RRULE:", rule)));
    EXPECT_EQ(Show(CCalendarManager::CalculateNextDate(item.Item(), RuleOf(rule), At("2026-03-04 10:00"),
                                                       wxDateTime::Mon, false)),
              "2026-03-16 10:00");
    EXPECT_EQ(Show(CCalendarManager::CalculateNextDate(item.Item(), RuleOf(rule), At("2026-03-04 10:00"),
                                                       wxDateTime::Wed, false)),
              "2026-03-09 10:00");
}

// The day sieve of a weekly series holds the weekdays of the nearest occurrences of the seven
// days from its start on, as CalculateNearestDate finds each of them on its own.
TEST_F(RecurrenceTest, WeeklySieveHoldsTheWeekdaysOfTheNearestOccurrences)
{
    const struct
    {
        const char* lines;
        const char* rule;
    } rows[] = {
        {"DTSTART:20260304T100000\nDTEND:20260304T110000", "FREQ=WEEKLY;BYDAY=MO,WE,FR"},
        {"DTSTART:20260305T220000\nDTEND:20260305T223000", "FREQ=WEEKLY;INTERVAL=2;BYDAY=SU,TU;WKST=MO"},
        {"DTSTART;VALUE=DATE:20260307\nDTEND;VALUE=DATE:20260308", "FREQ=WEEKLY;INTERVAL=3;BYDAY=TU,SA"},
        {"DTSTART;TZID=Europe/Helsinki:20260326T090000\nDTEND;TZID=Europe/Helsinki:20260326T093000",
         "FREQ=WEEKLY;BYDAY=TH,SA,SU"},   // across the spring change
        {"DTSTART:20260304T100000\nDTEND:20260304T110000", "FREQ=WEEKLY"},   // no weekdays named
    };
    for (const auto& row : rows)
    {
        const std::string text = std::string("BEGIN:VEVENT\r\nUID:w\r\n") + row.lines + "\nRRULE:" + row.rule +
                                 "\nEND:VEVENT\r\n";
        CalendarComponent record;
        record.component = icalparser_parse_string(text.c_str());
        ASSERT_NE(record.component, nullptr) << row.rule;
        record.occurrence = CCalendarManager::MakeOccurrenceData(&record);
        const OccurrenceData& data = *record.occurrence;
        ASSERT_TRUE(data.sieve) << row.rule;

        icalrecurrencetype rule = RuleOf(row.rule);
        if (rule.interval < 1)
            rule.interval = 1;
        unsigned char weekdays = static_cast<unsigned char>(1u << data.start.GetWeekDay());
        wxDateTime day = data.start;
        CUtil::ResetTime(day);
        for (int i = 0; i < 7; ++i, CUtil::AddDays(day, 1))
            weekdays |= static_cast<unsigned char>(
                1u << CCalendarManager::CalculateNearestDate(record.component, rule, data.start, day).GetWeekDay());
        EXPECT_EQ(static_cast<int>(data.weekdays), static_cast<int>(weekdays)) << row.rule;
        icalcomponent_free(record.component);
        record.component = nullptr;
    }
}

TEST_F(RecurrenceTest, NextOccurrenceFromTodaySkipsExceptionsAndThePast)
{
    CTestClock clock;
    clock.SetLocal(2026, 3, 10, 12, 0);
    const char* rule = "FREQ=DAILY";
    CIcalFixture item(Event("DTSTART:20260301T100000\r\nRRULE:FREQ=DAILY\r\n"
                            "EXDATE:20260311T100000,20260312T100000\r\nEXDATE:20260313T100000\r\n"));
    EXPECT_EQ(Show(CCalendarManager::CalculateNextDateFromToday(item.Item(), RuleOf(rule), At("2026-03-01 10:00"), false)),
              "2026-03-14 10:00");
    // An occurrence later today is not in the past.
    clock.SetLocal(2026, 3, 10, 9, 0);
    EXPECT_EQ(Show(CCalendarManager::CalculateNextDateFromToday(item.Item(), RuleOf(rule), At("2026-03-01 10:00"), false)),
              "2026-03-10 10:00");
    EXPECT_FALSE(CCalendarManager::CalculateNextDateFromToday(item.Item(), RuleOf(rule), wxDateTime(), false).IsValid());
    // A series that cannot step (below daily) ends the search.
    EXPECT_FALSE(CCalendarManager::CalculateNextDateFromToday(item.Item(), RuleOf("FREQ=HOURLY"),
                                                              At("2026-03-01 10:00"), false).IsValid());
}

TEST_F(RecurrenceTest, EndOfSeries)
{
    struct Case
    {
        std::string item;
        const char* end;
    } cases[] = {
        // UNTIL on the 10th at 12:00 takes in the 10:00 occurrence of the 10th: the series ends
        // with its end (the due time of a task).
        {Event("DTSTART:20260301T100000\r\nDTEND:20260301T110000\r\nRRULE:FREQ=DAILY;UNTIL=20260310T120000\r\n"),
         "2026-03-10 11:00"},
        {Todo("DTSTART:20260301T100000\r\nDUE:20260301T110000\r\nRRULE:FREQ=DAILY;UNTIL=20260310T120000\r\n"),
         "2026-03-10 11:00"},
        // UNTIL before the 10:00 occurrence of the 10th ends the series on the 9th.
        {Event("DTSTART:20260301T100000\r\nDTEND:20260301T110000\r\nRRULE:FREQ=DAILY;UNTIL=20260310T095959\r\n"),
         "2026-03-09 11:00"},
        // The last occurrence lasts two days: the series ends with it.
        {Event("DTSTART:20260301T100000\r\nDTEND:20260303T100000\r\nRRULE:FREQ=WEEKLY;UNTIL=20260315T100000\r\n"),
         "2026-03-17 10:00"},
        {Event("DTSTART;VALUE=DATE:20260301\r\nRRULE:FREQ=WEEKLY;UNTIL=20260329\r\n"), "2026-03-30 00:00"},
        {Event("DTSTART:20260301T000000\r\nRRULE:FREQ=DAILY;UNTIL=20260310T000000\r\n"), "2026-03-10 00:00"},
        // UNTIL in UTC is a moment: the last occurrence is that of 10:00 UTC on the 10th.
        {Event("DTSTART:20260301T100000Z\r\nRRULE:FREQ=DAILY;UNTIL=20260310T223000Z\r\n"), "2026-03-10 12:00"},
        // COUNT 3 with interval 2 from the 1st, one hour long: one hour after the 5th's start.
        {Event("DTSTART:20260301T100000\r\nDTEND:20260301T110000\r\nRRULE:FREQ=DAILY;COUNT=3;INTERVAL=2\r\n"),
         "2026-03-05 11:00"},
        // Monday and Wednesday every other week, four times: 2, 4, 16 and 18 March.
        {Event("DTSTART:20260302T100000\r\nDTEND:20260302T110000\r\nRRULE:FREQ=WEEKLY;COUNT=4;INTERVAL=2;BYDAY=MO,WE\r\n"),
         "2026-03-18 11:00"},
        {Event("DTSTART:20260302T100000\r\nDTEND:20260302T110000\r\nRRULE:FREQ=WEEKLY;COUNT=3\r\n"), "2026-03-16 11:00"},
        {Todo("DUE:20260302T100000\r\nRRULE:FREQ=WEEKLY;COUNT=3;INTERVAL=2\r\n"), "2026-03-30 10:00"},
        // Monthly: the end of the last occurrence.
        {Event("DTSTART:20260115T100000\r\nDTEND:20260115T110000\r\nRRULE:FREQ=MONTHLY;COUNT=3\r\n"), "2026-03-15 11:00"},
        {Event("DTSTART:20270104T100000\r\nDTEND:20270104T110000\r\nRRULE:FREQ=MONTHLY;COUNT=3;BYDAY=1MO\r\n"),
         "2027-03-01 11:00"},
        {Event("DTSTART:20270129T100000\r\nDTEND:20270129T110000\r\nRRULE:FREQ=MONTHLY;COUNT=2;BYDAY=-1FR\r\n"),
         "2027-02-26 11:00"},
        {Event("DTSTART:20240229T100000\r\nDTEND:20240229T110000\r\nRRULE:FREQ=YEARLY;COUNT=3\r\n"), "2026-02-28 11:00"},
        {Event("DTSTART:20260301T100000\r\nDTEND:20260301T110000\r\nRRULE:FREQ=DAILY\r\n"), "invalid"},
        {Event("DTSTART:20260301T100000\r\nDTEND:20260301T113000\r\n"), "2026-03-01 11:30"},
        {Event("DTSTART;VALUE=DATE:20260301\r\n"), "2026-03-02 00:00"},
        {Event("DTSTART;VALUE=DATE:20260301\r\nDTEND;VALUE=DATE:20260301\r\n"), "2026-03-02 00:00"},
        {Event("SUMMARY:no dates\r\n"), "invalid"},
        // Weekly on Monday, Wednesday and Friday 3001 times: 1000 whole weeks and one more day.
        {Event("DTSTART:20260302T100000\r\nDTEND:20260302T110000\r\nRRULE:FREQ=WEEKLY;COUNT=3001;BYDAY=MO,WE,FR\r\n"),
         "2045-05-01 11:00"},
        // Counts no calendar can reach end the series at the cap instead of overflowing or
        // walking for ever.
        {Event("DTSTART:20260302T100000\r\nDTEND:20260302T110000\r\nRRULE:FREQ=WEEKLY;COUNT=2000000000;INTERVAL=30000;BYDAY=MO,TU\r\n"),
         "cap"},
        {Event("DTSTART:20260302T100000\r\nDTEND:20260302T110000\r\nRRULE:FREQ=DAILY;COUNT=2000000000;INTERVAL=30000\r\n"),
         "cap"},
        {Event("DTSTART:20260302T100000\r\nDTEND:20260302T110000\r\nRRULE:FREQ=MONTHLY;COUNT=2000000000;INTERVAL=30000\r\n"),
         "cap"},
    };
    for (const Case& c : cases)
    {
        CIcalFixture item(c.item);
        const wxDateTime end = CCalendarManager::CalculateEndTime(item.Item(), nullptr);
        if (wxString(c.end) == "cap")
        {
            ASSERT_TRUE(end.IsValid()) << c.item;
            EXPECT_GT(end.GetYear(), 2500) << c.item;
        }
        else
            EXPECT_EQ(Show(end), c.end) << c.item;
    }
}

TEST_F(RecurrenceTest, DamagedRulesNeitherHangNorAssert)
{
    const char* rules[] = {
        "FREQ=WEEKLY;COUNT=5;BYDAY=",      "FREQ=WEEKLY;COUNT=5;BYDAY=XX", "FREQ=MONTHLY;BYDAY=9MO",
        "FREQ=MONTHLY;BYDAY=-3FR;COUNT=4", "FREQ=YEARLY;INTERVAL=-4",      "FREQ=DAILY;UNTIL=20261340T000000",
        "FREQ=MONTHLY;BYMONTHDAY=-40",     "FREQ=WEEKLY;INTERVAL=0;BYDAY=MO", "FREQ=BOGUS;COUNT=3",
        "COUNT=-7;FREQ=DAILY",
    };
    CTestClock clock;
    clock.SetLocal(2026, 6, 1, 12, 0);
    for (const char* rule : rules)
    {
        CIcalFixture item(Event("DTSTART:20260302T100000\r\nDTEND:20260302T110000\r\n" + Line("RRULE:", rule) +
                                "EXDATE:20260303T100000\r\n"));
        ASSERT_NE(item.Item(), nullptr) << rule;
        const icalrecurrencetype parsed = RuleOf(rule);
        const wxDateTime start = At("2026-03-02 10:00");
        (void)CCalendarManager::CalculateEndTime(item.Item(), nullptr);
        for (const char* query : {"2026-03-01", "2026-04-07", "2026-12-31"})
            (void)CCalendarManager::CalculateNearestDate(item.Item(), parsed, start, At(query));
        const wxDateTime next = CCalendarManager::CalculateNextDate(item.Item(), parsed, start, start.GetWeekDay(), false);
        EXPECT_TRUE(!next.IsValid() || next > start) << rule;
        (void)CCalendarManager::CalculateNextDateFromToday(item.Item(), parsed, start, false);
    }
}

TEST_F(RecurrenceTest, ExceptionDatesIgnoreTheTimeOfDay)
{
    CIcalFixture item(Event("DTSTART:20260301T100000\r\nRRULE:FREQ=DAILY\r\n"
                            "EXDATE:20260305T100000,20260306T100000\r\n"
                            "EXDATE;VALUE=DATE:20260310\r\n"
                            "EXDATE:20260314T230000Z\r\n"));
    struct Case
    {
        const char* date;
        bool exception;
    } cases[] = {
        {"2026-03-05 10:00", true}, {"2026-03-05 23:59", true}, {"2026-03-06 00:00", true},
        {"2026-03-07 10:00", false}, {"2026-03-10 10:00", true}, {"2026-03-14 10:00", false},
        // 23:00 UTC on the 14th is the 15th in Helsinki.
        {"2026-03-15 10:00", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CCalendarManager::IsExceptionDate(item.Item(), At(c.date)), c.exception) << c.date;
    CIcalFixture plain(Event("DTSTART:20260301T100000\r\n"));
    EXPECT_FALSE(CCalendarManager::IsExceptionDate(plain.Item(), At("2026-03-01 10:00")));
}

// A series of dates matches its exceptions by the date each names: midnight in Tokyo of the
// 5th (an override as Outlook names it) is the afternoon of the 4th in Helsinki, and still
// excepts the 5th.
TEST_F(RecurrenceTest, ExceptionsOfASeriesOfDatesMatchByDate)
{
    CIcalFixture item(Event("DTSTART;VALUE=DATE:20260301\r\nDTEND;VALUE=DATE:20260302\r\nRRULE:FREQ=DAILY\r\n"
                            "EXDATE;TZID=Asia/Tokyo:20260305T000000\r\nEXDATE:20260310T230000Z\r\n"));
    struct Case
    {
        const char* date;
        bool exception;
    } cases[] = {{"2026-03-04", false}, {"2026-03-05", true}, {"2026-03-10", true}, {"2026-03-11", false}};
    for (const Case& c : cases)
        EXPECT_EQ(CCalendarManager::IsExceptionDate(item.Item(), At(c.date)), c.exception) << c.date;
}

// ---- The arithmetic against libical's rule iterator -------------------------------------

namespace
{
typedef std::set<wxString> CDaySet;   // local dates "YYYY-MM-DD"

struct RuleCase
{
    const char* name;
    const char* dtstart;     // floating local time, a UTC time, a DATE, or ";TZID=...:time"
    const char* rrule;       // the rule as the store keeps it
    const char* exdates;     // EXDATE value list, or ""
    // Where the arithmetic deliberately differs: libical's days turned into what the
    // arithmetic gives. Null where both must agree.
    std::function<CDaySet(const CDaySet&)> differs;
    const char* libicalRule = nullptr;   // the rule as written in the file, when the store rewrote it
    bool stepping = true;                // stepping with the next-occurrence arithmetic agrees too
};

wxDateTime LocalOf(const icaltimetype& time)
{
    return CTimeConverter::DateTimeFromIcalTime(time, nullptr);
}

// The days on which libical's iterator puts an occurrence, EXDATEs removed.
CDaySet LibicalDays(icalcomponent* item, const char* rrule, const wxDateTime& from, const wxDateTime& to)
{
    CDaySet days;
    icalrecur_iterator* iterator = icalrecur_iterator_new(icalrecurrencetype_from_string(rrule),
                                                          icalcomponent_get_dtstart(item));
    for (icaltimetype next = icalrecur_iterator_next(iterator); !icaltime_is_null_time(next);
         next = icalrecur_iterator_next(iterator))
    {
        const wxDateTime occurrence = LocalOf(next);
        if (occurrence >= to)
            break;
        if (occurrence >= from && !CCalendarManager::IsExceptionDate(item, occurrence))
            days.insert(Day(occurrence));
    }
    icalrecur_iterator_free(iterator);
    return days;
}

// The days the store shows the series on: the occurrence test of the day query, which asks
// the arithmetic for the occurrence nearest each day and checks the series end and EXDATEs.
CDaySet ArithmeticDays(icalcomponent* item, const icalrecurrencetype& rule, const wxDateTime& from,
                       const wxDateTime& to, int& invalid)
{
    CDaySet days;
    wxDateTime start, end;
    bool allDay = false;
    CTimeConverter::GetStartAndEndTimes(item, nullptr, start, end, allDay);
    const wxTimeSpan duration = end - start;
    const wxDateTime seriesEnd = CCalendarManager::CalculateEndTime(item, nullptr);
    for (wxDateTime day = from; day < to; CUtil::AddDays(day, 1))
    {
        wxDateTime rangeStart = day, rangeEnd = day;
        CUtil::ResetTime(rangeStart);
        CUtil::ResetTime(CUtil::AddDays(rangeEnd, 1));
        if (!(rangeEnd > start))
            continue;
        if (seriesEnd.IsValid() && start != rangeStart && !(rangeStart < seriesEnd))
            continue;
        const wxDateTime moved = CCalendarManager::CalculateNearestDate(item, rule, start, rangeStart);
        if (!moved.IsValid())
        {
            ++invalid;
            continue;
        }
        if (CCalendarManager::IsExceptionDate(item, moved))
            continue;
        const wxDateTime movedEnd = allDay ? moved + wxDateSpan::Days(duration.GetDays()) : moved + duration;
        if (rangeEnd > moved && (rangeStart < movedEnd || rangeStart == moved))
            days.insert(Day(day));
    }
    return days;
}

// The days reached by stepping from the start with the next-occurrence arithmetic, as task
// and alarm routines step.
CDaySet SteppedDays(icalcomponent* item, const icalrecurrencetype& rule, const wxDateTime& to)
{
    CDaySet days;
    wxDateTime start, end;
    bool allDay = false;
    CTimeConverter::GetStartAndEndTimes(item, nullptr, start, end, allDay);
    const wxDateTime seriesEnd = CCalendarManager::CalculateEndTime(item, nullptr);
    const int weekStart = start.GetWeekDay();
    for (wxDateTime occurrence = start; occurrence.IsValid() && occurrence < to;)
    {
        if (seriesEnd.IsValid() && occurrence != start && !(occurrence < seriesEnd))
            break;
        if (!CCalendarManager::IsExceptionDate(item, occurrence))
            days.insert(Day(occurrence));
        const wxDateTime next = CCalendarManager::CalculateNextDate(item, rule, occurrence, weekStart, allDay);
        if (!next.IsValid() || next <= occurrence)
            break;
        occurrence = next;
    }
    return days;
}

wxString Describe(const CDaySet& expected, const CDaySet& actual)
{
    wxString text;
    for (const wxString& day : expected)
        if (!actual.count(day))
            text += " missing " + day;
    for (const wxString& day : actual)
        if (!expected.count(day))
            text += " extra " + day;
    return text;
}

CDaySet Plus(CDaySet days, std::initializer_list<const char*> extra)
{
    for (const char* day : extra)
        days.insert(day);
    return days;
}
}

TEST_F(RecurrenceTest, ArithmeticAgreesWithLibicalOverTwoYears)
{
    const RuleCase cases[] = {
        {"daily", "20260105T100000", "FREQ=DAILY", "", nullptr},
        {"daily every third day", "20260105T100000", "FREQ=DAILY;INTERVAL=3", "", nullptr},
        {"daily ten times", "20260105T100000", "FREQ=DAILY;COUNT=10", "", nullptr},
        {"daily until noon", "20260105T100000", "FREQ=DAILY;UNTIL=20260310T120000", "", nullptr},
        // Stepping from one occurrence to the next keeps the clock that the occurrence in the
        // spring gap was moved to (04:30 instead of 03:30), so the twentieth lies an hour
        // past the series end; the day query, which jumps from the start, is not affected.
        {"daily through the spring gap", "20260320T033000", "FREQ=DAILY;COUNT=20", "", nullptr, nullptr, false},
        {"every other day with exceptions", "20260105T100000", "FREQ=DAILY;INTERVAL=2",
         "20260107T100000,20260115T100000", nullptr},
        {"all-day every fifth day", "20260105", "FREQ=DAILY;INTERVAL=5", "20260110", nullptr},
        {"weekly", "20260105T100000", "FREQ=WEEKLY;BYDAY=MO", "", nullptr},
        {"weekly on three days", "20260105T100000", "FREQ=WEEKLY;BYDAY=MO,WE,FR", "20260202T100000", nullptr},
        {"fortnightly on two days", "20260105T100000", "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,TH", "", nullptr},
        {"weekly nine times", "20260106T100000", "FREQ=WEEKLY;BYDAY=TU,SA;COUNT=9", "", nullptr},
        {"weekly until", "20260105T100000", "FREQ=WEEKLY;BYDAY=MO;UNTIL=20260601T235900", "", nullptr},
        {"every third Sunday", "20260104T100000", "FREQ=WEEKLY;INTERVAL=3;BYDAY=SU", "", nullptr},
        {"weekly just after midnight", "20260105T003000", "FREQ=WEEKLY;BYDAY=MO,WE,FR", "", nullptr},
        // Times in other zones, whose weekdays are the next day here.
        {"weekly late on Friday in UTC", "20260102T230000Z", "FREQ=WEEKLY;BYDAY=FR,MO;UNTIL=20261231T230000Z", "",
         nullptr},
        {"weekly in New York's evening", ";TZID=/freeassociation.sourceforge.net/America/New_York:20260105T200000",
         "FREQ=WEEKLY;BYDAY=MO,WE", "", nullptr},
        // 20:00 in New York is 03:00 here, which on 29 March falls into the spring gap: as
        // above, stepping keeps the moved clock and loses the last occurrence to the series end.
        {"daily in New York's evening", ";TZID=/freeassociation.sourceforge.net/America/New_York:20260105T200000",
         "FREQ=DAILY;INTERVAL=2;COUNT=200", "", nullptr, nullptr, false},
        {"daily in New York's morning", ";TZID=/freeassociation.sourceforge.net/America/New_York:20260105T080000",
         "FREQ=DAILY;INTERVAL=2;COUNT=200", "", nullptr},
        {"monthly", "20260115T100000", "FREQ=MONTHLY", "", nullptr},
        {"every other month", "20260110T100000", "FREQ=MONTHLY;INTERVAL=2", "", nullptr},
        {"monthly on the 15th", "20260115T100000", "FREQ=MONTHLY;BYMONTHDAY=15", "", nullptr},
        {"monthly on the last day", "20260131T100000", "FREQ=MONTHLY;BYMONTHDAY=-1", "", nullptr},
        {"second Tuesday", "20260113T090000", "FREQ=MONTHLY;BYDAY=2TU", "20260512T090000", nullptr},
        {"last Friday", "20260130T180000", "FREQ=MONTHLY;BYDAY=-1FR", "", nullptr},
        {"last Friday every other month", "20260130T180000", "FREQ=MONTHLY;INTERVAL=2;BYDAY=-1FR", "", nullptr},
        {"first Monday six times", "20260105T090000", "FREQ=MONTHLY;BYDAY=1MO;COUNT=6", "", nullptr},
        {"third Wednesday quarterly", "20260121T090000", "FREQ=MONTHLY;INTERVAL=3;BYDAY=3WE", "", nullptr},
        {"fifth Monday", "20260330T090000", "FREQ=MONTHLY;BYDAY=5MO", "", nullptr},
        {"first working day", "20260101T090000", "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=1", "", nullptr},
        {"last working day", "20260130T090000", "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1", "", nullptr},
        {"yearly", "20260610T120000", "FREQ=YEARLY", "", nullptr},
        {"yearly in June", "20260610T120000", "FREQ=YEARLY;BYMONTH=6", "", nullptr},
        {"yearly until", "20260610", "FREQ=YEARLY;UNTIL=20270610", "", nullptr},
        // The store keeps a yearly rule with BYDAY as a monthly one every twelve months.
        {"first Sunday of March", "20260301T100000", "FREQ=MONTHLY;INTERVAL=12;BYDAY=1SU;BYMONTH=3", "", nullptr,
         "FREQ=YEARLY;BYMONTH=3;BYDAY=1SU"},
        // Deliberate differences:
        // - From 29 February the arithmetic keeps the anniversary on 28 February in common
        //   years, where libical skips the year.
        {"yearly from 29 February", "20240229", "FREQ=YEARLY", "",
         [](const CDaySet& days) { return Plus(days, {"2025-02-28"}); }},
        // - A monthly day that a month lacks is clamped to its last day, where libical skips
        //   the month (a series on the 31st shows on 30 April and on 28 February).
        {"monthly on the 31st", "20260131T100000", "FREQ=MONTHLY;BYMONTHDAY=31", "",
         [](const CDaySet& days) {
             return Plus(days, {"2026-02-28", "2026-04-30", "2026-06-30", "2026-09-30", "2026-11-30", "2027-02-28",
                                "2027-04-30", "2027-06-30", "2027-09-30", "2027-11-30"});
         }},
        // - The weeks of an interval begin on the weekday of the series start, not on WKST
        //   (Monday): from a Wednesday, the Monday of the same two-week period is the one
        //   after the start, which libical counts to the next period.
        {"fortnightly from a Wednesday", "20260107T100000", "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE", "",
         [](const CDaySet& days) {
             CDaySet moved;
             for (const wxString& day : days)
             {
                 wxDateTime dt = At(day.c_str());
                 moved.insert(Day(dt.GetWeekDay() == wxDateTime::Mon ? dt - wxDateSpan::Week() : dt));
             }
             return moved;
         }},
    };
    ASSERT_GE(sizeof(cases) / sizeof(cases[0]), 20u);

    for (const RuleCase& c : cases)
    {
        const bool date = std::string(c.dtstart).size() == 8;
        std::string lines = date                  ? Line("DTSTART;VALUE=DATE:", c.dtstart)
                            : *c.dtstart == ';'   ? Line("DTSTART", c.dtstart)
                                                  : Line("DTSTART:", c.dtstart);
        lines += date ? "" : Line("DURATION:", "PT1H");
        lines += Line("RRULE:", c.rrule);
        if (*c.exdates)
            lines += date ? Line("EXDATE;VALUE=DATE:", c.exdates) : Line("EXDATE:", c.exdates);
        CIcalFixture item(Event(lines));
        ASSERT_NE(item.Item(), nullptr) << c.name;

        bool allDay = false;
        wxDateTime from = CTimeConverter::GetStartTime(item.Item(), nullptr, allDay);
        CUtil::ResetTime(from);
        const wxDateTime to = from + wxDateSpan::Years(2);

        CDaySet expected = LibicalDays(item.Item(), c.libicalRule ? c.libicalRule : c.rrule, from,
                                       to + wxDateSpan::Weeks(2));
        if (c.differs)
            expected = c.differs(expected);
        for (auto it = expected.begin(); it != expected.end();)
            it = *it >= Day(to) ? expected.erase(it) : std::next(it);
        ASSERT_FALSE(expected.empty()) << c.name;

        int invalid = 0;
        const icalrecurrencetype rule = icalrecurrencetype_from_string(c.rrule);
        const CDaySet shown = ArithmeticDays(item.Item(), rule, from, to, invalid);
        EXPECT_EQ(invalid, 0) << c.name;
        EXPECT_EQ(shown, expected) << c.name << ":" << Describe(expected, shown);

        if (c.stepping)
        {
            const CDaySet stepped = SteppedDays(item.Item(), rule, to);
            EXPECT_EQ(stepped, expected) << c.name << " (stepping):" << Describe(expected, stepped);
        }
    }
}

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Application/Core/TextPrefix.h"
#include "Application/Model/CalendarManagerDetail.h"
#include "Application/Model/Util.h"
#include "LogCapture.h"
#include "StoreFixture.h"

namespace
{
struct Date
{
    int year;
    int month;
    int day;
};

// A series or item, and the days on which it must and must not show.
struct OccurrenceCase
{
    const char* name;
    const char* lines;
    std::vector<Date> shown;
    std::vector<Date> notShown;
    bool task = false;
};

const std::vector<OccurrenceCase>& OccurrenceCases()
{
    static const std::vector<OccurrenceCase> cases = {
        {"EveryThirdDay", "DTSTART:20270301T100000\nDTEND:20270301T110000\nRRULE:FREQ=DAILY;INTERVAL=3",
         {{2027, 3, 1}, {2027, 3, 4}, {2027, 3, 7}},
         {{2027, 3, 2}, {2027, 3, 5}, {2027, 3, 6}, {2027, 2, 28}}},
        // Two days long: the 5th shows the occurrence of the 4th.
        {"EveryThirdDayForTwoDays", "DTSTART:20270301T100000\nDTEND:20270302T230000\nRRULE:FREQ=DAILY;INTERVAL=3",
         {{2027, 3, 4}, {2027, 3, 5}, {2027, 3, 7}},
         {{2027, 3, 6}}},
        {"MonthlyOnThe31st", "DTSTART:20270131T100000\nDTEND:20270131T110000\nRRULE:FREQ=MONTHLY",
         {{2027, 1, 31}, {2027, 2, 28}, {2027, 3, 31}, {2027, 4, 30}},
         {{2027, 3, 30}, {2027, 4, 29}, {2027, 2, 27}}},
        {"ExceptionDayWhateverItsTime",
         "DTSTART:20270301T100000\nDTEND:20270301T110000\nRRULE:FREQ=DAILY\nEXDATE:20270303T000000",
         {{2027, 3, 2}, {2027, 3, 4}},
         {{2027, 3, 3}}},
        {"WeeklyEveryOtherMondayAndWednesday",
         "DTSTART:20270104T100000\nDTEND:20270104T110000\nRRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE",
         {{2027, 1, 4}, {2027, 1, 6}, {2027, 1, 18}, {2027, 1, 20}},
         {{2027, 1, 11}, {2027, 1, 13}, {2027, 1, 5}}},
        {"CountEndsTheSeries", "DTSTART:20270301T100000\nDTEND:20270301T110000\nRRULE:FREQ=DAILY;COUNT=3",
         {{2027, 3, 3}},
         {{2027, 3, 4}}},
        {"EventEndingAtMidnight", "DTSTART:20270305T100000\nDTEND:20270306T000000", {{2027, 3, 5}}, {{2027, 3, 6}}},
        {"TaskDueAtMidnight", "DTSTART:20270305T100000\nDUE:20270306T000000",
         {{2027, 3, 5}, {2027, 3, 6}}, {{2027, 3, 4}, {2027, 3, 7}}, true},
        {"TaskWithoutStart", "DUE:20270306T120000", {{2027, 3, 6}}, {{2027, 3, 5}, {2027, 3, 7}}, true},
        // 30 Dec to 2 Jan: exactly the four days it covers, across the year change.
        {"AcrossTheYearChange", "DTSTART:20261230T100000\nDTEND:20270102T100000",
         {{2026, 12, 30}, {2026, 12, 31}, {2027, 1, 1}, {2027, 1, 2}},
         {{2026, 12, 29}, {2027, 1, 3}, {2025, 12, 31}, {2027, 12, 30}}},
        // Monthly series whose ends are worked out from the stored data alone, by COUNT.
        {"FirstWorkingDayThreeTimes",
         "DTSTART:20270101T090000\nDTEND:20270101T100000\nRRULE:FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=1;COUNT=3",
         {{2027, 1, 1}, {2027, 2, 1}, {2027, 3, 1}},
         {{2027, 4, 1}, {2027, 3, 2}, {2027, 1, 29}}},
        {"LastWorkingDayThreeTimes",
         "DTSTART:20270129T090000\nDTEND:20270129T100000\nRRULE:FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1;COUNT=3",
         {{2027, 1, 29}, {2027, 2, 26}, {2027, 3, 31}},
         {{2027, 4, 30}, {2027, 3, 1}, {2027, 2, 1}}},
        {"LastWorkingDayEndless",
         "DTSTART:20270129T090000\nDTEND:20270129T100000\nRRULE:FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1",
         {{2027, 2, 26}, {2027, 3, 31}, {2027, 4, 30}},
         {{2027, 2, 28}, {2027, 4, 1}}},
        {"SecondTuesdayFourTimes", "DTSTART:20270112T090000\nDTEND:20270112T100000\nRRULE:FREQ=MONTHLY;BYDAY=2TU;COUNT=4",
         {{2027, 1, 12}, {2027, 2, 9}, {2027, 3, 9}, {2027, 4, 13}},
         {{2027, 5, 11}, {2027, 4, 6}}},
        {"LastFridayTwice", "DTSTART:20270129T090000\nDTEND:20270129T100000\nRRULE:FREQ=MONTHLY;BYDAY=-1FR;COUNT=2",
         {{2027, 1, 29}, {2027, 2, 26}},
         {{2027, 3, 26}, {2027, 2, 19}}},
        {"LastDayOfTheMonthTwice",
         "DTSTART:20270131T090000\nDTEND:20270131T100000\nRRULE:FREQ=MONTHLY;BYMONTHDAY=-1;COUNT=2",
         {{2027, 1, 31}, {2027, 2, 28}},
         {{2027, 3, 31}, {2027, 2, 27}}},
        {"AllDayAcrossTheDaylightChange", "DTSTART;VALUE=DATE:20270327\nDTEND;VALUE=DATE:20270329\nRRULE:FREQ=WEEKLY",
         {{2027, 3, 27}, {2027, 3, 28}, {2027, 4, 3}},
         {{2027, 3, 29}, {2027, 3, 26}}},
    };
    return cases;
}

class OccurrenceTest : public StoreFixture, public ::testing::WithParamInterface<OccurrenceCase>
{
};

class DayQueryTest : public StoreFixture
{
};

std::vector<std::string> Only(const char* uid) { return {uid}; }
}   // namespace

TEST_P(OccurrenceTest, ShowsOnItsDays)
{
    const OccurrenceCase& c = GetParam();
    const std::string lines = std::string("UID:x\nSUMMARY:x\n") + c.lines;
    ASSERT_TRUE(StageAndFlush(c.task ? Todo(lines) : Event(lines), Calendars("A"), 0));
    const int flags = c.task ? COMPONENT_QUERY_TODOS : COMPONENT_QUERY_CALENDAR_TODOS | COMPONENT_QUERY_EVENTS;
    for (const Date& d : c.shown)
        EXPECT_EQ(Day(d.year, d.month, d.day, flags), Only("x")) << d.year << "-" << d.month << "-" << d.day;
    for (const Date& d : c.notShown)
        EXPECT_TRUE(Day(d.year, d.month, d.day, flags).empty()) << d.year << "-" << d.month << "-" << d.day;
}

INSTANTIATE_TEST_SUITE_P(Cases, OccurrenceTest, ::testing::ValuesIn(OccurrenceCases()),
                         [](const ::testing::TestParamInfo<OccurrenceCase>& info) { return info.param.name; });

// Once a series is in the store its occurrence data keeps no copy of its rule (some 3 KB
// each): the day arithmetic reads the few values it needs from the data's own fields.
TEST_F(DayQueryTest, AStoredSeriesKeepsNoCopyOfItsRule)
{
    const struct
    {
        const char* rule;
        signed char setPos;   // what the data keeps of BYSETPOS
    } rows[] = {
        {"FREQ=DAILY;INTERVAL=2", 0},
        {"FREQ=WEEKLY;BYDAY=MO,WE", 0},
        {"FREQ=MONTHLY;BYDAY=2TU", 0},
        {"FREQ=MONTHLY;BYMONTHDAY=-1", 0},
        {"FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=1", 1},
        {"FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1", -1},
        {"FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=2", 0},
        {"FREQ=YEARLY", 0},
    };
    int n = 0;
    for (const auto& row : rows)
    {
        const std::string uid = "s" + std::to_string(++n);
        ASSERT_TRUE(StageAndFlush(Event("UID:" + uid + "\nDTSTART:20270104T100000\nDTEND:20270104T110000\nRRULE:" +
                                        row.rule),
                                  Calendars("A"), 0))
            << row.rule;
        const CalendarComponent* stored = m_Store.GetAllComponents()[uid];
        ASSERT_NE(nullptr, stored) << row.rule;
        ASSERT_NE(nullptr, stored->occurrence) << row.rule;
        EXPECT_TRUE(stored->occurrence->hasRule) << row.rule;
        EXPECT_EQ(nullptr, stored->occurrence->rule) << row.rule;
        EXPECT_EQ(row.setPos, stored->occurrence->monthlySetPos) << row.rule;
    }
}

TEST_F(DayQueryTest, TheOccurrenceOfTheDayIsCached)
{
    ASSERT_TRUE(StageAndFlush(
        Event("UID:x\nDTSTART:20270301T100000\nDTEND:20270303T090000\nRRULE:FREQ=DAILY;INTERVAL=3"), Calendars("A"), 0));
    CComponentArray found;
    ASSERT_TRUE(m_Store.GetComponent(found, wxDateTime(5, wxDateTime::Mar, 2027, 15, 0), COMPONENT_QUERY_EVENTS,
                                     nullptr));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->movedStart, wxDateTime(4, wxDateTime::Mar, 2027, 10, 0));
    EXPECT_EQ(found[0]->duration, wxTimeSpan(47, 0));
}

TEST_F(DayQueryTest, AnOverrideReplacesItsOccurrence)
{
    CCalendarHandler* a = Calendar("A");
    ASSERT_TRUE(StageAndFlush(Event("UID:abc\nSUMMARY:series\nDTSTART:20270104T100000\nDTEND:20270104T110000\n"
                                    "RRULE:FREQ=WEEKLY;BYDAY=MO"),
                              {a}, 0));
    CalendarComponent* master = m_Store.GetAllComponents()["abc"];
    // The override comes from a source thread; the stored series is changed by the flush on
    // this thread, not by the source thread.
    std::thread source([&] {
        EXPECT_TRUE(m_Store.AddComponent(Event("UID:abc\nSUMMARY:moved\nRECURRENCE-ID:20270111T100000\n"
                                               "DTSTART:20270111T150000\nDTEND:20270111T160000"),
                                         {a}, 0));
    });
    source.join();
    EXPECT_EQ(icalcomponent_count_properties(master->component, ICAL_EXDATE_PROPERTY), 0);
    EXPECT_EQ(Day(2027, 1, 11), Only("abc"));   // until the flush, the series still shows

    bool success = false;
    ASSERT_TRUE(m_Store.FlushComponents(success));
    EXPECT_EQ(Day(2027, 1, 11), Only("abc20270111T100000"));
    CComponentArray found;
    ASSERT_TRUE(m_Store.GetComponent(found, wxDateTime(11, wxDateTime::Jan, 2027), COMPONENT_QUERY_EVENTS, nullptr));
    EXPECT_EQ(found[0]->movedStart, wxDateTime(11, wxDateTime::Jan, 2027, 15, 0));
    EXPECT_EQ(Day(2027, 1, 4), Only("abc"));
    EXPECT_EQ(Day(2027, 1, 18), Only("abc"));
}

TEST_F(DayQueryTest, TasksAndTheirSettings)
{
    CCalendarHandler* a = Calendar("A");
    ASSERT_TRUE(StageAndFlush(Todo("UID:open\nDUE:20270110T120000"), {a}, 0));
    ASSERT_TRUE(StageAndFlush(Todo("UID:done\nDUE:20270110T130000\nSTATUS:COMPLETED"), {a}, 0));
    ASSERT_TRUE(StageAndFlush(Todo("UID:dropped\nDUE:20270110T140000\nSTATUS:CANCELLED"), {a}, 0));
    ASSERT_TRUE(StageAndFlush(Todo("UID:shown\nDUE:20270110T150000\nX-TOSKAVELIN-SHOWINCALENDAR:1"), {a}, 0));
    ASSERT_TRUE(StageAndFlush(Todo("UID:daily\nDUE:20270101T160000\nRRULE:FREQ=DAILY\nSTATUS:IN-PROCESS\n"
                                   "COMPLETED:20270112T160000"),
                              {a}, 0));
    const int calendar = COMPONENT_QUERY_CALENDAR_TODOS | COMPONENT_QUERY_EVENTS;

    // A calendar shows only the tasks marked for it, unless the setting shows them all.
    EXPECT_EQ(Day(2027, 1, 10, calendar), Only("shown"));
    CCalendarManager::QuerySettings settings;
    settings.showTasksInCalendar = true;
    m_Store.SetQuerySettings(settings);
    EXPECT_EQ(Day(2027, 1, 10, calendar).size(), 5u);
    settings.todoListHideCompleted = true;
    settings.todoListHideCanceled = true;
    m_Store.SetQuerySettings(settings);
    // Completed and cancelled go, and so do the occurrences before the recorded completion.
    EXPECT_EQ(Day(2027, 1, 10, calendar), (std::vector<std::string>{"open", "shown"}));
    EXPECT_EQ(Day(2027, 1, 13, calendar), Only("daily"));

    // The task list: every task that passes the filter, completed and cancelled ones too.
    CComponentArray all;
    EXPECT_TRUE(m_Store.GetComponent(all, wxDateTime(), COMPONENT_QUERY_TODOS, nullptr));
    EXPECT_EQ(all.size(), 5u);
    ComponentFilter elsewhere;
    elsewhere.includedCalendars.Add("B");
    all.clear();
    EXPECT_FALSE(m_Store.GetComponent(all, wxDateTime(), COMPONENT_QUERY_TODOS, &elsewhere));
}

TEST_F(DayQueryTest, ASeriesThatCannotBeAnswered)
{
    // The second-last Monday of a month is a position the monthly search cannot answer.
    ASSERT_TRUE(StageAndFlush(Event("UID:bad\nDTSTART:20270201T100000\nDTEND:20270201T110000\n"
                                    "RRULE:FREQ=MONTHLY;BYDAY=-2MO"),
                              Calendars("A"), 0));
    ASSERT_TRUE(StageAndFlush(Event("UID:good\nDTSTART:20270210T100000\nDTEND:20270210T110000"), Calendars("A"), 0));
    CLogCapture capture;
    EXPECT_EQ(Day(2027, 2, 10), Only("good"));
    EXPECT_TRUE(capture.Contains("ERROR: Invalid recurrence in component bad"));
}

// The day sieve only passes over days on which the full occurrence test finds nothing, for
// every kind of series it handles, in the zones the items come in, over two years of days.
TEST_F(DayQueryTest, TheDaySieveNeverHidesAnOccurrence)
{
    CCalendarHandler* a = Calendar("A");
    std::vector<std::string> rules;
    for (int k = 1; k <= 4; ++k)
        rules.push_back("FREQ=DAILY;INTERVAL=" + std::to_string(k));
    for (const char* days : {"MO", "TU,TH", "MO,WE,FR", "SU", "SA,SU", "MO,TU,WE,TH,FR"})
        for (int k = 1; k <= 2; ++k)
            rules.push_back(std::string("FREQ=WEEKLY;INTERVAL=") + std::to_string(k) + ";BYDAY=" + days);
    rules.push_back("FREQ=WEEKLY");
    for (int day : {1, 15, 28, 29, 30, 31})
        rules.push_back("FREQ=MONTHLY;BYMONTHDAY=" + std::to_string(day));
    rules.push_back("FREQ=MONTHLY;BYMONTHDAY=-1");
    rules.push_back("FREQ=MONTHLY;INTERVAL=2");
    for (const char* day : {"1MO", "2TU", "3WE", "4TH", "5FR", "-1FR", "-1SU"})
        rules.push_back(std::string("FREQ=MONTHLY;BYDAY=") + day);
    rules.push_back("FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=1");

    // Starts: a Helsinki morning, New York evening (the next day here), a UTC late evening,
    // an all-day day; the month's start day follows the rule where it names one.
    const std::vector<std::string> starts = {
        "DTSTART;TZID=Europe/Helsinki:%sT091500\nDTEND;TZID=Europe/Helsinki:%sT101500",
        "DTSTART;TZID=America/New_York:%sT200000\nDTEND;TZID=America/New_York:%sT210000",
        "DTSTART:%sT213000Z\nDTEND:%sT215500Z",
        "DTSTART;VALUE=DATE:%s\nDTEND;VALUE=DATE:%s",
    };
    int sieved = 0;
    int shown = 0;
    for (const std::string& rule : rules)
    {
        for (size_t s = 0; s < starts.size(); ++s)
        {
            // The first Monday of 2026, or the 31st for rules of the month's last days.
            const bool late = rule.find("BYMONTHDAY=") != std::string::npos && rule.find("=1") == std::string::npos &&
                              rule.find("=15") == std::string::npos;
            std::string date = late ? "20260131" : "20260105";
            if (rule.find("BYMONTHDAY=28") != std::string::npos)
                date = "20260128";
            if (rule.find("BYDAY=2TU") != std::string::npos)
                date = "20260113";
            std::string lines = starts[s];
            const std::string endDate = s == 3 ? (date == "20260105" ? "20260106" : date == "20260128" ? "20260129"
                                                                      : date == "20260113" ? "20260114"
                                                                                           : "20260201")
                                               : date;
            lines.replace(lines.find("%s"), 2, date);
            lines.replace(lines.find("%s"), 2, endDate);
            CalendarComponent record;
            record.component = Event("UID:s\n" + lines + "\nRRULE:" + rule + "\nEXDATE:20260302T091500");
            record.handlers = {a};
            record.endTime = CCalendarManager::CalculateEndTime(record.component, nullptr);
            record.occurrence = CCalendarManager::MakeOccurrenceData(&record);
            const OccurrenceData& data = *record.occurrence;
            sieved += data.sieve ? 1 : 0;
            wxDateTime day(1, wxDateTime::Jan, 2026);
            for (int i = 0; i < 730; ++i)
            {
                wxDateTime next = day;
                CUtil::AddDays(next, 1);
                CUtil::ResetTime(next);
                if (CCalendarManager::CheckComponent(day, next, &record))
                {
                    ++shown;
                    wxDateTime::Tm tm = day.GetTm();
                    EXPECT_TRUE(CCalendarManager::PassesDaySieve(data, tm.GetWeekDay(), tm.mday,
                                                                 CUtil::GetTruncatedJDN(tm.mday, tm.mon, tm.year)))
                        << rule << " " << lines << " on " << day.FormatISODate();
                }
                day = next;
            }
            icalcomponent_free(record.component);
        }
    }
    EXPECT_GT(sieved, 90);
    EXPECT_GT(shown, 10000);
}

// The day query works daily, weekly, monthly and yearly series out on day numbers; the answer, the
// occurrence's start and its length must be those of the full occurrence test, on every day
// of two years (daylight-saving changes included) in zones with whole, half-hour and no
// clock changes.
TEST_F(DayQueryTest, DayArithmeticGivesTheFullTestsAnswers)
{
    CCalendarHandler* a = Calendar("A");
    std::vector<std::string> rules;
    for (int k : {1, 2, 3, 5, 10})
        rules.push_back("FREQ=DAILY;INTERVAL=" + std::to_string(k));
    for (const char* days : {"MO", "TU,TH", "MO,WE,FR", "SU", "SA,SU", "MO,TU,WE,TH,FR"})
        for (int k : {1, 2, 3})
            rules.push_back(std::string("FREQ=WEEKLY;INTERVAL=") + std::to_string(k) + ";BYDAY=" + days);
    rules.push_back("FREQ=WEEKLY");
    rules.push_back("FREQ=WEEKLY;INTERVAL=2");
    for (const char* monthly : {"", ";INTERVAL=2", ";INTERVAL=3;BYMONTHDAY=5", ";BYMONTHDAY=-1", ";INTERVAL=2;BYMONTHDAY=-1",
                                ";BYDAY=1MO", ";BYDAY=2MO", ";INTERVAL=2;BYDAY=3MO", ";BYDAY=5MO", ";BYDAY=-1MO",
                                ";INTERVAL=2;BYDAY=-1SU", ";BYDAY=-2MO", ";BYDAY=MO", ";BYDAY=-1MO,-1TU"})
        rules.push_back(std::string("FREQ=MONTHLY") + monthly);
    rules.push_back("FREQ=YEARLY");
    rules.push_back("FREQ=YEARLY;INTERVAL=2");
    const std::vector<std::pair<bool, std::string>> items = {
        {false, "DTSTART;TZID=Europe/Helsinki:20240229T120000\nDTEND;TZID=Europe/Helsinki:20240229T130000"},
        {false, "DTSTART;TZID=Europe/Helsinki:20260131T091500\nDTEND;TZID=Europe/Helsinki:20260131T101500"},
        {false, "DTSTART;VALUE=DATE:20260330\nDTEND;VALUE=DATE:20260331"},
        {false, "DTSTART;TZID=Europe/Helsinki:20260105T091500\nDTEND;TZID=Europe/Helsinki:20260105T101500"},
        {false, "DTSTART;TZID=Europe/Helsinki:20260105T030000\nDTEND;TZID=Europe/Helsinki:20260105T033000"},
        {false, "DTSTART;TZID=America/New_York:20260105T200000\nDTEND;TZID=America/New_York:20260108T210000"},
        {false, "DTSTART:20260105T213000Z\nDTEND:20260105T235500Z"},
        {false, "DTSTART:20260105T000000\nDTEND:20260106T000000"},
        {false, "DTSTART;VALUE=DATE:20260105\nDTEND;VALUE=DATE:20260106"},
        {false, "DTSTART;VALUE=DATE:20260107\nDTEND;VALUE=DATE:20260110"},
        {true, "DTSTART:20260105T080000\nDUE:20260106T000000"},
        {true, "DUE;TZID=America/New_York:20260105T230000"},
    };
    int decided = 0;
    int asked = 0;
    int shown = 0;
    for (const char* zone : {"Europe/Helsinki", "Australia/Lord_Howe", "Asia/Tokyo"})
    {
        CScopedTimeZone local(zone);
        for (const std::string& rule : rules)
        {
            for (const auto& [task, lines] : items)
            {
                const std::string text = "UID:s\n" + lines + "\nRRULE:" + rule + "\nEXDATE:20260302T091500";
                CalendarComponent record;
                record.component = task ? Todo(text) : Event(text);
                record.handlers = {a};
                record.endTime = CCalendarManager::CalculateEndTime(record.component, nullptr);
                record.occurrence = CCalendarManager::MakeOccurrenceData(&record);
                CalendarComponent plain;
                plain.component = record.component;
                plain.handlers = record.handlers;
                plain.endTime = record.endTime;
                plain.occurrence = record.occurrence;
                wxDateTime day(1, wxDateTime::Dec, 2025);
                for (int i = 0; i < 730; ++i)
                {
                    wxDateTime next = day;
                    CUtil::AddDays(next, 1);
                    CUtil::ResetTime(next);
                    const QueryDay queryDay = CCalendarManager::MakeQueryDay(day, next);
                    decided += queryDay.usable ? 1 : 0;
                    ++asked;
                    const bool expected = CCalendarManager::CheckComponent(day, next, &plain);
                    const bool fast = CCalendarManager::CheckComponent(day, next, &record, &queryDay);
                    const std::string where = std::string(zone) + " " + rule + " " + lines + " on " +
                                              day.FormatISODate().ToStdString();
                    EXPECT_EQ(expected, fast) << where;
                    EXPECT_EQ(plain.movedStart.IsValid(), record.movedStart.IsValid()) << where;
                    if (plain.movedStart.IsValid() && record.movedStart.IsValid())
                    {
                        EXPECT_EQ(plain.movedStart.GetValue(), record.movedStart.GetValue()) << where;
                    }
                    EXPECT_EQ(plain.duration, record.duration) << where;
                    shown += expected ? 1 : 0;
                    day = next;
                }
                icalcomponent_free(record.component);
            }
        }
    }
    // Most days are worked out on day numbers; the days around a clock change are not.
    EXPECT_GT(decided, asked / 2);
    EXPECT_GT(shown, 20000);
}

namespace
{
// One change of item x in a store that also holds the series y (Thursdays at 8:00), and what
// the days show after it: each check is a date, the calendar the query is limited to ("" for
// none) and the UIDs in the query's order.
struct IndexCheck
{
    Date date;
    const char* calendar;
    std::vector<std::string> shown;
};
struct IndexStep
{
    const char* change;
    const char* lines;         // x's data after the change ("" for a deletion)
    const char* calendars;     // the calendars the change lists
    int flags;
    std::vector<IndexCheck> checks;
};
}   // namespace

// The day index keeps an event in the buckets of its days, or once among the series that may
// fall on any day, with a copy of its span or day sieve: every change must move the item to
// where its new data puts it and leave nothing behind (a stale entry shows an item twice, on
// days it no longer has or not at all, or points at a freed record).
TEST_F(DayQueryTest, TheDayIndexFollowsEveryChange)
{
    const int c_Edit = ADD_WRITE | ADD_OVERWRITE;
    const int c_Move = ADD_MOVE | ADD_WRITE;
    const int c_Delete = ADD_DELETE | ADD_OVERWRITE;
    const std::vector<IndexStep> steps = {
        {"added", "DTSTART:20270310T100000\nDTEND:20270310T110000", "A", 0,
         {{{2027, 3, 10}, "", {"x"}}, {{2027, 3, 11}, "", {"y"}}, {{2027, 3, 12}, "", {}}}},
        {"moved to another day", "DTSTART:20270312T100000\nDTEND:20270312T110000", "A", c_Edit,
         {{{2027, 3, 10}, "", {}}, {{2027, 3, 12}, "", {"x"}}}},
        {"made a series", "DTSTART:20270312T100000\nDTEND:20270312T110000\nRRULE:FREQ=WEEKLY;BYDAY=FR", "A", c_Edit,
         {{{2027, 3, 12}, "", {"x"}}, {{2027, 3, 18}, "", {"y"}}, {{2027, 3, 19}, "", {"x"}},
          {{2027, 6, 4}, "", {"x"}}}},
        {"series on other days", "DTSTART:20270311T100000\nDTEND:20270311T110000\nRRULE:FREQ=WEEKLY;BYDAY=TH", "A",
         c_Edit, {{{2027, 3, 18}, "", {"y", "x"}}, {{2027, 3, 19}, "", {}}, {{2027, 6, 3}, "", {"y", "x"}}}},
        {"made a single item again", "DTSTART:20270316T100000\nDTEND:20270316T110000", "A", c_Edit,
         {{{2027, 3, 16}, "", {"x"}}, {{2027, 3, 18}, "", {"y"}}, {{2027, 3, 25}, "", {"y"}}}},
        {"spans three days", "DTSTART:20270316T100000\nDTEND:20270318T090000", "A", c_Edit,
         {{{2027, 3, 16}, "", {"x"}}, {{2027, 3, 17}, "", {"x"}}, {{2027, 3, 18}, "", {"y", "x"}},
          {{2027, 3, 19}, "", {}}}},
        {"a day later", "DTSTART:20270317T100000\nDTEND:20270319T090000", "A", c_Edit,
         {{{2027, 3, 16}, "", {}}, {{2027, 3, 17}, "", {"x"}}, {{2027, 3, 18}, "", {"y", "x"}},
          {{2027, 3, 19}, "", {"x"}}}},
        {"one day again", "DTSTART:20270316T100000\nDTEND:20270316T110000", "A", c_Edit,
         {{{2027, 3, 16}, "", {"x"}}, {{2027, 3, 17}, "", {}}, {{2027, 3, 18}, "", {"y"}}}},
        {"moved to B", "DTSTART:20270316T100000\nDTEND:20270316T110000", "B", c_Move,
         {{{2027, 3, 16}, "", {"x"}}, {{2027, 3, 16}, "B", {"x"}}, {{2027, 3, 16}, "A", {}}}},
        {"a series in B", "DTSTART:20270316T100000\nDTEND:20270316T110000\nRRULE:FREQ=DAILY;COUNT=3", "B", c_Edit,
         {{{2027, 3, 17}, "B", {"x"}}, {{2027, 3, 18}, "", {"y", "x"}}, {{2027, 3, 19}, "", {}}}},
        {"the series moved to A", "DTSTART:20270316T100000\nDTEND:20270316T110000\nRRULE:FREQ=DAILY;COUNT=3", "A",
         c_Move, {{{2027, 3, 17}, "B", {}}, {{2027, 3, 17}, "A", {"x"}}, {{2027, 3, 18}, "A", {"y", "x"}}}},
        {"deleted", "", "", c_Delete,
         {{{2027, 3, 16}, "", {}}, {{2027, 3, 17}, "", {}}, {{2027, 3, 18}, "", {"y"}}}},
    };
    ASSERT_TRUE(StageAndFlush(Event("UID:y\nSUMMARY:y\nDTSTART:20270304T080000\nDTEND:20270304T083000\n"
                                    "RRULE:FREQ=WEEKLY;BYDAY=TH"),
                              Calendars("A"), 0));
    (void)Calendars("B");
    int modified = 0;
    for (const IndexStep& step : steps)
    {
        // Each copy is newer than the last, so it wins the merge whatever its flags.
        const std::string stamp = "LAST-MODIFIED:202612" + std::to_string(10 + ++modified) + "T100000Z\n";
        const std::string lines = std::string("UID:x\nSUMMARY:x\n") + stamp + step.lines;
        ASSERT_TRUE(StageAndFlush(Event(lines), Calendars(step.calendars), step.flags)) << step.change;
        for (const IndexCheck& check : step.checks)
        {
            ComponentFilter filter;
            if (*check.calendar)
                filter.includedCalendars.Add(check.calendar);
            EXPECT_EQ(Day(check.date.year, check.date.month, check.date.day, COMPONENT_QUERY_EVENTS,
                          *check.calendar ? &filter : nullptr),
                      check.shown)
                << step.change << ": " << check.date.month << "-" << check.date.day << " " << check.calendar;
        }
    }
    EXPECT_EQ(m_Store.GetAllComponents().count("x"), 0u);
}

// The order of a day is not a strict weak order (series by clock time, the rest by moment), so
// the place of each item depends on the steps of the sort: sorting an array of a day's items
// must give exactly what std::stable_sort by SortByStartTime gives, for every order they come
// in. The items tie on times, on the first characters of their texts and on whole texts, and
// form cycles: an item from the evening before goes first by moment, a series at ten after it
// by clock time, and an item at nine before the series but after the evening one.
TEST_F(DayQueryTest, SortingADayGivesTheOrderOfTheStableSortBySortByStartTime)
{
    const std::vector<std::string> times = {
        "DTSTART:20270109T230000\nDTEND:20270110T093000",    // from the evening before
        "DTSTART:20270110T090000\nDTEND:20270110T100000",
        "DTSTART:20270110T100000\nDTEND:20270110T110000",
        "DTSTART:20270110T100000\nDTEND:20270110T110000\nRRULE:FREQ=DAILY",
        "DTSTART:20270101T083000\nDTEND:20270101T090000\nRRULE:FREQ=DAILY",
        "DTSTART:20270110T083000\nDTEND:20270110T084500",
        "DTSTART:20270102T233000\nDTEND:20270102T235000\nRRULE:FREQ=WEEKLY",
    };
    // Texts alike in their first eight or sixteen characters as well.
    const std::vector<std::string> texts = {"Meeting A",         "meeting a", "Meeting B",          "mee",
                                            "Me",                "zoo",       "",                   "Mé",
                                            "Meeting about x",   "Meeting about Y", "Meeting about the budget B",
                                            "meeting about the budget a"};
    size_t made = 0;
    for (size_t t = 0; t < times.size(); ++t)
    {
        for (size_t i = 0; i < texts.size(); i += 1 + (t % 2))
        {
            const std::string uid = "e" + std::to_string(made++);
            const std::string summary = texts[(i + t) % texts.size()];
            ASSERT_TRUE(StageAndFlush(Event("UID:" + uid + (summary.empty() ? "" : "\nSUMMARY:" + summary) + "\n" +
                                            times[t]),
                                      Calendars("A"), 0));
        }
    }
    for (const char* summary : {"task", "Task", "a task"})
    {
        const std::string uid = "t" + std::to_string(made++);
        ASSERT_TRUE(StageAndFlush(Todo("UID:" + uid + "\nSUMMARY:" + summary + "\nDUE:20270110T120000"),
                                  Calendars("A"), 0));
    }
    CComponentArray items;
    for (const auto& [uid, component] : m_Store.GetAllComponents())
        items.push_back(component);
    ASSERT_GT(items.size(), 40u);

    std::mt19937 shuffle(20270110);
    for (int round = 0; round < 200; ++round)
    {
        std::shuffle(items.begin(), items.end(), shuffle);
        // Small arrays as well as ones the merge sort splits several times.
        CComponentArray sorted(items.begin(), items.begin() + (round % 4 == 0 ? 1 + round % 23 : items.size()));
        CComponentArray expected = sorted;
        std::stable_sort(expected.begin(), expected.end(), [](CalendarComponent* a, CalendarComponent* b) {
            return SortByStartTime(&a, &b) < 0;
        });
        SortByStartTime(sorted);
        ASSERT_EQ(sorted, expected) << "round " << round;
    }
}

// The lists of the day index stay in about the order a day's items are shown in (the events of
// every day by their clock time, those of a bucket by their start, then by the first
// characters of their texts) through a flush of many items, edits, removals outside a flush,
// a flush of a few and one of many series; and every list holds exactly the events filed in
// its bucket, once.
TEST_F(DayQueryTest, TheDayIndexKeepsItsOrderThroughFilingsEditsAndRemovals)
{
    std::mt19937 random(20270111);
    const std::vector<std::string> texts = {"Lunch", "lunch", "Board meeting", "Board meeting about the budget A",
                                            "board meeting about the budget b", "Zoo", ""};
    std::map<std::string, bool> stored;   // UID -> whether it repeats every day
    const auto stage = [&](const std::string& uid, bool series) {
        const int day = 10 + static_cast<int>(random() % 3);
        const int minute = static_cast<int>(random() % (23 * 60));
        const std::string& text = texts[random() % texts.size()];
        char times[80];
        std::snprintf(times, sizeof times, "DTSTART:202701%02dT%02d%02d00\nDTEND:202701%02dT%02d%02d00", day,
                      minute / 60, minute % 60, day, minute / 60 + 1, minute % 60);
        EXPECT_TRUE(m_Store.AddComponent(Event("UID:" + uid + (text.empty() ? "" : "\nSUMMARY:" + text) + "\n" +
                                               times + (series ? "\nRRULE:FREQ=DAILY" : "")),
                                         Calendars("A"), 0));
        stored[uid] = series;
    };
    const auto flush = [&] {
        bool success = false;
        (void)m_Store.FlushComponents(success);
        EXPECT_TRUE(success);
    };
    const auto check = [&](const std::string& step) {
        const CComponentMultiArray buckets = m_Store.GetSortedEvents();
        std::map<std::string, size_t> held;   // UID -> the lists holding it
        size_t lists = 0;
        for (const auto& bucket : buckets)
        {
            if (!bucket)
                continue;
            ++lists;
            // The bucket's own events come first, then those of every day; each part in order.
            bool everyDayPart = false;
            std::pair<long long, TextPrefix> previous(LLONG_MIN, TextPrefix());
            for (CalendarComponent* item : *bucket)
            {
                const std::string uid = icalcomponent_get_uid(item->component);
                ++held[uid];
                ASSERT_TRUE(stored.count(uid)) << step << ": " << uid << " is not stored";
                if (stored[uid] && !everyDayPart)
                {
                    everyDayPart = true;
                    previous = {LLONG_MIN, TextPrefix()};
                }
                ASSERT_EQ(stored[uid], everyDayPart) << step << ": " << uid << " out of its part";
                const OccurrenceData& data = *item->occurrence;
                const std::pair<long long, TextPrefix> order(
                    everyDayPart ? data.minuteOfDay : data.start.GetValue().GetValue(),
                    MakeTextPrefix(CUtil::GetBriefText(item->component, false, true).Lower()));
                EXPECT_FALSE(order < previous) << step << ": " << uid << " before its neighbour";
                previous = order;
            }
        }
        for (const auto& [uid, series] : stored)
            EXPECT_EQ(held[uid], series ? lists : 1u) << step << ": " << uid;
    };

    for (int i = 0; i < 40; ++i)
        stage("e" + std::to_string(i), false);
    for (int i = 0; i < 20; ++i)
        stage("s" + std::to_string(i), true);
    flush();
    check("first flush");

    for (const char* uid : {"e3", "e17", "s4", "s9", "s15"})
        stage(uid, uid[0] == 's');   // new times and texts
    for (const char* uid : {"e5", "e30", "s0", "s19"})
    {
        ASSERT_TRUE(m_Store.DeleteComponent(wxString(uid), nullptr, true, false));
        stored.erase(uid);
    }
    check("removals");
    stage("e40", false);
    stage("e41", false);
    stage("s20", true);
    flush();
    check("edits and a few more");

    for (int i = 21; i < 45; ++i)
        stage("s" + std::to_string(i), true);
    flush();
    check("many series");
}

// Items at one time follow their texts ignoring case, also where the texts share their first
// eight or sixteen characters; equal texts keep the order they were stored in.
TEST_F(DayQueryTest, ItemsAtOneTimeFollowTheirTexts)
{
    const std::vector<std::string> texts = {
        "Meeting about the budget b", "meeting about the budget A", "Meeting about x", "meeting about Y",
        "Meeting", "meeting about the budget a2", "Zebra", "MEETING ABOUT X", "m", "Meeting about the budget",
        "Meeting about the budget A"};
    std::vector<size_t> order(texts.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::mt19937 shuffle(11);
    std::shuffle(order.begin(), order.end(), shuffle);
    std::vector<std::string> stored;
    for (size_t i : order)
    {
        const std::string uid = "e" + std::to_string(stored.size());
        ASSERT_TRUE(StageAndFlush(Event("UID:" + uid + "\nSUMMARY:" + texts[i] +
                                        "\nDTSTART:20270110T090000\nDTEND:20270110T100000"),
                                  Calendars("A"), 0));
        ASSERT_TRUE(StageAndFlush(Todo("UID:t" + uid + "\nSUMMARY:" + texts[i]), Calendars("A"), 0));
        stored.push_back(texts[i]);
    }
    std::vector<std::string> expected = stored;
    std::stable_sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
        return wxString(a).Lower().compare(wxString(b).Lower()) < 0;
    });
    for (int flags : {COMPONENT_QUERY_EVENTS, COMPONENT_QUERY_TODOS})
    {
        CComponentArray found;
        ASSERT_TRUE(m_Store.GetComponent(found, flags == COMPONENT_QUERY_TODOS ? wxDateTime() : wxDateTime(10, wxDateTime::Jan, 2027),
                                         flags, nullptr));
        std::vector<std::string> shown;
        for (CalendarComponent* item : found)
            shown.push_back(CUtil::GetBriefText(item->component, false, false).ToStdString());
        EXPECT_EQ(shown, expected) << (flags == COMPONENT_QUERY_TODOS ? "tasks" : "events");
    }
}

// The order of a day reads an item's brief text lowered as the C library's character type
// lowers it at the time the item is stored (under "C" the letters beyond ASCII keep their case),
// and from its description when its summary is empty.
TEST_F(DayQueryTest, TheTextOfTheOrderIsLoweredInTheCharacterTypeOfItsTime)
{
    struct Row
    {
        const char* characterType;
        const char* lines;
        const char* brief;   // CUtil::GetBriefText(item, false, true), before it is lowered
    };
    const Row rows[] = {
        {"C", "SUMMARY:\xC3\x84\xC3\x96 Meeting", "\xC3\x84\xC3\x96 Meeting"},
        {"C.UTF-8", "SUMMARY:\xC3\x84\xC3\x96 Meeting", "\xC3\x84\xC3\x96 Meeting"},
        {"C", "SUMMARY:\xC3\x84\xC3\x96 Meeting", "\xC3\x84\xC3\x96 Meeting"},
        {"C.UTF-8", "SUMMARY:\nDESCRIPTION:First NOTE", "First NOTE"},
        {"C.UTF-8", "SUMMARY:\nDESCRIPTION:Second NOTE", "Second NOTE"},
        {"C.UTF-8", "DESCRIPTION:Third NOTE", "Third NOTE"},
        {"C.UTF-8", "SUMMARY:See [[https://example.com/a][The Plan]]", "See The Plan"},
    };
    const std::string before = std::setlocale(LC_CTYPE, nullptr);
    int index = 0;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.characterType) + " " + row.lines);
        ASSERT_NE(std::setlocale(LC_CTYPE, row.characterType), nullptr);
        const std::string uid = "text" + std::to_string(index++);
        ASSERT_TRUE(StageAndFlush(Event("UID:" + uid + "\n" + row.lines + "\nDTSTART:20270110T090000\nDTEND:20270110T100000"),
                                  Calendars("A"), 0));
        const CalendarComponent* stored = m_Store.GetAllComponents().at(uid);
        const wxString expected = wxString::FromUTF8(row.brief).Lower();
        ASSERT_TRUE(stored->occurrence && stored->occurrence->briefTextLower);
        EXPECT_EQ(*stored->occurrence->briefTextLower, expected);
        EXPECT_EQ(stored->occurrence->briefTextPrefix, MakeTextPrefix(expected));
    }
    std::setlocale(LC_CTYPE, before.c_str());
}

// What the staging works out for a summary is kept for the items after it with the same
// summary, and let go by the flush that stores them.
TEST_F(DayQueryTest, TheSummariesKeptForTheStagingGoWithTheFlush)
{
    CalendarManagerDetail::ForgetBriefTexts();   // what tests before this one left
    const char* const summaries[] = {"Planning", "Review", "Planning", "Lunch"};
    int index = 0;
    for (const char* summary : summaries)
    {
        const std::string uid = "kept" + std::to_string(index++);
        ASSERT_TRUE(m_Store.AddComponent(
            Event("UID:" + uid + "\nSUMMARY:" + summary + "\nDTSTART:20270110T090000\nDTEND:20270110T100000"),
            Calendars("A"), 0));
    }
    EXPECT_EQ(CalendarManagerDetail::KeptBriefTexts(), 3u);
    bool success = false;
    (void)m_Store.FlushComponents(success);
    EXPECT_EQ(CalendarManagerDetail::KeptBriefTexts(), 0u);
    ASSERT_EQ(m_Store.GetAllComponents().size(), 4u);
    EXPECT_EQ(*m_Store.GetAllComponents().at("kept2")->occurrence->briefTextLower, "planning");
}

namespace
{
struct TaskOrderStep
{
    const char* change;
    const char* uid;         // the task the change stages ("" for none)
    const char* lines;       // its data after the change ("" for a deletion)
    const char* calendars;   // the calendars the change lists
    int flags;
};
}   // namespace

// The store keeps the order of its last answer of tasks alone and gives it again while the
// same tasks with the same data are asked for: after every change (of a text, start or due that
// moves a task, of the calendar a filter picks, a task added or deleted), with or without a
// filter and into an array that holds items already, the answer must be the one sorting the
// found tasks gives.
TEST_F(DayQueryTest, TheKeptTaskOrderFollowsEveryChange)
{
    const int c_Edit = ADD_WRITE | ADD_OVERWRITE;
    const int c_Move = ADD_MOVE | ADD_WRITE;
    const int c_Delete = ADD_DELETE | ADD_OVERWRITE;
    const std::vector<TaskOrderStep> steps = {
        {"nothing changed", "", "", "", 0},
        {"a text that goes first", "b", "SUMMARY:0 b", "A", c_Edit},
        {"a text that goes last", "b", "SUMMARY:zz b", "A", c_Edit},
        {"a start", "c", "SUMMARY:c\nDTSTART:20270105T080000", "A", c_Edit},
        {"an earlier start", "d", "SUMMARY:d\nDTSTART:20270101T080000", "A", c_Edit},
        {"no start", "c", "SUMMARY:c", "A", c_Edit},
        {"a due", "c", "SUMMARY:c\nDUE:20270101T060000", "A", c_Edit},
        {"a later due", "c", "SUMMARY:c\nDUE:20270109T060000", "A", c_Edit},
        {"moved to the other calendar", "a", "SUMMARY:a", "B", c_Move},
        {"a task added", "f", "SUMMARY:aa f", "A", 0},
        {"a series", "e", "SUMMARY:e\nDTSTART:20270102T070000\nRRULE:FREQ=DAILY", "A", c_Edit},
        {"deleted", "f", "", "", c_Delete},
        {"the same text again", "b", "SUMMARY:zz b", "A", c_Edit},
        {"a task added last", "g", "SUMMARY:0 g", "A", 0},
        {"the last task deleted", "g", "", "", c_Delete},
    };
    for (const char* uid : {"a", "b", "c", "d", "e"})
        ASSERT_TRUE(StageAndFlush(Todo(std::string("UID:") + uid + "\nSUMMARY:" + uid +
                                       (*uid == 'd' ? "\nDTSTART:20270103T080000" : "")),
                                  Calendars("A"), 0));
    (void)Calendars("B");
    CalendarComponent* other = nullptr;   // an item the array holds before the tasks
    ASSERT_TRUE(StageAndFlush(Event("UID:ev\nSUMMARY:b ev\nDTSTART:20270104T090000\nDTEND:20270104T100000"),
                              Calendars("A"), 0));
    other = m_Store.GetAllComponents().find("ev")->second;
    // The answer, and the found tasks (the stored ones that pass, in the store's order) sorted.
    auto ask = [&](ComponentFilter* filter, bool prefilled, CComponentArray& expected) {
        CComponentArray found;
        if (prefilled)
            found.push_back(other);
        (void)m_Store.GetComponent(found, wxDateTime(), COMPONENT_QUERY_TODOS, filter);
        expected.clear();
        if (prefilled)
            expected.push_back(other);
        for (CalendarComponent* task : m_Store.GetSortedTodos())
            if (std::find(found.begin(), found.end(), task) != found.end())
                expected.push_back(task);
        SortByStartTime(expected);
        return found;
    };
    ComponentFilter onlyA;
    onlyA.includedCalendars.Add("A");
    struct Way
    {
        ComponentFilter* filter;
        bool prefilled;
    };
    const Way ways[] = {{nullptr, false}, {&onlyA, false}, {nullptr, true}, {&onlyA, true}};
    auto check = [&](const Way& way, const std::string& when) {
        CComponentArray expected;
        const CComponentArray found = ask(way.filter, way.prefilled, expected);
        EXPECT_EQ(found, expected) << when << (way.filter ? " (A)" : "") << (way.prefilled ? " prefilled" : "");
    };
    int modified = 0;
    for (size_t s = 0; s < steps.size(); ++s)
    {
        const TaskOrderStep& step = steps[s];
        // The way asked last before the change is asked first after it.
        const Way& way = ways[s % 4];
        check(way, std::string("before ") + step.change);
        if (*step.uid)
        {
            const std::string stamp = "LAST-MODIFIED:202612" + std::to_string(10 + ++modified) + "T100000Z\n";
            ASSERT_TRUE(StageAndFlush(Todo(std::string("UID:") + step.uid + "\n" + stamp + step.lines),
                                      Calendars(step.calendars), step.flags))
                << step.change;
        }
        check(way, step.change);
        for (const Way& next : ways)
            for (int again = 0; again < 2; ++again)
                check(next, std::string(step.change) + (again ? ", again" : ""));
    }
}

// The day query fetches the first two cache lines of a candidate's occurrence data ahead of
// its use: the fields it reads of most candidates (a series on its own clock or reaching past
// midnight, and the order of the day, included) must lie in them.
TEST(OccurrenceDataTest, WhatTheDayQueryReadsOfMostCandidatesLiesInTheFirstTwoLines)
{
    const OccurrenceData data;
    const auto offset = [&data](const void* field) {
        return static_cast<size_t>(static_cast<const char*>(field) - reinterpret_cast<const char*>(&data));
    };
    const size_t c_FetchedAhead = 128;
    const auto last = [&offset](const auto& field) { return offset(&field) + sizeof(field) - 1; };
    const size_t lastBytes[] = {
        last(data.start),          last(data.end),           last(data.startClockMs),  last(data.startMidnight),
        last(data.briefTextPrefix), last(data.briefTextLower), last(data.soleHandler),  last(data.seriesZone),
        last(data.shownZone),      last(data.durationMs),     last(data.interval),      last(data.startDayNumber),
        last(data.allDayLength),   last(data.spanDays),       last(data.lastDay),       last(data.categoryClass),
        last(data.minuteOfDay),    last(data.weeklyBase),     last(data.freq),          last(data.allDay),
        last(data.task),           last(data.hasStart),       last(data.recurring),     last(data.hasRule),
        last(data.hasExtraDates),  last(data.dayArithmetic),  last(data.ownClock),      last(data.weeklyHits),
        last(data.hasExceptions)};
    for (size_t i = 0; i < sizeof(lastBytes) / sizeof(lastBytes[0]); ++i)
        EXPECT_LT(lastBytes[i], c_FetchedAhead) << "field " << i;
}

/*
 * Drives a CCalendarManager through the life of calendar items and reads the results back as
 * libical text. Most tests take the same path: iCalendar text is parsed into a component,
 * AddComponent stages it for one or more calendars, GetComponent finds the staged record, and
 * FlushComponents moves it into the map that GetAllComponents returns. The fixture supplies the
 * clock, a Helsinki time zone and two calendars, Work and Home, whose handlers belong to the
 * store. Store bypasses the staging when a test needs an item that is already stored.
 * MergeComponent is tested without a store, and the last test stages from many threads while the
 * main one looks up and flushes.
 */
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <libical/ical.h>
#include <wx/config.h>
#include <wx/fileconf.h>

#include "Application/Model/CalendarHandler.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Settings/Config.h"
#include "LogCapture.h"
#include "Application/Model/PluginManager.h"
#include "TempDir.h"
#include "TestClock.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Model/Util.h"

namespace
{
// Counts the handlers that are deleted, so tests see who owns them.
class CCountedHandler : public CCalendarHandler
{
public:
    CCountedHandler(wxConfigBase* config, const wxString& name, const wxString& plugin)
        : CCalendarHandler(config, name, plugin)
    {
    }
    // The base destructor is virtual, so this also runs when the store deletes the handler through
    // a CCalendarHandler pointer.
    ~CCountedHandler() override { ++c_Deleted; }
    // Shared by all tests in the process and not reset between them, and each TearDown adds to it.
    // Tests therefore note the value first and compare differences. Atomic, so a deletion on
    // another thread would be counted too.
    static std::atomic<int> c_Deleted;
};
std::atomic<int> CCountedHandler::c_Deleted{0};

// Registered with the plugin table as the constructor for one calendar type. The caller gets a raw
// pointer it must own; the store does so, and deletes the handler when it is cleared with its
// handlers or when the handler is deleted by name.
CCalendarHandler* MakeCountedHandler(wxConfigBase* config, const wxString& name, const wxString& plugin)
{
    return new CCountedHandler(config, name, plugin);
}

// One VEVENT or VTODO from its property lines ("UID:a\nSUMMARY:b").
icalcomponent* Parse(const std::string& kind, const std::string& lines)
{
    // The last property line needs no newline of its own, as one is added here: Parse("VEVENT",
    // "UID:a") reads "BEGIN:VEVENT\nUID:a\nEND:VEVENT\n". The component returned belongs to the
    // caller until it is handed to a store or freed.
    const std::string text = "BEGIN:" + kind + "\n" + lines + "\nEND:" + kind + "\n";
    return icalparser_parse_string(text.c_str());
}
icalcomponent* Event(const std::string& lines) { return Parse("VEVENT", lines); }
icalcomponent* Todo(const std::string& lines) { return Parse("VTODO", lines); }

std::string Text(icalcomponent* component, icalproperty_kind kind)
{
    icalproperty* property = icalcomponent_get_first_property(component, kind);
    const char* text = property ? icalproperty_get_value_as_string(property) : nullptr;
    return text ? text : "<none>";
}

int CountProperties(icalcomponent* component, icalproperty_kind kind)
{
    return icalcomponent_count_properties(component, kind);
}

std::string XText(icalcomponent* component, const char* name)
{
    // The position of this walk is kept inside the component, so nothing in the loop may start
    // another property walk on the same component.
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_X_PROPERTY))
    {
        if (std::string(icalproperty_get_x_name(p)) == name)
            return icalproperty_get_x(p) ? icalproperty_get_x(p) : "";
    }
    return "<none>";
}

// Gives each test a fresh store with two empty calendars. Neither calendar has a display zone at
// first, so a test that needs one sets it on the handler.
class CalendarManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CTimeConverter::Initialize();
        m_Table.RescanPlugins();
        // Must come before CreateHandler: a known type without a registered constructor gives a
        // null handler and a warning, as the HandlerMap test shows.
        m_Table.RegisterHandlerConstructor("iCalendar Format", MakeCountedHandler);
        m_Work = m_Store.CreateHandler("Work", "iCalendar Format");
        m_Home = m_Store.CreateHandler("Home", "iCalendar Format");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so tests can use both
        // handlers without checking them.
        ASSERT_TRUE(m_Work && m_Home);
    }
    void TearDown() override
    {
        // Deletes the items, staged and stored, and the handlers while the time converter is still
        // set up; the converter goes last, in the reverse order of SetUp.
        m_Store.Clear("", true);
        CTimeConverter::Clear();
    }

    // Puts an item straight into the store (what the flush does), filed in the given buckets.
    CalendarComponent* Store(icalcomponent* component, const CHandlerArray& handlers, int start = 0, int end = 0)
    {
        // The store owns the record and its component from here on. The component must have a UID,
        // as that is the map key, and the UID must be new to the map, since the assignment
        // replaces the pointer that was there.
        auto* record = new CalendarComponent;
        record->component = component;
        record->handlers = handlers;
        m_Store.GetAllComponents()[icalcomponent_get_uid(component)] = record;
        // For an event, start and end are the first and last day bucket, both included. The range
        // may wrap round the end of the year: 363 to 1 fills 363, 364, 365, 0 and 1. A VTODO goes
        // to the list of tasks instead of the day buckets.
        m_Store.AddToDayIndex(record, start, end);
        return record;
    }

    // Counts an item once for each day it is filed under, so an event over three days adds 3.
    // Buckets without items can be null pointers and count as 0.
    size_t DayIndexEntries()
    {
        size_t entries = 0;
        for (const auto& bucket : m_Store.GetSortedEvents())
            entries += bucket ? bucket->size() : 0;
        return entries;
    }

    CTestClock m_Clock;
    // Local times in the expected values follow from this zone. It is two hours ahead of UTC in
    // winter, so 10:00Z in January reads as 12:00.
    CScopedTimeZone m_Zone{"Europe/Helsinki"};
    // Declared before m_Store, which keeps its address. Members are destroyed in reverse order, so
    // the table outlives the store.
    CPluginManager m_Table;
    CCalendarManager m_Store{&m_Table};
    // Owned by the store. Both handler pointers dangle once a test clears the store together with
    // its handlers, so they must not be used after that.
    CCalendarHandler* m_Work = nullptr;
    CCalendarHandler* m_Home = nullptr;
};
}   // namespace

TEST_F(CalendarManagerTest, LastAddTime)
{
    EXPECT_EQ(m_Store.GetLastAddTime(), 0);
    ASSERT_TRUE(m_Store.AddComponent(Event("UID:a\nSUMMARY:A"), {m_Work}, 0));
    const time_t first = m_Store.GetLastAddTime();
    // The clock counts milliseconds while the store reports whole seconds.
    EXPECT_EQ(first, m_Clock.Millis() / 1000);

    m_Clock.AdvanceSeconds(5);
    // A null item is refused before the time is touched, so the last-add time stays at the first
    // item although the clock has moved on.
    EXPECT_FALSE(m_Store.AddComponent(nullptr, {m_Work}, 0));
    EXPECT_EQ(m_Store.GetLastAddTime(), first);

    CLogCapture capture;
    EXPECT_FALSE(m_Store.AddComponent(Event("SUMMARY:no uid"), {m_Work}, 0));
    EXPECT_TRUE(capture.Contains("WARNING: The item doesn't have any UID."));
    // Unlike a null item, one without a UID moves the last-add time on although it is refused. It
    // must not end up under an empty key either, which the next check covers.
    EXPECT_EQ(m_Store.GetLastAddTime(), first + 5);
    EXPECT_EQ(m_Store.GetComponent(""), nullptr);
}

// Staging rewrites two kinds of rule. A yearly rule with BYDAY becomes a monthly one with twelve
// times the interval, so interval 2 gives 24, and 0 counts as 1 and gives 12. A weekly rule
// without BYDAY gets the weekday of its start, read in the zone of the start itself; with no start
// it stays as it is.
TEST_F(CalendarManagerTest, StagingNormalizesRulesAndNames)
{
    m_Home->SetTimeZone("America/New_York");
    struct Row
    {
        const char* label;
        std::string lines;
        bool home;                  // the item is in a calendar with a New York display zone
        const char* rrule;          // expected RRULE text, "<none>" for none
        // Built from the two name properties when the item has neither a summary nor a
        // description. The space belongs to the last name: "Ann" and "Lee" give "Ann Lee", "Lee"
        // alone gives " Lee" and "Ann" alone stays "Ann".
        const char* summary;        // expected SUMMARY text
    };
    const Row rows[] = {
        {"yearly on a weekday", "RRULE:FREQ=YEARLY;BYDAY=1SU;BYMONTH=3\nDTSTART:20240303T100000", false,
         "FREQ=MONTHLY;INTERVAL=12;BYDAY=1SU;BYMONTH=3", "<none>"},
        {"yearly on a weekday, interval 0", "RRULE:FREQ=YEARLY;INTERVAL=99;BYDAY=1SU;BYMONTH=3", false,
         "FREQ=MONTHLY;INTERVAL=12;BYDAY=1SU;BYMONTH=3", "<none>"},
        {"yearly on a weekday, interval 2", "RRULE:FREQ=YEARLY;INTERVAL=2;BYDAY=-1FR;BYMONTH=10", false,
         "FREQ=MONTHLY;INTERVAL=24;BYDAY=-1FR;BYMONTH=10", "<none>"},
        {"yearly on a date", "RRULE:FREQ=YEARLY;BYMONTH=3;BYMONTHDAY=3", false, "FREQ=YEARLY;BYMONTHDAY=3;BYMONTH=3",
         "<none>"},
        // Friday 23:00 UTC is Saturday 01:00 in Helsinki: a UTC start keeps its UTC weekday.
        {"weekly, UTC start", "RRULE:FREQ=WEEKLY\nDTSTART:20240105T230000Z", false, "FREQ=WEEKLY;BYDAY=FR", "<none>"},
        {"weekly, UTC start, interval 0", "RRULE:FREQ=WEEKLY;INTERVAL=99\nDTSTART:20240105T230000Z", false,
         "FREQ=WEEKLY;BYDAY=FR", "<none>"},
        // Saturday 00:30 in Helsinki is still Friday in UTC: a zoned start takes the local weekday.
        {"weekly, zoned start", "RRULE:FREQ=WEEKLY\nDTSTART;TZID=Europe/Helsinki:20240106T003000", false,
         "FREQ=WEEKLY;BYDAY=SA", "<none>"},
        {"weekly, floating start", "RRULE:FREQ=WEEKLY\nDTSTART:20240106T003000", false, "FREQ=WEEKLY;BYDAY=SA",
         "<none>"},
        // In a calendar shown in New York the same moment is Friday evening there, but the
        // series repeats on the Helsinki clock: on Saturdays.
        {"weekly, zoned start, New York calendar", "RRULE:FREQ=WEEKLY\nDTSTART;TZID=Europe/Helsinki:20240106T003000",
         true, "FREQ=WEEKLY;BYDAY=SA", "<none>"},
        {"weekly with a day", "RRULE:FREQ=WEEKLY;BYDAY=MO\nDTSTART:20240105T230000Z", false, "FREQ=WEEKLY;BYDAY=MO",
         "<none>"},
        {"weekly without start", "RRULE:FREQ=WEEKLY", false, "FREQ=WEEKLY", "<none>"},
        {"daily, interval 0", "RRULE:FREQ=DAILY;INTERVAL=99\nDTSTART:20240105T100000", false,
         "FREQ=DAILY;INTERVAL=0", "<none>"},   // the interval correction alone is not written back
        {"first and last name", "X-FIRST-NAME:Ann\nX-LAST-NAME:Lee", false, "<none>", "Ann Lee"},
        {"last name only", "X-LAST-NAME:Lee", false, "<none>", " Lee"},
        {"first name only", "X-FIRST-NAME:Ann", false, "<none>", "Ann"},
        {"no names", "X-OTHER:x", false, "<none>", "<none>"},
        {"names beside a description", "X-FIRST-NAME:Ann\nDESCRIPTION:d", false, "<none>", "<none>"},
        {"names beside a summary", "X-FIRST-NAME:Ann\nSUMMARY:Party", false, "<none>", "Party"},
    };
    int n = 0;
    for (const Row& row : rows)
    {
        // A UID of its own for each row, as rows with the same UID would merge into one staged
        // record.
        const std::string uid = "row" + std::to_string(n++);
        icalcomponent* event = Event("UID:" + uid + "\n" + row.lines);
        // libical refuses INTERVAL=0 in text, but a rule made in code can hold it: 99 stands for it.
        if (icalproperty* rrule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY))
        {
            // This is a copy of the rule held by the property, so the changed interval has to be
            // written back with icalproperty_set_rrule. It must happen before AddComponent, which
            // does the normalizing under test.
            icalrecurrencetype rule = icalproperty_get_rrule(rrule);
            if (rule.interval == 99)
            {
                rule.interval = 0;
                icalproperty_set_rrule(rrule, rule);
            }
        }
        ASSERT_TRUE(m_Store.AddComponent(event, {row.home ? m_Home : m_Work}, 0)) << row.label;
        CalendarComponent* staged = m_Store.GetComponent(uid);
        ASSERT_NE(staged, nullptr) << row.label;
        EXPECT_EQ(Text(staged->component, ICAL_RRULE_PROPERTY), row.rrule) << row.label;
        EXPECT_EQ(Text(staged->component, ICAL_SUMMARY_PROPERTY), row.summary) << row.label;
    }
}

// The series end the staging works out from the data it made is the one worked out from the
// item alone, for single items and for series of rules and of added dates.
TEST_F(CalendarManagerTest, StagingComputesTheSeriesEnd)
{
    const struct
    {
        const char* uid;
        const char* lines;
        // Expected ends follow from start, length and repeats. COUNT=3 from 5 January gives the
        // 5th, 6th and 7th, so the end is the 7th at 11:00. The added date of 10 January keeps the
        // one-hour length and ends at 11:00. An all-day item without DTEND lasts one day, so the
        // added 12 January ends at midnight on the 13th.
        wxDateTime end;   // invalid: endless
    } rows[] = {
        {"once", "DTSTART:20240105T100000\nDTEND:20240105T110000", wxDateTime(5, wxDateTime::Jan, 2024, 11, 0)},
        {"endless", "DTSTART:20240105T100000\nDTEND:20240105T110000\nRRULE:FREQ=DAILY", wxDateTime()},
        {"counted", "DTSTART:20240105T100000\nDTEND:20240105T110000\nRRULE:FREQ=DAILY;COUNT=3",
         wxDateTime(7, wxDateTime::Jan, 2024, 11, 0)},
        {"added", "DTSTART:20240105T100000\nDTEND:20240105T110000\nRDATE:20240110T100000",
         wxDateTime(10, wxDateTime::Jan, 2024, 11, 0)},
        {"day", "DTSTART;VALUE=DATE:20240105\nRDATE;VALUE=DATE:20240112", wxDateTime(13, wxDateTime::Jan, 2024)},
    };
    for (const auto& row : rows)
    {
        ASSERT_TRUE(
            m_Store.AddComponent(Event(std::string("UID:") + row.uid + "\n" + row.lines), {m_Work}, 0));
        const CalendarComponent* staged = m_Store.GetComponent(row.uid);
        ASSERT_NE(staged, nullptr);
        // An endless series has an invalid end, so validity is compared first and the time itself
        // only where there is one.
        EXPECT_EQ(staged->endTime.IsValid(), row.end.IsValid()) << row.uid;
        if (row.end.IsValid())
        {
            EXPECT_EQ(staged->endTime, row.end) << row.uid;
        }
        // Passes no zone because Work has no display zone here. With one set, the zone from
        // CTimeConverter::FindTimeZone would have to be given to get the same result.
        const wxDateTime alone = CCalendarManager::CalculateEndTime(staged->component, nullptr);
        EXPECT_EQ(staged->endTime.IsValid(), alone.IsValid()) << row.uid;
        if (alone.IsValid())
        {
            EXPECT_EQ(staged->endTime, alone) << row.uid;
        }
    }
}

// The staging works out what the day query reads (and the series end); the flush keeps that
// only while it still fits the item: the same data, calendar and display zone.
// What the manager's list reads of a staged item is what a walk over all its properties
// gives, also when a kind comes more than once: the first text that is not empty, the last
// priority, percentage and class, any URL or ATTACH by URI.
TEST_F(CalendarManagerTest, ListFactsOfRepeatedProperties)
{
    // Joins the facts into one line so that a single comparison covers them all. The order is UID,
    // summary, location, description, parent UID, priority, percentage, class, URL, attachment,
    // recurring, alarm count and stamp. The stamp is in local time: 10:00Z shows as 12:00.
    const auto facts = [](const ListFacts& list) {
        return std::string(list.uid) + "|" + list.summary + "|" + list.location + "|" + list.description + "|" +
               list.parentUid + "|" + std::to_string(list.priority) + "|" + std::to_string(list.percents) + "|" +
               std::to_string(list.classValue) + "|" + (list.hasUrl ? "url" : "") + "|" +
               (list.hasAttachment ? "attach" : "") + "|" + std::to_string(list.recurring) + "|" +
               std::to_string(list.alarmCount) + "|" + (list.stamp.IsValid() ? list.stamp.FormatISOCombined() : "");
    };
    // An empty text comes only from a program (the parser drops a property without a value):
    // `empty` kinds get one each, ahead of the item's lines.
    const std::vector<icalproperty_kind> texts = {ICAL_SUMMARY_PROPERTY, ICAL_LOCATION_PROPERTY,
                                                  ICAL_DESCRIPTION_PROPERTY, ICAL_RELATEDTO_PROPERTY, ICAL_URL_PROPERTY};
    const struct
    {
        const char* kind;
        // With true, an empty text of each kind in `texts` precedes the item's own lines. The
        // empty one must lose to a later text, and an empty URL alone must not count as a URL, as
        // the case with just a summary checks.
        bool empty;
        const char* lines;
        // Some expected values show which repeat wins: of two priorities 1 and 7 the last is kept,
        // but of two DTSTAMPs the first, from 2024. The last case holds two alarms, one with a
        // trigger and one without, and expects a count of 1.
        const char* facts;
    } cases[] = {
        {"VEVENT", false, "SUMMARY:One\nLOCATION:Room\nPRIORITY:4\nDTSTAMP:20240101T100000Z",
         "a|One|Room|||4|0|0|||7|0|2024-01-01T12:00:00"},
        {"VEVENT", true, "SUMMARY:Second\nLOCATION:Hall\nDESCRIPTION:Text\nRELATED-TO:p\nURL:https://example.org",
         "a|Second|Hall|Text|p|0|0|0|url||7|0|"},
        {"VEVENT", true, "SUMMARY:Second", "a|Second||||0|0|0|||7|0|"},
        {"VTODO", false, "PRIORITY:1\nPRIORITY:7\nPERCENT-COMPLETE:10\nPERCENT-COMPLETE:90\nCLASS:PUBLIC\nCLASS:PRIVATE",
         "a|||||7|90|10302|||7|0|"},
        {"VEVENT", false, "ATTACH;ENCODING=BASE64;VALUE=BINARY:AAAA\nATTACH:file:///tmp/x", "a|||||0|0|0||attach|7|0|"},
        {"VTODO", false, "RRULE:FREQ=DAILY\nRRULE:FREQ=WEEKLY\nDTSTART:20240101T100000", "a|||||0|0|0|||3|0|"},
        {"VEVENT", false,
         "DTSTAMP:20240101T100000Z\nDTSTAMP:20250101T100000Z\nBEGIN:VALARM\nTRIGGER:-PT5M\nEND:VALARM\n"
         "BEGIN:VALARM\nACTION:DISPLAY\nEND:VALARM",
         "a|||||0|0|0|||7|1|2024-01-01T12:00:00"},
    };
    for (const auto& c : cases)
    {
        // Every case uses the UID "a", so without this the new item would merge into the one from
        // the previous case. The handlers are kept because m_Work is used again.
        m_Store.Clear("", false);
        // Starts with the UID alone. The empty texts are added next and the case's lines last,
        // since the order of the properties decides which of them counts.
        icalcomponent* item = Parse(c.kind, "UID:a");
        for (icalproperty_kind kind : c.empty ? texts : std::vector<icalproperty_kind>())
        {
            icalproperty* property = icalproperty_new(kind);
            icalproperty_set_value(property, icalvalue_new_text(""));
            icalcomponent_add_property(item, property);
        }
        icalcomponent* lines = Parse(c.kind, c.lines);
        // Takes the first property anew on each pass, because removing one changes the list being
        // walked. A property must be detached from its old component before another can own it;
        // removing it does not free it.
        while (icalproperty* property = icalcomponent_get_first_property(lines, ICAL_ANY_PROPERTY))
        {
            icalcomponent_remove_property(lines, property);
            icalcomponent_add_property(item, property);
        }
        // Alarms are child components, which the property loop above does not reach.
        while (icalcomponent* alarm = icalcomponent_get_first_component(lines, ICAL_VALARM_COMPONENT))
        {
            icalcomponent_remove_component(lines, alarm);
            icalcomponent_add_component(item, alarm);
        }
        // Frees just the emptied shell; the properties and alarms moved out of it now belong to
        // item.
        icalcomponent_free(lines);
        ASSERT_TRUE(m_Store.AddComponent(item, {m_Work}, 0)) << c.lines;
        CalendarComponent* staged = m_Store.GetComponent("a");
        ASSERT_TRUE(staged && staged->occurrence) << c.lines;
        EXPECT_EQ(c.facts, facts(staged->occurrence->list)) << c.lines;
        // Reads the facts a second time, straight from the staged component, so the data made by
        // the staging and the plain walk are held to the same expected line.
        ListFacts walked;
        CCalendarManager::ReadListFacts(staged->component, nullptr, walked);
        EXPECT_EQ(c.facts, facts(walked)) << c.lines;
    }
}

// Row "kept" changes nothing before the flush, so the data made by the staging must survive.
// "joined" adds a second calendar and "zone" gives the calendar a display zone; in both the data
// must be made again, and match what reading the item gives.
TEST_F(CalendarManagerTest, TheFlushRemakesOccurrenceDataThatNoLongerFits)
{
    const std::string lines = "DTSTAMP:20240101T100000Z\nDTSTART:20240105T100000Z\nDTEND:20240105T110000Z";
    struct Row
    {
        const char* label;
        bool secondCopy;        // the same UID staged again from Home before the flush
        bool zoneBeforeFlush;   // Work gets a time zone setting before the flush
    };
    for (const Row& row : {Row{"kept", false, false}, Row{"joined", true, false}, Row{"zone", false, true}})
    {
        m_Store.Clear("", false);
        // Undoes the display zone that an earlier row may have set, as handlers and their settings
        // outlive the Clear above.
        m_Work->SetTimeZone(wxString());
        m_Home->SetTimeZone("America/New_York");
        const std::string uid = std::string("UID:") + row.label + "\n";
        ASSERT_TRUE(m_Store.AddComponent(Event(uid + lines), {m_Work}, 0)) << row.label;
        // Holding a shared pointer keeps this object alive past the flush. Data made anew
        // therefore cannot land at the same address, and the pointer comparison below reliably
        // tells kept from remade.
        const std::shared_ptr<const OccurrenceData> staged = m_Store.GetComponent(row.label)->occurrence;
        ASSERT_TRUE(staged) << row.label;
        if (row.secondCopy)
        {
            // The copy has the same data and stamp, so what it changes is the list of calendars.
            // Home has a display zone and Work has none.
            ASSERT_TRUE(m_Store.AddComponent(Event(uid + lines), {m_Home}, 0)) << row.label;
        }
        if (row.zoneBeforeFlush)
            m_Work->SetTimeZone("America/New_York");
        bool success = false;
        (void)m_Store.FlushComponents(success);

        CalendarComponent* stored = m_Store.GetComponent(row.label);
        ASSERT_NE(stored, nullptr) << row.label;
        ASSERT_TRUE(stored->occurrence) << row.label;
        EXPECT_TRUE(CCalendarManager::OccurrenceFits(stored)) << row.label;
        // Compares the objects, not their contents: equal pointers mean that the flush kept the
        // staged data.
        EXPECT_EQ(stored->occurrence == staged, !row.secondCopy && !row.zoneBeforeFlush) << row.label;
        // What the data says is what reading the item again gives.
        icaltimezone* zone = CTimeConverter::FindTimeZone(stored);
        // In the "joined" row Work has no zone but Home does, and that is enough for the item to
        // get one.
        EXPECT_EQ(zone != nullptr, row.secondCopy || row.zoneBeforeFlush) << row.label;
        wxDateTime start;
        wxDateTime end;
        bool allDay = false;
        ASSERT_TRUE(CTimeConverter::GetStartAndEndTimes(stored, start, end, allDay, false)) << row.label;
        EXPECT_EQ(stored->occurrence->start, start) << row.label;
        EXPECT_EQ(stored->occurrence->end, end) << row.label;
        // Names the calendar while the item is in exactly one; with two calendars it is null.
        EXPECT_EQ(stored->occurrence->soleHandler,
                  row.secondCopy ? nullptr : static_cast<const CCalendarHandler*>(m_Work))
            << row.label;
        EXPECT_EQ(stored->endTime, CCalendarManager::CalculateEndTime(stored->component, zone)) << row.label;
    }
    m_Home->SetTimeZone(wxString());
    m_Work->SetTimeZone(wxString());
}

// An item's shown times are those that reading it again gives, while its occurrence data fits
// and after its calendar moves to another zone (the data then no longer fits).
TEST_F(CalendarManagerTest, ShownTimesAreTheItemsTimesInItsCalendarsZone)
{
    const struct
    {
        const char* uid;
        const char* kind;
        // Covers a zoned, a UTC, a floating and an all-day start, and a task with just a due time.
        // The UTC event makes the zone matter: 22:00Z plus three hours is 00:00 to 03:00 on 6
        // January in Helsinki, but 17:00 to 20:00 on the 5th in New York.
        const char* lines;
    } items[] = {
        {"zoned", "VEVENT", "DTSTART;TZID=Europe/Helsinki:20240105T100000\nDTEND;TZID=Europe/Helsinki:20240105T113000"},
        {"utc", "VEVENT", "DTSTART:20240105T220000Z\nDURATION:PT3H"},
        {"floating", "VEVENT", "DTSTART:20240105T100000"},
        {"allday", "VEVENT", "DTSTART;VALUE=DATE:20240105\nDTEND;VALUE=DATE:20240107"},
        {"task", "VTODO", "DUE:20240105T100000Z"},
    };
    for (const auto& item : items)
    {
        const std::string lines = std::string("UID:") + item.uid + "\nDTSTAMP:20240101T100000Z\n" + item.lines;
        ASSERT_TRUE(m_Store.AddComponent(Parse(item.kind, lines), {m_Work}, 0)) << item.uid;
    }
    bool success = false;
    (void)m_Store.FlushComponents(success);
    for (const char* zone : {"", "America/New_York"})
    {
        // No flush follows the change of zone, so on the second pass the stored occurrence data is
        // still that of the first. GetShownTimes has to notice this and give the times for the new
        // zone.
        m_Work->SetTimeZone(zone);
        for (const auto& item : items)
        {
            CalendarComponent* stored = m_Store.GetComponent(item.uid);
            ASSERT_NE(stored, nullptr) << item.uid;
            wxDateTime start, end, shownStart, shownEnd;
            bool allDay = false, shownAllDay = false;
            const bool read = CTimeConverter::GetStartAndEndTimes(stored, start, end, allDay, false);
            EXPECT_EQ(CCalendarManager::GetShownTimes(stored, shownStart, shownEnd, shownAllDay), read) << item.uid;
            EXPECT_EQ(shownStart, start) << item.uid << " " << zone;
            EXPECT_EQ(shownEnd, end) << item.uid << " " << zone;
            EXPECT_EQ(shownAllDay, allDay) << item.uid << " " << zone;
        }
    }
    m_Work->SetTimeZone(wxString());
}

// Both copies have the same stamp, so the second one does not win: the summary and flags of the
// first stay. Its calendar is still added, after the one already there.
TEST_F(CalendarManagerTest, SameUidTwiceLeavesOneMergedStagedRecord)
{
    ASSERT_TRUE(m_Store.AddComponent(Event("UID:u\nSUMMARY:Users edit\nDTSTAMP:20240101T100000Z"), {m_Work},
                                     ADD_WRITE | ADD_OVERWRITE));
    ASSERT_TRUE(m_Store.AddComponent(Event("UID:u\nSUMMARY:Source copy\nDTSTAMP:20240101T100000Z"), {m_Home}, 0));
    CalendarComponent* staged = m_Store.GetComponent("u");
    ASSERT_NE(staged, nullptr);
    EXPECT_EQ(Text(staged->component, ICAL_SUMMARY_PROPERTY), "Users edit");
    EXPECT_EQ(staged->flags, ADD_WRITE | ADD_OVERWRITE);
    EXPECT_EQ(staged->handlers, (CHandlerArray{m_Work, m_Home}));
}

// Whatever a UID holds, the staged and the stored record are found by the UID's text, and a
// second copy merges into the first: plain ASCII (its bytes are the key), control characters,
// the characters text escaping changes, and characters beyond ASCII.
TEST_F(CalendarManagerTest, AnItemIsFoundByTheTextOfItsUid)
{
    // Written as in iCalendar text, so a backslash before a comma, semicolon or backslash is an
    // escape there. The key is the text after unescaping.
    const std::vector<std::string> uids = {"0000001-ead1109441d3@perf.example", "a", "tab\there",
                                           "comma\\,semicolon\\;", "back\\\\slash", "\xc3\x85sa-\xe4\xbe\x8b",
                                           "~!#$%&'()*+-./:<=>?@[]^_`{|}"};
    for (const std::string& line : uids)
    {
        icalcomponent* event = Event("UID:" + line + "\nSUMMARY:First");
        ASSERT_NE(event, nullptr) << line;
        // Taken from the parsed event rather than from the line, since the two differ where the
        // line holds escapes. Read before AddComponent, which takes the event over.
        const wxString uid = CUtil::GetGUID(event);
        ASSERT_FALSE(uid.empty()) << line;
        ASSERT_TRUE(m_Store.AddComponent(event, {m_Work}, 0)) << line;
        ASSERT_TRUE(m_Store.AddComponent(Event("UID:" + line + "\nSUMMARY:Second"), {m_Home}, 0)) << line;
        const CalendarComponent* staged = m_Store.GetComponent(uid);
        ASSERT_NE(staged, nullptr) << line;
        EXPECT_EQ(staged->handlers, (CHandlerArray{m_Work, m_Home})) << line;
    }
    bool success = false;
    (void)m_Store.FlushComponents(success);
    // Equal counts show both that the second copies merged and that no two different UIDs fell
    // together.
    EXPECT_EQ(m_Store.GetAllComponents().size(), uids.size());
    for (const std::string& line : uids)
    {
        // Parsed just to get the UID as the store sees it. It is not staged, so it has to be freed
        // here.
        icalcomponent* probe = Event("UID:" + line);
        const wxString uid = CUtil::GetGUID(probe);
        icalcomponent_free(probe);
        const CalendarComponent* stored = m_Store.GetComponent(uid);
        ASSERT_NE(stored, nullptr) << line;
        EXPECT_EQ(CUtil::GetGUID(stored->component), uid) << line;
    }
}

// A source that makes its items ready on threads of its own stages what AddComponent stages:
// the same normalized rule, occurrence data and series end, merged by UID in the order given.
// An overridden occurrence is not prepared (it changes its series): the caller keeps it.
TEST_F(CalendarManagerTest, ItemsPreparedOnOtherThreadsStageAsAddedOnes)
{
    // Each item needs different work. The weekly one starts at 00:30 in Helsinki on Wednesday 6
    // January 2027, which is still Tuesday in UTC, so its weekday depends on the zone read. The
    // yearly one becomes a monthly rule and the last one has no rule.
    const std::vector<std::string> items = {
        "SUMMARY:Weekly\nDTSTART;TZID=Europe/Helsinki:20270106T003000\nDURATION:PT1H\nRRULE:FREQ=WEEKLY;COUNT=4",
        "SUMMARY:Yearly\nDTSTART;VALUE=DATE:20270307\nRRULE:FREQ=YEARLY;BYDAY=1SU;BYMONTH=3;UNTIL=20300101",
        "SUMMARY:Single\nDTSTART:20270110T100000Z\nDTEND:20270110T113000Z",
    };
    // Sized before the thread starts, so the thread writes into existing slots and the vector does
    // not move. The join below makes those writes visible here before they are read.
    std::vector<std::unique_ptr<CalendarComponent>> prepared(items.size());
    std::thread source([&] {
        for (size_t i = 0; i < items.size(); ++i)
            prepared[i] = CCalendarManager::PrepareComponent(Event("UID:p" + std::to_string(i) + "\n" + items[i]),
                                                              {m_Work}, 0);
    });
    source.join();
    for (size_t i = 0; i < items.size(); ++i)
    {
        ASSERT_TRUE(prepared[i]) << items[i];
        // Hands the record over to the store and leaves the slot empty. The same item is then
        // added the ordinary way under another UID, so that both records exist side by side.
        ASSERT_TRUE(m_Store.AddPrepared(std::move(prepared[i])));
        ASSERT_TRUE(m_Store.AddComponent(Event("UID:a" + std::to_string(i) + "\n" + items[i]), {m_Work}, 0));
        const CalendarComponent* viaPrepared = m_Store.GetComponent("p" + std::to_string(i));
        const CalendarComponent* viaAdd = m_Store.GetComponent("a" + std::to_string(i));
        ASSERT_TRUE(viaPrepared && viaAdd && viaPrepared->occurrence && viaAdd->occurrence);
        EXPECT_EQ(Text(viaPrepared->component, ICAL_RRULE_PROPERTY), Text(viaAdd->component, ICAL_RRULE_PROPERTY));
        EXPECT_EQ(viaPrepared->occurrence->start, viaAdd->occurrence->start) << items[i];
        EXPECT_EQ(viaPrepared->occurrence->end, viaAdd->occurrence->end) << items[i];
        EXPECT_EQ(viaPrepared->endTime, viaAdd->endTime) << items[i];
    }
    // UNTIL must survive the change from yearly to monthly.
    EXPECT_EQ(Text(m_Store.GetComponent("p1")->component, ICAL_RRULE_PROPERTY),
              "FREQ=MONTHLY;UNTIL=20300101;INTERVAL=12;BYDAY=1SU;BYMONTH=3");

    // The same UID from another calendar merges into the staged record.
    ASSERT_TRUE(m_Store.AddPrepared(CCalendarManager::PrepareComponent(Event("UID:p2\n" + items[2]), {m_Home}, 0)));
    EXPECT_EQ(m_Store.GetComponent("p2")->handlers, (CHandlerArray{m_Work, m_Home}));

    icalcomponent* moved = Event("UID:p0\nRECURRENCE-ID;TZID=Europe/Helsinki:20270113T003000\nSUMMARY:Moved");
    // A null result means that the component was not taken over. That is why `moved` can still be
    // read on the next line and then given to AddComponent, which does accept overrides.
    EXPECT_FALSE(CCalendarManager::PrepareComponent(moved, {m_Work}, 0));
    EXPECT_EQ(Text(moved, ICAL_SUMMARY_PROPERTY), "Moved") << "the caller keeps the override";
    EXPECT_TRUE(m_Store.AddComponent(moved, {m_Work}, 0));
    EXPECT_FALSE(CCalendarManager::PrepareComponent(nullptr, {m_Work}, 0));
    EXPECT_FALSE(m_Store.AddPrepared(nullptr));

    CLogCapture capture;
    // An item without a UID ends as it does with AddComponent: false and the same warning.
    EXPECT_FALSE(m_Store.AddPrepared(CCalendarManager::PrepareComponent(Event("SUMMARY:no uid"), {m_Work}, 0)));
    EXPECT_TRUE(capture.Contains("WARNING: The item doesn't have any UID."));
}

// A source that says how many items follow only makes room: what was staged before stays (the
// same record), the same UID still merges, and the flush stores what it would without the hint.
TEST_F(CalendarManagerTest, ExpectingItemsKeepsTheStagingAsItIs)
{
    ASSERT_TRUE(m_Store.AddComponent(Event("UID:a\nSUMMARY:A\nDTSTART:20261221T100000Z"), {m_Work}, 0));
    // Kept to compare the address later: the hint must leave the staged record itself in place,
    // not a copy of it.
    CalendarComponent* held = m_Store.GetComponent("a");
    ASSERT_NE(held, nullptr);
    m_Store.ExpectComponents(5000);
    m_Store.ExpectComponents(0);
    EXPECT_EQ(m_Store.GetComponent("a"), held);
    EXPECT_TRUE(m_Store.GetAllComponents().empty()) << "a hint stores nothing";
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(m_Store.AddComponent(
            Event("UID:n" + std::to_string(i) + "\nSUMMARY:N\nDTSTART:20261222T100000Z"), {m_Work}, 0));
    // Staged again after the hint and 300 other items. It must merge into the first copy, which
    // leaves 301 items and not 302 for the flush.
    ASSERT_TRUE(m_Store.AddComponent(Event("UID:a\nSUMMARY:A\nDTSTART:20261221T100000Z"), {m_Home}, 0));
    EXPECT_EQ(m_Store.GetComponent("a")->handlers, (CHandlerArray{m_Work, m_Home}));

    bool success = false;
    EXPECT_TRUE(m_Store.FlushComponents(success));
    EXPECT_EQ(m_Store.GetAllComponents().size(), 301u);
    m_Store.ExpectComponents(10);   // after the flush: the next staging starts empty
    EXPECT_EQ(m_Store.GetAllComponents().size(), 301u);
    // The return value tells whether the flush had anything to apply, so a hint alone must not
    // make it true.
    EXPECT_FALSE(m_Store.FlushComponents(success)) << "nothing was staged";
    CalendarComponent* stored = m_Store.GetComponent("n299");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(Text(stored->component, ICAL_SUMMARY_PROPERTY), "N");
}

// The main thread looks the record up, then another thread stages a newer copy of the same UID.
// The record already handed out must not change under its reader; the merged result has to appear
// in another record, which the next lookup returns.
TEST_F(CalendarManagerTest, AStagedRecordTheGuiThreadHoldsStaysIntactUntilTheFlush)
{
    ASSERT_TRUE(m_Store.AddComponent(Event("UID:k\nSUMMARY:first\nDTSTAMP:20240101T100000Z"), {m_Work}, 0));
    CalendarComponent* held = m_Store.GetComponent("k");
    ASSERT_NE(held, nullptr);
    std::thread source([this] {
        EXPECT_TRUE(m_Store.AddComponent(Event("UID:k\nSUMMARY:second\nDTSTAMP:20240102T100000Z"), {m_Home}, 0));
    });
    source.join();
    // `held` may still be read because no flush has run since the lookup.
    EXPECT_EQ(Text(held->component, ICAL_SUMMARY_PROPERTY), "first");
    EXPECT_EQ(held->handlers, CHandlerArray{m_Work});
    CalendarComponent* now = m_Store.GetComponent("k");
    EXPECT_EQ(Text(now->component, ICAL_SUMMARY_PROPERTY), "second");
    EXPECT_EQ(now->handlers, (CHandlerArray{m_Work, m_Home}));
}

// While a UID is both stored and staged, lookups give the staged record, so callers see the newest
// data before the flush.
TEST_F(CalendarManagerTest, StagedRecordShadowsTheStoredOne)
{
    CalendarComponent* stored = Store(Event("UID:s\nSUMMARY:Stored"), {m_Work});
    EXPECT_EQ(m_Store.GetComponent("s"), stored);
    ASSERT_TRUE(m_Store.AddComponent(Event("UID:s\nSUMMARY:Staged"), {m_Work}, 0));
    CalendarComponent* found = m_Store.GetComponent("s");
    ASSERT_NE(found, stored);
    EXPECT_EQ(Text(found->component, ICAL_SUMMARY_PROPERTY), "Staged");
    EXPECT_EQ(m_Store.GetComponent("S"), nullptr);   // UIDs are exact
}

// MergeComponent is static and needs no store, so this runs without the fixture. The handlers live
// on the stack and serve as identities in the lists of calendars.
TEST(MergeComponent, Rules)
{
    CCalendarHandler a(nullptr, "A", "iCalendar Format");
    CCalendarHandler b(nullptr, "B", "iCalendar Format");
    CCalendarHandler c(nullptr, "C", "iCalendar Format");
    struct Row
    {
        const char* label;
        std::string existing, added;
        CHandlerArray existingCalendars, addedCalendars;
        int addedFlags;
        // True when the merge changed the existing record in any way, not just when the added data
        // won. An older copy that brings a new calendar gives true although the old summary stays.
        bool result;
        const char* winner;   // SUMMARY that survives
        // `removed` lists the calendars the item has left. That happens with ADD_OVERWRITE: {a, b,
        // c} overwritten with {b} leaves {b} and removes {a, c}. With ADD_KEEP_CALENDARS as well
        // the old list stays, and the calendar of the added copy does not join.
        CHandlerArray calendars, removed;
    };
    // A copy is dated by LAST-MODIFIED if it has one, else by DTSTAMP. In the fourth row the added
    // copy therefore counts as 2 January, despite its DTSTAMP of 10 January, and loses to the
    // stored 5 January.
    const Row rows[] = {
        {"later LAST-MODIFIED wins", "SUMMARY:old\nLAST-MODIFIED:20240101T100000Z",
         "SUMMARY:new\nLAST-MODIFIED:20240102T100000Z", {&a}, {&a}, 0, true, "new", {&a}, {}},
        {"equal with the same categories keeps the stored copy",
         "SUMMARY:old\nLAST-MODIFIED:20240101T100000Z\nCATEGORIES:Work",
         "SUMMARY:new\nLAST-MODIFIED:20240101T100000Z\nCATEGORIES:Work", {&a}, {&a}, 0, false, "old", {&a}, {}},
        {"equal with other categories lets the added copy win",
         "SUMMARY:old\nLAST-MODIFIED:20240101T100000Z\nCATEGORIES:Work",
         "SUMMARY:new\nLAST-MODIFIED:20240101T100000Z\nCATEGORIES:Home", {&a}, {&a}, 0, true, "new", {&a}, {}},
        {"a later DTSTAMP beats an earlier LAST-MODIFIED", "SUMMARY:old\nDTSTAMP:20240105T100000Z",
         "SUMMARY:new\nDTSTAMP:20240110T100000Z\nLAST-MODIFIED:20240102T100000Z", {&a}, {&a}, 0, false, "old", {&a},
         {}},
        {"an older copy still joins its calendars", "SUMMARY:old\nDTSTAMP:20240105T100000Z",
         "SUMMARY:new\nDTSTAMP:20240101T100000Z", {&a}, {&b, &a}, 0, true, "old", {&a, &b}, {}},
        {"overwrite wins and its list replaces the old one", "SUMMARY:old\nDTSTAMP:20240105T100000Z",
         "SUMMARY:new\nDTSTAMP:20240101T100000Z", {&a, &b, &c}, {&b}, ADD_WRITE | ADD_OVERWRITE, true, "new", {&b},
         {&a, &c}},
        {"overwrite keeping the calendars", "SUMMARY:old", "SUMMARY:new", {&a, &b}, {&c},
         ADD_OVERWRITE | ADD_KEEP_CALENDARS, true, "new", {&a, &b}, {}},
    };
    for (const Row& row : rows)
    {
        auto* existing = new CalendarComponent;
        existing->component = Event("UID:m\n" + row.existing);
        existing->handlers = row.existingCalendars;
        // Set on the existing record alone and expected to survive every merge, including those
        // the added copy wins.
        existing->movedStart = wxDateTime(1, wxDateTime::Feb, 2024);
        auto* added = new CalendarComponent;
        added->component = Event("UID:m\n" + row.added);
        added->handlers = row.addedCalendars;
        added->flags = row.addedFlags;
        // Duration, alarm and flags are set on the added record alone, so they show whether its
        // derived data came along with its component. Taking just one of the two would leave a
        // record at odds with itself.
        added->duration = wxTimeSpan::Hours(2);
        added->alarms.push_back(std::make_unique<CalendarComponentAlarm>());
        added->alarms[0]->alarmDuration = -600;

        CHandlerArray removed;
        EXPECT_EQ(CCalendarManager::MergeComponent(existing, added, removed), row.result) << row.label;
        EXPECT_EQ(Text(existing->component, ICAL_SUMMARY_PROPERTY), row.winner) << row.label;
        EXPECT_EQ(existing->handlers, row.calendars) << row.label;
        EXPECT_EQ(removed, row.removed) << row.label;
        const bool tookOver = std::string(row.winner) == "new";
        EXPECT_EQ(existing->flags, tookOver ? row.addedFlags : 0) << row.label;
        EXPECT_EQ(existing->duration, tookOver ? wxTimeSpan::Hours(2) : wxTimeSpan()) << row.label;
        ASSERT_EQ(existing->alarms.size(), tookOver ? 1u : 0u) << row.label;
        if (tookOver)
        {
            EXPECT_EQ(existing->alarms[0]->alarmDuration, -600);
        }
        EXPECT_EQ(existing->movedStart, wxDateTime(1, wxDateTime::Feb, 2024)) << row.label;
        // Frees the surviving record alone; `added` was handed to MergeComponent and is not
        // touched afterwards.
        CCalendarManager::FreeComponent(existing);
    }
}

// An override is an item with a RECURRENCE-ID. It gets a record of its own and its rule is
// dropped, while the series gets an EXDATE for the replaced date so that the day does not show
// twice. Both are marked read-only.
TEST_F(CalendarManagerTest, OverrideOfAStagedSeries)
{
    ASSERT_TRUE(m_Store.AddComponent(
        Event("UID:abc\nDTSTART:20240108T100000\nRRULE:FREQ=WEEKLY;BYDAY=MO"), {m_Work}, 0));
    ASSERT_TRUE(m_Store.AddComponent(
        Event("UID:abc\nRECURRENCE-ID:20240115T100000\nDTSTART:20240115T120000\nRRULE:FREQ=WEEKLY"), {m_Work}, 0));

    // The key is the UID of the series followed by the recurrence time: "abc" and
    // "20240115T100000".
    CalendarComponent* override = m_Store.GetComponent("abc20240115T100000");
    ASSERT_NE(override, nullptr);
    EXPECT_EQ(CountProperties(override->component, ICAL_RRULE_PROPERTY), 0);
    EXPECT_EQ(XText(override->component, "X-TOSKAVELIN-READONLY"), "1");
    CalendarComponent* master = m_Store.GetComponent("abc");
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(Text(master->component, ICAL_EXDATE_PROPERTY), "20240115T100000");
    EXPECT_EQ(XText(master->component, "X-TOSKAVELIN-READONLY"), "1");
}

TEST_F(CalendarManagerTest, OverrideOfAStoredSeriesWaitsForTheFlush)
{
    // Put straight into the store, so the series is not staged. The pointer stays good across the
    // flush because the exception is added to this same record.
    CalendarComponent* master =
        Store(Event("UID:abc\nDTSTART;TZID=Europe/Helsinki:20240108T100000\nRRULE:FREQ=WEEKLY"), {m_Work});
    // Overrides from a source thread; the same one twice.
    std::thread source([this] {
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(m_Store.AddComponent(
                Event("UID:abc\nRECURRENCE-ID;TZID=Europe/Helsinki:20240115T100000\nDTSTART:20240115T120000"),
                {m_Work}, 0));
    });
    source.join();
    // Staging may run on any thread, while stored records belong to the thread that flushes. The
    // exception therefore waits, and the override itself can already be found.
    EXPECT_EQ(CountProperties(master->component, ICAL_EXDATE_PROPERTY), 0);   // the stored series is untouched
    EXPECT_EQ(XText(master->component, "X-TOSKAVELIN-READONLY"), "<none>");
    ASSERT_NE(m_Store.GetComponent("abc20240115T100000"), nullptr);

    bool success = false;
    EXPECT_TRUE(m_Store.FlushComponents(success));
    EXPECT_TRUE(success);
    // Two identical overrides must give one exception, not two.
    ASSERT_EQ(CountProperties(master->component, ICAL_EXDATE_PROPERTY), 1);
    icalproperty* exdate = icalcomponent_get_first_property(master->component, ICAL_EXDATE_PROPERTY);
    EXPECT_STREQ(icalproperty_get_value_as_string(exdate), "20240115T100000");
    // The exception carries the zone of the series. Without the TZID its 10:00 would be a floating
    // time rather than a moment on the Helsinki clock.
    icalparameter* tzid = icalproperty_get_first_parameter(exdate, ICAL_TZID_PARAMETER);
    ASSERT_NE(tzid, nullptr);
    EXPECT_STREQ(icalparameter_get_tzid(tzid), "Europe/Helsinki");
    EXPECT_EQ(XText(master->component, "X-TOSKAVELIN-READONLY"), "1");
    EXPECT_FALSE(m_Store.FlushComponents(success));   // nothing left to apply
}

// RELATED-TO names the series here, so the new UID starts with "lost" and not with "child". As no
// such series is staged or stored, the item is left whole: it keeps its rule and is not marked
// read-only.
TEST_F(CalendarManagerTest, OverrideWithoutItsSeries)
{
    CLogCapture capture;
    ASSERT_TRUE(m_Store.AddComponent(
        Event("UID:child\nRELATED-TO:lost\nRECURRENCE-ID:20240115T100000Z\nRRULE:FREQ=DAILY"), {m_Work}, 0));
    EXPECT_TRUE(capture.Contains("WARNING: Unable to find the original component \"lost\""));
    CalendarComponent* alone = m_Store.GetComponent("lost20240115T100000Z");
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(CountProperties(alone->component, ICAL_RRULE_PROPERTY), 1);
    EXPECT_EQ(XText(alone->component, "X-TOSKAVELIN-READONLY"), "<none>");
    // The flush stores it on its own under its new UID.
    bool success = false;
    EXPECT_TRUE(m_Store.FlushComponents(success));
    EXPECT_EQ(m_Store.GetAllComponents().count("lost20240115T100000Z"), 1u);
}

TEST_F(CalendarManagerTest, ClearOneCalendar)
{
    CalendarComponent* workOnly = Store(Event("UID:w\nSUMMARY:W"), {m_Work}, 363, 1);
    CalendarComponent* both = Store(Event("UID:wh\nSUMMARY:WH"), {m_Work, m_Home}, 10, 12);
    Store(Todo("UID:t\nSUMMARY:T"), {m_Work});
    Store(Event("UID:h\nSUMMARY:H"), {m_Home}, 5, 5);
    // Days 363 to 1 take five buckets across the year's end, days 10 to 12 three and day 5 one.
    // The task is in none of them.
    EXPECT_EQ(DayIndexEntries(), 5u + 3u + 1u);
    EXPECT_EQ(m_Store.GetSortedTodos().size(), 1u);
    (void)workOnly;

    m_Store.Clear("Work", false);
    EXPECT_EQ(m_Store.GetComponent("w"), nullptr);
    EXPECT_EQ(m_Store.GetComponent("t"), nullptr);
    // An item in two calendars loses one of them and stays as the same record. Items that were in
    // Work alone are deleted, together with their day and task entries.
    ASSERT_EQ(m_Store.GetComponent("wh"), both);
    EXPECT_EQ(both->handlers, CHandlerArray{m_Home});
    EXPECT_NE(m_Store.GetComponent("h"), nullptr);
    EXPECT_EQ(DayIndexEntries(), 3u + 1u);
    EXPECT_TRUE(m_Store.GetSortedTodos().empty());
    EXPECT_EQ(m_Store.FindHandler("Work"), m_Work);   // handlers stay

    CLogCapture capture;
    // An unknown name gives a warning and clears nothing, even with the flag that would delete
    // handlers. The two items left are "wh" and "h".
    m_Store.Clear("Nowhere", true);
    EXPECT_TRUE(capture.Contains("WARNING: The handler for calendar \"Nowhere\" was not found"));
    EXPECT_EQ(m_Store.GetAllComponents().size(), 2u);
}

TEST_F(CalendarManagerTest, ClearEverything)
{
    // Buckets 0 to 365 are all of them, so the check below would catch any bucket that Clear
    // skips.
    Store(Event("UID:w\nSUMMARY:W"), {m_Work}, 0, 365);
    Store(Todo("UID:t\nSUMMARY:T"), {m_Home});
    ASSERT_TRUE(m_Store.AddComponent(Event("UID:staged"), {m_Work}, 0));
    const int deletedBefore = CCountedHandler::c_Deleted;

    m_Store.Clear("", false);
    EXPECT_TRUE(m_Store.GetAllComponents().empty());
    EXPECT_EQ(m_Store.GetComponent("staged"), nullptr);
    // The list of days keeps its full length after a clear; the buckets become null, so code that
    // walks them must expect null pointers.
    ASSERT_EQ(m_Store.GetSortedEvents().size(), 366u);
    for (const auto& bucket : m_Store.GetSortedEvents())
        EXPECT_EQ(bucket, nullptr);
    EXPECT_TRUE(m_Store.GetSortedTodos().empty());
    EXPECT_EQ(m_Store.GetAllHandlers().size(), 2u);
    EXPECT_EQ(CCountedHandler::c_Deleted, deletedBefore);

    m_Store.Clear("", true);
    EXPECT_TRUE(m_Store.GetAllHandlers().empty());
    // Both handlers are gone now, and m_Work and m_Home point at deleted objects.
    EXPECT_EQ(CCountedHandler::c_Deleted, deletedBefore + 2);
}

TEST_F(CalendarManagerTest, SettingsLoaderCreatesHandlersThroughTheStore)
{
    // Removes the fixture's handlers so that those found later come from the settings. m_Work and
    // m_Home must not be used in this test from here on.
    m_Store.Clear("", true);
    CTempDir dir;
    // Three calendars, of which one can be made. "Google Tasks" is a known type without a
    // constructor here, and "google tasks" differs from it in case, which does not match.
    CTempDir::WriteFile(dir.File("furmxrccyz1.ini"),
                        "[Calendars]\nCount=3\n"
                        "[Calendars/Calendar1]\nName=Home\nPlugin=iCalendar Format\nEnabled=0\nReadOnly=1\n"
                        "SuppressAlarms=1\nDefaultAlarm=-15\nVisualCategory=Business\nTimeOffset=60\n"
                        "TimeZone=Europe/Helsinki\n"
                        "[Calendars/Calendar2]\nName=Chores\nPlugin=Google Tasks\n"
                        "[Calendars/Calendar3]\nName=Odd\nPlugin=google tasks\n");
    // Replaces the configuration of the whole process and keeps the old one to put back. The inner
    // block ends the life of the CConfig object before the file configuration is deleted.
    wxConfigBase* previous = wxConfigBase::Set(CConfig::CreateFileConfig(dir.File("furmxrccyz1.ini")));
    {
        CConfig config(false);
        config.SetCalendarHandlerFactory(&m_Store);
        CLogCapture capture;
        config.Load(false);
        EXPECT_TRUE(capture.Contains("WARNING: Unable to create handler for \"Chores\""));
        EXPECT_TRUE(capture.Contains("WARNING: Unable to create handler for \"Odd\""));
        // Calendars whose handler could not be made are left out of the list as well.
        EXPECT_EQ(config.GetCalendars(), wxArrayString(1, "Home"));
    }
    // Set returns the configuration it replaces, so this restores the old one and deletes the one
    // made for the test in a single step.
    delete wxConfigBase::Set(previous);

    ASSERT_EQ(m_Store.GetAllHandlers().size(), 1u);
    CCalendarHandler* home = m_Store.FindHandler("Home");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->GetPlugin(), "iCalendar Format");
    EXPECT_FALSE(home->IsEnabled());
    EXPECT_TRUE(home->IsReadOnly());
    EXPECT_TRUE(home->GetSuppressAlarms());
    EXPECT_EQ(home->GetDefaultAlarm(), "-15");
    EXPECT_EQ(home->GetVisualCategory(), "Business");
    EXPECT_EQ(home->GetTimeOffset(), 60);
    EXPECT_EQ(home->GetTimeZone(), "Europe/Helsinki");
    EXPECT_EQ(m_Store.GetSourceType(home), "iCalendar Format");
    const wxArrayString types = m_Store.GetSourceTypeNames();
    // The names include types that cannot be created yet: "Google Tasks" is listed although making
    // such a handler failed above.
    ASSERT_EQ(types.size(), 10u);
    EXPECT_EQ(types[1], "Google Tasks");
}

TEST_F(CalendarManagerTest, HandlerMap)
{
    EXPECT_EQ(m_Store.FindHandler("Work"), m_Work);
    EXPECT_EQ(m_Store.FindHandler("work"), nullptr);
    EXPECT_EQ(m_Store.CreateHandler("Tasks", "google tasks"), nullptr);
    {
        CLogCapture capture;
        EXPECT_EQ(m_Store.CreateHandler("Tasks", "Google Tasks"), nullptr);   // not built yet
        EXPECT_TRUE(capture.Contains("WARNING: The calendar type \"Google Tasks\" is not built yet"));
    }
    // A failed creation must not leave a null entry under the name.
    EXPECT_EQ(m_Store.FindHandler("Tasks"), nullptr);

    const int deletedBefore = CCountedHandler::c_Deleted;
    // A second handler under a used name takes the name; the first one lives on while items
    // may point at it, and goes with the store's handlers.
    CCalendarHandler* second = m_Store.CreateHandler("Work", "iCalendar Format");
    ASSERT_NE(second, nullptr);
    // Lookups by name give the newer handler. The older one is not deleted yet, as the unchanged
    // count shows.
    EXPECT_EQ(m_Store.FindHandler("Work"), second);
    EXPECT_EQ(CCountedHandler::c_Deleted, deletedBefore);

    m_Store.DeleteHandler("Home");
    EXPECT_EQ(m_Store.FindHandler("Home"), nullptr);
    EXPECT_EQ(CCountedHandler::c_Deleted, deletedBefore + 1);
    // Deleting a name that is no longer there does nothing.
    m_Store.DeleteHandler("Home");
    m_Store.Clear("", true);
    // Home makes one; clearing the store adds both handlers that were created as "Work", the
    // replaced one included.
    EXPECT_EQ(CCountedHandler::c_Deleted, deletedBefore + 3);
}

// Eight source threads stage at once (new items, repeated UIDs, overrides of a stored series)
// while the GUI thread looks items up, reads the last-add time and flushes. Meant for the
// ThreadSanitizer build.
TEST_F(CalendarManagerTest, StagingFromManyThreadsWhileTheGuiThreadQueries)
{
    Store(Event("UID:series\nDTSTART:20240101T100000\nRRULE:FREQ=DAILY"), {m_Work});
    // At most ten: the thread number becomes the last digit of the seconds in DTSTAMP below, and a
    // second digit would break the time.
    constexpr int threads = 8;
    constexpr int perThread = 300;
    // Each thread lowers this as its last step, so the loop below keeps querying and flushing
    // until all have finished staging.
    std::atomic<int> running{threads};
    std::vector<std::thread> sources;
    for (int t = 0; t < threads; ++t)
    {
        sources.emplace_back([this, t, &running] {
            // Odd threads stage from Work and even ones from Home, so an item shared by all
            // threads must end up in both calendars.
            CCalendarHandler* calendar = t % 2 ? m_Work : m_Home;
            for (int i = 0; i < perThread; ++i)
            {
                std::string lines;
                // Every tenth item overrides the stored series on 10, 11 or 12 February, so 240
                // overrides name just three dates. Of the rest, numbers divisible by three share
                // their UID between the threads, and the others are unique to their thread.
                if (i % 10 == 0)
                    lines = "UID:series\nRECURRENCE-ID:202402" + std::to_string(10 + (i / 10) % 3) + "T100000";
                else if (i % 3 == 0)
                    lines = "UID:shared" + std::to_string(i) + "\nDTSTAMP:20240101T10000" + std::to_string(t) + "Z";
                else
                    lines = "UID:t" + std::to_string(t) + "-" + std::to_string(i) +
                            "\nDTSTART:20240105T230000Z\nRRULE:FREQ=WEEKLY";
                EXPECT_TRUE(m_Store.AddComponent(Event(lines), {calendar}, 0));
            }
            --running;
        });
    }
    int lookups = 0;
    bool success = true;
    while (running > 0)
    {
        // What the GUI thread gets it reads until its next flush.
        for (const char* uid : {"shared3", "series", "series20240211T100000", "t1-1"})
        {
            // A record found here may be read until the next flush, which runs on this same
            // thread. Counting matching UIDs makes sure that the lookups really read the records.
            if (CalendarComponent* found = m_Store.GetComponent(uid))
                lookups += Text(found->component, ICAL_UID_PROPERTY) == uid;
        }
        (void)m_Store.GetLastAddTime();
        (void)m_Store.FlushComponents(success);
    }
    // Only after the joins is it certain that nothing more gets staged; the flush that follows
    // picks up what came in after the last one in the loop.
    for (std::thread& source : sources)
        source.join();
    (void)m_Store.FlushComponents(success);

    EXPECT_GT(lookups, 0);
    for (int t = 0; t < threads; ++t)
    {
        CalendarComponent* item = m_Store.GetComponent("t" + std::to_string(t) + "-1");
        ASSERT_NE(item, nullptr);
        // The start is 23:00Z on Friday 5 January, so the rule must get FR even though it is
        // already Saturday in Helsinki.
        EXPECT_EQ(Text(item->component, ICAL_RRULE_PROPERTY), "FREQ=WEEKLY;BYDAY=FR");
    }
    // One staged record per shared UID, holding both calendars; the newest stamp won.
    CalendarComponent* shared = m_Store.GetComponent("shared3");
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->handlers.size(), 2u);
    // Thread 7 has the latest stamp. It must win in whatever order the eight copies arrived, also
    // when some were flushed before others were staged.
    EXPECT_EQ(Text(shared->component, ICAL_DTSTAMP_PROPERTY), "20240101T100007Z");
    // Every override date became one exception of the stored series.
    CalendarComponent* series = m_Store.GetAllComponents()["series"];
    // One exception for each of the three dates, however often and in however many flushes the
    // same override came. It is read from the stored map, past the staging.
    EXPECT_EQ(CountProperties(series->component, ICAL_EXDATE_PROPERTY), 3);
}

// Quick add: one line of text to an event or task, and the quick-add template. The clock is
// fixed at Wednesday 11 March 2026, 10:00 in Helsinki.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <libical/ical.h>

#include "Application/Core/Clock.h"
#include "Application/Model/QuickAdd.h"
#include "Application/Settings/ComponentTemplate.h"
#include "Application/Settings/Config.h"
#include "TestArrays.h"
#include "TestClock.h"
#include "TimeTestSupport.h"

namespace
{
// What a test reads back from a component: values as iCalendar text, "" for a missing one.
struct CItem
{
    // Takes ownership of the component and frees it in the destructor. Null is accepted there, so
    // a test can wrap a parse result first and assert on it afterwards without leaking. The
    // reading methods expect a real component.
    explicit CItem(icalcomponent* c) : component(c) {}
    ~CItem()
    {
        if (component)
            icalcomponent_free(component);
    }
    // Not copyable, since two copies would free the same component twice.
    CItem(const CItem&) = delete;
    CItem& operator=(const CItem&) = delete;

    // Reads the first property of the kind and ignores later ones; use All where duplicates
    // matter. The text libical returns sits in a temporary buffer of its own, so it is copied into
    // a std::string at once.
    std::string Value(icalproperty_kind kind) const
    {
        icalproperty* p = icalcomponent_get_first_property(component, kind);
        if (!p)
            return "";
        const char* text = icalproperty_get_value_as_string(p);
        return text ? text : "";
    }
    // Text values decoded (no iCalendar escapes).
    std::string Text(icalproperty_kind kind) const
    {
        icalproperty* p = icalcomponent_get_first_property(component, kind);
        if (!p)
            return "";
        icalvalue* v = icalproperty_get_value(p);
        // Only a value of text type may be read with icalvalue_get_text. Other types fall back to
        // Value, which gives their iCalendar form.
        const char* text = v && icalvalue_isa(v) == ICAL_TEXT_VALUE ? icalvalue_get_text(v) : nullptr;
        return text ? text : Value(kind);
    }
    // Collects the values in the order they stand in the component, which also shows duplicates.
    // The walk uses the iterator stored inside the component, so two walks over the same
    // component's properties must not be nested.
    std::vector<std::string> All(icalproperty_kind kind) const
    {
        std::vector<std::string> values;
        for (icalproperty* p = icalcomponent_get_first_property(component, kind); p;
             p = icalcomponent_get_next_property(component, kind))
            values.push_back(icalproperty_get_value_as_string(p));
        return values;
    }
    // The property's whole line, without the line end: "DTSTART;VALUE=DATE:20260312".
    std::string Line(icalproperty_kind kind) const
    {
        icalproperty* p = icalcomponent_get_first_property(component, kind);
        if (!p)
            return "";
        std::string line = icalproperty_as_ical_string(p);
        // libical ends the line with CR and LF, so characters are dropped until neither is left.
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        return line;
    }
    bool IsTask() const { return icalcomponent_isa(component) == ICAL_VTODO_COMPONENT; }

    icalcomponent* component;
};

// Keeps the order of the values, which matters for the template's alarm arrays: they are matched
// by index.
wxArrayString Strings(std::initializer_list<const char*> values)
{
    wxArrayString array;
    for (const char* value : values)
        array.Add(value);
    return array;
}

wxArrayInt Ints(std::initializer_list<int> values)
{
    wxArrayInt array;
    for (int value : values)
        array.Add(value);
    return array;
}

// Turns the wx strings into UTF-8 std::strings, which GoogleTest can compare and print as a
// vector. The converted buffer is a temporary, but push_back copies it before it goes.
std::vector<std::string> Names(const wxArrayString& array)
{
    std::vector<std::string> names;
    for (const wxString& name : array)
        names.push_back(name.utf8_str().data());
    return names;
}

class QuickAddTest : public ::testing::Test
{
protected:
    // Sets the zone through m_Zone before the clock is set, because the members are built in the
    // order of their declaration. SetLocal then reads 10:00 as Helsinki time, which is 08:00 UTC
    // on this date.
    QuickAddTest() : m_Zone("Europe/Helsinki"), m_Config(false)
    {
        m_Clock.SetLocal(2026, 3, 11, 10, 0);
    }

    // The caller owns the returned component and normally puts it into a CItem. The calendar names
    // found go to m_Calendars, which lives as long as the test.
    icalcomponent* Parse(const wxString& text)
    {
        return CQuickAdd::ParseString(text, m_Calendars, m_Config);
    }
    // Stores a template in the event or task set and returns it for filling in. The object itself
    // does not move when the pointer is handed over, so the reference stays good. A second call
    // with the same key replaces the entry, and a reference from the earlier call must not be used
    // after that.
    ComponentTemplate& AddTemplate(bool bTodo, const wxString& key, const wxString& name)
    {
        auto t = std::make_unique<ComponentTemplate>();
        t->name = name;
        ComponentTemplate& stored = *t;
        m_Config.GetTemplates(bTodo)[key] = std::move(t);
        return stored;
    }

    // Must stay ahead of m_Clock: members are built in this order and destroyed in reverse, so the
    // clock is set and taken down while the Helsinki zone is in force.
    CScopedTimeZone m_Zone;
    CTestClock m_Clock;
    CConfig m_Config;
    wxArrayString m_Calendars;
};

// One line of text and what it must give. Null fields are not checked; "" means absent.
struct QuickAddCase
{
    const char* text;   // UTF-8
    bool task;
    // What is left once the recognised pieces are cut out. "lunch @cafe with Ann" leaves "lunch
    // with Ann", while a piece that fails its check, such as "25:00", stays in the text.
    const char* summary;
    // A numeric date without a year that has passed moves to next year: on 11 March 2026 "3/1" and
    // "1.3." give 1 March 2027, but "11.3." is today and stays. Slashes put the month first, dots
    // and dashes the day. With a month name the month alone decides: "feb 10" goes to 2027, "march
    // 1" stays in 2026.
    const char* dtstart;   // the whole DTSTART line
    // The end of an all-day event is exclusive: a single day on the 11th ends on the 12th, and
    // three days from the 12th end on the 15th. In a time range "pm" belongs to the end alone, so
    // "2-4pm" runs from 02:00 to 16:00. Three or four bare digits are hour and minutes: "555-1234"
    // runs from 05:55 to 12:34.
    const char* dtend;
    // A task has DUE where an event has DTEND. "friday 9-11" gives a start at 09:00 and a due time
    // of 11:00, but a single time such as "at 3pm" is the due time and leaves the task without a
    // start.
    const char* due;
    // The marks 1, 2 and 3 become the iCalendar priorities 1, 5 and 9. They count in tasks; in an
    // event "!1" stays part of the summary.
    const char* priority;
    // An interval of 1 is not written, and a count of 0 is raised to 1: "every 1 year for 0 times"
    // gives FREQ=YEARLY;COUNT=1. The count needs an "every" before it, otherwise "for 10 times" is
    // plain text. "for 3 days" after "every day" is the length of the event, not a count.
    const char* rrule;
    // A tag takes in brackets, so "#a<b>[c]" is one category and names no calendar. A tag with a
    // letter outside ASCII is not taken as a category and stays in the summary.
    const char* categories;   // comma-joined, one property each
    const char* location;
    const char* url;
    // Names in square brackets, collected in the order of the text. Blanks inside are allowed, so
    // "[Team Calendar]" is one name.
    const char* calendars;   // comma-joined
    // Minutes that a timed event gets as its length; 0 and negative values add no end. A duration
    // in the text comes on top: start 10:00, default 60, "for 2 hours" ends at 13:00.
    int defaultDuration;
};

// Gives "" for an empty list, which is how a case says that a property is absent.
std::string Join(const std::vector<std::string>& values)
{
    std::string joined;
    for (const std::string& v : values)
        joined += (joined.empty() ? "" : ",") + v;
    return joined;
}

// GoogleTest finds this by its name and parameter type and prints the line of text for a failing
// case instead of the raw bytes of the struct. It has to stay in the same namespace as
// QuickAddCase.
void PrintTo(const QuickAddCase& c, std::ostream* os)
{
    *os << "'" << c.text << "'";
}

// Joins the shared fixture with the parameter, so each case runs with a new configuration and an
// empty calendar list.
class QuickAddTextTest : public QuickAddTest, public ::testing::WithParamInterface<QuickAddCase>
{
};

TEST_P(QuickAddTextTest, ReadsTheLine)
{
    const QuickAddCase& c = GetParam();
    m_Config.DefaultEventDuration = c.defaultDuration;
    // Put in before the parse to show that ParseString empties the list itself: a case that
    // expects "" or its own names fails if this entry survives.
    m_Calendars.Add("left over from an earlier call");
    // Wrapped before the assertion, so the component is freed even when a check ends the test
    // early.
    CItem item(Parse(wxString::FromUTF8(c.text)));
    ASSERT_NE(item.component, nullptr);
    EXPECT_EQ(item.IsTask(), c.task);
    // A null expectation is not checked.
    const auto check = [](const char* what, const char* expected, const std::string& actual) {
        if (expected)
        {
            EXPECT_EQ(actual, expected) << what;
        }
    };
    // Text properties are read through Text, without escapes. Dates are compared as whole lines,
    // because only the line shows whether VALUE=DATE is present, and that tells an all-day date
    // from a time.
    check("summary", c.summary, item.Text(ICAL_SUMMARY_PROPERTY));
    check("start", c.dtstart, item.Line(ICAL_DTSTART_PROPERTY));
    check("end", c.dtend, item.Line(ICAL_DTEND_PROPERTY));
    check("due", c.due, item.Line(ICAL_DUE_PROPERTY));
    check("priority", c.priority, item.Value(ICAL_PRIORITY_PROPERTY));
    check("rule", c.rrule, item.Value(ICAL_RRULE_PROPERTY));
    check("categories", c.categories, Join(item.All(ICAL_CATEGORIES_PROPERTY)));
    check("location", c.location, item.Text(ICAL_LOCATION_PROPERTY));
    check("url", c.url, item.Value(ICAL_URL_PROPERTY));
    check("calendars", c.calendars, Join(Names(m_Calendars)));
    // Every result is a whole item: identity and time stamps (UTC) are always there.
    EXPECT_EQ(item.Value(ICAL_UID_PROPERTY).size(), 36u);
    // The fixed clock in UTC: 10:00 in Helsinki is 08:00Z, as summer time has not begun on 11
    // March.
    EXPECT_EQ(item.Value(ICAL_DTSTAMP_PROPERTY), "20260311T080000Z");
    EXPECT_EQ(item.Value(ICAL_LASTMODIFIED_PROPERTY), "20260311T080000Z");
}

// These macros join a property name to a value by literal concatenation, so they work with string
// literals only: D("20240605") is "DTSTART;VALUE=DATE:20240605". D and E write all-day dates, T
// and TE local times without a zone. They are undefined after the table because names this short
// would collide with other code.
#define D(v) "DTSTART;VALUE=DATE:" v
#define E(v) "DTEND;VALUE=DATE:" v
#define T(v) "DTSTART:" v
#define TE(v) "DTEND:" v
// Rows are positional, so a new field in QuickAddCase must be added to each row at the same place.
// The expected values hang on the fixed clock; moving it changes each row that names a weekday,
// "tomorrow", today or a date without a year.
const QuickAddCase c_Cases[] = {
    // text, task, summary, dtstart, dtend, due, priority, rrule, categories, location, url, calendars, duration
    {"task buy milk tomorrow !1", true, "buy milk", "", nullptr, "DUE;VALUE=DATE:20260312", "1", "", nullptr, nullptr, nullptr, "", 0},
    {"dinner 5-6-2024", false, "dinner", D("20240605"), E("20240606"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"call 555-1234", false, "call", T("20260311T055500"), TE("20260311T123400"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"standup every 2 weeks for 10 times", false, "standup", D("20260311"), E("20260312"), nullptr, nullptr, "FREQ=WEEKLY;COUNT=10;INTERVAL=2", nullptr, nullptr, nullptr, nullptr, 0},
    {"meeting #B\xc3\xbcro", false, "meeting #B\xc3\xbcro", nullptr, nullptr, nullptr, nullptr, nullptr, "", nullptr, nullptr, nullptr, 0},
    // No template: today as a date, ending tomorrow; no calendars.
    {"Lunch", false, "Lunch", D("20260311"), E("20260312"), nullptr, "", "", "", "", "", "", 0},
    {"meeting 10:00-11:30 friday", false, "meeting", T("20260313T100000"), TE("20260313T113000"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"lunch wednesday", false, "lunch", D("20260311"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"work from 9am to 5pm", false, "work", T("20260311T090000"), TE("20260311T170000"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"shift 9-5pm", false, "shift", T("20260311T090000"), TE("20260311T170000"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"nap 2-4pm", false, "nap", T("20260311T020000"), TE("20260311T160000"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"from 9am to 5pm", false, "from", T("20260311T090000"), TE("20260311T170000"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"dinner 5-6", false, "dinner", T("20260311T050000"), TE("20260311T060000"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    // A range that ends before it starts ends on the next day.
    {"party 22-2", false, "party", T("20260311T220000"), TE("20260312T020000"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"party 12/24", false, "party", D("20261224"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"party 24.12.", false, "party", D("20261224"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"party 3/1", false, "party", D("20270301"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"party 1.3.", false, "party", D("20270301"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"party 11.3.", false, "party", D("20260311"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"party 1.2.24", false, "party", D("00240201"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"march 15", false, "", D("20260315"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"trip 15 march 2030", false, "trip", D("20300315"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"trip march 15 2030", false, "trip 2030", D("20260315"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"fair feb 10", false, "fair", D("20270210"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"fair march 1", false, "fair", D("20260301"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    // Dates that do not exist, and a month name without a day, are no dates.
    {"x 31/04", false, "x 31/04", D("20260311"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"x 30 feb", false, "x 30 feb", D("20260311"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"x 29.2.", false, "x 29.2.", D("20260311"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"I may come", false, "I may come", D("20260311"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"ski march 2030", false, "ski march 2030", D("20260311"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    // The last dates libical can hold.
    {"x 31.12.2999", false, "x", D("29991231"), E("30000101"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"x 1.1.3000", false, "x 1.1.3000", D("20260311"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"x 31.12.2999 for 9999 days", false, "x", D("29991231"), E("30001231"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    // Durations go from the end as it stands.
    {"meeting at 10am for 2 hours", false, "meeting", T("20260311T100000"), TE("20260311T120000"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"meeting at 10am for 2 hours", false, "meeting", T("20260311T100000"), TE("20260311T130000"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 60},
    {"call at 10am", false, "call", T("20260311T100000"), TE("20260311T103000"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 30},
    {"call at 10am", false, "call", T("20260311T100000"), "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, -5},
    {"at 10am lunch", false, "at lunch", T("20260311T100000"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"dentist on 5.6. at 3pm", false, "dentist on", T("20260605T150000"), "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"gym on friday", false, "gym", D("20260313"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"meet at 9", false, "meet", T("20260311T090000"), "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"meet 9", false, "meet 9", D("20260311"), E("20260312"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"meet 12am", false, "meet", T("20260311T000000"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"meet 12pm", false, "meet", T("20260311T120000"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"tomorrow for 2 hours", false, "", D("20260312"), E("20260313"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"holiday tomorrow for 3 days", false, "holiday", D("20260312"), E("20260315"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"call for 10 times", false, "call for 10 times", nullptr, nullptr, nullptr, nullptr, "", nullptr, nullptr, nullptr, nullptr, 0},
    {"walk every day for 3 days", false, "walk", D("20260311"), E("20260314"), nullptr, nullptr, "FREQ=DAILY", nullptr, nullptr, nullptr, nullptr, 0},
    {"rent every month", false, "rent", nullptr, nullptr, nullptr, nullptr, "FREQ=MONTHLY", nullptr, nullptr, nullptr, nullptr, 0},
    {"tax every 1 year for 0 times", false, "tax", nullptr, nullptr, nullptr, nullptr, "FREQ=YEARLY;COUNT=1", nullptr, nullptr, nullptr, nullptr, 0},
    {"#Work #Home report", false, "report", nullptr, nullptr, nullptr, nullptr, nullptr, "Work,Home", nullptr, nullptr, nullptr, 0},
    {"report #a<b>[c] #d", false, "report", nullptr, nullptr, nullptr, nullptr, nullptr, "a<b>[c],d", nullptr, nullptr, nullptr, 0},
    {"review [Team Calendar]", false, "review", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "Team Calendar", 0},
    {"review [Home] [Work]", false, "review", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "Home,Work", 0},
    {"lunch @cafe with Ann", false, "lunch with Ann", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "cafe", nullptr, nullptr, 0},
    {"read http://example.org/a?b=1&c=%20 now", false, "read now", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "http://example.org/a?b=1&c=%20", nullptr, 0},
    {"EVENT Call", false, "Call", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {" todo x", false, "todo x", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"TODO read book", true, "read book", "", nullptr, "", "", nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"todo report friday 9-11 !2", true, "report", T("20260313T090000"), nullptr, "DUE:20260313T110000", "5", nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"todo report !3", true, "report", nullptr, nullptr, nullptr, "9", nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"todo call at 3pm", true, "call", "", nullptr, "DUE:20260311T150000", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"party !1", false, "party !1", nullptr, nullptr, nullptr, "", nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"x 13pm", false, "x 13pm", D("20260311"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"x 25:00", false, "x 25:00", D("20260311"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"x 10:75", false, "x 10:75", D("20260311"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"a  b\t c", false, "a b\t c", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    // Digits, letters and spaces of other scripts are none of the patterns' ASCII classes.
    {"x \xd9\xa3pm", false, "x \xd9\xa3pm", D("20260311"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};
#undef D
#undef E
#undef T
#undef TE

// Makes one test per row, named by its index in the table. A row put in the middle shifts the
// names of those after it, which matters when a single case is run by name.
INSTANTIATE_TEST_SUITE_P(Lines, QuickAddTextTest, ::testing::ValuesIn(c_Cases));

TEST_F(QuickAddTest, CreateTimeKeepsTheTimeOnFailure)
{
    // Starts as a pure date with an odd second, so that any field the failing calls touched would
    // show.
    icaltimetype time = icaltime_null_time();
    time.year = 2026;
    time.month = 3;
    time.day = 11;
    time.is_date = 1;
    time.second = 7;
    // Four ways to fail: hour 13 with "pm", hour 24, minute 60, and a number too long for an
    // integer. All must return false and leave the time as it was.
    EXPECT_FALSE(CQuickAdd::CreateTime("13", "", "pm", time));
    EXPECT_FALSE(CQuickAdd::CreateTime("24", "00", "", time));
    EXPECT_FALSE(CQuickAdd::CreateTime("9", "60", "", time));
    EXPECT_FALSE(CQuickAdd::CreateTime("99999999999999999999", "", "pm", time));
    EXPECT_EQ(time.is_date, 1);
    EXPECT_EQ(time.hour, 0);

    // A zone is set so that the success below can be seen to clear it: the result is a floating
    // local time.
    time.zone = icaltimezone_get_utc_timezone();
    // Blanks around the parts and the case of "PM" do not matter, and 9 pm becomes 9 + 12 = 21.
    EXPECT_TRUE(CQuickAdd::CreateTime(" 9 ", " 15 ", " PM ", time));
    EXPECT_EQ(time.hour, 21);
    EXPECT_EQ(time.minute, 15);
    // CreateTime writes hour and minute but leaves the second alone, so a caller who wants a full
    // minute has to start from second 0.
    EXPECT_EQ(time.second, 7);
    EXPECT_EQ(time.is_date, 0);
    EXPECT_EQ(time.zone, nullptr);
    // Twelve is the special hour: 12 am is 0, not 12.
    EXPECT_TRUE(CQuickAdd::CreateTime("12", "", "am", time));
    EXPECT_EQ(time.hour, 0);
}

// ---- The quick-add template -----------------------------------------------------------------

TEST_F(QuickAddTest, TemplateAlarmsBecomeAudioAlarmsBeforeTheStart)
{
    // Key and name are both in lower case; that is the form ParseString picks up.
    ComponentTemplate& t = AddTemplate(false, "quickadd", "quickadd");
    // The alarm arrays run in parallel, one index per alarm. The first is 15 with unit 0, minutes,
    // so 900 seconds before the start; the second is 1 with unit 2, days, so 86400 seconds.
    t.alarmTimes = Ints({15, 1});
    t.alarmChoises = Ints({0, 2});
    t.alarmFiles = Strings({"", "/usr/share/sounds/bell.wav"});
    t.alarmNoSounds = Ints({0, 1});
    // One method for two alarms. A short method list is accepted and leaves the second alarm
    // without a type, whereas a short file list drops the alarms altogether.
    t.alarmMethods.Add(4);
    CItem item(Parse("standup tomorrow at 9:00"));
    std::vector<int> triggers;
    int n = 0;
    // Walks the alarms with the component's own iterator; n counts along, to tell the first from
    // the second.
    for (icalcomponent* alarm = icalcomponent_get_first_component(item.component, ICAL_VALARM_COMPONENT); alarm;
         alarm = icalcomponent_get_next_component(item.component, ICAL_VALARM_COMPONENT), ++n)
    {
        icalproperty* trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
        ASSERT_NE(trigger, nullptr);
        // Seconds relative to the start, so an alarm before it is negative.
        triggers.push_back(icaldurationtype_as_int(icalproperty_get_trigger(trigger).duration));
        EXPECT_EQ(icalproperty_get_action(icalcomponent_get_first_property(alarm, ICAL_ACTION_PROPERTY)),
                  ICAL_ACTION_AUDIO);
        icalproperty* attach = icalcomponent_get_first_property(alarm, ICAL_ATTACH_PROPERTY);
        // CItem frees what it holds, and this alarm still belongs to the item. Hence the clone:
        // wrapping the alarm itself would free it under its parent during the walk. Line reads the
        // first X property only, so each alarm is checked for one mark.
        const wxString type = CItem(icalcomponent_new_clone(alarm)).Line(ICAL_X_PROPERTY);
        if (n == 0)
        {
            EXPECT_EQ(attach, nullptr);
            EXPECT_EQ(type, "X-TOSKAVELIN-ALARM-TYPE:alert");   // only the first has a method
        }
        else
        {
            ASSERT_NE(attach, nullptr);
            EXPECT_STREQ(icalattach_get_url(icalproperty_get_attach(attach)), "/usr/share/sounds/bell.wav");
            EXPECT_EQ(type, "X-TOSKAVELIN-ALARM-NOSOUND:1");
        }
    }
    // Comparing whole vectors also proves that there were exactly two alarms, in template order.
    EXPECT_EQ(triggers, (std::vector<int>{-900, -86400}));
    EXPECT_EQ(item.Text(ICAL_SUMMARY_PROPERTY), "standup");
}

TEST_F(QuickAddTest, TemplateNameMatchesWithCase)
{
    // Stored as the settings keep it (lower-case key) and under its own spelling: neither is used.
    ComponentTemplate& a = AddTemplate(false, "quickadd", "QuickAdd");
    a.summary = "from the template";
    a.calendars = "Home";
    ComponentTemplate& b = AddTemplate(false, "QuickAdd", "QuickAdd");
    b.summary = "from the template";
    // The list must be emptied even when no template matches and the text names no calendar.
    m_Calendars.Add("stale");
    CItem item(Parse(""));
    EXPECT_EQ(item.Text(ICAL_SUMMARY_PROPERTY), "");
    EXPECT_TRUE(m_Calendars.empty());
    // A task template does not shape events.
    AddTemplate(true, "quickadd", "quickadd").summary = "task template";
    CItem again(Parse(""));
    EXPECT_EQ(again.Text(ICAL_SUMMARY_PROPERTY), "");
}

TEST_F(QuickAddTest, NoTemplateGivesOnlyIdentityAndStamps)
{
    wxDateTime date = CClock::Now();
    wxArrayString calendars;
    // Unlike ParseString, this call leaves the list alone when there is no template, so an earlier
    // entry has to survive.
    calendars.Add("kept");
    CItem item(CQuickAdd::CreateComponentFromTemplate(true, date, false, calendars, m_Config));
    // Counts properties of any kind, so a stray default such as a status or a priority would fail
    // here. The three are the UID and the two time stamps checked below.
    EXPECT_EQ(icalcomponent_count_properties(item.component, ICAL_ANY_PROPERTY), 3);
    EXPECT_NE(item.Value(ICAL_UID_PROPERTY), "");
    EXPECT_EQ(item.Line(ICAL_DTSTAMP_PROPERTY), "DTSTAMP:20260311T080000Z");
    EXPECT_EQ(item.Line(ICAL_LASTMODIFIED_PROPERTY), "LAST-MODIFIED:20260311T080000Z");
    EXPECT_EQ(Names(calendars), std::vector<std::string>{"kept"});

    // The clock stands still between the two calls, so the differing UIDs cannot come from the
    // time alone.
    CItem other(CQuickAdd::CreateComponentFromTemplate(true, date, false, calendars, m_Config));
    EXPECT_NE(item.Value(ICAL_UID_PROPERTY), other.Value(ICAL_UID_PROPERTY));
}

TEST_F(QuickAddTest, TemplateFieldsAndTheTextsOverThem)
{
    ComponentTemplate& t = AddTemplate(false, "quickadd", "quickadd");
    t.summary = "Reminder";
    t.location = "Office";
    t.description = "from the template";
    // Becomes TRANSP: not busy is TRANSPARENT, busy is OPAQUE.
    t.busy = false;
    // 1 is written as CLASS:PRIVATE. A number outside the known range, such as the 7 further down,
    // falls back to PUBLIC.
    t.sensitivity = 1;
    // A list split at semicolons; the empty piece in the middle gives no category.
    t.categories = "Work;;Urgent";
    t.calendars = "Home;Work";
    t.alarmTimes = Ints({15, 30});   // one file short: no alarm at all
    t.alarmChoises = Ints({0, 0});
    t.alarmFiles = Strings({""});
    t.repeat = true;
    t.repeatType = 0;

    // The whole line is a date, so no summary text is left and the template's summary stays. Any
    // text that is left would replace it.
    CItem plain(Parse("tomorrow"));
    EXPECT_EQ(plain.Text(ICAL_SUMMARY_PROPERTY), "Reminder");
    EXPECT_EQ(plain.Text(ICAL_LOCATION_PROPERTY), "Office");
    EXPECT_EQ(plain.Text(ICAL_DESCRIPTION_PROPERTY), "from the template");
    EXPECT_EQ(plain.Value(ICAL_TRANSP_PROPERTY), "TRANSPARENT");
    EXPECT_EQ(plain.Value(ICAL_CLASS_PROPERTY), "PRIVATE");
    EXPECT_EQ(plain.All(ICAL_CATEGORIES_PROPERTY), (std::vector<std::string>{"Work", "Urgent"}));
    EXPECT_EQ(plain.Value(ICAL_RRULE_PROPERTY), "FREQ=DAILY");
    EXPECT_EQ(icalcomponent_count_components(plain.component, ICAL_VALARM_COMPONENT), 0);
    EXPECT_EQ(Names(m_Calendars), (std::vector<std::string>{"Home", "Work"}));

    // What the text gives replaces the template's value instead of joining it. The checks with All
    // prove it: one category and one rule remain, and the template's Home and Work are gone from
    // the calendars.
    CItem text(Parse("lunch @cafe #Private every week [Team]"));
    EXPECT_EQ(text.Text(ICAL_SUMMARY_PROPERTY), "lunch");
    EXPECT_EQ(text.Text(ICAL_LOCATION_PROPERTY), "cafe");
    EXPECT_EQ(text.All(ICAL_CATEGORIES_PROPERTY), std::vector<std::string>{"Private"});
    EXPECT_EQ(text.All(ICAL_RRULE_PROPERTY), std::vector<std::string>{"FREQ=WEEKLY"});
    EXPECT_EQ(Names(m_Calendars), std::vector<std::string>{"Team"});

    t.busy = true;
    t.sensitivity = 7;
    CItem busy(Parse("x"));
    EXPECT_EQ(busy.Value(ICAL_TRANSP_PROPERTY), "OPAQUE");
    EXPECT_EQ(busy.Value(ICAL_CLASS_PROPERTY), "PUBLIC");
}

TEST_F(QuickAddTest, TaskTemplateWritesPriorityAndStatus)
{
    struct Row
    {
        int priority, status;
        const char* expectPriority;
        const char* expectStatus;
        const char* percent;
    };
    // The template's priorities 0 to 3 become 0, 9, 5 and 1, so a higher template number is a more
    // urgent iCalendar value. Numbers outside the range, as in the last row, act like 0. Progress
    // is 40 in all rows but is written only with the status IN-PROCESS.
    const Row rows[] = {{0, 0, "0", "NEEDS-ACTION", ""},  {1, 1, "9", "IN-PROCESS", "40"},
                        {2, 2, "5", "COMPLETED", ""},     {3, 3, "1", "CANCELLED", ""},
                        {7, 9, "0", "NEEDS-ACTION", ""}};
    for (const Row& row : rows)
    {
        // Replaces the template of the row before, so no field is carried over from one row to the
        // next.
        ComponentTemplate& t = AddTemplate(true, "quickadd", "quickadd");
        t.priority = row.priority;
        t.status = row.status;
        t.progress = 40;
        // False for one row only, where the X property has to be missing.
        t.showInCalendar = row.priority != 3;
        CItem item(Parse("todo x"));
        // Adds the row's priority to the messages of the checks below, which otherwise would not
        // tell the rows apart.
        SCOPED_TRACE(row.priority);
        EXPECT_EQ(item.Value(ICAL_PRIORITY_PROPERTY), row.expectPriority);
        EXPECT_EQ(item.Value(ICAL_STATUS_PROPERTY), row.expectStatus);
        EXPECT_EQ(item.Value(ICAL_PERCENTCOMPLETE_PROPERTY), row.percent);
        EXPECT_EQ(item.Line(ICAL_X_PROPERTY), row.priority != 3 ? "X-TOSKAVELIN-SHOWINCALENDAR:1" : "");
        EXPECT_EQ(item.Value(ICAL_TRANSP_PROPERTY), "OPAQUE");
    }
    // The text's priority wins over the template's.
    CItem marked(Parse("todo x !1"));
    // The template of the last row is still in place and writes a priority of its own. All shows
    // that it was replaced, not joined by a second PRIORITY.
    EXPECT_EQ(marked.All(ICAL_PRIORITY_PROPERTY), std::vector<std::string>{"1"});
}

TEST_F(QuickAddTest, TemplateRepetitionFollowsTheStart)
{
    struct Row
    {
        // weeklyDays is a bit mask with Sunday as bit 0: 0x0A has bits 1 and 3 set, Monday and
        // Wednesday. monthly picks a rule derived from the start. end 1 writes times as COUNT;
        // with 0 or 2 these rows expect no COUNT, whatever times says.
        int type, weeklyDays, monthly, end, times;
        const char* text;
        const char* rule;
    };
    // 9 June 2026 is the second Tuesday of its month, hence 2TU, and 30 June is the fifth, hence
    // 5TU. Monthly choices 3 and 4 are the first and last working day, 5 the last day of the
    // month. A rule in the text replaces the template's whole rule: the COUNT of 3 does not appear
    // beside "every 2 days". An unknown type gives no rule.
    const Row rows[] = {
        {1, 0x0A, 0, 0, 1, "x", "FREQ=WEEKLY;BYDAY=MO,WE"},
        // A timed start soon after midnight keeps its own weekdays (the start is local time).
        {1, 0x04, 0, 0, 1, "x tuesday at 1am", "FREQ=WEEKLY;BYDAY=TU"},
        {1, 0x7F, 0, 1, 5, "x", "FREQ=WEEKLY;COUNT=5;BYDAY=SU,MO,TU,WE,TH,FR,SA"},
        {2, 0, 0, 0, 1, "x 9.6.", "FREQ=MONTHLY"},
        {2, 0, 1, 0, 1, "x 9.6.", "FREQ=MONTHLY;BYDAY=2TU"},
        {2, 0, 1, 0, 1, "x 30.6.", "FREQ=MONTHLY;BYDAY=5TU"},
        {2, 0, 2, 0, 1, "x 9.6.", "FREQ=MONTHLY;BYDAY=-1TU"},
        {2, 0, 3, 0, 1, "x 9.6.", "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=1"},
        {2, 0, 4, 0, 1, "x 9.6.", "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1"},
        {2, 0, 5, 0, 1, "x 9.6.", "FREQ=MONTHLY;BYMONTHDAY=-1"},
        {3, 0, 0, 0, 1, "x 1.1. at 1am", "FREQ=YEARLY;BYMONTHDAY=1;BYMONTH=1"},
        {3, 0, 0, 2, 9, "x 9.6.", "FREQ=YEARLY;BYMONTHDAY=9;BYMONTH=6"},
        {0, 0, 0, 1, 3, "x every 2 days", "FREQ=DAILY;INTERVAL=2"},
        {8, 0, 0, 0, 1, "x", ""},
    };
    for (const Row& row : rows)
    {
        ComponentTemplate& t = AddTemplate(false, "quickadd", "quickadd");
        t.repeat = true;
        t.repeatType = row.type;
        // An interval of one, which is why no INTERVAL stands in the rules that come from the
        // template.
        t.repeatCount = 1;
        t.weeklyDays = row.weeklyDays;
        t.monthlySelection = row.monthly;
        t.repeatEnd = row.end;
        t.repeatTimes = row.times;
        CItem item(Parse(row.text));
        SCOPED_TRACE(row.text);
        // Joins all RRULE values, so a second rule left beside the right one would fail the
        // comparison too.
        EXPECT_EQ(Join(item.All(ICAL_RRULE_PROPERTY)), row.rule);
    }
}

// ---- Hostile text ---------------------------------------------------------------------------

std::string Repeat(const std::string& piece, size_t times)
{
    std::string text;
    for (size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

// Every date or time written exists, and an all-day event ends after it starts.
void ExpectSoundTimes(icalcomponent* item)
{
    // A property that is missing is skipped: which ones exist depends on the text, and this check
    // is about those that were written.
    for (icalproperty_kind kind : {ICAL_DTSTART_PROPERTY, ICAL_DTEND_PROPERTY, ICAL_DUE_PROPERTY})
    {
        icalproperty* p = icalcomponent_get_first_property(item, kind);
        if (!p)
            continue;
        const icaltimetype t = icalvalue_get_datetime(icalproperty_get_value(p));
        // icaltime_days_in_month takes the year into account, so 29 February passes in leap years
        // only. Year 3000 is the upper bound because the day after 31.12.2999 is a valid end.
        EXPECT_TRUE(t.year >= 0 && t.year <= 3000 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
                    t.day <= icaltime_days_in_month(t.month, t.year))
            << icalproperty_as_ical_string(p);
        // A pure date must have a clock of zero. Hours left in it would not show in the written
        // DATE value but would still count in later arithmetic.
        EXPECT_TRUE(t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 &&
                    t.second <= 59 && (!t.is_date || (t.hour == 0 && t.minute == 0 && t.second == 0)))
            << icalproperty_as_ical_string(p) << " " << t.hour << ":" << t.minute << ":" << t.second;
    }
    const icaltimetype start = icalcomponent_get_dtstart(item);
    if (icalcomponent_isa(item) == ICAL_VEVENT_COMPONENT && start.is_date)
    {
        // The end date is exclusive, so an end on the start day would be an event of no length; it
        // must be strictly later.
        EXPECT_GT(icaltime_compare_date_only(icalcomponent_get_dtend(item), start), 0);
    }
}

TEST_F(QuickAddTest, HostileTextNeverBreaksQuickAdd)
{
    // With repetition switched on, the event lines also go through the template's rule code, which
    // derives its parts from whatever start the text produced.
    AddTemplate(false, "quickadd", "quickadd").repeat = true;
    std::vector<wxString> texts;
    // The groups are lone and unclosed marks, numbers too big for an integer, dates at and beyond
    // the last year, and very long repetitions. A case like "31.12.2999 at 23:59 for 99999999
    // minutes" pushes the end past the upper bound, where ExpectSoundTimes would notice an
    // unusable result.
    const std::string utf8[] = {
        "",
        " ",
        "!!!???...,,,;;;:::---///\\\\\\###@@@[[[]]]",
        "\"unmatched quote",
        "'unmatched single",
        "[unclosed calendar",
        "]]]][[[[",
        "#",
        "@",
        "!",
        "[]",
        "for 99999999999999999999999 days",
        "for 99999999999999999999999 hours",
        "for 99999999999999999999999 minutes",
        "every 99999999999999999999 weeks for 99999999999999999999 times",
        "x 99/99/9999",
        "x 31.12.9999",
        "x 31.12.9999 for 36524 days",
        "x 31.12.2999 for 99999999 days",
        "x 31.12.2999 at 23:59 for 99999999 minutes",
        "x 30.12.2999 22-1",
        "x 31.12.2999 every day",
        "x 29.2.2999",
        "x dec 31 2999",
        "15 march 828888888030 every 3 years for 4 times",   // found by the fuzzer
        "x 31.12.2026 for 30 hours",                         // a date keeps no clock (found by the fuzzer)
        "x 31.12.2026 for 90 minutes",
        "x 15 dec 9999",
        "x 99 dec",
        "x 00.00.0000",
        "x 0.1.0",
        "99:99-99:99",
        "12:00-12:00pm-",
        "todo \xe2\x80\x8f\xe2\x80\xae reversed",
        "event ",
        "task ",
        Repeat("a", 100000),
        Repeat("a", 8000),
        Repeat("#a ", 2700),
        Repeat("[a]", 2700),
        Repeat(" [a", 2000) + Repeat("]", 2000),
        Repeat(" @a", 2700),
        Repeat("1", 8000),
        Repeat("1-", 4000),
        Repeat("a", 8000) + "://" + Repeat("/", 100),
        Repeat("every day ", 800),
        Repeat("x #a\xc3\xbc", 1300),
    };
    // The byte count is passed along, so a text is converted by its length and not up to a
    // terminator.
    for (const std::string& t : utf8)
        texts.push_back(wxString::FromUTF8(t.data(), t.size()));
    // Bytes that are no UTF-8, taken as Latin-1 and as the caller's failed conversion (empty).
    const std::string bytes = "\xff\xfe\x80 tomorrow at 9 \xc3\x28 #\xe9t\xe9 \xf0\x28\x8c\x28";
    texts.push_back(wxString::From8BitData(bytes.data(), bytes.size()));
    texts.push_back(wxString::FromUTF8(bytes.data(), bytes.size()));
    // Code points that are no characters at all, and NULs.
    const wchar_t raw[] = {L'x', 0xD800, L' ', 0xDFFF, L'#', 0x110000, L' ', 0, L'a', L't', L' ', L'9', 0x7FFFFFFF};
    // The length is given explicitly because the array contains a NUL, which would otherwise end
    // the string in the middle.
    texts.push_back(wxString(raw, sizeof(raw) / sizeof(raw[0])));

    for (const wxString& text : texts)
    {
        // Names the case by its length, since many of the texts are unprintable or far too long
        // for a message.
        SCOPED_TRACE(text.length());
        wxArrayString calendars;
        icalcomponent* component = CQuickAdd::ParseString(text, calendars, m_Config);
        // Even text without any meaning has to give an item. Fatal, because the steps below use
        // the component.
        ASSERT_NE(component, nullptr);
        ExpectSoundTimes(component);
        // The item survives being written and read back as a calendar file.
        icalcomponent* calendar = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
        // The calendar owns the component from here on, and freeing the calendar at the end frees
        // both. A separate free of the component would be a double free.
        icalcomponent_add_component(calendar, component);
        // The _r form returns a buffer that belongs to the caller, to be given back with
        // icalmemory_free_buffer.
        char* written = icalcomponent_as_ical_string_r(calendar);
        ASSERT_NE(written, nullptr);
        icalcomponent* read = icalparser_parse_string(written);
        ASSERT_NE(read, nullptr);
        // FromUTF8 gives an empty string for bytes that are not valid UTF-8, so a positive length
        // proves the encoding.
        EXPECT_TRUE(wxString::FromUTF8(written).length() > 0) << "not UTF-8";
        // Steps into the calendar to the event or task, as the parser returns the outer VCALENDAR.
        icalcomponent* item = icalcomponent_get_first_real_component(read);
        ASSERT_NE(item, nullptr);
        // Equal counts show that nothing in the text broke out of its value: a raw line break, for
        // example, would be read back as an extra or damaged property.
        EXPECT_EQ(icalcomponent_count_properties(item, ICAL_ANY_PROPERTY),
                  icalcomponent_count_properties(component, ICAL_ANY_PROPERTY));
        // Freed after the comparison, because item points into the parsed tree and component into
        // the calendar.
        icalmemory_free_buffer(written);
        icalcomponent_free(read);
        icalcomponent_free(calendar);
    }
}

TEST_F(QuickAddTest, OverlongTextBecomesTheSummaryWhole)
{
    // The prefix of 22 characters puts the text that far over the parser's limit, and it holds a
    // time, a date and a tag that would be recognised in a shorter line.
    const wxString text = "task at 9 tomorrow #x " + wxString('a', CQuickAdd::c_MaxParsedLength);
    CItem item(Parse(text));
    EXPECT_TRUE(item.IsTask());
    // The word "task" and its blank, five characters, are still read and cut off; all the rest
    // must arrive unshortened. The two checks below show that neither the tag nor the date was
    // taken out of it.
    EXPECT_EQ(wxString::FromUTF8(item.Text(ICAL_SUMMARY_PROPERTY).c_str()), text.Mid(5));
    EXPECT_EQ(item.Value(ICAL_CATEGORIES_PROPERTY), "");
    EXPECT_EQ(item.Value(ICAL_DUE_PROPERTY), "");
}
}   // namespace

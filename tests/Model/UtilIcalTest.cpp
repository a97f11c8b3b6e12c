// The iCalendar property helpers of CUtil: properties by kind, X- properties, GUIDs, brief
// texts, the read-only mark, calendar time offsets and small tests.
#include <set>

#include <gtest/gtest.h>
#include <wx/regex.h>

#include "LogCapture.h"
#include "TestClock.h"
#include "Application/Model/Util.h"

namespace
{
// Owns a component parsed from iCalendar text.
class CComponent
{
public:
    // The parser copies what it keeps, so the c_str() of a temporary string may be passed. Text it
    // can't parse leaves a null pointer, which Get() hands out.
    explicit CComponent(const char* text) : m_Component(icalcomponent_new_from_string(text)) {}
    ~CComponent() { icalcomponent_free(m_Component); }
    // The destructor frees the component, so a copy would free the same one a second time.
    CComponent(const CComponent&) = delete;
    CComponent& operator=(const CComponent&) = delete;
    icalcomponent* Get() const { return m_Component; }
    // The first property of the kind as iCalendar text, "" when missing.
    std::string Line(icalproperty_kind kind) const
    {
        // First means first in the component's own order. The lookup also moves the component's
        // internal property iterator, so don't call Line inside a loop over the same component's
        // properties.
        icalproperty* pProperty = icalcomponent_get_first_property(m_Component, kind);
        if (!pProperty)
            return "";
        // The _r variant returns a buffer that belongs to the caller, so the text is copied into
        // the string before the buffer is freed.
        char* text = icalproperty_as_ical_string_r(pProperty);
        std::string line = text;
        icalmemory_free_buffer(text);
        // libical breaks a long line with CR, LF and a space. Each pass removes one such break, so
        // "AB\r\n CD" becomes "ABCD" and expected texts can be written in one piece.
        for (size_t fold; (fold = line.find("\r\n ")) != std::string::npos;)
            line.erase(fold, 3);   // unfolded
        // The property text ends with its line break; dropping it lets the tests compare with the
        // bare line.
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        return line;
    }

private:
    icalcomponent* m_Component;
};

// Each of the given lines must end in \r\n, or the END line would run into the last one. The UID
// is fixed because the GUID test reads it back.
std::string Event(const std::string& lines)
{
    return "BEGIN:VEVENT\r\nUID:e-1\r\n" + lines + "END:VEVENT\r\n";
}

// The same frame as Event for a VTODO, for helpers that treat tasks differently, such as the
// wording of the read-only message or the weekday shift by the due time.
std::string Task(const std::string& lines)
{
    return "BEGIN:VTODO\r\nUID:t-1\r\n" + lines + "END:VTODO\r\n";
}
}   // namespace

// The readers return whether they found a value and leave the output alone when they did not, so
// each output is preset to a value that does not occur in the event.
TEST(UtilPropertyTest, TextIntegerAndListProperties)
{
    CComponent event(Event("SUMMARY:First\r\nSUMMARY:Second\r\nPRIORITY:3\r\n").c_str());
    ASSERT_NE(event.Get(), nullptr);

    wxString text = "untouched";
    EXPECT_TRUE(CUtil::GetProperty(event.Get(), ICAL_SUMMARY_PROPERTY, text));
    EXPECT_EQ(text, "First");   // the first one in the component's order
    text = "untouched";
    EXPECT_FALSE(CUtil::GetProperty(event.Get(), ICAL_LOCATION_PROPERTY, text));
    EXPECT_EQ(text, "untouched");

    int number = -1;
    EXPECT_TRUE(CUtil::GetProperty(event.Get(), ICAL_PRIORITY_PROPERTY, number));
    EXPECT_EQ(number, 3);
    number = -1;
    EXPECT_FALSE(CUtil::GetProperty(event.Get(), ICAL_SEQUENCE_PROPERTY, number));
    EXPECT_EQ(number, -1);
    // SUMMARY exists here but holds text, so the integer reader must fail because of the value's
    // type and not because the property is missing.
    EXPECT_FALSE(CUtil::GetProperty(event.Get(), ICAL_SUMMARY_PROPERTY, number));   // no integer value
    EXPECT_EQ(number, -1);

    // A text is read as written, without the file's escapes, and a write of what was read
    // gives the same line again.
    CComponent escaped(Event("LOCATION:Room 1\\, floor 2\\; east\\\\wing\\nGate B\r\n").c_str());
    ASSERT_NE(escaped.Get(), nullptr);
    // Taken before the write below, as the line with its escapes is the reference for the round
    // trip.
    const std::string written = escaped.Line(ICAL_LOCATION_PROPERTY);
    ASSERT_TRUE(CUtil::GetProperty(escaped.Get(), ICAL_LOCATION_PROPERTY, text));
    // The C++ literal above doubles each backslash. In the calendar text "\," stands for a comma,
    // "\;" for a semicolon, "\\" for one backslash and "\n" for a line break.
    EXPECT_EQ(text, "Room 1, floor 2; east\\wing\nGate B");
    CUtil::SetProperty(escaped.Get(), ICAL_LOCATION_PROPERTY, text);
    EXPECT_EQ(escaped.Line(ICAL_LOCATION_PROPERTY), written);

    // Setting twice leaves one property with the second text; an empty text removes it.
    CUtil::SetProperty(event.Get(), ICAL_SUMMARY_PROPERTY, wxString::FromUTF8("K\xc3\xa4vely"));
    CUtil::SetProperty(event.Get(), ICAL_SUMMARY_PROPERTY, wxString("Walk, then run"));
    // The event started with two SUMMARY lines. A setter that replaced only the first would still
    // leave two, so a count of 1 shows that all of the kind are cleared before the new one is
    // added.
    EXPECT_EQ(icalcomponent_count_properties(event.Get(), ICAL_SUMMARY_PROPERTY), 1);
    // Read through libical's own getter, so the check on the writer does not depend on
    // CUtil::GetProperty.
    EXPECT_STREQ(icalcomponent_get_summary(event.Get()), "Walk, then run");
    CUtil::SetProperty(event.Get(), ICAL_SUMMARY_PROPERTY, wxString());
    EXPECT_FALSE(CUtil::HasProperty(event.Get(), ICAL_SUMMARY_PROPERTY));

    int sequence = 4;
    // The integer is passed by pointer so that null can mean "no value", which removes the
    // property just as an empty text does.
    CUtil::SetProperty(event.Get(), ICAL_SEQUENCE_PROPERTY, &sequence);
    EXPECT_EQ(event.Line(ICAL_SEQUENCE_PROPERTY), "SEQUENCE:4");
    // The cast gives the null a type, which selects the integer overload.
    CUtil::SetProperty(event.Get(), ICAL_SEQUENCE_PROPERTY, static_cast<int*>(nullptr));
    EXPECT_FALSE(CUtil::HasProperty(event.Get(), ICAL_SEQUENCE_PROPERTY));

    // URL and ATTACH hold URI values instead of plain text, yet the same text overload has to
    // write them, with the address unchanged.
    CUtil::SetProperty(event.Get(), ICAL_URL_PROPERTY, wxString("http://example.com/a"));
    EXPECT_EQ(event.Line(ICAL_URL_PROPERTY), "URL:http://example.com/a");
    CUtil::SetProperty(event.Get(), ICAL_ATTACH_PROPERTY, wxString("file:///tmp/a.txt"));
    EXPECT_EQ(event.Line(ICAL_ATTACH_PROPERTY), "ATTACH:file:///tmp/a.txt");

    wxArrayString comments;
    comments.Add("one");
    comments.Add("");
    comments.Add("two");
    CUtil::SetProperty(event.Get(), ICAL_COMMENT_PROPERTY, comments);
    wxArrayString read;
    // The list reader replaces its output: with the stale entry kept, the size below would be 3.
    read.Add("stale");
    CUtil::GetAllProperties(event.Get(), ICAL_COMMENT_PROPERTY, read);
    ASSERT_EQ(read.size(), 2u);   // the empty entry added nothing
    EXPECT_EQ(read[0], "one");
    EXPECT_EQ(read[1], "two");
    CUtil::RemoveProperty(event.Get(), ICAL_COMMENT_PROPERTY);
    // Unlike the single readers, the list reader empties its output when nothing is found.
    CUtil::GetAllProperties(event.Get(), ICAL_COMMENT_PROPERTY, read);
    EXPECT_TRUE(read.empty());
}

// X- properties share one property kind in libical, so these helpers tell them apart by name. The
// two names here differ only in case and have to stay separate through reading, setting and
// removing.
TEST(UtilPropertyTest, XPropertiesAndTestProperty)
{
    CComponent event(Event("X-TOSKAVELIN-THUMB:a\r\nX-toskavelin-thumb:b\r\n").c_str());
    EXPECT_EQ(CUtil::GetXProperty(event.Get(), "X-TOSKAVELIN-THUMB"), "a");
    EXPECT_EQ(CUtil::GetXProperty(event.Get(), "X-toskavelin-thumb"), "b");   // names compared exactly
    EXPECT_EQ(CUtil::GetXProperty(event.Get(), "X-MISSING"), "");
    EXPECT_EQ(CUtil::GetFirstXProperty(event.Get(), "X-MISSING"), nullptr);

    // An empty value still leaves one property.
    CUtil::SetXProperty(event.Get(), "X-TOSKAVELIN-THUMB", "");
    // This differs from SetProperty, where an empty text removes the property. Presence therefore
    // has to be tested with GetFirstXProperty, since GetXProperty gives "" both for a missing and
    // for an empty one.
    ASSERT_NE(CUtil::GetFirstXProperty(event.Get(), "X-TOSKAVELIN-THUMB"), nullptr);
    EXPECT_EQ(CUtil::GetXProperty(event.Get(), "X-TOSKAVELIN-THUMB"), "");
    // TestProperty asks for content and not for presence: a property with an empty value gives
    // false, as does a null pointer.
    EXPECT_FALSE(CUtil::TestProperty(CUtil::GetFirstXProperty(event.Get(), "X-TOSKAVELIN-THUMB")));
    CUtil::SetXProperty(event.Get(), "X-TOSKAVELIN-THUMB", "c");
    EXPECT_EQ(CUtil::GetXProperty(event.Get(), "X-TOSKAVELIN-THUMB"), "c");
    EXPECT_TRUE(CUtil::TestProperty(CUtil::GetFirstXProperty(event.Get(), "X-TOSKAVELIN-THUMB")));
    EXPECT_FALSE(CUtil::TestProperty(nullptr));

    CUtil::RemoveXProperty(event.Get(), "X-TOSKAVELIN-THUMB");
    EXPECT_EQ(CUtil::GetFirstXProperty(event.Get(), "X-TOSKAVELIN-THUMB"), nullptr);
    // Removing the upper-case name must not touch its lower-case neighbour.
    EXPECT_EQ(CUtil::GetXProperty(event.Get(), "X-toskavelin-thumb"), "b");
}

// A rule says something when its text does: any rule with a frequency, none without one.
TEST(UtilPropertyTest, TestPropertyOfARuleIsWhetherItsTextSaysSomething)
{
    struct Row
    {
        icalrecurrencetype_frequency frequency;
        short interval;
        bool says;
    };
    // The last row has an interval of 3 but no frequency: an interval alone does not make a rule
    // say something.
    const Row rows[] = {
        {ICAL_DAILY_RECURRENCE, 1, true},
        {ICAL_WEEKLY_RECURRENCE, 2, true},
        {ICAL_YEARLY_RECURRENCE, 1, true},
        {ICAL_NO_RECURRENCE, 1, false},
        {ICAL_NO_RECURRENCE, 3, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.frequency) + " every " + std::to_string(row.interval));
        icalrecurrencetype rule;
        // A local rule starts with undefined fields. Clearing it gives each part a defined state
        // before the frequency and interval are set.
        icalrecurrencetype_clear(&rule);
        rule.freq = row.frequency;
        rule.interval = row.interval;
        icalproperty* property = icalproperty_new_rrule(rule);
        char* text = icalproperty_get_value_as_string_r(property);
        // Checks libical itself first: a null or an empty text both count as saying nothing. If
        // this fails, the table's assumption about libical is wrong, and not TestProperty.
        EXPECT_EQ(text && *text, row.says) << (text ? text : "no text");
        icalmemory_free_buffer(text);
        EXPECT_EQ(CUtil::TestProperty(property), row.says);
        // The property was never added to a component, so no component frees it.
        icalproperty_free(property);
    }
}

TEST(UtilGuidTest, TimeBasedLowercaseAndNewOnEveryCall)
{
    CComponent event(Event("").c_str());
    // The GUID of an item is its UID property, here the one the Event helper wrote.
    EXPECT_EQ(CUtil::GetGUID(event.Get()), "e-1");

    // The third group must start with 1, the version digit. The fourth must start with 8, 9, a or
    // b, the hexadecimal digits whose two top bits are 10, which marks the variant.
    const wxRegEx form("^[0-9a-f]{8}-[0-9a-f]{4}-1[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$", wxRE_ADVANCED);
    ASSERT_TRUE(form.IsValid());
    std::set<wxString> seen;
    for (int i = 0; i < 2000; ++i)
    {
        const wxString guid = CUtil::CreateGUID();
        ASSERT_TRUE(form.Matches(guid)) << guid;   // version 1, RFC 4122 variant
        // insert reports false for a value already in the set. Calls this close together may see
        // the same clock time, so the time part alone must not be relied on for uniqueness.
        ASSERT_TRUE(seen.insert(guid).second) << "repeated: " << guid;
    }
}

TEST(UtilBriefTextTest, LimitsAmpersandsAndLinks)
{
    // The limit is 100 characters: a text of 100 stays whole, while one of 101 keeps 97 and gets
    // three dots, which makes 100 again.
    const std::string hundred(100, 's');
    const std::string hundredOne(101, 's');
    // Exactly 100 characters with the ampersand last. The expected result has 101, so the length
    // is judged before the ampersand is doubled; doubling first would cut the text. A menu label
    // needs "&&" to show one "&".
    const std::string withAmpersand = std::string(99, 's') + "&";
    struct Row
    {
        std::string lines;
        bool forMenu;
        bool stripLinks;
        std::string expected;
    };
    // A description stands in when there is no summary, and is cut even outside menus. Link markup
    // is reduced to its label only when asked for.
    const Row rows[] = {
        {"SUMMARY:" + hundred + "\r\n", true, false, hundred},
        {"SUMMARY:" + hundredOne + "\r\n", true, false, std::string(97, 's') + "..."},
        {"SUMMARY:" + hundredOne + "\r\n", false, false, hundredOne},   // a summary is cut only for menus
        {"SUMMARY:" + withAmpersand + "\r\n", true, false, std::string(99, 's') + "&&"},
        {"DESCRIPTION:" + hundredOne + "\r\n", false, false, std::string(97, 's') + "..."},
        {"SUMMARY:See [[http://x.org][the site]]\r\n", false, true, "See the site"},
        {"SUMMARY:See [[http://x.org][the site]]\r\n", false, false, "See [[http://x.org][the site]]"},
        {"", true, false, ""},
    };
    for (const Row& row : rows)
    {
        CComponent event(Event(row.lines).c_str());
        EXPECT_EQ(CUtil::GetBriefText(event.Get(), row.forMenu, row.stripLinks), wxString(row.expected)) << row.lines;
    }
    // No item gives an empty text, whatever the two flags are.
    EXPECT_EQ(CUtil::GetBriefText(nullptr, true, true), "");
}

TEST(UtilReadOnlyTest, OnlyTheValueOneMakesAnItemReadOnly)
{
    struct Row
    {
        const char* lines;
        bool readOnly;
    };
    // Only the exact text "1" counts, and only in the first property of that name: with 0 followed
    // by 1 the item stays editable.
    const Row rows[] = {
        {"X-TOSKAVELIN-READONLY:1\r\n", true},
        {"X-TOSKAVELIN-READONLY:0\r\n", false},
        {"X-TOSKAVELIN-READONLY:yes\r\n", false},
        {"X-TOSKAVELIN-READONLY:\r\n", false},
        {"X-TOSKAVELIN-READONLY:0\r\nX-TOSKAVELIN-READONLY:1\r\n", false},   // the first one counts
        {"X-OTHER-READONLY:1\r\n", false},
        {"", false},
    };
    for (const Row& row : rows)
    {
        CComponent task(Task(row.lines).c_str());
        // Created anew for each row, so that a message caused by one row can't be found in the
        // next.
        CLogCapture log;
        EXPECT_EQ(CUtil::IsReadOnly(task.Get(), nullptr, true), row.readOnly) << row.lines;
        log.Flush();
        EXPECT_FALSE(log.Contains("read only")) << "silent means no message";
    }
    // Without an item the answer is false, even when messages are allowed.
    EXPECT_FALSE(CUtil::IsReadOnly(nullptr, nullptr, false));

    CComponent event(Event("X-TOSKAVELIN-READONLY:1\r\n").c_str());
    CLogCapture log;
    // Not silent this time, and no message handler is set, so the warning ends up in the log. The
    // wording follows the kind of item: "event" here, "task" below.
    EXPECT_TRUE(CUtil::IsReadOnly(event.Get(), nullptr, false));
    log.Flush();
    EXPECT_TRUE(log.Contains("This is a read only event.")) << log.All();

    // With the application's message box the warning goes there.
    std::vector<wxString> shown;
    // The handler is shared by the whole program, and the lambda refers to the local vector. It
    // joins its arguments with bars so that one string holds kind, title and message.
    CUtil::c_ShowUserMessage = [&shown](CUtil::eUserMessage kind, const wxString& title, const wxString& message) {
        shown.push_back(wxString::Format("%i|%s|%s", int(kind), title, message));
        return 5100;
    };
    CComponent task(Task("X-TOSKAVELIN-READONLY:1\r\n").c_str());
    EXPECT_TRUE(CUtil::IsReadOnly(task.Get(), nullptr, false));
    // Has to be reset before the test returns, or a later warning would write into a vector that
    // no longer exists.
    CUtil::c_ShowUserMessage = nullptr;
    // Comparing the whole vector also checks that the handler was called once only.
    EXPECT_EQ(shown, (std::vector<wxString>{"0|This is a read only task.|It's not possible to edit this task with "
                                            "Toskavelin."}));
}

TEST(UtilTimeOffsetTest, WeeklySeriesCrossesMidnight)
{
    struct Row
    {
        // In minutes. With 60, Monday 23:30 becomes Tuesday 00:30, so a weekly MO,WE has to become
        // TU,TH to keep naming the days on which the event now falls.
        int offset;
        const char* rule;
        const char* start;
        const char* end;
        const char* expectedStart;
        const char* expectedEnd;
        // Only plain weekdays of a weekly rule move. The monthly 2MO stays although the start is
        // now a Tuesday; in the mixed list 2MO and -1FR stay and come first, followed by SA moved
        // to SU. An offset of -60 turns Monday 00:30 into Sunday 23:30 and MO into SU, while 30
        // minutes from 10:00 cross no midnight and leave the rule as it is.
        const char* expectedRule;
    };
    // 2026-12-21 is a Monday.
    const Row rows[] = {
        {60, "FREQ=WEEKLY;BYDAY=MO,WE", "20261221T233000", "20261221T234500", "DTSTART:20261222T003000",
         "DTEND:20261222T004500", "RRULE:FREQ=WEEKLY;BYDAY=TU,TH"},
        {60, "FREQ=MONTHLY;BYDAY=2MO", "20261221T233000", "20261221T234500", "DTSTART:20261222T003000",
         "DTEND:20261222T004500", "RRULE:FREQ=MONTHLY;BYDAY=2MO"},
        {60, "FREQ=WEEKLY;BYDAY=SA,2MO,-1FR", "20261221T233000", "20261221T234500", "DTSTART:20261222T003000",
         "DTEND:20261222T004500", "RRULE:FREQ=WEEKLY;BYDAY=2MO,-1FR,SU"},
        {-60, "FREQ=WEEKLY;BYDAY=MO", "20261221T003000", "20261221T010000", "DTSTART:20261220T233000",
         "DTEND:20261221T000000", "RRULE:FREQ=WEEKLY;BYDAY=SU"},
        {30, "FREQ=WEEKLY;BYDAY=MO", "20261221T100000", "20261221T110000", "DTSTART:20261221T103000",
         "DTEND:20261221T113000", "RRULE:FREQ=WEEKLY;BYDAY=MO"},
        {60, "FREQ=WEEKLY;BYDAY=MO", "20261221T233000Z", "20261221T234500Z", "DTSTART:20261222T003000Z",
         "DTEND:20261222T004500Z", "RRULE:FREQ=WEEKLY;BYDAY=TU"},
    };
    for (const Row& row : rows)
    {
        // The exception date is the Monday one week after the start, at the unshifted time.
        const std::string lines = std::string("DTSTART:") + row.start + "\r\nDTEND:" + row.end + "\r\nRRULE:" +
                                  row.rule + "\r\nEXDATE:20261228T233000\r\n";
        CComponent event(Event(lines).c_str());
        CUtil::AddTimeOffset(event.Get(), row.offset);
        EXPECT_EQ(event.Line(ICAL_DTSTART_PROPERTY), row.expectedStart) << row.rule;
        EXPECT_EQ(event.Line(ICAL_DTEND_PROPERTY), row.expectedEnd) << row.rule;
        EXPECT_EQ(event.Line(ICAL_RRULE_PROPERTY), row.expectedRule) << row.rule;
        EXPECT_EQ(event.Line(ICAL_EXDATE_PROPERTY), "EXDATE:20261228T233000");   // does not move
    }
}

TEST(UtilTimeOffsetTest, ZoneParameterAllDayAndTasks)
{
    // A zone that libical cannot look up keeps its TZID parameter.
    CComponent zoned(Event("DTSTART;TZID=My/Own:20261221T233000\r\nRRULE:FREQ=WEEKLY;BYDAY=MO\r\n").c_str());
    // The calendar has no definition of this zone, so the shift has to work on the written clock
    // time alone: 23:30 plus 60 minutes is 00:30 on the next day.
    CUtil::AddTimeOffset(zoned.Get(), 60);
    EXPECT_EQ(zoned.Line(ICAL_DTSTART_PROPERTY), "DTSTART;TZID=My/Own:20261222T003000");
    EXPECT_EQ(zoned.Line(ICAL_RRULE_PROPERTY), "RRULE:FREQ=WEEKLY;BYDAY=TU");

    CComponent allDay(Event("DTSTART;VALUE=DATE:20261221\r\nDTEND;VALUE=DATE:20261222\r\n"
                            "RRULE:FREQ=WEEKLY;BYDAY=MO\r\n").c_str());
    // A full day of 1440 minutes would move any timed value to the next date. All-day values stay
    // even then, and so does the rule's weekday.
    CUtil::AddTimeOffset(allDay.Get(), 60 * 24);
    EXPECT_EQ(allDay.Line(ICAL_DTSTART_PROPERTY), "DTSTART;VALUE=DATE:20261221");
    EXPECT_EQ(allDay.Line(ICAL_DTEND_PROPERTY), "DTEND;VALUE=DATE:20261222");
    EXPECT_EQ(allDay.Line(ICAL_RRULE_PROPERTY), "RRULE:FREQ=WEEKLY;BYDAY=MO");

    // A task follows the weekday of its due; DTSTART moves too.
    CComponent task(Task("DTSTART:20261221T200000\r\nDUE:20261221T233000\r\nRRULE:FREQ=WEEKLY;BYDAY=MO\r\n").c_str());
    // The start goes from 20:00 to 21:00 on the same Monday, but the due from 23:30 to 00:30 on
    // Tuesday. The expected TU can therefore come only from the due.
    CUtil::AddTimeOffset(task.Get(), 60);
    EXPECT_EQ(task.Line(ICAL_DTSTART_PROPERTY), "DTSTART:20261221T210000");
    EXPECT_EQ(task.Line(ICAL_DUE_PROPERTY), "DUE:20261222T003000");
    EXPECT_EQ(task.Line(ICAL_RRULE_PROPERTY), "RRULE:FREQ=WEEKLY;BYDAY=TU");

    // Without a due the rule stays, even when the start crosses midnight.
    CComponent noDue(Task("DTSTART:20261221T233000\r\nRRULE:FREQ=WEEKLY;BYDAY=MO\r\n").c_str());
    CUtil::AddTimeOffset(noDue.Get(), 60);
    EXPECT_EQ(noDue.Line(ICAL_DTSTART_PROPERTY), "DTSTART:20261222T003000");
    EXPECT_EQ(noDue.Line(ICAL_RRULE_PROPERTY), "RRULE:FREQ=WEEKLY;BYDAY=MO");

    // Back and forth gives the item as it was.
    CComponent roundTrip(Event("DTSTART:20261221T233000\r\nRRULE:FREQ=WEEKLY;BYDAY=MO,WE\r\n").c_str());
    CUtil::AddTimeOffset(roundTrip.Get(), 90);
    // The first call moves 23:30 to 01:00 on Tuesday and the days to TU,TH; the second has to undo
    // both across the same midnight.
    CUtil::AddTimeOffset(roundTrip.Get(), -90);
    EXPECT_EQ(roundTrip.Line(ICAL_DTSTART_PROPERTY), "DTSTART:20261221T233000");
    EXPECT_EQ(roundTrip.Line(ICAL_RRULE_PROPERTY), "RRULE:FREQ=WEEKLY;BYDAY=MO,WE");
}

TEST(UtilSmallTest, IsUTCAndJulianDays)
{
    EXPECT_FALSE(CUtil::IsUTC(nullptr));
    EXPECT_TRUE(CUtil::IsUTC(icaltimezone_get_utc_timezone()));
    // A zone whose TZID is "utc" in lower case also counts as UTC, not only libical's own UTC
    // object.
    icaltimezone* lower = icaltimezone_new();
    CComponent zoneData("BEGIN:VTIMEZONE\r\nTZID:utc\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
                        "TZOFFSETFROM:+0000\r\nTZOFFSETTO:+0000\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n");
    // The zone takes ownership of the component it is given. It gets a clone because zoneData
    // frees its own component at the end of the test.
    ASSERT_TRUE(icaltimezone_set_component(lower, icalcomponent_new_clone(zoneData.Get())));
    EXPECT_TRUE(CUtil::IsUTC(lower));
    // The 1 asks libical to free the zone structure as well as its contents.
    icaltimezone_free(lower, 1);
    EXPECT_FALSE(CUtil::IsUTC(icaltimezone_get_builtin_timezone("Europe/Helsinki")));

    // The noon before the date's midnight: 1 January 2000 (JD 2451545 at its noon) gives
    // 2451544, and 2451544.5 is its midnight. Months count from 0.
    EXPECT_EQ(CUtil::GetTruncatedJDN(1, 0, 2000), 2451544);
    // The arguments are day, month, year, so month 1 is February: 2451544 + 31 + 28 = 2451603. The
    // next row, 1 March, must be one more, which it is only if the leap day is counted.
    EXPECT_EQ(CUtil::GetTruncatedJDN(29, 1, 2000), 2451603);   // leap day
    EXPECT_EQ(CUtil::GetTruncatedJDN(1, 2, 2000), 2451604);
    EXPECT_EQ(CUtil::GetTruncatedJDN(31, 11, 1999), 2451543);
    // From 1 January 2000 to 21 December 2026 there are 26 * 365 + 7 leap days + 354 = 9851 days,
    // and 2451544 + 9851 = 2461395.
    EXPECT_EQ(CUtil::GetTruncatedJDN(21, 11, 2026), 2461395);
}

TEST(UtilSmallTest, DumpEventLogsTheComponent)
{
    CComponent event(Event("SUMMARY:Dumped\r\n").c_str());
    CLogCapture log;
    CUtil::DumpEvent(event.Get());
    log.Flush();
    // The dump must hold the property in its iCalendar form, name and value together.
    EXPECT_TRUE(log.Contains("SUMMARY:Dumped"));
}

TEST(UtilPropertyTest, DateTimeProperties)
{
    // Set before any date is made, since wxDateTime converts through the local zone. Helsinki is
    // two hours ahead of UTC in December, so the local 10:30 is 08:30Z in the expected lines.
    CScopedTimeZone zone("Europe/Helsinki");
    CComponent event(Event("EXDATE:20261228T083000Z\r\nEXDATE;VALUE=DATE:20270104\r\n").c_str());
    const wxDateTime local(21, wxDateTime::Dec, 2026, 10, 30);

    wxDateTime start = local;
    CUtil::SetProperty(event.Get(), ICAL_DTSTART_PROPERTY, &start, false, nullptr);
    EXPECT_EQ(event.Line(ICAL_DTSTART_PROPERTY), "DTSTART:20261221T083000Z");   // the moment in UTC
    wxDateTime read;
    EXPECT_TRUE(CUtil::GetProperty(event.Get(), ICAL_DTSTART_PROPERTY, read, nullptr));
    EXPECT_EQ(read, local);

    // With the date-only flag the time of day is dropped, so 10:30 is not recovered when the value
    // is read back.
    CUtil::SetProperty(event.Get(), ICAL_DTSTART_PROPERTY, &start, true, nullptr);
    EXPECT_EQ(event.Line(ICAL_DTSTART_PROPERTY), "DTSTART;VALUE=DATE:20261221");
    EXPECT_TRUE(CUtil::GetProperty(event.Get(), ICAL_DTSTART_PROPERTY, read, nullptr));
    EXPECT_EQ(read, wxDateTime(21, wxDateTime::Dec, 2026));   // local midnight

    icaltimezone* helsinki = icaltimezone_get_builtin_timezone("Europe/Helsinki");
    ASSERT_NE(helsinki, nullptr);
    // With a zone the clock time is written as it stands there, 10:30, next to a TZID and without
    // the Z.
    CUtil::SetProperty(event.Get(), ICAL_DTSTART_PROPERTY, &start, false, helsinki);
    // The TZID is asked from libical because its built-in zones may carry a prefix before the
    // plain zone name.
    EXPECT_EQ(event.Line(ICAL_DTSTART_PROPERTY),
              std::string("DTSTART;TZID=") + icaltimezone_get_tzid(helsinki) + ":20261221T103000");
    EXPECT_TRUE(CUtil::GetProperty(event.Get(), ICAL_DTSTART_PROPERTY, read, helsinki));
    EXPECT_EQ(read, local);
    // Three writes in three forms have still left one DTSTART.
    EXPECT_EQ(icalcomponent_count_properties(event.Get(), ICAL_DTSTART_PROPERTY), 1);

    // A null or invalid date-time removes the property; a missing one leaves the output alone.
    wxDateTime invalid;
    // A default-constructed wxDateTime is invalid, which the setter treats like a null pointer.
    CUtil::SetProperty(event.Get(), ICAL_DTSTART_PROPERTY, &invalid, false, nullptr);
    EXPECT_FALSE(CUtil::HasProperty(event.Get(), ICAL_DTSTART_PROPERTY));
    read = local;
    EXPECT_FALSE(CUtil::GetProperty(event.Get(), ICAL_DTSTART_PROPERTY, read, nullptr));
    EXPECT_EQ(read, local);
    // Written first so that the null in the next call has something to remove.
    CUtil::SetProperty(event.Get(), ICAL_DTEND_PROPERTY, &start, false, nullptr);
    CUtil::SetProperty(event.Get(), ICAL_DTEND_PROPERTY, static_cast<wxDateTime*>(nullptr), false, nullptr);
    EXPECT_FALSE(CUtil::HasProperty(event.Get(), ICAL_DTEND_PROPERTY));

    // Preset with one entry; the size of 2 below shows that the reader clears the list before
    // filling it.
    CDateArray dates(1, local);
    CUtil::GetAllProperties(event.Get(), ICAL_EXDATE_PROPERTY, dates, nullptr);
    ASSERT_EQ(dates.size(), 2u);
    // 08:30Z on 28 December is 10:30 in Helsinki, exactly a week after the local time above. The
    // second entry is a plain date and becomes local midnight.
    EXPECT_EQ(dates[0], local + wxDateSpan::Week());
    EXPECT_EQ(dates[1], wxDateTime(4, wxDateTime::Jan, 2027));
    CUtil::GetAllProperties(event.Get(), ICAL_RDATE_PROPERTY, dates, nullptr);
    EXPECT_TRUE(dates.empty());

    // A period is no date-time: skipped by the list, none for the single reader.
    CComponent periods(Event("RDATE;VALUE=PERIOD:20261221T100000Z/PT1H\r\nRDATE:20261222T100000Z\r\n").c_str());
    CUtil::GetAllProperties(periods.Get(), ICAL_RDATE_PROPERTY, dates, nullptr);
    ASSERT_EQ(dates.size(), 1u);
    // The remaining 10:00Z is 12:00 in Helsinki.
    EXPECT_EQ(dates[0], wxDateTime(22, wxDateTime::Dec, 2026, 12, 0));
    read = local;
    // The single reader looks at the first RDATE only. That one is the period, so it reports false
    // and does not go on to the usable second one.
    EXPECT_FALSE(CUtil::GetProperty(periods.Get(), ICAL_RDATE_PROPERTY, read, nullptr));
    EXPECT_EQ(read, local);
}

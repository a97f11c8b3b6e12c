// Applying a bulk change: a table of changes applied to the items of a calendar file, each
// item compared property by property with the expected file; a change of kind whose write is
// refused loses nothing; an item stays in every calendar it was in.
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/file.h>

#include "Application/Manager/BulkChange.h"

#include "LogCapture.h"
#include "ManagerFixture.h"

namespace
{
// The item's properties and those of its alarms as lines, sorted, without the stamps that
// change on every write (and without the UID when told).
std::string Lines(icalcomponent* component, bool withUid)
{
    // A multiset sorts the lines, so the order of properties does not matter, yet keeps equal
    // lines, so two identical alarms do not compare equal to one.
    std::multiset<std::string> lines;
    for (icalproperty* property = icalcomponent_get_first_property(component, ICAL_ANY_PROPERTY); property;
         property = icalcomponent_get_next_property(component, ICAL_ANY_PROPERTY))
    {
        const icalproperty_kind kind = icalproperty_isa(property);
        if (kind == ICAL_DTSTAMP_PROPERTY || kind == ICAL_LASTMODIFIED_PROPERTY || (kind == ICAL_UID_PROPERTY && !withUid))
            continue;
        // libical hands out a temporary buffer here; copying it into a string at once keeps the
        // text past later libical calls.
        std::string line = icalproperty_as_ical_string(property);
        line.erase(line.find_last_not_of("\r\n") + 1);
        lines.insert(line);
    }
    // Sub-components are folded into one entry each by recursion, with their UIDs kept whatever
    // the caller asked for the outer item.
    for (icalcomponent* sub = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT); sub;
         sub = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT))
        lines.insert(std::string(icalcomponent_kind_to_string(icalcomponent_isa(sub))) + " {" + Lines(sub, true) + "}");
    // The kind heads the text, so an event and a task with the same properties still differ.
    std::string joined = std::string(icalcomponent_kind_to_string(icalcomponent_isa(component))) + "\n";
    for (const std::string& line : lines)
        joined += line + "\n";
    return joined;
}

// The X-CASE property names the table row an item belongs to. It is used to find items because a
// change of kind gives them another UID.
std::string CaseOf(icalcomponent* component)
{
    return CUtil::GetXProperty(component, "X-CASE").ToStdString();
}

wxArrayString Uids(std::initializer_list<const char*> uids)
{
    wxArrayString array;
    for (const char* uid : uids)
        array.Add(uid);
    return array;
}

// The caller owns the returned component and frees it. The result can be null when the text does
// not parse, so callers check it.
icalcomponent* ReadCalendar(const char* name)
{
    wxString text;
    // EXPECT and not ASSERT, since ASSERT returns without a value and so cannot be used in a
    // function that returns a pointer.
    EXPECT_TRUE(wxFile(wxString(TOSKAVELIN_TEST_DATA "/bulk/") + name).ReadAll(&text)) << name;
    return icalparser_parse_string(text.utf8_str());
}
}   // namespace

class BulkChangeTest : public ManagerFixture
{
protected:
    void LoadFixture()
    {
        icalcomponent* calendar = ReadCalendar("items.ics");
        ASSERT_NE(nullptr, calendar);
        // The store is given clones, because the parsed calendar is freed below together with all
        // the items in it.
        for (icalcomponent* item = icalcomponent_get_first_component(calendar, ICAL_ANY_COMPONENT); item;
             item = icalcomponent_get_next_component(calendar, ICAL_ANY_COMPONENT))
            ASSERT_TRUE(m_Store.AddComponent(icalcomponent_new_clone(item), {m_Work}, ADD_OVERWRITE));
        icalcomponent_free(calendar);
        bool success = false;
        (void)m_Store.FlushComponents(success);
    }
    // The stored item of a case; null when there is none or more than one.
    icalcomponent* Stored(const std::string& name)
    {
        icalcomponent* found = nullptr;
        for (auto& [uid, record] : m_Store.GetAllComponents())
            if (record->component && CaseOf(record->component) == name)
            {
                // A second match gives null, so a change of kind that left the old item beside the
                // new one fails the test instead of passing on whichever came first.
                if (found)
                    return nullptr;
                found = record->component;
            }
        return found;
    }
};

TEST_F(BulkChangeTest, TableOfChangesGivesTheExpectedCalendar)
{
    using C = CBulkChange;
    // Fills in the time only; the row must be ticked separately. A negative amount moves the time
    // back.
    const auto move = [](C::TimeChange& time, int amount, int unit) {
        time.mode = C::TIME_RELATIVE;
        time.amount = amount;
        time.unit = unit;
    };
    const auto both = [move](C& change, int amount, int unit) {
        change.rows[C::CONTROL_STARTTIME] = change.rows[C::CONTROL_ENDTIME] = true;
        move(change.start, amount, unit);
        move(change.end, amount, unit);
    };
    const auto allDay = [](C& change) {
        change.rows[C::CONTROL_TIMETYPE] = true;
        change.allDay = true;
    };
    // The name serves twice: as the UID handed to Apply and as the X-CASE value by which the
    // result is found afterwards. A new case needs an item in both calendar files.
    struct Case
    {
        const char* name;
        std::function<void(C&)> set;
    };
    const std::vector<Case> cases = {
        {"minutes", [&](C& c) { both(c, 45, C::UNIT_MINUTES); }},
        {"hours", [&](C& c) { both(c, 3, C::UNIT_HOURS); }},
        {"days",
         [&](C& c) {
             // Just the start row is ticked here, unlike the cases that use both, so the end has
             // no change of its own.
             c.rows[C::CONTROL_STARTTIME] = true;
             move(c.start, 2, C::UNIT_DAYS);
         }},
        {"months", [&](C& c) { both(c, 3, C::UNIT_MONTHS); }},
        {"short-month",
         [&](C& c) {
             c.rows[C::CONTROL_STARTTIME] = true;
             move(c.start, 1, C::UNIT_MONTHS);
         }},
        {"years", [&](C& c) { both(c, -1, C::UNIT_YEARS); }},
        {"earlier", [&](C& c) { both(c, -10, C::UNIT_MONTHS); }},
        {"due-only",
         [&](C& c) {
             c.rows[C::CONTROL_STARTTIME] = true;
             move(c.start, 1, C::UNIT_DAYS);
         }},
        {"start-only",
         [&](C& c) {
             c.rows[C::CONTROL_ENDTIME] = true;
             move(c.end, 2, C::UNIT_HOURS);
         }},
        {"fields",
         [](C& c) {
             c.rows[C::CONTROL_PRIORITY] = c.rows[C::CONTROL_STATUS] = c.rows[C::CONTROL_CLASS] = true;
             c.rows[C::CONTROL_CATEGORIES] = true;
             c.priorityIndex = 2;
             c.statusIndex = 2;
             c.progress = 50;
             c.classIndex = 2;
             // The doubled and the trailing semicolon put empty entries among the two names.
             c.categories = "Work;;Home;";
         }},
        {"alarms", [](C& c) { c.rows[C::CONTROL_ALARMS] = c.rows[C::CONTROL_CATEGORIES] = true; }},
        {"all-day", allDay},
        {"all-day-long", allDay},
        {"until-timed",
         [](C& c) {
             c.rows[C::CONTROL_RECURRENCE] = true;
             c.repeat = true;
             c.frequencyIndex = 1;
             c.repeatEnd = C::REPEAT_UNTIL;
             c.until = wxDateTime(31, wxDateTime::Dec, 2025);
         }},
        {"until-date",
         [](C& c) {
             c.rows[C::CONTROL_RECURRENCE] = true;
             c.repeat = true;
             c.frequencyIndex = 2;
             c.repeatEnd = C::REPEAT_UNTIL;
             c.until = wxDateTime(8, wxDateTime::Mar, 2026);
         }},
        {"to-task",
         [](C& c) {
             // The next case ticks the same row but leaves toTasks alone, so the pair covers both
             // directions.
             c.rows[C::CONTROL_TYPE] = true;
             c.toTasks = true;
         }},
        {"to-event", [](C& c) { c.rows[C::CONTROL_TYPE] = true; }},
        {"texts",
         [](C& c) {
             // The summary row is ticked without a text being set, while description and URL get
             // one.
             c.rows[C::CONTROL_SUMMARY] = c.rows[C::CONTROL_DESCRIPTION] = c.rows[C::CONTROL_URL] = true;
             c.rows[C::CONTROL_FREEBUSY] = true;
             c.description = "New text";
             c.url = "https://example.org/a?b=1";
             c.freeBusyIndex = 1;
         }},
    };
    LoadFixture();
    for (const Case& row : cases)
    {
        // A fresh change for each case, so ticks and values of one row cannot leak into the next.
        // The changes all go to the same store, which is compared after the loop.
        C change;
        row.set(change);
        const C::Result result = change.Apply(m_Store, Uids({row.name}));
        EXPECT_EQ(1, result.changed) << row.name;
    }

    icalcomponent* expected = ReadCalendar("expected.ics");
    ASSERT_NE(nullptr, expected);
    size_t compared = 0;
    for (icalcomponent* item = icalcomponent_get_first_component(expected, ICAL_ANY_COMPONENT); item;
         item = icalcomponent_get_next_component(expected, ICAL_ANY_COMPONENT), ++compared)
    {
        const std::string name = CaseOf(item);
        icalcomponent* stored = Stored(name);
        ASSERT_NE(nullptr, stored) << name;
        // An expected item without a UID stands for a change of kind: the new UID cannot be known
        // beforehand, so it is left out of the comparison.
        const bool sameUid = icalcomponent_get_first_property(item, ICAL_UID_PROPERTY) != nullptr;
        EXPECT_EQ(Lines(item, sameUid), Lines(stored, sameUid)) << name;
        // Checks both ways round: an item that keeps its kind must still have the case name as
        // UID, and a converted one must not. For "to-task" both sides are false.
        EXPECT_EQ(sameUid, name == icalcomponent_get_uid(stored)) << name << ": a new kind is a new item";
        // What the calendar was given is what the store holds.
        ASSERT_EQ(1u, m_Work->m_Items.count(icalcomponent_get_uid(stored))) << name;
        // The count above has shown that the entry exists; operator[] would otherwise add an empty
        // one. The text is parsed into a separate component, which is freed below.
        icalcomponent* written = icalparser_parse_string(m_Work->m_Items[icalcomponent_get_uid(stored)].c_str());
        EXPECT_EQ(Lines(item, sameUid), Lines(written, sameUid)) << name;
        icalcomponent_free(written);
    }
    icalcomponent_free(expected);
    // Catches a case without an expected item, or the reverse, which the loop over the expected
    // file would not notice.
    EXPECT_EQ(cases.size(), compared);
    EXPECT_EQ(0u, m_Work->m_Items.count("to-task")) << "the old item left its calendar";
    EXPECT_EQ(nullptr, m_Store.GetComponent("to-event"));
}

TEST_F(BulkChangeTest, ANewKindThatIsNotWrittenLosesNothing)
{
    AddEvent("UID:meeting\nSUMMARY:Meeting\nDTSTART:20250908T090000Z\nDTEND:20250908T100000Z");
    // A known entry under the old UID, so that the check of Uids further down shows whether the
    // old item was taken out of the calendar.
    m_Work->m_Items["meeting"] = "as written before";
    CBulkChange change;
    change.rows[CBulkChange::CONTROL_TYPE] = true;
    change.toTasks = true;

    m_Work->m_bFail = true;
    CLogCapture log;
    EXPECT_EQ(1, change.Apply(m_Store, Uids({"meeting"})).failed);
    // Flushed before the log is searched, so that pending messages are counted.
    log.Flush();
    CalendarComponent* kept = m_Store.GetComponent("meeting");
    ASSERT_NE(nullptr, kept);
    EXPECT_EQ(ICAL_VEVENT_COMPONENT, icalcomponent_isa(kept->component));
    EXPECT_EQ(1u, m_Store.GetAllComponents().size()) << "the refused new item is not kept";
    EXPECT_EQ("meeting", m_Work->Uids());
    EXPECT_TRUE(log.Contains("stays as it was"));

    // The same change is applied again to the same store: after a refusal the item must still be
    // there to convert.
    m_Work->m_bFail = false;
    EXPECT_EQ(1, change.Apply(m_Store, Uids({"meeting"})).changed);
    EXPECT_EQ(nullptr, m_Store.GetComponent("meeting"));
    ASSERT_EQ(1u, m_Store.GetAllComponents().size());
    // One component is left, and it is no longer "meeting", so its key is the UID made for the new
    // task.
    const std::string created = m_Store.GetAllComponents().begin()->first.ToStdString();
    EXPECT_EQ(created, m_Work->Uids()) << "written, and the old item removed";
}

TEST_F(BulkChangeTest, ItemsKeepEveryCalendarTheyAreIn)
{
    CCalendarHandler* archive = m_Store.CreateHandler("Archive", "iCalendar Format");
    CCalendarHandler* old = m_Store.CreateHandler("Old", "iCalendar Format");
    // The three calendars differ: m_Work takes writes, archive is read-only and old is disabled.
    // "shared" is in all of them, "archived" just in the read-only one.
    archive->SetReadOnly(true);
    old->SetEnabled(false);
    AddEvent("UID:shared\nSUMMARY:Shared\nDTSTART:20250908T090000Z\nDTEND:20250908T100000Z", {m_Work, archive, old});
    AddEvent("UID:archived\nSUMMARY:Archived\nDTSTART:20250908T090000Z\nDTEND:20250908T100000Z", {archive});
    CBulkChange change;
    change.rows[CBulkChange::CONTROL_SUMMARY] = true;
    change.summary = "Changed";
    CLogCapture log;
    const CBulkChange::Result result = change.Apply(m_Store, Uids({"shared", "archived"}));
    EXPECT_EQ(1, result.changed);
    EXPECT_EQ(1, result.skipped);
    log.Flush();
    // Exactly one message, for "archived"; "shared" has a writable calendar and must not cause
    // another.
    EXPECT_EQ(1, log.Count("Unable to change the fields since no handler is writable."));

    CalendarComponent* shared = m_Store.GetComponent("shared");
    ASSERT_NE(nullptr, shared);
    // Compares the whole list in order, so dropping the read-only or the disabled calendar during
    // the change would fail here.
    EXPECT_EQ((CHandlerArray{m_Work, archive, old}), shared->handlers);
    EXPECT_EQ("Changed", CUtil::GetBriefText(shared->component, false, true));
    EXPECT_EQ("Archived", CUtil::GetBriefText(m_Store.GetComponent("archived")->component, false, true));
    EXPECT_NE(std::string::npos, m_Work->m_Items["shared"].find("SUMMARY:Changed"));
    EXPECT_EQ("", static_cast<CRecordingHandler*>(archive)->Uids()) << "a read-only calendar is not written";
}

// Needs no fixture, as GetRelativeTime works on the time alone.
TEST(BulkChangeTimes, RelativeMoves)
{
    struct Row
    {
        const char* from;
        int amount;
        int unit;
        const char* to;
    };
    // Months carry into the year: November plus 3 is February of the next year, and March 2025
    // less 14 is January 2024. A day the target month lacks becomes its last, so 31 January plus
    // one month is 28 February. The last row's unit 9 leaves the date as it was.
    const Row rows[] = {
        {"20251115T090000", 3, CBulkChange::UNIT_MONTHS, "20260215T090000"},
        {"20250310T090000", -14, CBulkChange::UNIT_MONTHS, "20240110T090000"},
        {"20250131", 1, CBulkChange::UNIT_MONTHS, "20250228"},
        {"20240229", 1, CBulkChange::UNIT_YEARS, "20250228"},
        {"20251231T233000", 45, CBulkChange::UNIT_MINUTES, "20260101T001500"},
        {"20250301", -1, CBulkChange::UNIT_DAYS, "20250228"},
        {"20250301T000000Z", -1, CBulkChange::UNIT_HOURS, "20250228T230000Z"},
        {"20250301", 5, 9, "20250301"},
    };
    for (const Row& row : rows)
    {
        const icaltimetype moved = CBulkChange::GetRelativeTime(icaltime_from_string(row.from), row.amount, row.unit);
        // Comparing the text also checks the form: a date must stay without a time, and a UTC time
        // must keep its Z.
        EXPECT_STREQ(row.to, icaltime_as_ical_string(moved)) << row.from << " " << row.amount;
    }
}

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "StoreFixture.h"

namespace
{
// One staged change of an item stored in some calendars, and what each calendar is asked.
struct RoutingCase
{
    const char* name;
    const char* storedIn;        // letters of the calendars that hold the stored item
    int flags;                   // flags of the staged change
    const char* listed;          // letters of the calendars the staged change lists
    const char* readOnly;        // letters of read-only calendars
    int offsetOfA;               // time offset of calendar A in minutes
    const char* removedFrom;     // calendars asked to remove the item, one letter per request
    const char* writtenTo;       // calendars that received it in their write batch
    const char* calendarsAfter;  // the item's calendars after the flush; "-" when it left the store
    const char* summaryAfter;    // the stored SUMMARY after the flush ("" when it left)
    const char* startWritten;    // DTSTART of every written copy ("" to skip the check)
};

const char* const c_Stored =
    "UID:item\nSUMMARY:stored\nDTSTAMP:20261201T100000Z\nLAST-MODIFIED:20261201T100000Z\n"
    "DTSTART:20270110T100000Z\nDTEND:20270110T110000Z";
const char* const c_Staged =
    "UID:item\nSUMMARY:staged\nDTSTAMP:20261202T100000Z\nLAST-MODIFIED:20261202T100000Z\n"
    "DTSTART:20270110T100000Z\nDTEND:20270110T110000Z";

const RoutingCase c_RoutingCases[] = {
    {"UserEditListingOnlyA", "AB", 0x3, "A", "", 0, "B", "A", "A", "staged", "20270110T100000Z"},
    {"MoveAToB", "A", 0x9, "B", "", 0, "A", "B", "B", "stored", "20270110T100000Z"},
    {"MoveAAndBToC", "AB", 0x9, "C", "", 0, "AB", "C", "C", "stored", ""},
    {"DeletedAtSourceListingA", "AB", 0x8004, "A", "", 0, "", "", "B", "stored", ""},
    {"DeletedAtSourceListingAAndB", "AB", 0x8004, "AB", "", 0, "", "", "-", "", ""},
    {"DeletionListingNoCalendar", "AB", 0x6, "", "", 0, "AB", "", "-", "", ""},
    {"DeletionFromAReadOnlyCalendar", "AB", 0x6, "", "A", 0, "B", "", "-", "", ""},
    {"OffsetOfPlus60Minutes", "A", 0x3, "A", "", 60, "", "A", "A", "staged", "20270110T090000Z"},
    {"ReadOnlyCalendarGetsNothing", "AB", 0x3, "AB", "A", 0, "", "B", "AB", "staged", "20270110T100000Z"},
    {"WrittenBySourceKeepsCalendars", "AB", 0x12, "A", "", 0, "", "", "AB", "staged", ""},
    {"CopyToMoreCalendarsWritesAll", "A", 0x1, "B", "", 0, "", "AB", "AB", "staged", ""},
    {"SourceCopyJoinsItsCalendar", "A", 0x0, "B", "", 0, "", "", "AB", "staged", ""},
};

class FlushRoutingTest : public StoreFixture, public ::testing::WithParamInterface<RoutingCase>
{
};
}   // namespace

TEST_P(FlushRoutingTest, CalendarsAreAskedToWriteAndRemove)
{
    const RoutingCase& c = GetParam();
    for (const char* name : {"A", "B", "C"})
        Calendar(name);
    for (const char* letter = c.readOnly; *letter; ++letter)
        Calendar(std::string(1, *letter))->SetReadOnly(true);
    ASSERT_TRUE(StageAndFlush(Event(c_Stored), Calendars(c.storedIn), 0));
    ResetRecords();
    Calendar("A")->SetTimeOffset(c.offsetOfA);

    EXPECT_TRUE(StageAndFlush(Event(c_Staged), Calendars(c.listed), c.flags));

    std::string removed;
    std::string written;
    for (auto& [name, handler] : m_Calendars)
    {
        for (const auto& entry : handler->m_Removed)
        {
            EXPECT_EQ(entry.uid, "item");
            removed += name;
        }
        for (const auto& entry : handler->m_Written)
        {
            EXPECT_EQ(entry.uid, "item");
            if (*c.startWritten)
            {
                EXPECT_EQ(entry.start, c.startWritten) << name;
            }
            written += name;
        }
        // One Write call per calendar however many items it gets.
        EXPECT_LE(handler->m_WriteCalls, 1) << name;
    }
    EXPECT_EQ(removed, c.removedFrom);
    EXPECT_EQ(written, c.writtenTo);
    EXPECT_EQ(CalendarsOf("item"), c.calendarsAfter);
    auto stored = m_Store.GetAllComponents().find("item");
    const std::string summary = stored == m_Store.GetAllComponents().end()
                                    ? ""
                                    : CRecordingHandler::Text(stored->second->component, ICAL_SUMMARY_PROPERTY);
    EXPECT_EQ(summary, c.summaryAfter);
    if (stored != m_Store.GetAllComponents().end())
    {
        EXPECT_EQ(stored->second->flags, 0);
        // The stored times stay the calendar's own, whatever its offset.
        EXPECT_EQ(CRecordingHandler::Text(stored->second->component, ICAL_DTSTART_PROPERTY), "20270110T100000Z");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FlushRoutingTest, ::testing::ValuesIn(c_RoutingCases),
                         [](const ::testing::TestParamInfo<RoutingCase>& info) { return info.param.name; });

namespace
{
class FlushTest : public StoreFixture
{
};
}   // namespace

TEST_F(FlushTest, MergeOfEqualTimestamps)
{
    CRecordingHandler* a = Calendar("A");
    const std::string stamp = "DTSTAMP:20261201T100000Z\nLAST-MODIFIED:20261201T100000Z\n"
                              "DTSTART:20270110T100000Z\nDTEND:20270110T110000Z\n";
    ASSERT_TRUE(StageAndFlush(Event("UID:e\nSUMMARY:one\nCATEGORIES:Work\n" + stamp), {a}, 0));

    // Equal in everything: the stored copy stays, the flush reports no change, and the item
    // is still on its day.
    CalendarComponent* stored = m_Store.GetAllComponents()["e"];
    EXPECT_FALSE(StageAndFlush(Event("UID:e\nSUMMARY:two\nCATEGORIES:Work\n" + stamp), {a}, 0));
    EXPECT_EQ(m_Store.GetAllComponents()["e"], stored);   // updated in place, same address
    EXPECT_EQ(CRecordingHandler::Text(stored->component, ICAL_SUMMARY_PROPERTY), "one");
    EXPECT_EQ(Day(2027, 1, 10), std::vector<std::string>{"e"});

    // Equal timestamps, other categories: the staged copy wins.
    EXPECT_TRUE(StageAndFlush(Event("UID:e\nSUMMARY:three\nCATEGORIES:Home\n" + stamp), {a}, 0));
    EXPECT_EQ(CRecordingHandler::Text(stored->component, ICAL_SUMMARY_PROPERTY), "three");
    EXPECT_EQ(Day(2027, 1, 10), std::vector<std::string>{"e"});
    EXPECT_EQ(a->m_WriteCalls, 0);   // a source's copy is not written back
}

TEST_F(FlushTest, MergeByModificationTime)
{
    CRecordingHandler* a = Calendar("A");
    ASSERT_TRUE(StageAndFlush(Event("UID:e\nSUMMARY:old\nLAST-MODIFIED:20261201T100000Z\nDTSTART:20270110T100000Z"),
                              {a}, 0));
    EXPECT_TRUE(StageAndFlush(Event("UID:e\nSUMMARY:new\nLAST-MODIFIED:20261205T100000Z\nDTSTART:20270111T100000Z"),
                              {a}, 0));
    EXPECT_EQ(CRecordingHandler::Text(m_Store.GetAllComponents()["e"]->component, ICAL_SUMMARY_PROPERTY), "new");
    // The day index follows the new copy.
    EXPECT_TRUE(Day(2027, 1, 10).empty());
    EXPECT_EQ(Day(2027, 1, 11), std::vector<std::string>{"e"});

    // A stored copy without LAST-MODIFIED whose DTSTAMP is later stays.
    ASSERT_TRUE(StageAndFlush(Event("UID:f\nSUMMARY:stored\nDTSTAMP:20261210T100000Z\nDTSTART:20270110T100000Z"),
                              {a}, 0));
    EXPECT_FALSE(StageAndFlush(
        Event("UID:f\nSUMMARY:staged\nDTSTAMP:20261201T100000Z\nLAST-MODIFIED:20261205T100000Z"), {a}, 0));
    EXPECT_EQ(CRecordingHandler::Text(m_Store.GetAllComponents()["f"]->component, ICAL_SUMMARY_PROPERTY), "stored");
}

TEST_F(FlushTest, NothingStagedAndFailedWrites)
{
    bool success = false;
    EXPECT_FALSE(m_Store.FlushComponents(success));
    EXPECT_TRUE(success);

    // A refused batch makes the flush report failure; the store keeps the new data and the
    // other calendars still get theirs.
    CRecordingHandler* a = Calendar("A");
    CRecordingHandler* b = Calendar("B");
    a->m_WriteResult = false;
    ASSERT_TRUE(m_Store.AddComponent(Event("UID:x\nSUMMARY:x\nDTSTART:20270110T100000Z"), {a}, 0x3));
    ASSERT_TRUE(m_Store.AddComponent(Event("UID:y\nSUMMARY:y\nDTSTART:20270110T100000Z"), {b}, 0x3));
    EXPECT_TRUE(m_Store.FlushComponents(success));
    EXPECT_FALSE(success);
    EXPECT_EQ(a->m_WriteCalls, 1);
    EXPECT_EQ(b->m_WriteCalls, 1);
    EXPECT_EQ(m_Store.GetAllComponents().count("x"), 1u);
}

TEST_F(FlushTest, MoveOfAnItemThatIsNotStored)
{
    CLogCapture capture;
    ASSERT_TRUE(m_Store.AddComponent(Event("UID:ghost\nSUMMARY:x"), Calendars("B"), 0x9));
    bool success = false;
    EXPECT_FALSE(m_Store.FlushComponents(success));
    EXPECT_TRUE(capture.Contains("WARNING: Unable to move the component ghost since it's cannot be found"));
    EXPECT_EQ(CalendarsOf("ghost"), "-");
    EXPECT_EQ(Calendar("B")->m_WriteCalls, 0);
}

TEST_F(FlushTest, TheFirstFlushFilesEveryNewItem)
{
    // Into an empty store: filed in the day index and the task list, written where asked.
    ASSERT_TRUE(m_Store.AddComponent(Event("UID:x\nSUMMARY:x\nDTSTART:20270110T100000Z"), Calendars("A"), 0x3));
    ASSERT_TRUE(m_Store.AddComponent(Event("UID:y\nSUMMARY:y\nDTSTART:20270110T080000Z"), Calendars("B"), 0));
    ASSERT_TRUE(m_Store.AddComponent(Todo("UID:t\nSUMMARY:t\nDUE:20270110T120000Z"), Calendars("B"), 0));
    bool success = false;
    EXPECT_TRUE(m_Store.FlushComponents(success));
    EXPECT_TRUE(success);
    EXPECT_EQ(Day(2027, 1, 10), (std::vector<std::string>{"y", "x"}));
    ASSERT_EQ(m_Store.GetSortedTodos().size(), 1u);
    EXPECT_STREQ(icalcomponent_get_uid(m_Store.GetSortedTodos().front()->component), "t");
    ASSERT_EQ(Calendar("A")->m_Written.size(), 1u);
    EXPECT_EQ(Calendar("A")->m_Written.front().uid, "x");
    EXPECT_TRUE(Calendar("B")->m_Written.empty());
    for (const auto& [uid, record] : m_Store.GetAllComponents())
        EXPECT_EQ(record->flags, 0) << uid;
}

TEST_F(FlushTest, TheFirstFlushAppliesARemovalOrAMoveStagedWithNewItems)
{
    for (int flags : {0x6, 0x9})
    {
        m_Store.Clear("", false);   // the calendars stay
        ASSERT_TRUE(m_Store.GetAllComponents().empty());
        CLogCapture capture;
        ASSERT_TRUE(m_Store.AddComponent(Event("UID:new\nSUMMARY:n\nDTSTART:20270110T100000Z"), Calendars("A"), 0));
        ASSERT_TRUE(m_Store.AddComponent(Event("UID:other\nSUMMARY:o\nDTSTART:20270110T100000Z"), Calendars("B"), flags));
        bool success = false;
        EXPECT_TRUE(m_Store.FlushComponents(success)) << flags;
        EXPECT_EQ(CalendarsOf("new"), "A") << flags;
        EXPECT_EQ(CalendarsOf("other"), "-") << flags;   // nothing to remove or move: never stored
        EXPECT_EQ(Day(2027, 1, 10), std::vector<std::string>{"new"}) << flags;
        EXPECT_EQ(capture.Contains("WARNING: Unable to move the component other"), flags == 0x9);
    }
}

namespace
{
// A calendar that, like a source reporting back at once on the GUI thread, stages a change
// while the flush asks it to remove an item, and that flushes again from inside its write.
class CReentrantHandler : public CRecordingHandler
{
public:
    using CRecordingHandler::CRecordingHandler;
    bool Remove(const CIcalComponentArray& components) override
    {
        (void)m_Store->AddComponent(Event("UID:reported\nSUMMARY:r\nDTSTART:20270110T100000Z"), {this}, 0);
        return CRecordingHandler::Remove(components);
    }
    bool Write(const CIcalComponentArray& components) override
    {
        bool success = false;
        m_InnerFlushChanged = m_Store->FlushComponents(success);
        return CRecordingHandler::Write(components);
    }
    CCalendarManager* m_Store = nullptr;
    bool m_InnerFlushChanged = true;
};
}   // namespace

TEST_F(FlushTest, ACalendarThatStagesOrFlushesDuringTheFlush)
{
    m_Table.RegisterHandlerConstructor("iCalendar Format",
                                       [](wxConfigBase* config, const wxString& name, const wxString& plugin)
                                           -> CCalendarHandler* { return new CReentrantHandler(config, name, plugin); });
    auto* a = static_cast<CReentrantHandler*>(m_Store.CreateHandler("A", "iCalendar Format"));
    auto* b = static_cast<CReentrantHandler*>(m_Store.CreateHandler("B", "iCalendar Format"));
    a->m_Store = b->m_Store = &m_Store;
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(m_Store.AddComponent(Event("UID:i" + std::to_string(i) + "\nSUMMARY:s"), {a, b}, 0));
    bool success = false;
    ASSERT_TRUE(m_Store.FlushComponents(success));

    // Deleting from both asks both to remove; each stages a report while the flush goes on.
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(m_Store.AddComponent(Event("UID:i" + std::to_string(i)), {}, 0x6));
    ASSERT_TRUE(m_Store.AddComponent(Event("UID:w\nSUMMARY:w"), {a}, 0x3));
    EXPECT_TRUE(m_Store.FlushComponents(success));
    EXPECT_FALSE(a->m_InnerFlushChanged);   // the flush inside the write returned at once
    EXPECT_EQ(a->m_Removed.size(), 50u);
    EXPECT_EQ(m_Store.GetAllComponents().count("reported"), 0u);   // waits for the next flush
    ASSERT_NE(m_Store.GetComponent("reported"), nullptr);
    EXPECT_TRUE(m_Store.FlushComponents(success));
    EXPECT_EQ(m_Store.GetAllComponents().count("reported"), 1u);
    EXPECT_EQ(m_Store.GetAllComponents().count("i7"), 0u);
}

TEST_F(FlushTest, DirectDeletions)
{
    CRecordingHandler* a = Calendar("A");
    CRecordingHandler* b = Calendar("B");
    ASSERT_TRUE(StageAndFlush(Event("UID:plain\nDTSTART:20270110T100000Z"), {a, b}, 0));
    ASSERT_TRUE(StageAndFlush(Event("UID:locked\nDTSTART:20270110T100000Z\nX-TOSKAVELIN-READONLY:1"), {a}, 0));
    ASSERT_TRUE(StageAndFlush(Event("UID:mixed\nDTSTART:20270110T100000Z"), {a, b}, 0));
    b->SetReadOnly(true);
    ResetRecords();

    wxArrayString uids;
    uids.Add("locked");
    uids.Add("mixed");
    uids.Add("unknown");
    EXPECT_FALSE(m_Store.DeleteComponents(uids));
    // The read-only item and the item of a calendar that cannot remove it come back.
    ASSERT_EQ(uids.size(), 2u);
    EXPECT_EQ(uids[0], "mixed");
    EXPECT_EQ(uids[1], "locked");
    EXPECT_EQ(a->m_RemoveCalls, 1);   // one batch for A
    EXPECT_EQ(b->m_RemoveCalls, 0);
    EXPECT_EQ(CalendarsOf("locked"), "A");

    // One calendar only, then the last one.
    EXPECT_TRUE(m_Store.DeleteComponent("plain", a, true, false));
    EXPECT_EQ(CalendarsOf("plain"), "B");
    EXPECT_EQ(Day(2027, 1, 10).size(), 3u);
    EXPECT_TRUE(m_Store.DeleteComponent("plain", b, true, false));
    EXPECT_EQ(CalendarsOf("plain"), "-");
    EXPECT_EQ(Day(2027, 1, 10).size(), 2u);
    EXPECT_FALSE(m_Store.DeleteComponent("plain", nullptr, true, false));
}

TEST_F(FlushTest, MoveByDays)
{
    CRecordingHandler* a = Calendar("A");
    ASSERT_TRUE(StageAndFlush(
        Event("UID:e\nDTSTART;TZID=Europe/Helsinki:20270110T100000\nDTEND;TZID=Europe/Helsinki:20270110T110000"), {a},
        0));
    ASSERT_TRUE(StageAndFlush(Event("UID:d\nDTSTART;VALUE=DATE:20270110\nDTEND;VALUE=DATE:20270111"), {a}, 0));
    ASSERT_TRUE(StageAndFlush(Event("UID:p\nDTSTART:20270110T100000Z\nDURATION:PT2H"), {a}, 0));
    ASSERT_TRUE(StageAndFlush(Todo("UID:t\nDTSTART:20270108T100000Z\nDUE:20270110T100000Z"), {a}, 0));
    ResetRecords();
    m_Store.MoveToNextWeek("e");
    m_Store.MoveToNextWeek("d");
    m_Store.MoveToNextDay("p");
    m_Store.MoveToNextDay("t");
    bool success = false;
    EXPECT_TRUE(m_Store.FlushComponents(success));
    auto& stored = m_Store.GetAllComponents();
    icalproperty* start = icalcomponent_get_first_property(stored["e"]->component, ICAL_DTSTART_PROPERTY);
    EXPECT_STREQ(icalproperty_get_value_as_string(start), "20270117T100000");
    EXPECT_STREQ(icalparameter_get_tzid(icalproperty_get_first_parameter(start, ICAL_TZID_PARAMETER)),
                 "Europe/Helsinki");
    EXPECT_EQ(CRecordingHandler::Text(stored["e"]->component, ICAL_DTEND_PROPERTY), "20270117T110000");
    EXPECT_EQ(CRecordingHandler::Text(stored["d"]->component, ICAL_DTSTART_PROPERTY), "20270117");
    EXPECT_EQ(CRecordingHandler::Text(stored["d"]->component, ICAL_DTEND_PROPERTY), "20270118");
    EXPECT_EQ(CRecordingHandler::Text(stored["p"]->component, ICAL_DTSTART_PROPERTY), "20270111T100000Z");
    EXPECT_EQ(CRecordingHandler::Text(stored["p"]->component, ICAL_DURATION_PROPERTY), "PT2H");
    EXPECT_EQ(CRecordingHandler::Text(stored["t"]->component, ICAL_DTSTART_PROPERTY), "20270108T100000Z");
    EXPECT_EQ(CRecordingHandler::Text(stored["t"]->component, ICAL_DUE_PROPERTY), "20270111T100000Z");
    EXPECT_EQ(a->m_Written.size(), 4u);   // a user's change: written back
    EXPECT_EQ(Day(2027, 1, 17), (std::vector<std::string>{"d", "e"}));

    CLogCapture capture;
    m_Store.MoveToNextDay("nothing");
    EXPECT_TRUE(capture.Contains("WARNING: Unable to find the original component \"nothing\""));
    EXPECT_TRUE(CCalendarManager::IsMovable(stored["t"]->component));
    icalcomponent* withoutDue = Todo("UID:n\nDTSTART:20270108T100000Z");
    EXPECT_FALSE(CCalendarManager::IsMovable(withoutDue));
    icalcomponent_free(withoutDue);
    icalcomponent* series = Event("UID:s\nDTSTART:20270108T100000Z\nRRULE:FREQ=DAILY");
    EXPECT_FALSE(CCalendarManager::IsMovable(series));
    icalcomponent_free(series);
    EXPECT_FALSE(CCalendarManager::IsMovable(nullptr));
}

// An item is shown in the zone of the first of its calendars that has one. When that calendar
// lets it go (moved away, deleted there, the calendar dropped), the item moves to the days of
// the next zone at once instead of staying filed under the old ones.
TEST_F(FlushTest, AnItemFollowsTheZoneOfTheCalendarsItKeeps)
{
    CRecordingHandler* york = Calendar("Y");
    york->SetTimeZone("America/New_York");
    CRecordingHandler* b = Calendar("B");
    CRecordingHandler* c = Calendar("C");
    // 23:00 UTC is 18:00 on the 10th in New York and 01:00 on the 11th here.
    const std::string times = "DTSTART:20270110T230000Z\nDTEND:20270110T233000Z";
    ASSERT_TRUE(StageAndFlush(Event("UID:d\n" + times), {york, b}, 0));
    ASSERT_TRUE(StageAndFlush(Event("UID:m\n" + times), {york}, 0));
    ASSERT_TRUE(StageAndFlush(Event("UID:k\n" + times), {york, c}, 0));
    EXPECT_EQ(Day(2027, 1, 10).size(), 3u);

    ASSERT_TRUE(StageAndFlush(Event("UID:d"), {york}, 0x8004));   // deleted in New York's calendar
    ASSERT_TRUE(StageAndFlush(Event("UID:m\n" + times), {b}, 0x9));   // moved to B
    m_Store.Clear("Y", false);                                      // the calendar dropped
    EXPECT_TRUE(Day(2027, 1, 10).empty());
    std::vector<std::string> shown = Day(2027, 1, 11);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"d", "k", "m"}));
}

namespace
{
// One change of the stored tasks, and the tasks that have sub-tasks after it.
struct ParentStep
{
    const char* change;
    const char* uid;         // the task staged ("" when the step clears a calendar)
    const char* lines;       // its lines after the UID
    const char* calendars;   // letters of the calendars it is staged for
    int flags;
    const char* cleared;     // the calendar Clear drops ("" for none; "*" for the whole store)
    std::vector<std::string> parents;
};

// Whether a stored task names the UID as its parent, by walking every task of the list.
bool NamedAsParent(CCalendarManager& store, const std::string& uid)
{
    for (CalendarComponent* task : store.GetSortedTodos())
    {
        icalproperty* related = icalcomponent_get_first_property(task->component, ICAL_RELATEDTO_PROPERTY);
        const char* parent = related ? icalproperty_get_relatedto(related) : nullptr;
        if (parent && uid == parent)
            return true;
    }
    return false;
}
}   // namespace

// The store keeps which tasks are parents as tasks are filed, edited, moved, deleted and
// cleared: after every change its answer (and that of the sub-task query) is the one walking
// every stored task gives, and the one expected.
TEST_F(FlushTest, TheParentsOfTasksFollowEveryChange)
{
    const int c_Edit = ADD_WRITE | ADD_OVERWRITE;
    const int c_Delete = ADD_DELETE | ADD_OVERWRITE;
    const int c_Move = ADD_MOVE | ADD_WRITE;
    using P = std::vector<std::string>;
    const std::vector<ParentStep> steps = {
        {"tasks without parents", "p1", "SUMMARY:p1", "A", 0, "", P{}},
        {"a sub-task", "c1", "SUMMARY:c1\nRELATED-TO:p1", "A", 0, "", P{"p1"}},
        {"a sub-task of another", "c2", "SUMMARY:c2\nRELATED-TO:p2", "A", 0, "", P{"p1", "p2"}},
        {"a parent edited to another", "c1", "SUMMARY:c1\nRELATED-TO:q", "A", c_Edit, "", P{"p2", "q"}},
        {"a parent removed", "c2", "SUMMARY:c2", "A", c_Edit, "", P{"q"}},
        {"a second sub-task of one parent", "c3", "SUMMARY:c3\nRELATED-TO:q", "AB", 0, "", P{"q"}},
        {"one of two sub-tasks deleted", "c1", "", "", c_Delete, "", P{"q"}},
        {"a sub-task in one calendar", "c4", "SUMMARY:c4\nRELATED-TO:p1", "B", 0, "", P{"p1", "q"}},
        {"moved to another calendar", "c3", "SUMMARY:c3\nRELATED-TO:q", "B", c_Move, "", P{"p1", "q"}},
        {"a repeating sub-task", "s", "SUMMARY:s\nRELATED-TO:p2\nDUE:20270105T090000\nRRULE:FREQ=DAILY", "A", 0, "",
         P{"p1", "p2", "q"}},
        {"an occurrence of it changed", "s", "SUMMARY:s once\nRECURRENCE-ID:20270106T090000\nDUE:20270106T100000",
         "A", 0, "", P{"p1", "p2", "q"}},
        {"a parent with a comma", "c5", "SUMMARY:c5\nRELATED-TO:a\\,b", "A", 0, "", P{"p1", "p2", "q", "a,b"}},
        {"the other sub-task deleted", "c3", "", "", c_Delete, "", P{"p1", "p2", "a,b"}},
        {"a calendar removed", "", "", "", 0, "B", P{"p2", "a,b"}},
        {"a sub-task named by two", "c6", "SUMMARY:c6\nRELATED-TO:p2", "A", 0, "", P{"p2", "a,b"}},
        {"the store cleared", "", "", "", 0, "*", P{}},
        {"a sub-task after the clear", "c7", "SUMMARY:c7\nRELATED-TO:p1", "A", 0, "", P{"p1"}},
    };
    const std::vector<std::string> uids = {"p1", "p2", "q", "c1", "c2", "c3", "c4", "s", "a,b", "a\\,b", ""};
    (void)Calendars("AB");
    for (const ParentStep& step : steps)
    {
        if (*step.uid)
        {
            ASSERT_TRUE(m_Store.AddComponent(Todo(std::string("UID:") + step.uid + "\n" + step.lines),
                                             Calendars(step.calendars), step.flags))
                << step.change;
            bool success = false;
            (void)m_Store.FlushComponents(success);
        }
        else if (std::string(step.cleared) == "*")
            m_Store.Clear("", false);
        else
            m_Store.Clear(step.cleared, false);
        P parents;
        for (const std::string& uid : uids)
        {
            const bool has = m_Store.HasSubTasks(uid);
            EXPECT_EQ(has, NamedAsParent(m_Store, uid)) << step.change << ": " << uid;
            EXPECT_EQ(has, !m_Store.GetSubTaskGuids(uid, false).empty()) << step.change << ": " << uid;
            if (has)
                parents.push_back(uid);
        }
        std::sort(parents.begin(), parents.end());
        P expected = step.parents;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(parents, expected) << step.change;
    }
}

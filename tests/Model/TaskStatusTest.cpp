// Task status, completion of repeating tasks, current due and start, sub-task queries.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <libical/ical.h>

#include "Application/Core/Clock.h"
#include "Application/Model/CalendarHandler.h"
#include "Application/Model/CalendarManager.h"
#include "ItemFixture.h"
#include "Application/Model/PluginManager.h"
#include "TestClock.h"
#include "Application/Model/TimeConverter.h"
#include "TimeTestSupport.h"

namespace
{
// Reads a task's COMPLETED value back as a date in the given zone. The tests use it to check what
// SetComponentStatus stored, apart from the status that GetComponentStatus derives from it.
// Without a zone, the expected texts are Helsinki clock times.
wxDateTime Completed(icalcomponent* task, icaltimezone* zone = nullptr)
{
    wxDateTime completed;
    icaltimetype time;
    // When no time can be read, the result is a default wxDateTime, which is invalid, so a missing
    // completion can't pass for a real date.
    if (!CTimeConverter::GetValueTime(icalcomponent_get_first_property(task, ICAL_COMPLETED_PROPERTY), time))
        return completed;
    // A zone named by a TZID parameter belongs to the property and not to its value, so it is
    // looked up separately. Without this step a completion written in New York time would be taken
    // for a time without a zone.
    if (!time.zone)
        time.zone = CTimeConverter::GetTimeZoneFromDateTime(task, ICAL_COMPLETED_PROPERTY);
    return CTimeConverter::DateTimeFromIcalTime(time, zone);
}

// Pins what the expected dates depend on: the clock and the local time zone. Both are members, so
// they are in place before SetUp initializes the time converter and are still there when TearDown
// clears it.
class TaskStatusTest : public ::testing::Test
{
protected:
    void SetUp() override { CTimeConverter::Initialize(); }
    void TearDown() override { CTimeConverter::Clear(); }

    CTestClock m_Clock;
    CScopedTimeZone m_Zone{"Europe/Helsinki"};
};

// A task due on Monday 5 January 2026 at 09:00, repeating daily without end. The time has no zone
// and there is no DTSTART, so the due alone anchors the series.
const char c_DailyMonday[] = "UID:daily\r\nDUE:20260105T090000\r\nRRULE:FREQ=DAILY\r\n";
}   // namespace

TEST_F(TaskStatusTest, TimeZoneIsPinned)
{
    // Helsinki is two hours ahead of UTC in January, so noon there is 10:00 UTC. If this fails,
    // the other expected times in this file can't be relied on either.
    EXPECT_EQ(Local(5, 12).GetHour(wxDateTime::UTC), 10);
}

TEST_F(TaskStatusTest, EffectiveStatus)
{
    struct Case
    {
        const char* name;
        const char* kind;
        const char* lines;
        icalproperty_status expected;
    } cases[] = {
        {"completed date alone", "VTODO", "UID:t\r\nCOMPLETED:20260105T100000Z\r\n", ICAL_STATUS_COMPLETED},
        {"no status at all", "VTODO", "UID:t\r\nDUE:20260105T090000\r\n", CCalendarManager::c_NoStatus},
        {"in process", "VTODO", "UID:t\r\nSTATUS:IN-PROCESS\r\n", ICAL_STATUS_INPROCESS},
        {"cancelled", "VTODO", "UID:t\r\nSTATUS:CANCELLED\r\nCOMPLETED:20260105T100000Z\r\n", ICAL_STATUS_CANCELLED},
        {"event status as stored", "VEVENT", "UID:e\r\nSTATUS:CONFIRMED\r\nDTSTART:20260105T090000\r\n",
         ICAL_STATUS_CONFIRMED},
        // The recorded completion is the due of the last completed occurrence: once it lies
        // before the current due, the next occurrence is open.
        {"repeating, current occurrence open", "VTODO",
         "UID:t\r\nSTATUS:COMPLETED\r\nCOMPLETED:20260105T090000\r\nDUE:20260105T090000\r\nRRULE:FREQ=DAILY\r\n",
         ICAL_STATUS_NEEDSACTION},
        {"repeating without due stays completed", "VTODO",
         "UID:t\r\nSTATUS:COMPLETED\r\nCOMPLETED:20260105T090000\r\nRRULE:FREQ=DAILY\r\n", ICAL_STATUS_COMPLETED},
        {"repeating, series over", "VTODO",
         "UID:t\r\nSTATUS:COMPLETED\r\nCOMPLETED:20260106T090000\r\nDUE:20260105T090000\r\nRRULE:FREQ=DAILY;COUNT=2\r\n",
         ICAL_STATUS_COMPLETED},
    };
    for (const Case& c : cases)
    {
        CItemFixture item(c.kind, c.lines);
        ASSERT_TRUE(item.Ical()) << c.name;
        // The status is derived and not just read. With COUNT=2 the dues are 5 and 6 January: a
        // completion on the 5th leaves the 6th open, while one on the 6th leaves no later due and
        // the task stays completed. A stored CANCELLED wins over a completion date.
        EXPECT_EQ(CCalendarManager::GetComponentStatus(item.Get()), c.expected) << c.name;
    }
    EXPECT_EQ(CCalendarManager::GetComponentStatus(nullptr), CCalendarManager::c_NoStatus);
}

// An invalid completion date means "complete the current occurrence only". COMPLETED then receives
// that occurrence's due, 09:00, and not the clock's 08:00, because the next due is calculated from
// it.
TEST_F(TaskStatusTest, CompletingTheCurrentOccurrenceMovesTheDueOn)
{
    m_Clock.Set(Local(5, 8));
    CItemFixture task("VTODO", c_DailyMonday);
    CCalendarManager::SetComponentStatus(task.Ical(), ICAL_STATUS_COMPLETED, 0, wxDateTime(), nullptr);

    // The stored STATUS stays COMPLETED although the task as a whole goes on. Only
    // GetComponentStatus, which compares the completion with the current due, reports the next
    // occurrence as open.
    EXPECT_EQ(icalcomponent_get_status(task.Ical()), ICAL_STATUS_COMPLETED);
    EXPECT_EQ(Format(Completed(task.Ical())), "2026-01-05 09:00:00");
    EXPECT_EQ(Format(CCalendarManager::CalculateDueTime(task.Ical(), nullptr)), "2026-01-06 09:00:00");
    EXPECT_EQ(CCalendarManager::GetComponentStatus(task.Get()), ICAL_STATUS_NEEDSACTION);

    // Once more: the Tuesday is done, Wednesday is current.
    CCalendarManager::SetComponentStatus(task.Ical(), ICAL_STATUS_COMPLETED, 0, wxDateTime(), nullptr);
    EXPECT_EQ(Format(Completed(task.Ical())), "2026-01-06 09:00:00");
    EXPECT_EQ(Format(CCalendarManager::CalculateDueTime(task.Ical(), nullptr)), "2026-01-07 09:00:00");
}

// With a valid date, one call completes the occurrences due before that moment, and at least the
// first one. COMPLETED ends up as the last due so completed: for Wednesday 12:00 that is Wednesday
// 09:00, and Thursday 09:00 becomes current.
TEST_F(TaskStatusTest, CompletingUpToNowMarksEveryPastOccurrence)
{
    struct Case
    {
        const char* name;
        wxDateTime now;
        const char* completed;
        // The due that is current after the call, one day after the recorded completion in each
        // row.
        const char* due;
    } cases[] = {
        // Never completed, done on Wednesday at noon: Monday to Wednesday are done.
        {"after three dues", Local(7, 12), "2026-01-07 09:00:00", "2026-01-08 09:00:00"},
        // Exactly at a due: that occurrence is the current one and stays open.
        {"at a due", Local(7, 9), "2026-01-06 09:00:00", "2026-01-07 09:00:00"},
        // Before the first due: that one occurrence is completed.
        {"before the first due", Local(4, 12), "2026-01-05 09:00:00", "2026-01-06 09:00:00"},
    };
    for (const Case& c : cases)
    {
        m_Clock.Set(c.now);
        // Completing changes the component, so each row starts from a fresh task that was never
        // completed.
        CItemFixture task("VTODO", c_DailyMonday);
        CCalendarManager::SetComponentStatus(task.Ical(), ICAL_STATUS_COMPLETED, 0, c.now, nullptr);
        EXPECT_EQ(Format(Completed(task.Ical())), c.completed) << c.name;
        EXPECT_EQ(Format(CCalendarManager::CalculateDueTime(task.Ical(), nullptr)), c.due) << c.name;
    }
}

// The number of occurrences one call may complete is capped. Starting at 5 January 2026, the
// recorded completion is 98 days on, 13 April 2026 at 09:00, although the clock stands in 2027.
// The days are added as calendar days, so the hour stays 09:00 across the change to summer time.
TEST_F(TaskStatusTest, CompletionMarksAtMostAHundredOccurrences)
{
    m_Clock.Set(Local(5, 12, 0, 1, 2027));   // a year after the first due
    CItemFixture task("VTODO", c_DailyMonday);
    CCalendarManager::SetComponentStatus(task.Ical(), ICAL_STATUS_COMPLETED, 0, CClock::Now(), nullptr);
    // 100 rounds write the dues of day 0 to day 99; the one before the last is kept.
    EXPECT_EQ(Format(Completed(task.Ical())), Format(Local(5, 9) + wxDateSpan::Days(98)));
    // The cap leaves the task open with a due that is already long past, not completed up to now.
    EXPECT_EQ(CCalendarManager::GetComponentStatus(task.Get()), ICAL_STATUS_NEEDSACTION);
}

// The current due is calculated from DUE, the rule and COMPLETED, and nothing is stored for it.
// Completed on 5 January at 20:00, the next due must not lie before 6 January 19:59:59, so 09:00
// on the 6th is passed over and the 7th is current. The day is counted by the clock on the wall,
// which is why 28 March 09:00 still leads to 29 March 09:00, only 23 hours later.
TEST_F(TaskStatusTest, CurrentDue)
{
    struct Case
    {
        const char* name;
        const char* lines;
        // The text "invalid" stands for an invalid date: a repeating task without a DUE has no
        // current due, even when it has a DTSTART.
        const char* due;
    } cases[] = {
        {"not repeating", "DUE:20260105T090000\r\nCOMPLETED:20260110T090000\r\n", "2026-01-05 09:00:00"},
        {"never completed", "DUE:20260105T090000\r\nRRULE:FREQ=DAILY\r\n", "2026-01-05 09:00:00"},
        {"no due", "DTSTART:20260105T090000\r\nRRULE:FREQ=DAILY\r\nCOMPLETED:20260105T090000\r\n", "invalid"},
        {"exception on the next due",
         "DUE:20260105T090000\r\nRRULE:FREQ=DAILY\r\nEXDATE:20260106T090000\r\nCOMPLETED:20260105T090000\r\n",
         "2026-01-07 09:00:00"},
        {"last occurrence of the series counts",
         "DUE:20260105T090000\r\nRRULE:FREQ=DAILY;COUNT=2\r\nCOMPLETED:20260105T090000\r\n", "2026-01-06 09:00:00"},
        {"series over: stays on its last",
         "DUE:20260105T090000\r\nRRULE:FREQ=DAILY;COUNT=2\r\nCOMPLETED:20260106T090000\r\n", "2026-01-06 09:00:00"},
        // The current due lies at least a day (less a second) after the completion.
        {"completed in the evening",
         "DUE:20260105T090000\r\nRRULE:FREQ=DAILY\r\nCOMPLETED:20260105T200000\r\n", "2026-01-07 09:00:00"},
        {"next due exactly a day less a second after",
         "DUE:20260105T090000\r\nRRULE:FREQ=DAILY\r\nCOMPLETED:20260105T090001\r\n", "2026-01-06 09:00:00"},
        {"next due less than that after",
         "DUE:20260105T090000\r\nRRULE:FREQ=DAILY\r\nCOMPLETED:20260105T090002\r\n", "2026-01-07 09:00:00"},
        // A day of 23 hours at the change to summer time: the Sunday stays current.
        {"completed the day before summer time",
         "DUE:20260326T090000\r\nRRULE:FREQ=DAILY\r\nCOMPLETED:20260328T090000\r\n", "2026-03-29 09:00:00"},
        {"completed the day before winter time",
         "DUE:20261022T090000\r\nRRULE:FREQ=DAILY\r\nCOMPLETED:20261024T090000\r\n", "2026-10-25 09:00:00"},
        // A completion recorded well before the first due leaves the first due current.
        {"completed before the first due",
         "DUE:20260105T090000\r\nRRULE:FREQ=DAILY\r\nCOMPLETED:20260102T090000\r\n", "2026-01-05 09:00:00"},
        {"weekly on Wednesdays",
         "DTSTART:20260105T090000\r\nDUE:20260107T090000\r\nRRULE:FREQ=WEEKLY;BYDAY=WE\r\nCOMPLETED:20260107T090000\r\n",
         "2026-01-14 09:00:00"},
        {"all-day due", "DUE;VALUE=DATE:20260105\r\nRRULE:FREQ=DAILY;INTERVAL=2\r\nCOMPLETED:20260105T000000\r\n",
         "2026-01-07 00:00:00"},
    };
    for (const Case& c : cases)
    {
        CItemFixture task("VTODO", std::string("UID:t\r\n") + c.lines);
        ASSERT_TRUE(task.Ical()) << c.name;
        EXPECT_EQ(Format(CCalendarManager::CalculateDueTime(task.Ical(), nullptr)), c.due) << c.name;
    }
}

// Walks a finite series to its end. The first completion moves the due to 6 January and the task
// is open again; the second finds no later occurrence, so the task stays completed.
TEST_F(TaskStatusTest, RepeatingTaskWithCountOfTwo)
{
    CItemFixture task("VTODO", "UID:t\r\nDUE:20260105T090000\r\nRRULE:FREQ=DAILY;COUNT=2\r\n");
    CCalendarManager::SetComponentStatus(task.Ical(), ICAL_STATUS_COMPLETED, 0, wxDateTime(), nullptr);
    EXPECT_EQ(Format(CCalendarManager::CalculateDueTime(task.Ical(), nullptr)), "2026-01-06 09:00:00");
    EXPECT_EQ(CCalendarManager::GetComponentStatus(task.Get()), ICAL_STATUS_NEEDSACTION);
    CCalendarManager::SetComponentStatus(task.Ical(), ICAL_STATUS_COMPLETED, 0, wxDateTime(), nullptr);
    EXPECT_EQ(CCalendarManager::GetComponentStatus(task.Get()), ICAL_STATUS_COMPLETED);
}

// The current start is the current due less the span between the stored start and due. Here the
// span is two days, Monday to Wednesday, so a due on 14 January gives a start on 12 January.
TEST_F(TaskStatusTest, CurrentStartKeepsTheSpanToTheDue)
{
    CItemFixture task("VTODO", "UID:t\r\nDTSTART:20260105T090000\r\nDUE:20260107T090000\r\n"
                        "RRULE:FREQ=WEEKLY;BYDAY=WE\r\n");
    CCalendarManager::SetComponentStatus(task.Ical(), ICAL_STATUS_COMPLETED, 0, wxDateTime(), nullptr);
    EXPECT_EQ(Format(CCalendarManager::CalculateDueTime(task.Ical(), nullptr)), "2026-01-14 09:00:00");
    EXPECT_EQ(Format(CCalendarManager::CalculateTaskStartTime(task.Get(), wxDateTime())), "2026-01-12 09:00:00");

    // All-day dates across the change to summer time stay at midnight.
    CItemFixture allDay("VTODO", "UID:d\r\nDTSTART;VALUE=DATE:20260323\r\nDUE;VALUE=DATE:20260330\r\n"
                          "RRULE:FREQ=WEEKLY\r\nCOMPLETED:20260330T000000\r\n");
    // The next due is 6 April and the span is seven days. The stored week contains the change to
    // summer time and lasts only 167 hours; taking those hours off midnight would give 01:00 on 30
    // March, so the span has to count in days.
    EXPECT_EQ(Format(CCalendarManager::CalculateTaskStartTime(allDay.Get(), wxDateTime())), "2026-03-30 00:00:00");

    // Without a start, or without a due, the stored start.
    CItemFixture noStart("VTODO", "UID:n\r\nDUE:20260107T090000\r\n");
    EXPECT_EQ(Format(CCalendarManager::CalculateTaskStartTime(noStart.Get(), wxDateTime())), "invalid");
    CItemFixture noDue("VTODO", "UID:m\r\nDTSTART:20260105T090000\r\n");
    EXPECT_EQ(Format(CCalendarManager::CalculateTaskStartTime(noDue.Get(), wxDateTime())), "2026-01-05 09:00:00");
}

// The steps share one task and build on each other: the progress and completion set early on are
// what the later steps expect to find kept or removed. Their order matters.
TEST_F(TaskStatusTest, SettingOtherStatuses)
{
    CItemFixture task("VTODO", "UID:t\r\nDUE:20260105T090000\r\n");
    CCalendarManager::SetComponentStatus(task.Ical(), ICAL_STATUS_INPROCESS, 40, wxDateTime(), nullptr);
    EXPECT_EQ(icalcomponent_get_status(task.Ical()), ICAL_STATUS_INPROCESS);
    EXPECT_EQ(icalcomponent_count_properties(task.Ical(), ICAL_STATUS_PROPERTY), 1);
    // Starts outside the valid range of 0 to 100, so it can't be mistaken for a progress that was
    // read.
    int percent = -1;
    ASSERT_TRUE(CUtil::GetProperty(task.Ical(), ICAL_PERCENTCOMPLETE_PROPERTY, percent));
    EXPECT_EQ(percent, 40);
    // A progress outside 0 to 100 is held at the nearest end.
    CCalendarManager::SetComponentStatus(task.Ical(), ICAL_STATUS_INPROCESS, 250, wxDateTime(), nullptr);
    ASSERT_TRUE(CUtil::GetProperty(task.Ical(), ICAL_PERCENTCOMPLETE_PROPERTY, percent));
    EXPECT_EQ(percent, 100);

    // Completing a task that does not repeat records the given date, or now.
    m_Clock.Set(Local(9, 15, 30));
    // The given date, 8 January 10:00, wins over the clock, which stands at 9 January 15:30. The
    // next call gives no date and so replaces the completion with the clock's time. A repeating
    // task would record its due instead.
    CCalendarManager::SetComponentStatus(task.Ical(), ICAL_STATUS_COMPLETED, 0, Local(8, 10), nullptr);
    EXPECT_EQ(Format(Completed(task.Ical())), "2026-01-08 10:00:00");
    CCalendarManager::SetComponentStatus(task.Ical(), ICAL_STATUS_COMPLETED, 0, wxDateTime(), nullptr);
    EXPECT_EQ(Format(Completed(task.Ical())), "2026-01-09 15:30:00");

    // NEEDS-ACTION and CANCELLED leave the completion and the progress alone.
    CCalendarManager::SetComponentStatus(task.Ical(), ICAL_STATUS_NEEDSACTION, 0, wxDateTime(), nullptr);
    EXPECT_EQ(icalcomponent_get_status(task.Ical()), ICAL_STATUS_NEEDSACTION);
    EXPECT_EQ(Format(Completed(task.Ical())), "2026-01-09 15:30:00");

    // NONE removes the status and the completion and keeps the progress.
    CCalendarManager::SetComponentStatus(task.Ical(), ICAL_STATUS_NONE, 0, wxDateTime(), nullptr);
    EXPECT_FALSE(CUtil::HasProperty(task.Ical(), ICAL_STATUS_PROPERTY));
    // The completion has to go together with the status: a task with a COMPLETED date and no
    // STATUS counts as completed, so a date left behind would keep it from having no status.
    EXPECT_FALSE(CUtil::HasProperty(task.Ical(), ICAL_COMPLETED_PROPERTY));
    EXPECT_TRUE(CUtil::HasProperty(task.Ical(), ICAL_PERCENTCOMPLETE_PROPERTY));
    EXPECT_EQ(CCalendarManager::GetComponentStatus(task.Get()), CCalendarManager::c_NoStatus);
}

TEST_F(TaskStatusTest, CompletionInTheCalendarZone)
{
    // The calendar shows New York time: the task is due at 09:00 there, and the completion is
    // written as that zone's clock with its TZID and read back the same.
    icaltimezone* newYork = CTimeConverter::FindTimeZone("America/New_York");
    // A null zone is a valid argument in the calls below and means that no calendar zone is given,
    // so a failed lookup must end the test here.
    ASSERT_TRUE(newYork);
    CItemFixture task("VTODO", "UID:z\r\nDUE:20260105T140000Z\r\nRRULE:FREQ=DAILY\r\n");
    // 14:00 UTC is 09:00 in New York and 16:00 in Helsinki, so a result in the wrong zone shows at
    // once.
    EXPECT_EQ(Format(CCalendarManager::CalculateDueTime(task.Ical(), newYork)), "2026-01-05 09:00:00");
    CCalendarManager::SetComponentStatus(task.Ical(), ICAL_STATUS_COMPLETED, 0, wxDateTime(), newYork);
    icalproperty* completed = icalcomponent_get_first_property(task.Ical(), ICAL_COMPLETED_PROPERTY);
    ASSERT_TRUE(completed);
    // Completed and the due calculation both need to know the zone of the written time. Without
    // the TZID, 09:00 would be read as a time without a zone.
    EXPECT_TRUE(icalproperty_get_first_parameter(completed, ICAL_TZID_PARAMETER));
    EXPECT_EQ(Format(Completed(task.Ical(), newYork)), "2026-01-05 09:00:00");
    EXPECT_EQ(Format(CCalendarManager::CalculateDueTime(task.Ical(), newYork)), "2026-01-06 09:00:00");
}

namespace
{
// Adds a store to the pinned clock and zone. The plugin table is declared before the store, which
// keeps a pointer to it, so the table is built first and destroyed last.
class SubTaskTest : public TaskStatusTest
{
protected:
    void SetUp() override
    {
        TaskStatusTest::SetUp();
        m_Table.RescanPlugins();
    }
    void TearDown() override
    {
        // The store is emptied while the time converter is still initialized, the reverse of the
        // order in SetUp.
        m_Store.Clear("", true);
        TaskStatusTest::TearDown();
    }

    // Files a task in the store's task list, in call order.
    void Add(const std::string& uid, const std::string& parent = "")
    {
        std::string text = "BEGIN:VTODO\r\nUID:" + uid + "\r\n";
        // A task without a parent gets no RELATED-TO line at all, which makes it a root.
        if (!parent.empty())
            text += "RELATED-TO:" + parent + "\r\n";
        text += "END:VTODO\r\n";
        auto* record = new CalendarComponent;
        record->component = icalparser_parse_string(text.c_str());
        // The record goes straight into the store's map, without AddComponent and a flush, so no
        // calendar is involved. Each UID must be new within a test, as a repeated one would
        // replace the pointer to the earlier record.
        m_Store.GetAllComponents()[uid] = record;
        // This puts the task in the list that the sub-task queries follow. The tasks have neither
        // start nor due, so both times are 0.
        m_Store.AddToDayIndex(record, 0, 0);
    }

    std::vector<std::string> Uids(const CComponentArray& tasks)
    {
        std::vector<std::string> uids;
        for (CalendarComponent* task : tasks)
            uids.push_back(icalcomponent_get_uid(task->component));
        return uids;
    }
    // The same for the queries that return UIDs instead of records, so that both kinds can be
    // compared with one expected list.
    std::vector<std::string> Uids(const wxArrayString& guids)
    {
        std::vector<std::string> uids;
        for (const wxString& guid : guids)
            uids.push_back(guid.ToStdString());
        return uids;
    }
    // The UID must have been added before, since the result of the lookup is used unchecked.
    icalcomponent* Task(const std::string& uid) { return m_Store.GetComponent(uid)->component; }

    CPluginManager m_Table;
    CCalendarManager m_Store{&m_Table};
};
}   // namespace

// B is filed before its parent A, so a parent need not come first. The full query for A returns B
// and C and also D, a child of B; the direct one leaves D out. E names "a" and belongs to neither.
TEST_F(SubTaskTest, TreeInTaskListOrder)
{
    Add("B", "A");
    Add("A");
    Add("D", "B");
    Add("C", "A");
    Add("E", "a");   // parents match exactly, letter case included

    using V = std::vector<std::string>;
    EXPECT_EQ(Uids(m_Store.GetSubTasks(Task("A"), true)), (V{"B", "D", "C"}));
    EXPECT_EQ(Uids(m_Store.GetSubTasks(Task("A"), false)), (V{"B", "C"}));
    EXPECT_EQ(Uids(m_Store.GetSubTaskGuids("A", true)), (V{"B", "D", "C"}));
    EXPECT_EQ(Uids(m_Store.GetSubTaskGuids("B", false)), (V{"D"}));
    EXPECT_TRUE(m_Store.GetSubTasks(Task("D"), true).empty());
    EXPECT_TRUE(m_Store.HasSubTasks("A"));
    EXPECT_TRUE(m_Store.HasSubTasks("B"));
    EXPECT_FALSE(m_Store.HasSubTasks("C"));
    // A has no parent, yet that doesn't make it a child of the empty UID.
    EXPECT_FALSE(m_Store.HasSubTasks(""));
    EXPECT_TRUE(m_Store.GetSubTasks(nullptr, true).empty());
}

// Each query must end and return a task at most once, never the one it started from. From X it
// finds Y, then Y's children X and W; X is the start and is left out.
TEST_F(SubTaskTest, CyclesEnd)
{
    // X and Y name each other as parent; Z names itself.
    Add("X", "Y");
    Add("Y", "X");
    Add("Z", "Z");
    Add("W", "Y");

    using V = std::vector<std::string>;
    EXPECT_EQ(Uids(m_Store.GetSubTasks(Task("X"), true)), (V{"Y", "W"}));
    EXPECT_EQ(Uids(m_Store.GetSubTaskGuids("Y", true)), (V{"X", "W"}));
    EXPECT_TRUE(m_Store.GetSubTasks(Task("Z"), true).empty());
    // HasSubTasks only asks whether some task names this UID as its parent, and Z does so itself.
    // It can therefore be true where GetSubTasks returns nothing.
    EXPECT_TRUE(m_Store.HasSubTasks("Z"));
}

// Each task is the child of the one before, 20000 levels deep. A query that called itself once per
// level would need as many stack frames, so this guards against turning the search into a
// recursive one.
TEST_F(SubTaskTest, DeepChainNeedsNoDeepStack)
{
    const int depth = 20000;
    Add("t0");
    for (int i = 1; i < depth; ++i)
        Add("t" + std::to_string(i), "t" + std::to_string(i - 1));
    const wxArrayString all = m_Store.GetSubTaskGuids("t0", true);
    // The root t0 is not in its own result, which leaves 19999 tasks. The size is asserted first
    // because back() needs an array that is not empty.
    ASSERT_EQ(static_cast<int>(all.size()), depth - 1);
    EXPECT_EQ(all.back(), "t" + std::to_string(depth - 1));
}

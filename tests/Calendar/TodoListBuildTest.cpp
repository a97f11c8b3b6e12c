// The entries of a task list: positions, filters, grouping, the order of each level and the
// sub-task tree, built from a real store.
#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Application/Calendar/SortableTodoItem.h"
#include "Application/Calendar/TaskPosition.h"
#include "Application/Calendar/TodoListBuilder.h"
#include "LogCapture.h"
#include "TaskListFixture.h"

namespace
{
using Lines = std::vector<std::string>;

class TodoListBuildTest : public TaskListFixture
{
};

// A level's empty values at its end or top, in its order or reversed, and the lines it gives.
struct PlacementCase
{
    const char* name;
    bool emptyAtTop;
    bool reverse;
    Lines expected;
};

// ---- Positions --------------------------------------------------------------------------

TEST_F(TodoListBuildTest, PositionComesFromThePropertyTheStoredIndexOrTheUid)
{
    const long long uidAb = (97LL + 98LL) << 16;
    struct Case
    {
        const char* name;
        const char* property;   // null: none
        int storedIndex;        // -1: none
        long long expected;
    } cases[] = {
        {"no property, no index: the UID's character codes", nullptr, -1, uidAb},
        {"a number", "12345", -1, 12345},
        {"text that is no number", "abc", -1, uidAb},
        {"a number too large for 64 bits", "99999999999999999999", -1, uidAb},
        {"a stored index", nullptr, 3, 3LL << 24},
        {"a stored index under a bad property", "x12", 5, 5LL << 24},
        {"a stored index of 0 falls back to the UID", nullptr, 0, uidAb},
        {"the property wins over the index", "77", 5, 77},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Store.Clear("", true);
        m_Calendars.clear();
        m_Config.GetCustomTodoPositions().clear();
        std::string lines = "UID:ab\nSUMMARY:Task";
        if (c.property)
            lines += std::string("\nX-TOSKAVELIN-TASK-POSITION:") + c.property;
        if (c.storedIndex >= 0)
            m_Config.GetCustomTodoPositions()["ab"] = c.storedIndex;
        AddTask(lines);
        EXPECT_EQ(CTaskPosition::GetItemPosition(m_Store, &m_Config, "ab"), c.expected);
    }
    EXPECT_EQ(CTaskPosition::GetItemPosition(m_Store, &m_Config, "missing"), 0);
}

TEST_F(TodoListBuildTest, WritingAPositionWithoutPreviousRemovesThePreviousProperty)
{
    icalcomponent* task = icalparser_parse_string(
        "BEGIN:VTODO\nUID:t\nX-TOSKAVELIN-TASK-POSITION:5\nX-TOSKAVELIN-TASK-PREVIOUS:old\nEND:VTODO\n");
    CTaskPosition::SetItemPosition(task, 9223372036854775807LL, "");
    EXPECT_EQ(CUtil::GetXProperty(task, "X-TOSKAVELIN-TASK-POSITION"), "9223372036854775807");
    EXPECT_TRUE(CUtil::GetXProperty(task, "X-TOSKAVELIN-TASK-PREVIOUS").empty());
    CTaskPosition::SetItemPosition(task, 150, "upper");
    EXPECT_EQ(CUtil::GetXProperty(task, "X-TOSKAVELIN-TASK-POSITION"), "150");
    EXPECT_EQ(CUtil::GetXProperty(task, "X-TOSKAVELIN-TASK-PREVIOUS"), "upper");
    icalcomponent_free(task);
}

// ---- Grouping and sorting ------------------------------------------------------------------

TEST_F(TodoListBuildTest, ByCategoryListsATaskOncePerCategoryAndSharesHeadersAcrossCase)
{
    AddTask("UID:both\nSUMMARY:Both\nCATEGORIES:Work\nCATEGORIES:Home");
    AddTask("UID:none\nSUMMARY:None");
    AddTask("UID:upper\nSUMMARY:Upper\nCATEGORIES:WORK");
    m_Options.primaryOrder = TODOLIST_SORT_BY_CATEGORY;
    m_Options.secondaryOrder = TODOLIST_SORT_ALPHABETICALLY;
    EXPECT_EQ(Build(), (Lines{"[Home]", "both", "[Work]", "both", "upper", "[No category]", "none"}));

    CSortableTodoItemArray items;
    Builder().Build(items);
    EXPECT_EQ(items.size(), 4u);   // the task with two categories counts twice
}

// A build looks the values of a category list up once for every task with the same list: each
// task must still be listed under its own categories, whether its list equals another's, is
// another's in another order, or shares only its first category.
TEST_F(TodoListBuildTest, TasksWithEqualAndDifferentCategoryListsEachKeepTheirOwn)
{
    AddTask("UID:wh1\nSUMMARY:a\nCATEGORIES:Work\nCATEGORIES:Home");
    AddTask("UID:hw\nSUMMARY:b\nCATEGORIES:Home\nCATEGORIES:Work");
    AddTask("UID:w\nSUMMARY:c\nCATEGORIES:Work");
    AddTask("UID:we\nSUMMARY:d\nCATEGORIES:Work\nCATEGORIES:Errands");
    AddTask("UID:wh2\nSUMMARY:e\nCATEGORIES:Work\nCATEGORIES:Home");
    AddTask("UID:h\nSUMMARY:f\nCATEGORIES:Home");
    m_Options.primaryOrder = TODOLIST_SORT_BY_CATEGORY;
    m_Options.secondaryOrder = TODOLIST_SORT_ALPHABETICALLY;
    EXPECT_EQ(Build(), (Lines{"[Errands]", "we", "[Home]", "wh1", "hw", "wh2", "h", "[Work]", "wh1", "hw", "w", "we",
                              "wh2"}));
    // By calendar likewise: each task under each of its calendars.
    AddTask("UID:both\nSUMMARY:g", {"Home", "Office"});
    AddTask("UID:office\nSUMMARY:h", {"Office"});
    m_Options.primaryOrder = TODOLIST_SORT_BY_CALENDAR;
    EXPECT_EQ(Build(), (Lines{"[Home]", "both", "[Office]", "both", "office", "[Tasks]", "wh1", "hw", "w", "we", "wh2",
                              "h"}));
}

// Each entry carries the value and the header of its own group (what a drop onto it moves a
// task to), as given: categories and locations as written, not folded, dates as the day.
TEST_F(TodoListBuildTest, EachEntryCarriesTheValueAndHeaderOfItsOwnGroup)
{
    AddTask("UID:a\nSUMMARY:a\nCATEGORIES:Work\nCATEGORIES:Home\nLOCATION:Desk\nPRIORITY:1\nDUE:20260620T150000");
    AddTask("UID:b\nSUMMARY:b\nCATEGORIES:WORK\nLOCATION:desk\nPRIORITY:5\nDUE:20260620T090000\nSTATUS:IN-PROCESS");
    AddTask("UID:c\nSUMMARY:c\nCATEGORIES:Work\nLOCATION:Desk\nPRIORITY:2\nDUE:20260701T090000");
    AddTask("UID:d\nSUMMARY:d\nSTATUS:COMPLETED");
    const wxDateTime june20(20, wxDateTime::Jun, 2026), july1(1, wxDateTime::Jul, 2026);
    struct Entry
    {
        std::string uid;
        wxVariant value;
        wxString header;
    };
    struct Case
    {
        eTodoListSorting order;
        std::vector<Entry> expected;   // in display order
    } cases[] = {
        {TODOLIST_SORT_BY_CATEGORY,
         {{"a", "Home", "Home"}, {"a", "Work", "Work"}, {"b", "WORK", "WORK"}, {"c", "Work", "Work"},
          {"d", wxString(), "No category"}}},
        {TODOLIST_SORT_BY_LOCATION,
         {{"a", "Desk", "Desk"}, {"b", "desk", "desk"}, {"c", "Desk", "Desk"}, {"d", wxString(), "No location"}}},
        {TODOLIST_SORT_BY_PRIORITY,
         {{"a", 0L, "High Priority"}, {"c", 0L, "High Priority"}, {"b", 1L, "Medium Priority"}, {"d", 3L, "No Priority"}}},
        {TODOLIST_SORT_BY_STATUS,
         {{"a", 0L, "Needs Action"}, {"c", 0L, "Needs Action"}, {"b", 1L, "In Progress"}, {"d", 2L, "Completed"}}},
        {TODOLIST_SORT_BY_DUE_DATE,
         {{"b", june20, "2026-06-20"}, {"a", june20, "2026-06-20"}, {"c", july1, "2026-07-01"},
          {"d", wxDateTime(), "No due date"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.order);
        m_Options.primaryOrder = c.order;
        m_Options.secondaryOrder = TODOLIST_SORT_ALPHABETICALLY;
        CSortableTodoItemArray items;
        CTodoListBuilder builder = Builder();
        builder.Build(items);
        builder.CreateHeaderLabels(c.order, items);   // named once more: the same headers
        ASSERT_EQ(items.size(), c.expected.size());
        for (size_t i = 0; i < items.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(icalcomponent_get_uid(items[i]->component->component), c.expected[i].uid);
            EXPECT_EQ(items[i]->header, c.expected[i].header);
            const wxVariant& value = items[i]->userData;
            const wxVariant& expected = c.expected[i].value;
            ASSERT_EQ(value.GetType(), expected.GetType());
            if (expected.GetType() == "datetime" && !expected.GetDateTime().IsValid())
                EXPECT_FALSE(value.GetDateTime().IsValid());
            else
                EXPECT_TRUE(value == expected) << value.MakeString();
        }
        // Entries of one group may share their value: changing one entry's leaves the others'.
        const wxVariant second = items[1]->userData;
        items[0]->userData = wxString("changed");
        EXPECT_TRUE(items[1]->userData == second);
    }
}

TEST_F(TodoListBuildTest, AlphabeticalOrderReadsLeadingNumbersAsNumbers)
{
    AddTask("UID:ten\nSUMMARY:10 apples");
    AddTask("UID:nine\nSUMMARY:9 pears");
    AddTask("UID:word\nSUMMARY:plums");
    AddTask("UID:Word\nSUMMARY:PLUMS");
    m_Options.showDueTime = false;
    const Lines lines = Build();
    // No leading number counts as 0 and goes first; the two plums are equal on this level and
    // keep the store's order.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "[]");
    EXPECT_EQ((Lines{lines[3], lines[4]}), (Lines{"nine", "ten"}));
    EXPECT_TRUE((lines[1] == "word" && lines[2] == "Word") || (lines[1] == "Word" && lines[2] == "word"));
}

TEST_F(TodoListBuildTest, ByPriorityUsesTheFourBuckets)
{
    AddTask("UID:p3\nSUMMARY:a\nPRIORITY:3");
    AddTask("UID:p4\nSUMMARY:b\nPRIORITY:4");
    AddTask("UID:p5\nSUMMARY:c\nPRIORITY:5");
    AddTask("UID:p9\nSUMMARY:d\nPRIORITY:9");
    AddTask("UID:p0\nSUMMARY:e\nPRIORITY:0");
    AddTask("UID:none\nSUMMARY:f");
    m_Options.primaryOrder = TODOLIST_SORT_BY_PRIORITY;
    m_Options.secondaryOrder = TODOLIST_SORT_ALPHABETICALLY;
    EXPECT_EQ(Build(), (Lines{"[High Priority]", "p3", "p4", "[Medium Priority]", "p5", "[Low Priority]", "p9",
                              "[No Priority]", "p0", "none"}));
}

TEST_F(TodoListBuildTest, ByDueDatePutsTasksWithoutDueLastOrFirst)
{
    AddTask("UID:late\nSUMMARY:a\nDUE:20260620T150000");
    AddTask("UID:early\nSUMMARY:b\nDUE:20260620T090000");
    AddTask("UID:next\nSUMMARY:c\nDUE:20260701T090000");
    AddTask("UID:nodue\nSUMMARY:d");
    m_Options.primaryOrder = TODOLIST_SORT_BY_DUE_DATE;
    const PlacementCase cases[] = {
        {"plain", false, false, {"[2026-06-20]", "early", "late", "[2026-07-01]", "next", "[No due date]", "nodue"}},
        {"empty at top", true, false, {"[No due date]", "nodue", "[2026-06-20]", "early", "late", "[2026-07-01]", "next"}},
        {"reversed", false, true, {"[No due date]", "nodue", "[2026-07-01]", "next", "[2026-06-20]", "late", "early"}},
    };
    for (const PlacementCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Options.emptyAtTop = c.emptyAtTop;
        m_Options.reversePrimary = c.reverse;
        EXPECT_EQ(Build(), c.expected);
    }
}

// A date header is made once per day unless its format shows the time of day.
TEST_F(TodoListBuildTest, DateHeadersFollowTheirFormat)
{
    AddTask("UID:late\nSUMMARY:a\nDUE:20260620T150000");
    AddTask("UID:early\nSUMMARY:b\nDUE:20260620T090000");
    m_Options.primaryOrder = TODOLIST_SORT_BY_DUE_DATE;
    for (const char* format : {"%d.%m.", "%d %H", "%d %EX"})
    {
        SCOPED_TRACE(format);
        m_Options.headerFormat = format;
        CTodoListBuilder builder(m_Store, &m_Config, m_Options, m_Now, nullptr,
                                 [format](const wxDateTime& date) { return date.Format(format); });
        CSortableTodoItemArray items;
        builder.Build(items);
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0]->header, wxDateTime(20, wxDateTime::Jun, 2026, 9, 0, 0).Format(format));
        EXPECT_EQ(items[1]->header, wxDateTime(20, wxDateTime::Jun, 2026, 15, 0, 0).Format(format));
    }
}

TEST_F(TodoListBuildTest, ComingTasksAndHiddenTasks)
{
    AddTask("UID:in10\nSUMMARY:a\nDTSTART:20260625T100000\nDUE:20260626T100000");
    AddTask("UID:due3\nSUMMARY:b\nDUE:20260618T100000");
    AddTask("UID:neither\nSUMMARY:c");
    AddTask("UID:tomorrow\nSUMMARY:d\nDTSTART:20260616T080000");
    AddTask("UID:yesterday\nSUMMARY:e\nDTSTART:20260614T080000");
    AddTask("UID:done\nSUMMARY:f\nSTATUS:COMPLETED");
    AddTask("UID:dropped\nSUMMARY:g\nSTATUS:CANCELLED");
    auto uids = [this]() {
        Lines lines = Build();
        lines.erase(std::remove_if(lines.begin(), lines.end(), [](const std::string& l) { return l[0] == '['; }),
                    lines.end());
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    m_Options.showComingTasks = 7;
    EXPECT_EQ(uids(), (Lines{"done", "dropped", "due3", "neither", "tomorrow", "yesterday"}));
    m_Options.showComingTasks = 0;
    m_Options.hideComing = true;
    m_Options.hideCompleted = true;
    m_Options.hideCanceled = true;
    EXPECT_EQ(uids(), (Lines{"due3", "neither", "yesterday"}));
}

TEST_F(TodoListBuildTest, EqualOrdersSortTheSecondLevelAlphabetically)
{
    AddTask("UID:b\nSUMMARY:Bravo\nPRIORITY:1");
    AddTask("UID:a\nSUMMARY:Alpha\nPRIORITY:2");
    m_Options.primaryOrder = TODOLIST_SORT_BY_PRIORITY;
    m_Options.secondaryOrder = TODOLIST_SORT_BY_PRIORITY;
    EXPECT_EQ(Build(), (Lines{"[High Priority]", "a", "b"}));
}

// A text order on the second level reads leading numbers, folds case and places empty
// values as on the first, whichever text it is made from.
TEST_F(TodoListBuildTest, SecondLevelTextOrdersPlaceEmptyValuesAsTheFirstLevelDoes)
{
    AddTask("UID:beta\nSUMMARY:Beta\nLOCATION:Beta\nCATEGORIES:Beta\nPRIORITY:1");
    AddTask("UID:none\nSUMMARY:\nPRIORITY:1");
    AddTask("UID:two\nSUMMARY:2 x\nLOCATION:2 x\nCATEGORIES:2 x\nPRIORITY:1");
    AddTask("UID:alpha\nSUMMARY:alpha\nLOCATION:alpha\nCATEGORIES:alpha\nPRIORITY:1");
    m_Options.primaryOrder = TODOLIST_SORT_BY_PRIORITY;
    m_Options.showDueTime = false;
    const PlacementCase cases[] = {
        {"plain", false, false, {"[High Priority]", "alpha", "beta", "none", "two"}},
        {"empty at top", true, false, {"[High Priority]", "none", "alpha", "beta", "two"}},
        {"reversed", false, true, {"[High Priority]", "two", "none", "beta", "alpha"}},
    };
    for (eTodoListSorting order : {TODOLIST_SORT_ALPHABETICALLY, TODOLIST_SORT_BY_LOCATION, TODOLIST_SORT_BY_CATEGORY})
        for (const PlacementCase& c : cases)
        {
            SCOPED_TRACE(testing::Message() << order << " " << c.name);
            m_Options.secondaryOrder = order;
            m_Options.emptyAtTop = c.emptyAtTop;
            m_Options.reverseSecondary = c.reverse;
            EXPECT_EQ(Build(), c.expected);
        }
}

TEST_F(TodoListBuildTest, CustomOrderFollowsPositionsOnEachLevel)
{
    AddTask("UID:p\nSUMMARY:p\nX-TOSKAVELIN-TASK-POSITION:300");
    AddTask("UID:q\nSUMMARY:q\nX-TOSKAVELIN-TASK-POSITION:100");
    AddTask("UID:c2\nSUMMARY:c2\nRELATED-TO:p\nX-TOSKAVELIN-TASK-POSITION:20");
    AddTask("UID:c1\nSUMMARY:c1\nRELATED-TO:p\nX-TOSKAVELIN-TASK-POSITION:10");
    m_Options.primaryOrder = TODOLIST_SORT_CUSTOM;
    EXPECT_EQ(Build(), (Lines{"[]", "q", "p", "  c1", "  c2"}));
}

TEST_F(TodoListBuildTest, SubTasksHangUnderTheirParentsUnlessAParentIsHiddenOrCollapsed)
{
    AddTask("UID:grandchild\nSUMMARY:3\nRELATED-TO:child");
    AddTask("UID:child\nSUMMARY:2\nRELATED-TO:root");
    AddTask("UID:root\nSUMMARY:1");
    AddTask("UID:done\nSUMMARY:4\nSTATUS:COMPLETED");
    AddTask("UID:orphan\nSUMMARY:5\nRELATED-TO:done");
    EXPECT_EQ(Build(), (Lines{"[]", "root", "  child", "    grandchild", "done", "  orphan"}));

    m_Options.hideCompleted = true;
    EXPECT_EQ(Build(), (Lines{"[]", "root", "  child", "    grandchild"}));

    m_Collapsed.insert("child");
    EXPECT_EQ(Build(), (Lines{"[]", "root", "  child"}));
    m_Collapsed = {"root"};
    EXPECT_EQ(Build(), (Lines{"[]", "root"}));

    CTodoListBuilder builder = Builder();
    EXPECT_EQ(builder.GetItemState("root"), TODOLIST_ITEM_STATE_COLLAPSED);
    EXPECT_EQ(builder.GetItemState("child"), TODOLIST_ITEM_STATE_EXPANDED);
    EXPECT_EQ(builder.GetItemState("grandchild"), TODOLIST_ITEM_STATE_NOSUBTASKS);
}

// Enough parents, sub-tasks and distinct values that the build's lookup tables grow while
// they are filled.
TEST_F(TodoListBuildTest, ManyParentsEachKeepTheirOwnSubTasks)
{
    Lines expected;
    for (int i = 0; i < 40; ++i)
    {
        const std::string parent = "p" + std::to_string(100 + i), child = "c" + std::to_string(100 + i);
        AddTask("UID:" + parent + "\nSUMMARY:" + parent + "\nLOCATION:" + parent);
        AddTask("UID:" + child + "\nSUMMARY:" + child + "\nLOCATION:" + child + "\nRELATED-TO:" + parent);
        expected.insert(expected.end(), {"[" + parent + "]", parent, "  " + child});
    }
    AddTask("UID:lone\nSUMMARY:zz");
    expected.insert(expected.end(), {"[No location]", "lone"});
    m_Options.primaryOrder = TODOLIST_SORT_BY_LOCATION;
    EXPECT_EQ(Build(), expected);
    CTodoListBuilder builder = Builder();
    for (int i = 0; i < 40; ++i)
    {
        EXPECT_EQ(builder.GetItemState("p" + std::to_string(100 + i)), TODOLIST_ITEM_STATE_EXPANDED) << i;
        EXPECT_EQ(builder.GetItemState("c" + std::to_string(100 + i)), TODOLIST_ITEM_STATE_NOSUBTASKS) << i;
    }
    EXPECT_EQ(builder.GetItemState("lone"), TODOLIST_ITEM_STATE_NOSUBTASKS);
}

// A task listed in several groups (by category or calendar) is the parent of its sub-tasks in
// its first entry only, and a sub-task listed in several groups hangs there with each of its
// entries; the build keeps what the tree reads of each task beside every one of its entries.
TEST_F(TodoListBuildTest, SubTasksHangUnderTheFirstEntryOfAParentListedInSeveralGroups)
{
    AddTask("UID:p\nSUMMARY:p\nCATEGORIES:Work\nCATEGORIES:Home", {"Tasks", "Office"});
    AddTask("UID:c1\nSUMMARY:c1\nRELATED-TO:p\nCATEGORIES:Errands");
    AddTask("UID:c2\nSUMMARY:c2\nRELATED-TO:p\nCATEGORIES:Work\nCATEGORIES:Home", {"Tasks", "Office"});
    AddTask("UID:g\nSUMMARY:g\nRELATED-TO:c2");
    AddTask("UID:q\nSUMMARY:q\nCATEGORIES:Home");
    struct Case
    {
        eTodoListSorting order;
        std::set<std::string> collapsed;
        Lines expected;
    };
    const Case cases[] = {
        {TODOLIST_SORT_BY_CATEGORY, {}, {"[Home]", "p", "  c1", "  c2", "    g", "  c2", "q", "[Work]", "p"}},
        {TODOLIST_SORT_BY_CATEGORY, {"c2"}, {"[Home]", "p", "  c1", "  c2", "  c2", "q", "[Work]", "p"}},
        {TODOLIST_SORT_BY_CATEGORY, {"p"}, {"[Home]", "p", "q", "[Work]", "p"}},
        {TODOLIST_SORT_BY_CALENDAR, {}, {"[Office]", "p", "  c2", "    g", "  c1", "  c2", "[Tasks]", "p", "q"}},
        {TODOLIST_SORT_ALPHABETICALLY, {}, {"[]", "p", "  c1", "  c2", "    g", "q"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.order << " collapsed " << c.collapsed.size());
        m_Options.primaryOrder = c.order;
        m_Options.secondaryOrder = TODOLIST_SORT_ALPHABETICALLY;
        m_Collapsed = c.collapsed;
        EXPECT_EQ(Build(), c.expected);
    }
}

TEST_F(TodoListBuildTest, ACycleOfParentsIsShownOnceAtTheTopLevel)
{
    AddTask("UID:a\nSUMMARY:a\nRELATED-TO:b\nPRIORITY:1");
    AddTask("UID:b\nSUMMARY:b\nRELATED-TO:a\nPRIORITY:9");
    AddTask("UID:self\nSUMMARY:s\nRELATED-TO:self");
    AddTask("UID:hang\nSUMMARY:h\nRELATED-TO:a\nPRIORITY:5");
    EXPECT_EQ(Build(), (Lines{"[]", "a", "  hang", "b", "self"}));
    // Tasks on a cycle name a parent, yet stand at the top level: each heads its own group.
    m_Options.primaryOrder = TODOLIST_SORT_BY_PRIORITY;
    EXPECT_EQ(Build(), (Lines{"[High Priority]", "a", "  hang", "[Low Priority]", "b", "[No Priority]", "self"}));
}

// With debug lines on, the build also makes the entries of tasks that are not shown (their
// lines count them); what it shows is the same, and each line names the entry's place.
TEST_F(TodoListBuildTest, DebugLinesNameEachEntrysPlaceInTheTree)
{
    AddTask("UID:root\nSUMMARY:root");
    AddTask("UID:child\nSUMMARY:child\nRELATED-TO:root");
    AddTask("UID:grandchild\nSUMMARY:grandchild\nRELATED-TO:child");
    AddTask("UID:lost\nSUMMARY:lost\nRELATED-TO:gone");
    AddTask("UID:under\nSUMMARY:under\nRELATED-TO:lost");
    AddTask("UID:a\nSUMMARY:a\nRELATED-TO:b");
    AddTask("UID:b\nSUMMARY:b\nRELATED-TO:a");
    m_Collapsed = {"child"};
    m_Options.primaryOrder = TODOLIST_SORT_BY_CATEGORY;
    const Lines quiet = Build();
    EXPECT_EQ(quiet, (Lines{"[No category]", "a", "b", "root", "  child"}));

    CLogCapture log(0x1F);
    EXPECT_EQ(Build(), quiet);
    log.Flush();
    // The entry of each task by its line "Task: uid (index - position) ...".
    std::map<std::string, int> entry;
    for (const wxString& line : log.Lines())
    {
        const int start = line.Find("Task: ");
        if (start == wxNOT_FOUND)
            continue;
        const wxString after = line.Mid(static_cast<size_t>(start) + 6);
        const wxString uid = after.BeforeFirst(' ');
        long index = -1;
        if (after.AfterFirst(' ').StartsWith("(") && after.AfterFirst('(').BeforeFirst(' ').ToLong(&index))
            entry[uid.ToStdString()] = static_cast<int>(index);
    }
    ASSERT_EQ(entry.size(), 6u) << log.All();   // all but the collapsed parent's sub-task
    EXPECT_TRUE(log.Contains("\"root\" has no parent.")) << log.All();
    EXPECT_TRUE(log.Contains("Task: grandchild \"grandchild\" has collapsed parent child.")) << log.All();
    EXPECT_TRUE(log.Contains(wxString::Format("Task at %d was moved to child of item %d", entry["child"], entry["root"])))
        << log.All();
    for (const char* gone : {"lost", "under"})
        EXPECT_TRUE(log.Contains(wxString::Format("The parent for task at %d was not found.", entry[gone])))
            << gone << "\n" << log.All();
    for (const char* cycle : {"a", "b"})
        EXPECT_TRUE(log.Contains(wxString::Format("Task at %d is its own ancestor and stays at the top level.", entry[cycle])))
            << cycle << "\n" << log.All();
    // One line per entry, the gone tasks' included, and distinct indexes.
    EXPECT_EQ(log.Count("Task: "), 7) << log.All();
    std::set<int> indexes;
    for (const auto& [uid, index] : entry)
        indexes.insert(index);
    EXPECT_EQ(indexes.size(), entry.size()) << log.All();
}

// Each level of a build, the top one, a parent's many sub-tasks and a parent's few, is in the
// order of the entries' own comparison, equal entries in the order the store gives their tasks.
TEST_F(TodoListBuildTest, EveryLevelFollowsTheEntriesOwnOrderForEveryOrderAndFlag)
{
    std::mt19937 random(11);
    const char* const summaries[] = {"a", "B", "b", "10 x", "9 y", "call", "Call"};
    const char* const places[] = {"Desk", "desk", "Room", "", "2 Hall"};
    const char* const statuses[] = {"NEEDS-ACTION", "IN-PROCESS", "COMPLETED", "CANCELLED", ""};
    const char* const categories[] = {"Work", "Home", "2 Calls", ""};
    auto task = [&](const std::string& uid, const std::string& parent) {
        std::string lines = "UID:" + uid + "\nSUMMARY:" + summaries[random() % 7];
        if (!parent.empty())
            lines += "\nRELATED-TO:" + parent;
        if (random() % 4 != 0)
            lines += "\nDUE:2026061" + std::to_string(random() % 3 + 4) + "T1" + std::to_string(random() % 2) + "0000";
        if (random() % 2 == 0)
            lines += "\nDTSTART:2026060" + std::to_string(random() % 3 + 1) + "T080000";
        if (const char* place = places[random() % 5]; *place)
            lines += std::string("\nLOCATION:") + place;
        if (const char* status = statuses[random() % 5]; *status)
            lines += std::string("\nSTATUS:") + status;
        if (const char* category = categories[random() % 4]; *category)
            lines += std::string("\nCATEGORIES:") + category;
        lines += "\nPRIORITY:" + std::to_string(random() % 10);
        if (random() % 3 != 0)
            lines += "\nX-TOSKAVELIN-TASK-POSITION:" + std::to_string(random() % 4 * 100);
        AddTask(lines, {random() % 2 ? "Tasks" : "Other"});
    };
    for (int i = 0; i < 30; ++i)
        task("t" + std::to_string(i), "");
    task("many", "");
    for (int i = 0; i < 20; ++i)
        task("m" + std::to_string(i), "many");
    task("deep", "m3");
    task("few", "");
    for (int i = 0; i < 3; ++i)
        task("f" + std::to_string(i), "few");
    // The store's order of the tasks, which equal entries keep.
    CComponentArray stored;
    ComponentFilter filter;
    (void)m_Store.GetComponent(stored, wxDateTime(), COMPONENT_QUERY_TODOS, &filter);
    std::map<const CalendarComponent*, size_t> place;
    for (size_t i = 0; i < stored.size(); ++i)
        place[stored[i]] = i;
    std::function<void(const CSortableTodoItemArray&, size_t&)> check = [&](const CSortableTodoItemArray& level,
                                                                             size_t& entries) {
        for (size_t i = 0; i < level.size(); ++i)
        {
            ++entries;
            check(level[i]->children, entries);
            if (i == 0)
                continue;
            const SortableTodoItem& a = *level[i - 1];
            const SortableTodoItem& b = *level[i];
            const int order = SortSortableTodoItem(a, b);
            ASSERT_LE(order, 0) << a.text << " | " << b.text;
            if (order == 0)
            {
                ASSERT_LT(place[a.component], place[b.component]) << a.text << " | " << b.text;
            }
        }
    };
    for (int primary = 0; primary < TODOLIST_SORT_LAST; ++primary)
        for (int secondary = 0; secondary < TODOLIST_SORT_LAST; ++secondary)
            for (int flags = 0; flags < 8; ++flags)
            {
                SCOPED_TRACE(testing::Message() << primary << " " << secondary << " " << flags);
                m_Options.primaryOrder = static_cast<eTodoListSorting>(primary);
                m_Options.secondaryOrder = static_cast<eTodoListSorting>(secondary);
                m_Options.reversePrimary = flags & 1;
                m_Options.reverseSecondary = flags & 2;
                m_Options.emptyAtTop = flags & 4;
                CSortableTodoItemArray items;
                Builder().Build(items);
                size_t entries = 0;
                check(items, entries);
                // Every task once, or once per category or calendar when listed by them.
                const bool listed = primary == TODOLIST_SORT_BY_CATEGORY || primary == TODOLIST_SORT_BY_CALENDAR;
                if (!listed)
                    ASSERT_EQ(entries, stored.size());
                else
                    ASSERT_GE(entries, stored.size());
            }
}

TEST_F(TodoListBuildTest, SortingIsStable)
{
    for (int i = 0; i < 40; ++i)
        AddTask("UID:t" + std::to_string(i) + "\nSUMMARY:same\nPRIORITY:5");
    CComponentArray stored;
    (void)m_Store.GetComponent(stored, wxDateTime(), COMPONENT_QUERY_TODOS, nullptr);
    Lines expected{"[Medium Priority]"};
    for (CalendarComponent* task : stored)
        expected.push_back(icalcomponent_get_uid(task->component));
    m_Options.primaryOrder = TODOLIST_SORT_BY_PRIORITY;
    m_Options.secondaryOrder = TODOLIST_SORT_BY_LOCATION;
    EXPECT_EQ(Build(), expected);
}

// A level of many entries by category or calendar is sorted on the numbers the build gives
// its values: values that differ only in case still share a group, tasks in it keep the
// store's order, a leading number counts as a number, and the entries without a category go
// where their empty value sorts.
TEST_F(TodoListBuildTest, ManyEntriesByCategoryOrCalendarSortByTheirValues)
{
    const std::string values[] = {"Work", "home", "WORK", "", "10 x", "9 y"};
    for (int i = 0; i < 24; ++i)
    {
        const std::string& value = values[i % 6];
        const std::string uid = "t" + std::to_string(i);
        AddTask("UID:" + uid + "\nSUMMARY:" + uid + (value.empty() ? "" : "\nCATEGORIES:" + value),
                {value.empty() ? "Work" : value});
    }
    CComponentArray stored;
    (void)m_Store.GetComponent(stored, wxDateTime(), COMPONENT_QUERY_TODOS, nullptr);
    // The groups by the value index of their tasks, and the headers they show.
    auto lines = [&](const std::vector<std::vector<int>>& groups, const std::vector<std::string>& headers) {
        Lines expected;
        for (size_t g = 0; g < groups.size(); ++g)
        {
            expected.push_back("[" + headers[g] + "]");
            for (CalendarComponent* task : stored)
            {
                const int index = std::stoi(icalcomponent_get_uid(task->component) + 1) % 6;
                if (std::find(groups[g].begin(), groups[g].end(), index) != groups[g].end())
                    expected.push_back(icalcomponent_get_uid(task->component));
            }
        }
        return expected;
    };
    // A group shows the header of its first entry.
    auto firstOf = [&](std::initializer_list<int> group) {
        for (CalendarComponent* task : stored)
        {
            const int index = std::stoi(icalcomponent_get_uid(task->component) + 1) % 6;
            if (std::find(group.begin(), group.end(), index) != group.end())
                return values[index].empty() ? std::string("Work") : values[index];
        }
        return std::string();
    };
    m_Options.secondaryOrder = TODOLIST_SORT_BY_STATUS;   // all alike: the first level decides
    m_Options.primaryOrder = TODOLIST_SORT_BY_CATEGORY;
    const std::string work = firstOf({0, 2});
    EXPECT_EQ(Build(), lines({{1}, {0, 2}, {3}, {5}, {4}}, {"home", work, "No category", "9 y", "10 x"}));
    m_Options.emptyAtTop = true;
    EXPECT_EQ(Build(), lines({{3}, {1}, {0, 2}, {5}, {4}}, {"No category", "home", work, "9 y", "10 x"}));
    m_Options.emptyAtTop = false;
    m_Options.reversePrimary = true;
    EXPECT_EQ(Build(), lines({{4}, {5}, {3}, {0, 2}, {1}}, {"10 x", "9 y", "No category", work, "home"}));
    // By calendar the tasks without a category are in "Work".
    m_Options.reversePrimary = false;
    m_Options.primaryOrder = TODOLIST_SORT_BY_CALENDAR;
    const std::string calendar = firstOf({0, 2, 3});
    EXPECT_EQ(Build(), lines({{1}, {0, 2, 3}, {5}, {4}}, {"home", calendar, "9 y", "10 x"}));
}

// ---- Values the store keeps for the list ---------------------------------------------------

// The store keeps what the list reads of each task with its record; every change through the
// store's own paths must show in the next build, and texts that count from today follow the
// clock, not the moment the task was filed.
TEST_F(TodoListBuildTest, ChangesThroughTheStoreShowInTheNextBuild)
{
    AddTask("UID:p\nSUMMARY:Parent");
    AddTask("UID:t\nSUMMARY:Old\nLOCATION:Desk\nDUE:20260620T100000");
    AddTask("UID:r\nSUMMARY:Weekly\nDUE:20260610T100000\nRRULE:FREQ=WEEKLY");
    m_Options.primaryOrder = TODOLIST_SORT_BY_STATUS;
    m_Options.secondaryOrder = TODOLIST_SORT_BY_DUE_DATE;
    struct Row
    {
        std::string text, parent;
        long long statusGroup;   // 0 needs action, 1 in progress
        wxDateTime due;
    };
    auto rows = [this]() {
        CSortableTodoItemArray items;
        Builder().Build(items);
        std::map<std::string, Row> found;
        std::function<void(const SortableTodoItem&)> visit = [&](const SortableTodoItem& item) {
            found[icalcomponent_get_uid(item.component->component)] = {
                item.text.ToStdString(), item.parent ? icalcomponent_get_uid(item.parent->component->component) : "",
                item.primary.number, item.secondary.date};
            for (const auto& child : item.children)
                visit(*child);
        };
        for (const auto& item : items)
            visit(*item);
        return found;
    };
    auto restage = [this](const char* uid, int flags, const std::function<void(icalcomponent*)>& change) {
        CalendarComponent* stored = m_Store.GetComponent(uid);
        ASSERT_NE(stored, nullptr);
        icalcomponent* copy = icalcomponent_new_clone(stored->component);
        change(copy);
        ASSERT_TRUE(m_Store.AddComponent(copy, stored->handlers, flags));
        bool success = false;
        (void)m_Store.FlushComponents(success);
    };
    const wxDateTime june20(20, wxDateTime::Jun, 2026, 10, 0, 0);
    std::map<std::string, Row> before = rows();
    // Due texts name the day in the settings' one date form, near days too.
    auto due = [](const wxDateTime& day) { return "[Due " + CUtil::FormatDate(day, false).ToStdString() + "]"; };
    EXPECT_EQ(before["t"].text, "Old (Desk) " + due(june20));
    EXPECT_EQ(before["t"].statusGroup, 0);
    EXPECT_EQ(before["t"].due, june20);
    EXPECT_EQ(before["r"].due, wxDateTime(10, wxDateTime::Jun, 2026, 10, 0, 0));

    // An edit: summary, location, status, due and parent at once.
    restage("t", ADD_WRITE | ADD_OVERWRITE, [](icalcomponent* task) {
        icalcomponent_set_summary(task, "New");
        CUtil::SetProperty(task, ICAL_LOCATION_PROPERTY, wxString("Room"));
        CCalendarManager::SetComponentStatus(task, ICAL_STATUS_INPROCESS, 40, wxDateTime(), nullptr);
        icalcomponent_set_due(task, icaltime_from_string("20260616T090000"));
        icalcomponent_add_property(task, icalproperty_new_relatedto("p"));
    });
    // Completing the current occurrence of a repeating task moves its due on a week.
    restage("r", ADD_WRITE | ADD_OVERWRITE, [](icalcomponent* task) {
        CCalendarManager::SetComponentStatus(task, ICAL_STATUS_COMPLETED, 0, wxDateTime(), nullptr);
    });
    std::map<std::string, Row> after = rows();
    EXPECT_EQ(after["t"].text, "New (Room) " + due(wxDateTime(16, wxDateTime::Jun, 2026)));
    EXPECT_EQ(after["t"].statusGroup, 1);
    EXPECT_EQ(after["t"].parent, "p");
    EXPECT_EQ(after["t"].due, wxDateTime(16, wxDateTime::Jun, 2026, 9, 0, 0));
    EXPECT_EQ(after["r"].due, wxDateTime(17, wxDateTime::Jun, 2026, 10, 0, 0));
    EXPECT_EQ(after["r"].statusGroup, 0);

    // A day later the same stored task is due today: the text stays.
    m_Now += wxDateSpan::Day();
    m_Clock.Set(m_Now);
    EXPECT_EQ(rows()["t"].text, "New (Room) " + due(wxDateTime(16, wxDateTime::Jun, 2026)));

    // A deleted task is gone.
    restage("t", ADD_DELETE, [](icalcomponent*) {});
    EXPECT_EQ(rows().count("t"), 0u);
}

// A build makes its entries in those of the former build it is handed (as the list hands it
// its last one): every field must be what a build into an empty array gives, whatever the
// former build had set (other orders, headers, sub-tasks, due states, more or fewer entries).
TEST_F(TodoListBuildTest, ABuildIntoAFormerBuildsEntriesGivesWhatABuildIntoNoneGives)
{
    std::function<void(const SortableTodoItem&, std::string&)> describe = [&](const SortableTodoItem& item,
                                                                              std::string& out) {
        auto value = [](const TodoSortValue& v) {
            return "{" + v.folded.ToStdString() + "|" + std::to_string(v.number) + "|" +
                   (v.date.IsValid() ? std::to_string(v.date.GetValue().GetValue()) : std::string("-")) + "}";
        };
        out += std::string(icalcomponent_get_uid(item.component->component)) + " h=" + item.header.ToStdString() +
               " t=" + item.text.ToStdString() + " o=" + std::to_string(item.primaryOrder) + "/" +
               std::to_string(item.secondaryOrder) + " p=" + value(item.primary) + " s=" + value(item.secondary) +
               " u=" + item.userData.GetType().ToStdString() + ":" +
               (item.userData.IsNull() ? std::string() : item.userData.MakeString().ToStdString()) +
               " f=" + (item.facts ? "1" : "0") + " d=" +
               (item.due.IsValid() ? std::to_string(item.due.GetValue().GetValue()) : std::string("-")) +
               " b=" + std::to_string(item.bOverdue) + std::to_string(item.bReversePrimary) +
               std::to_string(item.bReverseSecondary) + std::to_string(item.bEmptyAtTop) + " parent=" +
               (item.parent ? icalcomponent_get_uid(item.parent->component->component) : "") + " (";
        for (const auto& child : item.children)
        {
            EXPECT_EQ(child->parent, &item);
            describe(*child, out);
        }
        out += ")\n";
    };
    auto dump = [&](const CSortableTodoItemArray& items) {
        std::string out;
        for (const auto& item : items)
            describe(*item, out);
        return out;
    };
    AddTask("UID:p\nSUMMARY:Parent task with a long summary\nCATEGORIES:Work\nCATEGORIES:Home\nLOCATION:Desk\n"
            "PRIORITY:1\nDUE:20260614T150000\nSTATUS:IN-PROCESS");
    AddTask("UID:c\nSUMMARY:12 child\nRELATED-TO:p\nCATEGORIES:Errands\nDTSTART:20260610T080000");
    AddTask("UID:g\nSUMMARY:Grandchild\nRELATED-TO:c\nDUE:20260616T090000\nX-TOSKAVELIN-TASK-POSITION:7");
    AddTask("UID:x\nSUMMARY:x\nSTATUS:COMPLETED", {"Tasks", "Other"});
    AddTask("UID:y\nSUMMARY:Y [Due]\nLOCATION:Room\nPRIORITY:6");
    struct Options
    {
        eTodoListSorting primary, secondary;
        bool reverse, emptyAtTop;
        std::set<std::string> collapsed;
    };
    const Options options[] = {
        {TODOLIST_SORT_BY_CATEGORY, TODOLIST_SORT_BY_DUE_DATE, true, true, {}},
        {TODOLIST_SORT_ALPHABETICALLY, TODOLIST_SORT_ALPHABETICALLY, false, false, {"p"}},
        {TODOLIST_SORT_BY_STATUS, TODOLIST_SORT_BY_LOCATION, false, true, {}},
        {TODOLIST_SORT_BY_CALENDAR, TODOLIST_SORT_BY_CATEGORY, true, false, {"c"}},
        {TODOLIST_SORT_BY_START_DATE, TODOLIST_SORT_CUSTOM, false, false, {}},
        {TODOLIST_SORT_BY_LOCATION, TODOLIST_SORT_BY_PRIORITY, true, true, {}},
    };
    auto use = [this](const Options& o) {
        m_Options.primaryOrder = o.primary;
        m_Options.secondaryOrder = o.secondary;
        m_Options.reversePrimary = o.reverse;
        m_Options.reverseSecondary = !o.reverse;
        m_Options.emptyAtTop = o.emptyAtTop;
        m_Collapsed = o.collapsed;
    };
    for (const Options& former : options)
        for (const Options& next : options)
        {
            SCOPED_TRACE(testing::Message() << former.primary << " then " << next.primary);
            use(former);
            CSortableTodoItemArray items;
            Builder().Build(items);
            // The list marks each row's due state.
            std::function<void(SortableTodoItem&)> mark = [&](SortableTodoItem& item) {
                CTodoListBuilder::ChooseRowKind(item.component, TODOLIST_ITEM_STATE_NORMAL, m_Now,
                                                [](int) { return true; }, item.due, item.bOverdue);
                for (auto& child : item.children)
                    mark(*child);
            };
            for (auto& item : items)
                mark(*item);
            use(next);
            Builder().Build(items);
            CSortableTodoItemArray fresh;
            Builder().Build(fresh);
            EXPECT_EQ(dump(items), dump(fresh));
        }
}

// ---- Row kinds and due states ---------------------------------------------------------------

TEST_F(TodoListBuildTest, RowKindFollowsStateAndFallsBackToWhatTheSkinHas)
{
    AddTask("UID:later\nSUMMARY:a\nDUE:20260615T150000");
    AddTask("UID:earlier\nSUMMARY:b\nDUE:20260615T090000");
    AddTask("UID:allday\nSUMMARY:c\nDUE;VALUE=DATE:20260615");
    AddTask("UID:done\nSUMMARY:d\nSTATUS:COMPLETED\nPRIORITY:2\nDUE:20260601T090000");
    AddTask("UID:p5\nSUMMARY:e\nPRIORITY:5");
    AddTask("UID:plain\nSUMMARY:f");
    const std::vector<int> all = [] {
        std::vector<int> kinds;
        for (int k = 0; k < TODOLIST_ITEM_LAST; ++k)
            kinds.push_back(k);
        return kinds;
    }();
    struct Case
    {
        const char* uid;
        std::vector<int> templates;
        int expected;
        bool overdue;
    } cases[] = {
        {"later", all, TODOLIST_ITEM_DUE_TODAY_ITEM_NOSUBTASKS, true},
        {"earlier", all, TODOLIST_ITEM_OVERDUE_ITEM_NOSUBTASKS, true},
        // Overdue without an overdue template: the plain row, still marked as overdue.
        {"earlier", {TODOLIST_ITEM_ITEM, TODOLIST_ITEM_DUE_TODAY_ITEM}, TODOLIST_ITEM_ITEM, true},
        {"allday", all, TODOLIST_ITEM_DUE_TODAY_ITEM_NOSUBTASKS, true},
        {"done", all, TODOLIST_ITEM_COMPLETED_ITEM_NOSUBTASKS, false},
        {"done", {TODOLIST_ITEM_ITEM, TODOLIST_ITEM_HIGH_PRIORITY_ITEM}, TODOLIST_ITEM_HIGH_PRIORITY_ITEM, false},
        {"p5", {TODOLIST_ITEM_ITEM, TODOLIST_ITEM_MEDIUM_PRIORITY_ITEM}, TODOLIST_ITEM_MEDIUM_PRIORITY_ITEM, false},
        {"plain", {TODOLIST_ITEM_HEADER}, -1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.uid);
        auto has = [&](int kind) { return std::find(c.templates.begin(), c.templates.end(), kind) != c.templates.end(); };
        wxDateTime due;
        bool overdue = true;
        EXPECT_EQ(CTodoListBuilder::ChooseRowKind(m_Store.GetComponent(c.uid), TODOLIST_ITEM_STATE_NOSUBTASKS, m_Now,
                                                  has, due, overdue),
                  c.expected);
        EXPECT_EQ(overdue, c.overdue);
        if (std::string(c.uid) == "done")
        {
            EXPECT_FALSE(due.IsValid());
        }
    }
}

TEST_F(TodoListBuildTest, ATaskThatFallsDueWhileShownIsFound)
{
    AddTask("UID:today\nSUMMARY:a\nDUE:20260615T130000");
    AddTask("UID:soon\nSUMMARY:a\nDUE:20260616T090000");
    AddTask("UID:past\nSUMMARY:b\nDUE:20260614T130000");
    CSortableTodoItemArray items;
    Builder().Build(items);
    // The rows mark what was due when they were made: a task due later today already counts.
    for (auto& item : items)
    {
        auto has = [](int) { return true; };
        CTodoListBuilder::ChooseRowKind(item->component, TODOLIST_ITEM_STATE_NOSUBTASKS, m_Now, has, item->due,
                                        item->bOverdue);
    }
    EXPECT_EQ(CTodoListBuilder::FindNewlyDue(items, m_Now + wxTimeSpan::Hours(2)), nullptr);
    const SortableTodoItem* due = CTodoListBuilder::FindNewlyDue(items, m_Now + wxTimeSpan::Hours(22));
    ASSERT_NE(due, nullptr);
    EXPECT_STREQ(icalcomponent_get_uid(due->component->component), "soon");
}

// Sorts flat entries with SortArray and expects the order a stable sort by the entries' own
// comparison gives (the entries are told apart by their headers).
void ExpectTheEntriesOwnOrder(CSortableTodoItemArray& entries)
{
    CSortableTodoItemArray plain;
    for (const auto& entry : entries)
        plain.push_back(entry->CopyFlat());
    std::stable_sort(plain.begin(), plain.end(),
                     [](const auto& a, const auto& b) { return SortSortableTodoItem(*a, *b) < 0; });
    CTodoListBuilder::SortArray(entries);
    std::vector<wxString> fastOrder, plainOrder;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        fastOrder.push_back(entries[i]->header);
        plainOrder.push_back(plain[i]->header);
    }
    EXPECT_EQ(fastOrder, plainOrder);
}

// A level of a build is sorted on numbers made from the entries' values, or from the numbers a
// build gave them; the result must be the entries' own comparison, stable, for every order and
// flag.
TEST(TodoSortArrayTest, TheFastOrderIsTheEntriesOwnOrder)
{
    // Keys pack more characters of a level whose texts are all plain ASCII: one table has
    // other letters, the other none; both share their first characters beyond what a key packs.
    const std::vector<wxString> tables[] = {
        {"", "b", "B", "a", "10 x", "9 y", " 9 y", "-3", L"Ä", L"ä", "z", "call bob", "Call Bo", "call bobby",
         "call b\x01", "call b", "call boB 2", "calm", L"é1", L"ö0"},
        {"", "b", "B", "10 x", "9 y", "-3", "call write 12 (office)", "Call Write 12 (Office) [x]",
         "call write 12 (office", "call write 12 (officd", "call write 12 (offic\x7f", "call write 12", "call write 1",
         "call write 12 (office) [due today]", "call write 2", "call w", "call"},
    };
    const wxDateTime day(1, wxDateTime::Mar, 2026, 8, 0, 0);
    std::mt19937 random(7);
    for (const std::vector<wxString>& texts : tables)
    {
        for (int primary = 0; primary < TODOLIST_SORT_LAST; ++primary)
            for (int secondary = 0; secondary < TODOLIST_SORT_LAST; ++secondary)
                for (int flags = 0; flags < 16; ++flags)
                {
                    SCOPED_TRACE(testing::Message() << primary << " " << secondary << " " << flags);
                    CSortableTodoItemArray entries;
                    for (int i = 0; i < 40; ++i)
                    {
                        auto entry = std::make_unique<SortableTodoItem>();
                        entry->primaryOrder = static_cast<eTodoListSorting>(primary);
                        entry->secondaryOrder = static_cast<eTodoListSorting>(secondary);
                        entry->bReversePrimary = flags & 1;
                        entry->bReverseSecondary = flags & 2;
                        entry->bEmptyAtTop = flags & 4;
                        for (TodoSortValue* value : {&entry->primary, &entry->secondary})
                        {
                            // Folded by the locale or as plain ASCII, which gives the same.
                            const size_t pick = random() % texts.size();
                            const wxString& text = texts[pick];
                            // The numbers a build gives its values, one per text of the table:
                            // texts that fold alike have numbers of their own and still tie.
                            if (value == &entry->primary && (flags & 8))
                                entry->primaryNumber = static_cast<unsigned>(pick + 1);
                            value->SetFolded(text, random() % 2 == 0);
                            // A text's number is its leading integer; the numbers of the
                            // number orders are picked.
                            const long long number = static_cast<long long>(random() % 4);
                            const int order = value == &entry->primary ? primary : secondary;
                            if (order == TODOLIST_SORT_BY_STATUS || order == TODOLIST_SORT_BY_PRIORITY ||
                                order == TODOLIST_SORT_CUSTOM)
                                value->number = number;
                            if (random() % 4 != 0)
                                value->date = day + wxTimeSpan::Hours(static_cast<long>(random() % 5));
                        }
                        entry->header = wxString::Format("%d", i);
                        entries.push_back(std::move(entry));
                    }
                    ExpectTheEntriesOwnOrder(entries);
                    if (HasFailure())
                        return;
                }
    }
}

// A long level of number and date orders is sorted on the digits of its numbers: the result
// must still be the entries' own comparison, stable, with values missing, reversed levels and
// numbers from the whole range.
TEST(TodoSortArrayTest, ALongLevelSortsAsTheEntriesOwnOrder)
{
    const eTodoListSorting orders[] = {TODOLIST_SORT_BY_STATUS, TODOLIST_SORT_BY_PRIORITY, TODOLIST_SORT_CUSTOM,
                                       TODOLIST_SORT_BY_DUE_DATE, TODOLIST_SORT_BY_START_DATE};
    const wxDateTime day(1, wxDateTime::Mar, 2026, 8, 0, 0);
    std::mt19937 random(11);
    for (eTodoListSorting primary : orders)
        for (eTodoListSorting secondary : orders)
            for (int flags = 0; flags < 8; ++flags)
                for (const bool wide : {false, true})
                {
                    SCOPED_TRACE(testing::Message() << primary << " " << secondary << " " << flags << " " << wide);
                    CSortableTodoItemArray entries;
                    for (int i = 0; i < 1500; ++i)
                    {
                        auto entry = std::make_unique<SortableTodoItem>();
                        entry->primaryOrder = primary;
                        entry->secondaryOrder = secondary;
                        entry->bReversePrimary = flags & 1;
                        entry->bReverseSecondary = flags & 2;
                        entry->bEmptyAtTop = flags & 4;
                        for (TodoSortValue* value : {&entry->primary, &entry->secondary})
                        {
                            // Few values, so that many tie; wide: numbers from the whole range
                            // (positions), which the digit sort leaves to the comparison.
                            value->number = wide ? static_cast<long long>(random()) << 31 ^ random()
                                                 : static_cast<long long>(random() % 7) - 2;
                            if (wide && random() % 3 == 0)
                                value->number = random() % 2 ? LLONG_MAX : LLONG_MIN;
                            if (random() % 4 != 0)
                                value->date = day + wxTimeSpan::Minutes(static_cast<long>(random() % 50) * 15);
                        }
                        entry->header = wxString::Format("%d", i);
                        entries.push_back(std::move(entry));
                    }
                    ExpectTheEntriesOwnOrder(entries);
                    if (HasFailure())
                        return;
                }
}

TEST(TodoSortValueTest, TheAsciiFoldingGivesWhatTheLocaleGives)
{
    ASSERT_TRUE(TodoSortValue::PlainAsciiCase());
    for (const wchar_t* text : {L"", L"Call Bob [Due today]", L"12 ÄÖÜ éÉ ß İı ΣΑΣ", L"@[`{ ~\x7f"})
    {
        TodoSortValue plain, fast;
        plain.SetFolded(text, false);
        fast.SetFolded(text, true);
        EXPECT_EQ(fast.folded, plain.folded);
        EXPECT_EQ(fast.number, plain.number);
    }
}

TEST(TodoListNamesTest, PriorityAndStatusNames)
{
    EXPECT_EQ(CTodoListBuilder::GetPriorityText(0), "None");
    EXPECT_EQ(CTodoListBuilder::GetPriorityText(4), "High");
    EXPECT_EQ(CTodoListBuilder::GetPriorityText(5), "Medium");
    EXPECT_EQ(CTodoListBuilder::GetPriorityText(6), "Low");
    EXPECT_EQ(CTodoListBuilder::GetStatusText(ICAL_STATUS_INPROCESS), "In Progress");
    EXPECT_EQ(CTodoListBuilder::GetStatusText(ICAL_STATUS_TENTATIVE), "None");
    EXPECT_EQ(CTodoListBuilder::GetStatusText(CCalendarManager::c_NoStatus), "None");
    EXPECT_EQ(CTodoListBuilder::GetStatusText(ICAL_STATUS_DELETED), "");
}
}   // namespace

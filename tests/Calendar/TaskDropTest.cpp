// What a dropped task becomes: its new position and previous task, its new parent and group,
// and the one write of the changed task to its calendar.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Application/Calendar/TaskDrop.h"
#include "Application/Calendar/TaskPosition.h"
#include "LogCapture.h"
#include "TaskListFixture.h"

namespace
{
class TaskDropTest : public TaskListFixture
{
protected:
    // Rows from "uid:indent" texts ("" for a header row); every task row's task is stored with
    // the position given in positions (same order, ignored for headers) and the parent of the
    // nearest row above with a lower indent.
    CTaskDrop Rows(const std::vector<std::string>& rows, const std::vector<long long>& positions)
    {
        std::vector<TaskDropRow> dropRows;
        std::vector<std::string> stack;
        for (size_t i = 0; i < rows.size(); ++i)
        {
            TaskDropRow row;
            const std::string& text = rows[i];
            if (!text.empty())
            {
                const size_t colon = text.find(':');
                row.uid = text.substr(0, colon);
                row.indent = std::stoi(text.substr(colon + 1));
                stack.resize(row.indent);
                std::string lines = "UID:" + row.uid.ToStdString() + "\nSUMMARY:" + row.uid.ToStdString() +
                                    "\nX-TOSKAVELIN-TASK-POSITION:" + std::to_string(positions[i]);
                if (row.indent > 0)
                    lines += "\nRELATED-TO:" + stack[row.indent - 1];
                stack.push_back(row.uid.ToStdString());
                if (!m_Store.GetComponent(row.uid))
                    AddTask(lines);
            }
            dropRows.push_back(row);
        }
        return CTaskDrop(m_Store, &m_Config, dropRows);
    }

    std::string Written(const std::string& uid) { return Calendar("Tasks")->m_Written[uid]; }
};

TEST_F(TaskDropTest, NewPositionsAndPreviousTasks)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> rows;
        std::vector<long long> positions;
        const char* dropUid;
        bool after;
        int level;
        long long expected;
        const char* previous;
    } cases[] = {
        {"between, on the lower half of the upper row", {"a:0", "b:0"}, {100, 200}, "a", true, 0, 150, "a"},
        {"between, on the upper half of the lower row", {"a:0", "b:0"}, {100, 200}, "b", false, 0, 150, "a"},
        {"at the end", {"x:0"}, {100, 0}, "x", true, 0, 110, "x"},
        {"at the top", {"x:0"}, {100}, "x", false, 0, 90, ""},
        {"right below a header", {"", "x:0"}, {0, 100}, "x", false, 0, 90, ""},
        {"one level deeper at the end", {"x:0"}, {100}, "x", true, 1, 50, ""},
        {"one level deeper between", {"a:0", "b:0"}, {100, 200}, "a", true, 1, 186, ""},
        {"out of a sub-task at the end", {"p:0", "c:1"}, {1000, 64}, "c", true, 0, 128, "p"},
        {"out of a sub-task between", {"p:0", "c:1", "q:0"}, {1000, 64, 3000}, "c", true, 0, 2000, "c"},
        {"a doubling that would pass 2^63 gives none", {"big:0", "kid:1"}, {1, 4611686018427387904LL}, "kid", true,
         0, 0, "big"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Store.Clear("", true);
        m_Calendars.clear();
        CTaskDrop drop = Rows(c.rows, c.positions);
        wxString previous = "unset";
        previous.clear();
        EXPECT_EQ(drop.CalculateNewPosition(c.dropUid, c.after, c.level, previous), c.expected);
        EXPECT_EQ(previous, c.previous);
    }
}

TEST_F(TaskDropTest, SiblingsAndParentsOfRows)
{
    CTaskDrop drop = Rows({"", "p:0", "c:1", "g:2", "d:1", "q:0"}, {0, 10, 20, 30, 40, 50});
    EXPECT_EQ(drop.FindParentItem(3), 2);
    EXPECT_EQ(drop.FindParentItem(2), 1);
    EXPECT_EQ(drop.FindParentItem(1), -1);
    EXPECT_EQ(drop.FindParentItem(0), -1);
    EXPECT_EQ(drop.FindNextSibling(2), 4);
    EXPECT_EQ(drop.FindNextSibling(1), 5);
    EXPECT_EQ(drop.FindPreviousSibling(4), 2);
    // The header counts as a row of the top level.
    EXPECT_EQ(drop.FindPreviousSibling(1), 0);
    EXPECT_EQ(drop.FindRow(""), 0);

    // A UID with a comma: the parent is found as the list's tree finds it.
    CTaskDrop comma = Rows({"a,b:0", "in:1"}, {60, 70});
    EXPECT_EQ(comma.FindParentItem(1), 0);
}

TEST_F(TaskDropTest, DropLevels)
{
    struct Case
    {
        int dragIndent, dx, parentIndent;
        bool subtasks;
        int expected;
    } cases[] = {
        {0, 40, 0, true, 1},    // two steps right, but at most one below the row above
        {0, 40, 0, false, 0},   // the calendar has no sub-tasks
        {0, 40, -1, true, 0},   // no row above
        {1, -25, 1, true, 0},   // one step left, rounded toward zero
        {0, 19, 0, true, 0},
        {2, 0, 3, true, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTaskDrop::DropLevel(c.dragIndent, c.dx, c.parentIndent, c.subtasks), c.expected)
            << c.dragIndent << " " << c.dx << " " << c.parentIndent;
}

TEST_F(TaskDropTest, NewParents)
{
    CTaskDrop drop = Rows({"a:0", "p:0", "c:1", "g:2"}, {10, 20, 30, 40});
    wxString parent;
    EXPECT_EQ(drop.FindNewParent("a", 1, 0, parent), CTaskDrop::PARENT_ROOT);
    EXPECT_EQ(drop.FindNewParent("a", -1, 1, parent), CTaskDrop::PARENT_ROOT);
    EXPECT_EQ(drop.FindNewParent("a", 1, 1, parent), CTaskDrop::PARENT_SET);
    EXPECT_EQ(parent, "p");
    EXPECT_EQ(drop.FindNewParent("a", 3, 2, parent), CTaskDrop::PARENT_SET);
    EXPECT_EQ(parent, "c");
    EXPECT_EQ(drop.FindNewParent("a", 3, 1, parent), CTaskDrop::PARENT_SET);
    EXPECT_EQ(parent, "p");

    CLogCapture log;
    EXPECT_EQ(drop.FindNewParent("p", 2, 2, parent), CTaskDrop::PARENT_KEEP);
    EXPECT_TRUE(log.Contains("Dropped over child item"));
}

TEST_F(TaskDropTest, ACycleOfParentsInTheDataEndsEveryWalk)
{
    AddTask("UID:a\nSUMMARY:a\nRELATED-TO:b\nX-TOSKAVELIN-TASK-POSITION:100");
    AddTask("UID:b\nSUMMARY:b\nRELATED-TO:a\nX-TOSKAVELIN-TASK-POSITION:200");
    AddTask("UID:x\nSUMMARY:x\nX-TOSKAVELIN-TASK-POSITION:300");
    CTaskDrop drop(m_Store, &m_Config, {{"a", 1, {}}, {"b", 1, {}}, {"x", 0, {}}});
    wxString parent;
    EXPECT_EQ(drop.FindNewParent("x", 1, 1, parent), CTaskDrop::PARENT_SET);
    wxString previous;
    (void)drop.CalculateNewPosition("b", true, 0, previous);
    EXPECT_EQ(drop.FindNewParent("a", 1, 1, parent), CTaskDrop::PARENT_KEEP);
}

TEST_F(TaskDropTest, ADropWritesOnlyTheDraggedTaskOnce)
{
    CTaskDrop drop = Rows({"a:0", "b:0", "c:0"}, {100, 200, 300});
    Calendar("Tasks")->m_WriteCalls = 0;
    CTaskDrop::Drop place;
    place.dragRow = 2;
    place.dropRow = 0;
    place.dropAfter = true;
    place.parentRow = 0;
    place.level = 1;
    ASSERT_TRUE(drop.Apply(place));
    EXPECT_EQ(Calendar("Tasks")->m_WriteCalls, 1);
    ASSERT_EQ(Calendar("Tasks")->m_Written.size(), 1u);
    const std::string written = Written("c");
    EXPECT_NE(written.find("RELATED-TO:a"), std::string::npos) << written;
    // One level deeper before b: b's position less its root.
    EXPECT_NE(written.find("X-TOSKAVELIN-TASK-POSITION:186"), std::string::npos) << written;
    EXPECT_EQ(written.find("X-TOSKAVELIN-TASK-PREVIOUS"), std::string::npos) << written;
    EXPECT_NE(written.find("LAST-MODIFIED:"), std::string::npos);
}

TEST_F(TaskDropTest, NothingChangesForAReadOnlyTaskOrADropOnItself)
{
    AddTask("UID:ro\nSUMMARY:Fixed\nX-TOSKAVELIN-READONLY:1");
    AddTask("UID:other\nSUMMARY:Other");
    CTaskDrop drop(m_Store, &m_Config, {{"ro", 0, {}}, {"other", 0, {}}});
    Calendar("Tasks")->m_WriteCalls = 0;
    CTaskDrop::Drop place;
    place.dragRow = 0;
    place.dropRow = 1;
    CLogCapture log;
    EXPECT_FALSE(drop.Apply(place));
    EXPECT_TRUE(log.Contains("read-only"));
    place.dragRow = place.dropRow = 1;
    EXPECT_FALSE(drop.Apply(place));
    EXPECT_EQ(Calendar("Tasks")->m_WriteCalls, 0);
}

TEST_F(TaskDropTest, DroppingIntoAnotherGroupChangesTheGroupProperty)
{
    AddTask("UID:t\nSUMMARY:T\nCATEGORIES:Home\nCATEGORIES:Errands\nPRIORITY:9\nLOCATION:Office\n"
            "DUE:20260620T143000");
    CalendarComponent* task = m_Store.GetComponent("t");
    CTaskDrop drop(m_Store, &m_Config, {});
    struct Case
    {
        const char* name;
        eTodoListSorting order;
        wxVariant from, to;
        icalproperty_kind kind;
        std::vector<std::string> expected;
    } cases[] = {
        {"category", TODOLIST_SORT_BY_CATEGORY, wxString("Home"), wxString("Work"), ICAL_CATEGORIES_PROPERTY,
         {"Errands", "Work"}},
        {"same category in another case", TODOLIST_SORT_BY_CATEGORY, wxString("Home"), wxString("HOME"),
         ICAL_CATEGORIES_PROPERTY, {"Home", "Errands"}},
        {"from no category", TODOLIST_SORT_BY_CATEGORY, wxString(""), wxString("Work"), ICAL_CATEGORIES_PROPERTY,
         {"Work"}},
        {"to no category", TODOLIST_SORT_BY_CATEGORY, wxString("Home"), wxString(""), ICAL_CATEGORIES_PROPERTY,
         {"Errands"}},
        {"priority", TODOLIST_SORT_BY_PRIORITY, 2L, 0L, ICAL_PRIORITY_PROPERTY, {"1"}},
        {"location", TODOLIST_SORT_BY_LOCATION, wxString("Office"), wxString("Home"), ICAL_LOCATION_PROPERTY,
         {"Home"}},
        {"no location", TODOLIST_SORT_BY_LOCATION, wxString("Office"), wxString(""), ICAL_LOCATION_PROPERTY, {}},
        {"due date keeps the time", TODOLIST_SORT_BY_DUE_DATE, wxDateTime(20, wxDateTime::Jun, 2026),
         wxDateTime(22, wxDateTime::Jun, 2026), ICAL_DUE_PROPERTY, {"20260622T143000"}},
        {"no due date", TODOLIST_SORT_BY_DUE_DATE, wxDateTime(20, wxDateTime::Jun, 2026), wxDateTime(),
         ICAL_DUE_PROPERTY, {}},
        {"status", TODOLIST_SORT_BY_STATUS, 0L, 2L, ICAL_STATUS_PROPERTY, {"COMPLETED"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        icalcomponent* copy = icalcomponent_new_clone(task->component);
        CHandlerArray handlers = task->handlers;
        drop.UpdateItemGroup(c.order, c.from, c.to, copy, task, handlers);
        std::vector<std::string> values;
        for (icalproperty* p = icalcomponent_get_first_property(copy, c.kind); p;
             p = icalcomponent_get_next_property(copy, c.kind))
        {
            std::string value = icalproperty_get_value_as_string(p);
            if (c.kind == ICAL_DUE_PROPERTY)
                value = value.substr(0, 15);
            values.push_back(value);
        }
        EXPECT_EQ(values, c.expected);
        icalcomponent_free(copy);
    }

    // By calendar: the calendar list staged with the copy changes.
    Calendar("Other");
    icalcomponent* copy = icalcomponent_new_clone(task->component);
    CHandlerArray handlers = task->handlers;
    drop.UpdateItemGroup(TODOLIST_SORT_BY_CALENDAR, wxString("tasks"), wxString("Other"), copy, task, handlers);
    ASSERT_EQ(handlers.size(), 1u);
    EXPECT_EQ(handlers[0]->GetName(), "Other");
    icalcomponent_free(copy);
}
}   // namespace

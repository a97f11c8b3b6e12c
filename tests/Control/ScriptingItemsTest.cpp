// Scripts and the component store: listing, reading, creating, changing, deleting and flushing
// items, task status and the collapsed state of task trees.
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <wx/regex.h>

#include "Application/Shell/TaskManager.h"
#include "ScriptingFixture.h"

namespace
{
// A checked row: the chunk sets v; what v reads afterwards and the warning it logs ("" none).
struct Row
{
    const char* chunk;
    // What tostring() makes of v, so a chunk that leaves v alone is checked against "nil".
    const char* value;
    // A part of the message is enough, since it is searched for in the log.
    const char* warning;
};

// Gives the tests two calendars, "Work" and "Home", and a task manager in the temporary folder.
// Items are put in through Store() and Flush() without the scripting interface, and CalendarsOf()
// and Status() read the store directly, so a script's effect is not judged by the script functions
// themselves.
class ScriptingItemsTest : public ScriptingTest
{
protected:
    // Runs each row's chunk with v cleared first, then checks v and the one warning (or none).
    template <size_t N> void ExpectRows(const Row (&rows)[N])
    {
        for (const Row& row : rows)
        {
            CLogCapture log;
            // Clearing v first keeps the value of the row before from passing for the result of a
            // chunk that sets nothing.
            ASSERT_EQ("", Lua("v = nil " + std::string(row.chunk))) << row.chunk;
            log.Flush();
            EXPECT_EQ(row.value, Value("v")) << row.chunk;
            // Exactly one warning or none: an extra one fails the row even if the expected text is
            // there.
            EXPECT_EQ(*row.warning ? 1 : 0, log.Count("WARNING: Lua_")) << row.chunk << "\n" << log.All();
            if (*row.warning)
            {
                EXPECT_TRUE(log.Contains(row.warning)) << row.chunk << "\n" << log.All();
            }
        }
    }

    void SetUp() override
    {
        ScriptingTest::SetUp();
        m_Work = AddCalendar("Work");
        m_Home = AddCalendar("Home");
        m_Tasks = std::make_unique<CTaskManager>(m_Dir.Path() + "/");
        m_Tasks->ReloadTaskStates();
        // The context only borrows the manager; m_Tasks owns it.
        m_Scripts.tasks = m_Tasks.get();
    }
    void TearDown() override
    {
        // The pointer is taken back before the base fixture is torn down, so the context holds
        // none to a manager that is about to be destroyed with this object.
        m_Scripts.tasks = nullptr;
        ScriptingTest::TearDown();
    }

    // Only stages the item; it is not in the store's list until the next Flush(). A failed ASSERT
    // leaves this helper alone, not the test that called it, which goes on.
    void Store(const std::string& kind, const std::string& lines, const CHandlerArray& calendars)
    {
        ASSERT_TRUE(m_Store->AddComponent(ParseComponent(kind, lines), calendars, 0));
    }
    // Applies what is staged. The outcome is not checked here: the tests look at the store's
    // content instead.
    void Flush()
    {
        bool success = true;
        (void)m_Store->FlushComponents(success);
    }
    bool Stored(const wxString& uid) { return m_Store->GetAllComponents().count(uid) != 0; }
    // The names of the stored item's calendars, sorted and joined by " "; "-" when not stored.
    std::string CalendarsOf(const wxString& uid)
    {
        // The check comes before the lookup with [], since an unknown uid has no item whose
        // calendars could be read. An item that is stored but in no calendar gives an empty text
        // and not "-".
        if (!Stored(uid))
            return "-";
        wxArrayString names;
        for (CCalendarHandler* handler : m_Store->GetAllComponents()[uid]->handlers)
            names.Add(handler->GetName());
        // Sorted, so the order in which the calendars were given to the item does not matter:
        // {m_Home, m_Work} also reads "Home Work".
        names.Sort();
        return wxJoin(names, ' ').ToStdString();
    }
    std::string Status(const wxString& uid)
    {
        return Stored(uid) ? PropertyText(m_Store->GetAllComponents()[uid]->component, ICAL_STATUS_PROPERTY) : "-";
    }

    CCountingHandler* m_Work = nullptr;
    CCountingHandler* m_Home = nullptr;
    std::unique_ptr<CTaskManager> m_Tasks;
};
}   // namespace

TEST_F(ScriptingItemsTest, ListsFlushedItemsByCalendarAndDayAndReadsStagedOnes)
{
    // Two items fall on 21 December, an event by its start and a task by its due time. The task is
    // in both calendars, so it shows whether an item is listed once or twice.
    Store("VEVENT", "UID:e1\nDTSTART:20251221T100000Z\nDTEND:20251221T110000Z", {m_Work});
    Store("VEVENT", "UID:e2\nDTSTART:20251223T100000Z\nDTEND:20251223T110000Z", {m_Home});
    Store("VTODO", "UID:t1\nSUMMARY:Task\nDUE:20251221T150000Z", {m_Home, m_Work});
    Flush();
    CLogCapture log;
    // The helper writes the sorted uids and the length of the list. A hole in the table would make
    // table.concat fail or the length differ. The results are globals, as Value() reads them from
    // other chunks.
    ASSERT_EQ("", Lua(R"(
        local function sorted(t) table.sort(t) return table.concat(t, ' ') .. '/' .. #t end
        all = sorted(Toskavelin_ListAllComponents())
        work = sorted(Toskavelin_ListAllComponents('wORK'))
        day = sorted(Toskavelin_ListAllComponents(nil, '21.12.2025'))
        homeDay = sorted(Toskavelin_ListAllComponents('home', '23.12.2025'))
        undated = Toskavelin_ListAllComponents('', 'no date here')
        new = Toskavelin_CreateComponent('BEGIN:VEVENT\nSUMMARY:New\nDTSTART:20251221T120000Z\nEND:VEVENT', 'Work')
        afterCreate = #Toskavelin_ListAllComponents()
        got = Toskavelin_GetComponent(new)
    )"));
    log.Flush();
    // The task in two calendars appears once.
    EXPECT_EQ("e1 e2 t1/3", Value("all"));
    EXPECT_EQ("e1 t1/2", Value("work")) << "no holes for the items of other calendars";
    EXPECT_EQ("e1 t1/2", Value("day")) << "the day's events and tasks";
    EXPECT_EQ("e2/1", Value("homeDay"));
    // A date that cannot be read gives an empty table and a warning; it does not fall back to
    // listing everything.
    EXPECT_EQ("table 0", Value("type(undated) .. ' ' .. #undated"));
    EXPECT_TRUE(log.Contains("WARNING: Lua_ListAllComponents(): Unable to parse the date parameter: no date here"))
        << log.All();
    EXPECT_EQ("3", Value("afterCreate")) << "a staged item is not listed";
    const wxString uid = Value("new");
    // The data had no UID, so one was made: lower-case hexadecimal digits in groups of 8, 4, 4, 4
    // and 12.
    EXPECT_TRUE(wxRegEx("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$").Matches(uid)) << uid;
    const std::string got = Value("got");
    // The item was still only staged when it was read, so Toskavelin_GetComponent finds what the
    // list leaves out.
    EXPECT_NE(std::string::npos, got.find("SUMMARY:New")) << got;
    EXPECT_NE(std::string::npos, got.find("UID:" + uid.ToStdString())) << got;

    // The first call has the new event to write and gives true; the second finds nothing left and
    // gives false.
    EXPECT_EQ("true false", Value("tostring(Toskavelin_FlushComponents()) .. ' ' .. tostring(Toskavelin_FlushComponents())"));
    EXPECT_EQ("Work", CalendarsOf(uid));
    EXPECT_EQ("4", Value("#Toskavelin_ListAllComponents()"));
}

TEST_F(ScriptingItemsTest, CreateAndUpdateCheckTheirData)
{
    Store("VEVENT", "UID:e1\nSUMMARY:Old\nDTSTART:20251221T100000Z", {m_Work, m_Home});
    Flush();
    // The rows cover the ways a call can end: with the uid, with nil and a warning, or with nil
    // alone. An event wrapped in VCALENDAR is refused, as the outermost component has to be the
    // event or task. An update returns nothing even when it works, so its success is checked in
    // the store below. The number 12 is taken as the uid "12" and is simply not found.
    const Row rows[] = {
        {"v = Toskavelin_CreateComponent('BEGIN:VEVENT\\nUID:given-1\\nEND:VEVENT')", "given-1", ""},
        {"v = Toskavelin_CreateComponent('BEGIN:VTODO\\nUID:given-2\\nEND:VTODO', 'Home')", "given-2", ""},
        {"v = Toskavelin_CreateComponent('BEGIN:VEVENT\\nUID:x1\\nEND:VEVENT', 'Nowhere')", "nil",
         "WARNING: Lua_CreateComponent(): Unable to find the calendar: Nowhere"},
        {"v = Toskavelin_CreateComponent('')", "nil", "WARNING: Lua_CreateComponent(): The uid parameter is missing."},
        {"v = Toskavelin_CreateComponent('no calendar data')", "nil", ""},
        {"v = Toskavelin_CreateComponent('BEGIN:VCALENDAR\\nBEGIN:VEVENT\\nUID:x2\\nEND:VEVENT\\nEND:VCALENDAR')", "nil",
         "WARNING: Lua_CreateComponent(): The data is not an event or a task."},
        {"v = Toskavelin_UpdateComponent('BEGIN:VEVENT\\nUID:e1\\nSUMMARY:New\\nEND:VEVENT')", "nil", ""},
        {"v = Toskavelin_UpdateComponent('BEGIN:VEVENT\\nUID:missing\\nEND:VEVENT')", "nil",
         "WARNING: Lua_UpdateComponent(): The component doesn't exist."},
        {"v = Toskavelin_UpdateComponent('')", "nil", "WARNING: Lua_UpdateComponent(): The data parameter is missing."},
        {"v = Toskavelin_GetComponent('')", "nil", "WARNING: Lua_GetComponent(): The uid parameter is missing."},
        {"v = Toskavelin_GetComponent('missing')", "nil", "WARNING: Lua_GetComponent(): The component cannot be found."},
        {"v = Toskavelin_GetComponent(12)", "nil", "WARNING: Lua_GetComponent(): The component cannot be found."},
    };
    ExpectRows(rows);
    EXPECT_NE(std::string::npos,
              Lua("Toskavelin_CreateComponent({})").find("bad argument #1 to 'Toskavelin_CreateComponent'"));
    EXPECT_NE(std::string::npos, Lua("Toskavelin_UpdateComponent()").find("bad argument #1"));

    // The rows only staged their changes; this flush brings them into the store for the checks
    // below.
    EXPECT_EQ("true", Value("Toskavelin_FlushComponents()"));
    EXPECT_EQ("", CalendarsOf("given-1")) << "no calendar named: in the store, in no calendar";
    EXPECT_EQ("Home", CalendarsOf("given-2"));
    // The refused items must not be there even after a flush: nothing of them was staged.
    EXPECT_EQ("-", CalendarsOf("x1"));
    EXPECT_EQ("-", CalendarsOf("x2"));
    // The update named no calendar, and both the new summary and the old calendars have to be
    // there.
    EXPECT_EQ("New", PropertyText(m_Store->GetAllComponents()["e1"]->component, ICAL_SUMMARY_PROPERTY));
    EXPECT_EQ("Home Work", CalendarsOf("e1")) << "a change keeps the item's calendars";
}

// Deleting a task removes its sub-tasks at once and the task at the next flush; with a calendar
// named, only from that calendar: a sub-task kept in another calendar stays there.
TEST_F(ScriptingItemsTest, DeletingATaskTakesItsSubTasksOnlyFromTheNamedCalendar)
{
    struct Case
    {
        const char* call;
        // The calendars that the items are in: all four right after the call, and the parent once
        // more after the flush. "-" means gone.
        const char* parentAtOnce, *childWork, *childHome, *grandChild, *parentAfterFlush;
    };
    // An unknown calendar name acts as if none was given. With 'Work' named, cw and its sub-task g
    // are only in Work and disappear, ch stays in Home, and p is in both until the flush leaves it
    // in Home. With 'Home' named it is the other way round: only ch goes, and p keeps Work.
    const Case cases[] = {
        {"Toskavelin_DeleteComponent('p')", "Home Work", "-", "-", "-", "-"},
        {"Toskavelin_DeleteComponent('p', 'Nowhere')", "Home Work", "-", "-", "-", "-"},
        {"Toskavelin_DeleteComponent('p', 'Work')", "Home Work", "-", "Home", "-", "Home"},
        {"Toskavelin_DeleteComponent('p', 'Home')", "Home Work", "Work", "-", "Work", "Work"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        // Every case starts from an empty store, as the one before has deleted a part of the tree.
        m_Store->Clear("", false);
        Store("VTODO", "UID:p\nSUMMARY:Parent", {m_Work, m_Home});
        Store("VTODO", "UID:cw\nRELATED-TO:p", {m_Work});
        Store("VTODO", "UID:ch\nRELATED-TO:p", {m_Home});
        // The tree has three levels, p over cw over g, so a deletion that stops at the direct
        // sub-tasks would be noticed.
        Store("VTODO", "UID:g\nRELATED-TO:cw", {m_Work});
        Flush();
        ASSERT_EQ("", Lua(c.call));
        // The deletion of the parent is still staged here, so it has to show both calendars in
        // every case.
        EXPECT_EQ(c.parentAtOnce, CalendarsOf("p"));
        EXPECT_EQ(c.childWork, CalendarsOf("cw"));
        EXPECT_EQ(c.childHome, CalendarsOf("ch"));
        EXPECT_EQ(c.grandChild, CalendarsOf("g"));
        Flush();
        EXPECT_EQ(c.parentAfterFlush, CalendarsOf("p"));
    }
    const Row rows[] = {
        {"Toskavelin_DeleteComponent('')", "nil", "WARNING: Lua_DeleteComponent(): The uid parameter is missing."},
        {"Toskavelin_DeleteComponent('missing', 'Work')", "nil",
         "WARNING: Lua_DeleteComponent(): The component doesn't exist."},
    };
    ExpectRows(rows);
}

TEST_F(ScriptingItemsTest, TaskStatusByNameForTheTreeOrThePercentageForTheTaskAlone)
{
    // The tree reaches from Work into Home: g hangs below c but is in the other calendar. The task
    // "done" has a completion time and no status property.
    Store("VTODO", "UID:p\nSTATUS:NEEDS-ACTION", {m_Work});
    Store("VTODO", "UID:c\nRELATED-TO:p", {m_Work});
    Store("VTODO", "UID:g\nRELATED-TO:c", {m_Home});
    Store("VTODO", "UID:done\nCOMPLETED:20251201T100000Z", {m_Home});
    Flush();
    // The rows run in order on the same items. Status names are accepted in any case and come back
    // in capitals without a hyphen. A task without a status reads as NEEDSACTION, and one with
    // only a completion time as COMPLETED, though its percentage stays 0. An unknown name leaves
    // the task as it was.
    const Row rows[] = {
        {"Toskavelin_SetTaskStatus('c', 'InProcess', '40') v = table.concat({Toskavelin_GetTaskStatus('c')}, ' ')",
         "INPROCESS 40.0", ""},
        {"v = table.concat({Toskavelin_GetTaskStatus('g')}, ' ')", "NEEDSACTION 0.0", ""},
        {"v = table.concat({Toskavelin_GetTaskStatus('done')}, ' ')", "COMPLETED 0.0", ""},
        {"Toskavelin_SetTaskStatus('p', 'DONE') v = Toskavelin_GetTaskStatus('p')", "NEEDSACTION",
         "WARNING: Lua_SetTaskStatus(): Unknown status: DONE"},
        {"Toskavelin_SetTaskStatus('missing', 'completed')", "nil", "WARNING: Lua_SetTaskStatus(): The task could not be found."},
        {"Toskavelin_SetTaskStatus('p', '')", "nil", "WARNING: Lua_SetTaskStatus(): Some parameter is missing."},
        {"v = Toskavelin_GetTaskStatus('')", "nil", "WARNING: Lua_GetTaskStatus(): Some parameter is missing."},
        {"v = Toskavelin_GetTaskStatus('missing')", "nil", "WARNING: Lua_GetTaskStatus(): The task could not be found."},
    };
    ExpectRows(rows);
    // The stored property has the iCalendar spelling with the hyphen, unlike the name that scripts
    // use.
    EXPECT_EQ("IN-PROCESS", Status("c"));
    EXPECT_EQ("40", PropertyText(m_Store->GetAllComponents()["c"]->component, ICAL_PERCENTCOMPLETE_PROPERTY));
    EXPECT_EQ("<none>", Status("g")) << "a percentage is the task's alone";
    EXPECT_EQ("NEEDS-ACTION", Status("p"));

    // Without a percentage the status goes to the task and everything below it, here down to g in
    // the other calendar. The test calls no Flush() before it checks.
    ASSERT_EQ("", Lua("Toskavelin_SetTaskStatus('p', 'completed')"));
    for (const char* uid : {"p", "c", "g"})
        EXPECT_EQ("COMPLETED", Status(uid)) << uid << ": flushed at once, with the whole tree";
    ASSERT_EQ("", Lua("Toskavelin_SetTaskStatus('c', 'cancelled')"));
    // A change goes down the tree only: the parent of c keeps its status.
    EXPECT_EQ("COMPLETED", Status("p"));
    EXPECT_EQ("CANCELLED", Status("c"));
    EXPECT_EQ("CANCELLED", Status("g"));
    EXPECT_NE(std::string::npos, Lua("Toskavelin_SetTaskStatus('p', 'INPROCESS', true)").find("bad argument #3"));
}

TEST_F(ScriptingItemsTest, CollapsedStateIsKeptPerTaskAndAskedOnlyOfParents)
{
    Store("VTODO", "UID:p", {m_Work});
    Store("VTODO", "UID:c\nRELATED-TO:p", {m_Work});
    Flush();
    // The extra parentheses in ask() reduce the answer to one value, so tostring() gets nil and
    // does not fail if the function returns nothing.
    ASSERT_EQ("", Lua(R"(
        seen = {}
        local function ask(uid) seen[#seen + 1] = tostring((Toskavelin_IsTaskCollapsed(uid))) end
        ask('p') Toskavelin_CollapseTask('p') ask('p')
        Toskavelin_CollapseTask('c') ask('c')
        Toskavelin_CollapseTask('not-stored') Toskavelin_ExpandTask('p') ask('p')
    )"));
    // The four answers in turn: p before it is collapsed, p after that, c, which has no sub-tasks
    // and so gets nil, and p once it is expanded again.
    EXPECT_EQ("false true nil false", Value("table.concat(seen, ' ')"));
    const std::string file = CTempDir::ReadFile(m_Tasks->GetFilePath());
    // The file holds 1 for collapsed and 0 for expanded. An expanded task keeps its line, c is
    // recorded although asking for it gives nil, and a uid that no stored item has is written as
    // well.
    EXPECT_NE(std::string::npos, file.find("p=0")) << file;
    EXPECT_NE(std::string::npos, file.find("c=1")) << file;
    EXPECT_NE(std::string::npos, file.find("not-stored=1")) << file;
    // One name serves for both the function called and the warning expected, which differ only in
    // their prefix.
    for (const char* function : {"CollapseTask", "ExpandTask", "IsTaskCollapsed"})
    {
        CLogCapture log;
        ASSERT_EQ("", Lua(std::string("v = Toskavelin_") + function + "('')"));
        log.Flush();
        EXPECT_TRUE(log.Contains(std::string("WARNING: Lua_") + function + "(): Some parameter is missing.")) << log.All();
        EXPECT_EQ("nil", Value("v"));
    }
}

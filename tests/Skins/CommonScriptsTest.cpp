// The common script functions that skins name (resources/scripts), run in the program's
// sandboxed Lua state against recording stand-ins of the Toskavelin_ functions: what each one
// asks of the application for a given display month, window state, alarm list or task status.
#include <string>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "Application/Model/ScriptState.h"
#include "TempDir.h"
#include "TestClock.h"

namespace
{
// Stand-ins that record every call as one word list in `calls`.
const char* const c_StandIns = R"(
calls = {}
shown = { month = 11, year = 2026 }
windows = { "S::Calendar", "S::Event List" }
visible = {}
status = "NEEDSACTION"
alarms = {}
local function record(...)
    local words = {}
    for i = 1, select("#", ...) do
        local v = select(i, ...)
        words[#words + 1] = math.type(v) == "float" and string.format("%d", v) or tostring(v)
    end
    calls[#calls + 1] = table.concat(words, " ")
end
function Toskavelin_GetDisplayDate() return 1.0, shown.month + 0.0, shown.year + 0.0 end
function Toskavelin_SetDisplayDate(d, m, y) record("date", d + 0.0, m + 0.0, y + 0.0) end
function Toskavelin_Redraw(full, name, month) record(month and "redraw month" or "redraw") end
function Toskavelin_Log(text) record("log") end
function Toskavelin_GetWindows() return windows end
function Toskavelin_IsWindowVisible(name) return visible[name] == true end
function Toskavelin_ShowWindow(name) record("show", name) end
function Toskavelin_HideWindow(name) record("hide", name) end
function Toskavelin_OpenDialog(name, parameter) record("dialog", name, parameter) end
function Toskavelin_GetAlarmItems() return alarms end
function Toskavelin_DismissAlarm(id) record("dismiss", id) end
function Toskavelin_Execute(address) record("open", address) end
function Toskavelin_GetTaskStatus(id) return status end
function Toskavelin_SetTaskStatus(id, s) record("status", id, s) end
function Toskavelin_ExpandTask(id) record("expand", id) end
function Toskavelin_CollapseTask(id) record("collapse", id) end
)";

// Runs the shared Lua script file in a CScriptState and checks which application functions it
// calls, in what order and with which arguments. SetUp fixes the clock, loads the recording
// functions and then the script; a test row goes through Calls, which empties the record, runs
// setup and call as one chunk and joins the record with "; ". The rows of one test share a Lua
// state, so globals such as `shown` or `visible` keep their values until another row sets them.
// Floats are recorded as whole numbers, so "1.0" reads as "1".
class CommonScriptsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // SetLocal counts months from 1, while the scripts' dates count from 0: March is 3 here
        // and 2 in the expected calls.
        m_Clock.SetLocal(2026, 3, 15, 12, 0);
        L = m_State.Get();
        ASSERT_NE(L, nullptr);
        // The recording functions come first, so they already exist while the top level of the
        // script file runs. A failed ASSERT in SetUp keeps the test body from running.
        ASSERT_EQ(Run(c_StandIns), "");
        const std::string code =
            CTempDir::ReadFile(wxString(TOSKAVELIN_SOURCE_DIR) + "/resources/scripts/common-functions.lua");
        // An empty chunk is valid Lua and would run without an error, so an empty text is caught
        // here rather than later as calls to undefined functions.
        ASSERT_FALSE(code.empty());
        ASSERT_EQ(Run(code), "");
    }

    // Runs a chunk; the error text, or "" when it ran.
    std::string Run(const std::string& code)
    {
        // Loading leaves either the compiled chunk or an error message on the stack, and the call
        // takes no arguments and keeps no results. A syntax error and a runtime error thus end
        // alike, with one message to pop, and the stack is level again on both paths.
        if (luaL_loadbuffer(L, code.data(), code.size(), "=test") != LUA_OK ||
            CScriptState::ProtectedCall(L, 0, 0) != LUA_OK)
        {
            std::string error = lua_tostring(L, -1);
            lua_pop(L, 1);
            return error;
        }
        return "";
    }

    // Sets the stand-ins up, runs one call and gives what it asked of the application.
    std::string Calls(const std::string& setup, const std::string& call)
    {
        // The record is emptied in the same chunk, so a row never sees the calls of the row before
        // it.
        const std::string error = Run("calls = {} " + setup + " " + call);
        if (!error.empty())
            return "error: " + error;
        lua_getglobal(L, "table");
        lua_getfield(L, -1, "concat");
        lua_getglobal(L, "calls");
        lua_pushstring(L, "; ");
        // table.concat takes the list and the separator and leaves one string; for an empty list
        // that is "", the expected text of a call that asks for nothing.
        lua_call(L, 2, 1);
        // The text is copied before the pop, since Lua keeps the pointer valid only while the
        // string is on the stack. The pop removes the string and the `table` global below it.
        std::string result = lua_tostring(L, -1);
        lua_pop(L, 2);
        return result;
    }

    CTestClock m_Clock;
    CScriptState m_State;
    // Borrowed from m_State and valid as long as that member lives.
    lua_State* L = nullptr;
};

TEST_F(CommonScriptsTest, ShowMonthMovesRelativelyGoesBackToTodayOrPicksAMonth)
{
    struct Row
    {
        const char* setup;
        const char* call;
        const char* expected;
    };
    // Months run from 0 to 11 and carry into the year: December 2026 is 11, and 11 + 14 = 25 is
    // two years and month 1, so February 2028. Going back, 1 - 25 = -24 gives month 0 of 2024. A
    // sign without a number moves by one. Month numbers in the argument count from 1, so '5' is
    // recorded as 4. A rejected argument is logged, with neither a date change nor a redraw.
    const Row rows[] = {
        {"shown = { month = 11, year = 2026 }", "Global_ShowMonth('+1')", "date 1 0 2027; redraw month"},
        {"shown = { month = 0, year = 2027 }", "Global_ShowMonth('-1')", "date 1 11 2026; redraw month"},
        {"shown = { month = 11, year = 2026 }", "Global_ShowMonth('+14')", "date 1 1 2028; redraw month"},
        {"shown = { month = 1, year = 2026 }", "Global_ShowMonth('-25')", "date 1 0 2024; redraw month"},
        {"shown = { month = 11, year = 2026 }", "Global_ShowMonth('+')", "date 1 0 2027; redraw month"},
        // "0" and nothing: the current month of the program's clock (15 March 2026).
        {"shown = { month = 7, year = 2030 }", "Global_ShowMonth('0')", "date 1 2 2026; redraw month"},
        {"shown = { month = 7, year = 2030 }", "Global_ShowMonth()", "date 1 2 2026; redraw month"},
        // A month number picks that month of the shown year.
        {"shown = { month = 7, year = 2030 }", "Global_ShowMonth('5')", "date 1 4 2030; redraw month"},
        {"shown = { month = 7, year = 2030 }", "Global_ShowMonth(' 12 ')", "date 1 11 2030; redraw month"},
        {"shown = { month = 7, year = 2030 }", "Global_ShowMonth('13')", "log"},
        {"shown = { month = 7, year = 2030 }", "Global_ShowMonth('May')", "log"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Calls(row.setup, row.call), row.expected) << row.call;
}

TEST_F(CommonScriptsTest, WindowsAreShownHiddenAndToggledOneOrAllTogether)
{
    struct Row
    {
        const char* setup;
        const char* call;
        const char* expected;
    };
    // An empty name means the same as none: the call goes to the whole window list. The recorders
    // do not update `visible`, so a row that toggles sets it up itself. The empty `windows` list
    // stays in the Lua state, so a row added after it must fill the list again.
    const Row rows[] = {
        {"", "Global_ShowWindow('Todo List')", "show Todo List"},
        {"", "Global_ShowWindow()", "show S::Calendar; show S::Event List"},
        {"", "Global_HideWindow('')", "hide S::Calendar; hide S::Event List"},
        {"visible = { ['Calendar'] = true }", "Global_ToggleWindow('Calendar')", "hide Calendar"},
        {"visible = {}", "Global_ToggleWindow('Calendar')", "show Calendar"},
        // Together: any visible one hides them all, none visible shows them all.
        {"visible = { ['S::Event List'] = true }", "Global_ToggleWindow()", "hide S::Calendar; hide S::Event List"},
        {"visible = {}", "Global_ToggleWindow()", "show S::Calendar; show S::Event List"},
        {"visible = {}", "Hotkey_Toggle_Windows()", "show S::Calendar; show S::Event List"},
        {"windows = {}", "Global_ToggleWindow()", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Calls(row.setup, row.call), row.expected) << row.call;
}

TEST_F(CommonScriptsTest, DialogsAlarmsLinksAndTasks)
{
    struct Row
    {
        const char* setup;
        const char* call;
        const char* expected;
    };
    // A parameter left out is recorded as "nil", because the recorder counts its arguments with
    // select("#"), which includes a trailing nil. Toggling a completed task reopens it, and one in
    // process becomes completed. The redraw comes after the status change. An empty address or
    // task id asks for nothing.
    const Row rows[] = {
        {"", "Global_ShowAboutDialog()", "dialog About nil"},
        {"", "Global_ShowEventDialog()", "dialog Event nil"},
        {"", "Global_ShowTodoDialog('uid-1')", "dialog Todo uid-1"},
        {"alarms = { 'a', 'b' }", "Global_DismissAll()", "dismiss a; dismiss b"},
        {"alarms = {}", "Global_DismissAll()", ""},
        {"", "Global_LaunchUrl('https://example.org/x')", "open https://example.org/x"},
        {"", "Global_LaunchUrl('')", ""},
        {"status = 'COMPLETED'", "Global_ToggleTask('t1')", "status t1 NEEDSACTION; redraw"},
        {"status = 'INPROCESS'", "Global_ToggleTask('t1')", "status t1 COMPLETED; redraw"},
        {"", "Global_ToggleTask('')", ""},
        {"", "Global_ExpandTask('t2')", "expand t2; redraw"},
        {"", "Global_CollapseTask('t2')", "collapse t2; redraw"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Calls(row.setup, row.call), row.expected) << row.call;
}
}   // namespace

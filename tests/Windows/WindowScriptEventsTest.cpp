// A window's script side: the handlers registered by event index, what they are called with,
// their veto, and the create and initialize actions with the window's placeholders.
#include <gtest/gtest.h>
#include <lua.hpp>

#include "ContainerFixture.h"
#include "LogCapture.h"
#include "WindowFixture.h"
#include "Application/Model/ScriptState.h"
#include "Application/Windows/WindowContainer.h"

namespace
{
// These tests register Lua functions as a window's event handlers, send the window events, and
// look at the result from inside the same Lua state. The context hands that state to the window,
// so a handler's globals are visible to the tests. Handler builds a function that counts its call
// and stores its arguments, the window calls it by event index, and Eval reads the globals back as
// text. The context must be installed before a window event is sent.
class CScriptContext : public CTestWindowContext
{
public:
    lua_State* GetLuaState() override { return m_State.Get(); }
    CScriptState m_State;
};

class WindowScriptEventsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CWindowContext::Install(&m_Context);
        ASSERT_NE(L(), nullptr);
        // The handlers add one to this global, and adding to nil would be a Lua error.
        Run("calls = 0");
    }
    // This runs before the fixture's members are destroyed, so the window goes away with no
    // context installed.
    void TearDown() override { CWindowContext::Install(nullptr); }

    lua_State* L() { return m_Context.m_State.Get(); }

    void Run(const std::string& chunk)
    {
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(luaL_loadstring(L(), chunk.c_str()), LUA_OK);
        ASSERT_EQ(CScriptState::ProtectedCall(L(), 0, 0), LUA_OK) << lua_tostring(L(), -1);
    }
    // A registry reference to a function that records its arguments in globals and then runs
    // the body (which may return something).
    int Handler(const std::string& body)
    {
        // The parameters hide globals of the same name, so name and data are stored as name_ and
        // data_. The count goes up before the body runs, so a body that raises an error is counted
        // too.
        const std::string chunk = "return function(t, name, data) calls = calls + 1; arg = t; name_ = name; data_ = data; " + body + " end";
        EXPECT_EQ(luaL_loadstring(L(), chunk.c_str()), LUA_OK);
        EXPECT_EQ(CScriptState::ProtectedCall(L(), 0, 1), LUA_OK);
        // luaL_ref takes the function off the stack and keeps it in the registry, where it
        // survives until the window calls it.
        return luaL_ref(L(), LUA_REGISTRYINDEX);
    }
    // The value of a Lua expression as text ("nil" for nil).
    std::string Eval(const std::string& expression)
    {
        const std::string chunk = "return tostring(" + expression + ")";
        // A failed load and a failed call each leave exactly one value, the error message, so a
        // single pop restores the stack for both.
        if (luaL_loadstring(L(), chunk.c_str()) != LUA_OK || CScriptState::ProtectedCall(L(), 0, 1) != LUA_OK)
        {
            lua_pop(L(), 1);
            return "(error)";
        }
        // The text is copied before the pop, because Lua may free the string once it has left the
        // stack.
        std::string value = lua_tostring(L(), -1);
        lua_pop(L(), 1);
        return value;
    }

    static wxMouseEvent Mouse(wxEventType type, int x, int y, int wheel = 0)
    {
        wxMouseEvent event(type);
        event.SetX(x);
        event.SetY(y);
        event.m_wheelRotation = wheel;
        return event;
    }

    // The Lua state lives in the context, so the context is declared first and outlives the
    // window.
    CScriptContext m_Context;
    CWindowContainer m_Window{"MySkin", "Calendar"};
};
}   // namespace

TEST_F(WindowScriptEventsTest, AFalseAnswerVetoesAPointerEventAndNothingElseDoes)
{
    // Only the boolean false is a veto. The string 'false' is true in Lua, and nil or no result at
    // all lets the event pass.
    struct Case
    {
        const char* body;
        bool answer;
    } cases[] = {
        {"return false", false}, {"return true", true},  {"", true},
        {"return nil", true},    {"return 1", true},     {"return 'false'", true},
        {"error('boom')", true},   // logged; the event goes on
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(m_Window.SetLuaEventHandler(Handler(c.body), 0, "d"));
        CLogCapture log;
        // The call must leave the stack as it found it, also after a handler's error, or each
        // event would make it grow.
        const int top = lua_gettop(L());
        const wxMouseEvent press = Mouse(wxEVT_LEFT_DOWN, 1, 2);
        EXPECT_EQ(m_Window.HandleLuaEvent(&press), c.answer) << c.body;
        EXPECT_EQ(lua_gettop(L()), top) << c.body;
        log.Flush();
        // Both sides are booleans: the error line must appear for the error row and be absent for
        // the others.
        EXPECT_EQ(log.Contains("ERROR: Script event callback failed: ") && log.Contains("boom"),
                  std::string(c.body).find("error") == 0)
            << log.All();
    }
    EXPECT_EQ(Eval("calls"), "7");
}

TEST_F(WindowScriptEventsTest, PointerEventsArriveAsTablesWithTheWindowsNameAndTheData)
{
    // The index is the handler slot for that kind of event. The button is 1 for left, 2 for
    // middle, 3 for right, and 0 where the event belongs to none, as with motion, wheel and
    // leaving.
    struct Case
    {
        int index;
        wxMouseEvent event;
        const char* table;   // x, y, wheel, button
    } cases[] = {
        {6, Mouse(wxEVT_MOTION, 3, 4), "3 4 0 0"},
        {0, Mouse(wxEVT_LEFT_DOWN, 5, 6), "5 6 0 1"},
        {3, Mouse(wxEVT_MIDDLE_UP, 7, 8), "7 8 0 2"},
        {11, Mouse(wxEVT_RIGHT_DCLICK, 9, 10), "9 10 0 3"},
        {12, Mouse(wxEVT_MOUSEWHEEL, 1, 1, -120), "1 1 -120 0"},
        {8, Mouse(wxEVT_LEAVE_WINDOW, -1, 2), "-1 2 0 0"},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(m_Window.SetLuaEventHandler(Handler(""), c.index, "Calendar.2"));
        // Without this, a handler that was not called would leave the previous row's table to be
        // compared. With arg at nil, Eval gives "(error)" instead.
        Run("arg = nil");
        EXPECT_TRUE(m_Window.HandleLuaEvent(&c.event));
        EXPECT_EQ(Eval("arg.x .. ' ' .. arg.y .. ' ' .. arg.wheel .. ' ' .. arg.button"), c.table) << c.index;
        EXPECT_EQ(Eval("name_"), "MySkin::Calendar");
        EXPECT_EQ(Eval("data_"), "Calendar.2");
    }
    // A pointer event of a kind nobody registered for calls nothing.
    const wxMouseEvent other = Mouse(wxEVT_RIGHT_DOWN, 0, 0);
    Run("calls = 0");
    EXPECT_TRUE(m_Window.HandleLuaEvent(&other));
    EXPECT_EQ(Eval("calls"), "0");
}

TEST_F(WindowScriptEventsTest, ScriptEventsPassTheirParametersOrNil)
{
    // Slot 13 is the initialize event and slot 15 the calendar click. The handler gets nil instead
    // of an empty table when there are no parameters.
    ASSERT_TRUE(m_Window.SetLuaEventHandler(Handler("return false"), 13, ""));
    ASSERT_TRUE(m_Window.SetLuaEventHandler(Handler(""), 15, "x"));
    // SendLuaEvent does report the handler's false; acting on it is left to the caller.
    EXPECT_FALSE(m_Window.SendLuaEvent(LUA_EVENT_INITIALIZE, CStringMap()));   // the window ignores it
    EXPECT_EQ(Eval("arg"), "nil");
    EXPECT_EQ(Eval("data_"), "");

    CStringMap params;
    params["date"] = "20251221";
    params["calendar"] = wxString::FromUTF8("Käse");
    EXPECT_TRUE(m_Window.SendLuaEvent(LUA_EVENT_CALENDAR_CLICK, params));
    EXPECT_EQ(Eval("arg.date .. '/' .. arg.calendar"), "20251221/Käse");
    EXPECT_EQ(Eval("calls"), "2");

    // Unregistered script events call nothing.
    EXPECT_TRUE(m_Window.SendLuaEvent(LUA_EVENT_REDRAW, params));
    EXPECT_TRUE(m_Window.SendLuaEvent(LUA_EVENT_CALENDAR_DOUBLECLICK, params));
    EXPECT_EQ(Eval("calls"), "2");
}

TEST_F(WindowScriptEventsTest, RegistrationKeepsTheLatestHandlerPerIndexAndRefusesOthers)
{
    ASSERT_TRUE(m_Window.SetLuaEventHandler(Handler("first = true"), 0, ""));
    ASSERT_TRUE(m_Window.SetLuaEventHandler(Handler("second = true"), 0, ""));
    const wxMouseEvent press = Mouse(wxEVT_LEFT_DOWN, 0, 0);
    EXPECT_TRUE(m_Window.HandleLuaEvent(&press));
    EXPECT_EQ(Eval("first"), "nil");
    EXPECT_EQ(Eval("second"), "true");

    // Valid indexes run from 0 to 16, so 17 is the first one refused. A negative index is refused
    // with the same message.
    for (int index : {17, -1})
    {
        CLogCapture log;
        EXPECT_FALSE(m_Window.SetLuaEventHandler(Handler(""), index, ""));
        log.Flush();
        EXPECT_TRUE(log.Contains(wxString::Format("WARNING: The event id (%i) is larger than maximum (17)", index)))
            << log.All();
    }
    // References from luaL_ref to a function are positive, so this shows that slot 0 alone is
    // filled and the refused handlers landed nowhere.
    for (int index = 0; index < CWindowContainer::c_EventCount; ++index)
        EXPECT_EQ(m_Window.GetLuaEventHandler(index).callback > 0, index == 0) << index;
}

TEST_F(WindowScriptEventsTest, OtherEventsAreNoPointerEvents)
{
    wxKeyEvent key(wxEVT_KEY_DOWN);
    EXPECT_EQ(CWindowContainer::GetEventIndex(&key), -1);
    EXPECT_TRUE(m_Window.HandleLuaEvent(&key));

    CLogCapture log;
    // EncodeEvent fills the table on top of the stack, so the caller has to push one first.
    lua_newtable(L());
    CWindowContainer::EncodeEvent(L(), &key);
    lua_pushnil(L());
    // lua_next takes the nil key and, finding no entry, pushes nothing. Only the table is left for
    // the pop below.
    EXPECT_EQ(lua_next(L(), -2), 0);   // the table stayed empty
    lua_pop(L(), 1);
    log.Flush();
    EXPECT_TRUE(log.Contains("WARNING: Unknown event type. Unable to create a Lua table from it.")) << log.All();
}

TEST_F(WindowScriptEventsTest, CreateAndInitializeActionsGetTheWindowsPlaceholders)
{
    const auto make = [] {
        auto* action = new Action;
        action->function = "OnCreate";
        // A placeholder is replaced only when it is the whole parameter and in capitals, so the
        // last two entries must come through unchanged.
        for (const char* p : {"#WINDOW#", "#ID#", "#SKIN#", "x", "Hello #SKIN#", "#window#"})
            action->originalParameters.Add(p);
        return action;
    };
    const wxArrayString expected = [] {
        wxArrayString a;
        for (const char* p : {"MySkin::Calendar", "Calendar", "MySkin", "x", "Hello #SKIN#", "#window#"})
            a.Add(p);
        return a;
    }();

    CLogCapture log;
    m_Window.SetCreateAction(make());
    m_Window.SetInitalizeAction(make());
    ASSERT_NE(m_Window.GetCreateAction(), nullptr);
    ASSERT_NE(m_Window.GetInitializeAction(), nullptr);
    EXPECT_EQ(m_Window.GetCreateAction()->parameters, expected);
    EXPECT_EQ(m_Window.GetInitializeAction()->parameters, expected);
    // The originals keep their placeholders; the replaced values go to a separate list.
    EXPECT_EQ(m_Window.GetCreateAction()->originalParameters[0], "#WINDOW#");
    log.Flush();
    // One line for each of the two actions, showing the parameter before replacement.
    EXPECT_EQ(log.Count("DEBUG: Parameter 0: '#WINDOW#'"), 2) << log.All();

    m_Window.SetCreateAction(nullptr);
    EXPECT_EQ(m_Window.GetCreateAction(), nullptr);
}

TEST_F(WindowScriptEventsTest, AVetoedLeftPressReachesNoItemAndStartsNoDrag)
{
    m_Window.SetDefaultWindowSize(wxSize(100, 100));
    // The item covers only the corner up to 10,10 while the press comes at 50,50. A press that is
    // not vetoed is offered to it all the same.
    CProbeItem* item = new CProbeItem(nullptr, &m_Window, wxRect(0, 0, 10, 10));
    m_Window.AddItem(item);
    ASSERT_TRUE(m_Window.Initialize(false));
    struct Case
    {
        const char* body;
        bool dragging;
    } cases[] = {{"return false", false}, {"return nil", true}, {"return 1", true}};
    for (const Case& c : cases)
    {
        item->m_Events.clear();
        ASSERT_TRUE(m_Window.SetLuaEventHandler(Handler(c.body), 0, ""));
        wxMouseEvent press = Mouse(wxEVT_LEFT_DOWN, 50, 50);
        m_Window.ProcessEvent(press);
        EXPECT_EQ(m_Window.IsDragging(), c.dragging) << c.body;
        EXPECT_EQ(item->m_Events.size(), c.dragging ? 1u : 0u) << c.body;
        // The release ends the drag so that the next row starts without one. It follows the item
        // check because the item may record it too.
        wxMouseEvent release = Mouse(wxEVT_LEFT_UP, 50, 50);
        m_Window.ProcessEvent(release);
        EXPECT_FALSE(m_Window.IsDragging()) << c.body;
    }
}

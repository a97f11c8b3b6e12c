// Actions: the text form read and written back, copies, and running them in Lua.
#include <memory>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "Application/Model/Action.h"
#include "LogCapture.h"
#include "TestArrays.h"
#include "Application/Model/Util.h"

TEST(ActionParseTest, TextFormTable)
{
    struct Row
    {
        const char* text;
        const char* function;
        wxArrayString parameters;
    };
    const Row rows[] = {
        {"Toskavelin_Show()", "Toskavelin_Show", Strings({})},
        {"f('a,b', \"c)\")", "f", Strings({"a,b", "c)"})},                // quotes keep "," and ")"
        {"f(a, b ,c)", "f", Strings({"a", "b", "c"})},                   // trimmed at both ends
        {"f('', \"\", , x)", "f", Strings({"x"})},                        // empty ones add nothing
        {"f(\"it's\", 'say \"hi\"')", "f", Strings({"it's", "say \"hi\""})}, // the other quote is plain
        {" Spaced  (1)", " Spaced", Strings({"1"})},                      // trailing blanks of the name go
        {"f(a, b", "f", Strings({"a"})},                                   // the unclosed last one is lost
        {"f(a) b, c)", "f", Strings({"a", "b", "c"})},                    // the scan goes on after ")"
        {"f(a) tail", "f", Strings({"a"})},
        {"f( ' padded ' )", "f", Strings({" padded"})},                  // inside quotes, then right-trimmed
        {"f(#SKIN#, 12)", "f", Strings({"#SKIN#", "12"})},
    };
    for (const Row& row : rows)
    {
        CLogCapture log;
        std::unique_ptr<Action> pAction(CUtil::ParseAction(row.text));
        ASSERT_NE(pAction, nullptr) << row.text;
        EXPECT_EQ(pAction->function, row.function) << row.text;
        EXPECT_EQ(pAction->originalParameters, row.parameters) << row.text;
        EXPECT_EQ(pAction->parameters, row.parameters) << row.text;   // what an unattached action runs with
        log.Flush();
        EXPECT_EQ(log.Count("ERROR"), 0) << row.text;
    }
}

TEST(ActionParseTest, ParseErrorsAreLoggedAndGiveNull)
{
    for (const char* text : {"no parenthesis", "f('open", "f(\"a\", 'b)", "f(\"x)"})
    {
        CLogCapture log;
        EXPECT_EQ(CUtil::ParseAction(text), nullptr) << text;
        log.Flush();
        EXPECT_TRUE(log.Contains(wxString::Format("ERROR: Parse error in action \"%s\".", text))) << log.All();
    }
    CLogCapture log;
    EXPECT_EQ(CUtil::ParseAction(""), nullptr);
    log.Flush();
    EXPECT_EQ(log.Lines().size(), 0u);   // an empty text is no error
}

TEST(ActionParseTest, WrittenBackAndCopied)
{
    std::unique_ptr<Action> pAction(CUtil::ParseAction("Go(a, \"b,c\")"));
    ASSERT_NE(pAction, nullptr);
    EXPECT_EQ(CUtil::ActionToString(pAction.get()), "Go('a','b,c')");
    std::unique_ptr<Action> pBack(CUtil::ParseAction(CUtil::ActionToString(pAction.get())));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->function, "Go");
    EXPECT_EQ(pBack->originalParameters, Strings({"a", "b,c"}));

    std::unique_ptr<Action> pEmpty(CUtil::ParseAction("Toskavelin_Refresh()"));
    EXPECT_EQ(CUtil::ActionToString(pEmpty.get()), "Toskavelin_Refresh()");
    EXPECT_EQ(CUtil::ActionToString(nullptr), "");

    pAction->parameters[0] = "replaced";   // as a window's placeholders would
    std::unique_ptr<Action> pCopy(CUtil::CopyAction(pAction.get()));
    ASSERT_NE(pCopy, nullptr);
    EXPECT_NE(pCopy.get(), pAction.get());
    EXPECT_EQ(pCopy->function, "Go");
    EXPECT_EQ(pCopy->originalParameters, pAction->originalParameters);
    EXPECT_EQ(pCopy->parameters, Strings({"replaced", "b,c"}));
    EXPECT_EQ(CUtil::CopyAction(nullptr), nullptr);
}

namespace
{
// A Lua state with a function "Record" that stores its arguments, joined with "|", in the
// global "recorded", and one that raises an error.
class ActionRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        L = luaL_newstate();
        luaL_openlibs(L);
        ASSERT_EQ(luaL_dostring(L, "function Record(...) recorded = table.concat({...}, '|') .. '#' .. select('#', ...) end\n"
                                   "function Fail() error('broken on purpose') end\n"
                                   "function FailLatin() error('caf\xE9', 0) end"),
                  LUA_OK);
    }
    void TearDown() override { lua_close(L); }
    std::string Recorded()
    {
        lua_getglobal(L, "recorded");
        const char* text = lua_tostring(L, -1);
        std::string result = text ? text : "(nil)";
        lua_pop(L, 1);
        return result;
    }
    lua_State* L = nullptr;
};
}   // namespace

TEST_F(ActionRunTest, RunsWithTheParametersAsStrings)
{
    std::unique_ptr<Action> pAction(CUtil::ParseAction(wxString::FromUTF8("Record('a,b', 12, \"K\xc3\xa4vely\")")));
    ASSERT_NE(pAction, nullptr);
    EXPECT_TRUE(RunActionInLua(L, pAction.get()));
    EXPECT_EQ(Recorded(), "a,b|12|K\xc3\xa4vely#3");
    EXPECT_EQ(lua_gettop(L), 0);

    // It runs with parameters, not with the text as written.
    pAction->parameters[1] = "Skin::Window";
    EXPECT_TRUE(RunActionInLua(L, pAction.get()));
    EXPECT_EQ(Recorded(), "a,b|Skin::Window|K\xc3\xa4vely#3");
    EXPECT_TRUE(RunActionInLua(L, nullptr));
}

TEST_F(ActionRunTest, FailuresAreLoggedAndTheStackStaysBalanced)
{
    CLogCapture log;
    std::unique_ptr<Action> pUnknown(CUtil::ParseAction("NoSuchFunction(1)"));
    EXPECT_FALSE(RunActionInLua(L, pUnknown.get()));
    std::unique_ptr<Action> pFail(CUtil::ParseAction("Fail()"));
    EXPECT_FALSE(RunActionInLua(L, pFail.get()));
    log.Flush();
    EXPECT_TRUE(log.Contains("ERROR: Running function \"NoSuchFunction\" failed: attempt to call a nil value")) << log.All();
    EXPECT_TRUE(log.Contains("ERROR: Running function \"Fail\" failed: ")) << log.All();
    EXPECT_TRUE(log.Contains("broken on purpose"));
    // A message in bytes that are not UTF-8 is logged as it came.
    std::unique_ptr<Action> pLatin(CUtil::ParseAction("FailLatin()"));
    EXPECT_FALSE(RunActionInLua(L, pLatin.get()));
    log.Flush();
    EXPECT_TRUE(log.Contains(wxString::FromUTF8("ERROR: Running function \"FailLatin\" failed: caf\xC3\xA9"))) << log.All();
    EXPECT_EQ(lua_gettop(L), 0);
}

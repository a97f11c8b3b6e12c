// The sandboxed script state: what a skin's script may and may not reach, the memory limit and
// the watchdog.
#include <unistd.h>

#include <chrono>
#include <string>

#include <gtest/gtest.h>
#include <lua.hpp>
#include <wx/filefn.h>

#include "Application/Model/ScriptState.h"
#include "TempDir.h"
#include "TestClock.h"

namespace
{
// Runs the chunk; the error message, or "" when it ran.
std::string RunChunk(lua_State* L, const std::string& chunk)
{
    if (luaL_loadbufferx(L, chunk.data(), chunk.size(), "=test", "t") != LUA_OK ||
        CScriptState::ProtectedCall(L, 0, 0) != LUA_OK)
    {
        std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(no message)";
        lua_pop(L, 1);
        return message;
    }
    return "";
}

std::string Global(lua_State* L, const char* name)
{
    lua_getglobal(L, name);
    std::string value = lua_tostring(L, -1) ? lua_tostring(L, -1) : "<nil>";
    lua_pop(L, 1);
    return value;
}
}   // namespace

TEST(ScriptStateTest, SandboxRefusesWhatASkinMustNotReach)
{
    CTempDir dir;
    const std::string marker = dir.File("made").ToStdString();
    struct Row
    {
        std::string chunk;
        std::string error;   // part of the Lua error
    };
    const Row rows[] = {
        {"os.execute('touch " + marker + "')", "attempt to call a nil value (field 'execute')"},
        {"io.open('" + marker + "', 'w')", "attempt to index a nil value (global 'io')"},
        {"require('os')", "attempt to call a nil value (global 'require')"},
        {"package.loadlib('libc.so.6', 'system')", "attempt to index a nil value (global 'package')"},
        {"dofile('" + marker + "')", "attempt to call a nil value (global 'dofile')"},
        {"loadfile('" + marker + "')", "attempt to call a nil value (global 'loadfile')"},
        {"assert(load(string.dump(function() end)))", "attempt to load a binary chunk (mode is 't')"},
        {"assert(load(string.dump(function() end), 'x', 'b'))", "attempt to load a binary chunk (mode is 't')"},
        {"os.remove('" + marker + "')", "attempt to call a nil value (field 'remove')"},
        {"os.rename('a', 'b')", "attempt to call a nil value (field 'rename')"},
        {"os.exit(1)", "attempt to call a nil value (field 'exit')"},
        {"os.getenv('HOME')", "attempt to call a nil value (field 'getenv')"},
        {"debug.sethook()", "attempt to index a nil value (global 'debug')"},
    };
    CScriptState state;
    lua_State* L = state.Get();
    ASSERT_NE(L, nullptr);
    for (const Row& row : rows)
    {
        const std::string error = RunChunk(L, row.chunk);
        EXPECT_NE(error.find(row.error), std::string::npos) << row.chunk << " -> " << error;
    }
    EXPECT_FALSE(wxFileExists(marker)) << "no file or process was left behind";
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST(ScriptStateTest, SandboxKeepsWhatSkinsUse)
{
    CTestClock clock(1766318400000LL);   // 2025-12-21 12:00:00 UTC
    CScriptState state;
    lua_State* L = state.Get();
    ASSERT_NE(L, nullptr);
    const std::string error = RunChunk(L, R"(
        text = load('return 1 + 1')() .. ' ' .. string.upper('ab') .. ' ' .. table.concat({1, 2}, ',') ..
               ' ' .. math.floor(2.5) .. ' ' .. utf8.char(228) .. ' ' .. coroutine.wrap(function() return 'co' end)()
        now = os.time()
        day = os.date('!%Y-%m-%d %H:%M', os.time())
        today = os.date('!%Y-%m-%d')
        given = os.date('!%Y', 0)
        span = os.difftime(10, 4) .. ' ' .. type(os.clock())
        withEnv = load('return x', 'chunk', 't', {x = 'env'})()
    )");
    EXPECT_EQ(error, "");
    EXPECT_EQ(Global(L, "text"), "2 AB 1,2 2 \xc3\xa4 co");
    EXPECT_EQ(Global(L, "now"), "1766318400");   // the program's clock
    EXPECT_EQ(Global(L, "day"), "2025-12-21 12:00");
    EXPECT_EQ(Global(L, "today"), "2025-12-21");
    EXPECT_EQ(Global(L, "given"), "1970");
    EXPECT_EQ(Global(L, "span"), "6.0 number");
    EXPECT_EQ(Global(L, "withEnv"), "env");
}

TEST(ScriptStateTest, EndlessAllocationIsALuaErrorAndTheStateGoesOn)
{
    CScriptState state;
    lua_State* L = state.Get();
    ASSERT_NE(L, nullptr);
    const std::string error = RunChunk(L, "local t = {} while true do t[#t + 1] = string.rep('x', 1 << 20) .. #t end");
    EXPECT_NE(error.find("not enough memory"), std::string::npos) << error;
    EXPECT_LE(CScriptState::GetMemoryUsed(L), CScriptState::c_MemoryLimit);
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_LT(CScriptState::GetMemoryUsed(L), 16u * 1024u * 1024u) << "the garbage is collected";
    EXPECT_EQ(RunChunk(L, "ok = string.rep('y', 3)"), "");
    EXPECT_EQ(Global(L, "ok"), "yyy");
}

namespace
{
// A library call that waits, paused or not.
int Wait(lua_State* L)
{
    const bool paused = lua_toboolean(L, 1);
    if (paused)
    {
        CScriptState::CPause pause(L);
        EXPECT_TRUE(CScriptState::IsRunning(L));
        usleep(400 * 1000);
    }
    else
        usleep(400 * 1000);
    return 0;
}
}   // namespace

TEST(ScriptStateTest, WatchdogStopsLongCallsButNotModalWaits)
{
    CScriptState::SetTimeLimitForTests(200);
    struct Row
    {
        const char* chunk;
        bool stopped;
    };
    const Row rows[] = {
        {"while true do end", true},
        {"pcall(function() while true do end end) while true do end", true},   // caught once, stopped again
        {"coroutine.wrap(function() while true do end end)()", true},
        {"wait(false) for i = 1, 100000 do end", true},                          // the wait counted
        {"wait(true) for i = 1, 100000 do end", false},                          // a modal wait is not
        {"for i = 1, 100000 do end", false},
    };
    CScriptState state;
    lua_State* L = state.Get();
    ASSERT_NE(L, nullptr);
    lua_register(L, "wait", Wait);
    for (const Row& row : rows)
    {
        const auto start = std::chrono::steady_clock::now();
        const std::string error = RunChunk(L, row.chunk);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(error.find("ran longer than 200 ms and was stopped") != std::string::npos, row.stopped)
            << row.chunk << " -> " << error;
        EXPECT_LT(took, std::chrono::seconds(2)) << row.chunk;
        EXPECT_FALSE(CScriptState::IsRunning(L));
    }
    CScriptState::SetTimeLimitForTests(0);
}

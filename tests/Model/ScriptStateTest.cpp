// The sandboxed script state: what a skin's script may and may not reach, the memory limit and
// the watchdog.
#include <unistd.h>

#include <chrono>
#include <string>

#include <gtest/gtest.h>
#include <lua.hpp>
#include <wx/filefn.h>

#include "Application/Model/ScriptLibraries.h"
#include "Application/Model/ScriptState.h"
#include "TempDir.h"
#include "TestClock.h"

namespace
{
// Runs the chunk; the error message, or "" when it ran.
std::string RunChunk(lua_State* L, const std::string& chunk)
{
    // Mode t accepts source text only, and the leading = in the chunk name makes Lua print plain
    // test as the source in messages. The call asks for no results, so a chunk that runs leaves
    // the stack as it was. A failed load skips the call; either failure leaves one error value on
    // top.
    if (luaL_loadbufferx(L, chunk.data(), chunk.size(), "=test", "t") != LUA_OK ||
        CScriptState::ProtectedCall(L, 0, 0) != LUA_OK)
    {
        // An error value need not be text: error({}) raises a table, for which lua_tostring gives
        // null, and a std::string must not be built from null.
        std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(no message)";
        // The message is copied before this pop, because Lua's pointer holds only while the value
        // stays on the stack. Without the pop, every failing row would leave a value behind and
        // the stack check of the sandbox test would fail.
        lua_pop(L, 1);
        return message;
    }
    return "";
}

std::string Global(lua_State* L, const char* name)
{
    // Numbers come back as Lua prints them, so an integer reads 100000 and a float 6.0. The
    // conversion changes the copy on the stack, not the global. A value that is neither text nor
    // number, such as true or a table, also reads <nil>.
    lua_getglobal(L, name);
    std::string value = lua_tostring(L, -1) ? lua_tostring(L, -1) : "<nil>";
    lua_pop(L, 1);
    return value;
}
}   // namespace

TEST(ScriptStateTest, SandboxRefusesWhatASkinMustNotReach)
{
    CTempDir dir;
    // The path goes into the rows' single-quoted Lua strings as it is, so it must not hold a quote
    // or a backslash.
    const std::string marker = dir.File("made").ToStdString();
    struct Row
    {
        std::string chunk;
        std::string error;   // part of the Lua error
    };
    // The wording tells two cases apart: "field 'execute'" means the os table is there without
    // that function, while "global 'io'" means the whole table is missing. load returns nil and a
    // message instead of raising an error, so assert turns that into the error looked for. Asking
    // for mode b changes nothing: the message still names mode t.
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
        // Only a part is compared, since Lua puts the chunk name and line, test:1:, in front of
        // the message.
        EXPECT_NE(error.find(row.error), std::string::npos) << row.chunk << " -> " << error;
    }
    // Checked once after all rows: had the touch command or io.open got through, the file would
    // exist even if the error text looked right.
    EXPECT_FALSE(wxFileExists(marker)) << "no file or process was left behind";
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST(ScriptStateTest, SandboxKeepsWhatSkinsUse)
{
    // The clock counts milliseconds and os.time seconds, so 1766318400000 must come back as
    // 1766318400.
    CTestClock clock(1766318400000LL);   // 2025-12-21 12:00:00 UTC
    CScriptState state;
    lua_State* L = state.Get();
    ASSERT_NE(L, nullptr);
    // The results are stored as globals, because locals would be gone when the chunk ends and
    // Global could not read them. The ! in the date formats asks for UTC, which keeps the expected
    // texts the same in any time zone of the machine.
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
    // math.floor gives an integer, hence 2 and not 2.0; code point 228 is the two UTF-8 bytes c3
    // a4.
    EXPECT_EQ(Global(L, "text"), "2 AB 1,2 2 \xc3\xa4 co");
    EXPECT_EQ(Global(L, "now"), "1766318400");   // the program's clock
    EXPECT_EQ(Global(L, "day"), "2025-12-21 12:00");
    EXPECT_EQ(Global(L, "today"), "2025-12-21");
    // A time that is passed in wins over the clock: second 0 lies in 1970, although the clock
    // stands in 2025.
    EXPECT_EQ(Global(L, "given"), "1970");
    // os.difftime returns a float, so 10 - 4 prints as 6.0.
    EXPECT_EQ(Global(L, "span"), "6.0 number");
    EXPECT_EQ(Global(L, "withEnv"), "env");
}

TEST(ScriptStateTest, EndlessAllocationIsALuaErrorAndTheStateGoesOn)
{
    CScriptState state;
    lua_State* L = state.Get();
    ASSERT_NE(L, nullptr);
    // Each turn makes a new string of 1 MiB and the table keeps it reachable, so the collector can
    // free none of them and the limit has to be met. Once the error has unwound the chunk, the
    // local table is garbage.
    const std::string error = RunChunk(L, "local t = {} while true do t[#t + 1] = string.rep('x', 1 << 20) .. #t end");
    EXPECT_NE(error.find("not enough memory"), std::string::npos) << error;
    EXPECT_LE(CScriptState::GetMemoryUsed(L), CScriptState::c_MemoryLimit);
    // The full collection must come before the next check: until then the dead strings may still
    // count as used.
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_LT(CScriptState::GetMemoryUsed(L), 16u * 1024u * 1024u) << "the garbage is collected";
    // A new allocation in the same state shows that the refusal was not lasting.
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
        // The pause lasts as long as this object, so it has to stand in the same block as the
        // sleep and before it.
        CScriptState::CPause pause(L);
        // A paused call still counts as running; only its time is left out.
        EXPECT_TRUE(CScriptState::IsRunning(L));
        // 400 ms is twice the limit the test sets, so a wait that counts is over it by itself.
        usleep(400 * 1000);
    }
    else
        usleep(400 * 1000);
    return 0;
}
}   // namespace

TEST(ScriptStateTest, WatchdogStopsLongCallsButNotModalWaits)
{
    // The limit belongs to the class, not to one state, so the last line of the test sets it again
    // to keep the 200 ms from later tests.
    CScriptState::SetTimeLimitForTests(200);
    struct Row
    {
        const char* chunk;
        bool stopped;
    };
    // The watchdog acts through a Lua hook, which cannot interrupt a C function. The loop after
    // wait(false) therefore gives it instructions at which to notice that the time is up. The last
    // row runs the same loop alone, showing that the loop is not what exceeds the limit.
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
        // The slowest rows need roughly the 400 ms of the wait or the 200 ms limit, so 2 seconds
        // leaves room for a busy machine and still catches a late stop.
        EXPECT_LT(took, std::chrono::seconds(2)) << row.chunk;
        // Holds after stopped calls too: an error must not leave the state marked as running.
        EXPECT_FALSE(CScriptState::IsRunning(L));
    }
    CScriptState::SetTimeLimitForTests(0);
}

// A call that ran out of time gets no instruction further once an error was caught: no loop of
// pcall, xpcall or coroutines around it keeps the program busy, and the next call runs as usual.
TEST(ScriptStateTest, CaughtTimeOutsDoNotOutliveTheLimit)
{
    CScriptState::SetTimeLimitForTests(200);
    // Each chunk would go on for ever if catching the error bought new time. In pcall(pcall, f)
    // the inner pcall takes the error and the outer one sees success. coroutine.resume returns
    // false instead of raising. In the last chunk the coroutine is suspended with x still open, so
    // coroutine.close is what runs its __close.
    const char* const loops[] = {
        "while true do pcall(function() while true do end end) end",
        "while true do xpcall(function() while true do end end, function(m) return m end) end",
        "local f = function() while true do end end while true do pcall(pcall, f) end",
        "while true do coroutine.resume(coroutine.create(function() while true do end end)) end",
        "while true do pcall(string.rep, 'x', 10) end",
        "local ok = pcall(function() while true do end end) while true do end",
        // a to-be-closed value's __close runs with the hook on, at the block's end and while an
        // error unwinds
        "do local x <close> = setmetatable({}, {__close = function() while true do end end}) end",
        "local x <close> = setmetatable({}, {__close = function() while true do pcall(error) end end}) "
        "while true do end",
        "local co = coroutine.create(function() local x <close> = setmetatable({}, {__close = function() "
        "while true do end end}) coroutine.yield() end) coroutine.resume(co) while true do coroutine.close(co) end",
    };
    CScriptState state;
    lua_State* L = state.Get();
    ASSERT_NE(L, nullptr);
    for (const char* chunk : loops)
    {
        const std::string error = RunChunk(L, chunk);
        EXPECT_NE(error.find("ran longer than 200 ms and was stopped"), std::string::npos) << chunk << " -> " << error;
        // n starts at 0 again for each chunk, so 100000 can only come from this run, finished
        // within a time limit of its own.
        EXPECT_EQ(RunChunk(L, "n = 0 for i = 1, 100000 do n = n + 1 end"), "") << "after " << chunk;
        EXPECT_EQ(Global(L, "n"), "100000");
    }
    CScriptState::SetTimeLimitForTests(0);
}

// A finalizer runs with the hook off, at a collection and when the program closes the state:
// a script cannot set one.
TEST(ScriptStateTest, FinalizersCannotBeSet)
{
    CScriptState state;
    lua_State* L = state.Get();
    ASSERT_NE(L, nullptr);
    // setmetatable itself raises the error, so collectgarbage is not reached and the endless
    // function never becomes a finalizer.
    const std::string error = RunChunk(L, "setmetatable({}, {__gc = function() while true do end end}) collectgarbage()");
    EXPECT_NE(error.find("a metatable with __gc is not allowed"), std::string::npos) << error;
    // A __gc added to a metatable already set is never called; other metatables work as ever.
    EXPECT_EQ(RunChunk(L, R"(
        local mt = {}
        local t = setmetatable({}, mt)
        mt.__gc = function() while true do end end
        t = nil
        collectgarbage()
        v = setmetatable({}, {__index = function(_, k) return k .. '!' end}).x
        w = getmetatable(setmetatable({}, {__metatable = 'kept'}))
    )"), "");
    // v is set after collectgarbage, so having it shows that the collection returned. The missing
    // key x goes to the __index function, which gives x!.
    EXPECT_EQ(Global(L, "v"), "x!");
    EXPECT_EQ(Global(L, "w"), "kept");
}

namespace
{
// Every value the expression gives, as text, joined by "|"; or "error: <message>".
std::string Values(lua_State* L, const std::string& expression)
{
    // The return in front makes the values of the expression the results of the chunk.
    const std::string chunk = "return " + expression;
    // With LUA_MULTRET the number of results is not known beforehand; they are the slots from top
    // + 1 up to the new top. Both ways out set the stack back to this height.
    const int top = lua_gettop(L);
    if (luaL_loadstring(L, chunk.c_str()) != LUA_OK || lua_pcall(L, 0, LUA_MULTRET, 0) != LUA_OK)
    {
        std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(no message)";
        lua_settop(L, top);
        return "error: " + message;
    }
    std::string text;
    for (int i = top + 1; i <= lua_gettop(L); ++i)
    {
        text += i > top + 1 ? "|" : "";
        // luaL_tolstring also turns nil and booleans into text and pushes that text, so it must be
        // popped before the loop asks for the top again. Tables and functions would print their
        // addresses, which differ between two states.
        text += luaL_tolstring(L, i, nullptr);
        lua_pop(L, 1);
    }
    lua_settop(L, top);
    return text;
}
}   // namespace

// The bounded pattern functions give what the library gives, errors included.
TEST(ScriptStateTest, BoundedLibraryFunctionsAnswerAsTheLibraryDoes)
{
    // No answers are written out; both states work them out and the texts are compared. The first
    // row gives 5|7, the first and last position of the match. A pcall row gives false and the
    // message, so the wording of errors is compared as well.
    const char* const expressions[] = {
        "('hello world'):find('o w')",
        "('hello'):find('l+')",
        "('hello'):find('l', 1, true)",
        "string.find('a.b', '.', 1, true)",
        "string.find('abc', 'b', -1)",
        "string.find('abc', '', 10)",
        "string.find('abc', '', 4)",
        "string.find('a\\0b', '\\0b')",
        "string.match('key=val', '(%w+)=(%w+)')",
        "string.match('  x', '()x')",
        "string.match('hello', '^(h)(e)(l)')",
        "string.match('hello', 'l$')",
        "string.match('a$b', 'a$b')",
        "('[[x]] y'):match('%b[]')",
        "('x = [a-z]'):match('[%a_-]+')",
        "('x]'):match('[]]')",
        "('abcabc'):match('(a)(b)c%1%2')",
        "string.match('2024-01-05', '(%d+)-(%d+)-(%d+)')",
        "string.match('Hello', '[^%l]+')",
        "string.match('aaab', 'a-b')",
        "string.match('aaab', 'a*?')",
        "string.match('', '.*')",
        "string.match('hello', 'h?e?x?l+')",
        "('abc'):gsub('%w', '%0%0')",
        "string.gsub('abc', '', '-')",
        "string.gsub('hello world', '(o)', {o = '0'})",
        "string.gsub('abc', '%w', function(c) if c ~= 'b' then return c:upper() end end)",
        "string.gsub('abc', '^a', 'x')",
        "string.gsub('aaa', 'a', 'b', 2)",
        "string.gsub('x y', '()', '%1')",
        "('THE (quick) fox'):gsub('%f[%a]%a+', 'W')",
        "('THE (quick) fox'):find('%((%a+)%)')",
        "(function() local t = {} for k, v in string.gmatch('a=1, b=2', '(%w+)=(%w+)') do t[#t + 1] = k .. v end "
        "return table.concat(t, ';') end)()",
        "(function() local t = {} for w in ('one two'):gmatch('%a*') do t[#t + 1] = '<' .. w .. '>' end "
        "return table.concat(t) end)()",
        "(function() local n = 0 for a in ('abc'):gmatch('', 2) do n = n + 1 end return n end)()",
        "string.rep('ab', 3, ',')",
        "string.rep('ab', 0)",
        "string.rep('', 5)",
        "table.concat({1, 2, 3}, '-', 2)",
        "table.concat({1, 2, 3})",
        "table.concat(setmetatable({}, {__len = function() return 2 end, __index = function(_, i) return i end}))",
        "table.concat({}, 'x', 3, 1)",
        "table.unpack(table.move({1, 2, 3}, 1, 3, 2))",
        "pcall(string.match, 'x', '%')",
        "pcall(string.match, 'x', '[a')",
        "pcall(string.find, 'x', '(')",
        "pcall(string.find, 'x', '%1')",
        "pcall(string.gsub, 'x', 'x', '%2')",
        "pcall(string.gsub, 'x', 'x', '%z')",
        "pcall(string.gsub, 'x', 'x', true)",
        "pcall(string.gsub, 'x', 'x', {x = true})",
        "pcall(string.match, 'x', '%f')",
        "pcall(string.match, 'x', '%b')",
        "pcall(string.match, 'x', ')')",
        "pcall(string.match, 'x', string.rep('(', 40))",
        "pcall(string.match, string.rep('a', 300), string.rep('a?', 300) .. string.rep('a', 300))",
        "pcall(string.rep)",
        "pcall(table.concat, 1)",
        "pcall(table.concat, {{}})",
    };
    CScriptState state;
    lua_State* sandbox = state.Get();
    ASSERT_NE(sandbox, nullptr);
    // The reference is a plain state with the full standard library. It is owned by the test and
    // closed by hand at the end.
    lua_State* library = luaL_newstate();
    luaL_openlibs(library);
    for (const char* expression : expressions)
        EXPECT_EQ(Values(sandbox, expression), Values(library, expression)) << expression;
    lua_close(library);
}

// One library call that would run for hours (or copy nothing 2^50 times) ends at once with an
// error, and the state goes on.
TEST(ScriptStateTest, LongLibraryCallsAreRefused)
{
    struct Row
    {
        const char* chunk;
        std::string error;
    };
    // Built from the constant, so the rows still fit when the step limit changes.
    const std::string c_TooMuchWork =
        "the pattern needs more than " + std::to_string(CScriptLibraries::c_StepLimit) + " steps";
    // s is a million a's without a b, so the patterns with several repeats try one split after
    // another in vain. '%b()' fails at once at each position and stays within the limit. The plain
    // search compares up to 50000 letters at each start, so it is bounded too. From -(1 << 62) to
    // 1 << 62 are 2^63 + 1 elements, more than a 64-bit signed integer holds, and the call must
    // still be refused.
    const Row rows[] = {
        {"s:find('.-.-.-b')", c_TooMuchWork},
        {"s:match('(.*)(.*)(.*)b')", c_TooMuchWork},
        {"for x in s:gmatch('a*a*a*b') do end", c_TooMuchWork},
        {"s:gsub('.-.-b', '')", c_TooMuchWork},
        {"s:find('%b()', 1)", ""},
        {"s:find(string.rep('a', 50000) .. 'b', 1, true)", c_TooMuchWork},
        {"string.rep('x', 1 << 40)", "resulting string too large"},
        {"string.rep('x', 1 << 20, string.rep('y', 1000))", "resulting string too large"},
        {"v = string.rep('', 1 << 50) .. string.rep('', 1 << 50, '')", ""},
        {"table.concat({}, '', 1, 1 << 50)", "too many elements to concatenate"},
        {"table.move({}, 1, 1 << 50, 1)", "too many elements to move"},
        {"table.move({}, -(1 << 62), 1 << 62, 1)", "too many elements to move"},
    };
    CScriptState state;
    lua_State* L = state.Get();
    ASSERT_NE(L, nullptr);
    // The rows share this global, and without it they would fail for another reason, so the test
    // ends here if it cannot be made.
    ASSERT_EQ(RunChunk(L, "s = string.rep('a', 1000000)"), "");
    for (const Row& row : rows)
    {
        const std::string error = RunChunk(L, row.chunk);
        // An empty error means that the chunk has to succeed, as with a search that finds nothing.
        if (!row.error.empty())
            EXPECT_NE(error.find(row.error), std::string::npos) << row.chunk << " -> " << error;
        else
            EXPECT_EQ(error, "") << row.chunk;
    }
    // A long text with a pattern that fits it is read whole.
    EXPECT_EQ(RunChunk(L, "n = 0 for w in (string.rep('word ', 200000)):gmatch('(%a+) ') do n = n + 1 end"), "");
    // 200000 times the five characters of "word " is a text as long as s, yet each match takes its
    // five characters without going back.
    EXPECT_EQ(Global(L, "n"), "200000");
}

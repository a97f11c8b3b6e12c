#include "Application/Model/ScriptState.h"

#include <atomic>
#include <chrono>
#include <cstdlib>

#include <lua.hpp>

#include "Application/Core/Clock.h"
#include "Application/Core/ForeignText.h"
#include "Application/Core/Log.h"
#include "Application/Model/ScriptLibraries.h"

// What the allocator and the hook of one state share; the allocator's user data.
struct Limits
{
    size_t used = 0;                 // bytes the state holds
    int depth = 0;                   // calls from the program into the state now running
    int paused = 0;                  // calls paused in a modal wait (CPause)
    long long deadline = 0;          // steady-clock milliseconds at which the running call is stopped
    int timeLimitMs = CScriptState::c_TimeLimitMs;
    bool expired = false;            // the running call is past its deadline: every instruction fails
};

namespace
{
std::atomic<int> c_TestTimeLimitMs{0};

// Instructions between two looks at the clock.
const int c_HookCount = 10000;

long long SteadyMillis()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The allocator of every state we make: plain realloc and free, with the state's growth
// refused past the memory limit (Lua then collects garbage and raises a memory error).
void* Allocate(void* ud, void* ptr, size_t osize, size_t nsize)
{
    Limits* limits = static_cast<Limits*>(ud);
    // For a new block osize holds the type of the object, not a size.
    const size_t old = ptr ? osize : 0;
    if (nsize == 0)
    {
        std::free(ptr);
        limits->used -= old;
        return nullptr;
    }
    if (nsize > old && limits->used - old + nsize > CScriptState::c_MemoryLimit)
        return nullptr;
    void* block = std::realloc(ptr, nsize);
    if (block)
        limits->used = limits->used - old + nsize;
    return block;
}

Limits* LimitsOf(lua_State* L)
{
    if (!L)
        return nullptr;
    void* ud = nullptr;
    return lua_getallocf(L, &ud) == &Allocate ? static_cast<Limits*>(ud) : nullptr;
}

// The count hook. Once the running call is past its deadline, the hook of the thread it fires
// on fires at every instruction and raises each time, until the call is back in the program: a
// pcall or xpcall that catches the error, or a coroutine that returns it, gets no instruction
// further before the next error, so no loop of them outlives the limit. A thread still set to
// every instruction by a call that ended so goes back to the normal count at its next hook.
void Watchdog(lua_State* L, lua_Debug*)
{
    Limits* limits = LimitsOf(L);
    if (!limits)
        return;
    if (limits->depth > 0 && (limits->expired || SteadyMillis() > limits->deadline))
    {
        limits->expired = true;
        if (lua_gethookcount(L) != 1)
            lua_sethook(L, Watchdog, LUA_MASKCOUNT, 1);
        luaL_error(L, "the script ran longer than %d ms and was stopped", limits->timeLimitMs);
    }
    if (lua_gethookcount(L) != c_HookCount)
        lua_sethook(L, Watchdog, LUA_MASKCOUNT, c_HookCount);
}

// setmetatable without finalizers: Lua runs a __gc function with the hook off (at a collection,
// and at the state's close when the program quits), so a finalizer that loops would hold the
// program for ever. A metatable is marked for finalizers only when it holds __gc as it is set;
// a __gc added later is never called. The original setmetatable is the first upvalue.
int SafeSetMetatable(lua_State* L)
{
    if (lua_type(L, 2) == LUA_TTABLE)
    {
        lua_pushliteral(L, "__gc");
        if (lua_rawget(L, 2) != LUA_TNIL)
            return luaL_error(L, "setmetatable: a metatable with __gc is not allowed in a script");
        lua_pop(L, 1);
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

// load, with binary chunks refused: the mode argument is always "t". The original load is the
// first upvalue.
int SafeLoad(lua_State* L)
{
    const int args = lua_gettop(L);
    lua_settop(L, args < 3 ? 3 : args);   // an absent env stays absent
    lua_pushliteral(L, "t");
    lua_replace(L, 3);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// os.time and os.date read the program's clock when they are asked for "now" (tests set it).
// The original function is the first upvalue.
int ClockTime(lua_State* L)
{
    if (lua_isnoneornil(L, 1))
    {
        lua_pushinteger(L, static_cast<lua_Integer>(CClock::NowSeconds()));
        return 1;
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

int ClockDate(lua_State* L)
{
    if (lua_isnoneornil(L, 2))
    {
        lua_settop(L, 1);
        lua_pushinteger(L, static_cast<lua_Integer>(CClock::NowSeconds()));
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// Replaces field `name` of the table at the top by a closure of `wrapper` over the old value.
void WrapField(lua_State* L, const char* name, lua_CFunction wrapper)
{
    lua_getfield(L, -1, name);
    lua_pushcclosure(L, wrapper, 1);
    lua_setfield(L, -2, name);
}

// Opens the libraries a skin may use; runs in protected mode, so a memory error cannot panic.
int OpenSandbox(lua_State* L)
{
    static const luaL_Reg c_Libraries[] = {
        {LUA_GNAME, luaopen_base},         {LUA_STRLIBNAME, luaopen_string}, {LUA_TABLIBNAME, luaopen_table},
        {LUA_MATHLIBNAME, luaopen_math},   {LUA_UTF8LIBNAME, luaopen_utf8}, {LUA_COLIBNAME, luaopen_coroutine},
    };
    for (const luaL_Reg& library : c_Libraries)
    {
        luaL_requiref(L, library.name, library.func, 1);
        lua_pop(L, 1);
    }

    // The base library without the ways to run files or binary chunks.
    lua_pushglobaltable(L);
    lua_pushnil(L);
    lua_setfield(L, -2, "dofile");
    lua_pushnil(L);
    lua_setfield(L, -2, "loadfile");
    WrapField(L, "load", SafeLoad);
    WrapField(L, "setmetatable", SafeSetMetatable);
    lua_pop(L, 1);
    CScriptLibraries::Replace(L);

    // Of os only the clock functions, in a table of their own; the full library is not kept
    // anywhere a script could reach it.
    luaL_requiref(L, LUA_OSLIBNAME, luaopen_os, 0);
    lua_newtable(L);
    for (const char* name : {"clock", "difftime"})
    {
        lua_getfield(L, -2, name);
        lua_setfield(L, -2, name);
    }
    lua_getfield(L, -2, "time");
    lua_pushcclosure(L, ClockTime, 1);
    lua_setfield(L, -2, "time");
    lua_getfield(L, -2, "date");
    lua_pushcclosure(L, ClockDate, 1);
    lua_setfield(L, -2, "date");
    lua_pushvalue(L, -1);
    lua_setglobal(L, LUA_OSLIBNAME);
    luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
    lua_insert(L, -2);
    lua_setfield(L, -2, LUA_OSLIBNAME);
    lua_pop(L, 2);
    return 0;
}

int RunBody(lua_State* L)
{
    const auto* body = static_cast<const std::function<void(lua_State*)>*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    bool failed = false;
    try
    {
        (*body)(L);
    }
    catch (...)
    {
        failed = true;
    }
    if (failed)
        return luaL_error(L, "the program ran out of memory");
    return 0;
}

int Panic(lua_State* L)
{
    CLog::ErrorArgs("Unprotected error in the script state: %s", CScriptState::ErrorText(L));
    return 0;   // Lua aborts the program after this
}
}   // namespace

CScriptState::CScriptState()
{
    m_Limits = new Limits;
    m_State = lua_newstate(&Allocate, m_Limits);
    if (!m_State)
    {
        CLog::Error("Unable to create the script state.");
        return;
    }
    lua_atpanic(m_State, Panic);
    lua_sethook(m_State, Watchdog, LUA_MASKCOUNT, c_HookCount);
    lua_pushcfunction(m_State, OpenSandbox);
    if (lua_pcall(m_State, 0, 0, 0) != LUA_OK)
    {
        CLog::ErrorArgs("Unable to open the script libraries: %s", ErrorText(m_State));
        lua_close(m_State);
        m_State = nullptr;
    }
}

CScriptState::~CScriptState()
{
    if (m_State)
        lua_close(m_State);
    delete m_Limits;   // the allocator's data outlives every free of lua_close
}

int CScriptState::ProtectedCall(lua_State* L, int nargs, int nresults)
{
    Limits* limits = LimitsOf(L);
    if (!limits)
        return lua_pcall(L, nargs, nresults, 0);
    if (limits->depth++ == 0)
    {
        const int testLimit = c_TestTimeLimitMs.load();
        limits->timeLimitMs = testLimit > 0 ? testLimit : c_TimeLimitMs;
        limits->deadline = SteadyMillis() + limits->timeLimitMs;
    }
    const int result = lua_pcall(L, nargs, nresults, 0);
    if (--limits->depth == 0)
    {
        limits->expired = false;
        lua_sethook(L, Watchdog, LUA_MASKCOUNT, c_HookCount);
    }
    return result;
}

int CScriptState::ProtectedRun(lua_State* L, const std::function<void(lua_State*)>& body)
{
    // Neither push allocates: a light C function and a light user data.
    lua_pushcfunction(L, RunBody);
    lua_pushlightuserdata(L, const_cast<std::function<void(lua_State*)>*>(&body));
    return ProtectedCall(L, 1, 0);
}

bool CScriptState::IsRunning(lua_State* L)
{
    Limits* limits = LimitsOf(L);
    return limits && (limits->depth > 0 || limits->paused > 0);
}

size_t CScriptState::GetMemoryUsed(lua_State* L)
{
    Limits* limits = LimitsOf(L);
    return limits ? limits->used : 0;
}

void CScriptState::SetTimeLimitForTests(int milliseconds)
{
    c_TestTimeLimitMs.store(milliseconds);
}

wxString CScriptState::ErrorText(lua_State* L, const wxString& none)
{
    size_t size = 0;
    const char* text = L ? lua_tolstring(L, -1, &size) : nullptr;
    return text ? CForeignText::FromBytes(text, size) : none;
}

CScriptState::CPause::CPause(lua_State* L) : m_Limits(LimitsOf(L))
{
    if (!m_Limits)
        return;
    m_Depth = m_Limits->depth;
    m_Deadline = m_Limits->deadline;
    m_Expired = m_Limits->expired;
    m_Limits->expired = false;
    m_PausedAt = SteadyMillis();
    // While paused the state counts as running (a refresh must not close it under the call),
    // and calls made meanwhile start a time limit of their own.
    m_Limits->depth = 0;
    ++m_Limits->paused;
}

CScriptState::CPause::~CPause()
{
    if (!m_Limits)
        return;
    --m_Limits->paused;
    m_Limits->depth = m_Depth;
    m_Limits->expired = m_Expired;
    m_Limits->deadline = m_Deadline + (SteadyMillis() - m_PausedAt);
}

#pragma once
// CScriptState: owns the application's one Lua state and keeps it in bounds.
//
// Skin packages are downloaded and shared, and their scripts run at every settings refresh, so
// the state opens only what a skin needs: the base library (without dofile, loadfile and
// binary chunks in load, and with a setmetatable that refuses __gc), string, table, math,
// utf8, coroutine and, of os, only time, date, clock and difftime (time and date without a
// time argument read the program's clock). There is no io, no package library, no debug
// library: a script reaches files, links and the network only through the application's
// registered functions.
//
// Two limits keep a script from taking the application with it:
// - memory: the state's allocator refuses to grow past c_MemoryLimit, which Lua turns into a
//   "not enough memory" error in the script;
// - time: every call from the program into the state goes through ProtectedCall, which starts
//   a watchdog; a count hook raises an error in the script once one call has run longer than
//   the time limit, and at every instruction after it until the call is back in the program
//   (so a pcall cannot catch its way past the limit). Modal waits inside a call (a message
//   box) pause the watchdog (CPause). The hook cannot interrupt one call of a library
//   function: the library functions whose one call could take long do bounded work
//   (CScriptLibraries).
//
// GUI thread only, like every use of the state.

#include <cstddef>
#include <functional>

#include <wx/string.h>

struct lua_State;

class CScriptState
{
public:
    static constexpr size_t c_MemoryLimit = 256u * 1024u * 1024u;
    static constexpr int c_TimeLimitMs = 5000;

    // Opens a new sandboxed state; Get() is null when it could not be made (logged).
    CScriptState();
    ~CScriptState();
    CScriptState(const CScriptState&) = delete;
    CScriptState& operator=(const CScriptState&) = delete;

    lua_State* Get() const { return m_State; }

    // lua_pcall with the watchdog: calls the function below its nargs arguments. The outermost
    // call of a state starts the time limit; calls made while one runs share its limit. A state
    // not made by this class is called without the watchdog. Returns lua_pcall's result.
    static int ProtectedCall(lua_State* L, int nargs, int nresults);
    // Runs `body` as a protected call under the watchdog: everything it does to the state
    // (pushing values, which may fail for memory, and lua_call) is inside the protection, so
    // no error can reach the panic handler. The body may leave nothing on the stack. Returns
    // lua_pcall's result; on an error its message is left on top of the stack. A C++ exception
    // from the body becomes a Lua error and does not cross into Lua.
    static int ProtectedRun(lua_State* L, const std::function<void(lua_State*)>& body);
    // Whether a call into the state is running (also while it is paused in a modal wait).
    static bool IsRunning(lua_State* L);
    // The bytes the state holds; 0 for a state not made by this class.
    static size_t GetMemoryUsed(lua_State* L);
    // Tests: the time limit of the calls that start from now on (0: the default).
    static void SetTimeLimitForTests(int milliseconds);
    // The error message on top of the stack as a log shows it: a script's text is the bytes its
    // package holds, read byte by byte; `none` when the value is no text.
    static wxString ErrorText(lua_State* L, const wxString& none = "(no message)");

    // Pauses the watchdog of the running call for the life of the object: a call that waits for
    // the user does not count the wait, and calls made meanwhile (timers firing in the modal
    // loop) get a time limit of their own.
    class CPause
    {
    public:
        explicit CPause(lua_State* L);
        ~CPause();
        CPause(const CPause&) = delete;
        CPause& operator=(const CPause&) = delete;

    private:
        struct Limits* m_Limits;
        int m_Depth = 0;
        long long m_Deadline = 0;
        long long m_PausedAt = 0;
        bool m_Expired = false;
    };

private:
    lua_State* m_State = nullptr;
    struct Limits* m_Limits = nullptr;
};

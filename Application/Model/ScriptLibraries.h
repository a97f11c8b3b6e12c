#pragma once
// CScriptLibraries: the library functions of the script state whose one call could run for
// minutes, replaced by forms whose work is bounded.
//
// The watchdog's hook runs between instructions of script code, never inside one call of a
// library function, so a single call must end by itself well within the time limit:
// - string.find, string.match, string.gmatch and string.gsub match Lua patterns exactly as the
//   library does (same results, same errors), but count the steps of the matcher (each item
//   tried at a position, each character a repetition or a balance scans, each byte a plain
//   search or a back reference compares) and raise a Lua error past c_StepLimit in one call
//   (one iteration of gmatch); a pattern such as "(.-)*x" on a long text backtracks for hours;
// - string.rep refuses a result past the memory limit and returns "" at once for an empty
//   text (the library copies nothing n times, for any n);
// - table.concat and table.move refuse a range of more than c_RangeLimit indexes (more than a
//   table within the memory limit can hold; table.move copies nils for any range).
// Lua code that these functions call (a gsub replacement function, an __index) runs under the
// hook as before.

struct lua_State;

class CScriptLibraries
{
public:
    // About 0.1 s of matching on a quiet machine: a text of several megabytes is read whole by a
    // pattern that fits it, and no call comes near the time limit on a loaded one.
    static constexpr long long c_StepLimit = 25000000;
    static constexpr long long c_RangeLimit = 16 * 1024 * 1024;

    // Replaces the functions in the loaded string and table libraries (and so in the globals
    // "string" and "table", the same tables, and in the strings' metatable). Call in protected
    // mode once those libraries are open; the stack is left as it was.
    static void Replace(lua_State* L);
};

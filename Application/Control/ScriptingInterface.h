#pragma once
// The scripting interface: the 64 Lua globals whose names begin with "Toskavelin_", through
// which skins and the user's scripts drive the application. Each is a native function
// "Lua_<name>" without upvalues (ScriptingSupport.h), grouped by concern in the Scripting*.cpp
// files of this folder.
//
// Conventions shared by all of them: arguments are read by position with the Lua auxiliary
// library (a wrong type raises the standard argument error, before anything is created);
// texts from Lua are UTF-8 with the locale's character set as fallback, texts to Lua UTF-8;
// numbers are returned as Lua floats; a missing text or anything not found logs a warning
// "Lua_<name>(): ..." and returns no value. Script text, calendar data and server replies
// cross into Lua only as strings, numbers and tables, never as code.
//
// GUI thread only.

#include <vector>

struct lua_State;

// Registers the 64 globals in the state, in their fixed order.
void RegisterLuaFunctions(lua_State* L);
// The names of the 64 globals in registration order.
const std::vector<const char*>& GetLuaFunctionNames();
// Writes the names of the state's globals to the log at verbose level under
// "--------LUA GLOBALS--------": the registered functions in their order, then every other
// global in the order of its name. The echo bit of the log is off while it writes and set
// afterwards.
void LogLuaGlobals(lua_State* L);

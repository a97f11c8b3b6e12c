#pragma once
// Action: a command of a skin, a menu or the command line: the name of a Lua global function
// and its text parameters. The text form is read and written by CUtil::ParseAction and
// CUtil::ActionToString; actions are used on the GUI thread only.
//
// Ownership: actions live on the heap. The item or window that parsed an action owns it;
// an action posted to the control window travels as a copy that the handler deletes.

#include <wx/arrstr.h>
#include <wx/string.h>

struct lua_State;

struct Action
{
    wxString function;                  // the Lua global to call
    wxArrayString originalParameters;   // as written in the text form
    wxArrayString parameters;           // as passed: placeholders replaced by the window
};

enum eLinkState
{
    LINK_STATE_NONE = 0,
    LINK_STATE_NORMAL = 1,
    LINK_STATE_HOVER = 2,
    LINK_STATE_PRESSED = 3,
};

// A link that a text item draws.
struct LinkItem
{
    eLinkState state = LINK_STATE_NONE;   // drawing state only
    wxString link;                        // a URL or a file path
};

// Calls the action's function in the Lua state with the action's parameters as strings, in
// protected mode, under the state's watchdog (CScriptState). A failure (a name that is no function included) is logged as
// "Running function "<name>" failed: <message>" and gives false. The application object runs
// actions through this on its own Lua state. Does nothing (true) for null.
[[nodiscard]] bool RunActionInLua(lua_State* L, const Action* pAction);

/*
 * Turns the text form of an action into an Action and back, and runs one as a call of a Lua
 * global. Parsing fills both parameter lists with the same texts; writing the text form reads
 * originalParameters, while the Lua call passes parameters, so a change to the latter never shows
 * in the text. Parsing and copying return heap objects that the caller must delete.
 */
#include "Application/Model/Action.h"

#include <string>
#include <vector>

#include <lua.hpp>

#include "Application/Core/Log.h"
#include "Application/Model/ScriptState.h"
#include "Application/Model/Util.h"

namespace
{
// Removes the white space at both ends and then one pair of matching enclosing quotes.
wxString CleanParameter(wxString text)
{
    text.Trim(true).Trim(false);
    if (text.length() >= 2)
    {
        const wxUniChar first = text[0];
        const wxUniChar last = text.Last();
        // The length test above keeps a lone quote from counting as its own partner. White space
        // inside the quotes survives this function.
        if (first == last && (first == '"' || first == '\''))
            text = text.Mid(1, text.length() - 2);
    }
    return text;
}
}   // namespace

// Null without a log entry for empty text, null with one for a missing "(" or an unclosed quote.
// Example: Show('a,b', c) gives the function Show with the parameters "a,b" and "c", since the
// quoted comma does not split.
Action* CUtil::ParseAction(const wxString& strAction)
{
    if (strAction.empty())
        return nullptr;

    const size_t open = strAction.find('(');
    if (open == wxString::npos)
    {
        CLog::ErrorArgs("Parse error in action \"%s\".", strAction);
        return nullptr;
    }

    Action* pAction = new Action;
    pAction->function = strAction.Left(open);
    pAction->function.Trim(true);

    // The scan goes on after the first ")": a later "," or ")" outside quotes still ends a
    // parameter, and whatever follows the last such delimiter is dropped.
    bool inDouble = false;
    bool inSingle = false;
    size_t start = open + 1;
    for (size_t i = open + 1; i < strAction.length(); ++i)
    {
        const wxUniChar ch = strAction[i];
        if (ch == '"' && !inSingle)
            inDouble = !inDouble;
        else if (ch == '\'' && !inDouble)
            inSingle = !inSingle;
        else if (!inDouble && !inSingle && (ch == ',' || ch == ')'))
        {
            wxString parameter = CleanParameter(strAction.Mid(start, i - start));
            // Empty parameters, quoted ones included, are dropped and later ones move up: F(a,,b)
            // passes two parameters, not three.
            if (!parameter.empty())
            {
                // Trims again at the right, now inside the former quotes: ' a ' ends up with its
                // leading space only.
                parameter.Trim(true);
                pAction->originalParameters.Add(parameter);
                pAction->parameters.Add(parameter);
            }
            start = i + 1;
        }
    }

    if (inDouble || inSingle)
    {
        CLog::ErrorArgs("Parse error in action \"%s\".", strAction);
        delete pAction;
        return nullptr;
    }
    return pAction;
}

wxString CUtil::ActionToString(const Action* pAction)
{
    if (!pAction)
        return wxString();
    wxString result = pAction->function + "(";
    for (size_t i = 0; i < pAction->originalParameters.size(); ++i)
    {
        if (i > 0)
            result += ",";
        result += "'" + pAction->originalParameters[i] + "'";
    }
    return result + ")";
}

Action* CUtil::CopyAction(const Action* pAction)
{
    if (!pAction)
        return nullptr;
    return new Action(*pAction);
}

bool RunActionInLua(lua_State* L, const Action* pAction)
{
    if (!pAction)
        return true;
    if (!L)
    {
        CLog::DebugArgs("RunActionInLua: no Lua state to run \"%s\"", pAction->function);
        return false;
    }

    // Stack effect: none. The texts are made before the call, so the protected body only
    // pushes and calls; an error message left by the call is popped below.
    std::vector<std::string> parameters;
    for (const wxString& parameter : pAction->parameters)
    {
        const wxScopedCharBuffer utf8 = parameter.utf8_str();
        parameters.emplace_back(utf8.data(), utf8.length());
    }
    const std::string function(pAction->function.utf8_str());
    const int result = CScriptState::ProtectedRun(L, [&](lua_State* state) {
        // One slot more than the parameters, for the function itself: two parameters need three.
        luaL_checkstack(state, static_cast<int>(parameters.size()) + 1, "too many parameters");
        if (lua_getglobal(state, function.c_str()) != LUA_TFUNCTION)
            luaL_error(state, "attempt to call a %s value (global '%s')", luaL_typename(state, -1), function.c_str());
        for (const std::string& parameter : parameters)
            lua_pushlstring(state, parameter.data(), parameter.size());
        // Asks for no results, so whatever the function returns is discarded.
        lua_call(state, static_cast<int>(parameters.size()), 0);
    });
    if (result != LUA_OK)
    {
        CLog::ErrorArgs("Running function \"%s\" failed: %s", pAction->function, CScriptState::ErrorText(L));
        // Popped only after the log call above has read the message from the stack.
        lua_pop(L, 1);
        return false;
    }
    return true;
}

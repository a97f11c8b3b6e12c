#include "Application/Model/Action.h"

#include <lua.hpp>

#include "Application/Core/Log.h"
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
        if (first == last && (first == '"' || first == '\''))
            text = text.Mid(1, text.length() - 2);
    }
    return text;
}
}   // namespace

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
            if (!parameter.empty())
            {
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

    // Stack effect: none. The function and its arguments are consumed by lua_pcall; an error
    // message it leaves is popped below.
    if (!lua_checkstack(L, static_cast<int>(pAction->parameters.size()) + 1))
    {
        CLog::ErrorArgs("Running function \"%s\" failed: %hs", pAction->function, "stack overflow");
        return false;
    }
    lua_getglobal(L, pAction->function.utf8_str().data());
    for (const wxString& parameter : pAction->parameters)
    {
        const wxScopedCharBuffer utf8 = parameter.utf8_str();
        lua_pushlstring(L, utf8.data(), utf8.length());
    }
    if (lua_pcall(L, static_cast<int>(pAction->parameters.size()), 0, 0) != LUA_OK)
    {
        const char* message = lua_tostring(L, -1);
        CLog::ErrorArgs("Running function \"%s\" failed: %hs", pAction->function, message ? message : "(no message)");
        lua_pop(L, 1);
        return false;
    }
    return true;
}

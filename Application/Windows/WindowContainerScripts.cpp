// The script side of a skinned window: calling the handlers that the skin's scripts registered
// for its events, and the create and initialize actions with the window's placeholders.
#include "Application/Windows/WindowContainer.h"

#include <string>

#include <lua.hpp>
#include <wx/event.h>

#include "Application/Core/Log.h"
#include "Application/Model/ScriptState.h"
#include "Application/Windows/WindowContext.h"

namespace
{
// The pointer event types by event index 0 to 12.
const wxEventTypeTag<wxMouseEvent>* const c_PointerEvents[] = {
    &wxEVT_LEFT_DOWN,    &wxEVT_LEFT_UP,      &wxEVT_MIDDLE_DOWN,   &wxEVT_MIDDLE_UP,     &wxEVT_RIGHT_DOWN,
    &wxEVT_RIGHT_UP,     &wxEVT_MOTION,       &wxEVT_ENTER_WINDOW,  &wxEVT_LEAVE_WINDOW,  &wxEVT_LEFT_DCLICK,
    &wxEVT_MIDDLE_DCLICK, &wxEVT_RIGHT_DCLICK, &wxEVT_MOUSEWHEEL,
};

std::string Utf8(const wxString& text)
{
    // The buffer must outlive the copy. Taking its length keeps text with embedded zero characters
    // whole.
    const wxScopedCharBuffer bytes = text.utf8_str();
    return std::string(bytes.data(), bytes.length());
}

// Expects the table on top of the stack. The pushed value moves it to -2, and lua_setfield pops
// the value again, so the stack ends as it began.
void SetIntegerField(lua_State* L, const char* name, lua_Integer value)
{
    lua_pushinteger(L, value);
    lua_setfield(L, -2, name);
}
}   // namespace

// The position in c_PointerEvents is also the handler's slot, so reordering the table would call
// the wrong handlers; wxEVT_MOTION, for example, is 6. A null event or an unlisted type gives -1.
int CWindowContainer::GetEventIndex(const wxEvent* evt)
{
    if (!evt)
        return -1;
    for (size_t i = 0; i < sizeof(c_PointerEvents) / sizeof(c_PointerEvents[0]); ++i)
        if (evt->GetEventType() == *c_PointerEvents[i])
            return static_cast<int>(i);
    return -1;
}

bool CWindowContainer::SendLuaEvent(LUA_EVENTS e, const CStringMap& mapParams)
{
    // Script events follow the pointer events in the same handler numbering: LUA_EVENT_INITIALIZE
    // lands on c_FirstScriptEventIndex, the next value one further. A number outside the range is
    // answered like an event without a handler.
    const int index = c_FirstScriptEventIndex + (static_cast<int>(e) - LUA_EVENT_INITIALIZE);
    if (index < c_FirstScriptEventIndex || index >= c_EventCount)
        return true;
    // Converted before the protected run, since a Lua error may jump out of it past the
    // destructors of C++ objects created inside.
    std::vector<std::pair<std::string, std::string>> fields;
    for (const auto& [key, value] : mapParams)
        fields.emplace_back(Utf8(key), Utf8(value));
    return CallLuaHandler(index, [&](lua_State* L) {
        // An event without parameters passes nil, not an empty table, so a script has to test its
        // argument before indexing it.
        if (fields.empty())
        {
            lua_pushnil(L);
            return;
        }
        lua_createtable(L, 0, static_cast<int>(fields.size()));
        for (const auto& [key, value] : fields)
        {
            lua_pushlstring(L, value.data(), value.size());
            lua_setfield(L, -2, key.c_str());
        }
    });
}

bool CWindowContainer::HandleLuaEvent(const wxEvent* evt)
{
    const int index = GetEventIndex(evt);
    if (index < 0)
        return true;
    return CallLuaHandler(index, [&](lua_State* L) {
        lua_newtable(L);
        EncodeEvent(L, evt);
    });
}

// Fills the table the caller has left on top of the stack. For an event that isn't a mouse event
// the table stays empty and the handler still runs.
void CWindowContainer::EncodeEvent(lua_State* luaState, const wxEvent* evt)
{
    const wxMouseEvent* mouse = dynamic_cast<const wxMouseEvent*>(evt);
    if (!mouse)
    {
        CLog::Warning("Unknown event type. Unable to create a Lua table from it.");
        return;
    }
    SetIntegerField(luaState, "x", mouse->GetX());
    SetIntegerField(luaState, "y", mouse->GetY());
    SetIntegerField(luaState, "wheel", mouse->GetWheelRotation());
    const int button = mouse->GetButton();
    // wxWidgets uses a negative number for "any button"; scripts see 0 for that as well as for no
    // button.
    SetIntegerField(luaState, "button", button > 0 ? button : 0);
}

// Returns the handler's own answer only if it is a boolean. No handler, no Lua state, a script
// error or any other return value all count as true.
bool CWindowContainer::CallLuaHandler(int index, const std::function<void(lua_State*)>& pushArgument)
{
    const LuaEventHandler handler = GetLuaEventHandler(index);
    // References from luaL_ref are positive for real values; LUA_NOREF and LUA_REFNIL are
    // negative.
    if (handler.callback <= 0)
        return true;
    lua_State* L = CWindowContext::Get().GetLuaState();
    if (!L)
    {
        CLog::Debug("A window's script callback is not called: there is no Lua state");
        return true;
    }
    const std::string name = Utf8(GetSkinName() + "::" + GetID());
    const std::string data = Utf8(handler.data);
    bool answer = true;
    const int result = CScriptState::ProtectedRun(L, [&](lua_State* state) {
        lua_rawgeti(state, LUA_REGISTRYINDEX, handler.callback);
        // Must push exactly one value: the call below counts three arguments, namely this one, the
        // window's name and the handler's data.
        pushArgument(state);
        lua_pushlstring(state, name.data(), name.size());
        lua_pushlstring(state, data.data(), data.size());
        lua_call(state, 3, 1);
        if (lua_isboolean(state, -1))
            answer = lua_toboolean(state, -1) != 0;
        lua_pop(state, 1);
    });
    if (result != LUA_OK)
    {
        CLog::ErrorArgs("Script event callback failed: %s", CScriptState::ErrorText(L));
        // A failed run leaves its message on the stack. It is popped only after ErrorText has read
        // it, or the stack would grow with each error.
        lua_pop(L, 1);
        return true;
    }
    return answer;
}

// ---- Create and initialize actions ----------------------------------------------------------

std::unique_ptr<Action> CWindowContainer::FillWindowPlaceholders(Action* pAction) const
{
    // Takes ownership of the raw pointer, so the caller must not delete it. A null action gives an
    // empty pointer.
    std::unique_ptr<Action> action(pAction);
    if (!action)
        return action;
    // Rebuilt from the untouched originals, so filling the same action again does not pile up
    // parameters. Only a parameter that is a placeholder as a whole is replaced: "#ID#" is,
    // "x#ID#" stays as written.
    action->parameters.clear();
    for (size_t i = 0; i < action->originalParameters.size(); ++i)
    {
        const wxString& parameter = action->originalParameters[i];
        CLog::DebugArgs("Parameter %i: '%s'", static_cast<int>(i), parameter);
        if (parameter == "#WINDOW#")
            action->parameters.Add(GetSkinName() + "::" + GetID());
        else if (parameter == "#ID#")
            action->parameters.Add(GetID());
        else if (parameter == "#SKIN#")
            action->parameters.Add(GetSkinName());
        else
            action->parameters.Add(parameter);
    }
    return action;
}

void CWindowContainer::SetCreateAction(Action* pAction)
{
    // The action held before is deleted by this assignment; passing null just removes it.
    m_CreateAction = FillWindowPlaceholders(pAction);
}

void CWindowContainer::SetInitalizeAction(Action* pAction)
{
    m_InitializeAction = FillWindowPlaceholders(pAction);
}

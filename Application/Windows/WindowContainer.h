#pragma once
// CWindowContainer: a skinned desktop window that holds, lays out and draws items. Of it only
// what the scripting interface reaches exists yet: its skin name and id, and the script
// handlers of its events. The native window, its items and its drawing are not built yet.
//
// Script events of a window go by index: 0 to 12 the pointer events (left down, left up,
// middle down, middle up, right down, right up, move, enter, leave, left, middle and right
// double click, wheel), 13 to 16 the window script events 1000 to 1003. One handler per index;
// a new one replaces the old. A handler is called with a table (the pointer event's x, y,
// wheel and button, or the script event's parameters, or nil without any), the window's name
// ("MySkin::Calendar") and its data text; answering false vetoes a pointer event. GUI thread
// only.

#include <functional>
#include <memory>

#include <wx/string.h>

#include "Application/Core/StringTypes.h"
#include "Application/Model/Action.h"

struct lua_State;
class wxEvent;

// The script events a window and its items send; they only inform and cannot be vetoed.
enum LUA_EVENTS
{
    LUA_EVENT_INITIALIZE = 1000,
    LUA_EVENT_REDRAW = 1001,
    LUA_EVENT_CALENDAR_CLICK = 1002,
    LUA_EVENT_CALENDAR_DOUBLECLICK = 1003,
};

class CWindowContainer
{
public:
    static constexpr int c_EventCount = 17;
    static constexpr int c_FirstScriptEventIndex = 13;   // the index of LUA_EVENT_INITIALIZE

    // A handler slot; callback 0 (LUA_NOREF is negative, a valid reference positive) is none.
    struct LuaEventHandler
    {
        int callback = 0;
        wxString data;
    };

    CWindowContainer(const wxString& skinName, const wxString& id);
    virtual ~CWindowContainer() = default;
    CWindowContainer(const CWindowContainer&) = delete;
    CWindowContainer& operator=(const CWindowContainer&) = delete;

    // The id, with ".n" for copies, and the skin's name.
    const wxString& GetID() const { return m_ID; }
    const wxString& GetSkinName() const { return m_SkinName; }

    // Registers the script handler (a Lua registry reference) for the event index; an index
    // above 16 logs "The event id (%i) is larger than maximum (%i)" and a negative one is
    // refused with the same line. True when it was registered.
    bool SetLuaEventHandler(int ref, int index, const wxString& data);
    // The handler of the index (callback 0 when none or the index is out of range).
    LuaEventHandler GetLuaEventHandler(int index) const;
    // The index a pointer event's type is registered under; -1 for any other event.
    static int GetEventIndex(const wxEvent* evt);

    // Calls the handler of the script event with the parameters as a table (nil when there are
    // none). True when there is none, it failed (logged) or it answered anything but false;
    // script events only inform, so their callers do not act on the answer.
    bool SendLuaEvent(LUA_EVENTS e, const CStringMap& mapParams);
    // The same for a pointer event of the window, encoded by EncodeEvent: false vetoes it.
    bool HandleLuaEvent(const wxEvent* evt);
    // Fills the table on top of the stack with the pointer event's "x", "y" (client pixels),
    // "wheel" and "button"; any other event logs a warning and leaves the table empty.
    static void EncodeEvent(lua_State* luaState, const wxEvent* evt);

    // ---- Create and initialize actions --------------------------------------------------------
    // Takes the skin's action over (null clears it) with the parameters "#WINDOW#", "#ID#" and
    // "#SKIN#" filled in; the window runs the initialize action after each layout.
    void SetCreateAction(Action* pAction);
    void SetInitalizeAction(Action* pAction);
    Action* GetCreateAction() const { return m_CreateAction.get(); }
    Action* GetInitializeAction() const { return m_InitializeAction.get(); }

private:
    wxString m_SkinName;
    wxString m_ID;
    // Calls the handler of the index with the argument that pushArgument pushes.
    bool CallLuaHandler(int index, const std::function<void(lua_State*)>& pushArgument);
    // Takes the skin's action over with the window's placeholders in its parameters.
    std::unique_ptr<Action> FillWindowPlaceholders(Action* pAction) const;

    LuaEventHandler m_LuaHandlers[c_EventCount];
    std::unique_ptr<Action> m_CreateAction;
    std::unique_ptr<Action> m_InitializeAction;
};

#pragma once
// CWindowContainer: a skinned desktop window that holds, lays out and draws items. Of it only
// what the scripting interface reaches exists yet: its skin name and id, and the script
// handlers of its events. The native window, its items and its drawing are not built yet.
//
// Script events of a window go by index: 0 to 12 the pointer events (left down, left up,
// middle down, middle up, right down, right up, move, enter, leave, left, middle and right
// double click, wheel), 13 to 16 the window script events 1000 to 1003. One handler per index;
// a new one replaces the old. GUI thread only.

#include <wx/string.h>

class CWindowContainer
{
public:
    static constexpr int c_EventCount = 17;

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
    // refused too. True when it was registered.
    bool SetLuaEventHandler(int ref, int index, const wxString& data);
    // The handler of the index (callback 0 when none or the index is out of range).
    LuaEventHandler GetLuaEventHandler(int index) const;

private:
    wxString m_SkinName;
    wxString m_ID;
    LuaEventHandler m_LuaHandlers[c_EventCount];
};

#pragma once
// CWindowContainer: a skinned desktop window that holds items. On top of the desktop window
// base it keeps the top-level items (owned, in list order, which is also their layout, drawing
// and input order), the window's text substitutes, the plain tooltips its items register, the
// script handlers of its events and its create and initialize actions. Its layout
// (Initialize) sizes a window that the skin gave no width or height from what its items need;
// RedrawWindow draws every visible item into one bitmap and hands it to the base.
//
// Script events of a window go by index: 0 to 12 the pointer events (left down, left up,
// middle down, middle up, right down, right up, move, enter, leave, left, middle and right
// double click, wheel), 13 to 16 the window script events 1000 to 1003. One handler per index;
// a new one replaces the old. A handler is called with a table (the pointer event's x, y,
// wheel and button, or the script event's parameters, or nil without any), the window's name
// ("MySkin::Calendar") and its data text; answering false vetoes a pointer event. GUI thread
// only.

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "Application/Core/StringTypes.h"
#include "Application/Model/Action.h"
#include "Application/Windows/WindowBase.h"

struct lua_State;
class CItem;
class CItemEdit;
class CSkin;
class wxEvent;

// The script events a window and its items send; they only inform and cannot be vetoed.
enum LUA_EVENTS
{
    LUA_EVENT_INITIALIZE = 1000,
    LUA_EVENT_REDRAW = 1001,
    LUA_EVENT_CALENDAR_CLICK = 1002,
    LUA_EVENT_CALENDAR_DOUBLECLICK = 1003,
};

class CWindowContainer : public CWindowBase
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

    // A plain tooltip: a text over a window rectangle.
    struct StandardTooltip
    {
        wxRect rect;
        wxString text;
    };

    CWindowContainer(const wxString& id, CSkin* skin);
    // A window known only by its skin's name (scripts address windows by name).
    CWindowContainer(const wxString& skinName, const wxString& id);
    ~CWindowContainer() override;

    // The id, with ".n" for copies, and the skin's name.
    const wxString& GetID() const { return m_ID; }
    wxString GetSkinName() const;

    // ---- Items ------------------------------------------------------------------------------
    // Takes the item over and appends it; the item learns its window.
    void AddItem(CItem* pItem);
    const std::vector<std::unique_ptr<CItem>>& GetItems() const { return m_Items; }
    // The first item (or child) with the id, else null.
    CItem* FindItem(const wxString& strID) const;

    // Lays the items out: the start size is the default size (-1 where missing), raised to the
    // minimum; a missing width or height is what the items need. False (logged) when the
    // window ends without a size.
    bool Initialize(bool bRecalculate);
    void RedrawWindow(bool bRedrawAll, bool bUpdateBackground) override;
    void RedrawContents(bool bRedrawAll) override;
    // A new bitmap of the window's skin size with every visible item drawn into it.
    wxBitmap DrawItems();

    // ---- Substitutes ------------------------------------------------------------------------
    // Adds or replaces the substitute; keys compare exactly.
    void SetSubstitute(const wxString& strVar, const wxString& strSubs);
    // Empties them and sets "#SKIN#", "#WINDOW#" and "#SCALE#".
    void ResetSubstitutes();
    // Every "#key#" in the text replaced by its value.
    void ReplaceSubstitutes(wxString& strValue) const;
    // The action's parameters made from its parsed ones: a parameter equal to a key becomes the
    // key's value. Null does nothing.
    void ReplaceSubstitutes(Action* pAction) const;
    const std::map<wxString, wxString>& GetSubstitutes() const { return m_SubstituteMap; }

    // ---- Plain tooltips -----------------------------------------------------------------------
    void AddTooltip(const wxRect& rect, const wxString& text);
    void ClearStandardTooltips() { m_StandardTooltips.clear(); }
    const std::vector<StandardTooltip>& GetStandardTooltips() const { return m_StandardTooltips; }

    // ---- Script handlers ----------------------------------------------------------------------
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

    // ---- Text entry and schedule -------------------------------------------------------------
    // The window's text entry item (the last edit item laid out); key handling asks it whether
    // it has the focus. Not owned; null when the window has none.
    void SetEditor(CItemEdit* pEditor) { m_Editor = pEditor; }
    CItemEdit* GetEditor() const { return m_Editor; }
    // Days the window's schedule is moved from today; the clock items add it to the time.
    int GetScheduleOffset() const { return m_ScheduleOffset; }

private:
    // Calls the handler of the index with the argument that pushArgument pushes.
    bool CallLuaHandler(int index, const std::function<void(lua_State*)>& pushArgument);
    // Takes the skin's action over with the window's placeholders in its parameters.
    std::unique_ptr<Action> FillWindowPlaceholders(Action* pAction) const;

    wxString m_SkinName;   // the skin's name, or the name given without a skin
    // Items are deleted before the base goes, so none outlives the window it points to.
    std::vector<std::unique_ptr<CItem>> m_Items;
    std::map<wxString, wxString> m_SubstituteMap;
    std::vector<StandardTooltip> m_StandardTooltips;
    LuaEventHandler m_LuaHandlers[c_EventCount];
    std::unique_ptr<Action> m_CreateAction;
    std::unique_ptr<Action> m_InitializeAction;
    CItemEdit* m_Editor = nullptr;   // not owned
    int m_ScheduleOffset = 0;
};

#pragma once
// CWindowContainer: a skinned desktop window that holds items. On top of the desktop window
// base it keeps the top-level items (owned, in list order, which is also their layout, drawing
// and input order), the window's text substitutes, the plain tooltips its items register, the
// script handlers of its events and its create and initialize actions. Its layout
// (Initialize) sizes a window that the skin gave no width or height from what its items need;
// RedrawWindow draws every visible item into one bitmap and hands it to the base.
//
// Timers: a repeating one-second paint tick (items' OnTimer, the window's update rate, the
// pointer check after the pointer left) and a one-shot 50 ms redraw that gathers the redraws
// pointer motion and wheel turns ask for. Input (WindowContainerInput.cpp): pointer events go to
// the script handlers first, then to every qualifying item; a press no item wants drags or
// resizes the window (WindowContainerMove.cpp: snapping to the skin's other windows and to the
// work area, size steps, limits), key releases become the control window's commands.
//
// Script events of a window go by index: 0 to 12 the pointer events (left down, left up,
// middle down, middle up, right down, right up, move, enter, leave, left, middle and right
// double click, wheel), 13 to 16 the window script events 1000 to 1003. One handler per index;
// a new one replaces the old. A handler is called with a table (the pointer event's x, y,
// wheel and button, or the script event's parameters, or nil without any), the window's name
// ("MySkin::Calendar") and its data text; answering false vetoes a pointer event. GUI thread
// only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <wx/string.h>
#include <wx/timer.h>

#include "Application/Core/StringTypes.h"
#include "Application/Model/Action.h"
#include "Application/Model/Util.h"   // eResize
#include "Application/Windows/WindowBase.h"

struct lua_State;
class CItem;
class CItemEdit;
class CSkin;
class wxEvent;
struct TooltipClient;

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
    // Timer ids of the paint tick and the gathered redraw.
    enum
    {
        TIMER_PAINT = 100,
        TIMER_REDRAW = 101,
    };
    static constexpr int c_PaintTick = 1000;    // ms
    static constexpr int c_RedrawDelay = 50;    // ms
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
    // Takes the item over and puts it at the index (the end when past it).
    void InsertItem(size_t index, CItem* pItem);
    const std::vector<std::unique_ptr<CItem>>& GetItems() const { return m_Items; }
    // The first item (or child) with the id, else null.
    CItem* FindItem(const wxString& strID) const;

    // Lays the items out: the start size is the default size (-1 where missing), raised to the
    // minimum; a missing width or height is what the items need. False (logged) when the
    // window ends without a size.
    // Resizable windows start at their stored size; the update rate is taken from the skin or,
    // at the first layout that finds one, from the items; the paint tick (re)starts.
    virtual bool Initialize(bool bRecalculate);
    // In copy mode a missing or stale desktop copy only queues the delayed redraw; a hidden
    // window is not drawn.
    void RedrawWindow(bool bRedrawAll, bool bUpdateBackground) override;
    // The items (or the resize image while resizing) into a new bitmap, shown through the base;
    // then smart hiding.
    void RedrawContents(bool bRedrawAll) override;
    // A new bitmap of the window's skin size with every visible item drawn into it.
    wxBitmap DrawItems();
    // The base's SetSize, then the window's own size handling (a size event with id 0, which
    // stores nothing).
    void SetSize(const wxSize& size) override;
    // Whether any item redraws when the displayed month changes.
    bool RedrawOnMonthChange();
    // Set while the window is laid out and drawn again only because the displayed month
    // changed: an item that does not show the month may keep what it laid out and drew before.
    void SetMonthChangeOnly(bool flag) { m_MonthChangeOnly = flag; }
    bool IsMonthChangeOnly() const { return m_MonthChangeOnly; }
    // Raises the skin's visible windows, the Today window and an alarm window not kept on top.
    static void BringAllWindowsOnTop();
    // The first visible item's tooltip area at the point (skin pixels), else null.
    TooltipClient* GetToolTip(const wxPoint& pos);

    // ---- Skin values and timers ---------------------------------------------------------------
    // Update period in ms from the skin (-1: none).
    void SetUpdateRate(int rate) { m_DefinedUpdateRate = rate; }
    int GetDefinedUpdateRate() const { return m_DefinedUpdateRate; }
    int GetUpdateRate() const { return m_UpdateRate; }
    // Wall-clock ms at which the next timed redraw is due; 0 none.
    int64_t GetNextUpdate() const { return m_NextUpdate; }
    void SetResizeDirection(eResize direction) { m_ResizeDirection = direction; }
    eResize GetResizeDirection() const { return m_ResizeDirection; }
    void SetResizeMargin(int margin) { m_ResizeMargin = margin; }
    int GetResizeMargin() const { return m_ResizeMargin; }
    int GetScheduleDayCount() const { return m_ScheduleDayCount; }
    void SetScheduleDayCount(int count) { m_ScheduleDayCount = count; }
    int GetScheduleOffset() const { return m_ScheduleOffset; }
    void SetScheduleOffset(int offset) { m_ScheduleOffset = offset; }
    // The window's text entry item (the last edit item laid out); key handling asks it whether
    // it has the focus. Not owned; null when the window has none.
    void SetEditor(CItemEdit* pEditor) { m_Editor = pEditor; }
    CItemEdit* GetEditor() const { return m_Editor; }
    bool IsDragging() const { return m_Dragging; }
    bool IsResizing() const { return m_Resizing; }
    void OnPaintTimer(wxTimerEvent& event);
    void OnRedrawTimer(wxTimerEvent& event);
    // A redraw once the events and actions at hand are handled (at the application's next
    // idle); any redraw of the window before then takes its place. A button's press and release
    // ask for one each, so a quick click costs one redraw, and none when its action redraws the
    // window anyway (a month change).
    void RedrawWhenIdle();

    // ---- Input (WindowContainerInput.cpp) -------------------------------------------------------
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnLeftDoubleClick(wxMouseEvent& event);
    void OnMiddleDown(wxMouseEvent& event);
    void OnMiddleUp(wxMouseEvent& event);
    void OnMiddleDoubleClick(wxMouseEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnRightUp(wxMouseEvent& event);
    void OnRightDoubleClick(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnMouseEnter(wxMouseEvent& event);
    void OnMouseLeave(wxMouseEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnMove(wxMoveEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnMouseCaptureLost(wxMouseCaptureLostEvent& event);
    // Whether a motion at that screen point goes on to the tooltip window: not while the check
    // after a leave finds the pointer back inside, and, with the pointer over another window,
    // only to close a tooltip of this window's own.
    bool TellsTooltip(const wxPoint& screen) const;

    // ---- Moving, resizing and snapping (WindowContainerMove.cpp) ------------------------------
    // The top-left corner of a window of that screen rectangle after snapping to the skin's other
    // shown windows and then to the work area of its display; the rectangle's own corner while
    // Shift, Ctrl or Alt is held, snapping is off or the application redraws all windows.
    wxPoint SnapWindow(wxRect rectWindow);
    // Snapping to one target: edges (and with SnapCenter centres) closer than SnapDistance meet.
    wxPoint SnapWindow(const wxRect& rectWindow, const wxRect& rectDest);
    // A size being dragged: near the default size it takes it, else its right and bottom edges
    // snap like a moved window's.
    wxSize SnapResize(wxSize newSize);
    // The resize size for a pointer at the screen point (limits, snapping and steps applied).
    wxSize CalculateResize(const wxPoint& screenPos);
    // Whether the keys that switch snapping off are held; tests replace it.
    static std::function<bool()> c_SnapKeysDown;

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
    // The text translated, stored and offered to the native window.
    void AddStandardTooltip(const wxString& strText, const wxRect& rect);
    // The first tooltip (in order of addition) whose rectangle holds the point; empty if none.
    wxString GetStandardTooltipText(const wxPoint& pos) const;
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

protected:
    // The input pass: script handlers first (false: vetoed), then the position in skin pixels
    // and every qualifying item; the combined answer (an eEventResult).
    bool OfferToScripts(wxMouseEvent& event);
    int PassToItems(wxMouseEvent& event, bool bOnlyUnderPointer);
    // Every visible item drawn into the bitmap (outlined with AddSkinRectangles); with bRedrawAll
    // and a tooltip window their rich tooltips are made again.
    void DrawItemsInto(wxBitmap& bitmap, bool bRedrawAll);
    // A middle or right button: scripts, items, the debug line with the
    // answer (none when null), then the answer acted on or, for none, the event skipped on.
    // -1 when a script vetoed it.
    int PassButton(wxMouseEvent& event, const char* debugLine);
    // Redraw, redraw the month's windows or all windows for an answer; false for the others.
    bool ActOnResult(int result);
    // As ActOnResult, but a redraw of this window only waits for the idle (RedrawWhenIdle).
    void ActOnButtonResult(int result);
    void OnApplicationIdle(wxIdleEvent& event);
    // Drag or resize on a press no item wanted.
    void StartDragOrResize(wxMouseEvent& event, const wxPoint& clientPos);
    void EndDragOrResize(wxMouseEvent& event);
    // A left-button drag: the window follows the pointer (screen pixels), or the resize does.
    void MoveOrResize(wxMouseEvent& event, const wxPoint& screen);
    // The resize direction the strip under the pointer offers, and its cursor.
    void OfferResizeStrips(const wxPoint& screen);
    // Whether the strips may offer a resize now (a resizable window, not locked, not resizing).
    bool OffersResize() const;
    // The command id of a released key; 0 none (the schedule keys act at once).
    int ShortcutCommand(wxKeyEvent& event);
    // The scale of the window in per cent / 100.
    double Scale() const;
    // A size in skin pixels cut down so that, at the window's scale, it fits the screen.
    wxSize LimitToScreenInSkinPixels(const wxSize& size) const;
    // The windows of the skin that are shown, without this one.
    std::vector<CWindowBase*> OtherShownWindows() const;

    wxPoint m_Delta{0, 0};             // pointer at the press (screen) minus window position
    wxPoint m_MoveStartPos{0, 0};      // window position at the press
    bool m_Dragging = false;
    wxTimer m_Timer;                   // paint tick, 1000 ms, repeating
    wxTimer m_RedrawTimer;             // gathered redraw, 50 ms, once
    bool m_RedrawWanted = false;       // RedrawWhenIdle asked and no redraw came since
    bool m_MonthChangeOnly = false;    // see SetMonthChangeOnly
    bool m_IdleBound = false;          // OnApplicationIdle is bound to the application
    bool m_CheckMousePos = false;      // the next tick sends a motion at the pointer
    int m_DefinedUpdateRate = -1;      // ms from the skin; -1 none
    int64_t m_NextUpdate = 0;          // wall-clock ms of the next timed redraw; 0 none
    int m_UpdateRate = 0;              // ms in force; 0 none
    int m_ResizeMargin = 16;           // width of the resize strips
    eResize m_ResizeDirection = RESIZE_NONE;
    eResize m_CurrentResize = RESIZE_NONE;
    bool m_Resizing = false;
    wxSize m_SizeStartPos{0, 0};       // native size when the resize began
    bool m_RightButtonHandled = false;
    int m_ScheduleDayCount = 0;
    int m_ScheduleOffset = 0;
    CItemEdit* m_Editor = nullptr;     // not owned

    static wxBitmap c_ResizeImage;     // drawn while a window is resized

private:
    // What both constructors do once the members are made.
    void Construct();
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

    wxDECLARE_EVENT_TABLE();
};

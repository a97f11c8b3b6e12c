// Input of a skinned window. Every pointer event is offered to the skin's script handler first,
// which may veto it; then its position is turned into skin pixels and every qualifying item
// gets it (presses, releases and motion: every visible item; wheel and double clicks: those
// under the pointer), and the window acts once on the largest answer. A left press that no item
// wants starts a drag or, over a resize strip, a resize; motion and wheel redraws are gathered
// by the 50 ms redraw timer, those of presses and releases wait for the next idle. Key releases become the control window's commands.
#include "Application/Windows/WindowContainer.h"

#include <algorithm>
#include <utility>

#include <wx/menu.h>
#include <wx/utils.h>

#include "Application/Core/Log.h"
#include "Application/Items/Item.h"
#include "Application/Items/ItemEdit.h"
#include "Application/Items/TooltipClient.h"
#include "Application/Model/Util.h"
#include "Application/Windows/TooltipControl.h"
#include "Application/Windows/WindowContext.h"
#include "Application/Windows/WindowManager.h"

// The tables chain to CWindowBase, and wxWidgets looks there only if the handler found here calls
// Skip(). A handler that just returns, as after a script veto, therefore ends the event. The mouse
// handlers that want the base behaviour call it directly.
wxBEGIN_EVENT_TABLE(CWindowContainer, CWindowBase)
    EVT_LEFT_DOWN(CWindowContainer::OnLeftDown)
    EVT_LEFT_UP(CWindowContainer::OnLeftUp)
    EVT_LEFT_DCLICK(CWindowContainer::OnLeftDoubleClick)
    EVT_MIDDLE_DOWN(CWindowContainer::OnMiddleDown)
    EVT_MIDDLE_UP(CWindowContainer::OnMiddleUp)
    EVT_MIDDLE_DCLICK(CWindowContainer::OnMiddleDoubleClick)
    EVT_RIGHT_DOWN(CWindowContainer::OnRightDown)
    EVT_RIGHT_UP(CWindowContainer::OnRightUp)
    EVT_RIGHT_DCLICK(CWindowContainer::OnRightDoubleClick)
    EVT_MOTION(CWindowContainer::OnMouseMove)
    EVT_LEAVE_WINDOW(CWindowContainer::OnMouseLeave)
    EVT_ENTER_WINDOW(CWindowContainer::OnMouseEnter)
    EVT_MOUSEWHEEL(CWindowContainer::OnMouseWheel)
    EVT_CONTEXT_MENU(CWindowContainer::OnContextMenu)
    EVT_MOVE(CWindowContainer::OnMove)
    EVT_SIZE(CWindowContainer::OnSize)
    EVT_KEY_UP(CWindowContainer::OnKeyUp)
    EVT_KEY_DOWN(CWindowContainer::OnKeyDown)
    EVT_MOUSE_CAPTURE_LOST(CWindowContainer::OnMouseCaptureLost)
wxEND_EVENT_TABLE()

namespace
{
// Answers that motion and the wheel may delay through the redraw timer, because they do not reach
// other windows.
bool IsRedrawAnswer(int result)
{
    return result == EVENT_RESULT_REDRAW || result == EVENT_RESULT_SKIP_REDRAW;
}

// Answers that also concern other windows. OnMouseMove() acts on them at once and does not leave
// them to the redraw timer.
bool IsRedrawOthersAnswer(int result)
{
    return result == EVENT_RESULT_REDRAW_FOR_MONTH_CHANGE || result == EVENT_RESULT_REDRAW_EVERYTHING;
}

// The item's handler of each pointer event type.
using MouseHandler = eEventResult (CItem::*)(wxMouseEvent&);
// Must have a row for each event type that is handed to PassToItems(). Without one, CallItem()
// answers EVENT_RESULT_NONE and the items never see the event.
const std::pair<wxEventType, MouseHandler> c_ItemHandlers[] = {
    {wxEVT_LEFT_DOWN, &CItem::OnLeftDown},       {wxEVT_LEFT_UP, &CItem::OnLeftUp},
    {wxEVT_LEFT_DCLICK, &CItem::OnLeftDoubleClick}, {wxEVT_MIDDLE_DOWN, &CItem::OnMiddleDown},
    {wxEVT_MIDDLE_UP, &CItem::OnMiddleUp},       {wxEVT_MIDDLE_DCLICK, &CItem::OnMiddleDoubleClick},
    {wxEVT_RIGHT_DOWN, &CItem::OnRightDown},     {wxEVT_RIGHT_UP, &CItem::OnRightUp},
    {wxEVT_RIGHT_DCLICK, &CItem::OnRightDoubleClick}, {wxEVT_MOTION, &CItem::OnMouseMove},
    {wxEVT_MOUSEWHEEL, &CItem::OnMouseWheel},
};

eEventResult CallItem(CItem& item, wxMouseEvent& event)
{
    for (const auto& [type, handler] : c_ItemHandlers)
        if (event.GetEventType() == type)
            return (item.*handler)(event);
    return EVENT_RESULT_NONE;
}
}   // namespace

// False means that the script handler has vetoed the event, and the caller must stop there. It has
// to run before PassToItems(), so that scripts still see the position in client pixels.
bool CWindowContainer::OfferToScripts(wxMouseEvent& event)
{
    return HandleLuaEvent(&event);
}

// Returns the numerically largest answer, so the order of the EVENT_RESULT_ values is their
// priority. The event is changed for good: after the call its position is in skin pixels, and a
// caller that needs client pixels has to copy them first.
int CWindowContainer::PassToItems(wxMouseEvent& event, bool bOnlyUnderPointer)
{
    const wxPoint skinPos = CUtil::GetScaledPosition(event.GetPosition(), this, true);
    event.SetPosition(skinPos);
    int result = EVENT_RESULT_NONE;
    for (const std::unique_ptr<CItem>& item : m_Items)
    {
        if (!item->IsVisible())
            continue;
        // Both sides are in skin pixels here; testing the client position would miss items in a
        // scaled window.
        if (bOnlyUnderPointer && !item->GetItemRect().Contains(skinPos))
            continue;
        // The loop does not stop at the first answer, since later items may also have to note the
        // press or motion. If one item answers EVENT_RESULT_NONE and another a larger value, the
        // larger one is kept.
        result = std::max(result, static_cast<int>(CallItem(*item, event)));
    }
    return result;
}

// Builds a fresh list of raw pointers on each call, leaving out null entries, this window and
// hidden ones. Use it at once: a window destroyed later would leave a dangling pointer in it.
std::vector<CWindowBase*> CWindowContainer::OtherShownWindows() const
{
    std::vector<CWindowBase*> windows;
    for (CWindowBase* window : CWindowContext::Get().GetAllWindows())
        if (window && window != this && window->IsShown())
            windows.push_back(window);
    return windows;
}

// ---- Buttons --------------------------------------------------------------------------------------

void CWindowContainer::OnLeftDown(wxMouseEvent& event)
{
    // Comes before the script handler, so a vetoed press still raises the windows.
    if (CWindowContext::Get().GetSettings().BringFrontOnClick)
        BringAllWindowsOnTop();
    if (!OfferToScripts(event))
        return;
    // Copied before PassToItems() overwrites the event's position; ClientToScreen() needs client
    // pixels.
    const wxPoint client = event.GetPosition();
    const int result = PassToItems(event, false);
    CLog::DebugArgs("CWindowContainer::OnLeftDown(): result: %i", result);
    if (result == EVENT_RESULT_NONE)
    {
        // The strip is the press's own: no motion over the window may have come before it (a
        // window shown under a resting pointer, a touch).
        if (OffersResize())
            OfferResizeStrips(ClientToScreen(client));
        // The event now carries skin pixels, which is why the client position is passed beside it.
        StartDragOrResize(event, client);
    }
    else
        ActOnButtonResult(result);
}

void CWindowContainer::OnLeftUp(wxMouseEvent& event)
{
    if (!OfferToScripts(event))
        return;
    const int result = PassToItems(event, false);
    CLog::DebugArgs("CWindowContainer::OnLeftUp(): result: %i", result);
    ActOnButtonResult(result);
    // A release that redraws other windows still ends a drag or resize, so that no window keeps
    // the pointer captured.
    EndDragOrResize(event);
}

void CWindowContainer::OnLeftDoubleClick(wxMouseEvent& event)
{
    if (!OfferToScripts(event))
        return;
    // The answer only goes to the log; this method starts no redraw from it.
    const int result = PassToItems(event, true);
    CLog::DebugArgs("CWindowContainer::OnLeftDoubleClick(): result: %i", result);
}

// Common path of the middle and right buttons. Returns -1 after a script veto, otherwise the
// largest item answer. A debugLine must hold exactly one %i, for the result; null means no log
// line.
int CWindowContainer::PassButton(wxMouseEvent& event, const char* debugLine)
{
    if (!OfferToScripts(event))
        return -1;
    const int result = PassToItems(event, false);
    if (debugLine)
        CLog::DebugArgs(debugLine, result);
    // Skip() lets wxWidgets go on with its default handling of a press or release that no item
    // wanted. A wanted one ends here.
    if (result == EVENT_RESULT_NONE)
        event.Skip();
    else
        ActOnButtonResult(result);
    return result;
}

void CWindowContainer::OnMiddleDown(wxMouseEvent& event)
{
    PassButton(event, "CWindowContainer::OnMiddleDown(): result: %i");
}

void CWindowContainer::OnMiddleUp(wxMouseEvent& event)
{
    PassButton(event, nullptr);
}

void CWindowContainer::OnMiddleDoubleClick(wxMouseEvent& event)
{
    if (OfferToScripts(event))
        PassToItems(event, true);
}

void CWindowContainer::OnRightDown(wxMouseEvent& event)
{
    PassButton(event, "CWindowContainer::OnRightDown(): result: %i");
}

// Leaves a note for OnContextMenu(): after a release that an item answered with a redraw, the flag
// is true and no menu opens. A release that no item wanted clears it. Any other answer, or a veto,
// keeps the value of the last release.
void CWindowContainer::OnRightUp(wxMouseEvent& event)
{
    const int result = PassButton(event, nullptr);
    if (result == EVENT_RESULT_NONE)
        m_RightButtonHandled = false;
    else if (IsRedrawAnswer(result) || IsRedrawOthersAnswer(result))
        m_RightButtonHandled = true;
}

void CWindowContainer::OnRightDoubleClick(wxMouseEvent& event)
{
    if (OfferToScripts(event))
        PassToItems(event, true);
}

void CWindowContainer::OnMouseWheel(wxMouseEvent& event)
{
    if (!OfferToScripts(event))
        return;
    const int result = PassToItems(event, true);
    if (IsRedrawAnswer(result))
    {
        // A running timer must not be started again, or steady wheel turning would keep putting
        // the redraw off. With the 50 ms delay, turns at 0, 20 and 40 ms share the one redraw due
        // at 50 ms.
        if (!m_RedrawTimer.IsRunning())
            m_RedrawTimer.StartOnce(c_RedrawDelay);
    }
    else
        ActOnResult(result);
}

// wxWidgets demands that a window which captures the mouse handles this event, and asserts
// otherwise. The handler has to stay in the event table even though its body is empty.
void CWindowContainer::OnMouseCaptureLost(wxMouseCaptureLostEvent&)
{
}

// ---- Motion, entering and leaving ---------------------------------------------------------------

void CWindowContainer::OnMouseMove(wxMouseEvent& event)
{
    if (!OfferToScripts(event))
        return;
    // Kept in client pixels for the screen position below, as PassToItems() rescales the event.
    const wxPoint client = event.GetPosition();
    const int result = PassToItems(event, false);
    if (IsRedrawAnswer(result))
    {
        if (!m_RedrawTimer.IsRunning())
            m_RedrawTimer.StartOnce(c_RedrawDelay);
    }
    else if (IsRedrawOthersAnswer(result))
    {
        // Ends the handling of this motion: cursor, dragging, tooltip and the base class are all
        // passed over.
        ActOnResult(result);
        return;
    }
    ApplyCursor();

    CWindowContext& context = CWindowContext::Get();
    const wxPoint screen = ClientToScreen(client);
    // Dragging() is true with any button held, so the left one is checked too. While it is down,
    // neither the tooltip nor the resize strips are looked at.
    if (event.Dragging() && event.LeftIsDown())
        MoveOrResize(event, screen);
    else
    {
        if (context.HasTooltipWindow() && TellsTooltip(screen))
            context.TooltipMouseMove(this, event);
        // Strips are offered only where no item answered, so an item at the window's edge takes
        // precedence over resizing.
        if (result == EVENT_RESULT_NONE && OffersResize())
            OfferResizeStrips(screen);
    }
    CWindowBase::OnMouseMove(event);
}

// Tells whether a resize may begin. It is false while one is running, so that motion cannot pick
// another strip halfway through. The skin must allow a direction, and the settings must neither
// lock the windows nor have SaveWindowPosition at 0.
bool CWindowContainer::OffersResize() const
{
    const CConfig& config = CWindowContext::Get().GetSettings();
    return !m_Resizing && m_ResizeDirection != RESIZE_NONE && !Setting(config.LockWindows) &&
           Setting(config.SaveWindowPosition) != 0;
}

// Takes screen pixels. Until the pointer has left once (m_CheckMousePos), every motion is told.
// With the flag set and a window at 100,100 of size 200x50, the point 150,120 gives false; 300,120
// is already outside, as the right edge does not count, and is told only if the tooltip shown
// belongs to this window.
bool CWindowContainer::TellsTooltip(const wxPoint& screen) const
{
    if (!m_CheckMousePos)
        return true;
    if (wxRect(m_WindowPos, m_WindowSize).Contains(screen))
        return false;
    // The check after the pointer left: the pointer is over another window now, whose tooltip
    // this window must not close; only a tooltip of this window's own goes.
    CTooltipControl* tooltip = CWindowContext::Get().GetTooltip();
    const TooltipClient* shown = tooltip ? tooltip->GetCurrentTooltip() : nullptr;
    return shown && shown->window == this;
}

void CWindowContainer::OnMouseEnter(wxMouseEvent& event)
{
    if (OfferToScripts(event))
        CWindowBase::OnMouseEnter(event);
}

void CWindowContainer::OnMouseLeave(wxMouseEvent& event)
{
    if (!OfferToScripts(event))
        return;
    // Switches TellsTooltip() to its stricter check. A vetoed leave does not get here and keeps
    // the flag as it was.
    m_CheckMousePos = true;
    CWindowContext& context = CWindowContext::Get();
    if (context.HasTooltipWindow())
        context.StopTooltipTimer();
    SetCursor(wxCURSOR_ARROW, true);
    ApplyCursor();
    CWindowBase::OnMouseLeave(event);
}

// ---- Context menu ------------------------------------------------------------------------------------

void CWindowContainer::OnContextMenu(wxContextMenuEvent& event)
{
    const wxPoint screen = event.GetPosition();
    const wxPoint client = ScreenToClient(screen);
    CLog::DebugArgs("CWindowContainer::OnContextMenu: %p %ix%i (%ix%i)", event.GetEventObject(), client.x, client.y,
                    screen.x, screen.y);
    if (event.GetEventObject() || m_RightButtonHandled)
    {
        event.Skip();
        return;
    }
    CWindowContext& context = CWindowContext::Get();
    if (wxMenu* menu = context.CreateMenu(this, client))
    {
        // PopupMenu() returns only once the menu is closed and does not take ownership, so the
        // menu can and must be deleted right after it.
        PopupMenu(menu, client.x, client.y);
        context.DeleteMenu(menu);
    }
}

// ---- Moves and sizes -------------------------------------------------------------------------------

void CWindowContainer::OnMove(wxMoveEvent& event)
{
    CWindowContext& context = CWindowContext::Get();
    const CConfig& config = context.GetSettings();
    CWindowManager* manager = context.GetWindowManager();
    // A move outside a drag is stored only if its event id is 1; other moves leave m_WindowPos and
    // the stored position alone.
    if (Setting(config.SaveWindowPosition) != SAVEPOSITION_DONTSAVE && (m_Dragging || event.GetId() == 1))
    {
        m_WindowPos = event.GetPosition();
        wxPoint stored = m_WindowPos;
        // A window at y 500 that is 120 high is stored with y 620, while m_WindowPos keeps its top
        // edge at 500.
        if (Setting(config.GrowUpwards))
            stored.y += m_WindowSize.y;   // such a window is placed by its bottom edge
        if (manager)
            manager->SetPosition(GetSkinName(), m_ID, stored);
    }
    // Runs for moves that were not stored as well, but is held back while the context is
    // redrawing.
    if (manager && !context.IsRedrawing())
        manager->UpdateWindowLinks();
}

void CWindowContainer::OnSize(wxSizeEvent& event)
{
    CWindowContext& context = CWindowContext::Get();
    if (Setting(context.GetSettings().SaveWindowPosition) == SAVEPOSITION_DONTSAVE)
        return;
    // Lets through a resize by the user or an event with id 1. Otherwise the size that
    // Initialize() sets from the layout would be saved as if the user had chosen it.
    if (!m_Resizing && event.GetId() != 1)
        return;
    m_WindowSize = event.GetSize();
    CLog::DebugArgs("Saved size to settings (%s): %i, %i", m_ID, m_WindowSize.x, m_WindowSize.y);
    if (CWindowManager* manager = context.GetWindowManager())
    {
        manager->SetSize(GetSkinName(), m_ID, m_WindowSize);
        manager->UpdateWindowLinks();
    }
}

// ---- Keys ----------------------------------------------------------------------------------------------

void CWindowContainer::OnKeyDown(wxKeyEvent& event)
{
    // Keys are not offered to the script handler here. Every visible item gets them, wherever the
    // pointer is.
    int result = EVENT_RESULT_NONE;
    for (const std::unique_ptr<CItem>& item : m_Items)
        if (item->IsVisible())
            result = std::max(result, static_cast<int>(item->OnKeyDown(event)));
    // Without Skip(), wxWidgets produces no character event for the key, so an unwanted key must
    // be skipped for typing to work.
    if (result == EVENT_RESULT_NONE)
        event.Skip();
    else
        ActOnResult(result);
}

// Returns the command id for a key, or 0 for none. It is more than a lookup: in a window with a
// schedule it also moves the offset and redraws. Call it once per key release.
int CWindowContainer::ShortcutCommand(wxKeyEvent& event)
{
    const int code = event.GetKeyCode();
    const bool ctrl = event.ControlDown();
    const bool alt = event.AltDown();
    const bool shift = event.ShiftDown();
    const bool plain = !ctrl && !alt && !shift && !event.MetaDown();
    // While the editor has the focus, the arrows and Home belong to its caret. F1 and the Ctrl and
    // Alt combinations below still work.
    const bool typing = m_Editor && m_Editor->HasFocus();
    int id = 0;
    if (plain && !typing)
    {
        // Without a schedule the keys become commands; with one they page the window itself and id
        // stays 0. With 7 days, Right twice gives an offset of 14, Left then 7, and Home 0. Up and
        // Down do nothing there.
        if (m_ScheduleDayCount < 1)
        {
            switch (code)
            {
                case WXK_HOME: id = 130; break;
                case WXK_LEFT: id = 132; break;
                case WXK_RIGHT: id = 131; break;
                case WXK_UP: id = 133; break;
                case WXK_DOWN: id = 134; break;
                default: break;
            }
        }
        else if (code == WXK_RIGHT || code == WXK_LEFT || code == WXK_HOME)
        {
            if (code == WXK_RIGHT)
                m_ScheduleOffset += m_ScheduleDayCount;
            else if (code == WXK_LEFT)
                m_ScheduleOffset -= m_ScheduleDayCount;
            else
                m_ScheduleOffset = 0;
            CWindowContext::Get().RedrawOne(this, false, wxPoint(0, 0));
        }
    }
    if (code == WXK_F1 && !ctrl && !alt && !shift)
        id = 116;
    // Ctrl+F1 gives 135, Ctrl+F3 gives 137 and Ctrl+F12 gives 146.
    if (ctrl && code >= WXK_F1 && code <= WXK_F12)
        id = 135 + (code - WXK_F1);
    // Ctrl+5 gives 404. Only the digit row matches, since the number pad has key codes of its own.
    if (ctrl && code >= '1' && code <= '9')
        id = 400 + (code - '1');
    // Alt+1 gives 500. With Ctrl held too, the Ctrl command above stands: Ctrl+Alt+5 stays 404.
    if (alt && !ctrl && code >= '1' && code <= '9')
        id = 500 + (code - '1');
    return id;
}

void CWindowContainer::OnKeyUp(wxKeyEvent& event)
{
    CLog::DebugArgs("CWindowContainer::OnKeyUp(%i) %s", event.GetKeyCode(), m_ID);
    CWindowContext& context = CWindowContext::Get();
    // DisableShortcuts also turns off paging through a schedule, as ShortcutCommand() is then not
    // called at all.
    if (!context.GetSettings().DisableShortcuts)
        if (const int id = ShortcutCommand(event))
            context.SendCommand(id);
    // The items get the key even if it has just been sent as a command.
    int result = EVENT_RESULT_NONE;
    for (const std::unique_ptr<CItem>& item : m_Items)
        if (item->IsVisible())
            result = std::max(result, static_cast<int>(item->OnKeyUp(event)));
    if (result == EVENT_RESULT_NONE)
        event.Skip();
    else
        ActOnResult(result);
}

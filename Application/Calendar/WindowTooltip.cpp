/*
 * Runs one tooltip window as a small state machine driven by pointer motion, two timers and mouse
 * clicks. MouseMove or ShowTrayTooltip picks a client and starts the show timer; OnShowTimer
 * checks that the client still applies and calls ShowTooltip, which rebuilds the native window,
 * places it and starts the tracking timer; OnTrackTimer closes it once the pointer has gone. All
 * steps share m_CurrentTooltip, m_LastPos and m_LastDuration, so a step that gives up must clear
 * the client as well as stop the timers. Mouse input over the tooltip is translated and handed to
 * the owning window.
 */
#include "Application/Calendar/WindowTooltip.h"

#include <algorithm>
#include <cstdlib>

#include <wx/display.h>
#include <wx/gdicmn.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "Application/Calendar/ItemListTooltip.h"
#include "Application/Core/Log.h"
#include "Application/Items/Item.h"
#include "Application/Items/ItemImage.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"
#include "Application/Windows/WindowContext.h"

// OnMouseLeave and OnMove have empty bodies and do not skip, so these events end here instead of
// reaching the container's handlers. Leaving the tooltip therefore closes nothing by itself; the
// tracking timer decides that.
wxBEGIN_EVENT_TABLE(CWindowTooltip, CWindowContainer)
    EVT_LEFT_DOWN(CWindowTooltip::OnLeftDown)
    EVT_LEFT_UP(CWindowTooltip::OnLeftUp)
    EVT_LEFT_DCLICK(CWindowTooltip::ForwardMouseEvent)
    EVT_MOTION(CWindowTooltip::OnMouseMove)
    EVT_LEAVE_WINDOW(CWindowTooltip::OnMouseLeave)
    EVT_TIMER(CWindowTooltip::c_ShowTimerId, CWindowTooltip::OnTimer)
    EVT_TIMER(CWindowTooltip::c_TrackTimerId, CWindowTooltip::OnTimer)
    EVT_CONTEXT_MENU(CWindowTooltip::OnContextMenu)
    EVT_MOVE(CWindowTooltip::OnMove)
    EVT_MOVING(CWindowTooltip::OnMove)
    EVT_MOUSEWHEEL(CWindowTooltip::ForwardMouseEvent)
wxEND_EVENT_TABLE()

namespace
{
const CConfig& Settings()
{
    return CWindowContext::Get().GetSettings();
}

// Whether b lies more than the tray distance from a in x or in y.
bool OutsideTray(const wxPoint& a, const wxPoint& b)
{
    // A distance of exactly 16 still counts as inside, 17 on either axis is outside. The area is a
    // square around the point, not a circle.
    return std::abs(a.x - b.x) > CWindowTooltip::c_TrayDistance || std::abs(a.y - b.y) > CWindowTooltip::c_TrayDistance;
}
}   // namespace

// Both timers send their events to this window, and their ids must match the event table, because
// OnTimer tells them apart by id alone.
CWindowTooltip::CWindowTooltip(CSkin* pSkin)
    : CWindowContainer("Tooltip", pSkin),
      m_ShowTimer(this, c_ShowTimerId),
      m_Timer(this, c_TrackTimerId),
      m_LastDuration(ShowDelay())
{
    m_TextMargins.assign(4, 0);
    m_WindowZPosition = POSITION_ONTOP;
    m_TransparencyNormal = 255;
    m_TransparencyMouseOver = 255;
    // The duration is 0 when the platform reports no fading support, and a negative setting is
    // raised to 0.
    m_FadeDuration = (GetSupportFlags() & WINDOW_SUPPORT_FADING)
                         ? std::max(0, Settings().TooltipFadeDuration.Get(GetSkinName(), m_ID))
                         : 0;
}

CWindowTooltip::~CWindowTooltip()
{
    // The timers stop first so that no tick arrives during destruction. The current client may be
    // the tray client, so the plain pointer is cleared before its owner deletes the object.
    StopTimers();
    m_CurrentTooltip = nullptr;
    m_TrayTooltip.reset();
}

int CWindowTooltip::ShowDelay()
{
    // A setting of 0 or below becomes 1, which keeps the timer interval positive; wxTimer reads -1
    // as a request to reuse the earlier interval. OnShowTimer compares m_LastDuration with this
    // same value.
    return std::max<int>(Settings().TooltipShowDelay, 1);
}

// ---- Set-up ---------------------------------------------------------------------------------------

void CWindowTooltip::SetOffset(const wxPoint& offset)
{
    m_Offset = CUtil::GetScaledPosition(offset, this, false);
}

void CWindowTooltip::SetTextMargins(const wxArrayInt& margins)
{
    // The result has exactly four values: 5, 3 becomes 5, 3, 0, 0, and a fifth or later value is
    // cut off.
    m_TextMargins = margins;
    // The placement reads four values.
    while (m_TextMargins.size() < 4)
        m_TextMargins.push_back(0);
    m_TextMargins.resize(4);
}

bool CWindowTooltip::SetTooltipBackground(CItemImage* pBackground)
{
    if (m_TooltipBackground || !pBackground)
        return false;
    m_TooltipBackground = pBackground;
    pBackground->SetFrame(1);
    InsertItem(0, pBackground);
    // The margins are kept as the image came with them. ShowTooltip swaps a copy for each flip, so
    // the swaps of one show do not carry over to the next.
    m_OriginalImageMargins = pBackground->GetMargins();
    return true;
}

bool CWindowTooltip::SetTooltipList(CItemListTooltip* pList)
{
    if (m_TooltipList || !pList)
        return false;
    m_TooltipList = pList;
    return true;
}

// ---- Control ----------------------------------------------------------------------------------------

void CWindowTooltip::EnableTooltip(bool bReset)
{
    // The counter pairs calls: after two DisableTooltip calls it stands at -2 and takes two
    // EnableTooltip(false) calls to get back to 0. A reset drops the whole balance at once,
    // whatever it was.
    if (bReset)
        m_Enabled = 0;
    else
        ++m_Enabled;
}

void CWindowTooltip::DisableTooltip()
{
    // What is pending or shown goes at once, without a fade; lowering the counter alone would only
    // keep new tooltips from opening.
    Close(true);
    --m_Enabled;
}

void CWindowTooltip::StopTooltipTimer()
{
    // Only a pending tooltip is cancelled. ShowTooltip stops the show timer, so a tooltip already
    // on the screen is left alone.
    if (!m_ShowTimer.IsRunning())
        return;
    m_ShowTimer.Stop();
    HideWindow(true);
    m_CurrentTooltip = nullptr;
}

void CWindowTooltip::StopTimers()
{
    m_ShowTimer.Stop();
    m_Timer.Stop();
}

void CWindowTooltip::Close(bool bNow)
{
    StopTimers();
    HideWindow(bNow);
    m_CurrentTooltip = nullptr;
}

void CWindowTooltip::SetTrayTooltip(TooltipClient* pClient)
{
    // The full redraw replaces the client between DisableTooltip and EnableTooltip, so it is
    // never the one shown; should it be, the window forgets it first.
    if (m_CurrentTooltip && m_CurrentTooltip == m_TrayTooltip.get())
        Close(true);
    // Takes ownership and deletes the previous client. With null the tray has no tooltip:
    // MouseMove finds no candidate for it and ShowTrayTooltip returns early.
    m_TrayTooltip.reset(pClient);
}

bool CWindowTooltip::ModifierDown(bool bWithButton) const
{
    if (wxGetKeyState(WXK_SHIFT) || wxGetKeyState(WXK_CONTROL) || wxGetKeyState(WXK_ALT))
        return true;
    // The click handlers pass false, because during a left click the button's own state would
    // otherwise count as something held.
    return bWithButton && wxGetMouseState().LeftIsDown();
}

wxPoint CWindowTooltip::PointerPosition() const
{
    return wxGetMousePosition();
}

bool CWindowTooltip::PointerOver(CWindowBase* pWindow) const
{
    return CompareWindowUnderPointer(pWindow);
}

bool CWindowTooltip::DisplayRect(const wxPoint& point, wxRect& rect) const
{
    const int index = wxDisplay::GetFromPoint(point);
    // A point in a gap between displays, or beyond them, leaves rect untouched; ShowTooltip then
    // hands Place a null display.
    if (index == wxNOT_FOUND)
        return false;
    rect = wxDisplay(static_cast<unsigned int>(index)).GetGeometry();
    return true;
}

// ---- Pointer tracking -----------------------------------------------------------------------------

void CWindowTooltip::MouseMove(CWindowContainer* pWindow, wxMouseEvent& evt)
{
    // A held key or button freezes the state: nothing opens, and a tooltip already shown is not
    // closed by this motion either.
    if (ModifierDown(true) || m_Enabled < 0)
        return;

    const CConfig& config = Settings();
    TooltipClient* candidate = nullptr;
    wxPoint pos = evt.GetPosition();
    if (pWindow)
    {
        // A null window stands for the tray icon. For a real window GetToolTip gets the raw event
        // position, while m_LastPos keeps the scaled one, still relative to the window;
        // ShowTooltip adds the window's position later.
        candidate = pWindow->GetToolTip(evt.GetPosition());
        pos = CUtil::GetScaledPosition(evt.GetPosition(), pWindow, false);
    }
    else if (config.EventsInTray && config.ShowTrayTip != 2)
        candidate = m_TrayTooltip.get();

    m_LastPos = pos;
    m_LastDuration = ShowDelay();

    // Clients are compared by address. Further motion within the same area only updates m_LastPos
    // and does not restart the delay.
    if (candidate && candidate != m_CurrentTooltip)
    {
        if (m_CurrentTooltip && m_CurrentTooltip == m_TrayTooltip.get())
        {
            // The candidate is taken at a later motion.
            Close(false);
        }
        else if (!m_CurrentTooltip)
        {
            m_CurrentTooltip = candidate;
            m_ShowTimer.StartOnce(ShowDelay());
            CLog::Debug("Mouse over the window -> Opening tooltip.");
        }
        else if (!m_ShowTimer.IsRunning())
        {
            // A tooltip is up: the next area's opens without a new delay.
            CLog::Debug("Timer not running -> Opening tooltip.");
            m_CurrentTooltip = candidate;
            ShowTooltip(m_LastPos);
        }
        else
        {
            // The earlier client was still waiting, so the new one replaces it and StartOnce
            // begins a full delay again.
            m_CurrentTooltip = candidate;
            m_ShowTimer.StartOnce(ShowDelay());
        }
    }
    else if (!candidate && m_CurrentTooltip && m_CurrentTooltip->window)
    {
        // Only window clients are closed here. A tray client has no window, and OnTrackTimer
        // watches its distance instead.
        Close(false);
        CLog::DebugArgs("Tooltip closed because mouse (%i, %i) is not inside the rect anymore.", pos.x, pos.y);
    }
}

void CWindowTooltip::ShowTrayTooltip(wxPoint pos, int duration)
{
    const CConfig& config = Settings();
    if (config.DontShowAlarmOverFullscreenApp && CWindowBase::IsFullScreenApp())
        return;
    if (m_Enabled < 0 || config.ShowTrayTip == 2 || !m_TrayTooltip)
        return;
    // Stored before the check below, so a repeated request for the tray tooltip already current
    // still moves the point from which OnTrackTimer measures.
    m_LastPos = pos;
    m_LastDuration = duration;
    if (m_CurrentTooltip == m_TrayTooltip.get())
        return;
    // With setting 0 a client without entries may open too; with other values it needs at least
    // one entry, and 2 was turned away above.
    if (config.ShowTrayTip != 0 && m_TrayTooltip->tooltips.empty())
        return;
    // When another client is still waiting on the show timer, neither branch runs and that client
    // keeps its turn.
    if (!m_CurrentTooltip)
    {
        m_CurrentTooltip = m_TrayTooltip.get();
        m_ShowTimer.StartOnce(ShowDelay());
    }
    else if (!m_ShowTimer.IsRunning())
    {
        m_CurrentTooltip = m_TrayTooltip.get();
        ShowTooltip(m_LastPos);
    }
}

// ---- Timers -----------------------------------------------------------------------------------------

void CWindowTooltip::OnTimer(wxTimerEvent& evt)
{
    if (evt.GetId() == c_ShowTimerId)
        OnShowTimer();
    else
        OnTrackTimer();
}

void CWindowTooltip::OnShowTimer()
{
    // The delay gave the pointer time to move and the user time to press a key, so the conditions
    // are tested again here before anything opens.
    const wxPoint pointer = PointerPosition();
    CLog::DebugArgs("Opening tooltip on pos: %i %i (mouse on %i %i)", m_LastPos.x, m_LastPos.y, pointer.x, pointer.y);
    // A tray tooltip asked for with a duration opens wherever the pointer is; one asked for
    // by a pointer rest only while the pointer has not moved.
    const bool open = m_CurrentTooltip && !ModifierDown(true) &&
                      (m_CurrentTooltip->window || pointer == m_LastPos || m_LastDuration > ShowDelay());
    if (!open)
    {
        CLog::Debug("Tooltip not opened.");
        Close(false);
        return;
    }
    if (CWindowContainer* owner = m_CurrentTooltip->window)
    {
        // The screen point is brought back to the window coordinates that GetToolTip takes in
        // MouseMove, hence the opposite scaling flag.
        const wxPoint inWindow = CUtil::GetScaledPosition(pointer - owner->GetPosition(), owner, true);
        if (owner->GetToolTip(inWindow) != m_CurrentTooltip)
        {
            CLog::Debug("Ignored. Tooltip is not anymore the same one");
            StopTimers();
            m_CurrentTooltip = nullptr;
            return;
        }
    }
    ShowTooltip(m_LastPos);
}

void CWindowTooltip::OnTrackTimer()
{
    // While a key or the left button is held the check is passed over, so the tooltip stays until
    // a later tick finds nothing held.
    if (!m_CurrentTooltip || ModifierDown(true))
        return;
    if (CWindowContainer* owner = m_CurrentTooltip->window)
    {
        // The tooltip itself counts as a place to rest, so the user can move onto it without it
        // closing.
        if (!PointerOver(owner) && !PointerOver(this))
        {
            Close(false);
            CLog::Debug("Tooltip closed because mouse is outside the window.");
        }
        return;
    }
    const wxPoint pointer = PointerPosition();
    if (OutsideTray(m_LastPos, pointer))
    {
        Close(false);
        CLog::DebugArgs("Tooltip closed because mouse is not inside the tray (%i,%i %i,%i).", m_LastPos.x, m_LastPos.y,
                        pointer.x, pointer.y);
    }
}

// ---- Showing ----------------------------------------------------------------------------------------

CWindowTooltip::Placement CWindowTooltip::Place(const wxPoint& point, const wxSize& size, const wxPoint& offset,
                                                const wxArrayInt& margins, const wxRect* display)
{
    Placement placement;
    if (!display)
    {
        // Without a display the window goes exactly to the point, with the default frame 1, no
        // offset and no list shift.
        placement.position = point;
        return placement;
    }
    const int left = margins.size() > 0 ? margins[0] : 0;
    const int top = margins.size() > 1 ? margins[1] : 0;
    const int right = margins.size() > 2 ? margins[2] : 0;
    const int bottom = margins.size() > 3 ? margins[3] : 0;
    const int displayRight = display->x + display->width - 1;
    const int displayBottom = display->y + display->height - 1;

    const bool moreRoomAbove = (point.y - display->y) > (displayBottom - point.y);
    // Going below needs both a window too tall for the space above and no more room above than
    // below. If it fits neither way but above is larger, it stays above and is pushed down to the
    // display's top edge.
    const bool goBelow = display->y > point.y - size.y && !moreRoomAbove;
    const bool goLeft = displayRight < point.x + size.x;
    int x, y;
    if (goLeft && goBelow)
    {
        // Example: display 0, 0 of 1920 x 1080, point 1900, 10, size 200 x 100, offset 5, 0 and
        // margins 10, 5, 20, 15. 10 - 100 is above the top and 2100 is past 1919, so the window
        // goes to 1705, 10 and the list moves by 10, 10.
        placement.frame = 4;
        x = point.x + offset.x - size.x;
        y = point.y + offset.y;
        placement.listShift = wxPoint(right - left, bottom - top);
    }
    else if (goBelow)
    {
        placement.frame = 3;
        x = point.x - offset.x;
        y = point.y + offset.y;
        placement.listShift = wxPoint(0, bottom - top);
    }
    else if (goLeft)
    {
        placement.frame = 2;
        x = point.x + offset.x - size.x;
        y = point.y + offset.y - size.y;
        placement.listShift = wxPoint(right - left, 0);
    }
    else
    {
        x = point.x - offset.x;
        y = point.y + offset.y - size.y;
    }
    // Pushed back onto the display at the left and the top only.
    placement.position = wxPoint(std::max(x, display->x), std::max(y, display->y));
    return placement;
}

void CWindowTooltip::ShowTooltip(wxPoint pos)
{
    if (!m_CurrentTooltip || m_Enabled < 0)
    {
        CLog::DebugArgs("Tooltip not shown because current tip = %p and count = %i",
                        static_cast<void*>(m_CurrentTooltip), m_Enabled);
        return;
    }
    CWindowContainer* owner = m_CurrentTooltip->window;
    if (!owner && OutsideTray(m_LastPos, pos))
    {
        Close(false);
        CLog::DebugArgs("Tooltip was not opened because mouse is not inside the tray (%i,%i %i,%i).", m_LastPos.x,
                        m_LastPos.y, pos.x, pos.y);
        return;
    }

    // Ending the pending state here is what lets MouseMove open the next area's tooltip without a
    // new delay.
    m_ShowTimer.Stop();
    // Every show starts from a new native window laid out for the current client.
    m_Impl.Delete();
    m_Impl.Create(m_WindowZPosition);
    Initialize(false);

    // A window client's position is relative to its owner; a tray position is already in screen
    // pixels.
    const wxPoint point = owner ? pos + owner->GetPosition() : pos;
    wxRect display;
    const bool hasDisplay = DisplayRect(point, display);
    // Place needs m_WindowSize for the current client, so it has to come after Initialize.
    const Placement placement = Place(point, m_WindowSize, m_Offset, m_TextMargins, hasDisplay ? &display : nullptr);

    // The shift is relative to where the list stands, so it must be applied only once per layout.
    if (m_TooltipList && placement.listShift != wxPoint(0, 0))
        m_TooltipList->Translate(placement.listShift);
    if (m_TooltipBackground)
    {
        wxArrayInt margins = m_OriginalImageMargins;
        if (margins.size() == 4)
        {
            // Left frames swap left and right, lower frames swap top and bottom. Margins 10, 5,
            // 20, 15 become 20, 15, 10, 5 for frame 4, matching the mirrored picture.
            if (placement.frame == 2 || placement.frame == 4)
                std::swap(margins[0], margins[2]);
            if (placement.frame == 3 || placement.frame == 4)
                std::swap(margins[1], margins[3]);
            m_TooltipBackground->SetMargins(margins);
        }
        m_TooltipBackground->SetFrame(placement.frame);
    }

    const bool copyMode = GetTransparencyType() == TRANSPARENCY_COPY;
    if (copyMode)
        HideWindow(true);
    // Moving and redrawing come before ShowWindow, so that the window appears in its place with
    // its new content.
    Move(placement.position, false);
    RedrawWindow(true, true);
    SetZPosition();
    m_Impl.SetNoFocus();
    if (owner)
        KeepAbove(owner);
    if (!copyMode)
        ShowWindow(true);
    // This timer repeats. For a window client the interval is the show delay; for the tray it is
    // the requested duration, so with 5000 the first distance check comes after five seconds.
    m_Timer.Start(m_LastDuration);
}

// ---- Input over the tooltip -------------------------------------------------------------------------
// A skipped event goes on to the container's own handling.

void CWindowTooltip::OnMouseMove(wxMouseEvent& evt)
{
    if (!m_CurrentTooltip)
        return;
    CWindowContainer* owner = m_CurrentTooltip->window;
    if (ModifierDown(true) || !owner)
    {
        evt.Skip();
        return;
    }
    wxMouseEvent copy(evt);
    // Turns a position within the tooltip into one within the owner: with the tooltip at 300, 200
    // and the owner at 250, 180, the point 10, 5 becomes 60, 25. The owner thus handles the motion
    // as if the tooltip were not in the way.
    copy.SetPosition(evt.GetPosition() + GetPosition() - owner->GetPosition());
    owner->ProcessEvent(copy);
}

void CWindowTooltip::OnLeftDown(wxMouseEvent& evt)
{
    if (!m_CurrentTooltip)
        return;
    // With a modifier key held, or for the tray, the click belongs to the tooltip window itself
    // and goes to the container.
    if (ModifierDown(false) || !m_CurrentTooltip->window)
    {
        evt.Skip();
        return;
    }
    ForwardMouseEvent(evt);
}

void CWindowTooltip::OnLeftUp(wxMouseEvent& evt)
{
    if (!m_CurrentTooltip)
        return;
    if (m_CurrentTooltip->window)
    {
        if (ModifierDown(false))
            evt.Skip();
        else
            ForwardMouseEvent(evt);
        return;
    }
    // The tray tooltip closes; the container's own handling runs after this handler.
    Close(false);
    evt.Skip();
}

void CWindowTooltip::ForwardMouseEvent(wxMouseEvent& evt)
{
    if (!m_CurrentTooltip)
        return;
    CWindowContainer* owner = m_CurrentTooltip->window;
    const wxEventType type = evt.GetEventType();
    if (!owner)
    {
        if (type == wxEVT_LEFT_DOWN)
        {
            Close(false);
            CLog::Debug("Tooltip closed because of a mouse click.");
        }
        return;
    }
    // The wheel event ends here without being forwarded or skipped, so scrolling over a tooltip
    // does not reach the owner.
    if (type == wxEVT_MOUSEWHEEL)
        return;
    if (type != wxEVT_LEFT_DOWN && type != wxEVT_LEFT_UP && type != wxEVT_LEFT_DCLICK)
        return;
    wxMouseEvent copy(evt);
    copy.SetPosition(evt.GetPosition() + GetPosition() - owner->GetPosition());
    owner->ProcessEvent(copy);
}

void CWindowTooltip::OnContextMenu(wxContextMenuEvent& evt)
{
    if (!m_CurrentTooltip || !m_CurrentTooltip->window)
        return;
    // The position needs no translation, unlike in the mouse handlers, because wxContextMenuEvent
    // carries screen coordinates.
    wxContextMenuEvent copy(evt);
    m_CurrentTooltip->window->ProcessEvent(copy);
}

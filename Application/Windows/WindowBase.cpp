/*
 * Gives a skin window its fades, pointer handling, opacity and drawing, and leaves the native work
 * to m_Impl, which Create sets up. ShowWindow, HideWindow and StartFade only prepare a fade in
 * m_SourceAlpha, m_TargetAlpha and the fade timers; OnFadeTimer then moves m_CurrentAlpha and, at
 * the end of a hide, changes m_State. SetTransparency scales a finished picture, passes it to
 * m_Impl and applies m_CurrentAlpha. While the click-through timer runs, the pointer is followed
 * by polling its position instead of by leave events.
 */
#include "Application/Windows/WindowBase.h"

#include <algorithm>

#include <gdk/gdk.h>
#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/region.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Model/Util.h"
#include "Application/Skins/ImageTools.h"
#include "Application/Skins/Skin.h"
#include "Application/Windows/WindowContext.h"

wxDEFINE_EVENT(wxEVT_DELAYED_REDRAW, wxCommandEvent);

wxBEGIN_EVENT_TABLE(CWindowBase, wxEvtHandler)
    EVT_COMMAND(wxID_ANY, wxEVT_DELAYED_REDRAW, CWindowBase::OnDelayedRedraw)
    EVT_LEAVE_WINDOW(CWindowBase::OnMouseLeave)
    EVT_ENTER_WINDOW(CWindowBase::OnMouseEnter)
    EVT_MOTION(CWindowBase::OnMouseMove)
wxEND_EVENT_TABLE()

namespace
{
// The ids tie each timer to its handler: the timers share this object as owner, and Bind and
// Unbind pick them apart by id.
enum
{
    TIMER_CLICK_THROUGH = 1,
    TIMER_FADE,
    TIMER_FADE_START,
    TIMER_MOUSE_POSITION,
    TIMER_BUTTON_HOLD,
};

const int c_FadeTick = 10;             // ms between fade steps
const int c_ClickThroughTick = 100;    // ms between click-through checks
const int c_MousePositionTick = 1000;  // ms between checks for a missed leave
const int c_ButtonHoldTime = 500;      // ms a button must be held for its hold action

int ClampAlpha(int alpha)
{
    return std::clamp(alpha, 0, 255);
}

// The size of the whole screen; on X11 it spans every monitor.
wxSize ScreenSize()
{
    wxScreenDC screen;
    return screen.GetSize();
}
}   // namespace

CWindowBase::CWindowBase(const wxString& strID, CSkin* skin)
    : m_ID(strID),
      m_Skin(skin),
      m_Cursor(wxCURSOR_ARROW),
      m_ClickThroughTimer(this, TIMER_CLICK_THROUGH),
      m_FadeTimer(this, TIMER_FADE),
      m_FadeStartTimer(this, TIMER_FADE_START),
      m_MousePosTimer(this, TIMER_MOUSE_POSITION),
      m_ButtonTimer(this, TIMER_BUTTON_HOLD),
      m_Impl(this)
{
    const CConfig& config = CWindowContext::Get().GetSettings();
    m_ClickThrough = Setting(config.ClickThrough);
    const int position = Setting(config.WindowPosition);
    m_WindowZPosition = position >= POSITION_ONTOP && position <= POSITION_ONDESKTOP ? static_cast<ePosition>(position)
                                                                                      : POSITION_NORMAL;
    // Without fading support both opacities are 255 and the duration is 0, so StartFade finds
    // nothing to change and FadingApplies is false.
    const bool fading = (GetSupportFlags() & WINDOW_SUPPORT_FADING) != 0;
    m_FadeDuration = fading ? std::max(0, Setting(config.FadeDuration)) : 0;
    m_TransparencyNormal = fading ? ClampAlpha(Setting(config.TransparencyNormal)) : 255;
    m_TransparencyMouseOver = fading ? ClampAlpha(Setting(config.TransparencyMouseOver)) : 255;

    Bind(wxEVT_TIMER, &CWindowBase::OnClickThroughTimer, this, TIMER_CLICK_THROUGH);
    Bind(wxEVT_TIMER, &CWindowBase::OnFadeTimer, this, TIMER_FADE);
    Bind(wxEVT_TIMER, &CWindowBase::OnFadeStartTimer, this, TIMER_FADE_START);
    Bind(wxEVT_TIMER, &CWindowBase::OnMousePositionTimer, this, TIMER_MOUSE_POSITION);
    Bind(wxEVT_TIMER, &CWindowBase::OnButtonHoldTimer, this, TIMER_BUTTON_HOLD);
}

CWindowBase::~CWindowBase()
{
    // The timers stop and their handlers go before m_Impl is deleted, so no tick can reach a
    // native window that is gone.
    m_ClickThroughTimer.Stop();
    m_FadeTimer.Stop();
    m_FadeStartTimer.Stop();
    m_MousePosTimer.Stop();
    m_ButtonTimer.Stop();
    Unbind(wxEVT_TIMER, &CWindowBase::OnClickThroughTimer, this, TIMER_CLICK_THROUGH);
    Unbind(wxEVT_TIMER, &CWindowBase::OnFadeTimer, this, TIMER_FADE);
    Unbind(wxEVT_TIMER, &CWindowBase::OnFadeStartTimer, this, TIMER_FADE_START);
    Unbind(wxEVT_TIMER, &CWindowBase::OnMousePositionTimer, this, TIMER_MOUSE_POSITION);
    Unbind(wxEVT_TIMER, &CWindowBase::OnButtonHoldTimer, this, TIMER_BUTTON_HOLD);
    m_Impl.Delete();
}

bool CWindowBase::Create()
{
    if (!m_Impl.Create(m_WindowZPosition))
        return false;
    if (Setting(CWindowContext::Get().GetSettings().ShowInAllDesktops))
        m_Impl.SetInAllDesktops();
    // The pointer check needs the native window, so it starts only after m_Impl.Create has
    // succeeded; it then runs until the destructor stops it.
    m_MousePosTimer.Start(c_MousePositionTick);
    return true;
}

// ---- Identity, geometry and limits -------------------------------------------------------------

wxString CWindowBase::GetSkinName() const
{
    return m_Skin ? m_Skin->GetSkinName() : wxString();
}

// m_WindowPos becomes either the place m_Impl reports after the move or, without bUpdateFromReal,
// the requested one, even when the two differ.
void CWindowBase::Move(wxPoint pos, bool bUpdateFromReal)
{
    const wxPoint real = m_Impl.Move(pos);
    m_WindowPos = bUpdateFromReal ? real : pos;
}

void CWindowBase::SetSize(const wxSize& size)
{
    // m_WindowSize keeps the limited size, which the drawing code later uses. On a single 1920 x
    // 1080 display, a request for 3000 x 500 gives 1920 x 500.
    const wxSize limited = LimitToScreen(size);
    if (limited != size)
        CLog::DebugArgs("The window %s is cut from %i x %i to the screen's %i x %i", m_ID, size.x, size.y,
                        limited.x, limited.y);
    m_Impl.SetSize(limited);
    m_WindowSize = limited;
}

// Width and height are maximised separately, so they can come from different displays: 1920 x 1080
// beside 1080 x 1920 gives a limit of 1920 x 1920.
wxSize CWindowBase::GetScreenLimit()
{
    wxSize limit(0, 0);
    for (unsigned int i = 0; i < wxDisplay::GetCount(); ++i)
    {
        const wxRect geometry = wxDisplay(i).GetGeometry();
        limit.x = std::max(limit.x, geometry.width);
        limit.y = std::max(limit.y, geometry.height);
    }
    // With no usable display a limit of zero would shrink every window to nothing, hence a fixed
    // size.
    if (limit.x < 1 || limit.y < 1)
        return wxSize(1024, 768);
    return limit;
}

wxSize CWindowBase::LimitToScreen(const wxSize& size)
{
    const wxSize limit = GetScreenLimit();
    return wxSize(std::min(size.x, limit.x), std::min(size.y, limit.y));
}

// Centres on the whole screen, not on one display, and changes only the axes named in dir. Across
// two monitors of 1920 pixels side by side, a window 400 wide gets x = (3840 - 400) / 2 = 1720.
void CWindowBase::Centre(int dir)
{
    wxRect rect = GetRect();
    const wxRect screen(wxPoint(0, 0), ScreenSize());
    const wxRect centred = rect.CentreIn(screen, wxBOTH);
    if (dir & wxHORIZONTAL)
        rect.x = centred.x;
    if (dir & wxVERTICAL)
        rect.y = centred.y;
    Move(rect.GetPosition(), true);
}

// ---- State, stacking and visibility ------------------------------------------------------------

void CWindowBase::Show(bool show)
{
    m_Impl.Show(show);
}

// Read from the settings at every call, unlike the opacities and the duration taken in the
// constructor. A value out of range counts as native.
eTransparency CWindowBase::GetTransparencyType() const
{
    const int type = Setting(CWindowContext::Get().GetSettings().TransparencyType);
    return type >= TRANSPARENCY_COPY && type <= TRANSPARENCY_NATIVE ? static_cast<eTransparency>(type)
                                                                     : TRANSPARENCY_NATIVE;
}

// Decides for ShowWindow and HideWindow only. A pointer fade does not ask it; with a duration of 0
// its first tick goes straight to the target.
bool CWindowBase::FadingApplies() const
{
    return GetTransparencyType() == TRANSPARENCY_NATIVE && (GetSupportFlags() & WINDOW_SUPPORT_NATIVE_TRANSPARENCY) != 0 &&
           m_FadeDuration > 0;
}

void CWindowBase::ShowWindow(bool bActivate)
{
    // Already at its resting opacity, the window is only raised and redrawn. At another opacity,
    // for example partway through a hide, it takes the full path below.
    if (m_State == WINDOW_STATE_VISIBLE && m_CurrentAlpha == m_TransparencyNormal)
    {
        Show(true);
        if (bActivate)
            KeepAbove(nullptr);
        RedrawWindow(true, true);
        return;
    }
    if (FadingApplies())
    {
        // A tick or delayed start left from an earlier fade would work on the new values, so both
        // timers stop before these are set.
        m_FadeStartTimer.Stop();
        m_FadeTimer.Stop();
        m_SourceAlpha = 0;
        m_CurrentAlpha = 0;
        m_TargetAlpha = m_TransparencyNormal;
        // Fully transparent before it is shown, so the window does not flash up at its former
        // opacity.
        m_Impl.SetTrueTransparency(true, 0);
        Show(true);
        if (bActivate)
            KeepAbove(nullptr);
        m_State = WINDOW_STATE_VISIBLE;
        RedrawWindow(true, true);
        // The clock starts after the first drawing, so a slow redraw does not use up part of the
        // fade.
        m_FadeBegin = CClock::NowMillis();
        m_FadeTimer.Start(c_FadeTick);
        return;
    }
    m_CurrentAlpha = m_TransparencyNormal;   // the next SetTransparency applies it
    Show(true);
    if (bActivate)
        KeepAbove(nullptr);
    m_State = WINDOW_STATE_VISIBLE;
    RedrawWindow(true, true);
    const wxRect rect = GetRect();
    CLog::DebugArgs("Window %s shown (%i, %i, %i, %i)", m_ID, rect.x, rect.y, rect.width, rect.height);
}

// With a fade, m_State stays visible after this returns and turns hidden only when OnFadeTimer
// reaches the end; the other paths set it at once.
void CWindowBase::HideWindow(bool bNow)
{
    if (m_State == WINDOW_STATE_HIDDEN && !IsShown())
        return;
    if (bNow)
    {
        m_State = WINDOW_STATE_HIDDEN;
        Show(false);
        return;
    }
    // The window is out of sight already, so there is nothing to fade: only the kind of hiding
    // changes, and a later pointer fade finds the state not visible.
    if (m_State == WINDOW_STATE_SMARTLY_HIDDEN || m_State == WINDOW_STATE_MOUSE_OVER_HIDDEN)
    {
        m_FadeStartTimer.Stop();
        m_FadeTimer.Stop();
        m_State = WINDOW_STATE_HIDDEN;
        Show(false);
        CLog::DebugArgs("Window %s hidden (was already though...)", m_ID);
        return;
    }
    if (FadingApplies())
    {
        m_FadeTimer.Stop();
        // Starting from the present opacity lets a hide that interrupts a fade-in turn round
        // without a jump. It still takes the full duration.
        m_SourceAlpha = m_CurrentAlpha;
        m_TargetAlpha = 0;
        m_FadeBegin = CClock::NowMillis();
        m_FadeTimer.Start(c_FadeTick);
        CLog::DebugArgs("Window %s will be hidden after the fade", m_ID);
        return;
    }
    m_State = WINDOW_STATE_HIDDEN;
    Show(false);
    CLog::DebugArgs("Window %s hidden", m_ID);
}

void CWindowBase::SetZPosition()
{
    m_Impl.SetZPosition(m_WindowZPosition);
}

void CWindowBase::KeepAbove(CWindowBase* pWindow)
{
    m_Impl.KeepAbove(pWindow ? &pWindow->m_Impl : nullptr);
}

// ---- Fades --------------------------------------------------------------------------------------

void CWindowBase::OnFadeTimer(wxTimerEvent&)
{
    // Elapsed time, not the number of ticks, sets the opacity, so late ticks do not lengthen a
    // fade. With a duration of 200 ms, 50 ms after the start 150 remain, done is 0.25, and a fade
    // from 0 to 200 stands at 50. A duration of 0 ends in the first branch and never reaches the
    // division.
    const wxLongLong remaining = m_FadeDuration - (CClock::NowMillis() - m_FadeBegin);
    if (remaining <= 0)
    {
        m_FadeTimer.Stop();
        m_CurrentAlpha = m_TargetAlpha;
        // A fading hide is completed here: the window leaves the screen only with the last step.
        if (m_TargetAlpha == 0)
        {
            m_State = WINDOW_STATE_HIDDEN;
            Show(false);
        }
    }
    else
    {
        const double done = 1.0 - remaining.ToDouble() / m_FadeDuration;
        const double alpha = m_SourceAlpha + (m_TargetAlpha - m_SourceAlpha) * done;
        m_CurrentAlpha = static_cast<int>(std::clamp(alpha, 0.0, 255.0));
    }
    m_Impl.SetTrueTransparency(true, m_CurrentAlpha);
}

// The target tells a hide from a pointer fade, because StartFade keeps its own target at 1 or
// more.
bool CWindowBase::IsFadingToHide() const
{
    return m_FadeTimer.IsRunning() && m_TargetAlpha == 0;
}

void CWindowBase::StartFade(bool bFadeOut)
{
    // A window on its way out stays on it: the pointer passing would otherwise stop the hide
    // and fade it back in, shown with nothing to show.
    if (m_TransparencyNormal == m_TransparencyMouseOver || IsFadingToHide())
        return;
    // Fading out means back to the resting opacity after the pointer has left, not out of sight.
    const int target = bFadeOut ? m_TransparencyNormal : m_TransparencyMouseOver;
    m_FadeStartTimer.Stop();
    m_FadeTimer.Stop();
    // Every call restarts the wait. If the pointer enters and leaves within the delay, a window
    // resting at 200 ends with source and target both 200, and nothing visible happens.
    m_SourceAlpha = m_CurrentAlpha;
    m_TargetAlpha = std::max(target, 1);   // a pointer fade never hides a window
    const int delay = Setting(CWindowContext::Get().GetSettings().FadeDelay);
    m_FadeStartTimer.StartOnce(std::max(delay, 1));
}

void CWindowBase::OnFadeStartTimer(wxTimerEvent&)
{
    // A pointer fade prepared before a hide began waits no longer.
    if (m_State != WINDOW_STATE_VISIBLE || IsFadingToHide())
        return;
    // Timed from the end of the delay, so the delay does not shorten the fade.
    m_FadeBegin = CClock::NowMillis();
    m_FadeTimer.Start(c_FadeTick);
}

// ---- Pointer over the window and click-through -----------------------------------------------------

bool CWindowBase::ModifierDown(const wxMouseEvent& evt)
{
    return evt.AltDown() || evt.ShiftDown() || evt.ControlDown();
}

std::vector<CWindowBase*> CWindowBase::ShownSkinWindows() const
{
    CWindowContext& context = CWindowContext::Get();
    std::vector<CWindowBase*> windows = context.GetAllWindows();
    windows.push_back(context.GetTodayWindow());
    // Null pointers are dropped before IsShown is asked, so callers can use each entry unchecked.
    windows.erase(std::remove_if(windows.begin(), windows.end(),
                                 [](CWindowBase* window) { return !window || !window->IsShown(); }),
                  windows.end());
    return windows;
}

// The pointer's arrival starts the fade to the mouse-over opacity and, where click-through is set,
// the polling. A held Alt, Shift or Ctrl suppresses the fade and leaves click-through off, so the
// window can still be used.
void CWindowBase::OnMouseEnter(wxMouseEvent& evt)
{
    const bool modifier = ModifierDown(evt);
    const CConfig& config = CWindowContext::Get().GetSettings();
    if (!modifier)
    {
        if (Setting(config.TransparencyApplyToAll))
        {
            for (CWindowBase* window : ShownSkinWindows())
                window->StartFade(false);
        }
        else
            StartFade(false);
    }
    if (GetTransparencyType() == TRANSPARENCY_NATIVE && (GetSupportFlags() & WINDOW_SUPPORT_NATIVE_TRANSPARENCY) &&
        m_ClickThrough && !m_ClickThroughTimer.IsRunning())
    {
        if (!modifier)
            m_Impl.SetClickThrough(true);
        // Started even with a modifier held: from now on OnMouseLeave ignores leave events, and
        // this timer is what notices that the pointer has gone.
        m_ClickThroughTimer.Start(c_ClickThroughTick);
        CLog::Debug("Mouse inside -> Enable click through & start timer");
    }
}

// Motion stands in for an enter event that did not start the polling, for instance when
// click-through was not yet set at that time. Once the timer runs, this does nothing.
void CWindowBase::OnMouseMove(wxMouseEvent& evt)
{
    if (GetTransparencyType() == TRANSPARENCY_NATIVE && (GetSupportFlags() & WINDOW_SUPPORT_NATIVE_TRANSPARENCY) &&
        m_ClickThrough && !m_ClickThroughTimer.IsRunning())
        OnMouseEnter(evt);
}

void CWindowBase::OnMouseLeave(wxMouseEvent&)
{
    // While the timer runs, the pointer's position decides; OnClickThroughTimer calls this itself
    // when the pointer is outside.
    if (m_ClickThroughTimer.IsRunning())
        return;
    if (Setting(CWindowContext::Get().GetSettings().TransparencyApplyToAll))
    {
        const std::vector<CWindowBase*> windows = ShownSkinWindows();
        const wxPoint pointer = wxGetMousePosition();
        for (CWindowBase* window : windows)
            if (window->GetRect().Contains(pointer))
                return;   // moved onto another window of the skin
        for (CWindowBase* window : windows)
            window->StartFade(true);
        return;
    }
    StartFade(true);
}

void CWindowBase::OnClickThroughTimer(wxTimerEvent&)
{
    if (!GetRect().Contains(wxGetMousePosition()))
    {
        // Must stop before OnMouseLeave is called, which returns at once while this timer runs;
        // the window would then keep its mouse-over opacity.
        m_ClickThroughTimer.Stop();
        m_Impl.SetClickThrough(false);
        CLog::Debug("Mouse outside -> disable click through");
        wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
        OnMouseLeave(leave);
        return;
    }
    // The keys are polled, as a modifier may be pressed long after the pointer entered. Releasing
    // it does not turn click-through on again: that takes leaving the window and entering it anew.
    if (wxGetKeyState(WXK_SHIFT) || wxGetKeyState(WXK_ALT) || wxGetKeyState(WXK_CONTROL))
        m_Impl.SetClickThrough(false);
}

void CWindowBase::OnMousePositionTimer(wxTimerEvent&)
{
    // Repeated at every tick while the pointer is outside, not only when it crosses the edge, so
    // m_Impl gets this call many times in a row.
    if (!GetRect().Contains(wxGetMousePosition()))
        m_Impl.SetMouseOutside();
}

// ---- Drawing and opacity ---------------------------------------------------------------------------

void CWindowBase::SetTransparency(wxBitmap& image)
{
    // The caller's image is replaced by the picture that is really shown, scaled and, in copy
    // mode, blended with the desktop.
    const eTransparency type = GetTransparencyType();
    const bool native = (GetSupportFlags() & WINDOW_SUPPORT_NATIVE_TRANSPARENCY) != 0;
    if (type == TRANSPARENCY_NATIVE && native)
    {
        m_Impl.SetShape(wxRegion());
        image = CreateScaledBitmap(image, nullptr);
        m_Impl.SetBitmap(image);
        m_Impl.SetTrueTransparency(true, m_CurrentAlpha);
    }
    else if (type == TRANSPARENCY_COPY)
    {
        m_Impl.SetTrueTransparency(false, m_CurrentAlpha);
        m_Impl.SetShape(wxRegion());
        // The desktop is copied only while no valid copy exists. Taken with the window on the
        // screen, it would contain the window itself, which is why OnDelayedRedraw hides it first.
        if (!m_Background.IsOk())
        {
            m_Background = CImageTools::CopyDesktop(wxRect(m_WindowPos, m_WindowSize));
            CLog::DebugArgs("CWindowBase::SetTransparency() Background copied (%i, %i, %i, %i)", m_WindowPos.x,
                            m_WindowPos.y, m_WindowSize.x, m_WindowSize.y);
        }
        // GetSubBitmap needs a rectangle inside the bitmap, and the window may have changed size
        // since the copy: a copy of 200 x 100 under a window of 300 x 100 gives a part of 200 x
        // 100. Blending goes onto this part, so m_Background stays usable for the next drawing.
        const wxRect part = wxRect(wxPoint(0, 0), m_WindowSize).Intersect(wxRect(m_Background.GetSize()));
        wxBitmap background = part.IsEmpty() ? wxBitmap() : m_Background.GetSubBitmap(part);
        image = CreateScaledBitmap(image, background.IsOk() ? &background : nullptr);
        m_Impl.SetBitmap(image);
    }
    else
    {
        // Region mode, and native mode where the desktop cannot show per-pixel alpha.
        m_Impl.SetTrueTransparency(false, m_CurrentAlpha);
        image = CreateScaledBitmap(image, nullptr);
        m_Impl.SetBitmap(image);
        // The pixels at least as opaque as the threshold, read from the picture's alpha in
        // runs; an unchanged shape is not sent to the display again.
        m_Impl.SetShape(CImageTools::ShapeRectangles(image, m_AlphaThreshold));
    }
    m_Impl.RefreshChanged();   // only what changed since the last picture
}

// With a background, the result is drawn into that bitmap and returned; without one, at a scale of
// 100, the caller's image itself comes back. UseRetinaResolution doubles the target, so a window
// of 200 x 100 gets 400 x 200 pixels.
wxBitmap CWindowBase::CreateScaledBitmap(wxBitmap& image, wxBitmap* bgBitmap)
{
    const CConfig& config = CWindowContext::Get().GetSettings();
    wxSize target = m_WindowSize;
    if (config.UseRetinaResolution)
        target *= 2;
    const wxRect targetRect(wxPoint(0, 0), target);
    if (Setting(config.WindowScale) == 100)
    {
        if (!bgBitmap)
            return image;
        // The same rectangle serves as source and target, so nothing is stretched and the image
        // must already have the target size.
        CImageTools::AlphaBlit(image, targetRect, *bgBitmap, targetRect, 0);
        return *bgBitmap;
    }
    wxBitmap destination = bgBitmap ? *bgBitmap : CImageTools::CreateBitmap(target.x, target.y, 0);
    // The source is the unscaled m_RealWindowSize; the difference from the target rectangle does
    // the scaling.
    CImageTools::AlphaBlit(image, wxRect(wxPoint(0, 0), m_RealWindowSize), destination, targetRect, 0);
    if (bgBitmap)
        *bgBitmap = destination;
    return destination;
}

// Without bSave the opacity is only shown: m_CurrentAlpha keeps its value for ResetAlpha to
// restore. A running fade overrides either at its next tick.
void CWindowBase::SetAlpha(int alpha, bool bSave)
{
    m_Impl.SetTrueTransparency(true, alpha);
    if (bSave)
        m_CurrentAlpha = ClampAlpha(alpha);
}

void CWindowBase::ResetAlpha()
{
    m_Impl.SetTrueTransparency(true, m_CurrentAlpha);
}

// Works in two passes told apart by the event's number: anything but 2 hides the window and queues
// a 2, which redraws it and brings it back.
void CWindowBase::OnDelayedRedraw(wxCommandEvent& event)
{
    CLog::DebugArgs("OnDelayedRedraw(%i) : %s", event.GetInt(), m_ID);
    if (event.GetInt() != 2)
    {
        // Off the screen first; the second step runs once the toolkit has processed the hide.
        CLog::DebugArgs("Window %s hidden for delayed redraw.", m_ID);
        Show(false);
        wxCommandEvent* next = new wxCommandEvent(wxEVT_DELAYED_REDRAW, 0);
        next->SetInt(2);
        // QueueEvent takes ownership of the event, so it must be on the heap and is not deleted
        // here.
        QueueEvent(next);
        return;
    }
    const CConfig& config = CWindowContext::Get().GetSettings();
    // Blocks the GUI thread for the set time, giving the desktop a chance to repaint the spot
    // before it is copied. A negative setting counts as 0, since it would turn into a huge
    // unsigned wait.
    wxMilliSleep(static_cast<unsigned long>(std::max(0, static_cast<int>(config.CopyTransparencySleepTime))));
    RedrawContents(true);
    // The contents are redrawn in any case, but a window switched off or smartly hidden stays off
    // the screen.
    if (Setting(config.WindowVisible) && m_State != WINDOW_STATE_SMARTLY_HIDDEN)
    {
        Show(true);
        Move(m_WindowPos, true);
        SetZPosition();
    }
}

// ---- Input ------------------------------------------------------------------------------------------

void CWindowBase::SetCursor(const wxStockCursor& cursor, bool bForce)
{
    // An unforced arrow does not displace a cursor chosen earlier: a hand followed by an arrow
    // leaves the hand.
    if (!bForce && cursor == wxCURSOR_ARROW)
        return;
    m_CursorKind = cursor;
    m_Cursor = wxCursor(cursor);
}

void CWindowBase::ApplyCursor()
{
    m_Impl.SetCursor(m_Cursor);
    // Back to the arrow for the next round; as SetCursor ignores an unforced arrow, the last
    // cursor would otherwise stick.
    m_CursorKind = wxCURSOR_ARROW;
    m_Cursor = wxCursor(wxCURSOR_ARROW);
}

void CWindowBase::StartMouseHoldTimer(Action* pAction)
{
    // Only the pointer is kept, so the action must live until the timer has fired or
    // StopMouseHoldTimer has cleared it. A second start replaces the action and begins the wait
    // again.
    m_MouseHoldAction = pAction;
    m_ButtonTimer.StartOnce(c_ButtonHoldTime);
}

void CWindowBase::StopMouseHoldTimer()
{
    m_MouseHoldAction = nullptr;
    m_ButtonTimer.Stop();
}

void CWindowBase::OnButtonHoldTimer(wxTimerEvent&)
{
    if (m_MouseHoldAction)
        CWindowContext::Get().ExecuteAction(m_MouseHoldAction);
}

void CWindowBase::PopupMenu(wxMenu* menu, int x, int y)
{
    wxWindow* control = CWindowContext::Get().GetControlWindow();
    if (!control || !menu)
    {
        CLog::DebugArgs("Window %s: no control window to show the menu", m_ID);
        return;
    }
    // The menu opens on the control window, whose PopupMenu expects its own client coordinates, so
    // the point goes through screen coordinates. With this window at (500, 300) and the control
    // window's client area at (100, 50), the point (10, 20) becomes (510, 320) and then (410,
    // 270). The menu still belongs to the caller.
    const wxPoint screen = ClientToScreen(wxPoint(x, y));
    control->PopupMenu(menu, control->ScreenToClient(screen));
}

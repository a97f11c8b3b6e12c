// Drawing a skinned window: all visible items into one bitmap handed to the base, the resize
// image while the user resizes, smart hiding by the items' wish, and the two timers that redraw
// a window by itself: the one-second paint tick (items' OnTimer answers and the window's update
// rate) and the 50 ms one-shot that gathers the redraws asked for by pointer motion and wheel;
// the redraws button presses and releases ask for wait for the application's next idle.
#include "Application/Windows/WindowContainer.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/gdicmn.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>
#include <wx/window.h>   // wxGetMousePosition

#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Items/Item.h"
#include "Application/Skins/ImageTools.h"
#include "Application/Windows/WindowContext.h"

void CWindowContainer::DrawItemsInto(wxBitmap& bitmap, bool bRedrawAll)
{
    CWindowContext& context = CWindowContext::Get();
    const CConfig& config = context.GetSettings();
    const bool outlines = Setting(config.AddSkinRectangles);
    // The tooltips are rebuilt only on a full redraw; a partial one leaves them as they are. With
    // ShowTooltips off this is still true, so the old tooltips of the visible items are cleared
    // and none are added.
    const bool rebuildTooltips = bRedrawAll && context.HasTooltipWindow();
    const bool showTooltips = rebuildTooltips && Setting(config.ShowTooltips);
    for (const std::unique_ptr<CItem>& item : m_Items)
    {
        if (!item->IsVisible())
            continue;
        const wxRect drawn = item->Draw(bitmap);
        if (outlines)
        {
            CImageTools::AddRectangle(drawn, wxColour(128, 0, 128, 255), bitmap);
            CImageTools::AddRectangle(item->GetItemRect(), wxColour(255, 0, 255, 255), bitmap);
        }
        if (rebuildTooltips)
        {
            item->ClearTooltips();
            if (showTooltips)
                item->AddTooltips();
        }
    }
}

// Works at the full content size, without the screen limit and resize size that RedrawContents
// applies, and leaves the tooltips alone. When the bitmap can't be created it is returned invalid,
// so callers must test IsOk.
wxBitmap CWindowContainer::DrawItems()
{
    wxBitmap bitmap = CImageTools::CreateBitmap(m_RealWindowSize.x, m_RealWindowSize.y, 0);
    if (bitmap.IsOk())
        DrawItemsInto(bitmap, false);
    return bitmap;
}

void CWindowContainer::RedrawWindow(bool bRedrawAll, bool bUpdateBackground)
{
    if (GetTransparencyType() == TRANSPARENCY_COPY)
    {
        // A missing background counts as 0 x 0, so it differs from a window that has a size and
        // the copy is made before the first drawing. A window whose size changed gets a new copy
        // for the same reason.
        const wxSize copy = m_Background.IsOk() ? m_Background.GetSize() : wxSize(0, 0);
        if (bUpdateBackground || copy != m_WindowSize)
        {
            // The desktop under the window is copied once the window is off the screen.
            m_Background = wxBitmap();
            // QueueEvent takes ownership of the event, so it must not be deleted here.
            wxCommandEvent* delayed = new wxCommandEvent(wxEVT_DELAYED_REDRAW);
            delayed->SetInt(1);
            QueueEvent(delayed);
            return;
        }
    }
    // Cleared before the hidden test: a drawing made for another reason also satisfies a waiting
    // idle request, and a hidden window drops its request instead of trying again at each idle.
    m_RedrawWanted = false;
    if (m_State == WINDOW_STATE_HIDDEN)
        return;
    const wxStopWatch watch;
    RedrawContents(bRedrawAll);
    CLog::DebugArgs("Redrawing window %s took %i ms (%i, %i)", m_ID, static_cast<int>(watch.Time()),
                    bRedrawAll ? 1 : 0, bUpdateBackground ? 1 : 0);
}

void CWindowContainer::RedrawContents(bool bRedrawAll)
{
    // Sent before the items are measured and drawn, so what a script changes in its handler is in
    // this picture. The handler's answer is not used and can't stop the drawing.
    SendLuaEvent(LUA_EVENT_REDRAW, CStringMap());
    const CConfig& config = CWindowContext::Get().GetSettings();
    // Never a picture larger than the window can be on the screen.
    const wxSize drawn = LimitToScreenInSkinPixels(
        wxSize(std::max(m_ResizeWindowSize.x, m_RealWindowSize.x), std::max(m_ResizeWindowSize.y, m_RealWindowSize.y)));
    // Each axis takes the larger of resize size and contents: 300 x 100 over contents of 200 x 150
    // gives 300 x 150 before the screen limit. Outside a resize m_ResizeWindowSize is 0 x 0 and
    // the contents decide.
    const int width = drawn.x;
    const int height = drawn.y;
    wxBitmap bitmap = CImageTools::CreateBitmap(width, height, 0);
    if (!bitmap.IsOk())
    {
        CLog::DebugArgs("Window %s has no size to draw (%i, %i)", m_ID, width, height);
        return;
    }
    // Without a loaded resize image the items are drawn during a resize too. The image covers just
    // the size being dragged, which can be smaller than the bitmap.
    if (m_Resizing && c_ResizeImage.IsOk())
    {
        wxArrayInt margins;
        for (int i = 0; i < 4; ++i)
            margins.Add(2);
        CItem::DrawBitmap(&c_ResizeImage, ALIGN_TOP_LEFT, SCALING_TILE, margins, bitmap,
                          wxRect(0, 0, m_ResizeWindowSize.x, m_ResizeWindowSize.y), 0);
    }
    else
        DrawItemsInto(bitmap, bRedrawAll);

    // With a fade duration set, the current alpha is left alone, so that a redraw does not jump to
    // the final value.
    if (GetTransparencyType() == TRANSPARENCY_NATIVE && (GetSupportFlags() & WINDOW_SUPPORT_NATIVE_TRANSPARENCY) &&
        m_FadeDuration == 0)
        m_CurrentAlpha = m_TransparencyNormal;
    SetTransparency(bitmap);

    if (!Setting(config.SmartWindows) || m_State == WINDOW_STATE_FORCED_VISIBLE)
        return;
    // One NO outweighs any number of YES answers, so the search ends there; YES, DONT_CARE, NO
    // gives NO. If no item cares, the window stays as it is, shown or hidden.
    eSmartHideStatus status = SMART_HIDE_DONT_CARE;
    for (const std::unique_ptr<CItem>& item : m_Items)
    {
        const eSmartHideStatus answer = item->GetSmartHideStatus();
        if (answer == SMART_HIDE_NO)
        {
            status = SMART_HIDE_NO;
            break;
        }
        if (answer == SMART_HIDE_YES)
            status = SMART_HIDE_YES;
    }
    if (status == SMART_HIDE_YES)
    {
        Show(false);
        // RedrawWindow turns away only WINDOW_STATE_HIDDEN. A smartly hidden window is therefore
        // still drawn and its items are still asked, which is how it can come back.
        m_State = WINDOW_STATE_SMARTLY_HIDDEN;
    }
    else if (status == SMART_HIDE_NO && m_State == WINDOW_STATE_SMARTLY_HIDDEN)
        ShowWindow(true);
}

// Returns true when the result led to a redraw request, false for results that need none. A month
// change and a full redraw go to the context, because they concern the other windows as well.
bool CWindowContainer::ActOnResult(int result)
{
    switch (result)
    {
        case EVENT_RESULT_REDRAW:
        case EVENT_RESULT_SKIP_REDRAW:
            RedrawWindow(false, false);
            return true;
        case EVENT_RESULT_REDRAW_FOR_MONTH_CHANGE:
            CWindowContext::Get().RedrawAll(false, true);
            return true;
        case EVENT_RESULT_REDRAW_EVERYTHING:
            CWindowContext::Get().RedrawAll(false, false);
            return true;
        default:
            return false;
    }
}

// Only a redraw of this window alone waits for idle; results that concern all windows are acted on
// at once.
void CWindowContainer::ActOnButtonResult(int result)
{
    if (result == EVENT_RESULT_REDRAW || result == EVENT_RESULT_SKIP_REDRAW)
        RedrawWhenIdle();
    else
        ActOnResult(result);
}

void CWindowContainer::RedrawWhenIdle()
{
    // Without an application object no idle event would ever come, so the window is drawn right
    // away.
    if (!wxTheApp)
    {
        RedrawWindow(false, false);
        return;
    }
    m_RedrawWanted = true;
    // Bound once and kept: a second Bind would add another entry and call the handler twice per
    // idle. Repeated requests before the next idle merge into one drawing through m_RedrawWanted.
    if (!m_IdleBound)
    {
        wxTheApp->Bind(wxEVT_IDLE, &CWindowContainer::OnApplicationIdle, this);
        m_IdleBound = true;
    }
    wxWakeUpIdle();
}

void CWindowContainer::OnApplicationIdle(wxIdleEvent& event)
{
    event.Skip();   // the other windows' and the application's own idle work
    // The handler stays bound after the first request and runs at every idle of the application,
    // so the flag decides whether there is anything to do.
    if (m_RedrawWanted)
        RedrawWindow(false, false);
}

void CWindowContainer::OnPaintTimer(wxTimerEvent&)
{
    if (m_CheckMousePos)
    {
        // The pointer left; a motion where it is now settles what the leave did not.
        wxMouseEvent motion(wxEVT_MOTION);
        const wxPoint client = ScreenToClient(wxGetMousePosition());
        motion.SetPosition(client);
        motion.SetEventObject(this);
        OnMouseMove(motion);
        m_CheckMousePos = false;
    }
    int result = EVENT_RESULT_NONE;
    // Every item is asked on each tick, even when an earlier one already wants a redraw. The
    // largest value wins, so the numeric order of the EVENT_RESULT constants is their priority.
    for (const std::unique_ptr<CItem>& item : m_Items)
        result = std::max(result, static_cast<int>(item->OnTimer()));

    const int64_t now = CClock::NowMillis();
    // Zero means no periodic update. With a rate of 5000 and an update due at 10000, a tick at
    // 10700 redraws and sets the next one to 15700.
    if (m_NextUpdate != 0 && now >= m_NextUpdate)
    {
        m_NextUpdate = now + m_UpdateRate;   // from now: missed periods are not caught up
        RedrawWindow(false, false);
        return;
    }
    ActOnResult(result);
}

void CWindowContainer::OnRedrawTimer(wxTimerEvent&)
{
    RedrawWindow(false, false);
}

// Calls OnSize directly, so the new size has been handled when this returns. EndDragOrResize
// counts on that, as it initializes the window right after.
void CWindowContainer::SetSize(const wxSize& size)
{
    CWindowBase::SetSize(size);
    wxSizeEvent event(size, 0);
    event.SetEventObject(this);
    OnSize(event);
}

void CWindowContainer::BringAllWindowsOnTop()
{
    CWindowContext& context = CWindowContext::Get();
    // Forced visible windows are passed over here, but the today window is also raised in that
    // state below. The alarm window comes last, and is left out when KeepAlarmOnTop is set.
    for (CWindowBase* window : context.GetAllWindows())
        if (window && window->GetWindowState() == WINDOW_STATE_VISIBLE)
            window->KeepAbove(nullptr);
    if (CWindowBase* today = context.GetTodayWindow())
        if (today->GetWindowState() == WINDOW_STATE_VISIBLE || today->GetWindowState() == WINDOW_STATE_FORCED_VISIBLE)
            today->KeepAbove(nullptr);
    if (CWindowBase* alarm = context.GetAlarmWindow())
        if (alarm->GetWindowState() == WINDOW_STATE_VISIBLE && !context.GetSettings().KeepAlarmOnTop)
            alarm->KeepAbove(nullptr);
}

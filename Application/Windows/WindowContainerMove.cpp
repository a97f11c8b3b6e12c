// Moving and resizing a skinned window with the pointer. A drag moves the window so the pointer
// keeps its place in it, snapped to the skin's other shown windows and then to the work area of
// its display (the work area has the last word); with Shift held at the press every shown
// window of the skin moves along. A resize follows the pointer with the right or bottom edge,
// kept within the skin's limits, snapped to the default size or to other edges, and stepped by
// the skin's size steps from the default size. Shift, Ctrl or Alt switch snapping off.
//
// Sizes here are in window pixels (skin pixels times the window scale); the skin's default,
// minimum, maximum and step sizes are scaled to match, and the size kept for drawing
// (m_ResizeWindowSize) is in skin pixels.
#include "Application/Windows/WindowContainer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <wx/display.h>
#include <wx/utils.h>

#include "Application/Windows/WindowContext.h"

std::function<bool()> CWindowContainer::c_SnapKeysDown = [] {
    return wxGetKeyState(WXK_SHIFT) || wxGetKeyState(WXK_CONTROL) || wxGetKeyState(WXK_ALT);
};

namespace
{
int Round(double value)
{
    return static_cast<int>(std::lround(value));
}

// A skin size (-1 or 0: not given) in window pixels; -1 when not given.
int ScaledLimit(int value, double scale)
{
    return value > 0 ? static_cast<int>(value * scale) : -1;
}

bool Horizontal(eResize direction)
{
    return direction == RESIZE_BOTH || direction == RESIZE_HORIZONTAL;
}

bool Vertical(eResize direction)
{
    return direction == RESIZE_BOTH || direction == RESIZE_VERTICAL;
}

// The value nearest to it that differs from origin by whole steps; a half step goes up.
int Step(int value, int step, int origin)
{
    if (step <= 1)
        return value;
    const int offset = std::max(origin, 0) % step;
    return offset + ((value - offset + step / 2) / step) * step;
}
}   // namespace

void CWindowContainer::StartDragOrResize(wxMouseEvent& event, const wxPoint& clientPos)
{
    const CConfig& config = CWindowContext::Get().GetSettings();
    if (Setting(config.LockWindows))
        return;
    const wxPoint screen = ClientToScreen(clientPos);
    m_MoveStartPos = GetPosition();
    m_Delta = screen - m_MoveStartPos;
    if (m_CurrentResize == RESIZE_NONE)
    {
        if (event.ShiftDown())
            for (CWindowBase* window : OtherShownWindows())
                if (CWindowContainer* other = dynamic_cast<CWindowContainer*>(window))
                {
                    other->m_Dragging = true;
                    other->m_MoveStartPos = other->GetPosition();
                    other->m_Delta = screen - other->m_MoveStartPos;
                }
        m_Dragging = true;
    }
    else
    {
        m_SizeStartPos = GetSize();
        const double scale = Scale();
        m_ResizeWindowSize = wxSize(Round(m_SizeStartPos.x / scale), Round(m_SizeStartPos.y / scale));
        m_Resizing = true;
        if (GetTransparencyType() != TRANSPARENCY_COPY)
            RedrawWindow(false, false);
    }
    CaptureMouse();
}

void CWindowContainer::MoveOrResize(wxMouseEvent& event, const wxPoint& screen)
{
    CWindowContext& context = CWindowContext::Get();
    if (m_Dragging)
    {
        Move(SnapWindow(wxRect(screen - m_Delta, GetSize())), true);
        // Only windows that joined the drag at the press move along: a Shift pressed later
        // would move the others by offsets never recorded.
        if (event.ShiftDown() && this != context.GetTodayWindow() && this != context.GetAlarmWindow())
            for (CWindowBase* window : OtherShownWindows())
                if (CWindowContainer* other = dynamic_cast<CWindowContainer*>(window); other && other->m_Dragging)
                    other->Move(screen - other->m_Delta, true);
        return;
    }
    if (!m_Resizing)
        return;
    SetCursor(m_CurrentResize == RESIZE_BOTH         ? wxCURSOR_SIZING
              : m_CurrentResize == RESIZE_VERTICAL ? wxCURSOR_SIZENS
                                                   : wxCURSOR_SIZEWE,
              false);
    const double scale = Scale();
    const wxSize size = CalculateResize(screen);
    const wxSize skinSize(Round(size.x / scale), Round(size.y / scale));
    if (skinSize == m_ResizeWindowSize)
        return;
    m_ResizeWindowSize = skinSize;
    // Never smaller than the contents while the user drags; the size event stores it.
    SetSize(wxSize(std::max(size.x, Round(m_RealWindowSize.x * scale)), std::max(size.y, Round(m_RealWindowSize.y * scale))));
    if (GetTransparencyType() != TRANSPARENCY_COPY)
        RedrawWindow(false, false);
}

wxSize CWindowContainer::CalculateResize(const wxPoint& screenPos)
{
    const double scale = Scale();
    const wxPoint moved = screenPos - m_MoveStartPos;
    wxSize size(Round(m_RealWindowSize.x * scale), Round(m_RealWindowSize.y * scale));
    if (Horizontal(m_CurrentResize))
        size.x = m_SizeStartPos.x + moved.x - m_Delta.x;
    if (Vertical(m_CurrentResize))
        size.y = m_SizeStartPos.y + moved.y - m_Delta.y;

    // A limit of 0 is one the skin never gave, like -1.
    const int minW = ScaledLimit(m_MinimumWindowSize.x, scale), minH = ScaledLimit(m_MinimumWindowSize.y, scale);
    const int maxW = ScaledLimit(m_MaximumWindowSize.x, scale), maxH = ScaledLimit(m_MaximumWindowSize.y, scale);
    if (minW != -1)
        size.x = std::max(minW, size.x);
    if (minH != -1)
        size.y = std::max(minH, size.y);
    if (maxW != -1)
        size.x = std::min(maxW, size.x);
    if (maxH != -1)
        size.y = std::min(maxH, size.y);

    size = SnapResize(size);
    size.x = Step(size.x, Round(m_WindowSizeSteps.x * scale), Round(m_DefaultWindowSize.x * scale));
    size.y = Step(size.y, Round(m_WindowSizeSteps.y * scale), Round(m_DefaultWindowSize.y * scale));
    return size;
}

void CWindowContainer::EndDragOrResize(wxMouseEvent& event)
{
    if (HasCapture())
        ReleaseMouse();
    if (!m_Dragging)
    {
        if (!m_Resizing)
            return;
        const double scale = Scale();
        const wxSize native(Round(m_ResizeWindowSize.x * scale), Round(m_ResizeWindowSize.y * scale));
        if (native != m_SizeStartPos)
        {
            SetSize(native);
            Initialize(true);
        }
        m_Resizing = false;
        m_ResizeWindowSize = wxSize(0, 0);   // the contents decide the drawn size again
        RedrawWindow(true, true);
        return;
    }
    if (GetTransparencyType() == TRANSPARENCY_COPY && GetPosition() != m_MoveStartPos)
        RedrawWindow(false, true);
    const std::vector<CWindowBase*> others = OtherShownWindows();
    for (CWindowBase* window : CWindowContext::Get().GetAllWindows())
        if (CWindowContainer* container = dynamic_cast<CWindowContainer*>(window))
            container->m_Dragging = false;
    if (event.ShiftDown())
        for (CWindowBase* window : others)
            if (CWindowContainer* other = dynamic_cast<CWindowContainer*>(window))
                if (other->GetTransparencyType() == TRANSPARENCY_COPY && other->GetPosition() != other->m_MoveStartPos)
                    other->RedrawWindow(false, true);
    m_Dragging = false;
}

void CWindowContainer::OfferResizeStrips(const wxPoint& screen)
{
    const wxRect rect = GetRect();
    const int margin = m_ResizeMargin;
    const wxRect right(rect.x + rect.width - margin, rect.y, margin, rect.height);
    const wxRect bottom(rect.x, rect.y + rect.height - margin, rect.width, margin);
    const bool inRight = right.Contains(screen);
    const bool inBottom = bottom.Contains(screen);
    if (inRight && inBottom && m_ResizeDirection == RESIZE_BOTH)
    {
        SetCursor(wxCURSOR_SIZING, false);
        m_CurrentResize = RESIZE_BOTH;
    }
    else if (inRight && Horizontal(m_ResizeDirection))
    {
        SetCursor(wxCURSOR_SIZEWE, false);
        m_CurrentResize = RESIZE_HORIZONTAL;
    }
    else if (inBottom && Vertical(m_ResizeDirection))
    {
        SetCursor(wxCURSOR_SIZENS, false);
        m_CurrentResize = RESIZE_VERTICAL;
    }
    else
    {
        SetCursor(wxCURSOR_ARROW, false);
        m_CurrentResize = RESIZE_NONE;
    }
}

// ---- Snapping -----------------------------------------------------------------------------------------

wxPoint CWindowContainer::SnapWindow(wxRect rectWindow)
{
    CWindowContext& context = CWindowContext::Get();
    const int distance = Setting(context.GetSettings().SnapDistance);
    if (c_SnapKeysDown() || distance < 1 || context.IsRedrawing() || rectWindow.width < 1 || rectWindow.height < 1)
        return rectWindow.GetPosition();
    for (CWindowBase* window : OtherShownWindows())
        rectWindow.SetPosition(SnapWindow(rectWindow, window->GetRect()));
    const int display = wxDisplay::GetFromPoint(rectWindow.GetPosition());
    if (display != wxNOT_FOUND)
        rectWindow.SetPosition(SnapWindow(rectWindow, wxDisplay(static_cast<unsigned int>(display)).GetClientArea()));
    return rectWindow.GetPosition();
}

wxPoint CWindowContainer::SnapWindow(const wxRect& rectWindow, const wxRect& rectDest)
{
    const CConfig& config = CWindowContext::Get().GetSettings();
    const int d = Setting(config.SnapDistance);
    const bool centre = Setting(config.SnapCenter);
    const wxRect& w = rectWindow;
    const wxRect& t = rectDest;
    // The two edges and the centre of each along one axis; only when the other axis overlaps
    // within the distance. A later rule that holds overrides an earlier one.
    const auto snapAxis = [d, centre](int position, int wStart, int wLength, int tStart, int tLength) {
        const int wEnd = wStart + wLength - 1, tEnd = tStart + tLength - 1;
        if (std::abs(tStart - wStart) < d)
            position = tStart;
        if (std::abs(tStart - wEnd) < d)
            position = tStart - wLength;
        if (std::abs(tEnd - wStart) < d)
            position = tEnd + 1;
        if (std::abs(tEnd - wEnd) < d)
            position = tEnd - wLength + 1;
        if (centre && std::abs((tStart + tLength / 2) - (wStart + wLength / 2)) < d)
            position = tStart + tLength / 2 - wLength / 2;
        return position;
    };
    wxPoint result = w.GetPosition();
    if (!(w.GetBottom() + d < t.GetTop()) && !(t.GetBottom() < w.GetTop() - d))
        result.x = snapAxis(result.x, w.x, w.width, t.x, t.width);
    if (!(w.GetRight() + d < t.GetLeft()) && !(t.GetRight() < w.GetLeft() - d))
        result.y = snapAxis(result.y, w.y, w.height, t.y, t.height);
    return result;
}

wxSize CWindowContainer::SnapResize(wxSize newSize)
{
    CWindowContext& context = CWindowContext::Get();
    const int d = Setting(context.GetSettings().SnapDistance);
    if (c_SnapKeysDown() || d < 1 || context.IsRedrawing())
        return newSize;
    const double scale = Scale();
    const int defaultW = ScaledLimit(m_DefaultWindowSize.x, scale);
    const int defaultH = ScaledLimit(m_DefaultWindowSize.y, scale);
    bool snapped = false;
    if (defaultW != -1 && defaultW - d < newSize.x && newSize.x < defaultW + d)
    {
        newSize.x = defaultW;
        snapped = true;
    }
    if (defaultH != -1 && defaultH - d < newSize.y && newSize.y < defaultH + d)
    {
        newSize.y = defaultH;
        snapped = true;
    }
    if (snapped)
        return newSize;
    const wxPoint current = GetPosition();
    const wxPoint corner = SnapWindow(wxRect(current, newSize));
    newSize.x += corner.x - current.x;
    newSize.y += corner.y - current.y;
    return newSize;
}

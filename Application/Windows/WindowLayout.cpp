/*
 * Finds a free spot on the primary display for a window that has no position yet. Place tries the
 * corner positions formed by the work area and the rectangles already taken, and picks the one
 * that hides the least of them. PlaceAfterOthers fills a temporary layout from the program's shown
 * windows and asks it for the spot, so nothing is kept between calls and the window itself is not
 * moved.
 */
#include "Application/Windows/WindowLayout.h"

#include <algorithm>

#include <wx/display.h>

#include "Application/Windows/DisplayAreas.h"
#include "Application/Windows/WindowBase.h"
#include "Application/Windows/WindowContext.h"
#include "Application/Windows/WindowManager.h"

wxRect CWindowLayout::PrimaryWorkArea()
{
    if (wxDisplay::GetCount() == 0)
        return wxRect(0, 0, 1024, 768);
    const int primary = wxDisplay::GetFromPoint(wxPoint(0, 0));
    return CDisplayAreas::ClientArea(primary == wxNOT_FOUND ? 0u : static_cast<unsigned>(primary));
}

void CWindowLayout::AddOccupied(const wxRect& rect)
{
    // An empty rectangle would hide nothing, yet its edges would still become candidates in Place.
    if (rect.width > 0 && rect.height > 0)
        m_Occupied.push_back(rect);
}

// Sums the overlap in pixels with each taken rectangle; an area where two of them overlap counts
// twice.
long long CWindowLayout::Covered(const wxRect& rect) const
{
    long long covered = 0;
    for (const wxRect& other : m_Occupied)
    {
        const wxRect common = rect.Intersect(other);
        if (!common.IsEmpty())
            covered += static_cast<long long>(common.width) * common.height;
    }
    return covered;
}

wxPoint CWindowLayout::Place(const wxSize& size)
{
    // The corners worth trying: flush with the area's edges, and flush with the edges of every
    // window already standing.
    std::vector<int> xs = {m_Area.GetRight() + 1 - size.x, m_Area.x};
    std::vector<int> ys = {m_Area.y, m_Area.GetBottom() + 1 - size.y};
    for (const wxRect& other : m_Occupied)
    {
        // GetRight and GetBottom are the last pixel inside, hence the + 1. In an empty 1920x1080
        // area at 0,0 a 300x200 window goes to (1620, 0); a second one finds (1620, 200) below it.
        xs.push_back(other.x - size.x);
        xs.push_back(other.GetRight() + 1);
        xs.push_back(other.x);
        ys.push_back(other.GetBottom() + 1);
        ys.push_back(other.y - size.y);
    }
    // A window wider or taller than the area starts at its left or top edge.
    const int lastX = std::max(m_Area.x, m_Area.GetRight() + 1 - size.x);
    const int lastY = std::max(m_Area.y, m_Area.GetBottom() + 1 - size.y);

    bool found = false;
    wxPoint best;
    long long bestCovered = 0;
    for (int x : xs)
    {
        if (x < m_Area.x || x > lastX)
            continue;
        for (int y : ys)
        {
            if (y < m_Area.y || y > lastY)
                continue;
            const long long covered = Covered(wxRect(wxPoint(x, y), size));
            // Least covered first, then the rightmost column, then the highest place in it.
            const bool better = !found || covered < bestCovered ||
                                (covered == bestCovered && (x > best.x || (x == best.x && y < best.y)));
            if (better)
            {
                found = true;
                best = wxPoint(x, y);
                bestCovered = covered;
            }
        }
    }
    if (!found)
        best = wxPoint(std::min(m_Area.x, lastX), std::min(m_Area.y, lastY));
    // The chosen place counts as taken for the next Place on this layout.
    AddOccupied(wxRect(best, size));
    return best;
}

wxPoint CWindowLayout::PlaceAfterOthers(const CWindowBase* window)
{
    CWindowContext& context = CWindowContext::Get();
    CWindowManager* positions = context.GetWindowManager();
    std::vector<CWindowBase*> order = context.GetAllWindows();
    order.push_back(context.GetTodayWindow());
    order.push_back(context.GetAlarmWindow());

    CWindowLayout layout(PrimaryWorkArea());
    bool before = true;   // the window claims its place after those before it in the order
    for (CWindowBase* other : order)
    {
        if (other == window)
        {
            // The window's own present rectangle must not push it away from where it stands.
            before = false;
            continue;
        }
        if (!other || !other->IsShown())
            continue;
        // A later window without a stored position is left out, since it gives way to this one.
        const bool ownPlace = positions && positions->HasValue(other->GetSkinName(), other->GetID());
        if (before || ownPlace)
            layout.AddOccupied(other->GetRect());
    }
    return layout.Place(window ? window->GetSize() : wxSize(1, 1));
}

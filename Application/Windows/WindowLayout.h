#pragma once
// CWindowLayout: where the windows that the user never placed stand on the desktop. They are
// put side by side inside the work area, none covering another nor a window that has a place
// of its own: each takes the rightmost column, from the top down, in which it fits; the first
// window of a skin (the month calendar) so stands at the top right, the lists below it, and the
// next column starts to the left of the first. A window that fits nowhere takes the place where
// it covers the least of the others.
//
// One layout serves one pass over the windows, in the order in which they claim their places:
// the skin's windows, then the Today window, then the alarm window. GUI thread only.

#include <vector>

#include <wx/gdicmn.h>

class CWindowBase;

class CWindowLayout
{
public:
    explicit CWindowLayout(const wxRect& workArea) : m_Area(workArea) {}

    // The work area of the display at the origin (without panels), else of the first display.
    static wxRect PrimaryWorkArea();

    // A rectangle that no window placed later may cover.
    void AddOccupied(const wxRect& rect);
    // The top-left corner for a window of that size, which then counts as occupied.
    wxPoint Place(const wxSize& size);
    // The place of one window among the shown windows that claim theirs before it (the skin's
    // windows, the Today window, then the alarm window, as the windows' context names them),
    // in the primary work area.
    static wxPoint PlaceAfterOthers(const CWindowBase* window);

    const wxRect& GetArea() const { return m_Area; }
    const std::vector<wxRect>& GetOccupied() const { return m_Occupied; }

private:
    // How many pixels of the rectangle lie on occupied ones.
    long long Covered(const wxRect& rect) const;

    wxRect m_Area;
    std::vector<wxRect> m_Occupied;
};

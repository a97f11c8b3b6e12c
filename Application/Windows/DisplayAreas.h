#pragma once
// The client areas of the displays: each display less the panels and docks the desktop keeps for
// itself. On X11 every reading asks the X server for the root window's work area, and a redraw
// of all windows read them several times for each window, each time waiting for the server's
// answer. While a CDisplayAreas::CHold lives (on the GUI thread, as every question), the areas
// are read once and every question is answered from that reading.
#include <functional>
#include <vector>

#include <wx/gdicmn.h>

class CDisplayAreas
{
public:
    // The client area of every display, in the toolkit's order of the displays.
    static std::vector<wxRect> ClientAreas();
    // The client area of display `index`: the first display's for an index past the last, an
    // empty rectangle without any display.
    static wxRect ClientArea(unsigned index);

    class CHold
    {
    public:
        CHold();
        ~CHold();
        CHold(const CHold&) = delete;
        CHold& operator=(const CHold&) = delete;
    };

    // Reads the areas: the toolkit's displays; tests count the readings.
    static std::function<std::vector<wxRect>()> c_Read;
};

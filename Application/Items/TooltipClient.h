#pragma once
// The rich tooltips of items: a TooltipText is one entry (a header line, text lines that may
// hold links, an optional picture and the appearance of the header row), a TooltipClient one
// area of a window with its entries in display order and the day they belong to. Items own
// their clients and the clients own their entries. GUI thread only.

#include <memory>
#include <vector>

#include <wx/bitmap.h>
#include <wx/datetime.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "Application/Skins/Appearance.h"

class CWindowContainer;

struct TooltipText
{
    wxString header;                    // the first line
    wxString text;                      // lines separated by "\n"
    wxBitmap image;                     // a thumbnail; may be invalid
    COwnedAppearanceArray appearance;   // of the header row
};

typedef std::vector<std::unique_ptr<TooltipText>> CTooltipTextList;

struct TooltipClient
{
    TooltipClient(const wxRect& area, CWindowContainer* owner) : rect(area), window(owner) {}
    ~TooltipClient();
    TooltipClient(const TooltipClient&) = delete;
    TooltipClient& operator=(const TooltipClient&) = delete;

    wxRect rect;                           // in the owning window's item coordinates
    CWindowContainer* window = nullptr;    // not owned; none for the tray
    CTooltipTextList tooltips;
    wxDateTime day;                        // the day the entries belong to; invalid for none
};

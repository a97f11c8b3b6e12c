#pragma once
// IElementTextable: what every text-drawing item asks of the element it holds, whether a
// bitmap font or a real font: the size of one line of text, the line height, and drawing one
// line into a window bitmap aligned inside a target area. Items split and fit long texts.

#include <wx/bitmap.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "Application/Model/Action.h"   // eLinkState

class CSkin;
struct AppearanceItem;

class IElementTextable
{
public:
    virtual ~IElementTextable() = default;

    // The size that DrawText needs for the text with the appearance (which may be none).
    virtual wxSize CalculateTextSize(const wxString& text, const AppearanceItem* pAppearance) = 0;
    // The height of one line.
    virtual int GetHeight() = 0;
    // Draws the text into the 32-bit premultiplied bitmap, aligned inside targetArea, and
    // returns the rectangle it covered; with no appearance nothing is drawn.
    virtual wxRect DrawText(CSkin* pSkin, wxString text, wxBitmap& destBitmap, const wxRect& targetArea,
                            const AppearanceItem* pAppearance, eLinkState state, bool bClipToTarget) = 0;
};

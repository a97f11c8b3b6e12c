#pragma once
// CListProgressBar: the progress bar of a list row. The skin's image item is laid out inside
// the row as if the row were its area, its width is multiplied by the share (not limited), and
// it is drawn there, between the row's background and its text. GUI thread only.

#include <wx/bitmap.h>
#include <wx/gdicmn.h>

class CItemImage;

class CListProgressBar
{
public:
    // rowRect: the row in window coordinates; share: 1.0 for a full bar.
    static void Draw(CItemImage& image, const wxRect& rowRect, double share, wxBitmap& destBitmap);
};

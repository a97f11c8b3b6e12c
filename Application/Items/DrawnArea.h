#pragma once
// CDrawnArea: what an item drew over a part of its window's bitmap, kept together with the
// pixels it drew over, so that the same drawing over the same pixels becomes a copy. The item
// sums up what its drawing depends on in a stamp; the copy is made only when the stamp and every
// pixel under the part are those of the kept drawing, so whatever the items drawn before it
// changed there makes the item draw again. GUI thread only.

#include <cstdint>
#include <vector>

#include <wx/bitmap.h>
#include <wx/gdicmn.h>

class CDrawnArea
{
public:
    // Before the item draws over rect: when the stamp is the kept one and the bitmap's pixels of
    // rect are those the kept drawing was made over, copies the drawing into the bitmap and
    // returns true. Otherwise reads those pixels for Keep and returns false: the item draws.
    bool Restore(wxBitmap& bitmap, const wxRect& rect, uint64_t stamp);
    // After the item drew what covers `drawn`: keeps the drawing of the rectangle Restore read
    // when `drawn` lies inside it (else nothing is kept).
    void Keep(const wxBitmap& bitmap, const wxRect& drawn);
    void Forget();

private:
    // The bitmap's pixels of the rectangle (which lies inside it), row after row.
    static std::vector<unsigned char> Read(const wxBitmap& bitmap, const wxRect& rect);

    wxRect m_Rect;
    uint64_t m_Stamp = 0;
    bool m_Read = false;                // Restore read m_Under and Keep may follow
    std::vector<unsigned char> m_Under;
    std::vector<unsigned char> m_Over;   // empty: nothing kept
};

#pragma once
// CElementBitmapFont: text drawn with glyphs cut from one image strip (the element's frame 0).
// The strip is divided into equal cells, one per character of the alphabet, across when the
// picture is wider than high, else down. A glyph's advance is its given width or the cell
// width; the whole cell is always drawn, so a narrow advance lets a glyph overlap its right
// neighbour. Glyphs are drawn as they are in the image: colours and effects do not apply.

#include <vector>

#include "Application/Skins/ElementBitmap.h"
#include "Application/Skins/ElementTextable.h"

class CElementBitmapFont : public CElementBitmap, public IElementTextable
{
public:
    explicit CElementBitmapFont(const wxString& strID);
    ~CElementBitmapFont() override;

    // The characters of the strip in order, or with three ";"-separated pieces or more, pieces
    // "c=width" (c may be "U+hex") and "c" (the cell width).
    void SetAlphabet(const wxString& strAlphabet);
    void SetSeparation(int separation) { m_Separation = separation; }

    // Advances plus the separation between neighbours; the cell height.
    wxSize GetSize(const wxString& text);
    // Draws the text with its top-left at (x, y); the rectangle of its cells.
    wxRect Draw(wxBitmap& destBitmap, int x, int y, const wxString& text);

    wxSize CalculateTextSize(const wxString& text, const AppearanceItem* pAppearance) override;
    int GetHeight() override;
    wxRect DrawText(CSkin* pSkin, wxString text, wxBitmap& destBitmap, const wxRect& targetArea,
                    const AppearanceItem* pAppearance, eLinkState state, bool bClipToTarget) override;

    // "alphabet" and "separation" besides the bitmap's fields; setting either reloads the image.
    void Set(const wxString& strField, const wxString& strValue) override;
    wxString Get(const wxString& strField) override;

private:
    // The glyph strip (frame 0), or null; a strip of frames has none.
    wxBitmap* Picture();
    wxSize CellSize();
    int Advance(wxUniChar ch, int cellWidth) const;

    wxString m_Alphabet;
    std::vector<int> m_Widths;   // one per character; -1: the cell width
    int m_Separation = 0;        // extra pixels between glyphs, may be negative
};

#pragma once
// CElementFont: text drawn with a desktop font through the toolkit, in the colours of an
// appearance, as a link (underlined while hovered or pressed) and with a shadow or a border.
//
// Two drawing paths, chosen by the setting FontRenderer. The default (0) draws into two work
// pictures, one for colour and one for coverage (Cairo image surfaces of its own, or the
// toolkit's bitmaps for texts of several lines and struck-through ones), blurs the effect's
// coverage and composes the result with the image tools, so effects may be soft and the text's
// alpha is honoured. The other draws with a Cairo graphics context, without blur, into a layer
// of the work area that is composed like the default path's.
//
// The toolkit font is built on first use and kept until a font field changes through Set, and
// so is the context that measures texts in it (a memory device context, or a graphics
// measuring context for the other path). Needs a display; GUI thread only.

#include <memory>
#include <unordered_map>
#include <vector>

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/font.h>

#include "Application/Skins/Element.h"
#include "Application/Skins/ElementTextable.h"

class wxDC;
class wxGraphicsContext;
class wxMemoryDC;
struct _PangoLayout;
struct _cairo;

class CElementFont : public CElement, public IElementTextable
{
public:
    enum eUppercase
    {
        NONE = 0,
        UPPER = 1,
        LOWER = 2,
        CAPITALIZE = 3,
        TITLECASE = 4,
    };

    // What DrawText hands to a drawing path.
    struct DrawParams
    {
        wxString text;                        // case-converted
        wxBitmap& destBitmap;
        const wxRect& targetArea;
        const AppearanceItem* pAppearance;
        wxColour color;                       // the text's; its alpha is the text's opacity
        wxColour effectColor;
        wxPoint textPos;                      // where the text's top-left goes
        wxSize textSize;                      // CalculateTextSize, the effect's growth included
        bool bClipToTarget;
        const wxFont* font;                   // this call's font (underlined for a link)
    };

    explicit CElementFont(const wxString& strID);
    ~CElementFont() override;

    // Called while the element is built, before the font is first used.
    void SetSize(int size) { m_Size = size; }
    void SetFamily(int family) { m_Family = family; }
    void SetStyle(int style) { m_Style = style; }
    void SetWeight(int weight) { m_Weight = weight; }
    void SetUnderlined(bool underlined) { m_Underlined = underlined; }
    void SetFace(const wxString& face) { m_Face = face; }
    void SetUpperCase(eUppercase upperCase) { m_UpperCase = upperCase; }
    void SetStrikeThrough() { m_StrikeThrough = true; }
    bool GetUnderlined() const { return m_Underlined; }
    eUppercase GetUpperCase() const { return m_UpperCase; }
    bool IsStrikeThrough() const { return m_StrikeThrough; }

    // The toolkit font, built on first use; the setting FontFace replaces the element's face.
    const wxFont& GetFont();
    wxString ConvertTextCase(const wxString& text) const;

    wxSize CalculateTextSize(const wxString& text, const AppearanceItem* pAppearance) override;
    wxSize CalculateTextSizeDC(const wxString& text);
    wxSize CalculateTextSizeGC(const wxString& text);
    int GetHeight() override;
    // The bytes of pixels the default path's text cache holds.
    size_t GetComposedBytes() const;
    wxRect DrawText(CSkin* pSkin, wxString text, wxBitmap& destBitmap, const wxRect& targetArea,
                    const AppearanceItem* pAppearance, eLinkState state, bool bClipToTarget) override;
    // The work-bitmap path; returns where the work bitmap was composed, (0, 0) when it failed.
    wxPoint DrawTextDC(const DrawParams& params);
    // The graphics-context path: Cairo into a transparent layer, composed onto the destination.
    void DrawTextGC(const DrawParams& params);
    // The text with its top-left at pos, then the strike-through line with the current pen.
    void DrawSingleText(wxDC& dc, const wxString& text, const wxPoint& pos, const wxSize& textSize);
    void DrawSingleText(wxGraphicsContext& gc, const wxString& text, const wxPoint& pos, const wxSize& textSize);

    // "face", "size", "family", "style", "weight", "underlined", "encoding", "uppercase",
    // "strikethrough"; setting any of them builds the font again on next use.
    void Set(const wxString& strField, const wxString& strValue) override;
    wxString Get(const wxString& strField) override;

private:
    // Where the text sits in the work area and how large that area is, for the parameters.
    static void WorkGeometry(const DrawParams& params, wxPoint& textOffset, wxSize& workSize);
    // Draws a text of one line as the toolkit's DrawText would, with m_DrawingLayout on the
    // context's Cairo context; false when the toolkit is to draw it.
    bool DrawWithLayout(wxDC& dc, const wxString& text, const wxPoint& pos);
    // The same on a Cairo context, in the font (as the toolkit holds it) and the colour given.
    bool DrawWithLayout(_cairo* cairo, const wxFont& font, const wxColour& colour, const wxString& text,
                        const wxPoint& pos);

    struct ComposedText;
    // The default path's picture of the text: its coverage, or with an effect its colour
    // bitmap. On Cairo image surfaces of its own, which hold what the toolkit's memory device
    // context gives on a 32-bit bitmap, for a text of one line without a strike-through; false
    // when it cannot (the toolkit's context is then used).
    bool ComposeOnSurfaces(const DrawParams& params, const wxPoint& textOffset, const wxSize& workSize,
                           ComposedText& text);
    // The same with the toolkit's memory device context on two work bitmaps; false (logged)
    // when a bitmap cannot be made.
    bool ComposeOnBitmaps(const DrawParams& params, const wxPoint& textOffset, const wxSize& workSize,
                          ComposedText& text);

    std::unique_ptr<wxFont> m_Font;   // none until first used
    std::unique_ptr<wxMemoryDC> m_MeasuringDC;         // with m_Font set; none until first used
    // The layout that measures for the memory device context: the toolkit makes a new layout,
    // and a new Pango context, for every text it measures; one made as it makes them, on that
    // context's own Cairo context and with the same font, is given each text in turn.
    struct LayoutUnref
    {
        void operator()(_PangoLayout* layout) const;
    };
    std::unique_ptr<_PangoLayout, LayoutUnref> m_MeasuringLayout;
    // Likewise the layout that draws on the default path's work bitmaps: the toolkit's drawing
    // makes a layout for the text and measures it again with another; this one keeps the last
    // text laid out, which a shadow or a border draws several times.
    std::unique_ptr<_PangoLayout, LayoutUnref> m_DrawingLayout;
    std::unique_ptr<wxGraphicsContext> m_MeasuringGC;  // likewise, for FontRenderer 1
    // The sizes measured lately, by text, with the drawing path's measuring context: a window
    // measures the same texts at every layout (names, times, headers and the pieces that its
    // fitting tries), and the toolkit lays each one out anew. Kept as long as the measuring
    // contexts; emptied when the path changes or it holds c_MeasuredTexts.
    static constexpr size_t c_MeasuredTexts = 4096;
    std::unordered_map<wxString, wxSize> m_Measured;
    int m_MeasuredRenderer = -1;      // the FontRenderer that m_Measured was measured with
    int m_Height = -1;                // GetHeight of m_Font; -1 until asked

    // The work pictures the default path composed lately, by all that went into them: a window
    // draws the same texts at every redraw (a month's day numbers, names, headers). Text
    // without an effect is one colour (in the key), so only its coverage is kept, a byte a
    // pixel; text with a shadow or a border keeps its colour bitmap. Emptied when the font
    // changes or the pixels held pass c_ComposedPixels.
    struct ComposedKey
    {
        wxString text;
        wxUint32 color = 0;
        wxUint32 effectColor = 0;
        int effect = 0;
        int blur = 0;
        wxPoint effectOffset;
        bool underlined = false;
        wxSize workSize;
        wxPoint textOffset;
        bool operator==(const ComposedKey& other) const;
    };
    struct ComposedKeyHash
    {
        size_t operator()(const ComposedKey& key) const;
    };
    struct ComposedText
    {
        std::vector<unsigned char> coverage;   // without an effect
        wxBitmap picture;                      // with one
    };
    static constexpr size_t c_ComposedPixels = 256 * 1024;
    std::unordered_map<ComposedKey, ComposedText, ComposedKeyHash> m_Composed;
    size_t m_ComposedPixelCount = 0;
    int m_Size = 8;                   // points
    int m_Family = 70;                // the toolkit's codes, passed unchanged
    int m_Style = 90;
    int m_Weight = 400;
    bool m_Underlined = false;
    wxString m_Face;                  // empty: chosen by family
    int m_Encoding = 0;               // the toolkit's default
    eUppercase m_UpperCase = NONE;
    bool m_StrikeThrough = false;
};

#pragma once
// CItemText: a fixed text, a caption or a paragraph wrapped to the width the layout offers it.
// Web and e-mail addresses and written links ("[[target][name]]") become links that follow the
// pointer and open when clicked. The text is fitted once per layout, in CalculateX when the
// window's width is known, and drawn from the fitted pieces; the item's rectangle still comes
// from its coordinates only, while the fitted size, placed around the item's position by the
// alignment, is what the pointer tests use. GUI thread only.

#include "Application/Items/Item.h"
#include "Application/Skins/Appearance.h"

class CItemText : public CItem
{
public:
    CItemText(CSkin* pSkin, CWindowContainer* pWindow);
    // The text, appearance, line limit, fitted pieces and links with their states; the copy's
    // pieces point to its own links. Its next layout fits the text again.
    explicit CItemText(const CItemText* pSource);
    ~CItemText() override;

    CItem* Duplicate() override { return new CItemText(this); }
    void Create(bool bRecalculate) override;
    int CalculateX(int areaWidth, CItem* pPreviousItem) override;
    wxRect Draw(wxBitmap& destBitmap) override;
    eEventResult OnMouseMove(wxMouseEvent& event) override;
    eEventResult OnLeftDown(wxMouseEvent& event) override;
    eEventResult OnLeftUp(wxMouseEvent& event) override;
    void Set(const wxString& strField, const wxString& strValue) override;
    wxString Get(const wxString& strField) override;

    void SetText(const wxString& text) { m_Text = text; }
    void SetElement(const wxString& element) { m_AppearanceText.element = element; }
    void SetFontColor(const wxString& color) { m_AppearanceText.color = color; }
    void SetAlign(eAlign align) { m_AppearanceText.align = align; }
    void SetLines(int lines) { m_Lines = lines; }
    void SetLinkColor(const wxString& color) { m_AppearanceText.linkColor = color; }
    // The reader fills the font effect in place.
    AppearanceItem* GetAppearance() { return &m_AppearanceText; }

    const wxSize& GetTextSize() const { return m_TextSize; }
    const CLinkArray& GetLinks() const { return m_Links; }
    const FittedText* GetFittedText() const { return m_FittedText; }

private:
    // Fits the text into width (less the padding); leaves 0 x 0 without a text element.
    void FitText(int width);
    void FreeFitted();
    // The width a layout offers the text in an area of areaWidth.
    int OfferedWidth(int areaWidth) const;
    // The pointer relative to the fitted text's top-left corner; true when it lies on it.
    bool OverText(const wxPoint& pos, wxPoint& relative) const;
    // Every link other than pKeep that is not NORMAL becomes NORMAL; true when one changed.
    bool ResetLinks(const LinkItem* pKeep);

    AppearanceItem m_AppearanceText;
    wxString m_Text;                      // as the skin wrote it
    wxSize m_TextSize{0, 0};              // 0 x 0: not fitted
    FittedText* m_FittedText = nullptr;   // owned chain
    CLinkArray m_Links;                   // owned; the pieces point into it
    int m_Lines = 0;                      // 0: no limit
};

#pragma once
// CItemImage: one frame of a bitmap element of the skin shown in the item's rectangle, placed
// by an alignment, scaled (none, stretched, uniformly, tiled) with nine-slice margins, and an
// alpha threshold below which the window's pixels stay. It may carry a plain tooltip and a
// rich one (a header and a text). Without a size in the skin the item takes its bitmap's.
// GUI thread only.

#include <wx/bitmap.h>

#include "Application/Items/Item.h"

class CItemImage : public CItem
{
public:
    CItemImage(CSkin* pSkin, CWindowContainer* pWindow);
    // Every member but the image size, which the next Create measures.
    explicit CItemImage(const CItemImage* pSource);
    ~CItemImage() override;

    CItem* Duplicate() override { return new CItemImage(this); }
    void Create(bool bRecalculate) override;
    void Initialize(const wxSize& size) override { CItem::Initialize(size); }
    wxRect Draw(wxBitmap& destBitmap) override;
    void AddTooltips() override;
    void AddStandardTooltip() override;
    void Set(const wxString& strField, const wxString& strValue) override;
    wxString Get(const wxString& strField) override;

    void SetAlign(eAlign align) { m_Align = align; }
    void SetScaling(eScaling scaling) { m_Scaling = scaling; }
    // Exactly four values; another number leaves the margins as they were (warned).
    void SetMargins(const wxArrayInt& margins);
    wxArrayInt& GetMargins() { return m_Margins; }
    void SetElement(const wxString& element) { m_Element = element; }
    void SetFrame(int frame) { m_Frame = frame; }
    void SetTooltip(const wxString& tooltip) { m_Tooltip = tooltip; }
    void SetMinSizeFromImage(bool value) { m_MinSizeFromImage = value; }
    void SetMaxSizeFromImage(bool value) { m_MaxSizeFromImage = value; }
    void SetAlphaThreshold(int threshold) { m_AlphaThreshold = threshold; }
    const wxSize& GetImageSize() const { return m_ImageSize; }

protected:
    // The element's bitmap for m_Frame, or null (logged for a missing or unsupported element).
    virtual wxBitmap* GetImage();

    eAlign m_Align = ALIGN_TOP_LEFT;
    eScaling m_Scaling = SCALING_NONE;
    wxArrayInt m_Margins;            // left, top, right, bottom
    wxString m_Element;
    wxString m_Tooltip;              // plain
    wxString m_TooltipHeader;        // rich
    wxString m_TooltipText;
    int m_Frame = 0;
    bool m_MinSizeFromImage = true;  // a missing w or h is the image's
    bool m_MaxSizeFromImage = false; // never enlarged: a large enough rectangle draws unscaled
    int m_AlphaThreshold = 0;
    wxSize m_ImageSize{0, 0};        // measured by Create
};

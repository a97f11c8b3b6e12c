#pragma once
// CItemYear: the year of the displayed month (or of one at an offset, "showmonth") as text.
// Without a size in the skin it measures "XXXX" in its bitmap font and places itself around its
// position by the alignment. GUI thread only.

#include "Application/Items/Item.h"
#include "Application/Skins/Appearance.h"

class CItemYear : public CItem
{
public:
    CItemYear(CSkin* pSkin, CWindowContainer* pWindow);
    explicit CItemYear(const CItemYear* pSource);
    ~CItemYear() override;

    CItem* Duplicate() override { return new CItemYear(this); }
    void Create(bool bRecalculate) override;
    wxRect Draw(wxBitmap& destBitmap) override;
    bool RedrawOnMonthChange() override { return true; }
    void Set(const wxString& strField, const wxString& strValue) override;
    wxString Get(const wxString& strField) override;

    void SetElement(const wxString& element) { m_AppearanceText.element = element; }
    void SetShowMonth(const wxString& text) { m_StrShowMonth = text; }
    void SetFontColor(const wxString& color) { m_AppearanceText.color = color; }
    void SetAlign(eAlign align) { m_AppearanceText.align = align; }
    AppearanceItem* GetAppearance() { return &m_AppearanceText; }

private:
    AppearanceItem m_AppearanceText;
    wxString m_StrShowMonth;
    int m_ShowMonth = 0;
    bool m_ShowMonthAbsolute = false;
};

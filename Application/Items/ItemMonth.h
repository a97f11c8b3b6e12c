#pragma once
// CItemMonth: the name of the displayed month (or of one at an offset, "showmonth") as text, or
// as the frame of a bitmap with one frame a month (January is frame 1). The mouse wheel moves
// the month every window shows, at most once in 250 ms. GUI thread only.

#include <cstdint>

#include "Application/Items/Item.h"
#include "Application/Skins/Appearance.h"

class CItemMonth : public CItem
{
public:
    // Turns of the wheel closer together than this count once.
    static constexpr int64_t c_WheelPause = 250;

    CItemMonth(CSkin* pSkin, CWindowContainer* pWindow);
    // Every field; the copy has seen no wheel turn.
    explicit CItemMonth(const CItemMonth* pSource);
    ~CItemMonth() override;

    CItem* Duplicate() override { return new CItemMonth(this); }
    void Create(bool bRecalculate) override;
    wxRect Draw(wxBitmap& destBitmap) override;
    eEventResult OnMouseWheel(wxMouseEvent& event) override;
    bool RedrawOnMonthChange() override { return true; }
    void Set(const wxString& strField, const wxString& strValue) override;
    wxString Get(const wxString& strField) override;

    void SetElement(const wxString& element) { m_AppearanceText.element = element; }
    void SetShowMonth(const wxString& text) { m_StrShowMonth = text; }
    void SetFontColor(const wxString& color) { m_AppearanceText.color = color; }
    void SetAlign(eAlign align) { m_AppearanceText.align = align; }
    void SetMonthAbbreviation(bool abbreviate) { m_Abbreviate = abbreviate; }
    AppearanceItem* GetAppearance() { return &m_AppearanceText; }

    // The month (1 to 12) the item shows now; 0 while no month is displayed.
    int GetShownMonth() const;

private:
    AppearanceItem m_AppearanceText;
    wxString m_StrShowMonth;
    int m_ShowMonth = 0;
    bool m_ShowMonthAbsolute = false;
    bool m_Abbreviate = false;
    int64_t m_LastWheelEvent = 0;   // ms of the last accepted turn; 0: none
};

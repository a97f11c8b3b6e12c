/*
 * Draws the year of the displayed month, or of one set by "showmonth", through any element that
 * can render text. Create turns the "showmonth" text into the offset and flag that Draw hands to
 * GetDisplayDate, so a text changed by Set or SetShowMonth shows only after Create has run again.
 * Set and Get try their own key first, then the appearance keys, then CItem.
 */
#include "Application/Items/ItemYear.h"

#include "Application/Core/Log.h"
#include "Application/Items/ItemAppearanceKeys.h"
#include "Application/Skins/ElementBitmapFont.h"
#include "Application/Skins/ElementTextable.h"
#include "Application/Skins/Skin.h"

CItemYear::CItemYear(CSkin* pSkin, CWindowContainer* pWindow) : CItem(pSkin, pWindow)
{
}

CItemYear::CItemYear(const CItemYear* pSource) : CItem(pSource)
{
    // Without a source the members keep their in-class defaults.
    if (!pSource)
        return;
    m_AppearanceText = pSource->m_AppearanceText;
    m_StrShowMonth = pSource->m_StrShowMonth;
    m_ShowMonth = pSource->m_ShowMonth;
    m_ShowMonthAbsolute = pSource->m_ShowMonthAbsolute;
}

CItemYear::~CItemYear() = default;

void CItemYear::Create(bool bRecalculate)
{
    CItem::Create(bRecalculate);
    CUtil::ParseShowMonth(m_StrShowMonth, m_ShowMonth, m_ShowMonthAbsolute);
    // Each dimension is judged on its own: a skin that gives only a width still gets a worked-out
    // height.
    const bool noWidth = m_Str[ItemPosition::W].empty(), noHeight = m_Str[ItemPosition::H].empty();
    if (!m_Visible || (!noWidth && !noHeight))
        return;
    wxSize size(0, 0);
    // Only a bitmap font is measured. With any other element, or no skin, the size stays 0 by 0
    // and a missing dimension becomes a valid zero.
    if (CElementBitmapFont* font =
            m_Skin ? dynamic_cast<CElementBitmapFont*>(m_Skin->GetElement(m_AppearanceText.element)) : nullptr)
        size = font->GetSize("XXXX");
    const int align = m_AppearanceText.align;
    // The item's position is the anchor; the alignment says where the year lies around it.
    if (noWidth)
    {
        // For a text 40 pixels wide this gives 0 when right-aligned, 20 when centred and 40
        // otherwise.
        m_Position.value[ItemPosition::W] = m_Position.orig[ItemPosition::W] =
            (align & ALIGN_COLUMN_RIGHT) ? 0 : (align & ALIGN_COLUMN_CENTER) ? size.x / 2 : size.x;
        m_Position.valid[ItemPosition::W] = true;
    }
    if (noHeight)
    {
        m_Position.value[ItemPosition::H] = m_Position.orig[ItemPosition::H] =
            (align & ALIGN_ROW_BOTTOM) ? 0 : (align & ALIGN_ROW_MIDDLE) ? size.y / 2 : size.y;
        m_Position.valid[ItemPosition::H] = true;
    }
}

wxRect CItemYear::Draw(wxBitmap& destBitmap)
{
    CElement* element = m_Skin ? m_Skin->GetElement(m_AppearanceText.element) : nullptr;
    if (!element)
    {
        CLog::MessageArgs("CItemYear::Draw(): Unable to find the element \"%s\"", m_AppearanceText.element);
        return wxRect();
    }
    // The element must also implement the text interface; one that does not is logged and draws
    // nothing.
    IElementTextable* font = dynamic_cast<IElementTextable*>(element);
    if (!font)
    {
        CLog::MessageArgs("CItemYear::Draw(): Unsupported element \"%s\"", m_AppearanceText.element);
        return wxRect();
    }
    const wxDateTime date = GetDisplayDate(m_ShowMonth, m_ShowMonthAbsolute);
    if (!date.IsValid())
        return wxRect();
    return font->DrawText(m_Skin, wxString::Format("%i", date.GetYear()), destBitmap, m_ItemRect, &m_AppearanceText,
                          LINK_STATE_NONE, false);
}

void CItemYear::Set(const wxString& strField, const wxString& strValue)
{
    const wxString key = strField.Lower();
    if (key == "showmonth")
        m_StrShowMonth = strValue;
    else if (!CItemAppearanceKeys::Set(m_AppearanceText, key, strValue))
        CItem::Set(strField, strValue);
}

wxString CItemYear::Get(const wxString& strField)
{
    const wxString key = strField.Lower();
    if (key == "showmonth")
        return m_StrShowMonth;
    wxString value;
    if (CItemAppearanceKeys::Get(m_AppearanceText, key, value))
        return value;
    return CItem::Get(strField);
}

/*
 * Shows a month as text or as a bitmap frame, depending on the type of the skin element. Create
 * turns the "showmonth" text into a number and an absolute flag, from which GetShownMonth works
 * out the month each time Draw runs. The wheel changes no field of the shown month: it moves the
 * display month held by CWindowContext, and its result asks for the redraw that makes the change
 * visible.
 */
#include "Application/Items/ItemMonth.h"

#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Items/ItemAppearanceKeys.h"
#include "Application/Settings/Config.h"
#include "Application/Skins/ElementBitmap.h"
#include "Application/Skins/ElementTextable.h"
#include "Application/Skins/Skin.h"
#include "Application/Windows/WindowContainer.h"
#include "Application/Windows/WindowContext.h"

CItemMonth::CItemMonth(CSkin* pSkin, CWindowContainer* pWindow) : CItem(pSkin, pWindow)
{
}

CItemMonth::CItemMonth(const CItemMonth* pSource) : CItem(pSource)
{
    if (!pSource)
        return;
    m_AppearanceText = pSource->m_AppearanceText;
    m_StrShowMonth = pSource->m_StrShowMonth;
    m_ShowMonth = pSource->m_ShowMonth;
    m_ShowMonthAbsolute = pSource->m_ShowMonthAbsolute;
    m_Abbreviate = pSource->m_Abbreviate;
}

CItemMonth::~CItemMonth() = default;

void CItemMonth::Create(bool bRecalculate)
{
    CItem::Create(bRecalculate);
    // Set only stores the text, so a new "showmonth" value counts from the next Create on.
    CUtil::ParseShowMonth(m_StrShowMonth, m_ShowMonth, m_ShowMonthAbsolute);
    // Only a visible item aligned top left takes its size from the bitmap. A text element fails
    // the cast below and leaves the position alone as well.
    if (!m_Visible || m_AppearanceText.align != ALIGN_TOP_LEFT || !m_Skin)
        return;
    CElementBitmap* element = dynamic_cast<CElementBitmap*>(m_Skin->GetElement(m_AppearanceText.element));
    if (!element || !element->HasBitmap(1))
        return;
    // January's frame gives a missing size.
    const wxBitmap* january = element->GetBitmap(1);
    if (!january)
        return;
    // Width and height are filled separately, so a side given in the skin is kept while the other
    // follows the bitmap.
    if (m_Str[ItemPosition::W].empty())
    {
        m_Position.value[ItemPosition::W] = m_Position.orig[ItemPosition::W] = january->GetWidth();
        m_Position.valid[ItemPosition::W] = true;
    }
    if (m_Str[ItemPosition::H].empty())
    {
        m_Position.value[ItemPosition::H] = m_Position.orig[ItemPosition::H] = january->GetHeight();
        m_Position.valid[ItemPosition::H] = true;
    }
}

int CItemMonth::GetShownMonth() const
{
    const wxDateTime date = GetDisplayDate(m_ShowMonth, m_ShowMonthAbsolute);
    // wxDateTime counts months from 0, so January (0) becomes 1 and December (11) becomes 12. That
    // leaves 0 free to mean no valid date.
    return date.IsValid() ? int(date.GetMonth()) + 1 : 0;
}

wxRect CItemMonth::Draw(wxBitmap& destBitmap)
{
    CElement* element = m_Skin ? m_Skin->GetElement(m_AppearanceText.element) : nullptr;
    if (!element)
    {
        CLog::MessageArgs("CItemMonth::Draw(): Unable to find the element \"%s\"", m_AppearanceText.element);
        return wxRect();
    }
    const int month = GetShownMonth();
    // The text interface is tried first, so an element offering it is never drawn as a bitmap.
    if (IElementTextable* font = dynamic_cast<IElementTextable*>(element))
        return font->DrawText(m_Skin, CUtil::GetMonthName(month, m_Abbreviate), destBitmap, m_ItemRect,
                              &m_AppearanceText, LINK_STATE_NONE, false);
    CElementBitmap* bitmapElement = dynamic_cast<CElementBitmap*>(element);
    if (!bitmapElement)
    {
        CLog::MessageArgs("CItemMonth::Draw(): Unsupported element \"%s\"", m_AppearanceText.element);
        return wxRect();
    }
    wxBitmap* bitmap = nullptr;
    // March asks for frame 3. Frame 0 is the substitute, both when no month is displayed and when
    // the element lacks the month's frame; without it nothing is drawn and the rectangle is empty.
    if (month > 0 && bitmapElement->HasBitmap(month))
        bitmap = bitmapElement->GetBitmap(month);
    else if (bitmapElement->HasBitmap(0))
        bitmap = bitmapElement->GetBitmap(0);
    if (!bitmap || !bitmap->IsOk())
        return wxRect();
    return DrawBitmap(destBitmap, *bitmap, m_AppearanceText.align, m_ItemRect, bitmap->GetSize(), false);
}

eEventResult CItemMonth::OnMouseWheel(wxMouseEvent& event)
{
    const int64_t now = CClock::NowMillis();
    // The pause runs from the last accepted turn, and ignored turns do not extend it. After one
    // accepted at 1000 ms, a turn at 1250 is dropped and one at 1251 counts, so steady turning
    // keeps moving the month.
    if (m_LastWheelEvent != 0 && now <= m_LastWheelEvent + c_WheelPause)
        return EVENT_RESULT_NONE;
    m_LastWheelEvent = now;
    CWindowContext& context = CWindowContext::Get();
    const CConfig& config = context.GetSettings();
    // The step is looked up for this window's skin and ID; an item without a window asks with
    // empty names.
    const int months = m_Window ? config.CalendarWheelScroll.Get(m_Window->GetSkinName(), m_Window->GetID())
                                : config.CalendarWheelScroll.Get(wxString(), wxString());
    wxDateTime month = context.GetDisplayMonth();
    if (!month.IsValid())
        return EVENT_RESULT_NONE;
    // Only the sign of the rotation matters, not its size: upwards goes to later months, anything
    // else to earlier ones. wxDateSpan keeps the day inside the target month, so 31 January plus
    // one month is the last day of February.
    month += wxDateSpan::Months(event.GetWheelRotation() > 0 ? months : -months);
    context.SetDisplayMonth(month);
    return EVENT_RESULT_REDRAW_FOR_MONTH_CHANGE;
}

void CItemMonth::Set(const wxString& strField, const wxString& strValue)
{
    const wxString key = strField.Lower();
    // The item's own keys are tested first, then the appearance keys, and what neither knows goes
    // to the base class. Get follows the same order.
    if (key == "showmonth")
        m_StrShowMonth = strValue;
    else if (key == "abbreviate")
        m_Abbreviate = ReadInt(strValue) != 0;
    else if (!CItemAppearanceKeys::Set(m_AppearanceText, key, strValue))
        CItem::Set(strField, strValue);
}

wxString CItemMonth::Get(const wxString& strField)
{
    const wxString key = strField.Lower();
    if (key == "showmonth")
        return m_StrShowMonth;
    if (key == "abbreviate")
        return wxString::Format("%i", m_Abbreviate ? 1 : 0);
    wxString value;
    if (CItemAppearanceKeys::Get(m_AppearanceText, key, value))
        return value;
    return CItem::Get(strField);
}

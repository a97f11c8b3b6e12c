/*
 * Shows one bitmap frame of a skin element. Create measures the bitmap into m_ImageSize and fills
 * in a width or height the skin left out. Draw fetches the bitmap again through GetImage, so no
 * pointer to it is kept between calls, and uses m_ImageSize only to decide whether scaling can be
 * dropped. A new element or frame therefore draws at once but is measured only by the next Create.
 * The plain and the rich tooltip are registered separately, each from its own texts.
 */
#include "Application/Items/ItemImage.h"

#include "Application/Core/Log.h"
#include "Application/Skins/ElementBitmap.h"
#include "Application/Skins/Skin.h"
#include "Application/Windows/WindowContainer.h"

CItemImage::CItemImage(CSkin* pSkin, CWindowContainer* pWindow) : CItem(pSkin, pWindow)
{
    m_Margins.assign(4, 0);
}

CItemImage::CItemImage(const CItemImage* pSource) : CItem(pSource)
{
    // Set before the null check, so that a copy made from null still has its four margins.
    m_Margins.assign(4, 0);
    if (!pSource)
        return;
    m_Align = pSource->m_Align;
    m_Scaling = pSource->m_Scaling;
    m_Margins = pSource->m_Margins;
    m_Element = pSource->m_Element;
    m_Tooltip = pSource->m_Tooltip;
    m_TooltipHeader = pSource->m_TooltipHeader;
    m_TooltipText = pSource->m_TooltipText;
    m_Frame = pSource->m_Frame;
    m_MinSizeFromImage = pSource->m_MinSizeFromImage;
    m_MaxSizeFromImage = pSource->m_MaxSizeFromImage;
    m_AlphaThreshold = pSource->m_AlphaThreshold;
}

CItemImage::~CItemImage() = default;

// The "margins" key of Set comes through here too, so m_Margins holds four values whichever way
// they arrive: a list of two is refused and the previous four stay.
void CItemImage::SetMargins(const wxArrayInt& margins)
{
    if (margins.size() != 4)
    {
        CLog::WarningArgs("The margins of the item \"%s\" need four values; they stay %s.", m_ID,
                          CUtil::CreateInts(m_Margins));
        return;
    }
    m_Margins = margins;
}

void CItemImage::Create(bool bRecalculate)
{
    CItem::Create(bRecalculate);
    m_ImageSize = wxSize(0, 0);
    CElementBitmap* element = m_Skin ? dynamic_cast<CElementBitmap*>(m_Skin->GetElement(m_Element)) : nullptr;
    if (element)
    {
        // For measuring, frame 0 stands in for a negative or absent m_Frame: frame 7 of an element
        // with frames 0 to 3 gets the size of frame 0. Without any usable bitmap the size stays 0
        // x 0.
        wxBitmap* bitmap = m_Frame >= 0 && element->HasBitmap(m_Frame) ? element->GetBitmap(m_Frame) : nullptr;
        if (!bitmap && element->HasBitmap(0))
            bitmap = element->GetBitmap(0);
        if (bitmap)
            m_ImageSize = bitmap->GetSize();
    }
    // Each side is filled on its own, after the base class's Create: with w given as 100, no h and
    // an image of 32 x 16, the item becomes 100 wide and 16 high. A hidden item takes no size from
    // its image.
    if (m_MinSizeFromImage && m_Visible)
    {
        if (m_Str[ItemPosition::W].empty())
        {
            m_Position.value[ItemPosition::W] = m_Position.orig[ItemPosition::W] = m_ImageSize.x;
            m_Position.valid[ItemPosition::W] = true;
        }
        if (m_Str[ItemPosition::H].empty())
        {
            m_Position.value[ItemPosition::H] = m_Position.orig[ItemPosition::H] = m_ImageSize.y;
            m_Position.valid[ItemPosition::H] = true;
        }
    }
}

// An empty element name returns null without a log entry, since an item without an image is
// allowed. The bitmap is borrowed from the element, so callers must not delete it.
wxBitmap* CItemImage::GetImage()
{
    if (m_Element.empty() || !m_Skin)
        return nullptr;
    CElement* element = m_Skin->GetElement(m_Element);
    if (!element)
    {
        CLog::MessageArgs("CItemImage::GetImage(): Unable to find the element \"%s\"", m_Element);
        return nullptr;
    }
    CElementBitmap* bitmapElement = dynamic_cast<CElementBitmap*>(element);
    // A negative frame is never asked for: no element has one.
    wxBitmap* bitmap = bitmapElement && m_Frame >= 0 && bitmapElement->HasBitmap(m_Frame)
                           ? bitmapElement->GetBitmap(m_Frame)
                           : nullptr;
    if (!bitmap)
        CLog::MessageArgs("CItemImage::GetImage(): Unsupported element \"%s\"", m_Element);
    return bitmap;
}

wxRect CItemImage::Draw(wxBitmap& destBitmap)
{
    wxBitmap* image = GetImage();
    if (!image)
        return wxRect();
    eScaling scaling = m_Scaling;
    // Both sides must be large enough: an image of 32 x 32 is drawn unscaled in a rectangle of 40
    // x 40, but in one of 20 x 40 m_Scaling still applies.
    if (m_MaxSizeFromImage && m_ItemRect.width >= m_ImageSize.x && m_ItemRect.height >= m_ImageSize.y)
        scaling = SCALING_NONE;
    return DrawBitmap(image, m_Align, scaling, m_Margins, destBitmap, m_ItemRect, m_AlphaThreshold);
}

void CItemImage::AddTooltips()
{
    if (m_TooltipHeader.empty() && m_TooltipText.empty())
        return;
    // One client carries the header and the text together; either of them alone is enough to
    // create it. It is handed on to AddTooltipItem and not deleted here.
    TooltipClient* client = new TooltipClient(m_ItemRect, m_Window);
    auto entry = std::make_unique<TooltipText>();
    entry->header = m_TooltipHeader;
    entry->text = m_TooltipText;
    client->tooltips.push_back(std::move(entry));
    AddTooltipItem(client);
}

void CItemImage::AddStandardTooltip()
{
    if (m_Tooltip.empty() || !m_Window)
        return;
    wxRect rect = m_ItemRect;
    // The corner is shifted by the window position of the item's point (0, 0), the size stays. If
    // that point lies at (10, 20), a rectangle at (5, 5) is registered at (15, 25).
    rect.SetPosition(rect.GetPosition() + ConvertToWindow(wxPoint(0, 0)));
    m_Window->AddTooltip(rect, m_Tooltip);
}

// Keys match in any letter case. One not known here goes to the base class with its name as it was
// given, not lowered.
void CItemImage::Set(const wxString& strField, const wxString& strValue)
{
    const wxString key = strField.Lower();
    if (key == "align")
        m_Align = CUtil::ParseAlign(strValue);
    else if (key == "scaling")
        m_Scaling = CUtil::ParseScaling(strValue);
    else if (key == "margins")
        SetMargins(CUtil::ParseInts(strValue));
    else if (key == "element")
        m_Element = strValue;
    else if (key == "tooltip")
        m_Tooltip = strValue;
    else if (key == "tooltipheader")
        m_TooltipHeader = strValue;
    else if (key == "tooltiptext")
        m_TooltipText = strValue;
    else if (key == "frame")
        m_Frame = ReadInt(strValue);
    else if (key == "maxsizefromimage")
        m_MaxSizeFromImage = ReadInt(strValue) != 0;
    else if (key == "minsizefromimage")
        m_MinSizeFromImage = ReadInt(strValue) != 0;
    else if (key == "alphathreshold")
        m_AlphaThreshold = ReadInt(strValue);
    else
        CItem::Set(strField, strValue);
}

// Flags come back normalised: "5" given for "minsizefromimage" is read as true and returned as
// "1".
wxString CItemImage::Get(const wxString& strField)
{
    const wxString key = strField.Lower();
    if (key == "align")
        return CUtil::CreateAlign(m_Align);
    if (key == "scaling")
        return CUtil::CreateScaling(m_Scaling);
    if (key == "margins")
        return CUtil::CreateInts(m_Margins);
    if (key == "element")
        return m_Element;
    if (key == "tooltip")
        return m_Tooltip;
    if (key == "tooltipheader")
        return m_TooltipHeader;
    if (key == "tooltiptext")
        return m_TooltipText;
    if (key == "frame")
        return wxString::Format("%i", m_Frame);
    if (key == "maxsizefromimage")
        return m_MaxSizeFromImage ? "1" : "0";
    if (key == "minsizefromimage")
        return m_MinSizeFromImage ? "1" : "0";
    if (key == "alphathreshold")
        return wxString::Format("%i", m_AlphaThreshold);
    return CItem::Get(strField);
}

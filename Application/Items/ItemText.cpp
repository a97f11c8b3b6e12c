/*
 * Shows multi-line text with clickable links. CalculateX breaks the text into a chain of pieces
 * for the width on offer, and Draw and the mouse handlers work on that chain until it is fitted
 * again. m_Links owns the links while the pieces only point at them, so both are replaced
 * together. A link goes from normal to hover to pressed, and a release on a pressed link runs it.
 * Create must come before a layout that should pick up changed text, because it clears the size
 * that marks the text as fitted.
 */
#include "Application/Items/ItemText.h"

#include <wx/intl.h>

#include "Application/Core/Log.h"
#include "Application/Items/ItemAppearanceKeys.h"
#include "Application/Skins/Element.h"
#include "Application/Skins/ElementTextable.h"
#include "Application/Skins/Skin.h"
#include "Application/Windows/WindowContainer.h"

CItemText::CItemText(CSkin* pSkin, CWindowContainer* pWindow) : CItem(pSkin, pWindow)
{
}

CItemText::CItemText(const CItemText* pSource) : CItem(pSource)
{
    if (!pSource)
        return;
    m_AppearanceText = pSource->m_AppearanceText;
    m_Text = pSource->m_Text;
    m_Lines = pSource->m_Lines;
    // Links first, so that the copied pieces can be pointed at the copy's own links.
    for (const std::unique_ptr<LinkItem>& link : pSource->m_Links)
        m_Links.push_back(std::make_unique<LinkItem>(*link));
    if (pSource->m_FittedText)
    {
        m_FittedText = new FittedText(pSource->m_FittedText);
        for (FittedText* piece = m_FittedText; piece; piece = piece->next)
        {
            if (!piece->pLink)
                continue;
            LinkItem* own = nullptr;
            // The copied pieces still point at the source's links. Each pointer is replaced by the
            // copy's link with the same index, or by null if none matches, so the copy never
            // refers to links that die with the source.
            for (size_t i = 0; i < pSource->m_Links.size() && !own; ++i)
                if (pSource->m_Links[i].get() == piece->pLink)
                    own = m_Links[i].get();
            piece->pLink = own;
        }
    }
}

CItemText::~CItemText()
{
    FreeFitted();
}

void CItemText::FreeFitted()
{
    // The pieces go before the links they point at, and the pointer is cleared because FitText
    // calls this before fitting afresh.
    delete m_FittedText;
    m_FittedText = nullptr;
    m_Links.clear();
}

void CItemText::Create(bool bRecalculate)
{
    // A width of 0 is what makes the next CalculateX fit the text again.
    m_TextSize = wxSize(0, 0);
    CItem::Create(bRecalculate);
}

// The width the text may fill, worked out before the item's rectangle is known. An explicit width
// wins, then the distance between two given corners; otherwise the whole area is offered.
int CItemText::OfferedWidth(int areaWidth) const
{
    const ItemPosition& p = m_Position;
    if (p.valid[ItemPosition::W])
        return int(p.value[ItemPosition::W]);
    if (p.valid[ItemPosition::X1] && p.valid[ItemPosition::X2])
    {
        const int o1 = p.origin[ItemPosition::X1], o2 = p.origin[ItemPosition::X2];
        const int x1 = int(p.orig[ItemPosition::X1]), x2 = int(p.orig[ItemPosition::X2]);
        // Both corners are measured from the same origin, so the area drops out: 10 and 110 give
        // 100.
        if (o1 == o2)
            return x2 - x1;
        // Left corner from the start, right one from the end: in an area of 200, 10 and -10 give
        // 180.
        if (o1 == ItemPosition::ORIGIN_START && o2 == ItemPosition::ORIGIN_END)
            return areaWidth + x2 - x1;
        // The reverse case: in an area of 200, x1 = -150 lies at 50 and x2 = 180 at 180, which
        // gives 180 - 200 + 150 = 130.
        if (o1 == ItemPosition::ORIGIN_END && o2 == ItemPosition::ORIGIN_START)
            return x2 - areaWidth - x1;
    }
    return areaWidth;
}

int CItemText::CalculateX(int areaWidth, CItem* pPreviousItem)
{
    // An area of -1 gives no width to fit to. Once fitted, the text keeps its line breaks in later
    // layout passes, even if the area differs, until Create runs again.
    if (areaWidth != -1 && m_TextSize.x == 0)
        FitText(OfferedWidth(areaWidth));
    return CItem::CalculateX(areaWidth, pPreviousItem);
}

void CItemText::FitText(int width)
{
    m_TextSize = wxSize(0, 0);
    IElementTextable* font =
        m_Skin ? dynamic_cast<IElementTextable*>(m_Skin->GetElement(m_AppearanceText.element)) : nullptr;
    if (!font)
        return;
    FreeFitted();
    if (m_Text.empty())
        return;
    const wxArrayInt& padding = m_AppearanceText.padding;
    // Padding 0 and 2 are the left and right sides: a width of 200 with 5 and 7 leaves 188. An
    // array of fewer than three values counts as no padding.
    const int room = width - (padding.size() > 2 ? padding[0] + padding[2] : 0);
    // The translation is what gets fitted; m_Text keeps the untranslated string, which is also
    // what Get returns.
    m_TextSize = FitMultilineString(wxGetTranslation(m_Text), m_Lines, font, room, 0, m_AppearanceText.indent,
                                    &m_FittedText, m_Links);
}

wxRect CItemText::Draw(wxBitmap& destBitmap)
{
    CElement* element = m_Skin ? m_Skin->GetElement(m_AppearanceText.element) : nullptr;
    if (!element)
    {
        CLog::MessageArgs("CItemText::Draw(): Unable to find the element \"%s\"", m_AppearanceText.element);
        return wxRect();
    }
    IElementTextable* font = dynamic_cast<IElementTextable*>(element);
    if (!font)
    {
        CLog::MessageArgs("CItemText::Draw(): Unsupported element \"%s\"", m_AppearanceText.element);
        return wxRect();
    }
    return DrawMultilineText(m_Skin, m_FittedText, destBitmap, font, m_ItemRect, &m_AppearanceText, false);
}

bool CItemText::OverText(const wxPoint& pos, wxPoint& relative) const
{
    if (m_TextSize.x <= 0 || m_TextSize.y <= 0)
        return false;
    // The text box is aligned to a rectangle of no size at the item's corner, so the hit area
    // follows the alignment and the measured text, not the item's width and height.
    const wxPoint corner = AlignCoords(m_AppearanceText.align, wxRect(m_ItemRect.GetTopLeft(), wxSize(0, 0)), m_TextSize);
    relative = pos - corner;
    return relative.x >= 0 && relative.y >= 0 && relative.x < m_TextSize.x && relative.y < m_TextSize.y;
}

// Puts every link but pKeep back to normal, all of them for null. The result tells the caller
// whether a redraw is needed.
bool CItemText::ResetLinks(const LinkItem* pKeep)
{
    bool changed = false;
    for (const std::unique_ptr<LinkItem>& link : m_Links)
        if (link.get() != pKeep && link->state != LINK_STATE_NORMAL)
        {
            link->state = LINK_STATE_NORMAL;
            changed = true;
        }
    return changed;
}

eEventResult CItemText::OnMouseMove(wxMouseEvent& event)
{
    eEventResult result = EVENT_RESULT_NONE;
    wxPoint relative;
    if (OverText(event.GetPosition(), relative))
    {
        LinkItem* link = m_Links.empty() ? nullptr : LinkHitTest(relative, m_FittedText);
        if (link)
        {
            if (m_Window)
                m_Window->SetCursor(wxCURSOR_HAND, false);
            // A pressed link stays pressed while the pointer moves within it; turning it to hover
            // here would lose the click at the release.
            if (link->state != LINK_STATE_HOVER && link->state != LINK_STATE_PRESSED)
            {
                link->state = LINK_STATE_HOVER;
                result = EVENT_RESULT_REDRAW;
            }
        }
        result = CombineEventResult(result, CItem::OnMouseMove(event));
        if (ResetLinks(link))
        {
            result = CombineEventResult(result, EVENT_RESULT_REDRAW);
            // The arrow returns only when a link was left for plain text. Moving straight from one
            // link to another keeps the hand.
            if (!link && m_Window)
                m_Window->SetCursor(wxCURSOR_ARROW, false);
        }
        return result;
    }
    result = CItem::OnMouseMove(event);
    // Off the text no link can be hit, so a pressed one is released too, and letting the button go
    // later does not run it.
    if (ResetLinks(nullptr))
    {
        if (m_Window)
            m_Window->SetCursor(wxCURSOR_ARROW, false);
        result = CombineEventResult(result, EVENT_RESULT_REDRAW);
    }
    return result;
}

eEventResult CItemText::OnLeftDown(wxMouseEvent& event)
{
    wxPoint relative;
    if (!OverText(event.GetPosition(), relative))
        return EVENT_RESULT_NONE;
    // A press that lands on a link is used up here; the base class sees only presses on the rest
    // of the text or on a link already pressed.
    LinkItem* link = m_Links.empty() ? nullptr : LinkHitTest(relative, m_FittedText);
    if (link && link->state != LINK_STATE_PRESSED)
    {
        link->state = LINK_STATE_PRESSED;
        return EVENT_RESULT_REDRAW;
    }
    return CItem::OnLeftDown(event);
}

eEventResult CItemText::OnLeftUp(wxMouseEvent& event)
{
    wxPoint relative;
    if (!OverText(event.GetPosition(), relative))
        return EVENT_RESULT_NONE;
    LinkItem* link = m_Links.empty() ? nullptr : LinkHitTest(relative, m_FittedText);
    // Press and release must hit the same link without leaving it: after a drag from one link to
    // another, the first is normal and the second only hovered, so neither runs.
    if (link && link->state == LINK_STATE_PRESSED)
    {
        CUtil::ExecuteLink(link);
        // The pointer is still over the link, hence hover and not normal.
        link->state = LINK_STATE_HOVER;
        return EVENT_RESULT_REDRAW;
    }
    return CItem::OnLeftUp(event);
}

void CItemText::Set(const wxString& strField, const wxString& strValue)
{
    const wxString key = strField.Lower();
    // Only the string changes here; the pieces on show stay those of the last fit.
    if (key == "text")
        m_Text = strValue;
    else if (key == "lines")
        m_Lines = ReadInt(strValue);
    else if (key == "linkcolor")
        m_AppearanceText.linkColor = strValue;
    else if (!CItemAppearanceKeys::Set(m_AppearanceText, key, strValue))
        CItem::Set(strField, strValue);
}

wxString CItemText::Get(const wxString& strField)
{
    const wxString key = strField.Lower();
    if (key == "text")
        return m_Text;
    if (key == "lines")
        return wxString::Format("%i", m_Lines);
    if (key == "linkcolor")
        return m_AppearanceText.linkColor;
    wxString value;
    if (CItemAppearanceKeys::Get(m_AppearanceText, key, value))
        return value;
    return CItem::Get(strField);
}

/*
 * Lays out and draws one row of a list and answers the mouse over its links. SetText drops the
 * earlier fit; CalculateX has the text fitted once the width is known, CalculateY turns the fitted
 * height into the row's height, and DrawItemText and LinkAt both work from the corner of
 * GetTextRect, so a link is hit where it is drawn. The fitted pieces hold plain pointers into
 * m_Links, so the two are dropped and rebuilt together, pieces first. The separator is not among
 * the contained items, so the layout steps are handed on to it by hand.
 */
#include "Application/Items/ItemGroupItem.h"

#include "Application/Core/Log.h"
#include "Application/Items/ItemButton.h"
#include "Application/Items/ItemImage.h"
#include "Application/Items/ItemTime.h"
#include "Application/Model/Action.h"
#include "Application/Settings/Config.h"
#include "Application/Skins/ElementBitmap.h"
#include "Application/Skins/ElementBitmapFont.h"
#include "Application/Skins/ElementTextable.h"
#include "Application/Skins/Skin.h"
#include "Application/Windows/WindowContainer.h"
#include "Application/Windows/WindowContext.h"

namespace
{
// One of the four padding values (left, top, right, bottom), 0 where the list is short.
int PaddingOf(const AppearanceItem* pAppearance, size_t side)
{
    // A null appearance counts as no padding, so callers can pass the result of
    // FindTextAppearance() or a missing first appearance unchecked.
    if (!pAppearance || pAppearance->padding.size() <= side)
        return 0;
    return pAppearance->padding[side];
}
}   // namespace

CItemGroupItem::CItemGroupItem(CSkin* pSkin, CWindowContainer* pWindow, size_t index)
    : CItemGroup(pSkin, pWindow), m_Index(index)
{
}

CItemGroupItem::CItemGroupItem(const CItemGroupItem* pSource) : CItemGroup(pSource), m_Index(0)
{
    // A null source leaves the members of this class at their defaults, with index 0.
    if (!pSource)
        return;
    m_Multiline = pSource->m_Multiline;
    m_ItemID = pSource->m_ItemID;
    m_Text = pSource->m_Text;
    m_Image = pSource->m_Image;
    m_TextSize = pSource->m_TextSize;
    m_RightButtonPadding = pSource->m_RightButtonPadding;
    m_Index = pSource->m_Index;
    m_IndentCount = pSource->m_IndentCount;
    m_Data = pSource->m_Data;
    for (const std::unique_ptr<AppearanceItem>& appearance : pSource->m_Appearance)
        m_Appearance.push_back(std::make_unique<AppearanceItem>(*appearance));
    // Duplicate() returns the base type; the unchecked cast relies on an image item duplicating to
    // an image item.
    if (pSource->m_Separator)
        m_Separator.reset(static_cast<CItemImage*>(pSource->m_Separator->Duplicate()));
    // The links are copied in order and before the fitted text, so that link i here is the copy of
    // link i there; the search below translates pointers by that index.
    for (const std::unique_ptr<LinkItem>& link : pSource->m_Links)
        m_Links.push_back(std::make_unique<LinkItem>(*link));
    if (pSource->m_FittedText)
    {
        m_FittedText = std::make_unique<FittedText>(pSource->m_FittedText.get());
        // The copied pieces still point at the source's links: point them at the copies.
        for (FittedText* piece = m_FittedText.get(); piece; piece = piece->next)
        {
            if (!piece->pLink)
                continue;
            // Stays null when the piece's link is not in the source's array, so no piece is left
            // pointing into the source. A piece at the source's m_Links[1] ends at m_Links[1] of
            // the copy.
            LinkItem* copy = nullptr;
            for (size_t i = 0; i < pSource->m_Links.size(); ++i)
                if (pSource->m_Links[i].get() == piece->pLink)
                    copy = m_Links[i].get();
            piece->pLink = copy;
        }
    }
}

// Members are destroyed in reverse order of declaration, which would free m_Links ahead of
// m_FittedText; the body sets the order itself.
CItemGroupItem::~CItemGroupItem()
{
    // The pieces point at the links: they go first.
    m_FittedText.reset();
    m_Links.clear();
}

// ---- Contents ------------------------------------------------------------------------------------

void CItemGroupItem::ClearFittedText()
{
    // A pointer obtained from LinkAt() dangles after this, as the links themselves are destroyed.
    m_FittedText.reset();
    m_Links.clear();
}

void CItemGroupItem::SetText(const wxString& text)
{
    m_Text = text;
    ClearFittedText();
    // A width of 0 is the mark FitText() looks for.
    m_TextSize = wxSize(0, 0);
}

void CItemGroupItem::SetSeparator(CItemImage* pSeparator)
{
    m_Separator.reset(pSeparator);
}

void CItemGroupItem::SetAppearance(COwnedAppearanceArray& appearance)
{
    m_Appearance = std::move(appearance);
    // A moved-from container is only sure to be valid, not empty; clear() makes it empty for the
    // caller.
    appearance.clear();
}

void CItemGroupItem::SetWindow(CWindowContainer* pWindow)
{
    CItemGroup::SetWindow(pWindow);
    // The separator is held outside m_ContainedItems, so the base call cannot be relied on to
    // reach it.
    if (m_Separator)
        m_Separator->SetWindow(pWindow);
}

void CItemGroupItem::SetDate(const wxDateTime& date)
{
    // Looks at the direct children present now: a time item inside a nested group is not given the
    // date.
    for (const std::unique_ptr<CItem>& child : m_ContainedItems)
        if (CItemTime* time = dynamic_cast<CItemTime*>(child.get()))
            time->SetTime(date);
    m_Date = date;
}

// ---- Appearances ---------------------------------------------------------------------------------

IElementTextable* CItemGroupItem::TextElement(const AppearanceItem* pAppearance) const
{
    if (!pAppearance || !m_Skin || pAppearance->element.empty())
        return nullptr;
    // The cast gives null for an element that cannot draw text, so callers need one null test for
    // every reason there is no text element.
    return dynamic_cast<IElementTextable*>(m_Skin->GetElement(pAppearance->element));
}

bool CItemGroupItem::IsIconAppearance(const AppearanceItem* pAppearance) const
{
    if (!pAppearance || !m_Skin || pAppearance->element.empty())
        return false;
    CElement* element = m_Skin->GetElement(pAppearance->element);
    // Bitmap fonts must be told apart from plain bitmaps: they draw the text, and one taken for an
    // icon would claim room in front of it.
    return dynamic_cast<CElementBitmap*>(element) && !dynamic_cast<CElementBitmapFont*>(element);
}

wxBitmap* CItemGroupItem::IconBitmap(const AppearanceItem* pAppearance) const
{
    if (!IsIconAppearance(pAppearance))
        return nullptr;
    // IsIconAppearance() has already checked the appearance, the skin and the element's type,
    // which is what makes the plain cast valid.
    CElementBitmap* element = static_cast<CElementBitmap*>(m_Skin->GetElement(pAppearance->element));
    return element->HasBitmap(0) ? element->GetBitmap(0) : nullptr;
}

AppearanceItem* CItemGroupItem::FindTextAppearance() const
{
    // A separator row takes only paddings from this appearance, so the first one serves even when
    // its element cannot draw text.
    if (m_Separator)
        return m_Appearance.empty() ? nullptr : m_Appearance.front().get();
    // Searched from the back: with an icon, font A and font B in that order, font B is the result.
    for (auto it = m_Appearance.rbegin(); it != m_Appearance.rend(); ++it)
        if (TextElement(it->get()))
            return it->get();
    return nullptr;
}

// ---- Geometry ------------------------------------------------------------------------------------

int CItemGroupItem::GetHorizontalPadding() const
{
    const AppearanceItem* text = FindTextAppearance();
    // The link button's room counts as padding on the right: paddings of 4 and 6 with the button
    // give 4 + 6 + 16 = 26.
    return PaddingOf(text, 0) + PaddingOf(text, 2) + m_RightButtonPadding;
}

int CItemGroupItem::GetVerticalPadding() const
{
    const AppearanceItem* text = FindTextAppearance();
    return PaddingOf(text, 1) + PaddingOf(text, 3);
}

int CItemGroupItem::GetTextAreaWidth() const
{
    // Counterpart of GetTextRect(): a text 100 wide with 26 of padding asks for a row of 126, and
    // the text rectangle of such a row is 100 wide again.
    return m_TextSize.x + GetHorizontalPadding();
}

int CItemGroupItem::GetTextAreaHeight() const
{
    return m_TextSize.y + GetVerticalPadding();
}

wxRect CItemGroupItem::GetTextRect() const
{
    const AppearanceItem* text = FindTextAppearance();
    if (!text)
        return wxRect();
    const int left = PaddingOf(text, 0), top = PaddingOf(text, 1);
    return wxRect(m_ItemRect.x + left, m_ItemRect.y + top,
                  m_ItemRect.width - left - PaddingOf(text, 2) - m_RightButtonPadding,
                  m_ItemRect.height - top - PaddingOf(text, 3));
}

wxSize CItemGroupItem::CalculateItemSize(int maxWidth)
{
    int iconWidth = 0;
    wxSize size(0, 0);
    for (const std::unique_ptr<AppearanceItem>& appearance : m_Appearance)
    {
        if (!IsIconAppearance(appearance.get()))
            continue;
        // Icons stand side by side, so their widths add up: icons 16 and 10 wide reserve 26
        // pixels, which go to the fitting below as room in front of the text.
        const wxSize icon = GetElementSize(m_Skin, appearance.get(), m_Text);
        iconWidth += icon.x;
        size = wxSize(iconWidth, icon.y);
    }
    if (m_Image.IsOk())
        return m_Image.GetSize();
    AppearanceItem* text = FindTextAppearance();
    IElementTextable* font = TextElement(text);
    if (!font)
        return size;
    // Dropped only now: the returns above leave an earlier fit as it is.
    ClearFittedText();
    FittedText* fitted = nullptr;
    // With maxWidth 200, paddings 4 and 6 and the button's 16, the text gets 174. The icons' width
    // is not taken off here but passed on separately.
    const int width = maxWidth - PaddingOf(text, 0) - PaddingOf(text, 2) - m_RightButtonPadding;
    // An empty text is fitted as one blank, so the row's size does not depend on how an empty
    // string measures. The limit is 1 line for a single-line row; 0 stands for no limit.
    const wxSize fittedSize = FitMultilineString(m_Text.empty() ? wxString(" ") : m_Text, m_Multiline ? 0 : 1, font,
                                                 width, iconWidth, text->indent, &fitted, m_Links);
    // The chain of pieces comes out as a raw pointer; the row takes ownership here.
    m_FittedText.reset(fitted);
    return fittedSize;
}

void CItemGroupItem::Create(bool bRecalculate)
{
    if (m_Separator)
    {
        // The first appearance's paddings become the separator's place in the row: 5, 3, 6, 2 give
        // the strings "5r", "3r", "-6r" and "-2". They are set before the separator's Create().
        const AppearanceItem* first = m_Appearance.empty() ? nullptr : m_Appearance.front().get();
        m_Separator->Set("x1", wxString::Format("%ir", PaddingOf(first, 0)));
        m_Separator->Set("y1", wxString::Format("%ir", PaddingOf(first, 1)));
        m_Separator->SetOrigin1(ALIGN_BOTTOM_LEFT);
        m_Separator->Set("x2", wxString::Format("-%ir", PaddingOf(first, 2)));
        m_Separator->Set("y2", wxString::Format("-%i", PaddingOf(first, 3)));
        m_Separator->SetOrigin2(ALIGN_BOTTOM_RIGHT);
        m_Separator->Create(false);
        // Measured in a statement of its own: the order in which function arguments are evaluated
        // is unspecified, and this puts CalculateWidth() before CalculateHeight().
        const int width = m_Separator->CalculateWidth();
        m_TextSize = wxSize(width, m_Separator->CalculateHeight());
    }
    CItemGroup::Create(bRecalculate);
}

void CItemGroupItem::FitText(int maxWidth)
{
    // Only the width is tested. After a fit into 120, a call with 200 changes nothing, so the
    // narrower fit a list made in advance survives the row's own CalculateX().
    if (!m_Separator && m_TextSize.x == 0)
        m_TextSize = m_Image.IsOk() ? m_Image.GetSize() : CalculateItemSize(maxWidth);
}

int CItemGroupItem::CalculateX(int areaWidth, CItem* pPreviousItem)
{
    if (m_Separator)
        m_Separator->CalculateX(areaWidth, pPreviousItem);
    else if (areaWidth != -1)
    {
        // Reached only with a known width; -1 leaves both the fit and W alone. W is written before
        // the base call so that the base works with the fitted width.
        FitText(areaWidth);
        m_Position.value[ItemPosition::W] = m_Position.orig[ItemPosition::W] = GetTextAreaWidth();
        m_Position.valid[ItemPosition::W] = true;
    }
    return CItemGroup::CalculateX(areaWidth, pPreviousItem);
}

int CItemGroupItem::CalculateY(int areaHeight, CItem* pPreviousItem)
{
    if (m_Separator)
        m_Separator->CalculateY(areaHeight, pPreviousItem);
    else
    {
        // Needs the fit made by CalculateX(): before it m_TextSize is 0 high and only the paddings
        // count. A text 14 high with paddings 2 and 3 gives 19, whatever areaHeight is.
        m_Position.value[ItemPosition::H] = m_Position.orig[ItemPosition::H] = GetTextAreaHeight();
        m_Position.valid[ItemPosition::H] = true;
    }
    return CItemGroup::CalculateY(areaHeight, pPreviousItem);
}

void CItemGroupItem::Initialize(const wxSize& size)
{
    if (m_Separator)
        m_Separator->Initialize(size);
    CItemGroup::Initialize(size);
}

void CItemGroupItem::Translate(const wxPoint& offset)
{
    m_ItemRect.Offset(offset);
    if (m_Separator)
        m_Separator->Translate(offset);
}

wxPoint CItemGroupItem::ConvertToWindow(wxPoint pos)
{
    if (!m_Parent || !m_Parent->GetParent())
        return pos;
    CItem* grandparent = m_Parent->GetParent();
    // With the grandparent's corner at (10, 40) in the window, pos (3, 5) becomes (13, 45).
    return grandparent->ConvertToWindow(grandparent->GetItemRect().GetTopLeft()) + pos;
}

// ---- Drawing -------------------------------------------------------------------------------------

wxRect CItemGroupItem::DrawItemText(wxBitmap& destBitmap)
{
    // An image outranks everything else. Without one, a text appearance is needed even for a
    // separator, which means the row must have at least one appearance.
    AppearanceItem* text = FindTextAppearance();
    if (text && !m_Image.IsOk())
    {
        if (m_Separator)
        {
            m_Separator->Draw(destBitmap);
            return wxRect();
        }
        wxPoint start = GetTextRect().GetTopLeft();
        if (text->indent > 0)
            start.x += text->indent;
        for (const std::unique_ptr<AppearanceItem>& appearance : m_Appearance)
        {
            wxBitmap* icon = IconBitmap(appearance.get());
            if (!icon)
                continue;
            // The offset moves this icon alone. With start.x at 10, an icon 16 wide and offset 2
            // is drawn at 12, and the next icon still starts at 26.
            wxPoint corner = start;
            if (appearance->offset.size() > 1)
                corner += wxPoint(appearance->offset[0], appearance->offset[1]);
            DrawBitmap(destBitmap, *icon, ALIGN_TOP_LEFT, wxRect(corner, icon->GetSize()), icon->GetSize(), false);
            start.x += icon->GetWidth();
        }
        // An empty text was fitted as a blank to give the row its size, but there is nothing to
        // draw.
        if (!m_Text.empty())
            return DrawItem(m_Text, destBitmap, text, text->indent);
        return wxRect();
    }
    if (m_Image.IsOk())
    {
        // wxBitmap is reference counted, so this copy shares the pixels.
        wxBitmap image = m_Image;
        DrawBitmap(destBitmap, image, ALIGN_TOP_LEFT, wxRect(m_ItemRect.GetTopLeft(), image.GetSize()),
                   image.GetSize(), false);
        return m_ItemRect;
    }
    return wxRect();
}

wxRect CItemGroupItem::DrawItem(const wxString& text, wxBitmap& destBitmap, AppearanceItem* pAppearance, int)
{
    IElementTextable* font = TextElement(pAppearance);
    if (!font)
    {
        CLog::MessageArgs("CItemGroupItem::DrawItem(): Unable to find the element \"%s\"",
                          pAppearance ? pAppearance->element : wxString());
        return wxRect();
    }
    if (text.empty())
        return wxRect();
    // The text argument only decides whether to draw; what appears are the pieces of the last fit.
    // SetText() drops them, so a layout has to come between a new text and its drawing.
    return DrawMultilineText(m_Skin, m_FittedText.get(), destBitmap, font, GetTextRect(), pAppearance, false);
}

// ---- Links ---------------------------------------------------------------------------------------

LinkItem* CItemGroupItem::LinkAt(const wxPoint& pos)
{
    // Between SetText() and the next fit there are no pieces, and so no link to hit.
    if (m_Links.empty() || !m_FittedText)
        return nullptr;
    // The pieces are laid out from the text's corner: with the corner at (20, 50), the pointer at
    // (35, 58) is tested as (15, 8).
    const wxPoint corner = GetTextRect().GetTopLeft();
    return LinkHitTest(wxPoint(pos.x - corner.x, pos.y - corner.y), m_FittedText.get());
}

bool CItemGroupItem::ResetLinks(const LinkItem* keep)
{
    bool changed = false;
    for (const std::unique_ptr<LinkItem>& link : m_Links)
    {
        // A link already NORMAL is no change, so moving over plain text asks for no redraw.
        if (link.get() == keep || link->state == LINK_STATE_NORMAL)
            continue;
        link->state = LINK_STATE_NORMAL;
        changed = true;
    }
    return changed;
}

eEventResult CItemGroupItem::OnMouseMove(wxMouseEvent& event)
{
    if (!m_ItemRect.Contains(event.GetPosition()))
    {
        eEventResult result = CItemGroup::OnMouseMove(event);
        // The arrow is set only when a link really was left. Otherwise every row the pointer is
        // not on would overwrite the cursor chosen by another item.
        if (ResetLinks(nullptr))
        {
            if (m_Window)
                m_Window->SetCursor(wxCURSOR_ARROW, false);
            result = CombineEventResult(result, EVENT_RESULT_REDRAW);
        }
        return result;
    }
    if (m_Links.empty())
        return CItemGroup::OnMouseMove(event);
    eEventResult result = EVENT_RESULT_NONE;
    LinkItem* link = LinkAt(event.GetPosition());
    if (link)
    {
        if (m_Window)
            m_Window->SetCursor(wxCURSOR_HAND, false);
        // A pressed link stays PRESSED while the pointer moves on it; turned to HOVER here, it
        // would no longer be executed by OnLeftUp().
        if (link->state != LINK_STATE_HOVER && link->state != LINK_STATE_PRESSED)
        {
            link->state = LINK_STATE_HOVER;
            result = EVENT_RESULT_REDRAW;
        }
    }
    result = CombineEventResult(result, CItemGroup::OnMouseMove(event));
    // Moving straight from one link to another resets the first but keeps the hand cursor; the
    // arrow returns only when no link is under the pointer.
    if (ResetLinks(link))
    {
        result = CombineEventResult(result, EVENT_RESULT_REDRAW);
        if (!link && m_Window)
            m_Window->SetCursor(wxCURSOR_ARROW, false);
    }
    return result;
}

eEventResult CItemGroupItem::OnLeftDown(wxMouseEvent& event)
{
    if (!m_ItemRect.Contains(event.GetPosition()))
        return EVENT_RESULT_NONE;
    LinkItem* link = LinkAt(event.GetPosition());
    if (link && link->state != LINK_STATE_PRESSED)
    {
        // The press ends here: the children are not told of it.
        link->state = LINK_STATE_PRESSED;
        return EVENT_RESULT_REDRAW;
    }
    return CItemGroup::OnLeftDown(event);
}

eEventResult CItemGroupItem::OnLeftUp(wxMouseEvent& event)
{
    if (!m_ItemRect.Contains(event.GetPosition()))
        return EVENT_RESULT_NONE;
    eEventResult result = EVENT_RESULT_NONE;
    LinkItem* link = LinkAt(event.GetPosition());
    // Executes only a link that was pressed and not left since, because OnMouseMove() resets a
    // link the pointer leaves. The pointer is still on it afterwards, hence HOVER.
    if (link && link->state == LINK_STATE_PRESSED)
    {
        CUtil::ExecuteLink(link);
        link->state = LINK_STATE_HOVER;
        result = EVENT_RESULT_REDRAW;
    }
    return CombineEventResult(result, CItemGroup::OnLeftUp(event));
}

// ---- The link button -----------------------------------------------------------------------------

void CItemGroupItem::AddLinkButton(const wxString& url)
{
    const CConfig& settings = CWindowContext::Get().GetSettings();
    if (!settings.ShowUrlIcons.Get(m_Window ? m_Window->GetSkinName() : wxString(), m_Window ? m_Window->GetID() : wxString()))
        return;
    CItem* existing = nullptr;
    // The assignment inside the condition leaves existing null when no child answers to the ID.
    for (const std::unique_ptr<CItem>& child : m_ContainedItems)
        if ((existing = child->FindID("linkbutton")))
            break;
    if (url.empty())
    {
        // A non-zero padding marks a button added by this method, so with padding 0 an item the
        // skin itself named "linkbutton" is left in place. The button is deleted only after
        // RemoveItem() succeeds; until then the group owns it.
        if (m_RightButtonPadding != 0 && existing && RemoveItem(existing))
        {
            delete existing;
            m_RightButtonPadding = 0;
        }
        return;
    }
    wxString target = url;
    wxString tooltip = url;
    // Two copies are needed, as the target and the tooltip are cleaned with different flags.
    CUtil::CleanText(target, true);
    CUtil::CleanText(tooltip, false);
    // Makes a new Action at each call. It captures target by reference, so it must not outlive
    // this method.
    auto launch = [&target] {
        Action* action = new Action;
        action->function = "Global_LaunchUrl";
        action->originalParameters.Add(target);
        action->parameters.Add(target);
        return action;
    };
    // A button added earlier is updated in place, which keeps the padding and the layout as they
    // are.
    if (CItemButton* button = m_RightButtonPadding != 0 ? dynamic_cast<CItemButton*>(existing) : nullptr)
    {
        button->SetTooltip(tooltip);
        button->SetLeftAction(launch());
        return;
    }
    CItemButton* button = new CItemButton(m_Skin, m_Window);
    button->SetElement("internal.button.globe");
    button->SetX1(wxString::Format("-%i", 15));
    button->SetY1("2");
    button->SetW("16");
    button->SetH("16");
    button->SetOrigin1(ALIGN_TOP_RIGHT);
    button->SetID("linkbutton");
    button->SetTooltip(tooltip);
    button->CopyToRaw();
    button->SetLeftAction(launch());
    AddItem(button);
    // Narrows the text only in a fit made after this call; a text already fitted keeps its line
    // breaks.
    m_RightButtonPadding = c_LinkButtonRoom;
}

/*
 * Shows a group of children through a view of limited height, with a scroll bar at its right. The
 * position is kept in m_Offset.y as the thumb's travel in pixels, and GetScrollOffset converts it
 * to an offset into the contents. Layout measures the contents into m_GroupSize, Draw derives the
 * thumb's rectangle from it, and the mouse handlers test against that last drawn rectangle, move
 * the offset, clamp it and store the result. The children stay in contents coordinates throughout,
 * so drawing and mouse positions are shifted by the scroll offset on their way to them.
 */
#include "Application/Items/ItemGroupScroll.h"

#include <algorithm>

#include "Application/Core/Log.h"
#include "Application/Settings/Config.h"
#include "Application/Skins/ElementBitmap.h"
#include "Application/Skins/ImageTools.h"
#include "Application/Skins/Skin.h"
#include "Application/Windows/WindowContainer.h"
#include "Application/Windows/WindowContext.h"

namespace
{
// a * b / c in integer division, 0 when c is not positive; 64 bits inside, so large contents
// do not overflow.
int MulDiv(int a, int b, int c)
{
    // Also covers a view or contents without a height yet, which would otherwise divide by zero.
    if (c < 1)
        return 0;
    return int(int64_t(a) * b / c);
}
}   // namespace

CItemGroupScroll::CItemGroupScroll(CSkin* pSkin, CWindowContainer* pWindow) : CItemGroup(pSkin, pWindow)
{
    m_UpdateRate = 0;
}

CItemGroupScroll::CItemGroupScroll(const CItemGroupScroll* pSource) : CItemGroup(pSource)
{
    // Set after the base copy, so a duplicate has rate 0 whatever the base took from the source.
    m_UpdateRate = 0;
    if (!pSource)
        return;
    m_Offset = pSource->m_Offset;
    m_StartOffset = pSource->m_StartOffset;
    m_GroupSize = pSource->m_GroupSize;
    m_ThumbRect = pSource->m_ThumbRect;
    m_ScrollBar = pSource->m_ScrollBar;
    m_ThumbState = pSource->m_ThumbState;
    m_ThumbDelta = pSource->m_ThumbDelta;
    m_ThumbDragging = pSource->m_ThumbDragging;
    m_ShrinkToFit = pSource->m_ShrinkToFit;
}

CItemGroupScroll::~CItemGroupScroll() = default;

void CItemGroupScroll::AssignMargins(wxArrayInt& target, const wxArrayInt& margins)
{
    // A list of the wrong length is refused whole; the former margins stay rather than being
    // replaced in part.
    if (margins.size() != 4)
    {
        CLog::WarningArgs("The margins of the scroll group \"%s\" need four values; they stay %s.", m_ID,
                          CUtil::CreateInts(target));
        return;
    }
    target = margins;
}

// ---- Images and position -------------------------------------------------------------------------

bool CItemGroupScroll::GetImages(wxBitmap*& pBar, wxBitmap*& pThumb)
{
    // Both results are set only when both images exist; on failure the caller gets two nulls,
    // never one usable image.
    pBar = pThumb = nullptr;
    // Null for an empty name, a missing skin, an element that is not a bitmap and a bitmap without
    // frame 0 alike.
    auto frameZero = [this](const wxString& id) -> wxBitmap* {
        CElementBitmap* element = m_Skin && !id.empty() ? dynamic_cast<CElementBitmap*>(m_Skin->GetElement(id)) : nullptr;
        return element && element->HasBitmap(0) ? element->GetBitmap(0) : nullptr;
    };
    wxBitmap* bar = frameZero(m_ScrollBar.barElement);
    if (!bar)
    {
        CLog::Message("Bar image is missing or incorrect type.");
        return false;
    }
    wxBitmap* thumb = frameZero(m_ScrollBar.thumbElement);
    if (!thumb)
    {
        CLog::Message("Thumb image is missing or incorrect type.");
        return false;
    }
    pBar = bar;
    pThumb = thumb;
    return true;
}

bool CItemGroupScroll::ThumbAboveItsShare() const
{
    // The share is view * view / contents: a view of 100 over 2000 gives 5, so a thumb 20 high is
    // above it. The first two tests also keep the divisors of the callers positive: contents less
    // view, and view less thumb.
    const int view = ViewHeight(), thumb = m_ThumbRect.height;
    return ContentHeight() > view && thumb < view && thumb > MulDiv(view, view, ContentHeight());
}

int CItemGroupScroll::GetScrollOffset() const
{
    // A thumb kept taller than its share of the bar (long contents) travels less than the
    // view: its last place still shows the contents' end.
    if (ThumbAboveItsShare())
        return MulDiv(m_Offset.y, ContentHeight() - ViewHeight(), ViewHeight() - m_ThumbRect.height);
    // With a view of 100, contents of 400 and a thumb of 25, the last place 75 gives 75 * 400 /
    // 100 = 300, exactly the contents' end. With contents of 2000 and a thumb of 20, this formula
    // would stop at 1600; the branch above gives 80 * 1900 / 80 = 1900.
    return MulDiv(m_Offset.y, ContentHeight(), ViewHeight());
}

void CItemGroupScroll::SetScrollOffset(int pos, bool bStorePos)
{
    // Stored as asked for, before the clamping to the present contents.
    if (bStorePos)
        StoreSetting(m_Window, pos);
    // Not below 0, since std::clamp needs its lower bound to be no greater than its upper one.
    const int last = std::max(0, ContentHeight() - ViewHeight());
    pos = std::clamp(pos, 0, last);
    // Must choose the same branch as GetScrollOffset(), whose inverse this is. For a view of 100,
    // contents of 2000 and a thumb of 20, pos 950 gives 80 * 950 / 1900 = 40, which converts back
    // to 950. Division truncates, so most positions come back a little smaller: pos 10 gives 0.
    if (ThumbAboveItsShare())
        m_Offset.y = MulDiv(ViewHeight() - m_ThumbRect.height, pos, last);
    else
        m_Offset.y = MulDiv(ViewHeight(), pos, ContentHeight());
}

void CItemGroupScroll::ClampOffset()
{
    // The thumb travels from 0 to the view less its own height: in a view of 100, a thumb of 25
    // asked to go to 120 stops at 75.
    m_Offset.y = std::max(0, m_Offset.y);
    m_Offset.y = std::min(m_Offset.y, ViewHeight() - m_ThumbRect.height);
}

void CItemGroupScroll::StoreSetting(CWindowContainer* pWindow, int pos)
{
    CConfig* config = CWindowContext::Get().GetConfig();
    if (!config || !pWindow)
        return;
    // The key is the skin and the window, not the group: scroll groups in the same window share
    // one stored position.
    config->ScrollGroupPosition.Set(pWindow->GetSkinName(), pWindow->GetID(), pos);
    config->Save(false);
}

void CItemGroupScroll::StorePosition()
{
    // Without a view height the offset computes to 0, and storing it would overwrite the saved
    // position. What is stored is the contents offset, the unit SetScrollOffset() takes, not the
    // thumb's travel.
    if (ViewHeight() > 0)
        StoreSetting(m_Window, GetScrollOffset());
}

// ---- Layout --------------------------------------------------------------------------------------

int CItemGroupScroll::CalculateX(int areaWidth, CItem* pPreviousItem)
{
    // Goes past CItemGroup: the children are laid out from CalculateY(), where the width left
    // beside the bar is worked out.
    return CItem::CalculateX(areaWidth, pPreviousItem);
}

int CItemGroupScroll::CalculateY(int areaHeight, CItem* pPreviousItem)
{
    const int result = CItem::CalculateY(areaHeight, pPreviousItem);
    ItemPosition& p = m_Position;
    // The view's size has to be known before the contents can be measured; until then the base's
    // answer stands.
    if (!p.ok[ItemPosition::Y1] || !p.ok[ItemPosition::Y2])
        return result;
    m_GroupSize = wxSize(-1, -1);
    const int width = int(p.value[ItemPosition::X2] - p.value[ItemPosition::X1]);
    const int height = int(p.value[ItemPosition::Y2] - p.value[ItemPosition::Y1]);
    const int contents = CalculateContentsSize(wxSize(width, height));
    // Contents of 120 in a height of 300 with Y1 at 10 set H to 120 and Y2 to 130. Taller contents
    // leave the size alone and scroll.
    if (m_ShrinkToFit && contents < height)
    {
        p.value[ItemPosition::H] = contents;
        p.value[ItemPosition::Y2] = p.value[ItemPosition::Y1] + contents;
    }
    // Not result: shrinking may have moved the bottom edge since.
    return int(p.value[ItemPosition::Y2]);
}

int CItemGroupScroll::CalculateContentsSize(const wxSize& size)
{
    wxBitmap* bar = nullptr;
    wxBitmap* thumb = nullptr;
    // A width of 0 means none was given: the wider image decides and the value is kept, so it is
    // found once. With an image missing it stays 0 and the children get the full width.
    if (m_ScrollBar.width == 0 && GetImages(bar, thumb))
        m_ScrollBar.width = std::max(thumb->GetWidth(), bar->GetWidth());
    // The bar's strip is kept free even when the bar turns out not to be shown, so the children's
    // width does not depend on their height.
    const int width = size.x - m_ScrollBar.width;
    // Stays -1 when there is no child or none has a bottom edge at 0 or below it, which is how the
    // fallback further down is chosen.
    int height = -1;
    CItem* previous = nullptr;
    for (const std::unique_ptr<CItem>& child : m_ContainedItems)
    {
        child->CalculateX(width, previous);
        int bottom = child->CalculateY(-1, previous);
        // A child resolved by an earlier pass of the same layout answers 0 (the window runs
        // its vertical pass twice); its resolved bottom edge still counts.
        const ItemPosition& place = child->GetPosition();
        if (place.ok[ItemPosition::Y2])
            bottom = std::max(bottom, int(place.value[ItemPosition::Y2]));
        height = std::max(height, bottom);
        previous = child.get();
    }
    if (height < 0)
    {
        CLog::WarningArgs("ScrollGroup \"%s\" doesn't have any height. Using the default value.", m_ID);
        height = size.y;
    }
    // Contents are at least 1 high, because positions are scaled by dividing by this height.
    if (height == 0)
        height = 1;
    previous = nullptr;
    for (const std::unique_ptr<CItem>& child : m_ContainedItems)
    {
        // The second pass is for children placed in relation to the area's height, which the first
        // pass had to give as -1.
        child->CalculateY(height, previous);
        previous = child.get();
    }
    m_GroupSize = wxSize(width, height);
    return height;
}

void CItemGroupScroll::UpdateContentHeight()
{
    // Reads the bottoms already resolved and lays nothing out anew. Children without a resolved
    // bottom are skipped.
    int height = 1;
    for (const std::unique_ptr<CItem>& child : m_ContainedItems)
    {
        const ItemPosition& place = child->GetPosition();
        if (place.ok[ItemPosition::Y2])
            height = std::max(height, int(place.value[ItemPosition::Y2]));
    }
    // The thumb stays: the content offset moves by the contents' change in proportion, little
    // for a list whose rows came out a few pixels off their estimates.
    m_GroupSize.y = std::max(height, ViewHeight());
}

void CItemGroupScroll::Initialize(const wxSize& size)
{
    // Not CItemGroup's version: the children must be initialized with the size of the contents,
    // not with that of the view. The base call comes first, as the view's height is used right
    // after it.
    CItem::Initialize(size);
    m_GroupSize.y = std::max(m_GroupSize.y, ViewHeight());
    for (const std::unique_ptr<CItem>& child : m_ContainedItems)
        child->Initialize(m_GroupSize);
}

// ---- Drawing -------------------------------------------------------------------------------------

wxRect CItemGroupScroll::Draw(wxBitmap& destBitmap)
{
    const int view = ViewHeight();
    // The children learn what of them is in view first (a list makes the rows it shows); a
    // child whose height changed for it, and so the view's place in the contents, hears of the
    // new view, a few times at most.
    constexpr int c_ViewPasses = 4;
    for (const std::unique_ptr<CItem>& child : m_ContainedItems)
        for (int pass = 0; pass < c_ViewPasses; ++pass)
        {
            // Worked out anew in each pass, because a child that changed its height may have
            // changed the scroll offset too. At offset 200 a child at y 50 is told 150 to 250 for
            // a view of 100.
            const int top = GetScrollOffset() - child->GetItemRect().y;
            if (!child->SetViewedPart(top, top + view))
                break;
        }
    const bool barShown = m_ScrollBar.showAlways || view < ContentHeight();
    wxBitmap* bar = nullptr;
    wxBitmap* thumb = nullptr;
    // When the bar is due but an image is missing, nothing of the bar is drawn and the offset is
    // kept, so the contents still scroll by the wheel. The offset returns to 0 only when no bar is
    // due.
    const bool images = barShown && GetImages(bar, thumb);
    wxRect barRect;
    if (images)
    {
        // Bar and thumb are each centred in the strip: a bar 10 wide in a strip of 16 starts 8 - 5
        // = 3 pixels in.
        const int strip = m_ItemRect.x + m_ItemRect.width - m_ScrollBar.width;
        barRect = wxRect(strip + (m_ScrollBar.width / 2 - bar->GetWidth() / 2), m_ItemRect.y, bar->GetWidth(), view);
        // A view of 100 over contents of 400 gives 25. Over 2000 it gives 5, which is raised to
        // the thumb image's height but never beyond the view.
        int thumbHeight = ContentHeight() > 0 ? MulDiv(view, view, ContentHeight()) : view;
        thumbHeight = std::min(std::max(thumbHeight, thumb->GetHeight()), view);
        // Contents that shrank or a thumb that grew may leave the offset too large; it is pulled
        // back so that the thumb ends within the bar.
        if (m_Offset.y + thumbHeight > view)
            m_Offset.y = std::max(0, view - thumbHeight);
        m_ThumbRect = wxRect(strip + (m_ScrollBar.width / 2 - thumb->GetWidth() / 2), m_ItemRect.y + m_Offset.y,
                             thumb->GetWidth(), thumbHeight);
    }
    else if (!barShown)
        m_Offset.y = 0;

    // Within an outer clip (a scroll group in a scroll group) the children stay inside both;
    // an empty clip would mean no clipping at all, so nothing is drawn then.
    const wxRect outerClip = CImageTools::GetClipRect();
    wxRect clip = m_ItemRect;
    if (!outerClip.IsEmpty())
        clip.Intersect(outerClip);
    if (!clip.IsEmpty())
    {
        CImageTools::SetClipRect(clip);
        // The children's rectangles do not move; the offset is applied while drawing only, and
        // ForChildren() makes up for it on input.
        DrawChildren(destBitmap, GetScrollOffset());
        CImageTools::SetClipRect(outerClip);
    }

    // Drawn after the children and outside the group's own clip, so the bar lies on top of them,
    // and the thumb on top of the bar.
    if (images)
    {
        DrawBitmap(bar, ALIGN_TOP_LEFT, m_ScrollBar.barScaling, m_ScrollBar.barMargins, destBitmap, barRect, 0);
        DrawBitmap(thumb, ALIGN_TOP_LEFT, m_ScrollBar.thumbScaling, m_ScrollBar.thumbMargins, destBitmap, m_ThumbRect, 0);
    }
    return m_ItemRect;
}

// ---- Input ---------------------------------------------------------------------------------------

wxMouseEvent CItemGroupScroll::ForChildren(const wxMouseEvent& event) const
{
    // Works on a copy, so the handlers can go on using the unshifted event. At offset 200 a
    // pointer at y 30 reaches the children as 230.
    wxMouseEvent moved(event);
    moved.m_y += GetScrollOffset();
    return moved;
}

eEventResult CItemGroupScroll::OnMouseWheel(wxMouseEvent& event)
{
    if (ViewHeight() >= ContentHeight())
        return EVENT_RESULT_NONE;
    const CConfig& settings = CWindowContext::Get().GetSettings();
    // The step is in pixels of thumb travel: with a view of 100 over 400, a step of 5 moves the
    // contents by 20. At least 1, so a setting of 0 still scrolls.
    const int step = std::max(
        1, settings.ListWheelScroll.Get(m_Window ? m_Window->GetSkinName() : wxString(), m_Window ? m_Window->GetID() : wxString()));
    m_Offset.y += event.GetWheelRotation() > 0 ? -step : step;
    ClampOffset();
    StorePosition();
    return EVENT_RESULT_REDRAW;
}

eEventResult CItemGroupScroll::OnMouseMove(wxMouseEvent& event)
{
    eEventResult result = EVENT_RESULT_NONE;
    // The button is tested too: a drag whose release never arrived ends here instead of following
    // the pointer.
    if (m_ThumbDragging && event.LeftIsDown())
    {
        const int before = m_Offset.y;
        // Measured from where the drag began, not from the last move, so overshooting an end loses
        // nothing. From offset 10, pressed at y 60 and now at 90, the thumb goes to 40.
        m_Offset.y = m_StartOffset.y + (event.GetY() - m_ThumbDelta.y);
        ClampOffset();
        // No redraw and no saving of the configuration while the thumb rests, for example against
        // an end.
        if (m_Offset.y == before)
            return EVENT_RESULT_OVER_ITEM;
        if (ViewHeight() > 0)
        {
            StorePosition();
            return EVENT_RESULT_REDRAW;
        }
    }
    else if (m_ThumbRect.Contains(event.GetPosition()))
    {
        // Also takes the thumb out of its DOWN state once a drag is over.
        if (m_ThumbState != BUTTON_STATE_HOVER)
        {
            m_ThumbState = BUTTON_STATE_HOVER;
            return EVENT_RESULT_REDRAW;
        }
        result = EVENT_RESULT_OVER_ITEM;
    }
    else if (m_ThumbState != BUTTON_STATE_NORMAL)
    {
        m_ThumbState = BUTTON_STATE_NORMAL;
        result = EVENT_RESULT_REDRAW;
    }
    wxMouseEvent moved = ForChildren(event);
    return CombineEventResult(result, CItemGroup::OnMouseMove(moved));
}

eEventResult CItemGroupScroll::OnLeftDown(wxMouseEvent& event)
{
    const wxPoint pos = event.GetPosition();
    if (m_ThumbRect.Contains(pos))
    {
        // With the mouse captured, the drag goes on when the pointer leaves the window; OnLeftUp()
        // gives it back.
        if (m_Window)
            m_Window->CaptureMouse();
        m_StartOffset = m_Offset;
        m_ThumbDelta = pos;
        m_ThumbDragging = true;
        m_ThumbState = BUTTON_STATE_DOWN;
        return EVENT_RESULT_REDRAW;
    }
    // The bar's whole height at the thumb's width. A press beside the thumb centres it on the
    // pointer: at y 100, with a thumb of 30 and the group at y 20, the offset becomes 100 - 15 -
    // 20 = 65.
    const wxRect strip(m_ThumbRect.x, m_ItemRect.y, m_ThumbRect.width, ViewHeight());
    if (strip.Contains(pos) && ViewHeight() > 0)
    {
        m_Offset.y = pos.y - m_ThumbRect.height / 2 - m_ItemRect.y;
        ClampOffset();
        StorePosition();
        return EVENT_RESULT_REDRAW;
    }
    wxMouseEvent moved = ForChildren(event);
    return CItemGroup::OnLeftDown(moved);
}

eEventResult CItemGroupScroll::OnLeftUp(wxMouseEvent& event)
{
    // wxWidgets does not allow a release by a window that holds no capture, and presses outside
    // the thumb take none.
    if (m_Window && m_Window->HasCapture())
        m_Window->ReleaseMouse();
    // Cleared before OnMouseMove(), which would otherwise treat the release as part of the drag
    // and leave the thumb DOWN. It gets the original event because it shifts the position for the
    // children itself.
    m_ThumbDragging = false;
    const eEventResult own = OnMouseMove(event);
    wxMouseEvent moved = ForChildren(event);
    return CombineEventResult(own, CItemGroup::OnLeftUp(moved));
}

eEventResult CItemGroupScroll::OnLeftDoubleClick(wxMouseEvent& event)
{
    wxMouseEvent moved = ForChildren(event);
    return CItemGroup::OnLeftDoubleClick(moved);
}

wxMenu* CItemGroupScroll::GetContextMenu(const wxPoint& pos, wxString& strTitle)
{
    return CItemGroup::GetContextMenu(wxPoint(pos.x, pos.y + GetScrollOffset()), strTitle);
}

TooltipClient* CItemGroupScroll::GetToolTip(const wxPoint& pos)
{
    // Children scrolled out of sight still have rectangles. In a view from y 20 to 120 at offset
    // 200, a pointer at y 150 would be looked up at 350 and could find a hidden one.
    if (pos.y < m_ItemRect.y || pos.y > m_ItemRect.y + m_ItemRect.height)
        return nullptr;
    return CItemGroup::GetToolTip(wxPoint(pos.x, pos.y + GetScrollOffset()));
}

// ---- Attributes ----------------------------------------------------------------------------------

void CItemGroupScroll::Set(const wxString& strField, const wxString& strValue)
{
    // Lower case makes the names case-insensitive. Both spellings of the show-always name are
    // accepted here and in BarLook::Get(), so the two lists have to be kept in step.
    const wxString key = strField.Lower();
    if (key == "showscrollbaralways" || key == "showscrollbaraways")
        m_ScrollBar.showAlways = ReadInt(strValue) != 0;
    else if (key == "shrinktofit")
        m_ShrinkToFit = ReadInt(strValue) != 0;
    else if (key == "scrollbarwidth")
        m_ScrollBar.width = ReadInt(strValue);
    else if (key == "barelement")
        m_ScrollBar.barElement = strValue;
    else if (key == "barscaling")
        m_ScrollBar.barScaling = CUtil::ParseScaling(strValue);
    else if (key == "barmargins")
        AssignMargins(m_ScrollBar.barMargins, CUtil::ParseInts(strValue, L','));
    else if (key == "thumbelement")
        m_ScrollBar.thumbElement = strValue;
    else if (key == "thumbscaling")
        m_ScrollBar.thumbScaling = CUtil::ParseScaling(strValue);
    else if (key == "thumbmargins")
        AssignMargins(m_ScrollBar.thumbMargins, CUtil::ParseInts(strValue, L','));
    else
        CItem::Set(strField, strValue);
}

// Expects the key in lower case. False means the name is none of the bar's and value is untouched,
// so the caller can go on to other attributes. The width may be the one measured from the images
// during layout.
bool CItemGroupScroll::BarLook::Get(const wxString& key, wxString& value) const
{
    if (key == "showscrollbaralways" || key == "showscrollbaraways")
        value = wxString::Format("%i", showAlways ? 1 : 0);
    else if (key == "scrollbarwidth")
        value = wxString::Format("%i", width);
    else if (key == "barelement")
        value = barElement;
    else if (key == "barscaling")
        value = CUtil::CreateScaling(barScaling);
    else if (key == "barmargins")
        value = CUtil::CreateInts(barMargins);
    else if (key == "thumbelement")
        value = thumbElement;
    else if (key == "thumbscaling")
        value = CUtil::CreateScaling(thumbScaling);
    else if (key == "thumbmargins")
        value = CUtil::CreateInts(thumbMargins);
    else
        return false;
    return true;
}

wxString CItemGroupScroll::Get(const wxString& strField)
{
    const wxString key = strField.Lower();
    wxString value;
    if (m_ScrollBar.Get(key, value))
        return value;
    if (key == "shrinktofit")
        return wxString::Format("%i", m_ShrinkToFit ? 1 : 0);
    return CItem::Get(strField);
}

/*
 * Passes each item operation on to the children in their stored order, with the group's own part,
 * where there is one, done first. Layout hands the children the group's size, and drawing and
 * input shift each child's rectangle for the length of one call. Answers are merged in one of two
 * ways: event results are combined over the children asked, while searches such as GetToolTip and
 * FindID stop at the first hit. Children enter through AppendChild, which sets their parent.
 */
#include "Application/Items/ItemGroup.h"

#include <algorithm>

#include "Application/Settings/Config.h"
#include "Application/Skins/ImageTools.h"
#include "Application/Windows/WindowContainer.h"
#include "Application/Windows/WindowContext.h"

CItemGroup::CItemGroup(CSkin* pSkin, CWindowContainer* pWindow) : CItem(pSkin, pWindow)
{
}

CItemGroup::CItemGroup(const CItemGroup* pSource) : CItem(pSource)
{
    if (!pSource)
        return;
    // While this constructor runs, the virtual call resolves to CItemGroup::AddItem even when a
    // derived group is being built. The duplicates therefore always land in m_ContainedItems,
    // whatever AddItem does in the derived class.
    for (const std::unique_ptr<CItem>& child : pSource->m_ContainedItems)
        AddItem(child->Duplicate());
}

CItemGroup::~CItemGroup()
{
    // The children go before the base clears the group's own tooltips.
    m_ContainedItems.clear();
}

// ---- Children ----------------------------------------------------------------------------------

void CItemGroup::AppendChild(CItem* pItem)
{
    // Null is ignored, so the loops over the children can use each pointer unchecked. The item
    // must not be owned elsewhere, since the group will delete it.
    if (!pItem)
        return;
    pItem->SetParent(this);
    m_ContainedItems.emplace_back(pItem);
}

void CItemGroup::AddItem(CItem* pItem)
{
    AppendChild(pItem);
}

bool CItemGroup::RemoveItem(CItem* pItem)
{
    auto found = std::find_if(m_ContainedItems.begin(), m_ContainedItems.end(),
                              [pItem](const std::unique_ptr<CItem>& child) { return child.get() == pItem; });
    if (found == m_ContainedItems.end())
        return false;
    // The pointer is released before the erase, which would otherwise delete the item that the
    // caller is about to receive.
    found->release();
    m_ContainedItems.erase(found);
    pItem->SetParent(nullptr);
    return true;
}

void CItemGroup::DeleteAllItems()
{
    // Deletes the children, so pointers to them held elsewhere become invalid.
    m_ContainedItems.clear();
}

// ---- Layout ------------------------------------------------------------------------------------

void CItemGroup::Create(bool bRecalculate)
{
    CItem::Create(bRecalculate);
    for (const std::unique_ptr<CItem>& child : m_ContainedItems)
        child->Create(bRecalculate);
}

int CItemGroup::CalculateWidth()
{
    const int width = CItem::CalculateWidth();
    // The children are asked for the sake of their own calculation; their results are dropped, so
    // they do not widen the group.
    for (const std::unique_ptr<CItem>& child : m_ContainedItems)
        child->CalculateWidth();
    return width;
}

int CItemGroup::CalculateHeight()
{
    const int height = CItem::CalculateHeight();
    for (const std::unique_ptr<CItem>& child : m_ContainedItems)
        child->CalculateHeight();
    return height;
}

void CItemGroup::LayOutChildren(int first, int (CItem::*calculate)(int, CItem*))
{
    const ItemPosition& p = m_Position;
    // The index two past the first edge is the opposite edge on the same axis (X1 to X2, Y1 to
    // Y2), so this relies on the order of the indices in ItemPosition. While either edge is
    // unresolved the children are not laid out at all.
    if (!p.ok[first] || !p.ok[first + 2])
        return;
    // Edges at 10 and 110 give the children an area of 100, whatever the group's own place is. The
    // first child gets a null previous item.
    const int size = int(p.value[first + 2] - p.value[first]);
    CItem* previous = nullptr;
    for (const std::unique_ptr<CItem>& child : m_ContainedItems)
    {
        (child.get()->*calculate)(size, previous);
        previous = child.get();
    }
}

int CItemGroup::CalculateX(int areaWidth, CItem* pPreviousItem)
{
    // The group's own edges come first, because LayOutChildren reads them from m_Position. The
    // member pointer passed on names a virtual method, so a child that is itself a group runs its
    // override and lays out its own children in turn.
    const int result = CItem::CalculateX(areaWidth, pPreviousItem);
    LayOutChildren(ItemPosition::X1, &CItem::CalculateX);
    return result;
}

int CItemGroup::CalculateY(int areaHeight, CItem* pPreviousItem)
{
    const int result = CItem::CalculateY(areaHeight, pPreviousItem);
    LayOutChildren(ItemPosition::Y1, &CItem::CalculateY);
    return result;
}

void CItemGroup::Initialize(const wxSize& size)
{
    CItem::Initialize(size);
    // The children get the size of the group's rectangle, not the size passed in, and it is read
    // only after the base has run.
    for (const std::unique_ptr<CItem>& child : m_ContainedItems)
        child->Initialize(m_ItemRect.GetSize());
}

void CItemGroup::SetWindow(CWindowContainer* pWindow)
{
    CItem::SetWindow(pWindow);
    for (const std::unique_ptr<CItem>& child : m_ContainedItems)
        child->SetWindow(pWindow);
}

// ---- Drawing -----------------------------------------------------------------------------------

void CItemGroup::DrawChildren(wxBitmap& destBitmap, int offset)
{
    const bool outline =
        m_Window && CWindowContext::Get().GetSettings().AddSkinRectangles.Get(m_Window->GetSkinName(), m_Window->GetID());
    for (const std::unique_ptr<CItem>& child : m_ContainedItems)
    {
        if (!child->IsVisible())
            continue;
        // The shift lasts until the end of this pass of the loop, so the outline below still sees
        // the child's rectangle in window coordinates.
        CItemRectOffset shift(this, child.get(), offset);
        const wxRect drawn = child->Draw(destBitmap);
        if (outline)
        {
            // The darker frame shows the area the child reported as drawn, the brighter one its
            // layout rectangle. The brighter is drawn last and covers the darker where they
            // coincide.
            CImageTools::AddRectangle(drawn, wxColour(128, 0, 128, 255), destBitmap);
            CImageTools::AddRectangle(child->GetItemRect(), wxColour(255, 0, 255, 255), destBitmap);
        }
    }
}

wxRect CItemGroup::Draw(wxBitmap& destBitmap)
{
    DrawChildren(destBitmap, 0);
    return m_ItemRect;
}

// ---- Input -------------------------------------------------------------------------------------

eEventResult CItemGroup::OnMouseMove(wxMouseEvent& event)
{
    // Every visible child gets the event, even outside its rectangle or after another child has
    // reacted, so a child has to test the position itself.
    return ForVisibleChildren([&event](CItem* child) { return child->OnMouseMove(event); });
}

eEventResult CItemGroup::OnLeftDown(wxMouseEvent& event)
{
    return ForVisibleChildren([&event](CItem* child) { return child->OnLeftDown(event); });
}

eEventResult CItemGroup::OnLeftUp(wxMouseEvent& event)
{
    return ForVisibleChildren([&event](CItem* child) { return child->OnLeftUp(event); });
}

eEventResult CItemGroup::OnRightDown(wxMouseEvent& event)
{
    return ForVisibleChildren([&event](CItem* child) { return child->OnRightDown(event); });
}

eEventResult CItemGroup::OnRightUp(wxMouseEvent& event)
{
    return ForVisibleChildren([&event](CItem* child) { return child->OnRightUp(event); });
}

eEventResult CItemGroup::OnKeyUp(wxKeyEvent& event)
{
    return ForVisibleChildren([&event](CItem* child) { return child->OnKeyUp(event); });
}

eEventResult CItemGroup::OnLeftDoubleClick(wxMouseEvent& event)
{
    return ForChildrenAt(event.GetPosition(), [&event](CItem* child) { return child->OnLeftDoubleClick(event); });
}

eEventResult CItemGroup::OnMouseWheel(wxMouseEvent& event)
{
    return ForChildrenAt(event.GetPosition(), [&event](CItem* child) { return child->OnMouseWheel(event); });
}

eEventResult CItemGroup::OnTimer()
{
    // No rectangle is shifted here, so a child sees its rectangle relative to the group during a
    // timer call, unlike during input.
    eEventResult result = EVENT_RESULT_NONE;
    for (const std::unique_ptr<CItem>& child : m_ContainedItems)
        result = CombineEventResult(result, child->OnTimer());
    return result;
}

wxMenu* CItemGroup::GetContextMenu(const wxPoint& pos, wxString& strTitle)
{
    for (const std::unique_ptr<CItem>& child : m_ContainedItems)
    {
        // The shift comes before the test because pos is in window coordinates. A child without a
        // menu passes the question on to the next; where children overlap, the one added first is
        // asked first.
        CItemRectOffset shift(this, child.get(), 0);
        if (!child->GetItemRect().Contains(pos))
            continue;
        if (wxMenu* menu = child->GetContextMenu(pos, strTitle))
            return menu;
    }
    return nullptr;
}

// ---- Tooltips and questions ----------------------------------------------------------------------

void CItemGroup::AddTooltips()
{
    for (const std::unique_ptr<CItem>& child : m_ContainedItems)
        child->AddTooltips();
}

void CItemGroup::ClearTooltips()
{
    for (const std::unique_ptr<CItem>& child : m_ContainedItems)
        child->ClearTooltips();
}

void CItemGroup::AddStandardTooltip()
{
    for (const std::unique_ptr<CItem>& child : m_ContainedItems)
        child->AddStandardTooltip();
}

TooltipClient* CItemGroup::GetToolTip(const wxPoint& pos)
{
    // With the group at (50,40), the point (60,45) becomes (10,5) for the children. A nested group
    // subtracts its own corner again.
    const wxPoint inside(pos.x - m_ItemRect.x, pos.y - m_ItemRect.y);
    for (const std::unique_ptr<CItem>& child : m_ContainedItems)
        if (TooltipClient* client = child->GetToolTip(inside))
            return client;
    return nullptr;
}

CItem* CItemGroup::FindID(const wxString& strID)
{
    if (strID == m_ID)
        return this;
    for (const std::unique_ptr<CItem>& child : m_ContainedItems)
        if (CItem* found = child->FindID(strID))
            return found;
    return nullptr;
}

eSmartHideStatus CItemGroup::GetSmartHideStatus()
{
    // A single "no" decides at once, and a "yes" outweighs any number of "don't care" answers:
    // don't care, yes, no gives no. An empty group does not care.
    eSmartHideStatus status = SMART_HIDE_DONT_CARE;
    for (const std::unique_ptr<CItem>& child : m_ContainedItems)
    {
        const eSmartHideStatus answer = child->GetSmartHideStatus();
        if (answer == SMART_HIDE_NO)
            return SMART_HIDE_NO;
        if (answer == SMART_HIDE_YES)
            status = SMART_HIDE_YES;
    }
    return status;
}

bool CItemGroup::RedrawOnMonthChange()
{
    // One child that needs the redraw is enough; an empty group needs none.
    for (const std::unique_ptr<CItem>& child : m_ContainedItems)
        if (child->RedrawOnMonthChange())
            return true;
    return false;
}

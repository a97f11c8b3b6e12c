#pragma once
// CItemGroup: an item that holds other items. The children are laid out inside the group's
// rectangle (their origins measure from the group's edges), drawn in the order they were
// added (later ones over earlier ones) and given every operation of the item interface in
// that order.
//
// Coordinates: a child's rectangle is relative to the group's top-left corner. For the length
// of each call that works in window coordinates (drawing, pointer and key input, context
// menus) the child's rectangle is shifted into the window with CItemRectOffset and given back
// afterwards, so pointer events reach children exactly as the window delivered them. Tooltip
// areas stay relative to the group: GetToolTip moves the point instead. Nested groups repeat
// this at each level. A derived group may draw its children scrolled (DrawChildren).
//
// Ownership: the group owns its children; RemoveItem hands one back to the caller.
// GUI thread only.

#include <memory>
#include <vector>

#include "Application/Items/Item.h"

typedef std::vector<std::unique_ptr<CItem>> CItemArray;

class CItemGroup : public CItem
{
public:
    CItemGroup(CSkin* pSkin, CWindowContainer* pWindow);
    // The item attributes and a duplicate of each child, whose parent is the new group.
    explicit CItemGroup(const CItemGroup* pSource);
    ~CItemGroup() override;

    CItem* Duplicate() override { return new CItemGroup(this); }
    void Create(bool bRecalculate) override;
    int CalculateWidth() override;
    int CalculateHeight() override;
    // The group's own corners, then, once both of its edges are resolved, the children against
    // the group's width (height) with the child before each as its previous item.
    int CalculateX(int areaWidth, CItem* pPreviousItem) override;
    int CalculateY(int areaHeight, CItem* pPreviousItem) override;
    void Initialize(const wxSize& size) override;
    void AddTooltips() override;
    void ClearTooltips() override;
    TooltipClient* GetToolTip(const wxPoint& pos) override;
    // Every visible child, shifted; the group's own rectangle.
    wxRect Draw(wxBitmap& destBitmap) override;
    eEventResult OnMouseMove(wxMouseEvent& event) override;
    eEventResult OnLeftDown(wxMouseEvent& event) override;
    eEventResult OnLeftUp(wxMouseEvent& event) override;
    // Only the visible children under the pointer receive double clicks and wheel turns.
    eEventResult OnLeftDoubleClick(wxMouseEvent& event) override;
    eEventResult OnRightDown(wxMouseEvent& event) override;
    eEventResult OnRightUp(wxMouseEvent& event) override;
    eEventResult OnMouseWheel(wxMouseEvent& event) override;
    eEventResult OnKeyUp(wxKeyEvent& event) override;
    // Every child, visible or not.
    eEventResult OnTimer() override;
    // The first menu of a child (visible or not) whose shifted rectangle holds the point.
    wxMenu* GetContextMenu(const wxPoint& pos, wxString& strTitle) override;
    void SetWindow(CWindowContainer* pWindow) override;
    // The group itself, else the first child that finds the id (depth first).
    CItem* FindID(const wxString& strID) override;
    eSmartHideStatus GetSmartHideStatus() override;
    void AddStandardTooltip() override;
    bool RedrawOnMonthChange() override;

    // Takes the child over: its parent becomes the group and it is appended.
    virtual void AddItem(CItem* pItem);
    // Hands the child back to the caller (its parent cleared); false when it is not a child.
    [[nodiscard]] virtual bool RemoveItem(CItem* pItem);
    void DeleteAllItems();
    CItemArray& GetContainedItems() { return m_ContainedItems; }
    const CItemArray& GetContainedItems() const { return m_ContainedItems; }

protected:
    // Draws every visible child shifted by the group's corner less the offset (a scroll
    // offset), framing each with the skin rectangles when AddSkinRectangles is on.
    void DrawChildren(wxBitmap& destBitmap, int offset);
    // Calls handler on every visible child, shifted; the results combined.
    template <typename Handler> eEventResult ForVisibleChildren(Handler handler);
    // The same for the visible children whose shifted rectangle holds the point.
    template <typename Handler> eEventResult ForChildrenAt(const wxPoint& pos, Handler handler);
    // Once both edges of the axis (first: x1 or y1) are resolved, runs calculate on every
    // child against the group's size on it, the child before each as its previous item.
    void LayOutChildren(int first, int (CItem::*calculate)(int, CItem*));
    // Appends without anything else: copy groups put their generated copies here.
    void AppendChild(CItem* pItem);

    CItemArray m_ContainedItems;   // owned, in the order of addition
};

template <typename Handler> eEventResult CItemGroup::ForVisibleChildren(Handler handler)
{
    eEventResult result = EVENT_RESULT_NONE;
    for (const std::unique_ptr<CItem>& child : m_ContainedItems)
    {
        if (!child->IsVisible())
            continue;
        CItemRectOffset shift(this, child.get(), 0);
        result = CombineEventResult(result, handler(child.get()));
    }
    return result;
}

template <typename Handler> eEventResult CItemGroup::ForChildrenAt(const wxPoint& pos, Handler handler)
{
    eEventResult result = EVENT_RESULT_NONE;
    for (const std::unique_ptr<CItem>& child : m_ContainedItems)
    {
        if (!child->IsVisible())
            continue;
        CItemRectOffset shift(this, child.get(), 0);
        if (child->GetItemRect().Contains(pos))
            result = CombineEventResult(result, handler(child.get()));
    }
    return result;
}

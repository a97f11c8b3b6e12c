#pragma once
// CItemGroupScroll: a group whose children form a column of contents taller than the group,
// seen through the group's rectangle (the view) with a vertical scroll bar along its right
// edge. The wheel, a thumb drag or a click on the bar scrolls it.
//
// Geometry: the scroll position is kept as the thumb's distance from the top of the bar, in
// view pixels (m_Offset.y). The matching distance in the contents, the content offset, is
// that distance times the content height divided by the view height (integer division). The
// thumb is view height * view height / content height high (at least its image, at most the
// view); when its image holds it taller than that, the thumb's travel (view less thumb) maps
// onto the content offsets 0 ... content less view instead, so its last place shows the end. Children are drawn shifted up by the content offset; pointer events reach them moved
// down by it instead, against rectangles shifted by the group's corner only, so both agree.
//
// Every scroll the user makes is remembered in the window's ScrollGroupPosition setting (one
// value per window, shared by its scroll groups), counting a pending save only.
//
// A view or contents of height 0 neither divides by zero nor scrolls. GUI thread only.

#include "Application/Items/ItemButton.h"   // eButtonState
#include "Application/Items/ItemGroup.h"

class CItemGroupScroll : public CItemGroup
{
public:
    // The scroll bar as the skin draws it; the schedule keeps one for the group of its hours.
    struct BarLook
    {
        int width = 0;   // 0: the wider of the bar and thumb images
        wxString barElement;
        wxArrayInt barMargins = wxArrayInt(4, 0);
        eScaling barScaling = SCALING_STRETCH;
        wxString thumbElement;
        wxArrayInt thumbMargins = wxArrayInt(4, 0);
        eScaling thumbScaling = SCALING_STRETCH;
        bool showAlways = false;   // also when the contents fit
        // The value of one of the look's keys (lower case) as a skin writes it; false for
        // another key.
        bool Get(const wxString& key, wxString& value) const;
    };

    CItemGroupScroll(CSkin* pSkin, CWindowContainer* pWindow);
    // Every field, and duplicates of the children.
    explicit CItemGroupScroll(const CItemGroupScroll* pSource);
    ~CItemGroupScroll() override;

    CItem* Duplicate() override { return new CItemGroupScroll(this); }
    // The group's own corners only: the children are laid out by CalculateY.
    int CalculateX(int areaWidth, CItem* pPreviousItem) override;
    // The group's own corners, then the contents measured (and the group shrunk to them with
    // ShrinkToFit); the group's bottom edge.
    int CalculateY(int areaHeight, CItem* pPreviousItem) override;
    void Initialize(const wxSize& size) override;
    TooltipClient* GetToolTip(const wxPoint& pos) override;
    wxRect Draw(wxBitmap& destBitmap) override;
    eEventResult OnMouseMove(wxMouseEvent& event) override;
    eEventResult OnLeftDown(wxMouseEvent& event) override;
    eEventResult OnLeftUp(wxMouseEvent& event) override;
    eEventResult OnLeftDoubleClick(wxMouseEvent& event) override;
    // One step of the thumb (ListWheelScroll view pixels) per event; never reaches the children.
    eEventResult OnMouseWheel(wxMouseEvent& event) override;
    wxMenu* GetContextMenu(const wxPoint& pos, wxString& strTitle) override;
    void Set(const wxString& strField, const wxString& strValue) override;
    wxString Get(const wxString& strField) override;

    void SetScrollBarWidth(int width) { m_ScrollBar.width = width; }
    int GetScrollBarWidth() const { return m_ScrollBar.width; }
    void SetBarElement(const wxString& element) { m_ScrollBar.barElement = element; }
    void SetBarScaling(eScaling scaling) { m_ScrollBar.barScaling = scaling; }
    void SetBarMargins(const wxArrayInt& margins) { AssignMargins(m_ScrollBar.barMargins, margins); }
    void SetThumbElement(const wxString& element) { m_ScrollBar.thumbElement = element; }
    void SetThumbScaling(eScaling scaling) { m_ScrollBar.thumbScaling = scaling; }
    void SetThumbMargins(const wxArrayInt& margins) { AssignMargins(m_ScrollBar.thumbMargins, margins); }
    void SetShowScrollAlways(bool always) { m_ScrollBar.showAlways = always; }
    void SetShrinkToFit(bool shrink) { m_ShrinkToFit = shrink; }
    void SetGroupSize(const wxSize& size) { m_GroupSize = size; }
    const wxSize& GetGroupSize() const { return m_GroupSize; }

    // Scrolls to the content offset pos (clamped to the contents); with bStorePos the setting
    // keeps pos as given.
    void SetScrollOffset(int pos, bool bStorePos);
    // The content offset; 0 while the view has no height.
    int GetScrollOffset() const;
    // Lays the children out in a column of the given width less the bar; the content height.
    int CalculateContentsSize(const wxSize& size);
    // The content height taken again from the children's bottom edges after one of them
    // changed its height while drawing; the thumb keeps its place.
    void UpdateContentHeight();
    // The bar's and the thumb's frame 0; false (logged) unless both elements are bitmaps.
    [[nodiscard]] bool GetImages(wxBitmap*& pBar, wxBitmap*& pThumb);

    int GetThumbOffset() const { return m_Offset.y; }
    const wxRect& GetThumbRect() const { return m_ThumbRect; }
    eButtonState GetThumbState() const { return m_ThumbState; }

private:
    int ViewHeight() const { return m_ItemRect.height; }
    // Whether the thumb as last drawn is taller than view * view / content (its image's
    // height holds it up): the thumb's travel, view less thumb, then spans the content offsets
    // 0 ... content less view.
    bool ThumbAboveItsShare() const;
    int ContentHeight() const { return m_GroupSize.y; }
    // Into 0 ... view height - thumb height.
    void ClampOffset();
    // The window's ScrollGroupPosition becomes the content offset (view height above 0).
    void StorePosition();
    static void StoreSetting(CWindowContainer* pWindow, int pos);
    // The event moved down by the content offset, for the children.
    wxMouseEvent ForChildren(const wxMouseEvent& event) const;
    void AssignMargins(wxArrayInt& target, const wxArrayInt& margins);

    wxPoint m_Offset{0, 0};         // y: the thumb's distance from the bar's top, view pixels
    wxPoint m_StartOffset{0, 0};    // m_Offset when a thumb drag began
    wxSize m_GroupSize{-1, -1};     // contents: the group's width less the bar, content height
    wxRect m_ThumbRect;             // window coordinates, as last drawn
    BarLook m_ScrollBar;
    eButtonState m_ThumbState = BUTTON_STATE_NORMAL;
    wxPoint m_ThumbDelta{0, 0};     // the pointer at the press that began the drag
    bool m_ThumbDragging = false;
    bool m_ShrinkToFit = false;
};

#pragma once
// CItemGroupItem: one row of a list (an event, alarm or task, a day heading, a separator, the
// note of an empty list, a calendar, a line of a tooltip). A row is a group: beside the child
// items the skin placed in it (times showing the row's date, images, buttons) it shows one
// thing of its own: a separator image laid out from its padding, an image at its natural
// size, or its text fitted to the row's width, the icons of its bitmap appearances in front of
// the first line.
//
// The text appearance is the appearance that draws the text: with a separator the first one;
// otherwise the last whose element is a text element of the skin. Its padding and indent
// govern the text; every bitmap appearance that is not a bitmap font is an icon.
//
// A row that shows a web address gets a small link button ("linkbutton", 16 x 16, 15 pixels in
// from its right edge and 2 below its top) that opens the address; the text then keeps
// 16 pixels free at its right.
//
// The text is fitted lazily: at the first CalculateX with a known width after construction or
// SetText, and kept until the text changes.
//
// Ownership: the row owns its fitted text, its links, its separator and its appearance items
// besides its children. GUI thread only.

#include <memory>

#include <wx/bitmap.h>
#include <wx/datetime.h>
#include <wx/variant.h>

#include "Application/Items/ItemGroup.h"
#include "Application/Skins/Appearance.h"

class CItemImage;

class CItemGroupItem : public CItemGroup
{
public:
    static constexpr int c_LinkButtonRoom = 16;

    // index: the number of the list template the row is made from.
    CItemGroupItem(CSkin* pSkin, CWindowContainer* pWindow, size_t index);
    // Everything of the source: appearance copies, a duplicate of the separator, a copy of the
    // fitted text whose pieces point at the copy's own links, and duplicates of the children.
    explicit CItemGroupItem(const CItemGroupItem* pSource);
    ~CItemGroupItem() override;

    CItem* Duplicate() override { return new CItemGroupItem(this); }
    void Create(bool bRecalculate) override;
    int CalculateX(int areaWidth, CItem* pPreviousItem) override;
    int CalculateY(int areaHeight, CItem* pPreviousItem) override;
    void Initialize(const wxSize& size) override;
    // The row and its separator move; the children keep their row-relative rectangles.
    void Translate(const wxPoint& offset) override;
    // The children's window and the separator's.
    void SetWindow(CWindowContainer* pWindow) override;
    eEventResult OnMouseMove(wxMouseEvent& event) override;
    eEventResult OnLeftDown(wxMouseEvent& event) override;
    eEventResult OnLeftUp(wxMouseEvent& event) override;
    // The list holding the row is passed over: the row's rectangle is already in the
    // coordinates of the list's own parent.
    wxPoint ConvertToWindow(wxPoint pos) override;

    // ---- Contents -----------------------------------------------------------------------------
    // The next layout fits the new text.
    void SetText(const wxString& text);
    const wxString& GetText() const { return m_Text; }
    void SetImage(const wxBitmap& image) { m_Image = image; }
    // Takes the separator over (null removes it).
    void SetSeparator(CItemImage* pSeparator);
    CItemImage* GetSeparator() const { return m_Separator.get(); }
    // Takes the items over (the array is left empty); the row's former ones are destroyed.
    void SetAppearance(COwnedAppearanceArray& appearance);
    void SetAppearance(COwnedAppearanceArray&& appearance) { SetAppearance(appearance); }
    // The row's items, lent.
    CAppearanceItemArray GetAppearance() const { return CAppearanceContainer::Borrow(m_Appearance); }
    void SetItemID(const wxString& id) { m_ItemID = id; }
    const wxString& GetItemID() const { return m_ItemID; }
    void SetUserData(const wxVariant& data) { m_Data = data; }
    const wxVariant& GetUserData() const { return m_Data; }
    void SetMultiline(bool multiline) { m_Multiline = multiline; }
    bool IsMultiline() const { return m_Multiline; }
    void SetIndentCount(int count) { m_IndentCount = count; }
    int GetIndentCount() const { return m_IndentCount; }
    size_t GetIndex() const { return m_Index; }
    // The date the row stands for, handed to the time items among its direct children.
    void SetDate(const wxDateTime& date);
    const wxDateTime& GetDate() const { return m_Date; }
    const CLinkArray& GetLinks() const { return m_Links; }
    const FittedText* GetFittedText() const { return m_FittedText.get(); }
    const wxSize& GetTextSize() const { return m_TextSize; }
    int GetRightButtonPadding() const { return m_RightButtonPadding; }

    // Adds, updates or (empty URL) removes the link button, when ShowUrlIcons is on.
    void AddLinkButton(const wxString& url);

    // ---- Geometry -----------------------------------------------------------------------------
    // Fits the text anew into maxWidth less the paddings (one line unless multiline) and gives
    // its size; a row with an image gives the image's size, one without a usable text
    // appearance the icons' width and the last icon's height.
    wxSize CalculateItemSize(int maxWidth);
    // Fits the text into maxWidth unless it is fitted already (SetText makes it fit anew): a
    // list fits an indented row into the room right of its indent before laying it out.
    void FitText(int maxWidth);
    // The row's rectangle less the text appearance's padding and the link button's room;
    // empty without a text appearance.
    wxRect GetTextRect() const;
    int GetTextAreaWidth() const;
    int GetTextAreaHeight() const;
    int GetHorizontalPadding() const;
    int GetVerticalPadding() const;
    AppearanceItem* FindTextAppearance() const;

    // ---- Drawing ------------------------------------------------------------------------------
    // The row's own part: the separator, the icons and the text, or the image.
    wxRect DrawItemText(wxBitmap& destBitmap);
    // The fitted text drawn into the text rectangle with the appearance (indent unused: the
    // icons' room is part of the fitted text).
    wxRect DrawItem(const wxString& text, wxBitmap& destBitmap, AppearanceItem* pAppearance, int indent);

private:
    // The text element of the appearance, or null.
    IElementTextable* TextElement(const AppearanceItem* pAppearance) const;
    // The bitmap of an icon appearance's element (frame 0), or null.
    wxBitmap* IconBitmap(const AppearanceItem* pAppearance) const;
    bool IsIconAppearance(const AppearanceItem* pAppearance) const;
    void ClearFittedText();
    // The link under the pointer, or null.
    LinkItem* LinkAt(const wxPoint& pos);
    // Every link but keep that is not NORMAL becomes NORMAL; true when one changed.
    bool ResetLinks(const LinkItem* keep);

    bool m_Multiline = true;
    wxString m_ItemID;                          // the component's UID
    wxString m_Text;
    wxBitmap m_Image;                           // shown instead of the text when valid
    std::unique_ptr<FittedText> m_FittedText;
    CLinkArray m_Links;
    wxSize m_TextSize{0, 0};                    // 0 x 0: not computed yet
    std::unique_ptr<CItemImage> m_Separator;
    COwnedAppearanceArray m_Appearance;
    wxDateTime m_Date;
    wxVariant m_Data;
    int m_RightButtonPadding = 0;               // 0, or the link button's room
    size_t m_Index;
    int m_IndentCount = 0;
};

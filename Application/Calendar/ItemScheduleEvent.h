#pragma once
// CItemScheduleEvent: the box that shows one event or task occurrence inside the schedule's day
// columns and all-day row and inside the month calendar's day cells. It is an image item whose
// element is the box's background; on top it draws the occurrence's text, fitted into the box
// with the category icons in front of it and clickable links, and it offers a tooltip, a double
// click that opens the editor and a context menu.
//
// A skin declares one template box per owner; the template has no component and is only copied.
// The owner copies it once per shown occurrence and fills the copy in this order: Create(false),
// CalculateWidth, CalculateHeight, CalculateX, CalculateY, Initialize, Translate, SetAppearance,
// SetElement, SetTextMargins, SetComponent (which fits the text into the final rectangle).
//
// Ownership: the box owns its appearances, its fitted text and its links; the component belongs
// to the component store. GUI thread only.

#include <memory>

#include <wx/datetime.h>
#include <wx/dynarray.h>

#include "Application/Items/ItemImage.h"
#include "Application/Skins/Appearance.h"

struct CalendarComponent;
class wxMenu;
class wxMenuItem;

class CItemScheduleEvent : public CItemImage
{
public:
    CItemScheduleEvent(CSkin* pSkin, CWindowContainer* pWindow);
    // The image settings, the component (shared), the text margins and deep copies of the
    // appearances, the fitted text and the links; the text and the target day are not copied.
    explicit CItemScheduleEvent(const CItemScheduleEvent* pSource);
    ~CItemScheduleEvent() override;

    CItem* Duplicate() override { return new CItemScheduleEvent(this); }
    void AddTooltips() override;
    wxRect Draw(wxBitmap& destBitmap) override;
    eEventResult OnMouseMove(wxMouseEvent& event) override;
    eEventResult OnLeftDown(wxMouseEvent& event) override;
    eEventResult OnLeftUp(wxMouseEvent& event) override;
    eEventResult OnLeftDoubleClick(wxMouseEvent& event) override;
    // A new menu the caller owns; the title becomes "Schedule".
    wxMenu* GetContextMenu(const wxPoint& pos, wxString& strTitle) override;

    // Copies the four margins (left, top, right, bottom; missing ones are 0).
    void SetTextMargins(const wxArrayInt& margins);
    const wxArrayInt& GetTextMargins() const { return m_TextMargins; }
    // Drops the box's appearances and takes over the given ones.
    void SetAppearance(COwnedAppearanceArray& arrayAppearance);
    const COwnedAppearanceArray& GetAppearance() const { return m_Appearance; }
    // What an owner does once the box has its rectangle: the owner's event appearances combined
    // with the component's category appearances for event boxes, the background of its category
    // appearances for box images (the highest priority, the first of equal ones) when one names
    // an element, the text margins and then the component (the text is fitted).
    void Dress(const CAppearanceItemArray& own, const wxArrayInt& textMargins, CalendarComponent* pComponent,
               const wxDateTime& dtDay);
    // Stores both and builds the text for that day at once.
    void SetComponent(CalendarComponent* pComponent, wxDateTime dtTarget);
    CalendarComponent* GetComponent() const { return m_Component; }
    const wxDateTime& GetTargetDate() const { return m_Target; }
    const wxString& GetText() const { return m_Text; }
    const wxString& GetElement() const { return m_Element; }
    const FittedText* GetFittedText() const { return m_FittedText.get(); }
    const CLinkArray& GetLinks() const { return m_Links; }

    // Builds m_Text from the component for the day and fits it into the box.
    void CreateText(wxDateTime target);
    // The appearance that draws the text: the last one whose element is a text element; null.
    AppearanceItem* FindTextAppearance() const;

    // Appends a menu entry with its translated label and its icon from the resources (none when
    // the icon cannot be read), no shortcut, not checkable. Shared by the calendar items' menus.
    static wxMenuItem* AppendMenuEntry(wxMenu* pMenu, int id, const wxString& label, const wxString& icon);
    // The "Copy to calendar" and "Move to calendar" submenus of an item (commands 700 and 800
    // plus the calendar's position in the configured list), listing the calendars that do not
    // hold it yet; nothing when there is none.
    static void AppendCalendarEntries(wxMenu* pMenu, const CalendarComponent* pComponent);

private:
    // The box's rectangle inset by the text margins.
    wxRect TextArea() const;
    // A per-box setting: read with the box's own id, not the window's.
    bool ShowDescriptions() const;
    // Every link not NORMAL becomes NORMAL; true when one changed.
    bool ResetLinks(const LinkItem* pExcept);

    CalendarComponent* m_Component = nullptr;   // not owned
    wxArrayInt m_TextMargins;                   // left, top, right, bottom
    COwnedAppearanceArray m_Appearance;
    wxString m_Text;
    std::unique_ptr<FittedText> m_FittedText;
    CLinkArray m_Links;
    wxDateTime m_Target;                        // the day of the occurrence shown
};

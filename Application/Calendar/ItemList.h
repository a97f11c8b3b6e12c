#pragma once
// CItemList: the base of every list item (event, alarm and task lists and the others). A list
// owns one template row per row kind (the derived list's own enumeration), and on every rebuild
// its derived list discards the rows, makes new ones from the templates (headers, items,
// separators, image rows), fills in their text, id, date and indent and appends them. The list
// stacks the rows from its top, grows to them where the skin left its height open, draws them,
// passes pointer input on, gives each row that shows a component that component's tooltip,
// answers hit tests and id look-ups, and drops the components of a calendar being cleared.
//
// A rebuild keeps the rows of the previous one by reuse key (item id, "-", kind) and reuses a
// kept row when the new build asks for the same key, so a periodic rebuild does not fit every
// text again; kept rows not asked for are deleted at the end of Create.
//
// The class also makes the relative day header texts ("Today", "Monday next week") that the
// event and task lists show (ItemListDateText.cpp). GUI thread only.

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <libical/ical.h>
#include <wx/datetime.h>

#include "Application/Items/Item.h"
#include "Application/Model/CalendarComponent.h"
#include "Application/Skins/Appearance.h"

class CItemGroupItem;
class CItemImage;

class CItemList : public CItem
{
public:
    // kindCount: the number of row kinds of the derived list (the template slots).
    CItemList(CSkin* pSkin, CWindowContainer* pWindow, size_t kindCount);
    explicit CItemList(const CItemList* pSource);
    ~CItemList() override;

    // ---- Configuration (the skin readers) -------------------------------------------------
    // Stores the template of the kind (taken over), replacing an earlier one.
    void SetGroupItem(size_t kind, CItemGroupItem* pTemplate);
    CItemGroupItem* GetGroupItem(size_t kind) const;
    // Keeps the image (taken over) only when the list has no separator yet; the padding only
    // when it has four values.
    void SetSeparator(CItemImage* pImage, const wxArrayInt& padding);
    CAppearanceContainer& GetAppearance() { return m_Appearance; }
    void SetMaxWidth(int pixels) { m_MaxWidth = pixels; }
    int GetMaxWidth() const { return m_MaxWidth; }
    void SetSubitemIndent(int pixels) { m_SubitemIndent = pixels; }
    int GetSubitemIndent() const { return m_SubitemIndent; }
    CItemImage* GetSeparator() const { return m_Separator.get(); }
    void SetEmptyItemText(const wxString& text) { m_EmptyItemText = text; }
    const wxString& GetEmptyItemText() const { return m_EmptyItemText; }

    // ---- Row building (the derived lists' Create) ------------------------------------------
    // Moves the current rows into the kept rows and empties the list of rows.
    void ResetGroups();
    // A row of the kind (kept or copied from its template), null when the kind has no template.
    CItemGroupItem* CreateGroupItem(size_t kind, const wxString& strID);
    // A separator row, null without a separator image.
    CItemGroupItem* CreateGroupSeparator();
    // A row showing the image.
    CItemGroupItem* CreateGroupImage(const wxBitmap& image);
    // Appends the row (taken over); a row past RowLimit is deleted instead.
    void AddGroupItem(CItemGroupItem* pRow);
    // The most rows a list holds: as many as fill the tallest screen at the smallest row height
    // a skin gives (a line of the smallest font), so that a day of thousands of items costs what
    // a screenful costs. The lists stop building rows once they hold that many, except a list
    // in a scrolling group that plans its rows: it holds every row and makes those in view.
    static size_t RowLimit();
    bool RowsFull() const;

    // ---- Planned rows (made when they come into view) ---------------------------------------
    // Gives the row, or null for none, and the component whose tooltip it shows (left null for
    // none). It may be called again for the same row after a scroll, until the next Create.
    using RowMaker = std::function<CItemGroupItem*(CalendarComponent*& pTooltip)>;
    // A list that plans its rows appends one plan per row instead of the rows; Create makes the
    // rows from them. Inside a scrolling group only the rows in its view and a margin are made
    // and laid out, the others count with their height (measured once made, else that of a
    // made row of the same kind), so the scroll range covers every row and a scroll makes the
    // rows that come into view; elsewhere the first RowLimit rows are made. kind: the row's
    // template slot (its height's estimate); c_SeparatorKind for a separator.
    void PlanRow(size_t kind, RowMaker make);
    // A separator row's plan, none without a separator image.
    void PlanSeparator();
    static constexpr size_t c_SeparatorKind = size_t(-1);
    // How far above and below its view a list in a scrolling group makes its rows, so that a
    // scroll of a few lines finds them ready.
    static constexpr int c_RowMargin = 64;
    size_t GetPlannedRowCount() const { return m_Plans.size(); }
    // The plan index of the first made row (0 for a list that does not plan).
    size_t GetFirstMadeRow() const { return m_FirstMade; }
    // How many rows have been made from plans, in all builds and scrolls.
    size_t GetRowsMadeFromPlans() const { return m_RowsMade; }
    const std::vector<std::unique_ptr<CItemGroupItem>>& GetGroupItems() const { return m_GroupItems; }
    // The component of each row, or null; one entry per appended row.
    CComponentArray& GetTooltipComponents() { return m_TooltipComponents; }
    int GetTotalHeight() const { return m_TotalHeight; }
    const wxDateTime& GetClearTime() const { return m_ClearTime; }

    // ---- Item operations --------------------------------------------------------------------
    void Create(bool bRecalculate) override;
    int CalculateX(int areaWidth, CItem* pPreviousItem) override;
    int CalculateY(int areaHeight, CItem* pPreviousItem) override;
    void Initialize(const wxSize& size) override;
    void SetWindow(CWindowContainer* pWindow) override;
    void AddTooltips() override;
    void ClearTooltips() override;
    // Makes the rows that came into the view when they were not made yet.
    bool SetViewedPart(int top, int bottom) override;
    wxRect Draw(wxBitmap& destBitmap) override;
    eEventResult OnMouseMove(wxMouseEvent& event) override;
    eEventResult OnLeftDown(wxMouseEvent& event) override;
    eEventResult OnLeftUp(wxMouseEvent& event) override;
    eEventResult OnRightDown(wxMouseEvent& event) override;
    eEventResult OnRightUp(wxMouseEvent& event) override;
    eEventResult OnLeftDoubleClick(wxMouseEvent& event) override;
    void AddStandardTooltip() override;
    CItem* FindID(const wxString& strID) override;
    void Set(const wxString& strField, const wxString& strValue) override;
    wxString Get(const wxString& strField) override;
    // Drops the row components held only by the calendar (all with an empty name).
    virtual void ClearEvents(const wxString& strCalendar);

    // ---- Services for the derived lists -------------------------------------------------------
    // The first row of text whose rectangle, its paddings included, holds the point (window
    // coordinates), or null: a click on the edge of a row is on that row, not on the window
    // behind it. Rows without text (separators, pictures) are never hit.
    CItemGroupItem* HitTest(const wxPoint& pos);
    // The component the row under the point shows, with the row's date; null (date untouched)
    // when no row holds the point.
    CalendarComponent* HitTest(const wxPoint& pos, wxDateTime& date);
    // The header text of a day as seen from today, with the settings of the window's skin and
    // id; format: the header format (empty: the relative words alone).
    static wxString CreateStringFromDate(const wxDateTime& date, CWindowContainer* pWindow, const wxString& format);

    // The text of the item's first property of the kind as the user wrote it (TEXT values
    // unescaped); empty without one.
    static wxString GetPropertyText(icalcomponent* pIcalComponent, icalproperty_kind kind);

protected:
    // Whether every calendar of the component has the name (any component for an empty name).
    static bool HeldOnlyBy(const CalendarComponent* pComponent, const wxString& strCalendar);
    // The time part followed by the component's summary, its age on the date (bAddYears),
    // keywords replaced for the date, " (location)" and " [calendars]".
    static wxString ComponentText(CalendarComponent* pComponent, const wxDateTime& date, wxString strTime,
                                  bool bAddYears, bool bLocation, bool bCalendars);
    // The skin name and id of the list's window (empty without one).
    wxString SkinName() const;
    wxString WindowID() const;
    // The trigger window text of menus and editors: skin name, "::" and window id.
    wxString TriggerWindow() const;

    // Called before the rows of the plans [first, last) are made.
    virtual void PrepareRows(size_t first, size_t last);
    // Whether the list plans its rows and sits in a scrolling group.
    bool MakesRowsInView() const;

    int m_TotalHeight = -1;
    int m_MaxWidth = -1;
    wxString m_EmptyItemText;
    wxDateTime m_ClearTime;
    std::vector<std::unique_ptr<CItemGroupItem>> m_DefaultGroupItems;
    std::vector<std::unique_ptr<CItemGroupItem>> m_GroupItems;
    std::map<wxString, std::unique_ptr<CItemGroupItem>> m_ExistingGroups;
    std::unique_ptr<CItemImage> m_Separator;
    wxArrayInt m_SeparatorPadding;
    CAppearanceContainer m_Appearance;
    CComponentArray m_TooltipComponents;
    int m_SubitemIndent = 10;

private:
    // The reuse key of a row: item id, "-", kind; empty for a row without an item id.
    static wxString ReuseKey(const CItemGroupItem* pRow);
    // Calls the handler on every visible row moved into window coordinates; the largest answer.
    template <typename Handler> eEventResult ForwardToRows(Handler handler);
    // The clip of the enclosing scrolling group in window coordinates; empty without one.
    wxRect ScrollClip() const;
    // Drops the rows from the index on, with their tooltip components.
    void DropRowsFrom(size_t index);

    struct PlannedRow
    {
        size_t kind = 0;
        RowMaker make;
        int height = -1;   // measured once made
    };
    // The height a plan counts with: its own once measured, else the estimate of its kind.
    int PlannedHeight(const PlannedRow& plan) const;
    // The estimates of the kinds, from the rows measured so far.
    void TakeEstimates();
    // Makes the rows of the plans around the list's part [top, bottom) (list coordinates).
    void MakePlannedRows(int top, int bottom);
    // The made rows' positions and substitutes, then each row created and sized.
    void LayOutRows(bool bRecalculate);
    // The row's text fitted into the width less its indent (once: a fitted row keeps its
    // fit); the fitted size.
    wxSize FittedSize(CItemGroupItem& row, int width) const;
    // Each made row fitted into the width; a list outside a scrolling group drops the rows
    // below the tallest screen's bottom.
    void FitRows(int width);
    // The made rows stacked from the height of the plans before them; m_TotalHeight becomes
    // the height of every plan.
    void StackRows();
    // Makes, lays out and sizes the rows around the view [top, bottom) after a scroll.
    void RemakeRows(int top, int bottom);

    std::vector<PlannedRow> m_Plans;
    std::vector<size_t> m_MadePlans;        // the plan of each made row
    struct KindHeight
    {
        int64_t sum = 0;   // of the heights measured, one per plan
        int count = 0;
    };
    std::map<size_t, KindHeight> m_KindHeights;   // per kind, over the builds
    std::map<size_t, int> m_Estimates;            // per kind, as the last layout took them
    int m_Estimate = 12;                          // for kinds without one
    size_t m_FirstMade = 0;
    size_t m_EndMade = 0;                   // one past the plan of the last made row
    int m_HeightBefore = 0;                 // the plans' height before the first made row
    int m_MadeBottom = 0;                   // the made rows' bottom (list coordinates)
    int m_ViewTop = 0, m_ViewBottom = -1;   // the part of the list last seen in the group
    wxSize m_InitSize;
    size_t m_RowsMade = 0;
    bool m_HeightFromRows = false;
    bool m_TooltipsAdded = false;
};

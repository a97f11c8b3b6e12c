#pragma once
// CComponentListBox: the manager window's item list. A virtual, owner-drawn list with multiple
// selection (wxVListBox): it holds the rows of the manager's view (ListBoxComponent), keeps them
// sorted by one of twelve keys with sub-tasks right under their parents, shows only the rows
// that pass the search filter, and answers the manager's questions about rows and selection
// by UID. It has one row object per item and no window per row; only visible rows are drawn.
//
// Sort columns: 1 start, 2 end (due), 3 summary, 4 location, 5 calendar, 6 category, 7 url,
// 8 recurrence, 9 priority, 10 status, 11 created, 12 modified; negative reverses the key; 0 and
// anything beyond 12 sort by start.
//
// The rows point into the store's records, so when the store is about to change them the list
// lets go of its rows at once (Detach), remembering selection, filter and scroll position for
// the rows built after the change. GUI thread only.

#include <vector>

#include <wx/bitmap.h>
#include <wx/font.h>
#include <wx/timer.h>
#include <wx/vlbox.h>

#include "Application/Manager/ListBoxComponent.h"

class wxMenu;
class wxTipWindow;

// The columns of a row from left to right (CalculateItemWidths): the title and date lines, then
// the marks and the category labels.
enum eItemWidth
{
    ITEM_WIDTH_TEXT = 0,
    ITEM_WIDTH_STATUS,
    ITEM_WIDTH_PRIORITY,
    ITEM_WIDTH_ALARM,
    ITEM_WIDTH_URL,
    ITEM_WIDTH_ATTACHMENT,
    ITEM_WIDTH_RECURRENCE,
    ITEM_WIDTH_CATEGORIES,
    ITEM_WIDTH_LAST
};

class CComponentListBox : public wxVListBox
{
public:
    static constexpr int c_Id = 1003;
    static constexpr int c_TimerId = 306;

    CComponentListBox();
    CComponentListBox(wxWindow* parent, int id);
    ~CComponentListBox() override;
    CComponentListBox(const CComponentListBox&) = delete;
    CComponentListBox& operator=(const CComponentListBox&) = delete;

    // Takes over the rows (the caller must not delete them), sorts them by the column and
    // filters them: with bPreserveSelection by the current filter, keeping the selected UIDs and
    // the first visible row; otherwise by no filter, with nothing selected. Passing the list's
    // own rows re-sorts them.
    void SetListItems(const CListBoxComponentArray& array, bool bPreserveSelection, int sortColumn);
    void SortList(int column);
    // Empties the list and deletes every row.
    void ClearItems();
    // Lets go of every row before the store frees what they point into; the next SetListItems
    // with bPreserveSelection restores what was selected and scrolled to then.
    void Detach();
    bool IsDetached() const { return m_Detached; }
    // Takes the rows with these UIDs out and selects the row that took the first one's place.
    void Remove(const wxArrayString& guids);
    void SetShowDescriptions(bool bShowDescriptions);
    bool GetShowDescriptions() const { return m_bShowDescriptions; }
    void ToggleSelection();
    void SelectDuplicates();

    // The filter (search language of the manager's search box); see ComponentListBoxFilter.cpp.
    void SetFilter(wxString strFilter);
    const wxString& GetFilter() const { return m_strFilter; }

    wxString GetItemGuid(size_t n) const;
    wxArrayString GetSelectedItemGuids() const;
    wxArrayString GetAllItemGuids() const;
    // The shown row (and its top) under a point of the client area; -1 for none.
    size_t GetIndexFromPos(wxPoint pos) const;
    int GetTopCoordinateFromPos(wxPoint pos) const;
    // Shown row n; null beyond the shown rows.
    const ListBoxComponent* GetShownRow(size_t n) const
    {
        return n < m_FilteredItems.size() ? m_FilteredItems[n] : nullptr;
    }
    size_t GetShownCount() const { return m_FilteredItems.size(); }
    size_t GetRowCount() const { return m_ContainedItems.size(); }

    // The row order: negative when pA goes first. Reads c_SortColumn.
    static int SortListBoxComponent(ListBoxComponent** pA, ListBoxComponent** pB);
    static int GetSortColumn() { return c_SortColumn; }

    // ---- Row texts (ComponentListBoxTexts.cpp) ----------------------------------------------
    static wxString GetRecurrenceText(const ListBoxComponent* pListBoxComponent);
    static wxString GetStatusText(const ListBoxComponent* pListBoxComponent, bool bForFilter);
    static wxString GetClassText(const ListBoxComponent* pListBoxComponent, bool bForFilter);
    static wxString GetPriorityText(const ListBoxComponent* pListBoxComponent, bool bForFilter);
    // The row's second line: its dates, its calendars and, sorted by creation or modification
    // time, that time.
    static wxString FormatDateString(const ListBoxComponent* pListBoxComponent);
    static bool IsLaterThanToday(const ListBoxComponent* pListBoxComponent);

    // Filter text tests: does the lower-cased text contain the (lower-case) value; the value
    // "\"\"" asks for an empty text (an empty list).
    static bool CheckFilter(const wxString& text, const wxString& filter);
    static bool CheckFilter(const wxArrayString& texts, const wxString& filter);

    // ---- Drawing (ComponentListBoxDrawing.cpp) -------------------------------------------------
    // One width per column of row n (zeros beyond the shown rows); with bCumulative each entry
    // is its column's right edge. pCategories, when given, gets the right edge of each category
    // label, measured from the start of the categories column.
    wxArrayInt CalculateItemWidths(size_t n, bool bCumulative, wxArrayInt* pCategories = nullptr) const;

    // ---- Pointer and keys (ComponentListBoxInput.cpp) ------------------------------------------
    // The shown row under a client point; -1 for none.
    size_t GetRowAt(wxPoint pos) const;
    // The menu that a click on the status, priority or alarm mark of row n opens (the caller
    // owns it); null for any other column.
    wxMenu* CreateMarkMenu(size_t n, int column) const;
    // What the tooltip says about the part of a row under a client point; empty for none.
    wxString GetTooltipText(wxPoint pos) const;

protected:
    wxCoord OnMeasureItem(size_t n) const override;
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
    void OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const override;
    void InitEvent(wxCommandEvent& event, int n) override;

private:
    void Init();
    void LoadImages();
    // The same, measured on a drawing context the caller has open (a paint's own).
    wxArrayInt CalculateItemWidths(wxDC& dc, size_t n, bool bCumulative, wxArrayInt* pCategories) const;
    // The height of the title and date lines; 0 when a font is not valid.
    int GetBaseHeight() const;
    // One line cut to width w with "...", drawn in backColor and, when it differs, again one
    // pixel higher in frontColor (a shadow under the glyphs).
    void DrawEllipsedText(wxDC& dc, const wxString& strText, wxPoint pos, int w, const wxColour& backColor,
                          const wxColour& frontColor, bool bStrikeThrough) const;
    // Each draws at the left of rect, centred vertically, and returns where the next starts.
    int DrawIcon(wxDC& dc, const wxBitmap& bitmap, const wxRect& rect) const;
    int DrawText(wxDC& dc, const wxString& strText, const wxRect& rect) const;
    int DrawCategory(wxDC& dc, const wxString& strText, const wxRect& rect) const;

    // Return opens, Delete deletes the selected rows (sent to the manager); Ctrl+A selects all.
    void OnKeyDown(wxKeyEvent& event);
    void OnMouseDown(wxMouseEvent& event);
    void OnMouseOver(wxMouseEvent& event);
    void OnMouseLeave(wxMouseEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnMenu(wxCommandEvent& event);
    void QueueCommand(int id, const wxString& text = wxString(), int number = 0);
    void SortContained();

    CListBoxComponentArray m_ContainedItems;   // every row of the view, sorted; owned
    CListBoxComponentArray m_FilteredItems;    // the shown rows, in the same order; not owned
    wxString m_strFilter;                      // lower-cased
    wxFont m_BoldFont;
    wxFont m_SmallFont;
    wxFont m_NormalFont;
    size_t m_SelectedItem = static_cast<size_t>(-1);   // the row last clicked
    wxTimer m_Timer;                                    // the tooltip's delay
    wxPoint m_OldPos;                                   // where the pointer last moved to
    wxTipWindow* m_TooltipPtr = nullptr;                // nothing opens one: the tooltip is the window's
    bool m_bShowDescriptions = true;
    mutable int m_BoldHeight = 0;    // pixel heights of the fonts, measured once
    mutable int m_SmallHeight = 0;

    wxBitmap m_BitmapCategoryLeft;
    wxBitmap m_BitmapCategoryRight;
    wxBitmap m_BitmapIconAlarm;
    wxBitmap m_BitmapIconDismissedAlarm;
    wxBitmap m_BitmapIconSnoozed;
    wxBitmap m_BitmapIconRecurring;
    wxBitmap m_BitmapIconUrl;
    wxBitmap m_BitmapIconStatusCancelled;
    wxBitmap m_BitmapIconStatusCompleted;
    wxBitmap m_BitmapIconStatusInProgress;
    wxBitmap m_BitmapIconStatusNotStarted;
    wxBitmap m_BitmapIconPriorityHigh;
    wxBitmap m_BitmapIconPriorityNormal;
    wxBitmap m_BitmapIconPriorityLow;
    wxBitmap m_BitmapIconAttachment;
    wxBitmap m_BitmapArrowDownSmall;
    // Detach's memory for the next rows: the selected UIDs and the first visible row.
    bool m_Detached = false;
    wxArrayString m_DetachedSelection;
    size_t m_DetachedTop = 0;

    static int c_SortColumn;

    wxDECLARE_DYNAMIC_CLASS(CComponentListBox);
    wxDECLARE_EVENT_TABLE();
};

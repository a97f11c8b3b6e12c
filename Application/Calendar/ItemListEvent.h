#pragma once
// CItemListEvent: the list of the events of the days around today, by default today and the
// next six days: one header per day or per multi-day span, one row per event with its times,
// summary, location and calendars. Past and current events may take their own templates and
// appearances, events whose alarm still shows are listed even before the first day, and the
// list asks for a full redraw when an event ends. GUI thread only.

#include <memory>
#include <unordered_map>
#include <vector>

#include "Application/Calendar/ItemList.h"
#include "Application/Settings/Config.h"   // eGroupFormat

enum eEventListItems
{
    EVENTLIST_ITEM_EMPTY = 0,
    EVENTLIST_ITEM_HEADER = 1,
    EVENTLIST_ITEM_ITEM = 2,
    EVENTLIST_ITEM_PAST_HEADER = 3,
    EVENTLIST_ITEM_PAST_ITEM = 4,
    EVENTLIST_ITEM_TODAY_HEADER = 5,
    EVENTLIST_ITEM_TODAY_ITEM = 6,
    EVENTLIST_ITEM_LAST = 7,
};


// One listed occurrence.
struct SortableEventItem
{
    wxDateTime start;      // start day (no time of day)
    wxDateTime end;        // last day (no time of day); all-day: the day before the exclusive end
    wxString text;
    wxDateTime showDate;   // the day the row is listed under
    wxDateTime pastTime;   // from then on the row counts as past
    bool bAllDay = false;
    CalendarComponent* component = nullptr;   // not owned; null for an empty day
    int time = 0;          // seconds after midnight of the start
    bool bPassed = false;
    bool bReverseSorting = false;
    // The row's text is made only for the entries that can become rows (a day may hold
    // thousands): from these, once the entries are in order.
    wxDateTime startTime;   // the start and the end with their times of day
    wxDateTime endTime;
    wxDateTime listedDay;   // the day the entry was asked for
    bool bTextMade = false;
};

class CItemListEvent : public CItemList
{
public:
    CItemListEvent(CSkin* pSkin, CWindowContainer* pWindow);
    explicit CItemListEvent(const CItemListEvent* pSource);
    ~CItemListEvent() override;

    CItem* Duplicate() override { return new CItemListEvent(this); }
    void ShowTodayOnly(bool bTodayOnly) { m_ShowTodayOnly = bTodayOnly; }
    bool IsTodayOnly() const { return m_ShowTodayOnly; }
    void Create(bool bRecalculate) override;
    eEventResult OnLeftDoubleClick(wxMouseEvent& event) override;
    wxMenu* GetContextMenu(const wxPoint& pos, wxString& strTitle) override;
    eEventResult OnTimer() override;
    void ClearEvents(const wxString& strCalendar) override;
    void Set(const wxString& strField, const wxString& strValue) override;
    wxString Get(const wxString& strField) override;

    void AddEventsForDay(const CComponentArray& components, int groupFormat, const wxDateTime& showDate);

    // Makes the row text of the entry (its times, summary, years, location and calendars).

    void MakeEntryText(SortableEventItem& entry, int groupFormat) const;
    wxString CreateHeaderString(const SortableEventItem* pEntry);
    // Without bWithText, entries that differ only in their texts compare equal.
    static int SortSortableEventItem(const SortableEventItem* a, const SortableEventItem* b, bool bWithText = true);
    const std::vector<std::unique_ptr<SortableEventItem>>& GetEntries() const { return m_ArrayItems; }

protected:
    // Makes the texts of the rows' entries and puts entries tied in all else in their order.
    void PrepareRows(size_t first, size_t last) override;

private:
    static constexpr size_t c_NoEntry = size_t(-1);
    // The row kind of an entry's row.
    size_t ItemKind(const SortableEventItem& entry, const wxDateTime& today) const;
    // The row of an entry, with its looks, link, text and tooltip component.
    CItemGroupItem* MakeItemRow(SortableEventItem& entry, size_t kind, const wxString& skin, const wxString& id,
                                CalendarComponent*& pTooltip);
    // The entries' order: a day's entries of one span of days together when grouped, then
    // SortSortableEventItem.
    int Order(const SortableEventItem* a, const SortableEventItem* b, bool bWithText) const;

    std::vector<std::unique_ptr<SortableEventItem>> m_ArrayItems;
    std::vector<size_t> m_RowEntries;   // the entry of each planned row; c_NoEntry for others
    // The local midnight that starts the date's day; the last day asked for is kept for the
    // build (its entries fall on a few days), so that not every entry asks the time zone.
    wxDateTime DayOf(const wxDateTime& date);
    wxDateTime m_DayStart, m_DayEnd;
    // The date each entry of the build is listed under, by its component.
    std::unordered_multimap<const CalendarComponent*, wxDateTime> m_ListedDates;
    int m_GroupFormat = 0;
    bool m_ShowTodayOnly = false;
    wxDateTime m_LastFullRedraw;
};

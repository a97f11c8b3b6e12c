#pragma once
// CItemListAlarm: the list of the components whose alarms are due, one block per component: a
// header row with the date and the time left or overdue, and an item row with the times,
// summary, location and calendars. It is the content of the alarm window, which rebuilds it
// whenever it shows itself and once a minute while it is up; a skin may also place it in
// another window. A double click opens the component's editor; the context menu snoozes,
// dismisses, edits, moves and deletes it. GUI thread only.

#include "Application/Calendar/ItemList.h"

enum eAlarmListItems
{
    ALARMLIST_ITEM_ITEM = 0,
    ALARMLIST_ITEM_HEADER = 1,
    ALARMLIST_ITEM_LAST = 2,
};

// One component while the rows are built.
struct SortableAlarmItem
{
    wxDateTime target;
    CalendarComponent* component = nullptr;   // not owned
};

class CItemListAlarm : public CItemList
{
public:
    CItemListAlarm(CSkin* pSkin, CWindowContainer* pWindow);
    explicit CItemListAlarm(const CItemListAlarm* pSource) : CItemList(pSource) {}

    CItem* Duplicate() override { return new CItemListAlarm(this); }
    void Create(bool bRecalculate) override;
    eEventResult OnLeftDoubleClick(wxMouseEvent& event) override;
    wxMenu* GetContextMenu(const wxPoint& pos, wxString& strTitle) override;
    void Set(const wxString& strField, const wxString& strValue) override;
    wxString Get(const wxString& strField) override;

    // -1, 1 or 0 by target; a record without a valid target comes last.
    static int SortSortableAlarmItem(const SortableAlarmItem& a, const SortableAlarmItem& b);
    // " (Due in 1 hour 30 minutes)", " (Overdue 1 day)", " (Due now)" or empty, from now to D.
    static wxString CreateDueText(const wxDateTime& date, bool bAllDay);
    // The item row text of a component.
    wxString CreateItemText(CalendarComponent* pComponent, const wxDateTime& target);

private:
    std::vector<SortableAlarmItem> m_Records;   // the last build's, in order
};

#pragma once
// CItemListCalendar: one row per configured calendar, in the order of the settings, drawn from
// the "active" template when the calendar is enabled and from the "inactive" one when it is
// not. The window's IncludedCalendars and ExcludedCalendars settings choose the calendars
// (names compared without regard to case). Its rows have no tooltips. GUI thread only.

#include "Application/Calendar/ItemList.h"

enum eCalendarListItems
{
    CALENDARLIST_ITEM_ACTIVE = 0,
    CALENDARLIST_ITEM_INACTIVE = 1,
    CALENDARLIST_ITEM_LAST = 2,
};

class CItemListCalendar : public CItemList
{
public:
    CItemListCalendar(CSkin* pSkin, CWindowContainer* pWindow);
    explicit CItemListCalendar(const CItemListCalendar* pSource) : CItemList(pSource) {}
    ~CItemListCalendar() override;

    CItem* Duplicate() override { return new CItemListCalendar(this); }
    void Create(bool bRecalculate) override;
    // "active." and "inactive." address the appearance keys of the two row kinds.
    void Set(const wxString& strField, const wxString& strValue) override;
    wxString Get(const wxString& strField) override;
};

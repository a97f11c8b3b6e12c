/*
 * Building the context registers it with three context interfaces, so code that asks any of them
 * for a manager, setting or dialog reaches this one object. The fixture's SetUp then points it at
 * the store and alarm manager; until then those getters answer null. Requests to open, redraw or
 * show something end as strings, counts or values in public members, which a test reads
 * afterwards.
 */
#pragma once
// The lists and the alarm window in tests: a store with recording calendars (the model tests'
// fixture), an alarm store in a temporary folder, settings of the test's own, and contexts
// that hand them out and write down which editors the items open.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <libical/ical.h>

#include "../Model/StoreFixture.h"
#include "Application/Calendar/CalendarContext.h"
#include "Application/Calendar/ListContext.h"
#include "Application/Core/Clock.h"
#include "Application/Items/TooltipClient.h"
#include "Application/Model/AlarmManager.h"
#include "Application/Settings/Config.h"
#include "Application/Windows/WindowContext.h"
#include "TempDir.h"

class CListTestContext : public CCalendarContext, public CListContext, public CWindowContext
{
public:
    CListTestContext()
    {
        CCalendarContext::Install(this);
        CListContext::Install(this);
        CWindowContext::Install(this);
    }
    // Passes null to the same three interfaces, so that none keeps a pointer to a context that has
    // gone when the next test builds its own.
    ~CListTestContext() override
    {
        CCalendarContext::Install(nullptr);
        CListContext::Install(nullptr);
        CWindowContext::Install(nullptr);
    }

    CConfig* GetConfig() override { return &m_Config; }
    CCalendarManager* GetCalendarManager() override { return m_Store; }
    CAlarmManager* GetAlarmManager() override { return m_Alarms; }
    CWindowAlarm* GetAlarm() override { return m_Alarm; }
    wxString GetProgramFolder() override { return m_ProgramFolder; }
    void RedrawAll(bool, bool) override { ++m_Redraws; }
    void OpenEventDialog(const wxString& strGUID, const wxDateTime& date, bool bAllDay,
                         const wxString& strTriggerWindow) override
    {
        // An all-day call for "a" on 15 September 2025 from "L" gives "event a 2025-09-15 allday
        // L"; a timed one with an invalid date gives "event a - L".
        m_Opened.push_back("event " + strGUID + " " + (date.IsValid() ? date.Format("%Y-%m-%d") : "-") +
                           (bAllDay ? " allday " : " ") + strTriggerWindow);
    }
    void OpenTodoDialog(const wxString& strGUID, eTodoListSorting, const wxString&, const wxString& strTriggerWindow,
                        const wxString&) override
    {
        m_Opened.push_back("todo " + strGUID + " " + strTriggerWindow);
    }
    bool HasTooltipWindow() override { return m_HasTooltipWindow; }
    TooltipClient* CreateTooltip(const CComponentArray& components, CWindowContainer* pWindow, const wxRect& rect,
                                 const wxDateTime& date) override
    {
        // One entry per component, so a call with three adds three. Each pointer is dereferenced,
        // so the array must hold no null.
        for (CalendarComponent* component : components)
            m_Tooltips.push_back(wxString(icalcomponent_get_uid(component->component)) + " " +
                                 (date.IsValid() ? date.Format("%Y-%m-%d") : "-"));
        return new TooltipClient(rect, pWindow);
    }
    void SetMenuComponentIds(const wxArrayString& ids) override { m_MenuIds = ids; }
    void SetMenuDate(const wxDateTime& date) override { m_MenuDate = date; }

    CConfig m_Config{false};
    // The managers are borrowed, not owned: the fixture holds the objects.
    CCalendarManager* m_Store = nullptr;
    CAlarmManager* m_Alarms = nullptr;
    CWindowAlarm* m_Alarm = nullptr;
    wxString m_ProgramFolder = "/opt/toskavelin/";
    int m_Redraws = 0;
    bool m_HasTooltipWindow = false;
    std::vector<wxString> m_Tooltips;   // "UID date" per tooltip asked for
    std::vector<wxString> m_Opened;
    wxArrayString m_MenuIds;
    wxDateTime m_MenuDate;
};

// A store, an alarm store and the context, with the clock at a given local time.
class ListFixture : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        m_Alarms.ReloadAlarms();
        CCalendarManager::SetAlarmManager(&m_Alarms);
        m_Context.m_Store = &m_Store;
        m_Context.m_Alarms = &m_Alarms;
    }
    void TearDown() override
    {
        // The base tears down while the alarm manager is still set; the static pointer is cleared
        // before the fixture's members are destroyed.
        StoreFixture::TearDown();
        CCalendarManager::SetAlarmManager(nullptr);
    }

    // Null for an unknown uid, so a test can also check that a component is absent.
    CalendarComponent* Stored(const wxString& uid)
    {
        auto found = m_Store.GetAllComponents().find(uid);
        return found == m_Store.GetAllComponents().end() ? nullptr : found->second;
    }

    CTempDir m_Dir;
    CListTestContext m_Context;
    // Must stay declared after the folder and the context, whose path and settings its constructor
    // takes; it is also destroyed before them.
    CAlarmManager m_Alarms{m_Dir.Path(), &m_Context.m_Config};
};

// A local date-time.
inline wxDateTime LocalTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    // Months are given from 1, while wxDateTime counts from 0: 12 becomes 11, December.
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month - 1), year,
                      static_cast<wxDateTime::wxDateTime_t>(hour), static_cast<wxDateTime::wxDateTime_t>(minute),
                      static_cast<wxDateTime::wxDateTime_t>(second));
}

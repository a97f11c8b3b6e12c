#pragma once
// CApplicationListContext: the running application's answer to what the calendar items, the
// lists and the alarm window ask (CCalendarContext, CListContext): its component store, alarm
// store, window positions, program folder, full redraws, the displayed month and the control
// window's menu state, and the editors' sample calendar. What the application does not have
// yet (the tooltip window) keeps the bases' answers. CToskavelin registers it when it is made
// and clears it when it goes.

#include "Application/Calendar/CalendarContext.h"
#include "Application/Calendar/ListContext.h"

class CToskavelin;

class CApplicationListContext : public CCalendarContext, public CListContext
{
public:
    explicit CApplicationListContext(CToskavelin& app);

    // ---- CCalendarContext -------------------------------------------------------------------------
    CCalendarManager* GetCalendarManager() override;
    void SetDisplayMonth(const wxDateTime& month) override;
    void SetMenuComponentIds(const wxArrayString& ids) override;
    void SetMenuComponentTriggerWindow(const wxString& window) override;
    void SetMenuDate(const wxDateTime& date) override;
    // The task list's group value goes to the control window whole (a category, a priority, a
    // calendar, a date), for the "new task" of that menu.
    void SetMenuTodoVariant(eTodoListSorting sorting, const wxDateTime& date) override;
    void SetMenuTodoGroup(eTodoListSorting sorting, const wxVariant& group) override;
    // The editors, through the control window (one editor per item).
    void OpenEventDialog(const wxString& id, const wxDateTime& date, bool bAllDay,
                         const wxString& triggerWindow) override;
    void OpenTodoDialog(const wxString& id, eTodoListSorting sorting, const wxString& data,
                        const wxString& triggerWindow, const wxString& parent) override;
    // The task states file (taskstates.ini) through the application's task manager.
    bool AreSubtasksCollapsed(const wxString& uid) override;
    // The month calendar the editors draw their category pictures with (the last one made).
    void SetEditorsCalendarItem(CItem* pCalendar) override;
    void ForgetEditorsCalendarItem(CItem* pCalendar) override;

    // ---- CListContext -------------------------------------------------------------------------------
    // The list's skin and window, for the list switches of its menu.
    void SetMenuStrings(const wxString& strSkin, const wxString& strWindow) override;
    CAlarmManager* GetAlarmManager() override;
    CWindowAlarm* GetAlarm() override;
    CWindowManager* GetWindowManager() override;
    wxString GetProgramFolder() override;
    void RedrawAll(bool bUpdateBackground, bool bOnlyMonthChange) override;

private:
    CToskavelin& m_App;   // owns this context
};

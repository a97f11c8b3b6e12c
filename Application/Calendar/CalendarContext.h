#pragma once
// CCalendarContext: what the calendar items take from the running application beyond what
// every window takes (CWindowContext): the component store, the menu context and the editors
// of the control window, the tooltip window, the editors' sample calendar and the setter of
// the displayed month. The calendar items sit below the control window, the editors and the
// application object, so they reach them through this interface instead of including them.
//
// This base answers as if no application ran: no store, no tooltip window; the menu context
// and the editors are logged at debug level as not built yet. The application registers its
// own context; a test installs one that hands out its store and records what the items ask
// for. GUI thread only.

#include <atomic>
#include <vector>

#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/gdicmn.h>
#include <wx/string.h>
#include <wx/variant.h>

#include "Application/Model/CalendarComponent.h"
#include "Application/Settings/Config.h"   // eTodoListSorting

class CCalendarManager;
class CItem;
class CWindowContainer;
struct TooltipClient;

class CCalendarContext
{
public:
    CCalendarContext();
    virtual ~CCalendarContext();
    CCalendarContext(const CCalendarContext&) = delete;
    CCalendarContext& operator=(const CCalendarContext&) = delete;

    // The installed context, else the application's, else one that answers "no application".
    static CCalendarContext& Get();
    // Tests: makes the context the one Get returns (not owned); null returns to the application's.
    static void Install(CCalendarContext* context);
    // The application registers its context at construction and clears it when it goes.
    static void SetApplication(CCalendarContext* context);

    // The component store; null while there is none.
    virtual CCalendarManager* GetCalendarManager();
    // Moves the month all windows show (its first day at midnight is kept).
    virtual void SetDisplayMonth(const wxDateTime& month);

    // ---- The control window's menu context and editors -------------------------------------
    virtual void SetMenuComponentIds(const wxArrayString& ids);
    virtual void SetMenuComponentTriggerWindow(const wxString& window);
    virtual void SetMenuDate(const wxDateTime& date);
    // The order and group value a new task asked for from the menu gets.
    virtual void SetMenuTodoVariant(eTodoListSorting sorting, const wxDateTime& data);
    // The same from a task list's group value (a category, date, status or priority number,
    // location or calendar name; null for none).
    virtual void SetMenuTodoGroup(eTodoListSorting sorting, const wxVariant& group);
    // Whether the sub-tasks of the task are shown collapsed in the task lists.
    virtual bool AreSubtasksCollapsed(const wxString& uid);
    // The event editor: an empty id asks for a new event on the date.
    virtual void OpenEventDialog(const wxString& id, const wxDateTime& date, bool bAllDay,
                                 const wxString& triggerWindow);
    virtual void OpenTodoDialog(const wxString& id, eTodoListSorting sorting, const wxString& data,
                                const wxString& triggerWindow, const wxString& parent);

    // ---- Tooltip window ------------------------------------------------------------------------
    // Whether the application has a tooltip window.
    virtual bool HasTooltipWindow();
    // A tooltip client describing the components over the area of the window, or null.
    virtual TooltipClient* CreateTooltip(const CComponentArray& components, CWindowContainer* pWindow,
                                         const wxRect& rect, const wxDateTime& date);
    // Hides the tooltip window and counts one suppression / lifts one.
    virtual void DisableTooltip();
    virtual void EnableTooltip();

    // ---- Editors -------------------------------------------------------------------------------
    // Makes the calendar the one whose appearances the editors draw their category icons with.
    virtual void SetEditorsCalendarItem(CItem* pCalendar);
    // The calendar goes: the editors forget it when it is the one they draw with.
    virtual void ForgetEditorsCalendarItem(CItem* pCalendar);

private:
    static std::atomic<CCalendarContext*> c_Installed;
    static std::atomic<CCalendarContext*> c_Application;
};

/*
 * Passes the requests of calendar items, lists and the alarm window on to the application, the
 * registered CAppContext, the control window or the editors' static functions. It keeps no state
 * of its own: details for a menu are stored in the control window, and are dropped when there is
 * none. Lookups that depend on the current skin or the task manager answer null or false without
 * it.
 */
#include "Application/Shell/ApplicationListContext.h"

#include "Application/SkinReaders/SkinManager.h"

#include "Application/Control/AppContext.h"
#include "Application/Control/ControlWindow.h"
#include "Application/Calendar/ItemCalendar.h"
#include "Application/Editors/DialogTodo.h"
#include "Application/Shell/TaskManager.h"
#include "Application/Shell/Toskavelin.h"

CApplicationListContext::CApplicationListContext(CToskavelin& app) : m_App(app)
{
}

CCalendarManager* CApplicationListContext::GetCalendarManager()
{
    return m_App.GetCalendarManager();
}

void CApplicationListContext::SetDisplayMonth(const wxDateTime& month)
{
    // Goes through the registered context and not m_App, so the object registered there decides
    // what a change of month does.
    CAppContext::Get().SetDisplayMonth(month);
}

void CApplicationListContext::SetMenuComponentIds(const wxArrayString& ids)
{
    // The window is fetched and tested on each call. Without one the ids are lost, not kept for
    // later; the other menu setters behave the same way.
    if (CControlWindow* pControl = m_App.GetControlWindow())
        pControl->SetMenuComponentIds(ids);
}

void CApplicationListContext::SetMenuComponentTriggerWindow(const wxString& window)
{
    if (CControlWindow* pControl = m_App.GetControlWindow())
        pControl->SetMenuComponentTriggerWindow(window);
}

void CApplicationListContext::SetMenuDate(const wxDateTime& date)
{
    if (CControlWindow* pControl = m_App.GetControlWindow())
        pControl->SetMenuDate(date);
}

void CApplicationListContext::SetMenuTodoVariant(eTodoListSorting sorting, const wxDateTime& date)
{
    // The date is wrapped so that both forms share one path, and the control window receives a
    // date as one more kind of group value.
    SetMenuTodoGroup(sorting, wxVariant(date));
}

void CApplicationListContext::SetMenuTodoGroup(eTodoListSorting sorting, const wxVariant& group)
{
    if (CControlWindow* pControl = m_App.GetControlWindow())
        pControl->SetMenuTodoVariant(sorting, group);
}

void CApplicationListContext::SetMenuStrings(const wxString& strSkin, const wxString& strWindow)
{
    if (CControlWindow* pControl = m_App.GetControlWindow())
    {
        // The numbering runs against the parameters: the skin goes to the second string and the
        // window to the first. Swapping the calls' arguments would hand the menu a window name as
        // its skin.
        pControl->SetMenuString2(strSkin);
        pControl->SetMenuString(strWindow);
    }
}

bool CApplicationListContext::AreSubtasksCollapsed(const wxString& uid)
{
    CTaskManager* pTasks = m_App.GetTaskManager();
    // Without a task manager nothing counts as collapsed.
    return pTasks && pTasks->AreSubtasksCollapsed(uid);
}

CAlarmManager* CApplicationListContext::GetAlarmManager()
{
    return m_App.GetAlarmManager();
}

CWindowManager* CApplicationListContext::GetWindowManager()
{
    return m_App.GetWindowManager();
}

wxString CApplicationListContext::GetProgramFolder()
{
    return m_App.GetPath(PATH_PROGRAM);
}

void CApplicationListContext::RedrawAll(bool bUpdateBackground, bool bOnlyMonthChange)
{
    CAppContext::Get().RedrawAll(bUpdateBackground, bOnlyMonthChange);
}

CWindowAlarm* CApplicationListContext::GetAlarm()
{
    const SkinData* skin = CAppContext::Get().GetCurrentSkin();
    // Null means either no current skin or a skin without an alarm window; the caller cannot tell
    // which.
    return skin ? skin->alarm : nullptr;
}

// An invalid date is how a caller says "no date", and it becomes a null pointer. Otherwise the
// pointer leads to the caller's own object.
void CApplicationListContext::OpenEventDialog(const wxString& id, const wxDateTime& date, bool bAllDay,
                                              const wxString& triggerWindow)
{
    (void)CControlWindow::OpenEventDialog(id, date.IsValid() ? &date : nullptr, bAllDay, triggerWindow);
}

// A null group becomes a null pointer; any other is passed by the address of a local, which ends
// with this call.
void CApplicationListContext::OpenTodoDialog(const wxString& id, eTodoListSorting sorting, const wxString& data,
                                             const wxString& triggerWindow, const wxString& parent)
{
    // The list hands its group value on as text; the editor takes it in the type of the order.
    const wxVariant group = CDialogTodo::GroupValueFromText(sorting, data);
    (void)CControlWindow::OpenTodoDialog(id, sorting, group.IsNull() ? nullptr : &group, triggerWindow, parent);
}

void CApplicationListContext::SetEditorsCalendarItem(CItem* pCalendar)
{
    // An item of another class, like a null pointer, arrives as null.
    CDialogComponent::SetCalendarItem(dynamic_cast<CItemCalendar*>(pCalendar));
}

void CApplicationListContext::ForgetEditorsCalendarItem(CItem* pCalendar)
{
    // Has to be called while the item is still a complete CItemCalendar: from a base class's
    // destructor the cast would give null, and the calendar would not be recognised.
    CDialogComponent::ForgetCalendarItem(dynamic_cast<CItemCalendar*>(pCalendar));
}

// The control window's editors and the copy or move of an item to another calendar. A move
// copies first and leaves the old calendars only once the new one reported that it stored the
// item, so a calendar that refuses the write loses nothing.

#include <algorithm>

#include <libical/ical.h>
#include <wx/intl.h>

#include "Application/Control/AppContext.h"
#include "Application/Control/ControlWindow.h"
#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Dialogs/DialogMessage.h"
#include "Application/Editors/DialogComponent.h"
#include "Application/Editors/DialogEvent.h"
#include "Application/Editors/DialogTodo.h"
#include "Application/Model/CalendarHandler.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/SupportFlags.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"

namespace
{
void Information(const wxString& title, const wxString& message)
{
    CAppContext::Get().ShowInformation(nullptr, title, message);
}

bool IsTask(icalcomponent* component)
{
    return component && icalcomponent_isa(component) == ICAL_VTODO_COMPONENT;
}
}   // namespace

// ---- Editors ---------------------------------------------------------------------------------

CDialogComponent* CControlWindow::OpenEventDialog(const wxString& strId, const wxDateTime* date, bool allDay,
                                                  const wxString& strTriggerWindow)
{
    CDialogComponent* editor = CDialogComponent::FindOpenEditor(strId);
    if (editor)
        CLog::DebugArgs("The editor for event %s is already open", strId);
    else if (strId.empty())
        editor = new CDialogEvent(nullptr, date, allDay, strTriggerWindow);
    else
    {
        CCalendarManager* store = CAppContext::Get().GetCalendarManager();
        CalendarComponent* item = store ? store->GetComponent(strId) : nullptr;
        if (!item || !item->component)
        {
            CLog::WarningArgs("There is no event %s to open.", strId);
            return nullptr;
        }
        editor = new CDialogEvent(item, date, allDay, strTriggerWindow);
    }
    editor->Show();
    editor->Raise();
    return editor;
}

CDialogComponent* CControlWindow::OpenTodoDialog(const wxString& strId, eTodoListSorting sorting, const wxVariant* pData,
                                                 const wxString& strTriggerWindow, const wxString& strParent)
{
    CDialogComponent* editor = CDialogComponent::FindOpenEditor(strId);
    if (editor)
        CLog::DebugArgs("The editor for task %s is already open", strId);
    else if (strId.empty())
        editor = new CDialogTodo(nullptr, sorting, pData, strTriggerWindow, strParent);
    else
    {
        CCalendarManager* store = CAppContext::Get().GetCalendarManager();
        CalendarComponent* item = store ? store->GetComponent(strId) : nullptr;
        if (!item || !item->component)
        {
            CLog::WarningArgs("There is no task %s to open.", strId);
            return nullptr;
        }
        editor = new CDialogTodo(item, sorting, pData, strTriggerWindow, strParent);
    }
    editor->Show();
    editor->Raise();
    return editor;
}

void CControlWindow::CloseEditorsOfRemovedItems()
{
    CCalendarManager* store = CAppContext::Get().GetCalendarManager();
    if (!store)
        return;
    for (CDialogComponent* editor : CDialogComponent::GetOpenEditors())
    {
        if (editor->IsStored() && !store->GetComponent(editor->GetID()))
            editor->ItemRemoved();
    }
}

// ---- Sub-tasks -----------------------------------------------------------------------------------

void CControlWindow::DeleteWithSubTasks(const wxString& uid, CCalendarHandler* pHandler)
{
    CCalendarManager* store = CAppContext::Get().GetCalendarManager();
    if (!store)
        return;
    CalendarComponent* item = store->GetComponent(uid);
    if (item && IsTask(item->component))
    {
        // The sub-tasks leave the same calendars as their parent: all of them, or only the one.
        for (const wxString& sub : store->GetSubTaskGuids(uid, true))
        {
            CalendarComponent* subItem = store->GetComponent(sub);
            if (!subItem)
                continue;
            CCalendarHandler* handler = nullptr;
            if (pHandler)
            {
                if (std::find(subItem->handlers.begin(), subItem->handlers.end(), pHandler) == subItem->handlers.end())
                    continue;
                handler = pHandler;
            }
            (void)store->DeleteComponent(sub, handler, true, false);
        }
    }
    (void)store->DeleteComponent(uid, pHandler, true, false);
}

// ---- Copy and move to another calendar -----------------------------------------------------------

bool CControlWindow::IsOnlineCalendar(const CCalendarHandler* pHandler)
{
    // Only the local file and the CSV file live on this machine; every other type (the shared
    // file over the network and each online service) stores an item when its server takes it.
    return pHandler && pHandler->GetPlugin() != "iCalendar Format" && pHandler->GetPlugin() != "Comma Separated Values";
}

void CControlWindow::CopyToCalendar(CalendarComponent* pComponent, int index, bool bMove)
{
    CAppContext& app = CAppContext::Get();
    CCalendarManager* store = app.GetCalendarManager();
    CConfig* config = app.GetConfig();
    if (!pComponent || !pComponent->component || !store || !config)
        return;
    const wxArrayString& names = config->GetCalendars();
    if (index < 0 || size_t(index) >= names.size())
        return;
    CCalendarHandler* target = store->FindHandler(names[size_t(index)]);
    if (!target)
        return;
    const bool task = IsTask(pComponent->component);
    const wxString uid = CUtil::GetGUID(pComponent->component);
    if (std::find(pComponent->handlers.begin(), pComponent->handlers.end(), target) != pComponent->handlers.end())
        return;   // already there
    if (!(CUtil::GetHandlerFlags(target, task) & SUPPORT_WRITE))
    {
        Information(_("Unable to copy the item."), wxString::Format(_("The calendar \"%s\" is read only."),
                                                                   target->GetName()));
        return;
    }
    if (bMove && (CUtil::IsReadOnly(pComponent->component, nullptr, false) ||
                  !(CUtil::GetHandlerFlags(pComponent) & SUPPORT_WRITE)))
    {
        Information(_("Unable to move the item."), _("The item is read only and cannot be moved."));
        return;
    }
    if (bMove)
    {
        bool online = IsOnlineCalendar(target);
        for (CCalendarHandler* handler : pComponent->handlers)
            online = online || IsOnlineCalendar(handler);
        if (online &&
            CDialogMessage::Question(nullptr, _("Do you want to move the item?"),
                                     _("An online calendar takes part in this move. The item stays in its old "
                                       "calendars until the new calendar reports that it has stored it."),
                                     false) != MESSAGE_BUTTON_YES)
            return;
    }
    // The copy is written to the new calendar alongside the old ones; the new one's write
    // report (OnEventWritten) decides: a move leaves the old ones only when it stored the item,
    // and a calendar that did not store it does not keep it.
    CHandlerArray handlers = pComponent->handlers;
    handlers.push_back(target);
    PendingMove pending;
    pending.uid = uid;
    pending.target = target->GetName();
    pending.move = bMove;
    if (bMove)
        for (CCalendarHandler* handler : pComponent->handlers)
            pending.sources.Add(handler->GetName());
    m_PendingMoves.push_back(pending);
    icalcomponent* copy = icalcomponent_new_clone(pComponent->component);
    wxDateTime now = CClock::Now();
    CUtil::SetProperty(copy, ICAL_LASTMODIFIED_PROPERTY, &now, false, nullptr);
    (void)store->AddComponent(copy, handlers, 3);
    bool success = true;
    (void)store->FlushComponents(success);
    app.RedrawAll(false, false);
}

void CControlWindow::FinishMove(const wxString& calendar, const wxString& uid, bool success)
{
    auto found = std::find_if(m_PendingMoves.begin(), m_PendingMoves.end(), [&](const PendingMove& pending) {
        return pending.uid == uid && pending.target == calendar;
    });
    if (found == m_PendingMoves.end())
        return;
    const PendingMove pending = *found;
    m_PendingMoves.erase(found);
    CAppContext& app = CAppContext::Get();
    CCalendarManager* store = app.GetCalendarManager();
    if (!store)
        return;
    CalendarComponent* item = store->GetComponent(uid);
    if (!success)
    {
        // The new calendar did not take it: the item stays where it was and only there. A
        // calendar that keeps a failed change to write it again later is also told to remove
        // the item, so a later write does not leave it in both calendars.
        if (item)
        {
            if (CCalendarHandler* target = store->FindHandler(calendar))
                (void)store->DeleteComponent(uid, target, false, false);
        }
        Information(pending.move ? _("Unable to move the item.") : _("Unable to copy the item."),
                    wxString::Format(pending.move ? _("The calendar \"%s\" could not store the item. It stays in its old calendar.")
                                                  : _("The calendar \"%s\" could not store the item."),
                                     calendar));
        app.RedrawAll(false, false);
        return;
    }
    for (const wxString& name : pending.sources)
        if (CCalendarHandler* handler = store->FindHandler(name))
            (void)store->DeleteComponent(uid, handler, false, false);
    app.RedrawAll(false, false);
}

// Scripting: the items and tasks of the component store. Items cross into Lua only as UIDs and
// as iCalendar text; every change is staged like an edit in the editors and written by the
// flush.
#include <memory>

#include <libical/ical.h>

#include "Application/Control/AppContext.h"
#include "Application/Control/ControlWindow.h"
#include "Application/Control/ScriptingSupport.h"
#include "Application/Core/Log.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/Util.h"
#include "Application/Shell/TaskManager.h"

using namespace Scripting;

namespace
{
CCalendarManager* Store()
{
    return CAppContext::Get().GetCalendarManager();
}

// The item of the UID, staged or stored; null when there is none (or no store).
CalendarComponent* FindItem(const wxString& uid)
{
    CCalendarManager* store = Store();
    CalendarComponent* item = store && !uid.empty() ? store->GetComponent(uid) : nullptr;
    return item && item->component ? item : nullptr;
}

// The calendar of the exact name; null for an empty name or one no calendar has.
CCalendarHandler* FindCalendar(const wxString& name)
{
    CCalendarManager* store = Store();
    return store && !name.empty() ? store->FindHandler(name) : nullptr;
}

// One event or task from its iCalendar text; null (with the function's warning) for text that
// holds anything else, so a script cannot put a calendar or a time zone into the store.
icalcomponent* ParseItem(const char* function, const char* bytes)
{
    icalcomponent* component = icalcomponent_new_from_string(bytes);
    if (!component)
        return nullptr;
    const icalcomponent_kind kind = icalcomponent_isa(component);
    if (kind == ICAL_VEVENT_COMPONENT || kind == ICAL_VTODO_COMPONENT)
        return component;
    Warn(function, "The data is not an event or a task.");
    icalcomponent_free(component);
    return nullptr;
}

// Appends the item's UID at the next position of the table on top of the stack when it has
// data and, with a calendar name, one of its calendars has that name in any case.
bool AddComponentToTable(lua_State* L, CalendarComponent* item, const wxString& calendar, lua_Integer& position)
{
    if (!item || !item->component)
        return false;
    if (!calendar.empty())
    {
        bool found = false;
        for (CCalendarHandler* handler : item->handlers)
            found = found || (handler && handler->GetName().CmpNoCase(calendar) == 0);
        if (!found)
            return false;
    }
    PushText(L, CUtil::GetGUID(item->component));
    lua_rawseti(L, -2, position++);
    return true;
}

// Stages the change with the calendars; false (logged) when the store refused it.
void Stage(const char* function, icalcomponent* component, const CHandlerArray& calendars, int flags)
{
    CCalendarManager* store = Store();
    if (!store)
    {
        icalcomponent_free(component);
        return;
    }
    if (!store->AddComponent(component, calendars, flags))
        Warn(function, "The change could not be staged.");
}

CTaskManager* Tasks()
{
    return CAppContext::Get().GetTaskManager();
}

// The UID argument of the task-state functions; empty (with the warning) when it is missing.
wxString TaskUid(lua_State* L, const char* function)
{
    const wxString uid = ToText(CheckText(L, 1));
    if (uid.empty())
        Warn(function, "Some parameter is missing.");
    return uid;
}
}   // namespace

int Lua_ListAllComponents(lua_State* L)
{
    const char* calendarBytes = OptText(L, 1);
    const char* dateBytes = OptText(L, 2);
    const wxString calendar = ToText(calendarBytes);
    const wxString date = ToText(dateBytes);
    lua_newtable(L);
    CCalendarManager* store = Store();
    lua_Integer position = 1;
    if (date.empty())
    {
        if (store)
            for (auto& entry : store->GetAllComponents())
                (void)AddComponentToTable(L, entry.second, calendar, position);
        return 1;
    }
    wxDateTime day;
    CUtil::ParseDate(day, date);
    if (!day.IsValid())
    {
        Warn("Lua_ListAllComponents", wxString::Format("Unable to parse the date parameter: %s", date));
        return 1;
    }
    CComponentArray items;
    if (store)
        (void)store->GetComponent(items, day, COMPONENT_QUERY_EVENTS | COMPONENT_QUERY_TODOS, nullptr);
    for (CalendarComponent* item : items)
        (void)AddComponentToTable(L, item, calendar, position);
    return 1;
}

int Lua_GetComponent(lua_State* L)
{
    const wxString uid = ToText(CheckText(L, 1));
    if (uid.empty())
    {
        Warn("Lua_GetComponent", "The uid parameter is missing.");
        return 0;
    }
    CalendarComponent* item = FindItem(uid);
    if (!item)
    {
        Warn("Lua_GetComponent", "The component cannot be found.");
        return 0;
    }
    char* text = icalcomponent_as_ical_string_r(item->component);
    if (!text)
        return 0;
    lua_pushstring(L, text);
    icalmemory_free_buffer(text);
    return 1;
}

int Lua_CreateComponent(lua_State* L)
{
    const char* data = CheckText(L, 1);
    const char* calendarBytes = OptText(L, 2);
    const wxString calendarName = ToText(calendarBytes);
    CCalendarHandler* calendar = FindCalendar(calendarName);
    if (!calendarName.empty() && !calendar)
    {
        Warn("Lua_CreateComponent", wxString::Format("Unable to find the calendar: %s",
                                                     wxString::From8BitData(calendarBytes)));
        return 0;
    }
    if (!*data)
    {
        Warn("Lua_CreateComponent", "The uid parameter is missing.");
        return 0;
    }
    icalcomponent* component = ParseItem("Lua_CreateComponent", data);
    if (!component)
        return 0;
    wxString uid = CUtil::GetGUID(component);
    if (uid.empty())
    {
        uid = CUtil::CreateGUID();
        icalcomponent_add_property(component, icalproperty_new_uid(uid.utf8_str()));
    }
    CHandlerArray calendars;
    if (calendar)
        calendars.push_back(calendar);
    Stage("Lua_CreateComponent", component, calendars, ADD_WRITE | ADD_OVERWRITE);
    PushText(L, uid);
    return 1;
}

int Lua_UpdateComponent(lua_State* L)
{
    const char* data = CheckText(L, 1);
    if (!*data)
    {
        Warn("Lua_UpdateComponent", "The data parameter is missing.");
        return 0;
    }
    icalcomponent* component = ParseItem("Lua_UpdateComponent", data);
    if (!component)
        return 0;
    CalendarComponent* item = FindItem(CUtil::GetGUID(component));
    if (!item)
    {
        Warn("Lua_UpdateComponent", "The component doesn't exist.");
        icalcomponent_free(component);
        return 0;
    }
    Stage("Lua_UpdateComponent", component, item->handlers, ADD_WRITE | ADD_OVERWRITE);
    return 0;
}

int Lua_DeleteComponent(lua_State* L)
{
    const char* uidBytes = CheckText(L, 1);
    const char* calendarBytes = OptText(L, 2);
    const wxString uid = ToText(uidBytes);
    CCalendarHandler* calendar = FindCalendar(ToText(calendarBytes));   // an unknown name names none
    if (uid.empty())
    {
        Warn("Lua_DeleteComponent", "The uid parameter is missing.");
        return 0;
    }
    CalendarComponent* item = FindItem(uid);
    if (!item)
    {
        Warn("Lua_DeleteComponent", "The component doesn't exist.");
        return 0;
    }
    icalcomponent* copy = icalcomponent_new_clone(item->component);
    const CHandlerArray calendars = calendar ? CHandlerArray{calendar} : item->handlers;
    const bool task = icalcomponent_isa(item->component) == ICAL_VTODO_COMPONENT;
    item = nullptr;   // deleting the sub-tasks may free staged records
    if (task)
    {
        // The sub-tasks go at once, from the named calendar alone when one is named: a task of
        // another calendar that names this one as its parent stays where it is.
        CCalendarManager* store = Store();
        for (const wxString& sub : store->GetSubTaskGuids(uid, true))
            if (sub != uid)
                (void)store->DeleteComponent(sub, calendar, true, false);
    }
    Stage("Lua_DeleteComponent", copy, calendars, ADD_OVERWRITE | ADD_DELETE);
    return 0;
}

int Lua_FlushComponents(lua_State* L)
{
    CCalendarManager* store = Store();
    bool success = true;
    lua_pushboolean(L, store && store->FlushComponents(success));
    return 1;
}

namespace
{
// The task status names of scripts with the menu command that applies each.
struct TaskStatusName
{
    const char* name;
    int command;
};
const TaskStatusName c_TaskStatusNames[] = {
    {"NEEDSACTION", CControlWindow::COMMAND_STATUS_NEEDS_ACTION},
    {"INPROCESS", CControlWindow::COMMAND_STATUS_PROGRESS_0},
    {"COMPLETED", CControlWindow::COMMAND_STATUS_COMPLETED},
    {"CANCELLED", CControlWindow::COMMAND_STATUS_CANCELLED},
};
}   // namespace

int Lua_SetTaskStatus(lua_State* L)
{
    const char* uidBytes = CheckText(L, 1);
    const char* statusBytes = CheckText(L, 2);
    const int progress = lua_isnoneornil(L, 3) ? 0 : CheckInt(L, 3);
    const wxString uid = ToText(uidBytes);
    const wxString status = ToText(statusBytes);
    if (uid.empty() || status.empty())
    {
        Warn("Lua_SetTaskStatus", "Some parameter is missing.");
        return 0;
    }
    int command = 0;
    for (const TaskStatusName& entry : c_TaskStatusNames)
        if (status.CmpNoCase(entry.name) == 0)
            command = entry.command;
    if (!command)
    {
        Warn("Lua_SetTaskStatus", wxString::Format("Unknown status: %s", status));
        return 0;
    }
    CCalendarManager* store = Store();
    CalendarComponent* task = FindItem(uid);
    if (!task)
    {
        Warn("Lua_SetTaskStatus", "The task could not be found.");
        return 0;
    }
    // The sub-tasks are found before the task's own change is staged; a percentage is the
    // task's alone.
    const CComponentArray subTasks = command == CControlWindow::COMMAND_STATUS_PROGRESS_0
                                         ? CComponentArray()
                                         : store->GetSubTasks(task->component, true);
    if (icalcomponent* copy = CControlWindow::HandleTaskStatus(task, command, progress))
        Stage("Lua_SetTaskStatus", copy, task->handlers, ADD_WRITE | ADD_OVERWRITE);
    for (CalendarComponent* sub : subTasks)
        if (icalcomponent* copy = CControlWindow::HandleTaskStatus(sub, command, progress))
            Stage("Lua_SetTaskStatus", copy, sub->handlers, ADD_WRITE | ADD_OVERWRITE);
    bool success = true;
    (void)store->FlushComponents(success);
    return 0;
}

int Lua_GetTaskStatus(lua_State* L)
{
    const wxString uid = ToText(CheckText(L, 1));
    if (uid.empty())
    {
        Warn("Lua_GetTaskStatus", "Some parameter is missing.");
        return 0;
    }
    CalendarComponent* task = FindItem(uid);
    if (!task)
    {
        Warn("Lua_GetTaskStatus", "The task could not be found.");
        return 0;
    }
    const icalproperty_status status = CCalendarManager::GetComponentStatus(task);
    int progress = 0;
    const char* name = "NEEDSACTION";
    if (status == ICAL_STATUS_COMPLETED)
        name = "COMPLETED";
    else if (status == ICAL_STATUS_CANCELLED)
        name = "CANCELLED";
    else if (status == ICAL_STATUS_INPROCESS)
    {
        name = "INPROCESS";
        if (icalproperty* percent = icalcomponent_get_first_property(task->component, ICAL_PERCENTCOMPLETE_PROPERTY))
            progress = icalproperty_get_percentcomplete(percent);
    }
    lua_pushstring(L, name);
    lua_pushnumber(L, progress);
    return 2;
}

int Lua_CollapseTask(lua_State* L)
{
    const wxString uid = TaskUid(L, "Lua_CollapseTask");
    if (CTaskManager* tasks = uid.empty() ? nullptr : Tasks())
        (void)tasks->CollapseSubtasks(uid);   // a file that cannot be written is logged there
    return 0;
}

int Lua_ExpandTask(lua_State* L)
{
    const wxString uid = TaskUid(L, "Lua_ExpandTask");
    if (CTaskManager* tasks = uid.empty() ? nullptr : Tasks())
        (void)tasks->ExpandSubtasks(uid);
    return 0;
}

int Lua_IsTaskCollapsed(lua_State* L)
{
    const wxString uid = TaskUid(L, "Lua_IsTaskCollapsed");
    CCalendarManager* store = Store();
    if (uid.empty() || !store || !store->HasSubTasks(uid))
        return 0;
    CTaskManager* tasks = Tasks();
    lua_pushboolean(L, tasks && tasks->AreSubtasksCollapsed(uid));
    return 1;
}

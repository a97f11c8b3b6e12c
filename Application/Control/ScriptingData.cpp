// Scripting: the items and tasks of the component store.
#include <libical/ical.h>

#include "Application/Control/AppContext.h"
#include "Application/Control/ControlWindow.h"
#include "Application/Control/ScriptingSupport.h"
#include "Application/Core/Log.h"
#include "Application/Model/CalendarManager.h"

using namespace Scripting;

// ---- Items and tasks -------------------------------------------------------------------------

namespace
{
const char* const c_Items = "the scripting of items is";
const char* const c_Tasks = "the scripting of tasks is";

// A function not built yet whose arguments are a required text and `optional` optional texts:
// checks them, logs that it is not built, returns no value.
int TextsNotBuilt(lua_State* L, const char* function, const char* what, int optional = 0)
{
    // The arguments are checked even though they go unused, so a script with wrong ones is treated
    // the same way as by a working function.
    CheckText(L, 1);
    // Optional arguments start at index 2: with optional = 1 only index 2 is looked at, and with 0
    // the loop does not run.
    for (int arg = 2; arg < 2 + optional; ++arg)
        OptText(L, arg);
    NotBuilt(function, what);
    return 0;
}
}   // namespace

int Lua_ListAllComponents(lua_State* L)
{
    OptText(L, 1);
    OptText(L, 2);
    NotBuilt("Lua_ListAllComponents", c_Items);
    // A table is returned, though empty, so a script that loops over the result simply finds no
    // entries instead of failing on nil.
    lua_newtable(L);
    return 1;
}

int Lua_GetComponent(lua_State* L)
{
    return TextsNotBuilt(L, "Lua_GetComponent", c_Items);
}

int Lua_DeleteComponent(lua_State* L)
{
    // The 1 stands for one optional text after the required one.
    return TextsNotBuilt(L, "Lua_DeleteComponent", c_Items, 1);
}

int Lua_CreateComponent(lua_State* L)
{
    return TextsNotBuilt(L, "Lua_CreateComponent", c_Items, 1);
}

int Lua_UpdateComponent(lua_State* L)
{
    return TextsNotBuilt(L, "Lua_UpdateComponent", c_Items);
}

int Lua_FlushComponents(lua_State* L)
{
    NotBuilt("Lua_FlushComponents", c_Items);
    lua_pushboolean(L, 0);   // nothing changed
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
// Lua_GetTaskStatus returns these same four names, so a status read from one task can be set on
// another. A command of zero would be taken for an unknown status, so each entry needs a nonzero
// one.
const TaskStatusName c_TaskStatusNames[] = {
    {"NEEDSACTION", CControlWindow::COMMAND_STATUS_NEEDS_ACTION},
    {"INPROCESS", CControlWindow::COMMAND_STATUS_PROGRESS_0},
    {"COMPLETED", CControlWindow::COMMAND_STATUS_COMPLETED},
    {"CANCELLED", CControlWindow::COMMAND_STATUS_CANCELLED},
};
}   // namespace

// The change is made in three stages: the name is turned into a menu command, the changed
// components are staged in the store, and one flush at the end covers them all. The script gets no
// value back; problems on the way are reported as warnings.
int Lua_SetTaskStatus(lua_State* L)
{
    const char* uidBytes = CheckText(L, 1);
    const char* statusBytes = CheckText(L, 2);
    // A missing or nil third argument means 0, so INPROCESS without a number is applied with a
    // progress of 0.
    const int progress = lua_isnoneornil(L, 3) ? 0 : CheckInt(L, 3);
    const wxString uid = ToText(uidBytes);
    const wxString status = ToText(statusBytes);
    if (uid.empty() || status.empty())
    {
        Warn("Lua_SetTaskStatus", "Some parameter is missing.");
        return 0;
    }
    int command = 0;
    // The loop has no early exit; the names differ from one another even when case is ignored, so
    // at most one entry sets the command.
    for (const TaskStatusName& entry : c_TaskStatusNames)
        if (status.CmpNoCase(entry.name) == 0)
            command = entry.command;
    if (!command)
    {
        Warn("Lua_SetTaskStatus", wxString::Format("Unknown status: %s", status));
        return 0;
    }
    CCalendarManager* store = CAppContext::Get().GetCalendarManager();
    // Without a store the task is null as well, so once the test below has passed, the store can
    // be used without another check.
    CalendarComponent* task = store ? store->GetComponent(uid) : nullptr;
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
    // HandleTaskStatus may return null, and then nothing is staged. Otherwise the component goes
    // to the store with the task's own handlers, which keeps it in the calendars it already
    // belongs to.
    if (icalcomponent* copy = CControlWindow::HandleTaskStatus(task, command, progress))
        if (!store->AddComponent(copy, task->handlers, ADD_WRITE | ADD_OVERWRITE))
            Warn("Lua_SetTaskStatus", wxString::Format("The status of %s could not be staged.", uid));
    // Each sub-task is staged with its own handlers, which need not be those of the parent.
    // Completing a task with two sub-tasks stages up to three components; for INPROCESS the list
    // is empty and only the task changes.
    for (CalendarComponent* sub : subTasks)
        if (icalcomponent* copy = CControlWindow::HandleTaskStatus(sub, command, progress))
            if (!store->AddComponent(copy, sub->handlers, ADD_WRITE | ADD_OVERWRITE))
                Warn("Lua_SetTaskStatus", "The status of a sub-task could not be staged.");
    bool success = true;
    (void)store->FlushComponents(success);
    return 0;
}

int Lua_GetTaskStatus(lua_State* L)
{
    const char* uidBytes = CheckText(L, 1);
    const wxString uid = ToText(uidBytes);
    if (uid.empty())
    {
        Warn("Lua_GetTaskStatus", "Some parameter is missing.");
        return 0;
    }
    CCalendarManager* store = CAppContext::Get().GetCalendarManager();
    CalendarComponent* task = store ? store->GetComponent(uid) : nullptr;
    // The component is tested too, because the percentage is read directly from it further down.
    if (!task || !task->component)
    {
        Warn("Lua_GetTaskStatus", "The task could not be found.");
        return 0;
    }
    const icalproperty_status status = CCalendarManager::GetComponentStatus(task);
    int progress = 0;
    // This default also covers a task without a status and any status not named below.
    const char* name = "NEEDSACTION";
    if (status == ICAL_STATUS_COMPLETED)
        name = "COMPLETED";
    else if (status == ICAL_STATUS_CANCELLED)
        name = "CANCELLED";
    else if (status == ICAL_STATUS_INPROCESS)
    {
        name = "INPROCESS";
        // The percentage is read for INPROCESS alone: a task in process at 40 percent gives
        // "INPROCESS" and 40, while a completed one gives 0 whatever percentage it stores. A task
        // in process without the property also gives 0.
        if (icalproperty* percent = icalcomponent_get_first_property(task->component, ICAL_PERCENTCOMPLETE_PROPERTY))
            progress = icalproperty_get_percentcomplete(percent);
    }
    // The order of the pushes is the order in which the script receives the results: name, then
    // progress.
    lua_pushstring(L, name);
    lua_pushinteger(L, progress);
    return 2;
}

int Lua_CollapseTask(lua_State* L)
{
    return TextsNotBuilt(L, "Lua_CollapseTask", c_Tasks);
}

int Lua_ExpandTask(lua_State* L)
{
    return TextsNotBuilt(L, "Lua_ExpandTask", c_Tasks);
}

int Lua_IsTaskCollapsed(lua_State* L)
{
    // No value is pushed, so a script that tests the result sees nil, which counts as false.
    return TextsNotBuilt(L, "Lua_IsTaskCollapsed", c_Tasks);
}

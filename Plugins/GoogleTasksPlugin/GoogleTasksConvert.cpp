#include "Plugins/GoogleTasksPlugin/GoogleTasksConvert.h"

#include "Plugins/Common/PluginHandler.h"
#include "Plugins/GoogleCalendarPlugin/GoogleCalendarConvert.h"
#include "Plugins/GoogleCalendarPlugin/GoogleRequest.h"

namespace
{
const char* const c_TaskPrefix = "GOOGLE-TASK-";
}   // namespace

icaltimetype CGoogleTasksConvert::ParseTime(const wxString& text, CPluginHandler* handler)
{
    // The tasks interface writes the calendar interface's forms without zones: both read the
    // same way when no zone is named.
    return CGoogleCalendarConvert::ParseTime(text, handler, wxString(), wxString());
}

wxString CGoogleTasksConvert::FormatTime(const icaltimetype& time)
{
    if (time.is_date)
        return wxString::Format("%04d-%02d-%02d", time.year, time.month, time.day);
    const bool utc = time.zone == icaltimezone_get_utc_timezone();
    return wxString::Format("%04d-%02d-%02dT%02d:%02d:%02d.000%s", time.year, time.month, time.day, time.hour,
                            time.minute, time.second, utc ? "Z" : "");
}

void CGoogleTasksConvert::AddIcalProperty(icalcomponent* component, icalproperty_kind kind, const icaltimetype& time)
{
    AddTimeProperty(component, kind, time, false);
}

wxString CGoogleTasksConvert::GetGooglePath(icalcomponent* component, const wxString& listId, CPluginHandler* handler)
{
    return CGoogleConvert::GetGooglePath(component, listId, "/tasks/v1/lists/" + listId + "/tasks/", handler);
}

icalcomponent* CGoogleTasksConvert::ToIcalTaskComponent(const CJSONValue& task, CPluginHandler* handler,
                                                        const wxString& listId)
{
    if (!task.IsObject())
    {
        Log(handler, 1, "Parsing of the Google event failed.");
        return nullptr;
    }
    const wxString id = task["id"].IsString() ? task["id"].AsText() : wxString();
    // Members that are texts when they are there ("title" may also be null).
    for (const char* name : {"title", "notes", "status", "due", "updated", "completed", "position", "parent"})
        if (task.HasMember(name) && !task[name].IsString() && !(task[name].IsNull() && wxString(name) == "title"))
        {
            Log(handler, 1, wxString::Format("The task %s has a member of the wrong type (%s) and will be skipped.",
                                             IsItemId(id) ? id : wxString("?"), name));
            return nullptr;
        }

    icalcomponent* todo = icalcomponent_new_vtodo();
    const wxString title = task.StringMember("title");
    bool good = !title.IsEmpty();
    if (good)
        AddIcalProperty(todo, ICAL_SUMMARY_PROPERTY, title);
    if (task.HasMember("notes"))
    {
        wxString notes = task.StringMember("notes");
        notes.Replace("\\n", "\n");
        notes.Replace("\\\"", "\"");
        notes.Replace("\\\\", "\\");
        AddIcalProperty(todo, ICAL_DESCRIPTION_PROPERTY, notes);
        good = true;
    }
    if (task.HasMember("status"))
        icalcomponent_add_property(todo, icalproperty_new_status(task.StringMember("status") == "completed"
                                                                     ? ICAL_STATUS_COMPLETED
                                                                     : ICAL_STATUS_NEEDSACTION));
    const struct
    {
        const char* name;
        icalproperty_kind kind;
        bool date;
    } times[] = {{"due", ICAL_DUE_PROPERTY, true},
                 {"updated", ICAL_LASTMODIFIED_PROPERTY, false},
                 {"completed", ICAL_COMPLETED_PROPERTY, false}};
    bool unreadable = false;
    for (const auto& time : times)
    {
        const wxString text = task.StringMember(time.name);
        if (text.IsEmpty())
            continue;
        icaltimetype value = ParseTime(text, handler);
        if (icaltime_is_null_time(value))
        {
            unreadable = true;
            continue;
        }
        if (time.date)
        {
            // The due day is the UTC date of Google's due time.
            value.is_date = 1;
            value.hour = value.minute = value.second = 0;
            value.zone = nullptr;
        }
        AddIcalProperty(todo, time.kind, value);
    }
    if (task["deleted"].AsText().Lower() == "true")
        CreateXProperty(todo, "X-TOSKAVELIN-GOOGLE-STATUS", c_Cancelled);
    const wxString position = task.StringMember("position");
    if (!position.IsEmpty())
        CreateXProperty(todo, "X-TOSKAVELIN-TASK-POSITION", position);
    const wxString parent = task.StringMember("parent");
    if (!parent.IsEmpty() && IsItemId(parent))
        icalcomponent_add_property(todo, icalproperty_new_relatedto((c_TaskPrefix + parent).utf8_str()));

    if (!IsItemId(id))
    {
        Log(handler, 1, "Unable to create the task because the ID is missing.");
        good = false;
    }
    if (!good || unreadable)
    {
        Log(handler, 1, "Parsing of the Google event failed.");
        icalcomponent_free(todo);
        return nullptr;
    }
    icalcomponent_add_property(todo, icalproperty_new_uid((c_TaskPrefix + id).utf8_str()));
    CreateXProperty(todo, "X-TOSKAVELIN-GOOGLE-EDIT",
                    listId + "|" + CGoogleRequest::ApiRoot() + "/tasks/v1/lists/" + listId + "/tasks/" + id);
    return todo;
}

std::string CGoogleTasksConvert::ToGoogleTaskComponent(icalcomponent* component, CPluginHandler* handler, bool isNew)
{
    CJSONValue task = CJSONValue::NewObject();
    if (icalcomponent_get_first_property(component, ICAL_SUMMARY_PROPERTY))
        task.SetMember("title", GetText(component, ICAL_SUMMARY_PROPERTY));
    if (icalcomponent_get_first_property(component, ICAL_DESCRIPTION_PROPERTY))
        task.SetMember("notes", GetText(component, ICAL_DESCRIPTION_PROPERTY));
    icalproperty* status = icalcomponent_get_first_property(component, ICAL_STATUS_PROPERTY);
    const bool completed = status && icalproperty_get_status(status) == ICAL_STATUS_COMPLETED;
    task.SetMember("status", completed ? "completed" : "needsAction");
    const icaltimetype done = GetTime(component, ICAL_COMPLETED_PROPERTY);
    if (completed && icaltime_is_valid_time(done) && !icaltime_is_null_time(done))
        task.SetMember("completed", FormatTime(done));
    icaltimetype due = GetTime(component, ICAL_DUE_PROPERTY);
    if (icaltime_is_valid_time(due) && !icaltime_is_null_time(due))
    {
        if (due.is_date)
        {
            // A due day goes out as midnight UTC of that day.
            due.is_date = 0;
            due.hour = due.minute = due.second = 0;
            due.zone = icaltimezone_get_utc_timezone();
        }
        task.SetMember("due", FormatTime(due));
    }
    const wxString id = isNew ? wxString() : GoogleId(component, c_TaskPrefix, handler, "The task is missing an UID.");
    if (!id.IsEmpty())
        task.SetMember("id", id);
    return task.Write(true);
}

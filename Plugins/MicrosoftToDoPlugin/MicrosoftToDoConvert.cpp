#include "Plugins/MicrosoftToDoPlugin/MicrosoftToDoConvert.h"

#include <cstdlib>

#include "Plugins/Common/API.h"
#include "Plugins/Common/IcalFields.h"
#include "Plugins/Common/PluginHandler.h"
#include "Plugins/Office365Plugin/Office365Convert.h"
#include "Plugins/Office365Plugin/Office365Timezone.h"

namespace
{
typedef CMicrosoftToDoConvert Convert;
typedef COffice365Convert Graph;

const char* const c_DisableDescription = "X-TOSKAVELIN-DISABLE-DESCRIPTION";
const char* const c_LastAlarmAck = "X-TOSKAVELIN-LASTALARMACK";

bool IsUsable(const icaltimetype& time)
{
    return !icaltime_is_null_time(time) && icaltime_is_valid_time(time);
}

// The zone that the configured Windows name stands for; UTC when none is configured or the
// table (or libical) does not know it.
icaltimezone* ZoneOf(const wxString& configuredZone)
{
    const wxString id = COffice365Timezone::GetIcalTimeZoneName(configuredZone);
    icaltimezone* zone = id.IsEmpty() ? nullptr : Toskavelin_FindTimeZone(id);
    return zone ? zone : icaltimezone_get_utc_timezone();
}

// The time as a wall clock in the zone; a date and a floating time stay as they are.
icaltimetype InZone(icaltimetype time, icaltimezone* zone)
{
    if (time.is_date || !time.zone || time.zone == zone)
        return time;
    return icaltime_convert_to_zone(time, zone);
}

// Minutes of wall clock from b to a, with no zone.
long long WallMinutes(const icaltimetype& a, const icaltimetype& b)
{
    icaltimetype x = a;
    icaltimetype y = b;
    x.zone = nullptr;
    y.zone = nullptr;
    x.is_date = 0;
    y.is_date = 0;
    return (icaltime_as_timet(x) - icaltime_as_timet(y)) / 60;
}

// The digits of a wall clock that is already in the zone, and the zone's offset then.
wxString FormatWall(const icaltimetype& wall, const wxString& zoneName)
{
    int offset = 0;
    if (!wall.is_date && zoneName != "UTC")
        (void)COffice365Timezone::ConvertToZone(wall, zoneName, &offset);
    const int size = std::abs(offset);
    return wxString::Format("%04d-%02d-%02dT%02d:%02d:%02d%s%02d%02d", wall.year, wall.month, wall.day,
                            wall.is_date ? 0 : wall.hour, wall.is_date ? 0 : wall.minute,
                            wall.is_date ? 0 : wall.second, offset < 0 ? "-" : "+", size / 60, size % 60);
}

CJSONValue TimeObject(const wxString& text, const wxString& zone)
{
    CJSONValue object = CJSONValue::NewObject();
    object.SetMember("dateTime", text);
    object.SetMember("timeZone", zone);
    return object;
}

void AddTime(icalcomponent* component, icalproperty_kind kind, const icaltimetype& time)
{
    if (!icaltime_is_null_time(time))
        Graph::AddIcalProperty(component, kind, time);
}

// The UID of a task or item from its "id"; false (logged) without a usable one.
bool AddUid(icalcomponent* component, const CJSONValue& json, CPluginHandler* handler)
{
    const wxString id = json["id"].AsText();
    if (id.IsEmpty() || id == "null")
    {
        Graph::Log(handler, 1, "Unable to create the task because the ID is missing.");
        return false;
    }
    if (!Graph::IsGraphId(id))
    {
        // The id becomes part of request paths.
        Graph::Log(handler, 1, "Unable to create the task because the ID is not valid: " + id.Left(64));
        return false;
    }
    icalcomponent_add_property(component, icalproperty_new_uid((Convert::c_TaskPrefix + id).utf8_str()));
    return true;
}

// The VALARM of the task's reminder, its trigger counted from the start of the due day.
icalcomponent* ReadAlarm(const CJSONValue& task, const icaltimetype& due, const wxString& sound,
                         CPluginHandler* handler, const wxString& configuredZone)
{
    if (!task.HasMember("isReminderOn") || !task.HasMember("reminderDateTime") || !task["isReminderOn"].AsBool() ||
        icaltime_is_null_time(due))
        return nullptr;
    long long lead = 0;
    const CJSONValue reminder = task["reminderDateTime"];
    const wxString text = reminder.StringMember("dateTime");
    if (!text.IsEmpty())
    {
        // The service may answer in a zone of its own (UTC): compare in the list's zone.
        const icaltimetype time = Convert::ParseTime(text, false, handler, reminder["timeZone"].AsText(), wxString());
        if (!icaltime_is_null_time(time))
        {
            icaltimetype midnight = due;
            midnight.hour = midnight.minute = midnight.second = 0;
            lead = WallMinutes(midnight, InZone(time, ZoneOf(configuredZone)));
        }
    }
    return Graph::NewAlarm(lead, sound);
}

// "isReminderOn", "reminderDateTime" and the extension's "alarm" from the first VALARM and DUE.
void WriteAlarm(icalcomponent* component, const icaltimetype& due, const wxString& zone, CJSONValue& task,
                CJSONValue& extension)
{
    icalcomponent* alarm = icalcomponent_get_first_component(component, ICAL_VALARM_COMPONENT);
    if (!alarm || !IsUsable(due))
    {
        task.SetMember("isReminderOn", false);
        return;
    }
    if (icalproperty* property = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY))
    {
        const icaltriggertype trigger = icalproperty_get_trigger(property);
        icaltimezone* tz = ZoneOf(zone);
        icaltimetype reminder;
        if (!icaltime_is_null_time(trigger.time))
            reminder = InZone(trigger.time, tz);
        else
        {
            // The due day's midnight in the list's zone plus the trigger, as a wall clock there.
            icaltimetype midnight = InZone(due, tz);
            midnight.is_date = 0;
            midnight.hour = midnight.minute = midnight.second = 0;
            midnight.zone = tz;
            reminder = icaltime_add(midnight, trigger.duration);
        }
        if (IsUsable(reminder))
        {
            task.SetMember("isReminderOn", true);
            task.SetMember("reminderDateTime", TimeObject(FormatWall(reminder, zone), zone));
        }
    }
    Graph::WriteAlarmSound(alarm, extension);
}

wxString Text(icalcomponent* component, icalproperty_kind kind)
{
    return Graph::GetText(component, kind);
}

bool Has(icalcomponent* component, icalproperty_kind kind)
{
    return icalcomponent_get_first_property(component, kind) != nullptr;
}
}   // namespace

// ---- Times ----------------------------------------------------------------------------------

icaltimetype CMicrosoftToDoConvert::ParseTime(const wxString& text, bool allDay, CPluginHandler* handler,
                                              const wxString& zoneName, const wxString& configuredZone)
{
    if (zoneName == "UTC" && text.length() == 20 && text[19] == 'Z')
        return Graph::ParseTime(text, allDay, handler, "UTC", wxString());
    return Graph::ParseTime(text, allDay, handler, zoneName, configuredZone);
}

wxString CMicrosoftToDoConvert::FormatTime(const icaltimetype& time, const wxString& zoneName)
{
    if (time.is_date)
        return FormatWall(time, zoneName);
    return FormatWall(COffice365Timezone::ConvertToZone(time, zoneName, nullptr), zoneName);
}

// ---- Identity -------------------------------------------------------------------------------

wxString CMicrosoftToDoConvert::GetId(icalcomponent* component)
{
    const wxString uid = CPluginHandler::GetGuid(component);
    return uid.StartsWith(c_TaskPrefix) ? uid.Mid(wxStrlen(c_TaskPrefix)) : wxString();
}

wxString CMicrosoftToDoConvert::GetMicrosoftToDoPath(icalcomponent* component, const wxString& listId)
{
    const wxString id = GetId(component);
    if (!Graph::IsGraphId(id))
        return wxString();
    const wxString tasks = "/v1.0/me/todo/lists/" + listId + "/tasks/";
    if (!Has(component, ICAL_RELATEDTO_PROPERTY))
        return tasks + id;
    const wxString parent = CPluginHandler::ConvertString(
        icalproperty_get_relatedto(icalcomponent_get_first_property(component, ICAL_RELATEDTO_PROPERTY)));
    if (!parent.StartsWith(c_TaskPrefix) || !Graph::IsGraphId(parent.Mid(wxStrlen(c_TaskPrefix))))
        return wxString();
    return tasks + parent.Mid(wxStrlen(c_TaskPrefix)) + "/checklistItems/" + id;
}

// ---- Tasks ----------------------------------------------------------------------------------

icalcomponent* CMicrosoftToDoConvert::ToIcalEventComponent(const CJSONValue& task, CPluginHandler* handler,
                                                           const wxString& configuredZone)
{
    icalcomponent* component = icalcomponent_new_vtodo();

    const wxString title = task.StringMember("title");
    if (!title.IsEmpty() && title != "null")
        Graph::AddIcalProperty(component, ICAL_SUMMARY_PROPERTY, title);

    // A due time is the list's wall clock; the member's own zone is not read.
    icaltimetype due = icaltime_null_time();
    const wxString dueText = task["dueDateTime"].StringMember("dateTime");
    if (!dueText.IsEmpty())
    {
        due = ParseTime(dueText, false, handler, configuredZone.IsEmpty() ? wxString("UTC") : configuredZone,
                        configuredZone);
        AddTime(component, ICAL_DUE_PROPERTY, due);
    }

    Graph::ReadBody(task, component, true);

    // Graph's change and completion times are UTC; stored so, as iCalendar wants them.
    const wxString modified = task.StringMember("lastModifiedDateTime");
    if (!modified.IsEmpty())
        AddTime(component, ICAL_LASTMODIFIED_PROPERTY, ParseTime(modified, false, handler, "UTC", wxString()));

    Graph::ReadCategories(task, component);

    const wxString status = task.StringMember("status");
    if (status == "notStarted")
        icalcomponent_add_property(component, icalproperty_new_status(ICAL_STATUS_NEEDSACTION));
    else if (status == "inProgress")
        icalcomponent_add_property(component, icalproperty_new_status(ICAL_STATUS_INPROCESS));
    else if (status == "completed")
    {
        icalcomponent_add_property(component, icalproperty_new_status(ICAL_STATUS_COMPLETED));
        const CJSONValue completed = task["completedDateTime"];
        const wxString text = completed.StringMember("dateTime");
        if (!text.IsEmpty())
        {
            const wxString zone = completed.StringMember("timeZone");
            AddTime(component, ICAL_COMPLETED_PROPERTY,
                    InZone(ParseTime(text, false, handler, zone.IsEmpty() ? wxString("UTC") : zone, wxString()),
                           icaltimezone_get_utc_timezone()));
        }
    }

    if (task.HasMember("importance"))
    {
        const wxString importance = task.StringMember("importance");
        Graph::AddIcalProperty(component, ICAL_PRIORITY_PROPERTY,
                               importance == "high" ? 1 : importance == "normal" ? 5 : importance == "low" ? 9 : 0);
    }

    wxString sound;
    const CJSONValue extensions = task["extensions"];
    if (extensions.Size() > 0)
    {
        const CJSONValue extension = extensions.Item(0);
        if (extension.StringMember("extensionName") == Graph::c_ExtensionName)
        {
            sound = extension.StringMember("alarm");
            if (extension.HasMember("pos"))
                CPluginHandler::CreateXProperty(component, c_TaskPosition, extension["pos"].AsText());
            if (extension.HasMember("location"))
                Graph::AddIcalProperty(component, ICAL_LOCATION_PROPERTY, extension.StringMember("location"));
            if (extension.HasMember("url"))
                icalcomponent_add_property(component, icalproperty_new_url(extension.StringMember("url").utf8_str()));
            if (extension.HasMember("ack"))
                CPluginHandler::CreateXProperty(component, c_LastAlarmAck, extension.StringMember("ack"));
        }
        else
            Graph::Log(handler, 2, "The extension is unknown.");
    }

    if (icalcomponent* alarm = ReadAlarm(task, due, sound, handler, configuredZone))
        icalcomponent_add_component(component, alarm);

    if (task.HasMember("recurrence") && !task["recurrence"].IsNull() && !icaltime_is_null_time(due))
        Graph::ReadRecurrence(task["recurrence"], component, handler, configuredZone);

    if (!AddUid(component, task, handler))
    {
        icalcomponent_free(component);
        return nullptr;
    }
    return component;
}

CJSONValue CMicrosoftToDoConvert::ToMicrosoftToDoEventComponent(icalcomponent* component, CPluginHandler* handler,
                                                                bool isNew, const wxString& configuredZone)
{
    const wxString zone = configuredZone.IsEmpty() ? wxString("UTC") : configuredZone;
    CJSONValue task = CJSONValue::NewObject();
    CJSONValue extension = CJSONValue::NewObject();
    extension.SetMember("@odata.type", "microsoft.graph.openTypeExtension");
    extension.SetMember("extensionName", Graph::c_ExtensionName);
    extension.SetMember("ack", CPluginHandler::GetXProperty(component, c_LastAlarmAck));
    if (icalproperty* url = icalcomponent_get_first_property(component, ICAL_URL_PROPERTY))
        extension.SetMember("url", CPluginHandler::ConvertString(icalproperty_get_url(url)));
    if (Has(component, ICAL_LOCATION_PROPERTY))
        extension.SetMember("location", Text(component, ICAL_LOCATION_PROPERTY));
    const wxString position = CPluginHandler::GetXProperty(component, c_TaskPosition);
    if (!position.IsEmpty())
        extension.SetMember("pos", position);

    Graph::WriteSummaryAndBody(component, "title", task);

    const icaltimetype due = Graph::GetTime(component, ICAL_DUE_PROPERTY);
    if (IsUsable(due))
        task.SetMember("dueDateTime", TimeObject(FormatTime(due, zone), zone));

    if (icalproperty* status = icalcomponent_get_first_property(component, ICAL_STATUS_PROPERTY))
    {
        const icalproperty_status value = icalproperty_get_status(status);
        if (value == ICAL_STATUS_NEEDSACTION)
            task.SetMember("status", "notStarted");
        else if (value == ICAL_STATUS_INPROCESS)
            task.SetMember("status", "inProgress");
        else if (value == ICAL_STATUS_COMPLETED)
        {
            task.SetMember("status", "completed");
            const icaltimetype completed = Graph::GetTime(component, ICAL_COMPLETED_PROPERTY);
            if (IsUsable(completed))
                task.SetMember("completedDateTime", TimeObject(FormatTime(completed, zone), zone));
        }
    }

    if (icalproperty* priority = icalcomponent_get_first_property(component, ICAL_PRIORITY_PROPERTY))
    {
        const int value = icalproperty_get_priority(priority);
        task.SetMember("importance", value >= 1 && value <= 4 ? "high" : value >= 6 ? "low" : "normal");
    }

    Graph::WriteCategories(component, task);

    WriteAlarm(component, due, zone, task, extension);

    if (IsUsable(due))
        Graph::CreateRecurrence(task, component, zone);

    if (!isNew)
    {
        const wxString id = GetId(component);
        if (id.IsEmpty())
            Graph::Log(handler, 1, "The event is missing an UID.");
        else
            task.SetMember("id", id);
    }

    CJSONValue extensionList = CJSONValue::NewArray();
    extensionList.Append(extension);
    task.SetMember("extensions", extensionList);
    return task;
}

// ---- Checklist items ------------------------------------------------------------------------

icalcomponent* CMicrosoftToDoConvert::ToIcalCheckList(const CJSONValue& item, const wxString& parentUid,
                                                      CPluginHandler* handler, int position)
{
    icalcomponent* component = icalcomponent_new_vtodo();
    const wxString name = item.StringMember("displayName");
    if (!name.IsEmpty() && name != "null")
        Graph::AddIcalProperty(component, ICAL_SUMMARY_PROPERTY, name);
    const wxString created = item.StringMember("createdDateTime");
    if (!created.IsEmpty())
        AddTime(component, ICAL_LASTMODIFIED_PROPERTY, ParseTime(created, false, handler, "UTC", wxString()));
    const bool checked = item.HasMember("isChecked") && item["isChecked"].AsBool();
    icalcomponent_add_property(component,
                               icalproperty_new_status(checked ? ICAL_STATUS_COMPLETED : ICAL_STATUS_NEEDSACTION));
    const wxString when = item.StringMember("checkedDateTime");
    if (checked && !when.IsEmpty())
        AddTime(component, ICAL_COMPLETED_PROPERTY, ParseTime(when, false, handler, "UTC", wxString()));
    CPluginHandler::CreateXProperty(component, c_TaskPosition, wxString::Format("%d", position));
    // A checklist item has no body.
    CPluginHandler::CreateXProperty(component, c_DisableDescription, "1");
    icalcomponent_add_property(component, icalproperty_new_relatedto(parentUid.utf8_str()));
    if (!AddUid(component, item, handler))
    {
        icalcomponent_free(component);
        return nullptr;
    }
    return component;
}

CJSONValue CMicrosoftToDoConvert::ToMicrosoftToDoCheckList(icalcomponent* component)
{
    CJSONValue item = CJSONValue::NewObject();
    if (Has(component, ICAL_SUMMARY_PROPERTY))
        item.SetMember("displayName", Text(component, ICAL_SUMMARY_PROPERTY));
    icalproperty* status = icalcomponent_get_first_property(component, ICAL_STATUS_PROPERTY);
    // Sent false too: an update without the member would leave a re-opened item checked.
    item.SetMember("isChecked", status && icalproperty_get_status(status) == ICAL_STATUS_COMPLETED);
    return item;
}

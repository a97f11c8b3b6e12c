/*
 * Translates Graph event JSON into iCalendar VEVENT components and back, with helpers for alarms,
 * categories and bodies that the To Do tasks share. ToIcalEventComponent fills a new component and
 * hands it over only when the event's id is acceptable; ToOffice365EventComponent builds the event
 * and its open extension side by side and joins them at the end. The alarm sound, the alarm
 * acknowledgement and the URL travel in that extension. No state is kept between calls, so the two
 * directions depend on using the same extension name, UID prefix and X- properties.
 */
#include "Plugins/Office365Plugin/Office365Convert.h"

#include "Plugins/Common/API.h"
#include "Plugins/Common/PluginHandler.h"
#include "Plugins/Common/IcalFields.h"
#include "Plugins/Office365Plugin/Office365Timezone.h"

namespace
{
typedef COffice365Convert Convert;

// Set by ReadBody on a description that is only a preview; WriteSummaryAndBody then leaves the
// body out, so an update does not replace the formatted original.
const char* const c_DisableDescription = "X-TOSKAVELIN-DISABLE-DESCRIPTION";
const char* const c_LastAlarmAck = "X-TOSKAVELIN-LASTALARMACK";
const char* const c_AlarmNoSound = "X-TOSKAVELIN-ALARM-NOSOUND";

constexpr auto Digits = &CIcalFields::Digits;

void UnknownTime(CPluginHandler* handler, const wxString& text)
{
    Convert::Log(handler, 1, wxString::Format("Unknown time format: %s", text));
}

// The "start" or "end" object of an upload.
CJSONValue TimeObject(const icaltimetype& time, const wxString& zone)
{
    CJSONValue object = CJSONValue::NewObject();
    // The digits are converted to the same zone that "timeZone" names. Taking the two from
    // different zones would shift the event.
    object.SetMember("dateTime", Convert::FormatTime(time, zone));
    object.SetMember("timeZone", zone);
    return object;
}

bool IsUsable(const icaltimetype& time)
{
    // A time that fails either test counts as absent, which lets the upload fall back to DURATION
    // or to a default end instead of sending it.
    return !icaltime_is_null_time(time) && icaltime_is_valid_time(time);
}

// The VALARM of Graph's reminder; null when the event has none.
icalcomponent* ReadAlarm(const CJSONValue& event, const wxString& sound)
{
    // Minutes alone do not make a reminder: Graph can give a value while isReminderOn is false.
    if (!event.HasMember("isReminderOn") || !event.HasMember("reminderMinutesBeforeStart") ||
        !event["isReminderOn"].AsBool())
        return nullptr;
    return COffice365Convert::NewAlarm(event["reminderMinutesBeforeStart"].AsInteger(), sound);
}

void ReadAttendees(const CJSONValue& attendees, icalcomponent* component)
{
    for (size_t i = 0; i < attendees.Size(); ++i)
    {
        const CJSONValue attendee = attendees.Item(i);
        const CJSONValue email = attendee["emailAddress"];
        // The address is the value of the ATTENDEE property, so an entry without one has nothing
        // to be stored as and is skipped.
        if (!email.HasMember("address"))
            continue;
        const wxString address = email.StringMember("address");
        icalproperty* property = icalproperty_new_attendee(("mailto:" + address).utf8_str());
        if (email.HasMember("name"))
            icalproperty_add_parameter(property, icalparameter_new_cn(email.StringMember("name").utf8_str()));
        // Four responses map to a PARTSTAT, while "organizer" becomes the role CHAIR instead. Any
        // other text adds no parameter, and the attendee is still kept.
        const wxString response = attendee["status"].StringMember("response");
        if (response == "accepted")
            icalproperty_add_parameter(property, icalparameter_new_partstat(ICAL_PARTSTAT_ACCEPTED));
        else if (response == "declined")
            icalproperty_add_parameter(property, icalparameter_new_partstat(ICAL_PARTSTAT_DECLINED));
        else if (response == "tentativelyAccepted")
            icalproperty_add_parameter(property, icalparameter_new_partstat(ICAL_PARTSTAT_TENTATIVE));
        else if (response == "none" || response == "notResponded")
            icalproperty_add_parameter(property, icalparameter_new_partstat(ICAL_PARTSTAT_NEEDSACTION));
        else if (response == "organizer")
            icalproperty_add_parameter(property, icalparameter_new_role(ICAL_ROLE_CHAIR));
        // From here the component owns the property and its parameters, so nothing is freed in
        // this loop.
        icalcomponent_add_property(component, property);
    }
}

// "isReminderOn", "reminderMinutesBeforeStart" and the extension's "alarm" from the first VALARM.
void WriteAlarm(icalcomponent* component, CJSONValue& event, CJSONValue& extension)
{
    // Graph holds one reminder per event, so further alarms of the component are not sent.
    icalcomponent* alarm = icalcomponent_get_first_component(component, ICAL_VALARM_COMPONENT);
    if (!alarm)
    {
        // Sent explicitly, since leaving the member out of an update would keep a reminder the
        // user has removed.
        event.SetMember("isReminderOn", false);
        return;
    }
    // An alarm without a trigger sets neither reminder member, but its sound is still written
    // below.
    if (icalproperty* trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY))
    {
        const icaltriggertype value = icalproperty_get_trigger(trigger);
        // An absolute trigger counts as at the start.
        const int seconds = icaltime_is_null_time(value.time) ? icaldurationtype_as_int(value.duration) : 0;
        event.SetMember("isReminderOn", true);
        // A trigger before the start is negative, so dividing by -60 gives positive minutes: -900
        // seconds becomes 15. Part minutes are cut off, so -90 seconds becomes 1.
        event.SetMember("reminderMinutesBeforeStart", seconds / -60);
    }
    COffice365Convert::WriteAlarmSound(alarm, extension);
}
}   // namespace

void COffice365Convert::Log(CPluginHandler* handler, int level, const wxString& raw)
{
    CIcalFields::Log(handler, level, raw);
}

// ---- Times ----------------------------------------------------------------------------------

icaltimetype COffice365Convert::ParseTime(const wxString& text, bool allDay, CPluginHandler* handler,
                                          const wxString& zoneName, const wxString& configuredZone)
{
    icaltimetype time = icaltime_null_time();
    int year = 0;
    int month = 0;
    int day = 0;
    // The parts are read at fixed offsets, as in "2024-03-05T14:30:00.0000000": year at 0, month
    // at 5, day at 8. The length test comes first so that these offsets exist.
    if (text.length() < 10 || !Digits(text, 0, 4, year) || !Digits(text, 5, 2, month) || !Digits(text, 8, 2, day) ||
        month < 1 || month > 12 || day < 1 || day > 31)
    {
        UnknownTime(handler, text);
        return time;
    }
    time.year = year;
    time.month = month;
    time.day = day;
    // The value is a plain date until a time of day has been read. An all-day event stops here, so
    // "2024-03-05T00:00:00" stays 5 March and no zone conversion can move it to a neighbouring
    // day.
    time.is_date = 1;
    if (allDay || text.length() < 19)
        return time;

    int hour = 0;
    int minute = 0;
    int second = 0;
    // Second 60 is allowed for a leap second.
    if (!Digits(text, 11, 2, hour) || !Digits(text, 14, 2, minute) || !Digits(text, 17, 2, second) || hour > 23 ||
        minute > 59 || second > 60)
    {
        UnknownTime(handler, text);
        // A fresh null time is returned because the local one already holds the date, and
        // returning that would turn a broken time into an all-day value.
        return icaltime_null_time();
    }
    // Fractions of a second and a zone letter after the seconds carry nothing kept.
    time.is_date = 0;
    time.hour = hour;
    time.minute = minute;
    time.second = second;
    if (zoneName == "UTC")
    {
        // Only times given in UTC are moved to the configured zone. The zone is attached first so
        // that the conversion starts from UTC and not from a floating time. Times in other zones
        // keep their own clock reading.
        time.zone = icaltimezone_get_utc_timezone();
        return COffice365Timezone::ConvertToZone(time, configuredZone, nullptr);
    }
    wxString id = COffice365Timezone::GetIcalTimeZoneName(zoneName);
    // Graph gives some events' zones as Olson ids.
    if (id.IsEmpty() && zoneName.Contains("/"))
        id = zoneName;
    // When no id was found the time keeps its digits without a zone, so it becomes floating
    // instead of being lost.
    if (!id.IsEmpty())
        time.zone = Toskavelin_FindTimeZone(id);
    return time;
}

wxString COffice365Convert::FormatTime(const icaltimetype& time, const wxString& zoneName)
{
    // A date is written as midnight without conversion, as Graph expects for all-day events.
    // Converting it could change the day.
    if (time.is_date)
        return wxString::Format("%04d-%02d-%02dT00:00:00", time.year, time.month, time.day);
    const icaltimetype value = COffice365Timezone::ConvertToZone(time, zoneName, nullptr);
    return wxString::Format("%04d-%02d-%02dT%02d:%02d:%02d", value.year, value.month, value.day, value.hour,
                            value.minute, value.second);
}

// ---- Properties -----------------------------------------------------------------------------

icaltimetype COffice365Convert::GetTime(icalcomponent* component, icalproperty_kind kind)
{
    return CIcalFields::GetTime(component, kind);
}

wxString COffice365Convert::GetText(icalcomponent* component, icalproperty_kind kind)
{
    return CIcalFields::GetText(component, kind);
}

void COffice365Convert::AddIcalProperty(icalcomponent* component, icalproperty_kind kind, const icaltimetype& time)
{
    // Without its TZID a zoned time would be read back floating from any saved copy.
    CIcalFields::AddTime(component, kind, time, true);
}

void COffice365Convert::AddIcalProperty(icalcomponent* component, icalproperty_kind kind, const wxString& text)
{
    CIcalFields::AddText(component, kind, text);
}

void COffice365Convert::AddIcalProperty(icalcomponent* component, icalproperty_kind kind, int value)
{
    // A null component is accepted and nothing is added.
    icalproperty* property = component ? icalproperty_new(kind) : nullptr;
    if (!property)
        return;
    // The property takes over the value and the component takes over the property, so neither is
    // freed here.
    icalproperty_set_value(property, icalvalue_new_integer(value));
    icalcomponent_add_property(component, property);
}

// ---- Identity -------------------------------------------------------------------------------

bool COffice365Convert::IsGraphId(const wxString& id)
{
    // These words consist only of characters that the loop below allows, and an empty id would
    // pass it as well, so they are refused first. As a path segment, "." or ".." would point at
    // another address.
    if (id.IsEmpty() || id == "null" || id == "." || id == "..")
        return false;
    // A slash, question mark or hash fails here, because in a request path it would begin a new
    // segment, a query or a fragment.
    for (wxUniChar c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
              c == '=' || c == '.' || c == '%'))
            return false;
    return true;
}

wxString COffice365Convert::GetId(icalcomponent* component)
{
    const wxString uid = CPluginHandler::GetGuid(component);
    // A UID without the prefix gives an empty string, meaning that the component carries no Graph
    // id. ToIcalEventComponent puts the same prefix in front, so the two must change together.
    return uid.StartsWith(c_EventPrefix) ? uid.Mid(wxStrlen(c_EventPrefix)) : wxString();
}

wxString COffice365Convert::GetOffice365Path(icalcomponent* component, const wxString& calendarId)
{
    const wxString id = GetId(component);
    // The empty id fails this test too. Otherwise the path would end in "/events/" and address the
    // whole collection instead of one event.
    if (!IsGraphId(id))
        return wxString();
    return "/v1.0/me/calendars/" + calendarId + "/events/" + id;
}

std::string COffice365Convert::JsonToMemoryBuffer(const CJSONValue& value)
{
    return value.Write(true);
}

// ---- Shared with the To Do tasks -------------------------------------------------------------

icalcomponent* COffice365Convert::NewAlarm(long long minutesBefore, const wxString& sound)
{
    // The caller owns the returned alarm until it adds it to a component.
    icalcomponent* alarm = icalcomponent_new_valarm();
    icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_AUDIO));
    icaltriggertype trigger = {};
    // The null time tells libical that the trigger is relative, so the duration counts.
    trigger.time = icaltime_null_time();
    // The sign is turned round because a trigger before the start is negative: 15 minutes becomes
    // -900 seconds, written as -PT15M.
    trigger.duration = icaldurationtype_from_int(static_cast<int>(-60 * minutesBefore));
    icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
    // The sound has three cases: the no-sound word sets an X- property, any other text becomes a
    // URL attachment, and an empty text adds nothing, leaving a plain audio alarm.
    if (sound == c_NoSound)
        CPluginHandler::CreateXProperty(alarm, c_AlarmNoSound, "1");
    else if (!sound.IsEmpty())
    {
        icalattach* attach = icalattach_new_from_url(sound.utf8_str());
        icalcomponent_add_property(alarm, icalproperty_new_attach(attach));
        // The attachment is reference counted and the property holds its own reference, so this
        // gives up only the one from creating it.
        icalattach_unref(attach);
    }
    return alarm;
}

void COffice365Convert::WriteAlarmSound(icalcomponent* alarm, CJSONValue& extension)
{
    // The no-sound mark is tested first and wins over an attachment the alarm may also have.
    if (CPluginHandler::GetXProperty(alarm, c_AlarmNoSound) == "1")
    {
        extension.SetMember("alarm", c_NoSound);
        return;
    }
    icalproperty* action = icalcomponent_get_first_property(alarm, ICAL_ACTION_PROPERTY);
    icalproperty* attach = icalcomponent_get_first_property(alarm, ICAL_ATTACH_PROPERTY);
    icalattach* value = attach ? icalproperty_get_attach(attach) : nullptr;
    // Only an audio alarm with a URL attachment has a sound that fits the text member. Embedded
    // sound data and other kinds of alarm leave "alarm" out.
    if (action && icalproperty_get_action(action) == ICAL_ACTION_AUDIO && value && icalattach_get_is_url(value))
        extension.SetMember("alarm", CPluginHandler::ConvertString(icalattach_get_url(value)));
}

void COffice365Convert::ReadCategories(const CJSONValue& item, icalcomponent* component)
{
    const CJSONValue categories = item["categories"];
    for (size_t i = 0; i < categories.Size(); ++i)
    {
        const CJSONValue category = categories.Item(i);
        // Each name gets a CATEGORIES property of its own, which matches the one name per property
        // that WriteCategories reads. Entries that are empty or not text are skipped.
        if (category.IsString() && !category.AsText().IsEmpty())
            icalcomponent_add_property(component, icalproperty_new_categories(category.AsText().utf8_str()));
    }
}

void COffice365Convert::WriteCategories(icalcomponent* component, CJSONValue& item)
{
    CJSONValue categories = CJSONValue::NewArray();
    // libical keeps the position of this walk inside the component, so the loop body must not
    // start another property search on the same component.
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_CATEGORIES_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_CATEGORIES_PROPERTY))
        categories.Append(CPluginHandler::ConvertString(icalproperty_get_categories(p)));
    // Written even when the array is empty, so that removing the last category also clears it on
    // the service.
    item.SetMember("categories", categories);
}

void COffice365Convert::ReadBody(const CJSONValue& item, icalcomponent* component, bool skipNullPreview)
{
    // With skipNullPreview, a formatted body whose preview is the text "null" adds neither a
    // description nor the mark. Events pass false and take the preview as it comes.
    const CJSONValue body = item["body"];
    if (!body.HasMember("contentType") || !body.HasMember("content"))
        return;
    if (body.StringMember("contentType") == "text")
        AddIcalProperty(component, ICAL_DESCRIPTION_PROPERTY, body.StringMember("content"));
    else if (!skipNullPreview || item.StringMember("bodyPreview") != "null")
    {
        // A formatted body: only its preview is shown, and never written back.
        AddIcalProperty(component, ICAL_DESCRIPTION_PROPERTY, item.StringMember("bodyPreview"));
        // HTML containing this phrase is treated as plain text and stays unmarked, so its
        // description can be sent again. Other formatted bodies get the mark.
        if (!body.StringMember("content").Contains("converted from text"))
            CPluginHandler::CreateXProperty(component, c_DisableDescription, "1");
    }
}

void COffice365Convert::WriteSummaryAndBody(icalcomponent* component, const char* summaryMember, CJSONValue& item)
{
    // The name of the member differs between item types, so the caller gives it; events use
    // "subject". A component without SUMMARY leaves the member out.
    if (icalcomponent_get_first_property(component, ICAL_SUMMARY_PROPERTY))
        item.SetMember(summaryMember, GetText(component, ICAL_SUMMARY_PROPERTY));
    if (icalcomponent_get_first_property(component, ICAL_DESCRIPTION_PROPERTY) &&
        CPluginHandler::GetXProperty(component, c_DisableDescription) != "1")
    {
        CJSONValue body = CJSONValue::NewObject();
        body.SetMember("contentType", "text");
        body.SetMember("content", GetText(component, ICAL_DESCRIPTION_PROPERTY));
        item.SetMember("body", body);
    }
}

// ---- Events ---------------------------------------------------------------------------------

icalcomponent* COffice365Convert::ToIcalEventComponent(const CJSONValue& event, CPluginHandler* handler,
                                                       const wxString& configuredZone)
{
    // Owned by this function until it is returned, so each early exit below has to free it.
    icalcomponent* component = icalcomponent_new_vevent();

    const wxString subject = event.StringMember("subject");
    if (!subject.IsEmpty())
        AddIcalProperty(component, ICAL_SUMMARY_PROPERTY, subject);

    // Needed before the times are read, because Graph sends a time of day for all-day events too
    // and only this flag makes ParseTime drop it.
    const bool allDay = event.HasMember("isAllDay") && event["isAllDay"].AsBool();
    const struct
    {
        const char* member;
        icalproperty_kind kind;
    } times[] = {{"start", ICAL_DTSTART_PROPERTY}, {"end", ICAL_DTEND_PROPERTY}};
    for (const auto& t : times)
    {
        const CJSONValue value = event[t.member];
        const wxString text = value.StringMember("dateTime");
        // A missing start or end is no error and is passed over without a log line.
        if (text.IsEmpty())
            continue;
        // A time that cannot be read is left out (logged), never stored as a null time.
        const icaltimetype time = ParseTime(text, allDay, handler, value["timeZone"].AsText(), configuredZone);
        if (!icaltime_is_null_time(time))
            AddIcalProperty(component, t.kind, time);
    }

    ReadBody(event, component, false);

    // Graph's change times are UTC ("...Z"); the offline merge compares them with ours.
    const wxString modified = event.StringMember("lastModifiedDateTime");
    // allDay is false here even for an all-day event, since a change time needs its time of day
    // for the comparison.
    const icaltimetype changed =
        modified.IsEmpty() ? icaltime_null_time() : ParseTime(modified, false, handler, "UTC", wxString());
    if (!icaltime_is_null_time(changed))
        AddIcalProperty(component, ICAL_LASTMODIFIED_PROPERTY, changed);

    const wxString sensitivity = event.StringMember("sensitivity");
    // Other values, such as "personal" or "confidential", add no CLASS property.
    if (sensitivity == "private")
        icalcomponent_add_property(component, icalproperty_new_class(ICAL_CLASS_PRIVATE));
    else if (sensitivity == "normal")
        icalcomponent_add_property(component, icalproperty_new_class(ICAL_CLASS_PUBLIC));
    // Only "free" leaves the time open. Other values such as "tentative" or "oof" count as busy,
    // and without the member no TRANSP is added.
    if (event.HasMember("showAs"))
        icalcomponent_add_property(component, icalproperty_new_transp(event.StringMember("showAs") == "free"
                                                                          ? ICAL_TRANSP_TRANSPARENT
                                                                          : ICAL_TRANSP_OPAQUE));

    ReadCategories(event, component);

    const wxString location = event["location"].StringMember("displayName");
    if (!location.IsEmpty())
        AddIcalProperty(component, ICAL_LOCATION_PROPERTY, location);

    // The sound lives in the extension, so the extension has to be read before ReadAlarm builds
    // the alarm.
    wxString sound;
    wxString url;
    const CJSONValue extensions = event["extensions"];
    if (extensions.Size() > 0)
    {
        // Only the first extension is looked at, and its values are used only when its name is the
        // one that ToOffice365EventComponent writes.
        const CJSONValue extension = extensions.Item(0);
        if (extension.StringMember("extensionName") == c_ExtensionName)
        {
            sound = extension.StringMember("alarm");
            if (extension.HasMember("ack"))
                CPluginHandler::CreateXProperty(component, c_LastAlarmAck, extension.StringMember("ack"));
            url = extension.StringMember("url");
        }
        else
            Log(handler, 2, "The extension is unknown.");
    }
    // A URL stored in the extension wins; the join address of an online meeting is used only when
    // there is none.
    if (url.IsEmpty())
        url = event["onlineMeeting"].StringMember("joinUrl");
    if (!url.IsEmpty())
        icalcomponent_add_property(component, icalproperty_new_url(url.utf8_str()));

    if (icalcomponent* alarm = ReadAlarm(event, sound))
        icalcomponent_add_component(component, alarm);

    ReadAttendees(event["attendees"], component);

    // Graph sends a JSON null for an event that does not repeat, so having the member is not
    // enough.
    if (event.HasMember("recurrence") && !event["recurrence"].IsNull())
        ReadRecurrence(event["recurrence"], component, handler, configuredZone);

    const wxString id = event["id"].AsText();
    if (id.IsEmpty() || id == "null")
    {
        Log(handler, 1, "Unable to create the event because the ID is missing.");
        // Freeing the component also frees the alarm and the properties already added to it.
        icalcomponent_free(component);
        return nullptr;
    }
    if (!IsGraphId(id))
    {
        // The id becomes part of request paths.
        Log(handler, 1, "Unable to create the event because the ID is not valid: " + id.Left(64));
        icalcomponent_free(component);
        return nullptr;
    }
    // The prefix marks the UID as coming from Graph, and the same event gets the same UID on each
    // read. GetId takes the prefix off again.
    icalcomponent_add_property(component, icalproperty_new_uid((c_EventPrefix + id).utf8_str()));
    return component;
}

CJSONValue COffice365Convert::ToOffice365EventComponent(icalcomponent* component, CPluginHandler* handler, bool isNew,
                                                        const wxString& configuredZone)
{
    // An empty setting becomes UTC, so each uploaded time names a zone. The recurrence below is
    // given the same one.
    const wxString zone = configuredZone.IsEmpty() ? wxString("UTC") : configuredZone;
    CJSONValue event = CJSONValue::NewObject();
    CJSONValue extension = CJSONValue::NewObject();
    extension.SetMember("@odata.type", "microsoft.graph.openTypeExtension");
    // ToIcalEventComponent compares this name before it trusts the values, so both sides use the
    // same constant.
    extension.SetMember("extensionName", c_ExtensionName);
    if (icalproperty* url = icalcomponent_get_first_property(component, ICAL_URL_PROPERTY))
        extension.SetMember("url", CPluginHandler::ConvertString(icalproperty_get_url(url)));
    if (CPluginHandler::GetFirstXProperty(component, c_LastAlarmAck))
        extension.SetMember("ack", CPluginHandler::GetXProperty(component, c_LastAlarmAck));

    WriteSummaryAndBody(component, "subject", event);

    const icaltimetype start = GetTime(component, ICAL_DTSTART_PROPERTY);
    // Without a usable start neither start nor end is sent, since the end is worked out from the
    // start.
    if (IsUsable(start))
    {
        event.SetMember("start", TimeObject(start, zone));
        icaltimetype end = GetTime(component, ICAL_DTEND_PROPERTY);
        icalproperty* duration = icalcomponent_get_first_property(component, ICAL_DURATION_PROPERTY);
        // DTEND comes first and DURATION is used only when DTEND is not usable: a start at 09:00
        // with PT1H ends at 10:00.
        if (!IsUsable(end) && duration)
            end = icaltime_add(start, icalproperty_get_duration(duration));
        if (!IsUsable(end))
        {
            // With neither given, a timed event ends when it starts. An all-day event ends on the
            // next day, because the end date is exclusive: 2024-03-05 gets the end 2024-03-06.
            end = start;
            if (start.is_date)
                icaltime_adjust(&end, 1, 0, 0, 0);
        }
        else if (start.is_date && icaltime_compare_date_only(end, start) <= 0)
        {
            // An all-day end on or before the start would cover no day at all, which Graph
            // refuses, so it is moved to the day after the start.
            end = start;
            icaltime_adjust(&end, 1, 0, 0, 0);
        }
        event.SetMember("end", TimeObject(end, zone));
    }
    // Sent in both cases, so that an event changed from all-day to timed is changed on the service
    // as well.
    event.SetMember("isAllDay", IsUsable(start) && start.is_date);

    if (icalcomponent_get_first_property(component, ICAL_LOCATION_PROPERTY))
    {
        CJSONValue location = CJSONValue::NewObject();
        location.SetMember("displayName", GetText(component, ICAL_LOCATION_PROPERTY));
        event.SetMember("location", location);
    }
    // Classes other than private and public leave "sensitivity" out.
    if (icalproperty* cls = icalcomponent_get_first_property(component, ICAL_CLASS_PROPERTY))
    {
        if (icalproperty_get_class(cls) == ICAL_CLASS_PRIVATE)
            event.SetMember("sensitivity", "private");
        else if (icalproperty_get_class(cls) == ICAL_CLASS_PUBLIC)
            event.SetMember("sensitivity", "normal");
    }
    if (icalproperty* transp = icalcomponent_get_first_property(component, ICAL_TRANSP_PROPERTY))
    {
        const icalproperty_transp value = icalproperty_get_transp(transp);
        event.SetMember("showAs", value == ICAL_TRANSP_TRANSPARENT || value == ICAL_TRANSP_TRANSPARENTNOCONFLICT
                                      ? "free"
                                      : "busy");
    }
    WriteCategories(component, event);

    // Fills the extension as well as the event, so it has to run before the extension is appended
    // below.
    WriteAlarm(component, event, extension);

    CreateRecurrence(event, component, zone);
    // An update without the member would leave the service's repetition as it was.
    if (!isNew && !event.HasMember("recurrence"))
        event.SetMember("recurrence", CJSONValue());

    if (!isNew)
    {
        const wxString id = GetId(component);
        // A missing id is only logged; the event is still returned, without its "id" member.
        if (id.IsEmpty())
            Log(handler, 1, "The event is missing an UID.");
        else
            event.SetMember("id", id);
    }

    // Graph takes extensions as an array. This one is appended last, when url, ack and alarm have
    // been set.
    CJSONValue extensions = CJSONValue::NewArray();
    extensions.Append(extension);
    event.SetMember("extensions", extensions);
    return event;
}

/*
 * Translates between Google Calendar's event JSON and libical's VEVENT. On the way in,
 * ToIcalEventComponent checks the members' types, reads times with ParseTime, builds alarms with
 * CreateIcalAlarm and hands the caller a component to own, or null when the event is skipped. On
 * the way out, ToGoogleEventComponent writes the JSON with the help of CreateTime,
 * CreateRecurrence and CreateGoogleAlarms. Categories, the alarm acknowledgement, the URL and
 * alarm sounds travel in the shared extended properties, so a key or separator changed in one
 * direction must be changed in the other too.
 */
#include "Plugins/GoogleCalendarPlugin/GoogleCalendarConvert.h"

#include <ctime>
#include <set>

#include "Plugins/Common/API.h"
#include "Plugins/Common/IcalFields.h"
#include "Plugins/Common/PluginHandler.h"
#include "Plugins/GoogleCalendarPlugin/GoogleCalendarHandler.h"
#include "Plugins/GoogleCalendarPlugin/GoogleRequest.h"

namespace
{
// Put before Google's id to form the local UID and the reference to a series.
// ToGoogleEventComponent gives the same prefix to GoogleId, so both directions depend on this
// text.
const char* const c_EventPrefix = "GOOGLE-EVENT-";
// Private copies of events from Google's mail carry its host in their "source".
const char* const c_MailHost = "mail.google.com";

// The format must hold exactly one %s. Text from the service goes in as the argument, so a percent
// sign in it is not taken for a format.
void LogFormat(CPluginHandler* handler, int level, const wxString& format, const wxString& value)
{
    CGoogleConvert::Log(handler, level, wxString::Format(format, value));
}

constexpr auto Digits = &CIcalFields::Digits;

wxString Utf8(const char* text)
{
    return CPluginHandler::ConvertString(text);
}

// A property's content line without its line ending, unfolded; a TZID naming a zone we know
// gives the zone's location name, which Google reads.
std::string ContentLine(icalproperty* property)
{
    // The zone name is changed on a clone, so the caller's component keeps its own TZID.
    icalproperty* copy = icalproperty_new_clone(property);
    if (icalparameter* tzid = icalproperty_get_first_parameter(copy, ICAL_TZID_PARAMETER))
    {
        icaltimezone* zone = Toskavelin_FindTimeZone(Utf8(icalparameter_get_tzid(tzid)));
        const char* location = zone ? icaltimezone_get_location(zone) : nullptr;
        if (location && *location)
            icalparameter_set_tzid(tzid, location);
    }
    char* text = icalproperty_as_ical_string_r(copy);
    icalproperty_free(copy);
    std::string line = text ? text : "";
    // The _r variant of the libical call returns memory that belongs to the caller.
    free(text);
    std::string unfolded;
    for (size_t i = 0; i < line.size(); ++i)
    {
        if (line[i] == '\r' || line[i] == '\n')
        {
            // A line break followed by a blank continues the line.
            size_t next = i + 1;
            if (line[i] == '\r' && next < line.size() && line[next] == '\n')
                ++next;
            // Setting i to the blank makes the loop's own increment step past it, so "Europe/Pa",
            // a line break, a blank and "ris" become "Europe/Paris". A break with no blank after
            // it is dropped, and callers add the line ending they need.
            if (next < line.size() && (line[next] == ' ' || line[next] == '\t'))
                i = next;
            continue;
        }
        unfolded += line[i];
    }
    return unfolded;
}
}   // namespace

// ---- Times ----------------------------------------------------------------------------------

icaltimetype CGoogleCalendarConvert::ParseTime(const wxString& text, CPluginHandler* handler, const wxString& zoneName,
                                               const wxString& calendarZoneName)
{
    // Yields a date for a short text, otherwise a time in the event's zone or in UTC; the null
    // time means unreadable. "2024-07-01T10:00:00+02:00" is 08:00 UTC, and with the zone
    // Europe/London it becomes 09:00 there.
    icaltimetype time = icaltime_null_time();
    int year = 0;
    int month = 0;
    int day = 0;
    if (text.length() < 10 || !Digits(text, 0, 4, year) || !Digits(text, 5, 2, month) || !Digits(text, 8, 2, day) ||
        month < 1 || month > 12 || day < 1 || day > 31)
    {
        LogFormat(handler, 1, "Unknown time format: %s", text);
        return icaltime_null_time();
    }
    time.year = year;
    time.month = month;
    time.day = day;
    time.is_date = 1;
    // A date and time down to the seconds take 19 characters; a shorter text is kept as a
    // whole-day date.
    if (text.length() <= 18)
        return time;

    wxString rest = text;
    // Fraction digits after the seconds carry nothing we keep.
    if (rest.length() > 19 && rest[19] == '.')
    {
        // Cutting the fraction brings the zone designator back to index 19, where the code below
        // looks for it: "10:00:00.123Z" becomes "10:00:00Z".
        size_t end = 20;
        while (end < rest.length() && rest[end] >= '0' && rest[end] <= '9')
            ++end;
        rest = rest.Left(19) + rest.Mid(end);
    }
    int hour = 0;
    int minute = 0;
    int second = 0;
    // Second 60 is let through for leap seconds.
    if (!Digits(rest, 11, 2, hour) || !Digits(rest, 14, 2, minute) || !Digits(rest, 17, 2, second) || hour > 23 ||
        minute > 59 || second > 60)
    {
        LogFormat(handler, 1, "Unknown time format: %s", text);
        return icaltime_null_time();
    }
    bool utc = false;
    bool designated = false;   // "Z" or an offset: the text names its moment
    int offset = 0;            // minutes to add to the wall clock for UTC
    if (rest.length() > 19)
    {
        if (rest[19] == 'Z')
            utc = designated = true;
        else
        {
            int hours = 0;
            int minutes = 0;
            // An offset that cannot be read is logged and the text goes on as a bare wall clock,
            // with designated still false.
            if (rest.length() < 25 || !Digits(rest, 20, 2, hours) || !Digits(rest, 23, 2, minutes))
                LogFormat(handler, 1, "Unknown time format: %s", text);
            else
            {
                designated = true;
                // The sign is turned round because the offset is added to reach UTC: "+02:00"
                // gives -120 and "-05:30" gives 330.
                offset = hours * 60 + minutes;
                if (rest[19] == '+')
                    offset = -offset;
                else if (rest[19] != '-')
                    LogFormat(handler, 1, "Unknown time format: %s", text);
            }
        }
    }
    time.is_date = 0;
    time.hour = hour;
    time.minute = minute;
    time.second = second;

    icaltimezone* utcZone = icaltimezone_get_utc_timezone();
    // "UTC" and an empty name need no lookup and go to the UTC ending below. A zone that is not
    // found ends there too, after a log entry, so the event is still kept.
    if (!zoneName.IsEmpty() && zoneName != "UTC")
    {
        icaltimezone* zone = Toskavelin_FindTimeZone(zoneName);
        if (!zone)
            LogFormat(handler, 1, "Unknown time zone: %s", zoneName);
        else if (designated)
        {
            // The text names its moment: shown on the event zone's clock.
            icaltime_adjust(&time, 0, 0, offset, 0);
            // The conversion works from the zone set in the time, so the clock must have been
            // moved to UTC and labelled as such first.
            time.zone = utcZone;
            return icaltime_convert_to_zone(time, zone);
        }
        else
        {
            // A bare wall clock is the calendar's own.
            icaltimezone* calendarZone =
                calendarZoneName != zoneName ? Toskavelin_FindTimeZone(calendarZoneName) : nullptr;
            // A bare 10:00 from a Europe/Paris calendar becomes 09:00 for an event in
            // Europe/London. When both names are equal, or the calendar's zone is not found, the
            // clock is kept and only labelled with the event's zone.
            if (calendarZone)
                icaltimezone_convert_time(&time, calendarZone, zone);
            time.zone = zone;
            return time;
        }
    }
    (void)utc;
    // With a designator the offset brings the clock to UTC; a bare clock has offset 0 and is taken
    // as UTC unchanged.
    icaltime_adjust(&time, 0, 0, offset, 0);
    time.zone = utcZone;
    return time;
}

// The computer's own offset from UTC at that wall clock, in minutes, positive east of Greenwich.
int CGoogleCalendarConvert::GetLocalTimeOffset(const icaltimetype& time)
{
    struct tm local = {};
    local.tm_year = time.year - 1900;
    local.tm_mon = time.month - 1;
    local.tm_mday = time.day;
    local.tm_hour = time.hour;
    local.tm_min = time.minute;
    local.tm_sec = time.second;
    // -1 lets the C library decide whether daylight time applies on that day.
    local.tm_isdst = -1;
    const time_t when = mktime(&local);
    if (when == static_cast<time_t>(-1))
        return 0;
    // timegm reads the same clock fields as UTC, so the difference is the offset: at UTC+2, 10:00
    // is really 08:00 UTC, timegm says 10:00 UTC, and 7200 / 60 gives 120.
    return static_cast<int>((timegm(&local) - when) / 60);
}

// Writes a date alone, a UTC time ending in "Z", or a wall clock followed by its offset. The zone
// passed in only supplies the offset; it does not move the clock to that zone.
wxString CGoogleCalendarConvert::FormatTime(const icaltimetype& time, const icaltimezone* zone)
{
    if (time.is_date)
        return wxString::Format("%04d-%02d-%02d", time.year, time.month, time.day);
    icaltimezone* utcZone = icaltimezone_get_utc_timezone();
    icaltimetype value = time;
    // Without a zone from the caller, the time's own zone is used, except UTC, which is written as
    // "Z" below.
    if (!zone && value.zone && value.zone != utcZone)
        zone = value.zone;
    int offset = 0;
    if (zone)
    {
        int daylight = 0;
        // libical gives seconds, the text needs minutes. The offset is asked for this very time,
        // so summer and winter dates differ.
        offset = icaltimezone_get_utc_offset(const_cast<icaltimezone*>(zone), &value, &daylight) / 60;
    }
    else if (!value.zone)
    {
        // A time with no zone at all is read as the computer's local time and moved to UTC.
        // Division and remainder keep the sign, so an offset of -330 adds 5 hours and 30 minutes.
        const int local = GetLocalTimeOffset(value);
        icaltime_adjust(&value, 0, -(local / 60), -(local % 60), 0);
        value.zone = utcZone;
    }
    if (value.zone == utcZone)
        return wxString::Format("%04d-%02d-%02dT%02d:%02d:%02dZ", value.year, value.month, value.day, value.hour,
                                value.minute, value.second);
    // The sign is printed separately; -210 is shown as "-03:30", while dividing the negative
    // number would put a minus into both parts.
    const int shown = offset < 0 ? -offset : offset;
    return wxString::Format("%04d-%02d-%02dT%02d:%02d:%02d%s%02d:%02d", value.year, value.month, value.day, value.hour,
                            value.minute, value.second, offset < 0 ? "-" : "+", shown / 60, shown % 60);
}

// Builds the object for "start" or "end". A whole day gets only "date". A time gets "dateTime"
// and, where a zone is known, its name; a repeating event whose zone is not known is labelled UTC,
// because Google expands a series in a named zone.
CJSONValue CGoogleCalendarConvert::CreateTime(const icaltimetype& time, CPluginHandler* handler, bool single)
{
    CJSONValue object = CJSONValue::NewObject();
    if (time.is_date)
    {
        object.SetMember("date", FormatTime(time, nullptr));
        return object;
    }
    const icaltimezone* zone = time.zone;
    // A floating time is taken to be on the handler's clock; without a handler, or when its zone
    // is not found, FormatTime turns it into UTC.
    if (!zone && handler)
        zone = Toskavelin_FindTimeZone(handler->GetTimeZone());
    object.SetMember("dateTime", FormatTime(time, zone));
    if (zone)
    {
        icaltimezone* z = const_cast<icaltimezone*>(zone);
        const char* location = icaltimezone_get_location(z);
        // The location, such as "Europe/Paris", is the form Google understands; the display name
        // is only the fallback.
        const char* name = location && *location ? location : icaltimezone_get_display_name(z);
        object.SetMember("timeZone", Utf8(name));
    }
    else if (!single)
        object.SetMember("timeZone", "UTC");
    return object;
}

// ---- Properties -----------------------------------------------------------------------------

void CGoogleCalendarConvert::AddIcalProperty(icalcomponent* component, icalproperty_kind kind, const icaltimetype& time)
{
    AddTimeProperty(component, kind, time, true);
}

void CGoogleCalendarConvert::AddIcalProperty(icalcomponent* component, icalproperty_kind kind, int value)
{
    if (!component)
        return;
    icalproperty* property = icalproperty_new(kind);
    if (!property)
        return;
    // The property owns the value and the component then owns the property, so nothing is freed
    // here.
    icalproperty_set_value(property, icalvalue_new_integer(value));
    icalcomponent_add_property(component, property);
}

wxString CGoogleCalendarConvert::GetGooglePath(icalcomponent* component, const wxString& calendarId,
                                               CPluginHandler* handler)
{
    return CGoogleConvert::GetGooglePath(component, calendarId, "/calendar/v3/calendars/" + calendarId + "/events/",
                                         handler);
}

// ---- Event to VEVENT ------------------------------------------------------------------------

icalcomponent* CGoogleCalendarConvert::CreateIcalAlarm(const CJSONValue& reminder, const CJSONValue& shared)
{
    // A reminder of 10 minutes gives a trigger of -600 seconds and the sound key ending in "10". A
    // null reminder gives an alarm of type "none" at the start itself, which CreateGoogleAlarms
    // later leaves out.
    wxString minutesText;
    wxString method = "alert";
    int seconds = 0;
    if (reminder.IsNull())
        method = "none";
    else
    {
        if (reminder.HasMember("minutes"))
        {
            // At most ten years before or after the start.
            long long minutes = reminder["minutes"].AsInteger(0);
            // The limit also keeps the seconds within an int: 5256000 * 60 is 315360000.
            minutes = minutes > 5256000 ? 5256000 : (minutes < -5256000 ? -5256000 : minutes);
            minutesText = wxString::Format("%lld", minutes);
            seconds = static_cast<int>(-60 * minutes);
        }
        if (reminder.HasMember("method"))
            method = reminder["method"].AsText();
    }
    icalcomponent* alarm = icalcomponent_new_valarm();
    icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_AUDIO));
    icaltriggertype trigger;
    trigger.time = icaltime_null_time();
    trigger.duration = icaldurationtype_from_int(seconds);
    icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
    // The ACTION above is AUDIO whatever Google said, so the method is kept here for the way back.
    CreateXProperty(alarm, "X-TOSKAVELIN-ALARM-TYPE", method);
    // Sounds are filed by minutes alone, so two reminders at the same distance share one sound.
    const wxString soundKey = wxString(c_AlarmKeys) + minutesText;
    if (shared.HasMember(soundKey))
    {
        const wxString sound = shared[soundKey].AsText();
        if (sound == "<NOSOUND>")
            CreateXProperty(alarm, "X-TOSKAVELIN-ALARM-NOSOUND", "1");
        else
        {
            icalattach* attach = icalattach_new_from_url(sound.utf8_str());
            icalcomponent_add_property(alarm, icalproperty_new_attach(attach));
            // The property holds its own reference to the attachment; this gives up the one made
            // here.
            icalattach_unref(attach);
        }
    }
    return alarm;
}

icalcomponent* CGoogleCalendarConvert::ToIcalEventComponent(const CJSONValue& event, CPluginHandler* handler,
                                                            const wxString& calendarId,
                                                            const GoogleCalendarSettings& settings,
                                                            const wxString& calendarZone,
                                                            const CJSONValue& defaultReminders)
{
    if (!event.IsObject())
    {
        Log(handler, 1, "The event is no JSON object and will be skipped.");
        return nullptr;
    }
    const wxString id = event["id"].IsString() ? event["id"].AsText() : wxString("null");
    if (!IsItemId(id))
    {
        Log(handler, 1, "Unable to create the task because the ID is missing.");
        return nullptr;
    }
    // Members that must be objects or arrays when they are there.
    const struct
    {
        const char* name;
        bool array;
    } shapes[] = {{"start", false},         {"end", false},         {"reminders", false},  {"extendedProperties", false},
                  {"originalStartTime", false}, {"attendees", true}, {"recurrence", true}};
    // Checked before the VEVENT exists, so this return has nothing to free and the code below can
    // rely on the types.
    for (const auto& shape : shapes)
        if (event.HasMember(shape.name) && (shape.array ? !event[shape.name].IsArray() : !event[shape.name].IsObject()))
        {
            Log(handler, 1, wxString::Format("The event %s has a member of the wrong type (%s) and will be skipped.", id,
                                             shape.name));
            return nullptr;
        }

    icalcomponent* vevent = icalcomponent_new_vevent();
    // Both flags are only collected on the way down; the one decision at the end frees the
    // component, so no step between may return early.
    bool ignore = false;
    bool broken = false;

    const wxString summary = event.StringMember("summary");
    if (!summary.IsEmpty())
        AddIcalProperty(vevent, ICAL_SUMMARY_PROPERTY, summary);

    bool colourCategory = false;
    if (event.HasMember("colorId"))
    {
        const wxString colorId = event["colorId"].AsText();
        // Looks the colour up backwards: the index map gives each colour key its Google id, and
        // the key found gives the user's category.
        for (const CGoogleCalendarHandler::ColorName& color : CGoogleCalendarHandler::c_Colors)
        {
            const auto index = settings.colorIndexMap.find(color.key);
            if (index == settings.colorIndexMap.end() || index->second != colorId)
                continue;
            const auto category = settings.colorMap.find(color.key);
            if (category != settings.colorMap.end() && !category->second.IsEmpty())
            {
                icalcomponent_add_property(vevent, icalproperty_new_categories(category->second.utf8_str()));
                colourCategory = true;
            }
            // The first key with this id ends the search even when it has no category; the stored
            // category list is then used instead.
            break;
        }
    }

    // Stays an empty object when the event has none, so the lookups below and in CreateIcalAlarm
    // need no extra test.
    CJSONValue shared = CJSONValue::NewObject();
    if (event.HasMember("extendedProperties"))
    {
        const CJSONValue properties = event["extendedProperties"];
        if (properties["shared"].IsObject())
            shared = properties["shared"];
        const wxString categoriesKey = wxString(c_EventKeys) + "#categ";
        // A category from the colour wins over the stored list, so a colour changed at Google
        // takes effect. The null escape character makes wxSplit leave backslashes in category
        // names alone, and empty pieces are skipped.
        if (!colourCategory && shared.HasMember(categoriesKey))
            for (const wxString& category : wxSplit(shared[categoriesKey].AsText() + ";", ';', '\0'))
                if (!category.IsEmpty())
                    icalcomponent_add_property(vevent, icalproperty_new_categories(category.utf8_str()));
        const wxString ackKey = wxString(c_EventKeys) + "#ack";
        if (shared.HasMember(ackKey))
            CreateXProperty(vevent, "X-TOSKAVELIN-LASTALARMACK", shared[ackKey].AsText());
        if (settings.ignoreEveryoneDismissed && properties["private"]["everyoneDeclinedDismissed"].AsText() == "-1")
            ignore = true;
    }

    const wxString urlKey = wxString(c_EventKeys) + "#url";
    // The link stored by ToGoogleEventComponent comes before the meeting link.
    const wxString url = shared.HasMember(urlKey) ? shared[urlKey].AsText() : event.StringMember("hangoutLink");
    if (!url.IsEmpty())
        icalcomponent_add_property(vevent, icalproperty_new_url(url.utf8_str()));

    const CJSONValue attendees = event["attendees"];
    for (size_t i = 0; i < attendees.Size(); ++i)
    {
        const CJSONValue attendee = attendees.Item(i);
        if (!attendee.HasMember("email"))
            continue;
        icalproperty* property = icalproperty_new_attendee(("mailto:" + attendee["email"].AsText()).utf8_str());
        if (attendee.HasMember("organizer"))
            icalproperty_add_parameter(property, icalparameter_new_role(ICAL_ROLE_CHAIR));
        if (attendee.HasMember("displayName"))
            icalproperty_add_parameter(property, icalparameter_new_cn(attendee["displayName"].AsText().utf8_str()));
        // An answer other than these four adds no PARTSTAT.
        const wxString response = attendee["responseStatus"].AsText();
        const icalparameter_partstat partstat = response == "accepted"      ? ICAL_PARTSTAT_ACCEPTED
                                                : response == "declined"    ? ICAL_PARTSTAT_DECLINED
                                                : response == "tentative"   ? ICAL_PARTSTAT_TENTATIVE
                                                : response == "needsAction" ? ICAL_PARTSTAT_NEEDSACTION
                                                                            : ICAL_PARTSTAT_NONE;
        if (partstat != ICAL_PARTSTAT_NONE)
            icalproperty_add_parameter(property, icalparameter_new_partstat(partstat));
        icalcomponent_add_property(vevent, property);
    }

    // Start and end: a time that is there must be readable; a cancelled instance comes
    // without one.
    for (const char* member : {"start", "end"})
    {
        if (!event.HasMember(member))
            continue;
        const CJSONValue value = event[member];
        // "date" is preferred to "dateTime". The calendar's zone goes along for texts that carry
        // neither an offset nor "Z".
        const wxString text = value.HasMember("date") ? value["date"].AsText() : value.StringMember("dateTime");
        const icaltimetype time = ParseTime(text, handler, value.StringMember("timeZone"), calendarZone);
        if (icaltime_is_null_time(time))
            broken = true;
        else
            AddIcalProperty(vevent, *member == 's' ? ICAL_DTSTART_PROPERTY : ICAL_DTEND_PROPERTY, time);
    }

    if (event.HasMember("description"))
        AddIcalProperty(vevent, ICAL_DESCRIPTION_PROPERTY, event.StringMember("description"));
    const wxString updated = event.StringMember("updated");
    if (!updated.IsEmpty())
    {
        // With no zone names the result is in UTC, as LAST-MODIFIED requires. An unreadable value
        // is just left out and does not cost the event.
        const icaltimetype time = ParseTime(updated, handler, wxString(), wxString());
        if (!icaltime_is_null_time(time))
            AddIcalProperty(vevent, ICAL_LASTMODIFIED_PROPERTY, time);
    }
    const wxString visibility = event.StringMember("visibility");
    if (visibility == "private")
    {
        icalcomponent_add_property(vevent, icalproperty_new_class(ICAL_CLASS_PRIVATE));
        // Or-ed in, so that an earlier decision to ignore the event is kept.
        ignore |= settings.ignorePrivate;
    }
    else if (visibility == "public")
        icalcomponent_add_property(vevent, icalproperty_new_class(ICAL_CLASS_PUBLIC));
    const wxString location = event.StringMember("location");
    if (!location.IsEmpty())
        AddIcalProperty(vevent, ICAL_LOCATION_PROPERTY, location);
    if (event.HasMember("sequence"))
        AddIcalProperty(vevent, ICAL_SEQUENCE_PROPERTY, static_cast<int>(event["sequence"].AsInteger(0)));

    if (event.HasMember("reminders"))
    {
        const CJSONValue reminders = event["reminders"];
        // The calendar's default reminders become alarms of the event itself; CreateGoogleAlarms
        // later sends them as the event's own.
        if (reminders["useDefault"].AsBool(false))
            for (size_t i = 0; i < defaultReminders.Size() && defaultReminders.IsArray(); ++i)
                icalcomponent_add_component(vevent, CreateIcalAlarm(defaultReminders.Item(i), shared));
        const CJSONValue overrides = reminders["overrides"];
        for (size_t i = 0; i < overrides.Size() && overrides.IsArray(); ++i)
            icalcomponent_add_component(vevent, CreateIcalAlarm(overrides.Item(i), shared));
    }

    if (event.HasMember("transparency"))
        icalcomponent_add_property(vevent, icalproperty_new_transp(event["transparency"].AsText() == "opaque"
                                                                        ? ICAL_TRANSP_OPAQUE
                                                                        : ICAL_TRANSP_TRANSPARENT));

    const CJSONValue recurrence = event["recurrence"];
    for (size_t i = 0; i < recurrence.Size(); ++i)
    {
        if (!recurrence.Item(i).IsString())
            continue;
        // One array entry may hold several lines, as CreateRecurrence writes them. Folds are
        // undone first, since the split below would otherwise cut a folded line in two.
        wxString lines = recurrence.Item(i).AsText();
        lines.Replace("\r\n ", "");
        lines.Replace("\n ", "");
        if (lines.StartsWith("EXDATE") && lines.Contains(":"))
        {
            const wxString prefix = lines.BeforeFirst(':') + ":";
            // Gives each excluded date a property of its own:
            // "EXDATE;TZID=Europe/Paris:20240101T100000,20240108T100000" becomes two lines, both
            // starting with "EXDATE;TZID=Europe/Paris:".
            lines.Replace(",", "\n" + prefix);
        }
        for (const wxString& line : wxSplit(lines, '\n', '\0'))
        {
            wxString piece = line;
            // Takes off the carriage return that splitting at the line feed leaves behind.
            piece.Trim();
            if (piece.IsEmpty())
                continue;
            icalproperty* property = icalproperty_new_from_string(piece.utf8_str());
            if (!property)
                continue;
            // Only the recurrence itself: nothing else can be planted through these lines.
            const icalproperty_kind kind = icalproperty_isa(property);
            if (kind == ICAL_RRULE_PROPERTY || kind == ICAL_EXRULE_PROPERTY || kind == ICAL_RDATE_PROPERTY ||
                kind == ICAL_EXDATE_PROPERTY)
                icalcomponent_add_property(vevent, property);
            else
            {
                Log(handler, 16, "A recurrence line that is no recurrence was left out.");
                icalproperty_free(property);
            }
        }
    }

    const wxString status = event.StringMember("status");
    if (!status.IsEmpty())
        CreateXProperty(vevent, "X-TOSKAVELIN-GOOGLE-STATUS", status);
    // Built like the UID below, so an instance of the series "abc" refers to "GOOGLE-EVENT-abc",
    // the UID of its series.
    if (event.HasMember("recurringEventId"))
        CreateXProperty(vevent, "X-TOSKAVELIN-GOOGLE-ORIGINAL", c_EventPrefix + event["recurringEventId"].AsText());
    if (event.HasMember("originalStartTime"))
    {
        const CJSONValue original = event["originalStartTime"];
        // The text is kept exactly as Google sent it, without going through ParseTime.
        for (const char* member : {"date", "dateTime"})
            if (original.HasMember(member))
                CreateXProperty(vevent, "X-TOSKAVELIN-GOOGLE-EXDATE", original[member].AsText());
    }
    // ToGoogleEventComponent writes neither attendees nor conference data, so the mark tells which
    // events would lose something if its JSON replaced them whole.
    if (event.HasMember("attendees") || event.HasMember("conferenceData"))
        CreateXProperty(vevent, "X-TOSKAVELIN-GOOGLE-PATCH-UPDATE", "1");
    if (event["privateCopy"].AsBool(false) && event["source"].AsText().Contains(c_MailHost))
        CreateXProperty(vevent, "X-TOSKAVELIN-READONLY", "1");

    // An ignored event is reported as private even if a time was unreadable as well.
    if (ignore || broken)
    {
        icalcomponent_free(vevent);
        if (ignore)
            LogFormat(handler, 16, "The event %s is private and will be ignored.", id);
        else
            LogFormat(handler, 1, "The event %s has a time that cannot be read and will be skipped.", id);
        return nullptr;
    }
    icalcomponent_add_property(vevent, icalproperty_new_uid((c_EventPrefix + id).utf8_str()));
    // The calendar's id and the event's full address, separated by a bar.
    CreateXProperty(vevent, "X-TOSKAVELIN-GOOGLE-EDIT",
                    calendarId + "|" + CGoogleRequest::ApiRoot() + "/calendar/v3/calendars/" + calendarId + "/events/" + id);
    return vevent;
}

// ---- VEVENT to event ------------------------------------------------------------------------

void CGoogleCalendarConvert::CreateRecurrence(CJSONValue& event, icalcomponent* component)
{
    // Without a rule the member is left out altogether, and any EXDATE with it.
    icalproperty* rule = icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY);
    if (!rule)
        return;
    std::string text = ContentLine(rule) + "\r\n";
    // The set drops repeated exceptions and sorts them, so the same exceptions give the same text
    // whatever their order in the component.
    std::set<std::string> exceptions;
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_EXDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_EXDATE_PROPERTY))
        exceptions.insert(ContentLine(p) + "\r\n");
    for (const std::string& line : exceptions)
        text += line;
    CJSONValue lines = CJSONValue::NewArray();
    // Rule and exceptions go as one string with line breaks, not as one entry each;
    // ToIcalEventComponent splits such a string again.
    lines.Append(wxString::FromUTF8(text.c_str()));
    event.SetMember("recurrence", lines);
}

// Returns the "reminders" object and, as a side effect, adds the alarms' sounds to shared under
// the keys CreateIcalAlarm reads.
CJSONValue CGoogleCalendarConvert::CreateGoogleAlarms(icalcomponent* component, CJSONValue& shared)
{
    CJSONValue overrides = CJSONValue::NewArray();
    for (icalcomponent* alarm = icalcomponent_get_first_component(component, ICAL_VALARM_COMPONENT); alarm;
         alarm = icalcomponent_get_next_component(component, ICAL_VALARM_COMPONENT))
    {
        wxString method = GetXProperty(alarm, "X-TOSKAVELIN-ALARM-TYPE");
        if (method.IsEmpty())
            method = "popup";
        // Such an alarm stands for no reminder, so neither it nor its sound is sent.
        if (method.Lower() == "none")
            continue;
        // Google's name for the on-screen reminder is "popup"; other methods, such as "email",
        // pass unchanged.
        method.Replace("alert", "popup");
        wxString minutesText;
        if (icalproperty* trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY))
        {
            const icaltriggertype value = icalproperty_get_trigger(trigger);
            // A trigger of -600 seconds gives 10 and one of 300 seconds after the start gives -5;
            // part minutes are cut off, so -90 gives 1. A trigger at a fixed time counts as 0.
            const int minutes =
                icaltime_is_null_time(value.time) ? icaldurationtype_as_int(value.duration) / -60 : 0;
            minutesText = wxString::Format("%i", minutes);
            CJSONValue reminder = CJSONValue::NewObject();
            reminder.SetMember("method", method);
            reminder.SetMember("minutes", minutesText);
            overrides.Append(reminder);
        }
        // An alarm without a trigger adds no reminder, and its key ends without a number.
        const wxString soundKey = wxString(c_AlarmKeys) + minutesText;
        icalproperty* action = icalcomponent_get_first_property(alarm, ICAL_ACTION_PROPERTY);
        icalproperty* attach = icalcomponent_get_first_property(alarm, ICAL_ATTACH_PROPERTY);
        icalattach* sound = attach ? icalproperty_get_attach(attach) : nullptr;
        // The marker for silence goes before any attached sound; an attachment counts only for an
        // audio alarm and only when it is a URL.
        if (GetXProperty(alarm, "X-TOSKAVELIN-ALARM-NOSOUND") == "1")
            shared.SetMember(soundKey, "<NOSOUND>");
        else if (action && icalproperty_get_action(action) == ICAL_ACTION_AUDIO && sound && icalattach_get_is_url(sound))
            shared.SetMember(soundKey, Utf8(icalattach_get_url(sound)));
    }
    CJSONValue reminders = CJSONValue::NewObject();
    // The item's own alarms decide, so an item without alarms gets no reminder rather than the
    // calendar's defaults.
    reminders.SetMember("useDefault", "false");
    if (overrides.Size() > 0)
        reminders.SetMember("overrides", overrides);
    return reminders;
}

// Writes the whole event as JSON text. With isNew it carries the UID for Google to keep; otherwise
// it carries the id taken from the component.
std::string CGoogleCalendarConvert::ToGoogleEventComponent(icalcomponent* component, CPluginHandler* handler, bool isNew,
                                                           const GoogleCalendarSettings& settings)
{
    CJSONValue event = CJSONValue::NewObject();
    // Needed before the times are written, because CreateTime names a zone for a repeating event
    // even when none is known.
    const bool single = icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY) == nullptr;
    if (icalcomponent_get_first_property(component, ICAL_SUMMARY_PROPERTY))
        event.SetMember("summary", GetText(component, ICAL_SUMMARY_PROPERTY));
    if (icalcomponent_get_first_property(component, ICAL_DESCRIPTION_PROPERTY))
        event.SetMember("description", GetText(component, ICAL_DESCRIPTION_PROPERTY));

    const icaltimetype start = GetTime(component, ICAL_DTSTART_PROPERTY);
    const bool hasStart = icaltime_is_valid_time(start) && !icaltime_is_null_time(start);
    if (hasStart)
        event.SetMember("start", CreateTime(start, handler, single));
    icaltimetype end = GetTime(component, ICAL_DTEND_PROPERTY);
    // A DURATION is used only when there is no DTEND: a start at 10:00 with 90 minutes ends at
    // 11:30.
    if (icaltime_is_null_time(end) && hasStart)
        if (icalproperty* duration = icalcomponent_get_first_property(component, ICAL_DURATION_PROPERTY))
        {
            const icaltimezone* zone = start.zone;
            end = icaltime_add(start, icalproperty_get_duration(duration));
            // Puts the start's zone on the sum, so both ends are written on the same clock.
            end.zone = zone;
        }
    const bool hasEnd = icaltime_is_valid_time(end) && !icaltime_is_null_time(end);
    // With neither an end nor a duration, the event ends when it starts.
    event.SetMember("end", CreateTime(hasEnd ? end : start, handler, single));

    if (icalproperty* transp = icalcomponent_get_first_property(component, ICAL_TRANSP_PROPERTY))
    {
        const icalproperty_transp value = icalproperty_get_transp(transp);
        event.SetMember("transparency", value == ICAL_TRANSP_TRANSPARENT || value == ICAL_TRANSP_TRANSPARENTNOCONFLICT
                                            ? "transparent"
                                            : "opaque");
    }
    if (icalcomponent_get_first_property(component, ICAL_LOCATION_PROPERTY))
        event.SetMember("location", GetText(component, ICAL_LOCATION_PROPERTY));

    wxString categories;
    // Joined with the semicolon at which ToIcalEventComponent splits the list again.
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_CATEGORIES_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_CATEGORIES_PROPERTY))
        categories += (categories.IsEmpty() ? "" : ";") + Utf8(icalproperty_get_categories(p));
    // An item without categories takes no colour, not even one whose category is empty.
    if (!categories.IsEmpty())
        for (const CGoogleCalendarHandler::ColorName& color : CGoogleCalendarHandler::c_Colors)
        {
            const auto mapped = settings.colorMap.find(color.key);
            // The whole joined list is compared, so an item with "Work" and "Home" does not get
            // the colour that belongs to "Work" alone.
            if (mapped == settings.colorMap.end() || mapped->second != categories)
                continue;
            const auto index = settings.colorIndexMap.find(color.key);
            if (index != settings.colorIndexMap.end() && !index->second.IsEmpty())
                event.SetMember("colorId", index->second);
            break;
        }
    CJSONValue shared = CJSONValue::NewObject();
    // Written even when empty, so that removing the last category replaces the list stored before.
    shared.SetMember(wxString(c_EventKeys) + "#categ", categories);
    const wxString ack = GetXProperty(component, "X-TOSKAVELIN-LASTALARMACK");
    if (!ack.IsEmpty())
        shared.SetMember(wxString(c_EventKeys) + "#ack", ack);
    wxString url;
    if (CPluginHandler::GetProperty(component, ICAL_URL_PROPERTY, url) && !url.IsEmpty())
        shared.SetMember(wxString(c_EventKeys) + "#url", url);

    if (icalproperty* classProperty = icalcomponent_get_first_property(component, ICAL_CLASS_PROPERTY))
    {
        // Classes other than these two send no visibility.
        const icalproperty_class value = icalproperty_get_class(classProperty);
        if (value == ICAL_CLASS_PRIVATE)
            event.SetMember("visibility", "private");
        else if (value == ICAL_CLASS_PUBLIC)
            event.SetMember("visibility", "public");
    }
    // An item with SEQUENCE 2 is sent as 3; one without the property sends none.
    if (icalproperty* sequence = icalcomponent_get_first_property(component, ICAL_SEQUENCE_PROPERTY))
        event.SetMember("sequence", icalproperty_get_sequence(sequence) + 1);
    CreateRecurrence(event, component);
    // Has to run before shared is put into the properties below, because it still adds the sounds
    // to it.
    event.SetMember("reminders", CreateGoogleAlarms(component, shared));
    CJSONValue properties = CJSONValue::NewObject();
    properties.SetMember("shared", shared);
    event.SetMember("extendedProperties", properties);

    const wxString id = isNew ? wxString() : GoogleId(component, c_EventPrefix, handler, "The event is missing an UID.");
    if (!id.IsEmpty())
        event.SetMember("id", id);
    // A new event keeps its UID at Google, so that it can be found by it when the reply to its
    // creation is lost.
    const wxString uid = isNew ? CPluginHandler::GetGuid(component) : wxString();
    if (!uid.IsEmpty())
        event.SetMember("iCalUID", uid);
    return event.Write(true);
}

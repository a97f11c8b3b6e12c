#pragma once
// CGoogleCalendarConvert: a Google Calendar event (JSON) to a VEVENT and back, and the times of
// the calendar interface (RFC 3339 with offsets and zones).
//
// Reading an event keeps what the store needs and the program's own markers: the UID
// "GOOGLE-EVENT-<id>", the edit path (the calendar id, "|", the event's resource URL), the
// status and series markers of an instance, the PATCH marker of an event with attendees or
// conference data, the read-only flag of a private copy from Google's mail, and per VALARM its
// alarm type and sound. Of a "recurrence" line only RRULE, EXRULE, RDATE and EXDATE are taken.
// Categories, alarm sounds, the last alarm acknowledgement and the URL travel in the event's
// shared extended properties. An event that cannot be read (no id, no readable start, a member
// of the wrong type) gives no component and a logged line; nothing of it is kept.
//
// Writing gives the JSON body of an upload: only the members Google is to change (no status,
// attendees, organizer or conference data).
//
// Threads: static, no state; called on a source's sync thread. No line logged here carries a
// token or key.

#include <string>

#include <libical/ical.h>
#include <wx/string.h>

#include "Plugins/Common/JSONValue.h"
#include "Plugins/GoogleCalendarPlugin/GoogleConvert.h"

class CPluginHandler;
struct GoogleCalendarSettings;

class CGoogleCalendarConvert : public CGoogleConvert
{
public:
    CGoogleCalendarConvert() = delete;

    // The namespaces of the program's own keys in an event's shared extended properties.
    static constexpr const char* c_EventKeys = "https://toskavelin.org/google/event";
    static constexpr const char* c_AlarmKeys = "https://toskavelin.org/google/alarm#";

    // ---- Times ------------------------------------------------------------------------------
    // An RFC 3339 text ("2024-05-01", "2024-05-01T10:00:00Z", "...+02:00", "...10:00:00.000Z")
    // as a time: a date stays a floating date; a date-time in the event's zone when zoneName
    // names a known one (a "Z" time converted into it, a time of the calendar's own zone
    // calendarZoneName moved into it), else in UTC by its offset. What cannot be read is
    // logged ("Unknown time format: %s", "Unknown time zone: %s"); a text too short or not
    // made of digits gives the null time.
    [[nodiscard]] static icaltimetype ParseTime(const wxString& text, CPluginHandler* handler, const wxString& zoneName,
                                                const wxString& calendarZoneName);
    // A date as "YYYY-MM-DD"; a time in UTC with "Z", else with the offset of the zone (or
    // the time's own one) at that time; a floating time without a zone goes out in UTC by the
    // computer's local offset.
    [[nodiscard]] static wxString FormatTime(const icaltimetype& time, const icaltimezone* zone);
    // The "start" or "end" object of an event: {"date"} for a date, else {"dateTime"} and the
    // zone's name as "timeZone" (the time's own zone, else the calendar's time-zone setting);
    // a floating time of a recurring event (single false) gets "timeZone" "UTC".
    [[nodiscard]] static CJSONValue CreateTime(const icaltimetype& time, CPluginHandler* handler, bool single);
    // The computer's local offset at that wall-clock time, minutes east of UTC.
    [[nodiscard]] static int GetLocalTimeOffset(const icaltimetype& time);

    using CGoogleConvert::AddIcalProperty;
    // Adds a DATE or DATE-TIME property; a time in a zone carries its TZID.
    static void AddIcalProperty(icalcomponent* component, icalproperty_kind kind, const icaltimetype& time);
    // Adds a property with an INTEGER value (SEQUENCE).
    static void AddIcalProperty(icalcomponent* component, icalproperty_kind kind, int value);
    // The event's resource URL when its edit path is one of the calendar's own events.
    [[nodiscard]] static wxString GetGooglePath(icalcomponent* component, const wxString& calendarId,
                                                CPluginHandler* handler);

    // ---- Events -----------------------------------------------------------------------------
    // A new VEVENT for the event, owned by the caller, or null (logged). calendarId: the
    // calendar's id as its paths hold it; calendarZone: the calendar's own "timeZone";
    // defaultReminders: the calendar's, an array or null.
    [[nodiscard]] static icalcomponent* ToIcalEventComponent(const CJSONValue& event, CPluginHandler* handler,
                                                             const wxString& calendarId,
                                                             const GoogleCalendarSettings& settings,
                                                             const wxString& calendarZone,
                                                             const CJSONValue& defaultReminders);
    // One VALARM (owned by the caller) of a reminder object (null: of the method "none").
    [[nodiscard]] static icalcomponent* CreateIcalAlarm(const CJSONValue& reminder, const CJSONValue& shared);

    // The JSON body (UTF-8, styled) of the event for an upload; isNew: no "id" is sent, and the
    // UID goes as the event's "iCalUID".
    [[nodiscard]] static std::string ToGoogleEventComponent(icalcomponent* component, CPluginHandler* handler,
                                                            bool isNew, const GoogleCalendarSettings& settings);
    // Sets "recurrence" from the first RRULE and the distinct EXDATEs, when there is an RRULE.
    static void CreateRecurrence(CJSONValue& event, icalcomponent* component);
    // The "reminders" object of the event's VALARMs; their sounds go into shared.
    [[nodiscard]] static CJSONValue CreateGoogleAlarms(icalcomponent* component, CJSONValue& shared);
};

#pragma once
// COffice365Convert: a Microsoft Graph calendar event (one JSON object of a calendar's "value"
// array) to a VEVENT and back, the event's "recurrence" to an RRULE and back, and the wall-clock
// times with a separate zone name that Graph uses.
//
// Identity: an event read from Office 365 has the UID "OFFICE365-EVENT-<Graph id>"; nothing
// else records it, so a UID without that prefix has never been on the service. The program's
// own data of an event (alarm sound, last alarm acknowledgement, URL) travels in the open
// extension "Net.Toskavelin" of the event's "extensions" array.
//
// Times: Graph gives a wall clock and a Windows zone name ("Romance Standard Time"); a time
// read in a named zone keeps that zone (its property carries the TZID, so a saved copy never
// turns floating), a "UTC" one is moved into the calendar's configured zone. Written times are
// wall clocks in the configured zone (or UTC when none is configured).
//
// Recurrence: Graph's pattern (how often, which days) and range (from, until) against one
// RRULE. Graph counts a pattern's weekdays in the range's own zone; when the event's start
// falls on another day there, the weekdays move by one day in each direction.
//
// Bad input never stops a conversion: a member of the wrong form is skipped with a logged
// line; an event without an id gives no component.
//
// Threads: static, no state; called on the calendar's sync thread. Every component and JSON
// value returned belongs to the caller.

#include <string>

#include <libical/ical.h>
#include <wx/string.h>

#include "Plugins/Common/JSONValue.h"

class CPluginHandler;

class COffice365Convert
{
public:
    COffice365Convert() = delete;

    static constexpr const char* c_EventPrefix = "OFFICE365-EVENT-";
    static constexpr const char* c_ExtensionName = "Net.Toskavelin";
    static constexpr const char* c_NoSound = "<NOSOUND>";

    // ---- Events -----------------------------------------------------------------------------
    // A new VEVENT for the Graph event, or null (logged) when the event has no usable id.
    // configuredZone: the calendar's Windows zone name (may be empty).
    [[nodiscard]] static icalcomponent* ToIcalEventComponent(const CJSONValue& event, CPluginHandler* handler,
                                                             const wxString& configuredZone);
    // The JSON object to upload. isNew: no "id" is written. A changed event without RRULE
    // carries "recurrence": null, so a repetition removed here is removed on the service too.
    // The "extensions" member always holds the one extension object.
    [[nodiscard]] static CJSONValue ToOffice365EventComponent(icalcomponent* component, CPluginHandler* handler,
                                                              bool isNew, const wxString& configuredZone);
    // The request body: the value in its styled form, UTF-8.
    [[nodiscard]] static std::string JsonToMemoryBuffer(const CJSONValue& value);

    // ---- Recurrence -------------------------------------------------------------------------
    // Adds "recurrence" to the event object from the component's first RRULE, its dates in the
    // named zone; without RRULE nothing changes. The component's DTSTART must be set.
    static void CreateRecurrence(CJSONValue& event, icalcomponent* component, const wxString& zoneName);
    // Adds at most one RRULE to the component from a Graph "recurrence" member; the component's
    // reference date (DTSTART for an event, DUE for a task) must be set. An unknown pattern
    // type gives the error "Unknown recurrence type: %s" and no RRULE.
    static void ReadRecurrence(const CJSONValue& recurrence, icalcomponent* component, CPluginHandler* handler,
                               const wxString& configuredZone);
    // The days (-1, 0 or 1) by which a weekday moves from the reference time's own zone into
    // the named zone: the day there minus the own day, a month boundary counting as one day.
    // A date never moves.
    [[nodiscard]] static int DayShift(const icaltimetype& reference, const wxString& zoneName);

    // ---- Shared with the To Do tasks ----------------------------------------------------------
    // A VALARM with ACTION AUDIO, its TRIGGER that many minutes before, and the sound the
    // extension's "alarm" names ("<NOSOUND>": the no-sound mark; another text: an ATTACH URI).
    [[nodiscard]] static icalcomponent* NewAlarm(long long minutesBefore, const wxString& sound);
    // The extension's "alarm" from the VALARM's sound (nothing for an alarm without one).
    static void WriteAlarmSound(icalcomponent* alarm, CJSONValue& extension);
    // CATEGORIES from the item's "categories" (empty names skipped), and back (always written).
    static void ReadCategories(const CJSONValue& item, icalcomponent* component);
    static void WriteCategories(icalcomponent* component, CJSONValue& item);
    // DESCRIPTION from the item's "body": a text body as it is; of a formatted one only its
    // "bodyPreview", marked "X-TOSKAVELIN-DISABLE-DESCRIPTION" so it is never written back over
    // the formatting (unless Graph made the body from text). skipNullPreview: a preview reading
    // "null" adds nothing.
    static void ReadBody(const CJSONValue& item, icalcomponent* component, bool skipNullPreview);
    // The item's summaryMember ("subject", "title") from SUMMARY, and a text "body" from
    // DESCRIPTION unless the item is marked so; nothing for a property the component lacks.
    static void WriteSummaryAndBody(icalcomponent* component, const char* summaryMember, CJSONValue& item);

    // ---- Identity ---------------------------------------------------------------------------
    // The Graph id of the component (what follows "OFFICE365-EVENT-" in its UID), or empty.
    [[nodiscard]] static wxString GetId(icalcomponent* component);
    // The event's path on the Graph endpoint ("/v1.0/me/calendars/<calendar>/events/<id>"), or
    // empty for an event that has never been on the service.
    [[nodiscard]] static wxString GetOffice365Path(icalcomponent* component, const wxString& calendarId);
    // Whether a text can be a Graph id: letters, digits and "-_=.%", not "null"; ids become part
    // of request paths.
    [[nodiscard]] static bool IsGraphId(const wxString& id);

    // ---- Times ------------------------------------------------------------------------------
    // A Graph date-time ("2026-12-19T10:11:12.1234567") as a libical time: a date when allDay
    // or the text has no time. zoneName "UTC": a UTC time moved into configuredZone (it stays
    // UTC when that is empty or unknown); a Windows name of the table (or an Olson id libical
    // knows): the digits in that zone; anything else: floating. A text that is no date gives
    // the error "Unknown time format: %s" and the null time.
    [[nodiscard]] static icaltimetype ParseTime(const wxString& text, bool allDay, CPluginHandler* handler,
                                                const wxString& zoneName, const wxString& configuredZone);
    // "YYYY-MM-DDThh:mm:ss" of the time in the named zone (a floating time counts as UTC; a
    // date is its own day at 00:00:00; a name the table does not know leaves the time as it is).
    [[nodiscard]] static wxString FormatTime(const icaltimetype& time, const wxString& zoneName);

    // ---- Properties -------------------------------------------------------------------------
    // The DATE or DATE-TIME of the first property of the kind, its zone taken from its TZID (a
    // TZID libical does not know: floating); the null time without one.
    [[nodiscard]] static icaltimetype GetTime(icalcomponent* component, icalproperty_kind kind);
    // The TEXT of the first property of the kind; empty without one.
    [[nodiscard]] static wxString GetText(icalcomponent* component, icalproperty_kind kind);
    // Adds a property of the kind with a DATE or DATE-TIME value; a time in a zone other than
    // UTC carries the zone's TZID.
    static void AddIcalProperty(icalcomponent* component, icalproperty_kind kind, const icaltimetype& time);
    static void AddIcalProperty(icalcomponent* component, icalproperty_kind kind, const wxString& text);
    static void AddIcalProperty(icalcomponent* component, icalproperty_kind kind, int value);

    // Logs through the handler, or the program's log without one.
    static void Log(CPluginHandler* handler, int level, const wxString& text);
};

#pragma once
// CRTMConvert: a Remember The Milk task series (the "taskseries" element of a reply) to a VTODO
// and a VTODO to the values the write methods send (RTMFields), with the service's time texts
// and repeat phrases.
//
// The service has no fields for a task's start, location, status, percent complete, alarm,
// last alarm dismissal and position: they travel as lines of a note titled "QX:data"; the
// description travels as the note "QX:description". Both notes are found again by their titles,
// and their ids stay in the VTODO (X-TOSKAVELIN-RTM-DATA-ID, X-TOSKAVELIN-RTM-DESCRIPTION-ID).
// A task's identity is its UID, "<list id>:<task series id>", and X-TOSKAVELIN-RTM-TASK-ID; a
// UID without ":" was never on the service.
//
// Every time sent is UTC (a zoned time is converted, a floating one read as local time), or a
// plain date; the service's texts are read as UTC. A due day without a time is the local day
// of the service's due moment.
//
// Threads: static, no state; called on a source's sync thread.

#include <libical/ical.h>
#include <wx/string.h>

class CPluginHandler;
class CXMLNode;

// What an upload sends for one task.
struct RTMFields
{
    wxString name;                // SUMMARY
    wxString due;                 // FormatTime of DUE; empty for none
    wxString data;                // the body of the "QX:data" note
    wxString dataNoteId;          // its id; empty when the task has none yet
    wxString description;         // the body of the "QX:description" note (DESCRIPTION)
    wxString descriptionNoteId;   // its id; empty when the task has none yet
    wxString has_due_time;        // "1" a time, "0" a day, empty without a due
    wxString priority;            // "0" (none), "1", "2", "3"; empty without PRIORITY
    wxString repeat;              // the repeat phrase; empty for none
    wxString tags;                // the categories, blanks as "_", joined by ","
    wxString url;                 // URL
    bool completed = false;       // STATUS is COMPLETED
};

class CRTMConvert
{
public:
    CRTMConvert() = delete;

    // A new VTODO for the series in the list (owned by the caller), or null (logged) when an id
    // is missing. Of several task elements the first open one is read, else the last one.
    [[nodiscard]] static icalcomponent* ToIcalComponent(const CXMLNode& series, const wxString& listId,
                                                        CPluginHandler* handler);
    [[nodiscard]] static RTMFields ToRTMFields(icalcomponent* component, CPluginHandler* handler);
    // The ids of a task that came from the service; false (logged) for one that never did.
    [[nodiscard]] static bool GetRTMIds(icalcomponent* component, wxString& listId, wxString& seriesId,
                                        wxString& taskId, CPluginHandler* handler);
    // The repeat phrase of the first RRULE; empty without RRULE, without DUE, or for a rule
    // the service has no phrase for.
    [[nodiscard]] static wxString ConvertRecurrencyToRepeat(icalcomponent* component);
    // "YYYY-MM-DD", "YYYY-MM-DDThh:mm:ssZ", with milliseconds before the "Z" or an offset in
    // place of it: always UTC, or a date. Too short: logged, the null time.
    [[nodiscard]] static icaltimetype ParseTime(const wxString& text, CPluginHandler* handler);
    // A date as "YYYY-MM-DD"; any other time converted to UTC as "YYYY-MM-DDThh:mm:ssZ".
    [[nodiscard]] static wxString FormatTime(const icaltimetype& time);
    // The body of the "QX:data" note of the VTODO.
    [[nodiscard]] static wxString DataNote(icalcomponent* component);
    // Reads a "QX:data" body into the VTODO (a VALARM at once); the status number it names.
    static int ReadDataNote(const wxString& body, icalcomponent* component, CPluginHandler* handler);

    static constexpr const char* c_DataTitle = "QX:data";
    static constexpr const char* c_DescriptionTitle = "QX:description";
    static constexpr const char* c_TaskId = "X-TOSKAVELIN-RTM-TASK-ID";
    static constexpr const char* c_DataId = "X-TOSKAVELIN-RTM-DATA-ID";
    static constexpr const char* c_DescriptionId = "X-TOSKAVELIN-RTM-DESCRIPTION-ID";
};

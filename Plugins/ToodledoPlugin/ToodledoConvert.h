#pragma once
// CToodledoConvert: a Toodledo task (a "task" element of the service's XML replies) to a VTODO
// and back to the "tasks" text of the add and edit calls, the service's repeat texts to an RRULE
// and back, and its timestamps.
//
// A task's UID is "TOODLEDO-" and its id; a parent is named in RELATED-TO the same way. A task
// id goes into a request only when it is a decimal number: a VTODO whose UID is anything else is
// sent as a new task, so no UID can change a request.
//
// Timestamps are decimal seconds since 1970. Due and start times are wall-clock times that the
// service keeps as if they were UTC: read, they become floating times with those fields; a
// floating time goes back with its own fields, a time with a zone as the local wall-clock time
// of its moment. Completion and change times are moments (UTC).
//
// The "tasks" text is a JSON array of one object whose colons and commas are percent-encoded;
// its texts pass through CToodledoAPI::EncodeString, so no character of them can end the value
// in the URL query or the JSON string, and no control character reaches either raw.
//
// Threads: static, no state; called on a source's sync thread.

#include <libical/ical.h>
#include <wx/string.h>

#include "Plugins/CalDAVPlugin/XMLNode.h"

class CPluginHandler;

class CToodledoConvert
{
public:
    CToodledoConvert() = delete;

    static constexpr const char* c_UidPrefix = "TOODLEDO-";
    // The fields every read asks for.
    static constexpr const char* c_Fields = "tag,duedate,startdate,duetime,starttime,remind,repeat,status,priority,note,"
                                            "meta,folder";

    // A new VTODO for the task element, owned by the caller; null for a task of another folder
    // (folderId not empty and the task's folder differs) or without an id (logged).
    [[nodiscard]] static icalcomponent* ToIcalComponent(const CXMLNode& node, CPluginHandler* handler,
                                                        const wxString& folderId);
    // The value of the "tasks" parameter of the add or edit call; bNewTask is set when the task
    // has no id of the service (then no "id" is sent). folderId: sent when not empty.
    [[nodiscard]] static wxString ToToodledoTask(icalcomponent* component, CPluginHandler* handler, bool& bNewTask,
                                                 const wxString& folderId);

    // Adds at most one RRULE for the repeat text; an unknown text is logged and adds none.
    static void CreateRecurrence(icalcomponent* component, const wxString& repeat, CPluginHandler* handler);
    // The repeat text of the first RRULE; empty without one, without a DUE, or for a rule the
    // service has no text for.
    [[nodiscard]] static wxString ConvertRecurrencyToRepeat(icalcomponent* component);

    // A floating time of the timestamp's UTC fields (a DATE with bDate); only the leading
    // number of the text counts.
    [[nodiscard]] static icaltimetype ParseTime(const wxString& text, bool bDate, CPluginHandler* handler);
    // The timestamp of a due or start time: a DATE gives 00:00 UTC of its day, a floating time
    // its own fields read as UTC, a time with a zone the local wall-clock time of its moment.
    [[nodiscard]] static wxString FormatTime(const icaltimetype& time, CPluginHandler* handler);

    // The text of the element's first child node, as sent (empty without one).
    [[nodiscard]] static wxString GetContent(const CXMLNode& node);
    // One field of the "tasks" text: "key"%3A"value"%2C, blanks in the value as %20.
    [[nodiscard]] static wxString CreateField(const wxString& key, const wxString& value);
    // The service's id in a UID (or RELATED-TO) "TOODLEDO-<id>" when the id is a decimal
    // number; empty for anything else.
    [[nodiscard]] static wxString TaskId(const wxString& uid);
    // Whether the text is a non-empty run of decimal digits (short enough to be an id).
    [[nodiscard]] static bool IsDecimal(const wxString& text);
};

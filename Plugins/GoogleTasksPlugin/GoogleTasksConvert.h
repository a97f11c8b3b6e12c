#pragma once
// CGoogleTasksConvert: a Google task (JSON) to a VTODO and back, the times of the tasks
// interface (RFC 3339, always UTC: "2024-05-01T10:00:00.000Z") and the shared property
// operations, with the edit path of a task of the current list.
//
// Reading a task keeps the UID "GOOGLE-TASK-<id>", the edit path (the list id, "|", the task's
// resource URL), its title, notes, status, due day, times, position and parent; a deleted task
// is marked with X-TOSKAVELIN-GOOGLE-STATUS c_Cancelled. A task that cannot be read (no id,
// neither title nor notes, a time that cannot be read, a member of the wrong type) gives no
// component and a logged line. Writing gives the body of an upload: title, notes, status, the
// completion time and the due time, and the id of an existing task.
//
// Threads: static, no state; called on a source's sync thread.

#include <string>

#include <libical/ical.h>
#include <wx/string.h>

#include "Plugins/Common/JSONValue.h"
#include "Plugins/GoogleCalendarPlugin/GoogleConvert.h"

class CPluginHandler;

class CGoogleTasksConvert : public CGoogleConvert
{
public:
    CGoogleTasksConvert() = delete;

    // A date stays a floating date; a date-time is read in UTC (its offset applied, fraction
    // digits ignored). What cannot be read is logged ("Unknown time format: %s"); a text too
    // short or not made of digits gives the null time.
    [[nodiscard]] static icaltimetype ParseTime(const wxString& text, CPluginHandler* handler);
    // "YYYY-MM-DD" for a date, else "YYYY-MM-DDThh:mm:ss.000Z" of the time's own fields (no
    // "Z" for a time that is not UTC).
    [[nodiscard]] static wxString FormatTime(const icaltimetype& time);

    using CGoogleConvert::AddIcalProperty;
    // Adds a DATE or DATE-TIME property, never with a TZID.
    static void AddIcalProperty(icalcomponent* component, icalproperty_kind kind, const icaltimetype& time);
    // The task's resource URL when its edit path is one of the list's own tasks.
    [[nodiscard]] static wxString GetGooglePath(icalcomponent* component, const wxString& listId,
                                                CPluginHandler* handler);

    // The X-TOSKAVELIN-GOOGLE-STATUS of a task Google reports deleted.
    static constexpr const char* c_Cancelled = "cancelled";

    // A new VTODO for the task, owned by the caller, or null (logged).
    [[nodiscard]] static icalcomponent* ToIcalTaskComponent(const CJSONValue& task, CPluginHandler* handler,
                                                            const wxString& listId);
    // The JSON body (UTF-8, styled) of the task for an upload; isNew: no "id" is sent.
    [[nodiscard]] static std::string ToGoogleTaskComponent(icalcomponent* component, CPluginHandler* handler,
                                                           bool isNew);
};

#pragma once
// CGoogleTasksConvert: what the Google Tasks converter works with: the times of the tasks
// interface (RFC 3339, always UTC: "2024-05-01T10:00:00.000Z") and the shared property
// operations, with the edit path of a task of the current list. Converting a task itself comes
// with the task list's sync.
//
// Threads: static, no state; called on a source's sync thread.

#include <libical/ical.h>
#include <wx/string.h>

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
};

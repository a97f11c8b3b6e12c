#pragma once
// CQuickAdd: one line of English text, such as "lunch with Ann tomorrow at 12:30 for 1 hour
// @cafe #Private", becomes a new event or task and a list of target calendar names.
//
// The text is user input. It only ever becomes property values (summary, location, URL,
// categories, dates, a rule) and calendar names that the caller compares with its own list;
// nothing in it is run, opened or used as a path.
//
// Every function is static and keeps no state; they run on the GUI thread. The settings
// object is handed in by the caller (the control window passes the application's), because
// the data model cannot reach the application object.

#include <cstddef>

#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/string.h>

class CConfig;
struct icaltimetype;
struct icalcomponent_impl;
typedef struct icalcomponent_impl icalcomponent;

class CQuickAdd
{
public:
    // The new VEVENT or VTODO read from the text; never null, never fails. arrayCalendars is
    // emptied first, then gets the template's calendars or those named in the text
    // ("[Team Calendar]"). The caller owns the component.
    [[nodiscard]] static icalcomponent* ParseString(wxString strText, wxArrayString& arrayCalendars, CConfig& config);

    // Sets the hour and minute of `time` from a typed hour, minute and "am"/"pm" (any case),
    // clears its date-only flag and zone, keeps its second and returns true; returns false and
    // leaves `time` unchanged when the result is no hour 0-23 and minute 0-59.
    [[nodiscard]] static bool CreateTime(wxString strHour, wxString strMinute, wxString strAMPM, icaltimetype& time);

    // A new, nearly empty VEVENT (bEvent) or VTODO with a new UID, DTSTAMP and LAST-MODIFIED,
    // shaped by the event or task template named exactly "quickadd" when there is one: its
    // texts, busy state, class, alarms, task priority and status, categories and repetition.
    // date and bIsDate are the item's start (used only for a repetition's days). When the
    // template exists arrayCalendars is replaced by its calendars. The caller owns the result.
    [[nodiscard]] static icalcomponent* CreateComponentFromTemplate(bool bEvent, wxDateTime& date, bool bIsDate,
                                                                    wxArrayString& arrayCalendars, CConfig& config);

    // A longer text is not read for dates, times or marks: all of it becomes the summary. This
    // keeps the reading of a pasted or hostile text quick (some steps search it repeatedly).
    static constexpr size_t c_MaxParsedLength = 8192;
};

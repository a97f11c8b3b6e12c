#pragma once
// CUtil: the static helpers that the whole program shares. They keep no state between calls;
// the text, list, number and iCalendar helpers are also called on the calendar sources' threads.
// Helpers that need the GUI toolkit (colours, icons) are defined in UtilGui.cpp, which is part
// of the GUI library; everything else is in Util.cpp.

#include <unordered_map>
#include <unordered_set>

#include <wx/string.h>

// Hash containers keyed by text, case-sensitive.
typedef std::unordered_map<wxString, wxString> CStringMap;
typedef std::unordered_map<wxString, CStringMap> CStringMapMap;
typedef std::unordered_set<wxString> CStringSet;

class CCalendarHandler;
struct CalendarComponent;

class CUtil
{
public:
    // ---- Value parsing and formatting helpers -------------------------------------------

    // Every "/" becomes "_#FS#_": a text used as an INI key must not hold the group separator.
    static wxString EncodeForIni(const wxString& text);
    // Every "_#FS#_" becomes "/".
    static wxString DecodeForIni(const wxString& text);

    // ---- iCalendar property helpers -----------------------------------------------------

    // ---- Date and time text -------------------------------------------------------------

    // ---- Screen geometry, dialog placement and paths ------------------------------------

    // ---- Capability flags of calendars --------------------------------------------------

    // The SUPPORT_* bits of a calendar for events / tasks: its source type's bits, less
    // SUPPORT_WRITE while the calendar is read-only; 0 for no calendar.
    static int GetHandlerEventFlags(const CCalendarHandler* pHandler);
    static int GetHandlerTaskFlags(const CCalendarHandler* pHandler);
    static int GetHandlerFlags(const CCalendarHandler* pHandler, bool bTodo);
    // The bits of an item: the AND over its enabled calendars of their bits for its kind; 0 when
    // none of its calendars is enabled.
    static int GetHandlerFlags(const CalendarComponent* pComponent);
};

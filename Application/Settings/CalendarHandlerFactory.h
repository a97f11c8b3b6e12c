#pragma once
// CCalendarHandlerFactory: what the settings object needs of the component store and of the
// table of source types when it loads and saves the calendar list. The component store fills
// it in; the settings object only holds a pointer to it (not owned).

#include <wx/arrstr.h>
#include <wx/string.h>

class CCalendarHandler;

// One calendar entry of the settings file ("Calendars/Calendar%i"), as Load read it.
struct CalendarEntry
{
    wxString name;
    wxString plugin;   // the source type name
    bool enabled = true;
    bool readonly = false;
    bool suppressAlarms = false;
    wxString defaultAlarm;
    wxString visualCategory;
    int timeOffset = 0;   // minutes
    wxString timeZone;
};

class CCalendarHandlerFactory
{
public:
    virtual ~CCalendarHandlerFactory() = default;

    // Creates the handler of the entry's source type for the calendar, registers it under the
    // calendar's name, gives it the entry's values (enabled, read-only, alarm suppression,
    // visual category, time offset, time zone, default alarm, in this order) and initialises
    // it. The configuration's path is at the root. False when no handler could be made.
    [[nodiscard]] virtual bool CreateHandler(const CalendarEntry& entry) = 0;

    // The names of all source types, in registration order.
    virtual wxArrayString GetSourceTypeNames() = 0;

    // The source type name of a calendar's handler.
    virtual wxString GetSourceType(CCalendarHandler* handler) = 0;
};

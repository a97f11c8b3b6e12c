#pragma once
// CCalendarManager: the store of all events and tasks.
//
// Recurring series are answered by date arithmetic: the store never asks libical to iterate a
// rule and never walks a series from its start. A series jumps by whole intervals (days,
// weeks, months, 365-day years) from its start to the occurrence nearest a date, so each
// component is resolved in constant time. All arithmetic is on local date-times with calendar
// spans: adding days keeps the local wall clock across daylight-saving changes; adding months
// or years keeps the day of month, clamped to the last day of a shorter month.
//
// The recurrence routines are pure functions of their arguments, the local time zone and the
// weekend setting; they keep no state. CalculateEndTime reads no settings and also runs on the
// calendar sources' threads (adding a component); the others run on the GUI thread.

#include <memory>
#include <vector>

#include <libical/ical.h>
#include <wx/datetime.h>
#include <wx/string.h>

class CCalendarHandler;

// The calendars an item belongs to, in the order they were added; the store owns them.
typedef std::vector<CCalendarHandler*> CHandlerArray;

// One computed alarm of an item.
struct CalendarComponentAlarm
{
    wxDateTime alarm;          // when it next rings; invalid when it will not ring any more
    int alarmDuration = 0;     // seconds from the occurrence start (a task's due); negative: before
    wxString strAudioFile;     // sound of an audio alarm; empty: the default sound
    bool bNoSound = false;     // ring without sound
};

typedef std::vector<std::unique_ptr<CalendarComponentAlarm>> CCalendarComponentAlarmArray;

// One stored or staged item. The record does not own `component`: whoever deletes a record
// frees its iCalendar data first, except where a merge handed the data to another record.
struct CalendarComponent
{
    icalcomponent* component = nullptr;   // a VEVENT or a VTODO
    CHandlerArray handlers;               // its calendars, not owned
    int flags = 0;                        // flags of a staged change; 0 once flushed
    CCalendarComponentAlarmArray alarms;  // computed alarms, owned
    wxDateTime alarmTarget;               // start of the occurrence of the earliest alarm
    wxDateTime movedStart;                // start of the occurrence the last query found
    wxTimeSpan duration;                  // length of that occurrence
    wxDateTime endTime;                   // end of the whole series; invalid: never ends
};

class CCalendarManager
{
public:
    // ---- Recurrence date arithmetic -----------------------------------------------------

    // The occurrence of the series to test against a range that begins at dtGetStart.
    // Invalid when a monthly n-th-weekday rule finds no month with that weekday.
    [[nodiscard]] static wxDateTime CalculateNearestDate(icalcomponent* pIcalComponent, const icalrecurrencetype& type,
                                                         const wxDateTime& dtComponentStart,
                                                         const wxDateTime& dtGetStart);
    // The occurrence after dtComponentStart (an occurrence of the series). weekStartDay
    // (0 = Sunday) is the weekday on which a week of the series begins: the local weekday of
    // the date the caller's stepping started from. Invalid for frequencies below DAILY.
    [[nodiscard]] static wxDateTime CalculateNextDate(icalcomponent* pIcalComponent, const icalrecurrencetype& type,
                                                      const wxDateTime& dtComponentStart, int weekStartDay,
                                                      bool bAllDayEvent);
    // The first occurrence, stepping from dtCurrent, that is neither an exception date nor
    // earlier than now (CClock); invalid when the series stops moving forward.
    [[nodiscard]] static wxDateTime CalculateNextDateFromToday(icalcomponent* pIcalComponent,
                                                               const icalrecurrencetype& type,
                                                               const wxDateTime& dtCurrent, bool bIsDate);
    // The end of the whole series, for the display zone; invalid for an endless series or a
    // component without dates.
    [[nodiscard]] static wxDateTime CalculateEndTime(icalcomponent* pIcalComponent, icaltimezone* timezone);
    // Whether an EXDATE of the component falls on the local date of dtStart (time ignored).
    [[nodiscard]] static bool IsExceptionDate(icalcomponent* pIcalComponent, const wxDateTime& dtStart);
    // Calendar days from dtFrom to dtTo (negative when dtTo is earlier); 23- and 25-hour days
    // count as one.
    [[nodiscard]] static int DifferenceInDays(const wxDateTime& dtFrom, const wxDateTime& dtTo);
};

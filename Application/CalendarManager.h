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
// weekend setting; they keep no state and may run on any thread that may read settings.

#include <libical/ical.h>
#include <wx/datetime.h>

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

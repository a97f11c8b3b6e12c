#pragma once
// CCalendarSettingsGrid: one calendar's fields in a property grid: the "Common" group of the
// working list's entry (enabled, read only, alarms, default alarm, visual category, time offset
// and, for sources that keep one, the time zone), then the source's own settings rows, drawn by
// their kind so that a new kind of source needs no dialog code of its own. A change is written
// into the entry or into the source's rows in place; the source takes the rows over only when
// the dialog is confirmed. Password rows are masked and their text is never logged.
// GUI thread only.
#include <wx/string.h>

#include "Application/Core/StringTypes.h"

class wxPGProperty;
class wxPropertyGrid;
class wxVariant;
struct CalendarItem;

class CCalendarSettingsGrid
{
public:
    // Empties the grid and fills it for the entry; categories: translated name -> stored name.
    static void Fill(wxPropertyGrid* pGrid, const CalendarItem& item, const CStringMap& categories,
                     bool bTimeZone);
    // Writes the changed row's value into the entry (the common names) or into every source
    // row of that translated label. True when the source asks for the grid to be rebuilt.
    static bool Change(CalendarItem& item, const wxString& strName, const wxVariant& value,
                       const CStringMap& categories);
    // The row's value as a text for the "Default alarm (minutes)" row: empty or a whole number
    // of minutes; false with the reason otherwise.
    static bool ValidateDefaultAlarm(const wxString& strValue, wxString& strReason);
};

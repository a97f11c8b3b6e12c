#pragma once
// COffice365Timezone: the Windows zone names that Microsoft's services use ("Pacific Standard
// Time") joined to their standard UTC offsets and to the Olson ids that libical knows, and the
// look-ups on that table.
//
// The table is fixed and its order is behaviour: the settings offer the rows in this order and
// map a choice back by its position, and a look-up takes the first row that matches. Names are
// compared exactly, case included. A few rows carry no Olson id; times given in such a zone
// stay as they are.
//
// Threads: static, no state, the table constant; any thread may call it at once.

#include <libical/ical.h>
#include <wx/arrstr.h>
#include <wx/string.h>

class COffice365Timezone
{
public:
    COffice365Timezone() = delete;

    // One row: the Windows name (null only in the end row), the standard offset written as
    // hours * 100 + minutes (530 is +05:30, -700 is -07:00; daylight saving never included) and
    // the Olson id, empty when the row has none (never null).
    struct TimeZone
    {
        const wchar_t* name;
        int offset;
        const wchar_t* zone;
    };

    // Every row as "[+05:30] India Standard Time", in table order.
    [[nodiscard]] static wxArrayString GetTimeZonesWithOffset();
    // The Windows names in table order: position n here is position n in the list above.
    [[nodiscard]] static wxArrayString GetTimeZones();
    // The Olson id of the first row named `name`; empty when none is (also for "UTC") or the
    // row has no id.
    [[nodiscard]] static wxString GetIcalTimeZoneName(const wxString& name);
    // The name of the first row with this standard offset (table form); empty when none has it.
    [[nodiscard]] static wxString GetTimeZoneName(int offset);
    // The first row whose standard offset is the machine's current one; 0 when none is.
    [[nodiscard]] static int GetDefaultIndex();
    // `icalTime` in the zone the Windows name stands for; a floating time counts as UTC and a
    // date is never shifted. Writes the zone's offset at that instant in minutes to `*offset`
    // (may be null): 0 for a name without an Olson id, nothing for "UTC" or an id libical lacks.
    [[nodiscard]] static icaltimetype ConvertToZone(icaltimetype icalTime, const wxString& name, int* offset);
    // Logs at debug level every row whose Olson id libical does not know.
    static void CheckZones();

private:
    static const TimeZone c_zones[];
};

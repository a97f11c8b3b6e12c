/*
 * Turns the Windows time zone names of the Office 365 calendar into Olson zones, and calendar
 * times into those zones, through one constant table. The look-ups walk the rows from the top
 * until the end row, whose null name stops them, so that row must stay last and no other row may
 * have a null name. Conversion builds on the name look-up: Windows name to Olson id, id to libical
 * zone, then the time is shifted by way of UTC. The remaining functions list the rows for a
 * choice, find a row by offset, or log ids that cannot be resolved.
 */
#include "Plugins/Office365Plugin/Office365Timezone.h"

#include <cstdlib>
#include <ctime>

#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Plugins/Common/API.h"

// The order matters (see the header): it is not sorted by offset, and where another mapping
// of Windows names would pick another city, this one keeps the city our settings always used.
const COffice365Timezone::TimeZone COffice365Timezone::c_zones[] = {
    {L"GMT Standard Time", 0, L""},
    {L"Greenwich Standard Time", 0, L""},
    {L"Central Europe Standard Time", 100, L"Europe/Berlin"},
    {L"Central European Standard Time", 100, L"Europe/Berlin"},
    {L"W. Europe Standard Time", 100, L"Europe/Lisbon"},
    {L"Romance Standard Time", 100, L"Europe/Rome"},
    {L"W. Central Africa Standard Time", 100, L"Africa/Lagos"},
    {L"E. Europe Standard Time", 200, L"Europe/Helsinki"},
    {L"Egypt Standard Time", 200, L"Africa/Cairo"},
    {L"FLE Standard Time", 200, L"Europe/Helsinki"},
    {L"GTB Standard Time", 200, L"Europe/Athens"},
    {L"Israel Standard Time", 200, L"Asia/Jerusalem"},
    {L"South Africa Standard Time", 200, L"Africa/Johannesburg"},
    {L"Namibia Standard Time", 200, L"Africa/Windhoek"},
    {L"Russian Standard Time", 300, L"Europe/Moscow"},
    {L"Iran Standard Time", 330, L"Asia/Tehran"},
    {L"Arabic Standard Time", 300, L"Asia/Baghdad"},
    {L"Arab Standard Time", 300, L"Asia/Baghdad"},
    {L"E. Africa Standard Time", 300, L"Africa/Nairobi"},
    {L"Azerbaijan Standard Time", 400, L"Asia/Baku"},
    {L"Caucasus Standard Time", 400, L"Asia/Tbilisi"},
    {L"Georgian Standard Time", 400, L"Asia/Yerevan"},
    {L"Afghanistan Standard Time", 430, L"Asia/Kabul"},
    {L"West Asia Standard Time", 500, L"Asia/Karachi"},
    {L"India Standard Time", 530, L"Asia/Kolkata"},
    {L"Nepal Standard Time", 545, L"Asia/Kathmandu"},
    {L"Central Asia Standard Time", 600, L"Asia/Dhaka"},
    {L"N. Central Asia Standard Time", 600, L"Asia/Novosibirsk"},
    {L"North Asia Standard Time", 700, L"Asia/Krasnoyarsk"},
    {L"SE Asia Standard Time", 700, L"Asia/Bangkok"},
    {L"China Standard Time", 800, L"Asia/Chongqing"},
    {L"North Asia East Standard Time", 800, L"Asia/Irkutsk"},
    {L"Singapore Standard Time", 800, L"Asia/Singapore"},
    {L"Taipei Standard Time", 800, L"Asia/Taipei"},
    {L"W. Australia Standard Time", 800, L"Australia/Perth"},
    {L"Tokyo Standard Time", 900, L"Asia/Tokyo"},
    {L"Korea Standard Time", 900, L"Asia/Seoul"},
    {L"Yakutsk Standard Time", 900, L"Asia/Yakutsk"},
    {L"AUS Central Standard Time", 930, L"Australia/Darwin"},
    {L"Cen. Australia Standard Time", 930, L"Australia/Adelaide"},
    {L"West Pacific Standard Time", 1000, L"Pacific/Guam"},
    {L"Vladivostok Standard Time", 1000, L"Asia/Vladivostok"},
    {L"E. Australia Standard Time", 1000, L"Australia/Brisbane"},
    {L"AUS Eastern Standard Time", 1000, L"Australia/Sydney"},
    {L"New Zealand Standard Time", 1200, L"Pacific/Auckland"},
    {L"Fiji Standard Time", 1200, L"Pacific/Fiji"},
    {L"Azores Standard Time", -100, L"Atlantic/Azores"},
    {L"Mid-Atlantic Standard Time", -200, L"America/Halifax"},
    {L"SA Eastern Standard Time", -300, L"America/New_York"},
    {L"E. South America Standard Time", -300, L"America/Sao_Paulo"},
    {L"SA Western Standard Time", -400, L"America/Caracas"},
    {L"Pacific SA Standard Time", -400, L"America/Santiago"},
    {L"Central Brazilian Standard Time", -400, L"America/Manaus"},
    {L"Eastern Standard Time", -500, L"America/Toronto"},
    {L"SA Pacific Standard Time", -500, L"America/Bogota"},
    {L"US Eastern Standard Time", -500, L"America/Detroit"},
    {L"Central America Standard Time", -600, L"America/Chicago"},
    {L"Canada Central Standard Time", -600, L"America/Winnipeg"},
    {L"Central Standard Time", -600, L"America/Chicago"},
    {L"Central Standard Time (Mexico)", -600, L"America/Mexico_City"},
    {L"US Mountain Standard Time", -700, L"America/Denver"},
    {L"Mountain Standard Time", -700, L"America/Denver"},
    {L"Mountain Standard Time (Mexico)", -700, L"America/Hermosillo"},
    {L"Pacific Standard Time", -800, L"America/Tijuana"},
    {L"Alaskan Standard Time", -900, L"America/Anchorage"},
    {L"Hawaiian Standard Time", -1000, L"Pacific/Honolulu"},
    {L"Samoa Standard Time", -1100, L""},
    {nullptr, 0, L""},
};

// The sign is printed by itself and the digits come from the absolute value, because both the
// quotient and the remainder of a negative offset can be negative. 545 gives +05:45 and -300 gives
// -03:00.
wxArrayString COffice365Timezone::GetTimeZonesWithOffset()
{
    wxArrayString zones;
    for (const TimeZone* row = c_zones; row->name; ++row)
        zones.Add(wxString::Format("[%c%02i:%02i] %s", row->offset >= 0 ? '+' : '-', std::abs(row->offset) / 100,
                                   std::abs(row->offset) % 100, row->name));
    return zones;
}

// Must walk the table exactly as GetTimeZonesWithOffset does, without a filter or a sort, since a
// position in one list is used for the other and for GetDefaultIndex.
wxArrayString COffice365Timezone::GetTimeZones()
{
    wxArrayString zones;
    for (const TimeZone* row = c_zones; row->name; ++row)
        zones.Add(row->name);
    return zones;
}

// An empty result can mean an unknown name or a row without an id; ConvertToZone treats the two
// alike and leaves the time as it is.
wxString COffice365Timezone::GetIcalTimeZoneName(const wxString& name)
{
    for (const TimeZone* row = c_zones; row->name; ++row)
        if (name == row->name)
            return row->zone;
    return wxString();
}

// Several rows share an offset and the topmost wins: 100 gives "Central Europe Standard Time". The
// argument is in table form, not in the minutes that ConvertToZone writes: India's 330 minutes
// passed here would find the row for Iran, which stands for +03:30.
wxString COffice365Timezone::GetTimeZoneName(int offset)
{
    for (const TimeZone* row = c_zones; row->name; ++row)
        if (row->offset == offset)
            return row->name;
    return wxString();
}

int COffice365Timezone::GetDefaultIndex()
{
    // The offset now, daylight saving included, then taken back to the standard offset that
    // the table holds: summer in Berlin finds the same row as winter.
    const time_t now = static_cast<time_t>(CClock::NowSeconds());
    struct tm local = {};
    if (!localtime_r(&now, &local))
        return 0;
    // tm_gmtoff is in seconds east of UTC. India's 19800 becomes 330 minutes and then 5 * 100 + 30
    // = 530. Division and remainder both round toward zero, so a negative offset keeps one sign in
    // both parts: -210 minutes become -300 - 30 = -330.
    const long minutes = local.tm_gmtoff / 60;
    int offset = static_cast<int>(minutes / 60 * 100 + minutes % 60);
    // A negative tm_isdst means that daylight saving is unknown, so only a positive one is taken
    // off. Berlin in summer has 7200 seconds, thus 120 minutes and 200, less 100 leaves 100, which
    // is found at index 2.
    if (local.tm_isdst > 0)
        offset -= 100;
    for (const TimeZone* row = c_zones; row->name; ++row)
        if (row->offset == offset)
            return static_cast<int>(row - c_zones);
    return 0;
}

icaltimetype COffice365Timezone::ConvertToZone(icaltimetype icalTime, const wxString& name, int* offset)
{
    icaltimezone* utc = icaltimezone_get_utc_timezone();
    // UTC has no row in the table, so it is answered before the look-up, which would take it for
    // an unknown name. The caller's *offset keeps its old value on this path.
    if (name == "UTC")
        return icaltime_is_utc(icalTime) ? icalTime : icaltime_convert_to_zone(icalTime, utc);

    const wxString id = GetIcalTimeZoneName(name);
    if (id.empty())
    {
        if (offset)
            *offset = 0;
        return icalTime;
    }
    // A floating time only gets the zone attached here, so it is read as UTC; a date stays.
    if (!icaltime_is_utc(icalTime))
        icalTime = icaltime_convert_to_zone(icalTime, utc);
    // From here the time is already in UTC, so when libical lacks the id the caller gets the right
    // instant in UTC rather than in the zone it came with.
    icaltimezone* zone = Toskavelin_FindTimeZone(id);
    if (!zone)
        return icalTime;
    // The offset at this instant: asked as a wall-clock time of the zone it would be wrong for
    // the hours around each clock change.
    if (offset)
    {
        // libical takes a pointer to a time that is not const, hence the copy. Its answer is in
        // seconds: 19800 for India becomes 330 minutes.
        icaltimetype at = icalTime;
        *offset = icaltimezone_get_utc_offset_of_utc_time(zone, &at, nullptr) / 60;
    }
    return icaltime_convert_to_zone(icalTime, zone);
}

// A check for the log alone: nothing is returned or changed, and an unknown id does not stop the
// walk.
void COffice365Timezone::CheckZones()
{
    CLog::Debug("Verifying the time zones...");
    for (const TimeZone* row = c_zones; row->name; ++row)
        if (!Toskavelin_FindTimeZone(row->zone))
            CLog::DebugArgs("Unknown zone: %s", wxString(row->zone));
}

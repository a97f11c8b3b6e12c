#include "Application/Model/TimeConverter.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <algorithm>
#include <atomic>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

#include <wx/intl.h>
#include <wx/tokenzr.h>

#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Model/CalendarHandler.h"
#include "Application/Model/CalendarComponent.h"
#include "Application/Model/ItemProperties.h"
#include "Application/Model/LocalTime.h"
#include "Application/Model/ZoneDays.h"

CTimeZoneHashMap CTimeConverter::c_Timezones;
CStringMap CTimeConverter::c_TimezoneLocations;
std::vector<icaltimezone*> CTimeConverter::c_Replaced;
std::mutex CTimeConverter::c_Guard;

namespace
{
// Moves on at every change of the registry (under c_Guard): a zone found in it and remembered
// stays the answer while the count is the same.
std::atomic<unsigned> g_RegistryChanges{0};

wxString FromUtf8(const char* text)
{
    return text ? wxString::FromUTF8(text) : wxString();
}

// The whole Julian day number of a date (month from 0): that of the noon before its midnight.
long TruncatedJDN(long day, long mon, long year)
{
    const long y = year + 4800 - (mon < 2 ? 1 : 0);
    const long m = mon < 2 ? mon + 10 : mon - 2;
    return (y / 100) * 146097 / 4 + (y % 100) * 1461 / 4 + (m * 153 + 2) / 5 + day - 32046;
}

bool IsUsable(const icaltimetype& time)
{
    return icaltime_is_valid_time(time) && !icaltime_is_null_time(time);
}

// libical takes the digits of a calendar file as they stand: 20261340 has month 13, day 40.
bool HasValidFields(const icaltimetype& time)
{
    if (time.month < 1 || time.month > 12 || time.day < 1 || time.day > icaltime_days_in_month(time.month, time.year))
        return false;
    return time.is_date || (time.hour >= 0 && time.hour <= 23 && time.minute >= 0 && time.minute <= 59 &&
                            time.second >= 0 && time.second <= 60);
}

// A date-time's calendar fields (read in some zone) as a libical time in the given zone.
icaltimetype FieldsOf(const wxDateTime::Tm& tm, icaltimezone* zone)
{
    icaltimetype time = icaltime_null_time();
    time.year = tm.year;
    time.month = tm.mon + 1;
    time.day = tm.mday;
    time.hour = tm.hour;
    time.minute = tm.min;
    time.second = tm.sec;
    time.zone = zone;
    return time;
}

// The time zone settings of an item's calendars, in the order of its calendars.
wxArrayString CalendarTimeZones(const CalendarComponent* component)
{
    wxArrayString zones;
    for (const CCalendarHandler* handler : component->handlers)
    {
        if (handler)
            zones.Add(handler->GetTimeZone());
    }
    return zones;
}

const char* TzidOf(icalproperty* property)
{
    icalparameter* parameter = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    return parameter ? icalparameter_get_tzid(parameter) : nullptr;
}

// The zone libical gives a date-time with this TZID in an item outside any calendar, asked of
// libical once per TZID and thread (libical's built-in zones live until the program ends).
const icaltimezone* ZoneOfTzid(const char* tzid)
{
    // Looked up by a view of the item's own text, so that a look-up copies nothing.
    static thread_local std::deque<std::string> names;   // the keys' text
    static thread_local std::unordered_map<std::string_view, const icaltimezone*> zones;
    auto found = zones.find(std::string_view(tzid));
    if (found != zones.end())
        return found->second;
    icaltimetype probe = icaltime_null_time();
    probe.year = 2000;
    probe.month = 1;
    probe.day = 1;
    icalproperty* property = icalproperty_new_dtstart(probe);
    icalproperty_add_parameter(property, icalparameter_new_tzid(tzid));
    const icaltimezone* zone = icalproperty_get_datetime_with_component(property, nullptr).zone;
    icalproperty_free(property);
    CZoneDays::NoteLasting(zone);
    zones.emplace(names.emplace_back(tzid), zone);
    return zone;
}

// A date-time property's value with its zone as libical would give it.
icaltimetype PropertyTime(icalproperty* property)
{
    icaltimetype time = icaltime_null_time();
    if (!CTimeConverter::GetValueTime(property, time) || icaltime_is_utc(time))
        return time;
    if (const char* tzid = TzidOf(property))
    {
        if (const icaltimezone* zone = ZoneOfTzid(tzid))
            time = icaltime_set_timezone(&time, zone);
    }
    return time;
}
}

icaltimetype CTimeConverter::GetComponentTime(icalcomponent* pIcalComponent, icalproperty_kind kind,
                                              const CItemProperties* pProperties)
{
    const auto first = [&](icalproperty_kind wanted) {
        return pProperties ? pProperties->First(wanted) : icalcomponent_get_first_property(pIcalComponent, wanted);
    };
    const auto libicalTime = [&] {
        return kind == ICAL_DTSTART_PROPERTY ? icalcomponent_get_dtstart(pIcalComponent)
               : kind == ICAL_DTEND_PROPERTY ? icalcomponent_get_dtend(pIcalComponent)
                                             : icalcomponent_get_due(pIcalComponent);
    };
    // Inside a calendar the calendar's own zones come first: that is left to libical.
    if (!pIcalComponent || icalcomponent_get_parent(pIcalComponent) ||
        (icalcomponent_isa(pIcalComponent) != ICAL_VEVENT_COMPONENT &&
         icalcomponent_isa(pIcalComponent) != ICAL_VTODO_COMPONENT))
        return libicalTime();
    icalproperty* property = first(kind);
    if (kind == ICAL_DTEND_PROPERTY && !property && icalcomponent_isa(pIcalComponent) == ICAL_VEVENT_COMPONENT)
    {
        // An event's end given as a duration, as libical works it out: the start plus the
        // duration (none without a value). libical would look the start's zone up by name again.
        icalproperty* duration = first(ICAL_DURATION_PROPERTY);
        icalproperty* start = first(ICAL_DTSTART_PROPERTY);
        if (duration && start)
        {
            const icaldurationtype length = icalproperty_get_value(duration) ? icalproperty_get_duration(duration)
                                                                             : icaldurationtype_null_duration();
            return icaltime_add(PropertyTime(start), length);
        }
    }
    // Any other end or due without its own property, or beside a duration, is libical's.
    if (kind != ICAL_DTSTART_PROPERTY && (!property || first(ICAL_DURATION_PROPERTY)))
        return libicalTime();
    if (!property)
        return icaltime_null_time();
    return PropertyTime(property);
}

// ---- Registry ---------------------------------------------------------------------------

void CTimeConverter::Initialize()
{
    Clear();
    icalarray* builtin = icaltimezone_get_builtin_timezones();
    std::lock_guard<std::mutex> lock(c_Guard);
    // Asking a built-in zone for its TZID reads its whole history from the tz database (about
    // 40 KB of rules a zone): done for all of them, start-up would read 418 files and keep 16 MB
    // that most users never need. A built-in TZID is libical's prefix followed by the location,
    // so the prefix is read off the first zone and the other zones load on first use.
    wxString prefix;
    for (size_t i = 0; builtin && i < builtin->num_elements && prefix.empty(); ++i)
    {
        icaltimezone* zone = static_cast<icaltimezone*>(icalarray_element_at(builtin, i));
        const wxString location = FromUtf8(icaltimezone_get_location(zone));
        const wxString tzid = FromUtf8(icaltimezone_get_tzid(zone));
        if (!location.empty() && tzid.EndsWith(location, &prefix) && prefix.empty())
            break;   // a zone whose TZID is its bare location: no prefix to read off
    }
    for (size_t i = 0; builtin && i < builtin->num_elements; ++i)
    {
        icaltimezone* zone = static_cast<icaltimezone*>(icalarray_element_at(builtin, i));
        const wxString location = FromUtf8(icaltimezone_get_location(zone));
        const wxString tzid = location.empty() ? wxString() : prefix + location;
        if (!tzid.empty())
        {
            // A copy loads its own rules from the tz database on first use.
            auto found = c_Timezones.find(tzid);
            if (found != c_Timezones.end())
                c_Replaced.push_back(found->second);
            c_Timezones[tzid] = icaltimezone_copy(zone);
        }
        if (!location.empty())
            c_TimezoneLocations[location] = tzid;
    }
    g_RegistryChanges.fetch_add(1, std::memory_order_release);
}

void CTimeConverter::Clear()
{
    std::lock_guard<std::mutex> lock(c_Guard);
    for (auto& entry : c_Timezones)
        icaltimezone_free(entry.second, 1);
    for (icaltimezone* zone : c_Replaced)
        icaltimezone_free(zone, 1);
    c_Timezones.clear();
    c_TimezoneLocations.clear();
    c_Replaced.clear();
    g_RegistryChanges.fetch_add(1, std::memory_order_release);
}

void CTimeConverter::AddTimeZoneLocked(const wxString& strTimeZone, icaltimezone* timezone)
{
    icaltimezone* copy = icaltimezone_copy(timezone);
    // icaltimezone_copy leaves the component out so that it is never freed twice.
    if (icalcomponent* component = icaltimezone_get_component(timezone))
        icaltimezone_set_component(copy, icalcomponent_new_clone(component));
    auto found = c_Timezones.find(strTimeZone);
    if (found != c_Timezones.end())
    {
        c_Replaced.push_back(found->second);
        found->second = copy;
    }
    else
        c_Timezones[strTimeZone] = copy;
    g_RegistryChanges.fetch_add(1, std::memory_order_release);
}

void CTimeConverter::AddTimeZone(const wxString& strTimeZone, icaltimezone* timezone)
{
    if (strTimeZone.empty() || !timezone)
        return;
    std::lock_guard<std::mutex> lock(c_Guard);
    AddTimeZoneLocked(strTimeZone, timezone);
}

namespace
{
// The first onset of a VTIMEZONE, in UTC: the earliest DTSTART of its observances, each on the
// clock of the offset it changes from. Null when it has no observance with a start.
icaltimetype FirstOnset(icalcomponent* vtimezone)
{
    icaltimetype first = icaltime_null_time();
    for (icalcomponent* observance = icalcomponent_get_first_component(vtimezone, ICAL_ANY_COMPONENT); observance;
         observance = icalcomponent_get_next_component(vtimezone, ICAL_ANY_COMPONENT))
    {
        const icalcomponent_kind kind = icalcomponent_isa(observance);
        icalproperty* start = icalcomponent_get_first_property(observance, ICAL_DTSTART_PROPERTY);
        icalproperty* from = icalcomponent_get_first_property(observance, ICAL_TZOFFSETFROM_PROPERTY);
        if ((kind != ICAL_XSTANDARD_COMPONENT && kind != ICAL_XDAYLIGHT_COMPONENT) || !start || !from)
            continue;
        icaltimetype onset = icalproperty_get_dtstart(start);
        if (!IsUsable(onset) || !HasValidFields(onset))
            continue;
        onset.is_date = 0;
        onset.zone = nullptr;
        icaltime_adjust(&onset, 0, 0, 0, -icalproperty_get_tzoffsetfrom(from));
        if (icaltime_is_null_time(first) || icaltime_compare(onset, first) < 0)
            first = onset;
    }
    if (!icaltime_is_null_time(first))
        first = icaltime_set_timezone(&first, icaltimezone_get_utc_timezone());
    return first;
}

// Exporters often write a zone's rules of recent years only, and libical keeps the offset the
// first onset changes from for every earlier date. For a zone of the system's tz database the
// VTIMEZONE gains the system's observances before its first onset, so older dates follow the
// system's rules and later ones the calendar's own.
void AddSystemHistory(icalcomponent* vtimezone, icaltimezone* system)
{
    icaltimetype end = FirstOnset(vtimezone);
    icalcomponent* rules = system ? icaltimezone_get_component(system) : nullptr;
    if (icaltime_is_null_time(end) || !rules)
        return;
    icaltime_adjust(&end, 0, 0, 0, -1);
    icalcomponent* history = icalcomponent_new_clone(rules);
    icaltimezone_truncate_vtimezone(history, icaltime_null_time(), end, 0);
    for (icalcomponent* observance = icalcomponent_get_first_component(history, ICAL_ANY_COMPONENT); observance;
         observance = icalcomponent_get_next_component(history, ICAL_ANY_COMPONENT))
    {
        const icalcomponent_kind kind = icalcomponent_isa(observance);
        if (kind == ICAL_XSTANDARD_COMPONENT || kind == ICAL_XDAYLIGHT_COMPONENT)
            icalcomponent_add_component(vtimezone, icalcomponent_new_clone(observance));
    }
    icalcomponent_free(history);
}
}   // namespace

icaltimezone* CTimeConverter::SystemZoneLocked(const wxString& tzid)
{
    // The TZID itself, or the location its last two pieces name (another publisher's prefix).
    auto location = c_TimezoneLocations.find(tzid);
    if (location == c_TimezoneLocations.end())
    {
        const wxArrayString pieces = wxStringTokenize(tzid, "/", wxTOKEN_STRTOK);
        if (pieces.size() < 2)
            return nullptr;
        location = c_TimezoneLocations.find(pieces[pieces.size() - 2] + "/" + pieces[pieces.size() - 1]);
        if (location == c_TimezoneLocations.end())
            return nullptr;
    }
    // libical's own zone of that location: the one it gives an item's TZID of that name.
    return icaltimezone_get_builtin_timezone(location->first.utf8_str());
}

icaltimezone* CTimeConverter::RegisterTimeZone(icalcomponent* pVTimeZone)
{
    if (!pVTimeZone || icalcomponent_isa(pVTimeZone) != ICAL_VTIMEZONE_COMPONENT)
        return nullptr;
    icalproperty* property = icalcomponent_get_first_property(pVTimeZone, ICAL_TZID_PROPERTY);
    const wxString tzid = property ? FromUtf8(icalproperty_get_tzid(property)) : wxString();
    if (tzid.empty())
        return nullptr;

    std::lock_guard<std::mutex> lock(c_Guard);
    if (icaltimezone* known = FindTimeZoneLocked(tzid, true))
        return known;
    icalcomponent* component = icalcomponent_new_clone(pVTimeZone);
    AddSystemHistory(component, SystemZoneLocked(tzid));
    icaltimezone* zone = icaltimezone_new();
    if (!icaltimezone_set_component(zone, component))
    {
        icaltimezone_free(zone, 1);
        icalcomponent_free(component);   // the zone takes the component only when it reads it
        CLog::WarningArgs("Unable to read the time zone definition %s", tzid);
        return nullptr;
    }
    // The registry keeps its own copy; this one was only the wrapper around the component.
    AddTimeZoneLocked(tzid, zone);
    icaltimezone_free(zone, 1);
    return c_Timezones[tzid];
}

namespace
{
// The part of a path after its "zoneinfo" folder; empty when it has none.
wxString ZoneNameOfPath(const wxString& path)
{
    const int at = path.Find("/zoneinfo/");
    return at == wxNOT_FOUND ? wxString() : path.Mid(at + 10);
}

// The name of the computer's zone in the tz database, or empty.
wxString SystemZoneName()
{
    wxString tz = FromUtf8(std::getenv("TZ"));
    if (tz.StartsWith(":"))
        tz.Remove(0, 1);
    if (!tz.empty() && !tz.StartsWith("/"))
        return tz;
    const wxString file = tz.empty() ? wxString("/etc/localtime") : tz;
    if (char* resolved = realpath(file.fn_str(), nullptr))
    {
        const wxString name = ZoneNameOfPath(FromUtf8(resolved));
        free(resolved);
        if (!name.empty())
            return name;
    }
    if (file != "/etc/localtime")
        return wxString();
    // A copied zone file says nothing of its name; Debian keeps the name beside it.
    wxString name;
    if (FILE* named = std::fopen("/etc/timezone", "r"))
    {
        char line[256] = {};
        if (std::fgets(line, sizeof line, named))
            name = wxString::FromUTF8(line).Trim().Trim(false);
        std::fclose(named);
    }
    return name;
}

// Whether the zone's clock is UTC's in January and July of the year.
bool IsUtcAllYear(icaltimezone* zone, int year)
{
    for (int month : {1, 7})
    {
        icaltimetype probe = icaltime_null_time();
        probe.year = year;
        probe.month = month;
        probe.day = 1;
        probe.hour = 12;
        int daylight = 0;
        if (icaltimezone_get_utc_offset(zone, &probe, &daylight) != 0)
            return false;
    }
    return true;
}
}   // namespace

icaltimezone* CTimeConverter::GetSystemTimeZone()
{
    const wxString name = SystemZoneName();
    if (name.empty())
        return nullptr;
    const int year = CClock::Now().GetYear();
    std::lock_guard<std::mutex> lock(c_Guard);
    icaltimezone* zone = FindTimeZoneLocked(name, false);
    if (zone == nullptr)
    {
        // libical knows every file of the database, also the aliases zone.tab leaves out.
        icaltimezone* builtin = icaltimezone_get_builtin_timezone(name.utf8_str());
        const wxString tzid = builtin ? FromUtf8(icaltimezone_get_tzid(builtin)) : wxString();
        if (tzid.empty() || IsUtcAllYear(builtin, year))
            return nullptr;
        zone = FindTimeZoneLocked(tzid, true);
        if (zone == nullptr)
        {
            AddTimeZoneLocked(tzid, builtin);
            zone = c_Timezones[tzid];
        }
    }
    return IsUtcAllYear(zone, year) ? nullptr : zone;
}

icaltimezone* CTimeConverter::FindTimeZoneLocked(const wxString& strTimeZone, bool noLocation)
{
    if (!noLocation)
    {
        auto location = c_TimezoneLocations.find(strTimeZone);
        if (location != c_TimezoneLocations.end())
        {
            auto zone = c_Timezones.find(location->second);
            return zone != c_Timezones.end() ? zone->second : nullptr;
        }
    }
    auto zone = c_Timezones.find(strTimeZone);
    return zone != c_Timezones.end() ? zone->second : nullptr;
}

icaltimezone* CTimeConverter::FindTimeZone(const wxString& strTimeZone, bool noLocation)
{
    std::lock_guard<std::mutex> lock(c_Guard);
    return FindTimeZoneLocked(strTimeZone, noLocation);
}

icaltimezone* CTimeConverter::FindTimeZoneForCalendars(const wxArrayString& calendarTimeZones)
{
    for (const wxString& setting : calendarTimeZones)
    {
        if (!setting.empty())
            return FindTimeZone(setting, false);
    }
    return nullptr;
}

icaltimezone* CTimeConverter::FindTimeZone(CalendarComponent* pComponent)
{
    if (!pComponent)
        return nullptr;
    // FindTimeZoneForCalendars without gathering the settings first: asked for every item the
    // store files, and most calendars have no zone of their own.
    for (const CCalendarHandler* handler : pComponent->handlers)
    {
        if (!handler)
            continue;
        const wxString& setting = handler->GetTimeZone();
        if (!setting.empty())
            return FindTimeZone(setting, false);
    }
    return nullptr;
}

// ---- Zones of an item -------------------------------------------------------------------

icaltimezone* CTimeConverter::CheckForTimeZone(icalcomponent* pIcalComponent)
{
    for (icalproperty_kind kind : {ICAL_DTSTART_PROPERTY, ICAL_DTEND_PROPERTY, ICAL_DUE_PROPERTY})
    {
        if (icaltimezone* zone = GetTimeZoneFromDateTime(pIcalComponent, kind))
            return zone;
    }
    return nullptr;
}

icaltimezone* CTimeConverter::GetTimeZoneFromDateTime(icalcomponent* pIcalComponent, icalproperty_kind kind)
{
    if (!pIcalComponent)
        return nullptr;
    return GetTimeZoneOfProperty(icalcomponent_get_first_property(pIcalComponent, kind));
}

icaltimezone* CTimeConverter::GetTimeZoneOfProperty(icalproperty* property)
{
    if (!property)
        return nullptr;
    const char* tzidText = TzidOf(property);
    if (!tzidText)
    {
        icaltimetype time;
        return GetValueTime(property, time) ? const_cast<icaltimezone*>(time.zone) : nullptr;
    }
    // The zones this thread found for its last few TZIDs, while the registry stays as it was.
    struct Found
    {
        std::string tzid;
        icaltimezone* zone = nullptr;
        unsigned changes = 0;
    };
    const size_t c_Remembered = 4;
    static thread_local Found remembered[c_Remembered];
    static thread_local size_t next = 0;
    const unsigned changes = g_RegistryChanges.load(std::memory_order_acquire);
    for (const Found& found : remembered)
    {
        if (found.zone && found.changes == changes && found.tzid == tzidText)
            return found.zone;
    }
    icaltimezone* zone = RegistryZoneOfTzid(tzidText);
    if (zone)
        remembered[next++ % c_Remembered] = Found{tzidText, zone, changes};
    return zone;
}

icaltimezone* CTimeConverter::RegistryZoneOfTzid(const char* tzidText)
{
    const wxString tzid = FromUtf8(tzidText);
    std::lock_guard<std::mutex> lock(c_Guard);
    auto found = c_Timezones.find(tzid);
    if (found != c_Timezones.end())
        return found->second;

    // Another publisher's prefix before a location: /example.org/2026/Europe/Helsinki.
    wxArrayString pieces = wxStringTokenize(tzid, "/", wxTOKEN_STRTOK);
    if (pieces.size() < 2)
    {
        CLog::DebugArgs("Unable to find timezone: %s (not enough parts)", tzid);
        return nullptr;
    }
    const wxString location = pieces[pieces.size() - 2] + "/" + pieces[pieces.size() - 1];
    auto byLocation = c_TimezoneLocations.find(location);
    if (byLocation != c_TimezoneLocations.end())
    {
        auto zone = c_Timezones.find(byLocation->second);
        if (zone != c_Timezones.end())
            return zone->second;
    }
    CLog::DebugArgs("Unable to find timezone: %s", tzid);
    return nullptr;
}

icaltimezone* CTimeConverter::GetTimeZoneFromTime(CalendarComponent* pComponent)
{
    return pComponent ? GetTimeZoneFromTime(pComponent->component) : nullptr;
}

icaltimezone* CTimeConverter::GetTimeZoneFromTime(icalcomponent* pIcalComponent)
{
    if (!pIcalComponent)
        return nullptr;
    for (icalproperty_kind kind : {ICAL_DTSTART_PROPERTY, ICAL_DTEND_PROPERTY, ICAL_DUE_PROPERTY})
    {
        if (!icalcomponent_get_first_property(pIcalComponent, kind))
            continue;
        icaltimetype time = GetComponentTime(pIcalComponent, kind);
        if (time.zone)
            return const_cast<icaltimezone*>(time.zone);
    }
    return nullptr;
}

// ---- Start and end ----------------------------------------------------------------------

bool CTimeConverter::IsAllDay(icalcomponent* pIcalComponent)
{
    if (!pIcalComponent)
        return true;
    icaltimetype start = GetComponentTime(pIcalComponent, ICAL_DTSTART_PROPERTY);
    if (IsUsable(start))
        return start.is_date != 0;
    icaltimetype due = GetComponentTime(pIcalComponent, ICAL_DUE_PROPERTY);
    if (IsUsable(due))
        return due.is_date != 0;
    return true;
}

namespace
{
// GetTimeZoneFromDateTime with the item's properties read already, when they are.
icaltimezone* ZoneOfFirst(icalcomponent* pIcalComponent, icalproperty_kind kind, const CItemProperties* pProperties)
{
    return pProperties ? CTimeConverter::GetTimeZoneOfProperty(pProperties->First(kind))
                       : CTimeConverter::GetTimeZoneFromDateTime(pIcalComponent, kind);
}
}   // namespace

wxDateTime CTimeConverter::GetStartTime(icalcomponent* pIcalComponent, icaltimezone* timezone, bool& bAllDay,
                                        const CItemProperties* pProperties)
{
    if (!pIcalComponent)
        return wxDateTime();
    icaltimetype start = GetComponentTime(pIcalComponent, ICAL_DTSTART_PROPERTY, pProperties);
    if (!IsUsable(start))
        return wxDateTime();
    bAllDay = start.is_date != 0;
    if (!start.is_date && !start.zone)
        start.zone = ZoneOfFirst(pIcalComponent, ICAL_DTSTART_PROPERTY, pProperties);
    return DateTimeFromIcalTime(start, timezone);
}

wxDateTime CTimeConverter::GetEndTime(icalcomponent* pIcalComponent, icaltimezone* timezone, bool& bAllDay,
                                      const CItemProperties* pProperties)
{
    if (!pIcalComponent)
        return wxDateTime();
    const bool task = icalcomponent_isa(pIcalComponent) == ICAL_VTODO_COMPONENT;
    icaltimetype end = icaltime_null_time();
    // libical derives a missing DUE or DTEND from DTSTART and DURATION.
    end = GetComponentTime(pIcalComponent, task ? ICAL_DUE_PROPERTY : ICAL_DTEND_PROPERTY, pProperties);
    if (!IsUsable(end))
        return wxDateTime();
    bAllDay = end.is_date != 0;
    if (!end.is_date && !end.zone)
    {
        end.zone = ZoneOfFirst(pIcalComponent, task ? ICAL_DUE_PROPERTY : ICAL_DTEND_PROPERTY, pProperties);
        if (!end.zone)
            end.zone = ZoneOfFirst(pIcalComponent, ICAL_DTSTART_PROPERTY, pProperties);
    }
    return DateTimeFromIcalTime(end, timezone);
}

bool CTimeConverter::GetStartAndEndTimes(icalcomponent* pIcalComponent, icaltimezone* displayZone,
                                         wxDateTime& dtStart, wxDateTime& dtEnd, bool& bAllDay,
                                         const CItemProperties* pProperties)
{
    dtStart = GetStartTime(pIcalComponent, displayZone, bAllDay, pProperties);
    dtEnd = GetEndTime(pIcalComponent, displayZone, bAllDay, pProperties);
    if (pIcalComponent && icalcomponent_isa(pIcalComponent) == ICAL_VEVENT_COMPONENT)
    {
        if (!dtStart.IsValid())
            dtStart = dtEnd;
        if (!dtEnd.IsValid() && dtStart.IsValid())
        {
            dtEnd = dtStart;
            if (bAllDay)
                dtEnd.Add(wxDateSpan::Day());
        }
    }
    return dtStart.IsValid() || dtEnd.IsValid();
}

bool CTimeConverter::GetStartAndEndTimes(icalcomponent* pIcalComponent, const wxArrayString& calendarTimeZones,
                                         wxDateTime& dtStart, wxDateTime& dtEnd, bool& bAllDay,
                                         bool bUseComponentZone)
{
    icaltimezone* zone = bUseComponentZone ? CheckForTimeZone(pIcalComponent) : nullptr;
    if (!zone)
        zone = FindTimeZoneForCalendars(calendarTimeZones);
    return GetStartAndEndTimes(pIcalComponent, zone, dtStart, dtEnd, bAllDay);
}

bool CTimeConverter::GetStartAndEndTimes(CalendarComponent* pComponent, wxDateTime& dtStart, wxDateTime& dtEnd,
                                         bool& bAllDay, bool bUseComponentZone)
{
    if (!pComponent)
    {
        dtStart = dtEnd = wxDateTime();
        return false;
    }
    return GetStartAndEndTimes(pComponent->component, CalendarTimeZones(pComponent), dtStart, dtEnd, bAllDay,
                               bUseComponentZone);
}

// ---- Conversions ------------------------------------------------------------------------

bool CTimeConverter::GetValueTime(icalproperty* property, icaltimetype& time)
{
    icalvalue* value = property ? icalproperty_get_value(property) : nullptr;
    if (!value)
        return false;
    const icalvalue_kind kind = icalvalue_isa(value);
    if (kind != ICAL_DATETIME_VALUE && kind != ICAL_DATE_VALUE)
        return false;
    time = icalvalue_get_datetime(value);
    return true;
}

wxDateTime CTimeConverter::DateTimeFromIcalTime(const icaltimetype& icalTime, icaltimezone* timezone)
{
    if (!IsUsable(icalTime) || !HasValidFields(icalTime))
        return wxDateTime();
    if (icalTime.is_date)
        return CLocalTime::Make(icalTime.day, static_cast<wxDateTime::Month>(icalTime.month - 1), icalTime.year);

    if (timezone)
    {
        // The item's clock in the display zone becomes the shown (local) clock; a floating
        // time keeps its own clock.
        const icaltimetype shown = icaltime_convert_to_zone(icalTime, timezone);
        return CLocalTime::Make(shown.day, static_cast<wxDateTime::Month>(shown.month - 1), shown.year, shown.hour,
                                shown.minute, std::min(shown.second, 59));
    }
    if (icalTime.zone)
    {
        // The exact moment, through the Julian day of its UTC date (the Unix epoch's day is
        // 2440587 here, that of the noon before its midnight); a UTC time needs no conversion.
        icaltimezone* utcZone = icaltimezone_get_utc_timezone();
        long long utcSeconds = 0;
        if (icalTime.zone != utcZone && CZoneDays::UtcSeconds(icalTime, utcSeconds))
            return wxDateTime(wxLongLong(utcSeconds * 1000));
        const icaltimetype utc = icalTime.zone == utcZone ? icalTime : icaltime_convert_to_zone(icalTime, utcZone);
        const long long c_EpochDay = 2440587;
        const long long days = TruncatedJDN(utc.day, utc.month - 1, utc.year) - c_EpochDay;
        const long long seconds = days * 86400 + (utc.hour * 60LL + utc.minute) * 60 + std::min(utc.second, 59);
        return wxDateTime(wxLongLong(seconds * 1000));
    }
    return CLocalTime::Make(icalTime.day, static_cast<wxDateTime::Month>(icalTime.month - 1), icalTime.year,
                            icalTime.hour, icalTime.minute, std::min(icalTime.second, 59));
}

icaltimetype CTimeConverter::IcalTimeFromDateTime(const wxDateTime& dtValue, bool bDate, icaltimezone* timezone)
{
    if (!dtValue.IsValid())
        return icaltime_null_time();
    if (bDate)
    {
        // Built field by field: icaltime_from_day_of_year leaves the time fields at -1, and
        // libical's recurrence iterator then repeats (or shifts) the first date of a series.
        const wxDateTime::Tm local = dtValue.GetTm();
        icaltimetype date = icaltime_null_time();
        date.year = local.year;
        date.month = local.mon + 1;
        date.day = local.mday;
        date.is_date = 1;
        return date;
    }
    icaltimetype result = icaltime_null_time();
    if (timezone)
    {
        result = FieldsOf(dtValue.GetTm(), timezone);
    }
    else
    {
        const time_t ticks = dtValue.GetTicks();
        if (ticks != static_cast<time_t>(-1))
            result = icaltime_from_timet_with_zone(ticks, 0, icaltimezone_get_utc_timezone());
        else
        {
            result = FieldsOf(dtValue.GetTm(wxDateTime::UTC), icaltimezone_get_utc_timezone());
        }
    }
    result.is_date = 0;
    result.is_daylight = 0;
    return result;
}

wxString CTimeConverter::DurationToText(wxTimeSpan duration)
{
    const long minutes = duration.GetMinutes();
    if (minutes <= 90)
    {
        const wxLongLong seconds = duration.GetSeconds();
        if (seconds <= 0)
            return _("Now");
        if (seconds <= 60)
            return _("1 min");
        return wxString::Format(_("%i mins"), static_cast<int>((seconds.GetValue() + 59) / 60));
    }
    const int hours = duration.GetHours();
    if (hours == 1)
        return _("1 hour");
    return wxString::Format(_("%i hours"), hours);
}

void CTimeConverter::SettleSystemZone()
{
    if (!std::getenv("TZ"))
    {
        setenv("TZ", ":/etc/localtime", 0);
        tzset();
        CLocalTime::ZoneChanged();
    }
}

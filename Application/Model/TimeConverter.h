#pragma once
// CTimeConverter: the registry of time zones and every conversion between iCalendar times and
// the toolkit's date-times.
//
// The registry holds a copy of each of libical's built-in zones (read from the system's tz
// database) under its TZID, an index from a zone's location (Europe/Helsinki) to that TZID,
// and the zones that calendar sources register from the VTIMEZONE components they read. It is
// shared by the GUI thread and the sources' threads: every lookup and insertion takes
// c_Guard. A zone pointer handed out stays valid until Clear(), which runs at shutdown after
// the sources' threads have stopped.
//
// Display rule: an item is shown in its display zone (that of the first of its calendars with
// a time zone setting) or, without one, in the computer's local time. All-day values are local
// dates and never pass through a zone.

#include <mutex>
#include <unordered_map>
#include <vector>

#include <libical/ical.h>
#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/string.h>

#include "Application/Model/Util.h"

struct CalendarComponent;
class CItemProperties;

// TZID -> zone; the registry owns the zones.
typedef std::unordered_map<wxString, icaltimezone*> CTimeZoneHashMap;

class CTimeConverter
{
public:
    // Fills the registry from libical's built-in zones (after Clear()).
    static void Initialize();
    // Without TZ the C library asks the system zone file for its status at every local-time
    // conversion (a stat of /etc/localtime each time); naming that file in TZ once, before any
    // thread starts, keeps the system's zone and spares it. A TZ already set is left alone.
    static void SettleSystemZone();
    // Frees every registered zone and empties both maps.
    static void Clear();

    // Registers a copy of the zone (with a clone of its VTIMEZONE) under the name, replacing an
    // entry of that name; the replaced zone stays valid until Clear(). An empty name does nothing.
    static void AddTimeZone(const wxString& strTimeZone, icaltimezone* timezone);
    // What a calendar source does with a VTIMEZONE it read: registers a zone made around a
    // clone of the component under its TZID unless that TZID is already a key. When the TZID
    // names a zone of the system's tz database, dates before the component's first onset follow
    // the system's rules (the clone gains the system's earlier observances). Checking and
    // inserting happen under one hold of the lock, so two threads cannot both register it.
    // Returns the registered zone (the earlier one when the TZID was known), or none for a
    // component without TZID.
    static icaltimezone* RegisterTimeZone(icalcomponent* pVTimeZone);

    // A registered zone by location (unless noLocation) or by TZID; none when unknown.
    static icaltimezone* FindTimeZone(const wxString& strTimeZone, bool noLocation = false);
    // The zone of the computer's own clock: the zone of the tz database that TZ names (by name,
    // or as a file of the database), else the one /etc/localtime links to, else the one
    // /etc/timezone names. None when the clock is UTC's all year or the zone has no name (a
    // rule written out in TZ). A name the registry does not list (an old alias) is registered
    // from libical's zone of that name.
    static icaltimezone* GetSystemTimeZone();
    // The display zone given by the time zone settings of an item's calendars, in the order of
    // its calendars: the first non-empty setting decides (and may name no known zone).
    static icaltimezone* FindTimeZoneForCalendars(const wxArrayString& calendarTimeZones);
    // The display zone of an item: that of the first of its calendars with a time zone setting.
    static icaltimezone* FindTimeZone(CalendarComponent* pComponent);

    // The zone named by the item's own DTSTART, else DTEND, else DUE.
    static icaltimezone* CheckForTimeZone(icalcomponent* pIcalComponent);
    // The zone of the first property of the kind: its TZID looked up in the registry (by key,
    // then by the location its last two pieces name), the value's own zone without a TZID.
    static icaltimezone* GetTimeZoneFromDateTime(icalcomponent* pIcalComponent, icalproperty_kind kind);
    // The same for one property (an EXDATE, RDATE or RECURRENCE-ID among several).
    static icaltimezone* GetTimeZoneOfProperty(icalproperty* property);
    // The zone pointer libical attached to the item's DTSTART, else DTEND, else DUE.
    static icaltimezone* GetTimeZoneFromTime(icalcomponent* pIcalComponent);
    static icaltimezone* GetTimeZoneFromTime(CalendarComponent* pComponent);

    static bool IsAllDay(icalcomponent* pIcalComponent);
    // Start, and end (event) or due (task), as date-times for the display zone; an invalid
    // date-time when the item has none (bAllDay is then left as it was).
    // pProperties: the item's properties read already (CItemProperties), or null.
    static wxDateTime GetStartTime(icalcomponent* pIcalComponent, icaltimezone* timezone, bool& bAllDay,
                                   const CItemProperties* pProperties = nullptr);
    static wxDateTime GetEndTime(icalcomponent* pIcalComponent, icaltimezone* timezone, bool& bAllDay,
                                 const CItemProperties* pProperties = nullptr);
    // Start, end and all-day flag of an item shown in the display zone; an event without end
    // ends at its start (a day later when all-day). True when the start or the end is valid.
    static bool GetStartAndEndTimes(icalcomponent* pIcalComponent, icaltimezone* displayZone,
                                    wxDateTime& dtStart, wxDateTime& dtEnd, bool& bAllDay,
                                    const CItemProperties* pProperties = nullptr);
    // The same with the display zone chosen for an item: with bUseComponentZone the zone its own
    // times name (the editors), else (or when they name none) that of its calendars' settings.
    static bool GetStartAndEndTimes(icalcomponent* pIcalComponent, const wxArrayString& calendarTimeZones,
                                    wxDateTime& dtStart, wxDateTime& dtEnd, bool& bAllDay,
                                    bool bUseComponentZone);
    static bool GetStartAndEndTimes(CalendarComponent* pComponent, wxDateTime& dtStart, wxDateTime& dtEnd,
                                    bool& bAllDay, bool bUseComponentZone);

    // A libical time as a date-time: a DATE is local midnight of that date; with a display zone
    // the item's clock in that zone becomes the local clock; without one a UTC or zoned time is
    // the exact moment and a floating time keeps its clock.
    static wxDateTime DateTimeFromIcalTime(const icaltimetype& icalTime, icaltimezone* timezone);
    // A date-time as a libical time: a DATE of its local date, the local clock in the zone, or
    // (without a zone) the moment in UTC.
    static icaltimetype IcalTimeFromDateTime(const wxDateTime& dtValue, bool bDate, icaltimezone* timezone);

    // The DATE or DATE-TIME value of a property (no zone attached from a TZID); false for a
    // property without such a value.
    static bool GetValueTime(icalproperty* property, icaltimetype& time);
    // What icalcomponent_get_dtstart, _get_dtend and _get_due give (kind: ICAL_DTSTART_PROPERTY,
    // ICAL_DTEND_PROPERTY or ICAL_DUE_PROPERTY), with the zones of the TZIDs remembered per
    // thread: libical looks a zone up by name through all of its built-in zones at every call.
    static icaltimetype GetComponentTime(icalcomponent* pIcalComponent, icalproperty_kind kind,
                                         const CItemProperties* pProperties = nullptr);

    // "Now", "1 min", "%i mins", "1 hour" or "%i hours" (translated).
    static wxString DurationToText(wxTimeSpan duration);

private:
    static CTimeZoneHashMap c_Timezones;        // TZID -> owned zone
    static CStringMap c_TimezoneLocations;      // location -> TZID of the built-in zone
    static std::vector<icaltimezone*> c_Replaced;   // zones replaced by AddTimeZone, freed by Clear
    static std::mutex c_Guard;                  // guards the three containers above

    static icaltimezone* FindTimeZoneLocked(const wxString& strTimeZone, bool noLocation);
    // libical's zone of the system's tz database that a TZID names (as a location, or by the
    // location its last two pieces name), or none.
    static icaltimezone* SystemZoneLocked(const wxString& tzid);
    // GetTimeZoneOfProperty's search of the registry for a TZID.
    static icaltimezone* RegistryZoneOfTzid(const char* tzidText);
    static void AddTimeZoneLocked(const wxString& strTimeZone, icaltimezone* timezone);
};

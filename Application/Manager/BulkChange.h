#pragma once
// CBulkChange: what the bulk change dialog asks to change in many events or tasks, and the
// applying of it, without any window: the dialog fills the rows from its controls, the tests
// fill them directly.
//
// The change of each item is worked on a copy of its iCalendar data (a component of the other
// kind when the type row turns events into tasks or back) and staged in the store in place of
// the item, for every calendar the item lives in: the flush writes it to those that can be
// written, and the item stays a member of its disabled and read-only calendars too. An item
// that changes kind is a new item (a new UID): it is written first, and the old item leaves
// the calendars that took the new one only after that write was confirmed, so a refused write
// loses nothing. Times keep their value type, zone and parameters when they are moved; an
// all-day event always ends (exclusively) after it starts. GUI thread (it reads the store).
#include <array>
#include <functional>

#include <libical/ical.h>
#include <wx/datetime.h>
#include <wx/string.h>

#include "Application/Core/StringTypes.h"
#include "Application/Model/CalendarComponent.h"

class CCalendarManager;

class CBulkChange
{
public:
    // The rows of the dialog, in their order.
    enum eBULK_CONTROLS
    {
        CONTROL_TYPE = 0,
        CONTROL_SUMMARY,
        CONTROL_LOCATION,
        CONTROL_URL,
        CONTROL_CLASS,
        CONTROL_TIMETYPE,
        CONTROL_STARTTIME,
        CONTROL_ENDTIME,
        CONTROL_VISIBILITY,
        CONTROL_PRIORITY,
        CONTROL_STATUS,
        CONTROL_FREEBUSY,
        CONTROL_DESCRIPTION,
        CONTROL_ALARMS,
        CONTROL_CATEGORIES,
        CONTROL_RECURRENCE,
        CONTROL_LAST
    };
    // How the start or the end (due) changes.
    enum eTimeMode
    {
        TIME_ABSOLUTE = 0,   // set to a date (and time of day)
        TIME_RELATIVE,       // moved by an amount of a unit
        TIME_REMOVE,         // removed (tasks only)
    };
    // Units of a relative move, as the dialog's unit choices list them.
    enum eTimeUnit
    {
        UNIT_MINUTES = 0,
        UNIT_HOURS,
        UNIT_DAYS,
        UNIT_MONTHS,
        UNIT_YEARS,
    };
    // How a new repetition ends.
    enum eRepeatEnd
    {
        REPEAT_FOREVER = 0,
        REPEAT_COUNT,
        REPEAT_UNTIL,
    };
    struct TimeChange
    {
        int mode = TIME_ABSOLUTE;
        wxDateTime absolute;   // local date and time of day
        bool dateOnly = false; // the absolute value is a date
        int amount = 0;        // negative moves earlier
        int unit = UNIT_DAYS;
    };

    // Which rows take part (only those are applied).
    std::array<bool, CONTROL_LAST> rows{};
    // The values of the rows, by the indexes of the dialog's choices.
    bool toTasks = false;   // type: the items become (or stay) tasks, else events
    bool allDay = false;    // time type
    wxString summary;
    wxString location;
    wxString url;
    int classIndex = 0;     // 0 no class, 1 PRIVATE, 2 PUBLIC
    TimeChange start;
    TimeChange end;         // the due time of a task
    bool showInCalendar = false;
    int priorityIndex = 0;  // 0 none, 1 low, 2 medium, 3 high
    int statusIndex = 0;    // 0 none, 1 needs action, 2 in process, 3 completed, 4 cancelled
    int progress = 0;       // percent complete for in process
    int freeBusyIndex = 0;  // 1 busy, else free
    wxString description;
    // Replaces the item's alarms (the dialog writes its alarm rows); none: the items lose
    // their alarms.
    std::function<void(icalcomponent*, icaltimezone*)> writeAlarms;
    wxString categories;    // names joined by ";"
    bool storeEnglishCategories = false;
    CStringMap categoryTranslations;   // translated name -> English name
    bool repeat = false;    // false: the items no longer repeat
    int interval = 1;
    int frequencyIndex = 0; // 0 daily, 1 weekly, 2 monthly, 3 yearly
    int repeatEnd = REPEAT_FOREVER;
    int count = 1;
    wxDateTime until;       // the last day

    bool Takes(eBULK_CONTROLS row) const { return rows[row]; }
    // Whether the type row turns an item of this kind into the other kind.
    bool ChangesKind(icalcomponent* pIcalComponent) const;

    // What one run over the items did.
    struct Result
    {
        int changed = 0;    // items staged with their change
        int skipped = 0;    // items no calendar of theirs could take (logged)
        int failed = 0;     // items whose new kind was refused by a calendar; they stayed as they were
    };
    // Applies the rows to the items with these UIDs, stages and flushes.
    Result Apply(CCalendarManager& store, const wxArrayString& uids) const;

    // Applies the rows in their order to one component in place, times in the zone (may be null).
    void Apply(icalcomponent* pIcalComponent, icaltimezone* zone) const;
    // A copy of the item, of the other kind (with a new UID, its alarms left behind) when the
    // type row asks for it: true then. The caller owns the copy.
    bool CreateNewComponent(icalcomponent* pIcalComponent, icalcomponent*& pNewIcalComponent) const;
    // The time moved by amount units, its value type and zone unchanged; a month or year move
    // keeps the day, or takes the last day of a shorter month.
    static icaltimetype GetRelativeTime(icaltimetype dt, int amount, int unit);

private:
    void ApplyTimeType(icalcomponent* pIcalComponent, icaltimezone* zone) const;
    void ApplyStart(icalcomponent* pIcalComponent, icaltimezone* zone) const;
    void ApplyEnd(icalcomponent* pIcalComponent, icaltimezone* zone, const icaltimetype& startBefore) const;
    void ApplyRecurrence(icalcomponent* pIcalComponent) const;
};

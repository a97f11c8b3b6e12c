/*
 * Applies one set of field changes to a list of calendar items. For each uid the public Apply
 * makes a working copy through CreateNewComponent, which also turns events into tasks or back,
 * lets the other Apply edit that copy, and hands it to the store. The item held by the store is
 * never edited in place. Inside the edit the order matters: the time type comes first, then start,
 * end and recurrence, because each of these reads the values the earlier ones left.
 */
#include "Application/Manager/BulkChange.h"

#include <algorithm>
#include <cstdlib>

#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/SupportFlags.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Model/Util.h"

namespace
{
bool IsTodo(icalcomponent* component)
{
    return icalcomponent_isa(component) == ICAL_VTODO_COMPONENT;
}

icalproperty* First(icalcomponent* component, icalproperty_kind kind)
{
    return icalcomponent_get_first_property(component, kind);
}

// The stored value of a date or date-time property, as written (its TZID not applied).
icaltimetype ValueOf(icalproperty* property)
{
    // A missing property gives the null time, so the result of First can be passed in unchecked.
    if (!property)
        return icaltime_null_time();
    icalvalue* value = icalproperty_get_value(property);
    if (!value)
        return icaltime_null_time();
    return icalvalue_isa(value) == ICAL_DATE_VALUE ? icalvalue_get_date(value) : icalvalue_get_datetime(value);
}

// A new property of the kind with the value and every parameter of `from` (null: none) but
// its VALUE, which the value's own type decides.
icalproperty* NewTimeProperty(icalproperty_kind kind, const icaltimetype& value, icalproperty* from)
{
    icalproperty* property = icalproperty_new(kind);
    icalproperty_set_value(property, value.is_date ? icalvalue_new_date(value) : icalvalue_new_datetime(value));
    // A date gets none of the parameters, since iCalendar allows no TZID on a DATE value. The
    // others are cloned because a parameter belongs to the property it sits on.
    if (from && !value.is_date)
        for (icalparameter* parameter = icalproperty_get_first_parameter(from, ICAL_ANY_PARAMETER); parameter;
             parameter = icalproperty_get_next_parameter(from, ICAL_ANY_PARAMETER))
            if (icalparameter_isa(parameter) != ICAL_VALUE_PARAMETER)
                icalproperty_add_parameter(property, icalparameter_new_clone(parameter));
    return property;
}

// Replaces every property of the kind by one with the value and the parameters of `from`.
void ReplaceTime(icalcomponent* component, icalproperty_kind kind, const icaltimetype& value, icalproperty* from)
{
    icalproperty* keep = from ? icalproperty_new_clone(from) : nullptr;   // `from` may be one of those removed
    CUtil::RemoveProperty(component, kind);
    icalcomponent_add_property(component, NewTimeProperty(kind, value, keep));
    if (keep)
        icalproperty_free(keep);
}

// The end of an event as written, or worked out: DTSTART plus DURATION, else DTSTART (a day
// later for a date). A null time without a start.
icaltimetype EventEnd(icalcomponent* component, icalproperty** pFrom)
{
    *pFrom = First(component, ICAL_DTEND_PROPERTY);
    // pFrom hands back the property whose parameters, the TZID above all, go with the returned
    // value. It is null only when the event has neither DTEND nor DTSTART.
    if (*pFrom)
        return ValueOf(*pFrom);
    *pFrom = First(component, ICAL_DTSTART_PROPERTY);
    const icaltimetype start = ValueOf(*pFrom);
    if (icaltime_is_null_time(start))
        return start;
    if (icalproperty* duration = First(component, ICAL_DURATION_PROPERTY))
        return icaltime_add(start, icalproperty_get_duration(duration));
    // A timed event with neither DTEND nor DURATION ends at the moment it starts.
    if (!start.is_date)
        return start;
    icaltimetype next = start;
    // The day may run past the month here; normalizing turns 32 January into 1 February.
    next.day += 1;
    return icaltime_normalize(next);
}

// The date-time of a property on the item's clock; invalid without one.
wxDateTime LocalTime(icalcomponent* component, icalproperty_kind kind, icaltimezone* zone)
{
    wxDateTime value;
    if (!First(component, kind) || !CUtil::GetProperty(component, kind, value, zone))
        return wxDateTime();
    return value;
}

// The date comes by value, so cutting off its time leaves the caller's copy alone. No zone is
// passed because a date names a calendar day, not a moment.
void SetDate(icalcomponent* component, icalproperty_kind kind, wxDateTime date)
{
    date.ResetTime();
    CUtil::SetProperty(component, kind, &date, true, nullptr);
}

// A date value becomes a time at its midnight on the item's clock; other values stay.
void MakeTimed(icalcomponent* component, icalproperty_kind kind, icaltimezone* zone)
{
    icalproperty* property = First(component, kind);
    // Values that are already timed return here, so a second run changes nothing.
    if (!property || !ValueOf(property).is_date)
        return;
    wxDateTime midnight = LocalTime(component, kind, zone);
    if (midnight.IsValid())
        CUtil::SetProperty(component, kind, &midnight, false, zone);
}

// Index 0 and every index outside the table mean no status.
icalproperty_status StatusOf(int index)
{
    static const icalproperty_status c_Status[] = {ICAL_STATUS_NONE, ICAL_STATUS_NEEDSACTION,
                                                   ICAL_STATUS_INPROCESS, ICAL_STATUS_COMPLETED,
                                                   ICAL_STATUS_CANCELLED};
    return index >= 0 && index < 5 ? c_Status[index] : ICAL_STATUS_NONE;
}

// iCalendar counts priorities downwards: index 3 gives 1, the highest, and index 1 gives 9, the
// lowest. Index 0 and anything out of range give 0, which is undefined.
int PriorityOf(int index)
{
    static const int c_Priority[] = {0, 9, 5, 1};
    return index >= 0 && index < 4 ? c_Priority[index] : 0;
}

// Indexes 0 to 3 run from daily to yearly; any other gives ICAL_NO_RECURRENCE.
icalrecurrencetype_frequency FrequencyOf(int index)
{
    static const icalrecurrencetype_frequency c_Frequency[] = {ICAL_DAILY_RECURRENCE, ICAL_WEEKLY_RECURRENCE,
                                                               ICAL_MONTHLY_RECURRENCE, ICAL_YEARLY_RECURRENCE};
    return index >= 0 && index < 4 ? c_Frequency[index] : ICAL_NO_RECURRENCE;
}
}   // namespace

// False for an item that already has the wanted kind, so a mixed selection converts only the items
// that differ and clones the rest.
bool CBulkChange::ChangesKind(icalcomponent* pIcalComponent) const
{
    return rows[CONTROL_TYPE] && pIcalComponent && IsTodo(pIcalComponent) != toTasks;
}

// Moves a time by an amount that may be negative, on the value's own clock reading. A null time
// comes back unchanged, as does any time with an unknown unit.
icaltimetype CBulkChange::GetRelativeTime(icaltimetype dt, int amount, int unit)
{
    if (icaltime_is_null_time(dt))
        return dt;
    switch (unit)
    {
    case UNIT_MINUTES:
    case UNIT_HOURS:
    case UNIT_DAYS:
    {
        icaldurationtype duration = icaldurationtype_null_duration();
        // The duration's fields are unsigned and the sign sits in is_neg: -90 minutes becomes
        // is_neg 1 with 90 minutes.
        duration.is_neg = amount < 0 ? 1 : 0;
        const unsigned int size = static_cast<unsigned int>(std::abs(amount));
        if (unit == UNIT_MINUTES)
            duration.minutes = size;
        else if (unit == UNIT_HOURS)
            duration.hours = size;
        else
            duration.days = size;
        // The zone is saved and put back, so the moved time carries the zone it came with whatever
        // the addition does to that field.
        icaltimezone* zone = const_cast<icaltimezone*>(dt.zone);
        icaltimetype moved = icaltime_add(dt, duration);
        moved.zone = zone;
        return moved;
    }
    case UNIT_MONTHS:
    case UNIT_YEARS:
    {
        if (unit == UNIT_MONTHS)
        {
            // Counting months from year 0 lets the step cross years in both directions. March 2024
            // minus 3 is 24288 + 2 - 3 = 24287, which splits into year 2023 and remainder 11, so
            // December 2023.
            const int months = dt.year * 12 + (dt.month - 1) + amount;
            dt.year = months / 12;
            dt.month = months % 12 + 1;
        }
        else
            dt.year += amount;
        // A day the target month lacks falls back to its last one: 31 January 2024 plus a month is
        // 29 February, and 29 February 2024 plus a year is 28 February 2025.
        dt.day = std::min(dt.day, icaltime_days_in_month(dt.month, dt.year));
        return dt;
    }
    default:
        return dt;
    }
}

// Returns true only when the kind changed. In both cases the caller owns the new component and the
// source keeps its properties.
bool CBulkChange::CreateNewComponent(icalcomponent* pIcalComponent, icalcomponent*& pNewIcalComponent) const
{
    if (!ChangesKind(pIcalComponent))
    {
        // The clone keeps its UID, so storing it later overwrites the item it was made from.
        pNewIcalComponent = icalcomponent_new_clone(pIcalComponent);
        return false;
    }
    icalcomponent* created = icalcomponent_new(toTasks ? ICAL_VTODO_COMPONENT : ICAL_VEVENT_COMPONENT);
    for (icalproperty* property = icalcomponent_get_first_property(pIcalComponent, ICAL_ANY_PROPERTY); property;
         property = icalcomponent_get_next_property(pIcalComponent, ICAL_ANY_PROPERTY))
    {
        // A converted item gets a UID of its own, because the old item stays in its calendars
        // until the new one is written and the two must not be taken for one.
        const icalproperty_kind kind = icalproperty_isa(property);
        // The end and the due carry their zone over: a time without its TZID would be
        // another moment.
        if (kind == ICAL_DTEND_PROPERTY && toTasks)
            icalcomponent_add_property(created, NewTimeProperty(ICAL_DUE_PROPERTY, ValueOf(property), property));
        else if (kind == ICAL_DUE_PROPERTY && !toTasks)
            icalcomponent_add_property(created, NewTimeProperty(ICAL_DTEND_PROPERTY, ValueOf(property), property));
        else if (kind == ICAL_UID_PROPERTY)
            icalcomponent_add_property(created, icalproperty_new_uid(CUtil::CreateGUID().utf8_str()));
        else
            icalcomponent_add_property(created, icalproperty_new_clone(property));
    }
    // Only an event has to have a start; a task may do without one, so the check is skipped when
    // converting to tasks.
    const icaltimetype start = ValueOf(First(created, ICAL_DTSTART_PROPERTY));
    if (!toTasks && (icaltime_is_null_time(start) || !icaltime_is_valid_time(start)))
    {
        // A task with only a due becomes an event at its due; one with neither, today.
        CUtil::RemoveProperty(created, ICAL_DTSTART_PROPERTY);
        // The loop above has already renamed DUE to DTEND. A task due on 5 March at 14:00 becomes
        // an event that starts and, having no end of its own, also ends at that time. The start
        // must be written before DTEND is removed, since it is read from it.
        if (icalproperty* due = First(created, ICAL_DTEND_PROPERTY))
        {
            ReplaceTime(created, ICAL_DTSTART_PROPERTY, ValueOf(due), due);
            CUtil::RemoveProperty(created, ICAL_DTEND_PROPERTY);
        }
        else
            SetDate(created, ICAL_DTSTART_PROPERTY, CClock::Now());
    }
    pNewIcalComponent = created;
    return true;
}

void CBulkChange::ApplyTimeType(icalcomponent* pIcalComponent, icaltimezone* zone) const
{
    const bool todo = IsTodo(pIcalComponent);
    if (!allDay)
    {
        // An event written as 5 March with the exclusive end 6 March becomes 5 March 00:00 to 6
        // March 00:00, so it still covers the same day.
        MakeTimed(pIcalComponent, ICAL_DTSTART_PROPERTY, zone);
        MakeTimed(pIcalComponent, todo ? ICAL_DUE_PROPERTY : ICAL_DTEND_PROPERTY, zone);
        return;
    }
    const wxDateTime start = LocalTime(pIcalComponent, ICAL_DTSTART_PROPERTY, zone);
    if (todo)
    {
        // A task's due is treated as the day itself, not as an exclusive end, so both values
        // merely lose their time of day.
        if (start.IsValid())
            SetDate(pIcalComponent, ICAL_DTSTART_PROPERTY, start);
        const wxDateTime due = LocalTime(pIcalComponent, ICAL_DUE_PROPERTY, zone);
        if (due.IsValid())
            SetDate(pIcalComponent, ICAL_DUE_PROPERTY, due);
        return;
    }
    if (!start.IsValid())
        return;
    // The event's last day is the day its end falls on, or the day before when it ends at
    // midnight; the written end is the day after that, and never before the day after the start.
    wxDateTime end = LocalTime(pIcalComponent, ICAL_DTEND_PROPERTY, zone);
    // Without a DTEND the DURATION or the start decides. An event from 5 March 22:00 lasting four
    // hours ends on 6 March at 02:00 and so covers both days, with 7 March as the written end.
    if (!end.IsValid())
    {
        icalproperty* from = nullptr;
        const icaltimetype worked = EventEnd(pIcalComponent, &from);
        end = CTimeConverter::DateTimeFromIcalTime(worked, zone);
        if (worked.is_date && !ValueOf(First(pIcalComponent, ICAL_DTSTART_PROPERTY)).is_date)
            end = start;
    }
    wxDateTime startDay = start;
    startDay.ResetTime();
    wxDateTime endDay = end.IsValid() ? end : start;
    // 5 March 10:00 to 11:00 gives the end 6 March, and so does 5 March 10:00 to 6 March 00:00. An
    // event that is already day-long ends at midnight, so its end does not grow when this runs
    // again.
    const bool endsAtMidnight = endDay.GetHour() == 0 && endDay.GetMinute() == 0 && endDay.GetSecond() == 0;
    endDay.ResetTime();
    if (!endsAtMidnight)
        endDay += wxDateSpan::Day();
    // Catches an event that starts and ends at the same midnight, and one whose end lies before
    // its start.
    if (endDay <= startDay)
        endDay = startDay + wxDateSpan::Day();
    SetDate(pIcalComponent, ICAL_DTSTART_PROPERTY, startDay);
    // An event may hold DTEND or DURATION, not both.
    CUtil::RemoveProperty(pIcalComponent, ICAL_DURATION_PROPERTY);
    SetDate(pIcalComponent, ICAL_DTEND_PROPERTY, endDay);
}

void CBulkChange::ApplyStart(icalcomponent* pIcalComponent, icaltimezone* zone) const
{
    const bool todo = IsTodo(pIcalComponent);
    switch (start.mode)
    {
    case TIME_ABSOLUTE:
    {
        wxDateTime value = start.absolute;
        CUtil::SetProperty(pIcalComponent, ICAL_DTSTART_PROPERTY, &value, start.dateOnly, zone);
        break;
    }
    case TIME_RELATIVE:
    {
        // Without a start the shift counts from the end: a task due on 5 March at 14:00, moved by
        // -1 day, gets the start 4 March 14:00. With neither value nothing is written.
        icalproperty* base = First(pIcalComponent, ICAL_DTSTART_PROPERTY);
        if (!base)
            base = First(pIcalComponent, todo ? ICAL_DUE_PROPERTY : ICAL_DTEND_PROPERTY);
        if (base)
            ReplaceTime(pIcalComponent, ICAL_DTSTART_PROPERTY, GetRelativeTime(ValueOf(base), start.amount, start.unit),
                        base);
        break;
    }
    case TIME_REMOVE:
        // The request is ignored for an event, which cannot do without its DTSTART.
        if (todo)
        {
            CUtil::RemoveProperty(pIcalComponent, ICAL_DTSTART_PROPERTY);
            CUtil::RemoveProperty(pIcalComponent, ICAL_DURATION_PROPERTY);   // a duration needs a start
        }
        break;
    default:
        break;
    }
}

// startBefore is the start as it stood before ApplyStart ran. It is needed because the component
// may already hold the moved one.
void CBulkChange::ApplyEnd(icalcomponent* pIcalComponent, icaltimezone* zone, const icaltimetype& startBefore) const
{
    const bool todo = IsTodo(pIcalComponent);
    const icalproperty_kind kind = todo ? ICAL_DUE_PROPERTY : ICAL_DTEND_PROPERTY;
    switch (end.mode)
    {
    case TIME_ABSOLUTE:
    {
        wxDateTime value = end.absolute;
        if (!todo)
            CUtil::RemoveProperty(pIcalComponent, ICAL_DURATION_PROPERTY);
        CUtil::SetProperty(pIcalComponent, kind, &value, end.dateOnly, zone);
        break;
    }
    case TIME_RELATIVE:
    {
        // An event's end is worked out when it has no DTEND (see EventEnd).
        icalproperty* from = First(pIcalComponent, kind);
        icaltimetype base = ValueOf(from);
        if (!todo)
            base = EventEnd(pIcalComponent, &from);
        // A property without a usable value counts as missing, which opens the way to the fallback
        // below.
        if (icaltime_is_null_time(base))
            from = nullptr;
        icalproperty* startProperty = nullptr;
        if (!from && !icaltime_is_null_time(startBefore))
        {
            // No end: the start the item had before its start was moved.
            startProperty = icalproperty_new_clone(First(pIcalComponent, ICAL_DTSTART_PROPERTY));
            // A task that started at 09:00, was moved to 10:00 and gets an end of plus one hour is
            // thus due at 10:00, not 11:00.
            base = startBefore;
            from = startProperty;
        }
        if (from && !icaltime_is_null_time(base))
        {
            // DURATION may go only now, because EventEnd needed it to work out the base.
            if (!todo)
                CUtil::RemoveProperty(pIcalComponent, ICAL_DURATION_PROPERTY);
            ReplaceTime(pIcalComponent, kind, GetRelativeTime(base, end.amount, end.unit), from);
        }
        // ReplaceTime clones what it needs, so this copy is still owned here.
        if (startProperty)
            icalproperty_free(startProperty);
        break;
    }
    case TIME_REMOVE:
        // Only a task can lose its end this way; an event keeps what it has.
        if (todo)
            CUtil::RemoveProperty(pIcalComponent, kind);
        break;
    default:
        break;
    }
}

void CBulkChange::ApplyRecurrence(icalcomponent* pIcalComponent) const
{
    // The exception dates belong to the old series and go with its rule. With repeat off, removing
    // both is the whole change.
    CUtil::RemoveProperty(pIcalComponent, ICAL_RRULE_PROPERTY);
    CUtil::RemoveProperty(pIcalComponent, ICAL_EXDATE_PROPERTY);
    if (!repeat)
        return;
    icalrecurrencetype rule;
    icalrecurrencetype_clear(&rule);
    rule.freq = FrequencyOf(frequencyIndex);
    // An interval of 0 or less becomes 1, and the upper bound also keeps the value within a short.
    rule.interval = static_cast<short>(std::clamp(interval, 1, 999));
    // iCalendar allows COUNT or UNTIL in a rule, not both. When neither branch applies, as with an
    // invalid until date, the series has no end.
    if (repeatEnd == REPEAT_COUNT)
        rule.count = std::max(count, 1);
    else if (repeatEnd == REPEAT_UNTIL && until.IsValid())
    {
        // UNTIL has the value type of the series' start: a date for dates, else the end of the
        // last day on the start's clock, in UTC when the start names a zone or UTC.
        icalproperty_kind reference = ICAL_DTSTART_PROPERTY;
        // A task may have no start; its due then decides the type and the clock.
        if (!First(pIcalComponent, reference) && IsTodo(pIcalComponent))
            reference = ICAL_DUE_PROPERTY;
        icalproperty* property = First(pIcalComponent, reference);
        const icaltimetype start = ValueOf(property);
        // wxDateTime counts months from 0 and iCalendar from 1, hence the added one.
        icaltimetype last = icaltime_null_date();
        last.year = until.GetYear();
        last.month = static_cast<int>(until.GetMonth()) + 1;
        last.day = until.GetDay();
        if (property && !start.is_date)
        {
            last.is_date = 0;
            last.hour = 23;
            last.minute = 59;
            last.second = 59;
            const bool zoned = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER) != nullptr;
            // A start with neither a TZID nor UTC is floating, and the last moment then stays a
            // floating 23:59:59 too.
            if (zoned || icaltime_is_utc(start))
            {
                icaltimezone* utc = icaltimezone_get_utc_timezone();
                icaltimezone* clock = zoned ? CTimeConverter::GetTimeZoneFromDateTime(pIcalComponent, reference) : nullptr;
                if (clock)
                {
                    // The zone must be set before converting. For a start in New York, 5 March
                    // 2024 23:59:59 becomes 6 March 04:59:59 UTC.
                    last.zone = clock;
                    last = icaltime_convert_to_zone(last, utc);
                }
                else
                {
                    // A UTC start, or a TZID that yields no zone, takes the end of the day on the
                    // computer's local clock instead.
                    const wxDateTime local(until.GetDay(), until.GetMonth(), until.GetYear(), 23, 59, 59);
                    last = icaltime_from_timet_with_zone(local.GetTicks(), 0, utc);
                }
            }
        }
        rule.until = last;
    }
    icalcomponent_add_property(pIcalComponent, icalproperty_new_rrule(rule));
}

// Edits the given component in place, touching only the fields that Takes allows. The caller
// passes a working copy, since several steps remove properties before writing new ones.
void CBulkChange::Apply(icalcomponent* pIcalComponent, icaltimezone* zone) const
{
    const bool todo = IsTodo(pIcalComponent);
    if (Takes(CONTROL_SUMMARY))
        CUtil::SetProperty(pIcalComponent, ICAL_SUMMARY_PROPERTY, summary);
    if (Takes(CONTROL_LOCATION))
        CUtil::SetProperty(pIcalComponent, ICAL_LOCATION_PROPERTY, location);
    if (Takes(CONTROL_URL))
        CUtil::SetProperty(pIcalComponent, ICAL_URL_PROPERTY, url);
    if (Takes(CONTROL_CLASS))
    {
        // Index 0 leaves no CLASS at all, which iCalendar reads as public.
        CUtil::RemoveProperty(pIcalComponent, ICAL_CLASS_PROPERTY);
        if (classIndex == 1 || classIndex == 2)
            icalcomponent_add_property(pIcalComponent,
                                       icalproperty_new_class(classIndex == 1 ? ICAL_CLASS_PRIVATE : ICAL_CLASS_PUBLIC));
    }
    if (Takes(CONTROL_TIMETYPE))
        ApplyTimeType(pIcalComponent, zone);

    // Taken after the time type, which may turn times into dates, and before ApplyStart, which
    // overwrites the start. The length of the event is worked out from these two values.
    const icaltimetype startBefore = ValueOf(First(pIcalComponent, ICAL_DTSTART_PROPERTY));
    icalproperty* endBefore = nullptr;
    const icaltimetype eventEndBefore = todo ? icaltime_null_time() : EventEnd(pIcalComponent, &endBefore);
    // An event that has a DURATION instead of a DTEND needs no moving: its end follows the start
    // by itself.
    const bool hadEnd = !todo && First(pIcalComponent, ICAL_DTEND_PROPERTY) != nullptr;
    if (Takes(CONTROL_STARTTIME))
    {
        ApplyStart(pIcalComponent, zone);
        // An event whose end is not changed keeps its length.
        const icaltimetype startAfter = ValueOf(First(pIcalComponent, ICAL_DTSTART_PROPERTY));
        // The length is carried over only while the old start, the old end and the new start are
        // all dates or all times; mixed types have no common length.
        if (!todo && hadEnd && !Takes(CONTROL_ENDTIME) && !icaltime_is_null_time(startBefore) &&
            !icaltime_is_null_time(startAfter) && startBefore.is_date == startAfter.is_date &&
            startBefore.is_date == eventEndBefore.is_date)
        {
            // An event from 09:00 to 10:30 whose start moves to 14:00 gets the end 15:30.
            const icaldurationtype length = icaltime_subtract(eventEndBefore, startBefore);
            icaltimetype moved = icaltime_add(startAfter, length);
            ReplaceTime(pIcalComponent, ICAL_DTEND_PROPERTY, moved, First(pIcalComponent, ICAL_DTEND_PROPERTY));
        }
    }
    if (Takes(CONTROL_ENDTIME))
        ApplyEnd(pIcalComponent, zone, startBefore);
    if (!todo && (Takes(CONTROL_STARTTIME) || Takes(CONTROL_ENDTIME)))
    {
        // An event never ends before it starts, and a day-long one ends (exclusively) after it.
        const wxDateTime startTime = LocalTime(pIcalComponent, ICAL_DTSTART_PROPERTY, zone);
        const wxDateTime endTime = LocalTime(pIcalComponent, ICAL_DTEND_PROPERTY, zone);
        const bool dates = ValueOf(First(pIcalComponent, ICAL_DTSTART_PROPERTY)).is_date;
        // Without a DTEND the end is invalid and nothing is corrected. A timed end of 09:00 with a
        // start of 10:00 becomes 10:00, and a date end equal to the start date 5 March becomes 6
        // March.
        if (startTime.IsValid() && endTime.IsValid() && (endTime < startTime || (dates && endTime <= startTime)))
        {
            CLog::DebugArgs("The changed end of %s came before its start; it ends with its start",
                            CUtil::GetGUID(pIcalComponent));
            icalproperty* from = First(pIcalComponent, ICAL_DTSTART_PROPERTY);
            ReplaceTime(pIcalComponent, ICAL_DTEND_PROPERTY, GetRelativeTime(ValueOf(from), dates ? 1 : 0, UNIT_DAYS),
                        from);
        }
    }

    if (Takes(CONTROL_VISIBILITY))
    {
        if (showInCalendar)
            CUtil::SetXProperty(pIcalComponent, "X-TOSKAVELIN-SHOWINCALENDAR", "1");
        else
            CUtil::RemoveXProperty(pIcalComponent, "X-TOSKAVELIN-SHOWINCALENDAR");
    }
    if (Takes(CONTROL_PRIORITY))
    {
        int priority = PriorityOf(priorityIndex);
        CUtil::SetProperty(pIcalComponent, ICAL_PRIORITY_PROPERTY, &priority);
    }
    if (Takes(CONTROL_STATUS))
    {
        // Progress is passed on only for an item in process, held within 0 to 100; every other
        // status gets 0.
        const icalproperty_status status = StatusOf(statusIndex);
        CCalendarManager::SetComponentStatus(pIcalComponent, status,
                                             status == ICAL_STATUS_INPROCESS ? std::clamp(progress, 0, 100) : 0,
                                             wxDateTime(), zone);
    }
    if (Takes(CONTROL_FREEBUSY))
    {
        // Index 1 marks the time as busy, any other index as free.
        const icalproperty_transp transp = freeBusyIndex == 1 ? ICAL_TRANSP_OPAQUE : ICAL_TRANSP_TRANSPARENT;
        if (icalproperty* property = First(pIcalComponent, ICAL_TRANSP_PROPERTY))
            icalproperty_set_transp(property, transp);
        else
            icalcomponent_add_property(pIcalComponent, icalproperty_new_transp(transp));
    }
    if (Takes(CONTROL_DESCRIPTION))
        CUtil::SetProperty(pIcalComponent, ICAL_DESCRIPTION_PROPERTY, description);
    if (Takes(CONTROL_ALARMS))
    {
        // Without a callback the field means no alarms. The loop asks for the first alarm each
        // time because the previous one has been taken out, and a removed component belongs to the
        // caller, who must free it.
        if (writeAlarms)
            writeAlarms(pIcalComponent, zone);
        else
            while (icalcomponent* alarm = icalcomponent_get_first_component(pIcalComponent, ICAL_VALARM_COMPONENT))
            {
                icalcomponent_remove_component(pIcalComponent, alarm);
                icalcomponent_free(alarm);
            }
    }
    if (Takes(CONTROL_CATEGORIES))
    {
        // A name without a translation stays as typed. The old properties are then dropped and
        // each name gets a property of its own.
        wxArrayString names = CUtil::ParseStrings(categories, ";", false);
        if (storeEnglishCategories)
            for (wxString& name : names)
                if (auto english = categoryTranslations.find(name); english != categoryTranslations.end())
                    name = english->second;
        CUtil::RemoveProperty(pIcalComponent, ICAL_CATEGORIES_PROPERTY);
        for (const wxString& name : names)
            icalcomponent_add_property(pIcalComponent, icalproperty_new_categories(name.utf8_str()));
    }
    // Comes after the start and end steps because the rule's UNTIL takes its type and zone from
    // the start or due they leave behind.
    if (Takes(CONTROL_RECURRENCE))
        ApplyRecurrence(pIcalComponent);
}

CBulkChange::Result CBulkChange::Apply(CCalendarManager& store, const wxArrayString& uids) const
{
    Result result;
    bool written = true;
    for (const wxString& uid : uids)
    {
        CalendarComponent* record = store.GetComponent(uid);
        // A uid the store does not know is passed over without being counted.
        if (!record || !record->component)
            continue;
        if (CUtil::IsReadOnly(record->component, nullptr, true))
        {
            CLog::WarningArgs("The item %s is read-only; its fields were not changed.", uid);
            ++result.skipped;
            continue;
        }
        icalcomponent* changed = nullptr;
        const bool converted = CreateNewComponent(record->component, changed);
        Apply(changed, CTimeConverter::FindTimeZone(record));
        wxDateTime now = CClock::Now();
        CUtil::SetProperty(changed, ICAL_LASTMODIFIED_PROPERTY, &now, false, nullptr);

        // This is the kind after any conversion: a calendar that holds the old event must support
        // tasks to take the new one. The list is a copy, so the loops below do not depend on the
        // record once the store has been flushed.
        const bool todo = IsTodo(changed);
        CHandlerArray writable;
        for (CCalendarHandler* handler : record->handlers)
        {
            const int flags = handler ? CUtil::GetHandlerFlags(handler, todo) : 0;
            if (handler && handler->IsEnabled() && !handler->IsReadOnly() && (flags & SUPPORT_WRITE) &&
                (flags & (todo ? SUPPORT_TASKS : SUPPORT_EVENTS)))
                writable.push_back(handler);
        }
        if (writable.empty())
        {
            CLog::Warning("Unable to change the fields since no handler is writable.");
            // The copy has not been handed to the store yet, so it must be freed here.
            icalcomponent_free(changed);
            ++result.skipped;
            continue;
        }
        if (!converted)
        {
            // The item stays a member of every calendar it is in; the flush writes it to those
            // that can be written.
            (void)store.AddComponent(changed, record->handlers, ADD_WRITE | ADD_OVERWRITE);
            ++result.changed;
            continue;
        }
        // The new kind is a new item: written on its own first, and only once its calendars
        // took it does the old item leave them.
        bool before = true;
        (void)store.FlushComponents(before);
        // The flush above clears out the changes of earlier items, so the success read below
        // speaks of the new item alone.
        written = written && before;
        const wxString created = CUtil::GetGUID(changed);
        (void)store.AddComponent(changed, writable, ADD_WRITE | ADD_OVERWRITE);
        bool success = true;
        (void)store.FlushComponents(success);
        if (!success)
        {
            CLog::WarningArgs("A calendar did not take %s as the other kind of item; %s stays as it was.", created,
                              uid);
            (void)store.DeleteComponent(created, nullptr, true, false);
            ++result.failed;
            continue;
        }
        // Only the calendars that took the new item give up the old one; a read-only calendar
        // keeps its copy.
        for (CCalendarHandler* handler : writable)
            (void)store.DeleteComponent(uid, handler, true, false);
        ++result.changed;
    }
    bool last = true;
    (void)store.FlushComponents(last);
    // This last flush writes the items changed in place and the pending deletions. A refusal is
    // only logged and leaves the counts as they are.
    written = written && last;
    if (!written)
        CLog::Warning("A calendar refused to write some of the changed items.");
    return result;
}

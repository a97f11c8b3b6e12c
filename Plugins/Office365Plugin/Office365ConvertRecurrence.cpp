// COffice365Convert: Graph's "recurrence" (pattern and range) against one RRULE.
#include <cstdlib>

#include "Plugins/Common/API.h"
#include "Plugins/Common/PluginHandler.h"
#include "Plugins/Office365Plugin/Office365Convert.h"
#include "Plugins/Office365Plugin/Office365Timezone.h"

namespace
{
// Graph's day names in libical's order: position 0 is weekday 1 (Sunday).
const char* const c_Days[] = {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"};
const char* const c_Indexes[] = {"first", "second", "third", "fourth", "fifth"};

// libical's weekday (1 Sunday to 7 Saturday) of a day name; 0 for anything else.
int DayNumber(const wxString& name)
{
    for (int i = 0; i < 7; ++i)
        if (name == c_Days[i])
            return i + 1;
    return 0;
}

// A weekday moved by the shift, 1 to 7.
int Shifted(int day, int shift)
{
    return ((day + shift + 6) % 7 + 7) % 7 + 1;
}

short EncodeDay(int weekday, int position)
{
    const int value = std::abs(position) * 8 + weekday;
    return static_cast<short>(position < 0 ? -value : value);
}

// The component's reference date: DUE for a task, DTSTART otherwise.
icaltimetype Reference(icalcomponent* component)
{
    return COffice365Convert::GetTime(component, icalcomponent_isa(component) == ICAL_VTODO_COMPONENT
                                                     ? ICAL_DUE_PROPERTY
                                                     : ICAL_DTSTART_PROPERTY);
}

// Graph's end date includes its last day. An UNTIL date under a start with a time of day would
// end the series before that day's occurrence, so such a start gets the last second of the day
// in the pattern's zone, in UTC.
icaltimetype EndOfDay(icaltimetype until, const icaltimetype& reference, const wxString& patternZone)
{
    if (icaltime_is_null_time(until) || reference.is_date || icaltime_is_null_time(reference))
        return until;
    until.is_date = 0;
    until.hour = 23;
    until.minute = 59;
    until.second = 59;
    icaltimezone* utc = icaltimezone_get_utc_timezone();
    const wxString id = patternZone == "UTC" ? wxString() : COffice365Timezone::GetIcalTimeZoneName(patternZone);
    icaltimezone* zone = id.IsEmpty() ? nullptr : Toskavelin_FindTimeZone(id);
    until.zone = zone ? zone : utc;
    return icaltime_convert_to_zone(until, utc);
}

int Clamp(int difference)
{
    if (difference > 1)
        return -1;
    if (difference < -1)
        return 1;
    return difference;
}
}   // namespace

int COffice365Convert::DayShift(const icaltimetype& reference, const wxString& zoneName)
{
    if (reference.is_date || icaltime_is_null_time(reference))
        return 0;
    const icaltimetype there = COffice365Timezone::ConvertToZone(reference, zoneName, nullptr);
    return Clamp(there.day - reference.day);
}

void COffice365Convert::ReadRecurrence(const CJSONValue& recurrence, icalcomponent* component, CPluginHandler* handler,
                                       const wxString& configuredZone)
{
    icalrecurrencetype rule;
    icalrecurrencetype_clear(&rule);
    wxString patternZone = "UTC";

    const CJSONValue range = recurrence["range"];
    if (recurrence.HasMember("range"))
    {
        if (range.HasMember("recurrenceTimeZone"))
            patternZone = range.StringMember("recurrenceTimeZone");
        const wxString type = range.StringMember("type");
        if (type == "endDate")
            rule.until = EndOfDay(ParseTime(range["endDate"].AsText(), true, handler, configuredZone, configuredZone),
                                  Reference(component), patternZone);
        else if (type == "numbered")
            rule.count = static_cast<int>(range["numberOfOccurrences"].AsInteger());
    }

    if (recurrence.HasMember("pattern"))
    {
        const CJSONValue pattern = recurrence["pattern"];
        // The pattern counts its days in its own zone; the start's own day may differ there.
        const int shift = -DayShift(Reference(component), patternZone);
        const CJSONValue days = pattern["daysOfWeek"];
        const wxString type = pattern.StringMember("type");
        if (type == "daily")
            rule.freq = ICAL_DAILY_RECURRENCE;
        else if (type == "weekly")
        {
            rule.freq = ICAL_WEEKLY_RECURRENCE;
            size_t at = 0;
            for (size_t i = 0; i < days.Size() && at + 1 < ICAL_BY_DAY_SIZE; ++i)
                if (const int day = DayNumber(days.Item(i).AsText()))
                    rule.by_day[at++] = EncodeDay(Shifted(day, shift), 0);
        }
        else if (type == "relativeMonthly")
        {
            rule.freq = ICAL_MONTHLY_RECURRENCE;
            const wxString index = pattern.StringMember("index");
            int ordinal = index == "last" ? -1 : 0;
            for (int i = 0; i < 5; ++i)
                if (index == c_Indexes[i])
                    ordinal = i + 1;
            const int day = days.Size() > 0 ? DayNumber(days.Item(days.Size() - 1).AsText()) : 0;
            if (day)
                rule.by_day[0] = EncodeDay(Shifted(day, shift), ordinal);
        }
        else if (type == "absoluteMonthly")
            rule.freq = ICAL_MONTHLY_RECURRENCE;
        else if (type == "absoluteYearly")
            rule.freq = ICAL_YEARLY_RECURRENCE;
        else
            Log(handler, 1, wxString::Format("Unknown recurrence type: %s", pattern["type"].AsText()));
        if (pattern.HasMember("interval"))
        {
            const long long interval = pattern["interval"].AsInteger(1);
            rule.interval = static_cast<short>(interval >= 1 && interval <= 1000 ? interval : 1);
        }
    }

    if (rule.freq != ICAL_NO_RECURRENCE)
        icalcomponent_add_property(component, icalproperty_new_rrule(rule));
}

void COffice365Convert::CreateRecurrence(CJSONValue& event, icalcomponent* component, const wxString& zoneName)
{
    icalproperty* property = component ? icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY) : nullptr;
    if (!property)
        return;
    const icalrecurrencetype rule = icalproperty_get_rrule(property);
    const icaltimetype reference = Reference(component);
    const int shift = DayShift(reference, zoneName);
    // The start's date where the pattern is counted.
    const icaltimetype local =
        reference.is_date ? reference : COffice365Timezone::ConvertToZone(reference, zoneName, nullptr);
    const bool hasDays = rule.by_day[0] != ICAL_RECURRENCE_ARRAY_MAX;
    auto dayName = [shift](short encoded)
    { return wxString(c_Days[Shifted(icalrecurrencetype_day_day_of_week(encoded), shift) - 1]); };

    CJSONValue pattern = CJSONValue::NewObject();
    pattern.SetMember("interval", static_cast<int>(rule.interval));
    switch (rule.freq)
    {
    case ICAL_DAILY_RECURRENCE: pattern.SetMember("type", "daily"); break;
    case ICAL_WEEKLY_RECURRENCE:
    {
        pattern.SetMember("type", "weekly");
        CJSONValue days = CJSONValue::NewArray();
        for (int i = 0; i < ICAL_BY_DAY_SIZE && rule.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
            days.Append(dayName(rule.by_day[i]));
        pattern.SetMember("daysOfWeek", days);
        break;
    }
    case ICAL_MONTHLY_RECURRENCE:
        if (hasDays)
        {
            pattern.SetMember("type", "relativeMonthly");
            const int ordinal = icalrecurrencetype_day_position(rule.by_day[0]);
            if (ordinal == -1)
                pattern.SetMember("index", "last");
            else if (ordinal >= 1 && ordinal <= 5)
                pattern.SetMember("index", c_Indexes[ordinal - 1]);
            CJSONValue days = CJSONValue::NewArray();
            days.Append(dayName(rule.by_day[0]));
            pattern.SetMember("daysOfWeek", days);
        }
        else if (rule.by_month_day[0] == -1)
        {
            pattern.SetMember("type", "relativeMonthly");
            pattern.SetMember("index", "last");
        }
        else
        {
            pattern.SetMember("type", "absoluteMonthly");
            pattern.SetMember("month", local.month);
            pattern.SetMember("dayOfMonth", local.day);
        }
        break;
    case ICAL_YEARLY_RECURRENCE:
        pattern.SetMember("type", "absoluteYearly");
        pattern.SetMember("month", local.month);
        pattern.SetMember("dayOfMonth", local.day);
        break;
    default: break;
    }

    CJSONValue range = CJSONValue::NewObject();
    range.SetMember("startDate", FormatTime(reference, zoneName).Left(10));
    range.SetMember("recurrenceTimeZone", zoneName);
    if (rule.count != 0)
    {
        range.SetMember("type", "numbered");
        range.SetMember("numberOfOccurrences", rule.count);
    }
    else if (icaltime_is_null_time(rule.until))
        range.SetMember("type", "noEnd");
    else
    {
        range.SetMember("type", "endDate");
        range.SetMember("endDate", FormatTime(rule.until, zoneName).Left(10));
    }

    CJSONValue recurrence = CJSONValue::NewObject();
    recurrence.SetMember("pattern", pattern);
    recurrence.SetMember("range", range);
    event.SetMember("recurrence", recurrence);
}

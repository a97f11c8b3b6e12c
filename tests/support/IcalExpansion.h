#pragma once
// What libical's own recurrence iterator says a calendar holds: every occurrence of every event
// between two moments, with exceptions (EXDATE), added dates (RDATE) and moved occurrences
// (RECURRENCE-ID) applied as RFC 5545 says, each as a moment. The day query is compared with it
// (tests and the store benchmark); header-only so both can use it.
#include <algorithm>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <libical/ical.h>

struct ExpectedOccurrence
{
    std::string uid;       // as the store keys it: an override's is its series' UID and its RECURRENCE-ID
    long long start = 0;   // milliseconds since 1970
    long long end = 0;
};

class CIcalExpansion
{
public:
    // Every occurrence of the events of the calendar (a VCALENDAR, or a root holding several)
    // that starts before `to` and ends after `from` (or starts at it), in milliseconds.
    static std::vector<ExpectedOccurrence> Expand(icalcomponent* root, long long from, long long to)
    {
        std::vector<icalcomponent*> events;
        Collect(root, events);
        // The moved occurrences of each series, by moment, and by the date each names (a series
        // of dates matches its overrides by date, whatever clock the RECURRENCE-ID is on).
        std::map<std::string, std::set<long long>> moved;
        std::map<std::string, std::set<int>> movedDates;
        for (icalcomponent* event : events)
        {
            icalproperty* rid = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY);
            if (rid)
            {
                const icaltimetype named = ValueOf(rid, event);
                moved[Uid(event)].insert(Moment(named));
                movedDates[Uid(event)].insert(DateKey(named));
            }
        }
        std::vector<ExpectedOccurrence> result;
        for (icalcomponent* event : events)
        {
            const icaltimetype start = StartOf(event);
            if (icaltime_is_null_time(start))
                continue;
            const icaltimetype end = EndOf(event, start);
            icalproperty* rid = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY);
            if (rid)
            {
                const char* text = icalproperty_get_value_as_string(rid);
                Add(result, Uid(event) + (text ? text : ""), start, end, start, from, to);
                continue;
            }
            const std::string uid = Uid(event);
            const std::set<long long>& movedHere = moved[uid];
            const std::set<int>& movedDatesHere = movedDates[uid];
            std::vector<icaltimetype> starts;
            icalproperty* rrule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
            if (rrule)
            {
                const icalrecurrencetype rule = icalproperty_get_rrule(rrule);
                icalrecur_iterator* iterator = icalrecur_iterator_new(rule, start);
                const eStart moved = iterator ? StartNear(iterator, rule, start, end, from) : START_KEPT;
                if (moved != START_KEPT && moved != START_MOVED)
                {
                    // Ended before the range, or refused: then from the first start after all.
                    icalrecur_iterator_free(iterator);
                    iterator = moved == START_REFUSED ? icalrecur_iterator_new(rule, start) : nullptr;
                }
                for (int n = 0; iterator && n < 200000; ++n)
                {
                    const icaltimetype next = icalrecur_iterator_next(iterator);
                    if (icaltime_is_null_time(next) || Moment(next) >= to)
                        break;
                    starts.push_back(next);
                }
                if (iterator)
                    icalrecur_iterator_free(iterator);
            }
            else
                starts.push_back(start);
            std::vector<std::pair<icaltimetype, icaltimetype>> extra;   // RDATE: start, end (null: the event's length)
            for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY); p;
                 p = icalcomponent_get_next_property(event, ICAL_RDATE_PROPERTY))
            {
                const icaldatetimeperiodtype value = icalproperty_get_rdate(p);
                icaltimetype time = icaltime_is_null_time(value.time) ? value.period.start : value.time;
                if (!time.is_date && !time.zone)
                    time.zone = ZoneOf(p, event);
                icaltimetype periodEnd = icaltime_null_time();
                if (icaltime_is_null_time(value.time))
                {
                    if (!icaltime_is_null_time(value.period.end))
                    {
                        periodEnd = value.period.end;
                        if (!periodEnd.zone)
                            periodEnd.zone = time.zone;
                    }
                    else
                        periodEnd = icaltime_add(time, value.period.duration);
                }
                extra.push_back({time, periodEnd});
            }
            std::set<long long> seen;
            auto take = [&](const icaltimetype& occurrence, const icaltimetype& givenEnd) {
                const long long moment = Moment(occurrence);
                if (!seen.insert(moment).second || IsExcepted(event, occurrence) ||
                    (occurrence.is_date ? movedDatesHere.count(DateKey(occurrence)) : movedHere.count(moment)))
                    return;
                Add(result, uid, occurrence, givenEnd, start, from, to, &end);
            };
            for (const icaltimetype& occurrence : starts)
                take(occurrence, icaltime_null_time());
            for (const auto& [time, periodEnd] : extra)
                take(time, periodEnd);
        }
        return result;
    }

    // The moment of a libical time: a date at local midnight, a floating time on the local clock.
    static long long Moment(icaltimetype time)
    {
        if (time.is_date || !time.zone)
        {
            struct tm local = {};
            local.tm_year = time.year - 1900;
            local.tm_mon = time.month - 1;
            local.tm_mday = time.day;
            local.tm_hour = time.is_date ? 0 : time.hour;
            local.tm_min = time.is_date ? 0 : time.minute;
            local.tm_sec = time.is_date ? 0 : time.second;
            local.tm_isdst = -1;
            return static_cast<long long>(mktime(&local)) * 1000;
        }
        return static_cast<long long>(icaltime_as_timet_with_zone(time, RulesFor(time))) * 1000;
    }

private:
    // The zone whose rules give a zoned time's moment: a calendar's VTIMEZONE for a name of the
    // system's tz database holds for dates from its first onset on, the system's zone before.
    static const icaltimezone* RulesFor(const icaltimetype& time)
    {
        icaltimezone* zone = const_cast<icaltimezone*>(time.zone);
        const char* tzid = icaltimezone_get_tzid(zone);
        icaltimezone* system = tzid ? icaltimezone_get_builtin_timezone(tzid) : nullptr;
        icalcomponent* vtimezone = system && system != zone ? icaltimezone_get_component(zone) : nullptr;
        if (!vtimezone)
            return zone;
        icaltimetype clock = time;
        clock.zone = nullptr;
        for (icalcomponent* observance = icalcomponent_get_first_component(vtimezone, ICAL_ANY_COMPONENT);
             observance; observance = icalcomponent_get_next_component(vtimezone, ICAL_ANY_COMPONENT))
        {
            // An onset's DTSTART is on the clock before it, as the time's own clock is.
            icalproperty* start = icalcomponent_get_first_property(observance, ICAL_DTSTART_PROPERTY);
            if (start && icaltime_compare(clock, icalproperty_get_dtstart(start)) >= 0)
                return zone;
        }
        return system;
    }

    // Moves the iterator on to the first occurrence that may still touch `from`, as libical
    // allows for a rule without COUNT once that moment lies after the first start: a day more
    // than the event lasts before `from`, so no clock change nor whole day can hide one.
    enum eStart
    {
        START_KEPT,      // the first start is near enough, or the rule counts its occurrences
        START_MOVED,
        START_ENDED,     // the rule ends before that moment: none of its occurrences touches the range
        START_REFUSED,   // libical would not move it
    };
    static eStart StartNear(icalrecur_iterator* iterator, const icalrecurrencetype& rule, const icaltimetype& start,
                          const icaltimetype& end, long long from)
    {
        const long long c_Day = 86400000LL;
        const long long first = Moment(start);
        const long long near = from - std::max(0LL, Moment(end) - first) - c_Day;
        if (rule.count != 0 || near <= first)
            return START_KEPT;
        icaltimetype moment;
        const time_t seconds = static_cast<time_t>(near / 1000);
        if (start.is_date || !start.zone)
        {
            struct tm local = {};
            localtime_r(&seconds, &local);
            moment = start;
            moment.year = local.tm_year + 1900;
            moment.month = local.tm_mon + 1;
            moment.day = local.tm_mday;
            if (!start.is_date)
            {
                moment.hour = local.tm_hour;
                moment.minute = local.tm_min;
                moment.second = local.tm_sec;
            }
        }
        else
            moment = icaltime_from_timet_with_zone(seconds, 0, const_cast<icaltimezone*>(start.zone));
        if (!icaltime_is_null_time(rule.until) && icaltime_compare(moment, rule.until) > 0)
            return START_ENDED;
        return icalrecur_iterator_set_start(iterator, moment) ? START_MOVED : START_REFUSED;
    }

    static void Collect(icalcomponent* parent, std::vector<icalcomponent*>& events)
    {
        for (icalcomponent* child = icalcomponent_get_first_component(parent, ICAL_ANY_COMPONENT); child;
             child = icalcomponent_get_next_component(parent, ICAL_ANY_COMPONENT))
        {
            const icalcomponent_kind kind = icalcomponent_isa(child);
            if (kind == ICAL_VEVENT_COMPONENT)
                events.push_back(child);
            else if (kind == ICAL_VCALENDAR_COMPONENT)
                Collect(child, events);
        }
    }

    static int DateKey(const icaltimetype& time) { return time.year * 10000 + time.month * 100 + time.day; }

    static std::string Uid(icalcomponent* event)
    {
        const char* uid = icalcomponent_get_uid(event);
        return uid ? uid : "";
    }

    static icaltimezone* ZoneOf(icalproperty* property, icalcomponent* event)
    {
        icalparameter* tzid = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
        if (!tzid)
            return nullptr;
        const char* name = icalparameter_get_tzid(tzid);
        for (icalcomponent* parent = icalcomponent_get_parent(event); parent; parent = icalcomponent_get_parent(parent))
        {
            if (icaltimezone* zone = icalcomponent_get_timezone(parent, name))
                return zone;
        }
        return icaltimezone_get_builtin_timezone(name);
    }

    static icaltimetype ValueOf(icalproperty* property, icalcomponent* event)
    {
        icalvalue* value = icalproperty_get_value(property);
        if (!value)
            return icaltime_null_time();
        icaltimetype time = icalvalue_get_datetime(value);
        if (!time.is_date && !time.zone)
            time.zone = ZoneOf(property, event);
        return time;
    }

    static icaltimetype StartOf(icalcomponent* event)
    {
        icalproperty* property = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
        return property ? ValueOf(property, event) : icaltime_null_time();
    }

    static icaltimetype EndOf(icalcomponent* event, const icaltimetype& start)
    {
        if (icalproperty* property = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY))
            return ValueOf(property, event);
        if (icalproperty* property = icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY))
            return icaltime_add(start, icalproperty_get_duration(property));
        icaltimetype end = start;
        if (start.is_date)
            icaltime_adjust(&end, 1, 0, 0, 0);
        return end;
    }

    static bool IsExcepted(icalcomponent* event, const icaltimetype& occurrence)
    {
        for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY); p;
             p = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY))
        {
            const icaltimetype excepted = ValueOf(p, event);
            if (excepted.is_date || occurrence.is_date)
            {
                // A date excepts the occurrence of that date on the series' own clock.
                if (excepted.year == occurrence.year && excepted.month == occurrence.month &&
                    excepted.day == occurrence.day && excepted.is_date)
                    return true;
                if (!excepted.is_date && occurrence.is_date && excepted.year == occurrence.year &&
                    excepted.month == occurrence.month && excepted.day == occurrence.day)
                    return true;
                continue;
            }
            if (Moment(excepted) == Moment(occurrence))
                return true;
        }
        return false;
    }

    // The occurrence from `occurrence` lasting as the event does (or to givenEnd), when it
    // touches [from, to).
    static void Add(std::vector<ExpectedOccurrence>& result, const std::string& uid, const icaltimetype& occurrence,
                    const icaltimetype& givenEnd, const icaltimetype& first, long long from, long long to,
                    const icaltimetype* eventEnd = nullptr)
    {
        ExpectedOccurrence entry;
        entry.uid = uid;
        entry.start = Moment(occurrence);
        if (!icaltime_is_null_time(givenEnd))
            entry.end = Moment(givenEnd);
        else if (eventEnd && occurrence.is_date)
        {
            // Whole days: as many calendar days as the first occurrence.
            const long long c_Day = 86400000LL;
            icaltimetype end = occurrence;
            icaltime_adjust(&end, static_cast<int>((Moment(*eventEnd) - Moment(first) + c_Day / 2) / c_Day), 0, 0, 0);
            entry.end = Moment(end);
        }
        else if (eventEnd)
            entry.end = entry.start + (Moment(*eventEnd) - Moment(first));
        else
            entry.end = Moment(EndOrStart(givenEnd, occurrence));
        if (entry.end < entry.start)
            entry.end = entry.start;
        if (entry.start < to && (entry.end > from || entry.start == from))
            result.push_back(entry);
    }

    static icaltimetype EndOrStart(const icaltimetype& end, const icaltimetype& start)
    {
        return icaltime_is_null_time(end) ? start : end;
    }
};

// ---- The day query beside the iterator ---------------------------------------------------
#include <wx/datetime.h>

#include "Application/Model/CalendarManager.h"

struct MonthAgreement
{
    int entries = 0;     // distinct (day, item) entries of either side
    int agreeing = 0;    // entries both sides have, with the store's start among the iterator's
    std::vector<std::string> differences;   // the first few that do not agree, described
};

// Days asked of the store one by one (events, no filter), beside the occurrences of the
// iterator on the same calendar, shown on the computer's local clock: `count` days from a local
// date; `shownDays` gets the days that show anything.
inline MonthAgreement CompareDays(CCalendarManager& store, icalcomponent* root, const wxDateTime& first, int count,
                                  std::vector<std::string>* shownDays = nullptr)
{
    std::vector<wxDateTime> days;
    wxDateTime day = first;
    for (int i = 0; i <= count; ++i, day += wxDateSpan::Day())
        days.push_back(day);
    const std::vector<ExpectedOccurrence> expected =
        CIcalExpansion::Expand(root, days.front().GetValue().GetValue(), days.back().GetValue().GetValue());
    MonthAgreement result;
    auto note = [&result](const std::string& text) {
        if (result.differences.size() < 20)
            result.differences.push_back(text);
    };
    for (size_t i = 0; i + 1 < days.size(); ++i)
    {
        const long long from = days[i].GetValue().GetValue();
        const long long to = days[i + 1].GetValue().GetValue();
        std::map<std::string, std::set<long long>> wanted;
        for (const ExpectedOccurrence& occurrence : expected)
        {
            if (occurrence.start < to && (occurrence.end > from || occurrence.start == from))
                wanted[occurrence.uid].insert(occurrence.start);
        }
        CComponentArray found;
        (void)store.GetComponent(found, days[i], COMPONENT_QUERY_EVENTS, nullptr);
        const std::string date = days[i].FormatISODate().ToStdString();
        if (shownDays && !found.empty())
            shownDays->push_back(date);
        std::set<std::string> shown;
        for (CalendarComponent* component : found)
        {
            const std::string uid = icalcomponent_get_uid(component->component);
            shown.insert(uid);
            ++result.entries;
            auto want = wanted.find(uid);
            const long long start = component->movedStart.IsValid() ? component->movedStart.GetValue().GetValue() : 0;
            if (want == wanted.end())
                note(date + " shows " + uid + " at " + component->movedStart.FormatISOCombined(' ').ToStdString() +
                     ", the iterator has no occurrence");
            else if (!want->second.count(start))
                note(date + " shows " + uid + " at " + component->movedStart.FormatISOCombined(' ').ToStdString() +
                     ", the iterator at " +
                     wxDateTime(wxLongLong(*want->second.begin())).FormatISOCombined(' ').ToStdString());
            else
                ++result.agreeing;
        }
        for (const auto& [uid, starts] : wanted)
        {
            if (shown.count(uid))
                continue;
            ++result.entries;
            note(date + " lacks " + uid + " at " +
                 wxDateTime(wxLongLong(*starts.begin())).FormatISOCombined(' ').ToStdString());
        }
    }
    return result;
}

// The 42 days of the month view of a month, from the Monday on or before its first day.
inline MonthAgreement CompareMonthView(CCalendarManager& store, icalcomponent* root, int year, int month)
{
    wxDateTime first(1, static_cast<wxDateTime::Month>(month - 1), year);
    while (first.GetWeekDay() != wxDateTime::Mon)
        first -= wxDateSpan::Day();
    return CompareDays(store, root, first, 42);
}

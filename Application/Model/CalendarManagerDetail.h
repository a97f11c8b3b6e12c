#pragma once
// Helpers the files of the component store (CalendarManager*.cpp) share: small tests of an
// item's kind and rule, the date arithmetic of series and the day numbers of the day query.
// Only those files include this header.

#include <algorithm>

#include <libical/ical.h>
#include <wx/datetime.h>

#include "Application/Model/CalendarComponent.h"
#include "Application/Model/Util.h"

namespace CalendarManagerDetail
{
// ---- Kinds and rules (CalendarManagerRecurrence.cpp) ------------------------------------
bool IsEvent(icalcomponent* component);
bool IsTask(icalcomponent* component);
// The item's RRULE with an interval of at least 1; false when it has none.
bool GetRule(icalcomponent* component, icalrecurrencetype& rule);
int Interval(const icalrecurrencetype& rule);
bool HasByDay(const icalrecurrencetype& rule);
// The weekday (0 = Sunday) of a BYDAY entry.
int WeekdayOf(short entry);
// Whether BYDAY holds exactly Monday to Friday without positions (the working-day rules).
bool IsWorkingDaySet(const icalrecurrencetype& rule);
wxDateTime PlusDays(const wxDateTime& date, int days);
void WeeklyAnchor(icalcomponent* component, const wxDateTime& dtComponentStart, int& adjust, int& base);
unsigned char WeeklyHits(const icalrecurrencetype& rule, int adjust);

// ---- Day numbers and the day sieve -------------------------------------------------------
// The local date of a Tm as a day number.
inline int DayNumber(const wxDateTime::Tm& tm)
{
    return CUtil::GetTruncatedJDN(tm.mday, tm.mon, tm.year);
}

// A local date as one number that orders like the date.
inline int DayKey(const wxDateTime& date)
{
    const wxDateTime::Tm tm = date.GetTm();
    return tm.year * 10000 + (tm.mon + 1) * 100 + tm.mday;
}

// Whether the day sieve lets an occurrence touch the day (CCalendarManager::PassesDaySieve).
inline bool SieveAllows(const OccurrenceData& data, int weekday, int monthDay, int dayNumber)
{
    if (!data.sieve)
        return true;
    if (!(data.weekdays & (1u << weekday)) || !(data.monthDays & (1u << monthDay)))
        return false;
    if (dayNumber < data.startDay)
        return true;
    if (data.weekStep > 1 && ((dayNumber - data.startDay) / 7) % data.weekStep != 0)
        return false;
    return data.dailyStep <= 0 || (dayNumber - data.startDay) % data.dailyStep == 0;
}

inline bool Contains(const CHandlerArray& handlers, const CCalendarHandler* handler)
{
    return std::find(handlers.begin(), handlers.end(), handler) != handlers.end();
}
}   // namespace CalendarManagerDetail

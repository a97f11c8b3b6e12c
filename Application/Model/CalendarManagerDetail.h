#pragma once
// Helpers the files of the component store (CalendarManager*.cpp) share: small tests of an
// item's kind and rule, category texts and sort buckets, the date arithmetic of series, the
// day numbers of the day query and fetching records and trees ahead from memory.
// Only those files include this header.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <libical/ical.h>
#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/string.h>

#include "Application/Core/BorrowedVector.h"
#include "Application/Model/CalendarComponent.h"
#include "Application/Model/LocalTime.h"
#include "Application/Model/Util.h"

class CItemProperties;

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
// The first BYSETPOS entry (ICAL_RECURRENCE_ARRAY_MAX when the rule has none).
short FirstSetPos(const icalrecurrencetype& rule);
void WeeklyAnchor(icalcomponent* component, const wxDateTime& dtComponentStart, int& adjust, int& base);
unsigned char WeeklyHits(const icalrecurrencetype& rule, int adjust);
// A date or date-time property's value as written, without looking its TZID up; a null time
// when absent.
icaltimetype StoredTime(icalcomponent* component, icalproperty_kind kind);
// A date or date-time value of a property with the zone its TZID names (or UTC) attached.
bool ZonedValue(icalproperty* property, icaltimetype& time);

// The nearest occurrence of a weekly series as CalculateNearestDate finds it (both dates
// valid), asked for many days in turn: how the series counts its weekdays is worked out once,
// and the days of an aligned week once for each week asked about.
class CWeeklyNearest
{
public:
    CWeeklyNearest(icalcomponent* component, const icalrecurrencetype& rule, const wxDateTime& dtComponentStart);
    wxDateTime Nearest(const wxDateTime& dtGetStart);

private:
    wxDateTime m_Start;
    int m_Interval = 1;
    int m_Base = 0;
    unsigned char m_Hits = 0;
    bool m_HaveWeek = false;   // the fields below are those of the week of m_Steps
    int m_Steps = 0;
    wxDateTime m_Aligned;
    int m_Weekday = 0;
    wxDateTime m_Days[7];
    bool m_Known[7] = {};
};

// ---- Day numbers and the day sieve -------------------------------------------------------
// The local date of a Tm as a day number.
inline int DayNumber(const wxDateTime::Tm& tm)
{
    return CUtil::GetTruncatedJDN(tm.mday, tm.mon, tm.year);
}

// A local date as one number that orders like the date.
inline int DayKey(const wxDateTime& date)
{
    const wxDateTime::Tm tm = CLocalTime::Fields(date);
    return tm.year * 10000 + (tm.mon + 1) * 100 + tm.mday;
}

// Whether the day sieve lets an occurrence touch the day (CCalendarManager::PassesDaySieve).
template <typename Sieve> bool SieveStepAllows(const Sieve& data, int dayNumber)
{
    if (dayNumber < data.startDay)
        return true;
    if (data.weekStep > 1 && ((dayNumber - data.startDay) / 7) % data.weekStep != 0)
        return false;
    return data.dailyStep <= 0 || (dayNumber - data.startDay) % data.dailyStep == 0;
}

// The masks and the steps of a sieve: both of OccurrenceData, or the day query's copies
// (EverydayScan and EverydayPass).
template <typename Masks, typename Steps>
bool SieveAllows(const Masks& masks, const Steps& steps, int weekday, int monthDay, int dayNumber)
{
    if (!masks.sieve)
        return true;
    if (!(masks.weekdays & (1u << weekday)) || !(masks.monthDays & (1u << monthDay)))
        return false;
    if (!masks.slack)
        return SieveStepAllows(steps, dayNumber);
    // The masks are widened by a day either side already.
    return SieveStepAllows(steps, dayNumber - 1) || SieveStepAllows(steps, dayNumber) ||
           SieveStepAllows(steps, dayNumber + 1);
}

// ---- A series on its own clock (CalendarManagerSeriesClock.cpp) -------------------------
// Fills the series fields of the data (own clock, start on that clock, exceptions, added
// dates, last occurrence) from the component; data.start, end, allDay, task and rule are set.
void FillSeries(OccurrenceData& data, icalcomponent* component, icaltimezone* shownZone);
// Gives the data its RRULE (an interval below 1 taken as 1): the rule, its frequency and
// interval, and what the day arithmetic copies of it.
void TakeRule(OccurrenceData& data, icalrecurrencetype rule);
// Whether the shown date of the component's start moves against its own date as the clocks
// change over the year (a series on another zone's clock near midnight).
bool ShownDateMayShift(icalcomponent* component, icaltimezone* shownZone);
// The shown start of the occurrence on a day (day number) of the series' clock.
// pKnownOffset: the offset from UTC (seconds) of the series' zone on that day, when the caller
// knows it already (a series on another zone's clock shown in the local zone).
wxDateTime SeriesOccurrence(const OccurrenceData& data, int dayNumber, const int* pKnownOffset = nullptr);
// The offset from UTC (seconds) of the series' zone at a clock time of a day of its clock.
int SeriesZoneOffset(const OccurrenceData& data, int dayNumber, long long clockMs);
// A shown date-time as a day number and clock (milliseconds) on the series' clock.
void ToSeriesClock(const OccurrenceData& data, const wxDateTime& shown, int& dayNumber, long long& clockMs);
// The query day fields of a day number (midnight left unset).
QueryDay QueryDayOf(int dayNumber);
// Whether the occurrence on that day of the series' clock is an exception.
bool IsExceptionDay(const OccurrenceData& data, int dayNumber);
// Whether an occurrence from start to end shows in the range (an event ending at the range's
// start does not; a task due then does; a zero-length item at the start does).
inline bool Touches(bool task, const wxDateTime& start, const wxDateTime& end, const wxDateTime& rangeStart,
                    const wxDateTime& rangeEnd)
{
    if (!(rangeEnd > start))
        return false;
    if (start == rangeStart)
        return true;
    return task ? !(rangeStart > end) : rangeStart < end;
}

// ---- Categories and ordering (CalendarManagerFilter.cpp) --------------------------------
// The texts of the CATEGORIES properties that have a value, in property order; empty texts
// are skipped.
wxArrayString CollectCategories(icalcomponent* component, const CItemProperties* properties = nullptr);
// A number shared by every item with the same category texts in the same order (0: none),
// so a query decides its filter once per calendar and category list. The texts hold no
// character 0 (CollectCategories gives such texts).
int CategoryClass(const wxArrayString& categories);
// The one copy of a text that every item with that text shares; copies stay until the
// program ends.
const wxString* SharedText(const wxString& text);
// An item's brief text (CUtil::GetBriefText(summary, description, false, true)) in lower case,
// shared as SharedText shares it, and the prefix of the lowered text (MakeTextPrefix).
struct SharedBrief
{
    const wxString* lower = nullptr;
    TextPrefix prefix;
};
SharedBrief ShareBriefText(icalproperty* summary, icalproperty* description);
// Lets go of what ShareBriefText keeps for the summaries it saw (a flush, when the items
// staged before it are stored); the shared texts stay.
void ForgetBriefTexts();
// How many summaries ShareBriefText keeps what it worked out for.
size_t KeptBriefTexts();
// The buckets of an event with these shown times (GetSortedPositions). knownStartTm: the
// fields of a valid start when the caller has them already.
void SortedPositions(icalcomponent* component, icaltimezone* shownZone, wxDateTime start, wxDateTime end,
                     const CItemProperties& properties, int* startIndex, int* endIndex,
                     const wxDateTime::Tm* knownStartTm = nullptr);

// ---- Day arithmetic of series (CalendarManagerOccurrence.cpp) ----------------------------
// The nearest occurrence (CalculateNearestDate's rules) of the series for a day of its clock,
// as a day number; false when a monthly rule finds no month.
bool NearestSeriesDay(const OccurrenceData& data, const QueryDay& day, int& found);

// ---- Fetching ahead ----------------------------------------------------------------------
// Asks for the object's memory ahead of its use (a prefetch never faults, whatever lies there).
inline void PrefetchBytes(const void* address, size_t bytes)
{
    const uintptr_t first = reinterpret_cast<uintptr_t>(address) & ~uintptr_t(63);
    const uintptr_t last = reinterpret_cast<uintptr_t>(address) + bytes - 1;
    for (uintptr_t line = first; line <= last; line += 64)
        __builtin_prefetch(reinterpret_cast<const void*>(line));
}

// An item's tree is made (parsed or copied) in one go: its nodes usually lie in the memory
// right after the item's own node, in the order they were made, and take about this much.
// Fetching that memory at once lets a walk over the tree wait for the lines together instead
// of one list link after the other.
inline void PrefetchItemTree(const icalcomponent* item)
{
    const size_t c_ItemBytesAhead = 4096;
    PrefetchBytes(item, c_ItemBytesAhead);
}

inline bool Contains(const CHandlerArray& handlers, const CCalendarHandler* handler)
{
    return std::find(handlers.begin(), handlers.end(), handler) != handlers.end();
}
}   // namespace CalendarManagerDetail

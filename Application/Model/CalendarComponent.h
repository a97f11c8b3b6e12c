#pragma once
// The records of the component store: one stored or staged item (CalendarComponent) with its
// computed alarms and the data the day query reads, the filter an item asks the store with,
// and the flags of a staged change. The store (CCalendarManager) owns the records; see
// CalendarManager.h for the ownership of their iCalendar data and the staging lock.

#include <algorithm>
#include <climits>
#include <memory>
#include <unordered_map>
#include <vector>

#include <libical/ical.h>
#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/string.h>

#include "Application/Core/RecordPool.h"
#include "Application/Core/TextPrefix.h"
#include "Application/Model/CalendarHandler.h"
#include "Application/Model/ItemUid.h"

// Flags of a staged change (combined by OR); the flush applies them.
enum eAddFlags
{
    ADD_WRITE = 0x1,                // write the item to every writable calendar of its list
    ADD_OVERWRITE = 0x2,            // this copy and its calendar list win whatever the timestamps
    ADD_DELETE = 0x4,               // delete the item from the calendars of its list (all when empty)
    ADD_MOVE = 0x8,                 // move the stored item to the calendars of the list
    ADD_KEEP_CALENDARS = 0x10,      // with ADD_OVERWRITE: the stored calendar list stays
    ADD_DELETED_AT_SOURCE = 0x8000, // with ADD_DELETE: the calendar already deleted it
};

typedef std::vector<CCalendarHandler*> CHandlerArray;

// One computed alarm of an item.
struct CalendarComponentAlarm
{
    wxDateTime alarm;          // when it next rings; invalid when it will not ring any more
    int alarmDuration = 0;     // seconds from the occurrence start (a task's due); negative: before
    wxString strAudioFile;     // empty: the default sound
    bool bNoSound = false;
};
typedef std::vector<std::unique_ptr<CalendarComponentAlarm>> CCalendarComponentAlarmArray;

// The characters of a text, as a pass over many records reads them: a view, not a copy, so
// the text must stay as it is while the view is used.
struct TextView
{
    const wxChar* data = nullptr;
    size_t length = 0;
    static TextView Of(const wxString& text) { return {text.wx_str(), text.length()}; }
};

// What the task list reads of a task, taken once when the flush files the task (with its
// occurrence data, so it is made again whenever the task's data or calendars change). Nothing
// here depends on the clock: texts that count days from now are worked out when shown.
struct alignas(64) TaskData : CPooledObject
{
    static constexpr const char* c_PositionProperty = "X-TOSKAVELIN-TASK-POSITION";

    TaskData() = default;
    ~TaskData() { CRecordPool::Free(textChars, textBytes); }
    // Not copied: the views of its texts point into it.
    TaskData(const TaskData&) = delete;
    TaskData& operator=(const TaskData&) = delete;

    // What every build reads of every task comes first, in the first cache line.
    icalproperty_status status = static_cast<icalproperty_status>(0);   // the effective status
    int priority = 0;               // PRIORITY, 0 when none
    size_t uidHash = 0;             // std::hash of uid and of parent
    size_t parentHash = 0;
    wxDateTime due;                 // due of the current occurrence; invalid when none
    wxDateTime dueDay;              // midnight of its day; invalid when there is none
    wxDateTime start;               // start of the current occurrence (CalculateTaskStartTime)
    wxDateTime startDay;            // midnight of its day; invalid when there is none
    bool allDay = false;            // CTimeConverter::IsAllDay
    bool shownAllDay = false;       // with shownStart and shownEnd
    // The four texts every build reads, in the second line: a text object takes 48 bytes, so
    // the texts themselves would take four lines. Made by MakeViews once the texts are set;
    // they show copies of the characters, which lie together in the record pool, made just
    // after the data and so mostly in its memory page.
    alignas(64) TextView uidChars;
    TextView parentChars;
    TextView briefTextChars;
    TextView locationChars;
    wxString position;              // the custom position property's text, empty when none
    wxString uid;                   // UID
    wxString parent;                // the first RELATED-TO; empty when none
    wxString briefText;             // CUtil::GetBriefText(component, false, false)
    wxString location;              // LOCATION, empty when none
    icaltimezone* zone = nullptr;   // the display zone of its calendars
    wxDateTime shownStart;          // DTSTART and the due as stored, shown in the zone, and
    wxDateTime shownEnd;            // whether they are dates (CTimeConverter::GetStartAndEndTimes)
    wxChar* textChars = nullptr;    // the characters the views show (null when all are empty)
    size_t textBytes = 0;

    // The views of uid, parent, briefText and location; again after any of them changes.
    void MakeViews()
    {
        static const wxChar c_Empty[1] = {0};
        CRecordPool::Free(textChars, textBytes);
        const size_t count = uid.length() + parent.length() + briefText.length() + location.length();
        textBytes = count * sizeof(wxChar);
        textChars = count ? static_cast<wxChar*>(CRecordPool::Allocate(textBytes)) : nullptr;
        wxChar* next = textChars;
        const auto place = [&next](const wxString& text) {
            if (text.empty())
                return TextView{c_Empty, 0};
            const TextView view{next, text.length()};
            next = std::copy(text.wx_str(), text.wx_str() + text.length(), next);
            return view;
        };
        uidChars = place(uid);
        parentChars = place(parent);
        briefTextChars = place(briefText);
        locationChars = place(location);
    }
};

// What the manager's item list reads of every item, taken when the flush files it (the item's
// properties are then in the cache), so that a list of 100,000 items walks no item's
// properties again. The texts point into the item's own values, UTF-8 and never null ("" when
// absent): they live as long as the data the occurrence data was made for (madeFor), which a
// stored item never changes in place. Each text is the first of its kind that is not empty.
// The URL and attachment, which few items have, are only noted (CCalendarManager::ReadListLinks
// finds them): the facts fit in the occurrence data's last cache line.
struct ListFacts
{
    const char* uid = "";
    const char* parentUid = "";     // the first RELATED-TO: the parent task's UID
    const char* summary = "";
    const char* location = "";
    const char* description = "";
    wxDateTime stamp;               // DTSTAMP; invalid when none
    wxDateTime modified;            // LAST-MODIFIED; invalid when none
    wxDateTime completed;           // COMPLETED in the display zone; invalid when none
    icalproperty_class classValue : 16;   // 0: no CLASS
    unsigned char recurring = ICAL_NO_RECURRENCE;   // the RRULE's frequency
    unsigned char priority = 0;     // PRIORITY within 0 to 9
    unsigned char percents = 0;     // PERCENT-COMPLETE within 0 to 100
    unsigned char alarmCount = 0;   // VALARMs with a TRIGGER (at most 255 counted)
    bool hasUrl = false;            // a URL that is not empty
    bool hasAttachment = false;     // an ATTACH by URI

    ListFacts() : classValue(static_cast<icalproperty_class>(0)) {}
};

// What the day query reads from an item's data, taken once when the flush files the item:
// reading times from libical costs a zone lookup by name for every value. It starts a cache
// line, so its first two lines are the two the day query reads of every candidate. Made in
// the record pool (CRecordPoolAllocator), as the records and task data are.
struct alignas(64) OccurrenceData
{
    // The fields the day query reads for a candidate and the order of a day come first, in
    // the record's first two cache lines; the rest follows.
    wxDateTime start;          // DTSTART in the display zone; a task without start: its due
    wxDateTime end;            // DTEND (DUE for a task) likewise; invalid when there is none
    long long startClockMs = 0;      // local clock of the start: milliseconds since midnight
    wxDateTime startMidnight;        // local midnight of the start's day
    // CUtil::GetBriefText(component, false, true) in lower case, for the order of a day
    // (compared as CmpNoCase compares): its first bytes in a form that orders as texts, and the
    // text, shared by every item with the same text (never null once made).
    TextPrefix briefTextPrefix;
    const wxString* briefTextLower = nullptr;
    // The item's calendar when it has exactly one, else null. The occurrence data is made
    // again whenever the calendar list of a stored item changes.
    const CCalendarHandler* soleHandler = nullptr;
    // The zones a series on its own clock (see ownClock) is worked out in, and the length of
    // an occurrence: read for every such series and for one that reaches past midnight.
    icaltimezone* seriesZone = nullptr;   // with ownClock: the zone the series repeats in
    icaltimezone* shownZone = nullptr;    // the display zone; none: the computer's local time
    long long durationMs = 0;        // a timed item: end minus start
    int interval = 1;                // the rule's interval (at least 1), as in rule
    int startDayNumber = 0;          // local date of the start as a day number
    int allDayLength = 0;            // an all-day item: calendar days from start to end
    int spanDays = 0;                // days after its own start day that an occurrence reaches into
    int lastDay = INT_MAX;           // day number (series' clock) of the last occurrence; INT_MAX: endless
    int categoryClass = 0;     // the same for every item with the same categories (0: none)
    short minuteOfDay = 0;     // hour * 60 + minute of the local start
    signed char weeklyBase = -1;     // a weekly task: weekday (0 = Sunday) its steps count from
    unsigned char freq = ICAL_NO_RECURRENCE;   // the rule's frequency (icalrecurrencetype_frequency), as in rule
    bool allDay = false;
    bool task = false;
    bool hasStart = false;     // DTSTART is there (the order of a day needs it)
    bool recurring = false;    // has an RRULE property (CCalendarManager::IsRecurring)
    bool hasRule = false;      // the item has a rule with a value (freq and interval are its)
    bool hasExtraDates = false;   // extraDates is not empty
    // For working out the nearest occurrence of a daily, weekly, monthly or yearly series (not the
    // working-day rules) on day numbers (see CCalendarManager::CheckComponent with a
    // QueryDay): set only for those series.
    bool dayArithmetic = false;
    // A series repeats on its own clock: a zoned or UTC start on its zone's wall clock, a
    // floating or all-day one on the shown clock. Where the two clocks differ (ownClock) the
    // start fields are those of the series' clock, the day arithmetic runs on it and each
    // occurrence is then converted to the shown clock; otherwise they are the shown (local)
    // ones. Filled for every series (CalendarManagerDetail::FillSeries).
    bool ownClock = false;
    unsigned char weeklyHits = 0;    // a weekly series: bit n is a hit for shifted weekday n
    bool hasExceptions = false;      // exceptionDays is not empty
    // The priority bonus of the item's category looks (CCalendarManager::PriorityBonus), which
    // the month's drawing reads beside the item's calendar and categories.
    short priorityBonus = 50;
    // (The first two cache lines end here.)
    // Dates of the EXDATEs on the series' clock (year*10000+month*100+day), sorted; read only
    // for a series with hasExceptions. In the record pool, as the data is.
    std::vector<int, CRecordPoolAllocator<int>> exceptionDays;
    bool slack = false;              // the sieve's days are the series' own: a day either side passes

    // The days a series can begin an occurrence on that touches the day. Only for a series
    // of events whose occurrences end by the midnight after their start, so an occurrence
    // shows on a day only when it starts on it; the day query skips the other days without
    // working out the nearest occurrence. See MakeOccurrenceData for how each is found. The
    // day query reads the copy in EverydayMask.
    bool sieve = false;
    unsigned char weekdays = 0x7F;   // bit n: weekday n (0 = Sunday)
    unsigned int monthDays = ~0u;    // bit n: day n of a month
    int dailyStep = 0;               // a daily series: every dailyStep days from startDay
    int weekStep = 0;                // a weekly series: in every weekStep-th week from startDay
    int startDay = 0;                // local date of the start as a day number (CUtil::GetTruncatedJDN)

    struct ExtraDate
    {
        wxDateTime start;
        wxDateTime end;
    };
    // RDATEs not excepted, shown, in order of start (in the record pool, as the data is).
    std::vector<ExtraDate, CRecordPoolAllocator<ExtraDate>> extraDates;
    // The RRULE with an interval of at least 1, only while the data is made: a copy takes some
    // 3 KB, and what the day arithmetic reads of it later is kept in the fields of the rule
    // above and below (freq, interval, the monthly ones); the few that need the whole rule
    // read it again (CheckComponent).
    std::unique_ptr<icalrecurrencetype> rule;
    wxArrayString categories;  // the CATEGORIES texts the filters compare, in property order
    // A task's list values (CCalendarManager::MakeTaskData); null for events. In the line of
    // the categories, which the store's answer of tasks reads just before the list reads this.
    std::unique_ptr<const TaskData> taskData;
    int startYear = 0;               // local date of the start (a monthly series)
    int startMonth = 0;              // 0 = January
    int startMonthDay = 0;
    int startWeekday = 0;            // 0 = Sunday
    // What the day arithmetic of a monthly series reads of its rule, beside the fields above,
    // so that the rule need not be kept: the first two BYDAY values and the first BYMONTHDAY
    // (ICAL_RECURRENCE_ARRAY_MAX where there are none), whether the BYDAY values are the five
    // working days, and the first BYSETPOS where it is 1 or -1 (else 0), the only ones the
    // arithmetic tells apart.
    short monthlyByDay[2] = {ICAL_RECURRENCE_ARRAY_MAX, ICAL_RECURRENCE_ARRAY_MAX};
    short monthlyByMonthDay = ICAL_RECURRENCE_ARRAY_MAX;
    bool monthlyWorkingDays = false;
    signed char monthlySetPos = 0;
    int leastShift = 0;              // with ownClock: how far (seconds) the shown clock runs ahead of
    int mostShift = 0;               // the series' clock, at least and at most
    // The data it was made from (the item's data and display zone), so a record filed later
    // keeps data made while it was staged when both are still the same.
    const icalcomponent* madeFor = nullptr;
    // What filing the item reads, so the flush need not read the item's data again.
    bool event = false;              // a VEVENT
    bool addedDates = false;         // has an RDATE property
    bool alarm = false;              // holds a VALARM
    int firstBucket = -1;            // an event's buckets in the day index (GetSortedPositions)
    int lastBucket = -1;
    ListFacts list;                  // what the manager's list reads (ReadListFacts)
};
static_assert(sizeof(OccurrenceData) == 6 * 64, "the manager's facts fill the last line of the occurrence data");

struct CalendarComponent;

// What the day query reads of an everyday event to decide whether it is a candidate: its span
// (the local days, as day numbers, outside which no occurrence touches a day: from the
// start's to the series end's) and a copy of its day sieve (EverydayMask). Its pass over every
// series of the store reads the span and day masks alone (EverydayScan), 16 bytes of each, from
// a copy it keeps in the list's order; a series that passes them is then read in full (its
// record, occurrence data and the steps of its sieve, EverydayPass, in one cache line).
struct EverydayScan
{
    int firstDay = INT_MIN;
    int lastDay = INT_MAX;
    unsigned int monthDays = ~0u;
    unsigned char weekdays = 0x7F;
    bool sieve = false;
    bool slack = false;
};
// The steps of the sieve (OccurrenceData's dailyStep, weekStep and startDay).
struct SieveSteps
{
    int dailyStep = 0;
    int weekStep = 0;
    int startDay = 0;
};
struct EverydayMask : EverydayScan, SieveSteps
{
};
struct alignas(32) EverydayPass : SieveSteps
{
    CalendarComponent* component = nullptr;
    const OccurrenceData* data = nullptr;
};
static_assert(sizeof(EverydayScan) == 16 && sizeof(EverydayPass) == 32, "the day query's copies fill whole lines");

// An event that can fall on any day of the year (a series of days, weeks or months, or one with
// added dates), with its span and sieve, so the day query passes most of them over without
// reading their records.
struct EverydayEvent
{
    CalendarComponent* component = nullptr;
    // The record's occurrence data when it was filed: only fetched ahead from memory (the day
    // query reads the record's own, which may have been made again since).
    const OccurrenceData* data = nullptr;
    EverydayMask mask;
};

// An item the day query looks at closer: its record and the occurrence data it had when it
// was filed (only fetched ahead, as in EverydayEvent).
struct DayCandidate
{
    CalendarComponent* component = nullptr;
    const OccurrenceData* data = nullptr;
};

// An event of one day of the year's bucket, with the span outside which it surely does not
// show, so the day query passes over the items of other years without reading their records.
struct DayEvent
{
    long long start = LLONG_MIN;     // milliseconds since 1970: no occurrence begins before it
    long long end = LLONG_MAX;       // none reaches past it (the end of the whole series)
    CalendarComponent* component = nullptr;
    const OccurrenceData* data = nullptr;   // as in EverydayEvent
};

// The local day a day query asks for, seen once per query: whether the days around it keep
// one clock offset, so a clock time on one of them is its midnight plus that time.
struct QueryDay
{
    static const int c_Window = 42;  // days before and after the query day that are covered
    bool usable = false;             // at most one clock change from c_Window days before to after
    int dayNumber = 0;               // the query day as a day number (CUtil::GetTruncatedJDN)
    int weekday = 0;                 // 0 = Sunday
    int dayKey = 0;                  // year * 10000 + month * 100 + day
    int year = 0;
    int month = 0;                   // 0 = January
    int monthDay = 0;
    wxLongLong midnight;             // the query day's midnight, milliseconds since 1970
    int midnightOffset = 0;          // the local offset from UTC (seconds) at that midnight
    // The one clock change in the window, if any: its moment (milliseconds since 1970) and
    // the offsets before and after it.
    bool change = false;
    long long changeAt = 0;
    int offsetBefore = 0;
    int offsetAfter = 0;
    // The day's range on the clocks of the series asked about so far, so the series of one
    // zone convert it once per query (CCalendarManager::CheckComponent). Only the first
    // seriesRangeCount entries are set (the others are left unset: a query day is made often).
    struct SeriesRange
    {
        bool ownClock;
        const icaltimezone* seriesZone;
        const icaltimezone* shownZone;
        int firstDay;
        int lastDay;
        // Whether the series' zone keeps one offset from UTC (seconds) from c_SteadyMargin
        // days before firstDay to c_SteadyMargin days after lastDay, where the occurrences
        // the query looks at lie; a series on the shown clock has its own check (usable).
        bool steady;
        int steadyOffset;
    };
    static const int c_SteadyMargin = 3;
    static const int c_SeriesRanges = 4;
    mutable SeriesRange seriesRanges[c_SeriesRanges];
    mutable int seriesRangeCount = 0;
};

// One stored or staged item; in the record pool with its data.
struct alignas(64) CalendarComponent : CPooledObject
{
    icalcomponent* component = nullptr;   // VEVENT or VTODO; see the ownership note above
    // Filled when the flush files the item; dropped when its data is replaced. Shared, never
    // changed once made, so a copy of the record may keep it. Next to the component: the day
    // query reads it for every series of every day.
    std::shared_ptr<const OccurrenceData> occurrence;
    // What the day query reads and writes next, in the record's first cache line.
    wxDateTime movedStart;                // start of the occurrence found by the last query
    wxTimeSpan duration;                  // length of that occurrence
    wxDateTime endTime;                   // end of the whole series; invalid: never ends
    int flags = 0;                        // eAddFlags of the staged change; 0 once flushed
    // The buckets of the day index that hold it (CCalendarManager::AddToDayIndex), -1 when it
    // is in none. Not copied with the record: a copy is filed on its own.
    short firstDayBucket = -1;
    short lastDayBucket = -1;
    CHandlerArray handlers;               // its calendars in the order they were added (not owned)
    CCalendarComponentAlarmArray alarms;  // the computed alarms, owned
    wxDateTime alarmTarget;               // start of the occurrence of the earliest alarm

    // The alarms become copies of other's.
    void CopyAlarms(const CalendarComponent& other);
};

typedef std::vector<CalendarComponent*> CComponentArray;
typedef std::vector<std::unique_ptr<CComponentArray>> CComponentMultiArray;
// UID -> record; the keys are compact (CItemUid), asked and read as texts.
typedef std::unordered_map<CItemUid, CalendarComponent*, CItemUidHash> CComponentMap;
typedef std::unordered_map<wxString, CCalendarHandler*> CHandlerMap;
typedef std::unordered_map<CCalendarHandler*, CIcalComponentArray*> CHandlerComponentMap;

// Puts a day's items in the order of the day query: as std::stable_sort by SortByStartTime
// (CalendarManager.h) puts them, whatever the order they come in.
void SortByStartTime(CComponentArray& array);

// Kinds of the day query (GetComponent with a date), combined by OR.
enum eComponentQuery
{
    COMPONENT_QUERY_TODOS = 1,           // tasks for a task list: every task, no hiding by settings
    COMPONENT_QUERY_EVENTS = 2,          // events of the day's bucket
    COMPONENT_QUERY_CALENDAR_TODOS = 4,  // tasks shown in a calendar, hidden as the settings say
};

// What a window item asks the store for: included and excluded calendars and categories.
struct ComponentFilter
{
    wxArrayString includedCalendars;    // when not empty only items of these pass; "[None]": none
    wxArrayString excludedCalendars;
    wxArrayString includedCategories;   // when not empty only items with one of these pass
    wxArrayString excludedCategories;
};

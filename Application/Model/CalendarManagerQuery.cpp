#include "Application/Model/CalendarManager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include <libical/ical.h>

#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Model/AlarmManager.h"
#include "Application/Model/CalendarManagerDetail.h"
#include "Application/Model/LocalTime.h"
#include "Application/Model/ItemProperties.h"
#include "Application/Model/PluginManager.h"
#include "Application/Model/SupportFlags.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"

using namespace CalendarManagerDetail;

// ---- Filters and ordering ---------------------------------------------------------------

bool CCalendarManager::CheckFilter(ComponentFilter* pFilter, const CHandlerArray& arrayHandlers)
{
    if (!pFilter || (pFilter->includedCalendars.empty() && pFilter->excludedCalendars.empty()))
        return false;
    if (!arrayHandlers.empty())
    {
        bool found = false;
        for (const CCalendarHandler* handler : arrayHandlers)
        {
            const wxString& name = handler->GetName();
            if (!pFilter->excludedCalendars.empty() && CUtil::FindFromList(name, pFilter->excludedCalendars))
                return true;
            if (pFilter->includedCalendars.empty() || CUtil::FindFromList(name, pFilter->includedCalendars))
                found = true;
        }
        return !found;
    }
    const wxString none = _("[None]");
    if (!pFilter->excludedCalendars.empty() && CUtil::FindFromList(none, pFilter->excludedCalendars))
        return true;
    if (pFilter->includedCalendars.empty())
        return false;
    return !CUtil::FindFromList(none, pFilter->includedCalendars);
}

namespace
{
// The texts of the CATEGORIES properties that have a value, in property order; empty texts
// are skipped.
wxArrayString CollectCategories(icalcomponent* component, const CItemProperties* properties = nullptr)
{
    wxArrayString categories;
    if (!component || (properties && !properties->First(ICAL_CATEGORIES_PROPERTY)))
        return categories;
    for (icalproperty* property = icalcomponent_get_first_property(component, ICAL_CATEGORIES_PROPERTY); property;
         property = icalcomponent_get_next_property(component, ICAL_CATEGORIES_PROPERTY))
    {
        if (!icalproperty_get_value(property))
            continue;
        const wxString text = CUtil::ConvertString(icalproperty_get_categories(property));
        if (!text.empty())
            categories.Add(text);
    }
    return categories;
}

// A number shared by every item with the same category texts in the same order (0: none),
// so a query decides its filter once per calendar and category list.
int CategoryClass(const wxArrayString& categories)
{
    if (categories.empty())
        return 0;
    wxString key;
    for (const wxString& category : categories)
        key << std::to_wstring(category.length()) << ':' << category;   // not through a format
    static std::mutex guard;
    static std::unordered_map<wxString, int> classes;
    std::lock_guard<std::mutex> lock(guard);
    return classes.emplace(key, static_cast<int>(classes.size()) + 1).first->second;
}

// The one copy of a text that every item with that text shares (the order of a day compares
// the brief texts of many items with the same name); copies stay until the program ends.
const wxString* SharedText(const wxString& text)
{
    static std::mutex guard;
    static std::unordered_set<wxString> texts;
    std::lock_guard<std::mutex> lock(guard);
    return &*texts.insert(text).first;
}

// How one candidate value decides a category filter: 1 shown, -1 hidden, 0 undecided.
int DecideCategory(const wxString& value, const ComponentFilter& filter, const CStringMap& table)
{
    if (!value.empty())
    {
        if (CUtil::FindFromList(value, filter.excludedCategories))
            return -1;
        if (CUtil::FindFromList(value, filter.includedCategories))
            return 1;
    }
    auto english = table.find(value);
    if (english != table.end() && !english->second.empty())
    {
        if (CUtil::FindFromList(english->second, filter.excludedCategories))
            return -1;
        if (CUtil::FindFromList(english->second, filter.includedCategories))
            return 1;
    }
    return 0;
}
}   // namespace

bool CCalendarManager::CheckFilter(ComponentFilter* pFilter, CalendarComponent* pComponent)
{
    return CheckFilter(pFilter, pComponent, _("<Hidden>"));
}

bool CCalendarManager::CheckFilter(ComponentFilter* pFilter, CalendarComponent* pComponent,
                                   const wxString& translatedHidden)
{
    if (!pComponent)
        return false;
    if (!pFilter)
        return true;
    if (CheckFilter(pFilter, pComponent->handlers))
        return false;

    wxArrayString collected;
    if (!pComponent->occurrence)
        collected = CollectCategories(pComponent->component);
    const wxArrayString& categories = pComponent->occurrence ? pComponent->occurrence->categories : collected;
    if (!categories.empty())
    {
        static const wxString hidden = "<Hidden>";
        // Lengths first: they lie in the list, the characters elsewhere in memory.
        for (const wxString& category : categories)
        {
            const size_t length = category.length();
            if ((length == hidden.length() && category == hidden) ||
                (length == translatedHidden.length() && category == translatedHidden))
                return false;
        }
    }
    if (pFilter->includedCategories.empty() && pFilter->excludedCategories.empty())
        return true;

    // The first candidate that decides wins: the calendars' visual categories, then the
    // item's own.
    for (const CCalendarHandler* handler : pComponent->handlers)
    {
        if (const int decision = DecideCategory(handler->GetVisualCategory(), *pFilter, m_CategoryTable))
            return decision > 0;
    }
    for (const wxString& category : categories)
    {
        if (const int decision = DecideCategory(category, *pFilter, m_CategoryTable))
            return decision > 0;
    }
    return pFilter->includedCategories.empty();
}

namespace
{
// The day of the year (1 for 1 January) of a date's fields, as wxDateTime::GetDayOfYear.
int DayOfYear(const wxDateTime::Tm& tm)
{
    static const int c_DaysBefore[2][12] = {{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
                                            {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335}};
    return c_DaysBefore[wxDateTime::IsLeapYear(tm.year) ? 1 : 0][tm.mon] + tm.mday;
}

// The buckets of an event with these shown times (GetSortedPositions). knownStartTm: the
// fields of a valid start when the caller has them already.
void SortedPositions(icalcomponent* component, icaltimezone* shownZone, wxDateTime start, wxDateTime end,
                     const CItemProperties& properties, int* startIndex, int* endIndex,
                     const wxDateTime::Tm* knownStartTm = nullptr)
{
    const int c_DayIndexSize = CCalendarManager::c_DayIndexSize;
    *startIndex = -1;
    *endIndex = -1;
    if (!start.IsValid() && !end.IsValid())
        return;
    if (!start.IsValid())
    {
        start = end;
        knownStartTm = nullptr;   // the fields of another date
    }
    if (!end.IsValid())
        end = start;
    // Each date's fields are read once (a local date's fields cost a C library conversion).
    const wxDateTime::Tm startTm = knownStartTm ? *knownStartTm : CLocalTime::Fields(start);
    const wxDateTime::Tm endTm = end == start ? startTm : CLocalTime::Fields(end);
    int first = DayOfYear(startTm) - 1;
    int last = DayOfYear(endTm) - 1;
    const int everyBucket = (first + c_DayIndexSize - 1) % c_DayIndexSize;
    if ((startTm.year < endTm.year && first <= last) || endTm.year > startTm.year + 1)
        last = everyBucket;

    icalproperty* rrule = properties.First(ICAL_RRULE_PROPERTY);
    const icalrecurrencetype rule =
        rrule && icalproperty_get_value(rrule) ? icalproperty_get_rrule(rrule) : icalrecurrencetype();
    if (properties.First(ICAL_RDATE_PROPERTY))
    {
        last = everyBucket;   // added dates may fall on any day
    }
    else if (rrule && icalproperty_get_value(rrule) && rule.freq != ICAL_NO_RECURRENCE)
    {
        if (rule.freq == ICAL_YEARLY_RECURRENCE)
        {
            // A date's day of year differs by one between leap and common years, and a series
            // on another zone's clock may show a day either side of its own date.
            const int widen = ShownDateMayShift(component, shownZone) ? 2 : 1;
            for (int i = 0; i < widen; ++i)
            {
                if (first > 0)
                    --first;
                if (last < c_DayIndexSize - 1)
                    ++last;
            }
        }
        else
        {
            last = everyBucket;
        }
    }
    *startIndex = first;
    *endIndex = last;
}
}   // namespace

void CCalendarManager::GetSortedPositions(CalendarComponent* pComponent, int* startIndex, int* endIndex)
{
    *startIndex = -1;
    *endIndex = -1;
    if (!pComponent)
        return;
    if (OccurrenceFits(pComponent))
    {
        // Worked out when the data was made.
        *startIndex = pComponent->occurrence->firstBucket;
        *endIndex = pComponent->occurrence->lastBucket;
        return;
    }
    wxDateTime start;
    wxDateTime end;
    bool allDay = false;
    if (const OccurrenceData* data = pComponent->occurrence.get())
    {
        // The same times, read when the item was filed.
        start = data->start;
        end = data->end;
    }
    else if (!CTimeConverter::GetStartAndEndTimes(pComponent, start, end, allDay, false))
        return;
    SortedPositions(pComponent->component, CTimeConverter::FindTimeZone(pComponent), start, end,
                    CItemProperties(pComponent->component), startIndex, endIndex);
}

namespace
{
// What SortByStartTime compares, taken once per item; the text is the brief text in lower
// case (compared as CmpNoCase compares), held by the item's occurrence data or by the caller.
struct SortKey
{
    bool hasStart = false;
    bool recurring = false;
    int minuteOfDay = 0;        // hour * 60 + minute of the local start
    long long moment = 0;       // the start as milliseconds since 1970
    TextPrefix textStart;       // MakeTextPrefix of the text
    const wxString* text = nullptr;
    CalendarComponent* component = nullptr;
};

int CompareTexts(const SortKey& a, const SortKey& b)
{
    if (a.text == b.text)
        return 0;
    if (a.textStart != b.textStart)
        return a.textStart < b.textStart ? -1 : 1;
    const int difference = a.text->compare(*b.text);
    return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

// The key of a component; a text the item's data does not hold is made into spare.
SortKey MakeSortKey(CalendarComponent* component, wxString& spare)
{
    SortKey key;
    key.component = component;
    icalcomponent* ical = component->component;
    if (const OccurrenceData* data = component->occurrence.get())
    {
        key.text = data->briefTextLower;
        key.textStart = data->briefTextPrefix;
        if (ical && data->hasStart && data->start.IsValid())
        {
            key.hasStart = true;
            key.recurring = data->recurring;
            key.moment = data->start.GetValue().GetValue();
            key.minuteOfDay = data->minuteOfDay;
        }
        return key;
    }
    spare = ical ? CUtil::GetBriefText(ical, false, true).Lower() : wxString();
    key.text = &spare;
    key.textStart = MakeTextPrefix(spare);
    if (!ical || icaltime_is_null_time(CTimeConverter::GetComponentTime(ical, ICAL_DTSTART_PROPERTY)))
        return key;
    bool allDay = false;
    const wxDateTime start = CTimeConverter::GetStartTime(ical, CTimeConverter::FindTimeZone(component), allDay);
    if (!start.IsValid())
        return key;
    key.hasStart = true;
    key.recurring = CCalendarManager::IsRecurring(ical);
    key.moment = start.GetValue().GetValue();
    const wxDateTime::Tm tm = CLocalTime::Fields(start);
    key.minuteOfDay = tm.hour * 60 + tm.min;
    return key;
}

int CompareSortKeys(const SortKey& a, const SortKey& b)
{
    if (!a.hasStart && !b.hasStart)
        return CompareTexts(a, b);
    if (!a.hasStart)
        return -1;
    if (!b.hasStart)
        return 1;
    if (!a.recurring && !b.recurring)
    {
        if (a.moment != b.moment)
            return a.moment < b.moment ? -1 : 1;
        return CompareTexts(a, b);
    }
    const int difference = a.minuteOfDay - b.minuteOfDay;
    return difference != 0 ? difference : CompareTexts(a, b);
}

// What the sort compares of a key, in 24 bytes so that the moves and comparisons of a day of
// many hundred items stay in the first cache: CompareSortKeys gives the same answer on two
// keys as OrderBefore on their compact ones. An item without a start counts as minute -1
// of a series: it goes before every item with a start, and two of them fall to their texts.
struct CompactSortKey
{
    long long moment;              // SortKey::moment, for two items that are not series
    unsigned long long textStart;  // the first half of SortKey::textStart
    int minute;                    // SortKey::minuteOfDay; -1 without a start
    unsigned int index : 31;       // of the SortKey (and its SortTail)
    unsigned int byClock : 1;      // a series or without a start: its pairs go by the minute
};

CompactSortKey MakeCompactSortKey(const SortKey& key, size_t index)
{
    CompactSortKey compact;
    compact.moment = key.moment;
    compact.textStart = key.textStart.high;
    compact.minute = key.hasStart ? key.minuteOfDay : -1;
    compact.index = static_cast<unsigned int>(index);
    compact.byClock = !key.hasStart || key.recurring;
    return compact;
}

// What else of a key the sort needs, by CompactSortKey::index: the rest of the text for two
// keys whose first halves are the same, and the item.
struct SortTail
{
    unsigned long long textRest;   // the second half of SortKey::textStart
    const wxString* text;
    CalendarComponent* component;
};

// CompareTexts of two keys whose textStart have the same first half.
bool TextBefore(const SortTail& a, const SortTail& b)
{
    if (a.text == b.text)
        return false;
    if (a.textRest != b.textRest)
        return a.textRest < b.textRest;
    return a.text->compare(*b.text) < 0;
}

bool OrderBefore(const CompactSortKey& a, const CompactSortKey& b, const std::vector<SortTail>& tails)
{
    const bool byClock = a.byClock | b.byClock;
    const long long first = byClock ? a.minute : a.moment;
    const long long second = byClock ? b.minute : b.moment;
    if (first != second)
        return first < second;
    if (a.textStart != b.textStart)
        return a.textStart < b.textStart;
    return TextBefore(tails[a.index], tails[b.index]);
}
}   // namespace

void SortByStartTime(CComponentArray& array)
{
    if (array.size() < 2)
        return;
    // Each key goes into the compact key the sort moves and the tail it looks up on a tie:
    // 48 bytes an item, where the whole keys took 72 (a big store's day has many hundred
    // items, written anew for each day asked for).
    thread_local std::vector<SortTail> t_Tails;
    CBorrowedVector<SortTail> borrowedTails(t_Tails);
    std::vector<SortTail>& tails = *borrowedTails;
    tails.clear();
    tails.reserve(array.size());
    thread_local std::vector<CompactSortKey> t_Compact;
    CBorrowedVector<CompactSortKey> borrowedCompact(t_Compact);
    std::vector<CompactSortKey>& compact = *borrowedCompact;
    compact.clear();
    compact.reserve(array.size());
    // Texts for the items without occurrence data (rare); never grows: the tails point into it.
    size_t withoutData = 0;
    for (const CalendarComponent* component : array)
        withoutData += component->occurrence ? 0 : 1;
    std::vector<wxString> spares(withoutData);
    size_t spare = 0;
    wxString unused;
    const size_t c_Ahead = 8;   // a record and then its data fetched ahead (a whole store's tasks)
    for (size_t i = 0; i < array.size(); ++i)
    {
        if (i + 2 * c_Ahead < array.size())
            __builtin_prefetch(array[i + 2 * c_Ahead]);
        if (i + c_Ahead < array.size())
            __builtin_prefetch(array[i + c_Ahead]->occurrence.get());
        CalendarComponent* component = array[i];
        const SortKey key = MakeSortKey(component, component->occurrence ? unused : spares[spare++]);
        compact.push_back(MakeCompactSortKey(key, i));
        tails.push_back({key.textStart.low, key.text, key.component});
    }
    // A stable merge sort: the mixed rule (series by clock time, others by moment) is not a
    // strict weak order, and a merge sort stays within the array whatever the comparison says.
    // Its steps depend only on the answers of the comparison, which are those of
    // CompareSortKeys, so the order is the one sorting by SortByStartTime gives.
    std::stable_sort(compact.begin(), compact.end(), [&tails](const CompactSortKey& a, const CompactSortKey& b) {
        return OrderBefore(a, b, tails);
    });
    for (size_t i = 0; i < compact.size(); ++i)
        array[i] = tails[compact[i].index].component;
}

int SortByStartTime(CalendarComponent** a, CalendarComponent** b)
{
    wxString spareA;
    wxString spareB;
    return CompareSortKeys(MakeSortKey(*a, spareA), MakeSortKey(*b, spareB));
}

// ---- Occurrences ------------------------------------------------------------------------

void CCalendarManager::LoadQuerySettings(const CConfig& config)
{
    m_QuerySettings.showTasksInCalendar = config.ShowTasksInCalendar.Get(wxString(), wxString());
    m_QuerySettings.todoListHideCompleted = config.TodoListHideCompleted.Get(wxString(), wxString());
    m_QuerySettings.todoListHideCanceled = config.TodoListHideCanceled.Get(wxString(), wxString());
}

bool CCalendarManager::IsRecurring(icalcomponent* pIcalComponent)
{
    return pIcalComponent && icalcomponent_get_first_property(pIcalComponent, ICAL_RRULE_PROPERTY);
}

bool CCalendarManager::IsMovable(icalcomponent* pIcalComponent)
{
    if (!pIcalComponent || IsRecurring(pIcalComponent))
        return false;
    return !IsTask(pIcalComponent) || icalcomponent_get_first_property(pIcalComponent, ICAL_DUE_PROPERTY);
}

bool CCalendarManager::GetComponent(CComponentArray& array, const wxDateTime& date, int iFlags,
                                    ComponentFilter* pFilter)
{
    wxDateTime dtGetStart = date;
    wxDateTime dtGetEnd = date;
    if (date.IsValid())
    {
        CUtil::AddDays(dtGetEnd, 1);
        CUtil::ResetTime(dtGetStart);
        CUtil::ResetTime(dtGetEnd);
    }
    const size_t before = array.size();

    // With no date the answer takes the order of the last such answer when it holds the same
    // records with the same data (SortTasks); the records found are compared as they are
    // found, while the filter has them at hand.
    TaskOrderMatch match;
    if (!date.IsValid())
        match.Begin(m_TaskOrder, array, before);
    if (iFlags & (COMPONENT_QUERY_TODOS | COMPONENT_QUERY_CALENDAR_TODOS))
    {
        const bool taskList = (iFlags & COMPONENT_QUERY_TODOS) != 0;
        const wxString translatedHidden = _("<Hidden>");   // once, not per task
        if (!date.IsValid())
            array.reserve(array.size() + m_SortedTodos.size());
        // The filter reads a record, its data and the data's list of categories: each is
        // fetched ahead once the one before it has come.
        const size_t c_TodosAhead = 8;
        for (size_t i = 0; i < m_SortedTodos.size(); ++i)
        {
            if (i + 3 * c_TodosAhead < m_SortedTodos.size())
                __builtin_prefetch(m_SortedTodos[i + 3 * c_TodosAhead]);
            if (i + 2 * c_TodosAhead < m_SortedTodos.size())
                if (const OccurrenceData* data = m_SortedTodos[i + 2 * c_TodosAhead]->occurrence.get())
                    __builtin_prefetch(&data->categories);
            if (i + c_TodosAhead < m_SortedTodos.size())
                if (const OccurrenceData* data = m_SortedTodos[i + c_TodosAhead]->occurrence.get())
                    if (!data->categories.empty())
                        __builtin_prefetch(&data->categories[0]);
            CalendarComponent* task = m_SortedTodos[i];
            if (!taskList && !m_QuerySettings.showTasksInCalendar &&
                CUtil::GetXProperty(task->component, "X-TOSKAVELIN-SHOWINCALENDAR").CmpNoCase("1") != 0)
                continue;
            if (!date.IsValid())
            {
                if (CheckFilter(pFilter, task, translatedHidden))
                {
                    array.push_back(task);
                    match.Note(m_TaskOrder, task);
                }
                continue;
            }
            if (!CheckComponent(dtGetStart, dtGetEnd, task))
                continue;
            if (!taskList)
            {
                const icalproperty_status status = GetComponentStatus(task);
                if ((m_QuerySettings.todoListHideCompleted && status == ICAL_STATUS_COMPLETED) ||
                    (m_QuerySettings.todoListHideCanceled && status == ICAL_STATUS_CANCELLED))
                    continue;
            }
            if ((taskList || m_QuerySettings.todoListHideCompleted) && IsRecurring(task->component))
            {
                // An occurrence before the recorded completion is done.
                wxDateTime completed;
                if (CUtil::GetProperty(task->component, ICAL_COMPLETED_PROPERTY, completed,
                                       CTimeConverter::FindTimeZone(task)) &&
                    completed > date)
                    continue;
            }
            if (CheckFilter(pFilter, task, translatedHidden))
                array.push_back(task);
        }
    }

    if ((iFlags & COMPONENT_QUERY_EVENTS) && date.IsValid())
    {
        OrderDayIndex();   // an item filed outside a flush
        const int dayOfYear = date.GetDayOfYear() - 1;
        const std::vector<DayEvent>& dayEvents = m_DayEvents[dayOfYear];
        if (!dayEvents.empty() || !m_EverydayEvents.empty())
        {
            const QueryDay queryDay = MakeQueryDay(dtGetStart, dtGetEnd);
            const wxString translatedHidden = _("<Hidden>");
            wxDateTime::Tm day = dtGetStart.GetTm();
            const int weekday = day.GetWeekDay();
            const int dayNumber = DayNumber(day);
            // The filter depends only on an item's calendars and categories: it is decided
            // once per calendar and category list in this query, and looked up by the two in
            // an open-addressed table (a big store's day meets some dozens of them).
            struct Decided
            {
                const CCalendarHandler* handler;   // null: an empty slot
                int categoryClass;
                bool passes;
            };
            thread_local std::vector<Decided> t_Decided;
            CBorrowedVector<Decided> decided(t_Decided);
            const size_t c_DecidedSlots = 64;
            decided->assign(c_DecidedSlots, Decided{nullptr, 0, false});
            size_t decidedCount = 0;
            const auto slotOf = [&decided](const CCalendarHandler* handler, int categoryClass) {
                const size_t mask = decided->size() - 1;
                size_t slot = ((reinterpret_cast<uintptr_t>(handler) >> 4) ^
                               static_cast<size_t>(categoryClass) * 0x9E3779B97F4A7C15ull) & mask;
                while ((*decided)[slot].handler &&
                       ((*decided)[slot].handler != handler || (*decided)[slot].categoryClass != categoryClass))
                    slot = (slot + 1) & mask;
                return slot;
            };
            const auto passes = [&](CalendarComponent* event) {
                const OccurrenceData* data = event->occurrence.get();
                if (!pFilter || !data || !data->soleHandler)
                    return CheckFilter(pFilter, event, translatedHidden);
                const CCalendarHandler* handler = data->soleHandler;
                const size_t slot = slotOf(handler, data->categoryClass);
                if ((*decided)[slot].handler)
                    return (*decided)[slot].passes;
                const bool result = CheckFilter(pFilter, event, translatedHidden);
                (*decided)[slot] = {handler, data->categoryClass, result};
                if (2 * ++decidedCount > decided->size())
                {
                    // At most half the slots are used: the table doubles.
                    std::vector<Decided> old(2 * decided->size(), Decided{nullptr, 0, false});
                    old.swap(*decided);
                    for (const Decided& entry : old)
                        if (entry.handler)
                            (*decided)[slotOf(entry.handler, entry.categoryClass)] = entry;
                }
                return result;
            };
            // Most series cannot start an occurrence on most days: their sieves pass them over
            // without reading their records, as the spans of the day's bucket pass over the
            // items of other years.
            thread_local std::vector<DayCandidate> t_Candidates;
            CBorrowedVector<DayCandidate> borrowedCandidates(t_Candidates);
            std::vector<DayCandidate>& candidates = *borrowedCandidates;
            candidates.clear();
            candidates.reserve(m_EverydayEvents.size() / 8 + dayEvents.size());
            // First without branches, which would guess wrong for about every other series
            // (their spans and days pass at random): the span and the weekday and day masks.
            // The few that pass them then go through the whole sieve.
            thread_local std::vector<unsigned int> t_Passed;
            CBorrowedVector<unsigned int> borrowedPassed(t_Passed);
            std::vector<unsigned int>& passed = *borrowedPassed;   // written before it is read
            if (passed.size() < m_EverydayEvents.size())
                passed.resize(m_EverydayEvents.size());
            size_t passing = 0;
            const unsigned int weekdayBit = 1u << weekday;
            const unsigned int monthDayBit = 1u << day.mday;
            if (m_EverydayMasksStale)
            {
                m_EverydayScans.resize(m_EverydayEvents.size());
                m_EverydayPasses.resize(m_EverydayEvents.size());
                for (size_t i = 0; i < m_EverydayEvents.size(); ++i)
                {
                    const EverydayEvent& entry = m_EverydayEvents[i];
                    const EverydayMask& mask = entry.mask;
                    m_EverydayScans[i] = mask;   // its span and day masks
                    EverydayPass& pass = m_EverydayPasses[i];
                    static_cast<SieveSteps&>(pass) = mask;
                    pass.component = entry.component;
                    pass.data = entry.data;
                }
                m_EverydayMasksStale = false;
            }
            for (size_t i = 0; i < m_EverydayScans.size(); ++i)
            {
                const EverydayScan& entry = m_EverydayScans[i];
                const bool inSpan = (dayNumber >= entry.firstDay) & (dayNumber <= entry.lastDay);
                const bool onMasks =
                    (!entry.sieve) | (((entry.weekdays & weekdayBit) != 0) & ((entry.monthDays & monthDayBit) != 0));
                passed[passing] = static_cast<unsigned int>(i);
                passing += inSpan & onMasks;
            }
            // The entries that passed lie far apart in a big store's list: fetched ahead.
            const size_t c_PassesAhead = 8;
            for (size_t i = 0; i < passing; ++i)
            {
                if (i + c_PassesAhead < passing)
                    __builtin_prefetch(&m_EverydayPasses[passed[i + c_PassesAhead]]);
                const EverydayScan& scan = m_EverydayScans[passed[i]];
                const EverydayPass& pass = m_EverydayPasses[passed[i]];
                if (SieveAllows(scan, pass, weekday, day.mday, dayNumber))
                    candidates.push_back({pass.component, pass.data});
            }
            const long long rangeStart = dtGetStart.GetValue().GetValue();
            const long long rangeEnd = dtGetEnd.GetValue().GetValue();
            for (const DayEvent& entry : dayEvents)
            {
                if (entry.start < rangeEnd && entry.end >= rangeStart)
                    candidates.push_back({entry.component, entry.data});
            }
            // The records lie all over the heap: each is asked for from memory some candidates
            // ahead together with its occurrence data (the index entry names it, so that fetch
            // need not wait for the record), and the exceptions and rule that data points at
            // later, so their loads overlap instead of waiting one after the other.
            const size_t c_RecordsAhead = 16;
            const size_t c_ListsAhead = 8;
            const size_t c_DetailsAhead = 4;
            // The first two lines of the occurrence data hold what the query reads of most
            // candidates, a series on its own clock included; the rest (the exceptions, the
            // fields and rule of a monthly or yearly one) is asked for once those lines tell it
            // is needed. Fetching the whole data for every candidate fills the memory queue.
            const size_t c_HotBytes = 128;
            for (size_t i = 0; i < candidates.size(); ++i)
            {
                if (i + c_RecordsAhead < candidates.size())
                {
                    const DayCandidate& ahead = candidates[i + c_RecordsAhead];
                    __builtin_prefetch(ahead.component);   // the first line holds what is read
                    if (ahead.data)
                        PrefetchBytes(ahead.data, c_HotBytes);
                }
                if (i + c_ListsAhead < candidates.size())
                    if (const OccurrenceData* data = candidates[i + c_ListsAhead].component->occurrence.get())
                        if (data->hasExceptions)
                            __builtin_prefetch(&data->exceptionDays);
                if (i + c_DetailsAhead < candidates.size())
                {
                    if (const OccurrenceData* data = candidates[i + c_DetailsAhead].component->occurrence.get())
                    {
                        if (data->hasExceptions)
                            __builtin_prefetch(data->exceptionDays.data());
                        if (data->hasExtraDates)
                            __builtin_prefetch(&data->extraDates);
                        if (data->freq == ICAL_MONTHLY_RECURRENCE)
                        {
                            // What the monthly arithmetic reads of the data (the fields and
                            // the copy of the rule's days after them).
                            __builtin_prefetch(&data->startYear);
                            __builtin_prefetch(&data->monthlyWorkingDays);
                        }
                        else if (data->freq == ICAL_YEARLY_RECURRENCE)
                            __builtin_prefetch(&data->startYear);
                    }
                }
                CalendarComponent* event = candidates[i].component;
                if (CheckComponent(dtGetStart, dtGetEnd, event, &queryDay) && passes(event))
                    array.push_back(event);
            }
        }
    }

    if (array.size() > before)
    {
        if (date.IsValid())
            SortByStartTime(array);
        else
            SortTasks(array, match);
    }
    return !array.empty();
}

void CCalendarManager::TaskOrderMatch::Begin(const TaskOrder& order, const CComponentArray& array, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        Note(order, array[i]);
}

void CCalendarManager::TaskOrderMatch::Note(const TaskOrder& order, const CalendarComponent* pComponent)
{
    keepable = keepable && pComponent->component && pComponent->occurrence;
    same = same && keepable && matched < order.found.size() && pComponent == order.found[matched] &&
           pComponent->occurrence.get() == order.data[matched].get();
    ++matched;
}

void CCalendarManager::SortTasks(CComponentArray& array, const TaskOrderMatch& match)
{
    // SortByStartTime reads of a record only its occurrence data (when it has some) and whether
    // it has iCalendar data: records that all have both, each with the data it had then, sort
    // as they did. The kept data is held, so no other data has taken the address of one.
    const size_t count = array.size();
    if (match.same && match.matched == count && m_TaskOrder.found.size() == count)
    {
        array = m_TaskOrder.sorted;
        return;
    }
    m_TaskOrder = TaskOrder();
    if (!match.keepable)
    {
        SortByStartTime(array);
        return;
    }
    m_TaskOrder.found = array;
    m_TaskOrder.data.reserve(count);
    for (const CalendarComponent* component : array)
        m_TaskOrder.data.push_back(component->occurrence);
    SortByStartTime(array);
    m_TaskOrder.sorted = array;
}

std::shared_ptr<const OccurrenceData> CCalendarManager::MakeOccurrenceData(CalendarComponent* pComponent,
                                                                          const CItemProperties* pProperties)
{
    auto data = std::allocate_shared<OccurrenceData>(CRecordPoolAllocator<OccurrenceData>());
    icalcomponent* component = pComponent->component;
    // Every property read below comes from one walk over the item's list.
    CItemProperties read;
    if (!pProperties || pProperties->GetComponent() != component)
    {
        read.Read(component);
        pProperties = &read;
    }
    const CItemProperties& properties = *pProperties;
    icaltimezone* shownZone = CTimeConverter::FindTimeZone(pComponent);
    data->madeFor = component;
    data->shownZone = shownZone;
    data->task = IsTask(component);
    data->event = IsEvent(component);
    data->addedDates = properties.First(ICAL_RDATE_PROPERTY) != nullptr;
    data->alarm = properties.HasAlarm();
    CTimeConverter::GetStartAndEndTimes(component, shownZone, data->start, data->end, data->allDay, &properties);
    data->hasStart =
        component &&
        !icaltime_is_null_time(CTimeConverter::GetComponentTime(component, ICAL_DTSTART_PROPERTY, &properties));
    if (data->task && !data->start.IsValid())
        data->start = data->end;
    // The start's fields are read once (a local date's fields cost a C library conversion).
    const wxDateTime::Tm startTm = data->start.IsValid() ? CLocalTime::Fields(data->start) : wxDateTime::Tm();
    if (data->event)
        SortedPositions(component, shownZone, data->start, data->end, properties, &data->firstBucket,
                        &data->lastBucket, data->start.IsValid() ? &startTm : nullptr);
    icalproperty* rrule = properties.First(ICAL_RRULE_PROPERTY);
    data->recurring = rrule != nullptr;
    if (data->start.IsValid())
        data->minuteOfDay = static_cast<short>(startTm.hour * 60 + startTm.min);
    if (rrule && icalproperty_get_value(rrule))
    {
        TakeRule(*data, icalproperty_get_rrule(rrule));
    }
    wxArrayString categories = CollectCategories(component, &properties);
    data->categories.swap(categories);   // the toolkit's array copies on assignment
    data->briefTextLower = SharedText(CUtil::GetBriefText(properties.First(ICAL_SUMMARY_PROPERTY),
                                                          properties.First(ICAL_DESCRIPTION_PROPERTY), false, true)
                                          .Lower());
    data->briefTextPrefix = MakeTextPrefix(*data->briefTextLower);
    data->categoryClass = CategoryClass(data->categories);
    data->soleHandler = pComponent->handlers.size() == 1 ? pComponent->handlers.front() : nullptr;
    if (data->task)
        data->taskData = MakeTaskData(pComponent);
    if (!data->start.IsValid())
        return data;
    if (data->rule || data->addedDates)
        FillSeries(*data, component, shownZone);
    else
        FillSeries(*data, nullptr, shownZone);   // no series: only the zone is taken
    data->hasExtraDates = !data->extraDates.empty();
    if (data->rule && !data->task && data->extraDates.empty())
        FillDaySieve(*data, component);
    data->dayArithmetic = data->rule && !data->ownClock &&
                          (data->rule->freq == ICAL_DAILY_RECURRENCE || data->rule->freq == ICAL_WEEKLY_RECURRENCE ||
                           data->rule->freq == ICAL_YEARLY_RECURRENCE ||
                           (data->rule->freq == ICAL_MONTHLY_RECURRENCE && !IsWorkingDaySet(*data->rule))) &&
                          data->startMidnight.IsValid();
    if (data->freq != ICAL_MONTHLY_RECURRENCE)
        data->rule.reset();   // the few that need it read it again (CheckComponent)
    return data;
}

bool CCalendarManager::OccurrenceFits(const CalendarComponent* pComponent)
{
    const OccurrenceData* data = pComponent->occurrence.get();
    if (!data || data->madeFor != pComponent->component)
        return false;
    const CCalendarHandler* sole = pComponent->handlers.size() == 1 ? pComponent->handlers.front() : nullptr;
    return data->soleHandler == sole &&
           data->shownZone == CTimeConverter::FindTimeZone(const_cast<CalendarComponent*>(pComponent));
}

namespace
{
unsigned int MonthDayRange(int first, int last)
{
    unsigned int mask = 0;
    for (int day = std::max(first, 1); day <= std::min(last, 31); ++day)
        mask |= 1u << day;
    return mask;
}
}   // namespace

namespace
{
// A day either side of each day of the masks (the 1st follows the last days of a month).
unsigned char WidenWeekdays(unsigned char weekdays)
{
    const unsigned int bits = weekdays & 0x7Fu;
    return static_cast<unsigned char>((bits | (bits << 1) | (bits >> 1) | ((bits & 1u) << 6) | ((bits >> 6) & 1u)) &
                                      0x7Fu);
}

unsigned int WidenMonthDays(unsigned int days)
{
    unsigned int wide = days | (days << 1) | (days >> 1);
    if (days & MonthDayRange(28, 31))
        wide |= 1u << 1;
    if (days & (1u << 1))
        wide |= MonthDayRange(27, 31);
    return wide & MonthDayRange(1, 31);
}
}   // namespace

// The sieve of a series on its own clock: its days are those of its clock, so a shown day
// passes when the day before, the day itself or the day after could hold an occurrence. That
// holds while an occurrence touches no shown day outside the day either side of its own date.
void CCalendarManager::FillOwnClockSieve(OccurrenceData& data)
{
    const icalrecurrencetype& rule = *data.rule;
    const long long c_Day = 86400000LL;
    const long long shownStart = data.startClockMs + data.leastShift * 1000LL;
    const long long shownEnd = data.startClockMs + data.mostShift * 1000LL + std::max(data.durationMs, 0LL);
    if (data.allDay || shownStart < -c_Day || shownEnd > 2 * c_Day)
        return;
    const bool oneByDay = HasByDay(rule) && rule.by_day[1] == ICAL_RECURRENCE_ARRAY_MAX;
    data.startDay = data.startDayNumber;
    switch (rule.freq)
    {
    case ICAL_DAILY_RECURRENCE:
        data.dailyStep = rule.interval;
        break;
    case ICAL_WEEKLY_RECURRENCE:
        data.weekdays = static_cast<unsigned char>(data.weeklyHits | (1u << data.startWeekday));
        if (rule.interval > 1)
            data.weekStep = rule.interval;
        break;
    case ICAL_MONTHLY_RECURRENCE:
        if (!HasByDay(rule))
        {
            if (rule.by_month_day[0] == -1)
                data.monthDays = MonthDayRange(28, 31);
            else
                data.monthDays = MonthDayRange(std::min(data.startMonthDay, 28), data.startMonthDay);
        }
        else if (oneByDay && !IsWorkingDaySet(rule))
        {
            const int position = icalrecurrencetype_day_position(rule.by_day[0]);
            if (position == -1)
            {
                data.weekdays = static_cast<unsigned char>(1u << (WeekdayOf(rule.by_day[0]) - 1));
                data.monthDays = MonthDayRange(22, 31);
            }
            else if (position >= 1 && position <= 5)
            {
                data.weekdays = static_cast<unsigned char>(1u << data.startWeekday);
                data.monthDays = MonthDayRange((position - 1) * 7 + 1, position * 7);
            }
            else
                return;
        }
        else
            return;
        break;
    default:
        return;
    }
    // Where every occurrence shows on the day k days from its own (the usual case: k is 0 or
    // the same all year), the sieve moves by k; otherwise a day either side passes.
    const long long least = FloorDiv(shownStart, c_Day);
    const long long most = FloorDiv(shownEnd - (shownEnd > shownStart ? 1 : 0), c_Day);
    const long long startMost = FloorDiv(data.startClockMs + data.mostShift * 1000LL, c_Day);
    if (least == most && least == startMost && least >= -1 && least <= 1)
    {
        const int k = static_cast<int>(least);
        if (k != 0)
        {
            const unsigned int bits = data.weekdays & 0x7Fu;
            data.weekdays = static_cast<unsigned char>(
                (k > 0 ? (bits << 1) | (bits >> 6) : (bits >> 1) | ((bits & 1u) << 6)) & 0x7Fu);
            data.monthDays = WidenMonthDays(data.monthDays);
            data.startDay += k;
        }
        data.sieve = true;
        return;
    }
    data.weekdays = WidenWeekdays(data.weekdays);
    data.monthDays = WidenMonthDays(data.monthDays);
    data.slack = true;
    data.sieve = true;
}

// The sieve says on which days the nearest occurrence (CalculateNearestDate) can start. Each
// rule below follows what that routine returns; a test checks the sieve against the full
// occurrence test over two years of days for many kinds of series.
void CCalendarManager::FillDaySieve(OccurrenceData& data, icalcomponent* component)
{
    const icalrecurrencetype& rule = *data.rule;
    if (!data.start.IsValid())
        return;
    if (data.ownClock)
    {
        FillOwnClockSieve(data);
        return;
    }
    // Occurrences must end by the midnight after their start: an all-day one lasting one
    // day, or a timed one ending an hour before midnight (a daylight-saving change moves the
    // clock by an hour).
    if (data.allDay)
    {
        if (!data.end.IsValid() || DifferenceInDays(data.start, data.end) > 1)
            return;
    }
    else
    {
        const wxDateTime::Tm tm = CLocalTime::Fields(data.start);
        const long long length = data.end.IsValid() ? (data.end - data.start).GetSeconds().GetValue() : 0;
        if (length < 0 || tm.hour * 3600LL + tm.min * 60 + tm.sec + length > 23 * 3600LL)
            return;
    }
    wxDateTime::Tm startTm = CLocalTime::Fields(data.start);
    data.startDay = DayNumber(startTm);
    const bool oneByDay = rule.by_day[0] != ICAL_RECURRENCE_ARRAY_MAX && rule.by_day[1] == ICAL_RECURRENCE_ARRAY_MAX;
    switch (rule.freq)
    {
    case ICAL_DAILY_RECURRENCE:
        // Whole intervals of days from the start, the clock kept.
        data.dailyStep = rule.interval;
        data.sieve = true;
        break;
    case ICAL_WEEKLY_RECURRENCE:
    {
        // Whole weeks from the start, then the days the rule names; which weekdays those are
        // where the item is shown is asked of the routine itself: the first week from the
        // start holds every one of them. A week without a match ends on the start's weekday.
        data.weekdays = static_cast<unsigned char>(1u << startTm.GetWeekDay());
        wxDateTime day = data.start;
        CUtil::ResetTime(day);
        CWeeklyNearest nearest(component, rule, data.start);
        for (int i = 0; i < 7; ++i, CUtil::AddDays(day, 1))
        {
            const wxDateTime found = day.IsValid() ? nearest.Nearest(day) : data.start;
            if (!found.IsValid())
                return;
            data.weekdays |= static_cast<unsigned char>(1u << found.GetWeekDay());
        }
        // The days looked at are those of the week that whole intervals of weeks from the
        // start lead to; a week between gets none.
        if (rule.interval > 1)
            data.weekStep = rule.interval;
        data.sieve = true;
        break;
    }
    case ICAL_MONTHLY_RECURRENCE:
        if (rule.by_day[0] == ICAL_RECURRENCE_ARRAY_MAX)
        {
            if (rule.by_month_day[0] == -1)
                data.monthDays = MonthDayRange(28, 31);   // the last day of each month
            else
                // The start's day of month, the last day of a month that is shorter.
                data.monthDays = MonthDayRange(std::min<int>(startTm.mday, 28), startTm.mday);
            data.sieve = true;
        }
        else if (oneByDay && !IsWorkingDaySet(rule))
        {
            const int position = icalrecurrencetype_day_position(rule.by_day[0]);
            if (position == -1)
            {
                // The last such weekday: in the last seven days of a month.
                data.weekdays = static_cast<unsigned char>(1u << (WeekdayOf(rule.by_day[0]) - 1));
                data.monthDays = MonthDayRange(22, 31);
                data.sieve = true;
            }
            else if (position >= 1 && position <= 5)
            {
                // The n-th week of a month, on the start's weekday.
                data.weekdays = static_cast<unsigned char>(1u << startTm.GetWeekDay());
                data.monthDays = MonthDayRange((position - 1) * 7 + 1, position * 7);
                data.sieve = true;
            }
        }
        break;
    default:
        break;   // yearly series sit in a few buckets only
    }
}


EverydayEvent CCalendarManager::MakeEverydayEvent(CalendarComponent* pComponent)
{
    EverydayEvent entry;
    entry.component = pComponent;
    entry.data = pComponent->occurrence.get();
    if (const OccurrenceData* data = entry.data)
    {
        // A day either side: the start and end are shown times, the day asked for is local.
        EverydayMask& mask = entry.mask;
        if (data->start.IsValid())
            mask.firstDay = DayNumber(CLocalTime::Fields(data->start)) - 1;
        if (pComponent->endTime.IsValid())
            mask.lastDay = DayNumber(CLocalTime::Fields(pComponent->endTime)) + 1;
        mask.sieve = data->sieve;
        mask.slack = data->slack;
        mask.weekdays = data->weekdays;
        mask.monthDays = data->monthDays;
        mask.dailyStep = data->dailyStep;
        mask.weekStep = data->weekStep;
        mask.startDay = data->startDay;
    }
    return entry;
}

DayEvent CCalendarManager::MakeDayEvent(CalendarComponent* pComponent)
{
    DayEvent entry;
    entry.component = pComponent;
    entry.data = pComponent->occurrence.get();
    if (const OccurrenceData* data = entry.data)
    {
        // CheckComponent refuses an item without a start, one starting at or after the end of
        // the range, and one whose series ended before the range starts.
        entry.start = data->start.IsValid() ? data->start.GetValue().GetValue() : LLONG_MAX;
        if (pComponent->endTime.IsValid())
            entry.end = pComponent->endTime.GetValue().GetValue();
    }
    return entry;
}

bool CCalendarManager::PassesDaySieve(const OccurrenceData& data, int weekday, int monthDay, int dayNumber)
{
    return SieveAllows(data, data, weekday, monthDay, dayNumber);
}

namespace
{
QueryDay ComputeQueryDay(const wxDateTime& dtGetStart, const wxDateTime& dtGetEnd)
{
    QueryDay day;
    if (!dtGetStart.IsValid() || !dtGetEnd.IsValid())
        return day;
    wxDateTime::Tm tm = dtGetStart.GetTm();
    day.dayNumber = DayNumber(tm);
    day.weekday = tm.GetWeekDay();
    day.dayKey = tm.year * 10000 + (tm.mon + 1) * 100 + tm.mday;
    day.year = tm.year;
    day.month = tm.mon;
    day.monthDay = tm.mday;
    day.midnight = dtGetStart.GetValue();
    const long long c_DayMs = 86400000LL;
    const long long start = dtGetStart.GetValue().GetValue();
    // The toolkit computes dates before 1970 without the zone's rules.
    if (tm.year < 1971 || tm.year > 2100 || tm.hour != 0 || tm.min != 0 || tm.sec != 0 || tm.msec != 0 ||
        std::llabs(dtGetEnd.GetValue().GetValue() - start - c_DayMs) > c_DayMs / 12 || start % 1000 != 0)
        return day;
    // Every seventh midnight of the window, and its last one, is a midnight; between two with
    // different offsets from UTC lies a clock change, found to the second. One change is
    // allowed (a change and its return are months apart).
    const time_t midnight = static_cast<time_t>(start / 1000);
    struct tm local;
    if (!localtime_r(&midnight, &local))
        return day;
    day.midnightOffset = static_cast<int>(local.tm_gmtoff);
    const auto offsetAt = [](time_t moment, int& offset) {
        struct tm fields;
        if (!localtime_r(&moment, &fields))
            return false;
        offset = static_cast<int>(fields.tm_gmtoff);
        return true;
    };
    time_t previous = 0;
    int previousOffset = 0;
    bool first = true;
    for (long long days = -QueryDay::c_Window; days <= QueryDay::c_Window + 1;
         days += days == QueryDay::c_Window ? 1 : 7)
    {
        // That many days of 24 hours on, moved by the change of offset back onto a midnight.
        time_t edge = static_cast<time_t>(midnight + days * 86400);
        int offset = 0;
        if (!offsetAt(edge, offset))
            return day;
        edge += day.midnightOffset - offset;
        if (!localtime_r(&edge, &local) || local.tm_hour != 0 || local.tm_min != 0 || local.tm_sec != 0 ||
            local.tm_gmtoff != offset)
            return day;
        if (!first && offset != previousOffset)
        {
            if (day.change)
                return day;
            // The first second with the new offset.
            time_t low = previous;
            time_t high = edge;
            while (high - low > 1)
            {
                const time_t middle = low + (high - low) / 2;
                int at = 0;
                if (!offsetAt(middle, at))
                    return day;
                (at == previousOffset ? low : high) = middle;
            }
            day.change = true;
            day.changeAt = static_cast<long long>(high) * 1000;
            day.offsetBefore = previousOffset;
            day.offsetAfter = offset;
        }
        previous = edge;
        previousOffset = offset;
        first = false;
    }
    day.usable = true;
    return day;
}
}   // namespace

QueryDay CCalendarManager::MakeQueryDay(const wxDateTime& dtGetStart, const wxDateTime& dtGetEnd)
{
    // The windows of the last days asked for: a month view asks for the same 42 days at every
    // redraw, and finding a clock change costs some thirty conversions.
    struct Cached
    {
        long long start = 0;
        long long end = 0;
        std::string zone;
        QueryDay day;
    };
    static thread_local std::vector<Cached> cache;
    if (!dtGetStart.IsValid() || !dtGetEnd.IsValid())
        return QueryDay();
    const char* tz = std::getenv("TZ");
    const std::string zone = tz ? tz : "";
    const long long start = dtGetStart.GetValue().GetValue();
    const long long end = dtGetEnd.GetValue().GetValue();
    for (const Cached& entry : cache)
    {
        if (entry.start == start && entry.end == end && entry.zone == zone)
            return entry.day;
    }
    Cached entry;
    entry.start = start;
    entry.end = end;
    entry.zone = zone;
    entry.day = ComputeQueryDay(dtGetStart, dtGetEnd);
    if (cache.size() >= 64)
        cache.erase(cache.begin());
    cache.push_back(entry);
    return entry.day;
}

namespace
{
int FloorDivide(int value, int divisor)
{
    return value / divisor - (value % divisor < 0 ? 1 : 0);
}

// A local date on the calendar, as the toolkit's date arithmetic moves it.
struct CivilDate
{
    int year = 0;
    int month = 0;   // 0 = January
    int day = 1;

    int DayNumber() const { return CUtil::GetTruncatedJDN(day, month, year); }
    // Months on; the day of month clamped to a shorter month's last day.
    CivilDate PlusMonths(int months) const
    {
        CivilDate result;
        const int total = year * 12 + month + months;
        result.year = FloorDivide(total, 12);
        result.month = total - result.year * 12;
        result.day = std::min<int>(day, wxDateTime::GetNumberOfDays(static_cast<wxDateTime::Month>(result.month),
                                                                  result.year));
        return result;
    }
    // The last day of the month before.
    CivilDate LastDayOfPreviousMonth() const
    {
        CivilDate result = PlusMonths(-1);
        result.day = wxDateTime::GetNumberOfDays(static_cast<wxDateTime::Month>(result.month), result.year);
        return result;
    }
};

// The moment of a local clock time on a day of the query day's window; false for a time that
// a clock change skips or repeats.
bool LocalMoment(const QueryDay& day, int dayNumber, long long clockMs, long long& moment)
{
    // The clock time as if it were UTC, then each offset tried; a time the change skips or
    // repeats is left to the toolkit (false).
    const long long clock = day.midnight.GetValue() + day.midnightOffset * 1000LL +
                            (dayNumber - day.dayNumber) * 86400000LL + clockMs;
    if (!day.change)
    {
        moment = clock - day.midnightOffset * 1000LL;
        return true;
    }
    const long long before = clock - day.offsetBefore * 1000LL;
    const long long after = clock - day.offsetAfter * 1000LL;
    if ((before < day.changeAt) != (after < day.changeAt))
        return false;
    moment = before < day.changeAt ? before : after;
    return true;
}

// The nearest occurrence of a monthly series (NearestMonthly) on the calendar, as a day
// number; `lowest` and `highest` take in every date it passes through. False: no such month.
bool NearestMonthlyOnDays(const OccurrenceData& data, const QueryDay& day, int& found, int& lowest, int& highest)
{
    const int interval = data.interval;
    const auto weekdayOf = [&day](int dayNumber) { return ((day.weekday + dayNumber - day.dayNumber) % 7 + 7) % 7; };
    const auto visit = [&lowest, &highest](int dayNumber) {
        lowest = std::min(lowest, dayNumber);
        highest = std::max(highest, dayNumber);
    };
    const int months = (day.year * 12 + day.month) - (data.startYear * 12 + data.startMonth);
    CivilDate start;
    start.year = data.startYear;
    start.month = data.startMonth;
    start.day = data.startMonthDay;
    CivilDate result = start.PlusMonths((months / interval) * interval);
    visit(result.DayNumber());
    const int queryDay = day.monthDay;
    if (data.monthlyByDay[0] == ICAL_RECURRENCE_ARRAY_MAX)
    {
        if (data.monthlyByMonthDay == -1)
        {
            if (queryDay > 15)
            {
                result = result.PlusMonths(1);
                visit(result.DayNumber());
            }
            result = result.LastDayOfPreviousMonth();
        }
        found = result.DayNumber();
        return true;
    }
    const short first = data.monthlyByDay[0];
    const int position = icalrecurrencetype_day_position(first);
    if (position == -1 && data.monthlyByDay[1] == ICAL_RECURRENCE_ARRAY_MAX)
    {
        if (queryDay > 15 || interval > 1)
        {
            result = result.PlusMonths(1);
            visit(result.DayNumber());
        }
        const int last = result.LastDayOfPreviousMonth().DayNumber();
        visit(last);
        found = last - ((weekdayOf(last) - (WeekdayOf(first) - 1) + 7) % 7);
        return true;
    }
    for (int attempt = 0; attempt < 12; ++attempt)
    {
        result.day = 1;
        visit(result.DayNumber());
        if (queryDay <= 7 && position != 1 && interval == 1)
        {
            result = result.PlusMonths(-1);
            visit(result.DayNumber());
        }
        const int month = result.month;
        int number = result.DayNumber() + (position - 1) * 7;
        visit(number);
        number += (data.startWeekday - weekdayOf(number) + 7) % 7;
        visit(number);
        // Back to a calendar date: the day is within a few weeks of the first of `month`.
        CivilDate landed = result;
        landed.day = 1;
        int offset = number - landed.DayNumber();
        while (offset < 0)
        {
            landed = landed.PlusMonths(-1);
            offset = number - landed.DayNumber();
        }
        while (true)
        {
            const int length = wxDateTime::GetNumberOfDays(static_cast<wxDateTime::Month>(landed.month), landed.year);
            if (offset < length)
                break;
            offset -= length;
            landed = landed.PlusMonths(1);
        }
        landed.day = offset + 1;
        if (landed.month == month)
        {
            found = number;
            return true;
        }
        result = landed.PlusMonths(-2);
        visit(result.DayNumber());
    }
    return false;
}

bool IsWeekendDay(int dayNumber)
{
    const QueryDay day = QueryDayOf(dayNumber);
    return CUtil::IsWeekend(wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day.monthDay),
                                       static_cast<wxDateTime::Month>(day.month), day.year));
}

// The working-day rules of NearestMonthly on day numbers.
int NearestWorkingDayOnDays(const OccurrenceData& data, const QueryDay& day)
{
    const icalrecurrencetype& rule = *data.rule;
    const int interval = data.interval;
    const int months = (day.year * 12 + day.month) - (data.startYear * 12 + data.startMonth);
    CivilDate result;
    result.year = data.startYear;
    result.month = data.startMonth;
    result.day = data.startMonthDay;
    result = result.PlusMonths((months / interval) * interval);
    const int position = icalrecurrencetype_day_position(rule.by_day[0]);
    if (rule.by_set_pos[0] == 1 || position == 1)
    {
        result.day = 1;
        int number = result.DayNumber();
        for (int i = 0; i < 7 && IsWeekendDay(number); ++i)
            ++number;
        return number;
    }
    if (rule.by_set_pos[0] == -1 || position == -1)
    {
        if (day.monthDay > 15)
            result = result.PlusMonths(1);
        int number = result.LastDayOfPreviousMonth().DayNumber();
        for (int i = 0; i < 7 && IsWeekendDay(number); ++i)
            --number;
        return number;
    }
    return result.DayNumber();
}
}   // namespace

bool CalendarManagerDetail::NearestSeriesDay(const OccurrenceData& data, const QueryDay& day, int& found)
{
    // The frequency and interval as the occurrence data keeps them, beside what is read for
    // every candidate: the rule itself lies elsewhere and is read for monthly series only.
    const int interval = data.interval;
    const int days = day.dayNumber - data.startDayNumber;
    switch (data.freq)
    {
    case ICAL_DAILY_RECURRENCE:
        found = data.startDayNumber + (days / interval) * interval;
        return true;
    case ICAL_WEEKLY_RECURRENCE:
    {
        const int jump = data.startDayNumber + ((days / 7) / interval) * interval * 7;
        const int weekday =
            data.weeklyBase >= 0 ? data.weeklyBase : ((day.weekday + jump - day.dayNumber) % 7 + 7) % 7;
        found = jump;   // no hit in seven days: the jump itself
        for (int i = 0; i < 7; ++i)
        {
            if ((data.weeklyHits & (1u << ((weekday + i) % 7))) && jump + i >= day.dayNumber)
            {
                found = jump + i;
                break;
            }
        }
        return true;
    }
    case ICAL_MONTHLY_RECURRENCE:
    {
        if (data.monthlyWorkingDays)
        {
            found = NearestWorkingDayOnDays(data, day);
            return true;
        }
        int lowest = 0;
        int highest = 0;
        return NearestMonthlyOnDays(data, day, found, lowest, highest);
    }
    case ICAL_YEARLY_RECURRENCE:
    {
        const double years = days / 365.0;
        const int rounded = static_cast<int>(years > 0 ? years + 0.5 : years - 0.5);
        CivilDate start;
        start.year = data.startYear;
        start.month = data.startMonth;
        start.day = data.startMonthDay;
        found = start.PlusMonths(((rounded / interval) * interval) * 12).DayNumber();
        return true;
    }
    default:
        found = data.startDayNumber;
        return true;
    }
}

namespace
{
// The nearest occurrence of a daily, weekly or monthly series (CalculateNearestDate) worked
// out on day numbers, for a query day whose window keeps one clock offset; false when the
// days it passes through leave the window (the caller then asks CalculateNearestDate).
bool NearestOnDays(const OccurrenceData& data, const QueryDay& day, wxDateTime& occurrence, int& occurrenceDay)
{
    const int interval = data.interval;
    const int days = CUtil::DaysBetweenMidnights(data.startMidnight.GetValue().GetValue(), day.midnight.GetValue());
    const int first = day.dayNumber - QueryDay::c_Window;
    const int last = day.dayNumber + QueryDay::c_Window;
    int found = 0;
    // PlusDays adds a long span in steps whose days would have to be looked at too.
    const int c_MaxJump = 20000;
    if (data.freq == ICAL_MONTHLY_RECURRENCE)
    {
        int lowest = day.dayNumber;
        int highest = day.dayNumber;
        if (!NearestMonthlyOnDays(data, day, found, lowest, highest) || lowest < first || highest > last)
            return false;
    }
    else if (data.freq == ICAL_DAILY_RECURRENCE)
    {
        const int jump = (days / interval) * interval;
        if (jump > c_MaxJump || jump < -c_MaxJump)
            return false;
        found = data.startDayNumber + jump;
    }
    else if (data.freq == ICAL_YEARLY_RECURRENCE)
    {
        // The anniversary nearest to the day, in 365-day years rounded half away from zero,
        // 29 February kept on the 28th in other years.
        const double years = days / 365.0;
        const int rounded = static_cast<int>(years > 0 ? years + 0.5 : years - 0.5);
        const int steps = (rounded / interval) * interval;
        if (steps > c_MaxJump / 365 || steps < -c_MaxJump / 365)
            return false;
        CivilDate start;
        start.year = data.startYear;
        start.month = data.startMonth;
        start.day = data.startMonthDay;
        found = start.PlusMonths(steps * 12).DayNumber();
    }
    else
    {
        const int weeks = ((days / 7) / interval) * interval * 7;
        if (weeks > c_MaxJump || weeks < -c_MaxJump)
            return false;
        const int jump = data.startDayNumber + weeks;
        if (jump < first)
            return false;
        const int weekday = data.weeklyBase >= 0 ? data.weeklyBase : ((day.weekday + jump - day.dayNumber) % 7 + 7) % 7;
        found = jump;   // no hit in seven days: the jump itself
        int i = 0;
        for (; i < 7; ++i)
        {
            if ((data.weeklyHits & (1u << ((weekday + i) % 7))) && jump + i >= day.dayNumber)
            {
                found = jump + i;
                break;
            }
        }
        // The steps walked (up to seven days past the jump) must lie in the window too.
        if (jump + std::min(i, 7) > last)
            return false;
    }
    if (found < first || found > last)
        return false;
    long long moment = 0;
    if (!LocalMoment(day, found, data.startClockMs, moment))
        return false;
    occurrenceDay = found;
    occurrence = wxDateTime(wxLongLong(moment));
    return true;
}
}   // namespace

bool CCalendarManager::CheckComponent(const wxDateTime& dtGetStart, const wxDateTime& dtGetEnd,
                                      CalendarComponent* pComponent)
{
    return CheckComponent(dtGetStart, dtGetEnd, pComponent, nullptr);
}

namespace
{
// The occurrence of a series that shows in the range: the nearest occurrence for each day of
// the series' clock that the range touches, and for the days before from which an occurrence
// reaches into it.
// The first and last day of the range on the series' clock; pDay (the range's query day, or
// null) keeps them for the other series of the same clocks.
const QueryDay::SeriesRange* RangeOnSeriesClock(const wxDateTime& dtGetStart, const wxDateTime& dtGetEnd,
                                                const OccurrenceData& data, const QueryDay* pDay, int& firstDay,
                                                int& lastDay)
{
    if (pDay)
    {
        for (int i = 0; i < pDay->seriesRangeCount; ++i)
        {
            const QueryDay::SeriesRange& range = pDay->seriesRanges[i];
            if (range.ownClock == data.ownClock && range.seriesZone == data.seriesZone &&
                range.shownZone == data.shownZone)
            {
                firstDay = range.firstDay;
                lastDay = range.lastDay;
                return &range;
            }
        }
    }
    long long clock = 0;
    ToSeriesClock(data, dtGetStart, firstDay, clock);
    ToSeriesClock(data, dtGetEnd - wxTimeSpan::Milliseconds(1), lastDay, clock);
    if (!pDay || pDay->seriesRangeCount >= QueryDay::c_SeriesRanges)
        return nullptr;
    QueryDay::SeriesRange& range = pDay->seriesRanges[pDay->seriesRangeCount++];
    range.ownClock = data.ownClock;
    range.seriesZone = data.seriesZone;
    range.shownZone = data.shownZone;
    range.firstDay = firstDay;
    range.lastDay = lastDay;
    range.steady = false;
    range.steadyOffset = 0;
    if (data.ownClock && !data.shownZone && data.seriesZone)
    {
        // The offsets at the first moment and the last second of those days: a zone changes
        // its clock at most once in so few days.
        const long long c_LastSecondMs = 86399000LL;
        const int first = SeriesZoneOffset(data, firstDay - QueryDay::c_SteadyMargin, 0);
        range.steady = first == SeriesZoneOffset(data, lastDay + QueryDay::c_SteadyMargin, c_LastSecondMs);
        range.steadyOffset = first;
    }
    return &range;
}

// The shown start of the occurrence on a day of the series' clock (SeriesOccurrence), worked
// out from the offsets the query day already knows where they hold for that day.
wxDateTime OccurrenceOnDay(const OccurrenceData& data, int dayNumber, const QueryDay* pDay,
                           const QueryDay::SeriesRange* pRange)
{
    if (!data.ownClock)
    {
        const long long clockMs = data.startClockMs / 1000 * 1000;   // the toolkit's fields hold seconds
        long long moment = 0;
        if (pDay && pDay->usable && dayNumber >= pDay->dayNumber - QueryDay::c_Window &&
            dayNumber <= pDay->dayNumber + QueryDay::c_Window && LocalMoment(*pDay, dayNumber, clockMs, moment))
            return wxDateTime(wxLongLong(moment));
    }
    else if (pRange && pRange->steady && dayNumber >= pRange->firstDay - QueryDay::c_SteadyMargin &&
             dayNumber <= pRange->lastDay + QueryDay::c_SteadyMargin)
        return SeriesOccurrence(data, dayNumber, &pRange->steadyOffset);
    return SeriesOccurrence(data, dayNumber);
}

bool CheckOnOwnClock(const wxDateTime& dtGetStart, const wxDateTime& dtGetEnd, const OccurrenceData& data,
                     CalendarComponent* pComponent, wxDateTime& found, const QueryDay* pDay)
{
    int firstDay = 0;
    int lastDay = 0;
    const QueryDay::SeriesRange* range = RangeOnSeriesClock(dtGetStart, dtGetEnd, data, pDay, firstDay, lastDay);
    int tried = INT_MIN;
    bool invalid = true;
    for (int day = firstDay - std::min(data.spanDays, 400); day <= lastDay && day <= firstDay + 2; ++day)
    {
        int occurrenceDay = 0;
        QueryDay asked;
        if (data.freq == ICAL_DAILY_RECURRENCE || data.freq == ICAL_WEEKLY_RECURRENCE)
        {
            // Their arithmetic reads the day number and weekday only.
            asked.dayNumber = day;
            asked.weekday = pDay && day == pDay->dayNumber ? pDay->weekday : QueryDayOf(day).weekday;
        }
        else
            asked = QueryDayOf(day);
        if (!NearestSeriesDay(data, asked, occurrenceDay))
            continue;
        invalid = false;
        occurrenceDay = std::min(occurrenceDay, data.lastDay);
        if (occurrenceDay < data.startDayNumber || occurrenceDay == tried || IsExceptionDay(data, occurrenceDay))
            continue;
        tried = occurrenceDay;
        const wxDateTime start = OccurrenceOnDay(data, occurrenceDay, pDay, range);
        const wxDateTime end =
            data.allDay ? CLocalTime::PlusDays(start, data.allDayLength) : start + wxTimeSpan::Milliseconds(data.durationMs);
        if (Touches(data.task, start, end, dtGetStart, dtGetEnd))
        {
            found = start;
            return true;
        }
    }
    if (invalid)
        CLog::ErrorArgs("Invalid recurrence in component %s", CUtil::GetGUID(pComponent->component));
    return false;
}

// The added dates (RDATE) that show in the range: the first of them becomes the occurrence.
bool CheckExtraDates(const wxDateTime& dtGetStart, const wxDateTime& dtGetEnd, const OccurrenceData& data,
                     CalendarComponent* pComponent)
{
    for (const OccurrenceData::ExtraDate& extra : data.extraDates)
    {
        if (!(dtGetEnd > extra.start))
            break;
        if (Touches(data.task, extra.start, extra.end, dtGetStart, dtGetEnd))
        {
            pComponent->movedStart = extra.start;
            pComponent->duration = extra.end - extra.start;
            return true;
        }
    }
    return false;
}
}   // namespace

bool CCalendarManager::CheckComponent(const wxDateTime& dtGetStart, const wxDateTime& dtGetEnd,
                                      CalendarComponent* pComponent, const QueryDay* pDay)
{
    pComponent->movedStart = wxDateTime();
    pComponent->duration = wxTimeSpan();
    std::shared_ptr<const OccurrenceData> made;
    const OccurrenceData* data = pComponent->occurrence.get();
    if (!data)
    {
        made = MakeOccurrenceData(pComponent);
        data = made.get();
    }
    const wxDateTime& start = data->start;
    const wxDateTime& end = data->end;
    if (!start.IsValid())
        return false;   // neither a start nor an end
    if (!(dtGetEnd > start))
        return false;
    pComponent->movedStart = start;
    if (end.IsValid())
        pComponent->duration = end - start;

    // The end of the last occurrence; the exact last occurrence is checked below.
    const wxDateTime& seriesEnd = pComponent->endTime;
    const bool series = data->hasRule || data->hasExtraDates;
    if (seriesEnd.IsValid() && start != dtGetStart &&
        (series || data->task ? dtGetStart > seriesEnd : !(dtGetStart < seriesEnd)))
        return false;

    if (!data->hasRule)
    {
        if (!data->hasExtraDates)
            return true;
        if (Touches(data->task, start, end.IsValid() ? end : start, dtGetStart, dtGetEnd))
            return true;
        const wxTimeSpan length = pComponent->duration;
        if (CheckExtraDates(dtGetStart, dtGetEnd, *data, pComponent))
            return true;
        pComponent->movedStart = start;
        pComponent->duration = length;
        return false;
    }

    if (data->ownClock || data->spanDays > 0)
    {
        wxDateTime occurrence;
        if (CheckOnOwnClock(dtGetStart, dtGetEnd, *data, pComponent, occurrence, pDay))
        {
            pComponent->movedStart = occurrence;
            return true;
        }
        return CheckExtraDates(dtGetStart, dtGetEnd, *data, pComponent);
    }

    wxDateTime occurrence;
    int occurrenceDay = 0;
    bool onDays = pDay && pDay->usable && data->dayArithmetic &&
                  NearestOnDays(*data, *pDay, occurrence, occurrenceDay);
    if (!onDays)
    {
        // Only a monthly series keeps its rule in the data; the others read it again here.
        icalrecurrencetype read;
        const icalrecurrencetype* rule = data->rule.get();
        if (!rule && GetRule(pComponent->component, read))
        {
            read.interval = static_cast<short>(Interval(read));
            rule = &read;
        }
        occurrence = rule ? CalculateNearestDate(pComponent->component, *rule, start, dtGetStart) : wxDateTime();
    }
    if (!occurrence.IsValid())
    {
        pComponent->movedStart = occurrence;
        CLog::ErrorArgs("Invalid recurrence in component %s", CUtil::GetGUID(pComponent->component));
        return false;
    }
    if (data->lastDay != INT_MAX)
    {
        // Past the last occurrence (COUNT, UNTIL): that one may still reach into the range.
        const int day = onDays ? occurrenceDay : DayNumber(occurrence.GetTm());
        if (day > data->lastDay)
        {
            occurrence = SeriesOccurrence(*data, data->lastDay);
            onDays = false;
        }
    }
    pComponent->movedStart = occurrence;
    if (OccursOnShownClock(dtGetStart, dtGetEnd, *data, pComponent, occurrence, onDays ? pDay : nullptr,
                           occurrenceDay))
        return true;
    return CheckExtraDates(dtGetStart, dtGetEnd, *data, pComponent);
}

bool CCalendarManager::OccursOnShownClock(const wxDateTime& dtGetStart, const wxDateTime& dtGetEnd,
                                          const OccurrenceData& data, CalendarComponent* pComponent,
                                          const wxDateTime& occurrence, const QueryDay* pDay, int occurrenceDay)
{
    if (!(dtGetEnd > occurrence))
        return false;
    if (data.hasExceptions)
    {
        const int key = !pDay ? DayKey(occurrence)
                        : occurrenceDay == pDay->dayNumber ? pDay->dayKey : QueryDayOf(occurrenceDay).dayKey;
        if (std::binary_search(data.exceptionDays.begin(), data.exceptionDays.end(), key))
            return false;
    }
    if (occurrence == dtGetStart)
        return true;
    // An all-day occurrence lasts as many calendar days as the first one (a day across a
    // daylight-saving change has 23 or 25 hours).
    wxDateTime occurrenceEnd;
    if (!data.allDay)
        occurrenceEnd = occurrence + pComponent->duration;
    else
    {
        const int length = data.end.IsValid() ? data.allDayLength : 0;
        long long moment = 0;
        if (pDay && occurrenceDay + length >= pDay->dayNumber - QueryDay::c_Window &&
            occurrenceDay + length <= pDay->dayNumber + QueryDay::c_Window &&
            LocalMoment(*pDay, occurrenceDay + length, data.startClockMs, moment))
            occurrenceEnd = wxDateTime(wxLongLong(moment));
        else
            occurrenceEnd = CLocalTime::PlusDays(occurrence, length);
    }
    return data.task ? !(dtGetStart > occurrenceEnd) : dtGetStart < occurrenceEnd;
}

void CCalendarManager::MoveByDays(const wxString& strGuid, int days)
{
    CalendarComponent* found = GetComponent(strGuid);
    if (!found || !found->component)
    {
        CLog::WarningArgs("Unable to find the original component \"%s\"", strGuid);
        return;
    }
    icalcomponent* copy = icalcomponent_new_clone(found->component);
    icaldurationtype shift = icaldurationtype_null_duration();
    shift.is_neg = days < 0 ? 1 : 0;
    shift.days = static_cast<unsigned int>(days < 0 ? -days : days);

    // The kinds to move; both values are read before either is changed, and only values that
    // are there and valid move (an end given as a DURATION keeps it).
    std::vector<icalproperty*> properties;
    if (IsTask(copy))
        properties.push_back(icalcomponent_get_first_property(copy, ICAL_DUE_PROPERTY));
    else
    {
        properties.push_back(icalcomponent_get_first_property(copy, ICAL_DTSTART_PROPERTY));
        properties.push_back(icalcomponent_get_first_property(copy, ICAL_DTEND_PROPERTY));
    }
    std::vector<icaltimetype> moved;
    for (icalproperty* property : properties)
    {
        icaltimetype time = icaltime_null_time();
        if (property && CTimeConverter::GetValueTime(property, time) && icaltime_is_valid_time(time) &&
            !icaltime_is_null_time(time))
            moved.push_back(icaltime_add(time, shift));
        else
            moved.push_back(icaltime_null_time());
    }
    for (size_t i = 0; i < properties.size(); ++i)
    {
        if (icaltime_is_null_time(moved[i]))
            continue;
        // The value alone changes, so a TZID parameter stays as it was.
        icalproperty_set_value(properties[i], moved[i].is_date ? icalvalue_new_date(moved[i])
                                                               : icalvalue_new_datetime(moved[i]));
    }
    (void)AddComponent(copy, found->handlers, ADD_WRITE | ADD_OVERWRITE);
}


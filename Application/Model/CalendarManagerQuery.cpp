#include "Application/Model/CalendarManager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <optional>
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

namespace
{
// Whether the item's start, as GetComponentTime gives it, is a time: for an event or a task
// its DTSTART's value alone tells (its zone, looked up by name, changes nothing of that).
bool HasStartTime(icalcomponent* component, const CItemProperties& properties)
{
    const icalcomponent_kind kind = icalcomponent_isa(component);
    if (kind != ICAL_VEVENT_COMPONENT && kind != ICAL_VTODO_COMPONENT)
        return !icaltime_is_null_time(CTimeConverter::GetComponentTime(component, ICAL_DTSTART_PROPERTY, &properties));
    icaltimetype start = icaltime_null_time();
    return CTimeConverter::GetValueTime(properties.First(ICAL_DTSTART_PROPERTY), start) &&
           !icaltime_is_null_time(start);
}
}   // namespace

// ---- Occurrences ------------------------------------------------------------------------

void CCalendarManager::LoadQuerySettings(const CConfig& config)
{
    m_QuerySettings.showTasksInCalendar = config.ShowTasksInCalendar.Get(wxString(), wxString());
    m_QuerySettings.todoListHideCompleted = config.TodoListHideCompleted.Get(wxString(), wxString());
    m_QuerySettings.todoListHideCanceled = config.TodoListHideCanceled.Get(wxString(), wxString());
    ++m_ChangeCount;   // the weekend days the query reads too are loaded with these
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

int CCalendarManager::PriorityBonus(bool hasRule, int freq, const wxDateTime& start, const wxDateTime& end)
{
    int bonus = 50;
    if (hasRule)
    {
        switch (freq)
        {
            case ICAL_DAILY_RECURRENCE: bonus = 10; break;
            case ICAL_WEEKLY_RECURRENCE: bonus = 20; break;
            case ICAL_MONTHLY_RECURRENCE: bonus = 30; break;
            case ICAL_YEARLY_RECURRENCE: bonus = 40; break;
            default: break;
        }
    }
    // The second midnight after the start is more than a local day (23 hours at least) after
    // it, so an end sooner than that is at most one day later, which takes nothing off; only
    // a longer item has its days counted (a local date's fields cost a C library conversion).
    const wxTimeSpan c_ShortestDay = wxTimeSpan::Hours(23);
    if (start.IsValid() && end.IsValid() && end - start >= c_ShortestDay)
    {
        const int days = CUtil::DifferenceInDays(start, end);
        if (days > 1)
            bonus -= days;
    }
    return bonus;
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
    // Every property read below comes from one walk over the item's list (made here only when
    // the caller has none for the item).
    std::optional<CItemProperties> read;
    if (!pProperties || pProperties->GetComponent() != component)
        pProperties = &read.emplace(component);
    const CItemProperties& properties = *pProperties;
    icaltimezone* shownZone = CTimeConverter::FindTimeZone(pComponent);
    data->madeFor = component;
    data->shownZone = shownZone;
    data->task = IsTask(component);
    data->event = IsEvent(component);
    data->addedDates = properties.First(ICAL_RDATE_PROPERTY) != nullptr;
    data->alarm = properties.HasAlarm();
    CTimeConverter::GetStartAndEndTimes(component, shownZone, data->start, data->end, data->allDay, &properties);
    data->hasStart = component && HasStartTime(component, properties);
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
    data->priorityBonus = static_cast<short>(PriorityBonus(data->hasRule, data->freq, data->start, data->end));
    wxArrayString categories = CollectCategories(component, &properties);
    // The toolkit's array makes room for 16 texts at its first addition, some 770 bytes that
    // every item with a category would keep; it copies on assignment.
    categories.Shrink();
    data->categories.swap(categories);
    const SharedBrief brief =
        ShareBriefText(properties.First(ICAL_SUMMARY_PROPERTY), properties.First(ICAL_DESCRIPTION_PROPERTY));
    data->briefTextLower = brief.lower;
    data->briefTextPrefix = brief.prefix;
    data->categoryClass = CategoryClass(data->categories);
    data->soleHandler = pComponent->handlers.size() == 1 ? pComponent->handlers.front() : nullptr;
    if (data->task)
        data->taskData = MakeTaskData(pComponent);
    // From the properties the walk above found.
    ReadListFacts(component, shownZone, data->list, &properties);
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

bool CCalendarManager::GetShownTimes(CalendarComponent* pComponent, wxDateTime& start, wxDateTime& end, bool& allDay)
{
    const OccurrenceData* data = pComponent ? pComponent->occurrence.get() : nullptr;
    if (data && data->event && OccurrenceFits(pComponent))
    {
        // The same times, read when the item was filed.
        start = data->start;
        end = data->end;
        allDay = data->allDay;
        return start.IsValid() || end.IsValid();
    }
    return CTimeConverter::GetStartAndEndTimes(pComponent, start, end, allDay, false);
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

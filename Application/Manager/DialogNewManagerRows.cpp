// The manager's rows: one per event or task of the store, for the view shown. The original
// view shows an item as stored; the current view moves a series to its first occurrence not
// before now (by whole intervals of its rule, never past the series' end); the upcoming view
// also skips exception dates and drops every item whose dates all lie in the past.
#include "Application/Manager/DialogNewManager.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Application/Core/Clock.h"
#include "Application/Manager/ComponentListBox.h"
#include "Application/Model/AlarmManager.h"
#include "Application/Calendar/CalendarContext.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/TimeConverter.h"

namespace
{
// The occurrence a current or upcoming row shows, from the stored date: the first not before
// now by whole intervals, in the upcoming view the first that is no exception and not past,
// never after the series' end.
wxDateTime MovedDate(icalcomponent* component, const icalrecurrencetype& rule, const wxDateTime& stored,
                     const wxDateTime& seriesEnd, bool bAllDay, bool bRemoveOld, const wxDateTime& now)
{
    wxDateTime date = CCalendarManager::CalculateNearestDate(component, rule, stored, now);
    // The nearest occurrence may lie earlier on the day: the row shows the next one then.
    const int weekday = stored.GetWeekDay();
    for (int step = 0; step < 1000 && date.IsValid() && date < now; ++step)
    {
        const wxDateTime next = CCalendarManager::CalculateNextDate(component, rule, date, weekday, bAllDay);
        if (!next.IsValid() || next <= date)
            break;
        date = next;
    }
    if (bRemoveOld && date.IsValid())
    {
        const wxDateTime next = CCalendarManager::CalculateNextDateFromToday(component, rule, date, bAllDay);
        if (next.IsValid())
            date = next;
    }
    if (date.IsValid() && seriesEnd.IsValid() && date > seriesEnd)
        date = seriesEnd;
    return date;
}
}   // namespace

CListBoxComponentArray CDialogNewManager::CreateListItems(icalcomponent_kind type, bool bMoveDates, bool bRemoveOld)
{
    CListBoxComponentArray rows;
    CCalendarManager* store = CCalendarContext::Get().GetCalendarManager();
    if (!store)
        return rows;
    CAlarmManager* alarms = CCalendarManager::GetAlarmManager();
    const wxDateTime now = CClock::Now();
    rows.reserve(store->GetAllComponents().size());
    std::map<CHandlerArray, unsigned short> calendarGroups;
    for (const auto& [uid, record] : store->GetAllComponents())
    {
        if (!record || !record->component)
            continue;
        icalcomponent* component = record->component;
        // What the store read when it filed the item, when it was made from the data there now:
        // its kind too, whose read from the item would cost a wait for memory.
        const OccurrenceData* filed = record->occurrence.get();
        if (filed && filed->madeFor != component)
            filed = nullptr;
        if (filed ? !(type == ICAL_VEVENT_COMPONENT ? filed->event : filed->task) : icalcomponent_isa(component) != type)
            continue;
        icaltimezone* zone = filed ? filed->shownZone : CTimeConverter::FindTimeZone(record);
        auto row = std::make_unique<ListBoxComponent>();
        row->record = record;
        if (record->occurrence)
            row->categoryClass = record->occurrence->categoryClass;
        if (auto group = calendarGroups.find(record->handlers); group != calendarGroups.end())
            row->calendarGroup = group->second;
        else if (calendarGroups.size() < ListBoxComponent::c_NoGroup)
            row->calendarGroup = calendarGroups[record->handlers] = static_cast<unsigned short>(calendarGroups.size());
        bool allDay = false;
        wxDateTime start, end;
        // The store read the times already, in the same zone, when it filed the item (a task
        // without start has its due there as start).
        if (const OccurrenceData* data = filed)
        {
            allDay = data->allDay;
            end = data->end;
            if (data->hasStart || type != ICAL_VTODO_COMPONENT)
                start = data->start;
        }
        else
            (void)CTimeConverter::GetStartAndEndTimes(component, zone, start, end, allDay);
        // The store read the rest when it filed the item, too.
        ListFacts read;
        const ListFacts* facts = &read;
        if (filed)
            facts = &filed->list;
        else
            CCalendarManager::ReadListFacts(component, zone, read);
        row->uid = facts->uid;
        row->parentUid = facts->parentUid;
        row->summary = facts->summary;
        row->location = facts->location;
        row->description = facts->description;
        if (facts->hasUrl || facts->hasAttachment)
            CCalendarManager::ReadListLinks(component, row->url, row->attachment);
        row->classValue = facts->classValue;
        row->recurring = facts->recurring;
        row->dtCreated = facts->stamp;
        if (type == ICAL_VTODO_COMPONENT)
        {
            row->priority = facts->priority;
            row->percents = facts->percents;
            row->completed = facts->completed;
        }
        if (!*row->uid)
            continue;   // the store keys every item by its UID; an item without one is no row
        row->dtStart = start;
        row->dtEnd = end;

        icalproperty* rrule = nullptr;
        if (bMoveDates && row->recurring != ICAL_NO_RECURRENCE)
            for (rrule = icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY);
                 rrule && !icalproperty_get_value(rrule);
                 rrule = icalcomponent_get_next_property(component, ICAL_RRULE_PROPERTY))
            {
            }
        if (rrule)
        {
            const icalrecurrencetype rule = icalproperty_get_rrule(rrule);
            const wxDateTime seriesEnd = CCalendarManager::CalculateEndTime(component, zone);
            if (start.IsValid())
            {
                const wxDateTime date = MovedDate(component, rule, start, seriesEnd, allDay, bRemoveOld, now);
                if (date.IsValid())
                {
                    if (end.IsValid())
                        row->dtEnd = date + (end - start);
                    if (date > start)
                        row->dtStart = date;
                }
            }
            else if (end.IsValid())
            {
                const wxDateTime date = MovedDate(component, rule, end, seriesEnd, allDay, bRemoveOld, now);
                if (date.IsValid() && date > end)
                    row->dtEnd = date;
            }
        }
        if (bRemoveOld)
        {
            const bool ahead = (row->dtStart.IsValid() && row->dtStart > now) || (row->dtEnd.IsValid() && row->dtEnd > now);
            if (!ahead && (row->dtStart.IsValid() || row->dtEnd.IsValid()))
                continue;
        }
        row->bAllDay = allDay;
        if (allDay && type == ICAL_VEVENT_COMPONENT && row->dtEnd.IsValid())
            row->dtEnd -= wxDateSpan::Day();

        row->alarmCount = facts->alarmCount;
        // Dismissed and snoozed are states of an alarm: an item without any has neither.
        if (row->alarmCount > 0 || !record->alarms.empty())
        {
            row->dtDismiss = alarms->GetAlarmDismissTime(record);
            row->dtSnooze = alarms->GetAlarmSnoozeTime(uid);
        }

        if (type == ICAL_VTODO_COMPONENT)
        {
            // The task's list values were made with its occurrence data.
            row->status = filed && filed->taskData ? filed->taskData->status
                                                   : CCalendarManager::GetComponentStatus(record);
        }
        else
            row->status = ICAL_STATUS_NONE;
        row->dtModified = facts->modified;
        if (!row->dtModified.IsValid())
            row->dtModified = row->dtCreated;
        rows.push_back(row.release());
    }
    if (m_bShowTasks)
        UpdateParentRelations(rows);
    return rows;
}

// Each row's level is its true depth: a chain of sub-tasks listed in any order gets its levels
// right, and the sort can rely on them. A link that would close a circle (an item naming
// itself, or a chain that comes back to its start) is dropped, so that row stands at the top.
void CDialogNewManager::UpdateParentRelations(CListBoxComponentArray& arrayResult)
{
    std::unordered_map<std::string_view, ListBoxComponent*> byUid;
    byUid.reserve(arrayResult.size());
    for (ListBoxComponent* row : arrayResult)
        byUid.emplace(row->uid, row);
    for (ListBoxComponent* row : arrayResult)
    {
        row->parent = nullptr;
        row->subtasklevel = -1;   // not yet known
        if (*row->parentUid)
            if (auto found = byUid.find(row->parentUid); found != byUid.end() && found->second != row)
                row->parent = found->second;
    }
    std::vector<ListBoxComponent*> chain;
    for (ListBoxComponent* row : arrayResult)
    {
        // Up the chain to a row whose level is known or that has no parent.
        chain.clear();
        ListBoxComponent* at = row;
        while (at && at->subtasklevel == -1)
        {
            at->subtasklevel = -2;   // on the walk
            chain.push_back(at);
            if (at->parent && at->parent->subtasklevel == -2)
                at->parent = nullptr;   // the link closes a circle
            at = at->parent;
        }
        int level = at ? at->subtasklevel : -1;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            (*it)->subtasklevel = (*it)->parent ? ++level : (level = 0);
    }
}

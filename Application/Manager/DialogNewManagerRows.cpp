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
const char* PlainText(icalproperty* property)
{
    icalvalue* value = icalproperty_get_value(property);
    if (!value)
        return "";
    const char* text = nullptr;
    switch (icalvalue_isa(value))
    {
    case ICAL_TEXT_VALUE:
        text = icalvalue_get_text(value);
        break;
    case ICAL_URI_VALUE:
        text = icalvalue_get_uri(value);
        break;
    default:
        break;
    }
    return text ? text : "";
}

int IntegerOf(icalproperty* property, int fallback)
{
    icalvalue* value = icalproperty_get_value(property);
    return value && icalvalue_isa(value) == ICAL_INTEGER_VALUE ? icalvalue_get_integer(value) : fallback;
}

wxDateTime TimeOf(icalproperty* property, icaltimezone* zone)
{
    icalvalue* value = icalproperty_get_value(property);
    if (!value || (icalvalue_isa(value) != ICAL_DATETIME_VALUE && icalvalue_isa(value) != ICAL_DATE_VALUE))
        return wxDateTime();
    return CTimeConverter::DateTimeFromIcalTime(icalvalue_get_datetime(value), zone);
}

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
        if (!record || !record->component || icalcomponent_isa(record->component) != type)
            continue;
        icalcomponent* component = record->component;
        icaltimezone* zone = record->occurrence ? record->occurrence->shownZone : CTimeConverter::FindTimeZone(record);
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
        if (const OccurrenceData* data = record->occurrence.get(); data && data->madeFor == component)
        {
            allDay = data->allDay;
            end = data->end;
            if (data->hasStart || type != ICAL_VTODO_COMPONENT)
                start = data->start;
        }
        else
            (void)CTimeConverter::GetStartAndEndTimes(component, zone, start, end, allDay);
        row->recurring = ICAL_NO_RECURRENCE;
        icalproperty* rrule = nullptr;
        icalproperty* modified = nullptr;
        for (icalproperty* property = icalcomponent_get_first_property(component, ICAL_ANY_PROPERTY); property;
             property = icalcomponent_get_next_property(component, ICAL_ANY_PROPERTY))
        {
            switch (icalproperty_isa(property))
            {
            case ICAL_UID_PROPERTY:
                if (!*row->uid)
                    row->uid = PlainText(property);
                break;
            case ICAL_SUMMARY_PROPERTY:
                if (!*row->summary)
                    row->summary = PlainText(property);
                break;
            case ICAL_LOCATION_PROPERTY:
                if (!*row->location)
                    row->location = PlainText(property);
                break;
            case ICAL_DESCRIPTION_PROPERTY:
                if (!*row->description)
                    row->description = PlainText(property);
                break;
            case ICAL_URL_PROPERTY:
                if (!*row->url)
                    row->url = PlainText(property);
                break;
            case ICAL_RELATEDTO_PROPERTY:
                if (!*row->parentUid)
                    row->parentUid = PlainText(property);
                break;
            case ICAL_ATTACH_PROPERTY:
                if (!*row->attachment)
                    if (icalattach* attach = icalproperty_get_attach(property); attach && icalattach_get_is_url(attach))
                        if (const char* url = icalattach_get_url(attach))
                            row->attachment = url;
                break;
            case ICAL_RRULE_PROPERTY:
                if (!rrule && icalproperty_get_value(property))
                    rrule = property;
                break;
            case ICAL_PRIORITY_PROPERTY:
                if (type == ICAL_VTODO_COMPONENT)
                    row->priority = static_cast<unsigned char>(std::min(std::max(IntegerOf(property, 0), 0), 9));
                break;
            case ICAL_PERCENTCOMPLETE_PROPERTY:
                if (type == ICAL_VTODO_COMPONENT)
                    row->percents = static_cast<unsigned char>(std::min(std::max(IntegerOf(property, 0), 0), 100));
                break;
            case ICAL_COMPLETED_PROPERTY:
                if (type == ICAL_VTODO_COMPONENT && !row->completed.IsValid())
                    row->completed = TimeOf(property, zone);
                break;
            case ICAL_CLASS_PROPERTY:
                if (icalvalue* value = icalproperty_get_value(property))
                    row->classValue = icalvalue_get_class(value);
                break;
            case ICAL_DTSTAMP_PROPERTY:
                if (!row->dtCreated.IsValid())
                    row->dtCreated = TimeOf(property, nullptr);
                break;
            case ICAL_LASTMODIFIED_PROPERTY:
                if (!modified)
                    modified = property;
                break;
            default:
                break;
            }
        }
        if (!*row->uid)
            continue;   // the store keys every item by its UID; an item without one is no row
        if (rrule)
            row->recurring = static_cast<unsigned char>(icalproperty_get_rrule(rrule).freq);
        row->dtStart = start;
        row->dtEnd = end;

        if (bMoveDates && rrule && row->recurring != ICAL_NO_RECURRENCE)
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

        int alarmCount = 0;
        // The store notes whether an item holds a VALARM when it files it.
        if (!record->occurrence || record->occurrence->alarm)
            for (icalcomponent* alarm = icalcomponent_get_first_component(component, ICAL_VALARM_COMPONENT); alarm;
                 alarm = icalcomponent_get_next_component(component, ICAL_VALARM_COMPONENT))
                if (icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY))
                    ++alarmCount;
        row->alarmCount = static_cast<unsigned char>(std::min(alarmCount, 255));
        // Dismissed and snoozed are states of an alarm: an item without any has neither.
        if (alarmCount > 0 || !record->alarms.empty())
        {
            row->dtDismiss = alarms->GetAlarmDismissTime(record);
            row->dtSnooze = alarms->GetAlarmSnoozeTime(uid);
        }

        if (type == ICAL_VTODO_COMPONENT)
            row->status = CCalendarManager::GetComponentStatus(record);
        else
        {
            row->status = ICAL_STATUS_NONE;
            row->priority = 0;
            row->percents = 0;
            row->completed = wxDateTime();
        }
        row->dtModified = modified ? TimeOf(modified, nullptr) : wxDateTime();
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

/*
 * Lists events day by day, under headers, with as little text work as possible. Create collects
 * the entries through AddEventsForDay, sorts them without their texts and plans the rows as
 * functions that refer to entries by index. PrepareRows must run before such a function: it makes
 * the texts for the wanted stretch and settles the order of tied entries. Both rely on
 * m_GroupFormat and m_RowEntries as set by the last Create. The timer asks for a redraw when an
 * entry has become past since then, and double click and menu find the event from the row.
 */
#include "Application/Calendar/ItemListEvent.h"

#include <algorithm>

#include <libical/ical.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/tokenzr.h>

#include "Application/Calendar/CalendarContext.h"
#include "Application/Calendar/ListContext.h"
#include "Application/Calendar/WindowAlarm.h"
#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Items/ItemGroupItem.h"
#include "Application/Model/AlarmManager.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"
#include "Application/Skins/Skin.h"
#include "Application/Windows/WindowContext.h"

namespace
{
// The position of a prefix is its row kind, so the order here must follow the enumeration of the
// kinds. The prefixes cannot be confused, because a match has to begin at the start of the key:
// "pastitem." does not match "item.".
const char* const c_KindPrefixes[EVENTLIST_ITEM_LAST] = {"empty.",    "header.",      "item.",     "pastheader.",
                                                         "pastitem.", "todayheader.", "todayitem."};

// The kind whose prefix starts the key (compared without case), with the prefix's length; -1
// for none.
int KindOfKey(const wxString& key, size_t& prefixLength)
{
    const wxString lower = key.Lower();
    for (int kind = 0; kind < EVENTLIST_ITEM_LAST; ++kind)
    {
        // "TodayItem.X" gives kind 6 and length 10, and the callers cut the key there to get "X".
        // When nothing matches, prefixLength is left untouched.
        if (lower.StartsWith(c_KindPrefixes[kind]))
        {
            prefixLength = strlen(c_KindPrefixes[kind]);
            return kind;
        }
    }
    return -1;
}

wxArrayString SplitList(const wxString& text)
{
    // wxTOKEN_STRTOK drops empty pieces, so "a;;b;" gives "a" and "b", and an empty setting gives
    // an empty list.
    return wxStringTokenize(text, ";", wxTOKEN_STRTOK);
}

wxDateTime Midnight(wxDateTime date)
{
    // An invalid date is returned as it came, since wxDateTime must not be asked to reset the time
    // of one. The parameter is a copy, so the caller's date keeps its time.
    if (date.IsValid())
        date.ResetTime();
    return date;
}

// Whether the item has a summary or, failing that, a description (the row's brief text).
bool HasBriefText(icalcomponent* pIcalComponent)
{
    icalproperty* summary = icalcomponent_get_first_property(pIcalComponent, ICAL_SUMMARY_PROPERTY);
    const char* text = summary ? icalproperty_get_summary(summary) : nullptr;
    if (text && *text)
        return true;
    icalproperty* description = icalcomponent_get_first_property(pIcalComponent, ICAL_DESCRIPTION_PROPERTY);
    text = description ? icalproperty_get_description(description) : nullptr;
    return text && *text;
}

// Accepts null and a component without iCalendar data, so callers can pass the result of a lookup
// or a hit test directly.
bool IsEvent(CalendarComponent* pComponent)
{
    return pComponent && pComponent->component &&
           icalcomponent_isa(pComponent->component) == ICAL_VEVENT_COMPONENT;
}
}   // namespace

CItemListEvent::CItemListEvent(CSkin* pSkin, CWindowContainer* pWindow) : CItemList(pSkin, pWindow, EVENTLIST_ITEM_LAST)
{
}

// Of this class's own state just the today-only flag is handed on here. The entries are owned
// through unique_ptr by one list, so a duplicate gets its own from Create.
CItemListEvent::CItemListEvent(const CItemListEvent* pSource)
    : CItemList(pSource), m_ShowTodayOnly(pSource->m_ShowTodayOnly)
{
}

CItemListEvent::~CItemListEvent() = default;

// ---- Entries ------------------------------------------------------------------------------------

void CItemListEvent::AddEventsForDay(const CComponentArray& components, int groupFormat, const wxDateTime& showDate)
{
    // Turns the components found for one day into entries, with their sort keys but without their
    // texts. Create calls it for one day after another, and m_ListedDates carries what is already
    // listed from call to call.
    const CConfig& settings = CWindowContext::Get().GetSettings();
    const wxString skin = SkinName(), id = WindowID();
    CAlarmManager* pAlarms = CListContext::Get().GetAlarmManager();
    const wxDateTime now = CClock::Now();
    const wxDateTime showDay = Midnight(showDate);
    for (CalendarComponent* pComponent : components)
    {
        if (!pComponent || !pComponent->component)
            continue;
        // A multi-day event can turn up for each day it covers. Grouped formats list it once,
        // under its start; without grouping it gets an entry per day, so an event of 3 to 5 May
        // gives three entries and this check is skipped.
        if (groupFormat != GROUP_FORMAT_NONE)
        {
            // Only the component's own entries are looked at: a day of thousands of events
            // would otherwise compare each with all the others.
            const auto own = m_ListedDates.equal_range(pComponent);
            // Without a movedStart one earlier entry is enough to count as listed. With one, the
            // entry must lie on the same day of the same year, so the component can be listed
            // again under another day.
            const bool listed = std::any_of(own.first, own.second, [&](const auto& entry) {
                return !pComponent->movedStart.IsValid() ||
                       (pComponent->movedStart.GetDayOfYear() == entry.second.GetDayOfYear() &&
                        pComponent->movedStart.GetYear() == entry.second.GetYear());
            });
            if (listed)
                continue;
        }
        wxDateTime start, end;
        bool bAllDay = false;
        (void)CCalendarManager::GetShownTimes(pComponent, start, end, bAllDay);
        if (pComponent->movedStart.IsValid())
        {
            // The move keeps the duration: 10:00 to 11:30 moved to 15:00 ends at 16:30. If either
            // time is missing the length is zero, and the event ends where it starts.
            const wxTimeSpan length = (start.IsValid() && end.IsValid()) ? end - start : wxTimeSpan();
            start = pComponent->movedStart;
            end = start + length;
        }
        if (!start.IsValid())
            continue;
        if (settings.EventListHideDismissed.Get(skin, id) && pAlarms)
        {
            const wxDateTime dismissed = pAlarms->GetAlarmDismissTime(pComponent);
            if (dismissed.IsValid())
            {
                // alarmDuration is added to the start in seconds. Beginning at 0 keeps alarms
                // before the start from pulling the limit forward: with a start at 10:00 and
                // alarms at -900 and 600, the event is hidden only if the dismissal came after
                // 10:10.
                int longest = 0;
                for (const auto& alarm : pComponent->alarms)
                    longest = std::max(longest, alarm->alarmDuration);
                if ((start + wxTimeSpan::Seconds(longest)).IsEarlierThan(dismissed))
                    continue;
            }
        }

        // A row without times, summary, location and calendars would have no text at all.
        if (!(settings.EventListShowStartTime.Get(skin, id) && !bAllDay) && !HasBriefText(pComponent->component) &&
            !(settings.EventListShowLocation.Get(skin, id) &&
              !GetPropertyText(pComponent->component, ICAL_LOCATION_PROPERTY).empty()) &&
            !settings.EventListShowCalendar.Get(skin, id))
            continue;

        // startTime and endTime keep the exact times for the text, while start and end are cut
        // down to days further on for sorting and headers. listedDay is the day asked for, which
        // in grouped formats can differ from showDate.
        auto entry = std::make_unique<SortableEventItem>();
        entry->component = pComponent;
        entry->startTime = start;
        entry->endTime = end;
        entry->listedDay = showDay;
        entry->start = start;
        if (end.IsValid())
        {
            entry->pastTime = end;
            entry->end = end;
            if (bAllDay)
            {
                // The end of an all-day event is the midnight after its last day. One from 3 May
                // to 4 May gets 3 May as its end day, while pastTime stays at 4 May 00:00, so it
                // is not past during its own day. If the end equals the start, stepping back would
                // put it before the start, hence the correction.
                entry->end -= wxDateSpan::Day();
                if (entry->end.IsEarlierThan(start))
                    entry->end = start;
            }
        }
        else
        {
            // Without an end the event takes up its start day, and counts as past a full day after
            // its start: one at 14:00 becomes past at 14:00 the next day.
            entry->end = start;
            entry->pastTime = start + wxDateSpan::Day();
        }
        // Seconds since midnight, 09:30 being 34200. This has to be read from start itself,
        // because entry->start loses its time of day in the next step.
        entry->time = start.GetHour() * 3600 + start.GetMinute() * 60 + start.GetSecond();
        // Headers and sorting compare these with ==, which works only if both are midnights.
        entry->start = DayOf(entry->start);
        entry->end = DayOf(entry->end);
        entry->showDate = groupFormat == GROUP_FORMAT_NONE ? showDay : entry->start;
        if (groupFormat == GROUP_FORMAT_NONE)
        {
            // An ungrouped entry stands for one day of the event and is past when that day is
            // over. An event from 3 May 20:00 to 5 May 10:00 has a pastTime of 23:59:59 for its
            // entry on 3 May, though the event itself goes on.
            const wxDateTime dayEnd = showDay + wxDateSpan::Day();
            if (entry->pastTime.IsLaterThan(dayEnd))
                entry->pastTime = dayEnd - wxTimeSpan::Second();
        }
        entry->bAllDay = bAllDay;
        entry->bPassed = entry->pastTime.IsEarlierThan(now);
        entry->bReverseSorting = settings.EventListReverseSorting.Get(skin, id);
        if (entry->bPassed && settings.EventListHidePastEvents.Get(skin, id))
            continue;
        // Recorded after the last test, so that skipped components leave no trace. In grouped
        // formats the date is the start day, which is what the check at the top compares with
        // movedStart.
        m_ListedDates.emplace(pComponent, entry->showDate);
        m_ArrayItems.push_back(std::move(entry));
    }
}

// Returns the local midnight that begins the date's day. The bounds of the last day are kept,
// start included and end excluded, so a run of dates within one day needs no new calendar
// calculation.
wxDateTime CItemListEvent::DayOf(const wxDateTime& date)
{
    if (!date.IsValid())
        return date;
    if (!m_DayStart.IsValid() || date.IsEarlierThan(m_DayStart) || !date.IsEarlierThan(m_DayEnd))
    {
        // The local day's bounds, from the local midnights (a day lasts 23 to 25 hours).
        m_DayStart = Midnight(date);
        // 36 hours after midnight is between 11:00 and 13:00 of the next day, whether the clocks
        // change or not. Adding 24 hours would land at 23:00 of the same day when it lasts 25
        // hours.
        m_DayEnd = Midnight(m_DayStart + wxTimeSpan::Hours(36));
    }
    return m_DayStart;
}

// Works from the times stored in the entry, not from the component's movedStart, which Create may
// have set just for the moment the entry was made.
void CItemListEvent::MakeEntryText(SortableEventItem& entry, int groupFormat) const
{
    const CConfig& settings = CWindowContext::Get().GetSettings();
    const wxString skin = SkinName(), id = WindowID();
    const wxDateTime& start = entry.startTime;
    const wxDateTime& end = entry.endTime;
    const wxDateTime& showDay = entry.listedDay;
    wxString text;
    if (settings.EventListShowStartTime.Get(skin, id) && !entry.bAllDay)
    {
        // Without grouping, the times are clipped to the listed day. An event from 3 May 20:00 to
        // 5 May 10:00 reads 20:00 to 23:59 on the first day, 00:00 to 23:59 on the second and
        // 00:00 to 10:00 on the third.
        text = (groupFormat == GROUP_FORMAT_NONE && start.IsEarlierThan(showDay)) ? CUtil::FormatTime(showDay)
                                                                                  : CUtil::FormatTime(start);
        if (settings.EventListShowEndTime.Get(skin, id) && end.IsValid() && start != end)
        {
            wxDateTime lastMinute = showDay + wxTimeSpan::Hours(23) + wxTimeSpan::Minutes(59);
            const bool beyondDay = groupFormat == GROUP_FORMAT_NONE && end.IsLaterThan(showDay + wxDateSpan::Day());
            text += " - " + (beyondDay ? CUtil::FormatTime(lastMinute) : CUtil::FormatTime(end));
        }
        text += " ";
    }
    entry.text = ComponentText(entry.component, showDay, text, settings.AddYears.Get(skin, id),
                               settings.EventListShowLocation.Get(skin, id), settings.EventListShowCalendar.Get(skin, id));
    // Tells PrepareRows not to make this text again when a later call covers the same entry.
    entry.bTextMade = true;
}

wxString CItemListEvent::CreateHeaderString(const SortableEventItem* pEntry)
{
    const CConfig& settings = CWindowContext::Get().GetSettings();
    const wxString format = settings.EventListHeaderFormat.Get(SkinName(), WindowID());
    const int groupFormat = settings.EventListGroupMultidayEvents.Get(SkinName(), WindowID());
    // A single day needs no range, so one-day entries get the same plain header in all formats.
    if (groupFormat == GROUP_FORMAT_NONE || pEntry->start == pEntry->end)
        return CreateStringFromDate(pEntry->showDate, m_Window, format);
    if (groupFormat == GROUP_FORMAT_START_END)
        return CreateStringFromDate(pEntry->start, m_Window, format) + " - " +
               CreateStringFromDate(pEntry->end, m_Window, format);
    // Both end days count, hence the 1: 3 May to 5 May is a difference of 2 and reads "(3 days)".
    return CreateStringFromDate(pEntry->start, m_Window, format) +
           wxString::Format(_(" (%i days)"), CUtil::DifferenceInDays(pEntry->start, pEntry->end) + 1);
}

// Negative when a comes first. Dates decide first, with invalid ones last, then all-day entries
// precede timed ones. Without bWithText, entries that differ just in text compare as 0, and
// PrepareRows recognises tied entries by that.
int CItemListEvent::SortSortableEventItem(const SortableEventItem* a, const SortableEventItem* b, bool bWithText)
{
    int result = 0;
    const bool va = a->showDate.IsValid(), vb = b->showDate.IsValid();
    if (va && vb && a->showDate != b->showDate)
        result = a->showDate.IsEarlierThan(b->showDate) ? -1 : 1;
    else if (va != vb)
        result = va ? -1 : 1;
    else if (a->bAllDay != b->bAllDay)
        result = a->bAllDay ? -1 : 1;
    else if (!a->bAllDay)
    {
        if (a->time != b->time)
            result = a->time < b->time ? -1 : 1;
        else if (bWithText)
            result = a->text.CmpNoCase(b->text);
    }
    else
    {
        // Two all-day entries of one day: the earlier start, then the earlier end, then the text.
        if (a->start != b->start)
            result = a->start.IsEarlierThan(b->start) ? -1 : 1;
        else if (a->end != b->end)
            result = a->end.IsEarlierThan(b->end) ? -1 : 1;
        else if (bWithText)
            result = a->text.CmpNoCase(b->text);
    }
    result = result < 0 ? -1 : (result > 0 ? 1 : 0);
    // Reversing turns round the whole result, including the place of invalid dates. The flag is
    // read from a alone, so the entries of one list must agree on it; Create and AddEventsForDay
    // both take it from the same setting.
    return a->bReverseSorting ? -result : result;
}

// ---- Rows ---------------------------------------------------------------------------------------

void CItemListEvent::Create(bool bRecalculate)
{
    m_ArrayItems.clear();
    m_ListedDates.clear();
    // An invalid m_DayStart makes DayOf work out its bounds anew instead of using those of the
    // last build.
    m_DayStart = m_DayEnd = wxDateTime();
    ResetGroups();
    m_TooltipComponents.clear();

    const CConfig& settings = CWindowContext::Get().GetSettings();
    const wxString skin = SkinName(), id = WindowID();
    CListContext& context = CListContext::Get();
    CCalendarManager* pStore = CCalendarContext::Get().GetCalendarManager();
    ComponentFilter filter;
    filter.includedCalendars = SplitList(settings.IncludedCalendars.Get(skin, id));
    filter.excludedCalendars = SplitList(settings.ExcludedCalendars.Get(skin, id));
    filter.includedCategories = SplitList(settings.IncludedCategories.Get(skin, id));
    filter.excludedCategories = SplitList(settings.ExcludedCategories.Get(skin, id));
    const int groupFormat = settings.EventListGroupMultidayEvents.Get(skin, id);
    // Today-only sets both ranges to 0, so the day loop runs once, for today.
    const int past = m_ShowTodayOnly ? 0 : settings.EventListShowPastEvents.Get(skin, id);
    const int future = m_ShowTodayOnly ? 0 : settings.EventListShowFutureEvents.Get(skin, id);
    const bool hidePast = settings.EventListHidePastEvents.Get(skin, id);
    wxDateTime today = CClock::Now();
    today.ResetTime();
    wxDateTime firstDay = today;
    CUtil::SubtractDays(firstDay, past);

    CWindowAlarm* pAlarm = context.GetAlarm();
    CAlarmManager* pAlarms = context.GetAlarmManager();
    // Events from before the first day are out of the day loop's reach. Those whose alarm is still
    // on show or snoozed are added here, unless past events are hidden or the list is confined to
    // today.
    if (pStore && pAlarm && !hidePast && !m_ShowTodayOnly)
    {
        for (const auto& alarm : pAlarm->GetAlarms())
        {
            const bool shown = pAlarm->GetVisibleAlarmGUIDs().Index(alarm->guid) != wxNOT_FOUND;
            const bool snoozed = pAlarms && pAlarms->GetAlarmSnoozeTime(alarm->guid).IsValid();
            if (!shown && !snoozed)
                continue;
            CalendarComponent* pComponent = pStore->GetComponent(alarm->guid);
            if (!IsEvent(pComponent) || !pComponent->alarmTarget.IsValid() ||
                !pComponent->alarmTarget.IsEarlierThan(firstDay) || !pStore->CheckFilter(&filter, pComponent))
                continue;
            if (std::any_of(m_ArrayItems.begin(), m_ArrayItems.end(),
                            [&](const auto& entry) { return entry->component == pComponent; }))
                continue;   // one component with several alarms is listed once
            CLog::DebugArgs("Event %s has active alarm and is before start day so it will be shown.", alarm->guid);
            // AddEventsForDay files an entry under movedStart, so it is lent the alarm's target
            // for this one call. The component belongs to the store and is used elsewhere, so the
            // old value must be put back at once. In grouped formats the entry made here also
            // keeps the day loop from listing the component a second time, unless its own
            // movedStart is on another day.
            const wxDateTime savedStart = pComponent->movedStart;
            pComponent->movedStart = pComponent->alarmTarget;
            AddEventsForDay(CComponentArray{pComponent}, groupFormat, pComponent->alarmTarget);
            pComponent->movedStart = savedStart;
        }
    }

    const wxDateTime lastDay = today + wxDateSpan::Days(future);
    // Both ends are included: 2 past and 7 future days make 10 rounds.
    for (wxDateTime day = firstDay; !day.IsLaterThan(lastDay); CUtil::AddDays(day, 1))
    {
        if (settings.EventListShowEmptyDays.Get(skin, id))
        {
            // Made for each day in the range, whether it has events or not. Without a component it
            // yields a header but no item row, and it keeps the array from being empty, so the
            // empty-list text does not appear together with it.
            auto entry = std::make_unique<SortableEventItem>();
            entry->start = entry->end = entry->pastTime = entry->showDate = day;
            entry->bAllDay = true;
            entry->bPassed = true;
            entry->bReverseSorting = settings.EventListReverseSorting.Get(skin, id);
            m_ArrayItems.push_back(std::move(entry));
        }
        CComponentArray components;
        if (pStore)
            (void)pStore->GetComponent(components, day, COMPONENT_QUERY_EVENTS, &filter);
        AddEventsForDay(components, groupFormat, day);
    }

    if (m_ArrayItems.empty())
    {
        m_SmartHideStatus = SMART_HIDE_YES;
        if (settings.ShowEmptyListText.Get(skin, id) && !m_EmptyItemText.empty())
        {
            if (CItemGroupItem* pRow = CreateGroupItem(EVENTLIST_ITEM_EMPTY, wxString()))
            {
                pRow->SetText(wxGetTranslation(m_EmptyItemText));
                AddGroupItem(pRow);
                m_TooltipComponents.push_back(nullptr);
            }
        }
    }
    else
    {
        // In order first by all but the texts; the texts are made, and the entries tied in all
        // else put in order by them, only for the rows made (PrepareRows).
        m_GroupFormat = groupFormat;
        // Order reads m_GroupFormat, so that must be set before sorting.
        std::stable_sort(m_ArrayItems.begin(), m_ArrayItems.end(),
                         [&](const auto& a, const auto& b) { return Order(a.get(), b.get(), false) < 0; });
        // One element per planned row, at the same position: the index of its entry, or c_NoEntry
        // for headers and separators. PrepareRows depends on this, so whatever plans a row must
        // also add an element here.
        m_RowEntries.clear();
        bool planned = false;
        // Entries left over when the rows are full stay in the array, where the timer still
        // watches them.
        for (size_t i = 0; i < m_ArrayItems.size() && !RowsFull(); ++i)
        {
            SortableEventItem* pEntry = m_ArrayItems[i].get();
            bool needsHeader = false;
            if (!m_ShowTodayOnly)
            {
                // The entries are sorted, so comparing with the one before is enough to find where
                // a day or, in grouped formats, a span of days begins.
                if (i == 0)
                    needsHeader = true;
                else if (groupFormat != GROUP_FORMAT_NONE)
                    needsHeader = pEntry->start != m_ArrayItems[i - 1]->start || pEntry->end != m_ArrayItems[i - 1]->end;
                else
                    needsHeader = pEntry->showDate != m_ArrayItems[i - 1]->showDate;
            }
            if (needsHeader)
            {
                // The separator goes between groups; nothing planned yet means there is nothing to
                // separate.
                if (planned && GetSeparator())
                {
                    PlanSeparator();
                    m_RowEntries.push_back(c_NoEntry);
                }
                // A span is judged by its last day: the header for 3 to 5 May is a today header on
                // 5 May and a past one from 6 May. If the skin has no look for either, the plain
                // header is used.
                const wxDateTime headerDate = groupFormat != GROUP_FORMAT_NONE ? pEntry->end : pEntry->showDate;
                size_t kind = EVENTLIST_ITEM_HEADER;
                if (headerDate.IsEarlierThan(today) && m_Appearance.HasAppearance(EVENTLIST_ITEM_PAST_HEADER))
                    kind = EVENTLIST_ITEM_PAST_HEADER;
                else if (headerDate == today && m_Appearance.HasAppearance(EVENTLIST_ITEM_TODAY_HEADER))
                    kind = EVENTLIST_ITEM_TODAY_HEADER;
                if (GetGroupItem(kind))
                {
                    // Entries tied in all but their texts share their header: any of them makes it.
                    PlanRow(kind, [this, kind, i](CalendarComponent*&) {
                        // The entry is looked up when the row is made, because PrepareRows may
                        // have reordered the array by then. Capturing the pointer would tie the
                        // row to the old order.
                        SortableEventItem* pFirst = m_ArrayItems[i].get();
                        CItemGroupItem* pHeader = CreateGroupItem(kind, wxString());
                        pHeader->SetText(CreateHeaderString(pFirst));
                        pHeader->SetDate(pFirst->showDate);
                        // OnLeftDoubleClick takes the day for a new event from here; item rows
                        // carry no such value.
                        pHeader->SetUserData(wxVariant(pFirst->showDate));
                        return pHeader;
                    });
                    m_RowEntries.push_back(c_NoEntry);
                    planned = true;
                }
            }
            if (!pEntry->component)
                continue;
            const size_t kind = ItemKind(*pEntry, today);
            if (!GetGroupItem(kind))
                continue;
            // The kind is worked out again when the row is made, since another tied entry may have
            // moved to index i. Two events starting at 10:00 and ending at 11:00 and 12:00 are
            // tied, yet at 11:30 one is past and the other is not.
            PlanRow(kind, [this, i, today, skin, id](CalendarComponent*& pTooltip) {
                SortableEventItem* pShown = m_ArrayItems[i].get();
                return MakeItemRow(*pShown, ItemKind(*pShown, today), skin, id, pTooltip);
            });
            m_RowEntries.push_back(i);
            planned = true;
        }
        m_SmartHideStatus = m_Visible ? SMART_HIDE_NO : SMART_HIDE_YES;
    }

    CItemList::Create(bRecalculate);
    // The mask is tested first so that the walk over the rows is spared when debug messages are
    // off.
    if (CLog::GetMask() & LOG_DEBUG)
    {
        CLog::DebugArgs("CItemListEvent::Create(%s)", m_ID);
        for (const auto& row : m_GroupItems)
        {
            if (!row->GetItemID().empty())
                CLog::DebugArgs("    ID: %s (%s)", row->GetItemID(), row->GetText().Left(16));
            else if (!row->GetText().empty())
                CLog::DebugArgs("  %s", row->GetText());
        }
    }
    CLog::DebugArgs("Created event list with %i items in the array", int(m_ArrayItems.size()));
}

// Past goes before today: a meeting that ended an hour ago gets the past look if the skin has one,
// otherwise the today look. For a longer event, today means its last day. bPassed dates from the
// last Create, so the kind does not change between builds.
size_t CItemListEvent::ItemKind(const SortableEventItem& entry, const wxDateTime& today) const
{
    if (entry.bPassed && m_Appearance.HasAppearance(EVENTLIST_ITEM_PAST_ITEM))
        return EVENTLIST_ITEM_PAST_ITEM;
    if (entry.end == today && m_Appearance.HasAppearance(EVENTLIST_ITEM_TODAY_ITEM))
        return EVENTLIST_ITEM_TODAY_ITEM;
    return EVENTLIST_ITEM_ITEM;
}

// Builds the row from the template of its kind and puts the component into pTooltip. It returns
// null, with pTooltip untouched, when there is no row to be had.
CItemGroupItem* CItemListEvent::MakeItemRow(SortableEventItem& entry, size_t kind, const wxString& skin,
                                            const wxString& id, CalendarComponent*& pTooltip)
{
    const wxString guid = CUtil::GetGUID(entry.component->component);
    CItemGroupItem* pRow = CreateGroupItem(kind, guid);
    if (!pRow)
        return nullptr;
    const CConfig& settings = CWindowContext::Get().GetSettings();
    const CAppearanceItemArray own = m_Appearance.GetAppearances(static_cast<unsigned long>(kind));
    // The categories' looks are the skin's, not the list's own.
    COwnedAppearanceArray category =
        m_Skin ? m_Skin->GetCategoryAppearances().CreateCategoryAppearance(entry.component, TARGET_EVENT_LIST, id)
               : COwnedAppearanceArray();
    const CAppearanceItemArray borrowed = CAppearanceContainer::Borrow(category);
    COwnedAppearanceArray combined = CAppearanceContainer::CombineAppearances(&own, &borrowed, TARGET_EVENT_LIST);
    pRow->SetAppearance(combined);
    wxString url;
    (void)CUtil::GetProperty(entry.component->component, ICAL_URL_PROPERTY, url);
    pRow->AddLinkButton(url);
    pRow->SetMultiline(settings.ShowFullEventSummary.Get(skin, id));
    // Empty unless PrepareRows has already covered this row.
    pRow->SetText(entry.text);
    // Double clicks find the event again by this ID and open it for the date set below.
    pRow->SetItemID(guid);
    pRow->SetDate(entry.showDate);
    pTooltip = entry.component;
    return pRow;
}

int CItemListEvent::Order(const SortableEventItem* a, const SortableEventItem* b, bool bWithText) const
{
    // Grouped by their span of days, a day's entries of one span stay together: each span gets
    // one header, however the times of its events and the day's others interleave.
    if (m_GroupFormat != GROUP_FORMAT_NONE && a->showDate.IsValid() && b->showDate.IsValid() &&
        a->showDate == b->showDate && a->start.IsValid() && b->start.IsValid() && a->end.IsValid() &&
        b->end.IsValid())
    {
        // Take a one-day event at 9:00, a two-day one at 10:00 and another one-day one at 11:00.
        // By time alone the headers would alternate and come to three; with the one-day events
        // first there are two.
        const bool aOneDay = a->start == a->end, bOneDay = b->start == b->end;
        if (aOneDay != bOneDay)
            return aOneDay ? -1 : 1;
        // In grouped formats showDate is the start day, so entries that reach this point start
        // together and the end alone tells their spans apart.
        if (a->end != b->end)
            return a->end.IsEarlierThan(b->end) ? -1 : 1;
    }
    return SortSortableEventItem(a, b, bWithText);
}

// Takes the half-open range of planned rows from first to last. low and high start crossed over,
// so a range of nothing but headers and separators leaves them that way and ends the work early.
void CItemListEvent::PrepareRows(size_t first, size_t last)
{
    // The entries of the rows to be made, widened to whole runs of entries tied in all but
    // their texts: those get their texts and are put in order by them.
    size_t low = m_ArrayItems.size(), high = 0;
    for (size_t plan = first; plan < last && plan < m_RowEntries.size(); ++plan)
    {
        if (m_RowEntries[plan] == c_NoEntry)
            continue;
        low = std::min(low, m_RowEntries[plan]);
        high = std::max(high, m_RowEntries[plan] + 1);
    }
    if (low >= high)
        return;
    auto tied = [this](size_t a, size_t b) { return Order(m_ArrayItems[a].get(), m_ArrayItems[b].get(), false) == 0; };
    // The place of an entry within a tied run is known only once the whole run has texts. If
    // entries 4 to 7 are tied and the row of 5 is wanted, low becomes 4 and high 8; sorting 5
    // alone would let rows change places when the others are made.
    while (low > 0 && tied(low - 1, low))
        --low;
    while (high < m_ArrayItems.size() && tied(high - 1, high))
        ++high;
    bool made = false;
    for (size_t i = low; i < high; ++i)
    {
        SortableEventItem& entry = *m_ArrayItems[i];
        if (entry.component && !entry.bTextMade)
        {
            MakeEntryText(entry, m_GroupFormat);
            made = true;
        }
    }
    // The texts decide only between tied entries, so this sort moves nothing out of its run, and
    // the indexes in m_RowEntries still point to entries of the same day and span.
    if (made)
        std::stable_sort(m_ArrayItems.begin() + long(low), m_ArrayItems.begin() + long(high),
                         [this](const auto& a, const auto& b) { return Order(a.get(), b.get(), true) < 0; });
}

// ---- Timer, input and menu --------------------------------------------------------------------------

eEventResult CItemListEvent::OnTimer()
{
    const wxDateTime now = CClock::Now();
    // A valid m_ClearTime less than five minutes old holds back the redraw.
    if (m_ClearTime.IsValid() && (now - m_ClearTime).IsShorterThan(wxTimeSpan::Minutes(5)))
        return EVENT_RESULT_NONE;
    for (const auto& entry : m_ArrayItems)
    {
        // Looks for an entry that was not past at the last Create but is now. The first one found
        // settles the answer, since a full redraw takes care of the others too.
        if (entry->bPassed || !entry->pastTime.IsEarlierThan(now))
            continue;
        // If an entry still qualifies after the redraw, asking again on each tick would never
        // stop, so requests are kept more than a minute apart.
        if (!m_LastFullRedraw.IsValid() || (now - m_LastFullRedraw).IsLongerThan(wxTimeSpan::Minute()))
        {
            m_LastFullRedraw = now;
            return EVENT_RESULT_REDRAW_EVERYTHING;
        }
        CLog::DebugArgs("Redraw loop detected. Last redraw time is less than minute old. %s",
                        m_LastFullRedraw.FormatISOCombined(' '));
        return EVENT_RESULT_NONE;
    }
    return EVENT_RESULT_NONE;
}

eEventResult CItemListEvent::OnLeftDoubleClick(wxMouseEvent& event)
{
    const wxString trigger = TriggerWindow();
    CItemGroupItem* pRow = HitTest(event.GetPosition());
    if (!pRow)
    {
        // The empty ID stands for a new event, here at the current time because no row gives a
        // day.
        CCalendarContext::Get().OpenEventDialog(wxString(), CClock::Now(), true, trigger);
        return EVENT_RESULT_NONE;
    }
    CCalendarManager* pStore = CCalendarContext::Get().GetCalendarManager();
    // The component is looked up by ID instead of being remembered, as it may have left the store
    // since the row was made. Such a row has no date in its user data either, so the click then
    // does nothing.
    CalendarComponent* pComponent =
        pStore && !pRow->GetItemID().empty() ? pStore->GetComponent(pRow->GetItemID()) : nullptr;
    if (pComponent)
        CCalendarContext::Get().OpenEventDialog(pRow->GetItemID(), pRow->GetDate(), false, trigger);
    else if (pRow->GetUserData().GetType() == "datetime")
        CCalendarContext::Get().OpenEventDialog(wxString(), pRow->GetUserData().GetDateTime(), true, trigger);
    return EVENT_RESULT_NONE;
}

wxMenu* CItemListEvent::GetContextMenu(const wxPoint& pos, wxString& strTitle)
{
    CListContext& context = CListContext::Get();
    CCalendarContext::Get().SetMenuComponentTriggerWindow(TriggerWindow());
    wxDateTime date;
    CalendarComponent* pComponent = HitTest(pos, date);
    const bool overEvent = IsEvent(pComponent);
    if (overEvent)
    {
        // The menu entries carry just their numbers, so the event and the day clicked are handed
        // over before the menu is shown.
        wxArrayString ids;
        ids.Add(CUtil::GetGUID(pComponent->component));
        CCalendarContext::Get().SetMenuComponentIds(ids);
        CCalendarContext::Get().SetMenuDate(date);
    }
    context.SetMenuStrings(SkinName(), WindowID());

    const CConfig& settings = CWindowContext::Get().GetSettings();
    const wxString skin = SkinName(), id = WindowID();
    // No pointer is kept here; the menu passes to the caller.
    wxMenu* pMenu = new wxMenu;
    pMenu->Append(102, _("New event"));
    if (overEvent)
    {
        pMenu->Append(118, _("Edit event"));
        if (CCalendarManager::IsMovable(pComponent->component))
        {
            pMenu->Append(1001, _("Move to next day"));
            pMenu->Append(1003, _("Move to next week"));
        }
        pMenu->Append(119, _("Delete event"));
        CAlarmManager* pAlarms = context.GetAlarmManager();
        const wxDateTime dismissed = pAlarms ? pAlarms->GetAlarmDismissTime(pComponent) : wxDateTime();
        // Dismissing is offered while the target is later than the last dismissal: dismissed at
        // 9:00 with a target at 10:00 it appears, dismissed at 10:00 it does not. No dismissal
        // time counts as not dismissed.
        if (pComponent->alarmTarget.IsValid() &&
            (!dismissed.IsValid() || dismissed.IsEarlierThan(pComponent->alarmTarget)))
        {
            pMenu->AppendSeparator();
            pMenu->Append(177, _("Dismiss alarm"));
        }
    }
    pMenu->AppendSeparator();
    pMenu->AppendCheckItem(174, _("Hide dismissed events"))->Check(settings.EventListHideDismissed.Get(skin, id));
    pMenu->AppendCheckItem(175, _("Hide past events"))->Check(settings.EventListHidePastEvents.Get(skin, id));
    pMenu->AppendSeparator();
    pMenu->AppendCheckItem(172, _("Reverse sorting"))->Check(settings.EventListReverseSorting.Get(skin, id));
    pMenu->AppendCheckItem(173, _("Show empty days"))->Check(settings.EventListShowEmptyDays.Get(skin, id));
    strTitle = _("Event list");
    return pMenu;
}

void CItemListEvent::ClearEvents(const wxString& strCalendar)
{
    CLog::DebugArgs("Clearing events for calendar %s in list %s", strCalendar, m_ID);
    CItemList::ClearEvents(strCalendar);
    // Going backwards, an erase shifts only entries already visited. Entries for empty days have
    // no component and stay, as do events that another calendar holds too.
    for (size_t i = m_ArrayItems.size(); i-- > 0;)
    {
        const CalendarComponent* pComponent = m_ArrayItems[i]->component;
        if (pComponent && HeldOnlyBy(pComponent, strCalendar))
            m_ArrayItems.erase(m_ArrayItems.begin() + long(i));
    }
    CLog::DebugArgs("Number of events still left in the array: %i", int(m_ArrayItems.size()));
}

// ---- Keys -----------------------------------------------------------------------------------------

void CItemListEvent::Set(const wxString& strField, const wxString& strValue)
{
    size_t length = 0;
    // Must be tested before the prefixes, since "empty." would otherwise claim this key as an
    // appearance key named "text".
    if (strField.CmpNoCase("empty.text") == 0)
        m_EmptyItemText = strValue;
    else if (const int kind = KindOfKey(strField, length); kind >= 0)
        m_Appearance.Set(static_cast<unsigned long>(kind), strField.Mid(length), strValue);
    else
        CItemList::Set(strField, strValue);
}

wxString CItemListEvent::Get(const wxString& strField)
{
    size_t length = 0;
    // Counts entries, not rows: empty-day entries and those beyond the last planned row are
    // included, headers are not.
    if (strField.CmpNoCase("count") == 0)
        return wxString::Format("%i", int(m_ArrayItems.size()));
    if (strField.CmpNoCase("empty.text") == 0)
        return m_EmptyItemText;
    if (const int kind = KindOfKey(strField, length); kind >= 0)
        return m_Appearance.Get(static_cast<unsigned long>(kind), strField.Mid(length));
    return CItemList::Get(strField);
}

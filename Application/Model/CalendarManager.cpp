/*
 * Keeps calendar items as records keyed by UID and passes them through two stages. An item added
 * through AddComponent, or through PrepareComponent and AddPrepared, is normalized, gets its
 * occurrence data and series end, and lands in m_NewComponents under m_NewComponentsGuard; a
 * second arrival with the same UID is merged into a copy of the staged record. The flush moves
 * staged records on to m_Components, and changes to a stored series wait for it in
 * m_PendingExceptions. Filed events go into buckets of a ring of days, or into one list when they
 * fill the whole ring, while tasks go into a flat list with counts per parent. These lists hold
 * bare pointers, so a record must leave them before it is freed.
 */
#include "Application/Model/CalendarManager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include <libical/ical.h>

#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Core/TextPrefix.h"
#include "Application/Model/AlarmManager.h"
#include "Application/Model/CalendarManagerDetail.h"
#include "Application/Model/ItemProperties.h"
#include "Application/Model/PluginManager.h"
#include "Application/Model/SupportFlags.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"

using namespace CalendarManagerDetail;

// ---- Component store --------------------------------------------------------------------

namespace
{
// Set to "1" on a changed occurrence whose series is known and on that series itself.
const char* const c_ReadOnlyProperty = "X-TOSKAVELIN-READONLY";

// The text of the first property of the kind; empty when there is none.
wxString PropertyText(icalcomponent* component, icalproperty_kind kind)
{
    wxString text;
    CUtil::GetProperty(component, kind, text);
    return text;
}

// The time the merge compares: LAST-MODIFIED when it has a value, else DTSTAMP, else null.
icaltimetype ModificationTime(icalcomponent* component)
{
    icaltimetype time = icaltime_null_time();
    if (icalproperty* stamp = icalcomponent_get_first_property(component, ICAL_DTSTAMP_PROPERTY))
        time = icalproperty_get_dtstamp(stamp);
    icalproperty* modified = icalcomponent_get_first_property(component, ICAL_LASTMODIFIED_PROPERTY);
    if (modified && icalproperty_get_value(modified))
        time = icalproperty_get_lastmodified(modified);
    return time;
}

// The existing record takes the added record's data, flags, occurrence length, series end,
// occurrence data (made for that data) and alarms; its alarm target and last occurrence stay
// until the flush recomputes them.
void TakeOver(CalendarComponent* existing, CalendarComponent* added)
{
    // When both records hold the same component, freeing it here would leave the existing record
    // with a dangling pointer one line later.
    if (existing->component && existing->component != added->component)
        icalcomponent_free(existing->component);
    existing->component = added->component;
    // Ownership has moved; MergeComponent deletes the added record afterwards, and with a null
    // pointer here nobody can take the component for its property.
    added->component = nullptr;
    existing->flags = added->flags;
    existing->duration = added->duration;
    existing->endTime = added->endTime;
    existing->occurrence = std::move(added->occurrence);   // the flush checks it still fits
    existing->CopyAlarms(*added);
}

// Both callers check the log level first, so the texts and dates are read from the item only when
// debug logging is on.
void LogAddedComponent(icalcomponent* component)
{
    CLog::DebugArgs("AddComponent: \"%s\"", CUtil::GetBriefText(component, false, true).Left(10));
    CLog::DateTime(LOG_DEBUG, "AddComponent: Start:", icalcomponent_get_dtstart(component));
    if (icalcomponent_isa(component) == ICAL_VEVENT_COMPONENT)
        CLog::DateTime(LOG_DEBUG, "AddComponent: End:", icalcomponent_get_dtend(component));
    else
        CLog::DateTime(LOG_DEBUG, "AddComponent: Due:", icalcomponent_get_due(component));
}
}   // namespace

// Makes new alarm objects, so the two records can change or drop their alarms independently. The
// other record must not be this one, because the own list is emptied before the other is read.
void CalendarComponent::CopyAlarms(const CalendarComponent& other)
{
    alarms.clear();
    for (const auto& alarm : other.alarms)
        alarms.push_back(std::make_unique<CalendarComponentAlarm>(*alarm));
}

// The two vectors run in parallel: m_DayEventsOrdered[day] says how many entries at the front of
// m_DayEvents[day] are already in order. Both keep c_DayIndexSize elements, since the index code
// uses day numbers without checking the vectors' sizes.
CCalendarManager::CCalendarManager(CPluginManager* pPluginManager) : m_pPluginManager(pPluginManager)
{
    m_DayEvents.resize(c_DayIndexSize);
    m_DayEventsOrdered.resize(c_DayIndexSize, 0);
}

// Runs the full Clear, handlers included. The listeners are called from there too, so whatever
// they use must still exist at this point.
CCalendarManager::~CCalendarManager()
{
    Clear(wxString(), true);
}

// Frees the record together with the component it owns and accepts null. It doesn't look at the
// day index, the task list or the maps; the caller takes the record out of them.
void CCalendarManager::FreeComponent(CalendarComponent* pComponent)
{
    if (!pComponent)
        return;
    if (pComponent->component)
        icalcomponent_free(pComponent->component);
    delete pComponent;
}

// Takes ownership of the item in every case but null: it ends in a record or is freed here. An
// item with a RECURRENCE-ID first goes through HandleRecurrenceId, which gives it a UID of its
// own, so the record and its staging key must be made after that.
bool CCalendarManager::AddComponent(icalcomponent* pIcalComponent, const CHandlerArray& arrayHandlers, int iFlags)
{
    if (!pIcalComponent)
        return false;
    m_LastAddTime.store(CClock::NowSeconds(), std::memory_order_relaxed);
    if (CLog::IsEnabled(LOG_DEBUG))
        LogAddedComponent(pIcalComponent);
    // The item's tree was just made (parsed or copied) on another thread and is mostly no
    // longer in the cache: it is fetched at once for the walk below.
    PrefetchItemTree(pIcalComponent);
    // The properties the staging reads, found in one walk over the item's list.
    CItemProperties properties(pIcalComponent);
    if (properties.First(ICAL_RECURRENCEID_PROPERTY))
    {
        if (!HandleRecurrenceId(pIcalComponent))
        {
            icalcomponent_free(pIcalComponent);
            return false;
        }
        properties.Read(pIcalComponent);   // it changed the item's properties
    }
    return AddPrepared(MakeRecord(pIcalComponent, arrayHandlers, iFlags, properties));
}

// Does the costly part of AddComponent without touching the maps, so that AddPrepared can stage
// the result later. A null result for an item with a RECURRENCE-ID means that the item was not
// taken: the caller still owns it and has to hand it to AddComponent, which can look up the
// series.
std::unique_ptr<CalendarComponent> CCalendarManager::PrepareComponent(icalcomponent* pIcalComponent,
                                                                      const CHandlerArray& arrayHandlers, int iFlags)
{
    if (!pIcalComponent)
        return nullptr;
    PrefetchItemTree(pIcalComponent);
    CItemProperties properties(pIcalComponent);
    if (properties.First(ICAL_RECURRENCEID_PROPERTY))
        return nullptr;
    if (CLog::IsEnabled(LOG_DEBUG))
        LogAddedComponent(pIcalComponent);
    return MakeRecord(pIcalComponent, arrayHandlers, iFlags, properties);
}

std::unique_ptr<CalendarComponent> CCalendarManager::MakeRecord(icalcomponent* pIcalComponent,
                                                                const CHandlerArray& arrayHandlers, int iFlags,
                                                                CItemProperties& properties)
{
    // The order matters: NormalizeComponent may rewrite the rule and the summary, and the
    // occurrence data and series end have to be made from the rewritten item.
    auto record = std::make_unique<CalendarComponent>();
    record->component = pIcalComponent;
    record->handlers = arrayHandlers;
    record->flags = iFlags;
    NormalizeComponent(record.get(), properties);
    // What the day query reads, and the series end, are worked out here on the source's
    // thread, once: the flush files the record with them while its calendars still fit.
    record->occurrence = MakeOccurrenceData(record.get(), &properties);
    record->endTime = CalculateEndTime(*record);
    return record;
}

// A UID of plain ASCII that GetGUID would take as it stands is keyed straight from its bytes,
// any other through its text.
CItemUid CCalendarManager::StagingKey(icalcomponent* component)
{
    // The bytes are OR-ed together, so bit 0x80 survives if a single byte has it. "abc-1" leaves
    // it clear and is keyed from its bytes; a UID with "é" (C3 A9 in UTF-8) sets it and goes
    // through wxString.
    if (const char* plain = CUtil::GetPlainGUID(component))
    {
        size_t length = 0;
        unsigned char high = 0;
        for (; plain[length]; ++length)
            high |= static_cast<unsigned char>(plain[length]);
        if (!(high & 0x80))
            return CItemUid::FromAscii(plain, length);
    }
    return CItemUid(CUtil::GetGUID(component));
}

// The key is worked out before the lock is taken in the other overload, which keeps the time under
// the lock short.
bool CCalendarManager::AddPrepared(std::unique_ptr<CalendarComponent> record)
{
    if (!record)
        return false;
    CItemUid uid = StagingKey(record->component);
    return AddPrepared(std::move(record), std::move(uid));
}

// Consumes the record whatever the result: it is staged, merged or freed. An empty UID is refused
// because all such items would share one key and be merged with each other.
bool CCalendarManager::AddPrepared(std::unique_ptr<CalendarComponent> record, CItemUid uid)
{
    if (!record)
        return false;
    m_LastAddTime.store(CClock::NowSeconds(), std::memory_order_relaxed);
    if (uid.empty())
    {
        CLog::Warning("The item doesn't have any UID.");
        FreeComponent(record.release());
        return false;
    }
    std::lock_guard<std::recursive_mutex> lock(m_NewComponentsGuard);
    // The map gets the bare pointer while the unique_ptr still owns it. Each branch below
    // therefore has to release it, or the record would be deleted on return and, for a new key,
    // leave a dangling pointer in the map.
    auto [staged, added] = m_NewComponents.try_emplace(std::move(uid), record.get());
    if (!added)
    {
        // The merge goes into a copy: the GUI thread may be reading the staged record it got
        // from GetComponent. The flush works the dropped calendars out again against the
        // stored copy.
        CalendarComponent* merged = CloneComponent(staged->second);
        CHandlerArray removed;
        // MergeComponent deletes the added record itself, hence the release. The list of removed
        // calendars is not used here.
        MergeComponent(merged, record.release(), removed);
        // Data made for another copy or calendar list is made again when it is asked for.
        if (!OccurrenceFits(merged))
            merged->occurrence.reset();
        RetireStaged(staged->second);
        staged->second = merged;
    }
    else
    {
        (void)record.release();   // the staged map owns it
    }
    return true;
}

// Makes room ahead of a batch so that the map needn't rehash while it fills: with 200 items staged
// and 300 expected it reserves for 500.
void CCalendarManager::ExpectComponents(size_t count)
{
    std::lock_guard<std::recursive_mutex> lock(m_NewComponentsGuard);
    m_NewComponents.reserve(m_NewComponents.size() + count);
}

// Clones the libical component and the alarms, so the copy can be changed and freed on its own.
// The occurrence data is taken over as it is, made for the source's component, so callers check or
// reset it. The day buckets are not copied, because the index holds the source record and not the
// copy.
CalendarComponent* CCalendarManager::CloneComponent(const CalendarComponent* pComponent)
{
    auto* copy = new CalendarComponent;
    copy->component = pComponent->component ? icalcomponent_new_clone(pComponent->component) : nullptr;
    copy->handlers = pComponent->handlers;
    copy->flags = pComponent->flags;
    copy->CopyAlarms(*pComponent);
    copy->alarmTarget = pComponent->alarmTarget;
    copy->movedStart = pComponent->movedStart;
    copy->duration = pComponent->duration;
    copy->endTime = pComponent->endTime;
    copy->occurrence = pComponent->occurrence;
    return copy;
}

// A replaced staged record is parked instead of freed, since a pointer to it may have been handed
// out by GetComponent. Both callers hold m_NewComponentsGuard.
void CCalendarManager::RetireStaged(CalendarComponent* pComponent)
{
    m_RetiredComponents.push_back(pComponent);
}

// May run only when nobody can still be using a pointer that GetComponent returned for a staged
// record.
void CCalendarManager::FreeRetiredComponents()
{
    for (CalendarComponent* record : m_RetiredComponents)
        FreeComponent(record);
    m_RetiredComponents.clear();
}

// Brings the item into the form that the occurrence code expects, changing the component in place.
// The properties must describe the component as it is now, so they are read again if they belong
// to another one, and once more after a summary was added.
void CCalendarManager::NormalizeComponent(CalendarComponent* pComponent, CItemProperties& properties)
{
    icalcomponent* component = pComponent->component;
    if (properties.GetComponent() != component)
        properties.Read(component);
    icalproperty* rruleProperty = properties.First(ICAL_RRULE_PROPERTY);
    icalvalue* rruleValue = rruleProperty ? icalproperty_get_value(rruleProperty) : nullptr;
    if (rruleValue && icalvalue_isa(rruleValue) != ICAL_NO_VALUE)
    {
        icalrecurrencetype rule = icalproperty_get_rrule(rruleProperty);
        // An interval below 1 would never step forward. The corrected value is written back to the
        // item only if one of the two branches below stores the rule.
        if (rule.interval < 1)
            rule.interval = 1;
        // libical ends the by_day list with ICAL_RECURRENCE_ARRAY_MAX, so finding it in the first
        // place means that the rule names no weekday.
        const bool hasByDay = rule.by_day[0] != ICAL_RECURRENCE_ARRAY_MAX;
        if (rule.freq == ICAL_YEARLY_RECURRENCE && hasByDay)
        {
            // Yearly rules on a weekday (the 1st Sunday of March) are answered as monthly ones.
            rule.freq = ICAL_MONTHLY_RECURRENCE;
            // Twelve months make a year: a rule for every 2nd year becomes one for every 24th
            // month.
            rule.interval = static_cast<short>(rule.interval * 12);
            icalproperty_set_rrule(rruleProperty, rule);
        }
        else if (rule.freq == ICAL_WEEKLY_RECURRENCE && !hasByDay)
        {
            // The weekday of the start on the series' own clock (its zone's, UTC's, or the
            // floating one), on which the series repeats.
            icaltimetype start = icaltime_null_time();
            if (CTimeConverter::GetValueTime(properties.First(ICAL_DTSTART_PROPERTY), start) &&
                icaltime_is_valid_time(start) && !icaltime_is_null_time(start))
            {
                // A weekly series that starts on a Wednesday gets by_day[0] = 4 and the end mark
                // behind it, as if the rule had said BYDAY=WE.
                rule.by_day[0] = static_cast<short>(icaltime_day_of_week(start));   // Sunday 1 ... Saturday 7
                rule.by_day[1] = ICAL_RECURRENCE_ARRAY_MAX;
                icalproperty_set_rrule(rruleProperty, rule);
            }
        }
    }

    // A contact's birthday comes without summary and description: name it after the person.
    if (!properties.First(ICAL_SUMMARY_PROPERTY) && !properties.First(ICAL_DESCRIPTION_PROPERTY))
    {
        const wxString first = CUtil::GetXProperty(component, "X-FIRST-NAME");
        const wxString last = CUtil::GetXProperty(component, "X-LAST-NAME");
        if (!first.empty() || !last.empty())
        {
            wxString summary = first + " " + last;
            // With a first name alone the joined text ends in a blank, which is cut off here.
            summary.Trim(true);
            icalcomponent_set_summary(component, summary.utf8_str());
            properties.Read(component);
        }
    }
}

// Looks among the staged items first, so the caller gets the newest data, and returns null for an
// unknown UID. The lock covers only the lookup, and the pointer is used after it is released; this
// is why staged records are replaced by copies and retired rather than changed.
CalendarComponent* CCalendarManager::GetComponent(const wxString& strGUID)
{
    std::lock_guard<std::recursive_mutex> lock(m_NewComponentsGuard);
    auto staged = m_NewComponents.find(strGUID);
    if (staged != m_NewComponents.end())
        return staged->second;
    auto stored = m_Components.find(strGUID);
    return stored == m_Components.end() ? nullptr : stored->second;
}

// Turns a changed occurrence of a series into an item of its own and excepts its date from the
// series. RELATED-TO names the series if present, else the item's own UID does.
bool CCalendarManager::HandleRecurrenceId(icalcomponent* pIcalComponent)
{
    icalproperty* recurrenceId = icalcomponent_get_first_property(pIcalComponent, ICAL_RECURRENCEID_PROPERTY);
    if (!recurrenceId)
        return true;
    wxString masterUid = PropertyText(pIcalComponent, ICAL_RELATEDTO_PROPERTY);
    if (masterUid.empty())
        masterUid = CUtil::GetGUID(pIcalComponent);
    const char* ridText = icalproperty_get_value_as_string(recurrenceId);
    const wxString rid = ridText ? wxString::FromUTF8(ridText) : wxString();
    CLog::DebugArgs("Created an exception for event \"%s\" on %hs", masterUid, rid);
    // The item must not share the UID of the series, or staging would merge the two. For "abc" and
    // 20240305T090000 it becomes "abc20240305T090000", so the same override arriving again gets
    // the same key and is merged with its earlier version.
    icalcomponent_set_uid(pIcalComponent, (masterUid + rid).utf8_str());

    std::lock_guard<std::recursive_mutex> lock(m_NewComponentsGuard);
    auto staged = m_NewComponents.find(masterUid);
    const bool isStaged = staged != m_NewComponents.end();
    if (!isStaged && m_Components.find(masterUid) == m_Components.end())
    {
        CLog::WarningArgs("Unable to find the original component \"%s\"", masterUid);
        // Without the series the item is still staged under its new UID, but it is not marked
        // read-only, keeps its rules and queues no exception.
        return true;
    }

    CUtil::SetXProperty(pIcalComponent, c_ReadOnlyProperty, "1");
    // An override stands for one occurrence, so it must not repeat. Removing a property only
    // detaches it from the component, so it is freed separately; the search starts from the front
    // each time because the removal changes the list.
    while (icalproperty* rrule = icalcomponent_get_first_property(pIcalComponent, ICAL_RRULE_PROPERTY))
    {
        icalcomponent_remove_property(pIcalComponent, rrule);
        icalproperty_free(rrule);
    }

    // A staged series is replaced by a changed copy (the GUI thread may be reading the staged
    // record). The stored one is read by the GUI thread without the lock, so its change waits
    // for the flush; it is queued also when a staged copy exists, because the merge may keep
    // the stored copy.
    if (isStaged && staged->second->component)
    {
        CalendarComponent* changed = CloneComponent(staged->second);
        AddException(changed->component, recurrenceId);
        changed->occurrence.reset();   // of the data before the exception
        RetireStaged(staged->second);
        staged->second = changed;
    }
    // The queue gets a clone because the original property belongs to the item, which may be
    // merged away or freed before the flush.
    m_PendingExceptions.push_back({masterUid, icalproperty_new_clone(recurrenceId)});
    return true;
}

// Adds an EXDATE for the overridden occurrence and returns false if the series had one for that
// moment already. The series is marked read-only in both cases.
bool CCalendarManager::AddException(icalcomponent* pMaster, icalproperty* pRecurrenceId)
{
    CUtil::SetXProperty(pMaster, c_ReadOnlyProperty, "1");
    icaltimetype date = icalproperty_get_recurrenceid(pRecurrenceId);
    // A time with neither date form nor zone gets the zone that its property names. Without it the
    // comparison below would set bare clock times against each other: 10:00 in Berlin in January
    // and 09:00 UTC are one moment but would look different.
    if (!date.is_date && !date.zone)
        date.zone = CTimeConverter::GetTimeZoneOfProperty(pRecurrenceId);
    for (icalproperty* exdate = icalcomponent_get_first_property(pMaster, ICAL_EXDATE_PROPERTY); exdate;
         exdate = icalcomponent_get_next_property(pMaster, ICAL_EXDATE_PROPERTY))
    {
        // The same moment, whichever zone each is written in.
        icaltimetype excepted = icalproperty_get_exdate(exdate);
        if (!excepted.is_date && !excepted.zone)
            excepted.zone = CTimeConverter::GetTimeZoneOfProperty(exdate);
        if (icaltime_compare(excepted, date) == 0)
            return false;   // the same override arrived before, or the calendar excepted it already
    }
    icalproperty* exdate = icalproperty_new_exdate(date);
    // The time value alone carries no zone name when written out, so the TZID parameter is taken
    // along to let the new EXDATE be read in the same zone as the RECURRENCE-ID.
    if (icalparameter* tzid = icalproperty_get_first_parameter(pRecurrenceId, ICAL_TZID_PARAMETER))
        icalproperty_add_parameter(exdate, icalparameter_new_clone(tzid));
    icalcomponent_add_property(pMaster, exdate);
    return true;
}

// Carries the queued exceptions over to the stored series. An entry whose series is not stored is
// dropped, as the queue is emptied at the end. The result is true if at least one series was
// found, even when it already had the exception.
bool CCalendarManager::ApplyPendingExceptions()
{
    bool changed = false;
    for (PendingException& pending : m_PendingExceptions)
    {
        auto stored = m_Components.find(pending.strMasterGUID);
        if (stored != m_Components.end() && stored->second->component)
        {
            // A master staged in this flush was filed with the exception already (its
            // staged copy got it), and with its occurrence data and alarms made from it.
            if (AddException(stored->second->component, pending.pRecurrenceId))
            {
                // The occurrence data comes first: NoteTaskParent reads the parent from it, and
                // the old data still contains the excepted date.
                stored->second->occurrence = MakeOccurrenceData(stored->second);
                NoteTaskParent(stored->second, TASK_DATA_MADE_AGAIN);
                UpdateAlarm(stored->second);   // the excepted occurrence rings no more
            }
            changed = true;
        }
    }
    ClearPendingExceptions();
    return changed;
}

// The queue owns its cloned properties, so they are freed before the entries go.
void CCalendarManager::ClearPendingExceptions()
{
    for (PendingException& pending : m_PendingExceptions)
        icalproperty_free(pending.pRecurrenceId);
    m_PendingExceptions.clear();
}

// Decides whether the added version replaces the one held. A later modification time wins; with
// equal times the added one wins only if its categories differ, which lets a change of category
// through that left the time stamp alone. An item without a time stamp compares as older than a
// dated one.
bool CCalendarManager::TakesOver(icalcomponent* pStored, icalcomponent* pAdded)
{
    const int order = icaltime_compare(ModificationTime(pStored), ModificationTime(pAdded));
    return order < 0 || (order == 0 && PropertyText(pStored, ICAL_CATEGORIES_PROPERTY) !=
                                           PropertyText(pAdded, ICAL_CATEGORIES_PROPERTY));
}

// Merges the added record into the original and deletes it. With ADD_OVERWRITE the added data wins
// regardless of its age; otherwise TakesOver decides, and calendars are only added. The result is
// false only when the added item lost and brought no new calendar: an older copy from a second
// calendar still gives true, as the handler list grew.
bool CCalendarManager::MergeComponent(CalendarComponent* pOriginalComponent, CalendarComponent* pAddedComponent,
                                      CHandlerArray& removedHandlers)
{
    bool bResult = true;
    if (CLog::IsEnabled(LOG_DEBUG))
    {
        CLog::DebugArgs("Merging component %s \"%s\"", CUtil::GetGUID(pOriginalComponent->component),
                        PropertyText(pAddedComponent->component, ICAL_SUMMARY_PROPERTY).Left(10));
    }

    if (pAddedComponent->flags & ADD_OVERWRITE)
    {
        TakeOver(pOriginalComponent, pAddedComponent);
        CLog::Debug("The existing component was overwritten with the new component.");
        // The added record's calendars replace the list unless ADD_KEEP_CALENDARS is set. If the
        // original is in A and B and the added record in B and C, A goes to removedHandlers and
        // the list becomes B and C.
        if (!(pAddedComponent->flags & ADD_KEEP_CALENDARS))
        {
            for (CCalendarHandler* handler : pOriginalComponent->handlers)
            {
                if (!Contains(pAddedComponent->handlers, handler))
                    removedHandlers.push_back(handler);
            }
            pOriginalComponent->handlers = pAddedComponent->handlers;
        }
    }
    else
    {
        if (TakesOver(pOriginalComponent->component, pAddedComponent->component))
        {
            TakeOver(pOriginalComponent, pAddedComponent);
            CLog::Debug("The existing component was replaced with the new one.");
        }
        else
        {
            // The losing component is freed here, since deleting the record below is not what
            // releases it.
            icalcomponent_free(pAddedComponent->component);
            pAddedComponent->component = nullptr;
            CLog::Debug("The new component is older -> do nothing.");
            bResult = false;
        }
        for (CCalendarHandler* handler : pAddedComponent->handlers)
        {
            if (!Contains(pOriginalComponent->handlers, handler))
            {
                pOriginalComponent->handlers.push_back(handler);
                bResult = true;
            }
        }
    }
    delete pAddedComponent;   // its data now belongs to the existing record or was freed
    return bResult;
}

// Returns null, leaving the map as it was, if there is no plugin manager or the plugin makes no
// handler.
CCalendarHandler* CCalendarManager::CreateHandler(const wxString& strHandlerName, const wxString& strPluginName)
{
    CCalendarHandler* handler =
        m_pPluginManager ? m_pPluginManager->CreateCalendarHandler(strPluginName, strHandlerName) : nullptr;
    if (!handler)
        return nullptr;
    auto it = m_Handlers.find(strHandlerName);
    // A handler that loses its name to a new one is kept, because records may still point at it;
    // Clear deletes it when all handlers go.
    if (it != m_Handlers.end() && it->second != handler)
        m_ReplacedHandlers.push_back(it->second);
    m_Handlers[strHandlerName] = handler;
    return handler;
}

bool CCalendarManager::CreateHandler(const CalendarEntry& entry)
{
    CCalendarHandler* handler = CreateHandler(entry.name, entry.plugin);
    if (!handler)
        return false;
    // The settings are applied before Initialize, so the handler starts with the ones from the
    // configuration.
    handler->SetEnabled(entry.enabled);
    handler->SetReadOnly(entry.readonly);
    handler->SetSuppressAlarms(entry.suppressAlarms);
    handler->SetVisualCategory(entry.visualCategory);
    handler->SetTimeOffset(entry.timeOffset);
    handler->SetTimeZone(entry.timeZone);
    handler->SetDefaultAlarm(entry.defaultAlarm);
    handler->Initialize(nullptr);
    return true;
}

wxArrayString CCalendarManager::GetSourceTypeNames()
{
    wxArrayString names;
    if (m_pPluginManager)
    {
        for (const auto& plugin : m_pPluginManager->GetAllPlugins())
            names.Add(plugin->name);
    }
    return names;
}

wxString CCalendarManager::GetSourceType(CCalendarHandler* handler)
{
    return handler ? handler->GetPlugin() : wxString();
}

// Returns null for an unknown name; the map keeps ownership of the handler.
CCalendarHandler* CCalendarManager::FindHandler(const wxString& strHandlerName)
{
    auto it = m_Handlers.find(strHandlerName);
    return it == m_Handlers.end() ? nullptr : it->second;
}

void CCalendarManager::DeleteHandler(const wxString& strHandlerName)
{
    auto it = m_Handlers.find(strHandlerName);
    if (it == m_Handlers.end())
        return;
    CCalendarHandler* handler = it->second;
    // The entry is erased before the handler is deleted, so a lookup made during its destructor
    // doesn't find a half-destroyed object.
    m_Handlers.erase(it);
    delete handler;
}

// Gives one list per day of the ring, the day's own events first and then the events of every day.
// A day with neither stays a null pointer, so callers test the pointer before reading the list.
CComponentMultiArray CCalendarManager::GetSortedEvents() const
{
    CComponentMultiArray buckets(c_DayIndexSize);
    for (int day = 0; day < c_DayIndexSize; ++day)
    {
        if (m_DayEvents[day].empty() && m_EverydayEvents.empty())
            continue;
        buckets[day] = std::make_unique<CComponentArray>();
        buckets[day]->reserve(m_DayEvents[day].size() + m_EverydayEvents.size());
        for (const DayEvent& entry : m_DayEvents[day])
            buckets[day]->push_back(entry.component);
        for (const EverydayEvent& entry : m_EverydayEvents)
            buckets[day]->push_back(entry.component);
    }
    return buckets;
}

// Files an event in each bucket from startIndex to endIndex, or a task in the task list; other
// kinds are ignored. New entries go to the end, and OrderDayIndex puts them in place later.
void CCalendarManager::AddToDayIndex(CalendarComponent* pComponent, int startIndex, int endIndex)
{
    // The kind as the occurrence data has it, without reading the item again.
    const OccurrenceData* data = pComponent->occurrence.get();
    // The data is trusted for the kind only if it was made for this very component; otherwise
    // libical is asked.
    const icalcomponent_kind kind = data && data->madeFor == pComponent->component
                                        ? (data->event ? ICAL_VEVENT_COMPONENT
                                           : data->task ? ICAL_VTODO_COMPONENT
                                                        : ICAL_NO_COMPONENT)
                                        : icalcomponent_isa(pComponent->component);
    switch (kind)
    {
    case ICAL_VEVENT_COMPONENT:
    {
        if (pComponent->firstDayBucket >= 0)
            RemoveComponentFromManager(pComponent);   // never in two places
        // An event with an index outside the ring stays unfiled with its bucket numbers at -1, as
        // a removal above has reset them too.
        if (startIndex < 0 || startIndex >= c_DayIndexSize || endIndex < 0 || endIndex >= c_DayIndexSize)
            return;
        pComponent->firstDayBucket = static_cast<short>(startIndex);
        pComponent->lastDayBucket = static_cast<short>(endIndex);
        // The range fills the ring when the day after its end is its start, as with 0 and
        // c_DayIndexSize - 1, or 5 and 4. Such an event is kept once in the list of every day
        // instead of once per bucket.
        if ((endIndex + 1) % c_DayIndexSize == startIndex)
        {
            m_EverydayEvents.push_back(MakeEverydayEvent(pComponent));
            m_EverydayMasksStale = true;
            m_DayIndexOrderPending = true;
            break;
        }
        const DayEvent entry = MakeDayEvent(pComponent);
        // The range may wrap: from c_DayIndexSize - 1 to 1 the loop visits c_DayIndexSize - 1, 0
        // and 1. The end is tested after filing, so a one-day event with equal indexes is filed
        // once.
        for (int day = startIndex;; day = (day + 1) % c_DayIndexSize)
        {
            m_DayEvents[day].push_back(entry);
            m_DayIndexOrderPending = true;
            if (day == endIndex)
                break;
        }
        break;
    }
    case ICAL_VTODO_COMPONENT:
        m_SortedTodos.push_back(pComponent);
        NoteTaskParent(pComponent, TASK_LISTED);
        break;
    default:
        break;
    }
}

namespace
{
// Where an entry goes in the order of OrderDayIndex: its clock time (the events of every day)
// or its start (those of a bucket), then the first characters of its text; an item without a
// start goes first.
struct IndexOrder
{
    long long time = LLONG_MIN;
    TextPrefix text;

    bool operator<(const IndexOrder& other) const
    {
        return time != other.time ? time < other.time : text < other.text;
    }
};

IndexOrder IndexOrderOf(const CalendarComponent* pComponent, bool byClock)
{
    IndexOrder order;
    const OccurrenceData* data = pComponent->occurrence.get();
    // Without occurrence data the entry keeps the lowest time and the initial text prefix.
    if (!data)
        return order;
    order.text = data->briefTextPrefix;
    if (data->hasStart && data->start.IsValid())
        order.time = byClock ? data->minuteOfDay : data->start.GetValue().GetValue();
    return order;
}

// Puts the entries after the first `ordered` of the list among them, each after the entries
// that go with it: a few one by one, many by sorting the whole list (stable either way).
template <typename Entry> void OrderIndexList(std::vector<Entry>& list, size_t& ordered, bool byClock)
{
    // The count must not exceed the list, or the subtraction below would wrap around.
    if (ordered > list.size())
        ordered = list.size();
    const size_t c_FewAdded = 16;
    // With 18 of 20 entries in order, the last two are inserted one by one. With 17 or more new
    // entries the whole list is sorted instead.
    if (list.size() - ordered <= c_FewAdded)
    {
        for (size_t i = ordered; i < list.size(); ++i)
        {
            const IndexOrder order = IndexOrderOf(list[i].component, byClock);
            // Entries before i are in order already, which the binary search needs. upper_bound
            // places the new entry behind equal ones, so equal entries keep the order in which
            // they were added.
            const auto place = std::upper_bound(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(i), order,
                                                [byClock](const IndexOrder& value, const Entry& entry) {
                                                    return value < IndexOrderOf(entry.component, byClock);
                                                });
            // Copied first, because the shift below overwrites its slot.
            const Entry entry = list[i];
            std::move_backward(place, list.begin() + static_cast<std::ptrdiff_t>(i),
                               list.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            *place = entry;
        }
    }
    else
    {
        // Sorts pairs of key and position, so each record is visited once for its key and not
        // again at every comparison.
        std::vector<std::pair<IndexOrder, size_t>> orders;
        orders.reserve(list.size());
        const size_t c_Ahead = 8;   // the records lie all over the heap
        for (size_t i = 0; i < list.size(); ++i)
        {
            if (i + 2 * c_Ahead < list.size())
                __builtin_prefetch(list[i + 2 * c_Ahead].component);
            if (i + c_Ahead < list.size())
                __builtin_prefetch(list[i + c_Ahead].component->occurrence.get());
            orders.emplace_back(IndexOrderOf(list[i].component, byClock), i);
        }
        std::stable_sort(orders.begin(), orders.end(),
                         [](const std::pair<IndexOrder, size_t>& a, const std::pair<IndexOrder, size_t>& b) {
                             return a.first < b.first;
                         });
        std::vector<Entry> sorted;
        sorted.reserve(list.size());
        for (const auto& entry : orders)
            sorted.push_back(list[entry.second]);
        list.swap(sorted);
    }
    ordered = list.size();
}
}   // namespace

// Puts the entries appended since the last call in place. Entries are only appended and removals
// adjust the counts, so a count equal to the list's size means that the list is in order and can
// be skipped.
void CCalendarManager::OrderDayIndex()
{
    if (!m_DayIndexOrderPending)
        return;
    m_DayIndexOrderPending = false;
    if (m_EverydayEventsOrdered != m_EverydayEvents.size())
    {
        OrderIndexList(m_EverydayEvents, m_EverydayEventsOrdered, true);
        m_EverydayMasksStale = true;
    }
    for (size_t day = 0; day < m_DayEvents.size(); ++day)
    {
        if (m_DayEventsOrdered[day] != m_DayEvents[day].size())
            OrderIndexList(m_DayEvents[day], m_DayEventsOrdered[day], false);
    }
}

// Takes a record out of the day index or the task list but leaves it in the maps and doesn't free
// it. Its component must still exist, as a record without buckets is asked for its kind.
void CCalendarManager::RemoveComponentFromManager(CalendarComponent* pComponent)
{
    if (pComponent->firstDayBucket >= 0)
    {
        // An event: only the buckets it was filed in hold it, whatever its data says now.
        const int first = pComponent->firstDayBucket;
        const int last = pComponent->lastDayBucket;
        pComponent->firstDayBucket = -1;
        pComponent->lastDayBucket = -1;
        // The same test as in AddToDayIndex, so the event is looked for in the list it was filed
        // in.
        if ((last + 1) % c_DayIndexSize == first)
        {
            // Erased in place: the order of the others is the order the day query finds them in.
            auto it = std::find_if(m_EverydayEvents.begin(), m_EverydayEvents.end(),
                                   [pComponent](const EverydayEvent& entry) { return entry.component == pComponent; });
            if (it != m_EverydayEvents.end())
            {
                if (static_cast<size_t>(it - m_EverydayEvents.begin()) < m_EverydayEventsOrdered)
                    --m_EverydayEventsOrdered;
                m_EverydayEvents.erase(it);
                m_EverydayMasksStale = true;
            }
            return;
        }
        for (int day = first;; day = (day + 1) % c_DayIndexSize)
        {
            std::vector<DayEvent>& events = m_DayEvents[day];
            auto it = std::find_if(events.begin(), events.end(),
                                   [pComponent](const DayEvent& entry) { return entry.component == pComponent; });
            if (it != events.end())
            {
                // The count shrinks only if the entry stood in the ordered front part. With 5 of 7
                // in order, erasing position 3 leaves 4 of 6, while erasing position 6 leaves 5 of
                // 6.
                if (static_cast<size_t>(it - events.begin()) < m_DayEventsOrdered[day])
                    --m_DayEventsOrdered[day];
                events.erase(it);
            }
            if (day == last)
                break;
        }
        return;
    }
    if (icalcomponent_isa(pComponent->component) == ICAL_VTODO_COMPONENT)
    {
        auto it = std::find(m_SortedTodos.begin(), m_SortedTodos.end(), pComponent);
        if (it != m_SortedTodos.end())
        {
            m_SortedTodos.erase(it);
            NoteTaskParent(pComponent, TASK_UNLISTED);
        }
    }
}

// Keeps m_ParentCounts at the number of listed tasks under each parent. m_TaskParents maps a task
// to the count entry it was added to, or to null if it has no parent, so a later call takes back
// exactly what was counted even if the task names another parent by now.
void CCalendarManager::NoteTaskParent(CalendarComponent* pTask, eTaskListing change)
{
    auto known = m_TaskParents.find(pTask);
    // Remade data matters only for tasks already listed; counting another one here would leave a
    // count that no unlisting takes back.
    if (change == TASK_DATA_MADE_AGAIN && known == m_TaskParents.end())
        return;
    CParentCounts::value_type* counted = known == m_TaskParents.end() ? nullptr : known->second;
    CParentCounts::value_type* named = nullptr;
    if (change == TASK_UNLISTED)
    {
        if (known != m_TaskParents.end())
            m_TaskParents.erase(known);
    }
    else
    {
        const OccurrenceData* data = pTask->occurrence.get();
        const wxString parent = data && data->taskData ? data->taskData->parent : ParentUid(pTask->component);
        // The same parent as before: its count already includes this task.
        if (counted && counted->first == parent)
            return;
        if (!parent.empty())
        {
            named = &*m_ParentCounts.try_emplace(parent, 0).first;
            ++named->second;
        }
        m_TaskParents[pTask] = named;
    }
    // The old parent is counted down after the new one was counted up, and its entry goes at zero.
    // Erasing by iterator avoids passing erase a key that lives inside the entry being destroyed.
    if (counted && --counted->second == 0)
        m_ParentCounts.erase(m_ParentCounts.find(counted->first));
}

// Empties the lists and resets the bucket numbers of the stored records, so that a later
// RemoveComponentFromManager doesn't search buckets that no longer hold them. It writes to each
// record in m_Components, so the map must not contain freed ones.
void CCalendarManager::ClearDayIndex()
{
    for (auto& [uid, record] : m_Components)
    {
        record->firstDayBucket = -1;
        record->lastDayBucket = -1;
    }
    for (std::vector<DayEvent>& events : m_DayEvents)
        events.clear();
    m_EverydayEvents.clear();
    m_EverydayEventsOrdered = 0;
    m_EverydayMasksStale = true;
    std::fill(m_DayEventsOrdered.begin(), m_DayEventsOrdered.end(), 0);
    m_DayIndexOrderPending = false;
    m_SortedTodos.clear();
    m_TaskParents.clear();
    m_ParentCounts.clear();
}

// An empty name drops all items, and the handlers too if bDeleteHandler is set. With a name, only
// that calendar is taken off the stored records, those left without a calendar are freed, and
// bDeleteHandler has no effect. The listeners hear of it before and after.
void CCalendarManager::Clear(const wxString& strCalendar, bool bDeleteHandler)
{
    if (m_ListNotifier)
        m_ListNotifier(strCalendar);
    NotifyManagerChanging();

    if (strCalendar.empty())
    {
        if (bDeleteHandler)
        {
            // Handlers go first and without the lock: deleting one stops its sync thread, which
            // may be waiting for the lock to stage an item. Once they are gone nothing can stage
            // an item that points at them; the records still pointing at them are freed below
            // without being looked at.
            CHandlerMap handlers;
            // After the swap m_Handlers is already empty while the handlers are being deleted, so
            // FindHandler returns none of them.
            handlers.swap(m_Handlers);
            for (auto& [name, handler] : handlers)
                delete handler;
            for (CCalendarHandler* handler : m_ReplacedHandlers)
                delete handler;
            m_ReplacedHandlers.clear();
        }
        std::lock_guard<std::recursive_mutex> lock(m_NewComponentsGuard);
        for (auto& [uid, record] : m_Components)
            FreeComponent(record);
        // Emptied before ClearDayIndex, which would otherwise write to the records just freed.
        m_Components.clear();
        ClearDayIndex();
        for (auto& [uid, record] : m_NewComponents)
            FreeComponent(record);
        m_NewComponents.clear();
        FreeRetiredComponents();
        ClearPendingExceptions();
    }
    else
    {
        bool bSuccess = true;
        (void)FlushComponents(bSuccess);
        CCalendarHandler* handler = FindHandler(strCalendar);
        if (!handler)
        {
            CLog::WarningArgs("The handler for calendar \"%s\" was not found", strCalendar);
        }
        else
        {
            std::lock_guard<std::recursive_mutex> lock(m_NewComponentsGuard);
            for (auto it = m_Components.begin(); it != m_Components.end();)
            {
                CalendarComponent* record = it->second;
                CHandlerArray& handlers = record->handlers;
                if (!Contains(handlers, handler))
                {
                    ++it;
                    continue;
                }
                // Read while the handler is still in the list, so RefileComponent gets the zone
                // that the record had before the change.
                icaltimezone* zoneBefore = CTimeConverter::FindTimeZone(record);
                handlers.erase(std::remove(handlers.begin(), handlers.end(), handler), handlers.end());
                if (handlers.empty())
                {
                    // Out of the index before it is freed, as the index holds bare pointers and
                    // the removal reads the record.
                    RemoveComponentFromManager(record);
                    FreeComponent(record);
                    it = m_Components.erase(it);
                }
                else
                {
                    RefileComponent(record, zoneBefore);
                    ++it;
                }
            }
        }
    }
    // Called after the locks taken above are released and the records are in their final state, so
    // a listener can query the manager again.
    if (m_AlarmListener.extractAgain)
        m_AlarmListener.extractAgain();
    if (m_ManagerListener.changed)
        m_ManagerListener.changed();
}


#include "Application/Model/CalendarManager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <vector>
#include <unordered_map>
#include <unordered_set>

#include <libical/ical.h>

#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Model/AlarmManager.h"
#include "Application/Model/CalendarManagerDetail.h"
#include "Application/Model/PluginManager.h"
#include "Application/Model/SupportFlags.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"

using namespace CalendarManagerDetail;

// ---- Flush and deletions ----------------------------------------------------------------

namespace
{
// Whether the calendar takes writes and removals of items of the component's kind; a
// read-only calendar never does.
bool IsWritableFor(const CCalendarHandler* handler, icalcomponent* component)
{
    return handler && (CUtil::GetHandlerFlags(handler, !IsEvent(component)) & SUPPORT_WRITE) != 0;
}
}   // namespace

bool CCalendarManager::FlushComponents(bool& bSuccess)
{
    bSuccess = true;
    std::lock_guard<std::recursive_mutex> lock(m_NewComponentsGuard);
    if (m_bFlushing)
        return false;   // a flush further up this thread's stack; the next one takes the rest
    if (m_NewComponents.empty() && m_PendingExceptions.empty())
        return false;
    m_bFlushing = true;
    NotifyManagerChanging();

    // The staged map is taken over whole: whatever a calendar stages while it is asked to
    // write or remove below goes into a fresh map and waits for the next flush.
    CComponentMap staged;
    staged.swap(m_NewComponents);
    CHandlerBatchMap batches;
    bool changed = false;
    // The records are filed in the order of their addresses, which is mostly the order they
    // were staged in: the flush then reads them and their occurrence data one after the other,
    // and the day index lists them so, which the day query reads far faster than the order of
    // the staged map.
    const auto byAddress = [](const CalendarComponent* a, const CalendarComponent* b) {
        return std::less<const CalendarComponent*>()(a, b);
    };
    // Into an empty store (the first read of the calendars) every record is new unless it is
    // a removal or a move: the staged map then becomes the store whole, and nothing is looked
    // up or moved from map to map.
    if (m_Components.empty())
    {
        std::vector<CalendarComponent*> records;
        records.reserve(staged.size());
        for (const auto& entry : staged)
            records.push_back(entry.second);
        // Sorted before their flags are read, which then come one record after the other in
        // memory instead of in the staged map's order, each from a record not in the cache.
        std::sort(records.begin(), records.end(), byAddress);
        const bool allNew = std::none_of(records.begin(), records.end(), [](const CalendarComponent* record) {
            return (record->flags & (ADD_DELETE | ADD_MOVE)) != 0;
        });
        if (allNew)
        {
            m_Components.swap(staged);
            // The records and their occurrence data were made on the sources' threads and are
            // mostly no longer in the cache: each record is asked for from memory some records
            // ahead, its data and calendar list (the record names them) a few records later,
            // and the tree of an item with alarms (the alarms' walk reads it; the data tells)
            // a few records after that, so the waits overlap instead of following one another.
            const size_t c_RecordsAhead = 16;
            const size_t c_DataAhead = 8;
            const size_t c_TreeAhead = 4;
            for (size_t i = 0; i < records.size(); ++i)
            {
                if (i + c_RecordsAhead < records.size())
                    PrefetchBytes(records[i + c_RecordsAhead], sizeof(CalendarComponent));
                if (i + c_DataAhead < records.size())
                {
                    const CalendarComponent* ahead = records[i + c_DataAhead];
                    if (const OccurrenceData* data = ahead->occurrence.get())
                        PrefetchBytes(data, sizeof(OccurrenceData));
                    __builtin_prefetch(ahead->handlers.data());
                }
                if (i + c_TreeAhead < records.size())
                {
                    const CalendarComponent* ahead = records[i + c_TreeAhead];
                    const OccurrenceData* data = ahead->occurrence.get();
                    if (data && data->alarm)
                        PrefetchItemTree(ahead->component);
                }
                FileNewComponent(records[i], batches);
            }
            changed = !records.empty();
        }
    }
    if (!staged.empty())
        m_Components.reserve(m_Components.size() + staged.size());
    // Each entry moves into the store whole (its UID is not copied) when new.
    std::vector<CComponentMap::node_type> entries;
    entries.reserve(staged.size());
    while (!staged.empty())
        entries.push_back(staged.extract(staged.begin()));
    std::sort(entries.begin(), entries.end(), [&](const CComponentMap::node_type& a, const CComponentMap::node_type& b) {
        return byAddress(a.mapped(), b.mapped());
    });
    for (CComponentMap::node_type& entry : entries)
    {
        CalendarComponent* record = entry.mapped();
        const int flags = record->flags;
        if (flags & ADD_DELETE)
        {
            const wxString& uid = entry.key();
            if (record->handlers.empty())
            {
                (void)DeleteComponent(uid, nullptr, true, false);
            }
            else
            {
                const bool noNotify = (flags & ADD_DELETED_AT_SOURCE) != 0;
                for (CCalendarHandler* handler : record->handlers)
                    (void)DeleteComponent(uid, handler, true, noNotify);
            }
            FreeComponent(record);
            changed = true;
            continue;
        }

        CalendarComponent* target = nullptr;
        // A new item goes into the store with the same look-up that finds a stored one.
        bool added = false;
        auto stored = m_Components.end();
        if (flags & ADD_MOVE)
            stored = m_Components.find(entry.key());
        else
        {
            CComponentMap::insert_return_type inserted = m_Components.insert(std::move(entry));
            stored = inserted.position;
            added = inserted.inserted;
            if (!added)
                entry = std::move(inserted.node);
        }
        const wxString& uid = added ? stored->first : entry.key();
        if (flags & ADD_MOVE)
        {
            if (stored == m_Components.end())
            {
                CLog::WarningArgs("Unable to move the component %s since it's cannot be found", uid);
                FreeComponent(record);
                continue;
            }
            target = stored->second;
            const CHandlerArray before = target->handlers;
            icaltimezone* zoneBefore = CTimeConverter::FindTimeZone(target);
            for (CCalendarHandler* handler : before)
            {
                if (!Contains(record->handlers, handler))
                    (void)DeleteComponent(uid, handler, false, false);
            }
            target->handlers = record->handlers;
            FreeComponent(record);
            RefileComponent(target, zoneBefore);
            target->flags = ADD_WRITE;
            changed = true;
        }
        else if (!added)
        {
            target = stored->second;
            if (IsTask(target->component) &&
                std::find(m_SortedTodos.begin(), m_SortedTodos.end(), target) == m_SortedTodos.end())
                CLog::WarningArgs("Todo item %s was not found from the sorted array!", uid);
            RemoveComponentFromManager(target);
            const size_t handlersBefore = target->handlers.size();
            CHandlerArray removed;
            changed |= MergeComponent(target, record, removed);   // consumes the staged record
            for (CCalendarHandler* handler : removed)
            {
                if (IsWritableFor(handler, target->component))
                    (void)handler->Remove(CIcalComponentArray{target->component});
            }
            // The staged flags decide what happens next even when the stored copy was kept:
            // a copy to more calendars (ADD_WRITE) is written to all of them.
            target->flags = flags;
            // The merge may have joined a calendar that comes with a time zone.
            if (!removed.empty() || target->handlers.size() != handlersBefore)
            {
                if (!OccurrenceFits(target))
                    target->occurrence = MakeOccurrenceData(target);
                target->endTime = CalculateEndTime(*target);
            }
            FileComponent(target);
        }
        else
        {
            FileNewComponent(record, batches);
            changed = true;
            continue;
        }

        FinishFiling(target, batches);
    }
    staged.clear();   // every record was freed, merged away or moved into the store

    changed |= ApplyPendingExceptions();
    FreeRetiredComponents();
    OrderDayIndex();
    // What the staging kept of the summaries it saw is not needed once the items are stored.
    ForgetBriefTexts();

    for (auto& [handler, batch] : batches)
    {
        if (!handler->IsReadOnly())
        {
            CLog::DebugArgs("Writing %i components to calendar \"%s\"", static_cast<int>(batch.size()),
                            handler->GetName());
            const bool written = handler->Write(batch);
            bSuccess = bSuccess && written;
        }
        for (icalcomponent* copy : batch)
            icalcomponent_free(copy);
    }

    m_bFlushing = false;
    if (changed)
        CLog::DebugArgs("The store holds %i items", static_cast<int>(m_Components.size()));
    NotifyAlarmAndManagerWindows();
    return changed;
}

void CCalendarManager::FileNewComponent(CalendarComponent* pComponent, CHandlerBatchMap& batches)
{
    if (CLog::IsEnabled(LOG_DEBUG))
    {
        CLog::DebugArgs(IsTask(pComponent->component) ? "New task \"%s\": %s" : "New event \"%s\": %s",
                        CUtil::GetBriefText(pComponent->component, false, true).Left(10),
                        CUtil::ComponentAsCompressedText(pComponent->component));
    }
    FileComponent(pComponent);
    FinishFiling(pComponent, batches);
}

void CCalendarManager::FinishFiling(CalendarComponent* pComponent, CHandlerBatchMap& batches)
{
    if (pComponent->flags & ADD_WRITE)
        AddToWriteBatches(pComponent, batches);
    UpdateAlarm(pComponent);
    pComponent->flags = 0;
}

void CCalendarManager::FileComponent(CalendarComponent* pComponent)
{
    // The staging made the data and the series end; both are made again when the item's data,
    // calendars or display zone changed since (the same item staged from a calendar with a
    // time zone shows, and ends, in that zone).
    if (!OccurrenceFits(pComponent))
    {
        pComponent->occurrence = MakeOccurrenceData(pComponent);
        pComponent->endTime = CalculateEndTime(*pComponent);
    }
    int startIndex = 0;
    int endIndex = 0;
    if (pComponent->occurrence->event)
        GetSortedPositions(pComponent, &startIndex, &endIndex);
    AddToDayIndex(pComponent, startIndex, endIndex);
}

void CCalendarManager::RefileComponent(CalendarComponent* pComponent, icaltimezone* zoneBefore)
{
    icaltimezone* zone = CTimeConverter::FindTimeZone(pComponent);
    if (zone == zoneBefore)
    {
        // The same zone: the same days, but the occurrence data names the calendar.
        pComponent->occurrence = MakeOccurrenceData(pComponent);
        NoteTaskParent(pComponent, TASK_DATA_MADE_AGAIN);
        return;
    }
    pComponent->endTime = CalculateEndTime(pComponent->component, zone);
    if (IsEvent(pComponent->component))
    {
        RemoveComponentFromManager(pComponent);
        FileComponent(pComponent);
    }
    else
    {
        pComponent->occurrence = MakeOccurrenceData(pComponent);   // a task keeps its place in the list
        NoteTaskParent(pComponent, TASK_DATA_MADE_AGAIN);
    }
}

void CCalendarManager::AddToWriteBatches(CalendarComponent* pTarget, CHandlerBatchMap& batches)
{
    for (CCalendarHandler* handler : pTarget->handlers)
    {
        if (!IsWritableFor(handler, pTarget->component))
            continue;
        icalcomponent* copy = icalcomponent_new_clone(pTarget->component);
        // The calendar gets its own clock back: its offset was added to what was read from it.
        if (const int offset = handler->GetTimeOffset())
            CUtil::AddTimeOffset(copy, -offset);
        batches[handler].push_back(copy);
    }
}

bool CCalendarManager::DeleteComponent(const wxString& strGUID, CCalendarHandler* pHandler, bool bRemoveIfEmpty,
                                       bool bNoNotify)
{
    auto stored = m_Components.find(strGUID);
    if (stored == m_Components.end())
        return false;
    CalendarComponent* record = stored->second;
    NotifyManagerChanging();
    CHandlerArray& handlers = record->handlers;
    icaltimezone* zoneBefore = pHandler ? CTimeConverter::FindTimeZone(record) : nullptr;
    for (size_t i = 0; i < handlers.size(); ++i)
    {
        CCalendarHandler* handler = handlers[i];
        if (pHandler && handler != pHandler)
            continue;
        if (!bNoNotify && !handler->IsReadOnly() && IsWritableFor(handler, record->component))
        {
            CLog::Debug("Deleting component: " + strGUID);
            (void)handler->Remove(CIcalComponentArray{record->component});
        }
        if (pHandler)
        {
            handlers.erase(handlers.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    if (bRemoveIfEmpty && (!pHandler || handlers.empty()))
    {
        const wxString uid = strGUID;   // the caller's text may be the record's own
        {
            // Source threads look UIDs up in the store under the staging lock.
            std::lock_guard<std::recursive_mutex> lock(m_NewComponentsGuard);
            RemoveComponentFromManager(record);
            FreeComponent(record);
            m_Components.erase(stored);
        }
        ClearSnoozeTime(uid);
        RemoveAlarmFromWindow(uid);
    }
    else if (pHandler)
    {
        RefileComponent(record, zoneBefore);
    }
    // Inside a flush its own end tells of the change.
    if (!m_bFlushing && m_ManagerListener.changed)
        m_ManagerListener.changed();
    return true;
}

bool CCalendarManager::DeleteComponent(icalcomponent* pIcalComponent, CCalendarHandler* pHandler)
{
    return DeleteComponent(CUtil::GetGUID(pIcalComponent), pHandler, true, false);
}

bool CCalendarManager::DeleteComponents(wxArrayString& arrayGUIDs)
{
    // The batches hold the stored data itself, which stays the store's.
    CHandlerBatchMap batches;
    for (const wxString& uid : arrayGUIDs)
    {
        auto stored = m_Components.find(uid);
        if (stored == m_Components.end() || CUtil::IsReadOnly(stored->second->component, nullptr, true))
            continue;
        for (CCalendarHandler* handler : stored->second->handlers)
            batches[handler].push_back(stored->second->component);
    }

    wxArrayString notDeleted;
    for (auto& [handler, batch] : batches)
    {
        const int flags = CUtil::GetHandlerEventFlags(handler) | CUtil::GetHandlerTaskFlags(handler);
        if (flags & SUPPORT_WRITE)
        {
            CLog::DebugArgs("Deleting %i components", static_cast<int>(batch.size()));
            (void)handler->Remove(batch);
        }
        else
        {
            for (icalcomponent* component : batch)
                notDeleted.Add(CUtil::GetGUID(component));
        }
    }

    bool erased = false;
    NotifyManagerChanging();
    for (const wxString& uid : arrayGUIDs)
    {
        if (notDeleted.Index(uid, true) != wxNOT_FOUND)
            continue;
        bool readOnly = false;
        auto stored = m_Components.find(uid);
        if (stored != m_Components.end())
        {
            if (CUtil::IsReadOnly(stored->second->component, nullptr, true))
            {
                readOnly = true;
                notDeleted.Add(uid);
            }
            else
            {
                std::lock_guard<std::recursive_mutex> lock(m_NewComponentsGuard);
                RemoveComponentFromManager(stored->second);
                FreeComponent(stored->second);
                m_Components.erase(stored);
                erased = true;
            }
        }
        if (!readOnly)
            ClearSnoozeTime(uid);
        RemoveAlarmFromWindow(uid);
    }
    arrayGUIDs = notDeleted;
    if (!m_bFlushing && m_ManagerListener.changed)
        m_ManagerListener.changed();
    return erased;
}

// ---- Alarms and windows that the flush and the deletions update -------------------------
// The places that reach the alarm window and the manager window (through their listeners) and
// the alarm store.

void CCalendarManager::ClearSnoozeTime(const wxString& strGUID)
{
    (void)GetAlarmManager()->SetAlarmSnoozeTime(wxDateTime(), strGUID);
}

void CCalendarManager::RemoveAlarmFromWindow(const wxString& strGUID)
{
    if (m_AlarmListener.removeAlarm)
        m_AlarmListener.removeAlarm(strGUID);
}

void CCalendarManager::NotifyAlarmAndManagerWindows()
{
    if (m_AlarmListener.extractAgain)
        m_AlarmListener.extractAgain();
    if (m_ManagerListener.changed)
        m_ManagerListener.changed();
}

void CCalendarManager::NotifyManagerChanging()
{
    ++m_ChangeCount;
    if (m_ManagerListener.changing)
        m_ManagerListener.changing();
}


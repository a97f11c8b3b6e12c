#pragma once
// CCalendarManager: the component store. It holds every event and task of every configured
// calendar keyed by iCalendar UID, and one calendar handler per configured calendar.
//
// A change never goes straight into the store. AddComponent stages it, from any thread, in a
// second map under the staging lock; the flush applies the staged changes on the GUI thread.
//
// Threads and the staging lock (m_NewComponentsGuard, re-entrant):
// - It guards m_NewComponents, the staged records, m_PendingExceptions and
//   m_RetiredComponents.
// - A staged record is never changed once staged: a second change of the same UID, or an
//   override's change of a staged series, replaces it by a changed copy, and the old record
//   stays intact until the next flush. So the GUI thread may read a record that GetComponent
//   returned until its next flush, while source threads go on staging.
// - Only the GUI thread changes m_Components, the stored records, the day index, the task list
//   and m_Handlers, and it changes m_Components and the stored records only while it holds the
//   lock. So the GUI thread may read them without the lock, and a source thread holding the
//   lock may look a UID up in m_Components (never change what it finds).
// - An overriding instance (RECURRENCE-ID) added on a source thread must change its series:
//   a staged series is changed at once under the lock; the change to a stored series is queued
//   in m_PendingExceptions and made by the flush on the GUI thread (ApplyPendingExceptions).
//
// Recurring series are answered by date arithmetic: the store never asks libical to iterate a
// rule and never walks a series from its start. A series jumps by whole intervals (days,
// weeks, months, 365-day years) from its start to the occurrence nearest a date, so each
// component is resolved in constant time. All arithmetic is on local date-times with calendar
// spans: adding days keeps the local wall clock across daylight-saving changes; adding months
// or years keeps the day of month, clamped to the last day of a shorter month. The recurrence
// routines are pure functions of their arguments, the local time zone and the weekend
// setting; they keep no state and may run on any thread that may read settings.
//
// Ownership: the store owns its records, their iCalendar data and its handlers. A record does
// not free its own iCalendar data: whoever deletes a record frees the data first, except where
// a merge has handed the data to another record.

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <libical/ical.h>
#include <wx/datetime.h>
#include <wx/string.h>

#include "Application/Model/CalendarComponent.h"
#include "Application/Model/CalendarHandler.h"
#include "Application/Model/Util.h"
#include "Application/Settings/CalendarHandlerFactory.h"

class CAlarmManager;
class CConfig;
class CItemProperties;
class CPluginManager;

class CCalendarManager : public CCalendarHandlerFactory
{
public:
    static constexpr int c_DayIndexSize = 366;   // bucket n holds the events of day of year n + 1

    // pPluginManager: the table of source types that makes the handlers (not owned).
    explicit CCalendarManager(CPluginManager* pPluginManager);
    ~CCalendarManager() override;
    CCalendarManager(const CCalendarManager&) = delete;
    CCalendarManager& operator=(const CCalendarManager&) = delete;

    // The stored items (not the staged ones). GUI thread.
    CComponentMap& GetAllComponents() { return m_Components; }
    // Calendar name -> handler. GUI thread.
    CHandlerMap& GetAllHandlers() { return m_Handlers; }

    // Stages a change (any thread). Takes over the iCalendar data in every case (refused data is
    // freed). True when staged; false for a null component or one without UID.
    bool AddComponent(icalcomponent* pIcalComponent, const CHandlerArray& arrayHandlers, int iFlags);
    // What AddComponent works out before it stages, for a source that makes its items ready on
    // threads of its own (any thread, no lock): the new record of the item, with its rule
    // normalized, what the day query reads and its series end; the record takes the item.
    // Null for a null item and for an overridden occurrence (RECURRENCE-ID), which changes its
    // series and so goes through AddComponent: the caller keeps that item.
    [[nodiscard]] static std::unique_ptr<CalendarComponent> PrepareComponent(icalcomponent* pIcalComponent,
                                                                             const CHandlerArray& arrayHandlers,
                                                                             int iFlags);
    // Stages a prepared record as AddComponent stages (any thread); records of one calendar go in
    // the order it gives its items. False for a null record or an item without UID (freed).
    bool AddPrepared(std::unique_ptr<CalendarComponent> record);
    // The same with the key the staging files the record's item under (StagingKey), worked out
    // where the record was made ready, while the item was still in that thread's cache.
    bool AddPrepared(std::unique_ptr<CalendarComponent> record, CItemUid uid);
    // The key of an item's UID in the staging and the store (any thread); empty without a UID.
    [[nodiscard]] static CItemUid StagingKey(icalcomponent* pIcalComponent);
    // Makes room in the staging for about that many more items (any thread): a source that
    // knows how many it is about to stage says so, and the staging does not grow step by step
    // on the way. Only a hint; what is staged is the same without it.
    void ExpectComponents(size_t count);
    // The staged record of the UID, else the stored one, else null. The pointer is valid on the
    // GUI thread until the next flush, deletion or Clear.
    CalendarComponent* GetComponent(const wxString& strGUID);

    // Makes the handler of a calendar through the source-type table and registers it under the
    // name; null (nothing registered) for a type the table cannot make.
    CCalendarHandler* CreateHandler(const wxString& strHandlerName, const wxString& strPluginName);
    // Removes and deletes the handler (which stops its sync thread).
    void DeleteHandler(const wxString& strHandlerName);
    CCalendarHandler* FindHandler(const wxString& strHandlerName);

    // What the settings loader asks of the store: CreateHandler above, then the entry's common
    // options in their fixed order and Initialize(null), which starts a source's thread.
    [[nodiscard]] bool CreateHandler(const CalendarEntry& entry) override;
    // The names of the source types of the table, in its order.
    wxArrayString GetSourceTypeNames() override;
    wxString GetSourceType(CCalendarHandler* handler) override;

    // An empty name empties the store (and deletes the handlers when bDeleteHandler); a calendar
    // name first flushes, then drops that calendar from every stored item and frees the items it
    // held alone. GUI thread.
    void Clear(const wxString& strCalendar, bool bDeleteHandler);
    // Called by Clear before it frees any record, with the calendar's name (empty: all), so the
    // lists of the skin's windows drop their pointers first. The application sets it; null means
    // no skin is loaded.
    void SetListNotifier(std::function<void(const wxString&)> notifier) { m_ListNotifier = std::move(notifier); }

    // Seconds since 1970 of the latest AddComponent call; 0 before the first.
    time_t GetLastAddTime() const { return static_cast<time_t>(m_LastAddTime.load(std::memory_order_relaxed)); }
    // Counts the times a flush, a clear or a deletion set out to change or free stored records,
    // and the times the settings the day query reads were set: a view that keeps pointers to
    // records, or the day query's answers, from one query to the next may keep them while the
    // count stays the same. GUI thread.
    uint64_t GetChangeCount() const { return m_ChangeCount; }

    // Applies the staged changes on the GUI thread; true when the store changed. bSuccess
    // becomes false when a calendar refused its batch. Once the staged records are in the store
    // it makes the queued series changes (ApplyPendingExceptions) and frees the retired staged
    // records, all under the staging lock.
    bool FlushComponents(bool& bSuccess);

    // Whether a change staged without ADD_OVERWRITE replaces the stored copy of the item with
    // its own data: it was modified later, or at the same time with other categories.
    static bool TakesOver(icalcomponent* pStored, icalcomponent* pAdded);

    // Merges pAddedComponent into pOriginalComponent and deletes pAddedComponent. Appends to
    // removedHandlers the calendars dropped from the existing list; true when the existing
    // record changed.
    static bool MergeComponent(CalendarComponent* pOriginalComponent, CalendarComponent* pAddedComponent,
                               CHandlerArray& removedHandlers);

    // Turns an overriding instance (RECURRENCE-ID) into a stand-alone item under the UID master
    // UID + RECURRENCE-ID text, and marks that date as an exception of the series. Always true.
    bool HandleRecurrenceId(icalcomponent* pIcalComponent);

    // The day index and the task list. GUI thread. The index keeps an event that every bucket
    // holds once (m_EverydayEvents), so its buckets are put together when asked for: 366
    // entries, null for an empty bucket, each list in the order OrderDayIndex gave it.
    CComponentMultiArray GetSortedEvents() const;
    const CComponentArray& GetSortedTodos() const { return m_SortedTodos; }
    // Files a stored item: an event into the buckets startIndex to endIndex (stepping by one
    // modulo 366), a task at the end of the task list; other kinds nowhere. An event the index
    // holds already leaves its old buckets first.
    void AddToDayIndex(CalendarComponent* pComponent, int startIndex, int endIndex);
    // Puts the lists of the day index in about the order a day's items are shown in: the events
    // of every day by their clock time, those of a bucket by their start, each then by the
    // first characters of its text; entries alike keep the order they were filed in. The sort
    // of a day's items then mostly meets runs already in order, and its comparisons guess
    // right. Only the speed depends on it (the day query sorts what it finds in any case).
    // Run after every flush and before a day query when an entry was filed since.
    void OrderDayIndex();
    // The entry of an event that every bucket holds: the record and a copy of its day sieve.
    static EverydayEvent MakeEverydayEvent(CalendarComponent* pComponent);
    // The entry of an event in the buckets of some days: the record and its span.
    static DayEvent MakeDayEvent(CalendarComponent* pComponent);
    // Takes a stored item out of the day index (the buckets it was filed in) or the task list;
    // it stays in the map.
    void RemoveComponentFromManager(CalendarComponent* pComponent);

    // Frees a record together with its iCalendar data.
    static void FreeComponent(CalendarComponent* pComponent);

    // ---- Flush and deletions ------------------------------------------------------------
    // How the flush works (FlushComponents, CalendarManager.cpp): under the staging lock it
    // takes the staged map over and visits each staged record once: a deletion detaches the
    // stored item from the listed calendars (from all when none is listed); a move detaches
    // it from the calendars the staged list lacks and makes that list its own; any other
    // change is merged into the stored record (MergeComponent) or becomes a new stored
    // record. Changed and new items are filed again in the day index, every time, also when
    // the merge kept the stored copy. Every target with ADD_WRITE is copied into one batch per
    // writable calendar (moved back by the calendar's time offset); once all records are
    // visited each calendar that is not read-only gets its batch in one Write call.

    // Detaches a stored item from pHandler (from every calendar when null), asking each such
    // calendar that is writable to remove it unless bNoNotify, and deletes it from the store
    // when bRemoveIfEmpty and (pHandler is null or no calendar is left). False when the UID is
    // not stored. GUI thread.
    bool DeleteComponent(const wxString& strGUID, CCalendarHandler* pHandler, bool bRemoveIfEmpty, bool bNoNotify);
    // The same with the UID of the data, bRemoveIfEmpty true and bNoNotify false.
    bool DeleteComponent(icalcomponent* pIcalComponent, CCalendarHandler* pHandler);
    // Deletes the stored items with these UIDs from their calendars and the store; read-only
    // items and items of a calendar that cannot remove them stay. On return the array holds
    // the UIDs that were not deleted; true when at least one item left the store. GUI thread.
    bool DeleteComponents(wxArrayString& arrayGUIDs);

    // ---- Filters and ordering -----------------------------------------------------------

    // True when the calendar part of the filter rejects an item with these calendars.
    bool CheckFilter(ComponentFilter* pFilter, const CHandlerArray& arrayHandlers);
    // True when the item passes the whole filter (calendars, then categories); a null filter
    // passes every item, a null item none.
    bool CheckFilter(ComponentFilter* pFilter, CalendarComponent* pComponent);
    // The same with the translated "<Hidden>" category given (the day query looks it up once).
    bool CheckFilter(ComponentFilter* pFilter, CalendarComponent* pComponent, const wxString& translatedHidden);
    // The first and last bucket of an event in the day index; the buckets from startIndex to
    // endIndex in steps of one modulo 366 hold it. Both are -1 for an event without any valid
    // start or end, which is filed nowhere.
    static void GetSortedPositions(CalendarComponent* pComponent, int* startIndex, int* endIndex);
    // The category table the filters read: each known category's translated name to its
    // English name (CCategoryManager::GetAllCategories). The settings refresh sets it.
    void SetCategoryTable(const CStringMap& categories)
    {
        m_CategoryTable = categories;
        ++m_ChangeCount;
    }
    const CStringMap& GetCategoryTable() const { return m_CategoryTable; }

    // ---- Occurrences --------------------------------------------------------------------

    // The settings the day query reads, as global values. The settings refresh copies them
    // from the settings object (LoadQuerySettings); until then they hold the defaults.
    struct QuerySettings
    {
        bool showTasksInCalendar = false;    // "ShowTasksInCalendar"
        bool todoListHideCompleted = false;  // "TodoListHideCompleted"
        bool todoListHideCanceled = false;   // "TodoListHideCanceled"
    };
    void SetQuerySettings(const QuerySettings& settings)
    {
        m_QuerySettings = settings;
        ++m_ChangeCount;
    }
    const QuerySettings& GetQuerySettings() const { return m_QuerySettings; }
    void LoadQuerySettings(const CConfig& config);

    // Appends the components that fall on the local day of `date` and pass the filter (null:
    // all), sorts the array (SortByStartTime) and returns whether it is non-empty. iFlags:
    // COMPONENT_QUERY_* bits. With an invalid date only tasks are asked for: every task that
    // passes the filter. Each returned component's movedStart and duration describe its
    // occurrence on that day. GUI thread.
    bool GetComponent(CComponentArray& array, const wxDateTime& date, int iFlags, ComponentFilter* pFilter);
    // Reads what the day query needs from the item's data (display zone of its calendars).
    // pProperties: the item's properties read already, or null.
    static std::shared_ptr<const OccurrenceData> MakeOccurrenceData(CalendarComponent* pComponent,
                                                                    const CItemProperties* pProperties = nullptr);
    // The bonus added to the priorities of an item's category looks, so that of an item's and
    // another's looks on a day the shorter series or the single event wins: 50, or 10 daily,
    // 20 weekly, 30 monthly, 40 yearly for a series (freq, with hasRule); less the days from
    // start to end beyond one.
    static int PriorityBonus(bool hasRule, int freq, const wxDateTime& start, const wxDateTime& end);
    // What the manager's list reads of the item's data, COMPLETED read in the zone; from the
    // properties read already when they are the item's and hold one of each kind it reads.
    static void ReadListFacts(icalcomponent* pIcalComponent, icaltimezone* zone, ListFacts& facts,
                              const CItemProperties* pProperties = nullptr);
    // The first URL and the first ATTACH's URI that are not empty ("" when none), pointing into
    // the item's values.
    static void ReadListLinks(icalcomponent* pIcalComponent, const char*& url, const char*& attachment);
    // Whether the record's occurrence data was made from its present data, calendar and
    // display zone (the staging makes it; the flush keeps it while it still fits).
    static bool OccurrenceFits(const CalendarComponent* pComponent);
    // An item's start and end in its display zone, as CTimeConverter::GetStartAndEndTimes
    // (without the item's own zone) gives them: an event's from its occurrence data while that
    // fits, so they are not read and converted again.
    static bool GetShownTimes(CalendarComponent* pComponent, wxDateTime& start, wxDateTime& end, bool& allDay);
    // Whether the occurrence data lets an occurrence touch the local day (weekday 0 = Sunday,
    // day of month, day number as CUtil::GetTruncatedJDN): false only when it surely cannot.
    static bool PassesDaySieve(const OccurrenceData& data, int weekday, int monthDay, int dayNumber);
    // Whether the component occurs in [dtGetStart, dtGetEnd); writes movedStart and duration.
    // Reads the item's occurrence data, or its iCalendar data when it has none.
    static bool CheckComponent(const wxDateTime& dtGetStart, const wxDateTime& dtGetEnd,
                               CalendarComponent* pComponent);
    // The same test for the range of one local day made by MakeQueryDay; where the day allows
    // it, a daily or weekly series is worked out on day numbers without the toolkit's dates.
    static bool CheckComponent(const wxDateTime& dtGetStart, const wxDateTime& dtGetEnd,
                               CalendarComponent* pComponent, const QueryDay* pDay);
    // The query day of the range [dtGetStart, dtGetEnd) that the day query makes.
    static QueryDay MakeQueryDay(const wxDateTime& dtGetStart, const wxDateTime& dtGetEnd);
    // Whether the occurrence of a series on the shown clock shows in the range (exceptions and
    // the length of the occurrence taken into account); pDay when it was found on day numbers.
    static bool OccursOnShownClock(const wxDateTime& dtGetStart, const wxDateTime& dtGetEnd,
                                   const OccurrenceData& data, CalendarComponent* pComponent,
                                   const wxDateTime& occurrence, const QueryDay* pDay, int occurrenceDay);
    // Non-null and has an RRULE.
    static bool IsRecurring(icalcomponent* pIcalComponent);
    // Whether "Move to next day" and "Move to next week" apply: not a series, and a task has
    // a DUE.
    static bool IsMovable(icalcomponent* pIcalComponent);
    // Stages a copy moved by whole days (a task's DUE; an event's DTSTART and DTEND) with flags
    // ADD_WRITE | ADD_OVERWRITE for the item's calendars.
    void MoveToNextDay(const wxString& strGuid) { MoveByDays(strGuid, 1); }
    void MoveToNextWeek(const wxString& strGuid) { MoveByDays(strGuid, 7); }
    void MoveByDays(const wxString& strGuid, int days);

    // ---- Task status, sub-tasks, due and start times ------------------------------------
    // A repeating task is done only until its next occurrence is due: COMPLETED records the
    // due of the last completed occurrence, and the current occurrence is the first one at
    // least a day (less one second) after it. All dates are read in the task's display zone
    // unless a zone is passed in. GUI thread.

    // What GetComponentStatus answers for an item with neither STATUS nor COMPLETED.
    static constexpr icalproperty_status c_NoStatus = static_cast<icalproperty_status>(0);

    // The effective status: STATUS (COMPLETED when only a COMPLETED date is there), except that
    // a completed repeating task whose completion lies before its current due is NEEDS-ACTION.
    // Events give their STATUS as stored.
    [[nodiscard]] static icalproperty_status GetComponentStatus(CalendarComponent* pComponent);
    // Writes a status into the task; the caller stages the changed copy. ICAL_STATUS_NONE
    // removes STATUS and COMPLETED. IN-PROCESS sets PERCENT-COMPLETE to progress (0 to 100).
    // COMPLETED on a task that does not repeat records completedDate (now when invalid); on a
    // repeating task an invalid completedDate completes the current occurrence, a valid one
    // every occurrence due before now (at most 100 of them).
    static void SetComponentStatus(icalcomponent* pIcalComponent, icalproperty_status status, int progress,
                                   wxDateTime completedDate, icaltimezone* timezone);
    // The due of the current occurrence; invalid when the task has no due or its series finds
    // no further occurrence.
    [[nodiscard]] static wxDateTime CalculateDueTime(icalcomponent* pIcalComponent, icaltimezone* timezone);
    // The start of the current occurrence: its due less the task's start-to-due span; the
    // stored start when the task lacks a start, a due or a current due. dtGetStart is not used.
    [[nodiscard]] static wxDateTime CalculateTaskStartTime(CalendarComponent* pComponent,
                                                           const wxDateTime& dtGetStart);
    // What the task list reads of a task (see TaskData), read from its data now; the flush
    // keeps it with the occurrence data of every stored task.
    [[nodiscard]] static std::unique_ptr<TaskData> MakeTaskData(CalendarComponent* pComponent);
    // Sub-tasks: a task whose first RELATED-TO is exactly the parent's UID. The queries keep
    // the order of the task list; recursive ones give the subtree depth first, each task at
    // most once, so a RELATED-TO cycle ends. HasSubTasks asks the parents the task list names
    // (kept as tasks are filed and taken out; see m_ParentCounts), without a walk.
    [[nodiscard]] bool HasSubTasks(const wxString& strUID) const;
    // The first RELATED-TO's text (unescaped, as a UID is read); empty when there is none.
    [[nodiscard]] static wxString ParentUid(icalcomponent* pIcalComponent);
    [[nodiscard]] CComponentArray GetSubTasks(icalcomponent* pIcalComponent, bool bRecursive) const;
    [[nodiscard]] wxArrayString GetSubTaskGuids(const wxString& strUID, bool bRecursive) const;

    // ---- Alarm times -----------------------------------------------------------------------
    // Each stored item carries its computed alarms: one per VALARM with a TRIGGER (in component
    // order, except those whose ACTION is NONE or an unknown value), then one per calendar with
    // a default alarm. An alarm rings at most once per occurrence: the item's dismiss time
    // decides which occurrence's alarm comes next. GUI thread.

    // Who hears about the alarms: the alarm window extracts them again after every flush and
    // every clear, and forgets the alarms of an item that was deleted. Set by the alarm window
    // when it is made, emptied when it goes; either function may be empty. GUI thread.
    struct AlarmListener
    {
        std::function<void()> extractAgain;
        std::function<void(const wxString& strGUID)> removeAlarm;
    };
    void SetAlarmListener(AlarmListener listener) { m_AlarmListener = std::move(listener); }

    // Who hears about every change of the stored records: the manager window's rows point into
    // them. changing runs before a flush, a clear or a deletion may free a record (the rows let
    // go of them); changed runs when it is over (the rows are built again). Either function may
    // be empty. GUI thread.
    struct ManagerListener
    {
        std::function<void()> changing;
        std::function<void()> changed;
    };
    void SetManagerListener(ManagerListener listener) { m_ManagerListener = std::move(listener); }

    // The alarm store of dismiss and snooze times (not owned). The application sets it once it
    // has made it, and null before deleting it.
    static void SetAlarmManager(CAlarmManager* pAlarmManager);
    // The store set above; without one, a store without a file that reads the default settings
    // and knows only the dismissals the items carry. Never null.
    [[nodiscard]] static CAlarmManager* GetAlarmManager();
    // Rebuilds the item's alarms and alarm target (the start of the occurrence of the earliest
    // alarm; invalid when none rings). Items whose calendars all suppress alarms get none.
    static void UpdateAlarm(CalendarComponent* pComponent);
    // When the alarm duration seconds from an occurrence's start (a task's due) rings next:
    // after the dismiss time, on an occurrence that is no exception; an event's alarm no earlier
    // than HideFromAlarmAfterDays days ago. Invalid when it will not ring any more.
    [[nodiscard]] static wxDateTime GetNextAlarmTime(CalendarComponent* pComponent, int duration);

    // ---- Recurrence date arithmetic -----------------------------------------------------

    // The occurrence of the series to test against a range that begins at dtGetStart.
    // Invalid when a monthly n-th-weekday rule finds no month with that weekday.
    [[nodiscard]] static wxDateTime CalculateNearestDate(icalcomponent* pIcalComponent, const icalrecurrencetype& type,
                                                         const wxDateTime& dtComponentStart,
                                                         const wxDateTime& dtGetStart);
    // The occurrence after dtComponentStart (an occurrence of the series). weekStartDay
    // (0 = Sunday) is the weekday on which a week of the series begins: the local weekday of
    // the date the caller's stepping started from. Invalid for frequencies below DAILY.
    [[nodiscard]] static wxDateTime CalculateNextDate(icalcomponent* pIcalComponent, const icalrecurrencetype& type,
                                                      const wxDateTime& dtComponentStart, int weekStartDay,
                                                      bool bAllDayEvent);
    // The first occurrence, stepping from dtCurrent, that is neither an exception date nor
    // earlier than now (CClock); invalid when the series stops moving forward.
    [[nodiscard]] static wxDateTime CalculateNextDateFromToday(icalcomponent* pIcalComponent,
                                                               const icalrecurrencetype& type,
                                                               const wxDateTime& dtCurrent, bool bIsDate);
    // The end of the whole series, for the display zone; invalid for an endless series or a
    // component without dates.
    [[nodiscard]] static wxDateTime CalculateEndTime(icalcomponent* pIcalComponent, icaltimezone* timezone);
    // The same from the record's occurrence data (made for its data and display zone), without
    // reading the item's times again.
    [[nodiscard]] static wxDateTime CalculateEndTime(const CalendarComponent& record);
    // Whether an EXDATE of the component falls on the local date of dtStart (time ignored).
    [[nodiscard]] static bool IsExceptionDate(icalcomponent* pIcalComponent, const wxDateTime& dtStart);
    // Calendar days from dtFrom to dtTo (negative when dtTo is earlier); 23- and 25-hour days
    // count as one.
    [[nodiscard]] static int DifferenceInDays(const wxDateTime& dtFrom, const wxDateTime& dtTo);

private:
    // Queued change of a stored series made by an overriding instance.
    struct PendingException
    {
        wxString strMasterGUID;
        icalproperty* pRecurrenceId;   // owned copy of the override's RECURRENCE-ID
    };

    // Rewrites the recurrence rule of a new item and names a contact without a summary.
    // properties: those of the record's item, read again when a property is added.
    static void NormalizeComponent(CalendarComponent* pComponent, CItemProperties& properties);
    // The new record of an item whose overridden occurrence, if any, is handled: normalized,
    // with its occurrence data and series end (PrepareComponent).
    static std::unique_ptr<CalendarComponent> MakeRecord(icalcomponent* pIcalComponent, const CHandlerArray& arrayHandlers,
                                                         int iFlags, CItemProperties& properties);
    // The master change of an overriding instance: read-only mark and the EXDATE (once).
    // False when the master excepted that occurrence already, so its times did not change.
    static bool AddException(icalcomponent* pMaster, icalproperty* pRecurrenceId);
    // Makes the queued master changes on the stored series. GUI thread, under the lock.
    bool ApplyPendingExceptions();
    void ClearPendingExceptions();
    void ClearDayIndex();
    // A deep copy of a record (data, calendars, flags, alarms, occurrence cache).
    static CalendarComponent* CloneComponent(const CalendarComponent* pComponent);
    // Keeps a staged record that a copy replaced until the next flush, under the lock.
    void RetireStaged(CalendarComponent* pComponent);
    void FreeRetiredComponents();

    // The staging lock; see the note at the top of this file for what it guards.
    std::recursive_mutex m_NewComponentsGuard;
    CComponentMap m_Components;            // UID -> stored record, owned
    CComponentMap m_NewComponents;         // UID -> staged record, owned; emptied by every flush
    CComponentArray m_SortedTodos;         // every stored task, not owned
    // The parents the tasks of m_SortedTodos name, each with how many name it, and each task
    // of the list with the entry of its parent (null: it names none; the entries of a map stay
    // where they are). A task's parent is that of its task data, or read from its data when it
    // has none (ParentUid, as MakeTaskData reads it).
    typedef std::unordered_map<wxString, size_t> CParentCounts;
    CParentCounts m_ParentCounts;
    std::unordered_map<const CalendarComponent*, CParentCounts::value_type*> m_TaskParents;
    // What happened to a task that NoteTaskParent follows.
    enum eTaskListing
    {
        TASK_LISTED,            // it went into the task list
        TASK_DATA_MADE_AGAIN,   // its occurrence data was made again (nothing when it is not listed)
        TASK_UNLISTED,          // it left the task list
    };
    // Keeps the parents above: AddToDayIndex, RemoveComponentFromManager and wherever a stored
    // task's occurrence data is made again call it; ClearDayIndex empties them.
    void NoteTaskParent(CalendarComponent* pTask, eTaskListing change);
    // The order of the last answer of tasks alone (a query with an invalid date): the records
    // as they were found, their occurrence data (held, so that no other data takes the address
    // of one while it is kept) and the records sorted. The next such answer of the same records
    // with the same data takes that order (SortTasks); any other is sorted and kept instead.
    struct TaskOrder
    {
        CComponentArray found;
        std::vector<std::shared_ptr<const OccurrenceData>> data;
        CComponentArray sorted;
    };
    TaskOrder m_TaskOrder;
    // How the records of an answer compare with those of m_TaskOrder, noted one by one as they
    // are found (Begin notes those the caller's array held already).
    struct TaskOrderMatch
    {
        size_t matched = 0;     // records noted
        bool same = true;       // each is the kept one at its place, with the kept data
        bool keepable = true;   // each has iCalendar and occurrence data
        void Begin(const TaskOrder& order, const CComponentArray& array, size_t count);
        void Note(const TaskOrder& order, const CalendarComponent* pComponent);
    };
    void SortTasks(CComponentArray& array, const TaskOrderMatch& match);
    // The day index, as the day query reads it: the events that every bucket holds, once, with
    // their sieves, and per day of the year (always 366 entries) the other events of its
    // bucket. Kept by AddToDayIndex, RemoveComponentFromManager and ClearDayIndex; a filed
    // record notes its buckets (CalendarComponent::firstDayBucket).
    std::vector<EverydayEvent> m_EverydayEvents;
    std::vector<std::vector<DayEvent>> m_DayEvents;
    // How many of the first entries of each list are in OrderDayIndex's order; the entries
    // filed since follow them.
    size_t m_EverydayEventsOrdered = 0;
    std::vector<size_t> m_DayEventsOrdered;
    bool m_DayIndexOrderPending = false;   // an entry was filed since OrderDayIndex
    // The spans and day masks of m_EverydayEvents, entry by entry, and the records, data and
    // sieve steps they name; made again by the day query after the list changed (stale).
    // Apart, so the pass over every series reads 16 bytes of each, and a series that passes
    // reads one cache line of the rest.
    std::vector<EverydayScan> m_EverydayScans;
    std::vector<EverydayPass> m_EverydayPasses;
    bool m_EverydayMasksStale = true;
    CHandlerMap m_Handlers;                // calendar name -> handler, owned
    bool m_bFlushing = false;              // a flush runs (GUI thread)
    uint64_t m_ChangeCount = 0;            // see GetChangeCount (GUI thread)
    AlarmListener m_AlarmListener;         // GUI thread
    ManagerListener m_ManagerListener;     // GUI thread
    std::atomic<int64_t> m_LastAddTime{0}; // written by any thread, read by the GUI timer

    CPluginManager* m_pPluginManager;      // not owned
    // Handlers replaced by CreateHandler under the same name. Items may still point at them,
    // so they are deleted only when the store drops every item and handler.
    std::vector<CCalendarHandler*> m_ReplacedHandlers;
    std::function<void(const wxString&)> m_ListNotifier;
    std::vector<PendingException> m_PendingExceptions;   // guarded by m_NewComponentsGuard
    // Staged records replaced by a changed copy. GetComponent may have handed them to the GUI
    // thread, which may read them until the next flush; the flush frees them. Guarded by
    // m_NewComponentsGuard.
    std::vector<CalendarComponent*> m_RetiredComponents;

    // ---- Flush, filters and occurrences -------------------------------------------------

    // The per-calendar write batches of one flush: deep copies, freed after the Write call.
    typedef std::unordered_map<CCalendarHandler*, CIcalComponentArray> CHandlerBatchMap;

    // Files a changed or new stored record in the day index (GetSortedPositions) or the task
    // list, and takes its occurrence data.
    void FileComponent(CalendarComponent* pComponent);
    // A record new to the store: filed, queued for writing when asked to, its alarms made.
    void FileNewComponent(CalendarComponent* pComponent, CHandlerBatchMap& batches);
    // What every filed record gets last: the write queue when asked to, its alarms, no flags.
    void FinishFiling(CalendarComponent* pComponent, CHandlerBatchMap& batches);
    static void FillDaySieve(OccurrenceData& data, icalcomponent* component);
    static void FillOwnClockSieve(OccurrenceData& data);
    // After a stored item's calendar list changed: its occurrence data is made again, and when
    // its display zone (that of the first of its calendars with a time zone) is no longer
    // zoneBefore, its series end and day buckets follow the new zone.
    void RefileComponent(CalendarComponent* pComponent, icaltimezone* zoneBefore);
    // Appends a copy of the target's data to the batch of each of its writable calendars.
    static void AddToWriteBatches(CalendarComponent* pTarget, CHandlerBatchMap& batches);
    // The changes of a flush that belong to the alarms and the windows; see the .cpp.
    void ClearSnoozeTime(const wxString& strGUID);
    void RemoveAlarmFromWindow(const wxString& strGUID);
    void NotifyAlarmAndManagerWindows();
    void NotifyManagerChanging();

    CStringMap m_CategoryTable;       // translated category name -> English name
    QuerySettings m_QuerySettings;
};

// The order of the day query: negative when *a goes first, 0 when equal, positive when *b goes
// first. Items without a start first; series by the clock time of their start; the rest by
// start; ties by their brief texts ignoring case.
int SortByStartTime(CalendarComponent** a, CalendarComponent** b);

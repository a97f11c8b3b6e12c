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
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <libical/ical.h>
#include <wx/datetime.h>
#include <wx/string.h>

#include "CalendarHandler.h"
#include "CalendarHandlerFactory.h"

class CPluginManager;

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

// One stored or staged item.
struct CalendarComponent
{
    icalcomponent* component = nullptr;   // VEVENT or VTODO; see the ownership note above
    CHandlerArray handlers;               // its calendars in the order they were added (not owned)
    int flags = 0;                        // eAddFlags of the staged change; 0 once flushed
    CCalendarComponentAlarmArray alarms;  // the computed alarms, owned
    wxDateTime alarmTarget;               // start of the occurrence of the earliest alarm
    wxDateTime movedStart;                // start of the occurrence found by the last query
    wxTimeSpan duration;                  // length of that occurrence
    wxDateTime endTime;                   // end of the whole series; invalid: never ends

    // The alarms become copies of other's.
    void CopyAlarms(const CalendarComponent& other);
};

typedef std::vector<CalendarComponent*> CComponentArray;
typedef std::vector<std::unique_ptr<CComponentArray>> CComponentMultiArray;
typedef std::unordered_map<wxString, CalendarComponent*> CComponentMap;
typedef std::unordered_map<wxString, CCalendarHandler*> CHandlerMap;
typedef std::unordered_map<CCalendarHandler*, CIcalComponentArray*> CHandlerComponentMap;

// What a window item asks the store for: included and excluded calendars and categories.
struct ComponentFilter
{
    wxArrayString includedCalendars;    // when not empty only items of these pass; "[None]": none
    wxArrayString excludedCalendars;
    wxArrayString includedCategories;   // when not empty only items with one of these pass
    wxArrayString excludedCategories;
};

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

    // Seconds since 1970 of the latest AddComponent call; 0 before the first.
    time_t GetLastAddTime() const { return static_cast<time_t>(m_LastAddTime.load(std::memory_order_relaxed)); }

    // Applies the staged changes on the GUI thread; true when the store changed. bSuccess
    // becomes false when a calendar refused its batch. Once the staged records are in the store
    // it makes the queued series changes (ApplyPendingExceptions) and frees the retired staged
    // records, all under the staging lock.
    bool FlushComponents(bool& bSuccess);

    // Merges pAddedComponent into pOriginalComponent and deletes pAddedComponent. Appends to
    // removedHandlers the calendars dropped from the existing list; true when the existing
    // record changed.
    static bool MergeComponent(CalendarComponent* pOriginalComponent, CalendarComponent* pAddedComponent,
                               CHandlerArray& removedHandlers);

    // Turns an overriding instance (RECURRENCE-ID) into a stand-alone item under the UID master
    // UID + RECURRENCE-ID text, and marks that date as an exception of the series. Always true.
    bool HandleRecurrenceId(icalcomponent* pIcalComponent);

    // The day index and the task list. GUI thread.
    const CComponentMultiArray& GetSortedEvents() const { return m_SortedEvents; }
    const CComponentArray& GetSortedTodos() const { return m_SortedTodos; }
    // Files a stored item: an event into the buckets startIndex to endIndex (stepping by one
    // modulo 366), a task at the end of the task list; other kinds nowhere.
    void AddToDayIndex(CalendarComponent* pComponent, int startIndex, int endIndex);
    // Takes a stored item out of the day index or the task list; it stays in the map.
    void RemoveComponentFromManager(CalendarComponent* pComponent);

    // Frees a record together with its iCalendar data.
    static void FreeComponent(CalendarComponent* pComponent);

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
    static void NormalizeComponent(CalendarComponent* pComponent);
    // The master change of an overriding instance: read-only mark and the EXDATE (once).
    static void AddException(icalcomponent* pMaster, icalproperty* pRecurrenceId);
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
    CComponentMultiArray m_SortedEvents;   // the day index; always 366 entries, lists owned
    CComponentArray m_SortedTodos;         // every stored task, not owned
    CHandlerMap m_Handlers;                // calendar name -> handler, owned
    bool m_bFlushing = false;              // a flush runs (GUI thread)
    std::atomic<int64_t> m_LastAddTime{0}; // written by any thread, read by the GUI timer

    CPluginManager* m_pPluginManager;      // not owned
    // Handlers replaced by CreateHandler under the same name. Items may still point at them,
    // so they are deleted only when the store drops every item and handler.
    std::vector<CCalendarHandler*> m_ReplacedHandlers;
    std::vector<PendingException> m_PendingExceptions;   // guarded by m_NewComponentsGuard
    // Staged records replaced by a changed copy. GetComponent may have handed them to the GUI
    // thread, which may read them until the next flush; the flush frees them. Guarded by
    // m_NewComponentsGuard.
    std::vector<CalendarComponent*> m_RetiredComponents;
};

#pragma once
// CTodoListBuilder: turns the tasks of the component store into the sorted, grouped tree of
// entries a task list shows. One build:
//   1. asks the store for every task that passes the list's filter, keeps those within the
//      coming-tasks limit and drops the hidden ones (completed, cancelled, not yet started);
//   2. makes one entry per task (one per category or calendar when grouped by them) with its
//      row text, sort values and group value;
//   3. hangs every sub-task under the first entry of its parent; a task whose parent is not
//      listed, or is collapsed, is not listed either, nor are its own sub-tasks; a task that is
//      its own ancestor (a RELATED-TO cycle) stays at the top level;
//   4. names the groups and sorts each level of the tree by itself (a stable sort).
// Everything a build reads that may change while it runs - the settings, "now" and the
// collapsed states - is read once before the entries are made, never in a comparison. Which
// tasks have sub-tasks the store keeps as it files them; it changes them only in a flush, which
// a build does not run. GUI thread (it reads the store).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <libical/ical.h>
#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/string.h>
#include <wx/variant.h>

#include "Application/Calendar/SortableTodoItem.h"
#include "Application/Core/BorrowedVector.h"
#include "Application/Model/CalendarComponent.h"

class CCalendarManager;
class CConfig;

// The settings of one task list window, read once per build.
struct TodoListOptions
{
    wxString includedCalendars, excludedCalendars, includedCategories, excludedCategories;
    int showComingTasks = 0;
    eTodoListSorting primaryOrder = TODOLIST_SORT_ALPHABETICALLY;
    eTodoListSorting secondaryOrder = TODOLIST_SORT_ALPHABETICALLY;
    bool reversePrimary = false;
    bool reverseSecondary = false;
    bool emptyAtTop = false;
    bool hideCompleted = false;
    bool hideCanceled = false;
    bool hideComing = false;
    bool showTime = false;
    bool showLocation = true;
    bool showCalendar = false;
    bool showDueTime = true;
    wxString headerFormat;

    // The window's values (skin name and window id pick the per-window overrides).
    static TodoListOptions Read(const CConfig& config, const wxString& strSkin, const wxString& strID);
    // The filter of the four calendar and category lists, split at ";" without empty pieces.
    ComponentFilter MakeFilter() const;
};

// The row kinds of a task list: the template slots and appearance indexes.
enum eTodoListItems
{
    TODOLIST_ITEM_EMPTY = 0,
    TODOLIST_ITEM_HEADER = 1,
    TODOLIST_ITEM_ITEM = 2,
    TODOLIST_ITEM_ITEM_NOSUBTASKS = 3,
    TODOLIST_ITEM_ITEM_COLLAPSED = 4,
    TODOLIST_ITEM_ITEM_EXPANDED = 5,
    TODOLIST_ITEM_DUE_TODAY_ITEM = 6,
    TODOLIST_ITEM_DUE_TODAY_ITEM_NOSUBTASKS = 7,
    TODOLIST_ITEM_DUE_TODAY_ITEM_COLLAPSED = 8,
    TODOLIST_ITEM_DUE_TODAY_ITEM_EXPANDED = 9,
    TODOLIST_ITEM_OVERDUE_ITEM = 10,
    TODOLIST_ITEM_OVERDUE_ITEM_NOSUBTASKS = 11,
    TODOLIST_ITEM_OVERDUE_ITEM_COLLAPSED = 12,
    TODOLIST_ITEM_OVERDUE_ITEM_EXPANDED = 13,
    TODOLIST_ITEM_COMPLETED_ITEM = 14,
    TODOLIST_ITEM_COMPLETED_ITEM_NOSUBTASKS = 15,
    TODOLIST_ITEM_COMPLETED_ITEM_COLLAPSED = 16,
    TODOLIST_ITEM_COMPLETED_ITEM_EXPANDED = 17,
    TODOLIST_ITEM_CANCELLED_ITEM = 18,
    TODOLIST_ITEM_CANCELLED_ITEM_NOSUBTASKS = 19,
    TODOLIST_ITEM_CANCELLED_ITEM_COLLAPSED = 20,
    TODOLIST_ITEM_CANCELLED_ITEM_EXPANDED = 21,
    TODOLIST_ITEM_LOW_PRIORITY_ITEM = 22,
    TODOLIST_ITEM_LOW_PRIORITY_ITEM_NOSUBTASKS = 23,
    TODOLIST_ITEM_LOW_PRIORITY_ITEM_COLLAPSED = 24,
    TODOLIST_ITEM_LOW_PRIORITY_ITEM_EXPANDED = 25,
    TODOLIST_ITEM_MEDIUM_PRIORITY_ITEM = 26,
    TODOLIST_ITEM_MEDIUM_PRIORITY_ITEM_NOSUBTASKS = 27,
    TODOLIST_ITEM_MEDIUM_PRIORITY_ITEM_COLLAPSED = 28,
    TODOLIST_ITEM_MEDIUM_PRIORITY_ITEM_EXPANDED = 29,
    TODOLIST_ITEM_HIGH_PRIORITY_ITEM = 30,
    TODOLIST_ITEM_HIGH_PRIORITY_ITEM_NOSUBTASKS = 31,
    TODOLIST_ITEM_HIGH_PRIORITY_ITEM_COLLAPSED = 32,
    TODOLIST_ITEM_HIGH_PRIORITY_ITEM_EXPANDED = 33,
    TODOLIST_ITEM_LAST = 34,
};

// The variant of a task family: added to the family's first kind.
enum eTodoListItemState
{
    TODOLIST_ITEM_STATE_NORMAL = 0,
    TODOLIST_ITEM_STATE_NOSUBTASKS = 1,
    TODOLIST_ITEM_STATE_COLLAPSED = 2,
    TODOLIST_ITEM_STATE_EXPANDED = 3,
};

// What a build reads of one task: the values the store keeps for the task list with the
// task's record, or (for a record the store has not filed yet) the same read from its data.
typedef TaskData TodoTaskFacts;

class CTodoListBuilder
{
public:
    typedef std::function<bool(const wxString& uid)> CollapsedTest;
    typedef std::function<wxString(const wxDateTime& day)> DateHeaderText;

    // now: the moment of this build. collapsed: whether a task's sub-tasks are collapsed (null:
    // none are). dateHeader: the header text of a date group (null: the date in the locale's
    // format). pConfig: the stored custom indexes (may be null).
    CTodoListBuilder(CCalendarManager& store, const CConfig* pConfig, const TodoListOptions& options,
                     const wxDateTime& now, CollapsedTest collapsed, DateHeaderText dateHeader);

    // Steps 1 to 4 above; the top-level entries in display order replace those in items. The
    // entries of items (a former build's, sub-tasks included) are made again for this build
    // or freed: the result is that of a build into an empty array.
    void Build(CSortableTodoItemArray& items);

    // ---- The steps, public for the list and its tests ------------------------------------
    // The row text of a task, which is also its alphabetical sort key.
    wxString CreateTodoString(CalendarComponent* pComponent) const;
    wxString CreateTodoString(CalendarComponent* pComponent, const TodoTaskFacts& facts) const;
    // The same into text, which keeps its room. With bIsolated the calendar's texts (summary,
    // location, calendar names) are isolated runs, as the row shows them, so that none
    // reorders the program's own text (times, due date) around it; the sort key has none.
    void MakeTodoString(CalendarComponent* pComponent, const TodoTaskFacts& facts, wxString& text,
                        bool bIsolated = false) const;
    // The text a task's row shows: the row text with isolated calendar texts.
    wxString CreateShownTodoString(CalendarComponent* pComponent, const TodoTaskFacts& facts) const;
    void OrganizeTaskHierarchy(CSortableTodoItemArray& items) const;
    void CreateHeaderLabels(eTodoListSorting sortOrder, CSortableTodoItemArray& items) const;
    // Whether the groups of the order have headers (CreateHeaderLabels leaves the others'
    // empty).
    static bool HasHeaders(eTodoListSorting sortOrder);
    // Sorts the level and, each by itself, the levels below it.
    static void SortArray(CSortableTodoItemArray& items);

    // Whether a stored task names the UID as its parent (the store keeps the parents).
    bool HasSubTasks(const wxString& uid) const;
    bool IsCollapsed(const wxString& uid) const { return m_Collapsed && m_Collapsed(uid); }
    const wxDateTime& GetNow() const { return m_Now; }
    const TodoListOptions& GetOptions() const { return m_Options; }

    // The facts of a task: the store's, or for a record without them read on first use and
    // kept for the build.
    const TodoTaskFacts& Facts(CalendarComponent* pComponent) const;

    // The row kind of a task: the family by state (completed, cancelled, due today, overdue,
    // priority, plain), each family tried with the variant first and then plain, in that order
    // until hasTemplate accepts one; -1 when none does. bOverdue tells whether it was due today
    // or overdue, due becomes the due time the entry keeps (invalid for completed and cancelled
    // tasks).
    static int ChooseRowKind(CalendarComponent* pComponent, eTodoListItemState state, const wxDateTime& now,
                             const std::function<bool(int kind)>& hasTemplate, wxDateTime& due, bool& bOverdue);
    static int ChooseRowKind(const TodoTaskFacts& facts, eTodoListItemState state, const wxDateTime& now,
                             const std::function<bool(int kind)>& hasTemplate, wxDateTime& due, bool& bOverdue);
    // The variant of a task's rows by its sub-tasks.
    eTodoListItemState GetItemState(const wxString& uid) const;

    // The first top-level entry that has fallen due since its row was made (not due today or
    // overdue then, due now); null when none.
    static const SortableTodoItem* FindNewlyDue(const CSortableTodoItemArray& items, const wxDateTime& now);

    // The translated name of a priority and of a task status.
    static wxString GetPriorityText(int priority);
    static wxString GetStatusText(icalproperty_status status);

    // The RELATED-TO of a task, empty when it has none.
    static wxString ParentOf(icalcomponent* pIcalComponent);

private:
    // A text by its characters, as the tables of a build hold it (not copied: the text must
    // stay as it is while they are used).
    typedef TextView TextRef;
    // Texts a build holds (the UIDs of the store's task data, the values of a sort level),
    // each with a number, in one open-addressed table: the lookups go by a hash worked out
    // before (the store's, for UIDs) and compare the texts only where hashes are equal (not
    // even then for the text itself, as the entries of one task name the same UID). The texts
    // are not copied. At most two thirds of the slots are used: it doubles when more are.
    class CTextTable
    {
    public:
        struct Slot;
        // count: how many texts it is expected to hold.
        explicit CTextTable(size_t count)
            : CTextTable(count, m_Own)
        {
        }
        // The same in the room of slots (a vector borrowed for the build, whose room the
        // table takes, grows and leaves in it).
        CTextTable(size_t count, std::vector<Slot>& slots);
        CTextTable(const CTextTable&) = delete;
        CTextTable& operator=(const CTextTable&) = delete;
        // The number of the text: the one it came with first.
        size_t Insert(size_t hash, TextRef text, size_t number);
        // Whether the text is in the table, and its number.
        bool Find(size_t hash, TextRef text, size_t& number) const;

        // Slots are small, so that more of them stay in the cache: the number is an entry's
        // index, the hash its low 32 bits (the place in a table of up to 2^32 slots). A slot
        // holds the characters' address, so a comparison reads only them.
        struct Slot
        {
            const wxChar* text = nullptr;   // null: empty
            size_t length = 0;
            uint32_t hash = 0;
            uint32_t number = 0;
            bool Holds(uint32_t otherHash, TextRef other) const
            {
                return hash == otherHash && length == other.length &&
                       (text == other.data || std::char_traits<wxChar>::compare(text, other.data, length) == 0);
            }
        };

    private:
        void Grow();
        std::vector<Slot> m_Own;
        std::vector<Slot>& m_Slots;
        size_t m_Mask = 0;
        size_t m_Count = 0;   // slots used
    };
    // What the tree of a build reads of an entry's task, taken while the entry is made (when
    // the task's data is at hand), one after the other for the entries in their order.
    struct TreeKey
    {
        const TodoTaskFacts* facts = nullptr;
        size_t uidHash = 0;
        size_t parentHash = 0;
        TextRef uid;
        TextRef parent;   // empty: no parent
    };
    static TreeKey MakeTreeKey(const TodoTaskFacts& facts);
    // Where each entry goes in the tree (OrganizeTaskHierarchy): by entry, whether it is at
    // the top level, under a parent (the index of the parent's first entry) or not listed.
    struct TreeShape
    {
        static constexpr size_t c_Root = static_cast<size_t>(-1);
        static constexpr size_t c_Gone = static_cast<size_t>(-2);
        std::vector<size_t>& parents;
    };
    // The shape of the tree of the entries, with keys[i] items[i]'s, in the room of parents
    // (logs each entry's place when debugging).
    TreeShape ResolveTree(const CSortableTodoItemArray& items, const std::vector<TreeKey>& keys,
                          std::vector<size_t>& parents) const;
    // The numbers a level of a sort compares, one per entry in the order the entries are added:
    // they order the entries as SortVariant orders their values for the order (reversed when
    // asked), equal values taking equal numbers. An entry's values are read when it is added,
    // so that a build adds each entry while it has it at hand; the texts of the entries must
    // stay as they are until Finish.
    class COrdinals
    {
    public:
        COrdinals(eTodoListSorting order, bool bPrimary, bool bEmptyAtTop, bool bReverse, size_t expected);
        void Add(const SortableTodoItem& item);
        // Makes the numbers of the entries added, but for a level of nearly distinct texts
        // (alphabetical), which is not ranked: its entries are compared by CompareEntries.
        void Finish();
        bool Ranked() const { return m_Ranked; }
        // The number of the index-th entry added (once ranked).
        long long Number(size_t index) const { return (*m_Values)[index]; }
        // The order of the a-th and the b-th entry added (not ranked): negative when a goes
        // first, 0 when equal.
        int CompareEntries(size_t a, size_t b) const;
        // What orders the index-th entry added (not ranked) before CompareEntries is needed:
        // its number and the first characters of its text, in a form that orders as
        // CompareEntries does wherever two entries' forms differ.
        void TextKey(size_t index, long long& number, unsigned long long (&text)[2]) const;

    private:
        struct Key
        {
            long long number = 0;               // text orders: the leading number
            unsigned long long textStart = 0;   // MakeTextPrefix of the folded text, its first
            unsigned long long textNext = 0;    // and second half
            const wxString* folded = nullptr;
            bool empty = false;                 // no text
        };
        static int Compare(const Key& a, const Key& b, bool bEmptyAtTop);
        // The room the thread's builds keep for the numbers and texts of each of the two levels.
        static std::vector<long long>& ValuesRoom(bool bPrimary);
        static std::vector<Key>& TextsRoom(bool bPrimary);
        bool m_Primary;     // the first level's values (else the second's)
        bool m_Text;        // a text order: the entries' texts are ranked in Finish
        bool m_Date;        // a date order
        bool m_Distinct;    // the texts are nearly all distinct (alphabetical): not looked up
        bool m_Numbered;    // the first level of a list order: the build's numbers name the values
        bool m_EmptyAtTop;
        bool m_Reverse;
        bool m_Ranked = false;
        CBorrowedVector<long long> m_Values;   // by entry: the number, or the id of its text
        CBorrowedVector<Key> m_Texts;          // by text id
        std::vector<size_t> m_ByNumber;    // text id by the entries' primaryNumber
        CTextTable m_Table;
    };
    // An entry of a level being sorted: its numbers where its levels are ranked.
    struct LevelPlace
    {
        long long primary;
        long long secondary;
        size_t index;
    };
    // Sorts the entries of one level, given by their indexes, by the numbers of their first
    // and second level (order[0] and order[1]), equal ones in their own order; places is
    // room for the sort, kept from level to level.
    static void SortLevel(std::vector<size_t>& indexes, const COrdinals* const* order, std::vector<LevelPlace>& places);
    // Sorts places in the order of their index by their first, then second number, keeping
    // the order of equal ones (a radix sort), for levels of at least c_RadixLevel entries, as
    // shorter ones sort faster by comparing. The numbers are changed. False (and nothing
    // sorted) when the numbers of a level span too much of their range to be worth it.
    static bool RadixSortLevel(std::vector<LevelPlace>& places);
    // SortLevel's sort of a level with a level that is not ranked.
    static void SortTextLevel(std::vector<size_t>& indexes, const COrdinals* const* order);
    static constexpr size_t c_RadixLevel = 1024;
    // Hangs the entries as the shape says and frees those not listed; each level keeps the
    // order of the entries, or with order is sorted (SortLevel; the entries' indexes are those
    // they were added to order with).
    static void Attach(CSortableTodoItemArray& items, const TreeShape& shape, const COrdinals* const* order);
    // The texts the headers of an order are made of: the fixed ones translated once, a date's
    // text made once per day.
    struct HeaderTexts
    {
        eTodoListSorting order = TODOLIST_SORT_ALPHABETICALLY;
        wxString fixed[5];
        std::unordered_map<long long, wxString> days;   // local midnight (ms) -> its header
        bool dayOnly = true;
    };
    HeaderTexts MakeHeaderTexts(eTodoListSorting sortOrder) const;
    // Names the header of a top-level entry (CreateHeaderLabels). By a list order or location
    // value is the entry's value as the header shows it, when the caller has it at hand (else
    // it is read from the entry).
    void NameHeader(HeaderTexts& texts, SortableTodoItem& item, const wxString* value) const;
    // The header text of a value of a list order.
    wxString ListHeaderText(const wxString& value) const;
    // How many tasks ahead of its use a build fetches a task's data.
    static constexpr size_t c_FactsAhead = 8;
    // The facts of each task, in order.
    void GatherFacts(const CComponentArray& tasks, std::vector<const TodoTaskFacts*>& facts) const;
    // The entry's sort value for the order into value (its fields at their defaults); with
    // bPrimary also its group value. By category or calendar the first level takes its values
    // from ListValuesOf (Build), the second level compares the first of them.
    void FillSortValue(eTodoListSorting sortOrder, SortableTodoItem& item, bool bPrimary, TodoSortValue& value) const;
    // A list value of the second level: its first value, translated, for comparing.
    void FirstOfList(TodoSortValue& value, const wxArrayString& list, bool bPrimary) const;
    // A value of a list order (category, calendar) as its entries take it: the group value,
    // the header of the group (translated for categories) and the sort value of that text;
    // made once per value and build.
    struct ListValue
    {
        wxVariant group;
        wxString text;
        TodoSortValue sort;
        unsigned number = 0;   // the entries' primaryNumber: from c_NoListValue + 1 up, one per value
    };
    // The primaryNumber of an entry without a value by a list order.
    static constexpr unsigned c_NoListValue = 1;
    const ListValue& ListValueOf(const wxString& value) const;
    // The values of a task by the first level's list order (its categories or calendars), in
    // their order: kept for the build, or made into own; valid until the next call.
    const std::vector<const ListValue*>& ListValuesOf(CalendarComponent* pTask,
                                                      std::vector<const ListValue*>& own) const;
    // The variant of a group value, made once per value and build: the entries share it.
    const wxVariant& GroupValue(const wxString& value) const;
    const wxVariant& GroupValue(long value) const;
    const wxVariant& GroupValue(const wxDateTime& value) const;
    static const wxVariant& GroupValue(const wxVariant& value) { return value; }
    // The number a priority order sorts by: 0 high, 1 medium, 2 low, 3 none.
    static int PriorityGroup(int priority);

    CCalendarManager& m_Store;
    const CConfig* m_pConfig;
    TodoListOptions m_Options;
    wxDateTime m_Now;
    wxDateTime m_Today;                       // midnight of m_Now
    bool m_PlainAscii = false;                // TodoSortValue::PlainAsciiCase, once per build
    CollapsedTest m_Collapsed;
    DateHeaderText m_DateHeader;
    mutable std::unordered_map<const CalendarComponent*, std::unique_ptr<TodoTaskFacts>> m_Facts;
    mutable std::unordered_map<long long, wxString> m_DueTexts;   // local midnight (ms) -> its date text
    mutable std::unordered_map<wxString, ListValue> m_ListValues;   // ListValueOf's by value
    // ListValuesOf's by the store's number of a category list (its index), and by calendar.
    mutable std::vector<std::vector<const ListValue*>> m_CategoryLists;
    mutable std::unordered_map<const CCalendarHandler*, const ListValue*> m_HandlerValues;
    mutable std::unordered_map<wxString, wxVariant> m_TextGroups;   // GroupValue's variants by value
    mutable std::unordered_map<long, wxVariant> m_NumberGroups;
    mutable std::unordered_map<long long, wxVariant> m_DayGroups;   // by the date's value (ms)
    mutable wxVariant m_NoDayGroup;                                  // the invalid date's, once made
};

#include "Application/Calendar/TodoListBuilder.h"

#include <algorithm>
#include <climits>
#include <unordered_map>
#include <string>

#include <wx/intl.h>

#include "Application/Calendar/TaskPosition.h"
#include "Application/Core/AddressSort.h"
#include "Application/Core/BorrowedVector.h"
#include "Application/Core/Log.h"
#include "Application/Core/RadixSort.h"
#include "Application/Core/TextPrefix.h"
#include "Application/Model/CalendarHandler.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"

// ---- Options ---------------------------------------------------------------------------

namespace
{
eTodoListSorting ToSorting(int value)
{
    if (value < TODOLIST_SORT_ALPHABETICALLY || value >= TODOLIST_SORT_LAST)
        return TODOLIST_SORT_ALPHABETICALLY;
    return static_cast<eTodoListSorting>(value);
}
}

TodoListOptions TodoListOptions::Read(const CConfig& config, const wxString& strSkin, const wxString& strID)
{
    TodoListOptions options;
    options.includedCalendars = config.IncludedCalendars.Get(strSkin, strID);
    options.excludedCalendars = config.ExcludedCalendars.Get(strSkin, strID);
    options.includedCategories = config.IncludedCategories.Get(strSkin, strID);
    options.excludedCategories = config.ExcludedCategories.Get(strSkin, strID);
    options.showComingTasks = config.TodoListShowComingTasks.Get(strSkin, strID);
    options.primaryOrder = ToSorting(config.GetTodoListSorting(strSkin, strID, true));
    options.secondaryOrder = ToSorting(config.GetTodoListSorting(strSkin, strID, false));
    options.reversePrimary = config.TodoListReversePrimarySorting.Get(strSkin, strID);
    options.reverseSecondary = config.TodoListReverseSecondarySorting.Get(strSkin, strID);
    options.emptyAtTop = config.TodoListEmptyAtTop.Get(strSkin, strID);
    options.hideCompleted = config.TodoListHideCompleted.Get(strSkin, strID);
    options.hideCanceled = config.TodoListHideCanceled.Get(strSkin, strID);
    options.hideComing = config.TodoListHideComing.Get(strSkin, strID);
    options.showTime = config.TodoListShowTime.Get(strSkin, strID);
    options.showLocation = config.TodoListShowLocation.Get(strSkin, strID);
    options.showCalendar = config.TodoListShowCalendar.Get(strSkin, strID);
    options.showDueTime = config.TodoListShowDueTime.Get(strSkin, strID);
    options.headerFormat = config.TodoListHeaderFormat.Get(strSkin, strID);
    return options;
}

ComponentFilter TodoListOptions::MakeFilter() const
{
    ComponentFilter filter;
    filter.includedCalendars = CUtil::ParseStrings(includedCalendars, ";", false);
    filter.excludedCalendars = CUtil::ParseStrings(excludedCalendars, ";", false);
    filter.includedCategories = CUtil::ParseStrings(includedCategories, ";", false);
    filter.excludedCategories = CUtil::ParseStrings(excludedCategories, ";", false);
    return filter;
}

// ---- Building --------------------------------------------------------------------------

CTodoListBuilder::CTodoListBuilder(CCalendarManager& store, const CConfig* pConfig, const TodoListOptions& options,
                                   const wxDateTime& now, CollapsedTest collapsed, DateHeaderText dateHeader)
    : m_Store(store), m_pConfig(pConfig), m_Options(options), m_Now(now), m_Today(now),
      m_Collapsed(std::move(collapsed)), m_DateHeader(std::move(dateHeader))
{
    if (m_Today.IsValid())
        CUtil::ResetTime(m_Today);
    m_PlainAscii = TodoSortValue::PlainAsciiCase();
    // Equal orders would sort twice by the same value: the second level then goes by the text.
    if (m_Options.secondaryOrder == m_Options.primaryOrder)
        m_Options.secondaryOrder = TODOLIST_SORT_ALPHABETICALLY;
}

CTodoListBuilder::CTextTable::CTextTable(size_t count, std::vector<Slot>& slots)
    : m_Slots(slots)
{
    size_t size = 16;
    while (3 * count > 2 * size)
        size <<= 1;
    m_Slots.assign(size, Slot());
    m_Mask = size - 1;
}

size_t CTodoListBuilder::CTextTable::Insert(size_t hash, TextRef text, size_t number)
{
    for (size_t slot = hash & m_Mask;; slot = (slot + 1) & m_Mask)
    {
        Slot& entry = m_Slots[slot];
        if (!entry.text)
        {
            entry = {text.data, text.length, static_cast<uint32_t>(hash), static_cast<uint32_t>(number)};
            if (3 * ++m_Count > 2 * m_Slots.size())
                Grow();
            return number;
        }
        if (entry.Holds(static_cast<uint32_t>(hash), text))
            return entry.number;
    }
}

void CTodoListBuilder::CTextTable::Grow()
{
    std::vector<Slot> old(2 * m_Slots.size());
    old.swap(m_Slots);
    m_Mask = m_Slots.size() - 1;
    for (const Slot& entry : old)
    {
        if (!entry.text)
            continue;
        size_t slot = entry.hash & m_Mask;
        while (m_Slots[slot].text)
            slot = (slot + 1) & m_Mask;
        m_Slots[slot] = entry;
    }
}

bool CTodoListBuilder::CTextTable::Find(size_t hash, TextRef text, size_t& number) const
{
    for (size_t slot = hash & m_Mask;; slot = (slot + 1) & m_Mask)
    {
        const Slot& entry = m_Slots[slot];
        if (!entry.text)
            return false;
        if (entry.Holds(static_cast<uint32_t>(hash), text))
        {
            number = entry.number;
            return true;
        }
    }
}

bool CTodoListBuilder::HasSubTasks(const wxString& uid) const
{
    return m_Store.HasSubTasks(uid);
}

wxString CTodoListBuilder::ParentOf(icalcomponent* pIcalComponent)
{
    return CCalendarManager::ParentUid(pIcalComponent);
}

const TodoTaskFacts& CTodoListBuilder::Facts(CalendarComponent* pComponent) const
{
    if (const OccurrenceData* filed = pComponent->occurrence.get())
        if (const TaskData* task = filed->taskData.get())
            return *task;
    std::unique_ptr<TodoTaskFacts>& facts = m_Facts[pComponent];
    if (!facts)
        facts = CCalendarManager::MakeTaskData(pComponent);
    return *facts;
}

namespace
{
// The entries of a former build, for this build to make its entries in: their blocks and the
// room of their texts serve again instead of being freed and allocated once more.
class CSpareEntries
{
public:
    // Takes every entry of the tree, sub-tasks included, out of items.
    explicit CSpareEntries(CSortableTodoItemArray& items)
        : m_Borrowed(Room()), m_Entries(*m_Borrowed)
    {
        m_Entries.clear();
        for (auto& item : items)
            if (item)
                m_Entries.push_back(item.release());
        items.clear();
        for (size_t i = 0; i < m_Entries.size(); ++i)
        {
            // The line of an entry that holds its sub-tasks, fetched some entries ahead.
            if (i + c_Ahead < m_Entries.size())
                __builtin_prefetch(&m_Entries[i + c_Ahead]->children, 1);
            SortableTodoItem* entry = m_Entries[i];
            for (auto& child : entry->children)
                if (child)
                    m_Entries.push_back(child.release());
            entry->children.clear();
        }
        // Handed out from the lowest address up, so that the build's passes over its entries
        // (in the store's order) walk the memory forwards. The addresses themselves are
        // sorted: moving owners would write each one it leaves.
        CBorrowedVector<SortableTodoItem*> scratch(ScratchRoom());
        SortByAddress(m_Entries, *scratch);
    }
    CSpareEntries(const CSpareEntries&) = delete;
    CSpareEntries& operator=(const CSpareEntries&) = delete;
    // Frees the entries not handed out.
    ~CSpareEntries()
    {
        for (size_t i = m_Next; i < m_Entries.size(); ++i)
            delete m_Entries[i];
        m_Entries.clear();
    }
    // Asks for the memory of the entry that the ahead-th call of Make from now hands out: with
    // bTexts the blocks of its texts and group value (whose addresses its first lines hold,
    // asked for by an earlier call), else the entry itself.
    void Prefetch(size_t ahead, bool bTexts) const
    {
        if (ahead >= Count())
            return;
        const SortableTodoItem* entry = m_Entries[m_Next + ahead];
        if (!bTexts)
        {
            for (size_t offset = 0; offset < sizeof(SortableTodoItem); offset += 64)
                __builtin_prefetch(reinterpret_cast<const char*>(entry) + offset, 1);
            return;
        }
        __builtin_prefetch(entry->header.wx_str(), 1);
        __builtin_prefetch(entry->text.wx_str(), 1);
        __builtin_prefetch(entry->primary.folded.wx_str(), 1);
        __builtin_prefetch(entry->secondary.folded.wx_str(), 1);
        __builtin_prefetch(entry->userData.GetData(), 1);
    }
    // How many entries are left to hand out.
    size_t Count() const { return m_Entries.size() - m_Next; }
    // An entry with every field at its default.
    std::unique_ptr<SortableTodoItem> Make()
    {
        if (m_Next == m_Entries.size())
            return std::make_unique<SortableTodoItem>();
        std::unique_ptr<SortableTodoItem> entry(m_Entries[m_Next++]);
        entry->Clear();
        return entry;
    }

private:
    // The room of the list of entries and of its sort, kept by the thread from build to build.
    static std::vector<SortableTodoItem*>& Room()
    {
        thread_local std::vector<SortableTodoItem*> t_Room;
        return t_Room;
    }
    static std::vector<SortableTodoItem*>& ScratchRoom()
    {
        thread_local std::vector<SortableTodoItem*> t_Room;
        return t_Room;
    }
    static constexpr size_t c_Ahead = 8;
    CBorrowedVector<SortableTodoItem*> m_Borrowed;
    std::vector<SortableTodoItem*>& m_Entries;   // owned from m_Next on
    size_t m_Next = 0;                           // the next to hand out
};
}   // namespace

void CTodoListBuilder::Build(CSortableTodoItemArray& items)
{
    CSpareEntries spare(items);
    ComponentFilter filter = m_Options.MakeFilter();
    // The vectors as long as the list (the tasks, their facts, the tree keys and the tree's
    // shape) are kept by the thread from build to build.
    thread_local CComponentArray t_Tasks;
    CBorrowedVector<CalendarComponent*> borrowedTasks(t_Tasks);
    CComponentArray& tasks = *borrowedTasks;
    tasks.clear();
    m_Store.GetComponent(tasks, wxDateTime(), COMPONENT_QUERY_TODOS, &filter);

    if (m_Options.showComingTasks > 0)
    {
        wxDateTime limit = m_Today;
        CUtil::AddDays(limit, m_Options.showComingTasks);
        tasks.erase(std::remove_if(tasks.begin(), tasks.end(),
                                   [&](CalendarComponent* task) {
                                       const TodoTaskFacts& facts = Facts(task);
                                       const wxDateTime& start = facts.start;
                                       if (start.IsValid())
                                           return !start.IsEarlierThan(limit);
                                       const wxDateTime& due = facts.due;
                                       return due.IsValid() && !due.IsEarlierThan(limit);
                                   }),
                    tasks.end());
    }

    const bool listed = m_Options.primaryOrder == TODOLIST_SORT_BY_CATEGORY ||
                        m_Options.primaryOrder == TODOLIST_SORT_BY_CALENDAR;
    const bool byCategory = m_Options.primaryOrder == TODOLIST_SORT_BY_CATEGORY;
    // The task data's first two lines; the custom order also reads the position, in its third.
    const bool custom = m_Options.primaryOrder == TODOLIST_SORT_CUSTOM || m_Options.secondaryOrder == TODOLIST_SORT_CUSTOM;
    const size_t factsRead = std::min<size_t>(sizeof(TodoTaskFacts), custom ? 192 : 128);
    items.reserve(tasks.size());
    thread_local std::vector<const TodoTaskFacts*> t_Facts;
    CBorrowedVector<const TodoTaskFacts*> borrowedFacts(t_Facts);
    const std::vector<const TodoTaskFacts*>& allFacts = *borrowedFacts;
    GatherFacts(tasks, *borrowedFacts);
    std::vector<const ListValue*> ownValues;   // the values of a task when they are not kept
    // The tree keys of the entries, one by one (by category or calendar about as many as the
    // former build made).
    thread_local std::vector<TreeKey> t_TreeKeys;
    CBorrowedVector<TreeKey> borrowedKeys(t_TreeKeys);
    std::vector<TreeKey>& treeKeys = *borrowedKeys;
    treeKeys.clear();
    treeKeys.reserve(std::max(tasks.size(), spare.Count()));
    // What the headers, the tree and the sort read of an entry is taken as soon as the entry
    // is made, while it is at hand: a top-level entry is named, the numbers of its two sort
    // levels are noted, and the tree and the sort then go by those and by the tree keys
    // without reading the entries again. An entry with a parent may end at the top level (a
    // cycle): it is named once the tree is known.
    const bool headers = HasHeaders(m_Options.primaryOrder);
    HeaderTexts headerTexts = MakeHeaderTexts(m_Options.primaryOrder);
    COrdinals primaryOrdinals(m_Options.primaryOrder, true, m_Options.emptyAtTop, m_Options.reversePrimary,
                              tasks.size());
    COrdinals secondaryOrdinals(m_Options.secondaryOrder, false, m_Options.emptyAtTop, m_Options.reverseSecondary,
                                tasks.size());
    auto note = [&](SortableTodoItem& made, const TreeKey& key, const wxString* headerValue) {
        if (headers && key.parent.length == 0)
            NameHeader(headerTexts, made, headerValue);
        primaryOrdinals.Add(made);
        secondaryOrdinals.Add(made);
        treeKeys.push_back(key);
    };
    for (size_t index = 0; index < tasks.size(); ++index)
    {
        if (index + c_FactsAhead < tasks.size())
        {
            const char* ahead = reinterpret_cast<const char*>(allFacts[index + c_FactsAhead]);
            for (size_t offset = 0; offset < factsRead; offset += 64)
                __builtin_prefetch(ahead + offset);
            spare.Prefetch(c_FactsAhead, false);
            // By category the store's list of the task's categories and its number, by
            // calendar the record's list of calendars, from the record fetched further ahead.
            if (listed && index + 2 * c_FactsAhead < tasks.size())
                __builtin_prefetch(tasks[index + 2 * c_FactsAhead]);
            if (byCategory)
            {
                if (const OccurrenceData* filed = tasks[index + c_FactsAhead]->occurrence.get())
                {
                    __builtin_prefetch(&filed->categoryClass);
                    // The list may straddle two lines: both ends.
                    __builtin_prefetch(&filed->categories);
                    __builtin_prefetch(reinterpret_cast<const char*>(&filed->categories + 1) - 1);
                }
            }
            else if (listed && !tasks[index + c_FactsAhead]->handlers.empty())
                __builtin_prefetch(tasks[index + c_FactsAhead]->handlers.data());
        }
        // The texts the row copies, and the blocks of the entry it is made in, once the lines
        // that name them have come.
        if (index + c_FactsAhead / 2 < tasks.size())
        {
            const TodoTaskFacts& soon = *allFacts[index + c_FactsAhead / 2];
            __builtin_prefetch(soon.briefTextChars.data);
            __builtin_prefetch(soon.locationChars.data);
            if (custom)
                __builtin_prefetch(soon.position.wx_str());
            spare.Prefetch(c_FactsAhead / 2, true);
        }
        CalendarComponent* task = tasks[index];
        const TodoTaskFacts& facts = *allFacts[index];
        const icalproperty_status status = facts.status;
        if (m_Options.hideCompleted && status == ICAL_STATUS_COMPLETED)
            continue;
        if (m_Options.hideCanceled && status == ICAL_STATUS_CANCELLED)
            continue;
        if (m_Options.hideComing)
        {
            if (facts.startDay.IsValid() && facts.startDay.IsLaterThan(m_Today))
                continue;
        }

        std::unique_ptr<SortableTodoItem> entry = spare.Make();
        entry->component = task;
        entry->facts = &facts;
        MakeTodoString(task, facts, entry->text);
        entry->primaryOrder = m_Options.primaryOrder;
        entry->secondaryOrder = m_Options.secondaryOrder;
        entry->bReversePrimary = m_Options.reversePrimary;
        entry->bReverseSecondary = m_Options.reverseSecondary;
        entry->bEmptyAtTop = m_Options.emptyAtTop;
        // By category or calendar one entry per value of the task.
        const std::vector<const ListValue*>* values = nullptr;
        if (listed)
        {
            entry->userData = GroupValue(wxString());
            entry->primaryNumber = c_NoListValue;
            values = &ListValuesOf(task, ownValues);
        }
        else
            FillSortValue(m_Options.primaryOrder, *entry, true, entry->primary);
        FillSortValue(m_Options.secondaryOrder, *entry, false, entry->secondary);

        const TreeKey treeKey = MakeTreeKey(facts);
        if (values && !values->empty())
        {
            auto place = [](SortableTodoItem& target, const ListValue& known) {
                target.userData = known.group;
                target.primaryNumber = known.number;
                target.primary.folded = known.sort.folded;
                target.primary.number = known.sort.number;
            };
            for (size_t i = 1; i < values->size(); ++i)
            {
                std::unique_ptr<SortableTodoItem> copy = spare.Make();
                entry->CopyFlatTo(*copy);
                place(*copy, *(*values)[i]);
                note(*copy, treeKey, &(*values)[i]->text);
                items.push_back(std::move(copy));
            }
            place(*entry, *values->front());
        }
        static const wxString noValue;
        note(*entry, treeKey,
             values ? (values->empty() ? &noValue : &values->front()->text)
                    : (m_Options.primaryOrder == TODOLIST_SORT_BY_LOCATION ? &facts.location : nullptr));
        items.push_back(std::move(entry));
    }

    thread_local std::vector<size_t> t_Parents;
    CBorrowedVector<size_t> parents(t_Parents);
    const TreeShape shape = ResolveTree(items, treeKeys, *parents);
    if (headers)
        for (size_t i = 0; i < items.size(); ++i)
            if (shape.parents[i] == TreeShape::c_Root && treeKeys[i].parent.length != 0)
                NameHeader(headerTexts, *items[i], nullptr);
    primaryOrdinals.Finish();
    secondaryOrdinals.Finish();
    const COrdinals* order[2] = {&primaryOrdinals, &secondaryOrdinals};
    Attach(items, shape, order);
}

void CTodoListBuilder::GatherFacts(const CComponentArray& tasks, std::vector<const TodoTaskFacts*>& facts) const
{
    // The records, their occurrence data and the task data lie apart on the heap: each is
    // fetched some tasks ahead of its use, so that the loads overlap.
    const size_t count = tasks.size();
    facts.resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        if (i + 2 * c_FactsAhead < count)
            __builtin_prefetch(tasks[i + 2 * c_FactsAhead]);
        if (i + c_FactsAhead < count)
            if (const OccurrenceData* filed = tasks[i + c_FactsAhead]->occurrence.get())
                __builtin_prefetch(&filed->taskData);
        facts[i] = &Facts(tasks[i]);
    }
}

// ---- Rows ------------------------------------------------------------------------------

eTodoListItemState CTodoListBuilder::GetItemState(const wxString& uid) const
{
    if (!HasSubTasks(uid))
        return TODOLIST_ITEM_STATE_NOSUBTASKS;
    return IsCollapsed(uid) ? TODOLIST_ITEM_STATE_COLLAPSED : TODOLIST_ITEM_STATE_EXPANDED;
}

int CTodoListBuilder::ChooseRowKind(CalendarComponent* pComponent, eTodoListItemState state, const wxDateTime& now,
                                    const std::function<bool(int kind)>& hasTemplate, wxDateTime& due,
                                    bool& bOverdue)
{
    const OccurrenceData* filed = pComponent->occurrence.get();
    if (filed && filed->taskData)
        return ChooseRowKind(*filed->taskData, state, now, hasTemplate, due, bOverdue);
    return ChooseRowKind(*CCalendarManager::MakeTaskData(pComponent), state, now, hasTemplate, due, bOverdue);
}

int CTodoListBuilder::ChooseRowKind(const TodoTaskFacts& facts, eTodoListItemState state, const wxDateTime& now,
                                    const std::function<bool(int kind)>& hasTemplate, wxDateTime& due,
                                    bool& bOverdue)
{
    due = facts.due;
    bOverdue = false;
    auto family = [&](int base) {
        if (hasTemplate(base + state))
            return base + state;
        return hasTemplate(base) ? base : -1;
    };
    int kind = -1;
    const icalproperty_status status = facts.status;
    if (status == ICAL_STATUS_COMPLETED || status == ICAL_STATUS_CANCELLED)
    {
        kind = family(status == ICAL_STATUS_COMPLETED ? TODOLIST_ITEM_COMPLETED_ITEM : TODOLIST_ITEM_CANCELLED_ITEM);
        due = wxDateTime();
    }
    else if (due.IsValid())
    {
        const bool today = due.GetDay() == now.GetDay() && due.GetMonth() == now.GetMonth() &&
                           due.GetYear() == now.GetYear();
        if (today && (facts.allDay || due.IsLaterThan(now)))
        {
            kind = family(TODOLIST_ITEM_DUE_TODAY_ITEM);
            bOverdue = true;
        }
        if (kind < 0 && due.IsEarlierThan(now))
        {
            kind = family(TODOLIST_ITEM_OVERDUE_ITEM);
            bOverdue = true;
        }
    }
    if (kind < 0)
    {
        const int priority = facts.priority;
        if (priority >= 1 && priority <= 4)
            kind = family(TODOLIST_ITEM_HIGH_PRIORITY_ITEM);
        else if (priority == 5)
            kind = family(TODOLIST_ITEM_MEDIUM_PRIORITY_ITEM);
        else if (priority > 5)
            kind = family(TODOLIST_ITEM_LOW_PRIORITY_ITEM);
    }
    if (kind < 0)
        kind = family(TODOLIST_ITEM_ITEM);
    return kind;
}

const SortableTodoItem* CTodoListBuilder::FindNewlyDue(const CSortableTodoItemArray& items, const wxDateTime& now)
{
    for (const auto& item : items)
        if (!item->bOverdue && item->due.IsValid() && item->due.IsEarlierThan(now))
            return item.get();
    return nullptr;
}

wxString CTodoListBuilder::GetPriorityText(int priority)
{
    if (priority == 0)
        return _("None");
    if (priority <= 4)
        return _("High");
    return priority == 5 ? _("Medium") : _("Low");
}

wxString CTodoListBuilder::GetStatusText(icalproperty_status status)
{
    if (status == CCalendarManager::c_NoStatus)
        return _("None");
    switch (status)
    {
    case ICAL_STATUS_COMPLETED: return _("Completed");
    case ICAL_STATUS_NEEDSACTION: return _("Needs Action");
    case ICAL_STATUS_CANCELLED: return _("Cancelled");
    case ICAL_STATUS_INPROCESS: return _("In Progress");
    case ICAL_STATUS_X:
    case ICAL_STATUS_TENTATIVE:
    case ICAL_STATUS_CONFIRMED:
    case ICAL_STATUS_DRAFT:
    case ICAL_STATUS_FINAL:
    case ICAL_STATUS_NONE:
        return _("None");
    default:
        return wxString();
    }
}

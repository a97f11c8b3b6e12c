#include "Application/Calendar/TodoListBuilder.h"

#include <algorithm>
#include <climits>
#include <unordered_map>
#include <string>

#include <wx/intl.h>

#include "Application/Calendar/TaskPosition.h"
#include "Application/Core/AddressSort.h"
#include "Application/Core/BorrowedVector.h"
#include "Application/Core/Clock.h"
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

namespace
{
// Whether a date header format shows more than the day: a time conversion of the date's
// format (the list's own %HF, %HS and %HE are day names).
bool FormatShowsTime(const wxString& format)
{
    wxString rest = format;
    for (const char* own : {"%%", "%HF", "%HS", "%HE"})
        rest.Replace(own, " ");
    static const wxString timeConversions = "HIklMSpPrRTXcszZEO";   // E and O modify the next one
    for (size_t i = 0; i + 1 < rest.length(); ++i)
        if (rest[i] == wxS('%') && timeConversions.find(rest[i + 1]) != wxString::npos)
            return true;
    return false;
}
}   // namespace

CTodoListBuilder::CTodoListBuilder(CCalendarManager& store, const CConfig* pConfig, const TodoListOptions& options,
                                   const wxDateTime& now, CollapsedTest collapsed, DateHeaderText dateHeader)
    : m_Store(store), m_pConfig(pConfig), m_Options(options), m_Now(now), m_Today(now),
      m_Collapsed(std::move(collapsed)), m_DateHeader(std::move(dateHeader))
{
    if (m_Today.IsValid())
        CUtil::ResetTime(m_Today);
    // The days a due date text may name relative to today (yesterday, today, tomorrow), as the
    // date text sees today; other days are named by their date alone.
    wxDateTime clockToday = CClock::Now();
    CUtil::ResetTime(clockToday);
    m_RelativeFrom = clockToday - wxDateSpan::Day();
    m_RelativeTo = clockToday + wxDateSpan::Days(2);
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

wxString CTodoListBuilder::CreateTodoString(CalendarComponent* pComponent) const
{
    return CreateTodoString(pComponent, Facts(pComponent));
}

wxString CTodoListBuilder::CreateTodoString(CalendarComponent* pComponent, const TodoTaskFacts& facts) const
{
    wxString text;
    MakeTodoString(pComponent, facts, text);
    return text;
}

void CTodoListBuilder::MakeTodoString(CalendarComponent* pComponent, const TodoTaskFacts& facts, wxString& text) const
{
    text.clear();
    const TextView& brief = facts.briefTextChars;
    const TextView& location = facts.locationChars;
    text.reserve(brief.length + location.length + 32);
    if (m_Options.showTime)
    {
        wxDateTime time;
        if (m_Options.primaryOrder == TODOLIST_SORT_BY_DUE_DATE)
            time = facts.shownEnd;
        else if (m_Options.primaryOrder == TODOLIST_SORT_BY_START_DATE)
            time = facts.shownStart;
        if (time.IsValid() && !facts.shownAllDay)
            text << CUtil::FormatTime(time) << wxS(" ");
    }
    text.append(brief.data, brief.length);
    const wxDateTime& due = facts.due;
    if (text.find(wxS('[')) != wxString::npos)
        CUtil::ReplaceKeywords(text, due);
    if (m_Options.showLocation && location.length != 0)
        text.append(wxS(" (")).append(location.data, location.length).append(wxS(")"));
    if (m_Options.showCalendar)
    {
        wxString names;
        for (CCalendarHandler* handler : pComponent->handlers)
        {
            if (!names.empty())
                names << wxS(", ");
            names << (handler ? handler->GetName() : wxString());
        }
        text << wxS(" [") << names << wxS("]");
    }
    if (m_Options.showDueTime && due.IsValid())
    {
        // The date text names the day only; one per day and build.
        const long long day = facts.dueDay.GetValue().GetValue();
        auto known = m_DueTexts.find(day);
        if (known == m_DueTexts.end())
        {
            wxString dueText = _("[Due %x]");
            const bool relative = !due.IsEarlierThan(m_RelativeFrom) && due.IsEarlierThan(m_RelativeTo);
            dueText.Replace("%x", CUtil::FormatDate(due, relative));
            known = m_DueTexts.emplace(day, dueText).first;
        }
        text << wxS(" ") << known->second;
    }
}

int CTodoListBuilder::PriorityGroup(int priority)
{
    if (priority == 0)
        return 3;
    if (priority <= 4)
        return 0;
    return priority == 5 ? 1 : 2;
}

void CTodoListBuilder::FillSortValue(eTodoListSorting sortOrder, SortableTodoItem& item, bool bPrimary,
                                     TodoSortValue& value) const
{
    wxArrayString list;
    CalendarComponent* task = item.component;
    const TodoTaskFacts& facts = item.facts ? *item.facts : Facts(task);
    // The group value only for the primary order: one variant per value and build, which the
    // entries share (assigning a value to a variant would first ask the old one its type by
    // name).
    auto group = [this, &item, bPrimary](const auto& value) {
        if (bPrimary)
            item.userData = GroupValue(value);
    };
    switch (sortOrder)
    {
    case TODOLIST_SORT_BY_CATEGORY:
    {
        // The non-empty CATEGORIES texts in property order, as the store read them.
        if (const OccurrenceData* filed = task->occurrence.get())
            list = filed->categories;
        else
        {
            wxArrayString categories;
            CUtil::GetAllProperties(task->component, ICAL_CATEGORIES_PROPERTY, categories);
            for (const wxString& category : categories)
                if (!category.empty())
                    list.Add(category);
        }
        group(wxString());
        FirstOfList(value, list, bPrimary);
        break;
    }
    case TODOLIST_SORT_BY_CALENDAR:
        for (CCalendarHandler* handler : task->handlers)
            list.Add(handler ? handler->GetName() : wxString());
        group(wxString());
        FirstOfList(value, list, bPrimary);
        break;
    case TODOLIST_SORT_BY_DUE_DATE:
    case TODOLIST_SORT_BY_START_DATE:
    {
        const bool byDue = sortOrder == TODOLIST_SORT_BY_DUE_DATE;
        value.date = byDue ? facts.due : facts.start;
        group(byDue ? facts.dueDay : facts.startDay);
        break;
    }
    case TODOLIST_SORT_BY_STATUS:
    {
        const icalproperty_status status = facts.status;
        value.number = status == ICAL_STATUS_COMPLETED ? 2
                       : status == ICAL_STATUS_CANCELLED ? 3
                       : status == ICAL_STATUS_INPROCESS ? 1
                                                          : 0;
        group(static_cast<long>(value.number));
        break;
    }
    case TODOLIST_SORT_BY_PRIORITY:
        value.number = PriorityGroup(facts.priority);
        group(static_cast<long>(value.number));
        break;
    case TODOLIST_SORT_BY_LOCATION:
        value.SetFolded(facts.location, m_PlainAscii);
        group(facts.location);
        break;
    case TODOLIST_SORT_CUSTOM:
    {
        // A negative position counts as 0, as its decimal text ("%llu") reads back as too large
        // a number.
        const long long pos = CTaskPosition::GetItemPosition(facts, m_pConfig, facts.uid);
        value.number = pos < 0 ? 0 : pos;
        group(wxVariant());
        break;
    }
    default:
        value.SetFolded(item.text, m_PlainAscii);   // the row text
        group(wxVariant());
        break;
    }
}

void CTodoListBuilder::FirstOfList(TodoSortValue& value, const wxArrayString& list, bool bPrimary) const
{
    // The first level lists the entry once per value (Build); the second compares the first.
    if (!bPrimary && !list.empty())
        value.SetFolded(wxGetTranslation(list[0]), m_PlainAscii);
}

wxString CTodoListBuilder::ListHeaderText(const wxString& value) const
{
    return m_Options.primaryOrder == TODOLIST_SORT_BY_CATEGORY ? wxGetTranslation(value) : value;
}

const CTodoListBuilder::ListValue& CTodoListBuilder::ListValueOf(const wxString& value) const
{
    auto known = m_ListValues.find(value);
    if (known != m_ListValues.end())
        return known->second;
    ListValue made;
    made.group = wxVariant(value);
    made.text = ListHeaderText(value);
    made.sort.SetFolded(made.text, m_PlainAscii);
    made.number = static_cast<unsigned>(c_NoListValue + 1 + m_ListValues.size());
    return m_ListValues.emplace(value, std::move(made)).first->second;
}

const std::vector<const CTodoListBuilder::ListValue*>& CTodoListBuilder::ListValuesOf(
    CalendarComponent* pTask, std::vector<const ListValue*>& own) const
{
    own.clear();
    if (m_Options.primaryOrder == TODOLIST_SORT_BY_CALENDAR)
    {
        for (CCalendarHandler* handler : pTask->handlers)
        {
            auto known = m_HandlerValues.find(handler);
            if (known == m_HandlerValues.end())
                known = m_HandlerValues.emplace(handler, &ListValueOf(handler ? handler->GetName() : wxString())).first;
            own.push_back(known->second);
        }
        return own;
    }
    // The non-empty CATEGORIES texts in property order, as the store read them; the store
    // numbers each list of texts, so the values are looked up once per list.
    if (const OccurrenceData* filed = pTask->occurrence.get())
    {
        const wxArrayString& categories = filed->categories;
        if (categories.empty())
            return own;
        // The store's numbers count up from 1: a table by number, up to a size in proportion
        // to the tasks (a larger number is looked up on its own).
        const size_t number = static_cast<size_t>(filed->categoryClass);
        if (number >= m_CategoryLists.size() && number < 4 * m_Store.GetSortedTodos().size() + 1024)
            m_CategoryLists.resize(number + 1);
        if (number < m_CategoryLists.size())
        {
            std::vector<const ListValue*>& known = m_CategoryLists[number];
            if (known.empty())
                for (const wxString& category : categories)
                    known.push_back(&ListValueOf(category));
            if (known.size() == categories.size())
                return known;
        }
        for (const wxString& category : categories)
            own.push_back(&ListValueOf(category));
        return own;
    }
    wxArrayString categories;
    CUtil::GetAllProperties(pTask->component, ICAL_CATEGORIES_PROPERTY, categories);
    for (const wxString& category : categories)
        if (!category.empty())
            own.push_back(&ListValueOf(category));
    return own;
}

const wxVariant& CTodoListBuilder::GroupValue(const wxString& value) const
{
    auto known = m_TextGroups.find(value);
    if (known == m_TextGroups.end())
        known = m_TextGroups.emplace(value, wxVariant(value)).first;
    return known->second;
}

const wxVariant& CTodoListBuilder::GroupValue(long value) const
{
    auto known = m_NumberGroups.find(value);
    if (known == m_NumberGroups.end())
        known = m_NumberGroups.emplace(value, wxVariant(value)).first;
    return known->second;
}

const wxVariant& CTodoListBuilder::GroupValue(const wxDateTime& value) const
{
    if (!value.IsValid())
    {
        if (m_NoDayGroup.IsNull())
            m_NoDayGroup = wxVariant(value);
        return m_NoDayGroup;
    }
    const long long key = value.GetValue().GetValue();
    auto known = m_DayGroups.find(key);
    if (known == m_DayGroups.end())
        known = m_DayGroups.emplace(key, wxVariant(value)).first;
    return known->second;
}

CTodoListBuilder::TreeKey CTodoListBuilder::MakeTreeKey(const TodoTaskFacts& facts)
{
    TreeKey key;
    key.facts = &facts;
    key.uidHash = facts.uidHash;
    key.parentHash = facts.parentHash;
    key.uid = facts.uidChars;
    key.parent = facts.parentChars;
    return key;
}

void CTodoListBuilder::OrganizeTaskHierarchy(CSortableTodoItemArray& items) const
{
    std::vector<TreeKey> keys(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        keys[i] = MakeTreeKey(items[i]->facts ? *items[i]->facts : Facts(items[i]->component));
    std::vector<size_t> parents;
    Attach(items, ResolveTree(items, keys, parents), nullptr);
}

CTodoListBuilder::TreeShape CTodoListBuilder::ResolveTree(const CSortableTodoItemArray& items,
                                                          const std::vector<TreeKey>& keys,
                                                          std::vector<size_t>& parents) const
{
    // Where each task's fate is decided once for all its entries: a task is listed when its
    // whole RELATED-TO chain is listed and no task on it is collapsed; a task on a cycle of the
    // chain stays at the top level, so the cycle is shown once and never recursed into. Tasks
    // are known by the index of their first entry.
    enum eFate : unsigned char
    {
        FATE_UNKNOWN,
        FATE_VISITING,   // on the chain being walked
        FATE_ROOT,
        FATE_CHILD,
        FATE_GONE,
    };
    const size_t count = items.size();
    const size_t none = static_cast<size_t>(-1);
    // The UIDs of the entries, each numbered by its first entry. The table reads a task's
    // texts only where hashes are equal, mostly for the tasks that are found.
    // Its vectors are kept by the thread from build to build.
    thread_local std::vector<size_t> t_First;
    CBorrowedVector<size_t> borrowedFirst(t_First);
    std::vector<size_t>& first = *borrowedFirst;   // the first entry of the entry's task
    first.resize(count);
    thread_local std::vector<CTextTable::Slot> t_UidSlots;
    CBorrowedVector<CTextTable::Slot> uidSlots(t_UidSlots);
    CTextTable uids(count, *uidSlots);
    for (size_t i = 0; i < count; ++i)
        first[i] = uids.Insert(keys[i].uidHash, keys[i].uid, i);
    // The first entry of the parent, none when the task has no parent; a collapsed parent or
    // one that is not listed: count (a task that is gone).
    thread_local std::vector<size_t> t_ParentEntry;
    CBorrowedVector<size_t> borrowedParentEntry(t_ParentEntry);
    std::vector<size_t>& parentEntry = *borrowedParentEntry;
    parentEntry.assign(count, none);
    const size_t c_Ahead = 8;
    for (size_t i = 0; i < count; ++i)
    {
        if (i + c_Ahead < count && keys[i + c_Ahead].parent.length != 0)
            __builtin_prefetch(keys[i + c_Ahead].parent.data);
        if (keys[i].parent.length == 0)
            continue;
        size_t found = 0;
        parentEntry[i] = !uids.Find(keys[i].parentHash, keys[i].parent, found) ||
                                 (m_Collapsed && IsCollapsed(keys[i].facts->parent))
                             ? count
                             : found;
    }
    thread_local std::vector<eFate> t_Fates;
    CBorrowedVector<eFate> borrowedFates(t_Fates);
    std::vector<eFate>& fates = *borrowedFates;   // by first entry
    fates.assign(count, FATE_UNKNOWN);
    std::vector<size_t> path;
    auto resolve = [&](size_t start) {
        // Walk up until a task whose fate is known, a root, a missing or collapsed parent, or
        // a task already on the path (a cycle); then settle the path from the top down.
        path.clear();
        size_t task = start;
        eFate top = FATE_UNKNOWN;
        for (;;)
        {
            if (fates[task] == FATE_VISITING)
            {
                // Every task from the first visit of this one on is on the cycle.
                auto cycleStart = std::find(path.begin(), path.end(), task);
                for (auto it = cycleStart; it != path.end(); ++it)
                    fates[*it] = FATE_ROOT;
                path.erase(cycleStart, path.end());
                top = FATE_ROOT;
                break;
            }
            if (fates[task] != FATE_UNKNOWN)
            {
                top = fates[task];
                break;
            }
            const size_t parent = parentEntry[task];
            if (parent == none || parent == count)
            {
                fates[task] = top = parent == none ? FATE_ROOT : FATE_GONE;
                break;
            }
            fates[task] = FATE_VISITING;
            path.push_back(task);
            task = parent;
        }
        // path[k]'s parent is path[k + 1], whose fate is now known (top for the last one).
        for (auto it = path.rbegin(); it != path.rend(); ++it)
        {
            if (fates[*it] != FATE_VISITING)
                continue;   // on the cycle
            top = top == FATE_GONE ? FATE_GONE : FATE_CHILD;
            fates[*it] = top;
        }
    };

    TreeShape shape{parents};
    shape.parents.resize(count);
    const bool debug = CLog::IsEnabled(LOG_DEBUG);
    for (size_t i = 0; i < count; ++i)
    {
        if (fates[first[i]] == FATE_UNKNOWN)
            resolve(first[i]);
        const eFate fate = fates[first[i]];
        shape.parents[i] = fate == FATE_CHILD ? parentEntry[i] : (fate == FATE_ROOT ? TreeShape::c_Root : TreeShape::c_Gone);
        if (!debug)
            continue;
        const wxString& uid = keys[i].facts->uid;
        const wxString& parent = keys[i].facts->parent;
        const long long pos = CTaskPosition::GetItemPosition(items[i]->component, m_pConfig, uid);
        if (parent.empty())
            CLog::DebugArgs("Task: %s (%i - %llu) \"%s\" has no parent.", uid, static_cast<int>(i),
                            static_cast<unsigned long long>(pos), items[i]->text);
        else if (IsCollapsed(parent))
            CLog::DebugArgs("Task: %s \"%s\" has collapsed parent %s.", uid, items[i]->text, parent);
        else
        {
            CLog::DebugArgs("Task: %s (%i - %llu) \"%s\" has parent %s.", uid, static_cast<int>(i),
                            static_cast<unsigned long long>(pos), items[i]->text, parent);
            if (fate == FATE_CHILD)
                CLog::DebugArgs("Task at %i was moved to child of item %i", static_cast<int>(i),
                                static_cast<int>(parentEntry[i]));
            else if (fate == FATE_GONE)
                CLog::DebugArgs("The parent for task at %i was not found. It is probably collapsed.",
                                static_cast<int>(i));
            else
                CLog::DebugArgs("Task at %i is its own ancestor and stays at the top level.", static_cast<int>(i));
        }
    }
    return shape;
}

bool CTodoListBuilder::RadixSortLevel(std::vector<LevelPlace>& places)
{
    // Each level's numbers become unsigned ones that order alike and take few digits: the two
    // extremes a level's numbers reach (LLONG_MIN + 1 and LLONG_MAX, which stand for no date)
    // become the lowest and the highest, the others count from the least of the rest.
    unsigned long long tops[2] = {0, 0};
    for (int level = 0; level < 2; ++level)
    {
        long long least = LLONG_MAX;
        long long most = LLONG_MIN;
        for (const LevelPlace& place : places)
        {
            const long long number = level == 0 ? place.primary : place.secondary;
            if (number != LLONG_MIN + 1 && number != LLONG_MAX)
            {
                least = std::min(least, number);
                most = std::max(most, number);
            }
        }
        unsigned long long top = 1;   // no value but the two
        if (least <= most)
        {
            const unsigned long long span = static_cast<unsigned long long>(most) - static_cast<unsigned long long>(least);
            if (span >= (1ull << 62))
                return false;
            top = span + 2;
        }
        for (LevelPlace& place : places)
        {
            long long& number = level == 0 ? place.primary : place.secondary;
            unsigned long long value = number == LLONG_MIN + 1 ? 0
                                       : number == LLONG_MAX   ? top
                                                               : static_cast<unsigned long long>(number) -
                                                                     static_cast<unsigned long long>(least) + 1;
            number = static_cast<long long>(value);
        }
        tops[level] = top;
    }
    // The second level first, then the first, each sort keeping the order of the places its
    // key does not tell apart: the result orders by the first level, then the second, then
    // the places' own order.
    thread_local std::vector<LevelPlace> t_Scratch;
    CBorrowedVector<LevelPlace> scratch(t_Scratch);
    SortByKey(places, *scratch, tops[1], [](const LevelPlace& place) { return place.secondary; });
    SortByKey(places, *scratch, tops[0], [](const LevelPlace& place) { return place.primary; });
    return true;
}

void CTodoListBuilder::SortLevel(std::vector<size_t>& indexes, const COrdinals* const* order,
                                 std::vector<LevelPlace>& places)
{
    if (!order || indexes.size() < 2)
        return;
    using Place = LevelPlace;
    const COrdinals& first = *order[0];
    const COrdinals& second = *order[1];
    if (!first.Ranked() || !second.Ranked())
    {
        SortTextLevel(indexes, order);
        return;
    }
    places.resize(indexes.size());
    for (size_t k = 0; k < indexes.size(); ++k)
        places[k] = {first.Number(indexes[k]), second.Number(indexes[k]), indexes[k]};
    // Equal entries keep their order. A long level in the order of its indexes (as the tree's
    // levels are) sorts on the digits of its numbers, in time linear in its length; the order is
    // the same.
    if (places.size() < c_RadixLevel ||
        !std::is_sorted(places.begin(), places.end(), [](const Place& a, const Place& b) { return a.index < b.index; }) ||
        !RadixSortLevel(places))
        std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
            if (a.primary != b.primary)
                return a.primary < b.primary;
            if (a.secondary != b.secondary)
                return a.secondary < b.secondary;
            return a.index < b.index;
        });
    for (size_t k = 0; k < places.size(); ++k)
        indexes[k] = places[k].index;
}

void CTodoListBuilder::SortTextLevel(std::vector<size_t>& indexes, const COrdinals* const* order)
{
    // Each place holds what decides most comparisons: the numbers of a ranked level, the
    // leading number and first characters of a text, so that a comparison reads the texts
    // themselves (of a level not ranked) only where those tie. Equal entries keep their order.
    struct TextPlace
    {
        long long number[2];
        unsigned long long text[2][2];
        size_t index;
    };
    thread_local std::vector<TextPlace> t_Places;
    CBorrowedVector<TextPlace> borrowed(t_Places);
    std::vector<TextPlace>& places = *borrowed;
    places.resize(indexes.size());
    for (size_t k = 0; k < indexes.size(); ++k)
    {
        TextPlace& place = places[k];
        place.index = indexes[k];
        for (int level = 0; level < 2; ++level)
        {
            if (order[level]->Ranked())
            {
                place.number[level] = order[level]->Number(indexes[k]);
                place.text[level][0] = place.text[level][1] = 0;
            }
            else
                order[level]->TextKey(indexes[k], place.number[level], place.text[level]);
        }
    }
    std::sort(places.begin(), places.end(), [order](const TextPlace& a, const TextPlace& b) {
        for (int level = 0; level < 2; ++level)
        {
            if (a.number[level] != b.number[level])
                return a.number[level] < b.number[level];
            if (a.text[level][0] != b.text[level][0])
                return a.text[level][0] < b.text[level][0];
            if (a.text[level][1] != b.text[level][1])
                return a.text[level][1] < b.text[level][1];
            if (!order[level]->Ranked())
                if (const int byText = order[level]->CompareEntries(a.index, b.index))
                    return byText < 0;
        }
        return a.index < b.index;
    });
    for (size_t k = 0; k < places.size(); ++k)
        indexes[k] = places[k].index;
}

void CTodoListBuilder::Attach(CSortableTodoItemArray& items, const TreeShape& shape, const COrdinals* const* order)
{
    // The entries of each level by their index, in the entries' order: the sub-tasks of all
    // parents one after the other, each parent's from its offset on.
    // Its vectors are kept by the thread from build to build.
    const size_t count = items.size();
    thread_local std::vector<size_t> t_Roots;
    CBorrowedVector<size_t> borrowedRoots(t_Roots);
    std::vector<size_t>& roots = *borrowedRoots;
    roots.clear();
    thread_local std::vector<unsigned> t_Offsets;
    CBorrowedVector<unsigned> borrowedOffsets(t_Offsets);
    std::vector<unsigned>& offsets = *borrowedOffsets;
    offsets.assign(count + 1, 0);
    for (size_t i = 0; i < count; ++i)
    {
        const size_t parent = shape.parents[i];
        if (parent == TreeShape::c_Root)
            roots.push_back(i);
        else if (parent != TreeShape::c_Gone)
            ++offsets[parent + 1];
    }
    for (size_t i = 0; i < count; ++i)
        offsets[i + 1] += offsets[i];
    thread_local std::vector<size_t> t_Children;
    CBorrowedVector<size_t> borrowedChildren(t_Children);
    std::vector<size_t>& children = *borrowedChildren;
    children.resize(offsets[count]);
    {
        thread_local std::vector<unsigned> t_Next;
        CBorrowedVector<unsigned> borrowedNext(t_Next);
        std::vector<unsigned>& next = *borrowedNext;
        next.assign(offsets.begin(), offsets.end() - 1);
        for (size_t i = 0; i < count; ++i)
        {
            const size_t parent = shape.parents[i];
            if (parent != TreeShape::c_Root && parent != TreeShape::c_Gone)
                children[next[parent]++] = i;
        }
    }
    // Each parent's sub-tasks, sorted, hang under it. A parent's own place is settled on its
    // level, so the order of hanging does not matter (a parent may hang under its own parent
    // before its sub-tasks hang under it): the entries are known by their addresses.
    thread_local std::vector<SortableTodoItem*> t_Entries;
    CBorrowedVector<SortableTodoItem*> borrowedEntries(t_Entries);
    std::vector<SortableTodoItem*>& entries = *borrowedEntries;
    entries.resize(count);
    for (size_t i = 0; i < count; ++i)
        entries[i] = items[i].get();
    std::vector<size_t> level;
    thread_local std::vector<LevelPlace> t_Places;
    CBorrowedVector<LevelPlace> borrowedPlaces(t_Places);
    std::vector<LevelPlace>& places = *borrowedPlaces;
    for (size_t parent = 0; parent < count; ++parent)
    {
        if (offsets[parent] == offsets[parent + 1])
            continue;
        level.assign(children.begin() + offsets[parent], children.begin() + offsets[parent + 1]);
        SortLevel(level, order, places);
        SortableTodoItem* target = entries[parent];
        target->children.reserve(target->children.size() + level.size());
        for (size_t child : level)
        {
            items[child]->parent = target;
            target->children.push_back(std::move(items[child]));
        }
    }
    SortLevel(roots, order, places);
    thread_local CSortableTodoItemArray t_Top;
    CBorrowedVector<std::unique_ptr<SortableTodoItem>> borrowedTop(t_Top);
    CSortableTodoItemArray& top = *borrowedTop;
    top.clear();
    top.reserve(roots.size());
    for (size_t root : roots)
        top.push_back(std::move(items[root]));
    items.swap(top);
    top.clear();   // the entries not listed are freed with the rest
}

bool CTodoListBuilder::HasHeaders(eTodoListSorting sortOrder)
{
    switch (sortOrder)
    {
    case TODOLIST_SORT_BY_CATEGORY:
    case TODOLIST_SORT_BY_CALENDAR:
    case TODOLIST_SORT_BY_LOCATION:
    case TODOLIST_SORT_BY_DUE_DATE:
    case TODOLIST_SORT_BY_START_DATE:
    case TODOLIST_SORT_BY_STATUS:
    case TODOLIST_SORT_BY_PRIORITY:
        return true;
    default:
        return false;
    }
}

CTodoListBuilder::HeaderTexts CTodoListBuilder::MakeHeaderTexts(eTodoListSorting sortOrder) const
{
    HeaderTexts texts;
    texts.order = sortOrder;
    wxString* fixed = texts.fixed;
    switch (sortOrder)
    {
    case TODOLIST_SORT_BY_CATEGORY:
        fixed[0] = _("No category");
        break;
    case TODOLIST_SORT_BY_DUE_DATE:
        fixed[0] = _("No due date");
        break;
    case TODOLIST_SORT_BY_START_DATE:
        fixed[0] = _("No start date");
        break;
    case TODOLIST_SORT_BY_STATUS:
        fixed[0] = _("Needs Action");
        fixed[1] = _("In Progress");
        fixed[2] = _("Completed");
        fixed[3] = _("Cancelled");
        fixed[4] = _("None");
        break;
    case TODOLIST_SORT_BY_PRIORITY:
        fixed[0] = _("High Priority");
        fixed[1] = _("Medium Priority");
        fixed[2] = _("Low Priority");
        fixed[3] = fixed[4] = _("No Priority");
        break;
    case TODOLIST_SORT_BY_LOCATION:
        fixed[0] = _("No location");
        break;
    default:
        break;
    }
    texts.dayOnly = !m_DateHeader || !FormatShowsTime(m_Options.headerFormat);
    return texts;
}

void CTodoListBuilder::NameHeader(HeaderTexts& texts, SortableTodoItem& item, const wxString* value) const
{
    const eTodoListSorting sortOrder = texts.order;
    wxString& header = item.header;
    switch (sortOrder)
    {
    case TODOLIST_SORT_BY_CATEGORY:
    case TODOLIST_SORT_BY_LOCATION:
    case TODOLIST_SORT_BY_CALENDAR:
    {
        // The value as the header shows it; an entry without one is under the fixed header
        // (by calendar every entry has one).
        wxString read;
        if (!value)
        {
            if (sortOrder == TODOLIST_SORT_BY_LOCATION)
                read = (item.facts ? *item.facts : Facts(item.component)).location;
            else if (item.userData.GetType() == wxS("string") && !item.userData.GetString().empty())
                read = ListHeaderText(item.userData.GetString());
            value = &read;
        }
        if (!value->empty() || sortOrder == TODOLIST_SORT_BY_CALENDAR)
            header = *value;
        else
            header = texts.fixed[0];
        break;
    }
    case TODOLIST_SORT_BY_DUE_DATE:
    case TODOLIST_SORT_BY_START_DATE:
    {
        const wxDateTime& date = item.primary.date;
        if (!date.IsValid())
        {
            header = texts.fixed[0];
            break;
        }
        if (!texts.dayOnly)
        {
            header = m_DateHeader(date);
            break;
        }
        wxDateTime day;
        if (item.facts && date == (sortOrder == TODOLIST_SORT_BY_DUE_DATE ? item.facts->due : item.facts->start))
            day = sortOrder == TODOLIST_SORT_BY_DUE_DATE ? item.facts->dueDay : item.facts->startDay;
        else
            CUtil::ResetTime(day = date);
        auto known = texts.days.find(day.GetValue().GetValue());
        if (known == texts.days.end())
        {
            const wxString text = m_DateHeader ? m_DateHeader(date) : date.FormatDate();
            known = texts.days.emplace(day.GetValue().GetValue(), text).first;
        }
        header = known->second;
        break;
    }
    case TODOLIST_SORT_BY_STATUS:
    case TODOLIST_SORT_BY_PRIORITY:
        header = item.primary.number >= 0 && item.primary.number <= 3 ? texts.fixed[item.primary.number] : texts.fixed[4];
        break;
    default:
        header.clear();
        break;
    }
}

void CTodoListBuilder::CreateHeaderLabels(eTodoListSorting sortOrder, CSortableTodoItemArray& items) const
{
    HeaderTexts texts = MakeHeaderTexts(sortOrder);
    for (auto& item : items)
        NameHeader(texts, *item, nullptr);
}

// ---- Sorting ---------------------------------------------------------------------------

CTodoListBuilder::COrdinals::COrdinals(eTodoListSorting order, bool bPrimary, bool bEmptyAtTop, bool bReverse,
                                       size_t expected)
    : m_Primary(bPrimary), m_EmptyAtTop(bEmptyAtTop), m_Reverse(bReverse), m_Values(ValuesRoom(bPrimary)),
      m_Texts(TextsRoom(bPrimary)), m_Table(0)
{
    m_Values->clear();
    m_Texts->clear();
    m_Date = order == TODOLIST_SORT_BY_DUE_DATE || order == TODOLIST_SORT_BY_START_DATE;
    m_Text = !m_Date && order != TODOLIST_SORT_BY_STATUS && order != TODOLIST_SORT_BY_PRIORITY &&
             order != TODOLIST_SORT_CUSTOM;
    // Row texts are nearly all distinct: each entry stands for itself, equal ones share a rank.
    m_Distinct = m_Text && order == TODOLIST_SORT_ALPHABETICALLY;
    m_Numbered = m_Text && bPrimary && !m_Distinct;
    m_Values->reserve(expected);
    if (m_Distinct)
        m_Texts->reserve(expected);
}

std::vector<long long>& CTodoListBuilder::COrdinals::ValuesRoom(bool bPrimary)
{
    thread_local std::vector<long long> t_Rooms[2];
    return t_Rooms[bPrimary ? 0 : 1];
}

std::vector<CTodoListBuilder::COrdinals::Key>& CTodoListBuilder::COrdinals::TextsRoom(bool bPrimary)
{
    thread_local std::vector<Key> t_Rooms[2];
    return t_Rooms[bPrimary ? 0 : 1];
}

void CTodoListBuilder::COrdinals::Add(const SortableTodoItem& item)
{
    const TodoSortValue& value = m_Primary ? item.primary : item.secondary;
    if (m_Date)
    {
        // By the moment, the empty ones at the end they sort to (before reversing).
        const wxDateTime& date = value.date;
        m_Values->push_back(date.IsValid()
                               ? std::clamp<long long>(date.GetValue().GetValue(), LLONG_MIN + 2, LLONG_MAX - 1)
                               : (m_EmptyAtTop ? LLONG_MIN + 1 : LLONG_MAX));
        return;
    }
    if (!m_Text)
    {
        m_Values->push_back(std::max(value.number, LLONG_MIN + 1));   // so that it can be negated
        return;
    }
    // A text by the id of its value: where the build numbered the values
    // (SortableTodoItem::primaryNumber) the number tells it, else the text itself.
    size_t id = m_Texts->size();
    const size_t number = item.primaryNumber;
    const size_t none = static_cast<size_t>(-1);
    if (m_Numbered && number != 0 && number < (size_t{1} << 20))
    {
        if (number >= m_ByNumber.size())
            m_ByNumber.resize(number + 1, none);
        if (m_ByNumber[number] != none)
            id = m_ByNumber[number];
        else
            m_ByNumber[number] = id;
    }
    else if (!m_Distinct)
        id = m_Table.Insert(std::hash<wxString>()(value.folded), TextRef::Of(value.folded), id);
    m_Values->push_back(static_cast<long long>(id));
    if (id != m_Texts->size())
        return;
    Key key;
    key.number = value.number;
    key.empty = value.folded.empty();
    key.folded = &value.folded;
    const TextPrefix prefix = MakeTextPrefix(value.folded);
    key.textStart = prefix.high;
    key.textNext = prefix.low;
    m_Texts->push_back(key);
}

int CTodoListBuilder::COrdinals::Compare(const Key& a, const Key& b, bool bEmptyAtTop)
{
    if (a.number != b.number)
        return a.number < b.number ? -1 : 1;
    if (a.empty || b.empty)
    {
        // Empty texts go last, or first with bEmptyAtTop.
        if (a.empty == b.empty)
            return 0;
        const int emptyFirst = a.empty ? -1 : 1;
        return bEmptyAtTop ? emptyFirst : -emptyFirst;
    }
    if (a.textStart != b.textStart)
        return a.textStart < b.textStart ? -1 : 1;
    if (a.textNext != b.textNext)
        return a.textNext < b.textNext ? -1 : 1;
    const int byText = a.folded->compare(*b.folded);
    return byText < 0 ? -1 : (byText > 0 ? 1 : 0);
}

void CTodoListBuilder::COrdinals::Finish()
{
    std::vector<long long>& ordinals = *m_Values;
    const std::vector<Key>& texts = *m_Texts;
    if (m_Distinct)
    {
        // Nearly every entry has a text of its own: ranking them all would sort the texts of
        // every level together, while each level needs only its own compared.
        m_Ranked = false;
        return;
    }
    if (m_Text)
    {
        // The texts by their rank among the distinct values.
        std::vector<size_t> sorted(texts.size());
        for (size_t id = 0; id < sorted.size(); ++id)
            sorted[id] = id;
        const bool emptyAtTop = m_EmptyAtTop;
        std::sort(sorted.begin(), sorted.end(), [&texts, emptyAtTop](size_t a, size_t b) {
            return Compare(texts[a], texts[b], emptyAtTop) < 0;
        });
        std::vector<long long> rank(texts.size());
        long long current = 0;
        for (size_t position = 0; position < sorted.size(); ++position)
        {
            if (position > 0 && Compare(texts[sorted[position - 1]], texts[sorted[position]], emptyAtTop) != 0)
                ++current;
            rank[sorted[position]] = current;
        }
        for (long long& ordinal : ordinals)
            ordinal = rank[static_cast<size_t>(ordinal)];
    }
    if (m_Reverse)
        for (long long& ordinal : ordinals)
            ordinal = -ordinal;
    m_Ranked = true;
}

int CTodoListBuilder::COrdinals::CompareEntries(size_t a, size_t b) const
{
    const std::vector<Key>& texts = *m_Texts;
    const std::vector<long long>& values = *m_Values;
    const int order = Compare(texts[static_cast<size_t>(values[a])], texts[static_cast<size_t>(values[b])], m_EmptyAtTop);
    return m_Reverse ? -order : order;
}

void CTodoListBuilder::COrdinals::TextKey(size_t index, long long& number, unsigned long long (&text)[2]) const
{
    // As Compare orders: the leading number, then an empty text before or after the others
    // (whose first character makes their prefix at least 1 << 56), then the prefix; reversed,
    // every part is turned over.
    const Key& key = (*m_Texts)[static_cast<size_t>((*m_Values)[index])];
    number = std::max(key.number, LLONG_MIN + 1);
    const unsigned long long empty = m_EmptyAtTop ? 0 : ~0ull;
    text[0] = key.empty ? empty : key.textStart;
    text[1] = key.empty ? empty : key.textNext;
    if (m_Reverse)
    {
        number = -number;
        text[0] = ~text[0];
        text[1] = ~text[1];
    }
}

void CTodoListBuilder::SortArray(CSortableTodoItemArray& items)
{
    for (auto& item : items)
        if (!item->children.empty())
            SortArray(item->children);
    // A level whose entries share their orders and flags (a build's do) sorts on one number
    // per order and entry, a mixed one with the entries' own comparison; the order is the
    // same, equal entries keeping theirs.
    const SortableTodoItem* model = items.empty() ? nullptr : items.front().get();
    const bool shared = model && std::all_of(items.begin(), items.end(), [model](const auto& item) {
        return item->primaryOrder == model->primaryOrder && item->secondaryOrder == model->secondaryOrder &&
               item->bReversePrimary == model->bReversePrimary &&
               item->bReverseSecondary == model->bReverseSecondary && item->bEmptyAtTop == model->bEmptyAtTop;
    });
    if (!shared)
    {
        std::stable_sort(items.begin(), items.end(),
                         [](const std::unique_ptr<SortableTodoItem>& a, const std::unique_ptr<SortableTodoItem>& b) {
                             return SortSortableTodoItem(*a, *b) < 0;
                         });
        return;
    }
    COrdinals primary(model->primaryOrder, true, model->bEmptyAtTop, model->bReversePrimary, items.size());
    COrdinals secondary(model->secondaryOrder, false, model->bEmptyAtTop, model->bReverseSecondary, items.size());
    for (const auto& item : items)
    {
        primary.Add(*item);
        secondary.Add(*item);
    }
    primary.Finish();
    secondary.Finish();
    std::vector<size_t> indexes(items.size());
    for (size_t i = 0; i < indexes.size(); ++i)
        indexes[i] = i;
    const COrdinals* order[2] = {&primary, &secondary};
    std::vector<LevelPlace> places;
    SortLevel(indexes, order, places);
    CSortableTodoItemArray sorted;
    sorted.reserve(items.size());
    for (size_t index : indexes)
        sorted.push_back(std::move(items[index]));
    items = std::move(sorted);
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

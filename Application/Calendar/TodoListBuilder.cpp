#include "Application/Calendar/TodoListBuilder.h"

#include <algorithm>
#include <unordered_map>

#include <wx/intl.h>

#include "Application/Calendar/TaskPosition.h"
#include "Application/Core/Log.h"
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
    // Equal orders would sort twice by the same value: the second level then goes by the text.
    if (m_Options.secondaryOrder == m_Options.primaryOrder)
        m_Options.secondaryOrder = TODOLIST_SORT_ALPHABETICALLY;
    // Which tasks have sub-tasks, once for the whole build (asking the store per row would walk
    // every task for every row).
    for (CalendarComponent* todo : m_Store.GetSortedTodos())
    {
        if (!todo || !todo->component)
            continue;
        const wxString parent = ParentOf(todo->component);
        if (!parent.empty())
            m_Parents.insert(parent);
    }
}

wxString CTodoListBuilder::ParentOf(icalcomponent* pIcalComponent)
{
    wxString parent;
    if (!pIcalComponent || !CUtil::GetProperty(pIcalComponent, ICAL_RELATEDTO_PROPERTY, parent))
        parent.clear();
    return parent;
}

const TodoTaskFacts& CTodoListBuilder::Facts(CalendarComponent* pComponent) const
{
    auto found = m_Facts.find(pComponent);
    if (found != m_Facts.end())
        return found->second;
    TodoTaskFacts& facts = m_Facts[pComponent];
    icalcomponent* ical = pComponent->component;
    facts.zone = CTimeConverter::FindTimeZone(pComponent);
    facts.status = CCalendarManager::GetComponentStatus(pComponent);
    facts.due = CCalendarManager::CalculateDueTime(ical, facts.zone);
    facts.allDay = CTimeConverter::IsAllDay(ical);
    // One walk over the properties for the plain values.
    bool hasUid = false, hasParent = false, hasPriority = false, hasLocation = false;
    for (icalproperty* property = icalcomponent_get_first_property(ical, ICAL_ANY_PROPERTY); property;
         property = icalcomponent_get_next_property(ical, ICAL_ANY_PROPERTY))
    {
        switch (icalproperty_isa(property))
        {
        case ICAL_UID_PROPERTY:
            if (!hasUid)
                facts.uid = CUtil::ConvertString(icalproperty_get_uid(property));
            hasUid = true;
            break;
        case ICAL_RELATEDTO_PROPERTY:
            if (!hasParent)
                facts.parent = CUtil::ConvertString(icalproperty_get_relatedto(property));
            hasParent = true;
            break;
        case ICAL_PRIORITY_PROPERTY:
            if (!hasPriority && icalproperty_get_value(property))
                facts.priority = icalproperty_get_priority(property);
            hasPriority = true;
            break;
        case ICAL_LOCATION_PROPERTY:
            if (!hasLocation)
                facts.location = CUtil::ConvertString(icalproperty_get_location(property));
            hasLocation = true;
            break;
        default:
            break;
        }
    }
    return facts;
}

void CTodoListBuilder::Build(CSortableTodoItemArray& items)
{
    items.clear();
    ComponentFilter filter = m_Options.MakeFilter();
    CComponentArray tasks;
    m_Store.GetComponent(tasks, wxDateTime(), COMPONENT_QUERY_TODOS, &filter);

    if (m_Options.showComingTasks > 0)
    {
        wxDateTime limit = m_Today;
        CUtil::AddDays(limit, m_Options.showComingTasks);
        tasks.erase(std::remove_if(tasks.begin(), tasks.end(),
                                   [&](CalendarComponent* task) {
                                       const wxDateTime start = CCalendarManager::CalculateTaskStartTime(task, m_Now);
                                       if (start.IsValid())
                                           return !start.IsEarlierThan(limit);
                                       const wxDateTime& due = Facts(task).due;
                                       return due.IsValid() && !due.IsEarlierThan(limit);
                                   }),
                    tasks.end());
    }

    const bool listed = m_Options.primaryOrder == TODOLIST_SORT_BY_CATEGORY ||
                        m_Options.primaryOrder == TODOLIST_SORT_BY_CALENDAR;
    items.reserve(tasks.size());
    m_Facts.reserve(tasks.size());
    for (CalendarComponent* task : tasks)
    {
        const icalproperty_status status = Facts(task).status;
        if (m_Options.hideCompleted && status == ICAL_STATUS_COMPLETED)
            continue;
        if (m_Options.hideCanceled && status == ICAL_STATUS_CANCELLED)
            continue;
        if (m_Options.hideComing)
        {
            wxDateTime start = CCalendarManager::CalculateTaskStartTime(task, m_Now);
            if (start.IsValid() && CUtil::ResetTime(start).IsLaterThan(m_Today))
                continue;
        }

        auto entry = std::make_unique<SortableTodoItem>();
        entry->component = task;
        entry->text = CreateTodoString(task);
        entry->primaryOrder = m_Options.primaryOrder;
        entry->secondaryOrder = m_Options.secondaryOrder;
        entry->bReversePrimary = m_Options.reversePrimary;
        entry->bReverseSecondary = m_Options.reverseSecondary;
        entry->bEmptyAtTop = m_Options.emptyAtTop;
        entry->primary = GetSortValue(m_Options.primaryOrder, *entry, true);
        entry->secondary = GetSortValue(m_Options.secondaryOrder, *entry, false);

        if (!entry->secondary.list.empty())
            entry->secondary.SetText(wxGetTranslation(entry->secondary.list[0]));

        if (listed && !entry->primary.list.empty())
        {
            const wxArrayString values = entry->primary.list;
            const bool translate = m_Options.primaryOrder == TODOLIST_SORT_BY_CATEGORY;
            auto place = [&](SortableTodoItem& target, const wxString& value) {
                target.userData = value;
                target.primary.SetText(translate ? wxGetTranslation(value) : value);
            };
            for (size_t i = 1; i < values.size(); ++i)
            {
                std::unique_ptr<SortableTodoItem> copy = entry->CopyFlat();
                place(*copy, values[i]);
                items.push_back(std::move(copy));
            }
            place(*entry, values[0]);
        }
        items.push_back(std::move(entry));
    }

    OrganizeTaskHierarchy(items);
    CreateHeaderLabels(m_Options.primaryOrder, items);
    SortArray(items);
}

wxString CTodoListBuilder::CreateTodoString(CalendarComponent* pComponent) const
{
    icalcomponent* ical = pComponent->component;
    wxString text;
    if (m_Options.showTime)
    {
        wxDateTime start, end;
        bool allDay = false;
        CTimeConverter::GetStartAndEndTimes(pComponent, start, end, allDay, false);
        wxDateTime time;
        if (m_Options.primaryOrder == TODOLIST_SORT_BY_DUE_DATE)
            time = end;
        else if (m_Options.primaryOrder == TODOLIST_SORT_BY_START_DATE)
            time = start;
        if (time.IsValid() && !allDay)
            text << CUtil::FormatTime(time) << wxS(" ");
    }
    text << CUtil::GetBriefText(ical, false, false);
    const TodoTaskFacts& facts = Facts(pComponent);
    const wxDateTime& due = facts.due;
    if (text.find(wxS('[')) != wxString::npos)
        CUtil::ReplaceKeywords(text, due);
    if (m_Options.showLocation && !facts.location.empty())
        text << wxS(" (") << facts.location << wxS(")");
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
        const long day = due.GetYear() * 10000L + (due.GetMonth() + 1) * 100L + due.GetDay();
        auto known = m_DueTexts.find(day);
        if (known == m_DueTexts.end())
        {
            wxString dueText = _("[Due %x]");
            dueText.Replace("%x", CUtil::FormatDate(due, true));
            known = m_DueTexts.emplace(day, dueText).first;
        }
        text << wxS(" ") << known->second;
    }
    return text;
}

int CTodoListBuilder::PriorityGroup(int priority)
{
    if (priority == 0)
        return 3;
    if (priority <= 4)
        return 0;
    return priority == 5 ? 1 : 2;
}

TodoSortValue CTodoListBuilder::GetSortValue(eTodoListSorting sortOrder, SortableTodoItem& item, bool bPrimary) const
{
    TodoSortValue value;
    CalendarComponent* task = item.component;
    icalcomponent* ical = task->component;
    wxVariant group;
    switch (sortOrder)
    {
    case TODOLIST_SORT_BY_CATEGORY:
    {
        wxArrayString categories;
        CUtil::GetAllProperties(ical, ICAL_CATEGORIES_PROPERTY, categories);
        for (const wxString& category : categories)
            if (!category.empty())
                value.list.Add(category);
        group = wxString();
        break;
    }
    case TODOLIST_SORT_BY_CALENDAR:
        for (CCalendarHandler* handler : task->handlers)
            value.list.Add(handler ? handler->GetName() : wxString());
        group = wxString();
        break;
    case TODOLIST_SORT_BY_DUE_DATE:
    case TODOLIST_SORT_BY_START_DATE:
    {
        value.date = sortOrder == TODOLIST_SORT_BY_DUE_DATE ? Facts(task).due
                                                            : CCalendarManager::CalculateTaskStartTime(task, m_Now);
        wxDateTime day = value.date;
        if (day.IsValid())
            CUtil::ResetTime(day);
        group = day;
        break;
    }
    case TODOLIST_SORT_BY_STATUS:
    {
        const icalproperty_status status = Facts(task).status;
        value.number = status == ICAL_STATUS_COMPLETED ? 2
                       : status == ICAL_STATUS_CANCELLED ? 3
                       : status == ICAL_STATUS_INPROCESS ? 1
                                                          : 0;
        group = static_cast<long>(value.number);
        break;
    }
    case TODOLIST_SORT_BY_PRIORITY:
        value.number = PriorityGroup(Facts(task).priority);
        group = static_cast<long>(value.number);
        break;
    case TODOLIST_SORT_BY_LOCATION:
        value.SetText(Facts(task).location);
        group = Facts(task).location;
        break;
    case TODOLIST_SORT_CUSTOM:
    {
        // The position goes through its decimal text, as the order has always compared it: a
        // negative position reads back as too large a number, which counts as 0.
        const long long pos = CTaskPosition::GetItemPosition(task, m_pConfig, Facts(task).uid);
        value.text = wxString::Format("%llu", static_cast<unsigned long long>(pos));
        value.number = pos < 0 ? 0 : pos;
        group = wxVariant();
        break;
    }
    default:
        value.SetText(item.text);
        group = wxVariant();
        break;
    }
    if (bPrimary)
        item.userData = group;
    return value;
}

void CTodoListBuilder::OrganizeTaskHierarchy(CSortableTodoItemArray& items) const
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
    std::unordered_map<wxString, size_t> firstEntry;   // UID -> index of its first entry
    firstEntry.reserve(count);
    std::vector<const TodoTaskFacts*> facts(count);
    std::vector<size_t> first(count);     // the first entry of the entry's task
    for (size_t i = 0; i < count; ++i)
    {
        facts[i] = &Facts(items[i]->component);
        first[i] = firstEntry.emplace(facts[i]->uid, i).first->second;
    }
    // The first entry of the parent, none when the task has no parent; a collapsed parent or
    // one that is not listed: count (a task that is gone).
    std::vector<size_t> parentEntry(count, none);
    for (size_t i = 0; i < count; ++i)
    {
        const wxString& parent = facts[i]->parent;
        if (parent.empty())
            continue;
        auto found = firstEntry.find(parent);
        parentEntry[i] = found == firstEntry.end() || IsCollapsed(parent) ? count : found->second;
    }
    std::vector<eFate> fates(count, FATE_UNKNOWN);   // by first entry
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

    const bool debug = CLog::IsEnabled(LOG_DEBUG);
    for (size_t i = 0; i < count; ++i)
    {
        if (fates[first[i]] == FATE_UNKNOWN)
            resolve(first[i]);
        if (!debug)
            continue;
        const eFate fate = fates[first[i]];
        const wxString& uid = facts[i]->uid;
        const wxString& parent = facts[i]->parent;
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
    // Attach in array order, so each parent's children keep the order of the entries.
    std::vector<SortableTodoItem*> entries(count);
    for (size_t i = 0; i < count; ++i)
        entries[i] = items[i].get();
    CSortableTodoItemArray roots;
    roots.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        const eFate fate = fates[first[i]];
        if (fate == FATE_ROOT)
            roots.push_back(std::move(items[i]));
        else if (fate == FATE_CHILD)
        {
            SortableTodoItem* parent = entries[parentEntry[i]];
            items[i]->parent = parent;
            parent->children.push_back(std::move(items[i]));
        }
        // FATE_GONE: freed with items below.
    }
    items = std::move(roots);
}

void CTodoListBuilder::CreateHeaderLabels(eTodoListSorting sortOrder, CSortableTodoItemArray& items) const
{
    for (auto& item : items)
    {
        wxString header;
        switch (sortOrder)
        {
        case TODOLIST_SORT_BY_CATEGORY:
            header = item->primary.text.empty() ? _("No category") : item->primary.text;
            break;
        case TODOLIST_SORT_BY_DUE_DATE:
        case TODOLIST_SORT_BY_START_DATE:
            if (item->primary.date.IsValid())
                header = m_DateHeader ? m_DateHeader(item->primary.date)
                                      : item->primary.date.FormatDate();
            else
                header = sortOrder == TODOLIST_SORT_BY_DUE_DATE ? _("No due date") : _("No start date");
            break;
        case TODOLIST_SORT_BY_STATUS:
            switch (item->primary.number)
            {
            case 0: header = _("Needs Action"); break;
            case 1: header = _("In Progress"); break;
            case 2: header = _("Completed"); break;
            case 3: header = _("Cancelled"); break;
            default: header = _("None"); break;
            }
            break;
        case TODOLIST_SORT_BY_PRIORITY:
            switch (item->primary.number)
            {
            case 0: header = _("High Priority"); break;
            case 1: header = _("Medium Priority"); break;
            case 2: header = _("Low Priority"); break;
            default: header = _("No Priority"); break;
            }
            break;
        case TODOLIST_SORT_BY_LOCATION:
            header = item->primary.text.empty() ? _("No location") : item->primary.text;
            break;
        case TODOLIST_SORT_BY_CALENDAR:
            header = item->primary.text;
            break;
        default:
            break;
        }
        item->header = header;
    }
}

void CTodoListBuilder::SortArray(CSortableTodoItemArray& items)
{
    std::stable_sort(items.begin(), items.end(),
                     [](const std::unique_ptr<SortableTodoItem>& a, const std::unique_ptr<SortableTodoItem>& b) {
                         return SortSortableTodoItem(*a, *b) < 0;
                     });
    for (auto& item : items)
        SortArray(item->children);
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
    TodoTaskFacts facts;
    icalcomponent* ical = pComponent->component;
    facts.status = CCalendarManager::GetComponentStatus(pComponent);
    facts.due = CCalendarManager::CalculateDueTime(ical, CTimeConverter::FindTimeZone(pComponent));
    facts.allDay = CTimeConverter::IsAllDay(ical);
    if (!CUtil::GetProperty(ical, ICAL_PRIORITY_PROPERTY, facts.priority))
        facts.priority = 0;
    return ChooseRowKind(facts, state, now, hasTemplate, due, bOverdue);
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

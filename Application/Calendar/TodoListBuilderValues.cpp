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

// ---- Texts, sort values and headers ----------------------------------------------------

namespace
{
// Whether a date header format shows more than the day: a time conversion of the date's
// format (the list's own %HF, %HS and %HE are day names).
bool FormatShowsTime(const wxString& format)
{
    // The list's own names are blanked out first, since %HF would otherwise read as the hour
    // conversion %H. %% goes too, so that %%H counts as a literal percent sign and a letter. "%HF
    // %d" thus gives false, "%d %H:%M" gives true.
    wxString rest = format;
    for (const char* own : {"%%", "%HF", "%HS", "%HE"})
        rest.Replace(own, " ");
    // E and O count as time whatever follows them, so %Ex gives true as well. That errs on the
    // slower side: NameHeader then formats the header per entry instead of per day.
    static const wxString timeConversions = "HIklMSpPrRTXcszZEO";   // E and O modify the next one
    // The length is unsigned, so the bound is written as i + 1 < length: an empty format skips the
    // loop, where length - 1 would wrap around. A lone % at the end is not a conversion.
    for (size_t i = 0; i + 1 < rest.length(); ++i)
        if (rest[i] == wxS('%') && timeConversions.find(rest[i + 1]) != wxString::npos)
            return true;
    return false;
}
}   // namespace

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

wxString CTodoListBuilder::CreateShownTodoString(CalendarComponent* pComponent, const TodoTaskFacts& facts) const
{
    wxString text;
    MakeTodoString(pComponent, facts, text, true);
    return text;
}

// Builds the row in a fixed order: time, summary, location, calendar names, due date. With
// bIsolated the summary, the location and the calendar names pass through AppendIsolated, while
// the brackets and separators stay outside it. The old content of text is discarded, so a caller
// can reuse one string for many rows.
void CTodoListBuilder::MakeTodoString(CalendarComponent* pComponent, const TodoTaskFacts& facts, wxString& text,
                                      bool bIsolated) const
{
    text.clear();
    const TextView& brief = facts.briefTextChars;
    const TextView& location = facts.locationChars;
    text.reserve(brief.length + location.length + (bIsolated ? 48 : 32));
    if (m_Options.showTime)
    {
        // The time stays invalid unless the list is ordered first by due or start date, so other
        // orders get no time prefix even with showTime on. All-day tasks get none either.
        wxDateTime time;
        if (m_Options.primaryOrder == TODOLIST_SORT_BY_DUE_DATE)
            time = facts.shownEnd;
        else if (m_Options.primaryOrder == TODOLIST_SORT_BY_START_DATE)
            time = facts.shownStart;
        if (time.IsValid() && !facts.shownAllDay)
            text << CUtil::FormatTime(time) << wxS(" ");
    }
    if (bIsolated)
        CUtil::AppendIsolated(text, brief.data, brief.length);
    else
        text.append(brief.data, brief.length);
    const wxDateTime& due = facts.due;
    // Keywords are replaced before the location and calendar names are appended, so brackets in
    // those are left as they are. The search for '[' spares most rows without keywords the call.
    // The due date may be invalid here.
    if (text.find(wxS('[')) != wxString::npos)
        CUtil::ReplaceKeywords(text, due);
    if (m_Options.showLocation && location.length != 0)
    {
        text.append(wxS(" ("));
        if (bIsolated)
            CUtil::AppendIsolated(text, location.data, location.length);
        else
            text.append(location.data, location.length);
        text.append(wxS(")"));
    }
    if (m_Options.showCalendar)
    {
        wxString names;
        for (CCalendarHandler* handler : pComponent->handlers)
        {
            if (!names.empty())
                names << wxS(", ");
            const wxString name = handler ? handler->GetName() : wxString();
            if (bIsolated)
                CUtil::AppendIsolated(names, name.wx_str(), name.length());
            else
                names << name;
        }
        text << wxS(" [") << names << wxS("]");
    }
    if (m_Options.showDueTime && due.IsValid())
    {
        // The date text names the day only, in the one date form of the settings (never "today"
        // or "tomorrow" beside dates of other days); one per day and build.
        const long long day = facts.dueDay.GetValue().GetValue();
        // The key is the day's value in milliseconds, so tasks due at 09:00 and 17:00 on one day
        // share a text. A valid due date must come with a valid dueDay, whose value is read for
        // the key.
        auto known = m_DueTexts.find(day);
        if (known == m_DueTexts.end())
        {
            // The %x is a placeholder in the translated text, so a translation has to keep it for
            // the date to appear.
            wxString dueText = _("[Due %x]");
            dueText.Replace("%x", CUtil::FormatDate(due, false));
            known = m_DueTexts.emplace(day, dueText).first;
        }
        text << wxS(" ") << known->second;
    }
}

// Maps a priority to its sort position, which is also the index of its header in MakeHeaderTexts:
// 1 to 4 give 0, 5 gives 1, above 5 gives 2. Zero means no priority and must be tested first, or
// it would land in the high group instead of the last one.
int CTodoListBuilder::PriorityGroup(int priority)
{
    if (priority == 0)
        return 3;
    if (priority <= 4)
        return 0;
    return priority == 5 ? 1 : 2;
}

// Fills the member of value that the order compares: date, number or folded text. With bPrimary it
// also sets item.userData to the group; for the second level userData is left alone, so the group
// of the first level survives. For category and calendar the primary call sets an empty group and
// leaves value as it was.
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
        // Sorting uses the full date and grouping the day, so two tasks due at different times of
        // one day are ordered by time yet share a group.
        value.date = byDue ? facts.due : facts.start;
        group(byDue ? facts.dueDay : facts.startDay);
        break;
    }
    case TODOLIST_SORT_BY_STATUS:
    {
        const icalproperty_status status = facts.status;
        // These numbers index the fixed texts of MakeHeaderTexts, so both have to change together.
        // A status other than the three named, including none at all, gives 0 and is listed under
        // "Needs Action".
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
        // The row text has to be in item.text before this call, or the entry sorts by an outdated
        // or empty text.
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

// Category names are translated, calendar names are shown as they were entered.
wxString CTodoListBuilder::ListHeaderText(const wxString& value) const
{
    return m_Options.primaryOrder == TODOLIST_SORT_BY_CATEGORY ? wxGetTranslation(value) : value;
}

// Finds or makes the shared value for a raw text. ListValuesOf keeps pointers to the results in
// m_HandlerValues and m_CategoryLists, so entries of m_ListValues must stay in place while it
// grows, and must not be dropped while those tables still point to them.
const CTodoListBuilder::ListValue& CTodoListBuilder::ListValueOf(const wxString& value) const
{
    auto known = m_ListValues.find(value);
    if (known != m_ListValues.end())
        return known->second;
    ListValue made;
    made.group = wxVariant(value);
    made.text = ListHeaderText(value);
    made.sort.SetFolded(made.text, m_PlainAscii);
    // Numbers follow the order of first lookup: the first value gets c_NoListValue + 1, the second
    // c_NoListValue + 2. The size is read before the insertion, which keeps them consecutive.
    made.number = static_cast<unsigned>(c_NoListValue + 1 + m_ListValues.size());
    return m_ListValues.emplace(value, std::move(made)).first->second;
}

// The result is either own or a list in m_CategoryLists, so callers must read the returned
// reference, not own. They must be done with it before the next call, which clears own and may
// resize the table. A task without categories gives an empty list.
const std::vector<const CTodoListBuilder::ListValue*>& CTodoListBuilder::ListValuesOf(
    CalendarComponent* pTask, std::vector<const ListValue*>& own) const
{
    own.clear();
    if (m_Options.primaryOrder == TODOLIST_SORT_BY_CALENDAR)
    {
        for (CCalendarHandler* handler : pTask->handlers)
        {
            // The name is read once per handler, so a renamed calendar keeps its old value until
            // m_HandlerValues is cleared. A null handler gets the value of the empty text.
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
        // With 100 sorted tasks the limit is 1424: number 1423 grows the table to 1424 places,
        // while 1424 does not grow it and is looked up on its own.
        if (number >= m_CategoryLists.size() && number < 4 * m_Store.GetSortedTodos().size() + 1024)
            m_CategoryLists.resize(number + 1);
        if (number < m_CategoryLists.size())
        {
            // An empty list here means not filled yet, as tasks without categories have already
            // returned. A filled list whose length differs from this task's is not used.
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

// An invalid date has no value to serve as a key, so it gets a variant of its own, made on first
// use. Valid dates are keyed by milliseconds; callers pass the start of a day to group by day.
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

// The orders listed here are those NameHeader has a case for. A new order with headers needs a
// case in both, and in FillSortValue for the value they read.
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

// Prepares what the entries of one order share, so that translation happens once and not per
// entry. Calendar order needs no fixed text, as the name itself is the header.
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
        // Index 3 is the group of priority 0; index 4 is what NameHeader takes for a number
        // outside 0 to 3.
        fixed[3] = fixed[4] = _("No Priority");
        break;
    case TODOLIST_SORT_BY_LOCATION:
        fixed[0] = _("No location");
        break;
    default:
        break;
    }
    // Without m_DateHeader the text comes from FormatDate, which shows no time, so one text per
    // day is enough.
    texts.dayOnly = !m_DateHeader || !FormatShowsTime(m_Options.headerFormat);
    return texts;
}

// Sets item.header from value, if the caller has the text at hand, or else from the item itself.
// The item must have been through FillSortValue as primary with the same order, since dates and
// numbers are read from item.primary. texts is changed too: it collects the day headers.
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
        // The day in the facts saves resetting the time, but fits only if the entry still carries
        // the task's own date.
        if (item.facts && date == (sortOrder == TODOLIST_SORT_BY_DUE_DATE ? item.facts->due : item.facts->start))
            day = sortOrder == TODOLIST_SORT_BY_DUE_DATE ? item.facts->dueDay : item.facts->startDay;
        else
            CUtil::ResetTime(day = date);
        auto known = texts.days.find(day.GetValue().GetValue());
        if (known == texts.days.end())
        {
            // The first date seen on a day makes the text for the whole day, which holds because
            // dayOnly rules out formats with a time.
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
    // One HeaderTexts serves the whole pass, so a day that many entries share is formatted once.
    // Just the entries of the array itself are named, not the sub-tasks in their children.
    HeaderTexts texts = MakeHeaderTexts(sortOrder);
    for (auto& item : items)
        NameHeader(texts, *item, nullptr);
}

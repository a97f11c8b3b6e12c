// CSkinXML: the list items of XML skins (general, event, task, calendar and alarm lists). A list element holds one row
// template per kind of row (a header, an item, the line of an empty list and the like), each a
// small group of items with its own appearances, besides a separator image and the list's own
// category appearances. The list fills, lays out and draws its rows from these templates.
#include <memory>

#include <wx/variant.h>

#include "Application/Calendar/ItemListAlarm.h"
#include "Application/Calendar/ItemListCalendar.h"
#include "Application/Calendar/ItemListEvent.h"
#include "Application/Calendar/ItemListGeneral.h"
#include "Application/Calendar/ItemListTodo.h"
#include "Application/Core/Log.h"
#include "Application/Items/ItemGroupItem.h"
#include "Application/Items/ItemImage.h"
#include "Application/Settings/Config.h"
#include "Application/SkinReaders/SkinXML.h"
#include "Application/Windows/WindowContainer.h"
#include "Application/Windows/WindowContext.h"

namespace
{
// What a child of a list element stands for.
enum eListChild
{
    LIST_CHILD_ROW,         // a row template into its slot
    LIST_CHILD_EMPTY,       // the row of an empty list, with its text
    LIST_CHILD_SEPARATOR,   // the image between rows and its padding
    LIST_CHILD_CATEGORY,    // category appearances of the window
    LIST_CHILD_TASK_ROWS,   // a task row and its three variants from its slot on
    LIST_CHILD_PROGRESS,    // the image drawn as a task's progress
};

struct ListChild
{
    const char* tag;
    eListChild role;
    int slot;
};

const ListChild c_EventListChildren[] = {
    {"header", LIST_CHILD_ROW, EVENTLIST_ITEM_HEADER},
    {"pastheader", LIST_CHILD_ROW, EVENTLIST_ITEM_PAST_HEADER},
    {"todayheader", LIST_CHILD_ROW, EVENTLIST_ITEM_TODAY_HEADER},
    {"item", LIST_CHILD_ROW, EVENTLIST_ITEM_ITEM},
    {"empty", LIST_CHILD_EMPTY, EVENTLIST_ITEM_EMPTY},
    {"pastitem", LIST_CHILD_ROW, EVENTLIST_ITEM_PAST_ITEM},
    {"todayitem", LIST_CHILD_ROW, EVENTLIST_ITEM_TODAY_ITEM},
    {"separator", LIST_CHILD_SEPARATOR, 0},
    {"category", LIST_CHILD_CATEGORY, 0},
};

const ListChild c_GeneralListChildren[] = {
    {"header", LIST_CHILD_ROW, GENERALLIST_ITEM_HEADER},
    {"item", LIST_CHILD_ROW, GENERALLIST_ITEM_ITEM},
    {"empty", LIST_CHILD_EMPTY, GENERALLIST_ITEM_EMPTY},
    {"separator", LIST_CHILD_SEPARATOR, 0},
    {"progressbar", LIST_CHILD_PROGRESS, 0},
};

const ListChild c_CalendarListChildren[] = {
    {"active", LIST_CHILD_ROW, CALENDARLIST_ITEM_ACTIVE},
    {"inactive", LIST_CHILD_ROW, CALENDARLIST_ITEM_INACTIVE},
};

const ListChild c_TodoListChildren[] = {
    {"header", LIST_CHILD_ROW, TODOLIST_ITEM_HEADER},
    {"empty", LIST_CHILD_EMPTY, TODOLIST_ITEM_EMPTY},
    {"item", LIST_CHILD_TASK_ROWS, TODOLIST_ITEM_ITEM},
    {"duetodayitem", LIST_CHILD_TASK_ROWS, TODOLIST_ITEM_DUE_TODAY_ITEM},
    {"overdueitem", LIST_CHILD_TASK_ROWS, TODOLIST_ITEM_OVERDUE_ITEM},
    {"completeditem", LIST_CHILD_TASK_ROWS, TODOLIST_ITEM_COMPLETED_ITEM},
    {"cancelleditem", LIST_CHILD_TASK_ROWS, TODOLIST_ITEM_CANCELLED_ITEM},
    {"lowpriorityitem", LIST_CHILD_TASK_ROWS, TODOLIST_ITEM_LOW_PRIORITY_ITEM},
    {"mediumpriorityitem", LIST_CHILD_TASK_ROWS, TODOLIST_ITEM_MEDIUM_PRIORITY_ITEM},
    {"highpriorityitem", LIST_CHILD_TASK_ROWS, TODOLIST_ITEM_HIGH_PRIORITY_ITEM},
    {"progressbar", LIST_CHILD_PROGRESS, 0},
    {"separator", LIST_CHILD_SEPARATOR, 0},
    {"category", LIST_CHILD_CATEGORY, 0},
};

const ListChild c_AlarmListChildren[] = {
    {"header", LIST_CHILD_ROW, ALARMLIST_ITEM_HEADER},
    {"item", LIST_CHILD_ROW, ALARMLIST_ITEM_ITEM},
    {"separator", LIST_CHILD_SEPARATOR, 0},
};

}   // namespace

void CSkinXML::ReadListRow(CWindowContainer* window, CItemList* list, wxXmlNode* element, int slot,
                           const wxVariant* userData)
{
    CItemGroupItem* row = ParseItemGroupItem(window, element, slot);
    if (userData)
        row->SetUserData(*userData);
    list->SetGroupItem(static_cast<size_t>(slot), row);
    list->GetAppearance().AddAppearanceItems(static_cast<unsigned long>(slot),
                                             ParseAppearance(element, wxString(), wxString(), false));
}

void CSkinXML::CreateTaskItemGroup(CWindowContainer* window, wxXmlNode* element, CItemList* list, unsigned long base)
{
    ReadListRow(window, list, element, static_cast<int>(base), nullptr);
    // The variants of the row for a task without sub-tasks, a collapsed and an expanded one
    // take the three slots after it; a later child of the same state replaces the row and adds
    // its appearances to the slot's.
    static const struct
    {
        const char* tag;
        unsigned long offset;
    } c_States[] = {{"nosubtasks", 1}, {"collapsed", 2}, {"expanded", 3}};
    for (wxXmlNode* child = element->GetChildren(); child; child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE)
            continue;
        for (const auto& state : c_States)
            if (child->GetName().IsSameAs(state.tag, false))
                ReadListRow(window, list, child, static_cast<int>(base + state.offset), nullptr);
    }
}

void CSkinXML::ReadListSeparator(CWindowContainer* window, CItemList* list, wxXmlNode* element)
{
    const wxArrayInt padding = GetPropertyValueArray(element, "padding", "0,0,0,0");
    auto image = std::make_unique<CItemImage>(this, window);
    (void)ParseImage(window, element, image.get());   // used even without an element
    // The list keeps only its first separator image and destroys a later one.
    list->SetSeparator(image.release(), padding);
}

void CSkinXML::ParseList(CWindowContainer* window, CItemGroup* parent, wxXmlNode* element)
{
    const wxString tag = element->GetName().Lower();
    std::unique_ptr<CItemList> list;
    const ListChild* table = nullptr;
    size_t tableSize = 0;
    wxString emptyText;
    bool bEventList = false;
    CItemListTodo* todo = nullptr;         // the list, when it is a task list
    CItemListGeneral* general = nullptr;   // the list, when it is a general list
    if (tag == "eventlist")
    {
        auto events = std::make_unique<CItemListEvent>(this, window);
        ParseCommonProperties(element, events.get());
        if (GetPropertyValue(element, "todayonly", "0") == "1")
            events->ShowTodayOnly(true);
        list = std::move(events);
        table = c_EventListChildren;
        tableSize = std::size(c_EventListChildren);
        emptyText = _("No events");
        bEventList = true;
    }
    else if (tag == "list")
    {
        auto rows = std::make_unique<CItemListGeneral>(this, window);
        ParseCommonProperties(element, rows.get());
        rows->SetMultiline(ReadNumber(element, "multiline", "0", 1) != 0);
        general = rows.get();
        list = std::move(rows);
        table = c_GeneralListChildren;
        tableSize = std::size(c_GeneralListChildren);
        emptyText = _("No items");
    }
    else if (tag == "calendarlist")
    {
        list = std::make_unique<CItemListCalendar>(this, window);
        ParseCommonProperties(element, list.get());
        table = c_CalendarListChildren;
        tableSize = std::size(c_CalendarListChildren);
    }
    else if (tag == "todolist")
    {
        auto tasks = std::make_unique<CItemListTodo>(this, window);
        ParseCommonProperties(element, tasks.get());
        // Substituted, not evaluated: an expression gives its first number.
        tasks->SetSubitemIndent(ReadNumber(element, "subtaskindent", "10", 10, false));
        if (GetPropertyValue(element, "todayonly", "0") == "1")
            tasks->ShowTodayOnly();
        todo = tasks.get();
        list = std::move(tasks);
        table = c_TodoListChildren;
        tableSize = std::size(c_TodoListChildren);
        emptyText = _("No tasks");
    }
    else
    {
        list = std::make_unique<CItemListAlarm>(this, window);
        ParseCommonProperties(element, list.get());
        list->SetMaxWidth(
            CSkin::ScaledWidth(CWindowContext::Get().GetSettings().MaxAlarmWidth.GetValue()));
        table = c_AlarmListChildren;
        tableSize = std::size(c_AlarmListChildren);
    }
    for (wxXmlNode* child = element->GetChildren(); child; child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE)
            continue;
        const ListChild* entry = nullptr;
        for (size_t i = 0; i < tableSize && !entry; ++i)
            if (child->GetName().IsSameAs(table[i].tag, false))
                entry = &table[i];
        if (!entry)
            continue;   // not a child of this kind of list: passed over
        switch (entry->role)
        {
        case LIST_CHILD_ROW:
            ReadListRow(window, list.get(), child, entry->slot, nullptr);
            break;
        case LIST_CHILD_EMPTY:
        {
            list->SetEmptyItemText(GetPropertyValue(child, "text", emptyText));
            // The empty row of an event list carries no date.
            const wxVariant noDate{wxDateTime()};
            ReadListRow(window, list.get(), child, entry->slot, bEventList ? &noDate : nullptr);
            break;
        }
        case LIST_CHILD_SEPARATOR:
            ReadListSeparator(window, list.get(), child);
            break;
        case LIST_CHILD_CATEGORY:
            ParseItemCategory(window, child);
            break;
        case LIST_CHILD_TASK_ROWS:
            CreateTaskItemGroup(window, child, list.get(), static_cast<unsigned long>(entry->slot));
            break;
        case LIST_CHILD_PROGRESS:
        {
            auto image = std::make_unique<CItemImage>(this, window);
            if (!ParseImage(window, child, image.get()))
                break;   // no element: no progress image
            if (todo)
                todo->SetProgressImage(image.release());
            else if (general)
                general->SetProgressImage(image.release());
            break;
        }
        }
    }
    AddToParent(window, parent, list.release());
}

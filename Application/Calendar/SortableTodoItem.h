#pragma once
// The entries of a task list build: one per task, or one copy per category or calendar when
// the list is grouped by them, with the values it is sorted and grouped by and the entries of
// its sub-tasks. The sort values are worked out once when the entry is made (the text folded to
// lower case, its leading number parsed), so a comparison reads no clock, no settings and
// parses nothing.

#include <memory>
#include <vector>

#include <wx/datetime.h>
#include <wx/string.h>

#include "Application/Core/SharedVariant.h"
#include "Application/Settings/Config.h"   // eTodoListSorting

struct CalendarComponent;
struct TaskData;

// One sort value. Which fields count depends on the order it was made for: the text orders
// (alphabetical, category, location, calendar) compare number (the text's leading integer),
// then folded (an empty folded text is no value); the date orders compare date; status and
// priority compare number (the group); custom compares number (the position).
struct TodoSortValue
{
    long long number = 0;         // a text's leading integer (0 when none), or the value's number
    wxDateTime date;              // invalid: none
    wxString folded;              // the value in lower case

    // A text value: folded and number. With bPlainAscii (see PlainAsciiCase) the ASCII
    // letters are folded without asking the locale, which gives the same text.
    void SetFolded(const wxString& value, bool bPlainAscii);
    // Every field back to its default; the texts keep the room they had.
    void Clear();
    // Whether the locale folds the ASCII capitals to their ASCII small letters and leaves the
    // other ASCII characters as they are.
    static bool PlainAsciiCase();
};

struct SortableTodoItem;
typedef std::vector<std::unique_ptr<SortableTodoItem>> CSortableTodoItemArray;

struct SortableTodoItem
{
    // What sorting a level and hanging the tree read of every entry comes first, in the
    // entry's first cache line; the numbers of its sort values lead those values.
    eTodoListSorting primaryOrder = TODOLIST_SORT_ALPHABETICALLY;
    eTodoListSorting secondaryOrder = TODOLIST_SORT_ALPHABETICALLY;
    bool bReversePrimary = false;
    bool bReverseSecondary = false;
    bool bEmptyAtTop = false;
    bool bOverdue = false;           // due today or overdue when its row was made
    // By category or calendar: the number the build gave the primary value (from 1), the same
    // for the build's entries with the same value, so a level of them is sorted without
    // reading their texts; 0: none (the level compares the texts).
    unsigned primaryNumber = 0;
    CalendarComponent* component = nullptr;   // the task; not owned
    // What the build read of the task (CTodoListBuilder::Facts); valid only while that build
    // runs, as the store makes it anew whenever the task changes.
    const TaskData* facts = nullptr;
    SortableTodoItem* parent = nullptr;   // not owned; null at top level
    CSortableTodoItemArray children;      // sub-task entries, owned
    wxString header;                 // header of the entry's group; empty for sub-tasks and orders without headers
    wxString text;                   // the row text
    TodoSortValue primary;
    TodoSortValue secondary;
    // The group value for the primary order (a category, date, number, text), shared with the
    // build's variant of the value.
    CSharedVariant userData;
    wxDateTime due;                  // due of the current occurrence; invalid when completed, cancelled or none

    // A copy of every field but the tree (no parent, no children): the entries of one task
    // listed under several groups are made while the entries are still flat.
    std::unique_ptr<SortableTodoItem> CopyFlat() const;
    // The same into target, whose tree is left as it is.
    void CopyFlatTo(SortableTodoItem& target) const;
    // Every field back to its default and no children; the texts and the children's array
    // keep the room they had, so that a build can make its entries in those of a former one.
    void Clear();
};

// The order of two sort values for the order: negative when a goes first, 0 when equal.
// Empty values (no date, empty text) go last, or first with bEmptyAtTop.
int SortVariant(eTodoListSorting sortOrder, const TodoSortValue& a, const TodoSortValue& b, bool bEmptyAtTop);
// The order of two entries: the primary values, then the secondary ones, each reversed as a's
// flags say (the reversal applies to the whole level, empty values included).
int SortSortableTodoItem(const SortableTodoItem& a, const SortableTodoItem& b);

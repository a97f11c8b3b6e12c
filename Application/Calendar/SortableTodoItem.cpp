/*
 * Prepares, copies, resets and compares the entries of a task list. SetFolded does the costly text
 * work once per value, so that SortSortableTodoItem, which runs for many pairs, only compares
 * ready numbers, dates and folded texts through SortVariant. Copying and clearing treat the tree
 * links apart from the other fields.
 */
#include "Application/Calendar/SortableTodoItem.h"

#include "Application/Calendar/TaskPosition.h"

void TodoSortValue::SetFolded(const wxString& value, bool bPlainAscii)
{
    if (!bPlainAscii)
        folded = value.Lower();
    else
    {
        folded = value;
        for (wxString::iterator it = folded.begin(); it != folded.end(); ++it)
        {
            const wxUniChar c = *it;
            const wxUniChar::value_type code = c.GetValue();
            // Small letters lie 32 above the capitals in ASCII, so 'A' (65) becomes 'a' (97).
            // Characters from 0x80 up still ask the locale.
            if (code >= 'A' && code <= 'Z')
                *it = static_cast<wxUniChar::value_type>(code + ('a' - 'A'));
            else if (code >= 0x80)
                *it = static_cast<wxChar>(wxTolower(static_cast<wxChar>(code)));
        }
    }
    // Parsed from the text as given: "12 Eggs" yields 12, with "12 eggs" as the folded text.
    number = CTaskPosition::ParseLeadingInteger(value);
}

namespace
{
// Empties a text that keeps its room: an empty one is left alone, as emptying it would write
// to the memory of its room.
void Empty(wxString& text)
{
    if (!text.empty())
        text.clear();
}
}

void TodoSortValue::Clear()
{
    Empty(folded);
    number = 0;
    date = wxDateTime();
}

// A Turkish locale may fold 'I' to a dotless small letter, which makes this false and sends
// SetFolded through the full locale folding. The answer holds only as long as the locale stays the
// same.
bool TodoSortValue::PlainAsciiCase()
{
    for (int c = 0; c < 0x80; ++c)
    {
        const int expected = c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
        if (static_cast<int>(wxTolower(static_cast<wxChar>(c))) != expected)
            return false;
    }
    return true;
}

std::unique_ptr<SortableTodoItem> SortableTodoItem::CopyFlat() const
{
    auto copy = std::make_unique<SortableTodoItem>();
    CopyFlatTo(*copy);
    return copy;
}

// A new field of the entry must be added both here and in Clear, or copies lose it and reused
// entries keep a stale value. The component and facts pointers are shared with the copy, not
// owned.
void SortableTodoItem::CopyFlatTo(SortableTodoItem& target) const
{
    target.header = header;
    target.text = text;
    target.primaryOrder = primaryOrder;
    target.secondaryOrder = secondaryOrder;
    target.primary = primary;
    target.secondary = secondary;
    target.userData = userData;
    target.component = component;
    target.facts = facts;
    target.due = due;
    target.bOverdue = bOverdue;
    target.bReversePrimary = bReversePrimary;
    target.bReverseSecondary = bReverseSecondary;
    target.bEmptyAtTop = bEmptyAtTop;
    target.primaryNumber = primaryNumber;
}

void SortableTodoItem::Clear()
{
    Empty(header);
    Empty(text);
    primaryOrder = TODOLIST_SORT_ALPHABETICALLY;
    secondaryOrder = TODOLIST_SORT_ALPHABETICALLY;
    primary.Clear();
    secondary.Clear();
    userData.MakeNull();
    component = nullptr;
    facts = nullptr;
    due = wxDateTime();
    bOverdue = false;
    bReversePrimary = false;
    bReverseSecondary = false;
    bEmptyAtTop = false;
    primaryNumber = 0;
    parent = nullptr;
    // Destroys the sub-task entries, while the array keeps its capacity.
    children.clear();
}

namespace
{
template <typename T> int Compare(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// An empty value against a present one: last, or first with bEmptyAtTop.
int EmptyOrder(bool aEmpty, bool bEmpty, bool bEmptyAtTop)
{
    if (aEmpty == bEmpty)
        return 0;
    // With a empty and b present this is -1. Unless bEmptyAtTop is set it is returned as 1, so a
    // goes after b.
    const int emptyFirst = aEmpty ? -1 : 1;
    return bEmptyAtTop ? emptyFirst : -emptyFirst;
}
}

int SortVariant(eTodoListSorting sortOrder, const TodoSortValue& a, const TodoSortValue& b, bool bEmptyAtTop)
{
    switch (sortOrder)
    {
    case TODOLIST_SORT_BY_DUE_DATE:
    case TODOLIST_SORT_BY_START_DATE:
    {
        const bool aValid = a.date.IsValid();
        const bool bValid = b.date.IsValid();
        if (aValid && bValid)
            return Compare(a.date.GetValue(), b.date.GetValue());
        return EmptyOrder(!aValid, !bValid, bEmptyAtTop);
    }
    case TODOLIST_SORT_BY_STATUS:
    case TODOLIST_SORT_BY_PRIORITY:
    case TODOLIST_SORT_CUSTOM:
        return Compare(a.number, b.number);
    default:
    {
        // Leading numbers are compared as numbers, so "2 b" comes before "10 a". The text decides
        // only between equal numbers.
        const int byNumber = Compare(a.number, b.number);
        if (byNumber != 0)
            return byNumber;
        if (a.folded.empty() || b.folded.empty())
            return EmptyOrder(a.folded.empty(), b.folded.empty(), bEmptyAtTop);
        const int byText = a.folded.compare(b.folded);
        return byText < 0 ? -1 : (byText > 0 ? 1 : 0);
    }
    }
}

// Orders and flags are read from a alone, so all entries sorted together must carry the same ones,
// or the order contradicts itself. A tie in both values gives 0.
int SortSortableTodoItem(const SortableTodoItem& a, const SortableTodoItem& b)
{
    int r = SortVariant(a.primaryOrder, a.primary, b.primary, a.bEmptyAtTop);
    if (a.bReversePrimary)
        r = -r;
    if (r != 0)
        return r;
    r = SortVariant(a.secondaryOrder, a.secondary, b.secondary, a.bEmptyAtTop);
    return a.bReverseSecondary ? -r : r;
}

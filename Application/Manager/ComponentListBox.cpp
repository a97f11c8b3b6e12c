/*
 * Keeps the manager's rows in two arrays: one owns every row in sorted order, the other holds the
 * shown rows in the same order, and the selection and the visible positions index the second. New
 * rows, a change of sort column and a removal all run through SetListItems, which sorts, filters
 * and then restores the selection by UID, since positions change. Detach and Remove store the
 * selection and top row before they delete rows, and the next SetListItems that preserves the
 * selection reads them back. The comparison helpers order siblings by one key and keep each
 * sub-task under its parent.
 */
#include "Application/Manager/ComponentListBox.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include <wx/utils.h>

#include "Application/Control/ControlWindow.h"   // wxEVT_CUSTOM_EVENT
#include "Application/Manager/ManagerText.h"
#include "Application/Windows/WindowBase.h"

// Static, so every list of this class shares one sort column and SortListBoxComponent can read it
// without an instance.
int CComponentListBox::c_SortColumn = 1;

wxIMPLEMENT_DYNAMIC_CLASS(CComponentListBox, wxVListBox);

wxBEGIN_EVENT_TABLE(CComponentListBox, wxVListBox)
    EVT_KEY_DOWN(CComponentListBox::OnKeyDown)
    EVT_MOTION(CComponentListBox::OnMouseOver)
    EVT_LEAVE_WINDOW(CComponentListBox::OnMouseLeave)
    EVT_LEFT_DOWN(CComponentListBox::OnMouseDown)
    EVT_RIGHT_DOWN(CComponentListBox::OnMouseDown)
    EVT_TIMER(CComponentListBox::c_TimerId, CComponentListBox::OnTimer)
    EVT_MENU_RANGE(1131, 1500, CComponentListBox::OnMenu)
wxEND_EVENT_TABLE()

namespace
{
// The lower-cased text keys of the rows while the list sorts, by sortIndex; null outside a
// sort (the comparison then makes each key itself).
const std::vector<std::wstring>* g_SortKeys = nullptr;

// The sign is dropped here and read separately by the comparisons, so -3 gives key 3 in reverse
// order. 0 and 13 both give key 1, and -13 gives key 1 reversed.
int SortKey(int column)
{
    const int key = std::abs(column);
    return (key < 1 || key > 12) ? 1 : key;
}

// Decides the path of a sort: these keys compare dates directly, the others compare lower-cased
// text that is worth building once per row.
bool IsTimeKey(int key)
{
    return key == 1 || key == 2 || key == 11 || key == 12;
}

// The default covers key 1. Call it only with keys that IsTimeKey accepts, as a text key would
// silently yield the start.
const wxDateTime& TimeValue(const ListBoxComponent* row, int key)
{
    switch (key)
    {
    case 2:
        return row->dtEnd;
    case 11:
        return row->dtCreated;
    case 12:
        return row->dtModified;
    default:
        return row->GetStartOrEnd();
    }
}

// The default covers key 10, the status. Lower-casing makes the order ignore case; the priority is
// compared as text too, like the other keys here.
std::wstring TextValue(const ListBoxComponent* row, int key)
{
    switch (key)
    {
    case 3:
        return CManagerText::Lower(row->summary);
    case 4:
        return CManagerText::Lower(row->location);
    case 5:
        return row->GetFirstCalendar().Lower().ToStdWstring();
    case 6:
        return row->GetFirstCategory().Lower().ToStdWstring();
    case 7:
        return CManagerText::Lower(row->url);
    case 8:
        return CComponentListBox::GetRecurrenceText(row).Lower().ToStdWstring();
    case 9:
        return std::to_wstring(row->priority);
    default:
        return CComponentListBox::GetStatusText(row, false).Lower().ToStdWstring();
    }
}

// Valid times in order, an invalid one after every valid one.
int CompareTimes(const wxDateTime& a, const wxDateTime& b)
{
    // Validity is tested before the values are compared because wxDateTime must not be compared
    // while invalid. Two invalid times count as equal, which leaves the order to the caller's next
    // key.
    if (a.IsValid() && b.IsValid())
        return a < b ? -1 : (b < a ? 1 : 0);
    if (a.IsValid())
        return -1;
    return b.IsValid() ? 1 : 0;
}

// Rows of the same parent (or both top-level) by the column's key.
int CompareSiblings(const ListBoxComponent* a, const ListBoxComponent* b, int column)
{
    const int key = SortKey(column);
    const bool reverse = column < 0;
    int result = 0;
    if (IsTimeKey(key))
    {
        // Reversing swaps the operands, so rows without a valid time come last in ascending order
        // and first in descending order. The tie-breakers below are not swapped: rows of equal
        // time stay in ascending summary order in both directions.
        result = reverse ? CompareTimes(TimeValue(b, key), TimeValue(a, key))
                         : CompareTimes(TimeValue(a, key), TimeValue(b, key));
        if (result == 0)
            result = CManagerText::CompareNoCase(a->summary, b->summary);
    }
    else
    {
        // The prepared keys are found by sortIndex and not by position, because the sort moves the
        // rows while the key vector stays as it was built.
        if (g_SortKeys)
        {
            const std::wstring& x = (*g_SortKeys)[a->sortIndex];
            const std::wstring& y = (*g_SortKeys)[b->sortIndex];
            result = reverse ? y.compare(x) : x.compare(y);
        }
        else
        {
            const std::wstring x = TextValue(a, key), y = TextValue(b, key);
            result = reverse ? y.compare(x) : x.compare(y);
        }
        if (result == 0)
            result = CompareTimes(a->GetStartOrEnd(), b->GetStartOrEnd());
    }
    // The UID is the last tie-breaker, so rows with equal keys do not change places from one sort
    // to the next.
    if (result == 0)
        result = CManagerText::CompareNoCase(a->uid, b->uid);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

// A sub-task goes right after its parent: rows of different parents compare as the ancestors
// that are siblings. The levels are the rows' true depths (the manager makes them so), and a
// level above 0 always comes with a parent.
int CompareRows(const ListBoxComponent* a, const ListBoxComponent* b, int column)
{
    // Climbs from the deeper row until both have the same parent. With C under B under A, and a
    // top-level D, C against D climbs to B, then to A, and the result is that of A against D. At
    // equal levels b climbs first and a follows on the next turn.
    while (a->parent != b->parent)
    {
        // One row is an ancestor of the other, and the ancestor goes first whatever the key or
        // direction. Without this test the climb would end with both pointers on the same row.
        if (a == b->parent)
            return -1;
        if (b == a->parent)
            return 1;
        if (a->subtasklevel > b->subtasklevel)
            a = a->parent;
        else
            b = b->parent;
        if (!a || !b)
            return 0;   // levels that do not fit the links; never with the manager's rows
        if (a == b)
            return 0;
    }
    return CompareSiblings(a, b, column);
}

// A list without sub-tasks sorted by a time: the sort moves a compact copy of each row's time,
// so most comparisons read no row (with 100,000 rows a row is rarely in the cache); only rows
// of the same time are compared as CompareSiblings compares them. The order is the same.
void SortFlatByTime(CListBoxComponentArray& rows, int key, int column)
{
    struct TimedRow
    {
        wxLongLong_t time;   // milliseconds; an invalid time after every valid one
        ListBoxComponent* row;
    };
    std::vector<TimedRow> timed;
    timed.reserve(rows.size());
    for (ListBoxComponent* row : rows)
    {
        const wxDateTime& time = TimeValue(row, key);
        // The largest value stands for an invalid time, which matches CompareTimes: last in
        // ascending order, first when reversed.
        timed.push_back({time.IsValid() ? time.GetValue().GetValue() : std::numeric_limits<wxLongLong_t>::max(), row});
    }
    const bool reverse = column < 0;
    std::stable_sort(timed.begin(), timed.end(), [reverse, column](const TimedRow& a, const TimedRow& b) {
        if (a.time != b.time)
            return reverse ? b.time < a.time : a.time < b.time;
        // Rows of equal time, including all those without a valid one, fall through to the summary
        // and UID comparison.
        return CompareSiblings(a.row, b.row, column) < 0;
    });
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = timed[i].row;
}
}   // namespace

// Used when wxWidgets creates the object by its class name. It only sets the members: the window,
// fonts and images are made by the other constructor.
CComponentListBox::CComponentListBox()
{
    Init();
}

CComponentListBox::CComponentListBox(wxWindow* parent, int id)
{
    Init();
    Create(parent, id, wxDefaultPosition, wxDefaultSize, wxLB_MULTIPLE | wxBORDER_NONE);
    // The fonts derive from the window's own font, so they are read after Create. The casts cut
    // off fractions: from 9 points the bold font stays at 9 (9.9) and the small one becomes 7
    // (7.2).
    m_NormalFont = GetFont();
    m_BoldFont = GetFont();
    m_BoldFont.SetPointSize(static_cast<int>(m_BoldFont.GetPointSize() * 1.1));
    m_BoldFont.SetWeight(wxFONTWEIGHT_BOLD);
    m_SmallFont = GetFont();
    m_SmallFont.SetPointSize(static_cast<int>(m_SmallFont.GetPointSize() * 0.8));
    SetBackgroundColour(CWindowBase::IsDarkMode() ? wxColour(40, 40, 40) : wxColour(233, 233, 233));
    LoadImages();
}

CComponentListBox::~CComponentListBox()
{
    ClearItems();
}

void CComponentListBox::Init()
{
    m_Timer.SetOwner(this, c_TimerId);
    // The largest size_t value means that no row is selected; being beyond any list size, it also
    // fails every bounds check.
    m_SelectedItem = static_cast<size_t>(-1);
    m_bShowDescriptions = true;
}

// ---- Rows ------------------------------------------------------------------------------------

void CComponentListBox::SetListItems(const CListBoxComponentArray& array, bool bPreserveSelection, int sortColumn)
{
    c_SortColumn = sortColumn;
    size_t top = 0;
    wxArrayString selected;
    if (bPreserveSelection)
    {
        // A detached list has no rows left to ask, so the selection and top row come from what was
        // stored when they went.
        if (m_Detached)
        {
            top = m_DetachedTop;
            selected = m_DetachedSelection;
        }
        else
        {
            top = GetVisibleRowsBegin();
            selected = GetSelectedItemGuids();
        }
    }
    m_Detached = false;
    m_DetachedSelection.clear();
    // Passing the list's own array means sorting again: its rows must survive, so the deletion is
    // skipped. Any other array must not contain rows this list still holds, because ClearItems
    // deletes them before the new ones are taken over.
    if (&array != &m_ContainedItems)
    {
        const CListBoxComponentArray rows = array;   // the caller's array may be emptied below
        ClearItems();
        m_ContainedItems = rows;
    }
    SortContained();
    // Filtering comes after sorting, so the shown rows take over the sorted order, and before the
    // selection, which is set by index into the shown rows.
    SetFilter(bPreserveSelection ? m_strFilter : wxString());
    if (!bPreserveSelection)
        return;
    DeselectAll();
    if (!selected.empty())
    {
        std::unordered_set<std::string> uids;
        for (const wxString& uid : selected)
            uids.insert(std::string(uid.utf8_str()));
        // Selected items that the filter now hides or that are gone find no match here and drop
        // out of the selection.
        for (size_t i = 0; i < m_FilteredItems.size(); ++i)
            if (uids.count(m_FilteredItems[i]->uid))
                Select(i, true);
    }
    // The old top row may lie beyond a shorter list: top 40 with 10 rows left scrolls to row 9. An
    // empty list is excluded because its size minus one would wrap around.
    if (!m_FilteredItems.empty())
        ScrollToRow(std::min(top, m_FilteredItems.size() - 1));
}

void CComponentListBox::SortList(int column)
{
    SetListItems(m_ContainedItems, true, column);
}

void CComponentListBox::SortContained()
{
    const int key = SortKey(c_SortColumn);
    // One row with a parent is enough to need the full comparison, since only CompareRows keeps
    // sub-tasks below their parents.
    const bool flat = std::none_of(m_ContainedItems.begin(), m_ContainedItems.end(),
                                   [](const ListBoxComponent* row) { return row->parent != nullptr; });
    if (flat && IsTimeKey(key))
    {
        SortFlatByTime(m_ContainedItems, key, c_SortColumn);
        return;
    }
    std::vector<std::wstring> keys;
    if (!IsTimeKey(key))
        keys.reserve(m_ContainedItems.size());
    for (size_t i = 0; i < m_ContainedItems.size(); ++i)
    {
        // The index has to be written before sorting starts, because it ties each row to its entry
        // in the key vector once the rows move.
        m_ContainedItems[i]->sortIndex = static_cast<unsigned int>(i);
        if (!IsTimeKey(key))
            keys.push_back(TextValue(m_ContainedItems[i], key));
    }
    g_SortKeys = IsTimeKey(key) ? nullptr : &keys;
    const int column = c_SortColumn;
    std::stable_sort(m_ContainedItems.begin(), m_ContainedItems.end(),
                     [column](const ListBoxComponent* a, const ListBoxComponent* b) {
                         return CompareRows(a, b, column) < 0;
                     });
    // The keys are local to this method, so the pointer must be cleared before they are destroyed.
    // A later SortListBoxComponent would otherwise read freed memory.
    g_SortKeys = nullptr;
}

int CComponentListBox::SortListBoxComponent(ListBoxComponent** pA, ListBoxComponent** pB)
{
    return CompareRows(*pA, *pB, c_SortColumn);
}

void CComponentListBox::ClearItems()
{
    // The count goes to zero before the rows are deleted, so the base class has no item left to
    // measure or draw while they vanish. The filter text is kept, which lets SetListItems apply it
    // to the next rows.
    SetItemCount(0);
    for (ListBoxComponent* row : m_ContainedItems)
        delete row;
    m_ContainedItems.clear();
    m_FilteredItems.clear();
    m_SelectedItem = static_cast<size_t>(-1);
}

void CComponentListBox::Detach()
{
    // A second call must not store again: the list is already empty, and the remembered selection
    // and scroll position would be overwritten with nothing.
    if (m_Detached)
        return;
    m_DetachedSelection = GetSelectedItemGuids();
    m_DetachedTop = GetVisibleRowsBegin();
    ClearItems();
    m_Detached = true;
    Refresh();
}

void CComponentListBox::Remove(const wxArrayString& guids)
{
    std::unordered_set<std::string> uids;
    for (const wxString& uid : guids)
        uids.insert(std::string(uid.utf8_str()));
    std::unordered_set<const ListBoxComponent*> removed;
    size_t first = static_cast<size_t>(-1);
    for (size_t i = 0; i < m_ContainedItems.size(); ++i)
        if (uids.count(m_ContainedItems[i]->uid))
        {
            removed.insert(m_ContainedItems[i]);
            if (first == static_cast<size_t>(-1))
                first = i;
        }
    if (!removed.empty())
    {
        // The rows are gone before the list is sorted and filtered again: what was selected and
        // shown at the top is remembered as Detach remembers it.
        m_DetachedSelection = GetSelectedItemGuids();
        m_DetachedTop = GetVisibleRowsBegin();
        m_Detached = true;
        CListBoxComponentArray kept;
        kept.reserve(m_ContainedItems.size() - removed.size());
        for (ListBoxComponent* row : m_ContainedItems)
        {
            if (removed.count(row))
                continue;
            // A sub-task whose parent goes stays, at the top level of what is left.
            if (removed.count(row->parent))
                row->parent = nullptr;
            kept.push_back(row);
        }
        for (const ListBoxComponent* row : removed)
            delete row;
        m_ContainedItems.swap(kept);
        // The shown rows still include pointers to deleted rows. They are emptied now, and
        // SetListItems fills them again from what is left.
        m_FilteredItems.clear();
        for (ListBoxComponent* row : m_ContainedItems)
        {
            // Depths are counted anew because a promoted row takes its whole branch up. With C
            // under B under A, removing A leaves B at level 0 and C at level 1, and CompareRows
            // relies on these depths. The bound on the level ends the loop even if the parent
            // links form a circle.
            int level = 0;
            for (const ListBoxComponent* up = row->parent; up && level <= static_cast<int>(m_ContainedItems.size());
                 up = up->parent)
                ++level;
            row->subtasklevel = level;
        }
    }
    SetListItems(m_ContainedItems, true, c_SortColumn);
    if (first == static_cast<size_t>(-1) || first < m_ContainedItems.size())
    {
        DeselectAll();
        if (first != static_cast<size_t>(-1) && first < m_FilteredItems.size())
            Select(first, true);
    }
}

void CComponentListBox::SetShowDescriptions(bool bShowDescriptions)
{
    m_bShowDescriptions = bShowDescriptions;
    RefreshAll();
}

void CComponentListBox::ToggleSelection()
{
    for (size_t i = 0; i < m_FilteredItems.size(); ++i)
        Select(i, !IsSelected(i));
}

// Selects all but the last shown row of each summary, ignoring case, so deleting the selection
// leaves one of each. For "a", "B", "A" only the first row is selected. Rows with an empty summary
// count as duplicates of one another.
void CComponentListBox::SelectDuplicates()
{
    DeselectAll();
    std::unordered_map<std::wstring, size_t> last;
    std::vector<std::wstring> lowered(m_FilteredItems.size());
    for (size_t i = 0; i < m_FilteredItems.size(); ++i)
    {
        lowered[i] = CManagerText::Lower(m_FilteredItems[i]->summary);
        last[lowered[i]] = i;
    }
    for (size_t i = 0; i < m_FilteredItems.size(); ++i)
        if (last[lowered[i]] != i)
            Select(i, true);
}

// ---- Questions by UID --------------------------------------------------------------------------

wxString CComponentListBox::GetItemGuid(size_t n) const
{
    return n < m_FilteredItems.size() ? m_FilteredItems[n]->GetGuid() : wxString();
}

wxArrayString CComponentListBox::GetSelectedItemGuids() const
{
    wxArrayString uids;
    // While detached the shown rows are gone or about to be replaced, so the answer is empty;
    // SetListItems reads the stored selection instead.
    if (m_Detached)
        return uids;
    unsigned long cookie = 0;
    for (int n = GetFirstSelected(cookie); n != wxNOT_FOUND; n = GetNextSelected(cookie))
        if (static_cast<size_t>(n) < m_FilteredItems.size())
            uids.Add(m_FilteredItems[static_cast<size_t>(n)]->GetGuid());
    return uids;
}

// Covers the rows that the filter hides as well, in sorted order.
wxArrayString CComponentListBox::GetAllItemGuids() const
{
    wxArrayString uids;
    uids.reserve(m_ContainedItems.size());
    for (const ListBoxComponent* row : m_ContainedItems)
        uids.Add(row->GetGuid());
    return uids;
}

// Adds up row heights from the first visible row, because heights differ from row to row. With
// rows of 40 and 60 pixels, y 50 is in the second row, and y 100 is already past it. A point above
// the client area gives the first visible row.
size_t CComponentListBox::GetIndexFromPos(wxPoint pos) const
{
    const int height = GetClientSize().y;
    int y = 0;
    for (size_t n = GetVisibleRowsBegin(); n < m_FilteredItems.size() && y <= height; ++n)
    {
        y += OnMeasureItem(n);
        if (pos.y < y)
            return n;
    }
    return static_cast<size_t>(-1);
}

// Walks the rows as GetIndexFromPos does but returns the top edge of the row that was hit: with
// rows of 40 and 60 pixels, y 50 gives 40. The two must measure alike to agree on the row.
int CComponentListBox::GetTopCoordinateFromPos(wxPoint pos) const
{
    const int height = GetClientSize().y;
    int y = 0;
    for (size_t n = GetVisibleRowsBegin(); n < m_FilteredItems.size() && y <= height; ++n)
    {
        const int next = y + OnMeasureItem(n);
        if (pos.y < next)
            return y;
        y = next;
    }
    return -1;
}

void CComponentListBox::InitEvent(wxCommandEvent& event, int n)
{
    // A selected row grows by its description and an unselected one shrinks back, so the rows
    // below move: all of them are drawn again.
    if (event.GetEventType() == wxEVT_LISTBOX && (m_bShowDescriptions || wxGetKeyState(WXK_CONTROL)))
        RefreshAll();
    wxVListBox::InitEvent(event, n);
}


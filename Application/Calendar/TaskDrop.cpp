/*
 * Turns the drop of a task row into one changed copy of that task. Apply drives it: it checks the
 * drop, clones the task, and lets FindNewParent, CalculateNewPosition and UpdateItemGroup work out
 * the parent, the sort position and the group's property before the store takes the copy. The row
 * list is a snapshot of what was on the screen, while parents and positions are read from the
 * store. Until the copy is added, the store still holds the state before the drop, so these
 * lookups see the old tree. A position of 0 means none throughout.
 */
#include "Application/Calendar/TaskDrop.h"

#include <cmath>
#include <limits>

#include "Application/Calendar/TaskPosition.h"
#include "Application/Calendar/TodoListBuilder.h"
#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/SupportFlags.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Model/Util.h"

namespace
{
// The whole square root of a non-negative number.
long long WholeRoot(long long value)
{
    // Negative input is treated like 0, which also keeps it away from sqrt.
    if (value <= 0)
        return 0;
    long long root = static_cast<long long>(std::sqrt(static_cast<long double>(value)));
    // Corrects a floating-point root that came out too high, and the next loop one too low.
    // Dividing instead of squaring the root avoids an overflow. For 10 the root is 3, as 4 is more
    // than 10 / 4.
    while (root > 0 && root > value / root)
        --root;
    while ((root + 1) <= value / (root + 1))
        ++root;
    return root;
}

// A position the list may write: positive and below 2^63; anything else (an overflow of the
// arithmetic, a negative neighbour) gives none.
long long Checked(__int128 value)
{
    if (value <= 0 || value > std::numeric_limits<long long>::max())
        return 0;
    return static_cast<long long>(value);
}
}

// Keeps a reference to the store, which must outlive this object. The row numbers passed in later
// refer to exactly this list.
CTaskDrop::CTaskDrop(CCalendarManager& store, const CConfig* pConfig, std::vector<TaskDropRow> rows)
    : m_Store(store), m_pConfig(pConfig), m_Rows(std::move(rows))
{
}

// The first row with the uid counts if several have it. Rows may have an empty uid, so callers
// rule out an empty one before they ask.
int CTaskDrop::FindRow(const wxString& uid) const
{
    for (size_t i = 0; i < m_Rows.size(); ++i)
        if (m_Rows[i].uid == uid)
            return static_cast<int>(i);
    return -1;
}

// Follows the task's parent link in the store, not the indentation on the screen. Gives -1 for a
// row without a task, a task without a parent, or a parent that isn't among the rows.
int CTaskDrop::FindParentItem(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_Rows.size()) || m_Rows[row].uid.empty())
        return -1;
    CalendarComponent* task = m_Store.GetComponent(m_Rows[row].uid);
    if (!task || !task->component)
        return -1;
    const wxString parent = CTodoListBuilder::ParentOf(task->component);
    return parent.empty() ? -1 : FindRow(parent);
}

// Goes by equal indentation alone and doesn't look at parents. FindPreviousSibling does the same
// upwards.
int CTaskDrop::FindNextSibling(int row) const
{
    if (row < 0)
        return -1;
    for (size_t i = static_cast<size_t>(row) + 1; i < m_Rows.size(); ++i)
        if (m_Rows[i].indent == m_Rows[row].indent)
            return static_cast<int>(i);
    return -1;
}

int CTaskDrop::FindPreviousSibling(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_Rows.size()))
        return -1;
    for (int i = row - 1; i >= 0; --i)
        if (m_Rows[i].indent == m_Rows[row].indent)
            return i;
    return -1;
}

// Gives the highest ancestor reached, even if there were fewer than the steps asked for, and -1 if
// not even the first step was possible.
int CTaskDrop::WalkUp(int row, int steps) const
{
    int reached = -1;
    // A RELATED-TO cycle in the data would walk forever: no walk is longer than the list.
    for (int step = 0; step < steps && step <= static_cast<int>(m_Rows.size()); ++step)
    {
        const int parent = FindParentItem(row);
        if (parent < 0)
            break;
        reached = row = parent;
    }
    return reached;
}

long long CTaskDrop::Position(const wxString& uid) const
{
    if (uid.empty())
        return 0;
    return CTaskPosition::GetItemPosition(m_Store, m_pConfig, uid);
}

// The position comes from the rows on both sides of the drop place and from how the drop level
// compares with the drop row's indent. The result is 0 when no usable position comes out. The
// previous argument must arrive empty, because some branches leave it untouched.
long long CTaskDrop::CalculateNewPosition(const wxString& dropUid, bool bDropAfter, int level,
                                          wxString& previous) const
{
    // The neighbours of the drop place.
    int beforeRow = -1;
    int afterRow = -1;
    int depth = 0;
    const int dropRow = FindRow(dropUid);
    if (dropRow < 0 || dropUid.empty())
    {
        // The drop row has no task: the last row stands in as the neighbour before, and nothing
        // follows.
        beforeRow = static_cast<int>(m_Rows.size()) - 1;
    }
    else
    {
        depth = m_Rows[dropRow].indent;
        if (bDropAfter)
        {
            beforeRow = dropRow;
            afterRow = dropRow + 1 < static_cast<int>(m_Rows.size()) ? dropRow + 1 : -1;
        }
        else
        {
            afterRow = dropRow;
            beforeRow = dropRow - 1;
        }
    }
    auto uidOf = [&](int row) { return row >= 0 ? m_Rows[row].uid : wxString(); };
    const wxString before = uidOf(beforeRow);
    const wxString after = uidOf(afterRow);

    long long newPos = 0;
    // Reached at the end of the list or before a row without a uid. The neighbour before is then
    // the drop row itself, so its position is the one to start from.
    if (after.empty())
    {
        const long long p = Position(dropUid);
        if (level < depth)
        {
            const int shift = depth - level;
            // Doubles the position for each level the task moves out: 1000 with a shift of 2
            // becomes 4000. The limit on the shift keeps the product within 128 bits, and Checked
            // then drops anything beyond 63.
            newPos = shift < 63 && p > 0 ? Checked(static_cast<__int128>(p) << shift) : 0;
            const int reached = WalkUp(beforeRow, shift);
            previous = uidOf(reached);
        }
        else if (level > depth)
        {
            // One or more levels deeper: half the position, so 1000 gives 500.
            newPos = Checked(p / 2);
            previous = uidOf(FindPreviousSibling(beforeRow));
        }
        else
        {
            if (p > 0)
                newPos = Checked(static_cast<__int128>(p) + WholeRoot(p));
            previous = before;
        }
    }
    else if (before.empty())
    {
        const long long q = Position(after);
        // First in the list or right below a row without a uid: a little ahead of the follower,
        // 10000 giving 9900. A follower at 1 leaves 0, so no position.
        if (q != 0)
            newPos = Checked(static_cast<__int128>(q) - WholeRoot(q));
    }
    else
    {
        const long long b = Position(before);
        const long long a = Position(after);
        if (level == depth)
        {
            // Halfway between the neighbours: 1000 and 2000 give 1500. The sum is formed in 128
            // bits, as two large positions together can pass 2^63.
            newPos = Checked((static_cast<__int128>(a) + b) / 2);
            // When dropping before a row, the row above may be deeper, so the nearest earlier row
            // with the follower's indent is taken instead.
            previous = bDropAfter ? before : uidOf(FindPreviousSibling(afterRow));
        }
        else if (level > depth)
        {
            if (a > 0)
                newPos = Checked(static_cast<__int128>(a) - WholeRoot(a));
        }
        else
        {
            const int ancestor = WalkUp(beforeRow, depth - level);
            if (ancestor >= 0)
            {
                const int sibling = FindNextSibling(ancestor);
                // Places the task between the ancestor it leaves and the next row at that
                // ancestor's indent: 4000 and 8000 give 6000.
                if (sibling >= 0)
                    newPos = Checked((static_cast<__int128>(Position(uidOf(sibling))) + Position(uidOf(ancestor))) / 2);
                else if (b > 0)
                    newPos = Checked(static_cast<__int128>(b) - WholeRoot(b));
            }
            previous = before;
        }
    }
    return newPos;
}

// Each full 20 of dx moves one level, and the division drops the rest in both directions, so 19
// and -19 change nothing. A task at level 1 dragged by 45 asks for level 3, but under a parent row
// at indent 1 it gets 2. With no parent row, or with sub-tasks off, the level is 0.
int CTaskDrop::DropLevel(int dragIndent, int dx, int parentIndent, bool bSubtasks)
{
    if (!bSubtasks)
        return 0;
    const int level = dragIndent + dx / 20;
    const int deepest = parentIndent < 0 ? 0 : parentIndent + 1;
    return std::max(0, std::min(level, deepest));
}

// Answers PARENT_ROOT to remove the parent link, PARENT_SET to write newParent, and PARENT_KEEP to
// leave the link alone. Only PARENT_SET comes with a uid in newParent.
CTaskDrop::eParentChange CTaskDrop::FindNewParent(const wxString& dragUid, int parentRow, int level,
                                                  wxString& newParent) const
{
    newParent.clear();
    if (parentRow < 0 || level == 0)
    {
        CLog::Debug("Dropped on root");
        return PARENT_ROOT;
    }
    int parent = -1;
    // Deeper than the row above means a child of that row.
    if (level > m_Rows[parentRow].indent)
        parent = parentRow;
    else
    {
        // Otherwise the task becomes a sibling of the ancestor at its level and shares that one's
        // parent. With the row above at indent 2 and a level of 1, the climb stops at the indent 1
        // row and takes its parent.
        int row = parentRow;
        // The guard ends the climb if the parent links form a circle.
        for (size_t guard = 0; row >= 0 && guard <= m_Rows.size(); ++guard)
        {
            if (m_Rows[row].indent < level)
            {
                row = -1;
                break;
            }
            if (m_Rows[row].indent == level)
                break;
            row = FindParentItem(row);
        }
        parent = row >= 0 ? FindParentItem(row) : -1;
    }
    newParent = parent >= 0 ? m_Rows[parent].uid : wxString();
    CLog::DebugArgs("Dropped as child of item: %s", newParent);

    // The place may lie under the dragged task itself: it would become its own ancestor.
    int row = parentRow;
    // Starts at the row above itself, so that a drop directly under the dragged task is caught as
    // well as one further down its branch.
    for (size_t guard = 0; row >= 0 && guard <= m_Rows.size(); ++guard)
    {
        if (m_Rows[row].uid == dragUid)
        {
            CLog::Debug("Dropped over child item");
            newParent.clear();
            return PARENT_KEEP;
        }
        row = FindParentItem(row);
    }
    return newParent.empty() ? PARENT_KEEP : PARENT_SET;
}

// Gives the task the property that makes it belong to the group it was dropped in. Only the copy
// and the caller's handler list are changed, while pComponent just supplies the display zone. An
// unchanged group returns early without touching either.
void CTaskDrop::UpdateItemGroup(eTodoListSorting primaryOrder, const wxVariant& dragValue,
                                const wxVariant& dropValue, icalcomponent* pIcalComponent,
                                CalendarComponent* pComponent, CHandlerArray& handlers) const
{
    // A null group value reads as an empty text or as -1, which isn't one of the numbers the
    // priority and status cases single out.
    auto text = [](const wxVariant& value) { return value.IsNull() ? wxString() : value.GetString(); };
    auto number = [](const wxVariant& value) { return value.IsNull() ? -1L : value.GetLong(); };
    switch (primaryOrder)
    {
    case TODOLIST_SORT_BY_CATEGORY:
    {
        const wxString from = text(dragValue);
        const wxString to = text(dropValue);
        if (from.CmpNoCase(to) == 0)
            return;
        wxArrayString categories;
        CUtil::GetAllProperties(pIcalComponent, ICAL_CATEGORIES_PROPERTY, categories);
        if (from.empty())
        {
            // Coming from the group without a category, the task gets the target as its only one.
            categories.clear();
            categories.Add(to);
        }
        else
        {
            // Only the dragged category is exchanged and the others stay: a task in Work and Home
            // moved from Work to Errands ends up in Home and Errands. The Index test is needed
            // because wxArrayString asserts when told to remove a missing text.
            if (categories.Index(from, true) != wxNOT_FOUND)
                categories.Remove(from);
            if (!to.empty() && categories.Index(to, true) == wxNOT_FOUND)
                categories.Add(to);
        }
        CUtil::SetProperty(pIcalComponent, ICAL_CATEGORIES_PROPERTY, categories);
        break;
    }
    case TODOLIST_SORT_BY_DUE_DATE:
    case TODOLIST_SORT_BY_START_DATE:
    {
        const wxDateTime from = dragValue.IsNull() ? wxDateTime() : dragValue.GetDateTime();
        const wxDateTime to = dropValue.IsNull() ? wxDateTime() : dropValue.GetDateTime();
        if (from.IsValid() && to.IsValid() && from.IsEqualTo(to))
            return;
        const icalproperty_kind kind =
            primaryOrder == TODOLIST_SORT_BY_DUE_DATE ? ICAL_DUE_PROPERTY : ICAL_DTSTART_PROPERTY;
        icaltimezone* zone = CTimeConverter::FindTimeZone(pComponent);
        if (!to.IsValid())
        {
            // Dropped among the tasks without a date.
            CUtil::RemoveProperty(pIcalComponent, kind);
            break;
        }
        // The property keeps its time of day and its form (date, floating, UTC or zoned time):
        // only its date becomes the drop date.
        icalproperty* property = icalcomponent_get_first_property(pIcalComponent, kind);
        icaltimetype time;
        if (property && CTimeConverter::GetValueTime(property, time) && !icaltime_is_null_time(time))
        {
            // Editing the value in place leaves the property's parameters, such as its TZID,
            // untouched. A due time of 5 March 17:30 dropped on 8 March becomes 8 March 17:30. The
            // month gets 1 added because wxDateTime counts from 0.
            time.year = to.GetYear();
            time.month = to.GetMonth() + 1;
            time.day = to.GetDay();
            icalvalue* value = icalproperty_get_value(property);
            if (icalvalue_isa(value) == ICAL_DATE_VALUE)
                icalvalue_set_date(value, time);
            else
                icalvalue_set_datetime(value, time);
        }
        else
        {
            wxDateTime target = to;
            CUtil::SetProperty(pIcalComponent, kind, &target, false, zone);
        }
        break;
    }
    case TODOLIST_SORT_BY_PRIORITY:
    {
        const long to = number(dropValue);
        if (number(dragValue) == to)
            return;
        // The groups 0, 1 and 2 become the iCalendar priorities 1, 5 and 9. Any other group, a
        // null one included, writes 0, which the standard defines as no priority.
        int priority = to == 0 ? 1 : to == 1 ? 5 : to == 2 ? 9 : 0;
        CUtil::SetProperty(pIcalComponent, ICAL_PRIORITY_PROPERTY, &priority);
        break;
    }
    case TODOLIST_SORT_BY_STATUS:
    {
        const long to = number(dropValue);
        if (number(dragValue) == to)
            return;
        const icalproperty_status status = to == 1   ? ICAL_STATUS_INPROCESS
                                           : to == 2 ? ICAL_STATUS_COMPLETED
                                           : to == 3 ? ICAL_STATUS_CANCELLED
                                                     : ICAL_STATUS_NEEDSACTION;
        CCalendarManager::SetComponentStatus(pIcalComponent, status, 0, wxDateTime(),
                                             CTimeConverter::FindTimeZone(pComponent));
        break;
    }
    case TODOLIST_SORT_BY_LOCATION:
    {
        const wxString to = text(dropValue);
        if (text(dragValue).CmpNoCase(to) == 0)
            return;
        CUtil::SetProperty(pIcalComponent, ICAL_LOCATION_PROPERTY, to);
        break;
    }
    case TODOLIST_SORT_BY_CALENDAR:
    {
        const wxString from = text(dragValue);
        const wxString to = text(dropValue);
        if (from.CmpNoCase(to) == 0)
            return;
        for (auto it = handlers.begin(); it != handlers.end(); ++it)
            if (*it && (*it)->GetName().CmpNoCase(from) == 0)
            {
                // Erasing invalidates the iterator, so the loop must end right here.
                handlers.erase(it);
                break;
            }
        bool present = false;
        // A task can be held by several calendars, so the target may already be among them and
        // must not be added twice.
        for (CCalendarHandler* handler : handlers)
            present = present || (handler && handler->GetName().CmpNoCase(to) == 0);
        CCalendarHandler* target = present ? nullptr : m_Store.FindHandler(to);
        if (target)
            handlers.push_back(target);
        break;
    }
    // The remaining orders have no group property to write, so such a drop changes only the parent
    // and the position.
    default:
        break;
    }
}

// False means that nothing was dropped or that the write failed. The checks that refuse a drop all
// come before the clone is made, so they have nothing to free.
bool CTaskDrop::Apply(const Drop& drop)
{
    const int rows = static_cast<int>(m_Rows.size());
    if (drop.dragRow < 0 || drop.dragRow >= rows || drop.dropRow < 0 || drop.dropRow >= rows)
        return false;
    const TaskDropRow& dragged = m_Rows[drop.dragRow];
    const TaskDropRow& target = m_Rows[drop.dropRow];
    // A drop on the same row still counts when the level differs, as this is how a task is
    // indented or moved out in place.
    if (drop.dragRow == drop.dropRow && drop.level == dragged.indent)
        return false;
    CLog::DebugArgs("Drag: %s", dragged.uid);
    CLog::DebugArgs("Drop: %s", target.uid);
    if (drop.parentRow >= 0 && drop.parentRow < rows)
        CLog::DebugArgs("Parent: %s", m_Rows[drop.parentRow].uid);

    // The rows are a snapshot, so the task may have left the store since they were made.
    CalendarComponent* task = dragged.uid.empty() ? nullptr : m_Store.GetComponent(dragged.uid);
    if (!task || !task->component)
        return false;
    // The test spares a position lookup for every row when debug messages are off.
    if (CLog::IsEnabled(LOG_DEBUG))
        for (int i = 0; i < rows; ++i)
            CLog::DebugArgs("Item %i (%llu): %s", i, static_cast<unsigned long long>(Position(m_Rows[i].uid)),
                            m_Rows[i].uid);
    if (CUtil::IsReadOnly(task->component, nullptr, false) ||
        (CUtil::GetHandlerFlags(task) & SUPPORT_WRITE) == 0)
    {
        CLog::WarningArgs("The task \"%s\" is read-only: dropping it changes nothing.",
                          CUtil::GetBriefText(task->component, true, true));
        return false;
    }

    icalcomponent* copy = icalcomponent_new_clone(task->component);
    wxString newParent;
    switch (FindNewParent(dragged.uid, drop.parentRow >= 0 && drop.parentRow < rows ? drop.parentRow : -1,
                          drop.level, newParent))
    {
    case PARENT_ROOT:
        CUtil::RemoveProperty(copy, ICAL_RELATEDTO_PROPERTY);
        break;
    case PARENT_SET:
        CUtil::SetProperty(copy, ICAL_RELATEDTO_PROPERTY, newParent);
        break;
    case PARENT_KEEP:
        break;
    }

    wxString previous;
    // The arithmetic reads the drop level against the rows; it needs the level to stay within
    // what the rows allow, which DropLevel made sure of.
    const long long newPos = CalculateNewPosition(target.uid, drop.dropAfter, drop.level, previous);
    CLog::DebugArgs("New position for item: %llu", static_cast<unsigned long long>(newPos));
    // With no usable position, the task keeps the one it had.
    if (newPos > 0)
        CTaskPosition::SetItemPosition(copy, newPos, previous);

    // A copy of the list, so that moving between calendars doesn't alter the stored task before
    // the store accepts the change.
    CHandlerArray handlers = task->handlers;
    UpdateItemGroup(drop.primaryOrder, dragged.userData, target.userData, copy, task, handlers);

    wxDateTime now = CClock::Now();
    CUtil::SetProperty(copy, ICAL_LASTMODIFIED_PROPERTY, &now, false, nullptr);
    const wxString brief = CUtil::GetBriefText(copy, true, true);   // the store takes the copy over
    if (!m_Store.AddComponent(copy, handlers, ADD_WRITE | ADD_OVERWRITE))
        return false;
    bool bSuccess = true;
    m_Store.FlushComponents(bSuccess);
    // The change was staged by now. False tells the caller that it didn't reach the calendar.
    if (!bSuccess)
        CLog::WarningArgs("The dropped task \"%s\" could not be written to its calendar.", brief);
    return bSuccess;
}

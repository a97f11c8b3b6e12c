#pragma once
// CTaskDrop: what a task dropped in a task list becomes. The list hands over its rows as they
// are shown (each task row with its UID, indent level and group value; header and separator
// rows without UID), where the task was dropped and at what level, and the drop:
//   - picks the new parent: none at level 0, the row above when the level is deeper than it,
//     else the ancestor of the row above that sits one level higher than the drop level;
//     a task is never put under itself or one of its own sub-tasks;
//   - places it between its new neighbours: the mean of their positions, or a step of the
//     square root of the neighbour's position at either end of a level, and names the task
//     above it as its previous task;
//   - moves it into the group it was dropped in (category, date, status, priority, location,
//     calendar) when the list is grouped;
//   - changes only the dragged task's own properties, and goes through the store's staging and
//     flush like an edit: its calendars get one write for it.
// A task that is read-only, or that none of its calendars may write, is left as it was. GUI
// thread (it reads and changes the store).

#include <vector>

#include <libical/ical.h>
#include <wx/string.h>
#include <wx/variant.h>

#include "Application/Model/CalendarComponent.h"
#include "Application/Settings/Config.h"   // eTodoListSorting

class CCalendarManager;
class CConfig;

// One row of the list as the drop sees it.
struct TaskDropRow
{
    wxString uid;        // empty for header, separator and empty rows
    int indent = 0;      // sub-task level, 0 at the top
    wxVariant userData;  // the row's group value
};

class CTaskDrop
{
public:
    // pConfig: the stored custom indexes (may be null).
    CTaskDrop(CCalendarManager& store, const CConfig* pConfig, std::vector<TaskDropRow> rows);

    // The first row with the UID (an empty UID: the first row without one); -1 when none.
    int FindRow(const wxString& uid) const;
    // The row of the parent the task of the row names (RELATED-TO); -1 when it shows no stored
    // task, has no parent or the parent has no row.
    int FindParentItem(int row) const;
    // The nearest row after / before the row with the same indent level, even across a row of
    // lower level; -1 when none.
    int FindNextSibling(int row) const;
    int FindPreviousSibling(int row) const;

    // The custom position of a stored task (0 for a row without task).
    long long Position(const wxString& uid) const;
    // The new position for a task dropped after (or before) the row of dropUid at the level;
    // 0 when the drop gives none. previous becomes the UID of the task before it, or empty.
    long long CalculateNewPosition(const wxString& dropUid, bool bDropAfter, int level, wxString& previous) const;

    // The level a drag reaches: the dragged row's level plus whole steps of 20 pixels to the
    // right (rounded toward zero), from 0 to one deeper than the row above (0 without one:
    // parentIndent -1); 0 when the calendar has no sub-tasks.
    static int DropLevel(int dragIndent, int dx, int parentIndent, bool bSubtasks);

    enum eParentChange
    {
        PARENT_ROOT,        // the task goes to the top level: RELATED-TO is removed
        PARENT_SET,         // RELATED-TO becomes newParent
        PARENT_KEEP,        // RELATED-TO stays (no parent found, or the place lies under the task itself)
    };
    // The new parent of the dragged task for the row above the drop place (-1: none) and the
    // drop level.
    eParentChange FindNewParent(const wxString& dragUid, int parentRow, int level, wxString& newParent) const;

    // Changes the copy (and the calendar list staged with it) for the group of the drop row
    // when the list is grouped by primaryOrder and the two rows' group values differ.
    void UpdateItemGroup(eTodoListSorting primaryOrder, const wxVariant& dragValue, const wxVariant& dropValue,
                         icalcomponent* pIcalComponent, CalendarComponent* pComponent,
                         CHandlerArray& handlers) const;

    struct Drop
    {
        int dragRow = -1;      // the row dragged
        int dropRow = -1;      // the row the place is relative to
        bool dropAfter = true; // after (true) or before it
        int parentRow = -1;    // the task row right above the place, which may become the parent
        int level = 0;         // the drop level
        eTodoListSorting primaryOrder = TODOLIST_SORT_CUSTOM;
    };
    // Carries the drop out: true when the changed task was staged and flushed. False (nothing
    // changed) when there is no drag or drop row, the task lands where it was, it is no longer
    // stored, or it may not be written (logged).
    [[nodiscard]] bool Apply(const Drop& drop);

    const std::vector<TaskDropRow>& GetRows() const { return m_Rows; }

private:
    // The row reached by walking up `steps` parent rows from the row; stops early at a row
    // without parent row (keeping the last reached); -1 when the first step finds none.
    int WalkUp(int row, int steps) const;

    CCalendarManager& m_Store;
    const CConfig* m_pConfig;
    std::vector<TaskDropRow> m_Rows;
};

#pragma once
// CItemListTodo: the task list. Each rebuild takes the tasks of the store through the window's
// filter, groups and sorts them on two levels and nests sub-tasks under their parents
// (CTodoListBuilder), then makes one header row per group and one row per task from the
// template of the task's state (due today, overdue, completed, cancelled, by priority, plain),
// in the variant for having no, collapsed or shown sub-tasks, indented one level per generation.
//
// Rows of tasks in progress or completed show a progress bar between their background and their
// text. The context menu sets a task's status, the two sort orders and the hiding switches.
//
// Dragging a task row (when the list or its second level is in the custom order) moves the task:
// while the pointer moves, each drawing works out the drop place and level from the row under
// the pointer and the horizontal distance dragged (20 pixels a level), and draws the skin's drag
// marks; releasing the button hands the place to CTaskDrop, which changes only the dragged task
// and writes it through the store; Escape cancels and changes nothing. GUI thread only.

#include <memory>

#include <libical/ical.h>

#include "Application/Calendar/ItemList.h"
#include "Application/Calendar/SortableTodoItem.h"
#include "Application/Calendar/TaskDrop.h"
#include "Application/Calendar/TodoListBuilder.h"

class CItemGroupItem;
class CItemImage;
class wxMenu;

class CItemListTodo : public CItemList
{
public:
    CItemListTodo(CSkin* pSkin, CWindowContainer* pWindow);
    explicit CItemListTodo(const CItemListTodo* pSource);
    ~CItemListTodo() override;

    CItem* Duplicate() override { return new CItemListTodo(this); }
    void Create(bool bRecalculate) override;
    wxRect Draw(wxBitmap& destBitmap) override;
    eEventResult OnMouseMove(wxMouseEvent& event) override;
    eEventResult OnLeftDown(wxMouseEvent& event) override;
    eEventResult OnLeftUp(wxMouseEvent& event) override;
    eEventResult OnLeftDoubleClick(wxMouseEvent& event) override;
    eEventResult OnKeyUp(wxKeyEvent& event) override;
    eEventResult OnTimer() override;
    wxMenu* GetContextMenu(const wxPoint& pos, wxString& strTitle) override;
    void Set(const wxString& strField, const wxString& strValue) override;
    wxString Get(const wxString& strField) override;
    void ClearEvents(const wxString& strCalendar) override;

    // Takes the image item over (a former one is deleted); null: no progress bars.
    void SetProgressImage(CItemImage* pImage);
    CItemImage* GetProgressImage() const { return m_ProgressImage.get(); }
    // Hides upcoming, cancelled and completed tasks in the window unless it has its own choice.
    void ShowTodayOnly();

    static wxString GetPriorityText(int priority) { return CTodoListBuilder::GetPriorityText(priority); }
    static wxString GetStatusText(icalproperty_status status) { return CTodoListBuilder::GetStatusText(status); }
    // The custom position of a stored task, and writing one into a task copy.
    long long GetItemPosition(const wxString& strGUID);
    static void SetItemPosition(icalcomponent* pIcalComponent, long long pos, const wxString& strPrevious);

    // The menu parts.
    eTodoListSorting AddSortMenus(wxMenu* pTodoMenu);
    static void AddTaskStatusMenu(wxMenu* pTodoMenu, CalendarComponent* pComponent);

    const CSortableTodoItemArray& GetEntries() const { return m_ArrayItems; }
    bool IsDragging() const { return m_Dragging; }
    int GetDragLevel() const { return m_DragCurrentIndex; }

private:
    // Plans the rows of the task and, indented one level further each, of its sub-tasks;
    // whether the task gets a row.
    bool PlanTaskRows(SortableTodoItem* pItem, int indent);
    // The row kind of the task's row; below 0 for none.
    int RowKind(SortableTodoItem* pItem) const;
    CItemGroupItem* FillGroupItemData(SortableTodoItem* pItem, const CTodoListBuilder& builder);
    // Whether the window's orders allow dragging.
    bool CanDrag() const;
    // The rows as the drop arithmetic sees them.
    std::vector<TaskDropRow> DropRows() const;
    int RowIndex(const CItemGroupItem* pRow) const;
    // The drop place and the marks of a drag, after row n is drawn (row in window coordinates).
    void DrawDragFeedback(size_t n, CItemGroupItem* pRow, wxBitmap& destBitmap);
    // Draws the bitmap element, when the skin has one, tiled into the area.
    void DrawDragMark(const wxString& element, const wxRect& area, int left, int top, int right, int bottom,
                      wxBitmap& destBitmap);
    // Ends a drag: the mouse grab released, the tooltips back on.
    void EndDrag();
    const CConfig& Settings() const;

    std::unique_ptr<CItemImage> m_ProgressImage;   // the progress bar of a row; may be null
    bool m_Dragging = false;                        // a drag is in progress
    bool m_StartDragging = false;                   // the button went down where a drag may start
    wxPoint m_StartPos;
    wxPoint m_CurrentPos;
    CItemGroupItem* m_DragItem = nullptr;           // the row dragged; not owned
    CItemGroupItem* m_DropItem = nullptr;           // the row the drop place is relative to; not owned
    bool m_DropAfterItem = true;
    CItemGroupItem* m_DragParentItem = nullptr;     // the task row above the drop place; not owned
    int m_DragCurrentIndex = 0;                     // the drop level
    CSortableTodoItemArray m_ArrayItems;            // the top-level entries of the last build
    std::unique_ptr<CTodoListBuilder> m_Builder;    // the last build's, for rows made later
    wxDateTime m_LastFullRedraw;                    // the last full redraw OnTimer asked for
};

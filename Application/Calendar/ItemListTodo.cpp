/*
 * Builds the task list from the calendar store, draws it and lets the user reorder it with the
 * mouse. Create has the builder fill m_ArrayItems and plans one callback per row; a callback runs
 * when its row is needed and reads the entry and m_Builder through pointers, so both must outlive
 * the plans. A drag runs through OnLeftDown, OnMouseMove, Draw and OnLeftUp. Draw itself works out
 * the drop place, so a redraw has to come between the last move and the release; OnLeftUp only
 * hands the stored place to CTaskDrop.
 */
#include "Application/Calendar/ItemListTodo.h"

#include <algorithm>

#include <wx/intl.h>
#include <wx/menu.h>

#include "Application/Calendar/CalendarContext.h"
#include "Application/Calendar/ListContext.h"
#include "Application/Calendar/TaskPosition.h"
#include "Application/Core/Clock.h"
#include "Application/Calendar/ListProgressBar.h"
#include "Application/Calendar/ListRowShift.h"
#include "Application/Core/Log.h"
#include "Application/Items/ItemGroupItem.h"
#include "Application/Items/ItemGroupScroll.h"
#include "Application/Items/ItemImage.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/SupportFlags.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"
#include "Application/Skins/ElementBitmap.h"
#include "Application/Skins/Skin.h"
#include "Application/Windows/WindowContainer.h"
#include "Application/Windows/WindowContext.h"

namespace
{
// The attribute prefixes of the row kinds, in the order they are tested.
struct KindPrefix
{
    const char* prefix;
    int kind;
};
// None of these prefixes is the beginning of another, so a key matches one row at most. A new
// prefix that began another one would have to come after it.
const KindPrefix c_KindPrefixes[] = {
    {"header.", TODOLIST_ITEM_HEADER},
    {"item.", TODOLIST_ITEM_ITEM},
    {"empty.", TODOLIST_ITEM_EMPTY},
    {"duetodayitem.", TODOLIST_ITEM_DUE_TODAY_ITEM},
    {"overdueitem.", TODOLIST_ITEM_OVERDUE_ITEM},
    {"completeditem.", TODOLIST_ITEM_COMPLETED_ITEM},
    {"cancelleditem.", TODOLIST_ITEM_CANCELLED_ITEM},
    {"lowpriorityitem.", TODOLIST_ITEM_LOW_PRIORITY_ITEM},
    {"mediumpriorityitem.", TODOLIST_ITEM_MEDIUM_PRIORITY_ITEM},
    {"highpriorityitem.", TODOLIST_ITEM_HIGH_PRIORITY_ITEM},
};

bool HasPrefix(const wxString& key, const char* prefix)
{
    const wxString start(prefix);
    return key.length() > start.length() && key.Left(start.length()).CmpNoCase(start) == 0;
}

// The share of a task's progress bar: 1 when completed, its percentage when in progress; 0 for
// no bar.
double ProgressRatio(CalendarComponent* pComponent)
{
    // A task in progress at 45 percent gives 0.45, and a stored 130 is limited to 1. In progress
    // without a percentage, or at 0 percent, gives 0 and so no bar.
    const icalproperty_status status = CCalendarManager::GetComponentStatus(pComponent);
    if (status == ICAL_STATUS_COMPLETED)
        return 1.0;
    if (status != ICAL_STATUS_INPROCESS)
        return 0.0;
    int percent = 0;
    if (!CUtil::GetProperty(pComponent->component, ICAL_PERCENTCOMPLETE_PROPERTY, percent))
        return 0.0;
    return std::max(0.0, std::min(1.0, percent / 100.0));
}

// The index is the sort order's value, so the labels must keep the order of the enum. wxTRANSLATE
// only marks the texts for the catalogue; AddSortMenus translates them when a menu is made, in the
// language set by then.
const wxString c_SortLabels[TODOLIST_SORT_LAST] = {
    wxTRANSLATE("Alphabetically"), wxTRANSLATE("By Category"), wxTRANSLATE("By Due Date"),
    wxTRANSLATE("By Start Date"),  wxTRANSLATE("By Status"),   wxTRANSLATE("By Priority"),
    wxTRANSLATE("By Location"),    wxTRANSLATE("By Calendar"), wxTRANSLATE("Custom"),
};
}   // namespace

CItemListTodo::CItemListTodo(CSkin* pSkin, CWindowContainer* pWindow) : CItemList(pSkin, pWindow, TODOLIST_ITEM_LAST)
{
}

CItemListTodo::CItemListTodo(const CItemListTodo* pSource) : CItemList(pSource)
{
    if (pSource->m_ProgressImage)
        m_ProgressImage.reset(static_cast<CItemImage*>(pSource->m_ProgressImage->Duplicate()));
}

CItemListTodo::~CItemListTodo() = default;

const CConfig& CItemListTodo::Settings() const
{
    return CWindowContext::Get().GetSettings();
}

void CItemListTodo::SetProgressImage(CItemImage* pImage)
{
    m_ProgressImage.reset(pImage);
}

// Sets the three hide options for this skin and window only where they have no value yet, so a
// choice already stored, even "false", is kept. Without a configuration nothing happens.
void CItemListTodo::ShowTodayOnly()
{
    CConfig* pConfig = CWindowContext::Get().GetConfig();
    if (!pConfig)
        return;
    const wxString skin = SkinName();
    const wxString id = WindowID();
    for (CConfigSetting<bool>* setting :
         {&pConfig->TodoListHideComing, &pConfig->TodoListHideCanceled, &pConfig->TodoListHideCompleted})
    {
        if (!setting->HasValue(skin, id))
            setting->Set(skin, id, true);
    }
}

long long CItemListTodo::GetItemPosition(const wxString& strGUID)
{
    CCalendarManager* pStore = CCalendarContext::Get().GetCalendarManager();
    return pStore ? CTaskPosition::GetItemPosition(*pStore, &Settings(), strGUID) : 0;
}

void CItemListTodo::SetItemPosition(icalcomponent* pIcalComponent, long long pos, const wxString& strPrevious)
{
    CTaskPosition::SetItemPosition(pIcalComponent, pos, strPrevious);
}

// ---- Building ----------------------------------------------------------------------------

void CItemListTodo::Create(bool bRecalculate)
{
    // The entries of the last build stay until the builder makes the new ones in them.
    ResetGroups();
    m_TooltipComponents.clear();

    CCalendarManager* pStore = CCalendarContext::Get().GetCalendarManager();
    const CConfig& settings = Settings();
    const wxString skin = SkinName();
    const wxString id = WindowID();
    bool hasTasks = false;
    if (pStore)
    {
        const TodoListOptions options = TodoListOptions::Read(settings, skin, id);
        // The window and the header format are copied into the callback, because options is local
        // to this block while the builder lives on after Create.
        CWindowContainer* pWindow = m_Window;
        // The builder stays with the rows' plans: a row made after a scroll asks it for its
        // task's facts.
        m_Builder = std::make_unique<CTodoListBuilder>(
            *pStore, &settings, options, CClock::Now(),
            [](const wxString& uid) { return CCalendarContext::Get().AreSubtasksCollapsed(uid); },
            [pWindow, format = options.headerFormat](const wxDateTime& day) {
                return CItemList::CreateStringFromDate(day, pWindow, format);
            });
        m_Builder->Build(m_ArrayItems);

        wxString previousHeader;
        for (auto& entry : m_ArrayItems)
        {
            if (RowsFull())
                break;
            // An entry without text is left out with all of its subtasks, and it does not start a
            // new header either.
            if (entry->text.empty())
                continue;
            // A header is planned when it differs from the one before, whatever the case: "Work",
            // "work", "Home" give two headers. Entries of one group therefore have to stand next
            // to each other. As previousHeader starts empty, leading entries without a header get
            // no header row.
            if (entry->header.CmpNoCase(previousHeader) != 0)
            {
                previousHeader = entry->header;
                // The separator goes between groups, so the first group has none above it.
                if (GetPlannedRowCount() > 0)
                    PlanSeparator();
                if (GetGroupItem(TODOLIST_ITEM_HEADER))
                {
                    // The callback keeps the entry's own address, not the loop's reference to the
                    // array slot, because it can run after this loop has ended.
                    SortableTodoItem* pEntry = entry.get();
                    PlanRow(TODOLIST_ITEM_HEADER, [this, pEntry](CalendarComponent*&) {
                        CItemGroupItem* pHeader = CreateGroupItem(TODOLIST_ITEM_HEADER, wxString());
                        pHeader->SetText(pEntry->header);
                        pHeader->SetUserData(pEntry->userData);
                        return pHeader;
                    });
                }
            }
            // The call stands left of the || on purpose. With hasTasks first, the || would skip
            // PlanTaskRows as soon as one task had been planned, and the list would end there.
            hasTasks = PlanTaskRows(entry.get(), 0) || hasTasks;
        }
    }
    else
        m_ArrayItems.clear();

    // Only planned task rows count here. A list that shows just its empty text still gets
    // SMART_HIDE_YES.
    if (hasTasks)
        m_SmartHideStatus = IsVisible() ? SMART_HIDE_NO : SMART_HIDE_YES;
    else
    {
        m_SmartHideStatus = SMART_HIDE_YES;
        if (settings.ShowEmptyListText.Get(skin, id) && !m_EmptyItemText.empty())
        {
            if (GetGroupItem(TODOLIST_ITEM_EMPTY))
                PlanRow(TODOLIST_ITEM_EMPTY, [this](CalendarComponent*&) {
                    CItemGroupItem* pEmpty = CreateGroupItem(TODOLIST_ITEM_EMPTY, wxString());
                    pEmpty->SetText(wxGetTranslation(m_EmptyItemText));
                    return pEmpty;
                });
        }
    }

    // The base class's Create comes after the planning is complete, and the log below reads
    // m_GroupItems only after it.
    CItemList::Create(bRecalculate);
    if (CLog::IsEnabled(LOG_DEBUG))
    {
        CLog::DebugArgs("CItemListTodo::Create(%s)", GetID());
        for (const auto& row : m_GroupItems)
        {
            if (row->GetItemID().empty())
            {
                if (!row->GetText().empty())
                    CLog::DebugArgs("  %s", row->GetText());
            }
            else
                CLog::DebugArgs("    ID: %s (%s)", row->GetItemID(), row->GetText().Left(16));
        }
        CLog::DebugArgs("Created todo list with %i items in the array", static_cast<int>(m_ArrayItems.size()));
    }
    }

// Plans the task's row, then its subtasks one level deeper, so that parents come directly before
// their children: a task, its child and its grandchild get the indents 0, 1 and 2. If the task
// itself gets no row, its subtasks get none either. The result tells only about the task's own
// row.
bool CItemListTodo::PlanTaskRows(SortableTodoItem* pItem, int indent)
{
    if (RowsFull())
        return false;
    const int kind = RowKind(pItem);
    if (kind < 0 || !GetGroupItem(static_cast<size_t>(kind)))
        return false;
    PlanRow(static_cast<size_t>(kind), [this, pItem, indent](CalendarComponent*& pTooltip) {
        CItemGroupItem* pRow = FillGroupItemData(pItem, *m_Builder);
        if (pRow)
        {
            pRow->SetIndentCount(indent);
            pTooltip = pItem->component;
        }
        return pRow;
    });
    for (auto& child : pItem->children)
        PlanTaskRows(child.get(), indent + 1);
    return true;
}

// Asks the same question as FillGroupItemData, of the same builder and with the builder's GetNow
// instead of the clock. Planned and made row thus agree on the kind, even when the row is made
// later after a scroll. A negative result means no row.
int CItemListTodo::RowKind(SortableTodoItem* pItem) const
{
    const TodoTaskFacts& facts = m_Builder->Facts(pItem->component);
    const eTodoListItemState state = m_Builder->GetItemState(facts.uid);
    return CTodoListBuilder::ChooseRowKind(
        facts, state, m_Builder->GetNow(), [this](int k) { return GetGroupItem(static_cast<size_t>(k)) != nullptr; },
        pItem->due, pItem->bOverdue);
}

// Makes the row for a planned task, or returns null when no kind fits or the row cannot be
// created. The looks are layered in two steps: the categories with the priority first, then the
// row's own appearance with that result.
CItemGroupItem* CItemListTodo::FillGroupItemData(SortableTodoItem* pItem, const CTodoListBuilder& builder)
{
    CalendarComponent* task = pItem->component;
    const TodoTaskFacts& facts = builder.Facts(task);
    const eTodoListItemState state = builder.GetItemState(facts.uid);
    const int kind = CTodoListBuilder::ChooseRowKind(
        facts, state, builder.GetNow(), [this](int k) { return GetGroupItem(static_cast<size_t>(k)) != nullptr; },
        pItem->due, pItem->bOverdue);
    if (kind < 0)
        return nullptr;
    CItemGroupItem* pRow = CreateGroupItem(static_cast<size_t>(kind), facts.uid);
    if (!pRow)
        return nullptr;

    // The row's appearance, then the task's categories and its priority's appearance.
    const CAppearanceItemArray rowAppearance = pRow->GetAppearance();
    COwnedAppearanceArray category =
        m_Skin ? m_Skin->GetCategoryAppearances().CreateCategoryAppearance(task, 4, WindowID())
               : COwnedAppearanceArray();
    // The owned arrays stay in named locals because the arrays from Borrow are used further down,
    // up to SetAppearance.
    const CAppearanceItemArray categoryItems = CAppearanceContainer::Borrow(category);
    const int priority = facts.priority;
    CAppearanceItemArray priorityItems;
    // Priorities 1 to 4 use the high appearance, 5 the medium one and 6 or more the low one; 0
    // adds nothing. In iCalendar 1 is the highest priority and 0 means undefined. This applies
    // whatever kind of row was chosen, so an overdue row can carry it too.
    if (priority >= 1 && priority <= 4)
        priorityItems = m_Appearance.GetAppearances(TODOLIST_ITEM_HIGH_PRIORITY_ITEM);
    else if (priority == 5)
        priorityItems = m_Appearance.GetAppearances(TODOLIST_ITEM_MEDIUM_PRIORITY_ITEM);
    else if (priority > 5)
        priorityItems = m_Appearance.GetAppearances(TODOLIST_ITEM_LOW_PRIORITY_ITEM);
    COwnedAppearanceArray taskAppearance =
        CAppearanceContainer::CombineAppearances(&categoryItems, &priorityItems, -1);
    const CAppearanceItemArray taskItems = CAppearanceContainer::Borrow(taskAppearance);
    COwnedAppearanceArray combined = CAppearanceContainer::CombineAppearances(&rowAppearance, &taskItems, -1);
    pRow->SetAppearance(combined);

    wxString url;
    if (!CUtil::GetProperty(task->component, ICAL_URL_PROPERTY, url))
        url.clear();
    pRow->AddLinkButton(url);
    // The entry's text is its sort key; the row shows the calendar's texts as isolated runs.
    pRow->SetText(builder.CreateShownTodoString(task, facts));
    pRow->SetItemID(facts.uid);
    pRow->SetUserData(pItem->userData);
    pRow->SetMultiline(Settings().ShowFullTodoSummary.Get(SkinName(), WindowID()));
    pRow->SetDate(facts.due);
    return pRow;
}

// Asks for a full redraw when the builder finds a task that has newly become due, but not within
// five minutes after m_ClearTime.
eEventResult CItemListTodo::OnTimer()
{
    const wxDateTime now = CClock::Now();
    if (m_ClearTime.IsValid() && now.IsEarlierThan(m_ClearTime + wxTimeSpan::Minutes(5)))
        return EVENT_RESULT_NONE;
    if (!CTodoListBuilder::FindNewlyDue(m_ArrayItems, now))
        return EVENT_RESULT_NONE;
    // At most one full redraw a minute, so that a task which stays "newly due" after the rebuild
    // cannot keep the windows redrawing. After a redraw at 10:00:00, a request at 10:00:40 is only
    // logged; one at 10:01:01 goes through.
    if (!m_LastFullRedraw.IsValid() || now.IsLaterThan(m_LastFullRedraw + wxTimeSpan::Minutes(1)))
    {
        m_LastFullRedraw = now;
        return EVENT_RESULT_REDRAW_EVERYTHING;
    }
    CLog::DateTime(LOG_DEBUG, "Redraw loop detected. Last redraw time is less than minute old.", m_LastFullRedraw,
                   false);
    return EVENT_RESULT_NONE;
}

void CItemListTodo::ClearEvents(const wxString& strCalendar)
{
    CLog::DebugArgs("Clearing tasks for calendar %s in list %s", strCalendar, GetID());
    CItemList::ClearEvents(strCalendar);
    // Runs from the back, so that erasing an entry moves only those already looked at.
    for (size_t i = m_ArrayItems.size(); i-- > 0;)
    {
        if (HeldOnlyBy(m_ArrayItems[i]->component, strCalendar))
            m_ArrayItems.erase(m_ArrayItems.begin() + static_cast<long>(i));
    }
    CLog::DebugArgs("Number of tasks still left in the array: %i", static_cast<int>(m_ArrayItems.size()));
}

// ---- Drawing -----------------------------------------------------------------------------

wxRect CItemListTodo::Draw(wxBitmap& destBitmap)
{
    // The drop place is found anew in each pass; a pointer outside the rows thus leaves m_DropItem
    // null and a release there changes nothing. m_DragItem is kept between passes.
    m_DropItem = nullptr;
    m_DragParentItem = nullptr;
    m_DragCurrentIndex = 0;
    CCalendarManager* pStore = CCalendarContext::Get().GetCalendarManager();
    wxRect clip;
    // Without a scrolling parent clip keeps the height 0, which below means that each row is
    // drawn.
    if (const auto* pScroll = dynamic_cast<const CItemGroupScroll*>(m_Parent))
        clip = pScroll->GetItemRect();
    wxRect drawn;
    auto add = [&drawn](const wxRect& rect) {
        if (!rect.IsEmpty())
            drawn = drawn.IsEmpty() ? rect : drawn.Union(rect);
    };
    for (size_t n = 0; n < m_GroupItems.size(); ++n)
    {
        CItemGroupItem* pRow = m_GroupItems[n].get();
        CListRowShift shift(this, pRow);
        const bool visible = clip.height == 0 || clip.Intersects(pRow->GetItemRect());
        if (visible)
        {
            add(pRow->Draw(destBitmap));
            // Header rows have no item ID, so no task is looked up for them and they get no bar.
            CalendarComponent* task =
                m_ProgressImage && pStore && !pRow->GetItemID().empty() ? pStore->GetComponent(pRow->GetItemID()) : nullptr;
            const double ratio = task ? ProgressRatio(task) : 0.0;
            if (ratio > 0.0)
            {
                CListProgressBar::Draw(*m_ProgressImage, pRow->GetItemRect(), ratio, destBitmap);
            }
            add(pRow->DrawItemText(destBitmap));
        }
        // Called for rows outside the clip as well, so that the row where the drag began is still
        // found after it has been scrolled out of sight.
        if (m_Dragging)
            DrawDragFeedback(n, pRow, destBitmap);
    }
    return drawn;
}

// Without a skin or a valid bitmap the mark is left out, but the drag still works: the callers set
// the dragged and the drop row whether or not anything was painted.
void CItemListTodo::DrawDragMark(const wxString& element, const wxRect& area, int left, int top, int right, int bottom,
                                 wxBitmap& destBitmap)
{
    auto* pElement = m_Skin ? dynamic_cast<CElementBitmap*>(m_Skin->GetElement(element)) : nullptr;
    wxBitmap* pBitmap = pElement ? pElement->GetBitmap(0) : nullptr;
    if (!pBitmap || !pBitmap->IsOk())
        return;
    wxArrayInt margins;
    for (int margin : {left, top, right, bottom})
        margins.Add(margin);
    CItem::DrawBitmap(pBitmap, ALIGN_TOP_LEFT, SCALING_TILE, margins, destBitmap, area, 0);
}

// Called once per row while dragging. The row under the start point becomes m_DragItem; the row
// level with the pointer sets the drop row, the side, the possible parent and the level that
// OnLeftUp reads. An early return leaves these unset for this pass.
void CItemListTodo::DrawDragFeedback(size_t n, CItemGroupItem* pRow, wxBitmap& destBitmap)
{
    wxPoint start = m_StartPos;
    wxPoint current = m_CurrentPos;
    if (const auto* pScroll = dynamic_cast<const CItemGroupScroll*>(m_Parent))
    {
        start.y -= pScroll->GetScrollOffset();
        current.y -= pScroll->GetScrollOffset();
    }
    const wxRect rowRect = pRow->GetItemRect();
    if (rowRect.Contains(start))
    {
        DrawDragMark("internal.todo.drag.start", wxRect(rowRect).Inflate(1), 5, 5, 5, 5, destBitmap);
        m_DragItem = pRow;
    }
    // The band has the row's height but the list's full width, so an indented row also takes the
    // pointer at the left of its indent.
    wxRect band = rowRect;
    band.x = m_ItemRect.x;
    band.width = m_ItemRect.width;
    if (!band.Contains(current))
        return;
    auto row = [this](size_t i) { return i < m_GroupItems.size() ? m_GroupItems[i].get() : nullptr; };
    int lineY = 0;
    // Splits the row into halves. With y 100 and height 21, GetBottom is 120 and the border 121 -
    // 10 = 111: pointer positions 100 to 110 mean above the row, 111 to 120 below it.
    if (current.y < band.GetBottom() + 1 - band.height / 2)
    {
        // A row without an ID is no task, so a drop above it becomes a drop after the row before
        // it, which is also the possible parent. Above the first row there is nothing to attach
        // to.
        if (pRow->GetItemID().empty())
        {
            if (n == 0)
                return;
            m_DropItem = row(n - 1);
            m_DropAfterItem = true;
            m_DragParentItem = row(n - 1);
        }
        else
        {
            m_DropItem = pRow;
            m_DropAfterItem = false;
            // Dropped before a task, the dragged one can become a subtask only of the row above,
            // and only if that row is a task. Directly under a header there is no parent.
            CItemGroupItem* pAbove = n > 0 ? row(n - 1) : nullptr;
            if (pAbove && !pAbove->GetItemID().empty())
                m_DragParentItem = pAbove;
        }
        lineY = rowRect.y - 1;
    }
    else
    {
        // Below a header the drop goes in front of the next row and no parent is set; if the
        // header is the last row, there is no place for it.
        if (pRow->GetItemID().empty())
        {
            if (!row(n + 1))
                return;
            m_DropItem = row(n + 1);
            m_DropAfterItem = false;
        }
        else
        {
            m_DropItem = pRow;
            m_DropAfterItem = true;
            m_DragParentItem = pRow;
        }
        lineY = rowRect.y + rowRect.height - 1;
    }
    // The level comes from the dragged row's indent, the sideways movement since the start, the
    // parent's indent (-1 for none) and whether the first handler of the task supports subtasks.
    // On an upward drag the drop row is drawn before the start row, which is why m_DragItem has to
    // last from one pass to the next.
    if (m_DragItem)
    {
        bool subtasks = false;
        if (CCalendarManager* pStore = CCalendarContext::Get().GetCalendarManager())
        {
            CalendarComponent* task = pStore->GetComponent(m_DragItem->GetItemID());
            subtasks = task && !task->handlers.empty() &&
                       (CUtil::GetHandlerTaskFlags(task->handlers[0]) & SUPPORT_SUBTASKS) != 0;
        }
        m_DragCurrentIndex = CTaskDrop::DropLevel(m_DragItem->GetIndentCount(), current.x - start.x,
                                                  m_DragParentItem ? m_DragParentItem->GetIndentCount() : -1, subtasks);
    }
    // The mark is centred on the line and moved right by the level: for a row at y 100 with height
    // 20, a drop below gives lineY 119 and a mark from 114 to 123. With an indent of 10, level 2
    // starts it 20 further right.
    const wxRect target(m_ItemRect.x + m_DragCurrentIndex * m_SubitemIndent, lineY - 5, m_ItemRect.width, 10);
    DrawDragMark("internal.todo.drag.target", target, 12, 0, 2, 0, destBitmap);
}

// ---- Dragging ----------------------------------------------------------------------------

bool CItemListTodo::CanDrag() const
{
    // Dragging needs the custom order, either as primary or as secondary under another primary
    // order. Under an alphabetical primary order the secondary one does not count; AddSortMenus
    // disables it there too.
    const CConfig& settings = Settings();
    const int primary = settings.GetTodoListSorting(SkinName(), WindowID(), true);
    const int secondary = settings.GetTodoListSorting(SkinName(), WindowID(), false);
    return primary == TODOLIST_SORT_CUSTOM ||
           (secondary == TODOLIST_SORT_CUSTOM && primary != TODOLIST_SORT_ALPHABETICALLY);
}

eEventResult CItemListTodo::OnLeftDown(wxMouseEvent& event)
{
    const eEventResult result = CItemList::OnLeftDown(event);
    if (!CanDrag() || !m_ItemRect.Contains(event.GetPosition()))
        return result;
    // The capture brings moves and the release to this window even when the pointer leaves it.
    // EndDrag gives it back.
    if (m_Window)
        m_Window->CaptureMouse();
    m_StartPos = event.GetPosition();
    // This only arms the drag. m_Dragging is set by OnMouseMove, so that a plain click stays a
    // click.
    m_StartDragging = true;
    CCalendarContext::Get().DisableTooltip();
    return EVENT_RESULT_SKIP_REDRAW;
}

eEventResult CItemListTodo::OnMouseMove(wxMouseEvent& event)
{
    if (!m_Dragging && m_StartDragging)
    {
        const wxPoint pos = event.GetPosition();
        wxDateTime date;
        // The pointer has to move more than 5 pixels along one axis: from (100, 100), x 105 is not
        // enough and 106 is. The start point must also pass HitTest, so a press beside the rows
        // starts no drag.
        if ((std::abs(pos.x - m_StartPos.x) > 5 || std::abs(pos.y - m_StartPos.y) > 5) && HitTest(m_StartPos, date))
            m_Dragging = true;
    }
    if (m_Dragging)
    {
        m_CurrentPos = event.GetPosition();
        // Each move asks for a redraw, because the drop place is worked out while drawing.
        return EVENT_RESULT_REDRAW;
    }
    return CItemList::OnMouseMove(event);
}

// Undoes what OnLeftDown set up and can be called when nothing was started: the mouse is released
// only if captured, and tooltips are enabled again only if a drag was armed. m_Dragging and the
// row pointers are left to the callers.
void CItemListTodo::EndDrag()
{
    if (m_Window && m_Window->HasCapture())
        m_Window->ReleaseMouse();
    if (m_StartDragging)
        CCalendarContext::Get().EnableTooltip();
    m_StartDragging = false;
}

int CItemListTodo::RowIndex(const CItemGroupItem* pRow) const
{
    for (size_t i = 0; i < m_GroupItems.size(); ++i)
        if (m_GroupItems[i].get() == pRow)
            return static_cast<int>(i);
    return -1;
}

// Headers and separators are included, so that an index here equals the one RowIndex gives for
// m_GroupItems. CTaskDrop gets both and would act on the wrong rows if any were left out.
std::vector<TaskDropRow> CItemListTodo::DropRows() const
{
    std::vector<TaskDropRow> rows;
    rows.reserve(m_GroupItems.size());
    for (const auto& row : m_GroupItems)
        rows.push_back({row->GetItemID(), row->GetIndentCount(), row->GetUserData()});
    return rows;
}

eEventResult CItemListTodo::OnLeftUp(wxMouseEvent& event)
{
    const bool dragging = m_Dragging;
    EndDrag();
    // A release without a drag is an ordinary click and goes to the base class, after the capture
    // and tooltips have been put back.
    if (!dragging)
        return CItemList::OnLeftUp(event);
    eEventResult result = EVENT_RESULT_REDRAW;
    CCalendarManager* pStore = CCalendarContext::Get().GetCalendarManager();
    // Both rows come from the last drawing pass. If either is missing, nothing is moved and the
    // plain redraw just removes the marks; a drop that Apply accepts redraws everything.
    if (pStore && m_DragItem && m_DropItem)
    {
        CTaskDrop drop(*pStore, &Settings(), DropRows());
        CTaskDrop::Drop place;
        place.dragRow = RowIndex(m_DragItem);
        place.dropRow = RowIndex(m_DropItem);
        place.dropAfter = m_DropAfterItem;
        place.parentRow = m_DragParentItem ? RowIndex(m_DragParentItem) : -1;
        place.level = m_DragCurrentIndex;
        place.primaryOrder = static_cast<eTodoListSorting>(Settings().GetTodoListSorting(SkinName(), WindowID(), true));
        if (drop.Apply(place))
            result = EVENT_RESULT_REDRAW_EVERYTHING;
    }
    m_DragItem = nullptr;
    m_DropItem = nullptr;
    m_Dragging = false;
    return result;
}

// Escape drops the drag without applying it. As m_Dragging is then false, the button release that
// follows is handled as an ordinary click.
eEventResult CItemListTodo::OnKeyUp(wxKeyEvent& event)
{
    if (event.GetKeyCode() != WXK_ESCAPE)
        return EVENT_RESULT_NONE;
    EndDrag();
    m_DragItem = nullptr;
    m_DropItem = nullptr;
    m_Dragging = false;
    return EVENT_RESULT_REDRAW;
}

// ---- Menus and double clicks ---------------------------------------------------------------

eTodoListSorting CItemListTodo::AddSortMenus(wxMenu* pTodoMenu)
{
    const CConfig& settings = Settings();
    const wxString skin = SkinName();
    const wxString id = WindowID();
    int primary = settings.GetTodoListSorting(skin, id, true);
    int secondary = settings.GetTodoListSorting(skin, id, false);
    // A stored order outside the range falls back to alphabetical; it is used below to compute
    // item IDs and is returned to the caller.
    if (primary < 0 || primary >= TODOLIST_SORT_LAST)
        primary = TODOLIST_SORT_ALPHABETICALLY;
    if (secondary < 0 || secondary >= TODOLIST_SORT_LAST)
        secondary = TODOLIST_SORT_ALPHABETICALLY;

    auto* pPrimary = new wxMenu;
    // The item ID is 180 plus the order, and the secondary menu starts at 189. That leaves room
    // for nine orders; a tenth would give two menu items the same ID.
    for (int k = 0; k < TODOLIST_SORT_LAST; ++k)
        pPrimary->AppendCheckItem(180 + k, wxGetTranslation(c_SortLabels[k]));
    pPrimary->AppendSeparator();
    pPrimary->AppendCheckItem(154, _("Reverse sorting"))->Check(settings.TodoListReversePrimarySorting.Get(skin, id));
    pPrimary->AppendCheckItem(176, _("Empty at top"))->Check(settings.TodoListEmptyAtTop.Get(skin, id));
    pPrimary->Check(180 + primary, true);

    auto* pSecondary = new wxMenu;
    for (int k = 0; k < TODOLIST_SORT_LAST; ++k)
        pSecondary->AppendCheckItem(189 + k, wxGetTranslation(c_SortLabels[k]));
    pSecondary->AppendSeparator();
    pSecondary->AppendCheckItem(155, _("Reverse sorting"))
        ->Check(settings.TodoListReverseSecondarySorting.Get(skin, id));
    // Under an alphabetical or custom primary order the secondary orders are all disabled and none
    // is checked; its reverse setting stays available.
    if (primary == TODOLIST_SORT_ALPHABETICALLY || primary == TODOLIST_SORT_CUSTOM)
    {
        for (int k = 0; k < TODOLIST_SORT_LAST; ++k)
            pSecondary->Enable(189 + k, false);
    }
    else
    {
        // The same order cannot serve twice. If both settings are "By Due Date", index 2, the item
        // 189 (alphabetical) is checked instead and 191 is disabled.
        pSecondary->Check(secondary == primary ? 189 : 189 + secondary, true);
        pSecondary->Enable(189 + primary, false);
    }
    pTodoMenu->AppendSubMenu(pPrimary, _("Primary sort order"));
    pTodoMenu->AppendSubMenu(pSecondary, _("Secondary sort order"));
    return static_cast<eTodoListSorting>(primary);
}

void CItemListTodo::AddTaskStatusMenu(wxMenu* pTodoMenu, CalendarComponent* pComponent)
{
    const icalproperty_status status = CCalendarManager::GetComponentStatus(pComponent);
    int percent = 0;
    if (status == ICAL_STATUS_INPROCESS &&
        !CUtil::GetProperty(pComponent->component, ICAL_PERCENTCOMPLETE_PROPERTY, percent))
        percent = 0;
    pTodoMenu->AppendCheckItem(1002, _("None"));
    pTodoMenu->AppendCheckItem(157, _("Needs Action"));
    // Starts with all bits set and keeps those that each handler has: 011 and 110 leave 010.
    // Without handlers all bits would remain, hence the test for an empty list below.
    int flags = ~0;
    for (CCalendarHandler* handler : pComponent->handlers)
        flags &= CUtil::GetHandlerFlags(handler, true);
    if (!pComponent->handlers.empty() && (flags & SUPPORT_NO_PROGRESS))
        pTodoMenu->AppendCheckItem(158, _("In Progress"));
    else
    {
        auto* pProgress = new wxMenu;
        // The eleven steps use the IDs 158 to 168, which ends right before "Completed" at 169. The
        // step checked is the percentage divided by 10 and cut off, so 45 percent checks "40%".
        for (int i = 0; i <= 10; ++i)
            pProgress->AppendCheckItem(158 + i, wxString::Format("%i%%", 10 * i));
        if (status == ICAL_STATUS_INPROCESS)
            pProgress->Check(158 + std::max(0, std::min(10, percent / 10)), true);
        pTodoMenu->AppendSubMenu(pProgress, _("In Progress"));
    }
    pTodoMenu->AppendCheckItem(169, _("Completed"));
    if (CCalendarManager::IsRecurring(pComponent->component))
    {
        const wxDateTime due = CCalendarManager::CalculateDueTime(pComponent->component,
                                                                  CTimeConverter::FindTimeZone(pComponent));
        // For a recurring task this choice is offered when the due time is already reached or
        // cannot be determined; with a due time still ahead it is left out.
        if (!due.IsValid() || !due.IsLaterThan(CClock::Now()))
            pTodoMenu->AppendCheckItem(170, _("Completed to now"));
    }
    pTodoMenu->AppendCheckItem(171, _("Cancelled"));
    if (status == ICAL_STATUS_NEEDSACTION)
        pTodoMenu->Check(157, true);
    else if (status == ICAL_STATUS_CANCELLED)
        pTodoMenu->Check(171, true);
    else if (status == ICAL_STATUS_COMPLETED)
        pTodoMenu->Check(169, true);
}

wxMenu* CItemListTodo::GetContextMenu(const wxPoint& pos, wxString& strTitle)
{
    CCalendarContext& context = CCalendarContext::Get();
    context.SetMenuComponentTriggerWindow(TriggerWindow());
    CListContext::Get().SetMenuStrings(SkinName(), WindowID());
    CCalendarManager* pStore = context.GetCalendarManager();
    auto* pMenu = new wxMenu;
    CItemGroupItem* pRow = HitTest(pos);
    // Null over blank space, on a header and for a row whose task is no longer in the store. The
    // menu then has no task entries but still offers sorting, "New task" and the hide options.
    CalendarComponent* task = pRow && pStore && !pRow->GetItemID().empty() ? pStore->GetComponent(pRow->GetItemID())
                                                                           : nullptr;
    if (task)
    {
        wxArrayString ids;
        ids.Add(pRow->GetItemID());
        context.SetMenuComponentIds(ids);
        if (pStore->HasSubTasks(CUtil::GetGUID(task->component)))
        {
            const bool collapsed = context.AreSubtasksCollapsed(pRow->GetItemID());
            pMenu->Append(126, _("Expand"))->Enable(collapsed);
            pMenu->Append(127, _("Collapse"))->Enable(!collapsed);
            pMenu->AppendSeparator();
        }
        AddTaskStatusMenu(pMenu, task);
        pMenu->AppendSeparator();
    }
    const eTodoListSorting primary = AddSortMenus(pMenu);
    // The order and the clicked row's group value are stored in the context with the menu; over
    // blank space a null variant is stored.
    context.SetMenuTodoGroup(primary, pRow ? pRow->GetUserData() : wxVariant());
    pMenu->AppendSeparator();
    pMenu->Append(105, _("New task"));
    if (task)
    {
        if (!task->handlers.empty() && (CUtil::GetHandlerTaskFlags(task->handlers[0]) & SUPPORT_SUBTASKS))
            pMenu->Append(125, _("New subtask"));
        pMenu->Append(106, _("Edit task"));
        if (CCalendarManager::IsMovable(task->component))
        {
            pMenu->Append(1001, _("Move to next day"));
            pMenu->Append(1003, _("Move to next week"));
        }
        pMenu->Append(107, _("Delete task"));
    }
    const CConfig& settings = Settings();
    const wxString skin = SkinName();
    const wxString id = WindowID();
    pMenu->AppendSeparator();
    pMenu->AppendCheckItem(156, _("Hide completed tasks"))->Check(settings.TodoListHideCompleted.Get(skin, id));
    pMenu->AppendCheckItem(179, _("Hide canceled tasks"))->Check(settings.TodoListHideCanceled.Get(skin, id));
    pMenu->AppendCheckItem(178, _("Hide upcoming tasks"))->Check(settings.TodoListHideComing.Get(skin, id));
    strTitle = _("Todo list");
    return pMenu;
}

eEventResult CItemListTodo::OnLeftDoubleClick(wxMouseEvent& event)
{
    CCalendarContext& context = CCalendarContext::Get();
    CCalendarManager* pStore = context.GetCalendarManager();
    const eTodoListSorting primary =
        static_cast<eTodoListSorting>(Settings().GetTodoListSorting(SkinName(), WindowID(), true));
    // Turns a row's group value into text for the dialog: a date and time becomes a form such as
    // 20300305T143000, while a null value or an invalid date becomes an empty text.
    auto groupText = [](const wxVariant& value) {
        if (value.IsNull())
            return wxString();
        if (value.GetType() == "datetime")
            return value.GetDateTime().IsValid() ? value.GetDateTime().Format("%Y%m%dT%H%M%S") : wxString();
        return value.MakeString();
    };
    if (CItemGroupItem* row = HitTest(event.GetPosition()))
    {
        const wxString uid = row->GetItemID();
        // A row whose task is in the store opens by its ID alone. Other rows, such as headers,
        // pass the primary order and their group value as well; a click beside the rows passes the
        // order without a group.
        if (pStore && !uid.empty() && pStore->GetComponent(uid))
            context.OpenTodoDialog(uid, TODOLIST_SORT_ALPHABETICALLY, wxString(), wxString(), wxString());
        else
            context.OpenTodoDialog(uid, primary, groupText(row->GetUserData()), TriggerWindow(), wxString());
        return EVENT_RESULT_NONE;
    }
    context.OpenTodoDialog(wxString(), primary, wxString(), TriggerWindow(), wxString());
    return EVENT_RESULT_NONE;
}

// ---- Attributes --------------------------------------------------------------------------

void CItemListTodo::Set(const wxString& strField, const wxString& strValue)
{
    // Has to come before the prefixes, since "empty." would match as well and store the text as an
    // appearance attribute.
    if (strField.CmpNoCase("empty.text") == 0)
    {
        m_EmptyItemText = strValue;
        return;
    }
    for (const KindPrefix& prefix : c_KindPrefixes)
    {
        if (HasPrefix(strField, prefix.prefix))
        {
            m_Appearance.Set(static_cast<unsigned long>(prefix.kind), strField.Mid(strlen(prefix.prefix)), strValue);
            return;
        }
    }
    if (m_ProgressImage && HasPrefix(strField, "progressbar."))
    {
        // 12 is the length of "progressbar.". Without a progress image these keys go on to the
        // base class.
        m_ProgressImage->Set(strField.Mid(12), strValue);
        return;
    }
    if (strField.CmpNoCase("subtaskindent") == 0)
    {
        m_SubitemIndent = static_cast<int>(CTaskPosition::ParseLeadingInteger(strValue));
        return;
    }
    CItemList::Set(strField, strValue);
}

wxString CItemListTodo::Get(const wxString& strField)
{
    // Counts the top-level entries, not the rows: subtasks and headers are not included, while
    // entries without text or beyond the row limit are.
    if (strField.CmpNoCase("count") == 0)
        return wxString::Format("%i", static_cast<int>(m_ArrayItems.size()));
    if (strField.CmpNoCase("empty.text") == 0)
        return m_EmptyItemText;
    for (const KindPrefix& prefix : c_KindPrefixes)
    {
        if (HasPrefix(strField, prefix.prefix))
            return m_Appearance.Get(static_cast<unsigned long>(prefix.kind), strField.Mid(strlen(prefix.prefix)));
    }
    if (m_ProgressImage && HasPrefix(strField, "progressbar."))
        return m_ProgressImage->Get(strField.Mid(12));
    if (strField.CmpNoCase("subtaskindent") == 0)
        return wxString::Format("%i", m_SubitemIndent);
    return CItemList::Get(strField);
}

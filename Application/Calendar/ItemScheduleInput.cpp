// CItemSchedule: pointer and keys. A box is dragged by its top ten pixel rows to another time or
// day; a timed box's bottom ten rows drag its end; with Alt, Shift or Control held a drag over
// empty grid chooses the range of a new event. While a drag lasts a frame with the start and end
// times follows the pointer in steps of half a row (a whole row when half a row is under 10
// pixels). On release the item is written to its calendars; a moved occurrence of a series
// becomes an item of its own and the series gets an exception date. Escape, a layout or the
// pointer leaving both areas abandons the drag, and a drag whose range never changed writes
// nothing, so the calendar file stays as it was.
//
// An item that is marked read only, or whose calendars cannot all write, is refused at the
// press with the read-only warning: it never appears moved.
#include "Application/Calendar/ItemSchedule.h"

#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include "Application/Calendar/CalendarContext.h"
#include "Application/Calendar/ItemScheduleEvent.h"
#include "Application/Calendar/ScheduleSupport.h"
#include "Application/Core/Log.h"
#include "Application/Items/ItemGroupScroll.h"
#include "Application/Items/ItemImage.h"
#include "Application/Items/ItemText.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Windows/WindowContainer.h"
#include "Application/Windows/WindowContext.h"

namespace
{
// Lets a group receive presses up to five pixels past its right edge: a width of 200 accepts
// offsets 0 to 204. The drag code tests the plain rectangles instead, so no drag starts in that
// strip.
wxRect Widened(wxRect rect)
{
    rect.width += 5;
    return rect;
}

// Asks both the event and the live keyboard state; either one is enough.
bool ModifierHeld(const wxMouseEvent& event)
{
    return event.AltDown() || event.ShiftDown() || event.ControlDown() || wxGetKeyState(WXK_ALT) ||
           wxGetKeyState(WXK_SHIFT) || wxGetKeyState(WXK_CONTROL);
}

// Both labels later get the full rectangle of the frame, so the alignment decides which corner the
// time appears in. The caller owns the label until it is added to a group.
CItemText* NewDragLabel(CSkin* pSkin, CWindowContainer* pWindow, const char* x2, eAlign align)
{
    auto* label = new CItemText(pSkin, pWindow);
    label->SetElement("internal.font.small");
    label->SetX1("0");
    label->SetY1(align == ALIGN_TOP_LEFT ? "1" : "0");
    label->SetX2(x2);
    label->SetY2("0");
    label->CopyToRaw();
    label->SetOrigin2(ALIGN_BOTTOM_RIGHT);
    label->SetAlign(align);
    label->SetFontColor("128,128,128");
    return label;
}
}   // namespace

// Gives -1 while the columns have no width, which also avoids a division by zero. There is no
// upper bound here, so callers test ValidColumn: with the area at x 50 and columns of 100, x 275
// gives column 2.
int CItemSchedule::DayColumn(const wxPoint& pos) const
{
    if (m_WeekdaysWidth <= 0)
        return -1;
    return (pos.x - m_AllDay->GetItemRect().x) / m_WeekdaysWidth;
}

// Converts a window y into the nearest drag step in the grid's contents, top margin included. With
// the grid at 100, scroll 40, margin 10 and step 12, y 155 gives v 85, step 7 and the result 94.
// Callers must pass window coordinates, as the scroll offset is added here.
int CItemSchedule::Snap(int y) const
{
    const int v = y - m_Grid->GetItemRect().y + m_Grid->GetScrollOffset() - m_TimeTopMargin;
    const int n = int(v / m_DragStep + 0.5);
    return int(m_TimeTopMargin + n * m_DragStep + 0.5);
}

eOverPlace CItemSchedule::IsOverEvent(wxPoint pos, CItemScheduleEvent*& pEvent)
{
    pEvent = nullptr;
    const bool inGrid = m_Grid->GetItemRect().Contains(pos);
    CItemGroupScroll* group = inGrid ? m_Grid.get() : m_AllDay->GetItemRect().Contains(pos) ? m_AllDay.get() : nullptr;
    if (!group)
        return OVER_PLACE_NONE;
    // Boxes are placed in the contents of the group, so the pointer loses the group's corner and
    // gains the scroll offset before the comparison.
    wxPoint p = pos - group->GetItemRect().GetTopLeft();
    p.y += group->GetScrollOffset();
    for (const auto& child : group->GetContainedItems())
    {
        auto* box = dynamic_cast<CItemScheduleEvent*>(child.get());
        if (!box || !box->GetItemRect().Contains(p))
            continue;
        pEvent = box;
        const wxRect& r = box->GetItemRect();
        // In a grid box at y 100 with height 40, rows 100 to 109 move it, 110 to 129 are the body
        // and 130 to 139 resize it. The move test comes first, so a box of ten rows or fewer can
        // be moved but not resized.
        if (p.y <= r.y + 9)
            return OVER_PLACE_MOVE;
        // An all-day box has no resize zone; everything below its top rows is body.
        if (!inGrid || p.y < r.GetBottom() - 9)
            return OVER_PLACE_BODY;
        return OVER_PLACE_RESIZE;
    }
    return OVER_PLACE_NONE;
}

wxDateTime CItemSchedule::GetHitDate(const wxPoint& pos)
{
    wxDateTime result;
    const int column = DayColumn(pos);
    const bool inAllDay = m_AllDay->GetItemRect().Contains(pos);
    const bool inGrid = m_Grid->GetItemRect().Contains(pos);
    // Outside both areas or the day columns the date stays invalid, and callers test for that.
    if ((!inAllDay && !inGrid) || !ValidColumn(column))
        return result;
    result = GetFirstDay();
    CUtil::AddDays(result, column);
    if (inAllDay)
        return result;
    int startHour = 0, endHour = 24;
    GetVisibleHours(startHour, endHour);
    const int v = pos.y - m_Grid->GetItemRect().y + m_Grid->GetScrollOffset() - m_TimeTopMargin;
    // The margins hold no hours, so they are taken off; the minimum of 1 protects the division
    // below.
    const int rowsHeight = std::max(1, m_Grid->GetGroupSize().y - m_TimeTopMargin - m_TimeBottomMargin);
    int minutes = (endHour - startHour) * v * 60 / rowsHeight;
    // Rounds down to the start of the row, unlike Snap. With hours 8 to 18 over 600 pixels and
    // rows of 30 minutes, v 95 is 95 minutes, cut to 90, plus 480: 9:30.
    minutes = minutes / m_TimeDuration * m_TimeDuration + startHour * 60;
    // A point in the bottom margin could reach 24:00, which is no valid hour; 23:59 is the latest
    // result.
    minutes = std::clamp(minutes, 0, 1439);
    result.SetHour(wxDateTime::wxDateTime_t(minutes / 60));
    result.SetMinute(wxDateTime::wxDateTime_t(minutes % 60));
    return result;
}

// ---- The drag frame ---------------------------------------------------------------------------

void CItemSchedule::CreateDragItems(bool bForGrid)
{
    // Tooltips stay off while the frame exists; DeleteDragItems turns them on again.
    if (CCalendarContext::Get().HasTooltipWindow())
        CCalendarContext::Get().DisableTooltip();
    CItemImage* frame = CScheduleSupport::NewDragFrame(m_Skin, m_Window);
    // The group is remembered because the frame must be removed from where it was added, even when
    // the pointer has moved into the other area.
    m_pDragGroup = bForGrid ? m_Grid.get() : m_AllDay.get();
    m_pDragItemBackground = frame;
    m_pDragItemStart = NewDragLabel(m_Skin, m_Window, "0", ALIGN_TOP_LEFT);
    m_pDragItemEnd = NewDragLabel(m_Skin, m_Window, "-1", ALIGN_BOTTOM_RIGHT);
    m_pDragGroup->AddItem(m_pDragItemBackground);
    m_pDragGroup->AddItem(m_pDragItemStart);
    m_pDragGroup->AddItem(m_pDragItemEnd);
}

// Ends the visible part of a drag and may be called when there is none. The drag times,
// m_pDragEvent and m_DragPlace are left alone: OnLeftUp still reads the first two and resets the
// third.
void CItemSchedule::DeleteDragItems()
{
    if (CCalendarContext::Get().HasTooltipWindow())
        CCalendarContext::Get().EnableTooltip();
    if (!m_pDragItemBackground || !m_pDragGroup)
        return;
    // An item is deleted only if the group really gave it up, so one it no longer holds is not
    // freed here.
    for (CItem* item : {static_cast<CItem*>(m_pDragItemBackground), static_cast<CItem*>(m_pDragItemStart),
                        static_cast<CItem*>(m_pDragItemEnd)})
        if (m_pDragGroup->RemoveItem(item))
            delete item;
    // The null frame pointer is what tells OnMouseMove and OnLeftUp that no drag is running.
    m_pDragItemBackground = nullptr;
    m_pDragItemStart = nullptr;
    m_pDragItemEnd = nullptr;
    m_pDragGroup = nullptr;
    if (m_Window)
    {
        m_Window->SetCursor(wxCURSOR_ARROW, false);
        m_Window->ApplyCursor();
    }
}

void CItemSchedule::RepositionDragItems()
{
    if (!m_pDragItemBackground || !m_pDragItemStart || !m_pDragItemEnd)
        return;
    wxRect rect;
    const wxDateTime first = GetFirstDay();
    if (m_pDragGroup == m_Grid.get())
    {
        rect = StartAndEndTimesToRect(m_DragStartTime, m_DragEndTime);
        CLog::DateTime(LOG_DEBUG, "Drag start", m_DragStartTime, true);
        CLog::DateTime(LOG_DEBUG, "Drag end", m_DragEndTime, true);
        m_pDragItemStart->SetText(CUtil::FormatTime(m_DragStartTime));
        m_pDragItemStart->SetVisible(true);
        m_pDragItemEnd->SetText(CUtil::FormatTime(m_DragEndTime));
        // In a frame of a single step the two times would lie on top of each other, so the end is
        // hidden.
        m_pDragItemEnd->SetVisible(rect.height > m_DragStep);
    }
    else
    {
        // Whole days become columns: a start 2880 minutes after the first day falls in column 2,
        // and a length of 1440 is one column wide. The scroll offset as y keeps the frame on the
        // visible part of the row.
        const long from = (m_DragStartTime - first).GetMinutes();
        const long length = (m_DragEndTime - m_DragStartTime).GetMinutes();
        rect = wxRect(m_WeekdaysWidth * int(from / 1440), m_AllDay->GetScrollOffset(), m_WeekdaysWidth * int(length / 1440),
                      m_AllDay->GetItemRect().height);
        m_pDragItemStart->SetVisible(false);
        m_pDragItemEnd->SetVisible(false);
    }
    for (CItem* item : {static_cast<CItem*>(m_pDragItemBackground), static_cast<CItem*>(m_pDragItemStart),
                        static_cast<CItem*>(m_pDragItemEnd)})
        CScheduleSupport::PlaceIn(item, rect);
}

// ---- Pointer ----------------------------------------------------------------------------------

eEventResult CItemSchedule::OnLeftDown(wxMouseEvent& event)
{
    const wxPoint pos = event.GetPosition();
    const wxRect G = m_Grid->GetItemRect();
    const wxRect A = m_AllDay->GetItemRect();
    eEventResult result = EVENT_RESULT_NONE;
    // The groups get the press first; a drag can start only if neither of them used it.
    if (Widened(A).Contains(pos))
        result = m_AllDay->OnLeftDown(event);
    if (result == EVENT_RESULT_NONE && Widened(G).Contains(pos))
        result = m_Grid->OnLeftDown(event);
    if (result != EVENT_RESULT_NONE || !Setting(CWindowContext::Get().GetSettings().ScheduleMouseInteraction))
        return result;
    m_bDragChanged = false;
    // Left null for a new range, which is how OnLeftUp knows to open the editor instead of writing
    // an item.
    m_pDragEvent = nullptr;
    if (ModifierHeld(event))
    {
        const int column = DayColumn(pos);
        if (!G.Contains(pos) || !ValidColumn(column))
            return result;
        // Choosing a new range is handled as a resize: the pressed row is the fixed end and the
        // column does not change.
        m_DragPlace = OVER_PLACE_RESIZE;
        m_StartDrag = pos;
        m_DragColumn = column;
        m_DragHitDate = wxDateTime();
        CreateDragItems(true);
        (void)RectToStartAndEndTimes(wxRect(m_TimeWidth + column * m_WeekdaysWidth, Snap(pos.y),
                                            A.width / m_DayCount, int(m_DragStep)),
                                     m_DragStartTime, m_DragEndTime);
        // The first range is one drag step long, at the pressed row.
        RepositionDragItems();
        return EVENT_RESULT_REDRAW;
    }
    CItemScheduleEvent* box = nullptr;
    const eOverPlace place = IsOverEvent(pos, box);
    CalendarComponent* component = box ? box->GetComponent() : nullptr;
    // A press on the body of a box is not a drag, nor is one on a box without calendar data.
    if (!component || !component->component || (place != OVER_PLACE_MOVE && place != OVER_PLACE_RESIZE))
        return result;
    // A read-only item is refused before anything of the drag exists.
    if (!CScheduleSupport::MayChange(component))
        return result;
    wxDateTime start, end;
    bool allDay = false;
    if (!CTimeConverter::GetStartAndEndTimes(component, start, end, allDay, false) || !start.IsValid())
        return result;
    // An item without an end is dragged with length zero.
    if (!end.IsValid())
        end = start;
    // The component carries the start of the whole series, so the range is shifted to the
    // occurrence this box shows. A weekly series from 9:00 to 10:00, shown two weeks after its
    // start, is dragged from 9:00 to 10:00 on that later day.
    if (icalproperty* rrule = icalcomponent_get_first_property(component->component, ICAL_RRULE_PROPERTY))
    {
        icalrecurrencetype rule = icalproperty_get_rrule(rrule);
        // The rule is a local copy, so raising the interval to at least 1 for the calculation does
        // not alter the component.
        if (rule.interval < 1)
            rule.interval = 1;
        const wxTimeSpan length = end - start;
        const wxDateTime nearest = CCalendarManager::CalculateNearestDate(component->component, rule, start,
                                                                          box->GetTargetDate());
        // If no occurrence is found the start of the series is kept.
        if (nearest.IsValid())
            start = nearest;
        end = start + length;
    }
    m_pDragEvent = box;
    m_DragPlace = place;
    m_bDragAllDay = allDay;
    m_StartDrag = box->GetItemRect().GetTopLeft();
    m_DragHitDate = wxDateTime();
    const bool inGrid = G.Contains(pos);
    if (inGrid)
    {
        // Turns the box's corner from contents into window coordinates, since Snap adds the scroll
        // offset again. A box at 300 with scroll 120 in a grid at 80 gives 260.
        m_StartDrag.y -= m_Grid->GetScrollOffset();
        m_StartDrag += G.GetTopLeft();
        // Box positions in the grid include the time column, so its width comes off before
        // dividing.
        m_DragColumn = m_WeekdaysWidth > 0 ? (box->GetItemRect().x - m_TimeWidth) / m_WeekdaysWidth : 0;
    }
    else
    {
        m_StartDrag.y -= m_AllDay->GetScrollOffset();
        m_StartDrag += A.GetTopLeft();
        // The pressed day is kept so that OnLeftUp can recognise a drop on that same day.
        m_DragHitDate = GetHitDate(pos);
        m_DragColumn = DayColumn(pos);
    }
    // Has to precede RepositionDragItems, which needs the frame and the group chosen here.
    CreateDragItems(inGrid);
    m_DragStartTime = start;
    m_DragEndTime = end;
    // Keeps the start before the drag, which WriteDrag passes on beside the new times.
    m_DragOriginalTime = start;
    CLog::DateTime(LOG_DEBUG, "Drag start", start, true);
    CLog::DateTime(LOG_DEBUG, "Drag end", end, true);
    CLog::DateTime(LOG_DEBUG, "Drag target", box->GetTargetDate(), true);
    RepositionDragItems();
    return EVENT_RESULT_REDRAW;
}

eEventResult CItemSchedule::OnMouseMove(wxMouseEvent& event)
{
    const wxPoint pos = event.GetPosition();
    if (Setting(CWindowContext::Get().GetSettings().ScheduleMouseInteraction))
    {
        // With no drag running the pointer only picks the cursor that announces what a press would
        // do.
        if (m_DragPlace == OVER_PLACE_NONE)
        {
            CItemScheduleEvent* box = nullptr;
            const eOverPlace place = IsOverEvent(pos, box);
            if (m_Window)
                m_Window->SetCursor(place == OVER_PLACE_MOVE     ? wxCURSOR_SIZING
                                    : place == OVER_PLACE_RESIZE ? wxCURSOR_SIZENS
                                                                 : wxCURSOR_ARROW,
                                    false);
        }
        else if (m_pDragItemBackground)
        {
            wxDateTime newStart = m_DragStartTime, newEnd = m_DragEndTime;
            const wxTimeSpan length = m_DragEndTime - m_DragStartTime;
            const int column = DayColumn(pos);
            if (m_Grid->GetItemRect().Contains(pos))
            {
                // The anchor goes through Snap on each move, so it follows the contents if the
                // grid scrolls during the drag.
                int y0 = Snap(m_StartDrag.y);
                const int y1 = Snap(pos.y);
                if (m_DragPlace == OVER_PLACE_RESIZE)
                {
                    int h = y1 - y0;
                    // Above the anchor the two ends swap. With step 12 and anchor 94, a pointer at
                    // 130 gives 94 to 142, and one at 70 gives 70 to 106. The extra step keeps the
                    // anchor's own step in the range and the height at one step or more.
                    if (h < 1)
                    {
                        y0 = y1;
                        h = -h;
                    }
                    (void)RectToStartAndEndTimes(
                        wxRect(m_TimeWidth + m_DragColumn * m_WeekdaysWidth, y0, 0, int(m_DragStep + h)), newStart,
                        newEnd);
                    CLog::DateTime(LOG_DEBUG, "dtNewStart", newStart, true);
                    CLog::DateTime(LOG_DEBUG, "dtNewEnd", newEnd, true);
                }
                else if (ValidColumn(column))
                {
                    wxDateTime ignored;
                    (void)RectToStartAndEndTimes(wxRect(m_TimeWidth + column * m_WeekdaysWidth, y1, m_WeekdaysWidth, 0),
                                                 newStart, ignored);
                    // A move takes just the new start from the rectangle; the length stays that of
                    // the item.
                    newEnd = newStart + length;
                }
            }
            else if (m_AllDay->GetItemRect().Contains(pos) && m_DragPlace == OVER_PLACE_MOVE)
            {
                if (ValidColumn(column))
                {
                    // Over the all-day row the start becomes the day of the column, and the length
                    // is kept.
                    newStart = GetFirstDay();
                    CUtil::AddDays(newStart, column);
                    newEnd = newStart + length;
                }
            }
            else
            {
                // Reached when the pointer is outside both areas, and also when a resize enters
                // the all-day row.
                DeleteDragItems();
                return EVENT_RESULT_REDRAW;
            }
            // Movement within one step changes nothing, so it neither marks the drag as changed
            // nor repaints the frame.
            if (newStart != m_DragStartTime || newEnd != m_DragEndTime)
            {
                m_DragStartTime = newStart;
                m_DragEndTime = newEnd;
                m_bDragChanged = true;
                RepositionDragItems();
                return EVENT_RESULT_REDRAW;
            }
        }
    }
    // Both groups hear of the move, not just the one under the pointer, so the other can react to
    // the pointer having left.
    return CombineEventResult(m_AllDay->OnMouseMove(event), m_Grid->OnMouseMove(event));
}

bool CItemSchedule::WriteDrag(CalendarComponent* pComponent, bool bAllDay)
{
    // A task's times are always written as date-times.
    const bool task = icalcomponent_isa(pComponent->component) == ICAL_VTODO_COMPONENT;
    // A true result means the components may have been replaced, so the caller must not use
    // pComponent afterwards.
    return CScheduleSupport::WriteMove(pComponent, m_DragStartTime, m_DragEndTime, bAllDay && !task,
                                       m_DragOriginalTime);
}

eEventResult CItemSchedule::OnLeftUp(wxMouseEvent& event)
{
    const bool interaction = Setting(CWindowContext::Get().GetSettings().ScheduleMouseInteraction);
    // Reset before any return below, so that the next move starts with no drag, even after one
    // abandoned by Escape.
    if (interaction)
        m_DragPlace = OVER_PLACE_NONE;
    // Without a frame this is an ordinary release, which the groups need for links and the like.
    if (!interaction || !m_pDragItemBackground)
        return CombineEventResult(m_AllDay->OnLeftUp(event), m_Grid->OnLeftUp(event));
    DeleteDragItems();
    if (!m_pDragEvent)
    {
        // The editor learns the start; the end of the range is only logged.
        CLog::DateTime(LOG_DEBUG, "New event until", m_DragEndTime, true);
        CCalendarContext::Get().OpenEventDialog(wxString(), m_DragStartTime, false,
                                                CScheduleSupport::TriggerWindow(m_Window));
        return EVENT_RESULT_REDRAW;
    }
    CLog::DateTime(LOG_DEBUG, "Drop start", m_DragStartTime, true);
    CLog::DateTime(LOG_DEBUG, "Drop end", m_DragEndTime, true);
    // Applies to drags begun in the all-day row: dropped on the day where they were picked up,
    // they count as unchanged.
    if (m_DragHitDate.IsValid() && m_DragHitDate == m_DragStartTime)
        m_bDragChanged = false;
    CalendarComponent* component = m_pDragEvent->GetComponent();
    // Cleared before the new layout, which replaces the boxes; the component was fetched first for
    // that reason.
    m_pDragEvent = nullptr;
    if (!component || !component->component || !m_bDragChanged)
        return EVENT_RESULT_REDRAW;
    m_bDragChanged = false;
    if (WriteDrag(component, m_bDragAllDay))
    {
        // The flush replaced the components the boxes point at: lay out anew before anything
        // reads them.
        Initialize(m_ItemRect.GetSize());
    }
    // Also returned when the write did not succeed.
    return EVENT_RESULT_REDRAW_EVERYTHING;
}

eEventResult CItemSchedule::OnKeyUp(wxKeyEvent& event)
{
    if (event.GetKeyCode() != WXK_ESCAPE)
        return EVENT_RESULT_NONE;
    // With the frame gone, the release that follows finds no drag and writes nothing.
    DeleteDragItems();
    return EVENT_RESULT_REDRAW;
}

eEventResult CItemSchedule::OnLeftDoubleClick(wxMouseEvent& event)
{
    const wxPoint pos = event.GetPosition();
    const wxDateTime hit = GetHitDate(pos);
    const bool inAllDay = m_AllDay->GetItemRect().Contains(pos);
    eEventResult result = EVENT_RESULT_NONE;
    if (inAllDay)
        result = m_AllDay->OnLeftDoubleClick(event);
    else if (m_Grid->GetItemRect().Contains(pos))
        result = m_Grid->OnLeftDoubleClick(event);
    // A box that opened its own editor returns something other than NONE, so one double click does
    // not open two editors.
    if (result == EVENT_RESULT_NONE && hit.IsValid())
        CCalendarContext::Get().OpenEventDialog(wxString(), hit, inAllDay, CScheduleSupport::TriggerWindow(m_Window));
    return result;
}

wxMenu* CItemSchedule::GetContextMenu(const wxPoint& pos, wxString& strTitle)
{
    const wxDateTime hit = GetHitDate(pos);
    // Set before the groups build their menu, because an event box under the pointer then puts its
    // own day in place of this one. The date is invalid outside the day columns.
    CCalendarContext::Get().SetMenuDate(hit);
    CCalendarContext::Get().SetMenuTodoVariant(TODOLIST_SORT_LAST, hit);
    if (m_AllDay->GetItemRect().Contains(pos))
        return m_AllDay->GetContextMenu(pos, strTitle);
    if (m_Grid->GetItemRect().Contains(pos))
        return m_Grid->GetContextMenu(pos, strTitle);
    return nullptr;
}

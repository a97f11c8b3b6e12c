// The month calendar's answers to the user: clicks and double clicks on days go to the skin's
// scripts and open editors or the day's menu, the wheel turns the month all windows show, and an
// event box dragged by its top edge to another day changes the event's dates.
//
// How a drop moves an event: the drop day is the grid cell under the release point, found from
// the grid's own cell geometry (the same the days are drawn in). The event keeps its start's time
// of day and its length; it is written in its own time zone. For a series only the dragged
// occurrence moves: it is split off as an event of its own with a new UID and without the series'
// rule, exception dates and the identifiers by which online calendars know the series, and the
// series gets an exception date at that occurrence's start.
#include "Application/Calendar/ItemCalendar.h"

#include <algorithm>

#include <wx/control.h>
#include <wx/dcscreen.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/settings.h>

#include "Application/Calendar/CalendarContext.h"
#include "Application/Calendar/ItemScheduleEvent.h"
#include "Application/Calendar/ScheduleSupport.h"
#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Items/ItemImage.h"
#include "Application/Model/AlarmManager.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Settings/Config.h"
#include "Application/Windows/MenuIcons.h"
#include "Application/Windows/WindowContainer.h"
#include "Application/Windows/WindowContext.h"
#include "Plugins/Common/API.h"

namespace
{
// An item's name in a menu entry (its "&" doubled) cut with an ellipsis past about this many
// average characters of the menu's font, so that a long summary does not widen the menu across
// the screen; the item's editor shows it whole.
constexpr int c_MenuNameChars = 32;

wxString ShortForMenu(const wxString& name)
{
    wxScreenDC dc;
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    return wxControl::Ellipsize(name, dc, wxELLIPSIZE_END, c_MenuNameChars * dc.GetCharWidth());
}

// The top 10 pixels of a box, where a drag starts.
bool InDragHandle(const CItem* pBox, const wxPoint& pos)
{
    wxRect handle = pBox->GetItemRect();
    handle.height = std::min(handle.height, 10);
    return handle.Contains(pos);
}

bool SameDate(const wxDateTime& a, const wxDateTime& b)
{
    return a.IsValid() && b.IsValid() && a.GetYear() == b.GetYear() && a.GetMonth() == b.GetMonth() &&
           a.GetDay() == b.GetDay();
}
} // namespace

// ---- Cells of the grid --------------------------------------------------------------------------

wxRect CItemCalendar::CellRect(const wxPoint& point) const
{
    const GridGeometry g = GetGridGeometry();
    const wxRect& first = g.firstCell;
    int column = first.width > 0 ? (point.x - first.x) / first.width : 0;
    int row = first.height > 0 ? (point.y - first.y) / first.height : 0;
    column = std::clamp(column, 0, 6);
    row = std::clamp(row, 0, std::max(g.rows, 1) - 1);
    return wxRect(first.x + column * first.width, first.y + row * first.height, first.width, first.height);
}

wxDateTime CItemCalendar::CellDay(const wxPoint& point) const
{
    const GridGeometry g = GetGridGeometry();
    const wxRect cell = CellRect(point);
    const int column = g.firstCell.width > 0 ? (cell.x - g.firstCell.x) / g.firstCell.width : 0;
    const int row = g.firstCell.height > 0 ? (cell.y - g.firstCell.y) / g.firstCell.height : 0;
    wxDateTime day = GetFirstDrawnDate();
    CUtil::AddDays(day, row * 7 + column);
    return day;
}

// ---- Script events --------------------------------------------------------------------------------

void CItemCalendar::SendDayEvent(int event, const wxDateTime& day)
{
    if (!m_Window || !day.IsValid())
        return;
    CStringMap params;
    params["date"] = wxString::Format("%02i-%02i-%04i", day.GetDay(), int(day.GetMonth()) + 1, day.GetYear());
    params["calendar"] = m_ID;
    (void)m_Window->SendLuaEvent(static_cast<LUA_EVENTS>(event), params);
}

// ---- Keys and wheel -------------------------------------------------------------------------------

eEventResult CItemCalendar::OnKeyUp(wxKeyEvent& event)
{
    if (event.GetKeyCode() != WXK_ESCAPE)
        return EVENT_RESULT_NONE;
    DeleteDragItems();
    return EVENT_RESULT_REDRAW;
}

eEventResult CItemCalendar::OnMouseWheel(wxMouseEvent& event)
{
    const wxLongLong now = CClock::NowMillis();
    if (m_LastWheelEvent != 0 && now <= m_LastWheelEvent + 250)
        return EVENT_RESULT_NONE;
    m_LastWheelEvent = now;
    wxDateTime month = CWindowContext::Get().GetDisplayMonth();
    if (!month.IsValid())
    {
        // No month shown yet: the wheel turns from the clock's month.
        month = CClock::Now();
        month.SetDay(1);
        CUtil::ResetTime(month);
    }
    const int step = Setting(CWindowContext::Get().GetSettings().CalendarWheelScroll);
    month += wxDateSpan::Months(event.GetWheelRotation() > 0 ? step : -step);
    CCalendarContext::Get().SetDisplayMonth(month);
    return EVENT_RESULT_REDRAW_FOR_MONTH_CHANGE;
}

// ---- Pointer --------------------------------------------------------------------------------------

eEventResult CItemCalendar::OnLeftDown(wxMouseEvent& event)
{
    const wxPoint pos = event.GetPosition();
    const wxDateTime day = HitTest(pos);
    if (day.IsValid())
    {
        SendDayEvent(LUA_EVENT_CALENDAR_CLICK, day);
        m_DragStartDate = day;
    }
    if (!HasScheduleEvents())
        return EVENT_RESULT_NONE;
    for (auto& item : m_ScheduleEvents)
    {
        if (!item->GetItemRect().Contains(pos))
            continue;
        const eEventResult result = item->OnLeftDown(event);
        if (result == EVENT_RESULT_NONE && Setting(CWindowContext::Get().GetSettings().ScheduleMouseInteraction) &&
            m_Layout == DAY_LAYOUT_GRID && InDragHandle(item.get(), pos))
        {
            if (auto* box = dynamic_cast<CItemScheduleEvent*>(item.get()))
            {
                m_pDragEvent = box;
                m_bDragChanged = false;
                CreateDragItem();
                RepositionDragItem(pos);
                m_DragStart = pos;
                return EVENT_RESULT_REDRAW;
            }
        }
        return result;
    }
    return EVENT_RESULT_NONE;
}

eEventResult CItemCalendar::OnMouseMove(wxMouseEvent& event)
{
    if (!HasScheduleEvents())
        return EVENT_RESULT_NONE;
    const wxPoint pos = event.GetPosition();
    if (m_pDragItemBackground)
    {
        if (!m_ItemRect.Contains(pos))
        {
            DeleteDragItems();
            return EVENT_RESULT_REDRAW;
        }
        if (RepositionDragItem(pos))
        {
            m_bDragChanged = true;
            return EVENT_RESULT_REDRAW;
        }
        return EVENT_RESULT_NONE;
    }
    for (auto& item : m_ScheduleEvents)
    {
        if (!item->GetItemRect().Contains(pos))
            continue;
        const eEventResult result = item->OnMouseMove(event);
        if (result == EVENT_RESULT_NONE && Setting(CWindowContext::Get().GetSettings().ScheduleMouseInteraction) &&
            m_Layout == DAY_LAYOUT_GRID && InDragHandle(item.get(), pos) && m_Window)
            m_Window->SetCursor(wxCURSOR_SIZING, false);
        return result;
    }
    return EVENT_RESULT_NONE;
}

eEventResult CItemCalendar::OnLeftUp(wxMouseEvent& event)
{
    if (!HasScheduleEvents())
        return EVENT_RESULT_NONE;
    const wxPoint pos = event.GetPosition();
    eEventResult result = EVENT_RESULT_NONE;
    for (auto& item : m_ScheduleEvents)
        if (item->GetItemRect().Contains(pos))
        {
            result = item->OnLeftUp(event);
            break;
        }
    if (!m_pDragItemBackground)
        return result;
    if (SameDate(HitTest(pos), m_DragStartDate))
        m_bDragChanged = false;
    CalendarComponent* component = m_pDragEvent ? m_pDragEvent->GetComponent() : nullptr;
    const wxDateTime occurrence = m_pDragEvent ? m_pDragEvent->GetTargetDate() : wxDateTime();
    DeleteDragItems();
    result = CombineEventResult(result, EVENT_RESULT_REDRAW);
    if (component && component->component && m_bDragChanged)
    {
        m_bDragChanged = false;
        if (MoveComponent(component, CellDay(m_DragStart), CellDay(pos), occurrence))
        {
            // The flush replaced the records the day lists and boxes point at: gather them anew
            // before anything reads them.
            ClearEvents();
            EnumDays(DAY_ACTION_CREATE_EVENTS, nullptr, nullptr);
            return EVENT_RESULT_REDRAW_EVERYTHING;
        }
    }
    return result;
}

bool CItemCalendar::MoveComponent(CalendarComponent* pComponent, const wxDateTime& originDay,
                                  const wxDateTime& dropDay, const wxDateTime& occurrenceStart)
{
    CCalendarManager* store = CCalendarContext::Get().GetCalendarManager();
    if (!store || !pComponent || !pComponent->component)
        return false;
    wxDateTime start, end;
    bool allDay = false;
    (void)CTimeConverter::GetStartAndEndTimes(pComponent, start, end, allDay, false);
    if (!start.IsValid())
    {
        // A task with only a due date has no start to keep: nothing moves.
        CLog::DebugArgs("CItemCalendar: %s has no start and is not moved", CUtil::GetGUID(pComponent->component));
        return false;
    }
    if (!end.IsValid())
        end = start;
    wxDateTime newStart = dropDay;
    newStart.SetHour(start.GetHour());
    newStart.SetMinute(start.GetMinute());
    newStart.SetSecond(start.GetSecond());
    wxDateTime newEnd;
    if (allDay)
    {
        // Whole days, so a daylight-saving change between them does not move the end's date.
        newEnd = newStart;
        CUtil::AddDays(newEnd, CCalendarManager::DifferenceInDays(start, end));
    }
    else
        newEnd = newStart + (end - start);
    // The exception date of a series is the dragged occurrence's own start (its day for an
    // all-day one); an all-day task stays all-day, like an all-day event.
    return CScheduleSupport::WriteMove(pComponent, newStart, newEnd, allDay,
                                       occurrenceStart.IsValid() ? occurrenceStart : originDay);
}

eEventResult CItemCalendar::OnLeftDoubleClick(wxMouseEvent& event)
{
    const wxPoint pos = event.GetPosition();
    const wxDateTime day = HitTest(pos);
    if (day.IsValid())
        SendDayEvent(LUA_EVENT_CALENDAR_DOUBLECLICK, day);
    CCalendarContext& context = CCalendarContext::Get();
    if (!HasScheduleEvents())
    {
        const int action = Setting(CWindowContext::Get().GetSettings().DoubleClickCalendarAction);
        if (action == DOUBLE_CLICK_NOTHING)
            return EVENT_RESULT_NONE;
        wxString title;
        std::unique_ptr<wxMenu> menu(GetContextMenu(pos, title, action == DOUBLE_CLICK_SHOW_MENU));
        const bool showMenu = menu && (action == DOUBLE_CLICK_SHOW_MENU || action == DOUBLE_CLICK_DEFAULT);
        if (showMenu && m_Window)
        {
            const wxPoint scaled = CUtil::GetScaledPosition(pos, m_Window, false);
            m_Window->PopupMenu(menu.get(), scaled.x, scaled.y);
        }
        else if (!showMenu && action != DOUBLE_CLICK_SHOW_MENU && day.IsValid())
            context.OpenEventDialog(wxString(), day, true, TriggerWindowName());
        return EVENT_RESULT_NONE;
    }
    CalendarComponent* component = nullptr;
    for (auto& item : m_ScheduleEvents)
        if (item->GetItemRect().Contains(pos))
            if (auto* box = dynamic_cast<CItemScheduleEvent*>(item.get()))
            {
                component = box->GetComponent();
                break;
            }
    if (!day.IsValid())
        return EVENT_RESULT_NONE;
    if (!component || !component->component)
        context.OpenEventDialog(wxString(), day, true, TriggerWindowName());
    else if (icalcomponent_isa(component->component) == ICAL_VTODO_COMPONENT)
        context.OpenTodoDialog(CUtil::GetGUID(component->component), TODOLIST_SORT_ALPHABETICALLY, wxString(),
                               TriggerWindowName(), wxString());
    else
        context.OpenEventDialog(CUtil::GetGUID(component->component), day, true, TriggerWindowName());
    return EVENT_RESULT_NONE;
}

// ---- Drag frame -----------------------------------------------------------------------------------

void CItemCalendar::CreateDragItem()
{
    CCalendarContext::Get().DisableTooltip();
    std::unique_ptr<CItemImage> frame(CScheduleSupport::NewDragFrame(m_Skin, m_Window));
    frame->SetParent(this);
    m_pDragItemBackground = std::move(frame);
}

bool CItemCalendar::RepositionDragItem(const wxPoint& point)
{
    if (!m_pDragItemBackground)
        return false;
    wxRect rect = CellRect(point);
    const wxArrayInt m = FourValues(m_EventAreaMargins);
    rect = wxRect(rect.x + m[0], rect.y + m[1], rect.width - m[0] - m[2], rect.height - m[1] - m[3]);
    const wxPoint before = m_pDragItemBackground->GetItemRect().GetTopLeft();
    LayoutIn(m_pDragItemBackground.get(), rect);
    return m_pDragItemBackground->GetItemRect().GetTopLeft() != before;
}

void CItemCalendar::DeleteDragItems()
{
    m_pDragEvent = nullptr;
    if (!m_pDragItemBackground)
        return;
    // Only a drag suppressed the tooltip window, so only the end of one lifts it.
    CCalendarContext::Get().EnableTooltip();
    m_pDragItemBackground.reset();
    if (m_Window)
    {
        m_Window->SetCursor(wxCURSOR_ARROW, false);
        m_Window->ApplyCursor();
    }
}

// ---- Context menu ---------------------------------------------------------------------------------

wxMenu* CItemCalendar::GetContextMenu(const wxPoint& pos, wxString& strTitle)
{
    return GetContextMenu(pos, strTitle, false);
}

wxMenu* CItemCalendar::GetContextMenu(const wxPoint& pos, wxString& strTitle, bool bCreateAlways)
{
    CCalendarContext& context = CCalendarContext::Get();
    context.SetMenuComponentTriggerWindow(TriggerWindowName());
    const wxDateTime day = HitTest(pos);
    if (day.IsValid())
    {
        context.SetMenuDate(day);
        context.SetMenuTodoVariant(TODOLIST_SORT_LAST, day);
    }
    if (HasScheduleEvents() || !day.IsValid())
    {
        for (auto& item : m_ScheduleEvents)
            if (item->GetItemRect().Contains(pos))
                return item->GetContextMenu(pos, strTitle);
        return nullptr;
    }
    const CComponentArray components = GetComponentsForDay(day);
    if (components.empty() && !bCreateAlways)
        return nullptr;

    const bool formatting = !Setting(CWindowContext::Get().GetSettings().DisableTextFormatting);
    wxMenu* menu = new wxMenu;
    wxArrayString names, ids;
    for (CalendarComponent* component : components)
    {
        names.Add(ShortForMenu(CUtil::GetBriefText(component->component, true, formatting)));
        ids.Add(CUtil::GetGUID(component->component));
    }
    auto shown = [&](size_t i) { return names[i].empty() ? wxString("*Empty*") : names[i]; };
    // The edit and delete entries of a component are numbered by its place among the ids handed
    // over below, a hundred of each at most.
    const size_t listed = std::min<size_t>(components.size(), 100);
    for (size_t i = 0; i < listed; i++)
    {
        const bool recurring = CCalendarManager::IsRecurring(components[i]->component);
        CItemScheduleEvent::AppendMenuEntry(menu, int(200 + i), wxString::Format(_("Edit \"%s\""), shown(i)),
                                            recurring ? "pencil_recurring.png" : "pencil.png");
    }
    if (components.size() == 1)
    {
        CalendarComponent* only = components[0];
        if (CCalendarManager::IsMovable(only->component))
        {
            CItemScheduleEvent::AppendMenuEntry(menu, 1001, _("Move to next day"), "move.png");
            CItemScheduleEvent::AppendMenuEntry(menu, 1003, _("Move to next week"), "move.png");
        }
        if (only->alarmTarget.IsValid())
        {
            const wxDateTime dismissed = CCalendarManager::GetAlarmManager()->GetAlarmDismissTime(only);
            if (!dismissed.IsValid() || dismissed < only->alarmTarget)
            {
                menu->AppendSeparator();
                CItemScheduleEvent::AppendMenuEntry(menu, 177, _("Dismiss alarm"), "accept.png");
            }
        }
        menu->AppendSeparator();
        CItemScheduleEvent::AppendCalendarEntries(menu, only);
        CItemScheduleEvent::AppendMenuEntry(menu, 300, wxString::Format(_("Delete \"%s\""), names[0]), "delete.png");
    }
    else if (components.size() >= 2)
    {
        menu->AppendSeparator();
        wxMenu* deletes = new wxMenu;
        for (size_t i = 0; i < listed; i++)
            CItemScheduleEvent::AppendMenuEntry(deletes, int(300 + i), shown(i), "delete.png");
        deletes->AppendSeparator();
        CItemScheduleEvent::AppendMenuEntry(deletes, 101, _("Delete all"), "delete_all.png");
        wxMenuItem* sub = new wxMenuItem(menu, wxID_ANY, _("Delete"), wxString(), wxITEM_NORMAL, deletes);
        CMenuIcons::Apply(sub, "delete.png");
        menu->Append(sub);
    }
    // A new item on this day: the menu date and the task's group are set above.
    if (!components.empty())
        menu->AppendSeparator();
    CItemScheduleEvent::AppendMenuEntry(menu, 102, _("New event"), "add.png");
    CItemScheduleEvent::AppendMenuEntry(menu, 105, _("New task"), "add.png");
    context.SetMenuComponentIds(ids);
    return menu;
}

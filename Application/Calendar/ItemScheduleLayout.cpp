// CItemSchedule: the layout. Every layout rebuilds both groups from the templates: the time
// labels, the time cells of every day, the all-day cells and bars, the timed boxes of every day
// with their link buttons, and the current-time lines; then it places the two groups.
//
// The items of each day come from the store in its order by start time. A timed occurrence is
// cut to the day (it ends at 23:59 at the latest), an instant gets 10 minutes; an all-day
// occurrence is placed once however many days it covers, and a task's bar reaches over its due
// day.
#include "Application/Calendar/ItemSchedule.h"

#include <algorithm>

#include "Application/Calendar/CalendarContext.h"
#include "Application/Calendar/ItemScheduleEvent.h"
#include "Application/Calendar/ScheduleSupport.h"
#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Items/ItemButton.h"
#include "Application/Items/ItemGroupScroll.h"
#include "Application/Items/ItemTime.h"
#include "Application/Model/Action.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Windows/WindowContainer.h"
#include "Application/Windows/WindowContext.h"

namespace
{
// The size a link button takes in a box's bottom-right corner.
constexpr int c_LinkButtonSize = 12;

// Takes the day by value, so AddDays changes only this copy and the caller's date stays as it was.
wxDateTime PlusDays(wxDateTime day, int days)
{
    CUtil::AddDays(day, days);
    return day;
}
}   // namespace

// The order matters: the base class comes first because m_ItemRect is read right after it, and the
// all-day records of every day must be gathered before their rows can be counted, since that count
// decides how high the all-day area is and where the grid below it begins.
void CItemSchedule::Initialize(const wxSize& size)
{
    CItem::Initialize(size);
    const wxRect R = m_ItemRect;
    DeleteDragItems();
    // Both groups are emptied before anything is added, otherwise each new layout would pile its
    // copies on top of the previous ones.
    m_Grid->DeleteAllItems();
    m_AllDay->DeleteAllItems();

    const wxDateTime now = CClock::Now();
    const wxDateTime first = GetFirstDay();
    // Minutes since midnight, used for the label test and for the current-time line. With
    // startHour 8 and 30-minute rows of 20 pixels, 9:15 is 555 and the line lies 20 * (555 - 480)
    // / 30 = 50 pixels below the top margin.
    const int nowMinutes = now.GetHour() * 60 + now.GetMinute();
    int startHour = 0, endHour = 24;
    GetVisibleHours(startHour, endHour);
    const int rows = GetRowCount();
    // Whole pixels only: 450 pixels over 7 days give 64 each, and the remaining 2 stay unused at
    // the right.
    m_WeekdaysWidth = (R.width - m_TimeWidth - m_Grid->GetScrollBarWidth()) / m_DayCount;

    // Time labels: one more than there are rows, unless that one would read 24:00.
    for (int y = 0; y <= rows && startHour + y * m_TimeDuration / 60 <= 23; y++)
    {
        // With startHour 8 and 30-minute rows, row 3 gets hour 8 + 90 / 60 = 9 and minute 90 % 60
        // = 30, so it reads 9:30.
        wxDateTime label = first;
        label.SetHour(wxDateTime::wxDateTime_t(startHour + y * m_TimeDuration / 60));
        label.SetMinute(wxDateTime::wxDateTime_t((y * m_TimeDuration) % 60));
        const int rowStart = startHour * 60 + y * m_TimeDuration;
        // A label counts as current for 60 minutes from its start, whatever the row length.
        // Without templates for the current time the normal ones are used, so the label doesn't
        // disappear.
        const bool nowRow = rowStart <= nowMinutes && nowMinutes < rowStart + 60 && GetItems(SCHEDULE_TIMES_NOW);
        (void)PlaceCopies(nowRow ? SCHEDULE_TIMES_NOW : SCHEDULE_TIMES_NORMAL, m_Grid.get(),
                          wxRect(0, y * m_TimeHeight + m_TimeTopMargin, m_TimeWidth, m_TimeHeight), label);
    }

    // Timed records are kept per day because overlaps are resolved within one day's column;
    // all-day records share one list because a bar can cross several days.
    std::vector<CEventPositionArray> timed(static_cast<size_t>(m_DayCount));
    CEventPositionArray allDay;
    for (int d = 0; d < m_DayCount; d++)
    {
        const wxDateTime day = PlusDays(first, d);
        for (int y = 0; y < rows; y++)
        {
            const eSchedule kind = y % 2 ? DayKind(day, SCHEDULE_GRID_ODD_NORMAL, SCHEDULE_GRID_ODD_TODAY,
                                                   SCHEDULE_GRID_ODD_WEEKEND)
                                         : DayKind(day, SCHEDULE_GRID_EVEN_NORMAL, SCHEDULE_GRID_EVEN_TODAY,
                                                   SCHEDULE_GRID_EVEN_WEEKEND);
            (void)PlaceCopies(kind, m_Grid.get(),
                              wxRect(m_TimeWidth + d * m_WeekdaysWidth, y * m_TimeHeight + m_TimeTopMargin,
                                     m_WeekdaysWidth, m_TimeHeight),
                              wxDateTime());
        }
        GatherEvents(day, timed[size_t(d)], allDay);
    }

    // The all-day rows are squeezed into the preferred height, down to their smallest height.
    const int allDayRows = CheckEventOverlap(allDay, false);
    // With a largest height of 20, a smallest of 10 and a preferred height of 60, 4 rows would
    // need 80 and get 60 / 4 = 15 each. 8 rows would get 7, which is raised to 10.
    int rowHeight = m_AllDayEventMaxHeight;
    if (m_AllDayPreferredHeight < allDayRows * rowHeight)
        rowHeight = std::max(m_AllDayPreferredHeight / allDayRows, m_AllDayEventMinHeight);
    // The contents keep their full height while the area shown is capped, so 80 pixels of rows
    // under a maximum of 70 are still handed to PlaceGroup as 80.
    const int allDayContents = rowHeight * allDayRows;
    const int allDayHeight = std::min(allDayContents, m_AllDayMaxHeight);
    for (int d = 0; d < m_DayCount; d++)
        (void)PlaceCopies(DayKind(PlusDays(first, d), SCHEDULE_ALLDAY_NORMAL, SCHEDULE_ALLDAY_TODAY,
                                  SCHEDULE_ALLDAY_WEEKEND),
                          m_AllDay.get(), wxRect(d * m_WeekdaysWidth, 0, m_WeekdaysWidth, allDayContents),
                          wxDateTime());
    CreateAllDayEvents(allDay, rowHeight, m_WeekdaysWidth);
    for (int d = 0; d < m_DayCount; d++)
    {
        const int columns = CheckEventOverlap(timed[size_t(d)], false);
        CreateTimedEvents(timed[size_t(d)], m_TimeWidth + d * m_WeekdaysWidth, m_WeekdaysWidth / columns);
    }

    // The current-time lines, also when now lies outside the visible hours.
    const int nowY = m_TimeTopMargin + m_TimeHeight * (nowMinutes - startHour * 60) / m_TimeDuration;
    for (CItem* line : PlaceCopies(SCHEDULE_CURRENT_TIME, m_Grid.get(), wxRect(0, nowY, R.width, 1), now))
        line->SetID("schedule.currenttime." + line->GetID());

    // The grid gets what the weekday strip and the all-day area leave: with heights of 20 and 40
    // in an item 400 high, it starts at 60 and is 340 high.
    const int gridTop = m_WeekdaysHeight + allDayHeight;
    const wxRect G(R.x, R.y + gridTop, R.width, R.height - gridTop);
    PlaceGroup(m_Grid.get(), G,
               wxSize(m_DayCount * m_WeekdaysWidth + m_TimeWidth,
                      rows * m_TimeHeight + m_TimeTopMargin + m_TimeBottomMargin));
    // The stored scroll position is applied only when autoscroll is off.
    if (!m_Autoscroll)
        m_Grid->SetScrollOffset(Setting(CWindowContext::Get().GetSettings().ScrollGroupPosition), true);
    const wxRect A(R.x + m_TimeWidth, R.y + m_WeekdaysHeight, R.width - m_TimeWidth, allDayHeight);
    PlaceGroup(m_AllDay.get(), A, wxSize(m_DayCount * m_WeekdaysWidth, allDayContents));
    // Dragging moves by half a row, unless that is under 10 pixels: a 24-pixel row gives 12, an
    // 18-pixel row would give 9 and so uses the full 18.
    m_DragStep = m_TimeHeight / 2.0;
    if (m_DragStep < 10)
        m_DragStep = m_TimeHeight;
}

// Runs once per day with a fresh timed list but the same all-day list, which is why only all-day
// records are checked for duplicates. A timed occurrence from 22:00 to 2:00 that is returned for
// both days becomes 22:00 to 23:59 on the first and 0:00 to 2:00 on the second.
void CItemSchedule::GatherEvents(wxDateTime dtDay, CEventPositionArray& timedEvents, CEventPositionArray& alldayEvents)
{
    CCalendarManager* store = CCalendarContext::Get().GetCalendarManager();
    if (!store)
        return;
    ComponentFilter filter = CScheduleSupport::WindowFilter(m_Window);
    CComponentArray list;
    (void)store->GetComponent(list, dtDay, COMPONENT_QUERY_EVENTS | COMPONENT_QUERY_CALENDAR_TODOS, &filter);
    // CreateTimedEvents reads only the hour and minute of the end, so an end at the next midnight
    // would count as 0 and lie before the start.
    wxDateTime lastMinute = dtDay;
    lastMinute += wxTimeSpan(23, 59);
    for (CalendarComponent* component : list)
    {
        if (!component || !component->movedStart.IsValid())
            continue;
        // Only the all-day flag is used from this call; the record's times come from movedStart
        // and the duration.
        wxDateTime start, end;
        bool allDayFlag = true;
        (void)CTimeConverter::GetStartAndEndTimes(component, start, end, allDayFlag, false);
        auto record = std::make_unique<EventPosition>();
        record->pComponent = component;
        record->from = component->movedStart;
        record->to = component->movedStart + component->duration;
        if (!allDayFlag)
        {
            // This precedes the cut to the day, so an instant at 23:55 first ends at 0:05 and is
            // then cut back to 23:59.
            if (record->from == record->to)
                record->to += wxTimeSpan::Minutes(10);
            if (record->from < dtDay)
                record->from = dtDay;
            if (record->to > lastMinute)
                record->to = lastMinute;
            timedEvents.push_back(std::move(record));
            continue;
        }
        // Start and component must both match, so the same component with another start still gets
        // its own bar. This relies on all-day records keeping their uncut start.
        const bool placed = std::any_of(alldayEvents.begin(), alldayEvents.end(), [&](const auto& other) {
            return other->pComponent == component && other->from == component->movedStart;
        });
        if (placed)
            continue;
        // The end column is exclusive in CreateAllDayEvents, so a task from the 3rd to the 5th
        // needs its end on the 6th to cover the 5th.
        if (component->component && icalcomponent_isa(component->component) == ICAL_VTODO_COMPONENT)
            CUtil::AddDays(record->to, 1);
        // Validity is tested first because wxDateTime must not compare invalid dates. The ten
        // minutes only make the span positive; CreateAllDayEvents widens it to a full day column.
        if (!record->to.IsValid() || record->to <= record->from)
            record->to = record->from + wxTimeSpan::Minutes(10);
        alldayEvents.push_back(std::move(record));
    }
}

void CItemSchedule::CreateAllDayEvents(CEventPositionArray& alldayEvents, int allDayEventHeight, int weekdaysWidth)
{
    if (alldayEvents.empty())
        return;
    const wxDateTime first = GetFirstDay();
    for (const auto& record : alldayEvents)
    {
        int startColumn = CCalendarManager::DifferenceInDays(first, record->from);
        int endColumn = CCalendarManager::DifferenceInDays(first, record->to);
        // At least one column is ensured before clipping to the visible days. A bar from the day
        // before the first day up to the third day has columns -1 to 2 and is clipped to 0 to 2,
        // two days wide.
        endColumn = std::max(endColumn, startColumn + 1);
        startColumn = std::max(startColumn, 0);
        endColumn = std::min(endColumn, m_DayCount);
        // Overlap columns, counted from 1, become rows here: column 2 at a height of 15 starts at
        // y 15. No time-label width is added, since the all-day group itself is placed to the
        // right of the labels.
        const wxRect rect(startColumn * weekdaysWidth, (record->column - 1) * allDayEventHeight,
                          (endColumn - startColumn) * weekdaysWidth, record->span * allDayEventHeight);
        CreateEvent(m_AllDay.get(), record->pComponent, rect, record->from);
    }
}

void CItemSchedule::CreateTimedEvents(CEventPositionArray& timedEvents, int xOffset, int eventWidth)
{
    if (timedEvents.empty())
        return;
    int startHour = 0, endHour = 24;
    GetVisibleHours(startHour, endHour);
    // With 30-minute rows of 20 pixels this is 40. An event from 9:30 to 10:15 with startHour 8
    // then lies 90 * 40 / 60 = 60 pixels below the top margin and is 45 * 40 / 60 = 30 high.
    const int pixelsPerHour = m_TimeHeight * 60 / m_TimeDuration;
    for (const auto& record : timedEvents)
    {
        const int start = record->from.GetHour() * 60 + record->from.GetMinute();
        const int end = record->to.GetHour() * 60 + record->to.GetMinute();
        // The smallest length is counted in minutes of the grid, not in pixels.
        const int length = std::max(std::max(m_EventMinHeight, end - start), 1);
        const wxRect rect(xOffset + (record->column - 1) * eventWidth,
                          (start - startHour * 60) * pixelsPerHour / 60 + m_TimeTopMargin, record->span * eventWidth,
                          length * pixelsPerHour / 60);
        CreateEvent(m_Grid.get(), record->pComponent, rect, record->from);
    }
}

// Adds one box per event template, so several templates give one occurrence several boxes. The
// rectangle is in the coordinates of the group's contents.
void CItemSchedule::CreateEvent(CItemGroupScroll* pScrollGroup, CalendarComponent* pComponent, const wxRect& rect,
                                const wxDateTime& dtDay)
{
    const CItemArray* templates = GetItems(SCHEDULE_EVENT);
    if (!templates)
        return;
    for (const auto& item : *templates)
    {
        if (!dynamic_cast<CItemScheduleEvent*>(item.get()))
            continue;
        auto* box = static_cast<CItemScheduleEvent*>(item->Duplicate());
        // The box is laid out by size alone and only then moved to its place.
        CScheduleSupport::LayOut(box, rect.GetSize());
        // The level is checked first so that the brief text isn't built for every box when debug
        // logging is off.
        if (CLog::IsEnabled(LOG_DEBUG))
            CLog::DebugArgs("Event: %s (%i,%i,%i,%i)",
                            pComponent && pComponent->component ? CUtil::GetBriefText(pComponent->component, false, false)
                                                                : wxString(),
                            rect.x, rect.y, rect.width, rect.height);
        box->Translate(rect.GetTopLeft());
        box->Dress(m_Appearance.GetAppearances(SCHEDULE_ITEM_EVENT), m_TextMargins, pComponent, dtDay);
        pScrollGroup->AddItem(box);

        wxString url;
        // GetProperty fills url before the empty test reads it, so the order of these conditions
        // counts. Boxes of 12 pixels or less get no button.
        if (rect.height <= c_LinkButtonSize || !pComponent || !pComponent->component ||
            !Setting(CWindowContext::Get().GetSettings().ShowUrlIcons) ||
            !CUtil::GetProperty(pComponent->component, ICAL_URL_PROPERTY, url) || url.empty())
            continue;
        // Only the tooltip copy is cleaned; the action below receives the URL as stored.
        wxString tooltip = url;
        CUtil::CleanText(tooltip, true);
        auto* button = new CItemButton(m_Skin, m_Window);
        button->SetElement("internal.button.globe");
        // For a box at x 100 and 60 wide, GetRight is 159, so the button starts at 147.
        button->SetX1(wxString::Format("%i", rect.GetRight() - c_LinkButtonSize));
        button->SetY1(wxString::Format("%i", rect.GetBottom() - c_LinkButtonSize));
        button->SetW(wxString::Format("%i", c_LinkButtonSize));
        button->SetH(wxString::Format("%i", c_LinkButtonSize));
        button->SetID("linkbutton");
        button->SetTooltip(tooltip);
        button->CopyToRaw();
        CScheduleSupport::LayOut(button, rect.GetSize());
        auto* action = new Action;
        action->function = "Global_LaunchUrl";
        action->originalParameters.Add(url);
        action->parameters.Add(url);
        button->SetLeftAction(action);
        pScrollGroup->AddItem(button);
    }
}

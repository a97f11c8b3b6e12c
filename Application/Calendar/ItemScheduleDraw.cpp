// CItemSchedule: drawing. The weekday headers and the all-day title are drawn straight from
// their templates; then the all-day group and the grid with everything the layout put in them.
// Once a minute the current-time lines move to the present minute and, with autoscroll on, the
// grid scrolls so that the current time stands about a third of the visible height below its
// top (as near as the ends of the contents allow). A wheel scroll or a thumb drag holds until
// that minute update.
#include "Application/Calendar/ItemSchedule.h"

#include "Application/Calendar/ScheduleSupport.h"
#include "Application/Core/Clock.h"
#include "Application/Items/ItemGroupScroll.h"
#include "Application/Items/ItemTime.h"

namespace
{
// The id prefix of the current-time lines.
const wxString c_CurrentTimePrefix = "schedule.currenttime.";

wxRect Widened(wxRect rect)
{
    rect.width += 5;
    return rect;
}
}   // namespace

void CItemSchedule::DrawItem(CItem* pItem, const wxRect& rect, wxBitmap& destBitmap)
{
    CScheduleSupport::PlaceIn(pItem, rect);
    (void)pItem->Draw(destBitmap);
}

void CItemSchedule::UpdateCurrentTime()
{
    const wxDateTime now = CClock::Now();
    if (m_LastPositionChange.IsValid() && now <= m_LastPositionChange + wxTimeSpan::Minute())
        return;
    m_LastPositionChange = now;
    const int nowMinutes = now.GetHour() * 60 + now.GetMinute();
    int startHour = 0, endHour = 24;
    GetVisibleHours(startHour, endHour);
    if (m_Autoscroll)
    {
        const int contents = m_Grid->GetGroupSize().y;
        const int offset = int(contents * (nowMinutes - startHour * 60) / ((endHour - startHour) * 60) -
                               0.3 * m_Grid->GetItemRect().height);
        m_Grid->SetScrollOffset(offset, false);
    }
    const wxRect line(0, m_TimeTopMargin + m_TimeHeight * (nowMinutes - startHour * 60) / m_TimeDuration,
                      m_ItemRect.width, 1);
    for (const auto& child : m_Grid->GetContainedItems())
        if (child->GetID().StartsWith(c_CurrentTimePrefix))
            CScheduleSupport::PlaceIn(child.get(), line);
}

wxRect CItemSchedule::Draw(wxBitmap& destBitmap)
{
    const wxRect R = m_ItemRect;
    const wxDateTime first = GetFirstDay();
    for (int d = 0; d < m_DayCount; d++)
    {
        wxDateTime day = first;
        CUtil::AddDays(day, d);
        CItemArray* headers =
            GetItems(DayKind(day, SCHEDULE_WEEKDAYS_NORMAL, SCHEDULE_WEEKDAYS_TODAY, SCHEDULE_WEEKDAYS_WEEKEND));
        if (!headers)
            continue;
        for (const auto& header : *headers)
        {
            if (auto* time = dynamic_cast<CItemTime*>(header.get()))
                time->SetTime(day);
            DrawItem(header.get(), wxRect(R.x + m_TimeWidth + d * m_WeekdaysWidth, R.y, m_WeekdaysWidth, m_WeekdaysHeight),
                     destBitmap);
        }
    }
    if (CItemArray* titles = GetItems(SCHEDULE_ALLDAY_TITLE))
        for (const auto& title : *titles)
            DrawItem(title.get(), wxRect(R.x, R.y + m_WeekdaysHeight, m_TimeWidth, m_AllDayPreferredHeight),
                     destBitmap);
    UpdateCurrentTime();
    (void)m_AllDay->Draw(destBitmap);
    (void)m_Grid->Draw(destBitmap);
    return R;
}

void CItemSchedule::AddTooltips()
{
    m_AllDay->AddTooltips();
    m_Grid->AddTooltips();
}

void CItemSchedule::ClearTooltips()
{
    m_AllDay->ClearTooltips();
    m_Grid->ClearTooltips();
}

TooltipClient* CItemSchedule::GetToolTip(const wxPoint& pos)
{
    if (m_AllDay->GetItemRect().Contains(pos))
        return m_AllDay->GetToolTip(pos);
    if (m_Grid->GetItemRect().Contains(pos))
        return m_Grid->GetToolTip(pos);
    return nullptr;
}

eEventResult CItemSchedule::OnMouseWheel(wxMouseEvent& event)
{
    const wxPoint pos = event.GetPosition();
    if (Widened(m_AllDay->GetItemRect()).Contains(pos))
        return m_AllDay->OnMouseWheel(event);
    if (Widened(m_Grid->GetItemRect()).Contains(pos))
        return m_Grid->OnMouseWheel(event);
    return EVENT_RESULT_NONE;
}

// The day enumerations of the month calendar: where each layout puts its days, weekday names and
// week numbers, and what each action does for a shown day.
#include "Application/Calendar/ItemCalendar.h"

#include <algorithm>

#include "Application/Calendar/CalendarContext.h"
#include "Application/Calendar/ItemSchedule.h"
#include "Application/Core/Log.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Settings/Config.h"
#include "Application/Windows/WindowContext.h"

namespace
{
// Packs year and month into one number that sorts by date. The month counts from 0, so December
// 2024 gives 202411 and January 2025 gives 202500, and a plain comparison tells earlier from later
// even across a year's end.
int YearMonth(const wxDateTime& day)
{
    return day.GetYear() * 100 + int(day.GetMonth());
}

// Takes the date by value, so the caller's date stays as it was while the shifted copy is
// returned.
wxDateTime AddedDays(wxDateTime day, int days)
{
    CUtil::AddDays(day, days);
    return day;
}

} // namespace

// Registers a callback for the cell, and the day's components are collected only when that
// callback runs. The captured values are copies, but the item itself is held as a plain pointer,
// so the callback must not run after the item is gone.
void CItemCalendar::AddDayTooltip(const wxRect& cell, const wxDateTime& day, bool bQueryStore)
{
    if (!CCalendarContext::Get().HasTooltipWindow())
        return;
    AddTooltipWhenAsked(cell, [this, cell, day, bQueryStore]() -> TooltipClient* {
        CCalendarContext& context = CCalendarContext::Get();
        CComponentArray components;
        // Two sources: the components the item already holds for the day, or a fresh query through
        // the item's own filter. With no calendar manager the list stays empty and the tooltip is
        // still requested.
        if (!bQueryStore)
            components = GetComponentsForDay(day);
        else if (CCalendarManager* store = context.GetCalendarManager())
        {
            ComponentFilter filter = CreateFilter();
            (void)store->GetComponent(components, day, COMPONENT_QUERY_EVENTS | COMPONENT_QUERY_CALENDAR_TODOS,
                                      &filter);
        }
        // The tooltip window is tested again because it may have gone between registering the
        // callback and running it.
        return context.HasTooltipWindow() ? context.CreateTooltip(components, m_Window, cell, day) : nullptr;
    });
}

// One walk over the grid serves every action, so drawing, hit testing, tooltips and event boxes
// use the same cell geometry. A change to a cell's position here moves all of them together.
DayEnumResult CItemCalendar::EnumDaysGrid(eItemAction action, wxBitmap* pDestBitmap, const wxPoint* pPos)
{
    DayEnumResult result;
    const CConfig& settings = CWindowContext::Get().GetSettings();
    const bool W = m_Appearance.HasAppearance(CALENDAR_ITEM_WEEKDAYS);
    const bool N = m_Appearance.HasAppearance(CALENDAR_ITEM_WEEKNUMS);
    const bool X = m_Appearance.HasAppearance(CALENDAR_ITEM_EXDAYS);
    const GridGeometry g = GetGridGeometry();
    const int cols = g.cols, w1 = g.w1, w = g.w, h1 = g.h1, h = g.h;
    const int firstCol = g.firstCol, firstRow = g.firstRow, dayRows = g.rows;
    const int left = m_ItemRect.x;
    const int top = m_ItemRect.y;
    const wxDateTime D = ShownMonth();
    const wxDateTime S = GetFirstDrawnDate();
    const int fw = Setting(settings.FirstWeekday);

    if (action == DAY_ACTION_DRAW && pDestBitmap)
    {
        if (W)
        {
            const CAppearanceItemArray names = m_Appearance.GetAppearances(CALENDAR_ITEM_WEEKDAYS);
            // Brings the setting into 0 to 6 even when it is negative: -1 gives (-1 + 7) % 7 = 6.
            // The loop then wraps from 6 back to 0.
            int d = ((fw % 7) + 7) % 7;
            for (int c = firstCol; c < cols; c++, d = (d + 1) % 7)
            {
                const wxRect cell(left + CalcX(c, w1, w), top, w, h1);
                result.drawn = UnionOf(result.drawn, DrawItems(WeekdayName(d), d + 1, *pDestBitmap, names, cell));
            }
        }
        if (N)
        {
            const CAppearanceItemArray numbers = m_Appearance.GetAppearances(CALENDAR_ITEM_WEEKNUMS);
            // Moves from the first drawn date to the Monday of that row, provided the row begins
            // on weekday fw. With fw 0 (Sunday) the step is 8 % 7 = 1 day, with fw 1 it is 0, and
            // with fw 6 (Saturday) it is 2.
            wxDateTime T = AddedDays(S, ((8 - fw) % 7 + 7) % 7);
            // M keeps the real Monday for the month test, while T is shifted by the configured
            // number of weeks and used only for the number. Testing T instead would end the column
            // at the wrong row whenever the shift is not 0.
            wxDateTime M = T;
            CUtil::AddDays(T, 7 * Setting(settings.WeekNumberDelta));
            for (int i = 0; i < dayRows; i++)
            {
                // Ends the column at the first later row whose Monday has left the shown month,
                // unless following days are drawn too. The first row is exempt because its Monday
                // may still lie in the previous month.
                if (i > 0 && M.GetMonth() != D.GetMonth() && !(X && m_PostExDays))
                    break;
                const int number = WeekNumber(T, 0);
                const wxRect cell(left, top + CalcY(i + firstRow, h1, h), w1, h);
                result.drawn = UnionOf(result.drawn, DrawItems(wxString::Format("%i", number), number, *pDestBitmap,
                                                             numbers, cell));
                CUtil::AddDays(T, 7);
                CUtil::AddDays(M, 7);
            }
        }
    }

    const bool boxes = HasScheduleEvents();
    CEventPositionArray placements;
    for (int i = 0; i < dayRows; i++)
    {
        // Kept outside the day loop because the row's event boxes are positioned from its first
        // day, even when that day itself is skipped below.
        const wxDateTime rowFirst = AddedDays(S, 7 * i);
        for (int j = 0; j < 7; j++)
        {
            const wxDateTime day = AddedDays(S, 7 * i + j);
            const int ym = YearMonth(day);
            const int shown = YearMonth(D);
            // Days of neighbouring months pass only when extra days have an appearance and the
            // flag for their side is set. For January 2025 (202500), a December day (202411) is
            // smaller and depends on m_PreExDays.
            if (ym != shown && !(X && (ym > shown ? m_PostExDays : m_PreExDays)))
                continue;
            const wxRect cell(left + CalcX(j + firstCol, w1, w), top + CalcY(i + firstRow, h1, h), w, h);
            switch (action)
            {
            case DAY_ACTION_DRAW:
                if (pDestBitmap)
                {
                    DrawDay(day, D, *pDestBitmap, cell);
                    result.drawn = UnionOf(result.drawn, cell);
                }
                break;
            case DAY_ACTION_HITTEST:
                // Cells are tested in date order and the first match ends the whole walk, so
                // nothing after the loops runs for a hit.
                if (pPos && cell.Contains(*pPos))
                {
                    CLog::DateTime(LOG_DEBUG, "Hit Date:", day, false);
                    result.hit = day;
                    return result;
                }
                break;
            case DAY_ACTION_ADD_TOOLTIPS:
                AddDayTooltip(cell, day, false);
                break;
            case DAY_ACTION_CREATE_EVENTS:
                // With event boxes in use, the placements of the row's days pile up in one array;
                // otherwise null is passed and no placements are collected.
                GatherEvents(day, boxes ? &placements : nullptr);
                break;
            case DAY_ACTION_LIST_DAYS:
                m_DaysAhead.push_back(day);
                break;
            default:
                break;
            }
        }
        // Boxes are made once per row, after its seven days are gathered, so that overlaps are
        // judged across the whole week and not day by day.
        if (action == DAY_ACTION_CREATE_EVENTS && boxes)
        {
            const int n = CItemSchedule::CheckEventOverlap(placements, true);
            if (n > 0 && !placements.empty())
                CreateScheduleEvents(rowFirst, placements,
                                     wxRect(left + CalcX(firstCol, w1, w), top + CalcY(i + firstRow, h1, h), w, h), n,
                                     6, false);
            // Empties the array for the next row; without this, a week's events would be laid out
            // again in the rows below it.
            placements.clear();
        }
    }
    // Runs after every cell is painted, so what it draws lies over the cells, and its area is
    // added to the reported one.
    if (action == DAY_ACTION_DRAW && pDestBitmap)
        result.drawn = UnionOf(result.drawn, DrawAllDays(*pDestBitmap, false));
    return result;
}

// Handles a single day from gathering to boxes. The placements are local, so overlaps are judged
// only among this day's events, unlike the grid, which collects a week first. firstDay and
// firstCell give the origin from which the boxes are placed.
void CItemCalendar::GatherDayBoxes(const wxDateTime& day, const wxDateTime& firstDay, const wxRect& firstCell,
                                   int maxDay, bool bVertical)
{
    CEventPositionArray placements;
    GatherEvents(day, &placements);
    const int n = CItemSchedule::CheckEventOverlap(placements, true);
    if (n > 0 && !placements.empty())
        CreateScheduleEvents(firstDay, placements, firstCell, n, maxDay, bVertical);
}

void CItemCalendar::DrawStripWeekNumber(const wxDateTime& day, const wxDateTime& firstDay, wxBitmap& destBitmap,
                                        const wxRect& cell)
{
    const CConfig& settings = CWindowContext::Get().GetSettings();
    const int fw = Setting(settings.FirstWeekday);
    // Three independent settings can suppress the number: days other than the first weekday, the
    // 1st of the month, and the month's last day. The order of the tests does not affect the
    // outcome.
    if (m_WeekNumOnFirstDayOnly && int(day.GetWeekDay()) != fw)
        return;
    if (m_WeekNumIgnoreFirstDay && day.GetDay() == 1)
        return;
    if (m_WeekNumIgnoreLastDay && day.GetDay() == wxDateTime::GetNumberOfDays(firstDay.GetMonth(), firstDay.GetYear()))
        return;
    const int number = WeekNumber(day, Setting(settings.WeekNumberDelta));
    const CAppearanceItemArray numbers = m_Appearance.GetAppearances(CALENDAR_ITEM_WEEKNUMS);
    wxRect target = cell;
    // Shifts the whole cell by the first appearance's offset, and only when both an x and a y are
    // present. The caller's cell is left alone, so the day itself is not moved.
    if (!numbers.empty() && numbers[0]->offset.size() >= 2)
        target.Offset(numbers[0]->offset[0], numbers[0]->offset[1]);
    DrawItems(wxString::Format("%i", number), number, destBitmap, numbers, target);
}

// Lays the month out as a single row or column, with bVertical swapping the axes. All sizes are
// worked out as along and across, and only the slot helper turns them back into x and y.
DayEnumResult CItemCalendar::EnumDaysStrip(eItemAction action, wxBitmap* pDestBitmap, const wxPoint* pPos,
                                           bool bVertical)
{
    DayEnumResult result;
    const bool W = m_Appearance.HasAppearance(CALENDAR_ITEM_WEEKDAYS);
    const bool N = m_Appearance.HasAppearance(CALENDAR_ITEM_WEEKNUMS);
    // Along the strip each day has a slot of "step"; across it the band and the day share the
    // item's extent.
    const int along = bVertical ? m_ItemRect.height : m_ItemRect.width;
    const int across = bVertical ? m_ItemRect.width : m_ItemRect.height;
    const int band = bVertical ? m_WeekDaysWidth : m_WeekDaysHeight;
    // Always divides by 31, so a day keeps its place whatever the month's length. The division
    // drops the remainder: 320 pixels give slots of 10 and leave 10 unused at the end.
    const int step = along / 31;
    int bandSize = 0, daySize = across;
    if (W)
    {
        // A configured band takes its size from the day's share: 40 pixels across with a band of
        // 12 leave 28. Without one, both get half, so 41 gives 20 each.
        if (band > 0)
        {
            bandSize = band;
            daySize = across - band;
        }
        else
            bandSize = daySize = across / 2;
    }
    const wxDateTime D = ShownMonth();
    const int days = wxDateTime::GetNumberOfDays(D.GetMonth(), D.GetYear());
    const bool boxes = HasScheduleEvents();
    // Returns the day's cell or the weekday name's cell for day index i. In a horizontal strip
    // with a step of 10 and a band of 12, index 3 puts the day 30 to the right and 12 down, with
    // its name directly above.
    auto slot = [&](int i, bool dayCell) {
        if (bVertical)
            return dayCell ? wxRect(m_ItemRect.x + bandSize, m_ItemRect.y + i * step, daySize, step)
                           : wxRect(m_ItemRect.x, m_ItemRect.y + i * step, bandSize, step);
        return dayCell ? wxRect(m_ItemRect.x + i * step, m_ItemRect.y + bandSize, step, daySize)
                       : wxRect(m_ItemRect.x + i * step, m_ItemRect.y, step, bandSize);
    };
    const CAppearanceItemArray names = m_Appearance.GetAppearances(CALENDAR_ITEM_WEEKDAYS);
    for (int i = 0; i < days; i++)
    {
        const wxDateTime day = AddedDays(D, i);
        const wxRect cell = slot(i, true);
        switch (action)
        {
        case DAY_ACTION_DRAW:
            if (!pDestBitmap)
                break;
            if (W)
            {
                const int wd = day.GetWeekDay();
                result.drawn = UnionOf(result.drawn, DrawItems(WeekdayName(wd), wd + 1, *pDestBitmap, names, slot(i, false)));
            }
            // The week number goes down before the day, since both share the cell and the day's
            // drawing must come out on top.
            if (N)
                DrawStripWeekNumber(day, D, *pDestBitmap, cell);
            DrawDay(day, D, *pDestBitmap, cell);
            result.drawn = UnionOf(result.drawn, cell);
            break;
        case DAY_ACTION_HITTEST:
            if (pPos && cell.Contains(*pPos))
            {
                result.hit = day;
                return result;
            }
            break;
        case DAY_ACTION_ADD_TOOLTIPS:
            AddDayTooltip(cell, day, false);
            break;
        case DAY_ACTION_CREATE_EVENTS:
            if (!boxes)
            {
                GatherEvents(day, nullptr);
                break;
            }
            // The origin is always the 1st and its slot, with i telling how far along the strip
            // this day lies.
            GatherDayBoxes(day, D, slot(0, true), i, bVertical);
            break;
        case DAY_ACTION_LIST_DAYS:
            m_DaysAhead.push_back(day);
            break;
        default:
            break;
        }
    }
    if (action == DAY_ACTION_DRAW && pDestBitmap)
        result.drawn = UnionOf(result.drawn, DrawAllDays(*pDestBitmap, false));
    return result;
}

DayEnumResult CItemCalendar::EnumDaysHorizontal(eItemAction action, wxBitmap* pDestBitmap, const wxPoint* pPos)
{
    return EnumDaysStrip(action, pDestBitmap, pPos, false);
}

DayEnumResult CItemCalendar::EnumDaysVertical(eItemAction action, wxBitmap* pDestBitmap, const wxPoint* pPos)
{
    return EnumDaysStrip(action, pDestBitmap, pPos, true);
}

// Places each day at its own configured point instead of computing a grid. Points are relative to
// the item's corner, and all days share one size.
DayEnumResult CItemCalendar::EnumDaysFree(eItemAction action, wxBitmap* pDestBitmap, const wxPoint* pPos)
{
    DayEnumResult result;
    wxSize size(m_DayWidth, m_DayHeight);
    const CAppearanceItemArray dayLooks = m_Appearance.GetAppearances(CALENDAR_ITEM_DAYS);
    // Only a missing dimension is replaced, by the measured size of two digits in the first day
    // appearance. A set width of 30 with height 0 keeps the 30 and takes just the text's height.
    if (!dayLooks.empty() && (size.x == 0 || size.y == 0))
    {
        const wxSize text = GetElementSize(m_Skin, dayLooks[0], "00");
        if (size.x == 0)
            size.x = text.x;
        if (size.y == 0)
            size.y = text.y;
    }
    // A list that is too short reads as 0, so days without coordinates land on the item's corner
    // instead of reading past the end.
    auto value = [](const wxArrayInt& list, size_t index) { return index < list.size() ? list[index] : 0; };
    const wxDateTime D = ShownMonth();
    const int days = wxDateTime::GetNumberOfDays(D.GetMonth(), D.GetYear());
    const CAppearanceItemArray names = m_Appearance.GetAppearances(CALENDAR_ITEM_WEEKDAYS);
    for (int i = 0; i < days; i++)
    {
        const wxDateTime day = AddedDays(D, i);
        // Coordinates are stored as x, y pairs by day: the 15th has index 14 and uses entries 28
        // and 29.
        const wxRect cell(m_ItemRect.x + value(m_Coords, 2 * i), m_ItemRect.y + value(m_Coords, 2 * i + 1), size.x,
                          size.y);
        switch (action)
        {
        case DAY_ACTION_DRAW:
            if (!pDestBitmap)
                break;
            // These pairs are indexed by day of the month, not by weekday, so a name can stand
            // beside each day. With no list, no names are drawn.
            if (!m_WeekdayCoords.empty())
            {
                const int wd = day.GetWeekDay();
                const wxRect nameCell(m_ItemRect.x + value(m_WeekdayCoords, 2 * i),
                                      m_ItemRect.y + value(m_WeekdayCoords, 2 * i + 1), size.x, size.y);
                result.drawn = UnionOf(result.drawn, DrawItems(WeekdayName(wd), wd + 1, *pDestBitmap, names, nameCell));
            }
            DrawDay(day, D, *pDestBitmap, cell);
            break;
        case DAY_ACTION_HITTEST:
            if (pPos && cell.Contains(*pPos))
            {
                result.hit = day;
                return result;
            }
            break;
        case DAY_ACTION_ADD_TOOLTIPS:
            // Passes true, so in this layout the tooltip queries the store when shown, where the
            // grid and the strips use the item's own components.
            AddDayTooltip(cell, day, true);
            break;
        case DAY_ACTION_CREATE_EVENTS:
            // Each day is its own origin, because free cells have no common step from which a
            // later day's place could be derived.
            GatherDayBoxes(day, day, cell, 1, true);
            break;
        case DAY_ACTION_LIST_DAYS:
            m_DaysAhead.push_back(day);
            break;
        default:
            break;
        }
    }
    if (action == DAY_ACTION_DRAW && pDestBitmap)
        result.drawn = UnionOf(result.drawn, DrawAllDays(*pDestBitmap, false));
    return result;
}

// CItemSchedule: its settings, the keys scripts read and write, the first day shown, the
// conversions between grid pixels and times, and the overlap lanes it shares with the month
// calendar.
#include "Application/Calendar/ItemSchedule.h"

#include <algorithm>

#include "Application/Calendar/ScheduleSupport.h"
#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Items/ItemGroupScroll.h"
#include "Application/Items/ItemImage.h"
#include "Application/Items/ItemText.h"
#include "Application/Items/ItemTime.h"
#include "Application/Windows/WindowContainer.h"
#include "Application/Windows/WindowContext.h"

namespace
{
// A whole decimal number, else 0.
int ToInt(const wxString& text)
{
    long value = 0;
    // Text after the digits makes the conversion fail, so "12px" gives 0, not 12.
    return text.ToLong(&value, 10) ? int(value) : 0;
}

wxString IntText(int value)
{
    return wxString::Format("%i", value);
}

std::unique_ptr<CItemGroupScroll> NewGroup(CSkin* pSkin, CWindowContainer* pWindow, const char* id)
{
    auto group = std::make_unique<CItemGroupScroll>(pSkin, pWindow);
    group->SetID(id);
    return group;
}

int DateKey(const wxDateTime& dt)
{
    // 5 March 2024 becomes 20240305; one is added because wxDateTime counts months from 0. Keys
    // sort in date order, but their difference is not a number of days.
    const wxDateTime::Tm tm = dt.GetTm();
    return tm.year * 10000 + (int(tm.mon) + 1) * 100 + tm.mday;
}

// The local dates a span covers in date mode: its end moved one minute back unless it equals
// its start. Not valid without a start.
struct DateSpan
{
    bool valid = false;
    int first = 0, last = 0;
};

DateSpan DatesOf(const EventPosition& record)
{
    DateSpan span;
    if (!record.from.IsValid())
        return span;
    // A record without an end is treated as ending where it starts and so covers one date.
    wxDateTime end = record.to.IsValid() ? record.to : record.from;
    // From 10 March 00:00 to 12 March 00:00 the end becomes 11 March 23:59, so the span covers the
    // 10th and 11th. A span of no length is left alone, since at midnight its end would otherwise
    // fall on the day before its start.
    if (end != record.from)
        end -= wxTimeSpan::Minute();
    span.valid = true;
    span.first = DateKey(record.from);
    span.last = DateKey(end);
    return span;
}

// The one rule of the date mode: the spans share a local date.
bool DatesMeet(const DateSpan& a, const DateSpan& b)
{
    return a.valid && b.valid && b.first <= a.last && a.first <= b.last;
}

// The rule of the time mode: each starts before the other ends, so spans that touch do not meet.
bool TimesMeet(const EventPosition& a, const EventPosition& b)
{
    // A record lacking either time meets nothing. An item of no length meets a longer one that it
    // lies inside, but two such items at the same minute do not meet.
    return a.from.IsValid() && b.from.IsValid() && a.to.IsValid() && b.to.IsValid() && b.from < a.to &&
           b.to > a.from;
}
}   // namespace

CItemSchedule::CItemSchedule(CSkin* pSkin, CWindowContainer* pWindow)
    : CItem(pSkin, pWindow), m_Grid(NewGroup(pSkin, pWindow, "Grid")), m_AllDay(NewGroup(pSkin, pWindow, "AllDay"))
{
    m_TextMargins.assign(4, 0);
}

// The settings are copied one by one, so a new setting has to be added here or duplicates lose it.
// The column width and the drag state are left at their defaults, as they belong to one layout and
// one pointer action.
CItemSchedule::CItemSchedule(const CItemSchedule* pSource)
    : CItem(pSource), m_Grid(NewGroup(pSource->m_Skin, pSource->m_Window, "Grid")),
      m_AllDay(NewGroup(pSource->m_Skin, pSource->m_Window, "AllDay"))
{
    m_WeekdaysHeight = pSource->m_WeekdaysHeight;
    m_TimeWidth = pSource->m_TimeWidth;
    m_TimeHeight = pSource->m_TimeHeight;
    m_TimeDuration = pSource->m_TimeDuration;
    m_TimeTopMargin = pSource->m_TimeTopMargin;
    m_TimeBottomMargin = pSource->m_TimeBottomMargin;
    m_DayCount = pSource->m_DayCount;
    m_TodayPosition = pSource->m_TodayPosition;
    m_AllDayEventMinHeight = pSource->m_AllDayEventMinHeight;
    m_AllDayEventMaxHeight = pSource->m_AllDayEventMaxHeight;
    m_AllDayMaxHeight = pSource->m_AllDayMaxHeight;
    m_AllDayPreferredHeight = pSource->m_AllDayPreferredHeight;
    m_EventMinHeight = pSource->m_EventMinHeight;
    m_ScrollBar = pSource->m_ScrollBar;
    m_Autoscroll = pSource->m_Autoscroll;
    m_TextMargins = pSource->m_TextMargins;
    m_Appearance = pSource->m_Appearance;
    for (const auto& [kind, items] : pSource->m_ScheduleItems)
    {
        // Each schedule owns its templates, so the copy gets duplicates and never shares pointers
        // with its source.
        CItemArray copies;
        for (const auto& item : items)
            copies.emplace_back(item->Duplicate());
        SetItems(eSchedule(kind), std::move(copies));
    }
}

CItemSchedule::~CItemSchedule()
{
    // The drag items are children of a group, which deletes them.
    m_pDragItemBackground = nullptr;
    m_pDragItemStart = nullptr;
    m_pDragItemEnd = nullptr;
}

wxString CItemSchedule::SkinName() const
{
    // Without a window both names are empty, and Setting then looks its value up under empty
    // names.
    return m_Window ? m_Window->GetSkinName() : wxString();
}

wxString CItemSchedule::WindowID() const
{
    return m_Window ? m_Window->GetID() : wxString();
}

void CItemSchedule::SetItems(eSchedule type, CItemArray arrayItems)
{
    if (arrayItems.empty())
        return;
    // A second set for the same kind replaces the first and deletes its items.
    m_ScheduleItems[type] = std::move(arrayItems);
}

CItemArray* CItemSchedule::GetItems(eSchedule type)
{
    // Looked up with find because operator[] would insert an empty entry, and DayKind takes the
    // mere presence of an entry as a sign that the skin supplies that kind.
    auto found = m_ScheduleItems.find(type);
    return found == m_ScheduleItems.end() ? nullptr : &found->second;
}

void CItemSchedule::Create(bool bRecalculate)
{
    CItem::Create(bRecalculate);
    for (CItemGroupScroll* group : {m_Grid.get(), m_AllDay.get()})
    {
        group->SetThumbElement(m_ScrollBar.thumbElement);
        // Margins can come from a parsed key with any number of values, so they are handed on only
        // when there are exactly four; otherwise the group keeps what it has.
        if (m_ScrollBar.thumbMargins.size() == 4)
            group->SetThumbMargins(m_ScrollBar.thumbMargins);
        group->SetThumbScaling(m_ScrollBar.thumbScaling);
        group->SetBarElement(m_ScrollBar.barElement);
        if (m_ScrollBar.barMargins.size() == 4)
            group->SetBarMargins(m_ScrollBar.barMargins);
        group->SetBarScaling(m_ScrollBar.barScaling);
        group->SetShowScrollAlways(m_ScrollBar.showAlways);
        group->SetScrollBarWidth(m_ScrollBar.width);
        group->Create(false);
    }
    if (m_Window)
        m_Window->SetScheduleDayCount(m_DayCount);
}

// ---- Keys -------------------------------------------------------------------------------------

void CItemSchedule::Set(const wxString& strField, const wxString& strValue)
{
    const wxString key = strField.Lower();
    // Parsed up front for whichever key follows; the branches that take text ignore it. Row
    // height, row duration and day count go through setters that raise values below 1 to 1,
    // because the first two are used as divisors.
    const int number = ToInt(strValue);
    // The order of the tests matters near the end: the two exact "eventarea." keys come before the
    // prefix test, which would otherwise send them to the appearance slot.
    if (key == "weekdayarea.h")
        m_WeekdaysHeight = number;
    else if (key == "timearea.w")
        m_TimeWidth = number;   // stored as given, 0 included
    else if (key == "timearea.h")
        SetTimeHeight(number);
    else if (key == "timearea.duration")
        SetTimeDuration(number);
    else if (key == "daycount")
        SetDayCount(number);
    else if (key == "todayposition")
        m_TodayPosition = number;
    else if (key == "alldayarea.eventminheight")
        m_AllDayEventMinHeight = number;
    else if (key == "alldayarea.eventmaxheight")
        m_AllDayEventMaxHeight = number;
    else if (key == "alldayarea.maxheight")
        m_AllDayMaxHeight = number;
    else if (key == "alldayarea.preferredheight")
        m_AllDayPreferredHeight = number;
    else if (key == "autoscroll")
        m_Autoscroll = number != 0;
    else if (key == "showscrollbaraways" || key == "showscrollbaralways")
        m_ScrollBar.showAlways = number != 0;
    else if (key == "barelement")
        m_ScrollBar.barElement = strValue;
    else if (key == "barscaling")
        m_ScrollBar.barScaling = CUtil::ParseScaling(strValue);
    else if (key == "barmargins")
        m_ScrollBar.barMargins = CUtil::ParseInts(strValue);
    else if (key == "thumbelement")
        m_ScrollBar.thumbElement = strValue;
    else if (key == "thumbscaling")
        m_ScrollBar.thumbScaling = CUtil::ParseScaling(strValue);
    else if (key == "thumbmargins")
        m_ScrollBar.thumbMargins = CUtil::ParseInts(strValue);
    else if (key == "scrollbarwidth")
        m_ScrollBar.width = number;
    else if (key == "eventarea.textmargins")
        m_TextMargins = CUtil::ParseInts(strValue);
    else if (key == "eventarea.eventminheight")
        m_EventMinHeight = number;
    else if (key.StartsWith("eventarea."))
        m_Appearance.Set(SCHEDULE_ITEM_EVENT, strField.Mid(10), strValue);
    else
        CItem::Set(strField, strValue);
}

wxString CItemSchedule::Get(const wxString& strField)
{
    const wxString key = strField.Lower();
    if (key == "weekdayarea.h")
        return IntText(m_WeekdaysHeight);
    if (key == "timearea.w")
        return IntText(m_TimeWidth);
    if (key == "timearea.h")
        return IntText(m_TimeHeight);
    if (key == "timearea.duration")
        return IntText(m_TimeDuration);
    if (key == "daycount")
        return IntText(m_DayCount);
    if (key == "todayposition")
        return IntText(m_TodayPosition);
    if (key == "alldayarea.eventminheight")
        return IntText(m_AllDayEventMinHeight);
    if (key == "alldayarea.eventmaxheight")
        return IntText(m_AllDayEventMaxHeight);
    if (key == "alldayarea.maxheight")
        return IntText(m_AllDayMaxHeight);
    if (key == "alldayarea.preferredheight")
        return IntText(m_AllDayPreferredHeight);
    if (key == "autoscroll")
        return IntText(m_Autoscroll ? 1 : 0);
    wxString value;
    // The scroll bar look answers its own keys, and its return value tells whether it knew this
    // one.
    if (m_ScrollBar.Get(key, value))
        return value;
    if (key == "eventarea.textmargins")
        return CUtil::CreateInts(m_TextMargins);
    // The event boxes' smallest length is answered too, although only Set had it at first.
    if (key == "eventarea.eventminheight")
        return IntText(m_EventMinHeight);
    // Kept after the two exact keys, as in Set.
    if (key.StartsWith("eventarea."))
        return m_Appearance.Get(SCHEDULE_ITEM_EVENT, strField.Mid(10));
    return CItem::Get(strField);
}

// ---- Days and geometry ------------------------------------------------------------------------

wxDateTime CItemSchedule::GetFirstDay() const
{
    wxDateTime day = CClock::Now();
    // Position 0 starts on the configured first weekday; other positions give today's column
    // counted from 1, so 3 puts the first day two days before today.
    if (m_TodayPosition == 0)
    {
        const int first = Setting(CWindowContext::Get().GetSettings().FirstWeekday);
        // Sunday is 0 in wxDateTime. With Monday (1) as first weekday, a Wednesday gives (3 - 1 +
        // 14) % 7 = 2 days back and a Sunday (0 - 1 + 14) % 7 = 6. Adding 14 keeps the left side
        // of % from going negative.
        CUtil::SubtractDays(day, (int(day.GetWeekDay()) - first + 14) % 7);
    }
    else
        CUtil::SubtractDays(day, m_TodayPosition - 1);
    if (m_Window)
        CUtil::AddDays(day, m_Window->GetScheduleOffset());
    // The time of day is dropped after the day steps, so the result is the midnight of the day
    // finally reached.
    CUtil::ResetTime(day);
    return day;
}

void CItemSchedule::GetVisibleHours(int& startHour, int& endHour) const
{
    CScheduleSupport::VisibleHours(m_Window, startHour, endHour);
}

int CItemSchedule::GetRowCount() const
{
    int start = 0, end = 24;
    GetVisibleHours(start, end);
    // Hours 8 to 18 with 30-minute rows give 600 / 30 = 20. A remainder is cut off: 24 hours in
    // 50-minute rows give 28.
    return (end - start) * 60 / m_TimeDuration;
}

int CItemSchedule::MinsToHeight(int mins) const
{
    // Multiplying first keeps the fraction until the end: 45 minutes at 30 pixels per 60 minutes
    // give 1350 / 60 = 22, while dividing first would give 0.
    return mins * m_TimeHeight / m_TimeDuration;
}

int CItemSchedule::HeightToMins(int height) const
{
    // Whole numbers again, so a round trip can lose time: 45 minutes become 22 pixels, and those
    // come back as 44 minutes.
    return height * m_TimeDuration / m_TimeHeight;
}

bool CItemSchedule::RectToStartAndEndTimes(wxRect r, wxDateTime& dtStart, wxDateTime& dtEnd) const
{
    // The width is 0 until a layout has set it, and the column below is found by dividing by it.
    if (m_WeekdaysWidth <= 0)
        return false;
    // Toward zero, as the columns are counted: a point less than a column left of the first
    // one still counts as the first.
    const int column = (r.x - m_TimeWidth) / m_WeekdaysWidth;
    if (column < 0 || column >= m_DayCount)
        return false;
    int startHour = 0, endHour = 24;
    GetVisibleHours(startHour, endHour);
    wxDateTime start = GetFirstDay();
    CUtil::AddDays(start, column);
    // Rows begin at the first visible hour, not at midnight: with a start hour of 8, no top margin
    // and 30 pixels per hour, y = 45 gives 90 minutes and so 9:30.
    start += wxTimeSpan::Minutes(startHour * 60 + HeightToMins(r.y - m_TimeTopMargin));
    dtStart = start;
    // The length is converted by itself, not as a bottom edge, so boxes of equal height keep equal
    // lengths wherever they lie.
    dtEnd = start + wxTimeSpan::Minutes(HeightToMins(r.height));
    return true;
}

wxRect CItemSchedule::StartAndEndTimesToRect(wxDateTime dtStart, wxDateTime dtEnd) const
{
    int startHour = 0, endHour = 24;
    GetVisibleHours(startHour, endHour);
    // Only the clock times enter the top and the height; the date is used for the column alone. A
    // time before the first visible hour gives a negative distance from the top margin.
    const int top = m_TimeTopMargin + MinsToHeight(dtStart.GetHour() * 60 + dtStart.GetMinute() - startHour * 60);
    int height = m_TimeTopMargin + MinsToHeight(dtEnd.GetHour() * 60 + dtEnd.GetMinute() - startHour * 60) - top;
    // From 22:00 to 01:00 at 30 pixels per hour, counted from midnight, the top is 660 and the end
    // 30, a height of -630. Adding a day's 720 pixels gives 90, which is three hours.
    if (height < 0)
        height += MinsToHeight(1440);   // the end lies on a later day
    // Whole days since the first midnight give the column: a start 26 hours after it is 1560 /
    // 1440 = 1, the second column.
    const long minutes = (dtStart - GetFirstDay()).GetMinutes();
    return wxRect(m_TimeWidth + m_WeekdaysWidth * int(minutes / 1440), top, m_WeekdaysWidth, height);
}

eSchedule CItemSchedule::DayKind(const wxDateTime& day, eSchedule normal, eSchedule today, eSchedule weekend) const
{
    // Today wins over the weekend, but a kind is chosen only when it has templates: on a Saturday
    // that is today, a skin without today's kind falls back to the weekend's. The normal kind is
    // returned unchecked, and PlaceCopies simply makes nothing if it is missing.
    if (CScheduleSupport::IsToday(day) && m_ScheduleItems.count(today))
        return today;
    if (CScheduleSupport::IsWeekend(day) && m_ScheduleItems.count(weekend))
        return weekend;
    return normal;
}

std::vector<CItem*> CItemSchedule::PlaceCopies(eSchedule kind, CItemGroupScroll* group, const wxRect& rect,
                                               const wxDateTime& time)
{
    std::vector<CItem*> made;
    const CItemArray* templates = GetItems(kind);
    if (!templates)
        return made;
    for (const auto& item : *templates)
    {
        // The template stays untouched, because the same one is placed again at other rectangles
        // and times.
        CItem* copy = item->Duplicate();
        if (time.IsValid())
            if (auto* timeItem = dynamic_cast<CItemTime*>(copy))
                timeItem->SetTime(time);
        CScheduleSupport::PlaceIn(copy, rect);
        group->AddItem(copy);
        // The group owns the copies; the returned pointers are only for adjusting them and must
        // not be deleted or kept beyond the group's next rebuild.
        made.push_back(copy);
    }
    return made;
}

void CItemSchedule::PlaceGroup(CItemGroupScroll* group, const wxRect& rect, const wxSize& contents)
{
    // The rectangle is turned into two corners, both measured from the top left, so x = 30 with
    // width 200 gives X1 = 30 and X2 = 230.
    group->SetX1(IntText(rect.x));
    group->SetY1(IntText(rect.y));
    group->SetX2(IntText(rect.x + rect.width));
    group->SetY2(IntText(rect.y + rect.height));
    group->SetOrigin1(ALIGN_TOP_LEFT);
    group->SetOrigin2(ALIGN_TOP_LEFT);
    // The qualified call runs the base version and bypasses the override that Create would
    // otherwise reach.
    group->CItem::Create(false);
    // The group's own corners only: its children were placed in its contents already, and the
    // group's own layout of them would move them back to their skin coordinates.
    group->CItem::CalculateY(rect.height, nullptr);
    group->CItem::CalculateX(rect.width, nullptr);
    group->SetItemRect(rect);
    // The contents are at least as tall as the group, so 100 pixels of contents in a group of 300
    // count as 300. The width is taken as given.
    group->SetGroupSize(wxSize(contents.x, std::max(contents.y, rect.height)));
}

// ---- Overlap lanes ----------------------------------------------------------------------------

int CItemSchedule::CheckEventOverlap(CEventPositionArray& eventsArray, bool bDateOnly)
{
    // In date mode each record's dates are worked out once: a busy row compares every pair.
    std::vector<DateSpan> dates;
    // Filled in the order of eventsArray, so one index serves both lists.
    if (bDateOnly)
        for (const auto& record : eventsArray)
            dates.push_back(DatesOf(*record));
    auto overlaps = [&](size_t i, size_t j) {
        return bDateOnly ? DatesMeet(dates[i], dates[j]) : TimesMeet(*eventsArray[i], *eventsArray[j]);
    };
    // Starts at 1, so an empty array still reports one lane.
    int maxColumn = 1;
    std::vector<int> used;
    for (size_t i = 0; i < eventsArray.size(); i++)
    {
        EventPosition& current = *eventsArray[i];
        used.clear();
        // Only earlier records are compared, since they alone have a lane by now. Each overlap is
        // noted on both sides as indexes into eventsArray, which hold only while its order stays
        // unchanged. The lists are appended to and not cleared here, so records have to arrive
        // with empty ones.
        for (size_t j = 0; j < i; j++)
        {
            EventPosition& earlier = *eventsArray[j];
            if (!overlaps(i, j))
                continue;
            used.push_back(earlier.column);
            earlier.otherItemsOnColumn.push_back(int(i));
            current.otherItemsOnColumn.push_back(int(j));
        }
        // With A 9:00-11:00, B 9:30-10:00 and C 10:00-12:00, A takes lane 1 and B lane 2. C meets
        // only A, because B ends as C starts, so C reuses lane 2 and two lanes suffice.
        int column = 1;
        while (std::find(used.begin(), used.end(), column) != used.end())
            column++;
        current.column = column;
        maxColumn = std::max(maxColumn, column);
    }
    // Widening needs a second pass, because a record may overlap later ones whose lanes, like the
    // highest lane, are known only after the first.
    for (auto& record : eventsArray)
    {
        used.clear();
        for (int other : record->otherItemsOnColumn)
            used.push_back(eventsArray[size_t(other)]->column);
        record->span = 1;
        // Add D 13:00-14:00 to the example: it sits in lane 1, overlaps nothing and grows to span
        // 2. A keeps span 1, because B and C hold lane 2. The lane limit is tested first and ends
        // the loop when no neighbour does.
        while (record->column + record->span <= maxColumn &&
               std::find(used.begin(), used.end(), record->column + record->span) == used.end())
            record->span++;
    }
    return maxColumn;
}

/*
 * Shows one day as a bar of time, with each calendar component as a segment along a horizontal or
 * vertical axis. Initialize fixes the visible hours and lays out the segments, and the tooltips,
 * drawing and double clicks all work from that shared list. Drawing and clicking re-sort the list
 * in place, so code that depends on its order must sort it first. Draw paints segments, hour
 * labels and the present time in that order, and reuses the kept picture while its stamp still
 * matches. A double click opens the segment under the pointer, or turns the position back into a
 * time for the event editor.
 */
#include "Application/Calendar/ItemDayBar.h"

#include <algorithm>

#include "Application/Calendar/CalendarContext.h"
#include "Application/Calendar/ScheduleSupport.h"
#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Skins/ElementBitmap.h"
#include "Application/Skins/ElementBitmapFont.h"
#include "Application/Skins/ElementTextable.h"
#include "Application/Skins/Skin.h"
#include "Application/Windows/WindowContainer.h"
#include "Application/Windows/WindowContext.h"

namespace
{
// The four entries are read as left, top, right and bottom, as Inset does.
wxArrayInt FourZeros()
{
    wxArrayInt margins;
    margins.assign(4, 0);
    return margins;
}

// An index past the end counts as 0, so short or empty padding lists are allowed.
int Margin(const wxArrayInt& margins, size_t i)
{
    return i < margins.size() ? margins[i] : 0;
}

// The margins of a key's text when they are exactly four numbers.
void SetFour(wxArrayInt& target, const wxString& text)
{
    // Text with any other count of numbers leaves the target's earlier margins in force.
    const wxArrayInt values = CUtil::ParseInts(text);
    if (values.size() == 4)
        target = values;
}

// The whole text must be a decimal number, otherwise the result is 0: "12px" gives 0. A switch set
// to a word therefore reads as off.
int ToInt(const wxString& text)
{
    long value = 0;
    return text.ToLong(&value, 10) ? int(value) : 0;
}
}   // namespace

CItemDayBar::CItemDayBar(CSkin* pSkin, CWindowContainer* pWindow)
    : CItem(pSkin, pWindow), m_TimeAreaMargins(FourZeros()), m_EventAreaMargins(FourZeros()),
      m_CurrentTimeMargins(FourZeros())
{
    m_UpdateRate = 60000;
}

// Copies the settings and gives the new bar its own items. The laid-out segments and the kept
// drawing are not taken over, so the copy needs its own Initialize before it has anything to show.
CItemDayBar::CItemDayBar(const CItemDayBar* pSource) : CItem(pSource)
{
    m_Layout = pSource->m_Layout;
    m_UseAMPM = pSource->m_UseAMPM;
    m_ShowText = pSource->m_ShowText;
    m_TimeAreaMargins = pSource->m_TimeAreaMargins;
    m_EventAreaMargins = pSource->m_EventAreaMargins;
    m_CurrentTimeMargins = pSource->m_CurrentTimeMargins;
    m_Appearance = pSource->m_Appearance;
    for (const auto& [kind, items] : pSource->m_BarItems)
    {
        CItemArray copies;
        // Duplicates each item so that the two bars never own the same object.
        for (const auto& item : items)
            copies.emplace_back(item->Duplicate());
        SetItems(kind, std::move(copies));
    }
}

CItemDayBar::~CItemDayBar() = default;

wxString CItemDayBar::SkinName() const
{
    return m_Window ? m_Window->GetSkinName() : wxString();
}

wxString CItemDayBar::WindowID() const
{
    return m_Window ? m_Window->GetID() : wxString();
}

// An empty array is ignored, so it cannot be used to remove the items already stored for a kind.
void CItemDayBar::SetItems(int kind, CItemArray items)
{
    if (!items.empty())
        m_BarItems[kind] = std::move(items);
}

// Points into the bar's own map, so the caller must not free it. Null means that no items were
// stored for the kind.
CItemArray* CItemDayBar::GetItems(int kind)
{
    auto found = m_BarItems.find(kind);
    return found == m_BarItems.end() ? nullptr : &found->second;
}

void CItemDayBar::Create(bool bRecalculate)
{
    CItem::Create(bRecalculate);
    if (m_Window)
        m_Window->SetScheduleDayCount(1);
}

// Takes the current day plus the window's schedule offset, cut back to midnight. Midnight matters:
// GetMinutes compares times with this value, and Initialize compares it to see whether the day has
// changed.
wxDateTime CItemDayBar::ShownDay() const
{
    wxDateTime day = CClock::Now();
    if (m_Window)
        CUtil::AddDays(day, m_Window->GetScheduleOffset());
    CUtil::ResetTime(day);
    return day;
}

// Gives the minute of the day, held within 0 to 1440 for times outside it. 13:45 gives 825, a time
// on the previous day gives 0, and midnight at the day's end gives 1440, not 0. An invalid time
// also gives 0.
int CItemDayBar::GetMinutes(const wxDateTime& day, const wxDateTime& time)
{
    if (!time.IsValid() || time < day)
        return 0;
    wxDateTime next = day;
    CUtil::AddDays(next, 1);
    if (time >= next)
        return 1440;
    return time.GetHour() * 60 + time.GetMinute();
}

// Shrinks the item's rectangle by the margins. With a width of 200, a left margin of 10 and a
// right one of 20, the area starts 10 further right and is 170 wide.
wxRect CItemDayBar::Inset(const wxArrayInt& margins) const
{
    return wxRect(m_ItemRect.x + Margin(margins, 0), m_ItemRect.y + Margin(margins, 1),
                  m_ItemRect.width - Margin(margins, 0) - Margin(margins, 2),
                  m_ItemRect.height - Margin(margins, 1) - Margin(margins, 3));
}

// Maps minutes linearly onto the bar's axis. With 480 to 1080 visible on 300 pixels starting at
// 10, minute 780 lands at 10 + 300 * 300 / 600 = 160. Times outside the range give positions
// outside the area, and the range must not be empty.
int CItemDayBar::TimeToPos(int minutes, const wxArrayInt& margins) const
{
    const wxRect area = Inset(margins);
    const int start = Vertical() ? area.y : area.x;
    const int length = Vertical() ? area.height : area.width;
    return int(start + double(length) * (minutes - m_StartMins) / (m_EndMins - m_StartMins));
}

// The reverse of TimeToPos: position 160 in the same bar gives 480 + 600 * 150 / 300 = 780. The
// length is at least 1 to avoid dividing by zero. The result is not limited to the visible hours,
// so callers must clamp it.
int CItemDayBar::PosToTime(int position, const wxArrayInt& margins) const
{
    const wxRect area = Inset(margins);
    const int start = Vertical() ? area.y : area.x;
    const int length = std::max(1, Vertical() ? area.height : area.width);
    return m_StartMins + (m_EndMins - m_StartMins) * (position - start) / length;
}

// An invalid day on either side never matches, so an unset basis always leads to a new layout. The
// change count is compared as well because the same store can hold different contents later.
bool CItemDayBar::SegmentsBasis::Matches(const SegmentsBasis& other) const
{
    return day.IsValid() && other.day.IsValid() && day.IsEqualTo(other.day) && startMins == other.startMins &&
           endMins == other.endMins && area == other.area && store == other.store &&
           storeChanges == other.storeChanges;
}

void CItemDayBar::Initialize(const wxSize& size)
{
    CItem::Initialize(size);
    // Starting values of a full day, handed to VisibleHours together with the window.
    int startHour = 0, endHour = 24;
    CScheduleSupport::VisibleHours(m_Window, startHour, endHour);
    CCalendarManager* store = CCalendarContext::Get().GetCalendarManager();
    SegmentsBasis basis;
    basis.day = ShownDay();
    basis.startMins = startHour * 60;
    basis.endMins = endHour * 60;
    basis.area = Inset(m_EventAreaMargins);
    basis.store = store;
    // With no store the count is 0; the null store pointer is part of the basis too, so gaining a
    // store later still counts as a change.
    basis.storeChanges = store ? store->GetChangeCount() : 0;
    // Today's hours do not follow the month: its change keeps them while nothing they show moved.
    if (m_HasSegments && m_Window && m_Window->IsMonthChangeOnly() && basis.Matches(m_SegmentsBasis))
        return;
    // Remembers what this layout was built from before doing it, for comparison at the next
    // Initialize.
    m_SegmentsBasis = basis;
    m_HasSegments = true;
    // Changes the stamp that Draw compares, so a picture of the former segments is not restored.
    ++m_Layouts;
    ++m_SegmentsLaidOut;
    // Must be set before LayOutSegments, which reads both for its scale. The early return above
    // may skip this, since a matching basis means the values are already equal.
    m_StartMins = basis.startMins;
    m_EndMins = basis.endMins;
    LayOutSegments(basis.day, store);
}

// Rebuilds the list from nothing: query, convert to minutes, drop what is out of sight, clip, then
// turn into pixels. The list is cleared before the store is tested, so without a store the bar
// ends up empty and shows no old segments.
void CItemDayBar::LayOutSegments(const wxDateTime& day, CCalendarManager* store)
{
    m_BarComponents.clear();
    if (!store)
        return;
    ComponentFilter filter = CScheduleSupport::WindowFilter(m_Window);
    const wxRect area = Inset(m_EventAreaMargins);
    const int areaStart = Vertical() ? area.y : area.x;
    const int areaLength = Vertical() ? area.height : area.width;
    // Kept as a double so that the divisions below do not lose their fractions.
    const double span = m_EndMins - m_StartMins;
    CComponentArray list;
    (void)store->GetComponent(list, day, COMPONENT_QUERY_EVENTS | COMPONENT_QUERY_CALENDAR_TODOS, &filter);
    for (CalendarComponent* component : list)
    {
        if (!component)
            continue;
        wxDateTime start, end;
        bool allDay = false;
        (void)CCalendarManager::GetShownTimes(component, start, end, allDay);
        auto segment = std::make_unique<BarPosition>();
        segment->pComponent = component;
        if (allDay)
            segment->end = 1440;
        else
        {
            // GetMinutes cuts the component to this day. One running from 22:00 to 02:00, seen on
            // its second day, gives 0 to 120.
            segment->start = GetMinutes(day, component->movedStart);
            // Without a valid start both ends are 0, and the test below drops the component as
            // long as the visible range starts at 0 or later.
            segment->end = component->movedStart.IsValid()
                               ? GetMinutes(day, component->movedStart + component->duration)
                               : segment->start;
        }
        // Touching the edge is not enough: with 480 as the start, a component from 420 to 480 is
        // dropped.
        if (!(segment->end > m_StartMins && segment->start < m_EndMins))
            continue;
        // Gives short components at least 10 minutes so that they remain visible: 600 to 605
        // becomes 600 to 610. Clipping comes afterwards, so one at 1075 in a range ending at 1080
        // still ends up 5 minutes long.
        if (segment->end - segment->start <= 9)
            segment->end = segment->start + 10;
        segment->start = std::max(segment->start, m_StartMins);
        segment->end = std::min(segment->end, m_EndMins);
        // Adding 0.5 rounds to the nearest pixel. With 480 to 1080 on 300 pixels from 10, a
        // segment from 540 to 600 starts at int(10.5 + 30) = 40 and is 30 long.
        const int position = int(areaStart + 0.5 + (segment->start - m_StartMins) / span * areaLength);
        const int length = int(0.5 + (segment->end - segment->start) / span * areaLength);
        // Starts from the whole area so that the segment fills the bar across its axis; only the
        // side along the axis is then replaced.
        segment->rect = area;
        if (Vertical())
        {
            segment->rect.y = position;
            segment->rect.height = length;
        }
        else
        {
            segment->rect.x = position;
            segment->rect.width = length;
        }
        m_BarComponents.push_back(std::move(segment));
    }
    AddGapsToEvents();
}

// Needed wherever neighbours are compared or labels advance along the bar. The sort is stable, so
// segments with equal starts keep their relative order.
void CItemDayBar::SortStart()
{
    std::stable_sort(m_BarComponents.begin(), m_BarComponents.end(),
                     [](const auto& a, const auto& b) { return a->start < b->start; });
}

// Longest first, so that shorter segments are painted later and stay visible on top of longer
// ones. The double click walks the same order backwards to find the topmost segment.
void CItemDayBar::SortLength()
{
    std::stable_sort(m_BarComponents.begin(), m_BarComponents.end(),
                     [](const auto& a, const auto& b) { return a->end - a->start > b->end - b->start; });
}

// Parts segments that touch, so that two back-to-back events do not look like one. It relies on
// start order, and only direct neighbours in that order are compared.
void CItemDayBar::AddGapsToEvents()
{
    SortStart();
    for (size_t i = 1; i < m_BarComponents.size(); i++)
    {
        const BarPosition& previous = *m_BarComponents[i - 1];
        BarPosition& current = *m_BarComponents[i];
        if (current.start != previous.end)
            continue;
        if (Vertical())
        {
            // GetBottom is the last row inside the rectangle, so adding 2 leaves one free row. A
            // segment at 40 with height 30 ends at 69, so the next moves from 70 to 71; its height
            // drops by 1 and its far end stays put.
            current.rect.y = previous.rect.GetBottom() + 2;
            current.rect.height -= 1;
        }
        else
        {
            current.rect.x = previous.rect.GetRight() + 2;
            current.rect.width -= 1;
        }
    }
}

void CItemDayBar::AddTooltips()
{
    if (!CCalendarContext::Get().HasTooltipWindow())
        return;
    const wxDateTime day = ShownDay();
    // The callback gets copies of the rectangle and the component pointer, not the segment,
    // because a later layout destroys the segments.
    for (const auto& segment : m_BarComponents)
        AddTooltipWhenAsked(segment->rect, [this, component = segment->pComponent, rect = segment->rect,
                                            day]() -> TooltipClient* {
            CCalendarContext& context = CCalendarContext::Get();
            return context.HasTooltipWindow() ? context.CreateTooltip({component}, m_Window, rect, day) : nullptr;
        });
}

// ---- Drawing ----------------------------------------------------------------------------------

wxRect CItemDayBar::Draw(wxBitmap& destBitmap)
{
    // The drawing depends on the segments' layout and, on today, the present minute and hour.
    const bool today = !m_Window || m_Window->GetScheduleOffset() == 0;
    // Read once here for the stamp, so the minute and hour in it belong to the same moment.
    const wxDateTime now = CClock::Now();
    // The low 12 bits hold the minute and a today mark, the rest the layout count. 09:30 gives 570
    // * 2 + 1 = 1141, and the largest value, 2879, stays below 4096. Other days have 0 there, so
    // their picture does not age with the clock and never matches one of today.
    const uint64_t stamp = (m_Layouts << 12) | (today ? uint64_t(now.GetHour() * 60 + now.GetMinute()) << 1 | 1 : 0);
    // Includes the area covered last time, because hour labels can reach beyond the item's
    // rectangle.
    const wxRect area = wxRect(m_ItemRect).Union(m_Covered);
    if (m_Drawn.Restore(destBitmap, area, stamp))
        return m_Covered;
    DrawEvents(destBitmap);
    // Comes after the events because it sorts the segments by start, whereas the events are
    // painted by length.
    const wxRect labels = DrawTimes(destBitmap);
    if (today)
        DrawNow(destBitmap);
    m_Covered = wxRect(m_ItemRect).Union(labels);
    // Kept only after all the parts are painted, over the item and its labels together, so a
    // restored picture is complete.
    m_Drawn.Keep(destBitmap, m_Covered);
    return m_Covered;
}

void CItemDayBar::DrawEvents(wxBitmap& destBitmap)
{
    // Sets the painting order, so that a short segment inside a long one is not hidden.
    SortLength();
    const CAppearanceItemArray own = m_Appearance.GetAppearances(BAR_ITEM_EVENT);
    for (const auto& segment : m_BarComponents)
    {
        // This array owns the category appearances that categoryList only borrows, so it must stay
        // in scope until the segment is drawn.
        COwnedAppearanceArray categories;
        if (m_Skin)
            categories =
                m_Skin->GetCategoryAppearances().CreateCategoryAppearance(segment->pComponent, TARGET_DAY_BAR, WindowID());
        const CAppearanceItemArray categoryList = CAppearanceContainer::Borrow(categories);
        // Joins the bar's own event appearances with those of the component's categories, so one
        // segment can be painted with several.
        COwnedAppearanceArray looks = CAppearanceContainer::CombineAppearances(&own, &categoryList, -1);
        const wxString text = segment->pComponent && segment->pComponent->component
                                  ? CUtil::GetBriefText(segment->pComponent->component, false, false)
                                  : wxString();
        DrawAppearances(CAppearanceContainer::Borrow(looks), segment->rect, text, destBitmap);
    }
}

void CItemDayBar::DrawAppearances(const CAppearanceItemArray& list, const wxRect& rect, const wxString& text,
                                  wxBitmap& destBitmap)
{
    COwnedAppearanceArray combined = CAppearanceContainer::CombineAppearances(&list, nullptr, -1);
    for (const auto& item : combined)
        DrawAppearance(item.get(), rect, text, destBitmap);
}

// The element's type decides the drawing: text when it can show text and text is enabled,
// otherwise a bitmap. A missing or unsupported element is logged and skipped, and the remaining
// appearances are still drawn.
void CItemDayBar::DrawAppearance(AppearanceItem* pAppearance, const wxRect& rect, const wxString& text,
                                 wxBitmap& destBitmap)
{
    CElement* element = m_Skin ? m_Skin->GetElement(pAppearance->element) : nullptr;
    if (!element)
    {
        CLog::MessageArgs("CItemDayBar::DrawEvent(): Unable to find the element \"%s\"", pAppearance->element);
        return;
    }
    auto* font = dynamic_cast<IElementTextable*>(element);
    if (font && m_ShowText)
    {
        const int left = Margin(pAppearance->padding, 0);
        // Takes left and right padding off the room for text: a width of 100 with paddings of 6
        // and 4 leaves 90.
        const int width = rect.width - left - Margin(pAppearance->padding, 2);
        FittedText* fitted = nullptr;
        CLinkArray links;
        (void)FitMultilineString(text, 1, font, width, 0, pAppearance->indent, &fitted, links);
        // Takes ownership of the fitted text, so it is freed on leaving the block, after the
        // drawing below has used it.
        std::unique_ptr<FittedText> owned(fitted);
        (void)DrawMultilineText(m_Skin, fitted, destBitmap, font, wxRect(rect.x + left, rect.y, width, rect.height),
                                pAppearance, true);
        return;
    }
    if (auto* bitmapElement = dynamic_cast<CElementBitmap*>(element))
    {
        wxBitmap* bitmap = bitmapElement->GetBitmap(0);
        if (!bitmap)
            return;
        // With scaling, the bitmap is fitted to the segment using the appearance's margins;
        // without it, the bitmap keeps its own size and is only aligned within the segment.
        if (pAppearance->scaling != SCALING_NONE)
        {
            wxArrayInt margins = pAppearance->margins;
            (void)DrawBitmap(bitmap, pAppearance->align, pAppearance->scaling, margins, destBitmap, rect, 0);
        }
        else
            (void)DrawBitmap(destBitmap, *bitmap, pAppearance->align, rect, bitmap->GetSize(), false);
        return;
    }
    CLog::MessageArgs("CItemDayBar::DrawEvent(): Unsupported element \"%s\"", pAppearance->element);
}

// Marks the part of the day that has passed, from the start of the visible hours to the present
// minute.
void CItemDayBar::DrawNow(wxBitmap& destBitmap)
{
    const wxDateTime now = CClock::Now();
    const int minutes = now.GetHour() * 60 + now.GetMinute();
    // At or before the first visible minute the marked part would have no length or a negative
    // one, so nothing is drawn.
    if (minutes <= m_StartMins)
        return;
    wxRect area = Inset(m_CurrentTimeMargins);
    const int end = TimeToPos(minutes, m_CurrentTimeMargins);
    // The area's origin stays and only its length along the axis is changed. TimeToPos gets the
    // same margins, so both ends are measured in one area.
    if (Vertical())
        area.height = end - area.y;
    else
        area.width = end - area.x;
    DrawAppearances(m_Appearance.GetAppearances(BAR_ITEM_NOW), area, wxString(), destBitmap);
}

// Without AM and PM the hour is printed as it is, so the end of a full day reads 24. With them, 24
// is treated as hour 0.
wxString CItemDayBar::TimeText(int hour, bool bBitmapFont) const
{
    if (!m_UseAMPM)
        return wxString::Format("%i", hour);
    if (hour == 24)
        hour = 0;
    // Bitmap fonts get plain AM and PM text made here instead of the formatted date below: 0 gives
    // "12 AM", 12 gives "12 PM" and 13 gives "1 PM".
    if (bBitmapFont)
        return wxString::Format(hour >= 12 ? "%i PM" : "%i AM", hour % 12 == 0 ? 12 : hour % 12);
    // The date is only a carrier for the hour. Hour 24 has to be turned into 0 before this point,
    // because SetHour accepts only 0 to 23.
    wxDateTime time = CClock::Now();
    CUtil::ResetTime(time);
    time.SetHour(wxDateTime::wxDateTime_t(hour));
    return time.Format(CUtil::EncodeDateString("%#I %p"));
}

// Returns the rectangle the label took up, which DrawTimes uses to space the next one. On failure
// it is empty.
wxRect CItemDayBar::DrawTime(int hour, const wxRect& rect, AppearanceItem* pAppearance, wxBitmap& destBitmap)
{
    CElement* element = m_Skin ? m_Skin->GetElement(pAppearance->element) : nullptr;
    if (!element)
    {
        CLog::MessageArgs("CItemDayBar::Draw(): Unable to find the element \"%s\"", pAppearance->element);
        return wxRect();
    }
    auto* font = dynamic_cast<IElementTextable*>(element);
    if (!font)
    {
        CLog::MessageArgs("CItemDayBar::Draw(): Unsupported element \"%s\"", pAppearance->element);
        return wxRect();
    }
    const wxString text = TimeText(hour, dynamic_cast<CElementBitmapFont*>(element) != nullptr);
    return font->DrawText(m_Skin, text, destBitmap, rect, pAppearance, LINK_STATE_NONE, false);
}

// Draws the first and last visible hours at the bar's ends, then adds the hours of the segments
// between them wherever there is room. Returns the area covered by the labels.
wxRect CItemDayBar::DrawTimes(wxBitmap& destBitmap)
{
    // Labels are placed in one pass along the bar, so segments must be in start order again after
    // DrawEvents sorted them by length.
    SortStart();
    const wxRect area = Inset(m_TimeAreaMargins);
    const CAppearanceItemArray looks = m_Appearance.GetAppearances(BAR_ITEM_TIME);
    AppearanceItem* look = nullptr;
    // The first visible appearance is used for all labels; hidden ones are passed over.
    for (AppearanceItem* item : looks)
        if (item->visible)
        {
            look = item;
            break;
        }
    if (!look)
    {
        CLog::Message("CItemDayBar::Draw(): Unable to find the appearance for time area");
        return wxRect();
    }
    const bool vertical = Vertical();
    // The alignment is changed on the appearance itself, not on a copy, so it has to be set again
    // before each kind of label.
    look->align = vertical ? ALIGN_TOP_CENTER : ALIGN_CENTER_LEFT;
    const wxRect first = DrawTime(m_StartMins / 60, area, look, destBitmap);
    int lastEdge = vertical ? first.GetBottom() : first.GetRight();
    look->align = vertical ? ALIGN_BOTTOM_CENTER : ALIGN_CENTER_RIGHT;
    const wxRect last = DrawTime(m_EndMins / 60, area, look, destBitmap);
    wxRect covered = wxRect(first).Union(last);
    // Half the last label's size stands in for half of any label, since the others are not
    // measured before they are drawn.
    const int half = (vertical ? last.height : last.width) / 2;
    const int endLimit = (vertical ? last.y : last.x) - half;
    // A rectangle without size in the middle of the area. Only its coordinate along the axis is
    // moved later, and centred alignment puts the label around that point.
    wxRect anchor(area.x + area.width / 2, area.y + area.height / 2, 0, 0);

    std::vector<int> minutes;
    const bool today = !m_Window || m_Window->GetScheduleOffset() == 0;
    // Minutes of the present full hour, not of the present time: 14:35 gives 840.
    const int nowHour = CClock::Now().GetHour() * 60;
    bool nowInserted = !today;
    for (const auto& segment : m_BarComponents)
    {
        // Places the present hour before the first segment that starts after it, which keeps the
        // labels advancing. It is added twice to match the start and end pairs; the second is
        // skipped below as overlapping.
        if (!nowInserted && segment->start > nowHour)
        {
            minutes.push_back(nowHour);
            minutes.push_back(nowHour);
            nowInserted = true;
        }
        minutes.push_back(segment->start);
        minutes.push_back(segment->end);
    }
    // On today, a bar without segments still gets a label for the present hour.
    if (!nowInserted && m_BarComponents.empty())
    {
        minutes.push_back(nowHour);
        minutes.push_back(nowHour);
    }
    look->align = ALIGN_CENTER;
    for (int value : minutes)
    {
        // Rounds down to the full hour, so a segment starting at 9:45 is labelled 9, and the label
        // stands at 9:00 and not at the segment's edge.
        const int hour = value / 60;
        const int p = TimeToPos(hour * 60, m_TimeAreaMargins);
        if (vertical)
            anchor.y = p;
        else
            anchor.x = p;
        // Skips a label that would run into the one before it or come too near the last. With the
        // previous edge at 50 and half at 6, position 54 reaches back to 48 and is skipped, while
        // 60 reaches 54 and is drawn. Repeated hours drop out the same way.
        if (lastEdge >= p - half || p >= endLimit)
            continue;
        const wxRect drawn = DrawTime(hour, anchor, look, destBitmap);
        // The edge comes from what was really drawn, so the next label is spaced by the true size
        // and not by the estimate.
        lastEdge = vertical ? drawn.GetBottom() : drawn.GetRight();
        covered.Union(drawn);
    }
    return covered;
}

// ---- Input and keys ---------------------------------------------------------------------------

eEventResult CItemDayBar::OnLeftDoubleClick(wxMouseEvent& event)
{
    const wxPoint pos = event.GetPosition();
    const wxString trigger = CScheduleSupport::TriggerWindow(m_Window);
    CCalendarContext& context = CCalendarContext::Get();
    // Together with the reverse walk below, this tests the shortest segments first, which are the
    // ones painted on top. The first match ends the search.
    SortLength();
    for (auto it = m_BarComponents.rbegin(); it != m_BarComponents.rend(); ++it)
    {
        const BarPosition& segment = **it;
        if (!segment.rect.Contains(pos) || !segment.pComponent || !segment.pComponent->component)
            continue;
        const wxString uid = CUtil::GetGUID(segment.pComponent->component);
        // A task opens in the task editor: the event editor cannot show it.
        if (icalcomponent_isa(segment.pComponent->component) == ICAL_VTODO_COMPONENT)
            context.OpenTodoDialog(uid, TODOLIST_SORT_ALPHABETICALLY, wxString(), trigger, wxString());
        else
            context.OpenEventDialog(uid, wxDateTime(), false, trigger);
        return EVENT_RESULT_NONE;
    }
    // Reached only when no usable segment lies under the pointer. The event area's margins are
    // used, so the time agrees with where the segments are drawn.
    int t = PosToTime(Vertical() ? pos.y : pos.x, m_EventAreaMargins);
    // Holds the time between 0:00 and 23:00, which also keeps the hour valid for SetHour after the
    // rounding below.
    t = std::clamp(t, 0, 1380);
    // Rounds to the nearest half hour: 614 gives 600, 615 gives 630, and 890 (14:50) gives 900
    // (15:00). The upper limit of 1380 stays 1380.
    t = (t + 15) / 30 * 30;
    wxDateTime date = ShownDay();
    date.SetHour(wxDateTime::wxDateTime_t(t / 60));
    date.SetMinute(wxDateTime::wxDateTime_t(t % 60));
    context.OpenEventDialog(wxString(), date, false, trigger);
    return EVENT_RESULT_NONE;
}

wxMenu* CItemDayBar::GetContextMenu(const wxPoint&, wxString&)
{
    return nullptr;
}

void CItemDayBar::Set(const wxString& strField, const wxString& strValue)
{
    ++m_Layouts;   // the last drawing may no longer be what the bar draws
    // Whole keys are tested before the "timearea." and "eventarea." prefixes; otherwise keys such
    // as "timearea.margins" would go to the appearances. The lowered copy is only for matching,
    // and the original spelling is passed on.
    const wxString key = strField.Lower();
    if (key == "layout")
    {
        // The value is compared without regard to case. An unknown one is logged and the current
        // layout stays.
        if (strValue.IsSameAs("HORIZONTAL", false))
            m_Layout = DAY_LAYOUT_HORIZONTAL;
        else if (strValue.IsSameAs("VERTICAL", false))
            m_Layout = DAY_LAYOUT_VERTICAL;
        else
            CLog::WarningArgs("No such layout: \"%s\".", strValue);
    }
    else if (key == "timearea.ampm")
        m_UseAMPM = ToInt(strValue) != 0;
    else if (key == "timearea.margins")
        SetFour(m_TimeAreaMargins, strValue);
    else if (key == "eventarea.margins")
        SetFour(m_EventAreaMargins, strValue);
    else if (key == "eventarea.showtext")
        m_ShowText = ToInt(strValue) != 0;
    else if (key == "currenttime.margins")
        SetFour(m_CurrentTimeMargins, strValue);
    else if (key.StartsWith("timearea."))
        m_Appearance.Set(BAR_ITEM_TIME, strField.Mid(9), strValue);
    else if (key.StartsWith("eventarea."))
        m_Appearance.Set(BAR_ITEM_EVENT, strField.Mid(10), strValue);
    else
        CItem::Set(strField, strValue);
}

// Reads back the keys that Set handles, in the same order of whole keys before prefixes, so a key
// added to one belongs in the other too. Switches come back as 1 or 0.
wxString CItemDayBar::Get(const wxString& strField)
{
    const wxString key = strField.Lower();
    if (key == "layout")
        return Vertical() ? "VERTICAL" : "HORIZONTAL";
    if (key == "timearea.ampm")
        return wxString::Format("%i", m_UseAMPM ? 1 : 0);
    if (key == "timearea.margins")
        return CUtil::CreateInts(m_TimeAreaMargins);
    if (key == "eventarea.margins")
        return CUtil::CreateInts(m_EventAreaMargins);
    if (key == "eventarea.showtext")
        return wxString::Format("%i", m_ShowText ? 1 : 0);
    if (key == "currenttime.margins")
        return CUtil::CreateInts(m_CurrentTimeMargins);
    // The cut of 9 characters is the length of "timearea.", and the 10 below is that of
    // "eventarea.", so the appearance receives just the rest of the name.
    if (key.StartsWith("timearea."))
        return m_Appearance.Get(BAR_ITEM_TIME, strField.Mid(9));
    if (key.StartsWith("eventarea."))
        return m_Appearance.Get(BAR_ITEM_EVENT, strField.Mid(10));
    return CItem::Get(strField);
}

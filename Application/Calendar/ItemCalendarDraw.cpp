// The month calendar's drawing: the appearances of each day cell chosen from the day's kind,
// today, its events and their categories; the queue of all days' appearances, sorted by layer,
// thinned by CombineCalendarIcons and flowed as icons inside each cell; the gathering of each
// shown day's events and the event boxes placed in lanes inside the cells.
#include "Application/Calendar/ItemCalendar.h"

#include <algorithm>
#include <unordered_map>

#include "Application/Calendar/CalendarContext.h"
#include "Application/Calendar/ItemSchedule.h"
#include "Application/Calendar/ItemScheduleEvent.h"
#include "Application/Calendar/ScheduleSupport.h"
#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Items/ItemImage.h"
#include "Application/Items/ItemTime.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Settings/Config.h"
#include "Application/Skins/ElementBitmap.h"
#include "Application/Skins/ElementTextable.h"
#include "Application/Skins/Skin.h"
#include "Application/Windows/WindowContainer.h"
#include "Application/Windows/WindowContext.h"

namespace
{
typedef CAppearanceContainer AC;

CAppearanceItemArray B(const COwnedAppearanceArray& list)
{
    return AC::Borrow(list);
}

// Compares year, month and day and ignores the time of day, so a cell's date matches the clock's
// current moment at any hour.
bool SameDate(const wxDateTime& a, const wxDateTime& b)
{
    return a.GetYear() == b.GetYear() && a.GetMonth() == b.GetMonth() && a.GetDay() == b.GetDay();
}

// The icon area of a record: its cell moved by the appearance's event margins and shrunk by them.
wxRect IconArea(const DrawableCalendarItem& record)
{
    wxRect area = record.rect;
    const wxArrayInt& m = record.pAppearance->eventMargins;
    // Margins count only when all four values are there and one of them is not 0. The third and
    // fourth are taken off the width and height as they stand, apart from the shift: margins 4, 2,
    // 8, 4 turn a 40x30 cell into a 32x26 area moved by 4 and 2, which leaves 4 pixels free on
    // either side and 2 above and below.
    if (m.size() >= 4 && (m[0] || m[1] || m[2] || m[3]))
    {
        area.Offset(m[0], m[1]);
        area.width -= m[2];
        area.height -= m[3];
    }
    return area;
}

// Asks memory for the line of the day's occurrence data that tells whether it is current, all
// at once, before MakeLooksKey reads them one after another: the query has just read the
// records and the data's first lines, but not that one.
void PrefetchCurrency(const CComponentArray& components)
{
    // This is a hint to the processor and changes no result. Records without occurrence data are
    // skipped, as there is no address to ask for.
    for (const CalendarComponent* component : components)
        if (const OccurrenceData* data = component->occurrence.get())
            __builtin_prefetch(&data->madeFor);
}

// An appearance may come with fewer than two offset values; a missing one counts as 0. Index 0 is
// the horizontal shift, 1 the vertical.
int Offset(const AppearanceItem* item, size_t index)
{
    return index < item->offset.size() ? item->offset[index] : 0;
}
} // namespace

wxRect CItemCalendar::Draw(wxBitmap& destBitmap)
{
    const wxDateTime first = ShownMonth();
    CLog::DebugArgs("CItemCalendar::Draw(%s):  %s", m_ID, CUtil::FormatDate(first, false));
    if (m_Layout < DAY_LAYOUT_GRID || m_Layout > DAY_LAYOUT_FREE)
        return wxRect(0, 0, 0, 0);
    wxRect drawn = EnumDays(DAY_ACTION_DRAW, &destBitmap, nullptr).drawn;
    // The looks caches serve one drawing. DayLooksOf hands out references into them and DrawDay
    // borrows from those, so they may be cleared only after the enumeration has returned; the
    // queued records hold copies and do not depend on them.
    m_DayLooks.clear();
    m_KeyedDayLooks.clear();
    m_UnkeyedDayLooks.clear();
    // The drag frame lies over the days and the boxes.
    if (m_pDragItemBackground)
        drawn = UnionOf(drawn, m_pDragItemBackground->Draw(destBitmap));
    return drawn;
}

void CItemCalendar::LayoutIn(CItem* pItem, const wxRect& cell)
{
    CScheduleSupport::PlaceIn(pItem, cell);
}

// The sub-item is one object shared by all cells of its kind. It is given its day, laid out and
// drawn cell by cell, so afterwards it still holds the day and place of the last cell it was drawn
// in.
void CItemCalendar::DrawSubItem(CItem* pItem, const wxRect& cell, const wxDateTime& day, wxBitmap& destBitmap)
{
    // A time item in a cell shows the cell's day.
    if (auto* time = dynamic_cast<CItemTime*>(pItem))
        time->SetTime(day);
    LayoutIn(pItem, cell);
    pItem->Draw(destBitmap);
}

// Chooses the looks of one day and queues a copy of each; apart from the sub-items, nothing
// reaches the bitmap here. The later flow follows the order of the queue within a layer, so the
// order in which the lists are combined matters.
void CItemCalendar::DrawDay(const wxDateTime& firstDrawnDay, const wxDateTime& firstDay, wxBitmap& destBitmap,
                            const wxRect& rect)
{
    const wxDateTime& day = firstDrawnDay;
    // Neighbouring months differ in parity, December (11) and January (0) included, so the test
    // needs no year. With March (2) shown, days of February (1) and April (3) come out as days of
    // another month. It holds for the shown month and its direct neighbours; a day two months away
    // would pass as shown.
    const bool shownMonth = (int(day.GetMonth()) % 2) == (int(firstDay.GetMonth()) % 2);
    const bool weekend = CUtil::IsWeekend(day);
    // Weekend looks are used only when the skin has them; otherwise a weekend day falls back to
    // the plain looks of its month.
    eCalendarItems kind;
    if (shownMonth)
        kind = weekend && m_Appearance.HasAppearance(CALENDAR_ITEM_WEEKENDS) ? CALENDAR_ITEM_WEEKENDS
                                                                              : CALENDAR_ITEM_DAYS;
    else
        kind = weekend && m_Appearance.HasAppearance(CALENDAR_ITEM_EXWEEKENDS) ? CALENDAR_ITEM_EXWEEKENDS
                                                                                : CALENDAR_ITEM_EXDAYS;
    const CAppearanceItemArray base = m_Appearance.GetAppearances(kind);
    const bool today = SameDate(day, CClock::Now());

    // The first match wins: a day of another month takes the looks for such days before today is
    // considered, so today seen in a neighbouring month's grid gets those when the skin has them.
    CAppearanceItemArray events;
    if (!shownMonth && m_Appearance.HasAppearance(CALENDAR_ITEM_EXEVENTS))
        events = m_Appearance.GetAppearances(CALENDAR_ITEM_EXEVENTS);
    else if (today && m_Appearance.HasAppearance(CALENDAR_ITEM_TODAYEVENTS))
        events = m_Appearance.GetAppearances(CALENDAR_ITEM_TODAYEVENTS);
    else
        events = m_Appearance.GetAppearances(CALENDAR_ITEM_EVENTS);
    if (m_SeparateEvents)
        for (AppearanceItem* item : events)
            item->showAlways = 1;

    CAppearanceItemArray todayLooks;
    if (today)
    {
        todayLooks = m_Appearance.GetAppearances(CALENDAR_ITEM_TODAY);
        // The base looks were fetched before this change, so today keeps its day or weekend looks
        // with the today looks added. The sub-items are looked up by kind further down and
        // therefore come from the today list alone; without such a list today's cell draws none.
        kind = CALENDAR_ITEM_TODAY;
    }
    COwnedAppearanceArray list;

    const GatheredDay* gathered = GatheredOn(day);
    if (!gathered || gathered->components.empty())
        list = AC::CombineAppearances(&base, &todayLooks, -1);
    else
    {
        // Combined on borrowed items: the components' own appearances live in m_KeyedDayLooks
        // and m_UnkeyedDayLooks for the whole drawing.
        CAppearanceItemArray all;
        // Tells whether at least one event of the day wants the general event looks; it is read
        // after the loop, where they are added once for the whole day.
        bool any = false;
        const bool debug = (CLog::GetMask() & LOG_DEBUG) != 0;
        const CComponentArray& components = gathered->components;
        // The keys run parallel to the components. When the layout gathered none because
        // categories were ignored then, the sizes differ and DayLooksOf makes each key itself.
        const bool keys = gathered->looks.size() == components.size();
        for (size_t i = 0; i < components.size(); ++i)
        {
            CalendarComponent* component = components[i];
            if (debug)
                CLog::DebugArgs("    Day: %i ID: %s (%s)", day.GetDay(), CUtil::GetGUID(component->component),
                                CUtil::GetBriefText(component->component, false, true).Left(16));
            CAppearanceItemArray categories;
            if (!m_IgnoreCategoriesInEvents && m_Skin)
                categories = B(DayLooksOf(component, keys ? &gathered->looks[i] : nullptr));
            // An event wants the general event looks when it has no category looks, or when at
            // least one of them does not ask to ignore the default. Two categories with
            // ignoreDefault 1 and 0 thus still bring the general looks in; two with 1 do not.
            bool wanted = categories.empty();
            for (const AppearanceItem* item : categories)
                if (item->ignoreDefault == 0)
                    wanted = true;
            any = any || wanted;
            // With separate events the general looks are combined into each event's own list;
            // otherwise they are added once after the loop. For three events without categories
            // that means three combinations here against a single one below.
            if (m_SeparateEvents && wanted)
                categories = AC::CombineBorrowed(&categories, &events, -1);
            // all is combined for the target already: nothing to add leaves it as it is.
            if (!categories.empty())
                all = AC::CombineBorrowed(&categories, &all, TARGET_CALENDAR_DAY);
        }
        // The second condition is the fallback for a day whose events all ignore the default but
        // whose looks left nothing in the list: it still gets the general event looks, so it does
        // not look like a day without events.
        if (!m_SeparateEvents && (any || all.empty()))
            all = AC::CombineBorrowed(&all, &events, -1);
        const CAppearanceItemArray dayList = AC::CombineBorrowed(&base, &todayLooks, -1);
        const CAppearanceItemArray combined = AC::CombineBorrowed(&dayList, &all, -1);
        // The margins below are written into these copies, not into the looks shared with other
        // days. The loop relies on copy i belonging to entry i of the combined list, and on that
        // list still holding the same pointers as the event list, which is how it tells event
        // looks from day looks.
        list = AC::Copies(combined);
        // The day's event looks keep their icons inside the event margins.
        if (m_EventMargins.size() >= 4 &&
            (m_EventMargins[0] || m_EventMargins[1] || m_EventMargins[2] || m_EventMargins[3]))
            for (size_t i = 0; i < combined.size(); ++i)
                if (std::find(all.begin(), all.end(), combined[i]) != all.end())
                    list[i]->eventMargins = m_EventMargins;
    }

    if (CItemArray* items = GetItems(kind))
        for (auto& item : *items)
            DrawSubItem(item.get(), rect, day, destBitmap);

    const int dayOfYear = day.GetDayOfYear();
    for (auto& item : list)
    {
        auto record = std::make_unique<DrawableCalendarItem>();
        record->strText = wxString::Format("%i", day.GetDay());
        record->index = day.GetDay();
        record->rect = rect;
        // Layer and day of the year share one number, so cells and layers are compared at once.
        // The day, at most 366, fits the low 16 bits: layer 2 on day 60 gives 2 * 65536 + 60 =
        // 131132. The layer has to be read before the item is moved into the record below.
        record->dayIndex = (item->layer << 16) | dayOfYear;
        record->pAppearance = std::move(item);
        m_DrawnItems.push_back(std::move(record));
    }
}

// The bonus is worked out only for a component with a key, since DayLooksOf reads it only on that
// path; otherwise it stays 0.
CItemCalendar::LooksKey CItemCalendar::MakeLooksKey(CalendarComponent* component)
{
    LooksKey made;
    made.keyed = AC::KeyOf(component, made.key);
    if (made.keyed)
        made.bonus = AC::PriorityBonus(component);
    return made;
}

// Without a key the looks are cached per component. With one they are cached in two steps, first
// per key without the bonus, then per bonus, so that components differing only in priority share
// the costly first step.
const COwnedAppearanceArray& CItemCalendar::DayLooksOf(CalendarComponent* component, const LooksKey* pKey)
{
    const CAppearanceContainer& container = m_Skin->GetCategoryAppearances();
    const LooksKey made = pKey ? LooksKey() : MakeLooksKey(component);
    const LooksKey& key = pKey ? *pKey : made;
    if (!key.keyed)
    {
        // A new map entry starts as a null pointer, which marks looks not made yet. The lists
        // themselves lie in a deque because adding at its end leaves the earlier ones in place, so
        // the stored pointers and the references handed out stay valid.
        const COwnedAppearanceArray*& looks = m_DayLooks[component];
        if (!looks)
        {
            m_UnkeyedDayLooks.push_back(
                container.CreateCategoryAppearance(component, TARGET_CALENDAR_DAY, WindowID()));
            looks = &m_UnkeyedDayLooks.back();
        }
        return *looks;
    }
    auto found = m_KeyedDayLooks.find(key.key);
    if (found == m_KeyedDayLooks.end())
    {
        found = m_KeyedDayLooks.emplace(key.key, KeyedLooks()).first;
        // The first component met with a key makes the looks for all others with that key, so
        // whatever the looks depend on besides the bonus has to be part of the key.
        found->second.plain = container.CategoryAppearance(component, TARGET_CALENDAR_DAY, WindowID());
    }
    KeyedLooks& keyed = found->second;
    // References to the values of an unordered_map survive later insertions, so this one and the
    // lists returned from it hold until Draw clears the maps.
    if (keyed.plain.empty())
        return keyed.plain;   // no bonus to add
    auto adjusted = keyed.byBonus.find(key.bonus);
    if (adjusted == keyed.byBonus.end())
    {
        // The bonus goes onto a copy, and the plain list stays as it was for the next bonus: a
        // plain priority of 5 becomes 8 with bonus 3, and 6 with bonus 1, not 9.
        adjusted = keyed.byBonus.emplace(key.bonus, AC::Copies(B(keyed.plain))).first;
        for (auto& item : adjusted->second)
            item->priority += key.bonus;
    }
    return adjusted->second;
}

// Works on whatever is queued and leaves the queue empty. The steps build on one another: sorting,
// thinning, flowing all icons to learn the size of each block, then drawing.
wxRect CItemCalendar::DrawAllDays(wxBitmap& destBitmap, bool bForSample)
{
    // The sort reads every record's appearance, so it has to run before the thinning leaves null
    // ones behind. It is stable: records of one layer keep the order they were queued in, which
    // decides which duplicate survives and which icon comes first in its cell.
    std::stable_sort(m_DrawnItems.begin(), m_DrawnItems.end(), [](const auto& a, const auto& b) {
        return AC::SortByLayer(a->pAppearance, b->pAppearance);
    });
    const int combine = bForSample ? 0 : Setting(CWindowContext::Get().GetSettings().CombineCalendarIcons);
    const size_t count = m_DrawnItems.size();
    if (combine == 1)
    {
        // Keeps the first record of each element per cell and layer, so three events with the same
        // icon show it once. Starting at i + 1 is enough, as any earlier equal record would
        // already have dropped this one.
        for (size_t i = 0; i < count; i++)
        {
            DrawableCalendarItem& kept = *m_DrawnItems[i];
            if (!kept.pAppearance)
                continue;
            for (size_t j = i + 1; j < count; j++)
            {
                DrawableCalendarItem& other = *m_DrawnItems[j];
                if (other.pAppearance && other.dayIndex == kept.dayIndex &&
                    other.pAppearance->layer == kept.pAppearance->layer &&
                    other.pAppearance->element == kept.pAppearance->element)
                    other.pAppearance.reset();
            }
        }
    }
    else if (combine == 2)
    {
        // Keeps one record per cell and layer, that of the highest priority; among equals the
        // first one wins. With priorities 3, 7, 7 the first record drops nothing, then the second
        // drops both others. The inner loop starts at 0 because a weaker record may stand before
        // the stronger one.
        for (size_t i = 0; i < count; i++)
        {
            DrawableCalendarItem& kept = *m_DrawnItems[i];
            if (!kept.pAppearance)
                continue;
            CLog::DebugArgs("Priority: %s %i", kept.pAppearance->element, kept.pAppearance->priority);
            for (size_t j = 0; j < count; j++)
            {
                DrawableCalendarItem& other = *m_DrawnItems[j];
                if (j == i || !other.pAppearance || other.dayIndex != kept.dayIndex ||
                    other.pAppearance->layer != kept.pAppearance->layer ||
                    other.pAppearance->priority > kept.pAppearance->priority)
                    continue;
                CLog::DebugArgs("Priority: %s %i <> %s %i", kept.pAppearance->element, kept.pAppearance->priority,
                                other.pAppearance->element, other.pAppearance->priority);
                other.pAppearance.reset();
            }
        }
    }
    else if (combine == 3)
    {
        for (auto& record : m_DrawnItems)
            if (record->pAppearance && record->pAppearance->layer > 0 && record->pAppearance->showAlways)
                record->pAppearance.reset();
    }

    // The flow: per cell and layer the block of icons placed so far and the last icon.
    std::unordered_map<int, wxRect> blocks;
    std::unordered_map<int, wxRect> lastIcons;
    std::vector<bool> accepted(count, false);
    for (size_t i = 0; i < count; i++)
    {
        DrawableCalendarItem& record = *m_DrawnItems[i];
        if (!record.pAppearance)
            continue;
        const AppearanceItem* look = record.pAppearance.get();
        const wxRect area = IconArea(record);
        const wxSize s = GetElementSize(m_Skin, record.pAppearance.get(), record.strText);
        wxPoint p(0, 0);
        wxRect block;
        auto found = blocks.find(record.dayIndex);
        if (found == blocks.end())
            block = wxRect(0, 0, s.x, s.y);
        else
        {
            block = found->second;
            const wxRect& last = lastIcons[record.dayIndex];
            // An icon starts a new row when more than about a fifth of it would stick out of the
            // area. With icons 16 wide in an area of 40, the first ends at 15 and 15 + 12.8 fits,
            // so the second starts at 15 and ends at 30; 30 + 12.8 exceeds 40, and the third
            // wraps.
            if (double(Offset(look, 0)) + double(last.GetRight()) + 0.8 * s.x > double(area.width))
            {
                p = wxPoint(0, block.GetBottom());
                block.height += s.y;
            }
            else
            {
                p = wxPoint(last.GetRight(), last.y);
                block.width += s.x;
            }
        }
        // An icon is accepted when its upper half fits. In an area 30 high, icons of 16 in the
        // second row start at 15, and 15 + 8 is below 30; a third row would start at 31 and is
        // refused. A refused icon leaves the block untouched, so a smaller one after it may still
        // find a place.
        if (p.y + s.y / 2 + Offset(look, 1) < area.height)
        {
            record.pos = p;
            blocks[record.dayIndex] = block;
            lastIcons[record.dayIndex] = wxRect(p, s);
            accepted[i] = true;
        }
    }

    // An icon the flow refused has no place in its cell and is left out.
    wxRect drawn;
    // Drawing needs a pass of its own: an icon's place depends on how its whole block is aligned
    // in the area, and the block's size is final only after the last icon of the cell has been
    // flowed.
    for (size_t i = 0; i < count; i++)
    {
        DrawableCalendarItem& record = *m_DrawnItems[i];
        if (!record.pAppearance || !accepted[i])
            continue;
        AppearanceItem* look = record.pAppearance.get();
        const wxRect area = IconArea(record);
        auto found = blocks.find(record.dayIndex);
        const wxRect block = found == blocks.end() ? wxRect() : found->second;
        const wxPoint origin = AlignCoords(look->align, area, block.GetSize());
        const wxRect target(origin + wxPoint(Offset(look, 0), Offset(look, 1)) + record.pos, block.GetSize());
        drawn = UnionOf(drawn, DrawItem(record.strText, record.index, destBitmap, look, target, area));
    }
    m_DrawnItems.clear();

    for (auto& box : m_ScheduleEvents)
        box->Draw(destBitmap);
    return drawn;
}

// Draws the looks at once, without the queue, the combining setting or the flow: each look gets
// the full rectangle, both as its target and as its cell.
wxRect CItemCalendar::DrawItems(const wxString& strText, int index, wxBitmap& destBitmap,
                                const CAppearanceItemArray& arrayItems, const wxRect& rect)
{
    COwnedAppearanceArray list = AC::CombineAppearances(&arrayItems, nullptr, -1);
    wxRect drawn;
    for (auto& item : list)
        drawn = UnionOf(drawn, DrawItem(strText, index, destBitmap, item.get(), rect, rect));
    return drawn;
}

// A text and an unscaled bitmap go into rect, the place the flow gave them, while a scaled bitmap
// is drawn into cellRect instead. An element that is missing or of another type is logged and
// yields an empty area.
wxRect CItemCalendar::DrawItem(const wxString& strText, int index, wxBitmap& destBitmap, AppearanceItem* pItem,
                               const wxRect& rect, const wxRect& cellRect)
{
    if (!pItem || !m_Skin)
        return wxRect();
    CElement* element = m_Skin->GetElement(pItem->element);
    if (!element)
    {
        CLog::MessageArgs("CItemCalendar::DrawItem(): Unable to find the element \"%s\"", pItem->element);
        return wxRect();
    }
    if (auto* text = dynamic_cast<IElementTextable*>(element))
        return text->DrawText(m_Skin, strText, destBitmap, rect, pItem, LINK_STATE_NONE, false);
    if (auto* bitmapElement = dynamic_cast<CElementBitmap*>(element))
    {
        wxBitmap* frame = nullptr;
        // A bitmap with a frame for the day shows that frame; one without it falls back to frame
        // 0. An icon with a single image thus looks the same on day 15 as on any other.
        if (index >= 0 && bitmapElement->HasBitmap(index))
            frame = bitmapElement->GetBitmap(index);
        else if (bitmapElement->HasBitmap(0))
            frame = bitmapElement->GetBitmap(0);
        if (!frame || !frame->IsOk())
            return wxRect();
        if (pItem->scaling == SCALING_NONE)
            return DrawBitmap(destBitmap, *frame, pItem->align, rect, frame->GetSize(), false);
        // The scaled drawing is given exactly four margins; a list of any other length is replaced
        // by zeros instead of being read in part.
        wxArrayInt margins = pItem->margins;
        if (margins.size() != 4)
            margins.assign(4, 0);
        return DrawBitmap(frame, pItem->align, pItem->scaling, margins, destBitmap, cellRect, 0);
    }
    CLog::MessageArgs("CItemCalendar::DrawItem(): Unsupported element \"%s\"", pItem->element);
    return wxRect();
}

// Runs the given day through the same queue and drawing as the real calendar, in a cell at the
// origin that fills the given size. With no bitmap or skin it returns before anything is queued.
void CItemCalendar::DrawSampleDay(wxBitmap* pDestBitmap, int day, wxSize size, const wxString& strCategory)
{
    if (!pDestBitmap || !m_Skin)
        return;
    const wxRect cell(wxPoint(0, 0), size);
    const wxString text = wxString::Format("%i", day);
    CAppearanceItemArray found = m_Skin->GetCategoryAppearances().FindCategory(strCategory);
    const CAppearanceItemArray category = AC::FilterForWindow(found, WindowID(), TARGET_CALENDAR_DAY);
    const CAppearanceItemArray dayLooks = m_Appearance.GetAppearances(CALENDAR_ITEM_DAYS);
    COwnedAppearanceArray list;
    // Here the first look of the category alone decides whether the general event looks are left
    // out. A category without looks for this window and target shows the plain event day.
    if (!category.empty() && category[0]->ignoreDefault == 1)
        list = AC::CombineAppearances(&dayLooks, &category, TARGET_CALENDAR_DAY);
    else
    {
        const CAppearanceItemArray eventLooks = m_Appearance.GetAppearances(CALENDAR_ITEM_EVENTS);
        list = AC::CombineAppearances(&dayLooks, &eventLooks, TARGET_CALENDAR_DAY);
        if (!category.empty())
        {
            const CAppearanceItemArray combined = B(list);
            list = AC::CombineAppearances(&combined, &category, TARGET_CALENDAR_DAY);
        }
    }
    for (auto& item : list)
    {
        // The skin's shifts are meant for the calendar's cells; without them the icon keeps to its
        // aligned place in the small sample.
        item->offset.assign(2, 0);
        auto record = std::make_unique<DrawableCalendarItem>();
        record->strText = text;
        record->index = day;
        record->rect = cell;
        record->dayIndex = day;
        record->pAppearance = std::move(item);
        m_DrawnItems.push_back(std::move(record));
    }
    DrawAllDays(*pDestBitmap, true);
}

ComponentFilter CItemCalendar::CreateFilter() const
{
    return CScheduleSupport::WindowFilter(m_Window);
}

// Changes no member, so both the layout and the gathering ahead can use it. The occurrence list,
// and the looks list when filled, run parallel to the components: entry i of each describes the
// same event.
CItemCalendar::GatheredDay CItemCalendar::AskStore(CCalendarManager* store, const wxDateTime& day) const
{
    GatheredDay gathered;
    ComponentFilter filter = CreateFilter();
    CComponentArray& list = gathered.components;
    (void)store->GetComponent(list, day, COMPONENT_QUERY_EVENTS | COMPONENT_QUERY_CALENDAR_TODOS, &filter);
    gathered.occurrences.reserve(list.size());
    // The occurrence has to be copied before the store is asked for another day. An event moved to
    // 10:00 with a duration of two hours is noted as 10:00 to 12:00; without a valid start both
    // ends stay invalid.
    for (const CalendarComponent* component : list)
        gathered.occurrences.emplace_back(component->movedStart, component->movedStart.IsValid()
                                                                     ? component->movedStart + component->duration
                                                                     : wxDateTime());
    // With categories ignored the looks list stays empty, and DrawDay recognises that by its size.
    if (!m_IgnoreCategoriesInEvents)
    {
        // The looks keys now, while the query has the records and most of their data in the
        // cache: the drawing reads the keys instead (at 100,000 items a month shows thousands
        // of records, each otherwise a miss of its own there).
        PrefetchCurrency(list);
        gathered.looks.reserve(list.size());
        for (CalendarComponent* component : list)
            gathered.looks.push_back(MakeLooksKey(component));
    }
    return gathered;
}

// Fills the day's list and, when an array is given, adds the occurrences it does not hold yet.
// Without a store it returns before the map entry is made, so the day still counts as not
// gathered.
void CItemCalendar::GatherEvents(wxDateTime dtDay, CEventPositionArray* pArrayEvents)
{
    CCalendarManager* store = CCalendarContext::Get().GetCalendarManager();
    if (!store)
        return;
    const int key = DayKey(dtDay);
    GatheredDay& gathered = m_AllEventsMap[key];
    const auto kept = m_KeptDays.find(key);
    if (kept != m_KeptDays.end())
    {
        // A kept list is moved out and erased, so it serves one layout. Whether it is still
        // current is not tested here; kept lists have to be dropped beforehand when the store or
        // the filter has changed.
        gathered = std::move(kept->second);
        m_KeptDays.erase(kept);
    }
    else
    {
        gathered = AskStore(store, dtDay);
        ++m_DaysAskedAtLayout;
    }
    if (!pArrayEvents)
        return;
    for (size_t i = 0; i < gathered.components.size(); ++i)
    {
        CalendarComponent* component = gathered.components[i];
        // Plain references, not a structured binding: clang 14 cannot capture one in a lambda.
        const auto& from = gathered.occurrences[i].first;
        const auto& to = gathered.occurrences[i].second;
        // An event lasting from Monday to Wednesday is found on three days with the same start and
        // gets one record. Occurrences of a series on different days differ in their start, so
        // each gets its own.
        const bool placed = std::any_of(pArrayEvents->begin(), pArrayEvents->end(), [&](const auto& record) {
            return record->pComponent == component && record->from == from;
        });
        if (placed)
            continue;
        auto record = std::make_unique<EventPosition>();
        record->pComponent = component;
        record->from = from;
        record->to = to;
        pArrayEvents->push_back(std::move(record));
    }
}

// Null means the day was not gathered, an empty list that it has no events. The pointer leads into
// the map and holds until the day's entry is removed.
const CItemCalendar::GatheredDay* CItemCalendar::GatheredOn(const wxDateTime& dtDay) const
{
    auto found = m_AllEventsMap.find(DayKey(dtDay));
    return found == m_AllEventsMap.end() ? nullptr : &found->second;
}

CComponentArray CItemCalendar::GetComponentsForDay(const wxDateTime& dtDay) const
{
    const GatheredDay* gathered = GatheredOn(dtDay);
    return gathered ? gathered->components : CComponentArray();
}

// Turns placements into boxes. Column, counted from 1, and span must have been set before, and
// maxItems is the number of lanes a cell is divided into. Days are counted from dtFirstDay in one
// straight line, across or, with bVertical, down; nothing wraps here.
void CItemCalendar::CreateScheduleEvents(wxDateTime dtFirstDay, CEventPositionArray& arrayEvents, wxRect rectCell,
                                         int maxItems, int maxDay, bool bVertical)
{
    if (arrayEvents.empty() || maxItems <= 0)
        return;
    const int cw = rectCell.width;
    const int ch = rectCell.height;
    const wxArrayInt m = FourValues(m_EventAreaMargins);
    // Here the margins on both sides come off the size: a cell of 100x80 with margins 2, 16, 2, 4
    // leaves an area of 96x60, and four lanes in it are 15 high each.
    const wxRect area(rectCell.x + m[0], rectCell.y + m[1], rectCell.width - m[0] - m[2],
                      rectCell.height - m[1] - m[3]);
    int laneHeight = area.height / maxItems;
    const int laneWidth = area.width / maxItems;
    if (m_EventMaxHeight > 0)
        laneHeight = std::min(laneHeight, m_EventMaxHeight);
    for (const auto& placement : arrayEvents)
    {
        if (!placement->pComponent || !placement->from.IsValid())
            continue;
        // With a maximum height set, a box keeps to one lane even where free lanes beside it would
        // let it spread.
        const int span = m_EventMaxHeight > 0 ? 1 : std::max(placement->span, 1);
        wxDateTime start, end;
        bool allDay = false;
        (void)CTimeConverter::GetStartAndEndTimes(placement->pComponent, start, end, allDay, false);
        wxDateTime s = placement->from;
        // An event that began before the first shown day gets a box starting at that day; its true
        // start is still what CreateEvent receives below.
        if (s < dtFirstDay)
            s = dtFirstDay;
        const wxDateTime e = placement->to.IsValid() ? placement->to : placement->from;
        const int first = CCalendarManager::DifferenceInDays(dtFirstDay, s);
        // The end of an all-day event counts as the day after its last one: from the 5th to the
        // 7th it covers two days, the 5th and 6th. A timed event ending on the 7th covers three.
        // The result is cut at maxDay, and a box is at least one day long.
        int last = CCalendarManager::DifferenceInDays(dtFirstDay, e) - (allDay ? 1 : 0);
        last = std::min(last, maxDay);
        const int days = std::max(1, last - first + 1);
        wxRect box;
        if (!bVertical)
            box = wxRect(area.x + first * cw, area.y + (placement->column - 1) * laneHeight, area.width * days,
                         span * laneHeight);
        else
            box = wxRect(area.x + (placement->column - 1) * laneWidth, area.y + first * ch, span * laneWidth,
                         area.height * days);
        // A day with more events than its cell has pixels gives lanes of no height: such a box
        // could neither be seen nor hit, so none is made.
        if (box.width <= 0 || box.height <= 0)
            continue;
        CreateEvent(placement->pComponent, box, placement->from);
    }
}

// Makes one box per event text template of the skin, and none when it has no templates. The boxes
// join m_ScheduleEvents and are drawn at the end of DrawAllDays.
void CItemCalendar::CreateEvent(CalendarComponent* pComponent, const wxRect& rect, const wxDateTime& dtDay)
{
    CItemArray* templates = GetItems(CALENDAR_ITEM_EVENTTEXT);
    if (!templates)
        return;
    for (auto& item : *templates)
    {
        // The copy is owned from the start, so one that turns out not to be an event box is freed
        // when the loop moves on. The plain pointer stays usable until the copy is handed to the
        // list.
        std::unique_ptr<CItem> copy(item->Duplicate());
        auto* box = dynamic_cast<CItemScheduleEvent*>(copy.get());
        if (!box)
            continue;
        LayoutIn(box, rect);
        box->Dress(m_Appearance.GetAppearances(CALENDAR_ITEM_EVENTTEXT), m_EventTextMargins, pComponent, dtDay);
        box->SetParent(this);
        m_ScheduleEvents.push_back(std::move(copy));
    }
}

/*
 * Keeps the settings of the month calendar, works out which dates and cells it covers, and gathers
 * the components of its days. Initialize lays the days out through EnumDays, which sends one
 * action to the walker of the current layout; hit tests and day tooltips use the same route.
 * Afterwards PlanGatheringAhead lists the days of the two neighbouring months, and an idle handler
 * has GatherAhead ask the store for them a few at a time. The results wait in m_KeptDays, which
 * stays valid only while the store, its change count and the filter match m_GatherBasis. Set and
 * Get reach the settings by key through one table of member pointers.
 */
#include "Application/Calendar/ItemCalendar.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>

#include <wx/app.h>

#include "Application/Calendar/CalendarContext.h"
#include "Application/Calendar/ItemScheduleEvent.h"
#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Items/ItemImage.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Settings/Config.h"
#include "Application/Windows/WindowContainer.h"
#include "Application/Windows/WindowContext.h"

namespace
{
// Indexed by eDayLayout in both directions, by Set and by Get, so the order must follow the
// enumeration.
const wxString c_LayoutNames[] = {"GRID", "HORIZONTAL", "VERTICAL", "FREE"};

// The prefixes of the appearance kinds, in the order the keys are tried.
struct KindPrefix
{
    const char* prefix;
    eCalendarItems kind;
};
// The dot closes each prefix: "todayevents.separate" does not start with "today.", so no key fits
// two entries.
const KindPrefix c_Prefixes[] = {
    {"days.", CALENDAR_ITEM_DAYS},
    {"exdays.", CALENDAR_ITEM_EXDAYS},
    {"weekends.", CALENDAR_ITEM_WEEKENDS},
    {"exweekends.", CALENDAR_ITEM_EXWEEKENDS},
    {"events.", CALENDAR_ITEM_EVENTS},
    {"exevents.", CALENDAR_ITEM_EXEVENTS},
    {"todayevents.", CALENDAR_ITEM_TODAYEVENTS},
    {"today.", CALENDAR_ITEM_TODAY},
    {"weeknums.", CALENDAR_ITEM_WEEKNUMS},
    {"weekdays.", CALENDAR_ITEM_WEEKDAYS},
};

wxString Flag(bool value)
{
    return value ? "1" : "0";
}

wxString Number(int value)
{
    return wxString::Format("%i", value);
}

// Cuts or pads the list: "10,20" ends as 10, 20 and sixty zeros.
wxArrayInt Exactly62(const wxArrayInt& coords)
{
    wxArrayInt result;
    for (size_t i = 0; i < 62; i++)
        result.Add(i < coords.size() ? coords[i] : 0);
    return result;
}
} // namespace

CItemCalendar::CItemCalendar(CSkin* pSkin, CWindowContainer* pWindow) : CItem(pSkin, pWindow)
{
    m_SmartHideStatus = SMART_HIDE_NO;
    // The margin lists hold four values from the start, so they can be indexed before a skin sets
    // them.
    m_EventTextMargins.assign(4, 0);
    m_EventAreaMargins.assign(4, 0);
    m_EventMargins.assign(4, 0);
}

// Copies the settings and sub-items but not the working state: event boxes, gathered days, the
// gathering plan and a running drag stay with the source. The copy gathers its own days at its
// Initialize.
CItemCalendar::CItemCalendar(const CItemCalendar* pSource) : CItem(pSource)
{
    m_SmartHideStatus = SMART_HIDE_NO;
    m_EventTextMargins.assign(4, 0);
    m_EventAreaMargins.assign(4, 0);
    m_EventMargins.assign(4, 0);
    if (!pSource)
        return;
    // Members are copied one by one, so a new setting has to be added to this list or duplicates
    // lose it.
    m_Layout = pSource->m_Layout;
    m_Coords = pSource->m_Coords;
    m_WeekdayCoords = pSource->m_WeekdayCoords;
    m_WeekdayAbbreviation = pSource->m_WeekdayAbbreviation;
    m_WeekdayFirstLetter = pSource->m_WeekdayFirstLetter;
    m_StrShowMonth = pSource->m_StrShowMonth;
    m_ShowMonth = pSource->m_ShowMonth;
    m_ShowMonthAbsolute = pSource->m_ShowMonthAbsolute;
    m_PreShowCount = pSource->m_PreShowCount;
    m_PostShowCount = pSource->m_PostShowCount;
    m_KeepTodayInPlace = pSource->m_KeepTodayInPlace;
    m_PreExDays = pSource->m_PreExDays;
    m_PostExDays = pSource->m_PostExDays;
    m_SeparateEvents = pSource->m_SeparateEvents;
    m_WeekNumOnFirstDayOnly = pSource->m_WeekNumOnFirstDayOnly;
    m_WeekNumIgnoreFirstDay = pSource->m_WeekNumIgnoreFirstDay;
    m_WeekNumIgnoreLastDay = pSource->m_WeekNumIgnoreLastDay;
    m_WeekNumWidth = pSource->m_WeekNumWidth;
    m_WeekDaysHeight = pSource->m_WeekDaysHeight;
    m_WeekDaysWidth = pSource->m_WeekDaysWidth;
    m_DayHeight = pSource->m_DayHeight;
    m_DayWidth = pSource->m_DayWidth;
    m_EventTextMargins = pSource->m_EventTextMargins;
    m_EventAreaMargins = pSource->m_EventAreaMargins;
    m_EventMaxHeight = pSource->m_EventMaxHeight;
    m_IgnoreCategoriesInEvents = pSource->m_IgnoreCategoriesInEvents;
    m_EventMargins = pSource->m_EventMargins;
    m_Appearance = pSource->m_Appearance;
    // Sub-items are cloned, not shared, because each one points to its parent. One whose Duplicate
    // gives null is left out, and a kind left with none gets no entry, since SetItems ignores an
    // empty list.
    for (const auto& [kind, items] : pSource->m_CalendarItems)
    {
        CItemArray copies;
        for (const auto& item : items)
            if (CItem* copy = item->Duplicate())
            {
                copy->SetParent(this);
                copies.emplace_back(copy);
            }
        SetItems(kind, std::move(copies));
    }
}

// Gives the calendar the program's idle time while it has days to gather ahead.
class CItemCalendar::CIdleGathering : public wxEvtHandler
{
public:
    explicit CIdleGathering(CItemCalendar* pCalendar) : m_pCalendar(pCalendar)
    {
        // Needs a running application; PlanGatheringAhead checks for one before it creates the
        // handler.
        wxTheApp->Bind(wxEVT_IDLE, &CIdleGathering::OnIdle, this);
    }
    ~CIdleGathering() override
    {
        // The application object may already be gone when the calendar is destroyed.
        if (wxTheApp)
            wxTheApp->Unbind(wxEVT_IDLE, &CIdleGathering::OnIdle, this);
    }
    // The event binding holds this object's address, so a copy would not be bound.
    CIdleGathering(const CIdleGathering&) = delete;
    CIdleGathering& operator=(const CIdleGathering&) = delete;

private:
    void OnIdle(wxIdleEvent& event)
    {
        event.Skip();   // the others' idle work
        // Asking for more keeps idle events coming without user input. Once the list is empty the
        // handler stays bound, and GatherAhead returns at once until a new plan fills the list.
        if (m_pCalendar->GatherAhead())
            event.RequestMore();
    }
    CItemCalendar* m_pCalendar;
};

CItemCalendar::~CItemCalendar()
{
    // A drag cut short by the calendar's end lifts its tooltip suppression; the boxes go before
    // the sub-items.
    m_pDragEvent = nullptr;
    // The drag background doubles as the sign that a tooltip suppression is still open, so it is
    // tested before it is reset.
    if (m_pDragItemBackground)
        CCalendarContext::Get().EnableTooltip();
    m_pDragItemBackground.reset();
    m_ScheduleEvents.clear();
    // Create gave the editors this pointer; they must drop it before it dangles.
    CCalendarContext::Get().ForgetEditorsCalendarItem(this);
}

// An empty rectangle adds nothing: a 0 by 0 one at the origin joined with a cell at (50,40) gives
// just the cell and does not stretch to the origin.
wxRect CItemCalendar::UnionOf(const wxRect& a, const wxRect& b)
{
    if (a.IsEmpty())
        return b;
    if (b.IsEmpty())
        return a;
    return a.Union(b);
}

wxArrayInt CItemCalendar::FourValues(const wxArrayInt& values)
{
    wxArrayInt result;
    for (size_t i = 0; i < 4; i++)
        result.Add(i < values.size() ? values[i] : 0);
    return result;
}

wxString CItemCalendar::SkinName() const
{
    return m_Window ? m_Window->GetSkinName() : wxString();
}

wxString CItemCalendar::WindowID() const
{
    return m_Window ? m_Window->GetID() : wxString();
}

// Without a window both parts are empty and the name is "::".
wxString CItemCalendar::TriggerWindowName() const
{
    return SkinName() + "::" + WindowID();
}

void CItemCalendar::SetDayCoordinates(const wxArrayInt& coords)
{
    m_Coords = Exactly62(coords);
}

void CItemCalendar::SetWeekdayCoordinates(const wxArrayInt& coords)
{
    m_WeekdayCoords = Exactly62(coords);
}

// Takes the list over and replaces the kind's earlier items. An empty list is ignored, so it
// cannot be used to remove them.
void CItemCalendar::SetItems(eCalendarItems type, CItemArray arrayItems)
{
    if (arrayItems.empty())
        return;
    for (auto& item : arrayItems)
        item->SetParent(this);
    m_CalendarItems[type] = std::move(arrayItems);
}

CItemArray* CItemCalendar::GetItems(eCalendarItems type)
{
    auto it = m_CalendarItems.find(type);
    return it == m_CalendarItems.end() ? nullptr : &it->second;
}

void CItemCalendar::Create(bool bRecalculate)
{
    CItem::Create(bRecalculate);
    // Set stores "showmonth" only as text; the number and the absolute flag that ShownMonth uses
    // change here.
    CUtil::ParseShowMonth(m_StrShowMonth, m_ShowMonth, m_ShowMonthAbsolute);
    CCalendarContext::Get().SetEditorsCalendarItem(this);
}

// Leaves m_KeptDays alone, so days to be used again must be moved there first, as Initialize does.
void CItemCalendar::ClearEvents()
{
    m_ScheduleEvents.clear();
    m_AllEventsMap.clear();
}

// Tells whether days gathered under one basis still hold under another. A new filter criterion has
// to be compared here too, or days gathered with the old filter would be used again.
bool CItemCalendar::GatherBasis::Matches(const GatherBasis& other) const
{
    return store == other.store && storeChanges == other.storeChanges &&
           filter.includedCalendars == other.filter.includedCalendars &&
           filter.excludedCalendars == other.filter.excludedCalendars &&
           filter.includedCategories == other.filter.includedCategories &&
           filter.excludedCategories == other.filter.excludedCategories;
}

CItemCalendar::GatherBasis CItemCalendar::CurrentGatherBasis() const
{
    GatherBasis basis;
    basis.store = CCalendarContext::Get().GetCalendarManager();
    basis.storeChanges = basis.store ? basis.store->GetChangeCount() : 0;
    basis.filter = CreateFilter();
    return basis;
}

void CItemCalendar::Initialize(const wxSize& size)
{
    CItem::Initialize(size);
    // A drag refers to the boxes that are about to be rebuilt, so it ends first.
    DeleteDragItems();
    GatherBasis basis = CurrentGatherBasis();
    // Only paging to another month over an unchanged store and filter may reuse days. The days
    // shown so far then join those gathered ahead: merge moves the entries whose key is not kept
    // yet, and ClearEvents drops the rest. Every other cause of a layout starts from nothing.
    if (m_Window && m_Window->IsMonthChangeOnly() && basis.Matches(m_GatherBasis))
        m_KeptDays.merge(m_AllEventsMap);
    else
        m_KeptDays.clear();
    ClearEvents();
    // Stored after the comparison with the former basis and before the layout; GatherAhead later
    // checks against it.
    m_GatherBasis = std::move(basis);
    m_DaysAskedAtLayout = 0;
    EnumDays(DAY_ACTION_CREATE_EVENTS, nullptr, nullptr);
    // Comes after the layout, because it leaves out the days the layout has put into
    // m_AllEventsMap.
    PlanGatheringAhead();
}

void CItemCalendar::PlanGatheringAhead()
{
    m_DaysAhead.clear();
    // A calendar that shows a month of its own (not one the user pages through), or one
    // without a store or an application, has nothing to gather ahead for.
    if (!m_GatherBasis.store || !wxTheApp || m_ShowMonthAbsolute)
    {
        m_KeptDays.clear();
        return;
    }
    // The days of the next month's layout, then those of the month before.
    for (int months : {1, -1})
    {
        // While this is not 0, ShownMonth moves by that many months, so the ordinary layout walk
        // lists a neighbour's days.
        m_MonthsAhead = months;
        (void)EnumDays(DAY_ACTION_LIST_DAYS, nullptr, nullptr);
    }
    // Without the reset, hit tests and geometry would go on working with the neighbour month.
    m_MonthsAhead = 0;
    std::unordered_set<int> wanted;
    for (const wxDateTime& day : m_DaysAhead)
        wanted.insert(DayKey(day));
    // Bounds what is kept to the two neighbours. After paging from March to April the wanted days
    // are those of May's and March's layouts, so days that only February's layout had are erased.
    for (auto kept = m_KeptDays.begin(); kept != m_KeptDays.end();)
        kept = wanted.count(kept->first) ? std::next(kept) : m_KeptDays.erase(kept);
    // Days already gathered, kept or on show, need no second question to the store.
    m_DaysAhead.erase(std::remove_if(m_DaysAhead.begin(), m_DaysAhead.end(),
                                     [this](const wxDateTime& day) {
                                         const int key = DayKey(day);
                                         return m_KeptDays.count(key) || m_AllEventsMap.count(key);
                                     }),
                      m_DaysAhead.end());
    // The next month was listed first, so after the reversal its days leave first, and taking one
    // from the back moves no others.
    std::reverse(m_DaysAhead.begin(), m_DaysAhead.end());   // taken from the back
    if (m_DaysAhead.empty())
        return;
    if (!m_IdleGathering)
        m_IdleGathering = std::make_unique<CIdleGathering>(this);
    // Idle events normally follow other events; the wake-up starts the gathering even if the user
    // does nothing.
    wxWakeUpIdle();
}

// Asks the store for the next few days and tells whether some are left, which decides if the idle
// handler asks for another turn.
bool CItemCalendar::GatherAhead()
{
    if (m_DaysAhead.empty())
        return false;
    CCalendarManager* store = CCalendarContext::Get().GetCalendarManager();
    // Checked at each turn, since the store or the filter can change between two idle events.
    if (!store || !CurrentGatherBasis().Matches(m_GatherBasis))
    {
        // The store changed: what was kept would be stale, and the next layout asks anew.
        m_DaysAhead.clear();
        m_KeptDays.clear();
        return false;
    }
    // A few days at a time (each about a quarter of a millisecond at 100,000 items), so that
    // the program answers the user between them.
    const size_t c_DaysPerTurn = 4;
    // 84 listed days, for instance, take 21 turns.
    for (size_t n = 0; n < c_DaysPerTurn && !m_DaysAhead.empty(); ++n)
    {
        const wxDateTime day = m_DaysAhead.back();
        m_DaysAhead.pop_back();
        const int key = DayKey(day);
        // The layouts of both neighbours can contain the same day, which is then listed twice; the
        // second time it is skipped.
        if (!m_KeptDays.count(key) && !m_AllEventsMap.count(key))
            m_KeptDays.emplace(key, AskStore(store, day));
    }
    return !m_DaysAhead.empty();
}

DayEnumResult CItemCalendar::EnumDays(eItemAction action, wxBitmap* pDestBitmap, const wxPoint* pPos)
{
    switch (m_Layout)
    {
    case DAY_LAYOUT_GRID:
        return EnumDaysGrid(action, pDestBitmap, pPos);
    case DAY_LAYOUT_HORIZONTAL:
        return EnumDaysHorizontal(action, pDestBitmap, pPos);
    case DAY_LAYOUT_VERTICAL:
        return EnumDaysVertical(action, pDestBitmap, pPos);
    case DAY_LAYOUT_FREE:
        return EnumDaysFree(action, pDestBitmap, pPos);
    }
    // Reached only by a layout value outside the four names; the result is then
    // default-constructed.
    return DayEnumResult();
}

// Uses the same walk that places the events, so both agree on which day lies where.
wxDateTime CItemCalendar::HitTest(const wxPoint& pos)
{
    return EnumDays(DAY_ACTION_HITTEST, nullptr, &pos).hit;
}

void CItemCalendar::AddTooltips()
{
    // Without event boxes the day walk adds the tooltips; with boxes, each one that shows a
    // component gets its own.
    if (!HasScheduleEvents())
    {
        EnumDays(DAY_ACTION_ADD_TOOLTIPS, nullptr, nullptr);
        return;
    }
    CCalendarContext& context = CCalendarContext::Get();
    if (!context.HasTooltipWindow())
        return;
    for (const auto& item : m_ScheduleEvents)
    {
        auto* box = dynamic_cast<CItemScheduleEvent*>(item.get());
        if (!box || !box->GetComponent())
            continue;
        // The box may be laid out anew before its tooltip is asked for: what it shows is kept.
        AddTooltipWhenAsked(box->GetItemRect(), [this, component = box->GetComponent(), rect = box->GetItemRect(),
                                                 target = box->GetTargetDate()]() -> TooltipClient* {
            // The context is fetched again because this runs later, when the tooltip window may
            // have gone. The callback holds the calendar's pointer, so it must not run after the
            // calendar is destroyed.
            CCalendarContext& context = CCalendarContext::Get();
            return context.HasTooltipWindow() ? context.CreateTooltip({component}, m_Window, rect, target) : nullptr;
        });
    }
}

// Gives the month to lay out, plus m_MonthsAhead while a neighbour is being listed. GetDisplayDate
// decides it, and the clock steps in when that gives no valid date.
wxDateTime CItemCalendar::ShownMonth() const
{
    wxDateTime day = GetDisplayDate(m_ShowMonth, m_ShowMonthAbsolute);
    if (!day.IsValid())
    {
        // Without an application the month of the clock's today is shown.
        day = CClock::Now();
        // Done before the month changes: on 31 January, setting February directly would ask for a
        // 31 February.
        day.SetDay(1);
        CUtil::ResetTime(day);
        // An absolute 3 means March of the current year, whose index is 2. Otherwise the value
        // counts months from the present one, so -1 in January shows last December.
        if (m_ShowMonthAbsolute && m_ShowMonth >= 1 && m_ShowMonth <= 12)
            day.SetMonth(static_cast<wxDateTime::Month>(m_ShowMonth - 1));
        else
            day += wxDateSpan::Months(m_ShowMonth);
    }
    if (m_MonthsAhead != 0)
        day += wxDateSpan::Months(m_MonthsAhead);   // a neighbour's days are listed
    return day;
}

wxDateTime CItemCalendar::GetFirstDay() const
{
    return ShownMonth();
}

wxDateTime CItemCalendar::GetFirstDrawnDate() const
{
    const wxDateTime first = ShownMonth();
    const int wd = first.GetWeekDay();
    const int fw = Setting(CWindowContext::Get().GetSettings().FirstWeekday);
    wxDateTime start = first;
    // Steps back to the start of the week. The extra 7 keeps the remainder from going negative: if
    // the first is a Sunday (0) and weeks start on 1, -1 becomes 6 days back.
    CUtil::SubtractDays(start, ((wd - fw) % 7 + 7) % 7);
    if (m_PreShowCount != 0)
        CUtil::SubtractDays(start, 7 * m_PreShowCount);
    if (m_KeepTodayInPlace)
    {
        wxDateTime midnight = start;
        CUtil::ResetTime(midnight);
        const wxTimeSpan since = CClock::Now() - midnight;
        const long weeks = static_cast<long>(since.GetDays() / 7);   // truncated toward zero
        // Moves by whole weeks so that today lands in the row after the m_PreShowCount leading
        // ones. With 2 leading weeks and today 24 days after the start, 3 weeks have passed, so
        // the start moves 7 days on and today lies 17 days in, in the third row.
        CUtil::AddDays(start, int(7 * (weeks - m_PreShowCount)));
    }
    return start;
}

wxRect CItemCalendar::GetFirstDayRect() const
{
    wxRect rect = m_ItemRect;
    const bool weekNumbers = m_Appearance.HasAppearance(CALENDAR_ITEM_WEEKNUMS);
    const bool weekdays = m_Appearance.HasAppearance(CALENDAR_ITEM_WEEKDAYS);
    // The fixed strips come off before the division: a width of 740 with 40 for week numbers
    // leaves seven columns of 100.
    if (weekNumbers && m_WeekNumWidth > 0)
    {
        rect.x += m_WeekNumWidth;
        rect.width -= m_WeekNumWidth;
    }
    rect.width /= 7;
    if (weekdays && m_WeekDaysHeight > 0)
    {
        rect.y += m_WeekDaysHeight;
        rect.height -= m_WeekDaysHeight;
    }
    // Negative row counts could bring the sum to 0 or below; 1 prevents a division by zero.
    rect.height /= std::max(6 + m_PreShowCount + m_PostShowCount, 1);
    return rect;
}

GridGeometry CItemCalendar::GetGridGeometry() const
{
    GridGeometry g;
    const bool weekNumbers = m_Appearance.HasAppearance(CALENDAR_ITEM_WEEKNUMS);
    const bool weekdays = m_Appearance.HasAppearance(CALENDAR_ITEM_WEEKDAYS);
    g.cols = weekNumbers ? 8 : 7;
    const int rows = 6 + m_PreShowCount + m_PostShowCount + (weekdays ? 1 : 0);
    // A set width fixes the week number column and the seven day columns share the rest; without
    // one, all eight are equally wide. Whole-number division drops leftover pixels: 745 with a 40
    // wide strip still gives 100 a day.
    if (weekNumbers && m_WeekNumWidth > 0)
    {
        g.w1 = m_WeekNumWidth;
        g.w = (m_ItemRect.width - g.w1) / (g.cols - 1);
    }
    else
        g.w = g.w1 = m_ItemRect.width / g.cols;
    // The weekday row follows the same rule. With a height of 440 and a header of 20 over 6 weeks,
    // rows is 7 and each week gets 70. The tests on rows keep the divisor above 0.
    if (weekdays && m_WeekDaysHeight > 0)
    {
        g.h1 = m_WeekDaysHeight;
        g.h = rows > 1 ? (m_ItemRect.height - g.h1) / (rows - 1) : 0;
    }
    else
        g.h = g.h1 = rows > 0 ? m_ItemRect.height / rows : 0;
    g.firstCol = weekNumbers ? 1 : 0;
    g.firstRow = weekdays ? 1 : 0;
    g.firstCell = wxRect(m_ItemRect.x + CalcX(g.firstCol, g.w1, g.w), m_ItemRect.y + CalcY(g.firstRow, g.h1, g.h),
                         g.w, g.h);
    g.columns = 7;
    // The header row was counted for the heights only; callers get the number of week rows.
    g.rows = rows - g.firstRow;
    return g;
}

// One number per calendar day, whatever the time of day. wxDateTime counts months from 0, so 5
// March 2024 gives 20240205: unique as a key, but not a date to show.
int CItemCalendar::DayKey(const wxDateTime& day)
{
    return day.GetYear() * 10000 + int(day.GetMonth()) * 100 + day.GetDay();
}

int CItemCalendar::WeekNumber(wxDateTime day, int deltaWeeks)
{
    CUtil::AddDays(day, 7 * deltaWeeks);
    // Only 31 December of a leap year is day 366; it takes the week number of the next day. For 31
    // December 2024 that is 1 January 2025, so week 1. The parameter is a copy, so the caller's
    // date stays.
    if (day.GetDayOfYear() == 366)
        CUtil::AddDays(day, 1);
    return day.GetWeekOfYear(wxDateTime::Monday_First);
}

wxString CItemCalendar::WeekdayName(int weekday) const
{
    return CUtil::GetWeekdayName(weekday, m_WeekdayAbbreviation, m_WeekdayFirstLetter, true);
}

// ---- Attributes by key ----------------------------------------------------------------------------

const std::vector<CItemCalendar::NamedField>& CItemCalendar::Fields()
{
    // Keys without a prefix have the kind CALENDAR_ITEM_LAST.
    static const std::vector<NamedField> fields = {
        {CALENDAR_ITEM_LAST, "preshowcount", &CItemCalendar::m_PreShowCount, nullptr, nullptr},
        {CALENDAR_ITEM_LAST, "postshowcount", &CItemCalendar::m_PostShowCount, nullptr, nullptr},
        {CALENDAR_ITEM_LAST, "keeptodayinplace", nullptr, &CItemCalendar::m_KeepTodayInPlace, nullptr},
        {CALENDAR_ITEM_LAST, "ignorecategories", nullptr, &CItemCalendar::m_IgnoreCategoriesInEvents, nullptr},
        {CALENDAR_ITEM_LAST, "coords", nullptr, nullptr, &CItemCalendar::m_Coords},
        {CALENDAR_ITEM_DAYS, "h", &CItemCalendar::m_DayHeight, nullptr, nullptr},
        {CALENDAR_ITEM_DAYS, "w", &CItemCalendar::m_DayWidth, nullptr, nullptr},
        {CALENDAR_ITEM_EXDAYS, "showpreexdays", nullptr, &CItemCalendar::m_PreExDays, nullptr},
        {CALENDAR_ITEM_EXDAYS, "showpostexdays", nullptr, &CItemCalendar::m_PostExDays, nullptr},
        {CALENDAR_ITEM_EVENTS, "separate", nullptr, &CItemCalendar::m_SeparateEvents, nullptr},
        {CALENDAR_ITEM_EXEVENTS, "separate", nullptr, &CItemCalendar::m_SeparateEvents, nullptr},
        {CALENDAR_ITEM_TODAYEVENTS, "separate", nullptr, &CItemCalendar::m_SeparateEvents, nullptr},
        {CALENDAR_ITEM_EVENTS, "margins", nullptr, nullptr, &CItemCalendar::m_EventMargins, true},
        {CALENDAR_ITEM_WEEKNUMS, "firstdayonly", nullptr, &CItemCalendar::m_WeekNumOnFirstDayOnly, nullptr},
        {CALENDAR_ITEM_WEEKNUMS, "width", &CItemCalendar::m_WeekNumWidth, nullptr, nullptr},
        {CALENDAR_ITEM_WEEKDAYS, "height", &CItemCalendar::m_WeekDaysHeight, nullptr, nullptr},
        {CALENDAR_ITEM_WEEKDAYS, "width", &CItemCalendar::m_WeekDaysWidth, nullptr, nullptr},
        {CALENDAR_ITEM_WEEKDAYS, "coords", nullptr, nullptr, &CItemCalendar::m_WeekdayCoords},
    };
    return fields;
}

// Splits a key into kind and remainder and looks for a member that stores it. "WeekNums.Width"
// gives the week number kind, the rest "Width" and m_WeekNumWidth. Kind and rest are filled in
// even when null is returned, because Set and Get then pass them to m_Appearance.
const CItemCalendar::NamedField* CItemCalendar::FindField(const wxString& strField, int& kind, wxString& rest)
{
    const wxString key = strField.Lower();
    kind = CALENDAR_ITEM_LAST;
    rest = strField;
    for (const KindPrefix& entry : c_Prefixes)
    {
        const wxString prefix = entry.prefix;
        if (key.StartsWith(prefix))
        {
            kind = entry.kind;
            rest = strField.Mid(prefix.length());
            break;
        }
    }
    const wxString name = rest.Lower();
    // Both parts must match, so "separate" without a prefix finds nothing, while three event kinds
    // lead to the same member.
    for (const NamedField& field : Fields())
        if (field.kind == kind && name == field.name)
            return &field;
    return nullptr;
}

// Tries the special keys first, then the member table. A prefixed key found in neither goes to the
// appearance of its kind, one without a prefix to CItem.
void CItemCalendar::Set(const wxString& strField, const wxString& strValue)
{
    const wxString key = strField.Lower();
    if (key == "showmonth")
        return void(m_StrShowMonth = strValue);
    if (key == "layout")
    {
        const wxString name = strValue.Upper();
        for (size_t i = 0; i < std::size(c_LayoutNames); i++)
            if (name == c_LayoutNames[i])
                return void(m_Layout = static_cast<eDayLayout>(i));
        // The layout in force stays when the name is unknown.
        CLog::WarningArgs("No such layout: \"%s\".", strValue);
        return;
    }
    int kind = CALENDAR_ITEM_LAST;
    wxString rest;
    const NamedField* field = FindField(strField, kind, rest);
    const int number = ReadInt(strValue);
    // The number holds two bits: 1 for abbreviated names, 2 for first letters, 0 for neither.
    if (kind == CALENDAR_ITEM_WEEKDAYS && rest.Lower() == "abbreviate")
        SetWeekdayAbbreviation((number & 1) != 0, (number & 2) != 0);
    else if (field && field->number)
        this->*(field->number) = number;
    else if (field && field->flag)
        this->*(field->flag) = number != 0;
    else if (field && field->list)
    {
        const wxArrayInt values = CUtil::ParseInts(strValue, L',');
        // A field marked as four is padded or cut, so "1,2" is stored as 1, 2, 0, 0; other lists
        // keep the length given.
        this->*(field->list) = field->four ? FourValues(values) : values;
    }
    else if (kind != CALENDAR_ITEM_LAST)
        m_Appearance.Set(kind, rest, strValue);
    else
        CItem::Set(strField, strValue);
}

// Looks keys up in the same order as Set, so a key is read from the place where Set stores it.
wxString CItemCalendar::Get(const wxString& strField)
{
    const wxString key = strField.Lower();
    if (key == "showmonth")
        return m_StrShowMonth;
    if (key == "layout")
    {
        const size_t layout = static_cast<size_t>(m_Layout);
        // The cast to an unsigned type makes a negative value large, so one comparison catches
        // both ends of the range.
        return layout < std::size(c_LayoutNames) ? c_LayoutNames[layout] : wxString();
    }
    int kind = CALENDAR_ITEM_LAST;
    wxString rest;
    const NamedField* field = FindField(strField, kind, rest);
    // When both styles are on, the abbreviation is the one reported.
    if (kind == CALENDAR_ITEM_WEEKDAYS && rest.Lower() == "abbreviate")
        return m_WeekdayAbbreviation ? "1" : (m_WeekdayFirstLetter ? "2" : "0");
    if (field && field->number)
        return Number(this->*(field->number));
    if (field && field->flag)
        return Flag(this->*(field->flag));
    if (field && field->list)
        return CUtil::CreateInts(this->*(field->list));
    if (kind != CALENDAR_ITEM_LAST)
        return m_Appearance.Get(kind, rest);
    return CItem::Get(strField);
}

#pragma once
// CItemCalendar: the month calendar. It shows the days of a month as a grid of weeks, as a
// horizontal or vertical strip of the month's days, or with every day at a position the skin
// gives. Each day is drawn from the appearances of its kind (a day of the shown month, a weekend
// day, today, a day of another month, a day with events); weekday names, week numbers, sub-items
// drawn into every cell of a kind and event boxes inside the cells are optional.
//
// Every operation runs on one enumeration of the shown days per layout (EnumDays*): the hit test,
// the tooltips, the drawing and the gathering of events. The layout (Initialize) asks the
// component store once per shown day and keeps the answers (m_AllEventsMap) and the event boxes
// made from them until the next layout; drawing and input read those copies. Once laid out it
// gathers the days of the months before and after its month too, a few at a time while the
// program is idle, and a layout for a month change takes what it needs of those and of the
// grid before instead of asking the store again, while the store has not changed since
// (GatherBasis).
//
// Drawing queues one record per appearance of every day (m_DrawnItems), sorts them by layer,
// thins them by the CombineCalendarIcons setting, flows them as icons inside each cell and draws
// them; sub-items are drawn at once, so they lie under the queued icons, and event boxes last.
//
// Files: ItemCalendar.cpp (construction, attributes), ItemCalendarLayout.cpp (the enumerations),
// ItemCalendarDraw.cpp (days, icons and event boxes), ItemCalendarInput.cpp (pointer, wheel,
// keys, dragging events, the context menu).
//
// Ownership: the calendar owns its sub-items, its event boxes, the queued records and the day
// lists of m_AllEventsMap and m_KeptDays; the components belong to the store. GUI thread only.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include <wx/datetime.h>
#include <wx/dynarray.h>
#include <wx/longlong.h>

#include "Application/Calendar/EventPosition.h"
#include "Application/Items/Item.h"
#include "Application/Model/CalendarComponent.h"
#include "Application/Settings/Config.h"   // eDoubleClickAction
#include "Application/Skins/Appearance.h"

class CCalendarManager;
class CItemImage;
class CItemScheduleEvent;

// Day kinds: the index of an appearance list and the key of the sub-items.
enum eCalendarItems
{
    CALENDAR_ITEM_DAYS = 0,
    CALENDAR_ITEM_EXDAYS = 1,
    CALENDAR_ITEM_WEEKENDS = 2,
    CALENDAR_ITEM_EXWEEKENDS = 3,
    CALENDAR_ITEM_TODAY = 4,
    CALENDAR_ITEM_TODAYEVENTS = 5,
    CALENDAR_ITEM_EVENTS = 6,
    CALENDAR_ITEM_EXEVENTS = 7,
    CALENDAR_ITEM_WEEKDAYS = 8,
    CALENDAR_ITEM_WEEKNUMS = 9,
    CALENDAR_ITEM_EVENTTEXT = 10,
    CALENDAR_ITEM_LAST = 11,
};

enum eDayLayout
{
    DAY_LAYOUT_GRID = 0,
    DAY_LAYOUT_HORIZONTAL = 1,
    DAY_LAYOUT_VERTICAL = 2,
    DAY_LAYOUT_FREE = 3,
};

// What a day enumeration does for each shown day.
enum eItemAction
{
    DAY_ACTION_HITTEST = 0,
    DAY_ACTION_ADD_TOOLTIPS = 1,
    DAY_ACTION_DRAW = 2,
    DAY_ACTION_CUSTOM_DRAW = 3,   // no enumeration acts on it
    DAY_ACTION_CREATE_EVENTS = 4,
    DAY_ACTION_LIST_DAYS = 5,     // notes each shown day (the neighbouring months' days to gather)
};

// One queued appearance of one day cell.
struct DrawableCalendarItem
{
    wxString strText;                             // the day of the month, what a font draws
    int index = 0;                                // the day of the month, the frame a bitmap draws
    std::unique_ptr<AppearanceItem> pAppearance;  // owned copy; null once a combining rule dropped it
    wxRect rect;                                  // the day cell
    int dayIndex = 0;                             // layer << 16 | day of the year: one cell and layer
    wxPoint pos{0, 0};                            // inside the cell's icon block
};
typedef std::vector<std::unique_ptr<DrawableCalendarItem>> CDrawableCalendarItemArray;

typedef std::vector<std::unique_ptr<CItem>> CItemArray;
typedef std::map<eCalendarItems, CItemArray> CCalendarItems;

// The result of one enumeration: the day hit, or the area drawn.
struct DayEnumResult
{
    wxDateTime hit;       // DAY_ACTION_HITTEST: the day whose cell holds the point; invalid: none
    wxRect drawn;         // DAY_ACTION_DRAW: the union of what was drawn
};

// Where the grid's cells lie: the first day cell and the size every day cell has.
struct GridGeometry
{
    wxRect firstCell;     // the first day cell (top-left of the day rows and columns)
    int rows = 6;         // day rows
    int columns = 7;      // day columns
    int w1 = 0, w = 0;    // width of column 0 (the week numbers when shown) and of the others
    int h1 = 0, h = 0;    // height of row 0 (the weekday names when shown) and of the others
    int firstCol = 0;     // the first day column: 1 with week numbers
    int firstRow = 0;     // the first day row: 1 with weekday names
    int cols = 7;         // all columns
};

class CItemCalendar : public CItem
{
public:
    CItemCalendar(CSkin* pSkin, CWindowContainer* pWindow);
    // The attributes, the appearances and copies of the sub-items; no queue, boxes, day lists
    // or drag.
    explicit CItemCalendar(const CItemCalendar* pSource);
    ~CItemCalendar() override;

    CItem* Duplicate() override { return new CItemCalendar(this); }
    void Create(bool bRecalculate) override;
    void Initialize(const wxSize& size) override;
    void AddTooltips() override;
    wxRect Draw(wxBitmap& destBitmap) override;
    eEventResult OnMouseMove(wxMouseEvent& event) override;
    eEventResult OnLeftDown(wxMouseEvent& event) override;
    eEventResult OnLeftUp(wxMouseEvent& event) override;
    eEventResult OnLeftDoubleClick(wxMouseEvent& event) override;
    eEventResult OnMouseWheel(wxMouseEvent& event) override;
    eEventResult OnKeyUp(wxKeyEvent& event) override;
    wxMenu* GetContextMenu(const wxPoint& pos, wxString& strTitle) override;
    bool RedrawOnMonthChange() override { return true; }
    void Set(const wxString& strField, const wxString& strValue) override;
    wxString Get(const wxString& strField) override;

    // ---- The skin reader's setters -----------------------------------------------------------
    void SetLayout(eDayLayout layout) { m_Layout = layout; }
    eDayLayout GetLayout() const { return m_Layout; }
    // Exactly 62 values (two per day); missing ones are 0, extra ones dropped.
    void SetDayCoordinates(const wxArrayInt& coords);
    void SetWeekdayCoordinates(const wxArrayInt& coords);
    void SetWeekdayAbbreviation(bool bAbbrev, bool bFirstDay)
    {
        m_WeekdayAbbreviation = bAbbrev;
        m_WeekdayFirstLetter = bFirstDay;
    }
    void SetShowMonth(const wxString& strShowMonth) { m_StrShowMonth = strShowMonth; }
    void SetPreShowCount(int count) { m_PreShowCount = count; }
    void SetPostShowCount(int count) { m_PostShowCount = count; }
    void SetKeepTodayInPlace(bool value) { m_KeepTodayInPlace = value; }
    void SetPreExDays(bool value) { m_PreExDays = value; }
    void SetPostExDays(bool value) { m_PostExDays = value; }
    void SetSeparateEvents(bool value) { m_SeparateEvents = value; }
    void SetWeekNumOnFirstDayOnly(bool value) { m_WeekNumOnFirstDayOnly = value; }
    void SetWeekNumIgnoreFirstDay(bool value) { m_WeekNumIgnoreFirstDay = value; }
    void SetWeekNumIgnoreLastDay(bool value) { m_WeekNumIgnoreLastDay = value; }
    void SetWeekNumWidth(int width) { m_WeekNumWidth = width; }
    void SetWeekDaysHeight(int height) { m_WeekDaysHeight = height; }
    void SetWeekDaysWidth(int width) { m_WeekDaysWidth = width; }
    void SetDayHeight(int height) { m_DayHeight = height; }
    void SetDayWidth(int width) { m_DayWidth = width; }
    // Four values (left, top, right, bottom); missing ones are 0.
    void SetEventTextMargins(const wxArrayInt& margins) { m_EventTextMargins = FourValues(margins); }
    void SetEventAreaMargins(const wxArrayInt& margins) { m_EventAreaMargins = FourValues(margins); }
    void SetEventMaxHeight(int height) { m_EventMaxHeight = height; }
    void SetIgnoreCategoriesInEvents(bool value) { m_IgnoreCategoriesInEvents = value; }
    void SetEventMargins(const wxArrayInt& margins) { m_EventMargins = FourValues(margins); }
    CAppearanceContainer& GetAppearance() { return m_Appearance; }
    // A non-empty list becomes the kind's sub-items (taken over); an empty one changes nothing.
    void SetItems(eCalendarItems type, CItemArray arrayItems);
    // The kind's sub-items, or null when it has none.
    CItemArray* GetItems(eCalendarItems type);
    bool HasScheduleEvents() const { return m_CalendarItems.count(CALENDAR_ITEM_EVENTTEXT) > 0; }
    // The item list of the kind; null when the kind has none.
    const CItemArray* GetItems(eCalendarItems type) const
    {
        const auto found = m_CalendarItems.find(type);
        return found == m_CalendarItems.end() ? nullptr : &found->second;
    }

    // ---- Layout and days ------------------------------------------------------------------
    // The day whose cell holds the point (window coordinates); invalid when none.
    wxDateTime HitTest(const wxPoint& pos);
    // The first day of the shown month.
    wxDateTime GetFirstDay() const;
    // The day of the grid's first day cell.
    wxDateTime GetFirstDrawnDate() const;
    // The first day cell as the interaction counts it (see the .cpp: the week-number column and
    // the weekday row are left out only when they have their own width and height).
    wxRect GetFirstDayRect() const;
    // The grid's own cell geometry, as the enumeration lays it out.
    GridGeometry GetGridGeometry() const;
    static int CalcX(int col, int w1, int wN) { return col <= 0 ? 0 : w1 + wN * (col - 1); }
    static int CalcY(int row, int h1, int hN) { return row <= 0 ? 0 : h1 + hN * (row - 1); }
    DayEnumResult EnumDaysGrid(eItemAction action, wxBitmap* pDestBitmap, const wxPoint* pPos);
    DayEnumResult EnumDaysHorizontal(eItemAction action, wxBitmap* pDestBitmap, const wxPoint* pPos);
    DayEnumResult EnumDaysVertical(eItemAction action, wxBitmap* pDestBitmap, const wxPoint* pPos);
    DayEnumResult EnumDaysFree(eItemAction action, wxBitmap* pDestBitmap, const wxPoint* pPos);
    // The key of a day in m_AllEventsMap: year * 10000 + month (January 0) * 100 + day.
    static int DayKey(const wxDateTime& day);
    // ISO 8601 week number of T moved by the delta weeks, the 366th day of a year counting as
    // the next day.
    static int WeekNumber(wxDateTime day, int deltaWeeks);

    // ---- Drawing (ItemCalendarDraw.cpp) ------------------------------------------------------
    // What the category appearances of a component depend on: its key and priority bonus
    // (CAppearanceContainer::KeyOf and PriorityBonus) where it has a key; the looks of one
    // without a key are its own.
    struct LooksKey
    {
        CAppearanceContainer::ComponentKey key;
        int bonus = 0;
        bool keyed = false;
    };
    static LooksKey MakeLooksKey(CalendarComponent* component);
    // The category appearances of the component for a day cell, made once per key and bonus
    // (m_KeyedDayLooks) or once per component without a key (m_DayLooks); valid until the
    // drawing ends. pKey is the component's key when known, else it is made here. Needs the skin.
    const COwnedAppearanceArray& DayLooksOf(CalendarComponent* component, const LooksKey* pKey);
    void DrawDay(const wxDateTime& firstDrawnDay, const wxDateTime& firstDay, wxBitmap& destBitmap,
                 const wxRect& rect);
    wxRect DrawAllDays(wxBitmap& destBitmap, bool bForSample);
    wxRect DrawItems(const wxString& strText, int index, wxBitmap& destBitmap, const CAppearanceItemArray& arrayItems,
                     const wxRect& rect);
    wxRect DrawItem(const wxString& strText, int index, wxBitmap& destBitmap, AppearanceItem* pItem,
                    const wxRect& rect, const wxRect& cellRect);
    // One day with the look of the category, for the editors' category icons.
    void DrawSampleDay(wxBitmap* pDestBitmap, int day, wxSize size, const wxString& strCategory);
    void GatherEvents(wxDateTime dtDay, CEventPositionArray* pArrayEvents);
    CComponentArray GetComponentsForDay(const wxDateTime& dtDay) const;
    // A shown day's events as GatherEvents found them, in the store's order, with the looks key
    // of each when the categories are drawn (else none) and the occurrence of each on the day
    // (the query writes it into the record, where the next query of another day overwrites
    // it); null for a day not gathered.
    struct GatheredDay
    {
        CComponentArray components;
        std::vector<LooksKey> looks;
        std::vector<std::pair<wxDateTime, wxDateTime>> occurrences;   // from, to (invalid: none)
    };
    const GatheredDay* GatheredOn(const wxDateTime& dtDay) const;
    // How many days the last layout asked the store for (the others it had gathered before).
    size_t GetDaysAskedAtLayout() const { return m_DaysAskedAtLayout; }
    // Whether days of the neighbouring months are still to be gathered ahead.
    bool IsGatheringAhead() const { return !m_DaysAhead.empty(); }
    void CreateScheduleEvents(wxDateTime dtFirstDay, CEventPositionArray& arrayEvents, wxRect rectCell,
                              int maxItems, int maxDay, bool bVertical);
    void CreateEvent(CalendarComponent* pComponent, const wxRect& rect, const wxDateTime& dtDay);
    const CItemArray& GetScheduleEvents() const { return m_ScheduleEvents; }
    // The filter of the window's calendar and category settings.
    ComponentFilter CreateFilter() const;

    // ---- Interaction (ItemCalendarInput.cpp) -------------------------------------------------
    wxMenu* GetContextMenu(const wxPoint& pos, wxString& strTitle, bool bCreateAlways);
    void CreateDragItem();
    void DeleteDragItems();
    bool RepositionDragItem(const wxPoint& point);
    bool IsDragging() const { return m_pDragItemBackground != nullptr; }
    // The day of the grid cell under the point, clamped to the grid.
    wxDateTime CellDay(const wxPoint& point) const;
    // The cell rectangle under the point, clamped to the grid.
    wxRect CellRect(const wxPoint& point) const;
    // Moves the component by whole days from the origin day to the drop day, splitting off the
    // occurrence of a series; stages and flushes. False when nothing was changed.
    bool MoveComponent(CalendarComponent* pComponent, const wxDateTime& originDay, const wxDateTime& dropDay,
                       const wxDateTime& occurrenceStart);

private:
    // A key that reads and writes a member: the kind of its prefix (CALENDAR_ITEM_LAST: none),
    // its name after the prefix and the member, a number, a flag or a list of integers.
    struct NamedField
    {
        int kind;
        const char* name;
        int CItemCalendar::*number;
        bool CItemCalendar::*flag;
        wxArrayInt CItemCalendar::*list;
        bool four = false;   // a list of exactly four values (margins)
    };
    static const std::vector<NamedField>& Fields();
    // The field the key names, else null; kind and rest tell the key's prefix kind and the text
    // after the prefix.
    static const NamedField* FindField(const wxString& strField, int& kind, wxString& rest);
    static wxArrayInt FourValues(const wxArrayInt& values);
    // The union of two drawn areas, an empty one counting as none.
    static wxRect UnionOf(const wxRect& a, const wxRect& b);
    // The window's value of a per-window setting.
    template <typename T> T Setting(const CConfigSetting<T>& setting) const
    {
        return setting.Get(SkinName(), WindowID());
    }
    wxString SkinName() const;
    wxString WindowID() const;
    wxString TriggerWindowName() const;
    // Sends the click or double-click script event for the day.
    void SendDayEvent(int event, const wxDateTime& day);
    // The day enumeration of the current layout.
    DayEnumResult EnumDays(eItemAction action, wxBitmap* pDestBitmap, const wxPoint* pPos);
    // Both strips: the horizontal one, or with bVertical the vertical one.
    DayEnumResult EnumDaysStrip(eItemAction action, wxBitmap* pDestBitmap, const wxPoint* pPos, bool bVertical);
    // Gathers one day's events and makes their boxes, laid out from the first cell on.
    void GatherDayBoxes(const wxDateTime& day, const wxDateTime& firstDay, const wxRect& firstCell, int maxDay,
                        bool bVertical);
    // What every enumeration does for the tooltips of one day: the tooltip of its cell, made
    // when it is asked for from the items the layout found for the day (bQueryStore: from the
    // store's day query through the item's filter).
    void AddDayTooltip(const wxRect& cell, const wxDateTime& day, bool bQueryStore);
    // The week number of a strip day, drawn into its cell unless the week-number rules skip it.
    void DrawStripWeekNumber(const wxDateTime& day, const wxDateTime& firstDay, wxBitmap& destBitmap,
                             const wxRect& cell);
    // Lays a sub-item out in the cell and draws it; a time item first gets the cell's day.
    void DrawSubItem(CItem* pItem, const wxRect& cell, const wxDateTime& day, wxBitmap& destBitmap);
    void LayoutIn(CItem* pItem, const wxRect& cell);
    // Drops the event boxes and the day lists.
    void ClearEvents();
    // What the day lists were gathered under: the store, its change count and the window's
    // filter. A layout for a month change takes over the lists of the days the grid before
    // showed too (a grid shares a week or two with its neighbour) and of those gathered ahead
    // while all three are the same.
    struct GatherBasis
    {
        const CCalendarManager* store = nullptr;
        uint64_t storeChanges = 0;
        ComponentFilter filter;
        bool Matches(const GatherBasis& other) const;
    };
    GatherBasis CurrentGatherBasis() const;
    // The store's answer for the day through the window's filter, made into a day list.
    GatheredDay AskStore(CCalendarManager* store, const wxDateTime& day) const;
    // After a layout: notes the days of the months before and after that no list holds yet,
    // drops the kept lists of other days and asks for idle time to gather the noted ones.
    void PlanGatheringAhead();
    // Gathers a few of the noted days; false once none is left (or the store changed, which
    // drops them and the kept lists).
    bool GatherAhead();
    // The first day of the shown month after the last Create.
    wxDateTime ShownMonth() const;
    wxString WeekdayName(int weekday) const;

    eDayLayout m_Layout = DAY_LAYOUT_GRID;
    wxArrayInt m_Coords;
    wxArrayInt m_WeekdayCoords;
    bool m_WeekdayAbbreviation = true;
    bool m_WeekdayFirstLetter = false;
    wxString m_StrShowMonth;
    int m_ShowMonth = 0;
    bool m_ShowMonthAbsolute = false;
    int m_PreShowCount = 0;
    int m_PostShowCount = 0;
    bool m_KeepTodayInPlace = false;
    bool m_PreExDays = true;
    bool m_PostExDays = true;
    bool m_SeparateEvents = false;
    bool m_WeekNumOnFirstDayOnly = false;
    bool m_WeekNumIgnoreFirstDay = false;
    bool m_WeekNumIgnoreLastDay = false;
    int m_WeekNumWidth = 0;
    int m_WeekDaysHeight = 0;
    int m_WeekDaysWidth = 0;
    int m_DayHeight = 0;
    int m_DayWidth = 0;
    wxArrayInt m_EventTextMargins;
    wxArrayInt m_EventAreaMargins;
    int m_EventMaxHeight = -1;
    bool m_IgnoreCategoriesInEvents = false;
    wxArrayInt m_EventMargins;
    CDrawableCalendarItemArray m_DrawnItems;
    // The category appearances made so far in the drawing under way: once for the components
    // with the same key (most share their categories and calendar) and priority bonus, and
    // once for each component without a key (a series and an event of several days are on
    // many of the shown days). Cleared when the drawing ends.
    struct KeyedLooks
    {
        COwnedAppearanceArray plain;                            // before the priority bonus
        std::unordered_map<int, COwnedAppearanceArray> byBonus;   // made from plain, when it has any
    };
    std::unordered_map<const CalendarComponent*, const COwnedAppearanceArray*> m_DayLooks;
    std::unordered_map<CAppearanceContainer::ComponentKey, KeyedLooks, CAppearanceContainer::ComponentKeyHash>
        m_KeyedDayLooks;
    std::deque<COwnedAppearanceArray> m_UnkeyedDayLooks;
    CAppearanceContainer m_Appearance;
    CCalendarItems m_CalendarItems;
    CItemArray m_ScheduleEvents;
    std::unordered_map<int, GatheredDay> m_AllEventsMap;   // by DayKey
    GatherBasis m_GatherBasis;                             // of m_AllEventsMap
    // The day lists of the grid before and of the days gathered ahead, by DayKey: what a month
    // change's layout may take over.
    std::unordered_map<int, GatheredDay> m_KeptDays;
    std::vector<wxDateTime> m_DaysAhead;   // the days still to gather ahead, taken from the back
    int m_MonthsAhead = 0;                 // added to the shown month while listing days
    size_t m_DaysAskedAtLayout = 0;        // the store's day queries of the last layout
    class CIdleGathering;
    std::unique_ptr<CIdleGathering> m_IdleGathering;   // made when days are first to gather ahead

    // The drag of an event box.
    std::unique_ptr<CItemImage> m_pDragItemBackground;   // the drag frame, only while dragging
    CItemScheduleEvent* m_pDragEvent = nullptr;          // the box dragged; owned by m_ScheduleEvents
    bool m_bDragChanged = false;
    wxDateTime m_DragStartDate;
    wxPoint m_DragStart{0, 0};
    wxLongLong m_LastWheelEvent = 0;
};

#pragma once
// CItemSchedule: the day or week schedule. From top to bottom: a row of weekday headers, an
// all-day area in which all-day items lie as bars across the days they cover, and a time grid
// (a column of time labels, then one column of time cells per day, in which timed items are
// boxes whose top and height follow their start and length). The grid and the all-day area are
// scrolling groups; a line marks the current time, and the grid can keep it in view itself.
//
// Layout (Initialize) rebuilds every child of both groups from the skin's templates: labels,
// cells, boxes and lines never outlive one layout. The headers and the all-day title are drawn
// from their templates at every draw. Pointer input (ItemScheduleInput.cpp) moves a box by its
// top edge, resizes a timed box by its bottom edge and, with a modifier held, drags out the
// range of a new event.
//
// The overlap layout (CheckEventOverlap) is shared with the month calendar: records are taken in
// list order (the store's order by start time, so earlier items take the left lanes); each gets
// the lowest lane from 1 that no earlier record it overlaps holds. Then each record widens to the
// right over the lanes that none of the records it overlaps holds, up to the last lane in use.
//
// Files: ItemSchedule.cpp (settings, keys, conversions, overlap), ItemScheduleLayout.cpp (layout,
// gathering the items, boxes), ItemScheduleDraw.cpp (drawing, current time, wheel, tooltips),
// ItemScheduleInput.cpp (pointer and keys). Ownership: the schedule owns its templates, both
// groups and, while a drag lasts, the drag items; boxes only point at the store's components.
// GUI thread only.

#include <map>
#include <memory>

#include <wx/datetime.h>
#include <wx/dynarray.h>

#include "Application/Calendar/EventPosition.h"
#include "Application/Items/Item.h"
#include "Application/Items/ItemGroup.h"   // CItemArray
#include "Application/Items/ItemGroupScroll.h"   // its BarLook
#include "Application/Settings/Config.h"
#include "Application/Skins/Appearance.h"

class CItemImage;
class CItemText;
class CItemScheduleEvent;
struct CalendarComponent;

enum eSchedule
{
    SCHEDULE_WEEKDAYS_NORMAL = 0,
    SCHEDULE_WEEKDAYS_TODAY,
    SCHEDULE_WEEKDAYS_WEEKEND,
    SCHEDULE_TIMES_NORMAL,
    SCHEDULE_TIMES_NOW,
    SCHEDULE_ALLDAY_TITLE,
    SCHEDULE_ALLDAY_NORMAL,
    SCHEDULE_ALLDAY_TODAY,
    SCHEDULE_ALLDAY_WEEKEND,
    SCHEDULE_GRID_ODD_NORMAL,
    SCHEDULE_GRID_ODD_TODAY,
    SCHEDULE_GRID_ODD_WEEKEND,
    SCHEDULE_GRID_EVEN_NORMAL,
    SCHEDULE_GRID_EVEN_TODAY,
    SCHEDULE_GRID_EVEN_WEEKEND,
    SCHEDULE_CURRENT_TIME,
    SCHEDULE_EVENT,
};

// The appearance slot of the event boxes.
enum eScheduleItems
{
    SCHEDULE_ITEM_EVENT = 0,
};

// What a drag does, or what part of a box the pointer is over.
enum eOverPlace
{
    OVER_PLACE_NONE = 0,
    OVER_PLACE_MOVE = 1,
    OVER_PLACE_RESIZE = 2,
    OVER_PLACE_BODY = 3,
};

typedef std::map<int, CItemArray> CScheduleItems;
typedef std::vector<CEventPositionArray> CEventPositionArrayArray;

class CItemSchedule : public CItem
{
public:
    CItemSchedule(CSkin* pSkin, CWindowContainer* pWindow);
    // Every setting, duplicates of the templates, the appearances and two fresh groups.
    explicit CItemSchedule(const CItemSchedule* pSource);
    ~CItemSchedule() override;

    CItem* Duplicate() override { return new CItemSchedule(this); }
    // Hands the scroll-bar settings to both groups and tells the window its day count.
    void Create(bool bRecalculate) override;
    void Initialize(const wxSize& size) override;
    void AddTooltips() override;
    void ClearTooltips() override;
    TooltipClient* GetToolTip(const wxPoint& pos) override;
    wxRect Draw(wxBitmap& destBitmap) override;
    eEventResult OnMouseMove(wxMouseEvent& event) override;
    eEventResult OnLeftDown(wxMouseEvent& event) override;
    eEventResult OnLeftUp(wxMouseEvent& event) override;
    eEventResult OnLeftDoubleClick(wxMouseEvent& event) override;
    eEventResult OnMouseWheel(wxMouseEvent& event) override;
    eEventResult OnKeyUp(wxKeyEvent& event) override;
    wxMenu* GetContextMenu(const wxPoint& pos, wxString& strTitle) override;
    void Set(const wxString& strField, const wxString& strValue) override;
    wxString Get(const wxString& strField) override;

    // ---- Configuration (the skin reader) --------------------------------------------------
    // Takes the items over unless the array is empty (the kind then stays as it was).
    void SetItems(eSchedule type, CItemArray arrayItems);
    // The kind's templates, or null when the skin gave none.
    CItemArray* GetItems(eSchedule type);
    CAppearanceContainer& GetAppearance() { return m_Appearance; }
    void SetWeekdaysHeight(int v) { m_WeekdaysHeight = v; }
    void SetDayCount(int v) { m_DayCount = AtLeastOne(v); }
    void SetTodayPosition(int v) { m_TodayPosition = v; }
    void SetTimeWidth(int v) { m_TimeWidth = AtLeastOne(v); }
    void SetTimeHeight(int v) { m_TimeHeight = AtLeastOne(v); }
    void SetTimeDuration(int v) { m_TimeDuration = AtLeastOne(v); }
    void SetTimeTopMargin(int v) { m_TimeTopMargin = v; }
    void SetTimeBottomMargin(int v) { m_TimeBottomMargin = v; }
    void SetEventMinHeight(int v) { m_EventMinHeight = v; }
    void SetAllDayEventMinHeight(int v) { m_AllDayEventMinHeight = v; }
    void SetAllDayEventMaxHeight(int v) { m_AllDayEventMaxHeight = v; }
    void SetAllDayMaxHeight(int v) { m_AllDayMaxHeight = v; }
    void SetAllDayPreferredHeight(int v) { m_AllDayPreferredHeight = v; }
    void SetBarScaling(eScaling v) { m_ScrollBar.barScaling = v; }
    void SetThumbScaling(eScaling v) { m_ScrollBar.thumbScaling = v; }
    void SetBarMargins(const wxArrayInt& v) { m_ScrollBar.barMargins = v; }
    void SetThumbMargins(const wxArrayInt& v) { m_ScrollBar.thumbMargins = v; }
    void SetTextMargins(const wxArrayInt& v) { m_TextMargins = v; }
    void SetBarElement(const wxString& v) { m_ScrollBar.barElement = v; }
    void SetThumbElement(const wxString& v) { m_ScrollBar.thumbElement = v; }
    void SetShowScrollAlways(bool v) { m_ScrollBar.showAlways = v; }
    void SetAutoscroll(bool v) { m_Autoscroll = v; }
    void SetScrollBarWidth(int v) { m_ScrollBar.width = v; }

    // ---- Geometry ---------------------------------------------------------------------------
    // The first day shown, at midnight.
    wxDateTime GetFirstDay() const;
    int MinsToHeight(int mins) const;
    int HeightToMins(int height) const;
    // A rectangle in grid content coordinates as a range of times; false left or right of the
    // day columns (both times untouched).
    bool RectToStartAndEndTimes(wxRect r, wxDateTime& dtStart, wxDateTime& dtEnd) const;
    wxRect StartAndEndTimesToRect(wxDateTime dtStart, wxDateTime dtEnd) const;
    // The visible hours of the window's settings: start 0 to 23, end start + 1 to 24.
    void GetVisibleHours(int& startHour, int& endHour) const;
    int GetRowCount() const;

    // ---- Overlap lanes (shared with the month calendar) -----------------------------------
    // Sets column, span and otherItemsOnColumn of every record; the number of lanes, at least 1.
    // With bDateOnly two records overlap when their local calendar dates meet (an end that differs
    // from its start counts one minute earlier, so an end at midnight does not reach the next
    // day); otherwise when each starts before the other ends.
    static int CheckEventOverlap(CEventPositionArray& eventsArray, bool bDateOnly);

    // ---- Pointer input (ItemScheduleInput.cpp) ----------------------------------------------
    // The box under a window point and the part of it.
    eOverPlace IsOverEvent(wxPoint pos, CItemScheduleEvent*& pEvent);
    // The day, and in the grid the start of the row, under a window point; invalid elsewhere.
    wxDateTime GetHitDate(const wxPoint& pos);

    // ---- For tests and the drawing ----------------------------------------------------------
    CItemGroupScroll* GetGrid() const { return m_Grid.get(); }
    CItemGroupScroll* GetAllDay() const { return m_AllDay.get(); }
    int GetWeekdaysWidth() const { return m_WeekdaysWidth; }
    double GetDragStep() const { return m_DragStep; }
    eOverPlace GetDragPlace() const { return m_DragPlace; }
    bool IsDragging() const { return m_pDragItemBackground != nullptr; }
    const wxDateTime& GetDragStartTime() const { return m_DragStartTime; }
    const wxDateTime& GetDragEndTime() const { return m_DragEndTime; }

private:
    static int AtLeastOne(int v) { return v < 1 ? 1 : v; }
    // The window's value of a per-window setting.
    template <typename T> T Setting(const CConfigSetting<T>& setting) const
    {
        return setting.Get(SkinName(), WindowID());
    }
    wxString SkinName() const;
    wxString WindowID() const;
    // The day's kind among today's, the weekend's and the ordinary one, as the skin supplies them.
    eSchedule DayKind(const wxDateTime& day, eSchedule normal, eSchedule today, eSchedule weekend) const;
    // Duplicates every template of the kind into the group at the rectangle; time items first get
    // the time when it is valid. The copies made.
    std::vector<CItem*> PlaceCopies(eSchedule kind, CItemGroupScroll* group, const wxRect& rect,
                                    const wxDateTime& time);
    // Positions the group at the rectangle with its contents of the size.
    void PlaceGroup(CItemGroupScroll* group, const wxRect& rect, const wxSize& contents);

    // Gathering and boxes (ItemScheduleLayout.cpp).
    void GatherEvents(wxDateTime dtDay, CEventPositionArray& timedEvents, CEventPositionArray& alldayEvents);
    void CreateAllDayEvents(CEventPositionArray& alldayEvents, int allDayEventHeight, int weekdaysWidth);
    void CreateTimedEvents(CEventPositionArray& timedEvents, int xOffset, int eventWidth);
    void CreateEvent(CItemGroupScroll* pScrollGroup, CalendarComponent* pComponent, const wxRect& rect,
                     const wxDateTime& dtDay);

    // Drawing (ItemScheduleDraw.cpp).
    void DrawItem(CItem* pItem, const wxRect& rect, wxBitmap& destBitmap);
    // Once a minute: the current-time lines move and, with autoscroll, the grid follows.
    void UpdateCurrentTime();

    // The drag (ItemScheduleInput.cpp).
    void CreateDragItems(bool bForGrid);
    void DeleteDragItems();
    void RepositionDragItems();
    // A window y snapped to the drag step, in grid content pixels.
    int Snap(int y) const;
    // The day column of a window point (valid from 0 to the day count less 1).
    int DayColumn(const wxPoint& pos) const;
    bool ValidColumn(int column) const { return column >= 0 && column < m_DayCount; }
    // Writes the dragged range into the dragged item; true when something was staged.
    bool WriteDrag(CalendarComponent* pComponent, bool bAllDay);

    int m_WeekdaysHeight = 20;
    int m_TimeWidth = 30;
    int m_TimeHeight = 30;
    int m_TimeDuration = 60;
    int m_TimeTopMargin = 0;
    int m_TimeBottomMargin = 0;
    int m_DayCount = 1;
    int m_TodayPosition = 1;
    int m_AllDayEventMinHeight = 10;
    int m_AllDayEventMaxHeight = 20;
    int m_AllDayMaxHeight = 50;
    int m_AllDayPreferredHeight = 20;
    int m_EventMinHeight = 10;
    int m_WeekdaysWidth = 0;
    CScheduleItems m_ScheduleItems;
    CItemGroupScroll::BarLook m_ScrollBar;   // handed to the group of the hours
    bool m_Autoscroll = true;
    wxArrayInt m_TextMargins;
    wxDateTime m_LastPositionChange;
    std::unique_ptr<CItemGroupScroll> m_Grid;
    std::unique_ptr<CItemGroupScroll> m_AllDay;
    CAppearanceContainer m_Appearance;
    bool m_bDragChanged = false;
    eOverPlace m_DragPlace = OVER_PLACE_NONE;
    wxPoint m_StartDrag;
    CItemScheduleEvent* m_pDragEvent = nullptr;   // a box of a group; null for a new event
    wxDateTime m_DragStartTime;
    wxDateTime m_DragEndTime;
    wxDateTime m_DragOriginalTime;
    wxDateTime m_DragHitDate;
    bool m_bDragAllDay = false;                    // the dragged item is all-day
    int m_DragColumn = 0;                          // the day column the drag began in
    double m_DragStep = 15.0;
    CItemImage* m_pDragItemBackground = nullptr;   // children of the group below
    CItemText* m_pDragItemStart = nullptr;
    CItemText* m_pDragItemEnd = nullptr;
    CItemGroupScroll* m_pDragGroup = nullptr;      // the group holding the drag items
};

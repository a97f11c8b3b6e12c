#pragma once
// CItemDayBar: one day as a bar, time running left to right (horizontal) or top to bottom
// (vertical). Between the start and end hours of the window's settings it shows hour labels, one
// segment per item of the day (tasks shown in the calendar included) and, while the window shows
// today, a marker that fills the bar from its start up to the present minute. The day shown is
// today moved by the window's schedule offset, so the window's day navigation moves it.
//
// Segments cover at least 10 minutes; one that begins where the one before it (in start order)
// ends is moved 2 pixels past it and loses 1 pixel, so touching items stay apart. Longer segments
// are drawn first, shorter ones on top. A double click on a segment opens its item in its editor
// (a task in the task editor), elsewhere a new event at the half hour clicked. A segment's
// tooltip is made when it is asked for.
//
// A change of the displayed month does not change the bar: the window's redraw for it keeps the
// segments while the day, the hours, the bar's area and the store's records are the same, and
// copies the bar's last drawing while the pixels under it and the minute are too.
//
// Ownership: the bar owns its segment records and the child items of its item table; the
// components belong to the store. GUI thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <wx/datetime.h>
#include <wx/dynarray.h>

#include "Application/Calendar/ItemCalendar.h"   // eDayLayout
#include "Application/Items/DrawnArea.h"
#include "Application/Items/ItemGroup.h"         // CItemArray
#include "Application/Settings/Config.h"
#include "Application/Skins/Appearance.h"

class CCalendarManager;
struct CalendarComponent;

enum eBarItems
{
    BAR_ITEM_TIME = 0,
    BAR_ITEM_EVENT = 1,
    BAR_ITEM_NOW = 2,
    BAR_ITEM_LAST = 3,
};

enum eBar
{
    BAR_CURRENT_TIME = 0,
};

struct BarPosition
{
    int start = 0;                          // minutes after midnight
    int end = 0;
    wxRect rect;                            // window coordinates
    CalendarComponent* pComponent = nullptr;   // not owned
};

typedef std::vector<std::unique_ptr<BarPosition>> CBarPositionArray;
typedef std::map<int, CItemArray> CBarItems;

class CItemDayBar : public CItem
{
public:
    CItemDayBar(CSkin* pSkin, CWindowContainer* pWindow);
    explicit CItemDayBar(const CItemDayBar* pSource);
    ~CItemDayBar() override;

    CItem* Duplicate() override { return new CItemDayBar(this); }
    void Create(bool bRecalculate) override;
    void Initialize(const wxSize& size) override;
    void AddTooltips() override;
    wxRect Draw(wxBitmap& destBitmap) override;
    eEventResult OnLeftDoubleClick(wxMouseEvent& event) override;
    wxMenu* GetContextMenu(const wxPoint& pos, wxString& strTitle) override;
    void Set(const wxString& strField, const wxString& strValue) override;
    wxString Get(const wxString& strField) override;

    CAppearanceContainer& GetAppearance() { return m_Appearance; }
    void SetLayout(eDayLayout layout) { m_Layout = layout; }
    eDayLayout GetLayout() const { return m_Layout; }
    void UseAMPM(bool flag) { m_UseAMPM = flag; }
    bool IsAMPM() const { return m_UseAMPM; }
    void SetShowText(bool flag) { m_ShowText = flag; }
    bool IsShowText() const { return m_ShowText; }
    void SetTimeAreaMargins(const wxArrayInt& margins) { m_TimeAreaMargins = margins; }
    void SetEventAreaMargins(const wxArrayInt& margins) { m_EventAreaMargins = margins; }
    void SetCurrentTimeMargins(const wxArrayInt& margins) { m_CurrentTimeMargins = margins; }
    const wxArrayInt& GetTimeAreaMargins() const { return m_TimeAreaMargins; }
    const wxArrayInt& GetEventAreaMargins() const { return m_EventAreaMargins; }
    const wxArrayInt& GetCurrentTimeMargins() const { return m_CurrentTimeMargins; }
    // An empty array is ignored.
    void SetItems(int kind, CItemArray items);
    CItemArray* GetItems(int kind);

    // Minutes and a window coordinate along the bar inside the item rectangle inset by the margins.
    int TimeToPos(int minutes, const wxArrayInt& margins) const;
    int PosToTime(int position, const wxArrayInt& margins) const;
    // Minutes of the time after the day's start: 0 before it, 1440 from the next midnight on.
    static int GetMinutes(const wxDateTime& day, const wxDateTime& time);
    // Separates touching segments.
    void AddGapsToEvents();
    int GetStartMins() const { return m_StartMins; }
    int GetEndMins() const { return m_EndMins; }
    const CBarPositionArray& GetSegments() const { return m_BarComponents; }
    // How many times the segments were laid out.
    uint64_t GetLayouts() const { return m_SegmentsLaidOut; }
    // The day shown, at midnight.
    wxDateTime ShownDay() const;
    // The hour label's text.
    wxString TimeText(int hour, bool bBitmapFont) const;

private:
    template <typename T> T Setting(const CConfigSetting<T>& setting) const
    {
        return setting.Get(SkinName(), WindowID());
    }
    wxString SkinName() const;
    wxString WindowID() const;
    bool Vertical() const { return m_Layout == DAY_LAYOUT_VERTICAL; }
    wxRect Inset(const wxArrayInt& margins) const;
    void SortStart();
    void SortLength();
    // Lays the segments of the day out anew.
    void LayOutSegments(const wxDateTime& day, CCalendarManager* store);
    void DrawEvents(wxBitmap& destBitmap);
    void DrawNow(wxBitmap& destBitmap);
    // The rectangle the hour labels cover.
    wxRect DrawTimes(wxBitmap& destBitmap);
    void DrawAppearances(const CAppearanceItemArray& list, const wxRect& rect, const wxString& text,
                         wxBitmap& destBitmap);
    void DrawAppearance(AppearanceItem* pAppearance, const wxRect& rect, const wxString& text, wxBitmap& destBitmap);
    wxRect DrawTime(int hour, const wxRect& rect, AppearanceItem* pAppearance, wxBitmap& destBitmap);

    int m_StartMins = 0;
    int m_EndMins = 1440;
    eDayLayout m_Layout = DAY_LAYOUT_HORIZONTAL;
    bool m_UseAMPM = false;
    bool m_ShowText = true;
    wxArrayInt m_TimeAreaMargins;
    wxArrayInt m_EventAreaMargins;
    wxArrayInt m_CurrentTimeMargins;
    CBarItems m_BarItems;
    CBarPositionArray m_BarComponents;
    CAppearanceContainer m_Appearance;

    // What the segments were laid out for.
    struct SegmentsBasis
    {
        wxDateTime day;
        int startMins = 0;
        int endMins = 0;
        wxRect area;
        const CCalendarManager* store = nullptr;
        uint64_t storeChanges = 0;
        bool Matches(const SegmentsBasis& other) const;
    };
    bool m_HasSegments = false;   // m_SegmentsBasis holds
    SegmentsBasis m_SegmentsBasis;
    uint64_t m_Layouts = 0;       // rises at every layout of the segments and every key set
    uint64_t m_SegmentsLaidOut = 0;
    CDrawnArea m_Drawn;
    wxRect m_Covered;             // what the last drawing covered
};

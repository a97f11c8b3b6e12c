// The month calendar's attributes, day layouts and drawing: which day each cell holds, the
// geometry of the grid and the strips, the keys scripts read and write, the icon flow inside a
// cell and the event boxes placed in the rows.
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>
#include <wx/image.h>

#include "Application/Items/ItemTime.h"
#include "CalendarFixture.h"
#include "LogCapture.h"
#include "TestMain.h"

namespace
{
wxDateTime Day(int year, int month, int day)
{
    return wxDateTime(wxDateTime::wxDateTime_t(day), static_cast<wxDateTime::Month>(month - 1), year);
}

std::string Iso(const wxDateTime& day)
{
    return day.IsValid() ? day.FormatISODate().ToStdString() : "none";
}

class MonthCalendar : public CalendarFixture
{
};

TEST_F(MonthCalendar, September2025GridStartsOnTheFirstAndLeavesOctoberEmpty)
{
    MakeCalendar(140, 120);   // cells 20 x 20, six rows
    Solid("day", 20, 20, 255, 255, 255);
    Look(CALENDAR_ITEM_DAYS, "day");
    Layout();
    EXPECT_EQ(Iso(m_Calendar->GetFirstDrawnDate()), "2025-09-01");
    EXPECT_EQ(Iso(m_Calendar->HitTest(wxPoint(5, 5))), "2025-09-01");
    EXPECT_EQ(Iso(m_Calendar->HitTest(wxPoint(25, 105))), "none");   // row 5: 7 October, not shown
    EXPECT_EQ(Iso(m_Calendar->HitTest(wxPoint(45, 85))), "none");    // row 4 col 2: 1 October
    EXPECT_EQ(Iso(m_Calendar->HitTest(wxPoint(25, 85))), "2025-09-30");
    EXPECT_EQ(Iso(m_Calendar->HitTest(wxPoint(141, 5))), "none");
}

TEST_F(MonthCalendar, DaysOfOtherMonthsNeedTheirAppearanceAndFlag)
{
    MakeCalendar(140, 120);
    Solid("day", 20, 20, 255, 255, 255);
    Look(CALENDAR_ITEM_DAYS, "day");
    Look(CALENDAR_ITEM_EXDAYS, "day");
    m_Calendar->SetPostExDays(false);
    Layout();
    EXPECT_EQ(Iso(m_Calendar->HitTest(wxPoint(45, 85))), "none");
    m_Calendar->SetPostExDays(true);
    EXPECT_EQ(Iso(m_Calendar->HitTest(wxPoint(45, 85))), "2025-10-01");
    // One row before September.
    m_Calendar->Set("preshowcount", "1");
    EXPECT_EQ(Iso(m_Calendar->GetFirstDrawnDate()), "2025-08-25");
    EXPECT_EQ(Iso(m_Calendar->HitTest(wxPoint(5, 5))), "2025-08-25");
}

TEST_F(MonthCalendar, KeepTodayInPlaceShowsTodaysWeekInThePreShownRow)
{
    MakeCalendar(140, 140);
    m_Calendar->SetPreShowCount(1);
    m_Calendar->SetKeepTodayInPlace(true);
    m_Windows.m_Month = Day(2025, 7, 1);   // July shown, today is 15 September
    Layout();
    const wxDateTime first = m_Calendar->GetFirstDrawnDate();
    wxDateTime secondRow = first;
    CUtil::AddDays(secondRow, 7);
    EXPECT_EQ(Iso(secondRow), "2025-09-15");
}

TEST_F(MonthCalendar, WeekdayRowHasItsOwnHeightOrAnEqualShare)
{
    for (int weekdaysHeight : {20, 0})
    {
        SCOPED_TRACE(weekdaysHeight);
        MakeCalendar(140, 140);
        Text("font");
        Look(CALENDAR_ITEM_WEEKDAYS, "font");
        m_Calendar->SetWeekDaysHeight(weekdaysHeight);
        Layout();
        const GridGeometry grid = m_Calendar->GetGridGeometry();
        EXPECT_EQ(grid.firstCell, wxRect(0, 20, 20, 20));
        EXPECT_EQ(Iso(m_Calendar->HitTest(wxPoint(5, 19))), "none");
        EXPECT_EQ(Iso(m_Calendar->HitTest(wxPoint(5, 20))), "2025-09-01");
    }
}

TEST_F(MonthCalendar, FirstDayRectCountsAnEqualShareWeekNumberColumnAsADayColumn)
{
    MakeCalendar(160, 120);
    Text("font");
    Look(CALENDAR_ITEM_WEEKNUMS, "font");
    Layout();
    EXPECT_EQ(m_Calendar->GetFirstDayRect(), wxRect(0, 0, 22, 20));
    EXPECT_EQ(m_Calendar->GetGridGeometry().firstCell, wxRect(20, 0, 20, 20));
    // A drop uses the cells the days are drawn in: x 25 is the first day column.
    EXPECT_EQ(Iso(m_Calendar->CellDay(wxPoint(25, 5))), "2025-09-01");
    EXPECT_EQ(Iso(m_Calendar->CellDay(wxPoint(45, 5))), "2025-09-02");
    // Above and left of the first cell the drop clamps to the first row and column.
    EXPECT_EQ(Iso(m_Calendar->CellDay(wxPoint(-30, -30))), "2025-09-01");
    EXPECT_EQ(Iso(m_Calendar->CellDay(wxPoint(500, 500))), "2025-10-12");
}

TEST_F(MonthCalendar, DayKeysCountTheMonthFromZero)
{
    EXPECT_EQ(CItemCalendar::DayKey(Day(2026, 1, 15)), 20260015);
    EXPECT_EQ(CItemCalendar::DayKey(Day(2025, 12, 31)), 20251131);
}

TEST_F(MonthCalendar, WeekNumbersFollowIsoWithTheLeapDayRule)
{
    EXPECT_EQ(CItemCalendar::WeekNumber(Day(2028, 12, 31), 0), 1);   // the 366th day: next day's week
    EXPECT_EQ(CItemCalendar::WeekNumber(Day(2026, 1, 1), 0), 1);
    EXPECT_EQ(CItemCalendar::WeekNumber(Day(2025, 9, 1), 1), 37);
}

TEST_F(MonthCalendar, GridWeekNumbersWithSundayFirstAreTheFollowingMondays)
{
    m_Windows.m_Config.FirstWeekday.Set(wxString(), wxString(), 0);
    MakeCalendar(160, 120);
    CTestTextElement* font = Text("font");
    Look(CALENDAR_ITEM_WEEKNUMS, "font");
    Layout();
    DrawnBitmap();
    std::vector<std::string> numbers;
    for (const auto& drawn : font->m_Drawn)
        numbers.push_back(drawn.text.ToStdString());
    // Rows start on Sunday 31 August; the Mondays are 1, 8, 15, 22 and 29 September.
    EXPECT_EQ(numbers, (std::vector<std::string>{"36", "37", "38", "39", "40"}));
}

TEST_F(MonthCalendar, StripShowsTheMonthsDaysOnlyAndWeekNumbersOnMondays)
{
    m_Windows.m_Month = Day(2026, 2, 1);
    MakeCalendar(310, 40);   // slots 10 wide
    CTestTextElement* font = Text("font");
    Look(CALENDAR_ITEM_WEEKNUMS, "font");
    Solid("day", 10, 10, 1, 2, 3);
    Look(CALENDAR_ITEM_DAYS, "day");
    m_Calendar->Set("layout", "horizontal");
    m_Calendar->Set("weeknums.firstdayonly", "1");
    Layout();
    EXPECT_EQ(Iso(m_Calendar->HitTest(wxPoint(275, 5))), "2026-02-28");
    EXPECT_EQ(Iso(m_Calendar->HitTest(wxPoint(285, 5))), "none");
    DrawnBitmap();
    std::vector<std::string> numbers;
    for (const auto& drawn : font->m_Drawn)
        numbers.push_back(drawn.text.ToStdString() + "@" + std::to_string(drawn.area.x));
    // Mondays of February 2026: the 2nd, 9th, 16th and 23rd.
    EXPECT_EQ(numbers, (std::vector<std::string>{"6@10", "7@80", "8@150", "9@220"}));
}

TEST_F(MonthCalendar, AttributesByKey)
{
    MakeCalendar(140, 120);
    CLogCapture log;
    struct KeyCase
    {
        const char* set;
        const char* value;
        const char* get;
        const char* expected;
    };
    const KeyCase cases[] = {
        {"weekdays.abbreviate", "3", "weekdays.abbreviate", "1"},
        {"weekdays.abbreviate", "2", "WEEKDAYS.ABBREVIATE", "2"},
        {"weekdays.abbreviate", "0", "weekdays.abbreviate", "0"},
        {"layout", "vertical", "layout", "VERTICAL"},
        {"LAYOUT", "Free", "Layout", "FREE"},
        {"layout", "diagonal", "layout", "FREE"},   // refused: the layout stays
        {"events.separate", "1", "events.separate", "1"},
        {"todayevents.separate", "0", "events.separate", "0"},
        {"weeknums.firstdayonly", "7", "weeknums.firstdayonly", "1"},
        {"events.margins", "1,2", "events.margins", "1,2,0,0"},
        {"days.h", "14", "days.h", "14"},
        {"exdays.showpostexdays", "0", "exdays.showpostexdays", "0"},
        {"weeknums.width", "12x", "weeknums.width", "12"},
        {"coords", "1,2,3", "coords", "1,2,3"},
        {"showmonth", "+1", "showmonth", "+1"},
        {"keeptodayinplace", "abc", "keeptodayinplace", "0"},
    };
    for (const KeyCase& c : cases)
    {
        SCOPED_TRACE(c.set);
        m_Calendar->Set(c.set, c.value);
        EXPECT_EQ(m_Calendar->Get(c.get), c.expected);
    }
    EXPECT_TRUE(log.Contains("No such layout: \"diagonal\"."));
    m_Calendar->Set("nonsense", "1");
    EXPECT_TRUE(log.Contains("Unknown field (nonsense) for item (month)."));
    // A kind's other attributes go to its one appearance.
    Look(CALENDAR_ITEM_TODAY, "day");
    m_Calendar->Set("today.element", "other");
    EXPECT_EQ(m_Calendar->Get("today.element"), "other");
}

TEST_F(MonthCalendar, SkinSettersKeepSixtyTwoCoordinatesAndEmptyItemListsChangeNothing)
{
    MakeCalendar(140, 120);
    wxArrayInt coords;
    coords.Add(5);
    coords.Add(6);
    m_Calendar->SetDayCoordinates(coords);
    EXPECT_EQ(CUtil::ParseInts(m_Calendar->Get("coords")).size(), 62u);
    CItemArray items;
    items.emplace_back(new CTestItem(&m_Skin));
    m_Calendar->SetItems(CALENDAR_ITEM_DAYS, std::move(items));
    m_Calendar->SetItems(CALENDAR_ITEM_DAYS, CItemArray());
    ASSERT_NE(m_Calendar->GetItems(CALENDAR_ITEM_DAYS), nullptr);
    EXPECT_EQ(m_Calendar->GetItems(CALENDAR_ITEM_DAYS)->size(), 1u);
    EXPECT_EQ(m_Calendar->GetItems(CALENDAR_ITEM_WEEKDAYS), nullptr);
    EXPECT_FALSE(m_Calendar->HasScheduleEvents());
    // A copy has its own sub-items and the same attributes.
    m_Calendar->Set("preshowcount", "2");
    std::unique_ptr<CItem> copy(m_Calendar->Duplicate());
    auto* calendar = dynamic_cast<CItemCalendar*>(copy.get());
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->Get("preshowcount"), "2");
    ASSERT_NE(calendar->GetItems(CALENDAR_ITEM_DAYS), nullptr);
    EXPECT_NE(calendar->GetItems(CALENDAR_ITEM_DAYS)->front().get(), m_Calendar->GetItems(CALENDAR_ITEM_DAYS)->front().get());
    EXPECT_NE(copy->GetGUID(), m_Calendar->GetGUID());
}

TEST_F(MonthCalendar, CreateRegistersTheCalendarWithTheEditors)
{
    MakeCalendar(140, 120);
    Layout();
    EXPECT_EQ(m_Context.m_EditorsCalendar, m_Calendar);
}

// ---- Drawing ------------------------------------------------------------------------------------

// "r,g,b" of an opaque pixel, each to the nearest 5 (the premultiplied bitmap loses a unit when
// it is turned back), "clear" of a transparent one.
std::string Pixel(const wxBitmap& bitmap, int x, int y)
{
    const wxImage image = bitmap.ConvertToImage();
    if (image.HasAlpha() && image.GetAlpha(x, y) == 0)
        return "clear";
    auto near = [](unsigned char c) { return std::to_string((c + 2) / 5 * 5); };
    return near(image.GetRed(x, y)) + "," + near(image.GetGreen(x, y)) + "," + near(image.GetBlue(x, y));
}

TEST_F(MonthCalendar, TodayWeekendsAndEventDaysAreDrawnWithTheirAppearances)
{
    AddEvent("UID:dentist\nSUMMARY:Dentist\nDTSTART:20250910T100000\nDTEND:20250910T110000");
    MakeCalendar(140, 120);
    Solid("day", 20, 20, 255, 255, 255);
    Solid("weekend", 20, 20, 0, 0, 255);
    Solid("today", 20, 20, 255, 0, 0);
    Solid("event", 6, 6, 0, 255, 0);
    Look(CALENDAR_ITEM_DAYS, "day", 0, SCALING_STRETCH);
    Look(CALENDAR_ITEM_WEEKENDS, "weekend", 0, SCALING_STRETCH);
    Look(CALENDAR_ITEM_TODAY, "today", 0, SCALING_STRETCH)->priority = 5;
    AppearanceItem* event = Look(CALENDAR_ITEM_EVENTS, "event", 1);
    event->align = ALIGN_BOTTOM_RIGHT;
    Layout();
    const wxBitmap drawn = DrawnBitmap();
    EXPECT_EQ(Pixel(drawn, 10, 10), "255,255,255");   // Monday 1st
    EXPECT_EQ(Pixel(drawn, 110, 10), "0,0,255");      // Saturday 6th
    EXPECT_EQ(Pixel(drawn, 10, 50), "255,0,0");       // today, Monday 15th
    // Wednesday 10th carries the event icon in its bottom-right corner.
    EXPECT_EQ(Pixel(drawn, 57, 37), "0,255,0");
    EXPECT_EQ(Pixel(drawn, 45, 25), "255,255,255");
    // October's cells stay empty.
    EXPECT_EQ(Pixel(drawn, 50, 90), "clear");
}

TEST_F(MonthCalendar, SeparateEventIconsFlowBesideEachOtherAndWrap)
{
    for (const char* uid : {"a", "b", "c"})
        AddEvent(std::string("UID:") + uid + "\nSUMMARY:" + uid + "\nDTSTART:20250903T1000" + "00\nDTEND:20250903T110000");
    MakeCalendar(168, 180);   // cells 24 x 30
    Solid("icon", 10, 10, 0, 0, 255);
    Look(CALENDAR_ITEM_EVENTS, "icon", 1);
    m_Calendar->SetSeparateEvents(true);
    Layout();
    const wxBitmap drawn = DrawnBitmap();
    // Wednesday 3rd: column 2. Icons at x 0 and 9 (right of the first), the third on a new line.
    const int x = 48;
    EXPECT_EQ(Pixel(drawn, x + 5, 5), "0,0,255");
    EXPECT_EQ(Pixel(drawn, x + 18, 5), "0,0,255");
    EXPECT_EQ(Pixel(drawn, x + 19, 5), "clear");
    EXPECT_EQ(Pixel(drawn, x + 5, 18), "0,0,255");
    EXPECT_EQ(Pixel(drawn, x + 15, 15), "clear");
}

TEST_F(MonthCalendar, CombineCalendarIconsOneDrawsAnElementOncePerCell)
{
    for (const char* uid : {"a", "b"})
        AddEvent(std::string("UID:") + uid + "\nSUMMARY:" + uid + "\nDTSTART:20250903T100000\nDTEND:20250903T110000");
    m_Windows.m_Config.CombineCalendarIcons.Set(wxString(), wxString(), 1);
    MakeCalendar(168, 180);
    Solid("icon", 10, 10, 0, 0, 255);
    Look(CALENDAR_ITEM_EVENTS, "icon", 1);
    m_Calendar->SetSeparateEvents(true);
    Layout();
    const wxBitmap drawn = DrawnBitmap();
    EXPECT_EQ(Pixel(drawn, 48 + 5, 5), "0,0,255");
    EXPECT_EQ(Pixel(drawn, 48 + 15, 5), "clear");
}

TEST_F(MonthCalendar, MissingElementsAreLoggedAndTheRestIsDrawn)
{
    MakeCalendar(140, 120);
    Solid("day", 20, 20, 255, 255, 255);
    Look(CALENDAR_ITEM_DAYS, "nowhere", 1);
    Look(CALENDAR_ITEM_DAYS, "day", 0, SCALING_STRETCH);
    Layout();
    CLogCapture log;
    const wxBitmap drawn = DrawnBitmap();
    EXPECT_TRUE(log.Contains("CItemCalendar::DrawItem(): Unable to find the element \"nowhere\""));
    EXPECT_EQ(Pixel(drawn, 10, 10), "255,255,255");
}

TEST_F(MonthCalendar, DaySubItemsAreLaidOutInEveryCell)
{
    MakeCalendar(140, 120);
    auto* mark = new CItemImage(&m_Skin, m_Window.get());
    Solid("mark", 4, 4, 255, 255, 0);
    mark->SetElement("mark");
    mark->SetX1("2");
    mark->SetY1("2");
    mark->CopyToRaw();
    CItemArray items;
    items.emplace_back(mark);
    m_Calendar->SetItems(CALENDAR_ITEM_DAYS, std::move(items));
    Layout();
    const wxBitmap drawn = DrawnBitmap();
    EXPECT_EQ(Pixel(drawn, 23, 3), "255,255,0");    // Tuesday 2nd
    EXPECT_EQ(Pixel(drawn, 3, 43), "clear");                  // today has no sub-items of its own
}

// ---- Event boxes ---------------------------------------------------------------------------------

std::vector<wxRect> BoxRects(CItemCalendar* calendar)
{
    std::vector<wxRect> rects;
    for (const auto& box : calendar->GetScheduleEvents())
        rects.push_back(box->GetItemRect());
    return rects;
}

TEST_F(MonthCalendar, AllDayEventAcrossAWeekendMakesOneBoxPerRow)
{
    AddEvent("UID:trip\nSUMMARY:Trip\nDTSTART;VALUE=DATE:20250905\nDTEND;VALUE=DATE:20250910");   // Fri to Tue
    AddEvent("UID:fri\nSUMMARY:Friday\nDTSTART;VALUE=DATE:20250919\nDTEND;VALUE=DATE:20250920");
    MakeCalendar(140, 120);
    Solid("box", 4, 4, 10, 10, 10);
    AddBoxTemplate("box");
    Layout();
    const std::vector<wxRect> rects = BoxRects(m_Calendar);
    // Trip: Friday to Sunday in the first row, Monday and Tuesday in the next; Friday alone.
    EXPECT_EQ(rects, (std::vector<wxRect>{wxRect(80, 0, 60, 20), wxRect(0, 20, 40, 20), wxRect(80, 40, 20, 20)}));
    auto* box = dynamic_cast<CItemScheduleEvent*>(m_Calendar->GetScheduleEvents().front().get());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetParent(), m_Calendar);
    EXPECT_EQ(Iso(box->GetTargetDate()), "2025-09-05");
}

TEST_F(MonthCalendar, OverlappingEventsShareTheCellInLanesUpToTheMaximumHeight)
{
    AddEvent("UID:a\nSUMMARY:A\nDTSTART:20250902T090000\nDTEND:20250902T100000");
    AddEvent("UID:b\nSUMMARY:B\nDTSTART:20250902T120000\nDTEND:20250902T130000");
    MakeCalendar(140, 360);   // cells 20 x 60
    Solid("box", 4, 4, 10, 10, 10);
    AddBoxTemplate("box");
    Layout();
    EXPECT_EQ(BoxRects(m_Calendar), (std::vector<wxRect>{wxRect(20, 0, 20, 30), wxRect(20, 30, 20, 30)}));
    m_Calendar->SetEventMaxHeight(12);
    Layout();
    EXPECT_EQ(BoxRects(m_Calendar), (std::vector<wxRect>{wxRect(20, 0, 20, 12), wxRect(20, 12, 20, 12)}));
    EXPECT_EQ(m_Calendar->GetComponentsForDay(Day(2025, 9, 2)).size(), 2u);
    EXPECT_TRUE(m_Calendar->GetComponentsForDay(Day(2025, 12, 2)).empty());
}

// ---- Month changes ------------------------------------------------------------------------

// September 2025's grid (1 September to 12 October) shows the days of October, and a month
// change lays it out for October, which shares 29 September to 12 October with it.
class MonthChange : public MonthCalendar
{
protected:
    void MakeGrid()
    {
        MakeCalendar(140, 120);
        Solid("day", 20, 20, 255, 255, 255);
        Look(CALENDAR_ITEM_DAYS, "day");
        Look(CALENDAR_ITEM_EXDAYS, "day");
    }
    void ShowMonth(int month, bool monthChangeOnly)
    {
        m_Windows.m_Month = Day(2025, month, 1);
        m_Window->SetMonthChangeOnly(monthChangeOnly);
        Layout();
        m_Window->SetMonthChangeOnly(false);
    }
    // The event boxes: the day each starts on and where it lies.
    std::vector<std::pair<std::string, wxRect>> Boxes()
    {
        std::vector<std::pair<std::string, wxRect>> boxes;
        for (const auto& item : m_Calendar->GetScheduleEvents())
            if (auto* box = dynamic_cast<CItemScheduleEvent*>(item.get()))
                boxes.emplace_back(Iso(box->GetTargetDate()), box->GetItemRect());
        return boxes;
    }
};

// A month change takes over what the grid before found for the days both show, each item with
// its occurrence on that day, though the store has since been asked about other days (a daily
// series gets a new occurrence at each): the same boxes as a new layout of the month.
TEST_F(MonthChange, KeepsTheSharedDaysWithTheirOccurrences)
{
    AddEvent("UID:stand\nSUMMARY:Stand-up\nDTSTART:20250901T090000\nDTEND:20250901T091500\nRRULE:FREQ=DAILY");
    AddEvent("UID:trip\nSUMMARY:Trip\nDTSTART;VALUE=DATE:20251003\nDTEND;VALUE=DATE:20251007");
    MakeGrid();
    Solid("box", 4, 4, 10, 10, 10);
    AddBoxTemplate("box");
    ShowMonth(9, false);
    EXPECT_EQ(m_Calendar->GetDaysAskedAtLayout(), 42u);
    ShowMonth(10, true);
    EXPECT_EQ(m_Calendar->GetDaysAskedAtLayout(), 28u);   // all but the two weeks of the grid before
    const auto changed = Boxes();
    EXPECT_EQ(m_Calendar->GetComponentsForDay(Day(2025, 10, 4)).size(), 2u);
    ShowMonth(10, false);
    EXPECT_EQ(changed, Boxes());
    EXPECT_FALSE(changed.empty());
}

// Once laid out, the calendar gathers the months before and after while the program is idle:
// a month change to either asks the store for none of its days, and shows what the store
// holds, boxes included; a change of the store since makes it ask for every day again.
TEST_F(MonthChange, GathersTheNeighbouringMonthsWhenIdle)
{
    AddEvent("UID:stand\nSUMMARY:Stand-up\nDTSTART:20250801T090000\nDTEND:20250801T091500\nRRULE:FREQ=DAILY");
    AddEvent("UID:late\nSUMMARY:Late October\nDTSTART:20251027T100000\nDTEND:20251027T110000");
    AddEvent("UID:early\nSUMMARY:Early August\nDTSTART:20250806T100000\nDTEND:20250806T110000");
    MakeGrid();
    Solid("box", 4, 4, 10, 10, 10);
    AddBoxTemplate("box");
    for (int month : {10, 8})
    {
        SCOPED_TRACE(month);
        ShowMonth(9, false);
        ASSERT_TRUE(PumpUntil([&] { return !m_Calendar->IsGatheringAhead(); }, 10000));
        ShowMonth(month, true);
        EXPECT_EQ(m_Calendar->GetDaysAskedAtLayout(), 0u);
        const auto changed = Boxes();
        ShowMonth(month, false);
        EXPECT_EQ(m_Calendar->GetDaysAskedAtLayout(), 42u);
        EXPECT_EQ(changed, Boxes());
    }
    EXPECT_EQ(m_Calendar->GetComponentsForDay(Day(2025, 8, 6)).size(), 2u);
    ShowMonth(9, false);
    ASSERT_TRUE(PumpUntil([&] { return !m_Calendar->IsGatheringAhead(); }, 10000));
    AddEvent("UID:new\nSUMMARY:New\nDTSTART:20251027T120000\nDTEND:20251027T130000");
    ShowMonth(10, true);
    EXPECT_EQ(m_Calendar->GetDaysAskedAtLayout(), 42u);
    EXPECT_EQ(m_Calendar->GetComponentsForDay(Day(2025, 10, 27)).size(), 3u);
}

// Whatever changes what the store answers between two month changes shows on the shared days.
TEST_F(MonthChange, ShowsWhatChangedInTheStoreSince)
{
    const std::string task = "UID:task\nSUMMARY:Report\nDUE:20251001T120000";
    struct Case
    {
        const char* name;
        std::function<void()> change;
        size_t before, after;   // items on 1 October
    };
    const std::vector<Case> cases = {
        {"new item", [&] { AddEvent("UID:new\nSUMMARY:New\nDTSTART:20251001T100000\nDTEND:20251001T110000"); }, 1,
         2},
        {"deleted item", [&] { ASSERT_TRUE(m_Store.DeleteComponent(wxString("first"), nullptr, true, false)); }, 1, 0},
        {"tasks shown in the month",
         [&] {
             CCalendarManager::QuerySettings settings;
             settings.showTasksInCalendar = true;
             m_Store.SetQuerySettings(settings);
         },
         1, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Store.Clear("", false);
        m_Store.SetQuerySettings(CCalendarManager::QuerySettings());
        AddEvent("UID:first\nSUMMARY:First\nDTSTART:20251001T080000\nDTEND:20251001T090000");
        AddItem("VTODO", task);
        MakeGrid();
        ShowMonth(9, false);
        EXPECT_EQ(m_Calendar->GetComponentsForDay(Day(2025, 10, 1)).size(), c.before);
        c.change();
        ShowMonth(10, true);
        EXPECT_EQ(m_Calendar->GetComponentsForDay(Day(2025, 10, 1)).size(), c.after);
    }
}

// Asks the calendar for a tooltip at every other point of its area, as pointer motion does.
void AskEverywhere(CItemCalendar& calendar)
{
    const wxRect area = calendar.GetItemRect();
    for (int y = area.GetTop(); y <= area.GetBottom(); y += 2)
        for (int x = area.GetLeft(); x <= area.GetRight(); x += 2)
            (void)calendar.GetToolTip(wxPoint(x, y));
}

// The tooltips are made only when asked for: of every day, or of every box when there are boxes.
TEST_F(MonthCalendar, TooltipsGoToTheBoxesWhenThereAreBoxesElseToTheDays)
{
    AddEvent("UID:a\nSUMMARY:A\nDTSTART:20250902T090000\nDTEND:20250902T100000");
    m_Context.m_HasTooltips = true;
    MakeCalendar(140, 120);
    Layout();
    m_Calendar->AddTooltips();
    EXPECT_TRUE(m_Context.m_TooltipAreas.empty());
    EXPECT_EQ(m_Calendar->GetUnmadeTooltipCount(), 30u);
    AskEverywhere(*m_Calendar);
    EXPECT_EQ(m_Context.m_TooltipAreas.size(), 30u);   // every September day
    ASSERT_GE(m_Context.m_TooltipCounts.size(), 2u);
    EXPECT_EQ(m_Context.m_TooltipCounts[1], 1u);
    EXPECT_EQ(m_Calendar->GetUnmadeTooltipCount(), 0u);
    m_Context.m_TooltipAreas.clear();
    Solid("box", 4, 4, 10, 10, 10);
    AddBoxTemplate("box");
    Layout();
    m_Calendar->AddTooltips();
    EXPECT_TRUE(m_Context.m_TooltipAreas.empty());
    AskEverywhere(*m_Calendar);
    EXPECT_EQ(m_Context.m_TooltipAreas, (std::vector<wxRect>{wxRect(20, 0, 20, 20)}));
}
} // namespace

namespace
{
// Two events on Wednesday 3rd whose categories draw show-always icons on one layer.
class CategoryIcons : public MonthCalendar
{
protected:
    // homeRule: the lines that make the Home event a series.
    void SetUpDay(int combine, const std::string& homeRule = "")
    {
        AddEvent("UID:w\nSUMMARY:W\nCATEGORIES:Work\nDTSTART:20250903T100000\nDTEND:20250903T110000");
        AddEvent("UID:h\nSUMMARY:H\nCATEGORIES:Home\nDTSTART:20250903T120000\nDTEND:20250903T130000" + homeRule);
        m_Windows.m_Config.CombineCalendarIcons.Set(wxString(), wxString(), combine);
        Solid("red", 10, 10, 255, 0, 0);
        Solid("green", 10, 10, 0, 255, 0);
        for (auto [name, element, priority] : {std::tuple{"Work", "red", 5}, std::tuple{"Home", "green", 7}})
        {
            auto* look = new AppearanceItem;
            look->element = element;
            look->layer = 1;
            look->priority = priority;
            look->showAlways = 1;
            m_Skin.GetCategoryAppearances().AddAppearanceItem(wxString(name), look);
        }
        MakeCalendar(168, 180);   // cells 24 x 30
        Layout();
    }
    // The colours at the first two icon places of the 3rd.
    std::string Icons()
    {
        const wxBitmap drawn = DrawnBitmap();
        return Pixel(drawn, 48 + 5, 5) + " " + Pixel(drawn, 48 + 15, 5);
    }
};

TEST_F(CategoryIcons, WithoutCombiningEveryIconFlowsInTheCell)
{
    SetUpDay(0);
    const std::string icons = Icons();
    EXPECT_NE(icons.find("255,0,0"), std::string::npos) << icons;
    EXPECT_NE(icons.find("0,255,0"), std::string::npos) << icons;
}

TEST_F(CategoryIcons, CombiningByPriorityKeepsTheHighest)
{
    SetUpDay(2);
    EXPECT_EQ(Icons(), "0,255,0 clear");
}

TEST_F(CategoryIcons, CombiningByPriorityCountsTheBonusOfASeries)
{
    // A daily series' looks get 10 where the single event's get 50: Work's 55 beats Home's 17.
    SetUpDay(2, "\nRRULE:FREQ=DAILY");
    EXPECT_EQ(Icons(), "255,0,0 clear");
}

TEST_F(CategoryIcons, CombiningThreeDropsShowAlwaysIconsAboveTheBaseLayer)
{
    SetUpDay(3);
    EXPECT_EQ(Icons(), "clear clear");
}

TEST_F(CategoryIcons, SampleDayDrawsTheCategoryLook)
{
    SetUpDay(0);
    Solid("event", 4, 4, 0, 0, 255);
    Look(CALENDAR_ITEM_EVENTS, "event", 2);
    wxImage clear(18, 16);
    clear.InitAlpha();
    memset(clear.GetAlpha(), 0, 18 * 16);
    wxBitmap sample(clear, 32);
    m_Calendar->DrawSampleDay(&sample, 5, wxSize(18, 16), "Home");
    EXPECT_EQ(Pixel(sample, 2, 2), "0,255,0");
    // The event look comes along unless the category's first look ignores the default.
    EXPECT_EQ(Pixel(sample, 11, 2), "0,0,255");
    m_Skin.GetCategoryAppearances().GetAppearances("Home")[0]->ignoreDefault = 1;
    wxBitmap again(clear, 32);
    m_Calendar->DrawSampleDay(&again, 5, wxSize(18, 16), "Home");
    EXPECT_EQ(Pixel(again, 2, 2), "0,255,0");
    EXPECT_EQ(Pixel(again, 11, 2), "clear");
}

TEST_F(MonthCalendar, VerticalStripAndFreeLayoutPlaceTheDays)
{
    MakeCalendar(40, 310);   // vertical slots 10 high
    m_Calendar->Set("layout", "VERTICAL");
    Layout();
    EXPECT_EQ(Iso(m_Calendar->HitTest(wxPoint(5, 5))), "2025-09-01");
    EXPECT_EQ(Iso(m_Calendar->HitTest(wxPoint(5, 295))), "2025-09-30");
    EXPECT_EQ(Iso(m_Calendar->HitTest(wxPoint(5, 305))), "none");
    m_Calendar->SetLayout(DAY_LAYOUT_FREE);
    m_Calendar->SetDayWidth(10);
    m_Calendar->SetDayHeight(10);
    wxArrayInt coords;
    for (int day = 0; day < 31; day++)
    {
        coords.Add(day % 2 ? 20 : 0);
        coords.Add(day * 5);
    }
    m_Calendar->SetDayCoordinates(coords);
    Layout();
    EXPECT_EQ(Iso(m_Calendar->HitTest(wxPoint(25, 7))), "2025-09-02");
    EXPECT_EQ(Iso(m_Calendar->HitTest(wxPoint(5, 2))), "2025-09-01");
}
} // namespace

namespace
{
TEST_F(MonthCalendar, TimeSubItemsShowTheirCellsDay)
{
    MakeCalendar(140, 120);
    CTestTextElement* font = Text("font");
    auto* time = new CItemTime(&m_Skin, m_Window.get());
    time->SetFormat("%d.%m.");
    time->SetElement("font");
    time->SetX1("0");
    time->SetY1("0");
    time->CopyToRaw();
    CItemArray items;
    items.emplace_back(time);
    m_Calendar->SetItems(CALENDAR_ITEM_DAYS, std::move(items));
    Layout();
    DrawnBitmap();
    std::vector<std::string> texts;
    for (const auto& drawn : font->m_Drawn)
        texts.push_back(drawn.text.ToStdString() + "@" + std::to_string(drawn.area.x) + "," +
                        std::to_string(drawn.area.y));
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], "01.09.@0,0");
    EXPECT_EQ(texts[1], "02.09.@20,0");
    // Today (the 15th) draws the today kind's sub-items, of which there are none.
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "15.09.@0,40"), texts.end());
    EXPECT_EQ(texts.size(), 29u);
}
} // namespace

// The schedule's layout: rows, labels, column widths and contents height for its settings; the
// all-day rows squeezed into their area; the boxes of items crossing midnight, very short ones
// and simultaneous ones; the box texts; the current-time line and autoscroll following the
// clock; the keys scripts use.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScheduleFixture.h"

namespace
{
struct LayoutCase
{
    const char* name;
    int startHour, endHour, duration, days, width;
    int rows, labels;
    int probedLabel;          // index of the label whose text and place are checked
    const char* labelText;
    int labelY;
    int columnWidth, contentsHeight;
};

class ScheduleLayout : public ScheduleFixture, public ::testing::WithParamInterface<LayoutCase>
{
};

TEST_P(ScheduleLayout, BuildsRowsLabelsAndColumns)
{
    const LayoutCase& c = GetParam();
    Hours(c.startHour, c.endHour);
    MakeSchedule(c.width, 400, c.days);
    m_Schedule->SetTimeDuration(c.duration);
    LayoutSchedule();
    CItemGroupScroll* grid = m_Schedule->GetGrid();
    const std::vector<CItemTime*> labels = Children<CItemTime>(grid);
    // Each row has one cell per day; the line is an image too.
    const size_t cells = Children<CItemImage>(grid).size() - Children<CItemScheduleEvent>(grid).size() - 1;
    EXPECT_EQ(int(cells), c.rows * c.days);
    EXPECT_EQ(m_Schedule->GetRowCount(), c.rows);
    ASSERT_EQ(int(labels.size()), c.labels);
    EXPECT_EQ(labels[size_t(c.probedLabel)]->GetShownTime().Format("%H:%M"), c.labelText);
    EXPECT_EQ(labels[size_t(c.probedLabel)]->GetItemRect().y, c.labelY);
    EXPECT_EQ(m_Schedule->GetWeekdaysWidth(), c.columnWidth);
    EXPECT_EQ(grid->GetGroupSize().x, c.days * c.columnWidth + 30);
    EXPECT_EQ(grid->GetGroupSize().y, std::max(c.contentsHeight, grid->GetItemRect().height));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScheduleLayout,
    ::testing::Values(
        // No label reads 24:00.
        LayoutCase{"Defaults", 0, 24, 60, 1, 200, 24, 24, 23, "23:00", 690, 170, 720},
        // One label more than rows: 18:00 stands under the last row.
        LayoutCase{"HalfHourRowsEightToSix", 8, 18, 30, 1, 200, 20, 21, 20, "18:00", 600, 170, 600},
        // The end is raised past the start: one row.
        LayoutCase{"EndBeforeStart", 23, 5, 60, 1, 200, 1, 1, 0, "23:00", 0, 170, 30},
        LayoutCase{"FortyFiveMinuteRows", 0, 24, 45, 1, 200, 32, 32, 3, "02:15", 90, 170, 960},
        LayoutCase{"AWeek", 0, 24, 60, 7, 240, 24, 24, 1, "01:00", 30, 30, 720}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

struct AllDayCase
{
    const char* name;
    int overlapping;   // all-day items all on the first day
    int areaHeight, contentsHeight;
};

class ScheduleAllDay : public ScheduleFixture, public ::testing::WithParamInterface<AllDayCase>
{
};

TEST_P(ScheduleAllDay, SqueezesTheRowsIntoTheArea)
{
    const AllDayCase& c = GetParam();
    for (int i = 0; i < c.overlapping; i++)
        AddEvent("UID:a" + std::to_string(i) + "\nSUMMARY:All " + std::to_string(i) +
                 "\nDTSTART;VALUE=DATE:20250915\nDTEND;VALUE=DATE:20250916");
    MakeSchedule(200, 400);
    LayoutSchedule();
    CItemGroupScroll* allDay = m_Schedule->GetAllDay();
    EXPECT_EQ(allDay->GetItemRect().height, c.areaHeight);
    EXPECT_EQ(allDay->GetGroupSize().y, c.contentsHeight);
    EXPECT_EQ(m_Schedule->GetGrid()->GetItemRect().y, 20 + c.areaHeight);
    EXPECT_EQ(int(Children<CItemScheduleEvent>(allDay).size()), c.overlapping);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScheduleAllDay,
                         ::testing::Values(AllDayCase{"NoneKeepsOneRow", 0, 20, 20},
                                           AllDayCase{"TwoRowsOfTen", 2, 20, 20},
                                           AllDayCase{"ThreeRowsOfTen", 3, 30, 30},
                                           AllDayCase{"SixRowsScroll", 6, 50, 60}),
                         [](const ::testing::TestParamInfo<AllDayCase>& info) { return std::string(info.param.name); });

struct BoxCase
{
    const char* name;
    std::vector<std::string> events;   // property lines of VEVENTs
    const char* boxes;                 // "day/HH:MM x,y,w,h" of the grid's boxes
};

class ScheduleBoxes : public ScheduleFixture, public ::testing::WithParamInterface<BoxCase>
{
};

TEST_P(ScheduleBoxes, PlacesTimedBoxes)
{
    for (const std::string& lines : GetParam().events)
        AddEvent(lines);
    MakeSchedule(200, 400, 2);
    LayoutSchedule();
    EXPECT_EQ(Boxes(m_Schedule->GetGrid()), GetParam().boxes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScheduleBoxes,
    ::testing::Values(
        // Each day shows its part; the first day's part ends at 23:59.
        BoxCase{"CrossingMidnight",
                {"UID:n\nSUMMARY:Night\nDTSTART:20250915T220000\nDTEND:20250916T020000"},
                "15/22:00 30,660,85,59 16/00:00 115,0,85,60"},
        // An instant gets 10 minutes; a 5-minute item the smallest length of 10 minutes.
        BoxCase{"VeryShort",
                {"UID:i\nSUMMARY:Instant\nDTSTART:20250915T090000", "UID:f\nSUMMARY:Five\nDTSTART:20250916T100000\nDTEND:20250916T100500"},
                "15/09:00 30,270,85,5 16/10:00 115,300,85,5"},
        // Simultaneous items share the column in thirds; touching ones keep the full width.
        BoxCase{"SimultaneousShareAColumn",
                {"UID:s1\nSUMMARY:A\nDTSTART:20250915T090000\nDTEND:20250915T100000",
                 "UID:s2\nSUMMARY:B\nDTSTART:20250915T090000\nDTEND:20250915T100000",
                 "UID:s3\nSUMMARY:C\nDTSTART:20250915T090000\nDTEND:20250915T100000",
                 "UID:t1\nSUMMARY:D\nDTSTART:20250916T090000\nDTEND:20250916T100000",
                 "UID:t2\nSUMMARY:E\nDTSTART:20250916T100000\nDTEND:20250916T110000"},
                "15/09:00 30,270,28,30 15/09:00 58,270,28,30 15/09:00 86,270,28,30 16/09:00 115,270,85,30 "
                "16/10:00 115,300,85,30"}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

struct TextCase
{
    const char* name;
    const char* lines;
    bool startTime, endTime;
    const char* text;
};

class ScheduleBoxText : public ScheduleFixture, public ::testing::WithParamInterface<TextCase>
{
};

TEST_P(ScheduleBoxText, WritesTimesAndSummary)
{
    const TextCase& c = GetParam();
    m_Windows.m_Config.ScheduleShowStartTime.Set(wxString(), wxString(), c.startTime);
    m_Windows.m_Config.ScheduleShowEndTime.Set(wxString(), wxString(), c.endTime);
    AddEvent(c.lines);
    MakeSchedule(200, 400);
    LayoutSchedule();
    std::vector<CItemScheduleEvent*> boxes = Children<CItemScheduleEvent>(m_Schedule->GetGrid());
    for (CItemScheduleEvent* box : Children<CItemScheduleEvent>(m_Schedule->GetAllDay()))
        boxes.push_back(box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->GetText(), wxString::FromUTF8(c.text));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScheduleBoxText,
    ::testing::Values(
        TextCase{"StartAndEnd", "UID:x\nSUMMARY:Talk\nDTSTART:20250915T090000\nDTEND:20250915T103000", true, true,
                 "9:00 - 10:30 \u2068Talk\u2069"},
        TextCase{"EndWithoutStartShowsNoTime", "UID:x\nSUMMARY:Talk\nDTSTART:20250915T090000\nDTEND:20250915T103000",
                 false, true, "\u2068Talk\u2069"},
        TextCase{"AllDayShowsNoTimes", "UID:x\nSUMMARY:Fair\nDTSTART;VALUE=DATE:20250915\nDTEND;VALUE=DATE:20250916",
                 true, true, "\u2068Fair\u2069"},
        TextCase{"DescriptionWithoutSummary",
                 "UID:x\nDESCRIPTION:"
                 "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
                 "01234567890123456789012345678901234567890123456789\nDTSTART:20250915T090000\nDTEND:20250915T100000",
                 false, false,
                 "\u20680123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456"
                 "...\u2069"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

class ScheduleClock : public ScheduleFixture
{
};

// 24 rows of 30 pixels (720), a grid 200 high, noon: 720 * 720 / 1440 - 60 = 300.
TEST_F(ScheduleClock, AutoscrollAndTheLineFollowTheClock)
{
    MakeSchedule(200, 240);
    LayoutSchedule();
    (void)DrawnBitmap(m_Schedule);
    CItemGroupScroll* grid = m_Schedule->GetGrid();
    ASSERT_EQ(grid->GetItemRect().height, 200);
    EXPECT_NEAR(grid->GetScrollOffset(), 300, 3);
    auto lineY = [&] {
        for (const auto& child : grid->GetContainedItems())
            if (child->GetID().StartsWith("schedule.currenttime."))
                return child->GetItemRect().y;
        return -1;
    };
    EXPECT_EQ(lineY(), 360);
    // Within a minute of the last update the line stays; after it, it follows the clock.
    m_Clock.SetLocal(2025, 9, 15, 12, 0, 30);
    (void)DrawnBitmap(m_Schedule);
    EXPECT_EQ(lineY(), 360);
    m_Clock.SetLocal(2025, 9, 15, 14, 0, 0);
    (void)DrawnBitmap(m_Schedule);
    EXPECT_EQ(lineY(), 420);
    EXPECT_NEAR(grid->GetScrollOffset(), 360, 3);
    // The line is drawn where it stands: red at its row of the grid's view.
    const wxImage image = DrawnBitmap(m_Schedule).ConvertToImage();
    const int viewY = 40 + 420 - grid->GetScrollOffset();
    EXPECT_GE(image.GetRed(100, viewY), 250);
    EXPECT_EQ(image.GetGreen(100, viewY), 0);
}

TEST_F(ScheduleClock, WithoutAutoscrollTheGridKeepsTheStoredPosition)
{
    m_Windows.m_Config.ScrollGroupPosition.Set(wxString(), wxString(), 120);
    MakeSchedule(200, 240);
    m_Schedule->SetAutoscroll(false);
    LayoutSchedule();
    (void)DrawnBitmap(m_Schedule);
    EXPECT_NEAR(m_Schedule->GetGrid()->GetScrollOffset(), 120, 3);
}

struct WheelCase
{
    int beyondRightEdge;
    bool scrolls;
};

class ScheduleWheel : public ScheduleFixture, public ::testing::WithParamInterface<WheelCase>
{
};

// The grid takes the wheel a few pixels right of its edge too.
TEST_P(ScheduleWheel, ScrollsTheGridNearItsRightEdge)
{
    MakeSchedule(200, 240);
    m_Schedule->SetAutoscroll(false);
    LayoutSchedule();
    (void)DrawnBitmap(m_Schedule);
    const int before = m_Schedule->GetGrid()->GetScrollOffset();
    wxMouseEvent wheel = Mouse(wxEVT_MOUSEWHEEL, 199 + GetParam().beyondRightEdge, 100, -120);
    (void)m_Schedule->OnMouseWheel(wheel);
    EXPECT_EQ(m_Schedule->GetGrid()->GetScrollOffset() != before, GetParam().scrolls);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScheduleWheel, ::testing::Values(WheelCase{0, true}, WheelCase{3, true},
                                                                 WheelCase{6, false}));

struct DoubleClickCase
{
    const char* name;
    int x, y;
    const char* opened;
    const char* time;
};

class ScheduleDoubleClick : public ScheduleFixture, public ::testing::WithParamInterface<DoubleClickCase>
{
};

TEST_P(ScheduleDoubleClick, OpensTheEditor)
{
    AddEvent("UID:box\nSUMMARY:Box\nDTSTART:20250915T090000\nDTEND:20250915T100000");
    MakeSchedule(200, 800);
    m_Schedule->SetAutoscroll(false);
    LayoutSchedule();
    wxMouseEvent click = Mouse(wxEVT_LEFT_DCLICK, GetParam().x, GetParam().y);
    (void)m_Schedule->OnLeftDoubleClick(click);
    ASSERT_EQ(m_Context.m_Opened.size(), 1u);
    EXPECT_EQ(m_Context.m_Opened[0], GetParam().opened);
    if (*GetParam().time)
    {
        EXPECT_EQ(m_Context.m_OpenedDates.at(0).Format("%H:%M"), GetParam().time);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScheduleDoubleClick,
    ::testing::Values(
        // An empty all-day cell: a new all-day event that day; an empty hour: a new event at the
        // start of its row (10:40 in hour rows gives 10:00); a box opens its own item.
        DoubleClickCase{"EmptyAllDayCell", 100, 30, "event '' 2025-09-15 allday TestSkin::Schedule", ""},
        DoubleClickCase{"EmptyHour", 100, 40 + 320, "event '' 2025-09-15 timed TestSkin::Schedule", "10:00"},
        DoubleClickCase{"ABoxOpensItsItem", 100, 40 + 285, "event 'box' - timed ", ""}),
    [](const ::testing::TestParamInfo<DoubleClickCase>& info) { return std::string(info.param.name); });

struct KeyCase
{
    const char* key;
    const char* value;   // set first unless null
    const char* read;    // what Get answers
};

class ScheduleKeys : public ScheduleFixture, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P(ScheduleKeys, ReadAndWrite)
{
    const KeyCase& c = GetParam();
    MakeSchedule(200, 240);
    if (c.value)
        m_Schedule->Set(c.key, c.value);
    EXPECT_EQ(m_Schedule->Get(c.key), c.read);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScheduleKeys,
                         ::testing::Values(KeyCase{"timearea.duration", nullptr, "60"},
                                           KeyCase{"autoscroll", nullptr, "1"},
                                           KeyCase{"daycount", "0", "1"},
                                           KeyCase{"DayCount", "abc", "1"},
                                           KeyCase{"daycount", "7", "7"},
                                           KeyCase{"ShowScrollBarAways", "1", "1"},
                                           KeyCase{"timearea.w", "0", "0"},
                                           KeyCase{"eventarea.textmargins", "1,2,3,4", "1,2,3,4"}));

// The conversions between grid pixels and times.
TEST_F(ScheduleClock, ConvertsRectanglesAndTimes)
{
    MakeSchedule(200, 400);
    LayoutSchedule();
    wxDateTime start, end;
    EXPECT_FALSE(m_Schedule->RectToStartAndEndTimes(wxRect(30 - 170, 0, 1, 1), start, end));
    ASSERT_TRUE(m_Schedule->RectToStartAndEndTimes(wxRect(40, 300, 10, 45), start, end));
    EXPECT_EQ(start.Format("%d %H:%M"), "15 10:00");
    EXPECT_EQ(end.Format("%d %H:%M"), "15 11:30");
    // 23:00 to 01:00 runs down past the last row.
    const wxRect wrapped = m_Schedule->StartAndEndTimesToRect(wxDateTime(15, wxDateTime::Sep, 2025, 23, 0),
                                                              wxDateTime(16, wxDateTime::Sep, 2025, 1, 0));
    EXPECT_EQ(wrapped, wxRect(30, 690, 170, 60));
}
} // namespace

// The schedule's pointer input: the drag step, the hot zones of a box, moving and resizing a box
// and what is written to the calendar, a Shift-drag that chooses a new event's range, a moved
// occurrence of a series, and the drags that must write nothing (Escape, no step, a read-only
// item, which is refused with the read-only warning at the press).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "ScheduleFixture.h"

namespace
{
// Floating times are written in UTC: 14:00 in Helsinki is 11:00Z.
class ScheduleInput : public ScheduleFixture
{
protected:
    // One day, hours 0 to 24 in 30-pixel rows, the grid's top at y 40, nothing scrolled.
    void Make(int days = 1)
    {
        MakeSchedule(30 + 170 * days, 800, days);
        m_Schedule->SetAutoscroll(false);
        LayoutSchedule();
    }
    static int Y(int minutes) { return 40 + minutes / 2; }
    eEventResult Press(int x, int y, bool shift = false)
    {
        wxMouseEvent e = Mouse(wxEVT_LEFT_DOWN, x, y);
        e.m_shiftDown = shift;
        return m_Schedule->OnLeftDown(e);
    }
    eEventResult MoveTo(int x, int y)
    {
        wxMouseEvent e = Mouse(wxEVT_MOTION, x, y);
        return m_Schedule->OnMouseMove(e);
    }
    eEventResult Release(int x, int y)
    {
        wxMouseEvent e = Mouse(wxEVT_LEFT_UP, x, y);
        return m_Schedule->OnLeftUp(e);
    }
    // Every item written so far, one text.
    std::string Written() const
    {
        std::string all;
        if (m_Recorder)
            for (const std::string& text : m_Recorder->m_Written)
                all += text;
        return all;
    }
    size_t Writes() const { return m_Recorder ? m_Recorder->m_Written.size() : 0; }
};

struct StepCase
{
    int rowHeight;
    double step;
};

class ScheduleStep : public ScheduleInput, public ::testing::WithParamInterface<StepCase>
{
};

TEST_P(ScheduleStep, IsHalfARowOrAWholeOne)
{
    MakeSchedule(200, 800);
    m_Schedule->SetTimeHeight(GetParam().rowHeight);
    LayoutSchedule();
    EXPECT_DOUBLE_EQ(m_Schedule->GetDragStep(), GetParam().step);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScheduleStep, ::testing::Values(StepCase{30, 15.0}, StepCase{16, 16.0}));

struct ZoneCase
{
    const char* name;
    int minutes;    // the box's length: 2 pixels a minute... half: 30 pixels an hour
    int offset;     // the press below the box's top, pixels
    eOverPlace place;
};

class ScheduleZones : public ScheduleInput, public ::testing::WithParamInterface<ZoneCase>
{
};

TEST_P(ScheduleZones, TellTheEdges)
{
    const ZoneCase& c = GetParam();
    const wxDateTime end = wxDateTime(15, wxDateTime::Sep, 2025, 9, 0) + wxTimeSpan::Minutes(c.minutes);
    AddEvent("UID:b\nSUMMARY:Box\nDTSTART:20250915T090000\nDTEND:" + end.Format("%Y%m%dT%H%M%S").ToStdString());
    Make();
    m_Schedule->SetEventMinHeight(1);
    LayoutSchedule();
    CItemScheduleEvent* box = nullptr;
    EXPECT_EQ(m_Schedule->IsOverEvent(wxPoint(100, Y(540) + c.offset), box), c.place);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScheduleZones,
                         ::testing::Values(ZoneCase{"TopEdgeMoves", 120, 5, OVER_PLACE_MOVE},
                                           ZoneCase{"BottomEdgeResizes", 120, 54, OVER_PLACE_RESIZE},
                                           ZoneCase{"MiddleIsBody", 120, 30, OVER_PLACE_BODY},
                                           ZoneCase{"TenPixelsAllMove", 20, 9, OVER_PLACE_MOVE},
                                           ZoneCase{"FifteenPixelsLowestResize", 30, 10, OVER_PLACE_RESIZE}),
                         [](const ::testing::TestParamInfo<ZoneCase>& info) { return std::string(info.param.name); });

TEST_F(ScheduleInput, ShiftDragChoosesANewEventsRange)
{
    Make();
    EXPECT_EQ(Press(100, Y(600), true), EVENT_RESULT_REDRAW);
    ASSERT_TRUE(m_Schedule->IsDragging());
    (void)MoveTo(100, Y(690));
    // The end follows the pointer one step below it.
    EXPECT_EQ(m_Schedule->GetDragStartTime().Format("%H:%M"), "10:00");
    EXPECT_EQ(m_Schedule->GetDragEndTime().Format("%H:%M"), "12:00");
    (void)Release(100, Y(690));
    ASSERT_EQ(m_Context.m_OpenedDates.size(), 1u);
    EXPECT_EQ(m_Context.m_OpenedDates[0].Format("%d %H:%M"), "15 10:00");
    EXPECT_EQ(Writes(), 0u);
}

struct DragCase
{
    const char* name;
    const char* lines;
    int pressMinutes;   // where the box is pressed, minutes of the day on the grid
    int toMinutes;      // where it is released
    const char* written;
};

class ScheduleDrag : public ScheduleInput, public ::testing::WithParamInterface<DragCase>
{
};

TEST_P(ScheduleDrag, WritesTheNewTimes)
{
    const DragCase& c = GetParam();
    AddEvent(c.lines);
    Make();
    const size_t before = Writes();
    ASSERT_EQ(Press(100, Y(c.pressMinutes)), EVENT_RESULT_REDRAW);
    (void)MoveTo(100, Y(c.toMinutes));
    EXPECT_EQ(Release(100, Y(c.toMinutes)), EVENT_RESULT_REDRAW_EVERYTHING);
    ASSERT_GT(Writes(), before);
    EXPECT_NE(Written().find(c.written), std::string::npos) << Written();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScheduleDrag,
    ::testing::Values(
        DragCase{"MoveByTheTop", "UID:m\nSUMMARY:M\nDTSTART:20250915T090000\nDTEND:20250915T100000", 545, 840,
                 "DTSTART:20250915T110000Z\r\nDTEND:20250915T120000Z"},
        // The start stays; the end follows the pointer one step below it.
        DragCase{"ResizeByTheBottom", "UID:r\nSUMMARY:R\nDTSTART:20250915T090000\nDTEND:20250915T100000", 595, 720,
                 "DTSTART:20250915T060000Z\r\nDTEND:20250915T093000Z"}),
    [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

TEST_F(ScheduleInput, MovingAnOccurrenceSplitsItFromTheSeries)
{
    AddEvent("UID:daily\nSUMMARY:Daily\nDTSTART:20250901T090000\nDTEND:20250901T100000\nRRULE:FREQ=DAILY\n"
             "X-TOSKAVELIN-CALDAV-HREF:/cal/daily.ics");
    Make();
    const size_t before = Writes();
    ASSERT_EQ(Press(100, Y(545)), EVENT_RESULT_REDRAW);
    (void)MoveTo(100, Y(840));
    (void)Release(100, Y(840));
    ASSERT_EQ(Writes(), before + 2);
    std::string series, split;
    for (size_t i = before; i < Writes(); i++)
        (m_Recorder->m_Written[i].find("UID:daily") != std::string::npos ? series : split) = m_Recorder->m_Written[i];
    // The series keeps its times and gets an exception date of the start's type (a date-time).
    EXPECT_NE(series.find("RRULE:FREQ=DAILY"), std::string::npos);
    EXPECT_NE(series.find("DTSTART:20250901T090000"), std::string::npos);
    EXPECT_NE(series.find("EXDATE:20250915T"), std::string::npos) << series;
    EXPECT_EQ(series.find("EXDATE;VALUE=DATE"), std::string::npos) << series;
    // The occurrence is an item of its own: new UID, new times, no rule, no online identifier.
    EXPECT_NE(split.find("DTSTART:20250915T110000Z"), std::string::npos) << split;
    EXPECT_EQ(split.find("RRULE"), std::string::npos);
    EXPECT_EQ(split.find("EXDATE"), std::string::npos);
    EXPECT_EQ(split.find("X-TOSKAVELIN-CALDAV-HREF"), std::string::npos);
}

struct NoWriteCase
{
    const char* name;
    const char* lines;
    bool escape;       // Escape during the drag
    int toMinutes;     // the release
    bool readOnlyCalendar;
};

class ScheduleNoWrite : public ScheduleInput, public ::testing::WithParamInterface<NoWriteCase>
{
};

TEST_P(ScheduleNoWrite, LeavesTheCalendarAsItWas)
{
    const NoWriteCase& c = GetParam();
    AddEvent(c.lines);
    if (c.readOnlyCalendar)
        Recorder()->SetReadOnly(true);
    Make();
    std::vector<wxString> shown;
    auto old = CUtil::c_ShowUserMessage;
    CUtil::c_ShowUserMessage = [&](CUtil::eUserMessage, const wxString& title, const wxString&) {
        shown.push_back(title);
        return 0;
    };
    const size_t before = Writes();
    (void)Press(100, Y(545));
    const bool refused = !m_Schedule->IsDragging();
    (void)MoveTo(100, Y(c.toMinutes));
    if (c.escape)
    {
        wxKeyEvent key(wxEVT_KEY_UP);
        key.m_keyCode = WXK_ESCAPE;
        (void)m_Schedule->OnKeyUp(key);
    }
    (void)Release(100, Y(c.toMinutes));
    CUtil::c_ShowUserMessage = old;
    EXPECT_EQ(Writes(), before);
    const bool readOnly = c.readOnlyCalendar || std::string(c.lines).find("READONLY") != std::string::npos;
    EXPECT_EQ(refused, readOnly);
    if (readOnly)
    {
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], "This is a read only event.");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScheduleNoWrite,
    ::testing::Values(
        NoWriteCase{"EscapeDuringTheDrag", "UID:e\nSUMMARY:E\nDTSTART:20250915T090000\nDTEND:20250915T100000", true,
                    840, false},
        NoWriteCase{"ReleaseWithoutAStep", "UID:s\nSUMMARY:S\nDTSTART:20250915T090000\nDTEND:20250915T100000", false,
                    545, false},
        NoWriteCase{"ReadOnlyItem",
                    "UID:ro\nSUMMARY:RO\nDTSTART:20250915T090000\nDTEND:20250915T100000\nX-TOSKAVELIN-READONLY:1",
                    false, 840, false},
        NoWriteCase{"CalendarThatCannotWrite", "UID:c\nSUMMARY:C\nDTSTART:20250915T090000\nDTEND:20250915T100000",
                    false, 840, true}),
    [](const ::testing::TestParamInfo<NoWriteCase>& info) { return std::string(info.param.name); });
} // namespace

// The day bar: its hour range from the settings, its segments (at least 10 minutes, touching ones
// kept apart), its hour labels in 12 and 24 hours, the double click's editor and proposed time,
// and the current-time marker, drawn on today only; its last drawing copied only where nothing
// it shows changed.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScheduleFixture.h"

namespace
{
class DayBarTest : public ScheduleFixture
{
protected:
    // A horizontal bar 720 pixels long (two minutes a pixel over the whole day) and 20 high.
    CItemDayBar* MakeBar()
    {
        m_Window = std::make_unique<CWindowContainer>("Bar", &m_Skin);
        m_Bar = new CItemDayBar(&m_Skin, m_Window.get());
        m_Bar->SetID("bar");
        Place(m_Bar, "0", "0", "720", "20");
        m_Size = wxSize(720, 20);
        m_Window->AddItem(m_Bar);
        return m_Bar;
    }
    void Lay() { LayOutItem(m_Bar, m_Size); }
    // The bar with a red current-time marker, laid out.
    void MakeBarWithMarker()
    {
        Solid("now", 4, 4, 255, 0, 0);
        MakeBar();
        auto* look = new AppearanceItem;
        look->element = "now";
        look->scaling = SCALING_STRETCH;
        m_Bar->GetAppearance().AddAppearanceItem(BAR_ITEM_NOW, look);
        Lay();
    }
    // "start-end x+w" of each segment in start order.
    std::string Segments()
    {
        std::string text;
        for (const auto& s : m_Bar->GetSegments())
            text += (text.empty() ? "" : " ") + std::to_string(s->start) + "-" + std::to_string(s->end) + " " +
                    std::to_string(s->rect.x) + "+" + std::to_string(s->rect.width);
        return text;
    }
    static wxMouseEvent At(int x) { return Mouse(wxEVT_LEFT_DCLICK, x, 10); }

    CItemDayBar* m_Bar = nullptr;   // owned by the window
};

struct RangeCase
{
    int start, end;
    int startMins, endMins;
};

class DayBarRange : public DayBarTest, public ::testing::WithParamInterface<RangeCase>
{
};

TEST_P(DayBarRange, TakesTheHoursFromTheSettings)
{
    Hours(GetParam().start, GetParam().end);
    MakeBar();
    Lay();
    EXPECT_EQ(m_Bar->GetStartMins(), GetParam().startMins);
    EXPECT_EQ(m_Bar->GetEndMins(), GetParam().endMins);
}

INSTANTIATE_TEST_SUITE_P(Cases, DayBarRange,
                         ::testing::Values(RangeCase{0, 24, 0, 1440}, RangeCase{8, 8, 480, 540},
                                           RangeCase{30, -5, 1380, 1440}));

struct SegmentCase
{
    const char* name;
    std::vector<std::string> events;
    const char* segments;
};

class DayBarSegments : public DayBarTest, public ::testing::WithParamInterface<SegmentCase>
{
};

TEST_P(DayBarSegments, PlacesAndSeparatesTheSegments)
{
    for (const std::string& lines : GetParam().events)
        AddEvent(lines);
    MakeBar();
    Lay();
    EXPECT_EQ(Segments(), GetParam().segments);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DayBarSegments,
    ::testing::Values(
        SegmentCase{"FiveMinutesBecomeTen", {"UID:a\nSUMMARY:A\nDTSTART:20250915T100000\nDTEND:20250915T100500"},
                    "600-610 300+5"},
        // The second begins where the first ends: one empty pixel between them.
        SegmentCase{"TouchingAreSeparated",
                    {"UID:a\nSUMMARY:A\nDTSTART:20250915T090000\nDTEND:20250915T100000",
                     "UID:b\nSUMMARY:B\nDTSTART:20250915T100000\nDTEND:20250915T110000"},
                    "540-600 270+30 600-660 301+29"},
        SegmentCase{"UntilMidnightReachesTheEnd",
                    {"UID:a\nSUMMARY:A\nDTSTART:20250915T220000\nDTEND:20250916T000000"}, "1320-1440 660+60"},
        SegmentCase{"FromTheDayBeforeStartsAtTheStart",
                    {"UID:a\nSUMMARY:A\nDTSTART:20250914T220000\nDTEND:20250915T020000"}, "0-120 0+60"}),
    [](const ::testing::TestParamInfo<SegmentCase>& info) { return std::string(info.param.name); });

TEST_F(DayBarTest, LabelsInTwelveAndTwentyFourHours)
{
    MakeBar();
    EXPECT_EQ(m_Bar->TimeText(24, true), "24");
    m_Bar->UseAMPM(true);
    EXPECT_EQ(m_Bar->TimeText(0, true), "12 AM");
    EXPECT_EQ(m_Bar->TimeText(12, true), "12 PM");
    EXPECT_EQ(m_Bar->TimeText(24, true), "12 AM");
    EXPECT_EQ(m_Bar->TimeText(15, true), "3 PM");
    // Another text element takes the hour of the day in the locale's 12-hour form.
    EXPECT_EQ(m_Bar->TimeText(15, false), "3 PM");
}

struct ClickCase
{
    int x;
    const char* opened;
    const char* time;   // of a new event, or ""
};

class DayBarDoubleClick : public DayBarTest, public ::testing::WithParamInterface<ClickCase>
{
};

TEST_P(DayBarDoubleClick, OpensTheEditor)
{
    // A task due at 08:00 shown in the calendar from 07:00, and an event from 10:00 to 11:00.
    AddItem("VTODO", "UID:task\nSUMMARY:Task\nDTSTART:20250915T070000\nDUE:20250915T080000\n"
                     "X-TOSKAVELIN-SHOWINCALENDAR:1");
    AddEvent("UID:ev\nSUMMARY:Event\nDTSTART:20250915T100000\nDTEND:20250915T110000");
    MakeBar();
    Lay();
    wxMouseEvent click = At(GetParam().x);
    (void)m_Bar->OnLeftDoubleClick(click);
    ASSERT_EQ(m_Context.m_Opened.size(), 1u);
    EXPECT_EQ(m_Context.m_Opened[0], GetParam().opened);
    if (*GetParam().time)
    {
        EXPECT_EQ(m_Context.m_OpenedDates.at(0).Format("%H:%M"), GetParam().time);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DayBarDoubleClick,
                         ::testing::Values(
                             // A task's segment opens the task editor, never the event editor.
                             ClickCase{225, "task 'task' TestSkin::Bar", ""},
                             ClickCase{315, "event 'ev' - timed TestSkin::Bar", ""},
                             // Empty places propose the nearest half hour, from 00:00 to 23:00:
                             // 14:50 gives 15:00, 23:50 gives 23:00.
                             ClickCase{445, "event '' 2025-09-15 timed TestSkin::Bar", "15:00"},
                             ClickCase{715, "event '' 2025-09-15 timed TestSkin::Bar", "23:00"}));

TEST_F(DayBarTest, DrawsTheMarkerOnTodayOnly)
{
    MakeBarWithMarker();
    // Noon: the marker fills the first half.
    wxImage today = DrawnBitmap(m_Bar).ConvertToImage();
    EXPECT_GE(today.GetRed(100, 10), 250);
    EXPECT_EQ(today.GetRed(500, 10), 0);
    m_Window->SetScheduleOffset(1);
    Lay();
    wxImage tomorrow = DrawnBitmap(m_Bar).ConvertToImage();
    EXPECT_EQ(tomorrow.GetRed(100, 10), 0);
}

// A drawing over another background, or at a later minute, is the bar's own and not a copy of
// the one before.
TEST_F(DayBarTest, DrawsAgainOverOtherPixelsAndAtAnotherMinute)
{
    MakeBarWithMarker();
    const wxImage clear = DrawnBitmap(m_Bar).ConvertToImage();
    EXPECT_EQ(clear.GetAlpha(500, 10), 0);
    wxImage blueImage(m_Size.x, m_Size.y);
    blueImage.SetRGB(wxRect(0, 0, m_Size.x, m_Size.y), 0, 0, 255);
    blueImage.InitAlpha();
    memset(blueImage.GetAlpha(), 255, size_t(m_Size.x) * size_t(m_Size.y));
    wxBitmap blue(blueImage, 32);
    (void)m_Bar->Draw(blue);
    const wxImage overBlue = blue.ConvertToImage();
    EXPECT_GE(overBlue.GetRed(100, 10), 250);
    EXPECT_EQ(overBlue.GetBlue(500, 10), 255) << "the drawing over the clear bitmap was copied";
    // Two hours later the marker reaches 14:00.
    m_Clock.SetLocal(2025, 9, 15, 14, 0);
    const wxImage later = DrawnBitmap(m_Bar).ConvertToImage();
    EXPECT_GE(later.GetRed(400, 10), 250) << "the drawing of noon was copied";
}
} // namespace

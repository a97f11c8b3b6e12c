// The timeline thumbnail: its rows of boxes, the next event and its title, the hour lines and
// the line at now, built from the store and painted by the control window in a real window.
#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>
#include <wx/image.h>

#include "ShellCommand.h"
#include "ControlWindowFixture.h"
#include "LogCapture.h"
#include "TestSkin.h"
#include "Application/Control/CustomTaskbar.h"
#include "Application/Skins/Color.h"
#include "Plugins/Common/API.h"

namespace
{
// Fixed lists of events and a store of real components drive the timeline builder, and its rows,
// title, size and pixels are checked. The plain tests call the builder directly and pass "now" in,
// with event times as minutes from today's midnight, so 540 is 9:00 and 1980 is 9:00 tomorrow. The
// fixture test instead sets the clock, fills the store, lets the control window's own builder read
// it and takes the picture back from the screen. The colours are static members shared by the
// tests here, so a test that changes them has to put them back.
CTaskBarEventList Events(std::initializer_list<TaskBarEvent> events)
{
    CTaskBarEventList list;
    for (const TaskBarEvent& event : events)
        list.push_back(std::make_unique<TaskBarEvent>(event));
    return list;
}

TaskBarEvent Event(int start, int end, const char* text = "")
{
    TaskBarEvent event;
    event.start = start;
    event.end = end;
    event.text = text;
    return event;
}

wxColour PixelOf(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// Rows are checked twice: through OrganizeEvents alone, and through Update, whose picture height
// follows from the number of rows.
TEST(CustomTaskbar, EachEventTakesTheLowestRowNoPlacedEventOverlaps)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, int>> events;
        std::vector<int> layers;
        // Height is 160 plus 120 for each row: two rows give 400 and three give 520. An empty list
        // still gives 280, so it counts as one row.
        int height;
    } cases[] = {
        {"none", {}, {}, 280},
        {"apart", {{600, 660}, {660, 720}}, {0, 0}, 280},
        {"a third overlaps only the second", {{600, 700}, {650, 760}, {700, 800}}, {0, 1, 0}, 400},
        {"three at once", {{600, 700}, {610, 690}, {620, 680}}, {0, 1, 2}, 520},
        {"a gap on the lower row is taken", {{600, 700}, {600, 900}, {750, 800}}, {0, 1, 0}, 400},
    };
    // An event that starts just as another ends does not overlap it: in the third case 700 to 800
    // goes back to row 0 beside 600 to 700, while 650 to 760 still holds row 1.
    for (const Case& c : cases)
    {
        CCustomTaskbar taskbar;
        CTaskBarEventList list;
        for (const auto& [start, end] : c.events)
            list.push_back(std::make_unique<TaskBarEvent>(Event(start, end)));
        const int layers = taskbar.OrganizeEvents(list, 0);
        EXPECT_EQ(c.height, 120 * layers + 160) << c.name;
        // An assertion that stops the test, because the loop below indexes both lists by the same
        // position.
        ASSERT_EQ(c.layers.size(), taskbar.GetEvents().size()) << c.name;
        for (size_t i = 0; i < c.layers.size(); ++i)
            EXPECT_EQ(c.layers[i], taskbar.GetEvents()[i]->layer) << c.name << " event " << i;

        // The same events are built again, since a list of unique_ptr cannot be copied and Update
        // is handed a list of its own by move.
        CTaskBarEventList again;
        for (const auto& [start, end] : c.events)
            again.push_back(std::make_unique<TaskBarEvent>(Event(start, end)));
        taskbar.Update(std::move(again), wxDateTime(21, wxDateTime::Dec, 2025, 9, 0));
        EXPECT_EQ(wxSize(1000, c.height), taskbar.GetSize()) << c.name;
        EXPECT_EQ(wxSize(1000, c.height), taskbar.GetThumbnail().GetSize()) << c.name;
    }
}

TEST(CustomTaskbar, TheNextEventIsTodaysOrInTheEveningTomorrowMorningsAndTheTitleSaysWhen)
{
    struct Case
    {
        // The title counts from this time to the start: from 7:00 to 540 (9:00) is 2 hours, and
        // from 19:00 to 1980 (9:00 tomorrow) is 5 + 9 = 14 hours.
        int hour, minute;
        const char* title;
    } cases[] = {
        {7, 0, "2 hours: Standup"},                // the earliest start not before now
        {8, 59, "1 min: Standup"},
        {9, 5, "Now: Standup"},                    // none ahead today: the one in progress
        {17, 0, "No events today"},                // tomorrow morning is not looked at yet
        {19, 0, "14 hours: Dentist"},              // from 18:00 on it is
        {23, 0, "10 hours: Dentist"},
    };
    for (const Case& c : cases)
    {
        CCustomTaskbar taskbar;
        // The last event, at 2200 or 12:40 tomorrow, must not appear in a title: in the evening
        // the earlier Dentist comes first. At 9:05, minute 545, Standup from 540 to 560 is still
        // running.
        taskbar.Update(Events({Event(540, 560, "Standup"), Event(1980, 2040, "Dentist"), Event(2200, 2300, "Late")}),
                       wxDateTime(21, wxDateTime::Dec, 2025, c.hour, c.minute));
        EXPECT_EQ(wxString(c.title), taskbar.GetTitle()) << c.hour << ":" << c.minute;
        EXPECT_TRUE(taskbar.GetThumbnail().IsOk());
    }
}

TEST(CustomTaskbar, ASkinGivesTheColoursItDefinesAndTheOthersStartAgain)
{
    // The colours are static and outlive this test, so they are saved here in the order in which
    // the end of the test reads them back.
    const wxColour saved[] = {CCustomTaskbar::bgColor, CCustomTaskbar::lineColor, CCustomTaskbar::nowColor,
                              CCustomTaskbar::eventBgColor, CCustomTaskbar::pastEventBgColor,
                              CCustomTaskbar::eventFgColor};
    CTestSkin skin;
    // The first element spells out the pair type, because a bare braced pair gives the compiler
    // nothing to deduce the list's element type from.
    for (const auto& [id, colour] : {std::pair<const char*, wxColour>{"thumbnail.bg", wxColour(1, 2, 3)},
                                     {"thumbnail.event.text", wxColour(4, 5, 6)}})
    {
        auto* defined = new CColor(id);
        defined->SetColor(colour);
        // Stopping here is harmless to the shared colours, since TakeSkinColors has not run yet;
        // the later checks are EXPECTs, so a failure there still reaches the restoring lines.
        ASSERT_TRUE(skin.AddColor(defined));
    }
    CCustomTaskbar::TakeSkinColors(&skin);
    EXPECT_EQ(wxColour(1, 2, 3), CCustomTaskbar::bgColor);
    EXPECT_EQ(wxColour(155, 155, 155), CCustomTaskbar::lineColor);
    EXPECT_EQ(wxColour(255, 255, 255), CCustomTaskbar::nowColor);
    EXPECT_EQ(wxColour(205, 205, 205), CCustomTaskbar::eventBgColor) << "a skin's boxes start grey";
    EXPECT_EQ(wxColour(105, 105, 105), CCustomTaskbar::pastEventBgColor);
    EXPECT_EQ(wxColour(4, 5, 6), CCustomTaskbar::eventFgColor);
    CCustomTaskbar::TakeSkinColors(nullptr);   // no skin: the colours stay
    EXPECT_EQ(wxColour(1, 2, 3), CCustomTaskbar::bgColor);
    CCustomTaskbar taskbar;
    // An empty list still yields a picture. The probe at x 60 lies left of the line at now, so it
    // shows the bare background in the skin's colour.
    taskbar.Update(Events({}), wxDateTime(21, wxDateTime::Dec, 2025, 9, 0));
    const wxImage picture = taskbar.GetThumbnail().ConvertToImage();
    EXPECT_EQ(wxColour(1, 2, 3), PixelOf(picture, 60, 20));
    CCustomTaskbar::bgColor = saved[0];
    CCustomTaskbar::lineColor = saved[1];
    CCustomTaskbar::nowColor = saved[2];
    CCustomTaskbar::eventBgColor = saved[3];
    CCustomTaskbar::pastEventBgColor = saved[4];
    CCustomTaskbar::eventFgColor = saved[5];
}

// A builder on the control window's store, painted by the window.
class CustomTaskbarTest : public ControlWindowFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, because the calendar is added to what the fixture prepares.
        ControlWindowFixture::SetUp();
        m_Work = AddCalendar("Work");
    }
    void Add(const std::string& lines)
    {
        // Events enter through the plugin API function, the way a plugin hands over its
        // components, and not by a direct call on the store.
        Toskavelin_AddComponent(ParseComponent("VEVENT", lines), m_Work, 0);
    }
    CCalendarHandler* m_Work = nullptr;
};

TEST_F(CustomTaskbarTest, TodaysAndTomorrowsEventsOfTheStoreArePaintedAsBoxesOnTheTimeline)
{
    // 14:40 local: the picture spans 14:10 to 18:10.
    m_Clock.SetLocal(2025, 12, 21, 14, 40);
    Add("UID:call\nSUMMARY:Call\nDTSTART:20251221T150000\nDTEND:20251221T150500");    // 5 minutes: 10 on the line
    Add("UID:review\nSUMMARY:Review\nDTSTART:20251221T150200\nDTEND:20251221T160000");
    // Only the UID differs from the review; summary, start and end are the same. Left in, it would
    // need a third row and make the picture 520 high.
    Add("UID:copy\nSUMMARY:Review\nDTSTART:20251221T150200\nDTEND:20251221T160000");
    // Spans the line at now, so one box is drawn in two colours: the past one up to 14:40 and the
    // normal one up to 14:45.
    Add("UID:morning\nSUMMARY:Began earlier\nDTSTART:20251221T133000\nDTEND:20251221T144500");
    // Lies beyond the right edge at 18:10, so it adds neither a box nor a row.
    Add("UID:tomorrow\nSUMMARY:Tomorrow\nDTSTART:20251222T090000\nDTEND:20251222T100000");
    bool success = true;
    (void)m_Store->FlushComponents(success);

    CCustomTaskbar& taskbar = m_Window->GetTaskbar();
    EXPECT_FALSE(taskbar.GetThumbnail().IsOk()) << "nothing is painted before a build";
    taskbar.Update();
    // The call starts at 15:00, 20 minutes ahead. It wins over the event already in progress,
    // which is named only when no start is ahead today.
    EXPECT_EQ("20 mins: Call", taskbar.GetTitle());
    // The copy is dropped; the call and the review overlap, the earlier one fits beside them.
    ASSERT_EQ(wxSize(1000, 400), taskbar.GetSize());

    // Shown in a real window: the control window paints the picture at its top-left corner.
    m_Window->SetClientSize(taskbar.GetSize());
    // The window is kept wholly on the screen, since a root window screenshot holds just what is
    // visible there.
    m_Window->Move(40, 40);
    m_Window->Show();
    m_Window->Refresh();
    PumpEvents(400);
    // Asked for after the events have run, as a window manager may place the window elsewhere than
    // Move requested.
    const wxPoint origin = m_Window->ClientToScreen(wxPoint(0, 0));
    CTempDir shots;
    const wxString file = shots.File("thumbnail.png");
    // The client area is cut out of a screenshot of the root window, so the pixels come from what
    // the window painted and not from the thumbnail in memory.
    const wxString command =
        wxString::Format("import -window root -crop 1000x400+%d+%d +repage %s", origin.x, origin.y, file);
    ASSERT_TRUE(ShellSucceeds(command.ToStdString(), 30));
    if (const char* keep = std::getenv("TOSKAVELIN_KEEP_SCREENSHOTS"))
        Shell("cp " + file.ToStdString() + " " + keep + "/thumbnail.png");
    m_Window->Hide();
    // Loading a PNG needs its handler, which is added only if nothing has registered one yet;
    // wxImage owns it from then on.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxImage screen;
    ASSERT_TRUE(screen.LoadFile(file, wxBITMAP_TYPE_PNG));
    // The probes below read fixed coordinates, so a picture of another size has to end the test
    // here.
    ASSERT_EQ(wxSize(1000, 400), screen.GetSize());

    // The 240 minutes from 14:10 fill 1000 pixels, about 4.17 per minute. 15:00 is 50 minutes in,
    // at x 208, and 16:00 is 110 minutes in, at x 458. The earlier event ends at 14:45, about x
    // 146, so x 140 is still inside its box.
    struct Spot
    {
        const char* what;
        int x, y;
        wxColour colour;
    } spots[] = {
        {"background", 60, 20, CCustomTaskbar::bgColor},
        {"line at now (x 125)", 125, 20, CCustomTaskbar::nowColor},
        {"hour line of 15:00 (x 208)", 208, 20, CCustomTaskbar::lineColor},
        {"hour line of 18:00 (x 958)", 958, 20, CCustomTaskbar::lineColor},
        {"the call on row 0, from 208 to 250", 229, 90, CCustomTaskbar::eventBgColor},
        {"after the call", 270, 60, CCustomTaskbar::bgColor},
        {"the review on row 1, from 216 to 458", 440, 210, CCustomTaskbar::eventBgColor},
        {"row 1 ends with the review (x 458)", 470, 170, CCustomTaskbar::bgColor},
        {"the earlier event before now, row 0", 50, 135, CCustomTaskbar::pastEventBgColor},
        {"the earlier event after now", 140, 90, CCustomTaskbar::eventBgColor},
        {"under the rows", 600, 290, CCustomTaskbar::bgColor},
    };
    for (const Spot& spot : spots)
        EXPECT_EQ(spot.colour, PixelOf(screen, spot.x, spot.y)) << spot.what;
    // The hour labels under the lines, and the text inside the review's box.
    auto drawn = [&](int x0, int x1, int y0, int y1, const wxColour& background) {
        // Counts the pixels that differ from the background in a rectangle whose right and bottom
        // ends are excluded. The background must be one plain colour, or it would count as
        // drawing.
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                count += PixelOf(screen, x, y) != background;
        return count;
    };
    // The label belongs to the hour line at x 208, which lies within the 180 to 240 searched. The
    // limit of 50 asks for visible glyphs without depending on the font.
    EXPECT_GT(drawn(180, 240, 305, 390, CCustomTaskbar::bgColor), 50) << "the label 15";
    EXPECT_EQ(0, drawn(20, 100, 305, 390, CCustomTaskbar::bgColor)) << "no hour before 15:00";
    EXPECT_GT(drawn(250, 430, 165, 210, CCustomTaskbar::eventBgColor), 50) << "the review's text";
    // The review's box begins at about x 216, so this strip is inside its left edge and must stay
    // free of text.
    EXPECT_EQ(0, drawn(220, 238, 190, 230, CCustomTaskbar::eventBgColor)) << "the text keeps off the box's edge";
}
}   // namespace

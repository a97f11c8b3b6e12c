// Dragging skinned windows with the real pointer (xdotool): snapping to another window of the
// skin, Shift switching it off, and the position the store keeps for a window that grows
// upwards.
#include <gtest/gtest.h>

#include "ContainerFixture.h"
#include "ResourcesContext.h"   // the program's resource archive, where the resize image lives

using namespace WindowTestTools;

namespace
{
class ContainerDragTest : public ContainerTest
{
protected:
    void SetUp() override
    {
        ContainerTest::SetUp();
        CWindowContainer::c_SnapKeysDown = m_SnapKeysBefore;   // the real keyboard
        Config().WindowPosition.Set("", "", POSITION_ONTOP);
        Config().FadeDuration.Set("", "", 0);
        Shell("xdotool mousemove 1 1");
        Open(m_Other, wxPoint(300, 200), wxSize(100, 80));
        Open(m_Dragged, wxPoint(600, 200), wxSize(80, 60));
        m_Context.m_Windows = {&m_Other, &m_Dragged};
    }
    void TearDown() override
    {
        Shell("xdotool keyup shift mouseup 1 mousemove 1 1");
        m_Context.m_Windows.clear();
        m_Other.HideWindow(true);
        m_Dragged.HideWindow(true);
        ContainerTest::TearDown();
    }

    void Open(CTestContainer& window, const wxPoint& place, const wxSize& size)
    {
        window.SetDefaultWindowSize(size);
        window.Add(wxRect(wxPoint(0, 0), size))->m_Colour = wxColour(40, 90, 200);
        ShowOnScreen(window, place);
    }

    // Presses 10,10 inside the dragged window, moves the pointer by (dx, dy), and releases;
    // the xdotool words in between run with the button held.
    void Drag(int dx, int dy, const std::string& whileHeld = "")
    {
        const wxPoint start = m_Dragged.GetPosition() + wxPoint(10, 10);
        Shell("xdotool mousemove " + std::to_string(start.x) + " " + std::to_string(start.y));
        PumpEvents(150);
        CClickCounter clicks(m_Dragged);
        Shell("xdotool mousedown 1");
        EXPECT_TRUE(PumpUntil([&] { return clicks.presses > 0; })) << "the press reached the window";
        if (!whileHeld.empty())
        {
            Shell("xdotool " + whileHeld);
            PumpEvents(100);
        }
        Shell("xdotool mousemove " + std::to_string(start.x + dx) + " " + std::to_string(start.y + dy));
        PumpEvents(400);
        Shell("xdotool mouseup 1");
        // The release comes after every move: once it has arrived, the window stands where the
        // last move put it.
        EXPECT_TRUE(PumpUntil([&] { return clicks.releases > 0; }));
    }

    // Counts the left presses and releases that reach the window while it lives.
    struct CClickCounter
    {
        explicit CClickCounter(wxEvtHandler& window) : m_Window(window)
        {
            window.Bind(wxEVT_LEFT_DOWN, &CClickCounter::Press, this);
            window.Bind(wxEVT_LEFT_UP, &CClickCounter::Release, this);
        }
        ~CClickCounter()
        {
            m_Window.Unbind(wxEVT_LEFT_DOWN, &CClickCounter::Press, this);
            m_Window.Unbind(wxEVT_LEFT_UP, &CClickCounter::Release, this);
        }
        void Press(wxMouseEvent& event)
        {
            ++presses;
            event.Skip();
        }
        void Release(wxMouseEvent& event)
        {
            ++releases;
            event.Skip();
        }
        wxEvtHandler& m_Window;
        int presses = 0;
        int releases = 0;
    };

    CTestContainer m_Other{"Other", &m_Skin};
    CTestContainer m_Dragged{"Dragged", &m_Skin};
};
}   // namespace

TEST_F(ContainerDragTest, SevenPixelsFromAnotherWindowLandsAdjacentTenDoNot)
{
    // The other window's right edge is column 399; the dragged window's left edge goes to 406.
    Drag(406 - 600, 0);
    EXPECT_EQ(m_Dragged.GetPosition(), wxPoint(400, 200));
    EXPECT_FALSE(m_Dragged.IsDragging());
    EXPECT_EQ(m_Manager->GetPosition("MySkin", "Dragged"), wxPoint(400, 200));

    Drag(200, 0);   // away again
    const wxPoint away = m_Dragged.GetPosition();
    Drag(409 - away.x, 200 - away.y);
    EXPECT_EQ(m_Dragged.GetPosition(), wxPoint(409, 200));
    EXPECT_EQ(m_Other.GetPosition(), wxPoint(300, 200));
}

TEST_F(ContainerDragTest, ShiftHeldWhileDraggingSwitchesSnappingOff)
{
    Drag(406 - 600, 3, "keydown shift");
    EXPECT_EQ(m_Dragged.GetPosition(), wxPoint(406, 203));
    // Shift pressed after the press leaves the other window where it was.
    EXPECT_EQ(m_Other.GetPosition(), wxPoint(300, 200));
}

TEST_F(ContainerDragTest, ShiftAtThePressMovesTheSkinsWindowsTogether)
{
    Shell("xdotool keydown shift");
    PumpEvents(100);
    Drag(-100, 150);
    EXPECT_EQ(m_Dragged.GetPosition(), wxPoint(500, 350));
    EXPECT_EQ(m_Other.GetPosition(), wxPoint(200, 350));
}

TEST_F(ContainerDragTest, TheTodayWindowDraggedWithShiftMovesAlone)
{
    m_Context.m_Today = &m_Dragged;
    Shell("xdotool keydown shift");
    PumpEvents(100);
    Drag(-100, 150);
    m_Context.m_Today = nullptr;
    EXPECT_EQ(m_Dragged.GetPosition(), wxPoint(500, 350));
    EXPECT_EQ(m_Other.GetPosition(), wxPoint(300, 200));
}

TEST_F(ContainerDragTest, AWindowThatGrowsUpwardsStoresItsBottomEdge)
{
    Config().GrowUpwards.Set("MySkin", "Dragged", true);
    Drag(0, 100 - 200);
    EXPECT_EQ(m_Dragged.GetPosition(), wxPoint(600, 100));
    EXPECT_EQ(m_Manager->GetPosition("MySkin", "Dragged"), wxPoint(600, 160));
}

TEST_F(ContainerDragTest, LockedWindowsStayWhereTheyAre)
{
    Config().LockWindows.Set("", "", true);
    Drag(30, 0);
    EXPECT_EQ(m_Dragged.GetPosition(), wxPoint(600, 200));
    Config().LockWindows.Set("", "", false);
    Drag(30, 0);
    EXPECT_EQ(m_Dragged.GetPosition(), wxPoint(630, 200));
}

TEST_F(ContainerDragTest, ResizingShowsTheResizeImageAndStoresTheNewSize)
{
    CResourcesContext resources;
    CTestContainer window("Notes", &m_Skin);
    window.SetResizeDirection(RESIZE_HORIZONTAL);
    window.SetDefaultWindowSize(wxSize(80, 60));
    window.Add(wxRect(0, 0, 80, 60))->m_Colour = wxColour(220, 30, 30);
    ShowOnScreen(window, wxPoint(300, 500));

    Shell("xdotool mousemove 377 530");   // the right strip
    PumpEvents(150);
    Shell("xdotool mousedown 1");
    ASSERT_TRUE(PumpUntil([&] { return window.IsResizing(); }));
    Shell("xdotool mousemove 417 530");
    EXPECT_TRUE(PumpUntil([&] { return window.GetSize() == wxSize(120, 60); }));
    EXPECT_EQ(window.GetSize(), wxSize(120, 60));
    ASSERT_TRUE(window.ResizeImage().IsOk());
    // The screen shows the resize image once it is drawn.
    CTempDir dir;
    wxImage during;
    (void)PumpUntil([&] {
        during = Screenshot(dir.File("resizing.png"));
        return during.IsOk() && during.GetBlue(300, 530) > during.GetRed(300, 530) + 100 &&
               during.GetBlue(418, 530) > during.GetRed(418, 530) + 100;
    }, 20000);
    if (const char* keep = wxGetenv("TOSKAVELIN_KEEP_SCREENSHOTS"))
        during.SaveFile(wxString(keep) + "/resizing.png", wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(during.IsOk());
    EXPECT_GT(during.GetBlue(300, 530), during.GetRed(300, 530) + 100);   // the resize image's edge
    EXPECT_GT(during.GetBlue(418, 530), during.GetRed(418, 530) + 100);   // up to the new right edge
    Shell("xdotool mouseup 1");
    EXPECT_TRUE(PumpUntil([&] { return !window.IsResizing(); }));
    EXPECT_EQ(m_Manager->GetSize("MySkin", "Notes"), wxSize(120, 60));
    wxImage after;
    (void)PumpUntil([&] {
        after = Screenshot(dir.File("resized.png"));
        return after.IsOk() && after.GetRed(300, 530) > 200;
    }, 20000);
    ASSERT_TRUE(after.IsOk());
    EXPECT_GT(after.GetRed(300, 530), 200);   // the items again
    window.HideWindow(true);
}

// A press on a resize strip resizes though no motion over the window came before it (a window
// shown under a resting pointer, a touch): the strip is found where the press is, not where the
// last motion was. Elsewhere, or on a strip the window does not offer, the press drags.
TEST_F(ContainerDragTest, APressWithNoMotionBeforeItFindsTheStripItIsOn)
{
    CResourcesContext resources;
    const struct
    {
        const char* where;
        eResize direction;
        wxPoint at;   // in the 80 x 60 window
        bool resizes;
    } cases[] = {
        {"right strip", RESIZE_HORIZONTAL, {77, 30}, true},
        {"bottom strip of a window that only widens", RESIZE_HORIZONTAL, {30, 57}, false},
        {"bottom strip", RESIZE_VERTICAL, {30, 57}, true},
        {"corner", RESIZE_BOTH, {77, 57}, true},
        {"middle", RESIZE_BOTH, {30, 20}, false},
    };
    for (const auto& c : cases)
    {
        CTestContainer window("Notes", &m_Skin);
        window.SetResizeDirection(c.direction);
        window.SetDefaultWindowSize(wxSize(80, 60));
        window.Add(wxRect(0, 0, 80, 60))->m_Colour = wxColour(220, 30, 30);
        ShowOnScreen(window, wxPoint(300, 500));
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.SetPosition(c.at);
        down.SetLeftDown(true);
        down.SetEventObject(&window);
        window.ProcessEvent(down);
        EXPECT_EQ(window.IsResizing(), c.resizes) << c.where;
        EXPECT_EQ(window.IsDragging(), !c.resizes) << c.where;
        wxMouseEvent up(wxEVT_LEFT_UP);
        up.SetPosition(c.at);
        up.SetEventObject(&window);
        window.ProcessEvent(up);
        EXPECT_FALSE(window.IsResizing() || window.IsDragging()) << c.where;
        window.HideWindow(true);
    }
}

TEST_F(ContainerDragTest, RealKeysSendTheirCommands)
{
    Drag(0, 0);   // a click on the window
    Shell("xdotool windowfocus --sync " + std::to_string(XidOf(m_Dragged)));
    PumpEvents(200);
    // The digit is let go before the modifier, as a hand does.
    Shell("xdotool keydown ctrl keydown 3 keyup 3 keyup ctrl");
    PumpEvents(300);
    Shell("xdotool keydown alt keydown 2 keyup 2 keyup alt");
    EXPECT_TRUE(PumpUntil([&] { return m_Context.m_Commands.size() >= 2; }));
    EXPECT_EQ(m_Context.m_Commands, (std::vector<int>{402, 501}));
}

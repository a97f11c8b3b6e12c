// Real pointer input from the X server (xdotool) on a desktop window, and its pixels on the
// screen. These tests move the shared pointer and look at the screen, so they run alone.
#include <gtest/gtest.h>
#include <wx/filename.h>

#include "TempDir.h"
#include "WindowFixture.h"

using namespace WindowTestTools;

namespace
{
const wxPoint c_Place(300, 200);
const wxSize c_Size(120, 90);

class WindowInputTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        Config().WindowPosition.Set("", "", POSITION_ONTOP);
        Config().FadeDuration.Set("", "", 0);
    }
    void TearDown() override
    {
        Shell("xdotool mousemove 1 1");   // out of the way of the tests that follow
        WindowTest::TearDown();
    }

    // An on-top window at c_Place showing the picture, with the pointer outside it.
    void Open(CTestWindow& window, const wxBitmap& picture)
    {
        Shell("xdotool mousemove 1 1");
        ASSERT_TRUE(window.Create());
        window.SetSize(c_Size);
        window.m_RealWindowSize = c_Size;
        window.Move(c_Place, true);
        window.m_Picture = picture;
        window.ShowWindow(true);
        window.SetZPosition();
        ASSERT_TRUE(WaitFor([&] {
            return Shell("xwininfo -id " + std::to_string(XidOf(window))).find("IsViewable") != std::string::npos;
        }));
        PumpEvents(300);   // let the window manager place it and stack it on top
        window.m_Events.clear();
    }

    // Moves the pointer to the window's point and runs the xdotool command there.
    void At(int x, int y, const std::string& command)
    {
        Shell("xdotool mousemove " + std::to_string(c_Place.x + x) + " " + std::to_string(c_Place.y + y));
        PumpEvents(100);
        Shell("xdotool " + command);
        PumpEvents(400);
    }
};

// The screen's pixel at a point as "r,g,b".
std::string ScreenPixel(const wxPoint& point)
{
    CTempDir dir;
    const wxImage image = Screenshot(dir.File("screen.png"));
    if (!image.IsOk())
        return "no screenshot";
    return std::to_string(image.GetRed(point.x, point.y)) + "," + std::to_string(image.GetGreen(point.x, point.y)) +
           "," + std::to_string(image.GetBlue(point.x, point.y));
}
}   // namespace

TEST_F(WindowInputTest, ClicksArriveAsToolkitEvents)
{
    struct Row
    {
        const char* command;
        std::vector<wxString> events;
    };
    const Row rows[] = {
        {"click 3", {"RIGHT_DOWN", "CONTEXT_MENU", "RIGHT_UP"}},
        {"click --repeat 2 --delay 80 1", {"LEFT_DOWN", "LEFT_UP", "LEFT_DOWN", "LEFT_DCLICK", "LEFT_UP"}},
        {"click 4", {"WHEEL"}},
        {"click 5", {"WHEEL"}},
        {"click 2", {"MIDDLE_DOWN", "MIDDLE_UP"}},
    };
    CTestWindow window("Calendar");
    Open(window, SolidBitmap(c_Size.x, c_Size.y, 0, 90, 160, 255));
    for (const Row& row : rows)
    {
        window.m_Events.clear();
        At(30, 40, row.command);
        EXPECT_EQ(window.Clicks(), row.events) << row.command;
        PumpEvents(500);   // past the double-click time before the next row
    }
}

TEST_F(WindowInputTest, ButtonFlagsPositionsAndWheelRotation)
{
    CTestWindow window("Calendar");
    Open(window, SolidBitmap(c_Size.x, c_Size.y, 0, 90, 160, 255));
    At(30, 40, "click 1");
    At(31, 41, "click 4");
    At(32, 42, "click 5");
    std::vector<wxString> expected = {"LEFT_DOWN 30,40 L", "LEFT_UP 30,40", "WHEEL 120", "WHEEL -120"};
    std::vector<wxString> seen;
    for (const wxString& e : window.m_Events)
        if (e.StartsWith("LEFT") || e.StartsWith("WHEEL"))
            seen.push_back(e);
    EXPECT_EQ(seen, expected);
    // The pointer came in from outside.
    EXPECT_NE(std::find(window.m_Events.begin(), window.m_Events.end(), "ENTER"), window.m_Events.end());
}

TEST_F(WindowInputTest, RegionShapeLetsClicksThroughBelowTheThreshold)
{
    Config().TransparencyType.Set("", "", TRANSPARENCY_REGION);
    CTestWindow window("Calendar");
    // Left half alpha 63, right half alpha 64 (premultiplied, so the colour is at most the alpha).
    Open(window, MakeBitmap(c_Size.x, c_Size.y, [](int x, int, unsigned char* p) {
        p[0] = p[1] = p[2] = 60;
        p[3] = x < 60 ? 63 : 64;
    }));
    At(20, 40, "click 1");
    EXPECT_TRUE(window.Clicks().empty()) << "alpha 63 is outside the shape";
    At(100, 40, "click 1");
    EXPECT_EQ(window.Clicks(), (std::vector<wxString>{"LEFT_DOWN", "LEFT_UP"})) << "alpha 64 is inside";
}

TEST_F(WindowInputTest, PremultipliedBytesReachTheScreenAsTheyAre)
{
    // Without a compositor the X server shows an alpha window's bytes directly: a colour that
    // was premultiplied a second time would come out darker.
    GdkScreen* screen = gdk_screen_get_default();
    if (gdk_screen_is_composited(screen) || !gdk_screen_get_rgba_visual(screen))
        GTEST_SKIP() << "needs an alpha visual without a compositor";
    CTestWindow window("Calendar");
    Open(window, SolidBitmap(c_Size.x, c_Size.y, 100, 50, 20, 128));
    EXPECT_EQ(ScreenPixel(c_Place + wxPoint(60, 45)), "100,50,20");
}

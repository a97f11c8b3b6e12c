// Real pointer input from the X server (xdotool) on a desktop window, and its pixels on the
// screen. These tests move the shared pointer and look at the screen, so they run alone.
#include <atomic>
#include <thread>

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/menu.h>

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
        ASSERT_TRUE(PumpUntil([&] {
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
// The drag source's data: two files and a web address.
void OfferUris(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer)
{
    static const gchar* uris[] = {"file:///tmp/My%20Skin.zip", "http://example.com/a.ics", "file:///tmp/b%C3%A4.ics",
                                  nullptr};
    gtk_selection_data_set_uris(data, const_cast<gchar**>(uris));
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
        // The third click of a triple click is a plain click.
        {"click --repeat 3 --delay 80 1",
         {"LEFT_DOWN", "LEFT_UP", "LEFT_DOWN", "LEFT_DCLICK", "LEFT_UP", "LEFT_DOWN", "LEFT_UP"}},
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
    // Left half a valid premultiplied colour; right half a red above its alpha, which
    // premultiplied data cannot hold and which is capped at the alpha.
    CTestWindow window("Calendar");
    Open(window, MakeBitmap(c_Size.x, c_Size.y, [](int x, int, unsigned char* p) {
        p[0] = x < 60 ? 100 : 200;
        p[1] = 50;
        p[2] = 20;
        p[3] = 128;
    }));
    EXPECT_EQ(ScreenPixel(c_Place + wxPoint(30, 45)), "100,50,20");
    EXPECT_EQ(ScreenPixel(c_Place + wxPoint(90, 45)), "128,50,20");
}

TEST_F(WindowInputTest, FilesDroppedOnTheWindowReachTheInstaller)
{
    CTestWindow window("Calendar");
    Open(window, SolidBitmap(c_Size.x, c_Size.y, 0, 90, 160, 255));

    // A drag source of our own beside the window, offering a URI list.
    GtkWidget* source = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_decorated(GTK_WINDOW(source), FALSE);
    gtk_widget_set_size_request(source, 80, 60);
    gtk_window_move(GTK_WINDOW(source), 600, 200);
    static GtkTargetEntry uriList = {const_cast<gchar*>("text/uri-list"), 0, 0};
    gtk_drag_source_set(source, GDK_BUTTON1_MASK, &uriList, 1, GDK_ACTION_COPY);
    g_signal_connect(source, "drag-data-get", G_CALLBACK(OfferUris), nullptr);
    gtk_widget_show(source);
    ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(source) != FALSE; }));
    PumpEvents(300);

    // The pointer drags from the source onto the window while the toolkit runs.
    const std::string target = std::to_string(c_Place.x + 60) + " " + std::to_string(c_Place.y + 45);
    std::atomic<bool> done{false};
    std::thread drag([&] {
        Shell("xdotool mousemove 640 230 sleep 0.3 mousedown 1 sleep 0.3 mousemove 650 235 sleep 0.3 "
              "mousemove 620 240 sleep 0.3 mousemove 500 240 sleep 0.3 mousemove " + target + " sleep 0.5 mousemove " +
              target + " sleep 0.5 mouseup 1", 20);
        done = true;
    });
    PumpUntil([&] { return done.load(); }, 20000);
    drag.join();
    EXPECT_TRUE(PumpUntil([&] { return m_Context.m_Installed.size() >= 2; }));
    EXPECT_EQ(m_Context.m_Installed, (std::vector<wxString>{"/tmp/My Skin.zip", wxString::FromUTF8("/tmp/bä.ics")}));
    gtk_widget_destroy(source);
}

TEST_F(WindowInputTest, MenusOpenThroughTheControlWindowAtTheWindowsPoint)
{
    // The control window is a hidden frame far off the screen, as the application's is.
    wxFrame control(nullptr, wxID_ANY, "control", wxPoint(-10000, -10000), wxSize(1, 1), wxFRAME_NO_TASKBAR);
    m_Context.m_Control = &control;
    CTestWindow window("Calendar");
    Open(window, SolidBitmap(c_Size.x, c_Size.y, 0, 90, 160, 255));
    Shell("xdotool mousemove " + std::to_string(c_Place.x + 10) + " " + std::to_string(c_Place.y + 20));

    wxMenu menu;
    menu.Append(1, "Entry");
    wxPoint at(-1, -1);
    control.Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent&) {
        GtkWidget* popup = gtk_widget_get_toplevel(menu.m_menu);
        PumpUntil([&] { return gtk_widget_get_mapped(popup) != FALSE; });
        if (GdkWindow* gdkWindow = gtk_widget_get_window(popup))
            gdk_window_get_origin(gdkWindow, &at.x, &at.y);
    });
    std::thread closer([] {
        wxMilliSleep(1500);
        Shell("xdotool key Escape");
    });
    window.PopupMenu(&menu, 10, 20);   // returns when the menu closes
    closer.join();
    m_Context.m_Control = nullptr;
    EXPECT_NEAR(at.x, c_Place.x + 10, 4);
    EXPECT_NEAR(at.y, c_Place.y + 20, 4);
}

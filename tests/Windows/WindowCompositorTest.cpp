// Per-pixel alpha on a composited desktop: a window drawn from a round, half-transparent bitmap
// shows the coloured root through its transparent corners and blends over it inside. Starts
// xcompmgr when no compositor runs, and colours the root, so it runs on a screen of its own,
// where no other test's window covers the pixels it looks at.
// TOSKAVELIN_TEST_HOLD_MS keeps the window on the screen that long at the end (for a picture).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filename.h>

#include "TempDir.h"
#include "WindowFixture.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

using namespace WindowTestTools;

namespace
{
class CompositorTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        m_Display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
        ColourRoot(0x0000ff);
        GdkScreen* screen = gdk_screen_get_default();
        if (!gdk_screen_is_composited(screen))
        {
            m_Compositor = fork();
            if (m_Compositor == 0)
            {
                execlp("timeout", "timeout", "120", "xcompmgr", static_cast<char*>(nullptr));
                _exit(127);
            }
        }
        if (!PumpUntil([&] { return gdk_screen_is_composited(screen) != FALSE; }, 5000))
            GTEST_SKIP() << "no compositor (is xcompmgr installed?)";
    }

    void TearDown() override
    {
        if (m_Compositor > 0)
        {
            kill(m_Compositor, SIGTERM);
            waitpid(m_Compositor, nullptr, 0);
        }
        // The default root background again, without our colour.
        Window root = DefaultRootWindow(m_Display);
        XDeleteProperty(m_Display, root, XInternAtom(m_Display, "_XROOTPMAP_ID", False));
        XSetWindowBackgroundPixmap(m_Display, root, None);
        XClearWindow(m_Display, root);
        if (m_RootPixmap)
            XFreePixmap(m_Display, m_RootPixmap);
        XSync(m_Display, False);
        WindowTest::TearDown();
    }

    // A root of one colour (0xRRGGBB), for the compositor (its root pixmap) and the server.
    void ColourRoot(unsigned long rgb)
    {
        Window root = DefaultRootWindow(m_Display);
        const int screen = DefaultScreen(m_Display);
        m_RootPixmap = XCreatePixmap(m_Display, root, 8, 8, DefaultDepth(m_Display, screen));
        GC gc = XCreateGC(m_Display, m_RootPixmap, 0, nullptr);
        XSetForeground(m_Display, gc, rgb);
        XFillRectangle(m_Display, m_RootPixmap, gc, 0, 0, 8, 8);
        XFreeGC(m_Display, gc);
        XChangeProperty(m_Display, root, XInternAtom(m_Display, "_XROOTPMAP_ID", False), XA_PIXMAP, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(&m_RootPixmap), 1);
        XSetWindowBackgroundPixmap(m_Display, root, m_RootPixmap);
        XClearWindow(m_Display, root);
        XSync(m_Display, False);
    }

    Display* m_Display = nullptr;
    Pixmap m_RootPixmap = 0;
    pid_t m_Compositor = 0;
};

struct Rgb
{
    int r, g, b;
};

::testing::AssertionResult Near(const wxImage& image, int x, int y, Rgb expected)
{
    const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
    if (std::abs(r - expected.r) <= 3 && std::abs(g - expected.g) <= 3 && std::abs(b - expected.b) <= 3)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << r << "," << g << "," << b;
}
}   // namespace

TEST_F(CompositorTest, AShapedHalfTransparentWindowOverTheColouredRoot)
{
    Config().WindowPosition.Set("", "", POSITION_ONTOP);
    Config().FadeDuration.Set("", "", 0);
    const wxPoint place(400, 300);
    CTestWindow window("Calendar");
    ASSERT_TRUE(window.Create());
    window.SetSize(wxSize(160, 160));
    window.Move(place, true);
    // A disc of half-transparent red (premultiplied: 128 of 255 red at alpha 128) with an
    // opaque white core; transparent outside the disc.
    window.m_Picture = MakeBitmap(160, 160, [](int x, int y, unsigned char* p) {
        const int dx = x - 80, dy = y - 80, d2 = dx * dx + dy * dy;
        if (d2 < 15 * 15)
            p[0] = p[1] = p[2] = p[3] = 255;
        else if (d2 < 70 * 70)
        {
            p[0] = 128;
            p[1] = p[2] = 0;
            p[3] = 128;
        }
        else
            p[0] = p[1] = p[2] = p[3] = 0;
    });
    window.ShowWindow(true);
    window.SetZPosition();

    // The compositor draws what it is shown some time later, on a busy machine seconds later:
    // the screen is taken again until every spot shows its colour.
    CTempDir dir;
    const auto shows = [&](const std::vector<std::pair<wxPoint, Rgb>>& spots) -> ::testing::AssertionResult {
        ::testing::AssertionResult result = ::testing::AssertionFailure() << "no screenshot";
        (void)PumpUntil([&] {
            const wxImage screen = Screenshot(dir.File("screen.png"));
            if (!screen.IsOk())
                return false;
            result = ::testing::AssertionSuccess();
            for (const auto& spot : spots)
                if (::testing::AssertionResult near = Near(screen, spot.first.x, spot.first.y, spot.second); !near)
                    result = near;
            return static_cast<bool>(result);
        }, 30000);
        return result;
    };
    const wxPoint corner = place + wxPoint(3, 3), ring = place + wxPoint(80, 30), core = place + wxPoint(80, 80);
    EXPECT_TRUE(shows({{{50, 50}, {0, 0, 255}},      // the root
                       {corner, {0, 0, 255}},        // a transparent corner
                       {ring, {128, 0, 127}},        // red half over blue
                       {core, {255, 255, 255}}}));   // the opaque core

    // The window's opacity at half: the white core blends over the blue root too.
    window.SetAlpha(128, true);
    EXPECT_TRUE(shows({{core, {128, 128, 255}}, {corner, {0, 0, 255}}}));
    window.SetAlpha(255, true);

    if (const char* hold = std::getenv("TOSKAVELIN_TEST_HOLD_MS"))
        PumpEvents(std::atoi(hold));
}

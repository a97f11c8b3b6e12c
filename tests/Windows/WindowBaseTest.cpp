// The desktop window base: showing, hiding and fades on the program's clock, pointer fades,
// the transparency modes, the delayed redraw, cursors and held buttons.
#include <chrono>

#include <gtest/gtest.h>
#include <wx/rawbmp.h>

#include "LogCapture.h"
#include "TestClock.h"
#include "TestSkin.h"
#include "WindowFixture.h"

using namespace WindowTestTools;

namespace
{
// Drives windows by hand: a test moves the program's clock, then calls a timer or pointer handler
// directly and looks at the members the window exposes. Real timers run only while events are
// pumped, so the outcome depends on the clock and not on the speed of the machine.
class WindowBaseTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        m_Skin = std::make_unique<CTestSkin>("Test Skin");
    }

    // A created, laid-out window far from the pointer, at a place of its own, not shown.
    std::unique_ptr<CTestWindow> MakeWindow(const wxString& id, int x = 700)
    {
        // Window size, unscaled size and picture are all 40 by 30, so nothing is scaled at the
        // normal setting. Tests with several windows pass different x values.
        auto window = std::make_unique<CTestWindow>(id, m_Skin.get());
        EXPECT_TRUE(window->Create());
        window->SetSize(wxSize(40, 30));
        window->m_RealWindowSize = wxSize(40, 30);
        window->Move(wxPoint(x, 700), true);
        window->m_Picture = SolidBitmap(40, 30, 0, 0, 200, 255);
        return window;
    }

    // Fires the fade timer's handler once, as its next tick would.
    static void Tick(CTestWindow& window)
    {
        // Only the event is made up; the handler works out its progress from the program's clock.
        // A test therefore moves the clock first, and one tick is enough to reach the state for
        // that moment.
        wxTimerEvent tick(window.m_FadeTimer);
        window.OnFadeTimer(tick);
    }

    // Stores the value for the window named Calendar of this skin alone. A test sets opacities
    // before it makes the window, which holds its own copy in m_TransparencyNormal.
    void SetWindowSetting(CConfigSetting<int>& setting, int value) { setting.Set("Test Skin", "Calendar", value); }

    CTestClock m_Clock;
    std::unique_ptr<CSkin> m_Skin;
};

// Gives red, green, blue and alpha as the converted image holds them, so premultiplied colours
// stay premultiplied. An image without an alpha channel counts as opaque.
std::vector<unsigned char> PixelOf(const wxBitmap& bitmap, int x, int y)
{
    const wxImage image = bitmap.ConvertToImage();
    return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y),
            image.HasAlpha() ? image.GetAlpha(x, y) : static_cast<unsigned char>(255)};
}
}   // namespace

TEST_F(WindowBaseTest, SettingsAreTheWindowsOwn)
{
    // Empty names set the general value. List has none of its own and gets 180, while the value
    // stored for Calendar wins there with 90.
    Config().TransparencyNormal.Set("", "", 180);
    SetWindowSetting(Config().TransparencyNormal, 90);
    SetWindowSetting(Config().WindowPosition, 7);   // not a stacking position
    CTestWindow calendar("Calendar", m_Skin.get());
    CTestWindow list("List", m_Skin.get());
    EXPECT_EQ(calendar.m_TransparencyNormal, 90);
    EXPECT_EQ(list.m_TransparencyNormal, 180);
    EXPECT_EQ(calendar.GetSkinName(), "Test Skin");
    // A window made without a skin must answer with an empty name and not reach through a null
    // skin.
    EXPECT_EQ(CTestWindow("Alone").GetSkinName(), "");
    EXPECT_EQ(calendar.GetWindowState(), WINDOW_STATE_HIDDEN);
    EXPECT_EQ(calendar.GetCurrentAlpha(), 0);
}

TEST_F(WindowBaseTest, FadeInFollowsTheClock)
{
    SetWindowSetting(Config().TransparencyNormal, 200);
    auto window = MakeWindow("Calendar");
    // Showing makes the window visible in state at once, but its opacity starts at 0 and rises
    // with the ticks.
    window->ShowWindow(false);
    EXPECT_TRUE(window->IsShown());
    EXPECT_EQ(window->GetWindowState(), WINDOW_STATE_VISIBLE);
    EXPECT_TRUE(window->m_FadeTimer.IsRunning());
    EXPECT_EQ(window->GetCurrentAlpha(), 0);
    EXPECT_EQ(window->m_Redraws, 1);

    struct Step
    {
        int elapsed;
        int alpha;
    };
    // Truncated toward zero: at 100 ms the exact 40 is 39.99... in double precision.
    for (const Step& step : {Step{0, 0}, Step{100, 39}, Step{250, 100}, Step{499, 199}, Step{500, 200}})
    {
        // Set to an absolute moment counted from the start of the fade, so errors of earlier steps
        // cannot add up. The fade takes 500 ms: at 250 ms 200 * 0.5 gives 100, and at 499 ms 199.6
        // is cut to 199.
        m_Clock.SetMillis(1766318400000LL + step.elapsed);
        Tick(*window);
        EXPECT_EQ(window->GetCurrentAlpha(), step.alpha) << step.elapsed << " ms";
        // The toolkit takes opacity from 0 to 1, so the full value of 200 reaches it as 200 / 255,
        // about 0.78.
        EXPECT_DOUBLE_EQ(gtk_widget_get_opacity(window->GetImpl().GetGtkWindow()), step.alpha / 255.0);
    }
    EXPECT_FALSE(window->m_FadeTimer.IsRunning());
    EXPECT_EQ(window->GetWindowState(), WINDOW_STATE_VISIBLE);
}

TEST_F(WindowBaseTest, TheRealTimerTicksOnTheProgramsClock)
{
    SetWindowSetting(Config().TransparencyNormal, 200);
    auto window = MakeWindow("Calendar");
    window->ShowWindow(false);
    // The clock then stands still. If ticks added a step each instead of asking the clock, the
    // opacity would pass 100 while events are pumped.
    m_Clock.AdvanceMillis(250);
    PumpEvents(60);   // several real ticks, all at the same moment of the program's clock
    EXPECT_EQ(window->GetCurrentAlpha(), 100);
    EXPECT_TRUE(window->m_FadeTimer.IsRunning());
}

TEST_F(WindowBaseTest, FadeOutDuringFadeInStartsWhereItWasAndHidesAtTheEnd)
{
    SetWindowSetting(Config().TransparencyNormal, 200);
    auto window = MakeWindow("Calendar");
    window->ShowWindow(false);
    m_Clock.AdvanceMillis(250);
    Tick(*window);
    ASSERT_EQ(window->GetCurrentAlpha(), 100);

    // Started after the window is shown, so it holds only what hiding it logs.
    CLogCapture log;
    window->HideWindow(false);
    log.Flush();
    EXPECT_TRUE(log.Contains("DEBUG: Window Calendar will be hidden after the fade"));
    // The fade out begins at the 100 reached so far. Starting at the normal 200 would make the
    // window flash brighter before it goes.
    EXPECT_EQ(window->m_SourceAlpha, 100);
    EXPECT_EQ(window->m_TargetAlpha, 0);
    EXPECT_EQ(window->GetWindowState(), WINDOW_STATE_VISIBLE);   // until the fade ends
    m_Clock.AdvanceMillis(250);
    Tick(*window);
    EXPECT_EQ(window->GetCurrentAlpha(), 50);   // half of a full duration
    EXPECT_TRUE(window->IsShown());
    m_Clock.AdvanceMillis(250);
    Tick(*window);
    // 500 ms after the hide began the opacity is 0, and only this tick takes the window off the
    // screen and changes its state.
    EXPECT_EQ(window->GetCurrentAlpha(), 0);
    EXPECT_EQ(window->GetWindowState(), WINDOW_STATE_HIDDEN);
    EXPECT_FALSE(window->IsShown());
    EXPECT_FALSE(window->m_FadeTimer.IsRunning());
}

TEST_F(WindowBaseTest, ShowingAndHidingWithoutAFade)
{
    // Region mode never fades.
    SetWindowSetting(Config().TransparencyType, TRANSPARENCY_REGION);
    SetWindowSetting(Config().TransparencyNormal, 150);
    auto window = MakeWindow("Calendar");
    CLogCapture log;
    window->ShowWindow(false);
    log.Flush();
    EXPECT_TRUE(log.Contains("DEBUG: Window Calendar shown (700, 700, 40, 30)"));
    // The normal opacity is there without any tick, since no fade leads up to it.
    EXPECT_EQ(window->GetCurrentAlpha(), 150);
    EXPECT_FALSE(window->m_FadeTimer.IsRunning());

    // Shown with the normal opacity already: only shown, raised and redrawn.
    log.Clear();
    window->ShowWindow(true);
    log.Flush();
    // The redraw count still goes from 1 to 2, so a repeated call refreshes the picture without
    // reporting a new showing.
    EXPECT_EQ(log.Count("shown"), 0);
    EXPECT_EQ(window->m_Redraws, 2);

    window->HideWindow(false);
    log.Flush();
    EXPECT_TRUE(log.Contains("DEBUG: Window Calendar hidden"));
    EXPECT_FALSE(window->IsShown());
    EXPECT_EQ(window->GetWindowState(), WINDOW_STATE_HIDDEN);

    // Hidden in state and on the screen: nothing to do.
    log.Clear();
    window->HideWindow(false);
    log.Flush();
    EXPECT_EQ(log.Count("Window Calendar"), 0);
}

TEST_F(WindowBaseTest, HidingASmartlyHiddenWindowIsImmediateEvenWithFading)
{
    auto window = MakeWindow("Calendar");
    window->ShowWindow(false);
    // Set by hand while the native window is still on screen and its fade-in is running.
    // HideWindow must go by the state, end that fade and take the window down at once.
    window->SetWindowState(WINDOW_STATE_SMARTLY_HIDDEN);
    CLogCapture log;
    window->HideWindow(false);
    log.Flush();
    EXPECT_TRUE(log.Contains("DEBUG: Window Calendar hidden (was already though...)"));
    EXPECT_FALSE(window->IsShown());
    EXPECT_FALSE(window->m_FadeTimer.IsRunning());
    EXPECT_EQ(window->GetWindowState(), WINDOW_STATE_HIDDEN);

    // Hiding at once touches neither the state's timers nor anything else.
    window->ShowWindow(false);
    // True asks for hiding at once, so the window is gone without a tick although fading is on.
    window->HideWindow(true);
    EXPECT_FALSE(window->IsShown());
    EXPECT_EQ(window->GetWindowState(), WINDOW_STATE_HIDDEN);
}

TEST_F(WindowBaseTest, PointerFades)
{
    struct Row
    {
        const char* name;
        int normal, mouseOver, delay;
        bool modifier;
        bool fadeStarts;
        int target;
        int startDelay;
    };
    // A delay of 0 still goes through the start timer, with an interval of 1. A mouse-over opacity
    // of 0 is raised to 1, because 0 is the target of a hide and the window must stay shown. The
    // zeros in the last two rows are not checked.
    const Row rows[] = {
        {"towards the mouse-over opacity", 255, 120, 0, false, true, 120, 1},
        {"after the configured delay", 255, 120, 300, false, true, 120, 300},
        {"an opacity of 0 stops at 1", 255, 0, 0, false, true, 1, 1},
        {"equal opacities start nothing", 200, 200, 0, false, false, 0, 0},
        {"a held modifier starts nothing", 255, 120, 0, true, false, 0, 0},
    };
    for (const Row& row : rows)
    {
        SetWindowSetting(Config().TransparencyNormal, row.normal);
        SetWindowSetting(Config().TransparencyMouseOver, row.mouseOver);
        SetWindowSetting(Config().FadeDelay, row.delay);
        auto window = MakeWindow("Calendar");
        window->ShowWindow(false);
        // Longer than the 500 ms fade, so one tick brings the window to its normal opacity and
        // ends the fade-in.
        m_Clock.AdvanceMillis(600);
        Tick(*window);   // the fade-in is over
        ASSERT_EQ(window->GetCurrentAlpha(), row.normal) << row.name;

        wxMouseEvent enter(wxEVT_ENTER_WINDOW);
        // Shift stands for the modifier keys here.
        enter.SetShiftDown(row.modifier);
        window->OnMouseEnter(enter);
        EXPECT_EQ(window->m_FadeStartTimer.IsRunning(), row.fadeStarts) << row.name;
        if (!row.fadeStarts)
            continue;
        EXPECT_EQ(window->m_FadeStartTimer.GetInterval(), row.startDelay) << row.name;
        EXPECT_EQ(window->m_TargetAlpha, row.target) << row.name;
        wxTimerEvent start(window->m_FadeStartTimer);
        // Called directly, so even the row with a delay of 300 does not wait in real time. The
        // fade counts from the clock's present moment and is complete 500 ms later.
        window->OnFadeStartTimer(start);
        m_Clock.AdvanceMillis(500);
        Tick(*window);
        EXPECT_EQ(window->GetCurrentAlpha(), row.target) << row.name;
        EXPECT_TRUE(window->IsShown()) << row.name;
        EXPECT_EQ(window->GetWindowState(), WINDOW_STATE_VISIBLE) << row.name;

        // And back when the pointer goes.
        wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
        window->OnMouseLeave(leave);
        // Leaving aims at the normal opacity again; after the opacity of 0 in the third row that
        // is from 1 back to 255.
        EXPECT_EQ(window->m_TargetAlpha, row.normal) << row.name;
    }
}

TEST_F(WindowBaseTest, ThePointerNeverStopsAHide)
{
    // The alarm window after Dismiss: the pointer that pressed it crosses it as the window
    // fades out. The hide goes on at its pace; the next showing fades with the pointer again.
    enum class When
    {
        EntersDuringTheHide,
        LeavesDuringTheHide,
        EnteredBeforeTheHide,   // its pointer fade still waiting for the delay
    };
    const struct Row
    {
        const char* name;
        When when;
    } rows[] = {
        {"the pointer comes in", When::EntersDuringTheHide},
        {"the pointer goes", When::LeavesDuringTheHide},
        {"a pointer fade was waiting", When::EnteredBeforeTheHide},
    };
    SetWindowSetting(Config().TransparencyNormal, 200);
    SetWindowSetting(Config().TransparencyMouseOver, 100);
    SetWindowSetting(Config().FadeDelay, 300);
    for (const Row& row : rows)
    {
        auto window = MakeWindow("Calendar");
        window->ShowWindow(false);
        m_Clock.AdvanceMillis(600);
        Tick(*window);
        ASSERT_EQ(window->GetCurrentAlpha(), 200) << row.name;
        wxMouseEvent enter(wxEVT_ENTER_WINDOW), leave(wxEVT_LEAVE_WINDOW);
        // Only the start timer is running at this point, with 300 ms to wait, so the hide begins
        // while a pointer fade is pending.
        if (row.when == When::EnteredBeforeTheHide)
            window->OnMouseEnter(enter);

        window->HideWindow(false);
        m_Clock.AdvanceMillis(100);
        Tick(*window);
        // 200 falling to 0 over 500 ms has lost 40 after 100 ms.
        EXPECT_EQ(window->GetCurrentAlpha(), 160) << row.name;
        if (row.when == When::EntersDuringTheHide)
            window->OnMouseEnter(enter);
        else if (row.when == When::LeavesDuringTheHide)
            window->OnMouseLeave(leave);
        // Whatever pointer fade was asked for gets its start now.
        wxTimerEvent start(window->m_FadeStartTimer);
        // Called in each row, even if no start is pending. If it took over the running fade, the
        // target would become 100 or 200 and the window would stay on screen.
        window->OnFadeStartTimer(start);
        // 100 + 400 ms is exactly the length of the hide, so a fade restarted by the pointer would
        // not have reached 0 yet.
        m_Clock.AdvanceMillis(400);
        Tick(*window);
        EXPECT_EQ(window->GetCurrentAlpha(), 0) << row.name;
        EXPECT_FALSE(window->IsShown()) << row.name;
        EXPECT_EQ(window->GetWindowState(), WINDOW_STATE_HIDDEN) << row.name;
        EXPECT_FALSE(window->m_FadeTimer.IsRunning()) << row.name;

        // Whatever holds pointer fades back during a hide must end with it: the same window, shown
        // again, has to aim at the mouse-over opacity of 100.
        window->ShowWindow(false);
        m_Clock.AdvanceMillis(600);
        Tick(*window);
        window->OnMouseEnter(enter);
        EXPECT_TRUE(window->m_FadeStartTimer.IsRunning()) << row.name;
        EXPECT_EQ(window->m_TargetAlpha, 100) << row.name;
    }
}

TEST_F(WindowBaseTest, APreparedFadeRunsOnlyForAVisibleWindow)
{
    SetWindowSetting(Config().TransparencyMouseOver, 100);
    auto window = MakeWindow("Calendar");
    window->ShowWindow(false);
    window->HideWindow(true);
    // The window is already hidden when the fade is prepared. The start handler has to look at the
    // state, or the timer would run for a window nobody sees.
    window->StartFade(false);
    wxTimerEvent start(window->m_FadeStartTimer);
    window->OnFadeStartTimer(start);
    EXPECT_FALSE(window->m_FadeTimer.IsRunning());
}

TEST_F(WindowBaseTest, FadingEveryWindowOfTheSkinTogether)
{
    // Set under the general names, because the windows here have different names and
    // SetWindowSetting reaches only Calendar.
    Config().TransparencyApplyToAll.Set("", "", true);
    Config().TransparencyMouseOver.Set("", "", 100);
    auto first = MakeWindow("Calendar", 600);
    auto second = MakeWindow("List", 650);
    auto today = MakeWindow("Today", 750);
    auto hidden = MakeWindow("Hidden", 800);
    for (CTestWindow* window : {first.get(), second.get(), today.get()})
        window->ShowWindow(false);
    // The today window is handed to the context apart from the list, so a skin-wide fade has to
    // reach both. The hidden window is in the list to show that it is left out.
    m_Context.m_Windows = {first.get(), second.get(), hidden.get()};
    m_Context.m_Today = today.get();

    wxMouseEvent enter(wxEVT_ENTER_WINDOW);
    first->OnMouseEnter(enter);
    for (CTestWindow* window : {first.get(), second.get(), today.get()})
    {
        EXPECT_TRUE(window->m_FadeStartTimer.IsRunning()) << window->GetID();
        EXPECT_EQ(window->m_TargetAlpha, 100) << window->GetID();
        // Stopped so that the next check, that nothing runs, cannot see the timer of this round.
        window->m_FadeStartTimer.Stop();
    }
    EXPECT_FALSE(hidden->m_FadeStartTimer.IsRunning());

    // Leaving for another shown window of the skin (it lies under the pointer) fades nothing.
    const wxPoint pointer = wxGetMousePosition();
    // Only the stored position changes, not the native window. The pointer then lies 5 pixels
    // inside a window of 40 by 30, wherever it really is on the screen.
    second->m_WindowPos = pointer - wxPoint(5, 5);
    wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
    first->OnMouseLeave(leave);
    for (CTestWindow* window : {first.get(), second.get(), today.get()})
        EXPECT_FALSE(window->m_FadeStartTimer.IsRunning()) << window->GetID();

    // Leaving to the desktop fades every shown one back.
    second->m_WindowPos = pointer + wxPoint(100, 100);
    first->OnMouseLeave(leave);
    for (CTestWindow* window : {first.get(), second.get(), today.get()})
    {
        EXPECT_TRUE(window->m_FadeStartTimer.IsRunning()) << window->GetID();
        // 255 is the normal opacity, as no other was set.
        EXPECT_EQ(window->m_TargetAlpha, 255) << window->GetID();
    }
    EXPECT_FALSE(hidden->m_FadeStartTimer.IsRunning());
}

TEST_F(WindowBaseTest, NativeModeShowsTheBitmapAsItIsWithTheCurrentOpacity)
{
    SetWindowSetting(Config().TransparencyNormal, 128);
    SetWindowSetting(Config().FadeDuration, 0);   // no fade: the opacity applies with the picture
    auto window = MakeWindow("Calendar");
    window->m_Picture = SolidBitmap(40, 30, 10, 20, 30, 40);
    window->ShowWindow(false);
    // The picture's own alpha of 40 is passed on untouched; the window's opacity of 128 is applied
    // by the toolkit and not mixed into the pixels.
    EXPECT_TRUE(window->m_Shown.IsSameAs(window->m_Picture));   // scale 100: the same bitmap
    EXPECT_DOUBLE_EQ(gtk_widget_get_opacity(window->GetImpl().GetGtkWindow()), 128 / 255.0);
}

TEST_F(WindowBaseTest, ScaledWindowsScaleTheContents)
{
    SetWindowSetting(Config().WindowScale, 200);
    auto window = MakeWindow("Calendar");
    // The window on screen is 40 by 30 while its contents are laid out in 20 by 15, which is what
    // a scale of 200 means.
    window->SetSize(wxSize(40, 30));
    window->m_RealWindowSize = wxSize(20, 15);
    // Left half red, right half half-transparent green (premultiplied).
    wxBitmap image = MakeBitmap(20, 15, [](int x, int, unsigned char* p) {
        if (x < 10)
        {
            p[0] = 255;
            p[1] = p[2] = 0;
            p[3] = 255;
        }
        else
        {
            p[0] = p[2] = 0;
            p[1] = 100;
            p[3] = 100;
        }
    });
    const wxBitmap scaled = window->CreateScaledBitmap(image, nullptr);
    ASSERT_EQ(scaled.GetSize(), wxSize(40, 30));
    // Both samples lie well away from the colour border at x = 20, so smoothing there cannot
    // change them. (5, 5) comes from the red half and (35, 25) from the green one.
    EXPECT_EQ(PixelOf(scaled, 5, 5), (std::vector<unsigned char>{255, 0, 0, 255}));
    // Colour and alpha are still equal at 100, so scaling kept the premultiplied form. Multiplying
    // by alpha once more would darken the green to about 39.
    EXPECT_EQ(PixelOf(scaled, 35, 25), (std::vector<unsigned char>{0, 100, 0, 100}));
}

TEST_F(WindowBaseTest, RegionModeCutsTheShapeAtTheThreshold)
{
    SetWindowSetting(Config().TransparencyType, TRANSPARENCY_REGION);
    SetWindowSetting(Config().TransparencyNormal, 150);
    auto window = MakeWindow("Calendar");
    // A pixel belongs to the shape from this alpha on: 64 is in and 63 is out, which columns 0 and
    // 1 test on either side of the limit.
    EXPECT_EQ(window->GetThreshold(), 64);
    // Column 0 alpha 63, column 1 alpha 64, the rest opaque.
    window->m_Picture = MakeBitmap(40, 30, [](int x, int, unsigned char* p) { p[3] = x == 0 ? 63 : (x == 1 ? 64 : 255); });
    window->ShowWindow(false);
    // The opacity stays full in region mode, whatever the normal opacity.
    EXPECT_DOUBLE_EQ(gtk_widget_get_opacity(window->GetImpl().GetGtkWindow()), 1.0);

    // The shape the X server holds, for drawing and for input.
    ASSERT_TRUE(PumpUntil([&] { return XidOf(*window) != 0; }));
    // Both shapes are checked, since a pixel that is cut away should neither be drawn nor catch
    // the pointer.
    for (int kind : {ShapeBounding, ShapeInput})
    {
        std::vector<wxRect> rects;
        // The server may take the new shape a little later, so it is asked until column 0 is out.
        // The checks after this use the rectangles of the last answer.
        EXPECT_TRUE(PumpUntil([&] {
            rects = ShapeRectangles(*window, kind);
            return !Inside(rects, 0, 10);   // alpha 63
        })) << kind;
        EXPECT_TRUE(Inside(rects, 1, 10)) << kind;   // alpha 64
        EXPECT_TRUE(Inside(rects, 39, 29)) << kind;
    }

    // Native mode clears the shape again.
    SetWindowSetting(Config().TransparencyType, TRANSPARENCY_NATIVE);
    // The type is changed on a living window and must take effect with the next redraw. Otherwise
    // column 0 would stay cut off.
    window->RedrawWindow(true, false);
    EXPECT_TRUE(PumpUntil([&] { return Inside(ShapeRectangles(*window, ShapeBounding), 0, 10); }));
}

TEST_F(WindowBaseTest, CopyModeBlendsOverTheDesktopCopiedOnce)
{
    SetWindowSetting(Config().TransparencyType, TRANSPARENCY_COPY);
    auto window = MakeWindow("Calendar");
    // Half-transparent red, premultiplied.
    window->m_Picture = SolidBitmap(40, 30, 100, 0, 0, 128);
    CLogCapture log;
    // Two redraws, but one copy in the log: the second must use the kept background. Copying again
    // could take the window's own picture into the background.
    window->RedrawContents(true);
    window->RedrawContents(true);
    log.Flush();
    EXPECT_EQ(log.Count("CWindowBase::SetTransparency() Background copied (700, 700, 40, 30)"), 1);
    ASSERT_TRUE(window->m_Background.IsOk());

    // Each pixel is the picture over the copied desktop, opaque.
    const wxImage desktop = window->m_Background.ConvertToImage();
    const std::vector<unsigned char> shown = PixelOf(window->m_Shown, 7, 9);
    // The picture is premultiplied, so its red of 100 is added whole and the desktop is weighted
    // by 255 - 128 = 127. A desktop red of 200 gives (25400 + 127) / 255 = 100, together 200. The
    // other 127 is for rounding.
    const int expectedRed = 100 + (desktop.GetRed(7, 9) * 127 + 127) / 255;
    EXPECT_NEAR(shown[0], std::min(255, expectedRed), 1);
    EXPECT_NEAR(shown[2], (desktop.GetBlue(7, 9) * 127 + 127) / 255, 1);
    EXPECT_EQ(shown[3], 255);
    // The copy itself stays as it was taken.
    EXPECT_EQ(window->m_Background.ConvertToImage().GetRed(7, 9), desktop.GetRed(7, 9));

    // A redraw that asks for a new background copies again.
    log.Clear();
    window->RedrawWindow(true, true);
    log.Flush();
    EXPECT_EQ(log.Count("Background copied"), 1);
}

TEST_F(WindowBaseTest, DelayedRedrawHidesDrawsAndShowsWhenItMay)
{
    struct Row
    {
        const char* name;
        bool visibleSetting;
        eWindowState state;
        bool shownAfter;
    };
    const Row rows[] = {
        {"a visible window comes back", true, WINDOW_STATE_VISIBLE, true},
        {"WindowVisible off stays hidden", false, WINDOW_STATE_VISIBLE, false},
        {"smartly hidden stays hidden", true, WINDOW_STATE_SMARTLY_HIDDEN, false},
    };
    SetWindowSetting(Config().TransparencyType, TRANSPARENCY_COPY);
    // Keeps the pause between hiding and drawing short, so each row ends soon.
    Config().CopyTransparencySleepTime = 10;
    for (const Row& row : rows)
    {
        Config().WindowVisible.Set("Test Skin", "Calendar", row.visibleSetting);
        auto window = MakeWindow("Calendar");
        // Shown natively and not through ShowWindow, so neither a state nor a fade gets in the way
        // and the row's state can be set by hand.
        window->Show(true);
        window->SetWindowState(row.state);
        bool hiddenOnSecondStep = false;
        // A handler bound later runs before the window's own, so at step 2 it sees the window as
        // step 1 left it. Skip passes the event on; without it the window would not draw or come
        // back.
        window->Bind(wxEVT_DELAYED_REDRAW, [&](wxCommandEvent& e) {
            if (e.GetInt() == 2)
                hiddenOnSecondStep = !window->IsShown();
            e.Skip();
        });
        CLogCapture log;
        // Must be on the heap: QueueEvent takes ownership and deletes the event after it has been
        // handled.
        wxCommandEvent* first = new wxCommandEvent(wxEVT_DELAYED_REDRAW, 0);
        first->SetInt(1);
        window->QueueEvent(first);
        // The contents are drawn in step 2, so this count shows that the whole sequence has run.
        // The window may be shown again only after that, with the new picture.
        EXPECT_TRUE(PumpUntil([&] { return window->m_ContentRedraws == 1; })) << row.name;
        log.Flush();
        EXPECT_TRUE(hiddenOnSecondStep) << row.name;
        EXPECT_TRUE(log.Contains("DEBUG: Window Calendar hidden for delayed redraw.")) << row.name;
        EXPECT_TRUE(log.Contains("DEBUG: OnDelayedRedraw(2) : Calendar")) << row.name;
        EXPECT_EQ(window->IsShown(), row.shownAfter) << row.name;
        EXPECT_TRUE(window->m_Shown.IsOk()) << row.name;
    }
}

TEST_F(WindowBaseTest, CursorRequestsOfOnePointerPass)
{
    auto window = MakeWindow("Calendar");
    window->ShowWindow(false);
    // GTK gives a widget its GDK window only when it is realised, so this comes after ShowWindow.
    GdkWindow* gdkWindow = gtk_widget_get_window(window->GetImpl().GetGtkWindow());

    window->SetCursor(wxCURSOR_HAND, false);
    // Several requests can come in during one pass of the pointer. If a plain arrow counted as
    // much as a hand, the last one to ask would win.
    window->SetCursor(wxCURSOR_ARROW, false);   // an unforced arrow does not replace the hand
    EXPECT_EQ(window->GetRequestedCursor(), wxCURSOR_HAND);
    window->ApplyCursor();
    ASSERT_NE(gdk_window_get_cursor(gdkWindow), nullptr);
    EXPECT_EQ(gdk_cursor_get_cursor_type(gdk_window_get_cursor(gdkWindow)), GDK_HAND2);
    // Applying also resets the request to the arrow, so the hand does not stay when nobody asks
    // for it in the next pass.
    EXPECT_EQ(window->GetRequestedCursor(), wxCURSOR_ARROW);

    window->SetCursor(wxCURSOR_HAND, false);
    window->SetCursor(wxCURSOR_ARROW, true);   // a forced one does
    EXPECT_EQ(window->GetRequestedCursor(), wxCURSOR_ARROW);
}

TEST_F(WindowBaseTest, AHeldButtonRunsItsActionOnce)
{
    auto window = MakeWindow("Calendar");
    // The timer is given the address of this action, so it lives until the end of the test.
    Action hold;
    hold.function = "OnHold";
    // The hold timer runs in real time, so it is measured with the steady clock and not with the
    // program's clock.
    const auto start = std::chrono::steady_clock::now();
    window->StartMouseHoldTimer(&hold);
    ASSERT_TRUE(PumpUntil([&] { return !m_Context.m_Executed.empty(); }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500)) << "not before 500 ms";
    EXPECT_EQ(m_Context.m_Executed, std::vector<wxString>{"OnHold"});
    // Longer than the hold time, so a timer that repeats would run the action a second time here.
    PumpEvents(600);
    EXPECT_EQ(m_Context.m_Executed.size(), 1u);

    // Released in time: nothing runs.
    window->StartMouseHoldTimer(&hold);
    window->StopMouseHoldTimer();
    PumpEvents(600);
    EXPECT_EQ(m_Context.m_Executed.size(), 1u);
}

TEST_F(WindowBaseTest, ClickThroughEndsWhenThePointerIsOutside)
{
    SetWindowSetting(Config().TransparencyMouseOver, 100);
    Config().ClickThrough.Set("Test Skin", "Calendar", true);
    auto window = MakeWindow("Calendar");   // far from the pointer
    window->ShowWindow(false);
    CLogCapture log;
    wxMouseEvent enter(wxEVT_ENTER_WINDOW);
    // The event claims that the pointer came in although it is really elsewhere, which is just
    // what the click-through timer has to find out.
    window->OnMouseEnter(enter);
    EXPECT_TRUE(window->m_ClickThroughTimer.IsRunning());
    // The enter has started a pointer fade of its own. With that stopped, a running start timer
    // further down can come only from a leave.
    window->m_FadeStartTimer.Stop();
    // While click-through runs, a leave changes nothing; the timer sees the pointer is out.
    wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
    window->OnMouseLeave(leave);
    EXPECT_FALSE(window->m_FadeStartTimer.IsRunning());
    wxTimerEvent tick(window->m_ClickThroughTimer);
    // While clicks pass through, the window can't rely on leave events, so this handler compares
    // the pointer with the window. Finding it outside, it stops itself and runs the leave that was
    // held back.
    window->OnClickThroughTimer(tick);
    log.Flush();
    EXPECT_FALSE(window->m_ClickThroughTimer.IsRunning());
    EXPECT_TRUE(log.Contains("DEBUG: Mouse inside -> Enable click through & start timer"));
    EXPECT_TRUE(log.Contains("DEBUG: Mouse outside -> disable click through"));
    EXPECT_TRUE(window->m_FadeStartTimer.IsRunning());   // the leave it ran
    EXPECT_EQ(window->m_TargetAlpha, 255);

    // Without the setting, or outside native mode, there is no click-through.
    Config().ClickThrough.Set("Test Skin", "Calendar", false);
    auto plain = MakeWindow("Calendar");
    plain->OnMouseEnter(enter);
    EXPECT_FALSE(plain->m_ClickThroughTimer.IsRunning());
}

TEST_F(WindowBaseTest, TheSecondlyCheckDeliversAMissedLeave)
{
    auto window = MakeWindow("Calendar");   // far from the pointer
    window->ShowWindow(false);
    GdkEvent* event = gdk_event_new(GDK_ENTER_NOTIFY);
    // gdk_event_free drops a reference to the event's window, so one is added here. Without it the
    // live window would lose a reference it still needs.
    event->crossing.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window->GetImpl().GetGtkWindow())));
    event->crossing.time = 4242;
    gboolean handled = FALSE;
    // The toolkit's own enter handling runs and notes the pointer as inside, while the real
    // pointer stays far away, so no leave event will follow by itself.
    g_signal_emit_by_name(window->GetImpl().GetGtkWindow(), "enter-notify-event", event, &handled);
    gdk_event_free(event);
    // Forgets the enter, so that only what the checks deliver is compared.
    window->m_Events.clear();
    wxTimerEvent tick(window->m_MousePosTimer);
    window->OnMousePositionTimer(tick);
    // The second check must stay silent: a leave is delivered once, not again each time the
    // pointer is found outside.
    window->OnMousePositionTimer(tick);
    EXPECT_EQ(window->m_Events, std::vector<wxString>{"LEAVE"});
}

TEST_F(WindowBaseTest, GeometryOfTheNativeWindow)
{
    auto window = MakeWindow("Calendar");
    window->ShowWindow(false);
    EXPECT_TRUE(PumpUntil([&] { return window->ClientToScreen(wxPoint(0, 0)) == wxPoint(700, 700); }))
        << window->ClientToScreen(wxPoint(0, 0)).x;
    // The window manager may still settle the frame after the first answer: both conversions
    // are asked until they agree with the position.
    EXPECT_TRUE(PumpUntil([&] {
        return window->ClientToScreen(wxPoint(3, 4)) == wxPoint(703, 704) &&
               window->ScreenToClient(wxPoint(703, 704)) == wxPoint(3, 4);
    })) << window->ScreenToClient(wxPoint(703, 704)).x;
    EXPECT_EQ(window->GetRect(), wxRect(700, 700, 40, 30));

    window->Centre(wxHORIZONTAL);
    const wxSize screen = wxGetDisplaySize();
    // Centring in one direction changes x alone; y stays at 700.
    EXPECT_EQ(window->GetPosition(), wxPoint((screen.x - 40) / 2, 700));
    window->Centre(wxBOTH);
    EXPECT_EQ(window->GetPosition(), wxPoint((screen.x - 40) / 2, (screen.y - 30) / 2));
    // The position is known at once, but the move events come later and there may be several. Only
    // the last one has to match the final place.
    EXPECT_TRUE(PumpUntil([&] { return !window->m_Moves.empty() && window->m_Moves.back() == window->GetPosition(); }));
}

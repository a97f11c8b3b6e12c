// A skinned window's layout, its timed redraws measured on the program's clock, the cost of a
// redraw on the native window, smart hiding, copy mode and the tooltip questions.
#include <gtest/gtest.h>

#include "ContainerFixture.h"
#include "LogCapture.h"

using namespace WindowTestTools;

// The size is settled in skin pixels first and scaled last. A missing side (-1) is taken from the
// items, as in 10 + 100 = 110 and 10 + 50 = 60. A stored size counts only in the directions the
// window may be resized in, and a minimum lifts a side that is too small. Scaling truncates: 100 *
// 33 / 100 is 33 and 200 * 33 / 100 is 66.
TEST_F(ContainerTest, LayoutSizesTheWindowFromSkinStoreMinimumItemsAndScale)
{
    struct Row
    {
        const char* name;
        wxSize defaultSize;
        eResize resize;
        wxSize stored;   // -1: nothing stored
        wxSize minimum;
        int scale;
        std::vector<wxRect> items;
        // `real` is in skin pixels and does not change with the scale; `native` is the size on the
        // screen. At scale 150 they are 200 x 100 and 300 x 150.
        wxSize real;
        wxSize native;
    } rows[] = {
        {"no size: the items' right and bottom edges", {-1, -1}, RESIZE_NONE, {-1, -1}, {0, 0}, 100,
         {{10, 10, 100, 50}}, {110, 60}, {110, 60}},
        {"a given height stays however far the items reach", {-1, 100}, RESIZE_NONE, {-1, -1}, {0, 0}, 100,
         {{0, 0, 50, 150}}, {50, 100}, {50, 100}},
        {"scale 150", {200, 100}, RESIZE_NONE, {-1, -1}, {0, 0}, 150, {{0, 0, 10, 10}}, {200, 100}, {300, 150}},
        {"scale 33 truncates", {200, 100}, RESIZE_NONE, {-1, -1}, {0, 0}, 33, {{0, 0, 10, 10}}, {200, 100}, {66, 33}},
        {"horizontal resize takes the stored width only", {200, 100}, RESIZE_HORIZONTAL, {300, 400}, {0, 0}, 100,
         {{0, 0, 10, 10}}, {300, 100}, {300, 100}},
        {"both directions take the stored size", {200, 100}, RESIZE_BOTH, {300, 400}, {0, 0}, 100, {{0, 0, 10, 10}},
         {300, 400}, {300, 400}},
        {"not resizable ignores the stored size", {200, 100}, RESIZE_NONE, {300, 400}, {0, 0}, 100, {{0, 0, 10, 10}},
         {200, 100}, {200, 100}},
        {"a minimum raises a given width", {100, 50}, RESIZE_NONE, {-1, -1}, {150, 0}, 100, {{0, 0, 10, 10}},
         {150, 50}, {150, 50}},
        {"a minimum raises a missing width", {-1, 50}, RESIZE_NONE, {-1, -1}, {150, 0}, 100, {{0, 0, 10, 10}},
         {150, 50}, {150, 50}},
    };
    for (const Row& row : rows)
    {
        // Scale and stored size are kept under skin and id, so an id per row stops one row's
        // values from reaching the next. Both are set before `Initialize`, whose layout makes use
        // of them.
        const wxString id = wxString::Format("W%i", static_cast<int>(&row - rows));
        Config().WindowScale.Set("MySkin", id, row.scale);
        if (row.stored.x != -1)
            m_Manager->SetSize("MySkin", id, row.stored);
        CTestContainer window(id, &m_Skin);
        window.SetDefaultWindowSize(row.defaultSize);
        window.SetMinimumWindowSize(row.minimum);
        window.SetResizeDirection(row.resize);
        for (const wxRect& rect : row.items)
            window.Add(rect);
        ASSERT_TRUE(window.Initialize(false)) << row.name;
        EXPECT_EQ(window.m_RealWindowSize, row.real) << row.name;
        EXPECT_EQ(window.GetSize(), row.native) << row.name;
        EXPECT_TRUE(window.m_Timer.IsRunning()) << row.name;
    }
}

// Items far taller or wider than the screen (a list of thousands of rows) never make a window, nor a
// picture drawn for it, larger than the screen, at any window scale.
TEST_F(ContainerTest, NoWindowNorItsPictureIsLargerThanTheScreen)
{
    // The limit is asked for instead of written down, so the test holds on a display of any size.
    // The check below it stops the test on a tiny or missing screen, where the comparisons would
    // say little.
    const wxSize screen = CWindowBase::GetScreenLimit();
    ASSERT_GT(screen.x, 100);
    // The first three rows reach the limit through the items and the last through the given size,
    // which scale 150 would make 4500 x 3000. The second row has scale 200, so skin pixels have to
    // be held to half the screen's size.
    struct Row
    {
        wxRect item;
        wxSize defaultSize;
        int scale;
    } rows[] = {
        {{0, 0, 200, 60000}, {-1, -1}, 100},
        {{0, 0, 200, 60000}, {-1, -1}, 200},
        {{0, 0, 90000, 100}, {-1, -1}, 100},
        {{0, 0, 10, 10}, {3000, 2000}, 150},
    };
    for (const Row& row : rows)
    {
        const wxString id = wxString::Format("W%i", static_cast<int>(&row - rows));
        Config().WindowScale.Set("MySkin", id, row.scale);
        CTestContainer window(id, &m_Skin);
        window.SetDefaultWindowSize(row.defaultSize);
        CProbeItem* item = window.Add(row.item);
        ShowOnScreen(window, wxPoint(0, 0));
        EXPECT_LE(window.GetSize().x, screen.x) << id;
        EXPECT_LE(window.GetSize().y, screen.y) << id;
        EXPECT_LE(window.m_RealWindowSize.x * row.scale / 100, screen.x) << id;
        EXPECT_LE(window.m_RealWindowSize.y * row.scale / 100, screen.y) << id;
        // The window is on the screen by now, so the redraw really draws, and the probe notes the
        // size of the bitmap it was given. That size is in skin pixels and is scaled before it is
        // compared with the screen.
        window.RedrawWindow(true, false);
        EXPECT_LE(item->m_BitmapSize.x * row.scale / 100, screen.x) << id;
        EXPECT_LE(item->m_BitmapSize.y * row.scale / 100, screen.y) << id;
        // xwininfo asks the X server, so the native window itself is measured and not only what
        // the program believes its size to be.
        const std::string geometry = Shell("xwininfo -id " + std::to_string(XidOf(window)));
        EXPECT_NE(geometry.find("Width: " + std::to_string(window.GetSize().x)), std::string::npos) << geometry;
        EXPECT_NE(geometry.find("Height: " + std::to_string(window.GetSize().y)), std::string::npos) << geometry;
    }
}

// The items would give this window a size of 20 x 20, but a resize needs a given width and height
// to work from, so each missing side gets its own warning. The warnings do not stop the window:
// `Initialize` still succeeds.
TEST_F(ContainerTest, ResizableWindowWithoutWidthOrHeightIsWarnedAbout)
{
    CLogCapture log;
    CTestContainer window("Notes", &m_Skin);
    window.SetDefaultWindowSize(wxSize(-1, -1));
    window.SetResizeDirection(RESIZE_BOTH);
    window.Add(wxRect(0, 0, 20, 20));
    ASSERT_TRUE(window.Initialize(false));
    // The log is flushed before it is searched, so that lines still on their way are found.
    log.Flush();
    EXPECT_TRUE(log.Contains("The window Notes does not have width. Resizing will not work.")) << log.All();
    EXPECT_TRUE(log.Contains("The window Notes does not have height. Resizing will not work.")) << log.All();
    EXPECT_TRUE(log.Contains("Update rate for window Notes set to 0")) << log.All();
}

// A skin rate other than -1 decides alone, even 0 against an item's 30000. With -1 the smallest
// positive item rate is taken: -1 and 0 are passed over, so {-1, 0, 30000, 60000} gives 30000. If
// nothing positive is left, the rate is 0.
TEST_F(ContainerTest, UpdateRateComesFromTheSkinOrTheFinestItem)
{
    struct Row
    {
        int skinRate;
        std::vector<int> itemRates;
        int expected;
    } rows[] = {
        {-1, {-1, 0, 30000, 60000}, 30000},
        {5000, {-1, 0, 30000, 60000}, 5000},
        {0, {30000}, 0},
        {-1, {-1, 0}, 0},
    };
    for (const Row& row : rows)
    {
        CTestContainer window("Calendar", &m_Skin);
        window.SetDefaultWindowSize(wxSize(100, 100));
        window.SetUpdateRate(row.skinRate);
        for (int rate : row.itemRates)
            window.Add(wxRect(0, 0, 10, 10), rate);
        ASSERT_TRUE(window.Initialize(false));
        EXPECT_EQ(window.GetUpdateRate(), row.expected) << row.skinRate;
        // A rate of 0 has two meanings, and the next update time tells them apart. Set by the
        // skin, it makes the window due at once (now + 0); where no item has a period, the next
        // update stays 0 and nothing is scheduled.
        const bool due = row.skinRate != -1 || row.expected > 0;
        EXPECT_EQ(window.GetNextUpdate(), due ? m_Clock.Millis() + row.expected : 0) << row.skinRate;
    }
}

// The idle window of a skin: over an hour of ticks it is drawn exactly as often as the finest
// update period asks, and a window without periods is never drawn by its tick.
TEST_F(ContainerTest, AnIdleWindowIsDrawnOnlyAtItsUpdatePeriod)
{
    // The expected counts are an hour divided by the finest period: 3600000 / 60000 = 60 and
    // 3600000 / 30000 = 120. The item with ten minutes adds no draws of its own. A rate of 200 ms
    // would ask for 18000 draws, but updates happen only on a tick, so 3600 is the most an hour
    // can bring.
    struct Row
    {
        const char* name;
        int skinRate;
        std::vector<int> itemRates;
        int drawsPerHour;
    } rows[] = {
        {"items every minute and every ten", -1, {60000, 600000}, 60},
        {"an item every 30 s", -1, {30000}, 120},
        {"a skin rate below the tick is served once a second", 200, {}, 3600},
        {"a skin rate of 0 redraws every tick", 0, {}, 3600},
        {"no periods", -1, {-1, 0}, 0},
    };
    for (const Row& row : rows)
    {
        CTestContainer window("Calendar", &m_Skin);
        window.SetDefaultWindowSize(wxSize(100, 100));
        window.SetUpdateRate(row.skinRate);
        // Draws are counted on an item that brings no period of its own, since a redraw draws the
        // whole window. In the last row this item is not drawn at all, which shows that its
        // default rate adds no schedule.
        CProbeItem* probe = window.Add(wxRect(0, 0, 10, 10));
        for (int rate : row.itemRates)
            window.Add(wxRect(0, 0, 10, 10), rate);
        ASSERT_TRUE(window.Initialize(false));
        window.SetWindowState(WINDOW_STATE_VISIBLE);
        // The hour passes on the test's clock, one tick for each second, so the counts are exact
        // and do not depend on how fast the machine is.
        window.Tick(m_Clock, 3600);
        EXPECT_EQ(probe->m_Draws, row.drawsPerHour) << row.name;
    }
}

// An item's answer to the timer decides how far the redraw reaches. `EVENT_RESULT_REDRAW` and
// `EVENT_RESULT_SKIP_REDRAW` draw this window once, while a month change or a redraw of everything
// is passed to the context. The context of the test only notes the request, which is why the probe
// has 0 draws in those two rows.
TEST_F(ContainerTest, TimerAnswersRedrawThisWindowOrTheOthers)
{
    struct Row
    {
        eEventResult answer;
        int draws;
        std::vector<wxString> redrawAll;
    } rows[] = {
        {EVENT_RESULT_NONE, 0, {}},
        {EVENT_RESULT_OVER_ITEM, 0, {}},
        {EVENT_RESULT_SKIP, 0, {}},
        {EVENT_RESULT_SKIP_REDRAW, 1, {}},
        {EVENT_RESULT_REDRAW, 1, {}},
        {EVENT_RESULT_REDRAW_FOR_MONTH_CHANGE, 0, {"month"}},
        {EVENT_RESULT_REDRAW_EVERYTHING, 0, {"all"}},
    };
    for (const Row& row : rows)
    {
        m_Context.m_RedrawAll.clear();
        CTestContainer window("Calendar", &m_Skin);
        window.SetDefaultWindowSize(wxSize(100, 100));
        CProbeItem* probe = window.Add(wxRect(0, 0, 10, 10));
        ASSERT_TRUE(window.Initialize(false));
        window.SetWindowState(WINDOW_STATE_VISIBLE);
        probe->m_TimerAnswer = row.answer;
        window.Tick(m_Clock, 1);
        EXPECT_EQ(probe->m_Draws, row.draws) << row.answer;
        EXPECT_EQ(m_Context.m_RedrawAll, row.redrawAll) << row.answer;
    }

    // A due update in the same tick redraws only this window.
    m_Context.m_RedrawAll.clear();
    CTestContainer window("Calendar", &m_Skin);
    window.SetDefaultWindowSize(wxSize(100, 100));
    // A period of 1000 falls due on the first tick, the same one in which the probe asks for
    // everything to be redrawn. The due update wins: the window is drawn once and the context
    // hears nothing.
    CProbeItem* probe = window.Add(wxRect(0, 0, 10, 10), 1000);
    ASSERT_TRUE(window.Initialize(false));
    window.SetWindowState(WINDOW_STATE_VISIBLE);
    probe->m_TimerAnswer = EVENT_RESULT_REDRAW_EVERYTHING;
    window.Tick(m_Clock, 1);
    EXPECT_EQ(probe->m_Draws, 1);
    EXPECT_TRUE(m_Context.m_RedrawAll.empty());
}

// The window's state is never set to visible, so neither five ticks with an item due every second
// nor a direct `RedrawWindow` draws anything. The tooltip part is about a hidden item instead:
// both items cover (5, 5), but only the visible one is asked, while `FindItem` still finds the
// hidden one by its id.
TEST_F(ContainerTest, HiddenWindowIsNeverDrawnNorItsTooltipsAsked)
{
    CTestContainer window("Calendar", &m_Skin);
    window.SetDefaultWindowSize(wxSize(100, 100));
    CProbeItem* shown = window.Add(wxRect(0, 0, 10, 10), 1000);
    CProbeItem* hidden = window.Add(wxRect(0, 0, 10, 10));
    hidden->SetVisible(false);
    hidden->SetID("hidden");
    ASSERT_TRUE(window.Initialize(false));
    window.Tick(m_Clock, 5);
    window.RedrawWindow(true, false);
    EXPECT_EQ(shown->m_Draws, 0);
    EXPECT_EQ(window.FindItem("hidden"), hidden);
    EXPECT_EQ(window.GetToolTip(wxPoint(5, 5)), nullptr);
    EXPECT_EQ(shown->m_TooltipQuestions, 1);
    EXPECT_EQ(hidden->m_TooltipQuestions, 0);
}

// The areas overlap from 20 to 49 in both directions. The point (30, 30) is in both and gets the
// text added first, (60, 60) is only in the second, and (90, 90) is in neither and gets an empty
// text.
TEST_F(ContainerTest, OverlappingStandardTooltipsAnswerWithTheFirst)
{
    CTestContainer window("Calendar", &m_Skin);
    window.AddStandardTooltip("first", wxRect(0, 0, 50, 50));
    window.AddStandardTooltip("second", wxRect(20, 20, 50, 50));
    EXPECT_EQ(window.GetStandardTooltipText(wxPoint(30, 30)), "first");
    EXPECT_EQ(window.GetStandardTooltipText(wxPoint(60, 60)), "second");
    EXPECT_EQ(window.GetStandardTooltipText(wxPoint(90, 90)), "");
    window.Add(wxRect(0, 0, 10, 10));
    ASSERT_TRUE(window.Initialize(false));   // every layout starts them afresh
    EXPECT_EQ(window.GetStandardTooltipText(wxPoint(30, 30)), "");
}

// One item that says no keeps or makes the window visible, whatever the others say; the yes and no
// pair is given in both orders so that neither the first nor the last answer can decide alone. An
// item that does not care leaves the state as it was, and a forced window ignores even a yes.
TEST_F(ContainerTest, SmartHidingFollowsTheItemsAndSparesAForcedWindow)
{
    Config().SmartWindows.Set("", "", true);
    struct Row
    {
        std::vector<eSmartHideStatus> answers;
        eWindowState before;
        eWindowState after;
    } rows[] = {
        {{SMART_HIDE_YES}, WINDOW_STATE_VISIBLE, WINDOW_STATE_SMARTLY_HIDDEN},
        {{SMART_HIDE_YES, SMART_HIDE_NO}, WINDOW_STATE_VISIBLE, WINDOW_STATE_VISIBLE},
        {{SMART_HIDE_NO, SMART_HIDE_YES}, WINDOW_STATE_VISIBLE, WINDOW_STATE_VISIBLE},
        {{SMART_HIDE_DONT_CARE}, WINDOW_STATE_SMARTLY_HIDDEN, WINDOW_STATE_SMARTLY_HIDDEN},
        {{SMART_HIDE_NO}, WINDOW_STATE_SMARTLY_HIDDEN, WINDOW_STATE_VISIBLE},
        {{SMART_HIDE_YES}, WINDOW_STATE_FORCED_VISIBLE, WINDOW_STATE_FORCED_VISIBLE},
    };
    for (const Row& row : rows)
    {
        CTestContainer window("Calendar", &m_Skin);
        window.SetDefaultWindowSize(wxSize(100, 100));
        for (eSmartHideStatus answer : row.answers)
            window.Add(wxRect(0, 0, 10, 10))->m_SmartHide = answer;
        ASSERT_TRUE(window.Initialize(false));
        // The state is set after `Initialize`, so the redraw that follows starts from exactly the
        // state in the row, and the outcome is the redraw's work.
        window.SetWindowState(row.before);
        window.RedrawWindow(false, false);
        EXPECT_EQ(window.GetWindowState(), row.after) << static_cast<int>(&row - rows);
    }
}

TEST_F(ContainerTest, CopyModeDrawsOnlyOnceTheDesktopIsCopied)
{
    Config().TransparencyType.Set("", "", TRANSPARENCY_COPY);
    CTestContainer window("Calendar", &m_Skin);
    window.SetDefaultWindowSize(wxSize(40, 30));
    CProbeItem* probe = window.Add(wxRect(0, 0, 10, 10));
    // This test needs the native window as well, because the redraw waits for the desktop to be
    // copied and is finished only when the event loop runs.
    ASSERT_TRUE(window.Create());
    ASSERT_TRUE(window.Initialize(false));
    window.SetWindowState(WINDOW_STATE_VISIBLE);
    window.RedrawWindow(false, false);
    EXPECT_EQ(probe->m_Draws, 0);   // queued: the desktop under the window is copied first
    EXPECT_TRUE(PumpUntil([&] { return probe->m_Draws == 1; }));
}

// A window blue all over with a spot of 10 x 10 at (30, 20), blue too until the test changes
// it, shown on top at (400, 300) without a fade.
std::unique_ptr<CTestContainer> ShowBlueWindowWithASpot(CConfig& config, CTestSkin& skin, CProbeItem*& spot)
{
    // Being on top keeps other windows from covering the places the screenshots look at, and
    // without a fade the colours on the screen are the full ones. Both are set before the window
    // is built.
    config.WindowPosition.Set("", "", POSITION_ONTOP);
    config.FadeDuration.Set("", "", 0);
    auto window = std::make_unique<CTestContainer>("Calendar", &skin);
    window->SetDefaultWindowSize(wxSize(120, 90));
    window->Add(wxRect(0, 0, 120, 90))->m_Colour = wxColour(0, 0, 255);
    // The spot is added after the item that fills the window and so is drawn over it; the other
    // way round, a change of its colour would never show. `spot` points to an item of the returned
    // window, so the callers hold the window for as long as they use it.
    spot = window->Add(wxRect(30, 20, 10, 10));
    spot->m_Colour = wxColour(0, 0, 255);
    ShowOnScreen(*window, wxPoint(400, 300));
    return window;
}

// The native window repaints only what a redraw changed: nothing for an unchanged window, the
// changed item's rectangle for a changed one, and the screen shows the change.
TEST_F(ContainerTest, RedrawOfAnUnchangedWindowCostsNoRepaint)
{
    CProbeItem* spot = nullptr;
    const std::unique_ptr<CTestContainer> shown = ShowBlueWindowWithASpot(Config(), m_Skin, spot);
    CTestContainer& window = *shown;
    CWindowImplGtk& native = window.GetImpl();
    // The counters are read once the window is shown, so the repaints of its first appearance are
    // left out and the checks below compare differences only.
    const int full = native.GetFullRepaints();
    const int partial = native.GetPartialRepaints();
    const int skipped = native.GetSkippedRepaints();

    for (int i = 0; i < 5; ++i)
        window.RedrawWindow(false, false);
    EXPECT_EQ(native.GetFullRepaints(), full);
    EXPECT_EQ(native.GetPartialRepaints(), partial);
    EXPECT_EQ(native.GetSkippedRepaints(), skipped + 5);

    // The whole window is drawn again in memory, but only the spot's pixels differ from the last
    // picture, so there is one partial repaint of exactly its rectangle.
    spot->m_Colour = wxColour(255, 0, 0);
    window.RedrawWindow(false, false);
    EXPECT_EQ(native.GetFullRepaints(), full);
    EXPECT_EQ(native.GetPartialRepaints(), partial + 1);
    EXPECT_EQ(native.GetLastRepaint(), wxRect(30, 20, 10, 10));

    // The screen shows the repaint once the toolkit has drawn it: the picture is taken again
    // until the spot is red.
    CTempDir dir;
    wxImage screen;
    // The spot's middle is on the screen at 400 + 30 + 5 = 435 and 300 + 20 + 5 = 325. Its red
    // part is 0 while it is blue, so 255 there can only come after the change. `screen` is
    // declared outside the lambda, so the checks below look at the last picture taken.
    EXPECT_TRUE(PumpUntil([&] {
        screen = Screenshot(dir.File("screen.png"));
        return screen.IsOk() && screen.GetRed(435, 325) == 255;
    }, 20000));
    ASSERT_TRUE(screen.IsOk());
    EXPECT_EQ(screen.GetRed(435, 325), 255);    // the repainted spot
    EXPECT_EQ(screen.GetBlue(435, 325), 0);
    EXPECT_EQ(screen.GetBlue(410, 310), 255);   // the rest as it was
    window.HideWindow(true);
}

// A shown window's picture is on the display's side: the process holds none of its pixels, a
// changed part reaches the screen, and the window shows its picture again after a hide.
TEST_F(ContainerTest, AShownWindowKeepsNoCopyOfItsPicture)
{
    CProbeItem* spot = nullptr;
    const std::unique_ptr<CTestContainer> shown = ShowBlueWindowWithASpot(Config(), m_Skin, spot);
    CTestContainer& window = *shown;
    CWindowImplGtk& native = window.GetImpl();
    CTempDir dir;
    wxImage screen;
    // Both places must be right in the same picture: the spot at (435, 325) and the blue ground at
    // (410, 310), which is (10, 10) in the window. The ground is checked too because a red part of
    // 0 at the spot could also be a dark desktop with no window on it.
    const auto shows = [&](unsigned char spotRed) {
        return PumpUntil([&] {
            screen = Screenshot(dir.File("screen.png"));
            return screen.IsOk() && screen.GetRed(435, 325) == spotRed && screen.GetBlue(410, 310) == 255;
        }, 20000);
    };
    EXPECT_TRUE(shows(0));
    EXPECT_EQ(native.GetPictureBytesInProcess(), 0u);

    spot->m_Colour = wxColour(255, 0, 0);
    window.RedrawWindow(false, false);
    EXPECT_EQ(native.GetLastRepaint(), wxRect(30, 20, 10, 10));
    EXPECT_TRUE(shows(255));
    EXPECT_EQ(native.GetPictureBytesInProcess(), 0u);

    window.HideWindow(true);
    // The hide is complete only once the event loop has run. Waiting for it makes the following
    // show a real one, and the picture then has to come back without the test asking for a redraw.
    ASSERT_TRUE(PumpUntil([&] { return !native.IsShown(); }));
    window.ShowWindow(true);
    EXPECT_TRUE(shows(255));
    EXPECT_EQ(native.GetPictureBytesInProcess(), 0u);
    window.HideWindow(true);
}

// The box includes both outermost pixels, so changes at (1, 1) and (6, 4) give a width of 6 - 1 +
// 1 = 6 and a height of 4. The rows also cover no change at all, which gives an empty rectangle, a
// single pixel in the last column, opposite corners, and points listed out of order.
TEST(ChangedArea, IsTheBoxAroundEveryDifferingPixel)
{
    const int width = 8, height = 6, stride = width * 4;
    struct Row
    {
        std::vector<wxPoint> changed;
        wxRect area;
    } rows[] = {
        {{}, wxRect()},
        {{{3, 2}}, {3, 2, 1, 1}},
        {{{1, 1}, {6, 4}}, {1, 1, 6, 4}},
        {{{0, 5}, {7, 0}}, {0, 0, 8, 6}},
        {{{7, 3}}, {7, 3, 1, 1}},
        {{{5, 1}, {2, 4}, {4, 2}}, {2, 1, 4, 4}},
        {{{0, 0}, {0, 5}}, {0, 0, 1, 6}},
    };
    for (const Row& row : rows)
    {
        std::vector<unsigned char> before(stride * height, 7), after(before);
        // Only one of a pixel's four bytes is changed, so a difference in a single channel must be
        // enough. For (3, 2) the byte is 2 * 32 + 3 * 4 + 2 = 78.
        for (const wxPoint& p : row.changed)
            after[p.y * stride + p.x * 4 + 2] = 200;
        EXPECT_EQ(CWindowImplGtk::ChangedArea(before.data(), after.data(), width, height, stride), row.area)
            << row.changed.size();
    }
}

// The first tick, before the pointer has left, must send nothing, so the motion seen later is the
// result of the leave event. Three ticks follow it and the probe still gets just one event: the
// first tick uses the notice up, and the others find none.
TEST_F(ContainerTest, TheTickAfterThePointerLeftSendsOneMotion)
{
    CTestContainer window("Calendar", &m_Skin);
    window.SetDefaultWindowSize(wxSize(100, 100));
    CProbeItem* probe = window.Add(wxRect(0, 0, 10, 10));
    ASSERT_TRUE(window.Initialize(false));
    window.Tick(m_Clock, 1);
    EXPECT_TRUE(probe->m_Events.empty());
    wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
    window.ProcessEvent(leave);
    window.Tick(m_Clock, 3);
    ASSERT_EQ(probe->m_Events.size(), 1u);
    EXPECT_TRUE(probe->m_Events[0].StartsWith("MOTION"));
}

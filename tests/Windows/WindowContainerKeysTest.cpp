// A skinned window's input handled through its event table: key shortcuts and the schedule
// keys, snapping rules, resizing by the pointer (limits, default size, steps) and what it
// stores, the context menu after a handled right release, and gathered wheel redraws.
#include <gtest/gtest.h>

#include "ContainerFixture.h"
#include "Application/Items/ItemEdit.h"
#include "Application/Skins/ElementFont.h"

using namespace WindowTestTools;

namespace
{
// Every letter found in `modifiers` switches on one modifier flag, in any order and combination:
// "ca" means Ctrl and Alt together, and the default "" leaves all four off. The event is filled in
// by hand, with no window or keyboard behind it, so a test controls exactly what the event table
// sees.
wxKeyEvent Key(wxEventType type, int code, const char* modifiers = "")
{
    wxKeyEvent key(type);
    key.m_keyCode = code;
    const wxString mods(modifiers);
    key.m_controlDown = mods.Contains("c");
    key.m_altDown = mods.Contains("a");
    key.m_shiftDown = mods.Contains("s");
    key.m_metaDown = mods.Contains("m");
    return key;
}

// `left` is the state of the button while the event happens, not the button the event is about. A
// motion with `left` true is therefore a drag and one with false a hover, while a left release
// passes false because the button is already up.
wxMouseEvent Mouse(wxEventType type, int x, int y, bool left = false, bool shift = false)
{
    wxMouseEvent mouse(type);
    mouse.m_x = x;
    mouse.m_y = y;
    mouse.m_leftDown = left;
    mouse.m_shiftDown = shift;
    return mouse;
}
}   // namespace

// The table holds the mapping from key to command. Ctrl with the digit n gives 399 + n and Alt
// with n gives 499 + n, so Ctrl+3 is 402 and Alt+9 is 508. Ctrl+Alt+2 gives 401, so Ctrl wins when
// both are down. Ctrl+0 gives nothing. Shift or Meta with an arrow, and Shift with F1, send no
// command, while Ctrl turns F1 from 116 into 135.
TEST_F(ContainerTest, KeyReleasesBecomeCommands)
{
    struct Row
    {
        int code;
        const char* modifiers;
        int command;   // 0: none
    } rows[] = {
        {'3', "c", 402},        {'2', "a", 501},         {'1', "c", 400},       {'9', "a", 508},
        {'2', "ca", 401},       {WXK_HOME, "", 130},     {WXK_LEFT, "", 132},   {WXK_RIGHT, "", 131},
        {WXK_UP, "", 133},      {WXK_DOWN, "", 134},     {WXK_LEFT, "s", 0},    {WXK_RIGHT, "m", 0},
        {WXK_F1, "", 116},      {WXK_F1, "s", 0},        {WXK_F1, "c", 135},    {WXK_F12, "c", 146},
        {'A', "", 0},           {'0', "c", 0},
    };
    CTestContainer window("Calendar", &m_Skin);
    CProbeItem* probe = window.Add(wxRect(0, 0, 10, 10));
    for (const Row& row : rows)
    {
        m_Context.m_Commands.clear();
        wxKeyEvent key = Key(wxEVT_KEY_UP, row.code, row.modifiers);
        window.ProcessEvent(key);
        // A row with command 0 expects an empty list rather than a list holding 0. Comparing whole
        // lists also catches a key that sends its command twice, which works because the list is
        // cleared before each row.
        const std::vector<int> expected = row.command ? std::vector<int>{row.command} : std::vector<int>{};
        EXPECT_EQ(m_Context.m_Commands, expected) << row.code << " " << row.modifiers;
    }
    EXPECT_EQ(probe->m_Events.size(), std::size(rows));   // the items get every key
}

// Two different switches are tested. A focused edit takes only the plain arrow away from the
// shortcuts, so Ctrl+3 still sends 402, and the arrows send commands again once the focus is gone.
// `DisableShortcuts` then silences even Alt+2, which would otherwise send 501.
TEST_F(ContainerTest, ShortcutsOffOrTypingLeaveTheKeysToTheItems)
{
    // The edit refers to its font by the element name "entryfont", so the font is put into the
    // skin under that name before the window is initialized.
    CElementFont* font = new CElementFont("entryfont");
    font->SetSize(12);
    m_Skin.AddElement(font, true);
    CTestContainer window("Calendar", &m_Skin);
    window.SetDefaultWindowSize(wxSize(220, 60));
    CProbeItem* probe = window.Add(wxRect(0, 0, 10, 10));
    CItemEdit* edit = new CItemEdit(&m_Skin, &window);
    edit->SetID("search");
    edit->SetX1("10");
    edit->SetY1("16");
    edit->SetW("200");
    edit->SetH("28");
    edit->SetElement("entryfont");
    window.AddItem(edit);
    ASSERT_TRUE(window.Create());
    ASSERT_TRUE(window.Initialize(false));
    // These two checks guard the rest of the test: if the edit were not the window's editor or did
    // not have the focus, a missing arrow command would have to be explained some other way.
    ASSERT_EQ(window.GetEditor(), edit);
    edit->Set("focus", "1");
    ASSERT_TRUE(edit->HasFocus());

    wxKeyEvent left = Key(wxEVT_KEY_UP, WXK_LEFT);
    window.ProcessEvent(left);
    EXPECT_TRUE(m_Context.m_Commands.empty());   // the arrow moves the text cursor
    wxKeyEvent ctrl3 = Key(wxEVT_KEY_UP, '3', "c");
    window.ProcessEvent(ctrl3);
    EXPECT_EQ(m_Context.m_Commands, std::vector<int>{402});
    edit->Set("focus", "0");
    wxKeyEvent right = Key(wxEVT_KEY_UP, WXK_RIGHT);
    window.ProcessEvent(right);
    EXPECT_EQ(m_Context.m_Commands, (std::vector<int>{402, 131}));

    m_Context.m_Commands.clear();
    Config().DisableShortcuts = true;
    wxKeyEvent alt2 = Key(wxEVT_KEY_UP, '2', "a");
    window.ProcessEvent(alt2);
    EXPECT_TRUE(m_Context.m_Commands.empty());
    // The four events are Left, Ctrl+3, Right and Alt+2. The probe gets each of them whether the
    // key became a command, went to the text cursor or met disabled shortcuts.
    EXPECT_EQ(probe->m_Events.size(), 4u);
}

// The keys that send commands 131, 133 and 130 in the "Calendar" window act on this window itself.
// Each Right adds the day count, so two presses give 2 * 7 = 14. Up changes nothing and must not
// cost a redraw, hence the counter still at 2. Home returns to 0 with the third redraw, and no
// command is sent at any point.
TEST_F(ContainerTest, ArrowsMoveTheScheduleByItsDayCount)
{
    CTestContainer window("Schedule", &m_Skin);
    window.SetScheduleDayCount(7);
    for (int code : {WXK_RIGHT, WXK_RIGHT})
    {
        wxKeyEvent key = Key(wxEVT_KEY_UP, code);
        window.ProcessEvent(key);
    }
    EXPECT_EQ(window.GetScheduleOffset(), 14);
    wxKeyEvent up = Key(wxEVT_KEY_UP, WXK_UP);
    window.ProcessEvent(up);
    EXPECT_EQ(window.GetScheduleOffset(), 14);
    EXPECT_EQ(m_Context.m_RedrawOne, 2);
    wxKeyEvent home = Key(wxEVT_KEY_UP, WXK_HOME);
    window.ProcessEvent(home);
    EXPECT_EQ(window.GetScheduleOffset(), 0);
    EXPECT_EQ(m_Context.m_RedrawOne, 3);
    EXPECT_TRUE(m_Context.m_Commands.empty());
}

TEST_F(ContainerTest, SnappingToOneTargetMeetsEdgesCloserThanTheDistance)
{
    // The rows lie on both sides of a distance of 10 that must be undercut. A window at x 206 is 7
    // from the edge at 199 and moves to 200, the first free column, while one at 209 is 10 away
    // and stays. For its right side, 45 + 50 = 95 is 5 short of 100, so x becomes 50. An edge
    // attracts only a window that is level with the target or nearly so, which is why the rows at
    // (206, 200) and (300, 185) do not move.
    const wxRect target(100, 100, 100, 80);   // right edge 199, bottom edge 179
    struct Row
    {
        const char* name;
        // With centring on, a window at x 130 has its centre at 130 + 25 = 155 and the target's is
        // at 150, so x becomes 125. Vertically both centres are already at 140, which is why y
        // stays 120 in that row.
        bool centre;
        wxRect window;
        wxPoint expected;
    } rows[] = {
        {"7 px right of the right edge lands adjacent", false, {206, 120, 50, 40}, {200, 120}},
        {"10 px right of it stays", false, {209, 120, 50, 40}, {209, 120}},
        {"left edges 9 px apart align", false, {109, 120, 50, 40}, {100, 120}},
        {"just left of the left edge", false, {45, 120, 50, 40}, {50, 120}},
        {"right edges align", false, {145, 120, 50, 40}, {150, 120}},
        {"too far below to snap sideways", false, {206, 200, 50, 40}, {206, 200}},
        {"beside the target, not over it: no snap to its bottom", false, {300, 185, 50, 40}, {300, 185}},
        {"under the target: tops meet bottoms", false, {120, 186, 50, 40}, {120, 180}},
        {"centres 5 px apart without centring", false, {130, 120, 50, 40}, {130, 120}},
        {"centres 5 px apart with centring", true, {130, 120, 50, 40}, {125, 120}},
    };
    for (const Row& row : rows)
    {
        Config().SnapCenter.Set("", "", row.centre);
        CTestContainer window("Calendar", &m_Skin);
        EXPECT_EQ(window.SnapWindow(row.window, target), row.expected) << row.name;
    }
}

TEST_F(ContainerTest, SnappingIsOffWithModifiersNoDistanceOrDuringARedraw)
{
    CTestContainer window("Calendar", &m_Skin);
    // The x here is 1223, so the window ends at 1273 and the snap to 1280 moves it by 7, to 1230.
    const wxRect nearEdge(1270 - 50 + 3, 300, 50, 40);   // 3 px inside the work area's right edge
    const wxPoint snapped(1280 - 50, 300);
    // The window has to snap once under normal conditions, or the refusals below would prove
    // nothing. Each condition is then taken back before the next one is set, so every refusal has
    // a single cause.
    EXPECT_EQ(window.SnapWindow(nearEdge), snapped);
    m_SnapKeys = true;
    EXPECT_EQ(window.SnapWindow(nearEdge), nearEdge.GetPosition());
    m_SnapKeys = false;
    m_Context.m_Redrawing = true;
    EXPECT_EQ(window.SnapWindow(nearEdge), nearEdge.GetPosition());
    m_Context.m_Redrawing = false;
    Config().SnapDistance.Set("", "", 0);
    EXPECT_EQ(window.SnapWindow(nearEdge), nearEdge.GetPosition());
}

// A right-edge resize driven by events on a window at the screen's corner (no native window,
// so client and screen points agree): what the window takes and what the store keeps.
TEST_F(ContainerTest, ResizingFollowsLimitsDefaultSizeAndSteps)
{
    // The press is on the last column of a window 200 wide, so the raw width is the pointer's x
    // plus 1. Dragging to 205 gives 206, near enough to the default 200 to snap back. Dragging to
    // 250 gives 251, and the nearest step is 200 + 3 * 16 = 248. Dragging to 256 gives 257, which
    // is nearer to 264. The limits turn 701 into 300 and 21 into 100. A limit of 0 means none.
    struct Row
    {
        const char* name;
        int step;
        int minimum, maximum;
        bool snapKeys;
        int pointerX;   // where the right edge is dragged (the press is on column 199)
        int width;
    } rows[] = {
        {"near the default size snaps to it", 16, 0, 0, false, 205, 200},
        {"steps from the default size", 16, 0, 0, false, 250, 248},
        {"half a step takes the larger", 16, 0, 0, false, 256, 264},
        {"no steps, no snapping with Shift", 1, 0, 0, true, 205, 206},
        {"the maximum stops it", 1, 0, 300, false, 700, 300},
        {"the minimum stops it", 1, 100, 0, false, 20, 100},
        {"free between the limits", 1, 100, 300, false, 260, 261},
    };
    for (const Row& row : rows)
    {
        m_SnapKeys = row.snapKeys;
        // Each row gets its own id, R0 to R6, because the manager stores sizes under skin and id
        // and outlives the window. With a shared id, the size stored by one row would be waiting
        // for the next.
        const wxString id = wxString::Format("R%i", static_cast<int>(&row - rows));
        CTestContainer window(id, &m_Skin);
        window.SetDefaultWindowSize(wxSize(200, 100));
        window.SetWindowSizeSteps(wxSize(row.step, 1));
        window.SetMinimumWindowSize(wxSize(row.minimum, -1));
        window.SetMaximumWindowSize(wxSize(row.maximum, -1));
        window.SetResizeDirection(RESIZE_HORIZONTAL);
        window.Add(wxRect(0, 0, 10, 10));
        ASSERT_TRUE(window.Initialize(false)) << row.name;

        // The order of events matters: the hover over the edge chooses the direction, and the
        // press then starts a resize in it. Row 50 is halfway down the window, well away from the
        // corner.
        wxMouseEvent hover = Mouse(wxEVT_MOTION, 199, 50);
        window.ProcessEvent(hover);
        ASSERT_EQ(window.m_CurrentResize, RESIZE_HORIZONTAL) << row.name;
        wxMouseEvent press = Mouse(wxEVT_LEFT_DOWN, 199, 50, true);
        window.ProcessEvent(press);
        ASSERT_TRUE(window.IsResizing()) << row.name;
        wxMouseEvent drag = Mouse(wxEVT_MOTION, row.pointerX, 50, true);
        window.ProcessEvent(drag);
        // While the drag goes on, `m_ResizeWindowSize` already holds the width after snapping,
        // steps and limits. The window's own size and the stored one are compared only after the
        // release.
        EXPECT_EQ(window.m_ResizeWindowSize.x, row.width) << row.name;
        wxMouseEvent release = Mouse(wxEVT_LEFT_UP, row.pointerX, 50);
        window.ProcessEvent(release);
        EXPECT_FALSE(window.IsResizing()) << row.name;
        EXPECT_EQ(window.GetSize(), wxSize(row.width, 100)) << row.name;
        // A resize that ends where it began stores nothing.
        const wxSize stored = row.width == 200 ? wxSize(-1, -1) : wxSize(row.width, 100);
        EXPECT_EQ(m_Manager->GetSize("MySkin", id), stored) << row.name;
    }
}

// The point (198, 98) lies near the right and the bottom edge of a 200 x 100 window at once, so
// both directions are possible there. What is offered is cut down to the direction the window was
// given, and with `SAVEPOSITION_DONTSAVE` even a window that resizes both ways offers none.
TEST_F(ContainerTest, TheCornerOffersTheWindowsOwnDirectionsUnlessNothingIsStored)
{
    struct Row
    {
        eResize direction;
        int saveMode;
        eResize offered;
    } rows[] = {
        {RESIZE_HORIZONTAL, 1, RESIZE_HORIZONTAL},
        {RESIZE_VERTICAL, 1, RESIZE_VERTICAL},
        {RESIZE_BOTH, 1, RESIZE_BOTH},
        {RESIZE_BOTH, SAVEPOSITION_DONTSAVE, RESIZE_NONE},
    };
    for (const Row& row : rows)
    {
        Config().SaveWindowPosition.Set("", "", row.saveMode);
        CTestContainer window("Calendar", &m_Skin);
        window.SetDefaultWindowSize(wxSize(200, 100));
        window.SetResizeDirection(row.direction);
        ASSERT_TRUE(window.Initialize(false));
        wxMouseEvent corner = Mouse(wxEVT_MOTION, 198, 98);
        window.ProcessEvent(corner);
        EXPECT_EQ(window.m_CurrentResize, row.offered) << row.direction << " " << row.saveMode;
    }
}

// For a window that grows upwards the store keeps the y of its lower side, so a window 50 high
// moved to y 100 stores 100 + 50 = 150. The x is stored as it is. With save mode 0 the same move
// leaves the store empty.
TEST_F(ContainerTest, MovesStoreThePositionAndGrowingUpwardsItsBottom)
{
    struct Row
    {
        bool growUpwards;
        int saveMode;
        wxPoint stored;   // (-1, -1): nothing
    } rows[] = {
        {false, 1, {40, 100}},
        {true, 1, {40, 150}},
        {true, 0, {-1, -1}},
    };
    for (const Row& row : rows)
    {
        const wxString id = wxString::Format("M%i", static_cast<int>(&row - rows));
        Config().GrowUpwards.Set("MySkin", id, row.growUpwards);
        Config().SaveWindowPosition.Set("MySkin", id, row.saveMode);
        CTestContainer window(id, &m_Skin);
        window.SetDefaultWindowSize(wxSize(80, 50));
        ASSERT_TRUE(window.Initialize(false));
        // The second argument is the event's id, and it alone tells the two kinds of move apart: 0
        // is ignored by the store, 1 is kept. Checking for an empty store between the two shows
        // that the stored position came from the second move.
        wxMoveEvent placed(wxPoint(300, 300), 0);   // placement by the application: not stored
        window.ProcessEvent(placed);
        EXPECT_EQ(m_Manager->GetPosition("MySkin", id), wxPoint(-1, -1));
        wxMoveEvent moved(wxPoint(40, 100), 1);     // moved by a script
        window.ProcessEvent(moved);
        EXPECT_EQ(m_Manager->GetPosition("MySkin", id), row.stored) << row.growUpwards << " " << row.saveMode;
    }
}

// All steps share one window, and the menu counter is never reset, so it counts up through 0, 1
// and 2. An answer of `EVENT_RESULT_REDRAW` holds back the menu that follows it, whereas
// `EVENT_RESULT_OVER_ITEM` does not count as handled. The second step also shows that the holding
// back ends with the next unhandled release.
TEST_F(ContainerTest, AHandledRightReleaseKeepsTheNextMenuClosed)
{
    CTestContainer window("Calendar", &m_Skin);
    window.SetDefaultWindowSize(wxSize(100, 100));
    CProbeItem* probe = window.Add(wxRect(0, 0, 100, 100));
    ASSERT_TRUE(window.Initialize(false));
    struct Step
    {
        eEventResult releaseAnswer;
        int menus;
    } steps[] = {{EVENT_RESULT_REDRAW, 0}, {EVENT_RESULT_NONE, 1}, {EVENT_RESULT_OVER_ITEM, 2}};
    for (const Step& step : steps)
    {
        probe->m_InputAnswer = step.releaseAnswer;
        wxMouseEvent release = Mouse(wxEVT_RIGHT_UP, 10, 10);
        window.ProcessEvent(release);
        wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, 0, wxPoint(10, 10));
        window.ProcessEvent(menu);
        EXPECT_EQ(m_Context.m_Menus, step.menus) << step.releaseAnswer;
    }
}

TEST_F(ContainerTest, ABurstOfWheelTurnsCostsOneRedraw)
{
    CTestContainer window("Calendar", &m_Skin);
    window.SetDefaultWindowSize(wxSize(100, 100));
    CProbeItem* under = window.Add(wxRect(0, 0, 50, 50));
    CProbeItem* aside = window.Add(wxRect(60, 60, 20, 20));
    ASSERT_TRUE(window.Initialize(false));
    // The state is set directly, without a native window, because a hidden window is not drawn at
    // all and the draw counter would then stay at 0 for the wrong reason.
    window.SetWindowState(WINDOW_STATE_VISIBLE);
    under->m_InputAnswer = EVENT_RESULT_REDRAW;
    for (int i = 0; i < 5; ++i)
    {
        wxMouseEvent wheel = Mouse(wxEVT_MOUSEWHEEL, 10, 10);
        wheel.m_wheelRotation = 120;
        window.ProcessEvent(wheel);
    }
    // The turns only start the timer; nothing is drawn until the event loop runs. The further 200
    // ms of pumping after the first draw gives a second one time to show up, so the count of 1
    // covers all five turns.
    EXPECT_EQ(under->m_Draws, 0);
    EXPECT_TRUE(window.m_RedrawTimer.IsRunning());
    EXPECT_TRUE(PumpUntil([&] { return under->m_Draws > 0; }));
    PumpEvents(200);
    EXPECT_EQ(under->m_Draws, 1);
    EXPECT_EQ(under->m_Events.size(), 5u);
    EXPECT_TRUE(aside->m_Events.empty());   // only the items under the pointer get the wheel
}

// Each of the four button events is answered with a redraw request, yet the probe is not drawn
// until the event loop runs, and then once. In the second pass an explicit `RedrawWindow` comes
// first and must also settle the request that was still waiting, or the probe would be drawn
// twice.
TEST_F(ContainerTest, AClickCostsOneRedrawAndNoneWhenTheWindowIsRedrawnMeanwhile)
{
    CTestContainer window("Calendar", &m_Skin);
    window.SetDefaultWindowSize(wxSize(100, 100));
    CProbeItem* probe = window.Add(wxRect(0, 0, 100, 100));
    ASSERT_TRUE(window.Initialize(false));
    window.SetWindowState(WINDOW_STATE_VISIBLE);
    probe->m_InputAnswer = EVENT_RESULT_REDRAW;
    // meanwhile: the click's action redraws the window (as a month change does) before the idle
    for (const bool meanwhile : {false, true})
    {
        probe->m_Draws = 0;
        for (const wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP})
        {
            wxMouseEvent button = Mouse(type, 10, 10, type == wxEVT_LEFT_DOWN);
            window.ProcessEvent(button);
        }
        EXPECT_EQ(probe->m_Draws, 0) << meanwhile;
        if (meanwhile)
            window.RedrawWindow(false, false);
        EXPECT_TRUE(PumpUntil([&] { return probe->m_Draws > 0; })) << meanwhile;
        PumpEvents(50);   // time for a second draw, which must not come
        EXPECT_EQ(probe->m_Draws, 1) << meanwhile;
    }
}

// Items work in skin pixels, so at scale 200 the pointer is halved and truncated: 150 becomes 75,
// and 61 becomes 30. The native window is 200 x 200 here, which puts x 150 inside it although the
// skin's window is only 100 wide.
TEST_F(ContainerTest, ScaledWindowsHandItemsSkinPixels)
{
    Config().WindowScale.Set("MySkin", "Calendar", 200);
    CTestContainer window("Calendar", &m_Skin);
    window.SetDefaultWindowSize(wxSize(100, 100));
    CProbeItem* probe = window.Add(wxRect(0, 0, 100, 100));
    probe->m_InputAnswer = EVENT_RESULT_REDRAW;
    ASSERT_TRUE(window.Initialize(false));
    wxMouseEvent press = Mouse(wxEVT_LEFT_DOWN, 150, 61, true);
    window.ProcessEvent(press);
    ASSERT_EQ(probe->m_Events.size(), 1u);
    EXPECT_EQ(probe->m_Events[0], "LEFT_DOWN 75,30");
    EXPECT_FALSE(window.IsDragging());   // the item took the press
}

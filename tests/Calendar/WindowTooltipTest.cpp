// The tooltip window: where it opens beside the pointer and which background frame it shows,
// how pointer motion, the show delay, the tracking checks, the enable counter and the tray
// tooltip move it between idle, pending and shown, and where clicks on it go. Real windows
// under the test display; the pointer, the keys and (where a case needs one) the display are
// the test's.

#include <wx/display.h>

#include "Application/Model/Util.h"
#include "TooltipFixture.h"
#include "Application/Calendar/CalendarContext.h"
#include "Application/Items/Item.h"
#include "Application/Windows/WindowContainer.h"

namespace
{
struct PlaceCase
{
    const char* name;
    wxPoint point;
    wxSize size;
    int frame;
    wxPoint position;
    wxPoint shift;
};

// Display (0, 0, 1000, 800), offset (8, 12), margins left 1, top 2, right 3, bottom 4.
const PlaceCase c_PlaceCases[] = {
    {"room everywhere: above, to the right", {500, 400}, {100, 50}, 1, {492, 362}, {0, 0}},
    {"near the right edge: to the left", {950, 400}, {100, 50}, 2, {858, 362}, {2, 0}},
    {"reaching the right edge goes left", {900, 400}, {100, 50}, 2, {808, 362}, {2, 0}},
    {"one pixel short of it stays right", {899, 400}, {100, 50}, 1, {891, 362}, {0, 0}},
    {"near the top edge: below", {500, 20}, {100, 50}, 3, {492, 32}, {0, 2}},
    {"top-right corner: below, to the left", {950, 20}, {100, 50}, 4, {858, 32}, {2, 2}},
    {"past the left edge: pushed back", {3, 20}, {100, 50}, 3, {0, 32}, {0, 2}},
    {"taller than the room below: not pulled up", {500, 300}, {100, 700}, 3, {492, 312}, {0, 2}},
    {"more room above: stays above although it leaves the top", {500, 600}, {100, 700}, 1, {492, 0}, {0, 0}},
};

wxArrayInt Ints(std::initializer_list<int> values)
{
    wxArrayInt result;
    for (int v : values)
        result.push_back(v);
    return result;
}

wxMouseEvent Motion(int x, int y, wxEventType type = wxEVT_MOTION)
{
    wxMouseEvent evt(type);
    evt.SetPosition(wxPoint(x, y));
    return evt;
}
}   // namespace

TEST(TooltipPlacement, FramesAndPositionsFollowTheRoomOnTheDisplay)
{
    const wxRect display(0, 0, 1000, 800);
    for (const PlaceCase& row : c_PlaceCases)
    {
        SCOPED_TRACE(row.name);
        const CWindowTooltip::Placement placement =
            CWindowTooltip::Place(row.point, row.size, wxPoint(8, 12), Ints({1, 2, 3, 4}), &display);
        EXPECT_EQ(row.frame, placement.frame);
        EXPECT_EQ(row.position, placement.position);
        EXPECT_EQ(row.shift, placement.listShift);
    }
    // No display holds the point: the window goes to the point itself.
    const CWindowTooltip::Placement none =
        CWindowTooltip::Place(wxPoint(-50, -60), wxSize(100, 50), wxPoint(8, 12), Ints({1, 2, 3, 4}), nullptr);
    EXPECT_EQ(1, none.frame);
    EXPECT_EQ(wxPoint(-50, -60), none.position);
    EXPECT_EQ(wxPoint(0, 0), none.listShift);
}

class WindowTooltip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CWindowContext::Install(&m_Context);
        Config().TooltipShowDelay = 1;
        Config().TooltipFadeDuration.Set("", "", 0);
        m_Skin.AddBackground(120, 40);

        m_Tooltip = std::make_unique<CTestTooltip>(&m_Skin);
        m_Context.m_Tooltip = m_Tooltip.get();
        ASSERT_TRUE(m_Tooltip->Create());
        m_Tooltip->SetDefaultWindowSize(wxSize(-1, -1));
        m_Background = new CItemImage(&m_Skin, m_Tooltip.get());
        m_Background->SetElement("background");
        m_Background->Set("x1", "0");
        m_Background->Set("y1", "0");
        m_Background->Set("w", "120");
        m_Background->Set("h", "40");
        m_Background->SetMargins(Ints({1, 2, 3, 4}));
        ASSERT_TRUE(m_Tooltip->SetTooltipBackground(m_Background));
        m_Tooltip->SetOffset(wxPoint(8, 12));

        m_Owner = std::make_unique<CWindowContainer>("Calendar", &m_Skin);
        ASSERT_TRUE(m_Owner->Create());
        m_Owner->SetDefaultWindowSize(wxSize(140, 60));
        m_Area1 = AddArea("area1", 0, 0, 70, 60, "First");
        m_Area2 = AddArea("area2", 70, 0, 70, 60, "Second");
        ASSERT_TRUE(m_Owner->Initialize(false));
        m_Area1->AddTooltips();
        m_Area2->AddTooltips();
        PlaceOwner(wxPoint(300, 300));
    }

    void TearDown() override
    {
        m_Context.m_Tooltip = nullptr;
        m_Owner.reset();
        m_Tooltip.reset();
        CWindowContext::Install(nullptr);
    }

    CConfig& Config() { return m_Context.m_Config; }

    CItemImage* AddArea(const wxString& id, int x, int y, int w, int h, const wxString& header)
    {
        CItemImage* image = new CItemImage(&m_Skin, m_Owner.get());
        image->SetID(id);
        image->Set("x1", wxString::Format("%i", x));
        image->Set("y1", wxString::Format("%i", y));
        image->Set("w", wxString::Format("%i", w));
        image->Set("h", wxString::Format("%i", h));
        image->Set("tooltipHeader", header);
        m_Owner->AddItem(image);
        return image;
    }

    void PlaceOwner(const wxPoint& pos)
    {
        m_Owner->Move(pos, false);
        m_Owner->ShowWindow(false);
    }

    // The area's client (the one its item registered).
    TooltipClient* ClientOf(CItemImage* area) { return area->GetToolTip(area->GetItemRect().GetTopLeft()); }

    // The pointer rests at the point of the owner (item coordinates) until the show delay ends.
    void RestOnOwner(const wxPoint& pos)
    {
        m_Tooltip->m_Pointer = m_Owner->GetPosition() + pos;
        wxMouseEvent evt = Motion(pos.x, pos.y);
        m_Tooltip->MouseMove(m_Owner.get(), evt);
        ASSERT_TRUE(m_Tooltip->IsShowTimerRunning());
        (void)PumpUntil([&] { return !m_Tooltip->IsShowTimerRunning(); });
    }

    int Frame() { return wxAtoi(m_Background->Get("frame")); }

    CTooltipTestContext m_Context;
    CTooltipTestSkin m_Skin;
    std::unique_ptr<CTestTooltip> m_Tooltip;
    CItemImage* m_Background = nullptr;
    std::unique_ptr<CWindowContainer> m_Owner;
    CItemImage* m_Area1 = nullptr;
    CItemImage* m_Area2 = nullptr;
};

TEST_F(WindowTooltip, BackgroundIsTheFirstItemAndOnlyTheFirstIsTaken)
{
    ASSERT_FALSE(m_Tooltip->GetItems().empty());
    EXPECT_EQ(m_Background, m_Tooltip->GetItems().front().get());
    EXPECT_EQ(1, Frame());
    CItemImage second(&m_Skin, m_Tooltip.get());
    EXPECT_FALSE(m_Tooltip->SetTooltipBackground(&second));
    EXPECT_EQ(m_Background, m_Tooltip->GetTooltipBackground());
    EXPECT_EQ(1u, m_Tooltip->GetItems().size());
}

TEST_F(WindowTooltip, OpensAfterTheDelayAboveTheOwnerWithFrameOne)
{
    RestOnOwner(wxPoint(20, 30));
    EXPECT_EQ(ClientOf(m_Area1), m_Tooltip->GetCurrentTooltip());
    EXPECT_TRUE(m_Tooltip->IsShown());
    EXPECT_TRUE(m_Tooltip->IsTrackTimerRunning());
    EXPECT_EQ(1, Frame());
    // Above and to the right of the pointer at (320, 330): x - 8, y + 12 - 40.
    EXPECT_EQ(wxPoint(312, 302), m_Tooltip->GetPosition());
    EXPECT_EQ(wxSize(120, 40), m_Tooltip->GetSize());
}

// Near the right edge of the screen the tooltip opens to the left (frame 2, left and right
// margins swapped); in the top-right corner below and to the left (frame 4, both swapped).
// The screen shows the frame's colour where the tooltip is.
TEST_F(WindowTooltip, RightEdgeUsesFrameTwoAndTopRightCornerFrameFour)
{
    const wxRect screen = wxDisplay(0u).GetGeometry();
    struct Row
    {
        const char* name;
        wxPoint owner;
        int frame;
        wxArrayInt margins;
    } rows[] = {
        {"right edge", wxPoint(screen.GetRight() - 150, 400), 2, Ints({3, 2, 1, 4})},
        {"top-right corner", wxPoint(screen.GetRight() - 150, 0), 4, Ints({3, 4, 1, 2})},
    };
    for (Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        m_Tooltip->DisableTooltip();
        m_Tooltip->EnableTooltip(true);
        PlaceOwner(row.owner);
        RestOnOwner(wxPoint(120, 20));
        ASSERT_TRUE(m_Tooltip->IsShown());
        EXPECT_EQ(row.frame, Frame());
        EXPECT_EQ(row.margins, m_Background->GetMargins());
        const wxPoint pointer = row.owner + wxPoint(120, 20);
        const wxPoint expected(pointer.x + 8 - 120, row.frame == 4 ? pointer.y + 12 : pointer.y + 12 - 40);
        EXPECT_EQ(expected, m_Tooltip->GetPosition());

        // What a user sees: the frame's colour in the middle of the tooltip, once it is drawn.
        const wxPoint centre = expected + wxPoint(60, 20);
        const wxColour want = CTooltipTestSkin::FrameColour(row.frame);
        wxImage shot;
        EXPECT_TRUE(PumpUntil([&] {
            shot = ScreenPicture(wxString::Format("tooltip-frame%i", row.frame));
            return shot.IsOk() && wxColour(shot.GetRed(centre.x, centre.y), shot.GetGreen(centre.x, centre.y),
                                           shot.GetBlue(centre.x, centre.y)) == want;
        }, 20000));
        ASSERT_TRUE(shot.IsOk());
        EXPECT_EQ(want.Red(), shot.GetRed(centre.x, centre.y));
        EXPECT_EQ(want.Green(), shot.GetGreen(centre.x, centre.y));
        EXPECT_EQ(want.Blue(), shot.GetBlue(centre.x, centre.y));
    }
}

TEST_F(WindowTooltip, ZeroOrNegativeDelayWaitsOneMillisecond)
{
    for (int delay : {0, -20})
    {
        Config().TooltipShowDelay = delay;
        wxMouseEvent evt = Motion(10, 10);
        m_Tooltip->DisableTooltip();
        m_Tooltip->EnableTooltip(true);
        m_Tooltip->MouseMove(m_Owner.get(), evt);
        EXPECT_EQ(1, m_Tooltip->GetLastDuration());
        EXPECT_TRUE(m_Tooltip->IsShowTimerRunning());
    }
}

TEST_F(WindowTooltip, HeldKeysOrButtonKeepTooltipsClosedButAShownOneStays)
{
    wxMouseEvent evt = Motion(10, 10);
    m_Tooltip->m_Keys = true;
    m_Tooltip->MouseMove(m_Owner.get(), evt);
    EXPECT_EQ(nullptr, m_Tooltip->GetCurrentTooltip());
    m_Tooltip->m_Keys = false;
    m_Tooltip->m_Button = true;
    m_Tooltip->MouseMove(m_Owner.get(), evt);
    EXPECT_EQ(nullptr, m_Tooltip->GetCurrentTooltip());
    m_Tooltip->m_Button = false;

    RestOnOwner(wxPoint(10, 10));
    ASSERT_TRUE(m_Tooltip->IsShown());
    // The pointer leaves every window while Shift is held: the tracking tick leaves it up.
    m_Tooltip->m_Keys = true;
    m_Tooltip->m_Pointer = wxPoint(5, 5);
    m_Tooltip->OnTrackTimer();
    EXPECT_TRUE(m_Tooltip->IsShown());
    m_Tooltip->m_Keys = false;
    m_Tooltip->OnTrackTimer();
    EXPECT_FALSE(m_Tooltip->IsShown());
    EXPECT_EQ(nullptr, m_Tooltip->GetCurrentTooltip());
}

TEST_F(WindowTooltip, EnableCounterKeepsTooltipsOffUntilReset)
{
    wxMouseEvent evt = Motion(10, 10);
    m_Tooltip->DisableTooltip();
    m_Tooltip->DisableTooltip();
    m_Tooltip->EnableTooltip(false);
    EXPECT_EQ(-1, m_Tooltip->GetEnableCount());
    m_Tooltip->MouseMove(m_Owner.get(), evt);
    EXPECT_EQ(nullptr, m_Tooltip->GetCurrentTooltip());
    m_Tooltip->EnableTooltip(true);
    m_Tooltip->MouseMove(m_Owner.get(), evt);
    EXPECT_EQ(ClientOf(m_Area1), m_Tooltip->GetCurrentTooltip());
}

TEST_F(WindowTooltip, NextAreaSwitchesAtOnceAndNoAreaClosesAtOnce)
{
    RestOnOwner(wxPoint(10, 10));
    ASSERT_TRUE(m_Tooltip->IsShown());
    wxMouseEvent next = Motion(100, 10);
    m_Tooltip->MouseMove(m_Owner.get(), next);
    EXPECT_EQ(ClientOf(m_Area2), m_Tooltip->GetCurrentTooltip());
    EXPECT_FALSE(m_Tooltip->IsShowTimerRunning());
    EXPECT_TRUE(m_Tooltip->IsShown());

    wxMouseEvent outside = Motion(200, 10);
    m_Tooltip->MouseMove(m_Owner.get(), outside);
    EXPECT_EQ(nullptr, m_Tooltip->GetCurrentTooltip());
    EXPECT_FALSE(m_Tooltip->IsTrackTimerRunning());
}

// The check a window makes when the pointer has left it: with the pointer over another window
// the tooltip that window shows stays; only a tooltip of the left window's own closes.
TEST_F(WindowTooltip, APointerCheckAfterLeavingClosesOnlyTheLeftWindowsTooltip)
{
    CWindowContainer other("Tasks", &m_Skin);
    ASSERT_TRUE(other.Create());
    other.SetDefaultWindowSize(wxSize(80, 60));
    ASSERT_TRUE(other.Initialize(false));
    other.Move(wxPoint(600, 300), false);
    other.ShowWindow(false);
    PumpEvents(100);

    RestOnOwner(wxPoint(20, 30));
    ASSERT_TRUE(m_Tooltip->IsShown());
    TooltipClient* shown = m_Tooltip->GetCurrentTooltip();
    // The other window was left earlier; its check finds the pointer over the owner's area.
    const wxPoint overOwner = m_Owner->GetPosition() + wxPoint(20, 30) - other.GetPosition();
    wxMouseEvent leave = Motion(overOwner.x, overOwner.y, wxEVT_LEAVE_WINDOW);
    other.ProcessEvent(leave);
    wxMouseEvent check = Motion(overOwner.x, overOwner.y);
    other.ProcessEvent(check);
    EXPECT_EQ(shown, m_Tooltip->GetCurrentTooltip());
    EXPECT_TRUE(m_Tooltip->IsShown());

    // The owner itself left: its check, with the pointer over the other window, closes its tooltip.
    const wxPoint overOther = other.GetPosition() + wxPoint(10, 10) - m_Owner->GetPosition();
    wxMouseEvent ownerLeave = Motion(overOther.x, overOther.y, wxEVT_LEAVE_WINDOW);
    m_Owner->ProcessEvent(ownerLeave);
    wxMouseEvent ownerCheck = Motion(overOther.x, overOther.y);
    m_Owner->ProcessEvent(ownerCheck);
    EXPECT_EQ(nullptr, m_Tooltip->GetCurrentTooltip());
}

TEST_F(WindowTooltip, PendingTooltipOfAnotherAreaUnderThePointerIsIgnored)
{
    wxMouseEvent evt = Motion(10, 10);
    m_Tooltip->MouseMove(m_Owner.get(), evt);
    // The pointer went on to the second area without a motion reaching the tooltip window.
    m_Tooltip->m_Pointer = m_Owner->GetPosition() + wxPoint(100, 10);
    m_Tooltip->OnShowTimer();
    EXPECT_EQ(nullptr, m_Tooltip->GetCurrentTooltip());
    EXPECT_FALSE(m_Tooltip->IsShown());
}

TEST_F(WindowTooltip, StopTooltipTimerDropsOnlyAPendingTooltip)
{
    wxMouseEvent evt = Motion(10, 10);
    m_Tooltip->MouseMove(m_Owner.get(), evt);
    m_Tooltip->StopTooltipTimer();
    EXPECT_EQ(nullptr, m_Tooltip->GetCurrentTooltip());
    RestOnOwner(wxPoint(10, 10));
    m_Tooltip->StopTooltipTimer();
    EXPECT_NE(nullptr, m_Tooltip->GetCurrentTooltip());
}

TEST_F(WindowTooltip, TrayTooltipFollowsThePointerWithinSixteenPixels)
{
    m_Tooltip->SetTrayTooltip(new TooltipClient(wxRect(), nullptr));
    TooltipClient* tray = m_Tooltip->GetTrayTooltip();

    // Asked for by a pointer rest: opens only when the pointer has not moved.
    wxMouseEvent evt = Motion(900, 700);
    m_Tooltip->MouseMove(nullptr, evt);
    EXPECT_EQ(tray, m_Tooltip->GetCurrentTooltip());
    m_Tooltip->m_Pointer = wxPoint(905, 700);
    m_Tooltip->OnShowTimer();
    EXPECT_EQ(nullptr, m_Tooltip->GetCurrentTooltip());

    // Asked for with a duration: opens wherever the pointer is.
    m_Tooltip->ShowTrayTooltip(wxPoint(900, 700), 5000);
    EXPECT_EQ(tray, m_Tooltip->GetCurrentTooltip());
    m_Tooltip->OnShowTimer();
    EXPECT_TRUE(m_Tooltip->IsShown());
    EXPECT_EQ(5000, m_Tooltip->GetLastDuration());

    m_Tooltip->m_Pointer = wxPoint(916, 684);
    m_Tooltip->OnTrackTimer();
    EXPECT_EQ(tray, m_Tooltip->GetCurrentTooltip());
    m_Tooltip->m_Pointer = wxPoint(917, 700);
    m_Tooltip->OnTrackTimer();
    EXPECT_EQ(nullptr, m_Tooltip->GetCurrentTooltip());
}

TEST_F(WindowTooltip, TraySettingsDecideWhetherTheTrayTooltipOpens)
{
    m_Tooltip->SetTrayTooltip(new TooltipClient(wxRect(), nullptr));
    Config().ShowTrayTip = 2;
    m_Tooltip->ShowTrayTooltip(wxPoint(10, 10), 1000);
    EXPECT_EQ(nullptr, m_Tooltip->GetCurrentTooltip());
    wxMouseEvent evt = Motion(10, 10);
    m_Tooltip->MouseMove(nullptr, evt);
    EXPECT_EQ(nullptr, m_Tooltip->GetCurrentTooltip());

    // 1: only with entries; the tray client has none.
    Config().ShowTrayTip = 1;
    m_Tooltip->ShowTrayTooltip(wxPoint(10, 10), 1000);
    EXPECT_EQ(nullptr, m_Tooltip->GetCurrentTooltip());
    Config().ShowTrayTip = 0;
    Config().EventsInTray = false;
    m_Tooltip->MouseMove(nullptr, evt);
    EXPECT_EQ(nullptr, m_Tooltip->GetCurrentTooltip());
    m_Tooltip->ShowTrayTooltip(wxPoint(10, 10), 1000);
    EXPECT_EQ(m_Tooltip->GetTrayTooltip(), m_Tooltip->GetCurrentTooltip());
}

TEST_F(WindowTooltip, ClicksGoToTheOwnerAtTheSameScreenPointAndTheWheelNowhere)
{
    std::vector<wxString> received;
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MOUSEWHEEL})
        m_Owner->Bind(wxEventTypeTag<wxMouseEvent>(type), [&](wxMouseEvent& e) {
            received.push_back(wxString::Format("%i %i,%i", int(e.GetEventType() == wxEVT_LEFT_DOWN), e.GetX(), e.GetY()));
        });
    RestOnOwner(wxPoint(20, 30));
    ASSERT_TRUE(m_Tooltip->IsShown());
    const wxPoint offset = m_Tooltip->GetPosition() - m_Owner->GetPosition();
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MOUSEWHEEL})
    {
        wxMouseEvent evt = Motion(5, 6, type);
        m_Tooltip->ProcessEvent(evt);
    }
    ASSERT_EQ(3u, received.size());
    EXPECT_EQ(wxString::Format("1 %i,%i", 5 + offset.x, 6 + offset.y), received[0]);
    EXPECT_EQ(wxString::Format("0 %i,%i", 5 + offset.x, 6 + offset.y), received[1]);
}

TEST_F(WindowTooltip, ClickOnTheTrayTooltipClosesIt)
{
    m_Tooltip->SetTrayTooltip(new TooltipClient(wxRect(), nullptr));
    m_Tooltip->ShowTrayTooltip(wxPoint(400, 400), 5000);
    m_Tooltip->OnShowTimer();
    ASSERT_TRUE(m_Tooltip->IsShown());
    // The press is the tooltip's own; the release closes it.
    wxMouseEvent down = Motion(5, 5, wxEVT_LEFT_DOWN);
    m_Tooltip->ProcessEvent(down);
    EXPECT_NE(nullptr, m_Tooltip->GetCurrentTooltip());
    wxMouseEvent up = Motion(5, 5, wxEVT_LEFT_UP);
    m_Tooltip->ProcessEvent(up);
    EXPECT_EQ(nullptr, m_Tooltip->GetCurrentTooltip());
}

// An item that rebuilds its tooltips while one of them is shown makes the window forget it
// first, and leaves tooltips enabled.
TEST_F(WindowTooltip, ClearingTheShownClientClosesTheTooltip)
{
    RestOnOwner(wxPoint(20, 30));
    ASSERT_EQ(ClientOf(m_Area1), m_Tooltip->GetCurrentTooltip());
    m_Tooltip->EnableTooltip(false);
    m_Area1->ClearTooltips();
    EXPECT_EQ(nullptr, m_Tooltip->GetCurrentTooltip());
    EXPECT_FALSE(m_Tooltip->IsShown());
    EXPECT_EQ(0, m_Tooltip->GetEnableCount());
}

// Windows and calendar items reach the tooltip window through their contexts.
TEST_F(WindowTooltip, ContextsHandTheirCallsToTheTooltipWindow)
{
    CWindowContext& windows = CWindowContext::Get();
    CCalendarContext& items = CCalendarContext::Get();
    EXPECT_TRUE(windows.HasTooltipWindow());
    EXPECT_TRUE(items.HasTooltipWindow());

    wxMouseEvent evt = Motion(10, 10);
    windows.TooltipMouseMove(m_Owner.get(), evt);
    EXPECT_EQ(ClientOf(m_Area1), m_Tooltip->GetCurrentTooltip());
    windows.StopTooltipTimer();
    EXPECT_EQ(nullptr, m_Tooltip->GetCurrentTooltip());

    items.DisableTooltip();
    EXPECT_EQ(-1, m_Tooltip->GetEnableCount());
    items.EnableTooltip();
    EXPECT_EQ(0, m_Tooltip->GetEnableCount());

    icalcomponent* event =
        icalcomponent_new_from_string("BEGIN:VEVENT\r\nUID:c\r\nDTSTART;VALUE=DATE:20260302\r\nSUMMARY:Fair\r\nEND:VEVENT\r\n");
    CalendarComponent record;
    record.component = event;
    std::unique_ptr<TooltipClient> client(
        items.CreateTooltip({&record}, m_Owner.get(), wxRect(1, 1, 5, 5), wxDateTime(2, wxDateTime::Mar, 2026)));
    ASSERT_TRUE(client);
    EXPECT_EQ("Fair", CUtil::StripBidiControls(client->tooltips[0]->header));
    icalcomponent_free(event);

    m_Context.m_Tooltip = nullptr;
    EXPECT_FALSE(windows.HasTooltipWindow());
    EXPECT_FALSE(items.HasTooltipWindow());
    EXPECT_EQ(nullptr, items.CreateTooltip({&record}, nullptr, wxRect(), wxDateTime()));
}

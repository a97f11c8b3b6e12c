// The screen geometry helpers of CUtil: display and window scale, keeping rectangles on a
// display, and placing and remembering dialogs.
#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/display.h>
#include <wx/fileconf.h>
#include <wx/frame.h>

#include "TempDir.h"
#include "TestSkin.h"
#include "WindowFixture.h"
#include "Application/Model/Util.h"

using namespace WindowTestTools;

namespace
{
// Sets the default screen's resolution for the object's life.
class CScopedResolution
{
public:
    // The old resolution is read in the initialiser, before the body overwrites it. GDK reports -1
    // when none is set, and the destructor puts that back like any other value.
    explicit CScopedResolution(double dpi) : m_Old(gdk_screen_get_resolution(gdk_screen_get_default()))
    {
        gdk_screen_set_resolution(gdk_screen_get_default(), dpi);
    }
    ~CScopedResolution() { gdk_screen_set_resolution(gdk_screen_get_default(), m_Old); }

private:
    double m_Old;
};

class ScreenTest : public WindowTest
{
protected:
    // The order matters: Destroy only queues a top-level window for deletion, so events are pumped
    // to let the frames go while the fixture still stands. Set(nullptr) then hands back the
    // settings object a test may have installed, and deleting it is harmless when there was none.
    void TearDown() override
    {
        for (wxFrame* frame : m_Frames)
            frame->Destroy();
        PumpEvents(50);
        delete wxConfigBase::Set(nullptr);
        WindowTest::TearDown();
    }

    // The frame is not shown here. TearDown destroys every frame made this way, so a test must not
    // destroy one itself.
    wxFrame* NewFrame(const wxSize& size = wxSize(200, 100))
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Dialog", wxPoint(10, 10), size);
        m_Frames.push_back(frame);
        return frame;
    }

    // The frame's place once the window manager has finished with it.
    static wxRect Settled(wxFrame* frame)
    {
        wxRect last;
        // The place counts as settled when two polls in a row give the same rectangle. If that
        // doesn't happen in time, the last rectangle seen is returned without failing the test.
        PumpUntil([&] {
            const wxRect now = frame->GetRect();
            const bool same = now == last;
            last = now;
            return same;
        }, 1000);
        return last;
    }

    std::vector<wxFrame*> m_Frames;
};
}   // namespace

TEST_F(ScreenTest, DisplayScale)
{
    struct Row
    {
        double dpi;
        double scale;
    };
    // The scale is the resolution divided by 96, so 144 gives 1.5. 28.8 would give 0.3 and is
    // raised to the lower limit of 0.5, while 0 and the unset value -1 count as 1.
    for (const Row& row : {Row{96, 1}, Row{192, 2}, Row{28.8, 0.5}, Row{-1, 1}, Row{0, 1}, Row{144, 1.5}})
    {
        CScopedResolution resolution(row.dpi);
        EXPECT_DOUBLE_EQ(CUtil::GetDPIScale(), row.scale) << row.dpi;
    }
}

TEST_F(ScreenTest, WindowScaleOfPointsAndRectangles)
{
    struct Row
    {
        int scale;
        wxPoint point;
        bool invert;
        wxPoint expected;
    };
    // Results are cut toward zero: 21 at 150 % is 31.5 and gives 31, and -7 at 50 % is -3.5 and
    // gives -3. Going back, 31 / 1.5 is 20.67 and gives 20, so a round trip can lose a pixel. A
    // scale of 0 leaves the point alone instead of dividing by it.
    const Row rows[] = {
        {150, wxPoint(10, 21), false, wxPoint(15, 31)}, {150, wxPoint(15, 31), true, wxPoint(10, 20)},
        {100, wxPoint(7, 9), false, wxPoint(7, 9)},     {50, wxPoint(-7, 9), false, wxPoint(-3, 4)},
        {200, wxPoint(-7, 9), true, wxPoint(-3, 4)},    {0, wxPoint(7, 9), true, wxPoint(7, 9)},
    };
    CTestSkin skin("Skin");
    CTestWindow window("Calendar", &skin);
    for (const Row& row : rows)
    {
        Config().WindowScale.Set("Skin", "Calendar", row.scale);
        EXPECT_EQ(CUtil::GetScaledPosition(row.point, &window, row.invert), row.expected) << row.scale;
        // Without a window there is no scale to look up, so the point comes back unchanged.
        EXPECT_EQ(CUtil::GetScaledPosition(row.point, nullptr, row.invert), row.point);
    }
    // The last row left 0 stored, and the getter returns it as it is; only a window with nothing
    // stored gets 100.
    EXPECT_EQ(CUtil::GetWindowScale("Skin", "Calendar"), 0);
    EXPECT_EQ(CUtil::GetWindowScale("Skin", "Other"), 100);

    // The rectangle from the scaled top-left to the scaled last pixel.
    Config().WindowScale.Set("Skin", "Calendar", 200);
    // The last pixel of the rectangle is (10, 6), which doubles to (20, 12). Counted from (2, 4)
    // with both ends included, that is 19 by 9 and not 20 by 10. The inverse halves the same two
    // corners and gets the first rectangle back.
    EXPECT_EQ(CUtil::GetScaledRect(wxRect(1, 2, 10, 5), &window, false), wxRect(2, 4, 19, 9));
    EXPECT_EQ(CUtil::GetScaledRect(wxRect(2, 4, 19, 9), &window, true), wxRect(1, 2, 10, 5));
}

TEST(RectangleOnScreenTest, MovedIntoTheNearestWorkArea)
{
    const std::vector<wxRect> two = {wxRect(0, 0, 1000, 800), wxRect(1000, 0, 1000, 760)};
    struct Row
    {
        const char* name;
        wxRect rect;
        std::vector<wxRect> areas;
        wxPoint expected;
    };
    // A rectangle pulled back from the right or bottom lands at GetRight() or GetBottom() less its
    // size. The first area's last column is 999, so a width of 200 gives x = 799; the second's
    // last row is 759, so a height of 100 gives y = 659. One too wide for its area ends at the
    // left edge, so its start stays visible.
    const Row rows[] = {
        {"inside the first", wxRect(10, 10, 100, 100), two, wxPoint(10, 10)},
        {"inside the second", wxRect(1500, 10, 100, 100), two, wxPoint(1500, 10)},
        {"across both, nearer the second", wxRect(950, 100, 200, 100), two, wxPoint(1000, 100)},
        {"across both, nearer the first", wxRect(850, 100, 200, 100), two, wxPoint(799, 100)},
        {"below the second's bottom", wxRect(1500, 700, 100, 100), two, wxPoint(1500, 659)},
        {"out on both sides ends at the left", wxRect(-10, 10, 1200, 50), {wxRect(0, 0, 1000, 800)}, wxPoint(0, 10)},
        {"above and left", wxRect(-50, -20, 100, 100), two, wxPoint(0, 0)},
        {"equal distance keeps the first", wxRect(950, 0, 100, 800), {wxRect(0, 0, 1000, 800), wxRect(1000, 0, 1000, 800)},
         wxPoint(899, 0)},
        {"no areas", wxRect(-50, -20, 100, 100), {}, wxPoint(-50, -20)},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CUtil::MoveRectangleIntoAreas(row.rect, row.areas), row.expected) << row.name;
}

TEST_F(ScreenTest, KeepOnScreenDecidesUnlessForced)
{
    const wxRect area = wxDisplay(0u).GetClientArea();
    // Starts 50 pixels right of the last column, so it lies wholly outside. The work area is asked
    // for and not assumed, since panels may take a part of the display.
    const wxRect outside(area.GetRight() + 50, area.y + 10, 100, 80);
    const wxPoint pulled(area.GetRight() - 100, area.y + 10);
    Config().KeepOnScreen = true;
    EXPECT_EQ(CUtil::MapRectangleToScreen(outside, 0, 0, false), pulled);
    Config().KeepOnScreen = false;
    EXPECT_EQ(CUtil::MapRectangleToScreen(outside, 0, 0, false), outside.GetPosition());
    // The last argument forces the move although KeepOnScreen is still off here.
    EXPECT_EQ(CUtil::MapRectangleToScreen(outside, 0, 0, true), pulled);
}

TEST_F(ScreenTest, TheVirtualDesktopIsTheDisplays)
{
    wxRect all;
    // An empty rectangle adds nothing to a union, so the first display's geometry is taken as it
    // is.
    for (unsigned int i = 0; i < wxDisplay::GetCount(); ++i)
        all.Union(wxDisplay(i).GetGeometry());
    EXPECT_EQ(CUtil::GetVirtualDesktopSize(), all);
    EXPECT_FALSE(CUtil::GetVirtualDesktopSize().IsEmpty());
    EXPECT_EQ(CUtil::GetScreenOffset(), wxPoint(0, 0));   // Xvfb's one screen starts at 0, 0
}

TEST_F(ScreenTest, AFirstDialogGetsItsScaledDefaultSizeAndIsCentred)
{
    // 192 dpi is a scale of 2, so the default size of 400 by 300 becomes 800 by 600.
    CScopedResolution resolution(192);
    wxFrame* frame = NewFrame();
    CUtil::PlaceDialog(frame, "Dialog", "Editor", 0, wxSize(400, 300), false);
    const wxRect rect = frame->GetRect();   // not shown: no window manager changes it
    const wxSize screen = wxGetDisplaySize();
    EXPECT_EQ(rect.GetSize(), wxSize(800, 600));
    // One pixel of slack for the halving when the free space is odd.
    EXPECT_NEAR(rect.x, (screen.x - 800) / 2, 1);
    EXPECT_NEAR(rect.y, (screen.y - 600) / 2, 1);
}

TEST_F(ScreenTest, AShortDialogWithoutADefaultSizeIsMadeTaller)
{
    wxFrame* frame = NewFrame(wxSize(220, 120));
    // With a default size of 0 by 0 the frame keeps its own width, and only its height of 120 is
    // raised to 300.
    CUtil::PlaceDialog(frame, "Dialog", "Small", 0, wxSize(0, 0), false);
    EXPECT_EQ(frame->GetSize(), wxSize(220, 300));

    wxFrame* unsized = NewFrame(wxSize(220, 120));
    CUtil::PlaceDialog(unsized, "Dialog", "Small", 0, wxSize(0, 0), true);   // bNoSize
    EXPECT_EQ(unsized->GetSize(), wxSize(220, 120));
}

TEST_F(ScreenTest, AStoredPlaceCascadesAndMayStayOnTop)
{
    Config().SetDialogPosition("Dialog", "Editor", wxPoint(100, 80));
    Config().SetDialogSize("Dialog", "Editor", wxSize(300, 250));
    Config().WindowPosition.Set("Dialog", "Editor", POSITION_ONTOP);
    wxFrame* first = NewFrame();
    wxFrame* second = NewFrame();
    // The stored size wins over the default of 600 by 500, and its height of 250 is not raised to
    // 300 as that of a dialog without any size is.
    CUtil::PlaceDialog(first, "Dialog", "Editor", 0, wxSize(600, 500), false);
    CUtil::PlaceDialog(second, "Dialog", "Editor", 1, wxSize(600, 500), false);
    EXPECT_EQ(first->GetRect(), wxRect(100, 80, 300, 250));
    // The index passed for the second dialog is 1, which shifts it by 20 pixels both ways, from
    // (100, 80) to (120, 100), so it does not cover the first.
    EXPECT_EQ(second->GetRect(), wxRect(120, 100, 300, 250));
    EXPECT_TRUE(first->HasFlag(wxSTAY_ON_TOP));

    // bNoSize applies nothing stored; a dialog of another name is not on top.
    wxFrame* third = NewFrame();
    CUtil::PlaceDialog(third, "Dialog", "Editor", 0, wxSize(0, 0), true);
    EXPECT_EQ(third->GetSize(), wxSize(200, 100));
    wxFrame* other = NewFrame();
    CUtil::PlaceDialog(other, "Dialog", "Other", 0, wxSize(0, 0), false);
    EXPECT_FALSE(other->HasFlag(wxSTAY_ON_TOP));
}

TEST_F(ScreenTest, ClosingAMaximisedDialogKeepsItsNormalPlace)
{
    CTempDir dir;
    // The process-wide settings object becomes a real file, so the test can see what reaches the
    // disk. TearDown takes it out and deletes it.
    wxConfigBase::Set(CConfig::CreateFileConfig(dir.File("settings.ini")));
    wxFrame* frame = NewFrame(wxSize(320, 240));
    frame->SetPosition(wxPoint(150, 120));
    frame->Show();
    // The window manager may still move the frame after Show. Reading the place earlier could give
    // a different one from what SaveWindowPosition stores.
    Settled(frame);
    // The place as the toolkit knows it when the dialog closes, whatever the window manager did.
    const wxPoint normalPosition = frame->GetPosition();
    const wxSize normalSize = frame->GetSize();
    CUtil::SaveWindowPosition("Dialog", "Manager", frame);
    EXPECT_EQ(Config().GetDialogPosition("Dialog", "Manager"), normalPosition);
    EXPECT_EQ(Config().GetDialogSize("Dialog", "Manager"), normalSize);
    EXPECT_FALSE(Config().WindowMaximized.Get("Dialog", "Manager"));

    frame->Maximize();
    // Maximising is a request to the window manager, so the state is waited for before saving.
    ASSERT_TRUE(PumpUntil([&] { return frame->IsMaximized(); }));
    // Saving while maximised must change only the flag. Storing the current rectangle would lose
    // the place to return to when the dialog is restored.
    CUtil::SaveWindowPosition("Dialog", "Manager", frame);
    EXPECT_TRUE(Config().WindowMaximized.Get("Dialog", "Manager"));
    EXPECT_EQ(Config().GetDialogPosition("Dialog", "Manager"), normalPosition);
    EXPECT_EQ(Config().GetDialogSize("Dialog", "Manager"), normalSize);
    // Saved at once.
    EXPECT_NE(CTempDir::ReadFile(dir.File("settings.ini")).find("WindowMaximized"), std::string::npos);

    // Opened again: the normal place, then maximised.
    wxFrame* again = NewFrame();
    CUtil::PlaceDialog(again, "Dialog", "Manager", 0, wxSize(0, 0), false);
    EXPECT_EQ(again->GetSize(), normalSize);
    again->Show();
    // Checked only after Show, because the window manager carries out the maximising once the
    // window is on screen.
    EXPECT_TRUE(PumpUntil([&] { return again->IsMaximized(); }));
}

TEST(ScreenWithoutSettingsTest, DialogsAreLeftAlone)
{
    // A plain context without the fixture's settings. This test has no fixture, so it must destroy
    // its frame and uninstall the context itself before the local object goes out of scope.
    CWindowContext none;
    CWindowContext::Install(&none);
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "Dialog", wxPoint(10, 10), wxSize(200, 100));
    CUtil::PlaceDialog(frame, "Dialog", "Editor", 0, wxSize(600, 500), false);
    CUtil::SaveWindowPosition("Dialog", "Editor", frame);
    EXPECT_EQ(frame->GetRect(), wxRect(10, 10, 200, 100));
    // With no settings to ask, the scale falls back to 100.
    EXPECT_EQ(CUtil::GetWindowScale("Skin", "Calendar"), 100);
    frame->Destroy();
    CWindowContext::Install(nullptr);
}

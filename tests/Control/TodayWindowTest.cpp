// The control window's Today window and tray tooltip: where the Today window is shown (its
// stored place, brought onto the screen, else the middle of the screen), forcing it, hiding it,
// the callers that reach it (the first tick, the toggle command), and the tray tooltip beside a
// known tray icon position. Real windows under the test display.
#include <functional>
#include <memory>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/display.h>
#include <wx/rawbmp.h>

#include "Application/Calendar/WindowTooltip.h"
#include "Application/Items/Item.h"
#include "Application/Items/TooltipClient.h"
#include "Application/SkinReaders/SkinManager.h"
#include "Application/Windows/WindowContainer.h"
#include "Application/Windows/WindowContext.h"
#include "Application/Windows/WindowManager.h"
#include "ControlWindowFixture.h"
#include "LogCapture.h"
#include "ScreenWindows.h"
#include "TestSkin.h"

namespace
{
// Fills its rectangle with one opaque colour, so the window shows on screen.
class CFillItem : public CItem
{
public:
    CFillItem(CSkin* skin, CWindowContainer* window, const wxSize& size) : CItem(skin, window)
    {
        Set("x1", "0");
        Set("y1", "0");
        Set("w", wxString::Format("%i", size.x));
        Set("h", wxString::Format("%i", size.y));
        CopyToRaw();
    }
    CItem* Duplicate() override { return nullptr; }
    wxRect Draw(wxBitmap& bitmap) override
    {
        wxAlphaPixelData data(bitmap);
        wxAlphaPixelData::Iterator p(data);
        for (int y = m_ItemRect.y; y <= m_ItemRect.GetBottom() && y < bitmap.GetHeight(); ++y)
            for (int x = m_ItemRect.x; x <= m_ItemRect.GetRight() && x < bitmap.GetWidth(); ++x)
            {
                p.MoveTo(data, x, y);
                p.Red() = 30;
                p.Green() = 120;
                p.Blue() = 200;
                p.Alpha() = 255;
            }
        return m_ItemRect;
    }
};

class CTodayAppContext : public CTestAppContext
{
public:
    SkinData* GetCurrentSkin() override { return skins; }
    SkinData* skins = nullptr;
};

class CTodayWindowContext : public CWindowContext
{
public:
    CConfig* GetConfig() override { return config; }
    CWindowManager* GetWindowManager() override { return manager; }
    CWindowBase* GetTodayWindow() override { return today; }
    CTooltipControl* GetTooltip() override { return tooltip; }

    CConfig* config = nullptr;
    CWindowManager* manager = nullptr;
    CWindowBase* today = nullptr;
    CTooltipControl* tooltip = nullptr;
};

const wxSize c_TodaySize(160, 90);
}   // namespace

class TodayWindowTest : public ControlWindowFixture
{
protected:
    void SetUp() override
    {
        ControlWindowFixture::SetUp();
        ShareWith(m_App);
        m_App.skins = &m_Skins;
        CAppContext::Install(&m_App);

        m_Manager = std::make_unique<CWindowManager>(m_Dir.Path());
        m_Manager->Reload();
        m_Windows.config = m_Config.get();
        m_Windows.manager = m_Manager.get();
        CWindowContext::Install(&m_Windows);

        m_Skin = new CTestSkin("Vevavo4");
        m_Skins.skins["Vevavo4"] = m_Skin;
        m_Today = new CWindowContainer("Today", m_Skin);
        ASSERT_TRUE(m_Today->Create());
        m_Today->SetDefaultWindowSize(c_TodaySize);
        m_Today->AddItem(new CFillItem(m_Skin, m_Today, c_TodaySize));
        m_Skins.today = m_Today;
        m_Windows.today = m_Today;
    }
    void TearDown() override
    {
        m_Windows.today = nullptr;
        m_Windows.tooltip = nullptr;
        m_App.skins = nullptr;
        ControlWindowFixture::TearDown();
        m_Skins.today = nullptr;
        m_Skins.tooltip = nullptr;
        delete m_Today;
        delete m_Tooltip;
        m_Skins.skins.clear();
        delete m_Skin;
        CWindowContext::Install(nullptr);
        m_Manager.reset();
    }

    // The program's clock moves on with the pumping, so fades come to their end. The window
    // manager of the display the GUI tests share can take many seconds to move a window.
    bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = 30000)
    {
        for (int waited = 0; waited < timeoutMs; waited += 10)
        {
            if (condition())
                return true;
            m_Clock.AdvanceMillis(10);
            PumpEvents(10);
        }
        return condition();
    }
    GdkWindow* Native() { return gtk_widget_get_window(m_Today->GetImpl().GetGtkWindow()); }
    // Whether the X server shows the window (mapped, with every ancestor mapped), as the window
    // manager maps it some time after the toolkit has counted it as shown.
    bool Viewable()
    {
        return PumpUntil([&] { return m_Today->IsShown() && Native() && ViewableOnServer(GDK_WINDOW_XID(Native())); });
    }

    static wxRect Screen() { return wxDisplay(0u).GetClientArea(); }

    CTodayAppContext m_App;
    CTodayWindowContext m_Windows;
    std::unique_ptr<CWindowManager> m_Manager;
    SkinData m_Skins;
    CTestSkin* m_Skin = nullptr;
    CWindowContainer* m_Today = nullptr;
    CWindowTooltip* m_Tooltip = nullptr;
};

TEST_F(TodayWindowTest, NeverPlacedWindowStandsAtTheTopRightOfTheWorkArea)
{
    m_Window->ShowTodayWindow(false);
    ASSERT_TRUE(Viewable());
    EXPECT_EQ(c_TodaySize, m_Today->GetSize()) << "laid out from its items";
    // No other window stands there: the first place of the layout is the work area's top right.
    const wxRect area = Screen();
    EXPECT_EQ(wxPoint(area.GetRight() + 1 - c_TodaySize.x, area.y), m_Today->GetPosition());
    EXPECT_NE(WINDOW_STATE_FORCED_VISIBLE, m_Today->GetWindowState());
}

TEST_F(TodayWindowTest, StoredPlaceIsUsedAndBroughtOntoTheScreen)
{
    const wxRect screen = Screen();
    struct Row
    {
        const char* name;
        wxPoint stored;
        bool kept;   // else only somewhere wholly on the screen
    };
    const Row rows[] = {
        {"on screen: kept", {screen.x + 40, screen.y + 50}, true},
        {"past the bottom right: pulled back", {screen.GetRight() + 500, screen.GetBottom() + 500}, false},
        {"past the top left: pulled back", {screen.x - 900, screen.y - 700}, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        m_Manager->SetPosition("Vevavo4", "Today", row.stored);
        m_Window->ShowTodayWindow(false);
        ASSERT_TRUE(Viewable());
        const wxPoint placed = m_Today->GetPosition();
        if (row.kept)
            EXPECT_EQ(row.stored, placed);
        else
            EXPECT_TRUE(screen.Contains(wxRect(placed, c_TodaySize))) << placed.x << "," << placed.y;
        int x = 0, y = 0;
        PumpUntil([&] {
            gdk_window_get_root_origin(Native(), &x, &y);
            return wxPoint(x, y) == placed;
        });
        EXPECT_EQ(placed, wxPoint(x, y)) << "the native window is there too";
    }
}

TEST_F(TodayWindowTest, ForcedShowStaysVisibleAndHideHidesIt)
{
    m_Window->ShowTodayWindow(true);
    ASSERT_TRUE(Viewable());
    EXPECT_EQ(WINDOW_STATE_FORCED_VISIBLE, m_Today->GetWindowState());

    m_Window->HideTodayWindow();
    EXPECT_TRUE(PumpUntil([&] { return !m_Today->IsShown(); }));
    EXPECT_EQ(WINDOW_STATE_HIDDEN, m_Today->GetWindowState());
}

TEST_F(TodayWindowTest, WithoutATodayWindowNothingHappens)
{
    m_Skins.today = nullptr;
    m_Window->ShowTodayWindow(true);
    m_Window->HideTodayWindow();
    m_App.skins = nullptr;   // no skin set at all
    m_Window->ShowTodayWindow(true);
    m_Window->HideTodayWindow();
    PumpEvents(50);
    EXPECT_FALSE(m_Today->IsShown());
}

TEST_F(TodayWindowTest, FirstTickAndToggleCommandReachTheWindow)
{
    m_Config->EventsInTray.GetValue() = true;
    m_Window->Tick();
    ASSERT_TRUE(Viewable()) << "the first tick shows it";
    EXPECT_NE(WINDOW_STATE_FORCED_VISIBLE, m_Today->GetWindowState());
    m_Window->GetTimer(CControlWindow::TIMER_TOOLTIP).Stop();

    wxCommandEvent toggle(wxEVT_MENU, CControlWindow::COMMAND_TOGGLE_TODAY);
    m_Window->GetEventHandler()->ProcessEvent(toggle);
    EXPECT_TRUE(PumpUntil([&] { return !m_Today->IsShown(); })) << "shown: the command hides it";
    m_Window->GetEventHandler()->ProcessEvent(toggle);
    ASSERT_TRUE(Viewable()) << "hidden: the command shows it";
    EXPECT_EQ(WINDOW_STATE_FORCED_VISIBLE, m_Today->GetWindowState());
}

TEST_F(TodayWindowTest, TrayTooltipShowsOnlyBesideAKnownIconPosition)
{
    // The tray icon reports no position here: the timer shows nothing and says why.
    {
        CLogCapture log;
        m_Window->HandleTimer(CControlWindow::TIMER_TOOLTIP);
        log.Flush();
        EXPECT_TRUE(log.Contains("No tray tooltip: the tray icon reports no position")) << log.All();
    }
    EXPECT_FALSE(m_Window->ShowTrayTooltip(wxPoint(200, 200))) << "no tooltip window";

    m_Tooltip = new CWindowTooltip(m_Skin);
    ASSERT_TRUE(m_Tooltip->Create());
    m_Tooltip->SetTrayTooltip(new TooltipClient(wxRect(), nullptr));
    m_Skins.tooltip = m_Tooltip;
    m_Windows.tooltip = m_Tooltip;
    m_Config->TrayShowDurationSecs.GetValue() = 7;

    const int durationBefore = m_Tooltip->GetLastDuration();
    EXPECT_FALSE(m_Window->ShowTrayTooltip(wxPoint(-1, 200)));
    EXPECT_FALSE(m_Window->ShowTrayTooltip(wxPoint(200, -1)));
    EXPECT_EQ(durationBefore, m_Tooltip->GetLastDuration()) << "unknown positions never reach the tooltip";
    EXPECT_EQ(wxPoint(0, 0), m_Tooltip->GetLastPos());

    const wxRect screen = Screen();
    const wxPoint inside(screen.x + 200, screen.y + 150);
    EXPECT_TRUE(m_Window->ShowTrayTooltip(inside));
    EXPECT_EQ(inside, m_Tooltip->GetLastPos());
    EXPECT_EQ(7000, m_Tooltip->GetLastDuration());

    const wxPoint outside(screen.GetRight() + 300, screen.GetBottom() + 300);
    EXPECT_TRUE(m_Window->ShowTrayTooltip(outside));
    EXPECT_TRUE(screen.Contains(m_Tooltip->GetLastPos())) << "brought onto the screen";
}

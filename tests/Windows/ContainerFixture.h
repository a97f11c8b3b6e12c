#pragma once
// Skinned windows in tests: a context that also records the redraws of other windows, the
// commands and menus asked of the control window, and hands out a window position store of the
// test's own; an item whose drawing, timer, smart-hiding and input answers the test sets and
// which counts what it was given; and a window that shows its members to the test.
#include <memory>
#include <vector>

#include <wx/rawbmp.h>
#include <wx/timer.h>

#include "ScreenWindows.h"
#include "TempDir.h"
#include "TestClock.h"
#include "TestSkin.h"
#include "WindowFixture.h"
#include "Application/Items/Item.h"
#include "Application/Windows/WindowContainer.h"
#include "Application/Windows/WindowManager.h"

class CContainerTestContext : public CTestWindowContext
{
public:
    CWindowManager* GetWindowManager() override { return m_Manager; }
    bool IsRedrawing() override { return m_Redrawing; }
    void RedrawAll(bool, bool bOnlyMonthChange) override { m_RedrawAll.push_back(bOnlyMonthChange ? "month" : "all"); }
    void RedrawOne(CWindowContainer*, bool, const wxPoint&) override { ++m_RedrawOne; }
    CWindowBase* GetAlarmWindow() override { return m_Alarm; }
    void SendCommand(int id) override { m_Commands.push_back(id); }
    wxMenu* CreateMenu(CWindowContainer*, const wxPoint&) override
    {
        ++m_Menus;
        return nullptr;
    }

    CWindowManager* m_Manager = nullptr;
    CWindowBase* m_Alarm = nullptr;
    bool m_Redrawing = false;
    std::vector<wxString> m_RedrawAll;
    int m_RedrawOne = 0;
    std::vector<int> m_Commands;
    int m_Menus = 0;
};

// Fills its rectangle with its colour (when it has one) and answers as the test says.
class CProbeItem : public CItem
{
public:
    CProbeItem(CSkin* skin, CWindowContainer* window, const wxRect& rect, int updateRate = -1)
        : CItem(skin, window)
    {
        Set("x1", wxString::Format("%i", rect.x));
        Set("y1", wxString::Format("%i", rect.y));
        Set("w", wxString::Format("%i", rect.width));
        Set("h", wxString::Format("%i", rect.height));
        CopyToRaw();   // a layout that recalculates starts from the raw texts
        SetWRaw(wxString::Format("%i", rect.width));
        SetHRaw(wxString::Format("%i", rect.height));
        m_UpdateRate = updateRate;
    }
    CItem* Duplicate() override { return nullptr; }
    wxRect Draw(wxBitmap& bitmap) override
    {
        ++m_Draws;
        m_BitmapSize = bitmap.GetSize();
        if (m_Colour.IsOk())
        {
            wxAlphaPixelData data(bitmap);
            wxAlphaPixelData::Iterator p(data);
            for (int y = m_ItemRect.y; y < m_ItemRect.GetBottom() + 1 && y < bitmap.GetHeight(); ++y)
                for (int x = m_ItemRect.x; x < m_ItemRect.GetRight() + 1 && x < bitmap.GetWidth(); ++x)
                {
                    p.MoveTo(data, x, y);
                    p.Red() = m_Colour.Red();
                    p.Green() = m_Colour.Green();
                    p.Blue() = m_Colour.Blue();
                    p.Alpha() = 255;
                }
        }
        return m_ItemRect;
    }
    eEventResult OnTimer() override { return m_TimerAnswer; }
    eSmartHideStatus GetSmartHideStatus() override { return m_SmartHide; }
    TooltipClient* GetToolTip(const wxPoint&) override
    {
        ++m_TooltipQuestions;
        return nullptr;
    }
    eEventResult OnLeftDown(wxMouseEvent& e) override { return Record("LEFT_DOWN", e); }
    eEventResult OnLeftUp(wxMouseEvent& e) override { return Record("LEFT_UP", e); }
    eEventResult OnRightUp(wxMouseEvent& e) override { return Record("RIGHT_UP", e); }
    eEventResult OnMouseMove(wxMouseEvent& e) override { return Record("MOTION", e); }
    eEventResult OnMouseWheel(wxMouseEvent& e) override { return Record("WHEEL", e); }
    eEventResult OnLeftDoubleClick(wxMouseEvent& e) override { return Record("LEFT_DCLICK", e); }
    eEventResult OnKeyUp(wxKeyEvent&) override
    {
        m_Events.push_back("KEY_UP");
        return EVENT_RESULT_NONE;
    }
    wxString Get(const wxString& key) override { return key == "focus" ? m_Focus : CItem::Get(key); }

    eEventResult Record(const char* name, wxMouseEvent& e)
    {
        m_Events.push_back(wxString::Format("%s %i,%i", name, e.GetX(), e.GetY()));
        return m_InputAnswer;
    }

    wxColour m_Colour;
    int m_Draws = 0;
    wxSize m_BitmapSize;   // of the last picture it drew into
    int m_TooltipQuestions = 0;
    eEventResult m_TimerAnswer = EVENT_RESULT_NONE;
    eEventResult m_InputAnswer = EVENT_RESULT_NONE;
    eSmartHideStatus m_SmartHide = SMART_HIDE_DONT_CARE;
    wxString m_Focus = "0";
    std::vector<wxString> m_Events;
};

class CTestContainer : public CWindowContainer
{
public:
    using CWindowContainer::CWindowContainer;
    using CWindowContainer::m_CurrentResize;
    using CWindowContainer::m_Delta;
    using CWindowContainer::m_MoveStartPos;
    using CWindowContainer::m_RealWindowSize;
    using CWindowContainer::m_RedrawTimer;
    using CWindowContainer::m_ResizeWindowSize;
    using CWindowContainer::m_SizeStartPos;
    using CWindowContainer::m_Timer;
    using CWindowContainer::m_WindowPos;
    using CWindowContainer::m_WindowSize;
    static const wxBitmap& ResizeImage() { return c_ResizeImage; }

    CProbeItem* Add(const wxRect& rect, int updateRate = -1)
    {
        CProbeItem* item = new CProbeItem(GetSkin(), this, rect, updateRate);
        AddItem(item);
        return item;
    }
    // Every paint tick the window would have had in that many seconds of the clock.
    void Tick(CTestClock& clock, int seconds)
    {
        wxTimer timer;
        wxTimerEvent tick(timer);
        for (int i = 0; i < seconds; ++i)
        {
            clock.AdvanceMillis(c_PaintTick);
            OnPaintTimer(tick);
        }
    }
};

// Lays the window out, puts it on top at the place, shows it and waits until it is on screen.
inline void ShowOnScreen(CWindowContainer& window, const wxPoint& place)
{
    using namespace WindowTestTools;
    ASSERT_TRUE(window.Create());
    ASSERT_TRUE(window.Initialize(false));
    window.Move(place, true);
    window.ShowWindow(true);
    window.SetZPosition();
    // Until the window manager has placed it and stacked it on top.
    ASSERT_TRUE(PumpUntil([&] { return ShownOnTopAt(XidOf(window), place.x, place.y); }));
}

// A context of the test's own with a position store in a folder of its own.
class ContainerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CWindowContext::Install(&m_Context);
        m_Manager = std::make_unique<CWindowManager>(m_Dir.Path());
        m_Manager->SetVirtualScreen(wxSize(1280, 1024));
        m_Manager->Reload();
        m_Context.m_Manager = m_Manager.get();
        m_SnapKeysBefore = CWindowContainer::c_SnapKeysDown;
        CWindowContainer::c_SnapKeysDown = [this] { return m_SnapKeys; };
    }
    void TearDown() override
    {
        CWindowContainer::c_SnapKeysDown = m_SnapKeysBefore;
        m_Context.m_Manager = nullptr;
        m_Manager.reset();
        CWindowContext::Install(nullptr);
    }
    CConfig& Config() { return m_Context.m_Config; }

    CTestClock m_Clock;
    CTempDir m_Dir;
    CContainerTestContext m_Context;
    std::unique_ptr<CWindowManager> m_Manager;
    CTestSkin m_Skin{"MySkin"};
    bool m_SnapKeys = false;
    std::function<bool()> m_SnapKeysBefore;
};

// Scripts and the desktop windows in this process: which redraw a script asks for, and that a
// window's visibility for scripts is its setting, not the screen, while smart hiding keeps a
// window off the screen whatever a script shows.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Application/Settings/Config.h"
#include "Application/Windows/WindowContext.h"
#include "ScriptingFixture.h"

namespace
{
// The fixture's settings for the windows.
class CSettingsContext : public CWindowContext
{
public:
    CConfig* GetConfig() override { return config; }
    // Borrowed from the fixture and null until SetUp points it at m_Config.
    CConfig* config = nullptr;
};

class ScriptingWindowsTest : public ScriptingTest
{
protected:
    void SetUp() override
    {
        // The base goes first because it provides the m_Config that the next line reads.
        ScriptingTest::SetUp();
        m_Windows.config = m_Config.get();
        // Installed before the windows are added, so that a window asking for its settings while
        // being set up finds them.
        CWindowContext::Install(&m_Windows);
        ASSERT_TRUE(AddCalendarWindows());
    }
    void TearDown() override
    {
        // The windows go while their context is still installed; only then is the context
        // withdrawn and the base fixture taken down.
        m_Scripts.windows.clear();
        CWindowContext::Install(nullptr);
        ScriptingTest::TearDown();
    }

    CSettingsContext m_Windows;
};
}   // namespace

TEST_F(ScriptingWindowsTest, RedrawOfAllWindowsRefreshesBackgroundsOnlyForOne)
{
    struct Row
    {
        const char* call;
        bool background, monthOnly;
    };
    const Row rows[] = {
        {"Toskavelin_Redraw(0)", false, false},
        {"Toskavelin_Redraw(1, '')", true, false},
        {"Toskavelin_Redraw('1', nil)", true, false},   // as an action passes it
        {"Toskavelin_Redraw(2)", false, false},         // exactly 1 refreshes
        {"Toskavelin_Redraw(0, nil, true)", false, true},
    };
    for (const Row& row : rows)
    {
        // Cleared for each row so that index 0 below is the redraw of this row's call.
        m_Scripts.redraws.clear();
        ASSERT_EQ("", Lua(row.call)) << row.call;
        ASSERT_EQ(1u, m_Scripts.redraws.size()) << row.call;
        EXPECT_EQ(row.background, m_Scripts.redraws[0].background) << row.call;
        EXPECT_EQ(row.monthOnly, m_Scripts.redraws[0].monthOnly) << row.call;
    }
    m_Scripts.redraws.clear();
    // A second argument of '' or nil still counted as all windows in the rows above; a real name
    // adds no entry to this list.
    EXPECT_EQ("", Lua("Toskavelin_Redraw(1, 'Calendar.2')"));
    EXPECT_TRUE(m_Scripts.redraws.empty()) << "a named window alone";
}

TEST_F(ScriptingWindowsTest, SmartlyHiddenWindowCountsAsVisibleAndStaysHiddenWhenShown)
{
    // Index 1 is Calendar.2 and index 0 is Calendar. The pointer is borrowed and holds until
    // TearDown clears the list.
    CWindowContainer* copy = m_Scripts.windows[1].get();
    copy->SetWindowState(WINDOW_STATE_SMARTLY_HIDDEN);
    ASSERT_FALSE(copy->IsShown());
    EXPECT_EQ("true", Value("Toskavelin_IsWindowVisible('Calendar.2')")) << "the setting, not the screen";
    // Hidden by its name with the skin in front and queried without it: both forms reach the same
    // window.
    ASSERT_EQ("", Lua("Toskavelin_HideWindow('MySkin::Calendar.2')"));
    EXPECT_EQ("false", Value("Toskavelin_IsWindowVisible('Calendar.2')"));
    EXPECT_EQ("true", Value("Toskavelin_IsWindowVisible('Calendar')")) << "the window itself is still visible";
    EXPECT_FALSE(m_Config->WindowVisible.Get("MySkin", "Calendar.2"));
    EXPECT_TRUE(m_Config->WindowVisible.Get("MySkin", "Calendar"));

    // Set again after the hide call, so that the show call meets a smartly hidden window.
    copy->SetWindowState(WINDOW_STATE_SMARTLY_HIDDEN);
    // Showing Calendar also turns the setting of Calendar.2 back on, whereas hiding Calendar.2
    // left Calendar alone.
    ASSERT_EQ("", Lua("Toskavelin_ShowWindow('Calendar')"));
    PumpEvents(50);
    EXPECT_TRUE(m_Config->WindowVisible.Get("MySkin", "Calendar.2"));
    EXPECT_EQ("true", Value("Toskavelin_IsWindowVisible('Calendar.2')"));
    EXPECT_FALSE(copy->IsShown()) << "smart hiding keeps it off the screen";
    // Each poll also moves the clock on by 20 ms; without that the fade would not come to its end.
    EXPECT_TRUE(PumpUntil([&] {
        m_Clock.AdvanceMillis(20);   // fades end by the program's clock
        return m_Scripts.windows[0]->IsShown();
    })) << "the window itself is shown";
}

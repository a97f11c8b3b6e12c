// The records of skin windows: filled from the settings, written back, the tray icon's actions,
// the window's variables and the row icon. No display: no window is running, so no window holds
// an event or task list.
#include <memory>

#include <gtest/gtest.h>

#include "Application/Control/AppContext.h"
#include "Application/Dialogs/DialogOptions.h"
#include "Application/Settings/Config.h"
#include "Application/Skins/SkinRecords.h"
#include "LogCapture.h"
#include "tests/Settings/ConfigFixture.h"

namespace
{
// These tests carry settings text through CDialogOptions and back. Load puts the text in a
// configuration file, reads it into a CConfig and installs m_App, whose GetConfig hands that
// object out. It has to come first in a test, because the CDialogOptions calls are given no
// configuration of their own. FillTreeData then turns the stored values into a CTreeData record,
// WriteSkinSettings stores a changed record, and the results are checked in the configuration or
// in the saved file.
class CRecordsAppContext : public CAppContext
{
public:
    CConfig* GetConfig() override { return config; }
    // Not owned: it points at the fixture's m_Config and is null until Load has run.
    CConfig* config = nullptr;
};

class SkinTreeDataTest : public ConfigFileTest
{
protected:
    void Load(const std::string& text)
    {
        Open(text);
        m_Config = std::make_unique<CConfig>(false);
        m_Config->Load(true);
        m_App.config = m_Config.get();
        // Installed last, when the configuration is loaded and m_App already points at it.
        CAppContext::Install(&m_App);
    }
    void TearDown() override
    {
        // The context is removed before the configuration is deleted, as m_App would otherwise
        // still hand out a dangling pointer. The base fixture is taken down last.
        CAppContext::Install(nullptr);
        m_Config.reset();
        ConfigFileTest::TearDown();
    }

    CRecordsAppContext m_App;
    std::unique_ptr<CConfig> m_Config;
};
}   // namespace

TEST_F(SkinTreeDataTest, ACopyIsReadUnderItsFullId)
{
    // Each id reads its own group and then the defaults, never the group of another copy.
    // Calendar.3 has no group, so its scale is the default 100 and not Calendar's 120.
    Load("[DefaultSettings]\nWindowScale=100\n"
         "[OverriddenSettings/Glass/Calendar]\nWindowScale=120\nWindowPosition=0\n"
         "[OverriddenSettings/Glass/Calendar.2]\nWindowScale=150\nWindowPosition=2\nClickThrough=0\n"
         "ExcludedCategories=Work;;Home\n");
    struct Case
    {
        const char* id;
        int count;
        int scale;
        // The record holds the stored position plus one, which leaves 0 for "no override": a
        // stored 2 becomes 3, a stored 0 becomes 1 and a missing key gives 0.
        int position;
        int clickThrough;
        // "Work;;Home" counts as 2, since the empty part between the semicolons is dropped.
        size_t excluded;
    };
    const Case cases[] = {
        {"Calendar.2", 2, 150, 3, CLICKTHROUGH_DISABLED, 2},
        {"Calendar", 0, 120, 1, CLICKTHROUGH_DEFAULT, 0},
        {"Calendar.3", 3, 100, 0, CLICKTHROUGH_DEFAULT, 0},
    };
    for (const Case& c : cases)
    {
        CTreeData data;
        CDialogOptions::FillTreeData(&data, "Glass", c.id);
        EXPECT_EQ(data.count, c.count) << c.id;
        EXPECT_EQ(data.window, "Calendar") << c.id;
        EXPECT_EQ(data.FullWindowId(), c.id);
        EXPECT_EQ(data.settings.scale, c.scale) << c.id;
        EXPECT_EQ(data.settings.windowPosition, c.position) << c.id;
        EXPECT_EQ(data.settings.clickThrough, c.clickThrough) << c.id;
        EXPECT_EQ(data.excludedCategories.size(), c.excluded) << c.id;
        EXPECT_FALSE(data.settings.eventValid || data.settings.todoValid) << c.id;
        // A window that excludes categories gets icon 7, one without exclusions gets 6.
        EXPECT_EQ(CDialogOptions::GetWindowIconId(&data), c.excluded ? 7 : 6) << c.id;
        EXPECT_TRUE(data.actions.empty()) << c.id;
    }
}

TEST_F(SkinTreeDataTest, TheTrayIconsActionsInAnyCase)
{
    Load("[Variables/Glass/TrayIcon]\nLeftClickAction=Show\nDoubleClickAction=Old\nDoubleLeftClickAction=New\n"
         "[DefaultSettings]\nTrayIconElement=Clock\n");
    CTreeData data;
    CDialogOptions::FillTreeData(&data, "Glass", "TrayIcon");
    // The record has all six actions although the settings name only three keys; those without a
    // setting are present with an empty text.
    EXPECT_EQ(data.actions.size(), 6u);
    EXPECT_EQ(data.actions["LeftClickAction"], "Show");
    // Both spellings of the double click are stored, and the value under DoubleClickAction wins.
    EXPECT_EQ(data.actions["DoubleLeftClickAction"], "Old");
    EXPECT_EQ(data.actions["RightClickAction"], "");
    EXPECT_EQ(data.trayIconElement, "Clock");
    EXPECT_EQ(CDialogOptions::GetActions("Glass", "trayicon").size(), 6u);
    EXPECT_TRUE(CDialogOptions::GetActions("Glass", "Calendar").empty());

    // Written back, the old key is left as it was.
    CDialogOptions::WriteSkinSettings(&data, "Glass", "TrayIcon");
    // Writing stores the record's value under the newer key, so "Old" replaces the "New" that was
    // there.
    EXPECT_EQ(m_Config->ReadVariable("Glass", "TrayIcon", "DoubleLeftClickAction"), "Old");
    EXPECT_EQ(m_Config->ReadVariable("Glass", "TrayIcon", "DoubleClickAction"), "Old");
}

TEST_F(SkinTreeDataTest, WritingBackOverridesAndRemovals)
{
    Load("[OverriddenSettings/Glass/Calendar.1]\nWindowPosition=1\nClickThrough=1\n"
         "[DefaultSettings]\nTodoListEmptyAtTop=0\nEventListShowEmptyDays=0\n");
    struct Case
    {
        int position;
        int clickThrough;
        bool todoValid;
        bool positionKept;
        // Compared only when the position is kept; the same holds for storedClick and clickKept.
        int storedPosition;
        bool clickKept;
        bool storedClick;
    };
    // Zero removes an override. Otherwise a position is stored one lower (3 becomes 2, 1 becomes
    // 0), and click-through 2 is stored as false and 1 as true. The removing case stands last
    // because the check of the saved file depends on it.
    const Case cases[] = {
        {3, 2, true, true, 2, true, false},
        {1, 1, false, true, 0, true, true},
        {0, 0, false, false, 0, false, false},
    };
    for (const Case& c : cases)
    {
        CTreeData data;
        CDialogOptions::FillTreeData(&data, "Glass", "Calendar.1");
        data.settings.windowPosition = c.position;
        data.settings.clickThrough = c.clickThrough;
        data.settings.todoValid = c.todoValid;
        data.settings.emptyAtTop = true;
        data.settings.showEmptyDays = true;   // no event list: never written
        data.excludedCalendars.clear();
        CDialogOptions::WriteSkinSettings(&data, "Glass", "Calendar.1");
        EXPECT_EQ(m_Config->WindowPosition.HasValue("Glass", "Calendar.1"), c.positionKept) << c.position;
        if (c.positionKept)
        {
            EXPECT_EQ(m_Config->WindowPosition.Get("Glass", "Calendar.1"), c.storedPosition);
        }
        EXPECT_EQ(m_Config->ClickThrough.HasValue("Glass", "Calendar.1"), c.clickKept) << c.clickThrough;
        if (c.clickKept)
        {
            EXPECT_EQ(m_Config->ClickThrough.Get("Glass", "Calendar.1"), c.storedClick);
        }
        // With a valid task list the flag is written both to the default and to this window;
        // without one, neither is touched.
        EXPECT_EQ(m_Config->TodoListEmptyAtTop.Get("", ""), c.todoValid) << c.todoValid;
        EXPECT_EQ(m_Config->TodoListEmptyAtTop.HasValue("Glass", "Calendar.1"), c.todoValid);
        EXPECT_FALSE(m_Config->EventListShowEmptyDays.Get("", ""));
        // An empty list of calendars is still stored as the window's own override, unlike a
        // position of 0, which removes the key.
        EXPECT_TRUE(m_Config->ExcludedCalendars.HasValue("Glass", "Calendar.1"));
        EXPECT_EQ(m_Config->ExcludedCalendars.Get("Glass", "Calendar.1"), "");
        // Both places are reset, so that the next case does not find the value this one wrote.
        m_Config->TodoListEmptyAtTop.Set("", "", false);
        m_Config->TodoListEmptyAtTop.Clear("Glass", "Calendar.1");
    }
    m_Config->Save(true);
    // rfind with position 0 matches only at the start of the line, so this tests the key and not
    // text further along.
    for (const std::string& line : GroupLines("OverriddenSettings/Glass/Calendar.1"))
        EXPECT_TRUE(line.rfind("WindowPosition=", 0) != 0 && line.rfind("ClickThrough=", 0) != 0) << line;
}

TEST_F(SkinTreeDataTest, TheWindowsVariablesAndTheirStoredValues)
{
    Load("[Variables/Glass/Calendar.2]\nWidth=300\n[Variables/Glass/Calendar]\nWidth=250\n");
    SkinInfo info;
    info.variables["Calendar"]["Width"] = Variable{false, "", "", "Width", "200", "200", "", "", "integer"};
    // The leading true marks the variable as hidden.
    info.variables["Calendar"]["Margin"] = Variable{true, "", "", "Margin", "4", "4", "", "", ""};
    info.variables[""]["Theme"] = Variable{false, "", "", "Theme", "dark", "dark", "", "", ""};
    struct Case
    {
        const char* id;
        bool useDefaults;
        const char* width;
    };
    // The copies share Calendar's definitions but not its stored values: Calendar.2 reads 300,
    // while Calendar.3 has nothing stored and gets the definition's 200 instead of Calendar's 250.
    // With useDefaults set, the stored 300 is ignored too.
    const Case cases[] = {{"Calendar.2", false, "300"}, {"Calendar", false, "250"}, {"Calendar.3", false, "200"},
                          {"Calendar.2", true, "200"}};
    for (const Case& c : cases)
    {
        CVariableArray variables = CDialogOptions::GetVariables(&info, "Glass", c.id, c.useDefaults);
        ASSERT_EQ(variables.size(), 1u) << c.id;   // the hidden one is never handed out
        EXPECT_EQ(variables[0]->value, c.width) << c.id;
        EXPECT_EQ(variables[0]->skin, "Glass");
        EXPECT_EQ(variables[0]->window, c.id);
        // The array holds plain pointers to objects made for the caller, who has to delete them.
        delete variables[0];
    }
    // An empty window id asks for the variables that belong to the skin as a whole.
    CVariableArray globals = CDialogOptions::GetVariables(&info, "Glass", "", false);
    ASSERT_EQ(globals.size(), 1u);
    EXPECT_EQ(globals[0]->name, "Theme");
    delete globals[0];
    EXPECT_TRUE(CDialogOptions::GetVariables(nullptr, "Glass", "Calendar", false).empty());
    EXPECT_TRUE(CDialogOptions::GetVariables(&info, "Glass", "Today", false).empty());

    // A record's variable that could reach another group is not written.
    Variable bad{false, "Glass", "Calendar", "../Other", "", "x", "", "", ""};
    Variable good{false, "Glass", "Calendar", "Width", "", "275", "", "", ""};
    CTreeData data;
    // These are locals, not allocated objects, so nothing may delete them through the record. The
    // refused one comes first, which shows that skipping it does not stop the rest from being
    // written.
    data.variables = {&bad, &good};
    CLogCapture log;
    CDialogOptions::WriteSkinSettings(&data, "Glass", "Calendar");
    log.Flush();
    EXPECT_EQ(m_Config->ReadVariable("Glass", "Calendar", "Width"), "275");
    EXPECT_TRUE(log.Contains("The skin variable \"../Other\" has a name that cannot be stored; it is skipped"))
        << log.All();
    // The configuration must reach the disk first, as the next check reads the file and not the
    // object in memory.
    ASSERT_TRUE(m_Config->Flush());
    EXPECT_EQ(FileText().find("Other"), std::string::npos) << FileText();
}

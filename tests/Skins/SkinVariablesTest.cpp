// Skin variables and the substitution of attribute values: "%name%", "#SCALE#" and the one
// conditional, the user's values in the settings file, and the copies of a window. No display.
#include <climits>
#include <limits>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "PixelText.h"
#include "TestSkin.h"
#include "tests/Settings/ConfigFixture.h"

namespace
{
class SkinVariablesTest : public ConfigFileTest
{
protected:
    void SetUp() override
    {
        Open("");
        m_Context.m_Config = &m_Config;
        m_Skin.CreateVariableValue("Calendar", "Width", "200", "The width", "100;200;300", "integer", false);
        m_Skin.CreateVariableValue("Calendar", "x", "3", "", "", "", false);
        m_Skin.CreateVariableValue("Calendar", "b", "5", "", "", "", false);
        m_Skin.CreateVariableValue("Calendar", "Shared", "window", "", "", "", false);
        m_Skin.CreateVariableValue("Calendar", "Empty", "", "", "", "", false);
        m_Skin.CreateVariableValue("Calendar", "Show", "true", "", "", "boolean", false);
        m_Skin.CreateVariableValue("Calendar", "Off", "false", "", "", "", false);
        m_Skin.CreateVariableValue("Calendar", "Time", "", "", "", "timeformat", false);
        m_Skin.CreateVariableValue("Calendar", "Date", "", "", "", "dateformat", false);
        m_Skin.CreateVariableValue("Calendar", "OwnTime", "%H.%M", "", "", "timeformat", false);
        m_Skin.CreateVariableValue("", "Shared", "skin", "", "", "", false);
        m_Skin.CreateVariableValue("", "Margin", "4", "", "", "", true);
    }

    CTestSkinContext m_Context;
    CConfig m_Config{false};
    CTestSkin m_Skin{"Glass"};
};
}   // namespace

TEST_F(SkinVariablesTest, SubstitutionTable)
{
    struct Row
    {
        const char* text;
        const char* window;
        const char* expected;
    };
    const Row rows[] = {
        {"%Width%-10", "Calendar", "200-10"},
        {"50%", "Calendar", "50%"},
        {"100%% done", "Calendar", "100%% done"},
        {"%nothing%", "Calendar", "%nothing%"},
        {"10% of %x%", "Calendar", "10% of 3"},    // " of " is no name; its closing sign opens x
        {"%a%b%", "Calendar", "%a5"},
        {"%x%%b%", "Calendar", "35"},
        {"%Shared%", "Calendar", "window"},         // the window's variable before the skin's
        {"%Shared%", "Today", "skin"},              // a window without it sees the skin's
        {"%Margin%px", "Calendar", "4px"},          // hidden variables are substituted too
        {"%Width%", "Calendar.2", "200"},           // a copy uses its window's definitions
        {"%Width%", "Calendar2", "%Width%"},        // not a copy: no ".n" suffix
        {"%Empty%", "Calendar", "%Empty%"},         // an empty value counts as no variable
        {"%Show%", "Calendar", "1"},                // a boolean
        {"%Off%", "Calendar", "0"},                 // "false" whatever the type
        {"[%Time%]", "Calendar", "[%#H:%M]"},       // no time format set: the built-in one
        {"[%Date%]", "Calendar", "[%#d.%#m.]"},
        {"[%OwnTime%]", "Calendar", "[%H.%M]"},
        {"#SCALE#*2", "Calendar", "1*2"},
        {"#scale#", "Calendar", "#scale#"},
        {"", "Calendar", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(m_Skin.ReplaceVariables(row.text, row.window), row.expected) << row.text << " in " << row.window;
}

TEST_F(SkinVariablesTest, ScaleComesFromTheFontScaleAndTheDisplay)
{
    struct Row
    {
        int fontScale;
        double display;
        const char* expected;
    };
    const Row rows[] = {
        {125, 1.0, "w=1.25"},
        {0, 1.5, "w=1.5"},    // no font scale: the display's alone
        {-5, 2.0, "w=2"},
        {150, 2.0, "w=3"},
    };
    for (const Row& row : rows)
    {
        m_Config.FontScale.Set("", "", row.fontScale);
        m_Context.m_Scale = row.display;
        EXPECT_EQ(m_Skin.ReplaceVariables("w=#SCALE#", "Calendar"), row.expected) << row.fontScale;
    }
}

TEST_F(SkinVariablesTest, AScaledWidthStaysAWidth)
{
    struct Row
    {
        int fontScale;
        double display;
        int pixels;
        int expected;
    };
    const Row rows[] = {
        {150, 2.0, 400, 1200},
        {100, 1.0, 0, 0},     // no largest width stays none
        {100, 1.0, -3, -3},
        {1, 1.0, 40, 1},      // a width the scale rounds away is still one
        {INT_MAX, 1.0, 10000, INT_MAX},   // a settings file's huge scale
        {100, std::numeric_limits<double>::infinity(), 400, INT_MAX},
        {100, std::numeric_limits<double>::quiet_NaN(), 400, 400},
    };
    for (const Row& row : rows)
    {
        m_Config.FontScale.Set("", "", row.fontScale);
        m_Context.m_Scale = row.display;
        EXPECT_EQ(CSkin::ScaledWidth(row.pixels), row.expected) << row.fontScale << " " << row.display << " " << row.pixels;
    }
}

TEST_F(SkinVariablesTest, FormatsFallBackToTheSettingsAndThenTheBuiltInOnes)
{
    struct Row
    {
        const char* timeFormat;
        const char* dateFormat;
        const char* time;
        const char* date;
    };
    const Row rows[] = {
        {"Default", "Default", "%#H:%M", "%#d.%#m."},
        {"", "", "%#H:%M", "%#d.%#m."},
        {"%I:%M %p", "%d/%m", "%I:%M %p", "%d/%m"},
    };
    for (const Row& row : rows)
    {
        m_Config.TimeFormat = row.timeFormat;
        m_Config.DateFormat = row.dateFormat;
        EXPECT_EQ(m_Skin.GetVariableValue("Calendar", "Time"), row.time) << row.timeFormat;
        EXPECT_EQ(m_Skin.GetVariableValue("Calendar", "Date"), row.date) << row.dateFormat;
    }
}

TEST_F(SkinVariablesTest, ConditionalTable)
{
    struct Row
    {
        const char* text;
        const char* expected;
    };
    const Row rows[] = {
        {"1 ? left : right", "left"},
        {"0?a:b:c", "b:c"},
        {"a:b?c", "a:b?c"},
        {"12:30", "12:30"},
        {"x ? a : b", "b"},           // no arithmetic: counts as 0
        {"2-2 ? yes : no", "no"},
        {"3*2 ? a?b : c", "a?b"},     // one conditional only
        {"plain", "plain"},
    };
    CLogCapture log;
    for (const Row& row : rows)
        EXPECT_EQ(CSkin::CheckForConditional(row.text), row.expected) << row.text;
    log.Flush();
    EXPECT_TRUE(log.Contains("ERROR:")) << log.All();   // the evaluator reports "x"
}

TEST_F(SkinVariablesTest, RecalculatingEvaluatesLongerResults)
{
    EXPECT_EQ(m_Skin.RecalculateValue("%Width%-10", "Calendar"), "190");
    EXPECT_EQ(m_Skin.RecalculateValue("%Margin%*%x%", "Calendar"), "12");
    EXPECT_EQ(m_Skin.RecalculateValue("%Margin%", "Calendar"), "4");   // one character: as it is
    EXPECT_EQ(m_Skin.RecalculateValue("", "Calendar"), "");
}

TEST_F(SkinVariablesTest, SettingAValueLogsItAndStoresItInTheSettingsFile)
{
    CLogCapture log;
    EXPECT_TRUE(m_Skin.SetVariableValue("Calendar", "Width", "250"));
    log.Flush();
    EXPECT_TRUE(log.Contains("DEBUG: Changed Width from 200 to 250.")) << log.All();
    EXPECT_EQ(m_Config.ReadVariable("Glass", "Calendar", "Width"), "250");
    ASSERT_TRUE(m_Config.Flush());
    EXPECT_EQ(GroupLines("Variables/Glass/Calendar"), (std::vector<std::string>{"Width=250"}));

    // A copy's id declares nothing; the skin-wide variables are set with the id "".
    log.Clear();
    EXPECT_FALSE(m_Skin.SetVariableValue("Calendar.2", "Width", "300"));
    EXPECT_FALSE(m_Skin.SetVariableValue("Calendar", "Unknown", "1"));
    log.Flush();
    EXPECT_EQ(log.Lines().size(), 0u) << log.All();
    EXPECT_EQ(m_Config.ReadVariable("Glass", "Calendar.2", "Width"), "");
    EXPECT_TRUE(m_Skin.SetVariableValue("", "Margin", "8"));
    ASSERT_TRUE(m_Config.Flush());
    EXPECT_EQ(GroupLines("Variables/Glass"), (std::vector<std::string>{"Margin=8"}));
}

TEST_F(SkinVariablesTest, CopiesOfAWindowKeepValuesOfTheirOwn)
{
    // A value stored for the copy is not seen by the window.
    m_Config.WriteVariable("Glass", "Calendar.2", "Width", "120");
    EXPECT_EQ(m_Skin.GetVariableValue("Calendar.2", "Width"), "120");
    EXPECT_EQ(m_Skin.GetVariableValue("Calendar", "Width"), "200");

    // The window's new value: from the file for the window, from memory for a copy without one.
    ASSERT_TRUE(m_Skin.SetVariableValue("Calendar", "Width", "260"));
    EXPECT_EQ(m_Skin.GetVariableValue("Calendar", "Width"), "260");
    EXPECT_EQ(m_Skin.GetVariableValue("Calendar.3", "Width"), "260");
    EXPECT_EQ(m_Skin.GetVariableValue("Calendar.2", "Width"), "120");
    m_Config.WriteVariable("Glass", "Calendar", "Width", "270");
    EXPECT_EQ(m_Skin.GetVariableValue("Calendar", "Width"), "270");
    EXPECT_EQ(m_Skin.GetVariableValue("Calendar.3", "Width"), "260");
}

TEST_F(SkinVariablesTest, DefinitionsAndCopies)
{
    EXPECT_EQ(m_Skin.GetVariableValues("Calendar.2", "Width"), "100;200;300");
    EXPECT_EQ(m_Skin.GetVariableDescriptions("Calendar.2", "Width"), "The width");
    EXPECT_EQ(m_Skin.GetVariableValues("Calendar", "Missing"), "");
    EXPECT_EQ(m_Skin.GetVariableValue("Calendar", "Missing"), "");
    EXPECT_EQ(m_Skin.GetAllVariables("").size(), 2u);
    EXPECT_EQ(m_Skin.GetAllVariables("Calendar").size(), 10u);
    EXPECT_EQ(m_Skin.GetAllVariables("Calendar.2").size(), 0u);   // the id exactly as given

    // Declaring again replaces; a theme changes nothing.
    m_Skin.CreateVariableValue("Calendar", "x", "7", "", "", "", false);
    m_Skin.SetThemeVariableValue("Calendar", "x", "9");
    EXPECT_EQ(m_Skin.GetVariableValue("Calendar", "x"), "7");

    CVariableMapMap copy;
    CSkin::CopyVariableMap(m_Skin.GetVariables(), copy);
    ASSERT_EQ(copy.size(), 2u);
    const Variable& margin = copy[""]["Margin"];
    EXPECT_TRUE(margin.hidden);
    EXPECT_EQ(margin.value, "4");
    EXPECT_EQ(copy["Calendar"]["Width"].values, "100;200;300");
    EXPECT_EQ(copy["Calendar"]["Width"].defaultValue, "200");
    CSkin::DeleteVariableMap(copy);
    EXPECT_TRUE(copy.empty());
    // The changed value is the copy's; the declared one stays the default.
    ASSERT_TRUE(m_Skin.SetVariableValue("Calendar", "Width", "250"));
    CSkin::CopyVariableMap(m_Skin.GetVariables(), copy);
    EXPECT_EQ(copy["Calendar"]["Width"].value, "250");
    EXPECT_EQ(copy["Calendar"]["Width"].defaultValue, "200");
}

TEST_F(SkinVariablesTest, OnlyPlainNamesAreDeclaredAndStored)
{
    struct Row
    {
        wxString name;
        bool plain;
    };
    const Row rows[] = {
        {"Colour_2", true},
        {"a.b", true},
        {wxString::FromUTF8("Größe"), true},
        {"a/b", false},
        {"..", false},
        {"a..b", false},
        {"a\\b", false},
        {"a\nb", false},
        {"a\tb", false},
        {wxString("a") + wxUniChar(0x7F), false},
        {wxString("a") + wxUniChar(0x85), false},
    };
    for (const Row& row : rows)
    {
        CLogCapture log;
        m_Skin.CreateVariableValue("Calendar", row.name, "1", "", "", "", false);
        EXPECT_EQ(m_Skin.SetVariableValue("Calendar", row.name, "2"), row.plain) << row.name;
        log.Flush();
        EXPECT_EQ(log.Contains("Variable \"" + row.name +
                               "\" cannot be created because its name contains an illegal character."),
                  !row.plain)
            << row.name << log.All();
        EXPECT_EQ(m_Config.ReadVariable("Glass", "Calendar", row.name), row.plain ? "2" : "") << row.name;
    }
    ASSERT_TRUE(m_Config.Flush());
    // Only the plain names reach the file (the toolkit escapes the letters beyond ASCII).
    const std::vector<std::string> lines = GroupLines("Variables/Glass/Calendar");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Colour_2=2");
    EXPECT_EQ(lines[1], "a.b=2");
}

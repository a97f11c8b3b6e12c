// The scripting functions in the built program on the test display: the checking scripts of
// tests/data/scripting lie in the user's scripts folder, a second start runs their steps
// through "-e", and the test reads what they found in the log and sees the effects on the
// screen, in the settings file, the alarms file and the calendar files.
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include "ChildProcess.h"
#include "ScreenWindows.h"
#include "TempDir.h"

namespace
{
const std::string c_Program = TOSKAVELIN_BIN_DIR "/toskavelin";

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Whether a line of the log says that a scripting function is not built yet.
bool ScriptingFunctionNotBuilt(const std::string& log)
{
    for (size_t at = log.find("DEBUG: Lua_"); at != std::string::npos; at = log.find("DEBUG: Lua_", at + 1))
        if (Contains(log.substr(at, log.find('\n', at) - at), "not built yet"))
            return true;
    return false;
}

// The value of the key in the group of an INI text; "(none)" when the group or key is absent.
std::string IniValue(const std::string& text, const std::string& group, const std::string& key)
{
    const size_t start = text.find("[" + group + "]\n");
    if (start == std::string::npos)
        return "(none)";
    const size_t end = text.find("\n[", start + 1);
    const std::string body = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const size_t line = body.find("\n" + key + "=");
    if (line == std::string::npos)
        return "(none)";
    const size_t value = line + key.size() + 2;
    return body.substr(value, body.find('\n', value) - value);
}

// An iCalendar file of events that start at the time, each with its alarm two hours before.
std::string Events(const std::vector<std::string>& uids, time_t start)
{
    char when[32];
    std::strftime(when, sizeof(when), "%Y%m%dT%H%M%SZ", std::gmtime(&start));
    std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n";
    for (const std::string& uid : uids)
        text += "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:" + when +
                "\r\nDURATION:PT1H\r\nSUMMARY:Meeting " + uid +
                "\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT2H\r\nDESCRIPTION:x\r\nEND:VALARM\r\nEND:VEVENT\r\n";
    return text + "END:VCALENDAR\r\n";
}

// A home folder whose settings show the default skin's Calendar, a copy of it and Todo List,
// with the calendars Home and Work, and whose scripts folder holds the checking scripts.
class ScriptingProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(wxFileName::Mkdir(Config() + "/scripts", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
        for (const char* script : {"check.lua", "windows.lua", "alarms.lua"})
            ASSERT_TRUE(wxCopyFile(TOSKAVELIN_TEST_DATA "/scripting/" + wxString(script),
                                   Config() + "/scripts/" + script));
        m_Start = std::time(nullptr) / 60 * 60 + 3600;
        ASSERT_TRUE(CTempDir::WriteFile(Config() + "/work.ics", Events({"a1", "a2", "a3", "a4"}, m_Start)));
        ASSERT_TRUE(CTempDir::WriteFile(Config() + "/home.ics", Events({}, m_Start)));
        std::string settings = "[GlobalSettings]\nFirstRun=0\nStartupDelaySecs=0\nAlarmDefaultSnoozeTime=120\n"
                               "[ActiveSkins]\nCount=6\n";
        const char* const windows[] = {"Alarm", "Tooltip", "Today", "Calendar", "Calendar.2", "Todo List"};
        for (int i = 0; i < 6; ++i)
            settings += "[ActiveSkins/Window" + std::to_string(i + 1) + "]\nSkin=Vevavo4\nName=" + windows[i] + "\n";
        settings += "[OverriddenSettings/Vevavo4/Calendar.2]\nIncludedCalendars=Home\n"
                    "[Calendars]\nCount=2\n";
        const char* const calendars[] = {"Home", "Work"};
        for (int i = 0; i < 2; ++i)
        {
            const std::string name = calendars[i];
            settings += "[Calendars/Calendar" + std::to_string(i + 1) + "]\nName=" + name +
                        "\nPlugin=iCalendar Format\n[iCalendar Format/" + name + "]\nFilename=" +
                        Config().ToStdString() + "/" + wxString(name).Lower().ToStdString() + ".ics\n";
        }
        ASSERT_TRUE(CTempDir::WriteFile(Config() + "/furmxrccyz1.ini", settings));

        m_Running = Start({"--debug"});
        ASSERT_TRUE(m_Running->WaitFor([&] { return Contains(Log(), "DEBUG: Start-up completed"); })) << Log();
    }
    void TearDown() override
    {
        if (!m_Running)
            return;
        m_Running->Terminate();
        EXPECT_EQ(0, m_Running->Wait()) << m_Running->Output();
        EXPECT_FALSE(Contains(Log(), ": FAILED")) << Log();
        EXPECT_FALSE(Contains(Log(), "ERROR: Running function")) << Log();
    }

    std::unique_ptr<CProcess> Start(const std::vector<std::string>& args)
    {
        return std::make_unique<CProcess>(c_Program, args,
                                          std::vector<std::string>{"HOME=" + m_Home.Path().ToStdString()},
                                          wxEmptyString, m_Output.File(wxString::Format("run%i.txt", m_Runs++)));
    }

    // Runs the step of the checking script in the running program, as a second start hands it
    // over, and waits until the step is done.
    void Step(const std::string& call)
    {
        auto second = Start({"-e", call});
        EXPECT_EQ(0, second->Wait()) << second->Output();
        const std::string step = call.substr(call.find('(') + 2, call.find(')') - call.find('(') - 3);
        EXPECT_TRUE(m_Running->WaitFor([&] { return Contains(Log(), "] step " + step + " done\n"); }))
            << call << "\n" << Log();
    }

    // Waits until the program shows the number of windows whose title begins with the window id
    // on the screen; false when it does not.
    bool ShowsWindows(const char* id, size_t count)
    {
        const std::string prefix = id;
        return m_Running->WaitFor([&] {
            size_t shown = 0;
            for (const ScreenWindow& window : VisibleWindowsOf(m_Running->Pid()))
                shown += window.title.rfind(prefix, 0) == 0 && window.title.size() > prefix.size() &&
                         (window.title[prefix.size()] == ' ' || window.title[prefix.size()] == '.');
            return shown == count;
        });
    }

    wxString Config() const { return m_Home.File(".config/.furmxrccyz1"); }
    std::string Log() const { return CTempDir::ReadFile(Config() + "/furmxrccyz1.log"); }
    std::string Settings() const { return CTempDir::ReadFile(Config() + "/furmxrccyz1.ini"); }

    CTempDir m_Home;
    CTempDir m_Output;
    int m_Runs = 0;
    time_t m_Start = 0;
    std::unique_ptr<CProcess> m_Running;
};
}   // namespace

TEST_F(ScriptingProgramTest, WindowsItemsAndSkinValues)
{
    ASSERT_TRUE(ShowsWindows("Calendar", 2)) << "the window and its copy";
    Step("WindowsStep('look')");
    const std::string look = Log();
    // Each warning as often as the script caused it; an empty name asks for no window at all.
    const std::pair<const char*, size_t> warnings[] = {
        {"WARNING: Lua_IsWindowVisible(): The window \"Nothing\" was not found.\n", 1},
        {"WARNING: Lua_IsWindowVisible(): The window parameter is missing.\n", 1},
        {"WARNING: Lua_GetAllItems(): Found more than one window called \"Calendar\".\n", 1},
        {"WARNING: Lua_GetAllItems(): Unable to find window \"Nothing\".\n", 1},
        {"WARNING: Lua_GetAllItems(): Unable to find window \"\".\n", 0},
        {"WARNING: Lua_GetItemValue(): Found more than one window called \"Calendar\".\n", 1},
        {"WARNING: Lua_GetItemValue(): Unable to find item \"nothing\" from window \"Todo List\".\n", 1},
        {"WARNING: Lua_GetItemValue(): Some parameter is missing\n", 1},
        {"WARNING: Lua_SetItemValue(): Unable to find item nothing from window \"Calendar\".\n", 2},
        {"WARNING: Lua_SetItemValue(): Unable to find window \"Nothing\".\n", 1},
        {"WARNING: Lua_SetItemValue(): Some parameter is missing\n", 1},
        {"WARNING: Lua_GetElementValue(): The skin \"vevavo4\" cannot be found. Is it active?\n", 1},
        {"WARNING: Lua_SetElementValue(): The skin \"NoSkin\" cannot be found. Is it active?\n", 1},
        {"WARNING: Lua_GetElementValue(): Some parameter is missing\n", 1},
        {"WARNING: Lua_SetElementValue(): Some parameter is missing\n", 1},
        {"WARNING: Lua_GetVariable(): Some parameter is missing\n", 1},
        {"WARNING: Lua_SetVariable(): Some parameter is missing\n", 1},
        {"WARNING: Lua_Redraw(): The window \"Nothing\" was not found.\n", 1},
    };
    for (const auto& [warning, times] : warnings)
        EXPECT_EQ(times, Count(look, warning)) << warning << look;
    EXPECT_EQ(32u, Count(look, ": ok\n")) << "every check ran";

    // The copy by its number alone, then the window and its copy by the name without one; each
    // change is in the settings file at once.
    const std::string copy = "OverriddenSettings/Vevavo4/Calendar.2";
    const std::string window = "OverriddenSettings/Vevavo4/Calendar";
    Step("WindowsStep('hidecopy')");
    EXPECT_TRUE(ShowsWindows("Calendar", 1));
    EXPECT_TRUE(ShowsWindows("Calendar\\.2", 0));
    EXPECT_EQ("0", IniValue(Settings(), copy, "WindowVisible"));
    EXPECT_EQ("(none)", IniValue(Settings(), window, "WindowVisible")) << "still the default, shown";
    EXPECT_EQ("by a script", IniValue(Settings(), "Variables/Vevavo4/Calendar", "Made")) << "made and stored";
    Step("WindowsStep('hideboth')");
    EXPECT_TRUE(ShowsWindows("Calendar", 0));
    EXPECT_EQ("0", IniValue(Settings(), window, "WindowVisible"));
    Step("WindowsStep('show')");
    EXPECT_TRUE(ShowsWindows("Calendar", 2));
    EXPECT_EQ("1", IniValue(Settings(), copy, "WindowVisible"));
    EXPECT_EQ("1", IniValue(Settings(), window, "WindowVisible"));
    for (const char* function : {"HideWindow", "ShowWindow"})
    {
        const std::string prefix = std::string("WARNING: Lua_") + function + "(): ";
        EXPECT_EQ(1u, Count(Log(), prefix + "The window parameter is missing.\n")) << function;
        EXPECT_EQ(1u, Count(Log(), prefix + "The window \"Nothing\" was not found.\n")) << function;
    }
    EXPECT_EQ(32u + 6u, Count(Log(), ": ok\n")) << "every check of every step ran";
    EXPECT_FALSE(ScriptingFunctionNotBuilt(Log())) << Log();
}

TEST_F(ScriptingProgramTest, AlarmsCalendarsQuickAddAndSettings)
{
    for (int attempt = 0; attempt < 100 && !Contains(Log(), "] alarms shown: 4\n"); ++attempt)
        Step("AlarmsStep('shown')");
    ASSERT_TRUE(Contains(Log(), "] alarms shown: 4\n")) << Log();
    Step("AlarmsStep('alarms')");
    // Snoozed from now (300.7 seconds taken as 300; 0 as the default of 120), or back from the
    // start with the third argument true; what a snooze stores is written at once.
    const std::string alarms = CTempDir::ReadFile(Config() + "/alarms.ini");
    const time_t now = std::time(nullptr);
    const auto until = [&](const char* uid) { return std::atoll(IniValue(alarms, "AlarmSnoozeTimes", uid).c_str()); };
    EXPECT_NEAR(static_cast<double>(now + 300), static_cast<double>(until("a1")), 30) << alarms;
    EXPECT_EQ(m_Start - 1800, until("a2")) << alarms;
    EXPECT_NEAR(static_cast<double>(now + 120), static_cast<double>(until("a3")), 30) << alarms;
    EXPECT_EQ("(none)", IniValue(alarms, "AlarmSnoozeTimes", "a4")) << "dismissed";
    EXPECT_EQ(1u, Count(Log(), "WARNING: Lua_SnoozeAlarm(): The GUID parameter is missing.\n"));

    Step("AlarmsStep('calendars')");
    EXPECT_EQ(1u, Count(Log(), "WARNING: Lua_EnableCalendar(): The calendar \"Nowhere\" was not found.\n"));
    EXPECT_EQ(1u, Count(Log(), "WARNING: Lua_IsCalendarEnabled(): The calendar \"home\" was not found.\n"));
    Step("AlarmsStep('enable')");
    EXPECT_TRUE(m_Running->WaitFor([&] { return Count(Log(), "Home: Read 0 VEVENTs") == 2; })) << "read again";

    Step("AlarmsStep('quickadd')");
    const auto holds = [&](const char* file, const char* summary) {
        return Contains(CTempDir::ReadFile(Config() + "/" + file), std::string("SUMMARY:") + summary);
    };
    EXPECT_TRUE(m_Running->WaitFor([&] { return holds("home.ics", "Tea with Bo"); })) << Log();
    EXPECT_TRUE(m_Running->WaitFor([&] { return holds("home.ics", "Lunch with Ann") || holds("work.ics", "Lunch with Ann"); }))
        << Log();
    EXPECT_EQ(1u, Count(Log(), "WARNING: Lua_QuickAdd(): Some parameter is missing\n"));

    Step("AlarmsStep('options')");
    EXPECT_EQ(1u, Count(Log(), "WARNING: Lua_GetOption(): Some parameter is missing\n"));
    EXPECT_EQ(1u, Count(Log(), "WARNING: Lua_SetOption(): Some parameter is missing\n"));
    Step("AlarmsStep('disable')");
    EXPECT_TRUE(Contains(Log(), "Clearing events for calendar Work in list today")) << Log();
    EXPECT_EQ(22u, Count(Log(), ": ok\n")) << "every check of every step ran";
    // Written to the settings object alone: the file has it after the next save, at the quit.
    m_Running->Terminate();
    EXPECT_EQ(0, m_Running->Wait()) << m_Running->Output();
    EXPECT_EQ("blue", IniValue(Settings(), "ScriptChecks", "Colour")) << Settings();
    EXPECT_EQ("1", IniValue(Settings(), "Calendars/Calendar1", "Enabled")) << Settings();
    EXPECT_EQ("0", IniValue(Settings(), "Calendars/Calendar2", "Enabled")) << Settings();
    EXPECT_FALSE(Contains(Log(), ": FAILED")) << Log();
    EXPECT_FALSE(ScriptingFunctionNotBuilt(Log())) << Log();
    m_Running.reset();
}

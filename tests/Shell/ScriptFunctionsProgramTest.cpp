// The scripting functions in the running program: the check scripts of tests/Shell/scripts lie
// in the user's scripts folder, a second start hands the program one of their functions
// through "-e", and what they report in the log and what they did to the calendar file, the
// task states, the clipboard, the window-position store and the backups is checked here.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filefn.h>

#include "ProgramFixture.h"
#include "ShellCommand.h"
#include "TempDir.h"

namespace
{
const char* const c_Scripts[] = {"check-common.lua", "check-items.lua", "check-geometry.lua", "check-files.lua"};

class ScriptFunctionsProgramTest : public ProgramTest
{
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        StartDisplay();
        ASSERT_FALSE(m_Display.empty());
        wxMkdir(ConfigFolder(), 0700);
        wxMkdir(ConfigFolder() + "/scripts");
        for (const char* script : c_Scripts)
            ASSERT_TRUE(wxCopyFile(TOSKAVELIN_SOURCE_DIR "/tests/Shell/scripts/" + wxString(script),
                                   ConfigFolder() + "/scripts/" + script));
        ASSERT_TRUE(CTempDir::WriteFile(Calendar(), "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nEND:VCALENDAR\r\n"));
        ASSERT_TRUE(CTempDir::WriteFile(ConfigFolder() + "/furmxrccyz1.ini",
                                        "[GlobalSettings]\nStartupDelaySecs=0\n[Calendars]\nCount=1\n"
                                        "[Calendars/Calendar1]\nName=Home\nPlugin=iCalendar Format\n"
                                        "[iCalendar Format/Home]\nFilename=" + Calendar().ToStdString() + "\n"));
        ASSERT_TRUE(CTempDir::WriteFile(ConfigFolder() + "/categories.ini", "[Categories]\n"));
        MarkLog(DefaultLog());
        m_Running = StartHere({"--debug"});
        ASSERT_TRUE(m_Running->WaitFor([&] { return LogOfThisStartHas(DefaultLog(), "DEBUG: Start-up completed"); }))
            << m_Running->Output();
    }
    void TearDown() override
    {
        if (m_Running)
        {
            m_Running->Terminate();
            EXPECT_EQ(0, m_Running->Wait());
        }
        for (CProcess* process : {m_WindowManager.get(), m_Server.get()})
            if (process)
            {
                process->Terminate();
                (void)process->Wait();
            }
    }

    // A screen of the test's own, with a window manager: the keys the test presses and the
    // clipboard it reads are the program's and no other test's.
    void StartDisplay()
    {
        const wxString number = m_Output.File("display.txt");
        m_Server = std::make_unique<CProcess>("/usr/bin/Xvfb",
                                              std::vector<std::string>{"-displayfd", "1", "-screen", "0",
                                                                       "1280x1024x24", "-nolisten", "tcp"},
                                              std::vector<std::string>{}, wxEmptyString, number);
        // The server writes its number on a line of its own; its messages share the file.
        const auto read = [&] {
            for (const std::string& line : Lines(CTempDir::ReadFile(number)))
                if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
                    m_Display = ":" + line;
            return !m_Display.empty();
        };
        if (!m_Server->WaitFor(read, 10000))
            return;
        if (!m_Server->WaitFor([&] { return OnScreen("xdpyinfo >/dev/null 2>&1") == 0; }, 10000))
            m_Display.clear();
        m_WindowManager = std::make_unique<CProcess>("/usr/bin/openbox", std::vector<std::string>{"--sm-disable"},
                                                     std::vector<std::string>{"DISPLAY=" + m_Display}, wxEmptyString,
                                                     m_Output.File("openbox.txt"));
        // The window manager is there once it names its check window on the root.
        (void)m_WindowManager->WaitFor(
            [&] { return OnScreen("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window") == 0; }, 10000);
    }
    // A start of the program on that screen.
    std::unique_ptr<CProcess> StartHere(const std::vector<std::string>& args)
    {
        return std::make_unique<CProcess>(
            c_Program, args, std::vector<std::string>{"HOME=" + m_Home.Path().ToStdString(), "DISPLAY=" + m_Display},
            wxEmptyString, m_Output.File(wxString::Format("run%i.txt", m_Runs++)));
    }
    // The command's exit status, run on that screen.
    int OnScreen(const std::string& command)
    {
        const CShellRun run = RunShell("export DISPLAY=" + m_Display + "; " + command, 20);
        if (run.timedOut)
            ADD_FAILURE() << run.Failure();
        return run.status;
    }

    wxString Calendar() const { return ConfigFolder() + "/home.ics"; }
    std::string Log() const { return CTempDir::ReadFile(DefaultLog()); }

    // Hands the action to the running program and waits for the log line; false on time-out.
    bool Run(const std::string& action, const std::string& line)
    {
        auto second = StartHere({"-e", action});
        EXPECT_EQ(0, second->Wait()) << second->Output();
        return m_Running->WaitFor([&] { return Contains(Log(), line); });
    }

    // Runs a check function and gives its "CHECK" lines; each must have passed, and there must
    // be some.
    std::vector<std::string> RunChecks(const std::string& action, const std::string& part)
    {
        EXPECT_TRUE(Run(action, "] CHECK done " + part + "\n")) << Log();
        std::vector<std::string> checks;
        for (const std::string& line : Lines(Log()))
            if (Contains(line, "] CHECK "))
                checks.push_back(line.substr(line.find("] CHECK ") + 8));
        for (const std::string& check : checks)
            EXPECT_TRUE(check.rfind("ok ", 0) == 0 || check.rfind("done ", 0) == 0) << check;
        EXPECT_GT(checks.size(), 5u);
        return checks;
    }

    // Every line must be in the log.
    void ExpectLogged(const std::vector<std::string>& lines)
    {
        const std::string log = Log();
        for (const std::string& line : lines)
            EXPECT_TRUE(Contains(log, line)) << line;
    }

    std::unique_ptr<CProcess> m_Server;
    std::unique_ptr<CProcess> m_WindowManager;
    std::string m_Display;
    std::unique_ptr<CProcess> m_Running;
};
}   // namespace

TEST_F(ScriptFunctionsProgramTest, ItemsAndTasks)
{
    RunChecks("CheckItems('Home')", "items");
    ExpectLogged({
        "WARNING: Lua_ListAllComponents(): Unable to parse the date parameter: no date",
        "WARNING: Lua_CreateComponent(): Unable to find the calendar: Nowhere",
        "WARNING: Lua_CreateComponent(): The uid parameter is missing.",
        "WARNING: Lua_CreateComponent(): The data is not an event or a task.",
        "WARNING: Lua_GetComponent(): The component cannot be found.",
        "WARNING: Lua_UpdateComponent(): The component doesn't exist.",
        "WARNING: Lua_SetTaskStatus(): Unknown status: DONE",
        "WARNING: Lua_SetTaskStatus(): The task could not be found.",
        "WARNING: Lua_GetTaskStatus(): The task could not be found.",
        "WARNING: Lua_CollapseTask(): Some parameter is missing.",
        "WARNING: Lua_DeleteComponent(): The component doesn't exist.",
        "WARNING: Lua_DeleteComponent(): The uid parameter is missing.",
    });
    // The calendar wrote what the script made and took away what it deleted.
    EXPECT_TRUE(m_Running->WaitFor([&] {
        const std::string file = CTempDir::ReadFile(Calendar());
        return Contains(file, "SUMMARY:Script dinner") && Contains(file, "SUMMARY:Leaf") &&
               !Contains(file, "script-parent") && !Contains(file, "script-child");
    })) << CTempDir::ReadFile(Calendar());
    EXPECT_TRUE(Contains(CTempDir::ReadFile(ConfigFolder() + "/taskstates.ini"), "script-parent=1"))
        << CTempDir::ReadFile(ConfigFolder() + "/taskstates.ini");
}

TEST_F(ScriptFunctionsProgramTest, SoundWindowGeometryClipboardAndScheduleDate)
{
    RunChecks("CheckGeometry('From a script \xc3\xa4')", "geometry");
    ExpectLogged({
        "WARNING: Lua_GetWindowSize(): The window \"Nothing\" was not found.",
        "WARNING: Lua_GetWindowPosition(): The window parameter is missing.",
        "WARNING: Lua_SetWindowSize(): The size 0 x 10 is not valid.",
        "WARNING: Lua_SetWindowPosition(): The window \"Nothing\" was not found.",
        "WARNING: Lua_CopyToClipboard(): Some parameter is missing",
        "WARNING: Lua_ChangeScheduleDate(): The window \"Nothing\" was not found.",
        "WARNING: Lua_ResetScheduleDate(): Some parameter is missing",
    });
    // The program serves the clipboard while it runs.
    const wxString clip = m_Output.File("clip.txt");
    EXPECT_EQ(0, OnScreen("timeout 10 xclip -o -selection clipboard > '" + clip.ToStdString() + "'"));
    EXPECT_EQ("From a script \xc3\xa4", CTempDir::ReadFile(clip));
    // The window-position store writes what the script set.
    EXPECT_TRUE(m_Running->WaitFor([&] {
        const std::string positions = CTempDir::ReadFile(ConfigFolder() + "/windows.ini");
        return Contains(positions, "X=33\n") && Contains(positions, "Y=44\n") && Contains(positions, "W=222\n") &&
               Contains(positions, "H=144\n");
    })) << CTempDir::ReadFile(ConfigFolder() + "/windows.ini");
}

TEST_F(ScriptFunctionsProgramTest, FilesBackupsRestoreSkinInformationAndLocale)
{
    const wxString backups = m_Output.Path() + "/backups";
    wxMkdir(backups);
    const std::string scripts = (ConfigFolder() + "/scripts").ToStdString();
    RunChecks("CheckFiles('" + backups.ToStdString() + "', '" + scripts + "')", "files");
    ExpectLogged({
        "WARNING: Lua_Md5(): Some parameter is missing",
        "WARNING: Unable to read the file: " + scripts + "/../furmxrccyz1.ini",
        "WARNING: Unable to read the file: /etc/passwd",
        "WARNING: Lua_ReadFile(): Some parameter is missing",
        "Created backup file \"" + (backups + "/named.zip").ToStdString() + "\"",
        "exists already; a backup never replaces a file.",
        "WARNING: A backup is written only to a new \".zip\" file, not to " + (backups + "/notes.txt").ToStdString(),
    });
    wxArrayString written;
    wxDir::GetAllFiles(backups, &written, "Furmxrccyz1 backup *.zip");
    EXPECT_EQ(1u, written.size()) << "the folder got one backup named by the date and time";
    EXPECT_FALSE(wxFileExists(backups + "/notes.txt"));

    // The restore asks before it replaces a file (Return answers yes), puts the backed-up file
    // back and refreshes everything after the script has returned.
    ASSERT_TRUE(CTempDir::WriteFile(ConfigFolder() + "/categories.ini", "[Categories]\nChanged=1\n"));
    const auto refreshes = [&] {
        size_t count = 0;
        for (const std::string& line : Lines(Log()))
            count += Contains(line, "RefreshSettings(true)") ? 1 : 0;
        return count;
    };
    const size_t before = refreshes();
    auto second = StartHere({"-e", "CheckRestore('" + (backups + "/named.zip").ToStdString() + "')"});
    EXPECT_EQ(0, second->Wait()) << second->Output();
    int questions = 0;
    for (int i = 0; i < 150 && !Contains(Log(), "] CHECK restore returned"); ++i)
    {
        // The key goes to the focused box: keys sent to a window directly are ignored by the toolkit.
        if (OnScreen("id=$(xdotool search --onlyvisible --name '^Question ' 2>/dev/null | head -1); [ -n \"$id\" ] && "
                     "timeout 5 xdotool windowactivate --sync $id && xdotool key --clearmodifiers Return") == 0)
            ++questions;
        wxMilliSleep(200);
    }
    EXPECT_GE(questions, 1) << "the restore asked before it replaced the settings";
    ASSERT_TRUE(Contains(Log(), "] CHECK restore returned")) << Log();
    EXPECT_TRUE(m_Running->WaitFor([&] { return refreshes() > before; })) << Log();
    EXPECT_EQ("[Categories]\n", CTempDir::ReadFile(ConfigFolder() + "/categories.ini"));
}

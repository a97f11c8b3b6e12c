// The built program itself: started with its command line, HOME set to a fresh folder, quit
// with SIGTERM like a desktop session ends it.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/regex.h>
#include <wx/utils.h>

#include "Application/Control/ScriptingInterface.h"
#include "ProgramFixture.h"
#include "TempDir.h"

namespace
{
// The standard deviation of all the picture's colour values, each from 0 to 1: 0 for a picture
// of one colour.
double Spread(const wxImage& picture)
{
    const unsigned char* data = picture.GetData();
    const size_t count = static_cast<size_t>(picture.GetWidth()) * picture.GetHeight() * 3;
    double sum = 0, squares = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const double value = data[i] / 255.0;
        sum += value;
        squares += value * value;
    }
    const double mean = count ? sum / count : 0;
    return count ? std::sqrt(std::max(0.0, squares / count - mean * mean)) : 0;
}
}   // namespace

TEST_F(ProgramTest, SelfTestEndsAtOnceAndWritesNothing)
{
    for (bool withDisplay : {true, false})
    {
        std::vector<std::string> env = {"HOME=" + m_Home.Path().ToStdString()};
        if (!withDisplay)
            env.push_back("DISPLAY=");
        CProcess process(c_Program, {"-test"}, env, wxEmptyString, m_Output.File("selftest.txt"));
        EXPECT_EQ(0, process.Wait()) << withDisplay << process.Output();
        EXPECT_TRUE(FilesBelow(m_Home.Path()).empty());
        EXPECT_FALSE(wxDirExists(ConfigFolder()));
        EXPECT_FALSE(wxFileExists(TOSKAVELIN_BIN_DIR "/furmxrccyz1.ini"));
        EXPECT_FALSE(wxFileExists(TOSKAVELIN_BIN_DIR "/furmxrccyz1.log"));
    }
}

TEST_F(ProgramTest, FirstStartMakesTheSettingsAndLogsStartAndShutdownInOrder)
{
    ASSERT_EQ(0, RunAndQuit({"--debug"}, DefaultLog()));
    EXPECT_TRUE(wxFileExists(ConfigFolder() + "/furmxrccyz1.ini"));
    const std::vector<std::string> lines = Lines(CTempDir::ReadFile(DefaultLog()));
    ASSERT_FALSE(lines.empty());
    const std::string version = "Toskavelin 2.24.3";
    ASSERT_GE(lines[0].size(), version.size());
    EXPECT_EQ(version, lines[0].substr(lines[0].size() - version.size())) << lines[0];
    EXPECT_EQ("DEBUG: Debugging enabled", lines[1].substr(lines[1].find("DEBUG:")));

    // Each manager logs its creation, or that it is not built yet, in its turn.
    const std::vector<std::string> created = {
        "Created CControlWindow",   "Created CSkinManager",         "Created CPluginManager",
        "Created CCalendarManager", "Created CCategoryManager",     "Created CAlarmManager",
        "Created CWindowManager",   "Created CTaskManager",         "Created CTrayIcon",
        "CIPCServer:",              "CPasswordManager::Initialize", "RefreshSettings(true)",
        "Start-up completed"};
    const std::vector<std::string> destroyed = {
        "CToskavelin::OnExit()",  "Deleted CTrayIcon",        "Deleted CCalendarManager",
        "Deleted CSkinManager",   "Deleted CPluginManager",   "Deleted CCategoryManager",
        "Deleted CAlarmManager",  "Deleted CWindowManager",   "Deleted CTaskManager",
        "CTimeConverter::Clear",  "Writing the settings file"};
    for (const auto* order : {&created, &destroyed})
    {
        int previous = -1;
        for (const std::string& step : *order)
        {
            const int line = LineOf(lines, step, previous + 1);
            EXPECT_GT(line, previous) << step;
            previous = std::max(line, previous);
        }
    }
    EXPECT_GT(LineOf(lines, "CToskavelin::OnExit()"), LineOf(lines, "Start-up completed"));
    EXPECT_EQ(static_cast<int>(lines.size()) - 1, LineOf(lines, "Writing the settings file"))
        << "the log closes right after the settings are written";
}

TEST_F(ProgramTest, LogIsEmptiedAtEachStart)
{
    wxMkdir(ConfigFolder());
    ASSERT_TRUE(CTempDir::WriteFile(DefaultLog(), "an old line that must go\n"));
    ASSERT_EQ(0, RunAndQuit({"--debug"}, DefaultLog()));
    ASSERT_EQ(0, RunAndQuit({"--debug"}, DefaultLog()));
    const std::string log = CTempDir::ReadFile(DefaultLog());
    EXPECT_FALSE(Contains(log, "an old line"));
    EXPECT_EQ(log.find("Toskavelin 2.24.3"), log.rfind("Toskavelin 2.24.3")) << "only the last start's lines";
}

TEST_F(ProgramTest, FoldersFromTheCommandLine)
{
    CTempDir dirs;
    const wxString config = dirs.File("settings"), log = dirs.File("logs"), backup = dirs.File("saved");
    wxMkdir(config);
    wxMkdir(log);
    ASSERT_EQ(0, RunAndQuit({"--debug", "-c", config.ToStdString(), "-l", log.ToStdString(), "-b",
                             backup.ToStdString()},
                            log + "/furmxrccyz1.log"));
    EXPECT_TRUE(wxFileExists(config + "/furmxrccyz1.ini"));
    EXPECT_FALSE(wxFileExists(config + "/furmxrccyz1.log"));
    EXPECT_FALSE(wxDirExists(config + "/backups"));
    wxArrayString backups;
    wxDir::GetAllFiles(backup, &backups, "*-Furmxrccyz1Backup.zip");
    EXPECT_EQ(1u, backups.size());
    EXPECT_TRUE(FilesBelow(m_Home.Path()).empty()) << "nothing in the home folder";
}

TEST_F(ProgramTest, PortableWhenTheSettingsFileIsBesideTheProgram)
{
    const wxString folder = MakeProgramFolder();
    ASSERT_FALSE(folder.empty());
    // Not a first run, so the settings name the windows to show themselves.
    ASSERT_TRUE(CTempDir::WriteFile(folder + "/furmxrccyz1.ini", "[GlobalSettings]\nFirstRun=0\n[ActiveSkins]\nCount=1\n"
                                                              "[ActiveSkins/Window1]\nSkin=Vevavo4\nName=Calendar\n"));
    std::string output;
    ASSERT_EQ(0, RunAndQuit({"--debug"}, folder + "/furmxrccyz1.log", &output, (folder + "/toskavelin").ToStdString()));
    const std::string log = CTempDir::ReadFile(folder + "/furmxrccyz1.log");
    EXPECT_TRUE(Contains(log, "Portable: yes")) << log;
    EXPECT_TRUE(Contains(log, ("Backup folder: " + folder + "/backups/").ToStdString())) << log;
    EXPECT_TRUE(wxDirExists(folder + "/backups"));
    EXPECT_TRUE(FilesBelow(m_Home.Path()).empty());
}

TEST_F(ProgramTest, NoLogWritesNoLogFile)
{
    auto process = Start({"--debug", "--nolog"});
    ASSERT_TRUE(process->WaitFor([&] { return wxFileExists(ConfigFolder() + "/furmxrccyz1.ini"); }))
        << process->Output();
    process->Terminate();
    EXPECT_EQ(0, process->Wait());
    for (const wxString& file : FilesBelow(m_Home.Path()))
        EXPECT_FALSE(file.EndsWith(".log")) << file;
    EXPECT_FALSE(Contains(process->Output(), "DEBUG:")) << "no echo either";
}

TEST_F(ProgramTest, LogLevelsFollowTheSwitches)
{
    struct Row
    {
        std::vector<std::string> args;
        bool debugLines;
    };
    const Row rows[] = {{{"--debug"}, true}, {{"--verbose"}, false}, {{}, false}};
    for (const Row& row : rows)
    {
        MarkLog(DefaultLog());
        auto process = Start(row.args);
        // Without debug lines, the start is over once the backup is written.
        ASSERT_TRUE(process->WaitFor([&] { return LogOfThisStartHas(DefaultLog(), "Created backup file"); }));
        process->Terminate();
        EXPECT_EQ(0, process->Wait());
        const std::string log = CTempDir::ReadFile(DefaultLog());
        EXPECT_EQ(row.debugLines, Contains(log, "DEBUG: ")) << log;
        EXPECT_TRUE(Contains(log, "Quitting on signal 15")) << log;
    }
}

TEST_F(ProgramTest, CommandIsKeptAndHandedToTheControlWindow)
{
    struct Row
    {
        std::vector<std::string> args;
        std::string pending;
        std::string received;
        bool box;   // the control window's box: no calendar can take the item
    };
    const Row rows[] = {
        {{"--debug", "-a", "Lunch 12:00"}, "Queued the command line's command: event 2006, \"Lunch 12:00\", 0",
         "custom event 2006 (text \"Lunch 12:00\", integer 0)", true},
        {{"--debug", "-q", "-a", "Lunch 12:00"}, "Queued the command line's command: event 2006, \"Lunch 12:00\", 1",
         "custom event 2006 (text \"Lunch 12:00\", integer 1)", true},
        {{"--debug", "-e", "Toskavelin_Show('calendar')"}, "Queued the command line's command: event 2000, \"\", 0",
         "ERROR: Running function \"Toskavelin_Show\" failed: attempt to call a nil value (global 'Toskavelin_Show')",
         false},
    };
    for (const Row& row : rows)
    {
        MarkLog(DefaultLog());
        auto process = Start(row.args);
        ASSERT_TRUE(process->WaitFor([&] { return LogOfThisStartHas(DefaultLog(), row.received); }))
            << CTempDir::ReadFile(DefaultLog());
        // A quit request also ends a box that waits for an answer.
        if (row.box)
        {
            ASSERT_FALSE(WindowOf(*process).empty());
        }
        process->Terminate();
        EXPECT_EQ(0, process->Wait());
        const std::vector<std::string> lines = Lines(CTempDir::ReadFile(DefaultLog()));
        EXPECT_GE(LineOf(lines, row.pending), 0);
        EXPECT_GT(LineOf(lines, row.received), LineOf(lines, "RefreshSettings(true)")) << "queued after the refresh";
    }
}

TEST_F(ProgramTest, RelativeImportResolvesAgainstTheStartFolder)
{
    CTempDir start;
    auto process = Start({"--debug", "-I", "calendars/work.ics"}, c_Program, start.Path());
    ASSERT_TRUE(process->WaitFor([&] { return Contains(CTempDir::ReadFile(DefaultLog()), "custom event 2003"); }))
        << CTempDir::ReadFile(DefaultLog());
    process->Terminate();
    EXPECT_EQ(0, process->Wait());
    const std::string expected =
        "custom event 2003 (text \"" + start.Path().ToStdString() + "/calendars/work.ics\", integer 0)";
    EXPECT_TRUE(Contains(CTempDir::ReadFile(DefaultLog()), expected)) << CTempDir::ReadFile(DefaultLog());
}

// The usage text, shown for any switch the program does not know ("--help" too), also tells
// that a lone file argument is imported.
TEST_F(ProgramTest, UnknownSwitchPrintsTheUsageAndEnds)
{
    for (const char* arg : {"--bogus", "-x.ics", "--help"})
    {
        SCOPED_TRACE(arg);
        auto process = Start({arg});
        EXPECT_EQ(1, process->Wait());
        const std::string output = process->Output();
        EXPECT_TRUE(Contains(output, "Usage:")) << output;
        EXPECT_TRUE(Contains(output, "--nolog")) << output;
        EXPECT_TRUE(Contains(output, "don't show the messagebox after importing and installing files")) << output;
        EXPECT_TRUE(Contains(output, "Opening a file with the program (one argument, no leading \"-\") imports it, "
                                     "as \"--import\" does."))
            << output;
        EXPECT_TRUE(FilesBelow(m_Home.Path()).empty());
    }
}

TEST_F(ProgramTest, MissingLayoutFileShowsTheResourceErrorAndEnds)
{
    const wxString folder = MakeProgramFolder("about.xrs");
    ASSERT_FALSE(folder.empty());
    // The box is the program's only visible window. It takes the focus when it comes up, so a
    // key that a test running beside this one sends to the focused window can answer it before
    // it is found: the program ends as if its OK were pressed, and is started again.
    std::unique_ptr<CProcess> process;
    std::string window;
    for (int start = 0; start < 5 && window.empty(); ++start)
    {
        process = Start({"--debug"}, (folder + "/toskavelin").ToStdString());
        window = WindowOf(*process);
        if (window.empty() && process->Wait() != 1)
            break;
    }
    ASSERT_FALSE(window.empty()) << process->Output();
    // Keep a picture of the box beside the build's test output. A window is mapped before it
    // is drawn, and on a busy machine drawing can take seconds: its content is read again until
    // it shows more than one colour, for up to 60 s. Saved under a name of this process's own
    // and renamed into place, as copies of the test running side by side keep the same picture.
    wxImage picture;
    double spread = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (spread <= 0.01 && std::chrono::steady_clock::now() < end)
    {
        wxMilliSleep(500);
        picture = PictureOfWindow(std::stoul(window));
        spread = picture.IsOk() ? Spread(picture) : 0;
    }
    EXPECT_GT(spread, 0.01) << "the box is drawn, not blank";
    ASSERT_TRUE(picture.IsOk());
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const wxString shots = TOSKAVELIN_BIN_DIR "/../test-output";
    wxMkdir(shots);
    const wxString kept = shots + "/resource-error.png", part = kept + "." + std::to_string(getpid());
    EXPECT_TRUE(picture.SaveFile(part, wxBITMAP_TYPE_PNG) && wxRenameFile(part, kept));
    // Its OK button ends the program.
    EXPECT_EQ(1, PressReturnUntilItEnds(*process, window));
    const std::vector<std::string> lines = Lines(CTempDir::ReadFile(DefaultLog()));
    EXPECT_GE(LineOf(lines, "The layout resource file is missing: " + folder.ToStdString() + "/resources/about.xrs"), 0);
    EXPECT_GT(LineOf(lines, "CTimeConverter::Initialize"), LineOf(lines, "about.xrs")) << "time zones are set first";
    EXPECT_EQ(-1, LineOf(lines, "Created CControlWindow"));
}

// A quit signal while a start-up box waits for an answer (our own dialog, or the toolkit's
// message box) ends the box with what closing it answers, opens no other box and runs the whole
// shutdown on the one signal.
TEST_F(ProgramTest, QuitSignalEndsAStartUpBoxAndShutsDown)
{
    const struct Row
    {
        const char* name;
        const char* skins;
    } rows[] = {
        // "Unable to load the skin!", our own dialog
        {"a window the skin does not have", "Skin=Zorerararid\nName=No Such Window\n"},
        // "The skin doesn't exist", the toolkit's message box
        {"a skin that is not there", "Skin=No Such Skin\nName=Calendar\n"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        CTempDir config;
        ASSERT_TRUE(CTempDir::WriteFile(config.File("furmxrccyz1.ini"),
                                        std::string("[GlobalSettings]\nFirstRun=0\n[ActiveSkins]\nCount=1\n"
                                                    "[ActiveSkins/Window1]\n") + row.skins));
        auto process = Start({"--debug", "-c", config.Path().ToStdString()});
        const std::string window = WindowOf(*process);
        ASSERT_FALSE(window.empty()) << CTempDir::ReadFile(config.File("furmxrccyz1.log"));
        process->Terminate();
        const int status = process->Wait();
        const std::string log = CTempDir::ReadFile(config.File("furmxrccyz1.log"));
        EXPECT_EQ(0, status) << log;
        const std::vector<std::string> lines = Lines(log);
        EXPECT_GE(LineOf(lines, "Quitting on signal 15"), 0) << log;
        EXPECT_GE(LineOf(lines, "CToskavelin::OnExit()"), 0) << log;
        EXPECT_EQ(static_cast<int>(lines.size()) - 1, LineOf(lines, "Writing the settings file")) << log;
        EXPECT_TRUE(Contains(CTempDir::ReadFile(config.File("furmxrccyz1.ini")), "FirstRun=0")) << "saved";
    }
}

// The quit command runs the whole shutdown and ends with status 0, as a quit signal does while a
// script waits for the choice of the menu it popped up (the menu closes without one).
TEST_F(ProgramTest, QuitCommandAndQuitDuringAScriptMenuShutDownFully)
{
    const struct Row
    {
        const char* name;
        std::vector<std::string> args;
        const char* script;   // the user's script, none when empty
        bool signal;
    } rows[] = {
        {"the quit command", {"-e", "Toskavelin_QuitApplication()"}, "", false},
        {"a signal while a menu is shown", {}, "Toskavelin_CreateTimer(100, function()\n"
                                               "  Toskavelin_ShowMenu(-1, -1, {a = 'Stay'})\n"
                                               "  return false\n"
                                               "end, '')\n", true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        CTempDir config;   // a first start
        if (*row.script)
        {
            ASSERT_TRUE(wxMkdir(config.File("scripts")));
            ASSERT_TRUE(CTempDir::WriteFile(config.File("scripts/menu.lua"), row.script));
        }
        std::vector<std::string> args = {"--debug", "-c", config.Path().ToStdString()};
        args.insert(args.end(), row.args.begin(), row.args.end());
        auto process = Start(args);
        const wxString logFile = config.File("furmxrccyz1.log");
        if (row.signal)
        {
            ASSERT_TRUE(process->WaitFor([&] { return Contains(CTempDir::ReadFile(logFile), "Lua_ShowMenu(): a - Stay"); }))
                << CTempDir::ReadFile(logFile);
            wxMilliSleep(300);   // the menu is up
            process->Terminate();
        }
        const int status = process->Wait();
        const std::string log = CTempDir::ReadFile(logFile);
        EXPECT_EQ(0, status) << log;
        const std::vector<std::string> lines = Lines(log);
        EXPECT_GE(LineOf(lines, row.signal ? "Quitting on signal 15" : "Exiting the application"), 0) << log;
        EXPECT_GT(LineOf(lines, "CToskavelin::OnExit()"), LineOf(lines, "Start-up completed")) << log;
        EXPECT_GE(LineOf(lines, "Deleted CCalendarManager"), 0) << log;
        EXPECT_EQ(static_cast<int>(lines.size()) - 1, LineOf(lines, "Writing the settings file")) << log;
    }
}

TEST_F(ProgramTest, RunScriptStartsTheProgramUntilItIsQuit)
{
    // The README's command builds the program, then starts it. Its build is asked of a cmake
    // that stands in for the real one on the PATH and only writes down what it was asked: the
    // build folder is the one every other test runs the program from, and a build there in the
    // middle of a run (sources changed meanwhile) would relink the program under them.
    const wxString build = wxFileName(TOSKAVELIN_BIN_DIR "/..").GetAbsolutePath();
    CTempDir tools;
    const wxString asked = tools.File("asked.txt");
    ASSERT_TRUE(CTempDir::WriteFile(tools.File("cmake"), "#!/bin/sh\necho \"$*\" >> '" + asked.ToStdString() + "'\n"));
    ASSERT_EQ(0, chmod(tools.File("cmake").fn_str(), 0755));
    const char* path = std::getenv("PATH");
    for (bool withDisplay : {true, false})
    {
        std::vector<std::string> env = {"HOME=" + m_Home.Path().ToStdString(),
                                        "TOSKAVELIN_BUILD_DIR=" + build.ToStdString(),
                                        "PATH=" + tools.Path().ToStdString() + ":" + (path ? path : "/usr/bin:/bin")};
        if (!withDisplay)
            env.push_back("DISPLAY=");
        MarkLog(DefaultLog());
        CProcess process("/bin/bash", {TOSKAVELIN_SOURCE_DIR "/scripts/run.sh", "--debug"}, env, wxEmptyString,
                         m_Output.File("run-script.txt"));
        ASSERT_TRUE(process.WaitFor([&] { return LogOfThisStartHas(DefaultLog(), "Start-up completed"); }, 120000))
            << process.Output();
        process.Terminate();
        EXPECT_EQ(0, process.Wait()) << process.Output();
        EXPECT_TRUE(Contains(CTempDir::ReadFile(DefaultLog()), "Writing the settings file")) << withDisplay;
        wxRemoveFile(DefaultLog());
        // Once, the program of that folder: its build was asked for before it started.
        const std::string builds = CTempDir::ReadFile(asked);
        EXPECT_TRUE(Contains(builds, "--build " + build.ToStdString() + " -j ")) << builds;
        EXPECT_TRUE(Contains(builds, " --target toskavelin\n")) << builds;
        EXPECT_EQ(1, std::count(builds.begin(), builds.end(), '\n')) << builds;
        wxRemoveFile(asked);
    }
}

TEST_F(ProgramTest, AutomaticBackupsFollowTheSetting)
{
    struct Row
    {
        const char* settings;
        size_t backups;
    };
    const Row rows[] = {{"[GlobalSettings]\nAutomaticBackups=0\n", 0}, {"[GlobalSettings]\nAutomaticBackups=2\n", 1}};
    for (const Row& row : rows)
    {
        CTempDir config;
        ASSERT_TRUE(CTempDir::WriteFile(config.File("furmxrccyz1.ini"), row.settings));
        ASSERT_EQ(0, RunAndQuit({"--debug", "-c", config.Path().ToStdString()}, config.File("furmxrccyz1.log")));
        wxArrayString backups;
        if (wxDirExists(config.File("backups")))
            wxDir::GetAllFiles(config.File("backups"), &backups, "*-Furmxrccyz1Backup.zip");
        EXPECT_EQ(row.backups, backups.size()) << row.settings;
        EXPECT_TRUE(Contains(CTempDir::ReadFile(config.File("furmxrccyz1.ini")), row.settings))
            << "the settings file keeps what it held";
    }
}

TEST_F(ProgramTest, MissingLogFolderRunsWithoutALog)
{
    CTempDir dirs;
    const wxString config = dirs.File("settings"), log = dirs.File("no/such/folder");
    wxMkdir(config);
    auto process = Start({"--debug", "-c", config.ToStdString(), "-l", log.ToStdString()});
    ASSERT_TRUE(process->WaitFor([&] { return Contains(process->Output(), "Start-up completed"); }))
        << process->Output();
    process->Terminate();
    EXPECT_EQ(0, process->Wait());
    EXPECT_FALSE(wxDirExists(log)) << "the log folder is not made";
    EXPECT_FALSE(wxFileExists(config + "/furmxrccyz1.log"));
    EXPECT_TRUE(wxFileExists(config + "/furmxrccyz1.ini"));
}

namespace
{
// Settings in `config` with one local calendar "Home", its file cal.ics beside them holding
// `calendar`, read without the start-up delay; false when a file could not be written.
bool WriteLocalCalendar(const CTempDir& config, const std::string& calendar)
{
    const wxString file = config.File("cal.ics");
    const std::string settings = "[GlobalSettings]\nStartupDelaySecs=0\n[Calendars]\nCount=1\n"
                                 "[Calendars/Calendar1]\nName=Home\nPlugin=iCalendar Format\n"
                                 "[iCalendar Format/Home]\nFilename=" + file.ToStdString() + "\n";
    return CTempDir::WriteFile(file, calendar) && CTempDir::WriteFile(config.File("furmxrccyz1.ini"), settings);
}
}   // namespace

// A local calendar configured in the settings file is read on its own thread into the store at
// start; a broken file is refused with an error and stays as it was.
TEST_F(ProgramTest, LocalCalendarIsReadIntoTheStoreAtStart)
{
    const std::string calendar = CTempDir::ReadFile(TOSKAVELIN_TEST_DATA "/icalendar/realworld.ics");
    ASSERT_FALSE(calendar.empty());
    struct Row
    {
        std::string file;
        const char* expected;     // a line the log must show
        const char* unexpected;   // a line it must not show
    };
    const Row rows[] = {
        {calendar, "Home: Read 5 VEVENTs and 3 VTODOs from file", "is not a valid iCalendar file"},
        {calendar.substr(0, calendar.size() / 2), "is not a valid iCalendar file", "The store holds"},
        // Another encoding is read with a warning, and so is a calendar with a broken component.
        {"BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:c\r\nDTSTART:20260105T100000Z\r\nSUMMARY:Caf\xE9\r\nEND:VEVENT\r\n"
         "BEGIN:VEVENT\r\nUID:b\r\nEND:VTODO\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
         "Home: Read 1 VEVENTs and 0 VTODOs from file", "is not a valid iCalendar file"},
    };
    for (const Row& row : rows)
    {
        CTempDir config;
        const wxString file = config.File("cal.ics");
        ASSERT_TRUE(WriteLocalCalendar(config, row.file));
        const wxString log = config.File("furmxrccyz1.log");
        auto process = Start({"--debug", "-c", config.Path().ToStdString()});
        ASSERT_TRUE(process->WaitFor([&] { return Contains(CTempDir::ReadFile(log), row.expected); }))
            << CTempDir::ReadFile(log);
        if (row.file == calendar)
        {
            EXPECT_TRUE(process->WaitFor([&] { return Contains(CTempDir::ReadFile(log), "The store holds 8 items"); }))
                << CTempDir::ReadFile(log);
        }
        else if (Contains(row.expected, "Read 1"))
        {
            // The item reaches the store with its summary decoded.
            EXPECT_TRUE(process->WaitFor([&] {
                return Contains(CTempDir::ReadFile(log), "New event \"Caf\xC3\xA9\"");
            })) << CTempDir::ReadFile(log);
            const std::string text = CTempDir::ReadFile(log);
            EXPECT_TRUE(Contains(text, "is not UTF-8 (line 5)")) << text;
            EXPECT_TRUE(Contains(text, "the VEVENT (line 7) is broken")) << text;
        }
        process->Terminate();
        EXPECT_EQ(0, process->Wait());
        const std::string text = CTempDir::ReadFile(log);
        EXPECT_FALSE(Contains(text, row.unexpected)) << text;
        EXPECT_EQ(row.file, CTempDir::ReadFile(file)) << "the calendar file is left as it was";
    }
}

// The local calendar begins to read before the toolkit makes the program's first window (the
// control window's), so the reading does not wait for the toolkit to set its theme up; what it
// reads reaches the store all the same.
TEST_F(ProgramTest, LocalCalendarBeginsToReadBeforeTheFirstWindowIsMade)
{
    CTempDir config;
    ASSERT_TRUE(WriteLocalCalendar(config, CTempDir::ReadFile(TOSKAVELIN_TEST_DATA "/icalendar/realworld.ics")));
    const wxString log = config.File("furmxrccyz1.log");
    auto process = Start({"--debug", "-c", config.Path().ToStdString()});
    ASSERT_TRUE(process->WaitFor([&] { return Contains(CTempDir::ReadFile(log), "The store holds 8 items"); }))
        << CTempDir::ReadFile(log);
    process->Terminate();
    EXPECT_EQ(0, process->Wait());
    const std::vector<std::string> lines = Lines(CTempDir::ReadFile(log));
    const int read = LineOf(lines, "Calendar Handler: Home");
    EXPECT_GE(read, 0);
    EXPECT_GT(LineOf(lines, "Created the control window's frame"), read);
}

// A start that reads a local calendar and shows its windows maps none of the libraries that
// wait for their first use: the transfers', the sign-in's digest and server, the alarm sound's
// (no alarm is due), nor the XML reader of the online replies, which is linked in.
TEST_F(ProgramTest, StartMapsNoLibraryBeforeItsFirstUse)
{
    CTempDir config;
    ASSERT_TRUE(WriteLocalCalendar(config, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n"
                                           "BEGIN:VEVENT\r\nUID:a\r\nDTSTART:20260105T100000Z\r\nSUMMARY:One\r\nEND:VEVENT\r\n"
                                           "BEGIN:VTODO\r\nUID:b\r\nSUMMARY:Two\r\nEND:VTODO\r\nEND:VCALENDAR\r\n"));
    const wxString log = config.File("furmxrccyz1.log");
    auto process = Start({"--debug", "-c", config.Path().ToStdString()});
    ASSERT_TRUE(process->WaitFor([&] {
        const std::string text = CTempDir::ReadFile(log);
        return Contains(text, "The store holds 2 items") && Contains(text, "Start-up completed");
    })) << CTempDir::ReadFile(log);
    ASSERT_TRUE(process->WaitFor([&] { return !VisibleWindowsOf(process->Pid()).empty(); }));
    const std::string maps = CTempDir::ReadFile(wxString::Format("/proc/%d/maps", static_cast<int>(process->Pid())));
    ASSERT_FALSE(maps.empty());
    process->Terminate();
    EXPECT_EQ(0, process->Wait());
    EXPECT_TRUE(Contains(maps, "/libwx_baseu-3.2.so")) << "the maps are the program's";
    for (const char* library : {"/libcurl.so", "/libcrypto.so", "/libcivetweb.so", "/libcanberra.so", "/libvorbis",
                                "/libpugixml.so"})
        EXPECT_FALSE(Contains(maps, library)) << library << " is mapped at the start";
    EXPECT_FALSE(Contains(CTempDir::ReadFile(log), "at its first use")) << CTempDir::ReadFile(log);
}

// One Latin-1 byte typed by hand into the settings file costs that byte alone: the calendar in
// a folder named "josé" is still found, the warning reaches the log file though the file is
// read before the log opens, and the save keeps every valid text as it was.
TEST_F(ProgramTest, ByteThatIsNotUTF8InTheSettingsLeavesTheOtherTextsAlone)
{
    CTempDir config;
    const wxString folder = config.File(wxString::FromUTF8("jos\xC3\xA9"));
    ASSERT_TRUE(wxMkdir(folder));
    const wxString file = folder + "/cal.ics";
    ASSERT_TRUE(CTempDir::WriteFile(file, "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:c\r\nDTSTART:20260105T100000Z\r\n"
                                          "SUMMARY:Caf\xC3\xA9\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"));
    const std::string calendars = "[Calendars]\nCount=1\n[Calendars/Calendar1]\nName=Home\nPlugin=iCalendar Format\n"
                                  "[iCalendar Format/Home]\nFilename=" + std::string(file.utf8_str()) + "\n";
    const wxString settings = config.File("furmxrccyz1.ini");
    ASSERT_TRUE(CTempDir::WriteFile(settings, "[GlobalSettings]\nStartupDelaySecs=0\nDefaultCategories=Caf\xE9\n" +
                                                  calendars));
    const wxString log = config.File("furmxrccyz1.log");
    auto process = Start({"--debug", "-c", config.Path().ToStdString()});
    ASSERT_TRUE(process->WaitFor([&] { return Contains(CTempDir::ReadFile(log), "New event \"Caf\xC3\xA9\""); }))
        << CTempDir::ReadFile(log);
    process->Terminate();
    EXPECT_EQ(0, process->Wait());
    const std::string text = CTempDir::ReadFile(log);
    EXPECT_TRUE(Contains(text, "WARNING: The file \"" + std::string(settings.utf8_str()) +
                                   "\" holds 1 characters that are not valid text (the first on line 3)"))
        << text;
    EXPECT_FALSE(Contains(text, "does not exist")) << text;
    const std::string saved = CTempDir::ReadFile(settings);
    EXPECT_TRUE(Contains(saved, "DefaultCategories=Caf\xEF\xBF\xBD\n")) << saved;
    EXPECT_TRUE(Contains(saved, "Filename=" + std::string(file.utf8_str()) + "\n")) << saved;
}

// Settings reach the model in the running program: the weekend days move a series on the first
// working day of each month, and the date and time formats change how its alarm is shown.
TEST_F(ProgramTest, ChangedSettingsChangeWhatTheModelDoes)
{
    const std::string calendar =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:workday\r\nDTSTAMP:20240101T000000Z\r\n"
        "DTSTART:20240101T120000Z\r\nDTEND:20240101T130000Z\r\nSUMMARY:First working day\r\n"
        "RRULE:FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=1\r\n"
        "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT0M\r\nDESCRIPTION:x\r\nEND:VALARM\r\n"
        "END:VEVENT\r\nEND:VCALENDAR\r\n";
    struct Row
    {
        const char* settings;   // lines of the settings file; the weekend days are a window setting
        int weekday;            // of every occurrence: 0 Sunday ... 6 Saturday
        const char* shown;      // the alarm as shown, after its date
    };
    const Row rows[] = {
        // Every day but Wednesday a weekend day: the first working day is the first Wednesday.
        {"[DefaultSettings]\nWeekendDays=119\n[GlobalSettings]\nDateFormat=%Y-%m-%d (%w)\nTimeFormat=%H.%M h\n", 3,
         "^[0-9]{2}\\.[0-9]{2} h$"},
        {"[DefaultSettings]\nWeekendDays=111\n[GlobalSettings]\nDateFormat=%Y-%m-%d (%w)\n", 4, "^[0-9]{1,2}:[0-9]{2}$"},
    };
    for (const Row& row : rows)
    {
        CTempDir config;
        const wxString file = config.File("cal.ics");
        ASSERT_TRUE(CTempDir::WriteFile(file, calendar));
        const std::string settings = std::string(row.settings) + "StartupDelaySecs=0\n" +
                                     "[Calendars]\nCount=1\n[Calendars/Calendar1]\nName=Home\nPlugin=iCalendar Format\n"
                                     "[iCalendar Format/Home]\nFilename=" + file.ToStdString() + "\n";
        ASSERT_TRUE(CTempDir::WriteFile(config.File("furmxrccyz1.ini"), settings));
        const wxString log = config.File("furmxrccyz1.log");
        auto process = Start({"--debug", "-c", config.Path().ToStdString()});
        const std::string prefix = "Alarm of workday at ";
        ASSERT_TRUE(process->WaitFor([&] { return Contains(CTempDir::ReadFile(log), prefix); }))
            << CTempDir::ReadFile(log);
        process->Terminate();
        EXPECT_EQ(0, process->Wait());
        const std::string text = CTempDir::ReadFile(log);
        const std::string line = Lines(text).at(LineOf(Lines(text), prefix));
        // "... at 2027-01-06 12:00:00 (shown as "2027-01-06 (3) 12.00 h")"
        wxRegEx pattern("at ([0-9-]+) [0-9:]+ \\(shown as \"([0-9-]+) \\(([0-6])\\) (.*)\"\\)$", wxRE_ADVANCED);
        ASSERT_TRUE(pattern.Matches(line)) << line;
        EXPECT_EQ(pattern.GetMatch(line, 1), pattern.GetMatch(line, 2)) << line;
        EXPECT_EQ(pattern.GetMatch(line, 3), wxString::Format("%i", row.weekday)) << line;
        wxDateTime date;
        ASSERT_TRUE(date.ParseISODate(pattern.GetMatch(line, 1)));
        EXPECT_EQ(static_cast<int>(date.GetWeekDay()), row.weekday) << line;
        EXPECT_LE(date.GetDay(), 7) << "the first such day of its month: " << line;
        EXPECT_TRUE(wxRegEx(row.shown, wxRE_ADVANCED).Matches(pattern.GetMatch(line, 4))) << line;
    }
}

// A change staged just before a quit (here a quick add handed over by a second start, with
// SIGTERM right after it is staged, long before the next one-second tick) reaches the calendar
// file: shutdown flushes what is staged and the calendar's thread writes it before it ends.
TEST_F(ProgramTest, ChangeStagedJustBeforeQuitReachesTheCalendar)
{
    CTempDir config;
    const wxString file = config.File("cal.ics");
    ASSERT_TRUE(CTempDir::WriteFile(file, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\nEND:VCALENDAR\r\n"));
    const std::string settings = "[GlobalSettings]\nStartupDelaySecs=0\n[Calendars]\nCount=1\n"
                                 "[Calendars/Calendar1]\nName=Home\nPlugin=iCalendar Format\n"
                                 "[iCalendar Format/Home]\nFilename=" + file.ToStdString() + "\n";
    ASSERT_TRUE(CTempDir::WriteFile(config.File("furmxrccyz1.ini"), settings));
    const wxString log = config.File("furmxrccyz1.log");
    for (const char* summary : {"Lunch with Ann", "Call Bob"})
    {
        SCOPED_TRACE(summary);
        MarkLog(log);
        auto process = Start({"--debug", "-c", config.Path().ToStdString()});
        ASSERT_TRUE(process->WaitFor([&] { return LogOfThisStartHas(log, "DEBUG: Start-up completed"); }))
            << process->Output();
        auto second = Start({"-c", config.Path().ToStdString(), "-q", "-a", std::string(summary) + " tomorrow"});
        ASSERT_EQ(0, second->Wait()) << second->Output();
        ASSERT_TRUE(process->WaitFor([&] { return LogOfThisStartHas(log, "AddComponent: "); }, 10000))
            << CTempDir::ReadFile(log);
        process->Terminate();
        EXPECT_EQ(0, process->Wait());
        EXPECT_TRUE(Contains(CTempDir::ReadFile(file), std::string("SUMMARY:") + summary))
            << CTempDir::ReadFile(file) << CTempDir::ReadFile(log);
    }
    EXPECT_TRUE(Contains(CTempDir::ReadFile(file), "SUMMARY:Lunch with Ann")) << "the first item stays";
}

TEST_F(ProgramTest, ExecuteHandedToTheRunningInstanceRunsThereAndTheGlobalsAreLogged)
{
    // The user's scripts run in the order of their names; a broken one is logged and skipped.
    wxMkdir(ConfigFolder());
    wxMkdir(ConfigFolder() + "/scripts");
    CTempDir::WriteFile(ConfigFolder() + "/scripts/a-broken.lua", "this is not Lua");
    CTempDir::WriteFile(ConfigFolder() + "/scripts/b-greet.lua",
                        "function Greet(who) Toskavelin_Log('hello ' .. who) end\n"
                        "function Remember() kept = 'yes' end\n"
                        "function Check() Toskavelin_Log('kept=' .. tostring(kept) .. ' ' .. type(Toskavelin_Log)) end\n"
                        "Toskavelin_Log('greet loaded')");
    MarkLog(DefaultLog());
    auto running = Start({"--debug"});
    ASSERT_TRUE(running->WaitFor([&] { return LogOfThisStartHas(DefaultLog(), "DEBUG: Start-up completed"); }))
        << running->Output();
    EXPECT_TRUE(LogOfThisStartHas(DefaultLog(), "ERROR: Unable to load script \"a-broken.lua\"\n"));
    EXPECT_TRUE(LogOfThisStartHas(DefaultLog(), "] greet loaded"));

    auto greet = Start({"-e", "Greet('you')"});
    EXPECT_EQ(0, greet->Wait()) << greet->Output();
    EXPECT_TRUE(running->WaitFor([&] { return LogOfThisStartHas(DefaultLog(), "] hello you\n"); }))
        << CTempDir::ReadFile(DefaultLog());
    auto second = Start({"-e", "Toskavelin_Log('hi')"});
    EXPECT_EQ(0, second->Wait()) << second->Output();
    EXPECT_TRUE(running->WaitFor([&] { return LogOfThisStartHas(DefaultLog(), "] hi\n"); }))
        << CTempDir::ReadFile(DefaultLog());
    auto third = Start({"-e", "Toskavelin_EnableCalendar('Work', 'yes')"});
    EXPECT_EQ(0, third->Wait()) << third->Output();
    EXPECT_TRUE(running->WaitFor([&] {
        return LogOfThisStartHas(DefaultLog(), "ERROR: Running function \"Toskavelin_EnableCalendar\" failed: bad "
                                               "argument #2 to 'Toskavelin_EnableCalendar' (number expected, got string)");
    })) << CTempDir::ReadFile(DefaultLog());

    // A refresh replaces the state: what scripts kept is gone, the functions are there again.
    const auto count = [&](const std::string& text) {
        const std::vector<std::string> all = Lines(CTempDir::ReadFile(DefaultLog()));
        return std::count_if(all.begin(), all.end(), [&](const std::string& line) { return Contains(line, text); });
    };
    for (const char* action : {"Remember()", "Check()", "Toskavelin_Refresh()", "Check()"})
    {
        const auto before = count("] kept=") + count("] greet loaded");
        auto start = Start({"-e", action});
        EXPECT_EQ(0, start->Wait()) << start->Output();
        if (std::string(action) != "Remember()")
        {
            EXPECT_TRUE(running->WaitFor([&] { return count("] kept=") + count("] greet loaded") > before; })) << action;
        }
    }
    EXPECT_EQ(1, count("] kept=yes function"));
    EXPECT_EQ(1, count("] kept=nil function"));
    EXPECT_EQ(2, count("] --------LUA GLOBALS--------"));

    running->Terminate();
    EXPECT_EQ(0, running->Wait());
    const std::vector<std::string> lines = Lines(CTempDir::ReadFile(DefaultLog()));
    const int block = LineOf(lines, "] --------LUA GLOBALS--------");
    ASSERT_GE(block, 0);
    const std::vector<const char*>& names = GetLuaFunctionNames();
    ASSERT_GT(lines.size(), block + names.size());
    for (size_t i = 0; i < names.size(); ++i)
    {
        const std::string& line = lines[block + 1 + i];
        EXPECT_EQ(line.substr(line.find("] ") + 2), names[i]) << i;
    }
    EXPECT_GT(LineOf(lines, "] hi"), block) << "the action ran after the refresh";
}

// "toskavelin file.ics" while the program runs: the second start hands the file to the running
// instance, which imports it into its one writable calendar, whose file then holds the items.
TEST_F(ProgramTest, CalendarFileNamedByASecondStartIsImportedByTheRunningInstance)
{
    wxMkdir(ConfigFolder());
    const wxString calendar = ConfigFolder() + "/home.ics";
    ASSERT_TRUE(CTempDir::WriteFile(calendar, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nEND:VCALENDAR\r\n"));
    ASSERT_TRUE(CTempDir::WriteFile(ConfigFolder() + "/furmxrccyz1.ini",
                                    "[GlobalSettings]\nStartupDelaySecs=0\n[Calendars]\nCount=1\n"
                                    "[Calendars/Calendar1]\nName=Home\nPlugin=iCalendar Format\n"
                                    "[iCalendar Format/Home]\nFilename=" + calendar.ToStdString() + "\n"));
    const wxString file = m_Output.File("party.ics");
    ASSERT_TRUE(CTempDir::WriteFile(file, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n"
                                          "BEGIN:VEVENT\r\nUID:party-1\r\nDTSTAMP:20240101T000000Z\r\n"
                                          "DTSTART:20240105T180000Z\r\nSUMMARY:Party\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"));
    MarkLog(DefaultLog());
    auto running = Start({"--debug"});
    ASSERT_TRUE(running->WaitFor([&] { return LogOfThisStartHas(DefaultLog(), "DEBUG: Start-up completed"); }))
        << running->Output();

    auto second = Start({file.ToStdString()});
    EXPECT_EQ(0, second->Wait()) << second->Output();
    EXPECT_TRUE(running->WaitFor([&] {
        return LogOfThisStartHas(DefaultLog(), "Imported 1 items from " + file.ToStdString() + " into calendar Home");
    })) << CTempDir::ReadFile(DefaultLog());
    EXPECT_TRUE(running->WaitFor([&] { return Contains(CTempDir::ReadFile(calendar), "UID:party-1"); }))
        << CTempDir::ReadFile(calendar);
    // The report of the import waits for the user.
    const std::string box = WindowOf(*running);
    EXPECT_FALSE(box.empty());
    if (!box.empty())
        PressReturn(box);
    running->Terminate();
    EXPECT_EQ(0, running->Wait());
}

// Another local user can read nothing of the settings: the folder, the settings file, the log
// and the backups (folder and archive) are the owner's only; a first start without a backup
// folder reports no error about it.
TEST_F(ProgramTest, SettingsFolderFilesAndBackupsAreTheOwnersOnly)
{
    ASSERT_EQ(0, RunAndQuit({"--debug"}, DefaultLog()));
    auto mode = [](const wxString& path) {
        struct stat status = {};
        return stat(path.fn_str(), &status) == 0 ? status.st_mode & 07777 : 07777u;
    };
    EXPECT_EQ(mode(ConfigFolder()), 0700u);
    EXPECT_EQ(mode(ConfigFolder() + "/furmxrccyz1.ini"), 0600u);
    EXPECT_EQ(mode(DefaultLog()), 0600u);
    EXPECT_EQ(mode(ConfigFolder() + "/backups"), 0700u);
    wxArrayString backups;
    wxDir::GetAllFiles(ConfigFolder() + "/backups", &backups, "*-Furmxrccyz1Backup.zip");
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(mode(backups[0]), 0600u);
    const std::string log = CTempDir::ReadFile(DefaultLog());
    EXPECT_FALSE(Contains(log, "Unable to open the backup folder")) << log;

    // A folder an older version made open to others is closed at the next start.
    ASSERT_EQ(chmod(ConfigFolder().fn_str(), 0755), 0);
    ASSERT_EQ(0, RunAndQuit({"--debug"}, DefaultLog()));
    EXPECT_EQ(mode(ConfigFolder()), 0700u);
}

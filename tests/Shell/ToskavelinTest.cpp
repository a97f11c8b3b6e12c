// The application object in this process: folders, the command line and the settings-file
// check, with the start-up questions answered by the test.
#include <memory>
#include <set>
#include <vector>

#include <gtest/gtest.h>
#include <wx/cmdline.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/msgdlg.h>
#include <wx/wfstream.h>
#include <wx/xrc/xmlres.h>
#include <wx/zipstrm.h>

#include "Application/Control/ControlWindow.h"
#include "Application/Core/Log.h"
#include "Application/Model/Action.h"
#include "Application/Shell/BackupHelper.h"
#include "LogCapture.h"
#include "SettingsBackup.h"
#include "TempDir.h"
#include "Application/Shell/Toskavelin.h"

namespace
{
// A second application object beside the test's own: the toolkit keeps pointing at the test's.
class AppTest : public ::testing::Test
{
protected:
    // Tests that go through several rows call this again for each row, so it has to bring
    // everything a row can change back to a fresh state, including the application object.
    void SetUp() override
    {
        m_Asked.clear();
        m_Styles.clear();
        m_Answers.clear();
        m_KeysDown.clear();
        // Set up only once per test: a repeated call would otherwise save the temporary HOME as
        // the old one, and TearDown would restore the wrong folder.
        if (!m_Home)
        {
            m_Home = std::make_unique<CTempDir>();
            wxGetEnv("HOME", &m_OldHome);
            wxSetEnv("HOME", m_Home->Path());
        }
        // Creating and deleting an application object re-points the toolkit's instance.
        wxAppConsole* previous = wxApp::GetInstance();
        // The old object goes before the new one is built, so two of them never exist side by side
        // and both changes of the toolkit's instance fall before the restore below.
        m_App.reset();
        m_App = std::make_unique<CToskavelin>();
        wxApp::SetInstance(previous);
        m_Mask = CLog::GetMask();
        // The program asks this hook for the state of a key, so a test holds keys down by putting
        // their codes in m_KeysDown.
        CToskavelin::c_IsKeyDown = [this](int key) { return m_KeysDown.count(key) > 0; };
        // Stands in for the message box: it records the text and style and takes the next answer
        // from the front of m_Answers. With no answer left it returns wxOK, which suits boxes that
        // only inform.
        CToskavelin::c_MessageBox = [this](const wxString& message, const wxString& title, long style) {
            m_Asked.push_back(message);
            EXPECT_EQ("Toskavelin", title);
            m_Styles.push_back(style);
            if (m_Answers.empty())
                return static_cast<int>(wxOK);
            const int answer = m_Answers.front();
            m_Answers.erase(m_Answers.begin());
            return answer;
        };
    }
    void TearDown() override
    {
        // Both hooks capture this fixture, so they are cleared before it is destroyed; a later
        // call would otherwise reach a dead object.
        CToskavelin::c_IsKeyDown = nullptr;
        CToskavelin::c_MessageBox = nullptr;
        CLog::SetMask(m_Mask);
        wxAppConsole* previous = wxApp::GetInstance();
        m_App.reset();
        wxApp::SetInstance(previous);
        wxSetEnv("HOME", m_OldHome);
    }

    // Parses a command line as the program's own start-up does; false when it ends the program.
    bool Parse(const std::vector<const char*>& args)
    {
        std::vector<char*> argv = {const_cast<char*>("toskavelin")};
        for (const char* arg : args)
            argv.push_back(const_cast<char*>(arg));
        m_App->argc = static_cast<int>(argv.size());
        // The application gets the same arguments as the parser, since start-up code can read them
        // from either place.
        m_App->argv.Init(m_App->argc, argv.data());
        wxCmdLineParser parser(m_App->argc, argv.data());
        m_App->OnInitCmdLine(parser);
        // False keeps the usage text from being shown. Zero means the line was accepted; a request
        // for help and a syntax error both give another value and count as ending the program.
        if (parser.Parse(false) != 0)
            return false;
        return m_App->OnCmdLineParsed(parser);
    }

    std::unique_ptr<CToskavelin> m_App;
    std::set<int> m_KeysDown;
    std::vector<int> m_Answers;
    // Texts of the boxes shown, in order; m_Styles holds the style of each at the same index.
    std::vector<wxString> m_Asked;
    std::vector<long> m_Styles;
    int m_Mask = 0;
    std::unique_ptr<CTempDir> m_Home;   // HOME while the test runs
    wxString m_OldHome;
};
}   // namespace

TEST(Toskavelin, TitleAndNames)
{
    EXPECT_EQ("Toskavelin 64-Bit 2.24.3", CToskavelin::GetApplicationTitle());
    EXPECT_EQ("furmxrccyz1", CToskavelin::GetApplicationName());
}

// Each row builds a home folder with some of the three folders present and checks which one is
// chosen. An existing folder directly in the home is used only when .config holds none; with
// neither present, the choice depends on whether .config exists.
TEST(Toskavelin, UserConfigFolderChoice)
{
    struct Row
    {
        const char* name;
        bool config;       // ~/.config exists
        bool dotInHome;    // ~/.furmxrccyz1 exists
        bool dotInConfig;  // ~/.config/.furmxrccyz1 exists
        const char* expected;
    };
    const Row rows[] = {
        {"neither, with .config", true, false, false, ".config/.furmxrccyz1"},
        {"neither, no .config", false, false, false, ".furmxrccyz1"},
        {"both", true, true, true, ".config/.furmxrccyz1"},
        {"only in home", true, true, false, ".furmxrccyz1"},
        {"only in .config", true, false, true, ".config/.furmxrccyz1"},
    };
    for (const Row& row : rows)
    {
        CTempDir home;
        // Made before the folder inside it, because wxMkdir creates a single level.
        if (row.config)
            wxMkdir(home.File(".config"));
        if (row.dotInHome)
            wxMkdir(home.File(".furmxrccyz1"));
        if (row.dotInConfig)
            wxMkdir(home.File(".config/.furmxrccyz1"));
        const wxString folder = CToskavelin::FindUserConfigFolder(home.Path());
        EXPECT_EQ(home.File(row.expected), folder) << row.name;
        // Holds for the two rows that start with neither folder as well, so the function creates
        // the folder it chooses.
        EXPECT_TRUE(wxDirExists(folder)) << row.name;
    }
}

// Folders given with -c, -l and -b are returned with exactly one closing slash: cfg gains one,
// while logs/ already has it and stays as it is. The skins, locale and scripts folders of the user
// follow from the settings folder.
TEST_F(AppTest, FoldersFromTheCommandLine)
{
    CTempDir dir;
    const wxString config = dir.File("cfg");
    const wxString log = dir.File("logs/");
    const wxString backup = dir.File("bak");
    ASSERT_TRUE(Parse({"-c", config.c_str().AsChar(), "-l", log.c_str().AsChar(), "-b", backup.c_str().AsChar()}));
    EXPECT_EQ(config + "/", m_App->GetPath(PATH_CONFIG));
    EXPECT_EQ(log, m_App->GetPath(PATH_LOG));
    EXPECT_EQ(backup + "/", m_App->GetPath(PATH_BACKUP));
    EXPECT_EQ(config + "/skins/", m_App->GetPath(PATH_SKINS_CONFIG));
    EXPECT_EQ(config + "/locale/", m_App->GetPath(PATH_LANGUAGES_CONFIG));
    EXPECT_EQ(config + "/scripts/", m_App->GetPath(PATH_SCRIPTS_CONFIG));
    EXPECT_FALSE(m_App->IsPortable());
    EXPECT_FALSE(wxDirExists(config)) << "a given settings folder is not created";

    // The x is a dummy file name: GetPath drops it and leaves the program folder with its closing
    // separator, ready for a subfolder to be appended.
    const wxString program = wxFileName(TOSKAVELIN_BIN_DIR "/x").GetPath(wxPATH_GET_SEPARATOR);
    const struct
    {
        PATH_TYPE type;
        const char* sub;
    } programFolders[] = {{PATH_PROGRAM, ""},          {PATH_RESOURCES, "resources/"},
                          {PATH_SKINS_PROGRAM, "skins/"}, {PATH_PLUGINS, "plugins/"},
                          {PATH_LANGUAGES_PROGRAM, "locale/"}, {PATH_SCRIPTS_PROGRAM, "scripts/"},
                          {static_cast<PATH_TYPE>(12), ""}};
    // The last row casts a plain number to the type and expects the program folder itself.
    for (const auto& row : programFolders)
        EXPECT_EQ(program + row.sub, m_App->GetPath(row.type)) << row.type;
}

// An empty value for --config counts as no option, so the folder is looked up under the fixture's
// HOME. The .config folder is made first, which puts the settings in .config/.furmxrccyz1/; logs
// go to that same folder and backups to its backups/ subfolder.
TEST_F(AppTest, EmptyConfigOptionIsIgnoredAndBackupsFollowTheSettingsFolder)
{
    wxMkdir(m_Home->File(".config"));
    ASSERT_TRUE(Parse({"--config="}));
    const wxString expected = m_Home->File(".config/.furmxrccyz1/");
    EXPECT_EQ(expected, m_App->GetPath(PATH_CONFIG));
    EXPECT_EQ(expected, m_App->GetPath(PATH_LOG));
    EXPECT_EQ(expected + "backups/", m_App->GetPath(PATH_BACKUP));
}

TEST_F(AppTest, LogMaskSwitches)
{
    struct Row
    {
        std::vector<const char*> args;
        int expected;
    };
    // The mask each row starts from. The switches add to it: --debug brings LOG_VERBOSE along with
    // LOG_DEBUG, while --nolog clears every bit, even next to --debug.
    const int base = LOG_ERROR | LOG_WARNING | LOG_MESSAGE | LOG_ECHO;
    const Row rows[] = {
        {{}, base},
        {{"--verbose"}, base | LOG_VERBOSE},
        {{"--debug"}, base | LOG_VERBOSE | LOG_DEBUG},
        {{"--debug", "--nolog"}, 0},
        {{"--nolog"}, 0},
    };
    CTempDir dir;
    for (const Row& row : rows)
    {
        // SetUp runs once for the whole test here, so the bits left by the previous row have to be
        // cleared by hand.
        CLog::SetMask(base);
        wxLog* previous = wxLog::SetActiveTarget(new CLogStream(nullptr));   // "nolog" replaces it
        std::vector<const char*> args = {"-c", dir.Path().c_str().AsChar()};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const bool parsed = Parse(args);
        // SetActiveTarget returns the target being replaced, which is deleted here. This comes
        // before the assertion so that a row that fails to parse still leaves the earlier log
        // target in place.
        delete wxLog::SetActiveTarget(previous);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(row.expected, CLog::GetMask()) << args.size();
    }
}

TEST_F(AppTest, CommandsBecomeThePendingEvent)
{
    CTempDir dir;
    const char* folder = dir.Path().c_str().AsChar();
    struct Row
    {
        std::vector<const char*> args;
        int id;
        wxString text;
        int quiet;
    };
    // A relative file name becomes absolute against the working folder, so cal.ics is expected as
    // that folder followed by /cal.ics. The text of -a is passed on untouched.
    const wxString start = wxFileName::GetCwd() + "/";
    const Row rows[] = {
        {{"-a", "Lunch 12:00"}, 2006, "Lunch 12:00", 0},
        {{"-q", "-a", "Lunch 12:00"}, 2006, "Lunch 12:00", 1},
        {{"--import", "/tmp/cal.ics"}, 2003, "/tmp/cal.ics", 0},
        {{"-I", "cal.ics"}, 2003, start + "cal.ics", 0},
        {{"-i", "sub/skin.zip", "-q"}, 2003, start + "sub/skin.zip", 1},
        // only the first command in the order i, I, e, a stays
        {{"-a", "later", "-I", "/tmp/first.ics"}, 2003, "/tmp/first.ics", 0},
        {{"-a", "text", "-i", "/tmp/skin.zip", "-I", "/tmp/cal.ics"}, 2003, "/tmp/skin.zip", 0},
        {{"/tmp/lone.ics"}, 2003, "/tmp/lone.ics", 0},
    };
    for (const Row& row : rows)
    {
        // A fresh application for each row, so that a pending event or quiet flag from the row
        // before cannot make this one pass.
        SetUp();
        std::vector<const char*> args = row.args;
        // The row with a lone file is parsed without -c, since a file beside an option is
        // rejected, as RejectedCommandLines checks with a.ics and -m. Its settings folder comes
        // from the fixture's HOME.
        if (args.size() > 1)
        {
            args.push_back("-c");
            args.push_back(folder);
        }
        ASSERT_TRUE(Parse(args)) << row.text;
        const wxCommandEvent* event = m_App->GetPendingEvent();
        ASSERT_NE(nullptr, event) << row.text;
        EXPECT_EQ(wxEVT_CUSTOM_EVENT, event->GetEventType());
        EXPECT_EQ(row.id, event->GetId()) << row.text;
        EXPECT_EQ(row.text, event->GetString());
        // The quiet switch travels in the event's integer as well as in the application, wherever
        // it stands on the command line.
        EXPECT_EQ(row.quiet, event->GetInt()) << row.text;
        EXPECT_EQ(row.quiet == 1, m_App->IsQuiet());
    }
    // An execute command carries its parsed action; one that does not parse is dropped.
    SetUp();
    // Execute comes before -a in the order of commands, so the text given to -a never becomes an
    // event.
    ASSERT_TRUE(Parse({"-q", "-e", "Toskavelin_Show('calendar', 2)", "-a", "dropped", "-c", folder}));
    const wxCommandEvent* execute = m_App->GetPendingEvent();
    ASSERT_NE(nullptr, execute);
    EXPECT_EQ(2000, execute->GetId());
    EXPECT_EQ(1, execute->GetInt());
    EXPECT_EQ("", execute->GetString());
    // Client data is an untyped pointer; the cast is right only because an execute event carries
    // an Action.
    const Action* action = static_cast<const Action*>(execute->GetClientData());
    ASSERT_NE(nullptr, action);
    EXPECT_EQ("Toskavelin_Show", action->function);
    // Stops the test unless there are two parameters, as the next line indexes the first one.
    ASSERT_EQ(2u, action->originalParameters.size());
    EXPECT_EQ("calendar", action->originalParameters[0]);
    SetUp();
    // The command line itself is valid, so Parse returns true; only the event is missing.
    ASSERT_TRUE(Parse({"-e", "no parenthesis", "-c", folder}));
    EXPECT_EQ(nullptr, m_App->GetPendingEvent());

    SetUp();
    // Switches alone give no event, and -m is remembered as permission for several instances.
    ASSERT_TRUE(Parse({"-m", "-c", folder}));
    EXPECT_EQ(nullptr, m_App->GetPendingEvent());
    EXPECT_TRUE(m_App->IsMultipleInstances());
}

// Rejected are unknown options, a name such as -x.ics whose leading dash makes it an option, two
// files, -a without its text, and a file combined with a switch.
TEST_F(AppTest, RejectedCommandLines)
{
    const std::vector<std::vector<const char*>> rows = {
        {"--bogus"}, {"-x"}, {"-x.ics"}, {"one.ics", "two.ics"}, {"-a"}, {"a.ics", "-m"},
    };
    for (const auto& args : rows)
        EXPECT_FALSE(Parse(args)) << args[0];
}

// With neither a settings file nor a backup there is nothing to restore, so the file is created
// without a question.
TEST_F(AppTest, SettingsFileIsCreatedWhenMissing)
{
    CTempDir dir;
    ASSERT_TRUE(Parse({"-c", dir.Path().c_str().AsChar()}));
    const wxString file = m_App->VerifyConfigurationFile(m_App->GetPath(PATH_CONFIG));
    EXPECT_EQ(dir.File("furmxrccyz1.ini"), file);
    EXPECT_TRUE(wxFileExists(file));
    EXPECT_TRUE(m_Asked.empty());
}

// An empty file counts as missing only in so far as a backup could replace it; without one it is
// accepted as it is.
TEST_F(AppTest, EmptySettingsWithoutBackupAreKeptWithoutAQuestion)
{
    CTempDir dir;
    ASSERT_TRUE(CTempDir::WriteFile(dir.File("furmxrccyz1.ini"), ""));
    ASSERT_TRUE(Parse({"-c", dir.Path().c_str().AsChar()}));
    EXPECT_EQ(dir.File("furmxrccyz1.ini"), m_App->VerifyConfigurationFile(m_App->GetPath(PATH_CONFIG)));
    EXPECT_TRUE(m_Asked.empty());
}

TEST_F(AppTest, MissingSettingsAreRestoredFromTheLatestBackup)
{
    struct Row
    {
        const char* name;
        // Null and the empty string are different cases: null leaves the file out, an empty string
        // writes one of zero length. Both lead to the question.
        const char* existing;   // null: no settings file
        int answer;
        const char* expected;
    };
    const Row rows[] = {
        {"missing, yes", nullptr, wxYES, "[GlobalSettings]\nFirstRun=0\n"},
        {"empty, yes", "", wxYES, "[GlobalSettings]\nFirstRun=0\n"},
        {"missing, no", nullptr, wxNO, ""},
        {"present: no question", "[A]\nb=1\n", wxYES, "[A]\nb=1\n"},
    };
    for (const Row& row : rows)
    {
        SetUp();
        CTempDir dir;
        wxMkdir(dir.File("backups"));
        // Three candidates with different contents, so the restored text tells which was used.
        // 20240105 wins over 20240101, and the archive with the other name pattern is passed over
        // although its date is later.
        WriteBackup(dir.File("backups/20240101-Furmxrccyz1Backup.zip"), "old");
        WriteBackup(dir.File("backups/20240105-Furmxrccyz1Backup.zip"), "[GlobalSettings]\nFirstRun=0\n");
        WriteBackup(dir.File("backups/Furmxrccyz1 backup 2025-01-01.zip"), "manual");
        if (row.existing)
        {
            ASSERT_TRUE(CTempDir::WriteFile(dir.File("furmxrccyz1.ini"), row.existing));
        }
        m_Answers = {row.answer};
        ASSERT_TRUE(Parse({"-c", dir.Path().c_str().AsChar()}));
        const wxString file = m_App->VerifyConfigurationFile(m_App->GetPath(PATH_CONFIG));
        EXPECT_EQ(dir.File("furmxrccyz1.ini"), file) << row.name;
        EXPECT_EQ(row.expected, CTempDir::ReadFile(file)) << row.name;
        // Tests the pointer first, then the first character, so that null and the empty string
        // both count as not present.
        const bool present = row.existing && *row.existing;
        // The answer queued for this row stays unused, since a file with content is taken without
        // asking.
        if (present)
        {
            EXPECT_TRUE(m_Asked.empty()) << row.name;
            continue;
        }
        ASSERT_EQ(1u, m_Asked.size()) << row.name;
        EXPECT_EQ("The settings file is missing or empty.\nDo you want to restore it from the latest back up file?",
                  m_Asked[0]);
        EXPECT_EQ(wxYES_NO | wxICON_WARNING, m_Styles[0]);
    }
}

// Holding both keys asks whether to reset. Yes leaves an empty settings file, no keeps the old
// text, and in neither case does a second question follow.
TEST_F(AppTest, ShiftAndControlResetTheSettingsWithoutOfferingARestore)
{
    struct Row
    {
        int answer;
        const char* expected;
    };
    const Row rows[] = {{wxYES, ""}, {wxNO, "[A]\nb=1\n"}};
    for (const Row& row : rows)
    {
        SetUp();
        CTempDir dir;
        wxMkdir(dir.File("backups"));
        // A backup is present on purpose: after a yes the file is empty, which would otherwise
        // bring up the restore question.
        WriteBackup(dir.File("backups/20240105-Furmxrccyz1Backup.zip"), "[GlobalSettings]\nFirstRun=0\n");
        ASSERT_TRUE(CTempDir::WriteFile(dir.File("furmxrccyz1.ini"), "[A]\nb=1\n"));
        m_KeysDown = {WXK_SHIFT, WXK_CONTROL};
        m_Answers = {row.answer};
        ASSERT_TRUE(Parse({"-c", dir.Path().c_str().AsChar()}));
        const wxString file = m_App->VerifyConfigurationFile(m_App->GetPath(PATH_CONFIG));
        EXPECT_EQ(row.expected, CTempDir::ReadFile(file));
        ASSERT_EQ(1u, m_Asked.size()) << "no restore question after a reset";
        EXPECT_EQ("Do you want to reset all settings?\nNote that your events and tasks will be left untouched.",
                  m_Asked[0]);
        EXPECT_EQ(wxYES_NO | wxICON_QUESTION, m_Styles[0]);
    }
    // Shift alone asks nothing.
    SetUp();
    // No settings file and no backup here, so a question could come only from the key.
    CTempDir dir;
    m_KeysDown = {WXK_SHIFT};
    ASSERT_TRUE(Parse({"-c", dir.Path().c_str().AsChar()}));
    m_App->VerifyConfigurationFile(m_App->GetPath(PATH_CONFIG));
    EXPECT_TRUE(m_Asked.empty());
}

// A settings folder given on the command line is not created, so the file cannot be created in it
// either. The empty path returned tells the caller of the failure, and one error box names the
// full path.
TEST_F(AppTest, SettingsFileThatCannotBeCreated)
{
    CTempDir dir;
    const wxString folder = dir.File("missing/deeper");
    ASSERT_TRUE(Parse({"-c", folder.c_str().AsChar()}));
    EXPECT_EQ("", m_App->VerifyConfigurationFile(m_App->GetPath(PATH_CONFIG)));
    ASSERT_EQ(1u, m_Asked.size());
    EXPECT_EQ("Unable to create configuration file:\n\n" + folder +
                  "/furmxrccyz1.ini\n\nMake sure that the folder has write permissions.",
              m_Asked[0]);
    EXPECT_EQ(wxOK | wxICON_ERROR | wxCENTRE, m_Styles[0]);
}

// The latest backup is chosen by the date that begins its name, and extraction replaces the target
// file only if the archive holds the settings.
TEST(BackupHelper, LatestBackupAndExtraction)
{
    CTempDir dir;
    {
        // No backup folder yet is no error: a first start has none.
        CLogCapture log;
        EXPECT_EQ("", CBackupHelper::GetLatestBackup(dir.File("none/")));
        log.Flush();
        EXPECT_FALSE(log.Contains("Unable to open the backup folder")) << log.All();
    }
    WriteBackup(dir.File("20231231-Furmxrccyz1Backup.zip"), "2023");
    WriteBackup(dir.File("20240102-Furmxrccyz1Backup.zip"), "2024");
    WriteBackup(dir.File("Furmxrccyz1 backup 2030-01-01.zip"), "manual");
    // A folder with the latest date of all and a name that merely begins like a backup's; it must
    // not be chosen.
    wxMkdir(dir.File("20991231-Furmxrccyz1Backup.zip.d"));
    const wxString latest = CBackupHelper::GetLatestBackup(dir.Path() + "/");
    EXPECT_EQ(dir.File("20240102-Furmxrccyz1Backup.zip"), latest);

    const wxString target = dir.File("furmxrccyz1.ini");
    ASSERT_TRUE(CTempDir::WriteFile(target, "current"));
    EXPECT_TRUE(CBackupHelper::ExtractBackedUpSettings(latest, target));
    EXPECT_EQ("2024", CTempDir::ReadFile(target));

    // An archive without the settings file leaves the current file alone.
    {
        // The block closes both streams before the archive is read below, the zip stream first as
        // it was declared last.
        wxFFileOutputStream out(dir.File("other.zip"), "wb");
        wxZipOutputStream zip(out);
        zip.PutNextEntry("alarms.ini");
        // Closing writes the zip's central directory, which completes the archive.
        zip.Close();
    }
    EXPECT_FALSE(CBackupHelper::ExtractBackedUpSettings(dir.File("other.zip"), target));
    EXPECT_FALSE(CBackupHelper::HoldsSettings(dir.File("other.zip")));
    // Still the text from the successful extraction, so the failed one did not empty or truncate
    // the target.
    EXPECT_EQ("2024", CTempDir::ReadFile(target));
}

TEST(Resources, LayoutArchivesLoadAndTheResourceArchiveIsAZip)
{
    // Handlers stay registered for the whole process, so the flag prevents a second one if the
    // test is repeated. The file system takes ownership of the handler.
    static bool registered = false;
    if (!registered)
        wxFileSystem::AddHandler(new wxArchiveFSHandler);
    registered = true;
    const wxString folder = TOSKAVELIN_BIN_DIR "/resources/";
    for (const char* name : {"editors", "alarm", "newmanager", "options", "about", "print", "bulkchange", "customize"})
    {
        const wxString path = folder + name + ".xrs";
        ASSERT_TRUE(wxFileExists(path)) << name;
        wxXmlResource resource;
        // An .xrs file is an archive, which the resource loader opens through the archive handler
        // registered above.
        EXPECT_TRUE(resource.Load(path)) << name;
        // The archive holds the layout file of the same name.
        wxFFileInputStream in(path);
        wxZipInputStream zip(in);
        // GetNextEntry hands over ownership of the entry and returns null at the end of the
        // archive. Only the first entry is looked at here.
        std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry());
        ASSERT_TRUE(entry) << name;
        EXPECT_EQ(wxString(name) + ".xrc", entry->GetName());
    }
    wxFFileInputStream in(folder + "resources.zrc");
    ASSERT_TRUE(in.IsOk());
    wxZipInputStream zip(in);
    std::set<wxString> names;
    // Walks all entries, freeing each one as the next is taken, and stops at the null that ends
    // the archive.
    for (std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry()); entry; entry.reset(zip.GetNextEntry()))
        names.insert(entry->GetName());
    EXPECT_EQ(1u, names.count("res/icons/toskavelin.png"));
    EXPECT_TRUE(wxDirExists(folder + "zoneinfo/Europe")) << "the time-zone folder is the system's";
}

// Settings-style files ("furmxrccyz1.ini", "alarms.ini", "taskstates.ini", "categories.ini"):
// replaced in one step, read as valid text, repeated keys read once, written for the owner only.
#include <random>
#include <string>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/dir.h>
#include <wx/fileconf.h>

#include "Application/Core/SafeFile.h"
#include "Application/Settings/Config.h"
#include "ConfigFixture.h"
#include "LogCapture.h"
#include "SettingsWriterRound.h"
#include "TempDir.h"

extern char** environ;

namespace
{
const char* const c_Files[] = {"furmxrccyz1.ini", "alarms.ini", "taskstates.ini"};

std::vector<wxString> FilesIn(const wxString& folder)
{
    std::vector<wxString> names;
    wxDir dir(folder);
    wxString name;
    for (bool more = dir.GetFirst(&name); more; more = dir.GetNext(&name))
        names.push_back(name);
    return names;
}

pid_t StartWriter(const wxString& folder, long firstRound)
{
    std::vector<std::string> args = {TOSKAVELIN_BIN_DIR "/settings_writer", folder.ToStdString(),
                                     std::to_string(firstRound)};
    for (const char* name : c_Files)
        args.push_back(name);
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

// The round the file holds, or -1 when it holds no whole round.
long RoundOf(const wxString& path)
{
    long round = -1;
    return IsWholeRound(CTempDir::ReadFile(path), round) ? round : -1;
}
}   // namespace

// The writer is killed (-9) at random moments once it has saved, most of them while it waits
// between a synced temporary file and its rename: every file is always there and always one
// whole save, and the temporary files a kill left go when the file is next opened.
TEST(SettingsFileKill, KillAtAnyMomentLeavesTheOldOrTheNewFileWhole)
{
    CTempDir dir;
    for (const char* name : c_Files)
    {
        std::unique_ptr<wxFileConfig> file(CConfig::CreateFileConfig(dir.File(name)));
        WriteRound(*file, 0);
        ASSERT_TRUE(CConfig::SaveFileConfig(*file, dir.File(name)));
    }
    setenv(CSafeFile::c_RenameDelayVariable, "4", 1);
    std::mt19937 random(20261227);
    std::uniform_int_distribution<int> moment(0, 20000);   // microseconds after the first save
    int killsWithLeftovers = 0;
    const int kills = 200;
    for (int i = 0; i < kills; ++i)
    {
        const long first = (i + 1) * 100000L;
        const pid_t writer = StartWriter(dir.Path(), first);
        ASSERT_GT(writer, 0);
        // However slowly the writer starts (a sanitizer build), it is killed while it saves.
        for (int wait = 0; wait < 10000 && RoundOf(dir.File(c_Files[0])) < first; ++wait)
            usleep(1000);
        usleep(static_cast<useconds_t>(moment(random)));
        kill(writer, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(writer, &status, 0), writer);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself: " << status;

        for (const char* name : c_Files)
        {
            long round = -1;
            const std::string text = CTempDir::ReadFile(dir.File(name));
            ASSERT_TRUE(IsWholeRound(text, round)) << name << " after kill " << i << ": " << text.size() << " bytes";
        }
        if (FilesIn(dir.Path()).size() > WXSIZEOF(c_Files))
            ++killsWithLeftovers;
        // The next start opens the files: the leftovers go.
        for (const char* name : c_Files)
            delete CConfig::CreateFileConfig(dir.File(name));
        ASSERT_EQ(FilesIn(dir.Path()).size(), WXSIZEOF(c_Files));
    }
    unsetenv(CSafeFile::c_RenameDelayVariable);
    // Kills did land between a temporary file and its rename, so the window was tested.
    EXPECT_GE(killsWithLeftovers, kills / 10);
}

// A character that no Unicode text holds, read from a file or set in memory, becomes U+FFFD
// with a warning; the other entries stay and every save succeeds.
TEST(SettingsFileText, InvalidCharactersAreReplacedAndSavesKeepWorking)
{
    const struct Case
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"above U+10FFFF", "\xF4\xA4\xBB\x9A"},
        {"a lone surrogate", "\xED\xA0\x80"},
        {"a NUL byte", std::string(1, '\0')},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTempDir dir;
        const wxString path = dir.File("alarms.ini");
        ASSERT_TRUE(CTempDir::WriteFile(path, "[AlarmDismissTimes]\nbad" + c.bytes + "uid=17\nplain=18\n"));
        CLogCapture log;
        std::unique_ptr<wxFileConfig> file(CConfig::CreateFileConfig(path));
        log.Flush();
        EXPECT_TRUE(log.Contains("WARNING: The file \"" + path + "\" holds 1 characters that are not valid text"))
            << log.All();
        EXPECT_EQ(file->Read(wxString::FromUTF8("/AlarmDismissTimes/bad\xEF\xBF\xBDuid"), wxString()), "17");
        EXPECT_EQ(file->Read("/AlarmDismissTimes/plain", wxString()), "18");

        file->Write("/AlarmDismissTimes/new", 19L);
        EXPECT_TRUE(CConfig::SaveFileConfig(*file, path));
        EXPECT_EQ(CTempDir::ReadFile(path), "[AlarmDismissTimes]\nbad\xEF\xBF\xBDuid=17\nplain=18\nnew=19\n");
    }

    // Set in memory (by a source or a script): written as U+FFFD too, and said so.
    CTempDir dir;
    const wxString path = dir.File("taskstates.ini");
    std::unique_ptr<wxFileConfig> file(CConfig::CreateFileConfig(path));
    wxString key = "x";
    key += wxUniChar(0x110000);
    file->Write("/TaskStates/" + key, 1L);
    file->Write("/TaskStates/y", 0L);
    CLogCapture log;
    EXPECT_TRUE(CConfig::SaveFileConfig(*file, path));
    log.Flush();
    // The toolkit writes a new key's characters beyond ASCII with a backslash before each.
    EXPECT_EQ(CTempDir::ReadFile(path), "[TaskStates]\nx\\\xEF\xBF\xBD=1\ny=0\n");
    EXPECT_TRUE(log.Contains("that UTF-8 cannot hold are written as U+FFFD")) << log.All();
}

// The file is read as UTF-8 whatever it holds: each sequence that is not UTF-8 (a Latin-1 byte
// typed by hand, a cut or overlong sequence) becomes one U+FFFD with the warning, and the valid
// text around it, "josé" in a path, is read and saved again byte for byte.
TEST(SettingsFileText, BytesThatAreNotUTF8ReplaceOnlyThemselves)
{
    const std::string path = "Filename=/home/jos\xC3\xA9/cal.ics\n";
    const struct Case
    {
        const char* name;
        std::string bytes;
        std::string read;   // what the value reads as, in UTF-8
        int replaced;
    } cases[] = {
        {"a Latin-1 e acute", "Caf\xE9", "Caf\xEF\xBF\xBD", 1},
        {"a lone continuation byte", "a\x80z", "a\xEF\xBF\xBDz", 1},
        {"an overlong slash", "a\xC0\xAFz", "a\xEF\xBF\xBD\xEF\xBF\xBDz", 2},
        {"a sequence cut short", "a\xE2\x82z", "a\xEF\xBF\xBDz", 1},
        {"a surrogate cut short", "a\xED\xA0z", "a\xEF\xBF\xBDz", 1},
        {"a byte no UTF-8 has", "a\xF5z\xFF", "a\xEF\xBF\xBDz\xEF\xBF\xBD", 2},
        {"a sequence cut by the end", "\xF0\x9F\x98", "\xEF\xBF\xBD", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTempDir dir;
        const wxString file = dir.File("furmxrccyz1.ini");
        const std::string bytes = "\xEF\xBB\xBF[iCalendar Format/Home]\n" + path + "[GlobalSettings]\nDefaultCategories=" +
                                  c.bytes + "\nName=\xE2\x82\xAC \xF0\x9F\x98\x80\n";
        ASSERT_TRUE(CTempDir::WriteFile(file, bytes));
        CLogCapture log;
        std::unique_ptr<wxFileConfig> config(CConfig::CreateFileConfig(file));
        log.Flush();
        EXPECT_TRUE(log.Contains(wxString::Format("WARNING: The file \"%s\" holds %i characters that are not valid "
                                                  "text (the first on line 4)",
                                                  file, c.replaced)))
            << log.All();
        EXPECT_EQ(config->Read("/iCalendar Format/Home/Filename", wxString()),
                  wxString::FromUTF8("/home/jos\xC3\xA9/cal.ics"));
        EXPECT_EQ(config->Read("/GlobalSettings/DefaultCategories", wxString()), wxString::FromUTF8(c.read.c_str()));
        EXPECT_EQ(config->Read("/GlobalSettings/Name", wxString()), wxString::FromUTF8("\xE2\x82\xAC \xF0\x9F\x98\x80"));
        config->Write("/GlobalSettings/New", 1L);
        EXPECT_TRUE(CConfig::SaveFileConfig(*config, file));
        EXPECT_EQ(CTempDir::ReadFile(file), "[iCalendar Format/Home]\n" + path + "[GlobalSettings]\nDefaultCategories=" +
                                                c.read + "\nName=\xE2\x82\xAC \xF0\x9F\x98\x80\nNew=1\n");
    }
}

// The main settings file with such a value saves at once, without the retry of a failed flush.
TEST_F(ConfigFileTest, InvalidCharacterInTheSettingsFileDoesNotStopSaving)
{
    Open("[GlobalSettings]\nDateFormat=%d\xF4\xA4\xBB\x9A%m\n");
    CConfig config(false);
    config.Load(true);
    EXPECT_EQ(config.DateFormat.GetValue(), wxString::FromUTF8("%d\xEF\xBF\xBD%m"));
    CLogCapture log;
    config.FirstWeekday.Set("", "", 2);
    config.Save(true);
    log.Flush();
    EXPECT_FALSE(log.Contains("Flushing failed")) << log.All();
    Reopen();
    CConfig reread(false);
    reread.Load(true);
    EXPECT_EQ(reread.FirstWeekday.Get("", ""), 2);
    EXPECT_EQ(reread.DateFormat.GetValue(), wxString::FromUTF8("%d\xEF\xBF\xBD%m"));
}

// A key that the file holds twice in one group: the first value is read, and a save leaves one
// copy, so the value stays across restarts.
TEST_F(ConfigFileTest, RepeatedKeyReadsTheFirstAndTheSaveRemovesTheRepeats)
{
    CLogCapture log;
    Open("[GlobalSettings]\nStartupDelay=4000\nShowTrayTip=2\nStartupDelay=8000\n"
         "[DefaultSettings]\nWeekendDays=65\n[defaultsettings]\nweekenddays=3\n");
    CConfig config(false);
    config.Load(true);
    log.Flush();
    EXPECT_EQ(config.StartupDelaySecs, 4);
    EXPECT_EQ(config.WeekendDays.Get("", ""), 65);
    EXPECT_TRUE(log.Contains("repeats the key \"startupdelay\" of [globalsettings] on line 4")) << log.All();
    for (int restart = 0; restart < 2; ++restart)
    {
        config.Save(true);
        EXPECT_EQ(FileText().find("StartupDelay="), std::string::npos) << FileText();
        EXPECT_EQ(FileText().find("weekenddays"), std::string::npos) << FileText();
        Reopen();
        config.Load(true);
        EXPECT_EQ(config.StartupDelaySecs, 4);
        EXPECT_EQ(config.WeekendDays.Get("", ""), 65);
    }
}

// Lines end in "\n", "\r\n" or a lone "\r", as the toolkit reads them: a header broken by a
// carriage return is two broken lines, and the key after it is a repeat of the group before, so
// a save and a reload give the same values.
TEST_F(ConfigFileTest, ACarriageReturnEndsALineForTheRepeatCheckToo)
{
    CLogCapture log;
    Open("[GlobalSettings]\r\nStartupDelay=4000\r[DefaultSettings]\rWeekendDays=65\n[\x8C\r\x01junk/Skin/W1]\n"
         "WeekendDays=3\n[Calendars]\n");
    CConfig config(false);
    config.Load(true);
    log.Flush();
    EXPECT_EQ(config.StartupDelaySecs, 4);
    EXPECT_EQ(config.WeekendDays.Get("", ""), 65);
    EXPECT_TRUE(log.Contains("repeats the key \"weekenddays\" of [defaultsettings] on line 7")) << log.All();
    for (int restart = 0; restart < 2; ++restart)
    {
        config.Save(true);
        Reopen();
        config.Load(true);
        EXPECT_EQ(config.StartupDelaySecs, 4);
        EXPECT_EQ(config.WeekendDays.Get("", ""), 65);
        EXPECT_EQ(config.WeekendDays.Get("W1", ""), 65);
    }
}

// Only the temporary files of the file being opened go; other files stay.
TEST(SettingsFileText, LeftoversOfAnInterruptedSaveGoAtTheNextOpen)
{
    CTempDir dir;
    const char* const leftovers[] = {"alarms.ini.tmp-Ab12Cd", "alarms.ini.tmp-zzzzzz"};
    const char* const others[] = {"alarms.ini.tmp-short", "taskstates.ini.tmp-Ab12Cd", "alarms.ini.bak"};
    for (const char* name : leftovers)
        ASSERT_TRUE(CTempDir::WriteFile(dir.File(name), "[half"));
    for (const char* name : others)
        ASSERT_TRUE(CTempDir::WriteFile(dir.File(name), "keep"));
    CLogCapture log;
    delete CConfig::CreateFileConfig(dir.File("alarms.ini"));
    log.Flush();
    for (const char* name : leftovers)
        EXPECT_FALSE(wxFileExists(dir.File(name))) << name;
    for (const char* name : others)
        EXPECT_TRUE(wxFileExists(dir.File(name))) << name;
    EXPECT_TRUE(log.Contains("Removed 2 temporary files that an interrupted save of")) << log.All();
    EXPECT_FALSE(wxFileExists(dir.File("alarms.ini"))) << "opening a missing file creates none";
}

// Another local user cannot read a settings file, whatever mode the old file had.
TEST(SettingsFileText, FilesAreWrittenForTheOwnerOnly)
{
    CTempDir dir;
    for (const char* name : c_Files)
    {
        SCOPED_TRACE(name);
        const wxString path = dir.File(name);
        ASSERT_TRUE(CTempDir::WriteFile(path, "[A]\nb=1\n"));
        ASSERT_EQ(chmod(path.fn_str(), 0644), 0);
        std::unique_ptr<wxFileConfig> file(CConfig::CreateFileConfig(path));
        file->Write("/A/c", 2L);
        ASSERT_TRUE(CConfig::SaveFileConfig(*file, path));
        struct stat status = {};
        ASSERT_EQ(stat(path.fn_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0600u);
    }
}

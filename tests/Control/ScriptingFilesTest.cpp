// Scripts and files: MD5, backups written only to new ".zip" files, restores only into the
// settings folder and the local calendars (asking before a file is replaced), and the
// descriptions of the loaded skins with their release history.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include "Application/Core/Clock.h"
#include "Application/Core/ZipReader.h"
#include "Application/Dialogs/DialogMessage.h"
#include "Application/Shell/BackupHelper.h"
#include "ScriptingFixture.h"
#include "TestSkin.h"
#include "ZipFixture.h"

namespace
{
// Drives the scripting functions for MD5, backup, restore and skin information from Lua chunks and
// checks their effects on disk, in the log and in the context's recorded dialogs. Two temporary
// folders are kept apart: the fixture's own one acts as the settings folder, and a second one
// takes archives and anything that must stay outside. The backup tests write archives that are
// read back by entry name; the restore test feeds archives in and looks at which files changed.
// The settings folder and the dialog answer are static state, so both are set for a test and put
// back after it.
class ScriptingFilesTest : public ScriptingTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the paths below and the Lua state are the fixture's.
        ScriptingTest::SetUp();
        // The trailing slash matters: file names are appended to this path directly, here and in
        // the tests.
        m_Settings = m_Dir.Path() + "/";
        CBackupHelper::SetSettingsFolder(m_Settings);
        // These two files are the whole content a backup is expected to hold, so adding one here
        // changes every expected entry list below.
        ASSERT_TRUE(CTempDir::WriteFile(m_Settings + "furmxrccyz1.ini", "[GlobalSettings]\nAutomaticBackups=3\n"));
        ASSERT_TRUE(CTempDir::WriteFile(m_Settings + "categories.ini", "kept"));
        wxMkdir(m_Out.Path() + "/backups");
    }
    void TearDown() override
    {
        // The restore test installs a lambda that refers to its local variables. Left in place, it
        // would be called after they are gone by a later test that opens a message.
        CDialogMessage::c_TestAnswer = nullptr;
        CBackupHelper::SetSettingsFolder(wxString());
        ScriptingTest::TearDown();
    }

    // The entry names of an archive, sorted and joined by " "; "-" when it cannot be read.
    static std::string Entries(const wxString& path)
    {
        CZipReader zip(CZipReader::c_BackupLimits);
        // "-" stands for an archive that cannot be opened, while one that opens but holds no
        // entries gives an empty text, so the two cases stay distinguishable.
        if (!zip.Open(path))
            return "-";
        std::vector<std::string> names;
        for (const CZipReader::Entry& entry : zip.GetEntries())
            names.push_back(entry.name.ToStdString());
        // Sorting makes the result independent of the order in which the entries were written.
        std::sort(names.begin(), names.end());
        std::string joined;
        for (const std::string& name : names)
            joined += (joined.empty() ? "" : " ") + name;
        return joined;
    }
    // Lists one folder level: without wxDIR_DIRS the search does not descend, so the "backups"
    // folder and its content stay out of a listing of its parent. Hidden files are included so
    // that a leftover whose name starts with a dot is noticed. The names come back sorted, and
    // expected lists must be in that order.
    static std::vector<wxString> FilesIn(const wxString& folder)
    {
        wxArrayString found;
        wxDir::GetAllFiles(folder, &found, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
        std::vector<wxString> names;
        for (const wxString& path : found)
            names.push_back(wxFileName(path).GetFullName());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Builds a Lua string literal without escaping anything, so the path must contain no quote and
    // no backslash.
    std::string Quoted(const wxString& path) { return "'" + path.ToStdString() + "'"; }

    wxString m_Settings;
    CTempDir m_Out;
};
}   // namespace

TEST_F(ScriptingFilesTest, Md5ReadsTheBytesUpToTheFirstZero)
{
    // The doubled backslash leaves "\0" for Lua to turn into a zero byte. The expected text is the
    // MD5 of "abc" alone, so "def" behind the zero has no part in it.
    EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", Value("Toskavelin_Md5('abc\\0def')"));
    // A text that starts with a zero byte counts as empty, just like ''.
    for (const char* empty : {"''", "'\\0abc'"})
    {
        CLogCapture log;
        // The extra parentheses cut the call to exactly one value. Without them a function that
        // returns nothing would make tostring() fail for want of an argument instead of giving
        // "nil".
        EXPECT_EQ("nil", Value(std::string("(Toskavelin_Md5(") + empty + "))")) << empty;
        log.Flush();
        EXPECT_TRUE(log.Contains("WARNING: Lua_Md5(): Some parameter is missing")) << log.All();
    }
}

// A backup goes to a new ".zip" file only: into a folder under the date and time, or under the
// name given; a name that is taken (a link too), that is no ".zip", or whose ".part" file
// exists never costs the file that is there.
TEST_F(ScriptingFilesTest, BackupWritesOnlyANewZipAndReplacesNothing)
{
    const wxString folder = m_Out.Path() + "/backups";
    ASSERT_EQ("", Lua("Toskavelin_Backup(" + Quoted(folder) + ")"));
    // The name goes down to the second, so the comparison needs CClock::Now() to give the same
    // second here as during the backup.
    const wxString dated = CClock::Now().Format("Furmxrccyz1 backup %Y-%m-%d %H-%M-%S.zip");
    EXPECT_EQ(std::vector<wxString>{dated}, FilesIn(folder)) << "nothing is left beside it";
    EXPECT_EQ("categories.ini furmxrccyz1.ini", Entries(folder + "/" + dated));
    struct stat status = {};
    ASSERT_EQ(0, stat((folder + "/" + dated).fn_str(), &status));
    // The mask drops the file type bits; what is left must be read and write for the owner and
    // nothing for anyone else.
    EXPECT_EQ(0600u, status.st_mode & 0777);

    const wxString taken = m_Out.File("taken.zip");
    const wxString other = m_Out.File("other.txt");
    ASSERT_TRUE(CTempDir::WriteFile(taken, "mine"));
    ASSERT_TRUE(CTempDir::WriteFile(other, "other"));
    // The user's own file sits where a ".part" file for fresh.zip would go. The backup must still
    // succeed and leave this content alone, which is checked after the loop.
    ASSERT_TRUE(CTempDir::WriteFile(m_Out.File("fresh.zip.part"), "part of mine"));
    // Writing through this link would change other.txt, so that file's content is compared
    // afterwards as well as the link's presence.
    ASSERT_EQ(0, symlink(other.fn_str(), m_Out.File("link.zip").fn_str()));
    struct Case
    {
        wxString path;
        // A part of the message is enough, since some messages end in a path or a reason.
        wxString logged;
    };
    // Only the first case succeeds. The others are refused for a taken name, a taken name that is
    // a link, a wrong extension, a name that is nothing but the extension, and a folder that does
    // not exist.
    const Case cases[] = {
        {m_Out.File("fresh.zip"), "Created backup file"},
        {taken, "WARNING: The file " + taken + " exists already; a backup never replaces a file."},
        {m_Out.File("link.zip"), "exists already; a backup never replaces a file."},
        {m_Out.File("notes.txt"), "WARNING: A backup is written only to a new \".zip\" file, not to "},
        {m_Out.File(".zip"), "WARNING: A backup is written only to a new \".zip\" file"},
        {m_Out.File("missing/x.zip"), "ERROR: Unable to create backup file"},
    };
    for (const Case& c : cases)
    {
        CLogCapture log;
        // A refused backup is no Lua error: the chunk runs to its end in every case and the
        // outcome is told only in the log.
        ASSERT_EQ("", Lua("Toskavelin_Backup(" + Quoted(c.path) + ")")) << c.path;
        log.Flush();
        EXPECT_TRUE(log.Contains(c.logged)) << c.path << "\n" << log.All();
    }
    EXPECT_EQ("categories.ini furmxrccyz1.ini", Entries(m_Out.File("fresh.zip")));
    EXPECT_EQ("part of mine", CTempDir::ReadFile(m_Out.File("fresh.zip.part")));
    EXPECT_EQ("mine", CTempDir::ReadFile(taken));
    EXPECT_EQ("other", CTempDir::ReadFile(other));
    EXPECT_FALSE(wxFileExists(m_Out.File("notes.txt")));
    // The full list also shows that the refused notes.txt and ".zip" were not created.
    EXPECT_EQ((std::vector<wxString>{"fresh.zip", "fresh.zip.part", "link.zip", "other.txt", "taken.zip"}),
              FilesIn(m_Out.Path())) << "no temporary file is left";
}

TEST_F(ScriptingFilesTest, BackupAndRestoreWithoutAPathAskForTheFile)
{
    m_Config->PreviousBackupPath = m_Out.Path();
    // The proposed name holds the date only, unlike the name made for a folder, which adds the
    // time.
    const wxString proposed = CClock::Now().Format("Furmxrccyz1 backup %Y-%m-%d.zip");
    // An empty text and a missing argument both lead to the dialog. chosenFile is still empty
    // here, which the context's dialogs use for "cancelled".
    ASSERT_EQ("", Lua("Toskavelin_Backup('') Toskavelin_Restore()"));
    // The wildcard has a "|" of its own, so a record shows five separators. The open dialog
    // proposes no file, hence its empty third field, and accepts only a file that exists.
    EXPECT_EQ((std::vector<wxString>{
                  wxString::Format("Choose the backup path|%s|%s|Archive (*.zip)|*.zip|%lx", m_Out.Path(), proposed,
                                   static_cast<long>(wxFD_SAVE)),
                  wxString::Format("Choose the backup path|%s||Archive (*.zip)|*.zip|%lx", m_Out.Path(),
                                   static_cast<long>(wxFD_OPEN | wxFD_FILE_MUST_EXIST)),
              }),
              m_Scripts.fileDialogs);
    EXPECT_TRUE(FilesIn(m_Out.Path()).empty()) << "a cancelled dialog writes nothing";
    EXPECT_EQ(0, m_Scripts.configReloads) << "and restores nothing";

    // The file lies one folder below the remembered path, so the update of PreviousBackupPath can
    // be seen; the folder is remembered without the file name.
    m_Scripts.chosenFile = m_Out.Path() + "/backups/chosen.zip";
    ASSERT_EQ("", Lua("Toskavelin_Backup()"));
    EXPECT_EQ("categories.ini furmxrccyz1.ini", Entries(m_Scripts.chosenFile));
    EXPECT_EQ(m_Out.Path() + "/backups", m_Config->PreviousBackupPath.GetValue()) << "the next dialog starts there";
}

// A restore puts back the settings folder's files, asking before each is replaced, then the
// settings are read again and one full refresh is queued; entries meant for anywhere else are
// left out and named in the log.
TEST_F(ScriptingFilesTest, RestoreWritesOnlyTheSettingsAndAsksFirst)
{
    const wxString backup = m_Out.File("backup.zip");
    ASSERT_TRUE(CBackupHelper::CreateNewBackup(backup));
    // With "no" the changed file must survive, with "yes" the backed-up "kept" must return. Each
    // round writes "changed" again, so neither depends on the other.
    for (int answer : {MESSAGE_BUTTON_NO, MESSAGE_BUTTON_YES})
    {
        SCOPED_TRACE(answer);
        ASSERT_TRUE(CTempDir::WriteFile(m_Settings + "categories.ini", "changed"));
        std::vector<wxString> asked;
        CDialogMessage::c_TestAnswer = [&](const wxString& title, const wxString& message) {
            // Only the file name is kept, because the temporary folder in the message differs
            // between runs.
            asked.push_back(title + ": " + message.AfterLast('/'));
            return answer;
        };
        // The counters go on over both rounds, so differences are checked. The settings are read
        // again even when every question was answered with "no".
        const int reloads = m_Scripts.configReloads;
        const size_t refreshes = m_Scripts.refreshes.size();
        ASSERT_EQ("", Lua("Toskavelin_Restore(" + Quoted(backup) + ")"));
        EXPECT_EQ(reloads + 1, m_Scripts.configReloads);
        EXPECT_EQ(refreshes, m_Scripts.refreshes.size()) << "the refresh runs after the script";
        // The refresh is only queued during the script; it arrives once the event loop gets to
        // run.
        PumpEvents(30);
        EXPECT_EQ(refreshes + 1, m_Scripts.refreshes.size());
        // This list is not sorted: it also fixes the order in which the questions come.
        EXPECT_EQ((std::vector<wxString>{"Do you want to overwrite the file?: furmxrccyz1.ini",
                                         "Do you want to overwrite the file?: categories.ini"}),
                  asked);
        EXPECT_EQ(answer == MESSAGE_BUTTON_YES ? "kept" : "changed", CTempDir::ReadFile(m_Settings + "categories.ini"));
    }

    // An archive that names places outside: through "..", elsewhere, into a linked folder, or
    // nowhere at all.
    wxMkdir(m_Out.Path() + "/elsewhere");
    // The link's own path is inside the settings folder, but a file written through it would land
    // in "elsewhere".
    ASSERT_EQ(0, symlink((m_Out.Path() + "/elsewhere").fn_str(), (m_Settings + "linked").fn_str()));
    const wxString hostile = m_Out.File("hostile.zip");
    // The last text of an entry names its target, with %QXCONFIG% for the settings folder:
    // "QX:%QXCONFIG%alarms.ini" ends up as m_Settings + "alarms.ini". The entry d.ini has no
    // target at all.
    ASSERT_TRUE(WriteZipFixture(hostile, {
                                             {"a.ini", "up", 1, "QX:%QXCONFIG%../a.ini"},
                                             {"b.ini", "away", 1, "QX:" + m_Out.File("b.ini").ToStdString()},
                                             {"c.ini", "linked", 1, "QX:%QXCONFIG%linked/c.ini"},
                                             {"d.ini", "nowhere"},
                                             {"alarms.ini", "[Alarms]\n", 1, "QX:%QXCONFIG%alarms.ini"},
                                         }));
    // Every question is answered with "yes", so a file that stays away was kept out by the restore
    // itself and not by the answer.
    CDialogMessage::c_TestAnswer = [](const wxString&, const wxString&) { return MESSAGE_BUTTON_YES; };
    CLogCapture log;
    ASSERT_EQ("", Lua("Toskavelin_Restore(" + Quoted(hostile) + ")"));
    log.Flush();
    EXPECT_EQ("[Alarms]\n", CTempDir::ReadFile(m_Settings + "alarms.ini")) << "the one entry that belongs";
    // This is where "../a.ini" leads when it is taken from the settings folder.
    EXPECT_FALSE(wxFileExists(m_Dir.Path() + "/../a.ini"));
    EXPECT_FALSE(wxFileExists(m_Out.File("b.ini")));
    EXPECT_FALSE(wxFileExists(m_Out.Path() + "/elsewhere/c.ini"));
    EXPECT_TRUE(log.Contains("WARNING: Left out of the restore of " + hostile + ": ")) << log.All();
    for (const char* name : {"a.ini", "b.ini", "c.ini", "d.ini"})
        EXPECT_TRUE(log.Contains(name)) << name << "\n" << log.All();
}

TEST_F(ScriptingFilesTest, SkinInformationOfEveryLoadedSkinWithItsHistory)
{
    const wxString skins = m_Out.Path() + "/skins";
    wxMkdir(skins);
    wxMkdir(skins + "/Glassy");
    // There is no screenshot element, and one history text has an escaped "&"; both show up in the
    // values expected below.
    ASSERT_TRUE(CTempDir::WriteFile(skins + "/Glassy/skin.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<skin version="1.0">
  <info>
    <version>2.1</version>
    <author>Ann</author>
    <email>ann@example.org</email>
    <homepage>https://example.org/glassy</homepage>
    <comment>Clear glass</comment>
    <history>
      <version value="1.0">The first version.</version>
      <version value="2.1">Rounder corners &amp; a darker list.</version>
    </history>
  </info>
  <window id="Calendar"/>
</skin>
)"));
    CSkinManager manager;
    ASSERT_TRUE(manager.RescanSkins(skins));
    // The context keeps a plain pointer to this local manager, so it is cleared at the end of the
    // test.
    m_Scripts.skinManager = &manager;
    m_Scripts.skins = std::make_unique<SkinData>();
    m_Scripts.skins->skins["Glassy"] = new CTestSkin("Glassy");
    m_Scripts.skins->skins["Gone"] = new CTestSkin("Gone");   // no longer installed
    // The results are Lua globals because Value() runs a chunk of its own, which could not see
    // locals. The history is sorted since pairs() gives no fixed order.
    ASSERT_EQ("", Lua(R"(
        info = Toskavelin_GetSkinInfo()
        names = {} for name in pairs(info) do names[#names + 1] = name end
        g = info.Glassy
        fields = table.concat({g.version, g.author, g.email, g.homepage, g.comment, g.screenshot}, '|')
        history = {} for release, text in pairs(g.history) do history[#history + 1] = release .. '=' .. text end
        table.sort(history)
    )"));
    EXPECT_EQ("Glassy", Value("table.concat(names, ' ')"));
    // The "|" at the end shows that the absent screenshot is given as an empty text: a nil there
    // would shorten the list and drop the separator.
    EXPECT_EQ("2.1|Ann|ann@example.org|https://example.org/glassy|Clear glass|", Value("fields"));
    EXPECT_EQ("1.0=The first version.|2.1=Rounder corners & a darker list.", Value("table.concat(history, '|')"));

    m_Scripts.skins.reset();
    // In Lua 0 counts as true, so "and 0 or 1" does give 0 for an empty table. A nil instead of a
    // table would make next() fail and Value() return an error text.
    EXPECT_EQ("0", Value("next(Toskavelin_GetSkinInfo()) == nil and 0 or 1")) << "no skin loaded: an empty table";
    m_Scripts.skinManager = nullptr;
}

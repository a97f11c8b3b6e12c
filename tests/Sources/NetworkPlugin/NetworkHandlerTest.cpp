// The shared-file source without a server: its settings and rows, the names of its files, the
// URL rules of its transfers and its dated backups.
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <libical/ical.h>
#include <wx/dir.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/sstream.h>

#include "Plugins/NetworkPlugin/NetworkHandler.h"
#include "Plugins/NetworkPlugin/NetworkThread.h"
#include "SourceApiRecorder.h"
#include "TempDir.h"
#include "TestClock.h"

namespace
{
// The handler builds its config group ("Network Shared Calendar/Work/...") and its file names
// ("Network Shared Calendar-Work-Offline-...") from this string, so the literals spelled out in
// the tests below have to change with it.
const char* const c_Type = "Network Shared Calendar";

// The config is read from a stream and has no file behind it, so what a handler saves stays in
// memory. The constructor reads the stream to its end, which is why the local stream may go away
// on return.
std::unique_ptr<wxFileConfig> EmptyConfig()
{
    wxStringInputStream empty("");
    return std::make_unique<wxFileConfig>(empty);
}
}   // namespace

TEST(NetworkHandlerSettings, NewHandlerHasTheDefaults)
{
    // Locals are destroyed in reverse order, so the recorder and the config outlive the handler,
    // which is given only a raw pointer to the config. The other tests keep the same order.
    CSourceApiRecorder recorder;
    auto config = EmptyConfig();
    CNetworkHandler handler(config.get(), "Work", c_Type);
    const NetworkSettings& s = handler.GetCurrentSettings();
    EXPECT_EQ(s.pollFrequency, 0);
    EXPECT_TRUE(s.backup);
    EXPECT_FALSE(s.keepOfflineCopy);
    EXPECT_FALSE(handler.KeepsOfflineFile());
    EXPECT_EQ(s.authType, NETWORK_AUTH_TYPE_BASIC);
    EXPECT_EQ(s.useFTPS, 0);
    EXPECT_EQ(s.lastSync, 0);
    // GetPath() returns the folder without a trailing separator while Toskavelin_GetPath() ends in
    // one, hence the added slash.
    EXPECT_EQ(s.backupPath.GetPath() + "/", Toskavelin_GetPath(PATH_BACKUP));

    // The position of a row is its identity: the tests below fill in rows[0], rows[2] or rows[8]
    // by number, so a row inserted in the middle shifts them all. The labels here pin that order.
    CalendarHandlerSetting** rows = handler.GetSettings(false);
    // This has to be an ASSERT, as the loop below reads nine entries and would run past the end of
    // a shorter array.
    ASSERT_EQ(CalendarHandlerSetting::Count(rows), 9);
    const char* const labels[] = {"URL", "Username", "Password", "Poll frequency (mins)", "Backup", "Suppress errors",
                                  "Keep offline copy", "Safe upload", "Authentication"};
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ(rows[i]->name, labels[i]);
        // Only the first three rows (URL, user name and password) are marked for the wizard.
        EXPECT_EQ(rows[i]->bWizard, i < 3) << labels[i];
    }
    EXPECT_EQ(rows[8]->lstData.size(), 4u);
    // Asking twice does not add the choices twice.
    EXPECT_EQ(handler.GetSettings(false)[8]->lstData.size(), 4u);
}

TEST(NetworkHandlerSettings, PasswordIsStoredEncodedAndComesBackInClear)
{
    CSourceApiRecorder recorder;
    auto config = EmptyConfig();
    {
        // The inner block destroys this handler before the next one is built, so what the second
        // one knows can only have come through the config.
        CNetworkHandler handler(config.get(), "Work", c_Type);
        // The rows are edited in place and take effect when the same array is handed back to
        // SetSettings().
        CalendarHandlerSetting** rows = handler.GetSettings(false);
        rows[0]->strData = "https://example.org/cal/work.ics";
        rows[1]->strData = "bob";
        rows[2]->strData = "typed secret";
        rows[3]->iData = 15;
        rows[6]->bData = true;
        rows[7]->bData = true;
        rows[8]->iData = NETWORK_AUTH_TYPE_DIGEST;
        handler.SetSettings(rows);
        EXPECT_EQ(handler.GetSettings(false)[2]->strData, "typed secret");
    }
    wxString stored;
    ASSERT_TRUE(config->Read("Network Shared Calendar/Work/Password", &stored));
    // The password is encoded under type and name joined by a dash, although the config path joins
    // them by a slash. A calendar's name is therefore part of its key: the same password encoded
    // under another name gives a text this handler cannot read back.
    EXPECT_EQ(stored, CSourceApiRecorder::EncodedForm("typed secret", "Network Shared Calendar-Work"));
    EXPECT_FALSE(stored.Contains("typed secret"));
    // Saving the settings must not create a sync time, since nothing has been synchronised yet.
    EXPECT_FALSE(config->HasEntry("Network Shared Calendar/Work/LastSync"));

    CNetworkHandler again(config.get(), "Work", c_Type);
    EXPECT_EQ(again.GetCurrentSettings().url, "https://example.org/cal/work.ics");
    EXPECT_EQ(again.GetCurrentSettings().pollFrequency, 15);
    EXPECT_TRUE(again.KeepsOfflineFile());
    EXPECT_TRUE(again.GetCurrentSettings().safeUpload);
    EXPECT_EQ(again.GetCurrentSettings().authType, NETWORK_AUTH_TYPE_DIGEST);
    EXPECT_EQ(again.GetSettings(false)[2]->strData, "typed secret");
    // Duplicate() returns a raw pointer that the caller has to delete, so it goes straight into a
    // unique_ptr.
    std::unique_ptr<CCalendarHandler> copy(again.Duplicate());
    EXPECT_EQ(copy->GetSettings(false)[0]->strData, "https://example.org/cal/work.ics");
    EXPECT_EQ(copy->GetSettings(false)[3]->iData, 15);
    // The wizard's handler encoded under "Dummy"; this password was not.
    EXPECT_NE(again.GetSettings(true)[2]->strData, "typed secret");
}

// The argument of GetSettings() selects the key for decoding the password: true takes the fixed
// name "Dummy", false the handler's own name. Here the handler itself is called "Dummy", so what
// it encoded comes back in clear with true.
TEST(NetworkHandlerSettings, WizardHandlerDecodesUnderDummyAndNeverWrites)
{
    CSourceApiRecorder recorder;
    auto config = EmptyConfig();
    CNetworkHandler handler(config.get(), "Dummy", c_Type);
    // This must come before SetSettings(), which otherwise writes the rows to the config, as the
    // test above relies on.
    handler.SetTemporary(true);
    CalendarHandlerSetting** rows = handler.GetSettings(true);
    rows[0]->strData = "http://example.org/a.ics";
    rows[2]->strData = "pw";
    handler.SetSettings(rows);
    EXPECT_EQ(handler.GetSettings(true)[2]->strData, "pw");
    EXPECT_FALSE(config->HasEntry("Network Shared Calendar/Dummy/Url"));
    EXPECT_FALSE(config->HasEntry("Network Shared Calendar/Dummy/Password"));

    // With no password stored, either key has to give an empty text instead of a failure or
    // garbage.
    CNetworkHandler empty(config.get(), "Work", c_Type);
    EXPECT_EQ(empty.GetSettings(true)[2]->strData, "");
    EXPECT_EQ(empty.GetSettings(false)[2]->strData, "");
}

// The suggested name is the last part of the URL without its extension, and the offline copy is
// called type-name-Offline-suggested.ics. For "a:b.ics" the suggestion keeps its colon, but the
// file name turns it into "a_b". A URL ending in a slash has no last part and still gives a usable
// file name.
TEST(NetworkHandlerSettings, FileNamesComeFromTheUrl)
{
    CSourceApiRecorder recorder;
    struct Case
    {
        const char* url;
        const char* suggested;
        const char* offlineName;
    } cases[] = {
        {"http://example.org/cal/work.ics", "work", "Network Shared Calendar-Work-Offline-work.ics"},
        {"http://example.org/cal/", "", "Network Shared Calendar-Work-Offline-.ics"},
        {"ftp://example.org/a:b.ics", "a:b", "Network Shared Calendar-Work-Offline-a_b.ics"},
    };
    for (const Case& c : cases)
    {
        auto config = EmptyConfig();
        // The URL is in the config before the handler is constructed, as the handler gets it from
        // nowhere else here.
        config->Write("Network Shared Calendar/Work/Url", wxString(c.url));
        CNetworkHandler handler(config.get(), "Work", c_Type);
        EXPECT_EQ(handler.GetSuggestedName(), c.suggested) << c.url;
        EXPECT_EQ(wxFileName(handler.GetOfflineCopy()).GetFullName(), c.offlineName) << c.url;
        EXPECT_EQ(wxFileName(handler.GetOfflineCopy()).GetPath() + "/", Toskavelin_GetPath(PATH_BACKUP)) << c.url;
    }
}

TEST(NetworkHandlerSettings, DisablingWithoutThreadReportsTrayStatus)
{
    CSourceApiRecorder recorder;
    // Initialize() is not called, so there is no thread that could report the status; the handler
    // has to do it itself, and exactly once.
    CNetworkHandler handler(nullptr, "Work", c_Type);
    handler.SetEnabled(false);
    const auto statuses = recorder.TrayStatuses();
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0].status, 0);
    EXPECT_EQ(statuses[0].calendar, "Work");
}

// ---- URL rules ------------------------------------------------------------------------------

TEST(NetworkUrls, SchemeDecidesTheProtocolAndTheRewrite)
{
    struct Case
    {
        const char* url;
        PROTOCOL_TYPE protocol;
        const char* rewritten;
    } cases[] = {
        {"ftp://h/a.ics", PROTOCOL_FTP, "ftp://h/a.ics"},
        {"FTPS://h/a.ics", PROTOCOL_FTP, "FTPS://h/a.ics"},
        {"https://h/a.ics", PROTOCOL_HTTP, "https://h/a.ics"},
        {"webcal://h/a.ics", PROTOCOL_WEBDAV, "http://h/a.ics"},
        {"webcals://h/x/webcal://y.ics", PROTOCOL_WEBDAV, "https://h/x/webcal://y.ics"},
        {"webdav://h/a.ics", PROTOCOL_WEBDAV, "http://h/a.ics"},
        {"webdavs://h/a.ics", PROTOCOL_WEBDAV, "https://h/a.ics"},
        // Only the scheme counts: an ftp address in the query keeps a web address a web one.
        {"http://h/get?from=ftp://x/a.ics", PROTOCOL_HTTP, "http://h/get?from=ftp://x/a.ics"},
        {"file:///etc/passwd", PROTOCOL_UNKNOWN, "file:///etc/passwd"},
    };
    for (const Case& c : cases)
    {
        // A fresh string for each case shows that ProtocolOf() fills in the result even when it
        // rewrites nothing or does not know the scheme.
        wxString rewritten;
        EXPECT_EQ(CNetworkThread::ProtocolOf(c.url, rewritten), c.protocol) << c.url;
        EXPECT_EQ(rewritten, c.rewritten) << c.url;
    }
}

TEST(NetworkUrls, CredentialsAreHidden)
{
    // The address without its user name and password (as a request may send it on), and as
    // logs and messages show it: also without a key or token of its query.
    const char* const cases[][3] = {
        {"http://bob:pw@h:8080/a.ics", "http://h:8080/a.ics", "http://h:8080/a.ics"},
        {"ftp://bob@h/a@b.ics", "ftp://h/a@b.ics", "ftp://h/a@b.ics"},
        {"https://h/a.ics?u=x@y", "https://h/a.ics?u=x@y", "https://h/a.ics?u=x@y"},
        {"bob:pw@h/a.ics", "h/a.ics", "h/a.ics"},
        {"https://h/a.ics?key=SECRET1&x=1", "https://h/a.ics?key=SECRET1&x=1", "https://h/a.ics?key=<REMOVED FROM LOG>&x=1"},
        {"https://bob:SECRET1@h/feed?token=SECRET1", "https://h/feed?token=SECRET1", "https://h/feed?token=<REMOVED FROM LOG>"},
        {"https://h/cal.ics?access_token=SECRET1", "https://h/cal.ics?access_token=SECRET1",
         "https://h/cal.ics?access_token=<REMOVED FROM LOG>"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(CNetworkThread::HideCredentials(c[0]), c[1]) << c[0];
        EXPECT_EQ(CNetworkThread::Shown(c[0]), c[2]) << c[0];
    }
}

TEST(NetworkUrls, RedirectRules)
{
    struct Case
    {
        const char* from;
        const char* to;
        bool allowed;
        bool sameOrigin;
    } cases[] = {
        {"http://h/a.ics", "http://h/b.ics", true, true},
        {"http://h/a.ics", "https://h/b.ics", true, false},
        {"https://h/a.ics", "http://h/b.ics", false, false},
        {"https://h/a.ics", "https://h:443/b.ics", true, true},
        {"http://h/a.ics", "http://h:81/b.ics", true, false},
        {"http://h/a.ics", "http://other/b.ics", true, false},
        {"http://h/a.ics", "ftp://h/b.ics", false, false},
        {"http://h/a.ics", "file:///etc/passwd", false, false},
        // Host names whose escapes give bytes that are not UTF-8 are told apart byte by byte.
        {"http://%E9/a.ics", "http://%E8/b.ics", true, false},
        {"http://%E9/a.ics", "http://%E9/b.ics", true, true},
    };
    for (const Case& c : cases)
    {
        // The two answers are independent: a redirect to another host is allowed and still is not
        // the same origin.
        EXPECT_EQ(CNetworkThread::IsRedirectAllowed(c.from, c.to), c.allowed) << c.from << " -> " << c.to;
        EXPECT_EQ(CNetworkThread::SameOrigin(c.from, c.to), c.sameOrigin) << c.from << " -> " << c.to;
    }
    // An absolute path replaces the whole path but keeps user and port; a relative one, as in the
    // next check, replaces only the last segment.
    EXPECT_EQ(CNetworkThread::ResolveUrl("http://bob@h:81/cal/a.ics", "/x/Cal.ics"), "http://bob@h:81/x/Cal.ics");
    EXPECT_EQ(CNetworkThread::ResolveUrl("http://h/cal/a.ics", "b.ics"), "http://h/cal/b.ics");
    // A target whose host escapes are not UTF-8 (a server's Location) keeps its bytes; one past
    // U+10FFFF too, which the toolkit would take and then fail to write to the log.
    EXPECT_EQ(std::string(CNetworkThread::ResolveUrl("http://h/a.ics", "http://%E9t%C3%A9/b.ics").utf8_str()),
              "http://\xC3\xA9t\xC3\xA9/b.ics");
    EXPECT_EQ(std::string(CNetworkThread::ResolveUrl("http://h/a.ics", "http://%F4%90%80%80/b.ics").utf8_str()),
              "http://\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC/b.ics");
}

TEST(NetworkUrls, HeaderOfTheLastReply)
{
    // Two replies in a row, as they pile up when a redirect is followed. Only the last block
    // counts: the old ETag is passed over and the Location of the 302 is not found at all. Names
    // match in any case, values come back unchanged.
    const wxString headers = "HTTP/1.1 302 Found\r\nETag: \"old\"\r\nLocation: /b\r\n\r\n"
                             "HTTP/1.1 200 OK\r\netag: W/\"new\"\r\nContent-Encoding: GZIP\r\n\r\n";
    EXPECT_EQ(CNetworkThread::GetHeader(headers, "ETag"), "W/\"new\"");
    EXPECT_EQ(CNetworkThread::GetHeader(headers, "content-encoding"), "GZIP");
    EXPECT_EQ(CNetworkThread::GetHeader(headers, "location"), "");
}

// ---- Dated backups --------------------------------------------------------------------------

class NetworkBackupTest : public ::testing::Test
{
protected:
    // The body runs after all members are constructed, so the backup path can point at the
    // temporary folder before the thread exists. The settings go to the thread directly, because
    // the handler has no config to read them from.
    NetworkBackupTest()
    {
        m_Recorder.SetPath(PATH_BACKUP, m_Dir.Path());
        NetworkSettings* settings = new NetworkSettings;
        settings->url = "http://example.org/cal.ics";
        // DirName() takes the whole path as a folder; the plain constructor would take its last
        // part for a file name.
        settings->backupPath = wxFileName::DirName(m_Dir.Path());
        settings->keepOfflineCopy = true;
        m_Thread = std::make_unique<CNetworkThread>(&m_Handler, settings);
        m_Data = icalparser_parse_string("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:b-1\r\n"
                                         "DTSTART:20261224T100000Z\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    }
    // The parsed component is a plain libical pointer that the fixture owns, so it needs this
    // explicit free.
    ~NetworkBackupTest() override { icalcomponent_free(m_Data); }

    // Sorting makes the comparison independent of the order in which the file system lists the
    // folder. Hidden files are included so that a leftover temporary file would show up as well.
    wxArrayString Files()
    {
        wxArrayString files;
        wxDir::GetAllFiles(m_Dir.Path(), &files, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
        for (wxString& file : files)
            file = wxFileName(file).GetFullName();
        files.Sort();
        return files;
    }

    // The order of the members matters. The zone is set before the clock is used with local times,
    // and the thread comes after the handler whose address it gets, so it is destroyed first.
    CScopedTimeZone m_Zone{"Europe/Helsinki"};
    CTestClock m_Clock;
    CSourceApiRecorder m_Recorder;
    CTempDir m_Dir;
    CNetworkHandler m_Handler{nullptr, "Work", c_Type};
    std::unique_ptr<CNetworkThread> m_Thread;
    icalcomponent* m_Data;
};

TEST_F(NetworkBackupTest, OldestAreDeletedAndTodaysIsReplaced)
{
    const wxString base = "Network Shared Calendar-Work-Offline-cal";
    const std::string offline = "offline copy bytes";
    // The offline copy shares the folder and the base name with the backups and differs only by
    // its missing date, so a pattern that is too wide would delete it.
    ASSERT_TRUE(CTempDir::WriteFile(m_Dir.File(base + ".ics"), offline));
    ASSERT_TRUE(CTempDir::WriteFile(m_Dir.File("copy of " + base + ".ics"), "not dated"));
    // This file has a date as old as the oldest backup but belongs to another calendar, so it must
    // not be counted or deleted.
    ASSERT_TRUE(CTempDir::WriteFile(m_Dir.File("20261201-Network Shared Calendar-Other-Offline-cal.ics"), "other calendar"));
    for (int day = 1; day <= 11; ++day)
        ASSERT_TRUE(CTempDir::WriteFile(m_Dir.File(wxString::Format("202612%02d-", day) + base + ".ics"), "old"));
    m_Clock.SetLocal(2026, 12, 27, 10, 0);

    // Old backups are cut down to nine before the new one is written: of the eleven from 1 to 11
    // December the first two go, and today's makes ten.
    m_Thread->BackupComponent(m_Data);

    wxArrayString expected;
    expected.Add("20261201-Network Shared Calendar-Other-Offline-cal.ics");
    for (int day = 3; day <= 11; ++day)
        expected.Add(wxString::Format("202612%02d-", day) + base + ".ics");
    expected.Add("20261227-" + base + ".ics");
    expected.Add(base + ".ics");
    expected.Sort();
    EXPECT_EQ(Files(), expected);
    // The content is compared too, since a backup written to the wrong name would leave the list
    // of files unchanged.
    EXPECT_EQ(CTempDir::ReadFile(m_Dir.File(base + ".ics")), offline);
    const std::string today = CTempDir::ReadFile(m_Dir.File("20261227-" + base + ".ics"));
    EXPECT_NE(today.find("UID:b-1"), std::string::npos);
    // The parsed data has no calendar name; it is added on writing, from the name of the handler.
    EXPECT_NE(today.find("X-WR-CALNAME:Work"), std::string::npos);

    // The same day again: today's backup counts among the ten, so the oldest goes and the
    // day's backup is replaced.
    icalcomponent_set_uid(icalcomponent_get_first_component(m_Data, ICAL_VEVENT_COMPONENT), "b-2");
    // Ten dated backups exist now, so cutting down to nine removes that of 3 December, and writing
    // over today's adds none. Nine remain, one fewer than after the first run.
    m_Thread->BackupComponent(m_Data);
    EXPECT_EQ(Files().size(), expected.size() - 1);
    EXPECT_FALSE(wxFileName::FileExists(m_Dir.File("20261203-" + base + ".ics")));
    EXPECT_NE(CTempDir::ReadFile(m_Dir.File("20261227-" + base + ".ics")).find("UID:b-2"), std::string::npos);
    EXPECT_EQ(CTempDir::ReadFile(m_Dir.File(base + ".ics")), offline);
}

TEST_F(NetworkBackupTest, SeveralCalendarsAreSentEachWithItsName)
{
    icalcomponent* root = icalparser_parse_string("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nX-WR-CALNAME:Old\r\nEND:VCALENDAR\r\n"
                                                  "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n");
    ASSERT_NE(root, nullptr);
    // Two calendars in one text make libical return a wrapper around them instead of a VCALENDAR.
    // Without this check the test could pass through the path for a single calendar unnoticed.
    ASSERT_NE(icalcomponent_isa(root), ICAL_VCALENDAR_COMPONENT);
    // The name "Old" is replaced, not joined by a second one, and the calendar without a name gets
    // one. Each calendar is written out by itself and followed by an empty line, without the
    // wrapper.
    const std::string text = m_Thread->BuildText(root);
    EXPECT_EQ(text, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nX-WR-CALNAME:Work\r\nEND:VCALENDAR\r\n\r\n"
                    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nX-WR-CALNAME:Work\r\nEND:VCALENDAR\r\n\r\n");
    // BuildText() leaves the component with the caller.
    icalcomponent_free(root);
}

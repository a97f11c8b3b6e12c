// What becomes of a pass's changes when its upload does not go through: the server refuses it
// (a folder the web server may not write, an FTP user without write right), the server is gone
// between the download and the upload, or the program quits while the transfer runs. The
// changes are kept and sent again, and each editor hears once that its item is not written and
// then that it is. Against Apache mod_dav, pyftpdlib and the scripted server, on loopback.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <libical/ical.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/sstream.h>

#include "LoopDriver.h"
#include "NetworkServers.h"
#include "NetworkTestKit.h"
#include "Plugins/NetworkPlugin/NetworkHandler.h"
#include "Plugins/NetworkPlugin/NetworkThread.h"
#include "ScriptedHttpServer.h"
#include "SourceApiRecorder.h"
#include "SourceLoopFixture.h"
#include "StoreModel.h"
#include "TempDir.h"
#include "TestClock.h"
#include "WaitUntil.h"

namespace
{
typedef std::vector<std::pair<bool, wxString>> Told;

// The operations queued on the handler, as (type, UID), taken off the queue.
std::vector<std::pair<int, wxString>> TakeQueued(CNetworkHandler& handler, std::vector<std::unique_ptr<AsyncOperation>>& taken)
{
    std::vector<std::pair<int, wxString>> queued;
    while (AsyncOperation* operation = handler.GetOperation(true, false))
    {
        for (icalcomponent* component : operation->components)
            queued.emplace_back(static_cast<int>(operation->type), CPluginHandler::GetGuid(component));
        taken.emplace_back(operation);
    }
    return queued;
}

// The settings of a calendar "Work" on that URL, without backups, in a file of its own.
std::unique_ptr<wxFileConfig> Config(const wxString& url, const wxString& user = "", const wxString& password = "")
{
    wxStringInputStream empty("");
    auto config = std::make_unique<wxFileConfig>(empty);
    const wxString group = wxString(c_Type) + "/Work/";
    config->Write(group + "Url", url);
    config->Write(group + "Username", user);
    config->Write(group + "Password", password);
    config->Write(group + "Backup", false);
    return config;
}
}   // namespace

// ---- One pass at a time, as the loop runs it --------------------------------------------------

// A pass writes a new item and removes an old one; its upload is refused, or finds the server
// gone. Both changes go back to the queue in their order, the editors hear once that they are
// not written, and the server's file is as it was. A second pass with them, refused again,
// tells nobody anything more; once the server is back they arrive and are reported written.
TEST(NetworkRetryTest, AnUploadThatDoesNotGoThroughKeepsThePassesChanges)
{
    CTempDir folder;
    ::chmod(folder.Path().fn_str(), 0755);
    wxFileName::Mkdir(folder.File("apache"), 0755);
    wxFileName::Mkdir(folder.File("ftp"), 0755);
    CApacheServer apache(folder.File("apache"));
    CFtpServer readOnlyFtp(folder.File("ftp"), false);
    ASSERT_TRUE(apache.Start() && readOnlyFtp.Start());
    const std::string old = Calendar(Event("old", "Old"));

    struct Case
    {
        const char* name;
        wxString url, user, password;
        bool gone;   // the server stops after the download and comes back for the second pass
        std::function<std::string()> file;
    };
    const Case cases[] = {
        {"a folder the web server may not write", apache.Url("ro", "refused.ics"), "", "", false,
         [&] { return apache.ReadFile("refused.ics"); }},
        {"an FTP user without write right", readOnlyFtp.Url("refused.ics"), CFtpServer::c_User, CFtpServer::c_Password, false,
         [&] { return CTempDir::ReadFile(folder.File("ftp/refused.ics")); }},
        {"a server gone after the download", apache.Url("dav", "gone.ics"), CApacheServer::c_User, CApacheServer::c_Password,
         true, [&] { return apache.ReadFile("gone.ics"); }},
    };
    ASSERT_TRUE(apache.PutFile("refused.ics", old) && apache.PutFile("gone.ics", old));
    ASSERT_TRUE(CTempDir::WriteFile(folder.File("ftp/refused.ics"), old));
    const std::vector<std::pair<int, wxString>> kept = {{ASYNC_OPERATION_TYPE_WRITE, "new"},
                                                         {ASYNC_OPERATION_TYPE_REMOVE, "old"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CSourceApiRecorder recorder;
        CNetworkHandler handler(nullptr, "Work", c_Type);
        CNetworkThread thread(&handler, Settings(c.url, c.user, c.password, folder.Path()));

        ASSERT_EQ(thread.Initialize(nullptr, false), SOURCE_RESULT_OK) << recorder.LogText();
        if (c.gone)
            apache.Stop();
        CItems made({Event("new", "New")}), removed({Event("old", "Old")});
        ASSERT_EQ(thread.WriteItems(made.array, nullptr, false), SOURCE_RESULT_OK);
        ASSERT_EQ(thread.RemoveItems(removed.array), SOURCE_RESULT_OK);
        EXPECT_EQ(thread.Finalize(), SOURCE_RESULT_NO_CONNECTION);
        EXPECT_EQ(c.file(), old);
        EXPECT_EQ(CStoreModel::Reports(recorder), (Told{{false, "new"}, {false, "old"}}));
        std::vector<std::unique_ptr<AsyncOperation>> taken;
        ASSERT_EQ(TakeQueued(handler, taken), kept);

        // The next pass, with what was kept.
        if (c.gone)
        {
            ASSERT_TRUE(apache.Start());
        }
        ASSERT_EQ(thread.Initialize(nullptr, false), SOURCE_RESULT_OK) << recorder.LogText();
        for (const auto& operation : taken)
        {
            const uint32_t result = operation->type == ASYNC_OPERATION_TYPE_REMOVE
                                        ? thread.RemoveItems(operation->components)
                                        : thread.WriteItems(operation->components, nullptr, false);
            ASSERT_EQ(result, SOURCE_RESULT_OK);
        }
        taken.clear();
        EXPECT_EQ(thread.Finalize(), c.gone ? SOURCE_RESULT_OK : SOURCE_RESULT_NO_CONNECTION);
        if (c.gone)
        {
            EXPECT_EQ(CStoreModel::Reports(recorder), (Told{{false, "new"}, {false, "old"}, {true, "new"}, {true, "old"}}));
            EXPECT_EQ(Count(c.file(), "UID:new"), 1u);
            EXPECT_EQ(Count(c.file(), "UID:old"), 0u);
            EXPECT_TRUE(TakeQueued(handler, taken).empty());
        }
        else
        {
            EXPECT_EQ(CStoreModel::Reports(recorder), (Told{{false, "new"}, {false, "old"}}));
            EXPECT_EQ(c.file(), old);
            EXPECT_EQ(TakeQueued(handler, taken), kept);
        }
    }
}

// ---- Under the real loop -----------------------------------------------------------------------

namespace
{
class NetworkLoopTest : public CSourceLoopFixture<CNetworkHandler>
{
protected:
    NetworkLoopTest() : CSourceLoopFixture("Work", c_Type) {}

    void SetUp() override
    {
        ::chmod(m_Folder.Path().fn_str(), 0755);
        m_Apache = std::make_unique<CApacheServer>(m_Folder.Path());
        ASSERT_TRUE(m_Apache->PutFile("loop.ics", Calendar(Event("one", "One"))));
        ASSERT_TRUE(m_Apache->Start());
        m_Config = Config(m_Apache->Url("dav", "loop.ics"), CApacheServer::c_User, CApacheServer::c_Password);
    }

    // The program starts with the file holding these items, and reads them.
    void StartWith(const std::vector<std::string>& uids)
    {
        std::string items;
        for (const std::string& uid : uids)
            items += Event(uid, uid);
        ASSERT_TRUE(m_Apache->PutFile("loop.ics", Calendar(items)));
        ASSERT_NO_FATAL_FAILURE(StartAgainAndRead());
        ASSERT_TRUE(Drive([&] {
            for (const std::string& uid : uids)
                if (Store().count(uid) == 0)
                    return false;
            return true;
        }));
    }

    CTempDir m_Folder;
    std::unique_ptr<CApacheServer> m_Apache;
};
}   // namespace

// Each way a download can fail while an edit, and then a removal, waits: the change is tried
// again at every pass, its editor hears once that it is not written yet, the user is shown the
// download's trouble once, and once the file can be read again the change arrives.
TEST_F(NetworkLoopTest, AChangeWaitingForADownloadThatFailsIsToldOnceAndArrives)
{
    std::string text;
    const wxString file = m_Apache->FilePath("loop.ics");
    struct Case
    {
        const char* name;
        std::function<bool()> fail;
        const char* shown;
    };
    const Case cases[] = {
        {"the server away",   // the first: only it stops the server
         [&] {
             m_Apache->Stop();
             return true;
         },
         "Error downloading the data from the url"},
        {"the download refused", [&] { return ::chmod(file.fn_str(), 0) == 0; }, "403 Forbidden"},
        {"the file unreadable", [&] { return m_Apache->PutFile("loop.ics", "BEGIN:VCALENDAR\r\nnot a calendar"); },
         "Unable to parse the file"},
        {"the file gone", [&] { return wxRemoveFile(file); }, "Error downloading the data from the url"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(StartWith({"one"}));
        ExpectEachChangeToldOnceThroughAnOutage(
            "one",
            [&] {
                text = m_Apache->ReadFile("loop.ics");
                return c.fail();
            },
            [&] {
                (void)::chmod(file.fn_str(), 0644);
                return (&c != &cases[0] || m_Apache->Start()) && m_Apache->PutFile("loop.ics", text);
            },
            [&] { return Count(m_Apache->ReadFile("loop.ics"), "UID:one") == 1; }, c.shown);
    }
}

// The web server refuses to write the file while an edit, and then a removal, waits: the loop
// tries it again at every pass, its editor hears once that it is not written yet, the user is
// shown the refusal once, and once the server writes again the change arrives and is reported.
TEST_F(NetworkLoopTest, AChangeTheServerRefusesIsToldOnceAndArrivesOnceItWrites)
{
    Start();
    ASSERT_TRUE(m_Handler->Read());
    ASSERT_TRUE(Drive([&] { return Store().count("one") == 1; }));
    ExpectEachChangeToldOnceThroughAnOutage(
        "one", [&] { return m_Apache->SetWritable(false); }, [&] { return m_Apache->SetWritable(true); },
        [&] { return Count(m_Apache->ReadFile("loop.ics"), "UID:one") == 1; }, "Error uploading the data to the url");
}

// An edit and a removal wait while the web server is away, and the program ends before it is
// back, with an offline copy and without one. At the next start, with the server back, both
// reach the file and the removed item stays removed everywhere.
TEST_F(NetworkLoopTest, ChangesTheQuitCouldNotSendArriveAfterARestart)
{
    for (const bool copy : {false, true})
    {
        SCOPED_TRACE(copy ? "with an offline copy" : "without an offline copy");
        m_Config->Write(wxString(c_Type) + "/Work/KeepOfflineCopy", copy);
        ASSERT_NO_FATAL_FAILURE(StartWith({"one", "two"}));
        ExpectChangesAQuitCouldNotSendToArriveAfterARestart(
            [&] {
                m_Apache->Stop();
                return true;
            },
            [&] { return m_Apache->Start(); }, [&] { return CStoreModel::OfCopy(m_Apache->ReadFile("loop.ics")); }, "one",
            "two");
        m_Handler.reset();
    }
}

// The program quits while a change is being sent (its upload, or the download before it, has
// reached the server, which does not answer): the change waits for the next start, where it
// reaches the server, and nobody is told of a failure on the way.
TEST(NetworkQuitTest, AChangeAQuitStopsReachesTheServerAtTheNextStart)
{
    const std::string old = Calendar(Event("old", "Old"));
    for (const bool duringUpload : {true, false})
    {
        SCOPED_TRACE(duringUpload ? "during the upload" : "during the download");
        CTestClock clock;
        CSourceApiRecorder recorder;
        CScriptedHttpServer server;
        // The upload of the pass and then that of the quit's last try stall.
        if (duringUpload)
            server.Script("/cal.ics", {Raw(Ok(old)), CScriptedHttpServer::Stall(), Raw(Ok(old)), CScriptedHttpServer::Stall()});
        else
            server.Script("/cal.ics", {CScriptedHttpServer::Stall()});
        auto config = Config(server.Url("/cal.ics"));
        auto sent = [&](const char* method) {
            size_t count = 0;
            for (const auto& request : server.Requests())
                count += request.method == method ? 1 : 0;
            return count;
        };
        {
            CNetworkHandler handler(config.get(), "Work", c_Type);
            handler.Initialize(nullptr);
            ASSERT_NE(handler.GetThread(), nullptr);
            CItems made({Event("new", "Made before the quit")});
            ASSERT_TRUE(handler.Write(made.array));
            ASSERT_TRUE(DriveLoop(clock, [&] { return handler.GetThread(); },
                                  [&] { return sent(duringUpload ? "PUT" : "GET") > 0; }, 4000));
            handler.SetEnabled(false);
        }
        EXPECT_TRUE(recorder.WrittenReports().empty());
        EXPECT_TRUE(recorder.Messages().empty()) << recorder.Messages()[0].text;

        // The next start: the server answers.
        server.Script("/cal.ics", {Raw(Ok(old)), CScriptedHttpServer::Answer(201)});
        const size_t puts = sent("PUT");
        CNetworkHandler handler(config.get(), "Work", c_Type);
        handler.Initialize(nullptr);
        ASSERT_NE(handler.GetThread(), nullptr);
        ASSERT_TRUE(DriveLoop(clock, [&] { return handler.GetThread(); }, [&] { return !recorder.WrittenReports().empty(); },
                              4000));
        handler.SetEnabled(false);
        EXPECT_EQ(CStoreModel::Reports(recorder), (Told{{true, "new"}}));
        std::string body;
        for (const auto& request : server.Requests())
            if (request.method == "PUT")
                body = request.body;
        EXPECT_GT(sent("PUT"), puts);
        EXPECT_EQ(Count(body, "UID:new"), 1u) << body;
        EXPECT_EQ(Count(body, "UID:old"), 1u) << body;
    }
}

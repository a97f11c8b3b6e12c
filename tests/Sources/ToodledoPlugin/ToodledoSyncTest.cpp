// A Toodledo folder kept in step with the fake Toodledo under the real sync loop: the first pass
// signs in with the code, a whole read and then reads of the changes and deletions since, new
// tasks added under the service's ids, edits, completions and deletions sent, a refused token
// renewed once; after each step the service, the store and the offline copy hold the same. A
// refused sign-in sends nothing and keeps what was queued; a refused call is reported and loses
// nothing, a refused read keeps the last-read time, hostile texts and UIDs reach the service as
// one well-formed task each, the folder stays visible while the service is away, a quit ends a
// stalled call, and the debug log holds no token, code or secret.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/sstream.h>

#include "Application/Core/Clock.h"
#include "FakeGoogle.h"
#include "FakeToodledo.h"
#include "LogCapture.h"
#include "LoopDriver.h"
#include "Plugins/Common/Offline.h"
#include "Plugins/Common/TokenCache.h"
#include "Plugins/ToodledoPlugin/ToodledoAPI.h"
#include "Plugins/ToodledoPlugin/ToodledoHandler.h"
#include "Plugins/ToodledoPlugin/ToodledoThread.h"
#include "SourceApiRecorder.h"
#include "SourceLoopFixture.h"
#include "TempDir.h"
#include "TestClock.h"
#include "TestHandler.h"
#include "ToodledoTestKit.h"

namespace
{
const char* const c_Email = "ann@example.org";

// A task as both sides are compared: its title and whether it is done.
struct Seen
{
    wxString title;
    bool done = false;
    bool operator==(const Seen& other) const { return title == other.title && done == other.done; }
};
typedef std::map<wxString, Seen> Tasks;   // by UID

std::ostream& operator<<(std::ostream& out, const Tasks& tasks)
{
    for (const auto& entry : tasks)
        out << "\n  " << entry.first.utf8_str() << ": " << entry.second.title.utf8_str()
            << (entry.second.done ? " (done)" : "");
    return out;
}

Seen SeenOf(icalcomponent* task)
{
    Seen seen;
    seen.title = wxString::FromUTF8(icalcomponent_get_summary(task) ? icalcomponent_get_summary(task) : "");
    seen.done = icalcomponent_get_first_property(task, ICAL_COMPLETED_PROPERTY) != nullptr;
    return seen;
}

class CToodledoSyncFixture : public CSourceLoopFixture<CToodledoHandler>
{
protected:
    CToodledoSyncFixture() : CSourceLoopFixture("Chores", "Toodledo"), m_Deployment(&m_Fake)
    {
        m_Fake.SetAuthCode("CODE-planted");
        m_Fake.SetRefreshToken("REFRESH-none");
        m_Fake.SetAccessToken("TOKEN-none");
        CTokenCache::SetToken(ACCESS_TOKEN, c_Email, "Toodledo", "");
        CTokenCache::SetToken(REFRESH_TOKEN, c_Email, "Toodledo", "");
        m_Fake.AddFolder("7", "Home");
        m_Fake.AddFolder("8", "Work");
        SetConfig("home");
    }

    void SetConfig(const char* folder)
    {
        wxStringInputStream in(wxString::FromUTF8(std::string("[Toodledo/Chores]\nEmail=ann@example.org\nFolder=") +
                                                  folder + "\nKeepOfflineCopy=1\n"
                                                  "[Toodledo Auth/ann@example.org]\nAuthCode=CODE-planted\n"));
        m_Config = std::make_unique<wxFileConfig>(in);
    }

    // Passes that have ended (tray status back to 0 or 1).
    size_t Passes()
    {
        size_t ended = 0;
        for (int status : TrayStatusCodes(m_Recorder))
            ended += status != 2;
        return ended;
    }

    // A read of the given kind, driven until its pass is over.
    bool ReadAndWait(ASYNC_OPERATION_TYPE type = ASYNC_OPERATION_TYPE_READ_POLL)
    {
        const size_t reads = m_Fake.Requests("/3/tasks/get.php").size();
        const size_t passes = Passes();
        if (type == ASYNC_OPERATION_TYPE_READ)
            (void)m_Handler->Read();
        else
            m_Handler->CreateOperation(true, type, CIcalComponentArray());
        return Drive([&] { return m_Fake.Requests("/3/tasks/get.php").size() > reads && Passes() > passes; });
    }

    Tasks StoreTasks() { return StoreView(&SeenOf); }

    // The service's tasks of the folder.
    Tasks ServiceTasks(bool withDone = true)
    {
        Tasks tasks;
        for (const auto& entry : m_Fake.Tasks())
        {
            CFakeToodledo::Fields task = entry.second;
            if (task["folder"] != "7")
                continue;
            Seen seen;
            seen.title = wxString::FromUTF8(task["title"]);
            seen.done = !task["completed"].empty() && task["completed"] != "0";
            if (withDone || !seen.done)
                tasks["TOODLEDO-" + wxString(entry.first)] = seen;
        }
        return tasks;
    }

    // The offline copy's open tasks.
    Tasks OfflineTasks()
    {
        Tasks tasks = OfflineView(ICAL_VTODO_COMPONENT, &SeenOf);
        for (auto it = tasks.begin(); it != tasks.end();)
            it = it->second.done ? tasks.erase(it) : std::next(it);
        return tasks;
    }

    // The service and the store hold the same tasks, the offline copy the open ones, none of
    // them waiting.
    void ExpectInStep()
    {
        EXPECT_TRUE(Drive([&] { return StoreTasks() == ServiceTasks() && OfflineTasks() == ServiceTasks(false); }))
            << "service" << ServiceTasks() << "\nstore" << StoreTasks() << "\noffline" << OfflineTasks();
        ExpectNothingWaiting();
    }

    // The task "Milk" at the service (its id), the folder started and read whole, in step.
    void StartWithMilk(std::string& milk)
    {
        milk = m_Fake.AddTask({{"title", "Milk"}, {"folder", "7"}});
        Start();
        ASSERT_TRUE(ReadAndWait(ASYNC_OPERATION_TYPE_READ));
        ExpectInStep();
    }

    // The one task object of the "tasks" value of the last request to the path.
    CFakeToodledo::Fields LastSent(const std::string& path)
    {
        const auto requests = m_Fake.Requests(path);
        if (requests.empty())
            return {};
        std::vector<CFakeToodledo::Fields> tasks;
        EXPECT_TRUE(CFakeToodledo::ParseTasks(CFakeGoogle::Query(requests.back().query)["tasks"], tasks));
        return tasks.size() == 1 ? tasks[0] : CFakeToodledo::Fields();
    }

    std::map<std::string, std::string> LastQuery(const std::string& path)
    {
        const auto requests = m_Fake.Requests(path);
        return requests.empty() ? std::map<std::string, std::string>() : CFakeGoogle::Query(requests.back().query);
    }

    void ExpectNoSecretLogged(CLogCapture& capture)
    {
        capture.Flush();
        const wxString logged = capture.All() + m_Recorder.LogText();
        for (const auto& token : m_Fake.IssuedTokens())
            EXPECT_EQ(logged.Find(token), wxNOT_FOUND) << token;
        for (const char* secret : {"REFRESH-", "CODE-planted", "dep-secret"})
            EXPECT_EQ(logged.Find(secret), wxNOT_FOUND) << secret;
    }

    CFakeToodledo m_Fake;
    CToodledoDeployment m_Deployment;
};

TEST_F(CToodledoSyncFixture, UnderTheLoopEachChangeReachesToodledoAndTheStateStaysTheSame)
{
    CLogCapture capture(0x1F);
    const std::string milk = m_Fake.AddTask({{"title", "Milk"}, {"folder", "7"}});
    const std::string bread = m_Fake.AddTask({{"title", "Bread"}, {"folder", "7"}});
    m_Fake.AddTask({{"title", "Report"}, {"folder", "8"}});
    const wxString milkUid = "TOODLEDO-" + milk, breadUid = "TOODLEDO-" + bread;

    // The first pass signs in with the code; the folder is found in another letter case; a
    // whole read takes the open tasks, and asks for no deletions.
    Start();
    ASSERT_TRUE(ReadAndWait(ASYNC_OPERATION_TYPE_READ));
    ExpectInStep();
    ASSERT_EQ(m_Fake.IssuedTokens().size(), 1U);
    EXPECT_EQ(CFakeToodledo::FormParts(m_Fake.Requests("/3/account/token.php")[0])["grant_type"], "authorization_code");
    EXPECT_EQ(m_Fake.Requests("/3/folders/get.php").size(), 1U);
    auto query = LastQuery("/3/tasks/get.php");
    EXPECT_EQ(query["comp"], "0");
    EXPECT_EQ(query.count("modafter"), 0U);
    EXPECT_EQ(query["fields"], "tag,duedate,startdate,duetime,starttime,remind,repeat,status,priority,note,meta,folder");
    EXPECT_TRUE(m_Fake.Requests("/3/tasks/deleted.php").empty());

    // A poll asks for the changes and the deletions since that read, with the same time.
    ASSERT_TRUE(ReadAndWait());
    query = LastQuery("/3/tasks/get.php");
    ASSERT_EQ(query.count("modafter"), 1U);
    EXPECT_EQ(LastQuery("/3/tasks/deleted.php")["after"], query["modafter"]);
    EXPECT_EQ(m_Fake.Requests("/3/folders/get.php").size(), 1U);

    // A new task is added to the folder and comes back under its id; the editor hears of it
    // under the local UID.
    Write({NewTask("local-1", "Eggs")});
    ASSERT_TRUE(Drive([&] { return Reports().size() == 1; }));
    EXPECT_EQ(Reports()[0], std::make_pair(true, wxString("local-1")));
    CFakeToodledo::Fields sent = LastSent("/3/tasks/add.php");
    EXPECT_EQ(sent["title"], "Eggs");
    EXPECT_EQ(sent["folder"], "7");
    EXPECT_EQ(sent.count("id"), 0U);
    ExpectInStep();
    EXPECT_EQ(StoreTasks().count("local-1"), 0U);

    // An edit and a completion go as edits of their ids.
    Write({Edited(milkUid, [](icalcomponent* task) { icalcomponent_set_summary(task, "Oat milk"); }),
           Edited(breadUid, [](icalcomponent* task) {
               icalcomponent_set_status(task, ICAL_STATUS_COMPLETED);
               icalcomponent_add_property(task, icalproperty_new_completed(icaltime_from_string("20240301T120000Z")));
           })});
    ASSERT_TRUE(Drive([&] { return Reports().size() == 3; }));
    EXPECT_EQ(m_Fake.Requests("/3/tasks/edit.php").size(), 2U);
    EXPECT_EQ(LastSent("/3/tasks/edit.php")["id"], bread);
    EXPECT_EQ(m_Fake.Tasks()[bread]["completed"], "1709294400");
    ASSERT_TRUE(ReadAndWait());
    ExpectInStep();
    EXPECT_TRUE(StoreTasks()[breadUid].done);

    // A task deleted at the service leaves with the next poll; one deleted here is deleted there.
    const std::string eggs = ServiceTasks().rbegin()->first.AfterFirst('-').ToStdString();
    m_Fake.DeleteTask(eggs);
    ASSERT_TRUE(ReadAndWait());
    ExpectInStep();
    Write({Edited(milkUid, [](icalcomponent*) {})}, true);
    ASSERT_TRUE(Drive([&] { return Reports().size() == 4; }));
    EXPECT_EQ(CFakeGoogle::Query(m_Fake.Requests("/3/tasks/delete.php").back().query)["tasks"], "[\"" + milk + "\"]");
    EXPECT_EQ(m_Fake.Tasks().count(milk), 0U);
    ExpectInStep();

    // The access token stops working: the refused call gets one new sign-in, by the refresh
    // token, and is made once more.
    m_Fake.ExpireAccessToken();
    Write({NewTask("local-2", "Jam")});
    ASSERT_TRUE(Drive([&] { return Reports().size() == 5; }));
    EXPECT_TRUE(Reports()[4].first);
    ASSERT_EQ(m_Fake.IssuedTokens().size(), 2U);
    EXPECT_EQ(CFakeToodledo::FormParts(m_Fake.Requests("/3/account/token.php").back())["grant_type"], "refresh_token");
    EXPECT_EQ(m_Fake.Requests("/3/tasks/add.php").size(), 3U);
    ExpectInStep();
    EXPECT_EQ(m_Fake.Malformed(), 0);
    EXPECT_TRUE(m_Recorder.Messages().empty());
    m_Handler->SetEnabled(false);

    ExpectNoSecretLogged(capture);
}

// A call the service refuses is reported, the edit waits in the offline copy and goes with the
// next whole read; a refused read keeps the last-read time, so the next read misses nothing.
TEST_F(CToodledoSyncFixture, ARefusedCallIsReportedAndLosesNothing)
{
    std::string milk;
    ASSERT_NO_FATAL_FAILURE(StartWithMilk(milk));
    const wxString milkUid = "TOODLEDO-" + milk;

    m_Fake.Fail("/3/tasks/edit.php", CScriptedHttpServer::Answer(200, "<tasks><error id=\"5\">Busy</error></tasks>"));
    Write({Edited(milkUid, [](icalcomponent* task) { icalcomponent_set_summary(task, "Oat milk"); })});
    ASSERT_TRUE(Drive([&] { return Reports().size() == 1; }));
    EXPECT_EQ(Reports()[0], std::make_pair(false, milkUid));
    ASSERT_EQ(m_Recorder.Messages().size(), 1U);
    EXPECT_TRUE(m_Recorder.Messages()[0].text.Contains("Call \"tasks/edit.php\" failed:\nBusy"));
    EXPECT_EQ(m_Fake.Tasks()[milk]["title"], "Milk");
    EXPECT_NE(CTempDir::ReadFile(m_Handler->GetOfflineCopy()).find("UPLOAD-PENDING"), std::string::npos);

    // A refused read changes nothing and keeps the last-read time.
    ASSERT_TRUE(ReadAndWait());
    const icaltimetype before = m_Handler->GetLastReadTime();
    const std::string bread = m_Fake.AddTask({{"title", "Bread"}, {"folder", "7"}});
    m_Fake.Fail("/3/tasks/get.php", CScriptedHttpServer::Answer(500, "<html>down</html>"));
    ASSERT_TRUE(ReadAndWait());
    EXPECT_EQ(icaltime_compare(m_Handler->GetLastReadTime(), before), 0);
    EXPECT_EQ(StoreTasks().count("TOODLEDO-" + bread), 0U);
    ASSERT_TRUE(ReadAndWait());
    EXPECT_EQ(StoreTasks().count("TOODLEDO-" + bread), 1U);

    // The next whole read sends the waiting edit again.
    ASSERT_TRUE(ReadAndWait(ASYNC_OPERATION_TYPE_READ));
    ASSERT_TRUE(Drive([&] { return m_Fake.Tasks()[milk]["title"] == "Oat milk"; }));
    ExpectInStep();
    m_Handler->SetEnabled(false);
}

// Toodledo answers an addition or an edit without the task it made or changed, or an addition
// with a task that has no id: the change is not reported written, it waits in the offline copy,
// and the next whole read sends it again.
TEST_F(CToodledoSyncFixture, AReplyWithoutTheTaskIsNoWrite)
{
    std::string milk;
    ASSERT_NO_FATAL_FAILURE(StartWithMilk(milk));
    const wxString milkUid = "TOODLEDO-" + milk;
    const struct
    {
        bool add;
        const char* reply;
    } cases[] = {
        {true, "<tasks></tasks>"},
        {false, "<tasks></tasks>"},
        {true, "<tasks><task><title>Eggs</title><modified>1709251200</modified></task></tasks>"},
    };
    for (const auto& c : cases)
    {
        const bool add = c.add;
        SCOPED_TRACE(std::string(add ? "an addition: " : "an edit: ") + c.reply);
        const size_t reported = Reports().size();
        const size_t tasks = m_Fake.Tasks().size();
        m_Fake.Fail(add ? "/3/tasks/add.php" : "/3/tasks/edit.php", CScriptedHttpServer::Answer(200, c.reply));
        Write({add ? NewTask("local-1", "Eggs")
                   : Edited(milkUid, [](icalcomponent* task) { icalcomponent_set_summary(task, "Oat milk"); })});
        ASSERT_TRUE(Drive([&] { return Reports().size() > reported; }));
        EXPECT_EQ(Reports().back(), std::make_pair(false, add ? wxString("local-1") : milkUid));
        EXPECT_EQ(m_Fake.Tasks().size(), tasks);
        EXPECT_NE(CTempDir::ReadFile(m_Handler->GetOfflineCopy()).find("UPLOAD-PENDING"), std::string::npos);
    }
    EXPECT_EQ(m_Fake.Tasks()[milk]["title"], "Milk");
    ASSERT_TRUE(ReadAndWait(ASYNC_OPERATION_TYPE_READ));
    ASSERT_TRUE(Drive([&] { return m_Fake.Tasks().size() == 2 && m_Fake.Tasks()[milk]["title"] == "Oat milk"; }));
    ExpectInStep();
    m_Handler->SetEnabled(false);
}

// A new task whose addition Toodledo carried out without its reply coming back (the connection
// dropped): before it is added again the service is asked, and the change goes to the task it
// made, also after a new start. An addition that made nothing is made again, and an older task of
// the same title is never taken for the new one.
TEST_F(CToodledoSyncFixture, ANewTaskWhoseAdditionWentUnansweredIsLookedForBeforeItIsAddedAgain)
{
    (void)m_Fake.AddTask({{"title", "Tea"}, {"folder", "7"}});
    m_Clock.AdvanceSeconds(60);
    std::string milk;
    ASSERT_NO_FATAL_FAILURE(StartWithMilk(milk));
    const struct
    {
        const char* what;
        bool made;         // Toodledo carried the addition out
        bool startAgain;   // the program starts again before it goes again
        const char* title;
    } cases[] = {
        {"the reply lost", true, false, "Eggs"},
        {"the reply lost, started again", true, true, "Jam"},
        {"nothing made", false, false, "Tea"},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const size_t adds = m_Fake.Requests("/3/tasks/add.php").size();
        size_t reported = Reports().size();
        if (c.made)
            m_Fake.LoseReply("GET", "/3/tasks/add.php", CScriptedHttpServer::Drop());
        else
            m_Fake.Fail("/3/tasks/add.php", CScriptedHttpServer::Drop());
        const std::string uid = "local-" + std::to_string(++n);
        Write({NewTask(uid, c.title)});
        ASSERT_TRUE(Drive([&] { return Reports().size() > reported; }));
        EXPECT_EQ(Reports().back(), std::make_pair(false, wxString(uid)));
        if (c.startAgain)
        {
            // The quit's last try cannot ask the service either.
            m_Fake.Fail("/3/tasks/get.php", CScriptedHttpServer::Drop());
            ASSERT_NO_FATAL_FAILURE(StartAgainAndRead());
            reported = 0;
        }
        ASSERT_TRUE(Drive([&] { return Reports().size() > reported && Reports().back().first; }))
            << ::testing::PrintToString(Reports());
        EXPECT_EQ(m_Fake.Requests("/3/tasks/add.php").size(), adds + (c.made ? 1 : 2));
        size_t titled = 0;
        for (const auto& task : m_Fake.Tasks())
            titled += task.second.at("title") == c.title;
        EXPECT_EQ(titled, c.title == std::string("Tea") ? 2U : 1U);
    }
    ASSERT_TRUE(ReadAndWait(ASYNC_OPERATION_TYPE_READ));
    ExpectInStep();
    m_Handler->SetEnabled(false);
}

// A new task whose addition Toodledo carried out without the reply coming back, removed here
// before it went again (the removal takes the waiting change's place): Toodledo is asked what
// the addition made, and that task is deleted, so the next read does not bring back what the
// user removed.
TEST_F(CToodledoSyncFixture, ARemovedTaskWhoseAdditionWentUnansweredIsDeletedWhereToodledoMadeIt)
{
    std::string milk;
    ASSERT_NO_FATAL_FAILURE(StartWithMilk(milk));
    const Tasks before = ServiceTasks();
    const size_t passes = Passes();
    m_Fake.LoseReply("GET", "/3/tasks/add.php", CScriptedHttpServer::Drop());
    Write({NewTask("local-1", "Eggs")});
    // The pass is over, and the change waits for the next.
    ASSERT_TRUE(Drive([&] {
        const auto statuses = TrayStatusCodes(m_Recorder);
        return Passes() > passes && statuses.back() == 1;
    }));
    ASSERT_EQ(ServiceTasks().size(), before.size() + 1);
    Write({NewTask("local-1", "Eggs")}, true);
    ASSERT_TRUE(Drive([&] { return !Reports().empty() && Reports().back() == std::make_pair(true, wxString("local-1")); }))
        << ::testing::PrintToString(Reports());
    EXPECT_EQ(m_Fake.Requests("/3/tasks/add.php").size(), 1U);
    EXPECT_EQ(ServiceTasks(), before);
    ASSERT_TRUE(ReadAndWait());
    ExpectInStep();
}

// Toodledo refuses the sign-in, the first one of a start or the renewal of a token it stopped
// taking: nothing more is sent, the user is told once through the tries a minute apart, the
// read and the write stay queued and the write waits in the offline copy; once a sign-in
// succeeds the write arrives once.
TEST_F(CToodledoSyncFixture, ARefusedSignInSendsNothingAndKeepsTheOperationsQueued)
{
    for (const bool renewal : {false, true})
    {
        SCOPED_TRACE(renewal ? "the renewal" : "the first sign-in");
        m_Recorder.Clear();
        CTokenCache::SetToken(ACCESS_TOKEN, c_Email, "Toodledo", "");
        CTokenCache::SetToken(REFRESH_TOKEN, c_Email, "Toodledo", "");
        m_Fake.SetAuthCode("CODE-planted");
        const std::string milk = m_Fake.AddTask({{"title", renewal ? "Bread" : "Milk"}, {"folder", "7"}});
        if (renewal)
        {
            Start();
            ASSERT_TRUE(ReadAndWait(ASYNC_OPERATION_TYPE_READ));
            ExpectInStep();
            m_Fake.ExpireAccessToken();
            m_Fake.SetRefreshToken("REFRESH-other");
        }
        else
        {
            m_Fake.SetAuthCode("CODE-other");
            Start();
        }
        const size_t from = m_Fake.Requests().size();
        const size_t tokens = m_Fake.Requests("/3/account/token.php").size();
        const auto sentSince = [&] {
            std::vector<std::string> sent;
            const auto requests = m_Fake.Requests();
            for (size_t i = from; i < requests.size(); ++i)
                if (requests[i].path != "/3/account/token.php")
                    sent.push_back(requests[i].path);
            return sent;
        };
        (void)m_Handler->Read();
        if (renewal)
            Write({Edited("TOODLEDO-" + milk, [](icalcomponent* task) { icalcomponent_set_summary(task, "Rye"); })});
        else
            Write({NewTask("local-1", "Eggs")});

        // Three tries, each ending offline; only the call that found the token refused went.
        ASSERT_TRUE(Drive([&] {
            const auto statuses = TrayStatusCodes(m_Recorder);
            return m_Fake.Requests("/3/account/token.php").size() >= tokens + 3 && !statuses.empty() &&
                   statuses.back() == 1;
        }));
        EXPECT_EQ(sentSince(), renewal ? std::vector<std::string>{"/3/tasks/get.php"} : std::vector<std::string>());
        EXPECT_EQ(m_Handler->GetOperationCount(true), 2);
        EXPECT_EQ(m_Recorder.Messages().size(), 1U);
        for (const auto& report : Reports())
            EXPECT_FALSE(report.first) << report.second;
        EXPECT_NE(CTempDir::ReadFile(m_Handler->GetOfflineCopy()).find("UPLOAD-PENDING"), std::string::npos);

        // Toodledo takes the sign-in again: the write arrives once.
        if (renewal)
            m_Fake.SetRefreshToken("REFRESH-" + std::to_string(m_Fake.IssuedTokens().size()));
        else
            m_Fake.SetAuthCode("CODE-planted");
        ASSERT_TRUE(Drive([&] { return !Reports().empty() && Reports().back().first; }));
        ExpectInStep();
        EXPECT_EQ(m_Fake.Requests(renewal ? "/3/tasks/edit.php" : "/3/tasks/add.php").size(), 1U);
        EXPECT_EQ(m_Recorder.Messages().size(), 1U);
        m_Handler->SetEnabled(false);
    }
}

// Two changes handed over together, the first meeting a refused token whose renewal is refused
// too: the editors of both hear in that pass, once through the tries that follow, that they are
// not written yet, and then that they are, once Toodledo takes the sign-in again.
TEST_F(CToodledoSyncFixture, ABatchStoppedByARefusedSignInTellsEachOfItsTasksOnce)
{
    std::string milk;
    ASSERT_NO_FATAL_FAILURE(StartWithMilk(milk));
    const wxString milkUid = "TOODLEDO-" + wxString(milk);
    m_Fake.ExpireAccessToken();
    m_Fake.SetRefreshToken("REFRESH-other");
    ClearRecorder();
    const size_t tokens = m_Fake.Requests("/3/account/token.php").size();
    Write({Edited(milkUid, [](icalcomponent* task) { icalcomponent_set_summary(task, "Oat milk"); }),
           NewTask("local-1", "Eggs")},
          false, true);
    const std::vector<std::pair<bool, wxString>> notYet = {{false, milkUid}, {false, "local-1"}};
    ASSERT_TRUE(Drive([&] {
        const auto statuses = TrayStatusCodes(m_Recorder);
        return m_Fake.Requests("/3/account/token.php").size() > tokens && !statuses.empty() && statuses.back() == 1;
    }));
    EXPECT_EQ(Reports(), notYet);
    ASSERT_TRUE(Drive([&] {
        const auto statuses = TrayStatusCodes(m_Recorder);
        return m_Fake.Requests("/3/account/token.php").size() >= tokens + 3 && statuses.back() == 1;
    }));
    EXPECT_EQ(Reports(), notYet);

    m_Fake.SetRefreshToken("REFRESH-" + std::to_string(m_Fake.IssuedTokens().size()));
    ASSERT_TRUE(Drive([&] { return Reports().size() >= 4; })) << Reports().size();
    const std::vector<std::pair<bool, wxString>> reports = Reports();
    std::vector<std::pair<bool, wxString>> written(reports.begin() + 2, reports.end());
    std::vector<std::pair<bool, wxString>> expected = {{true, "local-1"}, {true, milkUid}};
    std::sort(written.begin(), written.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(written, expected);
    ExpectInStep();
    EXPECT_EQ(m_Fake.Requests("/3/tasks/add.php").size(), 1U);
}

// Quotes, brackets, ampersands, backslashes, line breaks and tabs in texts and UIDs: each write
// reaches the service as one well-formed task, nothing else changes, and a UID that names no
// id of the service is added anew (or, removed, sends nothing).
TEST_F(CToodledoSyncFixture, HostileTextsAndUidsReachTheServiceAsOneWellFormedTaskEach)
{
    const std::string milk = m_Fake.AddTask({{"title", "Milk"}, {"folder", "7"}});
    Start();
    ASSERT_TRUE(ReadAndWait(ASYNC_OPERATION_TYPE_READ));
    const auto before = m_Fake.Tasks();
    const std::vector<std::string> uids = {"TOODLEDO-" + milk + "\"]&tasks=[\"1", "TOODLEDO-1%26id%3D2",
                                           "x\\\",\"id\":\"" + milk, "TOODLEDO-"};
    const char* const note = "a \"quote\" [b] {c} & d \\ e\r\nf, g\tend";
    for (size_t i = 0; i < uids.size(); ++i)
    {
        icalcomponent* task = NewTask(uids[i], "T" + std::to_string(i) + " \"&[]\\\\");
        icalcomponent_set_description(task, note);
        Write({task});
    }
    ASSERT_TRUE(Drive([&] { return Reports().size() == uids.size(); }));
    for (const auto& report : Reports())
        EXPECT_TRUE(report.first) << report.second;
    EXPECT_EQ(m_Fake.Malformed(), 0);
    EXPECT_EQ(m_Fake.Requests("/3/tasks/add.php").size(), uids.size());
    EXPECT_TRUE(m_Fake.Requests("/3/tasks/edit.php").empty());
    const auto after = m_Fake.Tasks();
    EXPECT_EQ(after.size(), before.size() + uids.size());
    EXPECT_EQ(after.at(milk), before.at(milk));
    for (const auto& entry : after)
        if (entry.first != milk)
        {
            EXPECT_EQ(entry.second.at("note"), note);
            EXPECT_EQ(entry.second.at("title").substr(2), " \"&[]\\");
        }

    const size_t reports = Reports().size();
    Write({NewTask("TOODLEDO-" + milk + "\"]", "Milk")}, true);
    ASSERT_TRUE(Drive([&] { return Reports().size() == reports + 1; }));
    EXPECT_TRUE(m_Fake.Requests("/3/tasks/delete.php").empty());
    EXPECT_EQ(m_Fake.Tasks().count(milk), 1U);
    m_Handler->SetEnabled(false);
}

// A folder the account does not have: every read asks for the folders again, shows their names
// and reads nothing.
TEST_F(CToodledoSyncFixture, AnUnknownFolderListsTheFolders)
{
    SetConfig("Garden");
    m_Fake.AddTask({{"title", "Milk"}, {"folder", "7"}});
    Start();
    for (int read = 1; read <= 2; ++read)
    {
        const size_t passes = Passes();
        (void)m_Handler->Read();
        ASSERT_TRUE(Drive([&] { return m_Fake.Requests("/3/folders/get.php").size() == size_t(read) && Passes() > passes; }));
    }
    EXPECT_TRUE(m_Fake.Requests("/3/tasks/get.php").empty());
    EXPECT_TRUE(StoreTasks().empty());
    const auto messages = m_Recorder.Messages();
    ASSERT_EQ(messages.size(), 2U);
    EXPECT_TRUE(messages[0].text.Contains("Unable to find folder \"Garden\".\n\nThe available folders are:\nHome\nWork"))
        << messages[0].text;
    m_Handler->SetEnabled(false);
}

// With the service away the folder shows from the offline copy and the edits made meanwhile
// arrive once it is back.
// Toodledo out of reach while an edit, and then a removal, waits: it is tried again at every
// pass, its editor hears once that it is not written yet, and then that it is, once it arrives.
TEST_F(CToodledoSyncFixture, AChangeWaitingForTheServiceIsToldOnceAndAgainWhenItArrives)
{
    std::string milk;
    ASSERT_NO_FATAL_FAILURE(StartWithMilk(milk));
    const wxString milkUid = "TOODLEDO-" + milk;
    ExpectEachChangeToldOnceThroughAnOutage(
        milkUid, [&] { return m_Fake.Stop(); }, [&] { return m_Fake.Start(); },
        [&] { return ServiceTasks().count(milkUid) == 1; });
}

TEST_F(CToodledoSyncFixture, WithTheServiceAwayTheFolderStaysAndEditsArriveLater)
{
    CLogCapture capture(0x1F);
    std::string milk;
    ASSERT_NO_FATAL_FAILURE(StartWithMilk(milk));
    const wxString milkUid = "TOODLEDO-" + milk;

    ASSERT_TRUE(m_Fake.Stop());
    Write({Edited(milkUid, [](icalcomponent* task) { icalcomponent_set_summary(task, "Milk, two"); }),
           NewTask("local-1", "Eggs")});
    ASSERT_TRUE(DriveUntilWaitingOffline("local-1"));
    // The first change was tried; the second waits behind it.
    EXPECT_EQ(Reports(), (std::vector<std::pair<bool, wxString>>{{false, milkUid}}));

    // A new start without the service: the folder is shown from the copy, edits and all.
    m_Recorder.Clear();
    Start();
    (void)m_Handler->Read();
    Tasks shown;
    ASSERT_TRUE(Drive([&] {
        shown = StoreTasks();
        return shown.size() == 2;
    }));
    EXPECT_EQ(shown[milkUid].title, wxString("Milk, two"));
    EXPECT_EQ(shown["local-1"].title, wxString("Eggs"));

    // Back: both edits arrive, once each.
    ASSERT_TRUE(m_Fake.Start());
    (void)m_Handler->Read();
    ASSERT_TRUE(Drive([&] { return ServiceTasks().size() == 2 && StoreTasks() == ServiceTasks(); }))
        << ServiceTasks() << StoreTasks();
    EXPECT_EQ(ServiceTasks()[milkUid].title, wxString("Milk, two"));
    EXPECT_EQ(m_Fake.Requests("/3/tasks/add.php").size(), 1U);
    ExpectInStep();
    m_Handler->SetEnabled(false);
    ExpectNoSecretLogged(capture);
}

// A task completed while Toodledo is away, and the program quit before it is back: the
// completion waits in the offline copy and reaches Toodledo after the next start; nothing is
// deleted there.
TEST_F(CToodledoSyncFixture, ACompletionMadeWhileTheServiceIsAwayArrivesAfterARestart)
{
    std::string milk;
    ASSERT_NO_FATAL_FAILURE(StartWithMilk(milk));
    const wxString milkUid = "TOODLEDO-" + milk;

    ASSERT_TRUE(m_Fake.Stop());
    Write({Edited(milkUid, [](icalcomponent* task) {
        icalcomponent_set_status(task, ICAL_STATUS_COMPLETED);
        icalcomponent_add_property(task, icalproperty_new_completed(icaltime_from_string("20240301T120000Z")));
    })});
    ASSERT_TRUE(Drive([&] { return TrayStatusCodes(m_Recorder).back() == 1; }));
    m_Handler->SetEnabled(false);
    EXPECT_NE(CTempDir::ReadFile(m_Handler->GetOfflineCopy()).find("STATUS:COMPLETED"), std::string::npos);

    ASSERT_TRUE(m_Fake.Start());
    m_Recorder.Clear();
    Start();
    (void)m_Handler->Read();
    ASSERT_TRUE(Drive([&] { return m_Fake.Tasks()[milk]["completed"] == "1709294400"; })) << m_Fake.Tasks()[milk]["completed"];
    EXPECT_EQ(m_Fake.Requests("/3/tasks/edit.php").size(), 1U);
    EXPECT_TRUE(m_Fake.Requests("/3/tasks/delete.php").empty());
    m_Handler->SetEnabled(false);
}

// A quit while the service holds a call unanswered ends the call and the thread.
TEST_F(CToodledoSyncFixture, AQuitEndsAStalledCall)
{
    Start();
    ASSERT_TRUE(ReadAndWait(ASYNC_OPERATION_TYPE_READ));
    m_Fake.Fail("/3/tasks/get.php", CScriptedHttpServer::Stall());
    const size_t reads = m_Fake.Requests("/3/tasks/get.php").size();
    m_Handler->CreateOperation(true, ASYNC_OPERATION_TYPE_READ_POLL, CIcalComponentArray());
    ASSERT_TRUE(Drive([&] { return m_Fake.Requests("/3/tasks/get.php").size() > reads; }));
    CThreadHelper* thread = m_Handler->GetThread();
    ASSERT_NE(thread, nullptr);
    m_Handler->SetEnabled(false);
    EXPECT_EQ(m_Handler->GetThread(), nullptr);
}
// The user removed a task and the removal has not gone yet when a read brings the task back
// (a whole read, or a read of changes with another client's change of it): the calendar is not
// handed it, and the offline copy keeps the removal waiting.
TEST_F(CToodledoSyncFixture, AReadBeforeARemovalWentLeavesTheTaskRemoved)
{
    const std::string id = m_Fake.AddTask({{"title", "Milk"}, {"folder", "7"}});
    const wxString milk = "TOODLEDO-" + wxString(id);
    CTokenCache::SetToken(ACCESS_TOKEN, c_Email, "Toodledo", "TOKEN-none");
    for (const bool incremental : {false, true})
    {
        SCOPED_TRACE(incremental ? "a read of changes" : "a whole read");
        CTempDir folder;
        COffline offline(wxFileName(folder.File("offline.ics")));
        ToodledoSettings settings;
        settings.email = c_Email;
        settings.folder = "home";
        CTestHandler handler("Chores", "Toodledo");
        CToodledoAPI api(&handler, &settings, false);
        ASSERT_EQ(api.DownloadFolderId(), SOURCE_RESULT_OK);
        ASSERT_EQ(api.DownloadTasks(&offline, icaltime_null_time(), false), SOURCE_RESULT_OK);
        ASSERT_NE(offline.GetComponent(milk), nullptr);
        KeepRemovalOf(offline, milk);
        const icaltimetype lastRead = SecondAgo();
        m_Clock.AdvanceSeconds(60);
        m_Fake.ChangeTask(id, {{"title", "Oat milk"}});
        ClearRecorder();
        ASSERT_EQ(api.DownloadTasks(&offline, incremental ? lastRead : icaltime_null_time(), false), SOURCE_RESULT_OK);
        for (const auto& added : m_Recorder.AddedComponents())
            EXPECT_NE(added.uid, milk);
        EXPECT_TRUE(offline.RemovalWaits(milk));
        EXPECT_EQ(offline.GetComponent(milk), nullptr);
    }
}
// The user changes or removes a new task while its addition is on its way: once Toodledo has
// answered, the change goes to the task the addition made (no second task is added), the
// removal deletes that task, and neither the calendar nor the offline copy shows it again.
TEST_F(CToodledoSyncFixture, AChangeOrRemovalMadeWhileTheAdditionIsOnItsWayReachesTheTaskItMade)
{
    std::string milk;
    ASSERT_NO_FATAL_FAILURE(StartWithMilk(milk));
    const struct
    {
        const char* uid;
        bool removal;
        const char* added;     // the title the addition sends
        const char* changed;   // the title of the change made meanwhile
    } cases[] = {{"local-changed", false, "Eggs", "Eggs and ham"}, {"local-removed", true, "Jam", "Jam and toast"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.uid);
        const bool removal = c.removal;
        const std::string uid = c.uid;
        const size_t adds = m_Fake.Requests("/3/tasks/add.php").size();
        m_Fake.HoldReply("GET", "/3/tasks/add.php");
        Write({NewTask(uid, c.added)});
        ASSERT_TRUE(Drive([&] { return m_Fake.HeldReplies() == 1; }));
        Write({NewTask(uid, c.changed)}, removal);
        m_Fake.ReleaseHeld();
        ASSERT_TRUE(Drive([&] {
            size_t told = 0;
            for (const auto& report : Reports())
                told += report == std::make_pair(true, wxString(uid));
            return told == 2;
        })) << ::testing::PrintToString(Reports());
        EXPECT_EQ(m_Fake.Requests("/3/tasks/add.php").size(), adds + 1);
        std::multiset<wxString> titles;
        for (const auto& task : ServiceTasks())
            titles.insert(task.second.title);
        EXPECT_EQ(titles.count(c.added), 0U);
        EXPECT_EQ(titles.count(c.changed), removal ? 0U : 1U);
        ExpectInStep();
        ASSERT_TRUE(ReadAndWait(ASYNC_OPERATION_TYPE_READ));
        ExpectInStep();
    }
    m_Handler->SetEnabled(false);
}
}   // namespace

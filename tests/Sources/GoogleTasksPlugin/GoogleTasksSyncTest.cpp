// A Google task list kept in step with the fake Google under the real sync loop: new sub-tasks
// are inserted and moved under their parent (one whose parent Google refused waits for it),
// changes, completion and deletion reach Google, a conflict takes Google's copy, and after each
// step Google's tasks, the store and the offline copy hold the same. With Google out of reach
// the copy keeps the list shown and the edits made meanwhile reach Google once it is back; the
// debug log holds no token, key or code.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FakeGoogle.h"
#include "FakeGoogleTasks.h"
#include "GoogleLoopFixture.h"
#include "GoogleTestKit.h"
#include "LogCapture.h"
#include "LoopDriver.h"
#include "Application/Core/Clock.h"
#include "Plugins/Common/TokenCache.h"
#include "Plugins/GoogleCalendarPlugin/GoogleConvert.h"
#include "Plugins/GoogleCalendarPlugin/GoogleTransfer.h"
#include "Plugins/GoogleTasksPlugin/GoogleTasksHandler.h"
#include "Plugins/GoogleTasksPlugin/GoogleTasksThread.h"
#include "SourceApiRecorder.h"
#include "TempDir.h"
#include "TestClock.h"
#include "TunnelProxy.h"

namespace
{
const char* const c_Email = "ann@example.org";
const std::string c_Tasks = "/tasks/v1/lists/L2/tasks";

// A task as both sides are compared: its title, completion and parent's UID.
struct Seen
{
    wxString title, status, parent;
    bool operator==(const Seen& other) const
    {
        return title == other.title && status == other.status && parent == other.parent;
    }
};
typedef std::map<wxString, Seen> Tasks;   // by UID

std::ostream& operator<<(std::ostream& out, const Tasks& tasks)
{
    for (const auto& entry : tasks)
        out << "\n  " << entry.first.utf8_str() << ": " << entry.second.title.utf8_str() << " "
            << entry.second.status.utf8_str() << " under " << entry.second.parent.utf8_str();
    return out;
}

Seen SeenOf(icalcomponent* task)
{
    Seen seen;
    seen.title = CGoogleConvert::GetText(task, ICAL_SUMMARY_PROPERTY);
    icalproperty* status = icalcomponent_get_first_property(task, ICAL_STATUS_PROPERTY);
    seen.status = status && icalproperty_get_status(status) == ICAL_STATUS_COMPLETED ? "completed" : "needsAction";
    seen.parent = CGoogleConvert::GetText(task, ICAL_RELATEDTO_PROPERTY);
    return seen;
}

// Google's answer when it cannot serve now.
CScriptedHttpServer::Reply Unavailable()
{
    return CScriptedHttpServer::Answer(503, R"({"error":{"code":503,"message":"Backend Error"}})",
                                       "Content-Type: application/json\r\n");
}

class CGoogleTasksSyncFixture : public CGoogleLoopFixture<CGoogleTasksHandler>
{
protected:
    CGoogleTasksSyncFixture() : CGoogleLoopFixture("Errands", "Google Tasks", c_Tasks), m_Tasks(m_Google)
    {
        m_Google.SetAccessToken("TOKEN-planted");
        m_Google.SetRefreshToken("REFRESH-planted");
        m_Google.SetAuthCode("CODE-planted");
        CTokenCache::SetToken(ACCESS_TOKEN, c_Email, "Google Tasks", "TOKEN-planted");
        CTokenCache::SetToken(REFRESH_TOKEN, c_Email, "Google Tasks", "REFRESH-planted");
        CGoogleTransfer::ResetSessionId();
        m_Tasks.AddList("L1", "My Tasks");
        m_Tasks.AddList("L2", "Groceries");
        m_Config = GoogleConfig("[Google Tasks/Errands]\nEmail=ann@example.org\nTaskList=groceries\nKeepOfflineCopy=1\n"
                                "[Google Tasks Auth/ann@example.org]\nAuthCode=CODE-planted\n");
    }

    Tasks StoreTasks() { return StoreView(&SeenOf); }
    Tasks OfflineTasks() { return OfflineView(ICAL_VTODO_COMPONENT, &SeenOf); }

    Tasks GoogleTasks()
    {
        Tasks tasks;
        for (const CJSONValue& task : m_Tasks.Tasks("L2"))
        {
            Seen seen;
            seen.title = task["title"].AsText();
            seen.status = task["status"].AsText();
            seen.parent = task.StringMember("parent").IsEmpty() ? wxString() : "GOOGLE-TASK-" + task.StringMember("parent");
            tasks["GOOGLE-TASK-" + task["id"].AsText()] = seen;
        }
        return tasks;
    }

    // Google, the store and the offline copy hold the same tasks, none of them waiting.
    void ExpectInStep()
    {
        const Tasks google = GoogleTasks();
        EXPECT_EQ(StoreTasks(), google);
        EXPECT_EQ(OfflineTasks(), google);
        ExpectNothingWaiting();
    }

    // Google's task of that title (null when there is none).
    CJSONValue GoogleTask(const char* title)
    {
        for (const CJSONValue& task : m_Tasks.Tasks("L2"))
            if (task["title"].AsText() == title)
                return task;
        return CJSONValue();
    }

    // Neither the debug log nor the source's log holds the token, the key or the secret.
    void ExpectNoSecretLogged(CLogCapture& capture)
    {
        capture.Flush();
        const wxString logged = capture.All() + m_Recorder.LogText();
        for (const char* secret : {"KEY-planted", "TOKEN-planted", "REFRESH-planted", "CODE-planted", "dep-secret"})
            EXPECT_EQ(logged.Find(secret), wxNOT_FOUND) << secret;
    }

    // The request lines (method, path and query) to the list's tasks since the index.
    std::vector<std::string> TaskRequests(size_t from)
    {
        std::vector<std::string> lines;
        const auto requests = m_Google.Requests();
        for (size_t i = from; i < requests.size(); ++i)
            if (requests[i].path.rfind(c_Tasks, 0) == 0 && requests[i].method != "GET")
                lines.push_back(requests[i].method + " " + requests[i].path + "?" + requests[i].query);
        return lines;
    }

    CFakeGoogleTasks m_Tasks;
};

TEST_F(CGoogleTasksSyncFixture, UnderTheLoopEachChangeReachesGoogleAndTheStateStaysTheSame)
{
    CLogCapture capture(0x1F);
    const std::string milk = m_Tasks.AddTask("L2", CJSONValue::Parse(std::string(R"({"title":"Milk"})")));
    const std::string bread = m_Tasks.AddTask("L2", CJSONValue::Parse(std::string(R"({"title":"Bread"})")));
    const std::string oat = m_Tasks.AddTask("L2", CJSONValue::Parse(R"({"title":"Oat","parent":")" + milk + "\"}"));
    const wxString milkUid = "GOOGLE-TASK-" + milk, breadUid = "GOOGLE-TASK-" + bread, oatUid = "GOOGLE-TASK-" + oat;
    Start();
    ASSERT_TRUE(m_Handler->Read());
    ASSERT_TRUE(Drive([&] { return StoreTasks().size() == 3; }));
    ExpectInStep();

    // A new sub-task after the one there: inserted, then moved under its parent after its
    // sibling, by Google's ids; the editor hears of both under the local UID.
    size_t from = m_Google.Requests().size();
    Write({NewTask("local-1", "Soy", "RELATED-TO:" + std::string(milkUid.utf8_str()) +
                                          "\r\nX-TOSKAVELIN-TASK-PREVIOUS:" + std::string(oatUid.utf8_str()) + "\r\n")});
    ASSERT_TRUE(Drive([&] { return Reports().size() == 2; }));
    EXPECT_EQ(Reports(), (std::vector<std::pair<bool, wxString>>(2, {true, "local-1"})));
    // Bread (the last made comes first), Milk, Oat, Soy.
    const std::vector<CJSONValue> after = m_Tasks.Tasks("L2");
    ASSERT_EQ(after.size(), 4U);
    EXPECT_EQ(after[3]["title"].AsText(), wxString("Soy"));
    const std::string soy(after[3]["id"].AsText().utf8_str());
    EXPECT_EQ(TaskRequests(from), (std::vector<std::string>{"POST " + c_Tasks + "?key=KEY-planted",
                                                            "POST " + c_Tasks + "/" + soy + "/move?key=KEY-planted&parent=" +
                                                                milk + "&previous=" + oat}));
    ExpectInStep();

    // A new title and a completion: each put back in its place, not moved.
    from = m_Google.Requests().size();
    Write({Edited(breadUid, [](icalcomponent* task) { icalcomponent_set_summary(task, "Rye bread"); }),
           Edited(oatUid, [](icalcomponent* task) {
               icalcomponent_set_status(task, ICAL_STATUS_COMPLETED);
               icalcomponent_add_property(task, icalproperty_new_completed(icaltime_from_string("20240301T120000Z")));
           })});
    ASSERT_TRUE(Drive([&] { return Reports().size() == 4; }));
    EXPECT_EQ(TaskRequests(from), (std::vector<std::string>{"PUT " + c_Tasks + "/" + bread + "?key=KEY-planted",
                                                            "PUT " + c_Tasks + "/" + oat + "?key=KEY-planted"}));
    EXPECT_EQ(GoogleTask("Oat")["completed"].AsText(), wxString("2024-03-01T12:00:00.000Z"));
    ExpectInStep();

    // A delete with a token that ran out: the pass's list lookup has a new one made (from the
    // code) before the delete goes; the next poll, a delta read, brings the deletion back and
    // changes nothing else.
    m_Google.ExpireAccessToken();
    from = m_Google.Requests().size();
    Write({Edited(breadUid, [](icalcomponent*) {})}, true);
    ASSERT_TRUE(Drive([&] { return Reports().size() == 5; }));
    EXPECT_EQ(TaskRequests(from), (std::vector<std::string>{"DELETE " + c_Tasks + "/" + bread + "?key=KEY-planted"}));
    EXPECT_EQ(m_Google.IssuedTokens().size(), 1U);
    ASSERT_TRUE(Poll());
    EXPECT_NE(m_Google.Requests("GET", c_Tasks).back().query.find("&updatedMin="), std::string::npos);
    ExpectInStep();

    // Google changed the task since it was read: the user is told, Google's copy is taken, the
    // editor hears of a failure and nothing is moved.
    icalcomponent* older = Edited(milkUid, [](icalcomponent* task) { icalcomponent_set_summary(task, "Milk here"); });
    m_Tasks.ChangeTask("L2", milk, CJSONValue::Parse(std::string(R"({"title":"Milk at Google"})")));
    from = m_Google.Requests().size();
    Write({older});
    ASSERT_TRUE(Drive([&] { return Reports().size() == 6; }));
    EXPECT_EQ(Reports()[5], std::make_pair(false, milkUid));
    const auto messages = m_Recorder.Messages();
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_TRUE(messages[0].text.Contains("The task cannot be uploaded to the Google Tasks due to a conflict."))
        << messages[0].text;
    EXPECT_EQ(TaskRequests(from).size(), 1U);
    EXPECT_EQ(StoreTasks()[milkUid].title, wxString("Milk at Google"));
    ExpectInStep();
    m_Handler->SetEnabled(false);

    ExpectNoSecretLogged(capture);
}

TEST_F(CGoogleTasksSyncFixture, WithGoogleOutOfReachTheListStaysAndEditsArriveLater)
{
    CLogCapture capture(0x1F);
    const std::string milk = m_Tasks.AddTask("L2", CJSONValue::Parse(std::string(R"({"title":"Milk"})")));
    const wxString milkUid = "GOOGLE-TASK-" + milk;
    Start();
    ASSERT_TRUE(m_Handler->Read());
    ASSERT_TRUE(Drive([&] { return StoreTasks().size() == 1; }));
    ExpectInStep();

    // Google goes away: the edits are kept in the offline copy, waiting.
    ASSERT_TRUE(m_Google.Stop());
    Write({Edited(milkUid, [](icalcomponent* task) { icalcomponent_set_summary(task, "Milk, two"); }),
           NewTask("local-1", "Eggs")});
    ASSERT_TRUE(DriveUntilWaitingOffline("local-1"));
    EXPECT_TRUE(Reports().empty());

    // A new start without Google: the list is shown from the copy, edits and all.
    m_Recorder.Clear();
    Start();
    ASSERT_TRUE(m_Handler->Read());
    Tasks shown;
    ASSERT_TRUE(Drive([&] {
        shown = StoreTasks();
        return shown.size() == 2;
    }));
    EXPECT_EQ(shown[milkUid].title, wxString("Milk, two"));
    EXPECT_EQ(shown["local-1"].title, wxString("Eggs"));

    // Google is back: the retry sends both, and all three sides agree.
    ASSERT_TRUE(m_Google.Start());
    ASSERT_TRUE(m_Handler->Read());
    ASSERT_TRUE(Drive([&] {
        const Tasks google = GoogleTasks();
        return google.size() == 2 && StoreTasks() == google;
    })) << GoogleTasks() << StoreTasks();
    EXPECT_EQ(GoogleTasks()[milkUid].title, wxString("Milk, two"));
    ASSERT_TRUE(Drive([&] { return OfflineTasks() == GoogleTasks(); }));
    ExpectInStep();
    m_Handler->SetEnabled(false);

    ExpectNoSecretLogged(capture);
}
// A list longer than one read takes (completed tasks count): nothing the copy holds beyond it is
// dropped, and the last-read time stays, so the next read is a whole one again.
TEST_F(CGoogleTasksSyncFixture, AListLongerThanAReadLosesNothingLocally)
{
    const size_t count = CGoogleTasksThread::c_MaxPages + 1;
    for (size_t i = 1; i <= count; ++i)
        m_Tasks.AddTask("L2", CJSONValue::Parse("{\"title\":\"T" + std::to_string(i) +
                                                (i % 2 ? "\"}" : "\",\"status\":\"completed\"}")));
    Start();
    ASSERT_TRUE(m_Handler->Read());
    ASSERT_TRUE(Drive([&] { return StoreTasks().size() == count; }));
    ExpectInStep();

    // Pages of one task: the read is cut short one task before the end.
    m_Tasks.SetPageSize(1);
    const size_t reads = m_Google.Requests("GET", c_Tasks).size();
    const size_t passes = TrayStatusCodes(m_Recorder).size();
    ASSERT_TRUE(m_Handler->Read());
    ASSERT_TRUE(Drive([&] {
        const auto statuses = TrayStatusCodes(m_Recorder);
        return m_Google.Requests("GET", c_Tasks).size() == reads + CGoogleTasksThread::c_MaxPages &&
               statuses.size() > passes && statuses.back() == 0;
    }));
    EXPECT_TRUE(icaltime_is_null_time(m_Handler->GetLastReadTime()));
    ExpectInStep();

    m_Tasks.SetPageSize(100);
    ASSERT_TRUE(Poll());
    EXPECT_EQ(m_Google.Requests("GET", c_Tasks).back().query.find("updatedMin"), std::string::npos);
    EXPECT_FALSE(icaltime_is_null_time(m_Handler->GetLastReadTime()));
    ExpectInStep();
    m_Handler->SetEnabled(false);
}
// A new sub-task of a new task: the parent is created first and the sub-task moved under the
// parent's new id, whether both come in one write (the sub-task first), one after the other, or
// the sub-task in a write before its parent's (both saved while Google was away).
TEST_F(CGoogleTasksSyncFixture, ANewSubTaskOfANewTaskLandsUnderItsParent)
{
    Start();
    ASSERT_TRUE(m_Handler->Read());
    ASSERT_TRUE(Drive([&] { return !TrayStatusCodes(m_Recorder).empty() && TrayStatusCodes(m_Recorder).back() == 0; }));
    enum Order
    {
        TOGETHER,
        PARENT_FIRST,
        SUBTASK_FIRST
    };
    for (const Order order : {TOGETHER, PARENT_FIRST, SUBTASK_FIRST})
    {
        SCOPED_TRACE(order == TOGETHER ? "in one write" : order == PARENT_FIRST ? "the parent's write first"
                                                                                 : "the sub-task's write first");
        const std::string n = std::to_string(order + 1);
        const size_t from = m_Google.Requests().size();
        size_t reports = Reports().size();
        icalcomponent* parent = NewTask(("local-P" + n).c_str(), ("Parent " + n).c_str());
        icalcomponent* child = NewTask(("local-C" + n).c_str(), ("Child " + n).c_str(), "RELATED-TO:local-P" + n + "\r\n");
        if (order == TOGETHER)
        {
            EXPECT_TRUE(m_Handler->Write({child, parent}));
            icalcomponent_free(child);
            icalcomponent_free(parent);
        }
        else if (order == PARENT_FIRST)
            Write({parent, child});
        else
        {
            // The sub-task's write is tried first and waits for the connection; the parent's
            // comes after it.
            ASSERT_TRUE(m_Google.Stop());
            Write({child});
            ASSERT_TRUE(Drive([&] { return TrayStatusCodes(m_Recorder).back() == 1; }));
            Write({parent});
            reports = Reports().size();
            ASSERT_TRUE(m_Google.Start());
        }
        // Each is saved and moved.
        ASSERT_TRUE(Drive([&] { return Reports().size() == reports + 4; }));
        const CJSONValue made = GoogleTask(("Parent " + n).c_str());
        const CJSONValue sub = GoogleTask(("Child " + n).c_str());
        ASSERT_FALSE(made.IsNull());
        ASSERT_FALSE(sub.IsNull());
        EXPECT_EQ(sub.StringMember("parent"), made["id"].AsText());
        const std::string parentId(made["id"].AsText().utf8_str()), childId(sub["id"].AsText().utf8_str());
        const auto sent = TaskRequests(from);
        ASSERT_EQ(sent.size(), 4U);
        EXPECT_EQ(sent[3], "POST " + c_Tasks + "/" + childId + "/move?key=KEY-planted&parent=" + parentId);
        ExpectInStep();
    }
    m_Handler->SetEnabled(false);
}

// A new sub-task of a new task that Google refused to create, saved after the refusal or in the
// same write: it is not made at the top level but waits, reported not written, and once the
// parent is saved again and created the sub-task follows and is moved under the parent's id.
TEST_F(CGoogleTasksSyncFixture, ANewSubTaskOfATaskGoogleRefusedWaitsAndLandsUnderItOnceItIsMade)
{
    Start();
    ASSERT_TRUE(m_Handler->Read());
    ASSERT_TRUE(Drive([&] { return !TrayStatusCodes(m_Recorder).empty() && TrayStatusCodes(m_Recorder).back() == 0; }));
    const auto refused = CScriptedHttpServer::Answer(400, R"({"error":{"code":400,"message":"Invalid Value"}})",
                                                     "Content-Type: application/json\r\n");
    typedef std::vector<std::pair<bool, wxString>> Told;
    for (const bool together : {false, true})
    {
        SCOPED_TRACE(together ? "in one write" : "the sub-task's write after the refusal");
        const std::string n = together ? "2" : "1";
        const std::string parentUid = "local-P" + n, childUid = "local-C" + n;
        const size_t from = m_Google.Requests().size();
        const size_t reports = Reports().size();
        const auto toldSince = [&] {
            const Told all = Reports();
            return Told(all.begin() + static_cast<std::ptrdiff_t>(std::min(reports, all.size())), all.end());
        };
        m_Google.Fail("POST", c_Tasks, refused);
        icalcomponent* child = NewTask(childUid.c_str(), ("Child " + n).c_str(), "RELATED-TO:" + parentUid + "\r\n");
        if (together)
        {
            icalcomponent* parent = NewTask(parentUid.c_str(), ("Parent " + n).c_str());
            EXPECT_TRUE(m_Handler->Write({child, parent}));
            icalcomponent_free(child);
            icalcomponent_free(parent);
        }
        else
        {
            Write({NewTask(parentUid.c_str(), ("Parent " + n).c_str())});
            ASSERT_TRUE(Drive([&] { return Reports().size() == reports + 1; }));
            Write({child});
        }
        // The parent is refused, and the sub-task is not sent.
        ASSERT_TRUE(Drive([&] { return Reports().size() >= reports + 2 && TrayStatusCodes(m_Recorder).back() != 2; }));
        EXPECT_EQ(toldSince(), (Told{{false, wxString(parentUid)}, {false, wxString(childUid)}}));
        EXPECT_EQ(TaskRequests(from), (std::vector<std::string>{"POST " + c_Tasks + "?key=KEY-planted"}));

        // The parent is saved again: it is made, then the sub-task under it.
        Write({NewTask(parentUid.c_str(), ("Parent " + n).c_str())});
        ASSERT_TRUE(Drive([&] { return Reports().size() == reports + 6; }));
        for (size_t i = 2; i < 6; ++i)
            EXPECT_TRUE(toldSince()[i].first) << toldSince()[i].second;
        const CJSONValue made = GoogleTask(("Parent " + n).c_str());
        const CJSONValue sub = GoogleTask(("Child " + n).c_str());
        ASSERT_FALSE(made.IsNull());
        ASSERT_FALSE(sub.IsNull());
        EXPECT_EQ(sub.StringMember("parent"), made["id"].AsText());
        const auto sent = TaskRequests(from);
        ASSERT_EQ(sent.size(), 5U);
        EXPECT_EQ(sent[4], "POST " + c_Tasks + "/" + std::string(sub["id"].AsText().utf8_str()) +
                               "/move?key=KEY-planted&parent=" + std::string(made["id"].AsText().utf8_str()));
        ExpectInStep();
    }
    m_Handler->SetEnabled(false);
}

// Google answers 503 to the second request of a write, after it took the first: the next try
// sends only what Google did not take, and no task is made twice. The second request is the
// edit of another task handed over with the new one, or the move that places the new task.
TEST_F(CGoogleTasksSyncFixture, ATaskGoogleMadeIsNotMadeAgainWhenTheNextRequestFindsItAway)
{
    const std::string milk = m_Tasks.AddTask("L2", CJSONValue::Parse(std::string(R"({"title":"Milk"})")));
    const wxString milkUid = "GOOGLE-TASK-" + milk;
    Start();
    ASSERT_TRUE(m_Handler->Read());
    ASSERT_TRUE(Drive([&] { return StoreTasks().size() == 1; }));
    const auto unavailable = Unavailable();
    const struct
    {
        const char* name;
        bool withEdit;   // else the move fails
    } cases[] = {{"an edit handed over with it", true}, {"its move", false}};
    int made = 1;   // the tasks made at Google so far: their ids are "task1", "task2" ...
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string id = "task" + std::to_string(++made);
        const std::string title = std::string("Eggs, ") + c.name;
        if (c.withEdit)
            m_Google.Fail("PUT", c_Tasks + "/" + milk, unavailable);
        else
            m_Google.Fail("POST", c_Tasks + "/" + id + "/move", unavailable);
        std::vector<icalcomponent*> batch = {NewTask("local-" + id, title)};
        if (c.withEdit)
            batch.push_back(
                Edited(milkUid, [](icalcomponent* task) { icalcomponent_set_summary(task, "Milk, two"); }));
        const size_t reported = Reports().size();
        Write(batch, false, true);
        ASSERT_TRUE(Drive([&] {
            const auto statuses = TrayStatusCodes(m_Recorder);
            return Reports().size() > reported + 1 && Reports().back().first && m_Handler->GetOperationCount(true) == 0 &&
                   !statuses.empty() && statuses.back() == 0;
        }));
        EXPECT_EQ(m_Google.Requests("POST", c_Tasks).size(), static_cast<size_t>(made - 1));
        EXPECT_FALSE(GoogleTask(title.c_str()).IsNull());
        EXPECT_EQ(m_Tasks.Tasks("L2").size(), static_cast<size_t>(made));
    }
    EXPECT_EQ(GoogleTask("Milk, two")["id"].AsText(), milk);
    ASSERT_TRUE(Poll());
    ExpectInStep();
}

// A new task whose POST Google carried out without its reply coming back (a 5xx in its place,
// or no reply at all): before it goes again Google is asked, and the change goes to the task it
// made, also after a new start. A POST that made nothing is sent again, and an older task of the
// same title is never taken for the new one.
TEST_F(CGoogleTasksSyncFixture, ANewTaskWhosePostWentUnansweredIsLookedForBeforeItIsSentAgain)
{
    m_Deployment.Services().SetStallSeconds(1);
    (void)m_Tasks.AddTask("L2", CJSONValue::Parse(std::string(R"({"title":"Tea"})")));
    m_Clock.AdvanceSeconds(60);
    Start();
    ASSERT_TRUE(m_Handler->Read());
    ASSERT_TRUE(Drive([&] { return StoreTasks().size() == 1; }));
    const auto unavailable = Unavailable();
    // readAgain: the change goes again at the next read (the POST failed).
    ExpectEachCreationMadeOnce(
        {
            {"a 503 in place of the reply", unavailable, true, false, false, "Eggs"},
            {"no reply", CScriptedHttpServer::Stall(), true, true, false, "Bread"},
            {"a 503 in place of the reply, started again", unavailable, true, false, true, "Jam"},
            {"nothing made", unavailable, false, false, false, "Tea"},
        },
        [&](const std::string& uid, const char* title) { return NewTask(uid, title); },
        [&](const char* title) {
            size_t titled = 0;
            for (const CJSONValue& task : m_Tasks.Tasks("L2"))
                titled += task["title"].AsText() == title;
            return titled;
        });
    ASSERT_TRUE(Poll());
    ExpectInStep();
}

// A new task whose creation Google carried out without its reply coming back is removed before
// it goes again: the task Google made is deleted, and nothing of it comes back at the next read.
TEST_F(CGoogleTasksSyncFixture, ANewTaskRemovedAfterItsPostWentUnansweredIsDeletedAtGoogle)
{
    Start();
    ASSERT_TRUE(StoreRead());
    ExpectARemovedUnansweredCreationDeletedAtGoogle(
        [&](const std::string& uid, const char* title) { return NewTask(uid, title); },
        [&](const char* title) { return GoogleTask(title).IsNull() ? 0U : 1U; });
    ASSERT_TRUE(StoreRead());
    ExpectInStep();
}

// Google stops answering part-way: the reply to an edit, and then to a removal, stalls or the
// connection is cut before it comes. Each change waits and arrives at the next try; its editor
// hears once that it is not written yet, and the user is shown nothing.
TEST_F(CGoogleTasksSyncFixture, AChangeWhoseTransferStallsOrIsCutWaitsAndArrivesOnceGoogleAnswers)
{
    Start();
    ExpectChangesToWaitThroughLostReplies(
        [&](const char* name) {
            CJSONValue task = CJSONValue::NewObject();
            task.SetMember("title", wxString::FromUTF8(name));
            return "GOOGLE-TASK-" + m_Tasks.AddTask("L2", task);
        },
        [&](const std::string& uid) { return c_Tasks + "/" + uid.substr(12); },
        [&](const std::string& uid) { return GoogleTasks().count(wxString::FromUTF8(uid)) == 1; });
    ASSERT_TRUE(Poll());
    ExpectInStep();
}

// A task put under another is saved, but Google refuses its move for now, as too many requests
// came (429, or a 403 for a rate limit of the project or of the user), twice: the move is kept
// and tried again, so the task lands under its parent, and is not made twice. It waits as for a
// connection: the user is shown nothing, and its editor hears once that it is not written yet.
TEST_F(CGoogleTasksSyncFixture, AMoveRefusedForARateLimitIsTriedAgainUntilTheTaskIsInItsPlace)
{
    const std::string milk = m_Tasks.AddTask("L2", CJSONValue::Parse(std::string(R"({"title":"Milk"})")));
    Start();
    const auto limit = [](int status, const char* reason) {
        return CScriptedHttpServer::Answer(
            status,
            std::string(R"({"error":{"errors":[{"domain":"usageLimits","reason":")") + reason +
                R"(","message":"Rate Limit Exceeded"}],"code":)" + std::to_string(status) +
                R"(,"message":"Rate Limit Exceeded"}})",
            "Content-Type: application/json\r\n");
    };
    const struct
    {
        const char* name;
        CScriptedHttpServer::Reply refusal;
    } cases[] = {
        {"429", limit(429, "rateLimitExceeded")},
        {"403 for the project", limit(403, "rateLimitExceeded")},
        {"403 for the user", limit(403, "userRateLimitExceeded")},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        const std::string id =
            m_Tasks.AddTask("L2", CJSONValue::Parse(std::string(R"({"title":")") + test.name + R"("})"));
        ASSERT_TRUE(StoreRead());
        ClearRecorder();
        const std::string move = c_Tasks + "/" + id + "/move";
        m_Google.Fail("POST", move, test.refusal, 2);
        Write({Edited("GOOGLE-TASK-" + id, [&](icalcomponent* task) {
            icalcomponent_add_property(task, icalproperty_new_relatedto(("GOOGLE-TASK-" + milk).c_str()));
        })});
        ASSERT_TRUE(Drive([&] { return GoogleTask(test.name).StringMember("parent") == milk; }))
            << m_Google.Requests("POST", move).size();
        EXPECT_EQ(m_Google.Requests("POST", move).size(), 3U);
        ASSERT_TRUE(Drive([&] { return !Reports().empty() && Reports().back().first; }));
        const auto reports = Reports();
        EXPECT_EQ(std::count(reports.begin(), reports.end(), std::make_pair(false, wxString("GOOGLE-TASK-" + id))), 1)
            << ::testing::PrintToString(reports);
        EXPECT_TRUE(m_Recorder.Messages().empty()) << m_Recorder.Messages()[0].text;
        ASSERT_TRUE(Poll());
        ExpectInStep();
    }
    EXPECT_EQ(m_Tasks.Tasks("L2").size(), 4U);
}

// Google refuses the sign-in: the editors of both edits hear, once and by their tasks, that their
// writes are not written (never a report without a task), the user is told once, nothing is sent
// with the stale token, Google's tasks stay as they were and the edits wait, queued and in the
// offline copy, also through the retries and the quit.
TEST_F(CGoogleTasksSyncFixture, ARefusedSignInSendsNothingAndKeepsTheWriteWaiting)
{
    const std::string milk = m_Tasks.AddTask("L2", CJSONValue::Parse(std::string(R"({"title":"Milk"})")));
    const std::string bread = m_Tasks.AddTask("L2", CJSONValue::Parse(std::string(R"({"title":"Bread"})")));
    Start();
    ASSERT_TRUE(m_Handler->Read());
    ASSERT_TRUE(Drive([&] { return StoreTasks().size() == 2; }));
    m_Google.ExpireAccessToken();
    m_Google.SetRefreshToken("REFRESH-other");
    m_Google.SetAuthCode("CODE-other");
    const size_t from = m_Google.Requests().size();
    Write({Edited("GOOGLE-TASK-" + milk, [](icalcomponent* task) { icalcomponent_set_summary(task, "Milk, two"); }),
           Edited("GOOGLE-TASK-" + bread, [](icalcomponent* task) { icalcomponent_set_summary(task, "Rye"); })});
    const std::vector<std::pair<bool, wxString>> notWritten = {{false, "GOOGLE-TASK-" + milk},
                                                               {false, "GOOGLE-TASK-" + bread}};
    ASSERT_TRUE(Drive([&] { return !Reports().empty() && TrayStatusCodes(m_Recorder).back() != 2; }));
    EXPECT_EQ(m_Google.Requests("POST", "/o/oauth2/token").size(), 1U);
    EXPECT_EQ(Reports(), notWritten);
    ASSERT_TRUE(Drive([&] {
        const auto statuses = TrayStatusCodes(m_Recorder);
        return statuses.size() >= 4 && statuses.back() != 2;
    }));
    EXPECT_EQ(TaskRequests(from), std::vector<std::string>());
    // Two more tries of the pass.
    ASSERT_TRUE(Drive([&] { return m_Google.Requests("POST", "/o/oauth2/token").size() >= 3; }));
    ASSERT_TRUE(Drive([&] { return TrayStatusCodes(m_Recorder).back() != 2; }));
    EXPECT_EQ(Reports(), notWritten);
    EXPECT_EQ(TaskRequests(from), std::vector<std::string>());
    EXPECT_EQ(m_Handler->GetOperationCount(true), 2);
    EXPECT_EQ(m_Recorder.Messages().size(), 1U);
    EXPECT_EQ(GoogleTasks()["GOOGLE-TASK-" + milk].title, wxString("Milk"));
    m_Handler->SetEnabled(false);
    EXPECT_EQ(TaskRequests(from), std::vector<std::string>());
    const std::string copy = CTempDir::ReadFile(m_Handler->GetOfflineCopy());
    EXPECT_NE(copy.find("UPLOAD-PENDING"), std::string::npos) << copy;
    EXPECT_EQ(OfflineTasks()["GOOGLE-TASK-" + milk].title, wxString("Milk, two"));
}

// The token endpoint cannot serve for a while: the write waits, and once a sign-in succeeds it
// reaches Google once.
TEST_F(CGoogleTasksSyncFixture, AWriteWaitingForASignInArrivesOnceItSucceeds)
{
    const std::string milk = m_Tasks.AddTask("L2", CJSONValue::Parse(std::string(R"({"title":"Milk"})")));
    Start();
    ASSERT_TRUE(m_Handler->Read());
    ASSERT_TRUE(Drive([&] { return StoreTasks().size() == 1; }));
    m_Google.ExpireAccessToken();
    m_Google.Fail("POST", "/o/oauth2/token", CScriptedHttpServer::Answer(503), 1000000);
    const size_t from = m_Google.Requests().size();
    Write({Edited("GOOGLE-TASK-" + milk, [](icalcomponent* task) { icalcomponent_set_summary(task, "Milk, two"); })});
    ASSERT_TRUE(Drive([&] { return m_Google.Requests("POST", "/o/oauth2/token").size() >= 3; }));
    EXPECT_EQ(TaskRequests(from), std::vector<std::string>());
    m_Google.ClearFaults();
    ASSERT_TRUE(Drive([&] { return GoogleTasks()["GOOGLE-TASK-" + milk].title == "Milk, two"; }));
    ASSERT_TRUE(Poll());
    EXPECT_EQ(TaskRequests(from), (std::vector<std::string>{"PUT " + c_Tasks + "/" + milk + "?key=KEY-planted"}));
    ExpectInStep();
    m_Handler->SetEnabled(false);
}

// The list's transfers take the application's proxy with its credentials and keep the shared
// cookie file, as the calendar's do. With the debug log on, every transfer is traced and every
// page dumped, and neither the log nor the dump holds a token, key, secret, code, password or
// cookie, from a first sign-in on.
TEST_F(CGoogleTasksSyncFixture, TransfersTakeTheProxyAndCookiesAndTheTraceHoldsNoSecret)
{
    CLogCapture capture(0x1F);
    CTunnelProxy proxy;
    UseTunnelProxy(m_Recorder, proxy);
    m_Google.SetCookie("NID=COOKIE-planted; Path=/");
    CTokenCache::SetToken(ACCESS_TOKEN, c_Email, "Google Tasks", "");
    CTokenCache::SetToken(REFRESH_TOKEN, c_Email, "Google Tasks", "");
    m_Tasks.AddTask("L2", CJSONValue::Parse(std::string(R"({"title":"Milk"})")));
    Start();
    ASSERT_TRUE(m_Handler->Read());
    ASSERT_TRUE(Drive([&] { return StoreTasks().size() == 1; }));
    m_Handler.reset();
    ExpectProxiedAndNothingSecretLogged(m_Google, proxy, m_Recorder, capture, "GoogleTasksDump.json",
                                        R"("title":"Milk")");
}

// Google stops answering in the middle of a page: asking the list's thread to quit ends the
// transfer and the thread, which is not killed, and nothing of the cut page reaches the store.
TEST_F(CGoogleTasksSyncFixture, AQuitEndsATransferGoogleStoppedAnsweringWithoutKillingTheThread)
{
    m_Tasks.AddTask("L2", CJSONValue::Parse(std::string(R"({"title":"Milk"})")));
    m_Google.Fail("GET", c_Tasks,
                  CScriptedHttpServer::Stall("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                             "Content-Length: 4000\r\n\r\n{\"kind\":\"tasks#tasks\",\"items\":[{"));
    Start();
    ASSERT_TRUE(m_Handler->Read());
    ASSERT_TRUE(Drive([&] { return !m_Google.Requests("GET", c_Tasks).empty(); }));
    CGoogleTasksThread* thread = m_Handler->GetThread();
    thread->QuitThread(thread);
    EXPECT_FALSE(thread->WasKilled());
    EXPECT_FALSE(thread->IsAlive());
    EXPECT_TRUE(StoreTasks().empty());
    EXPECT_EQ(m_Google.Requests("GET", c_Tasks).size(), 1U);
}
}   // namespace

// A new task removed while its POST is still under way (Google made it, its reply is yet to
// come): the task Google made is deleted there, and Google's copy, which took the local one's
// place meanwhile, leaves the store and the offline copy.
TEST_F(CGoogleTasksSyncFixture, ANewTaskRemovedWhileItsPostIsUnderWayIsDeletedAtGoogleAndHere)
{
    Start();
    ASSERT_TRUE(StoreRead());
    const size_t passes = TrayStatusCodes(m_Recorder).size();
    m_Google.HoldReply("POST", c_Tasks);
    Write({NewTask("local-1", "Gone")});
    ASSERT_TRUE(Drive([&] { return m_Google.HeldReplies() == 1; }));
    Write({NewTask("local-1", "Gone")}, true);
    m_Google.ReleaseHeld();
    ASSERT_TRUE(Drive([&] {
        const auto statuses = TrayStatusCodes(m_Recorder);
        return GoogleTask("Gone").IsNull() && m_Handler->GetOperationCount(true) == 0 && statuses.size() > passes &&
               statuses.back() == 0;
    }));
    EXPECT_EQ(Reports().back(), std::make_pair(true, wxString("local-1")));
    ExpectInStep();
}

// A task put under another is saved, but Google refuses its move for now (a rate limit) until
// the program ends, at the quit's last try too: after the next start, with Google serving
// again, the task lands under its parent, and nothing is made twice.
TEST_F(CGoogleTasksSyncFixture, AMoveRefusedUntilTheQuitReachesItsPlaceAfterTheNextStart)
{
    const std::string milk = m_Tasks.AddTask("L2", CJSONValue::Parse(std::string(R"({"title":"Milk"})")));
    const std::string eggs = m_Tasks.AddTask("L2", CJSONValue::Parse(std::string(R"({"title":"Eggs"})")));
    Start();
    ASSERT_TRUE(StoreRead());
    const std::string move = c_Tasks + "/" + eggs + "/move";
    m_Google.Fail("POST", move,
                  CScriptedHttpServer::Answer(429,
                                              R"({"error":{"errors":[{"domain":"usageLimits","reason":)"
                                              R"("rateLimitExceeded","message":"Rate Limit Exceeded"}],"code":429,)"
                                              R"("message":"Rate Limit Exceeded"}})",
                                              "Content-Type: application/json\r\n"),
                  1000000);
    Write({Edited("GOOGLE-TASK-" + eggs, [&](icalcomponent* task) {
        icalcomponent_add_property(task, icalproperty_new_relatedto(("GOOGLE-TASK-" + milk).c_str()));
    })});
    ASSERT_TRUE(Drive([&] { return m_Google.Requests("POST", move).size() >= 2; }));
    m_Handler.reset();
    m_Google.ClearFaults();
    ASSERT_NO_FATAL_FAILURE(StartAgainAndRead());
    ASSERT_TRUE(Drive([&] { return GoogleTask("Eggs").StringMember("parent") == milk; }))
        << m_Google.Requests("POST", move).size();
    EXPECT_EQ(m_Tasks.Tasks("L2").size(), 2U);
    ASSERT_TRUE(Poll());
    ExpectInStep();
}

// A new task put under another is saved, but Google refuses its move for now (a rate limit)
// until the program ends, at the quit's last try too: after the next start the task lands under
// its parent and is made once, with the offline copy and without one (there the change waits in
// the file of changes not sent).
TEST_F(CGoogleTasksSyncFixture, ANewTaskWhoseMoveWaitsAtTheQuitIsMadeOnceAfterTheNextStart)
{
    const std::string milk = m_Tasks.AddTask("L2", CJSONValue::Parse(std::string(R"({"title":"Milk"})")));
    const struct
    {
        bool copy;
        const char* uid;
        const char* title;
    } cases[] = {{true, "local-1", "Eggs"}, {false, "local-2", "Bread"}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.copy ? "with the offline copy" : "without it");
        m_Config->Write("Google Tasks/Errands/KeepOfflineCopy", test.copy);
        ASSERT_NO_FATAL_FAILURE(StartAgainAndRead());
        const std::string move = c_Tasks + "/" + m_Tasks.NextId() + "/move";
        m_Google.Fail("POST", move,
                      CScriptedHttpServer::Answer(429,
                                                  R"({"error":{"errors":[{"domain":"usageLimits","reason":)"
                                                  R"("rateLimitExceeded","message":"Rate Limit Exceeded"}],)"
                                                  R"("code":429,"message":"Rate Limit Exceeded"}})",
                                                  "Content-Type: application/json\r\n"),
                      1000000);
        Write({NewTask(test.uid, test.title, "RELATED-TO:GOOGLE-TASK-" + milk + "\r\n")});
        ASSERT_TRUE(Drive([&] { return m_Google.Requests("POST", move).size() >= 2; }));
        m_Handler.reset();
        m_Google.ClearFaults();
        ASSERT_NO_FATAL_FAILURE(StartAgainAndRead());
        const auto named = [&] {
            const auto tasks = m_Tasks.Tasks("L2");
            return std::count_if(tasks.begin(), tasks.end(),
                                 [&](const CJSONValue& task) { return task["title"].AsText() == test.title; });
        };
        ASSERT_TRUE(Drive([&] { return GoogleTask(test.title).StringMember("parent") == milk; }))
            << named() << " made";
        EXPECT_EQ(named(), 1);
        ASSERT_TRUE(Poll());
        EXPECT_EQ(StoreTasks(), GoogleTasks());
        if (test.copy)
            ExpectInStep();
    }
}

// The Google Tasks source's sync thread against a scripted Google on loopback: finding the
// configured list among the account's lists in every pass, reading its tasks page by page into
// the offline copy and the store, and sending new, changed, moved and deleted tasks back.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GoogleTestKit.h"
#include "LogCapture.h"
#include "Plugins/Common/ThreadHelper.h"
#include "Plugins/Common/TokenCache.h"
#include "Plugins/GoogleCalendarPlugin/GoogleTransfer.h"
#include "Plugins/GoogleTasksPlugin/GoogleTasksConvert.h"
#include "Plugins/GoogleTasksPlugin/GoogleTasksHandler.h"
#include "Plugins/GoogleTasksPlugin/GoogleTasksThread.h"
#include "ScriptedHttpServer.h"
#include "SourceApiRecorder.h"
#include "TempDir.h"

namespace
{
const char* const c_ListsPath = "/tasks/v1/users/@me/lists";
const char* const c_TasksPath = "/tasks/v1/lists/L2/tasks";
const char* const c_Lists = R"({"items":[{"id":"L1","title":"My Tasks"},{"id":"L2","title":"Groceries"}]})";

std::string RequestLine(const CScriptedHttpServer::Request& request)
{
    return request.head.substr(0, request.head.find("\r\n"));
}

// A task of Google's, the members given ("\"name\":value,...") in place of its own.
std::string Task(const std::string& id, const std::string& more = "")
{
    CJSONValue task = CJSONValue::Parse(R"({"kind":"tasks#task","id":")" + id + R"(","title":")" + id +
                                        R"(","status":"needsAction","updated":"2024-03-01T10:00:00.000Z"})");
    const CJSONValue members = CJSONValue::Parse("{" + more + "}");
    for (const wxString& name : members.MemberNames())
        task.SetMember(name, members[name]);
    return task.Write();
}

// A page of tasks; with a token, the next page's.
CScriptedHttpServer::Reply Page(const std::vector<std::string>& tasks, const std::string& token = "")
{
    std::string items;
    for (const std::string& task : tasks)
        items += (items.empty() ? "" : ",") + task;
    return CScriptedHttpServer::Answer(
        200, R"({"kind":"tasks#tasks",)" + (items.empty() ? std::string() : "\"items\":[" + items + "],") +
                 (token.empty() ? "" : R"("nextPageToken":")" + token + "\",") + R"("etag":"e"})",
        "Date: Fri, 01 Mar 2024 12:00:00 GMT\r\n");
}

// The task list "Errands" of the account.
class CGoogleTasksThreadFixture : public CGoogleSourceThreadFixture<CGoogleTasksHandler, CGoogleTasksThread>
{
protected:
    CGoogleTasksThreadFixture() : CGoogleSourceThreadFixture("Google Tasks", "Google Tasks", "Errands") {}

    // A thread of the list "Groceries", started, whose Google saves a new task as "n1" (and
    // changes it there) and refuses the first move of it for its token; the token endpoint
    // answers with token. Null when the start failed.
    std::unique_ptr<CGoogleTasksThread> ThreadWhoseFirstMoveIsRefused(const CScriptedHttpServer::Reply& token)
    {
        CTokenCache::SetToken(REFRESH_TOKEN, "ann@example.org", "Google Tasks", "REFRESH-planted");
        m_Server.Script("/o/oauth2/token", {token});
        m_Server.Script(c_ListsPath, {CScriptedHttpServer::Answer(200, c_Lists)});
        m_Server.Script(c_TasksPath, {CScriptedHttpServer::Answer(200, Task("n1"))});
        m_Server.Script(std::string(c_TasksPath) + "/n1", {CScriptedHttpServer::Answer(200, Task("n1"))});
        m_Server.Script(std::string(c_TasksPath) + "/n1/move",
                        {CScriptedHttpServer::Answer(401), CScriptedHttpServer::Answer(200, Task("n1"))});
        auto thread = MakeThread("TaskList=Groceries\n");
        if (thread->Initialize(nullptr, false) != SOURCE_RESULT_OK)
            thread.reset();
        return thread;
    }

    // The requests since the index, as request lines.
    std::vector<std::string> LinesSince(size_t from)
    {
        std::vector<std::string> lines;
        const auto requests = m_Server.Requests();
        for (size_t i = from; i < requests.size(); ++i)
            lines.push_back(RequestLine(requests[i]));
        return lines;
    }
};

TEST_F(CGoogleTasksThreadFixture, FindsTheConfiguredListInEveryPassOrListsTheNames)
{
    m_Server.Script(c_ListsPath, {CScriptedHttpServer::Answer(200, c_Lists)});
    const char* const names = "My Tasks\nGroceries\n";
    const struct
    {
        const char* lines;
        bool polling;
        const char* url;       // "" when the list stays unknown
        const char* message;   // what the user is told, after the title line; "" for nothing
    } cases[] = {
        {"", false, "L1", ""},
        {"TaskList=gROCERIES\n", true, "L2", ""},
        {"TaskList=Hardware\n", false, "", "Unable to find the chosen task list (Hardware).\n\nAvailable lists are:\n"},
        {"TaskList=https://tasks.google.com/embed/list/L2\nSuppressErrors=1\n", true, "",
         "It seems that you have entered a URL as the task list name.\nYou need to use one of the names below "
         "instead:\n"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.lines);
        m_Recorder.Clear();
        auto thread = MakeThread(test.lines);
        const size_t before = m_Server.Requests().size();
        // Two passes: the lists are asked for in each.
        for (int pass = 0; pass < 2; ++pass)
            EXPECT_EQ(thread->Initialize(nullptr, test.polling), SOURCE_RESULT_OK);
        EXPECT_EQ(LinesSince(before),
                  std::vector<std::string>(2, std::string("GET ") + c_ListsPath + "?key=KEY-planted&pp=0 HTTP/1.1"));
        EXPECT_EQ(thread->GetGoogleTaskList().url, test.url);
        const auto messages = m_Recorder.Messages();
        if (*test.message)
        {
            // Once per pass.
            ASSERT_EQ(messages.size(), 2U);
            EXPECT_EQ(messages[0].style, 260);
            const wxString text = messages[0].text;
            EXPECT_TRUE(text.Contains(wxString("] Google Tasks Error (Errands)!\n") + test.message)) << text;
            EXPECT_TRUE(text.EndsWith(wxString(":\n") + names)) << text;
        }
        else
            EXPECT_TRUE(messages.empty()) << messages[0].text;
    }

    // A list that has gone keeps the one chosen before; an account without lists fails silently.
    auto thread = MakeThread("TaskList=Groceries\n");
    ASSERT_EQ(thread->Initialize(nullptr, false), SOURCE_RESULT_OK);
    m_Server.Script(c_ListsPath, {CScriptedHttpServer::Answer(200, R"({"items":[{"id":"L1","title":"My Tasks"}]})"),
                                  CScriptedHttpServer::Answer(200, R"({"kind":"tasks#taskLists"})")});
    EXPECT_EQ(thread->Initialize(nullptr, true), SOURCE_RESULT_OK);
    EXPECT_EQ(thread->GetGoogleTaskList().url, "L2");
    m_Recorder.Clear();
    thread = MakeThread("");
    EXPECT_EQ(thread->Initialize(nullptr, false), SOURCE_RESULT_FAILED);
    EXPECT_TRUE(thread->GetGoogleTaskList().url.IsEmpty());
    EXPECT_TRUE(m_Recorder.Messages().empty());
}

// A read of one page after another: the requests sent, what reaches the store and the offline
// copy, and the last-read time the loop is left to set.
TEST_F(CGoogleTasksThreadFixture, PagedReadsAndTheirLimit)
{
    CLogCapture capture(0x1F);
    const icaltimetype lastRead = icaltime_from_string("20240301T113000Z");
    const struct
    {
        int pages;        // each holds two tasks (one completed) and names the next page, but the last
        bool delta;       // read the changes since lastRead
        bool cutShort;    // pages were left unread
    } cases[] = {{1, false, false}, {11, false, false}, {13, false, true}, {2, true, false}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.pages << (test.delta ? " delta" : ""));
        m_Recorder.Clear();
        m_Server.Script(c_ListsPath, {CScriptedHttpServer::Answer(200, c_Lists)});
        std::vector<CScriptedHttpServer::Reply> pages;
        for (int i = 1; i <= test.pages; ++i)
        {
            const std::string n = std::to_string(i);
            pages.push_back(Page({Task("t" + n), Task("done" + n, R"("status":"completed")")},
                                 i < test.pages ? "p" + n + "/=" : ""));
        }
        m_Server.Script(c_TasksPath, pages);
        auto thread = MakeThread("TaskList=Groceries\nKeepOfflineCopy=1\n");
        // What the copy had: a task Google sent before, beyond any page of this read.
        std::unique_ptr<COffline> offline = std::make_unique<COffline>(thread->GetOfflineFile());
        icalcomponent* old = icalcomponent_new_from_string(
            "BEGIN:VTODO\r\nUID:GOOGLE-TASK-old\r\nLAST-MODIFIED:20200101T000000Z\r\nSUMMARY:Old\r\nEND:VTODO\r\n");
        offline->WriteComponent(old);
        offline->RemovePendingStatus(old);
        icalcomponent_free(old);
        ASSERT_EQ(thread->Initialize(offline.get(), false), SOURCE_RESULT_OK);
        const size_t before = m_Server.Requests().size();
        ASSERT_EQ(thread->ReadItems(offline.get(), test.delta ? lastRead : icaltime_null_time(), false),
                  SOURCE_RESULT_OK);
        EXPECT_EQ(thread->WasPageLimitReached(), test.cutShort);

        const std::vector<std::string> lines = LinesSince(before);
        const int sent = static_cast<int>(lines.size());
        EXPECT_EQ(sent, std::min(test.pages, CGoogleTasksThread::c_MaxPages));
        for (int i = 0; i < sent; ++i)
            EXPECT_EQ(lines[i], std::string("GET ") + c_TasksPath + "?maxResults=100&key=KEY-planted&pp=0" +
                                    (test.delta ? "&updatedMin=2024-03-01T11:30:00.000Z&showCompleted=true&showDeleted=true"
                                                : "&showCompleted=true") +
                                    (i ? "&pageToken=p" + std::to_string(i) + "%2F%3D" : "") + " HTTP/1.1");
        // Every task read reaches the store, completed ones too; the old one is dropped only
        // by a whole read.
        int added = 0;
        bool oldDropped = false;
        for (const auto& component : m_Recorder.AddedComponents())
        {
            added += component.flags == 0;
            oldDropped |= component.uid == "GOOGLE-TASK-old" && component.flags == 0x8006;
        }
        EXPECT_EQ(added, 2 * sent);
        const bool whole = !test.cutShort && !test.delta;
        EXPECT_EQ(oldDropped, whole);
        EXPECT_EQ(offline->GetComponent("GOOGLE-TASK-old") != nullptr, !whole);
        EXPECT_NE(offline->GetComponent("GOOGLE-TASK-done" + wxString::Format("%i", sent)), nullptr);
        EXPECT_EQ(m_Recorder.Logged("Loop count exceeded."), test.pages >= CGoogleTasksThread::c_MaxPages);
        EXPECT_TRUE(m_Recorder.Logged("Read 2 tasks from task list: Groceries"));
    }
}

// A read that fails hands nothing on: no task, no offline merge, no LastSync.
TEST_F(CGoogleTasksThreadFixture, FailedReadsHandNothingOn)
{
    m_Deployment.Services().SetStallSeconds(1);
    const struct
    {
        const char* name;
        std::vector<CScriptedHttpServer::Reply> pages;
        const char* lines;
        bool polling;
        uint32_t result;
        const char* message;   // "" for none
    } cases[] = {
        {"second page not JSON", {Page({Task("t1")}, "p1"), CScriptedHttpServer::Answer(200, "<html>busy</html>")},
         "TaskList=Groceries\n", false, SOURCE_RESULT_BAD_REPLY,
         "Unable to download the calendars.\nThe reply could not be read."},
        {"refused", {CScriptedHttpServer::Answer(403, R"({"error":{"message":"Rate Limit Exceeded"}})")},
         "TaskList=Groceries\n", false, SOURCE_RESULT_FAILED,
         "Unable to download the calendars.\nServer returned result: (0) 403"},
        {"refused while polling", {CScriptedHttpServer::Answer(403)}, "TaskList=Groceries\n", true,
         SOURCE_RESULT_FAILED, ""},
        // Google cannot serve now: the loop keeps the read and tries again later.
        {"unavailable", {CScriptedHttpServer::Answer(503, R"({"error":{"message":"Backend Error"}})")},
         "TaskList=Groceries\n", false, SOURCE_RESULT_NO_CONNECTION,
         "Unable to download the calendars.\nServer returned result: (0) 503"},
        // A page that stalls is a lost connection: kept for the loop's next try.
        {"stalled", {Page({Task("t1")}, "p1"), CScriptedHttpServer::Stall()}, "TaskList=Groceries\n", true,
         SOURCE_RESULT_NO_CONNECTION, ""},
        // Nothing is asked for a list that was not found.
        {"list unknown", {Page({Task("t1")})}, "TaskList=Hardware\n", true, SOURCE_RESULT_FAILED,
         "Unable to find the chosen task list (Hardware)."},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        m_Server.Script(c_ListsPath, {CScriptedHttpServer::Answer(200, c_Lists)});
        m_Server.Script(c_TasksPath, test.pages);
        auto thread = MakeThread(std::string(test.lines) + "KeepOfflineCopy=1\n");
        COffline offline(thread->GetOfflineFile());
        m_Recorder.Clear();
        ASSERT_EQ(thread->Initialize(&offline, test.polling), SOURCE_RESULT_OK);
        const size_t before = m_Server.Requests().size();
        EXPECT_EQ(thread->ReadItems(&offline, icaltime_null_time(), test.polling), test.result);
        EXPECT_EQ(m_Server.Requests().size() == before, std::string(test.name) == "list unknown");
        EXPECT_TRUE(m_Recorder.AddedComponents().empty());
        EXPECT_TRUE(m_Recorder.Settings().empty());
        EXPECT_EQ(offline.GetComponentCount(), 0U);
        ExpectMessage(test.message);
    }
}

TEST_F(CGoogleTasksThreadFixture, ADeltaReadTakesDeletedTasksOut)
{
    m_Server.Script(c_ListsPath, {CScriptedHttpServer::Answer(200, c_Lists)});
    m_Server.Script(c_TasksPath, {Page({Task("t1"), Task("t2"), Task("t3")}),
                                  Page({Task("t2", R"("deleted":true)"),
                                        Task("t3", R"("title":"Renamed","updated":"2024-03-01T12:00:00.000Z")")})});
    auto thread = MakeThread("TaskList=Groceries\nKeepOfflineCopy=1\n");
    COffline offline(thread->GetOfflineFile());
    ASSERT_EQ(thread->Initialize(&offline, false), SOURCE_RESULT_OK);
    ASSERT_EQ(thread->ReadItems(&offline, icaltime_null_time(), false), SOURCE_RESULT_OK);
    m_Recorder.Clear();
    ASSERT_EQ(thread->ReadItems(&offline, icaltime_from_string("20240301T113000Z"), false), SOURCE_RESULT_OK);
    std::map<wxString, int> store;
    for (const auto& component : m_Recorder.AddedComponents())
        store[component.uid] = component.flags;
    EXPECT_EQ(store, (std::map<wxString, int>{{"GOOGLE-TASK-t2", 0x8004}, {"GOOGLE-TASK-t3", 0}}));
    EXPECT_NE(offline.GetComponent("GOOGLE-TASK-t1"), nullptr);
    EXPECT_EQ(offline.GetComponent("GOOGLE-TASK-t2"), nullptr);
    ASSERT_NE(offline.GetComponent("GOOGLE-TASK-t3"), nullptr);
    EXPECT_EQ(CGoogleConvert::GetText(offline.GetComponent("GOOGLE-TASK-t3"), ICAL_SUMMARY_PROPERTY), wxString("Renamed"));
    // The merge wrote the time of this sync.
    ASSERT_EQ(m_Recorder.Settings().size(), 1U);
    EXPECT_EQ(m_Recorder.Settings()[0].key, "LastSync");
}
// A task as read from the list "Groceries" (its edit path that list's own), owned by the caller;
// more: members of the task's JSON.
icalcomponent* ReadTask(const std::string& id, const std::string& more = "")
{
    return CGoogleTasksConvert::ToIcalTaskComponent(CJSONValue::Parse(Task(id, more)), nullptr, "L2");
}

// A task made here: UID local-1, and these content lines.
icalcomponent* LocalTask(const std::string& lines)
{
    std::string text = "BEGIN:VTODO\r\nUID:local-1\r\n";
    for (const wxString& line : wxSplit(wxString::FromUTF8(lines.c_str()), '\n', '\0'))
        if (!line.IsEmpty())
            text += std::string(line.utf8_str()) + "\r\n";
    return icalcomponent_new_from_string((text + "END:VTODO\r\n").c_str());
}

// What is sent for a task and what comes of it: the requests (a save, then the move to the
// task's place when that changed), the editors' reports, the store and the offline copy.
TEST_F(CGoogleTasksThreadFixture, UploadsAreSavedThenMovedNamingOnlyGooglesIds)
{
    const std::string tasks = c_TasksPath;
    const std::string key = "?key=KEY-planted";
    const struct
    {
        const char* name;
        std::string task;                         // "read:<id>" a task of the list, else a task made here
        std::string more;                         // members of a read task, or lines of a task made here
        std::vector<std::string> sent;            // request lines without " HTTP/1.1"
        std::vector<CScriptedHttpServer::Reply> replies;   // of the save, then of the move
        uint32_t result;
        std::map<wxString, int> store;            // UID -> flags handed to the store
        const char* message;                      // "" for none
    } cases[] = {
        {"new", "", "SUMMARY:Milk",
         {"POST " + tasks + key, "POST " + tasks + "/n1/move" + key},
         {CScriptedHttpServer::Answer(200, Task("n1")), CScriptedHttpServer::Answer(200, Task("n1"))},
         SOURCE_RESULT_OK, {{"local-1", 0x8004}, {"GOOGLE-TASK-n1", 2}}, ""},
        {"new sub-task after a task of Google's", "",
         "SUMMARY:Oat milk\nRELATED-TO:GOOGLE-TASK-t1\nX-TOSKAVELIN-TASK-PREVIOUS:GOOGLE-TASK-t4",
         {"POST " + tasks + key, "POST " + tasks + "/n1/move" + key + "&parent=t1&previous=t4"},
         {CScriptedHttpServer::Answer(200, Task("n1")), CScriptedHttpServer::Answer(200, Task("n1", R"("parent":"t1")"))},
         SOURCE_RESULT_OK, {{"local-1", 0x8004}, {"GOOGLE-TASK-n1", 2}}, ""},
        {"new, its parent and previous made here", "",
         "SUMMARY:Oat milk\nRELATED-TO:local-0\nX-TOSKAVELIN-TASK-PREVIOUS:local-9",
         {"POST " + tasks + key, "POST " + tasks + "/n1/move" + key},
         {CScriptedHttpServer::Answer(200, Task("n1")), CScriptedHttpServer::Answer(200, Task("n1"))},
         SOURCE_RESULT_OK, {{"local-1", 0x8004}, {"GOOGLE-TASK-n1", 2}}, ""},
        {"new, a planted parent", "", "SUMMARY:x\nRELATED-TO:GOOGLE-TASK-t1&previous=zz",
         {"POST " + tasks + key, "POST " + tasks + "/n1/move" + key},
         {CScriptedHttpServer::Answer(200, Task("n1")), CScriptedHttpServer::Answer(200, Task("n1"))},
         SOURCE_RESULT_OK, {{"local-1", 0x8004}, {"GOOGLE-TASK-n1", 2}}, ""},
        // A change of its text only leaves a task where it is at Google.
        {"changed text", "read:t2", R"("parent":"t1","position":"00000000000000000003")",
         {"PUT " + tasks + "/t2" + key},
         {CScriptedHttpServer::Answer(200, Task("t2", R"("parent":"t1","position":"00000000000000000003")"))},
         SOURCE_RESULT_OK, {{"GOOGLE-TASK-t2", 2}}, ""},
        {"dropped elsewhere", "read:t2", R"("parent":"t1","position":"00000000000000000003")",
         {"PUT " + tasks + "/t2" + key, "POST " + tasks + "/t2/move" + key + "&previous=t5"},
         {CScriptedHttpServer::Answer(200, Task("t2", R"("parent":"t1","position":"00000000000000000003")")),
          CScriptedHttpServer::Answer(200, Task("t2", R"("position":"00000000000000000009")"))},
         SOURCE_RESULT_OK, {{"GOOGLE-TASK-t2", 2}}, ""},
        {"of another list", "", "SUMMARY:Milk\nX-TOSKAVELIN-GOOGLE-EDIT:L1|https://www.googleapis.com/tasks/v1/lists/L1/tasks/x1",
         {"POST " + tasks + key, "POST " + tasks + "/n2/move" + key},
         {CScriptedHttpServer::Answer(200, Task("n2")), CScriptedHttpServer::Answer(200, Task("n2"))},
         SOURCE_RESULT_OK, {{"local-1", 0x8004}, {"GOOGLE-TASK-n2", 2}}, ""},
        {"conflict", "read:t2", "", {"PUT " + tasks + "/t2" + key},
         {CScriptedHttpServer::Answer(409, Task("t2", R"("title":"Theirs")"))}, SOURCE_RESULT_FAILED,
         {{"GOOGLE-TASK-t2", 0x8012}},
         "The task cannot be uploaded to the Google Tasks due to a conflict. The updated task will be reloaded from "
         "the Google Tasks."},
        {"refused", "", "", {"POST " + tasks + key},
         {CScriptedHttpServer::Answer(400, R"({"error":{"message":"Invalid Value"}})")}, SOURCE_RESULT_FAILED, {},
         "Unable to upload the task: *Empty*\nServer returned result: (0) 400"},
        // Google cannot serve now: the write stays queued for the loop's next try.
        {"unavailable", "", "", {"POST " + tasks + key},
         {CScriptedHttpServer::Answer(503, R"({"error":{"message":"Backend Error"}})")}, SOURCE_RESULT_NO_CONNECTION, {},
         "Unable to upload the task: *Empty*\nServer returned result: (0) 503"},
        {"a move refused after the save", "", "SUMMARY:Milk",
         {"POST " + tasks + key, "POST " + tasks + "/n1/move" + key},
         {CScriptedHttpServer::Answer(200, Task("n1")), CScriptedHttpServer::Answer(400)}, SOURCE_RESULT_FAILED,
         {{"local-1", 0x8004}, {"GOOGLE-TASK-n1", 2}},
         "The task \"Milk\" is saved at Google Tasks, but Google refused to put it under its parent task or in its place "
         "in the list; it stays where Google put it.\nServer returned result: (0) 400"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        m_Server.Script(c_ListsPath, {CScriptedHttpServer::Answer(200, c_Lists)});
        auto thread = MakeThread("TaskList=Groceries\nKeepOfflineCopy=1\n");
        ASSERT_EQ(thread->Initialize(nullptr, false), SOURCE_RESULT_OK);
        // The save's address answers the save, the move's the move.
        ASSERT_FALSE(test.replies.empty());
        const std::string saved = test.sent[0].substr(test.sent[0].find(' ') + 1, test.sent[0].find('?') - test.sent[0].find(' ') - 1);
        m_Server.Script(saved, {test.replies[0]});
        if (test.sent.size() > 1)
        {
            const std::string moved = test.sent[1].substr(test.sent[1].find(' ') + 1, test.sent[1].find('?') - test.sent[1].find(' ') - 1);
            m_Server.Script(moved, {test.replies[1]});
        }
        icalcomponent* task = nullptr;
        if (test.task.rfind("read:", 0) == 0)
        {
            task = ReadTask(test.task.substr(5), test.more);
            if (std::string(test.name) == "dropped elsewhere")
            {
                CGoogleConvert::CreateXProperty(task, "X-TOSKAVELIN-TASK-PREVIOUS", "GOOGLE-TASK-t5");
                CPluginHandler::RemoveXProperty(task, "X-TOSKAVELIN-TASK-POSITION");
                CGoogleConvert::CreateXProperty(task, "X-TOSKAVELIN-TASK-POSITION", "917504");
                while (icalproperty* parent = icalcomponent_get_first_property(task, ICAL_RELATEDTO_PROPERTY))
                {
                    icalcomponent_remove_property(task, parent);
                    icalproperty_free(parent);
                }
            }
        }
        else
            task = LocalTask(test.more);
        ASSERT_NE(task, nullptr);
        COffline offline(thread->GetOfflineFile());
        offline.WriteComponent(task);
        const wxString uid = CPluginHandler::GetGuid(task);
        m_Recorder.Clear();
        const size_t before = m_Server.Requests().size();
        EXPECT_EQ(thread->WriteItems(task, &offline, false), test.result);

        std::vector<std::string> sent;
        for (const std::string& line : LinesSince(before))
            sent.push_back(line.substr(0, line.rfind(" HTTP/1.1")));
        EXPECT_EQ(sent, test.sent);
        const auto requests = m_Server.Requests();
        for (size_t i = before; i < requests.size(); ++i)
        {
            EXPECT_EQ(requests[i].Header("Content-Type"), "application/json");
            // Only an existing task's body names its id.
            EXPECT_EQ(requests[i].body.find("\"id\"") != std::string::npos, test.task.rfind("read:", 0) == 0)
                << requests[i].body;
        }
        // The editors hear of every request under the sent UID.
        const auto written = m_Recorder.WrittenReports();
        ASSERT_EQ(written.size(), sent.size());
        for (size_t i = 0; i < written.size(); ++i)
        {
            EXPECT_EQ(written[i].success, i + 1 < written.size() || test.result == SOURCE_RESULT_OK);
            EXPECT_EQ(written[i].id, uid);
        }
        std::map<wxString, int> store;
        for (const auto& component : m_Recorder.AddedComponents())
            store[component.uid] = component.flags;
        EXPECT_EQ(store, test.store);
        // Google's copy is in the offline copy without waiting for upload; a refused one still
        // waits.
        offline.SaveChanges(false);
        const std::string copy = CTempDir::ReadFile(thread->GetOfflineFile().GetFullPath());
        const bool refused = std::string(test.name) == "refused" || std::string(test.name) == "unavailable";
        EXPECT_EQ(copy.find("UPLOAD-PENDING") != std::string::npos, refused) << copy;
        EXPECT_EQ(copy.find("UID:local-1") != std::string::npos, refused) << copy;
        ExpectMessage(test.message);
        icalcomponent_free(task);
    }
}

TEST_F(CGoogleTasksThreadFixture, WritesAndDeletesThatCannotGoSendNothing)
{
    m_Server.Script(c_ListsPath, {CScriptedHttpServer::Answer(200, c_Lists)});
    m_Server.Script(std::string(c_TasksPath) + "/t1", {CScriptedHttpServer::Answer(204)});
    auto thread = MakeThread("TaskList=Hardware\n");
    ASSERT_EQ(thread->Initialize(nullptr, false), SOURCE_RESULT_OK);
    icalcomponent* task = ReadTask("t1");
    icalcomponent* event = icalcomponent_new_from_string("BEGIN:VEVENT\r\nUID:e1\r\nEND:VEVENT\r\n");
    const size_t before = m_Server.Requests().size();
    m_Recorder.Clear();
    // No list: a silent write says nothing, an ordinary one tells the user; both fail.
    EXPECT_EQ(thread->WriteItems(task, nullptr, true), SOURCE_RESULT_FAILED);
    EXPECT_TRUE(m_Recorder.Messages().empty());
    EXPECT_EQ(thread->WriteItems(task, nullptr, false), SOURCE_RESULT_FAILED);
    ExpectMessage("The task cannot be uploaded because the target task list hasn't been defined.");
    EXPECT_EQ(thread->RemoveItems(task), SOURCE_RESULT_FAILED);
    EXPECT_EQ(m_Server.Requests().size(), before);

    // The list known: an event is no task; a task of another list, or of another host, has no
    // address here to delete.
    thread = MakeThread("TaskList=Groceries\n");
    ASSERT_EQ(thread->Initialize(nullptr, false), SOURCE_RESULT_OK);
    icalcomponent* other = ReadTask("t1");
    CPluginHandler::RemoveXProperty(other, "X-TOSKAVELIN-GOOGLE-EDIT");
    CGoogleConvert::CreateXProperty(other, "X-TOSKAVELIN-GOOGLE-EDIT",
                                    "L2|https://elsewhere.example.org/tasks/v1/lists/L2/tasks/t1");
    const size_t known = m_Server.Requests().size();
    m_Recorder.Clear();
    EXPECT_EQ(thread->WriteItems(event, nullptr, false), SOURCE_RESULT_FAILED);
    EXPECT_EQ(thread->RemoveItems(event), SOURCE_RESULT_FAILED);
    icalcomponent* elsewhere = CGoogleTasksConvert::ToIcalTaskComponent(CJSONValue::Parse(Task("t1")), nullptr, "L1");
    EXPECT_EQ(thread->RemoveItems(elsewhere), SOURCE_RESULT_FAILED);
    EXPECT_EQ(thread->RemoveItems(other), SOURCE_RESULT_FAILED);
    EXPECT_TRUE(m_Recorder.Logged("Unable to delete the task since the Google path is missing from it."));
    EXPECT_EQ(m_Server.Requests().size(), known);
    EXPECT_TRUE(m_Recorder.Messages().empty());
    EXPECT_TRUE(m_Recorder.WrittenReports().empty());

    // The task's own address: a DELETE there, reported.
    EXPECT_EQ(thread->RemoveItems(task), SOURCE_RESULT_OK);
    ASSERT_EQ(m_Server.Requests().size(), known + 1);
    EXPECT_EQ(RequestLine(m_Server.Requests().back()), "DELETE " + std::string(c_TasksPath) + "/t1?key=KEY-planted HTTP/1.1");
    ASSERT_EQ(m_Recorder.WrittenReports().size(), 1U);
    EXPECT_TRUE(m_Recorder.WrittenReports()[0].success);
    EXPECT_EQ(m_Recorder.WrittenReports()[0].id, "GOOGLE-TASK-t1");
    for (icalcomponent* component : {task, event, other, elsewhere})
        icalcomponent_free(component);
}

// A task Google no longer has (deleted there, or never known to it) is deleted: the editor hears
// that the removal is done and the user is shown nothing; any other refusal is told.
TEST_F(CGoogleTasksThreadFixture, DeletingATaskGoogleNoLongerHasIsDone)
{
    for (const int status : {404, 410, 403})
    {
        SCOPED_TRACE(status);
        const bool done = status != 403;
        m_Server.Script(c_ListsPath, {CScriptedHttpServer::Answer(200, c_Lists)});
        m_Server.Script(std::string(c_TasksPath) + "/t1",
                        {CScriptedHttpServer::Answer(status, R"({"error":{"message":"Gone or not"}})",
                                                     "Content-Type: application/json\r\n")});
        auto thread = MakeThread("TaskList=Groceries\n");
        ASSERT_EQ(thread->Initialize(nullptr, false), SOURCE_RESULT_OK);
        icalcomponent* task = ReadTask("t1");
        m_Recorder.Clear();
        EXPECT_EQ(thread->RemoveItems(task), done ? SOURCE_RESULT_OK : SOURCE_RESULT_FAILED);
        EXPECT_EQ(m_Server.Requests().back().method, "DELETE");
        ASSERT_EQ(m_Recorder.WrittenReports().size(), 1U);
        EXPECT_EQ(m_Recorder.WrittenReports()[0].success, done);
        ExpectMessage(done ? "" : "Unable to delete the task: t1");
        icalcomponent_free(task);
    }
}

// A token that runs out between the save and the move is renewed, and only the move is sent
// again: the task is not made twice.
TEST_F(CGoogleTasksThreadFixture, ARefusedMoveIsRepeatedAloneAfterANewToken)
{
    auto thread = ThreadWhoseFirstMoveIsRefused(
        CScriptedHttpServer::Answer(200, R"({"access_token":"TOKEN-new","expires_in":3600})"));
    ASSERT_TRUE(thread);
    icalcomponent* task = LocalTask("SUMMARY:Milk");
    const size_t before = m_Server.Requests().size();
    m_Recorder.Clear();
    EXPECT_EQ(thread->WriteItems(task, nullptr, false), SOURCE_RESULT_OK);
    std::vector<std::string> seen;
    const auto requests = m_Server.Requests();
    for (size_t i = before; i < requests.size(); ++i)
        seen.push_back(requests[i].method + " " + requests[i].path + " " + requests[i].Header("Authorization"));
    const std::string move = "POST " + std::string(c_TasksPath) + "/n1/move ";
    EXPECT_EQ(seen, (std::vector<std::string>{"POST " + std::string(c_TasksPath) + " Bearer TOKEN-planted",
                                              move + "Bearer TOKEN-planted", "POST /o/oauth2/token ",
                                              move + "Bearer TOKEN-new"}));
    // The refused move is not reported; the save and the repeated move are.
    const auto written = m_Recorder.WrittenReports();
    ASSERT_EQ(written.size(), 2U);
    EXPECT_TRUE(written[0].success && written[1].success);
    EXPECT_TRUE(m_Recorder.Messages().empty());
    icalcomponent_free(task);
}

// A reply to the save, or to the move after it, that holds no task: the write is told not
// written and fails as an unusable reply.
TEST_F(CGoogleTasksThreadFixture, AReplyWithoutTheTaskIsNoWrite)
{
    const struct
    {
        const char* name;
        bool saveAnswered;
    } cases[] = {{"the save", false}, {"the move", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Server.Script(c_ListsPath, {CScriptedHttpServer::Answer(200, c_Lists)});
        m_Server.Script(c_TasksPath, {CScriptedHttpServer::Answer(200, c.saveAnswered ? Task("n1") : "{}")});
        m_Server.Script(std::string(c_TasksPath) + "/n1/move", {CScriptedHttpServer::Answer(200, "{}")});
        auto thread = MakeThread("TaskList=Groceries\n");
        ASSERT_EQ(thread->Initialize(nullptr, false), SOURCE_RESULT_OK);
        icalcomponent* task = LocalTask("SUMMARY:Milk");
        m_Recorder.Clear();
        EXPECT_EQ(thread->WriteItems(task, nullptr, false), SOURCE_RESULT_BAD_REPLY);
        const auto written = m_Recorder.WrittenReports();
        ASSERT_FALSE(written.empty());
        EXPECT_FALSE(written.back().success);
        icalcomponent_free(task);
    }
}

// A token that runs out between the save and the move, whose renewal fails too: the change is
// kept for a later try, the user is told once, and that try changes the task Google made
// instead of making a second one.
TEST_F(CGoogleTasksThreadFixture, AMoveWhoseSignInFailsIsKeptAndItsNextTryMakesNoSecondTask)
{
    auto thread = ThreadWhoseFirstMoveIsRefused(CScriptedHttpServer::Answer(500, R"({"error":"backend_error"})"));
    ASSERT_TRUE(thread);
    icalcomponent* task = LocalTask("SUMMARY:Milk");
    const size_t before = m_Server.Requests().size();
    m_Recorder.Clear();
    EXPECT_EQ(thread->WriteItems(task, nullptr, false), SOURCE_RESULT_AUTH_REFUSED);
    EXPECT_EQ(m_Recorder.Messages().size(), 1U);
    EXPECT_EQ(thread->WriteItems(task, nullptr, false), SOURCE_RESULT_OK);
    const std::vector<std::string> lines = LinesSince(before);
    const std::string save = "POST " + std::string(c_TasksPath) + "?";
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(save, 0) == 0; }),
              1)
        << ::testing::PrintToString(lines);
    EXPECT_EQ(lines.back(), "PUT " + std::string(c_TasksPath) + "/n1?key=KEY-planted HTTP/1.1");
    EXPECT_EQ(m_Recorder.Messages().size(), 1U);
    icalcomponent_free(task);
}

// Two new tasks written together whose first meets a refused token and a sign-in that fails:
// both editors hear now, once, that their tasks are not written (the second one, not tried, is
// kept too), and the sign-in's failure is no report without a task.
TEST_F(CGoogleTasksThreadFixture, ABatchStoppedByAFailedSignInTellsEachOfItsTasksOnce)
{
    CTokenCache::SetToken(REFRESH_TOKEN, "ann@example.org", "Google Tasks", "REFRESH-planted");
    m_Server.Script("/o/oauth2/token", {CScriptedHttpServer::Answer(500, R"({"error":"backend_error"})")});
    m_Server.Script(c_ListsPath, {CScriptedHttpServer::Answer(200, c_Lists)});
    m_Server.Script(c_TasksPath, {CScriptedHttpServer::Answer(401)});
    auto thread = MakeThread("TaskList=Groceries\n");
    ASSERT_EQ(thread->Initialize(nullptr, false), SOURCE_RESULT_OK);
    icalcomponent* milk = LocalTask("SUMMARY:Milk");
    icalcomponent* bread = LocalTask("SUMMARY:Bread");
    icalcomponent_set_uid(bread, "local-2");
    m_Recorder.Clear();
    EXPECT_EQ(thread->WriteItems(CIcalComponentArray{milk, bread}, nullptr, false), SOURCE_RESULT_AUTH_REFUSED);
    std::vector<std::pair<bool, wxString>> told;
    for (const auto& report : m_Recorder.WrittenReports())
        told.emplace_back(report.success, report.id);
    EXPECT_EQ(told, (std::vector<std::pair<bool, wxString>>{{false, "local-1"}, {false, "local-2"}}));
    icalcomponent_free(milk);
    icalcomponent_free(bread);
}
}   // namespace

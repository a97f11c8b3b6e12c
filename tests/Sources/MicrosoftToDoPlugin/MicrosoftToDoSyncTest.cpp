// A Microsoft To Do list kept in step with the fake Microsoft under the real sync loop: its
// tasks with their checklist items as sub-tasks, what either side changes reaching the other,
// checklist items written only under their task's service id and taking the service's id, the
// list found in any letter case, and with the service out of reach the copy keeping the list
// shown and the edits made meanwhile arriving once it is back.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FakeGoogle.h"
#include "FakeMicrosoft.h"
#include "LogCapture.h"
#include "MicrosoftLoopFixture.h"
#include "Plugins/MicrosoftToDoPlugin/MicrosoftToDoHandler.h"
#include "Plugins/MicrosoftToDoPlugin/MicrosoftToDoThread.h"
#include "TestHandler.h"

namespace
{
const std::string c_Shop = "list-shop";
const std::string c_Tasks = std::string(CFakeMicrosoft::c_ListsPath) + "/" + c_Shop + "/tasks";
const wxString c_Prefix = "MICROSOFT-TODO-";

CJSONValue Json(const std::string& text)
{
    return CJSONValue::Parse(text);
}

// A VTODO of these lines (UID first), stamped now as the editor leaves one it saves.
icalcomponent* Todo(const std::string& lines)
{
    return CStoreModel::Touched(
        icalcomponent_new_from_string(("BEGIN:VTODO\r\n" + lines + "\r\nEND:VTODO\r\n").c_str()));
}

wxString Property(const std::string& ical, const std::string& name)
{
    icalcomponent* component = icalcomponent_new_from_string(ical.c_str());
    const wxString value = component ? CPluginHandler::GetXProperty(component, name) : wxString();
    wxString related;
    if (icalproperty* p = component ? icalcomponent_get_first_property(component, ICAL_RELATEDTO_PROPERTY) : nullptr)
        related = wxString::FromUTF8(icalproperty_get_relatedto(p));
    if (component)
        icalcomponent_free(component);
    return name == "RELATED-TO" ? related : value;
}

void SetStatus(icalcomponent* component, icalproperty_status status)
{
    while (icalproperty* old = icalcomponent_get_first_property(component, ICAL_STATUS_PROPERTY))
    {
        icalcomponent_remove_property(component, old);
        icalproperty_free(old);
    }
    icalcomponent_add_property(component, icalproperty_new_status(status));
}

class CMicrosoftToDoSyncFixture : public CMicrosoftLoopFixture<CMicrosoftToDoHandler>
{
protected:
    // The list is named in another letter case than the service's.
    CMicrosoftToDoSyncFixture()
        : CMicrosoftLoopFixture("Microsoft To Do", "MicrosoftToDo", "Microsoft To Do Auth",
                                "Calendar=shopping\nTimezone=W. Europe Standard Time\nKeepOfflineCopy=1\n", c_Tasks,
                                ICAL_VTODO_COMPONENT)
    {
        m_Fake.AddList("list-tasks", "Tasks");
        m_Fake.AddList(c_Shop, "Shopping");
    }

    void MakeOnTheService(const CJSONValue& members) override { (void)m_Fake.AddTask(c_Shop, members); }

    // Tasks and their checklist items, each under its service UID.
    Summaries ServiceSummaries() override
    {
        Summaries summaries;
        for (const CJSONValue& task : m_Fake.Tasks(c_Shop))
        {
            summaries[c_Prefix + task["id"].AsText()] = task["title"].AsText();
            for (size_t i = 0; i < task["checklistItems"].Size(); ++i)
                summaries[c_Prefix + task["checklistItems"].Item(i)["id"].AsText()] =
                    task["checklistItems"].Item(i)["displayName"].AsText();
        }
        return summaries;
    }

    // The checklist items of the service's task, as "name:checked" in order.
    std::vector<std::string> Items(const std::string& taskId)
    {
        std::vector<std::string> items;
        const CJSONValue list = m_Fake.Task(c_Shop, taskId)["checklistItems"];
        for (size_t i = 0; i < list.Size(); ++i)
            items.push_back(std::string(list.Item(i)["displayName"].AsText().utf8_str()) + ":" +
                            (list.Item(i)["isChecked"].AsBool() ? "1" : "0"));
        return items;
    }

    icalcomponent* Renamed(const wxString& uid, const char* summary)
    {
        return Edited(uid, [&](icalcomponent* component) { icalcomponent_set_summary(component, summary); });
    }

    // Starts and reads the list: a task with two checklist items and a task without.
    void StartWithTasks()
    {
        m_Milk = m_Fake.AddTask(c_Shop, Json(R"({"title":"Milk","status":"notStarted","importance":"high",)"
                                             R"("checklistItems":[{"displayName":"Oat","isChecked":false},)"
                                             R"({"displayName":"Soy","isChecked":true}]})"));
        m_Bread = m_Fake.AddTask(c_Shop, Json(R"({"title":"Bread","status":"notStarted"})"));
        Start();
        ASSERT_TRUE(m_Handler->Read());
        ASSERT_TRUE(Drive([&] { return StoreSummaries().size() == 4; }));
    }

    // A sub-task saved under its new task's UID, which reaches the service while the item
    // cannot: the task is given its service id, and the sub-task, still waiting when the program
    // ends, reaches the service under that id after the next start. meanwhile: the item is
    // saved while the task's upload is on its way, else in one batch with its task. keepCopy
    // false: the list keeps no offline copy, so the item waits in the file of unsent changes.
    void SubTaskReachesItsNewTaskAfterARestart(bool meanwhile, bool keepCopy = true)
    {
        m_Config->Write("Microsoft To Do/Work/KeepOfflineCopy", keepCopy);
        ASSERT_NO_FATAL_FAILURE(StartWithTasks());
        auto away = std::make_shared<std::atomic<bool>>(true);
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        if (!meanwhile)
            release.set_value();
        m_Fake.AddRoute(c_Tasks, [away, released](const CFakeMicrosoft::Request& request, const std::string& path,
                                                  CFakeMicrosoft::Reply& reply) {
            if (request.method != "POST")
                return false;
            if (path == c_Tasks)
                released.wait_for(std::chrono::seconds(20));
            const std::string items = "/checklistItems";
            if (!away->load() || path.size() < items.size() ||
                path.compare(path.size() - items.size(), items.size(), items) != 0)
                return false;
            reply = CScriptedHttpServer::Answer(503, R"({"error":{"code":"ServiceUnavailable"}})");
            return true;
        });
        const std::string rye = "UID:local-s\r\nSUMMARY:Rye\r\nRELATED-TO:local-t";
        if (meanwhile)
        {
            Write({Todo("UID:local-t\r\nSUMMARY:Flour")});
            ASSERT_TRUE(Drive([&] { return m_Fake.Requests("POST", c_Tasks).size() == 1; }));
            Write({Todo(rye)});
            release.set_value();
        }
        else
        {
            Write({Todo(rye), Todo("UID:local-t\r\nSUMMARY:Flour")}, false, true);
        }
        ASSERT_TRUE(Drive([&] { return Reports().size() >= 2; }));
        EXPECT_EQ(Reports()[0], std::make_pair(true, wxString("local-t")));
        EXPECT_EQ(Reports()[1], std::make_pair(false, wxString("local-s")));
        const wxString flour = StoreUidOf("Flour");
        ASSERT_TRUE(flour.StartsWith(c_Prefix)) << flour;

        // The program ends with the item still refused, and starts again once it is taken.
        wxString copy = m_Handler->GetOfflineCopy();
        if (!keepCopy)
            copy.Replace("-Offline.ics", "-Unsent.ics");
        m_Handler.reset();
        EXPECT_NE(CTempDir::ReadFile(copy).find("UID:local-s"), std::string::npos);
        away->store(false);
        m_Recorder.Clear();
        m_Forgotten.clear();
        Start();
        ASSERT_TRUE(StoreRead());
        ASSERT_TRUE(Drive([&] {
            for (const auto& report : Reports())
                if (report.second == "local-s")
                    return true;
            return false;
        }));
        EXPECT_FALSE(m_Recorder.Logged("The sub-task cannot be uploaded before its task is on the server"));
        EXPECT_EQ(Items(std::string(flour.Mid(c_Prefix.length()).utf8_str())), std::vector<std::string>{"Rye:0"});
        ASSERT_TRUE(Poll());
        EXPECT_EQ(Property(Store()[StoreUidOf("Rye")], "RELATED-TO"), flour);
        if (keepCopy)
            ExpectInStep();
        else
            EXPECT_EQ(StoreSummaries(), ServiceSummaries());
    }

    std::string m_Milk, m_Bread;
};

// The list is found in any letter case; a name the account has no list of reads nothing and
// tells which lists there are, even with errors suppressed.
TEST_F(CMicrosoftToDoSyncFixture, TheListIsFoundInAnyCaseAndAnUnknownOneNamesTheLists)
{
    const struct
    {
        const char* name;
        const char* found;   // its id, or empty
    } cases[] = {{"shopping", "list-shop"}, {"TASKS", "list-tasks"}, {"Groceries", ""}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        m_Recorder.Clear();
        auto* settings = new MicrosoftToDoSettings;
        settings->email = c_Email;
        settings->calendar = test.name;
        settings->suppressErrors = true;
        settings->backupPath = wxFileName::DirName(m_Dir.Path());
        CTestHandler handler("Work", "Microsoft To Do");
        CMicrosoftToDoThread thread(&handler, settings);
        ASSERT_EQ(thread.Initialize(nullptr, false), SOURCE_RESULT_OK);
        EXPECT_EQ(thread.GetMicrosoftToDo().id, test.found);
        const size_t reads = m_Fake.Requests().size();
        const uint32_t read = thread.ReadItems(nullptr, icaltime_null_time(), false);
        const auto messages = m_Recorder.Messages();
        if (*test.found)
        {
            EXPECT_EQ(read, SOURCE_RESULT_OK);
            EXPECT_TRUE(messages.empty());
            continue;
        }
        EXPECT_EQ(read, SOURCE_RESULT_FAILED);
        EXPECT_EQ(m_Fake.Requests().size(), reads);
        ASSERT_EQ(messages.size(), 1U);
        EXPECT_TRUE(messages[0].text.Contains("Unable to find the chosen calendar (Groceries).\n\nAvailable calendars "
                                              "are:\nTasks\nShopping\n"))
            << messages[0].text;
        // No change can go there either: the editor of a write and of a removal hears that it is
        // not written.
        icalcomponent* task = Todo("UID:" + std::string(c_Prefix.utf8_str()) + "AAMk9=\r\nSUMMARY:Eggs");
        EXPECT_EQ(thread.WriteItems(task, nullptr, true), SOURCE_RESULT_FAILED);
        EXPECT_EQ(thread.RemoveItems(task), SOURCE_RESULT_FAILED);
        icalcomponent_free(task);
        const std::pair<bool, wxString> notWritten(false, c_Prefix + "AAMk9=");
        EXPECT_EQ(CStoreModel::Reports(m_Recorder), (std::vector<std::pair<bool, wxString>>{notWritten, notWritten}));
        EXPECT_EQ(m_Fake.Requests().size(), reads);
    }
}

// A read asks for the tasks with their checklist items and without Graph's preference
// headers; each item becomes a sub-task of its task at 1000, 2000, and only tasks are counted.
TEST_F(CMicrosoftToDoSyncFixture, ChecklistItemsAreReadAsSubTasksOfTheirTask)
{
    ASSERT_NO_FATAL_FAILURE(StartWithTasks());
    const auto reads = m_Fake.Requests("GET", c_Tasks);
    ASSERT_EQ(reads.size(), 1U);
    EXPECT_EQ(reads[0].query, "$top=50&$skip=0&orderby=Start%2FDateTime%20desc"
                              "&$expand=Extensions($filter=Id%20eq%20'Net.Toskavelin'),checklistItems");
    EXPECT_EQ(reads[0].head.find("Prefer:"), std::string::npos) << reads[0].head;
    EXPECT_TRUE(m_Recorder.Logged("### Read 2 events from task list: Shopping"));
    ExpectInStep();

    const CJSONValue items = m_Fake.Task(c_Shop, m_Milk)["checklistItems"];
    const wxString milk = c_Prefix + m_Milk;
    for (size_t i = 0; i < 2; ++i)
    {
        const std::string sub = Store()[c_Prefix + items.Item(i)["id"].AsText()];
        EXPECT_EQ(Property(sub, "RELATED-TO"), milk);
        EXPECT_EQ(Property(sub, "X-TOSKAVELIN-TASK-POSITION"), i == 0 ? "1000" : "2000");
        EXPECT_NE(sub.find(i == 0 ? "STATUS:NEEDS-ACTION" : "STATUS:COMPLETED"), std::string::npos) << sub;
    }
    EXPECT_NE(Store()[milk].find("PRIORITY:1"), std::string::npos);
    EXPECT_EQ(Property(Store()[milk], "RELATED-TO"), "");
}

// New tasks and sub-tasks get the service's ids; a sub-task edited twice stays one item; a
// re-opened one is sent unchecked; a deleted one leaves its task, and one the service no longer
// has counts as deleted; an event handed to the list is refused and nothing of it is sent.
TEST_F(CMicrosoftToDoSyncFixture, UnderTheLoopTasksAndSubTasksReachTheService)
{
    ASSERT_NO_FATAL_FAILURE(StartWithTasks());
    const wxString milk = c_Prefix + m_Milk;

    // A new task and a sub-task of it, the sub-task first in one batch: the task goes first
    // and the sub-task under the id the task was given.
    Write({Todo("UID:local-s\r\nSUMMARY:Rye\r\nRELATED-TO:local-t\r\nX-TOSKAVELIN-TASK-POSITION:1000"),
           Todo("UID:local-t\r\nSUMMARY:Flour")},
          false, true);
    ASSERT_TRUE(Drive([&] { return Reports().size() == 2; }));
    EXPECT_EQ(Reports()[0], std::make_pair(true, wxString("local-t")));
    EXPECT_EQ(Reports()[1], std::make_pair(true, wxString("local-s")));
    const wxString flour = StoreUidOf("Flour");
    ASSERT_TRUE(flour.StartsWith(c_Prefix)) << flour;
    const std::string flourId(flour.Mid(c_Prefix.length()).utf8_str());
    EXPECT_FALSE(CJSONValue::Parse(m_Fake.Requests("POST", c_Tasks)[0].body).HasMember("id"));
    EXPECT_EQ(Items(flourId), std::vector<std::string>{"Rye:0"});
    const wxString rye = StoreUidOf("Rye");
    EXPECT_EQ(Property(Store()[rye], "RELATED-TO"), flour);
    EXPECT_EQ(Property(Store()[rye], "X-TOSKAVELIN-TASK-POSITION"), "1000");
    ExpectInStep();

    // A new sub-task of a task read from the service, then edited twice: one item, changed.
    Write({Todo("UID:local-2\r\nSUMMARY:Rice\r\nRELATED-TO:" + std::string(milk.utf8_str()))});
    ASSERT_TRUE(Drive([&] { return Reports().size() == 3; }));
    const wxString rice = StoreUidOf("Rice");
    ASSERT_TRUE(rice.StartsWith(c_Prefix)) << rice;
    // It went last in its task's checklist, where the next read puts it.
    EXPECT_EQ(Property(Store()[rice], "X-TOSKAVELIN-TASK-POSITION"), "3000");
    Write({Renamed(rice, "Rice milk")});
    ASSERT_TRUE(Drive([&] { return Reports().size() == 4; }));
    Write({Edited(StoreUidOf("Rice milk"), [](icalcomponent* c) { SetStatus(c, ICAL_STATUS_COMPLETED); })});
    ASSERT_TRUE(Drive([&] { return Reports().size() == 5; }));
    EXPECT_EQ(Items(m_Milk), (std::vector<std::string>{"Oat:0", "Soy:1", "Rice milk:1"}));
    EXPECT_EQ(m_Fake.Requests("POST", c_Tasks + "/" + m_Milk + "/checklistItems").size(), 1U);
    EXPECT_EQ(Property(Store()[StoreUidOf("Rice milk")], "X-TOSKAVELIN-TASK-POSITION"), "3000");
    ExpectInStep();

    // Re-opened: sent unchecked, not left out.
    const wxString soy = StoreUidOf("Soy");
    Write({Edited(soy, [](icalcomponent* c) { SetStatus(c, ICAL_STATUS_NEEDSACTION); })});
    ASSERT_TRUE(Drive([&] { return Reports().size() == 6; }));
    const std::string soyPath = c_Tasks + "/" + m_Milk + "/checklistItems/" + std::string(soy.Mid(15).utf8_str());
    const auto patches = m_Fake.Requests("PATCH", soyPath);
    ASSERT_EQ(patches.size(), 1U);
    EXPECT_EQ(CJSONValue::Parse(patches[0].body).Write(), R"({"displayName":"Soy","isChecked":false})");
    EXPECT_EQ(Items(m_Milk), (std::vector<std::string>{"Oat:0", "Soy:0", "Rice milk:1"}));

    // A changed task: its extension first, then the task, neither with a preference header.
    Write({Renamed(c_Prefix + m_Bread, "Brown bread")});
    ASSERT_TRUE(Drive([&] { return Reports().size() == 7; }));
    EXPECT_EQ(Sent(2), (std::vector<std::string>{"POST " + c_Tasks + "/" + m_Bread + "/extensions",
                                                  "PATCH " + c_Tasks + "/" + m_Bread}));
    for (const auto& request : m_Fake.Requests())
        EXPECT_EQ(request.head.find("Prefer:"), std::string::npos) << request.method << " " << request.path;
    ExpectInStep();

    // Deletes in one batch: a sub-task, and one the service no longer has, which counts as done.
    const wxString oat = StoreUidOf("Oat");
    const std::string oatPath = c_Tasks + "/" + m_Milk + "/checklistItems/" + std::string(oat.Mid(15).utf8_str());
    m_Fake.Fail("DELETE", soyPath,
                CFakeMicrosoft::ErrorReply(CFakeMicrosoft::Request(), 410, "ErrorItemNotFound", "Gone."));
    Write({Renamed(oat, "Oat"), Renamed(soy, "Soy")}, true, true);
    ASSERT_TRUE(Drive([&] { return Reports().size() == 9; }));
    EXPECT_EQ(Reports()[7], std::make_pair(true, oat));
    EXPECT_EQ(Reports()[8], std::make_pair(true, soy));
    EXPECT_EQ(m_Fake.Requests("DELETE", oatPath).size(), 1U);
    EXPECT_EQ(Items(m_Milk), (std::vector<std::string>{"Soy:0", "Rice milk:1"}));

    // An event is no task: refused, nothing of it sent, and the task after it still goes.
    const size_t posts = m_Fake.Requests("POST", c_Tasks).size();
    Write({CStoreModel::Touched(icalcomponent_new_from_string(
               "BEGIN:VEVENT\r\nUID:ev-1\r\nSUMMARY:Party\r\nDTSTART:20260307T100000Z\r\nEND:VEVENT\r\n")),
           Todo("UID:local-3\r\nSUMMARY:Eggs")},
          false, true);
    ASSERT_TRUE(Drive([&] { return Reports().size() == 10; }));
    EXPECT_EQ(Reports()[9], std::make_pair(true, wxString("local-3")));
    const auto sent = m_Fake.Requests("POST", c_Tasks);
    ASSERT_EQ(sent.size(), posts + 1);
    EXPECT_NE(sent.back().body.find("Eggs"), std::string::npos);
    for (const auto& request : m_Fake.Requests())
        EXPECT_EQ(request.body.find("Party"), std::string::npos);
    EXPECT_TRUE(m_Recorder.Messages().empty()) << m_Recorder.Messages()[0].text;
}

// Tasks and sub-tasks handed over in one batch, the connection lost at one of them (Graph
// answers its request 503 once): the next try sends that one and those after it, tasks still
// first, and nothing that went before; the service holds each once and each editor hears once
// that it is written.
TEST_F(CMicrosoftToDoSyncFixture, ABatchCutByALostConnectionSendsOnlyWhatHadNotGone)
{
    ASSERT_NO_FATAL_FAILURE(StartWithTasks());
    const std::string milk = std::string(c_Prefix.utf8_str()) + m_Milk;
    typedef std::vector<std::pair<bool, std::string>> Told;
    const struct
    {
        const char* lost;   // the item whose request finds no connection
        Told told;          // (written, UID's letter) in order
        std::vector<std::string> sent;   // the writes sent, by the item they carry
    } cases[] = {
        {"Eggs",
         {{true, "t"}, {false, "e"}, {true, "e"}, {true, "s"}, {true, "o"}},
         {"POST Flour", "POST Eggs", "POST Eggs", "POST Rye", "POST Oat milk"}},
        {"Oat milk",
         {{true, "t"}, {true, "e"}, {true, "s"}, {false, "o"}, {true, "o"}},
         {"POST Flour", "POST Eggs", "POST Rye", "POST Oat milk", "POST Oat milk"}},
    };
    int n = 0;
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.lost);
        const std::string batch = std::to_string(++n);
        auto once = std::make_shared<std::atomic<bool>>(true);
        const std::string lost = "\"" + std::string(test.lost) + " " + batch + "\"";
        m_Fake.AddRoute(c_Tasks, [once, lost](const CFakeMicrosoft::Request& request, const std::string&,
                                              CFakeMicrosoft::Reply& reply) {
            if (request.method != "POST" || request.body.find(lost) == std::string::npos || !once->exchange(false))
                return false;
            reply = CScriptedHttpServer::Answer(503, R"({"error":{"code":"ServiceUnavailable"}})");
            return true;
        });
        ClearRecorder();
        const size_t before = m_Fake.Requests().size();
        const auto uid = [&](const char* letter) { return "local-" + std::string(letter) + batch; };
        const auto line = [&](const char* letter, const char* summary) {
            return "UID:" + uid(letter) + "\r\nSUMMARY:" + summary + " " + batch;
        };
        // In the order handed over: a sub-task of a new task, the task, another task, a
        // sub-task of a task on the service.
        Write({Todo(line("s", "Rye") + "\r\nRELATED-TO:" + uid("t")), Todo(line("t", "Flour")),
               Todo(line("e", "Eggs")), Todo(line("o", "Oat milk") + "\r\nRELATED-TO:" + milk)},
              false, true);
        ASSERT_TRUE(Drive([&] {
            std::map<wxString, bool> written;
            for (const auto& report : Reports())
                written[report.second] = report.first;
            const auto statuses = TrayStatusCodes(m_Recorder);
            return written.size() == 4 &&
                   std::all_of(written.begin(), written.end(), [](const auto& w) { return w.second; }) &&
                   !statuses.empty() && statuses.back() == 0;
        }));
        std::vector<std::pair<bool, wxString>> told;
        for (const auto& report : test.told)
            told.emplace_back(report.first, uid(report.second.c_str()));
        EXPECT_EQ(Reports(), told);
        std::vector<std::string> sent;
        const auto requests = m_Fake.Requests();
        for (size_t i = before; i < requests.size(); ++i)
            if (requests[i].method != "GET")
            {
                const CJSONValue body = CJSONValue::Parse(requests[i].body);
                const wxString name = body.HasMember("title") ? body["title"].AsText() : body["displayName"].AsText();
                sent.push_back(requests[i].method + " " +
                               (name.EndsWith(" " + batch) ? std::string(name.BeforeLast(' ').utf8_str())
                                                            : CFakeGoogle::Decode(requests[i].path)));
            }
        EXPECT_EQ(sent, test.sent);
        std::map<wxString, int> held;
        for (const auto& entry : ServiceSummaries())
            ++held[entry.second];
        for (const char* summary : {"Flour", "Eggs", "Rye", "Oat milk"})
            EXPECT_EQ(held[wxString(summary) + " " + batch], 1) << summary;
        ASSERT_TRUE(Poll());
        ExpectInStep();
    }
    EXPECT_TRUE(m_Recorder.Messages().empty()) << m_Recorder.Messages()[0].text;
}

// A checklist request the service refuses is reported as not written and told to the user; a
// sub-task whose task is on no service is refused with a log line and nothing is sent for it.
TEST_F(CMicrosoftToDoSyncFixture, ARefusedSubTaskIsReportedNotWritten)
{
    ASSERT_NO_FATAL_FAILURE(StartWithTasks());
    const std::string milk = std::string(c_Prefix.utf8_str()) + m_Milk;
    const std::string items = c_Tasks + "/" + m_Milk + "/checklistItems";
    m_Fake.Fail("POST", items,
                CFakeMicrosoft::ErrorReply(CFakeMicrosoft::Request(), 400, "invalidRequest", "Invalid request."));
    Write({Todo("UID:local-r\r\nSUMMARY:Rice\r\nRELATED-TO:" + milk)});
    ASSERT_TRUE(Drive([&] { return Reports().size() == 1; }));
    EXPECT_EQ(Reports()[0], std::make_pair(false, wxString("local-r")));
    const auto messages = m_Recorder.Messages();
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_TRUE(messages[0].text.Contains("Unable to upload the event: Rice")) << messages[0].text;
    EXPECT_TRUE(messages[0].text.Contains("Invalid request.")) << messages[0].text;
    EXPECT_EQ(Items(m_Milk), (std::vector<std::string>{"Oat:0", "Soy:1"}));

    const size_t requests = m_Fake.Requests().size();
    Write({Todo("UID:local-o\r\nSUMMARY:Orphan\r\nRELATED-TO:local-none")});
    ASSERT_TRUE(Drive([&] { return Reports().size() == 2; }));
    EXPECT_EQ(Reports()[1], std::make_pair(false, wxString("local-o")));
    EXPECT_TRUE(m_Recorder.Logged("The sub-task cannot be uploaded before its task is on the server: local-o"));
    EXPECT_EQ(m_Fake.Requests().size(), requests);
}

// A task deleted here: its checklist items went with it on the service, and they leave the
// store and the offline copy with it, without a whole read.
TEST_F(CMicrosoftToDoSyncFixture, ADeletedTaskTakesItsSubTasksAlong)
{
    ASSERT_NO_FATAL_FAILURE(StartWithTasks());
    Write({Renamed(c_Prefix + m_Milk, "Milk")}, true);
    ASSERT_TRUE(Drive([&] { return Reports().size() == 1; }));
    EXPECT_EQ(Reports()[0], std::make_pair(true, c_Prefix + m_Milk));
    EXPECT_TRUE(m_Fake.Task(c_Shop, m_Milk).IsNull());
    // A poll keeps what it does not list, so only the delete can have taken them out.
    ASSERT_TRUE(Poll());
    EXPECT_EQ(StoreSummaries(), (Summaries{{c_Prefix + m_Bread, "Bread"}}));
    ExpectInStep();
}

// A new task the service refused, with a sub-task saved under it, is deleted here: nothing was
// made on the service, so the removal holds at once. Its editor hears that it went, and the
// sub-task leaves the store and the offline copy with it instead of waiting there for a task
// that will never come.
TEST_F(CMicrosoftToDoSyncFixture, ADeletedTaskNeverMadeOnTheServiceIsDoneAndTakesItsSubTasksAlong)
{
    ASSERT_NO_FATAL_FAILURE(StartWithTasks());
    const size_t requests = m_Fake.Requests().size();
    m_Fake.Fail("POST", c_Tasks, CScriptedHttpServer::Answer(400, R"({"error":{"code":"invalidRequest"}})"));
    Write({Todo("UID:local-y\r\nSUMMARY:Yeast"), Todo("UID:local-d\r\nSUMMARY:Dry\r\nRELATED-TO:local-y")}, false,
          true);
    ASSERT_TRUE(Drive([&] { return Reports().size() == 2; }));
    const size_t shown = m_Recorder.Messages().size();
    Write({Todo("UID:local-y\r\nSUMMARY:Yeast")}, true);
    ASSERT_TRUE(Drive([&] { return Reports().size() == 3; }));
    EXPECT_EQ(Reports()[2], std::make_pair(true, wxString("local-y")));
    EXPECT_EQ(m_Fake.Requests().size(), requests + 1);
    EXPECT_EQ(m_Recorder.Messages().size(), shown);
    ASSERT_TRUE(Poll());
    ExpectInStep();
}

// A new task, or a sub-task of a task on the service, whose POST Graph carried out without the
// reply coming back, removed here before it went again (the removal takes the waiting change's
// place): Graph is asked what the POST made, and that is deleted, so the next read does not
// bring back what the user removed.
TEST_F(CMicrosoftToDoSyncFixture, ARemovedItemWhosePostWentUnansweredIsDeletedWhereGraphMadeIt)
{
    m_Deployment.Services().SetStallSeconds(1);
    ASSERT_NO_FATAL_FAILURE(StartWithTasks());
    const Summaries before = ServiceSummaries();
    for (const bool subTask : {false, true})
    {
        SCOPED_TRACE(subTask ? "a sub-task" : "a task");
        const std::string path = subTask ? c_Tasks + "/" + m_Bread + "/checklistItems" : c_Tasks;
        const std::string lines = subTask ? "UID:local-r\r\nSUMMARY:Rye\r\nRELATED-TO:" +
                                                std::string(c_Prefix.utf8_str()) + m_Bread
                                          : "UID:local-y\r\nSUMMARY:Yeast";
        const wxString uid = subTask ? "local-r" : "local-y";
        const size_t posts = m_Fake.Requests("POST", path).size();
        const size_t passes = TrayStatusCodes(m_Recorder).size();
        m_Fake.LoseReply("POST", path, CScriptedHttpServer::Stall());
        Write({Todo(lines)});
        // The pass is over, and the change waits for the next.
        ASSERT_TRUE(Drive([&] {
            const auto statuses = TrayStatusCodes(m_Recorder);
            return statuses.size() > passes && statuses.back() == 1;
        }));
        ASSERT_EQ(m_Fake.Requests("POST", path).size(), posts + 1);
        ASSERT_NE(ServiceSummaries(), before);
        Write({Todo(lines)}, true);
        ASSERT_TRUE(DriveUntilWritten(uid));
        EXPECT_EQ(m_Fake.Requests("POST", path).size(), posts + 1);
        EXPECT_EQ(ServiceSummaries(), before);
        ASSERT_TRUE(Poll());
        ExpectInStep();
    }
}

TEST_F(CMicrosoftToDoSyncFixture, ASubTaskSavedWithItsNewTaskReachesItAfterARestart)
{
    SubTaskReachesItsNewTaskAfterARestart(false);
}

TEST_F(CMicrosoftToDoSyncFixture, ASubTaskSavedWhileItsNewTaskWentReachesItAfterARestart)
{
    SubTaskReachesItsNewTaskAfterARestart(true);
}

TEST_F(CMicrosoftToDoSyncFixture, ASubTaskSavedWhileItsNewTaskWentReachesItAfterARestartWithoutACopy)
{
    SubTaskReachesItsNewTaskAfterARestart(true, false);
}

// The service changed a checklist item since it was read: the change is refused with a
// conflict, the user is told, the service's item is taken into the store and the offline copy
// as a sub-task of its task at its place, and nothing is sent again.
TEST_F(CMicrosoftToDoSyncFixture, AConflictOnAChecklistItemTakesTheServicesItem)
{
    ASSERT_NO_FATAL_FAILURE(StartWithTasks());
    const wxString soy = StoreUidOf("Soy");
    const std::string soyPath = c_Tasks + "/" + m_Milk + "/checklistItems/" + std::string(soy.Mid(15).utf8_str());
    icalcomponent* older = Renamed(soy, "Soy here");
    CJSONValue items = m_Fake.Task(c_Shop, m_Milk)["checklistItems"];
    CJSONValue changed = items.Item(1);
    changed.SetMember("displayName", "Soy at Microsoft");
    CJSONValue list = CJSONValue::NewArray();
    list.Append(items.Item(0));
    list.Append(changed);
    CJSONValue members = CJSONValue::NewObject();
    members.SetMember("checklistItems", list);
    m_Fake.ChangeTask(c_Shop, m_Milk, members);
    m_Fake.Fail("PATCH", soyPath,
                CFakeMicrosoft::ErrorReply(CFakeMicrosoft::Request(), 409, "ErrorIrresolvableConflict",
                                           "The change key does not match."));
    Write({older});
    ASSERT_TRUE(Drive([&] { return Reports().size() == 1; }));
    EXPECT_EQ(Reports()[0], std::make_pair(false, soy));
    const auto messages = m_Recorder.Messages();
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_TRUE(messages[0].text.Contains("due to a conflict")) << messages[0].text;
    EXPECT_TRUE(m_Recorder.Logged("Updated the conflicted item from MicrosoftToDo."));
    const std::string taken = Store()[soy];
    EXPECT_NE(taken.find("SUMMARY:Soy at Microsoft"), std::string::npos) << taken;
    EXPECT_EQ(Property(taken, "RELATED-TO"), c_Prefix + m_Milk);
    EXPECT_EQ(Property(taken, "X-TOSKAVELIN-TASK-POSITION"), "2000");
    ExpectInStep();
    ASSERT_TRUE(Pass(ASYNC_OPERATION_TYPE_READ));
    ASSERT_TRUE(Poll());
    EXPECT_EQ(m_Fake.Requests("PATCH", soyPath).size(), 1U);
    EXPECT_EQ(Items(m_Milk), (std::vector<std::string>{"Oat:0", "Soy at Microsoft:1"}));
    ExpectInStep();
}

// Microsoft answers 503 for a while, to a read of the list and to a new checklist item: the
// tray shows the list offline and the store keeps it, the sub-task waits queued until Microsoft
// serves again, then it arrives as one item.
TEST_F(CMicrosoftToDoSyncFixture, UnderTheLoopAServiceAnswering5xxShowsOfflineAndKeepsTheSubTask)
{
    ASSERT_NO_FATAL_FAILURE(StartWithTasks());
    ExpectInStep();
    const Summaries before = ServiceSummaries();
    const CFakeMicrosoft::Reply unavailable =
        CScriptedHttpServer::Answer(503, R"({"error":{"code":"ServiceUnavailable"}})");

    m_Fake.Fail("GET", c_Tasks, unavailable, 2);
    const size_t reads = m_Fake.Requests("GET", c_Tasks).size();
    size_t passes = TrayStatusCodes(m_Recorder).size();
    m_Handler->CreateOperation(true, ASYNC_OPERATION_TYPE_READ, CIcalComponentArray());
    ASSERT_TRUE(Drive([&] {
        return TrayStatusCodes(m_Recorder).size() > passes && TrayStatusCodes(m_Recorder).back() != 2;
    }));
    EXPECT_EQ(TrayStatusCodes(m_Recorder).back(), 1);
    EXPECT_EQ(StoreSummaries(), before);
    ASSERT_TRUE(Drive([&] {
        return m_Fake.Requests("GET", c_Tasks).size() == reads + 3 && TrayStatusCodes(m_Recorder).back() == 0;
    }));
    ExpectInStep();

    const std::string items = c_Tasks + "/" + m_Milk + "/checklistItems";
    m_Fake.Fail("POST", items, unavailable, 2);
    passes = TrayStatusCodes(m_Recorder).size();
    Write({Todo("UID:local-s\r\nSUMMARY:Rice\r\nRELATED-TO:" + std::string((c_Prefix + m_Milk).utf8_str()))});
    ASSERT_TRUE(Drive([&] {
        return TrayStatusCodes(m_Recorder).size() > passes && TrayStatusCodes(m_Recorder).back() != 2;
    }));
    EXPECT_EQ(TrayStatusCodes(m_Recorder).back(), 1);
    EXPECT_EQ(m_Handler->GetOperationCount(true), 1);
    EXPECT_TRUE(OfflineSummaries().count("local-s"));
    ASSERT_TRUE(Drive([&] {
        return !Reports().empty() && Reports().back().first && TrayStatusCodes(m_Recorder).back() == 0;
    }));
    EXPECT_EQ(m_Fake.Requests("POST", items).size(), 3U);
    EXPECT_EQ(Items(m_Milk), (std::vector<std::string>{"Oat:0", "Soy:1", "Rice:0"}));
    ASSERT_TRUE(Poll());
    ExpectInStep();
    EXPECT_TRUE(m_Recorder.Messages().empty()) << m_Recorder.Messages()[0].text;
}

TEST_F(CMicrosoftToDoSyncFixture, UnderTheLoopWithTheServiceAwayTheCopyStaysShownAndTheEditsFollowLater)
{
    ASSERT_NO_FATAL_FAILURE(StartWithTasks());
    ExpectInStep();
    const Summaries before = ServiceSummaries();
    const size_t requests = m_Fake.Requests().size();

    // The program starts again while the service cannot be reached: the copy shows the list.
    ASSERT_TRUE(m_Fake.Stop());
    ASSERT_NO_FATAL_FAILURE(StartAgainAndRead());
    EXPECT_EQ(TrayStatusCodes(m_Recorder).back(), 1);
    EXPECT_EQ(StoreSummaries(), before);

    // Meanwhile: a task renamed, a new sub-task of it saved twice, a checked item re-opened, a
    // task removed.
    const std::string bread = std::string(c_Prefix.utf8_str()) + m_Bread;
    const wxString soy = StoreUidOf("Soy");
    Write({Renamed(c_Prefix + m_Bread, "Brown bread"), Todo("UID:local-s\r\nSUMMARY:Rye\r\nRELATED-TO:" + bread),
           Todo("UID:local-s\r\nSUMMARY:Rye flour\r\nRELATED-TO:" + bread),
           Edited(soy, [](icalcomponent* c) { SetStatus(c, ICAL_STATUS_NEEDSACTION); })});
    Write({Renamed(c_Prefix + m_Milk, "Milk")}, true);
    ASSERT_TRUE(Drive([&] {
        return OfflineSummaries().count("local-s") && !OfflineSummaries().count(c_Prefix + m_Milk);
    }));
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(m_Fake.Requests().size(), requests);

    // Back: each change reaches the service once, and a read brings the store in step.
    ASSERT_TRUE(m_Fake.Start());
    ASSERT_TRUE(Drive([&] { return Reports().size() == 4; }));
    for (const auto& report : Reports())
        EXPECT_TRUE(report.first) << report.second;
    ASSERT_TRUE(StoreRead());
    EXPECT_EQ(Items(m_Bread), std::vector<std::string>{"Rye flour:0"});
    EXPECT_EQ(m_Fake.Requests("DELETE", c_Tasks + "/" + m_Milk).size(), 1U);
    EXPECT_EQ(m_Fake.Task(c_Shop, m_Bread)["title"].AsText(), "Brown bread");
    EXPECT_TRUE(m_Fake.Task(c_Shop, m_Milk).IsNull());
    ExpectInStep();
    EXPECT_TRUE(m_Recorder.Messages().empty()) << m_Recorder.Messages()[0].text;
}

// A sub-task saved again while its first upload is still on its way: the second save changes
// the item the first one made.
TEST_F(CMicrosoftToDoSyncFixture, ASubTaskSavedAgainBeforeTheReplyStaysOneItem)
{
    ASSERT_NO_FATAL_FAILURE(StartWithTasks());
    const std::string items = c_Tasks + "/" + m_Milk + "/checklistItems";
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    m_Fake.AddRoute(items, [released](const CFakeMicrosoft::Request& request, const std::string&,
                                      CFakeMicrosoft::Reply&) {
        if (request.method == "POST")
            released.wait_for(std::chrono::seconds(20));
        return false;
    });
    const std::string milk = std::string(c_Prefix.utf8_str()) + m_Milk;
    Write({Todo("UID:local-s\r\nSUMMARY:Rice\r\nRELATED-TO:" + milk)});
    ASSERT_TRUE(Drive([&] { return m_Fake.Requests("POST", items).size() == 1; }));
    Write({Todo("UID:local-s\r\nSUMMARY:Rice milk\r\nRELATED-TO:" + milk)});
    release.set_value();
    ASSERT_TRUE(Drive([&] { return Reports().size() == 2; }));
    EXPECT_EQ(Reports()[0], std::make_pair(true, wxString("local-s")));
    EXPECT_EQ(Reports()[1], std::make_pair(true, wxString("local-s")));
    EXPECT_EQ(Items(m_Milk), (std::vector<std::string>{"Oat:0", "Soy:1", "Rice milk:0"}));
    EXPECT_EQ(m_Fake.Requests("POST", items).size(), 1U);
    // The copy kept the second save under the item's service UID: nothing is missed there.
    EXPECT_FALSE(m_Recorder.Logged("Unable to find component")) << m_Recorder.LogText();
    // The offline copy took the second save before it went, so no local copy of it waits there
    // to be sent again by the next read's merge.
    ASSERT_TRUE(Poll());
    const wxString rice = StoreUidOf("Rice milk");
    EXPECT_EQ(m_Fake.Requests("PATCH", items + "/" + std::string(rice.Mid(15).utf8_str())).size(), 1U);
    ExpectInStep();
}

// A new task saved again while the service was still making it, the second save not sent
// before the program ended: one task, with the second save's content, after the next start,
// whether the change waited in the offline copy or, without one, in the file of unsent changes.
icalcomponent* NewFlour(const char* summary)
{
    return Todo("UID:local-t\r\nSUMMARY:" + std::string(summary));
}

TEST_F(CMicrosoftToDoSyncFixture, ANewTaskSavedAgainWhileItWentIsOneTaskAfterARestart)
{
    SavedAgainWhileMadeIsOneItemAfterARestart(NewFlour, true);
}

TEST_F(CMicrosoftToDoSyncFixture, ANewTaskSavedAgainWhileItWentIsOneTaskAfterARestartWithoutACopy)
{
    SavedAgainWhileMadeIsOneItemAfterARestart(NewFlour, false);
}

// The program ends while a new task's POST waits for Graph's reply: after the next start the
// service holds the task once, whether it had made it or not (To Do takes no transaction id: the
// list is looked at before the task goes again), with or without an offline copy.
TEST_F(CMicrosoftToDoSyncFixture, ANewTaskWhoseReplyAQuitCutOffIsOneTaskAfterTheNextStart)
{
    const struct
    {
        bool keepCopy, made, heldThroughQuit;
    } cases[] = {{false, false, false}, {true, false, false}, {false, true, true},
                 {true, true, true},    {false, true, false}, {true, true, false}};
    int n = 0;
    for (const auto& test : cases)
    {
        SCOPED_TRACE(std::to_string(++n));
        ASSERT_NO_FATAL_FAILURE(QuitCutTheReplyIsOneItemAfterTheNextStart(
            [](const std::string& uid, const std::string& summary) {
                return Todo("UID:" + uid + "\r\nSUMMARY:" + summary);
            },
            "Quit " + std::to_string(n), test.keepCopy, test.made, test.heldThroughQuit));
    }
}

// A new task's or sub-task's POST whose reply never reaches the program (the connection dropped
// or stalled, Graph's gateway answered 504, or a 201 came without the item), whether Graph had
// made it or not: the change is kept and sent again, and the list (or the task's checklist) then
// holds it once, beside an older one of the same name that must not be taken for it. Nobody is
// shown a failure, and the editor hears at last that it is written.
// GetParam: a sub-task of a task on the service, else a task.
class CMicrosoftToDoLostReplyFixture : public CMicrosoftToDoSyncFixture, public ::testing::WithParamInterface<bool>
{
};

TEST_P(CMicrosoftToDoLostReplyFixture, ANewItemWhoseReplyIsLostIsSentAgainAndMadeOnce)
{
    const bool subTask = GetParam();
    m_Deployment.Services().SetStallSeconds(1);
    const struct
    {
        const char* kind;
        CFakeMicrosoft::Reply reply;
    } kinds[] = {{"dropped", CScriptedHttpServer::Drop()},
                 {"stalled", CScriptedHttpServer::Stall()},
                 {"504", CScriptedHttpServer::Answer(504, R"({"error":{"code":"GatewayTimeout"}})")},
                 {"201 without the item",
                  CScriptedHttpServer::Answer(201, "{}", "Content-Type: application/json\r\n")}};
    int n = 0;
    for (const auto& kind : kinds)
        for (const bool made : {true, false})
        {
            const std::string title = "Yeast " + std::to_string(++n);
            SCOPED_TRACE(std::string(kind.kind) + (made ? ", made" : ", not made"));
            const std::string task = m_Fake.AddTask(c_Shop, Json(R"({"title":")" + title + R"("})"));
            // The older one of the same name: a task, or a checklist item of the task.
            const std::string older = R"("createdDateTime":"2000-01-01T00:00:00.000Z")";
            m_Fake.ChangeTask(c_Shop, task,
                              Json(subTask ? R"({"checklistItems":[{"id":"CL-old-)" + std::to_string(n) +
                                                 R"(","displayName":")" + title + R"(","isChecked":false,)" + older +
                                                 "}]}"
                                           : "{" + older + "}"));
            ASSERT_NO_FATAL_FAILURE(StartAgainAndRead());
            const std::string path = subTask ? c_Tasks + "/" + task + "/checklistItems" : c_Tasks;
            if (made)
                m_Fake.LoseReply("POST", path, kind.reply);
            else
                m_Fake.Fail("POST", path, kind.reply);
            const wxString uid = wxString::Format("local-%d", n);
            Write({Todo("UID:" + std::string(uid.utf8_str()) + "\r\nSUMMARY:" + title +
                        (subTask ? "\r\nRELATED-TO:" + std::string(c_Prefix.utf8_str()) + task : ""))});
            if (!DriveUntilWritten(uid))
                continue;
            ASSERT_TRUE(Poll());
            const std::vector<std::string> items = Items(task);
            const auto tasks = m_Fake.Tasks(c_Shop);
            if (subTask)
                EXPECT_EQ(items, (std::vector<std::string>{title + ":0", title + ":0"}));
            else
                EXPECT_EQ(std::count_if(tasks.begin(), tasks.end(),
                                        [&](const CJSONValue& each) { return each["title"].AsText() == title; }),
                          2);
            ExpectInStep();
            EXPECT_TRUE(m_Recorder.Messages().empty()) << m_Recorder.Messages()[0].text;
        }
}

INSTANTIATE_TEST_SUITE_P(TaskOrSubTask, CMicrosoftToDoLostReplyFixture, ::testing::Bool());

// A sub-task's POST goes unanswered (504) and its task is gone from the service before the
// sub-task goes again: asked for the task, the service answers 404, which waiting would not
// change. The sub-task goes once more and is refused, the user and its editor are told, and the
// queue moves on: a task saved after it reaches the service.
TEST_F(CMicrosoftToDoSyncFixture, AnUnansweredSubTaskOfATaskGoneMeanwhileDoesNotHoldTheQueue)
{
    ASSERT_NO_FATAL_FAILURE(StartWithTasks());
    const std::string items = c_Tasks + "/" + m_Bread + "/checklistItems";
    const std::string gone = R"({"error":{"code":"ErrorItemNotFound"}})";
    m_Fake.Fail("POST", items, CScriptedHttpServer::Answer(504, R"({"error":{"code":"GatewayTimeout"}})"));
    m_Fake.Fail("POST", items, CScriptedHttpServer::Answer(404, gone));
    m_Fake.Fail("GET", c_Tasks + "/" + m_Bread, CScriptedHttpServer::Answer(404, gone), 1000);
    Write({Todo("UID:local-w\r\nSUMMARY:Wholemeal\r\nRELATED-TO:" + std::string(c_Prefix.utf8_str()) + m_Bread)});
    Write({Todo("UID:local-h\r\nSUMMARY:Honey")});
    ASSERT_TRUE(DriveUntilWritten("local-h"));
    EXPECT_EQ(m_Fake.Requests("GET", c_Tasks + "/" + m_Bread).size(), 1U);
    EXPECT_EQ(m_Fake.Requests("POST", items).size(), 2U);
    const auto reports = Reports();
    EXPECT_EQ(std::count(reports.begin(), reports.end(), std::make_pair(false, wxString("local-w"))), 2);
    EXPECT_EQ(std::count(reports.begin(), reports.end(), std::make_pair(true, wxString("local-w"))), 0);
    ASSERT_EQ(m_Recorder.Messages().size(), 1U);
    EXPECT_TRUE(m_Recorder.Messages()[0].text.Contains("Unable to upload the event: Wholemeal"))
        << m_Recorder.Messages()[0].text;
}

// A new task, and then a sub-task of it, saved while Graph holds every new task's POST
// unanswered until the program has ended: after the next start the service holds the task
// once with the sub-task under it, whether they waited in the offline copy or, without one, in
// the file of unsent changes.
TEST_F(CMicrosoftToDoSyncFixture, ASubTaskOfANewTaskAQuitCutOffReachesItAfterTheNextStart)
{
    for (const bool keepCopy : {false, true})
    {
        SCOPED_TRACE(keepCopy ? "a copy" : "no copy");
        const std::string n = keepCopy ? "2" : "1";
        m_Config->Write("Microsoft To Do/Work/KeepOfflineCopy", keepCopy);
        ASSERT_NO_FATAL_FAILURE(StartAgainAndRead());
        auto held = std::make_shared<std::atomic<bool>>(true);
        m_Fake.AddRoute(c_Tasks, [held](const CFakeMicrosoft::Request& request, const std::string& path,
                                        CFakeMicrosoft::Reply& reply) {
            if (request.method != "POST" || path != c_Tasks || !held->load())
                return false;
            reply = CScriptedHttpServer::Stall();
            return true;
        });
        const size_t posts = m_Fake.Requests("POST", c_Tasks).size();
        Write({Todo("UID:local-t" + n + "\r\nSUMMARY:Flour " + n)});
        ASSERT_TRUE(Drive([&] { return m_Fake.Requests("POST", c_Tasks).size() == posts + 1; }));
        Write({Todo("UID:local-s" + n + "\r\nSUMMARY:Rye " + n + "\r\nRELATED-TO:local-t" + n)});
        m_Handler.reset();
        held->store(false);

        ASSERT_NO_FATAL_FAILURE(StartAgainAndRead());
        ASSERT_TRUE(Drive([&] { return m_Handler->GetOperationCount(true) == 0; }));
        ASSERT_TRUE(Poll());
        const wxString flour = StoreUidOf("Flour " + n);
        ASSERT_TRUE(flour.StartsWith(c_Prefix)) << flour;
        EXPECT_EQ(Items(std::string(flour.Mid(c_Prefix.length()).utf8_str())),
                  std::vector<std::string>{"Rye " + n + ":0"});
        EXPECT_EQ(m_Fake.Tasks(c_Shop).size(), keepCopy ? 2U : 1U);
        if (keepCopy)
            ExpectInStep();
        else
            EXPECT_EQ(StoreSummaries(), ServiceSummaries());
        EXPECT_FALSE(m_Recorder.Logged("The sub-task cannot be uploaded before its task is on the server"));
    }
}

// With the debug log on, a refused token gets one renewal and the read goes on; every page is
// dumped into the backup folder, and neither the log nor the dump holds a token or code.
TEST_F(CMicrosoftToDoSyncFixture, TheDebugLogAndTheDumpHoldNoTokenOrCode)
{
    CLogCapture capture(0x1F);
    ASSERT_NO_FATAL_FAILURE(StartWithTasks());
    m_Fake.ExpireAccessToken();
    m_Fake.AddTask(c_Shop, Json(R"({"title":"Tea"})"));
    ASSERT_TRUE(StoreRead());
    EXPECT_EQ(StoreSummaries().size(), 5U);
    ASSERT_NO_FATAL_FAILURE(ExpectDumpedAndNothingSecretLogged(capture, "MicrosoftToDoDump.json", R"("title":"Tea")"));
}
}   // namespace

// The token is refused while a batch of two new tasks goes, and so is every sign-in for three
// tries: the editor of each task, also of the one never tried, hears once that it is not
// written yet; once a sign-in works both arrive, each once.
TEST_F(CMicrosoftToDoSyncFixture, ABatchStoppedByARefusedSignInTellsEachOfItsTasksOnce)
{
    ASSERT_NO_FATAL_FAILURE(StartWithTasks());
    ClearRecorder();
    m_Fake.ExpireAccessToken();
    m_Fake.Fail("POST", CFakeMicrosoft::c_TokenPath,
                CScriptedHttpServer::Answer(401, R"({"error":"invalid_client"})", "Content-Type: application/json\r\n"),
                1000);
    const size_t tokens = m_Fake.Requests("POST", CFakeMicrosoft::c_TokenPath).size();
    Write({Todo("UID:local-1\r\nSUMMARY:Flour"), Todo("UID:local-2\r\nSUMMARY:Eggs")}, false, true);
    const auto toldOfItems = [&] {
        std::vector<std::pair<bool, wxString>> told;
        for (const auto& report : Reports())
            if (!report.second.IsEmpty())
                told.push_back(report);
        std::sort(told.begin(), told.end());
        return told;
    };
    const std::vector<std::pair<bool, wxString>> notYet = {{false, "local-1"}, {false, "local-2"}};
    for (const size_t tries : {1, 3})
    {
        SCOPED_TRACE(tries);
        ASSERT_TRUE(Drive([&] {
            const auto statuses = TrayStatusCodes(m_Recorder);
            return m_Fake.Requests("POST", CFakeMicrosoft::c_TokenPath).size() >= tokens + tries && !statuses.empty() &&
                   statuses.back() == 1;
        }));
        EXPECT_EQ(toldOfItems(), notYet);
    }

    m_Fake.ClearFaults();
    ASSERT_TRUE(Drive([&] { return toldOfItems().size() == 4; })) << ::testing::PrintToString(Reports());
    EXPECT_EQ(toldOfItems(), (std::vector<std::pair<bool, wxString>>{
                                 {false, "local-1"}, {false, "local-2"}, {true, "local-1"}, {true, "local-2"}}));
    std::map<wxString, int> held;
    for (const auto& entry : ServiceSummaries())
        ++held[entry.second];
    EXPECT_EQ(held["Flour"], 1);
    EXPECT_EQ(held["Eggs"], 1);
    ASSERT_TRUE(Poll());
    ExpectInStep();
}

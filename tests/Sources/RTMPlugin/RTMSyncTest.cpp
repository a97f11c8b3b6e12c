// A Remember The Milk list kept in step with the fake service under the real sync loop: reads
// send the parameters they should, a new task makes its calls and takes the service's id, a
// change sends only its field's calls, completion and deletion reach the service, and after
// each step the service, the store and the offline copy hold the same. Refusals fail and lose
// nothing; without a token or the deployment's key nothing is sent and what was queued waits;
// a list the service will not name is never replaced by all lists; with the service
// away the list stays and the edits arrive later; a quit ends a stalled call; the debug log
// holds no key, secret, token, frob or signature.
#include <algorithm>
#include <chrono>
#include <functional>
#include <utility>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filename.h>

#include "Application/Core/Clock.h"
#include "FakeRememberTheMilk.h"
#include "LogCapture.h"
#include "LoopDriver.h"
#include "Plugins/RTMPlugin/RTMAPI.h"
#include "Plugins/RTMPlugin/RTMConvert.h"
#include "Plugins/RTMPlugin/RTMHandler.h"
#include "Plugins/RTMPlugin/RTMThread.h"
#include "RTMTestKit.h"
#include "SourceApiRecorder.h"
#include "SourceLoopFixture.h"
#include "TempDir.h"
#include "TestClock.h"

namespace
{
const char* const c_Service = "Remember The Milk";

// A task as the three sides are compared: its name, whether it is completed, its priority.
struct Seen
{
    std::string name;
    bool completed = false;
    std::string priority;
    bool operator==(const Seen& other) const
    {
        return name == other.name && completed == other.completed && priority == other.priority;
    }
};
typedef std::map<wxString, Seen> Tasks;   // by UID

// A new task (its UID, name and more content lines) and the call after its addition that a test
// makes fail; startAgain: the program starts again before the change is tried once more.
struct NewTaskCall
{
    const char* call;
    const char* uid;
    const char* name;
    const char* more;
    bool startAgain = false;
};

std::ostream& operator<<(std::ostream& out, const Tasks& tasks)
{
    for (const auto& entry : tasks)
        out << "\n  " << entry.first.utf8_str() << ": " << entry.second.name << (entry.second.completed ? " (done)" : "") << " "
            << entry.second.priority;
    return out;
}

Seen SeenOf(icalcomponent* task)
{
    Seen seen;
    seen.name = icalcomponent_get_summary(task) ? icalcomponent_get_summary(task) : "";
    icalproperty* status = icalcomponent_get_first_property(task, ICAL_STATUS_PROPERTY);
    seen.completed = status && icalproperty_get_status(status) == ICAL_STATUS_COMPLETED;
    icalproperty* priority = icalcomponent_get_first_property(task, ICAL_PRIORITY_PROPERTY);
    const int value = priority ? icalproperty_get_priority(priority) : 0;
    seen.priority = value == 0 ? "N" : value < 5 ? "1" : value == 5 ? "2" : "3";
    return seen;
}

class RTMSyncTest : public CSourceLoopFixture<CRTMHandler>
{
protected:
    RTMSyncTest() : CSourceLoopFixture("Errands", c_Service, 20000), m_Fake(c_RtmKey, c_RtmSecret), m_Deployment(&m_Fake.Server())
    {
        m_EnableOnStart = true;
        m_Fake.AddToken("TOKEN-planted");
        m_Fake.AddList("L1", "Inbox");
        m_Fake.AddList("L2", "Groceries");
        m_Config = MilkConfig(("[Remember The Milk]\nAuthToken=" +
                               std::string(CSourceApiRecorder::EncodedForm("TOKEN-planted", c_Service).utf8_str()) +
                               "\n[Remember The Milk/Errands]\nList=groceries\nKeepOfflineCopy=1\n")
                                  .c_str());
    }
    void TearDown() override
    {
        if (m_Handler)
            m_Handler->SetEnabled(false);
        CSourceLoopFixture::TearDown();
    }

    // A client of the list "groceries", not under the loop, with an offline copy of its own.
    struct CGroceriesClient
    {
        static RTMSettings Groceries()
        {
            RTMSettings settings;
            settings.list = "groceries";
            settings.authToken = "TOKEN-planted";
            return settings;
        }
        CTempDir folder;
        COffline offline{wxFileName(folder.File("offline.ics"))};
        RTMSettings settings = Groceries();
        CTestHandler handler{"Errands", c_Service};
        CRTMAPI api{&handler, &settings, false};
    };

    // The calls made, by method, since the index.
    std::vector<std::string> Methods(size_t from) { return m_Fake.Methods(from); }

    // A read (a poll, or with full a read of everything), driven until it was answered and the
    // pass is over.
    bool Read(bool full = false)
    {
        const size_t reads = Count("rtm.tasks.getList");
        const size_t passes = TrayStatusCodes(m_Recorder).size();
        if (full)
            EXPECT_TRUE(m_Handler->Read());
        else
            m_Handler->CreateOperation(true, ASYNC_OPERATION_TYPE_READ_POLL, CIcalComponentArray());
        m_Handler->GetThread()->WakeForWork();
        return Drive([&] {
            const auto statuses = TrayStatusCodes(m_Recorder);
            return Count("rtm.tasks.getList") > reads && statuses.size() > passes && statuses.back() != 2;
        });
    }

    size_t Count(const std::string& method)
    {
        size_t count = 0;
        for (const std::string& called : m_Fake.Methods())
            count += called == method;
        return count;
    }

    Tasks StoreTasks() { return StoreView(&SeenOf); }

    // The service's live tasks of the list, open or completed.
    Tasks ServiceTasks(const std::string& listId = "L2")
    {
        Tasks tasks;
        for (const auto& series : m_Fake.SeriesOf(listId))
        {
            Seen seen;
            seen.name = series.name;
            seen.completed = !series.tasks[0].completed.empty();
            seen.priority = series.tasks[0].priority;
            tasks[series.listId + ":" + series.id] = seen;
        }
        return tasks;
    }

    // The offline copy's tasks; completed ones are not kept in the file.
    Tasks OfflineTasks() { return OfflineView(ICAL_VTODO_COMPONENT, &SeenOf); }

    static Tasks Open(Tasks tasks)
    {
        for (auto it = tasks.begin(); it != tasks.end();)
            it = it->second.completed ? tasks.erase(it) : std::next(it);
        return tasks;
    }

    // The service, the store and the offline copy hold the same tasks, none of them waiting.
    void ExpectInStep()
    {
        const Tasks service = ServiceTasks();
        EXPECT_EQ(StoreTasks(), service);
        EXPECT_EQ(Open(OfflineTasks()), Open(service));
        ExpectNothingWaiting();
    }

    static void SetPriority(icalcomponent* task, int priority)
    {
        if (icalproperty* p = icalcomponent_get_first_property(task, ICAL_PRIORITY_PROPERTY))
            icalproperty_set_priority(p, priority);
        else
            icalcomponent_add_property(task, icalproperty_new_priority(priority));
    }

    // Hands the components to the list as the flush does, and frees them; a removed one leaves
    // the store first.
    void Write(std::vector<icalcomponent*> components, bool remove = false)
    {
        CSourceLoopFixture::Write(std::move(components), remove);
        m_Handler->GetThread()->WakeForWork();
    }

    // Neither the debug log nor the source's log holds the key, the secret, the token, a frob
    // or a signature.
    void ExpectNoSecretLogged(CLogCapture& capture)
    {
        capture.Flush();
        const wxString logged = capture.All() + m_Recorder.LogText();
        std::set<std::string> secrets = {c_RtmKey, c_RtmSecret, "TOKEN-planted"};
        for (const auto& call : m_Fake.Calls())
            secrets.insert(call.params.count("api_sig") ? call.params.at("api_sig") : "");
        for (const std::string& frob : m_Fake.Frobs())
            secrets.insert(frob);
        secrets.erase("");
        for (const std::string& secret : secrets)
            EXPECT_EQ(logged.Find(wxString::FromUTF8(secret.c_str())), wxNOT_FOUND) << secret;
        EXPECT_TRUE(logged.Contains("<REMOVED FROM LOG>"));
    }

    // The file of the calendar's unfinished new tasks, beside its offline copy.
    wxString UnfinishedFile()
    {
        wxFileName file(m_Handler->GetOfflineCopy());
        wxString name = file.GetName();
        name.Replace("-Offline", "-Unfinished");
        file.SetName(name);
        file.SetExt("txt");
        return file.GetFullPath();
    }

    CFakeRememberTheMilk m_Fake;
    CMilkDeployment m_Deployment;
};

TEST_F(RTMSyncTest, UnderTheLoopEachChangeReachesTheServiceAndTheStateStaysTheSame)
{
    CLogCapture capture(0x1F);
    const std::string milk = "L2:" + m_Fake.AddSeries("L2", "Milk");
    const std::string bread = "L2:" + m_Fake.AddSeries("L2", "Bread");
    (void)m_Fake.AddSeries("L1", "Call Ann");
    Start();
    ASSERT_TRUE(Read(true));
    ASSERT_TRUE(Drive([&] { return StoreTasks().size() == 2; })) << StoreTasks();
    // The list is looked up, and the first read asks for its open tasks only.
    const auto calls = m_Fake.Calls();
    EXPECT_EQ(Methods(0), (std::vector<std::string>{"rtm.auth.checkToken", "rtm.lists.getList", "rtm.tasks.getList"}));
    const auto& read = calls.back().params;
    EXPECT_EQ(read.count("list_id") ? read.at("list_id") : "", "L2");
    EXPECT_EQ(read.count("filter") ? read.at("filter") : "", "status:incomplete");
    EXPECT_EQ(read.count("last_sync"), 0U);
    for (const auto& call : calls)
        EXPECT_TRUE(call.signedRight) << call.method;
    // With the debug log on, the read's reply is kept for a look.
    const std::string dump = CTempDir::ReadFile(Toskavelin_GetPath(PATH_BACKUP) + "RTMDump.xml");
    EXPECT_NE(dump.find("<taskseries id=\"" + milk.substr(3) + "\""), std::string::npos) << dump;
    ExpectInStep();

    // A new task: the calls of every field, then the service's id takes the local one's place.
    size_t from = m_Fake.Calls().size();
    Write({NewTask("local-1", "Eggs", "PRIORITY:1\r\nDUE;VALUE=DATE:20240320\r\nRRULE:FREQ=DAILY;INTERVAL=2\r\n")});
    ASSERT_TRUE(Drive([&] { return Reports().size() == 1; }));
    EXPECT_EQ(Reports()[0], std::make_pair(true, wxString("local-1")));
    EXPECT_EQ(Methods(from), (std::vector<std::string>{"rtm.timelines.create", "rtm.tasks.add", "rtm.tasks.setDueDate",
                                                       "rtm.tasks.setPriority", "rtm.tasks.setRecurrence",
                                                       "rtm.tasks.setTags", "rtm.tasks.setURL", "rtm.tasks.notes.add",
                                                       "rtm.tasks.uncomplete"}));
    const auto made = m_Fake.SeriesOf("L2");
    ASSERT_EQ(made.size(), 3U);
    EXPECT_EQ(made[2].name, "Eggs");
    EXPECT_EQ(made[2].rrule, "FREQ=DAILY;INTERVAL=2");
    EXPECT_EQ(made[2].tasks[0].priority, "1");
    const std::string eggs = "L2:" + made[2].id;
    ASSERT_TRUE(Drive([&] { return StoreTasks().count(eggs) == 1; }));
    EXPECT_EQ(StoreTasks().count("local-1"), 0U);
    for (const auto& call : m_Fake.Calls())
        EXPECT_TRUE(call.signedRight) << call.method;
    ExpectInStep();

    // A new priority: the name and that field only.
    from = m_Fake.Calls().size();
    Write({Edited(milk, [](icalcomponent* task) { SetPriority(task, 5); })});
    ASSERT_TRUE(Drive([&] { return Reports().size() == 2; }));
    EXPECT_EQ(Methods(from),
              (std::vector<std::string>{"rtm.timelines.create", "rtm.tasks.setName", "rtm.tasks.setPriority"}));
    ASSERT_TRUE(Drive([&] { return StoreTasks()[milk].priority == "2"; }));
    ExpectInStep();

    // A cleared due date and a new description, then the description cleared: each is sent so.
    from = m_Fake.Calls().size();
    Write({Edited(eggs, [](icalcomponent* task) {
        icalcomponent_remove_property(task, icalcomponent_get_first_property(task, ICAL_DUE_PROPERTY));
        icalcomponent_add_property(task, icalproperty_new_description("Free range"));
    })});
    ASSERT_TRUE(Drive([&] { return Reports().size() == 3; }));
    const auto cleared = m_Fake.Calls();
    EXPECT_EQ(Methods(from), (std::vector<std::string>{"rtm.timelines.create", "rtm.tasks.setName",
                                                       "rtm.tasks.setDueDate", "rtm.tasks.setRecurrence",
                                                       "rtm.tasks.notes.add"}));
    EXPECT_EQ(cleared[from + 2].params.count("due"), 0U);
    CFakeRememberTheMilk::Series series;
    ASSERT_TRUE(m_Fake.FindSeries(eggs.substr(3), series));
    EXPECT_EQ(series.tasks[0].due, "");
    ASSERT_EQ(series.notes.size(), 2U);
    EXPECT_EQ(series.notes[1].title + "=" + series.notes[1].text, "QX:description=Free range");
    ASSERT_TRUE(Drive([&] { return Store()[eggs].find("X-TOSKAVELIN-RTM-DESCRIPTION-ID:" + series.notes[1].id) !=
                                   std::string::npos; }));
    from = m_Fake.Calls().size();
    Write({Edited(eggs, [](icalcomponent* task) {
        icalcomponent_remove_property(task, icalcomponent_get_first_property(task, ICAL_DESCRIPTION_PROPERTY));
    })});
    ASSERT_TRUE(Drive([&] { return Reports().size() == 4; }));
    EXPECT_EQ(Methods(from), (std::vector<std::string>{"rtm.timelines.create", "rtm.tasks.setName",
                                                       "rtm.tasks.notes.delete"}));
    ASSERT_TRUE(m_Fake.FindSeries(eggs.substr(3), series));
    EXPECT_EQ(series.notes.size(), 1U);
    ExpectInStep();

    // A task of another list, changed here, moves to this list and leaves no copy behind.
    const std::string ann = "L1:" + m_Fake.AddSeries("L1", "Call Ann");
    from = m_Fake.Calls().size();
    CFakeRememberTheMilk::Series annSeries;
    ASSERT_TRUE(m_Fake.FindSeries(ann.substr(3), annSeries));
    Write({NewTask(ann.c_str(), "Call Ann", "X-TOSKAVELIN-RTM-TASK-ID:" + annSeries.tasks[0].id + "\r\n")});
    ASSERT_TRUE(Drive([&] { return Reports().size() == 5; }));
    EXPECT_TRUE(Reports()[4].first);
    EXPECT_EQ(Methods(from)[1], "rtm.tasks.add");
    EXPECT_EQ(Methods(from).back(), "rtm.tasks.delete");
    ASSERT_TRUE(m_Fake.FindSeries(ann.substr(3), annSeries));
    EXPECT_TRUE(annSeries.deleted);
    ASSERT_TRUE(Drive([&] { return StoreTasks() == ServiceTasks(); })) << StoreTasks() << ServiceTasks();

    // Completed here: completed there; deleted here: deleted there.
    from = m_Fake.Calls().size();
    Write({Edited(eggs, [](icalcomponent* task) {
        icalcomponent_set_status(task, ICAL_STATUS_COMPLETED);
        icalcomponent_add_property(task, icalproperty_new_completed(icaltime_from_string("20240301T120000Z")));
    })});
    ASSERT_TRUE(Drive([&] { return Reports().size() == 6; }));
    EXPECT_EQ(Methods(from).back(), "rtm.tasks.complete");
    Write({Edited(bread, [](icalcomponent*) {})}, true);
    ASSERT_TRUE(Drive([&] { return Reports().size() == 7; }));
    EXPECT_EQ(Methods(from).back(), "rtm.tasks.delete");
    EXPECT_TRUE(ServiceTasks()[eggs].completed);
    EXPECT_EQ(ServiceTasks().count(bread), 0U);

    // A later read asks for what changed since the one before.
    ASSERT_TRUE(Read());
    const auto poll = m_Fake.Calls().back().params;
    EXPECT_EQ(poll.count("filter"), 0U);
    EXPECT_EQ(poll.count("last_sync"), 1U);
    ASSERT_TRUE(Drive([&] { return StoreTasks() == ServiceTasks(); })) << StoreTasks() << ServiceTasks();
    ExpectInStep();
    m_Handler->SetEnabled(false);
    ExpectNoSecretLogged(capture);
}

// Without a list name every list is read and a new task goes to the service's default list;
// without an offline copy the tasks still reach the store, and no last merge is recorded.
TEST_F(RTMSyncTest, WithoutAListNameEveryListIsRead)
{
    (void)m_Fake.AddSeries("L1", "Call Ann");
    (void)m_Fake.AddSeries("L2", "Milk");
    m_Config->DeleteEntry("Remember The Milk/Errands/List");
    m_Config->DeleteEntry("Remember The Milk/Errands/KeepOfflineCopy");
    Start();
    ASSERT_TRUE(Read(true));
    ASSERT_TRUE(Drive([&] { return StoreTasks().size() == 2; })) << StoreTasks();
    EXPECT_EQ(Count("rtm.lists.getList"), 0U);
    for (const auto& call : m_Fake.Calls())
        EXPECT_EQ(call.params.count("list_id"), 0U) << call.method;
    Write({NewTask("local-1", "Eggs")});
    ASSERT_TRUE(Drive([&] { return Reports().size() == 1; }));
    EXPECT_TRUE(Reports()[0].first);
    EXPECT_EQ(m_Fake.SeriesOf("L1").size(), 2U);
    for (const auto& setting : m_Recorder.Settings())
        EXPECT_NE(setting.key, wxString("LastSync"));
}

// The service's clock is behind this one: the next read asks for the changes since the last by
// the service's clock, so a change made there in between is not missed.
TEST_F(RTMSyncTest, ChangesAreAskedForByTheServicesClock)
{
    m_Fake.SetClockSkew(-300);
    (void)m_Fake.AddSeries("L2", "Milk");
    Start();
    ASSERT_TRUE(Read(true));
    const long long served = m_Fake.Calls().back().replyDate;
    ASSERT_TRUE(Read());
    const auto poll = m_Fake.Calls().back().params;
    ASSERT_EQ(poll.count("last_sync"), 1U);
    const icaltimetype expected =
        icaltime_from_timet_with_zone(static_cast<time_t>(served), 0, icaltimezone_get_utc_timezone());
    EXPECT_EQ(poll.at("last_sync"), std::string(CRTMConvert::FormatTime(expected).utf8_str()));
}

// The service refuses a write and then a read: the write is reported not written and waits in
// the offline copy; the refused read keeps the last-read time, so the next read misses nothing.
TEST_F(RTMSyncTest, RefusedCallsFailAndLoseNothing)
{
    const std::string milk = "L2:" + m_Fake.AddSeries("L2", "Milk");
    Start();
    ASSERT_TRUE(Read(true));
    ASSERT_TRUE(Drive([&] { return StoreTasks().size() == 1; }));

    // Refused, not the service's answer, the service's unavailable page: each is not written.
    const std::vector<std::pair<CScriptedHttpServer::Reply, const char*>> faults = {
        {CFakeRememberTheMilk::Refusal("4040", "Priority refused"), "Call \"rtm.tasks.setPriority\" failed:\nPriority refused"},
        {CScriptedHttpServer::Answer(503, "Service unavailable"), "The service is temporarily unavailable."},
        {CScriptedHttpServer::Answer(200, "<title>Remember The Milk - Temporarily Unavailable</title>"),
         "Call to method \"rtm.tasks.setPriority\" failed."},
    };
    for (size_t i = 0; i < faults.size(); ++i)
    {
        const size_t reported = Reports().size();
        m_Fake.Fail("rtm.tasks.setPriority", faults[i].first);
        Write({Edited(milk, [&](icalcomponent* task) { SetPriority(task, static_cast<int>(i) + 1); })});
        ASSERT_TRUE(Drive([&] { return Reports().size() == reported + 1; })) << i;
        EXPECT_EQ(Reports().back(), std::make_pair(false, wxString(milk)));
        const auto messages = m_Recorder.Messages();
        ASSERT_FALSE(messages.empty());
        EXPECT_TRUE(messages.back().text.Contains(faults[i].second)) << messages.back().text;
        EXPECT_NE(CTempDir::ReadFile(m_Handler->GetOfflineCopy()).find("UPLOAD-PENDING"), std::string::npos);
    }
    EXPECT_EQ(ServiceTasks()[milk].priority, "N");

    const icaltimetype before = m_Handler->GetLastReadTime();
    ASSERT_FALSE(icaltime_is_null_time(before));
    m_Clock.AdvanceSeconds(120);
    m_Fake.ChangeSeries(milk.substr(3), [](CFakeRememberTheMilk::Series& series) { series.name = "Milk, two"; });
    m_Fake.Fail("rtm.tasks.getList", CFakeRememberTheMilk::Refusal("105", "Service currently unavailable"));
    ASSERT_TRUE(Read());
    EXPECT_EQ(icaltime_compare(m_Handler->GetLastReadTime(), before), 0);
    EXPECT_NE(StoreTasks()[milk].name, "Milk, two");

    // The next read asks from the same moment and takes the change.
    ASSERT_TRUE(Read());
    const auto poll = m_Fake.Calls().back().params;
    ASSERT_EQ(poll.count("last_sync"), 1U);
    EXPECT_EQ(poll.at("last_sync"), std::string(CRTMConvert::FormatTime(before).utf8_str()));
    ASSERT_TRUE(Drive([&] { return StoreTasks()[milk].name == "Milk, two"; })) << StoreTasks();
}

// A list lookup the service refuses, or a name it does not know, fails every operation: no read
// of all lists, no task written to the default list; the user is told the names there are.
TEST_F(RTMSyncTest, AListThatCannotBeFoundIsNeverReplacedByAllLists)
{
    (void)m_Fake.AddSeries("L1", "Call Ann");
    m_Fake.Fail("rtm.lists.getList", CFakeRememberTheMilk::Refusal("105", "Service currently unavailable"), 2);
    Start();
    ASSERT_TRUE(m_Handler->Read());
    Write({NewTask("local-1", "Eggs")});
    ASSERT_TRUE(Drive([&] { return Reports().size() == 1; }));
    EXPECT_FALSE(Reports()[0].first);
    EXPECT_EQ(Count("rtm.tasks.getList"), 0U);
    EXPECT_EQ(Count("rtm.tasks.add"), 0U);
    EXPECT_TRUE(Store().empty());
    EXPECT_EQ(m_Fake.SeriesOf("L1").size(), 1U);

    m_Recorder.Clear();
    m_Config->Write("Remember The Milk/Errands/List", "Nowhere");
    Start();
    m_Handler->CreateOperation(true, ASYNC_OPERATION_TYPE_READ, CIcalComponentArray());
    m_Handler->GetThread()->WakeForWork();
    ASSERT_TRUE(Drive([&] { return !m_Recorder.Messages().empty(); }));
    EXPECT_EQ(m_Recorder.Messages()[0].text,
              wxString("Unable to find the Remember The Milk task list!\nThe list \"Nowhere\" could not be found. "
                       "Available lists are:\n\nInbox\nGroceries\n\nPlease write the name exactly like it is in the "
                       "above list."));
    EXPECT_EQ(Count("rtm.tasks.getList"), 0U);
}

// The service away: the list is shown from the offline copy, the edits wait, and reach the
// service once it is back.
TEST_F(RTMSyncTest, WithTheServiceAwayTheListStaysAndEditsArriveLater)
{
    const std::string milk = "L2:" + m_Fake.AddSeries("L2", "Milk");
    Start();
    ASSERT_TRUE(Read(true));
    ASSERT_TRUE(Drive([&] { return StoreTasks().size() == 1; }));

    ASSERT_TRUE(m_Fake.Stop());
    Write({Edited(milk, [](icalcomponent* task) { icalcomponent_set_summary(task, "Milk, two"); }),
           NewTask("local-1", "Eggs")});
    ASSERT_TRUE(DriveUntilWaitingOffline("local-1"));
    // The first change was tried; the second waits behind it.
    EXPECT_EQ(Reports(), (std::vector<std::pair<bool, wxString>>{{false, milk}}));

    // A new start without the service: shown from the copy, edits and all.
    m_Recorder.Clear();
    m_Handler->SetEnabled(false);
    Start();
    ASSERT_TRUE(m_Handler->Read());
    ASSERT_TRUE(Drive([&] { return StoreTasks().size() == 2; })) << StoreTasks();
    EXPECT_EQ(StoreTasks()[milk].name, "Milk, two");

    ASSERT_TRUE(m_Fake.Start());
    ASSERT_TRUE(Read(true));
    ASSERT_TRUE(Drive([&] {
        const Tasks service = ServiceTasks();
        return service.size() == 2 && StoreTasks() == service;
    })) << ServiceTasks() << StoreTasks();
    EXPECT_EQ(ServiceTasks()[milk].name, "Milk, two");
    ASSERT_TRUE(Drive([&] { return Open(OfflineTasks()) == ServiceTasks(); }));
    ExpectInStep();
}

// The service out of reach while an edit, and then a removal, waits: it is tried again at every
// pass, its editor hears once that it is not written yet, and then that it is, once it arrives.
TEST_F(RTMSyncTest, AChangeWaitingForTheServiceIsToldOnceAndAgainWhenItArrives)
{
    const std::string milk = "L2:" + m_Fake.AddSeries("L2", "Milk");
    Start();
    ASSERT_TRUE(Read(true));
    ASSERT_TRUE(Drive([&] { return StoreTasks().size() == 1; }));
    ExpectEachChangeToldOnceThroughAnOutage(
        milk, [&] { return m_Fake.Stop(); }, [&] { return m_Fake.Start(); },
        [&] { return ServiceTasks().count(milk) == 1; });
}

// A new task the service added, whose next call finds the service away (it stalls past the
// time-out): the retry sends the rest of it to the task the service made, and adds no second one,
// also when the program ends with the service still away and the retry comes after a new start.
TEST_F(RTMSyncTest, ANewTaskTheServiceAddedIsNotAddedAgainWhenItsNextCallFindsItAway)
{
    m_Deployment.Services().SetStallSeconds(1);
    Start();
    ASSERT_TRUE(Read(true));
    const NewTaskCall cases[] = {
        {"rtm.tasks.setPriority", "local-1", "Eggs", "PRIORITY:1\r\n"},
        {"rtm.tasks.notes.add", "local-2", "Bread", "DESCRIPTION:Rye\r\n"},
        {"rtm.tasks.setPriority", "local-3", "Jam", "PRIORITY:1\r\n", true},
        {"rtm.tasks.setDueDate", "local-4", "Tea", "DUE;VALUE=DATE:20240320\r\n", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.call) + (c.startAgain ? ", started again" : ""));
        const size_t adds = Count("rtm.tasks.add");
        size_t reported = Reports().size();
        const size_t calls = Count(c.call);
        // With a new start, the quit's last try finds the service away too.
        m_Fake.Fail(c.call, CScriptedHttpServer::Stall(), c.startAgain ? 2 : 1);
        Write({NewTask(c.uid, c.name, c.more)});
        if (c.startAgain)
        {
            ASSERT_TRUE(Drive([&] { return Count(c.call) > calls && Reports().size() > reported; }));
            ASSERT_NO_FATAL_FAILURE(StartAgainAndRead());
            reported = 0;
            ASSERT_TRUE(Read(true));
        }
        ASSERT_TRUE(Drive([&] { return Reports().size() > reported && Reports().back().first; }));
        EXPECT_EQ(Reports().back(), std::make_pair(true, wxString(c.uid)));
        EXPECT_EQ(Count("rtm.tasks.add"), adds + 1);
        EXPECT_GE(Count(c.call), calls + 2);   // stalled, and made again
    }
    const Tasks service = ServiceTasks();
    ASSERT_EQ(service.size(), 4U) << service;
    std::multiset<std::string> names;
    for (const auto& task : service)
        names.insert(task.second.name);
    EXPECT_EQ(names, (std::multiset<std::string>{"Bread", "Eggs", "Jam", "Tea"}));
    ASSERT_TRUE(Read());
    ExpectInStep();
}

// A new task whose addition the service carried out without the reply naming it (the reply is
// lost, or holds no task): before it goes again the service is asked, and the task it made is
// the one its change goes to, also after a new start. An addition that made nothing is made
// again, and an older task of the same name is never taken for it.
TEST_F(RTMSyncTest, ANewTaskWhoseAdditionWentUnansweredIsLookedForBeforeItIsAddedAgain)
{
    m_Deployment.Services().SetStallSeconds(1);
    const std::string older = "L2:" + m_Fake.AddSeries("L2", "Tea");
    m_Clock.AdvanceSeconds(60);
    Start();
    ASSERT_TRUE(Read(true));
    const CScriptedHttpServer::Reply withoutTask =
        CScriptedHttpServer::Answer(200, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rsp stat=\"ok\"><transaction "
                                         "id=\"7\" undoable=\"0\"/></rsp>",
                                    "Content-Type: text/xml; charset=utf-8\r\n");
    struct Case
    {
        const char* what;
        CScriptedHttpServer::Reply reply;
        bool made;   // the service carried the addition out
        bool startAgain;
        const char* uid;
        const char* name;
        long long skew = 0;   // seconds the service's clock is ahead of this one
    };
    const Case cases[] = {
        {"the reply lost", CScriptedHttpServer::Stall(), true, false, "local-1", "Eggs"},
        {"the reply without the task", withoutTask, true, false, "local-2", "Bread"},
        {"the reply lost, started again", CScriptedHttpServer::Stall(), true, true, "local-3", "Jam"},
        {"nothing made", CScriptedHttpServer::Stall(), false, false, "local-4", "Tea"},
        {"the reply lost, the service's clock behind", CScriptedHttpServer::Stall(), true, false, "local-5", "Milk",
         -300},
    };
    const auto named = [](const Tasks& tasks, const std::string& name) {
        return std::count_if(tasks.begin(), tasks.end(), [&](const auto& task) { return task.second.name == name; });
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Fake.SetClockSkew(c.skew);
        const size_t adds = Count("rtm.tasks.add");
        size_t reported = Reports().size();
        if (c.made)
            m_Fake.LoseReply("rtm.tasks.add", c.reply);
        else
            m_Fake.Fail("rtm.tasks.add", c.reply);
        Write({NewTask(c.uid, c.name, "PRIORITY:1\r\n")});
        if (c.startAgain)
        {
            // The quit's last try cannot ask the service either.
            ASSERT_TRUE(Drive([&] { return Count("rtm.tasks.add") > adds && Reports().size() > reported; }));
            m_Fake.Fail("rtm.tasks.getList", CScriptedHttpServer::Stall());
            ASSERT_NO_FATAL_FAILURE(StartAgainAndRead());
            reported = 0;
            ASSERT_TRUE(Read(true));
        }
        ASSERT_TRUE(Drive([&] { return Reports().size() > reported && Reports().back().first; }));
        EXPECT_EQ(Reports().back(), std::make_pair(true, wxString(c.uid)));
        EXPECT_EQ(Count("rtm.tasks.add"), adds + (c.made ? 1 : 2));
        EXPECT_EQ(named(ServiceTasks(), c.name), c.name == std::string("Tea") ? 2 : 1) << ServiceTasks();
    }
    EXPECT_EQ(ServiceTasks()[older].priority, "N");
    m_Fake.SetClockSkew(0);
    ASSERT_TRUE(Read());
    ExpectInStep();
}

// A new task the service added, whose next call it refuses: the editor hears once that it is
// not written and the user is shown the refusal; no read shows the task twice, and the next
// whole read, in the same run or after a new start, sends it again as one task.
TEST_F(RTMSyncTest, ANewTaskWhoseNextCallIsRefusedIsNeitherShownNorMadeTwice)
{
    Start();
    ASSERT_TRUE(Read(true));
    const NewTaskCall cases[] = {
        {"rtm.tasks.setPriority", "local-1", "Eggs", "PRIORITY:1\r\n", false},
        {"rtm.tasks.setDueDate", "local-2", "Jam", "DUE;VALUE=DATE:20240320\r\n", true},
        {"rtm.tasks.notes.add", "local-3", "Bread", "DESCRIPTION:Rye\r\n", false},
        {"rtm.tasks.uncomplete", "local-4", "Tea", "", true},
    };
    const auto named = [](const Tasks& tasks, const std::string& name) {
        return std::count_if(tasks.begin(), tasks.end(), [&](const auto& task) { return task.second.name == name; });
    };
    // The UIDs under which the store or the offline copy holds a task of that name.
    const auto shownAs = [&](const std::string& name) {
        std::set<wxString> uids;
        for (const Tasks& tasks : {StoreTasks(), OfflineTasks()})
            for (const auto& task : tasks)
                if (task.second.name == name)
                    uids.insert(task.first);
        return uids;
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.call);
        const size_t reported = Reports().size();
        const size_t shown = m_Recorder.Messages().size();
        m_Fake.Fail(c.call, CFakeRememberTheMilk::Refusal("4040", "Refused"));
        Write({NewTask(c.uid, c.name, c.more)});
        ASSERT_TRUE(Drive([&] { return Reports().size() > reported; }));
        ASSERT_TRUE(Read());
        EXPECT_EQ(Reports().size(), reported + 1);
        EXPECT_EQ(Reports().back(), std::make_pair(false, wxString(c.uid)));
        EXPECT_EQ(m_Recorder.Messages().size(), shown + 1);
        EXPECT_EQ(shownAs(c.name), std::set<wxString>{c.uid});

        if (c.startAgain)
            StartAgainAndRead();
        else
            ASSERT_TRUE(Read(true));
        ASSERT_TRUE(Drive([&] { return !Reports().empty() && Reports().back() == std::make_pair(true, wxString(c.uid)); }));
        EXPECT_EQ(named(ServiceTasks(), c.name), 1) << ServiceTasks();
        ExpectInStep();
    }
}

// A new task the service made, whose next call found the service away, and which was deleted
// on the service before that call went again: the task its change was going to is gone, so the
// change goes again as a new task at the next whole read (in the same run, or after a new start
// that kept the task's ids) and is not refused at every try from then on.
TEST_F(RTMSyncTest, ANewTaskDeletedOnTheServiceBeforeItsChangeWentIsMadeAgain)
{
    m_Deployment.Services().SetStallSeconds(1);
    Start();
    ASSERT_TRUE(Read(true));
    const NewTaskCall cases[] = {
        {"rtm.tasks.setPriority", "local-1", "Eggs", "PRIORITY:1\r\n"},
        {"rtm.tasks.setPriority", "local-2", "Jam", "PRIORITY:1\r\n", true},
    };
    const auto live = [&](const std::string& name) {
        std::vector<std::string> ids;
        for (const auto& series : m_Fake.SeriesOf("L2"))
            if (series.name == name)
                ids.push_back(series.id);
        return ids;
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + (c.startAgain ? ", started again" : ""));
        const size_t adds = Count("rtm.tasks.add");
        size_t reported = Reports().size();
        const size_t calls = Count(c.call);
        m_Fake.Fail(c.call, CScriptedHttpServer::Stall());
        Write({NewTask(c.uid, c.name, c.more)});
        ASSERT_TRUE(Drive([&] { return Count(c.call) > calls && Reports().size() > reported; }));
        ASSERT_TRUE(wxFileName::FileExists(UnfinishedFile()));
        ASSERT_EQ(live(c.name).size(), 1U);
        m_Fake.DeleteSeries(live(c.name)[0]);
        reported = Reports().size();
        if (c.startAgain)
        {
            // The quit's last try (or the first after the start) finds the task gone.
            ASSERT_NO_FATAL_FAILURE(StartAgainAndRead());
            reported = 0;
        }
        // A try that finds the task gone is refused; a whole read then sends the change anew.
        const auto written = [&] { return Reports().back() == std::make_pair(true, wxString(c.uid)); };
        ASSERT_TRUE(Drive([&] { return Reports().size() > reported; }));
        if (!written())
            ASSERT_TRUE(Read(true));
        ASSERT_TRUE(Drive(written)) << Reports().back().first;
        EXPECT_EQ(Count("rtm.tasks.add"), adds + 2);
        EXPECT_EQ(live(c.name).size(), 1U) << ServiceTasks();
    }
    ASSERT_TRUE(Read());
    ExpectInStep();
    EXPECT_FALSE(wxFileName::FileExists(UnfinishedFile()));
}

// A new task whose addition went unanswered, removed here after a new start (with the service
// away, so the removal goes before the change is tried again): the service is asked what the
// addition made, and that task is deleted there.
TEST_F(RTMSyncTest, ARemovedTaskWhoseAdditionWentUnansweredIsDeletedWhereTheServiceMadeIt)
{
    m_Deployment.Services().SetStallSeconds(1);
    Start();
    ASSERT_TRUE(Read(true));
    const size_t adds = Count("rtm.tasks.add");
    m_Fake.LoseReply("rtm.tasks.add", CScriptedHttpServer::Stall());
    Write({NewTask("local-1", "Eggs", "PRIORITY:1\r\n")});
    ASSERT_TRUE(Drive([&] { return Count("rtm.tasks.add") > adds && !Reports().empty(); }));
    ASSERT_TRUE(wxFileName::FileExists(UnfinishedFile()));
    // The quit's last try cannot ask the service either.
    m_Fake.Fail("rtm.tasks.getList", CScriptedHttpServer::Stall());
    m_Handler.reset();
    ASSERT_EQ(m_Fake.SeriesOf("L2").size(), 1U);

    ASSERT_TRUE(m_Fake.Stop());
    ASSERT_NO_FATAL_FAILURE(StartAgainAndRead());
    ASSERT_TRUE(Drive([&] { return StoreTasks().count("local-1") == 1; })) << StoreTasks();
    Write({Edited("local-1", [](icalcomponent*) {})}, true);
    ASSERT_TRUE(m_Fake.Start());
    ASSERT_TRUE(Drive([&] { return m_Fake.SeriesOf("L2").empty(); })) << ServiceTasks();
    ASSERT_TRUE(Drive([&] { return !Reports().empty() && Reports().back() == std::make_pair(true, wxString("local-1")); }));
    EXPECT_EQ(Count("rtm.tasks.add"), adds + 1);
    ASSERT_TRUE(Read());
    ASSERT_TRUE(Drive([&] { return StoreTasks().empty(); })) << StoreTasks();
    ExpectInStep();
    EXPECT_FALSE(wxFileName::FileExists(UnfinishedFile()));
}

// Without a stored token, or without the deployment's key, nothing can be sent: through the
// tries a minute apart nothing reaches the service, the user is told once (by the start's check
// of the authorisation or by the loop, not by both), the read and the write stay queued and the
// write waits in the offline copy; at the next start with both the write arrives once.
TEST_F(RTMSyncTest, WithoutATokenOrAKeyNothingIsSentAndTheOperationsStayQueued)
{
    const std::string listGroup = "[Remember The Milk/Errands]\nList=groceries\nKeepOfflineCopy=1\n";
    const std::string tokenGroup = "[Remember The Milk]\nAuthToken=" +
                                   std::string(CSourceApiRecorder::EncodedForm("TOKEN-planted", c_Service).utf8_str()) +
                                   "\n";
    std::unique_ptr<CMilkDeployment> deployment;
    for (const bool keyMissing : {false, true})
    {
        SCOPED_TRACE(keyMissing ? "no key" : "no token");
        m_Recorder.Clear();
        // One deployment at a time: the one that goes takes the loopback addresses with it.
        deployment.reset();
        if (keyMissing)
            deployment = std::make_unique<CMilkDeployment>(&m_Fake.Server(), false);
        else
            m_Config = MilkConfig(listGroup.c_str());
        Start();
        // What the start's own check of the authorisation sent and said is not the loop's.
        const size_t from = m_Fake.Methods().size();
        const size_t told = m_Recorder.Messages().size();
        const size_t adds = Count("rtm.tasks.add");
        ASSERT_TRUE(m_Handler->Read());
        Write({NewTask(keyMissing ? "local-2" : "local-1", keyMissing ? "Bread" : "Eggs")});

        // Three tries, each ending offline, and nothing sent.
        ASSERT_TRUE(Drive([&] {
            const auto statuses = TrayStatusCodes(m_Recorder);
            return std::count(statuses.begin(), statuses.end(), 1) >= 3 && statuses.back() == 1;
        }));
        EXPECT_EQ(Methods(from), std::vector<std::string>());
        EXPECT_EQ(m_Handler->GetOperationCount(true), 2);
        const auto messages = m_Recorder.Messages();
        const wxString missing = keyMissing ? CRTMAPI::c_NotConfigured : "Authentication token is missing.";
        const auto tellsWhatIsMissing = [&](const auto& message) { return message.text.Contains(missing); };
        // Once in all, the start's check and the loop's passes together, and the loop says
        // nothing else.
        EXPECT_EQ(std::count_if(messages.begin(), messages.end(), tellsWhatIsMissing), 1);
        ASSERT_GE(messages.size(), told);
        for (size_t i = told; i < messages.size(); ++i)
            EXPECT_TRUE(tellsWhatIsMissing(messages[i])) << messages[i].text;
        // The write's editor hears once that it is not written yet.
        EXPECT_EQ(Reports(), (std::vector<std::pair<bool, wxString>>{{false, keyMissing ? "local-2" : "local-1"}}));
        EXPECT_NE(CTempDir::ReadFile(m_Handler->GetOfflineCopy()).find("UPLOAD-PENDING"), std::string::npos);

        // The next start has the token and the key: the write arrives once.
        m_Handler->SetEnabled(false);
        deployment.reset();
        deployment = std::make_unique<CMilkDeployment>(&m_Fake.Server());
        m_Config = MilkConfig((tokenGroup + listGroup).c_str());
        Start();
        ASSERT_TRUE(Read(true));
        ASSERT_TRUE(Drive([&] {
            return Count("rtm.tasks.add") == adds + 1 && StoreTasks() == ServiceTasks() &&
                   Open(OfflineTasks()) == ServiceTasks();
        })) << ServiceTasks() << StoreTasks();
        ExpectInStep();
        // Quit while the loopback service is still the one asked.
        m_Handler->SetEnabled(false);
        m_Handler.reset();
    }
}

// A call the service never answers: the quit ends it, and the thread ends without being killed.
TEST_F(RTMSyncTest, AQuitEndsAStalledCall)
{
    Start();
    m_Fake.Fail("rtm.tasks.getList", CScriptedHttpServer::Stall());
    ASSERT_TRUE(m_Handler->Read());
    m_Handler->GetThread()->WakeForWork();
    ASSERT_TRUE(Drive([&] { return Count("rtm.tasks.getList") == 1; }));
    auto quit = std::async(std::launch::async, [&] { m_Handler->SetEnabled(false); });
    ASSERT_EQ(quit.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(m_Handler->GetThread(), nullptr);
}
// A task removed while its change was on its way to the service: the reply to that change
// brings it back neither into the calendar nor into the offline copy, and the removal still
// waits to be sent.
TEST_F(RTMSyncTest, TheReplyToAChangeLeavesARemovalMadeMeanwhileWaiting)
{
    const wxString milk = "L2:" + m_Fake.AddSeries("L2", "Milk");
    CGroceriesClient client;
    COffline& offline = client.offline;
    CRTMAPI& api = client.api;
    ASSERT_EQ(api.DownloadTasks("TOKEN-planted", &offline, icaltime_null_time()), SOURCE_RESULT_OK);
    ASSERT_NE(offline.GetComponent(milk), nullptr);
    icalcomponent* edit = icalcomponent_new_clone(offline.GetComponent(milk));
    icalcomponent_set_summary(edit, "Oat milk");
    // The removal the user made meanwhile, as the loop keeps it in the copy.
    offline.KeepRemoval(edit);
    ClearRecorder();
    EXPECT_EQ(api.UploadTask("TOKEN-planted", edit, &offline), SOURCE_RESULT_OK);
    EXPECT_EQ(ServiceTasks()[milk].name, "Oat milk");
    EXPECT_TRUE(offline.RemovalWaits(milk));
    EXPECT_EQ(offline.GetComponent(milk), nullptr);
    for (const auto& added : m_Recorder.AddedComponents())
        EXPECT_NE(added.uid, milk);
    icalcomponent_free(edit);
}
// The user removed a task and the removal has not gone yet when a read brings the task back
// (the whole read of a start, or a read of changes with another client's change of it): the
// calendar is not handed it, and the offline copy keeps the removal waiting.
TEST_F(RTMSyncTest, AReadBeforeARemovalWentLeavesTheTaskRemoved)
{
    const std::string series = m_Fake.AddSeries("L2", "Milk");
    const wxString milk = "L2:" + series;
    for (const bool incremental : {false, true})
    {
        SCOPED_TRACE(incremental ? "a read of changes" : "a whole read");
        CGroceriesClient client;
        COffline& offline = client.offline;
        CRTMAPI& api = client.api;
        ASSERT_EQ(api.DownloadTasks("TOKEN-planted", &offline, icaltime_null_time()), SOURCE_RESULT_OK);
        ASSERT_NE(offline.GetComponent(milk), nullptr);
        KeepRemovalOf(offline, milk);
        const icaltimetype lastRead = SecondAgo();
        m_Clock.AdvanceSeconds(60);
        m_Fake.ChangeSeries(series, [](CFakeRememberTheMilk::Series& changed) { changed.name = "Oat milk"; });
        ClearRecorder();
        ASSERT_EQ(api.DownloadTasks("TOKEN-planted", &offline, incremental ? lastRead : icaltime_null_time()),
                  SOURCE_RESULT_OK);
        for (const auto& added : m_Recorder.AddedComponents())
            EXPECT_NE(added.uid, milk);
        EXPECT_TRUE(offline.RemovalWaits(milk));
        EXPECT_EQ(offline.GetComponent(milk), nullptr);
    }
}
}   // namespace

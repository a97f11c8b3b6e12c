// The sync loop driven by the test clock: retries, the proxy switch, polls, the server-clock
// correction, the offline queue, the transfer lock and quitting during a hung transfer.
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <libical/ical.h>
#include <wx/stopwatch.h>

#include "Application/Core/Clock.h"
#include "LogCapture.h"
#include "Plugins/Common/Offline.h"
#include "Plugins/Common/PluginHandler.h"
#include "SourceApiRecorder.h"
#include "TempDir.h"
#include "TestClock.h"
#include "Plugins/Common/ThreadHelper.h"
#include "TestHandler.h"
#include "WaitUntil.h"

namespace
{
icalcomponent* NewEvent(const char* uid)
{
    icalcomponent* event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
    icalcomponent_add_property(event, icalproperty_new_uid(uid));
    icalcomponent_add_property(event, icalproperty_new_summary("item"));
    return event;
}

// One call of a pass operation as the fake source saw it.
struct Call
{
    std::string what;           // "init", "read", "poll", "write:<uid>", "remove:<uid>", "final"
    bool withoutProxy = false;  // m_TryWithoutProxy at the call
    int64_t at = 0;             // the program clock at the call
};

// A scripted source: each call is recorded; write and remove results come from scripts (0 once
// they run out); a read may run a hook.
class CFakeThread : public wxThread, public CThreadHelper
{
public:
    CFakeThread(CPluginHandler* handler, int poll, bool retryProxy, bool network = true)
        : wxThread(wxTHREAD_JOINABLE), m_Handler(handler), m_Poll(poll), m_RetryProxy(retryProxy)
    {
        m_UsesTransferLock = network;
    }

    ExitCode Entry() override
    {
        ExitCode code = HandleOperations(m_Handler, m_Poll, m_RetryProxy);
        m_Returned = true;
        return code;
    }

    uint32_t Initialize(COffline*, bool bPolling) override
    {
        uint32_t result;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            result = m_InitResult;
        }
        {
            // Without a connection the pass ends here, without Finalize.
            std::lock_guard<std::mutex> lock(m_ClockMutex);
            m_InPass = result != SOURCE_RESULT_NO_CONNECTION;
        }
        Record(bPolling ? "init-poll" : "init");
        return result;
    }
    uint32_t Finalize() override
    {
        Record("final");
        std::lock_guard<std::mutex> lock(m_ClockMutex);
        m_InPass = false;
        return 0;
    }
    // Moves the clock unless a pass is running, so a pass sees one "now" from start to end.
    void Advance(CTestClock& clock, int64_t ms)
    {
        std::lock_guard<std::mutex> lock(m_ClockMutex);
        if (!m_InPass)
            clock.AdvanceMillis(ms);
    }
    uint32_t ReadItems(COffline*, const icaltimetype&, bool bPolling) override
    {
        Record(bPolling ? "poll" : "read");
        return m_OnRead ? m_OnRead(*this) : 0;
    }
    using CThreadHelper::WriteItems;
    using CThreadHelper::RemoveItems;
    uint32_t WriteItems(icalcomponent* component, COffline*, bool) override
    {
        Record("write:" + std::string(icalcomponent_get_uid(component)));
        return Next(m_WriteResults);
    }
    uint32_t RemoveItems(icalcomponent* component) override
    {
        Record("remove:" + std::string(icalcomponent_get_uid(component)));
        return Next(m_RemoveResults);
    }

    void ScriptWrites(std::deque<uint32_t> results)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_WriteResults = std::move(results);
    }
    void ScriptRemoves(std::deque<uint32_t> results)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_RemoveResults = std::move(results);
    }
    void SetInitResult(uint32_t result)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_InitResult = result;
    }
    std::vector<Call> Calls()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Calls;
    }
    size_t Count(const std::string& what)
    {
        size_t n = 0;
        for (const Call& call : Calls())
            n += call.what == what;
        return n;
    }
    void SetServerTime(const icaltimetype& time) { m_ServerTime = time; }

    std::function<uint32_t(CFakeThread&)> m_OnRead;   // set before Run()
    std::atomic<bool> m_Returned{false};

private:
    // The next scripted result, 0 once the script has run out.
    uint32_t Next(std::deque<uint32_t>& script)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (script.empty())
            return 0;
        const uint32_t result = script.front();
        script.pop_front();
        return result;
    }
    void Record(const std::string& what)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Calls.push_back({what, m_TryWithoutProxy, CClock::NowMillis()});
    }

    CPluginHandler* m_Handler;
    int m_Poll;
    bool m_RetryProxy;
    std::mutex m_ClockMutex;   // guards m_InPass against the test's clock moves
    bool m_InPass = false;
    std::mutex m_Mutex;   // guards the script and the calls
    std::deque<uint32_t> m_WriteResults;
    std::deque<uint32_t> m_RemoveResults;
    uint32_t m_InitResult = 0;
    std::vector<Call> m_Calls;
};

class SyncLoopTest : public ::testing::Test
{
protected:
    void Start(int poll, bool retryProxy, bool network = true)
    {
        m_Thread = new CFakeThread(&m_Handler, poll, retryProxy, network);
        ASSERT_EQ(m_Thread->Run(), wxTHREAD_NO_ERROR);
    }
    void TearDown() override
    {
        if (m_Thread)
        {
            m_Thread->QuitThread(m_Thread);
            EXPECT_FALSE(m_Thread->WasKilled());
            delete m_Thread;
        }
    }
    // Moves the program clock on in steps, waking the loop after each, until the condition
    // holds; never sleeps more than a few real milliseconds per step.
    bool Drive(const std::function<bool()>& done, int64_t stepMillis = 1000, int maxSteps = 3000)
    {
        for (int i = 0; i < maxSteps; ++i)
        {
            if (done())
                return true;
            // One move at a time: the loop has looked at the clock and slept again before
            // the next one (or is busy in a pass, which freezes the clock anyway).
            const uint64_t sleeps = m_Thread->GetSleepCount();
            m_Thread->Advance(m_Clock, stepMillis);
            m_Thread->Wake();
            for (int spin = 0; spin < 2000 && m_Thread->GetSleepCount() == sleeps && !done(); ++spin)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return done();
    }
    // Moves the program clock a second at a time for a thread of the test's own, waking it
    // after each, `steps` times or until the condition holds.
    void DriveOther(CFakeThread* thread, int steps, const std::function<bool()>& done = nullptr)
    {
        for (int i = 0; i < steps && !(done && done()); ++i)
        {
            m_Clock.AdvanceMillis(1000);
            thread->Wake();
            std::this_thread::sleep_for(std::chrono::milliseconds(done ? 1 : 2));
        }
    }
    // Lets the loop run its current tick to the end without moving the clock.
    void Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }

    void QueueWrite(const char* uid)
    {
        icalcomponent* event = NewEvent(uid);
        m_Handler.Write(CIcalComponentArray{event});
        icalcomponent_free(event);
    }
    // The changes handed over together, as one flush of several items or the offline merge's
    // upload (a silent write) does.
    void QueueBatch(ASYNC_OPERATION_TYPE type, const std::vector<const char*>& uids)
    {
        CIcalComponentArray events;
        for (const char* uid : uids)
            events.push_back(NewEvent(uid));
        m_Handler.CreateOperation(true, type, events);
    }
    std::vector<std::string> CallNames()
    {
        std::vector<std::string> names;
        for (const Call& call : m_Thread->Calls())
            names.push_back(call.what);
        return names;
    }
    std::vector<std::pair<bool, wxString>> Reports()
    {
        std::vector<std::pair<bool, wxString>> reports;
        for (const auto& report : m_Recorder.WrittenReports())
            reports.emplace_back(report.success, report.id);
        return reports;
    }
    void StopThread()
    {
        m_Thread->QuitThread(m_Thread);
        delete m_Thread;
        m_Thread = nullptr;
    }
    std::vector<int> Statuses()
    {
        std::vector<int> result;
        for (const auto& status : m_Recorder.TrayStatuses())
            result.push_back(status.status);
        return result;
    }

    CTestClock m_Clock;
    CSourceApiRecorder m_Recorder;
    CTestHandler m_Handler{"Cal", "Network Shared Calendar"};
    CFakeThread* m_Thread = nullptr;
};

TEST_F(SyncLoopTest, WriteWithoutConnectionIsRetriedFirstInTheNextPass)
{
    QueueWrite("A");
    QueueWrite("B");
    Start(0, false);
    m_Thread->ScriptWrites({SOURCE_RESULT_NO_CONNECTION});
    ASSERT_TRUE(Drive([&] { return Statuses().size() >= 2; }));
    EXPECT_EQ(Statuses(), (std::vector<int>{2, 1}));
    EXPECT_EQ(m_Thread->Count("write:A"), 1u);
    EXPECT_EQ(m_Thread->Count("write:B"), 0u);
    EXPECT_EQ(m_Handler.GetOperationCount(true), 2);

    ASSERT_TRUE(Drive([&] { return Statuses().size() >= 4; }));
    Settle();
    EXPECT_EQ(Statuses(), (std::vector<int>{2, 1, 2, 0}));
    std::vector<std::string> order;
    for (const Call& call : m_Thread->Calls())
        order.push_back(call.what);
    EXPECT_EQ(order, (std::vector<std::string>{"init", "write:A", "final", "init", "write:A", "write:B", "final"}));
    EXPECT_EQ(m_Handler.GetOperationCount(true), 0);
}

// A change of several handed over together stops at the first that fails for good: the ones
// after it are not tried in that pass, but they stay queued, ahead of what came later, and go in
// the next pass; their editors hear at once that they are not written yet.
TEST_F(SyncLoopTest, ChangesHandedOverWithOneThatFailsGoInTheNextPass)
{
    for (const ASYNC_OPERATION_TYPE type :
         {ASYNC_OPERATION_TYPE_WRITE, ASYNC_OPERATION_TYPE_WRITE_SILENT, ASYNC_OPERATION_TYPE_REMOVE})
    {
        const bool remove = type == ASYNC_OPERATION_TYPE_REMOVE;
        const std::string what = remove ? "remove:" : "write:";
        QueueBatch(type, {"A", "B", "C"});
        QueueWrite("D");
        Start(0, false);
        if (remove)
            m_Thread->ScriptRemoves({SOURCE_RESULT_FAILED});
        else
            m_Thread->ScriptWrites({SOURCE_RESULT_FAILED});
        ASSERT_TRUE(Drive([&] { return Statuses().size() >= 4; })) << type;
        Settle();
        EXPECT_EQ(CallNames(), (std::vector<std::string>{"init", what + "A", "final", "init", what + "B", what + "C",
                                                         "write:D", "final"}))
            << type;
        EXPECT_EQ(Statuses(), (std::vector<int>{2, 0, 2, 0})) << type;
        EXPECT_EQ(Reports(), (std::vector<std::pair<bool, wxString>>{{false, "B"}, {false, "C"}})) << type;
        EXPECT_EQ(m_Handler.GetOperationCount(true), 0) << type;
        StopThread();
        m_Recorder.Clear();
    }
}

// The connection lost at the second change of several handed over together: the next pass
// tries again from that one; the first, which the service took, is not sent again.
TEST_F(SyncLoopTest, ChangesTheServiceTookBeforeTheConnectionWasLostAreNotSentAgain)
{
    for (const ASYNC_OPERATION_TYPE type : {ASYNC_OPERATION_TYPE_WRITE, ASYNC_OPERATION_TYPE_REMOVE})
    {
        const bool remove = type == ASYNC_OPERATION_TYPE_REMOVE;
        const std::string what = remove ? "remove:" : "write:";
        QueueBatch(type, {"A", "B", "C"});
        Start(0, false);
        if (remove)
            m_Thread->ScriptRemoves({0, SOURCE_RESULT_NO_CONNECTION});
        else
            m_Thread->ScriptWrites({0, SOURCE_RESULT_NO_CONNECTION});
        ASSERT_TRUE(Drive([&] { return Statuses().size() >= 4; })) << type;
        Settle();
        EXPECT_EQ(CallNames(), (std::vector<std::string>{"init", what + "A", what + "B", "final", "init", what + "B",
                                                         what + "C", "final"}))
            << type;
        EXPECT_EQ(Statuses(), (std::vector<int>{2, 1, 2, 0})) << type;
        EXPECT_TRUE(Reports().empty()) << type;
        EXPECT_EQ(m_Handler.GetOperationCount(true), 0) << type;
        StopThread();
        m_Recorder.Clear();
    }
}

// A refused sign-in at the second change of several handed over together: the editors of the
// ones after it, not tried, hear in that pass that they are not written yet, and not again when
// the next pass, refused too, keeps them waiting; then all go.
TEST_F(SyncLoopTest, ChangesARefusedSignInLeftUntriedAreToldOnceInThatPass)
{
    for (const ASYNC_OPERATION_TYPE type : {ASYNC_OPERATION_TYPE_WRITE, ASYNC_OPERATION_TYPE_REMOVE})
    {
        const bool remove = type == ASYNC_OPERATION_TYPE_REMOVE;
        const std::string what = remove ? "remove:" : "write:";
        QueueBatch(type, {"A", "B", "C", "D"});
        Start(0, false);
        const std::deque<uint32_t> script = {0, SOURCE_RESULT_AUTH_REFUSED, SOURCE_RESULT_AUTH_REFUSED};
        if (remove)
            m_Thread->ScriptRemoves(script);
        else
            m_Thread->ScriptWrites(script);
        ASSERT_TRUE(Drive([&] { return Statuses().size() >= 2; })) << type;
        EXPECT_EQ(Reports(), (std::vector<std::pair<bool, wxString>>{{false, "C"}, {false, "D"}})) << type;
        ASSERT_TRUE(Drive([&] { return Statuses().size() >= 6; })) << type;
        Settle();
        EXPECT_EQ(CallNames(), (std::vector<std::string>{"init", what + "A", what + "B", "final", "init", what + "B",
                                                         "final", "init", what + "B", what + "C", what + "D", "final"}))
            << type;
        EXPECT_EQ(Statuses(), (std::vector<int>{2, 1, 2, 1, 2, 0})) << type;
        EXPECT_EQ(Reports(), (std::vector<std::pair<bool, wxString>>{{false, "C"}, {false, "D"}})) << type;
        EXPECT_EQ(m_Handler.GetOperationCount(true), 0) << type;
        StopThread();
        m_Recorder.Clear();
    }
}

TEST_F(SyncLoopTest, RetriesAlternateBetweenWithoutAndWithTheProxy)
{
    QueueWrite("A");
    Start(0, true);
    m_Thread->ScriptWrites({SOURCE_RESULT_NO_CONNECTION, SOURCE_RESULT_NO_CONNECTION, SOURCE_RESULT_NO_CONNECTION});
    ASSERT_TRUE(Drive([&] { return m_Thread->Count("write:A") >= 4; }));
    std::vector<Call> writes;
    for (const Call& call : m_Thread->Calls())
        if (call.what == "write:A")
            writes.push_back(call);
    ASSERT_GE(writes.size(), 4u);
    // Through the proxy, at once without it, a minute later with it, at once without it.
    EXPECT_FALSE(writes[0].withoutProxy);
    EXPECT_TRUE(writes[1].withoutProxy);
    EXPECT_FALSE(writes[2].withoutProxy);
    EXPECT_TRUE(writes[3].withoutProxy);
    EXPECT_LE(writes[1].at - writes[0].at, 3000);
    EXPECT_GE(writes[2].at - writes[1].at, 60000);
    EXPECT_LE(writes[3].at - writes[2].at, 3000);
}

TEST_F(SyncLoopTest, WithoutProxyRetryEveryAttemptWaitsAMinute)
{
    QueueWrite("A");
    Start(0, false);
    m_Thread->ScriptWrites({SOURCE_RESULT_NO_CONNECTION, SOURCE_RESULT_NO_CONNECTION});
    ASSERT_TRUE(Drive([&] { return m_Thread->Count("write:A") >= 3; }));
    std::vector<int64_t> at;
    for (const Call& call : m_Thread->Calls())
        if (call.what == "write:A")
            at.push_back(call.at);
    EXPECT_GE(at[1] - at[0], 60000);
    EXPECT_GE(at[2] - at[1], 60000);
}

TEST_F(SyncLoopTest, FirstPollAfterTheIntervalAndNeverQueuedTwice)
{
    const int64_t start = m_Clock.Millis();
    Start(15, false);
    ASSERT_TRUE(Drive([&] { return m_Thread->Count("poll") >= 1; }));
    const int64_t firstPoll = m_Thread->Calls()[1].at;
    EXPECT_GE(firstPoll - start, 15 * 60000);
    EXPECT_LE(firstPoll - start, 15 * 60000 + 5000);

    // While the server cannot be reached the poll waits in the queue; later intervals add
    // no second one.
    m_Thread->SetInitResult(SOURCE_RESULT_NO_CONNECTION);
    int most = 0;
    Drive([&] {
        most = std::max(most, m_Handler.GetOperationCount(true));
        return false;
    }, 10000, 360);   // an hour
    EXPECT_GE(m_Thread->Count("init-poll") + m_Thread->Count("init"), 3u);
    EXPECT_EQ(most, 1);

    // A queued full read also keeps the poll out.
    m_Handler.Read();
    Drive([&] {
        most = std::max(most, m_Handler.GetOperationCount(true));
        return false;
    }, 10000, 200);
    EXPECT_EQ(most, 2);   // the waiting poll and the read, never a second poll
}

TEST_F(SyncLoopTest, InitializeFailureStillRunsTheOperationsAndFinalize)
{
    QueueWrite("A");
    Start(0, false);
    m_Thread->SetInitResult(SOURCE_RESULT_FAILED);
    ASSERT_TRUE(Drive([&] { return m_Thread->Count("final") == 1; }));
    Settle();
    EXPECT_EQ(m_Thread->Count("write:A"), 1u);
    EXPECT_EQ(Statuses(), (std::vector<int>{2, 0}));
}

// The server's clock against the local one, and what becomes the last-read time.
struct ClockCase
{
    const char* name;
    int localAheadSeconds;   // negative: the local clock is behind the server
    bool adjusted;
    const char* line;        // expected log line, or null for none
};

class ServerClockTest : public SyncLoopTest, public ::testing::WithParamInterface<ClockCase>
{
protected:
    CLogCapture m_Capture{0x1F};   // the lines are logged at debug level
};

TEST_P(ServerClockTest, LastReadTimeFollowsTheServerClock)
{
    const ClockCase& c = GetParam();
    m_Handler.Read();
    Start(0, false);
    icaltimetype taken = icaltime_null_time();
    m_Thread->m_OnRead = [&](CFakeThread& thread) {
        taken = icaltime_from_timet_with_zone(CClock::NowSeconds(), 0, icaltimezone_get_utc_timezone());
        thread.SetServerTime(icaltime_from_timet_with_zone(CClock::NowSeconds() - c.localAheadSeconds, 0,
                                                           icaltimezone_get_utc_timezone()));
        return 0u;
    };
    ASSERT_TRUE(Drive([&] { return m_Thread->Count("final") == 1; }));
    Settle();
    const icaltimetype lastRead = m_Handler.GetLastReadTime();
    const time_t expected = icaltime_as_timet(taken) - (c.adjusted ? c.localAheadSeconds : 0);
    EXPECT_EQ(icaltime_as_timet(lastRead), expected);
    if (c.line)
    {
        EXPECT_TRUE(m_Recorder.Logged(wxString("Cal: ") + c.line)) << c.line;
    }
    EXPECT_EQ(m_Recorder.Logged("Adjusting the last read time") || m_Recorder.Logged("Too large adjustment"), c.line != nullptr);
}

const ClockCase c_ClockCases[] = {
    {"FiveMinutesAhead", 300, true, "Adjusting the last read time by PT5M"},
    {"ThreeDaysAhead", 3 * 86400, false, "Too large adjustment. Something is not right. (P3D)"},
    {"OneWeekAhead", 7 * 86400, false, "Too large adjustment. Something is not right. (P1W)"},
    {"Behind", -300, false, nullptr},
    {"Same", 0, false, nullptr},
};
INSTANTIATE_TEST_SUITE_P(Cases, ServerClockTest, ::testing::ValuesIn(c_ClockCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SyncLoopTest, FailedReadKeepsTheLastReadTime)
{
    const icaltimetype before = icaltime_from_timet_with_zone(1000000000, 0, icaltimezone_get_utc_timezone());
    m_Handler.CreateOperation(true, ASYNC_OPERATION_TYPE_READ, CIcalComponentArray());
    m_Handler.SetLastReadTime(before);
    Start(0, false);
    m_Thread->m_OnRead = [](CFakeThread&) { return uint32_t(SOURCE_RESULT_FAILED); };
    ASSERT_TRUE(Drive([&] { return m_Thread->Count("final") == 1; }));
    Settle();
    EXPECT_EQ(icaltime_compare(m_Handler.GetLastReadTime(), before), 0);
}

TEST_F(SyncLoopTest, OfflineQueueReachesTheOfflineCopy)
{
    CTempDir folder;
    CTestHandler handler("Cal", "Network Shared Calendar", true);
    CFakeThread* thread = new CFakeThread(&handler, 0, false);
    thread->InitOfflineFile(folder.Path(), "Network Shared Calendar-Cal-Offline", true);
    icalcomponent* event = NewEvent("offline-1");
    handler.Write(CIcalComponentArray{event});
    icalcomponent_free(event);
    ASSERT_EQ(thread->Run(), wxTHREAD_NO_ERROR);
    const wxString file = thread->GetOfflineFile().GetFullPath();
    for (int i = 0; i < 3000 && CTempDir::ReadFile(file).find("offline-1") == std::string::npos; ++i)
    {
        m_Clock.AdvanceMillis(1000);
        thread->Wake();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::string text = CTempDir::ReadFile(file);
    EXPECT_NE(text.find("UID:offline-1"), std::string::npos);
    EXPECT_NE(text.find("X-TOSKAVELIN-OFFLINE:UPLOAD-PENDING"), std::string::npos);
    thread->QuitThread(thread);
    EXPECT_FALSE(thread->WasKilled());
    delete thread;
}

TEST_F(SyncLoopTest, ChangesQueuedJustBeforeQuitReachTheOfflineCopy)
{
    CTempDir folder;
    CTestHandler handler("Cal", "Network Shared Calendar", true);
    CFakeThread* thread = new CFakeThread(&handler, 0, false);
    thread->InitOfflineFile(folder.Path(), "Network Shared Calendar-Cal-Offline", true);
    ASSERT_EQ(thread->Run(), wxTHREAD_NO_ERROR);
    // Once the loop sleeps it does not flush again before the clock moves.
    (void)WaitUntil([&] { return thread->GetSleepCount() != 0; });
    icalcomponent* event = NewEvent("late-edit");
    handler.Write(CIcalComponentArray{event});
    icalcomponent_free(event);
    thread->QuitThread(thread);
    delete thread;
    const std::string text = CTempDir::ReadFile(folder.File("Network Shared Calendar-Cal-Offline.ics"));
    EXPECT_NE(text.find("UID:late-edit"), std::string::npos);
    EXPECT_NE(text.find("X-TOSKAVELIN-OFFLINE:UPLOAD-PENDING"), std::string::npos);
}

// A pass shares no lock with other calendars: one calendar's slow transfer never holds up
// another's pass, whether the other is a local file or a network source.
TEST_F(SyncLoopTest, NoPassWaitsForAnotherCalendarsTransfer)
{
    QueueWrite("A");
    {
        wxCriticalSectionLocker held(CThreadHelper::c_AccessCriticalSection);
        Start(0, false, false);
        EXPECT_TRUE(Drive([&] { return m_Thread->Count("write:A") == 1; }));
    }
    Settle();

    CTestHandler network("Cal", "Network Shared Calendar");
    icalcomponent* event = NewEvent("N");
    network.Write(CIcalComponentArray{event});
    icalcomponent_free(event);
    CFakeThread* thread = new CFakeThread(&network, 0, false, true);
    {
        wxCriticalSectionLocker held(CThreadHelper::c_AccessCriticalSection);
        ASSERT_EQ(thread->Run(), wxTHREAD_NO_ERROR);
        DriveOther(thread, 3000, [&] { return thread->Count("write:N") != 0; });
        EXPECT_EQ(thread->Count("write:N"), 1u);
    }
    thread->QuitThread(thread);
    delete thread;
}

// A local file is read at once when its thread starts, while the start-up delay still holds the
// network sources back and without waiting for the loop's first tick; a network source reads
// only once the delay has passed.
TEST_F(SyncLoopTest, LocalFilesAreReadAtOnceNetworkSourcesAfterTheStartupDelay)
{
    m_Recorder.SetStartupDelayPassed(false);
    m_Handler.CreateOperation(true, ASYNC_OPERATION_TYPE_READ, CIcalComponentArray());
    Start(0, false, false);
    // The clock stands still: only a read that waits for nothing happens.
    (void)WaitUntil([&] { return Statuses().size() >= 2; });
    EXPECT_EQ(m_Thread->Count("read"), 1u);
    EXPECT_EQ(Statuses(), (std::vector<int>{2, 0}));

    CTestHandler network("Cal", "Network Shared Calendar");
    network.CreateOperation(true, ASYNC_OPERATION_TYPE_READ, CIcalComponentArray());
    CFakeThread* thread = new CFakeThread(&network, 0, false, true);
    ASSERT_EQ(thread->Run(), wxTHREAD_NO_ERROR);
    DriveOther(thread, 20);
    EXPECT_EQ(thread->Count("read"), 0u);
    m_Recorder.SetStartupDelayPassed(true);
    DriveOther(thread, 3000, [&] { return thread->Count("read") != 0; });
    EXPECT_EQ(thread->Count("read"), 1u);
    thread->QuitThread(thread);
    delete thread;
}

// The first read of a local file may be queued just after its thread went to sleep: the thread
// looks again within 50 ms until its first pass, not a second later.
TEST_F(SyncLoopTest, LocalFileQueuedLateIsReadWithin50Ms)
{
    Start(0, false, false);
    (void)WaitUntil([&] { return m_Thread->GetSleepCount() != 0; });
    ASSERT_GT(m_Thread->GetSleepCount(), 0u) << "asleep with nothing to do";
    m_Handler.CreateOperation(true, ASYNC_OPERATION_TYPE_READ, CIcalComponentArray());
    m_Thread->Advance(m_Clock, 50);
    m_Thread->Wake();
    (void)WaitUntil([&] { return m_Thread->Count("read") != 0; });
    EXPECT_EQ(m_Thread->Count("read"), 1u);
}

// A pass that takes a minute (a slow server) is no sign of a suspension; a jump of the clock
// between two ticks is.
TEST_F(SyncLoopTest, SuspensionIsSeenOnTheClockNotInTransferTimes)
{
    const wxString suspended = "possibly means that the computer was suspended";
    m_Handler.Read();
    Start(0, false);
    m_Thread->m_OnRead = [&](CFakeThread&) {
        m_Clock.AdvanceMillis(60000);
        return uint32_t(0);
    };
    ASSERT_TRUE(Drive([&] { return m_Thread->Count("final") == 1; }));
    ASSERT_TRUE(Drive([&] { return m_Thread->GetSleepCount() > 3; }));
    Drive([&] { return false; }, 1000, 5);
    EXPECT_FALSE(m_Recorder.Logged(suspended));

    Drive([&] { return false; }, 31000, 1);
    ASSERT_TRUE(Drive([&] { return m_Recorder.Logged(suspended); }));
}

// A loopback server that accepts connections (through the listen queue) and never answers.
class CSilentServer
{
public:
    CSilentServer()
    {
        m_Socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof(address);
        if (::bind(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
            ::listen(m_Socket, 4) == 0 &&
            ::getsockname(m_Socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_Port = ntohs(address.sin_port);
    }
    ~CSilentServer() { ::close(m_Socket); }
    int Port() const { return m_Port; }

private:
    int m_Socket = -1;
    int m_Port = 0;
};

TEST_F(SyncLoopTest, QuitEndsAHungTransferWithoutKillingTheThread)
{
    CSilentServer server;
    ASSERT_NE(server.Port(), 0);
    std::atomic<bool> inTransfer{false};
    std::atomic<int> curlResult{-1};
    m_Handler.Read();
    Start(0, false);
    const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/cal.ics";
    m_Thread->m_OnRead = [&](CFakeThread& thread) {
        CURL* curl = curl_easy_init();
        thread.ConfigureTransfer(curl, &m_Handler);
        wxMemoryBuffer body;
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CThreadHelper::MemWrite);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
        inTransfer = true;
        curlResult = curl_easy_perform(curl);
        curl_easy_cleanup(curl);
        return uint32_t(SOURCE_RESULT_FAILED);
    };
    ASSERT_TRUE(Drive([&] { return inTransfer.load(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(curlResult.load(), -1);   // still waiting for the reply

    wxStopWatch watch;
    m_Thread->QuitThread(m_Thread);
    EXPECT_LT(watch.Time(), 3000);
    EXPECT_FALSE(m_Thread->WasKilled());
    EXPECT_TRUE(m_Thread->m_Returned.load());
    EXPECT_EQ(curlResult.load(), CURLE_ABORTED_BY_CALLBACK);
    delete m_Thread;
    m_Thread = nullptr;
}

TEST_F(SyncLoopTest, QuitOfAThreadThatNeverRanReturnsAtOnce)
{
    CFakeThread thread(&m_Handler, 0, false);
    wxStopWatch watch;
    thread.QuitThread(&thread);
    EXPECT_LT(watch.Time(), 1000);
    EXPECT_TRUE(thread.ShouldQuit());
}

TEST_F(SyncLoopTest, QuitBetweenPassesIsQuick)
{
    Start(0, false);
    Drive([&] { return false; }, 1000, 5);
    wxStopWatch watch;
    m_Thread->QuitThread(m_Thread);
    EXPECT_LT(watch.Time(), 1000);
    EXPECT_TRUE(m_Thread->m_Returned.load());
    delete m_Thread;
    m_Thread = nullptr;
}
}   // namespace

// The flush at shutdown queues the last changes just before the quit: the thread carries out
// the writes and removals (in one pass, with its start and end), not the reads, before it ends.
TEST_F(SyncLoopTest, ChangesQueuedJustBeforeQuitAreCarriedOut)
{
    Start(0, false);
    (void)WaitUntil([&] { return m_Thread->GetSleepCount() != 0; });
    QueueWrite("late");
    m_Handler.Read();
    icalcomponent* gone = NewEvent("gone");
    m_Handler.Remove(CIcalComponentArray{gone});
    icalcomponent_free(gone);
    m_Thread->QuitThread(m_Thread);
    EXPECT_FALSE(m_Thread->WasKilled());
    std::vector<std::string> calls;
    for (const Call& call : m_Thread->Calls())
        calls.push_back(call.what);
    EXPECT_EQ(calls, (std::vector<std::string>{"init", "write:late", "remove:gone", "final"}));
    EXPECT_EQ(m_Handler.GetOperationCount(true), 0);
    delete m_Thread;
    m_Thread = nullptr;
}

// A calendar kept without an offline copy: what the quit could not send (a write queued late, a
// removal, and a write that failed for want of a connection) waits in a file, and the next start
// sends it first, in its old order and before the read that would bring back the older copy.
TEST_F(SyncLoopTest, ChangesUnsentAtQuitGoOutFirstAtTheNextStart)
{
    CTempDir folder;
    const wxString unsent = folder.File("Network Shared Calendar-Cal-Unsent.ics");
    {
        CTestHandler handler("Cal", "Network Shared Calendar");
        auto* thread = new CFakeThread(&handler, 0, false);
        thread->InitOfflineFile(folder.Path(), "Network Shared Calendar-Cal-Offline", false);
        thread->SetInitResult(SOURCE_RESULT_NO_CONNECTION);
        ASSERT_EQ(thread->Run(), wxTHREAD_NO_ERROR);
        (void)WaitUntil([&] { return thread->GetSleepCount() != 0; });
        for (const char* uid : {"edited", "second"})
        {
            icalcomponent* event = NewEvent(uid);
            handler.Write(CIcalComponentArray{event});
            icalcomponent_free(event);
        }
        icalcomponent* gone = NewEvent("gone");
        handler.Remove(CIcalComponentArray{gone});
        icalcomponent_free(gone);
        thread->QuitThread(thread);
        EXPECT_FALSE(thread->WasKilled());
        delete thread;
    }
    const std::string text = CTempDir::ReadFile(unsent);
    for (const char* expected : {"UID:edited", "UID:second", "UID:gone", "X-TOSKAVELIN-UNSENT:WRITE",
                                 "X-TOSKAVELIN-UNSENT:REMOVE"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    EXPECT_LT(text.find("UID:edited"), text.find("UID:second"));

    CTestHandler handler("Cal", "Network Shared Calendar");
    handler.Read();
    auto* thread = new CFakeThread(&handler, 0, false);
    thread->InitOfflineFile(folder.Path(), "Network Shared Calendar-Cal-Offline", false);
    thread->ScriptWrites({0, SOURCE_RESULT_NO_CONNECTION});
    ASSERT_EQ(thread->Run(), wxTHREAD_NO_ERROR);
    for (int i = 0; i < 3000 && thread->Count("final") == 0; ++i)
    {
        m_Clock.AdvanceMillis(1000);
        thread->Wake();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::vector<std::string> calls;
    for (const Call& call : thread->Calls())
        calls.push_back(call.what);
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 3),
              (std::vector<std::string>{"init", "write:edited", "write:second"}));
    // The second write found no connection: it is still queued, and it is what the next quit
    // keeps; the file holds nothing already sent.
    EXPECT_FALSE(wxFileExists(unsent));
    thread->SetInitResult(SOURCE_RESULT_NO_CONNECTION);
    thread->QuitThread(thread);
    delete thread;
    const std::string kept = CTempDir::ReadFile(unsent);
    EXPECT_EQ(kept.find("UID:edited"), std::string::npos);
    EXPECT_NE(kept.find("UID:second"), std::string::npos);
    EXPECT_NE(kept.find("UID:gone"), std::string::npos);
}

// A damaged file of unsent changes is set aside whole, never read as changes nor overwritten.
TEST_F(SyncLoopTest, ADamagedFileOfUnsentChangesIsKeptAside)
{
    CTempDir folder;
    const wxString unsent = folder.File("Network Shared Calendar-Cal-Unsent.ics");
    ASSERT_TRUE(CTempDir::WriteFile(unsent, "not a calendar \x01\xff"));
    CTestHandler handler("Cal", "Network Shared Calendar");
    auto* thread = new CFakeThread(&handler, 0, false);
    thread->InitOfflineFile(folder.Path(), "Network Shared Calendar-Cal-Offline", false);
    ASSERT_EQ(thread->Run(), wxTHREAD_NO_ERROR);
    (void)WaitUntil([&] { return thread->GetSleepCount() != 0; });
    thread->QuitThread(thread);
    delete thread;
    EXPECT_EQ(handler.GetOperationCount(true), 0);
    EXPECT_FALSE(wxFileExists(unsent));
    EXPECT_EQ(CTempDir::ReadFile(unsent + ".damaged"), "not a calendar \x01\xff");
    bool logged = false;
    for (const auto& line : m_Recorder.LogLines())
        logged |= line.text.Contains("is not an iCalendar file; it was kept as");
    EXPECT_TRUE(logged);
}

/*
 * Exercises the operation queues, the logging and the iCalendar property helpers of
 * CPluginHandler. The queue tests hand components in through Write, Remove, Read or
 * CreateOperation and take the resulting operations out with GetOperation, whose second argument
 * chooses between peeking and taking. A handler has an online queue, where a newer change of a
 * single item displaces a queued one, and an offline queue, which keeps every change in order. An
 * operation that is taken belongs to the taker until it is deleted or given back with
 * PrependOperation. In these tests the API recorder is declared before the handler, so it outlives
 * the handler's destructor. The property tests need neither and call static helpers on events
 * parsed from text.
 */
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <libical/ical.h>

#include "LogCapture.h"
#include "Plugins/Common/PluginHandler.h"
#include "SourceApiRecorder.h"
#include "TestHandler.h"

namespace
{
// The source type of the handlers here.
const char* const c_Type = "iCalendar Format";
// Matched as a substring of the handler's replacement message. The tests count replacements by it,
// so a change of that message has to be made here too.
const char* const c_Replaced = "is already in the operation queue. Removing it...";

// A VEVENT with that UID (none for an empty text) and summary; the caller frees it.
icalcomponent* NewEvent(const std::string& uid, const std::string& summary = "item")
{
    icalcomponent* event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
    // Adding a property hands it to the component, so freeing the event later frees its UID and
    // summary as well.
    if (!uid.empty())
        icalcomponent_add_property(event, icalproperty_new_uid(uid.c_str()));
    icalcomponent_add_property(event, icalproperty_new_summary(summary.c_str()));
    return event;
}

// Frees the components of an array the test made.
struct CEvents
{
    explicit CEvents(const std::vector<std::string>& uids)
    {
        // "-" maps to an empty text, for which NewEvent leaves the UID property out altogether
        // instead of adding an empty one.
        for (const std::string& uid : uids)
            array.push_back(NewEvent(uid == "-" ? "" : uid));
    }
    ~CEvents()
    {
        for (icalcomponent* c : array)
            icalcomponent_free(c);
    }
    CIcalComponentArray array;
};

// "W:A,B" for a write of A and B: the queue in one comparable text per operation.
std::vector<std::string> Describe(CPluginHandler& handler, bool online)
{
    // Indexed with the numeric value of op->type, so the order here must follow the values of
    // ASYNC_OPERATION_TYPE from 0 on. A new type in the enum needs its text at the same position.
    static const char* const c_Types[] = {"READ", "POLL", "W", "WS", "R"};
    std::vector<std::string> result;
    // Each operation is taken off and deleted, so describing a queue empties it: a second call for
    // the same queue returns an empty vector. Checks that need the queue filled, such as
    // GetOperationCount, have to come before.
    while (AsyncOperation* op = handler.GetOperation(online, false))
    {
        std::string text = c_Types[op->type];
        for (size_t i = 0; i < op->components.size(); ++i)
        {
            const wxString uid = CPluginHandler::GetGuid(op->components[i]);
            // The first component is preceded by a colon and the later ones by a comma; a missing
            // UID shows as "-". A write of A and of an item without UID thus gives "W:A,-", and a
            // read without components stays "READ". The UTF-8 buffer is a temporary that lives
            // until the end of this statement, long enough for std::string to copy it.
            text += (i ? "," : ":") + std::string(uid.empty() ? "-" : uid.utf8_str().data());
        }
        result.push_back(text);
        delete op;
    }
    return result;
}

// One call on the handler. A READ step takes no components, so its uids are left empty.
struct Step
{
    enum Kind { WRITE, REMOVE, READ } kind;
    std::vector<std::string> uids;   // "-" is a component without UID
};

struct QueueCase
{
    const char* name;
    // Passed to the handler's constructor. With false, Write, Remove and Read fill the online
    // queue alone, so the offline list of such a case is empty.
    bool keepOffline;
    std::vector<Step> steps;
    // The expected queues in the notation of Describe, front first.
    std::vector<std::string> online;
    std::vector<std::string> offline;
    int replacements;   // debug lines about a replaced operation
};

// GoogleTest finds this overload by argument lookup and prints the case name in its messages;
// without it the parameter would appear as raw bytes.
void PrintTo(const QueueCase& c, std::ostream* os)
{
    *os << c.name;
}

class QueueReplacementTest : public ::testing::TestWithParam<QueueCase>
{
};

TEST_P(QueueReplacementTest, LeavesTheExpectedQueues)
{
    const QueueCase& c = GetParam();
    CSourceApiRecorder api;
    CLogCapture log;
    CTestHandler handler("Cal", c_Type, c.keepOffline);
    for (const Step& step : c.steps)
    {
        // Freed at the end of each step, while the queues are read only after the last one. The
        // UIDs can still be right then only if the handler queued copies.
        CEvents events(step.uids);
        bool accepted = false;
        switch (step.kind)
        {
        case Step::WRITE: accepted = handler.Write(events.array); break;
        case Step::REMOVE: accepted = handler.Remove(events.array); break;
        case Step::READ: accepted = handler.Read(); break;
        }
        // An empty write or removal must be accepted too, although it queues nothing.
        EXPECT_TRUE(accepted);
    }
    // The recorded log lines are looked at after this, and taking operations off may add lines of
    // its own; that is why the loop below filters by text instead of expecting an exact list.
    EXPECT_EQ(Describe(handler, true), c.online);
    EXPECT_EQ(Describe(handler, false), c.offline);

    int debugLines = 0;
    for (const auto& line : api.LogLines())
    {
        if (!line.text.Contains(c_Replaced))
            continue;
        // 16 is the debug level, as the "DEBUG: " prefix counted below shows.
        EXPECT_EQ(line.level, 16) << line.text;
        EXPECT_TRUE(line.text.StartsWith("Cal: Component \"")) << line.text;
        ++debugLines;
    }
    EXPECT_EQ(debugLines, c.replacements);
    // The same messages are counted a second time in the log capture, since each has to reach both
    // the source API and the log.
    EXPECT_EQ(log.Count(wxString("DEBUG: Cal: Component \"")), c.replacements);
}

// A change displaces a queued one only if both hold exactly one component and the UIDs are equal;
// the new one goes to the end. In OnlyTheFirstMatchIsReplaced the online queue runs W:A, then W:A
// and W:A,B, since a batch displaces nothing. The second write of A removes the first one and
// leaves W:A,B and W:A. The removal of A then displaces that write, which gives W:A,B and R:A with
// two replacements. Offline queues show every change, because nothing is displaced there.
const QueueCase c_QueueCases[] = {
    {"TwoWritesOfOneItemWithOfflineCopy", true,
     {{Step::WRITE, {"A"}}, {Step::WRITE, {"A"}}}, {"W:A"}, {"W:A", "W:A"}, 1},
    {"RepeatedWriteMovesToTheLaterPosition", true,
     {{Step::WRITE, {"A"}}, {Step::WRITE, {"B"}}, {Step::WRITE, {"A"}}},
     {"W:B", "W:A"}, {"W:A", "W:B", "W:A"}, 1},
    {"WriteThenRemoveLeavesOnlyTheRemoval", false,
     {{Step::WRITE, {"A"}}, {Step::REMOVE, {"A"}}}, {"R:A"}, {}, 1},
    {"RemoveThenWriteLeavesOnlyTheWrite", true,
     {{Step::REMOVE, {"A"}}, {Step::WRITE, {"A"}}}, {"W:A"}, {"R:A", "W:A"}, 1},
    {"WriteOfTwoThenOneKeepsBoth", false,
     {{Step::WRITE, {"A", "B"}}, {Step::WRITE, {"A"}}}, {"W:A,B", "W:A"}, {}, 0},
    {"WriteOfOneThenTwoKeepsBoth", false,
     {{Step::WRITE, {"A"}}, {Step::WRITE, {"A", "B"}}}, {"W:A", "W:A,B"}, {}, 0},
    {"EmptyWriteAndRemoveQueueNothing", true,
     {{Step::WRITE, {}}, {Step::REMOVE, {}}}, {}, {}, 0},
    {"ItemsWithoutUidShareTheEmptyUid", false,
     {{Step::WRITE, {"-"}}, {Step::WRITE, {"-"}}}, {"W:-"}, {}, 1},
    {"OnlyTheFirstMatchIsReplaced", false,
     {{Step::WRITE, {"A"}}, {Step::WRITE, {"A", "B"}}, {Step::WRITE, {"A"}}, {Step::REMOVE, {"A"}}},
     {"W:A,B", "R:A"}, {}, 2},
    {"ReadsAreNeverReplaced", true,
     {{Step::READ, {}}, {Step::WRITE, {"A"}}, {Step::READ, {}}},
     {"READ", "W:A", "READ"}, {"READ", "W:A", "READ"}, 0},
    {"WithoutOfflineCopyTheOfflineQueueStaysEmpty", false,
     {{Step::READ, {}}, {Step::WRITE, {"A"}}, {Step::REMOVE, {"B"}}}, {"READ", "W:A", "R:B"}, {}, 0},
};

// GoogleTest builds the test names from these texts, so each case name must be unique and consist
// of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Cases, QueueReplacementTest, ::testing::ValuesIn(c_QueueCases),
                         [](const ::testing::TestParamInfo<QueueCase>& info) { return info.param.name; });

TEST(PluginHandlerTest, OperationsHoldTheirOwnDeepCopies)
{
    CSourceApiRecorder api;
    CTestHandler handler("Cal", c_Type, true);
    icalcomponent* original = NewEvent("A", "before");
    const CIcalComponentArray array = {original};
    ASSERT_TRUE(handler.Write(array));
    icalcomponent_free(original);   // the caller frees at once

    // The unique_ptrs take over the operations, because GetOperation without peeking gives up the
    // queue's ownership.
    std::unique_ptr<AsyncOperation> online(handler.GetOperation(true, false));
    std::unique_ptr<AsyncOperation> offline(handler.GetOperation(false, false));
    ASSERT_TRUE(online && offline);
    ASSERT_EQ(online->components.size(), 1u);
    ASSERT_EQ(offline->components.size(), 1u);
    EXPECT_NE(online->components[0], offline->components[0]);
    EXPECT_STREQ(icalcomponent_get_summary(online->components[0]), "before");
    // Changing one copy and reading the other shows that the two queues do not share properties
    // either, which different component pointers alone would not prove.
    icalcomponent_set_summary(online->components[0], "changed online");
    EXPECT_STREQ(icalcomponent_get_summary(offline->components[0]), "before");
}

TEST(PluginHandlerTest, CreateOperationOwnsWhatItIsGiven)
{
    CSourceApiRecorder api;
    CTestHandler handler("Cal", c_Type);
    // Components handed with a read are not kept; they are freed, not leaked (the sanitizer
    // build shows it with ASAN_OPTIONS=detect_leaks=1).
    handler.CreateOperation(true, ASYNC_OPERATION_TYPE_READ_POLL, {NewEvent("A")});
    // The event is created in the call and never freed here: CreateOperation takes ownership,
    // unlike Write and Remove, which copy and leave the caller's components alone.
    handler.CreateOperation(true, ASYNC_OPERATION_TYPE_WRITE_SILENT, {NewEvent("B")});
    // A silent write without components queues nothing, so the count below is 2: the poll and the
    // write of B.
    handler.CreateOperation(true, ASYNC_OPERATION_TYPE_WRITE_SILENT, {});
    EXPECT_EQ(handler.GetOperationCount(true), 2);
    EXPECT_TRUE(handler.HasOperation(true, ASYNC_OPERATION_TYPE_READ_POLL));
    EXPECT_TRUE(handler.HasOperation(true, ASYNC_OPERATION_TYPE_WRITE_SILENT));
    EXPECT_FALSE(handler.HasOperation(true, ASYNC_OPERATION_TYPE_WRITE));
    EXPECT_FALSE(handler.HasOperation(false, ASYNC_OPERATION_TYPE_READ_POLL));
    EXPECT_EQ(Describe(handler, true), (std::vector<std::string>{"POLL", "WS:B"}));
}

TEST(PluginHandlerTest, EmptyQueuesAnswerNothing)
{
    CSourceApiRecorder api;
    CTestHandler handler("Cal", c_Type, true);
    // Peeking and taking both answer an empty queue with null, which is what the draining loops of
    // the tests rely on to stop.
    EXPECT_EQ(handler.GetOperation(true, true), nullptr);
    EXPECT_EQ(handler.GetOperation(false, false), nullptr);
    EXPECT_EQ(handler.GetOperationCount(true), 0);
    EXPECT_FALSE(handler.HasOperation(true, ASYNC_OPERATION_TYPE_READ));
    EXPECT_FALSE(handler.HasOperation(false, ASYNC_OPERATION_TYPE_READ));
}

TEST(PluginHandlerTest, PeekLeavesAndPrependPutsBackAtTheFront)
{
    CSourceApiRecorder api;
    CTestHandler handler("Cal", c_Type);
    CEvents a({"A"}), b({"B"});
    ASSERT_TRUE(handler.Write(a.array));
    ASSERT_TRUE(handler.Write(b.array));

    // A peeked operation still belongs to the queue and must not be deleted. Taking it afterwards
    // yields the very same pointer, and only then does the count drop from 2 to 1.
    AsyncOperation* peeked = handler.GetOperation(true, true);
    ASSERT_NE(peeked, nullptr);
    EXPECT_EQ(handler.GetOperationCount(true), 2);
    AsyncOperation* taken = handler.GetOperation(true, false);
    EXPECT_EQ(taken, peeked);
    EXPECT_EQ(handler.GetOperationCount(true), 1);
    // Ownership goes back to the handler here. The operation returns to the front, ahead of B, so
    // the original order A, B is restored; B is another item and does not displace it.
    handler.PrependOperation(true, taken);   // e.g. no connection: try again later
    EXPECT_EQ(handler.GetOperation(true, true), taken);
    EXPECT_EQ(Describe(handler, true), (std::vector<std::string>{"W:A", "W:B"}));
}

// A change put back (its try failed) gives way to a newer change of its item queued meanwhile,
// as a queued one does: a removal handed over while an unanswered creation was being put back
// must not come after a second try of that creation.
TEST(PluginHandlerTest, APutBackChangeGivesWayToANewerOneOfItsItem)
{
    // queuedType and queued describe the change already waiting, putBack the UIDs of the write
    // whose try failed. kept is the expected answer of PrependOperation, and queue is what
    // Describe shows afterwards.
    const struct
    {
        const char* name;
        ASYNC_OPERATION_TYPE queuedType;
        const char* queued;
        std::vector<const char*> putBack;
        bool online;
        bool kept;
        std::vector<std::string> queue;
    } cases[] = {
        {"a removal of it", ASYNC_OPERATION_TYPE_REMOVE, "A", {"A"}, true, false, {"R:A"}},
        {"an edit of it", ASYNC_OPERATION_TYPE_WRITE, "A", {"A"}, true, false, {"W:A"}},
        {"another item", ASYNC_OPERATION_TYPE_REMOVE, "B", {"A"}, true, true, {"W:A", "R:B"}},
        {"a batch", ASYNC_OPERATION_TYPE_REMOVE, "A", {"A", "B"}, true, true, {"W:A,B", "R:A"}},
        {"offline", ASYNC_OPERATION_TYPE_REMOVE, "A", {"A"}, false, true, {"W:A", "R:A"}},
    };
    // The batch A,B is kept although a removal of A waits, since dropping it would lose the change
    // of B. It goes in front, so the removal of A still comes last. Offline, the write is kept
    // even for the same single item.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CSourceApiRecorder api;
        CTestHandler handler("Cal", c_Type);
        handler.CreateOperation(c.online, c.queuedType, {NewEvent(c.queued)});
        CIcalComponentArray components;
        for (const char* uid : c.putBack)
            components.push_back(NewEvent(uid));
        // The handler owns the operation whatever the answer: with false it was not queued, and
        // the caller must not use or free it any more.
        EXPECT_EQ(handler.PrependOperation(c.online, new AsyncOperation(ASYNC_OPERATION_TYPE_WRITE, components)),
                  c.kept);
        EXPECT_EQ(Describe(handler, c.online), c.queue);
    }
}

TEST(PluginHandlerTest, ReadMakesTheNextReadAFullOne)
{
    CSourceApiRecorder api;
    CTestHandler handler("Cal", c_Type);
    // A null time stands for "no read yet", and Read goes back to it, so that an explicitly
    // requested read does not build on an earlier one. ResetLastReadTime does the same without
    // queuing an operation.
    EXPECT_TRUE(icaltime_is_null_time(handler.GetLastReadTime()));
    handler.SetLastReadTime(icaltime_from_string("20251221T120000Z"));
    EXPECT_FALSE(icaltime_is_null_time(handler.GetLastReadTime()));
    EXPECT_STREQ(icaltime_as_ical_string(handler.GetLastReadTime()), "20251221T120000Z");
    ASSERT_TRUE(handler.Read());
    EXPECT_TRUE(icaltime_is_null_time(handler.GetLastReadTime()));
    handler.SetLastReadTime(icaltime_from_string("20251221T120000Z"));
    handler.ResetLastReadTime();
    EXPECT_TRUE(icaltime_is_null_time(handler.GetLastReadTime()));
}

// The destructor frees whatever is still queued: the sanitizer build fails on a double free, and
// with ASAN_OPTIONS=detect_leaks=1 on a leak.
TEST(PluginHandlerTest, DestructorFreesQueuedOperations)
{
    CSourceApiRecorder api;
    auto handler = std::make_unique<CTestHandler>("Cal", c_Type, true);
    CEvents events({"A", "B"});
    ASSERT_TRUE(handler->Write(events.array));
    ASSERT_TRUE(handler->Read());
    // Put in front of the offline copies, so at destruction the offline queue holds R:C, W:A,B and
    // READ, and the online queue W:A,B and READ. Both queues and each kind of ownership, copied
    // and handed over, are covered.
    handler->PrependOperation(false, new AsyncOperation(ASYNC_OPERATION_TYPE_REMOVE, {NewEvent("C")}));
    handler.reset();
}

TEST(PluginHandlerTest, LogPutsTheCalendarNameInFrontAndNeverFormatsTheText)
{
    CSourceApiRecorder api;
    CLogCapture log;
    CTestHandler handler("Family", c_Type);
    // Log takes the text as it is: "% d" and "%s" must come out unchanged, as there are no
    // arguments to fill them. LogArgs is the one that formats.
    handler.Log(2, "100% done %s");
    handler.LogArgs(1, "Failed to open %s (%S): %d", wxString("file.ics"), "narrow", 5);
    handler.LogArgs(16, "debug %d", 7);
    const auto lines = api.LogLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].level, 2);
    EXPECT_EQ(lines[0].text, "Family: 100% done %s");
    EXPECT_EQ(lines[1].level, 1);
    EXPECT_EQ(lines[1].text, "Family: Failed to open file.ics (narrow): 5");
    EXPECT_EQ(lines[2].text, "Family: debug 7");
    // The levels 2, 1 and 16 show up as the prefixes WARNING, ERROR and DEBUG in the log.
    EXPECT_TRUE(log.Contains("WARNING: Family: 100% done %s"));
    EXPECT_TRUE(log.Contains("ERROR: Family: Failed to open file.ics (narrow): 5"));
    EXPECT_TRUE(log.Contains("DEBUG: Family: debug 7"));
}

TEST(PluginHandlerTest, LogArgsFormatsNothingWhileTheLevelIsOff)
{
    CSourceApiRecorder api;
    // The mask has a bit per level: 0x3 is 1 + 2, so levels 16 and 8 are off and only the warning
    // of level 2 arrives, at the recorder as well as in the log.
    CLogCapture log(0x3);   // errors and warnings only
    CTestHandler handler("Cal", c_Type);
    handler.LogArgs(16, "debug %d", 1);
    handler.LogArgs(8, "verbose %d", 2);
    handler.LogArgs(2, "warning %d", 3);
    const auto lines = api.LogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "Cal: warning 3");
}

// A producer on one thread keeps writing single items that it frees at once, some with the same
// UID so that queued operations are replaced, while a consumer on another thread works both
// queues off. Run under ThreadSanitizer or AddressSanitizer this shows no race or use after free;
// in every build each write is either consumed or replaced exactly once.
TEST(PluginHandlerTest, ProducerAndConsumerThreadsShareTheQueues)
{
    CSourceApiRecorder api;
    CLogCapture log;   // debug on: every replacement is logged and counted below
    CTestHandler handler("Cal", c_Type, true);
    const int c_Writes = 3000;
    std::atomic<bool> producing{true};
    std::atomic<int> consumedOnline{0}, consumedOffline{0};

    auto consume = [&](bool online, std::atomic<int>& consumed) {
        for (;;)
        {
            // Read before the queue is asked. The other way round, the producer could queue its
            // last operation and finish between the empty answer and the reading of the flag, and
            // the consumer would leave with work still queued.
            const bool wasProducing = producing;
            AsyncOperation* op = handler.GetOperation(online, false);
            if (!op)
            {
                if (!wasProducing)
                    return;
                std::this_thread::yield();
                continue;
            }
            for (icalcomponent* c : op->components)
            {
                // Printing walks through the whole component, so a copy freed too early would be
                // touched here. The _r variant returns a buffer the caller has to free.
                char* text = icalcomponent_as_ical_string_r(c);
                EXPECT_NE(std::string(text).find("UID:item"), std::string::npos);
                icalmemory_free_buffer(text);
            }
            delete op;
            ++consumed;
        }
    };
    std::thread consumer([&] { consume(true, consumedOnline); });
    std::thread offlineConsumer([&] { consume(false, consumedOffline); });
    std::thread producer([&] {
        for (int i = 0; i < c_Writes; ++i)
        {
            // Seven UIDs in rotation make it likely that a change of the same item is still
            // queued, while the running number keeps the summaries distinct.
            icalcomponent* event = NewEvent("item" + std::to_string(i % 7), "n" + std::to_string(i));
            const CIcalComponentArray array = {event};
            // Every fifth change, from i = 0 on, is a removal: 600 of the 3000. Writes and
            // removals displace each other alike.
            EXPECT_TRUE(i % 5 ? handler.Write(array) : handler.Remove(array));
            icalcomponent_free(event);
            if (i % 100 == 0)
            {
                EXPECT_TRUE(handler.Read());
            }
        }
    });
    producer.join();
    // Cleared only after the producer has been joined, so a consumer that sees false knows that
    // nothing more will be queued.
    producing = false;
    consumer.join();
    offlineConsumer.join();

    const int replaced = static_cast<int>(api.CountLogged(c_Replaced));
    const int reads = c_Writes / 100;
    // 3000 changes and 30 reads make 3030 operations. Online, each is either consumed or
    // displaced, so the two counts add up to 3030 however the threads interleave; offline nothing
    // is displaced and all 3030 are consumed.
    EXPECT_EQ(consumedOnline + replaced, c_Writes + reads);
    EXPECT_EQ(consumedOffline, c_Writes + reads);
    EXPECT_EQ(handler.GetOperationCount(true), 0);
    // The replacements happened on the producer thread, so the log is flushed before its messages
    // are counted.
    log.Flush();
    EXPECT_EQ(log.Count(c_Replaced), replaced);
}

// The sync thread may take a write or a removal off the online queue the moment it is there: the
// offline copy's operation for it is queued already, so the copy cannot take the local item
// after the thread has put the server's copy in its place (and mark it waiting again).
TEST(PluginHandlerTest, TheOfflineCopysOperationIsQueuedBeforeTheServersOne)
{
    CSourceApiRecorder api;
    CTestHandler handler("Cal", c_Type, true);
    const int c_Writes = 2000;
    std::atomic<int> taken{0};
    std::atomic<int> early{0};
    std::thread consumer([&] {
        for (int i = 0; i < c_Writes; ++i)
        {
            AsyncOperation* op = nullptr;
            // Spins without a pause longer than a yield, to grab the online operation as soon as
            // it appears. Each round needs exactly one, so every Write and Remove below has to
            // queue one.
            while (!(op = handler.GetOperation(true, false)))
                std::this_thread::yield();
            // Asked once, without waiting: if the offline operation is not there yet, it was
            // queued after the online one, and the round counts as early.
            std::unique_ptr<AsyncOperation> offline(handler.GetOperation(false, false));
            if (!offline)
                ++early;
            delete op;
            // Published last, after both queues have been looked at, as it lets the main thread
            // start the next round.
            taken = i + 1;
        }
    });
    for (int i = 0; i < c_Writes; ++i)
    {
        icalcomponent* event = NewEvent("item" + std::to_string(i));
        const CIcalComponentArray array = {event};
        EXPECT_TRUE(i % 2 ? handler.Write(array) : handler.Remove(array));
        icalcomponent_free(event);
        // Keeps both threads in step, one change at a time. Clearing the offline queue afterwards
        // matters: a late operation left there would be found in the next round and hide that its
        // own operation was late again.
        while (taken < i + 1)
            std::this_thread::yield();
        // What the consumer did not find at once came just after.
        delete handler.GetOperation(false, false);
    }
    consumer.join();
    EXPECT_EQ(early.load(), 0);
}

// ---- iCalendar property helpers ---------------------------------------------------------

struct CEvent
{
    // Owns the parsed component and frees it at the end of the test. libical returns null for text
    // it cannot parse.
    explicit CEvent(const char* text) : c(icalcomponent_new_from_string(text)) {}
    ~CEvent() { icalcomponent_free(c); }
    int Count(icalproperty_kind kind) { return icalcomponent_count_properties(c, kind); }
    icalcomponent* c;
};

// Two X-FOO with an X-BAR between them and two LOCATIONs: this shows whether a helper handles
// every occurrence or just the first, and whether it leaves its neighbours alone.
const char* const c_TwoXFoo =
    "BEGIN:VEVENT\r\nUID:u1\r\nX-FOO:first\r\nX-BAR:other\r\nX-FOO:second\r\n"
    "LOCATION:Room 1\r\nLOCATION:Room 2\r\nEND:VEVENT\r\n";

TEST(PluginHandlerPropertyTest, XPropertiesByExactName)
{
    CEvent event(c_TwoXFoo);
    ASSERT_NE(event.c, nullptr);
    EXPECT_EQ(CPluginHandler::GetXProperty(event.c, "X-FOO"), "first");
    EXPECT_STREQ(icalproperty_get_x(CPluginHandler::GetFirstXProperty(event.c, "X-FOO")), "first");
    // Neither a prefix nor another letter case counts as the same name.
    EXPECT_EQ(CPluginHandler::GetFirstXProperty(event.c, "X-FO"), nullptr);
    EXPECT_EQ(CPluginHandler::GetFirstXProperty(event.c, "X-foo"), nullptr);
    EXPECT_EQ(CPluginHandler::GetXProperty(event.c, "X-NONE"), "");

    // Creating replaces: both old X-FOO values go, and one new property remains. The value is the
    // UTF-8 form of a non-ASCII text, so the conversion is checked in both directions.
    CPluginHandler::CreateXProperty(event.c, "X-FOO", wxString::FromUTF8("\xc3\xa4iti"));
    int foo = 0;
    for (icalproperty* p = icalcomponent_get_first_property(event.c, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(event.c, ICAL_X_PROPERTY))
        foo += std::string(icalproperty_get_x_name(p)) == "X-FOO" ? 1 : 0;
    EXPECT_EQ(foo, 1);
    EXPECT_EQ(CPluginHandler::GetXProperty(event.c, "X-FOO"), wxString::FromUTF8("\xc3\xa4iti"));
    EXPECT_EQ(CPluginHandler::GetXProperty(event.c, "X-BAR"), "other");

    CPluginHandler::RemoveXProperty(event.c, "X-FOO");
    EXPECT_EQ(CPluginHandler::GetFirstXProperty(event.c, "X-FOO"), nullptr);
    EXPECT_EQ(CPluginHandler::GetXProperty(event.c, "X-BAR"), "other");
}

TEST(PluginHandlerPropertyTest, ReadOnlyMarkIsTheValueOne)
{
    struct Row
    {
        const char* value;
        bool readOnly;
    };
    // Only the value "1" marks a component; the mere presence of the property, or another
    // affirmative text, does not.
    const Row rows[] = {{"1", true}, {"0", false}, {"yes", false}};
    for (const Row& row : rows)
    {
        const std::string text =
            std::string("BEGIN:VEVENT\r\nUID:u1\r\nX-TOSKAVELIN-READONLY:") + row.value + "\r\nEND:VEVENT\r\n";
        CEvent marked(text.c_str());
        EXPECT_EQ(CPluginHandler::IsComponentReadOnly(marked.c), row.readOnly) << row.value;
    }

    CEvent plain("BEGIN:VEVENT\r\nUID:u1\r\nEND:VEVENT\r\n");
    EXPECT_FALSE(CPluginHandler::IsComponentReadOnly(plain.c));
    CPluginHandler::SetComponentAsReadOnly(plain.c);
    // The second call must not add a second mark, which the count of one X property below
    // confirms.
    CPluginHandler::SetComponentAsReadOnly(plain.c);
    EXPECT_TRUE(CPluginHandler::IsComponentReadOnly(plain.c));
    EXPECT_EQ(CPluginHandler::GetXProperty(plain.c, "X-TOSKAVELIN-READONLY"), "1");
    EXPECT_EQ(plain.Count(ICAL_X_PROPERTY), 1);
}

TEST(PluginHandlerPropertyTest, SetPropertyReplacesEveryOneAndEmptyRemoves)
{
    CEvent event(c_TwoXFoo);
    wxString out = "untouched";
    ASSERT_TRUE(CPluginHandler::GetProperty(event.c, ICAL_LOCATION_PROPERTY, out));
    EXPECT_EQ(out, "Room 1");

    // The value is set as plain text. libical's typed getter returns it unchanged, whereas
    // GetProperty returns the printed form, in which the comma is escaped. A value read with
    // GetProperty is therefore not always equal to the one that was set.
    CPluginHandler::SetProperty(event.c, ICAL_LOCATION_PROPERTY, "Hall, east");
    EXPECT_EQ(event.Count(ICAL_LOCATION_PROPERTY), 1);
    EXPECT_STREQ(icalcomponent_get_location(event.c), "Hall, east");
    ASSERT_TRUE(CPluginHandler::GetProperty(event.c, ICAL_LOCATION_PROPERTY, out));
    EXPECT_EQ(out, "Hall\\, east");   // as libical prints the value

    CPluginHandler::SetProperty(event.c, ICAL_LOCATION_PROPERTY, "");
    EXPECT_EQ(event.Count(ICAL_LOCATION_PROPERTY), 0);
    // Set anew so that a change would be noticed: if the property is missing, GetProperty returns
    // false and leaves the output as it was.
    out = "untouched";
    EXPECT_FALSE(CPluginHandler::GetProperty(event.c, ICAL_LOCATION_PROPERTY, out));
    EXPECT_EQ(out, "untouched");

    CPluginHandler::SetProperty(event.c, ICAL_ATTACH_PROPERTY, "https://example.org/a.pdf");
    icalproperty* attach = icalcomponent_get_first_property(event.c, ICAL_ATTACH_PROPERTY);
    ASSERT_NE(attach, nullptr);
    // An attachment can be a URL or inline data; text given to SetProperty has to end up as a URL.
    ASSERT_TRUE(icalattach_get_is_url(icalproperty_get_attach(attach)));
    EXPECT_STREQ(icalattach_get_url(icalproperty_get_attach(attach)), "https://example.org/a.pdf");

    CPluginHandler::RemoveProperty(event.c, ICAL_ATTACH_PROPERTY);
    CPluginHandler::RemoveProperty(event.c, ICAL_UID_PROPERTY);
    EXPECT_EQ(event.Count(ICAL_ATTACH_PROPERTY), 0);
    EXPECT_EQ(CPluginHandler::GetGuid(event.c), "");
}

TEST(PluginHandlerPropertyTest, GuidAndTextConversion)
{
    CEvent event("BEGIN:VEVENT\r\nUID:abc-\xc3\xa4\r\nEND:VEVENT\r\n");
    EXPECT_EQ(CPluginHandler::GetGuid(event.c), wxString::FromUTF8("abc-\xc3\xa4"));
    // libical getters may return null, which converts to an empty text just like "".
    EXPECT_EQ(CPluginHandler::ConvertString(nullptr), "");
    EXPECT_EQ(CPluginHandler::ConvertString(""), "");
    EXPECT_EQ(CPluginHandler::ConvertString("\xc3\xa4"), wxString::FromUTF8("\xc3\xa4"));
}

TEST(PluginHandlerPropertyTest, NullComponentIsHarmless)
{
    wxString out = "untouched";
    EXPECT_FALSE(CPluginHandler::IsComponentReadOnly(nullptr));
    // Calls without an expectation only have to return. The getters answer a null component with
    // false, null or an empty text, and a failed GetProperty leaves its output alone here too.
    CPluginHandler::SetComponentAsReadOnly(nullptr);
    EXPECT_EQ(CPluginHandler::GetGuid(nullptr), "");
    EXPECT_EQ(CPluginHandler::GetFirstXProperty(nullptr, "X-FOO"), nullptr);
    CPluginHandler::RemoveXProperty(nullptr, "X-FOO");
    CPluginHandler::CreateXProperty(nullptr, "X-FOO", "v");
    EXPECT_EQ(CPluginHandler::GetXProperty(nullptr, "X-FOO"), "");
    EXPECT_FALSE(CPluginHandler::GetProperty(nullptr, ICAL_UID_PROPERTY, out));
    EXPECT_EQ(out, "untouched");
    CPluginHandler::SetProperty(nullptr, ICAL_UID_PROPERTY, "v");
    CPluginHandler::RemoveProperty(nullptr, ICAL_UID_PROPERTY);
    EXPECT_TRUE(CPluginHandler::DuplicateComponents({}).empty());
}
}   // namespace

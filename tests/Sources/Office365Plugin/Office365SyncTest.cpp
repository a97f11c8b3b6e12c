// An Office 365 calendar kept in step with the fake Microsoft: the pages a read asks for, and
// under the real sync loop what either side changes reaching the other, so that after each step
// the service's events, the store and the offline copy hold the same; with the service out of
// reach, or answering 5xx, the copy keeps the calendar shown and the edits made meanwhile arrive
// once it is back; a refused sign-in sends nothing and keeps what was queued.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/sstream.h>

#include "Application/Core/Clock.h"
#include "FakeGoogle.h"
#include "FakeMicrosoft.h"
#include "LogCapture.h"
#include "LoopDriver.h"
#include "MicrosoftLoopFixture.h"
#include "OnlineServicesForTests.h"
#include "Plugins/Common/TokenCache.h"
#include "Plugins/Office365Plugin/Office365Handler.h"
#include "Plugins/Office365Plugin/Office365Thread.h"
#include "SourceApiRecorder.h"
#include "StoreModel.h"
#include "TempDir.h"
#include "TestClock.h"
#include "TestHandler.h"

namespace
{
const char* const c_Zone = "W. Europe Standard Time";
const std::string c_Team = "cal-team";
const std::string c_Events = std::string(CFakeMicrosoft::c_CalendarsPath) + "/" + c_Team + "/events";

// A timed event of Graph's on that day of March 2026 in the calendar's zone, with more members.
CJSONValue Timed(const std::string& subject, int day, const std::string& more = "")
{
    const std::string date = "2026-03-" + std::string(day < 10 ? "0" : "") + std::to_string(day);
    return CJSONValue::Parse(R"({"subject":")" + subject + R"(","start":{"dateTime":")" + date +
                             R"(T10:00:00.0000000","timeZone":"W. Europe Standard Time"},"end":{"dateTime":")" +
                             date + R"(T11:00:00.0000000","timeZone":"W. Europe Standard Time"})" + more + "}");
}

// A Graph page of these events, as a scripted reply.
CFakeMicrosoft::Reply Page(const std::vector<CJSONValue>& events)
{
    CJSONValue value = CJSONValue::NewArray();
    for (const CJSONValue& event : events)
        value.Append(event);
    CJSONValue body = CJSONValue::NewObject();
    body.SetMember("value", value);
    return CScriptedHttpServer::Answer(200, body.Write(), "Content-Type: application/json\r\n");
}

class COffice365SyncFixture : public CMicrosoftLoopFixture<COffice365Handler>
{
protected:
    COffice365SyncFixture()
        : CMicrosoftLoopFixture("Office365", "Office365", "Office 365 Auth",
                                std::string("Calendar=Team\nTimezone=") + c_Zone + "\nKeepOfflineCopy=1\n", c_Events,
                                ICAL_VEVENT_COMPONENT)
    {
        m_Fake.AddCalendar("cal-own", "Calendar");
        m_Fake.AddCalendar(c_Team, "Team");
    }

    void MakeOnTheService(const CJSONValue& members) override { (void)m_Fake.AddEvent(c_Team, members); }

    Summaries ServiceSummaries() override
    {
        Summaries summaries;
        for (const CJSONValue& event : m_Fake.Events(c_Team))
            summaries["OFFICE365-EVENT-" + event["id"].AsText()] = event["subject"].AsText();
        return summaries;
    }

    // The store's copy of that event with a new summary (and without its repetition), owned by
    // the caller.
    icalcomponent* Edited(const wxString& uid, const char* summary, bool dropRepetition = false)
    {
        return CMicrosoftLoopFixture::Edited(uid, [&](icalcomponent* component) {
            icalcomponent_set_summary(component, summary);
            while (icalproperty* rrule =
                       dropRepetition ? icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY) : nullptr)
            {
                icalcomponent_remove_property(component, rrule);
                icalproperty_free(rrule);
            }
        });
    }

    static icalcomponent* NewEvent(const char* uid, const char* summary)
    {
        return CStoreModel::Touched(icalcomponent_new_from_string(
            (std::string("BEGIN:VEVENT\r\nUID:") + uid + "\r\nSUMMARY:" + summary +
             "\r\nDTSTART:20260307T100000Z\r\nDTEND:20260307T110000Z\r\nURL:https://example.org/" + uid +
             "\r\nEND:VEVENT\r\n")
                .c_str()));
    }
};

// The pages a read asks for: as many as the event count needs, each from where the last one's
// events ended, with the time-zone and body preferences; a poll asks for one page of the
// latest changes whatever the service says of more; no event count asks for nothing.
TEST_F(COffice365SyncFixture, AReadAsksForThePagesTheEventCountNeeds)
{
    for (int day = 1; day <= 30; ++day)
        for (int hour = 0; hour < 5; ++hour)
            m_Fake.AddEvent(c_Team, Timed("E" + std::to_string(day) + "-" + std::to_string(hour), day));
    m_Fake.SetPageSize(50);
    const std::string expand = "&$expand=Extensions($filter=Id%20eq%20'Net.Toskavelin')";
    const struct
    {
        int eventCount;
        bool polling;
        std::vector<std::string> queries;
        size_t stored;
    } cases[] = {
        {120, false,
         {"$top=50&$skip=0&orderby=Start%2FDateTime%20desc" + expand,
          "$top=50&$skip=50&orderby=Start%2FDateTime%20desc" + expand,
          "$top=20&$skip=100&orderby=Start%2FDateTime%20desc" + expand},
         120},
        {120, true, {"$top=50&$skip=0&orderby=LastModifiedDateTime%20desc" + expand}, 50},
        {30, true, {"$top=30&$skip=0&orderby=LastModifiedDateTime%20desc" + expand}, 30},
        {0, false, {}, 0},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(std::to_string(test.eventCount) + (test.polling ? " poll" : " read"));
        m_Recorder.Clear();
        const size_t before = m_Fake.Requests("GET", c_Events).size();
        auto* settings = new Office365Settings;
        settings->email = c_Email;
        settings->calendar = "Team";
        settings->timezone = c_Zone;
        settings->eventCount = test.eventCount;
        settings->backupPath = wxFileName::DirName(m_Dir.Path());
        CTestHandler handler("Work", "Office365");
        COffice365Thread thread(&handler, settings);
        ASSERT_EQ(thread.Initialize(nullptr, false), SOURCE_RESULT_OK);
        const uint32_t result = thread.ReadItems(nullptr, icaltime_null_time(), test.polling);
        EXPECT_EQ(result, test.queries.empty() ? SOURCE_RESULT_FAILED : SOURCE_RESULT_OK);
        auto reads = m_Fake.Requests("GET", c_Events);
        reads.erase(reads.begin(), reads.begin() + static_cast<long>(before));
        ASSERT_EQ(reads.size(), test.queries.size());
        for (size_t i = 0; i < reads.size(); ++i)
        {
            EXPECT_EQ(reads[i].query, test.queries[i]);
            EXPECT_EQ(reads[i].Header("Prefer"), "outlook.timezone=\"W. Europe Standard Time\"");
            EXPECT_NE(reads[i].head.find("Prefer: outlook.body-content-type=\"text\"\r\n"), std::string::npos);
        }
        EXPECT_EQ(m_Recorder.AddedComponents().size(), test.stored);
    }
}

TEST_F(COffice365SyncFixture, UnderTheLoopEachChangeReachesTheOtherSide)
{
    const std::string one = m_Fake.AddEvent(c_Team, Timed("One", 5));
    const std::string two = m_Fake.AddEvent(
        c_Team, Timed("Two", 6,
                      R"(,"recurrence":{"pattern":{"type":"weekly","interval":1,"daysOfWeek":["friday"]},)"
                      R"("range":{"type":"noEnd","recurrenceTimeZone":"W. Europe Standard Time"}})"));
    const std::string three = m_Fake.AddEvent(c_Team, Timed("Three", 9));
    const wxString oneUid = "OFFICE365-EVENT-" + one, twoUid = "OFFICE365-EVENT-" + two,
                   threeUid = "OFFICE365-EVENT-" + three;
    m_Fake.SetPageSize(2);
    Start();
    ASSERT_TRUE(m_Handler->Read());
    ASSERT_TRUE(Drive([&] { return StoreSummaries().size() == 3; }));
    EXPECT_NE(Store()[twoUid].find("RRULE:FREQ=WEEKLY;BYDAY=FR"), std::string::npos) << Store()[twoUid];
    ExpectInStep();

    // A new event goes out with its extension; the service's copy takes the local one's place,
    // and the editor hears of it under the local UID.
    Write({NewEvent("local-1", "Four")});
    ASSERT_TRUE(Drive([&] { return Reports().size() == 1; }));
    EXPECT_EQ(Reports()[0], std::make_pair(true, wxString("local-1")));
    const auto posts = m_Fake.Requests("POST", c_Events);
    ASSERT_EQ(posts.size(), 1U);
    const CJSONValue created = CJSONValue::Parse(posts[0].body);
    EXPECT_FALSE(created.HasMember("id"));
    EXPECT_EQ(created["extensions"].Item(0)["url"].AsText(), "https://example.org/local-1");
    EXPECT_TRUE(m_Recorder.Logged("Removed old component since the new uid doesn't match. (local-1)"));
    ExpectInStep();

    // A change: the extension first, then the event without it; a repetition removed here is
    // removed there too. One report for the event.
    icalcomponent* changed = Edited(twoUid, "Two changed", true);
    icalcomponent_add_property(changed, icalproperty_new_url("https://example.org/two"));
    Write({changed});
    ASSERT_TRUE(Drive([&] { return Reports().size() == 2; }));
    EXPECT_EQ(Reports()[1], std::make_pair(true, twoUid));
    EXPECT_EQ(Sent(2), (std::vector<std::string>{"POST " + c_Events + "/" + two + "/extensions",
                                                  "PATCH " + c_Events + "/" + two}));
    const auto patch = m_Fake.Requests("PATCH", c_Events + "/" + two).back();
    EXPECT_EQ(patch.Header("Prefer"), "outlook.timezone = \"W. Europe Standard Time\"");
    const CJSONValue body = CJSONValue::Parse(patch.body);
    EXPECT_FALSE(body.HasMember("extensions"));
    ASSERT_TRUE(body.HasMember("recurrence"));
    EXPECT_TRUE(body["recurrence"].IsNull());
    EXPECT_TRUE(m_Fake.Event(c_Team, two)["recurrence"].IsNull());
    ExpectInStep();

    // The event made here has its extension already: it is changed in place.
    const wxString fourUid = StoreUidOf("Four");
    icalcomponent* moved = Edited(fourUid, "Four changed");
    icalproperty* url = icalcomponent_get_first_property(moved, ICAL_URL_PROPERTY);
    ASSERT_NE(url, nullptr);
    icalproperty_set_url(url, "https://example.org/four");
    Write({moved});
    ASSERT_TRUE(Drive([&] { return Reports().size() == 3; }));
    EXPECT_EQ(Reports()[2], std::make_pair(true, fourUid));
    const std::string four = std::string(fourUid.Mid(16).utf8_str());
    EXPECT_EQ(Sent(3), (std::vector<std::string>{"POST " + c_Events + "/" + four + "/extensions",
                                                  "PATCH " + c_Events + "/" + four + "/extensions/Net.Toskavelin",
                                                  "PATCH " + c_Events + "/" + four}));
    const CJSONValue extensions = m_Fake.Event(c_Team, four)["extensions"];
    ASSERT_EQ(extensions.Size(), 1U);
    EXPECT_EQ(extensions.Item(0)["url"].AsText(), "https://example.org/four");
    ExpectInStep();

    // What the service keeps comes back as it was sent.
    ASSERT_TRUE(Pass(ASYNC_OPERATION_TYPE_READ));
    EXPECT_EQ(Store()[twoUid].find("RRULE"), std::string::npos) << Store()[twoUid];
    EXPECT_NE(Store()[twoUid].find("URL:https://example.org/two"), std::string::npos) << Store()[twoUid];
    EXPECT_NE(Store()[fourUid].find("URL:https://example.org/four"), std::string::npos) << Store()[fourUid];
    ExpectInStep();

    // Deletes in one batch: one the service no longer has counts as done, and the next one
    // still goes.
    m_Fake.Fail("DELETE", c_Events + "/" + one,
                CFakeMicrosoft::ErrorReply(CFakeMicrosoft::Request(), 404, "ErrorItemNotFound", "Not found."));
    Write({Edited(oneUid, "One"), Edited(threeUid, "Three")}, true, true);
    ASSERT_TRUE(Drive([&] { return Reports().size() == 5; }));
    EXPECT_EQ(Reports()[3], std::make_pair(true, oneUid));
    EXPECT_EQ(Reports()[4], std::make_pair(true, threeUid));
    EXPECT_EQ(m_Fake.Requests("DELETE", c_Events + "/" + three).size(), 1U);
    EXPECT_TRUE(m_Fake.Event(c_Team, three).IsNull());
    EXPECT_TRUE(m_Recorder.Messages().empty());
    // Neither comes back into the offline copy.
    EXPECT_EQ(OfflineSummaries().count(oneUid) + OfflineSummaries().count(threeUid), 0U);
}

// The service changed the event since it was read: the change is refused with a conflict, the
// user is told, the service's copy is taken into the store and the offline copy (not waiting
// to be sent) and nothing is sent again.
TEST_F(COffice365SyncFixture, UnderTheLoopAConflictTakesTheServersCopy)
{
    const std::string two = m_Fake.AddEvent(c_Team, Timed("Two", 6));
    const wxString twoUid = "OFFICE365-EVENT-" + two;
    Start();
    ASSERT_TRUE(m_Handler->Read());
    ASSERT_TRUE(Drive([&] { return StoreSummaries().size() == 1; }));
    icalcomponent* older = Edited(twoUid, "Two here");
    m_Fake.ChangeEvent(c_Team, two, CJSONValue::Parse(std::string(R"({"subject":"Two at Microsoft"})")));
    m_Fake.Fail("PATCH", c_Events + "/" + two,
                CFakeMicrosoft::ErrorReply(CFakeMicrosoft::Request(), 409, "ErrorIrresolvableConflict",
                                           "The send or update operation could not be performed because the change "
                                           "key passed in the request does not match the current change key for the "
                                           "item."));
    Write({older});
    ASSERT_TRUE(Drive([&] { return Reports().size() == 1; }));
    EXPECT_EQ(Reports()[0], std::make_pair(false, twoUid));
    const auto messages = m_Recorder.Messages();
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_TRUE(messages[0].text.Contains("due to a conflict")) << messages[0].text;
    EXPECT_TRUE(m_Recorder.Logged("Updated the conflicted item from Office365."));
    EXPECT_EQ(StoreSummaries()[twoUid], "Two at Microsoft");
    ExpectInStep();
    ASSERT_TRUE(Pass(ASYNC_OPERATION_TYPE_READ));
    ASSERT_TRUE(Poll());
    EXPECT_EQ(m_Fake.Requests("PATCH", c_Events + "/" + two).size(), 1U);
    EXPECT_EQ(m_Fake.Event(c_Team, two)["subject"].AsText(), "Two at Microsoft");
    ExpectInStep();
}

TEST_F(COffice365SyncFixture, UnderTheLoopWithTheServiceAwayTheCopyStaysShownAndTheEditsFollowLater)
{
    const std::string one = m_Fake.AddEvent(c_Team, Timed("One", 5));
    const std::string two = m_Fake.AddEvent(c_Team, Timed("Two", 6));
    Start();
    ASSERT_TRUE(m_Handler->Read());
    ASSERT_TRUE(Drive([&] { return StoreSummaries().size() == 2; }));
    ASSERT_NO_FATAL_FAILURE(AwayAndBack(
        {[&] { return m_Fake.Stop(); }, [&] { return m_Fake.Start(); }, [&] { return m_Fake.Requests().size(); },
         [&] { return ServiceSummaries(); }},
        "OFFICE365-EVENT-" + one, "OFFICE365-EVENT-" + two,
        [&](const wxString& uid, const char* summary) { return Edited(uid, summary); }, NewEvent));
    ASSERT_TRUE(Poll());
    EXPECT_EQ(m_Fake.Requests("POST", c_Events).size(), 1U);
    EXPECT_EQ(m_Fake.Requests("PATCH", c_Events + "/" + one).size(), 1U);
    EXPECT_EQ(m_Fake.Requests("DELETE", c_Events + "/" + two).size(), 1U);
    EXPECT_EQ(m_Fake.Events(c_Team).size(), 2U);
    EXPECT_EQ(m_Fake.Event(c_Team, one)["subject"].AsText(), "One away");
    ExpectInStep();
    EXPECT_TRUE(m_Recorder.Messages().empty()) << m_Recorder.Messages()[0].text;
}

// Microsoft answers 503 for a while: the tray shows the calendar offline, a read changes
// nothing and the edit (then a removal) waits queued, as with the service out of reach, until
// Microsoft serves again; the editor hears once that it is not written yet, not at every try;
// then the edit arrives once and the tray shows the calendar in order.
TEST_F(COffice365SyncFixture, UnderTheLoopAServiceAnswering5xxShowsOfflineAndKeepsTheEdit)
{
    const std::string one = m_Fake.AddEvent(c_Team, Timed("One", 5));
    const wxString oneUid = "OFFICE365-EVENT-" + one;
    Start();
    ASSERT_TRUE(m_Handler->Read());
    ASSERT_TRUE(Drive([&] { return StoreSummaries().size() == 1; }));
    ExpectInStep();
    const CFakeMicrosoft::Reply unavailable = CScriptedHttpServer::Answer(503, R"({"error":{"code":"ServiceUnavailable"}})");

    // A read.
    m_Fake.Fail("GET", c_Events, unavailable, 2);
    const size_t reads = m_Fake.Requests("GET", c_Events).size();
    size_t passes = TrayStatusCodes(m_Recorder).size();
    m_Handler->CreateOperation(true, ASYNC_OPERATION_TYPE_READ_POLL, CIcalComponentArray());
    ASSERT_TRUE(Drive([&] { return TrayStatusCodes(m_Recorder).size() > passes && TrayStatusCodes(m_Recorder).back() != 2; }));
    EXPECT_EQ(TrayStatusCodes(m_Recorder).back(), 1);
    EXPECT_EQ(m_Handler->GetOperationCount(true), 1);
    ASSERT_TRUE(Drive([&] { return m_Fake.Requests("GET", c_Events).size() == reads + 3 && TrayStatusCodes(m_Recorder).back() == 0; }));
    ExpectInStep();

    // An edit.
    const std::string path = c_Events + "/" + one;
    m_Fake.Fail("PATCH", path, unavailable, 2);
    passes = TrayStatusCodes(m_Recorder).size();
    Write({Edited(oneUid, "One, two")});
    ASSERT_TRUE(Drive([&] { return TrayStatusCodes(m_Recorder).size() > passes && TrayStatusCodes(m_Recorder).back() != 2; }));
    EXPECT_EQ(TrayStatusCodes(m_Recorder).back(), 1);
    EXPECT_EQ(m_Handler->GetOperationCount(true), 1);
    ASSERT_TRUE(Drive([&] { return !Reports().empty() && Reports().back().first && TrayStatusCodes(m_Recorder).back() == 0; }));
    // The editor hears once that the edit is not written yet, and once that it is.
    typedef std::vector<std::pair<bool, wxString>> Told;
    EXPECT_EQ(Reports(), (Told{{false, oneUid}, {true, oneUid}}));
    EXPECT_EQ(m_Fake.Requests("PATCH", path).size(), 3U);
    EXPECT_EQ(m_Fake.Event(c_Team, one)["subject"].AsText(), "One, two");
    ASSERT_TRUE(Poll());
    ExpectInStep();

    // A removal, likewise.
    m_Fake.Fail("DELETE", path, unavailable, 2);
    const size_t reported = Reports().size();
    Write({Edited(oneUid, "One, two")}, true);
    ASSERT_TRUE(Drive([&] {
        return m_Fake.Requests("DELETE", path).size() == 3 && Reports().size() > reported && Reports().back().first &&
               TrayStatusCodes(m_Recorder).back() == 0;
    }));
    EXPECT_EQ(Reports(), (Told{{false, oneUid}, {true, oneUid}, {false, oneUid}, {true, oneUid}}));
    EXPECT_EQ(m_Fake.Requests("DELETE", path).size(), 3U);
    EXPECT_TRUE(m_Fake.Events(c_Team).empty());
    ASSERT_TRUE(Poll());
    ExpectInStep();
    EXPECT_TRUE(m_Recorder.Messages().empty()) << m_Recorder.Messages()[0].text;
}

// The reply that never reaches the program: the connection dropped (0) or stalled (1).
class COffice365LostReplyFixture : public COffice365SyncFixture, public ::testing::WithParamInterface<int>
{
};

// A new event, an edit, the extension request of an edit (its link changed) and a removal whose
// request Graph may or may not have carried out, but whose reply never reaches the program: each
// change is kept and sent again whole, and the calendar ends as the user left it, with the new
// event made once. Nobody is shown a failure, and the editor hears at last that the change is
// written.
TEST_P(COffice365LostReplyFixture, AChangeWhoseReplyIsLostIsSentAgainAndHoldsOnce)
{
    m_Deployment.Services().SetStallSeconds(1);
    enum Change
    {
        NEW,
        EDIT,
        EXTENSION,
        REMOVAL
    };
    const CFakeMicrosoft::Reply lost = GetParam() == 0 ? CScriptedHttpServer::Drop() : CScriptedHttpServer::Stall();
    int n = 0;
    for (const Change change : {NEW, EDIT, EXTENSION, REMOVAL})
        for (const bool served : {true, false})
        {
            ++n;
            SCOPED_TRACE(std::to_string(static_cast<int>(change)) + (served ? ", carried out" : ", not carried out"));
            const std::string title = "Lost " + std::to_string(n);
            const std::string id = m_Fake.AddEvent(c_Team, Timed(title, 10));
            const wxString uid = "OFFICE365-EVENT-" + id;
            ASSERT_NO_FATAL_FAILURE(StartAgainAndRead());
            const std::string method = change == NEW || change == EXTENSION ? "POST"
                                       : change == EDIT                    ? "PATCH"
                                                                           : "DELETE";
            const std::string path = change == NEW         ? c_Events
                                     : change == EXTENSION ? c_Events + "/" + id + "/extensions"
                                                           : c_Events + "/" + id;
            const std::string link = "https://example.org/lost-" + std::to_string(n);
            if (served)
                m_Fake.LoseReply(method, path, lost);
            else
                m_Fake.Fail(method, path, lost);
            const wxString told = change == NEW ? wxString::Format("local-%d", n) : uid;
            if (change == NEW)
                Write({NewEvent(told.utf8_str(), (title + " new").c_str())});
            else
            {
                icalcomponent* edited = Edited(uid, (title + " edited").c_str());
                ASSERT_NE(edited, nullptr);
                icalcomponent_add_property(edited, icalproperty_new_url(link.c_str()));
                Write({edited}, change == REMOVAL);
            }
            if (!DriveUntilWritten(told))
                continue;
            ASSERT_TRUE(Poll());
            const auto events = m_Fake.Events(c_Team);
            std::vector<wxString> subjects;
            for (const CJSONValue& event : events)
                if (event["subject"].AsText().StartsWith(wxString::FromUTF8(title.c_str())))
                    subjects.push_back(event["subject"].AsText());
            std::sort(subjects.begin(), subjects.end());
            const std::vector<wxString> expected =
                change == NEW       ? std::vector<wxString>{title, title + " new"}
                : change == REMOVAL ? std::vector<wxString>{}
                                    : std::vector<wxString>{title + " edited"};
            EXPECT_EQ(subjects, expected);
            if (change == EDIT || change == EXTENSION)
                EXPECT_EQ(m_Fake.Event(c_Team, id)["extensions"].Item(0)["url"].AsText(), link);
            ExpectInStep();
            EXPECT_TRUE(m_Recorder.Messages().empty()) << m_Recorder.Messages()[0].text;
        }
}

INSTANTIATE_TEST_SUITE_P(DroppedOrStalled, COffice365LostReplyFixture, ::testing::Values(0, 1));

// A new event saved again while the service was still making it, the second save not sent
// before the program ended: one event, with the second save's content, after the next start,
// whether the change waited in the offline copy or, without one, in the file of unsent changes.
TEST_F(COffice365SyncFixture, ANewEventSavedAgainWhileItWentIsOneEventAfterARestart)
{
    SavedAgainWhileMadeIsOneItemAfterARestart([](const char* summary) { return NewEvent("local-1", summary); }, true);
}

TEST_F(COffice365SyncFixture, ANewEventSavedAgainWhileItWentIsOneEventAfterARestartWithoutACopy)
{
    SavedAgainWhileMadeIsOneItemAfterARestart([](const char* summary) { return NewEvent("local-1", summary); }, false);
}

// The program ends while a new event's POST waits for Graph's reply: after the next start the
// service holds the event once, whether it had made it or not (a POST sent again names the
// same transaction), with or without an offline copy.
TEST_F(COffice365SyncFixture, ANewEventWhoseReplyAQuitCutOffIsOneEventAfterTheNextStart)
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
            [](const std::string& uid, const std::string& summary) { return NewEvent(uid.c_str(), summary.c_str()); },
            "Quit " + std::to_string(n), test.keepCopy, test.made, test.heldThroughQuit));
    }
}

// Microsoft refuses the sign-in, the first one of a start or the renewal of a token Graph
// stopped taking: nothing more is sent, the user is told once through the tries a minute
// apart, the read and the write stay queued and the write waits in the offline copy; once a
// sign-in succeeds the write arrives once.
TEST_F(COffice365SyncFixture, ARefusedSignInSendsNothingAndKeepsTheOperationsQueued)
{
    const std::string one = m_Fake.AddEvent(c_Team, Timed("One", 5));
    const wxString oneUid = "OFFICE365-EVENT-" + one;
    const CFakeMicrosoft::Reply refused =
        CScriptedHttpServer::Answer(401, R"({"error":"invalid_client"})", "Content-Type: application/json\r\n");
    for (const bool renewal : {false, true})
    {
        SCOPED_TRACE(renewal ? "the renewal" : "the first sign-in");
        m_Recorder.Clear();
        m_Forgotten.clear();
        if (renewal)
        {
            Start();
            ASSERT_TRUE(StoreRead());
            ExpectInStep();
            m_Fake.ExpireAccessToken();
        }
        else
        {
            CTokenCache::SetToken(ACCESS_TOKEN, c_Email, "Office365", "");
            Start();
        }
        m_Fake.Fail("POST", CFakeMicrosoft::c_TokenPath, refused, 1000);
        const size_t from = m_Fake.Requests().size();
        const size_t tokens = m_Fake.Requests("POST", CFakeMicrosoft::c_TokenPath).size();
        const auto sentSince = [&] {
            std::vector<std::string> sent;
            const auto requests = m_Fake.Requests();
            for (size_t i = from; i < requests.size(); ++i)
                if (requests[i].path != CFakeMicrosoft::c_TokenPath)
                    sent.push_back(requests[i].method + " " + CFakeGoogle::Decode(requests[i].path));
            return sent;
        };
        ASSERT_TRUE(m_Handler->Read());
        if (renewal)
            Write({Edited(oneUid, "One changed")});
        else
            Write({NewEvent("local-1", "Two")});

        // Three tries, each ending offline; only the read that found the token refused went.
        ASSERT_TRUE(Drive([&] {
            const auto statuses = TrayStatusCodes(m_Recorder);
            return m_Fake.Requests("POST", CFakeMicrosoft::c_TokenPath).size() >= tokens + 3 && !statuses.empty() &&
                   statuses.back() == 1;
        }));
        EXPECT_EQ(sentSince(), renewal ? std::vector<std::string>{"GET " + c_Events} : std::vector<std::string>());
        EXPECT_EQ(m_Handler->GetOperationCount(true), 2);
        EXPECT_EQ(m_Recorder.Messages().size(), 1U);
        // The write's editor hears once that it is not written yet.
        EXPECT_EQ(Reports(), (std::vector<std::pair<bool, wxString>>{{false, renewal ? oneUid : wxString("local-1")}}));
        EXPECT_NE(OfflineText().find("UPLOAD-PENDING"), std::string::npos);

        // Microsoft takes the sign-in again: the write arrives once.
        m_Fake.ClearFaults();
        ASSERT_TRUE(Drive([&] { return !Reports().empty() && Reports().back().first; }));
        ExpectInStep();
        EXPECT_EQ(renewal ? m_Fake.Requests("PATCH", c_Events + "/" + one).size()
                          : m_Fake.Requests("POST", c_Events).size(),
                  1U);
        EXPECT_EQ(m_Recorder.Messages().size(), 1U);
    }
}

// Only a read the store asks for, with the offline copy, drops the events the service no longer
// lists; a poll drops none, and a page that is no list of events is a failed read that drops
// nothing.
TEST_F(COffice365SyncFixture, OnlyAStoreRequestedReadRemovesWhatTheServiceNoLongerLists)
{
    const std::string one = m_Fake.AddEvent(c_Team, Timed("One", 5));
    const std::string two = m_Fake.AddEvent(c_Team, Timed("Two", 6));
    const wxString oneUid = "OFFICE365-EVENT-" + one, twoUid = "OFFICE365-EVENT-" + two;
    Start();
    ASSERT_TRUE(StoreRead());
    ExpectInStep();
    const Summaries both = ServiceSummaries();
    const CJSONValue onlyOne = m_Fake.Event(c_Team, one);

    m_Fake.Fail("GET", c_Events, CScriptedHttpServer::Answer(200, R"({"@odata.context":"x","error":"none"})",
                                                             "Content-Type: application/json\r\n"));
    ASSERT_TRUE(StoreRead());
    EXPECT_TRUE(m_Recorder.Logged("The reply holds no list of events."));
    EXPECT_EQ(StoreSummaries(), both);
    EXPECT_EQ(OfflineSummaries(), both);

    m_Fake.Fail("GET", c_Events, Page({onlyOne}));
    ASSERT_TRUE(Poll());
    EXPECT_EQ(StoreSummaries(), both);
    EXPECT_EQ(OfflineSummaries(), both);

    m_Fake.Fail("GET", c_Events, Page({onlyOne}));
    ASSERT_TRUE(StoreRead());
    const Summaries left = {{oneUid, "One"}};
    EXPECT_EQ(StoreSummaries(), left);
    EXPECT_EQ(OfflineSummaries(), left);
}

// With the debug log on, a refused token gets one renewal and the read goes on; every page is
// dumped into the backup folder, and neither the log nor the dump holds a token or code.
TEST_F(COffice365SyncFixture, TheDebugLogAndTheDumpHoldNoToken)
{
    CLogCapture capture(0x1F);
    m_Fake.AddEvent(c_Team, Timed("One", 5));
    Start();
    ASSERT_TRUE(StoreRead());
    m_Fake.ExpireAccessToken();
    m_Fake.AddEvent(c_Team, Timed("Two", 6));
    ASSERT_TRUE(StoreRead());
    EXPECT_EQ(StoreSummaries().size(), 2U);
    ASSERT_NO_FATAL_FAILURE(ExpectDumpedAndNothingSecretLogged(capture, "Office365Dump.json", R"("subject":"Two")"));
}
}   // namespace

// A new event whose POST went unanswered (Graph made it, or did not), removed here before it
// went again (the removal takes the waiting change's place): Graph is asked what the POST made,
// and that is deleted, so the next read does not bring back what the user removed, and the
// removal's editor hears that it went through.
TEST_F(COffice365SyncFixture, ARemovedEventWhosePostWentUnansweredIsDeletedWhereGraphMadeIt)
{
    m_Deployment.Services().SetStallSeconds(1);
    (void)m_Fake.AddEvent(c_Team, Timed("Kept", 5));
    ASSERT_NO_FATAL_FAILURE(StartAgainAndRead());
    const Summaries before = ServiceSummaries();
    int n = 0;
    for (const bool made : {true, false})
    {
        SCOPED_TRACE(made ? "made by Graph" : "not made");
        const std::string uid = "local-" + std::to_string(++n);
        const size_t posts = m_Fake.Requests("POST", c_Events).size();
        const size_t passes = TrayStatusCodes(m_Recorder).size();
        if (made)
            m_Fake.LoseReply("POST", c_Events, CScriptedHttpServer::Stall());
        else
            m_Fake.Fail("POST", c_Events, CScriptedHttpServer::Stall());
        Write({NewEvent(uid.c_str(), "Picnic")});
        // The pass is over, and the change waits for the next.
        ASSERT_TRUE(Drive([&] {
            const auto statuses = TrayStatusCodes(m_Recorder);
            return statuses.size() > passes && statuses.back() == 1;
        }));
        ASSERT_EQ(m_Fake.Requests("POST", c_Events).size(), posts + 1);
        ASSERT_EQ(ServiceSummaries() != before, made);
        Write({NewEvent(uid.c_str(), "Picnic")}, true);
        ASSERT_TRUE(DriveUntilWritten(uid));
        EXPECT_EQ(Reports().back(), std::make_pair(true, wxString(uid)));
        EXPECT_EQ(m_Fake.Requests("POST", c_Events).size(), posts + 1);
        EXPECT_EQ(ServiceSummaries(), before);
        ASSERT_TRUE(Poll());
        ExpectInStep();
    }
}

// Graph refuses a changed event's extension (its link, alarm sound and acknowledged alarm): the
// change fails as a refused update does. The user is told, the editor hears that it is not
// written, the event is not changed without it, and the offline copy keeps the change waiting.
TEST_F(COffice365SyncFixture, AChangeWhoseExtensionGraphRefusesIsToldAndNotWrittenWithoutIt)
{
    const std::string id = m_Fake.AddEvent(c_Team, Timed("Review", 12));
    const wxString uid = "OFFICE365-EVENT-" + id;
    ASSERT_NO_FATAL_FAILURE(StartAgainAndRead());
    const std::string path = c_Events + "/" + id;
    const size_t patches = m_Fake.Requests("PATCH", path).size();
    m_Fake.Fail("POST", path + "/extensions",
                CScriptedHttpServer::Answer(400, R"({"error":{"code":"BadRequest","message":"No extensions here."}})",
                                            "Content-Type: application/json\r\n"));
    icalcomponent* edited = Edited(uid, "Review moved");
    ASSERT_NE(edited, nullptr);
    icalcomponent_add_property(edited, icalproperty_new_url("https://example.org/review"));
    Write({edited});
    ASSERT_TRUE(Drive([&] { return !Reports().empty() && m_Handler->GetOperationCount(true) == 0; }));
    EXPECT_EQ(Reports(), (std::vector<std::pair<bool, wxString>>{{false, uid}}));
    ASSERT_EQ(m_Recorder.Messages().size(), 1U);
    EXPECT_NE(m_Recorder.Messages()[0].text.Find("Unable to upload the event: Review moved"), wxNOT_FOUND)
        << m_Recorder.Messages()[0].text;
    EXPECT_EQ(m_Fake.Requests("PATCH", path).size(), patches);
    EXPECT_EQ(m_Fake.Event(c_Team, id)["subject"].AsText(), "Review");
    EXPECT_NE(OfflineText().find("Review moved"), std::string::npos);
    EXPECT_NE(OfflineText().find("UPLOAD-PENDING"), std::string::npos);
}

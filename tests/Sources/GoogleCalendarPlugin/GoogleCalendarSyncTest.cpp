// A Google calendar kept in step with the fake Google under the real sync loop: what either
// side changes reaches the other, and after each step Google's events, the store and the
// offline copy hold the same; with Google out of reach the copy keeps the calendar shown and
// the edits made meanwhile reach Google once it is back.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "FakeGoogle.h"
#include "GoogleLoopFixture.h"
#include "GoogleTestKit.h"
#include "LogCapture.h"
#include "LoopDriver.h"
#include "Application/Core/Clock.h"
#include "Application/Model/SupportFlags.h"
#include "Application/Model/Util.h"
#include "Plugins/Common/TokenCache.h"
#include "Plugins/GoogleCalendarPlugin/GoogleCalendarHandler.h"
#include "Plugins/GoogleCalendarPlugin/GoogleCalendarThread.h"
#include "SourceApiRecorder.h"
#include "TestClock.h"
#include "TunnelProxy.h"

namespace
{
const char* const c_Type = "Google Calendar (v3)";
const char* const c_Email = "ann@example.org";
const std::string c_Team = "team#1@group.calendar.google.com";
const std::string c_Events = "/calendar/v3/calendars/" + c_Team + "/events";
const char* const c_TokenPath = "/o/oauth2/token";
// What the user is shown of a sign-in that fails.
const char* const c_SignInFailed = "Unable to authenticate to Google.\nServer returned result: (0) 500 ";

// A timed event of Google's on that day of March 2024, with more members when given.
CJSONValue Timed(const std::string& summary, int day, const std::string& more = "")
{
    const std::string date = "2024-03-" + std::string(day < 10 ? "0" : "") + std::to_string(day);
    return CJSONValue::Parse(R"({"summary":")" + summary + R"(","start":{"dateTime":")" + date +
                             R"(T10:00:00Z"},"end":{"dateTime":")" + date + R"(T11:00:00Z"})" + more + "}");
}

class CGoogleSyncFixture : public CGoogleLoopFixture<CGoogleCalendarHandler>
{
protected:
    CGoogleSyncFixture() : CGoogleLoopFixture("Work", c_Type, c_Events)
    {
        m_Google.SetAccessToken("TOKEN-planted");
        m_Google.SetRefreshToken("REFRESH-planted");
        CTokenCache::SetToken(ACCESS_TOKEN, c_Email, "Google Calendar", "TOKEN-planted");
        CGoogleTransfer::ResetSessionId();
        m_Google.AddCalendar(c_Email, "Ann");
        m_Google.AddCalendar(c_Team, "Team");
        m_Config = GoogleConfig("[Google Calendar (v3)/Work]\nEmail=ann@example.org\nCalendar=Team\n"
                                "KeepOfflineCopy=1\ndeleteNotifications=3\n"
                                "[Google Calendar Auth/ann@example.org]\nRefreshToken=REFRESH-planted\n");
    }

    // Google's events as the store keys them; the deleted ones left out.
    Summaries GoogleSummaries()
    {
        Summaries summaries;
        for (const CJSONValue& event : m_Google.Events(c_Team))
            summaries["GOOGLE-EVENT-" + event["id"].AsText()] = event["summary"].AsText();
        return summaries;
    }

    // Google, the store and the offline copy hold the same events, none of them waiting.
    void ExpectInStep() { ExpectInStepWith(GoogleSummaries()); }

    // How many of Google's events have that summary (the deleted ones left out).
    size_t Named(const char* summary)
    {
        size_t named = 0;
        for (const CJSONValue& event : m_Google.Events(c_Team))
            named += event["summary"].AsText() == summary;
        return named;
    }

    // The token clients hold stops working, and every sign-in fails until the faults are cleared.
    void FailSignIns()
    {
        m_Google.ExpireAccessToken();
        m_Google.Fail("POST", c_TokenPath,
                      CScriptedHttpServer::Answer(500, R"({"error":"backend_error"})", "Content-Type: application/json\r\n"),
                      1000000);
    }

    // ExpectEachChangeToldOnceThroughAnOutage for Google's event of that id, whose outage begins
    // with stop (the sign-ins fail) and ends once Google's faults are cleared.
    void ExpectEachChangeToldOnceThroughFailingSignIns(const std::string& id, const std::function<bool()>& stop)
    {
        ExpectEachChangeToldOnceThroughAnOutage(
            "GOOGLE-EVENT-" + id, stop,
            [&] {
                m_Google.ClearFaults();
                return true;
            },
            [&] { return m_Google.Event(c_Team, id)["status"].AsText() != "cancelled"; }, c_SignInFailed);
    }

    // The store's copy of that event with a new summary, owned by the caller.
    icalcomponent* Edited(const wxString& uid, const char* summary)
    {
        return CGoogleLoopFixture::Edited(uid, [&](icalcomponent* event) { icalcomponent_set_summary(event, summary); });
    }

    static icalcomponent* NewEvent(const char* uid, const char* summary)
    {
        return Touched(icalcomponent_new_from_string((std::string("BEGIN:VEVENT\r\nUID:") + uid + "\r\nSUMMARY:" +
                                                      summary + "\r\nDTSTART:20240307T100000Z\r\nDTEND:20240307T110000Z\r\n"
                                                      "END:VEVENT\r\n")
                                              .c_str()));
    }
};

TEST_F(CGoogleSyncFixture, UnderTheLoopEachChangeReachesTheOtherSide)
{
    const std::string one = m_Google.AddEvent(c_Team, Timed("One", 5));
    const std::string two = m_Google.AddEvent(c_Team, Timed("Two", 6, R"(,"attendees":[{"email":"bo@example.org"}])"));
    const wxString oneUid = "GOOGLE-EVENT-" + one, twoUid = "GOOGLE-EVENT-" + two;
    m_Google.SetPageSize(2);
    Start();
    ASSERT_TRUE(m_Handler->Read());
    ASSERT_TRUE(Drive([&] { return StoreSummaries().size() == 2; }));
    ExpectInStep();

    // A new event goes to Google; Google's copy takes the local one's place, and the editor
    // hears of it under the local UID.
    Write({NewEvent("local-1", "Three")});
    ASSERT_TRUE(Drive([&] { return Reports().size() == 1; }));
    EXPECT_EQ(Reports()[0], std::make_pair(true, wxString("local-1")));
    EXPECT_EQ(m_Google.Requests("POST", c_Events).size(), 1U);
    EXPECT_EQ(GoogleSummaries().size(), 3U);
    ExpectInStep();

    // Changes: the whole event put back, or only the members patched for one with attendees.
    Write({Edited(oneUid, "One changed"), Edited(twoUid, "Two changed")});
    ASSERT_TRUE(Drive([&] { return Reports().size() == 3; }));
    EXPECT_EQ(m_Google.Requests("PUT", c_Events + "/" + one).size(), 1U);
    EXPECT_EQ(m_Google.Requests("PATCH", c_Events + "/" + two).size(), 1U);
    EXPECT_EQ(m_Google.Event(c_Team, two)["attendees"].Size(), 1U);
    ExpectInStep();

    // A delete tells no one, as chosen; its stale token is renewed once and the delete sent
    // again. The next poll (two pages) takes the deletion into the store.
    m_Google.ExpireAccessToken();
    Write({Edited(oneUid, "One changed")}, true);
    ASSERT_TRUE(Drive([&] { return Reports().size() == 4; }));
    EXPECT_TRUE(Reports()[3].first);
    const auto deletes = m_Google.Requests("DELETE", c_Events + "/" + one);
    ASSERT_EQ(deletes.size(), 2U);
    EXPECT_NE(deletes[1].query.find("&sendUpdates=none"), std::string::npos) << deletes[1].query;
    EXPECT_EQ(deletes[1].Header("Authorization"), "Bearer " + m_Google.AccessToken());
    EXPECT_EQ(m_Google.IssuedTokens().size(), 1U);
    const size_t reads = m_Google.Requests("GET", c_Events).size();
    ASSERT_TRUE(Poll());
    const auto polled = m_Google.Requests("GET", c_Events);
    ASSERT_EQ(polled.size(), reads + 2);
    EXPECT_NE(polled[reads].query.find("&updatedMin="), std::string::npos) << polled[reads].query;
    ExpectInStep();

    // Google changed the event since it was read: the local change is refused with a conflict,
    // the user is told, Google's copy is taken and nothing is sent again.
    icalcomponent* older = Edited(twoUid, "Two here");
    m_Google.ChangeEvent(c_Team, two, CJSONValue::Parse(std::string(R"({"summary":"Two at Google"})")));
    Write({older});
    ASSERT_TRUE(Drive([&] { return Reports().size() == 5; }));
    EXPECT_EQ(Reports()[4], std::make_pair(false, twoUid));
    const auto messages = m_Recorder.Messages();
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_TRUE(messages[0].text.Contains("due to a conflict")) << messages[0].text;
    ExpectInStep();
    ASSERT_TRUE(Poll());
    EXPECT_EQ(m_Google.Requests("PATCH", c_Events + "/" + two).size(), 2U);
    ExpectInStep();
}
}   // namespace

TEST_F(CGoogleSyncFixture, UnderTheLoopWithGoogleAwayTheCopyStaysShownAndTheEditsFollowLater)
{
    const std::string one = m_Google.AddEvent(c_Team, Timed("One", 5));
    const std::string two = m_Google.AddEvent(c_Team, Timed("Two", 6));
    Start();
    ASSERT_TRUE(m_Handler->Read());
    ASSERT_TRUE(Drive([&] { return StoreSummaries().size() == 2; }));
    ASSERT_NO_FATAL_FAILURE(AwayAndBack(
        {[&] { return m_Google.Stop(); }, [&] { return m_Google.Start(); }, [&] { return m_Google.Requests().size(); },
         [&] { return GoogleSummaries(); }},
        "GOOGLE-EVENT-" + one, "GOOGLE-EVENT-" + two,
        [&](const wxString& uid, const char* summary) { return Edited(uid, summary); }, NewEvent));
    ASSERT_TRUE(Poll());
    EXPECT_EQ(m_Google.Requests("POST", c_Events).size(), 1U);
    EXPECT_EQ(m_Google.Requests("PUT", c_Events + "/" + one).size(), 1U);
    EXPECT_EQ(m_Google.Requests("DELETE", c_Events + "/" + two).size(), 1U);
    EXPECT_EQ(m_Google.Events(c_Team).size(), 2U);
    EXPECT_EQ(m_Google.Event(c_Team, one)["summary"].AsText(), "One away");
    ExpectInStep();
    EXPECT_TRUE(m_Recorder.Messages().empty()) << m_Recorder.Messages()[0].text;
}

// A calendar that the account may only read becomes read-only at its first read: its events
// lose the write bit by which the editors offer a calendar and the flush writes to one.
TEST_F(CGoogleSyncFixture, ACalendarTheAccountMayOnlyReadBecomesReadOnly)
{
    m_Google.AddEvent(c_Team, Timed("One", 5));
    const struct
    {
        const char* role;
        bool readOnly;
    } cases[] = {{"owner", false}, {"writer", false}, {"reader", true}, {"freeBusyReader", true}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.role);
        m_Google.SetAccessRole(c_Team, test.role);
        Start();
        EXPECT_FALSE(m_Handler->IsReadOnly());
        EXPECT_NE(CUtil::GetHandlerEventFlags(m_Handler.get()) & SUPPORT_WRITE, 0);
        const size_t passes = TrayStatusCodes(m_Recorder).size();
        ASSERT_TRUE(m_Handler->Read());
        ASSERT_TRUE(Drive([&] {
            const auto statuses = TrayStatusCodes(m_Recorder);
            return statuses.size() > passes && statuses.back() == 0;
        }));
        EXPECT_EQ(m_Handler->IsReadOnly(), test.readOnly);
        EXPECT_EQ(CUtil::GetHandlerEventFlags(m_Handler.get()) & SUPPORT_WRITE, test.readOnly ? 0 : SUPPORT_WRITE);
        ExpectInStep();
    }
}

// Google's transfers take the application's proxy with its credentials and keep the shared
// cookie file, as the other network sources do. With the debug log on, every transfer is
// traced and every page dumped, and neither the log nor the dump holds a token, key, secret,
// code, password or cookie, from a first sign-in on.
TEST_F(CGoogleSyncFixture, TransfersTakeTheProxyAndCookiesAndTheTraceHoldsNoSecret)
{
    CLogCapture capture(0x1F);
    CTunnelProxy proxy;
    UseTunnelProxy(m_Recorder, proxy);
    m_Google.SetCookie("NID=COOKIE-planted; Path=/");
    m_Google.SetAuthCode("CODE-planted");
    m_Google.SetRefreshToken("REFRESH-new");
    CTokenCache::SetToken(ACCESS_TOKEN, c_Email, "Google Calendar", "");
    m_Config = GoogleConfig("[Google Calendar (v3)/Work]\nEmail=ann@example.org\nCalendar=Team\nKeepOfflineCopy=1\n"
                            "[Google Calendar Auth/ann@example.org]\nAuthCode=CODE-planted\n");
    m_Google.AddEvent(c_Team, Timed("One", 5));
    Start();
    ASSERT_TRUE(m_Handler->Read());
    ASSERT_TRUE(Drive([&] { return StoreSummaries().size() == 1; }));
    m_Handler.reset();
    ExpectProxiedAndNothingSecretLogged(m_Google, proxy, m_Recorder, capture, "GoogleCalendarDump.json",
                                        R"("summary":"One")");
}

namespace
{
// The requests of that method and path from the index on.
size_t CountSince(CFakeGoogle& google, size_t from, const std::string& method, const std::string& path)
{
    size_t count = 0;
    const auto requests = google.Requests();
    for (size_t i = from; i < requests.size(); ++i)
        count += requests[i].method == method && CFakeGoogle::Decode(requests[i].path) == path;
    return count;
}
}   // namespace

// Google's interface answers "503 Backend Error" to everything for a while, from a start of the
// program on, while the user changes the calendar and the polls and retries come: the copy keeps
// the calendar shown, the user is told once, nothing waiting is dropped, and once Google answers
// again every change reaches it once.
TEST_F(CGoogleSyncFixture, UnderTheLoopAServiceAnswering5xxKeepsTheCopyAndTellsOnce)
{
    const std::string one = m_Google.AddEvent(c_Team, Timed("One", 5));
    const std::string two = m_Google.AddEvent(c_Team, Timed("Two", 6));
    const wxString oneUid = "GOOGLE-EVENT-" + one, twoUid = "GOOGLE-EVENT-" + two;
    m_Config->Write("/Google Calendar (v3)/Work/PollFrequency", 1L);
    Start();
    ASSERT_TRUE(m_Handler->Read());
    ASSERT_TRUE(Drive([&] { return StoreSummaries().size() == 2; }));
    ExpectInStep();
    const Summaries before = GoogleSummaries();

    m_Google.Fail("", "", CScriptedHttpServer::Answer(503, R"({"error":{"code":503,"message":"Backend Error"}})",
                                                      "Content-Type: application/json\r\n"),
                  1000000);
    ASSERT_NO_FATAL_FAILURE(StartAgainAndRead());
    EXPECT_EQ(TrayStatusCodes(m_Recorder).back(), 1);   // out of reach, as without a connection
    EXPECT_EQ(StoreSummaries(), before);
    Write({Edited(oneUid, "One down"), NewEvent("local-1", "Three")});
    Write({Edited(twoUid, "Two")}, true);
    const Summaries waiting = {{oneUid, "One down"}, {"local-1", "Three"}};
    ASSERT_TRUE(Drive([&] { return OfflineSummaries() == waiting; }));
    // Retries and polls go on being refused.
    const size_t refused = m_Google.Requests().size();
    ASSERT_TRUE(Drive([&] { return m_Google.Requests().size() >= refused + 4; }));
    EXPECT_EQ(OfflineSummaries(), waiting);
    const auto told = m_Recorder.Messages();
    ASSERT_EQ(told.size(), 1U);
    EXPECT_TRUE(told[0].text.Contains("Unable to download the calendars.")) << told[0].text;
    EXPECT_TRUE(told[0].text.Contains("503")) << told[0].text;
    EXPECT_TRUE(told[0].text.Contains("Backend Error")) << told[0].text;

    // Google is back: each change arrives once.
    const size_t from = m_Google.Requests().size();
    m_Google.ClearFaults();
    ASSERT_TRUE(Drive([&] { return Reports().size() == 3; })) << Reports().size();
    for (const auto& report : Reports())
        EXPECT_TRUE(report.first) << report.second;
    ASSERT_TRUE(Poll());
    EXPECT_EQ(CountSince(m_Google, from, "POST", c_Events), 1U);
    EXPECT_EQ(CountSince(m_Google, from, "PUT", c_Events + "/" + one), 1U);
    EXPECT_EQ(CountSince(m_Google, from, "DELETE", c_Events + "/" + two), 1U);
    EXPECT_EQ(m_Google.Event(c_Team, one)["summary"].AsText(), "One down");
    EXPECT_EQ(m_Google.Events(c_Team).size(), 2U);
    ExpectInStep();
    EXPECT_EQ(m_Recorder.Messages().size(), 1U);
}

// Google answers 503 to the first tries of an edit, then of a removal: each stays queued and
// arrives once Google takes it; the user is told once of each outage, and the editor hears
// once that the change is not written yet, not at every try.
TEST_F(CGoogleSyncFixture, AChangeGoogleAnswersWith5xxIsToldOnceAndArrivesWhenGoogleTakesIt)
{
    const std::string one = m_Google.AddEvent(c_Team, Timed("One", 5));
    const wxString oneUid = "GOOGLE-EVENT-" + one;
    Start();
    ASSERT_TRUE(m_Handler->Read());
    ASSERT_TRUE(Drive([&] { return StoreSummaries().size() == 1; }));
    ExpectInStep();
    const auto unavailable = CScriptedHttpServer::Answer(503, R"({"error":{"code":503,"message":"Backend Error"}})",
                                                         "Content-Type: application/json\r\n");
    const std::string path = c_Events + "/" + one;
    typedef std::vector<std::pair<bool, wxString>> Told;

    m_Google.Fail("PUT", path, unavailable, 2);
    Write({Edited(oneUid, "One, two")});
    ASSERT_TRUE(Drive([&] { return m_Google.Requests("PUT", path).size() == 3 && !Reports().empty() && Reports().back().first; }));
    EXPECT_EQ(Reports(), (Told{{false, oneUid}, {true, oneUid}}));
    EXPECT_EQ(m_Google.Requests("PUT", path).size(), 3U);
    EXPECT_EQ(m_Google.Event(c_Team, one)["summary"].AsText(), "One, two");

    m_Google.Fail("DELETE", path, unavailable, 2);
    const size_t reported = Reports().size();
    Write({Edited(oneUid, "One, two")}, true);
    ASSERT_TRUE(Drive([&] {
        return m_Google.Requests("DELETE", path).size() == 3 && Reports().size() > reported && Reports().back().first;
    }));
    EXPECT_EQ(Reports(), (Told{{false, oneUid}, {true, oneUid}, {false, oneUid}, {true, oneUid}}));
    EXPECT_EQ(m_Google.Requests("DELETE", path).size(), 3U);
    ASSERT_TRUE(Poll());
    ExpectInStep();
    const auto told = m_Recorder.Messages();
    ASSERT_EQ(told.size(), 2U);
    EXPECT_TRUE(told[0].text.Contains("Unable to upload the event: ")) << told[0].text;
    EXPECT_TRUE(told[1].text.Contains("Unable to delete the event: ")) << told[1].text;
}

// Google refuses the token of an edit, and then of a removal, and its sign-in fails too: the
// user is told that the sign-in failed, once however often the change is tried again, the
// editor hears once that it is not written yet, and once the sign-in works the change arrives.
TEST_F(CGoogleSyncFixture, AChangeWhoseSignInFailsTooIsToldOnceAndArrivesOnceItWorks)
{
    const std::string one = m_Google.AddEvent(c_Team, Timed("One", 5));
    Start();
    ASSERT_TRUE(m_Handler->Read());
    ASSERT_TRUE(Drive([&] { return StoreSummaries().size() == 1; }));
    ExpectEachChangeToldOnceThroughFailingSignIns(one, [&] {
        FailSignIns();
        return true;
    });
}

// The same with polling on, where the token is first refused to a poll, whose read then waits
// ahead of the change: the user is told once, and so is the editor.
TEST_F(CGoogleSyncFixture, ASignInThatFirstFailsAtAPollIsToldOnceAndSoIsTheWaitingChange)
{
    const std::string one = m_Google.AddEvent(c_Team, Timed("One", 5));
    m_Config->Write("/Google Calendar (v3)/Work/PollFrequency", 1L);
    Start();
    ASSERT_TRUE(m_Handler->Read());
    ASSERT_TRUE(Drive([&] { return StoreSummaries().size() == 1; }));
    ExpectEachChangeToldOnceThroughFailingSignIns(one, [&] {
        const size_t signIns = m_Google.Requests("POST", c_TokenPath).size();
        FailSignIns();
        return Drive([&] { return m_Google.Requests("POST", c_TokenPath).size() > signIns; });
    });
}

// A new event and an edit handed over together, and the edit answered with a 503: the new
// event, which Google took, is not sent again (it would be made twice); the edit arrives later.
TEST_F(CGoogleSyncFixture, AnEventGoogleTookIsNotSentAgainWhenTheNextOneFindsItAway)
{
    const std::string one = m_Google.AddEvent(c_Team, Timed("One", 5));
    const wxString oneUid = "GOOGLE-EVENT-" + one;
    Start();
    ASSERT_TRUE(m_Handler->Read());
    ASSERT_TRUE(Drive([&] { return StoreSummaries().size() == 1; }));
    const std::string path = c_Events + "/" + one;
    m_Google.Fail("PUT", path,
                  CScriptedHttpServer::Answer(503, R"({"error":{"code":503,"message":"Backend Error"}})",
                                              "Content-Type: application/json\r\n"));
    Write({NewEvent("local-1", "Three"), Edited(oneUid, "One, two")}, false, true);
    ASSERT_TRUE(Drive([&] {
        return m_Google.Requests("PUT", path).size() == 2 && !Reports().empty() && Reports().back().first;
    }));
    EXPECT_EQ(m_Google.Requests("POST", c_Events).size(), 1U);
    EXPECT_EQ(m_Google.Events(c_Team).size(), 2U);
    EXPECT_EQ(Reports(), (std::vector<std::pair<bool, wxString>>{{true, "local-1"}, {false, oneUid}, {true, oneUid}}));
    ASSERT_TRUE(Poll());
    ExpectInStep();
}

// Google asks for a session by a 302 that names it: each request is made once more with it, every
// later one carries it from the start, and nothing is sent twice.
TEST_F(CGoogleSyncFixture, UnderTheLoopASessionGoogleNamesIsKeptAndNothingIsSentTwice)
{
    const std::string one = m_Google.AddEvent(c_Team, Timed("One", 5));
    const std::string two = m_Google.AddEvent(c_Team, Timed("Two", 6));
    const wxString oneUid = "GOOGLE-EVENT-" + one, twoUid = "GOOGLE-EVENT-" + two;
    m_Google.RequireSession("S-1");
    Start();
    ASSERT_TRUE(m_Handler->Read());
    ASSERT_TRUE(Drive([&] { return StoreSummaries().size() == 2; }));
    ExpectInStep();

    Write({Edited(oneUid, "One again"), NewEvent("local-1", "Three")});
    Write({Edited(twoUid, "Two")}, true);
    ASSERT_TRUE(Drive([&] { return Reports().size() == 3; }));
    for (const auto& report : Reports())
        EXPECT_TRUE(report.first) << report.second;
    ASSERT_TRUE(Poll());
    EXPECT_EQ(m_Google.Requests("POST", c_Events).size(), 1U);
    EXPECT_EQ(m_Google.Requests("PUT", c_Events + "/" + one).size(), 1U);
    EXPECT_EQ(m_Google.Requests("DELETE", c_Events + "/" + two).size(), 1U);
    ExpectInStep();
    // Only the first request of the interface went without the session.
    size_t without = 0;
    for (const auto& request : m_Google.Requests())
        without += request.path != c_TokenPath && request.query.find("gsessionid=S-1") == std::string::npos;
    EXPECT_EQ(without, 1U);
    EXPECT_TRUE(m_Recorder.Messages().empty()) << m_Recorder.Messages()[0].text;
}

// Google stops answering part-way: the reply to an edit, and then to a removal, stalls or the
// connection is cut before it comes. Each change waits and arrives at the next try; its editor
// hears once that it is not written yet, and the user is shown nothing (the calendar shows as
// offline, as without a connection).
TEST_F(CGoogleSyncFixture, AChangeWhoseTransferStallsOrIsCutWaitsAndArrivesOnceGoogleAnswers)
{
    Start();
    int day = 5;
    ExpectChangesToWaitThroughLostReplies(
        [&](const char* name) { return "GOOGLE-EVENT-" + m_Google.AddEvent(c_Team, Timed(name, day++)); },
        [&](const std::string& uid) { return c_Events + "/" + uid.substr(13); },
        [&](const std::string& uid) {
            return m_Google.Event(c_Team, uid.substr(13))["status"].AsText() == "confirmed";
        });
    ASSERT_TRUE(Poll());
    ExpectInStep();
}

// Google makes a new event but its reply is lost (a 503 in its place, no reply, the connection
// closed), also with a start of the program before the event goes again: Google is asked for
// the event by the UID it was sent with, and the change goes to the event found, so it is made
// once. When Google did not make it, it is made at the next try.
TEST_F(CGoogleSyncFixture, ANewEventWhosePostWentUnansweredIsLookedForBeforeItIsSentAgain)
{
    m_Deployment.Services().SetStallSeconds(1);
    Start();
    ASSERT_TRUE(StoreRead());
    const auto unavailable = CScriptedHttpServer::Answer(503, R"({"error":{"code":503,"message":"Backend Error"}})",
                                                         "Content-Type: application/json\r\n");
    ExpectEachCreationMadeOnce(
        {
            {"a 503 in place of the reply", unavailable, true, false, false, "Eggs"},
            {"no reply", CScriptedHttpServer::Stall(), true, false, false, "Bread"},
            {"connection closed", CScriptedHttpServer::Drop(), true, false, false, "Milk"},
            {"a 503 in place of the reply, started again", unavailable, true, false, true, "Jam"},
            {"nothing made", unavailable, false, false, false, "Tea"},
        },
        [&](const std::string& uid, const char* summary) { return NewEvent(uid.c_str(), summary); },
        [&](const char* summary) { return Named(summary); });
    ASSERT_TRUE(Poll());
    ExpectInStep();
}

// A new event whose creation Google carried out without its reply coming back is removed before
// it goes again: the event Google made is deleted, and nothing of it comes back at the next read.
TEST_F(CGoogleSyncFixture, ANewEventRemovedAfterItsPostWentUnansweredIsDeletedAtGoogle)
{
    Start();
    ASSERT_TRUE(StoreRead());
    ExpectARemovedUnansweredCreationDeletedAtGoogle(
        [&](const std::string& uid, const char* summary) { return NewEvent(uid.c_str(), summary); },
        [&](const char* summary) { return Named(summary); });
    ASSERT_TRUE(StoreRead());
    ExpectInStep();
}

// A new event is changed, or removed, while its POST is still under way (Google made it, its
// reply is yet to come): once Google's copy has taken the local one's place, the change goes to
// the event Google made instead of making it twice, the removal deletes that event, and Google,
// the store and the offline copy hold the same.
TEST_F(CGoogleSyncFixture, ANewEventChangedOrRemovedWhileItsPostIsUnderWayReachesTheEventGoogleMade)
{
    Start();
    ASSERT_TRUE(StoreRead());
    const struct
    {
        const char* uid;
        bool remove;
        const char* title;
        const char* again;
    } cases[] = {
        {"local-1", false, "Made", "Made, then changed"},
        {"local-2", true, "Gone", "Gone again"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.uid);
        const size_t posts = m_Google.Requests("POST", c_Events).size();
        const size_t reported = Reports().size();
        const size_t passes = TrayStatusCodes(m_Recorder).size();
        m_Google.HoldReply("POST", c_Events);
        Write({NewEvent(test.uid, test.title)});
        ASSERT_TRUE(Drive([&] { return m_Google.HeldReplies() == 1; }));
        Write({NewEvent(test.uid, test.again)}, test.remove);
        m_Google.ReleaseHeld();
        ASSERT_TRUE(Drive([&] {
            const auto statuses = TrayStatusCodes(m_Recorder);
            return Reports().size() == reported + 2 && m_Handler->GetOperationCount(true) == 0 &&
                   statuses.size() > passes && statuses.back() == 0;
        })) << ::testing::PrintToString(Reports());
        EXPECT_EQ(Reports()[reported + 1], std::make_pair(true, wxString(test.uid)));
        EXPECT_EQ(m_Google.Requests("POST", c_Events).size(), posts + 1);
        EXPECT_EQ(Named(test.title), 0U);
        EXPECT_EQ(Named(test.again), test.remove ? 0U : 1U);
        ExpectInStep();
    }
    ASSERT_TRUE(StoreRead());
    ExpectInStep();
}

// Google refuses a new event as it holds one of that UID already (a first try whose reply was
// lost and which the lookup missed, or the same event brought in before): the change goes to the
// event Google holds instead of being told as a conflict; when only a deleted event holds the
// UID, the event is made anew. Either way its editor hears that it is written, the user is shown
// nothing, and Google, the store and the offline copy hold the same.
TEST_F(CGoogleSyncFixture, ANewEventWhoseUidGoogleHoldsAlreadyGoesToTheEventGoogleHolds)
{
    Start();
    ASSERT_TRUE(StoreRead());
    const struct
    {
        const char* uid;
        bool deleted;
        const char* title;
    } cases[] = {
        {"local-held", false, "Here"},
        {"local-deleted", true, "Here again"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.uid);
        const std::string id =
            m_Google.AddEvent(c_Team, Timed("At Google", 7, std::string(R"(,"iCalUID":")") + test.uid + "\""));
        if (test.deleted)
            m_Google.CancelEvent(c_Team, id);
        const size_t reported = Reports().size();
        const size_t passes = TrayStatusCodes(m_Recorder).size();
        Write({NewEvent(test.uid, test.title)});
        ASSERT_TRUE(Drive([&] {
            const auto statuses = TrayStatusCodes(m_Recorder);
            return Reports().size() > reported && m_Handler->GetOperationCount(true) == 0 && statuses.size() > passes &&
                   statuses.back() == 0;
        }));
        EXPECT_EQ(Reports().back(), std::make_pair(true, wxString(test.uid)));
        EXPECT_EQ(Named(test.title), 1U);
        EXPECT_EQ(m_Google.Event(c_Team, id)["summary"].AsText() == test.title, !test.deleted);
        EXPECT_TRUE(m_Recorder.Messages().empty()) << m_Recorder.Messages()[0].text;
        ExpectInStep();
    }
}

// A new event removed, or changed, while its POST is under way; Google made it, but answers 503
// to the removal or change until the program ends, at the quit's last try too. After the next
// start, with Google serving again, the removal deletes the event Google made and the change
// reaches it (one event), with the offline copy and without one (there the change waits in the
// file of changes not sent).
TEST_F(CGoogleSyncFixture, AChangeOfANewEventWaitingAtTheQuitReachesTheEventGoogleMadeAfterTheNextStart)
{
    const struct
    {
        bool copy;
        bool remove;
        const char* uid;
        const char* title;
        const char* again;
    } cases[] = {
        {true, true, "local-1", "Gone", "Gone again"},
        {false, true, "local-2", "Away", "Away again"},
        {true, false, "local-3", "Kept", "Kept, then changed"},
        {false, false, "local-4", "Held", "Held, then changed"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.uid);
        m_Config->Write("Google Calendar (v3)/Work/KeepOfflineCopy", test.copy);
        ASSERT_NO_FATAL_FAILURE(StartAgainAndRead());
        const size_t posts = m_Google.Requests("POST", c_Events).size();
        m_Google.HoldReply("POST", c_Events);
        Write({NewEvent(test.uid, test.title)});
        ASSERT_TRUE(Drive([&] { return m_Google.HeldReplies() == 1; }));
        Write({NewEvent(test.uid, test.again)}, test.remove);
        m_Google.Fail("", "", CScriptedHttpServer::Answer(503, R"({"error":{"code":503,"message":"Backend Error"}})",
                                                          "Content-Type: application/json\r\n"),
                      1000000);
        const size_t sent = m_Google.Requests().size();
        m_Google.ReleaseHeld();
        // The change was tried, and tried again.
        ASSERT_TRUE(Drive([&] { return m_Google.Requests().size() >= sent + 2; }));
        ASSERT_EQ(Named(test.title), 1U);
        m_Handler.reset();
        m_Google.ClearFaults();
        ASSERT_NO_FATAL_FAILURE(StartAgainAndRead());
        ASSERT_TRUE(Drive([&] {
            return Named(test.title) == 0 && Named(test.again) == (test.remove ? 0U : 1U) &&
                   m_Handler->GetOperationCount(true) == 0;
        })) << Named(test.title) << " " << Named(test.again);
        EXPECT_EQ(m_Google.Requests("POST", c_Events).size(), posts + 1);
        ASSERT_TRUE(StoreRead());
        if (test.copy)
            ExpectInStep();
        else
            EXPECT_EQ(StoreSummaries(), GoogleSummaries());
    }
}

// A new event whose UID only a deleted event of Google's holds is made anew without its UID, and
// the reply to that POST is lost after Google made the event: the next try finds the event by
// what it says instead of making it a second time, and its editor hears that it is written.
TEST_F(CGoogleSyncFixture, ANewEventMadeAnewWithoutItsUidWhoseReplyIsLostIsMadeOnce)
{
    Start();
    ASSERT_TRUE(StoreRead());
    const std::string id = m_Google.AddEvent(c_Team, Timed("At Google", 7, R"(,"iCalUID":"local-gone")"));
    m_Google.CancelEvent(c_Team, id);
    const size_t passes = TrayStatusCodes(m_Recorder).size();
    // Google's refusal of the UID comes back; the reply to the POST made anew is lost.
    m_Google.HoldReply("POST", c_Events);
    Write({NewEvent("local-gone", "Here again")});
    ASSERT_TRUE(Drive([&] { return m_Google.HeldReplies() == 1; }));
    m_Google.LoseReply("POST", c_Events, CScriptedHttpServer::Drop());
    m_Google.ReleaseHeld();
    ASSERT_TRUE(Drive([&] {
        const auto statuses = TrayStatusCodes(m_Recorder);
        return !Reports().empty() && Reports().back().first && m_Handler->GetOperationCount(true) == 0 &&
               statuses.size() > passes && statuses.back() == 0;
    })) << ::testing::PrintToString(Reports());
    EXPECT_EQ(Reports().back(), std::make_pair(true, wxString("local-gone")));
    EXPECT_EQ(Named("Here again"), 1U);
    ASSERT_TRUE(StoreRead());
    ExpectInStep();
}

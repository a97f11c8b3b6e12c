// The CalDAV source's requests and calendar discovery against a real Radicale on loopback (also
// over TLS with the test's own authority) and against the scripted server for what Radicale
// will not send: PROPFIND answered 501, no calendar home, a principal href without a host, an
// authentication challenge, a redirect to another port, a stall and a dropped connection.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/sstream.h>
#include <wx/utils.h>

#include "CalDAVTestCalendar.h"
#include "LogCapture.h"
#include "OnlineServicesForTests.h"
#include "Plugins/CalDAVPlugin/CalDAVHandler.h"
#include "Plugins/CalDAVPlugin/CalDAVThread.h"
#include "RadicaleServer.h"
#include "ScriptedHttpServer.h"
#include "ServerProcess.h"
#include "SourceApiRecorder.h"
#include "WaitUntil.h"

namespace
{
// Runs its tests against one server process that is started once for the suite, while m_Recorder
// is made afresh for each test. The calendars are shared, so a test here must leave them as they
// are: the listing test expects exactly Work, Chores and Home.
class RadicaleTest : public ::testing::Test
{
protected:
    // The component sets differ on purpose: Work takes events and tasks, Chores only tasks, Home
    // only events, which gives the automatic support setting one calendar for each outcome. A
    // failed ASSERT leaves this function at once; c_Server is already set by then, so
    // TearDownTestSuite can still delete the server.
    static void SetUpTestSuite()
    {
        c_Server = new CRadicaleServer();
        ASSERT_TRUE(c_Server->Start()) << c_Server->Log();
        // Made in this order; the listing follows the server's reply, read independently below.
        ASSERT_TRUE(c_Server->MakeCalendar("/alice/work/", "Work", "VEVENT,VTODO"));
        ASSERT_TRUE(c_Server->MakeCalendar("/alice/chores/", "Chores", "VTODO"));
        ASSERT_TRUE(c_Server->MakeCalendar("/alice/home/", "Home", "VEVENT"));
    }
    static void TearDownTestSuite()
    {
        delete c_Server;
        c_Server = nullptr;
    }
    // The address is the server's root and not a collection, so the code under test has to
    // discover where the calendars are. With the default empty name no calendar is chosen, which
    // is enough for a listing; the Initialize tests pass a name.
    CCalendar::Options Options(const std::string& calendar = "")
    {
        CCalendar::Options o;
        o.url = c_Server->Url("/");
        o.calendar = calendar;
        return o;
    }
    static CRadicaleServer* c_Server;
    CSourceApiRecorder m_Recorder;
};
CRadicaleServer* RadicaleTest::c_Server = nullptr;
}   // namespace

TEST_F(RadicaleTest, ListsTheCalendarsInReplyOrderTwice)
{
    CCalendar calendar(Options());
    wxString error, success;
    EXPECT_EQ(calendar.handler->RunSettingsAction(error, success), std::vector<int>{CalDAV_SETTINGS_CALENDAR});
    EXPECT_EQ(error, "");
    // The pointer is kept over the second RunSettingsAction, and the checks after it read the new
    // state through it. This relies on the handler updating the same row object and not replacing
    // it.
    CalendarHandlerSetting* row = calendar.handler->GetSettings(false)[CalDAV_SETTINGS_CALENDAR];
    // GetSettings makes the row a text row again; the listing turns it into a list.
    EXPECT_EQ(row->type, SETTING_TYPE_STRING);
    // The second listing is added to the first, as neither GetSettings nor the action empties
    // lstData. That is why the expected names below are the reply order twice over and not once.
    EXPECT_EQ(calendar.handler->RunSettingsAction(error, success), std::vector<int>{CalDAV_SETTINGS_CALENDAR});
    EXPECT_EQ(row->type, SETTING_TYPE_STRING_LIST);
    EXPECT_TRUE(row->bWizard);
    EXPECT_EQ(row->iData, 0);
    // The server's own order of its collections, as it answers a listing: the display names in
    // the order its reply holds them.
    std::vector<wxString> order;
    const std::string reply = c_Server->Listing("/alice/");
    // The search hits opening and closing tags alike; a slash just before the match marks a
    // closing one, and end > start drops an empty name. In "<displayname>Work</displayname>" the
    // first hit is at 1, start is 13 and end 17, giving "Work"; the next hit, at 19, follows a
    // slash and is skipped.
    for (size_t at = reply.find("displayname>"); at != std::string::npos; at = reply.find("displayname>", at + 1))
    {
        const size_t start = at + std::string("displayname>").size();
        const size_t end = reply.find('<', start);
        if (reply[at - 1] != '/' && end > start)
            order.push_back(wxString::FromUTF8(reply.substr(start, end - start)));
    }
    // An entry called "alice" belongs to the listed collection itself and not to a calendar in it,
    // so it is taken out before the comparison with the settings row.
    order.erase(std::remove(order.begin(), order.end(), "alice"), order.end());
    // Sorting a copy checks that the reading above found the three calendars without fixing the
    // order in which the server names them. The unsorted order is still needed for the comparison
    // with the row.
    std::vector<wxString> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted, (std::vector<wxString>{"Chores", "Home", "Work"})) << reply;
    std::vector<wxString> twice = order;
    twice.insert(twice.end(), order.begin(), order.end());
    EXPECT_EQ(Names(row->lstData), twice);
    const std::string log = c_Server->Log();
    EXPECT_NE(log.find("Toskavelin-CalDAVPlugin/1.0"), std::string::npos) << log;
    EXPECT_TRUE(MessageTexts(m_Recorder).empty());
}

TEST_F(RadicaleTest, ChoosesTheConfiguredCalendarInAnyCase)
{
    // The name is what the user configured and support the configured setting; path is the
    // collection that must be found and effective the support that GetSupport must report
    // afterwards.
    struct Case
    {
        const char* name;
        long support;
        const char* path;
        CALDAV_SUPPORT effective;
    };
    // With the automatic setting the support follows the calendar's components: "wORK" finds Work,
    // which holds VEVENT and VTODO, so the result is both. In the last row the explicit events
    // setting stands although Chores was made for VTODO only.
    const Case cases[] = {
        {"wORK", CALDAV_SUPPORT_AUTOMATIC, "/alice/work/", CALDAV_SUPPORT_BOTH},
        {"chores", CALDAV_SUPPORT_AUTOMATIC, "/alice/chores/", CALDAV_SUPPORT_TASKS},
        {"Home", CALDAV_SUPPORT_AUTOMATIC, "/alice/home/", CALDAV_SUPPORT_EVENTS},
        {"Chores", CALDAV_SUPPORT_EVENTS, "/alice/chores/", CALDAV_SUPPORT_EVENTS},
    };
    for (const Case& c : cases)
    {
        CCalendar::Options o = Options(c.name);
        o.support = c.support;
        CCalendar calendar(o);
        auto thread = calendar.Thread();
        EXPECT_EQ(thread->Initialize(nullptr, false), SOURCE_RESULT_OK) << c.name;
        EXPECT_EQ(std::string(thread->GetCalendarUrl().utf8_str()), c_Server->Url(c.path)) << c.name;
        EXPECT_FALSE(thread->GetCalendarTag().empty()) << c.name;
        EXPECT_EQ(calendar.handler->GetSupport(), c.effective) << c.name;
        // Once known, the collection is not looked up again.
        const size_t before = c_Server->Log().size();
        // The server writes its requests to its log, so an unchanged log size shows that the
        // second Initialize answered from what the thread already knew.
        EXPECT_EQ(thread->Initialize(nullptr, false), SOURCE_RESULT_OK);
        EXPECT_EQ(c_Server->Log().size(), before);
    }
    EXPECT_TRUE(MessageTexts(m_Recorder).empty());
}

// A name that is not on the server still gives SOURCE_RESULT_OK. The empty calendar url is what
// tells a caller that nothing was chosen, so the result alone must not be taken as a calendar
// found. Suppressing errors takes away the message but changes neither of the two.
TEST_F(RadicaleTest, UnknownCalendarNamesTheAvailableOnes)
{
    for (bool suppress : {false, true})
    {
        CSourceApiRecorder recorder;
        CCalendar::Options o = Options("Garden");
        o.suppressErrors = suppress;
        CCalendar calendar(o);
        auto thread = calendar.Thread();
        EXPECT_EQ(thread->Initialize(nullptr, false), SOURCE_RESULT_OK);
        EXPECT_EQ(thread->GetCalendarUrl(), "");
        const std::vector<wxString> messages = MessageTexts(recorder);
        if (suppress)
        {
            EXPECT_TRUE(messages.empty());
            continue;
        }
        ASSERT_EQ(messages.size(), 1u);
        // The text between the brackets is left open, and only what follows is compared. The
        // "Work" in the title is not the configured calendar name, which is Garden here and
        // appears in the sentence below it.
        EXPECT_TRUE(messages[0].StartsWith("[")) << messages[0];
        EXPECT_TRUE(messages[0].Contains("] CalDAV Error (Work)!\nUnable to find the chosen calendar (Garden).\n\n"
                                         "Available calendars are:\n"))
            << messages[0];
        // The line end after each name shows that the names stand on lines of their own. Their
        // order is not checked, since it follows the server's reply.
        for (const char* name : {"Work\n", "Chores\n", "Home\n"})
            EXPECT_TRUE(messages[0].Contains(name)) << messages[0];
    }
}

// The same wrong password is tried in two ways that report differently: the settings action
// returns its text in error, and Initialize returns a result code and shows a message. The three
// cases cover the plain message, the one with the added hint, and suppressed errors.
TEST_F(RadicaleTest, WrongPasswordIsToldAndNeverLogged)
{
    const char* const planted = "Wr0ng-Planted-Pass";
    struct Case
    {
        bool suppress;
        bool hintHost;
    };
    for (const Case c : {Case{false, false}, Case{false, true}, Case{true, false}})
    {
        CSourceApiRecorder recorder;
        CLogCapture capture(0x1F);
        COnlineServicesForTests services;
        if (c.hintHost)
            ListLoopback(services, COnlineServices::HOSTS_CALENDAR_QUERY);
        CCalendar::Options o = Options("Work");
        o.password = planted;
        o.suppressErrors = c.suppress;
        CCalendar calendar(o);
        wxString error, success;
        // No row is reported as changed and the calendar list stays empty. The error text is
        // expected in the suppressed case too, because suppressErrors affects only the message.
        EXPECT_TRUE(calendar.handler->RunSettingsAction(error, success).empty());
        EXPECT_EQ(error, "Unable to authenticate to the server.");
        EXPECT_EQ(calendar.handler->GetSettings(false)[CalDAV_SETTINGS_CALENDAR]->lstData.size(), 0u);
        auto thread = calendar.Thread();
        EXPECT_EQ(thread->Initialize(nullptr, false), CALDAV_RESULT_UNAUTHORIZED);
        const std::vector<wxString> messages = MessageTexts(recorder);
        if (c.suppress)
            EXPECT_TRUE(messages.empty());
        else
        {
            // Both attempts have failed by now, so a count of one also shows that the settings
            // action added no message of its own to the one from Initialize.
            ASSERT_EQ(messages.size(), 1u);
            const wxString text = "Authentication failed. Verify that you have entered correct username and password.";
            const wxString hint = "\n\nVerify also that you are using application specific password for Toskavelin.";
            EXPECT_TRUE(messages[0].EndsWith(text + (c.hintHost ? hint : wxString()))) << messages[0];
        }
        // Pending lines must be written out before the logs are read, or the password checks would
        // look at an incomplete log.
        capture.Flush();
        // Looking for the password's absence would also succeed on an empty log. This flag
        // requires that an Authorization header was really traced, with the removal text in the
        // same line.
        bool traced = false;
        for (const auto& line : recorder.LogLines())
        {
            EXPECT_FALSE(line.text.Contains(planted)) << line.text;
            traced = traced || (line.text.Contains("Authorization:") && line.text.Contains("<REMOVED FROM LOG>"));
        }
        EXPECT_TRUE(traced);   // the trace was on and held the header
        EXPECT_FALSE(capture.All().Contains(planted));
    }
}

TEST_F(RadicaleTest, OverTlsWithTheTestAuthority)
{
    // A second server with TLS runs beside the suite's shared one. Options() points at the shared
    // server, so the url has to be replaced below before the calendar is made from it.
    CRadicaleServer secure(true);
    ASSERT_TRUE(secure.Start()) << secure.Log();
    ASSERT_TRUE(secure.MakeCalendar("/alice/work/", "Work", "VEVENT"));
    COnlineServicesForTests services;
    services.SetCaFile(secure.CaFile());
    CCalendar::Options o = Options("Work");
    o.url = secure.Url("/");
    CCalendar calendar(o);
    auto thread = calendar.Thread();
    wxString error;
    EXPECT_EQ(Names(thread->GetCalendarList(error)), std::vector<wxString>{"Work"});
    EXPECT_EQ(error, "");
    EXPECT_EQ(thread->Initialize(nullptr, false), SOURCE_RESULT_OK);
    EXPECT_EQ(std::string(thread->GetCalendarUrl().utf8_str()), secure.Url("/alice/work/"));
}

// The client is given the authority of one certificate set while the server uses another, so the
// handshake fails before any HTTP is spoken. The path is scripted all the same: a request that did
// get through would be answered and recorded, and the check for no requests would then fail.
TEST(CalDAVRequestTest, CertificateOfAnotherAuthoritySendsNothing)
{
    CSourceApiRecorder recorder;
    CLogCapture capture(0x1F);
    CTestCertificates other;
    CScriptedHttpServer server(true);
    server.Script("/dav/", {MultistatusReply("")});
    COnlineServicesForTests services;
    services.SetCaFile(other.CaFile());
    CCalendar::Options o;
    o.url = server.Url("/dav/");
    o.calendar = "Work";
    CCalendar calendar(o);
    auto thread = calendar.Thread();
    wxString error;
    EXPECT_TRUE(thread->GetCalendarList(error).empty());
    EXPECT_EQ(error, "Unable to read the calendars from the server.");
    EXPECT_NE(thread->Initialize(nullptr, false), SOURCE_RESULT_OK);
    EXPECT_TRUE(server.Requests().empty());
    // Two calls failed but one message is expected: GetCalendarList gives its failure back in
    // error, and Initialize is the one that shows it. The message has to mention the certificate,
    // so that the user can tell this from an account without calendars.
    const std::vector<wxString> messages = MessageTexts(recorder);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].Contains("does not contain any calendars")) << messages[0];
    EXPECT_TRUE(messages[0].Contains("certificate")) << messages[0];
    capture.Flush();
    for (const auto& line : recorder.LogLines())
        EXPECT_FALSE(line.text.Contains(CRadicaleServer::c_Password)) << line.text;
}

TEST(CalDAVRequestTest, StoppedStalledAndDroppingServers)
{
    CSourceApiRecorder recorder;
    COnlineServicesForTests services;
    // Stalling is detected after one second here, which keeps the test short; both loops below
    // wait it out once for "/stall/".
    services.SetStallSeconds(1);
    CScriptedHttpServer server;
    server.Script("/stall/", {CScriptedHttpServer::Stall()});
    server.Script("/drop/", {CScriptedHttpServer::Drop()});
    // The first address uses a port on which nothing listens, so the connection is refused. The
    // second accepts the request but does not answer, and the third hangs up. All three must give
    // the same results.
    const std::string urls[] = {"http://127.0.0.1:" + std::to_string(FreePort()) + "/dav/", server.Url("/stall/"),
                                server.Url("/drop/")};
    for (const std::string& url : urls)
    {
        CCalendar::Options o;
        o.url = url;
        o.calendar = "Work";
        CCalendar calendar(o);
        auto thread = calendar.Thread();
        wxString error;
        EXPECT_TRUE(thread->GetCalendarList(error).empty()) << url;
        EXPECT_EQ(error, "Unable to read the calendars from the server.") << url;
    }
    // A server that is not there, stalls or hangs up is no reason for a message (it would
    // claim that the address holds no calendars): the sync loop tries again later.
    for (const std::string& url : urls)
    {
        CCalendar::Options o;
        o.url = url;
        o.calendar = "Work";
        CCalendar calendar(o);
        EXPECT_EQ(calendar.Thread()->Initialize(nullptr, false), SOURCE_RESULT_NO_CONNECTION) << url;
    }
    EXPECT_TRUE(MessageTexts(recorder).empty());
}

// Unlike the tests that call the thread object directly, this one lets the handler start its own
// worker thread and stops it in the middle of a request.
TEST(CalDAVRequestTest, QuitEndsAStalledDiscoveryAtOnce)
{
    CSourceApiRecorder recorder;
    CScriptedHttpServer server;
    server.Script("/dav/", {CScriptedHttpServer::Stall()});
    CCalendar::Options o;
    o.url = server.Url("/dav/");
    o.calendar = "Work";
    CCalendar calendar(o);
    calendar.handler->Initialize(nullptr);
    ASSERT_NE(calendar.handler->GetThread(), nullptr);
    calendar.handler->Read();
    calendar.handler->GetThread()->WakeForWork();
    (void)WaitUntil([&] { return !server.Requests().empty(); });
    // The request must have arrived before the clock starts. If the worker were still idle,
    // SetEnabled would return quickly anyway and the time measured would say nothing about
    // aborting a stalled transfer.
    ASSERT_EQ(server.Requests().size(), 1u);
    const auto start = std::chrono::steady_clock::now();
    // The call returns only after the worker has gone, as the null GetThread below confirms, so
    // the time around it covers the whole abort and not just the signal to stop.
    calendar.handler->SetEnabled(false);
    // Far below the stall time-out of a minute and the kill after ten seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
    EXPECT_EQ(calendar.handler->GetThread(), nullptr);
    // The aborted request is the quit's doing, not the server's: nothing is shown.
    EXPECT_TRUE(MessageTexts(recorder).empty());
}

TEST(CalDAVRequestTest, ServersWithoutDiscovery)
{
    // The replies are those to the PROPFIND requests only, and logged is the line that tells why
    // the discovery gave up. The answer to OPTIONS is put in front of them in the loop.
    struct Case
    {
        const char* what;
        std::vector<CScriptedHttpServer::Reply> replies;
        const char* logged;
    };
    const Case cases[] = {
        {"501", {CScriptedHttpServer::Answer(501)},
         "The server does not support PROPFIND so finding the calendar list cannot be done."},
        {"no home", {MultistatusReply(Response("/dav/", "<D:displayname>x</D:displayname>"))},
         "Unable to find the CalDAV url for the calendar."},
    };
    for (const Case& c : cases)
    {
        for (long support : {long(CALDAV_SUPPORT_AUTOMATIC), long(CALDAV_SUPPORT_TASKS)})
        {
            CSourceApiRecorder recorder;
            CScriptedHttpServer server;
            server.Script("/dav/", {CScriptedHttpServer::Answer(200, "", "DAV: 1, calendar-access\r\n")});
            std::vector<CScriptedHttpServer::Reply> replies = c.replies;
            // OPTIONS first, then the PROPFINDs.
            replies.insert(replies.begin(), CScriptedHttpServer::Answer(200, "", "DAV: 1, calendar-access\r\n"));
            server.Script("/dav/", replies);
            CCalendar::Options o;
            o.url = server.Url("/dav/");
            o.calendar = "Work";
            o.support = support;
            CCalendar calendar(o);
            auto thread = calendar.Thread();
            wxString error;
            // Without discovery the configured address is itself offered as a single calendar
            // called "Default", and this does not count as an error. Initialize agrees: it returns
            // CALDAV_RESULT_USE_GIVEN_URL and keeps o.url unchanged as the calendar's url.
            EXPECT_EQ(Names(thread->GetCalendarList(error)), std::vector<wxString>{"Default"}) << c.what;
            EXPECT_EQ(error, "") << c.what;
            EXPECT_TRUE(recorder.Logged(1, c.logged)) << c.what;
            EXPECT_EQ(thread->Initialize(nullptr, false), CALDAV_RESULT_USE_GIVEN_URL) << c.what;
            EXPECT_EQ(std::string(thread->GetCalendarUrl().utf8_str()), o.url) << c.what;
            // There are no component sets to derive the support from, so the automatic setting
            // falls back to events. An explicit setting is kept: tasks stays tasks.
            EXPECT_EQ(calendar.handler->GetSupport(), support == CALDAV_SUPPORT_AUTOMATIC ? CALDAV_SUPPORT_EVENTS
                                                                                     : static_cast<CALDAV_SUPPORT>(support));
            EXPECT_TRUE(recorder.Logged(2, "Unable to find the calendars from the given url.")) << c.what;
            EXPECT_TRUE(MessageTexts(recorder).empty()) << c.what;
        }
    }
}

TEST(CalDAVRequestTest, PrincipalWithoutHostOnTheConfiguredPort)
{
    CSourceApiRecorder recorder;
    CScriptedHttpServer server;
    // This OPTIONS answer has no DAV header. The discovery logs a warning about it, checked at the
    // end, and still goes on to the PROPFIND.
    server.Script("/dav/", {CScriptedHttpServer::Answer(200),
                            MultistatusReply(Response("/dav/", "<D:current-user-principal><D:href>/principals/alice/"
                                                               "</D:href></D:current-user-principal>"))});
    // The principal is given as a path only, so it has to be joined to the scheme, host and port
    // of the configured url. If the port were lost, the request would not reach this server and
    // would be missing from the list below.
    server.Script("/principals/alice/",
                  {MultistatusReply(Response("/principals/alice/", "<C:calendar-home-set><D:href>/cal/alice/</D:href>"
                                                                   "</C:calendar-home-set>"))});
    server.Script("/cal/alice/", {MultistatusReply(
                                     Response("/cal/alice/", "<D:resourcetype><D:collection/></D:resourcetype>") +
                                     Response("/cal/alice/b/", "<D:displayname>Bee</D:displayname><D:resourcetype>"
                                                               "<C:calendar/></D:resourcetype>") +
                                     Response("/cal/alice/a/", "<D:resourcetype><C:calendar/></D:resourcetype>"))});
    CCalendar::Options o;
    o.url = server.Url("/dav/");
    CCalendar calendar(o);
    auto thread = calendar.Thread();
    wxString error;
    // The home collection itself is left out because its type is not a calendar. "Bee" comes from
    // the display name; the other calendar has none and gets the last part of its path, "a". Bee
    // stays first, as in the reply, so the list is not sorted.
    EXPECT_EQ(Names(thread->GetCalendarList(error)), (std::vector<wxString>{"Bee", "a"}));
    EXPECT_EQ(error, "");
    std::vector<std::string> asked;
    for (const auto& request : server.Requests())
        asked.push_back(request.method + " " + request.path + " " + request.Header("Depth"));
    // The OPTIONS entry ends in a space because that request has no Depth header and the value
    // read is empty. Depth 0 asks about the resource itself; only the home is asked with depth 1,
    // which includes its members.
    EXPECT_EQ(asked, (std::vector<std::string>{"OPTIONS /dav/ ", "PROPFIND /dav/ 0", "PROPFIND /principals/alice/ 0",
                                               "PROPFIND /cal/alice/ 1"}));
    EXPECT_TRUE(recorder.Logged(2, "The OPTIONS does not contain \"calendar-access\"."));
}

TEST(CalDAVRequestTest, OptionsWithAByteThatIsNotUtf8StillOfferCalendars)
{
    CSourceApiRecorder recorder;
    CScriptedHttpServer server;
    // The byte E9 followed by a line end is not valid UTF-8. It stands in a header before DAV, so
    // one undecodable header must not cost the others.
    server.Script("/dav/", {CScriptedHttpServer::Answer(200, "", "Server: Caf\xE9\r\nDAV: 1, calendar-access\r\n"),
                            MultistatusReply(Response("/dav/", "<D:resourcetype><C:calendar/></D:resourcetype>"))});
    CCalendar::Options o;
    o.url = server.Url("/dav/");
    CCalendar calendar(o);
    auto thread = calendar.Thread();
    wxString error;
    (void)thread->GetCalendarList(error);
    // The check after this one expects a log line to be missing, which would also hold if nothing
    // had been sent. This makes sure that the server was asked.
    EXPECT_FALSE(server.Requests().empty());
    EXPECT_FALSE(recorder.Logged(2, "The OPTIONS does not contain \"calendar-access\"."));
}

TEST(CalDAVRequestTest, WhatEachRequestSends)
{
    CSourceApiRecorder recorder;
    CScriptedHttpServer server;
    server.Script("/dav/", {MultistatusReply("")});
    for (bool dontSendContinue : {false, true})
    {
        CCalendar::Options o;
        o.url = server.Url("/dav/");
        o.dontSendContinue = dontSendContinue;
        CCalendar calendar(o);
        auto thread = calendar.Thread();
        wxMemoryBuffer reply;
        // The body is 1100 * 1024 = 1126400 bytes, above the 1048576 of a megabyte. A small body
        // would have no Expect header in either round, and dontSendContinue would make no visible
        // difference.
        const std::string big(1100 * 1024, 'x');   // libcurl asks to continue past a megabyte
        EXPECT_EQ(thread->MakeRequest(o.url, "REPORT", "Depth: 1", "<x>" + big + "</x>", reply), SOURCE_RESULT_OK);
        EXPECT_NE(std::string(static_cast<const char*>(reply.GetData()), reply.GetDataLen()).find("multistatus"),
                  std::string::npos);
        // The server is shared by both rounds, so the last recorded request is the one just made.
        const CScriptedHttpServer::Request request = server.Requests().back();
        EXPECT_EQ(request.method, "REPORT");
        EXPECT_EQ(request.Header("Content-Type"), "application/xml; charset=\"utf-8\"");
        EXPECT_EQ(request.Header("Depth"), "1");
        EXPECT_EQ(request.Header("User-Agent"), "Toskavelin-CalDAVPlugin/1.0");
        // MakeRequest puts the XML declaration and a line end in front of the body it is given, so
        // callers pass the bare element.
        EXPECT_EQ(request.body, "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<x>" + big + "</x>");
        EXPECT_EQ(request.HasHeader("Expect"), !dontSendContinue) << request.head;
    }
    // The reply codes the sync loop and the messages tell apart.
    const std::pair<int, uint32_t> codes[] = {{401, CALDAV_RESULT_UNAUTHORIZED}, {501, CALDAV_RESULT_NOT_IMPLEMENTED},
                                              {503, CALDAV_RESULT_UNAVAILABLE},  {404, SOURCE_RESULT_FAILED},
                                              {207, SOURCE_RESULT_OK}};
    // 404 has no result of its own and shows how other failures end up as SOURCE_RESULT_FAILED,
    // while 207, the usual WebDAV answer, counts as success just like 200.
    for (const auto& code : codes)
    {
        server.Script("/code/", {CScriptedHttpServer::Answer(code.first)});
        CCalendar::Options o;
        o.url = server.Url("/code/");
        o.user = "";
        CCalendar calendar(o);
        wxMemoryBuffer reply;
        EXPECT_EQ(calendar.Thread()->MakeRequest(o.url, "PROPFIND", "Depth: 0", "<a/>", reply), code.second) << code.first;
    }
    // Only http and https are spoken: another scheme is refused before any connection (an FTP
    // connection to a closed port would be a lost connection instead).
    CCalendar::Options o;
    o.url = "ftp://127.0.0.1:" + std::to_string(FreePort()) + "/dav/";
    CCalendar calendar(o);
    wxMemoryBuffer reply;
    EXPECT_EQ(calendar.Thread()->MakeRequest(o.url, "PROPFIND", "Depth: 0", "<a/>", reply), SOURCE_RESULT_FAILED);
}

TEST(CalDAVRequestTest, EachAuthenticationType)
{
    const std::string digest = "WWW-Authenticate: Digest realm=\"test\", nonce=\"n0nce\", qop=\"auth\", algorithm=MD5\r\n";
    struct Case
    {
        long type;
        std::string challenge;
        const char* scheme;   // of an Authorization header sent; "" for none
    };
    const Case cases[] = {
        {CalDAV_AUTH_TYPE_BASIC, "WWW-Authenticate: Basic realm=\"test\"\r\n", "Basic "},
        {CalDAV_AUTH_TYPE_DIGEST, digest, "Digest username=\"alice\""},
        {CalDAV_AUTH_TYPE_NTLM, "WWW-Authenticate: NTLM\r\n", "NTLM "},
        {CalDAV_AUTH_TYPE_GSSNEGOTIATE, "WWW-Authenticate: Negotiate\r\n", ""},   // no ticket: nothing to send
    };
    for (const Case& c : cases)
    {
        CSourceApiRecorder recorder;
        CScriptedHttpServer server;
        // The first request is challenged and a later one is accepted. A scheme may need several
        // requests to get through, so the checks below look at all of them and not at a fixed
        // position.
        server.Script("/dav/", {CScriptedHttpServer::Answer(401, "", c.challenge), MultistatusReply("")});
        CCalendar::Options o;
        o.url = server.Url("/dav/");
        o.authType = c.type;
        CCalendar calendar(o);
        wxMemoryBuffer reply;
        (void)calendar.Thread()->MakeRequest(o.url, "PROPFIND", "Depth: 0", "<a/>", reply);
        const std::vector<CScriptedHttpServer::Request> requests = server.Requests();
        ASSERT_FALSE(requests.empty()) << c.scheme;
        bool basicSeen = false;
        for (const auto& request : requests)
            basicSeen = basicSeen || request.Header("Authorization").rfind("Basic ", 0) == 0;
        // A Basic header carries the password in a form that can be read back, so it may appear
        // only when that type was chosen, whatever else the exchange contains.
        EXPECT_EQ(basicSeen, c.type == CalDAV_AUTH_TYPE_BASIC) << c.scheme;
        bool sent = false, any = false;
        for (const auto& request : requests)
        {
            // The test for a non-empty scheme is needed because rfind with an empty string returns
            // 0 for every header, and the Negotiate case would then count as sent.
            sent = sent || (*c.scheme && request.Header("Authorization").rfind(c.scheme, 0) == 0);
            any = any || request.HasHeader("Authorization");
        }
        // One line covers both kinds of case. For "NTLM " it requires sent to be true; for the
        // empty scheme it requires any to be false, so no request may carry an Authorization
        // header at all.
        EXPECT_EQ(*c.scheme ? sent : any, *c.scheme != 0) << c.scheme;
    }
}

TEST(CalDAVRequestTest, RedirectToAnotherPortCarriesNoCredentials)
{
    CSourceApiRecorder recorder;
    CScriptedHttpServer other;
    other.Script("/dav/", {MultistatusReply("")});
    CScriptedHttpServer server;
    server.Script("/dav/", {CScriptedHttpServer::Answer(301, "", "Location: " + other.Url("/dav/") + "\r\n")});
    CCalendar::Options o;
    o.url = server.Url("/dav/");
    CCalendar calendar(o);
    wxMemoryBuffer reply;
    (void)calendar.Thread()->MakeRequest(o.url, "PROPFIND", "Depth: 0", "<a/>", reply);
    // The first server must have received the credentials; otherwise their absence at the second
    // one would prove nothing about the redirect.
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_TRUE(server.Requests()[0].HasHeader("Authorization"));
    ASSERT_EQ(other.Requests().size(), 1u);
    // The redirect is followed with the original method: a 301 must not turn the PROPFIND into a
    // GET.
    EXPECT_EQ(other.Requests()[0].method, "PROPFIND");
    EXPECT_FALSE(other.Requests()[0].HasHeader("Authorization")) << other.Requests()[0].head;

    // An https calendar is never followed to http.
    CScriptedHttpServer secure(true);
    secure.Script("/dav/", {CScriptedHttpServer::Answer(301, "", "Location: " + other.Url("/dav/") + "\r\n")});
    COnlineServicesForTests services;
    // The server's own authority is accepted here, so the failure below comes from the redirect to
    // http and not from the certificate.
    services.SetCaFile(secure.CaFile());
    o.url = secure.Url("/dav/");
    CCalendar tls(o);
    EXPECT_EQ(tls.Thread()->MakeRequest(o.url, "PROPFIND", "Depth: 0", "<a/>", reply), SOURCE_RESULT_FAILED);
    // The count is still the one request from the first half of the test, so the refused redirect
    // did not contact the http server.
    EXPECT_EQ(other.Requests().size(), 1u);
}

TEST(CalDAVRequestTest, HeadersServersAndHrefs)
{
    struct HeaderCase
    {
        const char* text;
        CStringMap expected;
    };
    // Names come out in lower case and values without surrounding spaces. A line without a colon,
    // such as the status line, becomes a name with an empty value. When a name repeats, the later
    // one wins: "ETag:   x  " and then "Etag: y" leave only "y". A bare line feed ends a line as
    // well.
    const HeaderCase headers[] = {
        {"HTTP/1.1 200 OK\r\nETag: \"abc\"\r\n\r\n", {{"http/1.1 200 ok", ""}, {"etag", "\"abc\""}}},
        {"ETag:\"abc\"\r\n", {{"etag", "\"abc\""}}},
        {"ETag:   x  \r\nEtag: y\r\n", {{"etag", "y"}}},
        {"X-Empty:\r\nDAV: 1, calendar-access\n", {{"x-empty", ""}, {"dav", "1, calendar-access"}}},
        {"", {}},
        // Bytes that are not UTF-8 are read as Windows-1252, each header kept; U+110000 (past the
        // last Unicode character) as well, which the toolkit took and then could not write.
        {"ETag: \"\xFF\"\r\nDAV: 1\r\n", {{"etag", wxString::FromUTF8("\"\xC3\xBF\"")}, {"dav", "1"}}},
        {"ETag: \"\xF4\x90\x80\x80\"\r\n", {{"etag", wxString::FromUTF8("\"\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC\"")}}},
    };
    for (const HeaderCase& c : headers)
    {
        wxMemoryBuffer buffer;
        buffer.AppendData(c.text, strlen(c.text));
        EXPECT_EQ(CCalDAVThread::ParseHeaders(buffer), c.expected) << c.text;
    }
    // The result keeps the scheme, host and port but no trailing slash, so that a path can be
    // appended directly. A url that is only a path has no server and gives an empty string.
    const std::pair<const char*, const char*> servers[] = {
        {"https://dav.example.org:8443/alice/", "https://dav.example.org:8443"},
        {"http://dav.example.org", "http://dav.example.org"},
        {"/alice/", ""},
    };
    for (const auto& c : servers)
        EXPECT_EQ(CCalDAVThread::ExtractServerFromUrl(c.first), c.second) << c.first;

    CSourceApiRecorder recorder;
    struct HrefCase
    {
        const char* url;
        const char* href;
        const char* absolute;
    };
    const HrefCase hrefs[] = {
        {"https://h.example:8443/dav/", "/p/alice/", "https://h.example:8443/p/alice/"},
        {"https://h.example/dav/", "p/alice/", "https://h.example/p/alice/"},
        {"https://h.example/dav/", "https://other.example/p/", "https://other.example/p/"},
        {"https://h.example/dav/", "http://h.example/p/", ""},
        {"https://h.example/dav/", "file:///etc/passwd", ""},
        {"http://h.example/dav/", "http://h.example:81/p/", "http://h.example:81/p/"},
    };
    for (const HrefCase& c : hrefs)
    {
        CCalendar::Options o;
        o.url = c.url;
        CCalendar calendar(o);
        EXPECT_EQ(calendar.Thread()->MakeAbsolute(c.href), c.absolute) << c.href;
    }
}

// The Microsoft sources' sync-thread frame against the fake Microsoft on loopback: the sign-in
// (both grants, their fields and where the tokens go, each kind of refused or unreadable
// reply), a source without a client id, the listing of calendars and task lists with the
// choice of this source's one, a refused token in a pass, redirects, paged reads, stalled and
// stopped transfers, and what the debug log shows.
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "FakeMicrosoft.h"
#include "LogCapture.h"
#include "OnlineServicesForTests.h"
#include "Plugins/Common/PluginHandler.h"
#include "Plugins/Common/ThreadHelper.h"
#include "Plugins/Common/TokenCache.h"
#include "Plugins/MicrosoftToDoPlugin/MicrosoftToDoThread.h"
#include "Plugins/Office365Plugin/Office365Thread.h"
#include "ScriptedHttpServer.h"
#include "SourceApiRecorder.h"
#include "TempDir.h"
#include "TestDeployment.h"
#include "TestHandler.h"

namespace
{
const char* const c_Email = "ann@example.org";
// The listing of calendars sends this name in its Prefer header, in quotation marks.
const char* const c_Zone = "W. Europe Standard Time";

// Waits up to ten seconds for the condition.
template <typename Condition> bool WaitFor(Condition condition)
{
    // The steady clock is used because setting the system's time must not shorten or stretch the
    // wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition())
    {
        // Looked at only after the condition has failed, so a condition that already holds
        // succeeds even on a very slow machine.
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The fake Microsoft as both services, a deployment with a public client "dep-id", and the
// account's sign-in state: the code of a consent with its verifier, no tokens cached.
class CGraphFixture : public ::testing::Test
{
protected:
    CGraphFixture()
    {
        // The transfers keep their cookies.txt in this directory, where the last test reads it.
        m_Recorder.SetPath(PATH_CONFIG, m_Dir.Path() + "/");
        // An empty secret makes this a public client.
        m_Fake.SetClient("dep-id", "");
        // The code holds the characters that have a meaning in a form body, so a missing escape
        // would cut or change it. The verifier holds the four marks that must go through
        // unescaped.
        m_Fake.SetAuthCode("M.C5_b&c=d+e%f", "verifier-._~abc");
        for (const char* word : {"Office365", "MicrosoftToDo"})
        {
            // The cache is shared by the whole process, so what an earlier test signed in has to
            // be blanked.
            CTokenCache::SetToken(ACCESS_TOKEN, c_Email, word, "");
            CTokenCache::SetToken(REFRESH_TOKEN, c_Email, word, "");
        }
    }

    // Serves both settings types through the members they have in common. The result goes straight
    // into a thread's constructor, and nothing in these tests deletes it.
    template <typename Settings> Settings* NewSettings()
    {
        auto* settings = new Settings;
        settings->email = c_Email;
        settings->timezone = c_Zone;
        settings->httpPort = 35423;
        // The same code and verifier as the fake was given. A test that changes one side has to
        // change the other, or the fake refuses the exchange.
        settings->authCode = "M.C5_b&c=d+e%f";
        settings->codeVerifier = "verifier-._~abc";
        settings->backupPath = wxFileName::DirName(m_Dir.Path());
        return settings;
    }

    std::unique_ptr<COffice365Thread> MakeThread(const std::function<void(Office365Settings&)>& adjust = nullptr)
    {
        Office365Settings* settings = NewSettings<Office365Settings>();
        // The settings are changed before the thread exists, so its constructor already sees them.
        // Without a function they stay as NewSettings made them.
        if (adjust)
            adjust(*settings);
        return std::make_unique<COffice365Thread>(&m_Handler, settings);
    }

    // The access token the fake holds is cached for the account.
    void SignedIn(const char* word = "Office365")
    {
        // Spares a test the sign-in: the next read sends this token at once. It is the fake's
        // token at the time of the call, so one expired later is not replaced.
        CTokenCache::SetToken(ACCESS_TOKEN, c_Email, word, wxString::FromUTF8(m_Fake.AccessToken()));
    }


    CSourceApiRecorder m_Recorder;
    CTempDir m_Dir;
    CFakeMicrosoft m_Fake;
    // Declared after m_Fake, whose server it points to, and destroyed before it.
    CTestDeployment m_Deployment{"[Microsoft]\nClientId=dep-id\n", &m_Fake.Server(),
                                 {"Microsoft Graph", "Microsoft Login"}};
    CTestHandler m_Handler{"Work", "Office365"};
};

// Signs in twice with one thread. The cache decides the grant: without a refresh token the code is
// exchanged, with one the refresh grant is used.
TEST_F(CGraphFixture, BothGrantsCarryTheirFieldsFormEncoded)
{
    auto thread = MakeThread();
    ASSERT_EQ(thread->Authenticate(false), SOURCE_RESULT_OK);
    EXPECT_EQ(CTokenCache::GetToken(ACCESS_TOKEN, c_Email, "Office365"), "fake-access-1");
    EXPECT_EQ(CTokenCache::GetToken(REFRESH_TOKEN, c_Email, "Office365"), "fake-refresh");
    // The refresh token is stored only in its encoded form, in the account's group.
    auto settings = m_Recorder.Settings();
    // Only the refresh token is handed over for saving. The access token lives in the cache alone.
    ASSERT_EQ(settings.size(), 1U);
    EXPECT_EQ(settings[0].group, "Office 365 Auth/ann@example.org");
    EXPECT_EQ(settings[0].key, "RefreshToken");
    // A copy, because decoding changes its argument. The stored text must differ from the token
    // first and equal it afterwards.
    wxString stored = settings[0].value;
    EXPECT_NE(stored, "fake-refresh");
    Toskavelin_Decode(stored, "Office 365 Auth");
    EXPECT_EQ(stored, "fake-refresh");

    // With a refresh token cached the next exchange is the refresh grant, which brings no new
    // refresh token: the old one stays.
    ASSERT_EQ(thread->Authenticate(false), SOURCE_RESULT_OK);
    EXPECT_EQ(CTokenCache::GetToken(ACCESS_TOKEN, c_Email, "Office365"), "fake-access-2");
    EXPECT_EQ(CTokenCache::GetToken(REFRESH_TOKEN, c_Email, "Office365"), "fake-refresh");
    // Still the one write of the first sign-in: a reply without a refresh token must not overwrite
    // the stored one with nothing.
    EXPECT_EQ(m_Recorder.Settings().size(), 1U);
    const auto requests = m_Fake.Requests("POST", CFakeMicrosoft::c_TokenPath);
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].Header("User-Agent"), "Toskavelin-Office365Plugin/1.0");
    // The client is named in the body, so there is no Authorization header. No compressed reply is
    // asked for either, unlike in the listings.
    EXPECT_FALSE(requests[0].HasHeader("Authorization"));
    EXPECT_FALSE(requests[0].HasHeader("Accept-Encoding"));
    // A public client: no secret.
    EXPECT_EQ(requests[0].body, "client_id=dep-id&code=M.C5_b%26c%3Dd%2Be%25f&code_verifier=verifier-._~abc"
                                "&redirect_uri=http%3A%2F%2Flocalhost%3A35423&grant_type=authorization_code");
    EXPECT_EQ(requests[1].body,
              "client_id=dep-id&code=M.C5_b%26c%3Dd%2Be%25f&refresh_token=fake-refresh&grant_type=refresh_token");
    EXPECT_TRUE(m_Recorder.WrittenReports().empty());
    EXPECT_TRUE(m_Recorder.Messages().empty());
}

TEST_F(CGraphFixture, TheClientIsTheConfiguredOneOrTheDeploymentsNeverAMix)
{
    m_Deployment.Write("[Microsoft]\nClientId=dep-id\nClientSecret=dep-secret\n");
    // The id decides for the pair. In the second row a secret without an id is ignored and both
    // values come from the deployment. In the last row an id without a secret sends none, though
    // the deployment has one.
    const struct
    {
        const char* clientId;       // configured
        const char* clientSecret;   // configured
        const char* fakeId;
        const char* fakeSecret;
        const char* sent;           // the body's start
    } cases[] = {
        {"", "", "dep-id", "dep-secret", "client_id=dep-id&client_secret=dep-secret&code="},
        {"", "own-secret", "dep-id", "dep-secret", "client_id=dep-id&client_secret=dep-secret&code="},
        {"own-id", "s&e+c=r%t", "own-id", "s&e+c=r%t", "client_id=own-id&client_secret=s%26e%2Bc%3Dr%25t&code="},
        {"own-id", "", "own-id", "", "client_id=own-id&code="},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.sent);
        // The row before left a refresh token in the cache. Without this the next sign-in would
        // not exchange the code set below.
        CTokenCache::SetToken(REFRESH_TOKEN, c_Email, "Office365", "");
        m_Fake.SetClient(test.fakeId, test.fakeSecret);
        m_Fake.SetAuthCode("M.C5_b&c=d+e%f", "verifier-._~abc");
        auto thread = MakeThread([&](Office365Settings& s) {
            s.clientId = test.clientId;
            s.clientSecret = test.clientSecret;
        });
        EXPECT_EQ(thread->Authenticate(false), SOURCE_RESULT_OK);
        // The fake keeps the requests of all rows, so the newest one belongs to this row.
        const auto requests = m_Fake.Requests("POST", CFakeMicrosoft::c_TokenPath);
        ASSERT_FALSE(requests.empty());
        // Compares the start of the body only. As each expected text ends in "&code=", the last
        // row also shows that no secret stands between the id and the code.
        EXPECT_EQ(requests.back().body.rfind(test.sent, 0), 0U) << requests.back().body;
    }
}

// Each row starts with old tokens, one queued change and a failing token service, then looks at
// the result, the log, the message to the user, the stored values and the report on the queued
// change.
TEST_F(CGraphFixture, RefusedAndUnreadableTokenReplies)
{
    const char* const revoked = "Toskavelin's access to the Office 365 calendar might have been revoked.";
    // A status of 200 is not enough: a reply that can't be read or lacks an access token fails
    // too. The two revoked rows get the same reply; in a poll it stays silent and forgets nothing,
    // otherwise it tells the user and resets the account.
    const struct
    {
        const char* name;
        int status;
        const char* reply;
        bool polling;
        const char* logged;    // a line holding this was logged
        const char* message;   // what the user is told; "" for nothing
        bool reset;            // the account's code and tokens were forgotten
    } cases[] = {
        {"not JSON", 200, "<html>Sign in</html>", false, "Failed to parse the reply.",
         "Unable to authenticate to Office 365 account.\nServer returned result: (0) 200", false},
        {"no access token", 200, R"({"token_type":"Bearer","refresh_token":""})", false,
         "The access token is missing from the reply.", "Unable to authenticate", false},
        {"revoked, polling", 400, R"({"error":"invalid_grant"})", true, "Result: (0) 400", "",
         false},
        {"revoked", 400, R"({"error":"invalid_grant"})", false,
         "Resetting AuthCode and RefreshToken.", revoked, true},
        {"refused", 401, R"({"error":"invalid_client","message":"Bad client"})", false,
         "Result: (0) 401", "Server returned result: (0) 401 Unauthorized.\nBad client", false},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        m_Recorder.Clear();
        // Recognisable old values, so the end of the row can tell tokens that were kept from
        // tokens that were forgotten or replaced.
        CTokenCache::SetToken(REFRESH_TOKEN, c_Email, "Office365", "old-refresh");
        CTokenCache::SetToken(ACCESS_TOKEN, c_Email, "Office365", "old-access");
        // Two failing answers are set up because the row calls Authenticate twice.
        m_Fake.Fail("POST", CFakeMicrosoft::c_TokenPath,
                    CScriptedHttpServer::Answer(test.status, test.reply, "Content-Type: application/json\r\n"), 2);
        // Puts a change in the handler's queue. Its UID, local-1, is what the report on the
        // unwritten change must name.
        m_Handler.CreateOperation(true, ASYNC_OPERATION_TYPE_WRITE,
                                  {icalcomponent_new_from_string("BEGIN:VEVENT\r\nUID:local-1\r\nEND:VEVENT\r\n")});
        auto thread = MakeThread();
        // A sign-in that fails, for whatever reason but a lost connection, is refused: the
        // loop keeps what was queued.
        EXPECT_EQ(thread->Authenticate(test.polling), SOURCE_RESULT_AUTH_REFUSED);
        EXPECT_TRUE(m_Recorder.Logged(test.logged));
        // Both replies with status 200 fail, but at different steps: the HTML page can't be
        // parsed, while the other is good JSON without the token. Only the first may log a parse
        // error.
        if (test.status == 200)
        {
            EXPECT_EQ(test.name == std::string("not JSON"), m_Recorder.Logged("Failed to parse the JSON result."));
        }
        const auto messages = m_Recorder.Messages();
        if (*test.message)
        {
            ASSERT_EQ(messages.size(), 1U);
            // The title carries the source and, in brackets, the calendar's name as the handler
            // has it.
            EXPECT_TRUE(messages[0].text.Contains("] Office365 Error (Work)!\n")) << messages[0].text;
            EXPECT_TRUE(messages[0].text.Contains(test.message)) << messages[0].text;
        }
        else
            EXPECT_TRUE(messages.empty()) << messages[0].text;
        // Nothing of the reply became a token; a reset forgets the account's values.
        EXPECT_EQ(CTokenCache::GetToken(REFRESH_TOKEN, c_Email, "Office365"), test.reset ? "" : "old-refresh");
        EXPECT_EQ(CTokenCache::GetToken(ACCESS_TOKEN, c_Email, "Office365"), test.reset ? "" : "old-access");
        const auto settings = m_Recorder.Settings();
        // A reset writes three values of the account, all of them empty. A failure without a reset
        // writes nothing.
        EXPECT_EQ(settings.size(), test.reset ? 3U : 0U);
        for (const auto& setting : settings)
        {
            EXPECT_EQ(setting.group, "Office 365 Auth/ann@example.org");
            EXPECT_TRUE(setting.value.IsEmpty()) << setting.key;
        }
        // The running thread's own copy of the code is emptied as well, not only the stored one,
        // so it can't go on with a code already refused.
        EXPECT_EQ(thread->GetSettings()->authCode.IsEmpty(), test.reset);
        // A failed sign-in tells the editor of each queued change that it is not written yet,
        // once in the outage: the next failure tells nobody again.
        const auto written = m_Recorder.WrittenReports();
        ASSERT_EQ(written.size(), 1U);
        EXPECT_FALSE(written[0].success);
        EXPECT_EQ(written[0].calendar, "Work");
        EXPECT_EQ(written[0].id, "local-1");
        // Repeats the failure on the same thread, since it is the thread's outage that keeps a
        // second report from going out.
        EXPECT_EQ(thread->Authenticate(test.polling), SOURCE_RESULT_AUTH_REFUSED);
        EXPECT_EQ(m_Recorder.WrittenReports().size(), 1U);
    }

    // A lost connection stays one: the loop tries again as for any transfer that found none.
    m_Recorder.Clear();
    // With the server gone nothing can connect, and the result must differ from a refusal. This
    // comes last because the fake is not started again.
    ASSERT_TRUE(m_Fake.Stop());
    EXPECT_EQ(MakeThread()->Authenticate(false), SOURCE_RESULT_NO_CONNECTION);
    EXPECT_TRUE(m_Recorder.Messages().empty());
}

// Tries the three ways into a sign-in, the listing, Authenticate and Initialize, and expects each
// to stop before a request is made.
TEST_F(CGraphFixture, WithoutAClientIdNothingIsSent)
{
    m_Deployment.Write("[Google]\nClientId=other\n");
    auto thread = MakeThread();
    wxString error;
    // This overload returns the lists and puts the reason into the string. It shows no message
    // itself, so the one counted below comes from Authenticate.
    EXPECT_TRUE(thread->GetCalendars(error, false, false).empty());
    EXPECT_EQ(error, CMicrosoftGraph::c_NotConfigured);
    EXPECT_EQ(thread->Authenticate(false), SOURCE_RESULT_AUTH_REFUSED);
    const auto messages = m_Recorder.Messages();
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_TRUE(messages[0].text.Contains(CMicrosoftGraph::c_NotConfigured));
    // Called as in a poll: the same refusal, but the user isn't told again.
    EXPECT_EQ(thread->Initialize(nullptr, true), SOURCE_RESULT_AUTH_REFUSED);
    EXPECT_EQ(m_Recorder.Messages().size(), 1U);   // not in a poll
    EXPECT_TRUE(m_Fake.Requests().empty());
}

TEST_F(CGraphFixture, ListingsTakeTheFirstPageWithTheirHeaders)
{
    m_Fake.AddCalendar("AAMk#1=", "Calendar");
    m_Fake.AddCalendar("AAMk2=", "Team", false);
    m_Fake.AddCalendar("AAMk3=", "Birthdays");
    m_Fake.AddList("AQMk1=", "Tasks");
    m_Fake.AddList("AQMk#2=", "Shopping");
    // Three calendars with two to a page leave "Birthdays" on the second page, which the listing
    // does not fetch.
    m_Fake.SetPageSize(2);
    SignedIn("Office365");
    SignedIn("MicrosoftToDo");
    // The fixture's handler is one of the Office365 type, so the To Do thread gets its own.
    CTestHandler todoHandler("Work", "Microsoft To Do");
    const struct
    {
        bool todo;
        bool tracing;
        const char* path;
        const char* names;
        const char* ids;
    } cases[] = {
        {false, false, CFakeMicrosoft::c_CalendarsPath, "Calendar,Team,", "AAMk%231=,AAMk2=,"},
        {false, true, CFakeMicrosoft::c_CalendarsPath, "Calendar,Team,", "AAMk%231=,AAMk2=,"},
        {true, false, CFakeMicrosoft::c_ListsPath, "Tasks,Shopping,", "AQMk1=,AQMk%232=,"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.path);
        // The two masks differ in the bit 0x10, which turns on the trace of the transfers.
        CLogCapture capture(test.tracing ? 0x1F : 0x0F);
        // The fake counts over all rows, so each row measures from here.
        const size_t before = m_Fake.Requests().size();
        std::unique_ptr<CGraphThread> thread;
        if (test.todo)
            thread = std::make_unique<CMicrosoftToDoThread>(&todoHandler, NewSettings<MicrosoftToDoSettings>());
        else
            thread = MakeThread();
        CGraphListArray lists;
        ASSERT_EQ(thread->GetCalendars(lists, false, false), SOURCE_RESULT_OK);
        wxString names;
        wxString ids;
        // Joining the values checks their order and their number in one comparison.
        for (const GraphList& list : lists)
        {
            names += list.name + ",";
            ids += list.id + ",";
        }
        EXPECT_EQ(names, test.names);
        // The "#" in an id arrives as "%23": "AAMk#1=" is listed as "AAMk%231=".
        EXPECT_EQ(ids, test.ids);
        // One request, though the reply named a next page.
        const auto requests = m_Fake.Requests();
        ASSERT_EQ(requests.size(), before + 1);
        const auto& request = requests.back();
        EXPECT_EQ(request.path, test.path);
        EXPECT_EQ(request.Header("Authorization"), "Bearer " + m_Fake.AccessToken());
        // The agent keeps its "(gzip)" ending in the traced row too, where no compression is asked
        // for.
        EXPECT_EQ(request.Header("User-Agent"), test.todo ? "Toskavelin-MicrosoftToDoPlugin/1.0 (gzip)"
                                                         : "Toskavelin-Office365Plugin/1.0 (gzip)");
        // Only the calendar source names a time zone for the times in its replies.
        EXPECT_EQ(request.Header("Prefer"), test.todo ? "" : "outlook.timezone = \"W. Europe Standard Time\"");
        // The reply comes compressed unless the log traces the transfer.
        EXPECT_EQ(request.Header("Accept-Encoding"), test.tracing ? "" : "gzip");
    }
    EXPECT_TRUE(m_Recorder.Messages().empty());
}

// Runs GetCalendarUrl with different names and ids. The id of the calendar the thread ends up with
// shows which one was chosen.
TEST_F(CGraphFixture, TheCalendarIsChosenByIdOrNameOrTheUserIsToldTheNames)
{
    m_Fake.AddCalendar("AAMk1=", "Calendar");
    m_Fake.AddCalendar("AAMk#2=", "Team");
    m_Fake.AddCalendar("AAMk3=", "Work");
    SignedIn();
    const char* const names = "Calendar\nTeam\nWork\n";
    // With neither name nor id the first calendar is taken. An id goes before the name, and both
    // ignore case. A given id that matches nothing does not fall back to the name: "AAMk#2=" lacks
    // the escape and fails, though a calendar "Work" exists. Suppressed errors don't hold back
    // this message.
    const struct
    {
        const char* calendar;
        const char* uid;
        bool suppress;
        const char* id;        // "" when the calendar stays unknown
        const char* message;   // what the user is told after the title; "" for nothing
    } cases[] = {
        {"", "", false, "AAMk1=", ""},
        {"work", "", false, "AAMk3=", ""},
        {"Anything", "aamk%232=", false, "AAMk%232=", ""},
        {"Work", "AAMk#2=", false, "", "Unable to find the chosen calendar (Work)."},
        {"Home", "", true, "", "Unable to find the chosen calendar (Home).\n\nAvailable calendars are:\n"},
        {"https://outlook.office.com/calendar/x", "", false, "",
         "It seems that you have entered a URL as the calendar name.\nYou need to use one of the names below "
         "instead:\n"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.calendar);
        m_Recorder.Clear();
        auto thread = MakeThread([&](Office365Settings& s) {
            s.calendar = test.calendar;
            s.uid = test.uid;
            s.suppressErrors = test.suppress;
        });
        // The result is OK even when no calendar was found. The empty id is the sign to look at.
        EXPECT_EQ(thread->GetCalendarUrl(false), SOURCE_RESULT_OK);
        EXPECT_EQ(thread->GetOffice365().id, test.id);
        const auto messages = m_Recorder.Messages();
        if (*test.message)
        {
            ASSERT_EQ(messages.size(), 1U);
            EXPECT_TRUE(messages[0].text.Contains(wxString("] Office365 Error (Work)!\n") + test.message))
                << messages[0].text;
            // The message ends with all the names, in the order the service gave them, so the user
            // can copy one.
            EXPECT_TRUE(messages[0].text.EndsWith(wxString(":\n") + names)) << messages[0].text;
        }
        else
            EXPECT_TRUE(messages.empty()) << messages[0].text;
    }
}

// A thread with a stale access token and a good refresh token runs a pass. The first part expects
// it to mend itself unnoticed, the second to give up when the renewed token is refused too.
TEST_F(CGraphFixture, ARefusedTokenInAPassGetsOneRenewalAndOneRepeat)
{
    m_Fake.AddCalendar("AAMk1=", "Calendar");
    // A token the fake did not issue, so the first read is refused. The refresh token is the one
    // the fake accepts, so the renewal succeeds.
    CTokenCache::SetToken(ACCESS_TOKEN, c_Email, "Office365", "stale");
    CTokenCache::SetToken(REFRESH_TOKEN, c_Email, "Office365", "fake-refresh");
    auto thread = MakeThread();
    ASSERT_EQ(thread->Initialize(nullptr, false), SOURCE_RESULT_OK);
    EXPECT_EQ(thread->GetOffice365().id, "AAMk1=");
    // One string of methods and paths shows both the order and the number of requests: the refused
    // read, one renewal, one repeat.
    std::string order;
    for (const auto& request : m_Fake.Requests())
        order += request.method + " " + request.path + ";";
    EXPECT_EQ(order, "GET /v1.0/me/calendars;POST /common/oauth2/v2.0/token;GET /v1.0/me/calendars;");
    EXPECT_TRUE(m_Recorder.Messages().empty());
    // Later passes know the calendar and ask for nothing.
    EXPECT_EQ(thread->Initialize(nullptr, false), SOURCE_RESULT_OK);
    EXPECT_EQ(m_Fake.Requests().size(), 3U);

    // A token refused again after the renewal is reported.
    auto second = MakeThread();
    // Two refusals, one for the first read and one for its repeat after the renewal. With only one
    // the repeat would succeed.
    m_Fake.Fail("GET", CFakeMicrosoft::c_CalendarsPath,
                CFakeMicrosoft::ErrorReply({}, 401, "InvalidAuthenticationToken", "JWT is not well formed."), 2);
    EXPECT_EQ(second->Initialize(nullptr, false), SOURCE_RESULT_FAILED);
    const auto messages = m_Recorder.Messages();
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_TRUE(messages[0].text.Contains("Unable to download the calendars.\nServer returned result: (0) 401"))
        << messages[0].text;
    EXPECT_TRUE(messages[0].text.Contains("\n\nThe authentication is outdated.")) << messages[0].text;
}

// The first server redirects the listing to a second one on another port. The redirect must be
// followed, but the token belongs only to the place it was meant for.
TEST_F(CGraphFixture, ARedirectToAnotherPortGetsNoAuthorization)
{
    // Declared before both servers, which hold a pointer to it, so that it outlives them.
    CTestCertificates certificates;
    CFakeMicrosoft fake(&certificates);
    CScriptedHttpServer other(true, &certificates);
    // Both servers use certificates of this authority. A failure to connect securely can therefore
    // not be why the header is missing.
    m_Deployment.Services().SetCaFile(certificates.CaFile());
    // Puts the local fake in the place of the fixture's one for Graph, so the requests are counted
    // at the right server.
    m_Deployment.Services().SetServiceBase("Microsoft Graph", fake.Url());
    fake.AddCalendar("AAMk1=", "Calendar");
    // An id that exists only here: finding "OTHER=" in the result shows that the redirect was
    // followed.
    other.Script(CFakeMicrosoft::c_CalendarsPath,
                 {CScriptedHttpServer::Answer(200, R"({"value":[{"id":"OTHER=","name":"Elsewhere"}]})")});
    fake.Fail("GET", CFakeMicrosoft::c_CalendarsPath,
              CScriptedHttpServer::Answer(302, "", "Location: " + other.Url(CFakeMicrosoft::c_CalendarsPath) + "\r\n"));
    // The token has to be that of the local fake. SignedIn would cache the one of m_Fake.
    CTokenCache::SetToken(ACCESS_TOKEN, c_Email, "Office365", wxString::FromUTF8(fake.AccessToken()));
    auto thread = MakeThread();
    CGraphListArray lists;
    ASSERT_EQ(thread->GetCalendars(lists, false, false), SOURCE_RESULT_OK);
    ASSERT_EQ(lists.size(), 1U);
    EXPECT_EQ(lists[0].id, "OTHER=");
    ASSERT_EQ(fake.Requests().size(), 1U);
    EXPECT_EQ(fake.Requests()[0].Header("Authorization"), "Bearer " + fake.AccessToken());
    ASSERT_EQ(other.Requests().size(), 1U);
    EXPECT_FALSE(other.Requests()[0].HasHeader("Authorization")) << other.Requests()[0].head;
}

TEST_F(CGraphFixture, PagesFollowTheirLinksAtGraphOnly)
{
    SignedIn();
    // "/v1.0/pages" answers page n of three by "$skip"; the test's reply for a page replaces it.
    std::map<std::string, std::string> replaced;
    // The function refers to the test's local map, so the path may be asked only while this test
    // runs. A row changes the replies by changing the map before its first request.
    m_Fake.AddRoute("/v1.0/pages", [&](const CFakeMicrosoft::Request& request, const std::string&,
                                       CFakeMicrosoft::Reply& reply) {
        // The page number is what follows the "=": "$skip=1" gives "1". The first address has no
        // query and stands for page 0.
        const std::string skip = request.query.empty() ? "0" : request.query.substr(request.query.find('=') + 1);
        if (replaced.count(skip))
        {
            reply = CScriptedHttpServer::Answer(200, replaced[skip]);
            return true;
        }
        // Page 0 becomes {"value":[{"id":"e0"}]} with a link to "$skip=1" added before the closing
        // brace.
        std::string body = R"({"value":[{"id":"e)" + skip + R"("}])";
        // Page 2 is the last and gets no link, which ends the reading.
        if (skip != "2")
            body += R"(,"@odata.nextLink":")" + m_Fake.Url() + "/v1.0/pages?$skip=" + std::to_string(std::stoi(skip) + 1) +
                    "\"";
        reply = CScriptedHttpServer::Answer(200, body + "}");
        return true;
    });
    // Reaching the page limit is no error: the result is OK, but complete is false because a link
    // was left. Items read before a failure have already been handed over, so "elsewhere" still
    // yields e0 and e1. Its link to another host is not requested, hence two requests.
    const struct
    {
        const char* name;
        const char* page1;   // the second page's reply; "" as the route makes it
        int maxPages;
        uint32_t result;
        bool complete;
        const char* ids;
        size_t requests;
    } cases[] = {
        {"all", "", 5, SOURCE_RESULT_OK, true, "e0,e1,e2,", 3},
        {"limited", "", 2, SOURCE_RESULT_OK, false, "e0,e1,", 2},
        {"not JSON", "{\"value\":[{\"id\" \"e1\"", 5, SOURCE_RESULT_BAD_REPLY, false, "e0,", 2},
        {"elsewhere", R"({"value":[{"id":"e1"}],"@odata.nextLink":"https://127.0.0.2/v1.0/pages?$skip=2"})", 5,
         SOURCE_RESULT_BAD_REPLY, false, "e0,e1,", 2},
    };
    auto thread = MakeThread();
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        replaced.clear();
        if (*test.page1)
            replaced["1"] = test.page1;
        const size_t before = m_Fake.Requests().size();
        GraphRequest first;
        first.url = CMicrosoftGraph::ApiRoot() + "/v1.0/pages";
        std::string ids;
        // Starts as true, so the rows that expect false show that GetPages sets it.
        bool complete = true;
        EXPECT_EQ(thread->GetPages(first,
                                   [&](const GraphReply& reply) {
                                       // Called once for each page that could be read, in order.
                                       // Returning true asks for the next page.
                                       for (size_t i = 0; i < reply.items.Size(); ++i)
                                           ids += std::string(reply.items.Item(i)["id"].AsText().utf8_str()) + ",";
                                       return true;
                                   },
                                   test.maxPages, complete),
                  test.result);
        EXPECT_EQ(complete, test.complete);
        EXPECT_EQ(ids, test.ids);
        EXPECT_EQ(m_Fake.Requests().size() - before, test.requests);
    }
}

// First lets a short stall limit end a listing and a sign-in, then sets a limit far beyond the
// test's patience and ends the transfer from another thread.
TEST_F(CGraphFixture, StalledTransfersEndWithAnErrorAndAQuitEndsThemAtOnce)
{
    SignedIn();
    // The limit of one second keeps the test short. The fake takes the request and sends no
    // answer, so only the limit can end it.
    m_Deployment.Services().SetStallSeconds(1);
    m_Fake.Fail("GET", CFakeMicrosoft::c_CalendarsPath, CScriptedHttpServer::Stall());
    auto thread = MakeThread();
    CGraphListArray lists;
    EXPECT_EQ(thread->GetCalendars(lists, false, false), SOURCE_RESULT_FAILED);
    auto messages = m_Recorder.Messages();
    ASSERT_EQ(messages.size(), 1U);
    // 28 is libcurl's code for a timeout.
    EXPECT_TRUE(messages[0].text.Contains("Unable to download the calendars.\nServer returned result: (28)"))
        << messages[0].text;
    m_Fake.Fail("POST", CFakeMicrosoft::c_TokenPath, CScriptedHttpServer::Stall());
    // The connection was there and only the answer was missing, so this is a refused sign-in and
    // not a lost connection.
    EXPECT_EQ(thread->Authenticate(false), SOURCE_RESULT_AUTH_REFUSED);
    messages = m_Recorder.Messages();
    ASSERT_EQ(messages.size(), 2U);
    EXPECT_TRUE(messages[1].text.Contains("Server returned result: (28)")) << messages[1].text;

    // A stall far longer than the test waits: stopping the thread's transfers ends it.
    m_Deployment.Services().SetStallSeconds(600);
    m_Fake.Fail("GET", CFakeMicrosoft::c_CalendarsPath, CScriptedHttpServer::Stall());
    // Counted before the listing starts, or its request might already be included and the wait
    // below would not end.
    const size_t before = m_Fake.Requests().size();
    // The listing blocks, so it needs a thread of its own. It fills the test's lists, which
    // nothing else touches until its result is fetched.
    auto listing = std::async(std::launch::async, [&] { return thread->GetCalendars(lists, false, true); });
    // Stopping must hit a transfer that is under way. Once the fake has the request, the listing
    // is certainly waiting for the answer.
    ASSERT_TRUE(WaitFor([&] { return m_Fake.Requests().size() > before; }));
    thread->StopTransfers();
    // Thirty seconds against a stall limit of 600: if the listing ends in this time, the stop has
    // ended it and not the limit.
    ASSERT_EQ(listing.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_NE(listing.get(), SOURCE_RESULT_OK);
}

// Gives each secret a word that is easy to find, runs both grants and a listing with full logging,
// and then searches all that was logged for these words and for the tokens the fake issued.
TEST_F(CGraphFixture, TheDebugLogHoldsNoSecret)
{
    // Started before the first request, so that nothing is logged unseen.
    CLogCapture capture(0x1F);   // every level, the transfers' trace included
    m_Deployment.Write("[Microsoft]\nClientId=dep-id\nClientSecret=SECRET-planted\n");
    m_Fake.SetClient("dep-id", "SECRET-planted");
    m_Fake.SetAuthCode("CODE-planted", "VERIFIER-planted");
    m_Fake.SetRefreshToken("REFRESH-planted");
    m_Fake.SetCookie("session=COOKIE-planted; Path=/");
    m_Fake.AddCalendar("AAMk1=", "Calendar");
    auto thread = MakeThread([](Office365Settings& s) {
        s.authCode = "CODE-planted";
        s.codeVerifier = "VERIFIER-planted";
    });
    ASSERT_EQ(thread->Initialize(nullptr, false), SOURCE_RESULT_OK);   // the code grant, then the list
    // The old access token is no longer accepted, so the listing below works only with the one
    // from the refresh grant.
    m_Fake.ExpireAccessToken();
    // Makes the refresh reply bring a new refresh token, one more secret that passes through the
    // transfer and must stay out of the log.
    m_Fake.SetRotateRefreshToken(true);
    ASSERT_EQ(thread->Authenticate(false), SOURCE_RESULT_OK);   // the refresh grant
    CGraphListArray lists;
    ASSERT_EQ(thread->GetCalendars(lists, false, false), SOURCE_RESULT_OK);
    // The cookie was kept in the shared file and sent back.
    EXPECT_NE(CTempDir::ReadFile(m_Dir.File("cookies.txt")).find("COOKIE-planted"), std::string::npos);
    EXPECT_EQ(m_Fake.Requests().back().Header("Cookie"), "session=COOKIE-planted");
    // Brings what is still buffered into the capture before it is read.
    capture.Flush();
    const wxString logged = capture.All() + m_Recorder.LogText();
    // These two show that the transfers' trace was really on. With an empty log the search for
    // secrets would succeed without having tested anything.
    EXPECT_TRUE(logged.Contains("CURLINFO_HEADER_OUT")) << logged;
    EXPECT_TRUE(logged.Contains("Downloading: ")) << logged;
    std::vector<std::string> secrets = {"SECRET-planted", "CODE-planted", "VERIFIER-planted", "REFRESH-planted",
                                        "COOKIE-planted"};
    for (const std::string& token : m_Fake.IssuedTokens())
        secrets.push_back(token);
    // The token given out by the rotation is not among the planted words, so it is added here by
    // itself.
    secrets.push_back(m_Fake.RefreshToken());
    for (const std::string& secret : secrets)
        EXPECT_EQ(logged.Find(wxString::FromUTF8(secret)), wxNOT_FOUND) << secret << "\n" << logged;
}
}   // namespace

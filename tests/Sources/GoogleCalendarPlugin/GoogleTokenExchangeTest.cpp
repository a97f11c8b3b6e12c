// The token exchange of both Google sources against a fake token endpoint on loopback: the two
// grants' bodies, where the tokens go, and each kind of failure with its result, message and log.
#include <atomic>
#include <string>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "OnlineServicesForTests.h"
#include "Plugins/Common/PluginHandler.h"
#include "Plugins/Common/ThreadHelper.h"
#include "Plugins/Common/TokenCache.h"
#include "Plugins/GoogleCalendarPlugin/GoogleTokenExchange.h"
#include "ScriptedHttpServer.h"
#include "SourceApiRecorder.h"
#include "TempDir.h"
#include "TestDeployment.h"
#include "TestHandler.h"
#include "WaitUntil.h"

namespace
{
const char* const c_Email = "ann@example.org";
const char* const c_Revoked = "Access revoked: authenticate again.";

// The fake token endpoint and a deployment with a client pair.
class CTokenFixture : public ::testing::Test
{
protected:
    CTokenFixture() : m_Server(true), m_Account("Google Calendar Auth", "Google Calendar", "/auth/calendar")
    {
        m_Request.account = &m_Account;
        m_Request.userAgent = "Toskavelin-GoogleCalendarPlugin/1.0";
        m_Request.title = "Google Calendar Error (%s)!";
        m_Request.revokedMessage = c_Revoked;
        m_Request.calendar = "Work";
        m_Request.email = c_Email;
        m_Request.httpPort = 35423;
        CTokenCache::SetToken(ACCESS_TOKEN, c_Email, "Google Calendar", "");
        CTokenCache::SetToken(REFRESH_TOKEN, c_Email, "Google Calendar", "");
    }


    CSourceApiRecorder m_Recorder;
    CTempDir m_Dir;
    CScriptedHttpServer m_Server;
    CTestDeployment m_Deployment{"[Google]\nClientId=dep-id\nClientSecret=dep-secret\n", &m_Server, {"Google Token"}};
    CGoogleAccount m_Account;
    GoogleTokenRequest m_Request;
    CTestHandler m_Handler{"Work", "Google Calendar (v3)"};
};

TEST_F(CTokenFixture, BothGrantsCarryTheirFieldsFormEncoded)
{
    CLogCapture capture(0x1F);   // every level, the transfer's trace included
    m_Server.Script("/o/oauth2/token",
                    {CScriptedHttpServer::Answer(200, R"({"access_token":"at-1","refresh_token":"1//rt+1","expires_in":3599})",
                                                 "Content-Type: application/json\r\n"),
                     CScriptedHttpServer::Answer(200, R"({"access_token":"at-2"})")});
    GoogleAuthValues auth;
    auth.authCode = "4/0A&b=c+d";
    auth.codeVerifier = "verifier-._~";
    ASSERT_EQ(CGoogleTokenExchange::Authenticate(m_Request, auth, false, &m_Handler, nullptr), 0U);
    EXPECT_EQ(CTokenCache::GetToken(ACCESS_TOKEN, c_Email, "Google Calendar"), "at-1");
    EXPECT_EQ(CTokenCache::GetToken(REFRESH_TOKEN, c_Email, "Google Calendar"), "1//rt+1");
    // The refresh token is stored only in its encoded form.
    const auto settings = m_Recorder.Settings();
    ASSERT_EQ(settings.size(), 1U);
    EXPECT_EQ(settings[0].group, "Google Calendar Auth/ann@example.org");
    EXPECT_EQ(settings[0].key, "RefreshToken");
    wxString stored = settings[0].value;
    EXPECT_NE(stored, "1//rt+1");
    Toskavelin_Decode(stored, "Google Calendar Auth");
    EXPECT_EQ(stored, "1//rt+1");

    // With a refresh token the next exchange is the refresh grant.
    ASSERT_EQ(CGoogleTokenExchange::Authenticate(m_Request, auth, false, &m_Handler, nullptr), 0U);
    EXPECT_EQ(CTokenCache::GetToken(ACCESS_TOKEN, c_Email, "Google Calendar"), "at-2");
    const auto requests = m_Server.Requests();
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].Header("User-Agent"), "Toskavelin-GoogleCalendarPlugin/1.0");
    EXPECT_EQ(requests[0].body, "client_id=dep-id&client_secret=dep-secret&redirect_uri=http%3A%2F%2F127.0.0.1%3A35423"
                                "&code=4%2F0A%26b%3Dc%2Bd&code_verifier=verifier-._~&grant_type=authorization_code");
    EXPECT_EQ(requests[1].body, "client_id=dep-id&client_secret=dep-secret&refresh_token=1%2F%2Frt%2B1&grant_type=refresh_token");
    EXPECT_TRUE(m_Recorder.WrittenReports().empty());
    // No secret reached the log at any level.
    capture.Flush();
    const wxString logged = capture.All() + m_Recorder.LogText();
    EXPECT_TRUE(logged.Contains("CURLINFO_HEADER_OUT")) << logged;
    for (const char* secret : {"dep-secret", "at-1", "at-2", "rt+1", "rt%2B1", "0A&b", "0A%26b", "verifier-._~"})
        EXPECT_EQ(logged.Find(secret), wxNOT_FOUND) << secret << "\n" << logged;
}

struct FailureCase
{
    const char* name;
    int status;          // 0: nothing listens at the endpoint
    const char* reply;
    bool polling;
    uint32_t result;
    const char* message;   // a text of the message, nullptr: none shown
    const char* logged;
    bool cleared;          // the account's code and tokens were reset
};

const FailureCase c_Failures[] = {
    {"revoked in a user cycle", 400, R"({"error":"invalid_grant","error_description":"Token has been revoked."})", false,
     SOURCE_RESULT_FAILED, c_Revoked, "Resetting AuthCode and RefreshToken.", true},
    {"revoked in a poll", 400, R"({"error":"invalid_grant"})", true, SOURCE_RESULT_FAILED, nullptr, "Result: (0) 400", false},
    {"refused", 401, R"({"error":{"message":"Unauthorized client id"}})", false, SOURCE_RESULT_FAILED,
     "Unable to authenticate to Google.\nServer returned result: (0) 401", "Result: (0) 401", false},
    {"no JSON", 200, "<html>ok</html>", false, SOURCE_RESULT_BAD_REPLY, "Unable to authenticate to Google.", "Failed to parse the reply.",
     false},
    {"no access token", 200, R"({"token_type":"Bearer"})", false, SOURCE_RESULT_BAD_REPLY, "Unable to authenticate to Google.",
     "The access token is missing from the reply.", false},
    {"no connection", 0, "", false, SOURCE_RESULT_NO_CONNECTION, nullptr, "Requesting access token...", false},
    // A byte that is not UTF-8 is read as Windows-1252: Google's message is not lost.
    {"refused not UTF-8", 401, "{\"error\":{\"message\":\"Unauthorized \xFF client\"}}", false, SOURCE_RESULT_FAILED,
     " client", "Result: (0) 401", false},
};

TEST_F(CTokenFixture, FailureClasses)
{
    // No failed exchange is reported as a failed write without an item: the source tells the
    // editors of the changes that wait for it, by their items.
    for (const FailureCase& test : c_Failures)
    {
        SCOPED_TRACE(test.name);
        m_Recorder.Clear();
        m_Server.Script("/o/oauth2/token", {CScriptedHttpServer::Answer(test.status, test.reply)});
        // Port 1 on loopback refuses the connection.
        m_Deployment.Services().SetServiceBase("Google Token",
                                               test.status ? m_Server.Url("") : std::string("https://127.0.0.1:1"));
        CTokenCache::SetToken(REFRESH_TOKEN, c_Email, "Google Calendar", "old-refresh");
        CTokenCache::SetToken(ACCESS_TOKEN, c_Email, "Google Calendar", "old-access");
        GoogleAuthValues auth;
        auth.authCode = "code";
        EXPECT_EQ(CGoogleTokenExchange::Authenticate(m_Request, auth, test.polling, &m_Handler, nullptr), test.result);
        const auto messages = m_Recorder.Messages();
        if (test.message)
        {
            ASSERT_EQ(messages.size(), 1U);
            EXPECT_TRUE(messages[0].text.Contains("Google Calendar Error (Work)!\n")) << messages[0].text;
            EXPECT_TRUE(messages[0].text.Contains(test.message)) << messages[0].text;
            EXPECT_EQ(messages[0].style, 260);
            EXPECT_TRUE(messages[0].async);
        }
        else
            EXPECT_TRUE(messages.empty());
        EXPECT_TRUE(m_Recorder.Logged(test.logged)) << test.logged;
        EXPECT_EQ(auth.authCode.IsEmpty(), test.cleared);
        EXPECT_EQ(CTokenCache::GetToken(REFRESH_TOKEN, c_Email, "Google Calendar").IsEmpty(), test.cleared);
        EXPECT_TRUE(m_Recorder.WrittenReports().empty());
    }
}

// An exchange that a quit stops half-way is no refusal: nothing is shown, and what waits for
// it stays queued as without a connection.
TEST_F(CTokenFixture, AnExchangeAQuitStopsTellsNothing)
{
    m_Server.Script("/o/oauth2/token", {CScriptedHttpServer::Stall()});
    std::atomic<bool> quit{false};
    CActWhen stopper([&] { return !m_Server.Requests().empty(); }, [&] { quit = true; });
    GoogleAuthValues auth;
    auth.authCode = "4/0A";
    EXPECT_EQ(CGoogleTokenExchange::Authenticate(m_Request, auth, false, &m_Handler, &quit), SOURCE_RESULT_NO_CONNECTION);
    stopper.Join();
    EXPECT_TRUE(m_Recorder.Messages().empty()) << m_Recorder.Messages()[0].text;
    EXPECT_EQ(auth.authCode, "4/0A");
}

TEST_F(CTokenFixture, NotConfiguredSendsNothing)
{
    wxArrayString none;
    none.Add(m_Dir.File("absent.ini"));
    m_Deployment.Services().SetDeploymentFiles(none);
    GoogleAuthValues auth;
    auth.authCode = "code";
    EXPECT_EQ(CGoogleTokenExchange::Authenticate(m_Request, auth, false, &m_Handler, nullptr), SOURCE_RESULT_FAILED);
    EXPECT_TRUE(m_Server.Requests().empty());
    ASSERT_EQ(m_Recorder.Messages().size(), 1U);
    EXPECT_TRUE(m_Recorder.Messages()[0].text.Contains("not configured"));
    // The calendar's own complete pair is enough.
    m_Server.Script("/o/oauth2/token", {CScriptedHttpServer::Answer(200, R"({"access_token":"own"})")});
    auth.clientId = "own-id";
    auth.clientSecret = "own-secret";
    EXPECT_EQ(CGoogleTokenExchange::Authenticate(m_Request, auth, false, &m_Handler, nullptr), 0U);
    ASSERT_EQ(m_Server.Requests().size(), 1U);
    EXPECT_EQ(m_Server.Requests()[0].body.rfind("client_id=own-id&client_secret=own-secret&", 0), 0U);
}

TEST_F(CTokenFixture, PlainHttpIsRefused)
{
    CScriptedHttpServer plain(false);
    plain.Script("/o/oauth2/token", {CScriptedHttpServer::Answer(200, R"({"access_token":"x"})")});
    m_Deployment.Services().SetServiceBase("Google Token", plain.Url(""));
    GoogleAuthValues auth;
    auth.authCode = "code";
    EXPECT_EQ(CGoogleTokenExchange::Authenticate(m_Request, auth, true, &m_Handler, nullptr), SOURCE_RESULT_FAILED);
    EXPECT_TRUE(plain.Requests().empty());
}
}   // namespace

// The Toodledo client against the fake Toodledo on loopback: both grants send their form parts
// with the client's Basic credentials, the token replies are read in any letter case, a source
// without a client pair sends nothing, every kind of reply is judged as it should be, the field
// encoding turns back into its text, and no token, code or secret reaches the log.
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "FakeGoogle.h"
#include "FakeToodledo.h"
#include "LogCapture.h"
#include "Plugins/Common/JSONValue.h"
#include "Plugins/Common/PluginHandler.h"
#include "Plugins/Common/TokenCache.h"
#include "Plugins/ToodledoPlugin/ToodledoAPI.h"
#include "SourceApiRecorder.h"
#include "TestHandler.h"
#include "ToodledoTestKit.h"

namespace
{
const char* const c_Email = "ann@example.org";

class CToodledoAPIFixture : public ::testing::Test
{
protected:
    CToodledoAPIFixture() : m_Deployment(&m_Fake)
    {
        m_Settings.email = c_Email;
        m_Settings.authCode = "CODE-planted";
        m_Fake.SetAuthCode("CODE-planted");
        m_Fake.SetRefreshToken("REFRESH-planted");
        m_Fake.SetAccessToken("TOKEN-planted");
        CTokenCache::SetToken(ACCESS_TOKEN, c_Email, "Toodledo", "");
        CTokenCache::SetToken(REFRESH_TOKEN, c_Email, "Toodledo", "");
        m_API = std::make_unique<CToodledoAPI>(&m_Handler, &m_Settings, false);
    }

    // Everything the log and the source's log lines hold.
    wxString Logged(CLogCapture& capture)
    {
        capture.Flush();
        return capture.All() + m_Recorder.LogText();
    }

    void ExpectNoSecret(const wxString& logged)
    {
        for (const char* secret : {"TOKEN-", "REFRESH-", "CODE-planted", "dep-secret", "own-secret", "ZGVw"})
            EXPECT_EQ(logged.Find(secret), wxNOT_FOUND) << secret << "\n" << logged;
    }

    CSourceApiRecorder m_Recorder;
    CFakeToodledo m_Fake;
    CToodledoDeployment m_Deployment;
    CTestHandler m_Handler{"Chores", "Toodledo"};
    ToodledoSettings m_Settings;
    std::unique_ptr<CToodledoAPI> m_API;
};

// Both grants: the form's parts and the Basic credentials, then the tokens where they belong.
TEST_F(CToodledoAPIFixture, BothGrantsSendTheirFormAndCredentialsAndKeepTheTokens)
{
    CLogCapture capture(0x1F);
    struct
    {
        const char* name;
        const char* cachedRefresh;   // before the request
        const char* clientId;        // the calendar's own pair
        const char* clientSecret;
        CFakeToodledo::Fields form;
        const char* credentials;
    } rows[] = {
        {"code", "", "", "", {{"grant_type", "authorization_code"}, {"code", "CODE-planted"}, {"f", "xml"}},
         "dep-id:dep-secret"},
        {"refresh", "REFRESH-planted", "", "",
         {{"grant_type", "refresh_token"}, {"refresh_token", "REFRESH-planted"}, {"f", "xml"}}, "dep-id:dep-secret"},
        {"own pair", "REFRESH-planted", "own-id", "own-secret",
         {{"grant_type", "refresh_token"}, {"refresh_token", "REFRESH-planted"}, {"f", "xml"}}, "own-id:own-secret"},
        {"half a pair", "REFRESH-planted", "own-id", "",
         {{"grant_type", "refresh_token"}, {"refresh_token", "REFRESH-planted"}, {"f", "xml"}}, "dep-id:dep-secret"},
    };
    for (const auto& row : rows)
    {
        m_Recorder.Clear();
        m_Fake.SetAuthCode("CODE-planted");
        m_Fake.SetRefreshToken("REFRESH-planted");
        m_Fake.SetClient(row.clientSecret[0] ? row.clientId : "dep-id", row.clientSecret[0] ? row.clientSecret : "dep-secret");
        m_Settings.clientId = row.clientId;
        m_Settings.clientSecret = row.clientSecret;
        CTokenCache::SetToken(REFRESH_TOKEN, c_Email, "Toodledo", row.cachedRefresh);
        const size_t before = m_Fake.Requests("/3/account/token.php").size();

        EXPECT_EQ(m_API->Authenticate(), 0U) << row.name;
        const auto requests = m_Fake.Requests("/3/account/token.php");
        ASSERT_EQ(requests.size(), before + 1) << row.name;
        EXPECT_EQ(CFakeToodledo::FormParts(requests.back()), row.form) << row.name;
        EXPECT_EQ(CFakeToodledo::BasicCredentials(requests.back()), row.credentials) << row.name;
        EXPECT_EQ(requests.back().query, "") << row.name;

        const std::string issued = m_Fake.IssuedTokens().back();
        EXPECT_EQ(CTokenCache::GetToken(ACCESS_TOKEN, c_Email, "Toodledo"), wxString(issued)) << row.name;
        const wxString refresh = CTokenCache::GetToken(REFRESH_TOKEN, c_Email, "Toodledo");
        EXPECT_TRUE(refresh.StartsWith("REFRESH-") && refresh != "REFRESH-planted") << refresh;
        const auto settings = m_Recorder.Settings();
        ASSERT_EQ(settings.size(), 1U) << row.name;
        EXPECT_EQ(settings[0].group, wxString("Toodledo Auth/ann@example.org"));
        EXPECT_EQ(settings[0].key, wxString("RefreshToken"));
        EXPECT_EQ(settings[0].value, CSourceApiRecorder::EncodedForm(refresh, "Toodledo Auth"));
    }
    ExpectNoSecret(Logged(capture));
}

// The token reply's forms: names in any letter case are read; without an access token the
// request fails, a refresh token in it is still kept; a refused grant changes nothing.
TEST_F(CToodledoAPIFixture, TokenRepliesAreReadAsTheyCome)
{
    CLogCapture capture(0x1F);
    struct
    {
        const char* name;
        std::string reply;
        uint32_t result;
        const char* access;    // cached afterwards
        const char* refresh;
    } rows[] = {
        {"letter case", "<RESPONSE><Access_Token>TOKEN-a</Access_Token><REFRESH_TOKEN>REFRESH-b</REFRESH_TOKEN></RESPONSE>",
         0, "TOKEN-a", "REFRESH-b"},
        {"refresh only", "<response><refresh_token>REFRESH-c</refresh_token></response>", SOURCE_RESULT_BAD_REPLY, "",
         "REFRESH-c"},
        {"other root", "<answer><access_token>TOKEN-d</access_token></answer>", SOURCE_RESULT_BAD_REPLY, "", ""},
        {"refused", "<error id=\"102\">Invalid grant</error>", SOURCE_RESULT_BAD_REPLY, "", ""},
        {"no XML", "access_token=TOKEN-e", SOURCE_RESULT_BAD_REPLY, "", ""},
    };
    for (const auto& row : rows)
    {
        CTokenCache::SetToken(ACCESS_TOKEN, c_Email, "Toodledo", "");
        CTokenCache::SetToken(REFRESH_TOKEN, c_Email, "Toodledo", "");
        m_Fake.Fail("/3/account/token.php", CScriptedHttpServer::Answer(200, row.reply));
        EXPECT_EQ(m_API->Authenticate(), row.result) << row.name;
        EXPECT_EQ(CTokenCache::GetToken(ACCESS_TOKEN, c_Email, "Toodledo"), wxString(row.access)) << row.name;
        EXPECT_EQ(CTokenCache::GetToken(REFRESH_TOKEN, c_Email, "Toodledo"), wxString(row.refresh)) << row.name;
    }
    const wxString logged = Logged(capture);
    EXPECT_NE(logged.Find("The access token is missing from the reply."), wxNOT_FOUND);
    ExpectNoSecret(logged);
}

// Without a client pair of the calendar or the deployment nothing is sent, and the user is
// told that the source is not configured.
TEST(ToodledoAPINotConfigured, NothingIsSentAndTheUserIsTold)
{
    CSourceApiRecorder recorder;
    CFakeToodledo fake;
    CToodledoDeployment deployment(&fake, false);
    CTestHandler handler("Chores", "Toodledo");
    ToodledoSettings settings;
    settings.email = c_Email;
    settings.authCode = "CODE-planted";
    settings.clientId = "own-id";
    CTokenCache::SetToken(REFRESH_TOKEN, c_Email, "Toodledo", "");
    CToodledoAPI api(&handler, &settings, false);
    EXPECT_EQ(api.Authenticate(), SOURCE_RESULT_FAILED);
    EXPECT_TRUE(fake.Requests().empty());
    const auto messages = recorder.Messages();
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_TRUE(messages[0].text.Contains("Toodledo Error (Chores)!\nToodledo is not configured")) << messages[0].text;
}

// Every kind of reply to a call, as the check judges it.
TEST_F(CToodledoAPIFixture, RepliesAreJudgedByTheirStatusAndRoot)
{
    CTokenCache::SetToken(ACCESS_TOKEN, c_Email, "Toodledo", "TOKEN-planted");
    typedef CScriptedHttpServer Server;
    struct
    {
        const char* name;
        CScriptedHttpServer::Reply reply;
        uint32_t result;
        const char* root;       // the root's name for a good reply
        const char* message;    // a text of the one message shown; null: none shown
    } rows[] = {
        {"folders", Server::Answer(200, "<folders><folder><id>1</id></folder></folders>"), 0, "folders", nullptr},
        {"refused token", Server::Answer(200, "<error id=\"2\">Unauthorized</error>"), SOURCE_RESULT_AUTH_REFUSED, "",
         nullptr},
        {"refused token under tasks", Server::Answer(200, "<tasks><error id=\"2\">No</error></tasks>"),
         SOURCE_RESULT_AUTH_REFUSED, "", nullptr},
        {"refused token with 401", Server::Answer(401, "<error id=\"2\">Unauthorized</error>"),
         SOURCE_RESULT_AUTH_REFUSED, "", nullptr},
        {"other error", Server::Answer(200, "<error id=\"5\">Too many requests</error>"), SOURCE_RESULT_FAILED, "",
         "Call \"folders/get.php\" failed:\nToo many requests"},
        {"error under tasks", Server::Answer(200, "<tasks><error id=\"605\">Invalid ID</error></tasks>"),
         SOURCE_RESULT_FAILED, "", "failed:\nInvalid ID"},
        {"other letter case", Server::Answer(200, "<Error id=\"2\">x</Error>"), 0, "Error", nullptr},
        {"no XML", Server::Answer(200, "<html>"), SOURCE_RESULT_BAD_REPLY, "", nullptr},
        {"server error", Server::Answer(500, "oops"), SOURCE_RESULT_FAILED, "",
         "Call to method \"folders/get.php\" failed.\nServer returned result: (0) 500"},
        {"dropped", Server::Drop(), SOURCE_RESULT_NO_CONNECTION, "", nullptr},
        // A byte that is not UTF-8 is read as Windows-1252: the reply is not lost.
        {"error not UTF-8", Server::Answer(200, "<error id=\"5\">Too \xFF many</error>"), SOURCE_RESULT_FAILED, "",
         " many"},
    };
    for (const auto& row : rows)
    {
        m_Recorder.Clear();
        m_Fake.Fail("/3/folders/get.php", row.reply);
        wxString reply;
        uint32_t result = m_API->CallMethod("folders/get.php", CStringMap(), reply);
        const CXMLNode root = m_API->CheckMethodResult(result, "folders/get.php", reply);
        EXPECT_EQ(result, row.result) << row.name;
        EXPECT_EQ(root.Name(), wxString(row.root)) << row.name;
        const auto messages = m_Recorder.Messages();
        ASSERT_EQ(messages.size(), row.message ? 1U : 0U) << row.name;
        if (row.message)
        {
            EXPECT_TRUE(messages[0].text.Contains(row.message)) << messages[0].text;
        }
    }
}

// With errors suppressed the message goes to the log at error level instead.
TEST_F(CToodledoAPIFixture, SuppressedErrorsAreLogged)
{
    m_Settings.suppressErrors = true;
    m_Fake.Fail("/3/folders/get.php", CScriptedHttpServer::Answer(200, "<error id=\"5\">Busy</error>"));
    wxString reply;
    uint32_t result = m_API->CallMethod("folders/get.php", CStringMap(), reply);
    (void)m_API->CheckMethodResult(result, "folders/get.php", reply);
    EXPECT_EQ(result, SOURCE_RESULT_FAILED);
    EXPECT_TRUE(m_Recorder.Messages().empty());
    EXPECT_TRUE(m_Recorder.Logged(1, "Toodledo Error (Chores)!\nCall \"folders/get.php\" failed:\nBusy"));
}

// A GET carries the token and "f=xml"; the logged address and every debug line show neither
// the token nor anything of the sign-in.
TEST_F(CToodledoAPIFixture, TheLogShowsNoTokenCodeOrSecret)
{
    CLogCapture capture(0x1F);
    ASSERT_EQ(m_API->Authenticate(), 0U);
    CStringMap params;
    params["fields"] = "tag";
    wxString reply;
    uint32_t result = m_API->CallMethod("tasks/get.php", params, reply);
    EXPECT_FALSE(m_API->CheckMethodResult(result, "tasks/get.php", reply).IsEmpty());
    const auto requests = m_Fake.Requests("/3/tasks/get.php");
    ASSERT_EQ(requests.size(), 1U);
    const auto query = CFakeGoogle::Query(requests[0].query);
    EXPECT_EQ(query.at("access_token"), m_Fake.IssuedTokens().back());
    EXPECT_EQ(query.at("f"), "xml");
    EXPECT_EQ(query.at("fields"), "tag");
    const wxString logged = Logged(capture);
    EXPECT_NE(logged.Find("Url: " + m_Fake.Url() + "/3/tasks/get.php?access_token=<REMOVED FROM LOG>&"), wxNOT_FOUND)
        << logged;
    EXPECT_NE(logged.Find("CURLINFO_HEADER_OUT"), wxNOT_FOUND);
    ExpectNoSecret(logged);
}

// An API made without a thread still stops its transfer when told to: a stall far longer than
// the test waits ends at once, and no later transfer starts. The log tells of a stop, not of a
// reply without a token.
TEST_F(CToodledoAPIFixture, StopTransfersEndsAStalledTransferWithoutAThread)
{
    CLogCapture capture(0x1F);
    m_Deployment.Services().SetStallSeconds(90);
    m_Fake.Fail("/3/account/token.php", CScriptedHttpServer::Stall(), 2);
    auto granting = std::async(std::launch::async, [&] { return m_API->Authenticate(); });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (m_Fake.Requests("/3/account/token.php").empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(m_Fake.Requests("/3/account/token.php").empty());
    m_API->StopTransfers();
    ASSERT_EQ(granting.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_NE(granting.get(), 0U);
    EXPECT_NE(m_API->Authenticate(), 0U);
    EXPECT_EQ(m_Fake.Requests("/3/account/token.php").size(), 1U);
    const wxString logged = Logged(capture);
    EXPECT_EQ(logged.Find("The access token is missing from the reply."), wxNOT_FOUND) << logged;
    EXPECT_NE(logged.Find("The sign-in was stopped."), wxNOT_FOUND) << logged;
}

// A sign-in whose transfer stalled got no reply either: no connection, and no word of a reply
// without a token.
TEST_F(CToodledoAPIFixture, AStalledSignInIsNoReplyWithoutAToken)
{
    CLogCapture capture(0x1F);
    m_Deployment.Services().SetStallSeconds(1);
    m_Fake.Fail("/3/account/token.php", CScriptedHttpServer::Stall(), 1);
    EXPECT_EQ(m_API->Authenticate(), SOURCE_RESULT_NO_CONNECTION);
    EXPECT_EQ(m_Fake.Requests("/3/account/token.php").size(), 1U);
    const wxString logged = Logged(capture);
    EXPECT_EQ(logged.Find("The access token is missing from the reply."), wxNOT_FOUND) << logged;
}

// The field encoding: the percent sign first, the reserved characters, the JSON escapes; a
// query reader and then a JSON reader give the text back.
TEST(ToodledoEncode, TheEncodedTextReadsBackAsTheText)
{
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"a\"b\\c\nd", "a\\\"b\\\\c\\nd"},
        {"100%", "100%25"},
        {"a+b c", "a%2Bb c"},
        {"!#$&'()*+,/:;=?@[]", "%21%23%24%26%27%28%29%2A%2B%2C%2F%3A%3B%3D%3F%40%5B%5D"},
        {"%2C", "%252C"},
        {"cr\r tab\t bell\x07 del\x7f", "cr\\r tab\\t bell\\u0007 del\\u007F"},
        {"{<ok>} ~ ^ | \xc3\xa9", "{<ok>} ~ ^ | \xc3\xa9"},
    };
    for (const auto& row : rows)
    {
        const wxString text = wxString::FromUTF8(row.first);
        const wxString encoded = CToodledoAPI::EncodeString(text);
        EXPECT_EQ(std::string(encoded.utf8_str()), row.second);
        const CJSONValue back = CJSONValue::Parse("\"" + CFakeGoogle::Decode(std::string(encoded.utf8_str())) + "\"");
        EXPECT_EQ(back.AsText(), text) << row.second;
    }
}
}   // namespace

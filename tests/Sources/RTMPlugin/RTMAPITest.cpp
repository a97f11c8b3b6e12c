// The Remember The Milk client against a scripted HTTPS server on loopback: parameters are
// signed as the service checks them (computed here with OpenSSL) and sent encoded, replies are
// read and every kind of refusal is a failure with its message, the calls of the process keep a
// second apart (by the program's clock, also from two threads), and without the deployment's
// key and secret nothing is sent.
#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Application/Core/Clock.h"
#include "Plugins/Common/ThreadHelper.h"
#include "Plugins/RTMPlugin/RTMAPI.h"
#include "FakeRememberTheMilk.h"
#include "LogCapture.h"
#include "RTMTestKit.h"
#include "ScriptedHttpServer.h"
#include "SourceApiRecorder.h"
#include "TestClock.h"

namespace
{
const std::string c_Rest = "/services/rest/";
const std::string c_Ok = "<?xml version='1.0' encoding='UTF-8'?><rsp stat=\"ok\"><timeline>42</timeline></rsp>";

class RTMAPITest : public ::testing::Test
{
protected:
    RTMAPITest() : m_Server(true), m_Deployment(&m_Server) {}

    CStringMap Params(std::initializer_list<std::pair<const wxString, wxString>> values) { return CStringMap(values); }

    // The messages shown so far, their texts.
    std::vector<wxString> Messages()
    {
        std::vector<wxString> texts;
        for (const auto& message : m_Recorder.Messages())
            texts.push_back(message.text);
        return texts;
    }

    CSourceApiRecorder m_Recorder;
    CTestClock m_Clock;
    CScriptedHttpServer m_Server;
    CMilkDeployment m_Deployment;
    CTestHandler m_Handler{"Errands", "Remember The Milk"};
    RTMSettings m_Settings;
};

TEST_F(RTMAPITest, ParametersAreSignedUnencodedAndSentEncoded)
{
    CRTMAPI api(&m_Handler, &m_Settings, false);
    // The service's worked example: the secret, then the names in order, each with its value.
    const CStringMap example = Params({{"yxz", "foo"}, {"feg", "bar"}, {"abc", "baz"}});
    EXPECT_EQ(CRTMAPI::SignatureText(example), wxString("abcbazfegbaryxzfoo"));
    EXPECT_EQ(std::string(api.SignParams(CRTMAPI::SignatureText(example)).utf8_str()),
              CFakeRememberTheMilk::Md5Hex(std::string(c_RtmSecret) + "abcbazfegbaryxzfoo"));
    EXPECT_EQ(CRTMAPI::SignatureText(Params({{"timeline", "1"}, {"name", "2"}, {"method", "3"}, {"list_id", "4"},
                                             {"auth_token", "5"}, {"api_key", "6"}})),
              wxString("api_key6auth_token5list_id4method3name2timeline1"));

    const std::vector<std::pair<const char*, const char*>> encoded = {
        {"a b-c", "a%20b%2Dc"}, {"~", "%7E"}, {"\xC3\xA9", "%C3%A9"}, {"A.z_9", "A.z_9"}, {"&=?+/", "%26%3D%3F%2B%2F"}};
    for (const auto& row : encoded)
        EXPECT_EQ(CRTMAPI::EncodeUrl(wxString::FromUTF8(row.first)), wxString(row.second)) << row.first;

    // What arrives: every value decoded as sent, the key added, the signature the service's own.
    m_Server.Script(c_Rest, {CScriptedHttpServer::Answer(200, c_Ok)});
    wxString reply;
    ASSERT_EQ(api.CallMethod(Params({{"method", "rtm.tasks.add"}, {"name", wxString::FromUTF8("a b-c \xC3\xA9&x=1")},
                                     {"auth_token", "TOKEN-planted"}, {"timeline", "42"}}),
                             reply),
              0U);
    EXPECT_EQ(reply, wxString(c_Ok));
    const auto requests = m_Server.Requests();
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].Header("User-Agent"), "Toskavelin-RTMPlugin/1.0");
    const auto values = QueryValues(requests[0].query);
    EXPECT_EQ(requests[0].query, "api_key=KEY%2Dplanted&auth_token=TOKEN%2Dplanted&method=rtm.tasks.add&name=a%20b%2Dc%20%C3%A9"
                                 "%26x%3D1&timeline=42&api_sig=" + values.at("api_sig"));
    EXPECT_EQ(values.at("name"), "a b-c \xC3\xA9&x=1");
    EXPECT_EQ(values.at("api_key"), c_RtmKey);
    EXPECT_EQ(values.at("api_sig"), CFakeRememberTheMilk::Signature(values, c_RtmSecret));
}

// The service's side: every set of values, reserved and non-ASCII characters among them, is
// signed as the service checks it; a query changed after signing is refused.
TEST_F(RTMAPITest, TheServiceAcceptsOurSignaturesAndRefusesATamperedOne)
{
    CFakeRememberTheMilk fake(c_RtmKey, c_RtmSecret);
    fake.AddToken("TOKEN-planted");
    CMilkDeployment deployment(&fake.Server());
    CClockRunner runner(m_Clock);
    CRTMAPI api(&m_Handler, &m_Settings, false);
    const std::vector<CStringMap> rows = {
        Params({{"name", "a b-c"}}),
        Params({{"name", "&=?+/#%;,'\"<>"}}),
        Params({{"name", wxString::FromUTF8("\xC3\xA9 \xC3\xBC \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\xA5\x9B")}}),
        Params({{"name", ""}, {"tags", "x,y_z"}}),
        Params({{"note_text", "Status: 10904\nTrigger: 15\n"}, {"note_title", "QX:data"}, {"list_id", "L2"}}),
    };
    for (const CStringMap& row : rows)
    {
        CStringMap params = row;
        params["method"] = "rtm.auth.checkToken";
        params["auth_token"] = "TOKEN-planted";
        wxString reply;
        ASSERT_EQ(api.CallMethod(params, reply), 0U);
        EXPECT_FALSE(api.CheckMethodResult(0, "rtm.auth.checkToken", reply).IsEmpty()) << reply;
        ASSERT_FALSE(fake.Calls().empty());
        const auto call = fake.Calls().back();
        EXPECT_TRUE(call.signedRight) << row.begin()->second;
        for (const auto& entry : row)
            EXPECT_EQ(call.params.at(std::string(entry.first.utf8_str())), std::string(entry.second.utf8_str()));
    }
    // The same query with one value changed after it was signed.
    std::string query = fake.Server().Requests().back().query;
    const size_t name = query.find("note_title=QX");
    ASSERT_NE(name, std::string::npos);
    query.replace(name, 13, "note_title=QY");
    wxString reply;
    long status = 0;
    EXPECT_EQ(api.CallUrl(fake.Url() + "/services/rest/?" + query, reply, status), 0);
    EXPECT_FALSE(fake.Calls().back().signedRight);
    EXPECT_TRUE(api.CheckMethodResult(0, "rtm.auth.checkToken", reply).IsEmpty());
    EXPECT_EQ(api.GetErrorCode(), wxString("96"));
}

TEST_F(RTMAPITest, RepliesAreReadAndEveryRefusalIsAFailure)
{
    typedef CScriptedHttpServer S;
    struct Row
    {
        const char* name;
        S::Reply reply;
        uint32_t callResult;
        bool node;
        std::vector<std::string> message;   // pieces of the one message shown; none: no message
        const char* code;
    };
    const std::string page = "<html><title>Remember The Milk - Temporarily Unavailable</title></html>";
    const std::vector<Row> rows = {
        {"accepted", S::Answer(200, c_Ok), 0, true, {}, ""},
        {"refused", S::Answer(200, "<rsp stat=\"fail\"><err code=\"98\" msg=\"Login failed / Invalid auth token\"/></rsp>"),
         0, false, {"Remember The Milk Error (Errands)!\nCall \"rtm.test\" failed:\nLogin failed / Invalid auth token"}, "98"},
        {"refused without a reason", S::Answer(200, "<rsp stat=\"fail\"/>"), 0, false, {}, "?"},
        {"not the service's", S::Answer(200, "<answer/>"), 0, false, {"Unknown response for call \"rtm.test\"."}, ""},
        {"not XML", S::Answer(200, "rsp stat=ok"), 0, false, {}, ""},
        {"503", S::Answer(503, "Service unavailable"), 0, false,
         {"\nThe service is temporarily unavailable.\nServer returned result: (0) 503 "}, ""},
        {"500", S::Answer(500, "<rsp stat=\"ok\"/>"), 0, false, {"Errands)!\nServer returned result: (0) 500 "}, ""},
        {"unavailable page", S::Answer(200, page), CRTMAPI::c_ServiceUnavailable, false,
         {"The service is temporarily unavailable.", "Call to method \"rtm.test\" failed."}, ""},
        // A byte that is not UTF-8 is read as Windows-1252: the reply is not lost.
        {"refused in bytes that are not UTF-8", S::Answer(200, "<rsp stat=\"fail\"><err code=\"98\" msg=\"Login \xFF failed\"/></rsp>"),
         0, false, {"Call \"rtm.test\" failed:\nLogin \xC3\xBF failed"}, "98"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        m_Recorder.Clear();
        m_Clock.AdvanceMillis(CRTMAPI::c_PaceMillis);   // no call waits for its second here
        m_Server.Script(c_Rest, {row.reply});
        CRTMAPI api(&m_Handler, &m_Settings, false);
        wxString reply;
        const uint32_t result = api.CallMethod(Params({{"method", "rtm.test"}}), reply);
        EXPECT_EQ(result, row.callResult);
        const CXMLNode node = api.CheckMethodResult(result, "rtm.test", reply);
        EXPECT_EQ(!node.IsEmpty(), row.node);
        EXPECT_EQ(node.Child(0).Text(), wxString(row.node ? "42" : ""));
        EXPECT_EQ(api.GetErrorCode(), wxString(row.code));
        const auto messages = Messages();
        ASSERT_EQ(messages.size(), row.message.size());
        for (size_t i = 0; i < messages.size(); ++i)
            EXPECT_TRUE(messages[i].Contains(wxString::FromUTF8(row.message[i].c_str()))) << messages[i];
    }
    // With errors suppressed, the same texts go to the error log instead.
    m_Recorder.Clear();
    m_Settings.suppressErrors = true;
    m_Clock.AdvanceMillis(CRTMAPI::c_PaceMillis);
    m_Server.Script(c_Rest, {rows[1].reply});
    CRTMAPI api(&m_Handler, &m_Settings, false);
    wxString reply;
    EXPECT_TRUE(api.CheckMethodResult(api.CallMethod(Params({{"method", "rtm.test"}}), reply), "rtm.test", reply).IsEmpty());
    EXPECT_TRUE(Messages().empty());
    const auto lines = m_Recorder.LogLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const CSourceApiRecorder::LogLine& line) {
        return line.level == 1 && line.text.Contains("Call \"rtm.test\" failed:\nLogin failed");
    }));
}

TEST_F(RTMAPITest, WithoutKeyOrTokenNothingIsSent)
{
    CMilkDeployment unconfigured(&m_Server, false);
    CRTMAPI api(&m_Handler, &m_Settings, false);
    EXPECT_FALSE(api.IsConfigured());
    wxString reply;
    EXPECT_EQ(api.CallMethod(Params({{"method", "rtm.test"}}), reply), SOURCE_RESULT_FAILED);
    CMilkDeployment configured(&m_Server);
    CRTMAPI again(&m_Handler, &m_Settings, false);
    EXPECT_EQ(again.CallMethod(Params({{"method", "rtm.test"}, {"auth_token", ""}}), reply), SOURCE_RESULT_FAILED);
    EXPECT_TRUE(m_Server.Requests().empty());
    const auto lines = m_Recorder.LogLines();
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[0].text, wxString("Errands: ") + CRTMAPI::c_NotConfigured);
    EXPECT_EQ(lines[1].text, wxString("Errands: The auth_token is missing for the method. The method was not called."));
}

TEST_F(RTMAPITest, ValuesFromTheRawReply)
{
    EXPECT_EQ(CRTMAPI::ExtractFromResponse("<rsp><auth><token>abc</token></auth></rsp>", "token"), wxString("abc"));
    EXPECT_EQ(CRTMAPI::ExtractFromResponse("<rsp><auth><token/></auth></rsp>", "token"), wxString());
    EXPECT_EQ(CRTMAPI::ExtractFromResponse("<rsp><frob>f1</frob></rsp>", "token"), wxString());
}

// A call 300 ms after the end of the one before waits the rest of the second, says so at debug
// level, and neither the address nor the reply in the log shows a key, token, frob or signature.
TEST_F(RTMAPITest, ACallWaitsForTheRestOfTheSecondAndLogsNoSecret)
{
    CLogCapture capture(0x1F);
    m_Server.Script(c_Rest, {CScriptedHttpServer::Answer(200, "<rsp stat=\"ok\"><auth><token>TOKEN-new</token></auth>"
                                                              "<frob>FROB-planted</frob></rsp>")});
    CRTMAPI api(&m_Handler, &m_Settings, false);
    wxString reply;
    ASSERT_EQ(api.CallMethod(Params({{"method", "rtm.a"}}), reply), 0U);
    m_Clock.AdvanceMillis(300);
    m_Recorder.Clear();
    ASSERT_EQ(api.CallMethod(Params({{"method", "rtm.b"}, {"auth_token", "TOKEN-planted"}, {"frob", "FROB-planted"}}),
                             reply),
              0U);
    const wxString logged = m_Recorder.LogText();
    EXPECT_TRUE(logged.Contains("Errands: Waiting 700 millisecs before the next method call.\n")) << logged;
    EXPECT_TRUE(logged.Contains("api_key=<REMOVED FROM LOG>&auth_token=<REMOVED FROM LOG>&frob=<REMOVED FROM LOG>"
                                "&method=rtm.b&api_sig=<REMOVED FROM LOG>"))
        << logged;
    for (const char* secret : {c_RtmKey, c_RtmSecret, "TOKEN-planted", "TOKEN-new", "FROB-planted"})
        EXPECT_FALSE(logged.Contains(secret)) << secret;
    const auto sig = QueryValues(m_Server.Requests().back().query).at("api_sig");
    EXPECT_FALSE(logged.Contains(sig));
}

// Two threads with a client each: their calls never come within a second of each other by the
// program's clock, as the server sees them arrive.
TEST_F(RTMAPITest, CallsOfTwoThreadsKeepASecondApart)
{
    CLogCapture capture(0x1F);
    std::mutex guard;
    std::vector<int64_t> arrivals;
    m_Server.SetResponder([&](const CScriptedHttpServer::Request&) {
        {
            std::lock_guard<std::mutex> lock(guard);
            arrivals.push_back(CClock::NowMillis());
        }
        return CScriptedHttpServer::Answer(200, c_Ok);
    });
    CClockRunner runner(m_Clock);
    auto calls = [&] {
        CRTMAPI api(&m_Handler, &m_Settings, false);
        for (int i = 0; i < 3; ++i)
        {
            wxString reply;
            EXPECT_EQ(api.CallMethod(Params({{"method", "rtm.test"}}), reply), 0U);
        }
    };
    std::thread first(calls), second(calls);
    first.join();
    second.join();
    ASSERT_EQ(arrivals.size(), 6U);
    std::sort(arrivals.begin(), arrivals.end());
    for (size_t i = 1; i < arrivals.size(); ++i)
        EXPECT_GE(arrivals[i] - arrivals[i - 1], CRTMAPI::c_PaceMillis) << i;
    const wxString logged = m_Recorder.LogText();
    EXPECT_TRUE(logged.Contains("millisecs before the next method call.")) << logged;
}

// A call asked to stop while it waits for its turn sends nothing.
TEST_F(RTMAPITest, AStopEndsTheWaitForTheTurn)
{
    m_Server.Script(c_Rest, {CScriptedHttpServer::Answer(200, c_Ok)});
    std::atomic<bool> stop{false};
    CRTMAPI api(&m_Handler, &m_Settings, false, &stop);
    wxString reply;
    ASSERT_EQ(api.CallMethod(Params({{"method", "rtm.a"}}), reply), 0U);
    stop = true;
    EXPECT_EQ(api.CallMethod(Params({{"method", "rtm.b"}}), reply), SOURCE_RESULT_NO_CONNECTION);
    EXPECT_EQ(m_Server.Requests().size(), 1U);
}
}   // namespace

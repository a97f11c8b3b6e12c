// One request of a Google source against a fake REST interface on loopback: the address it
// asks for, the session id of a 302, gzip, and the result of each kind of reply.
#include <atomic>
#include <string>

#include <gtest/gtest.h>

#include "Gzip.h"
#include "LogCapture.h"
#include "OnlineServicesForTests.h"
#include "Plugins/Common/PluginHandler.h"
#include "Plugins/Common/ThreadHelper.h"
#include "Plugins/GoogleCalendarPlugin/GoogleTransfer.h"
#include "ScriptedHttpServer.h"
#include "SourceApiRecorder.h"
#include "TestHandler.h"
#include "WaitUntil.h"

namespace
{
// The request line as the server got it.
std::string Line(const CScriptedHttpServer::Request& request)
{
    return request.head.substr(0, request.head.find("\r\n"));
}

class CTransferFixture : public ::testing::Test
{
protected:
    CTransferFixture() : m_Server(true)
    {
        m_Services.SetCaFile(m_Server.CaFile());
        m_Request.url = m_Server.Url("/calendar/v3/users/me/calendarList?maxResults=250");
        m_Request.apiKey = "KEY-planted-1";
        m_Request.accessToken = "TOKEN-planted-2";
        m_Request.userAgent = "Toskavelin-GoogleCalendarPlugin/1.0 (gzip)";
        CGoogleTransfer::ResetSessionId();
    }
    ~CTransferFixture() override { CGoogleTransfer::ResetSessionId(); }

    CSourceApiRecorder m_Recorder;
    COnlineServicesForTests m_Services;
    CScriptedHttpServer m_Server;
    GoogleTransferRequest m_Request;
    CTestHandler m_Handler{"Work", "Google Calendar (v3)"};
};

TEST_F(CTransferFixture, ResultOfEachKindOfReply)
{
    const struct
    {
        const char* name;
        CScriptedHttpServer::Reply reply;
        bool silent401;
        uint32_t result;
        const char* items;   // nullptr: no items
        const char* failure;
    } cases[] = {
        {"items", CScriptedHttpServer::Answer(200, R"({"items":[{"id":"a"}]})"), false, SOURCE_RESULT_OK, R"([{"id":"a"}])", ""},
        {"one object", CScriptedHttpServer::Answer(200, R"({"id":"b"})"), false, SOURCE_RESULT_OK, R"([{"id":"b"}])", ""},
        {"2xx not JSON", CScriptedHttpServer::Answer(200, "<html>"), false, SOURCE_RESULT_BAD_REPLY, nullptr, "\n<html>"},
        {"401 asked to be silent", CScriptedHttpServer::Answer(401, R"({"error":{"message":"Invalid Credentials"}})"), true,
         SOURCE_RESULT_AUTH_REFUSED, nullptr, "\nInvalid Credentials"},
        {"401", CScriptedHttpServer::Answer(401, R"({"error":{"message":"Invalid Credentials"}})"), false,
         SOURCE_RESULT_FAILED, nullptr, "\nInvalid Credentials"},
        {"403", CScriptedHttpServer::Answer(403, R"({"error":{"code":403,"message":"Rate Limit Exceeded"}})"), false,
         SOURCE_RESULT_FAILED, nullptr, "\nRate Limit Exceeded"},
        {"gzip", CScriptedHttpServer::Answer(200, Gzip(R"({"items":[{"id":"z"}]})"), "Content-Encoding: gzip\r\n"), false,
         SOURCE_RESULT_OK, R"([{"id":"z"}])", ""},
        // A byte that is not UTF-8 is read as Windows-1252, and so is U+110000 (past the last
        // Unicode character), which the toolkit took and then could not write.
        {"403 not UTF-8", CScriptedHttpServer::Answer(403, "{\"error\":{\"message\":\"Rate \xFF Limit\"}}"), false,
         SOURCE_RESULT_FAILED, nullptr, " Limit"},
        {"403 past U+10FFFF", CScriptedHttpServer::Answer(403, "{\"error\":{\"message\":\"Rate \xF4\x90\x80\x80 Limit\"}}"),
         false, SOURCE_RESULT_FAILED, nullptr, " Limit"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        m_Server.Script("/calendar/v3/users/me/calendarList", {test.reply});
        m_Request.noErrorOnExpiredSession = test.silent401;
        GoogleTransferReply reply;
        EXPECT_EQ(CGoogleTransfer::Perform(m_Request, reply, &m_Handler, nullptr), test.result);
        if (test.items)
            EXPECT_EQ(reply.items.Write(), test.items);
        else
            EXPECT_TRUE(reply.items.IsNull() || test.result != SOURCE_RESULT_OK);
        EXPECT_TRUE(reply.failure.EndsWith(test.failure)) << reply.failure;
        EXPECT_EQ(wxString::FromUTF8(reply.failure.utf8_str()), reply.failure) << "the failure can be shown";
    }
    const auto requests = m_Server.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(Line(requests[0]), "GET /calendar/v3/users/me/calendarList?maxResults=250&key=KEY-planted-1 HTTP/1.1");
    EXPECT_EQ(requests[0].Header("Authorization"), "Bearer TOKEN-planted-2");
}

TEST_F(CTransferFixture, SessionIdOfA302IsAppendedToEveryLaterAddress)
{
    m_Server.Script("/calendar/v3/users/me/calendarList",
                    {CScriptedHttpServer::Answer(302, "", "Location: /elsewhere?gsessionid=S1\r\nX-Session: gsessionid=S1\r\n"),
                     CScriptedHttpServer::Answer(200, R"({"items":[]})")});
    GoogleTransferReply reply;
    EXPECT_EQ(CGoogleTransfer::Perform(m_Request, reply, &m_Handler, nullptr), SOURCE_RESULT_OK);
    EXPECT_EQ(CGoogleTransfer::GetSessionId(), "gsessionid=S1");
    m_Request.url = m_Server.Url("/calendar/v3/users/me/calendarList");
    EXPECT_EQ(CGoogleTransfer::Perform(m_Request, reply, &m_Handler, nullptr), SOURCE_RESULT_OK);
    const auto requests = m_Server.Requests();
    ASSERT_EQ(requests.size(), 3U);
    EXPECT_EQ(Line(requests[1]), "GET /calendar/v3/users/me/calendarList?maxResults=250&key=KEY-planted-1&gsessionid=S1 HTTP/1.1");
    EXPECT_EQ(Line(requests[2]), "GET /calendar/v3/users/me/calendarList?key=KEY-planted-1&gsessionid=S1 HTTP/1.1");
}

TEST_F(CTransferFixture, PlainHttpStallAndTheLog)
{
    CLogCapture capture(0x1F);   // every level, the trace included
    CScriptedHttpServer plain(false);
    plain.Script("/calendar/v3/x", {CScriptedHttpServer::Answer(200, R"({"items":[]})")});
    m_Request.url = plain.Url("/calendar/v3/x");
    GoogleTransferReply reply;
    // An http address is asked for over https, which the plain server cannot answer.
    EXPECT_NE(CGoogleTransfer::Perform(m_Request, reply, &m_Handler, nullptr), SOURCE_RESULT_OK);

    m_Services.SetStallSeconds(1);
    m_Server.Script("/calendar/v3/users/me/calendarList", {CScriptedHttpServer::Stall()});
    m_Request.url = m_Server.Url("/calendar/v3/users/me/calendarList");
    EXPECT_EQ(CGoogleTransfer::Perform(m_Request, reply, &m_Handler, nullptr), SOURCE_RESULT_NO_CONNECTION);
    EXPECT_EQ(reply.transferCode, CURLE_OPERATION_TIMEDOUT);
    EXPECT_FALSE(reply.failure.IsEmpty());

    capture.Flush();
    const wxString logged = capture.All() + m_Recorder.LogText();
    EXPECT_TRUE(logged.Contains("Downloading: https://127.0.0.1:")) << logged;
    EXPECT_TRUE(logged.Contains("key=<REMOVED FROM LOG>")) << logged;
    for (const char* secret : {"KEY-planted-1", "TOKEN-planted-2"})
        EXPECT_EQ(logged.Find(secret), wxNOT_FOUND) << secret << "\n" << logged;
}

// A request whose reply stalls or whose connection is cut is no refusal: it is kept for the next
// try, as one that found no connection; and Google may have carried it out (not so when no
// connection could be had, nor when Google refused it).
TEST_F(CTransferFixture, AStalledOrCutTransferIsALostConnection)
{
    m_Services.SetStallSeconds(1);
    const struct
    {
        const char* name;
        CScriptedHttpServer::Reply reply;
        bool refusing;   // the server takes no connection
        uint32_t result;
        bool mayHaveArrived;
    } cases[] = {
        // First: a port once stalled on may not be had again at once.
        {"connection refused", CScriptedHttpServer::Answer(200, "{}"), true, SOURCE_RESULT_NO_CONNECTION, false},
        {"no reply", CScriptedHttpServer::Stall(), false, SOURCE_RESULT_NO_CONNECTION, true},
        {"part of a reply",
         CScriptedHttpServer::Stall("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 90\r\n\r\n{\"id\""),
         false, SOURCE_RESULT_NO_CONNECTION, true},
        {"connection closed", CScriptedHttpServer::Drop(), false, SOURCE_RESULT_NO_CONNECTION, true},
        {"503", CScriptedHttpServer::Answer(503, R"({"error":{"message":"Backend Error"}})"), false,
         SOURCE_RESULT_NO_CONNECTION, true},
        {"400", CScriptedHttpServer::Answer(400, R"({"error":{"message":"Bad Request"}})"), false, SOURCE_RESULT_FAILED,
         false},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        m_Server.Script("/calendar/v3/users/me/calendarList", {test.reply});
        ASSERT_TRUE(m_Server.SetRefusing(test.refusing));
        m_Request.method = "POST";
        m_Request.body = R"({"summary":"One"})";
        GoogleTransferReply reply;
        EXPECT_EQ(CGoogleTransfer::Perform(m_Request, reply, &m_Handler, nullptr), test.result)
            << reply.transferCode << " " << reply.status;
        EXPECT_EQ(CGoogleTransfer::MayHaveArrived(reply), test.mayHaveArrived) << reply.transferCode;
    }
    ASSERT_TRUE(m_Server.SetRefusing(false));
}

// A transfer stopped half-way (the program quits) is no refusal of the request: the operation
// is kept for the next try.
TEST_F(CTransferFixture, ATransferStoppedHalfWayIsKeptForLater)
{
    m_Server.Script("/calendar/v3/users/me/calendarList", {CScriptedHttpServer::Stall()});
    std::atomic<bool> quit{false};
    CActWhen stopper([&] { return !m_Server.Requests().empty(); }, [&] { quit = true; });
    GoogleTransferReply reply;
    EXPECT_EQ(CGoogleTransfer::Perform(m_Request, reply, &m_Handler, &quit), SOURCE_RESULT_NO_CONNECTION);
    stopper.Join();
    EXPECT_EQ(reply.transferCode, CURLE_ABORTED_BY_CALLBACK);
}

TEST_F(CTransferFixture, TracingAsksForNoCompressionAndLogsLibcurlsError)
{
    for (bool tracing : {false, true})
    {
        SCOPED_TRACE(tracing);
        CLogCapture capture(tracing ? 0x1F : 0x0F);
        m_Recorder.Clear();
        m_Request.gzip = true;
        m_Server.Script("/calendar/v3/users/me/calendarList", {CScriptedHttpServer::Drop()});
        GoogleTransferReply reply;
        EXPECT_NE(CGoogleTransfer::Perform(m_Request, reply, &m_Handler, nullptr), SOURCE_RESULT_OK);
        const auto requests = m_Server.Requests();
        ASSERT_FALSE(requests.empty());
        // The agent says gzip either way; only an untraced transfer asks for it.
        EXPECT_EQ(requests.back().Header("User-Agent"), "Toskavelin-GoogleCalendarPlugin/1.0 (gzip)");
        EXPECT_EQ(requests.back().Header("Accept-Encoding"), tracing ? "" : "gzip");
        bool curlError = false;
        for (const auto& line : m_Recorder.LogLines())
            curlError |= line.text.Contains("Curl error: ");
        EXPECT_EQ(curlError, tracing);
    }
}
}   // namespace

// The transfer helpers: memory callbacks, trace scrubbing (also of a real traced transfer over
// loopback), the server clock, the error texts, offline file names and the token cache.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <libical/ical.h>

#include "LogCapture.h"
#include "Plugins/Common/PluginHandler.h"
#include "SourceApiRecorder.h"
#include "TempDir.h"
#include "Plugins/Common/ThreadHelper.h"
#include "Plugins/Common/TokenCache.h"
#include "TestHandler.h"

namespace
{
// A helper with empty pass operations, for the member helpers.
class CIdleHelper : public CThreadHelper
{
public:
    // Each pass operation here reports 0 and leaves its arguments alone, so a test sees the effect
    // of just the base class member it calls.
    uint32_t Initialize(COffline*, bool) override { return 0; }
    uint32_t Finalize() override { return 0; }
    uint32_t ReadItems(COffline*, const icaltimetype&, bool) override { return 0; }
    using CThreadHelper::RemoveItems;
    using CThreadHelper::WriteItems;
    // An override hides the base overloads of the same name, so the using declarations above bring
    // the other forms of WriteItems and RemoveItems back into scope.
    uint32_t WriteItems(icalcomponent*, COffline*, bool) override { return 0; }
    uint32_t RemoveItems(icalcomponent*) override { return 0; }
};

// MemWrite has the shape of a libcurl write callback. libcurl aborts a transfer when the callback
// returns another number than the bytes it was given, so the result has to be size times count.
TEST(MemCallbacks, WriteAppendsAndNeverRefuses)
{
    char bytes[] = "abcdefgh";
    // Without a target buffer the bytes are dropped but still reported as taken: 2 * 4 = 8. A
    // transfer whose reply is of no interest can then run to its end.
    EXPECT_EQ(CThreadHelper::MemWrite(bytes, 2, 4, nullptr), 8u);
    wxMemoryBuffer buffer;
    // The first call stores "abc" as three items of one byte, the second "def" as one item of
    // three bytes. Both return 3, so the result counts bytes and not items.
    EXPECT_EQ(CThreadHelper::MemWrite(bytes, 1, 3, &buffer), 3u);
    EXPECT_EQ(CThreadHelper::MemWrite(bytes + 3, 3, 1, &buffer), 3u);
    EXPECT_EQ(std::string(static_cast<char*>(buffer.GetData()), buffer.GetDataLen()), "abcdef");
}

// MemRead takes bytes off the front of the buffer it is given, and MemSeek fills that buffer again
// from the untouched whole. libcurl needs the second when it has to send a body once more, for
// example after a redirect or a login challenge.
TEST(MemCallbacks, ReadHandsOutTheBodyInPiecesAndSeekStartsAgain)
{
    const std::string body = "0123456789";
    wxMemoryBuffer whole;
    whole.AppendData(body.data(), body.size());
    wxMemoryBuffer rest = whole;   // a copy that shares the bytes, as sources make it
    // The order matters: the first buffer is the one MemRead consumes, the second the full body
    // that MemSeek goes back to. Since both share their bytes at first, MemRead must not shift
    // them in place, or the whole would be spoilt with the rest.
    CMemSeekBuffers buffers(&rest, &whole);

    char out[16];
    std::string read;
    std::vector<size_t> sizes;
    // Ten bytes in pieces of four make 4, 4 and 2. The fourth round is there to see the 0 that
    // tells libcurl the body has ended.
    for (int i = 0; i < 4; ++i)
    {
        const size_t n = CThreadHelper::MemRead(out, 1, 4, &rest);
        sizes.push_back(n);
        read.append(out, n);
    }
    EXPECT_EQ(sizes, (std::vector<size_t>{4, 4, 2, 0}));
    EXPECT_EQ(read, body);
    // No source buffer counts as an empty body.
    EXPECT_EQ(CThreadHelper::MemRead(out, 1, 4, nullptr), 0u);

    // The buffer has run empty by now, so all ten bytes must come from the whole body.
    EXPECT_EQ(CThreadHelper::MemSeek(&buffers, 0, SEEK_SET), CURL_SEEKFUNC_OK);
    read.clear();
    // Here one item is four bytes long. The last piece holds two bytes, less than one item, and
    // must still come back as 2; a result counted in items would end the loop early and lose "89".
    while (const size_t n = CThreadHelper::MemRead(out, 4, 1, &rest))
        read.append(out, n);
    EXPECT_EQ(read, body);

    // The offset counts from the start of the whole body, not from where reading stopped: the rest
    // is empty before this call and holds the last 10 - 6 = 4 bytes after it.
    EXPECT_EQ(CThreadHelper::MemSeek(&buffers, 6, SEEK_SET), CURL_SEEKFUNC_OK);
    EXPECT_EQ(std::string(static_cast<char*>(rest.GetData()), rest.GetDataLen()), "6789");
    // Other origins cannot seek; an offset outside the body fails; neither changes anything.
    EXPECT_EQ(CThreadHelper::MemSeek(&buffers, 0, SEEK_CUR), 2);
    // The value 2 is CURL_SEEKFUNC_CANTSEEK, which lets libcurl look for another way to get to the
    // position. CURL_SEEKFUNC_FAIL, as below, makes the transfer fail.
    EXPECT_EQ(CThreadHelper::MemSeek(&buffers, 0, SEEK_END), 2);
    // The body has ten bytes, so 11 lies beyond its end.
    EXPECT_EQ(CThreadHelper::MemSeek(&buffers, 11, SEEK_SET), CURL_SEEKFUNC_FAIL);
    EXPECT_EQ(CThreadHelper::MemSeek(&buffers, -1, SEEK_SET), CURL_SEEKFUNC_FAIL);
    // The same four bytes as before the refused calls, which shows that a failed seek does not
    // first empty or move the buffer.
    EXPECT_EQ(std::string(static_cast<char*>(rest.GetData()), rest.GetDataLen()), "6789");
}

// Runs one trace piece through FormatTrace. The length goes along with the pointer, as libcurl's
// debug callback gets data with no closing zero. ToStdString may depend on the locale, so this is
// for plain ASCII; the tests with other bytes compare the UTF-8 form themselves.
std::string Trace(curl_infotype info, const std::string& text)
{
    return CThreadHelper::FormatTrace(info, text.data(), text.size()).ToStdString();
}

TEST(TraceScrubbing, AuthorizationBasicIsCutAsLogged)
{
    // The cut runs from behind the colon up to the line feed, so the space, the scheme and the
    // carriage return go too and a bare "\n" follows the marker. The blank line that ends the
    // headers is trimmed from the end of the piece.
    EXPECT_EQ(Trace(CURLINFO_HEADER_OUT, "GET /cal.ics HTTP/1.1\r\nAuthorization: Basic dXNlcjpzM2NyZXQ=\r\nHost: example\r\n\r\n"),
              "CURLINFO_HEADER_OUT: GET /cal.ics HTTP/1.1\r\nAuthorization:<REMOVED FROM LOG>\nHost: example");
    // The line that ends the piece loses everything after the header name.
    EXPECT_EQ(Trace(CURLINFO_HEADER_OUT, "GET / HTTP/1.1\r\nAuthorization: Basic dXNlcjpzM2NyZXQ=\r\n"),
              "CURLINFO_HEADER_OUT: GET / HTTP/1.1\r\nAuthorization:");
}

// The prefix is the name of the libcurl constant, and it is put before the text after white space
// at the end has been removed.
TEST(TraceScrubbing, PrefixesByKind)
{
    // Both the spaces and the line feed at the end go.
    EXPECT_EQ(Trace(CURLINFO_TEXT, "Connected  \n"), "CURLINFO_TEXT: Connected");
    EXPECT_EQ(Trace(CURLINFO_HEADER_IN, "HTTP/1.1 200 OK\r\n"), "CURLINFO_HEADER_IN: HTTP/1.1 200 OK");
    EXPECT_EQ(Trace(CURLINFO_DATA_IN, "x"), "CURLINFO_DATA_IN: x");
    EXPECT_EQ(Trace(CURLINFO_DATA_OUT, "y"), "CURLINFO_DATA_OUT: y");
    EXPECT_EQ(Trace(CURLINFO_END, "z"), "CURLINFO_END: z");
    // A kind with no prefix of its own is passed on as bare text.
    EXPECT_EQ(Trace(CURLINFO_SSL_DATA_IN, "tls"), "tls");
}

TEST(TraceScrubbing, EveryByteOfTheServerReachesTheTrace)
{
    // A byte that is not UTF-8 is read as Windows-1252; a sequence past U+10FFFF (which the
    // toolkit would take and then fail to write to the log) the same, byte by byte.
    const struct
    {
        // In the first row E9 becomes U+00E9, in UTF-8 C3 A9. In the second, F4 90 80 80 would
        // stand for U+110000, so each byte is read alone: F4 gives U+00F4, 90 gives U+0090 and
        // each 80 the euro sign. The third row has such bytes inside a secret, where they must not
        // keep the cut from being made.
        const char* bytes;
        const char* logged;   // UTF-8
    } cases[] = {
        {"Server: Caf\xE9\r\n", "CURLINFO_HEADER_IN: Server: Caf\xC3\xA9"},
        {"X-A: \x80 \xF4\x90\x80\x80", "CURLINFO_HEADER_IN: X-A: \xE2\x82\xAC \xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"},
        {"Authorization: Basic \xE9\xE9\r\nHost: h", "CURLINFO_HEADER_IN: Authorization:<REMOVED FROM LOG>\nHost: h"},
    };
    for (const auto& test : cases)
    {
        // The string is built up to the first zero byte, so a row cannot hold one.
        const std::string bytes = test.bytes;
        // The wxString is compared through utf8_str, so that the result does not depend on the
        // locale the tests run in.
        const wxString text = CThreadHelper::FormatTrace(CURLINFO_HEADER_IN, bytes.data(), bytes.size());
        EXPECT_EQ(std::string(text.utf8_str()), test.logged) << test.bytes;
    }
}

// libcurl's own error text as the "Curl error:" lines show it: a host or address a server sent
// is read byte by byte, and a key, a token or a password in it is cut out.
TEST(TraceScrubbing, CurlErrorTextIsReadByteByByteAndScrubbed)
{
    const struct
    {
        // Unlike FormatTrace, CurlErrorText adds no prefix. A password in a URL is cut from the
        // colon behind the user name to the "@", so the colons of "h:1:2" stay; a key is cut up to
        // the "&", so "v=2" stays.
        const char* buffer;
        const char* logged;   // UTF-8
    } cases[] = {
        {"", ""},
        {"Could not resolve host: caf\xE9.example", "Could not resolve host: caf\xC3\xA9.example"},
        {"Failed to convert \xF4\x90\x80\x80 to ACE", "Failed to convert \xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC to ACE"},
        {"Unsupported proxy syntax in 'http://u:SECRET1@h:1:2'", "Unsupported proxy syntax in 'http://u:<REMOVED FROM LOG>@h:1:2'"},
        {"URL 'https://h/cal.ics?key=SECRET1&v=2' rejected", "URL 'https://h/cal.ics?key=<REMOVED FROM LOG>&v=2' rejected"},
    };
    // The input is streamed as the failure message, since the rows have no names.
    for (const auto& test : cases)
        EXPECT_EQ(std::string(CThreadHelper::CurlErrorText(test.buffer).utf8_str()), test.logged) << test.buffer;
    // A null buffer gives the same empty text as an empty one in the first row.
    EXPECT_TRUE(CThreadHelper::CurlErrorText(nullptr).empty());
}

// One row of the scrubbing table. The test wants the secret gone and the text around it still
// there, so a scrubber that threw the whole line away would not pass.
struct ScrubCase
{
    // Becomes the end of the test's name, so it must be unique in the table and made of letters
    // and digits.
    const char* name;
    // Each secret in the text is written as SECRET1. The test counts these and expects as many
    // markers, so a row may hold several but must not use the word for anything else.
    const char* text;
    const char* kept;   // a piece that must survive
};

// The rows mix letter cases, header lines, FTP commands, form fields, JSON with and without spaces
// at the colon, and XML. "grant_type=refresh_token" and "expires_in" must survive, as there the
// name is itself a value or no secret follows. In FtpPassAlone and ClientSecretForm the secret
// ends the text and still leaves a marker, other than for the Authorization header.
const ScrubCase c_ScrubCases[] = {
    {"LowerCaseAuthorization", "authorization: Bearer SECRET1\r\nAccept: */*", "Accept: */*"},
    {"ProxyAuthorization", "Proxy-Authorization: Basic SECRET1\r\nHost: h", "Host: h"},
    {"Cookie", "Cookie: sid=SECRET1; theme=dark\r\nHost: h", "Host: h"},
    {"SetCookie", "HTTP/1.1 200 OK\r\nSet-Cookie: sid=SECRET1; Path=/\r\nDate: x", "Date: x"},
    // libcurl's own words as it keeps a cookie.
    {"CookieKept", "Added cookie sid=\"SECRET1\" for domain h, path /, expire 0", " for domain h, path /"},
    {"CookieReplaced", "Replaced cookie sid=\"SECRET1\" for domain h, path /, expire 0", " for domain h, path /"},
    {"FtpPass", "USER carol\r\nPASS SECRET1\r\nTYPE I", "TYPE I"},
    {"FtpPassAlone", "PASS SECRET1\r\n", "CURLINFO_HEADER_OUT: PASS "},
    {"Passwd", "Email=a@b&Passwd=SECRET1&service=cl", "service=cl"},
    {"AccessTokenQuery", "GET /cal?access_token=SECRET1&x=1 HTTP/1.1", "x=1 HTTP/1.1"},
    {"CodeForm", "grant_type=authorization_code&code=SECRET1&redirect_uri=http", "redirect_uri=http"},
    {"ClientSecretForm", "client_id=id&client_secret=SECRET1", "client_id=id"},
    {"RefreshTokenForm", "refresh_token=SECRET1&grant_type=refresh_token", "grant_type=refresh_token"},
    {"CodeVerifierForm", "code=SECRET1&code_verifier=SECRET1&grant_type=authorization_code", "grant_type=authorization_code"},
    {"JsonCodeVerifier", "{\"code_verifier\": \"SECRET1\"}", "{\"code_verifier\""},
    {"ApiKeyQuery", "GET /calendar/v3/users/me/calendarList?key=SECRET1&pp=0 HTTP/1.1", "pp=0 HTTP/1.1"},
    {"ApiKeyAndSig", "api_key=SECRET1&auth_token=SECRET1&api_sig=SECRET1&frob=SECRET1&v=2", "v=2"},
    {"JsonTokens", "{\"access_token\" : \"SECRET1\", \"expires_in\": 3599, \"refresh_token\":\"SECRET1\"}", "\"expires_in\": 3599"},
    {"JsonToken", "{\"token\": \"SECRET1\"}", "{\"token\""},
    {"XmlToken", "<rsp><auth><token>SECRET1</token><frob>SECRET1</frob></auth></rsp>", "</token>"},
    {"PasswordField", "user=a&password=SECRET1", "user=a"},
};

// The fixture holds nothing; it gives the parameterised test a suite name that the instantiation
// below can refer to.
class TraceScrubCase : public ::testing::TestWithParam<ScrubCase>
{
};

// Counts pieces that do not overlap: "aa" is found once in "aaa". The piece must not be empty,
// because the search moves on by its length and would stay in place.
size_t Occurrences(const std::string& text, const std::string& piece)
{
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        ++count;
    return count;
}

TEST_P(TraceScrubCase, SecretIsRemoved)
{
    // Each row is traced as an outgoing header, whatever it stands for. FtpPassAlone relies on
    // this, as the piece it keeps starts with that prefix.
    const std::string logged = Trace(CURLINFO_HEADER_OUT, GetParam().text);
    EXPECT_EQ(logged.find("SECRET1"), std::string::npos) << logged;
    EXPECT_NE(logged.find(GetParam().kept), std::string::npos) << logged;
    // One marker for each secret: a field whose name ends another's ("secret=" in
    // "client_secret=") does not take the marker for a value.
    EXPECT_EQ(Occurrences(logged, "<REMOVED FROM LOG>"), Occurrences(GetParam().text, "SECRET1")) << logged;
    // This is what a marker looks like when a later rule takes it for a value: a cut up to the
    // first space replaces "<REMOVED" with a whole marker and leaves "<REMOVED FROM LOG> FROM
    // LOG>".
    EXPECT_EQ(logged.find("> FROM LOG>"), std::string::npos) << logged;
}

// The row's name replaces the running number, so a failure shows as
// Cases/TraceScrubCase.SecretIsRemoved/Cookie.
INSTANTIATE_TEST_SUITE_P(Cases, TraceScrubCase, ::testing::ValuesIn(c_ScrubCases),
                         [](const auto& info) { return std::string(info.param.name); });

// RemoveFromString takes the text, the start mark and the end mark. Both marks stay in the result
// and only what lies between them is replaced.
TEST(TraceScrubbing, RemoveFromStringFollowsTheRule)
{
    EXPECT_EQ(CThreadHelper::RemoveFromString("a=1&Passwd=x&b=2", "Passwd=", "&"), "a=1&Passwd=<REMOVED FROM LOG>&b=2");
    // When the end mark is missing, everything behind the start mark is dropped and no marker is
    // written. Nothing of the value can leak this way, but the text after it is lost too.
    EXPECT_EQ(CThreadHelper::RemoveFromString("a=1&Passwd=x", "Passwd=", "&"), "a=1&Passwd=");
    // Without the start mark the text comes back unchanged.
    EXPECT_EQ(CThreadHelper::RemoveFromString("nothing here", "Passwd=", "&"), "nothing here");
    // The search goes on after a replacement, so a field that comes twice is cut twice.
    EXPECT_EQ(CThreadHelper::RemoveFromString("Passwd=a&Passwd=b&", "Passwd=", "&"),
              "Passwd=<REMOVED FROM LOG>&Passwd=<REMOVED FROM LOG>&");
}

// DebugWrite has the signature of libcurl's debug callback, and its last argument is the user
// pointer, here the handler whose name goes before the line.
TEST(TraceScrubbing, DebugWriteLogsVerboseWithTheCalendarName)
{
    CSourceApiRecorder recorder;
    CLogCapture capture(0x1F);
    CTestHandler handler("Cal", "Network Shared Calendar");
    // The string is not const because the callback takes a plain char pointer.
    std::string text = "Authorization: Basic c2VjcmV0\r\nHost: h";
    CThreadHelper::DebugWrite(nullptr, CURLINFO_HEADER_OUT, text.data(), text.size(), &handler);
    // With a null handler the line is still logged and scrubbed, just without "Cal: " in front.
    CThreadHelper::DebugWrite(nullptr, CURLINFO_TEXT, text.data(), text.size(), nullptr);
    const auto lines = recorder.LogLines();
    // An ASSERT and not an EXPECT, since the lines below index the vector and would read past its
    // end if a line were missing.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].level, 8);
    EXPECT_EQ(lines[0].text, "Cal: CURLINFO_HEADER_OUT: Authorization:<REMOVED FROM LOG>\nHost: h");
    EXPECT_EQ(lines[1].level, 8);
    EXPECT_EQ(lines[1].text, "CURLINFO_TEXT: Authorization:<REMOVED FROM LOG>\nHost: h");
}

// A loopback HTTP server that answers one request with the given reply and keeps what it got.
class COneShotServer
{
public:
    // The socket is bound and listening before the constructor returns. A client may therefore
    // connect at once, even if the thread has not reached accept yet; the connection waits in the
    // backlog.
    explicit COneShotServer(std::string reply) : m_Reply(std::move(reply))
    {
        m_Socket = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address leaves the port at 0, which asks the system for a free one.
        // getsockname then tells which it was, so servers of several tests do not collide.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        // If one of the three calls fails, m_Port stays 0, and a test can check for that before it
        // connects.
        if (::bind(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 && ::listen(m_Socket, 1) == 0 &&
            ::getsockname(m_Socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_Port = ntohs(address.sin_port);
        // Started last, because Serve uses the socket and the reply.
        m_Thread = std::thread([this] { Serve(); });
    }
    // Shutting the socket down wakes a thread that still waits in accept because no client came;
    // otherwise the join would hang. The socket is closed after the join, so the thread never
    // works on a descriptor number that has been given out again.
    ~COneShotServer()
    {
        ::shutdown(m_Socket, SHUT_RDWR);
        // Request may have joined the thread already, and joining a second time would throw.
        if (m_Thread.joinable())
            m_Thread.join();
        ::close(m_Socket);
    }
    // Returns 0 if the server could not be set up.
    int Port() const { return m_Port; }
    // The request the server got, once it has answered.
    std::string Request()
    {
        // Waits for Serve to end, so this belongs after the transfer: with no client it would
        // block for good. The join also makes m_Request readable here without a lock, since the
        // server thread has finished writing it.
        if (m_Thread.joinable())
            m_Thread.join();
        return m_Request;
    }

private:
    // Runs on the server thread: one connection, one request read to its end, one reply. The
    // request is read in full because closing a socket with unread bytes can reset the connection
    // and cost the client its reply.
    void Serve()
    {
        const int client = ::accept(m_Socket, nullptr, nullptr);
        // Reached when the destructor shuts the socket down before a client came. The kept request
        // stays empty then.
        if (client < 0)
            return;
        std::string request;
        char buffer[4096];
        // Headers, then the body of the length the request announced.
        while (request.find("\r\n\r\n") == std::string::npos)
        {
            // TCP keeps no message borders: a call can bring part of the headers, or the headers
            // with some of the body. The pieces are therefore collected until the blank line shows
            // up. A result of 0 means the client has closed, a negative one an error.
            const ssize_t n = ::recv(client, buffer, sizeof(buffer), 0);
            if (n <= 0)
                break;
            request.append(buffer, static_cast<size_t>(n));
        }
        // Stays 0 for a request that announces no body, such as a GET, so the second loop does not
        // wait for bytes that never come.
        size_t length = 0;
        // The spelling is matched exactly, as libcurl writes it. The text searched for is 16
        // characters long, which is the offset used below, and stoul stops at the carriage return
        // after the digits.
        const size_t header = request.find("Content-Length: ");
        if (header != std::string::npos)
            length = std::stoul(request.substr(header + 16));
        // The whole request ends behind the blank line plus the body. With the blank line found at
        // 150 and a length of 60, that is 150 + 4 + 60 = 214 bytes; what came along with the
        // headers already counts.
        while (request.size() < request.find("\r\n\r\n") + 4 + length)
        {
            const ssize_t n = ::recv(client, buffer, sizeof(buffer), 0);
            if (n <= 0)
                break;
            request.append(buffer, static_cast<size_t>(n));
        }
        ::send(client, m_Reply.data(), m_Reply.size(), MSG_NOSIGNAL);
        ::close(client);
        // Written once at the very end of the thread; Request reads it after the join.
        m_Request = request;
    }

    std::string m_Reply;
    std::string m_Request;
    int m_Socket = -1;
    // Stays 0 until the socket is bound and listening.
    int m_Port = 0;
    std::thread m_Thread;
};

// A real transfer with secrets in the query, the form, the login, a request cookie, a reply cookie
// and the reply body. All begin with PLANTEDSECRET, so a single search of the log covers them, and
// the last letter tells which one got through.
TEST(TraceScrubbing, TracedTransferLogsNoSecret)
{
    const std::string body = "{\"access_token\":\"PLANTEDSECRET-A\",\"refresh_token\":\"PLANTEDSECRET-R\",\"expires_in\":3600}";
    COneShotServer server("HTTP/1.1 200 OK\r\nSet-Cookie: session=PLANTEDSECRET-S; Path=/\r\nContent-Type: application/json\r\n"
                          "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    // Without a port the transfer could not work, so the test ends here.
    ASSERT_NE(server.Port(), 0);
    CSourceApiRecorder recorder;
    CLogCapture capture(0x1F);
    CTestHandler handler("Cal", "Network Shared Calendar");
    CIdleHelper helper;

    CURL* curl = curl_easy_init();
    // The test sets no debug callback itself. The traced lines it looks for in the log, with the
    // calendar name in front, come from what ConfigureTransfer puts on the handle.
    helper.ConfigureTransfer(curl, &handler);
    const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) +
                            "/token?access_token=PLANTEDSECRET-Q&code=PLANTEDSECRET-C";
    // libcurl does not copy the data given to CURLOPT_POSTFIELDS, so this string has to live until
    // the transfer is over. Setting it also turns the request into a POST.
    const std::string form = "Email=a%40b&Passwd=PLANTEDSECRET-P&client_secret=PLANTEDSECRET-K";
    wxMemoryBuffer reply, headers;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // libcurl turns this into a Basic authorization header, so the secret goes out encoded and
    // needs a check of its own at the end.
    curl_easy_setopt(curl, CURLOPT_USERPWD, "alice:PLANTEDSECRET-U");
    // The list is not copied either: it is freed after the transfer and not right after it has
    // been set.
    curl_slist* extra = curl_slist_append(nullptr, "Cookie: sid=PLANTEDSECRET-O");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, extra);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, form.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CThreadHelper::MemWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &CThreadHelper::MemWrite);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &headers);
    EXPECT_EQ(curl_easy_perform(curl), CURLE_OK);
    curl_slist_free_all(extra);
    curl_easy_cleanup(curl);
    // The caller still gets the token in full; scrubbing touches the log and not the data handed
    // over.
    EXPECT_NE(std::string(static_cast<char*>(reply.GetData()), reply.GetDataLen()).find("PLANTEDSECRET-A"), std::string::npos);

    // Flushed first, so that lines still held back are part of the text searched below.
    capture.Flush();
    const std::string log = capture.All().ToStdString();
    // Shows that the transfer was traced in both directions. Without these lines the search for
    // secrets would pass on an empty log.
    EXPECT_NE(log.find("CURLINFO_HEADER_OUT: POST /token"), std::string::npos) << log;
    EXPECT_NE(log.find("CURLINFO_DATA_IN: "), std::string::npos) << log;
    EXPECT_NE(log.find("Cal: "), std::string::npos);
    EXPECT_EQ(log.find("PLANTEDSECRET"), std::string::npos) << log;
    // Basic credentials travel as base64 of "alice:PLANTEDSECRET-U".
    EXPECT_EQ(log.find("YWxpY2U6"), std::string::npos) << log;
}

// The first half reaches the local file through a redirect, the second asks for it directly. Both
// must end with the same protocol error, so the limit has to cover the first URL as well as later
// ones.
TEST(Transfer, EveryHandleIsSetUpSafely)
{
    // A redirect to another protocol is refused, and the redirect limit holds; both show as
    // errors before any data moves.
    COneShotServer server("HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n");
    CIdleHelper helper;
    CURL* curl = curl_easy_init();
    // A null handler is accepted here: the transfer belongs to no calendar.
    helper.ConfigureTransfer(curl, nullptr);
    const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/";
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // libcurl does not follow redirects unless told to. Without this the 302 itself would be the
    // result and the transfer would end with CURLE_OK.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CThreadHelper::MemWrite);
    // MemWrite takes a null buffer and drops the bytes. Without a write callback of its own
    // libcurl would write to standard output.
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);
    EXPECT_EQ(curl_easy_perform(curl), CURLE_UNSUPPORTED_PROTOCOL);
    curl_easy_cleanup(curl);

    // A new handle, so nothing set for the redirect plays a part in the second half.
    curl = curl_easy_init();
    helper.ConfigureTransfer(curl, nullptr);
    curl_easy_setopt(curl, CURLOPT_URL, "file:///etc/hostname");
    EXPECT_EQ(curl_easy_perform(curl), CURLE_UNSUPPORTED_PROTOCOL);
    curl_easy_cleanup(curl);
}

// Two servers on the same address but with different ports. libcurl ties the login to host and
// port, so the second server counts as another host and must not get it.
TEST(Transfer, CredentialsStayWithTheConfiguredHostAcrossRedirects)
{
    // Built first because its port goes into the Location header of the other server.
    COneShotServer other("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
    COneShotServer configured("HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:" + std::to_string(other.Port()) +
                              "/next\r\nContent-Length: 0\r\n\r\n");
    CIdleHelper helper;
    CURL* curl = curl_easy_init();
    helper.ConfigureTransfer(curl, nullptr);
    const std::string url = "http://127.0.0.1:" + std::to_string(configured.Port()) + "/cal.ics";
    wxMemoryBuffer reply;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_USERPWD, "alice:secret");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CThreadHelper::MemWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    EXPECT_EQ(curl_easy_perform(curl), CURLE_OK);
    curl_easy_cleanup(curl);
    // The body comes from the second server, so the redirect was followed and the missing header
    // below is not due to a request that was never made.
    EXPECT_EQ(std::string(static_cast<char*>(reply.GetData()), reply.GetDataLen()), "ok");
    // Shows that the login was sent where it belongs. Request joins the server thread, which has
    // answered by now, so it does not block.
    EXPECT_NE(configured.Request().find("Authorization: Basic"), std::string::npos);
    const std::string redirected = other.Request();
    EXPECT_NE(redirected.find("GET /next"), std::string::npos);
    // Searches for the header name alone, so a login by another scheme than Basic would be noticed
    // too.
    EXPECT_EQ(redirected.find("Authorization"), std::string::npos) << redirected;
}

// ---- Server clock ---------------------------------------------------------------------------

struct DateCase
{
    const char* name;
    const char* headers;
    // The valid rows all name the same moment, because the test compares them with one fixed time.
    // A new valid row has to use it as well.
    bool valid;
};

// One date form is accepted, in whatever letter case, and only when a line end follows. The two
// older HTTP forms, an unknown month and the year 1970 count as no date.
const DateCase c_DateCases[] = {
    {"Rfc1123", "HTTP/1.1 200 OK\r\nDate: Tue, 15 Nov 1994 08:12:31 GMT\r\nServer: x\r\n\r\n", true},
    {"UpperCase", "HTTP/1.1 200 OK\r\nDATE: TUE, 15 NOV 1994 08:12:31 GMT\r\n", true},
    {"LowerCase", "http/1.1 200 ok\r\ndate: tue, 15 nov 1994 08:12:31 gmt\r\n", true},
    {"MixedCase", "HTTP/1.1 200 OK\r\ndAtE: Tue, 15 nOv 1994 08:12:31 GMT\r\n", true},
    {"NoDate", "HTTP/1.1 200 OK\r\nServer: x\r\n\r\n", false},
    {"Year1970", "HTTP/1.1 200 OK\r\nDate: Thu, 01 Jan 1970 00:00:00 GMT\r\n", false},
    // A stray byte (Latin-1) in another header.
    {"StrayByteElsewhere", "HTTP/1.1 200 OK\r\nServer: Caf\xE9\r\nDate: Tue, 15 Nov 1994 08:12:31 GMT\r\n", true},
    {"Rfc850", "HTTP/1.1 200 OK\r\nDate: Tuesday, 15-Nov-94 08:12:31 GMT\r\n", false},
    {"Asctime", "HTTP/1.1 200 OK\r\nDate: Tue Nov 15 08:12:31 1994\r\n", false},
    {"BadMonth", "HTTP/1.1 200 OK\r\nDate: Tue, 15 Xyz 1994 08:12:31 GMT\r\n", false},
    {"NoLineEnd", "HTTP/1.1 200 OK\r\nDate: Tue, 15 Nov 1994 08:12:31 GMT", false},
};

class ServerTimeCase : public ::testing::TestWithParam<DateCase>
{
};

// GetServerTime gets the raw header block as MemWrite collected it and finds the Date line in it.
TEST_P(ServerTimeCase, ReadsTheDateHeader)
{
    CIdleHelper helper;
    wxMemoryBuffer buffer;
    const std::string headers = GetParam().headers;
    buffer.AppendData(headers.data(), headers.size());
    const icaltimetype time = helper.GetServerTime(buffer);
    // The call adds a zero byte to the caller's buffer, so the block can be read as a C string.
    // The buffer is one byte longer afterwards, which matters to a caller that goes on using its
    // length.
    EXPECT_EQ(buffer.GetDataLen(), headers.size() + 1);
    EXPECT_EQ(static_cast<const char*>(buffer.GetData())[headers.size()], '\0');
    if (GetParam().valid)
    {
        EXPECT_TRUE(icaltime_is_utc(time));
        // 08:12:31 GMT is kept as UTC, hence the closing Z. The string belongs to libical and is
        // not freed here.
        EXPECT_STREQ(icaltime_as_ical_string(time), "19941115T081231Z");
    }
    else
        EXPECT_TRUE(icaltime_is_null_time(time));
}

INSTANTIATE_TEST_SUITE_P(Cases, ServerTimeCase, ::testing::ValuesIn(c_DateCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Error texts ----------------------------------------------------------------------------

struct ErrorCase
{
    // A plain int and not a CURLcode, so that the tables can hold values such as -1 too. When it
    // is not 0 it decides the text: the row {22, 404} gives the text for 22, not "Not Found".
    int curl;
    // Looked at when the libcurl code is 0.
    long status;
    // Chooses between the meanings of a status: 502 is "Bad Gateway" for HTTP and "Command not
    // implemented" for FTP.
    PROTOCOL_TYPE protocol;
    const char* text;
};

// The codes from 1 to 77 apart from 5, 6, 7, 35 and 51, which stand in c_OtherTexts. The FTP
// failures carry PROTOCOL_HTTP as well, since the protocol does not change the text of a libcurl
// code here.
const ErrorCase c_CurlTexts[] = {
    {1, 0, PROTOCOL_HTTP, "Unsupported protocol"},
    {2, 0, PROTOCOL_HTTP, "Initialization failed"},
    {3, 0, PROTOCOL_HTTP, "The URL is malformed"},
    {4, 0, PROTOCOL_HTTP, "The URL is malformed"},
    {8, 0, PROTOCOL_HTTP, "Weird reply from the FTP server"},
    {9, 0, PROTOCOL_HTTP, "A service was denied by the FTP server due to lack of access"},
    {10, 0, PROTOCOL_HTTP, "Incorrect FTP password"},
    {11, 0, PROTOCOL_HTTP, "Weird password reply from the server"},
    {12, 0, PROTOCOL_HTTP, "Weird user reply from the server"},
    {13, 0, PROTOCOL_HTTP, "Weird PASV reply from the server"},
    {14, 0, PROTOCOL_HTTP, "Weird 227 reply from the server"},
    {15, 0, PROTOCOL_HTTP, "Cannot get the FTP host"},
    {16, 0, PROTOCOL_HTTP, "Cannot reconnect to the FTP server"},
    {17, 0, PROTOCOL_HTTP, "Unable to set FTP to binary mode"},
    {18, 0, PROTOCOL_HTTP, "Partial file"},
    {19, 0, PROTOCOL_HTTP, "Unable to retrieve the file"},
    {20, 0, PROTOCOL_HTTP, "FTP write error"},
    {21, 0, PROTOCOL_HTTP, "FTP quote error"},
    {22, 0, PROTOCOL_HTTP, "HTTP returned error"},
    {23, 0, PROTOCOL_HTTP, "Write error"},
    {24, 0, PROTOCOL_HTTP, "Malformed username"},
    {25, 0, PROTOCOL_HTTP, "Failed FTP upload"},
    {26, 0, PROTOCOL_HTTP, "Couldn't open/read from file"},
    {27, 0, PROTOCOL_HTTP, "Out of memory"},
    {28, 0, PROTOCOL_HTTP, "The timeout time was reached"},
    {29, 0, PROTOCOL_HTTP, "TYPE A failed"},
    {30, 0, PROTOCOL_HTTP, "FTP PORT operation failed"},
    {31, 0, PROTOCOL_HTTP, "The REST command failed"},
    {32, 0, PROTOCOL_HTTP, "The SIZE command failed"},
    {33, 0, PROTOCOL_HTTP, "RANGE command didn't work"},
    {34, 0, PROTOCOL_HTTP, "HTTP post error"},
    {36, 0, PROTOCOL_HTTP, "Couldn't resume download"},
    {37, 0, PROTOCOL_HTTP, "Couldn't read the file"},
    {38, 0, PROTOCOL_HTTP, "LDAP bind error"},
    {39, 0, PROTOCOL_HTTP, "LDAP search failed"},
    {40, 0, PROTOCOL_HTTP, "Library not found"},
    {41, 0, PROTOCOL_HTTP, "Function not found"},
    {42, 0, PROTOCOL_HTTP, "Aborted by callback"},
    {43, 0, PROTOCOL_HTTP, "Bad function argument"},
    {44, 0, PROTOCOL_HTTP, "NOT USED"},
    {46, 0, PROTOCOL_HTTP, "NOT USED"},
    {50, 0, PROTOCOL_HTTP, "NOT USED"},
    {45, 0, PROTOCOL_HTTP, "CURLOPT_INTERFACE failed"},
    {47, 0, PROTOCOL_HTTP, "catch endless re-direct loops"},
    {48, 0, PROTOCOL_HTTP, "User specified an unknown option"},
    {49, 0, PROTOCOL_HTTP, "Malformed telnet option"},
    {52, 0, PROTOCOL_HTTP, "When this is a specific error"},
    {53, 0, PROTOCOL_HTTP, "SSL crypto engine not found"},
    {54, 0, PROTOCOL_HTTP, "Can not set SSL crypto engine as default"},
    {55, 0, PROTOCOL_HTTP, "Failed sending network data"},
    {56, 0, PROTOCOL_HTTP, "Failure in receiving network data"},
    {57, 0, PROTOCOL_HTTP, "Share is in use"},
    {58, 0, PROTOCOL_HTTP, "Problem with the local certificate"},
    {59, 0, PROTOCOL_HTTP, "Couldn't use specified cipher"},
    {60, 0, PROTOCOL_HTTP, "Peer's certificate wasn't ok"},
    {61, 0, PROTOCOL_HTTP, "Unrecognized transfer encoding"},
    {62, 0, PROTOCOL_HTTP, "Invalid LDAP URL"},
    {63, 0, PROTOCOL_HTTP, "Maximum file size exceeded"},
    {64, 0, PROTOCOL_HTTP, "Requested FTP SSL level failed"},
    {65, 0, PROTOCOL_HTTP, "Sending the data requires a rewind that failed"},
    {66, 0, PROTOCOL_HTTP, "Failed to initialise ENGINE"},
    {67, 0, PROTOCOL_HTTP, "User: password or similar was not accepted and we failed to login"},
    {68, 0, PROTOCOL_HTTP, "File not found on server"},
    {69, 0, PROTOCOL_HTTP, "Permission problem on server"},
    {70, 0, PROTOCOL_HTTP, "Out of disk space on server"},
    {71, 0, PROTOCOL_HTTP, "Illegal TFTP operation"},
    {72, 0, PROTOCOL_HTTP, "Unknown transfer ID"},
    {73, 0, PROTOCOL_HTTP, "File already exists"},
    {74, 0, PROTOCOL_HTTP, "No such user"},
    {75, 0, PROTOCOL_HTTP, "Conversion failed"},
    {76, 0, PROTOCOL_HTTP, "Caller must register conversion callbacks"},
    {77, 0, PROTOCOL_HTTP, "Could not load CACERT file, missing or wrong format"},
};
// Each status comes twice, as WebDAV shares the HTTP texts. 306 is left out on purpose of the
// count: it has no text and is listed in c_OtherTexts.
const ErrorCase c_HttpTexts[] = {
    {0, 100, PROTOCOL_HTTP, "Continue"},
    {0, 100, PROTOCOL_WEBDAV, "Continue"},
    {0, 101, PROTOCOL_HTTP, "Switching Protocols"},
    {0, 101, PROTOCOL_WEBDAV, "Switching Protocols"},
    {0, 200, PROTOCOL_HTTP, "OK"},
    {0, 200, PROTOCOL_WEBDAV, "OK"},
    {0, 201, PROTOCOL_HTTP, "Created"},
    {0, 201, PROTOCOL_WEBDAV, "Created"},
    {0, 202, PROTOCOL_HTTP, "Accepted"},
    {0, 202, PROTOCOL_WEBDAV, "Accepted"},
    {0, 203, PROTOCOL_HTTP, "Non-Authoritative Information"},
    {0, 203, PROTOCOL_WEBDAV, "Non-Authoritative Information"},
    {0, 204, PROTOCOL_HTTP, "No Content"},
    {0, 204, PROTOCOL_WEBDAV, "No Content"},
    {0, 205, PROTOCOL_HTTP, "Reset Content"},
    {0, 205, PROTOCOL_WEBDAV, "Reset Content"},
    {0, 206, PROTOCOL_HTTP, "Partial Content"},
    {0, 206, PROTOCOL_WEBDAV, "Partial Content"},
    {0, 207, PROTOCOL_HTTP, "Multi-Status"},
    {0, 207, PROTOCOL_WEBDAV, "Multi-Status"},
    {0, 300, PROTOCOL_HTTP, "Multiple Choices"},
    {0, 300, PROTOCOL_WEBDAV, "Multiple Choices"},
    {0, 301, PROTOCOL_HTTP, "Moved Permanently"},
    {0, 301, PROTOCOL_WEBDAV, "Moved Permanently"},
    {0, 302, PROTOCOL_HTTP, "Moved temporarily"},
    {0, 302, PROTOCOL_WEBDAV, "Moved temporarily"},
    {0, 303, PROTOCOL_HTTP, "See Other"},
    {0, 303, PROTOCOL_WEBDAV, "See Other"},
    {0, 304, PROTOCOL_HTTP, "Not Modified"},
    {0, 304, PROTOCOL_WEBDAV, "Not Modified"},
    {0, 305, PROTOCOL_HTTP, "Use Proxy"},
    {0, 305, PROTOCOL_WEBDAV, "Use Proxy"},
    {0, 307, PROTOCOL_HTTP, "Temporary Redirect"},
    {0, 307, PROTOCOL_WEBDAV, "Temporary Redirect"},
    {0, 400, PROTOCOL_HTTP, "Bad Request"},
    {0, 400, PROTOCOL_WEBDAV, "Bad Request"},
    {0, 401, PROTOCOL_HTTP, "Unauthorized"},
    {0, 401, PROTOCOL_WEBDAV, "Unauthorized"},
    {0, 402, PROTOCOL_HTTP, "Payment Required"},
    {0, 402, PROTOCOL_WEBDAV, "Payment Required"},
    {0, 403, PROTOCOL_HTTP, "Forbidden"},
    {0, 403, PROTOCOL_WEBDAV, "Forbidden"},
    {0, 404, PROTOCOL_HTTP, "Not Found"},
    {0, 404, PROTOCOL_WEBDAV, "Not Found"},
    {0, 405, PROTOCOL_HTTP, "Method Not Allowed"},
    {0, 405, PROTOCOL_WEBDAV, "Method Not Allowed"},
    {0, 406, PROTOCOL_HTTP, "Not Acceptable"},
    {0, 406, PROTOCOL_WEBDAV, "Not Acceptable"},
    {0, 407, PROTOCOL_HTTP, "Proxy Authentication Required"},
    {0, 407, PROTOCOL_WEBDAV, "Proxy Authentication Required"},
    {0, 408, PROTOCOL_HTTP, "Request Timeout"},
    {0, 408, PROTOCOL_WEBDAV, "Request Timeout"},
    {0, 409, PROTOCOL_HTTP, "Conflict"},
    {0, 409, PROTOCOL_WEBDAV, "Conflict"},
    {0, 410, PROTOCOL_HTTP, "Gone"},
    {0, 410, PROTOCOL_WEBDAV, "Gone"},
    {0, 411, PROTOCOL_HTTP, "Length Required"},
    {0, 411, PROTOCOL_WEBDAV, "Length Required"},
    {0, 412, PROTOCOL_HTTP, "Precondition Failed"},
    {0, 412, PROTOCOL_WEBDAV, "Precondition Failed"},
    {0, 413, PROTOCOL_HTTP, "Request Entity Too Large"},
    {0, 413, PROTOCOL_WEBDAV, "Request Entity Too Large"},
    {0, 414, PROTOCOL_HTTP, "Request-URI Too Long"},
    {0, 414, PROTOCOL_WEBDAV, "Request-URI Too Long"},
    {0, 415, PROTOCOL_HTTP, "Unsupported Media Type"},
    {0, 415, PROTOCOL_WEBDAV, "Unsupported Media Type"},
    {0, 416, PROTOCOL_HTTP, "Requested Range Not Satisfiable"},
    {0, 416, PROTOCOL_WEBDAV, "Requested Range Not Satisfiable"},
    {0, 417, PROTOCOL_HTTP, "Expectation Failed"},
    {0, 417, PROTOCOL_WEBDAV, "Expectation Failed"},
    {0, 500, PROTOCOL_HTTP, "Internal Server Error"},
    {0, 500, PROTOCOL_WEBDAV, "Internal Server Error"},
    {0, 501, PROTOCOL_HTTP, "Not Implemented"},
    {0, 501, PROTOCOL_WEBDAV, "Not Implemented"},
    {0, 502, PROTOCOL_HTTP, "Bad Gateway"},
    {0, 502, PROTOCOL_WEBDAV, "Bad Gateway"},
    {0, 503, PROTOCOL_HTTP, "Service Unavailable"},
    {0, 503, PROTOCOL_WEBDAV, "Service Unavailable"},
    {0, 504, PROTOCOL_HTTP, "Gateway Timeout"},
    {0, 504, PROTOCOL_WEBDAV, "Gateway Timeout"},
    {0, 505, PROTOCOL_HTTP, "HTTP Version Not Supported"},
    {0, 505, PROTOCOL_WEBDAV, "HTTP Version Not Supported"},
};
// The same numbers as in HTTP can mean something else here: 200 is "Command okay", not "OK". 202
// and 502 share one text.
const ErrorCase c_FtpTexts[] = {
    {0, 110, PROTOCOL_FTP, "Restart marker reply"},
    {0, 120, PROTOCOL_FTP, "Service ready in (n) minutes"},
    {0, 125, PROTOCOL_FTP, "Data connection already open, transfer starting"},
    {0, 150, PROTOCOL_FTP, "File status okay, about to open data connection"},
    {0, 200, PROTOCOL_FTP, "Command okay"},
    {0, 202, PROTOCOL_FTP, "Command not implemented"},
    {0, 502, PROTOCOL_FTP, "Command not implemented"},
    {0, 211, PROTOCOL_FTP, "System status, or system help reply"},
    {0, 212, PROTOCOL_FTP, "Directory status"},
    {0, 213, PROTOCOL_FTP, "File status"},
    {0, 214, PROTOCOL_FTP, "Help message"},
    {0, 215, PROTOCOL_FTP, "NAME system type. (NAME is an official system name from the list in the Assigned Numbers document.)"},
    {0, 220, PROTOCOL_FTP, "Service ready for new user"},
    {0, 221, PROTOCOL_FTP, "Service closing control connection. (Logged out if appropriate.)"},
    {0, 225, PROTOCOL_FTP, "Data connection open, no transfer in progress"},
    {0, 226, PROTOCOL_FTP, "Closing data connection. Requested file action successful (file transfer, abort, etc.)"},
    {0, 227, PROTOCOL_FTP, "Entering Passive Mode"},
    {0, 230, PROTOCOL_FTP, "User logged in, proceed"},
    {0, 250, PROTOCOL_FTP, "Requested file action okay, completed"},
    {0, 331, PROTOCOL_FTP, "User name okay, need password"},
    {0, 332, PROTOCOL_FTP, "Need account for login"},
    {0, 350, PROTOCOL_FTP, "Requested file action pending further information"},
    {0, 421, PROTOCOL_FTP, "Service not available, closing control connection"},
    {0, 425, PROTOCOL_FTP, "Can't open data connection"},
    {0, 426, PROTOCOL_FTP, "Connection closed, transfer aborted"},
    {0, 450, PROTOCOL_FTP, "Requested file action not taken. File unavailable (e.g., file busy)"},
    {0, 451, PROTOCOL_FTP, "Requested action aborted, local error in processing"},
    {0, 452, PROTOCOL_FTP, "Requested action not taken. Insufficient storage space in system"},
    {0, 500, PROTOCOL_FTP, "Syntax error, command unrecognized. This may include errors such as command line too long"},
    {0, 501, PROTOCOL_FTP, "Syntax error in parameters or arguments"},
    {0, 503, PROTOCOL_FTP, "Bad sequence of commands"},
    {0, 504, PROTOCOL_FTP, "Command not implemented for that parameter"},
    {0, 530, PROTOCOL_FTP, "User not logged in"},
    {0, 532, PROTOCOL_FTP, "Need account for storing files"},
    {0, 550, PROTOCOL_FTP, "Requested action not taken. File unavailable (e.g., file not found, no access)"},
    {0, 552, PROTOCOL_FTP, "Requested file action aborted, storage allocation exceeded"},
    {0, 553, PROTOCOL_FTP, "Requested action not taken. Illegal file name"},
};
// The longer texts and the edges: codes just past the known ones such as 78 and 506, gaps such as
// 51 and 306, an HTTP status under FTP, and a known status under an unknown protocol. Where
// nothing fits, the result is "Unknown error" and never an empty text.
const ErrorCase c_OtherTexts[] = {
    {0, 257, PROTOCOL_FTP, "\"PATHNAME\" created"},
    {5, 0, PROTOCOL_HTTP, "Unable to resolve the proxy. Verify that your proxy settings are correct."},
    {6, 0, PROTOCOL_HTTP, "Unable to resolve the host. Make sure that your network is working and that your firewall is not blocking the connection"},
    {7, 0, PROTOCOL_FTP, "Unable to connect to the server. Make sure that your network is working and that your firewall is not blocking the connection"},
    {35, 0, PROTOCOL_HTTP, "Secure connection (SSL) to the server failed. Make sure that your network is working and that your firewall is not blocking the connection"},
    {51, 0, PROTOCOL_HTTP, "Unknown error"},
    {78, 0, PROTOCOL_HTTP, "Unknown error"},
    {-1, 0, PROTOCOL_HTTP, "Unknown error"},
    {0, 404, PROTOCOL_FTP, "Unknown error"},
    {0, 506, PROTOCOL_HTTP, "Unknown error"},
    {0, 306, PROTOCOL_HTTP, "Unknown error"},
    {0, 999, PROTOCOL_FTP, "Unknown error"},
    {0, 200, PROTOCOL_UNKNOWN, "Unknown error"},
    {22, 404, PROTOCOL_HTTP, "HTTP returned error"},
};

TEST(ErrorTexts, EveryCodeHasItsText)
{
    size_t checked = 0;
    // Each row goes through both GetErrorText and GetError, which must agree. The codes are
    // streamed on failure because the rows have no names.
    auto check = [&](const ErrorCase& c) {
        EXPECT_EQ(CThreadHelper::GetErrorText(c.curl, c.status, c.protocol), wxString::FromUTF8(c.text))
            << c.curl << " " << c.status << " " << c.protocol;
        EXPECT_EQ(CThreadHelper::GetError(c.curl, c.status, c.protocol), wxString::FromUTF8(c.text));
        ++checked;
    };
    for (const ErrorCase& c : c_CurlTexts)
        check(c);
    for (const ErrorCase& c : c_HttpTexts)
        check(c);
    for (const ErrorCase& c : c_FtpTexts)
        check(c);
    for (const ErrorCase& c : c_OtherTexts)
        check(c);
    // Guards the tables themselves: 72 libcurl codes, 41 HTTP statuses for two protocols, 37 for
    // FTP and 14 others make 205. Whoever adds or removes a row has to change the sum.
    EXPECT_EQ(checked, 72u + 2 * 41u + 37u + 14u);
}

// Two threads ask for 404 and two for 200 at the same time. If GetError handed out text from one
// shared buffer, a thread would now and then see the other's.
TEST(ErrorTexts, ThreadsGetTheirOwnCopies)
{
    std::vector<std::thread> threads;
    // The threads count mismatches here and the main thread checks the sum once after the joins,
    // which keeps up to 2000 failures from flooding the output.
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i)
            {
                const wxString text = CThreadHelper::GetError(0, t % 2 ? 404 : 200, PROTOCOL_HTTP);
                if (text != (t % 2 ? "Not Found" : "OK"))
                    ++wrong;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

// ---- Offline file names ---------------------------------------------------------------------

struct NameCase
{
    const char* name;
    // In UTF-8, as both strings are read with FromUTF8.
    const char* base;
    // The full name without the folder. ".ics" is added unless the base already ends with it;
    // ".old-Offline" is not taken for an extension.
    const char* file;
};

// Characters that separate paths or are not allowed in file names become "_". Others are escaped
// as in a URL with small hex digits: "[" gives "%5b". An escape such as "%41" stays, while a lone
// "%" becomes "%25". The first "#" stays and the second becomes "%23".
const NameCase c_NameCases[] = {
    {"Plain", "Type-Cal-Offline", "Type-Cal-Offline.ics"},
    {"SpaceStays", "Network Shared Calendar-Work-Offline", "Network Shared Calendar-Work-Offline.ics"},
    {"NonAscii", "Type-\xc3\x84-Offline", "Type-%c3%84-Offline.ics"},
    {"DotOld", "Type-Home.old-Offline", "Type-Home.old-Offline.ics"},
    {"DotNew", "Type-Home.new-Offline", "Type-Home.new-Offline.ics"},
    {"AlreadyIcs", "Network Shared Calendar-Work-Offline-cal.ics", "Network Shared Calendar-Work-Offline-cal.ics"},
    {"PathCharacters", "T-a/b\\c:d*e?f\"g<h>i|j-Offline", "T-a_b_c_d_e_f_g_h_i_j-Offline.ics"},
    {"ParentFolder", "../../etc/x", ".._.._etc_x.ics"},
    {"PerCent", "T-100%-Offline", "T-100%25-Offline.ics"},
    {"Escape", "T-%41-Offline", "T-%41-Offline.ics"},
    {"NumberSigns", "T-#a#b", "T-#a%23b.ics"},
    {"Brackets", "T-[x]{y}", "T-%5bx%5d%7by%7d.ics"},
    {"SubDelimiters", "T-!$&'()+,;=@~_", "T-!$&'()+,;=@~_.ics"},
};

class OfflineNameCase : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(OfflineNameCase, NameInTheFolder)
{
    // The folder is given with a slash at its end and comes back from GetPath without it.
    const wxFileName file = CThreadHelper::CreateOfflineFilePath("/tmp/backup/", wxString::FromUTF8(GetParam().base));
    // For the rows with slashes or ".." in the base this shows that the file stays directly in the
    // folder.
    EXPECT_EQ(file.GetPath(), "/tmp/backup");
    EXPECT_EQ(file.GetFullName(), wxString::FromUTF8(GetParam().file));
}

INSTANTIATE_TEST_SUITE_P(Cases, OfflineNameCase, ::testing::ValuesIn(c_NameCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The last argument of InitOfflineFile says whether the offline copy is kept. The three helpers
// use the same folder and base name and so mean the same file.
TEST(OfflineName, CopyNotKeptIsDeleted)
{
    CSourceApiRecorder recorder;
    const wxString folder = Toskavelin_GetPath(PATH_BACKUP);
    CIdleHelper kept, dropped;
    kept.InitOfflineFile(folder, "Type-Cal-Offline", true);
    // The file must really exist, or the check that it is gone would pass without a deletion.
    ASSERT_TRUE(CTempDir::WriteFile(kept.GetOfflineFile().GetFullPath(), "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"));
    CIdleHelper again;
    // A second start with the copy kept must leave the existing file alone.
    again.InitOfflineFile(folder, "Type-Cal-Offline", true);
    EXPECT_TRUE(kept.GetOfflineFile().FileExists());
    // With false, setting up the name already deletes the copy of an earlier run.
    dropped.InitOfflineFile(folder, "Type-Cal-Offline", false);
    EXPECT_FALSE(kept.GetOfflineFile().FileExists());
}

// ---- Token cache ----------------------------------------------------------------------------

TEST(TokenCache, KeysAndKinds)
{
    // The cache is reached through static calls and outlives a test, so it is emptied before the
    // first look.
    CTokenCache::Clear();
    // A token that was never stored is an empty string, not an error.
    EXPECT_EQ(CTokenCache::GetToken(ACCESS_TOKEN, "a@b", "Google Calendar"), "");
    CTokenCache::SetToken(ACCESS_TOKEN, "a@b", "Google Calendar", "acc1");
    // Same id and type name as the line before, but another kind: the two tokens must not
    // overwrite each other.
    CTokenCache::SetToken(REFRESH_TOKEN, "a@b", "Google Calendar", "ref1");
    EXPECT_EQ(CTokenCache::GetToken(ACCESS_TOKEN, "a@b", "Google Calendar"), "acc1");
    EXPECT_EQ(CTokenCache::GetToken(REFRESH_TOKEN, "a@b", "Google Calendar"), "ref1");
    // The same id under another type name has no token.
    EXPECT_EQ(CTokenCache::GetToken(ACCESS_TOKEN, "a@b", "Google Tasks"), "");
    // The key is the type name and the id run together.
    EXPECT_EQ(CTokenCache::GetToken(ACCESS_TOKEN, "Calendara@b", "Google "), "acc1");
    // Storing again under the same key replaces the token.
    CTokenCache::SetToken(ACCESS_TOKEN, "a@b", "Google Calendar", "acc2");
    EXPECT_EQ(CTokenCache::GetToken(ACCESS_TOKEN, "a@b", "Google Calendar"), "acc2");
    // A kind outside the two known ones finds nothing, and storing under it must do no harm.
    EXPECT_EQ(CTokenCache::GetToken(static_cast<AUTH_TOKEN_TYPE>(7), "a@b", "Google Calendar"), "");
    CTokenCache::SetToken(static_cast<AUTH_TOKEN_TYPE>(7), "a@b", "Google Calendar", "x");
    // Clear empties both kinds, as the two lookups after it check.
    CTokenCache::Clear();
    EXPECT_EQ(CTokenCache::GetToken(ACCESS_TOKEN, "a@b", "Google Calendar"), "");
    EXPECT_EQ(CTokenCache::GetToken(REFRESH_TOKEN, "a@b", "Google Calendar"), "");
}

// Each thread stores under its own id and reads the id of its neighbour, so reads and writes meet
// in the one cache. Thread 3 reads id0, as (3 + 1) % 4 is 0.
TEST(TokenCache, ThreadsShareIt)
{
    CTokenCache::Clear();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 300; ++i)
            {
                // The value read meanwhile depends on timing, so it is ignored; just the state
                // after the joins is checked.
                CTokenCache::SetToken(ACCESS_TOKEN, wxString::Format("id%d", t), "Office365", wxString::Format("tok%d", i));
                (void)CTokenCache::GetToken(ACCESS_TOKEN, wxString::Format("id%d", (t + 1) % 4), "Office365");
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    // Only thread t writes its id, so its last round, number 299, decides the token whatever the
    // order of the threads.
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(CTokenCache::GetToken(ACCESS_TOKEN, wxString::Format("id%d", t), "Office365"), "tok299");
    // Leaves no tokens behind for tests that run later in the same process.
    CTokenCache::Clear();
}
}   // namespace

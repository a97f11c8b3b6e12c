// The shared-file source against servers on loopback: Apache with mod_dav (Basic, Digest and a
// read-only folder), pyftpdlib, and a scripted server for replies a real one will not send.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <utime.h>

#include <gtest/gtest.h>
#include <libical/ical.h>
#include <wx/dir.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/sstream.h>
#include <wx/stopwatch.h>

#include "Gzip.h"
#include "LogCapture.h"
#include "LoopbackHttpServer.h"
#include "NetworkServers.h"
#include "NetworkTestKit.h"
#include "Plugins/Common/Offline.h"
#include "Plugins/NetworkPlugin/NetworkHandler.h"
#include "Plugins/NetworkPlugin/NetworkThread.h"
#include "ScriptedHttpServer.h"
#include "SourceApiRecorder.h"
#include "TempDir.h"
#include "LoopDriver.h"
#include "TestClock.h"
#include "WaitUntil.h"

namespace
{
// Each request's head (request line and headers), in order.
std::vector<std::string> Heads(CScriptedHttpServer& server)
{
    std::vector<std::string> heads;
    for (const auto& request : server.Requests())
        heads.push_back(request.head);
    return heads;
}

std::vector<wxString> AddedIds(CSourceApiRecorder& recorder)
{
    std::vector<wxString> ids;
    for (const auto& added : recorder.AddedComponents())
    {
        icalcomponent* c = icalparser_parse_string(added.ical.c_str());
        ids.push_back(COffline::GetFullID(c));
        icalcomponent_free(c);
    }
    return ids;
}

// Access log lines with each client's random temporary-file tag written as "<tag>".
std::vector<std::string> Untagged(const std::vector<std::string>& lines)
{
    static const std::regex c_Tag("\\.[0-9a-f]{16}\\.(tmp|old)");
    std::vector<std::string> result;
    for (const std::string& line : lines)
        result.push_back(std::regex_replace(line, c_Tag, ".<tag>.$1"));
    return result;
}

// Waits (up to 3 s) until the access log holds a line with the text (tags as "<tag>"); the
// whole log, untagged.
std::vector<std::string> WaitUntagged(const CApacheServer& server, const std::string& text)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (true)
    {
        std::vector<std::string> lines = Untagged(server.Requests());
        if (Has(lines, text) || std::chrono::steady_clock::now() > until)
            return lines;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}   // namespace

// ---- Replies only our scripted server sends -------------------------------------------------

class NetworkFakeServerTest : public ::testing::Test
{
protected:
    std::unique_ptr<CNetworkThread> Thread(const wxString& url, const wxString& user = "", const wxString& password = "")
    {
        return std::make_unique<CNetworkThread>(&m_Handler, Settings(url, user, password, m_Dir.Path()));
    }
    CSourceApiRecorder m_Recorder;
    CTempDir m_Dir;
    CScriptedHttpServer m_Server;
    CNetworkHandler m_Handler{nullptr, "Work", c_Type};
};

TEST_F(NetworkFakeServerTest, RepliesAreReadAsTheirKindAsks)
{
    const std::string calendar = Calendar(Event("one", "One"));
    const std::string moved = "<html><A HREF=\"/x/Cal.ics\">moved</A></html>";
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> replies;
        uint32_t result;
        size_t items;
        const char* logged;    // a log line that must be there ("" for none)
        const char* message;   // part of the one message shown ("" for no message)
    } cases[] = {
        {"redirect in the body",
         {{"/cal.ics", "HTTP/1.1 302 Found\r\nContent-Length: " + std::to_string(moved.size()) + "\r\nConnection: close\r\n\r\n" + moved},
          {"/x/Cal.ics", Ok(calendar)}},
         SOURCE_RESULT_OK, 1, "Redirected to: http://127.0.0.1", ""},
        // A byte that is not UTF-8 is read as Windows-1252: the redirect in the body is found.
        {"redirect in a body that is not UTF-8",
         {{"/cal.ics", "HTTP/1.1 302 Found\r\nContent-Length: " + std::to_string(moved.size() + 1) + "\r\nConnection: close\r\n\r\n\xFF" + moved},
          {"/x/Cal.ics", Ok(calendar)}},
         SOURCE_RESULT_OK, 1, "Redirected to: http://127.0.0.1", ""},
        {"compressed reply", {{"/cal.ics", Ok(Gzip(calendar), "Content-Encoding: GZIP\r\n")}}, SOURCE_RESULT_OK, 1, "", ""},
        {"damaged compressed reply", {{"/cal.ics", Ok("BEGIN:VCALENDAR", "Content-Encoding: gzip\r\n")}},
         SOURCE_RESULT_FAILED, 0, "The compressed reply could not be inflated.", "The file might be corrupted."},
        {"empty body", {{"/cal.ics", Ok("")}}, SOURCE_RESULT_FAILED, 0,
         "The server returned an empty result. Are you sure the url points to a file and not to a folder?",
         "Make sure that the calendar url points to a file and not to a folder."},
        {"not a calendar", {{"/cal.ics", Ok("<html>hello</html>")}}, SOURCE_RESULT_FAILED, 0,
         "Unable to parse the file. Are you sure it's an iCalendar file?", "The file might be corrupted."},
        {"redirect to a local file", {{"/cal.ics", "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n"}},
         SOURCE_RESULT_FAILED, 0, "The redirect to file:///etc/passwd is refused", "Error downloading the data"},
        {"body redirect to ftp",
         {{"/cal.ics", "HTTP/1.1 302 Found\r\nContent-Length: 32\r\nConnection: close\r\n\r\n<a href=\"ftp://127.0.0.1/x.ics\">"}},
         SOURCE_RESULT_FAILED, 0, "The redirect to ftp://127.0.0.1/x.ics is refused", "Error downloading the data"},
        {"missing file of a new calendar", {}, SOURCE_RESULT_OK, 0, "", "Error downloading the data"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Recorder.Clear();
        for (const auto& reply : c.replies)
            m_Server.Script(reply.first, {Raw(reply.second)});
        auto thread = Thread(m_Server.Url("/cal.ics"));
        EXPECT_EQ(thread->Initialize(nullptr, false), c.result);
        (void)thread->ReadItems(nullptr, icaltime_null_time(), false);
        (void)thread->Finalize();
        EXPECT_EQ(m_Recorder.AddedComponents().size(), c.items);
        if (*c.logged)
        {
            EXPECT_TRUE(m_Recorder.Logged(c.logged));
        }
        const auto messages = m_Recorder.Messages();
        ASSERT_EQ(messages.size(), *c.message ? 1u : 0u);
        if (*c.message)
        {
            EXPECT_TRUE(messages[0].text.Contains(c.message)) << messages[0].text;
            EXPECT_TRUE(messages[0].text.Contains("Network Error (Work)!"));
            EXPECT_EQ(messages[0].style, 260);
        }
        m_Server.Script("/cal.ics", {Raw("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n")});
    }
    EXPECT_TRUE(Has(Heads(m_Server), "GET /x/Cal.ics HTTP/1.1"));
}

TEST_F(NetworkFakeServerTest, CredentialsStayWithTheCalendarsOrigin)
{
    CScriptedHttpServer other;
    const std::string calendar = Ok(Calendar(Event("one", "One")));
    other.Script("/cal.ics", {Raw(calendar)});
    m_Server.Script("/same.ics", {Raw(calendar)});
    const std::string otherUrl = other.Url("/cal.ics");
    const std::string body = "<a href=\"" + otherUrl + "\">here</a>";
    struct Case
    {
        const char* name;
        std::string reply;
        CScriptedHttpServer* target;
        const char* path;
        bool credentials;
    } cases[] = {
        {"Location to another port", "HTTP/1.1 302 Found\r\nLocation: " + otherUrl + "\r\nContent-Length: 0\r\n\r\n", &other, "/cal.ics", false},
        {"body link to another port",
         "HTTP/1.1 302 Found\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body, &other,
         "/cal.ics", false},
        {"Location on the same origin", "HTTP/1.1 302 Found\r\nLocation: /same.ics\r\nContent-Length: 0\r\n\r\n", &m_Server,
         "/same.ics", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Recorder.Clear();
        m_Server.Script("/start.ics", {Raw(c.reply)});
        const size_t before = c.target->Requests().size();
        auto thread = Thread(m_Server.Url("/start.ics"), "bob", "Pl4nted");
        EXPECT_EQ(thread->Initialize(nullptr, false), SOURCE_RESULT_OK);
        (void)thread->Finalize();
        const auto requests = Heads(*c.target);
        ASSERT_GT(requests.size(), before);
        const std::string& last = requests.back();
        EXPECT_NE(last.find(std::string("GET ") + c.path), std::string::npos) << last;
        EXPECT_EQ(last.find("Authorization:") != std::string::npos, c.credentials) << last;
    }
    EXPECT_NE(Heads(m_Server).front().find("Authorization: Basic"), std::string::npos);
}

// An unreachable server, a refused password and a refused file reach the user each as their
// own kind of trouble, also when a poll meets them (the application shows a kind once; the
// recorder counts as it does): two polls, one message, with no password in it. A download that
// works ends the trouble.
TEST_F(NetworkFakeServerTest, EachTroubleReachesTheUserOnceWithItsKind)
{
    m_Server.Script("/denied.ics", {Raw("HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")});
    m_Server.Script("/broken.ics", {Raw("HTTP/1.1 500 Oops\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")});
    m_Server.Script("/fine.ics", {Raw(Ok(Calendar(Event("one", "One"))))});
    wxString denied = m_Server.Url("/denied.ics");
    denied.Replace("http://", "http://bob:Pl4nted@");
    struct Case
    {
        wxString url;
        uint32_t result;
        int kind;
        const char* text;   // part of the message ("" for none)
    } cases[] = {
        {wxString::Format("http://127.0.0.1:%d/cal.ics", FreePort()), SOURCE_RESULT_NO_CONNECTION, CALENDAR_PROBLEM_UNREACHABLE,
         "Unable to connect to the server."},
        {denied, SOURCE_RESULT_FAILED, CALENDAR_PROBLEM_SIGN_IN, "401 Unauthorized"},
        {m_Server.Url("/broken.ics"), SOURCE_RESULT_FAILED, CALENDAR_PROBLEM_DOWNLOAD, "500 Internal Server Error"},
        {m_Server.Url("/fine.ics"), SOURCE_RESULT_OK, CALENDAR_PROBLEM_NONE, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        m_Recorder.Clear();
        for (int poll = 0; poll < 2; ++poll)
        {
            auto thread = Thread(c.url, "bob", "Pl4nted");
            EXPECT_EQ(thread->Initialize(nullptr, true), c.result);
            if (c.result != SOURCE_RESULT_NO_CONNECTION)
                (void)thread->Finalize();
        }
        const auto problems = m_Recorder.Problems();
        ASSERT_EQ(problems.size(), 2u);
        for (const auto& problem : problems)
        {
            EXPECT_EQ(problem.calendar, "Work");
            EXPECT_EQ(problem.kind, c.kind);
            EXPECT_EQ(problem.cleared, c.kind == CALENDAR_PROBLEM_NONE ? CALENDAR_PROBLEMS_OF_READING : 0);
        }
        const auto messages = m_Recorder.Messages();
        ASSERT_EQ(messages.size(), *c.text ? 1u : 0u);
        if (*c.text)
        {
            EXPECT_TRUE(messages[0].text.Contains(c.text)) << messages[0].text;
            EXPECT_FALSE(messages[0].text.Contains("Pl4nted")) << messages[0].text;
        }
    }
}

// libcurl's reason for a failed transfer reaches the log with the calendar's name and without
// the password of an address in it: here the proxy's, which libcurl quotes whole when it
// cannot use it. For the download and for the upload.
TEST_F(NetworkFakeServerTest, ATransferErrorIsLoggedForItsCalendarWithoutAPassword)
{
    for (const bool upload : {false, true})
    {
        SCOPED_TRACE(upload ? "upload" : "download");
        m_Recorder.Clear();
        NetworkSettings* settings = Settings(m_Server.Url("/cal.ics"), "", "", m_Dir.Path());
        settings->proxy = "xyz://bob:Pl4nted@127.0.0.1:1";
        CNetworkThread thread(&m_Handler, settings);
        if (upload)
        {
            CItems data({Calendar(Event("one", "One"))});
            EXPECT_FALSE(thread.UploadData(data.array[0]));
        }
        else
        {
            EXPECT_EQ(thread.Initialize(nullptr, false), SOURCE_RESULT_NO_CONNECTION);
        }
        (void)thread.Finalize();
        EXPECT_TRUE(m_Recorder.Logged("Work: Curl error: Unsupported proxy scheme for 'xyz://bob:")) << m_Recorder.LogText();
        for (const auto& line : m_Recorder.LogLines())
            EXPECT_FALSE(line.text.Contains("Pl4nted")) << line.text;
    }
    EXPECT_TRUE(m_Server.Requests().empty());
}

TEST_F(NetworkFakeServerTest, MissingFileOfACalendarThatHadOneIsNeverReplaced)
{
    NetworkSettings* settings = Settings(m_Server.Url("/cal.ics"), "", "", m_Dir.Path());
    settings->lastSync = 1766318400;
    CNetworkThread thread(&m_Handler, settings);
    EXPECT_EQ(thread.Initialize(nullptr, true), SOURCE_RESULT_FAILED);
    CItems items({Event("only", "Only")});
    // The item waits for the file to be back.
    EXPECT_EQ(thread.WriteItems(items.array, nullptr, false), SOURCE_RESULT_NO_CONNECTION);
    (void)thread.Finalize();
    EXPECT_TRUE(m_Recorder.Logged("The file is missing on the server although the calendar had one"));
    ASSERT_EQ(m_Recorder.WrittenReports().size(), 1u);
    EXPECT_FALSE(m_Recorder.WrittenReports()[0].success);
    // The missing file is told, also on a poll.
    ASSERT_EQ(m_Recorder.Messages().size(), 1u);
    EXPECT_TRUE(m_Recorder.Messages()[0].text.Contains("Error downloading the data from the url:"));
    for (const std::string& request : Heads(m_Server))
        EXPECT_EQ(request.find("PUT"), std::string::npos);
}

TEST_F(NetworkFakeServerTest, ItemsAreChangedByFullIdInTheirOwnCalendar)
{
    const std::string master = Event("rec", "Series", "RRULE:FREQ=DAILY;COUNT=5\r\n");
    const std::string exception = Event("rec", "Moved", "RECURRENCE-ID:20260106T100000Z\r\n");
    m_Server.Script("/cal.ics",
                    {Raw(Ok(Calendar(Event("a1", "First")) + Calendar(exception + master + Event("b1", "Old"))))});
    COffline offline(wxFileName(m_Dir.File("offline.ics")));
    auto thread = Thread(m_Server.Url("/cal.ics"));
    ASSERT_EQ(thread->Initialize(&offline, false), SOURCE_RESULT_OK);
    // The merge keeps the override beside its master.
    EXPECT_NE(offline.GetComponent("rec"), nullptr);
    EXPECT_NE(offline.GetComponent("rec-20260106T100000Z"), nullptr);
    ASSERT_EQ(thread->ReadItems(&offline, icaltime_null_time(), false), SOURCE_RESULT_OK);
    EXPECT_EQ(AddedIds(m_Recorder), (std::vector<wxString>{"a1", "rec", "b1", "rec-20260106T100000Z"}));
    EXPECT_TRUE(m_Recorder.Logged("Read 4 VEVENTs and 0 VTODOs from file \"" + m_Server.Url("/cal.ics") + "\""));

    auto zoned = [](const std::string& uid) {
        return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTART;TZID=Europe/Helsinki:20260105T130000\r\nEND:VEVENT\r\n";
    };
    CItems writes({zoned("n1"), Event("B1", "Changed"), Event("rec", "Moved again", "RECURRENCE-ID:20260106T100000Z\r\n"),
                   zoned("n2")});
    ASSERT_EQ(thread->WriteItems(writes.array, nullptr, false), SOURCE_RESULT_OK);
    std::string text = thread->BuildText(thread->GetData());
    const size_t second = text.find("BEGIN:VCALENDAR", 1);
    ASSERT_NE(second, std::string::npos);
    const std::string first = text.substr(0, second), rest = text.substr(second);
    EXPECT_NE(first.find("UID:n1"), std::string::npos);
    EXPECT_EQ(Count(first, "BEGIN:VTIMEZONE"), 1u) << first;
    EXPECT_EQ(Count(rest, "UID:b1"), 0u);
    EXPECT_EQ(Count(rest, "UID:B1"), 1u);
    EXPECT_EQ(Count(rest, "UID:rec"), 2u);
    EXPECT_EQ(Count(rest, "SUMMARY:Series"), 1u);
    EXPECT_EQ(Count(rest, "SUMMARY:Moved again"), 1u);

    // Removing the override leaves the series; removing the series takes every occurrence.
    CItems override({exception});
    ASSERT_EQ(thread->RemoveItems(override.array), SOURCE_RESULT_OK);
    text = thread->BuildText(thread->GetData());
    EXPECT_EQ(Count(text, "UID:rec"), 1u);
    ASSERT_EQ(thread->WriteItems(override.array, nullptr, false), SOURCE_RESULT_OK);
    CItems series({master});
    ASSERT_EQ(thread->RemoveItems(series.array), SOURCE_RESULT_OK);
    EXPECT_EQ(Count(thread->BuildText(thread->GetData()), "UID:rec"), 0u);
}

// ---- Huge, slow and garbage replies from a loopback server of ours --------------------------

long ResidentPeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A reply larger than the download limit stops while it arrives: the memory stays small, the
// user is told, and the offline copy keeps what it had. So does garbage.
TEST(NetworkHostileServerTest, HugeAndGarbageRepliesLeaveTheOfflineCopyAndTheMemoryAlone)
{
    const size_t huge = 600u * 1024 * 1024;
    std::string garbage;
    for (int i = 0; i < 4096; ++i)
        garbage += static_cast<char>((i * 7919) % 256);
    CLoopbackHttpServer server({{"/announced.ics", {200, "BEGIN:VCALENDAR\r\n", huge}},
                                {"/unannounced.ics", {200, "BEGIN:VCALENDAR\r\n", huge, 64 * 1024, 0, false}},
                                {"/garbage.ics", {200, garbage}}});
    struct Case
    {
        const char* path;
        const char* message;
    } cases[] = {
        {"/announced.ics", "is larger than the download limit of 64 MB"},
        {"/unannounced.ics", "is larger than the download limit of 64 MB"},
        {"/garbage.ics", "Unable to parse the file"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        CSourceApiRecorder recorder;
        CTempDir dir;
        const wxString copy = dir.File("copy.ics");
        ASSERT_TRUE(CTempDir::WriteFile(copy, Calendar(Event("kept", "Kept"))));
        const std::string before = CTempDir::ReadFile(copy);
        CNetworkHandler handler(nullptr, "Work", c_Type);
        CNetworkThread thread(&handler, Settings(server.Url(c.path), "", "", dir.Path()));
        {
            COffline offline{wxFileName(copy)};
            EXPECT_EQ(thread.Initialize(&offline, false), SOURCE_RESULT_FAILED);
            (void)thread.Finalize();
            EXPECT_NE(offline.GetComponent("kept"), nullptr);
        }
        EXPECT_EQ(CTempDir::ReadFile(copy), before);
        ASSERT_EQ(recorder.Messages().size(), 1u);
        EXPECT_TRUE(recorder.Messages()[0].text.Contains(c.message)) << recorder.Messages()[0].text;
        EXPECT_TRUE(recorder.AddedComponents().empty());
    }
    // Measured over the whole test: the 600 MB replies never came near the memory.
    EXPECT_LT(ResidentPeakKilobytes(), 200 * 1024);
}

// A server that sends one byte every two seconds holds up neither the other calendars nor the
// quit: the other calendar's pass runs meanwhile, and every transfer stops within about two
// seconds of its quit request.
TEST(NetworkHostileServerTest, SlowAndEndlessRepliesHoldUpNeitherOtherCalendarsNorTheQuit)
{
    CTestClock clock;
    CSourceApiRecorder recorder;
    CTempDir folder;
    CLoopbackHttpServer server({{"/slow.ics", {200, "BEGIN:VCALENDAR\r\n", 1000, 1, 2000}},
                                {"/endless.ics", {200, "BEGIN:VCALENDAR\r\n", SIZE_MAX, 1024, 20}},
                                {"/quick.ics", {200, Calendar(Event("quick", "Quick"))}}});
    wxStringInputStream empty("");
    wxFileConfig config(empty);
    std::vector<std::unique_ptr<CNetworkHandler>> handlers;
    for (const char* name : {"slow", "endless", "quick"})
    {
        const wxString group = wxString(c_Type) + "/" + name + "/";
        config.Write(group + "Url", wxString(server.Url(std::string("/") + name + ".ics")));
        config.Write(group + "Backup", false);
        handlers.push_back(std::make_unique<CNetworkHandler>(&config, name, c_Type));
        handlers.back()->Initialize(nullptr);
        ASSERT_NE(handlers.back()->GetThread(), nullptr);
    }
    CNetworkHandler& quick = *handlers[2];
    auto drive = [&](const std::function<bool()>& done) {
        for (int step = 0; step < 3000 && !done(); ++step)
        {
            clock.AdvanceMillis(1000);
            for (auto& handler : handlers)
                if (handler->GetThread())
                    handler->GetThread()->Wake();
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        return done();
    };
    ASSERT_TRUE(handlers[0]->Read() && handlers[1]->Read());
    ASSERT_TRUE(drive([&] { return server.Answering() == 2; }));
    // Both slow transfers are running; the third calendar reads its file all the same.
    ASSERT_TRUE(quick.Read());
    ASSERT_TRUE(drive([&] { return AddedIds(recorder) == std::vector<wxString>{"quick"}; }));
    // The quick reply's connection closes a moment after its body was read; the slow ones stay.
    (void)WaitUntil([&] { return server.Answering() == 2; });
    EXPECT_EQ(server.Answering(), 2);
    for (const auto& line : recorder.LogLines())
        EXPECT_FALSE(line.text.Contains("suspended")) << line.text;

    for (int which : {1, 0})
    {
        wxStopWatch watch;
        handlers[which]->SetEnabled(false);
        EXPECT_LT(watch.Time(), 2500) << handlers[which]->GetName();
    }
    EXPECT_TRUE(drive([&] { return server.Answering() == 0; }));
    handlers.clear();
}

// ---- Apache and FTP -------------------------------------------------------------------------

class NetworkServerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        c_Folder = new CTempDir;
        // The web server's workers run as another user and must pass through.
        ::chmod(c_Folder->Path().fn_str(), 0755);
        wxFileName::Mkdir(c_Folder->File("apache"), 0755);
        wxFileName::Mkdir(c_Folder->File("ftp"), 0755);
        c_Apache = new CApacheServer(c_Folder->File("apache"));
        c_Ftp = new CFtpServer(c_Folder->File("ftp"), true);
        c_ReadOnlyFtp = new CFtpServer(c_Folder->File("ftp"), false);
        c_Started = c_Apache->Start() && c_Ftp->Start() && c_ReadOnlyFtp->Start();
    }
    static void TearDownTestSuite()
    {
        delete c_ReadOnlyFtp;
        delete c_Ftp;
        delete c_Apache;
        delete c_Folder;
    }
    void SetUp() override { ASSERT_TRUE(c_Started) << "the test servers did not start"; }

    static wxString FtpFile(const wxString& name) { return c_Folder->File("ftp/" + name); }
    // The upload of one pass: the download, the writes and the end of the pass.
    void WritePass(CNetworkThread& thread, const std::vector<std::string>& items, uint32_t init = SOURCE_RESULT_OK)
    {
        ASSERT_EQ(thread.Initialize(nullptr, false), init) << m_Recorder.LogText();
        CItems components(items);
        (void)thread.WriteItems(components.array, nullptr, false);
        (void)thread.Finalize();
    }

    static CTempDir* c_Folder;
    static CApacheServer* c_Apache;
    static CFtpServer* c_Ftp;
    static CFtpServer* c_ReadOnlyFtp;
    static bool c_Started;

    CSourceApiRecorder m_Recorder;
    CTempDir m_Dir;
};
CTempDir* NetworkServerTest::c_Folder = nullptr;
CApacheServer* NetworkServerTest::c_Apache = nullptr;
CFtpServer* NetworkServerTest::c_Ftp = nullptr;
CFtpServer* NetworkServerTest::c_ReadOnlyFtp = nullptr;
bool NetworkServerTest::c_Started = false;

TEST_F(NetworkServerTest, EveryItemIsReadWithExceptionsAfterMastersAndNoPasswordIsLogged)
{
    const std::string zone = "BEGIN:VTIMEZONE\r\nTZID:Test/Zone\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
                             "TZOFFSETFROM:+0100\r\nTZOFFSETTO:+0100\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
    const std::string file = Calendar(zone + Event("rec", "Moved", "RECURRENCE-ID:20260106T100000Z\r\n") +
                                      Event("rec", "Series", "RRULE:FREQ=DAILY;COUNT=5\r\n") +
                                      "BEGIN:VTODO\r\nUID:task\r\nSUMMARY:Task\r\nEND:VTODO\r\n" + Event("plain", "Plain"));
    ASSERT_TRUE(c_Apache->PutFile("read.ics", file));
    ASSERT_TRUE(CTempDir::WriteFile(FtpFile("read.ics"), file));
    const int port = c_Apache->Port();
    const wxString pw = CApacheServer::c_Password;
    struct Case
    {
        const char* name;
        wxString url, user, password;
        NETWORK_AUTH_TYPE auth;
        PROTOCOL_TYPE protocol;
        wxString shown;   // the URL in the log line
    } cases[] = {
        {"basic", c_Apache->Url("dav", "read.ics"), "bob", pw, NETWORK_AUTH_TYPE_BASIC, PROTOCOL_HTTP, c_Apache->Url("dav", "read.ics")},
        {"digest", c_Apache->Url("digest", "read.ics"), "bob", pw, NETWORK_AUTH_TYPE_DIGEST, PROTOCOL_HTTP,
         c_Apache->Url("digest", "read.ics")},
        {"webcal", wxString::Format("webcal://127.0.0.1:%d/dav/read.ics", port), "bob", pw, NETWORK_AUTH_TYPE_BASIC, PROTOCOL_WEBDAV,
         c_Apache->Url("dav", "read.ics")},
        {"credentials in the URL", wxString::Format("http://bob:%s@127.0.0.1:%d/dav/read.ics", pw, port), "", "",
         NETWORK_AUTH_TYPE_BASIC, PROTOCOL_HTTP, c_Apache->Url("dav", "read.ics")},
        {"ftp", c_Ftp->Url("read.ics"), CFtpServer::c_User, CFtpServer::c_Password, NETWORK_AUTH_TYPE_BASIC, PROTOCOL_FTP,
         c_Ftp->Url("read.ics")},
        {"a key in the query", c_Apache->Url("dav", "read.ics") + "?key=SECRET1&v=2", "bob", pw, NETWORK_AUTH_TYPE_BASIC,
         PROTOCOL_HTTP, c_Apache->Url("dav", "read.ics") + "?key=<REMOVED FROM LOG>&v=2"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Recorder.Clear();
        CLogCapture capture(0x1F);
        NetworkSettings* settings = Settings(c.url, c.user, c.password, m_Dir.Path());
        settings->authType = c.auth;
        CNetworkHandler handler(nullptr, "Work", c_Type);
        CNetworkThread reader(&handler, settings);
        EXPECT_EQ(reader.GetProtocolType(), c.protocol);
        ASSERT_EQ(reader.Initialize(nullptr, false), SOURCE_RESULT_OK);
        ASSERT_EQ(reader.ReadItems(nullptr, icaltime_null_time(), false), SOURCE_RESULT_OK);
        (void)reader.Finalize();
        EXPECT_EQ(AddedIds(m_Recorder), (std::vector<wxString>{"rec", "task", "plain", "rec-20260106T100000Z"}));
        EXPECT_EQ(m_Recorder.TimeZones(), (std::vector<wxString>{"Test/Zone"}));
        EXPECT_TRUE(m_Recorder.Logged("Work: Read 3 VEVENTs and 1 VTODOs from file \"" + c.shown + "\""));
        capture.Flush();
        // The trace ran and the credentials it carried were cut out of it.
        EXPECT_TRUE(capture.Contains("<REMOVED FROM LOG>"));
        EXPECT_FALSE(capture.All().Contains(pw));
        EXPECT_FALSE(capture.All().Contains(CFtpServer::c_Password));
        for (const auto& line : m_Recorder.LogLines())
        {
            EXPECT_FALSE(line.text.Contains(pw) || line.text.Contains(CFtpServer::c_Password) ||
                         line.text.Contains("SECRET1"))
                << line.text;
        }
        EXPECT_FALSE(capture.All().Contains("SECRET1"));
    }
    // The digest calendar answered the challenge with Digest, never with the password itself.
    const std::string granted = "GET /digest/read.ics 200 ";
    bool digest = false;
    for (const std::string& line : c_Apache->WaitForRequest(granted))
        digest = digest || (line.find(granted) != std::string::npos && line.find("auth=Digest username=") != std::string::npos);
    EXPECT_TRUE(digest);
}

TEST_F(NetworkServerTest, WriteIsAConditionalUpload)
{
    const int port = c_Apache->Port();
    const std::string old = Calendar(Event("old", "Old"));
    const wxString host = wxString::Format("http://127.0.0.1:%d", port);
    struct Case
    {
        const char* file;
        bool exists, safe, credentialsInUrl;
        std::vector<std::string> requests;   // parts of the access log lines
    } cases[] = {
        {"up1.ics", true, false, false, {"PUT /dav/up1.ics 204 im=\\\"", }},
        {"up2.ics", false, false, false, {"PUT /dav/up2.ics 201 im=- inm=*"}},
        {"up3.ics", true, true, true,
         {"PUT /dav/up3.ics.<tag>.tmp 201 im=- inm=-", "MOVE /dav/up3.ics.<tag>.tmp 204 im=- inm=- if=<" +
                                                            std::string(host.utf8_str()) + "/dav/up3.ics> ([\\\"",
          "dest=" + std::string(host.utf8_str()) + "/dav/up3.ics ow=-"}},
        {"up4.ics", false, true, false,
         {"PUT /dav/up4.ics.<tag>.tmp 201", "MOVE /dav/up4.ics.<tag>.tmp 201 im=- inm=- if=- dest=", "ow=F"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        m_Recorder.Clear();
        if (c.exists)
        {
            ASSERT_TRUE(c_Apache->PutFile(c.file, old));
        }
        const size_t logged = c_Apache->Requests().size();
        const wxString url = c.credentialsInUrl ? wxString::Format("http://bob:%s@127.0.0.1:%d/dav/%s", CApacheServer::c_Password,
                                                                   port, c.file)
                                                : c_Apache->Url("dav", c.file);
        NetworkSettings* settings = Settings(url, c.credentialsInUrl ? "" : "bob", CApacheServer::c_Password, m_Dir.Path());
        settings->safeUpload = c.safe;
        CNetworkHandler handler(nullptr, "Work", c_Type);
        CNetworkThread thread(&handler, settings);
        ASSERT_EQ(thread.Initialize(nullptr, false), SOURCE_RESULT_OK);
        CItems items({Event("new", "New")});
        ASSERT_EQ(thread.WriteItems(items.array, nullptr, false), SOURCE_RESULT_OK);
        const std::string sent = thread.BuildText(thread.GetData());
        (void)thread.Finalize();

        EXPECT_EQ(c_Apache->ReadFile(c.file), sent);
        EXPECT_EQ(Count(sent, "UID:old"), c.exists ? 1u : 0u);
        if (!c.exists)
        {
            EXPECT_NE(sent.find("PRODID:-//Toskavelin/NetworkPlugin V1.13//EN"), std::string::npos);
        }
        wxArrayString left;
        wxDir::GetAllFiles(c_Apache->FilePath(""), &left, wxString(c.file) + ".*", wxDIR_FILES);
        EXPECT_TRUE(left.empty()) << left[0];
        for (const std::string& part : c.requests)
            (void)WaitUntagged(*c_Apache, part);
        const auto all = Untagged(c_Apache->Requests());
        const std::vector<std::string> lines(all.begin() + static_cast<long>(logged), all.end());
        // Apache's workers may write the lines of quick requests out of order.
        for (const std::string& part : c.requests)
            EXPECT_TRUE(Has(lines, part)) << "missing: " << part;
        for (const std::string& line : lines)
            EXPECT_EQ(line.find("bob:"), std::string::npos) << line;
        ASSERT_EQ(m_Recorder.WrittenReports().size(), 1u);
        EXPECT_TRUE(m_Recorder.WrittenReports()[0].success);
        // A file that does not exist yet is reported once, on the read the user asked for.
        EXPECT_EQ(m_Recorder.Messages().size(), c.exists ? 0u : 1u);
    }
}

TEST_F(NetworkServerTest, RefusedSafeUploadSendsNoMoveAndFailsOncePerItem)
{
    const std::string old = Calendar(Event("old", "Old"));
    ASSERT_TRUE(c_Apache->PutFile("forbid.ics", old));
    NetworkSettings* settings = Settings(c_Apache->Url("ro", "forbid.ics"), "", "", m_Dir.Path());
    settings->safeUpload = true;
    CNetworkHandler handler(nullptr, "Work", c_Type);
    CNetworkThread thread(&handler, settings);
    WritePass(thread, {Event("x", "X"), Event("y", "Y"), Event("x", "X again")});

    EXPECT_EQ(c_Apache->ReadFile("forbid.ics"), old);
    EXPECT_TRUE(Has(WaitUntagged(*c_Apache, "PUT /ro/forbid.ics.<tag>.tmp 403"), "PUT /ro/forbid.ics.<tag>.tmp 403"));
    // A move would have been sent before the pass ended; its line would follow soon.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(Has(c_Apache->Requests(), "MOVE /ro/forbid.ics"));
    const auto reports = m_Recorder.WrittenReports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].id, "x");
    EXPECT_EQ(reports[1].id, "y");
    EXPECT_FALSE(reports[0].success);
    EXPECT_FALSE(reports[1].success);
    ASSERT_EQ(m_Recorder.Messages().size(), 1u);
    EXPECT_TRUE(m_Recorder.Messages()[0].text.Contains("Error uploading the data to the url:\n" + c_Apache->Url("ro", "forbid.ics")));
    EXPECT_TRUE(m_Recorder.Messages()[0].text.Contains("403"));
}

// Two calendars on one shared file change it in the same moment: both changes survive.
class NetworkSharedFileTest : public NetworkServerTest, public ::testing::WithParamInterface<int>
{
protected:
    // Puts the file on the server of that kind (0 and 1 Apache, 2 FTP, there a minute old);
    // the URL and the credentials to reach it.
    static bool PlaceFile(int kind, const wxString& file, const std::string& text, wxString& url, wxString& user,
                          wxString& password)
    {
        if (kind != 2)
        {
            url = c_Apache->Url("dav", file);
            user = CApacheServer::c_User;
            password = CApacheServer::c_Password;
            return c_Apache->PutFile(file, text);
        }
        url = c_Ftp->Url(file);
        user = CFtpServer::c_User;
        password = CFtpServer::c_Password;
        const time_t past = ::time(nullptr) - 60;
        utimbuf times{past, past};
        return CTempDir::WriteFile(FtpFile(file), text) && ::utime(FtpFile(file).fn_str(), &times) == 0;
    }
};

TEST_P(NetworkSharedFileTest, TwoClientsBothKeepTheirChanges)
{
    const int kind = GetParam();   // 0 PUT, 1 safe upload, 2 FTP
    const wxString file = wxString::Format("shared%d.ics", kind);
    const std::string start = Calendar(Event("base", "Base"));
    wxString url, user, password;
    ASSERT_TRUE(PlaceFile(kind, file, start, url, user, password));
    CNetworkHandler first(nullptr, "First", c_Type), second(nullptr, "Second", c_Type);
    NetworkSettings* one = Settings(url, user, password, m_Dir.Path());
    NetworkSettings* two = Settings(url, user, password, m_Dir.Path());
    one->safeUpload = two->safeUpload = kind == 1;
    CNetworkThread a(&first, one), b(&second, two);
    ASSERT_EQ(a.Initialize(nullptr, false), SOURCE_RESULT_OK);
    ASSERT_EQ(b.Initialize(nullptr, false), SOURCE_RESULT_OK);
    CItems fromA({Event("from-a", "A")}), fromB({Event("from-b", "B")});
    ASSERT_EQ(a.WriteItems(fromA.array, nullptr, false), SOURCE_RESULT_OK);
    ASSERT_EQ(b.WriteItems(fromB.array, nullptr, false), SOURCE_RESULT_OK);
    (void)a.Finalize();
    (void)b.Finalize();

    const std::string text = kind == 2 ? CTempDir::ReadFile(FtpFile(file)) : c_Apache->ReadFile(file);
    EXPECT_EQ(Count(text, "UID:base"), 1u) << text;
    EXPECT_EQ(Count(text, "UID:from-a"), 1u) << text;
    EXPECT_EQ(Count(text, "UID:from-b"), 1u) << text;
    const auto reports = m_Recorder.WrittenReports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_TRUE(reports[0].success && reports[1].success);
    EXPECT_TRUE(m_Recorder.Logged("Second: The file changed on the server since it was read"));
    EXPECT_EQ(m_Recorder.Reloads(), (std::vector<wxString>{"Second"}));
    if (kind != 2)
    {
        const std::string conflict = std::string(kind == 1 ? "MOVE /dav/" : "PUT /dav/") + std::string(file.utf8_str()) +
                                     (kind == 1 ? ".<tag>.tmp 412" : " 412");
        EXPECT_TRUE(Has(WaitUntagged(*c_Apache, conflict), conflict));
    }
}

INSTANTIATE_TEST_SUITE_P(Uploads, NetworkSharedFileTest, ::testing::Values(0, 1, 2));

// Two instances with their own offline copies add items to one shared file at the same time,
// each pass a whole read-modify-write, as two programs on two computers would: no item of
// either is lost, on the server or in either offline copy, and every upload is reported done.
TEST_P(NetworkSharedFileTest, TwoWritersAtTheSameTimeLoseNothing)
{
    const int kind = GetParam();   // 0 PUT, 1 safe upload, 2 FTP
    const wxString file = wxString::Format("busy%d.ics", kind);
    const std::string start = Calendar(Event("base", "Base"));
    wxString url, user, password;
    ASSERT_TRUE(PlaceFile(kind, file, start, url, user, password));
    // Apache's ETag of a file changed within the last second is weak and makes the next
    // writer wait for it to settle, so the web server gets fewer items.
    const int items = kind == 2 ? 10 : 4;
    struct CWriter
    {
        CWriter(const wxString& name, NetworkSettings* settings, const wxString& copy)
            : handler(nullptr, name, c_Type), thread(&handler, settings), offline(wxFileName(copy))
        {
        }
        CNetworkHandler handler;
        CNetworkThread thread;
        COffline offline;
        // One pass as the sync loop runs it: the download (merged with the offline copy), the
        // changes the merge queued again, the given ones, and the upload.
        void Pass(icalcomponent* item)
        {
            if (item)
                offline.WriteComponent(item);
            if (thread.Initialize(&offline, false) == SOURCE_RESULT_OK)
            {
                while (AsyncOperation* queued = handler.GetOperation(true, false))
                {
                    (void)thread.WriteItems(queued->components, &offline, true);
                    delete queued;
                }
                if (item)
                    (void)thread.WriteItems(CIcalComponentArray{item}, &offline, false);
            }
            (void)thread.Finalize();
        }
    };
    auto makeSettings = [&] {
        NetworkSettings* settings = Settings(url, user, password, m_Dir.Path());
        settings->safeUpload = kind == 1;
        settings->keepOfflineCopy = true;
        return settings;
    };
    CWriter a("First", makeSettings(), m_Dir.File("first.ics")), b("Second", makeSettings(), m_Dir.File("second.ics"));
    auto run = [&](CWriter& writer, const std::string& prefix) {
        for (int i = 0; i < items; ++i)
        {
            CItems item({Event(prefix + std::to_string(i), prefix)});
            writer.Pass(item.array[0]);
        }
    };
    std::thread first([&] { run(a, "a-"); });
    std::thread second([&] { run(b, "b-"); });
    first.join();
    second.join();
    // Changes still waiting in an offline copy (an upload that kept meeting the other's) go
    // with the next pass; one more pass each then takes in what the other wrote.
    for (int round = 0; round < 2; ++round)
    {
        a.Pass(nullptr);
        b.Pass(nullptr);
    }

    const std::string text = kind == 2 ? CTempDir::ReadFile(FtpFile(file)) : c_Apache->ReadFile(file);
    EXPECT_EQ(Count(text, "UID:base"), 1u) << text;
    for (int i = 0; i < items; ++i)
        for (const char* prefix : {"a-", "b-"})
        {
            const std::string uid = prefix + std::to_string(i);
            EXPECT_EQ(Count(text, "UID:" + uid + "\r\n"), 1u) << uid << "\n" << text;
            for (CWriter* writer : {&a, &b})
                EXPECT_NE(writer->offline.GetComponent(wxString(uid)), nullptr) << uid << " " << writer->handler.GetName();
        }
    size_t done = 0;
    for (const auto& report : m_Recorder.WrittenReports())
        done += report.success ? 1 : 0;
    EXPECT_GE(done, 2u * items);
    // No temporary file of either client is left on the server.
    wxArrayString left;
    wxDir::GetAllFiles(kind == 2 ? c_Folder->File("ftp") : c_Apache->FilePath(""), &left, file + ".*", wxDIR_FILES);
    for (const wxString& name : left)
        EXPECT_TRUE(name.EndsWith(".bak")) << name;
}

TEST_F(NetworkServerTest, FtpKeepsTheOldFileAsBakAndARefusedUploadChangesNothing)
{
    const std::string old = Calendar(Event("old", "Old"));
    struct Case
    {
        const char* file;
        bool exists, writable;
    } cases[] = {{"ftp1.ics", true, true}, {"ftp2.ics", true, false}, {"ftp3.ics", false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        m_Recorder.Clear();
        const wxString path = FtpFile(c.file);
        if (c.exists)
        {
            ASSERT_TRUE(CTempDir::WriteFile(path, old));
        }
        CFtpServer* server = c.writable ? c_Ftp : c_ReadOnlyFtp;
        CNetworkHandler handler(nullptr, "Work", c_Type);
        CNetworkThread thread(&handler, Settings(server->Url(c.file), CFtpServer::c_User, CFtpServer::c_Password, m_Dir.Path()));
        WritePass(thread, {Event("new", "New")});

        EXPECT_FALSE(wxFileName::FileExists(path + ".tmp"));
        ASSERT_EQ(m_Recorder.WrittenReports().size(), 1u);
        EXPECT_EQ(m_Recorder.WrittenReports()[0].success, c.writable);
        if (c.writable)
        {
            EXPECT_EQ(Count(CTempDir::ReadFile(path), "UID:new"), 1u);
            EXPECT_EQ(Count(CTempDir::ReadFile(path), "UID:old"), c.exists ? 1u : 0u);
            EXPECT_EQ(wxFileName::FileExists(path + ".bak"), c.exists);
            if (c.exists)
            {
                EXPECT_EQ(CTempDir::ReadFile(path + ".bak"), old);
            }
        }
        else
        {
            EXPECT_EQ(CTempDir::ReadFile(path), old);
            EXPECT_FALSE(wxFileName::FileExists(path + ".bak"));
            ASSERT_EQ(m_Recorder.Messages().size(), 1u);
            EXPECT_TRUE(m_Recorder.Messages()[0].text.Contains("Error uploading the data to the url:\n" + server->Url(c.file)));
        }
    }
}

// ---- The whole source with its thread, while the server goes away and comes back ------------

TEST(NetworkOfflineTest, OfflineCopyShowsTheItemsAndChangesReachTheServerWhenItReturns)
{
    CTestClock clock;
    const long long started = clock.Millis() / 1000;
    CSourceApiRecorder recorder;
    CTempDir folder;
    CApacheServer apache(folder.Path());
    ASSERT_TRUE(apache.PutFile("off.ics", Calendar(Event("e1", "One", "LAST-MODIFIED:20260101T000000Z\r\n") + Event("e2", "Two"))));
    ASSERT_TRUE(apache.Start());

    wxStringInputStream empty("");
    wxFileConfig config(empty);
    const wxString group = "Network Shared Calendar/Work/";
    config.Write(group + "Url", apache.Url("dav", "off.ics"));
    config.Write(group + "Username", wxString(CApacheServer::c_User));
    config.Write(group + "Password", wxString(CApacheServer::c_Password));
    config.Write(group + "KeepOfflineCopy", true);
    config.Write(group + "Backup", false);
    CNetworkHandler handler(&config, "Work", c_Type);
    handler.Initialize(nullptr);
    ASSERT_NE(handler.GetThread(), nullptr);

    auto drive = [&](const std::function<bool()>& done) {
        return DriveLoop(clock, [&] { return handler.GetThread(); }, done, 4000);
    };
    auto statuses = [&] { return TrayStatusCodes(recorder); };

    ASSERT_TRUE(handler.Read());
    ASSERT_TRUE(drive([&] { return AddedIds(recorder).size() == 2 && statuses().size() >= 2; }));

    apache.Stop();
    recorder.Clear();
    ASSERT_TRUE(handler.Read());
    ASSERT_TRUE(drive([&] { return statuses().size() >= 2; }));
    EXPECT_EQ(statuses(), (std::vector<int>{2, 1}));
    EXPECT_EQ(AddedIds(recorder), (std::vector<wxString>{"e1", "e2"}));
    // The user is told once that the server is away, however often the loop tries again.
    ASSERT_EQ(recorder.Messages().size(), 1u);
    EXPECT_TRUE(recorder.Messages()[0].text.Contains("Unable to connect to the server.")) << recorder.Messages()[0].text;

    CItems changes({Event("e3", "Made offline", "LAST-MODIFIED:20261227T000000Z\r\n"),
                    Event("e1", "Changed offline", "LAST-MODIFIED:20261227T000000Z\r\n")});
    ASSERT_TRUE(handler.Write(CIcalComponentArray{changes.array[0]}));
    ASSERT_TRUE(handler.Write(CIcalComponentArray{changes.array[1]}));
    ASSERT_TRUE(drive([&] { return Count(CTempDir::ReadFile(handler.GetOfflineCopy()), "UPLOAD-PENDING") == 2; }));
    EXPECT_TRUE(recorder.WrittenReports().empty());
    EXPECT_EQ(recorder.Messages().size(), 1u);

    ASSERT_TRUE(apache.Start());
    ASSERT_TRUE(drive([&] { return recorder.WrittenReports().size() >= 2; }));
    for (const auto& report : recorder.WrittenReports())
        EXPECT_TRUE(report.success) << report.id;
    // Back in step: the next time the server is away the user hears of it again.
    EXPECT_EQ(recorder.Messages().size(), 1u);
    const auto problems = recorder.Problems();
    EXPECT_TRUE(std::any_of(problems.begin(), problems.end(),
                            [](const CSourceApiRecorder::Problem& p) { return (p.cleared & CALENDAR_PROBLEM_UNREACHABLE) != 0; }));
    const std::string server = apache.ReadFile("off.ics");
    EXPECT_EQ(Count(server, "UID:e1"), 1u) << server;
    EXPECT_EQ(Count(server, "SUMMARY:Changed offline"), 1u) << server;
    EXPECT_EQ(Count(server, "UID:e2"), 1u) << server;
    EXPECT_EQ(Count(server, "UID:e3"), 1u) << server;
    ASSERT_TRUE(drive([&] { return Count(CTempDir::ReadFile(handler.GetOfflineCopy()), "UPLOAD-PENDING") == 0; }));
    const auto settings = recorder.Settings();
    ASSERT_FALSE(settings.empty());
    EXPECT_EQ(settings.back().group, "Network Shared Calendar/Work");
    EXPECT_EQ(settings.back().key, "LastSync");
    long long lastSync = 0;
    ASSERT_TRUE(settings.back().value.ToLongLong(&lastSync));
    EXPECT_GE(lastSync, started);
    EXPECT_LE(lastSync, clock.Millis() / 1000);
    handler.SetEnabled(false);
}

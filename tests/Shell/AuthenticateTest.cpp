// The OAuth redirect receiver on the loopback address: a real CivetWeb server, asked by libcurl
// as the browser would be redirected to it.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/frame.h>
#include <wx/fileconf.h>
#include <wx/fs_arc.h>
#include <wx/sstream.h>

#include "Application/Control/AppContext.h"
#include "Application/Control/ControlWindow.h"
#include "Application/Settings/Config.h"
#include "Application/Shell/Authenticate.h"
#include "Plugins/ToodledoPlugin/ToodledoHandler.h"
#include "LogCapture.h"
#include "ServerProcess.h"
#include "TempDir.h"
#include "TestClock.h"
#include "TestMain.h"

namespace
{
size_t Collect(char* data, size_t size, size_t count, void* out)
{
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

struct Reply
{
    long status = 0;   // 0: no answer (nothing listens)
    std::string body;
};

Reply Get(const std::string& url)
{
    Reply reply;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (curl_easy_perform(curl) == CURLE_OK)
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_easy_cleanup(curl);
    return reply;
}

class CAuthContext : public CAppContext
{
public:
    CConfig* GetConfig() override { return config; }
    wxString GetPath(PATH_TYPE type) override
    {
        return type == PATH_RESOURCES ? wxString(TOSKAVELIN_BIN_DIR "/resources/") : wxString();
    }
    bool LaunchAuthReceiver(wxWindow* window, const wxString& state) override
    {
        return CAuthenticate::LaunchHTTPServer(window, state);
    }
    void LaunchBrowser(const wxString& url) override { opened.push_back(url); }
    void ShowError(wxWindow*, const wxString& title, const wxString&) override { errors.push_back(title); }

    CConfig* config = nullptr;
    std::vector<wxString> opened, errors;
};

// Stands in for the dialog that waits for the code: records the codes of event 2020.
class CCodeWindow : public wxFrame
{
public:
    CCodeWindow() : wxFrame(nullptr, wxID_ANY, "codes")
    {
        Bind(wxEVT_CUSTOM_EVENT, [this](wxCommandEvent& event) {
            if (event.GetId() == CUSTOM_EVENT_AUTH_CODE)
                codes.push_back(event.GetString());
        });
    }
    std::vector<wxString> codes;
};

const char* const c_Code = "Sx9%2FcodeQ7";   // percent-encoded, as a service sends it

class AuthenticateTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!wxFileSystem::HasHandlerForPath("file:/x.zrc#zip:/a"))
            wxFileSystem::AddHandler(new wxArchiveFSHandler);
    }
    void SetUp() override
    {
        wxConfigBase::Set(CConfig::CreateFileConfig(m_Dir.File("furmxrccyz1.ini")));
        m_Config = std::make_unique<CConfig>(false);
        m_Port = FreePort();
        m_Config->HTTPServerPort = m_Port;
        m_Context.config = m_Config.get();
        CAppContext::Install(&m_Context);
        m_Window = new CCodeWindow();
    }
    void TearDown() override
    {
        CAuthenticate::ShutdownHTTPServer();
        PumpEvents(10);
        m_Window->Destroy();
        PumpEvents(10);
        CAppContext::Install(nullptr);
        m_Config.reset();
        delete wxConfigBase::Set(nullptr);
    }
    std::string Url(const std::string& pathAndQuery) const
    {
        return "http://127.0.0.1:" + std::to_string(m_Port) + pathAndQuery;
    }
    // Runs the events until the window has n codes (or a short time has passed).
    void PumpFor(size_t n)
    {
        (void)PumpUntil([&] { return m_Window->codes.size() >= n; });
        PumpEvents(20);
    }

    CTestClock m_Clock;
    CTempDir m_Dir;
    std::unique_ptr<CConfig> m_Config;
    int m_Port = 0;
    CAuthContext m_Context;
    CCodeWindow* m_Window = nullptr;
};

TEST_F(AuthenticateTest, RedirectsToTheLoopbackReceiver)
{
    struct Row
    {
        const char* name;
        std::string request;              // path and query; "STATE" is the launch's state
        long status;                      // 0: no reply
        const char* page;                 // a text the page must hold
        std::vector<wxString> codes;      // of the events 2020
    };
    const std::string code = c_Code;
    const Row rows[] = {
        {"right state", "/?scope=cal&code=" + code + "&state=STATE", 200, "Authentication succeeded!", {c_Code}},
        {"wrong state", "/?code=" + code + "&state=0123", 200, "Authentication failed!", {""}},
        {"missing state", "/?code=" + code, 200, "Authentication failed!", {""}},
        {"declined", "/?error=access_denied&state=STATE", 200, "and give Toskavelin permission", {""}},
        // Any other path gets no reply at all: the connection is closed.
        {"other path", "/favicon.ico?code=" + code + "&state=STATE", 0, "", {}},
    };
    CLogCapture log;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const std::string state = "5e1f0c2b9a";
        ASSERT_TRUE(CAuthenticate::LaunchHTTPServer(m_Window, state));
        std::string request = row.request;
        const size_t at = request.find("STATE");
        if (at != std::string::npos)
            request.replace(at, 5, state);
        const Reply reply = Get(Url(request));
        EXPECT_EQ(row.status, reply.status);
        EXPECT_NE(std::string::npos, reply.body.find(row.page)) << reply.body;
        EXPECT_EQ(std::string::npos, reply.body.find("%TITLE%")) << reply.body;
        PumpFor(row.codes.size());
        EXPECT_EQ(row.codes, m_Window->codes);
        // A code that was taken ends the authorisation: the receiver stops by itself.
        EXPECT_EQ(row.codes == std::vector<wxString>{c_Code}, !CAuthenticate::IsRunning());
        CAuthenticate::ShutdownHTTPServer();
        m_Window->codes.clear();
    }
    log.Flush();
    EXPECT_TRUE(log.Contains("Received request"));
    EXPECT_FALSE(log.Contains("Sx9")) << log.All();
    EXPECT_FALSE(log.Contains("code=")) << log.All();
}

TEST_F(AuthenticateTest, CodeIsTakenOnceAndOnlyWithinFiveMinutes)
{
    const std::string code = c_Code;
    CLogCapture log;
    // A second redirect before the receiver has stopped: refused, no second event.
    ASSERT_TRUE(CAuthenticate::LaunchHTTPServer(m_Window, "abc"));
    EXPECT_NE(std::string::npos, Get(Url("/?code=" + code + "&state=abc")).body.find("succeeded"));
    const Reply second = Get(Url("/?code=other&state=abc"));
    EXPECT_NE(std::string::npos, second.body.find("Authentication failed!")) << second.body;
    PumpFor(2);
    EXPECT_EQ(std::vector<wxString>{c_Code}, m_Window->codes);
    EXPECT_FALSE(CAuthenticate::IsRunning());
    EXPECT_EQ(0, Get(Url("/?code=" + code + "&state=abc")).status) << "nothing listens any more";

    // After five minutes nothing is taken.
    m_Window->codes.clear();
    ASSERT_TRUE(CAuthenticate::LaunchHTTPServer(m_Window, "abc"));
    m_Clock.AdvanceSeconds(CAuthenticate::c_LifetimeSeconds + 1);
    EXPECT_NE(std::string::npos, Get(Url("/?code=" + code + "&state=abc")).body.find("Authentication failed!"));
    PumpFor(1);
    EXPECT_TRUE(m_Window->codes.empty());
    EXPECT_FALSE(CAuthenticate::IsRunning());
    log.Flush();
    EXPECT_FALSE(log.Contains("Sx9")) << log.All();
}

TEST_F(AuthenticateTest, LaunchingTwiceKeepsTheFirstWindowAndTakesTheNewState)
{
    ASSERT_TRUE(CAuthenticate::LaunchHTTPServer(m_Window, "first"));
    CCodeWindow* other = new CCodeWindow();
    CLogCapture log;
    EXPECT_TRUE(CAuthenticate::LaunchHTTPServer(other, "second"));
    log.Flush();
    EXPECT_TRUE(log.Contains("WARNING: HTTP server is already running")) << log.All();
    EXPECT_NE(std::string::npos, Get(Url("/?code=a&state=first")).body.find("failed"));
    EXPECT_NE(std::string::npos, Get(Url("/?code=b&state=second")).body.find("succeeded"));
    PumpFor(2);
    EXPECT_EQ((std::vector<wxString>{"", "b"}), m_Window->codes);
    EXPECT_TRUE(other->codes.empty());
    other->Destroy();
}

TEST_F(AuthenticateTest, PortTakenIsAFailedLaunch)
{
    // A port this test holds from the start: the fixture's free port may be taken by another
    // program between its check and a bind here.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ASSERT_EQ(0, bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
    ASSERT_EQ(0, getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length));
    ASSERT_EQ(0, listen(fd, 1));
    m_Config->HTTPServerPort = ntohs(address.sin_port);
    CLogCapture log;
    EXPECT_FALSE(CAuthenticate::LaunchHTTPServer(m_Window, "s"));
    EXPECT_FALSE(CAuthenticate::IsRunning());
    close(fd);
    log.Flush();
    EXPECT_TRUE(log.Contains("ERROR: Failed to start the HTTP server")) << log.All();
}

// The launcher of the sources: the state it makes goes into the consent URL the browser opens,
// and only a redirect with that state hands over the code.
TEST_F(AuthenticateTest, SourcesLaunchWithTheStateOfThisAuthorisation)
{
    Toskavelin_Authenticate("https://auth.example.com/authorize?client_id=x&state=planted&scope=y", m_Window);
    ASSERT_EQ(1u, m_Context.opened.size());
    EXPECT_TRUE(m_Context.errors.empty());
    const wxString state = Toskavelin_GetAuthState();
    EXPECT_EQ("https://auth.example.com/authorize?client_id=x&state=" + state + "&scope=y", m_Context.opened[0]);
    EXPECT_NE(std::string::npos, Get(Url("/?code=z&state=planted")).body.find("failed"));
    EXPECT_NE(std::string::npos, Get(Url("/?code=z&state=" + state.ToStdString())).body.find("succeeded"));
    PumpFor(2);
    EXPECT_EQ((std::vector<wxString>{"", "z"}), m_Window->codes);
}

// The Toodledo source's authorise page carries the receiver's long state; after a second
// authorisation a redirect with the first one's state is refused and the current one's code
// taken.
TEST_F(AuthenticateTest, ToodledoAuthorisationCarriesTheStateTheReceiverChecks)
{
    wxStringInputStream in("[Toodledo/Chores]\nEmail=ann@example.org\n[Toodledo Auth]\nClientId=own-id\n");
    wxFileConfig settings(in);
    CToodledoHandler handler(&settings, "Chores", "Toodledo");
    EXPECT_FALSE(handler.RunPreSettingsAction(false, m_Window));
    const wxString first = Toskavelin_GetAuthState();
    EXPECT_FALSE(handler.RunPreSettingsAction(true, m_Window));
    const wxString second = Toskavelin_GetAuthState();
    ASSERT_EQ(2u, m_Context.opened.size());
    EXPECT_TRUE(m_Context.errors.empty());
    EXPECT_EQ(32u, second.length());
    EXPECT_NE(first, second);
    EXPECT_EQ(CToodledoHandler::AuthoriseUrl("own-id") + "&state=" + second, m_Context.opened[1]);
    EXPECT_EQ("https://api.toodledo.com/3/account/authorize.php?response_type=code&scope=basic%20tasks%20write"
              "&client_id=own-id&state=" + second, m_Context.opened[1]);
    EXPECT_NE(std::string::npos, Get(Url("/?code=z1&state=" + first.ToStdString())).body.find("failed"));
    EXPECT_NE(std::string::npos, Get(Url("/?code=z2&state=" + second.ToStdString())).body.find("succeeded"));
    PumpFor(2);
    EXPECT_EQ((std::vector<wxString>{"", "z2"}), m_Window->codes);
}
}   // namespace

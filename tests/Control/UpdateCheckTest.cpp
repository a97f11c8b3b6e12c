// The update check at start-up and from the About box, against an https server of the test's
// own whose certificate authority the download trusts.
#include <chrono>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "Application/Control/ControlWindow.h"
#include "Application/Shell/DownloadThread.h"
#include "ControlWindowFixture.h"
#include "LogCapture.h"
#include "LoopbackHttpServer.h"

namespace
{
// Records the question and the browser instead of showing them.
class CUpdateContext : public CTestAppContext
{
public:
    // Returns the preset answer at once, so no modal box holds up the test. With the default
    // answer the caller goes on to open the website, which LaunchBrowser then records.
    int AskQuestion(wxWindow*, const wxString& title, const wxString& message, bool) override
    {
        questions.push_back({title, message});
        return answer;
    }
    void LaunchBrowser(const wxString& url) override { opened.push_back(url); }

    std::vector<Box> questions;
    std::vector<wxString> opened;
    int answer = 5103;   // Yes
};

class UpdateCheckTest : public ControlWindowFixture
{
protected:
    // The base fixture has to come first, because the lines below it use the configuration it sets
    // up. The recording context is installed before a check starts, so questions and opened
    // addresses from the check land in m_Updates.
    void SetUp() override
    {
        ControlWindowFixture::SetUp();
        ShareWith(m_Updates);
        CAppContext::Install(&m_Updates);
        // Waiting before the request would count against the 20 seconds that CheckAtStartup
        // allows.
        m_Config->StartupDelaySecs.GetValue() = 0;
        CDownloadThread::SetLimitsForTests(1, 0);   // a server that stops sending fails in a second
    }
    // The order matters: the window ends its check, then the download threads get up to five
    // seconds to finish, and after that the limits and the certificate file are put back. Both are
    // set through static calls, so they would otherwise carry over into the next test.
    void TearDown() override
    {
        ControlWindowFixture::TearDown();   // the window tells its check to end
        EXPECT_TRUE(CDownloadThread::WaitForAll(5000));
        CDownloadThread::SetLimitsForTests(0, 0);
        CDownloadThread::SetCaFileForTests("");
    }

    // Runs the start-up check against the server and waits for its result.
    void CheckAtStartup(const CLoopbackHttpServer& server, int mode = UPDATE_CHECK_NORMAL)
    {
        // The settings must be written before CheckForUpdates is called. The mode selects the path
        // that is requested, /download/version or /download/beta, and the server setting supplies
        // the address in front of it.
        m_Config->CheckForUpdates.GetValue() = mode;
        m_Config->UpdateServer.GetValue() = server.Url("");
        m_Window->CheckForUpdates();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The result is handled on this thread, so events have to be pumped while waiting; a plain
        // sleep would never see the check end. The deadline turns a check that hangs into a failed
        // expectation instead of a test that never returns.
        while (m_Window->IsCheckingForUpdates() && std::chrono::steady_clock::now() < end)
            PumpEvents(20);
        EXPECT_FALSE(m_Window->IsCheckingForUpdates());
    }

    // Installed by address in SetUp. As a member it still exists while TearDown closes the window
    // and waits for the downloads.
    CUpdateContext m_Updates;
};

struct ReplyCase
{
    const char* name;
    CLoopbackHttpServer::Route route;
    eUpdateCheckResult result;
};

// The rows are tied to the running program's version: 2.24.3 counts as current, 2.24.3.b189 as
// newer and 2.23.9 as older, so they have to move along with that version. Each failing row
// carries 2.25 in its body on purpose. A check that ignored the status, searched a page for a
// number, or used a partial or cut-off reply would report a newer version and be caught.
const ReplyCase kReplies[] = {
    {"newer", {200, "2.25\n"}, UPDATE_RESULT_NEWER},
    {"newer build", {200, "2.24.3.b189"}, UPDATE_RESULT_NEWER},
    {"equal", {200, "2.24.3"}, UPDATE_RESULT_CURRENT},
    {"older", {200, "2.23.9"}, UPDATE_RESULT_CURRENT},
    {"not found", {404, "2.25"}, UPDATE_RESULT_FAILED},
    {"web page", {200, "<!DOCTYPE html>\n<html><body><p>2.25</p></body></html>\n"}, UPDATE_RESULT_FAILED},
    // The version arrives, then the server stops sending before the reply is complete.
    {"time-out", {200, "2.25", 100, 10, 60000}, UPDATE_RESULT_FAILED},
    {"too large", {200, "2.25" + std::string(8192, '0')}, UPDATE_RESULT_FAILED},
};

class UpdateReplies : public UpdateCheckTest, public ::testing::WithParamInterface<ReplyCase>
{
};

TEST_P(UpdateReplies, OnlyANewerVersionAsksAndOnlyAVersionCounts)
{
    const ReplyCase& reply = GetParam();
    CLoopbackHttpServer server({{"/download/version", reply.route}}, true);
    // Without the certificate file every connection would fail, and the rows that expect a failure
    // would pass for the wrong reason.
    ASSERT_FALSE(server.CaFile().empty());
    CDownloadThread::SetCaFileForTests(server.CaFile());
    CLogCapture log;
    CheckAtStartup(server);
    log.Flush();
    EXPECT_EQ(reply.result, m_Window->GetLastUpdateResult()) << reply.name << "\n" << log.All();
    // Comparing the whole list also proves that a failed reply is not followed by a second
    // request.
    EXPECT_EQ(std::vector<std::string>{"GET /download/version HTTP/1.1"}, server.Requests());
    EXPECT_TRUE(m_Updates.informations.empty());   // start-up tells nobody about no news
    if (reply.result == UPDATE_RESULT_NEWER)
    {
        ASSERT_EQ(1u, m_Updates.questions.size());
        EXPECT_EQ("New version found!", m_Updates.questions[0].title);
        // "Version 2.2" is the start shared by the two newer rows, 2.25 and 2.24.3.b189, so one
        // check serves both.
        EXPECT_TRUE(m_Updates.questions[0].message.StartsWith("Version 2.2"));
        EXPECT_TRUE(m_Updates.questions[0].message.EndsWith(" is available.\nDo you want to go to the website now?"));
        // The page opened is the root of the configured server, not a fixed address.
        EXPECT_EQ(std::vector<wxString>{server.Url("/")}, m_Updates.opened);
    }
    else
    {
        EXPECT_TRUE(m_Updates.questions.empty());
        EXPECT_TRUE(m_Updates.opened.empty());
    }
    // Comparing two truth values checks both directions: the line is there for the matching result
    // and absent for the others.
    EXPECT_EQ(reply.result == UPDATE_RESULT_FAILED, log.Contains("Could not check for updates: ")) << log.All();
    EXPECT_EQ(reply.result == UPDATE_RESULT_CURRENT, log.Contains("No new version available.")) << log.All();
}

INSTANTIATE_TEST_SUITE_P(Server, UpdateReplies, ::testing::ValuesIn(kReplies),
                         [](const ::testing::TestParamInfo<ReplyCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // names must be unique. "time-out" becomes "time_out", so a row named
                             // "time out" would clash with it.
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST_F(UpdateCheckTest, AServerTheDownloadCannotTrustIsAFailedCheck)
{
    // The body names a newer version, so a download that skipped the certificate check would give
    // UPDATE_RESULT_NEWER and ask the question.
    CLoopbackHttpServer server({{"/download/version", {200, "2.25"}}}, true);
    CheckAtStartup(server);   // the test authority is not trusted
    EXPECT_EQ(UPDATE_RESULT_FAILED, m_Window->GetLastUpdateResult());
    EXPECT_TRUE(m_Updates.questions.empty());
}

TEST_F(UpdateCheckTest, ARedirectIsFollowedOnlyToAnotherHttpsAddress)
{
    // The plain server would name a newer version: reaching it would be believed.
    CLoopbackHttpServer plain({{"/download/version", {200, "2.25"}}});
    CLoopbackHttpServer::Route toPlain{302, ""};
    toPlain.location = plain.Url("/download/version");
    CLoopbackHttpServer::Route toSecure{302, ""};
    toSecure.location = "/moved";
    // One server covers both cases, and the mode picks between them: the beta path leads to /moved
    // on the same https server, the stable path leads to the plain one.
    CLoopbackHttpServer secure({{"/download/version", toPlain}, {"/download/beta", toSecure}, {"/moved", {200, "2.25"}}},
                               true);
    CDownloadThread::SetCaFileForTests(secure.CaFile());

    CheckAtStartup(secure, UPDATE_CHECK_BETA);
    EXPECT_EQ(UPDATE_RESULT_NEWER, m_Window->GetLastUpdateResult()) << "an https redirect is followed";
    EXPECT_EQ(1u, m_Updates.questions.size());

    // Started after the first check, so the failure line found below comes from the second.
    CLogCapture log;
    CheckAtStartup(secure);
    log.Flush();
    EXPECT_EQ(UPDATE_RESULT_FAILED, m_Window->GetLastUpdateResult());
    EXPECT_TRUE(plain.Requests().empty()) << "the plain http address is never asked";
    // Still the one question from the beta check; the refused redirect added none.
    EXPECT_EQ(1u, m_Updates.questions.size());
    EXPECT_TRUE(log.Contains("Could not check for updates: ")) << log.All();
}

TEST_F(UpdateCheckTest, OffMakesNoRequestAndPlainHttpIsNeverAsked)
{
    // This server is trusted and offers a newer version, so the mode alone accounts for the empty
    // request list.
    CLoopbackHttpServer secure({{"/download/version", {200, "2.25"}}}, true);
    CDownloadThread::SetCaFileForTests(secure.CaFile());
    CheckAtStartup(secure, UPDATE_CHECK_OFF);
    EXPECT_TRUE(secure.Requests().empty());

    CLoopbackHttpServer plain({{"/download/version", {200, "2.25"}}});
    CLogCapture log;
    CheckAtStartup(plain);
    EXPECT_TRUE(plain.Requests().empty());
    log.Flush();
    EXPECT_TRUE(log.Contains("is no https address")) << log.All();
    EXPECT_TRUE(m_Updates.questions.empty());
}

TEST_F(UpdateCheckTest, BetaIsAskedAtStartupAndAForcedCheckAsksTheStableVersion)
{
    // Both paths give the same version, so the request list is what tells which one was asked.
    CLoopbackHttpServer server({{"/download/beta", {200, "2.24.3"}}, {"/download/version", {200, "2.24.3"}}}, true);
    CDownloadThread::SetCaFileForTests(server.CaFile());
    CheckAtStartup(server, UPDATE_CHECK_BETA);
    EXPECT_EQ(UPDATE_RESULT_CURRENT, m_Window->GetLastUpdateResult());
    EXPECT_EQ(std::vector<std::string>{"GET /download/beta HTTP/1.1"}, server.Requests());

    // The About box's check: its own handler, the stable text, and it says what it found.
    wxEvtHandler about;
    int status = -1;
    wxMemoryBuffer reply;
    CDownloadResult* result = nullptr;
    // Setting result is what ends the wait below. The reply is kept in a variable of its own
    // because the comparisons further down run after result->End(), when result is no longer used.
    about.Bind(wxEVT_CUSTOM_EVENT, [&](wxCommandEvent& event) {
        status = event.GetInt();
        result = static_cast<CDownloadResult*>(event.GetClientData());
        reply = result->GetResult();
    });
    // The mode is still UPDATE_CHECK_BETA from the check above, yet the forced check must ask for
    // the stable version.
    ASSERT_NE(nullptr, CControlWindow::StartUpdateCheckThread(&about, true));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!result && std::chrono::steady_clock::now() < end)
        PumpEvents(20);
    ASSERT_NE(nullptr, result);
    result->End();
    EXPECT_EQ("GET /download/version HTTP/1.1", server.Requests().back());
    // With true as the last argument the outcome is announced even when there is no news, unlike
    // at start-up.
    EXPECT_EQ(UPDATE_RESULT_CURRENT, CControlWindow::CompareToskavelinVersion(status, reply, nullptr, true));
    ASSERT_EQ(1u, m_Updates.informations.size());
    EXPECT_EQ("You have the most recent version of Toskavelin.", m_Updates.informations[0].message);
    // The same good reply with status 404 is a failure: the status outweighs the text.
    EXPECT_EQ(UPDATE_RESULT_FAILED, CControlWindow::CompareToskavelinVersion(404, reply, nullptr, true));
    ASSERT_EQ(2u, m_Updates.informations.size());
    EXPECT_EQ("Toskavelin could not check for updates.", m_Updates.informations[1].message);
}
}   // namespace

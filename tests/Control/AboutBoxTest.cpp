// The about box as the menu's and the tray's About open it: its page with the version and the
// licence texts of the package documentation, escaped, and its update check against an https
// server of the test's own.
#include <chrono>
#include <functional>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/html/htmlwin.h>
#include <wx/xrc/xmlres.h>

#include "Application/Dialogs/DialogAbout.h"
#include "Application/Model/Util.h"
#include "Application/Shell/DownloadThread.h"
#include "ControlWindowFixture.h"
#include "LoopbackHttpServer.h"
#include "../Dialogs/DialogTestSupport.h"

namespace
{
// Stands in for the user: a question is recorded and answered at once, so no modal box blocks the
// test.
class CAboutContext : public CTestAppContext
{
public:
    int AskQuestion(wxWindow*, const wxString& title, const wxString& message, bool) override
    {
        questions.push_back({title, message});
        return 5104;   // No
    }
    std::vector<Box> questions;
};

class AboutBoxTest : public ControlWindowFixture
{
protected:
    void SetUp() override
    {
        ControlWindowFixture::SetUp();
        // The static's initialiser runs once per process although SetUp runs before each test, so
        // the resources are loaded a single time. A failed load stays false and stops every test
        // of the fixture.
        static const bool loaded = [] {
            wxXmlResource::Get()->InitAllHandlers();
            return wxXmlResource::Get()->Load(TOSKAVELIN_BIN_DIR "/resources/about.xrs");
        }();
        ASSERT_TRUE(loaded);
        ShareWith(m_About);
        CAppContext::Install(&m_About);
        CDownloadThread::SetLimitsForTests(1, 0);
    }
    void TearDown() override
    {
        // Destroy queues a top-level window for deletion, so the list does not change while the
        // loop walks it. The PumpEvents that follows lets the event loop delete the box.
        for (wxWindow* window : wxTopLevelWindows)
            if (window->GetName() == "About")
                window->Destroy();
        PumpEvents(20);
        // Download threads have to end before the limits and the CA file are put back, or one
        // could still run into the next test.
        EXPECT_TRUE(CDownloadThread::WaitForAll(5000));
        CDownloadThread::SetLimitsForTests(0, 0);
        CDownloadThread::SetCaFileForTests("");
        ControlWindowFixture::TearDown();
    }

    // Sends the menu event straight into the control window's handler, then pumps events and looks
    // the box up by its window name. Null means no window has that name, or it is of another
    // class.
    CDialogAbout* Command(int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        m_Window->GetEventHandler()->ProcessEvent(command);
        PumpEvents(20);
        return wxDynamicCast(wxWindow::FindWindowByName("About"), CDialogAbout);
    }
    // A missing page window gives an empty string, so the caller's Find checks fail instead of a
    // null pointer being used.
    static wxString PageText(CDialogAbout* about)
    {
        auto* page = wxDynamicCast(about->FindWindow(1000), wxHtmlWindow);
        return page ? page->ToText() : wxString();
    }
    // Events are pumped while waiting, so the box can go on handling them during the check. After
    // 20 seconds the loop gives up, and false then means the check was still running.
    bool WaitWhileChecking(CDialogAbout* about)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (about->IsChecking() && std::chrono::steady_clock::now() < end)
            PumpEvents(20);
        return !about->IsChecking();
    }

    CDialogTestContext m_Skin;
    CAboutContext m_About;
};

TEST_F(AboutBoxTest, MenuAndTrayOpenOneBoxWithVersionAndLicences)
{
    CDialogAbout* first = Command(104);
    ASSERT_NE(nullptr, first);
    EXPECT_TRUE(first->IsShown());
    EXPECT_EQ(first, Command(5014)) << "the open box is raised";
    int count = 0;
    for (wxWindow* window : wxTopLevelWindows)
        count += window->GetName() == "About";
    EXPECT_EQ(1, count);
    EXPECT_EQ(nullptr, first->GetParent());
    EXPECT_TRUE(first->GetTitle().StartsWith("About .:. "));
    const wxString text = PageText(first);
    EXPECT_NE(wxNOT_FOUND, text.Find(wxString::Format("Version 2.24.3 (b188)%s", CUtil::Is64Bit() ? " 64 bit" : " 32 bit")))
        << text.Left(400);
    // zlib's own notice, read from the package documentation of the system.
    EXPECT_NE(wxNOT_FOUND, text.Find("Jean-loup Gailly")) << text.Left(400);
    EXPECT_NE(wxNOT_FOUND, text.Find("Copyrights"));
    SaveShot(first, CWindowBase::IsDarkMode() ? "about-dark" : "about-light");
}

TEST_F(AboutBoxTest, LicenceTextsAreEscapedAndAMissingOneIsNamed)
{
    const wxString root = m_Dir.Path() + "/doc";
    ASSERT_TRUE(wxFileName::Mkdir(root + "/zlib1g", 0700, wxPATH_MKDIR_FULL));
    // The file holds live markup on purpose: angle brackets, quotes and the ampersand must come
    // out as entities, so that the page gains neither a link nor a script.
    ASSERT_TRUE(CTempDir::WriteFile(root + "/zlib1g/copyright",
                                    "Copyright <a href=\"file:///etc/passwd\">x</a> & <script>run()</script>\n"));
    const wxString page = CDialogAbout::LicenceTexts(root);
    EXPECT_NE(wxNOT_FOUND, page.Find("&lt;a href=&quot;file:///etc/passwd&quot;&gt;x&lt;/a&gt; &amp; &lt;script&gt;"));
    EXPECT_EQ(wxNOT_FOUND, page.Find("<script")) << page;
    EXPECT_EQ(wxNOT_FOUND, page.Find("<a ")) << page;
    EXPECT_NE(wxNOT_FOUND, page.Find("The licence text is in " + root + "/libical3/copyright, which is not installed."));
    // The page's colours follow the desktop theme.
    EXPECT_TRUE(CDialogAbout::BuildPage(true, root).StartsWith("<html><body bgcolor=\"#222222\" text=\"#FFFFFF\""));
    EXPECT_TRUE(CDialogAbout::BuildPage(false, root).StartsWith("<html><body bgcolor=\"#FFFFFF\""));
}

// One server reply and the box it must lead to. An empty title means that kind of box must not
// appear: for 2.25 the test expects one question and no information. The pointers are
// dereferenced, so they must not be null.
struct CheckCase
{
    const char* reply;
    const char* asked;   // the question's title, or empty
    const char* told;    // the information's title, or empty
};

TEST_F(AboutBoxTest, TheUpdateButtonChecksAndShowsTheResult)
{
    // 2.25 is above the program's 2.24.3, the second reply equals it, and the third is no bare
    // version number. The first two rows have to move with the program's version.
    const CheckCase cases[] = {
        {"2.25", "New version found!", ""},
        {"2.24.3", "", "No updates available."},
        {"<html>2.25</html>", "", "Update check"},
    };
    for (const CheckCase& check : cases)
    {
        CLoopbackHttpServer server({{"/download/version", {200, check.reply}}}, true);
        CDownloadThread::SetCaFileForTests(server.CaFile());
        m_Config->CheckForUpdates.GetValue() = UPDATE_CHECK_OFF;   // the button checks anyway
        m_Config->UpdateServer.GetValue() = server.Url("");
        m_About.questions.clear();
        m_About.informations.clear();
        // Nothing closes the box between the cases, so later rounds press the button of the box
        // opened in the first one, which must be usable again by then.
        CDialogAbout* about = Command(104);
        ASSERT_NE(nullptr, about);
        auto* button = wxDynamicCast(about->FindWindow(1001), wxButton);
        ASSERT_NE(nullptr, button);
        wxCommandEvent press(wxEVT_BUTTON, 1001);
        button->GetEventHandler()->ProcessEvent(press);
        EXPECT_FALSE(button->IsEnabled()) << check.reply;
        EXPECT_EQ("Please wait...", button->GetLabel());
        ASSERT_TRUE(WaitWhileChecking(about)) << check.reply;
        EXPECT_TRUE(button->IsEnabled());
        EXPECT_EQ("Check for update", button->GetLabel());
        // Each case has a server of its own, so the list holds this press's request and no earlier
        // one.
        EXPECT_EQ(std::vector<std::string>{"GET /download/version HTTP/1.1"}, server.Requests());
        ASSERT_EQ(*check.asked ? 1u : 0u, m_About.questions.size()) << check.reply;
        if (*check.asked)
        {
            EXPECT_EQ(check.asked, m_About.questions[0].title);
        }
        ASSERT_EQ(*check.told ? 1u : 0u, m_About.informations.size()) << check.reply;
        if (*check.told)
        {
            EXPECT_EQ(check.told, m_About.informations[0].title);
        }
    }
}

TEST_F(AboutBoxTest, ClosingDuringACheckShowsNoResult)
{
    CLoopbackHttpServer server({{"/download/version", {200, "2.25", 100, 10, 60000}}}, true);
    CDownloadThread::SetCaFileForTests(server.CaFile());
    m_Config->UpdateServer.GetValue() = server.Url("");
    CDialogAbout* about = Command(104);
    ASSERT_NE(nullptr, about);
    wxCommandEvent press(wxEVT_BUTTON, 1001);
    about->FindWindow(1001)->GetEventHandler()->ProcessEvent(press);
    ASSERT_TRUE(about->IsChecking());
    about->Close();
    PumpEvents(50);
    EXPECT_EQ(nullptr, wxWindow::FindWindowByName("About"));
    // The thread must have ended before the second pump, so that whatever it posted is delivered
    // by then; otherwise a late result could slip past the two checks below.
    EXPECT_TRUE(CDownloadThread::WaitForAll(5000));
    PumpEvents(50);
    EXPECT_TRUE(m_About.questions.empty());
    EXPECT_TRUE(m_About.informations.empty());
}
}   // namespace

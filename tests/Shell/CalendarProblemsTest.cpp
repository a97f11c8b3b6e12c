// A calendar's trouble in the application object started in this process: a shared calendar on
// a real Apache whose folder refuses uploads and a local calendar whose file cannot be written
// (its working copy's name is taken by a folder) each get quick adds. The user sees exactly one
// message per calendar however often the trouble comes back, none of them with the password of
// the shared calendar's URL, and the local quick add stays queued until its write works.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <libical/ical.h>
#include <wx/filename.h>

#include "Application/Control/ControlWindow.h"
#include "Application/Core/Clock.h"
#include "Application/Dialogs/DialogMessage.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Shell/Toskavelin.h"
#include "NetworkServers.h"
#include "Plugins/NetworkPlugin/NetworkHandler.h"
#include "Plugins/NetworkPlugin/NetworkThread.h"
#include "Plugins/iCalendarPlugin/iCalendarHandler.h"
#include "Plugins/iCalendarPlugin/iCalendarThread.h"
#include "StartedApplication.h"
#include "TempDir.h"
#include "TestClock.h"
#include "TestMain.h"

namespace
{
const char* const c_Calendar = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n"
                               "BEGIN:VEVENT\r\nUID:seed\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260105T100000Z\r\n"
                               "SUMMARY:Seed\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";

class CalendarProblemsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each quick add names its calendar and its UID: "<calendar> <uid>".
        CControlWindow::c_ParseQuickAdd = [](const wxString& text, wxArrayString& calendars) {
            calendars.Add(text.BeforeFirst(' '));
            const std::string event = "BEGIN:VEVENT\r\nUID:" + text.AfterFirst(' ').ToStdString() +
                                      "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260106T100000Z\r\nSUMMARY:Quick\r\nEND:VEVENT\r\n";
            return icalparser_parse_string(event.c_str());
        };
    }
    void TearDown() override
    {
        m_App.Stop();
        CControlWindow::c_ParseQuickAdd = nullptr;
    }

    bool Start(const wxString& sharedUrl)
    {
        std::string settings = "[GlobalSettings]\nFirstRun=0\nStartupDelaySecs=0\n"
                               "[Calendars]\nCount=2\n"
                               "[Calendars/Calendar1]\nName=Home\nPlugin=iCalendar Format\n"
                               "[Calendars/Calendar2]\nName=Shared\nPlugin=Network Shared Calendar\n"
                               "[iCalendar Format/Home]\nFilename=" + HomeFile().ToStdString() + "\n"
                               "[Network Shared Calendar/Shared]\nUrl=" + sharedUrl.ToStdString() + "\nBackup=0\n"
                               "[ActiveSkins]\nCount=1\n[ActiveSkins/Window1]\nSkin=Zorerararid\nName=Calendar\n";
        return CTempDir::WriteFile(HomeFile(), c_Calendar) && CTempDir::WriteFile(m_Config.File("furmxrccyz1.ini"), settings) &&
               m_App.Start(m_Config.Path());
    }

    wxString HomeFile() const { return m_Config.File("home.ics"); }

    // Quick adds as the user types them ("Home home-q1").
    void QuickAdd(const wxString& text)
    {
        auto* event = new wxCommandEvent(wxEVT_CUSTOM_EVENT, CUSTOM_EVENT_ADD);
        event->SetString(text);
        wxQueueEvent(m_App->GetControlWindow(), event);
    }

    // Runs the toolkit and moves the program's clock on, waking both sync threads, until the
    // condition holds; false after about 40 s of the program's time.
    bool Drive(const std::function<bool()>& done)
    {
        CCalendarManager* store = m_App->GetCalendarManager();
        for (int step = 0; step < 400; ++step)
        {
            if (done())
                return true;
            PumpEvents(20);
            m_Clock.AdvanceMillis(250);
            if (auto* home = dynamic_cast<CiCalendarHandler*>(store->FindHandler("Home")))
                if (home->GetThread())
                    home->GetThread()->Wake();
            if (auto* shared = dynamic_cast<CNetworkHandler*>(store->FindHandler("Shared")))
                if (shared->GetThread())
                    shared->GetThread()->Wake();
        }
        return done();
    }

    size_t ShownWith(const wxString& text) const
    {
        size_t count = 0;
        for (const wxString& shown : m_Shown.texts)
            count += shown.Contains(text);
        return count;
    }

    int Reports() const { return m_App->GetControlWindow()->GetHandledCount(CUSTOM_EVENT_PROBLEM); }

    CTestClock m_Clock{CClock::NowMillis()};
    CTestHome m_Home;
    CTempDir m_Config;
    CStartedApplication m_App;
    CShownBoxes m_Shown;
};

TEST_F(CalendarProblemsTest, FailedUploadAndFailedWriteAreEachShownOnce)
{
    CTempDir served;
    CApacheServer apache(served.Path());
    ASSERT_TRUE(apache.Start());
    ASSERT_TRUE(apache.PutFile("shared.ics", c_Calendar));
    wxString url = apache.Url("ro", "shared.ics");
    url.Replace("http://", wxString("http://") + CApacheServer::c_User + ":" + CApacheServer::c_Password + "@");
    // A folder where the working copy of the local file should go: no write can work.
    ASSERT_TRUE(wxFileName::Mkdir(HomeFile() + "-bak"));
    ASSERT_TRUE(Start(url));
    CCalendarManager* store = m_App->GetCalendarManager();
    ASSERT_TRUE(Drive([&] { return store->GetComponent("seed") != nullptr; }));
    ASSERT_TRUE(m_Shown.texts.empty()) << m_Shown.texts[0];

    // Two troubles of each calendar, one after the other.
    for (const char* uid : {"q1", "q2"})
    {
        const int before = Reports();
        QuickAdd(wxString("Shared shared-") + uid);
        QuickAdd(wxString("Home home-") + uid);
        ASSERT_TRUE(Drive([&] { return Reports() >= before + 2; })) << uid;
    }
    EXPECT_EQ(ShownWith("Network Error (Shared)!\nError uploading the data to the url:"), 1u);
    EXPECT_EQ(ShownWith("Write error!\nUnable to make a temporary copy of the file"), 1u);
    EXPECT_EQ(m_Shown.texts.size(), 2u);
    for (const wxString& shown : m_Shown.texts)
        EXPECT_FALSE(shown.Contains(CApacheServer::c_Password)) << shown;
    EXPECT_EQ(CTempDir::ReadFile(HomeFile()).find("UID:home-q1"), std::string::npos);

    // The disk takes the file again: the quick adds kept in the queue reach it.
    ASSERT_TRUE(wxFileName::Rmdir(HomeFile() + "-bak"));
    ASSERT_TRUE(Drive([&] {
        const std::string text = CTempDir::ReadFile(HomeFile());
        return text.find("UID:home-q1") != std::string::npos && text.find("UID:home-q2") != std::string::npos;
    }));
    EXPECT_EQ(m_Shown.texts.size(), 2u);
}
}   // namespace

// An event dragged to another day in a month calendar over a local calendar file: the file is
// rewritten with the event's new dates, the rest of it kept.
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/config.h>
#include <wx/fileconf.h>

#include "Application/Control/AppContext.h"
#include "CalendarFixture.h"
#include "TempDir.h"
#include "Plugins/iCalendarPlugin/iCalendarHandler.h"

namespace
{
// Drags an event in a month calendar and checks that the change reaches the calendar file on disk.
// The fixture registers the iCalendar handler and installs a configuration in a temporary
// directory, where the test enters the calendar's file name before the handler is created. The
// same items go into the file and the store, the mouse events move one of them, and the file is
// then polled until the calendar's thread has rewritten it.
class MonthCalendarFile : public CalendarFixture
{
protected:
    MonthCalendarFile()
    {
        m_Table.RegisterHandlerConstructor("iCalendar Format", &CiCalendarHandler::Create);
        m_Config = new wxFileConfig("", "", m_Dir.File("settings.ini"), "", wxCONFIG_USE_LOCAL_FILE);
        m_Previous = wxConfigBase::Set(m_Config);
    }
    ~MonthCalendarFile() override
    {
        // Order matters: the window goes first, then the store with its thread, and only then is
        // the configuration replaced and deleted, when neither can use it any more.
        m_Window.reset();
        m_Store.Clear("", true);   // stops the calendar's thread
        wxConfigBase::Set(m_Previous);
        delete m_Config;
    }

    // Outlives the destructor's body, so the directory is still there when the thread stops and
    // the configuration is deleted.
    CTempDir m_Dir;
    CStoreAppContext m_App{m_Windows.m_Config, m_Store};
    wxFileConfig* m_Config = nullptr;
    wxConfigBase* m_Previous = nullptr;
};

TEST_F(MonthCalendarFile, DraggedEventIsRewrittenInItsFile)
{
    const wxString file = m_Dir.File("work.ics");
    const std::string event = "BEGIN:VEVENT\r\nUID:meet\r\nSUMMARY:Meeting\r\n"
                              "DTSTART;TZID=Europe/Helsinki:20250916T093000\r\n"
                              "DTEND;TZID=Europe/Helsinki:20250916T110000\r\nEND:VEVENT\r\n";
    const std::string other = "BEGIN:VEVENT\r\nUID:other\r\nSUMMARY:Other\r\n"
                              "DTSTART;VALUE=DATE:20250920\r\nEND:VEVENT\r\n";
    ASSERT_TRUE(CTempDir::WriteFile(file, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\n" + event + other +
                                              "END:VCALENDAR\r\n"));
    // The path is built from the handler type and the calendar name, and both must match the
    // CreateHandler call below.
    m_Config->Write("/iCalendar Format/Work/Filename", file);
    m_Config->SetPath("/");
    CCalendarHandler* handler = m_Store.CreateHandler("Work", "iCalendar Format");
    ASSERT_NE(dynamic_cast<CiCalendarHandler*>(handler), nullptr);
    handler->Initialize(nullptr);
    // Added to the store directly, so the drag does not depend on the file having been read.
    for (const std::string& item : {event, other})
        ASSERT_TRUE(m_Store.AddComponent(icalparser_parse_string(item.c_str()), {handler}, ADD_OVERWRITE));
    bool success = false;
    (void)m_Store.FlushComponents(success);

    MakeCalendar(140, 120);
    Solid("box", 4, 4, 10, 10, 10);
    AddBoxTemplate("box");
    Layout();
    // Cells are 20 x 20, so 25,42 is column 1, row 2, close to the top of the event's box; 65
    // further on is column 3, two days later.
    wxMouseEvent down = Mouse(wxEVT_LEFT_DOWN, 25, 42);   // Tuesday 16th
    ASSERT_EQ(m_Calendar->OnLeftDown(down), EVENT_RESULT_REDRAW);
    wxMouseEvent move = Mouse(wxEVT_MOTION, 65, 45);      // Thursday 18th
    m_Calendar->OnMouseMove(move);
    wxMouseEvent up = Mouse(wxEVT_LEFT_UP, 65, 45);
    ASSERT_EQ(m_Calendar->OnLeftUp(up), EVENT_RESULT_REDRAW_EVERYTHING);

    std::string text;
    // The limit runs on real time, as the program's clock is moved by hand below. Each round
    // sleeps 20 ms but advances that clock by 200.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until)
    {
        wxTheApp->Yield(true);
        text = CTempDir::ReadFile(file);
        if (text.find("20250918T093000") != std::string::npos)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        m_Clock.AdvanceMillis(200);   // the calendar's thread waits on the program's clock
    }
    EXPECT_NE(text.find("DTSTART;TZID=Europe/Helsinki:20250918T093000"), std::string::npos) << text;
    EXPECT_NE(text.find("DTEND;TZID=Europe/Helsinki:20250918T110000"), std::string::npos) << text;
    // The old start must be gone, which shows that the event was replaced and not added a second
    // time.
    EXPECT_EQ(text.find("20250916T093000"), std::string::npos) << text;
    EXPECT_NE(text.find("UID:other"), std::string::npos) << text;
}
} // namespace

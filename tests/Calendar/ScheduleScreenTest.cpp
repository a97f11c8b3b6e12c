// The schedule on the screen with the real pointer (xdotool), over a local calendar file: a box
// dragged by its top edge moves, a box dragged by its bottom edge gets a later end, and the
// rewritten file says so; a Shift-drag over empty hours asks for a new event at the start of
// its range; Escape during a drag leaves the file byte for byte as it was. These tests move the
// shared pointer, so they run alone.
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/fileconf.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "Application/Control/AppContext.h"
#include "Plugins/iCalendarPlugin/iCalendarHandler.h"
#include "ScheduleFixture.h"
#include "ScreenWindows.h"
#include "ShellCommand.h"
#include "TempDir.h"
#include "TestMain.h"

namespace
{
const wxPoint c_Place(100, 100);
// Monday 15 September 2025 in Helsinki: one meeting from 9:00 to 10:00 and another item.
const char c_Calendar[] =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\n"
    "BEGIN:VEVENT\r\nUID:meet\r\nSUMMARY:Meeting\r\nDTSTART;TZID=Europe/Helsinki:20250915T090000\r\n"
    "DTEND;TZID=Europe/Helsinki:20250915T100000\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:other\r\nSUMMARY:Other\r\nDTSTART;VALUE=DATE:20250920\r\nEND:VEVENT\r\n"
    "END:VCALENDAR\r\n";

class ScheduleScreenTest : public ScheduleFixture
{
protected:
    ScheduleScreenTest()
    {
        m_Table.RegisterHandlerConstructor("iCalendar Format", &CiCalendarHandler::Create);
        m_Config = new wxFileConfig("", "", m_Dir.File("settings.ini"), "", wxCONFIG_USE_LOCAL_FILE);
        m_Previous = wxConfigBase::Set(m_Config);
        m_Windows.m_Config.WindowPosition.Set("", "", POSITION_ONTOP);
        m_Windows.m_Config.FadeDuration.Set("", "", 0);
        Shell("xdotool mousemove 1 1");
    }
    ~ScheduleScreenTest() override
    {
        Shell("xdotool keyup shift mouseup 1 mousemove 1 1");
        if (m_Window)
            m_Window->HideWindow(true);
        m_Window.reset();
        m_Store.Clear("", true);   // stops the calendar's thread
        wxConfigBase::Set(m_Previous);
        delete m_Config;
    }

    // Waits, moving the program's clock on (the calendar's thread waits on it), until the
    // condition holds or 10 seconds have passed.
    bool WaitUntil(const std::function<bool()>& condition)
    {
        for (int waited = 0; waited < 10000; waited += 20)
        {
            if (condition())
                return true;
            PumpEvents(20);
            m_Clock.AdvanceMillis(200);
        }
        return condition();
    }

    // The file read into the store, and the schedule of one day (hours in 30-pixel rows, the
    // grid's top at y 40, nothing scrolled) in an on-top window at c_Place.
    void Show()
    {
        m_File = m_Dir.File("work.ics");
        ASSERT_TRUE(CTempDir::WriteFile(m_File, c_Calendar));
        m_Config->Write("/iCalendar Format/Work/Filename", m_File);
        m_Config->SetPath("/");
        CCalendarHandler* handler = m_Store.CreateHandler("Work", "iCalendar Format");
        ASSERT_NE(dynamic_cast<CiCalendarHandler*>(handler), nullptr);
        handler->Initialize(nullptr);
        for (const char* uid : {"meet", "other"})
        {
            const std::string text = CTempDir::ReadFile(m_File);
            const size_t at = text.rfind("BEGIN:VEVENT", text.find(std::string("UID:") + uid));
            const std::string item = text.substr(at, text.find("END:VEVENT", at) + 12 - at);
            ASSERT_TRUE(m_Store.AddComponent(icalparser_parse_string(item.c_str()), {handler}, ADD_OVERWRITE));
        }
        bool success = false;
        (void)m_Store.FlushComponents(success);
        m_Saved = CTempDir::ReadFile(m_File);

        MakeSchedule(200, 800);
        m_Schedule->SetAutoscroll(false);
        m_Window->SetDefaultWindowSize(m_Size);
        ASSERT_TRUE(m_Window->Initialize(false));
        ASSERT_TRUE(m_Window->Create());
        m_Window->SetSize(m_Size);
        m_Window->SetRealWindowSize(m_Size);
        m_Window->Move(c_Place, true);
        m_Window->ShowWindow(true);
        m_Window->SetZPosition();
        // The pointer presses on the screen: until the window manager has placed the window and
        // stacked it on top.
        const unsigned long xid = GDK_WINDOW_XID(gtk_widget_get_window(m_Window->GetImpl().GetGtkWindow()));
        ASSERT_TRUE(PumpUntil([&] { return ShownOnTopAt(xid, c_Place.x, c_Place.y); }));
        m_Window->RedrawWindow(true, true);
        PumpEvents(300);
        ASSERT_EQ(Children<CItemScheduleEvent>(m_Schedule->GetGrid()).size(), 1u);
    }
    // The screen point of a time of the day, x pixels into the window.
    static wxPoint At(int minutes, int x = 100) { return c_Place + wxPoint(x, 40 + minutes / 2); }
    static std::string Move(const wxPoint& at)
    {
        return "xdotool mousemove " + std::to_string(at.x) + " " + std::to_string(at.y);
    }
    // Presses at from and moves in steps to to, the window drawing between; the button is
    // still held on return.
    void Drag(const wxPoint& from, const wxPoint& to, const char* press = "xdotool mousedown 1")
    {
        Shell(Move(from));
        PumpEvents(200);
        Shell(press);
        PumpEvents(200);
        for (int i = 1; i <= 4; i++)
        {
            Shell(Move(from + (to - from) * i / 4));
            PumpEvents(150);
        }
        PumpEvents(200);
    }
    std::string Saved() const { return m_Saved; }

    CTempDir m_Dir;
    CStoreAppContext m_App{m_Windows.m_Config, m_Store};
    wxFileConfig* m_Config = nullptr;
    wxConfigBase* m_Previous = nullptr;
    wxString m_File;
    std::string m_Saved;
};

struct MoveCase
{
    const char* name;
    int from, to;           // minutes of the day pressed and released
    const char* start;      // what the file then says
    const char* end;
};

class ScheduleScreenDrag : public ScheduleScreenTest, public ::testing::WithParamInterface<MoveCase>
{
};

TEST_P(ScheduleScreenDrag, RewritesTheFile)
{
    const MoveCase& c = GetParam();
    Show();
    Drag(At(c.from), At(c.to));
    EXPECT_TRUE(PumpUntil([&] { return m_Schedule->IsDragging(); }));
    Shell("xdotool mouseup 1");
    ASSERT_TRUE(WaitUntil([&] { return CTempDir::ReadFile(m_File).find(c.end) != std::string::npos; }))
        << CTempDir::ReadFile(m_File);
    const std::string text = CTempDir::ReadFile(m_File);
    EXPECT_NE(text.find(c.start), std::string::npos) << text;
    EXPECT_NE(text.find("UID:other"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScheduleScreenDrag,
    ::testing::Values(
        // By the top edge: the start follows the pointer's half-hour step, the length stays.
        MoveCase{"MoveByTheTopEdge", 545, 785, "DTSTART;TZID=Europe/Helsinki:20250915T130000",
                 "DTEND;TZID=Europe/Helsinki:20250915T140000"},
        // By the bottom edge: the start stays, the end is one step below the pointer.
        MoveCase{"ResizeByTheBottomEdge", 595, 715, "DTSTART;TZID=Europe/Helsinki:20250915T090000",
                 "DTEND;TZID=Europe/Helsinki:20250915T123000"}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

TEST_F(ScheduleScreenTest, ShiftDragAsksForANewEvent)
{
    Show();
    Drag(At(600), At(690), "xdotool keydown shift mousedown 1");
    (void)PumpUntil([&] { return m_Schedule->IsDragging() && m_Schedule->GetDragEndTime().Format("%H:%M") == "12:00"; });
    EXPECT_TRUE(m_Schedule->IsDragging());
    EXPECT_EQ(m_Schedule->GetDragEndTime().Format("%H:%M"), "12:00");
    Shell("xdotool mouseup 1 keyup shift");
    EXPECT_TRUE(PumpUntil([&] { return !m_Context.m_OpenedDates.empty(); }));
    ASSERT_EQ(m_Context.m_OpenedDates.size(), 1u);
    EXPECT_EQ(m_Context.m_OpenedDates[0].Format("%d %H:%M"), "15 10:00");
    EXPECT_EQ(CTempDir::ReadFile(m_File), Saved());
}

TEST_F(ScheduleScreenTest, EscapeDuringADragLeavesTheFileAsItWas)
{
    Show();
    Drag(At(545), At(785));
    EXPECT_TRUE(PumpUntil([&] { return m_Schedule->IsDragging(); }));
    Shell("xdotool windowfocus --sync " +
        std::to_string(GDK_WINDOW_XID(gtk_widget_get_window(m_Window->GetImpl().GetGtkWindow()))));
    Shell("xdotool key Escape");
    EXPECT_TRUE(PumpUntil([&] { return !m_Schedule->IsDragging(); }));
    Shell("xdotool mouseup 1");
    PumpEvents(1500);
    m_Clock.AdvanceMillis(3000);
    PumpEvents(500);
    EXPECT_EQ(CTempDir::ReadFile(m_File), Saved());
}
} // namespace

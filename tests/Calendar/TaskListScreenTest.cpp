// Dragging tasks with the real pointer (xdotool) in a task list on the screen, over a local
// calendar file: a drag to the right onto the lower half of another task makes a sub-task and
// the rewritten file says so; Escape during a drag leaves the file as it was. These tests move
// the shared pointer, so they run alone.
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/fileconf.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "Application/Calendar/ItemListTodo.h"
#include "Application/Items/ItemGroupItem.h"
#include "Application/Skins/ElementFont.h"
#include "CalendarFixture.h"
#include "LocalTaskCalendar.h"
#include "ScreenWindows.h"
#include "ShellCommand.h"
#include "TempDir.h"
#include "TestMain.h"

namespace
{
const char c_Calendar[] =
    "BEGIN:VCALENDAR\r\nPRODID:-//Test//EN\r\nVERSION:2.0\r\n"
    "BEGIN:VTODO\r\nUID:upper\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Upper task\r\nX-TOSKAVELIN-TASK-POSITION:100\r\nEND:VTODO\r\n"
    "BEGIN:VTODO\r\nUID:lower\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Lower task\r\nX-TOSKAVELIN-TASK-POSITION:200\r\nEND:VTODO\r\n"
    "BEGIN:VTODO\r\nUID:moved\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Moved task\r\nX-TOSKAVELIN-TASK-POSITION:300\r\nEND:VTODO\r\n"
    "END:VCALENDAR\r\n";
const wxPoint c_Place(100, 100);

// The zone registry for the life of the test.
struct CTimeZones
{
    CTimeZones() { CTimeConverter::Initialize(); }
    ~CTimeZones() { CTimeConverter::Clear(); }
};

class CScreenTaskContext : public CCalendarTestContext
{
public:
    CScreenTaskContext(CItemTestContext& windows, CCalendarManager* pStore) : CCalendarTestContext(windows)
    {
        m_Store = pStore;
    }
    bool AreSubtasksCollapsed(const wxString&) override { return false; }
};

class TaskListScreenTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Windows.m_Config.WindowPosition.Set("", "", POSITION_ONTOP);
        m_Windows.m_Config.FadeDuration.Set("", "", 0);
        m_Windows.m_Config.TodoListShowDueTime.Set("", "", false);
        m_Windows.m_Config.SetTodoListSorting("", "", TODOLIST_SORT_CUSTOM, true);
        Shell("xdotool mousemove 1 1");
    }
    void TearDown() override
    {
        Shell("xdotool mouseup 1 mousemove 1 1");
        if (m_Window)
            m_Window->HideWindow(true);
        m_Window.reset();
        m_Store.reset();   // stops the calendar's thread
    }

    // The calendar file read through the calendar's own thread into the store.
    void Load()
    {
        m_File = m_Dir.File("tasks.ics");
        ASSERT_TRUE(CTempDir::WriteFile(m_File, c_Calendar));
        ASSERT_NE(m_Calendar.Load(*m_Store, m_File, 3, [](const std::function<bool()>& c) { return PumpUntil(c); }),
                  nullptr);
    }

    // The list in an on-top window at c_Place.
    void Show()
    {
        auto* font = new CElementFont("font");
        font->SetSize(10);
        ASSERT_TRUE(m_Skin.AddElement(font, true));
        m_Window = std::make_unique<CWindowContainer>("Tasks", &m_Skin);
        m_Window->SetDefaultWindowSize(m_Size);
        m_List = new CItemListTodo(&m_Skin, m_Window.get());
        m_List->SetX1("0");
        m_List->SetY1("0");
        m_List->SetW(wxString::Format("%i", m_Size.x));
        m_List->SetH(wxString::Format("%i", m_Size.y));
        m_List->CopyToRaw();
        auto* row = new CItemGroupItem(&m_Skin, m_Window.get(), TODOLIST_ITEM_ITEM);
        m_List->SetGroupItem(TODOLIST_ITEM_ITEM, row);
        auto* look = new AppearanceItem;
        look->element = "font";
        look->padding.assign(4, 3);
        m_List->GetAppearance().AddAppearanceItem(TODOLIST_ITEM_ITEM, look);
        m_Window->AddItem(m_List);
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
        ASSERT_EQ(m_Store->GetAllComponents().size(), 3u);
        ASSERT_EQ(m_List->GetGroupItems().size(), 3u);
    }
    // A point of a row on the screen.
    wxPoint OnScreen(size_t row, int x, int y)
    {
        const wxRect rect = m_List->GetGroupItems()[row]->GetItemRect();
        return c_Place + m_List->GetItemRect().GetTopLeft() + rect.GetTopLeft() + wxPoint(x, y);
    }
    static std::string Move(const wxPoint& at)
    {
        return "xdotool mousemove " + std::to_string(at.x) + " " + std::to_string(at.y);
    }
    // Presses at from, moves past the drag threshold and on to to, with the window drawing in
    // between; the button is still held on return.
    void Press(const wxPoint& from, const wxPoint& to)
    {
        Shell(Move(from));
        PumpEvents(200);
        Shell("xdotool mousedown 1");
        PumpEvents(200);
        Shell(Move(from + wxPoint(8, 0)));
        PumpEvents(300);
        Shell(Move((from + to) / 2));
        PumpEvents(300);
        Shell(Move(to));
        PumpEvents(400);
    }

    CScopedTimeZone m_Zone{"Europe/Helsinki"};
    CTimeZones m_Zones;
    CTempDir m_Dir;
    CItemTestContext m_Windows;
    CPluginManager m_Table;
    CLocalTaskCalendar m_Calendar{m_Dir, m_Table};
    std::unique_ptr<CCalendarManager> m_Store = std::make_unique<CCalendarManager>(&m_Table);
    CScreenTaskContext m_Tasks{m_Windows, m_Store.get()};
    CItemTestSkin m_Skin;
    std::unique_ptr<CWindowContainer> m_Window;
    CItemListTodo* m_List = nullptr;   // owned by the window
    wxSize m_Size{260, 90};
    wxString m_File;
};
}   // namespace

TEST_F(TaskListScreenTest, DraggingRightOntoALowerHalfMakesASubTaskInTheFile)
{
    Load();
    Show();
    const int height = m_List->GetGroupItems()[0]->GetItemRect().height;
    // "Moved task" onto the lower half of "Upper task", 40 pixels to the right.
    const wxPoint from = OnScreen(2, 20, height / 2);
    const wxPoint to = OnScreen(0, 20 + 8 + 40, height - 3);
    Press(from, to);
    EXPECT_TRUE(PumpUntil([&] { return m_List->IsDragging(); }));
    EXPECT_EQ(m_List->GetDragLevel(), 1);
    Shell("xdotool mouseup 1");
    ASSERT_TRUE(PumpUntil([&] { return CTempDir::ReadFile(m_File).find("RELATED-TO:upper") != std::string::npos; }))
        << CTempDir::ReadFile(m_File);
    const std::string text = CTempDir::ReadFile(m_File);
    const size_t at = text.find("UID:moved");
    const std::string moved = text.substr(at, text.find("END:VTODO", at) - at);
    EXPECT_NE(moved.find("RELATED-TO:upper"), std::string::npos) << text;
    EXPECT_NE(moved.find("X-TOSKAVELIN-TASK-POSITION:"), std::string::npos) << text;
    EXPECT_EQ(moved.find("X-TOSKAVELIN-TASK-POSITION:300"), std::string::npos) << text;
}

TEST_F(TaskListScreenTest, EscapeDuringADragLeavesTheFileAsItWas)
{
    Load();
    Show();
    const int height = m_List->GetGroupItems()[0]->GetItemRect().height;
    Press(OnScreen(2, 20, height / 2), OnScreen(0, 68, height - 3));
    EXPECT_TRUE(PumpUntil([&] { return m_List->IsDragging(); }));
    Shell("xdotool windowfocus --sync " + std::to_string(GDK_WINDOW_XID(gtk_widget_get_window(
                                            m_Window->GetImpl().GetGtkWindow()))));
    Shell("xdotool key Escape");
    EXPECT_TRUE(PumpUntil([&] { return !m_List->IsDragging(); }));
    Shell("xdotool mouseup 1");
    PumpEvents(1500);
    EXPECT_EQ(CTempDir::ReadFile(m_File), c_Calendar);
}

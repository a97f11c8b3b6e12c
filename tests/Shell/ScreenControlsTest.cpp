// The controls of the default skin's windows, used as a user uses them, in the application
// object started in this process on a calendar file of the test's own: the alarm window's
// "Dismiss all" button, a task row's check box and the entries of a day's menu, each checked
// in the files the program writes (the calendar and "alarms.ini"), a change another program
// makes to the calendar file, "Next month" beside today's hours, and the alarm window beside a
// Today window that grew.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/fileconf.h>
#include <wx/filefn.h>
#include <wx/menu.h>

#include "Application/Calendar/ItemCalendar.h"
#include "Application/Calendar/ItemDayBar.h"
#include "Application/Calendar/ItemListTodo.h"
#include "Application/Calendar/WindowAlarm.h"
#include "Application/Control/ControlWindow.h"
#include "Application/Dialogs/DialogMessage.h"
#include "Application/Items/ItemGroupItem.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Shell/Toskavelin.h"
#include "Application/SkinReaders/SkinManager.h"
#include "Application/Windows/WindowBase.h"
#include "Application/Windows/WindowContainer.h"
#include "Plugins/Common/API.h"
#include "Plugins/iCalendarPlugin/iCalendarHandler.h"
#include "StartedApplication.h"
#include "TempDir.h"
#include "TestMain.h"

namespace
{
// A local time as the calendar file writes a floating one.
std::string Floating(const wxDateTime& time)
{
    return time.Format("%Y%m%dT%H%M%S").ToStdString();
}

class ScreenControlsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CDialogMessage::c_TestAnswer = [this](const wxString& title, const wxString&) {
            m_Asked.push_back(title);
            return m_Answer;
        };
        CToskavelin::c_MessageBox = [this](const wxString& message, const wxString&, long) {
            m_Asked.push_back(message);
            return static_cast<int>(wxOK);
        };
    }
    void TearDown() override
    {
        m_App.Stop();
        CDialogMessage::c_TestAnswer = nullptr;
        CToskavelin::c_MessageBox = nullptr;
    }

    // Starts the program on a local calendar "Home" holding the items (VEVENT and VTODO texts),
    // shown by the default skin's alarm window, month calendar and task list (or the windows
    // named).
    bool Start(const std::string& items,
               const std::vector<std::string>& windows = {"Alarm", "Tooltip", "Calendar", "Todo List"})
    {
        const std::string skin = (CWindowBase::DoesDesktopSupportNativeTransparency() ? "Vevavo4" : "Zorerararid");
        std::string settings = "[GlobalSettings]\nFirstRun=0\nStartupDelaySecs=0\n"
                               "[Calendars]\nCount=1\n[Calendars/Calendar1]\nName=Home\nPlugin=iCalendar Format\n"
                               "[iCalendar Format/Home]\nFilename=" + CalendarFile().ToStdString() + "\n"
                               "[ActiveSkins]\nCount=" + std::to_string(windows.size()) + "\n";
        for (size_t i = 0; i < windows.size(); ++i)
            settings += "[ActiveSkins/Window" + std::to_string(i + 1) + "]\nSkin=" + skin + "\nName=" + windows[i] + "\n";
        if (!CTempDir::WriteFile(CalendarFile(), "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + items +
                                                     "END:VCALENDAR\r\n") ||
            !CTempDir::WriteFile(m_Config.File("furmxrccyz1.ini"), settings))
            return false;
        return m_App.Start(m_Config.Path());
    }

    wxString CalendarFile() const { return m_Config.File("home.ics"); }
    std::string CalendarText() const { return CTempDir::ReadFile(CalendarFile()); }
    // The entry of alarms.ini, "<missing>" when there is none.
    wxString AlarmsEntry(const wxString& key) const
    {
        wxFileConfig file(wxEmptyString, wxEmptyString, m_Config.File("alarms.ini"), wxEmptyString,
                          wxCONFIG_USE_LOCAL_FILE);
        return file.Read(key, "<missing>");
    }

    CWindowContainer* Window(const wxString& name) const
    {
        const std::vector<CWindowContainer*> found = m_App->FindWindows(name);
        return found.size() == 1 ? found[0] : nullptr;
    }

    // A click of the left button at the window's point, as the window receives it.
    static void Click(CWindowContainer* window, const wxPoint& at)
    {
        for (const wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP})
        {
            wxMouseEvent event(type);
            event.SetPosition(at);
            event.m_leftDown = type == wxEVT_LEFT_DOWN;
            event.SetEventObject(window);
            window->ProcessEvent(event);
            PumpEvents(20);
        }
    }

    // The item's middle in its window's coordinates: rows of a list lie in the list's frame.
    static wxPoint Middle(const CItem* item, const CItem* list = nullptr)
    {
        wxPoint middle = item->GetItemRect().GetTopLeft() + wxPoint(item->GetItemRect().width / 2,
                                                                    item->GetItemRect().height / 2);
        if (!list)
            return middle;
        // A list's rectangle lies in its scrolling group, which stands at its own corner.
        const CItem* group = list->GetParent();
        return middle + list->GetItemRect().GetTopLeft() + (group ? group->GetItemRect().GetTopLeft() : wxPoint(0, 0));
    }

    CTestHome m_Home;
    CTempDir m_Config;
    CStartedApplication m_App;
    std::vector<wxString> m_Asked;
    int m_Answer = MESSAGE_BUTTON_YES;
};

// Two events whose alarms rang while the program did not run: the alarm window shows both, and
// its "Dismiss all" button dismisses them, stored in alarms.ini and in the calendar file.
TEST_F(ScreenControlsTest, DismissAllDismissesEveryShownAlarmAndStoresIt)
{
    const wxDateTime soon = wxDateTime::Now() + wxTimeSpan::Minutes(10);
    std::string items;
    for (const char* uid : {"standup", "review"})
        items += std::string("BEGIN:VEVENT\r\nUID:") + uid + "\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:" + uid +
                 "\r\nDTSTART:" + Floating(soon) + "\r\nDURATION:PT30M\r\n"
                 "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:x\r\nTRIGGER:-PT30M\r\nEND:VALARM\r\nEND:VEVENT\r\n";
    ASSERT_TRUE(Start(items));
    CWindowAlarm* alarm = m_App->GetCurrentSkin()->alarm;
    ASSERT_NE(nullptr, alarm);
    ASSERT_TRUE(PumpUntil([&] { return alarm->IsShown() && alarm->GetVisibleAlarmGUIDs().size() == 2; }));
    CItem* button = alarm->FindItem("dismiss");
    ASSERT_NE(nullptr, button);
    Click(alarm, Middle(button));
    EXPECT_TRUE(alarm->GetVisibleAlarmGUIDs().empty());
    EXPECT_TRUE(PumpUntil([&] { return !alarm->IsShown(); }));
    for (const char* uid : {"standup", "review"})
        EXPECT_NE("<missing>", AlarmsEntry(wxString("/AlarmDismissTimes/") + uid)) << uid;
    EXPECT_TRUE(PumpUntil([&] {
        const std::string text = CalendarText();
        return text.find("X-TOSKAVELIN-LASTALARMACK") != std::string::npos &&
               text.find("X-TOSKAVELIN-LASTALARMACK", text.find("X-TOSKAVELIN-LASTALARMACK") + 1) != std::string::npos;
    })) << CalendarText();
}

// The check box of a task row completes the task in its calendar file.
TEST_F(ScreenControlsTest, TaskCheckBoxCompletesTheTaskInItsFile)
{
    const wxDateTime due = wxDateTime::Now() + wxDateSpan::Day();
    ASSERT_TRUE(Start("BEGIN:VTODO\r\nUID:report\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:Report\r\nDUE:" +
                      Floating(due) + "\r\nEND:VTODO\r\n"));
    CWindowContainer* window = Window("Todo List");
    ASSERT_NE(nullptr, window);
    CItemListTodo* list = nullptr;
    CItemGroupItem* row = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        list = dynamic_cast<CItemListTodo*>(window->FindItem("tasks"));
        row = nullptr;
        if (list)
            for (const auto& candidate : list->GetGroupItems())
                if (candidate->GetItemID() == "report")
                    row = candidate.get();
        return row != nullptr;
    }));
    CItem* check = row->FindID("check");
    ASSERT_NE(nullptr, check);
    Click(window, Middle(check, list));
    EXPECT_TRUE(PumpUntil([&] { return CalendarText().find("STATUS:COMPLETED") != std::string::npos; }))
        << CalendarText();
}
}   // namespace

namespace
{
// An event of the day at 9:30 for an hour, with the lines added inside it.
std::string MorningEvent(const char* uid, const wxDateTime& day, const std::string& inside = std::string())
{
    const std::string date = day.Format("%Y%m%d").ToStdString();
    return std::string("BEGIN:VEVENT\r\nUID:") + uid + "\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:" + uid +
           "\r\nDTSTART:" + date + "T093000\r\nDTEND:" + date + "T103000\r\n" + inside + "END:VEVENT\r\n";
}

class DayMenuTest : public ScreenControlsTest
{
protected:
    // The day's menu as a double click on its cell shows it; null when it shows none. The ids
    // of its entries in order, "-" for a separator and "[...]" around a submenu's.
    wxMenu* MenuOf(const wxDateTime& day)
    {
        m_App->SetDisplayMonth(day);
        m_App->RedrawAll(false, true);
        PumpEvents(50);
        CWindowContainer* window = Window("Calendar");
        auto* month = window ? dynamic_cast<CItemCalendar*>(FindMonth(window)) : nullptr;
        if (!month)
            return nullptr;
        const wxRect area = month->GetItemRect();
        for (int y = area.y; y < area.GetBottom(); y += 2)
            for (int x = area.x; x < area.GetRight(); x += 2)
            {
                const wxDateTime hit = month->HitTest(wxPoint(x, y));
                if (hit.IsValid() && hit.IsSameDate(day))
                {
                    wxString title;
                    m_Menu.reset(month->GetContextMenu(wxPoint(x, y), title));
                    return m_Menu.get();
                }
            }
        return nullptr;
    }
    static CItem* FindMonth(CWindowContainer* window)
    {
        for (const auto& item : window->GetItems())
            if (dynamic_cast<CItemCalendar*>(item.get()))
                return item.get();
        return nullptr;
    }
    static std::string Ids(wxMenu* menu)
    {
        std::string ids;
        for (wxMenuItem* item : menu->GetMenuItems())
        {
            if (!ids.empty())
                ids += " ";
            if (item->IsSeparator())
                ids += "-";
            else if (item->GetSubMenu())
                ids += "[" + Ids(item->GetSubMenu()) + "]";
            else
                ids += std::to_string(item->GetId());
        }
        return ids;
    }
    // Chooses the entry: the control window receives its command, as from the popped-up menu.
    void Choose(int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(m_Menu.get());
        m_App->GetControlWindow()->GetEventHandler()->ProcessEvent(command);
        PumpEvents(20);
    }
    bool FileHas(const std::string& text) const { return CalendarText().find(text) != std::string::npos; }

    std::unique_ptr<wxMenu> m_Menu;
};
}   // namespace

// Every entry of a day's menu does what it says, in the calendar file: an item moves a day or a
// week on, its coming alarm is dismissed, one item or every item of the day is deleted.
TEST_F(DayMenuTest, EveryEntryDoesWhatItSays)
{
    wxDateTime base = wxDateTime::Today() + wxDateSpan::Days(2);
    auto day = [&](int days) { return base + wxDateSpan::Days(days); };
    auto date = [&](int days) { return day(days).Format("%Y%m%d").ToStdString(); };
    ASSERT_TRUE(Start(MorningEvent("nextday", day(0)) + MorningEvent("nextweek", day(2)) +
                      MorningEvent("alarm", day(4), "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:x\r\n"
                                                "TRIGGER:-PT15M\r\nEND:VALARM\r\n") +
                      MorningEvent("single", day(5)) + MorningEvent("a", day(6)) + MorningEvent("b", day(6)) +
                      MorningEvent("c", day(7)) + MorningEvent("d", day(7))));
    // Once the calendar is read the day has its menu: the editor of its item first, the new
    // items last.
    ASSERT_TRUE(PumpUntil([&] { return MenuOf(day(0)) != nullptr; }));
    EXPECT_EQ("200 1001 1003 - 300 - 102 105", Ids(m_Menu.get()));
    Choose(CControlWindow::COMMAND_MOVE_NEXT_DAY);
    EXPECT_TRUE(PumpUntil([&] { return FileHas("DTSTART:" + date(1) + "T093000"); })) << CalendarText();

    ASSERT_NE(nullptr, MenuOf(day(2)));
    Choose(CControlWindow::COMMAND_MOVE_NEXT_WEEK);
    EXPECT_TRUE(PumpUntil([&] { return FileHas("DTSTART:" + date(9) + "T093000"); })) << CalendarText();

    ASSERT_NE(nullptr, MenuOf(day(4)));
    EXPECT_EQ("200 1001 1003 - 177 - 300 - 102 105", Ids(m_Menu.get()));
    Choose(CControlWindow::COMMAND_DISMISS_ALARM);
    EXPECT_NE("<missing>", AlarmsEntry("/AlarmDismissTimes/alarm"));
    EXPECT_TRUE(PumpUntil([&] { return FileHas("X-TOSKAVELIN-LASTALARMACK"); })) << CalendarText();
    ASSERT_NE(nullptr, MenuOf(day(4)));
    EXPECT_EQ("200 1001 1003 - 300 - 102 105", Ids(m_Menu.get())) << "the alarm is dismissed";

    ASSERT_NE(nullptr, MenuOf(day(5)));
    Choose(CControlWindow::COMMAND_DELETE_ITEM);
    EXPECT_EQ(m_Asked, (std::vector<wxString>{"Do you want to delete this item?"}));
    EXPECT_TRUE(PumpUntil([&] { return !FileHas("UID:single"); })) << CalendarText();

    ASSERT_NE(nullptr, MenuOf(day(6)));
    EXPECT_EQ("200 201 - [300 301 - 101] - 102 105", Ids(m_Menu.get()));
    Choose(CControlWindow::COMMAND_DELETE_ITEM + 1);
    EXPECT_TRUE(PumpUntil([&] { return !FileHas("UID:b"); })) << CalendarText();
    EXPECT_TRUE(FileHas("UID:a"));

    ASSERT_NE(nullptr, MenuOf(day(7)));
    Choose(CControlWindow::COMMAND_DELETE_ALL);
    EXPECT_EQ(m_Asked.back(), "Do you want to delete these items?");
    EXPECT_TRUE(PumpUntil([&] { return !FileHas("UID:c") && !FileHas("UID:d"); })) << CalendarText();
    EXPECT_EQ(nullptr, MenuOf(day(7))) << "nothing is left on the day";

    // An answer other than Yes keeps the item.
    m_Answer = MESSAGE_BUTTON_NO;
    ASSERT_NE(nullptr, MenuOf(day(6)));
    Choose(CControlWindow::COMMAND_DELETE_ITEM);
    PumpEvents(300);
    EXPECT_TRUE(FileHas("UID:a"));
}

// The calendar a first run makes watches its file: an event another program writes into it is
// in the store and on screen within a second.
TEST_F(ScreenControlsTest, FirstRunCalendarSeesAnOutsideChangeWithinASecond)
{
    ASSERT_TRUE(m_App.Start(m_Config.Path()));
    CCalendarManager* store = m_App->GetCalendarManager();
    auto* calendar = dynamic_cast<CiCalendarHandler*>(store->FindHandler("Default"));
    ASSERT_NE(nullptr, calendar);
    // Some time after the start (its delay over, the first read done), another program writes
    // the file.
    ASSERT_TRUE(PumpUntil([&] { return calendar->GetMonitorThread() != nullptr && Toskavelin_HasStartupDelayPassed(); }));
    PumpEvents(1500);
    const std::string day = (wxDateTime::Today() + wxDateSpan::Day()).Format("%Y%m%d").ToStdString();
    ASSERT_TRUE(CTempDir::WriteFile(m_Config.File("Default.ics"),
                                    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//other//EN\r\nBEGIN:VEVENT\r\n"
                                    "UID:outside\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:Outside\r\nDTSTART:" +
                                        day + "T090000\r\nDTEND:" + day + "T100000\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"));
    EXPECT_TRUE(PumpUntil([&] { return store->GetAllComponents().count("outside") == 1; }));
}

// Today's hours under the month do not follow it: "Next month" shows the next month and keeps
// the day bar's segments as they were, their tooltips made only when one is asked for, with the
// item's text; a change of the calendar still reaches the bar, and the next month keeps it.
TEST_F(ScreenControlsTest, NextMonthKeepsTodaysHoursAndMakesTheirTooltipsWhenAsked)
{
    ASSERT_TRUE(Start(MorningEvent("standup", wxDateTime::Today())));
    CWindowContainer* window = Window("Calendar");
    ASSERT_NE(nullptr, window);
    auto* bar = dynamic_cast<CItemDayBar*>(window->FindItem("day"));
    CItem* next = window->FindItem("next");
    ASSERT_TRUE(bar && next);
    ASSERT_TRUE(PumpUntil([&] { return bar->GetSegments().size() == 1; }));
    const uint64_t layouts = bar->GetLayouts();
    const wxRect segment = bar->GetSegments()[0]->rect;
    const auto month = [&] { return m_App->GetDisplayMonth()->GetMonth(); };
    const wxDateTime::Month shown = month();

    Click(window, Middle(next));
    ASSERT_TRUE(PumpUntil([&] { return month() != shown; }));
    EXPECT_EQ(bar->GetLayouts(), layouts) << "laid out again for the month";
    ASSERT_EQ(bar->GetSegments().size(), 1u);
    EXPECT_EQ(bar->GetTooltipCount(), 0u) << "a tooltip made before it was asked for";
    TooltipClient* tooltip = window->GetToolTip(segment.GetTopLeft() + wxPoint(segment.width / 2, segment.height / 2));
    ASSERT_NE(nullptr, tooltip);
    ASSERT_FALSE(tooltip->tooltips.empty());
    EXPECT_TRUE(tooltip->tooltips[0]->header.Contains("standup") || tooltip->tooltips[0]->text.Contains("standup"))
        << tooltip->tooltips[0]->header << " / " << tooltip->tooltips[0]->text;

    CCalendarManager* store = m_App->GetCalendarManager();
    CCalendarHandler* home = store->FindHandler("Home");
    ASSERT_NE(nullptr, home);
    const std::string added = "BEGIN:VCALENDAR\r\n" + MorningEvent("lunch", wxDateTime::Today()) + "END:VCALENDAR\r\n";
    icalcomponent* parsed = icalparser_parse_string(added.c_str());
    ASSERT_NE(nullptr, parsed);
    icalcomponent* event = icalcomponent_new_clone(icalcomponent_get_first_component(parsed, ICAL_VEVENT_COMPONENT));
    icalcomponent_free(parsed);
    ASSERT_TRUE(store->AddComponent(event, {home}, 0));
    ASSERT_TRUE(PumpUntil([&] { return bar->GetSegments().size() == 2; }));
    const wxDateTime::Month second = month();
    Click(window, Middle(next));
    ASSERT_TRUE(PumpUntil([&] { return month() != second; }));
    EXPECT_EQ(bar->GetSegments().size(), 2u);
}

// The alarm window stands beside the Today window as the Today window is now: when the day's
// items grow the Today window after the alarm window was placed, the alarm window moves out of
// its way, inside the screen.
TEST_F(ScreenControlsTest, AlarmWindowMakesWayForAGrownTodayWindow)
{
    const wxDateTime soon = wxDateTime::Now() + wxTimeSpan::Minutes(10);
    ASSERT_TRUE(Start("BEGIN:VEVENT\r\nUID:missed\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:Missed\r\nDTSTART:" +
                      Floating(soon) + "\r\nDURATION:PT30M\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:x\r\n"
                      "TRIGGER:-PT30M\r\nEND:VALARM\r\nEND:VEVENT\r\n",
                      {"Alarm", "Tooltip", "Calendar", "Event List", "Todo List", "Today"}));
    CWindowAlarm* alarm = m_App->GetCurrentSkin()->alarm;
    CWindowContainer* today = m_App->GetCurrentSkin()->today;
    ASSERT_TRUE(alarm && today);
    ASSERT_TRUE(PumpUntil([&] { return alarm->IsShown() && today->IsShown(); }));
    const wxRect before = today->GetRect();
    // More of today's items, filed without a redraw of every window; then the Today window is
    // shown again, as at the first tick of a day.
    CCalendarManager* store = m_App->GetCalendarManager();
    CCalendarHandler* home = store->FindHandler("Home");
    ASSERT_NE(nullptr, home);
    for (int i = 0; i < 6; ++i)
    {
        const std::string uid = "later" + std::to_string(i);
        const std::string text = "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:" + uid +
                                 "\r\nDTSTART:" + Floating(soon + wxTimeSpan::Minutes(i + 1)) +
                                 "\r\nDURATION:PT30M\r\nEND:VEVENT\r\n";
        ASSERT_TRUE(store->AddComponent(icalparser_parse_string(text.c_str()), {home}, 0));
    }
    bool flushed = false;
    ASSERT_TRUE(store->FlushComponents(flushed));
    m_App->GetControlWindow()->ShowTodayWindow(false);
    (void)PumpUntil([&] { return today->GetRect().height > before.height; });
    ASSERT_GT(today->GetRect().height, before.height) << "the Today window did not grow";
    EXPECT_FALSE(alarm->GetRect().Intersects(today->GetRect()))
        << "alarm " << alarm->GetRect().x << "," << alarm->GetRect().y << " " << alarm->GetRect().width << "x"
        << alarm->GetRect().height << ", today " << today->GetRect().x << "," << today->GetRect().y << " "
        << today->GetRect().width << "x" << today->GetRect().height << " (before " << before.y << " "
        << before.height << ")";
    EXPECT_TRUE(wxDisplay(0u).GetClientArea().Contains(alarm->GetRect()));
}

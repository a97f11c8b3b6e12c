// Menu commands in the application object started in this process, checked where they land:
// in the windows on the screen, in the settings file after a restart, in the displayed month
// and the schedule's first day, in the alarm store and in the lists' settings. Each command is
// sent to the control window as the menu it came from sends it.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>
#include <wx/config.h>
#include <wx/filefn.h>
#include <wx/menu.h>
#include <wx/xrc/xmlres.h>

#include "Application/Calendar/ItemCalendar.h"
#include "Application/Calendar/WindowAlarm.h"
#include "Application/Control/ContextMenu.h"
#include "Application/Control/ControlWindow.h"
#include "Application/Dialogs/DialogMessage.h"
#include "Application/Dialogs/LayoutResources.h"
#include "Application/Editors/DialogComponent.h"
#include "Application/Items/Item.h"
#include "Application/Model/AlarmManager.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Settings/Config.h"
#include "Application/Shell/TaskManager.h"
#include "Application/Shell/Toskavelin.h"
#include "Application/SkinReaders/SkinManager.h"
#include "Application/Windows/WindowBase.h"
#include "Application/Windows/WindowContainer.h"
#include "LogCapture.h"
#include "StartedApplication.h"
#include "TempDir.h"
#include "TestClock.h"
#include "TestMain.h"

namespace
{
class MenuCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CDialogMessage::c_TestAnswer = [](const wxString&, const wxString&) { return MESSAGE_BUTTON_YES; };
        CToskavelin::c_MessageBox = [](const wxString&, const wxString&, long) { return static_cast<int>(wxOK); };
        m_Clock.SetLocal(2025, 12, 31, 12, 0);
    }
    void TearDown() override
    {
        m_App.Stop();
        CDialogMessage::c_TestAnswer = nullptr;
        CToskavelin::c_MessageBox = nullptr;
    }

    // The first start writes the settings: a local calendar "Home" with the items (VEVENT and
    // VTODO texts), the default skin's month, event list, task list, alarm and tooltip windows,
    // and the extra global settings. A later start reads what the program left.
    bool Start(const std::string& items = std::string(), const std::string& global = std::string())
    {
        if (!wxFileExists(SettingsFile()))
        {
            const std::string skin =
                CWindowBase::DoesDesktopSupportNativeTransparency() ? "Vevavo4" : "Zorerararid";
            std::string settings = "[GlobalSettings]\nFirstRun=0\nStartupDelaySecs=0\n" + global +
                                   "[Calendars]\nCount=1\n[Calendars/Calendar1]\nName=Home\nPlugin=iCalendar Format\n"
                                   "[iCalendar Format/Home]\nFilename=" + m_Config.File("home.ics").ToStdString() +
                                   "\n[ActiveSkins]\nCount=5\n";
            const char* windows[] = {"Alarm", "Tooltip", "Calendar", "Event List", "Todo List"};
            for (int i = 0; i < 5; ++i)
                settings += "[ActiveSkins/Window" + std::to_string(i + 1) + "]\nSkin=" + skin + "\nName=" +
                            windows[i] + "\n";
            if (!CTempDir::WriteFile(m_Config.File("home.ics"), "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" +
                                                                    items + "END:VCALENDAR\r\n") ||
                !CTempDir::WriteFile(SettingsFile(), settings))
                return false;
        }
        return m_App.Start(m_Config.Path());
    }
    bool Restart()
    {
        m_App.Stop();
        return Start();
    }
    wxString SettingsFile() const { return m_Config.File("furmxrccyz1.ini"); }

    CWindowContainer* Window(const wxString& name) const
    {
        const std::vector<CWindowContainer*> found = m_App->FindWindows(name);
        return found.size() == 1 ? found[0] : nullptr;
    }
    // The window's slot in the skin's window list, -1 for none.
    int Position(const wxString& name) const
    {
        const CWindowArray& windows = m_App->GetCurrentSkin()->windows;
        for (size_t i = 0; i < windows.size(); ++i)
            if (windows[i] && windows[i]->GetID() == name)
                return int(i);
        return -1;
    }

    // The command as a menu sends it: the control window handles it with the menu as the
    // event's object (none for a key).
    void Command(int id, wxMenu* from = nullptr)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(from);
        m_App->GetControlWindow()->GetEventHandler()->ProcessEvent(command);
        PumpEvents(20);
    }
    // The menu of the item in the window; it leaves its context in the control window.
    std::unique_ptr<wxMenu> ItemMenu(const wxString& window, const wxString& item)
    {
        CWindowContainer* container = Window(window);
        CItem* found = container ? container->FindItem(item) : nullptr;
        if (!found)
            return nullptr;
        wxString title;
        return std::unique_ptr<wxMenu>(found->GetContextMenu(found->GetItemRect().GetTopLeft() + wxPoint(2, 2), title));
    }

    CTestClock m_Clock;
    CTestHome m_Home;
    CTempDir m_Config;
    CStartedApplication m_App;
};
}   // namespace

// Showing and hiding one window or all of them writes the settings file once and holds after a
// restart.
TEST_F(MenuCommandsTest, VisibilityOfOneAndAllWindowsHoldsAcrossARestart)
{
    ASSERT_TRUE(Start());
    const char* const names[] = {"Calendar", "Event List", "Todo List"};
    struct Row
    {
        const char* what;
        int id;   // a window's name for its own toggle
        const char* window;
        std::vector<bool> shown;   // Calendar, Event List, Todo List
    };
    const Row rows[] = {
        {"hide the calendar", 500, "Calendar", {false, true, true}},
        {"hide the task list", 500, "Todo List", {false, true, false}},
        {"show the calendar", 500, "Calendar", {true, true, false}},
        {"hide all", 549, nullptr, {false, false, false}},
        {"show all", 548, nullptr, {true, true, true}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        const int id = row.window ? row.id + Position(row.window) : row.id;
        {
            CLogCapture log(0x1F);
            Command(id);
            log.Flush();
            EXPECT_EQ(1, log.Count("Flushed the config to disk")) << "one write for every window";
        }
        for (int restart = 0; restart < 2; ++restart)
        {
            // A window that fades out is shown until the fading ends, on the program's clock.
            (void)PumpUntil([&] {
                m_Clock.AdvanceMillis(50);
                for (size_t i = 0; i < 3; ++i)
                    if (!Window(names[i]) || Window(names[i])->IsShown() != row.shown[i])
                        return false;
                return true;
            });
            for (size_t i = 0; i < 3; ++i)
            {
                CWindowContainer* window = Window(names[i]);
                ASSERT_NE(nullptr, window) << names[i];
                EXPECT_EQ(row.shown[i], window->IsShown()) << names[i] << " restart " << restart;
                EXPECT_EQ(row.shown[i], m_App->GetConfig()->WindowVisible.Get(window->GetSkinName(), names[i]))
                    << names[i] << " restart " << restart;
            }
            if (restart == 0)
            {
                ASSERT_TRUE(Restart());
            }
        }
    }
}

// The month commands start from the displayed month; the months of the year are those of the
// current year whatever year is shown.
TEST_F(MenuCommandsTest, MonthStepsLandOnTheirMonths)
{
    ASSERT_TRUE(Start());
    struct Row
    {
        int id;
        int fromYear, fromMonth;
        int year, month;
    };
    // Today is 31 December 2025.
    const Row rows[] = {
        {131, 2025, 12, 2026, 1},  {132, 2026, 1, 2025, 12}, {131, 2024, 1, 2024, 2},  {132, 2024, 3, 2024, 2},
        {133, 2024, 2, 2025, 2},   {134, 2025, 2, 2024, 2},  {135, 2027, 3, 2025, 1},  {136, 2020, 6, 2025, 2},
        {146, 2026, 1, 2025, 12},  {130, 2030, 6, 2025, 12},
    };
    for (const Row& row : rows)
    {
        m_App->SetDisplayMonth(wxDateTime(1, wxDateTime::Month(row.fromMonth - 1), row.fromYear));
        Command(row.id);
        const wxDateTime shown = *m_App->GetDisplayMonth();
        EXPECT_EQ(wxDateTime(1, wxDateTime::Month(row.month - 1), row.year, 0, 0, 0), shown)
            << row.id << " from " << row.fromYear << "-" << row.fromMonth << ": " << shown.FormatISOCombined();
    }
}

// A day's menu in the month reaches the editors: each edit entry opens the editor of the item it
// names, "New event" and "New task" open a new item's editor on that day.
TEST_F(MenuCommandsTest, ADaysMenuOpensTheEditorsOfItsItemsAndOfNewOnes)
{
    ASSERT_TRUE(Start("BEGIN:VEVENT\r\nUID:first\r\nSUMMARY:First\r\nDTSTART:20251230T090000\r\n"
                      "DTEND:20251230T100000\r\nEND:VEVENT\r\n"
                      "BEGIN:VEVENT\r\nUID:second\r\nSUMMARY:Second\r\nDTSTART:20251230T140000\r\n"
                      "DTEND:20251230T150000\r\nEND:VEVENT\r\n"));
    CWindowContainer* window = Window("Calendar");
    ASSERT_NE(window, nullptr);
    auto* month = dynamic_cast<CItemCalendar*>(window->FindItem("month"));
    ASSERT_NE(month, nullptr);
    const wxDateTime day(30, wxDateTime::Dec, 2025);
    ASSERT_TRUE(PumpUntil([&] { return m_App->GetCalendarManager()->GetComponent("second") != nullptr; }));
    // A point of the day's cell.
    wxPoint at(-1, -1);
    const wxRect area = month->GetItemRect();
    for (int y = area.GetTop(); y <= area.GetBottom() && at.x < 0; y += 2)
        for (int x = area.GetLeft(); x <= area.GetRight() && at.x < 0; x += 2)
            if (const wxDateTime hit = month->HitTest(wxPoint(x, y)); hit.IsValid() && hit.IsSameDate(day))
                at = wxPoint(x, y);
    ASSERT_GE(at.x, 0);

    const auto chosen = [&](int id) -> CDialogComponent* {
        for (CDialogComponent* editor : CDialogComponent::GetOpenEditors())
            editor->Destroy();
        PumpEvents(20);
        wxString title;
        std::unique_ptr<wxMenu> menu(month->GetContextMenu(at, title));
        if (!menu || !menu->FindItem(id))
            return nullptr;
        Command(id, menu.get());
        const std::vector<CDialogComponent*> open = CDialogComponent::GetOpenEditors();
        return open.size() == 1 ? open[0] : nullptr;
    };
    for (int id : {200, 201})
    {
        CDialogComponent* editor = chosen(id);
        ASSERT_NE(editor, nullptr) << id;
        EXPECT_EQ(editor->GetID(), id == 200 ? "first" : "second");
        EXPECT_EQ(editor->GetName(), "EventDialog");
    }
    for (int id : {102, 105})
    {
        CDialogComponent* editor = chosen(id);
        ASSERT_NE(editor, nullptr) << id;
        EXPECT_EQ(editor->GetID(), "") << id;
        EXPECT_EQ(editor->GetName(), id == 102 ? "EventDialog" : "TodoDialog");
        if (id == 102)
            EXPECT_TRUE(editor->GetStart().IsSameDate(day)) << editor->GetStart().FormatISOCombined();
    }
    for (CDialogComponent* editor : CDialogComponent::GetOpenEditors())
        editor->Destroy();
    PumpEvents(20);
}

// The schedule commands move the first day the window shows: days, weeks, and months as long as
// the month of the first day is in the current year, across year ends and both Februaries.
TEST_F(MenuCommandsTest, ScheduleStepsLandOnTheirDays)
{
    ASSERT_TRUE(Start());
    CWindowContainer* window = Window("Calendar");
    ASSERT_NE(nullptr, window);
    struct Row
    {
        const char* today;   // YYYY-MM-DD
        int offset;          // before the command
        int id;
        const char* first;   // the first day shown afterwards
    };
    const Row rows[] = {
        {"2025-12-31", 0, 148, "2026-01-01"}, {"2026-01-01", 0, 149, "2025-12-31"},
        {"2025-12-28", 0, 150, "2026-01-04"}, {"2026-01-04", 0, 151, "2025-12-28"},
        {"2025-02-10", 0, 152, "2025-03-10"}, {"2025-02-10", 0, 153, "2025-01-13"},
        {"2024-02-10", 0, 152, "2024-03-10"}, {"2024-03-10", -29, 153, "2024-01-12"},
        {"2025-12-15", 0, 152, "2026-01-15"},
        // A first day in a leap February of next year counts February's days in this year.
        {"2023-12-20", 45, 152, "2024-03-02"},
        {"2025-12-31", 40, 147, "2025-12-31"},
    };
    for (const Row& row : rows)
    {
        wxDateTime today;
        ASSERT_TRUE(today.ParseISODate(row.today));
        m_Clock.Set(today + wxTimeSpan::Hours(12));
        window->SetScheduleOffset(row.offset);
        // The entry of a window's "Choose day" menu: its help text names the window.
        CContextMenu menu;
        CContextMenu::AppendMenuItem(&menu, row.id, "step", wxString(), wxString(), false, window);
        Command(row.id, &menu);
        const wxDateTime first = today + wxDateSpan::Days(window->GetScheduleOffset());
        EXPECT_EQ(std::string(row.first), first.FormatISODate().ToStdString()) << row.id << " on " << row.today << " from " << row.offset;
    }
}

// "Snooze all" snoozes every shown alarm for the default snooze time, in seconds.
TEST_F(MenuCommandsTest, SnoozeAllUsesTheDefaultSnoozeTime)
{
    const wxDateTime soon = wxDateTime(m_Clock.Millis() / 1000) + wxTimeSpan::Minutes(10);
    std::string items;
    for (const char* uid : {"standup", "review"})
        items += std::string("BEGIN:VEVENT\r\nUID:") + uid + "\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:" + uid +
                 "\r\nDTSTART:" + soon.Format("%Y%m%dT%H%M%S").ToStdString() + "\r\nDURATION:PT30M\r\n"
                 "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:x\r\nTRIGGER:-PT30M\r\nEND:VALARM\r\nEND:VEVENT\r\n";
    ASSERT_TRUE(Start(items, "AlarmDefaultSnoozeTime=150\n"));
    CWindowAlarm* alarm = m_App->GetCurrentSkin()->alarm;
    ASSERT_NE(nullptr, alarm);
    ASSERT_TRUE(PumpUntil([&] { return alarm->GetVisibleAlarmGUIDs().size() == 2; }));
    Command(199);
    const wxDateTime until = wxDateTime(m_Clock.Millis() / 1000) + wxTimeSpan::Seconds(150);
    for (const char* uid : {"standup", "review"})
        EXPECT_EQ(until, m_App->GetAlarmManager()->GetAlarmSnoozeTime(uid)) << uid;
    EXPECT_TRUE(alarm->GetVisibleAlarmGUIDs().empty());
}

// The switches of a list's menu flip the list window's own value; "Hide completed tasks" and
// "Hide canceled tasks" also make it the default that windows without their own value follow.
TEST_F(MenuCommandsTest, ListSwitchesChangeTheListsValueAndSomeTheDefault)
{
    ASSERT_TRUE(Start());
    struct Row
    {
        int id;
        CConfigSetting<bool> CConfig::*setting;
        const char* window;
        const char* list;
        bool alsoDefault;
    };
    const Row rows[] = {
        {154, &CConfig::TodoListReversePrimarySorting, "Todo List", "tasks", false},
        {155, &CConfig::TodoListReverseSecondarySorting, "Todo List", "tasks", false},
        {156, &CConfig::TodoListHideCompleted, "Todo List", "tasks", true},
        {176, &CConfig::TodoListEmptyAtTop, "Todo List", "tasks", false},
        {178, &CConfig::TodoListHideComing, "Todo List", "tasks", false},
        {179, &CConfig::TodoListHideCanceled, "Todo List", "tasks", true},
        {172, &CConfig::EventListReverseSorting, "Event List", "events", false},
        {173, &CConfig::EventListShowEmptyDays, "Event List", "events", false},
        {174, &CConfig::EventListHideDismissed, "Event List", "events", false},
        {175, &CConfig::EventListHidePastEvents, "Event List", "events", false},
    };
    CConfig* config = m_App->GetConfig();
    for (const Row& row : rows)
    {
        CWindowContainer* window = Window(row.window);
        ASSERT_NE(nullptr, window);
        const wxString skin = window->GetSkinName();
        CConfigSetting<bool>& setting = config->*(row.setting);
        for (int flip = 0; flip < 2; ++flip)
        {
            const bool before = setting.Get(skin, row.window);
            const bool defaultBefore = setting.Get(skin, "Other");
            auto menu = ItemMenu(row.window, row.list);
            ASSERT_NE(nullptr, menu) << row.id;
            const int pending = config->GetSavePendingCount();
            Command(row.id, menu.get());
            EXPECT_EQ(!before, setting.Get(skin, row.window)) << row.id;
            EXPECT_EQ(row.alsoDefault ? !before : defaultBefore, setting.Get(skin, "Other")) << row.id;
            EXPECT_EQ(pending + 1, config->GetSavePendingCount()) << row.id << ": saved once by the tick";
        }
    }
}

// A command for a window that went since its menu was made is logged and changes nothing: a
// list switch, a schedule step and a window's own toggle.
TEST_F(MenuCommandsTest, CommandOnAWindowThatIsGoneIsLoggedAndIgnored)
{
    ASSERT_TRUE(Start());
    auto listMenu = ItemMenu("Event List", "events");
    ASSERT_NE(nullptr, listMenu);
    CWindowContainer* calendar = Window("Calendar");
    ASSERT_NE(nullptr, calendar);
    const wxString skin = calendar->GetSkinName();
    std::unique_ptr<CContextMenu> scheduleMenu(m_App->GetControlWindow()->CreateScheduleMenu(calendar));
    const int lastPosition = int(m_App->GetCurrentSkin()->windows.size()) - 1;

    // The settings now hold only the task list; the refresh command builds the windows anew.
    wxConfigBase* file = wxConfigBase::Get();
    file->DeleteGroup("/ActiveSkins");
    file->Write("/ActiveSkins/Count", 1);
    file->Write("/ActiveSkins/Window1/Skin", skin);
    file->Write("/ActiveSkins/Window1/Name", "Todo List");
    ASSERT_TRUE(file->Flush());
    Command(103);
    ASSERT_TRUE(PumpUntil([&] { return Window("Event List") == nullptr; }));
    ASSERT_EQ(nullptr, Window("Calendar"));

    CLogCapture log(0x1F);
    Command(172, listMenu.get());
    Command(150, scheduleMenu.get());
    Command(500 + lastPosition);
    log.Flush();
    EXPECT_TRUE(log.Contains("OnCommand(172): the list's window " + skin + "::Event List no longer exists")) << log.All();
    EXPECT_TRUE(log.Contains("OnCommand(150): the window Calendar no longer exists")) << log.All();
    EXPECT_TRUE(log.Contains(wxString::Format("OnCommand(%i): there is no window at position %i", 500 + lastPosition,
                                              lastPosition)))
        << log.All();
    EXPECT_FALSE(m_App->GetConfig()->EventListReverseSorting.HasValue(skin, "Event List"));
}

// A menu a script registers keeps working after a hundred settings refreshes: each refresh
// drops the old entries, and the new scripts' entries take the ids from 10000 on again.
TEST_F(MenuCommandsTest, ScriptMenuWorksAfterAHundredRefreshes)
{
    ASSERT_TRUE(wxMkdir(m_Config.File("scripts")));
    ASSERT_TRUE(CTempDir::WriteFile(m_Config.File("scripts/menu.lua"),
                                    "local t = {} for i = 1, 120 do t['k' .. i] = 'Entry ' .. i end\n"
                                    "Toskavelin_RegisterMenuItems(t, function(key) picked = key end)\n"));
    ASSERT_TRUE(Start());
    for (int refresh = 0; refresh < 100; ++refresh)
        ASSERT_TRUE(m_App->RefreshSettings(false)) << refresh;
    CControlWindow* control = m_App->GetControlWindow();
    ASSERT_EQ(120u, control->GetScriptMenuKeys().size());
    std::unique_ptr<wxMenu> menu(control->CreateMenu(nullptr, wxPoint(0, 0), true));
    for (int id : {10000, 10119})
    {
        wxMenu* owner = nullptr;
        wxMenuItem* entry = menu->FindItem(id, &owner);
        ASSERT_NE(nullptr, entry) << id;
        owner->SendEvent(id);
        lua_State* L = m_App->GetLuaState();
        lua_getglobal(L, "picked");
        EXPECT_EQ(entry->GetHelp().ToStdString(), lua_tostring(L, -1) ? lua_tostring(L, -1) : "nil") << id;
        lua_pop(L, 1);
    }
}

// "Expand" and "Collapse" store the task's state in the task states file; help without a help
// book says so in the log; a window's "More settings..." opens its settings dialog, once; the
// options dialog opens once.
TEST_F(MenuCommandsTest, TaskTreeCommandsStoreTheStateAndMissingWindowsAreLogged)
{
    ASSERT_TRUE(Start());
    CControlWindow* control = m_App->GetControlWindow();
    control->SetMenuComponentIds(wxArrayString(1, "parent-task"));
    Command(127);
    EXPECT_TRUE(m_App->GetTaskManager()->AreSubtasksCollapsed("parent-task"));
    Command(126);
    EXPECT_FALSE(m_App->GetTaskManager()->AreSubtasksCollapsed("parent-task"));

    struct Row
    {
        int id;
        const char* logged;
    };
    const Row rows[] = {
        {116, "There is no help book to show user/main.html in."},
    };
    for (const Row& row : rows)
    {
        CLogCapture log(0x1F);
        Command(row.id);
        log.Flush();
        EXPECT_TRUE(log.Contains(row.logged)) << row.id << "\n" << log.All();
    }
    // The first window's settings dialog opens, once.
    Command(550);
    Command(550);
    size_t settings = 0;
    for (wxWindow* window : wxTopLevelWindows)
        if (window->GetName() == "SkinSettings" && !window->IsBeingDeleted())
        {
            ++settings;
            EXPECT_TRUE(static_cast<wxTopLevelWindow*>(window)->GetTitle().Contains(" - ")) << "skin - window";
            window->Destroy();
        }
    EXPECT_EQ(1u, settings);
    // The about box opens, once.
    Command(104);
    Command(5014);
    auto* about = wxDynamicCast(wxWindow::FindWindowByName("About"), wxTopLevelWindow);
    ASSERT_NE(nullptr, about);
    EXPECT_TRUE(about->IsShown());
    size_t abouts = 0;
    for (wxWindow* window : wxTopLevelWindows)
        abouts += window->GetName() == "About";
    EXPECT_EQ(1u, abouts);
    about->Destroy();
    // The manager window opens, once.
    Command(108);
    Command(108);
    auto* manager = wxDynamicCast(wxWindow::FindWindowByName("NewManager"), wxTopLevelWindow);
    ASSERT_NE(nullptr, manager);
    EXPECT_TRUE(manager->IsShown());
    size_t managers = 0;
    for (wxWindow* window : wxTopLevelWindows)
        managers += window->GetName() == "NewManager";
    EXPECT_EQ(1u, managers);
    delete manager;

    // "Options" from the menu opens the options dialog; from the tray it raises the open one.
    CLogCapture log(0x1F);
    Command(100);
    wxWindow* options = wxWindow::FindWindowByName("Options");
    ASSERT_NE(nullptr, options);
    Command(5022);
    log.Flush();
    EXPECT_EQ(options, wxWindow::FindWindowByName("Options"));
    EXPECT_EQ(1, log.Count("Opening the options dialog took")) << log.All();
    options->Destroy();
}

// The dialogs' layouts are read when a dialog first needs them, not at the start: the about box
// reads its own, the manager window its own, and the others stay unread.
TEST_F(MenuCommandsTest, EachDialogReadsItsLayoutWhenItFirstOpens)
{
    struct Layout
    {
        const char* name;      // a layout in the archive
        const char* archive;   // its archive, without ".xrs"
    };
    const Layout layouts[] = {{"About", "about"},           {"NewManager", "newmanager"}, {"Editor", "editors"},
                              {"AlarmSound", "alarm"},      {"GeneralPanel", "options"},  {"Print", "print"},
                              {"BulkChange", "bulkchange"}, {"Categories", "categories"}, {"CustomiseEditor", "customize"}};
    const wxXmlResource* set = wxXmlResource::Get();
    // An earlier test of this process may have read some: the toolkit keeps an archive's layouts
    // in its set even when it is asked to drop them, so only the layouts not in the set before
    // this start can show that the start reads none. What the program itself has read is
    // known afresh at every start.
    std::vector<std::string> before;
    for (const Layout& layout : layouts)
        if (set->GetResourceNode(layout.name))
            before.push_back(layout.name);
    const auto unread = [&](const char* name) {
        return std::find(before.begin(), before.end(), name) != before.end() || !set->GetResourceNode(name);
    };
    ASSERT_TRUE(Start());
    for (const Layout& layout : layouts)
    {
        EXPECT_FALSE(CLayoutResources::IsRead(layout.archive)) << layout.archive << " is read at the start";
        EXPECT_TRUE(unread(layout.name)) << layout.name << " is read at the start";
    }

    CLogCapture log(0x1F);
    Command(104);
    auto* about = wxDynamicCast(wxWindow::FindWindowByName("About"), wxTopLevelWindow);
    ASSERT_NE(nullptr, about);
    EXPECT_NE(nullptr, about->FindWindow("HtmlWindow")) << "the box has its layout's page";
    EXPECT_TRUE(CLayoutResources::IsRead("about"));
    EXPECT_FALSE(CLayoutResources::IsRead("newmanager"));
    EXPECT_TRUE(unread("NewManager"));
    about->Destroy();
    Command(108);
    auto* manager = wxDynamicCast(wxWindow::FindWindowByName("NewManager"), wxTopLevelWindow);
    ASSERT_NE(nullptr, manager);
    EXPECT_TRUE(CLayoutResources::IsRead("newmanager"));
    EXPECT_FALSE(CLayoutResources::IsRead("editors"));
    EXPECT_TRUE(unread("Editor"));
    delete manager;
    log.Flush();
    EXPECT_EQ(2, log.Count("Read the layouts of ")) << log.All();
    EXPECT_EQ(0, log.Count("could not be read")) << log.All();
}

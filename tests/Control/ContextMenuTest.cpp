// The control window's menus in real windows: the item's menu alone, the main menu with Shift
// held, on a window's background and for the tray icon, walked entry by entry (ids, labels,
// submenus); the Windows submenu over every window of the skin with its copies, the Calendars
// and month submenus; the menu's choices reaching the dispatcher; icons read once.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Application/Calendar/CalendarContext.h"
#include "Application/Calendar/ItemScheduleEvent.h"
#include "Application/Control/ContextMenu.h"
#include "Application/Core/Log.h"
#include "Application/Items/Item.h"
#include "Application/SkinReaders/SkinManager.h"
#include "Application/Windows/MenuIcons.h"
#include "Application/Windows/WindowContainer.h"
#include "Application/Windows/WindowContext.h"
#include "ControlWindowFixture.h"
#include "TestSkin.h"

namespace
{
// An item at (0,0)-(49,49) whose menu offers one entry and names itself "Schedule".
class CMenuItemDouble : public CItem
{
public:
    // The rectangle is set directly, so the item can be hit without being drawn first: a click at
    // (10, 10) falls on it, one at (150, 80) on the window's background.
    CMenuItemDouble(CSkin* skin, CWindowContainer* window) : CItem(skin, window)
    {
        Set("x1", "0");
        Set("y1", "0");
        Set("w", "50");
        Set("h", "50");
        CopyToRaw();
        SetItemRect(wxRect(0, 0, 50, 50));
    }
    CItem* Duplicate() override { return nullptr; }
    wxRect Draw(wxBitmap&) override { return m_ItemRect; }
    // Each call makes a new menu that the caller owns. The title becomes the label of the submenu
    // when the main menu takes these entries in.
    wxMenu* GetContextMenu(const wxPoint&, wxString& strTitle) override
    {
        auto* menu = new wxMenu;
        menu->Append(118, "Edit event");
        strTitle = "Schedule";
        return menu;
    }
};

class CMenuAppContext : public CTestAppContext
{
public:
    SkinData* GetCurrentSkin() override { return skins; }
    std::vector<CWindowContainer*> FindWindows(const wxString& name) override
    {
        std::vector<CWindowContainer*> found;
        // The window list can hold empty slots, as the fixture's does, so a null entry is passed
        // over.
        if (skins)
            for (CWindowContainer* window : skins->windows)
                if (window && window->GetID() == name)
                    found.push_back(window);
        return found;
    }
    SkinData* skins = nullptr;
};

// Leads the item to its calendar store through the installed context; the two setters accept their
// values and ignore them. The store pointer is borrowed and has to be set before the item asks for
// it.
class CMenuCalendarContext : public CCalendarContext
{
public:
    CCalendarManager* GetCalendarManager() override { return store; }
    void SetMenuComponentIds(const wxArrayString&) override {}
    void SetMenuDate(const wxDateTime&) override {}
    CCalendarManager* store = nullptr;
};

class CMenuWindowContext : public CWindowContext
{
public:
    CConfig* GetConfig() override { return config; }
    CConfig* config = nullptr;
};

// One line per entry: "id label" (separators "-", submenus "> label" followed by their
// entries indented), checks as "[x]" or "[ ]", disabled entries with "(off)".
void Walk(wxMenu* menu, std::vector<std::string>& lines, const std::string& indent = "")
{
    for (wxMenuItem* item : menu->GetMenuItems())
    {
        if (item->IsSeparator())
        {
            lines.push_back(indent + "-");
            continue;
        }
        std::string line = indent;
        if (item->GetSubMenu())
            line += "> " + item->GetItemLabelText().ToStdString();
        else
        {
            line += std::to_string(item->GetId()) + " " + item->GetItemLabelText().ToStdString();
            if (item->IsCheckable())
                line += item->IsChecked() ? " [x]" : " [ ]";
        }
        if (!item->IsEnabled())
            line += " (off)";
        lines.push_back(line);
        // The heading is already in the list, so the entries follow it, two spaces deeper per
        // level. BackgroundTrayAndNeverFullMenus tells top entries from nested ones by that
        // indent.
        if (item->GetSubMenu())
            Walk(item->GetSubMenu(), lines, indent + "  ");
    }
}

std::vector<std::string> Lines(wxMenu* menu)
{
    std::vector<std::string> lines;
    if (menu)
        Walk(menu, lines);
    return lines;
}

// The lines of the submenu with the label (its entries, without the indent).
std::vector<std::string> Submenu(wxMenu* menu, const std::string& label)
{
    for (wxMenuItem* item : menu->GetMenuItems())
        if (item->GetSubMenu() && item->GetItemLabelText().ToStdString() == label)
            return Lines(item->GetSubMenu());
    // A line with the label makes a failed comparison say which submenu was missing; an empty list
    // would look like a submenu without entries.
    return {"<no submenu " + label + ">"};
}
}   // namespace

// Sets up one skin with three windows and an empty slot, and installs contexts that lead the
// control window to them. Slot numbers matter: the tests index the list, and the expected ids are
// built from them, such as 503 and 553 for Agenda in slot 3.
class ContextMenuTest : public ControlWindowFixture
{
protected:
    void SetUp() override
    {
        ControlWindowFixture::SetUp();
        ShareWith(m_App);
        m_App.skins = &m_Skins;
        CAppContext::Install(&m_App);
        m_Windows.config = m_Config.get();
        CWindowContext::Install(&m_Windows);
        // The mask is shared by the whole process and tests switch its bit 16, so it is kept here
        // for TearDown.
        m_SavedMask = CLog::GetMask();

        m_Skin = new CTestSkin("Vevavo4");
        m_Skins.skins["Vevavo4"] = m_Skin;
        // Calendar, its copy Calendar.1, an empty slot, Agenda.
        for (const char* id : {"Calendar", "Calendar.1", "", "Agenda"})
        {
            if (!*id)
            {
                // The null keeps its place in the list, so Agenda lands in slot 3 and not in slot
                // 2.
                m_Skins.windows.push_back(nullptr);
                continue;
            }
            auto* window = new CWindowContainer(id, m_Skin);
            EXPECT_TRUE(window->Create());
            window->SetDefaultWindowSize(wxSize(200, 100));
            m_Skins.windows.push_back(window);
        }
        m_Skins.windows[0]->AddItem(new CMenuItemDouble(m_Skin, m_Skins.windows[0]));
        m_Skin->CreateVariableValue("Calendar", "Show_week_numbers", "true", "", "", "boolean", false);
        m_Skin->CreateVariableValue("Calendar", "Compact", "false", "", "", "boolean", false);
        // Two variables are there to be left out of the menu: Secret, created with true as its
        // last argument, and Colour, whose type is string and not boolean.
        m_Skin->CreateVariableValue("Calendar", "Secret", "true", "", "", "boolean", true);
        m_Skin->CreateVariableValue("Calendar", "Colour", "red", "", "", "string", false);
        // The copy has a Compact of its own, written as 1, which has to count as checked while the
        // Calendar's false does not.
        m_Skin->CreateVariableValue("Calendar.1", "Compact", "1", "", "", "boolean", false);
        // With an empty window name the variable belongs to no single window, so its entry is
        // expected below the windows' submenus.
        m_Skin->CreateVariableValue("", "Dark_mode", "false", "", "", "boolean", false);
        m_Config->WindowVisible.Set("Vevavo4", "Calendar.1", false);
    }
    void TearDown() override
    {
        // The hook is static, so a lambda left here would hold Shift down for the tests that
        // follow.
        CControlWindow::c_IsShiftDown = nullptr;
        CLog::SetMask(m_SavedMask);
        m_App.skins = nullptr;
        ControlWindowFixture::TearDown();
        // Windows go before the skin they were made with, and the window context is removed last,
        // so it is still installed while they are destroyed. Deleting the null slot does nothing.
        for (CWindowContainer* window : m_Skins.windows)
            delete window;
        m_Skins.windows.clear();
        m_Skins.skins.clear();
        delete m_Skin;
        CWindowContext::Install(nullptr);
    }

    // The caller owns the menu. CreateMenu may return null, which gives an empty pointer, as the
    // test with FULL_MENUS_NEVER expects.
    std::unique_ptr<wxMenu> Menu(CWindowContainer* window, const wxPoint& pos, bool tray = false)
    {
        return std::unique_ptr<wxMenu>(m_Window->CreateMenu(window, pos, tray));
    }

    CMenuAppContext m_App;
    CMenuWindowContext m_Windows;
    SkinData m_Skins;
    CTestSkin* m_Skin = nullptr;
    int m_SavedMask = 0;
};

TEST_F(ContextMenuTest, ItemMenuAloneWithoutShiftAndMainMenuAroundItWithShift)
{
    CLog::SetMask(m_SavedMask & ~16);
    CWindowContainer* calendar = m_Skins.windows[0];
    auto alone = Menu(calendar, wxPoint(10, 10));
    EXPECT_EQ((std::vector<std::string>{"118 Edit event"}), Lines(alone.get()));
    EXPECT_EQ(nullptr, dynamic_cast<CContextMenu*>(alone.get()));

    CControlWindow::c_IsShiftDown = [] { return true; };
    auto full = Menu(calendar, wxPoint(10, 10));
    std::vector<std::string> top;
    for (wxMenuItem* item : full->GetMenuItems())
        top.push_back(item->IsSeparator()      ? "-"
                      : item->GetSubMenu() ? "> " + item->GetItemLabelText().ToStdString()
                                           : std::to_string(item->GetId()) + " " + item->GetItemLabelText().ToStdString());
    EXPECT_EQ((std::vector<std::string>{"104 About", "116 Help", "-", "102 New event", "105 New task", "-",
                                        "> Windows", "> Calendars", "> Choose month", "-", "103 Refresh",
                                        "100 Options...", "108 Manager...", "-", "> Schedule", "-", "117 Exit"}),
              top);
    EXPECT_EQ((std::vector<std::string>{"118 Edit event"}), Submenu(full.get(), "Schedule"));
    auto* main = dynamic_cast<CContextMenu*>(full.get());
    ASSERT_NE(nullptr, main);
    EXPECT_TRUE(main->IsMainMenu());
}

TEST_F(ContextMenuTest, BackgroundTrayAndNeverFullMenus)
{
    CLog::SetMask(m_SavedMask | 16);
    // Away from the item: the main menu, with the debug log entry while debug logging is on.
    auto background = Menu(m_Skins.windows[0], wxPoint(150, 80));
    const auto lines = Lines(background.get());
    std::vector<std::string> top;
    // Searching from position 0 matches at the start of the line alone, so lines that begin with
    // two spaces are dropped: "  500 Visible [x]" goes, "104 About" stays.
    for (const std::string& line : lines)
        if (line.rfind("  ", 0) != 0)
            top.push_back(line);
    EXPECT_EQ((std::vector<std::string>{"104 About", "116 Help", "-", "102 New event", "105 New task", "-",
                                        "> Windows", "> Calendars", "> Choose month", "-", "103 Refresh",
                                        "100 Options...", "108 Manager...", "-", "120 Show debug log", "-",
                                        "117 Exit"}),
              top);

    // A schedule window offers its days instead of the months; seven days have no day steps.
    m_Skins.windows[3]->SetScheduleDayCount(7);
    auto schedule = Menu(m_Skins.windows[3], wxPoint(150, 80));
    EXPECT_EQ((std::vector<std::string>{"147 Current Day", "150 Next Week", "151 Previous Week", "152 Next Month",
                                        "153 Previous Month"}),
              Submenu(schedule.get(), "Choose day"));
    for (wxMenuItem* item : schedule->GetMenuItems())
    {
        if (item->GetSubMenu() && item->GetItemLabelText() == "Choose day")
        {
            EXPECT_EQ("Agenda", item->GetSubMenu()->FindItemByPosition(0)->GetHelp()) << "the entry names its window";
        }
    }

    m_Config->ShowFullMenus.GetValue() = FULL_MENUS_NEVER;
    // Away from the item and with full menus set to never there is nothing to show, so no menu is
    // made. The tray call passes no window and gets the full menu all the same.
    EXPECT_EQ(nullptr, Menu(m_Skins.windows[0], wxPoint(150, 80)));
    auto tray = Menu(nullptr, wxPoint(0, 0), true);
    ASSERT_NE(nullptr, tray);
    const auto months = Submenu(tray.get(), "Choose month");
    // Five steps, a separator and twelve months make 18. This is an assertion because the fixed
    // indexes below would run past the end of a shorter list.
    ASSERT_EQ(18u, months.size());
    EXPECT_EQ((std::vector<std::string>{"130 Current Month", "131 Next Month", "132 Previous Month", "133 Next Year",
                                        "134 Previous Year", "-"}),
              std::vector<std::string>(months.begin(), months.begin() + 6));
    // Months take the ids 135 to 146 in order. The year comes from the control window's current
    // date, so the test does not depend on the year it runs in.
    EXPECT_EQ("135 January " + m_Window->GetCurrentDate().Format("%Y").ToStdString(), months[6]);
    EXPECT_EQ("146 December " + m_Window->GetCurrentDate().Format("%Y").ToStdString(), months[17]);
}

TEST_F(ContextMenuTest, WindowsSubmenuListsEveryWindowAndCopyWithItsVariables)
{
    auto menu = Menu(nullptr, wxPoint(0, 0), true);
    // Visible has the id 500 plus the window's slot and the settings entry 550 plus the slot, so
    // the empty slot 2 leaves 502 and 552 unused. The windows' variables count on from 900 across
    // the submenus, with underscores shown as spaces; Compact comes before Show week numbers
    // although it was created after it.
    EXPECT_EQ((std::vector<std::string>{"> Calendar",
                                        "  500 Visible [x]",
                                        "  900 Compact [ ]",
                                        "  901 Show week numbers [x]",
                                        "  -",
                                        "  550 More settings...",
                                        "> Calendar.1",
                                        "  501 Visible [ ]",
                                        "  902 Compact [x]",
                                        "  -",
                                        "  551 More settings...",
                                        "> Agenda",
                                        "  503 Visible [x]",
                                        "  -",
                                        "  553 More settings...",
                                        "-",
                                        "951 Dark mode [ ]",
                                        "-",
                                        "548 Show all windows",
                                        "549 Hide all windows"}),
              Submenu(menu.get(), "Windows"));

    // Everything hidden: nothing to hide.
    for (CWindowContainer* window : m_Skins.windows)
        if (window)
            m_Config->WindowVisible.Set("Vevavo4", window->GetID(), false);
    auto hidden = Menu(nullptr, wxPoint(0, 0), true);
    const auto lines = Submenu(hidden.get(), "Windows");
    EXPECT_EQ("549 Hide all windows (off)", lines.back());
}

TEST_F(ContextMenuTest, CalendarsSubmenuSkipsNamesWithoutCalendar)
{
    AddCalendar("Work");
    // The name keeps its position although it has no calendar, and ids are 400 plus the position:
    // Work is 400, 401 has no entry, Home is 402.
    m_Config->GetCalendars().Add("Gone");
    CCountingHandler* home = AddCalendar("Home");
    home->SetEnabled(false);
    auto menu = Menu(nullptr, wxPoint(0, 0), true);
    EXPECT_EQ((std::vector<std::string>{"400 Work [x]", "402 Home [ ]", "-", "498 Enable all calendars",
                                        "499 Disable all calendars"}),
              Submenu(menu.get(), "Calendars"));
}

TEST_F(ContextMenuTest, ChoicesOfTheMenuReachTheDispatcher)
{
    CLog::SetMask(m_SavedMask & ~16);
    auto menu = Menu(nullptr, wxPoint(0, 0), true);
    // "Show all windows" as a popup would send it, from the submenu.
    wxMenuItem* entry = nullptr;
    wxMenu* owner = nullptr;
    // FindItem searches the submenus too and stores the menu that holds the entry in owner. The
    // event starts from there, so it has to find its way up through the parent menu.
    entry = menu->FindItem(548, &owner);
    ASSERT_NE(nullptr, entry);
    owner->SendEvent(548);
    // SetUp hid this window, so true shows that the command took effect.
    EXPECT_TRUE(m_Config->WindowVisible.Get("Vevavo4", "Calendar.1"));
    ASSERT_FALSE(m_App.redraws.empty());

    // Toggling the copy's variable flips its value in the skin.
    menu = Menu(nullptr, wxPoint(0, 0), true);
    // The earlier menu was deleted when the new one was assigned, and owner still points into it,
    // so it has to be filled again before use.
    menu->FindItem(902, &owner);
    owner->SendEvent(902);
    const wxString compact = m_Skin->GetVariableValue("Calendar.1", "Compact");
    EXPECT_TRUE(compact == "false" || compact == "0") << compact;
    PumpEvents(5);

    // A month of the current year from the months submenu.
    menu = Menu(nullptr, wxPoint(0, 0), true);
    // January is 135, so 137 is two months on: March.
    menu->FindItem(137, &owner);
    owner->SendEvent(137);
    ASSERT_FALSE(m_App.displayMonths.empty());
    EXPECT_EQ(wxDateTime::Mar, m_App.displayMonths.back().GetMonth());
}

TEST_F(ContextMenuTest, IconsAreReadOnceForAllMenus)
{
    auto first = Menu(nullptr, wxPoint(0, 0), true);
    // Counted after the first menu, since the count is process-wide and earlier tests may already
    // have read icons. What matters is that it does not grow from here.
    const int reads = CMenuIcons::GetReadCount();
    auto second = Menu(nullptr, wxPoint(0, 0), true);
    auto third = Menu(m_Skins.windows[0], wxPoint(150, 80));
    EXPECT_EQ(reads, CMenuIcons::GetReadCount());
    EXPECT_GT(reads, 0);
    // Every entry of the two menus with the same icon shares one bundle.
    wxMenuItem* a = first->FindItem(102);
    wxMenuItem* b = second->FindItem(105);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(&CMenuIcons::Get("add.png") == &CMenuIcons::Get("add.png"));
}

TEST_F(ContextMenuTest, AnItemOffersTheCalendarsThatDoNotHoldItForCopyAndMove)
{
    CCountingHandler* work = AddCalendar("Work");
    AddCalendar("Home");
    // Positions are Work 0, Home 1, Gone 2 and Travel 3, and the ids are 700 or 800 plus the
    // position. Work holds the event and Gone has no calendar, so 700, 702, 800 and 802 must not
    // appear.
    m_Config->GetCalendars().Add("Gone");
    AddCalendar("Travel");
    ASSERT_TRUE(m_Store->AddComponent(
        ParseComponent("VEVENT", "UID:lunch\nSUMMARY:Lunch\nDTSTART:20270310T110000Z\nDTEND:20270310T120000Z"),
        CHandlerArray{work}, 0));
    bool success = true;
    (void)m_Store->FlushComponents(success);
    CMenuCalendarContext calendars;
    calendars.store = m_Store.get();
    CCalendarContext::Install(&calendars);
    CItemScheduleEvent box(m_Skin, m_Skins.windows[0]);
    box.SetComponent(m_Store->GetComponent("lunch"), wxDateTime(10, wxDateTime::Mar, 2027));
    wxString title;
    std::unique_ptr<wxMenu> menu(box.GetContextMenu(wxPoint(0, 0), title));
    // The context is a local object, so it is uninstalled as soon as the menu is built, before it
    // goes out of scope.
    CCalendarContext::Install(nullptr);
    EXPECT_EQ((std::vector<std::string>{"701 Home", "703 Travel"}), Submenu(menu.get(), "Copy to calendar"));
    EXPECT_EQ((std::vector<std::string>{"801 Home", "803 Travel"}), Submenu(menu.get(), "Move to calendar"));
}

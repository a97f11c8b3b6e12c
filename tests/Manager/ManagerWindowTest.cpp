// The manager window in a real window: how it opens, its views, kinds, toolbar, sort menu,
// search box, count line, closing, and its rows rebuilt after the store changes.
#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Application/Dialogs/ToolButton.h"
#include "ManagerFixture.h"

namespace
{
// Ids of the menu's entries, "-" for a separator, a checked entry starred.
std::string MenuIds(wxMenu* menu)
{
    std::string text;
    for (wxMenuItem* item : menu->GetMenuItems())
    {
        text += text.empty() ? "" : " ";
        text += item->IsSeparator() ? std::string("-") : std::to_string(item->GetId());
        if (item->IsCheckable() && item->IsChecked())
            text += "*";
    }
    return text;
}

void Click(wxWindow* window, int id)
{
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}
}   // namespace

class ManagerWindowTest : public ManagerFixture
{
};

// The window opens on events and on the last used view, with the search box focused, the
// title, the count line and the selection buttons off; the tasks switch keeps the view, empties
// the search and shows the task list's sort title; a second opening raises the same window.
TEST_F(ManagerWindowTest, OpensOnEventsAndSwitchesToTasks)
{
    m_Config.ManagerActiveFilter = 1015;
    AddEvent("SUMMARY:Meeting\nDTSTART:20250916T090000\nDTEND:20250916T100000");
    AddEvent("SUMMARY:Lunch\nDTSTART:20250917T120000\nDTEND:20250917T130000");
    AddTask("SUMMARY:Report\nDUE:20250920T120000");
    CDialogNewManager* window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window, CDialogNewManager::Open());
    EXPECT_EQ("NewManager", window->GetName());
    EXPECT_TRUE(window->GetTitle().StartsWith("Manager .:. "));
    EXPECT_FALSE(window->IsShowingTasks());
    EXPECT_EQ(1015, window->GetSelectedFilter());
    EXPECT_TRUE(window->GetToolButton(CDialogNewManager::TOOLBUTTON_CURRENT)->IsToggled());
    EXPECT_FALSE(window->GetToolButton(CDialogNewManager::TOOLBUTTON_ORIGINAL)->IsToggled());
    EXPECT_TRUE(Inside(FocusedWidget(window), window->GetSearchEdit()));
    // The search box shows the theme's magnifier before its text.
    const std::string magnifier = LeadingIconName(window->FindWindow(2002));
    EXPECT_TRUE(magnifier == "edit-find-symbolic" || magnifier == "system-search-symbolic") << "'" << magnifier << "'";
    EXPECT_EQ("Total: 2 (Selected: 0)", window->GetDetailsText()->GetLabel());
    for (int i = CDialogNewManager::TOOLBUTTON_EDIT; i <= CDialogNewManager::TOOLBUTTON_CHANGE; ++i)
        EXPECT_FALSE(window->GetToolButton(CDialogNewManager::eToolButton(i))->IsButtonEnabled()) << i;
    EXPECT_TRUE(window->GetToolButton(CDialogNewManager::TOOLBUTTON_NEW)->IsButtonEnabled());
    EXPECT_FALSE(window->GetMenuBar()->IsEnabled(1007));
    EXPECT_EQ("Sort by start time", window->GetToolButton(CDialogNewManager::TOOLBUTTON_SORT)->GetLabel());
    SaveShot(window, "manager-events");

    window->GetSearchEdit()->SetValue("lunch");
    EXPECT_EQ("Total: 1 (Selected: 0)", window->GetDetailsText()->GetLabel());
    window->GetListBox()->SelectAll();
    window->UpdateToolbuttonStatus();
    EXPECT_TRUE(window->GetToolButton(CDialogNewManager::TOOLBUTTON_EDIT)->IsButtonEnabled());
    EXPECT_TRUE(window->GetMenuBar()->IsEnabled(1007));

    Click(window, 101);
    EXPECT_TRUE(window->IsShowingTasks());
    EXPECT_EQ(1015, window->GetSelectedFilter());
    EXPECT_EQ("", window->GetSearchEdit()->GetValue());
    EXPECT_EQ("Report", Shown(window->GetListBox()));
    EXPECT_EQ("Total: 1 (Selected: 0)", window->GetDetailsText()->GetLabel());
    EXPECT_EQ("Sort by due time", window->GetToolButton(CDialogNewManager::TOOLBUTTON_SORT)->GetLabel());
}

// At 100 % and at 200 % the page buttons (Events, Tasks) stand whole in their column and the
// tool buttons, captions included, in their row; the list stands beside and below them, over
// none of them.
TEST_F(ManagerWindowTest, ThePageColumnAndTheToolbarHoldTheirButtonsAtEveryScale)
{
    AddEvent("SUMMARY:Meeting\nDTSTART:20250916T090000\nDTEND:20250916T100000");
    const double resolution = gdk_screen_get_resolution(gdk_screen_get_default());
    for (double scale : {1.0, 2.0})
    {
        SCOPED_TRACE("at " + std::to_string(scale));
        gdk_screen_set_resolution(gdk_screen_get_default(), 96.0 * scale);
        CDialogNewManager* window = Open();
        ASSERT_NE(window, nullptr);
        wxWindow* column = window->FindWindow(1001);
        wxWindow* toolbar = window->FindWindow(1002);
        ASSERT_TRUE(column && toolbar);
        const wxRect list = window->GetListBox()->GetScreenRect();
        for (int page : {100, 101})
        {
            const wxRect button = window->FindWindow(page)->GetScreenRect();
            EXPECT_TRUE(column->GetScreenRect().Contains(button)) << page;
            EXPECT_FALSE(list.Intersects(button)) << page;
        }
        for (int i = CDialogNewManager::TOOLBUTTON_ORIGINAL; i < CDialogNewManager::TOOLBUTTON_LAST; ++i)
        {
            const wxRect button = window->GetToolButton(CDialogNewManager::eToolButton(i))->GetScreenRect();
            EXPECT_TRUE(toolbar->GetScreenRect().Contains(button)) << i;
            EXPECT_FALSE(list.Intersects(button)) << i;
        }
        Click(window, 5100);
        PumpEvents(50);
        ASSERT_EQ(nullptr, CDialogNewManager::Find());
    }
    gdk_screen_set_resolution(gdk_screen_get_default(), resolution);
}

// The search box holds a few words beside its icons, and at 200 % it is twice as high as at
// 100 %, as its text is: the theme's least height is in pixels, and a box of that height was no
// higher than its text.
TEST_F(ManagerWindowTest, TheSearchBoxHoldsAFewWordsAndGrowsWithTheScale)
{
    const double resolution = gdk_screen_get_resolution(gdk_screen_get_default());
    int heightAt100 = 0;
    for (double scale : {1.0, 2.0})
    {
        SCOPED_TRACE("at " + std::to_string(scale));
        gdk_screen_set_resolution(gdk_screen_get_default(), 96.0 * scale);
        CDialogNewManager* window = Open();
        ASSERT_NE(window, nullptr);
        wxWindow* search = window->GetSearchEdit();
        ASSERT_TRUE(search);
        const int words = search->GetCharWidth() * 20;
        const auto textWidth = [search] {
            GdkRectangle area{};
            gtk_entry_get_text_area(GTK_ENTRY(search->GetHandle()), &area);
            return area.width;
        };
        (void)PumpUntil([&] { return textWidth() >= words; }, 10000);
        EXPECT_GE(textWidth(), words);
        EXPECT_GE(textWidth(), search->GetTextExtent(_("Search")).x);
        if (scale == 1.0)
            heightAt100 = search->GetSize().y;
        else
            EXPECT_GE(search->GetSize().y, 2 * heightAt100 - 1);
        Click(window, 5100);
        PumpEvents(50);
        ASSERT_EQ(nullptr, CDialogNewManager::Find());
    }
    gdk_screen_set_resolution(gdk_screen_get_default(), resolution);
}

// The sort menu lists ten keys for events and twelve for tasks (priority and status), keeps the
// ids of the last two, checks the applying key and the reverse state; a new key keeps the
// reverse state, and reversing negates the stored column.
TEST_F(ManagerWindowTest, SortMenu)
{
    CDialogNewManager* window = Open();
    std::unique_ptr<wxMenu> events(window->CreateSortMenu());
    EXPECT_EQ("1021* 1022 1023 1024 1025 1026 1027 1028 1031 1032 - 1018", MenuIds(events.get()));
    wxCommandEvent reverse(wxEVT_MENU, 1018);
    window->GetEventHandler()->ProcessEvent(reverse);
    EXPECT_EQ(-1, m_Config.ManagerEventSortColumn.GetValue());
    wxCommandEvent summary(wxEVT_MENU, 1023);
    window->GetEventHandler()->ProcessEvent(summary);
    EXPECT_EQ(-3, m_Config.ManagerEventSortColumn.GetValue());
    EXPECT_EQ("Sort by summary", window->GetToolButton(CDialogNewManager::TOOLBUTTON_SORT)->GetLabel());
    Click(window, 101);
    std::unique_ptr<wxMenu> tasks(window->CreateSortMenu());
    EXPECT_EQ("1021 1022* 1023 1024 1025 1026 1027 1028 1029 1030 1031 1032 - 1018", MenuIds(tasks.get()));
    EXPECT_EQ(2, m_Config.ManagerTodoSortColumn.GetValue());
}

// A view button stores the view and rebuilds the rows without a search; a stored view that is
// none of the three shows no rows and no toggled button.
TEST_F(ManagerWindowTest, Views)
{
    m_Config.ManagerActiveFilter = 1099;
    AddEvent("SUMMARY:Past\nDTSTART:20250901T090000\nDTEND:20250901T100000");
    AddEvent("SUMMARY:Coming\nDTSTART:20250920T090000\nDTEND:20250920T100000");
    CDialogNewManager* window = Open();
    EXPECT_EQ("", Shown(window->GetListBox()));
    for (int i = CDialogNewManager::TOOLBUTTON_ORIGINAL; i <= CDialogNewManager::TOOLBUTTON_UPCOMING; ++i)
        EXPECT_FALSE(window->GetToolButton(CDialogNewManager::eToolButton(i))->IsToggled());
    window->GetSearchEdit()->SetValue("past");
    Click(window, 1016);
    EXPECT_EQ(1016, m_Config.ManagerActiveFilter.GetValue());
    EXPECT_EQ("", window->GetSearchEdit()->GetValue());
    EXPECT_EQ("Coming", Shown(window->GetListBox()));
    EXPECT_TRUE(window->GetToolButton(CDialogNewManager::TOOLBUTTON_UPCOMING)->IsToggled());
    Click(window, 1014);
    EXPECT_EQ("Past,Coming", Shown(window->GetListBox()));
}

// Escape, the close button and the menu's Close end the window and store the description
// switch; while a long operation runs none of them does.
TEST_F(ManagerWindowTest, Closing)
{
    for (int way = 0; way < 3; ++way)
    {
        SCOPED_TRACE(way);
        CDialogNewManager* window = Open();
        const auto close = [&] {
            if (way == 0)
                SendKey(window, GDK_KEY_Escape);
            else if (way == 1)
                Click(window, 5100);
            else
            {
                wxCommandEvent menu(wxEVT_MENU, 2004);
                window->GetEventHandler()->ProcessEvent(menu);
            }
            PumpEvents(50);
        };
        window->SetDontClose(true);
        close();
        ASSERT_EQ(window, CDialogNewManager::Find());
        window->SetDontClose(false);
        window->GetShowDescriptionsItem()->Check(false);
        close();
        EXPECT_EQ(nullptr, CDialogNewManager::Find());
        EXPECT_FALSE(m_Config.ManagerShowDescriptions.GetValue());
        m_Config.ManagerShowDescriptions = true;
    }
}

// New opens an editor for a new item of the shown kind, Edit one per selected item (asking
// first for more than ten), a double click the row's.
TEST_F(ManagerWindowTest, OpensEditors)
{
    for (int i = 0; i < 11; ++i)
        AddEvent("UID:e" + std::to_string(i) + "\nSUMMARY:E" + std::to_string(i) + "\nDTSTART:2025091" +
                 std::to_string(i % 10) + "T090000");
    AddTask("UID:t1\nSUMMARY:T");
    CDialogNewManager* window = Open();
    Click(window, 1010);
    window->GetListBox()->SelectAll();
    Click(window, 1007);
    EXPECT_EQ(1u, m_App.m_Questions.size());
    m_App.m_Answer = 5103;
    window->GetListBox()->DeselectAll();
    window->GetListBox()->Select(0, true);
    Click(window, 1007);
    Click(window, 101);
    Click(window, 1010);
    wxCommandEvent twice(wxEVT_LISTBOX_DCLICK, 1003);
    twice.SetInt(0);
    window->GetEventHandler()->ProcessEvent(twice);
    EXPECT_EQ((std::vector<wxString>{"event '' dated", "event 'e0'", "task ''", "task 't1'"}), m_Calendars.m_Opened);
}

// A sync that changes other items rebuilds the rows at once (the rows point into the store),
// keeping the search, the selection and the first shown row; a removed item leaves the list.
TEST_F(ManagerWindowTest, StoreChangeKeepsSearchAndSelection)
{
    for (int i = 0; i < 60; ++i)
        AddEvent("UID:u" + std::to_string(i) + "\nSUMMARY:Item " + std::to_string(i) +
                 "\nDTSTART:20250901T" + wxString::Format("%02d", 8 + i / 6).ToStdString() +
                 wxString::Format("%02d00", (i % 6) * 10).ToStdString());
    CDialogNewManager* window = Open();
    CComponentListBox* list = window->GetListBox();
    window->GetSearchEdit()->SetValue("item");
    list->ScrollToRow(20);
    list->Select(25, true);
    list->Select(30, true);
    const wxArrayString selected = list->GetSelectedItemGuids();
    const size_t top = list->GetVisibleRowsBegin();
    ASSERT_EQ(2u, selected.size());
    // Another calendar changes one item and adds one; the store tells the window first.
    AddEvent("UID:u3\nSUMMARY:Item 3 moved\nDTSTART:20250901T080500\nLAST-MODIFIED:20250915T100000Z");
    AddEvent("UID:new\nSUMMARY:Other\nDTSTART:20250902T080000", {m_Home});
    EXPECT_TRUE(list->IsDetached());
    EXPECT_EQ(0u, list->GetShownCount());
    PumpEvents(50);
    EXPECT_FALSE(list->IsDetached());
    EXPECT_EQ("item", window->GetSearchEdit()->GetValue());
    EXPECT_EQ(60u, list->GetShownCount());
    EXPECT_EQ(selected, list->GetSelectedItemGuids());
    EXPECT_EQ(top, list->GetVisibleRowsBegin());
    EXPECT_EQ("Total: 60 (Selected: 2)", window->GetDetailsText()->GetLabel());
    EXPECT_TRUE(m_Store.DeleteComponent("u30", nullptr, true, true));
    PumpEvents(50);
    EXPECT_EQ(59u, list->GetShownCount());
    EXPECT_EQ(wxArrayString(1, &selected[0]), list->GetSelectedItemGuids());
}

// Every entry of the File and Items menus, those of the import and export lists too, carries
// its icon from the program's resources.
TEST_F(ManagerWindowTest, MenusCarryTheirIcons)
{
    CDialogNewManager* window = Open();
    wxMenuBar* bar = window->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_GE(bar->GetMenuCount(), 2u);
    std::vector<std::string> missing;
    size_t entries = 0;
    const std::function<void(wxMenu*)> walk = [&](wxMenu* menu) {
        for (wxMenuItem* item : menu->GetMenuItems())
        {
            if (item->IsSeparator())
                continue;
            ++entries;
            if (!item->GetBitmap().IsOk())
                missing.push_back(item->GetItemLabelText().ToStdString());
            if (item->GetSubMenu())
                walk(item->GetSubMenu());
        }
    };
    walk(bar->GetMenu(0));
    walk(bar->GetMenu(1));
    EXPECT_GT(entries, 15u);
    EXPECT_EQ(missing, std::vector<std::string>());
}

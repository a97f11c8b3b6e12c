// The manager's item list and the pointer and keys, in a real window: the menus of the status,
// priority and alarm marks with the entries each row's state allows, clicks on the marks and
// on category labels (left and right alike), the tooltip of each part of a row, and the keys:
// Return opens, the keypad's Enter does not, Delete asks, Ctrl+A selects all, and the Menu key
// and Shift+F10 open the window's menu at the current row.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>

#include "Application/Core/Clock.h"
#include "Application/Model/AlarmManager.h"
#include "ManagerFixture.h"

namespace
{
// The ids of the menu's entries in order, 0 for a separator, joined by ",".
std::string Ids(wxMenu* menu)
{
    std::string ids;
    for (wxMenuItem* item : menu->GetMenuItems())
        ids += (ids.empty() ? "" : ",") + std::to_string(item->IsSeparator() ? 0 : item->GetId());
    return ids;
}

// While it lives: every popup menu that opens on the window is recorded (its ids) and closed,
// after choosing the entry with the id m_Choose when it has one.
class CMenuWatch
{
public:
    explicit CMenuWatch(wxWindow* window) : m_Window(window)
    {
        m_Window->Bind(wxEVT_MENU_OPEN, &CMenuWatch::OnOpen, this);
        m_Window->Bind(wxEVT_MENU_CLOSE, &CMenuWatch::OnClose, this);
    }
    ~CMenuWatch()
    {
        m_Window->Unbind(wxEVT_MENU_OPEN, &CMenuWatch::OnOpen, this);
        m_Window->Unbind(wxEVT_MENU_CLOSE, &CMenuWatch::OnClose, this);
    }
    CMenuWatch(const CMenuWatch&) = delete;
    CMenuWatch& operator=(const CMenuWatch&) = delete;

    // Does what pops a menu up until one has opened (see PopUpUntilShown), then waits for it to
    // close; whether both happened within seconds.
    bool Pop(const std::function<void()>& action)
    {
        const size_t before = m_Opened.size();
        return PopUpUntilShown(action, [&] { return m_Opened.size() > before; }) &&
               PumpUntil([&] { return m_Closed >= m_Opened.size(); });
    }

    std::vector<std::string> m_Opened;
    size_t m_Closed = 0;
    int m_Choose = 0;

private:
    void OnOpen(wxMenuEvent& event)
    {
        wxMenu* menu = event.GetMenu();
        if (!menu || menu->GetParent())
            return;
        m_Opened.push_back(Ids(menu));
        const int choose = m_Choose;
        m_Window->CallAfter([menu, choose] {
            if (wxMenuItem* item = choose ? menu->FindItem(choose) : nullptr)
                gtk_menu_item_activate(GTK_MENU_ITEM(item->GetMenuItem()));
            gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu->m_menu));
        });
    }
    void OnClose(wxMenuEvent& event)
    {
        event.Skip();
        if (event.GetMenu() && !event.GetMenu()->GetParent())
            ++m_Closed;
    }
    wxWindow* m_Window;
};

void Mouse(wxWindow* window, wxEventType type, wxPoint at)
{
    wxMouseEvent event(type);
    event.SetPosition(at);
    event.SetEventObject(window);
    if (type == wxEVT_LEFT_DOWN)
        event.m_leftDown = true;
    else if (type == wxEVT_RIGHT_DOWN)
        event.m_rightDown = true;
    window->GetEventHandler()->ProcessEvent(event);
    PumpEvents(30);
}

const char* const c_Filters = "1243,1241,1242,1244,1247,1245,1246,1248";
const char* const c_Priorities = "1350,1351,1352,1353,1354,1355,1356,1357";
const char* const c_AlarmFilters = "1131,1139,1132,1133,1134,1140,1135,1136";
}   // namespace

class ItemListInputTest : public ManagerFixture
{
protected:
    ~ItemListInputTest() override { (void)CCalendarManager::GetAlarmManager()->SetAlarmSnoozeTime(wxDateTime(), "s"); }
    // A point in the middle of column k of row n, in the list's client coordinates.
    static wxPoint In(const CComponentListBox* list, size_t n, int k)
    {
        const wxArrayInt edges = list->CalculateItemWidths(n, true);
        const int left = k == ITEM_WIDTH_TEXT ? 0 : edges[k - 1];
        return wxPoint((left + edges[k]) / 2, list->GetItemRect(n).y + 12);
    }
    // Where a click lands in row n: the right end of category label k, the middle of column k,
    // or the edge after column k.
    enum class EAt
    {
        Label,
        Middle,
        Edge
    };
    static wxPoint At(const CComponentListBox* list, size_t n, EAt at, int k)
    {
        wxArrayInt labels;
        const wxArrayInt edges = list->CalculateItemWidths(n, true, &labels);
        const int y = list->GetItemRect(n).y + 12;
        if (at == EAt::Label)
            return wxPoint(edges[ITEM_WIDTH_RECURRENCE] + labels[k] - 3, y);
        return at == EAt::Middle ? In(list, n, k) : wxPoint(edges[k], y);
    }
};

// The status menu offers the completion reset only for a row with a completion date; the alarm
// menu the dismiss reset only for a dismissed row, the snooze reset only for one snoozed into
// the future, and "Dismiss next alarm" only while the next alarm lies after the dismissal.
TEST_F(ItemListInputTest, MarkMenus)
{
    AddTask("UID:done\nSUMMARY:Done\nSTATUS:COMPLETED\nCOMPLETED:20250914T100000Z\nPRIORITY:5\nDUE:20250920T100000Z");
    AddTask("UID:open\nSUMMARY:Open\nSTATUS:NEEDS-ACTION\nDUE:20250920T100000Z");
    const std::string alarm = "\nBEGIN:VALARM\nACTION:DISPLAY\nTRIGGER:-PT15M\nEND:VALARM";
    AddTask("UID:r\nSUMMARY:Ringing\nDUE:20250920T100000Z" + alarm);
    AddTask("UID:s\nSUMMARY:Snoozed\nDUE:20250920T100000Z" + alarm);
    AddTask("UID:d\nSUMMARY:Dismissed\nDUE:20250920T100000Z\nX-TOSKAVELIN-LASTALARMACK:20250915T080000Z" + alarm);
    AddTask("UID:q\nSUMMARY:Quiet\nDUE:20250920T100000Z");
    (void)CCalendarManager::GetAlarmManager()->SetAlarmSnoozeTime(CClock::Now() + wxTimeSpan::Hour(), "s");
    CComponentListBox* list = OpenTasks()->GetListBox();
    const std::string reset = std::string(c_AlarmFilters) + ",0,";
    const struct
    {
        const char* summary;
        int column;
        std::string ids;
    } cases[] = {
        {"Done", ITEM_WIDTH_STATUS, std::string(c_Filters) + ",0,1249"},
        {"Open", ITEM_WIDTH_STATUS, c_Filters},
        {"Done", ITEM_WIDTH_PRIORITY, c_Priorities},
        {"Ringing", ITEM_WIDTH_ALARM, reset + "1458"},
        {"Snoozed", ITEM_WIDTH_ALARM, reset + "1137,1458"},
        {"Dismissed", ITEM_WIDTH_ALARM, reset + "1138,1458"},
        {"Quiet", ITEM_WIDTH_ALARM, c_AlarmFilters},
        {"Done", ITEM_WIDTH_URL, ""},
        {"Done", ITEM_WIDTH_TEXT, ""},
    };
    for (const auto& c : cases)
    {
        std::unique_ptr<wxMenu> menu(list->CreateMarkMenu(IndexOf(list, c.summary), c.column));
        EXPECT_EQ(menu ? Ids(menu.get()) : "", c.ids) << c.summary << " column " << c.column;
    }
}

// A click on a category label filters by it and selects the row; a click on a mark opens its
// menu below the column, left and right alike, and its entry puts the filter into the search
// box; the reset entries go to the manager with the row's UID. A click on the text, or on an
// edge between columns, opens nothing.
TEST_F(ItemListInputTest, Clicks)
{
    AddTask("UID:done\nSUMMARY:Done\nSTATUS:COMPLETED\nCOMPLETED:20250914T100000Z\nPRIORITY:5\nDUE:20250920T100000Z\n"
            "CATEGORIES:Big Project,Home");
    AddTask("UID:other\nSUMMARY:Other\nSTATUS:NEEDS-ACTION\nDUE:20250921T100000Z");
    CDialogNewManager* window = OpenTasks();
    CComponentListBox* list = window->GetListBox();
    CMenuWatch watch(list);
    const size_t done = IndexOf(list, "Done");

    // Each place is worked out at its click, from the list as it is then: the window manager
    // may still resize the window while the test runs, and the columns move with its width.
    const struct
    {
        wxEventType type;
        EAt at;
        int k;
        int choose;
        std::string menu, search;
    } cases[] = {
        {wxEVT_LEFT_DOWN, EAt::Label, 0, 0, "", "category:Big Project"},
        {wxEVT_RIGHT_DOWN, EAt::Label, 1, 0, "", "category:Home"},
        {wxEVT_LEFT_DOWN, EAt::Middle, ITEM_WIDTH_STATUS, 1246, std::string(c_Filters) + ",0,1249", "status:!Completed"},
        {wxEVT_RIGHT_DOWN, EAt::Middle, ITEM_WIDTH_PRIORITY, 1351, c_Priorities, "priority:High"},
        {wxEVT_LEFT_DOWN, EAt::Middle, ITEM_WIDTH_TEXT, 0, "", ""},
        {wxEVT_LEFT_DOWN, EAt::Edge, ITEM_WIDTH_STATUS, 0, "", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "place " << static_cast<int>(c.at) << " of " << c.k);
        window->GetSearchEdit()->SetValue(wxString());
        PumpEvents(20);
        list->DeselectAll();
        watch.m_Opened.clear();
        watch.m_Choose = c.choose;
        const auto click = [&] { Mouse(list, c.type, At(list, done, c.at, c.k)); };
        if (c.menu.empty())
            click();
        else
            EXPECT_TRUE(watch.Pop(click));
        (void)PumpUntil([&] { return window->GetSearchEdit()->GetValue().ToStdString() == c.search; });
        EXPECT_EQ(watch.m_Opened.empty() ? "" : watch.m_Opened[0], c.menu);
        EXPECT_EQ(watch.m_Opened.size(), c.menu.empty() ? 0u : 1u);
        EXPECT_EQ(window->GetSearchEdit()->GetValue().ToStdString(), c.search);
    }

    // The completion reset reaches the manager, which takes the date off the task.
    window->GetSearchEdit()->SetValue(wxString());
    PumpEvents(20);
    watch.m_Opened.clear();
    watch.m_Choose = 1249;
    const size_t row = IndexOf(list, "Done");
    ASSERT_TRUE(watch.Pop([&] { Mouse(list, wxEVT_LEFT_DOWN, In(list, row, ITEM_WIDTH_STATUS)); }));
    ASSERT_EQ(watch.m_Opened.size(), 1u);
    const auto completed = [&] {
        return icalcomponent_get_first_property(m_Store.GetComponent("done")->component, ICAL_COMPLETED_PROPERTY);
    };
    (void)PumpUntil([&] { return completed() == nullptr; });
    EXPECT_EQ(completed(), nullptr);
    EXPECT_TRUE(list->IsSelected(IndexOf(list, "Done")));
}

// The tooltip of each part of a row: the title with its location and the date line, the alarms
// with their next times, the url, the attachment, the status and the priority; nothing over the
// recurrence or the categories, nor outside the rows.
TEST_F(ItemListInputTest, Tooltips)
{
    AddTask("UID:t\nSUMMARY:Report\nLOCATION:Office\nSTATUS:IN-PROCESS\nPERCENT-COMPLETE:40\nPRIORITY:1\n"
            "DUE:20250920T100000Z\nURL:http://example.com\nATTACH:file:///tmp/notes.txt\nRRULE:FREQ=WEEKLY\n"
            "CATEGORIES:Work\nBEGIN:VALARM\nACTION:DISPLAY\nTRIGGER:-PT15M\nEND:VALARM");
    CComponentListBox* list = OpenTasks()->GetListBox();
    const size_t n = IndexOf(list, "Report");
    const ListBoxComponent* row = list->GetShownRow(n);
    const std::string alarm = list->GetTooltipText(In(list, n, ITEM_WIDTH_ALARM)).ToStdString();
    EXPECT_EQ(alarm.rfind("Duration: " + row->GetAlarmTexts()[0].ToStdString() + "\nNext alarm: ", 0), 0u) << alarm;
    const struct
    {
        int column;
        std::string text;
    } cases[] = {
        {ITEM_WIDTH_TEXT, "Report (Office)\n" + CComponentListBox::FormatDateString(row).ToStdString()},
        {ITEM_WIDTH_URL, "http://example.com"},
        {ITEM_WIDTH_ATTACHMENT, "file:///tmp/notes.txt"},
        {ITEM_WIDTH_STATUS, CComponentListBox::GetStatusText(row, false).ToStdString()},
        {ITEM_WIDTH_PRIORITY, CComponentListBox::GetPriorityText(row, false).ToStdString()},
        {ITEM_WIDTH_RECURRENCE, ""},
        {ITEM_WIDTH_CATEGORIES, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(list->GetTooltipText(In(list, n, c.column)).ToStdString(), c.text) << c.column;
    EXPECT_EQ(list->GetTooltipText(wxPoint(10, list->GetClientSize().y - 2)), wxString());
    EXPECT_EQ(CComponentListBox::GetStatusText(row, false), "In Progress (40%)");

    // The delay's end sets the tooltip of where the pointer last moved.
    Mouse(list, wxEVT_MOTION, In(list, n, ITEM_WIDTH_URL));
    wxTimer delay(list, CComponentListBox::c_TimerId);
    wxTimerEvent end(delay);
    list->GetEventHandler()->ProcessEvent(end);
    ASSERT_NE(list->GetToolTip(), nullptr);
    EXPECT_EQ(list->GetToolTipText(), "http://example.com");
    Mouse(list, wxEVT_MOTION, In(list, n, ITEM_WIDTH_RECURRENCE));
    list->GetEventHandler()->ProcessEvent(end);
    EXPECT_EQ(list->GetToolTip(), nullptr);
}

// Return opens the selected rows and the keypad's Enter does not; Delete asks before deleting;
// Ctrl+A selects every row; the Menu key and Shift+F10 open the window's menu.
TEST_F(ItemListInputTest, Keys)
{
    AddEvent("UID:a\nSUMMARY:Alpha\nDTSTART:20250916T100000Z");
    AddEvent("UID:b\nSUMMARY:Beta\nDTSTART:20250917T100000Z");
    CDialogNewManager* window = Open();
    CComponentListBox* list = window->GetListBox();
    list->SetFocus();
    (void)PumpUntil([&] { return Inside(FocusedWidget(window), list); });
    ASSERT_TRUE(Inside(FocusedWidget(window), list));
    list->Select(IndexOf(list, "Alpha"), true);

    SendKey(list, GDK_KEY_KP_Enter);
    PumpEvents(30);
    EXPECT_TRUE(m_Calendars.m_Opened.empty());
    SendKey(list, GDK_KEY_Return);
    (void)PumpUntil([&] { return !m_Calendars.m_Opened.empty(); });
    EXPECT_EQ(m_Calendars.m_Opened, std::vector<wxString>{"event 'a'"});

    SendKey(list, GDK_KEY_Delete);
    (void)PumpUntil([&] { return !m_App.m_Questions.empty(); });
    EXPECT_EQ(m_App.m_Questions.size(), 1u);
    EXPECT_NE(m_Store.GetComponent("a"), nullptr);

    SendKey(list, GDK_KEY_a, GDK_CONTROL_MASK);
    (void)PumpUntil([&] { return list->GetSelectedCount() == 2u; });
    EXPECT_EQ(list->GetSelectedCount(), 2u);

    CMenuWatch watch(window);
    EXPECT_TRUE(watch.Pop([&] { SendKey(list, GDK_KEY_Menu); }));
    EXPECT_TRUE(watch.Pop([&] { SendKey(list, GDK_KEY_F10, GDK_SHIFT_MASK); }));
    ASSERT_EQ(watch.m_Opened.size(), 2u);
    EXPECT_EQ(watch.m_Opened[0].rfind("1010,1007,1006", 0), 0u) << watch.m_Opened[0];
}

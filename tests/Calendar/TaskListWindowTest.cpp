// The task list laid out in a window: its rows and headers, the sort and status menus, the
// progress bars, the attribute keys, the redraw when a task falls due, dragging tasks into a
// new place or under a new parent, and a picture of a tree of sub-tasks.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/menu.h>

#include "Application/Calendar/ItemListTodo.h"
#include "Application/Items/ItemGroupItem.h"
#include "Application/Items/ItemImage.h"
#include "Application/Skins/ElementFont.h"
#include "CalendarFixture.h"
#include "LogCapture.h"
#include "TestMain.h"

namespace
{
// The calendar context with collapsed tasks and the group value of the menus.
class CTaskListContext : public CCalendarTestContext
{
public:
    // The store pointer sits in the base class, so it is assigned in the body: a member
    // initialiser list can name only this class's own members and its bases.
    CTaskListContext(CItemTestContext& windows, CCalendarManager* pStore) : CCalendarTestContext(windows)
    {
        m_Store = pStore;
    }
    // Looks the UID up in m_Collapsed at each call, so a test collapses a task by inserting its
    // UID and laying the list out again.
    bool AreSubtasksCollapsed(const wxString& uid) override { return m_Collapsed.count(uid.ToStdString()) > 0; }
    // Only records the choice, so a test can read which sorting and group the menu code passed.
    void SetMenuTodoGroup(eTodoListSorting sorting, const wxVariant& group) override
    {
        m_TodoSorting = sorting;
        m_Group = group;
    }
    std::set<std::string> m_Collapsed;
    wxVariant m_Group;
};

// Has the signature RegisterHandlerConstructor expects. Handlers made through it are
// CWriteRecorder objects, which is what makes the static_cast on the result of CreateHandler valid
// in the tests below.
CCalendarHandler* MakeMilkRecorder(wxConfigBase* config, const wxString& name, const wxString& plugin)
{
    return new CWriteRecorder(config, name, plugin);
}

class TaskListWindowTest : public CalendarFixture
{
protected:
    TaskListWindowTest()
    {
        // A source type whose tasks have no sub-tasks.
        m_Table.RegisterHandlerConstructor("Remember The Milk", MakeMilkRecorder);
        // Due texts are off by default here so that row texts stay short; the test that checks
        // them turns them on again.
        m_Windows.m_Config.TodoListShowDueTime.Set(wxString(), wxString(), false);
        // The name must match the initial value of m_Font, since Template() falls back to that
        // element.
        Text("font");
    }

    void AddTask(const std::string& lines) { AddItem("VTODO", lines); }

    // The list in a window w pixels wide; every task kind and the header get a template.
    // paper: an element drawn behind the list (so the window shows without a compositor).
    void MakeList(int w = 240, int h = 300, const wxString& paper = wxString())
    {
        // Replacing the window also destroys the list the old one owned, so m_List must not be
        // used again until it is assigned below.
        m_Window = std::make_unique<CWindowContainer>("Tasks", &m_Skin);
        if (!paper.empty())
        {
            // The sheet is added to the window before the list, which puts it behind the rows. All
            // four offsets are 0 and the second corner counts from the bottom right, so it
            // stretches over the whole window.
            auto* sheet = new CItemImage(&m_Skin, m_Window.get());
            sheet->Set("element", paper);
            sheet->Set("scaling", "stretch");
            for (const char* corner : {"x1", "y1", "x2", "y2"})
                sheet->Set(corner, "0");
            sheet->SetOrigin2(ALIGN_BOTTOM_RIGHT);
            sheet->CopyToRaw();
            m_Window->AddItem(sheet);
        }
        m_List = new CItemListTodo(&m_Skin, m_Window.get());
        m_List->SetID("todo");
        m_List->SetX1("0");
        m_List->SetY1("0");
        m_List->SetW(wxString::Format("%i", w));
        m_List->SetH(wxString::Format("%i", h));
        m_List->CopyToRaw();
        // Only these three kinds get a row here. A test that needs another kind, such as completed
        // or collapsed, calls Template() for it after MakeList().
        for (size_t kind : {TODOLIST_ITEM_HEADER, TODOLIST_ITEM_ITEM, TODOLIST_ITEM_EMPTY})
            Template(kind);
        // Lay(), Draw() and the real window all use m_Size, so it has to agree with the width and
        // height given to the list above.
        m_Size = wxSize(w, h);
        m_Window->AddItem(m_List);
    }
    // Needs the window and the list from MakeList(). An empty font means the current m_Font, so a
    // test can change m_Font before MakeList() and have all its templates use another element.
    CItemGroupItem* Template(size_t kind, wxString font = wxString())
    {
        if (font.empty())
            font = m_Font;
        auto* row = new CItemGroupItem(&m_Skin, m_Window.get(), kind);
        m_List->SetGroupItem(kind, row);
        auto* look = new AppearanceItem;
        look->element = font;
        look->padding.assign(4, 2);
        m_List->GetAppearance().AddAppearanceItem(static_cast<unsigned long>(kind), look);
        return row;
    }
    // Runs the toolkit's events with the program's clock going along, so the window's timers run.
    void Pump(int ms)
    {
        // Time passes in steps of 20 ms, rounded up: Pump(500) makes 25 steps and Pump(30) makes
        // 2. Small steps let timers fire in between instead of seeing one big jump of the clock.
        for (int done = 0; done < ms; done += 20)
        {
            PumpEvents(20);
            m_Clock.AdvanceMillis(20);
        }
    }
    // A progress bar filling the row, drawn by the element.
    void ProgressBar(const wxString& element)
    {
        // The image is anchored to all four sides, so its full size is the whole row; the list
        // then narrows it to the task's percentage. Call it after MakeList(), which creates the
        // list.
        auto* bar = new CItemImage(&m_Skin, m_Window.get());
        bar->Set("element", element);
        bar->Set("scaling", "stretch");
        for (const char* corner : {"x1", "y1", "x2", "y2"})
            bar->Set(corner, "0");
        bar->SetOrigin2(ALIGN_BOTTOM_RIGHT);
        bar->CopyToRaw();
        m_List->SetProgressImage(bar);
    }
    // Rows() and Inside() read what the last layout left, so call this after adding tasks or
    // changing the sorting or the collapsed set, and before using them.
    void Lay() { LayOutItem(m_List, m_Size); }
    // "uid/indent" per row; headers as "[text]".
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        // A row without an item ID is a group header or the empty-list text, so both come out in
        // brackets, as "[Home]" or "[No tasks]".
        for (const auto& row : m_List->GetGroupItems())
            rows.push_back(row->GetItemID().empty() ? "[" + row->GetText().ToStdString() + "]"
                                                    : row->GetItemID().ToStdString() + "/" +
                                                          std::to_string(row->GetIndentCount()));
        return rows;
    }
    // Row rectangles are relative to the list, so the list's own origin is added to get window
    // coordinates. The index counts header rows too, and the list must have been laid out with at
    // least row + 1 rows.
    wxPoint Inside(size_t row, int dx = 2, int dy = 2)
    {
        const wxRect rect = m_List->GetGroupItems()[row]->GetItemRect();
        return wxPoint(m_List->GetItemRect().x + rect.x + dx, m_List->GetItemRect().y + rect.y + dy);
    }
    // The last argument of SetTodoListSorting picks the level: true sets the primary order, false
    // the one used within it.
    void Sorting(int primary, int secondary)
    {
        m_Windows.m_Config.SetTodoListSorting(wxString(), wxString(), static_cast<eTodoListSorting>(primary), true);
        m_Windows.m_Config.SetTodoListSorting(wxString(), wxString(), static_cast<eTodoListSorting>(secondary), false);
    }
    // The caller owns the returned menu. The title is checked on each call, whether the point is
    // on a row or beside them.
    std::unique_ptr<wxMenu> Menu(const wxPoint& pos)
    {
        wxString title;
        std::unique_ptr<wxMenu> menu(m_List->GetContextMenu(pos, title));
        EXPECT_EQ(title, "Todo list");
        return menu;
    }
    // The press, moves and release of a drag from one point to another, drawing between them
    // as the window does.
    eEventResult Drag(const wxPoint& from, const wxPoint& to, bool escape = false)
    {
        wxMouseEvent down = Mouse(wxEVT_LEFT_DOWN, from.x, from.y);
        m_List->OnLeftDown(down);
        for (int step = 1; step <= 4; ++step)
        {
            // Multiplying before dividing makes the fourth step land exactly on the end point. A
            // drag from x 30 to x 70 passes 40, 50, 60 and 70, while one of 4 pixels moves a
            // single pixel at a time.
            const wxPoint at = from + (to - from) * step / 4;
            wxMouseEvent move = Mouse(wxEVT_MOTION, at.x, at.y);
            m_List->OnMouseMove(move);
            Draw();
        }
        // Escape arrives after the last move with the button still down. The release below is sent
        // all the same, so the tests also see that letting go after a cancelled drag does nothing.
        if (escape)
        {
            wxKeyEvent key(wxEVT_KEY_UP);
            key.m_keyCode = WXK_ESCAPE;
            m_List->OnKeyUp(key);
        }
        wxMouseEvent up = Mouse(wxEVT_LEFT_UP, to.x, to.y);
        return m_List->OnLeftUp(up);
    }
    wxImage Draw()
    {
        // The inner block ends the memory DC before the list draws: a bitmap can be selected into
        // only one DC at a time. The white ground also has full green, so a search for red pixels
        // does not match it.
        wxBitmap bitmap(m_Size.x, m_Size.y, 32);
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
        }
        m_List->Draw(bitmap);
        return bitmap.ConvertToImage();
    }
    // Gives the first recorded text with this UID, or an empty string if there is none. The line
    // end is part of the search, so "a" does not match a task whose UID is "ab". Clear the
    // recorder first when only later writes matter.
    std::string Written(const std::string& uid)
    {
        for (const std::string& text : Recorder()->m_Written)
            if (text.find("UID:" + uid + "\r\n") != std::string::npos)
                return text;
        return "";
    }

    CTaskListContext m_Tasks{m_Windows, &m_Store};
    wxString m_Font = "font";   // the text element of the templates
    CItemListTodo* m_List = nullptr;   // owned by the window
};

// ---- Rows ------------------------------------------------------------------------------------

TEST_F(TaskListWindowTest, RowsHeadersAndTheEmptyRow)
{
    m_List = nullptr;
    MakeList();
    m_List->SetEmptyItemText("No tasks");
    Lay();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"[No tasks]"}));
    EXPECT_EQ(m_List->GetSmartHideStatus(), SMART_HIDE_YES);

    // Two categories put the task into two groups, so it is listed once under each header.
    AddTask("UID:a\nSUMMARY:Alpha\nCATEGORIES:Work\nCATEGORIES:Home");
    AddTask("UID:b\nSUMMARY:Beta\nRELATED-TO:a");
    AddTask("UID:c\nSUMMARY:Gamma\nRELATED-TO:b");
    Sorting(TODOLIST_SORT_BY_CATEGORY, TODOLIST_SORT_ALPHABETICALLY);
    Lay();
    // The sub-tasks follow their parent only in the first group; under "Work" the task stands
    // alone.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"[Home]", "a/0", "b/1", "c/2", "[Work]", "a/0"}));
    // The count is 2 although there are six rows: it takes in the two top-level entries, not the
    // headers or the sub-tasks.
    EXPECT_EQ(m_List->Get("count"), "2");
    // The sub-tasks are indented one level each.
    EXPECT_EQ(m_List->GetGroupItems()[3]->GetItemRect().x - m_List->GetGroupItems()[1]->GetItemRect().x, 20);

    // Collapsing "b" hides its child "c" but keeps "b" itself, which is still shown under "a".
    m_Tasks.m_Collapsed.insert("b");
    Lay();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"[Home]", "a/0", "b/1", "[Work]", "a/0"}));
}

// A summary that starts with a right-to-left override, a location and the calendar's name are
// isolated runs in the row, so the time before them and the due text after them keep their
// order; the entry's own text, the sort key, stays plain.
TEST_F(TaskListWindowTest, CalendarTextsAreIsolatedRunsInTheRow)
{
    m_Windows.m_Config.TodoListShowDueTime.Set(wxString(), wxString(), true);
    m_Windows.m_Config.TodoListShowTime.Set(wxString(), wxString(), true);
    m_Windows.m_Config.TodoListShowCalendar.Set(wxString(), wxString(), true);
    Sorting(TODOLIST_SORT_BY_DUE_DATE, TODOLIST_SORT_ALPHABETICALLY);
    // The three escaped bytes are U+202E in UTF-8. The hex escape ends there only because "O" is
    // not a hex digit; a summary starting with a letter from A to F would be read as part of it.
    AddTask("UID:rlo\nSUMMARY:\xE2\x80\xAEOverride\nLOCATION:Hall\nDUE:20261230T090000");
    MakeList();
    Lay();
    // U+2068 opens an isolate whose direction comes from its own text and U+2069 closes it, so the
    // override inside cannot reorder what follows.
    const wxString F(wxUniChar(0x2068)), P(wxUniChar(0x2069)), RLO(wxUniChar(0x202E));
    const wxDateTime due(30, wxDateTime::Dec, 2026, 9, 0);
    wxString shown;
    for (const auto& row : m_List->GetGroupItems())
        if (row->GetItemID() == "rlo")
            shown = row->GetText();
    // Each text taken from the calendar has its own pair of isolates, while the brackets and the
    // time and due texts stay outside them.
    EXPECT_EQ(shown, CUtil::FormatTime(due) + " " + F + RLO + "Override" + P + " (" + F + "Hall" + P + ") [" + F +
                         "Office" + P + "] [Due " + CUtil::FormatDate(due, false) + "]");
    ASSERT_EQ(m_List->GetEntries().size(), 1u);
    EXPECT_EQ(m_List->GetEntries()[0]->text.Find(F), wxNOT_FOUND);
}

TEST_F(TaskListWindowTest, RowTemplatesFollowTheTaskState)
{
    MakeList();
    Template(TODOLIST_ITEM_COMPLETED_ITEM);
    Template(TODOLIST_ITEM_OVERDUE_ITEM_COLLAPSED);
    Template(TODOLIST_ITEM_HIGH_PRIORITY_ITEM);
    AddTask("UID:done\nSUMMARY:Done\nSTATUS:COMPLETED");
    // The fixture's clock stands at 15 September 2025, so this task is a day overdue.
    AddTask("UID:late\nSUMMARY:Late\nDUE:20250914T090000");
    AddTask("UID:kid\nSUMMARY:Kid\nRELATED-TO:late");
    AddTask("UID:urgent\nSUMMARY:Urgent\nPRIORITY:2");
    m_Tasks.m_Collapsed.insert("late");
    Lay();
    std::map<std::string, size_t> kinds;
    // GetIndex() gives the template kind the row was made from, not its place in the list.
    for (const auto& row : m_List->GetGroupItems())
        kinds[row->GetItemID().ToStdString()] = row->GetIndex();
    EXPECT_EQ(kinds["done"], size_t(TODOLIST_ITEM_COMPLETED_ITEM));
    EXPECT_EQ(kinds["late"], size_t(TODOLIST_ITEM_OVERDUE_ITEM_COLLAPSED));
    EXPECT_EQ(kinds["urgent"], size_t(TODOLIST_ITEM_HIGH_PRIORITY_ITEM));
    // Uses count() because operator[] would add the missing key. The sub-task has no row, as its
    // parent is collapsed.
    EXPECT_EQ(kinds.count("kid"), 0u);
}

// ---- Menus -----------------------------------------------------------------------------------

TEST_F(TaskListWindowTest, SortMenusTickAndDisableTheirEntries)
{
    AddTask("UID:a\nSUMMARY:Alpha");
    MakeList();
    struct Case
    {
        // Ids 180 to 188 are the primary orders and 189 to 197 the secondary ones, in the same
        // sequence: by category is 181 and 190, by priority 185 and 194.
        int primary, secondary;
        int primaryTick;
        int secondaryTick;   // 0: none
        std::vector<int> disabled;
    } cases[] = {
        {TODOLIST_SORT_CUSTOM, TODOLIST_SORT_BY_DUE_DATE, 188, 0, {189, 190, 191, 192, 193, 194, 195, 196, 197}},
        {TODOLIST_SORT_ALPHABETICALLY, TODOLIST_SORT_BY_DUE_DATE, 180, 0, {189, 190, 191, 192, 193, 194, 195, 196, 197}},
        {TODOLIST_SORT_BY_PRIORITY, TODOLIST_SORT_BY_PRIORITY, 185, 189, {194}},
        {TODOLIST_SORT_BY_CATEGORY, TODOLIST_SORT_BY_DUE_DATE, 181, 191, {190}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.primary);
        Sorting(c.primary, c.secondary);
        Lay();
        std::unique_ptr<wxMenu> menu = Menu(Inside(0));
        // Every entry is checked, not just the expected ones, so a stray tick or a wrongly
        // disabled entry fails as well.
        for (int id = 180; id <= 197; ++id)
        {
            wxMenuItem* item = menu->FindItem(id);
            ASSERT_NE(item, nullptr) << id;
            EXPECT_EQ(item->IsChecked(), id == c.primaryTick || id == c.secondaryTick) << id;
            const bool disabled = std::find(c.disabled.begin(), c.disabled.end(), id) != c.disabled.end();
            EXPECT_EQ(item->IsEnabled(), !disabled) << id;
        }
    }
}

TEST_F(TaskListWindowTest, TaskMenusOfferWhatTheTaskAndItsCalendarAllow)
{
    // 45 percent has no entry of its own, so the menu ticks the step below it, 40%, and not the
    // next one.
    AddTask("UID:half\nSUMMARY:Half\nSTATUS:IN-PROCESS\nPERCENT-COMPLETE:45\nDUE:20250920T100000");
    AddTask("UID:kid\nSUMMARY:Kid\nRELATED-TO:half");
    AddTask("UID:tomorrow\nSUMMARY:Weekly\nDUE:20250916T100000\nRRULE:FREQ=WEEKLY");
    AddTask("UID:yesterday\nSUMMARY:Weekly2\nDUE:20250914T100000\nRRULE:FREQ=WEEKLY");
    MakeList();
    Lay();
    ASSERT_EQ(Rows(), (std::vector<std::string>{"half/0", "kid/1", "tomorrow/0", "yesterday/0"}));

    std::unique_ptr<wxMenu> menu = Menu(Inside(0));
    ASSERT_EQ(m_Tasks.m_MenuIds.size(), 1u);
    EXPECT_EQ(m_Tasks.m_MenuIds[0], "half");
    EXPECT_EQ(m_Tasks.m_Trigger, "TestSkin::Tasks");
    ASSERT_NE(menu->FindItem(126), nullptr);
    EXPECT_FALSE(menu->FindItem(126)->IsEnabled());   // shown, so nothing to expand
    EXPECT_TRUE(menu->FindItem(127)->IsEnabled());
    EXPECT_TRUE(menu->FindItem(162)->IsChecked());     // "40%"
    EXPECT_FALSE(menu->FindItem(163)->IsChecked());
    EXPECT_NE(menu->FindItem(125), nullptr);           // the calendar has sub-tasks
    EXPECT_NE(menu->FindItem(1001), nullptr);
    EXPECT_EQ(menu->FindItem(170), nullptr);

    menu = Menu(Inside(2));
    // Entry 170 needs a repeating task whose due day has passed: this one is due on the 16th and
    // lacks it, while the one due on the 14th has it.
    EXPECT_EQ(menu->FindItem(170), nullptr);           // due tomorrow
    EXPECT_EQ(menu->FindItem(1001), nullptr);          // a series does not move
    menu = Menu(Inside(3));
    EXPECT_NE(menu->FindItem(170), nullptr);           // due yesterday

    // Off every row: the list's own entries, a new task.
    menu = Menu(wxPoint(5, 290));
    EXPECT_EQ(menu->FindItem(106), nullptr);
    EXPECT_NE(menu->FindItem(105), nullptr);
    EXPECT_NE(menu->FindItem(156), nullptr);
}

TEST_F(TaskListWindowTest, TasksOfACalendarWithoutSubTasksGetNoNewSubtaskEntry)
{
    auto* milk = static_cast<CWriteRecorder*>(m_Store.CreateHandler("Milk", "Remember The Milk"));
    ASSERT_TRUE(m_Store.AddComponent(icalparser_parse_string("BEGIN:VTODO\nUID:m\nSUMMARY:Milk\nEND:VTODO\n"),
                                     {milk}, ADD_OVERWRITE));
    bool success = false;
    (void)m_Store.FlushComponents(success);
    MakeList();
    Lay();
    std::unique_ptr<wxMenu> menu = Menu(Inside(0));
    EXPECT_EQ(menu->FindItem(125), nullptr);
    // The task's own menu did open, so the missing entry above comes from the calendar and not
    // from a click beside the row.
    EXPECT_NE(menu->FindItem(106), nullptr);
}

// ---- Drawing and keys --------------------------------------------------------------------------

TEST_F(TaskListWindowTest, ProgressBarsCoverTheTasksShareOfTheirWidth)
{
    Solid("bar", 4, 4, 220, 0, 0);
    AddTask("UID:a\nSUMMARY:A\nSTATUS:IN-PROCESS\nPERCENT-COMPLETE:45");
    AddTask("UID:b\nSUMMARY:B\nSTATUS:IN-PROCESS\nPERCENT-COMPLETE:0");
    AddTask("UID:c\nSUMMARY:C\nSTATUS:COMPLETED");
    AddTask("UID:d\nSUMMARY:D");
    MakeList(200);
    ProgressBar("bar");
    Lay();
    ASSERT_EQ(Rows(), (std::vector<std::string>{"a/0", "b/0", "c/0", "d/0"}));
    const wxImage image = Draw();
    // The last red column of each row, -1 when none is red.
    auto lastRed = [&](size_t row) {
        const wxRect rect = m_List->GetGroupItems()[row]->GetItemRect();
        // Samples the bottom line of the row, which lies in the 2 pixels of padding under the
        // text, so glyphs do not disturb the search.
        const int y = m_List->GetItemRect().y + rect.y + rect.height - 1;
        int last = -1;
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetRed(x, y) > 200 && image.GetGreen(x, y) < 30)
                last = x;
        return last;
    };
    // 45 percent of 200 pixels is 90, which are columns 0 to 89, so the last red one is 89.
    EXPECT_EQ(lastRed(0), 200 * 45 / 100 - 1);
    EXPECT_EQ(lastRed(1), -1);
    // A completed task gets the full bar even though it has no percentage of its own.
    EXPECT_EQ(lastRed(2), 199);
    EXPECT_EQ(lastRed(3), -1);
}

TEST_F(TaskListWindowTest, AttributeKeys)
{
    MakeList();
    auto* look = new AppearanceItem;
    // MakeList() sets up no appearance for this kind, so one is added before its colour is set.
    m_List->GetAppearance().AddAppearanceItem(TODOLIST_ITEM_HIGH_PRIORITY_ITEM, look);
    m_List->Set("HighPriorityItem.color", "255,0,0,255");
    // Keys are found whatever their case, both the kind and the attribute after the dot.
    EXPECT_EQ(m_List->Get("highpriorityitem.COLOR"), "255,0,0,255");
    // Trailing text after the number is dropped, and a value without a number gives 0 instead of
    // keeping the earlier 15.
    m_List->Set("subtaskindent", "15px");
    EXPECT_EQ(m_List->Get("SubTaskIndent"), "15");
    m_List->Set("subtaskindent", "wide");
    EXPECT_EQ(m_List->Get("subtaskindent"), "0");
    m_List->Set("empty.text", "Nothing to do");
    EXPECT_EQ(m_List->Get("EMPTY.TEXT"), "Nothing to do");
}

TEST_F(TaskListWindowTest, ATaskFallingDueRedrawsEverythingOncePerMinute)
{
    AddTask("UID:a\nSUMMARY:A\nDUE:20250916T090000");
    AddTask("UID:b\nSUMMARY:B\nDUE:20250916T093000");
    MakeList();
    Lay();
    EXPECT_EQ(m_List->OnTimer(), EVENT_RESULT_NONE);
    // One minute past the due time of "a"; "b" is not due until 9:30 and plays no part in this
    // test.
    m_Clock.SetLocal(2025, 9, 16, 9, 1);
    EXPECT_EQ(m_List->OnTimer(), EVENT_RESULT_REDRAW_EVERYTHING);
    CLogCapture log;
    // The list has not been laid out again, so "a" still counts as newly due. Only 30 seconds have
    // passed since the last redraw, so the request is held back and logged.
    m_Clock.SetLocal(2025, 9, 16, 9, 1, 30);
    EXPECT_EQ(m_List->OnTimer(), EVENT_RESULT_NONE);
    EXPECT_TRUE(log.Contains("Redraw loop detected. Last redraw time is less than minute old."));
    // Two minutes after the redraw at 9:01 the limit no longer applies, and the same task asks for
    // a redraw again.
    m_Clock.SetLocal(2025, 9, 16, 9, 3);
    EXPECT_EQ(m_List->OnTimer(), EVENT_RESULT_REDRAW_EVERYTHING);
}

TEST_F(TaskListWindowTest, ClearingACalendarDropsItsEntries)
{
    AddTask("UID:a\nSUMMARY:A");
    MakeList();
    Lay();
    ASSERT_EQ(m_List->GetEntries().size(), 1u);
    m_List->ClearEvents("Elsewhere");
    EXPECT_EQ(m_List->GetEntries().size(), 1u);
    // "Office" is the calendar AddTask() stores into; the call with another name above must leave
    // its entry alone.
    m_List->ClearEvents("Office");
    EXPECT_TRUE(m_List->GetEntries().empty());
    EXPECT_EQ(m_List->OnTimer(), EVENT_RESULT_NONE);
}

// ---- Dragging ----------------------------------------------------------------------------------

TEST_F(TaskListWindowTest, DraggingRightOntoAnotherTaskMakesASubTaskWhereTheCalendarAllows)
{
    AddTask("UID:a\nSUMMARY:A\nX-TOSKAVELIN-TASK-POSITION:100");
    AddTask("UID:b\nSUMMARY:B\nX-TOSKAVELIN-TASK-POSITION:200");
    AddTask("UID:c\nSUMMARY:C\nX-TOSKAVELIN-TASK-POSITION:300");
    Sorting(TODOLIST_SORT_CUSTOM, TODOLIST_SORT_ALPHABETICALLY);
    MakeList();
    Lay();
    ASSERT_EQ(Rows(), (std::vector<std::string>{"a/0", "b/0", "c/0"}));
    const int rowHeight = m_List->GetGroupItems()[0]->GetItemRect().height;
    // From here on the recorder holds only what the drag writes.
    Recorder()->m_Written.clear();
    // c onto the lower half of a, 40 pixels to the right.
    const wxPoint from = Inside(2, 30, rowHeight / 2);
    // The row's height less 2 is in its lower half, which means below "a", and the move from x 30
    // to x 70 asks for one level deeper.
    const wxPoint to = Inside(0, 70, rowHeight - 2);
    EXPECT_EQ(Drag(from, to), EVENT_RESULT_REDRAW_EVERYTHING);
    // A single write means the neighbours keep their positions and only the moved task changes.
    ASSERT_EQ(Recorder()->m_Written.size(), 1u);
    const std::string written = Written("c");
    EXPECT_NE(written.find("RELATED-TO:a"), std::string::npos) << written;
    EXPECT_NE(written.find("X-TOSKAVELIN-TASK-POSITION:"), std::string::npos) << written;
    Lay();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"a/0", "c/1", "b/0"}));

    // A press that moves 4 pixels is a click: nothing changes.
    Recorder()->m_Written.clear();
    // Row 2 is now "b", since "c" moved up under "a".
    EXPECT_EQ(Drag(Inside(2, 30, 2), Inside(2, 34, 2)), EVENT_RESULT_NONE);
    EXPECT_TRUE(Recorder()->m_Written.empty());
}

TEST_F(TaskListWindowTest, ACalendarWithoutSubTasksKeepsTheDroppedTaskAtTheTop)
{
    auto* milk = static_cast<CWriteRecorder*>(m_Store.CreateHandler("Milk", "Remember The Milk"));
    for (const char* text : {"BEGIN:VTODO\nUID:a\nSUMMARY:A\nX-TOSKAVELIN-TASK-POSITION:100\nEND:VTODO\n",
                             "BEGIN:VTODO\nUID:c\nSUMMARY:C\nX-TOSKAVELIN-TASK-POSITION:300\nEND:VTODO\n"})
        ASSERT_TRUE(m_Store.AddComponent(icalparser_parse_string(text), {milk}, ADD_OVERWRITE));
    bool success = false;
    (void)m_Store.FlushComponents(success);
    Sorting(TODOLIST_SORT_CUSTOM, TODOLIST_SORT_ALPHABETICALLY);
    MakeList();
    Lay();
    const int rowHeight = m_List->GetGroupItems()[0]->GetItemRect().height;
    // The same gesture that makes a sub-task in the test above; here only the position may change.
    EXPECT_EQ(Drag(Inside(1, 30, rowHeight / 2), Inside(0, 70, rowHeight - 2)), EVENT_RESULT_REDRAW_EVERYTHING);
    ASSERT_EQ(milk->m_Written.size(), 1u);
    EXPECT_EQ(milk->m_Written[0].find("RELATED-TO"), std::string::npos) << milk->m_Written[0];
    // The new position 200 puts the task after "a" at 100 and replaces its old 300, so the drop
    // was carried out even though no parent was set.
    EXPECT_NE(milk->m_Written[0].find("X-TOSKAVELIN-TASK-POSITION:200"), std::string::npos) << milk->m_Written[0];
}

TEST_F(TaskListWindowTest, EscapeDuringADragChangesNothing)
{
    AddTask("UID:a\nSUMMARY:A\nX-TOSKAVELIN-TASK-POSITION:100");
    AddTask("UID:b\nSUMMARY:B\nX-TOSKAVELIN-TASK-POSITION:200");
    Sorting(TODOLIST_SORT_CUSTOM, TODOLIST_SORT_ALPHABETICALLY);
    MakeList();
    Lay();
    Recorder()->m_Written.clear();
    // The count is compared with its value before the drag, so each suppression the drag starts
    // must have been ended again.
    const int before = m_Tasks.m_Suppressions;
    Drag(Inside(1, 30, 3), Inside(0, 70, 3), true);
    EXPECT_TRUE(Recorder()->m_Written.empty());
    EXPECT_FALSE(m_List->IsDragging());
    EXPECT_EQ(m_Tasks.m_Suppressions, before);   // the tooltips are back on
}

TEST_F(TaskListWindowTest, AlphabeticalWithACustomSecondLevelDoesNotDrag)
{
    AddTask("UID:a\nSUMMARY:A");
    AddTask("UID:b\nSUMMARY:B");
    // The primary order decides whether tasks can be dragged; a custom order on the second level
    // is not enough.
    Sorting(TODOLIST_SORT_ALPHABETICALLY, TODOLIST_SORT_CUSTOM);
    MakeList();
    Lay();
    Recorder()->m_Written.clear();
    Drag(Inside(1, 30, 3), Inside(0, 70, 3));
    EXPECT_TRUE(Recorder()->m_Written.empty());
}

// ---- On the screen -----------------------------------------------------------------------------

TEST_F(TaskListWindowTest, ATreeOfSubTasksOnTheScreen)
{
    // Positions only order tasks with the same parent, so "books" at 1 still comes after "pack" at
    // 10.
    AddTask("UID:home\nSUMMARY:Move house\nX-TOSKAVELIN-TASK-POSITION:100");
    AddTask("UID:pack\nSUMMARY:Pack the boxes\nRELATED-TO:home\nX-TOSKAVELIN-TASK-POSITION:10");
    AddTask("UID:books\nSUMMARY:Books\nRELATED-TO:pack\nX-TOSKAVELIN-TASK-POSITION:1");
    AddTask("UID:kitchen\nSUMMARY:Kitchen\nRELATED-TO:pack\nX-TOSKAVELIN-TASK-POSITION:2\nSTATUS:IN-PROCESS\n"
            "PERCENT-COMPLETE:60");
    AddTask("UID:van\nSUMMARY:Book a van\nRELATED-TO:home\nX-TOSKAVELIN-TASK-POSITION:20");
    AddTask("UID:party\nSUMMARY:Party\nX-TOSKAVELIN-TASK-POSITION:200");
    AddTask("UID:guests\nSUMMARY:Invite guests\nRELATED-TO:party\nX-TOSKAVELIN-TASK-POSITION:1");
    AddTask("UID:food\nSUMMARY:Order food\nRELATED-TO:party\nX-TOSKAVELIN-TASK-POSITION:2");
    m_Tasks.m_Collapsed.insert("party");
    Sorting(TODOLIST_SORT_CUSTOM, TODOLIST_SORT_ALPHABETICALLY);
    Solid("bar", 4, 4, 140, 200, 140);
    Solid("collapsed", 8, 8, 90, 90, 200);
    auto* font = new CElementFont("realfont");
    font->SetSize(10);
    ASSERT_TRUE(m_Skin.AddElement(font, true));
    // Must be set before MakeList() and Template(), which read m_Font when they build the rows.
    m_Font = "realfont";
    Solid("paper", 4, 4, 250, 248, 240);
    MakeList(260, 160, "paper");
    Template(TODOLIST_ITEM_ITEM_COLLAPSED);
    // A second look on the same template: the row gets the coloured square in addition to its
    // text.
    auto* mark = new AppearanceItem;
    mark->element = "collapsed";
    mark->showAlways = 1;
    m_List->GetAppearance().AddAppearanceItem(TODOLIST_ITEM_ITEM_COLLAPSED, mark);
    ProgressBar("bar");
    Lay();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"home/0", "pack/1", "books/2", "kitchen/2", "van/1", "party/0"}));

    // The window settings are made before Create(); without a fade the window is fully shown at
    // once.
    m_Windows.m_Config.WindowPosition.Set("", "", POSITION_ONTOP);
    m_Windows.m_Config.FadeDuration.Set("", "", 0);
    ASSERT_TRUE(m_Window->Create());
    m_Window->SetSize(m_Size);
    m_Window->SetRealWindowSize(m_Size);
    m_Window->Move(wxPoint(100, 100), true);
    m_Window->ShowWindow(true);
    m_Window->SetZPosition();
    Pump(500);
    m_Window->RedrawWindow(true, true);
    Pump(200);
    // Taken from the window's own drawing, not from the screen, so other windows cannot cover it.
    const wxImage image = m_Window->DrawItems().ConvertToImage();
    if (const char* path = std::getenv("TOSKAVELIN_SAVE_PICTURE"))
    {
        // wxWidgets can save a PNG only once its handler has been added.
        wxImage::AddHandler(new wxPNGHandler);
        image.SaveFile(path, wxBITMAP_TYPE_PNG);
    }
    // The kitchen row's bar covers 60 percent of its width, indented two levels.
    const wxRect kitchen = m_List->GetGroupItems()[3]->GetItemRect();
    const int y = kitchen.y + kitchen.height - 1;
    // Allows 3 steps of difference from the bar's 140 red and 200 green; the paper at 250 and 248
    // is well outside that.
    auto barColour = [&](int x) { return std::abs(image.GetGreen(x, y) - 200) <= 3 && std::abs(image.GetRed(x, y) - 140) <= 3; };
    EXPECT_TRUE(barColour(kitchen.x + 2));
    // Checks 2 pixels on either side of the bar's end. In a row 240 wide the end is at 144, so 142
    // has the bar's colour and 146 does not.
    EXPECT_TRUE(barColour(kitchen.x + kitchen.width * 60 / 100 - 2));
    EXPECT_FALSE(barColour(kitchen.x + kitchen.width * 60 / 100 + 2));
    // Keeps the window up for that many seconds so it can be looked at. Text that is not a number
    // gives 0 and no wait.
    if (const char* seconds = std::getenv("TOSKAVELIN_SHOW_SECONDS"))
        Pump(1000 * std::atoi(seconds));
}
}   // namespace

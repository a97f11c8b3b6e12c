// The event and task lists of our two default skins, read from the program's skin folder and
// drawn in real windows at 100 % and at 200 %: a row's bar takes its category's colour from the
// skin's category table, and the rows of sub-tasks keep their arrow, their check box and their
// text inside the card, however deep they sit.
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>

#include <gdk/gdk.h>
#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/menu.h>

#include "Application/Calendar/ItemListAlarm.h"
#include "Application/Calendar/ItemListEvent.h"
#include "Application/Calendar/ItemListTodo.h"
#include "Application/Calendar/WindowAlarm.h"
#include "Application/Items/ItemGroup.h"
#include "Application/Items/ItemGroupItem.h"
#include "Application/Items/ItemGroupScroll.h"
#include "Application/SkinReaders/SkinManager.h"
#include "Application/Skins/Skin.h"
#include "Application/Windows/WindowContainer.h"
#include "Application/Windows/WindowImplGtk.h"
#include "ListFixture.h"
#include "TestMain.h"
#include "tests/Skins/PixelText.h"

namespace
{
// The skin's name and the display's scale.
using Param = std::tuple<const char*, double>;

class DefaultSkinListsTest : public ListFixture, public ::testing::WithParamInterface<Param>
{
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        m_Clock.Set(LocalTime(2026, 12, 23, 10, 0));
        PixelText::RegisterArchiveAndPngHandlers();
        m_Paths.m_Config = &m_Context.m_Config;
        // The screen's resolution, as a desktop scaled to 200 % sets it: fonts grow with it.
        m_Resolution = gdk_screen_get_resolution(gdk_screen_get_default());
        gdk_screen_set_resolution(gdk_screen_get_default(), 96.0 * std::get<1>(GetParam()));
        m_Paths.m_Scale = std::get<1>(GetParam());
        m_P = m_Paths.m_Scale >= 1.75 ? 2 : 1;
        CSkinManager manager;
        ASSERT_TRUE(manager.RescanSkins());
        const char* name = std::get<0>(GetParam());
        m_Skin.reset(manager.CreateSkin(manager.GetSkinPath(name), name));
        ASSERT_TRUE(m_Skin && m_Skin->LoadSkin(false));
        ASSERT_TRUE(m_Skin->ReadElements());
        ASSERT_TRUE(m_Skin->ReadColors());
        m_Skin->ReadCategories(false);   // as the program does once the scripts are loaded
    }
    void TearDown() override
    {
        m_Window.reset();
        m_Skin.reset();
        m_Paths.m_Config = nullptr;
        gdk_screen_set_resolution(gdk_screen_get_default(), m_Resolution);
        ListFixture::TearDown();
    }

    void Add(icalcomponent* component) { ASSERT_TRUE(StageAndFlush(component, Calendars("A"), ADD_WRITE)); }

    // The list the window holds, in the window or in its scrolling group.
    template <typename List> List* Held() const
    {
        List* list = nullptr;
        for (const auto& item : m_Window->GetItems())
        {
            if (auto* found = dynamic_cast<List*>(item.get()))
                list = found;
            if (auto* group = dynamic_cast<CItemGroup*>(item.get()))
                for (const auto& child : group->GetContainedItems())
                    if (auto* found = dynamic_cast<List*>(child.get()))
                        list = found;
        }
        EXPECT_TRUE(list);
        return list;
    }
    // The skin's window laid out, shown and drawn; the list it holds.
    template <typename List> List* Draw(const wxString& id)
    {
        m_Window.reset(m_Skin->CreateWindow(id));
        EXPECT_TRUE(m_Window);
        if (!m_Window)
            return nullptr;
        List* list = Held<List>();
        EXPECT_TRUE(m_Window->Initialize(false));
        m_Window->Move(wxPoint(60, 60), true);
        m_Window->ShowWindow(false);
        PumpEvents(200);
        m_Image = m_Window->DrawItems().ConvertToImage();
        if (const char* folder = std::getenv("TOSKAVELIN_KEEP_SCREENSHOTS"))
            m_Image.SaveFile(wxString(folder) + "/" + std::get<0>(GetParam()) + "-" + id +
                                 (m_P == 2 ? "@2x.png" : ".png"),
                             wxBITMAP_TYPE_PNG);
        return list;
    }

    CItemGroupItem* Row(CItemList* list, const wxString& uid) const
    {
        for (const auto& row : list->GetGroupItems())
            if (row->GetItemID() == uid)
                return row.get();
        return nullptr;
    }

    // Where the list's rows start in the window: its rectangle lies in its scrolling group's
    // contents, which start at the group's corner (scrolled to the top here).
    static wxPoint Origin(const CItemList* list)
    {
        const CItem* group = list->GetParent();
        return list->GetItemRect().GetTopLeft() + (group ? group->GetItemRect().GetTopLeft() : wxPoint(0, 0));
    }

    // The colour drawn at a point of a row (row coordinates, in pictures of the 100 % size).
    wxColour At(CItemList* list, CItemGroupItem* row, int x, int y) const
    {
        const wxPoint p = Origin(list) + row->GetItemRect().GetTopLeft() + wxPoint(x, y) * m_P;
        return wxColour(m_Image.GetRed(p.x, p.y), m_Image.GetGreen(p.x, p.y), m_Image.GetBlue(p.x, p.y));
    }
    // The colour of the category bar at the start of a row's text.
    wxColour Bar(CItemList* list, CItemGroupItem* row) const
    {
        const wxPoint p = Origin(list) + row->GetTextRect().GetTopLeft() + wxPoint(1, 8) * m_P;
        return wxColour(m_Image.GetRed(p.x, p.y), m_Image.GetGreen(p.x, p.y), m_Image.GetBlue(p.x, p.y));
    }
    // How many pixels of a box of the row (100 % units) stand out from the card colour.
    int Marked(CItemList* list, CItemGroupItem* row, const wxRect& box, const wxColour& card) const
    {
        int marked = 0;
        for (int y = box.y; y < box.GetBottom(); ++y)
            for (int x = box.x; x < box.GetRight(); ++x)
                for (int dy = 0; dy < m_P; ++dy)
                    for (int dx = 0; dx < m_P; ++dx)
                    {
                        const wxPoint p = Origin(list) + row->GetItemRect().GetTopLeft() +
                                          wxPoint(x, y) * m_P + wxPoint(dx, dy);
                        const int difference = std::abs(m_Image.GetRed(p.x, p.y) - card.Red()) +
                                               std::abs(m_Image.GetGreen(p.x, p.y) - card.Green()) +
                                               std::abs(m_Image.GetBlue(p.x, p.y) - card.Blue());
                        marked += difference > 60;
                    }
        return marked;
    }

    static bool Near(const wxColour& drawn, int r, int g, int b)
    {
        return std::abs(drawn.Red() - r) <= 8 && std::abs(drawn.Green() - g) <= 8 && std::abs(drawn.Blue() - b) <= 8;
    }

    CDefaultSkinsContext m_Paths;
    std::unique_ptr<CSkin> m_Skin;
    std::unique_ptr<CWindowContainer> m_Window;
    wxImage m_Image;
    int m_P = 1;   // the size of the pictures in use
    double m_Resolution = -1;
};
}   // namespace

TEST_P(DefaultSkinListsTest, EventRowsShowTheirCategorysBar)
{
    Add(Event("UID:work\nSUMMARY:Budget review\nCATEGORIES:Business\nDTSTART:20261224T090000\n"
              "DTEND:20261224T100000"));
    Add(Event("UID:walk\nSUMMARY:Walk\nDTSTART:20261224T120000\nDTEND:20261224T130000"));
    auto* list = Draw<CItemListEvent>("Event List");
    ASSERT_TRUE(list);
    CItemGroupItem* work = Row(list, "work");
    CItemGroupItem* walk = Row(list, "walk");
    ASSERT_TRUE(work && walk);
    const wxColour business = Bar(list, work);
    EXPECT_TRUE(Near(business, 45, 127, 249)) << business.GetAsString(wxC2S_CSS_SYNTAX);
    // A row without a category keeps the skin's neutral bar: grey, no blue.
    const wxColour plain = Bar(list, walk);
    EXPECT_LT(std::abs(plain.Blue() - plain.Red()), 30) << plain.GetAsString(wxC2S_CSS_SYNTAX);
}

TEST_P(DefaultSkinListsTest, SubTaskRowsKeepTheirButtonsAndTextInsideTheCard)
{
    Add(Todo("UID:trip\nSUMMARY:Plan the spring trip with the whole family\nCATEGORIES:Travel"));
    // Overdue, with a sub-task: the overdue rows have their arrow too.
    Add(Todo("UID:ferry\nSUMMARY:Book the ferry across the bay for everyone\nRELATED-TO:trip\n"
             "DUE;VALUE=DATE:20261201"));
    Add(Todo("UID:cabin\nSUMMARY:Compare the cabin prices of every ferry line on the coast\nRELATED-TO:ferry"));
    auto* list = Draw<CItemListTodo>("Todo List");
    ASSERT_TRUE(list);
    CItemGroupItem* trip = Row(list, "trip");
    CItemGroupItem* ferry = Row(list, "ferry");
    CItemGroupItem* cabin = Row(list, "cabin");
    ASSERT_TRUE(trip && ferry && cabin);
    EXPECT_EQ(cabin->GetIndentCount(), 2);
    EXPECT_TRUE(Near(Bar(list, trip), 202, 160, 0)) << Bar(list, trip).GetAsString(wxC2S_CSS_SYNTAX);

    const int width = list->GetItemRect().width;
    const wxColour card = At(list, trip, 12, 2);   // between the arrow and the check box
    for (CItemGroupItem* row : {trip, ferry, cabin})
    {
        SCOPED_TRACE(row->GetItemID().ToStdString());
        // The row and its text end at the list's right edge, however far in the row starts.
        EXPECT_LE(row->GetItemRect().GetRight(), width);
        EXPECT_LE(row->GetTextSize().x + row->GetHorizontalPadding(), row->GetItemRect().width);
        // The check box is drawn where the template puts it.
        EXPECT_GT(Marked(list, row, wxRect(14, 2, 16, 16), card), 20);
    }
    EXPECT_GT(cabin->GetItemRect().x, ferry->GetItemRect().x);
    // The tasks with sub-tasks show the arrow that hides them; the deepest has none.
    EXPECT_GT(Marked(list, trip, wxRect(0, 4, 12, 12), card), 4);
    EXPECT_GT(Marked(list, ferry, wxRect(0, 4, 12, 12), card), 4);
    EXPECT_EQ(Marked(list, cabin, wxRect(0, 4, 12, 12), card), 0);
}

// Three days of a thousand events each in the event list's scrolling group, every tenth with a
// summary that wraps: its range covers every row, only the rows around the view are laid out,
// each draw while the wheel turns finds the view covered with rows, and the wheel or a click at
// the bar's bottom end reaches the last event, drawn inside the view.
TEST_P(DefaultSkinListsTest, AScrollingListOfThousandsReachesItsLastRow)
{
    for (int day = 24; day <= 26; ++day)
        for (int i = 0; i < 1000; ++i)
        {
            char lines[240];
            std::snprintf(lines, sizeof lines, "UID:e%d-%d\nSUMMARY:Event %d-%d%s\nDTSTART:202612%02dT%02d%02d%02d\n", day,
                          i, day, i, i % 10 ? "" : " with a summary long enough to wrap onto a second and a third line",
                          day, 8 + i / 3600, i / 60 % 60, i % 60);
            (void)m_Store.AddComponent(Event(lines), Calendars("A"), ADD_WRITE);
        }
    bool flushed = false;
    (void)m_Store.FlushComponents(flushed);
    ASSERT_TRUE(flushed);
    auto* list = Draw<CItemListEvent>("Event List");
    ASSERT_TRUE(list);
    auto* scroll = dynamic_cast<CItemGroupScroll*>(list->GetParent());
    ASSERT_TRUE(scroll);
    ASSERT_GE(list->GetPlannedRowCount(), 3003u);
    const int view = scroll->GetItemRect().height;
    int rowHeight = 0;   // an event's row of one line
    for (const auto& row : list->GetGroupItems())
        if (!row->GetItemID().empty() && (rowHeight == 0 || row->GetItemRect().height < rowHeight))
            rowHeight = row->GetItemRect().height;
    ASSERT_GT(rowHeight, 0);
    // The range holds every row; the rows laid out are those of a view and its margins.
    EXPECT_GE(list->GetTotalHeight(), 3000 * rowHeight);
    const size_t bound = size_t((view + 2 * CItemList::c_RowMargin) / rowHeight + 3);
    EXPECT_LE(list->GetGroupItems().size(), bound);

    // The last event's row, made, laid out and inside the view.
    auto lastShown = [&]() {
        m_Image = m_Window->DrawItems().ConvertToImage();
        EXPECT_LE(list->GetGroupItems().size(), bound);
        const auto& rows = list->GetGroupItems();
        if (rows.empty() || rows.back()->GetItemID() != "e26-999")
            return false;
        const int top = list->GetItemRect().y + rows.back()->GetItemRect().y - scroll->GetScrollOffset();
        return top >= 0 && top + rows.back()->GetItemRect().height <= view;
    };
    const wxRect bar = scroll->GetThumbRect();
    ASSERT_FALSE(bar.IsEmpty());
    const wxPoint inside = scroll->GetItemRect().GetTopLeft() + wxPoint(10, 10);
    // Rows from the view's top to its bottom (or the list's end).
    auto covered = [&]() {
        const auto& rows = list->GetGroupItems();
        if (rows.empty())
            return false;
        const int viewTop = scroll->GetScrollOffset() - list->GetItemRect().y;
        const int bottom = std::min(viewTop + view, list->GetTotalHeight());
        return rows.front()->GetItemRect().y <= viewTop && rows.back()->GetItemRect().GetBottom() + 1 >= bottom;
    };
    int wheels = 0, uncovered = 0;
    for (int before = -1; scroll->GetScrollOffset() != before && wheels < 10000; ++wheels)
    {
        before = scroll->GetScrollOffset();
        wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
        wheel.SetPosition(inside);
        wheel.m_wheelRotation = -120;
        wheel.m_wheelDelta = 120;
        scroll->OnMouseWheel(wheel);
        m_Window->DrawItems();
        uncovered += !covered();
    }
    EXPECT_EQ(uncovered, 0) << "of " << wheels << " wheel steps";
    EXPECT_TRUE(lastShown()) << "after " << wheels << " wheel steps";

    scroll->SetScrollOffset(0, false);
    EXPECT_FALSE(lastShown());
    const wxRect thumb = scroll->GetThumbRect();
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    press.SetPosition(wxPoint(thumb.x + thumb.width / 2, scroll->GetItemRect().GetBottom()));
    scroll->OnLeftDown(press);
    EXPECT_TRUE(lastShown());
}

// A task whose whole summary makes its row taller than the view and its margins: the rows made
// stay made from one draw to the next, however tall that one row is.
TEST_P(DefaultSkinListsTest, ARowTallerThanTheViewIsNotMadeAgainAtEachDraw)
{
    std::string summary;
    for (int i = 0; i < 400; ++i)
        summary += "word" + std::to_string(i) + " ";
    Add(Todo("UID:tall\nSUMMARY:" + summary + "\nCATEGORIES:Work"));
    m_Context.m_Config.SetTodoListSorting(wxString(), wxString(), TODOLIST_SORT_BY_CATEGORY, true);
    auto* list = Draw<CItemListTodo>("Todo List");
    ASSERT_TRUE(list);
    auto* scroll = dynamic_cast<CItemGroupScroll*>(list->GetParent());
    ASSERT_TRUE(scroll);
    ASSERT_EQ(list->GetGroupItems().size(), 2u);   // the category's header and the task
    CItemGroupItem* tall = Row(list, "tall");
    ASSERT_TRUE(tall);
    ASSERT_GT(tall->GetItemRect().height, scroll->GetItemRect().height + 3 * CItemList::c_RowMargin);
    const size_t made = list->GetRowsMadeFromPlans();
    m_Window->DrawItems();
    m_Window->DrawItems();
    EXPECT_EQ(list->GetGroupItems().size(), 2u);
    EXPECT_EQ(list->GetRowsMadeFromPlans(), made);
}

namespace
{
class CSilentSound : public CSoundOutput
{
public:
    void Play(const wxString&, bool) override {}
    void Stop() override {}
};
}   // namespace

// The skin's alarm window with two due alarms: a right-click anywhere on an alarm's header or
// item row, from its first line of pixels to its last, gets that alarm's menu (the window asks
// the items under the pointer, in window coordinates, as the control window does); only the
// separator between the blocks has none.
TEST_P(DefaultSkinListsTest, ARightClickAnywhereOnAnAlarmsRowsGetsItsMenu)
{
    CSilentSound sound;
    CSoundOutput* previous = CWindowImplGtk::SetSoundOutput(&sound);
    m_Window.reset(m_Skin->CreateAlarm());
    auto* alarm = dynamic_cast<CWindowAlarm*>(m_Window.get());
    ASSERT_TRUE(alarm);
    alarm->Bind(wxEVT_TIMER, [](wxTimerEvent&) {}, CWindowAlarm::c_TimerId);   // the test ticks
    m_Context.m_Alarm = alarm;
    const std::string reminder = "\nBEGIN:VALARM\nACTION:DISPLAY\nTRIGGER:-PT15M\nEND:VALARM";
    Add(Event("UID:standup\nSUMMARY:Standup\nDTSTART:20261223T101000\nDURATION:PT30M" + reminder));
    Add(Event("UID:review\nSUMMARY:Review\nDTSTART:20261223T103000\nDURATION:PT30M" + reminder));
    m_Clock.Set(LocalTime(2026, 12, 23, 10, 20));
    alarm->Tick();
    PumpEvents(100);
    auto* list = Held<CItemListAlarm>();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->GetGroupItems().size(), 5u);   // header, item, separator, header, item

    const auto menuAt = [this](const wxPoint& point, wxString& title) -> std::unique_ptr<wxMenu> {
        for (const auto& item : m_Window->GetItems())
            if (item && item->GetItemRect().Contains(point))
                if (wxMenu* menu = item->GetContextMenu(point, title))
                    return std::unique_ptr<wxMenu>(menu);
        return nullptr;
    };
    for (const auto& row : list->GetGroupItems())
    {
        const wxRect rect(Origin(list) + row->GetItemRect().GetTopLeft(), row->GetItemRect().GetSize());
        for (const int y : {rect.GetTop(), rect.y + rect.height / 2, rect.GetBottom()})
        {
            wxString title;
            m_Context.m_MenuIds.clear();
            const std::unique_ptr<wxMenu> menu = menuAt(wxPoint(rect.x + rect.width / 2, y), title);
            if (row->GetItemID().empty())
            {
                EXPECT_FALSE(menu && title == "Alarm") << "the separator at y " << y;
                continue;
            }
            EXPECT_TRUE(menu && title == "Alarm")
                << row->GetText() << " at y " << y << " (row " << rect.GetTop() << " to " << rect.GetBottom() << ")";
            EXPECT_TRUE(m_Context.m_MenuIds.size() == 1 && m_Context.m_MenuIds[0] == row->GetItemID())
                << row->GetText() << " at y " << y;
        }
    }
    m_Context.m_Alarm = nullptr;
    m_Window.reset();
    CWindowImplGtk::SetSoundOutput(previous);
}

INSTANTIATE_TEST_SUITE_P(BothSkinsAtBothSizes, DefaultSkinListsTest,
                         ::testing::Combine(::testing::Values("Vevavo4", "Zorerararid"), ::testing::Values(1.0, 2.0)),
                         [](const ::testing::TestParamInfo<Param>& info) {
                             return std::string(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) > 1.5 ? "At200" : "At100");
                         });

// The event list laid out in a window: double clicks open the editor of the row's event or a
// new all-day event, and the menu offers the event commands and the list's switches.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/menu.h>

#include "Application/Calendar/ItemListEvent.h"
#include "Application/Calendar/WindowTooltip.h"
#include "Application/Items/ItemGroupItem.h"
#include "Application/Items/ItemGroupScroll.h"
#include "Application/Skins/ElementFont.h"
#include "Application/Model/Util.h"
#include "Application/Windows/WindowContainer.h"
#include "ListFixture.h"
#include "TestSkin.h"

namespace
{
// Runs an event list laid out in a window over stored events and checks its double clicks, context
// menu, tooltip text and drawing. SetUp builds the skin, the list and its row templates but lays
// nothing out, so a test first stages its events, then calls Lay, and only then asks for rows,
// points or menus. Inside turns a row number into the point that DoubleClick and MenuIds work on.
// With one event stored, row 0 is the day's header and row 1 the event. What the list opens or
// offers is read back from the shared context, which records it.
class EventListWindowTest : public ListFixture
{
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        m_Clock.Set(LocalTime(2026, 12, 23, 10, 0));
        auto* font = new CElementFont("font");
        font->SetSize(10);
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with m_List
        // still null.
        ASSERT_TRUE(m_Skin.AddElement(font, true));
        m_Window.SetDefaultWindowSize(wxSize(300, -1));
        m_List = new CItemListEvent(&m_Skin, &m_Window);
        m_List->Set("x1", "0");
        m_List->Set("y1", "0");
        m_List->Set("x2", "300");
        // Headers and events share one look. The template and the appearance are registered under
        // the same kind, and the appearance finds its font by the name given to the element above.
        for (size_t kind : {EVENTLIST_ITEM_HEADER, EVENTLIST_ITEM_ITEM})
        {
            m_List->SetGroupItem(kind, new CItemGroupItem(&m_Skin, &m_Window, kind));
            auto* appearance = new AppearanceItem;
            appearance->element = "font";
            m_List->GetAppearance().AddAppearanceItem(static_cast<unsigned long>(kind), appearance);
        }
        m_Window.AddItem(m_List);
    }

    // A failed assertion here returns from Lay only; the calling test goes on.
    void Lay() { ASSERT_TRUE(m_Window.Initialize(false)); }
    // The text rectangle is relative to the list, so the list's origin is added, and two pixels
    // more keep the point off the edge. With the list at 0,0 a text starting at 0,12 gives 2,14.
    // The row must exist, so call it after Lay.
    wxPoint Inside(size_t row)
    {
        const wxRect rect = m_List->GetGroupItems()[row]->GetTextRect();
        return wxPoint(m_List->GetItemRect().x + rect.x + 2, m_List->GetItemRect().y + rect.y + 2);
    }
    // Separators become 0, which lets one vector check both the entries and their grouping. No
    // menu gives an empty vector. The menu is destroyed on return, so only the ids and the title
    // outlive the call.
    std::vector<int> MenuIds(const wxPoint& pos, wxString& title)
    {
        std::unique_ptr<wxMenu> menu(m_List->GetContextMenu(pos, title));
        std::vector<int> ids;
        if (!menu)
            return ids;
        for (wxMenuItem* item : menu->GetMenuItems())
            ids.push_back(item->IsSeparator() ? 0 : item->GetId());
        return ids;
    }
    void DoubleClick(const wxPoint& pos)
    {
        wxMouseEvent event(wxEVT_LEFT_DCLICK);
        event.SetPosition(pos);
        EXPECT_EQ(m_List->OnLeftDoubleClick(event), EVENT_RESULT_NONE);
    }

    // Declared before m_Window, which holds its address: members are destroyed in reverse order,
    // so the skin outlives the window.
    CTestSkin m_Skin{"ListSkin"};
    CWindowContainer m_Window{"Events", &m_Skin};
    CItemListEvent* m_List = nullptr;   // owned by the window
};
}   // namespace

TEST_F(EventListWindowTest, DoubleClicksOpenTheEventOrANewAllDayEvent)
{
    StageAndFlush(Event("UID:tea\nSUMMARY:Tea\nDTSTART:20261224T160000\nDTEND:20261224T163000"), Calendars("A"),
                  ADD_WRITE | ADD_OVERWRITE);
    Lay();
    ASSERT_EQ(m_List->GetGroupItems().size(), 2u);
    // The order matters, as m_Opened is compared as a sequence. The event row opens "tea"; the
    // header opens a new event, with no uid, on the header's day, the 24th; the point far below
    // the rows falls back to the clock's today, the 23rd.
    DoubleClick(Inside(1));
    DoubleClick(Inside(0));
    DoubleClick(wxPoint(5, 1000));
    EXPECT_EQ(m_Context.m_Opened,
              (std::vector<wxString>{"event tea 2026-12-24 ListSkin::Events", "event  2026-12-24 allday ListSkin::Events",
                                     "event  2026-12-23 allday ListSkin::Events"}));
}

TEST_F(EventListWindowTest, TheMenuOffersTheEventCommandsOverAnEvent)
{
    StageAndFlush(Event("UID:tea\nSUMMARY:Tea\nDTSTART:20261224T160000\nDTEND:20261224T163000\n"
                        "BEGIN:VALARM\nACTION:DISPLAY\nTRIGGER:-PT15M\nEND:VALARM"),
                  Calendars("A"), ADD_WRITE | ADD_OVERWRITE);
    // The event on the 24th is still ahead of the clock, so hiding past events leaves it in row 1.
    m_Context.m_Config.EventListHidePastEvents.Set(wxString(), wxString(), true);
    Lay();
    wxString title;
    EXPECT_EQ(MenuIds(Inside(1), title),
              (std::vector<int>{102, 118, 1001, 1003, 119, 0, 177, 0, 174, 175, 0, 172, 173}));
    EXPECT_EQ(title, "Event list");
    ASSERT_EQ(m_Context.m_MenuIds.size(), 1u);
    EXPECT_EQ(m_Context.m_MenuIds[0], "tea");
    // The menu gets the event's day at midnight, not its 16:00 start.
    EXPECT_EQ(m_Context.m_MenuDate, LocalTime(2026, 12, 24));
    // MenuIds has already destroyed its menu, so the check marks need a second one that stays
    // alive.
    std::unique_ptr<wxMenu> menu(m_List->GetContextMenu(Inside(1), title));
    EXPECT_TRUE(menu->FindItem(175)->IsChecked());
    EXPECT_FALSE(menu->FindItem(174)->IsChecked());

    // Over a header only the list's own entries follow the new event.
    EXPECT_EQ(MenuIds(Inside(0), title), (std::vector<int>{102, 0, 174, 175, 0, 172, 173}));
}

// On a clock without summer time (UTC) a daily series of Helsinki that began in its summer
// shows its winter 17:30 as 15:30 in the event list and in the day's tooltip alike (the
// tooltip once converted its first, summer start: 14:30).
TEST_F(EventListWindowTest, TooltipShowsASeriesAtTheTimeTheListShows)
{
    CScopedTimeZone utc("UTC");
    const wxString savedFormat = CUtil::GetDateTextSettings().timeFormat;
    // The row is compared as clock text, so the 24-hour format is pinned here instead of relying
    // on the process-wide settings.
    CUtil::GetDateTextSettings().timeFormat = "%H:%M";
    StageAndFlush(Event("UID:daily\nSUMMARY:Daily\nDTSTART;TZID=Europe/Helsinki:20250709T173000\n"
                        "DTEND;TZID=Europe/Helsinki:20250709T183000\nRRULE:FREQ=DAILY"),
                  Calendars("A"), ADD_WRITE | ADD_OVERWRITE);
    Lay();
    // The rule has neither COUNT nor UNTIL, so only a lower bound is checked; one header and one
    // event are enough.
    ASSERT_GE(m_List->GetGroupItems().size(), 2u);
    const wxString row = m_List->GetGroupItems()[1]->GetText();
    EXPECT_TRUE(row.StartsWith("15:30 - 16:30 ")) << row;
    CComponentArray day;
    ASSERT_TRUE(m_Store.GetComponent(day, LocalTime(2026, 12, 24), COMPONENT_QUERY_EVENTS, nullptr));
    // Another day was asked about last: the tooltip finds the day's occurrence itself.
    CComponentArray other;
    (void)m_Store.GetComponent(other, LocalTime(2026, 7, 1), COMPONENT_QUERY_EVENTS, nullptr);
    CWindowTooltip tooltip(&m_Skin);
    std::unique_ptr<TooltipClient> client(tooltip.CreateTooltip(day, nullptr, wxRect(), LocalTime(2026, 12, 24)));
    ASSERT_TRUE(client && !client->tooltips.empty());
    // The whole text is compared, so the tooltip must match the row in wording as well as in time.
    EXPECT_EQ(client->tooltips[0]->header, row);
    CUtil::GetDateTextSettings().timeFormat = savedFormat;
}

TEST_F(EventListWindowTest, InAScrollingGroupOnlyTheVisibleRowsAreDrawn)
{
    // Four events on one day give five rows with the header. Two-digit hours keep the joined
    // DTSTART valid, as in 20261224T100000.
    for (int hour = 10; hour < 14; ++hour)
        StageAndFlush(Event("UID:e" + std::to_string(hour) + "\nSUMMARY:Event\nDTSTART:20261224T" +
                            std::to_string(hour) + "0000\nDURATION:PT30M"),
                      Calendars("A"), ADD_WRITE | ADD_OVERWRITE);
    Lay();
    wxBitmap bitmap(300, 400, 32);
    const wxRect all = m_List->Draw(bitmap);
    ASSERT_EQ(m_List->GetGroupItems().size(), 5u);
    const int rowHeight = m_List->GetGroupItems()[0]->GetItemRect().height;
    ASSERT_GT(rowHeight, 0);
    EXPECT_GE(all.height, 4 * rowHeight);

    // The same list seen through a scrolling group one row high.
    auto* scroll = new CItemGroupScroll(&m_Skin, &m_Window);
    scroll->Set("x1", "0");
    scroll->Set("y1", "0");
    scroll->Set("x2", "300");
    scroll->Set("y2", wxString::Format("%i", rowHeight));
    m_List->SetParent(scroll);
    // The group is not added to the window, so its layout steps are run by hand.
    scroll->Create(false);
    scroll->CalculateX(300, nullptr);
    scroll->CalculateY(400, nullptr);
    scroll->Initialize(wxSize(300, 400));
    const wxRect seen = m_List->Draw(bitmap);
    // A view one row high can cut across two rows, hence the allowance of two.
    EXPECT_LE(seen.height, 2 * rowHeight);
    // Detached before the delete, since the list lives on in the window and would keep a dangling
    // parent.
    m_List->SetParent(nullptr);
    delete scroll;
}

// The event box: the text it builds from its item and the settings, how it is copied, its menu
// and its double click.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Application/Model/Util.h"
#include "CalendarFixture.h"

namespace
{
// Builds a fresh event box for a stored item and checks what it shows, what its duplicate keeps,
// which menu it offers and what a double click opens. The constructor prepares the window and the
// text element first, because Box() gives every box that window as its parent and names that
// element in its appearance. Each test stores its items, then calls Box() with a UID, or with an
// empty one for a box that has no item. Settings and the context's records live in the fixture, so
// within one test they carry over from one box to the next.
class EventBox : public CalendarFixture
{
protected:
    EventBox()
    {
        m_Window = std::make_unique<CWindowContainer>("Calendar", &m_Skin);
        Text("font");
    }
    // A box 200 x 40 for the stored item, with one text appearance.
    std::unique_ptr<CItemScheduleEvent> Box(const wxString& uid)
    {
        // The window is only the parent here: the box is never added to it, so the returned
        // pointer is the sole owner.
        auto box = std::make_unique<CItemScheduleEvent>(&m_Skin, m_Window.get());
        box->SetID("box");
        box->SetX1("0");
        box->SetY1("0");
        box->SetW("200");
        box->SetH("40");
        box->CopyToRaw();
        box->Create(false);
        box->CalculateWidth();
        box->CalculateHeight();
        box->CalculateX(200, nullptr);
        box->CalculateY(40, nullptr);
        box->Initialize(wxSize(200, 40));
        COwnedAppearanceArray looks;
        looks.push_back(std::make_unique<AppearanceItem>());
        looks.back()->element = "font";
        box->SetAppearance(looks);
        CalendarComponent* component = uid.empty() ? nullptr : m_Store.GetComponent(uid);
        // The target day is 16 September 2025, the day on which the tests' timed and all-day
        // events fall. The component may be null.
        box->SetComponent(component, wxDateTime(16, wxDateTime::Sep, 2025));
        return box;
    }
    void Setting(CConfigSetting<bool>& setting, bool value) { setting.Set(wxString(), wxString(), value); }
};

TEST_F(EventBox, TextShowsTimesAndDetailsAsTheSettingsSay)
{
    AddEvent("UID:meet\nSUMMARY:Meeting\nDTSTART:20250916T093000\nDTEND:20250916T110000\nLOCATION:Room 4");
    AddEvent("UID:point\nSUMMARY:Call\nDTSTART:20250916T093000\nDTEND:20250916T093000\nLOCATION:");
    AddEvent("UID:day\nSUMMARY:Holiday\nDTSTART;VALUE=DATE:20250916\nDTEND;VALUE=DATE:20250917");
    // Settings add up from here on, and each check builds a new box after the change, so no
    // expectation relies on an existing box noticing it.
    CConfig& config = m_Windows.m_Config;
    EXPECT_EQ(CUtil::StripBidiControls(Box("meet")->GetText()), "Meeting");
    Setting(config.ScheduleShowEndTime, true);
    EXPECT_EQ(CUtil::StripBidiControls(Box("meet")->GetText()), "Meeting");   // no end time without the start time
    Setting(config.ScheduleShowStartTime, true);
    EXPECT_EQ(CUtil::StripBidiControls(Box("meet")->GetText()), "9:30 - 11:00 Meeting");
    // Start and end are equal, so a single time is shown instead of a range.
    EXPECT_EQ(CUtil::StripBidiControls(Box("point")->GetText()), "9:30 Call");
    // An all-day event shows no times even with both time settings on.
    EXPECT_EQ(CUtil::StripBidiControls(Box("day")->GetText()), "Holiday");
    Setting(config.ScheduleShowLocation, true);
    Setting(config.ScheduleShowCalendar, true);
    EXPECT_EQ(CUtil::StripBidiControls(Box("meet")->GetText()), "9:30 - 11:00 Meeting (Room 4) [Office]");
    // The empty LOCATION leaves out its brackets altogether.
    EXPECT_EQ(CUtil::StripBidiControls(Box("point")->GetText()), "9:30 Call [Office]");
    // The box's own id decides whether it shows text at all.
    config.ScheduleShowDescriptions.Set("TestSkin", "Calendar", false);
    // The value set for the window's name, Calendar, changes nothing.
    EXPECT_EQ(CUtil::StripBidiControls(Box("meet")->GetText()), "9:30 - 11:00 Meeting (Room 4) [Office]");
    config.ScheduleShowDescriptions.Set("TestSkin", "box", false);
    EXPECT_EQ(CUtil::StripBidiControls(Box("meet")->GetText()), "");
}

TEST_F(EventBox, LongDescriptionWithoutSummaryIsCut)
{
    AddEvent("UID:long\nDESCRIPTION:" + std::string(150, 'x') + "\nDTSTART:20250916T093000\nDTEND:20250916T110000");
    // 97 characters and three dots make 100 in all.
    EXPECT_EQ(CUtil::StripBidiControls(Box("long")->GetText()), wxString(std::string(97, 'x') + "..."));
}

TEST_F(EventBox, CopiesKeepAppearancesAndFittedTextButNotTheTextOrDay)
{
    AddEvent("UID:link\nSUMMARY:See [[https://example.org][site]]\nDTSTART:20250916T093000\nDTEND:20250916T110000");
    std::unique_ptr<CItemScheduleEvent> box = Box("link");
    ASSERT_NE(box->GetFittedText(), nullptr);
    ASSERT_EQ(box->GetLinks().size(), 1u);
    std::unique_ptr<CItem> copy(box->Duplicate());
    auto* other = dynamic_cast<CItemScheduleEvent*>(copy.get());
    ASSERT_NE(other, nullptr);
    // Both boxes point to the same component; it is not cloned.
    EXPECT_EQ(other->GetComponent(), box->GetComponent());
    EXPECT_EQ(CUtil::StripBidiControls(other->GetText()), "");
    EXPECT_FALSE(other->GetTargetDate().IsValid());
    ASSERT_EQ(other->GetAppearance().size(), 1u);
    // The appearance is a separate object, as each box owns its own.
    EXPECT_NE(other->GetAppearance()[0].get(), box->GetAppearance()[0].get());
    ASSERT_EQ(other->GetLinks().size(), 1u);
    const LinkItem* ownLink = other->GetLinks()[0].get();
    bool linked = false;
    for (const FittedText* piece = other->GetFittedText(); piece; piece = piece->next)
        if (piece->pLink)
        {
            // Each linked piece must point into the copy's own link list; a pointer to the
            // original's link would dangle once that box is destroyed.
            EXPECT_EQ(piece->pLink, ownLink);
            linked = true;
        }
    // Without this the loop would also pass if no piece carried a link.
    EXPECT_TRUE(linked);
}

TEST_F(EventBox, MenuOffersTheEntriesOfItsKind)
{
    AddEvent("UID:ev\nSUMMARY:Event\nDTSTART:20250916T093000\nDTEND:20250916T110000");
    AddEvent("UID:series\nSUMMARY:Series\nDTSTART:20250916T093000\nDTEND:20250916T110000\nRRULE:FREQ=DAILY");
    AddItem("VTODO", "UID:td\nSUMMARY:Task\nDUE:20250916T110000");
    struct MenuCase
    {
        const char* uid;
        const char* ids;
    };
    // The ids are compared in menu order. A series lacks the 1001 and 1003 that a single event
    // has, and a box without an item gets the same ids as a series.
    for (const MenuCase& c : {MenuCase{"ev", "102 118 1001 1003 119"}, MenuCase{"series", "102 118 119"},
                              MenuCase{"td", "105 106 1001 1003 107"}, MenuCase{"", "102 118 119"}})
    {
        SCOPED_TRACE(c.uid);
        std::unique_ptr<CItemScheduleEvent> box = Box(c.uid);
        wxString title;
        std::unique_ptr<wxMenu> menu(box->GetContextMenu(wxPoint(5, 5), title));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(MenuIds(menu.get()), c.ids);
        EXPECT_EQ(title, "Schedule");
        if (*c.uid)
        {
            // Only the current UID is expected, although the context is shared by all passes, so
            // each menu must replace the ids of the one before.
            EXPECT_EQ(wxJoin(m_Context.m_MenuIds, ','), c.uid);
            EXPECT_TRUE(menu->IsEnabled(menu->GetMenuItems()[1]->GetId()));
        }
        else
            EXPECT_FALSE(menu->IsEnabled(118));
    }
}

TEST_F(EventBox, DoubleClickOpensTheEditorOfItsItem)
{
    AddEvent("UID:ev\nSUMMARY:Event\nDTSTART:20250916T093000\nDTEND:20250916T110000");
    wxMouseEvent click = Mouse(wxEVT_LEFT_DCLICK, 5, 5);
    EXPECT_EQ(Box("ev")->OnLeftDoubleClick(click), EVENT_RESULT_SKIP);
    EXPECT_EQ(Box("")->OnLeftDoubleClick(click), EVENT_RESULT_NONE);
    // Exactly one entry also proves that the box without an item opened nothing.
    EXPECT_EQ(m_Context.m_Opened, (std::vector<wxString>{"event 'ev' - timed "}));
}
} // namespace

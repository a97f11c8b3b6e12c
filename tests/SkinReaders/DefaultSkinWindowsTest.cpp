// Our default skin Vevavo4, found by the skin manager in the program's skin folder, loaded by
// the XML reader and its "Calendar" window built with its items, laid out and shown.
// TOSKAVELIN_TEST_HOLD_MS keeps the window on the screen that long (for a screenshot).
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include "Application/Calendar/ItemCalendar.h"
#include "Application/Calendar/ItemDayBar.h"
#include "Application/Calendar/ItemSchedule.h"
#include "Application/Items/ItemButton.h"
#include "Application/Items/ItemGroupScroll.h"
#include "Application/Items/ItemImage.h"
#include "Application/Items/ItemTime.h"
#include "Application/Settings/Config.h"
#include "Application/SkinReaders/SkinManager.h"
#include "Application/SkinReaders/SkinXML.h"
#include "Application/Windows/WindowContainer.h"
#include "Application/Windows/WindowContext.h"
#include "Contrast.h"
#include "LogCapture.h"
#include "TestMain.h"
#include "tests/Skins/PixelText.h"

namespace
{
class CDefaultWindowContext : public CWindowContext
{
public:
    CDefaultWindowContext() { Install(this); }
    ~CDefaultWindowContext() override { Install(nullptr); }
    CConfig* GetConfig() override { return &m_Config; }
    wxDateTime GetDisplayMonth() override { return wxDateTime(1, wxDateTime::Dec, 2026); }
    CConfig m_Config{false};
};

// The default skins as the skin manager finds them in the program's skin folder.
class DefaultSkinWindowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PixelText::RegisterArchiveAndPngHandlers();
        m_Skins.m_Config = &m_Windows.m_Config;
        ASSERT_TRUE(m_Manager.RescanSkins());
    }
    void TearDown() override { m_Skins.m_Config = nullptr; }

    CDefaultWindowContext m_Windows;
    CDefaultSkinsContext m_Skins;
    CSkinManager m_Manager;
};
}   // namespace

// Both default skins build every desktop window and the today window without an error or a
// warning, each with items.
TEST_F(DefaultSkinWindowsTest, EveryWindowOfBothDefaultSkinsBuildsCleanly)
{
    for (const char* name : {"Vevavo4", "Zorerararid"})
    {
        std::unique_ptr<CSkin> skin(m_Manager.CreateSkin(m_Manager.GetSkinPath(name), name));
        auto* xml = dynamic_cast<CSkinXML*>(skin.get());
        ASSERT_TRUE(xml) << name;
        ASSERT_TRUE(skin->LoadSkin(false)) << name;
        ASSERT_TRUE(skin->ReadElements()) << name;
        ASSERT_TRUE(skin->ReadColors()) << name;
        std::vector<wxString> ids;
        for (const auto& entry : xml->GetWindowNodes())
            ids.push_back(entry.first);
        ASSERT_GE(ids.size(), 3u) << name;
        for (const wxString& id : ids)
        {
            CLogCapture log(0x03);   // errors and warnings
            std::unique_ptr<CWindowContainer> window(skin->CreateWindow(id));
            log.Flush();
            ASSERT_TRUE(window) << name << " " << id;
            EXPECT_FALSE(window->GetItems().empty()) << name << " " << id;
            EXPECT_TRUE(log.Lines().empty()) << name << " " << id << "\n" << log.All();
        }
        CLogCapture log(0x03);
        std::unique_ptr<CWindowContainer> today(skin->CreateToday());
        log.Flush();
        ASSERT_TRUE(today) << name;
        EXPECT_FALSE(today->GetItems().empty()) << name;
        EXPECT_TRUE(log.Lines().empty()) << name << "\n" << log.All();
    }
}

TEST_F(DefaultSkinWindowsTest, Vevavo4BuildsItsCalendarWindow)
{
    const wxString path = m_Manager.GetSkinPath("Vevavo4");
    ASSERT_FALSE(path.empty());
    std::unique_ptr<CSkin> skin(m_Manager.CreateSkin(path, "Vevavo4"));
    ASSERT_TRUE(dynamic_cast<CSkinXML*>(skin.get()));

    CLogCapture log(0x0F);   // errors and warnings
    ASSERT_TRUE(skin->LoadSkin(false));
    ASSERT_TRUE(skin->ReadElements());
    ASSERT_TRUE(skin->ReadColors());
    std::unique_ptr<CWindowContainer> window(skin->CreateWindow("Calendar"));
    ASSERT_TRUE(window);
    log.Flush();
    EXPECT_FALSE(log.Contains("Unknown item")) << log.All();
    EXPECT_FALSE(log.Contains("doesn't have an element")) << log.All();

    // The card, the month's title, its three buttons, the month, and today's hours under it (a
    // track and the day bar), in the skin's order.
    const auto& items = window->GetItems();
    ASSERT_EQ(items.size(), 8u);
    EXPECT_EQ(items[0]->GetID(), "background");
    EXPECT_NE(dynamic_cast<CItemImage*>(items[0].get()), nullptr);
    EXPECT_EQ(items[1]->GetID(), "title");
    EXPECT_NE(dynamic_cast<CItemTime*>(items[1].get()), nullptr);
    for (size_t i = 2; i < 5; ++i)
        EXPECT_NE(dynamic_cast<CItemButton*>(items[i].get()), nullptr) << i;
    auto* month = dynamic_cast<CItemCalendar*>(items[5].get());
    ASSERT_TRUE(month);
    EXPECT_EQ(month->GetLayout(), DAY_LAYOUT_GRID);
    EXPECT_EQ(month->GetAppearance().GetAppearances(CALENDAR_ITEM_TODAY).size(), 2u);
    EXPECT_EQ(month->Get("weekdays.abbreviate"), "1");
    auto* next = dynamic_cast<CItemButton*>(items[4].get());
    ASSERT_TRUE(next && next->GetLeftAction());
    EXPECT_EQ(next->GetLeftAction()->function, "Global_ShowMonth");
    EXPECT_NE(dynamic_cast<CItemImage*>(items[6].get()), nullptr);
    auto* day = dynamic_cast<CItemDayBar*>(items[7].get());
    ASSERT_TRUE(day);
    EXPECT_EQ(day->GetLayout(), DAY_LAYOUT_HORIZONTAL);
    EXPECT_FALSE(day->IsShowText());

    window->Move(wxPoint(100, 100), true);
    ASSERT_TRUE(window->Initialize(false));
    EXPECT_EQ(window->GetSize(), wxSize(284, 276));   // as wide as the lists below it
    window->ShowWindow(false);
    PumpEvents(300);

    // The card fills the window with its near-white: its left padding beside the month is light
    // and opaque.
    wxImage drawn = window->DrawItems().ConvertToImage();
    ASSERT_TRUE(drawn.IsOk());
    const int cx = 16;
    const int cy = drawn.GetHeight() / 2;
    EXPECT_GT(drawn.GetRed(cx, cy), 230);
    EXPECT_GT(drawn.GetGreen(cx, cy), 230);
    EXPECT_GT(drawn.GetBlue(cx, cy), 230);
    ASSERT_TRUE(drawn.HasAlpha());
    EXPECT_GT(drawn.GetAlpha(cx, cy), 200);

    // The title shows the displayed month.
    int frame = 0;
    EXPECT_EQ(dynamic_cast<CItemTime*>(items[1].get())->FormatTime(
                  dynamic_cast<CItemTime*>(items[1].get())->GetShownTime(), frame),
              "December 2026");

    if (const char* hold = std::getenv("TOSKAVELIN_TEST_HOLD_MS"))
        PumpEvents(std::atoi(hold));
}

// The month's "This month" button shows what it does in both skins, at 100 % and at 200 %: a
// calendar page, whose solid band across its top spans more than half the button, drawn at rest
// with a contrast of at least 3:1 against the card (an icon's least).
TEST_F(DefaultSkinWindowsTest, TheThisMonthButtonShowsACalendarPageInBothSkins)
{
    const double resolution = gdk_screen_get_resolution(gdk_screen_get_default());
    for (const char* name : {"Vevavo4", "Zorerararid"})
        for (double scale : {1.0, 2.0})
        {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(scale));
            gdk_screen_set_resolution(gdk_screen_get_default(), 96.0 * scale);
            m_Skins.m_Scale = scale;
            std::unique_ptr<CSkin> skin(m_Manager.CreateSkin(m_Manager.GetSkinPath(name), name));
            ASSERT_TRUE(skin && skin->LoadSkin(false) && skin->ReadElements() && skin->ReadColors());
            std::unique_ptr<CWindowContainer> window(skin->CreateWindow("Calendar"));
            ASSERT_TRUE(window);
            window->Move(wxPoint(100, 100), true);
            ASSERT_TRUE(window->Initialize(false));
            CItem* button = nullptr;
            for (const auto& item : window->GetItems())
                if (item->GetID() == "current" && dynamic_cast<CItemButton*>(item.get()))
                    button = item.get();
            ASSERT_TRUE(button);
            const wxRect area = button->GetItemRect();
            const wxImage drawn = window->DrawItems().ConvertToImage();
            ASSERT_TRUE(drawn.IsOk() && wxRect(drawn.GetSize()).Contains(area));
            const wxImage picture = drawn.GetSubImage(area);
            EXPECT_GE(HighestContrast(picture), 3.0);
            // Ink: a pixel of at least 3:1 against the card at the button's corner.
            const double card = Luminance(picture.GetRed(0, 0), picture.GetGreen(0, 0), picture.GetBlue(0, 0));
            auto ink = [&](int x, int y) {
                const double l = Luminance(picture.GetRed(x, y), picture.GetGreen(x, y), picture.GetBlue(x, y));
                return (std::max(l, card) + 0.05) / (std::min(l, card) + 0.05) >= 3.0;
            };
            int longest = 0;
            for (int y = 0; y < picture.GetHeight(); ++y)
                for (int x = 0, run = 0; x < picture.GetWidth(); ++x)
                {
                    run = ink(x, y) ? run + 1 : 0;
                    longest = std::max(longest, run);
                }
            EXPECT_GT(longest, area.width / 2);
        }
    gdk_screen_set_resolution(gdk_screen_get_default(), resolution);
    m_Skins.m_Scale = 1.0;
}

// Both default skins have a week schedule that a first start does not show, laid out in its
// window with its hours in rows and a scroll bar beside them.
TEST_F(DefaultSkinWindowsTest, TheScheduleWindowShowsAWeekAndIsNotShownAtFirst)
{
    for (const char* name : {"Vevavo4", "Zorerararid"})
    {
        std::unique_ptr<CSkin> skin(m_Manager.CreateSkin(m_Manager.GetSkinPath(name), name));
        ASSERT_TRUE(skin && skin->LoadSkin(false) && skin->ReadElements() && skin->ReadColors()) << name;
        std::unique_ptr<SkinInfo> info(skin->GetSkinInfo());
        ASSERT_TRUE(info) << name;
        EXPECT_NE(info->windows.Index("Schedule"), wxNOT_FOUND) << name;
        EXPECT_EQ(info->defaultWindows.Index("Schedule"), wxNOT_FOUND) << name;
        std::unique_ptr<CWindowContainer> window(skin->CreateWindow("Schedule"));
        ASSERT_TRUE(window) << name;
        CItemSchedule* schedule = nullptr;
        for (const auto& item : window->GetItems())
            if (auto* found = dynamic_cast<CItemSchedule*>(item.get()))
                schedule = found;
        ASSERT_TRUE(schedule) << name;
        EXPECT_EQ(schedule->Get("daycount"), "7") << name;
        EXPECT_EQ(schedule->Get("todayposition"), "0") << name;
        window->Move(wxPoint(100, 100), true);
        ASSERT_TRUE(window->Initialize(false)) << name;
        EXPECT_EQ(schedule->GetRowCount(), 24) << name;
        EXPECT_GT(schedule->GetWeekdaysWidth(), 50) << name;
        // The hours do not fit: the grid scrolls.
        EXPECT_GT(schedule->GetGrid()->GetGroupSize().y, schedule->GetGrid()->GetItemRect().height) << name;
    }
}

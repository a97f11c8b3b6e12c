// The month calendar on the screen: a real window showing September 2025 with weekday names,
// today, weekends, days of other months, event icons and event boxes. With
// TOSKAVELIN_SHOW_SECONDS set the window stays up that long, for a screenshot.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <wx/image.h>

#include "Application/Skins/ElementFont.h"
#include "CalendarFixture.h"
#include "TestMain.h"

namespace
{
class MonthCalendarScreen : public CalendarFixture
{
protected:
    // Runs the toolkit's events with the program's clock going along, so fades advance.
    void Pump(int ms)
    {
        for (int done = 0; done < ms; done += 20)
        {
            PumpEvents(20);
            m_Clock.AdvanceMillis(20);
        }
    }
    CElementFont* Font(const wxString& id, int size, bool bold)
    {
        auto* font = new CElementFont(id);
        font->SetSize(size);
        if (bold)
            font->SetWeight(wxFONTWEIGHT_BOLD);
        EXPECT_TRUE(m_Skin.AddElement(font, true));
        return font;
    }
    AppearanceItem* TextLook(eCalendarItems kind, const wxString& element, int layer, eAlign align,
                             const wxString& color)
    {
        AppearanceItem* look = Look(kind, element, layer);
        look->align = align;
        look->color = color;
        return look;
    }
};

TEST_F(MonthCalendarScreen, ShowsTodayWeekendsAndEventsAsTheSkinDrawsThem)
{
    AddEvent("UID:1\nSUMMARY:Team meeting\nDTSTART:20250902T093000\nDTEND:20250902T110000");
    AddEvent("UID:2\nSUMMARY:Dentist\nDTSTART:20250910T140000\nDTEND:20250910T150000");
    AddEvent("UID:3\nSUMMARY:Holiday trip\nDTSTART;VALUE=DATE:20250919\nDTEND;VALUE=DATE:20250923");
    AddEvent("UID:4\nSUMMARY:Yoga\nDTSTART:20250915T180000\nDTEND:20250915T190000\nRRULE:FREQ=WEEKLY;COUNT=3");
    AddEvent("UID:5\nSUMMARY:Lunch\nDTSTART:20250915T120000\nDTEND:20250915T130000");

    const wxSize size(420, 320);
    MakeCalendar(size.x, size.y);
    Solid("bg.day", 8, 8, 245, 245, 240);
    Solid("bg.weekend", 8, 8, 225, 232, 245);
    Solid("bg.exday", 8, 8, 250, 250, 250);
    Solid("bg.today", 8, 8, 255, 205, 120);
    Solid("bg.box", 8, 8, 60, 110, 180);
    Solid("dot", 5, 5, 200, 40, 40);
    Font("font.day", 10, true);
    Font("font.name", 9, false);
    Font("font.box", 7, false);
    Look(CALENDAR_ITEM_DAYS, "bg.day", 0, SCALING_STRETCH)->margins.assign(4, 0);
    TextLook(CALENDAR_ITEM_DAYS, "font.day", 1, ALIGN_TOP_RIGHT, "40,40,40,255");
    Look(CALENDAR_ITEM_WEEKENDS, "bg.weekend", 0, SCALING_STRETCH);
    TextLook(CALENDAR_ITEM_WEEKENDS, "font.day", 1, ALIGN_TOP_RIGHT, "40,60,140,255");
    Look(CALENDAR_ITEM_EXDAYS, "bg.exday", 0, SCALING_STRETCH);
    TextLook(CALENDAR_ITEM_EXDAYS, "font.day", 1, ALIGN_TOP_RIGHT, "170,170,170,255");
    Look(CALENDAR_ITEM_TODAY, "bg.today", 0, SCALING_STRETCH)->priority = 10;
    TextLook(CALENDAR_ITEM_WEEKDAYS, "font.name", 0, ALIGN_CENTER, "80,80,80,255");
    AppearanceItem* dot = Look(CALENDAR_ITEM_EVENTS, "dot", 2);
    dot->align = ALIGN_TOP_LEFT;
    dot->offset[0] = 3;
    dot->offset[1] = 3;
    TextLook(CALENDAR_ITEM_EVENTTEXT, "font.box", 0, ALIGN_TOP_LEFT, "255,255,255,255");
    m_Calendar->SetWeekDaysHeight(20);
    m_Calendar->SetEventAreaMargins(CUtil::ParseInts("1,16,1,1"));
    m_Calendar->SetEventTextMargins(CUtil::ParseInts("2,0,2,0"));
    AddBoxTemplate("bg.box");
    Layout();

    m_Windows.m_Config.WindowPosition.Set("", "", POSITION_ONTOP);
    m_Windows.m_Config.FadeDuration.Set("", "", 0);
    ASSERT_TRUE(m_Window->Create());
    m_Window->SetSize(size);
    m_Window->SetRealWindowSize(size);
    m_Window->Move(wxPoint(100, 100), true);
    m_Window->ShowWindow(true);
    m_Window->SetZPosition();
    Pump(500);   // let the window manager map it and the window fade in
    m_Window->RedrawWindow(true, true);
    Pump(200);

    // What the window shows: today's cell (Monday 15th, row 3) in the today colour, Saturday 6th
    // in the weekend colour, a day of October in the other-month colour.
    const wxImage image = m_Window->DrawItems().ConvertToImage();
    ASSERT_EQ(image.GetSize(), size);
    if (const char* path = std::getenv("TOSKAVELIN_SAVE_PICTURE"))
    {
        wxImage::AddHandler(new wxPNGHandler);
        image.SaveFile(path, wxBITMAP_TYPE_PNG);
    }
    auto near = [&](int x, int y, int r, int g, int b) {
        return std::abs(image.GetRed(x, y) - r) <= 2 && std::abs(image.GetGreen(x, y) - g) <= 2 &&
               std::abs(image.GetBlue(x, y) - b) <= 2;
    };
    const int w = 60, h = 50;   // (320 - 20) / 6
    EXPECT_TRUE(near(30, 20 + 2 * h + 13, 255, 205, 120));
    EXPECT_TRUE(near(5 * w + 3, 20 + h - 3, 225, 232, 245));
    EXPECT_TRUE(near(2 * w + 3, 20 + 5 * h + h - 3, 250, 250, 250));
    // The trip's box runs from Friday 19th over the weekend in the third row.
    bool boxFound = false;
    for (const auto& box : m_Calendar->GetScheduleEvents())
        if (box->GetItemRect().x == 4 * w + 1 && box->GetItemRect().width == 3 * (w - 2))
            boxFound = true;
    EXPECT_TRUE(boxFound);

    if (const char* seconds = std::getenv("TOSKAVELIN_SHOW_SECONDS"))
        Pump(1000 * std::atoi(seconds));
}
} // namespace

// Time, month and year items: update periods by format, zones and their conversion, week
// numbers, clock hands and frame displays, month names by offset, the month wheel, and the
// year's size around its anchor.
#include <cmath>

#include "LogCapture.h"
#include "TestClock.h"
#include "TextItemFixture.h"
#include "Application/Core/Clock.h"
#include "tests/Skins/PixelText.h"
#include "Application/Items/ItemMonth.h"
#include "Application/Items/ItemTime.h"
#include "Application/Items/ItemYear.h"
#include "Application/Skins/ElementBitmapFont.h"

namespace
{
// Time, month and year items under a fixed zone and a clock the tests set, with May 2026 as the
// displayed month. Tests that depend on the clock set it themselves before they lay out or draw.
class ItemTime : public TextItemTest
{
protected:
    // The displayed month's midnight in the zone of the test.
    ItemTime() { m_Context.m_Month = wxDateTime(1, wxDateTime::May, 2026); }

    // SetFormat is used and not the "format" key, as it also chooses the update period. The
    // position (10, 10) is where the drawing tests look for their pixels.
    CItemTime* AddTime(const wxString& format, const wxString& element = "font")
    {
        CItemTime* item = new CItemTime(&m_Skin, &m_Window);
        item->SetID("time");
        item->SetElement(element);
        item->SetFormat(format);
        item->Set("x1", "10");
        item->Set("y1", "10");
        m_Window.AddItem(item);
        return item;
    }
    // What the time item draws at the local time given.
    wxString DrawnAt(int year, int month, int day, int hour, int minute)
    {
        // The clock has to be set before Layout(), which formats the time as it draws. "(nothing)"
        // tells an item that drew no text at all from one that drew an empty text.
        m_Clock.SetLocal(year, month, day, hour, minute);
        Layout();
        return m_Font->m_Drawn.empty() ? wxString("(nothing)") : m_Font->m_Drawn.back().text;
    }

    // Members are built before the constructor's body runs, so the zone is already in place when
    // the displayed month is made there.
    CScopedTimeZone m_Zone{"Europe/Helsinki"};
    CTestClock m_Clock;
};

int RedAt(const wxBitmap& bitmap, int x, int y)
{
    // std::stoi stops at the first character that cannot belong to a number, so just the leading
    // component of the pixel's text is read.
    return std::stoi(PixelText::At(bitmap, x, y));
}
int AlphaAt(const wxBitmap& bitmap, int x, int y)
{
    // Pixels are stored row by row, so y full rows come before the pixel; component 3 is the
    // alpha.
    return PixelText::Pixels(bitmap)[size_t(y * bitmap.GetWidth() + x)][3];
}
}   // namespace

TEST_F(ItemTime, FormatsThatChangeWithinAMinuteRedrawEverySecond)
{
    // One code that can change within the minute is enough for the short period, and "%#S" shows
    // that a flag between the percent sign and the letter does not hide the code. Texts without
    // such a code, the empty one included, get 60000 ms.
    struct Case
    {
        const char* format;
        int period;
    } cases[] = {{"%A", 60000},   {"%H:%M", 1000}, {"%X", 1000},     {"%#S", 1000},
                 {"%c", 1000},    {"%d.%m.", 60000}, {"no code", 60000}, {"", 60000}};
    for (const Case& c : cases)
    {
        // A new item for each case, so that the starting period of 1000 can be checked before
        // SetFormat changes it.
        CItemTime item(&m_Skin, &m_Window);
        EXPECT_EQ(item.GetUpdateRate(), 1000);
        item.SetFormat(c.format);
        EXPECT_EQ(item.GetUpdateRate(), c.period) << c.format;
    }
    CItemTime script(&m_Skin, &m_Window);
    script.Set("format", "%A");
    EXPECT_EQ(script.GetUpdateRate(), 1000) << "a script's format leaves the period alone";
    EXPECT_EQ(script.Get("FORMAT"), "%A");
}

TEST_F(ItemTime, ZoneTexts)
{
    // Each row also shows what the rows before it left behind. "+05:30" gives 5 * 3600 + 30 * 60 =
    // 19800. "+3" sets the offset to 10800, but the text reported stays that of the last offset
    // with minutes. "Mars" and the empty text keep the offset, and only "Mars" is logged; "gmt"
    // ends the local setting again.
    struct Case
    {
        const char* text;
        bool local;
        int offset;
        const char* offsetText;   // Get("timezone") afterwards
        bool warned;
    } cases[] = {
        {"cet", false, 3600, "", false},
        {"A_CST", false, 9 * 3600 + 1800, "", false},
        {"+05:30", false, 19800, "+05:30", false},
        {"-3:00", false, -10800, "-3:00", false},
        {"UTC+02:00 summer", false, 7200, "UTC+02:00 summer", false},
        {"+3", false, 10800, "UTC+02:00 summer", false},
        {"Mars", false, 10800, "UTC+02:00 summer", true},
        {"", false, 10800, "UTC+02:00 summer", false},
        {"Local", true, 0, "UTC+02:00 summer", false},
        {"gmt", false, 0, "UTC+02:00 summer", false},
    };
    CItemTime item(&m_Skin, &m_Window);   // the cases run one after another on one item
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        CLogCapture log;
        item.Set("timezone", c.text);
        log.Flush();
        EXPECT_EQ(item.GetTimeZone().local, c.local);
        // The offset is compared only for a zone that is not local; for "Local" the 0 in the row
        // is a filler.
        if (!c.local)
        {
            EXPECT_EQ(item.GetTimeZone().offset, c.offset);
        }
        EXPECT_EQ(item.Get("timezone"), c.offsetText);
        EXPECT_EQ(log.Contains(wxString::Format("Unknown timezone: %s", c.text)), c.warned);
    }
}

TEST_F(ItemTime, ShowsTheTimeOfItsZone)
{
    // Set up without a zone, so the item starts with local time; the zones are then changed on
    // this same item.
    CItemTime* item = AddTime("%H:%M");
    // 21 December, standard time in Helsinki (+2): 10:00 local is 08:00 UTC.
    EXPECT_EQ(DrawnAt(2025, 12, 21, 10, 0), "10:00") << "local";
    // 08:00 UTC plus 5:30 is 13:30. CET, one hour ahead of UTC, gives 09:00 for the same moment.
    item->SetTimeZone("+05:30", true);
    EXPECT_EQ(DrawnAt(2025, 12, 21, 10, 0), "13:30");
    item->SetTimeZone("CET", true);
    EXPECT_EQ(DrawnAt(2025, 12, 21, 10, 0), "09:00");
    // 1 July, summer time (+3): 15:00 local is 12:00 UTC. With "dst" on the zone keeps summer
    // time with the local one (CET shows as CEST); with it off the hour goes.
    EXPECT_EQ(DrawnAt(2026, 7, 1, 15, 0), "14:00");
    // Only this switch changes, and the zone stays CET: 12:00 UTC is shown as 14:00 with it on and
    // as 13:00 with it off.
    item->Set("dst", "0");
    EXPECT_EQ(item->Get("dst"), "0");
    EXPECT_EQ(DrawnAt(2026, 7, 1, 15, 0), "13:00");
    EXPECT_EQ(DrawnAt(2025, 12, 21, 10, 0), "09:00") << "in winter nothing more is taken off";
}

TEST_F(ItemTime, WeekNumbersStartOnTheFirstWeekday)
{
    // The number belongs to the day on which the displayed week began. The delta moves by whole
    // weeks before the number is taken: from week 52 one week more shows 1 and not 53, and from
    // week 1 one week less shows 52 and not 0.
    struct Case
    {
        int day;   // of January 2022; the 2nd is a Sunday
        int firstWeekday;
        int delta;
        const char* format;
        const char* shown;
    } cases[] = {
        {2, 1, 0, "%W", "52"},     // Monday first: the week began on Monday 27 December 2021
        {3, 1, 0, "%W", "1"},
        {9, 1, 0, "%W", "1"},
        {2, 0, 0, "%W", "52"},     // Sunday first: Sunday 2 January lies in ISO week 52
        {3, 0, 0, "%W", "52"},     // back to Sunday 2 January
        {9, 0, 0, "%W", "1"},
        {15, 0, 0, "w%#W", "w1"},  // Saturday: back to Sunday 9 January
        {2, 1, 1, "%W/%W", "1/1"}, // one week added
        {3, 1, -1, "%W", "52"},
    };
    CConfig& config = m_Context.m_Config;
    CItemTime* item = AddTime("%W");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(wxString::Format("%i January, first weekday %i, delta %i", c.day, c.firstWeekday, c.delta));
        // The first weekday is set without a skin or window name, but the delta for this skin and
        // the window "Main". Both are set again in each case, so no case depends on the one
        // before.
        config.FirstWeekday.Set(wxString(), wxString(), c.firstWeekday);
        config.WeekNumberDelta.Set(m_Skin.GetSkinName(), "Main", c.delta);
        item->SetFormat(c.format);
        EXPECT_EQ(DrawnAt(2022, 1, c.day, 12, 0), c.shown);
    }
}

TEST_F(ItemTime, AHandTurnsWithTheTimeOfDay)
{
    m_Clock.SetLocal(2025, 12, 21, 10, 15, 0);
    // At 10:15:00 the time of day modulo 3600 is 900 seconds, a quarter of a turn. This line uses
    // the same shortened value of two pi, so it can compare almost exactly; the lines with M_PI
    // need a tolerance.
    EXPECT_DOUBLE_EQ(CItemTime::HandAngle(CClock::Now(), 3600), 900 * 6.2831853 / 3600);
    EXPECT_NEAR(CItemTime::HandAngle(CClock::Now(), 3600), M_PI / 2, 1e-6);
    // With 43200 a turn takes twelve hours: 36900 seconds are about 0.85 of it.
    EXPECT_NEAR(CItemTime::HandAngle(CClock::Now(), 43200), (10 * 3600 + 15 * 60) * 2 * M_PI / 43200, 1e-6);
    // The time is on a full minute, so the remainder by 60 is 0 and the hand points straight up.
    EXPECT_EQ(CItemTime::HandAngle(CClock::Now(), 60), 0);

    // A hand 3 x 21 pointing up, turned about its foot (1, 20), which lands on the centre of
    // the item's rectangle (50, 50).
    m_Skin.AddBitmap("hand", CItemTestSkin::Solid(3, 21, 255, 0, 0));
    CItemTime* hand = AddTime("%X", "hand");
    // A remainder above 0 makes the item turn its bitmap as a hand; it is the number of seconds in
    // one full turn.
    hand->SetRemainder(3600);
    hand->SetCoR(wxPoint(1, 20));
    // Off, so that the edges stay hard and pixels beside the hand can be expected to be fully
    // transparent.
    hand->SetAntialias(false);
    hand->SetAlign(ALIGN_CENTER);
    // With w and h of 20, the rectangle runs from 40 to 60 both ways, which puts its centre at
    // (50, 50).
    hand->Set("x1", "40");
    hand->Set("y1", "40");
    hand->Set("w", "20");
    hand->Set("h", "20");
    wxBitmap drawn = Layout();
    // The hand reaches 20 pixels from its foot, so it covers (65, 50) once turned. Unturned it
    // would cover (50, 35), and turned the other way (35, 50); both must be empty.
    EXPECT_GT(RedAt(drawn, 65, 50), 200) << "a quarter turn clockwise points right";
    EXPECT_EQ(AlphaAt(drawn, 50, 35), 0) << "not up any more";
    EXPECT_EQ(AlphaAt(drawn, 35, 50), 0);
    EXPECT_EQ(hand->Get("remainder"), "3600");
    EXPECT_EQ(hand->Get("cx") + "," + hand->Get("cy"), "1,20");
    EXPECT_EQ(hand->Get("antialias"), "0");
}

TEST_F(ItemTime, AFrameDisplayShowsTheFrameTheTextNames)
{
    // 60 frames; frame n is red n, the entry 0 of a strip is empty.
    CElementBitmap* minutes = m_Skin.AddBitmap("minutes", CItemTestSkin::Solid(4, 4, 1, 0, 0));
    minutes->SetBitmap(nullptr, 0);
    // The red value equals the frame's number, so one pixel tells which frame was drawn.
    for (int frame = 1; frame <= 60; ++frame)
        minutes->SetBitmap(new wxBitmap(PixelText::Filled(4, 4, std::to_string(frame) + ",0,0,255")), frame);
    CItemTime* item = AddTime("%M", "minutes");
    // With 0 the bitmap is not turned; the formatted text is read as the number of the frame to
    // show.
    item->SetRemainder(0);
    m_Clock.SetLocal(2025, 12, 21, 10, 7, 0);
    wxBitmap drawn = Layout();
    EXPECT_EQ(item->GetItemRect().GetSize(), wxSize(0, 0)) << "no size: the position is the anchor";
    // The frame of 4 x 4 is drawn from (10, 10), so (11, 11) lies inside it. At seven minutes
    // past, "%M" gives "07", which has to select frame 7.
    EXPECT_EQ(RedAt(drawn, 11, 11), 7);
    m_Clock.SetLocal(2025, 12, 21, 10, 0, 0);
    drawn = Layout();
    EXPECT_EQ(AlphaAt(drawn, 11, 11), 0) << "minute 0 asks for the empty entry 0";
}

TEST_F(ItemTime, DatesOfTheDisplayedMonthAndFixedTimes)
{
    CItemTime* item = AddTime("%B %Y");
    // An item that shows the clock's time does not depend on the displayed month; giving
    // "showmonth" a value makes it do so.
    EXPECT_FALSE(item->RedrawOnMonthChange());
    item->Set("showmonth", "+1");
    EXPECT_TRUE(item->RedrawOnMonthChange());
    // The clock says December 2025, but with "showmonth" set the date counts from the displayed
    // month: May 2026 plus one.
    EXPECT_EQ(DrawnAt(2025, 12, 21, 10, 0), "June 2026") << "the displayed month is May 2026";
    // Overrides both the clock and the displayed month, although "showmonth" is still set.
    item->SetTime(wxDateTime(1, wxDateTime::Feb, 2024, 8, 0));
    EXPECT_EQ(DrawnAt(2025, 12, 21, 10, 0), "February 2024") << "a fixed time wins";
}

TEST_F(ItemTime, TheDefaultShowsTheLocaleTimeEverySecond)
{
    CItemTime* item = AddTime("%X");
    CItemTime fresh(&m_Skin, &m_Window);
    EXPECT_EQ(fresh.Get("format"), "%X");
    EXPECT_EQ(fresh.GetUpdateRate(), 1000);
    // The expected text comes from the same locale format, so the test holds whatever way the
    // locale writes a time.
    EXPECT_EQ(DrawnAt(2025, 12, 21, 10, 4), wxDateTime(21, wxDateTime::Dec, 2025, 10, 4).Format("%X"));
    EXPECT_EQ(item->GetItemRect().GetSize(), wxSize(0, 0)) << "a text element keeps the size the skin gave";
}

TEST_F(ItemTime, ATimeThatCannotBeFormattedShowsNothing)
{
    // An invalid date, which cannot be formatted.
    m_Context.m_Month = wxDateTime();   // no month displayed yet
    CItemTime* item = AddTime("%B");
    item->Set("showmonth", "+1");
    CLogCapture log;
    // An empty text and not "(nothing)": the item still draws, after the failed formatting has
    // been logged.
    EXPECT_EQ(DrawnAt(2025, 12, 21, 10, 0), "");
    log.Flush();
    EXPECT_TRUE(log.Contains("wxDateTime::Format() crashed. Format: %B"));
}

TEST_F(ItemTime, UnsuitableElementsDrawNothing)
{
    // A bare CElement is found by its name but is neither a text nor a bitmap element, so it leads
    // to the second message and not to the first.
    m_Skin.AddElement(new CElement("plain"), true);
    AddTime("%X", "missing");
    AddTime("%X", "plain")->Set("y1", "50");
    CLogCapture log;
    Layout();
    log.Flush();
    EXPECT_TRUE(log.Contains("CItemTime::Draw(): Unable to find the element \"missing\""));
    EXPECT_TRUE(log.Contains("CItemTime::Draw(): Unsupported element \"plain\""));
    EXPECT_TRUE(m_Font->m_Drawn.empty());
}

// ---- Month and year ---------------------------------------------------------------------------

TEST_F(ItemTime, MonthNamesByOffset)
{
    // A signed value counts from the displayed May, across the year's end if needed: "-5" is
    // December. A plain number names the month itself, so "3" is March, and 13 wraps to January.
    struct Case
    {
        const char* showMonth;
        bool abbreviate;
        const char* shown;
    } cases[] = {{"", false, "May"},     {"+1", false, "June"}, {"3", false, "March"},
                 {"0-2", false, "March"}, {"-5", true, "Dec"},  {"13", false, "January"}};
    for (const Case& c : cases)
    {
        CWindowContainer window("Main", &m_Skin);
        window.SetDefaultWindowSize(wxSize(100, 50));
        CItemMonth* month = new CItemMonth(&m_Skin, &window);
        month->SetElement("font");
        month->Set("showmonth", c.showMonth);
        month->Set("abbreviate", c.abbreviate ? "1" : "0");
        month->Set("x1", "0");
        month->Set("y1", "0");
        window.AddItem(month);
        ASSERT_TRUE(window.Initialize(false));
        // Drops whatever Initialize may have recorded, so that exactly one text, that of
        // DrawItems, is left to check.
        m_Font->m_Drawn.clear();
        window.DrawItems();
        ASSERT_EQ(m_Font->m_Drawn.size(), 1u);
        EXPECT_EQ(m_Font->m_Drawn[0].text, c.shown) << c.showMonth;
        EXPECT_TRUE(month->RedrawOnMonthChange());
    }
}

TEST_F(ItemTime, TheWheelMovesTheMonthAtMostOnceIn250Ms)
{
    // Switched on for this skin and window before the turns, as the wheel is to move the month
    // here.
    m_Context.m_Config.CalendarWheelScroll.Set(m_Skin.GetSkinName(), "Main", 1);
    CItemMonth* month = new CItemMonth(&m_Skin, &m_Window);
    m_Window.AddItem(month);
    // One turn each way, 120 and -120; a positive rotation moves the month forward.
    wxMouseEvent up = MouseEventAt(wxEVT_MOUSEWHEEL, 0, 0);
    up.m_wheelRotation = 120;
    wxMouseEvent down = up;
    down.m_wheelRotation = -120;

    EXPECT_EQ(month->OnMouseWheel(up), EVENT_RESULT_REDRAW_FOR_MONTH_CHANGE);
    m_Clock.AdvanceMillis(100);
    EXPECT_EQ(month->OnMouseWheel(up), EVENT_RESULT_NONE);
    // The refused turn must not move the month either, so the count and the date still show one
    // change.
    EXPECT_EQ(m_Context.m_MonthChanges, 1);
    EXPECT_EQ(m_Context.m_Month, wxDateTime(1, wxDateTime::Jun, 2026));

    m_Clock.AdvanceMillis(150);   // 250 ms after the accepted turn: still too close
    EXPECT_EQ(month->OnMouseWheel(up), EVENT_RESULT_NONE);
    // Now 300 ms after the accepted turn. The try at 250 ms was refused, and this one passes only
    // 50 ms later, so a refused turn does not start the wait again.
    m_Clock.AdvanceMillis(50);
    EXPECT_EQ(month->OnMouseWheel(down), EVENT_RESULT_REDRAW_FOR_MONTH_CHANGE);
    EXPECT_EQ(m_Context.m_MonthChanges, 2);
    EXPECT_EQ(m_Context.m_Month, wxDateTime(1, wxDateTime::May, 2026));

    // The copy belongs to the test, as no window takes it. It is turned with the clock unmoved, so
    // the original's last turn must not hold it back.
    std::unique_ptr<CItem> copy(month->Duplicate());
    EXPECT_EQ(copy->OnMouseWheel(down), EVENT_RESULT_REDRAW_FOR_MONTH_CHANGE) << "a copy has seen no turn";
}

TEST_F(ItemTime, AMonthStripGivesTheSizeAndFrame)
{
    CElementBitmap* strip = m_Skin.AddBitmap("months", CItemTestSkin::Solid(1, 1, 1, 0, 0));
    strip->SetBitmap(nullptr, 0);
    // Red is ten times the month's number, so May, frame 5, is recognised by 50.
    for (int frame = 1; frame <= 12; ++frame)
        strip->SetBitmap(new wxBitmap(PixelText::Filled(8, 5, std::to_string(frame * 10) + ",0,0,255")), frame);
    CItemMonth* month = new CItemMonth(&m_Skin, &m_Window);
    month->SetElement("months");
    month->Set("x1", "20");
    month->Set("y1", "20");
    m_Window.AddItem(month);
    wxBitmap drawn = Layout();
    // No size was given, so the rectangle takes that of a frame, 8 x 5.
    EXPECT_EQ(month->GetItemRect(), wxRect(20, 20, 8, 5));
    EXPECT_EQ(RedAt(drawn, 21, 21), 50) << "May";
}

TEST_F(ItemTime, AYearWithoutASizeLiesAroundItsAnchor)
{
    // Glyph cells of 10 x 10: "XXXX" measures 40 x 10.
    CElementBitmapFont* digits = new CElementBitmapFont("digits");
    // Eleven glyphs share a bitmap 110 pixels wide, which makes each cell 10 wide. X belongs to
    // the alphabet because the year's size is measured on "XXXX".
    digits->SetAlphabet("X0123456789");
    digits->SetBitmap(new wxBitmap(PixelText::Filled(110, 10, "255,0,0,255")), 0);
    m_Skin.AddElement(digits, true);
    struct Case
    {
        eAlign align;
        // What remains of the 40 x 10 text right of and below the anchor: all of it for top left,
        // half of it for the centre and no width for right alignment. The rectangle's corner stays
        // at the anchor in each case.
        wxSize size;
    } cases[] = {{ALIGN_TOP_LEFT, {40, 10}},   {ALIGN_TOP_RIGHT, {0, 10}},      {ALIGN_CENTER, {20, 5}},
                 {ALIGN_BOTTOM_CENTER, {20, 0}}, {ALIGN_CENTER_RIGHT, {0, 5}}};
    for (const Case& c : cases)
    {
        CWindowContainer window("Main", &m_Skin);
        window.SetDefaultWindowSize(wxSize(100, 50));
        CItemYear* year = new CItemYear(&m_Skin, &window);
        year->SetElement("digits");
        year->SetAlign(c.align);
        year->Set("x1", "50");
        year->Set("y1", "20");
        window.AddItem(year);
        ASSERT_TRUE(window.Initialize(false));
        EXPECT_EQ(year->GetItemRect(), wxRect(wxPoint(50, 20), c.size)) << CUtil::CreateAlign(c.align);
    }

    CItemYear* year = new CItemYear(&m_Skin, &m_Window);
    year->SetElement("font");
    // May plus eight months is January of the next year, so the year has to be taken after the
    // offset is added.
    year->Set("showmonth", "+8");
    year->Set("x1", "0");
    year->Set("y1", "0");
    m_Window.AddItem(year);
    Layout();
    EXPECT_EQ(DrawnTexts(), (std::vector<wxString>{"2027"})) << "eight months after May 2026";
    EXPECT_EQ(year->GetItemRect().GetSize(), wxSize(0, 0)) << "a text element measures nothing";
}

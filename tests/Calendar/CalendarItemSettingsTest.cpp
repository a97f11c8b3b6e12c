// The month calendar configured from the attributes of a skin's "calendar" element and its
// children.
#include <gtest/gtest.h>

#include "Application/Calendar/CalendarItemSettings.h"
#include "CalendarFixture.h"
#include "LogCapture.h"

namespace
{
// Each test gives a new 200 by 200 calendar a map from element names to attribute maps, then reads
// the settings back from the item, mostly as text through Get. The cases cover padding, cutting,
// defaults and the reading of flags. A test that needs several calendars resets the fixture's
// window before making the next.
class CalendarItemSettingsTest : public CalendarFixture
{
protected:
    CItemCalendar& Calendar(const CCalendarSkinAttributes& attributes)
    {
        MakeCalendar(200, 200);
        CCalendarItemSettings::Apply(*m_Calendar, attributes);
        return *m_Calendar;
    }
};

TEST_F(CalendarItemSettingsTest, AttributesReachTheirSetters)
{
    // The two flags read the same number differently: "2" leaves keeptodayinplace off but turns
    // separate on, so they can't share one rule.
    struct Case
    {
        const char* name;
        CCalendarSkinAttributes attributes;
        // A child element's setting has the element's name and a dot in front, as in
        // "events.separate"; the calendar's own has no prefix.
        const char* key;        // of the item's Get
        const char* expected;
    } cases[] = {
        {"three coordinates are padded to 62", {{"calendar", {{"coords", "1,2,3"}}}}, "coords",
         "1,2,3,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"
         "0,0,0,0,0,0,0,0,0"},
        {"no coordinates give 62 zeros", {{"calendar", {}}}, "coords",
         "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"
         "0,0,0,0,0,0,0,0"},
        {"layout in lower case", {{"calendar", {{"layout", "free"}}}}, "layout", "FREE"},
        {"keeptodayinplace 2 is off", {{"calendar", {{"keeptodayinplace", "2"}}}}, "keeptodayinplace", "0"},
        {"keeptodayinplace 1 is on", {{"calendar", {{"keeptodayinplace", "1"}}}}, "keeptodayinplace", "1"},
        {"separate 2 is on", {{"calendar", {}}, {"events", {{"separate", "2"}}}}, "events.separate", "1"},
        {"day size", {{"calendar", {}}, {"days", {{"w", "30"}, {"h", "-4"}}}}, "days.h", "-4"},
        {"week numbers on the first day by default", {{"calendar", {}}, {"weeknums", {}}}, "weeknums.firstdayonly",
         "1"},
        {"show counts", {{"calendar", {{"preshowcount", "2"}}}}, "preshowcount", "2"},
        {"showmonth", {{"calendar", {{"showmonth", "+1"}}}}, "showmonth", "+1"},
        {"event margins cut to four", {{"calendar", {}}, {"events", {{"margins", "1,2,3,4,5"}}}}, "events.margins",
         "1,2,3,4"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Window.reset();
        EXPECT_EQ(Calendar(c.attributes).Get(c.key), c.expected);
    }
}

TEST_F(CalendarItemSettingsTest, AnUnknownLayoutWarnsAndStaysAGrid)
{
    // Capturing starts before the calendar is made, because the warning comes while the attributes
    // are applied.
    CLogCapture log;
    CItemCalendar& calendar = Calendar({{"calendar", {{"layout", "diagonal"}}}});
    EXPECT_EQ(calendar.GetLayout(), DAY_LAYOUT_GRID);
    EXPECT_TRUE(log.Contains("No such layout: \"diagonal\"."));
}

TEST_F(CalendarItemSettingsTest, WeekdayCoordinatesComeOnlyWithTheirElement)
{
    // Without a weekdays element the text is empty, unlike the calendar's own coords, which become
    // 62 zeros.
    EXPECT_EQ(Calendar({{"calendar", {}}}).Get("weekdays.coords"), "");
    m_Window.reset();
    // The element's presence is enough: with no attributes it still yields 62 numbers.
    const wxString coords = Calendar({{"calendar", {}}, {"weekdays", {}}}).Get("weekdays.coords");
    EXPECT_EQ(CUtil::ParseInts(coords).size(), 62u);
    m_Window.reset();
    wxString many;
    // Builds "0,1,2" up to 69, which is 70 numbers, so the last 8 must be dropped.
    for (int i = 0; i < 70; ++i)
        many << (i ? "," : "") << i;
    EXPECT_EQ(CUtil::ParseInts(Calendar({{"calendar", {{"coords", many}}}}).Get("coords")).size(), 62u);
}
}   // namespace

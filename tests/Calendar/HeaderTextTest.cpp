// The relative day header texts of the lists, as tables of days from today.
#include <string>

#include <gtest/gtest.h>

#include "Application/Calendar/ItemList.h"
#include "ListFixture.h"

namespace
{
// Checks the words the lists use for a day relative to today, such as "Tomorrow" or "Friday next
// week". Each case gives an offset in days, a format and the expected text; Check walks a table of
// them and Text turns each offset into a date on the test clock. The result also depends on the
// first weekday and on how weeks are counted, so every test calls Settings before Check.
struct HeaderCase
{
    int days;              // from today
    const char* format;    // header format
    const char* expected;
};

class HeaderTextTest : public ::testing::Test
{
protected:
    // Today a Wednesday (2026-12-23) unless moved.
    void SetUp() override { m_Clock.Set(LocalTime(2026, 12, 23, 10, 30)); }

    // Weekdays count from Sunday: 0 is Sunday, 1 is Monday.
    void Settings(int firstWeekday, bool fromStartOfWeek)
    {
        m_Context.m_Config.FirstWeekday.Set(wxString(), wxString(), firstWeekday);
        m_Context.m_Config.EventListAgeFromStartOfWeek.Set(wxString(), wxString(), fromStartOfWeek);
    }
    // Midnight plus whole calendar days, then 15:00, so the hour differs from the clock's and must
    // not matter. At 23:30 an offset of 1 is only 15.5 hours away and still has to read
    // "Tomorrow".
    std::string Text(int days, const char* format)
    {
        wxDateTime date = CClock::Now();
        date.ResetTime();
        date += wxDateSpan::Days(days);
        date.SetHour(15);
        return CItemList::CreateStringFromDate(date, nullptr, format).ToStdString();
    }
    void Check(const std::vector<HeaderCase>& cases)
    {
        for (const HeaderCase& c : cases)
            EXPECT_EQ(Text(c.days, c.format), c.expected) << "days " << c.days << " format \"" << c.format << "\"";
    }

    CScopedTimeZone m_Zone{"Europe/Helsinki"};
    CTestClock m_Clock;
    CListTestContext m_Context;
};
}   // namespace

TEST_F(HeaderTextTest, WeeksCountFromTodayWhenTheSettingIsOff)
{
    Settings(1, false);
    // Monday the 28th already lies in the next calendar week, yet five days ahead it reads plain
    // "Monday"; twelve days ahead, 4 January counts as 2 weeks.
    Check({{0, "", "Today"},
           {1, "", "Tomorrow"},
           {-1, "", "Yesterday"},
           {2, "", "Friday"},
           {5, "", "Monday"},
           {-2, "", "Last Monday"},
           {-3, "", "Last Sunday"},
           {-7, "", "Wednesday last week"},
           {-10, "", "Sunday 2 weeks ago"},
           {9, "", "Friday next week"},
           {12, "", "Monday in 2 weeks"}});
}

TEST_F(HeaderTextTest, WeeksCountFromTheFirstWeekdayWhenTheSettingIsOn)
{
    Settings(1, true);
    // The week began on Monday the 21st, so Sunday the 20th is "last week" though only three days
    // back.
    Check({{0, "", "Today"},
           {1, "", "Tomorrow"},
           {-1, "", "Yesterday"},
           {2, "", "Friday"},
           {5, "", "Monday next week"},
           {9, "", "Friday next week"},
           {-2, "", "Last Monday"},
           {-3, "", "Sunday last week"},
           {-4, "", "Saturday last week"},
           {-10, "", "Sunday 2 weeks ago"},
           {19, "", "Monday in 3 weeks"}});
}

TEST_F(HeaderTextTest, SundayAsFirstWeekdayOnASaturday)
{
    // Saturday ends a week that starts on Sunday. The next day opens a new week, but "Tomorrow"
    // wins over the week wording.
    m_Clock.Set(LocalTime(2026, 12, 26, 9));
    Settings(0, true);
    Check({{1, "", "Tomorrow"}, {2, "", "Monday next week"}, {-1, "", "Yesterday"}});
    Settings(0, false);
    Check({{1, "", "Tomorrow"}, {2, "", "Monday"}});
}

TEST_F(HeaderTextTest, TheTurnOfTheYearCountsCalendarDays)
{
    m_Clock.Set(LocalTime(2026, 12, 31, 23, 30));
    Settings(1, true);
    Check({{1, "", "Tomorrow"}, {0, "", "Today"}});
    // The same day and month a year later must not pass for today.
    EXPECT_NE(CItemList::CreateStringFromDate(LocalTime(2027, 12, 31, 12), nullptr, "").ToStdString(), "Today");
}

TEST_F(HeaderTextTest, FormatsPlaceTheRelativeWordsAndTheDate)
{
    Settings(1, true);
    // %D is the offset in days, not the date. %HE brings its own leading space, %HS leaves out
    // "Last", a stray percent sign stays as it is, and "default" in either case acts like an empty
    // format.
    Check({{1, "%HS (%D)", "Tomorrow (1)"},
           {19, "%HE", " in 3 weeks"},
           {5, "%HF", "Monday next week"},
           {5, "%d.%m.", "28.12."},
           {0, "50% off %HS", "50% off Today"},
           {-2, "%HS: %HF", "Monday: Last Monday"},
           {5, "default", "Monday next week"},
           {5, "DEFAULT", "Monday next week"},
           {0, "%Y", "2026"}});
}

// Dates and times typed by the user and shown to the user.
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "TimeTestSupport.h"
#include "Application/Core/Clock.h"
#include "Application/Model/CalendarHandler.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/DefaultFormat.h"
#include "Application/Settings/Config.h"
#include "LogCapture.h"
#include "TestClock.h"
#include "TestTranslation.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Model/Util.h"

namespace
{
// Gives invalid dates a text of their own, since Format must not be called on them and a failure
// message should still be readable.
wxString Show(const wxDateTime& dt)
{
    return dt.IsValid() ? dt.Format("%Y-%m-%d %H:%M:%S") : wxString("invalid");
}
}

// Every test runs in Helsinki (east of UTC, with daylight saving) with the settings at their
// defaults and a clock the test sets.
class DateTextTest : public testing::Test
{
protected:
    // The body runs after m_Settings has been built, so this format comes on top of the defaults.
    // A fixed format keeps expected texts such as 02.01.2027 independent of the system's locale.
    DateTextTest() : m_Zone("Europe/Helsinki") { CUtil::GetDateTextSettings().dateFormat = "%d.%m.%Y"; }

    CScopedTimeZone m_Zone;
    CTestClock m_Clock;
    CScopedDateTextSettings m_Settings;
};

TEST_F(DateTextTest, ParseTime)
{
    // One or two digits are an hour up to 23 and minutes above that: "23" is 23:00, "24" is 00:24.
    // With more digits the last two are the minutes, so "930" is 09:30. Values too large are cut
    // to the limit: "2400" gives 23:00 and "1260" gives 12:59. Text without digits counts as hour
    // 0, which "pm" then moves to 12:00.
    struct Case
    {
        const char* text;
        const char* time;
    } cases[] = {
        {"930", "09:30"},   {"9:30", "09:30"},    {"9.30", "09:30"},    {"12am", "00:00"},
        {"12pm", "12:00"},  {"9 p.m.", "21:00"},  {"9 a.m.", "09:00"},  {"12 a.m.", "00:00"},
        {"7:05 PM", "19:05"}, {"9 AM", "09:00"},  {"45", "00:45"},      {"24", "00:24"},
        {"23", "23:00"},    {"9", "09:00"},       {"2400", "23:00"},    {"1260", "12:59"},
        {"12:30:45", "12:30"}, {"noon", "00:00"}, {"", "00:00"},        {"pm", "12:00"},
        {"at 8h15", "08:15"},
    };
    for (const Case& c : cases)
    {
        // 17:41 is not among the expected times, so a call that leaves the time alone shows up as
        // a failure.
        wxDateTime time(4, wxDateTime::Mar, 2026, 17, 41, 42);
        CUtil::ParseTime(time, c.text);
        EXPECT_EQ(time.Format("%H:%M"), c.time) << c.text;
        // The date and the seconds stay.
        EXPECT_EQ(time.Format("%Y-%m-%d %S"), "2026-03-04 42") << c.text;
    }
}

TEST_F(DateTextTest, ParseDate)
{
    // A weekday means the next such day, counting today: on Wednesday the 4th, "wednesday" is the
    // 4th and "tue." the 10th. Dots and hyphens put the day first, a slash the month. Without a
    // year the next occurrence is taken, so "3.3." on 4 March falls in 2027. A written year is
    // used as it stands, even "3". Text without a date leaves the target alone, while an
    // impossible date such as 31 April makes it invalid.
    struct Case
    {
        const char* today;   // local date the clock shows (at 10:00)
        const char* text;
        const char* date;    // expected target; "unchanged" keeps the marker value
    } cases[] = {
        // 4 March 2026 is a Wednesday.
        {"2026-03-04", "friday", "2026-03-06"},
        {"2026-03-04", "wednesday", "2026-03-04"},
        {"2026-03-04", "tue.", "2026-03-10"},
        {"2026-03-04", "see you Thu, ok", "2026-03-05"},
        {"2026-03-04", "sun", "2026-03-08"},
        {"2026-03-04", "lunch on sat", "2026-03-07"},
        {"2026-03-04", "sunday,", "unchanged"},
        {"2026-03-04", "Sunday lunch", "2026-03-08"},
        {"2026-03-04", "xmon", "unchanged"},
        {"2026-03-04", "nothing to see", "unchanged"},
        {"2026-03-04", "today", "2026-03-04"},
        {"2026-03-04", "Call TOMORROW.", "2026-03-05"},
        {"2026-03-04", "24.12.", "2026-12-24"},
        {"2026-12-28", "24.12.", "2027-12-24"},
        {"2026-03-04", "12/24", "2026-12-24"},
        {"2026-03-04", "5-3", "2026-03-05"},
        {"2026-03-04", "3.3.", "2027-03-03"},
        {"2026-03-04", "on 15.6.2030 at noon", "2030-06-15"},
        {"2026-03-04", "1.2.3", "0003-02-01"},
        // The year's separator is optional.
        {"2026-03-04", "24.122030", "2030-12-24"},
        {"2026-03-04", "12/242031", "2031-12-24"},
        {"2026-03-04", "31.04.2025", "invalid"},
        {"2026-03-04", "2/30", "invalid"},
    };
    // The hour 7 matters: the check for 00:00 below then proves that a parsed date also resets the
    // time of day.
    const wxDateTime marker(1, wxDateTime::Jan, 2001, 7, 0, 0);
    for (const Case& c : cases)
    {
        wxDateTime today;
        ASSERT_TRUE(today.ParseISODate(c.today));
        // wxDateTime counts months from 0, the test clock from 1.
        m_Clock.SetLocal(today.GetYear(), today.GetMonth() + 1, today.GetDay(), 10, 0);
        wxDateTime target = marker;
        CUtil::ParseDate(target, c.text);
        if (wxString(c.date) == "unchanged")
            EXPECT_EQ(target, marker) << c.text;
        else if (wxString(c.date) == "invalid")
            EXPECT_FALSE(target.IsValid()) << c.text;
        else
        {
            // Stops before the getters below, which must not be called on an invalid date.
            ASSERT_TRUE(target.IsValid()) << c.text;
            // The padding to four digits lets the year 3 of "1.2.3" compare as 0003.
            EXPECT_EQ(wxString::Format("%04d-%02d-%02d %02d:%02d", target.GetYear(), target.GetMonth() + 1,
                                       target.GetDay(), target.GetHour(), target.GetMinute()),
                      wxString(c.date) + " 00:00")
                << c.text;
        }
    }
}

TEST_F(DateTextTest, FormatDateWithDayWords)
{
    // Late on New Year's Eve, so "tomorrow" crosses a month and a year.
    m_Clock.SetLocal(2026, 12, 31, 22, 30);
    struct Case
    {
        // Calendar days are compared, not hours: 23:59 is still to come and yet "today", while
        // 8:00 the next morning is less than ten hours away and yet "tomorrow".
        wxDateTime date;
        bool words;
        const char* text;
    } cases[] = {
        {wxDateTime(31, wxDateTime::Dec, 2026, 0, 0), true, "today"},
        {wxDateTime(31, wxDateTime::Dec, 2026, 23, 59), true, "today"},
        {wxDateTime(1, wxDateTime::Jan, 2027, 8, 0), true, "tomorrow"},
        {wxDateTime(30, wxDateTime::Dec, 2026, 8, 0), true, "yesterday"},
        {wxDateTime(2, wxDateTime::Jan, 2027, 8, 0), true, "02.01.2027"},
        // One year on is not "today".
        {wxDateTime(31, wxDateTime::Dec, 2027, 8, 0), true, "31.12.2027"},
        {wxDateTime(1, wxDateTime::Jan, 2027, 8, 0), false, "01.01.2027"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CUtil::FormatDate(c.date, c.words), c.text) << Show(c.date);

    // The words need both the caller's flag and this setting; with the setting off, passing true
    // still gives the plain date.
    CUtil::GetDateTextSettings().useTodayAndTomorrow = false;
    EXPECT_EQ(CUtil::FormatDate(wxDateTime(1, wxDateTime::Jan, 2027), true), "01.01.2027");
    // For dates, "Default" stands for the locale's own short form, %x.
    CUtil::GetDateTextSettings().dateFormat = "Default";
    EXPECT_EQ(CUtil::FormatDate(wxDateTime(1, wxDateTime::Jan, 2027), true),
              wxDateTime(1, wxDateTime::Jan, 2027).Format("%x"));
}

TEST_F(DateTextTest, FormatTimeWithoutLeadingZero)
{
    const wxDateTime morning(5, wxDateTime::Mar, 2026, 9, 7, 0);
    // The program's own format drops the leading zero of the hour, while an explicit %H keeps it
    // and %# removes it on request. A single percent sign at the end stays as typed, and in "%HS"
    // the letter S is plain text.
    struct Case
    {
        const char* format;
        const char* text;
    } cases[] = {
        {"", "9:07"},          {"Default", "9:07"},   {"%H:%M", "09:07"},
        {"%#H.%M", "9.07"},    {"%#I:%M %p", "9:07 AM"}, {"%H:%M 100%", "09:07 100%"},
        {"%HS %H", "09S 09"},
    };
    for (const Case& c : cases)
    {
        CUtil::GetDateTextSettings().timeFormat = c.format;
        EXPECT_EQ(CUtil::FormatTime(morning), c.text) << c.format;
    }
    CUtil::GetDateTextSettings().timeFormat = "";
    EXPECT_EQ(CUtil::FormatTime(wxDateTime(5, wxDateTime::Mar, 2026, 21, 30, 0)), "21:30");
    // An invalid time gives an empty text and no failure.
    EXPECT_EQ(CUtil::FormatTime(wxDateTime()), "");
}

// "Default" as a format means the program's own format, also in the language in use; once the
// language changes, the old language's word is a format of its own.
TEST_F(DateTextTest, TheDefaultFormatIsNamedInTheLanguageInUse)
{
    const wxDateTime morning(5, wxDateTime::Mar, 2026, 9, 7, 0);
    // Held by pointer so that the test decides when it ends: it outlives the German object created
    // in the block below.
    auto finnish = std::make_unique<CTestTranslation>(std::map<std::string, std::string>{{"Default", "Oletus"}});
    EXPECT_TRUE(CDefaultFormat::Is("Oletus"));
    // The setting keeps this word while the language changes, just like a format saved under the
    // earlier language.
    CUtil::GetDateTextSettings().timeFormat = "Oletus";
    EXPECT_EQ(CUtil::FormatTime(morning), "9:07");
    {
        CTestTranslation german(std::map<std::string, std::string>{{"Default", "Standard"}});
        EXPECT_FALSE(CDefaultFormat::Is("Oletus"));
        // Now an ordinary format without any percent sign, the word is shown literally in place of
        // the time.
        EXPECT_EQ(CUtil::FormatTime(morning), "Oletus");
        EXPECT_TRUE(CDefaultFormat::Is("Standard"));
        EXPECT_TRUE(CDefaultFormat::Is("Default"));
        EXPECT_TRUE(CDefaultFormat::Is(""));
    }
    // No translations at all.
    EXPECT_FALSE(CDefaultFormat::Is("Standard"));
    EXPECT_TRUE(CDefaultFormat::Is("Default"));
    // The English word is matched with its exact case.
    EXPECT_FALSE(CDefaultFormat::Is("default"));
    finnish.reset();
}

TEST_F(DateTextTest, EncodeDateString)
{
    // Makes a typed format fit for strftime. A percent sign that starts no known code is doubled,
    // so "100%" becomes "100%%" and "%q" becomes "%%q", while an existing "%%" stays. %D is
    // dropped, %# turns into %-, and a result that would be empty becomes one space.
    struct Case
    {
        const char* format;
        const char* encoded;
    } cases[] = {
        {"%Y-%m-%d", "%Y-%m-%d"}, {"100%", "100%%"},    {"%", "%%"},          {"50%%", "50%%"},
        {"%D %H", " %H"},         {"", " "},            {"%D", " "},          {"%q", "%%q"},
        {"%#H:%M", "%-H:%M"},     {"%#d.%#m.", "%-d.%-m."}, {"%A, %B", "%A, %B"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CUtil::EncodeDateString(c.format), c.encoded) << c.format;
}

// Months count from 1 to 12 and weekdays from 0 (Sunday) to 6. Numbers just outside either range
// give an empty text.
TEST_F(DateTextTest, MonthAndWeekdayNames)
{
    EXPECT_EQ(CUtil::GetMonthName(1, false), "January");
    EXPECT_EQ(CUtil::GetMonthName(5, true), "May");
    EXPECT_EQ(CUtil::GetMonthName(12, true), "Dec");
    EXPECT_EQ(CUtil::GetMonthName(0, false), "");
    EXPECT_EQ(CUtil::GetMonthName(13, true), "");
    EXPECT_EQ(CUtil::GetWeekdayName(0, false, false, true), "Sunday");
    EXPECT_EQ(CUtil::GetWeekdayName(3, true, false, false), "Wed");
    // The second flag asks for the initial alone.
    EXPECT_EQ(CUtil::GetWeekdayName(6, false, true, true), "S");
    EXPECT_EQ(CUtil::GetWeekdayName(7, false, false, true), "");
    EXPECT_EQ(CUtil::GetWeekdayName(-1, true, false, true), "");
}

TEST_F(DateTextTest, WeekendMaskAndSecondSaturday)
{
    struct Case
    {
        // A bit mask: 1 is Sunday, 64 is Saturday and 128 only the second Saturday of the month.
        // So 65 marks both weekend days, and 128 marks the 8th but neither the 1st nor the 15th.
        int mask;
        int day;   // of March 2025; the 1st, 8th and 15th are Saturdays, the 2nd a Sunday
        bool weekend;
    } cases[] = {
        {128, 8, true}, {128, 1, false}, {128, 15, false}, {128, 2, false}, {128, 10, false},
        {65, 8, true},  {65, 1, true},   {65, 15, true},   {65, 2, true},   {65, 10, false},
        {1, 2, true},   {1, 8, false},   {0, 8, false},
    };
    for (const Case& c : cases)
    {
        CUtil::GetDateTextSettings().weekendDays = c.mask;
        EXPECT_EQ(CUtil::IsWeekend(wxDateTime(c.day, wxDateTime::Mar, 2025, 12, 0)), c.weekend)
            << "mask " << c.mask << " day " << c.day;
    }
    CUtil::GetDateTextSettings().weekendDays = 65;
    // This overload takes a weekday number, 0 for Sunday to 6 for Saturday. With -1 the answer is
    // false.
    EXPECT_TRUE(CUtil::IsWeekend(0));
    EXPECT_FALSE(CUtil::IsWeekend(1));
    EXPECT_TRUE(CUtil::IsWeekend(6));
    EXPECT_FALSE(CUtil::IsWeekend(-1));
}

TEST_F(DateTextTest, ReplaceKeywords)
{
    m_Clock.SetLocal(2026, 3, 14, 15, 0);
    const wxDateTime start(4, wxDateTime::Mar, 2026, 9, 0);   // ten days ago
    // A bare keyword counts from start to today: 4 to 14 March is 10 days, or 1 full week. With a
    // date it counts between that date and start, in either direction: [days=20260301] is 3, and 4
    // March to 1 May is 58 days, so 8 weeks. Unknown or unclosed keywords stay as they are, and an
    // impossible date counts as 0.
    struct Case
    {
        const char* text;
        const char* result;
    } cases[] = {
        {"[days]", "10"},
        {"[Days] and [weeks]", "10 and 1"},
        {"[unknown] [days]", "[unknown] 10"},
        {"Married [years=1990] years", "Married 36 years"},
        {"[months=20261104]", "8"},
        {"[days=20260301]", "3"},
        {"[[days]", "[10"},
        {"[days", "[days"},
        {"[weeks=20260501] weeks", "8 weeks"},
        {"[days=20261301]", "0"},
    };
    for (const Case& c : cases)
    {
        // The function changes its argument and also returns the result, so each case needs a
        // variable of its own and both texts are checked.
        wxString text = c.text;
        EXPECT_EQ(CUtil::ReplaceKeywords(text, start), c.result) << c.text;
        EXPECT_EQ(text, c.result) << c.text;
    }
}

// Four characters replace only the year and keep the time of day; eight give a full date at noon.
// Placeholders choose the next moment still to come: at 15:00 today's noon is over, so YYYYMMDD
// gives 14 March 2027 and 2026MM01 gives 1 April. Unusable text returns dt unchanged, with a
// warning only for eight digits that form no real date. Moving 29 February to a common year gives
// the 28th.
TEST_F(DateTextTest, ExtractDate)
{
    m_Clock.SetLocal(2026, 3, 14, 15, 0);   // an afternoon
    const wxDateTime dt(4, wxDateTime::Mar, 2026, 9, 30);
    CLogCapture log;
    struct Case
    {
        const char* text;
        const char* result;
        bool warning;
    } cases[] = {
        {"=2030", "2030-03-04 09:30:00", false},
        {"2030", "2030-03-04 09:30:00", false},
        {"YYYY", "2026-03-04 09:30:00", false},
        {"abcd", "2026-03-04 09:30:00", false},
        {"20300615", "2030-06-15 12:00:00", false},
        {"YYYYMMDD", "2027-03-14 12:00:00", false},
        {"YYYY0601", "2026-06-01 12:00:00", false},
        {"YYYY0101", "2027-01-01 12:00:00", false},
        {"2026MM01", "2026-04-01 12:00:00", false},
        {"20261301", "2026-03-04 09:30:00", true},
        {"20260000", "2026-03-04 09:30:00", true},
        {"20260431", "2026-03-04 09:30:00", true},
        {"123", "2026-03-04 09:30:00", false},
    };
    for (const Case& c : cases)
    {
        // Otherwise the warning of an earlier case would still be in the log.
        log.Clear();
        EXPECT_EQ(Show(CUtil::ExtractDate(c.text, dt)), c.result) << c.text;
        log.Flush();
        EXPECT_EQ(log.Contains(wxString("Incorrect date format (YYYYMMDD): ") + c.text), c.warning) << c.text;
    }
    // 29 February in a common year.
    EXPECT_EQ(Show(CUtil::ExtractDate("2027", wxDateTime(29, wxDateTime::Feb, 2028, 8, 0))), "2027-02-28 08:00:00");
}

TEST_F(DateTextTest, FormatMinutesToString)
{
    // Parts that are zero are left out, so 1441 minutes skip the hours; only 0 itself gives "0
    // minutes". The longest case is 2 days plus 125 minutes, which is 2 hours 5 minutes. A
    // negative length gives an empty text.
    struct Case
    {
        int minutes;
        const char* text;
    } cases[] = {
        {0, "0 minutes"},        {1, "1 minute"},         {59, "59 minutes"},     {60, "1 hour"},
        {61, "1 hour 1 minute"}, {120, "2 hours"},        {1440, "1 day"},        {1441, "1 day 1 minute"},
        {1500, "1 day 1 hour"},  {2 * 1440 + 125, "2 days 2 hours 5 minutes"},    {-5, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CUtil::FormatMinutesToString(c.minutes, false), c.text) << c.minutes;

    // Ten minutes before midnight: 30 minutes end at 0:20 the next day, so the date is added,
    // while 5 minutes end at 23:55 the same day and need only the time.
    m_Clock.SetLocal(2026, 12, 31, 23, 50);
    EXPECT_EQ(CUtil::FormatMinutesToString(30, true), "30 minutes (01.01.2027 0:20)");
    EXPECT_EQ(CUtil::FormatMinutesToString(5, true), "5 minutes (23:55)");
}

TEST_F(DateTextTest, OrdinalNumbersUpTo111)
{
    // An independent statement of English ordinals.
    auto expected = [](int n) {
        // The teens go by the last two digits: 111 leaves 11 and takes "th", while 101 leaves 1
        // and takes "st".
        const int lastTwo = n % 100;
        const char* suffix = "th";
        if (lastTwo < 11 || lastTwo > 13)
        {
            if (n % 10 == 1)
                suffix = "st";
            else if (n % 10 == 2)
                suffix = "nd";
            else if (n % 10 == 3)
                suffix = "rd";
        }
        return wxString::Format("%d%s", n, suffix);
    };
    // Runs to 113 to cover the second set of teens as well.
    for (int n = 0; n <= 113; ++n)
        EXPECT_EQ(CUtil::GetOrdinalNumber(n), expected(n)) << n;
    // Written out by hand, so that a mistake shared by the function and the lambda above cannot
    // pass unnoticed.
    const char* named[][2] = {{"1", "1st"},   {"2", "2nd"},   {"3", "3rd"},   {"4", "4th"},     {"11", "11th"},
                              {"12", "12th"}, {"13", "13th"}, {"21", "21st"}, {"22", "22nd"},   {"23", "23rd"},
                              {"101", "101st"}, {"111", "111th"}, {"112", "112th"}};
    for (const auto& row : named)
        EXPECT_EQ(CUtil::GetOrdinalNumber(wxAtoi(row[0])), row[1]);
}

TEST_F(DateTextTest, YearsFromStartOfAnniversaries)
{
    const wxDateTime target(1, wxDateTime::May, 2025, 0, 0);
    wxArrayString noCalendars;
    wxArrayString birthdayCalendar;
    birthdayCalendar.Add("BIRTHDAY");
    // An item qualifies through any one of its categories, whatever the case of the letters. The
    // years are the difference to DTSTART, 2025 - 2000 = 25, shown plain with setting 0 and as an
    // ordinal with 1. A target in the starting year gives no text, and neither does an item
    // without a start.
    struct Case
    {
        std::string item;
        const wxArrayString* calendars;
        wxDateTime target;
        int setting;
        const char* text;
    } cases[] = {
        {Event("DTSTART;VALUE=DATE:20000501\r\nCATEGORIES:Birthday\r\n"), &noCalendars, target, 0, " (25)"},
        {Event("DTSTART;VALUE=DATE:20000501\r\nCATEGORIES:birthday\r\n"), &noCalendars, target, 1, " (25th)"},
        {Event("DTSTART;VALUE=DATE:20000501\r\nCATEGORIES:Work,Anniversary\r\n"), &noCalendars, target, 0, " (25)"},
        {Event("DTSTART;VALUE=DATE:20000501\r\nCATEGORIES:Birthday\r\n"), &noCalendars,
         wxDateTime(1, wxDateTime::Dec, 2000), 0, ""},
        {Event("DTSTART;VALUE=DATE:20000501\r\nCATEGORIES:Work\r\n"), &noCalendars, target, 0, ""},
        // The calendar's visual category qualifies the item too.
        {Event("DTSTART;VALUE=DATE:20000501\r\n"), &birthdayCalendar, target, 1, " (25th)"},
        {Event("CATEGORIES:Birthday\r\n"), &noCalendars, target, 0, ""},
    };
    for (const Case& c : cases)
    {
        CUtil::GetDateTextSettings().addYearsForCategories = c.setting;
        CIcalFixture item(c.item);
        EXPECT_EQ(CUtil::GetYearsFromStart(item.Item(), *c.calendars, nullptr, c.target), c.text) << c.item;
    }
}

TEST_F(DateTextTest, YearsFromStartThroughTheItemsCalendars)
{
    CCalendarHandler birthdays(nullptr, "Birthdays", "iCalendar Format");
    birthdays.SetVisualCategory("Birthday");
    CCalendarHandler work(nullptr, "Work", "iCalendar Format");
    CIcalFixture item(Event("DTSTART;VALUE=DATE:20000501\r\n"));
    CalendarComponent component;
    // The component refers to the fixture's item and, below, to the handlers by address, so all of
    // them are declared before it and outlive it.
    component.component = item.Item();
    component.handlers = {&work};
    const wxDateTime target(1, wxDateTime::May, 2025);
    EXPECT_EQ(CUtil::GetYearsFromStart(&component, target), "");
    // One qualifying calendar is enough, even if it is not the first in the list.
    component.handlers = {&work, &birthdays};
    EXPECT_EQ(CUtil::GetYearsFromStart(&component, target), " (25)");
    // The cast selects the overload for components; a null pointer gives an empty text.
    EXPECT_EQ(CUtil::GetYearsFromStart(static_cast<CalendarComponent*>(nullptr), target), "");
}

TEST_F(DateTextTest, SettingsComeFromTheSettingsObject)
{
    CConfig config(false);
    config.TimeFormat = wxString("%H.%M");
    config.DateFormat = wxString("%Y/%m/%d");
    config.UseTodayAndTomorrow = false;
    // Sunday and the second Saturday, 1 + 128 = 129 in the check below.
    config.WeekendDays.Set("", "", 1 | 128);
    config.AddYearsForCategories = 1;
    config.AddYearsCategoryList = wxString("Jubilee");
    // The functions of CUtil read their own settings, so the values have to be loaded after the
    // fields of config are set.
    CUtil::LoadDateTextSettings(config);
    const CUtil::DateTextSettings& settings = CUtil::GetDateTextSettings();
    EXPECT_EQ(settings.timeFormat, "%H.%M");
    EXPECT_EQ(settings.dateFormat, "%Y/%m/%d");
    EXPECT_FALSE(settings.useTodayAndTomorrow);
    EXPECT_EQ(settings.weekendDays, 129);
    EXPECT_EQ(settings.addYearsForCategories, 1);
    EXPECT_EQ(settings.addYearsCategoryList, "Jubilee");
    m_Clock.SetLocal(2026, 3, 5, 9, 7);
    EXPECT_EQ(CUtil::FormatTime(CClock::Now()), "09.07");
    // The date is today's and words are asked for, but the loaded setting turns them off.
    EXPECT_EQ(CUtil::FormatDate(CClock::Now(), true), "2026/03/05");
    EXPECT_FALSE(CUtil::IsWeekend(wxDateTime(7, wxDateTime::Mar, 2026)));   // a Saturday
    EXPECT_TRUE(CUtil::IsWeekend(wxDateTime(14, wxDateTime::Mar, 2026)));   // the second one
}

TEST_F(DateTextTest, AddDaysKeepsTheCalendarDay)
{
    // Helsinki changes at 03:00: the clock stays where it was.
    wxDateTime date(28, wxDateTime::Mar, 2026, 10, 0);
    // AddDays changes its argument, so the next line starts from the 29th: two days back is the
    // 27th. Adding 24 hours instead would land on 11:00, because this day is an hour short.
    EXPECT_EQ(Show(CUtil::AddDays(date, 1)), "2026-03-29 10:00:00");
    EXPECT_EQ(Show(CUtil::SubtractDays(date, 2)), "2026-03-27 10:00:00");
    wxDateTime midnight(28, wxDateTime::Mar, 2026);
    EXPECT_EQ(Show(CUtil::ResetTime(CUtil::AddDays(midnight, 2))), "2026-03-30 00:00:00");

    // Havana moves from 00:00 to 01:00 on 8 March 2026: midnight does not exist that day.
    CScopedTimeZone havana("America/Havana");
    CLogCapture log;
    // One day lands on the date without a midnight, two days step across it.
    for (int days : {1, 2})
    {
        wxDateTime before(7, wxDateTime::Mar, 2026);
        // The case is meaningful only if the start really is midnight in Havana.
        ASSERT_EQ(before.GetHour(), 0);
        CUtil::AddDays(before, days);
        // The hour is left unchecked, since 00:00 cannot be reached on the 8th; what counts is
        // that the date neither stays behind nor skips ahead.
        EXPECT_EQ(before.GetDay(), 7 + days) << Show(before);
        EXPECT_EQ(before.GetMonth(), wxDateTime::Mar);
    }
    log.Flush();
    EXPECT_TRUE(log.Contains("CUtil::AddDays: DST problem. ")) << log.All();
}

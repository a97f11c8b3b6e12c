/*
 * Turns what a user types into dates and times, and dates back into text for display. The parsers
 * write into a wxDateTime handed to them, while the formatters read one shared settings object
 * that LoadDateTextSettings must fill first if the configured formats, weekend days and category
 * list are to count. Formats go through FormatWith, which rewrites them with EncodeDateString
 * before wxDateTime sees them. ReplaceKeywords resolves bracketed counters through ExtractDate and
 * DifferenceInDays, and GetYearsFromStart builds the year count put after an item. Invalid dates
 * are mostly passed through or answered with an empty text, zero or false rather than an error.
 */
#include "Application/Model/Util.h"

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <fcntl.h>
#include <initializer_list>
#include <locale>
#include <mutex>
#include <sstream>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <libical/ical.h>
#include <lua.hpp>
#include <ossp/uuid.h>
#include <wx/buffer.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/regex.h>
#include <wx/stdpaths.h>
#include <wx/tokenzr.h>
#include <wx/uri.h>
#include <zlib.h>

#include "Application/Core/base64.h"
#include "Application/Core/Cipher.h"
#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Model/CalendarHandler.h"
#include "Application/Model/CalendarComponent.h"
#include "Application/Model/DefaultFormat.h"
#include "Application/Model/LocalTime.h"
#include "Application/Model/MathParser.h"
#include "Application/Model/PluginManager.h"
#include "Application/Model/SupportFlags.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Settings/Config.h"
#include "Application/Settings/ConfigBase.h"


// ---- Date and time text -----------------------------------------------------------------

namespace
{
// The "%p" texts of the locale for a morning and an afternoon hour.
wxString DesignatorText(int hour)
{
    // The current moment only fills the other fields of the struct; the hour alone picks the
    // designator. A locale without designators gives a length of 0 and so an empty text, which
    // callers must test for before searching with it.
    const time_t now = static_cast<time_t>(CClock::NowSeconds());
    struct tm local;
    localtime_r(&now, &local);
    local.tm_hour = hour;
    wchar_t buffer[64];
    const size_t length = wcsftime(buffer, 64, L"%p", &local);
    return wxString(buffer, length);
}

// The search is case-sensitive, so callers list each spelling they accept.
bool ContainsAny(const wxString& text, std::initializer_list<const char*> words)
{
    for (const char* word : words)
    {
        if (text.Contains(word))
            return true;
    }
    return false;
}

// wxDateTime::Format on the formats' own terms; an empty text (and an error line) on failure.
wxString FormatWith(const wxDateTime& time, const wxString& format)
{
    if (!time.IsValid())
        return wxString();
    // Formats come from the settings, so they are rewritten first; the log line shows the
    // rewritten form, not the configured one.
    const wxString safe = CUtil::EncodeDateString(format);
    try
    {
        return time.Format(safe);
    }
    catch (...)
    {
        CLog::ErrorArgs("wxDateTime::Format() crashed. Format: %s", safe);
        return wxString();
    }
}

// A date that exists, at the given time of day; invalid otherwise (never a toolkit assert).
wxDateTime MakeDate(int day, int month, int year, int hour = 0, int minute = 0, int second = 0)
{
    // The month is tested first, because the cast to the enum and the day count need a month from
    // 1 to 12. The time of day is not tested: callers pass fields of an existing date or
    // constants.
    if (month < 1 || month > 12 || day < 1 ||
        day > static_cast<int>(wxDateTime::GetNumberOfDays(static_cast<wxDateTime::Month>(month - 1), year)))
        return wxDateTime();
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month - 1), year,
                      static_cast<wxDateTime::wxDateTime_t>(hour), static_cast<wxDateTime::wxDateTime_t>(minute),
                      static_cast<wxDateTime::wxDateTime_t>(second));
}

// The same moment in another year; 29 February becomes the 28th in a common year.
wxDateTime WithYear(const wxDateTime& dt, int year)
{
    // Needs a valid date, which callers check beforehand. Milliseconds are dropped, as MakeDate
    // takes none.
    wxDateTime::Tm tm = dt.GetTm();
    const int days = wxDateTime::GetNumberOfDays(static_cast<wxDateTime::Month>(tm.mon), year);
    return MakeDate(std::min<int>(tm.mday, days), tm.mon + 1, year, tm.hour, tm.min, tm.sec);
}

wxString CountWithUnit(int count, const char* singular, const char* plural)
{
    // Only exactly 1 takes the singular, so 0 reads "0 minutes". Both forms are translated as
    // separate texts, and count and unit are joined by a space.
    return wxString::Format("%i %s", count, count == 1 ? wxGetTranslation(singular) : wxGetTranslation(plural));
}
}

CUtil::DateTextSettings& CUtil::GetDateTextSettings()
{
    // One object for the whole program, made at first use and handed out by reference, so what
    // LoadDateTextSettings stores is seen by the next formatting call.
    static DateTextSettings settings;
    return settings;
}

void CUtil::LoadDateTextSettings(const CConfig& config)
{
    // The values are copied, so a later change in the configuration shows in the texts only after
    // this has run again.
    DateTextSettings& settings = GetDateTextSettings();
    settings.timeFormat = config.TimeFormat;
    settings.dateFormat = config.DateFormat;
    settings.useTodayAndTomorrow = config.UseTodayAndTomorrow;
    settings.weekendDays = config.WeekendDays.Get(wxString(), wxString());
    settings.addYearsForCategories = config.AddYearsForCategories;
    settings.addYearsCategoryList = config.AddYearsCategoryList;
}

// Reads a loosely typed time into the hour and minute of a valid date; its day and seconds stay as
// they were, and an invalid date is left alone. A text without digits counts as 0 and sets
// midnight, or noon if it holds an afternoon designator.
void CUtil::ParseTime(wxDateTime& time, const wxString& strTime)
{
    if (!time.IsValid())
        return;
    const wxString am = DesignatorText(0);
    const wxString pm = DesignatorText(13);

    int value = 0;
    int digits = 0;
    // Digits are gathered across whatever separates them, four at most: "9:30" gives 930, and
    // "12:30:45" gives 1230 with the seconds ignored.
    for (wxUniChar c : strTime)
    {
        if (c >= '0' && c <= '9' && digits < 4)
        {
            value = value * 10 + static_cast<int>(c.GetValue() - '0');
            ++digits;
        }
    }
    int hour = value;
    int minute = 0;
    // Up to two digits are an hour if they can be one; otherwise the last two are minutes. So 9 is
    // 9:00, 930 is 9:30 and 45 is 0:45. The digit count matters beside the value: "007" has the
    // value 7 but means 0:07.
    if (digits > 2 || value > 23)
    {
        hour = value / 100;
        minute = value % 100;
    }

    // The locale's own designators are tried before the English ones. The empty tests are needed
    // because every text contains the empty text, which would make each time a morning one.
    enum { NEITHER, MORNING, AFTERNOON } half = NEITHER;
    if (!am.empty() && strTime.Contains(am))
        half = MORNING;
    else if (!pm.empty() && strTime.Contains(pm))
        half = AFTERNOON;
    else if (ContainsAny(strTime, {"am", "AM"}))
        half = MORNING;
    else if (ContainsAny(strTime, {"pm", "PM"}))
        half = AFTERNOON;
    else if (ContainsAny(strTime, {"a.m", "A.M"}))
        half = MORNING;
    else if (ContainsAny(strTime, {"p.m", "P.M"}))
        half = AFTERNOON;
    // On the 12-hour clock 12 am is 0 and 12 pm stays 12. An hour already past 11 is not raised
    // again, so "15:00 pm" remains 15:00.
    if (half == MORNING && hour == 12)
        hour = 0;
    else if (half == AFTERNOON && hour <= 11)
        hour += 12;

    // Both values are capped, since four digits can exceed the clock: 2575 ends as 23:59.
    time.SetHour(static_cast<wxDateTime::wxDateTime_t>(std::min(hour, 23)));
    time.SetMinute(static_cast<wxDateTime::wxDateTime_t>(std::min(minute, 59)));
}

// Finds the first date expression in a text. Without one dtTarget keeps its value; with one it is
// overwritten, and a numeric date that does not exist, such as 31.4, leaves it invalid, so callers
// have to check it afterwards.
void CUtil::ParseDate(wxDateTime& dtTarget, const wxString& strDate)
{
    // The year of a numeric date is optional: a separator may stand before it, and it has up
    // to four digits.
    static const char* pattern =
        "[0-9]{1,2}[/.-][0-9]{1,2}[/.-]?[0-9]{0,4}"
        "|(^| )(today|tomorrow)([., ]|$)"
        "|(^| )(monday|mon|tuesday|tue|wednesday|wed|thursday|thu|friday|fri|saturday|sat)([., ]|$)"
        "|(^| )(sunday|sun)( |$)";
    wxRegEx expression(pattern, wxRE_ADVANCED | wxRE_ICASE);
    if (!expression.IsValid() || !expression.Matches(strDate))
        return;
    // A word is matched together with the blank before it and the blank, dot or comma after it.
    // These are removed because the comparisons below need the bare word: " tomorrow," becomes
    // "tomorrow".
    wxString found = expression.GetMatch(strDate, 0);
    found.Trim(true).Trim(false);
    if (found.EndsWith(".") || found.EndsWith(","))
        found.RemoveLast();

    // Midnight is the base for all results, and it lets a numeric date equal to today pass the
    // "earlier than today" test at the end.
    wxDateTime today = CClock::Now();
    today.ResetTime();
    dtTarget = today;

    static const char* weekdays[][2] = {{"sun", "sunday"},   {"mon", "monday"}, {"tue", "tuesday"},
                                        {"wed", "wednesday"}, {"thu", "thursday"}, {"fri", "friday"},
                                        {"sat", "saturday"}};
    if (found.IsSameAs("today", false))
        return;
    if (found.IsSameAs("tomorrow", false))
    {
        AddDays(dtTarget, 1);
        return;
    }
    // The index follows wxDateTime's weekdays, with Sunday as 0.
    for (int n = 0; n < 7; ++n)
    {
        if (found.IsSameAs(weekdays[n][0], false) || found.IsSameAs(weekdays[n][1], false))
        {
            // The next such day, counting today. On a Friday (5), "mon" (1) gives (7 + 1 - 5) % 7
            // = 3 days ahead, and "fri" gives 0, which is today. The added 7 keeps the difference
            // from going negative.
            AddDays(dtTarget, (7 + n - static_cast<int>(today.GetWeekDay())) % 7);
            return;
        }
    }

    // A numeric date: day, month, year; month first when written with "/". Read as the
    // expression found it: up to two digits, a separator, up to two digits, an optional
    // separator and up to four digits.
    size_t position = 0;
    // Reads on from the shared position and leaves it after the digits taken, so the calls below
    // must stay in the order of the text. The flag tells a missing number from a written 0.
    auto number = [&](size_t maxDigits, bool& any) {
        long value = 0;
        any = false;
        for (size_t taken = 0; taken < maxDigits && position < found.length() && wxIsdigit(found[position]);
             ++taken, ++position)
        {
            value = value * 10 + (found[position] - '0');
            any = true;
        }
        return value;
    };
    // Steps over one separator if there is one and otherwise does nothing, which suits dates that
    // end after the second number.
    auto separator = [&]() {
        if (position < found.length() && wxString("/.-").Find(found[position]) != wxNOT_FOUND)
            ++position;
    };
    bool any = false;
    const long first = number(2, any);
    separator();
    const long second = number(2, any);
    separator();
    bool yearGiven = false;
    long year = number(4, yearGiven);
    if (!yearGiven)
        year = today.GetYear();
    // A single "/" anywhere decides: "3/14" is 14 March, while "14.3" and "14-3" are read day
    // first.
    const bool monthFirst = found.Contains("/");
    const long day = monthFirst ? second : first;
    const long month = monthFirst ? first : second;
    dtTarget = MakeDate(static_cast<int>(day), static_cast<int>(month), static_cast<int>(year));
    // Only a date typed without a year moves on: on 10 March, "1.2" means 1 February of next year,
    // but a past date with its year stays in the past.
    if (dtTarget.IsValid() && !yearGiven && dtTarget < today)
        dtTarget = WithYear(dtTarget, dtTarget.GetYear() + 1);
}

wxString CUtil::FormatTime(const wxDateTime& time)
{
    // The default is written with the "%#" prefix on purpose: EncodeDateString turns "%#H" into
    // "%-H", which gives 9:05 rather than 09:05.
    const wxString& format = GetDateTextSettings().timeFormat;
    return FormatWith(time, CDefaultFormat::Is(format) ? wxString(L"%#H:%M") : format);
}

wxString CUtil::FormatDate(const wxDateTime& time, bool showTodayAndTomorrow)
{
    // The words need both the caller's wish and the user's setting. Callers that want a real date
    // in all cases, like FormatMinutesToString, pass false.
    if (showTodayAndTomorrow && GetDateTextSettings().useTodayAndTomorrow && time.IsValid())
    {
        // The neighbouring days are reached by calendar days, not by 24 hours, so days on which
        // the clock changes are still recognised.
        wxDateTime today = CClock::Now();
        today.ResetTime();
        if (time.IsSameDate(today))
            return _("today");
        if (time.IsSameDate(today + wxDateSpan::Day()))
            return _("tomorrow");
        if (time.IsSameDate(today - wxDateSpan::Day()))
            return _("yesterday");
    }
    const wxString& format = GetDateTextSettings().dateFormat;
    return FormatWith(time, CDefaultFormat::Is(format) ? wxString(L"%x") : format);
}

// Its literals are wide: a narrow one is converted through the locale at each use, and the
// texts of every redraw pass through here.
wxString CUtil::EncodeDateString(const wxString& strText)
{
    // The characters that may follow "%" and be passed on; "%" itself is among them, so an escaped
    // percent sign survives.
    static const wxString codes = L"aAbBcdHIjmMpPSUwWxXyYzZ%#";
    wxString result;
    for (size_t i = 0; i < strText.length(); ++i)
    {
        const wxUniChar c = strText[i];
        if (c != '%')
        {
            result += c;
            continue;
        }
        // A "%" at the end or before an unlisted character is doubled and so prints as itself:
        // "100%" becomes "100%%". "%D" becomes "%%D" in the same way, which the replacement after
        // the loop then cuts out.
        if (i + 1 >= strText.length() || codes.Find(strText[i + 1]) == wxNOT_FOUND)
        {
            result += L"%%";
            continue;
        }
        // glibc reads "#" as "swap case"; "-" is its "no leading zero".
        result += strText[i + 1] == L'#' ? wxString(L"%-") : wxString(L'%') + strText[i + 1];
        // The code character is consumed with its "%". Otherwise the second sign of "%%H" would
        // start a code of its own and print the hour.
        ++i;
    }
    for (const wchar_t* own : {L"%%D", L"%%HS", L"%%HE", L"%%HF"})
        result.Replace(own, wxString());
    // wxDateTime::Format does not accept an empty format, so a single space stands in for it.
    return result.empty() ? wxString(L" ") : result;
}

wxString CUtil::GetMonthName(int iMonth, bool bAbbrev)
{
    static const char* full[] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};
    static const char* shortNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Months count from 1 here but from 0 in wxDateTime, so a value from GetMonth() needs 1 added.
    // Numbers outside the range give an empty text.
    if (iMonth < 1 || iMonth > 12)
        return wxString();
    return wxGetTranslation(bAbbrev ? shortNames[iMonth - 1] : full[iMonth - 1]);
}

wxString CUtil::GetWeekdayName(int iWeekday, bool bAbbrev, bool bFirstLetter, bool bTranslate)
{
    static const char* full[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    static const char* shortNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    // Sunday is 0, as in wxDateTime, so GetWeekDay() can be passed without conversion.
    if (iWeekday < 0 || iWeekday > 6)
        return wxString();
    wxString name = bAbbrev ? shortNames[iWeekday] : full[iWeekday];
    if (bTranslate)
        name = wxGetTranslation(name);
    // The letter is cut after translation, so it belongs to the translated name.
    return bFirstLetter ? name.Left(1) : name;
}

bool CUtil::IsWeekend(int weekday)
{
    // The setting is a bit mask with Sunday as bit 0 and Saturday as bit 6; 65 (1 + 64) marks
    // both. The range test keeps the shift within the width of an int.
    return weekday >= 0 && weekday < 31 && ((GetDateTextSettings().weekendDays >> weekday) & 1) != 0;
}

bool CUtil::IsWeekend(const wxDateTime& dtDay)
{
    if (!dtDay.IsValid())
        return false;
    if (IsWeekend(static_cast<int>(dtDay.GetWeekDay())))
        return true;
    // Bit 7 stands for no weekday but for the second Saturday of the month, the one that falls on
    // the 8th to the 14th. It matters only if Saturdays in general are not marked.
    return dtDay.GetWeekDay() == wxDateTime::Sat && IsWeekend(7) && dtDay.GetDay() >= 8 && dtDay.GetDay() <= 14;
}

// Replaces counters such as [days] or [years=1980] in place by the distance between dtStart and a
// reference date, which is now unless a date follows "=". For a start on 5 May 2024, [years=1980]
// becomes 44. The text is changed directly and also returned.
wxString& CUtil::ReplaceKeywords(wxString& strText, wxDateTime dtStart)
{
    if (!dtStart.IsValid())
        dtStart = CClock::Now();
    size_t position = 0;
    while (position < strText.length())
    {
        const size_t open = strText.find('[', position);
        if (open == wxString::npos)
            break;
        const size_t close = strText.find(']', open + 1);
        if (close == wxString::npos)
            break;
        const size_t reopen = strText.find('[', open + 1);
        if (reopen != wxString::npos && reopen < close)
        {
            position = reopen;   // a "[" before the "]" starts the keyword anew
            continue;
        }
        const wxString content = strText.Mid(open + 1, close - open - 1);
        wxDateTime reference = CClock::Now();
        const int equals = content.Find('=');
        // ExtractDate gets dtStart as its fallback, so a malformed date makes both ends equal and
        // the counter 0.
        if (equals != wxNOT_FOUND)
            reference = ExtractDate(content.Mid(equals + 1), dtStart);
        const int days = DifferenceInDays(dtStart, reference);
        // Only the beginning is compared, in lower case, so whatever follows the keyword, such as
        // "=1980", does not matter. Days and weeks count real days, with 13 days making 1 week.
        // Months and years compare calendar fields only: 31 January to 1 February is already 1
        // month. The direction is lost in every case.
        const wxString keyword = content.Lower();
        int number = 0;
        if (keyword.StartsWith("days"))
            number = std::abs(days);
        else if (keyword.StartsWith("weeks"))
            number = std::abs(days / 7);
        else if (keyword.StartsWith("months"))
            number = std::abs((reference.GetYear() - dtStart.GetYear()) * 12 +
                              (static_cast<int>(reference.GetMonth()) - static_cast<int>(dtStart.GetMonth())));
        else if (keyword.StartsWith("years"))
            number = std::abs(reference.GetYear() - dtStart.GetYear());
        else
        {
            position = close + 1;
            continue;
        }
        // The search goes on behind the inserted number, as the text has changed length and the
        // old closing position no longer holds.
        const wxString replacement = wxString::Format("%i", number);
        strText.replace(open, close - open + 1, replacement);
        position = open + replacement.length();
    }
    return strText;
}

// Reads YYYY or YYYYMMDD, each with digits or the letters themselves as placeholders for the
// current year, month or day. All failures return dt, so callers cannot tell them from a date
// equal to dt. An extra leading "=" is dropped, which lets ReplaceKeywords accept "[days==2020]".
wxDateTime CUtil::ExtractDate(wxString strDate, const wxDateTime& dt)
{
    if (strDate.length() >= 2 && strDate.StartsWith("="))
        strDate.Remove(0, 1);
    if (!dt.IsValid())
        return dt;
    const wxDateTime now = CClock::Now();
    if (strDate.length() == 4)
    {
        // The four-character form changes only the year and keeps dt's day and time. Text that is
        // not a number leaves the year as it was.
        long year = dt.GetYear();
        if (strDate == "YYYY")
            year = now.GetYear();
        else if (!strDate.ToLong(&year))
            year = dt.GetYear();
        const wxDateTime result = WithYear(dt, static_cast<int>(year));
        return result.IsValid() ? result : dt;
    }
    if (strDate.length() != 8)
        return dt;

    // A part that is neither a placeholder nor a number becomes 0, which the range check below
    // turns down.
    const wxString yearText = strDate.Mid(0, 4), monthText = strDate.Mid(4, 2), dayText = strDate.Mid(6, 2);
    const bool yearPlaceholder = yearText == "YYYY";
    const bool monthPlaceholder = monthText == "MM";
    long year = 0, month = 0, day = 0;
    if (yearPlaceholder)
        year = now.GetYear();
    else if (!yearText.ToLong(&year))
        year = 0;
    if (monthPlaceholder)
        month = now.GetMonth() + 1;
    else if (!monthText.ToLong(&month))
        month = 0;
    if (dayText == "DD")
        day = now.GetDay();
    else if (!dayText.ToLong(&day))
        day = 0;
    // Full dates are set to noon and do not take over the time of day of dt.
    wxDateTime result = MakeDate(static_cast<int>(day), static_cast<int>(month), static_cast<int>(year), 12);
    // A day the month does not have (31 April) counts as malformed too.
    if (day < 1 || day > 31 || month < 1 || month > 12 || year <= 0 || !result.IsValid())
    {
        CLog::Warning("Incorrect date format (YYYYMMDD): " + strDate);
        return dt;
    }
    // A date with a placeholder moves on once it has passed: on 27 December 2024 "YYYY1224" gives
    // 24 December 2025, and on 10 March 2025 "2025MM01" gives 1 April. Fully written years and
    // months stay in the past.
    if ((monthPlaceholder || yearPlaceholder) && result < now)
    {
        if (yearPlaceholder)
            result = WithYear(result, result.GetYear() + 1);
        else
            result += wxDateSpan::Month();
    }
    return result;
}

wxString CUtil::FormatMinutesToString(int value, bool withCurrent)
{
    wxArrayString parts;
    if (value == 0)
        parts.Add(CountWithUnit(0, "minute", "minutes"));
    else if (value > 0)
    {
        // Parts that are zero are left out: 1500 minutes are 1 day, 1 hour and 0 minutes, and read
        // "1 day 1 hour". A negative value adds no parts at all.
        const int days = value / 1440, hours = (value / 60) % 24, minutes = value % 60;
        if (days > 0)
            parts.Add(CountWithUnit(days, "day", "days"));
        if (hours > 0)
            parts.Add(CountWithUnit(hours, "hour", "hours"));
        if (minutes > 0)
            parts.Add(CountWithUnit(minutes, "minute", "minutes"));
    }
    wxString text = wxJoin(parts, ' ', 0);
    if (withCurrent)
    {
        const wxDateTime now = CClock::Now();
        const wxDateTime then = now + wxTimeSpan::Minutes(value);
        text += " (";
        text += then.IsSameDate(now) ? FormatTime(then) : FormatDate(then, false) + " " + FormatTime(then);
        text += ")";
    }
    return text;
}

wxString CUtil::GetOrdinalNumber(int number)
{
    const wxString numberText = wxString::Format("%i", number);
    // The order of this translatable list matters, since the first matching ending wins: 111 has
    // to meet "11th" before "1st", while 21 passes the three two-digit entries and becomes "21st".
    const wxArrayString exceptions = wxStringTokenize(_("11th;12th;13th;1st;2nd;3rd"), ";", wxTOKEN_STRTOK);
    for (const wxString& exception : exceptions)
    {
        wxString digits;
        for (wxUniChar c : exception)
        {
            if (c >= '0' && c <= '9')
                digits += c;
        }
        // The entry's digits are replaced by the whole number, so the translated text around them
        // is kept. Entries without digits are skipped; a number with no match, such as 24, takes
        // the general form below.
        if (!digits.empty() && numberText.length() >= digits.length() && numberText.EndsWith(digits))
        {
            wxString result = exception;
            result.Replace(digits, numberText, false);
            return result;
        }
    }
    return wxString::Format(_("%ith"), number);
}

// Gives " (10)" or " (10th)" with its leading space, ready to follow a title, or an empty text if
// the item has no listed category, no usable start or less than one year behind it.
wxString CUtil::GetYearsFromStart(icalcomponent* pIcalComponent, const wxArrayString& calendarVisualCategories,
                                  icaltimezone* displayZone, const wxDateTime& dtTarget)
{
    if (!pIcalComponent || !dtTarget.IsValid())
        return wxString();
    const DateTextSettings& settings = GetDateTextSettings();
    // Categories of the item match in lower case against both the listed and the translated names,
    // so files written in either language qualify. The calendars' visual categories are compared
    // with the listed names only.
    CStringSet entries, translated;
    for (const wxString& entry : wxStringTokenize(settings.addYearsCategoryList, L";", wxTOKEN_STRTOK))
    {
        entries.insert(entry.Lower());
        translated.insert(wxGetTranslation(entry).Lower());
    }

    bool qualifies = false;
    for (icalproperty* property = icalcomponent_get_first_property(pIcalComponent, ICAL_CATEGORIES_PROPERTY);
         property && !qualifies; property = icalcomponent_get_next_property(pIcalComponent, ICAL_CATEGORIES_PROPERTY))
    {
        icalvalue* value = icalproperty_get_value(property);
        const char* text = value ? icalvalue_get_text(value) : nullptr;
        if (!text)
            continue;
        const wxString category = wxString::FromUTF8(text).Lower();
        qualifies = entries.count(category) > 0 || translated.count(category) > 0;
    }
    for (size_t i = 0; i < calendarVisualCategories.size() && !qualifies; ++i)
        qualifies = entries.count(calendarVisualCategories[i].Lower()) > 0;
    if (!qualifies)
        return wxString();

    const icaltimetype start = icalcomponent_get_dtstart(pIcalComponent);
    if (icaltime_is_null_time(start) || !icaltime_is_valid_time(start))
        return wxString();
    const wxDateTime dtStart = CTimeConverter::DateTimeFromIcalTime(start, displayZone);
    if (!dtStart.IsValid())
        return wxString();
    // The 100 days absorb leap days and hours lost to clock changes: a span of 364 full days gives
    // 464 / 365 = 1, and ten years of 3652 days give 3752 / 365 = 10. A year therefore counts from
    // day 265 on, while the start itself gives 0 and no text.
    const long years = ((dtTarget - dtStart).GetDays() + 100) / 365;
    if (years < 1)
        return wxString();
    // The value 1 selects the ordinal form; other values give the plain number.
    if (settings.addYearsForCategories == 1)
        return wxString::Format(" (%s)", GetOrdinalNumber(static_cast<int>(years)));
    return wxString::Format(" (%i)", static_cast<int>(years));
}

wxString CUtil::GetYearsFromStart(CalendarComponent* pComponent, const wxDateTime& dtTarget)
{
    if (!pComponent)
        return wxString();
    wxArrayString visualCategories;
    // Null handlers are passed over, so the list can be shorter than the component's handlers.
    for (const CCalendarHandler* handler : pComponent->handlers)
    {
        if (handler)
            visualCategories.Add(handler->GetVisualCategory());
    }
    return GetYearsFromStart(pComponent->component, visualCategories, CTimeConverter::FindTimeZone(pComponent),
                             dtTarget);
}

wxDateTime& CUtil::ResetTime(wxDateTime& dt)
{
    // Changes the caller's object and returns the same reference; an invalid date stays invalid.
    if (dt.IsValid())
        dt = CLocalTime::Midnight(dt);
    return dt;
}

int CUtil::DifferenceInDays(const wxDateTime& dtFrom, const wxDateTime& dtTo)
{
    // The answer 0 also stands for an invalid date, so it does not prove that both dates fall on
    // the same day.
    if (!dtFrom.IsValid() || !dtTo.IsValid())
        return 0;
    // Both ends are brought to local midnight first, so the time of day has no influence on the
    // count.
    const wxDateTime from = CLocalTime::Midnight(dtFrom);
    const wxDateTime to = CLocalTime::Midnight(dtTo);
    return DaysBetweenMidnights(from.GetValue().GetValue(), to.GetValue().GetValue());
}

wxDateTime& CUtil::AddDays(wxDateTime& date, int iDays)
{
    if (!date.IsValid())
        return date;
    // Taken before the step, as the next line overwrites the date and the check after it compares
    // the two clock hours.
    const int hour = CLocalTime::Fields(date).hour;
    date = CLocalTime::PlusDays(date, iDays);
    if (CLocalTime::Fields(date).hour != hour)
    {
        // A daylight-saving change at that hour moved the clock: bring the date onto the day
        // it was moved to.
        CLog::DateTime(LOG_DEBUG, "CUtil::AddDays: DST problem. ", date, false);
        date.Add(wxTimeSpan::Hours(2));
    }
    return date;
}


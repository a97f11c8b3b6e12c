#include "Util.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <cwchar>
#include <fcntl.h>
#include <initializer_list>
#include <sys/stat.h>
#include <unistd.h>

#include <libical/ical.h>
#include <ossp/uuid.h>
#include <wx/buffer.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/regex.h>
#include <wx/stdpaths.h>
#include <wx/tokenzr.h>

#include "CalendarHandler.h"
#include "CalendarManager.h"
#include "Cipher.h"
#include "Clock.h"
#include "Config.h"
#include "Log.h"
#include "PluginManager.h"
#include "SupportFlags.h"
#include "TimeConverter.h"

// ---- Value parsing and formatting helpers -----------------------------------------------

wxString CUtil::EncodeForIni(const wxString& text)
{
    wxString result = text;
    result.Replace("/", "_#FS#_");
    return result;
}

wxString CUtil::DecodeForIni(const wxString& text)
{
    wxString result = text;
    result.Replace("_#FS#_", "/");
    return result;
}

// ---- iCalendar property helpers ---------------------------------------------------------

// ---- Date and time text -----------------------------------------------------------------

namespace
{
// The "%p" texts of the locale for a morning and an afternoon hour.
wxString DesignatorText(int hour)
{
    const time_t now = static_cast<time_t>(CClock::NowSeconds());
    struct tm local;
    localtime_r(&now, &local);
    local.tm_hour = hour;
    wchar_t buffer[64];
    const size_t length = wcsftime(buffer, 64, L"%p", &local);
    return wxString(buffer, length);
}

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

bool IsDefaultFormat(const wxString& format)
{
    return format.empty() || format == "Default" || format == _("Default");
}

// A date that exists, at the given time of day; invalid otherwise (never a toolkit assert).
wxDateTime MakeDate(int day, int month, int year, int hour = 0, int minute = 0, int second = 0)
{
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
    wxDateTime::Tm tm = dt.GetTm();
    const int days = wxDateTime::GetNumberOfDays(static_cast<wxDateTime::Month>(tm.mon), year);
    return MakeDate(std::min<int>(tm.mday, days), tm.mon + 1, year, tm.hour, tm.min, tm.sec);
}

wxString CountWithUnit(int count, const char* singular, const char* plural)
{
    return wxString::Format("%i %s", count, count == 1 ? wxGetTranslation(singular) : wxGetTranslation(plural));
}
}

CUtil::DateTextSettings& CUtil::GetDateTextSettings()
{
    static DateTextSettings settings;
    return settings;
}

void CUtil::LoadDateTextSettings(const CConfig& config)
{
    DateTextSettings& settings = GetDateTextSettings();
    settings.timeFormat = config.TimeFormat;
    settings.dateFormat = config.DateFormat;
    settings.useTodayAndTomorrow = config.UseTodayAndTomorrow;
    settings.weekendDays = config.WeekendDays.Get(wxString(), wxString());
    settings.addYearsForCategories = config.AddYearsForCategories;
    settings.addYearsCategoryList = config.AddYearsCategoryList;
}

void CUtil::ParseTime(wxDateTime& time, const wxString& strTime)
{
    if (!time.IsValid())
        return;
    const wxString am = DesignatorText(0);
    const wxString pm = DesignatorText(13);

    int value = 0;
    int digits = 0;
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
    if (digits > 2 || value > 23)
    {
        hour = value / 100;
        minute = value % 100;
    }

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
    if (half == MORNING && hour == 12)
        hour = 0;
    else if (half == AFTERNOON && hour <= 11)
        hour += 12;

    time.SetHour(static_cast<wxDateTime::wxDateTime_t>(std::min(hour, 23)));
    time.SetMinute(static_cast<wxDateTime::wxDateTime_t>(std::min(minute, 59)));
}

void CUtil::ParseDate(wxDateTime& dtTarget, const wxString& strDate)
{
    static const char* pattern =
        "[0-9]{1,2}[/.-][0-9]{1,2}([/.-][0-9]{0,4})?"
        "|(^| )(today|tomorrow)([., ]|$)"
        "|(^| )(monday|mon|tuesday|tue|wednesday|wed|thursday|thu|friday|fri|saturday|sat)([., ]|$)"
        "|(^| )(sunday|sun)( |$)";
    wxRegEx expression(pattern, wxRE_ADVANCED | wxRE_ICASE);
    if (!expression.IsValid() || !expression.Matches(strDate))
        return;
    wxString found = expression.GetMatch(strDate, 0);
    found.Trim(true).Trim(false);
    if (found.EndsWith(".") || found.EndsWith(","))
        found.RemoveLast();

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
    for (int n = 0; n < 7; ++n)
    {
        if (found.IsSameAs(weekdays[n][0], false) || found.IsSameAs(weekdays[n][1], false))
        {
            AddDays(dtTarget, (7 + n - static_cast<int>(today.GetWeekDay())) % 7);
            return;
        }
    }

    // A numeric date: day, month, year; month first when written with "/".
    wxArrayString numbers = wxStringTokenize(found, "/.-", wxTOKEN_RET_EMPTY_ALL);
    long first = 0, second = 0, year = today.GetYear();
    numbers[0].ToLong(&first);
    if (numbers.size() > 1)
        numbers[1].ToLong(&second);
    const bool yearGiven = numbers.size() > 2 && !numbers[2].empty() && numbers[2].ToLong(&year);
    const bool monthFirst = found.Contains("/");
    const long day = monthFirst ? second : first;
    const long month = monthFirst ? first : second;
    dtTarget = MakeDate(static_cast<int>(day), static_cast<int>(month), static_cast<int>(year));
    if (dtTarget.IsValid() && !yearGiven && dtTarget < today)
        dtTarget = WithYear(dtTarget, dtTarget.GetYear() + 1);
}

wxString CUtil::FormatTime(const wxDateTime& time)
{
    const wxString& format = GetDateTextSettings().timeFormat;
    return FormatWith(time, IsDefaultFormat(format) ? wxString("%#H:%M") : format);
}

wxString CUtil::FormatDate(const wxDateTime& time, bool showTodayAndTomorrow)
{
    if (showTodayAndTomorrow && GetDateTextSettings().useTodayAndTomorrow && time.IsValid())
    {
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
    return FormatWith(time, IsDefaultFormat(format) ? wxString("%x") : format);
}

wxString CUtil::EncodeDateString(const wxString& strText)
{
    static const wxString codes = "aAbBcdHIjmMpPSUwWxXyYzZ%#";
    wxString result;
    for (size_t i = 0; i < strText.length(); ++i)
    {
        const wxUniChar c = strText[i];
        if (c != '%')
        {
            result += c;
            continue;
        }
        if (i + 1 >= strText.length() || codes.Find(strText[i + 1]) == wxNOT_FOUND)
        {
            result += "%%";
            continue;
        }
        // glibc reads "#" as "swap case"; "-" is its "no leading zero".
        result += strText[i + 1] == '#' ? wxString("%-") : wxString('%') + strText[i + 1];
        ++i;
    }
    for (const char* own : {"%%D", "%%HS", "%%HE", "%%HF"})
        result.Replace(own, "");
    return result.empty() ? wxString(" ") : result;
}

wxString CUtil::GetMonthName(int iMonth, bool bAbbrev)
{
    static const char* full[] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};
    static const char* shortNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (iMonth < 1 || iMonth > 12)
        return wxString();
    return wxGetTranslation(bAbbrev ? shortNames[iMonth - 1] : full[iMonth - 1]);
}

wxString CUtil::GetWeekdayName(int iWeekday, bool bAbbrev, bool bFirstLetter, bool bTranslate)
{
    static const char* full[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    static const char* shortNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    if (iWeekday < 0 || iWeekday > 6)
        return wxString();
    wxString name = bAbbrev ? shortNames[iWeekday] : full[iWeekday];
    if (bTranslate)
        name = wxGetTranslation(name);
    return bFirstLetter ? name.Left(1) : name;
}

bool CUtil::IsWeekend(int weekday)
{
    return weekday >= 0 && weekday < 31 && ((GetDateTextSettings().weekendDays >> weekday) & 1) != 0;
}

bool CUtil::IsWeekend(const wxDateTime& dtDay)
{
    if (!dtDay.IsValid())
        return false;
    if (IsWeekend(static_cast<int>(dtDay.GetWeekDay())))
        return true;
    return dtDay.GetWeekDay() == wxDateTime::Sat && IsWeekend(7) && dtDay.GetDay() >= 8 && dtDay.GetDay() <= 14;
}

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
        if (equals != wxNOT_FOUND)
            reference = ExtractDate(content.Mid(equals + 1), dtStart);
        const int days = CCalendarManager::DifferenceInDays(dtStart, reference);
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
        const wxString replacement = wxString::Format("%i", number);
        strText.replace(open, close - open + 1, replacement);
        position = open + replacement.length();
    }
    return strText;
}

wxDateTime CUtil::ExtractDate(wxString strDate, const wxDateTime& dt)
{
    if (strDate.length() >= 2 && strDate.StartsWith("="))
        strDate.Remove(0, 1);
    if (!dt.IsValid())
        return dt;
    const wxDateTime now = CClock::Now();
    if (strDate.length() == 4)
    {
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
    wxDateTime result = MakeDate(static_cast<int>(day), static_cast<int>(month), static_cast<int>(year), 12);
    // A day the month does not have (31 April) counts as malformed too.
    if (day < 1 || day > 31 || month < 1 || month > 12 || year <= 0 || !result.IsValid())
    {
        CLog::Warning("Incorrect date format (YYYYMMDD): " + strDate);
        return dt;
    }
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
    const wxArrayString exceptions = wxStringTokenize(_("11th;12th;13th;1st;2nd;3rd"), ";", wxTOKEN_STRTOK);
    for (const wxString& exception : exceptions)
    {
        wxString digits;
        for (wxUniChar c : exception)
        {
            if (c >= '0' && c <= '9')
                digits += c;
        }
        if (!digits.empty() && numberText.length() >= digits.length() && numberText.EndsWith(digits))
        {
            wxString result = exception;
            result.Replace(digits, numberText, false);
            return result;
        }
    }
    return wxString::Format(_("%ith"), number);
}

wxString CUtil::GetYearsFromStart(icalcomponent* pIcalComponent, const wxArrayString& calendarVisualCategories,
                                  icaltimezone* displayZone, const wxDateTime& dtTarget)
{
    if (!pIcalComponent || !dtTarget.IsValid())
        return wxString();
    const DateTextSettings& settings = GetDateTextSettings();
    CStringSet entries, translated;
    for (const wxString& entry : wxStringTokenize(settings.addYearsCategoryList, ";", wxTOKEN_STRTOK))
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
    const long years = ((dtTarget - dtStart).GetDays() + 100) / 365;
    if (years < 1)
        return wxString();
    if (settings.addYearsForCategories == 1)
        return wxString::Format(" (%s)", GetOrdinalNumber(static_cast<int>(years)));
    return wxString::Format(" (%i)", static_cast<int>(years));
}

wxString CUtil::GetYearsFromStart(CalendarComponent* pComponent, const wxDateTime& dtTarget)
{
    if (!pComponent)
        return wxString();
    wxArrayString visualCategories;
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
    if (dt.IsValid())
        dt.ResetTime();
    return dt;
}

wxDateTime& CUtil::AddDays(wxDateTime& date, int iDays)
{
    if (!date.IsValid())
        return date;
    const int hour = date.GetHour();
    date.Add(wxDateSpan::Days(iDays));
    if (date.GetHour() != hour)
    {
        // A daylight-saving change at that hour moved the clock: bring the date onto the day
        // it was moved to.
        CLog::DateTime(LOG_DEBUG, "CUtil::AddDays: DST problem. ", date, false);
        date.Add(wxTimeSpan::Hours(2));
    }
    return date;
}

// ---- Screen geometry, dialog placement and paths ----------------------------------------

wxString CUtil::GetExecutablePath()
{
    return wxStandardPaths::Get().GetExecutablePath();
}

// ---- Capability flags of calendars ------------------------------------------------------

int CUtil::GetHandlerEventFlags(const CCalendarHandler* pHandler)
{
    if (!pHandler)
        return 0;
    const int flags = CPluginManager::GetBuiltInEventSupportFlags(pHandler->GetPlugin());
    return pHandler->IsReadOnly() ? flags & ~SUPPORT_WRITE : flags;
}

int CUtil::GetHandlerTaskFlags(const CCalendarHandler* pHandler)
{
    if (!pHandler)
        return 0;
    const int flags = CPluginManager::GetBuiltInTaskSupportFlags(pHandler->GetPlugin());
    return pHandler->IsReadOnly() ? flags & ~SUPPORT_WRITE : flags;
}

int CUtil::GetHandlerFlags(const CCalendarHandler* pHandler, bool bTodo)
{
    return bTodo ? GetHandlerTaskFlags(pHandler) : GetHandlerEventFlags(pHandler);
}

int CUtil::GetHandlerFlags(const CalendarComponent* pComponent)
{
    if (!pComponent || !pComponent->component)
        return 0;
    const bool bTodo = icalcomponent_isa(pComponent->component) != ICAL_VEVENT_COMPONENT;
    int flags = ~0;
    bool contributed = false;
    for (const CCalendarHandler* handler : pComponent->handlers)
    {
        if (handler && handler->IsEnabled())
        {
            flags &= GetHandlerFlags(handler, bTodo);
            contributed = true;
        }
    }
    return contributed ? flags : 0;
}

// ---- Seed of the stored-password encoding -----------------------------------------------

namespace
{
const size_t c_SeedLength = 4;

// Writes all of the bytes; false on any failure.
bool WriteAll(int fd, const unsigned char* bytes, size_t size)
{
    while (size > 0)
    {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}
}   // namespace

wxString CUtil::GetRandomSeedPath(const wxString& settingsFolder)
{
    return wxFileName(settingsFolder, "randomseed").GetFullPath();
}

wxMemoryBuffer CUtil::GetRandomSeed(const wxString& settingsFolder)
{
    wxMemoryBuffer seed;
    const int fd = open(GetRandomSeedPath(settingsFolder).fn_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return seed;
    unsigned char bytes[c_SeedLength];
    size_t got = 0;
    while (got < c_SeedLength)
    {
        const ssize_t n = read(fd, bytes + got, c_SeedLength - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    if (got == c_SeedLength)
        seed.AppendData(bytes, c_SeedLength);
    return seed;
}

wxMemoryBuffer CUtil::CreateRandomSeed(const wxString& settingsFolder)
{
    wxMemoryBuffer seed;
    unsigned char bytes[c_SeedLength];
    if (!CCipher::RandomBytes(bytes, c_SeedLength))
        return seed;

    const wxString path = GetRandomSeedPath(settingsFolder);
    // mkstemp makes the file with mode 0600 and never opens an existing one.
    wxCharBuffer temp = (path + ".XXXXXX").fn_str();
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        return seed;
    bool written = fchmod(fd, S_IRUSR | S_IWUSR) == 0 && WriteAll(fd, bytes, c_SeedLength) && fsync(fd) == 0;
    written = close(fd) == 0 && written;
    if (!written || rename(temp.data(), path.fn_str()) != 0)
    {
        unlink(temp.data());
        return seed;
    }
    seed.AppendData(bytes, c_SeedLength);
    return seed;
}

// ---- Helpers of the functions for calendar sources ---------------------------------------

wxString CUtil::CreateGUID()
{
    uuid_t* uuid = nullptr;
    if (uuid_create(&uuid) != UUID_RC_OK)
    {
        CLog::Error("Unable to create a GUID: the UUID library could not be initialised.");
        return wxString();
    }
    wxString result;
    char* text = nullptr;
    if (uuid_make(uuid, UUID_MAKE_V1) == UUID_RC_OK && uuid_export(uuid, UUID_FMT_STR, &text, nullptr) == UUID_RC_OK &&
        text)
    {
        result = wxString::FromUTF8(text).Lower();
    }
    else
        CLog::Error("Unable to create a GUID.");
    free(text);
    uuid_destroy(uuid);
    return result;
}

namespace
{
// Moves every BYDAY weekday of the component's rules by the days (positive: later).
void ShiftRuleWeekdays(icalcomponent* pIcalComponent, int days)
{
    const int shift = ((days % 7) + 7) % 7;
    if (shift == 0)
        return;
    for (icalproperty* property = icalcomponent_get_first_property(pIcalComponent, ICAL_RRULE_PROPERTY); property;
         property = icalcomponent_get_next_property(pIcalComponent, ICAL_RRULE_PROPERTY))
    {
        icalrecurrencetype rule = icalproperty_get_rrule(property);
        bool changed = false;
        for (int i = 0; i < ICAL_BY_DAY_SIZE && rule.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
        {
            const int position = icalrecurrencetype_day_position(rule.by_day[i]);
            const int weekday = static_cast<int>(icalrecurrencetype_day_day_of_week(rule.by_day[i]));   // 1 Sunday
            const int moved = ((weekday - 1 + shift) % 7) + 1;
            const int sign = position < 0 ? -1 : 1;
            rule.by_day[i] = static_cast<short>(sign * (moved + 8 * std::abs(position)));
            changed = true;
        }
        if (changed)
            icalproperty_set_rrule(property, rule);
    }
}
}   // namespace

void CUtil::AddTimeOffset(icalcomponent* pIcalComponent, int minutes)
{
    if (!pIcalComponent || minutes == 0)
        return;
    int dayShift = 0;
    const icalproperty_kind kinds[] = {ICAL_DTSTART_PROPERTY, ICAL_DTEND_PROPERTY, ICAL_DUE_PROPERTY};
    for (icalproperty_kind kind : kinds)
    {
        icalproperty* property = icalcomponent_get_first_property(pIcalComponent, kind);
        if (!property)
            continue;
        icaltimetype time = icalproperty_get_datetime_with_component(property, pIcalComponent);
        if (icaltime_is_null_time(time) || !icaltime_is_valid_time(time) || time.is_date)
            continue;
        const icaltimetype before = time;
        icaltime_adjust(&time, 0, 0, minutes, 0);
        if (kind == ICAL_DTSTART_PROPERTY)
        {
            icaltimetype dayBefore = before, dayAfter = time;
            dayBefore.is_date = dayAfter.is_date = 1;
            dayBefore.zone = dayAfter.zone = nullptr;
            dayShift = icaltime_day_of_year(dayAfter) - icaltime_day_of_year(dayBefore) +
                       (dayAfter.year != dayBefore.year ? icaltime_days_in_year(dayBefore.year) *
                                                              (dayAfter.year > dayBefore.year ? 1 : -1)
                                                        : 0);
        }
        // The value's type changes in place: the TZID parameter stays on the property.
        switch (kind)
        {
        case ICAL_DTSTART_PROPERTY:
            icalproperty_set_dtstart(property, time);
            break;
        case ICAL_DTEND_PROPERTY:
            icalproperty_set_dtend(property, time);
            break;
        default:
            icalproperty_set_due(property, time);
            break;
        }
    }
    if (dayShift != 0)
        ShiftRuleWeekdays(pIcalComponent, dayShift);
}

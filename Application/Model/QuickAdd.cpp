#include "Application/Model/QuickAdd.h"

// How this works: the text is copied into a working buffer of Unicode code points. Twelve
// Perl-compatible patterns (PCRE2, case-insensitive, Unicode mode, but \d, \w and \s match
// ASCII only and "$" only at the very end) are searched in a fixed order; each recognised
// piece fills the working state and is cut out of the buffer or blanked (replaced by one
// space). What is left at the end becomes the summary.

#define PCRE2_CODE_UNIT_WIDTH 32

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <libical/ical.h>
#include <pcre2.h>

#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"

namespace
{
// ---- The patterns ---------------------------------------------------------------------------

const char* const c_PatternTimeRange =
    R"((?: from)? ?(\d?\d):?(\d\d)? ?([ap]m)? ?(?:-|to) ?(\d?\d):?(\d\d)? ?([ap]m(?: |$))?(-)?)";
const char* const c_PatternTime =
    R"((?: at)? ?(\d?\d):(\d\d) ?([ap]m(?: |$))?| at (\d?\d) ?([ap]m(?: |$))?|(\d?\d) ?([ap]m(?: |$)))";
const char* const c_PatternDay =
    R"((?: on)?((\d?\d)[/\.\-](\d?\d)[/\.\-]?(\d{0,4})|(?: |^)today(?:[\., ]|$)|(?: |^)tomorrow(?:[\., ]|$)|)"
    R"((?: |^)mon(?:day)?(?:[\., ]|$)|(?: |^)tue(?:sday)?(?:[\., ]|$)|(?: |^)wed(?:nesday)?(?:[\., ]|$)|)"
    R"((?: |^)thu(?:rsday)?(?:[\., ]|$)|(?: |^)fri(?:day)?(?:[\., ]|$)|(?: |^)sat(?:urday)?(?:[\., ]|$)|)"
    R"((?: |^)sun(?:day)?(?: |$)))";
const char* const c_PatternMonth =
    R"((\d?\d)?((?: |^)jan(?:uary)?(?: |$)|(?: |^)feb(?:ruary)?(?: |$)|(?: |^)mar(?:ch)?(?: |$)|)"
    R"((?: |^)apr(?:il)?(?: |$)|(?: |^)may(?: |$)|(?: |^)jun(?:e)?(?: |$)|(?: |^)jul(?:y)?(?: |$)|)"
    R"((?: |^)aug(?:ust)?(?: |$)|(?: |^)sep(?:tember)?(?: |$)|(?: |^)oct(?:ober)?(?: |$)|)"
    R"((?: |^)nov(?:ember)?(?: |$)|(?: |^)dec(?:ember)?(?: |$))(\d{1,4})?)";
const char* const c_PatternDuration = R"(for (\d+) (minute|hour|day)s?)";
const char* const c_PatternRepeat = R"(every (\d+ )?(day|week|month|year)s?)";
const char* const c_PatternCount = R"(for (\d+) times?)";
const char* const c_PatternLocation = R"((?:^|\s)@([^\s]+)(?:\s|$))";
const char* const c_PatternUrl = R"((\w+://[\w#!:\.\?+=&%@!-/]+))";
const char* const c_PatternCategory = R"((?:^|\s)#([\w\]\[\<\>]+)(?:\s|$))";
const char* const c_PatternPriority = R"((?:^|\s)!([123])(?:\s|$))";
const char* const c_PatternCalendar = R"((?:^|\s)\[([\w\s]+)\])";

// A search that needs more backtracking than this counts as no match; no pattern comes near
// it on a text of the parsed length unless the text is built to make it backtrack.
const uint32_t c_MatchLimit = 1000000;

typedef std::u32string CCodePoints;

// The working copy of the text. Every code point that is no Unicode scalar value (a lone
// surrogate, a value beyond U+10FFFF) and every NUL becomes U+FFFD, so the buffer is always
// valid for the pattern library and the summary is always valid UTF-8.
CCodePoints ToCodePoints(const wxString& text)
{
    CCodePoints result;
    result.reserve(text.length());
    for (wxUniChar ch : text)
    {
        uint32_t value = ch.GetValue();
        if (value == 0 || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
            value = 0xFFFD;
        result.push_back(static_cast<char32_t>(value));
    }
    return result;
}

wxString FromCodePoints(const CCodePoints& text, size_t start, size_t length)
{
    wxString result;
    const size_t end = std::min(text.size(), start + length);
    for (size_t i = start; i < end; ++i)
        result += wxUniChar(static_cast<wxUint32>(text[i]));
    return result;
}

bool IsAsciiSpace(char32_t ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

// One compiled pattern with the groups of its last match. Owns the library's objects.
class CPattern
{
public:
    explicit CPattern(const char* pattern)
    {
        const CCodePoints text = ToCodePoints(wxString::FromAscii(pattern));
        int error = 0;
        PCRE2_SIZE offset = 0;
        m_Code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(),
                               PCRE2_UTF | PCRE2_CASELESS | PCRE2_DOLLAR_ENDONLY, &error, &offset, nullptr);
        if (!m_Code)
        {
            CLog::ErrorArgs("Quick add: the pattern \"%s\" does not compile (error %i at %i)",
                            wxString::FromAscii(pattern), error, static_cast<int>(offset));
            return;
        }
        m_Data = pcre2_match_data_create_from_pattern(m_Code, nullptr);
        m_Context = pcre2_match_context_create(nullptr);
        if (m_Context)
            pcre2_set_match_limit(m_Context, c_MatchLimit);
    }
    ~CPattern()
    {
        pcre2_match_context_free(m_Context);
        pcre2_match_data_free(m_Data);
        pcre2_code_free(m_Code);
    }
    CPattern(const CPattern&) = delete;
    CPattern& operator=(const CPattern&) = delete;

    // The leftmost match in the text; false when there is none (or the search gave up).
    bool Find(const CCodePoints& text)
    {
        m_Matched = false;
        if (!m_Code || !m_Data)
            return false;
        const int rc = pcre2_match(m_Code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0,
                                   PCRE2_NO_UTF_CHECK, m_Data, m_Context);
        m_Matched = rc > 0;
        if (m_Matched)
        {
            m_Vector = pcre2_get_ovector_pointer(m_Data);
            m_Pairs = pcre2_get_ovector_count(m_Data);
            m_Groups = static_cast<uint32_t>(rc);
        }
        return m_Matched;
    }
    // Whether the group took part in the last match.
    bool Took(uint32_t group) const
    {
        return m_Matched && group < m_Groups && group < m_Pairs && m_Vector[2 * group] != PCRE2_UNSET;
    }
    size_t Start(uint32_t group) const { return Took(group) ? m_Vector[2 * group] : 0; }
    size_t Length(uint32_t group) const { return Took(group) ? m_Vector[2 * group + 1] - m_Vector[2 * group] : 0; }
    size_t End(uint32_t group) const { return Start(group) + Length(group); }
    // A group that took no part reads as empty text.
    wxString Text(const CCodePoints& text, uint32_t group) const
    {
        return Took(group) ? FromCodePoints(text, Start(group), Length(group)) : wxString();
    }

private:
    pcre2_code* m_Code = nullptr;
    pcre2_match_data* m_Data = nullptr;
    pcre2_match_context* m_Context = nullptr;
    PCRE2_SIZE* m_Vector = nullptr;   // owned by m_Data
    uint32_t m_Pairs = 0;
    uint32_t m_Groups = 0;
    bool m_Matched = false;
};

void Cut(CCodePoints& text, size_t start, size_t end)
{
    if (start < end && end <= text.size())
        text.erase(start, end - start);
}

void Blank(CCodePoints& text, size_t start, size_t end)
{
    if (start <= end && end <= text.size())
        text.replace(start, end - start, 1, U' ');
}

// Reads the leading decimal digits, saturating at INT_MAX. An empty text leaves the value as
// it was; reading stops at the first character that is not a digit.
void ReadNumber(const wxString& text, int& value)
{
    if (text.empty())
        return;
    long long number = 0;
    for (wxUniChar ch : text)
    {
        if (ch < '0' || ch > '9')
            break;
        number = std::min<long long>(number * 10 + (ch.GetValue() - '0'), INT_MAX);
    }
    value = static_cast<int>(number);
}

wxString TrimAscii(const wxString& text)
{
    size_t start = 0;
    size_t end = text.length();
    while (start < end && IsAsciiSpace(static_cast<char32_t>(text[start].GetValue())))
        ++start;
    while (end > start && IsAsciiSpace(static_cast<char32_t>(text[end - 1].GetValue())))
        --end;
    return text.Mid(start, end - start);
}

// Whether the first characters of the text, lower-cased (ASCII only), are the word.
bool StartsWithLower(const CCodePoints& text, const char* word)
{
    size_t i = 0;
    for (; word[i]; ++i)
    {
        if (i >= text.size())
            return false;
        char32_t ch = text[i];
        if (ch >= 'A' && ch <= 'Z')
            ch = ch - 'A' + 'a';
        if (ch != static_cast<char32_t>(word[i]))
            return false;
    }
    return true;
}

// ---- Dates ----------------------------------------------------------------------------------

struct CDate
{
    int year = 0;
    int month = 0;   // 1 to 12
    int day = 0;
};

bool Before(const CDate& a, const CDate& b)
{
    if (a.year != b.year)
        return a.year < b.year;
    if (a.month != b.month)
        return a.month < b.month;
    return a.day < b.day;
}

// libical holds times of the years 0 to 3000 only; anything later becomes a null time. A date
// read from the text lies before 3000, so the day after it can still be written as the end.
const int c_LastTextYear = 2999;
const int c_LastYear = 3000;

// A date that exists and that quick add takes from a text.
bool IsRealDate(const CDate& date)
{
    if (date.year < 0 || date.year > c_LastTextYear || date.month < 1 || date.month > 12 || date.day < 1)
        return false;
    return date.day <= wxDateTime::GetNumberOfDays(static_cast<wxDateTime::Month>(date.month - 1), date.year);
}

CDate DateOf(const wxDateTime& dt)
{
    CDate date;
    date.year = dt.GetYear();
    date.month = static_cast<int>(dt.GetMonth()) + 1;
    date.day = dt.GetDay();
    return date;
}

void SetDate(icaltimetype& time, const CDate& date)
{
    time.year = date.year;
    time.month = date.month;
    time.day = date.day;
}

// Keeps a computed end inside the years libical can hold.
void KeepInRange(icaltimetype& time)
{
    // libical's arithmetic ignores the clock of a date but leaves the added hours, minutes and
    // seconds in its fields; a date has none.
    if (time.is_date)
        time.hour = time.minute = time.second = 0;
    if (time.year <= c_LastYear)
        return;
    time.year = c_LastYear;
    time.month = 12;
    time.day = 31;
    if (!time.is_date)
    {
        time.hour = 23;
        time.minute = 59;
        time.second = 59;
    }
}

// Step 4's day words and numeric dates; false when the group names no date that exists.
bool ReadDay(const CPattern& pattern, const CCodePoints& text, CDate& result)
{
    wxString word = TrimAscii(pattern.Text(text, 1));
    if (!word.empty() && (word.Last() == '.' || word.Last() == ','))
        word.RemoveLast();
    word.MakeLower();

    wxDateTime target = CClock::Now();
    const CDate today = DateOf(target);
    if (word == "today")
    {
        result = today;
        return true;
    }
    if (word == "tomorrow")
    {
        CUtil::AddDays(target, 1);
        result = DateOf(target);
        return true;
    }
    static const char* const weekdays[7][2] = {{"sun", "sunday"},   {"mon", "monday"}, {"tue", "tuesday"},
                                               {"wed", "wednesday"}, {"thu", "thursday"}, {"fri", "friday"},
                                               {"sat", "saturday"}};
    for (int n = 0; n < 7; ++n)
    {
        if (word == weekdays[n][0] || word == weekdays[n][1])
        {
            CUtil::AddDays(target, (n - static_cast<int>(target.GetWeekDay()) + 7) % 7);
            result = DateOf(target);
            return true;
        }
    }

    // The numeric form: with "/" month first, with "." or "-" day first.
    int first = 0;
    int second = 0;
    ReadNumber(pattern.Text(text, 2), first);
    ReadNumber(pattern.Text(text, 3), second);
    CDate date;
    date.year = today.year;
    const bool monthFirst = word.Contains("/");
    date.month = monthFirst ? first : second;
    date.day = monthFirst ? second : first;
    const wxString year = pattern.Text(text, 4);
    ReadNumber(year, date.year);   // as written: "24" is the year 24
    if (!IsRealDate(date))
        return false;
    if (year.empty() && Before(date, today))
    {
        ++date.year;
        if (!IsRealDate(date))   // 29 February of a year without one
            return false;
    }
    result = date;
    return true;
}

// Step 5's month names; false when the day is missing or does not exist in that month.
bool ReadMonthName(const CPattern& pattern, const CCodePoints& text, CDate& result)
{
    static const char* const months[12] = {"jan", "feb", "mar", "apr", "may", "jun",
                                           "jul", "aug", "sep", "oct", "nov", "dec"};
    const wxString name = TrimAscii(pattern.Text(text, 2)).Lower().Left(3);
    CDate date;
    for (int m = 0; m < 12; ++m)
    {
        if (name == months[m])
            date.month = m + 1;
    }
    if (date.month == 0)
        return false;
    const wxString dayText = pattern.Text(text, 1);
    int day = 0;
    int year = 0;
    ReadNumber(dayText, day);
    ReadNumber(pattern.Text(text, 3), year);
    if (dayText.empty() && year <= 31)
    {
        day = year;   // "march 15" is the 15th
        year = 0;
    }
    date.day = day;
    const CDate today = DateOf(CClock::Now());
    date.year = year != 0 ? year : today.year;
    if (!IsRealDate(date))
        return false;
    if (year == 0 && (date.month < today.month))
    {
        // Before the first day of the current month: next year's. Earlier days of the current
        // month stay in the past.
        ++date.year;
        if (!IsRealDate(date))
            return false;
    }
    result = date;
    return true;
}

// ---- The template ---------------------------------------------------------------------------

// A BYDAY entry: weekday 1 (Sunday) to 7, position 0 (every), n (n-th) or -n (n-th last).
short EncodeDay(int weekday, int position)
{
    const int encoded = weekday + 8 * std::abs(position);
    return static_cast<short>(position < 0 ? -encoded : encoded);
}

void AddAlarms(icalcomponent* component, const ComponentTemplate& t)
{
    if (t.alarmChoises.size() != t.alarmTimes.size() || t.alarmFiles.size() != t.alarmTimes.size())
        return;
    for (size_t i = 0; i < t.alarmTimes.size(); ++i)
    {
        icalcomponent* alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
        icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_AUDIO));

        const long long unit = t.alarmChoises[i] == 1 ? 3600 : (t.alarmChoises[i] == 2 ? 86400 : 60);
        const long long seconds = std::max<long long>(-INT_MAX, std::min<long long>(INT_MAX, -unit * t.alarmTimes[i]));
        icaltriggertype trigger;
        trigger.time = icaltime_null_time();
        trigger.duration = icaldurationtype_from_int(static_cast<int>(seconds));
        icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));

        // The sound is only recorded here; the alarm window decides what plays it.
        CUtil::SetProperty(alarm, ICAL_ATTACH_PROPERTY, t.alarmFiles[i]);
        if (i < t.alarmNoSounds.size() && t.alarmNoSounds[i] != 0)
            CUtil::SetXProperty(alarm, "X-TOSKAVELIN-ALARM-NOSOUND", "1");
        if (i < t.alarmMethods.size())
        {
            const int method = t.alarmMethods[i];
            CUtil::SetXProperty(alarm, "X-TOSKAVELIN-ALARM-TYPE",
                         method == 1 ? "email" : (method == 2 ? "sms" : (method == 3 ? "none" : "alert")));
        }
        icalcomponent_add_component(component, alarm);
    }
}

void AddTaskFields(icalcomponent* component, const ComponentTemplate& t)
{
    int priority = t.priority == 1 ? 9 : (t.priority == 2 ? 5 : (t.priority == 3 ? 1 : 0));
    CUtil::SetProperty(component, ICAL_PRIORITY_PROPERTY, &priority);
    icalproperty_status status = ICAL_STATUS_NEEDSACTION;
    if (t.status == 1)
    {
        status = ICAL_STATUS_INPROCESS;
        int percent = std::max(0, std::min(100, t.progress));
        CUtil::SetProperty(component, ICAL_PERCENTCOMPLETE_PROPERTY, &percent);
    }
    else if (t.status == 2)
        status = ICAL_STATUS_COMPLETED;
    else if (t.status == 3)
        status = ICAL_STATUS_CANCELLED;
    CUtil::RemoveProperty(component, ICAL_STATUS_PROPERTY);
    icalcomponent_add_property(component, icalproperty_new_status(status));
    if (t.showInCalendar)
        CUtil::SetXProperty(component, "X-TOSKAVELIN-SHOWINCALENDAR", "1");
}

// The template's repetition for a start on `date`. Quick add writes its start as a floating
// local time (or a date), and a rule's days are read in the start's own clock, so the
// weekdays and days of the rule are those of the start's local date.
void AddRule(icalcomponent* component, const ComponentTemplate& t, const wxDateTime& date)
{
    icalrecurrencetype rule;
    icalrecurrencetype_clear(&rule);
    rule.interval = static_cast<short>(std::max(1, std::min<int>(SHRT_MAX, t.repeatCount)));
    if (t.repeatEnd == 1)
        rule.count = std::max(1, t.repeatTimes);
    const bool known = date.IsValid();
    const int weekday = known ? static_cast<int>(date.GetWeekDay()) : 0;   // 0 = Sunday
    const int day = known ? date.GetDay() : 1;
    switch (t.repeatType)
    {
    case 0:
        rule.freq = ICAL_DAILY_RECURRENCE;
        break;
    case 1:
    {
        rule.freq = ICAL_WEEKLY_RECURRENCE;
        int n = 0;
        for (int i = 0; i < 7; ++i)
        {
            if (t.weeklyDays & (1 << i))
                rule.by_day[n++] = EncodeDay(i + 1, 0);
        }
        break;
    }
    case 2:
        rule.freq = ICAL_MONTHLY_RECURRENCE;
        if (!known)
            break;
        switch (t.monthlySelection)
        {
        case 1:
            rule.by_day[0] = EncodeDay(weekday + 1, (day - 1) / 7 + 1);
            break;
        case 2:
            rule.by_day[0] = EncodeDay(weekday + 1, -1);
            break;
        case 3:
        case 4:
            for (int i = 0; i < 5; ++i)
                rule.by_day[i] = EncodeDay(ICAL_MONDAY_WEEKDAY + i, 0);
            rule.by_set_pos[0] = t.monthlySelection == 3 ? 1 : -1;
            break;
        case 5:
            rule.by_month_day[0] = -1;
            break;
        default:
            break;
        }
        break;
    case 3:
        rule.freq = ICAL_YEARLY_RECURRENCE;
        if (known)
        {
            rule.by_month_day[0] = static_cast<short>(day);
            rule.by_month[0] = static_cast<short>(static_cast<int>(date.GetMonth()) + 1);
        }
        break;
    default:
        CLog::WarningArgs("Quick add: the template's repetition type %i is unknown; no rule is added", t.repeatType);
        return;
    }
    icalcomponent_add_property(component, icalproperty_new_rrule(rule));
}

// The event or task template named exactly "quickadd". The map is keyed by lower-case names,
// so the stored name decides: a template named "QuickAdd" is not the quick-add template.
const ComponentTemplate* FindTemplate(CConfig& config, bool bEvent)
{
    CTemplateMap& templates = config.GetTemplates(!bEvent);
    const auto found = templates.find("quickadd");
    if (found == templates.end() || !found->second || found->second->name != "quickadd")
        return nullptr;
    return found->second.get();
}
}   // namespace

// ---- CQuickAdd ------------------------------------------------------------------------------

bool CQuickAdd::CreateTime(wxString strHour, wxString strMinute, wxString strAMPM, icaltimetype& time)
{
    int hour = 0;
    int minute = 0;
    ReadNumber(TrimAscii(strHour), hour);
    ReadNumber(TrimAscii(strMinute), minute);
    const wxString ampm = TrimAscii(strAMPM);
    long long fullHour = hour;
    if (ampm.IsSameAs("am", false))
    {
        if (fullHour == 12)
            fullHour = 0;
    }
    else if (ampm.IsSameAs("pm", false))
    {
        if (fullHour != 12)
            fullHour += 12;
    }
    if (fullHour < 0 || fullHour > 23 || minute < 0 || minute > 59)
        return false;
    time.hour = static_cast<int>(fullHour);
    time.minute = minute;
    time.is_date = 0;
    time.zone = nullptr;
    return true;
}

icalcomponent* CQuickAdd::CreateComponentFromTemplate(bool bEvent, wxDateTime& date, bool bIsDate,
                                                      wxArrayString& arrayCalendars, CConfig& config)
{
    (void)bIsDate;   // a date and a timed start both give the rule the start's local date
    icalcomponent* component = icalcomponent_new(bEvent ? ICAL_VEVENT_COMPONENT : ICAL_VTODO_COMPONENT);
    CUtil::SetProperty(component, ICAL_UID_PROPERTY, CUtil::CreateGUID());

    const ComponentTemplate* t = FindTemplate(config, bEvent);
    if (t)
    {
        CUtil::SetProperty(component, ICAL_SUMMARY_PROPERTY, t->summary);
        CUtil::SetProperty(component, ICAL_LOCATION_PROPERTY, t->location);
        CUtil::SetProperty(component, ICAL_DESCRIPTION_PROPERTY, t->description);
        icalcomponent_add_property(component,
                                   icalproperty_new_transp(t->busy ? ICAL_TRANSP_OPAQUE : ICAL_TRANSP_TRANSPARENT));
        if (t->sensitivity > 0)
            icalcomponent_add_property(
                component, icalproperty_new_class(t->sensitivity == 1 ? ICAL_CLASS_PRIVATE : ICAL_CLASS_PUBLIC));
        AddAlarms(component, *t);
        if (!bEvent)
            AddTaskFields(component, *t);
        wxArrayString categories = CUtil::ParseStrings(t->categories, ";", false);
        CUtil::SetProperty(component, ICAL_CATEGORIES_PROPERTY, categories);
        if (t->repeat)
            AddRule(component, *t, date);
        arrayCalendars = CUtil::ParseStrings(t->calendars, ";", false);
    }

    // The moment as a date-time in UTC.
    wxDateTime now = CClock::Now();
    CUtil::SetProperty(component, ICAL_DTSTAMP_PROPERTY, &now, false, nullptr);
    CUtil::SetProperty(component, ICAL_LASTMODIFIED_PROPERTY, &now, false, nullptr);
    return component;
}

icalcomponent* CQuickAdd::ParseString(wxString strText, wxArrayString& arrayCalendars, CConfig& config)
{
    arrayCalendars.Clear();
    CCodePoints text = ToCodePoints(strText);

    icaltimetype startTime = icaltime_null_time();
    startTime.is_date = 1;
    icaltimetype endTime = startTime;
    bool startTimeOk = false;
    bool endTimeOk = false;
    bool startDayOk = false;
    bool bEvent = true;
    icalrecurrencetype recurrence;
    icalrecurrencetype_clear(&recurrence);
    bool bRepeat = false;
    wxString strLocation;
    wxString strUrl;
    wxArrayString arrayCategories;
    int iPriority = 0;
    wxArrayString arrayCalendarsFromText;

    // 1. Kind, on the text exactly as it arrived.
    if (StartsWithLower(text, "event "))
        text.erase(0, 6);
    else if (StartsWithLower(text, "todo ") || StartsWithLower(text, "task "))
    {
        text.erase(0, 5);
        bEvent = false;
    }

    const bool bRead = text.size() <= c_MaxParsedLength;
    bool bRange = false;   // step 2 found a time range
    if (!bRead)
        CLog::WarningArgs("Quick add: a text of %i characters is not read for dates and marks", static_cast<int>(text.size()));

    if (bRead)
    {
        // 2. Time range; a trailing "-" means the digits are a date such as 5-6-2024.
        CPattern range(c_PatternTimeRange);
        if (range.Find(text) && !range.Took(7))
        {
            icaltimetype start = startTime;
            icaltimetype end = endTime;
            if (CreateTime(range.Text(text, 1), range.Text(text, 2), range.Text(text, 3), start) &&
                CreateTime(range.Text(text, 4), range.Text(text, 5), range.Text(text, 6), end))
            {
                startTime = start;
                endTime = end;
                Blank(text, range.Start(0), range.End(0));
                startTimeOk = true;
                endTimeOk = true;
                bRange = true;
            }
        }

        // 3. Single time, from the first alternative that matched.
        if (!startTimeOk)
        {
            CPattern single(c_PatternTime);
            if (single.Find(text))
            {
                wxString hour, minute, ampm;
                if (single.Took(1))
                {
                    hour = single.Text(text, 1);
                    minute = single.Text(text, 2);
                    ampm = single.Text(text, 3);
                }
                else if (single.Took(4))
                {
                    hour = single.Text(text, 4);
                    ampm = single.Text(text, 5);
                }
                else
                {
                    hour = single.Text(text, 6);
                    ampm = single.Text(text, 7);
                }
                if (CreateTime(hour, minute, ampm, startTime))
                {
                    Blank(text, single.Start(0), single.End(0));
                    startTimeOk = true;
                }
            }
        }

        // 4. Day: a day word, a weekday or a numeric date.
        CPattern dayPattern(c_PatternDay);
        CDate date;
        if (dayPattern.Find(text) && ReadDay(dayPattern, text, date))
        {
            SetDate(startTime, date);
            startTime.zone = nullptr;
            Blank(text, dayPattern.Start(0), dayPattern.End(0));
            startDayOk = true;
        }

        // 5. Month name; its match is cut with its own spaces.
        if (!startDayOk)
        {
            CPattern month(c_PatternMonth);
            if (month.Find(text) && ReadMonthName(month, text, date))
            {
                SetDate(startTime, date);
                startTime.zone = nullptr;
                Cut(text, month.Start(0), month.End(0));
                startDayOk = true;
            }
        }
    }

    // 6. Defaults: a time without a date is today; nothing at all is today as a date.
    const CDate today = DateOf(CClock::Now());
    if (startTime.year == 0)
    {
        if (startTimeOk)
            SetDate(startTime, today);
        else
        {
            startTime = icaltime_null_time();
            SetDate(startTime, today);
            startTime.is_date = 1;
            if (bEvent)
                startTimeOk = true;
        }
    }

    // 7. End date.
    if (endTime.year == 0)
    {
        endTime.year = startTime.year;
        endTime.month = startTime.month;
        endTime.day = startTime.day;
    }

    // A range whose end is earlier than its start ("22-2") ends on the next day.
    if (bRange && icaltime_compare(endTime, startTime) < 0)
        icaltime_adjust(&endTime, 1, 0, 0, 0);

    // 8. Default duration (minutes; negative counts as 0).
    if (!endTimeOk && startTimeOk)
    {
        startTime.zone = nullptr;
        const int minutes = std::max(0, std::min(static_cast<int>(config.DefaultEventDuration), INT_MAX / 60));
        endTime = icaltime_add(startTime, icaldurationtype_from_int(minutes * 60));
        KeepInRange(endTime);
        endTimeOk = minutes > 0;
    }

    if (bRead)
    {
        // 9. Duration, added to the end as it stands.
        CPattern duration(c_PatternDuration);
        if (duration.Find(text))
        {
            int n = 0;
            ReadNumber(duration.Text(text, 1), n);
            const wxString unit = duration.Text(text, 2).Lower();
            // At most about a hundred years of any unit, so libical's arithmetic stays in range.
            icaldurationtype span = icaldurationtype_null_duration();
            if (unit == "hour")
                span.hours = static_cast<unsigned int>(std::min(n, 876600));
            else if (unit == "day")
                span.days = static_cast<unsigned int>(std::min(n, 36525));
            else
                span.minutes = static_cast<unsigned int>(std::min(n, 52596000));
            endTime = icaltime_add(endTime, span);
            KeepInRange(endTime);
            Cut(text, duration.Start(0), duration.End(0));
            endTimeOk = true;
            startTimeOk = true;
        }

        // 10. Repetition.
        CPattern repeat(c_PatternRepeat);
        if (repeat.Find(text))
        {
            int interval = 1;
            ReadNumber(repeat.Text(text, 1), interval);
            recurrence.interval = static_cast<short>(std::max(1, std::min<int>(SHRT_MAX, interval)));
            const wxString unit = repeat.Text(text, 2).Lower();
            recurrence.freq = unit == "day"     ? ICAL_DAILY_RECURRENCE
                              : unit == "week"  ? ICAL_WEEKLY_RECURRENCE
                              : unit == "month" ? ICAL_MONTHLY_RECURRENCE
                                                : ICAL_YEARLY_RECURRENCE;
            Cut(text, repeat.Start(0), repeat.End(0));
            bRepeat = true;
        }

        // 11. Repetition count, only with a repetition.
        if (bRepeat)
        {
            CPattern count(c_PatternCount);
            if (count.Find(text))
            {
                int n = 1;
                ReadNumber(count.Text(text, 1), n);
                recurrence.count = std::max(1, n);
                Cut(text, count.Start(0), count.End(0));
            }
        }

        // 12. Location: "@" and the word go, the white space around them stays.
        CPattern location(c_PatternLocation);
        if (location.Find(text))
        {
            strLocation = location.Text(text, 1);
            Cut(text, location.Start(1) - 1, location.End(1));
        }

        // 13. Web address.
        CPattern url(c_PatternUrl);
        if (url.Find(text))
        {
            strUrl = url.Text(text, 1);
            Cut(text, url.Start(0), url.End(0));
        }

        // 14. Categories, until none is left.
        CPattern category(c_PatternCategory);
        while (category.Find(text))
        {
            arrayCategories.Add(category.Text(text, 1));
            Cut(text, category.Start(1) - 1, category.End(1));
        }

        // 15. Priority, tasks only; in an event the mark stays in the summary.
        if (!bEvent)
        {
            CPattern priority(c_PatternPriority);
            if (priority.Find(text))
            {
                const wxString digit = priority.Text(text, 1);
                iPriority = digit == "1" ? 1 : (digit == "2" ? 5 : 9);
                Cut(text, priority.Start(1) - 1, priority.End(1));
            }
        }
    }

    // 16. Template.
    wxDateTime dtStart = CTimeConverter::DateTimeFromIcalTime(startTime, nullptr);
    icalcomponent* component =
        CreateComponentFromTemplate(bEvent, dtStart, startTime.is_date != 0, arrayCalendars, config);

    // 17. Calendars named in the text replace the template's.
    if (bRead)
    {
        CPattern calendar(c_PatternCalendar);
        while (calendar.Find(text))
        {
            arrayCalendarsFromText.Add(calendar.Text(text, 1));
            Cut(text, calendar.Start(1) - 1, calendar.End(1) + 1);
        }
        if (!arrayCalendarsFromText.empty())
            arrayCalendars = arrayCalendarsFromText;
    }

    // 18. Summary and properties; an empty remainder keeps the template's summary.
    CCodePoints summary;
    summary.reserve(text.size());
    for (char32_t ch : text)
    {
        if (ch == U' ' && !summary.empty() && summary.back() == U' ')
            continue;
        summary.push_back(ch);
    }
    size_t first = 0;
    size_t last = summary.size();
    while (first < last && IsAsciiSpace(summary[first]))
        ++first;
    while (last > first && IsAsciiSpace(summary[last - 1]))
        --last;
    const wxString strSummary = FromCodePoints(summary, first, last - first);
    if (!strSummary.empty())
        CUtil::SetProperty(component, ICAL_SUMMARY_PROPERTY, strSummary);
    if (!strLocation.empty())
        CUtil::SetProperty(component, ICAL_LOCATION_PROPERTY, strLocation);
    if (!strUrl.empty())
        CUtil::SetProperty(component, ICAL_URL_PROPERTY, strUrl);
    if (!arrayCategories.empty())
        CUtil::SetProperty(component, ICAL_CATEGORIES_PROPERTY, arrayCategories);

    // 19. Times.
    if (bEvent)
    {
        icalcomponent_set_dtstart(component, startTime);
        bool hasEnd = endTimeOk;
        icaltimetype end = endTime;
        if (!hasEnd && startTime.is_date)
        {
            end = startTime;
            hasEnd = true;
        }
        if (hasEnd)
        {
            // A date-only end lies at least one day after a date-only start.
            if (startTime.is_date && end.is_date && icaltime_compare_date_only(end, startTime) <= 0)
            {
                end = startTime;
                icaltime_adjust(&end, 1, 0, 0, 0);
            }
            icalcomponent_set_dtend(component, end);
        }
    }
    else if (startTimeOk || startDayOk)
    {
        if (endTimeOk)
        {
            icalcomponent_set_dtstart(component, startTime);
            icalcomponent_set_due(component, endTime);
        }
        else
            icalcomponent_set_due(component, startTime);
    }
    if (iPriority != 0)
        CUtil::SetProperty(component, ICAL_PRIORITY_PROPERTY, &iPriority);

    // 20. The text's repetition replaces the template's.
    if (bRepeat)
    {
        CUtil::RemoveProperty(component, ICAL_RRULE_PROPERTY);
        icalcomponent_add_property(component, icalproperty_new_rrule(recurrence));
    }
    return component;
}

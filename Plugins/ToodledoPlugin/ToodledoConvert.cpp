/*
 * Converts between the service's task elements and iCalendar VTODOs, in both directions. Reading
 * goes through ToIcalComponent, which gathers the child elements in one pass and then adds start,
 * due and alarm; writing goes through ToToodledoTask, which chains encoded fields into one
 * bracketed text. Both rest on the same small helpers for ids, times and repeats, so a change to
 * one direction usually needs its mirror in the other. A service task is recognised by its UID,
 * the prefix plus a decimal id, and any other UID counts as a new task. Nothing is kept between
 * calls; the components and their X- properties carry all the state.
 */
#include "Plugins/ToodledoPlugin/ToodledoConvert.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include <wx/tokenzr.h>

#include "Plugins/Common/PluginHandler.h"
#include "Plugins/ToodledoPlugin/ToodledoAPI.h"

namespace
{
// These two hold values that are not written as standard VTODO properties here. They travel to the
// service inside the "meta" field as ACK and POS, and ToIcalComponent puts them back.
const char* const c_AckProperty = "X-TOSKAVELIN-LASTALARMACK";
const char* const c_PositionProperty = "X-TOSKAVELIN-TASK-POSITION";

// The weekdays as the service writes them and as RRULE names them, Sunday first.
const char* const c_DayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
// Shares its index with the two tables beside it: WeekdayOfWord finds an index in c_DayWords, and
// the same index picks the RRULE code here. Reordering one table alone would shift the days.
const char* const c_DayCodes[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
const char* const c_DayWords[] = {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"};
// The index plus one is the ordinal. OrdinalOfWord reads these words and ConvertRecurrencyToRepeat
// writes them, so a spelling changed here changes both directions together.
const char* const c_Ordinals[] = {"first", "second", "third", "fourth", "fifth"};

wxString Utf8(const char* text)
{
    return CPluginHandler::ConvertString(text);
}

// A word that names a weekday ("mon", "monday", "mondays"): its index from Sunday, else -1.
int WeekdayOfWord(const wxString& word)
{
    for (int day = 0; day < 7; ++day)
    {
        const wxString full = c_DayWords[day];
        // The comparison is case-sensitive against lower-case words, so the caller lowers the text
        // first. Whole words are compared: "month" is not taken for "mon".
        if (word == full.Left(3) || word == full || word == full + "s")
            return day;
    }
    return -1;
}

// The words of a text, split at blanks and commas.
wxArrayString Words(const wxString& text)
{
    // The strtok mode swallows runs of delimiters, so "mon, wed" gives two words and no empty one
    // between the comma and the blank.
    return wxStringTokenize(text, " ,\t", wxTOKEN_STRTOK);
}

// 1 to 5 for "first" or "1st" to "fifth" or "5th", -1 for "last", 0 for anything else.
int OrdinalOfWord(const wxString& word)
{
    static const char* const c_Short[] = {"1st", "2nd", "3rd", "4th", "5th"};
    for (int i = 0; i < 5; ++i)
        if (word == c_Ordinals[i] || word == c_Short[i])
            return i + 1;
    return word == "last" ? -1 : 0;
}

// The number at the start of a text after any blanks, or -1 if no digit stands there: "15 minutes"
// gives 15, "month" gives -1. Reading stops once the value has nine significant digits, so the
// result stays within a 32-bit long.
long LeadingNumber(const wxString& text)
{
    size_t i = 0;
    while (i < text.length() && text[i] == ' ')
        ++i;
    long value = 0;
    bool any = false;
    for (; i < text.length() && text[i] >= '0' && text[i] <= '9' && value < 100000000; ++i)
    {
        value = value * 10 + (text[i] - '0');
        any = true;
    }
    return any ? value : -1;
}

// True for a time that is both present and well formed. TimeOf reports a missing property as the
// null time, so callers can pass its result straight in.
bool IsTimeSet(const icaltimetype& time)
{
    return !icaltime_is_null_time(time) && icaltime_is_valid_time(time);
}

// Reads a date or date-time property together with its zone. A missing property, a missing value
// or a value of another kind gives the null time, so the value is not read as a type it does not
// have.
icaltimetype TimeOf(icalcomponent* component, icalproperty_kind kind)
{
    icalproperty* property = icalcomponent_get_first_property(component, kind);
    if (!property)
        return icaltime_null_time();
    icalvalue* value = icalproperty_get_value(property);
    if (!value)
        return icaltime_null_time();
    const icalvalue_kind type = icalvalue_isa(value);
    if (type != ICAL_DATETIME_VALUE && type != ICAL_DATE_VALUE)
        return icaltime_null_time();
    icaltimetype time = icalvalue_get_datetime(value);
    if (!time.zone && !icaltime_is_utc(time))
    {
        // The zone is named by the TZID parameter, not by the value itself. It is looked up first
        // as one of libical's own TZIDs, then as a plain location name such as "Europe/Berlin". If
        // both fail the zone stays null and FormatTime treats the time as floating.
        icalparameter* tzid = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
        if (tzid && icalparameter_get_tzid(tzid))
            if (icaltimezone* zone = icaltimezone_get_builtin_timezone_from_tzid(icalparameter_get_tzid(tzid)))
                time.zone = zone;
        if (tzid && !time.zone && icalparameter_get_tzid(tzid))
            if (icaltimezone* zone = icaltimezone_get_builtin_timezone(icalparameter_get_tzid(tzid)))
                time.zone = zone;
    }
    return time;
}

// Checks the kind of the value before reading it, so a property whose value is not text gives an
// empty string, the same as a property that is absent.
wxString Text(icalcomponent* component, icalproperty_kind kind)
{
    icalproperty* property = icalcomponent_get_first_property(component, kind);
    if (!property)
        return wxString();
    icalvalue* value = icalproperty_get_value(property);
    if (!value || icalvalue_isa(value) != ICAL_TEXT_VALUE)
        return wxString();
    return Utf8(icalvalue_get_text(value));
}

// A moment's timestamp (a time without a zone is taken as UTC).
wxString MomentText(const icaltimetype& time)
{
    return wxString::Format("%lld", static_cast<long long>(
                                        icaltime_as_timet_with_zone(time, time.zone ? time.zone : icaltimezone_get_utc_timezone())));
}

// The is_date flag chooses between a DATE and a DATE-TIME value. The component owns the property
// once it is added, so nothing is freed here.
void AddTime(icalcomponent* component, icalproperty_kind kind, const icaltimetype& time)
{
    icalproperty* property = icalproperty_new(kind);
    icalproperty_set_value(property, time.is_date ? icalvalue_new_date(time) : icalvalue_new_datetime(time));
    icalcomponent_add_property(component, property);
}

// As with AddTime, ownership passes on: the value belongs to the property and the property to the
// component.
void AddText(icalcomponent* component, icalproperty_kind kind, const wxString& text)
{
    icalproperty* property = icalproperty_new(kind);
    icalproperty_set_value(property, icalvalue_new_text(text.utf8_str()));
    icalcomponent_add_property(component, property);
}

// A rule text that libical cannot parse comes back with no frequency. It is dropped then, and the
// task simply has no RRULE.
void AddRule(icalcomponent* component, const wxString& rule)
{
    struct icalrecurrencetype recurrence = icalrecurrencetype_from_string(rule.utf8_str());
    if (recurrence.freq != ICAL_NO_RECURRENCE)
        icalcomponent_add_property(component, icalproperty_new_rrule(recurrence));
}

// Joins weekday indices into a BYDAY list, so 1 and 3 give "MO,WE". The indices go into the table
// unchecked and must lie between 0 and 6.
wxString DayList(const std::vector<int>& days)
{
    wxString list;
    for (int day : days)
        list += (list.empty() ? "" : ",") + wxString(c_DayCodes[day]);
    return list;
}
}   // namespace

// ---- Fields -------------------------------------------------------------------------------------

wxString CToodledoConvert::GetContent(const CXMLNode& node)
{
    return node.Content();
}

// Makes one "key":"value", pair with the colon and comma already percent-encoded. Of the value
// only blanks are escaped here, which is why ToToodledoTask passes free text through EncodeString
// first. The closing %2C is relied on: ToToodledoTask cuts exactly those three characters after
// the last field.
wxString CToodledoConvert::CreateField(const wxString& key, const wxString& value)
{
    wxString shown = value;
    shown.Replace(" ", "%20");
    return "\"" + key + "\"%3A\"" + shown + "\"%2C";
}

// Accepts 1 to 20 digits and nothing else: no sign, blank or empty text. Ids are put into request
// text without further encoding, so this check keeps other characters out of them.
bool CToodledoConvert::IsDecimal(const wxString& text)
{
    if (text.empty() || text.length() > 20)
        return false;
    for (wxUniChar c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The id behind the prefix, or an empty string if the prefix is missing or what follows is not
// decimal. An empty result is how the callers tell a local item from one the service knows.
wxString CToodledoConvert::TaskId(const wxString& uid)
{
    wxString id;
    return uid.StartsWith(c_UidPrefix, &id) && IsDecimal(id) ? id : wxString();
}

// ---- Times --------------------------------------------------------------------------------------

icaltimetype CToodledoConvert::ParseTime(const wxString& text, bool bDate, CPluginHandler*)
{
    // Reads an optional minus and then digits up to the first other character. The limit ends the
    // loop after at most twelve significant digits, far below overflow. Text without digits counts
    // as 0, the start of 1970, so callers sort out unset fields before they call.
    long long seconds = 0;
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    for (i = negative ? 1 : 0; i < text.length() && text[i] >= '0' && text[i] <= '9' && seconds < 100000000000LL; ++i)
        seconds = seconds * 10 + (text[i] - '0');
    if (negative)
        seconds = -seconds;
    icaltimetype time = icaltime_from_timet_with_zone(static_cast<time_t>(seconds), bDate ? 1 : 0,
                                                      icaltimezone_get_utc_timezone());
    time.zone = nullptr;   // floating: the service's fields are a wall-clock time
    if (bDate)
    {
        // A day keeps no time: "90000", 25 hours into 1970, becomes 2 January 1970.
        time.is_date = 1;
        time.hour = time.minute = time.second = 0;
    }
    return time;
}

// The reverse of ParseTime: gives the seconds that, read as UTC, show the wall-clock time wanted.
// A time with a zone is first moved to the computer's local time, while a day or a floating time
// keeps its own fields.
wxString CToodledoConvert::FormatTime(const icaltimetype& time, CPluginHandler*)
{
    if (!time.is_date && (time.zone || icaltime_is_utc(time)))
    {
        // A moment: the local wall-clock time at it, kept by the service as if it were UTC.
        const time_t moment =
            icaltime_as_timet_with_zone(time, time.zone ? time.zone : icaltimezone_get_utc_timezone());
        // On a computer two hours ahead of UTC, 12:00 UTC becomes the local fields 14:00, and
        // timegm turns those into the timestamp of 14:00 UTC. If the local time cannot be worked
        // out, the true timestamp is sent instead.
        tm local{};
        if (localtime_r(&moment, &local))
            return wxString::Format("%lld", static_cast<long long>(timegm(&local)));
        return wxString::Format("%lld", static_cast<long long>(moment));
    }
    // A day or a floating time: its own fields, as UTC.
    icaltimetype fields = time;
    // A day counts from its midnight, so 2 January 1970 gives 86400.
    if (fields.is_date)
        fields.hour = fields.minute = fields.second = 0;
    fields.is_date = 0;
    fields.zone = icaltimezone_get_utc_timezone();
    return wxString::Format("%lld", static_cast<long long>(icaltime_as_timet_with_zone(fields, fields.zone)));
}

// ---- Repeats ------------------------------------------------------------------------------------

void CToodledoConvert::CreateRecurrence(icalcomponent* component, const wxString& repeat, CPluginHandler* handler)
{
    if (!component)
        return;
    // The patterns below are all lower case and untrimmed text would miss the exact words. The
    // forms are tried in turn: a fixed word, then "every", then "the" or "on the". A text that
    // enters one of the last two leaves there even if no rule comes of it, so the log line at the
    // end sees just the texts of no known form.
    wxString text = repeat.Lower();
    text.Trim(true).Trim(false);
    static const struct
    {
        // These match the whole text. ConvertRecurrencyToRepeat writes the same words for the same
        // intervals, for example "Quarterly" for a monthly rule with interval 3.
        const char* word;
        const char* rule;
    } c_Words[] = {{"daily", "FREQ=DAILY"},
                   {"weekly", "FREQ=WEEKLY"},
                   {"biweekly", "FREQ=WEEKLY;INTERVAL=2"},
                   {"monthly", "FREQ=MONTHLY"},
                   {"bimonthly", "FREQ=MONTHLY;INTERVAL=2"},
                   {"quarterly", "FREQ=MONTHLY;INTERVAL=3"},
                   {"semiannually", "FREQ=MONTHLY;INTERVAL=6"},
                   {"yearly", "FREQ=YEARLY"}};
    for (const auto& entry : c_Words)
        if (text == entry.word)
        {
            AddRule(component, entry.rule);
            return;
        }

    wxString rest;
    if (text.StartsWith("every", &rest))
    {
        // Drops the blank after "every", so that "every 2 weeks" leaves "2 weeks" and the tests
        // below can look at the start of the text.
        rest = rest.Mid(1);
        const wxArrayString words = Words(rest);
        // Weekday names must be tried before the search for units further down: "monday" contains
        // "day" and would otherwise become a daily rule.
        if (!words.IsEmpty() && WeekdayOfWord(words[0]) >= 0)
        {
            // The weekdays named in a row ("Mon, Wed"), as the service's text lists them.
            std::vector<int> days;
            for (const wxString& word : words)
            {
                const int day = WeekdayOfWord(word);
                // The list ends at the first word that is no weekday, and a day named twice counts
                // once: "every mon, wed, mon" gives BYDAY=MO,WE.
                if (day < 0)
                    break;
                if (std::find(days.begin(), days.end(), day) == days.end())
                    days.push_back(day);
            }
            AddRule(component, "FREQ=WEEKLY;BYDAY=" + DayList(days));
            return;
        }
        // "weekend" and "weekday" also have to come before the unit search, which would find
        // "week" in the one and "day" in the other.
        if (rest.StartsWith("weekend"))
        {
            AddRule(component, "FREQ=WEEKLY;BYDAY=SU,SA");
            return;
        }
        if (rest.StartsWith("weekday"))
        {
            AddRule(component, "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR");
            return;
        }
        // Without a number, or with 0, the interval is 1: "every month" repeats monthly, "every 3
        // months" gives INTERVAL=3.
        long interval = LeadingNumber(rest);
        if (interval < 1)
            interval = 1;
        const char* freq = rest.Contains("day")     ? "DAILY"
                           : rest.Contains("week")  ? "WEEKLY"
                           : rest.Contains("month") ? "MONTHLY"
                           : rest.Contains("year")  ? "YEARLY"
                                                    : nullptr;
        // A text without a known unit adds no rule.
        if (freq)
            AddRule(component, wxString::Format("FREQ=%s;INTERVAL=%ld", freq, interval));
        return;
    }

    // "the 2nd tue" and the texts written for monthly rules: "on the last Fri of each month",
    // "on the last day of each month", "on the first weekday of each month".
    if (text.StartsWith("the") || text.StartsWith("on the"))
    {
        // The scan takes the first ordinal and then the first word after it that names a weekday,
        // "weekday" or "day"; the rest, such as "of each month", is passed over. "the 2nd tue"
        // ends with ordinal 2 and day 2.
        int ordinal = 0;
        int day = -1;
        bool weekday = false;
        bool monthDay = false;
        for (const wxString& word : Words(text))
        {
            if (ordinal == 0 && OrdinalOfWord(word) != 0)
                ordinal = OrdinalOfWord(word);
            else if (ordinal != 0 && day < 0 && !weekday && !monthDay)
            {
                if (WeekdayOfWord(word) >= 0)
                    day = WeekdayOfWord(word);
                else if (word == "weekday")
                    weekday = true;
                else if (word == "day")
                    monthDay = true;
            }
        }
        // "on the last fri of each month" has ordinal -1 and gives BYDAY=-1FR. For "weekday" the
        // five workdays form one set and BYSETPOS picks from it, as a numbered BYDAY would pick
        // each day separately. A day of the month is understood just for "last"; other
        // combinations add no rule.
        if (ordinal != 0 && day >= 0)
            AddRule(component, wxString::Format("FREQ=MONTHLY;BYDAY=%i%s", ordinal, c_DayCodes[day]));
        else if (ordinal != 0 && weekday)
            AddRule(component, wxString::Format("FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=%i", ordinal));
        else if (ordinal == -1 && monthDay)
            AddRule(component, "FREQ=MONTHLY;BYMONTHDAY=-1");
        return;
    }

    if (handler)
        handler->LogArgs(1, "Unknown repeat pattern: %s.", text);
}

// Puts the first RRULE into words that the service and CreateRecurrence read. The result is empty
// if there is no rule, no valid due date or no wording for the rule, and ToToodledoTask then
// leaves the repeat fields out.
wxString CToodledoConvert::ConvertRecurrencyToRepeat(icalcomponent* component)
{
    icalproperty* property = component ? icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY) : nullptr;
    if (!property || !IsTimeSet(TimeOf(component, ICAL_DUE_PROPERTY)))
        return wxString();
    const struct icalrecurrencetype rule = icalproperty_get_rrule(property);
    const int interval = rule.interval > 0 ? rule.interval : 1;
    std::vector<short> days;
    // The list ends at a marker value, but a completely filled array has none, hence the check on
    // the size as well.
    for (int i = 0; i < ICAL_BY_DAY_SIZE && rule.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
        days.push_back(rule.by_day[i]);
    // libical packs the position and the weekday into one number: 2TU is 2 * 8 + 3 = 19, from
    // which its helpers return position 2 and weekday 3.
    const auto dayName = [](short day) {
        const int dow = static_cast<int>(icalrecurrencetype_day_day_of_week(day));   // 1 Sunday
        return wxString(dow >= 1 && dow <= 7 ? c_DayNames[dow - 1] : "");
    };
    switch (rule.freq)
    {
    case ICAL_YEARLY_RECURRENCE:
        return interval == 1 ? wxString("Yearly") : wxString::Format("Every %i years", interval);
    case ICAL_MONTHLY_RECURRENCE:
    {
        // Later code in this case reads days[0], so a rule without weekdays has to be finished
        // here.
        if (days.empty())
        {
            if (rule.by_month_day[0] == -1)
                return "On the last day of each month";
            switch (interval)
            {
            case 1: return "Monthly";
            case 2: return "Bimonthly";
            case 3: return "Quarterly";
            case 6: return "Semiannually";
            default: return wxString::Format("Every %i months", interval);
            }
        }
        // The last weekday of its kind is handled before the numbered ones, since its position is
        // -1 and the range 1 to 5 below would not take it.
        if (days.size() == 1 && icalrecurrencetype_day_position(days[0]) == -1)
            return "On the last " + dayName(days[0]) + " of each month";
        // True if the first five entries are Monday to Friday in that order, which libical numbers
        // 2 to 6. This is the form CreateRecurrence writes for "weekday".
        bool workdays = days.size() >= 5;
        for (size_t i = 0; workdays && i < 5; ++i)
            workdays = static_cast<int>(icalrecurrencetype_day_day_of_week(days[i])) == static_cast<int>(i) + 2;
        const int setPos = rule.by_set_pos[0] != ICAL_RECURRENCE_ARRAY_MAX ? rule.by_set_pos[0] : 0;
        const int position = icalrecurrencetype_day_position(days[0]);
        if (workdays)
        {
            if (setPos == 1 || position == 1)
                return "On the first weekday of each month";
            if (setPos == -1 || position == -1)
                return "On the last weekday of each month";
            return wxString();
        }
        // 3FR becomes "On the third Fri". A weekday without a position has no wording here and
        // gives an empty text.
        if (position >= 1 && position <= 5)
            return wxString("On the ") + c_Ordinals[position - 1] + " " + dayName(days[0]);
        return wxString();
    }
    case ICAL_WEEKLY_RECURRENCE:
    {
        // Two or more days are listed by name: MO,WE gives "Every Mon, Wed", which
        // CreateRecurrence turns back into the same days.
        if (days.size() >= 2)
        {
            wxString text = "Every ";
            for (size_t i = 0; i < days.size(); ++i)
                text += (i ? ", " : "") + dayName(days[i]);
            return text;
        }
        if (interval == 1)
            return "Weekly";
        if (interval == 2)
            return "Biweekly";
        return wxString::Format("Every %i weeks", interval);
    }
    case ICAL_DAILY_RECURRENCE:
        return interval == 1 ? wxString("Daily") : wxString::Format("Every %i days", interval);
    default:
        return wxString();
    }
}

// ---- A task element to a VTODO ------------------------------------------------------------------

icalcomponent* CToodledoConvert::ToIcalComponent(const CXMLNode& node, CPluginHandler* handler,
                                                 const wxString& folderId)
{
    // Returns a new component that the caller must free, or null for an empty node, a task of
    // another folder or a task without an id.
    if (node.IsEmpty())
        return nullptr;
    icalcomponent* component = icalcomponent_new(ICAL_VTODO_COMPONENT);
    // Start, due and reminder are only collected in the loop and added after it, because the
    // elements may come in any order and one can override another.
    wxString due, start, position, title;
    bool allDay = false;
    bool hasId = false;
    bool inFolder = true;
    // -1 means no reminder; 0 is a real one, at zero minutes.
    long reminder = -1;
    bool completed = false;
    for (int i = 0; i < node.ChildCount(); ++i)
    {
        const CXMLNode field = node.Child(i);
        const wxString name = field.Name().Lower();
        const wxString content = GetContent(field);
        if (name == "id")
        {
            if (!content.empty())
            {
                // The same form TaskId takes apart, so the task is found again as the service's
                // own when it is changed or deleted.
                icalcomponent_set_uid(component, (c_UidPrefix + content).utf8_str());
                hasId = true;
            }
        }
        else if (name == "title")
        {
            title = content;
            if (!content.empty())
                AddText(component, ICAL_SUMMARY_PROPERTY, content);
        }
        else if (name == "modified")
        {
            if (!content.empty())
            {
                icaltimetype modified = ParseTime(content, false, handler);
                // ParseTime returns a floating time, but this one is a true moment, so the UTC
                // zone is put back. Without it the value would be read as local wall-clock time.
                modified.zone = icaltimezone_get_utc_timezone();
                AddTime(component, ICAL_LASTMODIFIED_PROPERTY, modified);
            }
        }
        else if (name == "duetime")
        {
            // A due time wins over a due date wherever it stands: it overwrites a date read
            // before, while the date below is taken just when nothing is set yet. "0" means unset.
            if (content != "0")
            {
                due = content;
                allDay = false;
            }
        }
        else if (name == "duedate")
        {
            if (due.empty() && content != "0")
            {
                due = content;
                allDay = true;
            }
        }
        else if (name == "starttime")
        {
            if (content != "0")
            {
                start = content;
                allDay = false;
            }
        }
        else if (name == "startdate")
        {
            if (start.empty() && content != "0")
            {
                start = content;
                allDay = true;
            }
        }
        else if (name == "tag")
        {
            // Each tag gets a CATEGORIES property of its own; the 0 switches off the escape
            // character, so a backslash in a tag is plain text.
            for (const wxString& tag : wxSplit(content, ',', 0))
                if (!tag.empty())
                    icalcomponent_add_property(component, icalproperty_new_categories(tag.utf8_str()));
        }
        else if (name == "parent")
        {
            if (!content.empty() && content != "0")
                AddText(component, ICAL_RELATEDTO_PROPERTY, c_UidPrefix + content);
        }
        else if (name == "order")
        {
            if (position.empty() && !content.empty())
            {
                position = content;
                CPluginHandler::CreateXProperty(component, c_PositionProperty, content);
            }
        }
        else if (name == "note")
        {
            if (!content.empty())
                AddText(component, ICAL_DESCRIPTION_PROPERTY, content);
        }
        else if (name == "status")
        {
            // A completion read before or after it stays a completion.
            if ((content == "2" || content == "3") && !completed)
                icalcomponent_set_status(component, ICAL_STATUS_INPROCESS);
            else if (content == "9" && !completed)
                icalcomponent_set_status(component, ICAL_STATUS_CANCELLED);
        }
        else if (name == "completed")
        {
            if (!content.empty() && content != "0")
            {
                icaltimetype when = ParseTime(content, false, handler);
                // A moment like "modified", so it gets the UTC zone again. The flag set below
                // keeps a later "status" element from undoing the completion; an earlier one is
                // simply overwritten.
                when.zone = icaltimezone_get_utc_timezone();
                icalcomponent_add_property(component, icalproperty_new_completed(when));
                icalcomponent_set_status(component, ICAL_STATUS_COMPLETED);
                completed = true;
            }
        }
        else if (name == "priority")
        {
            // 0, 1 and 2 or 3 become 9, 5 and 1, as iCalendar counts 1 as the highest. Any other
            // value stays 0, which is iCalendar's undefined priority.
            int priority = 0;
            if (content == "0")
                priority = 9;
            else if (content == "1")
                priority = 5;
            else if (content == "2" || content == "3")
                priority = 1;
            icalcomponent_add_property(component, icalproperty_new_priority(priority));
        }
        else if (name == "remind")
        {
            // Minutes. A text that does not begin with a number makes LeadingNumber return -1,
            // which is raised to 0 so that the reminder is not lost.
            if (!content.empty() && content != "0")
                reminder = std::max(0L, LeadingNumber(content));
        }
        else if (name == "meta")
        {
            if (content.empty())
                continue;
            // ToToodledoTask joins the pieces with "|"; a text that contains ";" is split there
            // instead. Pieces that are not exactly one name and one value are skipped.
            for (const wxString& piece : wxSplit(content, content.Contains(";") ? ';' : '|', 0))
            {
                const wxArrayString parts = wxSplit(piece, '=', 0);
                if (parts.size() != 2)
                    continue;
                if (parts[0] == "ACK")
                    CPluginHandler::CreateXProperty(component, c_AckProperty, parts[1]);
                else if (parts[0] == "POS")
                    CPluginHandler::CreateXProperty(component, c_PositionProperty, parts[1]);
            }
        }
        else if (name == "repeat")
        {
            if (!content.empty())
                CreateRecurrence(component, content, handler);
        }
        else if (name == "folder")
        {
            // An empty folder id accepts tasks of all folders, and DownloadTasks passes one for
            // the deleted tasks. A task without a folder element is accepted as well.
            if (!folderId.empty() && content != folderId)
                inFolder = false;
        }
    }
    if (!start.empty())
        AddTime(component, ICAL_DTSTART_PROPERTY, ParseTime(start, allDay, handler));
    if (!due.empty())
        AddTime(component, ICAL_DUE_PROPERTY, ParseTime(due, allDay, handler));
    if (reminder >= 0 && !due.empty())
    {
        icalcomponent* alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
        icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_AUDIO));
        // The trigger is in seconds and negative for a time before: 15 minutes give -900.
        struct icaltriggertype trigger = icaltriggertype_from_int(static_cast<int>(-reminder * 60));
        icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
        icalcomponent_add_component(component, alarm);
    }
    // The folder is known only after the whole element was read, so the finished component is
    // thrown away here, together with the alarm it owns.
    if (!inFolder)
    {
        if (handler)
            handler->LogArgs(16, "Ignored the task \"%s\" because it belongs to a different folder.", title);
        icalcomponent_free(component);
        return nullptr;
    }
    if (!hasId)
    {
        if (handler)
            handler->Log(1, "Parsing of the task failed.");
        icalcomponent_free(component);
        return nullptr;
    }
    return component;
}

// ---- A VTODO to the "tasks" text ----------------------------------------------------------------

wxString CToodledoConvert::ToToodledoTask(icalcomponent* component, CPluginHandler* handler, bool& bNewTask,
                                          const wxString& folderId)
{
    wxString fields;
    // The UID alone decides between adding and editing: without a service id, no "id" field is
    // written and bNewTask tells UploadTask to use the add call.
    const wxString id = TaskId(CPluginHandler::GetGuid(component));
    bNewTask = id.empty();
    if (!bNewTask)
        fields += CreateField("id", id);
    // The cut comes before the encoding, so the 256 characters are those of the title itself and
    // no encoded character is split.
    fields += CreateField("title", CToodledoAPI::EncodeString(Text(component, ICAL_SUMMARY_PROPERTY).Left(256)));

    wxString tags;
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_CATEGORIES_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_CATEGORIES_PROPERTY))
    {
        const wxString tag = Utf8(icalproperty_get_categories(p));
        if (!tag.empty())
            tags += (tags.empty() ? "" : ",") + tag;
    }
    wxString encodedTags;
    // The joined list is cut to 64 characters, commas included, then split again so that each tag
    // is encoded alone and the commas between them stay plain separators.
    for (const wxString& tag : wxSplit(tags.Left(64), ',', 0))
        encodedTags += (encodedTags.empty() ? "" : ",") + CToodledoAPI::EncodeString(tag);
    fields += CreateField("tag", encodedTags);
    fields += CreateField("duedatemod", "0");

    const icaltimetype due = TimeOf(component, ICAL_DUE_PROPERTY);
    if (IsTimeSet(due))
    {
        fields += CreateField("duedate", FormatTime(due, handler));
        // Date and time fields carry the same value. An all-day task sends the date alone, which
        // is what makes ToIcalComponent read it back as a day.
        if (!due.is_date)
            fields += CreateField("duetime", FormatTime(due, handler));
    }
    const icaltimetype start = TimeOf(component, ICAL_DTSTART_PROPERTY);
    if (IsTimeSet(start))
    {
        fields += CreateField("startdate", FormatTime(start, handler));
        if (!start.is_date)
            fields += CreateField("starttime", FormatTime(start, handler));
    }
    fields += CreateField("note", CToodledoAPI::EncodeString(Text(component, ICAL_DESCRIPTION_PROPERTY).Left(32000)));

    if (icalcomponent* alarm = icalcomponent_get_first_component(component, ICAL_VALARM_COMPONENT))
    {
        if (icalproperty* trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY))
        {
            const struct icaltriggertype value = icalproperty_get_trigger(trigger);
            // A trigger set to a fixed moment has no duration and counts as 0 seconds. Otherwise
            // -900 seconds become 15 minutes, and parts of a minute are dropped: -90 gives 1.
            const int seconds = icaltime_is_null_time(value.time) ? icaldurationtype_as_int(value.duration) : 0;
            fields += CreateField("remind", wxString::Format("%i", seconds / -60));
        }
    }
    else
        fields += CreateField("remind", "0");

    // A parent that the service does not know yet has no id, and the field is left out.
    const wxString parent = TaskId(Text(component, ICAL_RELATEDTO_PROPERTY));
    if (!parent.empty())
        fields += CreateField("parent", parent);

    const wxString ack = CPluginHandler::GetXProperty(component, c_AckProperty);
    const wxString position = CPluginHandler::GetXProperty(component, c_PositionProperty);
    wxString meta;
    // With both values the text is "ACK=...|POS=...". The separator is written just when both are
    // there, so a single value stands alone.
    if (!ack.empty())
        meta = "ACK=" + CToodledoAPI::EncodeString(ack);
    if (!ack.empty() && !position.empty())
        meta += "|";
    if (!position.empty())
        meta += "POS=" + CToodledoAPI::EncodeString(position);
    if (!meta.empty())
        fields += CreateField("meta", meta);

    const icalproperty_status status = icalcomponent_get_status(component);
    const bool isCompleted = status == ICAL_STATUS_COMPLETED;
    // A completed task goes out as "2", like one in process; the completion itself is told by the
    // "completed" field below.
    fields += CreateField("status", isCompleted || status == ICAL_STATUS_INPROCESS ? "2"
                                    : status == ICAL_STATUS_CANCELLED              ? "9"
                                                                                   : "0");
    if (isCompleted)
    {
        const icaltimetype when = TimeOf(component, ICAL_COMPLETED_PROPERTY);
        // A completion is a true moment, so it goes through MomentText and not through FormatTime,
        // which would shift it to local wall-clock time.
        if (IsTimeSet(when))
            fields += CreateField("completed", MomentText(when));
    }
    if (icalproperty* priority = icalcomponent_get_first_property(component, ICAL_PRIORITY_PROPERTY))
    {
        const int value = icalproperty_get_priority(priority);
        // The reverse of the reading: 0 goes as -1, 5 as 1, 6 and above as 0, and 1 to 4 as 2.
        fields += CreateField("priority", value == 0 ? "-1" : value == 5 ? "1" : value > 5 ? "0" : "2");
    }
    if (!folderId.empty())
        fields += CreateField("folder", folderId);
    const wxString repeat = ConvertRecurrencyToRepeat(component);
    if (!repeat.empty())
    {
        fields += CreateField("repeat", CToodledoAPI::EncodeString(repeat));
        fields += CreateField("repeatfrom", "0");
    }
    // Removes the encoded comma, three characters, that CreateField left after the last field.
    // There is always one to remove, because the title is written even when it is empty.
    return "[{" + fields.Left(fields.length() - 3) + "}]";
}

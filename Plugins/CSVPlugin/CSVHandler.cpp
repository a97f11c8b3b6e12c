/*
 * Turns the rows of a comma-separated file into iCalendar events and tasks, and writes such items
 * back as rows, with CCSVFile doing the reading and writing of the text. On import the whole file
 * is first searched for a start date that shows the order of day and month; m_ReverseDate carries
 * that finding to ParseDateTime, so it has to be settled before the first item is made. On export
 * the first item decides between the event and the task columns, and a recurring item is unrolled
 * into one row per occurrence. The bounds taken over by SetSettings limit the rows through
 * CheckRange, and CreateRow must fill its cells in the order in which Export lists the column
 * names.
 */
#include "Plugins/CSVPlugin/CSVHandler.h"

#include <langinfo.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include <wx/intl.h>

#include "Application/Model/TimeConverter.h"
#include "Application/Model/Util.h"
#include "Plugins/CSVPlugin/CSVFile.h"
#include "Plugins/Common/API.h"
#include "Plugins/Common/PluginHandler.h"

namespace
{
// A series without an end to the export range is expanded this far at most.
const int c_MaxOccurrences = 20000;

// Lets a unique_ptr own the libical iterator, so that it is freed on each way out of the loop in
// CreateItemRows, the early breaks included.
struct IcalRecurDeleter
{
    void operator()(icalrecur_iterator* iterator) const { icalrecur_iterator_free(iterator); }
};

// Runs of decimal digits in a text.
struct DigitRun
{
    size_t begin = 0;
    // Counts leading zeros too, which the value cannot show. ParseDateTime takes a first number of
    // exactly four digits for a year.
    size_t length = 0;
    long value = -1;   // -1 when the run is too long to be a date or time field
};

// Whatever is not an ASCII digit only separates runs, signs included. "2024-03-05" gives runs at
// 0, 5 and 8 with the values 2024, 3 and 5.
std::vector<DigitRun> FindDigitRuns(const wxString& text)
{
    std::vector<DigitRun> runs;
    const size_t n = text.length();
    for (size_t i = 0; i < n;)
    {
        if (text[i] < '0' || text[i] > '9')
        {
            ++i;
            continue;
        }
        DigitRun run;
        run.begin = i;
        long value = 0;
        while (i < n && text[i] >= '0' && text[i] <= '9')
        {
            // Up to 99999999 one more digit still fits a 32-bit long (999999999 at most); the
            // digit after that turns the value into -1. From then on it stays -1, but the loop
            // goes on so that the run keeps its full length.
            if (value >= 0)
                value = (value > 99999999) ? -1 : value * 10 + (text[i] - '0');
            ++i;
        }
        run.length = i - run.begin;
        run.value = value;
        runs.push_back(run);
    }
    return runs;
}

// The first place where `count` runs of digits follow one another with exactly one other
// character between two of them; its index into runs, or -1.
int FindNumberGroup(const std::vector<DigitRun>& runs, size_t count)
{
    // Written as a sum because the sizes are unsigned: runs.size() - count would wrap round to a
    // huge number when there are fewer runs than asked for.
    for (size_t first = 0; first + count <= runs.size(); ++first)
    {
        bool joined = true;
        // In "5, 2024-03-05" the 5 ends two characters before 2024, so the group of three starts
        // at index 1. The character between two runs may be anything, which admits "/", "." and
        // "-" alike.
        for (size_t k = first + 1; k < first + count && joined; ++k)
            joined = runs[k].begin == runs[k - 1].begin + runs[k - 1].length + 1;
        if (joined)
            return static_cast<int>(first);
    }
    return -1;
}

// A column that is absent reads as empty and so counts as false, as does any other word.
bool IsTrue(const wxString& text)
{
    return text.CmpNoCase("True") == 0;
}

// An empty cell adds no property at all, rather than one with an empty value. The component owns
// the property once it is added.
void AddText(icalcomponent* component, icalproperty* (*make)(const char*), const wxString& text)
{
    if (!text.empty())
        icalcomponent_add_property(component, make(text.utf8_str()));
}

// The gate before a time is calculated with or written. Times that fail it become a 0 day key or
// an empty cell further down.
bool IsUsable(const icaltimetype& time)
{
    return !icaltime_is_null_time(time) && icaltime_is_valid_time(time);
}

// The value in the zone it is written in: its own, else the item's (a floating value stays).
icaltimetype InZone(icaltimetype value, icaltimezone* zone)
{
    // A plain date gets no zone: it names a day, not an instant, and a conversion could move it to
    // the day before or after.
    if (!value.is_date && !value.zone && zone)
        value.zone = zone;
    return value;
}

// A toolkit date-time through the C library, so every conversion the locale has works.
wxString FormatLocal(const wxDateTime& moment, const wxString& format)
{
    const wxDateTime::Tm parts = moment.GetTm();
    struct tm tm = {};
    // struct tm counts years from 1900 (2024 is 124) and days of the year from 0, while the
    // toolkit counts days from 1. Months start at 0 on both sides and are copied as they are.
    tm.tm_year = parts.year - 1900;
    tm.tm_mon = parts.mon;
    tm.tm_mday = parts.mday;
    tm.tm_hour = parts.hour;
    tm.tm_min = parts.min;
    tm.tm_sec = parts.sec;
    tm.tm_wday = moment.GetWeekDay();
    tm.tm_yday = moment.GetDayOfYear() - 1;
    tm.tm_isdst = -1;
    char buffer[256];
    // strftime returns 0 when the text does not fit, and the buffer's content is then undefined.
    // Passing the length on gives an empty string in that case.
    const size_t length = std::strftime(buffer, sizeof(buffer), format.mb_str(), &tm);
    return wxString(buffer, wxConvLibc, length);
}

// Year, month and day as one number, 5 March 2024 as 20240305, so that comparing two keys compares
// two days.
int DateKey(int year, int month, int day)
{
    return year * 10000 + month * 100 + day;
}

// 0 stands for "no date". It is smaller than the key of any real day, so callers have to test for
// it before they compare.
int DateKey(const wxDateTime& date)
{
    return date.IsValid() ? DateKey(date.GetYear(), date.GetMonth() + 1, date.GetDay()) : 0;
}

// 5, and also 0 (undefined in iCalendar), come out as "Normal". The words are coarser than the
// numbers: a 3 is written as "High", which CreateItem reads back as 1.
wxString PriorityText(int priority)
{
    if (priority >= 1 && priority <= 4)
        return "High";
    if (priority >= 6)
        return "Low";
    return "Normal";
}

// The words have to match c_Statuses in CreateItem, or an exported status is not recognised on
// import. An item without a status is written as "None", which adds no property when it is read.
wxString StatusText(icalproperty_status status)
{
    switch (status)
    {
    case ICAL_STATUS_COMPLETED: return "Completed";
    case ICAL_STATUS_NEEDSACTION: return "Not Started";
    case ICAL_STATUS_CANCELLED: return "Canceled";
    case ICAL_STATUS_INPROCESS: return "In Progress";
    default: return "None";
    }
}
}   // namespace

CCSVFormatHandler::CCSVFormatHandler(wxConfigBase* config, const wxString& name, const wxString& plugin)
    : CCalendarHandler(config, name, plugin)
{
    // The handler owns these two objects and frees them in its destructor; the last entry is null
    // and marks the end of the array.
    m_Settings[CSV_SETTINGS_START_DATE] = new CalendarHandlerSetting;
    m_Settings[CSV_SETTINGS_END_DATE] = new CalendarHandlerSetting;
    m_Settings[CSV_SETTINGS_LAST] = nullptr;
}

CCalendarHandler* CCSVFormatHandler::Create(wxConfigBase* config, const wxString& name, const wxString& plugin)
{
    return new CCSVFormatHandler(config, name, plugin);
}

CCSVFormatHandler::~CCSVFormatHandler()
{
    delete m_Settings[CSV_SETTINGS_START_DATE];
    delete m_Settings[CSV_SETTINGS_END_DATE];
}

void CCSVFormatHandler::Log(int level, const wxString& text) const
{
    const wxString line = m_Name + ": " + text;
    Toskavelin_Log(level, line.wc_str());
}

bool CCSVFormatHandler::CanImport(const wxString& file)
{
    return file.length() >= 3 && file.Right(3).CmpNoCase("csv") == 0;
}

wxString CCSVFormatHandler::GetImportString()
{
    return wxGetTranslation("Comma Separated Values (*.csv)|*.csv");
}

wxString CCSVFormatHandler::GetExportString()
{
    return wxGetTranslation("Comma Separated Values (*.csv)|*.csv");
}

// Hands out the handler's own array, not a copy, so the values stay readable in m_Settings for
// SetSettings. Names and types are set again on each call, while strData is left alone.
CalendarHandlerSetting** CCSVFormatHandler::GetSettings(bool)
{
    m_Settings[CSV_SETTINGS_START_DATE]->name = "Start date";
    m_Settings[CSV_SETTINGS_START_DATE]->type = SETTING_TYPE_DATE;
    m_Settings[CSV_SETTINGS_END_DATE]->name = "End date";
    m_Settings[CSV_SETTINGS_END_DATE]->type = SETTING_TYPE_DATE;
    return m_Settings;
}

void CCSVFormatHandler::SetSettings(CalendarHandlerSetting** rows)
{
    if (!rows)
        return;
    // Takes a bound over only when the whole text is a date such as 2024-03-05: the end iterator
    // must have reached the end, so "2024-03-05x" is refused. Text that fails leaves the bound as
    // it was.
    auto read = [](const CalendarHandlerSetting* row, wxDateTime& bound) {
        if (!row)
            return;
        wxDateTime date;
        wxString::const_iterator end;
        if (date.ParseFormat(row->strData, "%Y-%m-%d", &end) && end == row->strData.end())
            bound = date.ResetTime();
    };
    read(m_Settings[CSV_SETTINGS_START_DATE], m_StartDate);
    read(m_Settings[CSV_SETTINGS_END_DATE], m_EndDate);
}

// ---- Import ---------------------------------------------------------------------------------

REVERSE CCSVFormatHandler::ShouldMonthAndDateBeReversed(const wxString& text)
{
    const std::vector<DigitRun> runs = FindDigitRuns(text);
    const int first = FindNumberGroup(runs, 3);
    if (first < 0)
        return REVERSE_DUNNO;
    const long a = runs[first].value, b = runs[first + 1].value;
    // A number above 12 cannot be a month, so its place tells the order: "25/12/2024" has the day
    // first, "12/25/2024" the month, and "03/04/2024" proves nothing. A leading year such as 2024
    // also ends here, as not reversed.
    if (a < 0 || a > 12)
        return REVERSE_NO;
    if (b < 0 || b > 12)
        return REVERSE_YES;
    return REVERSE_DUNNO;
}

// The result has three forms: a null time when the date cannot be read, a plain date when no time
// is given, and otherwise a floating date-time. A time that cannot be read costs only the time:
// the result is then midnight of that day, with a line in the log.
icaltimetype CCSVFormatHandler::ParseDateTime(const wxString& date, const wxString& time) const
{
    const std::vector<DigitRun> runs = FindDigitRuns(date);
    const int first = FindNumberGroup(runs, 3);
    if (first < 0)
    {
        LogArgs(2, "Unknown date value: %s", date);
        return icaltime_null_time();
    }
    const long a = runs[first].value, b = runs[first + 1].value, c = runs[first + 2].value;
    const bool yearFirst = runs[first].length == 4;
    bool monthFirst = m_ReverseDate == REVERSE_YES;
    if (m_ReverseDate == REVERSE_DUNNO)
    {
        // Without proof from the file the separator decides: "03/04/2024" is read as 4 March,
        // "03.04.2024" as 3 April.
        const size_t after = runs[first].begin + runs[first].length;
        monthFirst = after < date.length() && date[after] == '/';
    }
    long year, month, day;
    if (!monthFirst)
    {
        year = yearFirst ? a : c;
        month = b;
        day = yearFirst ? c : a;
    }
    else
    {
        year = yearFirst ? a : c;
        month = yearFirst ? c : a;
        day = b;
    }
    // Two-digit years all fall into this century, 24 as 2024 and 85 as 2085. For this reason
    // GetDateFormat makes the export write four digits.
    if (year >= 0 && year < 100)
        year += 2000;
    icaltimetype value = icaltime_null_date();
    value.year = static_cast<int>(std::clamp(year, -1L, 99999L));
    value.month = static_cast<int>(month);
    value.day = static_cast<int>(day);
    // A date that does not exist (or lies beyond libical's years) would be stored as broken
    // iCalendar data.
    if (year < 1 || month < 1 || month > 12 || day < 1 || !icaltime_is_valid_time(value) ||
        day > icaltime_days_in_month(value.month, value.year))
    {
        // 30 February 2024 ends here, since that month has 29 days. The tests run from left to
        // right, so the month is known to lie in 1 to 12 before its length is looked up.
        LogArgs(2, "Unknown date value: %s", date);
        return icaltime_null_time();
    }
    // CreateItem relies on this form for all-day events: it passes an empty time to get a value
    // that is a date only.
    if (time.empty())
        return value;

    value.is_date = 0;
    value.hour = value.minute = value.second = 0;
    // Hours and minutes, optional seconds, an optional AM or PM: "10:30", "1:30:00 PM".
    const std::vector<DigitRun> parts = FindDigitRuns(time);
    const int group = FindNumberGroup(parts, 2);
    bool read = false;
    if (group >= 0)
    {
        long hour = parts[group].value, minute = parts[group + 1].value, second = 0;
        size_t end = parts[group + 1].begin + parts[group + 1].length;
        // The shortened list begins with the minutes, so a result of 0 means that another number
        // directly follows them: the seconds. "1:30:00 PM" leaves 30 and 00, which are joined;
        // "10:30" leaves only 30, which is no group.
        if (FindNumberGroup(std::vector<DigitRun>(parts.begin() + group + 1, parts.end()), 2) == 0)
        {
            second = parts[group + 2].value;
            end = parts[group + 2].begin + parts[group + 2].length;
        }
        // What follows the last number used, with dots removed so that "p.m." counts like "PM".
        wxString marker = time.Mid(end).Strip(wxString::both).Lower();
        marker.Replace(".", "");
        const bool am = marker.StartsWith("am"), pm = marker.StartsWith("pm");
        // The remainder handles 12 o'clock: 12 AM becomes 0, 12 PM becomes 12 and 1 PM becomes 13.
        // An hour that does not fit a twelve-hour clock is set to -1, so the range check below
        // rejects the time.
        if ((am || pm) && hour >= 1 && hour <= 12)
            hour = (hour % 12) + (pm ? 12 : 0);
        else if (am || pm)
            hour = -1;
        if (hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59)
        {
            value.hour = static_cast<int>(hour);
            value.minute = static_cast<int>(minute);
            value.second = static_cast<int>(second);
            read = true;
        }
    }
    if (!read)
        LogArgs(2, "Unknown time value: %s", time);
    return value;
}

bool CCSVFormatHandler::ParsePercent(const wxString& text, int& percent)
{
    // Either "." or "," as the decimal mark, whatever the locale; "25%" is already a percentage.
    const wxString trimmed = wxString(text).Strip(wxString::both);
    // A bare number is a fraction, as CreateRow writes it: "0.25" gives 25 and "1" gives 100,
    // while "25 %" is taken as it stands and also gives 25. The result always lies in 0 to 100.
    size_t i = 0;
    const bool negative = i < trimmed.length() && trimmed[i] == '-';
    if (i < trimmed.length() && (trimmed[i] == '-' || trimmed[i] == '+'))
        ++i;
    double value = 0;
    bool digits = false;
    // The cap keeps the value finite however many digits the cell holds; anything that large ends
    // as 100 anyway.
    for (; i < trimmed.length() && trimmed[i] >= '0' && trimmed[i] <= '9'; ++i, digits = true)
        value = std::min(value * 10 + (trimmed[i] - '0'), 1e9);
    if (i < trimmed.length() && (trimmed[i] == '.' || trimmed[i] == ','))
    {
        double scale = 0.1;
        for (++i; i < trimmed.length() && trimmed[i] >= '0' && trimmed[i] <= '9'; ++i, scale /= 10, digits = true)
            value += (trimmed[i] - '0') * scale;
    }
    // percent is not touched here, so the caller has to choose its own value for text without a
    // number.
    if (!digits)
        return false;
    const bool alreadyPercent = trimmed.Mid(i).Strip(wxString::leading).StartsWith("%");
    // A tiny epsilon so that 0.29 (0.28999...) gives 29, as the text says.
    double scaled = (negative ? -value : value) * (alreadyPercent ? 1 : 100);
    // The conversion to int cuts off the fraction, so the nudge goes away from zero on either
    // side.
    scaled += scaled >= 0 ? 1e-9 : -1e-9;
    // Clamped before the conversion: a long run of digits is beyond any int.
    percent = static_cast<int>(std::clamp(scaled, 0.0, 100.0));
    return true;
}

// All checks that can fail come before the first item is made, so a false result leaves components
// as it was. New items are appended to what the array already holds, and the handler keeps no
// pointer to them.
bool CCSVFormatHandler::Import(CIcalComponentArray& components, const wxString& file)
{
    CCSVFile csv(file);
    switch (csv.Read())
    {
    case CSV_READ_OK:
        break;
    case CSV_READ_CANNOT_OPEN:
        LogArgs(2, "Unable to open file: %s", file);
        return false;
    case CSV_READ_TOO_LARGE:
        LogArgs(2, "The file %s is larger than %i MB and is not imported.", file,
                static_cast<int>(CCSVFile::c_MaxFileBytes / (1024 * 1024)));
        return false;
    case CSV_READ_TOO_MANY_COLUMNS:
        LogArgs(2, "The file %s has more than %i columns and is not imported.", file,
                static_cast<int>(CCSVFile::c_MaxColumns));
        return false;
    }
    unsigned int line = 0;
    if (!csv.IsValid(line))
    {
        LogArgs(2, "Error in line: %i", static_cast<int>(line));
        return false;
    }
    if (!csv.HasField("Subject") || !csv.HasField("Start Date"))
    {
        Log(2, "The file's header doesn't contain known fields.");
        return false;
    }
    // A single date such as "03/04/2024" is ambiguous, but a "25/04/2024" further down settles the
    // order for the whole file. This needs a pass of its own, since rows above the telling one
    // would otherwise be read before the order is known. Only the start dates are consulted, and
    // the first that tells anything wins.
    for (size_t row = 0; row < csv.GetRowCount(); ++row)
    {
        const wxString start = csv.GetItem(row, "Start Date");
        if (start.empty())
            continue;
        const REVERSE decision = ShouldMonthAndDateBeReversed(start);
        if (decision != REVERSE_DUNNO)
        {
            m_ReverseDate = decision;
            break;
        }
    }
    for (size_t row = 0; row < csv.GetRowCount(); ++row)
    {
        // A blank line (or the empty record after a lone header) holds no item.
        if (csv.IsRowEmpty(row))
        {
            LogArgs(16, "Line %i is empty; no item is made of it.", static_cast<int>(row + 2));
            continue;
        }
        components.push_back(CreateItem(csv, row));
    }
    return true;
}

// A filled "End Date" is what makes a row an event; without one it becomes a task. A date that
// cannot be read only costs its property, so a component is returned for any row, and the caller
// owns it.
icalcomponent* CCSVFormatHandler::CreateItem(const CCSVFile& file, size_t row) const
{
    // A column the file lacks reads as empty, so the code below handles absent columns and empty
    // cells in the same way.
    auto item = [&](const char* name) { return file.GetItem(row, name); };
    const bool event = !item("End Date").empty();
    icalcomponent* component = icalcomponent_new(event ? ICAL_VEVENT_COMPONENT : ICAL_VTODO_COMPONENT);

    // The identifier is not taken from the file, so importing the same file twice makes a second
    // set of items.
    wxString uid;
    Toskavelin_CreateGUID(uid);
    AddText(component, icalproperty_new_uid, uid);
    AddText(component, icalproperty_new_summary, item("Subject"));
    AddText(component, icalproperty_new_description, item("Description"));
    AddText(component, icalproperty_new_location, item("Location"));
    AddText(component, icalproperty_new_url, item("Url"));

    const bool allDay = IsTrue(item("All day event"));
    // The moment the reminder is measured from: the start, or for a task its due date if that can
    // be read. CreateRow measures from the due date of a task as well, so both directions have to
    // change together.
    icaltimetype alarmBase = icaltime_null_time();
    const wxString startDate = item("Start Date");
    if (!startDate.empty())
    {
        alarmBase = ParseDateTime(startDate, event && allDay ? wxString() : item("Start Time"));
        if (!icaltime_is_null_time(alarmBase))
            icalcomponent_add_property(component, icalproperty_new_dtstart(alarmBase));
    }
    if (!event)
    {
        const wxString dueDate = item("Due Date");
        if (!dueDate.empty())
        {
            const icaltimetype due = ParseDateTime(dueDate, item("Due Time"));
            if (!icaltime_is_null_time(due))
            {
                icalcomponent_add_property(component, icalproperty_new_due(due));
                alarmBase = due;
            }
        }
    }
    else
    {
        const icaltimetype end = ParseDateTime(item("End Date"), allDay ? wxString() : item("End Time"));
        if (!icaltime_is_null_time(end))
            icalcomponent_add_property(component, icalproperty_new_dtend(end));
    }

    const wxArrayString categories = CUtil::ParseStrings(item("Categories") + ";", ";", false);
    // Each name becomes a property of its own; CreateRow gathers them again into one cell with ";"
    // between them.
    for (const wxString& category : categories)
        AddText(component, icalproperty_new_categories, category);

    if (!event)
    {
        const wxString completed = item("Date Completed");
        if (!completed.empty())
        {
            const icaltimetype date = ParseDateTime(completed, wxString());
            if (!icaltime_is_null_time(date))
                icalcomponent_add_property(component, icalproperty_new_completed(date));
        }
        const wxString complete = item("% Complete");
        int percent = 0;
        if (!complete.empty())
            icalcomponent_add_property(component,
                                       icalproperty_new_percentcomplete(ParsePercent(complete, percent) ? percent : 0));

        const wxString status = item("Status");
        if (!status.empty())
        {
            static const struct
            {
                const char* text;
                icalproperty_status status;
            } c_Statuses[] = {{"Canceled", ICAL_STATUS_CANCELLED},
                              {"In Progress", ICAL_STATUS_INPROCESS},
                              {"Completed", ICAL_STATUS_COMPLETED},
                              {"Not Started", ICAL_STATUS_NEEDSACTION},
                              {"None", ICAL_STATUS_NONE}};
            bool known = false;
            for (const auto& entry : c_Statuses)
            {
                if (status.CmpNoCase(entry.text) != 0)
                    continue;
                known = true;
                // "None" is a known word, so nothing is logged for it, but it stands for the
                // absence of a status and adds no property.
                if (entry.status != ICAL_STATUS_NONE)
                    icalcomponent_add_property(component, icalproperty_new_status(entry.status));
            }
            if (!known)
                LogArgs(2, "Unknown status: %s", status);
        }
        const wxString priority = item("Priority");
        if (!priority.empty())
        {
            // 0 marks a word that was not recognised. The three values fall into the ranges of
            // PriorityText, so each word survives an import followed by an export.
            int value = 0;
            if (priority.CmpNoCase("Low") == 0)
                value = 9;
            else if (priority.CmpNoCase("High") == 0)
                value = 1;
            else if (priority.CmpNoCase("Normal") == 0)
                value = 5;
            if (value)
                icalcomponent_add_property(component, icalproperty_new_priority(value));
            else
                LogArgs(2, "Unknown priority: %s", priority);
        }
    }
    if (IsTrue(item("Private")))
        icalcomponent_add_property(component, icalproperty_new_class(ICAL_CLASS_PRIVATE));

    if (IsTrue(item("Reminder on/off")))
    {
        const icaltimetype reminder = ParseDateTime(item("Reminder Date"), item("Reminder Time"));
        // Without two usable moments there is no offset to store, and the item is then kept
        // without its alarm.
        if (IsUsable(reminder) && IsUsable(alarmBase))
        {
            // Both are floating (or dates), so the difference of their clocks is the offset.
            const long long offset = static_cast<long long>(icaltime_as_timet(reminder)) -
                                     static_cast<long long>(icaltime_as_timet(alarmBase));
            // The offset is in seconds and negative before the base: a reminder at 09:45 for a
            // start at 10:00 gives -900. A plain date counts as midnight, so 18:00 on the day
            // before an all-day event gives -21600.
            icalcomponent* alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
            icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_AUDIO));
            // Leaves the trigger's absolute time null, which marks it as relative; CreateRow makes
            // the same distinction when it exports. The clamp below keeps the offset within an
            // int, as dates in a file may lie centuries apart.
            icaltriggertype trigger = icaltriggertype_from_int(0);
            trigger.duration = icaldurationtype_from_int(static_cast<int>(std::clamp(offset, -2000000000LL, 2000000000LL)));
            icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
            icalcomponent_add_component(component, alarm);
        }
    }
    return component;
}

// ---- Export ---------------------------------------------------------------------------------

wxString CCSVFormatHandler::GetDateFormat()
{
    // Two-digit years would come back a century off (1985 as 2085).
    wxString format = wxString(nl_langinfo(D_FMT), wxConvLibc);
    if (format.empty())
        format = "%m/%d/%Y";
    // "%D" prints a two-digit year but contains no "%y" for the next replacement to find, so it
    // has to be spelled out.
    format.Replace("%D", "%m/%d/%Y");
    format.Replace("%y", "%Y");
    return format;
}

wxString CCSVFormatHandler::GetTimeFormat()
{
    // The locale's format may use a twelve-hour clock; ParseDateTime reads the AM or PM that
    // follows such a time.
    const wxString format = wxString(nl_langinfo(T_FMT), wxConvLibc);
    return format.empty() ? wxString("%H:%M:%S") : format;
}

// Writes only what it can work out: nothing for an unusable value, and no time for a plain date.
// The caller must therefore pass empty strings, or text from an earlier call would remain in the
// row.
void CCSVFormatHandler::ConvertDateTime(icaltimetype value, icaltimezone* zone, wxString& date, wxString& time)
{
    if (!IsUsable(value))
        return;
    if (value.is_date)
    {
        // A date is written as it stands, without a conversion between zones. The toolkit counts
        // months from 0, libical from 1.
        date = FormatLocal(wxDateTime(value.day, static_cast<wxDateTime::Month>(value.month - 1), value.year),
                           GetDateFormat());
        return;
    }
    // The instant of this very value in local time: no offset worked out once for a series.
    const wxDateTime local = CTimeConverter::DateTimeFromIcalTime(InZone(value, zone), nullptr);
    if (!local.IsValid())
        return;
    date = FormatLocal(local, GetDateFormat());
    time = FormatLocal(local, GetTimeFormat());
}

// The day on which the value falls in local time, by the same conversion as ConvertDateTime, so
// the range check agrees with the date in the row. 23:30 UTC on 5 March gives the key of 6 March
// where local time is an hour ahead.
int CCSVFormatHandler::LocalDateKey(icaltimetype value, icaltimezone* zone)
{
    if (!IsUsable(value))
        return 0;
    if (value.is_date)
        return DateKey(value.year, value.month, value.day);
    return DateKey(CTimeConverter::DateTimeFromIcalTime(InZone(value, zone), nullptr));
}

// An item passes when at least one of its days lies in the range, both bounds included. With a
// range of 10 to 20 March, a timed event from 8 to 10 March is kept; an all-day event from 8 March
// with a DTEND of 10 March ends on the 9th and is left out.
bool CCSVFormatHandler::CheckRange(icaltimetype start, icaltimetype end, icaltimezone* zone) const
{
    int startKey = LocalDateKey(start, zone);
    int endKey = LocalDateKey(end, zone);
    // An all-day item ends before the day its DTEND names.
    if (IsUsable(end) && end.is_date && startKey && endKey > startKey)
    {
        icaltimetype last = end;
        // libical carries the step over month ends, which subtracting 1 from the key could not do:
        // 1 March 2024 becomes 29 February.
        icaltime_adjust(&last, -1, 0, 0, 0);
        endKey = DateKey(last.year, last.month, last.day);
    }
    // A missing side takes the day of the other. When both are missing the keys stay 0, neither
    // test below applies, and the item is exported whatever the range.
    if (!startKey)
        startKey = endKey;
    if (!endKey)
        endKey = startKey;
    if (m_EndDate.IsValid() && startKey && startKey > DateKey(m_EndDate))
        return false;
    if (m_StartDate.IsValid() && endKey && endKey < DateKey(m_StartDate))
        return false;
    return true;
}

bool CCSVFormatHandler::Export(const CIcalComponentArray& components, const wxString& file)
{
    if (components.empty())
    {
        Log(2, "Nothing to export");
        return false;
    }
    // One file has one set of columns, so the first item decides for all of them; a null first
    // entry counts as an event.
    const bool bTask = components.front() && icalcomponent_isa(components.front()) == ICAL_VTODO_COMPONENT;
    wxArrayString header;
    // The order of the names here is a contract with CreateRow, which adds its cells by position.
    // A column added or moved in one place has to be added or moved in the other.
    for (const char* name : {"Subject", "Location", "Url", "Start Date", "Start Time"})
        header.Add(name);
    if (bTask)
        for (const char* name : {"Due Date", "Due Time", "Date Completed", "% Complete", "Status", "Priority"})
            header.Add(name);
    else
        for (const char* name : {"End Date", "End Time", "All day event"})
            header.Add(name);
    for (const char* name : {"Categories", "Description", "Private", "Reminder on/off", "Reminder Date", "Reminder Time"})
        header.Add(name);

    CCSVFile csv(file);
    csv.SetHeader(header);
    for (icalcomponent* component : components)
        CreateItemRows(csv, component, bTask);
    return csv.Write();
}

void CCSVFormatHandler::CreateItemRows(CCSVFile& file, icalcomponent* component, bool bTask)
{
    if (!component)
        return;
    icaltimezone* zone = Toskavelin_CheckForTimeZone(component);
    icaltimetype start = icalcomponent_get_dtstart(component);
    icaltimetype end = bTask ? icalcomponent_get_due(component) : icalcomponent_get_dtend(component);
    // An event without a usable end is treated as ending when it starts, so its end cells repeat
    // the start.
    if (!bTask && !IsUsable(end))
        end = start;

    icalproperty* ruleProperty = icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY);
    if (!ruleProperty)
    {
        if (CheckRange(start, end, zone))
            file.AddRow(CreateRow(component, bTask, start, end));
        return;
    }

    // The rule is run over one end of the item, the base, and the other end follows at a fixed
    // distance. An event with a usable start repeats from it, a task from its due date. In the
    // second case the distance is negative: due on 5 March and started on 3 March gives minus two
    // days, added to each occurrence to find its start.
    const bool startValid = IsUsable(start), endValid = IsUsable(end);
    bool fromStart;
    icaldurationtype duration = icaldurationtype_null_duration();
    if (!bTask && startValid)
    {
        fromStart = true;
        if (endValid)
            duration = icaltime_subtract(end, start);
    }
    else if (endValid)
    {
        fromStart = false;
        if (startValid)
            duration = icaltime_subtract(start, end);
    }
    else
    {
        Log(2, "The start and end dates are invalid");
        return;
    }
    const icaltimetype base = fromStart ? start : end;

    std::vector<icaltimetype> excluded;
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_EXDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_EXDATE_PROPERTY))
    {
        icaltimetype exdate = icalproperty_get_datetime_with_component(p, component);
        // Compared by date in the zone of the series, where its occurrences fall.
        if (!exdate.is_date && !base.is_date)
        {
            exdate = InZone(exdate, zone);
            // An exclusion written in UTC can name another day than the series does: 23:30 UTC on
            // 5 March is 6 March for a series in a zone one hour ahead, and the 6th is the day to
            // leave out. If either side has no zone, the days are compared as written.
            icaltimezone* seriesZone = const_cast<icaltimezone*>(InZone(base, zone).zone);
            if (exdate.zone && seriesZone)
                exdate = icaltime_convert_to_zone(exdate, seriesZone);
        }
        excluded.push_back(exdate);
    }

    std::unique_ptr<icalrecur_iterator, IcalRecurDeleter> iterator(
        icalrecur_iterator_new(icalproperty_get_rrule(ruleProperty), base));
    if (!iterator)
    {
        Log(2, "The start and end dates are invalid");
        return;
    }
    const int endBound = DateKey(m_EndDate);
    int count = 0;
    // The iterator returns a null time when the rule is used up, which ends the loop.
    for (icaltimetype occurrence = icalrecur_iterator_next(iterator.get()); IsUsable(occurrence);
         occurrence = icalrecur_iterator_next(iterator.get()))
    {
        // The occurrence takes over the zone and the date flag of the base, so that the additions
        // and local conversions below treat it just like the original value.
        occurrence.zone = base.zone;
        occurrence.is_date = base.is_date;
        if (fromStart)
        {
            start = occurrence;
            if (endValid)
                end = icaltime_add(occurrence, duration);
        }
        else
        {
            end = occurrence;
            if (startValid)
                start = icaltime_add(occurrence, duration);
        }
        // The occurrences only grow later: once one starts after the range, the rest do too.
        if (m_EndDate.IsValid() && LocalDateKey(IsUsable(start) ? start : end, zone) > endBound)
            break;
        // Occurrences that are excluded or lie before the range count as well, since the limit
        // bounds the work and not the number of rows. A series of exactly 20000 passes without the
        // message; the next one triggers it.
        if (++count > c_MaxOccurrences)
        {
            LogArgs(2, "The series \"%s\" has more than %i occurrences; the rest is not exported.",
                    CPluginHandler::GetGuid(component), c_MaxOccurrences);
            break;
        }
        const bool isExcluded = std::any_of(excluded.begin(), excluded.end(), [&](const icaltimetype& ex) {
            return ex.year == occurrence.year && ex.month == occurrence.month && ex.day == occurrence.day;
        });
        if (!isExcluded && CheckRange(start, end, zone))
            file.AddRow(CreateRow(component, bTask, start, end));
    }
}

// Start and end are passed in because those of an occurrence differ from the ones stored in the
// component. The other fields come from the component and so repeat in each row of a series.
wxArrayString CCSVFormatHandler::CreateRow(icalcomponent* component, bool bTask, const icaltimetype& start,
                                           const icaltimetype& end)
{
    icaltimezone* zone = Toskavelin_CheckForTimeZone(component);
    wxArrayString row;
    auto text = [](const char* bytes) { return CPluginHandler::ConvertString(bytes); };
    row.Add(text(icalcomponent_get_summary(component)));
    row.Add(text(icalcomponent_get_location(component)));
    icalproperty* url = icalcomponent_get_first_property(component, ICAL_URL_PROPERTY);
    row.Add(url ? text(icalproperty_get_url(url)) : wxString());

    wxString date, time;
    ConvertDateTime(start, zone, date, time);
    row.Add(date);
    row.Add(time);
    // This is the start of the occurrence being written, so a relative reminder moves along with
    // the series.
    icaltimetype alarmBase = start;
    date.clear();
    time.clear();
    ConvertDateTime(end, zone, date, time);
    row.Add(date);
    row.Add(time);
    if (bTask)
    {
        alarmBase = end;
        wxString completed;
        if (icalproperty* p = icalcomponent_get_first_property(component, ICAL_COMPLETED_PROPERTY))
        {
            const wxDateTime when = CTimeConverter::DateTimeFromIcalTime(icalproperty_get_completed(p), nullptr);
            if (when.IsValid())
                completed = FormatLocal(when, GetDateFormat());
        }
        row.Add(completed);
        wxString percent;
        if (icalproperty* p = icalcomponent_get_first_property(component, ICAL_PERCENTCOMPLETE_PROPERTY))
        {
            char buffer[64];
            // 45 is written as "0.450000", a fraction that ParsePercent turns back into 45.
            // snprintf follows the locale's decimal mark, so a comma is changed to a dot to make
            // the file independent of it.
            std::snprintf(buffer, sizeof(buffer), "%f", icalproperty_get_percentcomplete(p) / 100.0);
            percent = buffer;
            percent.Replace(",", ".");
        }
        row.Add(percent);
        row.Add(StatusText(icalcomponent_get_status(component)));
        icalproperty* priority = icalcomponent_get_first_property(component, ICAL_PRIORITY_PROPERTY);
        row.Add(priority ? PriorityText(icalproperty_get_priority(priority)) : wxString());
    }
    else
        row.Add(start.is_date ? "True" : "False");

    wxArrayString categories;
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_CATEGORIES_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_CATEGORIES_PROPERTY))
        categories.Add(text(icalproperty_get_categories(p)));
    row.Add(wxJoin(categories, ';', 0));
    row.Add(text(icalcomponent_get_description(component)));
    icalproperty* classProperty = icalcomponent_get_first_property(component, ICAL_CLASS_PROPERTY);
    row.Add(classProperty && icalproperty_get_class(classProperty) == ICAL_CLASS_PRIVATE ? "True" : "False");

    icalproperty* trigger = nullptr;
    // Only the first alarm and its first trigger are written, as the row has columns for a single
    // reminder.
    if (icalcomponent* alarm = icalcomponent_get_first_component(component, ICAL_VALARM_COMPONENT))
        trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
    if (trigger)
    {
        const icaltriggertype value = icalproperty_get_trigger(trigger);
        // An absolute trigger is its own moment; a relative one counts from the alarm base.
        const icaltimetype reminder =
            icaltime_is_null_time(value.time) ? icaltime_add(alarmBase, value.duration) : value.time;
        date.clear();
        time.clear();
        // A relative trigger needs a usable base, an absolute one does not. When neither is at
        // hand the row still says that there is a reminder but leaves its date and time empty.
        // With a base of 10:00 and a duration of -900 seconds the cell shows 09:45, converted to
        // local time.
        if (IsUsable(alarmBase) || !icaltime_is_null_time(value.time))
            ConvertDateTime(reminder, zone, date, time);
        row.Add("True");
        row.Add(date);
        row.Add(time);
    }
    else
    {
        row.Add("False");
        row.Add(wxString());
        row.Add(wxString());
    }
    return row;
}

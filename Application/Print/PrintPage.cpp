/*
 * Builds a printable HTML page for a list of items or for one month, and writes a finished page to
 * a per-user folder below the temporary directory. ListPage and MonthPage put their data into the
 * page twice: as a JSON document and as a ready-made HTML table. FillTemplate then sets both into
 * a template read from the resources. SaveOutput is a separate step that takes the finished text
 * and returns the file's URI whether or not the write succeeded, so success is known only through
 * its flag.
 */
#include "Application/Print/PrintPage.h"

#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/file.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include "Application/Core/HtmlEscape.h"
#include "Application/Core/Log.h"
#include "Application/Core/SafeFile.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/DefaultFormat.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"

const char* const CPrintPage::c_OutputName = "toskavelin-print.html";

namespace
{
std::string Utf8(const wxString& text)
{
    // The length is passed on explicitly, so a null character inside the text doesn't cut the
    // result short.
    const wxScopedCharBuffer buffer = text.utf8_str();
    return std::string(buffer.data(), buffer.length());
}

wxString FromUtf8(const std::string& text)
{
    // Bytes that aren't valid UTF-8 give an empty string, not a partial one.
    return wxString::FromUTF8(text.data(), text.size());
}

// A date format setting that is empty or "Default" (as typed or translated) means the fallback.
std::string FormatSetting(const wxString& value, const char* fallback)
{
    if (CDefaultFormat::Is(value))
        return fallback;
    return Utf8(value);
}

std::string IsoText(const wxDateTime& time, bool allDay)
{
    // A timed value carries no zone or offset, so the text alone doesn't say which clock it
    // belongs to.
    return Utf8(time.Format(allDay ? "%Y-%m-%d" : "%Y-%m-%dT%H:%M:%S"));
}

wxString RightTrimmed(wxString text)
{
    // This also removes the line break that ends a property's iCalendar text. The parameter is a
    // copy, so the caller's string stays as it was.
    text.Trim(true);
    return text;
}

// The shown text of an item, for HTML.
wxString TitleHtml(icalcomponent* component)
{
    return CPrintPage::EscapeHtml(CUtil::GetBriefText(component, false, true));
}
}   // namespace

CPrintPage::Json CPrintPage::BuildSettings(const CConfig* config)
{
    Json settings = Json::object();
    // Weekdays count from Sunday as 0, so the fallback 1 is Monday. The weekend is a bit mask by
    // the same count: 65 = 1 + 64 sets bits 0 and 6, Sunday and Saturday. MonthPage repeats both
    // fallbacks for its table; change them together, or the JSON and the table will disagree.
    settings["firstDayOfWeek"] = config ? config->FirstWeekday.Get("", "") : 1;
    settings["weekEndDays"] = config ? config->WeekendDays.Get("", "") : 65;
    settings["dateFormat"] = FormatSetting(config ? config->DateFormat.GetValue() : wxString(), "%#d.%#m.");
    settings["timeFormat"] = FormatSetting(config ? config->TimeFormat.GetValue() : wxString(), "%#H:%M");
    const wxLocale* locale = wxGetLocale();
    settings["locale"] = Utf8(locale ? locale->GetCanonicalName() : wxLocale::GetLanguageCanonicalName(wxLANGUAGE_ENGLISH));
    Json months = Json::array();
    // Months are asked for as 1 to 12 but stored from index 0, so January is months[0].
    for (int month = 1; month <= 12; ++month)
        months.push_back(Utf8(CUtil::GetMonthName(month, true)));
    settings["months"] = months;
    Json weekdays = Json::array();
    for (int day = 0; day < 7; ++day)
        weekdays.push_back(Utf8(CUtil::GetWeekdayName(day, false, false, true)));
    settings["weekdays"] = weekdays;
    settings["priorities"] = Json::array({Utf8(_("None")), Utf8(_("Low")), Utf8(_("Normal")), Utf8(_("High"))});
    settings["statuses"] = Json::array({Utf8(_("None")), Utf8(_("Not Started")), Utf8(_("In Progress")),
                                        Utf8(_("Completed")), Utf8(_("Cancelled"))});
    return settings;
}

// A null item or component gives an empty object. Fields without a value, such as a missing start,
// end or calendar, are left out instead of being written empty.
CPrintPage::Json CPrintPage::BuildComponent(CalendarComponent* item)
{
    Json object = Json::object();
    icalcomponent* component = item ? item->component : nullptr;
    if (!component)
        return object;
    object["id"] = Utf8(CUtil::GetGUID(component));
    wxDateTime start;
    wxDateTime end;
    bool allDay = CTimeConverter::IsAllDay(component);
    (void)CTimeConverter::GetStartAndEndTimes(item, start, end, allDay, false);
    object["allDay"] = allDay;
    object["title"] = Utf8(CUtil::GetBriefText(component, false, true));
    // Whatever isn't an event is labelled a to-do here.
    object["type"] = icalcomponent_isa(component) == ICAL_VEVENT_COMPONENT ? "VEVENT" : "VTODO";
    if (start.IsValid())
        object["start"] = IsoText(start, allDay);
    if (end.IsValid())
        object["end"] = IsoText(end, allDay);
    // Only the first handler names the calendar, as in ListContent.
    if (!item->handlers.empty() && item->handlers.front())
        object["calendar"] = Utf8(item->handlers.front()->GetName());
    wxString categories;
    if (icalproperty* property = icalcomponent_get_first_property(component, ICAL_CATEGORIES_PROPERTY))
        categories = wxString::FromUTF8(icalproperty_get_categories(property));
    categories.Replace("[", "");
    categories.Replace("]", "");
    // The array holds a single class made from the first categories property: "[Work]" gives
    // "event-work", and an item without categories gives "event-".
    object["classNames"] = Json::array({Utf8("event-" + categories.Lower())});

    // Each property's iCalendar text split at its colons: name and parameters, then the value.
    Json extended = Json::object();
    // libical keeps the position of this walk inside the component itself, so nothing in the loop
    // may start another walk over the same component's properties.
    for (icalproperty* property = icalcomponent_get_first_property(component, ICAL_ANY_PROPERTY); property;
         property = icalcomponent_get_next_property(component, ICAL_ANY_PROPERTY))
    {
        const wxArrayString pieces =
            CUtil::ParseStrings(wxString::FromUTF8(icalproperty_as_ical_string(property)), ":", false);
        if (pieces.size() < 2)
            continue;
        // The value may hold colons of its own, so the pieces after the first are joined again:
        // "SUMMARY:a:b" gives the key "SUMMARY" and the value "a:b".
        wxString value = pieces[1];
        for (size_t i = 2; i < pieces.size(); ++i)
            value += ":" + pieces[i];
        // The key includes the parameters, as in "DTSTART;VALUE=DATE". A later property with the
        // same name and parameters replaces the earlier one.
        extended[Utf8(pieces[0])] = Utf8(value);
    }
    if (extended.contains("RRULE"))
    {
        wxString startPart;
        // Keys are compared by prefix because parameters may follow the name. A due date is also
        // written as DTSTART, which gives the rule of a task without a start a date to count from.
        for (const auto& [key, value] : extended.items())
            if (key.rfind("DTSTART", 0) == 0 || key.rfind("DUE", 0) == 0)
            {
                startPart = "DTSTART:" + RightTrimmed(FromUtf8(value.get<std::string>()));
                break;
            }
        // libical folds long lines with a line break and a space. A rule's value has no blanks of
        // its own, so removing all of them restores it: "FREQ=DAILY;\r\n COUNT=5" becomes
        // "FREQ=DAILY;COUNT=5".
        wxString rule = RightTrimmed(FromUtf8(extended["RRULE"].get<std::string>()));
        rule.Replace("\r\n", "");
        rule.Replace(" ", "");
        rule.Replace("\t", "");
        if (rule.EndsWith(";"))
            rule.RemoveLast();
        object["rrule"] = Utf8(startPart + "\nRRULE:" + rule);
    }
    object["extendedProps"] = extended;
    return object;
}

// Asks the store day by day and keeps the first sighting of each GUID, so an item found on several
// days is written once. The month is 1 to 12, while wxDateTime counts from 0.
CPrintPage::Json CPrintPage::BuildMonthItems(CCalendarManager& store, int year, int month)
{
    Json items = Json::array();
    std::set<wxString> added;
    const wxDateTime::Month which = static_cast<wxDateTime::Month>(month - 1);
    for (wxDateTime day(1, which, year); day.GetMonth() == which && day.GetYear() == year;
         day += wxDateSpan::Day())
    {
        CComponentArray found;
        (void)store.GetComponent(found, day, COMPONENT_QUERY_EVENTS | COMPONENT_QUERY_CALENDAR_TODOS, nullptr);
        for (CalendarComponent* item : found)
            if (item && item->component && added.insert(CUtil::GetGUID(item->component)).second)
                items.push_back(BuildComponent(item));
    }
    return items;
}

std::string CPrintPage::DataText(const Json& document)
{
    // Invalid UTF-8 is replaced instead of making dump throw. Other non-ASCII text stays as raw
    // bytes, which is why the line separators are looked for below as byte sequences.
    const std::string plain = document.dump(3, ' ', false, Json::error_handler_t::replace);
    std::string text;
    text.reserve(plain.size() + plain.size() / 8);
    for (size_t i = 0; i < plain.size(); ++i)
    {
        const char c = plain[i];
        if (c == '/')
            text += "\\/";
        else if (c == '<')
            text += "\\u003c";
        else if (c == '>')
            text += "\\u003e";
        else if (c == '&')
            text += "\\u0026";
        else if (c == '\xE2' && i + 2 < plain.size() && plain[i + 1] == '\x80' &&
                 (plain[i + 2] == '\xA8' || plain[i + 2] == '\xA9'))
        {
            // U+2028 and U+2029 are valid in JSON strings, but older JavaScript takes them for
            // line ends. Each is three bytes long: two are skipped here and the loop's own step
            // passes the third.
            text += plain[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            i += 2;
        }
        else
            text += c;
    }
    return text;
}

wxString CPrintPage::EscapeHtml(const wxString& text)
{
    // The leading colons pick the global function; without them the method would call itself. The
    // brace is replaced afterwards, since escaping later would turn the "&" of "&#123;" into
    // "&amp;".
    wxString escaped = ::EscapeHtml(text);
    escaped.Replace("{", "&#123;");   // never the start of a placeholder
    return escaped;
}

// Makes one pass from left to right and never scans an inserted value again, so braces within the
// JSON, the content or the shared part stay as they are. An opening without a close ends the
// search, and the rest is copied unchanged.
wxString CPrintPage::Substitute(const wxString& page, const std::map<wxString, wxString>& values)
{
    wxString result;
    result.reserve(page.length());
    size_t at = 0;
    while (at < page.length())
    {
        const size_t open = page.find("{{", at);
        if (open == wxString::npos)
            break;
        const size_t close = page.find("}}", open + 2);
        if (close == wxString::npos)
            break;
        result += page.substr(at, open - at);
        const auto value = values.find(page.substr(open + 2, close - open - 2));
        if (value != values.end())
        {
            result += value->second;
            at = close + 2;
        }
        else
        {
            // For an unknown name only the braces are copied, and the search resumes right behind
            // them. In "{{x {{TITLE}}" the first name read is "x {{TITLE"; the second pass then
            // finds TITLE.
            result += "{{";
            at = open + 2;
        }
    }
    result += page.substr(at);
    return result;
}

wxString CPrintPage::BuildTitle(const wxString& prefix)
{
    wxString title = prefix.empty() ? wxString() : prefix + " - ";
    title += wxString::Format("Toskavelin %i.%i", TOSKAVELIN_VERSION_MAJOR, TOSKAVELIN_VERSION_MINOR);
    // The patch number appears only when it isn't zero: 1.2 with patch 0 and build 7 ends in "1.2
    // (b7)", with patch 3 in "1.2.3 (b7)".
    if (TOSKAVELIN_VERSION_PATCH != 0)
        title += wxString::Format(".%i", TOSKAVELIN_VERSION_PATCH);
    title += wxString::Format(" (b%i)", TOSKAVELIN_VERSION_BUILD);
    return title;
}

wxString CPrintPage::ReadTemplate(const wxString& resources, const wxString& name)
{
    // The two are joined without a separator, so the resources path must end with one.
    const wxString path = resources + name;
    std::string bytes;
    if (!CSafeFile::ReadAll(path, bytes))
    {
        CLog::WarningArgs("Unable to read the file: %s", path);
        return wxString();
    }
    const wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
    // Bytes that yield no text weren't valid UTF-8; a truly empty file isn't logged. Every failure
    // returns an empty string, so a page whose main template can't be read comes out empty.
    if (text.empty() && !bytes.empty())
        CLog::DebugArgs("Reading from file %s failed.", path);
    return text;
}

wxString CPrintPage::ListContent(const CComponentArray& items)
{
    wxString html = "<table class=\"items\">\n<thead><tr><th>" + EscapeHtml(_("When")) + "</th><th>" +
                    EscapeHtml(_("What")) + "</th><th>" + EscapeHtml(_("Calendar")) + "</th></tr></thead>\n<tbody>\n";
    for (CalendarComponent* item : items)
    {
        if (!item || !item->component)
            continue;
        wxDateTime start;
        wxDateTime end;
        bool allDay = false;
        (void)CTimeConverter::GetStartAndEndTimes(item, start, end, allDay, false);
        // The lambda copies allDay, so it must be created after the call above has set it.
        const auto at = [allDay](const wxDateTime& time) {
            return CUtil::FormatDate(time, false) + (allDay ? wxString() : " " + CUtil::FormatTime(time));
        };
        wxString when = start.IsValid() ? at(start) : wxString();
        if (end.IsValid() && !start.IsValid())
            when = at(end);   // a task with only a due
        else if (end.IsValid() && end > start)
        {
            // The end of an all-day item is the day after its last day.
            const wxDateTime last = allDay ? end - wxDateSpan::Day() : end;
            // An all-day item from 5 May to 6 May has 5 May as its last day and shows one date;
            // with an end of 8 May it shows 5 May to 7 May.
            if (last.IsLaterThan(start))
            {
                // A timed item that ends on its starting day repeats only the time, not the date.
                wxString until = at(last);
                if (allDay)
                    until = CUtil::FormatDate(last, false);
                else if (last.IsSameDate(start))
                    until = CUtil::FormatTime(last);
                when += wxString(L" \u2013 ") + until;
            }
        }
        const bool task = icalcomponent_isa(item->component) == ICAL_VTODO_COMPONENT;
        const wxString calendar = !item->handlers.empty() && item->handlers.front() ? item->handlers.front()->GetName()
                                                                                    : wxString();
        // TitleHtml has already escaped its text; escaping it again would show the entities.
        html += wxString("<tr class=\"") + (task ? "task" : "event") + "\" data-id=\"" +
                EscapeHtml(CUtil::GetGUID(item->component)) + "\"><td class=\"when\">" + EscapeHtml(when) +
                "</td><td class=\"title\">" + TitleHtml(item->component) + "</td><td class=\"calendar\">" +
                EscapeHtml(calendar) + "</td></tr>\n";
    }
    return html + "</tbody>\n</table>\n";
}

wxString CPrintPage::MonthContent(CCalendarManager& store, int year, int month, int firstWeekday, int weekendDays)
{
    const wxDateTime::Month which = static_cast<wxDateTime::Month>(month - 1);
    // Brings any number, even a negative one, into 0 to 6: -1 becomes 6.
    const int first = ((firstWeekday % 7) + 7) % 7;
    wxString html = "<table class=\"month\">\n<thead><tr>";
    for (int i = 0; i < 7; ++i)
        html += "<th>" + EscapeHtml(CUtil::GetWeekdayName((first + i) % 7, false, false, true)) + "</th>";
    html += "</tr></thead>\n<tbody>\n";
    wxDateTime day(1, which, year);
    // Steps back to the week's first day on or before the 1st. With weeks from Monday, a 1st on
    // Wednesday goes back (3 - 1 + 7) % 7 = 2 days, and one on Sunday goes back 6.
    day -= wxDateSpan::Days((static_cast<int>(day.GetWeekDay()) - first + 7) % 7);
    const wxDateTime next = wxDateTime(1, which, year) + wxDateSpan::Month();
    // The end is tested only between rows, so the last row is always filled to seven cells, if
    // need be with days of the next month.
    while (day < next)
    {
        html += "<tr>";
        for (int i = 0; i < 7; ++i, day += wxDateSpan::Day())
        {
            const int weekday = static_cast<int>(day.GetWeekDay());
            const bool inMonth = day.GetMonth() == which;
            wxString cell = "day";
            if ((weekendDays >> weekday) & 1)
                cell += " weekend";
            if (!inMonth)
                cell += " other";
            html += "<td class=\"" + cell + "\" data-day=\"" + day.Format("%Y-%m-%d") + "\"><div class=\"number\">" +
                    wxString::Format("%i", day.GetDay()) + "</div>";
            // Days of the neighbouring months get a number but no items. Unlike in
            // BuildMonthItems, an item found on several days is listed in each of their cells.
            if (inMonth)
            {
                CComponentArray found;
                (void)store.GetComponent(found, day, COMPONENT_QUERY_EVENTS | COMPONENT_QUERY_CALENDAR_TODOS, nullptr);
                if (!found.empty())
                {
                    html += "<ul>";
                    for (CalendarComponent* item : found)
                    {
                        if (!item || !item->component)
                            continue;
                        const bool allDay = CTimeConverter::IsAllDay(item->component);
                        const bool task = icalcomponent_isa(item->component) == ICAL_VTODO_COMPONENT;
                        html += wxString("<li class=\"") + (task ? "task" : "event") + (allDay ? " allday" : "") + "\">";
                        if (!allDay && item->movedStart.IsValid())
                            html += "<span class=\"time\">" + EscapeHtml(CUtil::FormatTime(item->movedStart)) + "</span> ";
                        html += "<span class=\"title\">" + TitleHtml(item->component) + "</span></li>";
                    }
                    html += "</ul>";
                }
            }
            html += "</td>";
        }
        html += "</tr>\n";
    }
    return html + "</tbody>\n</table>\n";
}

wxString CPrintPage::FillTemplate(const wxString& resources, const wxString& name, const wxString& title,
                                  const Json& document, const wxString& content)
{
    // The title is escaped here, but the content goes in as it is: its builders must already have
    // escaped every text they put into it.
    return Substitute(ReadTemplate(resources, name), {{"TITLE", EscapeHtml(title)},
                                                      {"DATA", FromUtf8(DataText(document))},
                                                      {"CONTENT", content},
                                                      {"SHARED", ReadTemplate(resources, "print-template-shared.html")}});
}

wxString CPrintPage::ListPage(const CComponentArray& items, const CConfig* config, const wxString& resources)
{
    Json document = Json::object();
    document["settings"] = BuildSettings(config);
    Json content = Json::array();
    // Skips the same entries as ListContent, so the JSON and the table hold the same items in the
    // same order.
    for (CalendarComponent* item : items)
        if (item && item->component)
            content.push_back(BuildComponent(item));
    document["content"] = content;
    return FillTemplate(resources, "print-template-list.html", BuildTitle(wxString()), document, ListContent(items));
}

wxString CPrintPage::MonthPage(CCalendarManager& store, int year, int month, const CConfig* config,
                               const wxString& resources)
{
    Json document = Json::object();
    document["settings"] = BuildSettings(config);
    document["settings"]["date"] = Utf8(wxString::Format("%04i-%02i-01", year, month));
    document["content"] = BuildMonthItems(store, year, month);
    const wxString prefix = CUtil::GetMonthName(month, false) + wxString::Format(" %i", year);
    const int firstWeekday = config ? config->FirstWeekday.Get("", "") : 1;
    const int weekend = config ? config->WeekendDays.Get("", "") : 65;
    return FillTemplate(resources, "print-template-month.html", BuildTitle(prefix), document,
                        MonthContent(store, year, month, firstWeekday, weekend));
}

namespace
{
wxString OutputFolderName()
{
    // The user id in the name keeps users who share one temporary directory apart.
    return wxString::Format("toskavelin-%lu", static_cast<unsigned long>(getuid()));
}
}   // namespace

wxString CPrintPage::GetOutputFolder()
{
    return wxFileName::GetTempDir() + "/" + OutputFolderName();
}

wxString CPrintPage::SaveOutput(const wxString& page, bool* pWritten)
{
    // Cleared first, so that each early return below reports a failure.
    if (pWritten)
        *pWritten = false;
    const wxString folderPath = GetOutputFolder();
    const wxFileName output(folderPath, c_OutputName);
    const wxString uri = CUtil::MakeFileURI(output);
    wxString error;
    const wxString root = wxFileName::GetTempDir();
    // The checks and the write below use this descriptor, not the path, so the folder examined is
    // the one written into. Each way out from here on must close it.
    const int folder = CSafeFile::OpenFolderBelow(root, OutputFolderName(), true, error);
    if (folder < 0)
    {
        CLog::WarningArgs("Unable to write the file: %s", output.GetFullPath());
        CLog::DebugArgs("Writing to file %s failed: %s", output.GetFullPath(), error);
        return uri;
    }
    // The folder must be the user's own and closed to others: one that someone else made
    // under that name is not written into.
    struct stat status {};
    bool ours = fstat(folder, &status) == 0 && status.st_uid == getuid();
    // The mask 077 covers the rights of group and others: a folder with mode 0755 leaves 055 and
    // is narrowed to 0700, and one that can't be narrowed is refused.
    if (ours && (status.st_mode & 077) != 0)
        ours = fchmod(folder, 0700) == 0;
    if (!ours)
    {
        CLog::WarningArgs("Unable to write the file: %s", output.GetFullPath());
        CLog::DebugArgs("The folder %s is not the user's own private folder.", folderPath);
        close(folder);
        return uri;
    }
    const std::string bytes = Utf8(page);
    if (!CSafeFile::ReplaceAt(
            folder, c_OutputName, [&bytes](int fd) { return CSafeFile::WriteAll(fd, bytes.data(), bytes.size()); },
            error))
    {
        CLog::WarningArgs("Unable to write the file: %s", output.GetFullPath());
        CLog::DebugArgs("Writing to file %s failed: %s", output.GetFullPath(), error);
    }
    else if (pWritten)
        *pWritten = true;
    close(folder);
    return uri;
}

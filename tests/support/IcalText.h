#pragma once
// Components as the tests write and read them: a component of content lines, a component's
// text with its folded lines joined again (whole or line by line), and a time as the tests'
// tables show one. Header-only.
#include <cstdlib>
#include <string>
#include <vector>

#include <libical/ical.h>
#include <wx/arrstr.h>
#include <wx/string.h>

// A component of that kind ("VEVENT") of content lines joined by "\n"; TZIDs may name a zone's
// location.
inline icalcomponent* ComponentOf(const std::string& kind, const std::string& body)
{
    std::string text = "BEGIN:" + kind + "\r\n";
    for (const wxString& line : wxSplit(wxString::FromUTF8(body.c_str()), '\n', '\0'))
        text += std::string(line.utf8_str()) + "\r\n";
    text += "END:" + kind + "\r\n";
    return icalcomponent_new_from_string(text.c_str());
}
inline icalcomponent* Vevent(const std::string& body) { return ComponentOf("VEVENT", body); }
inline icalcomponent* Vtodo(const std::string& body) { return ComponentOf("VTODO", body); }

// The component's iCalendar text with its folded lines joined again: one content line to each
// "\r\n".
inline std::string UnfoldedIcal(icalcomponent* component)
{
    char* raw = icalcomponent_as_ical_string_r(component);
    std::string text = raw ? raw : "";
    free(raw);
    for (size_t at = text.find("\r\n "); at != std::string::npos; at = text.find("\r\n ", at))
        text.erase(at, 3);
    return text;
}

// The component's content lines, unfolded, in order (BEGIN and END lines among them).
inline std::vector<std::string> UnfoldedLines(icalcomponent* component)
{
    const std::string text = UnfoldedIcal(component);
    std::vector<std::string> lines;
    for (size_t from = 0, to; (to = text.find("\r\n", from)) != std::string::npos; from = to + 2)
        lines.push_back(text.substr(from, to - from));
    return lines;
}

// A time as "YYYY-MM-DDThh:mm:ss zone" (UTC, a zone's location, or floating), a date as itself.
inline std::string ShowTime(const icaltimetype& time)
{
    if (icaltime_is_null_time(time))
        return "null";
    if (time.is_date)
        return std::string(wxString::Format("%04d-%02d-%02d", time.year, time.month, time.day).utf8_str());
    const char* zone = time.zone == icaltimezone_get_utc_timezone() ? "UTC"
                       : time.zone ? icaltimezone_get_location(const_cast<icaltimezone*>(time.zone))
                                   : "floating";
    return std::string(wxString::Format("%04d-%02d-%02dT%02d:%02d:%02d %s", time.year, time.month, time.day, time.hour,
                                        time.minute, time.second, zone)
                           .utf8_str());
}

#pragma once
// Test helpers of the time, date text and recurrence tests: an event or task parsed from
// iCalendar text, and the date text settings reset for one test.
#include <ostream>
#include <string>

#include <libical/ical.h>
#include <wx/string.h>

#include "Application/Model/Util.h"

class CIcalFixture
{
public:
    // The lines of one VEVENT or VTODO (without BEGIN/END of the calendar); the optional
    // extra text goes into the calendar before the item (a VTIMEZONE).
    explicit CIcalFixture(const std::string& itemLines, const std::string& calendarExtra = "")
    {
        const std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Toskavelin tests//EN\r\n" +
                                 calendarExtra + itemLines + "END:VCALENDAR\r\n";
        m_Root = icalparser_parse_string(text.c_str());
        if (!m_Root)
            return;
        m_Item = icalcomponent_get_first_component(m_Root, ICAL_VEVENT_COMPONENT);
        if (!m_Item)
            m_Item = icalcomponent_get_first_component(m_Root, ICAL_VTODO_COMPONENT);
    }
    ~CIcalFixture()
    {
        if (m_Root)
            icalcomponent_free(m_Root);
    }
    CIcalFixture(const CIcalFixture&) = delete;
    CIcalFixture& operator=(const CIcalFixture&) = delete;

    icalcomponent* Item() const { return m_Item; }
    icalcomponent* Root() const { return m_Root; }

private:
    icalcomponent* m_Root = nullptr;
    icalcomponent* m_Item = nullptr;
};

// "BEGIN:VEVENT ... END:VEVENT" around the given property lines (each ending in \r\n).
inline std::string Event(const std::string& lines)
{
    return "BEGIN:VEVENT\r\nUID:test-event\r\n" + lines + "END:VEVENT\r\n";
}

inline std::string Todo(const std::string& lines)
{
    return "BEGIN:VTODO\r\nUID:test-todo\r\n" + lines + "END:VTODO\r\n";
}

// The date text settings at their defaults while the object lives; the old ones afterwards.
class CScopedDateTextSettings
{
public:
    CScopedDateTextSettings() : m_Saved(CUtil::GetDateTextSettings())
    {
        CUtil::GetDateTextSettings() = CUtil::DateTextSettings();
    }
    ~CScopedDateTextSettings() { CUtil::GetDateTextSettings() = m_Saved; }
    CScopedDateTextSettings(const CScopedDateTextSettings&) = delete;
    CScopedDateTextSettings& operator=(const CScopedDateTextSettings&) = delete;

private:
    CUtil::DateTextSettings m_Saved;
};

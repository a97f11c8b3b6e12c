#pragma once
// A stored-item record around one VEVENT or VTODO parsed from its property lines, for the tests
// of task status and alarms.
#include <memory>
#include <string>

#include <libical/ical.h>

#include <wx/datetime.h>

#include "Application/Model/CalendarManager.h"

// A local date-time; 2026-01-05 is a Monday.
inline wxDateTime Local(int day, int hour, int minute = 0, int month = 1, int year = 2026)
{
    return wxDateTime(day, static_cast<wxDateTime::Month>(month - 1), year, hour, minute);
}

inline std::string Format(const wxDateTime& time)
{
    return time.IsValid() ? time.Format("%Y-%m-%d %H:%M:%S").ToStdString() : "invalid";
}

// An item from its property lines; the record owns its iCalendar data.
struct CItemFixture
{
    explicit CItemFixture(const std::string& kind, const std::string& lines, const CHandlerArray& handlers = {})
    {
        const std::string text = "BEGIN:" + kind + "\r\n" + lines + "END:" + kind + "\r\n";
        record->component = icalparser_parse_string(text.c_str());
        record->handlers = handlers;
    }
    ~CItemFixture()
    {
        if (record->component)
            icalcomponent_free(record->component);
    }
    CItemFixture(const CItemFixture&) = delete;
    CItemFixture& operator=(const CItemFixture&) = delete;

    icalcomponent* Ical() const { return record->component; }
    CalendarComponent* Get() const { return record.get(); }

    std::unique_ptr<CalendarComponent> record = std::make_unique<CalendarComponent>();
};

#include "Plugins/GoogleTasksPlugin/GoogleTasksConvert.h"

#include "Plugins/GoogleCalendarPlugin/GoogleCalendarConvert.h"

icaltimetype CGoogleTasksConvert::ParseTime(const wxString& text, CPluginHandler* handler)
{
    // The tasks interface writes the calendar interface's forms without zones: both read the
    // same way when no zone is named.
    return CGoogleCalendarConvert::ParseTime(text, handler, wxString(), wxString());
}

wxString CGoogleTasksConvert::FormatTime(const icaltimetype& time)
{
    if (time.is_date)
        return wxString::Format("%04d-%02d-%02d", time.year, time.month, time.day);
    const bool utc = time.zone == icaltimezone_get_utc_timezone();
    return wxString::Format("%04d-%02d-%02dT%02d:%02d:%02d.000%s", time.year, time.month, time.day, time.hour,
                            time.minute, time.second, utc ? "Z" : "");
}

void CGoogleTasksConvert::AddIcalProperty(icalcomponent* component, icalproperty_kind kind, const icaltimetype& time)
{
    AddTimeProperty(component, kind, time, false);
}

wxString CGoogleTasksConvert::GetGooglePath(icalcomponent* component, const wxString& listId, CPluginHandler* handler)
{
    return CGoogleConvert::GetGooglePath(component, listId, "/tasks/v1/lists/" + listId + "/tasks/", handler);
}

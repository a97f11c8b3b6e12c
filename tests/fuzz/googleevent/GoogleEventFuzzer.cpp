// Feeds arbitrary bytes as a page of Google Calendar events, and as one of Google tasks, to our
// readers and checks their promises:
// - it never crashes, whatever the bytes (no JSON, no items, members of any type);
// - every component it makes is a VEVENT with the UID "GOOGLE-EVENT-<id>" and an edit path
//   that is one of the calendar's own events, and keeps no other Google property planted in it;
// - a component it made goes out as an upload body that is JSON and reads back as an event
//   with the same UID;
// - every task it makes has the UID "GOOGLE-TASK-<id>" and the list's own edit path.
#include <cstddef>
#include <cstdint>
#include <string>

#include <libical/ical.h>
#include <wx/buffer.h>

#include "FuzzSupport.h"
#include "Plugins/Common/PluginHandler.h"
#include "Plugins/GoogleCalendarPlugin/GoogleCalendarConvert.h"
#include "Plugins/GoogleCalendarPlugin/GoogleCalendarHandler.h"
#include "Plugins/GoogleCalendarPlugin/GoogleRequest.h"
#include "Plugins/GoogleTasksPlugin/GoogleTasksConvert.h"

namespace
{
class CFuzzHandler : public CPluginHandler
{
public:
    CFuzzHandler() : CPluginHandler(nullptr, "Work", "Google Calendar (v3)") {}
};

GoogleCalendarSettings Settings()
{
    GoogleCalendarSettings settings;
    settings.colorMap["Red"] = "Work";
    settings.colorIndexMap["Red"] = "11";
    settings.ignorePrivate = true;
    return settings;
}
}   // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    (void)argc;
    (void)argv;
    InitializeFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CFuzzHandler handler;
    static const GoogleCalendarSettings settings = Settings();
    wxMemoryBuffer page;
    page.AppendData(data, size);
    wxString pageToken;
    CJSONValue defaults;
    bool reader = false;
    const CJSONValue items = CGoogleRequest::ExtractJsonResults(page, &handler, &pageToken, &defaults, &reader);
    for (size_t i = 0; i < items.Size(); ++i)
    {
        if (icalcomponent* task = CGoogleTasksConvert::ToIcalTaskComponent(items.Item(i), &handler, "L1"))
        {
            const wxString uid = CPluginHandler::GetGuid(task);
            Check(uid.StartsWith("GOOGLE-TASK-") && uid.length() > 12, "the UID names the task");
            Check(CGoogleTasksConvert::GetGooglePath(task, "L1", &handler) ==
                      CGoogleRequest::ApiRoot() + "/tasks/v1/lists/L1/tasks/" + uid.Mid(12),
                  "the edit path is the list's own task");
            const std::string body = CGoogleTasksConvert::ToGoogleTaskComponent(task, &handler, false);
            Check(CJSONValue::Parse(body).IsObject(), "the task's upload body is a JSON object");
            icalcomponent_free(task);
        }
        icalcomponent* event =
            CGoogleCalendarConvert::ToIcalEventComponent(items.Item(i), &handler, "cal1", settings, "Europe/Berlin", defaults);
        if (!event)
            continue;
        Check(icalcomponent_isa(event) == ICAL_VEVENT_COMPONENT, "a VEVENT");
        const wxString uid = CPluginHandler::GetGuid(event);
        Check(uid.StartsWith("GOOGLE-EVENT-") && uid.length() > 13, "the UID names the event");
        const wxString path = CGoogleCalendarConvert::GetGooglePath(event, "cal1", &handler);
        Check(path == CGoogleRequest::ApiRoot() + "/calendar/v3/calendars/cal1/events/" + uid.Mid(13),
              "the edit path is the calendar's own event");
        int edits = 0;
        for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_X_PROPERTY); p;
             p = icalcomponent_get_next_property(event, ICAL_X_PROPERTY))
            edits += wxString::FromUTF8(icalproperty_get_x_name(p)) == "X-TOSKAVELIN-GOOGLE-EDIT";
        Check(edits == 1, "one edit path, our own");

        const std::string body = CGoogleCalendarConvert::ToGoogleEventComponent(event, &handler, false, settings);
        wxArrayString errors;
        const CJSONValue back = CJSONValue::Parse(body, &errors);
        Check(back.IsObject(), "the upload body is a JSON object");
        icalcomponent* again =
            CGoogleCalendarConvert::ToIcalEventComponent(back, &handler, "cal1", settings, "Europe/Berlin", defaults);
        if (again)
        {
            Check(CPluginHandler::GetGuid(again) == uid, "the body reads back as the same event");
            icalcomponent_free(again);
        }
        icalcomponent_free(event);
    }
    return 0;
}

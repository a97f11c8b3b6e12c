// Feeds arbitrary bytes as a server's WebDAV reply to our reply reader and checks its promises:
// - it never crashes, whatever the bytes (no document, no multistatus, any nesting);
// - every calendar it lists has the href the server gave;
// - every resource component carries its href and ETag, has a UID that begins its key, and every
//   href's key names a component that was read; every component's href has an ETag entry.
#include <cstddef>
#include <cstdint>

#include <libical/ical.h>
#include <wx/buffer.h>

#include "Plugins/CalDAVPlugin/XMLTools.h"
#include "Plugins/Common/PluginHandler.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    (void)argc;
    (void)argv;
    InitializeFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    wxMemoryBuffer reply;
    reply.AppendData(data, size);

    (void)CXMLTools::LoadContentFromXML("multistatus/response/propstat/prop/calendar-home-set/href", reply);

    CCalDAVDataArray calendars;
    bool eventsInRoot = false;
    if (CXMLTools::GetCalendars(reply, calendars, nullptr, &eventsInRoot))
        for (const auto& calendar : calendars)
            Check(calendar && !calendar->strUrl.empty(), "a listed calendar has its href");

    CIcalComponentMap map;
    CStringMap tags, keys;
    if (CXMLTools::GetCalendarComponents(reply, &map, tags, keys, nullptr))
    {
        for (const auto& entry : map)
        {
            icalcomponent* component = entry.second;
            Check(component != nullptr, "a component");
            const wxString uid = CPluginHandler::GetGuid(component);
            Check(!uid.empty() && entry.first.StartsWith(uid), "the key begins with the UID");
            const wxString href = CPluginHandler::GetXProperty(component, "X-TOSKAVELIN-CALDAV-HREF");
            Check(tags.count(href) == 1, "the component's href has its ETag entry");
            Check(CPluginHandler::GetXProperty(component, "X-TOSKAVELIN-CALDAV-ETAG") == tags[href],
                  "the component carries its ETag");
        }
        for (const auto& entry : keys)
            Check(map.count(entry.second) == 1, "an href's key names a component read");
    }
    for (auto& entry : map)
        icalcomponent_free(entry.second);
    return 0;
}

/*
 * Reads and writes the iCalendar properties that tie a component to its item at Google, and checks
 * stored addresses and ids before they are used. Plain property access goes straight to the shared
 * helpers, and no state is kept between calls: what is remembered lives in the component passed
 * in. The address check and the id check rest on the same test of a path segment. An empty address
 * is a normal answer, on which the calendar upload looks for an event already made and otherwise
 * creates one.
 */
#include "Plugins/GoogleCalendarPlugin/GoogleConvert.h"

#include <vector>

#include "Application/Core/Log.h"
#include "Plugins/Common/API.h"
#include "Plugins/Common/IcalFields.h"
#include "Plugins/Common/PluginHandler.h"
#include "Plugins/Common/ScrubbedLog.h"
#include "Plugins/Common/ThreadHelper.h"
#include "Plugins/GoogleCalendarPlugin/GoogleRequest.h"

namespace
{
// One item segment of a resource path: letters, digits and "-_.@%", not "." or "..".
bool IsItemSegment(const wxString& segment)
{
    if (segment.IsEmpty() || segment == "." || segment == "..")
        return false;
    // With "/", "?" and "#" refused, the text can neither reach a deeper resource nor add a query
    // to the address.
    for (wxUniChar c : segment)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
              c == '.' || c == '@' || c == '%'))
            return false;
    return true;
}
}   // namespace

void CGoogleConvert::Log(CPluginHandler* handler, int level, const wxString& raw)
{
    CScrubbedLog::Write(handler, level, raw);
}

icalproperty* CGoogleConvert::GetFirstXProperty(icalcomponent* component, const wxString& name)
{
    return CPluginHandler::GetFirstXProperty(component, name);
}

wxString CGoogleConvert::GetXProperty(icalcomponent* component, const wxString& name)
{
    return CPluginHandler::GetXProperty(component, name);
}

void CGoogleConvert::CreateXProperty(icalcomponent* component, const wxString& name, const wxString& value)
{
    if (!component)
        return;
    // Adds without looking for a property of the same name, so a caller that wants a single value
    // removes the old one first, as BeforeOfflineWrite does. Once added, the property belongs to
    // the component.
    icalproperty* property = icalproperty_new_x(value.utf8_str());
    icalproperty_set_x_name(property, name.utf8_str());
    icalcomponent_add_property(component, property);
}

void CGoogleConvert::AddIcalProperty(icalcomponent* component, icalproperty_kind kind, const wxString& text)
{
    CIcalFields::AddText(component, kind, text);
}

void CGoogleConvert::AddTimeProperty(icalcomponent* component, icalproperty_kind kind, const icaltimetype& time,
                                     bool tzid)
{
    CIcalFields::AddTime(component, kind, time, tzid);
}

wxString CGoogleConvert::GetGooglePath(icalcomponent* component, const wxString& id, const wxString& collectionPath,
                                       CPluginHandler* handler)
{
    const wxString value = GetXProperty(component, "X-TOSKAVELIN-GOOGLE-EDIT");
    if (value.IsEmpty())
        return wxString();
    Log(handler, 16, "The edit url for the event: " + value);
    wxString url = value;
    // The value is "id|url" or a bare url. From "cal1|U", itemId is "cal1" and url becomes "U"; a
    // bare url skips the id comparison but still has to pass the prefix test below.
    const size_t bar = value.find('|');
    if (bar != wxString::npos)
    {
        const wxString itemId = value.Left(bar);
        if (itemId != id)
        {
            Log(handler, 2,
                wxString::Format("The calendar in the edit url does not match %s - %s. Creating a new event...", itemId, id));
            return wxString();
        }
        url = value.Mid(bar + 1);
    }
    const wxString prefix = CGoogleRequest::ApiRoot() + collectionPath;
    // What follows the prefix must be one segment: "ev7" passes, while "ev7/move" or nothing at
    // all is refused.
    if (id.IsEmpty() || !url.StartsWith(prefix) || !IsItemSegment(url.Mid(prefix.length())))
    {
        Log(handler, 2, "The edit url is not an item of " + id + " at Google. Creating a new event...");
        return wxString();
    }
    return url;
}

wxString CGoogleConvert::GetText(icalcomponent* component, icalproperty_kind kind)
{
    return CIcalFields::GetText(component, kind);
}

icaltimetype CGoogleConvert::GetTime(icalcomponent* component, icalproperty_kind kind)
{
    return CIcalFields::GetTime(component, kind);
}

wxString CGoogleConvert::GoogleId(icalcomponent* component, const wxString& prefix, CPluginHandler* handler,
                                  const char* missingLine)
{
    const wxString uid = CPluginHandler::GetGuid(component);
    if (uid.IsEmpty())
        Log(handler, 1, missingLine);
    // Empty both for a missing UID and for one without the prefix, but just the missing one is
    // logged.
    return uid.StartsWith(prefix) ? uid.Mid(prefix.length()) : wxString();
}

bool CGoogleConvert::IsItemId(const wxString& id)
{
    // Stricter than a path segment, where "%" may stand for an escaped character.
    return IsItemSegment(id) && id != "null" && !id.Contains("%");
}

int CGoogleConvert::RemoveGoogleProperties(icalcomponent* component)
{
    if (!component)
        return 0;
    int removed = 0;
    // Gathered first and removed afterwards, because removing a property during the walk would
    // disturb the component's own iterator.
    std::vector<icalproperty*> found;
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_X_PROPERTY))
    {
        const char* name = icalproperty_get_x_name(p);
        if (name && wxString::FromUTF8(name).Upper().StartsWith(c_GooglePrefix))
            found.push_back(p);
    }
    for (icalproperty* p : found)
    {
        // Removal just detaches the property, so it has to be freed separately.
        icalcomponent_remove_property(component, p);
        icalproperty_free(p);
        ++removed;
    }
    // Nested components are cleaned too and counted in: two removed from an event and one from its
    // alarm give 3.
    for (icalcomponent* c = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT))
        removed += RemoveGoogleProperties(c);
    return removed;
}

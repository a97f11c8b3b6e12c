/*
 * Turns a WebDAV reply into calendar descriptions or iCalendar components. Both readers go through
 * ForEachResponse, which parses the bytes, finds the multistatus and hands over its responses one
 * by one; a lambda then picks values out of each response by path, with Walk doing the search. A
 * response that cannot be used is passed over without ending the loop, so a true result tells that
 * a multistatus was found, not that anything was taken from it. Results collect in containers the
 * caller passes in, which are added to and not cleared first.
 */
#include "Plugins/CalDAVPlugin/XMLTools.h"

#include <iterator>

#include <libical/ical.h>

#include "Application/Core/TextEncoding.h"
#include "Plugins/Common/API.h"
#include "Plugins/Common/PluginHandler.h"

namespace
{
// Without a handler the message is formatted here and goes to the application's log, so the
// readers accept a null pHandler.
template <typename... Args> void LogTo(CPluginHandler* pHandler, int level, const wxString& format, const Args&... args)
{
    if (pHandler)
        pHandler->LogArgs(level, format, args...);
    else
        Toskavelin_Log(level, CLog::Format(format, args...).wc_str());
}
}   // namespace

bool CXMLTools::Matches(const CXMLNode& node, const wxString& name)
{
    // The comparison is case-sensitive and looks only at the ending: "D:comp" fits "comp",
    // "D:Comp" does not.
    return node.Name().EndsWith(name);
}

CXMLNode CXMLTools::GetRealRoot(const CXMLNode& node)
{
    const int count = node.ChildCount();
    // The XML declaration is not in the tree, so for a plain multistatus reply no child fits and
    // the top node itself comes back. Paths into a reply therefore begin with "multistatus", one
    // level below it.
    for (int i = 0; i < count; ++i)
    {
        const CXMLNode child = node.Child(i);
        if (Matches(child, "xml"))
            return child;
    }
    return node;
}

wxArrayString CXMLTools::SplitPath(const wxString& path)
{
    wxArrayString parts;
    // The added slash closes the last part, so the loop needs no extra step after it. "a//b/"
    // becomes "a//b//": the slashes at 1 and 4 end "a" and "b", while those at 2 and 5 sit right
    // at start and add nothing.
    const wxString text = path + "/";
    size_t start = 0;
    for (size_t slash = text.find('/'); slash != wxString::npos; slash = text.find('/', start))
    {
        if (slash > start)
            parts.Add(text.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

CXMLNode CXMLTools::GetChild(const wxString& name, const CXMLNode& parent, int index)
{
    const int count = parent.ChildCount();
    // Counts down on matching children only, so the index is a position among the matches and not
    // among all children.
    int wanted = index < 0 ? 0 : index;
    for (int i = 0; i < count; ++i)
    {
        const CXMLNode child = parent.Child(i);
        if (Matches(child, name) && wanted-- == 0)
            return child;
    }
    return CXMLNode();
}

int CXMLTools::GetChildCount(const wxString& name, const CXMLNode& parent)
{
    int matching = 0;
    const int count = parent.ChildCount();
    for (int i = 0; i < count; ++i)
        if (Matches(parent.Child(i), name))
            ++matching;
    return matching;
}

bool CXMLTools::IsSuccessStatus(const wxString& status)
{
    // "HTTP/1.1 200 OK": the number after the first blank.
    const wxString text = status.AfterFirst(' ').Trim(false);
    long code = 0;
    // "HTTP/1.1 404 Not Found" leaves "404", which is out of range. A line without a blank leaves
    // an empty text, which ToLong refuses, so it counts as no success.
    return text.BeforeFirst(' ').ToLong(&code) && code >= 200 && code <= 299;
}

CXMLNode CXMLTools::Walk(const wxArrayString& parts, size_t part, const CXMLNode& node)
{
    // All parts used up means that this node is the one sought; an empty path thus gives back the
    // starting node.
    if (node.IsEmpty() || part == parts.size())
        return node;
    // Children with a 2xx status first, then the ones without a status, then the others.
    std::vector<CXMLNode> ordered[3];
    const int count = node.ChildCount();
    for (int i = 0; i < count; ++i)
    {
        const CXMLNode child = node.Child(i);
        if (!Matches(child, parts[part]))
            continue;
        const CXMLNode status = GetChild("status", child);
        ordered[status.IsEmpty() ? 1 : IsSuccessStatus(status.Text()) ? 0 : 2].push_back(child);
    }
    // A child that matches but leads nowhere does not end the search; the next one is tried. If a
    // 404 propstat comes before a 200 one and both hold a displayname, the one under 200 is
    // returned. A property listed only under the 404 is still found, after the other groups gave
    // nothing. Within a group document order is kept.
    for (const std::vector<CXMLNode>& group : ordered)
        for (const CXMLNode& child : group)
        {
            const CXMLNode found = Walk(parts, part + 1, child);
            if (!found.IsEmpty())
                return found;
        }
    return CXMLNode();
}

bool CXMLTools::NodeExists(const wxString& path, const CXMLNode& node)
{
    return !Walk(SplitPath(path), 0, node).IsEmpty();
}

wxString CXMLTools::GetContentFromXML(const wxString& path, const CXMLNode& node)
{
    const CXMLNode found = Walk(SplitPath(path), 0, node);
    if (found.IsEmpty())
        return wxString();
    const wxString text = found.Text();
    return text.empty() ? found.ClearValue() : text;
}

CXMLNode CXMLTools::ReadReply(const wxMemoryBuffer& reply, XMLResults& results)
{
    // A reply that is not UTF-8 is not read: it gives the parser's error. The toolkit's reader
    // takes a sequence beyond U+10FFFF that it cannot write back later, so the check is ours.
    const char* data = static_cast<const char*>(reply.GetData());
    // An empty buffer may have no data pointer, and a std::string must not be built from null.
    const std::string bytes(data ? data : "", reply.GetDataLen());
    const wxString text = CTextEncoding::FindInvalidUtf8(bytes, 0) == std::string::npos
                              ? wxString::FromUTF8(bytes.data(), bytes.size())
                              : wxString();
    const CXMLNode top = CXMLNode::ParseString(text, results);
    if (results.error != 0 || top.IsEmpty())
        return CXMLNode();
    return GetRealRoot(top);
}

wxString CXMLTools::LoadContentFromXML(const wxString& path, const wxMemoryBuffer& reply)
{
    XMLResults results;
    const CXMLNode root = ReadReply(reply, results);
    return root.IsEmpty() ? wxString() : GetContentFromXML(path, root);
}

CXMLNode CXMLTools::ReadMultistatus(const wxMemoryBuffer& reply, CPluginHandler* pHandler)
{
    XMLResults results;
    const CXMLNode root = ReadReply(reply, results);
    // ReadReply gives an empty node only when parsing failed, so results holds an error code to
    // log here.
    if (root.IsEmpty())
    {
        LogTo(pHandler, 2, "XML parsing error %i (line: %i, char: %i)", results.error, results.line, results.column);
        return CXMLNode();
    }
    const CXMLNode multistatus = GetChild("multistatus", root);
    if (multistatus.IsEmpty())
        LogTo(pHandler, 2, "The multistatus was not found from the XML");
    return multistatus;
}

wxString CXMLTools::GetSupportItems(const CXMLNode& response)
{
    // When the set is missing, Walk gives an empty node, which has no children, and the loop below
    // does not run.
    const CXMLNode set = Walk(SplitPath("propstat/prop/supported-calendar-component-set"), 0, response);
    wxString items;
    const int count = GetChildCount("comp", set);
    for (int i = 0; i < count; ++i)
        items += GetChild("comp", set, i).Attribute("name") + "/";
    return items;
}

bool CXMLTools::ForEachResponse(const wxMemoryBuffer& reply, CPluginHandler* pHandler,
                                const std::function<void(const CXMLNode&)>& take)
{
    const CXMLNode multistatus = ReadMultistatus(reply, pHandler);
    if (multistatus.IsEmpty())
        return false;
    const int count = GetChildCount("response", multistatus);
    // take has run for each response before this function returns, so the callers' lambdas may
    // capture their locals by reference.
    for (int i = 0; i < count; ++i)
        take(GetChild("response", multistatus, i));
    return true;
}

bool CXMLTools::GetCalendars(const wxMemoryBuffer& reply, CCalDAVDataArray& calendars, CPluginHandler* pHandler,
                             bool* pEventsInRoot)
{
    return ForEachResponse(reply, pHandler, [&](const CXMLNode& response) {
        wxString name = GetContentFromXML("propstat/prop/displayname", response);
        const wxString href = GetContentFromXML("href", response);
        if (href.empty())
        {
            LogTo(pHandler, 16, "Skipping the calendar since it doesn't have a href");
            return;
        }
        // Tested before the resource type, because a single .ics resource is not a calendar and
        // would leave by the return below. The flag is only raised here, so the caller must set it
        // to false beforehand.
        if (pEventsInRoot && href.Lower().EndsWith(".ics"))
            *pEventsInRoot = true;
        if (name.empty())
        {
            // Falls back to the last part of the href: "/home/work/" gives "work". Percent escapes
            // stay as written. An href of slashes alone has no parts, and the calendar then keeps
            // an empty name but is not skipped for it.
            const wxArrayString parts = SplitPath(href);
            if (parts.empty())
                LogTo(pHandler, 16, "The display name was not set since the calendar name couldn't be parsed from the url: %s",
                      href);
            else
                name = parts.Last();
        }
        // A calendar home usually lists itself and other plain collections too; only a
        // resourcetype with a calendar element inside gets past this.
        if (!NodeExists("propstat/prop/resourcetype/calendar", response))
        {
            LogTo(pHandler, 16, "%s was ignored since its resource type is not calendar", name);
            return;
        }
        auto calendar = std::make_unique<CalDAVData>();
        calendar->strUrl = href;
        calendar->strName = name;
        calendar->strSupport = GetSupportItems(response);
        calendar->strCTag = GetContentFromXML("propstat/prop/getctag", response);
        calendars.push_back(std::move(calendar));
    });
}

namespace
{
// A reply that names one href twice describes that resource by its later response: what the
// earlier one gave is dropped, so no component keeps an ETag the href no longer has.
void ForgetResource(const wxString& href, CIcalComponentMap& map, CStringMap& keys)
{
    // The map owns its components, so each is freed before its entry goes. They are found by the
    // href property that GetCalendarComponents puts on them, since the map's keys do not contain
    // the href.
    for (auto it = map.begin(); it != map.end();)
    {
        if (CPluginHandler::GetXProperty(it->second, "X-TOSKAVELIN-CALDAV-HREF") == href)
        {
            icalcomponent_free(it->second);
            it = map.erase(it);
        }
        else
            ++it;
    }
    // Must follow the loop above: an entry is dropped when the component key it names is no longer
    // in the map.
    for (auto it = keys.begin(); it != keys.end();)
        it = map.count(it->second) ? std::next(it) : keys.erase(it);
}
}   // namespace

bool CXMLTools::GetCalendarComponents(const wxMemoryBuffer& reply, CIcalComponentMap* pMap, CStringMap& tags,
                                      CStringMap& keys, CPluginHandler* pHandler)
{
    return ForEachResponse(reply, pHandler, [&](const CXMLNode& response) {
        const wxString data = GetContentFromXML("propstat/prop/calendar-data", response);
        const wxString etag = GetContentFromXML("propstat/prop/getetag", response);
        const wxString href = GetContentFromXML("href", response);
        if (href.empty())
        {
            LogTo(pHandler, 2, "The calendar %s is either empty or points to a folder", href);
            return;
        }
        // This has to come before the tag is stored, or the href would count as seen at its first
        // response. An href already in the tags the caller passed in counts as seen too.
        if (tags.count(href) && pMap)
            ForgetResource(href, *pMap, keys);
        tags[href] = etag;
        // The ETag is recorded even when the response has no calendar data, so a listing of ETags
        // alone fills tags and nothing else.
        if (data.empty() || !pMap)
            return;
        icalcomponent* parsed = icalparser_parse_string(data.utf8_str());
        if (!parsed)
        {
            LogTo(pHandler, 2, "The event %s could not be parsed", href);
            return;
        }
        bool seriesKnown = false;
        for (icalcomponent* sub = icalcomponent_get_first_component(parsed, ICAL_ANY_COMPONENT); sub;
             sub = icalcomponent_get_next_component(parsed, ICAL_ANY_COMPONENT))
        {
            // The map needs components that outlive parsed. A sub-component still belongs to
            // parsed and would be freed with it at the end, while the clone stands on its own.
            icalcomponent* clone = icalcomponent_new_clone(sub);
            if (icalcomponent_isa(clone) == ICAL_VTIMEZONE_COMPONENT)
            {
                // The clone is handed over and not freed here. A time zone gets neither an href
                // property nor an entry in the map or in keys.
                Toskavelin_AddTimeZone(clone);
                continue;
            }
            CPluginHandler::CreateXProperty(clone, "X-TOSKAVELIN-CALDAV-HREF", href);
            CPluginHandler::CreateXProperty(clone, "X-TOSKAVELIN-CALDAV-ETAG", etag);
            wxString key = CPluginHandler::GetGuid(clone);
            // Without a UID there is no key to store the clone under, and nobody else would free
            // it.
            if (key.empty())
            {
                icalcomponent_free(clone);
                continue;
            }
            // An overridden occurrence shares its UID with the series, so its recurrence time is
            // added to keep the two apart: the series is "abc", the occurrence "abc-" and the
            // time. The string from libical belongs to the library and is not freed.
            icalproperty* recurrence = icalcomponent_get_first_property(clone, ICAL_RECURRENCEID_PROPERTY);
            if (recurrence)
                key += "-" + CPluginHandler::ConvertString(icaltime_as_ical_string(icalproperty_get_recurrenceid(recurrence)));
            // Of two components with the same key the later one stays; the earlier is freed first
            // because the map held the only pointer to it.
            auto earlier = pMap->find(key);
            if (earlier != pMap->end())
            {
                icalcomponent_free(earlier->second);
                earlier->second = clone;
            }
            else
                (*pMap)[key] = clone;
            // A resource that holds a series and its overridden occurrences is known by the
            // series, so that its deletion takes the whole series.
            if (!recurrence || !seriesKnown)
                keys[href] = key;
            seriesKnown = seriesKnown || !recurrence;
        }
        icalcomponent_free(parsed);
    });
}

#pragma once
// CXMLTools: reads the WebDAV replies (multistatus documents) of a CalDAV server. Elements are
// found by slash-separated paths of local names: an element matches a name when its name as
// written ends with it, so "D:href", "d:href" and "href" (a default namespace) are all found as
// "href". From a reply it takes the calendar collections listed under a calendar home and the
// resources of a collection with their ETags and iCalendar data.
//
// A path is followed into every matching child, not only the first: a response holds one
// propstat for the properties the server found and one for those it did not (with a 404
// status, and some servers send that one first), so the propstats with a 2xx status are
// searched first and the others after them.
//
// Everything from the server is untrusted: a reply that is no well-formed document or holds no
// multistatus is a logged warning and a false result, never a crash. Nothing here touches a
// file or the network. Threads: any, one reply at a time per call.

#include <functional>
#include <memory>
#include <vector>

#include <wx/arrstr.h>
#include <wx/buffer.h>
#include <wx/string.h>

#include "Application/Core/StringTypes.h"
#include "Plugins/CalDAVPlugin/XMLNode.h"
#include "Plugins/Common/Offline.h"

class CPluginHandler;

// One calendar collection found on the server.
struct CalDAVData
{
    wxString strUrl;       // its href as the server wrote it
    wxString strName;      // display name
    wxString strSupport;   // supported component kinds, each followed by "/" ("VEVENT/VTODO/")
    wxString strCTag;      // its ctag; empty when the server sent none
};

// Owns its calendars; clearing it deletes them.
typedef std::vector<std::unique_ptr<CalDAVData>> CCalDAVDataArray;

class CXMLTools
{
public:
    // The document element below a parse's top node: the first child whose name ends with
    // "xml" when there is one, else the node itself.
    static CXMLNode GetRealRoot(const CXMLNode& node);
    // The parts of a slash-separated path; doubled and trailing slashes give no empty parts.
    static wxArrayString SplitPath(const wxString& path);
    // The first matching child, or with an index i >= 0 the (i+1)-th matching one; empty when
    // there is none.
    static CXMLNode GetChild(const wxString& name, const CXMLNode& parent, int index = -1);
    static int GetChildCount(const wxString& name, const CXMLNode& parent);
    static bool NodeExists(const wxString& path, const CXMLNode& node);
    // The text of the element at the path, else the value of its first CDATA section; empty
    // when the element is missing.
    static wxString GetContentFromXML(const wxString& path, const CXMLNode& node);
    // GetContentFromXML on the reply's document element ("multistatus/response/..."); empty
    // for a reply that cannot be read.
    static wxString LoadContentFromXML(const wxString& path, const wxMemoryBuffer& reply);
    // The names of the component kinds of a response's supported-calendar-component-set, each
    // followed by "/"; empty when the set is absent.
    static wxString GetSupportItems(const CXMLNode& response);
    // Appends the calendar collections of the reply, in reply order. With pEventsInRoot, it is
    // raised when a listed href ends with ".ics". False for a reply without a multistatus.
    static bool GetCalendars(const wxMemoryBuffer& reply, CCalDAVDataArray& calendars, CPluginHandler* pHandler,
                             bool* pEventsInRoot = nullptr);
    // For each resource of the reply: tags[href] = its ETag; with a map, each component of its
    // calendar data (the caller owns them), keyed by UID or "UID-RECURRENCE-ID", carrying the
    // href and ETag in X-TOSKAVELIN-CALDAV-HREF and X-TOSKAVELIN-CALDAV-ETAG, and keys[href] =
    // the key of the series the resource holds (else of its last component); time zones go to
    // the application. False for a reply without a multistatus.
    static bool GetCalendarComponents(const wxMemoryBuffer& reply, CIcalComponentMap* pMap, CStringMap& tags,
                                      CStringMap& keys, CPluginHandler* pHandler);

    // Whether a WebDAV status line ("HTTP/1.1 200 OK") tells of success.
    static bool IsSuccessStatus(const wxString& status);

private:
    static bool Matches(const CXMLNode& node, const wxString& name);
    // The document element of the reply, or an empty node (with results telling why).
    static CXMLNode ReadReply(const wxMemoryBuffer& reply, XMLResults& results);
    // The multistatus of the reply, or an empty node after a logged warning.
    static CXMLNode ReadMultistatus(const wxMemoryBuffer& reply, CPluginHandler* pHandler);
    static CXMLNode Walk(const wxArrayString& parts, size_t part, const CXMLNode& node);
    // Hands each response of the reply's multistatus, in document order, to take; false (after
    // a logged warning) when the reply holds no multistatus.
    static bool ForEachResponse(const wxMemoryBuffer& reply, CPluginHandler* pHandler,
                                const std::function<void(const CXMLNode&)>& take);
};

/*
 * Keeps a calendar on a CalDAV server in step with the local one, from a thread that finds the
 * collection's URL, reads items, and uploads or deletes single ones. Requests pass through
 * NewTransfer, Perform and, for most results, ResultOf, while the XML replies are taken apart by
 * CXMLTools. Reading and writing share maps keyed by a resource's path: its last known ETag, its
 * UID, and which version replaced which. Initialize has to find m_CalendarUrl before ReadItems
 * does anything. Uploads that got no answer are recorded in a side file, so that a later try can
 * tell whether the server took them.
 */
#include "Plugins/CalDAVPlugin/CalDAVThread.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <wx/filefn.h>
#include <wx/intl.h>
#include <wx/mstream.h>

#include "Application/Core/Clock.h"
#include "Application/Core/ForeignText.h"
#include "Application/Core/SafeFile.h"
#include "Application/Model/CalendarProblems.h"
#include "Application/Model/Util.h"
#include "Plugins/CalDAVPlugin/XMLTools.h"
#include "Plugins/Common/API.h"
#include "Plugins/Common/OnlineServices.h"
#include "Plugins/Common/ScrubbedLog.h"
#include "Plugins/Common/ServiceReply.h"
#include "Plugins/Common/UnansweredMark.h"
#include "Plugins/NetworkPlugin/NetworkThread.h"

namespace
{
const char* const c_UserAgent = "Toskavelin-CalDAVPlugin/1.0";
// Left without its closing bracket, so that a caller can add a namespace of its own first, as
// GetCalendarUrl does for the ctag.
const char* const c_PropfindStart =
    "<D:propfind xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:caldav\"";

bool StartsWithNoCase(const wxString& text, const wxString& start)
{
    return text.Lower().StartsWith(start.Lower());
}
}   // namespace

// Takes over the settings, which the destructor deletes. A joinable thread does not delete itself:
// its owner has to wait for it and then delete it. Both the handler and the settings may be null,
// and the other methods test for that where it matters.
CCalDAVThread::CCalDAVThread(CCalDAVHandler* handler, CalDAVSettings* settings)
    : wxThread(wxTHREAD_JOINABLE), m_Handler(handler), m_Settings(settings)
{
    if (!m_Settings)
        return;
    const wxString plugin = m_Handler ? m_Handler->GetPlugin() : wxString("CalDAV Calendar");
    const wxString name = m_Handler ? m_Handler->GetName() : wxString();
    // Decoded in place, so from here on m_Settings holds the plain password. The second argument
    // is built from the plugin's and the calendar's name, so it changes when either does.
    if (!m_Settings->password.empty())
        Toskavelin_Decode(m_Settings->password, plugin + "-" + name);
    // The proxy password goes with a fixed word instead, independent of the calendar's name.
    if (!m_Settings->proxy_password.empty())
        Toskavelin_Decode(m_Settings->proxy_password, "Proxy");
    // The plugin and calendar names are part of the file name, which keeps the offline copies of
    // several calendars apart in the same folder.
    InitOfflineFile(m_Settings->backupPath.GetPath(wxPATH_GET_VOLUME), plugin + "-" + name + "-Offline",
                    m_Settings->keepOfflineCopy);
}

CCalDAVThread::~CCalDAVThread()
{
    delete m_Settings;
}

wxThread::ExitCode CCalDAVThread::Entry()
{
    // HandleOperations runs for the life of the thread and its result becomes the exit code.
    // Without settings it gets a poll frequency of 0 and no proxy retry.
    return HandleOperations(m_Handler, m_Settings ? m_Settings->pollFrequency : 0,
                            m_Settings && m_Settings->retryProxy);
}

// ---- One pass -------------------------------------------------------------------------------

uint32_t CCalDAVThread::Initialize(COffline*, bool)
{
    // The URL is looked up once: as soon as it is known, later passes skip the discovery requests.
    // If the lookup leaves it empty, the next pass tries again.
    if (!m_Settings || !m_CalendarUrl.empty())
        return SOURCE_RESULT_OK;
    return GetCalendarUrl(m_Settings->calendar, m_CalendarUrl);
}

uint32_t CCalDAVThread::Finalize()
{
    // Nothing to close here: each request makes its own curl handle and frees it when it goes out
    // of scope.
    return SOURCE_RESULT_OK;
}

// Chooses between a full read and a read of the changes only. With no URL found yet it returns OK
// without touching the network, as Initialize has already dealt with the failure.
uint32_t CCalDAVThread::ReadItems(COffline* pOffline, const icaltimetype& icalLastRead, bool bPolling)
{
    if (!m_Settings || m_CalendarUrl.empty())
        return SOURCE_RESULT_OK;
    uint32_t result = SOURCE_RESULT_OK;
    // A null or invalid time means there was no earlier read to build on, so the whole collection
    // is fetched; otherwise the ETags of the last read tell what changed.
    if (!icaltime_is_null_time(icalLastRead) && icaltime_is_valid_time(icalLastRead))
        result = DownloadChanges(pOffline, bPolling);
    else
    {
        // The components in this map need an owner at every turn: DownloadData frees them when it
        // fails, and UpdateOffline hands on or frees them when it succeeds, so nothing is left to
        // free here.
        CIcalComponentMap online;
        result = DownloadData(online, bPolling);
        if (result == SOURCE_RESULT_OK)
            result = UpdateOffline(pOffline, icalLastRead, online);
    }
    // The server answers again: the next time it is out of reach the user hears of it.
    if (result == SOURCE_RESULT_OK && m_Handler)
        Toskavelin_ClearProblems(m_Handler->GetName(), CALENDAR_PROBLEM_UNREACHABLE);
    return result;
}

// ---- Writing --------------------------------------------------------------------------------

namespace
{
// Both are stored on the item itself and tie it to its resource: the href says where it lives, the
// ETag which version it was read or written as. Their common start makes Fingerprint leave them
// out.
const char* const c_HrefProperty = "X-TOSKAVELIN-CALDAV-HREF";
const char* const c_ETagProperty = "X-TOSKAVELIN-CALDAV-ETAG";
// The prefix libical gives the TZIDs of its built-in zones.
const char* const c_BuiltInZonePrefix = "/freeassociation.sourceforge.net/";

// A transfer that never reached the server, or lost it on the way (also one that stalled or
// ended without an answer): the change is sent again later. The server may have taken it: an
// upload then finds its resource holding just this item (ServerHolds), a removal finds it gone.
bool LostConnection(CURLcode code)
{
    // The same codes that ResultOf turns into SOURCE_RESULT_NO_CONNECTION; a code added to one
    // list belongs in the other as well. An abort by the callback is not among them, because the
    // callers handle a stop on their own.
    return code == CURLE_COULDNT_RESOLVE_PROXY || code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_CONNECT ||
           code == CURLE_RECV_ERROR || code == CURLE_SEND_ERROR || code == CURLE_GOT_NOTHING ||
           code == CURLE_OPERATION_TIMEDOUT;
}

// The text of an event, task or journal entry made independent of how it was written: each
// property (unfolded) and each part on its own, sorted.
std::string Fingerprint(icalcomponent* component)
{
    std::vector<std::string> parts;
    for (icalproperty* property = icalcomponent_get_first_property(component, ICAL_ANY_PROPERTY); property;
         property = icalcomponent_get_next_property(component, ICAL_ANY_PROPERTY))
    {
        // This program's own marks (the ETag it knew, the waiting mark) say nothing of the item.
        const char* xName = icalproperty_isa(property) == ICAL_X_PROPERTY ? icalproperty_get_x_name(property) : nullptr;
        // The number is the length of "X-TOSKAVELIN-"; the comparison takes in any property whose
        // name starts with it.
        if (xName && std::strncmp(xName, "X-TOSKAVELIN-", 13) == 0)
            continue;
        // The variant ending in _r returns a buffer that belongs to the caller, hence the free two
        // lines on.
        char* text = icalproperty_as_ical_string_r(property);
        std::string line = text ? text : "";
        icalmemory_free_buffer(text);
        // Takes out the line folds, since a server may fold at another column. "SUMMARY:Team
        // me\r\n eting" becomes "SUMMARY:Team meeting": the match is at the line feed, and with a
        // carriage return before it three characters go instead of two.
        for (size_t at = line.find("\n "); at != std::string::npos; at = line.find("\n ", at))
        {
            const bool cr = at > 0 && line[at - 1] == '\r';
            line.erase(at - (cr ? 1 : 0), cr ? 3 : 2);
        }
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        parts.push_back(line);
    }
    // Nested parts such as alarms are fingerprinted the same way. The brackets keep a part's text
    // from being mistaken for a property of its parent.
    for (icalcomponent* child = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT); child;
         child = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT))
        parts.push_back("[" + Fingerprint(child) + "]");
    // Sorting is what makes two texts with the same properties in another order compare equal.
    std::sort(parts.begin(), parts.end());
    // The kind goes first, so an event and a task with equal properties still differ.
    std::string result = icalcomponent_kind_to_string(icalcomponent_isa(component));
    for (const std::string& part : parts)
        result += "\n" + part;
    return result;
}

// The fingerprints of the events, tasks and journal entries of a VCALENDAR text, sorted; empty
// when the text is none.
std::vector<std::string> ItemFingerprints(const std::string& text)
{
    std::vector<std::string> items;
    icalcomponent* root = icalparser_parse_string(text.c_str());
    if (!root)
        return items;
    for (icalcomponent* child = icalcomponent_get_first_component(root, ICAL_ANY_COMPONENT); child;
         child = icalcomponent_get_next_component(root, ICAL_ANY_COMPONENT))
    {
        // Only the items count. A VTIMEZONE or a PRODID that the server put in or rewrote does not
        // make the same item look different.
        const icalcomponent_kind kind = icalcomponent_isa(child);
        if (kind == ICAL_VEVENT_COMPONENT || kind == ICAL_VTODO_COMPONENT || kind == ICAL_VJOURNAL_COMPONENT)
            items.push_back(Fingerprint(child));
    }
    icalcomponent_free(root);
    // Sorted like the properties, so that the order of a series' exceptions in the text does not
    // matter to SameItems.
    std::sort(items.begin(), items.end());
    return items;
}

// An ETag from a reply as it may go into a header: a line break in it never makes a header of
// its own.
wxString Printable(const wxString& etag)
{
    // Drops control characters and keeps everything else, blanks and quotes included: an ETag of
    // "ab", a line break and "c" becomes "abc".
    wxString printable;
    for (const wxUniChar c : etag)
        if (c >= ' ' && c != 0x7F)
            printable += c;
    return printable;
}

// The first line of the record of uploads without an answer.
const char* const c_UnansweredHeader = "Toskavelin CalDAV uploads without an answer 1\n";

// The part of a URL after its "scheme://host[:port]".
wxString PathOf(const wxString& url)
{
    const wxString server = CCalDAVThread::ExtractServerFromUrl(url);
    return url.Mid(server.length());
}
}   // namespace

// True for names that can stand in a URL path with no escaping. A slash, a blank, a percent sign
// or a question mark makes it false, and so does an empty name.
bool CCalDAVThread::IsPlainName(const wxString& name)
{
    if (name.empty())
        return false;
    for (const wxUniChar c : name)
    {
        // Compared against ASCII ranges rather than asked of the locale, so an accented letter
        // counts as not plain on every system.
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letter && c != '-' && c != '_' && c != '.' && c != '@')
            return false;
    }
    return true;
}

// Derives the last part of a new resource's URL from the item's UID: "{AB-12}" gives "AB-12",
// while "a/b" gives a digest. The name has to come out the same at each call, because RemoveItems
// and BeforeOfflineWrite work out the URL again instead of storing it.
wxString CCalDAVThread::ResourceName(icalcomponent* pIcalComponent)
{
    wxString name = CPluginHandler::GetGuid(pIcalComponent);
    name.Replace("{", "");
    name.Replace("}", "");
    if (IsPlainName(name))
        return name;
    // A UID that would change the path or break the URL names no resource itself, but its
    // digest does: the same at every try, so a try whose reply was lost is found again.
    const wxString digest = CUnansweredMark::Digest(CPluginHandler::GetGuid(pIcalComponent));
    // The digest is taken of the UID as it stands, braces included. A fresh GUID is used only when
    // there is no digest.
    return digest.empty() ? CUtil::CreateGUID() : digest;
}

wxString CCalDAVThread::NewResourceUrl(icalcomponent* pIcalComponent) const
{
    // Puts exactly one slash between collection and name, however the server wrote the
    // collection's URL. Needs m_CalendarUrl to be set, or the result would have no server.
    return m_CalendarUrl + (m_CalendarUrl.EndsWith("/") ? "" : "/") + ResourceName(pIcalComponent) + ".ics";
}

// The absolute URL of the item's resource, or empty when it has none on this server. Callers take
// empty to mean a new item, so one copied from a calendar on another host is created here afresh
// instead of being written back there.
wxString CCalDAVThread::ServerHref(icalcomponent* pIcalComponent) const
{
    const wxString href = CPluginHandler::GetXProperty(pIcalComponent, c_HrefProperty);
    if (href.empty() || !IsOnConfiguredServer(href))
        return wxString();
    return MakeAbsolute(href);
}

// The caller owns the calendar returned. PRODID and VERSION are added because iCalendar demands
// both in a VCALENDAR.
icalcomponent* CCalDAVThread::CreateCalendar()
{
    icalcomponent* calendar = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
    icalcomponent_add_property(calendar,
                               icalproperty_new_prodid(wxString::Format("-//Toskavelin/CalDAVPlugin V%i.%i//EN", 1, 8).utf8_str()));
    icalcomponent_add_property(calendar, icalproperty_new_version("2.0"));
    return calendar;
}

// Builds the VCALENDAR sent for one item, with its time zone ahead of it. The item passed in is
// not changed, as everything added goes into copies.
std::string CCalDAVThread::UploadText(icalcomponent* pIcalComponent) const
{
    icalcomponent* calendar = CreateCalendar();
    icaltimezone* zone = Toskavelin_CheckForTimeZone(pIcalComponent);
    // Cloned because the original belongs to the zone, while whatever is added to the calendar is
    // freed along with it.
    if (icalcomponent* vtimezone = zone ? icaltimezone_get_component(zone) : nullptr)
        icalcomponent_add_component(calendar, icalcomponent_new_clone(vtimezone));
    icalcomponent* item = icalcomponent_new_clone(pIcalComponent);
    // Done on the copy, so the end made up for the upload does not show in the user's own item.
    AddDTEND(item);
    icalcomponent_add_component(calendar, item);
    char* text = icalcomponent_as_ical_string_r(calendar);
    std::string body = text ? text : "";
    icalmemory_free_buffer(text);
    icalcomponent_free(calendar);
    // Some servers know zones only by their Olson names.
    const char* tzid = zone ? icaltimezone_get_tzid(zone) : nullptr;
    const char* location = zone ? icaltimezone_get_location(zone) : nullptr;
    // Applies only to zones libical brought along, and only for hosts on the list. A zone with a
    // TZID of its own, or with no location, keeps its name.
    if (tzid && location && *location && std::strncmp(tzid, c_BuiltInZonePrefix, std::strlen(c_BuiltInZonePrefix)) == 0 &&
        COnlineServices::UrlHasHost(COnlineServices::HOSTS_CALENDAR_QUERY, m_CalendarUrl))
    {
        const std::string from = tzid, to = location;
        // Replaces each occurrence, so the TZID in the VTIMEZONE and those in the item's times
        // still match. The search goes on behind the inserted text and therefore moves forward
        // each time.
        for (size_t at = body.find(from); at != std::string::npos; at = body.find(from, at + to.size()))
            body.replace(at, from.size(), to);
    }
    return body;
}

// Uploads one item, new or changed, and records the outcome. SOURCE_RESULT_NO_CONNECTION means the
// change has to be sent again. A refusal by the server returns SOURCE_RESULT_OK all the same: the
// failure is told through ReportWritten and, unless bSilent, a message. On success the item gets
// its new ETag and href, and the maps used by the next poll are brought up to date.
uint32_t CCalDAVThread::WriteItems(icalcomponent* pIcalComponent, COffline* pOffline, bool bSilent)
{
    if (!pIcalComponent || !m_Settings)
        return SOURCE_RESULT_OK;
    // An offline change that reached the server since it was queued (the user's own write of
    // it went first) is not sent again: the offline copy holds it as the server's.
    if (bSilent && pOffline)
    {
        // The stored component belongs to the offline copy, so the lock is held for as long as the
        // pointer is used.
        wxCriticalSectionLocker lock(pOffline->GetCriticalSection());
        icalcomponent* stored = pOffline->GetComponent(COffline::GetFullID(pIcalComponent));
        // Both signs are needed: no mark of waiting for the server, and an ETag that shows the
        // server has had it.
        if (stored && CPluginHandler::GetXProperty(stored, "X-TOSKAVELIN-OFFLINE").empty() &&
            !CPluginHandler::GetXProperty(stored, c_ETagProperty).empty())
        {
            if (m_Handler)
                m_Handler->LogArgs(16, "The offline change of \"%s\" is on the server already.",
                                   CPluginHandler::GetGuid(pIcalComponent));
            return SOURCE_RESULT_OK;
        }
    }
    // An empty href decides two things further down: the URL has to be made up, and the href has
    // to be stored on the item after the upload.
    wxString url = ServerHref(pIcalComponent);
    const bool isNew = url.empty();
    if (isNew)
        url = NewResourceUrl(pIcalComponent);
    // The version the change was made from, or the one that took its place since: an upload of
    // this item gone before it (a change made while that one was on its way carries what the
    // calendar held then), or another client's version a newer change waiting here won over.
    // A new item made by such an upload is no new item any more.
    const wxString based =
        GoesOver(PathOf(url), isNew ? wxString() : CPluginHandler::GetXProperty(pIcalComponent, c_ETagProperty));
    // The condition keeps the upload from overwriting something unknown. A new item asks that
    // nothing be there yet, a changed one that the version it was made from still be there; when
    // this fails the server answers 412. Hosts on the unconditional list get no condition for a
    // changed item, but still one for a new item.
    wxString condition;
    if (isNew && based.empty())
        condition = "If-None-Match: *";
    else if (!COnlineServices::UrlHasHost(COnlineServices::HOSTS_UNCONDITIONAL_UPDATE, m_CalendarUrl))
    {
        wxString etag = Printable(based);
        // A change the offline copy found newer than the server's (the merge took its ETag off)
        // replaces the version the last read found; not every server takes "If-Match: *".
        auto read = m_EventTagMap.find(PathOf(url));
        // Looked up only when the item carries no ETag. Taking the last read one in other cases
        // would let the change overwrite another client's version without anyone noticing.
        if (etag.empty() && read != m_EventTagMap.end())
            etag = Printable(read->second);
        // With no version known at all, the star asks only that the resource exist.
        condition = etag.empty() ? wxString("If-Match:*") : "If-Match: " + etag;
    }
    bool written = false;
    wxMemoryBuffer headers;
    // Kept in one variable, as the same text may be sent twice, compared with what the server
    // holds, and stored in the record.
    const std::string text = UploadText(pIcalComponent);
    long status = 0;
    CURLcode code = Put(url, text, condition, headers, status);
    // Put gives this code when it got no handle, so nothing was sent; the report at the end then
    // says the write failed.
    if (code == CURLE_FAILED_INIT)
        Toskavelin_Log(1, L"The network library is not initialized.");
    else
    {
        // An earlier try whose reply was lost (or that stalled) may have stored this very change:
        // the server then refuses the condition (the resource exists, or has a newer ETag),
        // though it holds just this item. Or it stored the version sent before this one, whose
        // reply was lost: this change then goes on top of it, once.
        wxString heldTag;
        bool held = false;
        // The record is loaded on first use, so this has to come before the lookup in
        // m_Unanswered.
        ReadUnanswered();
        auto earlier = m_Unanswered.find(RecordedUrl(url));
        std::string stored;
        // The resource is fetched only after a 412, the one answer that can mean an earlier try
        // got through. If the fetch fails, the 412 stands as a plain refusal.
        if (code == CURLE_OK && status == 412 && ReadResource(url, stored, heldTag))
        {
            held = SameItems(text, stored);
            if (held && m_Handler)
                m_Handler->LogArgs(4, "%s holds this item as it was sent (the reply to an earlier upload was lost).",
                                   Shown(url));
            else if (earlier != m_Unanswered.end() && !heldTag.empty() && SameItems(earlier->second, stored))
            {
                if (m_Handler)
                    m_Handler->LogArgs(4, "%s holds the version of this item sent before (its reply was lost); the "
                                          "change is sent on top of it.",
                                       Shown(url));
                // The headers of the refused try are dropped, so that the ETag read below can only
                // come from the second reply.
                headers.SetDataLen(0);
                // Still conditional, on the version just compared: if another client writes
                // between the fetch and this upload, the server refuses it.
                code = Put(url, text, "If-Match: " + Printable(heldTag), headers, status);
            }
        }
        // The old entry has served its purpose whichever way this try went. If this one lost its
        // answer too, its own text is recorded below. The call erases the entry, so the iterator
        // must not be used after it.
        if (earlier != m_Unanswered.end())
            NoteUnanswered(url, std::string());
        // An item found to be held counts as written, although the last status was 412.
        if (held || (code == CURLE_OK && status >= 200 && status <= 299))
        {
            const CStringMap replied = ParseHeaders(headers);
            bool changed = false;
            auto etag = replied.find("etag");
            // The tag comes from the fetched resource when the server held the item already, and
            // from the upload's reply otherwise. A server may leave it out of that reply; the item
            // then keeps the ETag it had.
            const bool tagged = held ? !heldTag.empty() : etag != replied.end();
            const wxString tag = held ? heldTag : tagged ? etag->second : wxString();
            if (tagged)
            {
                CPluginHandler::CreateXProperty(pIcalComponent, c_ETagProperty, tag);
                changed = true;
            }
            if (isNew)
            {
                // Stored without the server, so it is completed from the configured URL when used.
                CPluginHandler::CreateXProperty(pIcalComponent, c_HrefProperty, PathOf(url));
                changed = true;
            }
            // Not over a removal of the item made since, nor over a later change of it, here or
            // in the calendar: those wait to be sent.
            const bool kept = pOffline ? pOffline->WriteSentCopy(pIcalComponent)
                                       : !LaterChangeQueued(CPluginHandler::GetGuid(pIcalComponent));
            // A clone is handed over, as the caller goes on using its own component. Without a new
            // ETag or href the calendar has nothing to learn.
            if (changed && kept)
                Toskavelin_AddComponent(icalcomponent_new_clone(pIcalComponent), m_Handler, 2);
            // The collection as last read holds it now, so that the next poll sees it deleted
            // or changed by others (and not our own upload as a change); a change still on its
            // way made from the version this one replaced goes over this one.
            const wxString path = PathOf(url);
            // Makes a chain that GoesOver follows. A new item stored as "v1" notes empty to "v1",
            // and its next upload notes "v1" to "v2"; a change still based on the empty version
            // then goes over "v2". Equal tags are left out, as such a step would lead to itself.
            if (!tag.empty() && tag != based)
                m_Replaced[path][based] = tag;
            // An empty tag is stored on purpose: it differs from the one the server will list, so
            // the next check for changes fetches the item and learns its ETag.
            m_EventTagMap[path] = tag;
            m_EventUIDMap[path] = COffline::GetFullID(pIcalComponent);
            written = true;
        }
        else
        {
            (void)ResultOf(code, status);
            // The server may have taken it without an answer.
            if (code == CURLE_ABORTED_BY_CALLBACK || LostConnection(code))
                NoteUnanswered(url, text);
            // Asked to stop: kept for the next try (the next start), and nothing is told.
            if (code == CURLE_ABORTED_BY_CALLBACK)
                return SOURCE_RESULT_NO_CONNECTION;
            // The server was never reached or the connection broke: the loop sends it again,
            // and the editor hears at the first try that it is not written yet.
            if (LostConnection(code))
            {
                // Reported as no connection rather than as failed, because the change stays
                // waiting.
                ReportWritten(CalendarName(), SOURCE_RESULT_NO_CONNECTION, CUtil::GetGUID(pIcalComponent));
                return SOURCE_RESULT_NO_CONNECTION;
            }
            // Only the message box depends on bSilent; the report below is made either way.
            if (!bSilent)
                ShowError(wxString::Format(wxGetTranslation("Error uploading the data to the url:\n%s\n\nServer returned "
                                                            "result: (%i) %i %s."),
                                           Shown(url), static_cast<int>(code), static_cast<int>(status),
                                           GetError(code, status, PROTOCOL_HTTP)));
        }
    }
    ReportWritten(CalendarName(), written ? SOURCE_RESULT_OK : SOURCE_RESULT_FAILED, CUtil::GetGUID(pIcalComponent));
    return SOURCE_RESULT_OK;
}

// The newest known version that took the place of the given one, or the given one itself when
// nothing did. With the steps empty to "v1" and "v1" to "v2" noted for a path, the empty version
// gives "v2" after two steps.
wxString CCalDAVThread::GoesOver(const wxString& path, const wxString& etag) const
{
    auto resource = m_Replaced.find(path);
    if (resource == m_Replaced.end())
        return etag;
    wxString now = etag;
    // Each step is a later version; the count ends a loop a confused server could make.
    for (size_t steps = 0; steps < resource->second.size(); ++steps)
    {
        auto next = resource->second.find(now);
        if (next == resource->second.end())
            break;
        now = next->second;
    }
    return now;
}

// Used when there is no offline copy to ask. Without a handler or a UID the answer is no, and
// WriteItems then takes its own copy as current.
bool CCalDAVThread::LaterChangeQueued(const wxString& uid) const
{
    if (!m_Handler || uid.empty())
        return false;
    const std::vector<wxString> queued = m_Handler->QueuedChangeUids();
    // Looks at both places where the handler keeps pending work, the queued writes and the queued
    // changes.
    return m_Handler->HasQueuedWrite(uid) || std::find(queued.begin(), queued.end(), uid) != queued.end();
}

// Moves a change about to be kept offline onto the version that replaced the one it was made from.
// Say a new item is edited while its first upload is under way: the edit has no ETag and no href,
// and once that upload is stored as "v1" it gets both, so it is sent as a change of "v1" and not
// as a second new item.
void CCalDAVThread::BeforeOfflineWrite(icalcomponent* pIcalComponent)
{
    if (!pIcalComponent || !m_Settings)
        return;
    wxString url = ServerHref(pIcalComponent);
    const bool isNew = url.empty();
    // The path of a new item is built from the collection's URL, so before discovery there is
    // nothing to look up.
    if (isNew && m_CalendarUrl.empty())
        return;
    if (isNew)
        url = NewResourceUrl(pIcalComponent);
    const wxString etag = isNew ? wxString() : CPluginHandler::GetXProperty(pIcalComponent, c_ETagProperty);
    const wxString over = GoesOver(PathOf(url), etag);
    // No replacement known: the item keeps what it has, whether that is an ETag or none.
    if (over.empty() || over == etag)
        return;
    CPluginHandler::CreateXProperty(pIcalComponent, c_ETagProperty, over);
    // Only needed for an item that counted as new; any other was found by the href it already has.
    if (isNew)
        CPluginHandler::CreateXProperty(pIcalComponent, c_HrefProperty, PathOf(url));
}

// Where the record of unanswered uploads is kept. A result that is not OK means there is no record
// file, and the uploads are then remembered in m_Unanswered for this run only.
wxFileName CCalDAVThread::UnansweredFile() const
{
    // Only in a folder of the program's: never a path relative to wherever it runs.
    const wxFileName file = SideFile("Unanswered", "txt");
    return file.IsOk() && file.IsAbsolute() ? file : wxFileName();
}

// Loads the record into m_Unanswered, once per thread. The methods that use the map call this
// first, so entries from the file cannot overwrite newer ones.
void CCalDAVThread::ReadUnanswered()
{
    if (m_UnansweredRead)
        return;
    // Set before the file is opened, so a missing or unreadable record is tried and logged once,
    // not at each upload.
    m_UnansweredRead = true;
    const wxFileName file = UnansweredFile();
    if (!file.IsOk() || !file.FileExists())
        return;
    std::string bytes;
    // The first line must match to the byte; a record in another format is not interpreted.
    bool good = CSafeFile::ReadAll(file.GetFullPath(), bytes) && bytes.compare(0, std::strlen(c_UnansweredHeader),
                                                                                c_UnansweredHeader) == 0;
    // "<URL>\n<length>\n<text>\n" for each upload.
    size_t at = good ? std::strlen(c_UnansweredHeader) : bytes.size();
    // Each turn reads one entry. In "U\n5\nHELLO\n" the breaks are at 1 and 3, the text starts at
    // 4, the byte at 4 + 5 = 9 must be a line feed, and the next entry starts at 10. The length is
    // what allows the text to hold line breaks of its own.
    while (good && at < bytes.size())
    {
        const size_t urlEnd = bytes.find('\n', at);
        // Searched only if the first break was found: npos + 1 would be 0 and start again from the
        // front.
        const size_t lengthEnd = urlEnd == std::string::npos ? urlEnd : bytes.find('\n', urlEnd + 1);
        good = lengthEnd != std::string::npos;
        if (!good)
            break;
        const std::string length = bytes.substr(urlEnd + 1, lengthEnd - urlEnd - 1);
        char* end = nullptr;
        const unsigned long long size = std::strtoull(length.c_str(), &end, 10);
        const size_t textStart = lengthEnd + 1;
        // The check for digits is there because strtoull also takes blanks and signs, and "-1"
        // would come out as a huge number. The size is compared with the whole file first, so that
        // the sum after it cannot wrap around.
        good = !length.empty() && end && *end == '\0' && length.find_first_not_of("0123456789") == std::string::npos &&
               size < bytes.size() && textStart + size < bytes.size() && bytes[textStart + size] == '\n';
        const wxString url = CForeignText::FromBytes(bytes.data() + at, urlEnd - at);
        good = good && !url.empty();
        // Stored under the same form of the URL that lookups use.
        if (good)
            m_Unanswered[RecordedUrl(url)] = bytes.substr(textStart, size);
        at = textStart + size + 1;
    }
    if (!good && m_Handler)
        m_Handler->LogArgs(1, "The record of uploads without an answer \"%s\" cannot be read; what it holds is left out.",
                           file.GetFullPath());
}

// Writes the whole map to the record file, which therefore always has to be loaded before this is
// called. An empty map removes the file instead of leaving one with just a header.
void CCalDAVThread::KeepUnanswered()
{
    const wxFileName file = UnansweredFile();
    if (!file.IsOk())
        return;
    wxString error;
    if (m_Unanswered.empty())
    {
        if (file.FileExists() && !wxRemoveFile(file.GetFullPath()) && m_Handler)
            m_Handler->LogArgs(1, "Unable to remove the record of uploads without an answer \"%s\".", file.GetFullPath());
        return;
    }
    std::string bytes = c_UnansweredHeader;
    for (const auto& entry : m_Unanswered)
    {
        // A URL with a line break could not be read back; it is known for this run only.
        if (entry.first.Contains("\n") || entry.first.Contains("\r"))
            continue;
        // Held in a variable so that the bytes stay valid while they are appended; the length in
        // bytes may differ from that of the wxString.
        const wxScopedCharBuffer url = entry.first.utf8_str();
        bytes.append(url.data(), url.length());
        bytes += "\n" + std::to_string(entry.second.size()) + "\n" + entry.second + "\n";
    }
    // The folder is made for this user alone, as the record holds the full text of calendar items.
    if (!file.DirExists())
        wxFileName::Mkdir(file.GetPath(), 0700, wxPATH_MKDIR_FULL);
    if (!CSafeFile::Replace(file.GetFullPath(), bytes, error) && m_Handler)
        m_Handler->LogArgs(1, "Unable to write the record of uploads without an answer \"%s\": %s", file.GetFullPath(),
                           error);
}

// An empty text forgets the upload, any other text replaces what was recorded for the URL. The
// record is read first because KeepUnanswered overwrites the file and would lose the entries of an
// earlier run.
void CCalDAVThread::NoteUnanswered(const wxString& url, const std::string& text)
{
    ReadUnanswered();
    if (text.empty())
        m_Unanswered.erase(RecordedUrl(url));
    else
        m_Unanswered[RecordedUrl(url)] = text;
    KeepUnanswered();
}

wxString CCalDAVThread::RecordedUrl(const wxString& url)
{
    // The record ends up on disk, so credentials in the URL are taken out. Since lookups go
    // through here as well, the shortened form still finds its entry.
    return CNetworkThread::HideCredentials(url);
}

// Whether the server's text holds the same items as the one sent, no matter how it was folded,
// ordered or supplied with zones.
bool CCalDAVThread::SameItems(const std::string& sent, const std::string& stored)
{
    const std::vector<std::string> ours = ItemFingerprints(sent);
    // Without the test for empty, two texts that both fail to parse would count as equal, and an
    // upload that was refused would pass for stored.
    return !ours.empty() && ours == ItemFingerprints(stored);
}

// Fetches a resource with a plain GET, curl's default. False means it could not be read, for
// whatever reason. True with an empty etag means the server named no version, and callers have to
// check for that.
bool CCalDAVThread::ReadResource(const wxString& url, std::string& stored, wxString& etag)
{
    wxMemoryBuffer reply, headers;
    CCurlPtr curl = NewTransfer(url, &reply, &headers);
    if (!curl)
        return false;
    long status = 0;
    if (Perform(curl.get(), status) != CURLE_OK || status < 200 || status > 299)
        return false;
    // Taken as bytes with their length, without decoding: the text goes on to the iCalendar
    // parser.
    stored.assign(static_cast<const char*>(reply.GetData()), reply.GetDataLen());
    const CStringMap replied = ParseHeaders(headers);
    auto found = replied.find("etag");
    etag = found != replied.end() ? found->second : wxString();
    return true;
}

// Sends one upload and leaves judging the status to the caller, which may have to try a second
// time with another condition. The headers are collected for the ETag in them.
CURLcode CCalDAVThread::Put(const wxString& url, const std::string& text, const wxString& condition,
                            wxMemoryBuffer& headers, long& status)
{
    wxMemoryBuffer reply;
    CCurlPtr curl = NewTransfer(url, &reply, &headers);
    if (!curl)
        return CURLE_FAILED_INIT;
    // curl may have to send the body again, for instance after a sign-in challenge or a redirect.
    // The read function is given the first buffer; the second keeps the full text for the seek
    // function to go back to. Both have to outlive the transfer.
    wxMemoryBuffer send, copy;
    send.AppendData(text.data(), text.size());
    copy.AppendData(text.data(), text.size());
    CMemSeekBuffers buffers(&send, &copy);
    curl_easy_setopt(curl.get(), CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_READFUNCTION, &CThreadHelper::MemRead);
    curl_easy_setopt(curl.get(), CURLOPT_READDATA, static_cast<void*>(&send));
    // With the size known curl sends a Content-Length, which servers that refuse chunked uploads
    // need. The option takes a curl_off_t, hence the cast.
    curl_easy_setopt(curl.get(), CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(text.size()));
    curl_easy_setopt(curl.get(), CURLOPT_SEEKFUNCTION, &CThreadHelper::MemSeek);
    curl_easy_setopt(curl.get(), CURLOPT_SEEKDATA, static_cast<void*>(&buffers));
    curl_slist* list = curl_slist_append(nullptr, "Content-Type: text/calendar");
    if (!condition.empty())
        list = curl_slist_append(list, condition.utf8_str());
    // A header with nothing after the colon tells curl to leave out its own. This stops "Expect:
    // 100-continue", for which some servers never send the interim answer.
    if (m_Settings->dontSendContinue)
        list = curl_slist_append(list, "Expect:");
    // curl uses the list without copying it, so it has to live until the transfer is over; the
    // owner frees it on the way out.
    std::unique_ptr<curl_slist, CListFree> owner(list);
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, list);
    if (m_Handler)
        m_Handler->LogArgs(4, "Uploading: %s", Shown(url));
    status = 0;
    return Perform(curl.get(), status);
}

// Deletes the item's resource. SOURCE_RESULT_NO_CONNECTION asks for another try; a resource
// already gone counts as success.
uint32_t CCalDAVThread::RemoveItems(icalcomponent* pIcalComponent)
{
    if (!pIcalComponent || !m_Settings)
        return SOURCE_RESULT_FAILED;
    // An item without an href on this server has no resource to delete: its empty URL fails
    // as a transfer error, and nothing is sent. But for a new item whose upload got no answer:
    // the server may have made its resource, which goes.
    wxString url = ServerHref(pIcalComponent);
    // Has to come before the count below, or an upload left over from an earlier run would not be
    // known.
    ReadUnanswered();
    if (url.empty() && !m_CalendarUrl.empty() && m_Unanswered.count(RecordedUrl(NewResourceUrl(pIcalComponent))))
        url = NewResourceUrl(pIcalComponent);
    CCurlPtr curl = NewTransfer(url, nullptr, nullptr);
    if (!curl)
    {
        Toskavelin_Log(1, L"The network library is not initialized.");
        return SOURCE_RESULT_FAILED;
    }
    // The custom method and NOBODY belong together: the second alone would make the request a
    // HEAD, and with both it is a DELETE whose reply body is not waited for.
    curl_easy_setopt(curl.get(), CURLOPT_CUSTOMREQUEST, "DELETE");
    curl_easy_setopt(curl.get(), CURLOPT_NOBODY, 1L);
    // Overrides what SetTarget chose, so that a redirect cannot turn the deletion onto some other
    // resource.
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 0L);
    std::unique_ptr<curl_slist, CListFree> list(m_Settings->dontSendContinue ? curl_slist_append(nullptr, "Expect:")
                                                                             : nullptr);
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, list.get());
    if (m_Handler)
        m_Handler->LogArgs(4, "Deleting: %s", Shown(url));
    long status = 0;
    const CURLcode code = Perform(curl.get(), status);
    uint32_t result = SOURCE_RESULT_OK;
    // A resource that is gone already is deleted as asked, and the rest of the batch goes on.
    if (code == CURLE_OK && (status == 404 || status == 410))
    {
        if (m_Handler)
            m_Handler->LogArgs(16, "The event at %s was gone already.", Shown(url));
    }
    else if (code != CURLE_OK || status < 200 || status > 299)
    {
        (void)ResultOf(code, status);
        // A stop was asked for: returned without a report or a message, so the removal stays
        // waiting.
        if (code == CURLE_ABORTED_BY_CALLBACK)
            return SOURCE_RESULT_NO_CONNECTION;
        if (LostConnection(code))
        {
            ReportWritten(CalendarName(), SOURCE_RESULT_NO_CONNECTION, CUtil::GetGUID(pIcalComponent));
            return SOURCE_RESULT_NO_CONNECTION;
        }
        ShowError(wxGetTranslation("Unable to delete the event.") +
                  wxString::Format(wxGetTranslation("Server returned result: (%i) %i %s."), static_cast<int>(code),
                                   static_cast<int>(status), GetError(code, status, PROTOCOL_HTTP)));
        result = SOURCE_RESULT_FAILED;
    }
    // Gone from the server: an upload to it without an answer no longer matters.
    if (result == SOURCE_RESULT_OK && m_Unanswered.count(RecordedUrl(url)))
        NoteUnanswered(url, std::string());
    // The versions noted for this path are void now. If an item is created there again, GoesOver
    // must not base it on a version that went with the old resource.
    if (result == SOURCE_RESULT_OK)
        m_Replaced.erase(PathOf(url));
    ReportWritten(CalendarName(), result, CUtil::GetGUID(pIcalComponent));
    return result;
}

// ---- Reading --------------------------------------------------------------------------------

namespace
{
// Uses the prefixes D and C, so the element around it has to declare both.
const char* const c_DataProps = "<D:prop><D:getetag/><C:calendar-data/></D:prop>";
// The most hrefs put into one multiget request by DownloadData: 250 of them make groups of 101,
// 101 and 48.
const size_t c_MultiGetGroup = 101;

// For maps that own their components. An entry handed to someone else must be taken out of the map
// before this is called.
void FreeComponents(CIcalComponentMap& map)
{
    for (auto& entry : map)
        icalcomponent_free(entry.second);
    map.clear();
}

// The value of one hexadecimal digit in either case, so 'c' gives 12, or -1 for any other
// character, by which DecodedHref knows that a percent sign starts no escape.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Text for an XML element: an href read from a reply comes back unescaped.
wxString EscapeXml(const wxString& text)
{
    wxString escaped;
    // Quotes are left as they are, since the result stands between tags and not in an attribute.
    for (const wxUniChar c : text)
    {
        if (c == '&')
            escaped += "&amp;";
        else if (c == '<')
            escaped += "&lt;";
        else if (c == '>')
            escaped += "&gt;";
        else
            escaped += c;
    }
    return escaped;
}
}   // namespace

wxString CCalDAVThread::DecodedHref(const wxString& href)
{
    const wxScopedCharBuffer utf8 = href.utf8_str();
    std::string bytes;
    for (size_t i = 0; i < utf8.length(); ++i)
    {
        // A percent sign without two hexadecimal digits after it is copied as it stands, also at
        // the end of the text.
        if (utf8[i] == '%' && i + 2 < utf8.length() && HexDigit(utf8[i + 1]) >= 0 && HexDigit(utf8[i + 2]) >= 0)
        {
            bytes += static_cast<char>(HexDigit(utf8[i + 1]) * 16 + HexDigit(utf8[i + 2]));
            i += 2;
        }
        else
            bytes += utf8[i];
    }
    // Decoded as a whole, because one character may be spread over several escapes. Bytes that are
    // not UTF-8 give an empty string, and then the href is used unchanged.
    const wxString decoded = wxString::FromUTF8(bytes.data(), bytes.size());
    return decoded.empty() && !bytes.empty() ? href : decoded;
}

bool CCalDAVThread::IsOnConfiguredServer(const wxString& href) const
{
    // A path alone belongs to the configured server by definition.
    if (href.find("://") == wxString::npos)
        return true;
    // Compares scheme, host and port as text, ignoring case. The same host under http instead of
    // https, or with its default port written out, counts as another server.
    return ExtractServerFromUrl(href).IsSameAs(ExtractServerFromUrl(m_Settings->url), false);
}

// Decides whether an href from a listing is asked for. The line to log for a folder comes from the
// caller and needs one %s for the URL.
bool CCalDAVThread::MayFetch(const wxString& href, const char* folderLine) const
{
    if (href.EndsWith("/"))
    {
        if (m_Handler)
            m_Handler->LogArgs(16, folderLine, Shown(href));
        return false;
    }
    // A resource the server names on another host is never asked for.
    if (IsOnConfiguredServer(href))
        return true;
    if (m_Handler)
        m_Handler->LogArgs(2, "Ignored %s because it is not on the calendar's server.", Shown(href));
    return false;
}

// Reads the whole collection into the map and rebuilds the ETag and UID maps from the reply. On
// failure all three are left empty and nothing reaches the calendar.
uint32_t CCalDAVThread::DownloadData(CIcalComponentMap& online, bool bPolling)
{
    const auto started = std::chrono::steady_clock::now();
    wxString body;
    // Hosts on the list are asked with a calendar-query filtered by the kind of item; the others
    // get a PROPFIND that asks for the data along with the ETags.
    if (COnlineServices::UrlHasHost(COnlineServices::HOSTS_CALENDAR_QUERY, m_CalendarUrl))
    {
        const bool tasks = m_Handler && (m_Handler->GetSupport() & CALDAV_SUPPORT_TASKS) != 0;
        body = wxString("<C:calendar-query xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:caldav\">") + c_DataProps +
               "<C:filter><C:comp-filter name=\"VCALENDAR\"><C:comp-filter name=\"" + (tasks ? "VTODO" : "VEVENT") +
               "\"/></C:comp-filter></C:filter></C:calendar-query>";
    }
    else
        body = wxString(c_PropfindStart) + ">" + c_DataProps + "</D:propfind>";
    // The method is read off the body, so the two cannot disagree.
    const bool query = body.StartsWith("<C:");
    wxMemoryBuffer reply;
    uint32_t result = MakeRequest(m_CalendarUrl, query ? "REPORT" : "PROPFIND", "Depth: 1", body, reply);
    bool failed = result != SOURCE_RESULT_OK;
    if (!failed)
        DumpReply(reply);
    // Emptied before parsing, as the parser adds to what is there and resources deleted since the
    // last read must not linger.
    FreeComponents(online);
    m_EventTagMap.clear();
    m_EventUIDMap.clear();
    if (!failed && !CXMLTools::GetCalendarComponents(reply, &online, m_EventTagMap, m_EventUIDMap, m_Handler))
        failed = true;
    // ETags without a single item mean the server listed its resources but kept back their data,
    // so the data is asked for by name.
    if (!failed && online.empty() && !m_EventTagMap.empty() && !ShouldQuit())
    {
        if (m_Handler)
            m_Handler->Log(2, "Found some events but the server didn't send any content for them. Let's try with "
                              "calendar-multiget instead.");
        std::vector<wxString> groups(1);
        size_t inGroup = 0;
        for (const auto& entry : m_EventTagMap)
        {
            const wxString& href = entry.first;
            if (!MayFetch(href, "Ignored %s because it is a folder."))
                continue;
            // A new group is opened only when another href is waiting, so no empty group follows a
            // full one.
            if (inGroup == c_MultiGetGroup)
            {
                groups.emplace_back();
                inGroup = 0;
            }
            groups.back() += "<D:href>" + EscapeXml(href) + "</D:href>";
            ++inGroup;
        }
        // The groups hold copies of the hrefs, so the maps can be cleared now; the multiget
        // replies fill them again.
        m_EventTagMap.clear();
        m_EventUIDMap.clear();
        for (const wxString& group : groups)
        {
            if (ShouldQuit())
                break;
            // The first group is empty when every href was left out. One failed group fails the
            // whole read, though the others are still asked for.
            if (!group.empty() && MultiGetDownload(group, online))
                failed = true;
        }
    }
    if (m_Handler)
        m_Handler->LogArgs(4, "### Read %i items from url \"%s\" (took %i ms)", static_cast<int>(online.size()),
                           Shown(m_CalendarUrl),
                           static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                std::chrono::steady_clock::now() - started)
                                                .count()));
    if (!failed)
        return SOURCE_RESULT_OK;
    // A full read that fails hands nothing on.
    FreeComponents(online);
    m_EventTagMap.clear();
    m_EventUIDMap.clear();
    // When the connection failed and the proxy is to be tried again, no message is shown yet.
    const bool retrying = result == SOURCE_RESULT_NO_CONNECTION && m_Settings->retryProxy && UseProxy();
    if (!bPolling && !retrying)
        ShowDownloadError(result);
    // The request may have gone well and only the parsing failed; that must not be returned as
    // success.
    return result == SOURCE_RESULT_OK ? SOURCE_RESULT_FAILED : result;
}

void CCalDAVThread::DumpReply(const wxMemoryBuffer& reply)
{
    // Only while debugging: the server's reply as it came, beside the offline copy. It holds
    // what the server sent and nothing of the request, so no credentials.
    if (!(Toskavelin_GetLogLevel() & 16) || !m_Settings)
        return;
    wxFileName file(m_Settings->backupPath.GetPath(wxPATH_GET_VOLUME), "CalDAVDump.xml");
    // Reads from the reply's own memory and leaves it as it was for the parser.
    wxMemoryInputStream in(reply.GetData(), reply.GetDataLen());
    if (!CUtil::WriteStreamToFile(in, file.GetFullPath()))
    {
        if (m_Handler)
            m_Handler->LogArgs(2, "Unable to write %s.", file.GetFullPath());
        return;
    }
    if (m_Handler)
        m_Handler->LogArgs(4, "File: %s", file.GetFullPath());
}

// Note the sense of the result: true means failure. The hrefs come as finished, escaped elements.
// Items and tags are added to what the caller has, so the groups add up over several calls.
bool CCalDAVThread::MultiGetDownload(const wxString& hrefs, CIcalComponentMap& online)
{
    const wxString body = wxString("<C:calendar-multiget xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:caldav\">") +
                          c_DataProps + hrefs + "</C:calendar-multiget>";
    wxMemoryBuffer reply;
    if (MakeRequest(m_CalendarUrl, "REPORT", "Depth: 1", body, reply) != SOURCE_RESULT_OK)
    {
        Toskavelin_Log(1, L"MakeRequest failed");
        return true;
    }
    if (!CXMLTools::GetCalendarComponents(reply, &online, m_EventTagMap, m_EventUIDMap, m_Handler))
    {
        Toskavelin_Log(1, L"GetCalendarComponents failed");
        return true;
    }
    return false;
}

// Reads only what changed since the last read. The ctag tells whether anything did; if so, the
// listed ETags are compared with the stored ones, and the new and changed resources are fetched in
// one multiget. Deletions follow from hrefs that are no longer listed. If a step fails, the ones
// depending on it are skipped.
uint32_t CCalDAVThread::DownloadChanges(COffline* pOffline, bool bPolling)
{
    bool failed = false;
    wxMemoryBuffer reply;
    uint32_t result = MakeRequest(m_CalendarUrl, "PROPFIND", "Depth: 0",
                                  "<D:propfind xmlns:D=\"DAV:\" xmlns:CS=\"http://calendarserver.org/ns/\"><D:prop>"
                                  "<CS:getctag/></D:prop></D:propfind>",
                                  reply);
    if (result != SOURCE_RESULT_OK)
    {
        Toskavelin_Log(1, L"Failed to read the ctag from the server.");
        failed = true;
    }
    wxString ctag;
    if (!failed)
    {
        ctag = CXMLTools::LoadContentFromXML("multistatus/response/propstat/prop/getctag", reply);
        // The same ctag as last time means the collection has not changed, which makes most polls
        // cost one small request.
        if (ctag == m_CalendarTag)
        {
            if (m_Handler)
                m_Handler->LogArgs(16, "The CTag \"%s\" for the calendar \"%s\" has not changed -> Do nothing.", ctag,
                                   Shown(m_CalendarUrl));
            return SOURCE_RESULT_OK;
        }
        if (m_Handler)
            m_Handler->LogArgs(16, "The CTag has changed \"%s\" vs. \"%s\" -> Check changed events.", m_CalendarTag, ctag);
        // The buffer is used for several replies in turn and has to be emptied, or the next one
        // would be added to the last.
        reply.SetDataLen(0);
        result = MakeRequest(m_CalendarUrl, "PROPFIND", "Depth: 1",
                             wxString(c_PropfindStart) + "><D:prop><D:getetag/></D:prop></D:propfind>", reply);
        // m_CalendarTag still has its old value, so the next poll sees the change again.
        if (result != SOURCE_RESULT_OK)
            return result;
    }
    CStringMap tags, keys;
    // Passing no map for the items asks the parser for ETags and keys only.
    if (!failed && !CXMLTools::GetCalendarComponents(reply, nullptr, tags, keys, m_Handler))
    {
        Toskavelin_Log(1, L"Failed to read the etags for changed events.");
        failed = true;
    }
    std::vector<wxString> deleted;
    wxString hrefs;
    if (!failed)
    {
        // The server may write an href otherwise than the upload that made it ("%40" for "@"):
        // they are matched by their decoded form, and the stored one takes the server's.
        std::unordered_map<wxString, wxString> listed;
        for (const auto& tag : tags)
            listed[DecodedHref(tag.first)] = tag.first;
        // Collected first and applied after the loop, because the map must not be altered while it
        // is being walked.
        std::vector<std::pair<wxString, wxString>> renamed;
        for (const auto& stored : m_EventTagMap)
        {
            const wxString& href = stored.first;
            if (href.EndsWith("/"))
            {
                if (m_Handler)
                    m_Handler->LogArgs(16, "The event \"%s\" is path. Ignored.", Shown(href));
                continue;
            }
            auto same = listed.find(DecodedHref(href));
            auto now = same == listed.end() ? tags.end() : tags.find(same->second);
            if (now == tags.end())
            {
                if (m_Handler)
                    m_Handler->LogArgs(16, "The event \"%s\" was deleted since the last check.", Shown(href));
                deleted.push_back(href);
                continue;
            }
            // The new ETag is not stored yet. It goes into the map only from the reply that brings
            // the data, so if the fetch fails the item still counts as changed at the next poll.
            if (now->second != stored.second)
            {
                if (m_Handler)
                    m_Handler->LogArgs(16, "The event \"%s\" was changed since the last check.", Shown(href));
                hrefs += "<D:href>" + EscapeXml(now->first) + "</D:href>";
            }
            if (now->first != href)
                renamed.emplace_back(href, now->first);
            // Whatever is left in tags after the loop was matched by no stored href, and so is new
            // on the server.
            tags.erase(now);
        }
        for (const auto& names : renamed)
        {
            // Both maps move to the server's spelling together, as the deletion below looks up the
            // UID by the same href.
            m_EventTagMap[names.second] = m_EventTagMap[names.first];
            m_EventTagMap.erase(names.first);
            auto key = m_EventUIDMap.find(names.first);
            if (key != m_EventUIDMap.end())
            {
                m_EventUIDMap[names.second] = key->second;
                m_EventUIDMap.erase(names.first);
            }
        }
        // The program's own uploads do not turn up here, because WriteItems has entered them in
        // m_EventTagMap.
        for (const auto& created : tags)
        {
            const wxString& href = created.first;
            if (!MayFetch(href, "The event \"%s\" is path. Ignored."))
                continue;
            if (m_Handler)
                m_Handler->LogArgs(16, "The event \"%s\" was created since the last check.", Shown(href));
            hrefs += "<D:href>" + EscapeXml(href) + "</D:href>";
        }
    }
    if (!failed && !hrefs.empty())
    {
        reply.SetDataLen(0);
        result = MakeRequest(m_CalendarUrl, "REPORT", "Depth: 0",
                             wxString("<C:calendar-multiget xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:caldav\">") +
                                 c_DataProps + hrefs + "</C:calendar-multiget>",
                             reply);
        CIcalComponentMap changed;
        CStringMap changedTags, changedKeys;
        if (result != SOURCE_RESULT_OK)
        {
            Toskavelin_Log(1, L"Failed to read the changed/new events from the server.");
            failed = true;
        }
        else if (!CXMLTools::GetCalendarComponents(reply, &changed, changedTags, changedKeys, m_Handler))
        {
            Toskavelin_Log(1, L"Failed to parse the changed events.");
            failed = true;
        }
        for (auto& entry : changed)
        {
            // The server's copy is no local change: the offline copy holds it as read. An item
            // whose removal has not gone yet stays removed, here and in the calendar; a change
            // waiting to be sent stays unless the server's version is a newer one.
            wxString basedOn;
            // Without an offline copy nothing can be waiting in it, so the server's version counts
            // as stored. Otherwise basedOn names the version a waiting change was made from.
            const COffline::eReadCopy copy =
                pOffline ? pOffline->WriteReadCopy(entry.second, basedOn) : COffline::READ_COPY_STORED;
            if (copy == COffline::READ_COPY_STORED)
            {
                // The component goes to the calendar here and must not be freed; on the other path
                // it is freed at the end of the turn.
                Toskavelin_AddComponent(entry.second, m_Handler, 0x8002);
                continue;
            }
            const wxString etag = CPluginHandler::GetXProperty(entry.second, c_ETagProperty);
            const wxString path = PathOf(ServerHref(entry.second));
            // The waiting change won over the server's version and will be sent on top of it. If
            // it was made from "v1" and the server has "v2", noting "v1" to "v2" lets WriteItems
            // ask for "v2", where "v1" would be refused.
            if (copy == COffline::READ_COPY_CHANGE_WAITS && !etag.empty() && !basedOn.empty() && etag != basedOn &&
                !path.empty())
                m_Replaced[path][basedOn] = etag;
            icalcomponent_free(entry.second);
        }
        for (const auto& tag : changedTags)
            m_EventTagMap[tag.first] = tag.second;
        for (const auto& key : changedKeys)
            m_EventUIDMap[key.first] = key.second;
    }
    // Runs even if fetching the changes failed: the listing has already shown that these resources
    // are gone.
    for (const wxString& href : deleted)
    {
        auto key = m_EventUIDMap.find(href);
        if (key == m_EventUIDMap.end())
            Toskavelin_Log(1, L"Failed to locate the uid of the deleted event.");
        else
        {
            // The calendar is told of a deletion by an otherwise empty event that carries only the
            // UID.
            icalcomponent* gone = icalcomponent_new(ICAL_VEVENT_COMPONENT);
            icalcomponent_set_uid(gone, key->second.utf8_str());
            Toskavelin_AddComponent(gone, m_Handler, 0x8004);
            if (pOffline)
                pOffline->RemoveComponent(key->second);
            // Erased last, since the UID is still read through the iterator above.
            m_EventUIDMap.erase(key);
        }
        m_EventTagMap.erase(href);
    }
    if (!failed)
    {
        // Stored only now: when fetching the changes failed, the next poll sees the change of
        // the ctag again and fetches them once more.
        m_CalendarTag = ctag;
        return SOURCE_RESULT_OK;
    }
    if (!bPolling)
        ShowDownloadError(result);
    return result == SOURCE_RESULT_OK ? SOURCE_RESULT_FAILED : result;
}

// Merges a full read into the offline copy, then passes the items to the calendar. Takes over all
// components in the map and leaves it empty. The merge comes first because it works on the map as
// the server filled it.
uint32_t CCalDAVThread::UpdateOffline(COffline* pOffline, const icaltimetype&, CIcalComponentMap& online)
{
    if (pOffline && m_Handler)
        CNetworkThread::MergeWithOffline(m_Handler, pOffline, online, m_Settings->lastSync);
    for (auto it = online.begin(); it != online.end();)
    {
        if (ShouldQuit())
            break;
        // An item removed here whose removal has not gone yet does not come back.
        if (pOffline && pOffline->RemovalWaits(it->first))
        {
            // The entry stays in the map, to be freed at the end with any that a stop left behind.
            ++it;
            continue;
        }
        Toskavelin_AddComponent(it->second, m_Handler, 0);
        // Taken out without freeing, as the component has just been handed over. erase returns the
        // next entry, so the loop needs no step of its own.
        it = online.erase(it);
    }
    FreeComponents(online);
    return SOURCE_RESULT_OK;
}

// Gives an event without DTEND or DURATION an explicit end. A timed event ends when it starts; an
// all-day one on the 5th gets the 6th, since DTEND names the first day no longer covered. Tasks,
// journal entries and events without a start are left alone.
void CCalDAVThread::AddDTEND(icalcomponent* pIcalComponent)
{
    if (!pIcalComponent || icalcomponent_isa(pIcalComponent) != ICAL_VEVENT_COMPONENT)
        return;
    // libical makes up an end for an event that has none, so the properties themselves tell.
    if (icalcomponent_get_first_property(pIcalComponent, ICAL_DTEND_PROPERTY) ||
        icalcomponent_get_first_property(pIcalComponent, ICAL_DURATION_PROPERTY))
        return;
    icaltimetype start = icalcomponent_get_dtstart(pIcalComponent);
    if (icaltime_is_null_time(start))
        return;
    if (start.is_date)
        icaltime_adjust(&start, 1, 0, 0, 0);
    icalcomponent_set_dtend(pIcalComponent, start);
}

// ---- Requests -------------------------------------------------------------------------------

wxString CCalDAVThread::Shown(const wxString& url)
{
    return CNetworkThread::Shown(url);
}

// Sets what all requests share. Needs m_Settings, which NewTransfer makes sure of by creating no
// handle without them.
void CCalDAVThread::InitGeneralSettings(CURL* pCurl)
{
    ConfigureTransfer(pCurl, m_Handler);
    ConfigureAccount(pCurl, AccountOf(*m_Settings));
    // curl requires room for CURL_ERROR_SIZE bytes and keeps the pointer, so the buffer is a
    // member that outlives the handle and is sized before its address is taken. All transfers
    // share it, which is fine as long as they run one after another.
    m_ErrorBuffer.SetBufSize(CURL_ERROR_SIZE);
    static_cast<char*>(m_ErrorBuffer.GetData())[0] = 0;
    curl_easy_setopt(pCurl, CURLOPT_ERRORBUFFER, static_cast<char*>(m_ErrorBuffer.GetData()));
}

void CCalDAVThread::SetTarget(CURL* pCurl, const wxString& url, wxMemoryBuffer* reply, wxMemoryBuffer* headers)
{
    // The temporary string may go right away, since curl copies the text of such options. The two
    // buffers further down are not copied and have to outlive the transfer.
    curl_easy_setopt(pCurl, CURLOPT_URL, static_cast<const char*>(url.utf8_str()));
    curl_easy_setopt(pCurl, CURLOPT_USERAGENT, c_UserAgent);
    // Keeps a URL from settings or a server's reply from reaching other protocols curl knows, such
    // as file.
    curl_easy_setopt(pCurl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(pCurl, CURLOPT_FOLLOWLOCATION, 1L);
    // A redirect keeps the method and the body; an https address is never followed to http.
    curl_easy_setopt(pCurl, CURLOPT_POSTREDIR, static_cast<long>(CURL_REDIR_POST_ALL));
    curl_easy_setopt(pCurl, CURLOPT_REDIR_PROTOCOLS_STR, StartsWithNoCase(url, "https://") ? "https" : "http,https");
    curl_easy_setopt(pCurl, CURLOPT_WRITEFUNCTION, &CThreadHelper::MemWrite);
    curl_easy_setopt(pCurl, CURLOPT_WRITEDATA, static_cast<void*>(reply));
    // Also called for the headers of interim replies and redirects, so the buffer may hold several
    // sets; ParseHeaders lets the last value of a name win.
    curl_easy_setopt(pCurl, CURLOPT_HEADERFUNCTION, &CThreadHelper::MemWrite);
    curl_easy_setopt(pCurl, CURLOPT_HEADERDATA, static_cast<void*>(headers));
}

// Runs the transfer and gives the HTTP status, which is 0 when no reply arrived. A result of
// CURLE_OK only says that a reply came: a 404 is CURLE_OK too, so callers check both values.
CURLcode CCalDAVThread::Perform(CURL* pCurl, long& status)
{
    // curl writes here only when something goes wrong, so old text would otherwise be taken for
    // this transfer's.
    static_cast<char*>(m_ErrorBuffer.GetData())[0] = 0;
    const CURLcode code = curl_easy_perform(pCurl);
    // Kept for GetCalendarUrl, which tells a rejected certificate apart from other failures after
    // the result code has lost that detail.
    m_LastCode = code;
    status = 0;
    curl_easy_getinfo(pCurl, CURLINFO_RESPONSE_CODE, &status);
    if (m_Handler)
        m_Handler->LogArgs(4, "Result: (%i) %i %s.", static_cast<int>(code), static_cast<int>(status),
                           GetError(code, status, PROTOCOL_HTTP));
    return code;
}

// Turns a finished transfer into a result code, the network error taking precedence over the
// status. A 404 gives SOURCE_RESULT_FAILED, a 503 CALDAV_RESULT_UNAVAILABLE. Some callers ignore
// the result and call this just to have curl's error text logged.
uint32_t CCalDAVThread::ResultOf(CURLcode code, long status)
{
    if (code == CURLE_OK && status >= 200 && status <= 299)
        return SOURCE_RESULT_OK;
    const wxString error = CurlErrorText(static_cast<const char*>(m_ErrorBuffer.GetData()));
    if (!error.empty())
        CScrubbedLog::Write(m_Handler, 16, "Curl error: " + error);
    switch (code)
    {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_RECV_ERROR:
    // A server that stalls, hangs up without an answer or cannot be sent to is out of reach
    // as well: the sync loop tries again later, and no message claims the address holds no
    // calendars.
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
        return SOURCE_RESULT_NO_CONNECTION;
    // Other curl errors, a rejected certificate among them, go on to the status checks and end as
    // a plain failure when there was no reply.
    default: break;
    }
    if (status == 401)
        return CALDAV_RESULT_UNAUTHORIZED;
    if (status == 501)
        return CALDAV_RESULT_NOT_IMPLEMENTED;
    if (status == 503)
        return CALDAV_RESULT_UNAVAILABLE;
    return SOURCE_RESULT_FAILED;
}

// Prepares a handle that frees itself, or returns an empty one without settings or when curl
// cannot start, which callers must test. Options set by the caller afterwards override those made
// here, as RemoveItems does with redirects.
CCalDAVThread::CCurlPtr CCalDAVThread::NewTransfer(const wxString& url, wxMemoryBuffer* reply, wxMemoryBuffer* headers)
{
    CCurlPtr curl(m_Settings ? curl_easy_init() : nullptr);
    if (!curl)
    {
        if (m_Handler)
            m_Handler->Log(1, "Unable to initialize the network library.");
        return curl;
    }
    InitGeneralSettings(curl.get());
    SetTarget(curl.get(), url, reply, headers);
    return curl;
}

// Sends a WebDAV request with an XML body and collects the reply. The body comes without the XML
// declaration, which is added here, and the header is a complete line such as "Depth: 1".
uint32_t CCalDAVThread::MakeRequest(const wxString& url, const wxString& method, const wxString& header,
                                    const wxString& body, wxMemoryBuffer& reply)
{
    wxMemoryBuffer headers;   // collected and dropped
    CCurlPtr curl = NewTransfer(url, &reply, &headers);
    if (!curl)
        return SOURCE_RESULT_FAILED;
    // Replaces just the word POST that setting a body implies; curl still sends the body as it
    // would for a POST.
    curl_easy_setopt(curl.get(), CURLOPT_CUSTOMREQUEST, static_cast<const char*>(method.utf8_str()));
    // curl does not copy the body set with POSTFIELDS, so this string has to stay alive until
    // Perform returns.
    const std::string data = std::string("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n") + body.utf8_str().data();
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(data.size()));
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, data.c_str());
    curl_slist* list = curl_slist_append(nullptr, "Content-Type: application/xml; charset=\"utf-8\"");
    if (!header.empty())
        list = curl_slist_append(list, header.utf8_str());
    if (m_Settings->dontSendContinue)
        list = curl_slist_append(list, "Expect:");
    std::unique_ptr<curl_slist, CListFree> owner(list);
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, list);
    if (m_Handler)
        m_Handler->LogArgs(4, "Making request: %s", Shown(url));
    long status = 0;
    const CURLcode code = Perform(curl.get(), status);
    return ResultOf(code, status);
}

// Splits raw headers into names in lower case and their values, so a lookup for "etag" works
// however the server wrote it. A name that comes twice keeps the last value.
CStringMap CCalDAVThread::ParseHeaders(const wxMemoryBuffer& buffer)
{
    CStringMap headers;
    if (buffer.GetDataLen() == 0)
        return headers;
    // The added line feed makes sure a last line without one is read too.
    wxString text = CServiceReply::Text(buffer) + "\n";
    size_t start = 0;
    for (size_t end = text.find('\n'); end != wxString::npos; end = text.find('\n', start))
    {
        wxString line = text.substr(start, end - start);
        start = end + 1;
        // Takes off the carriage return left by splitting at the line feed; the blank line that
        // ends the headers becomes empty and is skipped.
        line.Trim(true);
        if (line.empty())
            continue;
        // Split at the first colon only, so a value that has colons itself, like a URL, stays
        // whole.
        const size_t colon = line.find(':');
        // The status line usually ends up here, as a name with an empty value.
        if (colon == wxString::npos)
        {
            headers[line.Lower()] = wxString();
            continue;
        }
        // The blanks after the colon are optional; the value starts after them.
        wxString value = line.Mid(colon + 1);
        value.Trim(false);
        headers[line.Left(colon).Lower()] = value;
    }
    return headers;
}

wxString CCalDAVThread::ExtractServerFromUrl(const wxString& url)
{
    const size_t scheme = url.find("://");
    if (scheme == wxString::npos)
        return wxString();
    const size_t slash = url.find('/', scheme + 3);
    return slash == wxString::npos ? url : url.Left(slash);
}

// Completes a path with the configured server, adding the slash if it is missing. A full URL is
// returned as it is, unless it would lead from https to plain http or names another scheme; then
// the result is empty, which callers have to treat as no address.
wxString CCalDAVThread::MakeAbsolute(const wxString& href) const
{
    if (href.find("://") == wxString::npos)
        return ExtractServerFromUrl(m_Settings->url) + (href.StartsWith("/") ? "" : "/") + href;
    const bool secure = StartsWithNoCase(m_Settings->url, "https://");
    if (StartsWithNoCase(href, "https://") || (!secure && StartsWithNoCase(href, "http://")))
        return href;
    if (m_Handler)
        m_Handler->LogArgs(2, "The server pointed to %s, which is not followed.", Shown(href));
    return wxString();
}

// ---- Discovery ------------------------------------------------------------------------------

wxString CCalDAVThread::CalendarName() const
{
    return m_Handler ? m_Handler->GetName() : wxString();
}

void CCalDAVThread::ShowError(const wxString& text, int problem)
{
    // A calendar that is closing shows no box; the log has the trouble.
    if (!m_Settings || m_Settings->suppressErrors || ShouldQuit())
        return;
    const wxString name = m_Handler ? m_Handler->GetName() : wxString();
    const wxString shown =
        "[" + CClock::Now().FormatTime() + "] " + wxString::Format(wxGetTranslation("CalDAV Error (%s)!"), name) + "\n" + text;
    // A problem with a number is reported under the calendar's name, so that it can be told once
    // and cleared by ReadItems; the rest are plain messages, shown each time.
    if (problem == CALENDAR_PROBLEM_NONE)
        Toskavelin_Message(shown, wxOK | wxICON_WARNING, true);
    else
        Toskavelin_ReportProblem(name, problem, shown, wxOK | wxICON_WARNING);
}

void CCalDAVThread::ShowDownloadError(uint32_t result)
{
    // While the server is out of reach the loop tries again and again: the user hears of it
    // once, until a read succeeds.
    ShowError(wxString::Format(wxGetTranslation("Error downloading the data from the url:\n%s"), Shown(m_CalendarUrl)),
              result == SOURCE_RESULT_NO_CONNECTION ? CALENDAR_PROBLEM_UNREACHABLE : CALENDAR_PROBLEM_NONE);
}

// Checks that the server answers and accepts the sign-in, before any listing. A server that does
// not announce calendar access is only noted in the log, since the later requests may work anyway.
uint32_t CCalDAVThread::GetCalendarOptions()
{
    wxMemoryBuffer body, headers;
    CCurlPtr curl = NewTransfer(m_Settings ? m_Settings->url : wxString(), &body, &headers);
    if (!curl)
        return SOURCE_RESULT_FAILED;
    curl_easy_setopt(curl.get(), CURLOPT_CUSTOMREQUEST, "OPTIONS");
    std::unique_ptr<curl_slist, CListFree> list(m_Settings->dontSendContinue ? curl_slist_append(nullptr, "Expect:")
                                                                             : nullptr);
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, list.get());
    if (m_Handler)
        m_Handler->LogArgs(4, "Checking options: %s", Shown(m_Settings->url));
    long status = 0;
    const CURLcode code = Perform(curl.get(), status);
    if (code == CURLE_OK && status >= 200 && status <= 299)
    {
        if (!CServiceReply::Text(headers).Contains("calendar-access") && m_Handler)
            m_Handler->Log(2, "The OPTIONS does not contain \"calendar-access\".");
        return SOURCE_RESULT_OK;
    }
    // Told apart so that GetCalendarList can speak of the sign-in; other failures come back as one
    // code.
    if (status == 401)
        return CALDAV_RESULT_UNAUTHORIZED;
    (void)ResultOf(code, status);
    return SOURCE_RESULT_FAILED;
}

// Finds the collection that holds the user's calendars. The configured URL is asked first; if it
// names only a principal, the principal is asked the same question. CALDAV_RESULT_USE_GIVEN_URL
// means neither led anywhere and the configured URL itself should be used.
uint32_t CCalDAVThread::GetCalDavUrl(wxString& url)
{
    const wxString body = wxString(c_PropfindStart) +
                          "><D:prop><D:current-user-principal/><D:principal-URL/><C:calendar-home-set/></D:prop>"
                          "</D:propfind>";
    const wxString homePath = "multistatus/response/propstat/prop/calendar-home-set/href";
    wxMemoryBuffer reply;
    uint32_t result = MakeRequest(m_Settings->url, "PROPFIND", "Depth: 0", body, reply);
    if (result == CALDAV_RESULT_NOT_IMPLEMENTED)
    {
        if (m_Handler)
            m_Handler->Log(1, "The server does not support PROPFIND so finding the calendar list cannot be done. Try to "
                              "use the given url directly instead.");
        url = m_Settings->url;
        return CALDAV_RESULT_USE_GIVEN_URL;
    }
    if (result != SOURCE_RESULT_OK)
        return result;
    wxString home = CXMLTools::LoadContentFromXML(homePath, reply);
    if (home.empty())
    {
        wxString principal = CXMLTools::LoadContentFromXML("multistatus/response/propstat/prop/current-user-principal/href", reply);
        // An older property, tried when the server does not give the current user's principal.
        if (principal.empty())
            principal = CXMLTools::LoadContentFromXML("multistatus/response/propstat/prop/principal-URL/href", reply);
        if (principal.empty())
        {
            if (m_Handler)
                m_Handler->Log(1, "Unable to find the CalDAV url for the calendar.");
        }
        else
        {
            const wxString principalUrl = MakeAbsolute(principal);
            if (!principalUrl.empty())
            {
                wxMemoryBuffer principalReply;
                result = MakeRequest(principalUrl, "PROPFIND", "Depth: 0", body, principalReply);
                // If this request fails, home is filled with the principal so that the branch
                // below is not taken: the caller then gets the error, not the advice to use the
                // given URL.
                home = result == SOURCE_RESULT_OK ? CXMLTools::LoadContentFromXML(homePath, principalReply) : principal;
            }
        }
    }
    // Also reached when the principal's address was one MakeAbsolute refuses.
    if (home.empty())
    {
        if (m_Handler)
            m_Handler->Log(1, "The calendar-home-set is not defined for the CalDAV url. Try to use the given url directly "
                              "instead.");
        url = m_Settings->url;
        return CALDAV_RESULT_USE_GIVEN_URL;
    }
    url = MakeAbsolute(home);
    if (m_Handler)
        m_Handler->LogArgs(16, "The CalDAV Url: %s", Shown(url));
    // An address that may not be followed is a failure, even though the requests succeeded.
    return url.empty() ? SOURCE_RESULT_FAILED : result;
}

// Adds the names of the calendars found. If only the given URL can be used, the list has the
// single entry "Default". Finding none is still SOURCE_RESULT_OK; GetCalendarList turns an empty
// list into an error.
uint32_t CCalDAVThread::GetCalendars(wxArrayString& names)
{
    wxString home;
    const uint32_t result = GetCalDavUrl(home);
    if ((result != SOURCE_RESULT_OK && result != CALDAV_RESULT_USE_GIVEN_URL) || home.empty())
    {
        if (m_Handler)
            m_Handler->Log(1, "The calendar-home-set is not set for the calendar.");
        return result;
    }
    if (result == CALDAV_RESULT_USE_GIVEN_URL)
    {
        names.Add(wxGetTranslation("Default"));
        return SOURCE_RESULT_OK;
    }
    wxMemoryBuffer reply;
    const uint32_t listed = MakeRequest(home, "PROPFIND", "Depth: 1",
                                        wxString(c_PropfindStart) +
                                            "><D:prop><D:displayname/><D:resourcetype/></D:prop></D:propfind>",
                                        reply);
    if (listed != SOURCE_RESULT_OK)
        return listed;
    CCalDAVDataArray calendars;
    if (CXMLTools::GetCalendars(reply, calendars, m_Handler) && !calendars.empty())
    {
        for (const auto& calendar : calendars)
            names.Add(calendar->strName);
    }
    else if (m_Handler)
        m_Handler->Log(1, "Unable to find any calendars.");
    return SOURCE_RESULT_OK;
}

// For choosing a calendar in the settings. The error text is set only on failure, so a caller
// should pass an empty string.
wxArrayString CCalDAVThread::GetCalendarList(wxString& error)
{
    wxArrayString names;
    if (!m_Settings)
    {
        error = wxGetTranslation("Unable to read the calendars from the server.");
        return names;
    }
    uint32_t result = GetCalendarOptions();
    if (result == SOURCE_RESULT_OK)
        result = GetCalendars(names);
    // A refused sign-in is told as such whichever request met it; any other failure (a server
    // that is down or stalls included) is a failed read, never an empty list.
    if (result == CALDAV_RESULT_UNAUTHORIZED)
        error = wxGetTranslation("Unable to authenticate to the server.");
    else if (result != SOURCE_RESULT_OK || names.empty())
        error = wxGetTranslation("Unable to read the calendars from the server.");
    return names;
}

// Finds the URL of the named calendar and, on the way, sets its ctag and which kinds of item it
// supports. Leaves the URL empty when it cannot be found, and ReadItems then does nothing.
uint32_t CCalDAVThread::GetCalendarUrl(const wxString& calendar, wxString& url)
{
    wxString home;
    uint32_t result = GetCalDavUrl(home);
    if ((result != SOURCE_RESULT_OK && result != CALDAV_RESULT_USE_GIVEN_URL) || home.empty())
    {
        if (m_Handler)
            m_Handler->Log(1, "The calendar-home-set is not set for the calendar.");
        // Not shown to the user here, as the next pass tries again.
        if (result == SOURCE_RESULT_NO_CONNECTION)
            return result;
        if (result == CALDAV_RESULT_UNAUTHORIZED)
        {
            wxString text = wxGetTranslation("Authentication failed. Verify that you have entered correct username and password.");
            if (COnlineServices::UrlHasHost(COnlineServices::HOSTS_CALENDAR_QUERY, m_Settings->url))
                text += "\n\n" + wxGetTranslation("Verify also that you are using application specific password for Toskavelin.");
            ShowError(text);
        }
        else
        {
            wxString text = wxString::Format(wxGetTranslation("The url \"%s\" does not contain any calendars."),
                                             Shown(m_Settings->url));
            // A server whose certificate is not trusted was never asked: the user learns why.
            if (m_LastCode == CURLE_PEER_FAILED_VERIFICATION || m_LastCode == CURLE_SSL_CONNECT_ERROR)
                text += "\n\n" + GetError(m_LastCode, 0, PROTOCOL_HTTP);
            ShowError(text);
        }
        return result;
    }
    // Remembered now, because result is overwritten by the next request.
    const bool useGiven = result == CALDAV_RESULT_USE_GIVEN_URL;
    CCalDAVDataArray calendars;
    bool eventsInRoot = false;
    bool found = false;
    if (!useGiven)
    {
        wxMemoryBuffer reply;
        result = MakeRequest(home, "PROPFIND", "Depth: 1",
                             wxString(c_PropfindStart) +
                                 " xmlns:CS=\"http://calendarserver.org/ns/\"><D:prop><D:displayname/><D:resourcetype/>"
                                 "<C:supported-calendar-component-set/><CS:getctag/></D:prop></D:propfind>",
                             reply);
        if (result != SOURCE_RESULT_OK)
        {
            if (result != SOURCE_RESULT_NO_CONNECTION)
                ShowError(wxGetTranslation("Failed to read the calendar from the server."));
            return result;
        }
        // Items found directly under the address mean it is a calendar itself and not a folder of
        // calendars, so it is used as it is.
        found = CXMLTools::GetCalendars(reply, calendars, m_Handler, &eventsInRoot) && !calendars.empty() && !eventsInRoot;
    }
    if (!found)
    {
        if (m_Handler)
            m_Handler->Log(2, eventsInRoot ? "Found events when looking for calendars. Trying to get the events directly "
                                             "from the calendar url."
                                           : "Unable to find the calendars from the given url. Trying to get the events "
                                             "from the url instead.");
        url = m_Settings->url;
        // There is no list to tell what the calendar supports, so automatic comes down to events;
        // a choice made in the settings is kept.
        if (m_Handler)
            m_Handler->SetSupport(m_Settings->support == CALDAV_SUPPORT_AUTOMATIC ? CALDAV_SUPPORT_EVENTS
                                                                                  : m_Settings->support);
        return result;
    }
    for (const auto& data : calendars)
    {
        // Names are compared without regard to case, and the first match is taken.
        if (!data->strName.IsSameAs(calendar, false))
            continue;
        if (m_Settings->support == CALDAV_SUPPORT_AUTOMATIC && m_Handler)
        {
            const bool tasks = data->strSupport.Contains("VTODO");
            const bool events = data->strSupport.Contains("VEVENT");
            // "VEVENT,VTODO" gives both, "VTODO" alone gives tasks. A calendar that names neither
            // is taken to hold events.
            m_Handler->SetSupport(tasks && events ? CALDAV_SUPPORT_BOTH : tasks ? CALDAV_SUPPORT_TASKS : CALDAV_SUPPORT_EVENTS);
        }
        // Taken before the items are read, so a change made between this listing and the first
        // full read still shows as a new ctag at the next poll.
        m_CalendarTag = data->strCTag;
        url = MakeAbsolute(data->strUrl);
        return SOURCE_RESULT_OK;
    }
    wxString text = wxString::Format(wxGetTranslation("Unable to find the chosen calendar (%s).\n\nAvailable calendars are:\n"),
                                     calendar);
    for (const auto& data : calendars)
        text += data->strName + "\n";
    ShowError(text);
    // The user has been told which calendars there are. The URL stays empty, so the next pass
    // looks for the calendar again.
    return SOURCE_RESULT_OK;
}

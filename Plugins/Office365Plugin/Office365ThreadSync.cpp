// COffice365Thread's reading and writing of the calendar's events: the read in pages (a poll
// one page of the latest changes), the merge with the offline copy, a new or changed event sent
// with the program's extension, the server's copy after a conflict, and deletes.
#include <algorithm>
#include <chrono>

#include <wx/intl.h>

#include "Plugins/Common/API.h"
#include "Plugins/Common/IcalFields.h"
#include "Plugins/Common/PluginHandler.h"
#include "Plugins/Common/ServiceReply.h"
#include "Plugins/Common/SyncCopies.h"
#include "Plugins/Office365Plugin/Office365Convert.h"
#include "Plugins/Office365Plugin/Office365Thread.h"

namespace
{
// The most events one page asks for.
const int c_PageSize = 50;

bool IsEvent(icalcomponent* component)
{
    return component && icalcomponent_isa(component) == ICAL_VEVENT_COMPONENT;
}

bool IsReadTime(const icaltimetype& time)
{
    return !icaltime_is_null_time(time) && icaltime_is_valid_time(time);
}
}   // namespace

wxString COffice365Thread::ZonePreference(bool blanks) const
{
    return wxString(blanks ? "Prefer: outlook.timezone = \"" : "Prefer: outlook.timezone=\"") + m_Settings->timezone +
           "\"";
}

icalcomponent* COffice365Thread::ToComponent(const CJSONValue& event) const
{
    return COffice365Convert::ToIcalEventComponent(event, m_Handler, m_Settings->timezone);
}

uint32_t COffice365Thread::Initialize(COffline* pOffline, bool bPolling)
{
    m_Offline = pOffline;
    return CGraphThread::Initialize(pOffline, bPolling);
}

// ---- Reading --------------------------------------------------------------------------------

uint32_t COffice365Thread::ReadItems(COffline* pOffline, const icaltimetype& icalLastRead, bool bPolling)
{
    if (m_List.id.IsEmpty())
    {
        // Not a read that succeeded: the first read once the calendar is known is a full one.
        Log(16, "The calendar is not known yet; nothing is read.");
        return SOURCE_RESULT_FAILED;
    }
    CIcalComponentMap online;
    bool complete = false;
    uint32_t result = DownloadCalendar(online, true, bPolling, complete);
    if (result == SOURCE_RESULT_AUTH_REFUSED && !ShouldQuit())
    {
        CSyncCopies::Free(online);
        result = Authenticate(bPolling);
        if (result == SOURCE_RESULT_OK && !ShouldQuit())
            result = DownloadCalendar(online, false, bPolling, complete);
    }
    if (result == SOURCE_RESULT_OK && !ShouldQuit())
        return UpdateOffline(pOffline, icalLastRead, online, bPolling || !complete);
    CSyncCopies::Free(online);
    return result == SOURCE_RESULT_OK ? SOURCE_RESULT_FAILED : result;
}

uint32_t COffice365Thread::DownloadCalendar(CIcalComponentMap& mapOnline, bool bNoErrorOnExpiredSession,
                                            bool bPolling, bool& complete)
{
    complete = false;
    if (m_List.id.IsEmpty())
    {
        Log(16, "Unable to download the calendar because getting the url has failed.");
        return SOURCE_RESULT_FAILED;
    }
    // A poll asks for the latest changes, a full read for the events by their start, newest first.
    const wxString order = bPolling ? "LastModifiedDateTime" : "Start%2FDateTime";
    int left = m_Settings->eventCount;
    int offset = 0;
    uint32_t result = SOURCE_RESULT_FAILED;
    while (left > 0 && !ShouldQuit())
    {
        const int size = std::min(c_PageSize, left);
        const wxString path = wxString::Format("/v1.0/me/calendars/%s/events?$top=%i&$skip=%i&orderby=%s%%20desc"
                                               "&$expand=Extensions($filter=Id%%20eq%%20'%s')",
                                               m_List.id, size, offset, order, COffice365Convert::c_ExtensionName);
        bool more = false;
        int count = 0;
        result = DownloadItems(path, mapOnline, bNoErrorOnExpiredSession, more, count);
        if (result != SOURCE_RESULT_OK)
            return result;
        if (!more)
        {
            complete = true;
            return result;
        }
        // A service that gives fewer than asked for has them on the next page: the next page
        // starts after what came, so none is skipped.
        if (bPolling || count <= 0)
            return result;
        left -= count;
        offset += count;
    }
    return result;
}

uint32_t COffice365Thread::DownloadItems(const wxString& path, CIcalComponentMap& mapOnline,
                                         bool bNoErrorOnExpiredSession, bool& more, int& listed)
{
    listed = 0;
    const auto started = std::chrono::steady_clock::now();
    more = false;
    GraphRequest request;
    request.url = CMicrosoftGraph::ApiRoot() + path;
    request.headers = {ZonePreference(false), "Prefer: outlook.body-content-type=\"text\""};
    request.noErrorOnExpiredSession = bNoErrorOnExpiredSession;
    GraphReply reply;
    uint32_t result = Perform(request, reply);
    // A page is a list of events; anything else (an object without them) is no empty calendar.
    if (result == SOURCE_RESULT_OK && !CJSONValue::Parse(reply.text)["value"].IsArray())
    {
        Log(1, "The reply holds no list of events.");
        reply.failure = wxGetTranslation("The reply could not be read.") + CServiceReply::StripResult(reply.text);
        result = SOURCE_RESULT_BAD_REPLY;
    }
    if (result != SOURCE_RESULT_OK)
    {
        if (result != SOURCE_RESULT_NO_CONNECTION && result != SOURCE_RESULT_AUTH_REFUSED)
            ReportFailure(wxGetTranslation("Unable to download the calendars.") + "\n" + reply.failure);
        return result;
    }
    m_ServerTime = GetServerTime(reply.headers);
    if (Toskavelin_GetLogLevel() & 0x10)
        CSyncCopies::WriteDump(m_Handler, m_Settings->backupPath.GetPath(wxPATH_GET_VOLUME), "Office365Dump.json",
                               reply.text);
    more = reply.moreAvailable;
    listed = static_cast<int>(reply.items.Size());
    int count = 0;
    for (size_t i = 0; i < reply.items.Size() && !ShouldQuit(); ++i)
    {
        icalcomponent* component = ToComponent(reply.items.Item(i));
        if (!component)
            continue;
        ++count;
        CSyncCopies::Put(mapOnline, component);
    }
    const long long ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    if (m_Handler)
        m_Handler->LogArgs(4, "### Read %i events from calendar: %s (took %i ms)", count, m_List.name,
                           static_cast<int>(ms));
    return SOURCE_RESULT_OK;
}

uint32_t COffice365Thread::UpdateOffline(COffline* pOffline, const icaltimetype& icalLastRead,
                                         CIcalComponentMap& mapOnline, bool bKeepMissing)
{
    CIcalComponentArray none;
    if (pOffline && m_Handler)
    {
        // Changes only, a poll, or a read cut short by the event count: what is missing from it
        // is not gone.
        MergeWithOffline(m_Handler, pOffline, mapOnline, none, bKeepMissing || IsReadTime(icalLastRead),
                         m_Settings->lastSync);
    }
    CSyncCopies::HandOver(m_Handler, mapOnline, none, [this] { return ShouldQuit(); });
    return SOURCE_RESULT_OK;
}

// ---- Writing --------------------------------------------------------------------------------

uint32_t COffice365Thread::WriteItems(icalcomponent* pIcalComponent, COffline* pOffline, bool bSilent)
{
    if (!IsEvent(pIcalComponent))
        return SOURCE_RESULT_FAILED;
    if (m_List.id.IsEmpty())
    {
        if (!bSilent)
            ReportFailure(
                wxGetTranslation("The event cannot be uploaded because the target calendar hasn't been defined."));
        // The editor learns that its event did not reach the server.
        Toskavelin_EventWritten(false, CalendarName(), CPluginHandler::GetGuid(pIcalComponent));
        return SOURCE_RESULT_FAILED;
    }
    uint32_t result = UploadEvent(pIcalComponent, pOffline, true);
    if (result == SOURCE_RESULT_AUTH_REFUSED)
    {
        result = Authenticate(false);
        if (result == SOURCE_RESULT_OK)
            result = UploadEvent(pIcalComponent, pOffline, false);
    }
    return result;
}

uint32_t COffice365Thread::UploadEvent(icalcomponent* pIcalComponent, COffline* pOffline,
                                       bool bNoErrorOnExpiredSession)
{
    const wxString path = COffice365Convert::GetOffice365Path(pIcalComponent, m_List.id);
    const bool isNew = path.IsEmpty();
    const wxString url =
        CMicrosoftGraph::ApiRoot() + (isNew ? "/v1.0/me/calendars/" + m_List.id + "/events" : path);
    CJSONValue body =
        COffice365Convert::ToOffice365EventComponent(pIcalComponent, m_Handler, isNew, m_Settings->timezone);
    const CJSONValue extension = body["extensions"].Item(0);
    if (!isNew)
    {
        // A changed event's extension goes first, in a request of its own; the event is
        // reported once, after its own update.
        UploadExtension(url, extension, bNoErrorOnExpiredSession);
        body.RemoveMember("extensions");
    }
    return UploadItem(url, COffice365Convert::JsonToMemoryBuffer(body), pIcalComponent, pOffline, isNew,
                      bNoErrorOnExpiredSession, extension);
}

void COffice365Thread::UploadExtension(const wxString& eventUrl, const CJSONValue& extension,
                                       bool bNoErrorOnExpiredSession)
{
    GraphRequest request;
    request.url = eventUrl + "/extensions";
    request.method = "POST";
    request.body = COffice365Convert::JsonToMemoryBuffer(extension);
    request.headers = {"Content-Type: application/json", ZonePreference(true)};
    request.noErrorOnExpiredSession = bNoErrorOnExpiredSession;
    GraphReply reply;
    // Graph makes an extension once; one that is there already is changed in place.
    if (Perform(request, reply) != SOURCE_RESULT_OK && reply.transferCode == 0 && reply.status == 409)
    {
        request.url += "/" + wxString(COffice365Convert::c_ExtensionName);
        request.method = "PATCH";
        (void)Perform(request, reply);
    }
}

uint32_t COffice365Thread::UploadItem(const wxString& strUrl, const std::string& body, icalcomponent* pIcalComponent,
                                      COffline* pOffline, bool bNewEvent, bool bNoErrorOnExpiredSession,
                                      const CJSONValue& extension)
{
    GraphRequest request;
    request.url = strUrl;
    request.method = bNewEvent ? "POST" : "PATCH";
    request.body = body;
    request.headers = {"Content-Type: application/json", ZonePreference(true)};
    request.noErrorOnExpiredSession = bNoErrorOnExpiredSession;
    GraphReply reply;
    uint32_t result = Perform(request, reply);
    if (result == SOURCE_RESULT_OK)
    {
        for (size_t i = 0; i < reply.items.Size() && !ShouldQuit(); ++i)
        {
            // The reply does not carry the extension; the server keeps the one sent.
            CJSONValue event = reply.items.Item(i);
            CJSONValue extensions = CJSONValue::NewArray();
            extensions.Append(extension);
            event.SetMember("extensions", extensions);
            AddComponent(pIcalComponent, ToComponent(event), pOffline);
        }
    }
    else if (reply.transferCode == 0 && reply.status == 409)
    {
        result = SOURCE_RESULT_FAILED;
        ReportFailure(wxGetTranslation(
            "The event cannot be uploaded due to a conflict. The updated event will be reloaded from the server."));
        TakeConflictCopies(pIcalComponent, reply.items, pOffline);
        Log(4, "Updated the conflicted item from Office365.");
    }
    else if (result != SOURCE_RESULT_AUTH_REFUSED && result != SOURCE_RESULT_NO_CONNECTION)
        ReportFailure(wxGetTranslation("Unable to upload the event: ") + CSyncCopies::Summary(pIcalComponent) + "\n" +
                      reply.failure);
    if (result != SOURCE_RESULT_AUTH_REFUSED)
        Toskavelin_EventWritten(result == SOURCE_RESULT_OK, CalendarName(), CPluginHandler::GetGuid(pIcalComponent));
    return result;
}

void COffice365Thread::TakeConflictCopies(icalcomponent* pIcalComponent, const CJSONValue& items, COffline* pOffline)
{
    CIcalComponentArray copies;
    for (size_t i = 0; i < items.Size(); ++i)
    {
        // Graph's 409 is mostly an error object, not an event.
        if (items.Item(i).HasMember("error"))
            continue;
        if (icalcomponent* copy = ToComponent(items.Item(i)))
            copies.push_back(copy);
    }
    // Without a copy in the reply the server's one is asked for, so the offline copy does not
    // keep the refused change waiting to be sent again.
    const wxString path = COffice365Convert::GetOffice365Path(pIcalComponent, m_List.id);
    if (copies.empty() && !path.IsEmpty())
    {
        GraphRequest request;
        request.url = CMicrosoftGraph::ApiRoot() + path + "?$expand=Extensions($filter=Id%20eq%20'" +
                      COffice365Convert::c_ExtensionName + "')";
        request.headers = {ZonePreference(false), "Prefer: outlook.body-content-type=\"text\""};
        GraphReply reply;
        if (Perform(request, reply) == SOURCE_RESULT_OK)
            for (size_t i = 0; i < reply.items.Size(); ++i)
                if (icalcomponent* copy = ToComponent(reply.items.Item(i)))
                    copies.push_back(copy);
    }
    CSyncCopies::TakeServerCopies(m_Handler, copies, pOffline);
}

void COffice365Thread::AddComponent(icalcomponent* pIcalComponent, icalcomponent* pComponent, COffline* pOffline)
{
    CSyncCopies::ReplaceLocal(m_Handler, pIcalComponent, pComponent, pOffline, 2);
}

// ---- Deleting -------------------------------------------------------------------------------

uint32_t COffice365Thread::RemoveItems(icalcomponent* pIcalComponent)
{
    if (m_List.id.IsEmpty() || !IsEvent(pIcalComponent))
        return SOURCE_RESULT_FAILED;
    uint32_t result = DeleteEvent(pIcalComponent, true);
    if (result == SOURCE_RESULT_AUTH_REFUSED)
    {
        result = Authenticate(false);
        if (result == SOURCE_RESULT_OK)
            result = DeleteEvent(pIcalComponent, false);
    }
    return result;
}

uint32_t COffice365Thread::DeleteEvent(icalcomponent* pIcalComponent, bool bNoErrorOnExpiredSession)
{
    const wxString path = COffice365Convert::GetOffice365Path(pIcalComponent, m_List.id);
    if (path.IsEmpty())
    {
        Log(1, "Unable to delete the event since the Office 365 path is missing from it.");
        return SOURCE_RESULT_FAILED;
    }
    return DeleteItem(pIcalComponent, CMicrosoftGraph::ApiRoot() + path, bNoErrorOnExpiredSession);
}

uint32_t COffice365Thread::DeleteItem(icalcomponent* pIcalComponent, const wxString& strUrl,
                                      bool bNoErrorOnExpiredSession)
{
    GraphRequest request;
    request.url = strUrl;
    request.method = "DELETE";
    request.headers = {ZonePreference(true)};
    request.noErrorOnExpiredSession = bNoErrorOnExpiredSession;
    GraphReply reply;
    uint32_t result = Perform(request, reply);
    if (result != SOURCE_RESULT_OK && reply.transferCode == 0 && (reply.status == 404 || reply.status == 410))
    {
        // Gone already: what was asked for holds, and the rest of the queue goes on.
        Log(4, "The event was not on the server any more: " + CPluginHandler::GetGuid(pIcalComponent));
        result = SOURCE_RESULT_OK;
    }
    else if (result != SOURCE_RESULT_OK && result != SOURCE_RESULT_AUTH_REFUSED &&
             result != SOURCE_RESULT_NO_CONNECTION)
        ReportFailure(wxGetTranslation("Unable to delete the event: ") + CSyncCopies::Summary(pIcalComponent) + "\n" +
                      reply.failure);
    if (result == SOURCE_RESULT_OK)
    {
        // A read that ran before the delete (one queued while the service was away) may have
        // brought the event back; it is gone from the copy and the store now.
        icalcomponent* gone = icalcomponent_new_clone(pIcalComponent);
        if (m_Offline)
        {
            m_Offline->RemoveComponent(gone);
            (void)m_Offline->SaveChanges(false);
        }
        Toskavelin_AddComponent(gone, m_Handler, 0x8004);
    }
    if (result != SOURCE_RESULT_AUTH_REFUSED)
        Toskavelin_EventWritten(result == SOURCE_RESULT_OK, CalendarName(), CPluginHandler::GetGuid(pIcalComponent));
    return result;
}

// CGraphThread's keeping of the chosen calendar or list in step: the read in pages (a poll one
// page of the latest changes), the merge with the offline copy, a new or changed item sent with
// the program's extension, the server's copy after a conflict, and deletes. What the items are
// and how they convert is the derived class's.
#include <algorithm>
#include <chrono>

#include <wx/intl.h>

#include "Application/Core/Clock.h"
#include "Plugins/Common/API.h"
#include "Plugins/Common/IcalFields.h"
#include "Plugins/Common/PluginHandler.h"
#include "Plugins/Common/ServiceReply.h"
#include "Plugins/Common/SyncCopies.h"
#include "Plugins/Common/UnansweredMark.h"
#include "Plugins/Office365Plugin/GraphThread.h"
#include "Plugins/Office365Plugin/Office365Convert.h"

namespace
{
// The most items one page asks for.
const int c_PageSize = 50;

bool IsReadTime(const icaltimetype& time)
{
    return !icaltime_is_null_time(time) && icaltime_is_valid_time(time);
}

}   // namespace

void CGraphThread::ReadParts(const CJSONValue&, const wxString&, CIcalComponentMap&)
{
}

wxString CGraphThread::ItemsPath() const
{
    return wxString(m_Service.listPath) + "/" + m_List.id + "/" + m_Service.itemsSegment;
}

std::vector<wxString> CGraphThread::Preferences(bool read) const
{
    if (!m_Service.timezonePreference)
        return {};
    if (read)
        return {"Prefer: outlook.timezone=\"" + m_Settings->timezone + "\"",
                "Prefer: outlook.body-content-type=\"text\""};
    return {"Prefer: outlook.timezone = \"" + m_Settings->timezone + "\""};
}

wxString CGraphThread::ServiceUid(const wxString& uid) const
{
    const auto found = m_ServiceUids.find(uid);
    return found == m_ServiceUids.end() ? uid : found->second;
}

bool CGraphThread::IsMadeHere(const wxString& serviceUid) const
{
    return std::any_of(m_ServiceUids.begin(), m_ServiceUids.end(),
                       [&](const auto& made) { return made.second.CmpNoCase(serviceUid) == 0; });
}

void CGraphThread::Unanswered(icalcomponent* pIcalComponent, const std::string& body, int64_t sentAt)
{
    const wxString text = UnansweredText(pIcalComponent, body);
    if (text.IsEmpty())
        return;
    const wxString uid = CPluginHandler::GetGuid(pIcalComponent);
    const wxString mark = CUnansweredMark::Make(sentAt, text);
    m_Unanswered[uid] = mark;
    Log(4, "No reply came to the upload of the new item; the service is asked for it before it goes again: " + uid);
    // The change kept (and sent again, or kept for the next start) and the copy waiting in the
    // offline copy carry the mark alike.
    CUnansweredMark::Mark(pIcalComponent, m_Offline, mark);
}

wxString CGraphThread::UnansweredText(icalcomponent*, const std::string&) const
{
    return wxString();
}

wxString CGraphThread::UnansweredMarkOf(icalcomponent* pIcalComponent) const
{
    const auto marked = m_Unanswered.find(CPluginHandler::GetGuid(pIcalComponent));
    return marked != m_Unanswered.end() ? marked->second : CUnansweredMark::Of(pIcalComponent);
}

void CGraphThread::ForgetUnanswered(const wxString& uid)
{
    m_Unanswered.erase(uid);
}

wxString CGraphThread::RelatedTo(icalcomponent* component)
{
    return CIcalFields::GetText(component, ICAL_RELATEDTO_PROPERTY);
}

bool CGraphThread::NameAsTheService(icalcomponent* component) const
{
    const wxString uid = CPluginHandler::GetGuid(component);
    const wxString parent = RelatedTo(component);
    bool changed = false;
    if (ServiceUid(uid) != uid)
    {
        icalcomponent_set_uid(component, ServiceUid(uid).utf8_str());
        changed = true;
    }
    if (!parent.IsEmpty() && ServiceUid(parent) != parent)
    {
        icalproperty_set_relatedto(icalcomponent_get_first_property(component, ICAL_RELATEDTO_PROPERTY),
                                   ServiceUid(parent).utf8_str());
        changed = true;
    }
    return changed;
}

icalcomponent* CGraphThread::WithServiceUids(icalcomponent* component) const
{
    icalcomponent* copy = icalcomponent_new_clone(component);
    if (NameAsTheService(copy))
        return copy;
    icalcomponent_free(copy);
    return nullptr;
}

void CGraphThread::BeforeOfflineWrite(icalcomponent* pIcalComponent)
{
    const wxString uid = CPluginHandler::GetGuid(pIcalComponent);
    // A new item marked in this run keeps its mark while the service has not named it.
    const auto marked = m_Unanswered.find(uid);
    if (marked != m_Unanswered.end() && ServiceUid(uid) == uid)
        CPluginHandler::CreateXProperty(pIcalComponent, CUnansweredMark::c_Property, marked->second);
    (void)NameAsTheService(pIcalComponent);
    if (!m_Offline || CPluginHandler::GetGuid(pIcalComponent) == uid)
        return;
    wxCriticalSectionLocker lock(m_Offline->GetCriticalSection());
    icalcomponent* made = m_Offline->GetComponent(COffline::GetFullID(pIcalComponent));
    if (!made || COffline::CompareComponents(pIcalComponent, made) > 0)
        return;
    icaltimetype time = CIcalFields::GetTime(made, ICAL_LASTMODIFIED_PROPERTY);
    if (icaltime_is_null_time(time))
        time = CIcalFields::GetTime(made, ICAL_DTSTAMP_PROPERTY);
    if (icaltime_is_null_time(time))
        return;
    icaltime_adjust(&time, 0, 0, 0, 1);
    while (icalproperty* old = icalcomponent_get_first_property(pIcalComponent, ICAL_LASTMODIFIED_PROPERTY))
    {
        icalcomponent_remove_property(pIcalComponent, old);
        icalproperty_free(old);
    }
    icalcomponent_add_property(pIcalComponent, icalproperty_new_lastmodified(time));
}

// ---- Reading --------------------------------------------------------------------------------

uint32_t CGraphThread::ReadItems(COffline* pOffline, const icaltimetype& icalLastRead, bool bPolling)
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

uint32_t CGraphThread::DownloadCalendar(CIcalComponentMap& mapOnline, bool bNoErrorOnExpiredSession, bool bPolling,
                                        bool& complete)
{
    complete = false;
    if (m_List.id.IsEmpty())
    {
        Log(16, "Unable to download the calendar because getting the url has failed.");
        return SOURCE_RESULT_FAILED;
    }
    // A poll asks for the latest changes, a full read for the items by their start, newest first.
    const wxString order = bPolling ? "LastModifiedDateTime" : "Start%2FDateTime";
    int left = m_Settings->eventCount;
    int offset = 0;
    uint32_t result = SOURCE_RESULT_FAILED;
    while (left > 0 && !ShouldQuit())
    {
        const int size = std::min(c_PageSize, left);
        const wxString path = wxString::Format("%s?$top=%i&$skip=%i&orderby=%s%%20desc"
                                               "&$expand=Extensions($filter=Id%%20eq%%20'%s')%s",
                                               ItemsPath(), size, offset, order, COffice365Convert::c_ExtensionName,
                                               m_Service.expandMore);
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

uint32_t CGraphThread::DownloadItems(const wxString& path, CIcalComponentMap& mapOnline,
                                     bool bNoErrorOnExpiredSession, bool& more, int& listed)
{
    listed = 0;
    const auto started = std::chrono::steady_clock::now();
    more = false;
    GraphRequest request;
    request.url = CMicrosoftGraph::ApiRoot() + path;
    request.headers = Preferences(true);
    request.noErrorOnExpiredSession = bNoErrorOnExpiredSession;
    GraphReply reply;
    uint32_t result = Perform(request, reply);
    // A page is a list of items; anything else (an object without them) is no empty calendar.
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
        CSyncCopies::WriteDump(m_Handler, m_Settings->backupPath.GetPath(wxPATH_GET_VOLUME), m_Service.dumpName,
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
        const wxString uid = CPluginHandler::GetGuid(component);
        if (!uid.IsEmpty())
            ReadParts(reply.items.Item(i), uid, mapOnline);
        CSyncCopies::Put(mapOnline, component);
    }
    const long long ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    if (m_Handler)
        m_Handler->LogArgs(4, m_Service.readLog, count, m_List.name, static_cast<int>(ms));
    return SOURCE_RESULT_OK;
}

uint32_t CGraphThread::UpdateOffline(COffline* pOffline, const icaltimetype& icalLastRead,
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
    CSyncCopies::HandOver(m_Handler, mapOnline, none, [this] { return ShouldQuit(); }, pOffline);
    return SOURCE_RESULT_OK;
}

// ---- Writing --------------------------------------------------------------------------------

uint32_t CGraphThread::WriteItems(icalcomponent* pIcalComponent, COffline* pOffline, bool bSilent)
{
    if (!pIcalComponent || !IsItem(pIcalComponent))
        return SOURCE_RESULT_FAILED;
    if (m_List.id.IsEmpty())
    {
        if (!bSilent)
            ReportFailure(
                wxGetTranslation("The event cannot be uploaded because the target calendar hasn't been defined."));
        // The editor learns that its item did not reach the server.
        Toskavelin_EventWritten(false, CalendarName(), CPluginHandler::GetGuid(pIcalComponent));
        return SOURCE_RESULT_FAILED;
    }
    uint32_t result = UploadEvent(pIcalComponent, pOffline, true);
    if (result == SOURCE_RESULT_AUTH_REFUSED)
    {
        result = Authenticate(false);
        if (result == SOURCE_RESULT_OK)
            result = UploadEvent(pIcalComponent, pOffline, false);
        else
            TellNotWrittenYet(CalendarName(), CPluginHandler::GetGuid(pIcalComponent));
    }
    return result;
}

uint32_t CGraphThread::UploadEvent(icalcomponent* pIcalComponent, COffline* pOffline, bool bNoErrorOnExpiredSession)
{
    // An item made here and created on the service since is changed there, not made twice.
    icalcomponent* known = WithServiceUids(pIcalComponent);
    icalcomponent* sent = known ? known : pIcalComponent;
    const wxString path = ItemPath(sent);
    const bool isNew = path.IsEmpty();
    const wxString url = CMicrosoftGraph::ApiRoot() + (isNew ? ItemsPath() : path);
    CJSONValue body = ToBody(sent, isNew);
    if (known)
        icalcomponent_free(known);
    const CJSONValue extension = body["extensions"].Item(0);
    if (!isNew)
    {
        // A changed item's extension goes first, in a request of its own; the item is
        // reported once, after its own update. One that must wait (no connection, a refused
        // token) holds the whole change back, so the item is not reported written without it.
        // One Graph refuses fails the change as a refused update does: the user is told, and
        // the item is not reported written without what the extension holds.
        GraphReply refused;
        const uint32_t sent = UploadExtension(url, extension, bNoErrorOnExpiredSession, refused);
        if (sent != SOURCE_RESULT_OK && sent != SOURCE_RESULT_NO_CONNECTION && sent != SOURCE_RESULT_AUTH_REFUSED)
            ReportFailure(wxGetTranslation("Unable to upload the event: ") + CSyncCopies::Summary(pIcalComponent) +
                          "\n" + refused.failure);
        if (sent != SOURCE_RESULT_OK)
        {
            ReportWritten(CalendarName(), sent, CPluginHandler::GetGuid(pIcalComponent));
            return sent;
        }
        body.RemoveMember("extensions");
    }
    return UploadItem(url, COffice365Convert::JsonToMemoryBuffer(body), pIcalComponent, pOffline, isNew,
                      bNoErrorOnExpiredSession, &extension, [this](const CJSONValue& item) { return ToComponent(item); });
}

uint32_t CGraphThread::UploadExtension(const wxString& itemUrl, const CJSONValue& extension,
                                       bool bNoErrorOnExpiredSession, GraphReply& reply)
{
    GraphRequest request;
    request.url = itemUrl + "/extensions";
    request.method = "POST";
    request.body = COffice365Convert::JsonToMemoryBuffer(extension);
    request.headers = Preferences(false);
    request.headers.insert(request.headers.begin(), "Content-Type: application/json");
    request.noErrorOnExpiredSession = bNoErrorOnExpiredSession;
    uint32_t result = Perform(request, reply);
    // Graph makes an extension once; one that is there already is changed in place.
    if (result != SOURCE_RESULT_OK && reply.transferCode == 0 && reply.status == 409)
    {
        request.url += "/" + wxString(COffice365Convert::c_ExtensionName);
        request.method = "PATCH";
        reply = GraphReply();
        result = Perform(request, reply);
    }
    return result;
}

uint32_t CGraphThread::UploadItem(const wxString& strUrl, const std::string& body, icalcomponent* pIcalComponent,
                                  COffline* pOffline, bool isNew, bool bNoErrorOnExpiredSession,
                                  const CJSONValue* extension, const Converter& convert)
{
    GraphRequest request;
    request.url = strUrl;
    request.method = isNew ? "POST" : "PATCH";
    request.body = body;
    request.headers = Preferences(false);
    request.headers.insert(request.headers.begin(), "Content-Type: application/json");
    request.noErrorOnExpiredSession = bNoErrorOnExpiredSession;
    GraphReply reply;
    const int64_t sentAt = CClock::NowMillis();
    uint32_t result = Perform(request, reply);
    if (isNew && result != SOURCE_RESULT_OK && MayHaveArrived(reply))
        Unanswered(pIcalComponent, body, sentAt);
    if (result == SOURCE_RESULT_OK)
    {
        // Taken also while the program ends (the quit's flush sends what is still queued): the
        // service has made or changed the item, and only its reply tells what it is now.
        bool taken = false;
        for (size_t i = 0; i < reply.items.Size(); ++i)
        {
            CJSONValue item = reply.items.Item(i);
            if (extension)
            {
                // The reply does not carry the extension; the server keeps the one sent.
                CJSONValue extensions = CJSONValue::NewArray();
                extensions.Append(*extension);
                item.SetMember("extensions", extensions);
            }
            icalcomponent* made = convert(item);
            taken = taken || made;
            AddComponent(pIcalComponent, made, pOffline);
        }
        if (isNew && !taken)
        {
            // Made, but the reply does not say as what: as a reply that never came, the item
            // goes again (and is not left here under its own UID beside the one made).
            Log(1, "The reply to the new item holds none: " + CPluginHandler::GetGuid(pIcalComponent));
            Unanswered(pIcalComponent, body, sentAt);
            result = SOURCE_RESULT_NO_CONNECTION;
        }
    }
    else if (reply.transferCode == 0 && reply.status == 409)
    {
        result = SOURCE_RESULT_FAILED;
        ReportFailure(wxGetTranslation(
            "The event cannot be uploaded due to a conflict. The updated event will be reloaded from the server."));
        TakeConflictCopies(pIcalComponent, reply.items, pOffline, extension != nullptr, convert);
        Log(4, m_Service.conflictLog);
    }
    else if (result != SOURCE_RESULT_AUTH_REFUSED && result != SOURCE_RESULT_NO_CONNECTION)
        ReportFailure(wxGetTranslation("Unable to upload the event: ") + CSyncCopies::Summary(pIcalComponent) + "\n" +
                      reply.failure);
    ReportWritten(CalendarName(), result, CPluginHandler::GetGuid(pIcalComponent));
    return result;
}

void CGraphThread::TakeConflictCopies(icalcomponent* pIcalComponent, const CJSONValue& items, COffline* pOffline,
                                      bool expandExtension, const Converter& convert)
{
    CIcalComponentArray copies;
    for (size_t i = 0; i < items.Size(); ++i)
    {
        // Graph's 409 is mostly an error object, not an item.
        if (items.Item(i).HasMember("error"))
            continue;
        if (icalcomponent* copy = convert(items.Item(i)))
            copies.push_back(copy);
    }
    // Without a copy in the reply the server's one is asked for, so the offline copy does not
    // keep the refused change waiting to be sent again.
    icalcomponent* known = WithServiceUids(pIcalComponent);
    const wxString path = ItemPath(known ? known : pIcalComponent);
    if (known)
        icalcomponent_free(known);
    if (copies.empty() && !path.IsEmpty())
    {
        GraphRequest request;
        request.url = CMicrosoftGraph::ApiRoot() + path;
        if (expandExtension)
            request.url += "?$expand=Extensions($filter=Id%20eq%20'" + wxString(COffice365Convert::c_ExtensionName) + "')";
        request.headers = Preferences(true);
        GraphReply reply;
        if (Perform(request, reply) == SOURCE_RESULT_OK)
            for (size_t i = 0; i < reply.items.Size(); ++i)
                if (icalcomponent* copy = convert(reply.items.Item(i)))
                    copies.push_back(copy);
    }
    CSyncCopies::TakeServerCopies(m_Handler, copies, pOffline);
}

void CGraphThread::AddComponent(icalcomponent* pIcalComponent, icalcomponent* pComponent, COffline* pOffline)
{
    if (!pComponent)
        return;
    const wxString sent = CPluginHandler::GetGuid(pIcalComponent);
    const wxString made = CPluginHandler::GetGuid(pComponent);
    if (!made.IsEmpty() && sent.CmpNoCase(made) != 0)
        m_ServiceUids[sent] = made;
    CSyncCopies::ReplaceLocal(m_Handler, pIcalComponent, pComponent, pOffline, 2);
}

// ---- Deleting -------------------------------------------------------------------------------

uint32_t CGraphThread::RemoveItems(icalcomponent* pIcalComponent)
{
    if (!pIcalComponent || !IsItem(pIcalComponent))
        return SOURCE_RESULT_FAILED;
    if (m_List.id.IsEmpty())
    {
        // The editor learns that the removal did not reach the server (the user was shown why).
        Toskavelin_EventWritten(false, CalendarName(), CPluginHandler::GetGuid(pIcalComponent));
        return SOURCE_RESULT_FAILED;
    }
    uint32_t result = DeleteEvent(pIcalComponent, true);
    if (result == SOURCE_RESULT_AUTH_REFUSED)
    {
        result = Authenticate(false);
        if (result == SOURCE_RESULT_OK)
            result = DeleteEvent(pIcalComponent, false);
        else
            TellNotWrittenYet(CalendarName(), CPluginHandler::GetGuid(pIcalComponent));
    }
    return result;
}

uint32_t CGraphThread::DeleteEvent(icalcomponent* pIcalComponent, bool bNoErrorOnExpiredSession)
{
    const wxString uid = CPluginHandler::GetGuid(pIcalComponent);
    if (ServiceUid(uid) == uid && ItemPath(pIcalComponent).IsEmpty())
    {
        // Never named by the service here; its POST may have made it all the same.
        const uint32_t found = FindUnansweredMade(pIcalComponent, bNoErrorOnExpiredSession);
        if (found != SOURCE_RESULT_OK)
            return found;
    }
    icalcomponent* known = WithServiceUids(pIcalComponent);
    const wxString path = ItemPath(known ? known : pIcalComponent);
    if (known)
        icalcomponent_free(known);
    if (path.IsEmpty())
    {
        // Never made on the service: there is nothing to delete there, and the removal holds.
        Log(1, m_Service.noPathLog);
        ForgetUnanswered(uid);
        ReportWritten(CalendarName(), SOURCE_RESULT_OK, uid);
        return SOURCE_RESULT_OK;
    }
    const uint32_t result = DeleteItem(pIcalComponent, CMicrosoftGraph::ApiRoot() + path, bNoErrorOnExpiredSession);
    if (result == SOURCE_RESULT_OK)
        ForgetUnanswered(uid);
    return result;
}

uint32_t CGraphThread::FindUnansweredMade(icalcomponent*, bool)
{
    return SOURCE_RESULT_OK;
}

uint32_t CGraphThread::DeleteItem(icalcomponent* pIcalComponent, const wxString& strUrl,
                                  bool bNoErrorOnExpiredSession)
{
    GraphRequest request;
    request.url = strUrl;
    request.method = "DELETE";
    request.headers = Preferences(false);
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
        // brought the item back; it is gone from the copy and the store now.
        icalcomponent* gone = icalcomponent_new_clone(pIcalComponent);
        icalcomponent_set_uid(gone, ServiceUid(CPluginHandler::GetGuid(pIcalComponent)).utf8_str());
        if (m_Offline)
        {
            m_Offline->RemoveComponent(gone);
            (void)m_Offline->SaveChanges(false);
        }
        Toskavelin_AddComponent(gone, m_Handler, 0x8004);
    }
    ReportWritten(CalendarName(), result, CPluginHandler::GetGuid(pIcalComponent));
    return result;
}

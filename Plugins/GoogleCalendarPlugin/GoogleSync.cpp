#include "Plugins/GoogleCalendarPlugin/GoogleSync.h"

#include <curl/curl.h>
#include <wx/ffile.h>
#include <wx/filename.h>

#include <wx/intl.h>

#include "Plugins/Common/API.h"
#include "Plugins/Common/PluginHandler.h"
#include "Plugins/Common/ServiceReply.h"
#include "Plugins/Common/SyncCopies.h"
#include "Plugins/Common/TokenCache.h"
#include "Plugins/Common/UnansweredMark.h"
#include "Plugins/GoogleCalendarPlugin/GoogleConvert.h"
#include "Plugins/GoogleCalendarPlugin/GoogleRequest.h"

void CGoogleSync::WriteDump(CPluginHandler* handler, const wxString& folder, const wxString& name, const wxString& text)
{
    CSyncCopies::WriteDump(handler, folder, name, text);
}

wxString CGoogleSync::EscapeToken(const wxString& token)
{
    const std::string text(token.utf8_str());
    char* escaped = curl_easy_escape(nullptr, text.c_str(), static_cast<int>(text.size()));
    const wxString result = escaped ? wxString::FromUTF8(escaped) : wxString();
    curl_free(escaped);
    return result;
}

bool CGoogleSync::MayTell(uint32_t result, const GoogleTransferReply& reply, bool& told)
{
    if (reply.unavailable)
    {
        const bool first = !told;
        told = true;
        return first;
    }
    return result != SOURCE_RESULT_NO_CONNECTION && result != SOURCE_RESULT_AUTH_REFUSED;
}

bool CGoogleSync::WasGone(CPluginHandler* handler, const GoogleTransferReply& reply, const wxString& uid)
{
    if (reply.transferCode != 0 || (reply.status != 404 && reply.status != 410))
        return false;
    if (handler)
        handler->Log(4, "Google no longer has the item, so it is deleted already: " + uid);
    return true;
}

wxString CGoogleSync::Summary(icalcomponent* component)
{
    return CSyncCopies::Summary(component);
}

void CGoogleSync::ReplaceLocal(CPluginHandler* handler, icalcomponent* sent, icalcomponent* received,
                               COffline* pOffline, int flags)
{
    CSyncCopies::ReplaceLocal(handler, sent, received, pOffline, flags);
}

void CGoogleSync::TakeConflictCopies(CPluginHandler* handler, const wxString& replyText, COffline* pOffline,
                                     const std::function<icalcomponent*(const CJSONValue&)>& convert)
{
    wxMemoryBuffer buffer;
    const std::string text(replyText.utf8_str());
    buffer.AppendData(text.data(), text.size());
    const CJSONValue items = CGoogleRequest::ExtractJsonResults(buffer, handler);
    CIcalComponentArray copies;
    for (size_t i = 0; i < items.Size(); ++i)
        if (icalcomponent* server = convert(items.Item(i)))
            copies.push_back(server);
    CSyncCopies::TakeServerCopies(handler, copies, pOffline);
}

void CGoogleSync::HandOver(CPluginHandler* handler, CIcalComponentMap& online, CIcalComponentArray& deleted,
                           const std::function<bool()>& quit, COffline* pOffline)
{
    CSyncCopies::HandOver(handler, online, deleted, quit, pOffline);
}

// ---- The frame of a pass ----------------------------------------------------------------------

CGoogleSync::CGoogleSync(CPluginHandler* handler, GoogleSourceSettings* settings, const GoogleSyncKind& kind)
    : wxThread(wxTHREAD_JOINABLE), m_SyncHandler(handler), m_Source(settings), m_Kind(kind),
      m_Account(kind.authGroup, kind.service, kind.scopePath)
{
    if (!m_Source->proxy_password.empty())
        Toskavelin_Decode(m_Source->proxy_password, "Proxy");
    const wxString plugin = handler ? handler->GetPlugin() : wxString(kind.plugin);
    InitOfflineFile(m_Source->backupPath.GetPath(wxPATH_GET_VOLUME), plugin + "-" + CalendarName() + "-Offline",
                    m_Source->keepOfflineCopy);
    m_TellUntriedOfRefusal = false;   // the array forms here tell them (TellUntried)
}

wxThread::ExitCode CGoogleSync::Entry()
{
    return HandleOperations(m_SyncHandler, m_Source->pollFrequency, m_Source->retryProxy);
}

uint32_t CGoogleSync::SignIn()
{
    // The user heard of the last refusal: the tries after it are quiet until one succeeds. A
    // poll's pass is no quieter: every try of an outage after the first may be one.
    const uint32_t result = Authenticate(m_SignInRefused);
    m_SignInRefused = result != SOURCE_RESULT_OK && result != SOURCE_RESULT_NO_CONNECTION;
    if (result == SOURCE_RESULT_OK)
        m_ToldNotSignedIn.clear();
    if (!m_SignInRefused)
        return result;
    // No queued change goes out before a sign-in works: their editors hear it once now.
    if (m_SyncHandler)
        for (const wxString& uid : m_SyncHandler->QueuedChangeUids())
            TellOnce(uid);
    return SOURCE_RESULT_AUTH_REFUSED;
}

void CGoogleSync::TellOnce(const wxString& uid)
{
    if (m_ToldNotSignedIn.insert(uid).second)
        Toskavelin_EventWritten(false, CalendarName(), uid);
}

void CGoogleSync::TellNotSignedIn(const CIcalComponentArray& untried)
{
    for (icalcomponent* component : untried)
        TellOnce(CPluginHandler::GetGuid(component));
}

uint32_t CGoogleSync::Initialize(COffline* pOffline, bool bPolling)
{
    m_Offline = pOffline;
    uint32_t result = SOURCE_RESULT_OK;
    if (CTokenCache::GetToken(ACCESS_TOKEN, m_Source->email, m_Account.GetService()).IsEmpty())
        result = SignIn();
    if (result == SOURCE_RESULT_OK && NeedsLookup())
    {
        result = Lookup(true, bPolling);
        if (result == SOURCE_RESULT_AUTH_REFUSED)
        {
            result = SignIn();
            if (result == SOURCE_RESULT_OK)
                result = Lookup(false, bPolling);
        }
    }
    if (result == SOURCE_RESULT_OK)
        Prepare();
    return result;
}

uint32_t CGoogleSync::Finalize()
{
    return SOURCE_RESULT_OK;
}

uint32_t CGoogleSync::ReadItems(COffline* pOffline, const icaltimetype& icalLastRead, bool bPolling)
{
    if (!IsKnown())
    {
        // Not a read that succeeded: the last-read time stays, so the first read once the
        // calendar or list is known is a whole one.
        if (m_SyncHandler)
            m_SyncHandler->Log(16, m_Kind.unknownTarget);
        return SOURCE_RESULT_FAILED;
    }
    CIcalComponentMap online;
    uint32_t result = Download(icalLastRead, online, true, bPolling);
    if (result == SOURCE_RESULT_AUTH_REFUSED && !ShouldQuit())
    {
        result = SignIn();
        if (result == SOURCE_RESULT_OK && !ShouldQuit())
            result = Download(icalLastRead, online, false, bPolling);
    }
    if (result == SOURCE_RESULT_OK && !ShouldQuit())
    {
        m_KeepLastReadTime = m_PageLimitReached;
        return UpdateOffline(pOffline, icalLastRead, online);
    }
    for (auto& entry : online)
        icalcomponent_free(entry.second);
    return result == SOURCE_RESULT_OK ? SOURCE_RESULT_FAILED : result;
}

uint32_t CGoogleSync::WriteItems(const CIcalComponentArray& components, COffline* pOffline, bool bSilent)
{
    m_CountTried = true;
    const uint32_t result = CThreadHelper::WriteItems(components, pOffline, bSilent);
    TellUntried(result, components);
    return result;
}

uint32_t CGoogleSync::RemoveItems(const CIcalComponentArray& components)
{
    m_CountTried = true;
    const uint32_t result = CThreadHelper::RemoveItems(components);
    TellUntried(result, components);
    return result;
}

void CGoogleSync::TellUntried(uint32_t result, const CIcalComponentArray& components)
{
    if (result == SOURCE_RESULT_AUTH_REFUSED)
    {
        CIcalComponentArray untried;
        for (icalcomponent* component : components)
            if (!m_Tried.count(component))
                untried.push_back(component);
        TellNotSignedIn(untried);
    }
    m_CountTried = false;
    m_Tried.clear();
}

uint32_t CGoogleSync::WriteItems(icalcomponent* pIcalComponent, COffline* pOffline, bool bSilent)
{
    if (m_CountTried)
        m_Tried.insert(pIcalComponent);
    if (!pIcalComponent || icalcomponent_isa(pIcalComponent) != m_Kind.itemKind)
        return SOURCE_RESULT_FAILED;
    if (!IsKnown())
    {
        if (!m_Source->suppressErrors && !bSilent)
            CServiceReply::ShowFailure(m_Kind.title, CalendarName(), wxGetTranslation(m_Kind.undefinedTarget));
        // The editor learns that its item did not reach the server.
        Toskavelin_EventWritten(false, CalendarName(), CPluginHandler::GetGuid(pIcalComponent));
        return SOURCE_RESULT_FAILED;
    }
    uint32_t result = Upload(pIcalComponent, pOffline, true);
    if (result == SOURCE_RESULT_AUTH_REFUSED)
    {
        result = SignIn();
        if (result == SOURCE_RESULT_OK)
            result = Upload(pIcalComponent, pOffline, false);
        else
            TellNotSignedIn(result, pIcalComponent);
    }
    return result;
}

uint32_t CGoogleSync::RemoveItems(icalcomponent* pIcalComponent)
{
    if (m_CountTried)
        m_Tried.insert(pIcalComponent);
    if (!IsKnown() || !pIcalComponent || icalcomponent_isa(pIcalComponent) != m_Kind.itemKind)
        return SOURCE_RESULT_FAILED;
    uint32_t result = Delete(pIcalComponent, true);
    if (result == SOURCE_RESULT_AUTH_REFUSED)
    {
        result = SignIn();
        if (result != SOURCE_RESULT_OK)
        {
            TellNotSignedIn(result, pIcalComponent);
            return result;
        }
        result = Delete(pIcalComponent, false);
    }
    return result;
}

void CGoogleSync::TellNotSignedIn(uint32_t result, icalcomponent* pIcalComponent)
{
    // The change stays queued for the next try; its editor hears now, once, that it is not
    // written yet (the user has the sign-in's own message).
    const wxString uid = CPluginHandler::GetGuid(pIcalComponent);
    if (m_ToldNotSignedIn.insert(uid).second)
        ReportWritten(CalendarName(), result, uid, true);
}

uint32_t CGoogleSync::Authenticate(bool bPolling)
{
    return CGoogleTokenExchange::Authenticate(TokenRequest(), m_Source->auth, bPolling, m_SyncHandler, GetStopFlag());
}

// ---- For the sources --------------------------------------------------------------------------

uint32_t CGoogleSync::DownloadPages(const wxString& query, CIcalComponentMap& mapOnline, bool bNoErrorOnExpiredSession,
                                    bool bPolling)
{
    m_PageLimitReached = false;
    wxString token;
    uint32_t result = DownloadItems(query, mapOnline, bNoErrorOnExpiredSession, token, bPolling);
    int loopCount = c_MaxPages - 1;
    while (result == SOURCE_RESULT_OK && !token.IsEmpty() && loopCount >= 1 && !ShouldQuit())
    {
        result = DownloadItems(query + "&pageToken=" + EscapeToken(token), mapOnline, bNoErrorOnExpiredSession, token,
                               bPolling);
        --loopCount;
    }
    if (loopCount == 0)
    {
        if (m_SyncHandler)
            m_SyncHandler->Log(2, wxString("Loop count exceeded. The downloading might be looping forever or there are a "
                                           "lot of ") +
                                      m_Kind.items + ".");
        m_PageLimitReached = result == SOURCE_RESULT_OK && !token.IsEmpty();
    }
    return result;
}

void CGoogleSync::MergeAndHandOver(COffline* pOffline, const icaltimetype& icalLastRead, CIcalComponentMap& online,
                                   CIcalComponentArray& deleted)
{
    if (pOffline && m_SyncHandler)
    {
        // Changes only, or a read cut short: what is missing from it is not gone.
        const bool bDontRemoveMissing = IsReadTime(icalLastRead) || m_PageLimitReached;
        MergeWithOffline(m_SyncHandler, pOffline, online, deleted, bDontRemoveMissing, m_Source->lastSync);
    }
    HandOver(m_SyncHandler, online, deleted, [this] { return ShouldQuit(); }, pOffline);
}

GoogleTransferRequest CGoogleSync::Request(const wxString& path, const wxString& query,
                                           bool bNoErrorOnExpiredSession) const
{
    GoogleTransferRequest request;
    request.url = CGoogleRequest::ApiRoot() + path;
    request.query = query;
    request.apiKey = CGoogleRequest::ChooseApiKey(m_Source->auth.apiKey);
    request.accessToken = CTokenCache::GetToken(ACCESS_TOKEN, m_Source->email, m_Account.GetService());
    request.userAgent = m_Kind.userAgent;
    request.gzip = m_Kind.gzip;
    request.noErrorOnExpiredSession = bNoErrorOnExpiredSession;
    return request;
}

uint32_t CGoogleSync::Perform(const GoogleTransferRequest& request, GoogleTransferReply& reply)
{
    GoogleTransferRequest connected = request;
    connected.connection = GoogleConnection::Of(this, *m_Source);
    const uint32_t result = CGoogleTransfer::Perform(connected, reply, m_SyncHandler, GetStopFlag());
    if (result == SOURCE_RESULT_OK)
    {
        m_ToldUnavailable = false;
        OnReply(reply);
    }
    return result;
}

GoogleTokenRequest CGoogleSync::TokenRequest()
{
    GoogleTokenRequest request;
    request.connection = GoogleConnection::Of(this, *m_Source);
    request.account = &m_Account;
    request.userAgent = m_Kind.tokenUserAgent;
    request.title = m_Kind.title;
    request.revokedMessage = m_Kind.revokedMessage;
    request.calendar = CalendarName();
    request.email = m_Source->email;
    request.httpPort = m_Source->httpPort;
    request.suppressErrors = m_Source->suppressErrors;
    return request;
}

wxString CGoogleSync::CalendarName() const
{
    return m_SyncHandler ? m_SyncHandler->GetName() : wxString();
}

void CGoogleSync::TellFailure(uint32_t result, const GoogleTransferReply& reply, const wxString& text)
{
    if (!m_Source->suppressErrors && MayTell(result, reply, m_ToldUnavailable))
        CServiceReply::ShowFailure(m_Kind.title, CalendarName(), text);
}

bool CGoogleSync::IsReadTime(const icaltimetype& time)
{
    return !icaltime_is_null_time(time) && icaltime_is_valid_time(time);
}

void CGoogleSync::MarkUnanswered(icalcomponent* component, COffline* pOffline, int64_t sentAt, const wxString& text)
{
    const wxString uid = CPluginHandler::GetGuid(component);
    const wxString mark = CUnansweredMark::Make(sentAt, text);
    m_Unanswered[uid] = mark;
    if (m_SyncHandler)
        m_SyncHandler->Log(4, "No reply came to the upload of the new item; Google is asked for it before it goes "
                              "again: " +
                                  uid);
    CUnansweredMark::Mark(component, pOffline, mark);
}

wxString CGoogleSync::UnansweredMarkOf(icalcomponent* component) const
{
    const auto marked = m_Unanswered.find(CPluginHandler::GetGuid(component));
    return marked != m_Unanswered.end() ? marked->second : CUnansweredMark::Of(component);
}

void CGoogleSync::DropServerCopy(icalcomponent* component, const wxString& serverUid)
{
    icalcomponent* copy = icalcomponent_new_clone(component);
    icalcomponent_set_uid(copy, serverUid.utf8_str());
    if (m_Offline && m_Offline->GetComponent(COffline::GetFullID(copy)))
    {
        m_Offline->RemoveComponent(copy);
        (void)m_Offline->SaveChanges(false);
    }
    Toskavelin_AddComponent(copy, m_SyncHandler, 0x8004);
}

void CGoogleSync::ForgetUnanswered(const wxString& uid)
{
    m_Unanswered.erase(uid);
}

void CGoogleSync::BeforeOfflineWrite(icalcomponent* pIcalComponent)
{
    const auto marked = m_Unanswered.find(CPluginHandler::GetGuid(pIcalComponent));
    if (marked != m_Unanswered.end())
        CPluginHandler::CreateXProperty(pIcalComponent, CUnansweredMark::c_Property, marked->second);
}

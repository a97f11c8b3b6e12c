#include "Plugins/Office365Plugin/GraphThread.h"

#include <wx/intl.h>

#include "Plugins/Common/API.h"
#include "Plugins/Common/CurlSetup.h"
#include "Plugins/Common/IcalFields.h"
#include "Plugins/Common/OAuth.h"
#include "Plugins/Common/PluginHandler.h"
#include "Plugins/Common/ServiceReply.h"
#include "Plugins/Common/TokenCache.h"

CGraphThread::CGraphThread(const MicrosoftService& service, CPluginHandler* handler,
                           MicrosoftGraphSettings* settings)
    : wxThread(wxTHREAD_JOINABLE), m_Service(service), m_Handler(handler), m_Settings(settings)
{
    if (!m_Settings)
        return;
    if (!m_Settings->proxy_password.empty())
        Toskavelin_Decode(m_Settings->proxy_password, "Proxy");
    InitOfflineFile(m_Settings->backupPath.GetPath(wxPATH_GET_VOLUME),
                    wxString(m_Service.typeName) + "-" + CalendarName() + "-Offline", m_Settings->keepOfflineCopy);
}

CGraphThread::~CGraphThread() = default;

wxThread::ExitCode CGraphThread::Entry()
{
    return HandleOperations(m_Handler, m_Settings ? m_Settings->pollFrequency : 0,
                            m_Settings ? m_Settings->retryProxy : false);
}

wxString CGraphThread::CalendarName() const
{
    return m_Handler ? m_Handler->GetName() : wxString();
}

wxString CGraphThread::GraphUserAgent() const
{
    return wxString(m_Service.userAgent) + " (gzip)";
}

wxString CGraphThread::AccessToken() const
{
    return m_Settings ? CTokenCache::GetToken(ACCESS_TOKEN, m_Settings->email, m_Service.tokenWord) : wxString();
}

void CGraphThread::Log(int level, const wxString& text) const
{
    // Replies and bodies may carry tokens: every line goes through the common scrubbing.
    CIcalFields::Log(m_Handler, level, text);
}

void CGraphThread::ReportFailure(const wxString& body, bool evenSuppressed) const
{
    if (m_Settings && (evenSuppressed || !m_Settings->suppressErrors))
        CServiceReply::ShowFailure(m_Service.title, CalendarName(), body);
}

bool CGraphThread::IsNoConnection(int transferCode)
{
    // A transfer the quit stopped may or may not have reached Graph: its change is kept for the
    // next start as one that found no connection, and nobody is shown a failure.
    return transferCode == CURLE_COULDNT_RESOLVE_PROXY || transferCode == CURLE_COULDNT_RESOLVE_HOST ||
           transferCode == CURLE_COULDNT_CONNECT || transferCode == CURLE_RECV_ERROR ||
           transferCode == CURLE_ABORTED_BY_CALLBACK;
}

bool CGraphThread::IsCut(int transferCode)
{
    return transferCode == CURLE_OPERATION_TIMEDOUT || transferCode == CURLE_SEND_ERROR ||
           transferCode == CURLE_GOT_NOTHING || transferCode == CURLE_PARTIAL_FILE || transferCode == CURLE_HTTP2 ||
           transferCode == CURLE_HTTP2_STREAM;
}

bool CGraphThread::MayHaveArrived(const GraphReply& reply)
{
    return IsCut(reply.transferCode) || reply.transferCode == CURLE_RECV_ERROR ||
           reply.transferCode == CURLE_ABORTED_BY_CALLBACK ||
           (reply.transferCode == 0 && reply.status >= 500 && reply.status <= 599);
}

// ---- One pass -------------------------------------------------------------------------------

uint32_t CGraphThread::Initialize(COffline* pOffline, bool bPolling)
{
    m_Offline = pOffline;
    if (!m_Settings)
        return SOURCE_RESULT_FAILED;
    uint32_t result = SOURCE_RESULT_OK;
    if (AccessToken().IsEmpty())
        result = Authenticate(bPolling);
    if (result == SOURCE_RESULT_OK && m_List.id.IsEmpty())
    {
        result = GetCalendarUrl(true);
        if (result == SOURCE_RESULT_AUTH_REFUSED)
        {
            result = Authenticate(bPolling);
            if (result == SOURCE_RESULT_OK)
                result = GetCalendarUrl(false);
        }
    }
    return result;
}

uint32_t CGraphThread::Finalize()
{
    return SOURCE_RESULT_OK;
}

// ---- Transfers ------------------------------------------------------------------------------

void CGraphThread::InitGeneralSettings(CURL* pCurl)
{
    // No signals, the time-outs, the quit flag, certificate checks and the scrubbed trace.
    ConfigureTransfer(pCurl, m_Handler);
    curl_easy_setopt(pCurl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(pCurl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    CAccount account;
    if (m_Settings)
    {
        account.proxy = m_Settings->proxy;
        account.proxyUser = m_Settings->proxy_username;
        account.proxyPassword = m_Settings->proxy_password;
        account.proxyType = static_cast<int>(m_Settings->proxy_type);
    }
    // The shared cookie file and the proxy, unless this attempt goes without it.
    ConfigureAccount(pCurl, account);
}

uint32_t CGraphThread::Perform(const GraphRequest& request, GraphReply& reply)
{
    reply = GraphReply();
    wxString url = request.url;
    url.Replace("http://", "https://");
    const std::string method(request.method.Upper().utf8_str());
    const bool download = method == "GET";

    CURL* curl = NewCurlHandle();
    if (!curl)
    {
        Log(1, download ? "Unable to initialize the network library." : "The network library is not initialized.");
        return SOURCE_RESULT_FAILED;
    }
    InitGeneralSettings(curl);
    const bool tracing = (Toskavelin_GetLogLevel() & 0x10) != 0;
    const wxString token = AccessToken();
    curl_slist* headers = curl_slist_append(nullptr, ("Authorization: Bearer " + token).utf8_str());
    for (const wxString& header : request.headers)
        headers = curl_slist_append(headers, header.utf8_str());
    if (!tracing)
        headers = curl_slist_append(headers, "Accept-Encoding: gzip");
    const std::string address(url.utf8_str());
    const std::string agent(GraphUserAgent().utf8_str());
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    if (!download)
    {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTREDIR, static_cast<long>(CURL_REDIR_POST_ALL));
        if (method != "DELETE")
        {
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
        }
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CThreadHelper::MemWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &CThreadHelper::MemWrite);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply.headers);
    char errorText[CURL_ERROR_SIZE] = {0};
    if (tracing)
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);

    const char* verb = download ? "Downloading: %s" : (method == "DELETE" ? "Deleting: %s" : "Uploading: %s");
    Log(4, wxString::Format(verb, url));
    reply.transferCode = static_cast<int>(curl_easy_perform(curl));
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    const wxString error = CThreadHelper::GetError(reply.transferCode, reply.status, PROTOCOL_HTTP);
    Log(4, wxString::Format("Result: (%i) %i %s.", reply.transferCode, static_cast<int>(reply.status), error));

    const bool inflated = CMicrosoftGraph::Uncompress(reply.body, reply.headers);
    reply.text = CMicrosoftGraph::ReplyText(reply.body);
    if (reply.transferCode == 0 && reply.status >= 200 && reply.status <= 299)
    {
        if (inflated && reply.body.GetDataLen() == 0)
        {
            reply.items = CJSONValue::NewArray();   // a delete's or a 204's reply
            return SOURCE_RESULT_OK;
        }
        if (inflated)
            reply.items = CMicrosoftGraph::ExtractJsonResults(reply.body, m_Handler, reply.moreAvailable,
                                                              &reply.nextLink);
        if (reply.items.IsNull())
        {
            if (!inflated)
                Log(2, "The compressed reply could not be inflated.");
            reply.failure = wxGetTranslation("The reply could not be read.") + CServiceReply::StripResult(reply.text);
            return SOURCE_RESULT_BAD_REPLY;
        }
        return SOURCE_RESULT_OK;
    }
    reply.failure = wxString::Format(wxGetTranslation("Server returned result: (%i) %i %s."), reply.transferCode,
                                     static_cast<int>(reply.status), error) +
                    CServiceReply::StripResult(reply.text);
    if (errorText[0])
        Log(16, "Curl error: " + CurlErrorText(errorText));
    if (IsNoConnection(reply.transferCode))
        return SOURCE_RESULT_NO_CONNECTION;
    // A change whose transfer stalled or broke off may have reached Graph or not: it is kept
    // and sent again, as without a connection, not dropped.
    if (!download && IsCut(reply.transferCode))
        return SOURCE_RESULT_NO_CONNECTION;
    if (reply.transferCode == 0 && reply.status == 401)
        m_RefusedToken = token;
    if (reply.status == 401 && request.noErrorOnExpiredSession)
        return SOURCE_RESULT_AUTH_REFUSED;
    wxString shown = reply.text.Left(256);
    shown.Replace("%", "%%");
    Log(16, shown);
    // Graph cannot serve now, which refuses nothing: as without a connection, the request is
    // kept and made again later, and the calendar shows offline meanwhile.
    if (reply.transferCode == 0 && reply.status >= 500 && reply.status <= 599)
        return SOURCE_RESULT_NO_CONNECTION;
    return SOURCE_RESULT_FAILED;
}

uint32_t CGraphThread::GetPages(const GraphRequest& first, const std::function<bool(const GraphReply&)>& onPage,
                                int maxPages, bool& complete)
{
    complete = false;
    GraphRequest request = first;
    for (int page = 0; page < maxPages; ++page)
    {
        if (ShouldQuit())
            return SOURCE_RESULT_FAILED;
        GraphReply reply;
        const uint32_t result = Perform(request, reply);
        if (result != SOURCE_RESULT_OK)
            return result;
        if (!onPage(reply))
            return SOURCE_RESULT_OK;
        if (!reply.moreAvailable)
        {
            complete = true;
            return SOURCE_RESULT_OK;
        }
        if (reply.nextLink.IsEmpty())
            return SOURCE_RESULT_BAD_REPLY;   // a next page that is not Graph's
        request.url = reply.nextLink;
        // A next page is read as the first one was asked for; it has no body of its own.
        request.method = "GET";
        request.body.clear();
    }
    Log(2, "Loop count exceeded. The downloading might be looping forever or there are a lot of events.");
    return SOURCE_RESULT_OK;
}

// ---- Sign-in --------------------------------------------------------------------------------

uint32_t CGraphThread::Authenticate(bool bPolling)
{
    // The user heard of the last refusal: the tries after it only log until one succeeds.
    const uint32_t result = Exchange(bPolling || m_RefusalTold);
    if (result == SOURCE_RESULT_OK)
    {
        m_RefusalTold = false;
        m_ToldNotWritten.clear();
        return result;
    }
    // No queued change goes out before a sign-in works: their editors hear it, once.
    if (m_Handler)
        for (const wxString& uid : m_Handler->QueuedChangeUids())
            TellNotWrittenYet(CalendarName(), uid);
    if (result == SOURCE_RESULT_NO_CONNECTION)
        return result;
    m_RefusalTold = m_RefusalTold || !bPolling;
    // The token Graph refused is of no more use: while no new one comes, each pass signs in
    // before it sends anything.
    if (m_Settings && !m_RefusedToken.IsEmpty() && AccessToken() == m_RefusedToken)
        CTokenCache::SetToken(ACCESS_TOKEN, m_Settings->email, m_Service.tokenWord, wxString());
    return SOURCE_RESULT_AUTH_REFUSED;
}

void CGraphThread::TellNotWrittenYet(const wxString& calendar, const wxString& uid)
{
    if (m_ToldNotWritten.insert(uid).second)
        Toskavelin_EventWritten(false, calendar, uid);
}

void CGraphThread::ResetAuthorisation()
{
    m_Settings->authCode.clear();
    m_Settings->codeVerifier.clear();
    const wxString& email = m_Settings->email;
    if (!email.IsEmpty() && !email.Contains("/"))
        for (const char* key : {"AuthCode", "CodeVerifier", "RefreshToken"})
            Toskavelin_WriteSetting(wxString(m_Service.authGroup) + "/" + email, key, wxString());
    CTokenCache::SetToken(REFRESH_TOKEN, email, m_Service.tokenWord, wxString());
    CTokenCache::SetToken(ACCESS_TOKEN, email, m_Service.tokenWord, wxString());
    Log(16, "Resetting AuthCode and RefreshToken.");
}

uint32_t CGraphThread::Exchange(bool bPolling)
{
    if (!m_Settings)
        return SOURCE_RESULT_FAILED;
    const bool mayTell = !m_Settings->suppressErrors && !bPolling;
    wxString clientId;
    wxString clientSecret;
    if (!CMicrosoftGraph::ChooseClient(m_Settings->clientId, m_Settings->clientSecret, clientId, clientSecret))
    {
        Log(1, CMicrosoftGraph::c_NotConfigured);
        if (mayTell)
            ReportFailure(wxGetTranslation(CMicrosoftGraph::c_NotConfigured));
        return SOURCE_RESULT_FAILED;
    }
    const wxString& email = m_Settings->email;
    const wxString refreshToken = CTokenCache::GetToken(REFRESH_TOKEN, email, m_Service.tokenWord);
    const std::string body = refreshToken.IsEmpty()
                                 ? CMicrosoftGraph::CodeGrantBody(clientId, clientSecret, m_Settings->authCode,
                                                                  m_Settings->codeVerifier, m_Settings->httpPort)
                                 : CMicrosoftGraph::RefreshGrantBody(clientId, clientSecret, m_Settings->authCode,
                                                                     refreshToken);

    CURL* curl = NewCurlHandle();
    if (!curl)
    {
        Log(1, "Unable to initialize the network library.");
        return SOURCE_RESULT_FAILED;
    }
    InitGeneralSettings(curl);
    OAuthTokenReply posted =
        COAuth::PostTokenRequest(curl, std::string(CMicrosoftGraph::TokenUrl().utf8_str()), m_Service.userAgent, body,
                                 [this](int level, const wxString& text) { Log(level, text); });
    const int code = posted.code;
    const long status = posted.status;
    wxMemoryBuffer& reply = posted.body;
    const bool inflated = CMicrosoftGraph::Uncompress(reply, posted.headers);
    const wxString text = CMicrosoftGraph::ReplyText(reply);

    uint32_t outcome = SOURCE_RESULT_FAILED;
    if (code != 0 || status < 200 || status > 299)
    {
        wxString shown = text.Left(512);
        shown.Replace("%", "%%");
        Log(4, shown);
        if (!posted.curlError.IsEmpty())
            Log(16, "Curl error: " + posted.curlError);
    }
    else
    {
        bool more = false;
        const CJSONValue items =
            inflated ? CMicrosoftGraph::ExtractJsonResults(reply, m_Handler, more) : CJSONValue();
        if (items.Size() != 1)
        {
            Log(1, "Failed to parse the reply.");
            outcome = SOURCE_RESULT_BAD_REPLY;
        }
        else
        {
            const CJSONValue token = items.Item(0);
            if (token["refresh_token"].IsString() && !token["refresh_token"].AsText().IsEmpty())
            {
                const wxString refresh = token["refresh_token"].AsText();
                CTokenCache::SetToken(REFRESH_TOKEN, email, m_Service.tokenWord, refresh);
                if (!email.IsEmpty() && !email.Contains("/"))
                {
                    wxString stored = refresh;
                    Toskavelin_Encode(stored, m_Service.authGroup);
                    Toskavelin_WriteSetting(wxString(m_Service.authGroup) + "/" + email, "RefreshToken", stored);
                }
            }
            const wxString access = token["access_token"].IsString() ? token["access_token"].AsText() : wxString();
            if (access.IsEmpty())
            {
                Log(1, "The access token is missing from the reply.");
                outcome = SOURCE_RESULT_BAD_REPLY;
            }
            else
            {
                CTokenCache::SetToken(ACCESS_TOKEN, email, m_Service.tokenWord, access);
                return SOURCE_RESULT_OK;
            }
        }
    }

    if (IsNoConnection(code))
        return SOURCE_RESULT_NO_CONNECTION;
    if (!mayTell)
        return outcome;
    wxString failure;
    if (text.Contains("invalid_grant"))
    {
        failure = wxGetTranslation(
            "Unable to authenticate to Office 365 account. Toskavelin's access to the Office 365 calendar might have "
            "been revoked. Please refresh the calendar and authenticate Toskavelin again to your Office 365 account.");
        ResetAuthorisation();
    }
    else
        failure = wxString::Format(wxGetTranslation("Unable to authenticate to Office 365 account.\nServer returned "
                                                    "result: (%i) %i %s."),
                                   code, static_cast<int>(status), posted.error) +
                  CServiceReply::StripResult(text);
    ReportFailure(failure);
    return outcome;
}

// ---- Calendars or lists ---------------------------------------------------------------------

CGraphListArray CGraphThread::GetCalendars(wxString& strError, bool bNoErrorOnExpiredSession, bool bPolling)
{
    strError.clear();
    CGraphListArray lists;
    wxString id;
    wxString secret;
    if (!m_Settings || !CMicrosoftGraph::ChooseClient(m_Settings->clientId, m_Settings->clientSecret, id, secret))
    {
        Log(1, CMicrosoftGraph::c_NotConfigured);
        strError = wxGetTranslation(CMicrosoftGraph::c_NotConfigured);
        return lists;
    }
    if (AccessToken().IsEmpty() && Authenticate(bPolling) != SOURCE_RESULT_OK)
    {
        strError = wxGetTranslation(
            "Unable to authenticate to Office 365 account.\nPlease verify that your email\nand password are correct.");
        return lists;
    }
    if (AccessToken().IsEmpty())
    {
        strError = wxGetTranslation("Authentication failed.");
        return lists;
    }
    if (GetCalendars(lists, bNoErrorOnExpiredSession, bPolling) != SOURCE_RESULT_OK)
    {
        lists.clear();
        strError = wxGetTranslation("Unable to read the calendars.");
    }
    return lists;
}

uint32_t CGraphThread::GetCalendars(CGraphListArray& lists, bool bNoErrorOnExpiredSession, bool bPolling)
{
    lists.clear();
    GraphRequest request;
    request.url = CMicrosoftGraph::ApiRoot() + m_Service.listPath;
    request.noErrorOnExpiredSession = bNoErrorOnExpiredSession;
    if (m_Service.timezonePreference && m_Settings && !m_Settings->timezone.IsEmpty())
        request.headers.push_back("Prefer: outlook.timezone = \"" + m_Settings->timezone + "\"");
    GraphReply reply;
    const uint32_t result = Perform(request, reply);
    if (result == SOURCE_RESULT_OK)
    {
        lists = ParseCalendars(reply.body);
        return lists.empty() ? SOURCE_RESULT_FAILED : SOURCE_RESULT_OK;
    }
    if (!bPolling && result != SOURCE_RESULT_NO_CONNECTION && result != SOURCE_RESULT_AUTH_REFUSED)
    {
        wxString text = wxString::Format(wxGetTranslation("Unable to download the calendars.\nServer returned result: "
                                                          "(%i) %i %s."),
                                         reply.transferCode, static_cast<int>(reply.status),
                                         CThreadHelper::GetError(reply.transferCode, reply.status, PROTOCOL_HTTP));
        if (m_Service.outdatedHint && reply.text.Contains("JWT is not well formed"))
            text += "\n\n" + wxGetTranslation("The authentication is outdated. Please go to Options->Calendars and run "
                                              "the authentication again for the calendar.");
        else
            text += CServiceReply::StripResult(reply.text);
        ReportFailure(text);
    }
    return result;
}

CGraphListArray CGraphThread::ParseCalendars(const wxMemoryBuffer& resultBuffer) const
{
    CGraphListArray lists;
    bool more = false;
    const CJSONValue items = CMicrosoftGraph::ExtractJsonResults(resultBuffer, m_Handler, more);
    for (size_t i = 0; i < items.Size(); ++i)
    {
        const CJSONValue entry = items.Item(i);
        GraphList list;
        list.name = entry[m_Service.nameMember].AsText();
        list.id = entry["id"].IsString() ? entry["id"].AsText() : wxString();
        list.id.Replace("#", "%23");
        if (!list.id.IsEmpty())
            lists.push_back(list);
    }
    return lists;
}

uint32_t CGraphThread::GetCalendarUrl(bool bNoErrorOnExpiredSession)
{
    CGraphListArray lists;
    const uint32_t result = GetCalendars(lists, bNoErrorOnExpiredSession, false);
    if (result != SOURCE_RESULT_OK)
        return result;
    wxString names;
    bool found = false;
    for (const GraphList& list : lists)
    {
        names += list.name + "\n";
        if (found)
            continue;
        if (m_Settings->calendar.IsEmpty() ||
            (m_Settings->uid.IsEmpty() ? list.name.IsSameAs(m_Settings->calendar, false)
                                       : list.id.IsSameAs(m_Settings->uid, false)))
        {
            m_List = list;
            found = true;
        }
    }
    if (!found)
    {
        const wxString head =
            m_Settings->calendar.Contains("://")
                ? wxGetTranslation("It seems that you have entered a URL as the calendar name.\nYou need to use one of "
                                   "the names below instead:\n")
                : wxString::Format(wxGetTranslation("Unable to find the chosen calendar (%s).\n\nAvailable calendars "
                                                    "are:\n"),
                                   m_Settings->calendar);
        ReportFailure(head + names, true);
    }
    return SOURCE_RESULT_OK;
}

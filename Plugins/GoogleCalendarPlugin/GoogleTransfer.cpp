#include "Plugins/GoogleCalendarPlugin/GoogleTransfer.h"

#include <curl/curl.h>
#include <wx/intl.h>

#include "Plugins/Common/API.h"
#include "Plugins/Common/PluginHandler.h"
#include "Plugins/Common/ScrubbedLog.h"
#include "Plugins/Common/ServiceReply.h"
#include "Plugins/Common/ThreadHelper.h"
#include "Plugins/GoogleCalendarPlugin/GoogleRequest.h"

std::mutex CGoogleTransfer::c_SessionIdCriticalSection;
wxString CGoogleTransfer::c_GoogleGSessionId;

namespace
{
void Log(CPluginHandler* handler, int level, const wxString& text)
{
    CScrubbedLog::Write(handler, level, text);
}

// Appends "name=value" after "?" or "&".
wxString WithParameter(const wxString& url, const wxString& parameter)
{
    return url + (url.Contains("?") ? "&" : "?") + parameter;
}
}   // namespace

void GoogleConnection::Apply(void* curl) const
{
    if (helper && curl)
        helper->ConfigureAccount(static_cast<CURL*>(curl), account);
}

GoogleConnection GoogleConnection::Of(CThreadHelper* helper, const GoogleSourceSettings& settings)
{
    GoogleConnection connection;
    connection.helper = helper;
    connection.account.proxy = settings.proxy;
    connection.account.proxyUser = settings.proxy_username;
    connection.account.proxyPassword = settings.proxy_password;
    connection.account.proxyType = static_cast<int>(settings.proxy_type);
    return connection;
}

bool CGoogleTransfer::IsLostConnection(int transferCode)
{
    switch (transferCode)
    {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_ABORTED_BY_CALLBACK: return true;
    default: return false;
    }
}

bool CGoogleTransfer::HasReason(const GoogleTransferReply& reply, std::initializer_list<const char*> reasons)
{
    const CJSONValue errors = CJSONValue::Parse(std::string(reply.text.utf8_str()))["error"]["errors"];
    for (size_t i = 0; i < errors.Size(); ++i)
    {
        const wxString reason = errors.Item(i)["reason"].AsText();
        for (const char* named : reasons)
            if (reason == named)
                return true;
    }
    return false;
}

bool CGoogleTransfer::IsRateLimit(const GoogleTransferReply& reply)
{
    if (reply.status == 429)
        return true;
    // Google's error object names why: a limit of requests a short while is waited out, any
    // other refusal (a daily quota, no right to the calendar) is not.
    return reply.status == 403 &&
           HasReason(reply, {"rateLimitExceeded", "userRateLimitExceeded"});
}

bool CGoogleTransfer::IsDuplicate(const GoogleTransferReply& reply)
{
    return reply.transferCode == 0 && reply.status == 409 && HasReason(reply, {"duplicate"});
}

bool CGoogleTransfer::MayHaveArrived(const GoogleTransferReply& reply)
{
    const int code = reply.transferCode;
    if (code == 0)
        return reply.status >= 500 && reply.status <= 599;
    // Refused before the request could go.
    return IsLostConnection(code) && code != CURLE_COULDNT_RESOLVE_PROXY && code != CURLE_COULDNT_RESOLVE_HOST &&
           code != CURLE_COULDNT_CONNECT;
}

wxString CGoogleTransfer::GetSessionId()
{
    std::lock_guard<std::mutex> lock(c_SessionIdCriticalSection);
    return wxString(c_GoogleGSessionId.wc_str());
}

void CGoogleTransfer::ResetSessionId()
{
    std::lock_guard<std::mutex> lock(c_SessionIdCriticalSection);
    c_GoogleGSessionId.clear();
}

uint32_t CGoogleTransfer::Perform(const GoogleTransferRequest& request, GoogleTransferReply& reply,
                                  CPluginHandler* handler, const std::atomic<bool>* quit)
{
    reply = GoogleTransferReply();
    wxString url = request.url;
    if (!request.apiKey.IsEmpty())
        url = WithParameter(url, "key=" + request.apiKey);
    if (!request.query.IsEmpty())
        url = request.query.StartsWith("&") ? WithParameter(url, request.query.Mid(1)) : url + request.query;
    const wxString session = GetSessionId();
    if (!session.IsEmpty())
        url = WithParameter(url, session);
    if (url.StartsWith("http://"))
        url = "https://" + url.Mid(7);

    CURL* curl = curl_easy_init();
    if (!curl)
    {
        Log(handler, 1, "Unable to initialize the network library.");
        return SOURCE_RESULT_FAILED;
    }
    CThreadHelper::ConfigureTransfer(curl, quit, handler);
    request.connection.Apply(curl);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_slist* headers = curl_slist_append(nullptr, ("Authorization: Bearer " + request.accessToken).utf8_str());
    if (!request.body.empty())
        headers = curl_slist_append(headers, "Content-Type: application/json");
    if (request.gzip && !(Toskavelin_GetLogLevel() & 0x10))
        headers = curl_slist_append(headers, "Accept-Encoding: gzip");
    std::string address(url.utf8_str());
    const std::string agent(request.userAgent.utf8_str());
    const std::string method(request.method.Upper().utf8_str());
    wxMemoryBuffer body;
    wxMemoryBuffer head;
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.c_str());
    if (method != "GET")
    {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTREDIR, static_cast<long>(CURL_REDIR_POST_ALL));
        if (method != "DELETE")
        {
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
        }
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CThreadHelper::MemWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &CThreadHelper::MemWrite);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &head);
    char errorText[CURL_ERROR_SIZE] = {0};
    if (Toskavelin_GetLogLevel() & 0x10)
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);

    const wxString verb = method == "GET" ? "Downloading: %s" : (method == "DELETE" ? "Deleting: %s" : "Uploading: %s");
    Log(handler, 4, wxString::Format(verb, url));
    reply.transferCode = static_cast<int>(curl_easy_perform(curl));
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    Log(handler, 4, wxString::Format("Result: (%i) %i %s.", reply.transferCode, static_cast<int>(reply.status),
                                     CThreadHelper::GetError(reply.transferCode, reply.status, PROTOCOL_HTTP)));
    if (reply.transferCode == 0 && reply.status == 302)
    {
        // Google names the session to use in the redirect; the request is made once more.
        const wxString text = CServiceReply::Text(head);
        const size_t at = text.find("gsessionid");
        const size_t end = at == wxString::npos ? wxString::npos : text.find("\r\n", at);
        if (at == wxString::npos || end == wxString::npos)
        {
            Log(handler, 2, at == wxString::npos ? "The gsessionid was not found from the redirect."
                                                 : "Unable to parse the gsessionid from the redirect.");
            curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        }
        else
        {
            const wxString id = text.Mid(at, end - at);
            {
                std::lock_guard<std::mutex> lock(c_SessionIdCriticalSection);
                c_GoogleGSessionId = id;
            }
            const size_t old = url.find("gsessionid");
            url = old != wxString::npos ? url.Left(old) + id : WithParameter(url, id);
            address = std::string(url.utf8_str());
            curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
        }
        Log(handler, 4, wxString::Format("Retry with url %s", url));
        body.Clear();
        head.Clear();
        reply.transferCode = static_cast<int>(curl_easy_perform(curl));
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
        Log(handler, 4, wxString::Format("Result: (%i) %i %s.", reply.transferCode, static_cast<int>(reply.status),
                                         CThreadHelper::GetError(reply.transferCode, reply.status, PROTOCOL_HTTP)));
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    // What does not inflate whole is read as far as it did.
    (void)CServiceReply::Inflate(body, head);
    reply.text = CServiceReply::Text(body);
    reply.headers = head;

    if (reply.transferCode == 0 && reply.status >= 200 && reply.status <= 299)
    {
        // A delete's reply has no body.
        if (method == "DELETE")
            return SOURCE_RESULT_OK;
        reply.items = CGoogleRequest::ExtractJsonResults(body, handler, &reply.pageToken, &reply.defaultReminders,
                                                         &reply.reader);
        if (reply.items.IsNull())
        {
            reply.failure = wxGetTranslation("The reply could not be read.") + CServiceReply::StripResult(reply.text);
            return SOURCE_RESULT_BAD_REPLY;
        }
        return SOURCE_RESULT_OK;
    }
    reply.failure = wxString::Format(wxGetTranslation("Server returned result: (%i) %i %s."), reply.transferCode,
                                     static_cast<int>(reply.status),
                                     CThreadHelper::GetError(reply.transferCode, reply.status, PROTOCOL_HTTP)) +
                    CServiceReply::StripResult(reply.text);
    if (errorText[0])
        Log(handler, 16, "Curl error: " + CThreadHelper::CurlErrorText(errorText));
    // Asked to stop (the program quits), out of reach, stalled or cut off: kept for the next try.
    if (IsLostConnection(reply.transferCode))
        return SOURCE_RESULT_NO_CONNECTION;
    if (reply.status == 401 && request.noErrorOnExpiredSession)
        return SOURCE_RESULT_AUTH_REFUSED;
    Log(handler, 16, reply.text.Left(256));
    if (reply.transferCode == 0 && ((reply.status >= 500 && reply.status <= 599) || IsRateLimit(reply)))
    {
        // Not a refusal of this request: it is kept and made again once Google serves again.
        reply.unavailable = true;
        return SOURCE_RESULT_NO_CONNECTION;
    }
    return SOURCE_RESULT_FAILED;
}

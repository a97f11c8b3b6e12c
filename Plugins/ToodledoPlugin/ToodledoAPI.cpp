#include "Plugins/ToodledoPlugin/ToodledoAPI.h"

#include <cstring>

#include <wx/datetime.h>
#include <wx/intl.h>

#include "Plugins/Common/API.h"
#include "Plugins/Common/CurlSetup.h"
#include "Plugins/Common/DeploymentKeys.h"
#include "Plugins/Common/OAuth.h"
#include "Plugins/Common/OnlineServices.h"
#include "Plugins/Common/PluginHandler.h"
#include "Plugins/Common/ServiceReply.h"
#include "Plugins/Common/ScrubbedLog.h"
#include "Plugins/Common/ThreadHelper.h"
#include "Plugins/Common/TokenCache.h"
#include "Plugins/GoogleCalendarPlugin/GoogleSync.h"

namespace
{
// The trace of a POST: the token request's form holds the code or the refresh token, which the
// trace would show as they are; it is left out, the rest goes to the common trace.
int PostTrace(CURL* curl, curl_infotype info, char* text, size_t size, void* data)
{
    if (info == CURLINFO_DATA_OUT || info == CURLINFO_SSL_DATA_OUT)
    {
        static char c_Hidden[] = "(the form of the token request is not shown)";
        return CThreadHelper::DebugWrite(curl, CURLINFO_TEXT, c_Hidden, sizeof(c_Hidden) - 1, data);
    }
    return CThreadHelper::DebugWrite(curl, info, text, size, data);
}

bool IsNoConnection(int code)
{
    return code == CURLE_COULDNT_RESOLVE_PROXY || code == CURLE_COULDNT_RESOLVE_HOST ||
           code == CURLE_COULDNT_CONNECT || code == CURLE_RECV_ERROR || code == CURLE_SEND_ERROR ||
           code == CURLE_GOT_NOTHING || code == CURLE_OPERATION_TIMEDOUT || code == CURLE_ABORTED_BY_CALLBACK;
}
}   // namespace

CToodledoAPI::CToodledoAPI(CPluginHandler* handler, ToodledoSettings* settings, bool bTryWithoutProxy,
                           CThreadHelper* helper)
    : m_TryWithoutProxy(bTryWithoutProxy), m_Settings(settings), m_Handler(handler), m_Helper(helper),
      m_Curl(NewCurlHandle()), m_ServerTime(icaltime_null_time())
{
    m_ErrorBuffer[0] = 0;
}

CToodledoAPI::~CToodledoAPI()
{
    if (m_Curl)
        curl_easy_cleanup(m_Curl);
}

wxString CToodledoAPI::ServiceBase()
{
    return COnlineServices::GetServiceBase("Toodledo", "https://api.toodledo.com");
}

bool CToodledoAPI::ChooseClient(const wxString& clientId, const wxString& clientSecret, wxString& id, wxString& secret)
{
    return CDeploymentKeys::ChooseClient(clientId, clientSecret, c_DeploymentGroup, id, secret);
}

wxString CToodledoAPI::ChooseClientId(const wxString& clientId)
{
    return CDeploymentKeys::Choose(clientId, c_DeploymentGroup, "ClientId");
}

void CToodledoAPI::Log(int level, const wxString& text) const
{
    CScrubbedLog::Write(m_Handler, level, text);
}

wxString CToodledoAPI::AccessToken() const
{
    return m_Settings ? CTokenCache::GetToken(ACCESS_TOKEN, m_Settings->email, c_Service) : wxString();
}

// ---- Field encoding -----------------------------------------------------------------------------

wxString CToodledoAPI::EncodeString(const wxString& text)
{
    static const wxString c_Encoded = "!#$&'()*+,/:;=?@[]";
    wxString result;
    result.reserve(text.length() + 16);
    for (wxUniChar c : text)
    {
        const wxUint32 code = c.GetValue();
        if (c == '%')
            result += "%25";
        else if (c_Encoded.Find(c) != wxNOT_FOUND)
            result += wxString::Format("%%%02X", code);
        else if (c == '\\')
            result += "\\\\";
        else if (c == '"')
            result += "\\\"";
        else if (c == '\n')
            result += "\\n";
        else if (c == '\r')
            result += "\\r";
        else if (c == '\t')
            result += "\\t";
        else if (code < 0x20 || code == 0x7F)
            result += wxString::Format("\\u%04X", code);
        else
            result += c;
    }
    return result;
}

// ---- Transfers ----------------------------------------------------------------------------------

void CToodledoAPI::InitGeneralSettings(bool bPost)
{
    curl_easy_reset(m_Curl);
    if (m_Helper)
        m_Helper->ConfigureTransfer(m_Curl, m_Handler);
    else
        CThreadHelper::ConfigureTransfer(m_Curl, &m_StopTransfers, m_Handler);
    curl_easy_setopt(m_Curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(m_Curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    m_CookieBuffer = std::string((Toskavelin_GetPath(PATH_CONFIG) + "cookies.txt").utf8_str());
    curl_easy_setopt(m_Curl, CURLOPT_COOKIEFILE, m_CookieBuffer.c_str());
    curl_easy_setopt(m_Curl, CURLOPT_COOKIEJAR, m_CookieBuffer.c_str());

    const bool loopUsesProxy = !m_Helper || m_Helper->UseProxy();
    if (m_Settings && !m_Settings->proxy.IsEmpty() && !m_TryWithoutProxy && loopUsesProxy)
    {
        m_ProxyBuffer = std::string(m_Settings->proxy.utf8_str());
        curl_easy_setopt(m_Curl, CURLOPT_PROXY, m_ProxyBuffer.c_str());
        long type = CURLPROXY_HTTP;
        if (m_Settings->proxy_type == PROXY_TYPE_SOCKS4)
            type = CURLPROXY_SOCKS4;
        else if (m_Settings->proxy_type == PROXY_TYPE_SOCKS5)
            type = CURLPROXY_SOCKS5;
        curl_easy_setopt(m_Curl, CURLOPT_PROXYTYPE, type);
        if (!m_Settings->proxy_username.IsEmpty())
        {
            // libcurl URL-decodes both halves; the user name comes encoded.
            m_ProxyAuthBuffer = std::string(m_Settings->proxy_username.utf8_str());
            if (!m_Settings->proxy_password.IsEmpty())
                m_ProxyAuthBuffer += ":" + std::string(Toskavelin_UrlEncode(m_Settings->proxy_password).utf8_str());
            curl_easy_setopt(m_Curl, CURLOPT_PROXYUSERPWD, m_ProxyAuthBuffer.c_str());
            curl_easy_setopt(m_Curl, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
        }
    }
    m_ErrorBuffer[0] = 0;
    if (Toskavelin_GetLogLevel() & 16)
    {
        curl_easy_setopt(m_Curl, CURLOPT_ERRORBUFFER, m_ErrorBuffer);
        if (bPost)
            curl_easy_setopt(m_Curl, CURLOPT_DEBUGFUNCTION, &PostTrace);
    }
}

int CToodledoAPI::CallUrl(const wxString& url, wxString& result, long& status)
{
    return PostUrl(url, wxString(), wxString(), CStringMap(), result, status);
}

int CToodledoAPI::PostUrl(const wxString& url, const wxString& username, const wxString& password,
                          const CStringMap& params, wxString& result, long& status)
{
    result.clear();
    status = 0;
    m_Headers.Clear();
    if (!m_Curl)
    {
        Log(1, "Unable to initialize the network library.");
        return CURLE_FAILED_INIT;
    }
    const bool post = !username.IsEmpty() || !params.empty();
    InitGeneralSettings(post);
    m_UrlBuffer = std::string(url.utf8_str());
    curl_easy_setopt(m_Curl, CURLOPT_URL, m_UrlBuffer.c_str());
    curl_easy_setopt(m_Curl, CURLOPT_USERAGENT, c_UserAgent);
    wxMemoryBuffer body;
    curl_easy_setopt(m_Curl, CURLOPT_WRITEFUNCTION, &CThreadHelper::MemWrite);
    curl_easy_setopt(m_Curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(m_Curl, CURLOPT_HEADERFUNCTION, &CThreadHelper::MemWrite);
    curl_easy_setopt(m_Curl, CURLOPT_HEADERDATA, &m_Headers);
    curl_easy_setopt(m_Curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_mime* form = nullptr;
    if (post)
    {
        form = curl_mime_init(m_Curl);
        for (const auto& param : params)
        {
            curl_mimepart* part = curl_mime_addpart(form);
            curl_mime_name(part, param.first.utf8_str());
            const wxScopedCharBuffer data = param.second.utf8_str();
            curl_mime_data(part, data.data(), data.length());
        }
        curl_easy_setopt(m_Curl, CURLOPT_MIMEPOST, form);
        curl_easy_setopt(m_Curl, CURLOPT_POSTREDIR, static_cast<long>(CURL_REDIR_POST_ALL));
        if (!username.IsEmpty())
        {
            m_UserBuffer = std::string(username.utf8_str());
            m_PasswordBuffer = std::string(password.utf8_str());
            curl_easy_setopt(m_Curl, CURLOPT_USERNAME, m_UserBuffer.c_str());
            curl_easy_setopt(m_Curl, CURLOPT_PASSWORD, m_PasswordBuffer.c_str());
            curl_easy_setopt(m_Curl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        }
    }
    else
        curl_easy_setopt(m_Curl, CURLOPT_HTTPGET, 1L);

    // Log() shows the access token as "<REMOVED FROM LOG>".
    Log(4, "Url: " + url);
    const int code = static_cast<int>(curl_easy_perform(m_Curl));
    curl_easy_getinfo(m_Curl, CURLINFO_RESPONSE_CODE, &status);
    Log(4, wxString::Format("Result: (%i) %i %s.", code, static_cast<int>(status),
                            CThreadHelper::GetError(code, status, PROTOCOL_HTTP)));
    // Nothing of the credentials stays beyond the transfer.
    std::fill(m_PasswordBuffer.begin(), m_PasswordBuffer.end(), '\0');
    m_PasswordBuffer.clear();
    if (form)
        curl_mime_free(form);
    result = CServiceReply::Text(body);
    if (m_ErrorBuffer[0])
        Log(16, "Curl error: " + CThreadHelper::CurlErrorText(m_ErrorBuffer));
    if (m_Helper && code == 0)
    {
        const icaltimetype server = m_Helper->GetServerTime(m_Headers);
        if (!icaltime_is_null_time(server))
            m_ServerTime = server;
    }
    return code;
}

uint32_t CToodledoAPI::Perform(const wxString& method, const wxString& url, const CStringMap* form,
                               const wxString& username, const wxString& password, wxString& response)
{
    for (;;)
    {
        long status = 0;
        const int code = form ? PostUrl(url, username, password, *form, response, status) : CallUrl(url, response, status);
        Log(16, response.Left(1024));
        m_LastStatus = status;
        if (code == CURLE_OK)
            return SOURCE_RESULT_OK;
        if (IsNoConnection(code))
        {
            if (!Stopped() && m_Settings && m_Settings->retryProxy && !m_TryWithoutProxy && !m_Settings->proxy.IsEmpty())
            {
                m_TryWithoutProxy = true;
                continue;
            }
            return SOURCE_RESULT_NO_CONNECTION;
        }
        ShowError(wxString::Format(wxGetTranslation("Call to method \"%s\" failed."), method), code, status);
        return SOURCE_RESULT_FAILED;
    }
}

bool CToodledoAPI::Stopped() const
{
    return m_Helper ? m_Helper->GetStopFlag()->load() : m_StopTransfers.load();
}

uint32_t CToodledoAPI::CallMethod(const wxString& method, const CStringMap& params, wxString& response)
{
    wxString url = ServiceBase() + "/3/" + method + "?access_token=" + COAuth::Escape(AccessToken()) + "&f=xml";
    for (const auto& param : params)
        url += "&" + param.first + "=" + param.second;
    return Perform(method, url, nullptr, wxString(), wxString(), response);
}

uint32_t CToodledoAPI::PostMethod(const wxString& method, const CStringMap& params, const wxString& username,
                                  const wxString& password, wxString& response)
{
    return Perform(method, ServiceBase() + "/3/" + method, &params, username, password, response);
}

// ---- Replies ------------------------------------------------------------------------------------

CXMLNode CToodledoAPI::CheckMethodResult(uint32_t& result, const wxString& method, const wxString& response)
{
    if (result != SOURCE_RESULT_OK)
        return CXMLNode();
    const bool statusOk = m_LastStatus >= 200 && m_LastStatus <= 299;
    XMLResults parsed;
    const CXMLNode document = CXMLNode::ParseString(response, parsed);
    const CXMLNode root = document.Child(0);
    if (root.IsEmpty())
    {
        if (!statusOk)
            ShowError(wxString::Format(wxGetTranslation("Call to method \"%s\" failed."), method), 0, m_LastStatus);
        else
            Log(1, wxString::Format("The reply of \"%s\" could not be read.", method));
        result = statusOk ? SOURCE_RESULT_BAD_REPLY : SOURCE_RESULT_FAILED;
        return CXMLNode();
    }
    CXMLNode error;
    if (root.Name() == "error")
        error = root;
    else if (root.Name() == "tasks" && root.Child(0).Name() == "error")
        error = root.Child(0);
    if (!error.IsEmpty())
    {
        if (error.Attribute("id") == "2")
        {
            result = SOURCE_RESULT_AUTH_REFUSED;
            return CXMLNode();
        }
        ShowError(wxString::Format(wxGetTranslation("Call \"%s\" failed:\n%s"), method, error.Content()), 0, 200);
        result = SOURCE_RESULT_FAILED;
        return CXMLNode();
    }
    if (!statusOk)
    {
        ShowError(wxString::Format(wxGetTranslation("Call to method \"%s\" failed."), method), 0, m_LastStatus);
        result = SOURCE_RESULT_FAILED;
        return CXMLNode();
    }
    return root;
}

void CToodledoAPI::ShowError(const wxString& title, int res, long status)
{
    const wxString name = m_Handler ? m_Handler->GetName() : wxString();
    wxString message = "[" + wxDateTime::Now().FormatTime() + "] " +
                       wxString::Format(wxGetTranslation("Toodledo Error (%s)!"), name);
    if (!title.IsEmpty())
        message += "\n" + title;
    if (res != 0 || status < 200 || status > 299)
        message += "\n" + wxString::Format(wxGetTranslation("Server returned result: (%i) %i %s."), res,
                                           static_cast<int>(status), CThreadHelper::GetError(res, status, PROTOCOL_HTTP));
    message = CThreadHelper::ScrubSecrets(message);
    if (m_Quiet || (m_Settings && m_Settings->suppressErrors))
        Log(1, message);
    else
        (void)Toskavelin_Message(message, wxOK | wxICON_WARNING, true);
}

// ---- Sign-in ------------------------------------------------------------------------------------

uint32_t CToodledoAPI::Authenticate()
{
    if (!m_Settings)
        return SOURCE_RESULT_FAILED;
    wxString id;
    wxString secret;
    if (!ChooseClient(m_Settings->clientId, m_Settings->clientSecret, id, secret))
    {
        Log(1, c_NotConfigured);
        ShowError(wxGetTranslation(c_NotConfigured), 0, 200);
        return SOURCE_RESULT_FAILED;
    }
    const wxString email = m_Settings->email;
    const wxString refreshToken = CTokenCache::GetToken(REFRESH_TOKEN, email, c_Service);
    CStringMap params;
    if (refreshToken.IsEmpty())
    {
        params["grant_type"] = "authorization_code";
        params["code"] = m_Settings->authCode;
    }
    else
    {
        params["grant_type"] = "refresh_token";
        params["refresh_token"] = refreshToken;
    }
    params["f"] = "xml";
    Log(4, "Requesting access token...");
    wxString reply;
    uint32_t result = PostMethod(c_TokenMethod, params, id, secret, reply);
    std::fill(secret.begin(), secret.end(), ' ');
    const CXMLNode root = CheckMethodResult(result, c_TokenMethod, reply);
    bool received = false;
    if (!root.IsEmpty() && root.Name().IsSameAs("response", false))
    {
        for (int i = 0; i < root.ChildCount(); ++i)
        {
            const CXMLNode child = root.Child(i);
            if (child.Name().IsSameAs("access_token", false) && !child.Content().IsEmpty())
            {
                CTokenCache::SetToken(ACCESS_TOKEN, email, c_Service, child.Content());
                received = true;
            }
            else if (child.Name().IsSameAs("refresh_token", false) && !child.Content().IsEmpty())
            {
                CTokenCache::SetToken(REFRESH_TOKEN, email, c_Service, child.Content());
                if (!email.IsEmpty() && !email.Contains("/"))
                {
                    wxString stored = child.Content();
                    Toskavelin_Encode(stored, c_AuthGroup);
                    Toskavelin_WriteSetting(wxString(c_AuthGroup) + "/" + email, "RefreshToken", stored);
                }
            }
        }
    }
    else if (result != SOURCE_RESULT_NO_CONNECTION)
        Log(4, reply.Left(512));
    if (received)
        return SOURCE_RESULT_OK;
    // A transfer told to stop (the quit, or a settings action called off) got no reply to judge.
    if (Stopped())
    {
        Log(4, "The sign-in was stopped.");
        return SOURCE_RESULT_NO_CONNECTION;
    }
    // Nor did one that reached no server or stalled: the transfer's own lines tell why.
    if (result == SOURCE_RESULT_NO_CONNECTION)
        return result;
    Log(1, "The access token is missing from the reply.");
    return SOURCE_RESULT_BAD_REPLY;
}

void CToodledoAPI::Dump(const wxString& name, const wxString& text) const
{
    if ((Toskavelin_GetLogLevel() & 16) && m_Settings)
        CGoogleSync::WriteDump(m_Handler, m_Settings->backupPath.GetPath(wxPATH_GET_VOLUME), name,
                               CThreadHelper::ScrubSecrets(text));
}

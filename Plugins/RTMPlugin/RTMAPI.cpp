/*
 * Calls the Remember The Milk web service and obtains the token those calls need. CallMethod adds
 * the key, signs the parameters, waits for its turn in Pace, sends through Attempt and CallUrl,
 * and gives the turn back with EndTurn; the caller then hands result and reply to
 * CheckMethodResult or reads the reply itself. CheckAuthentication runs on the same path, trading
 * a frob that the user has approved in the browser for a token kept in the configuration. The
 * pacing state is static and shared by all objects under one mutex, while the curl handle and its
 * buffers belong to one object, which therefore must not run two calls at once.
 */
#include "Plugins/RTMPlugin/RTMAPI.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include <wx/config.h>
#include <wx/datetime.h>
#include <wx/defs.h>
#include <wx/intl.h>

#include "Application/Core/Clock.h"
#include "Plugins/Common/API.h"
#include "Plugins/Common/CurlSetup.h"
#include "Plugins/Common/DeploymentKeys.h"
#include "Plugins/Common/OnlineServices.h"
#include "Plugins/Common/PluginHandler.h"
#include "Plugins/Common/ServiceReply.h"
#include "Plugins/Common/ThreadHelper.h"

// These are static so that the pace holds for the whole process and not for one object. The stamps
// are in milliseconds of the program's clock, 0 meaning no call so far, and c_InFlight counts the
// turns taken by Pace and not yet returned by EndTurn. All three numbers are touched only while
// c_LastCallGuard is held.
std::mutex CRTMAPI::c_LastCallGuard;
std::condition_variable CRTMAPI::c_TurnCondition;
int64_t CRTMAPI::c_LastMethodCall = 0;
int64_t CRTMAPI::c_LastStart = 0;
int CRTMAPI::c_InFlight = 0;

namespace
{
const char* const c_Removed = "<REMOVED FROM LOG>";
// The parameters whose values never reach the log.
const char* const c_SecretParameters[] = {"api_key", "auth_token", "frob", "api_sig"};

// Names are compared exactly, case included. CallMethod asks this for each parameter it logs, so a
// new parameter with a secret value has to be added to the list above.
bool IsSecret(const wxString& key)
{
    for (const char* secret : c_SecretParameters)
        if (key == secret)
            return true;
    return false;
}

// The reply as the log may show it: the token and frob elements emptied, and every other secret.
wxString ScrubbedReply(const wxString& reply)
{
    // Only the start of a long reply is logged, at most 1024 characters.
    wxString text = reply.Left(1024);
    text = CThreadHelper::RemoveFromString(text, "<token>", "</token>");
    text = CThreadHelper::RemoveFromString(text, "<frob>", "</frob>");
    return CThreadHelper::ScrubSecrets(text);
}
}   // namespace

// The handler, settings and stop flag are borrowed and must outlive the object; each may be null.
// The keys are read once, here, so a later change to them is not seen by this object. The curl
// handle is reused by all its calls and may be null, which CallUrl checks.
CRTMAPI::CRTMAPI(CPluginHandler* handler, RTMSettings* settings, bool tryWithoutProxy, const std::atomic<bool>* stop)
    : m_TryWithoutProxy(tryWithoutProxy), m_Settings(settings), m_Handler(handler), m_Stop(stop),
      m_ApiKey(CDeploymentKeys::Get(c_DeploymentGroup, "ApiKey")),
      m_Secret(CDeploymentKeys::Get(c_DeploymentGroup, "SharedSecret")), m_Curl(NewCurlHandle())
{
    m_ErrorBuffer[0] = 0;
}

// Cleaning up the handle is also the moment when libcurl writes the cookies to the jar file that
// InitGeneralSettings named.
CRTMAPI::~CRTMAPI()
{
    if (m_Curl)
        curl_easy_cleanup(m_Curl);
}

// Asks the key store itself and needs no object. Both values are required: one is sent as a
// parameter, the other goes into the signature.
bool CRTMAPI::HasDeploymentKeys()
{
    return !CDeploymentKeys::Get(c_DeploymentGroup, "ApiKey").IsEmpty() &&
           !CDeploymentKeys::Get(c_DeploymentGroup, "SharedSecret").IsEmpty();
}

// The caller appends a path that starts with a slash, so the base should end without one. It has
// to be an https address, as InitGeneralSettings allows no other protocol.
wxString CRTMAPI::ApiBase()
{
    return COnlineServices::GetServiceBase("Remember The Milk API", "https://api.rememberthemilk.com");
}

wxString CRTMAPI::WebBase()
{
    return COnlineServices::GetServiceBase("Remember The Milk Web", "https://www.rememberthemilk.com");
}

void CRTMAPI::Log(int level, const wxString& text) const
{
    if (m_Handler)
        m_Handler->Log(level, text);
    else
        Toskavelin_Log(level, text.wc_str());
}

// ---- Calls ------------------------------------------------------------------------------------

wxString CRTMAPI::SignParams(const wxString& text) const
{
    // The secret goes in front of the text, and the digest is taken over UTF-8 bytes. The length
    // must be that of the bytes: an "é" is one character but two bytes.
    const std::string bytes((m_Secret + text).utf8_str());
    wxString digest;
    Toskavelin_CalculateMD5(bytes.data(), static_cast<unsigned int>(bytes.size()), digest);
    return digest;
}

// Works on UTF-8 bytes, so a space becomes %20 and "é" becomes %C3%A9. A hyphen is escaped too, as
// %2D, which decodes to the same character. The bytes must be unsigned: a signed 0xC3 would be
// negative and print as FFFFFFC3. The explicit ranges keep the result independent of the locale.
wxString CRTMAPI::EncodeUrl(const wxString& value)
{
    const std::string bytes(value.utf8_str());
    wxString encoded;
    for (unsigned char byte : bytes)
    {
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
            byte == '.' || byte == '_')
            encoded += static_cast<wxChar>(byte);
        else
            encoded += wxString::Format("%%%02X", static_cast<unsigned int>(byte));
    }
    return encoded;
}

namespace
{
// The service expects the signature over the parameters in alphabetical order, so the keys are
// sorted here whatever order the map has. The comparison is by character code, so capitals come
// before small letters.
std::vector<wxString> SortedKeys(const CStringMap& params)
{
    std::vector<wxString> keys;
    for (const auto& entry : params)
        keys.push_back(entry.first);
    std::sort(keys.begin(), keys.end(), [](const wxString& a, const wxString& b) { return a.compare(b) < 0; });
    return keys;
}
}   // namespace

// Names and values are joined without separators, and the values are the plain ones, not
// URL-encoded. With method=rtm.auth.getFrob and api_key=abc the text is
// "api_keyabcmethodrtm.auth.getFrob".
wxString CRTMAPI::SignatureText(const CStringMap& params)
{
    wxString text;
    for (const wxString& key : SortedKeys(params))
        text += key + params.at(key);
    return text;
}

// Runs before every transfer. The handle is reused without a reset, so an option set in one branch
// has to be set or cleared in the other as well; otherwise a retry without the proxy would still
// carry the proxy of the first try.
void CRTMAPI::InitGeneralSettings(CURL* curl)
{
    // No signals, time-outs, a stop on quit, certificate checks and the scrubbed trace.
    CThreadHelper::ConfigureTransfer(curl, m_Stop, m_Handler);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    // Redirects are followed, so they need the same limit: a redirect to plain http makes the
    // transfer fail.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    m_CookieBuffer = std::string((Toskavelin_GetPath(PATH_CONFIG) + "cookies.txt").utf8_str());
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, m_CookieBuffer.c_str());
    curl_easy_setopt(curl, CURLOPT_COOKIEJAR, m_CookieBuffer.c_str());
    const ProxyParams* proxy = m_Settings ? &m_Settings->proxyParams : nullptr;
    if (proxy && !proxy->strProxyServer.IsEmpty() && !m_TryWithoutProxy)
    {
        m_ProxyBuffer = std::string(proxy->strProxyServer.utf8_str());
        curl_easy_setopt(curl, CURLOPT_PROXY, m_ProxyBuffer.c_str());
        // Any type other than the two SOCKS ones is treated as an HTTP proxy.
        long type = CURLPROXY_HTTP;
        if (proxy->iProxyType == PROXY_TYPE_SOCKS4)
            type = CURLPROXY_SOCKS4;
        else if (proxy->iProxyType == PROXY_TYPE_SOCKS5)
            type = CURLPROXY_SOCKS5;
        curl_easy_setopt(curl, CURLOPT_PROXYTYPE, type);
        if (!proxy->strProxyUser.IsEmpty())
        {
            // libcurl decodes both halves; the user comes encoded, the password in clear.
            m_ProxyAuthBuffer = std::string(proxy->strProxyUser.utf8_str());
            // Encoding the password lets it contain a percent sign: "a%b" is passed as "a%25b" and
            // decoded back by libcurl.
            if (!proxy->strProxyPassword.IsEmpty())
                m_ProxyAuthBuffer += ":" + std::string(Toskavelin_UrlEncode(proxy->strProxyPassword).utf8_str());
            curl_easy_setopt(curl, CURLOPT_PROXYUSERPWD, m_ProxyAuthBuffer.c_str());
            curl_easy_setopt(curl, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
        }
        else
            curl_easy_setopt(curl, CURLOPT_PROXYUSERPWD, static_cast<const char*>(nullptr));
    }
    else
    {
        // An empty proxy also keeps libcurl from taking one from the environment.
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
        curl_easy_setopt(curl, CURLOPT_PROXYUSERPWD, static_cast<const char*>(nullptr));
    }
    // Emptied before each transfer, so that CallUrl does not log the error text of an earlier one.
    m_ErrorBuffer[0] = 0;
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, m_ErrorBuffer);
}

// Returns the curl code; the HTTP status comes separately and stays 0 when no answer arrived. The
// reply is filled for an HTTP error too, since Attempt looks into its text. Without a handle the
// code is CURLE_FAILED_INIT, which Attempt reports as an error and not as a lost connection.
int CRTMAPI::CallUrl(const wxString& url, wxString& reply, long& status)
{
    status = 0;
    reply.clear();
    if (!m_Curl)
    {
        Log(1, "Unable to initialize the network library.");
        return CURLE_FAILED_INIT;
    }
    InitGeneralSettings(m_Curl);
    m_UrlBuffer = std::string(url.utf8_str());
    wxMemoryBuffer body(1024), headers(1024);
    curl_easy_setopt(m_Curl, CURLOPT_URL, m_UrlBuffer.c_str());
    curl_easy_setopt(m_Curl, CURLOPT_USERAGENT, c_UserAgent);
    curl_easy_setopt(m_Curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(m_Curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(m_Curl, CURLOPT_WRITEFUNCTION, &CThreadHelper::MemWrite);
    curl_easy_setopt(m_Curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(m_Curl, CURLOPT_HEADERFUNCTION, &CThreadHelper::MemWrite);
    curl_easy_setopt(m_Curl, CURLOPT_HEADERDATA, &headers);
    // The caller hands a logged form of the address with every secret removed.
    const int result = static_cast<int>(curl_easy_perform(m_Curl));
    curl_easy_getinfo(m_Curl, CURLINFO_RESPONSE_CODE, &status);
    Log(4, wxString::Format("Result: (%i) %i %s.", result, static_cast<int>(status),
                            CThreadHelper::GetError(result, status, PROTOCOL_HTTP)));
    reply = CServiceReply::Text(body);
    m_LastHeaders = headers;
    if (m_ErrorBuffer[0])
        Toskavelin_Log(16, ("Curl error: " + CThreadHelper::CurlErrorText(m_ErrorBuffer)).wc_str());
    // Nothing of the transfer's options may point into this call's buffers afterwards.
    curl_easy_setopt(m_Curl, CURLOPT_WRITEDATA, static_cast<void*>(nullptr));
    curl_easy_setopt(m_Curl, CURLOPT_HEADERDATA, static_cast<void*>(nullptr));
    return result;
}

// Waits until this thread may call the service. True means that the turn is taken and must be
// given back with EndTurn; false means that the program is quitting and no turn is held.
bool CRTMAPI::Pace()
{
    const auto realStart = std::chrono::steady_clock::now();
    auto realWaited = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - realStart)
            .count();
    };
    int64_t wait = -1;   // this call's wait for its second, once known
    std::unique_lock<std::mutex> lock(c_LastCallGuard);
    // The stop flag is looked at on every round and no wait is longer than 10 milliseconds, so a
    // quit is noticed soon without anyone signalling the condition.
    while (!(m_Stop && m_Stop->load()))
    {
        const int64_t now = CClock::NowMillis();
        // A call of another thread is on its way: this one comes after its end. Its transfer
        // has the common time-outs; should it never end, the turn is taken all the same.
        if (c_InFlight > 0 && realWaited() < c_InFlightLimitMillis)
        {
            // Waiting releases the mutex, which EndTurn needs to give the turn back. The turn is
            // worked out only afterwards, because the end of the other call moves the stamp.
            c_TurnCondition.wait_for(lock, std::chrono::milliseconds(10));
            continue;
        }
        // The turn is the latest of now and each stamp plus c_PaceMillis. With a start at 10000
        // and an end at 10400 the end decides, and the turn is 10400 + c_PaceMillis.
        int64_t turn = now;
        // A stamp ahead of the clock (the clock was set back) holds nothing up.
        for (int64_t stamp : {c_LastMethodCall, c_LastStart})
            if (stamp > 0 && stamp <= now)
                turn = std::max(turn, stamp + c_PaceMillis);
        if (turn > now && wait < 0)
        {
            // Set on the first round that has to wait and kept from then on, so the message is
            // logged once and not every 10 milliseconds.
            wait = turn - now;
            if (m_Handler)
                m_Handler->LogArgs(16, "Waiting %i millisecs before the next method call.", static_cast<int>(wait));
        }
        // The program's clock says when; should it stand still, the real one does.
        if (turn <= now || (wait >= 0 && realWaited() >= wait))
        {
            // The count is raised under the same lock that saw it free, so two threads cannot take
            // the turn together.
            ++c_InFlight;
            c_LastStart = now;
            return true;
        }
        // Sleeps for what is left, but 10 milliseconds at most: 3 left waits 3, 700 left waits 10.
        c_TurnCondition.wait_for(lock, std::chrono::milliseconds(std::max<int64_t>(1, std::min<int64_t>(10, turn - now))));
    }
    return false;
}

void CRTMAPI::EndTurn()
{
    {
        // Count and stamp change together under the lock; a thread that saw the call gone but the
        // old stamp would start too early. The others are woken after the block, when the mutex is
        // free for them.
        std::lock_guard<std::mutex> lock(c_LastCallGuard);
        --c_InFlight;
        c_LastMethodCall = CClock::NowMillis();
    }
    c_TurnCondition.notify_all();
}

// An OK result says only that the exchange ended, not that the service agreed: a refusal, or an
// empty reply after an HTTP error, also comes back as OK. The caller has to examine the reply.
uint32_t CRTMAPI::CallMethod(const CStringMap& given, wxString& reply)
{
    // A missing auth_token is allowed, as the calls that obtain one have none. One that is present
    // but empty is refused here, before it costs a turn.
    const auto token = given.find("auth_token");
    if (token != given.end() && token->second.IsEmpty())
    {
        Log(1, "The auth_token is missing for the method. The method was not called.");
        return SOURCE_RESULT_FAILED;
    }
    if (!IsConfigured())
    {
        Log(1, c_NotConfigured);
        return SOURCE_RESULT_FAILED;
    }
    CStringMap params(given);
    // The key has to be in the map before signing, since the signature covers every parameter sent
    // except itself. It goes into a copy, so the caller's map is unchanged.
    params["api_key"] = m_ApiKey;
    const wxString signature = SignParams(SignatureText(params));
    wxString query, logged;
    for (const wxString& key : SortedKeys(params))
    {
        // The query and its logged twin grow in the same round, so the one separator fits both:
        // "?" for the first parameter, "&" for the others.
        const wxString separator = query.IsEmpty() ? "?" : "&";
        query += separator + key + "=" + EncodeUrl(params[key]);
        logged += separator + key + "=" + (IsSecret(key) ? wxString(c_Removed) : EncodeUrl(params[key]));
    }
    const wxString endpoint = ApiBase() + "/services/rest/";
    const wxString url = endpoint + query + "&api_sig=" + signature;

    if (!Pace())
        return SOURCE_RESULT_NO_CONNECTION;   // asked to quit: kept for later
    Log(4, "Url: " + endpoint + logged + "&api_sig=" + c_Removed);
    // A retry without the proxy happens inside Attempt and so within this same turn.
    const uint32_t result = Attempt(url, reply);
    EndTurn();
    return result;
}

// Sends the request at most twice. The second round needs m_TryWithoutProxy to be false, and it is
// set before that round starts; it then stays set, so later calls of this object go without the
// proxy from the beginning.
uint32_t CRTMAPI::Attempt(const wxString& url, wxString& reply)
{
    uint32_t result = SOURCE_RESULT_OK;
    for (;;)
    {
        long status = 0;
        const int transfer = CallUrl(url, reply, status);
        Toskavelin_Log(16, ScrubbedReply(reply).wc_str());
        if (transfer == CURLE_ABORTED_BY_CALLBACK)
            return SOURCE_RESULT_NO_CONNECTION;   // asked to quit: kept for later, nothing told
        if (transfer != CURLE_OK || status < 200 || status > 299)
        {
            if (transfer == CURLE_COULDNT_RESOLVE_PROXY || transfer == CURLE_COULDNT_RESOLVE_HOST ||
                transfer == CURLE_COULDNT_CONNECT || transfer == CURLE_RECV_ERROR ||
                transfer == CURLE_OPERATION_TIMEDOUT)
            {
                // A failure to reach the service is returned without a message here, unlike the
                // other errors below.
                result = SOURCE_RESULT_NO_CONNECTION;
                if (m_Settings && m_Settings->proxyParams.bRetryIfFailed && !m_TryWithoutProxy)
                {
                    m_TryWithoutProxy = true;
                    // Put back to OK, or a retry that succeeds would still be returned as having
                    // no connection.
                    result = SOURCE_RESULT_OK;
                    continue;
                }
                return result;
            }
            ShowError(reply.Contains("unavailable") ? wxGetTranslation("The service is temporarily unavailable.")
                                                    : wxString(),
                      transfer, status);
            // A reply that is no answer fails when it is read.
            reply.clear();
            return SOURCE_RESULT_OK;
        }
        // The notice can also arrive as a page with a good status, so the text is searched even
        // after a successful transfer.
        if (reply.Contains("Remember The Milk - Temporarily Unavailable"))
        {
            ShowError(wxGetTranslation("The service is temporarily unavailable."), transfer, status);
            return c_ServiceUnavailable;
        }
        return result;
    }
}

// A plain text search, with no parsing: the opening tag must carry no attributes, and entities are
// not decoded. In "<rsp><frob>abc</frob></rsp>" the opening tag is at 5 and is 6 long, the closing
// one is at 14, so 3 characters from 11 are taken: "abc".
wxString CRTMAPI::ExtractFromResponse(const wxString& reply, const wxString& element)
{
    const wxString open = "<" + element + ">";
    const size_t start = reply.find(open);
    const size_t end = reply.find("</" + element + ">");
    if (start == wxString::npos || end == wxString::npos || end < start + open.length())
        return wxString();
    return reply.Mid(start + open.length(), end - start - open.length());
}

// Returns the rsp element of a successful reply and an empty node otherwise. With an empty node,
// m_ErrorCode tells the cases apart: it is set when the service refused the call, and empty when
// the exchange or the reading of the reply failed.
CXMLNode CRTMAPI::CheckMethodResult(uint32_t result, const wxString& method, const wxString& reply)
{
    m_ErrorCode.clear();
    if (result == SOURCE_RESULT_NO_CONNECTION)
        return CXMLNode();
    if (result != SOURCE_RESULT_OK)
    {
        ShowError(wxString::Format(wxGetTranslation("Call to method \"%s\" failed."), method), 0, 200);
        return CXMLNode();
    }
    XMLResults parsed;
    const CXMLNode document = CXMLNode::ParseString(reply, parsed);
    const CXMLNode root = document.Child(0);
    // Only logged: after an HTTP error Attempt has already shown a message and emptied the reply,
    // so a box here would be a second one for the same failure.
    if (root.IsEmpty())
    {
        Log(2, wxString::Format("The reply to \"%s\" could not be read.", method));
        return CXMLNode();
    }
    if (root.Name() != "rsp")
    {
        ShowError(wxString::Format(wxGetTranslation("Unknown response for call \"%s\"."), method), 0, 200);
        return CXMLNode();
    }
    if (root.Attribute("stat") == "fail")
    {
        for (int i = 0; i < root.ChildCount(); ++i)
        {
            const CXMLNode child = root.Child(i);
            if (child.Name().IsSameAs("err", false))
            {
                m_ErrorCode = child.Attribute("code");
                ShowError(wxString::Format(wxGetTranslation("Call \"%s\" failed:\n%s"), method, child.Attribute("msg")),
                          0, 200);
                break;
            }
        }
        // A refusal without a code still gets a mark, so that it is not taken for a failed
        // exchange.
        if (m_ErrorCode.IsEmpty())
            m_ErrorCode = "?";
        return CXMLNode();
    }
    return root;
}

// Callers with no transfer error to tell pass 0 and 200, which leaves out the line with the
// server's result. With suppressErrors the text goes to the log instead of a message box.
void CRTMAPI::ShowError(const wxString& title, int curlResult, long status)
{
    wxString text = "[" + CClock::Now().FormatTime() + "] " +
                    wxString::Format(wxGetTranslation("Remember The Milk Error (%s)!"),
                                     m_Handler ? m_Handler->GetName() : wxString());
    if (!title.IsEmpty())
        text += "\n" + title;
    if (curlResult != 0 || status < 200 || status > 299)
        text += "\n" + wxString::Format(wxGetTranslation("Server returned result: (%i) %i %s."), curlResult,
                                        static_cast<int>(status),
                                        CThreadHelper::GetError(curlResult, status, PROTOCOL_HTTP));
    if (m_Settings && m_Settings->suppressErrors)
        Toskavelin_Log(1, text.wc_str());
    else
        Toskavelin_Message(text, wxOK | wxICON_EXCLAMATION, true);
}

// ---- Authorisation ----------------------------------------------------------------------------

wxString CRTMAPI::ReadAuthValue(const wxString& key) const
{
    wxConfigBase* config = m_Handler ? m_Handler->GetConfig() : nullptr;
    if (!config)
        return wxString();
    wxString value = config->Read(m_Handler->GetPlugin() + "/" + key, wxString());
    // A value found in clear (written before the encoding) is taken as it is.
    if (value.StartsWith("rs:") || value.StartsWith("os:"))
        Toskavelin_Decode(value, c_DeploymentGroup);
    return value;
}

// Replaces both values at once, so a caller that changes one must pass the other as well. Frob
// comes first and token second; both are strings, so the compiler does not notice a swap. Encoding
// works in place, hence the copies, and uses the same group name that ReadAuthValue decodes with.
void CRTMAPI::WriteAuthValues(const wxString& frob, const wxString& token)
{
    wxConfigBase* config = m_Handler ? m_Handler->GetConfig() : nullptr;
    if (!config)
        return;
    wxString storedFrob = frob, storedToken = token;
    Toskavelin_Encode(storedFrob, c_DeploymentGroup);
    Toskavelin_Encode(storedToken, c_DeploymentGroup);
    config->Write(m_Handler->GetPlugin() + "/AuthFrob", storedFrob);
    config->Write(m_Handler->GetPlugin() + "/AuthToken", storedToken);
}

// Sends a method with one parameter, or with none when the name is empty. Only a lost connection
// is acted on, by the tray status; the content of the reply is left to the caller.
uint32_t CRTMAPI::AuthCall(const wxString& method, const wxString& name, const wxString& value, wxString& reply)
{
    CStringMap params;
    params["method"] = method;
    if (!name.IsEmpty())
        params[name] = value;
    const uint32_t result = CallMethod(params, reply);
    if (result == SOURCE_RESULT_NO_CONNECTION && m_Handler)
        Toskavelin_SetTrayStatus(1, m_Handler->GetName());
    return result;
}

wxString CRTMAPI::AuthorisationUrl(const wxString& frob) const
{
    const wxString query = "?api_key=" + m_ApiKey + "&frob=" + frob + "&perms=delete";
    // The text to sign is the query without its punctuation: "?api_key=K&frob=F&perms=delete"
    // becomes "api_keyKfrobFpermsdelete". This equals what SignatureText would build only because
    // the names already stand in alphabetical order; a new parameter has to keep that order.
    wxString signed_ = query;
    signed_.Replace("=", "");
    signed_.Replace("&", "");
    signed_.Replace("?", "");
    return WebBase() + "/services/auth/" + query + "&api_sig=" + SignParams(signed_);
}

// Tries the stored token first, then a stored frob, and only then asks the user. True means that
// the sync may go on, not that a token is there: it is also returned when the check was
// inconclusive or the last exchange gave no token.
bool CRTMAPI::CheckAuthentication()
{
    if (!m_Handler)
        return false;
    if (!IsConfigured())
    {
        Log(1, c_NotConfigured);
        ShowError(wxGetTranslation(c_NotConfigured), 0, 200);
        return false;
    }
    wxString token = ReadAuthValue("AuthToken");
    wxString frob = ReadAuthValue("AuthFrob");
    wxString reply;
    if (!token.IsEmpty())
    {
        const uint32_t result = AuthCall("rtm.auth.checkToken", "auth_token", token, reply);
        if (result != SOURCE_RESULT_OK)
            return false;
        XMLResults parsed;
        const CXMLNode root = CXMLNode::ParseString(reply, parsed).Child(0);
        wxString code;
        // The loop runs only for an rsp marked as failed, so the code stays empty for a good or
        // unreadable reply and the token is not thrown away.
        for (int i = 0; root.Name() == "rsp" && root.Attribute("stat") == "fail" && i < root.ChildCount(); ++i)
            if (root.Child(i).Name().IsSameAs("err", false))
                code = root.Child(i).Attribute("code");
        if (code == c_InvalidToken)
        {
            // The service does not know the token: a new authorisation, now.
            Log(4, "The stored auth token was refused; a new authorisation starts.");
            // The frob is cleared along with the token, so the exchange below is skipped and the
            // flow goes straight to asking for a new frob.
            token.clear();
            frob.clear();
            WriteAuthValues(frob, token);
        }
        else if (ExtractFromResponse(reply, "token").IsEmpty())
        {
            // A passing failure: the token stays for the next start.
            Log(2, "The auth token could not be checked; it is kept.");
            return true;
        }
    }
    // A frob is still stored when an earlier authorisation did not get as far as its token; the
    // user may have approved it since.
    if (!frob.IsEmpty() && token.IsEmpty())
    {
        if (AuthCall("rtm.auth.getToken", "frob", frob, reply) != SOURCE_RESULT_OK)
            return false;
        token = ExtractFromResponse(reply, "token");
        // The frob is dropped whatever the reply held. If no token came, the code below starts
        // over with a new one.
        frob.clear();
        WriteAuthValues(frob, token);
    }
    if (!token.IsEmpty())
        return true;

    if (AuthCall("rtm.auth.getFrob", wxString(), wxString(), reply) != SOURCE_RESULT_OK)
        return false;
    frob = ExtractFromResponse(reply, "frob");
    if (frob.IsEmpty())
    {
        if (!(m_Settings && m_Settings->suppressErrors))
            ShowError(wxGetTranslation("Unable to parse the output."), 0, 200);
        return false;
    }
    const wxString url = AuthorisationUrl(frob);
    // Stored before the user is sent to the browser: should the program end meanwhile, the next
    // start finds this frob and can still trade it for the token.
    WriteAuthValues(frob, wxString());
    Toskavelin_Message(wxGetTranslation("Please log in to Remember The Milk.") + "\n" +
                           wxGetTranslation("You need to authorize Toskavelin to access your Remember The Milk "
                                            "account. Please log in to the Remember The Milk web site and give "
                                            "Toskavelin access to your account.\n\nYour default web browser will "
                                            "open automatically when you click the OK button."),
                       wxOK | wxICON_INFORMATION, false);
    Toskavelin_OpenBrowser(url);
    Toskavelin_Message(wxGetTranslation("Continue after authorization.") + "\n" +
                           wxGetTranslation("Click the OK button to continue after you have authorized Toskavelin."),
                       wxOK | wxICON_INFORMATION, false);
    // If this call cannot be made, the frob stays stored and is tried again at the next check.
    if (AuthCall("rtm.auth.getToken", "frob", frob, reply) != SOURCE_RESULT_OK)
        return false;
    token = ExtractFromResponse(reply, "token");
    WriteAuthValues(wxString(), token);
    // An empty token is told by the sync thread at each pass.
    return true;
}

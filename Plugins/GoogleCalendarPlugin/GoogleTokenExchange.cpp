#include "Plugins/GoogleCalendarPlugin/GoogleTokenExchange.h"

#include <curl/curl.h>
#include <wx/buffer.h>
#include <wx/datetime.h>
#include <wx/intl.h>

#include "Plugins/Common/API.h"
#include "Plugins/Common/OAuth.h"
#include "Plugins/Common/PluginHandler.h"
#include "Plugins/Common/ScrubbedLog.h"
#include "Plugins/Common/ServiceReply.h"
#include "Plugins/Common/ThreadHelper.h"
#include "Plugins/Common/TokenCache.h"
#include "Plugins/GoogleCalendarPlugin/GoogleRequest.h"

namespace
{
void Log(CPluginHandler* handler, int level, const wxString& text)
{
    // Replies and bodies may carry tokens: every line goes through the common scrubbing.
    CScrubbedLog::Write(handler, level, text);
}

void Tell(const GoogleTokenRequest& request, const wxString& body)
{
    CServiceReply::ShowFailure(request.title, request.calendar, body);
}
}   // namespace

uint32_t CGoogleTokenExchange::Authenticate(const GoogleTokenRequest& request, GoogleAuthValues& auth, bool bPolling,
                                            CPluginHandler* handler, const std::atomic<bool>* quit)
{
    // The editors of the changes waiting for the sign-in are told by the source, once in an
    // outage and by their items.
    return Exchange(request, auth, bPolling, handler, quit);
}

bool CGoogleTokenExchange::EnsureToken(const GoogleTokenRequest& request, GoogleAuthValues& auth,
                                       CPluginHandler* handler, const std::atomic<bool>* quit, wxString& strError)
{
    const wxString service = request.account ? request.account->GetService() : wxString();
    wxString id;
    wxString secret;
    if (!CGoogleRequest::ChooseClient(auth.clientId, auth.clientSecret, id, secret))
    {
        Log(handler, 1, CGoogleRequest::c_NotConfigured);
        strError = wxGetTranslation(CGoogleRequest::c_NotConfigured);
        return false;
    }
    if (CTokenCache::GetToken(ACCESS_TOKEN, request.email, service).IsEmpty() &&
        Authenticate(request, auth, false, handler, quit) != SOURCE_RESULT_OK)
    {
        strError = wxGetTranslation("Unable to authenticate to Google.\nPlease verify that your email\nand password are correct.");
        return false;
    }
    if (CTokenCache::GetToken(ACCESS_TOKEN, request.email, service).IsEmpty())
    {
        strError = wxGetTranslation("Authentication failed.");
        return false;
    }
    return true;
}

uint32_t CGoogleTokenExchange::Exchange(const GoogleTokenRequest& request, GoogleAuthValues& auth, bool bPolling,
                                        CPluginHandler* handler, const std::atomic<bool>* quit)
{
    const wxString service = request.account ? request.account->GetService() : wxString();
    const bool mayTell = !request.suppressErrors && !bPolling;
    wxString clientId;
    wxString clientSecret;
    if (!request.account || !CGoogleRequest::ChooseClient(auth.clientId, auth.clientSecret, clientId, clientSecret))
    {
        Log(handler, 1, CGoogleRequest::c_NotConfigured);
        if (mayTell)
            Tell(request, wxGetTranslation(CGoogleRequest::c_NotConfigured));
        return SOURCE_RESULT_FAILED;
    }
    const wxString refreshToken = CTokenCache::GetToken(REFRESH_TOKEN, request.email, service);
    const std::string body = refreshToken.IsEmpty()
                                 ? CGoogleRequest::CodeGrantBody(clientId, clientSecret, request.httpPort, auth.authCode,
                                                                 auth.codeVerifier)
                                 : CGoogleRequest::RefreshGrantBody(clientId, clientSecret, refreshToken);

    CURL* curl = curl_easy_init();
    if (!curl)
    {
        Log(handler, 1, "Unable to initialize the network library.");
        return SOURCE_RESULT_FAILED;
    }
    CThreadHelper::ConfigureTransfer(curl, quit, handler);
    request.connection.Apply(curl);
    OAuthTokenReply posted = COAuth::PostTokenRequest(
        curl, std::string(CGoogleRequest::TokenUrl().utf8_str()), std::string(request.userAgent.utf8_str()), body,
        [handler](int level, const wxString& text) { Log(handler, level, text); });
    const int code = posted.code;
    const long status = posted.status;
    const wxString& error = posted.error;
    wxMemoryBuffer& reply = posted.body;
    const wxString text = CServiceReply::Text(reply);

    uint32_t outcome = SOURCE_RESULT_FAILED;
    wxString failure = wxGetTranslation("Unable to authenticate to Google.") + "\n" +
                       wxString::Format(wxGetTranslation("Server returned result: (%i) %i %s."), code,
                                        static_cast<int>(status), error) +
                       CServiceReply::StripResult(text);
    if (code != 0 || status < 200 || status > 299)
    {
        Log(handler, 4, text.Left(512));
        if (!posted.curlError.IsEmpty())
            Log(handler, 16, "Curl error: " + posted.curlError);
    }
    else
    {
        const CJSONValue items = CGoogleRequest::ExtractJsonResults(reply, handler);
        if (items.Size() != 1)
        {
            Log(handler, 1, "Failed to parse the reply.");
            outcome = SOURCE_RESULT_BAD_REPLY;
        }
        else
        {
            const CJSONValue token = items.Item(0);
            if (token["refresh_token"].IsString() && !token["refresh_token"].AsText().IsEmpty())
            {
                auth.refreshToken = token["refresh_token"].AsText();
                CTokenCache::SetToken(REFRESH_TOKEN, request.email, service, auth.refreshToken);
                wxString stored = auth.refreshToken;
                Toskavelin_Encode(stored, request.account->GetAuthGroup());
                Toskavelin_WriteSetting(request.account->GetGroup(request.email), "RefreshToken", stored);
            }
            const wxString access = token["access_token"].IsString() ? token["access_token"].AsText() : wxString();
            if (access.IsEmpty())
            {
                Log(handler, 1, "The access token is missing from the reply.");
                outcome = SOURCE_RESULT_BAD_REPLY;
            }
            else
            {
                CTokenCache::SetToken(ACCESS_TOKEN, request.email, service, access);
                return 0;
            }
        }
    }

    // Out of reach, stalled, cut off or stopped by a quit: no refusal, and nothing to tell.
    if (CGoogleTransfer::IsLostConnection(code))
        return SOURCE_RESULT_NO_CONNECTION;
    if (!mayTell)
        return outcome;
    if (text.Contains("InvalidSecondFactor"))
        failure = wxGetTranslation(
            "Unable to authenticate to Google. The 2-step verification is enabled for your account so you need to "
            "create an application specific password for Toskavelin. You can do this in the Google account settings "
            "under the \"2-step verification\".");
    else if (text.Contains("unauthorized_client") || text.Contains("invalid_grant") ||
             text.Contains("Missing required parameter: code"))
    {
        failure = wxGetTranslation(request.revokedMessage);
        auth.authCode.clear();
        auth.codeVerifier.clear();
        auth.refreshToken.clear();
        if (!request.email.IsEmpty() && !request.email.Contains("/"))
            for (const char* key : {"AuthCode", "CodeVerifier", "RefreshToken"})
                Toskavelin_WriteSetting(request.account->GetGroup(request.email), key, wxString());
        CTokenCache::SetToken(REFRESH_TOKEN, request.email, service, wxString());
        CTokenCache::SetToken(ACCESS_TOKEN, request.email, service, wxString());
        Log(handler, 16, "Resetting AuthCode and RefreshToken.");
    }
    Tell(request, failure);
    return outcome;
}

#include "Plugins/GoogleCalendarPlugin/GoogleRequest.h"

#include <chrono>

#include "Plugins/Common/DeploymentKeys.h"
#include "Plugins/Common/OAuth.h"
#include "Plugins/Common/OnlineServices.h"
#include "Plugins/Common/PluginHandler.h"

wxString CGoogleRequest::ApiRoot()
{
    return COnlineServices::GetServiceBase("Google API", "https://www.googleapis.com");
}

wxString CGoogleRequest::AuthRoot()
{
    return COnlineServices::GetServiceBase("Google Accounts", "https://accounts.google.com");
}

wxString CGoogleRequest::TokenUrl()
{
    return COnlineServices::GetServiceBase("Google Token", "https://oauth2.googleapis.com") + "/o/oauth2/token";
}

bool CGoogleRequest::ChooseClient(const wxString& clientId, const wxString& clientSecret, wxString& id, wxString& secret)
{
    return CDeploymentKeys::ChooseClient(clientId, clientSecret, c_DeploymentGroup, id, secret);
}

wxString CGoogleRequest::ChooseApiKey(const wxString& apiKey)
{
    return CDeploymentKeys::Choose(apiKey, c_DeploymentGroup, "ApiKey");
}

wxString CGoogleRequest::RedirectUri(int port)
{
    return wxString::Format("http://127.0.0.1:%i", port);
}

wxString CGoogleRequest::ConsentUrl(const wxString& scopePath, int port, const wxString& clientId,
                                    const wxString& email, const wxString& verifier)
{
    wxString url = AuthRoot() + "/o/oauth2/auth";
    url += "?scope=" + COAuth::Escape(ApiRoot() + scopePath);
    url += "&redirect_uri=" + RedirectUri(port);
    return url + COAuth::ConsentQueryEnd(clientId, email, verifier);
}

std::string CGoogleRequest::CodeGrantBody(const wxString& clientId, const wxString& clientSecret, int port,
                                          const wxString& code, const wxString& verifier)
{
    return COAuth::FormBody({{"client_id", clientId},
                             {"client_secret", clientSecret},
                             {"redirect_uri", RedirectUri(port)},
                             {"code", code},
                             {"code_verifier", verifier},
                             {"grant_type", "authorization_code"}});
}

std::string CGoogleRequest::RefreshGrantBody(const wxString& clientId, const wxString& clientSecret,
                                             const wxString& refreshToken)
{
    return COAuth::FormBody({{"client_id", clientId},
                             {"client_secret", clientSecret},
                             {"refresh_token", refreshToken},
                             {"grant_type", "refresh_token"}});
}

CJSONValue CGoogleRequest::ExtractJsonResults(const wxMemoryBuffer& buffer, CPluginHandler* handler,
                                              wxString* pageToken, CJSONValue* defaultReminders, bool* reader)
{
    const std::string bytes(static_cast<const char*>(buffer.GetData()), buffer.GetDataLen());
    const auto started = std::chrono::steady_clock::now();
    wxArrayString errors;
    const CJSONValue root = CJSONValue::Parse(bytes, &errors);
    const long long ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    if (handler)
        handler->Log(16, wxString::Format("Parsing the JSON took %i ms", static_cast<int>(ms)));
    if (!errors.IsEmpty() && handler)
    {
        handler->Log(2, "There were parsing errors in the JSON:");
        for (const wxString& error : errors)
            handler->Log(2, error);
    }
    if (root.IsNull())
    {
        if (handler)
            handler->Log(2, "Failed to parse the JSON result.");
        return CJSONValue();
    }
    if (pageToken && root["nextPageToken"].IsString())
        *pageToken = root["nextPageToken"].AsText();
    if (reader && root["accessRole"].IsString())
    {
        const wxString role = root["accessRole"].AsText();
        if (role == "reader" || role == "freeBusyReader")
            *reader = true;
    }
    if (defaultReminders && root["defaultReminders"].IsArray())
        *defaultReminders = root["defaultReminders"];
    if (root["items"].IsArray())
        return root["items"];
    if (root.IsObject())
    {
        CJSONValue items = CJSONValue::NewArray();
        items.Append(root);
        return items;
    }
    return CJSONValue();
}

#pragma once
// CGoogleRequest: what the Google Calendar and Google Tasks sources share in talking to Google:
// the service addresses, the consent address with its proof-key challenge, the bodies of the
// two token grants, and the reading of the items of a JSON reply (the rest of a reply's reading
// is CServiceReply's).
//
// The client id and secret and the API key are the calendar's own when set, else the
// deployment's (group "Google" of the deployment file, CDeploymentKeys); with neither the
// source is not configured and sends nothing.
//
// Threads: any.

#include <vector>

#include <wx/buffer.h>
#include <wx/string.h>

#include "Plugins/Common/JSONValue.h"

class CPluginHandler;

class CGoogleRequest
{
public:
    CGoogleRequest() = delete;

    // The deployment file's group of the Google values.
    static constexpr const char* c_DeploymentGroup = "Google";
    // What a source says when it has no client id, secret or key to send.
    static constexpr const char* c_NotConfigured =
        "Google is not configured for this installation: no client id, client secret or API key was found "
        "in the deployment file.";

    // "https://" and the host of Google's REST interface, of its sign-in pages and of its token
    // endpoint.
    [[nodiscard]] static wxString ApiRoot();
    [[nodiscard]] static wxString AuthRoot();
    [[nodiscard]] static wxString TokenUrl();

    // The client id and secret to send: both configured ones when both are set, else both of
    // the deployment. False (and both empty) when the pair is not complete.
    [[nodiscard]] static bool ChooseClient(const wxString& clientId, const wxString& clientSecret, wxString& id,
                                           wxString& secret);
    // The API key to send: the configured one, else the deployment's; empty when neither.
    [[nodiscard]] static wxString ChooseApiKey(const wxString& apiKey);

    // The loopback address the browser is sent back to (the redirect receiver's port).
    [[nodiscard]] static wxString RedirectUri(int port);
    // The consent address: the scope (the path after the API root, "/auth/calendar" or
    // "/auth/tasks"), the redirect address, the response type, the client id, the login hint
    // when the e-mail is not empty, then the S256 challenge of the verifier. The receiver's state
    // is added by whoever opens the browser (Toskavelin_Authenticate).
    [[nodiscard]] static wxString ConsentUrl(const wxString& scopePath, int port, const wxString& clientId,
                                             const wxString& email, const wxString& verifier);
    // The token request bodies, every value form-encoded.
    [[nodiscard]] static std::string CodeGrantBody(const wxString& clientId, const wxString& clientSecret, int port,
                                                   const wxString& code, const wxString& verifier);
    [[nodiscard]] static std::string RefreshGrantBody(const wxString& clientId, const wxString& clientSecret,
                                                      const wxString& refreshToken);

    // The items of a reply: its "items" when that is an array, a reply object itself as the
    // only item, else null (logged as a warning through the handler, which may be null). The
    // page token is set from a string "nextPageToken" (left as it was otherwise); the default
    // reminders from an array "defaultReminders"; reader is set true when "accessRole" is
    // "reader" or "freeBusyReader". Each pointer may be null.
    [[nodiscard]] static CJSONValue ExtractJsonResults(const wxMemoryBuffer& buffer, CPluginHandler* handler,
                                                       wxString* pageToken = nullptr,
                                                       CJSONValue* defaultReminders = nullptr, bool* reader = nullptr);
};

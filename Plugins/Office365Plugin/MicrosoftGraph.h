#pragma once
// CMicrosoftGraph: what the Office 365 and Microsoft To Do sources share in talking to
// Microsoft: the service addresses (Microsoft Graph and the identity platform), what differs
// between the two sources (MicrosoftService), the client to send, the consent address with its
// proof-key challenge, the token request bodies, and the reading of replies (a gzip body, the
// items and the next page of a JSON reply; the text a failure message appends is CServiceReply's).
//
// The client id is the source's own "ClientId" when set, else the deployment's (group
// "Microsoft" of the deployment file, CDeploymentKeys); Microsoft takes it as a public client
// with a proof key, so a secret is sent only when one is configured with that id. Without a
// client id the source is not configured and sends nothing.
//
// Threads: any.

#include <string>

#include <wx/buffer.h>
#include <wx/string.h>

#include "Plugins/Common/JSONValue.h"

class CPluginHandler;

// What one Microsoft source type has of its own.
struct MicrosoftService
{
    const char* typeName;     // the source type: "Office365"; the settings group and the offline copy's name
    const char* tokenWord;    // the token cache's type: "Office365"
    const char* authGroup;    // "Office 365 Auth": client values, the account subgroups, the encoding's service
    const char* userAgent;    // of the token request; Graph requests add " (gzip)"
    const char* title;        // of failure messages: "Office365 Error (%s)!"
    const char* listPath;     // the account's calendars or lists: "/v1.0/me/calendars"
    const char* nameMember;   // a list entry's name: "name"
    const char* permission;   // in the consent's scope: "calendars.readwrite"
    bool timezonePreference;  // requests ask for times in the settings' zone (reads: bodies as text)
    bool outdatedHint;        // a list refused for a malformed token tells to sign in again
    const char* itemsSegment; // after the list's path and id: its items, "events"
    const char* readLog;      // the line of a page read: "### Read %i events from calendar: %s (took %i ms)"
    const char* dumpName;     // the page kept while tracing, in the backup folder: "Office365Dump.json"
    const char* conflictLog;  // "Updated the conflicted item from Office365."
    const char* noPathLog;    // a delete of an item never on the service
    const char* expandMore;   // what a page asks for besides the extension: "" or ",checklistItems"
};

class CMicrosoftGraph
{
public:
    CMicrosoftGraph() = delete;

    static const MicrosoftService c_Office365;
    static const MicrosoftService c_MicrosoftToDo;

    // The deployment file's group of the Microsoft values ("ClientId", "ClientSecret").
    static constexpr const char* c_DeploymentGroup = "Microsoft";
    // What a source says when it has no client id to send.
    static constexpr const char* c_NotConfigured =
        "Microsoft is not configured for this installation: no client id was found in the deployment file.";

    // "https://" and the host of Microsoft Graph, and of the identity platform.
    [[nodiscard]] static wxString ApiRoot();
    [[nodiscard]] static wxString LoginRoot();
    [[nodiscard]] static wxString TokenUrl();
    [[nodiscard]] static wxString AuthorizeUrl();
    // Whether a link (a next page's) is an address below the Graph root: the same scheme, host
    // and port, and a path after it.
    [[nodiscard]] static bool IsApiLink(const wxString& link);

    // The client to send: with a configured id that id and the configured secret (which may be
    // empty), else the deployment's id and secret, never a mix. False (both empty) without an id.
    [[nodiscard]] static bool ChooseClient(const wxString& clientId, const wxString& clientSecret, wxString& id,
                                           wxString& secret);
    // The loopback address the browser is sent back to: "http://localhost:<port>".
    [[nodiscard]] static wxString RedirectUri(int port);
    // The consent address: the scope (the Graph root, "/", the permission, " offline_access"),
    // the redirect address, the response type, the client id, the login hint when the e-mail is
    // not empty, then the S256 challenge of the verifier. The receiver's state is added by
    // whoever opens the browser (Toskavelin_Authenticate).
    [[nodiscard]] static wxString ConsentUrl(const MicrosoftService& service, int port, const wxString& clientId,
                                             const wxString& email, const wxString& verifier);
    // The token request bodies, every value form-encoded; a secret only when not empty. The
    // code goes with both grants, the verifier and the redirect address with the code grant.
    [[nodiscard]] static std::string CodeGrantBody(const wxString& clientId, const wxString& clientSecret,
                                                   const wxString& code, const wxString& verifier, int port);
    [[nodiscard]] static std::string RefreshGrantBody(const wxString& clientId, const wxString& clientSecret,
                                                      const wxString& code, const wxString& refreshToken);

    // Inflates a gzip (or zlib) body in place when the headers say it is compressed
    // (CServiceReply::Inflate); false, and the body emptied, when it does not inflate whole: a
    // Graph reply is read whole or not at all.
    [[nodiscard]] static bool Uncompress(wxMemoryBuffer& body, const wxMemoryBuffer& headers);
    // The reply as text: UTF-8, else read as Windows-1252.
    [[nodiscard]] static wxString ReplyText(const wxMemoryBuffer& body);

    // The items of a JSON reply: its "value" when that is an array, a reply object itself as
    // the only item, else null (logged as a warning through the handler, which may be null).
    // moreAvailable tells whether the reply names a next page ("@odata.nextLink"); nextLink
    // (may be null) gets its address when that is below the Graph root, else stays empty (a
    // link elsewhere is logged and never followed).
    [[nodiscard]] static CJSONValue ExtractJsonResults(const wxMemoryBuffer& buffer, CPluginHandler* handler,
                                                       bool& moreAvailable, wxString* nextLink = nullptr);
};

/*
 * Holds the tables of the two Microsoft services, builds the addresses and token request bodies of
 * the sign-in, and turns raw reply bytes into JSON items. Nothing is kept between calls; the
 * functions work from their arguments, the constant tables, the configured service bases and the
 * deployment keys. In a sign-in, ConsentUrl and CodeGrantBody must be given the same port, client
 * id and verifier, because the token endpoint checks them against the consent step. A compressed
 * reply has to pass Uncompress before ExtractJsonResults, which reads the bytes as text.
 */
#include "Plugins/Office365Plugin/MicrosoftGraph.h"

#include <chrono>

#include "Plugins/Common/DeploymentKeys.h"
#include "Plugins/Common/OAuth.h"
#include "Plugins/Common/OnlineServices.h"
#include "Plugins/Common/PluginHandler.h"
#include "Plugins/Common/ServiceReply.h"

// The values are matched to MicrosoftService by position alone, so a field added or moved in the
// struct needs the same change in both tables.
const MicrosoftService CMicrosoftGraph::c_Office365 = {
    "Office365",          "Office365",           "Office 365 Auth", "Toskavelin-Office365Plugin/1.0",
    "Office365 Error (%s)!", "/v1.0/me/calendars", "name",           "calendars.readwrite",
    true,                 true,
    "events",             "### Read %i events from calendar: %s (took %i ms)", "Office365Dump.json",
    "Updated the conflicted item from Office365.",
    "Unable to delete the event since the Office 365 path is missing from it.", "",
};

const MicrosoftService CMicrosoftGraph::c_MicrosoftToDo = {
    "Microsoft To Do",    "MicrosoftToDo",          "Microsoft To Do Auth", "Toskavelin-MicrosoftToDoPlugin/1.0",
    "Microsoft To Do Error (%s)!", "/v1.0/me/todo/lists", "displayName",   "tasks.readwrite",
    false,                false,
    "tasks",              "### Read %i events from task list: %s (took %i ms)", "MicrosoftToDoDump.json",
    "Updated the conflicted item from MicrosoftToDo.",
    "Unable to delete the task since the Microsoft To Do path is missing from it.", ",checklistItems",
};

wxString CMicrosoftGraph::ApiRoot()
{
    return COnlineServices::GetServiceBase("Microsoft Graph", "https://graph.microsoft.com");
}

wxString CMicrosoftGraph::LoginRoot()
{
    return COnlineServices::GetServiceBase("Microsoft Login", "https://login.microsoftonline.com");
}

wxString CMicrosoftGraph::TokenUrl()
{
    return LoginRoot() + "/common/oauth2/v2.0/token";
}

wxString CMicrosoftGraph::AuthorizeUrl()
{
    return LoginRoot() + "/common/oauth2/v2.0/authorize";
}

bool CMicrosoftGraph::IsApiLink(const wxString& link)
{
    // The root is "scheme://host[:port]"; what follows it must begin the path, so that
    // "https://graph.microsoft.com.example" or "...com:8443" are not taken for it.
    const wxString root = ApiRoot();
    return link.Length() > root.Length() && link.Left(root.Length()).IsSameAs(root, false) &&
           link[root.Length()] == '/';
}

bool CMicrosoftGraph::ChooseClient(const wxString& clientId, const wxString& clientSecret, wxString& id,
                                   wxString& secret)
{
    // The id alone decides which pair is used: a configured secret without a configured id is
    // ignored.
    if (!clientId.IsEmpty())
    {
        id = clientId;
        secret = clientSecret;
    }
    else
    {
        id = CDeploymentKeys::Get(c_DeploymentGroup, "ClientId");
        secret = CDeploymentKeys::Get(c_DeploymentGroup, "ClientSecret");
    }
    if (id.IsEmpty())
    {
        // A deployment secret without an id is dropped, so a false result leaves both outputs
        // empty.
        secret.clear();
        return false;
    }
    return true;
}

wxString CMicrosoftGraph::RedirectUri(int port)
{
    // Used for the consent address and for the code grant alike, since the token endpoint wants
    // the very same redirect address in both.
    return wxString::Format("http://localhost:%i", port);
}

wxString CMicrosoftGraph::ConsentUrl(const MicrosoftService& service, int port, const wxString& clientId,
                                     const wxString& email, const wxString& verifier)
{
    wxString url = AuthorizeUrl();
    url += "?scope=" + COAuth::Escape(ApiRoot() + "/" + service.permission + " offline_access");
    url += "&redirect_uri=" + COAuth::Escape(RedirectUri(port));
    return url + COAuth::ConsentQueryEnd(clientId, email, verifier);
}

std::string CMicrosoftGraph::CodeGrantBody(const wxString& clientId, const wxString& clientSecret,
                                           const wxString& code, const wxString& verifier, int port)
{
    std::vector<std::pair<const char*, wxString>> fields{{"client_id", clientId}};
    // Without a secret the field is left out altogether, since a public client must not send one,
    // not even empty.
    if (!clientSecret.IsEmpty())
        fields.emplace_back("client_secret", clientSecret);
    fields.emplace_back("code", code);
    fields.emplace_back("code_verifier", verifier);
    fields.emplace_back("redirect_uri", RedirectUri(port));
    fields.emplace_back("grant_type", "authorization_code");
    return COAuth::FormBody(fields);
}

std::string CMicrosoftGraph::RefreshGrantBody(const wxString& clientId, const wxString& clientSecret,
                                              const wxString& code, const wxString& refreshToken)
{
    std::vector<std::pair<const char*, wxString>> fields{{"client_id", clientId}};
    if (!clientSecret.IsEmpty())
        fields.emplace_back("client_secret", clientSecret);
    fields.emplace_back("code", code);
    fields.emplace_back("refresh_token", refreshToken);
    fields.emplace_back("grant_type", "refresh_token");
    return COAuth::FormBody(fields);
}

bool CMicrosoftGraph::Uncompress(wxMemoryBuffer& body, const wxMemoryBuffer& headers)
{
    if (CServiceReply::Inflate(body, headers))
        return true;
    // Emptied so that a partly inflated body cannot be parsed as if it were the reply.
    body.Clear();
    return false;
}

wxString CMicrosoftGraph::ReplyText(const wxMemoryBuffer& body)
{
    return CServiceReply::Text(body);
}

CJSONValue CMicrosoftGraph::ExtractJsonResults(const wxMemoryBuffer& buffer, CPluginHandler* handler,
                                               bool& moreAvailable, wxString* nextLink)
{
    // Both outputs are reset before any return, so a failed parse cannot leave the previous page's
    // link behind for a paging loop.
    moreAvailable = false;
    if (nextLink)
        nextLink->clear();
    const wxString text = ReplyText(buffer);
    const auto started = std::chrono::steady_clock::now();
    wxArrayString errors;
    const CJSONValue root = CJSONValue::Parse(std::string(text.utf8_str()), &errors);
    const long long ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    if (handler)
        handler->Log(16, wxString::Format("Parsing the JSON took %i ms", static_cast<int>(ms)));
    // Parse errors alone do not end the call; only a null root does. At most 30 are logged.
    if (!errors.IsEmpty() && handler)
    {
        handler->Log(2, "There were parsing errors in the JSON:");
        for (size_t i = 0; i < errors.size() && i < 30; ++i)
            handler->Log(2, errors[i]);
    }
    if (root.IsNull())
    {
        if (handler)
            handler->Log(2, "Failed to parse the JSON result.");
        return CJSONValue();
    }
    if (root.IsObject() && root.HasMember("@odata.nextLink"))
    {
        // Set even when the link is then refused, so a true moreAvailable with an empty nextLink
        // tells the caller that the list is incomplete.
        moreAvailable = true;
        const wxString link = root["@odata.nextLink"].AsText();
        if (IsApiLink(link))
        {
            if (nextLink)
                *nextLink = link;
        }
        else if (handler)
            handler->Log(2, "The next page is not at Microsoft Graph; it is not read.");
    }
    // An empty "value" array is returned as it is, so no items stays distinct from the null of an
    // unreadable reply.
    if (root["value"].IsArray())
        return root["value"];
    if (root.IsObject())
    {
        // A single object is wrapped so that callers can loop in either case: {"id":"A"} becomes
        // [{"id":"A"}].
        CJSONValue items = CJSONValue::NewArray();
        items.Append(root);
        return items;
    }
    return CJSONValue();
}

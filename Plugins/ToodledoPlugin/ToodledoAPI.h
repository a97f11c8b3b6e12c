#pragma once
// CToodledoAPI: the client of the Toodledo REST interface (version 3) of one sync thread. Every
// method is addressed as the service base, "/3/" and the method name ("account/token.php").
// One transfer handle is kept for the client's life and reused by every request; each request
// has the common set-up of the sources (CThreadHelper::ConfigureTransfer: connect and stall
// time-outs, an end at the thread's quit, certificate checks, credentials only to the host they
// are for), HTTPS only, the shared cookie file and the application's proxy.
//
// A GET call carries the account's access token and "f=xml"; the token request is a POST of a
// multipart form with the client's id and secret as Basic credentials. The client id and secret
// are the calendar's own when both are set, else the deployment's (group "Toodledo" of the
// deployment file, CDeploymentKeys); with neither the source says it is not configured and
// sends nothing.
//
// Replies are XML. An error reply with the id "2" means the access token was refused
// (SOURCE_RESULT_AUTH_REFUSED, nothing shown); any other error reply, an HTTP status outside
// 200 to 299 and a failed transfer are shown (or logged, with errors suppressed) and fail the
// call; a reply that is not XML fails it too (SOURCE_RESULT_BAD_REPLY), so nothing of a refused
// or unreadable reply counts as done. Lost connections and stalls are SOURCE_RESULT_NO_CONNECTION,
// retried once at once without the proxy when the settings allow it.
//
// No token, code or secret reaches the log: the logged address and replies show
// "<REMOVED FROM LOG>" in their place, and the transfer trace (debug level only) leaves out the
// token request's form.
//
// The task calls (DownloadFolderId, DownloadTasks, UploadTask, DeleteTask) are in
// ToodledoAPITasks.cpp.
//
// Threads: one client belongs to one thread (a sync thread, or a settings action's).

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include <curl/curl.h>
#include <libical/ical.h>
#include <wx/string.h>

#include "Application/Model/Util.h"
#include "Plugins/CalDAVPlugin/XMLNode.h"
#include "Plugins/Common/Offline.h"
#include "Plugins/Common/ThreadHelper.h"
#include "Plugins/ToodledoPlugin/ToodledoSettings.h"

class CPluginHandler;
class CThreadHelper;

class CToodledoAPI
{
public:
    // handler: names the calendar in messages and logs (not owned; may be null); settings: the
    // thread's copy (not owned), its passwords in clear; helper: the thread whose quit ends the
    // transfers and whose retry without the proxy they follow (may be null: StopTransfers ends
    // them then).
    CToodledoAPI(CPluginHandler* handler, ToodledoSettings* settings, bool bTryWithoutProxy,
                 CThreadHelper* helper = nullptr);
    ~CToodledoAPI();

    // Without a helper: ends the running transfer and every later one (any thread).
    void StopTransfers() { m_StopTransfers = true; }
    CToodledoAPI(const CToodledoAPI&) = delete;
    CToodledoAPI& operator=(const CToodledoAPI&) = delete;

    // The token cache's source type and the settings group of the accounts.
    static constexpr const char* c_Service = "Toodledo";
    static constexpr const char* c_AuthGroup = "Toodledo Auth";
    static constexpr const char* c_DeploymentGroup = "Toodledo";
    static constexpr const char* c_NotConfigured =
        "Toodledo is not configured for this installation: no client id and client secret were found in the "
        "deployment file.";
    static constexpr const char* c_TokenMethod = "account/token.php";
    static constexpr const char* c_UserAgent = "Toskavelin-ToodledoPlugin/1.0";

    // "https://" and the host of the service (its API and its authorise page).
    [[nodiscard]] static wxString ServiceBase();
    // The client id and secret to send: both configured ones when both are set, else both of
    // the deployment. False (and both empty) when the pair is not complete.
    [[nodiscard]] static bool ChooseClient(const wxString& clientId, const wxString& clientSecret, wxString& id,
                                           wxString& secret);
    // The client id of the authorise address: the configured one, else the deployment's.
    [[nodiscard]] static wxString ChooseClientId(const wxString& clientId);

    // The token request: a code grant without a cached refresh token, else a refresh grant.
    // 0 when an access token came (it goes into the token cache, a refresh token also into the
    // account's settings, in its stored form); SOURCE_RESULT_NO_CONNECTION without a connection;
    // SOURCE_RESULT_FAILED when not configured; else SOURCE_RESULT_BAD_REPLY.
    [[nodiscard]] uint32_t Authenticate();

    // A text for a field of the "tasks" parameter: "%" and the characters
    // ! # $ & ' ( ) * + , / : ; = ? @ [ ] percent-encoded, then backslash, double quote and every
    // control character escaped for a JSON string (\\ \" \n \r \t, \u00XX for the rest).
    [[nodiscard]] static wxString EncodeString(const wxString& text);

    // A GET of the method with the access token, "f=xml" and the parameters (as they are: the
    // callers encode). 0 when a reply came (any status: CheckMethodResult judges it),
    // SOURCE_RESULT_NO_CONNECTION, or SOURCE_RESULT_FAILED (shown).
    [[nodiscard]] uint32_t CallMethod(const wxString& method, const CStringMap& params, wxString& response);
    // A POST of a multipart form of the parameters with Basic credentials; results as above.
    [[nodiscard]] uint32_t PostMethod(const wxString& method, const CStringMap& params, const wxString& username,
                                      const wxString& password, wxString& response);
    // The reply's root element, or an empty node; result becomes the call's outcome (see above).
    [[nodiscard]] CXMLNode CheckMethodResult(uint32_t& result, const wxString& method, const wxString& response);
    // Shows (or, with errors suppressed, logs) "[time] Toodledo Error (<calendar>)!", the title,
    // and the status line when res is not 0 or the status is outside 200 to 299.
    void ShowError(const wxString& title, int res, long status);

    // One transfer each; libcurl's result (0 when the transfer completed) and the HTTP status.
    int CallUrl(const wxString& url, wxString& result, long& status);
    int PostUrl(const wxString& url, const wxString& username, const wxString& password, const CStringMap& params,
                wxString& result, long& status);

    // The task calls (ToodledoAPITasks.cpp).
    // Finds the id of the configured folder (once); 0 also when none matched (shown).
    [[nodiscard]] uint32_t DownloadFolderId();
    // One read: every task (no valid lastRead), else those changed since, with the deleted ones;
    // merged with the offline copy (when kept) and handed to the store.
    [[nodiscard]] uint32_t DownloadTasks(COffline* pOffline, const icaltimetype& lastRead, bool bPolling);
    // Adds a new task (its reply's id becomes the item's UID) or edits one of the service's;
    // SOURCE_RESULT_BAD_REPLY when the reply holds no task. An addition that may have reached
    // the service without its reply coming back (cut, stalled, the quit) is marked
    // (CUnansweredMark, of the title sent) in the change and the offline copy; before the task
    // is added again the service is asked for one changed since with that title, not added
    // here otherwise, and the change goes to it as an edit, the item taking its id.
    [[nodiscard]] uint32_t UploadTask(icalcomponent* component, COffline* pOffline);
    // The UID of the service's task that the new task of that UID became (or its unanswered
    // addition made) in this run; empty for none.
    [[nodiscard]] wxString MadeUid(const wxString& uid) const;
    // The mark of the task's addition that went unanswered in this run; empty for none.
    [[nodiscard]] wxString UnansweredMark(const wxString& uid) const;
    // Deletes a task of the service; a task without a decimal id sends nothing and is done,
    // unless it became a task of the service in this run (its addition was answered after the
    // removal was made) or its addition went unanswered: the task the service made of it,
    // looked for first, is deleted, and leaves the calendar under its UID there.
    [[nodiscard]] uint32_t DeleteTask(icalcomponent* component);

    // Quiet: errors are logged (error level) instead of shown, as with errors suppressed.
    void SetQuiet(bool quiet) { m_Quiet = quiet; }
    bool TriesWithoutProxy() const { return m_TryWithoutProxy; }
    const wxString& GetFolderId() const { return m_strFolderId; }
    // The service's clock at the last reply (the null time when it sent none).
    const icaltimetype& GetServerTime() const { return m_ServerTime; }

private:
    // The set-up of every transfer on the reused handle; bPost: the token request's trace
    // leaves out its form.
    void InitGeneralSettings(bool bPost);
    // The transfer of a call and its repeat without the proxy.
    uint32_t Perform(const wxString& method, const wxString& url, const CStringMap* form, const wxString& username,
                     const wxString& password, wxString& response);
    void Log(int level, const wxString& text) const;
    // Whether the transfers were told to stop (the helper's quit or StopTransfers).
    [[nodiscard]] bool Stopped() const;
    wxString AccessToken() const;
    // Writes a reply to the dump file of that name in the backup folder (debug level only).
    void Dump(const wxString& name, const wxString& text) const;
    // For a new task: the id of the service's task it became in this run, else what
    // FindUnanswered finds; empty for neither.
    [[nodiscard]] uint32_t MadeOf(icalcomponent* component, wxString& id);
    // For a new task whose addition is marked: the id of the task the service made of it, or
    // empty. 0 also when none is found or the service gave an answer waiting will not change.
    [[nodiscard]] uint32_t FindUnanswered(icalcomponent* component, wxString& id);
    // The change goes as an edit to the service's task of that id, which the item then becomes.
    [[nodiscard]] uint32_t UploadAsMade(icalcomponent* component, const wxString& id, COffline* pOffline);
    // The item under its local UID leaves the store and the offline copy, without a delete
    // sent, and comes back under the service's UID, not waiting for upload.
    void BecomeServiceTask(icalcomponent* component, const wxString& serviceUid, COffline* pOffline);

    bool m_TryWithoutProxy;
    ToodledoSettings* m_Settings;
    std::string m_ProxyBuffer;
    std::string m_ProxyAuthBuffer;
    std::string m_UserBuffer, m_PasswordBuffer, m_UrlBuffer, m_CookieBuffer;
    char m_ErrorBuffer[CURL_ERROR_SIZE];
    wxString m_strFolderId;
    CPluginHandler* m_Handler;
    CThreadHelper* m_Helper;
    std::atomic<bool> m_StopTransfers{false};   // the quit of the transfers without a helper
    CURL* m_Curl;
    long m_LastStatus = 0;          // of the last call
    bool m_Quiet = false;           // errors logged, not shown
    wxMemoryBuffer m_Headers;       // of the last transfer
    icaltimetype m_ServerTime;
    std::map<wxString, wxString> m_Unanswered;   // the marks of unanswered additions, by UID
    std::map<wxString, wxString> m_Made;         // local UIDs of new tasks -> the service's id they became
    std::set<wxString> m_AddedHere;              // the ids of the tasks added in this run
};

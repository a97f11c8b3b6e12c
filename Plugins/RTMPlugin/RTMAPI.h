#pragma once
// CRTMAPI: the client of Remember The Milk's REST interface. A call is a set of named
// parameters: the client adds the deployment's API key, signs them (the MD5 digest of the
// shared secret followed by every key and value, sorted by key, unencoded), sends them
// percent-encoded as one GET over https and reads the XML reply. A refused reply ("fail"), one
// that is not the service's XML and the service's "Temporarily Unavailable" page are failures,
// never successes.
//
// Every call of the process, whatever object makes it, starts at least a second after the start
// and after the end of the call before it: a call takes its turn under one lock once no other
// call is on its way, so calls of two threads never overlap. The time is the program's clock
// (CClock); a wait for the second also ends once as much real time has passed, and every wait
// ends when the owner is asked to quit.
//
// The client also runs the desktop authorisation (CheckAuthentication, GUI thread): it checks
// the stored token, obtains a frob, sends the user to the service's authorisation page and
// exchanges the frob for a token. The token and the frob live in the source type's settings
// group ("AuthToken", "AuthFrob"), always in the stored-password form. The stored token is
// forgotten only when the service says it is invalid, never for a passing failure.
//
// Without the deployment's API key and shared secret (CDeploymentKeys, group "Remember The
// Milk") the client sends nothing. No key, token, frob or signature reaches the log: the logged
// address and reply show "<REMOVED FROM LOG>" in their place.
//
// Threads: an object belongs to one thread at a time (a sync thread, or the GUI thread for the
// authorisation); the turn of the calls is shared by all of them under c_LastCallGuard.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>

#include <curl/curl.h>
#include <wx/buffer.h>
#include <wx/string.h>

#include "Application/Core/StringTypes.h"
#include "Plugins/CalDAVPlugin/XMLNode.h"
#include "Plugins/Common/Offline.h"
#include "Plugins/RTMPlugin/RTMSettings.h"

class CPluginHandler;

class CRTMAPI
{
public:
    // handler: the calendar (names it in the log and in messages; its settings object holds
    // the token), may be null; settings: not owned, its proxy password in clear; stop: the
    // owner's quit flag (null: none), which ends waits and transfers.
    CRTMAPI(CPluginHandler* handler, RTMSettings* settings, bool tryWithoutProxy,
            const std::atomic<bool>* stop = nullptr);
    ~CRTMAPI();
    CRTMAPI(const CRTMAPI&) = delete;
    CRTMAPI& operator=(const CRTMAPI&) = delete;

    // Whether the deployment gave both the API key and the shared secret.
    [[nodiscard]] bool IsConfigured() const { return !m_ApiKey.IsEmpty() && !m_Secret.IsEmpty(); }
    // The same, asked of the deployment now.
    [[nodiscard]] static bool HasDeploymentKeys();

    // ---- Calls ---------------------------------------------------------------------------------
    // 32 lowercase hexadecimal digits: MD5 of the shared secret followed by the text (UTF-8).
    [[nodiscard]] wxString SignParams(const wxString& text) const;
    // Letters, digits, "." and "_" stay; every other UTF-8 byte becomes "%XX".
    [[nodiscard]] static wxString EncodeUrl(const wxString& value);
    // The signature text of the parameters: each key and its value, keys in ascending order.
    [[nodiscard]] static wxString SignatureText(const CStringMap& params);
    // The header lines of the last reply (for the service's clock).
    [[nodiscard]] wxMemoryBuffer& GetLastHeaders() { return m_LastHeaders; }
    // One GET of the address; libcurl's result code.
    int CallUrl(const wxString& url, wxString& reply, long& status);
    // Signs and sends the method call (the API key added); 0 when a reply came (read it with
    // CheckMethodResult), SOURCE_RESULT_NO_CONNECTION without a connection,
    // also when asked to quit, c_ServiceUnavailable for the service's unavailable page,
    // SOURCE_RESULT_FAILED when nothing was sent (not configured, an empty auth_token).
    [[nodiscard]] uint32_t CallMethod(const CStringMap& params, wxString& reply);
    // The text between the first "<name>" and the first "</name>" of the raw text; empty when
    // either is missing.
    [[nodiscard]] static wxString ExtractFromResponse(const wxString& reply, const wxString& element);
    // The reply's "rsp" element when the call succeeded and the service accepted it; an empty
    // node otherwise, the failure told (but for a lost connection and a text that is not XML).
    // GetErrorCode then gives the service's error code of a "fail" reply.
    [[nodiscard]] CXMLNode CheckMethodResult(uint32_t result, const wxString& method, const wxString& reply);
    // The "code" of the last "fail" reply CheckMethodResult read; empty for any other.
    [[nodiscard]] const wxString& GetErrorCode() const { return m_ErrorCode; }
    // Tells the user (or, with errors suppressed, the log) of a failure of this calendar.
    void ShowError(const wxString& title, int curlResult, long status);

    // ---- Tasks (RTMAPITasks.cpp; the sync thread) ----------------------------------------------
    // The id of the list of that name (any letter case). A list that is not among the
    // service's, and a refused or unreadable reply, are failures: the user is told the names
    // there are.
    [[nodiscard]] uint32_t ReadListId(const wxString& token, const wxString& name, wxString& id);
    // The list every read is limited to and every new task goes to; empty: all lists, and the
    // service's default list.
    void SetListId(const wxString& id) { m_strListId = id; }
    [[nodiscard]] const wxString& GetListId() const { return m_strListId; }
    // Reads the tasks (the changes since the last read, else every incomplete one), merges them
    // with the offline copy (when there is one) and hands them to the store. A refused or
    // unreadable reply is a failure, and nothing of it is merged or handed over.
    [[nodiscard]] uint32_t DownloadTasks(const wxString& token, COffline* pOffline, const icaltimetype& lastRead);
    // A new task is added (also one moving here from another list, whose old copy is then
    // deleted), an existing one gets its new name and the calls of the fields that changed
    // (a cleared due date or description is cleared there). The service's copy then takes the
    // place of the sent one. 0 only when every call was accepted. A task this client added
    // whose later calls did not all go is not added again: its next upload and its deletion
    // take the ids the service gave it.
    [[nodiscard]] uint32_t UploadTask(const wxString& token, icalcomponent* component, COffline* pOffline);
    // Deletes the task at the service; one that was never there is left alone (0).
    [[nodiscard]] uint32_t DeleteTask(const wxString& token, icalcomponent* component);
    // The file that keeps, from one start to the next, what an unfinished upload of a new task
    // needs: the ids the service gave a task this client added whose later calls did not all
    // go, and the marks (CUnansweredMark) of additions whose reply did not name the task made
    // (it was lost, or held no ids). Read now; written, by a temporary file renamed over it,
    // whenever they change; removed once nothing is unfinished. Empty: kept in memory only.
    // A task an addition may have made is looked for among the service's tasks (made since
    // the addition went, of the name sent, not one this client made otherwise) before it is
    // added again or deleted.
    void SetStateFile(const wxString& path);

    // ---- Authorisation (GUI thread) ------------------------------------------------------------
    // True when the source may go on: a stored token the service did not refuse, or a new one.
    [[nodiscard]] bool CheckAuthentication();
    // The address of the authorisation page for the frob, signed.
    [[nodiscard]] wxString AuthorisationUrl(const wxString& frob) const;

    // The service's result for its unavailable page.
    static constexpr uint32_t c_ServiceUnavailable = 7;
    // The service's error code for an auth token it does not know.
    static constexpr const char* c_InvalidToken = "98";
    // The service's error code for task ids it has no task of (never made, or deleted).
    static constexpr const char* c_TaskNotFound = "340";
    static constexpr const char* c_UserAgent = "Toskavelin-RTMPlugin/1.0";
    static constexpr const char* c_DeploymentGroup = "Remember The Milk";
    static constexpr const char* c_NotConfigured =
        "Remember The Milk is not configured for this installation: no API key or shared secret was found in the "
        "deployment file.";
    // The least time between two calls of the process.
    static constexpr int64_t c_PaceMillis = 1000;
    // How long a call waits for one of another thread to end, at most (real time).
    static constexpr int64_t c_InFlightLimitMillis = 120000;

    // "https://" and the host of the REST interface and of the web pages.
    [[nodiscard]] static wxString ApiBase();
    [[nodiscard]] static wxString WebBase();

private:
    void InitGeneralSettings(CURL* curl);
    // Waits for this call's turn; false when asked to quit meanwhile. EndTurn after the call.
    bool Pace();
    void EndTurn();
    // The transfer of a call and its one retry without the proxy.
    [[nodiscard]] uint32_t Attempt(const wxString& url, wxString& reply);
    // The settings group of the source type, and reading and writing its two values there.
    [[nodiscard]] wxString ReadAuthValue(const wxString& key) const;
    void WriteAuthValues(const wxString& frob, const wxString& token);
    // A call of the authorisation: its reply, and the tray status 1 when there is no connection.
    [[nodiscard]] uint32_t AuthCall(const wxString& method, const wxString& name, const wxString& value,
                                    wxString& reply);
    void Log(int level, const wxString& text) const;
    // A call and its reply read: the reply's "rsp" element, or an empty node with result set
    // to the failure (never 0).
    [[nodiscard]] CXMLNode Call(const CStringMap& params, uint32_t& result, wxString& reply);
    // A new timeline for the write calls of one task; empty (told) when there is none.
    [[nodiscard]] wxString NewTimeline(const wxString& token, uint32_t& result);
    // The first task series of the reply's lists, converted (owned by the caller), or null.
    [[nodiscard]] icalcomponent* SeriesOf(const CXMLNode& rsp);

    bool m_TryWithoutProxy;
    RTMSettings* m_Settings;        // not owned
    CPluginHandler* m_Handler;      // not owned; may be null
    const std::atomic<bool>* m_Stop;
    wxString m_ApiKey, m_Secret;    // the deployment's
    std::string m_ProxyBuffer, m_ProxyAuthBuffer, m_CookieBuffer, m_UrlBuffer;   // handed to libcurl
    char m_ErrorBuffer[CURL_ERROR_SIZE];
    wxString m_ErrorCode;
    wxString m_strListId;
    // The tasks this client added whose upload did not finish, by the UID they were sent with.
    struct CAddedIds
    {
        wxString list, series, task;
    };
    std::map<wxString, CAddedIds> m_Added;
    // The marks of the additions that may have made a task the service did not name, by UID.
    std::map<wxString, wxString> m_Unanswered;
    // The tasks ("<list id>:<series id>") this client added in this run.
    std::set<wxString> m_MadeHere;
    wxString m_StateFile;
    // Writes m_Added and m_Unanswered to the state file (removed when both are empty).
    void SaveState();
    // The addition that went for the task at sentAt (CClock) with that name may have made it.
    void MarkUnanswered(const wxString& uid, int64_t sentAt, const wxString& name);
    // For a task whose addition is marked: the one the service made of it, listed since then,
    // becomes the task's in m_Added (the mark goes). 0 also when none is listed or the service
    // gave an answer that waiting will not change; a lost connection's result, so it waits.
    [[nodiscard]] uint32_t FindUnanswered(const wxString& token, const wxString& uid);
    wxMemoryBuffer m_LastHeaders;
    CURL* m_Curl;                   // reused for every call

    static std::mutex c_LastCallGuard;   // guards the three below; the mutex of c_TurnCondition
    static std::condition_variable c_TurnCondition;   // a call ended
    static int64_t c_LastMethodCall;     // CClock at the end of the last call; 0 before the first
    static int64_t c_LastStart;          // CClock at the start of the last call
    static int c_InFlight;               // calls between their turn and their end
};

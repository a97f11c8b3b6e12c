#pragma once
// CNetworkThread: the sync thread of one shared calendar file (CNetworkHandler). It runs the
// common sync loop (CThreadHelper); every pass is a read-modify-write of the whole file:
// Initialize downloads the file (and merges it with the offline copy), reads hand its items to
// the component store, writes and removals change the downloaded data in memory, and Finalize
// writes a dated backup and uploads the changed data.
//
// No lost updates on a shared file: the download remembers the server's version of the file
// (its ETag, else its Last-Modified; over FTP its size and time), and the upload only replaces
// that version: If-Match (or If-None-Match: * for a file that does not exist yet) on a PUT, a
// tagged If header (or Overwrite: F) on the MOVE of a safe upload, and over FTP the server's
// file is renamed aside under this client's own name (a rename succeeds for one client only)
// and its text compared with the downloaded one before the new text takes its name. When the
// file changed meanwhile (412, or another text), the file is downloaded again, the pass's
// writes and removals are applied to it once more and the upload is repeated (a few rounds,
// with a random pause between them). Apache hands out a weak ETag for a file changed less than
// a second ago, which If-Match never matches; such a version is downloaded again once it has
// settled.
//
// Temporary names on the server carry a random tag of this thread ("<file>.<tag>.tmp"), so
// clients sharing the file never write or move each other's temporary files. Over FTP the new
// text first goes to the temporary name; only after that transfer succeeded is the old file
// taken aside, the new one put into place and the old one kept as "<file>.bak", so a failed
// upload leaves the server's file as it was. A download that finds the file missing for a
// moment (another client has it aside) tries again for up to a second.
//
// A download holds at most the size limit (NetworkSettings::maxDownloadBytes) in memory: a
// larger reply stops the transfer, is reported, and leaves the calendar and its offline copy
// as they were.
//
// Redirects: only http and https are followed, an https URL only to https, and credentials go
// only to the scheme, host and port of the calendar's URL. A URL shown to the user, written to
// the log or sent in a header never carries a user name or password.
//
// Threads: everything runs on the sync thread, except the constructor and destructor (GUI
// thread) and the static helpers.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <curl/curl.h>
#include <wx/buffer.h>
#include <wx/thread.h>

#include "Plugins/Common/Offline.h"
#include "Plugins/Common/ThreadHelper.h"

class CNetworkHandler;
class CPluginHandler;
struct NetworkSettings;

class CNetworkThread : public wxThread, public CThreadHelper
{
public:
    // Takes the settings copy over; its passwords are decoded and its URL's scheme rewritten.
    CNetworkThread(CNetworkHandler* handler, NetworkSettings* settings);
    ~CNetworkThread() override;

    // ---- One pass (the sync loop calls them; tests call them directly) -------------------
    uint32_t Initialize(COffline* pOffline, bool bPolling) override;
    // Uploads what the pass changed. When the server did not take it (refused, out of reach,
    // stalled, or the transfer stopped for a quit), the pass's changes go back to the front of
    // the queue in their order and SOURCE_RESULT_NO_CONNECTION makes the loop try again later;
    // nothing of a change is lost without an offline copy either.
    uint32_t Finalize() override;
    uint32_t ReadItems(COffline* pOffline, const icaltimetype& icalLastRead, bool bPolling) override;
    // Without a downloaded file (the server away, refusing the download, the file unreadable
    // or gone) the changes wait for a later pass (SOURCE_RESULT_NO_CONNECTION): each editor hears
    // once until a download works that its item is not written yet (the user was shown the
    // download's trouble).
    uint32_t WriteItems(const CIcalComponentArray& components, COffline* pOffline, bool bSilent) override;
    uint32_t RemoveItems(const CIcalComponentArray& components) override;
    uint32_t WriteItems(icalcomponent* pIcalComponent, COffline* pOffline, bool bSilent) override;
    uint32_t RemoveItems(icalcomponent* pIcalComponent) override;

    // Uploads the data (safe forms above); true when the server took it (libcurl's result 0 and
    // a 2xx reply for every request). Every item of the pass is then reported written;
    // otherwise its editor hears once per change that it is not written (a retry of the same
    // change tells nothing more, nor does a transfer stopped for a quit).
    bool UploadData(icalcomponent* pRootComponent);
    // Writes the dated backup of the data and prunes the older ones; nothing for null data.
    void BackupComponent(icalcomponent* pComponent);
    // Gives the VCALENDAR the property X-WR-CALNAME with the calendar's name.
    void UpdateXCalName(icalcomponent* pIcalComponent);
    // *a - *b: sorts ascending.
    static int SortInts2(int* a, int* b);

    PROTOCOL_TYPE GetProtocolType() const { return m_ProtocolType; }
    // The URL the thread uses (scheme rewritten).
    wxString GetUrl() const;
    // The data of the running pass (owned by the thread), or null.
    icalcomponent* GetData() const { return m_OnlineRootComponent; }

    // ---- Helpers (any thread) -------------------------------------------------------------
    // The protocol of a URL by its scheme, and the URL with webcal(s)/webdav(s) rewritten to
    // http(s).
    static PROTOCOL_TYPE ProtocolOf(const wxString& url, wxString& rewritten);
    // The URL without a user name and password in its authority.
    static wxString HideCredentials(const wxString& url);
    // The URL as logs and messages show it: without a user name and password, and with every
    // key or token of its query cut out.
    static wxString Shown(const wxString& url);
    // The target of a redirect resolved against the URL it came from (RFC 3986); empty when it
    // cannot be resolved.
    static wxString ResolveUrl(const wxString& base, const wxString& target);
    // Whether a redirect from one URL to the other may be followed: http or https only, never
    // from https to http.
    static bool IsRedirectAllowed(const wxString& from, const wxString& to);
    // Whether both URLs have the same scheme, host and port.
    static bool SameOrigin(const wxString& a, const wxString& b);
    // The value of a header in the last reply of the header text; empty when there is none.
    static wxString GetHeader(const wxString& headers, const wxString& name);
    // The serialised text of the data: a VCALENDAR's text, or each VCALENDAR child of a root
    // followed by "\r\n". Sets X-WR-CALNAME on each.
    std::string BuildText(icalcomponent* pRootComponent);
    // The file name of today's backup (local date from the program's clock).
    wxString GetBackupFileName() const;
    // Merges what a source read of its whole calendar (by full id; only read) into the offline
    // copy and saves it: the merge's uploads are queued as one silent write, what it dropped
    // goes to the store as deleted by the source, and lastSync (seconds since 1970) becomes now
    // and is written as the calendar's "LastSync".
    static void MergeWithOffline(CPluginHandler* pHandler, COffline* pOffline, const CIcalComponentMap& online,
                                 int64_t& lastSync);

protected:
    ExitCode Entry() override;

private:
    // What the last download learnt of the server's file.
    struct CServerVersion
    {
        bool exists = false;
        wxString etag;            // as sent, quotes included; "W/" first for a weak one
        wxString lastModified;    // the HTTP date text
        curl_off_t ftpSize = -1;
        curl_off_t ftpTime = -1;  // seconds since 1970, -1 unknown
        int64_t takenAt = 0;      // real milliseconds (monotonic) of the download
    };
    enum eUpload
    {
        UPLOAD_OK,
        UPLOAD_FAILED,
        UPLOAD_CONFLICT,   // the server's file is not the one downloaded
    };
    struct CTransferResult
    {
        CURLcode code = CURLE_OK;
        long reply = 0;
        wxString error;       // the text for the user (libcurl code, else the reply code)
        wxString curlError;   // libcurl's own error text, for the log
    };
    // Owners of libcurl handles.
    struct CCurlFree
    {
        void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
    };
    typedef std::unique_ptr<CURL, CCurlFree> CCurlPtr;
    struct CListFree
    {
        void operator()(curl_slist* list) const { curl_slist_free_all(list); }
    };
    typedef std::unique_ptr<curl_slist, CListFree> CListPtr;

    // The VCALENDARs of the data: the data itself, or its VCALENDAR children.
    static std::vector<icalcomponent*> Calendars(icalcomponent* pRootComponent);
    // Whether parsed text is calendar data (a VCALENDAR, or a root holding one).
    static bool IsCalendarData(icalcomponent* pRootComponent);
    // The child with that full id (letter case ignored), or null.
    static icalcomponent* FindByFullId(icalcomponent* calendar, const wxString& key);
    static bool HasTimeZone(icalcomponent* calendar, const char* tzid);
    static int64_t SteadyMillis();
    // One change of the pass, kept to be applied again after a conflict.
    struct CChange
    {
        bool write;
        icalcomponent* component;   // owned copy
        bool silent = false;        // a write the user is not told of a failure of
    };
    // The change as it would be told: what it does and the item's text.
    static std::string TextOf(const CChange& change);

    uint32_t DownloadData(icalcomponent** ppRootComponent, COffline* pOffline, bool bPolling);
    CURLcode HandleRedirect(CURL* pCurl, wxString& strUrl, wxMemoryBuffer& buffer, wxMemoryBuffer& hdrBuffer);
    // False when the reply says it is compressed and cannot be inflated.
    bool UncompressResult(wxMemoryBuffer& resultBuffer, const wxMemoryBuffer& headerBuffer);
    void MergeWithOffline(icalcomponent* pRootComponent, COffline* pOffline);
    void ReadComponents(icalcomponent* pRootComponent);
    void WriteComponent(icalcomponent*& pRootComponent, icalcomponent* pIcalComponent);
    void RemoveComponent(icalcomponent* pRootComponent, icalcomponent* pIcalComponent);
    icalcomponent* CreateCalendar() const;
    void InitGeneralSettings(CURL* pCurl);
    // A fresh easy handle with the shared settings on the URL; null when none can be made.
    CURL* NewRequest(const wxString& url);
    CTransferResult Perform(CURL* pCurl);
    bool LockData(bool bUnlock, wxString& strLockToken);

    eUpload SendData(icalcomponent* pRootComponent, CTransferResult& result);
    eUpload SendHttp(const std::string& text, CTransferResult& result);
    eUpload SendFtp(const std::string& text, CTransferResult& result);
    // Reads the server's file again after a conflict (waiting for a weak ETag to settle) and
    // applies the pass's changes to it; false when that failed.
    bool Refresh();
    // One report per item of the pass; "not written" only for a change not told so before.
    void ReportWritten(bool success);
    // The pass's changes, owned by the queue again, at its front in their order.
    void KeepChanges();
    // Tells the user of the trouble (kind: a bit of eCalendarProblem) with the detail in the
    // thread's message form; the application shows each kind once until it is over.
    void ShowProblem(int kind, const wxString& detail);
    // The kind of trouble a failed transfer is: an unreachable server, a refused sign-in, else
    // the caller's kind.
    static int ProblemOf(const CTransferResult& result, int otherwise);
    void FreeChanges();
    // Tells the editor of the item once until a download works that it is not written yet.
    void TellUnread(const wxString& uid);
    // What the array forms do without a downloaded file.
    uint32_t WaitForDownload(const CIcalComponentArray& components, bool bSilent);
    // Sleeps in real time, stopping early on a quit request; false when asked to quit.
    bool Pause(int64_t ms);

    icalcomponent* m_OnlineRootComponent = nullptr;   // owned; the data of this pass
    CNetworkHandler* m_Handler;                       // not owned
    NetworkSettings* m_Settings;                      // owned
    PROTOCOL_TYPE m_ProtocolType = PROTOCOL_UNKNOWN;
    bool m_DataLocked = false;
    bool m_DataDownloadedOK = false;
    bool m_MustWriteOnline = false;
    // This thread has seen the file on the server: a later "not found" is not a new file.
    bool m_HadFile = false;
    wxString m_Token;
    // Random, made once per thread: the temporary names of this client's uploads on the server.
    wxString m_UploadTag;
    wxArrayString m_PendingComponents;   // UIDs written or removed in this pass
    std::vector<CChange> m_Changes;      // the pass's changes in order
    // The changes whose editors heard they are not written, by UID: the text of the change
    // then (TextOf). Until the upload goes through, a retry of it tells nothing more.
    std::map<wxString, std::string> m_ToldNotWritten;
    // The UIDs whose editors heard that their change waits for a download that works.
    std::set<wxString> m_ToldUnread;
    COffline* m_Offline = nullptr;       // the pass's offline copy, not owned
    CServerVersion m_Version;            // of this pass's download
    std::string m_Body;                  // the text of this pass's download
    wxMemoryBuffer m_ErrorBuffer;        // libcurl's error text
};

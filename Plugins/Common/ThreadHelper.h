#pragma once
// CThreadHelper: the common part of every calendar source's sync thread. A source's thread class
// derives from wxThread (joinable) and from this class; its Entry only returns
// HandleOperations(handler, poll minutes, retry-without-proxy setting). The source supplies the
// operations of one pass (Initialize, ReadItems, WriteItems, RemoveItems, Finalize); this class
// runs the loop that waits, polls, works off the handler's online queue in passes, keeps the
// offline copy in step with the offline queue, retries when there is no connection, corrects the
// last-read time by the server's clock, reports the tray status and ends on request.
//
// How the loop waits: every wait is measured on CClock and sleeps on a condition variable that
// QuitThread and Wake() signal, so a quit request ends any wait at once and tests drive the loop
// by moving the program's clock and calling Wake().
//
// How a thread stops: QuitThread sets the quit flag and wakes the loop; every transfer set up by
// ConfigureTransfer aborts from its progress callback once the flag is set, and has connect and
// stall time-outs besides. QuitThread waits for the loop's end signal and never kills a thread
// that is inside a pass or holds one of the loop's locks. Every transfer stops within about two
// seconds of the request: the changes queued just before it get one second to be sent.
//
// Threads: HandleOperations and the pass operations run on the sync thread; QuitThread on the GUI
// thread. The passes of different calendars run side by side (each transfer has its own
// handle), so a slow or stalled server holds up only its own calendar. c_AccessCriticalSection
// is held only while a network source opens its offline copy. Lock order: that lock, offline
// copy's lock, a handler's queue lock, the logger's lock.
//
// The transfer helpers below (libcurl callbacks, trace scrubbing, server clock, error texts) keep
// no state and may be called on any thread.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <curl/curl.h>
#include <libical/ical.h>
#include <wx/buffer.h>
#include <wx/filename.h>
#include <wx/thread.h>

#include "Application/Model/CalendarHandler.h"
#include "Plugins/Common/Offline.h"

class COffline;
class CPluginHandler;
struct AsyncOperation;

// The result codes of a source's operations.
enum eSourceResult : uint32_t
{
    SOURCE_RESULT_OK = 0,
    SOURCE_RESULT_FAILED = 0x80000001,          // the operation is discarded
    SOURCE_RESULT_NO_CONNECTION = 0x80000002,   // queued again; the pass ends and is retried
    SOURCE_RESULT_BAD_REPLY = 0x80000003,       // the reply made no sense, or a token is missing
    SOURCE_RESULT_AUTH_REFUSED = 0x80000004,    // the sign-in failed: queued again, nothing more is sent
                                                // in the pass, tried again in a minute
};

// Which table of status texts GetErrorText uses.
enum PROTOCOL_TYPE
{
    PROTOCOL_UNKNOWN = 0,
    PROTOCOL_HTTP = 1,
    PROTOCOL_WEBDAV = 2,
    PROTOCOL_FTP = 3,
};

// MemSeek's user data: the buffer MemRead consumes and an untouched copy of the whole body.
typedef std::pair<wxMemoryBuffer*, const wxMemoryBuffer*> CMemSeekBuffers;

class CThreadHelper
{
public:
    CThreadHelper();
    virtual ~CThreadHelper();
    CThreadHelper(const CThreadHelper&) = delete;
    CThreadHelper& operator=(const CThreadHelper&) = delete;

    // ---- The operations of one pass, supplied by the source -------------------------------
    // Once at the start of each pass; pOffline is the offline copy or null. bPolling: the pass
    // was started by the poll interval. SOURCE_RESULT_NO_CONNECTION or
    // SOURCE_RESULT_AUTH_REFUSED leave every operation queued for the next try.
    virtual uint32_t Initialize(COffline* pOffline, bool bPolling) = 0;
    // Once at the end of each pass whose Initialize did not find the connection missing or the
    // sign-in refused. SOURCE_RESULT_NO_CONNECTION: the source put the pass's changes back on
    // the queue (they were sent only now, and did not go through); the loop tries again as
    // after a lost connection.
    virtual uint32_t Finalize() = 0;
    virtual uint32_t ReadItems(COffline* pOffline, const icaltimetype& icalLastRead, bool bPolling) = 0;
    // Writes each component with the one-component form, stopping at the first failure; what
    // it did not try stays queued for the next pass (LeaveUnfinished).
    virtual uint32_t WriteItems(const CIcalComponentArray& components, COffline* pOffline, bool bSilent);
    // Removes each component with the one-component form, in the same way.
    virtual uint32_t RemoveItems(const CIcalComponentArray& components);
    virtual uint32_t WriteItems(icalcomponent* pIcalComponent, COffline* pOffline, bool bSilent) = 0;
    virtual uint32_t RemoveItems(icalcomponent* pIcalComponent) = 0;

    // ---- The loop and the quit protocol ---------------------------------------------------
    // The whole life of the sync thread; returns the thread's exit code (null). pollFrequency
    // in minutes (0 or less: no polling); bRetryProxy allows retrying without the proxy.
    wxThread::ExitCode HandleOperations(CPluginHandler* pHandler, int pollFrequency, bool bRetryProxy);
    // GUI thread: asks the loop to end and returns when the thread has ended (it is joined, so
    // the caller only deletes it). pThread must be the joinable thread running this helper.
    // A thread that does not end within 6 s is killed only while it is outside every pass and
    // lock; one inside a transfer is waited for (its transfer aborts on the quit flag). The
    // writes and removals queued before the request are carried out first (their transfers
    // abort once c_FinishMillis have passed).
    void QuitThread(wxThread* pThread);
    bool ShouldQuit() const { return m_ShouldQuit.load(); }
    // Makes the loop look at the clock again now (the clock was moved, or work was queued).
    void Wake();
    // Any thread: this helper's transfers abort now (from their progress callback) and its
    // waits end, without waiting for anything. For a helper that is never run as a thread (a
    // settings action's) that must stop early.
    void StopTransfers();
    // Work was queued that should not wait for the loop's next pass (a read asked for by the
    // user or the file monitor): the wait between passes ends now. Any thread.
    void WakeForWork();
    // How often the loop has gone to sleep; a test that moves the clock waits for it to grow.
    uint64_t GetSleepCount() const { return m_Sleeps.load(); }
    // True once QuitThread had to kill the thread.
    bool WasKilled() const { return m_Killed.load(); }

    // Merges what a read gave (online, only read; deleted: what the server reported gone, only
    // read) into the offline copy and saves it: the merge's uploads are queued as one silent
    // write, what it dropped goes to the store as deleted by the source, and lastSync (seconds
    // since 1970) becomes now and is written as the calendar's "LastSync". With
    // bDontRemoveMissing nothing missing from online is dropped, and a change whose write is
    // still queued stays over the server's version.
    static void MergeWithOffline(CPluginHandler* pHandler, COffline* pOffline, const CIcalComponentMap& online,
                                 const CIcalComponentArray& deleted, bool bDontRemoveMissing, int64_t& lastSync);
    // Applies the handler's offline queue to the offline copy and saves the copy; stops taking
    // operations once the thread is asked to quit (the loop applies the rest as it ends).
    void FlushOfflineQueue(CPluginHandler* pHandler, COffline* pOffline);
    // From the source thread's constructor: where the offline copy lives and whether it is
    // kept; a copy that is not kept is deleted now.
    void InitOfflineFile(const wxString& path, const wxString& strFile, bool keepOfflineFile);
    const wxFileName& GetOfflineFile() const { return m_OfflineFile; }
    // A file of the calendar's own beside where its offline copy is (kept or not): the copy's
    // name with "-<kind>" in place of "-Offline", and the extension; not IsOk() without one.
    wxFileName SideFile(const wxString& kind, const wxString& extension) const;
    // The offline-copy file for a folder and a base name: the nine characters \ / : * ? " < > |
    // become "_", the rest is percent-encoded like a URI path (a space stays a space), and
    // ".ics" is appended (kept when the name already ends with ".ics"), so names that differ
    // after their last dot keep apart.
    static wxFileName CreateOfflineFilePath(const wxString& path, const wxString& strFile);

    // ---- Transfer helpers -----------------------------------------------------------------
    // The one set-up of every easy handle: no signals, connect and stall time-outs, a progress
    // callback that aborts once the thread is asked to quit, HTTP(S) and FTP(S) only (HTTP(S)
    // only for redirects), at most c_MaxRedirects redirects, credentials only for the first
    // host, certificate and host-name checks on, and the scrubbed trace while the log has its
    // debug bit. The handler (or null) names the calendar in the trace.
    void ConfigureTransfer(CURL* pCurl, CPluginHandler* pHandler);
    // The same set-up for a transfer outside a source's sync thread (the download thread): the
    // progress callback aborts once *pQuit is set (null: never).
    static void ConfigureTransfer(CURL* pCurl, const std::atomic<bool>* pQuit, CPluginHandler* pHandler);
    // What every transfer of this helper aborts on, for one set up by the static form.
    const std::atomic<bool>* GetStopFlag() const { return &m_StopTransfers; }
    // Whether this attempt goes through the configured proxy (retries alternate when allowed).
    bool UseProxy() const { return !(m_TryWithoutProxy && m_RetryProxyless); }

    // A calendar's own part of a transfer's set-up.
    struct CAccount
    {
        wxString username;        // empty: no credentials
        wxString password;        // in clear
        int authType = 0;         // 0 Basic, 1 Digest, 2 GSS-Negotiate, 3 NTLM
        bool cookies = true;      // the shared cookie file
        wxString proxy;           // empty: none
        wxString proxyUser;       // URL-encoded
        wxString proxyPassword;   // in clear
        int proxyType = 0;        // eProxyType
    };
    // The cookie file "cookies.txt" of the settings folder (read and written), the credentials
    // with the account's scheme (the name and password as two options, so a ":" in the name
    // cannot split them wrongly), and the proxy with Basic proxy credentials unless this
    // attempt goes without it. The texts handed to libcurl live in this helper until the next
    // call.
    void ConfigureAccount(CURL* pCurl, const CAccount& account);
    // The account of a source's settings record (the fields every network source's record
    // has under the same names; its passwords already in clear).
    template <typename Settings> static CAccount AccountOf(const Settings& s)
    {
        CAccount account;
        account.username = s.username;
        account.password = s.password;
        account.authType = static_cast<int>(s.authType);
        account.cookies = !s.disableCookies;
        account.proxy = s.proxy;
        account.proxyUser = s.proxy_username;
        account.proxyPassword = s.proxy_password;
        account.proxyType = static_cast<int>(s.proxy_type);
        return account;
    }

    // libcurl callbacks. MemWrite: write and header callback over a wxMemoryBuffer (or null).
    static size_t MemWrite(void* ptr, size_t size, size_t nmemb, void* data);
    // Read callback: hands out the front of the wxMemoryBuffer and removes it; 0 at the end.
    static size_t MemRead(void* ptr, size_t size, size_t nmemb, void* data);
    // Seek callback over CMemSeekBuffers; only origin 0 (SEEK_SET) is supported (2 otherwise);
    // an offset outside the body fails (1) and changes nothing.
    static int MemSeek(void* ptr, curl_off_t offset, int origin);
    // Trace callback: logs one piece at verbose level with every secret cut out.
    static int DebugWrite(CURL* pCurl, curl_infotype info, char* szText, size_t size, void* pData);
    // The trace piece as DebugWrite logs it (prefix, decoding, trimming and scrubbing).
    static wxString FormatTrace(curl_infotype info, const char* szText, size_t size);
    // Cuts every secret out of a trace text: "Passwd=" up to "&", the rest of every
    // "Authorization:" and "Cookie:" line (any case; Proxy-Authorization and Set-Cookie too), an
    // FTP "PASS" argument, the password of a URL's "user:password@", and the values of the
    // token, code, key and password fields of URLs, forms, JSON and XML bodies.
    static wxString ScrubSecrets(const wxString& text);
    // libcurl's own text of a failed transfer (its error buffer, which may name a host or an
    // address a server sent) as a log shows it: read byte by byte, every secret cut out; empty
    // for a null or empty buffer.
    static wxString CurlErrorText(const char* szBuffer);
    // For every occurrence of strFrom: keeps the text up to its end, then "<REMOVED FROM LOG>"
    // and the rest from the next strTo on; without a strTo the rest is dropped.
    static wxString RemoveFromString(const wxString& strText, const wxString& strFrom, const wxString& strTo,
                                     bool bIgnoreCase = false);

    // The server's clock from the RFC 1123 Date header of the reply headers, as UTC; the null
    // time when there is none. Appends one zero byte to the buffer.
    static icaltimetype GetServerTime(wxMemoryBuffer& headerBuffer);
    // The text for a failed transfer: the libcurl code's text, else the protocol status text.
    static wxString GetErrorText(int iCurlError, long iErrorCode, PROTOCOL_TYPE ProtocolType);
    // The same text, the caller's own copy.
    static wxString GetError(int iCurlError, long iErrorCode, PROTOCOL_TYPE ProtocolType);

    static const long c_ConnectTimeoutSecs = 30;
    static const long c_StallSeconds = 60;   // less than one byte a second for this long
    static const long c_MaxRedirects = 5;
    // How long QuitThread lets the changes queued before the quit be sent.
    static const long c_FinishMillis = 1000;

    // Held while a network source opens its offline copy; never during a transfer.
    static wxCriticalSection c_AccessCriticalSection;

protected:
    // Waits until CClock has moved on by ms or the thread is asked to quit; a Wake() makes it
    // look at the clock again. With bUntilWork a WakeForWork() ends the wait early. False when
    // asked to quit.
    bool WaitMillis(int64_t ms, bool bUntilWork = false);
    // A queued change, as it is kept for later (the offline copy is about to take it, or it goes
    // into the file of changes not sent before the quit), may be changed in place first: a source
    // whose items name themselves and others by the UIDs the server gave them names them so.
    // Nothing by default.
    virtual void BeforeOfflineWrite(icalcomponent* pIcalComponent);
    // Tells the editors whether the write or removal of the item (its UID) went through, but
    // not for a refused sign-in (the pass signs in again and tries once more) unless
    // bSignedInAgain says that was done already: then the change waits as it waits for a
    // connection. Without a connection the loop keeps the change and tries it again until the
    // server answers: the item is told "not written" at its first try of the outage only
    // (ThreadHelperUnsent.cpp).
    void ReportWritten(const wxString& calendar, uint32_t result, const wxString& uid, bool bSignedInAgain = false);
    // Tells the editor of a change that a refused sign-in left untried that it is not written
    // yet; a source that tells each change once in an outage keeps count here.
    virtual void TellNotWrittenYet(const wxString& calendar, const wxString& uid);
    // For an array form that stops before the end of its array: the components it did not
    // finish with. stopped: the one it stopped at when that one is to be tried again (a lost
    // connection), else null; untried: those it never tried. Only these stay queued, ahead of
    // the changes queued later, and the editors of the untried ones hear that they are not
    // written yet (unless the connection is gone: they are told when they go; after a refused
    // sign-in only with bSignInRefused, and once in the outage: not when the loop tries the
    // change it put back again). An array form that does not call it has its whole operation
    // kept or dropped by its result.
    void LeaveUnfinished(icalcomponent* stopped, const CIcalComponentArray& untried, bool bSignInRefused = false);

    bool m_TryWithoutProxy = false;        // flipped after every lost connection
    bool m_RetryProxyless = false;         // the running loop's bRetryProxy
    bool m_KeepOfflineFile = false;
    bool m_RemoveCompletedTasks = false;   // passed to every save of the offline copy
    // False for sources that touch no network (the local file source, also for CSV files):
    // they never take c_AccessCriticalSection, and they neither wait for the start-up delay
    // nor for the loop's first tick.
    bool m_UsesTransferLock = true;
    icaltimetype m_ServerTime;             // the server's clock at the last reply
    // The array forms here tell the editors of what a refused sign-in left untried
    // (LeaveUnfinished); cleared by a source whose own array forms tell them.
    bool m_TellUntriedOfRefusal = true;
    // Set by a ReadItems that succeeded without reading the whole calendar: the loop then
    // keeps the last-read time, so the next read asks again for what this one left out.
    bool m_KeepLastReadTime = false;

private:
    static int ProgressCallback(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    void RetryStep(CPluginHandler* pHandler, int64_t& nextPoll, bool& retry);
    // After a failed sign-in: the next try in a minute, with the same proxy setting.
    static void RetryAfterRefusal(int64_t& nextPoll, bool& retry);
    // bStopOnQuit false: the final application as the loop ends, writes and removals only.
    void ApplyOfflineQueue(CPluginHandler* pHandler, COffline* pOffline, bool bStopOnQuit);
    icaltimetype CorrectByServerTime(CPluginHandler* pHandler, icaltimetype taken);

    // Counts the loop's stays inside a pass, a flush or a lock; QuitThread never kills while
    // it is above zero.
    class CBusy
    {
    public:
        explicit CBusy(std::atomic<int>& count) : m_Count(count) { ++m_Count; }
        ~CBusy() { --m_Count; }
        CBusy(const CBusy&) = delete;
        CBusy& operator=(const CBusy&) = delete;
    private:
        std::atomic<int>& m_Count;
    };

    // After an operation that did not succeed: what of it stays queued, or null (the rest is
    // freed with it). bAgain: the result keeps an operation for the next try as it is, unless
    // its array form left only part of it unfinished.
    AsyncOperation* Unfinished(CPluginHandler* pHandler, AsyncOperation* operation, bool bAgain);
    // The one-component forms over the array, stopping at the first failure.
    template <typename Each> uint32_t EachUntilFailure(const CIcalComponentArray& components, Each each);

    // After the loop: carries out the writes and removals still queued, in one pass; after a
    // lost connection or a refused sign-in the rest is not tried but kept for the next start.
    void FinishQueuedChanges(CPluginHandler* pHandler, COffline* pOffline);
    // The components of a silent write (the merge's uploads) that the offline copy still holds
    // as the merge found them (not owned). One that an operation queued before has sent or
    // removed meanwhile, or that the user changed again (a write of it is queued), is left out,
    // so no change goes twice. Without a copy, all of them.
    static CIcalComponentArray StillWaiting(CPluginHandler* pHandler, const CIcalComponentArray& components,
                                            COffline* pOffline);

    // A calendar kept without an offline copy would lose the changes that could not reach it
    // before the quit: they wait in a file beside where the copy would be (ThreadHelperUnsent.cpp)
    // and are queued again, ahead of everything else, when the loop next starts.
    wxFileName GetUnsentFile() const;
    void KeepUnsentChanges(CPluginHandler* pHandler, const std::vector<std::unique_ptr<AsyncOperation>>& operations);
    void QueueUnsentChanges(CPluginHandler* pHandler);

    // A calendar with an offline copy keeps there the removals that have not reached the
    // server (COffline::KeepRemoval, as the offline queue is applied); they are queued again,
    // at the front, when the loop starts. One is forgotten once its operation is over (done, or
    // failed for good), unless the end of its pass put the pass's changes back.
    void QueuePendingRemovals(CPluginHandler* pHandler, COffline* pOffline);
    // The offline copy's keys of a removed component: its own full id, and the one it has as
    // the copy keeps it (BeforeOfflineWrite) when that differs.
    std::vector<wxString> RemovalKeys(icalcomponent* pIcalComponent);
    // Before Unfinished: notes the components of a removal the result leaves no longer waiting.
    void NoteRemovalsDone(const AsyncOperation* operation, uint32_t result, COffline* pOffline);
    // After Finalize: the noted removals wait no more, unless bPutBack (the pass's changes
    // were put back); the copy is saved.
    void ForgetRemovalsDone(COffline* pOffline, bool bPutBack);
    std::vector<wxString> m_RemovalsDone;   // keys noted in the running pass

    // The change the loop put back at the front after a lost connection or a refused sign-in,
    // as it was then (the operation and the text of its components), until the loop takes its
    // next operation: taken again unchanged, it is a retry (m_Retrying), whose editors heard at
    // its first try that it is not written yet. One the user changed again meanwhile is new.
    void PutBack(CPluginHandler* pHandler, AsyncOperation* operation);
    void Take(const AsyncOperation* operation);
    static std::string TextOf(const AsyncOperation* operation);
    const AsyncOperation* m_PutBack = nullptr;   // only compared, never followed
    std::string m_PutBackText;
    bool m_Retrying = false;
    // What the running array form left unfinished (LeaveUnfinished); reset before each.
    struct CUnfinished
    {
        std::set<icalcomponent*> kept;   // queued again
        CIcalComponentArray untried;     // of those, the ones told they are not written yet
        bool signInRefused = false;      // told also though the operation is kept as it is
    };
    std::optional<CUnfinished> m_Unfinished;

    std::atomic<bool> m_ShouldQuit{false};   // one-way; set by QuitThread
    // What the progress callback of this helper's transfers looks at: set with the quit flag,
    // cleared while FinishQueuedChanges runs until QuitThread has waited 5 s.
    std::atomic<bool> m_StopTransfers{false};
    std::atomic<bool> m_FinishTimeUp{false}; // set by QuitThread once it waited 5 s
    std::atomic<bool> m_Killed{false};
    std::atomic<int> m_Busy{0};
    std::atomic<uint64_t> m_Sleeps{0};
    std::mutex m_WakeMutex;                  // guards m_WakePending; mutex of m_WakeCondition
    std::condition_variable m_WakeCondition;
    bool m_WakePending = false;
    bool m_WorkPending = false;              // set by WakeForWork, taken by a wait for work
    wxMutex m_QuitMutex;                     // guards m_LoopEnded; mutex of m_QuitCondition
    wxCondition m_QuitCondition;             // broadcast when the loop has ended
    std::atomic<bool> m_LoopEnded{false};    // set under m_QuitMutex; read without it too
    wxFileName m_OfflineFile;
    std::string m_AuthUser, m_AuthPassword, m_ProxyBuffer, m_ProxyAuthBuffer;   // handed to libcurl
};

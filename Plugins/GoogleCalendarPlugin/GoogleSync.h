#pragma once
// CGoogleSync: what the sync threads of both Google sources (CGoogleCalendarThread and
// CGoogleTasksThread) do alike. It owns the frame of a pass: Initialize makes sure of an access
// token and of the calendar or list (each source says when to look it up again), with one
// renewal of a refused token; a read fails while the calendar or list is not known, renews a
// refused token once and reads again, then merges with the offline copy and hands the result
// to the store, or frees what it read; a write or delete of an item of the source's kind goes
// only to a known calendar or list, renewing a refused token once. A pass whose sign-in fails
// sends nothing more: it ends with SOURCE_RESULT_AUTH_REFUSED, and the loop keeps what was
// queued for a later try. The sources supply the lookup, the read of one page, the merge and
// the upload and delete of one item.
//
// Every request goes to Google's REST interface, through the application's proxy (unless the
// loop tries without it) and with the shared cookie file. A transfer that stalls or is cut off
// counts as a lost connection; a 5xx or a rate limit is told to the user once until a request
// succeeds again. Deleting an item Google no longer has is done.
//
// The static helpers handle what Google sent: the raw page kept for the trace, a page token
// put into a query, Google's copy of an item taking the place of the local one, the copies a
// 409 reply holds, and the hand-over of a read to the store.
//
// Threads: the pass runs on the source's sync thread (a listing on the wizard's action thread);
// components go to the store through Toskavelin_AddComponent, which takes them over.

#include <cstdint>
#include <functional>
#include <map>
#include <set>

#include <libical/ical.h>
#include <wx/string.h>
#include <wx/thread.h>

#include "Plugins/Common/JSONValue.h"
#include "Plugins/Common/Offline.h"
#include "Plugins/Common/ThreadHelper.h"
#include "Plugins/GoogleCalendarPlugin/GoogleAccount.h"
#include "Plugins/GoogleCalendarPlugin/GoogleTokenExchange.h"
#include "Plugins/GoogleCalendarPlugin/GoogleTransfer.h"

class CPluginHandler;

// What tells one Google source from the other in the common frame.
struct GoogleSyncKind
{
    const char* plugin;            // the source type's name when the thread has no handler
    const char* authGroup;         // "Google Calendar Auth"
    const char* service;           // the token cache's, "Google Calendar"
    const char* scopePath;         // "/auth/calendar"
    const char* title;             // "Google Calendar Error (%s)!"
    const char* userAgent;         // of REST requests
    const char* tokenUserAgent;    // of the token request
    const char* revokedMessage;    // when Google refuses the grant
    icalcomponent_kind itemKind;   // VEVENT or VTODO
    const char* items;             // "events", in the page limit's warning
    const char* unknownTarget;     // logged when a read finds the calendar or list unknown
    const char* undefinedTarget;   // told when a write finds it unknown
    bool gzip;                     // ask for compressed replies
};

class CGoogleSync : public wxThread, public CThreadHelper
{
public:
    // ---- The frame of a pass ----------------------------------------------------------------
    uint32_t Initialize(COffline* pOffline, bool bPolling) override;
    uint32_t Finalize() override;
    uint32_t ReadItems(COffline* pOffline, const icaltimetype& icalLastRead, bool bPolling) override;
    uint32_t WriteItems(icalcomponent* pIcalComponent, COffline* pOffline, bool bSilent) override;
    uint32_t RemoveItems(icalcomponent* pIcalComponent) override;
    // Each in turn, stopping at the first failure; when a failed sign-in stopped them, the
    // editors of those not tried hear it now, once in the outage.
    uint32_t WriteItems(const CIcalComponentArray& components, COffline* pOffline, bool bSilent) override;
    uint32_t RemoveItems(const CIcalComponentArray& components) override;

    // Source result codes (0, 0x80000001, 0x80000002, 0x80000003) of the token exchange.
    [[nodiscard]] uint32_t Authenticate(bool bPolling);
    bool WasPageLimitReached() const { return m_PageLimitReached; }
    // The most pages one read asks for.
    static constexpr int c_MaxPages = 11;

    // ---- Helpers for what Google sent ---------------------------------------------------------
    // Writes the reply of a page to the file of that name in the folder (by a temporary file
    // renamed over the old one) and logs "File: <path>".
    static void WriteDump(CPluginHandler* handler, const wxString& folder, const wxString& name, const wxString& text);
    // A page token as a query value (Google's tokens need no escaping; anything else cannot
    // change the request).
    [[nodiscard]] static wxString EscapeToken(const wxString& token);
    // Whether a failed request's message is to be shown (errors not suppressed, not a poll's):
    // never for a refused token (it is renewed) or a lost connection (the loop tries again),
    // and for a 5xx or a rate limit only while told is not set (it is set then; a request that succeeds clears
    // it), so the retries and polls of an outage do not repeat it.
    [[nodiscard]] static bool MayTell(uint32_t result, const GoogleTransferReply& reply, bool& told);
    // A delete answered so found the item gone from Google already (404, 410): it is done. Logs
    // so with the item's UID.
    [[nodiscard]] static bool WasGone(CPluginHandler* handler, const GoogleTransferReply& reply, const wxString& uid);
    // The SUMMARY of an item for a failure message, "*Empty*" without one.
    [[nodiscard]] static wxString Summary(icalcomponent* component);
    // Google's copy (received, owned from now on; null: nothing happens) takes the place of the
    // sent item in the offline copy (not waiting for upload) and in the store (with flags). A
    // sent item of another UID (made here, now created at Google) leaves both as deleted by
    // the source, without a delete being sent.
    static void ReplaceLocal(CPluginHandler* handler, icalcomponent* sent, icalcomponent* received, COffline* pOffline,
                             int flags);
    // The items of a 409 reply's text, as the converter makes them (null: skipped), into the
    // offline copy (not waiting for upload) and the store with flags 0x8012.
    static void TakeConflictCopies(CPluginHandler* handler, const wxString& replyText, COffline* pOffline,
                                   const std::function<icalcomponent*(const CJSONValue&)>& convert);
    // Hands a read to the store: every live item with flags 0, then every deleted one with
    // 0x8004; stops once quit says so. The map and the array are emptied; what was not handed
    // over is freed.
    static void HandOver(CPluginHandler* handler, CIcalComponentMap& online, CIcalComponentArray& deleted,
                         const std::function<bool()>& quit, COffline* pOffline = nullptr);

protected:
    // settings: the source's (not owned; never null), its proxy password decoded in place;
    // handler: the log and the calendar's name (not owned; may be null). The offline copy is
    // "<source type>-<calendar>-Offline" in the backup folder.
    CGoogleSync(CPluginHandler* handler, GoogleSourceSettings* settings, const GoogleSyncKind& kind);

    ExitCode Entry() override;

    // ---- What each source supplies ------------------------------------------------------------
    // Whether this pass looks the calendar or list up (again).
    [[nodiscard]] virtual bool NeedsLookup() const = 0;
    // Looks it up; 0 also when no name matched (the user was told).
    [[nodiscard]] virtual uint32_t Lookup(bool bNoErrorOnExpiredSession, bool bPolling) = 0;
    // After a pass's good start: what else a pass needs (the calendar's colours).
    virtual void Prepare() {}
    // Whether the calendar or list is known.
    [[nodiscard]] virtual bool IsKnown() const = 0;
    // Every page of a read into mapOnline (see DownloadPages).
    virtual uint32_t Download(const icaltimetype& icalLastRead, CIcalComponentMap& mapOnline,
                              bool bNoErrorOnExpiredSession, bool bPolling) = 0;
    // One page; strPageToken gets the next page's token (empty after the last page).
    virtual uint32_t DownloadItems(const wxString& query, CIcalComponentMap& mapOnline, bool bNoErrorOnExpiredSession,
                                   wxString& strPageToken, bool bPolling) = 0;
    // Merges a read with the offline copy and hands it to the store; mapOnline is emptied.
    virtual uint32_t UpdateOffline(COffline* pOffline, const icaltimetype& icalLastRead,
                                   CIcalComponentMap& mapOnline) = 0;
    // One item of the source's kind to a known calendar or list.
    virtual uint32_t Upload(icalcomponent* pIcalComponent, COffline* pOffline, bool bNoErrorOnExpiredSession) = 0;
    virtual uint32_t Delete(icalcomponent* pIcalComponent, bool bNoErrorOnExpiredSession) = 0;
    // A reply that succeeded, before the request's own handling (the calendar's access role).
    virtual void OnReply(const GoogleTransferReply&) {}

    // ---- For the sources ----------------------------------------------------------------------
    // The token exchange of a pass; a failure (but for a lost connection) becomes
    // SOURCE_RESULT_AUTH_REFUSED, so the loop sends nothing more and keeps what was queued.
    // The first refusal of an outage is shown, also in a poll's pass, and the editors of the
    // queued changes hear that they are not written yet; the tries after it tell nobody until
    // one succeeds.
    [[nodiscard]] uint32_t SignIn();
    // After a refused sign-in stopped a batch: the editors of the changes it did not try (they
    // stay queued) hear now, once in the outage, that they are not written yet.
    void TellNotSignedIn(const CIcalComponentArray& untried);
    // The pages of a read from the first one's query: at most c_MaxPages, the next named by the
    // last one's token; sets m_PageLimitReached when pages were left unread.
    uint32_t DownloadPages(const wxString& query, CIcalComponentMap& mapOnline, bool bNoErrorOnExpiredSession,
                           bool bPolling);
    // Merges a read (keyed by full id) with the offline copy, when kept (without dropping
    // anything after a delta read or a read cut short), and hands it to the store.
    void MergeAndHandOver(COffline* pOffline, const icaltimetype& icalLastRead, CIcalComponentMap& online,
                          CIcalComponentArray& deleted);
    // A request to the path below the API root with the query after the key, bearing the
    // account's access token as cached now.
    [[nodiscard]] GoogleTransferRequest Request(const wxString& path, const wxString& query,
                                                bool bNoErrorOnExpiredSession) const;
    // One request of this source's, through the proxy and with the shared cookie file.
    uint32_t Perform(const GoogleTransferRequest& request, GoogleTransferReply& reply);
    [[nodiscard]] GoogleTokenRequest TokenRequest();
    [[nodiscard]] wxString CalendarName() const;
    // Shows the failure (title and text) of a request unless errors are suppressed or MayTell
    // says no.
    void TellFailure(uint32_t result, const GoogleTransferReply& reply, const wxString& text);
    // A valid last-read time: the read is a delta read.
    [[nodiscard]] static bool IsReadTime(const icaltimetype& time);

    // ---- New items whose creating request may have reached Google unanswered ------------------
    // Marks the item, whose POST went at sentAt (CClock, ms) and whose reply did not come back,
    // in the change kept and in the offline copy (CUnansweredMark of the text; pOffline may be
    // null): before it goes again, Google is asked whether it made it.
    void MarkUnanswered(icalcomponent* component, COffline* pOffline, int64_t sentAt, const wxString& text);
    // The item's mark: the one given in this run, else the one the change carries; empty when
    // it has none.
    [[nodiscard]] wxString UnansweredMarkOf(icalcomponent* component) const;
    // Google made the item, or its POST is known not to have; the mark of this run goes.
    void ForgetUnanswered(const wxString& uid);
    // A new item marked in this run keeps its mark when it is kept for later.
    void BeforeOfflineWrite(icalcomponent* pIcalComponent) override;
    // The removal of an item made here (component) reached the item Google made of it, whose
    // copy (serverUid) took the local one's place: that copy leaves the offline copy and the store.
    void DropServerCopy(icalcomponent* component, const wxString& serverUid);

    CPluginHandler* m_SyncHandler;
    // The loop's offline copy (null: none kept), as the last pass began with it; for removals,
    // which the loop hands over without it.
    COffline* m_Offline = nullptr;
    GoogleSourceSettings* m_Source;   // the source's settings (owned by the source's thread)
    const GoogleSyncKind& m_Kind;
    CGoogleAccount m_Account;
    bool m_PageLimitReached = false;   // the last read left pages unread
    bool m_ToldUnavailable = false;    // the user heard of a 5xx or rate limit since the last success

private:
    // After a refused token, a sign-in that failed too (result): tells the change's editor,
    // once in an outage.
    void TellNotSignedIn(uint32_t result, icalcomponent* pIcalComponent);
    // Tells the item's editor it is not written yet, unless it heard so in this outage.
    void TellOnce(const wxString& uid);
    // After an array form: the editors of the components it did not try hear of a failed
    // sign-in (result).
    void TellUntried(uint32_t result, const CIcalComponentArray& components);

    std::map<wxString, wxString> m_Unanswered;   // the marks given in this run, by UID
    bool m_SignInRefused = false;        // the last sign-in was refused (the user was told)
    std::set<wxString> m_ToldNotSignedIn;   // the UIDs told "not written" since the last sign-in
    // While CGoogleSync's array form runs: the components it tried (compared only).
    bool m_CountTried = false;
    std::set<icalcomponent*> m_Tried;
};

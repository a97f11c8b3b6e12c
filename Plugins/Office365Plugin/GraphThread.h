#pragma once
// CGraphThread: what the sync threads of both Microsoft sources (COffice365Thread and
// CMicrosoftToDoThread) stand on: the common sync loop (CThreadHelper), the sign-in at the
// identity platform, one request to Microsoft Graph as a frame every operation uses, the
// reading of paged replies, and the listing of the account's calendars or task lists with the
// choice of this source's one, and the keeping in step of the chosen one's items
// (GraphThreadSync.cpp): reads in pages merged with the offline copy, uploads with the
// program's extension, the server's copy after a conflict, and deletes. What the source keeps
// (events or tasks), its paths and its conversion come from the class derived from it. The
// same object, never started, lists the account's calendars or lists for the settings page
// (GetCalendars).
//
// Sign-in: the code grant sends the authorisation code with the proof-key verifier of its
// consent; later the refresh grant. Every value of the token request is form-encoded; the
// client id is the source's or the deployment's and a secret goes only when one is
// configured with that id. Without a client id nothing is sent and the source says that
// Microsoft is not configured. The access token lives only in the token cache, a new refresh
// token also in the account's settings group, in its stored form. A grant Microsoft refuses
// ("invalid_grant") in a read the user started forgets the account's code and tokens, so the
// next sign-in asks the user again; in a poll nothing changes and nothing is shown. A pass
// whose sign-in fails (but for a lost connection) sends nothing more, and what was queued
// waits for a later pass.
//
// Requests: https only (an "http://" address is asked for as "https://"), the bearer token of
// the account, redirects followed with the Authorization header only to the host and port it
// was made for, the common connect and stall time-outs, an end as soon as the thread is asked
// to quit, the application's proxy (unless the loop tries without it) and the shared cookie
// file. A reply is asked for compressed except while the log traces transfers (its bit 0x10);
// then libcurl's trace and error texts are logged, every token, code, verifier, secret and
// cookie shown as "<REMOVED FROM LOG>".
//
// Threads: everything runs on the sync thread (or the settings page's action thread for the
// list), except the constructor and destructor (GUI thread); settings writes and messages
// are queued to the GUI thread. Threads of one account share only the token cache.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <curl/curl.h>
#include <libical/ical.h>
#include <wx/buffer.h>
#include <wx/string.h>
#include <wx/thread.h>

#include "Plugins/Common/JSONValue.h"
#include "Plugins/Common/Offline.h"
#include "Plugins/Common/ThreadHelper.h"
#include "Plugins/Office365Plugin/GraphSettings.h"
#include "Plugins/Office365Plugin/MicrosoftGraph.h"

class CPluginHandler;

// One calendar or task list of the account, as listed.
struct GraphList
{
    wxString name;   // its display name
    wxString id;     // Graph's id, every "#" written "%23": the list's segment of a path
    bool readOnly = false;
};
typedef std::vector<GraphList> CGraphListArray;

// One request to Microsoft Graph.
struct GraphRequest
{
    wxString url;                        // the whole address: CMicrosoftGraph::ApiRoot() and the path
    wxString method = "GET";             // GET, POST, PATCH or DELETE
    std::string body;                    // of POST and PATCH
    std::vector<wxString> headers;       // the operation's own lines, sent after Authorization
    bool noErrorOnExpiredSession = false;   // a 401 is SOURCE_RESULT_AUTH_REFUSED, silently
};

// What came back.
struct GraphReply
{
    int transferCode = 0;      // libcurl's
    long status = 0;           // HTTP; 0 when none came
    wxMemoryBuffer body;       // inflated
    wxString text;             // the body as text
    wxMemoryBuffer headers;    // the reply's header lines
    CJSONValue items;          // of a 2xx reply with a body (CMicrosoftGraph::ExtractJsonResults)
    bool moreAvailable = false;   // of a 2xx reply: it names a next page
    wxString nextLink;         // that page's address when it is at Microsoft Graph
    wxString failure;          // for a failure message: "Server returned result: ..." and StripResult
};

class CGraphThread : public wxThread, public CThreadHelper
{
public:
    // settings: owned from now on (null: none), its proxy password decoded in place; handler:
    // the log and the calendar's name (not owned).
    CGraphThread(const MicrosoftService& service, CPluginHandler* handler, MicrosoftGraphSettings* settings);
    ~CGraphThread() override;

    // ---- One pass ---------------------------------------------------------------------------
    // An access token, then (while it is not known) the chosen calendar or list: a refused
    // token gets one renewal and one repeat; a failed sign-in ends the pass (Authenticate).
    // Keeps the loop's offline copy for the deletes.
    uint32_t Initialize(COffline* pOffline, bool bPolling) override;
    uint32_t Finalize() override;

    // ---- Keeping the chosen calendar or list in step (GraphThreadSync.cpp) ----------------
    // A read: pages of at most 50 up to the settings' event count, a poll one page of the
    // latest changes; a page that fails or holds no list fails the read, which then hands
    // nothing over. Merged with the offline copy (only a whole read the store asked for drops
    // what the service no longer lists) and handed to the store.
    uint32_t ReadItems(COffline* pOffline, const icaltimetype& icalLastRead, bool bPolling) override;
    // An item of the source's kind only (anything else: a failure, nothing sent). A refused
    // token gets one renewal and one repeat.
    uint32_t WriteItems(icalcomponent* pIcalComponent, COffline* pOffline, bool bSilent) override;
    // The same; with the calendar or list not found, a failure its editor is told of.
    uint32_t RemoveItems(icalcomponent* pIcalComponent) override;
    using CThreadHelper::RemoveItems;
    using CThreadHelper::WriteItems;

    // ---- Sign-in ------------------------------------------------------------------------------
    // Source result codes: 0, SOURCE_RESULT_NO_CONNECTION, and for every other failure (a
    // refused grant, an unusable reply, not configured) SOURCE_RESULT_AUTH_REFUSED, so the
    // loop sends nothing more in the pass and keeps what was queued for a try a minute later;
    // a token Graph refused before is forgotten then. bPolling: nothing is shown; after a
    // refusal the user was told of, the next tries show nothing until one succeeds. The editors
    // of the queued changes hear that they are not written yet, each once until a sign-in
    // succeeds.
    [[nodiscard]] uint32_t Authenticate(bool bPolling);

    // ---- Calendars or lists ---------------------------------------------------------------
    // The settings page's listing: signs in when no access token is cached; strError holds the
    // text to show when something failed (then the array is empty).
    [[nodiscard]] CGraphListArray GetCalendars(wxString& strError, bool bNoErrorOnExpiredSession, bool bPolling);
    // One request of the account's list (its first page only). 0 only when at least one came;
    // a failure is shown unless errors are suppressed, it is a poll or there was no connection.
    [[nodiscard]] uint32_t GetCalendars(CGraphListArray& lists, bool bNoErrorOnExpiredSession, bool bPolling);
    // The entries of a list reply; those without an id are dropped.
    [[nodiscard]] CGraphListArray ParseCalendars(const wxMemoryBuffer& resultBuffer) const;
    // Finds this source's calendar or list: the first one when no name is configured, else the
    // one of the configured id, or without an id the one of that name (both in any letter
    // case). Without a match the user is told (also when errors are suppressed) which names
    // the account has, and it stays unknown. 0 also then; the list's failure otherwise.
    [[nodiscard]] uint32_t GetCalendarUrl(bool bNoErrorOnExpiredSession);
    // The chosen calendar or list; its id is empty until GetCalendarUrl found it.
    const GraphList& GetChosen() const { return m_List; }

    // ---- The request frame ----------------------------------------------------------------
    // One request to Graph with the account's access token as cached now. 0 for a 2xx reply
    // whose body is JSON or empty (items then an empty array); SOURCE_RESULT_BAD_REPLY for a
    // 2xx body that is not JSON; SOURCE_RESULT_NO_CONNECTION when no connection could be had
    // (or it was lost), the quit stopped the transfer, a write's transfer stalled or broke off
    // (IsCut) or Graph answered 5xx; SOURCE_RESULT_AUTH_REFUSED for a 401 when asked;
    // SOURCE_RESULT_FAILED otherwise, a stalled read too (reply.failure then holds the text for
    // a message, which the caller shows or not). Logs "Downloading: ", "Uploading: " or
    // "Deleting: " and "Result: ..." through the handler.
    [[nodiscard]] uint32_t Perform(const GraphRequest& request, GraphReply& reply);
    // The pages of a read: the first request, then each page's next link while it is at Graph,
    // handing every page's reply to onPage (which returns false to stop). At most maxPages
    // pages; complete tells whether the last page read named no next one. A page that fails or
    // does not parse fails the read with that page's result.
    [[nodiscard]] uint32_t GetPages(const GraphRequest& first, const std::function<bool(const GraphReply&)>& onPage,
                                    int maxPages, bool& complete);
    // The set-up every transfer of this thread has before its own options.
    void InitGeneralSettings(CURL* pCurl);

    // Shows a failure unless errors are suppressed (always with evenSuppressed); the title is
    // the source's.
    void ReportFailure(const wxString& body, bool evenSuppressed = false) const;
    // The account's access token as cached now (empty: none).
    [[nodiscard]] wxString AccessToken() const;
    [[nodiscard]] wxString CalendarName() const;
    const MicrosoftService& GetService() const { return m_Service; }
    const MicrosoftGraphSettings* GetSettings() const { return m_Settings.get(); }
    // The user agent of Graph requests: the token request's and " (gzip)".
    [[nodiscard]] wxString GraphUserAgent() const;

protected:
    ExitCode Entry() override;
    // Logs through the handler (its calendar's name first) with every secret cut out.
    void Log(int level, const wxString& text) const;

    // ---- What the source keeps, and how (the derived class) -------------------------------
    // Whether the component is of the kind the source keeps (VEVENT, VTODO).
    [[nodiscard]] virtual bool IsItem(icalcomponent* component) const = 0;
    // The Graph path of an item ("/v1.0/..."); empty for one never on the service.
    [[nodiscard]] virtual wxString ItemPath(icalcomponent* component) const = 0;
    // A Graph item as a component (null: none, logged), its times in the settings' zone.
    [[nodiscard]] virtual icalcomponent* ToComponent(const CJSONValue& item) const = 0;
    // The body of an upload, with the extension in "extensions"; isNew: no "id".
    [[nodiscard]] virtual CJSONValue ToBody(icalcomponent* component, bool isNew) const = 0;
    // A read item's own parts (a task's checklist items), each put into the map; the item's
    // component has the UID given.
    virtual void ReadParts(const CJSONValue& item, const wxString& uid, CIcalComponentMap& mapOnline);

    // ---- The sync steps the derived class builds on (GraphThreadSync.cpp) -----------------
    typedef std::function<icalcomponent*(const CJSONValue&)> Converter;
    // A new or changed item with its extension: a changed one's extension first, in a request
    // of its own, then the item without it. An extension request that finds no connection (or
    // is cut) or a refused token holds the item back: the whole change waits, reported so; one
    // Graph refuses fails the change (shown, reported not written, the item not sent).
    [[nodiscard]] virtual uint32_t UploadEvent(icalcomponent* pIcalComponent, COffline* pOffline,
                                               bool bNoErrorOnExpiredSession);
    // POST (isNew) or PATCH of the body; the reply's item, converted (with the extension
    // attached when one is given), takes the place of the sent one. A POST whose 2xx reply holds
    // no item counts as unanswered (SOURCE_RESULT_NO_CONNECTION). A 409 takes the server's copy.
    // One report of the item, under its own UID.
    [[nodiscard]] uint32_t UploadItem(const wxString& strUrl, const std::string& body, icalcomponent* pIcalComponent,
                                      COffline* pOffline, bool isNew, bool bNoErrorOnExpiredSession,
                                      const CJSONValue* extension, const Converter& convert);
    // The DELETE of an item; one never made on the service (no path) is deleted already:
    // logged, and its editor told so. A new item is first looked for (FindUnansweredMade): what
    // an unanswered POST of it made is deleted, not left there while the removal is told done.
    [[nodiscard]] virtual uint32_t DeleteEvent(icalcomponent* pIcalComponent, bool bNoErrorOnExpiredSession);
    // For a new item the service has not named here: when it is marked as one whose POST went
    // unanswered, the item the service made of it, if any, is named by its UID from then on
    // (RememberServiceUid). 0 also when none is (the default: nothing is looked for); a result
    // that makes the removal wait otherwise, reported.
    [[nodiscard]] virtual uint32_t FindUnansweredMade(icalcomponent* pIcalComponent, bool bNoErrorOnExpiredSession);
    // A new item's POST that may have reached Graph without its reply coming back (MayHaveArrived):
    // whether the service made the item is not known, and the change is sent again later. sentAt:
    // CClock's milliseconds just before it went. With a text to know it by (UnansweredText) the
    // change and its offline copy are marked (CUnansweredMark), so the item can be looked for.
    void Unanswered(icalcomponent* pIcalComponent, const std::string& body, int64_t sentAt);
    // What the mark of an unanswered POST of the item (its body as sent) is made of, as the
    // source can make it again of what the service lists; empty (the default): no mark.
    [[nodiscard]] virtual wxString UnansweredText(icalcomponent* pIcalComponent, const std::string& body) const;
    // The item's mark: the one given in this run, else the one the change carries; empty when
    // it has none.
    [[nodiscard]] wxString UnansweredMarkOf(icalcomponent* pIcalComponent) const;
    // The service made the item, or is known not to have: the mark of this run goes.
    void ForgetUnanswered(const wxString& uid);
    // The request may have reached Graph but its reply did not come: cut (IsCut), lost while
    // receiving, stopped by the quit, or a 5xx.
    [[nodiscard]] static bool MayHaveArrived(const GraphReply& reply);
    // The service's UID of an item made here, as the reply of its creation would give it.
    void RememberServiceUid(const wxString& uid, const wxString& made) { m_ServiceUids[uid] = made; }
    // Whether an item made here since the start is the service's item of that UID.
    [[nodiscard]] bool IsMadeHere(const wxString& serviceUid) const;
    // The path of the list's items: "/v1.0/me/calendars/<id>/events".
    [[nodiscard]] wxString ItemsPath() const;
    // A copy (owned by the caller) naming itself and its parent by the service's UIDs where
    // they were made here and created on the service since; null when nothing changes.
    [[nodiscard]] icalcomponent* WithServiceUids(icalcomponent* component) const;
    // The service's UID of an item made here and since created there; else the UID given.
    [[nodiscard]] wxString ServiceUid(const wxString& uid) const;
    // A change kept for later (in the offline copy, or in the file of changes not sent before
    // the quit) names itself and its parent by the service's UIDs where they are known, so that
    // after a restart too it changes the item made instead of making it again; a new item whose
    // POST went unanswered in this run keeps its mark. One saved on top
    // of what the service made of an earlier save counts as later than that copy, so the next
    // read's merge sends it instead of taking the service's copy over it.
    void BeforeOfflineWrite(icalcomponent* pIcalComponent) override;
    // The component's parent (RELATED-TO); empty for none.
    [[nodiscard]] static wxString RelatedTo(icalcomponent* component);
    // The Graph preference headers of a read (bodies as text too) or of a write, when the
    // source asks for them.
    [[nodiscard]] std::vector<wxString> Preferences(bool read) const;

    const MicrosoftService& m_Service;
    CPluginHandler* m_Handler;
    std::unique_ptr<MicrosoftGraphSettings> m_Settings;
    GraphList m_List;   // the chosen calendar or list; its id is empty until found

    COffline* m_Offline = nullptr;   // the loop's offline copy (null: none kept); lives as long as the loop

private:
    // Names the component and its parent by the service's UIDs where they were made here and
    // created on the service since; whether anything changed.
    bool NameAsTheService(icalcomponent* component) const;
    // The marks of the new items whose POST went unanswered in this run, by local UID.
    std::map<wxString, wxString> m_Unanswered;
    // ---- Reading ----------------------------------------------------------------------------
    // The items into the map: pages of at most 50, each from where the last one's entries
    // ended, until the service names no next page (complete) or the event count came.
    [[nodiscard]] uint32_t DownloadCalendar(CIcalComponentMap& mapOnline, bool bNoErrorOnExpiredSession,
                                            bool bPolling, bool& complete);
    // One page: its items into the map (a later one of a UID replaces an earlier); more: the
    // service names a next page; listed: how many entries the page had.
    [[nodiscard]] uint32_t DownloadItems(const wxString& path, CIcalComponentMap& mapOnline,
                                         bool bNoErrorOnExpiredSession, bool& more, int& listed);
    uint32_t UpdateOffline(COffline* pOffline, const icaltimetype& icalLastRead, CIcalComponentMap& mapOnline,
                           bool bKeepMissing);
    // ---- Writing ----------------------------------------------------------------------------
    // A changed item's extension: made, or changed when the item has it already. Not reported;
    // the result and the reply of the last request.
    [[nodiscard]] uint32_t UploadExtension(const wxString& itemUrl, const CJSONValue& extension,
                                           bool bNoErrorOnExpiredSession, GraphReply& reply);
    void TakeConflictCopies(icalcomponent* pIcalComponent, const CJSONValue& items, COffline* pOffline,
                            bool expandExtension, const Converter& convert);
    // The service's copy takes the place of the sent item; a new UID is remembered.
    void AddComponent(icalcomponent* pIcalComponent, icalcomponent* pComponent, COffline* pOffline);
    // ---- Deleting ---------------------------------------------------------------------------
    // A DELETE; an item the service no longer has (404, 410) counts as deleted.
    [[nodiscard]] uint32_t DeleteItem(icalcomponent* pIcalComponent, const wxString& strUrl,
                                      bool bNoErrorOnExpiredSession);

    // The UIDs of items made here -> the service's, once created (so a change queued before
    // the reply came, or sent again after a lost connection, changes the item made).
    std::map<wxString, wxString> m_ServiceUids;

    [[nodiscard]] uint32_t Exchange(bool bPolling);
    // Forgets the account's code, verifier and both tokens (cache and settings file).
    void ResetAuthorisation();
    [[nodiscard]] static bool IsNoConnection(int transferCode);
    // The transfer stalled or broke off once under way: whether the request reached Graph is
    // not known.
    [[nodiscard]] static bool IsCut(int transferCode);

    // Once in an outage of the sign-in: the change's editor hears it is not written yet.
    void TellNotWrittenYet(const wxString& calendar, const wxString& uid) override;

    wxString m_RefusedToken;      // the access token of the last 401
    bool m_RefusalTold = false;   // a refused sign-in was shown; the next ones only log
    std::set<wxString> m_ToldNotWritten;   // the UIDs told so since the last sign-in that worked
};

#pragma once
// CCalDAVThread: the sync thread of one CalDAV calendar (CCalDAVHandler). It runs the common
// sync loop (CThreadHelper). At the start of each pass, until it knows the calendar's
// collection, it discovers it from the configured address: the principal, its calendar home,
// the home's collections and the one whose display name is the configured calendar name (any
// letter case), whose supported components set the handler's support kind. The same discovery,
// on a thread object that is never started, lists the server's calendars for the settings page.
//
// Every request is a fresh libcurl handle with the common transfer set-up (connect and stall
// time-outs, aborted once the thread is asked to quit, http and https only, certificate and
// host-name checks, at most a few redirects, never from https to http, credentials only to the
// scheme, host and port of the request's URL), the calendar's cookie, credential and proxy
// choices and the user agent "Toskavelin-CalDAVPlugin/1.0". An href from the server is only
// ever a URL on the server (never a local path); one that would turn https into http is not
// followed. Passwords never reach the log: URLs are logged without their credentials and the
// trace hides every Authorization header.
//
// Threads: everything runs on the sync thread (or the settings page's worker thread for the
// calendar list), except the constructor and destructor (GUI thread) and the static helpers.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <curl/curl.h>
#include <wx/arrstr.h>
#include <wx/buffer.h>
#include <wx/thread.h>

#include "Application/Core/StringTypes.h"
#include "Plugins/CalDAVPlugin/CalDAVHandler.h"
#include "Plugins/Common/Offline.h"
#include "Plugins/Common/ThreadHelper.h"

// Result codes of the requests besides the shared ones.
enum eCalDAVResult : uint32_t
{
    CALDAV_RESULT_USE_GIVEN_URL = 1,            // no calendar home: use the configured URL
    CALDAV_RESULT_UNAUTHORIZED = 0x80000005,    // HTTP 401
    CALDAV_RESULT_NOT_IMPLEMENTED = 0x80000006, // HTTP 501
    CALDAV_RESULT_UNAVAILABLE = 0x80000007,     // HTTP 503
};

class CCalDAVThread : public wxThread, public CThreadHelper
{
public:
    // Takes the settings copy over (null: none); its passwords are decoded in place.
    CCalDAVThread(CCalDAVHandler* handler, CalDAVSettings* settings);
    ~CCalDAVThread() override;

    // ---- One pass ---------------------------------------------------------------------------
    // Discovers the calendar's collection while it is not known; sends nothing once it is.
    uint32_t Initialize(COffline* pOffline, bool bPolling) override;
    uint32_t Finalize() override;
    uint32_t ReadItems(COffline* pOffline, const icaltimetype& icalLastRead, bool bPolling) override;
    // PUT of one item: a new one (no href on this server) with If-None-Match: *, an existing one
    // with If-Match on its ETag (none for hosts of the unconditional-update list). A change made
    // while an upload of the same item was on its way goes over the version that upload stored. The item
    // takes the new href and ETag, in the store and in the offline copy (not as a local change).
    // An upload refused for its condition (412) whose resource holds just what was sent (an
    // earlier try stored it, and its reply was lost or it stalled) counts as written, with that
    // resource's ETag; any other refusal stays one.
    // Every outcome is told through Toskavelin_EventWritten; 0, or SOURCE_RESULT_NO_CONNECTION
    // when the server was not reached, the connection broke or stalled, so that the loop sends
    // it again.
    uint32_t WriteItems(icalcomponent* pIcalComponent, COffline* pOffline, bool bSilent) override;
    // DELETE of one item's resource (for a new item whose upload got no answer, the resource
    // that upload may have made): 0 when deleted or gone already (404, 410),
    // SOURCE_RESULT_NO_CONNECTION as for uploads, else SOURCE_RESULT_FAILED.
    uint32_t RemoveItems(icalcomponent* pIcalComponent) override;
    using CThreadHelper::RemoveItems;
    using CThreadHelper::WriteItems;
    // A change kept for later (in the offline copy, or in the file of changes not sent before
    // the quit) names the version it goes over: when an upload of this run replaced the one it
    // was made from, the replacing one's ETag (and, for a new item that upload made, its href),
    // so that after a restart, when this run's record of them is gone, it still goes over it.
    void BeforeOfflineWrite(icalcomponent* pIcalComponent) override;

    // ---- Reading ------------------------------------------------------------------------------
    // A full read of the collection into the online map (which then owns its components): one
    // PROPFIND of the resources with their data, or, when the server lists them without it,
    // calendar-multiget in groups. On failure the map is left empty.
    uint32_t DownloadData(CIcalComponentMap& online, bool bPolling);
    // One calendar-multiget of the given href elements into the map; true on failure.
    bool MultiGetDownload(const wxString& hrefs, CIcalComponentMap& online);
    // An incremental read: nothing more than the collection's ctag while it is unchanged;
    // otherwise the resources' ETags, one multiget of the changed and new ones (handed to the
    // store and written into the offline copy as the server's, not as local changes, unless a
    // change of the item waiting there wins over them) and the deleted ones taken out. The new ctag is kept only once all of that succeeded.
    uint32_t DownloadChanges(COffline* pOffline, bool bPolling);
    // Merges a full read into the offline copy (when kept), then hands every component of the
    // map to the store; the map is emptied.
    uint32_t UpdateOffline(COffline* pOffline, const icaltimetype& icalLastRead, CIcalComponentMap& online);
    // ---- Writing ------------------------------------------------------------------------------
    // Whether the iCalendar text a server holds is the one an upload sent: the same events,
    // tasks and journal entries, each with the same properties and parts (in any order and
    // folding); time zones and this program's X-TOSKAVELIN- marks are not compared.
    static bool SameItems(const std::string& sent, const std::string& stored);
    // A new VCALENDAR for an upload (PRODID and VERSION only); the caller owns it.
    static icalcomponent* CreateCalendar();
    // The iCalendar text uploaded for the item: it with its time zone in a new VCALENDAR.
    std::string UploadText(icalcomponent* pIcalComponent) const;
    // Whether a resource name made from a UID can stand in a URL as it is: letters, digits and
    // "-", "_", ".", "@" only (so it never leaves the collection).
    static bool IsPlainName(const wxString& name);
    // The name of a new item's resource: its UID without braces when that is a plain name,
    // else the SHA-256 of the UID in hex (a fresh GUID only when no digest can be made).
    static wxString ResourceName(icalcomponent* pIcalComponent);
    // The URL a new item's resource gets in the collection.
    wxString NewResourceUrl(icalcomponent* pIcalComponent) const;
    // The URL of the item's resource from its stored href; empty when it has none, or one on
    // another server (the item then counts as new, and no credentials go there).
    wxString ServerHref(icalcomponent* pIcalComponent) const;
    // Gives an event without an end an explicit DTEND: a day after a date start, else its start.
    static void AddDTEND(icalcomponent* pIcalComponent);
    // Whether an href from the server may be used: one without a scheme, or one whose
    // "scheme://host[:port]" is the configured URL's.
    bool IsOnConfiguredServer(const wxString& href) const;
    // The href with its %XX escapes decoded (as UTF-8), to compare hrefs the server and an
    // upload wrote differently; the href itself when the result is no UTF-8.
    static wxString DecodedHref(const wxString& href);
    // Whether a listed href is fetched: not a folder (logged at debug level with folderLine)
    // and on the configured server (else a logged warning).
    bool MayFetch(const wxString& href, const char* folderLine) const;

    // ---- Discovery ----------------------------------------------------------------------------
    // The display names of the server's calendars, for the settings page; the user's reason in
    // error when they cannot be had.
    wxArrayString GetCalendarList(wxString& error);
    // OPTIONS to the configured URL: 0, CALDAV_RESULT_UNAUTHORIZED or SOURCE_RESULT_FAILED.
    uint32_t GetCalendarOptions();
    // The calendar home: 0 with its URL, CALDAV_RESULT_USE_GIVEN_URL with the configured URL,
    // or a failure.
    uint32_t GetCalDavUrl(wxString& url);
    // The display names of the calendars under the home ("Default" without a home).
    uint32_t GetCalendars(wxArrayString& names);
    // The URL of the calendar with that display name; sets the handler's support kind and the
    // collection's ctag; tells the user (unless errors are suppressed) when it cannot.
    uint32_t GetCalendarUrl(const wxString& calendar, wxString& url);

    // ---- Requests -----------------------------------------------------------------------------
    // The common set-up of every transfer of this calendar.
    void InitGeneralSettings(CURL* pCurl);
    // One WebDAV request ("PROPFIND", "REPORT") with an XML body and a header line ("Depth: 1").
    uint32_t MakeRequest(const wxString& url, const wxString& method, const wxString& header, const wxString& body,
                         wxMemoryBuffer& reply);
    // The reply headers by lower-case name; a later header of the same name wins.
    static CStringMap ParseHeaders(const wxMemoryBuffer& buffer);
    // "scheme://host[:port]" of a URL; empty when it has no "://".
    static wxString ExtractServerFromUrl(const wxString& url);
    // An href of the server as a URL: one without a scheme on the configured server; empty for
    // one that is not http(s) or that would turn https into http.
    wxString MakeAbsolute(const wxString& href) const;

    const wxString& GetCalendarUrl() const { return m_CalendarUrl; }
    const wxString& GetCalendarTag() const { return m_CalendarTag; }

protected:
    ExitCode Entry() override;

private:
    struct CCurlFree
    {
        void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
    };
    struct CListFree
    {
        void operator()(curl_slist* list) const { curl_slist_free_all(list); }
    };
    typedef std::unique_ptr<CURL, CCurlFree> CCurlPtr;

    // A fresh handle with the common set-up aimed at the URL; null (logged) when none is made.
    CCurlPtr NewTransfer(const wxString& url, wxMemoryBuffer* reply, wxMemoryBuffer* headers);
    // Sets the URL, the user agent, the redirect rules and the reply buffers.
    void SetTarget(CURL* pCurl, const wxString& url, wxMemoryBuffer* reply, wxMemoryBuffer* headers);
    // Performs, logs the result line and gives the transfer's code and HTTP status.
    CURLcode Perform(CURL* pCurl, long& status);
    // The resource at the URL as the server holds it, and its ETag ("" when the server gave
    // none); false when it could not be read.
    bool ReadResource(const wxString& url, std::string& stored, wxString& etag);
    // One PUT of the text with the condition header line (or none); CURLE_FAILED_INIT when no
    // transfer could be made. The reply headers go into headers.
    CURLcode Put(const wxString& url, const std::string& text, const wxString& condition, wxMemoryBuffer& headers,
                 long& status);
    // The result code of a finished request, with the libcurl error text in the debug log.
    uint32_t ResultOf(CURLcode code, long status);
    // The calendar's name ("" without a handler).
    wxString CalendarName() const;
    // "[time] CalDAV Error (name)!" and a line feed, then the text, unless errors are suppressed;
    // with a problem kind (eCalendarProblem) told once until that kind is cleared.
    void ShowError(const wxString& text, int problem = 0);
    // With the log's debug bit: the reply of a full read as "CalDAVDump.xml" in the folder of
    // the offline copy, written beside it and renamed over an earlier one.
    void DumpReply(const wxMemoryBuffer& reply);
    // The message of a failed read: once while the server stays out of reach.
    void ShowDownloadError(uint32_t result);
    static wxString Shown(const wxString& url);
    // The file of the uploads without an answer, beside the offline copy (kept or not):
    // "<type>-<calendar>-Unanswered.txt"; not IsOk() without a backup folder.
    wxFileName UnansweredFile() const;
    // Reads m_Unanswered from its file, once; a damaged file is logged and left out.
    void ReadUnanswered();
    // Writes m_Unanswered to its file (a temporary file renamed over it), or removes the file
    // when there is none left; a failure is logged.
    void KeepUnanswered();
    // Notes the upload of the text to the URL as unanswered (an empty text: answered).
    void NoteUnanswered(const wxString& url, const std::string& text);
    // The key of an upload's URL in m_Unanswered and its file: the URL without the user name
    // and password a calendar's address may hold, so that no secret is written there.
    static wxString RecordedUrl(const wxString& url);

    // The ETag a change made from the resource's version etag goes over (etag itself when none
    // replaced it): the version it was made from gave way to one the sending is to replace.
    wxString GoesOver(const wxString& path, const wxString& etag) const;
    // Whether a later change or a removal of the item waits in the queue (it then is what the
    // calendar shows, not the version an upload just stored).
    bool LaterChangeQueued(const wxString& uid) const;

    CCalDAVHandler* m_Handler;        // not owned
    CalDAVSettings* m_Settings;       // owned
    wxString m_CalendarUrl;           // empty until discovery succeeded
    CStringMap m_EventTagMap;         // href -> ETag of each resource last read
    CStringMap m_EventUIDMap;         // href -> key of the component read from it
    wxString m_CalendarTag;           // the collection's ctag as last seen
    wxMemoryBuffer m_ErrorBuffer;     // libcurl's error text
    CURLcode m_LastCode = CURLE_OK;   // of the last transfer
    // Resource URL (RecordedUrl) -> the text of an upload to it that got no answer (lost,
    // stalled, stopped): until its next upload gets one, the server may hold it. Kept in
    // UnansweredFile() as well, so that the next start knows them; read there at the first
    // upload.
    std::map<wxString, std::string> m_Unanswered;
    // Resource path -> ETag ("" for none) -> the ETag of the version that took its place: an
    // upload of ours stored it, or a newer change waiting in the offline copy won over another
    // client's version; a change made from the older one goes over it. For this run only: what
    // is kept for the next start names the newer version itself (BeforeOfflineWrite).
    std::map<wxString, std::map<wxString, wxString>> m_Replaced;
    bool m_UnansweredRead = false;
};

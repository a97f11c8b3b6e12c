#pragma once
// CGoogleCalendarThread: the sync thread of one Google calendar (CGoogleCalendarHandler). It
// runs the common sync loop (CThreadHelper) in the frame both Google sources share
// (CGoogleSync). Each pass first makes sure of an access token, of the calendar's id in the
// account's list (until found) and, when colours stand for categories, of Google's colour
// palette. A read asks for the calendar's events page by page (at most eleven
// pages; a read cut short by that limit merges without dropping anything and keeps the
// last-read time, so nothing beyond it is lost locally and the next read is a full one
// again), folds the instances of recurring events into their masters, merges the result with
// the offline copy and hands it to the store. A page that is not JSON fails the read; nothing
// of a failed read reaches the store. A pass whose calendar id is not known reads nothing and
// fails. A reply saying that the account may only read the calendar makes it read-only. The
// same object, never started, lists the account's calendars for the wizard's settings action.
// The object owns its copy of the calendar's settings.
//
// Every request goes to Google's REST interface only (the bearer token and key go nowhere
// else), with the common time-outs, through the application's proxy (unless the loop tries
// without it) and with the shared cookie file, and ends once the thread is asked to quit. A
// transfer that stalls or is cut off is a lost connection; that, a 5xx and a rate limit keep the
// operation queued for the loop's next try; the user hears of the last two once until Google
// serves again.
//
// Threads: everything runs on the sync thread (or the wizard's action thread for the list),
// except the constructor and destructor (GUI thread); settings writes, messages and
// components are queued to the GUI thread.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <wx/string.h>
#include <wx/thread.h>

#include "Plugins/Common/JSONValue.h"
#include "Plugins/Common/Offline.h"
#include "Plugins/GoogleCalendarPlugin/GoogleCalendarHandler.h"
#include "Plugins/GoogleCalendarPlugin/GoogleSync.h"

// One calendar of the account, as listed.
struct GoogleCalendar
{
    wxString name;       // its "summary"
    wxString url;        // its "id", every "#" written "%23": the calendar's segment of a path
    wxString timezone;   // its "timeZone", for event times without a zone of their own
    bool readOnly = false;
};
typedef std::vector<GoogleCalendar> CGoogleCalendarArray;

class CGoogleCalendarThread : public CGoogleSync
{
public:
    // settings: owned from now on (null: defaults), its proxy password decoded in place;
    // handler: the log and the calendar's name (not owned).
    CGoogleCalendarThread(CGoogleCalendarHandler* handler, GoogleCalendarSettings* settings);

    // ---- Reading ------------------------------------------------------------------------------
    // The address and query of the first page of a read: an incremental read with a valid
    // last-read time, else a full one from the import limit's first day (months back from
    // today's local date).
    [[nodiscard]] wxString EventsQuery(const icaltimetype& icalLastRead) const;
    // Every page of the calendar's events into mapOnline (which owns its components, keyed by
    // UID), at most eleven; sets m_PageLimitReached when pages were left unread.
    uint32_t DownloadCalendar(const icaltimetype& icalLastRead, CIcalComponentMap& mapOnline,
                              bool bNoErrorOnExpiredSession, bool bPolling);
    // One page; strPageToken gets the next page's token (empty after the last page).
    uint32_t DownloadItems(const wxString& query, CIcalComponentMap& mapOnline, bool bNoErrorOnExpiredSession,
                           wxString& strPageToken, bool bPolling) override;
    // Folds instances, merges with the offline copy (when kept) and hands every component to
    // the store; mapOnline is emptied. Always 0.
    uint32_t UpdateOffline(COffline* pOffline, const icaltimetype& icalLastRead, CIcalComponentMap& mapOnline) override;
    // An instance whose master is in the map becomes an exception of it (an EXDATE on the
    // master, both read-only); one without its master relates to it by RELATED-TO and a
    // RECURRENCE-ID at its start. Cancelled events leave the map and are returned (owned by
    // the caller).
    [[nodiscard]] CIcalComponentArray CreateExceptions(CIcalComponentMap& mapComponents);

    // ---- Writing (GoogleCalendarUpload.cpp) ----------------------------------------------------
    // POST for a new event (or one whose edit path is not this calendar's), PATCH for one
    // marked for a partial update, else PUT; the server's copy replaces the sent one in the
    // store and the offline copy. A 409 takes the server's copy the reply holds and fails. A new
    // event whose POST may have reached Google without its reply coming back is marked, and
    // before it goes again it is looked for (FindUnanswered): one found gets the change as an
    // update. A change of a new event queued while its POST was under way goes to the event
    // Google made of it (m_Made). A new event refused as Google holds one of its UID already
    // (IsDuplicate) is an update of that one; when only a deleted event holds it, it is made
    // anew without that UID.
    // The editors hear of every outcome but a refused token.
    uint32_t UploadEvent(icalcomponent* component, COffline* pOffline, bool bNoErrorOnExpiredSession);
    // For a new event marked as one whose POST went unanswered (CUnansweredMark): the event
    // Google made of it, found by the UID it keeps ("iCalUID"), or when it was made without it
    // by what it says (FindByContent), gives its edit path (path) and its sequence. 0 also when none is found (the mark then goes) or Google gave an answer that
    // waiting will not change; a lost connection's or a refused token's result, so the change
    // waits.
    [[nodiscard]] uint32_t FindUnanswered(icalcomponent* component, bool bNoErrorOnExpiredSession, wxString& path,
                                          int64_t& sequence);
    // received: owned from now on (null: nothing).
    void AddComponent(icalcomponent* sent, icalcomponent* received, COffline* pOffline);
    // DELETE on the event's edit path with whom Google is to tell; a new event is deleted where
    // Google made it: once its POST was answered (m_Made; Google's copy then leaves the store
    // and the offline copy too), or when it went unanswered (FindUnanswered).
    uint32_t DeleteEvent(icalcomponent* component, bool bNoErrorOnExpiredSession);
    // The notification choice of a delete ("&sendUpdates=..." or empty).
    [[nodiscard]] wxString DeleteQuery(icalcomponent* component) const;

    // The account's calendars (the first 250) in the reply's order. 0 only when at least one
    // came; a failure is shown unless errors are suppressed or there was no connection.
    [[nodiscard]] uint32_t GetCalendars(CGoogleCalendarArray& calendars, bool bNoErrorOnExpiredSession);
    // The listing of the settings page: signs in when no access token is cached; strError
    // holds the text to show when something failed.
    [[nodiscard]] CGoogleCalendarArray GetCalendars(wxString& strError, bool bNoErrorOnExpiredSession);
    // The calendars of a list reply's items; those without an id are dropped.
    [[nodiscard]] CGoogleCalendarArray ParseCalendars(const CJSONValue& items) const;
    // Finds the calendar this source keeps in step: the list's first one when no name is
    // configured, else the one of the configured id, or without an id the one of that name
    // (both in any letter case). Without a match the user is told (also when errors are
    // suppressed) which names the account has, and the calendar stays unknown. 0 also then;
    // the list's failure otherwise.
    [[nodiscard]] uint32_t GetCalendarUrl(bool bNoErrorOnExpiredSession);
    // Learns Google's palette of event colours into the colour index map; a failure is only
    // logged (the next pass asks again while the map is empty).
    [[nodiscard]] uint32_t GetColors();
    // Maps each colour of the palette's "event" member whose background is one of Google's
    // eleven event colours (any letter case) to its colour id.
    void ParseColors(const CJSONValue& items);

    const GoogleCalendar& GetGoogleCalendar() const { return m_GoogleCalendar; }
    const GoogleCalendarSettings& GetSettings() const { return *m_Settings; }

    // The user agent of REST requests.
    static constexpr const char* c_UserAgent = "Toskavelin-GoogleCalendarPlugin/1.0 (gzip)";
    static constexpr const char* c_Title = "Google Calendar Error (%s)!";

protected:
    // The calendar is looked up until found; the colours while a colour stands for a category
    // and none is known.
    [[nodiscard]] bool NeedsLookup() const override;
    [[nodiscard]] uint32_t Lookup(bool bNoErrorOnExpiredSession, bool bPolling) override;
    void Prepare() override;
    [[nodiscard]] bool IsKnown() const override;
    uint32_t Download(const icaltimetype& icalLastRead, CIcalComponentMap& mapOnline, bool bNoErrorOnExpiredSession,
                      bool bPolling) override;
    uint32_t Upload(icalcomponent* pIcalComponent, COffline* pOffline, bool bNoErrorOnExpiredSession) override;
    uint32_t Delete(icalcomponent* pIcalComponent, bool bNoErrorOnExpiredSession) override;
    // A reply that names an access role allowing no changes makes the calendar read-only.
    void OnReply(const GoogleTransferReply& reply) override;
    // A change kept for later (in the offline copy, or in the file of changes not sent before
    // the quit) of a new event that Google made in this run names the event Google made, at its
    // address and after its sequence: after a restart too, a change reaches that event and a
    // removal deletes it.
    void BeforeOfflineWrite(icalcomponent* pIcalComponent) override;

private:
    CGoogleCalendarThread(CGoogleCalendarHandler* handler, std::unique_ptr<GoogleCalendarSettings> settings);

    // The event Google made of a new one sent in this run, as its last reply gave it.
    struct MadeEvent
    {
        wxString uid;    // Google's copy's, "GOOGLE-EVENT-<id>"
        wxString path;   // its edit path
        int64_t sequence = 0;
    };
    // One upload of the component: a POST without a path, else the change to that path (after
    // the sequence when known, else -1); withUid false leaves the "iCalUID" out of a new event.
    uint32_t SendEvent(icalcomponent* component, const wxString& path, int64_t foundSequence, bool withUid,
                       bool bNoErrorOnExpiredSession, GoogleTransferRequest& request, GoogleTransferReply& reply,
                       int64_t& sentAt);
    // The event Google holds of the component's UID ("iCalUID"; not a deleted one, not an
    // instance) into found, which stays empty without one. The lookup's result.
    [[nodiscard]] uint32_t FindByUid(icalcomponent* component, bool bNoErrorOnExpiredSession, MadeEvent& found);
    // For a new event marked as one whose POST went unanswered: an event Google created since
    // that POST went (by its "created"), with the summary, description and location sent, not
    // made here otherwise, into found (it stays empty without one): the one a POST made without
    // the event's UID. The lookup's result.
    [[nodiscard]] uint32_t FindByContent(icalcomponent* component, bool bNoErrorOnExpiredSession, MadeEvent& found);
    // The server's copy (of the JSON event) that an upload of the component brought: when it
    // took the place of an event made here (another UID), that event is known by it from now on.
    void NoteMade(icalcomponent* component, icalcomponent* server, const CJSONValue& event);

    CGoogleCalendarHandler* m_Handler;
    std::unique_ptr<GoogleCalendarSettings> m_Settings;
    GoogleCalendar m_GoogleCalendar;   // its url is empty until GetCalendarUrl found it
    // The events made here in this run, by the local UID they were made with: a change or removal
    // of one queued while its POST was under way comes under that UID after Google's copy has
    // taken its place.
    std::map<wxString, MadeEvent> m_Made;
};

#pragma once
// COffice365Thread: the sync thread of one Office 365 calendar (COffice365Handler). It runs the
// common sync loop on the Microsoft frame of CGraphThread: each pass first makes sure of an
// access token and of the calendar's id in the account's list of calendars (GetChosen); the
// reading and writing of the calendar's events are this class's own (Office365ThreadSync.cpp).
// The same object, never started, lists the account's calendars for the settings page.
//
// Threads: as CGraphThread.

#include <cstdint>
#include <string>

#include <libical/ical.h>

#include "Plugins/Office365Plugin/GraphSettings.h"
#include "Plugins/Office365Plugin/GraphThread.h"

class CPluginHandler;

// One calendar of the account, and the account's calendars, as listed.
typedef GraphList Office365;
typedef CGraphListArray COffice365Array;

class COffice365Thread : public CGraphThread
{
public:
    // settings: owned from now on (null: none); handler: the calendar's (not owned).
    COffice365Thread(CPluginHandler* handler, Office365Settings* settings);

    // ---- Reading and writing the calendar's events (Office365ThreadSync.cpp) ---------------
    // Keeps the loop's offline copy for the deletes, then the frame's pass set-up.
    uint32_t Initialize(COffline* pOffline, bool bPolling) override;
    uint32_t ReadItems(COffline* pOffline, const icaltimetype& icalLastRead, bool bPolling) override;
    uint32_t WriteItems(icalcomponent* pIcalComponent, COffline* pOffline, bool bSilent) override;
    uint32_t RemoveItems(icalcomponent* pIcalComponent) override;
    using CThreadHelper::RemoveItems;
    using CThreadHelper::WriteItems;

    // The chosen calendar; its id is empty until GetCalendarUrl found it.
    const Office365& GetOffice365() const { return m_List; }

private:
    // ---- Reading ----------------------------------------------------------------------------
    // The calendar's events into the map: pages of at most 50, each from where the last one's
    // entries ended, until the service names no next page (complete) or the settings' event
    // count came; a poll asks for one page of the latest changes. 0, or the failure of the page that failed (the map then partly filled).
    [[nodiscard]] uint32_t DownloadCalendar(CIcalComponentMap& mapOnline, bool bNoErrorOnExpiredSession,
                                            bool bPolling, bool& complete);
    // One page: its events into the map (a later one of the same UID replaces an earlier);
    // more: the service names a next page; listed: how many entries the page had. A reply that
    // holds no list of events is a failure.
    [[nodiscard]] uint32_t DownloadItems(const wxString& path, CIcalComponentMap& mapOnline,
                                         bool bNoErrorOnExpiredSession, bool& more, int& listed);
    // Merges a read into the offline copy (with bKeepMissing or a last-read time, nothing
    // missing from it is dropped) and hands it to the store; 0.
    uint32_t UpdateOffline(COffline* pOffline, const icaltimetype& icalLastRead, CIcalComponentMap& mapOnline,
                           bool bKeepMissing);

    // ---- Writing ----------------------------------------------------------------------------
    [[nodiscard]] uint32_t UploadEvent(icalcomponent* pIcalComponent, COffline* pOffline, bool bNoErrorOnExpiredSession);
    // A changed event's extension, in a request of its own: made, or changed when the event has
    // it already. Nothing is reported of it.
    void UploadExtension(const wxString& eventUrl, const CJSONValue& extension, bool bNoErrorOnExpiredSession);
    // POST (a new event) or PATCH of the body; the reply's event, with the extension attached,
    // takes the place of the sent one. A 409 takes the server's copy. One report of the event.
    [[nodiscard]] uint32_t UploadItem(const wxString& strUrl, const std::string& body, icalcomponent* pIcalComponent,
                                      COffline* pOffline, bool bNewEvent, bool bNoErrorOnExpiredSession,
                                      const CJSONValue& extension);
    // The server's copy of a conflicting event: the reply's, else asked for.
    void TakeConflictCopies(icalcomponent* pIcalComponent, const CJSONValue& items, COffline* pOffline);
    void AddComponent(icalcomponent* pIcalComponent, icalcomponent* pComponent, COffline* pOffline);

    // ---- Deleting ---------------------------------------------------------------------------
    [[nodiscard]] uint32_t DeleteEvent(icalcomponent* pIcalComponent, bool bNoErrorOnExpiredSession);
    // A DELETE; an event the service no longer has (404, 410) counts as deleted.
    [[nodiscard]] uint32_t DeleteItem(icalcomponent* pIcalComponent, const wxString& strUrl,
                                      bool bNoErrorOnExpiredSession);

    // The loop's offline copy (null: none kept); it lives as long as the loop.
    COffline* m_Offline = nullptr;

    // The time-zone preference header, with blanks around "=" or without, as each request has it.
    [[nodiscard]] wxString ZonePreference(bool blanks) const;
    // A Graph event as a VEVENT (null: not an event), its times in the calendar's zone.
    [[nodiscard]] icalcomponent* ToComponent(const CJSONValue& event) const;
};

#pragma once
// COffline: the offline copy of one calendar source, an iCalendar file that holds every
// component as the source last saw it together with the local changes that have not reached
// the server yet (marked "X-TOSKAVELIN-OFFLINE:UPLOAD-PENDING").
//
// A local removal that has not reached the server yet is kept too, as the removed component
// marked "X-TOSKAVELIN-OFFLINE:REMOVE-PENDING", until the source has sent it or a whole read
// finds the item gone from the server. Such a removal is never shown, and the server's copy of
// the item does not come back into the copy while it waits; the sync loop queues it again when
// it starts. A copy written before such removals were kept simply has none.
//
// The copy is keyed by the full id (GetFullID): the UID, and for an overriding instance "-" and
// its RECURRENCE-ID, so an override lives beside its master and never replaces it. An entry may
// be empty: a merge that drops a component keeps its key with no component until the key is
// written again, refilled by a later merge or removed. Empty entries are never saved or shown.
//
// Saving writes the whole calendar to a temporary file beside the copy and renames it over the
// old one, so a crash leaves either the old or the new file. A failed save is logged and the
// copy stays marked changed, so the next save tries again.
//
// Threads: the copy belongs to its source's sync thread. m_CritSect (re-entrant) guards every
// member; each public operation but the accessors takes it for its whole length, and a caller
// reading the two merge lists holds GetCriticalSection() while it does. Lock order: the
// transfer lock, this lock, a handler's queue lock, the logger's lock.

#include <ctime>
#include <functional>
#include <set>
#include <unordered_map>

#include <libical/ical.h>
#include <wx/filename.h>
#include <wx/thread.h>

#include "Application/Core/Log.h"
#include "Application/Model/CalendarHandler.h"

// Components by full id; who owns them is said at each use.
typedef std::unordered_map<wxString, icalcomponent*> CIcalComponentMap;

class COffline
{
public:
    // Loads the copy from the file; a missing, unreadable or damaged file gives an empty copy
    // (a damaged one is kept aside as "<file>.damaged" at the first save, never overwritten
    // unseen).
    explicit COffline(const wxFileName& file);
    // Saves once more (completed tasks kept), then frees every component.
    ~COffline();
    COffline(const COffline&) = delete;
    COffline& operator=(const COffline&) = delete;

    // Rewrites the file when the copy changed since the last good save; with
    // bStripCompletedTasks, tasks whose STATUS is COMPLETED are left out of the file (not out of
    // memory), but for those still waiting to be sent. True when the file now matches the copy.
    bool SaveChanges(bool bStripCompletedTasks);
    // Hands a copy of every component to the component store for the handler (flags 0).
    void AddComponents(CCalendarHandler* pHandler);
    // Stores a copy of the component under its full id, marked as waiting for upload. The
    // caller keeps the component.
    void WriteComponent(icalcomponent* pIcalComponent);
    // Removes the waiting mark from the stored component with the same full id.
    void RemovePendingStatus(icalcomponent* pIcalComponent);
    // Stores a copy of the server's version of an item (not waiting for upload). While a removal
    // of the item waits to be sent nothing is stored and it gives false, so that a read before
    // the removal went does not undo it; else true (also for a component without a key, which
    // is logged and not stored). The caller keeps the component.
    bool WriteServerCopy(icalcomponent* pIcalComponent);
    // What became of the server's version of an item that a read of the server's changes
    // brought (WriteReadCopy).
    enum eReadCopy
    {
        READ_COPY_STORED,          // stored as the item's version, to be shown
        READ_COPY_REMOVAL_WAITS,   // left out: the item's removal waits to be sent
        READ_COPY_CHANGE_WAITS,    // left out: a change of the item waits to be sent and stays
    };
    // Stores the server's version of an item as WriteServerCopy does, unless a local change of
    // it waits to be sent and wins: when the server still holds the version the change was
    // made from (the same X-TOSKAVELIN-CALDAV-ETAG), nobody changed it there and nothing is to
    // decide; otherwise the newer of the two wins (LAST-MODIFIED, else DTSTAMP; an equal one
    // keeps the change). A change that stays takes the server's ETag, so that it goes over the
    // server's version; basedOn then gives the ETag it was made from. A change holding just
    // what the server has only loses its mark (stored).
    eReadCopy WriteReadCopy(icalcomponent* pIcalComponent, wxString& basedOn);
    // Stores what an upload just sent, as the server holds it now, as WriteServerCopy does;
    // but a later change of the item waiting in the copy (one of other text) stays, as made from
    // that version: it takes the sent item's X-TOSKAVELIN-CALDAV-ETAG and -HREF. False, with
    // nothing stored, for a later change or a waiting removal.
    bool WriteSentCopy(icalcomponent* pIcalComponent);
    // Whether a removal under that full id waits to be sent.
    bool RemovalWaits(const wxString& key);
    // Whether a change under that full id waits to be sent (marked UPLOAD-PENDING): the calendar
    // shows it, not a version a read brought.
    bool ChangeWaits(const wxString& key);
    // Whether the copy holds the component as it is: an entry of the same full id and text.
    bool HoldsUnchanged(icalcomponent* pIcalComponent);
    // Removes the stored component with the same full id.
    void RemoveComponent(icalcomponent* pIcalComponent);
    // Removes the stored component with the same full id and keeps a copy of the given one as
    // a removal waiting to be sent (the caller keeps the component). A later WriteComponent of
    // that full id takes the waiting removal back.
    void KeepRemoval(icalcomponent* pIcalComponent);
    // The removal under that full id reached the server (or failed for good): it waits no more.
    void ForgetRemoval(const wxString& key);
    // Copies (owned by the caller, without the waiting mark) of the removals waiting to be sent,
    // in the order of their keys.
    CIcalComponentArray PendingRemovals();
    // Removes the entry whose key is strUID itself.
    void RemoveComponent(const wxString& strUID);
    // Merges what the source read from its server (only read; the copy keeps copies) into the
    // copy and fills the lists of components to upload and of components dropped. With
    // bDontRemoveMissing the server's map holds only changes, so nothing missing from it is
    // dropped. lastSync: the source's last completed sync in seconds since 1970. A component
    // still waiting for upload is never dropped, whatever the server returned; in a whole read
    // it is sent when it is as new as the server's version or newer, and also when the server
    // still holds the version it was made from (its X-TOSKAVELIN-CALDAV-ETAG), whatever the two
    // stamps say; a newer server version replaces it otherwise. With bDontRemoveMissing (a read
    // of changes) one that stillQueued says is still queued to be sent is never replaced: it goes
    // after the read. An item whose
    // removal waits is not taken from the server; a waiting removal of an item the server no
    // longer has (a whole read, or one the server reported deleted) is done.
    void MergeCalendars(const CIcalComponentMap& mapOnline, CIcalComponentArray arrayDeletedComponents,
                        bool bDontRemoveMissing, time_t lastSync,
                        const std::function<bool(icalcomponent*)>& stillQueued = nullptr);
    // Owned by the copy; read them while holding GetCriticalSection().
    const CIcalComponentArray& GetModifiedComponents() const { return m_ModifiedComponents; }
    const CIcalComponentArray& GetDeletedComponents() const { return m_DeletedComponents; }
    wxCriticalSection& GetCriticalSection() { return m_CritSect; }

    // The stored component under the key (owned by the copy, valid while the lock is held and
    // the entry unchanged), or null for a missing or empty entry.
    icalcomponent* GetComponent(const wxString& key);
    // Copies (owned by the caller) of the stored components that match, in no order.
    CIcalComponentArray Copies(const std::function<bool(icalcomponent*)>& match);
    // The number of entries holding a component.
    size_t GetComponentCount();
    bool IsChanged();
    const wxFileName& GetFile() const { return m_OfflineFile; }

    // The key of a component: its UID, with "-" and the RECURRENCE-ID in basic iCalendar form
    // (20261224, 20261224T090000 or 20261224T090000Z) for an overriding instance. Sources key the
    // maps they hand to the merge with it.
    static wxString GetFullID(icalcomponent* pIcalComponent);
    // > 0 when the first component is newer (LAST-MODIFIED, else DTSTAMP, else the null time,
    // chosen for each by itself), < 0 when older, 0 when equally new, to the second.
    static int CompareComponents(icalcomponent* pOriginalComponent, icalcomponent* pAddedComponent);
    // Adds to the calendar a copy of the VTIMEZONE the component's times use, unless zones
    // already holds that zone (it then does).
    static void AddTimeZoneOf(icalcomponent* pIcalComponent, icalcomponent* pCalendar, std::set<icaltimezone*>& zones);

private:
    void DoRemoveComponent(const wxString& key);
    // Drops the waiting removal under the key, if any; true when there was one.
    bool DropRemoval(const wxString& key);
    bool WriteFile(const std::string& text, wxString& error);
    void FreeLists();

    void Log(int type, const wxString& text) const;
    template <typename... Args> void LogArgs(int type, const wxString& format, const Args&... args) const
    {
        Log(type, CLog::Format(format, args...));
    }

    CIcalComponentMap m_Components;             // the copy; owns its components
    CIcalComponentMap m_Removals;               // removals waiting to be sent, marked; owned
    CIcalComponentArray m_ModifiedComponents;   // the last merge's uploads; owned
    CIcalComponentArray m_DeletedComponents;    // the last merge's drops; owned
    wxFileName m_OfflineFile;
    bool m_FileChanged = false;                 // memory differs from the file
    bool m_LoadFailed = false;                  // the file was there but could not be parsed
    mutable wxCriticalSection m_CritSect;       // re-entrant; guards every member above
};

#pragma once
// CSyncCopies: what the sync threads of the online sources do alike with the copies a server
// sends: the raw page kept for the trace, the server's copy of an uploaded item taking the
// place of the local one, the copies of a conflict taken without a pending mark, and the
// hand-over of a read to the store.
//
// Threads: static, no state; called on a source's sync thread. Components go to the store
// through Toskavelin_AddComponent, which takes them over.

#include <functional>

#include <libical/ical.h>
#include <wx/string.h>

#include "Plugins/Common/Offline.h"

class CPluginHandler;

class CSyncCopies
{
public:
    CSyncCopies() = delete;

    // Writes the reply of a page to the file of that name in the folder (by a temporary file
    // renamed over the old one) and logs "File: <path>".
    static void WriteDump(CPluginHandler* handler, const wxString& folder, const wxString& name, const wxString& text);
    // The SUMMARY of an item for a failure message, "*Empty*" without one.
    [[nodiscard]] static wxString Summary(icalcomponent* component);

    // Puts a read component (owned from now on) into the map under its UID, replacing (and
    // freeing) an earlier one of that UID; one without UID is freed.
    static void Put(CIcalComponentMap& map, icalcomponent* component);
    // Frees every component of the map and empties it.
    static void Free(CIcalComponentMap& map);

    // The server's copy (received, owned from now on; null: nothing happens) takes the place of
    // the sent item in the offline copy (not waiting for upload) and in the store (with flags).
    // A sent item of another UID (made here, now created on the server) leaves both as deleted
    // by the source, without a delete being sent. While a removal of the item waits in the
    // offline copy, neither takes the server's copy.
    static void ReplaceLocal(CPluginHandler* handler, icalcomponent* sent, icalcomponent* received, COffline* pOffline,
                             int flags);
    // The server's copies of a conflict (owned from now on; those without UID are freed) into
    // the offline copy, not waiting for upload, and the store with flags 0x8012; not those whose
    // removal waits in the offline copy.
    static void TakeServerCopies(CPluginHandler* handler, const CIcalComponentArray& copies, COffline* pOffline);
    // Hands a read to the store: every live item with flags 0 (but those whose removal or change
    // waits in the offline copy, when given: the calendar shows the user's), then every deleted
    // one with 0x8004; stops once quit says so. The map and the array are emptied; what was not
    // handed over is freed.
    static void HandOver(CPluginHandler* handler, CIcalComponentMap& online, CIcalComponentArray& deleted,
                         const std::function<bool()>& quit, COffline* pOffline = nullptr);
};

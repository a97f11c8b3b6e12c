#pragma once
// CGoogleSync: what the sync threads of both Google sources do alike with what Google sent: the
// raw page kept for the trace, a page token put into a query, Google's copy of an item taking
// the place of the local one, the copies a 409 reply holds, and the hand-over of a read to the
// store.
//
// Threads: static, no state; called on a source's sync thread. Components go to the store
// through Toskavelin_AddComponent, which takes them over.

#include <functional>

#include <libical/ical.h>
#include <wx/string.h>

#include "Plugins/Common/JSONValue.h"
#include "Plugins/Common/Offline.h"
#include "Plugins/GoogleCalendarPlugin/GoogleTransfer.h"

class CPluginHandler;

class CGoogleSync
{
public:
    CGoogleSync() = delete;

    // Writes the reply of a page to the file of that name in the folder (by a temporary file
    // renamed over the old one) and logs "File: <path>".
    static void WriteDump(CPluginHandler* handler, const wxString& folder, const wxString& name, const wxString& text);
    // A page token as a query value (Google's tokens need no escaping; anything else cannot
    // change the request).
    [[nodiscard]] static wxString EscapeToken(const wxString& token);
    // Whether a failed request's message is to be shown (errors not suppressed, not a poll's):
    // never for a refused token (it is renewed) or a lost connection (the loop tries again),
    // and for a 5xx only while told is not set (it is set then; the caller clears it once a
    // request succeeds), so
    // the retries and polls of an outage do not repeat it.
    [[nodiscard]] static bool MayTell(uint32_t result, const GoogleTransferReply& reply, bool& told);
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
                         const std::function<bool()>& quit);
};

#pragma once
// CUnansweredMark: a new item whose creating request may have reached the service without its
// reply coming back (it stalled, the connection was cut, the quit stopped it, or the reply did
// not hold the item) would be made twice if it were simply sent again. Such an item is marked
// until it is sent again: "<the program's clock, in ms since 1970, when it went> <digest>", the
// digest being the SHA-256 (hex) of a text the source makes of what it sent, and can make again
// of what the service lists. Before the item goes again the source asks the service for items
// created since the request went (by the service's clock) with that digest; one it did not make
// otherwise is taken as the one the request made.
//
// Threads: static, no state; any thread.

#include <cstdint>

#include <libical/ical.h>
#include <wx/string.h>

class COffline;

class CUnansweredMark
{
public:
    CUnansweredMark() = delete;

    // The property that carries the mark on a change kept for later; never sent.
    static constexpr const char* c_Property = "X-TOSKAVELIN-UNANSWERED";
    // How much earlier than the request went a service may say the item it made was created: a
    // Date header counts whole seconds.
    static constexpr int64_t c_CreatedSlackMillis = 2000;

    // The SHA-256 of the text's UTF-8 bytes in lowercase hex; empty when it cannot be made.
    [[nodiscard]] static wxString Digest(const wxString& text);
    // The mark of a request that went at sentAt (CClock, ms) with what the text describes.
    [[nodiscard]] static wxString Make(int64_t sentAt, const wxString& text);
    // The two parts of a mark; false for anything that is not one.
    [[nodiscard]] static bool Read(const wxString& mark, int64_t& sentAt, wxString& digest);
    // The earliest creation time (ms since 1970, by the service's clock) of an item the request
    // that went at sentAt (CClock) may have made: serverNow is the service's clock now (the Date
    // of its last reply, UTC; the null time when it gave none, taken as the program's).
    [[nodiscard]] static int64_t Since(int64_t sentAt, const icaltimetype& serverNow);
    // Marks the change as it is kept (sent again, or kept for the next start) and the offline
    // copy's version of it (pOffline may be null), which is saved, so the mark outlives a
    // restart and the copy still holds the change unchanged.
    static void Mark(icalcomponent* component, COffline* pOffline, const wxString& mark);
    // The mark of a change; empty when it has none.
    [[nodiscard]] static wxString Of(icalcomponent* component);
};

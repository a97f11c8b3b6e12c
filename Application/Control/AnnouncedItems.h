#pragma once
// The items that a source announced before handing them over (a read of a whole file says how
// many follow) and has not staged yet, by calendar. While a calendar's hand-over runs, a flush
// would take only a part of it: the part would be drawn and drawn again with the rest a moment
// later. The source threads announce and stage; the GUI thread asks.
#include <cstddef>

#include <wx/string.h>

class CCalendarHandler;

class CAnnouncedItems
{
public:
    // count items of the handler's calendar follow (added to what it announced before).
    static void Announce(const CCalendarHandler* handler, size_t count);
    // One item of the handler's calendar was staged; nothing when it announced none.
    static void Staged(const CCalendarHandler* handler);
    // The calendar's pass is over: what it announced and never staged (an item that could not
    // be read, a quit) is no longer waited for.
    static void PassEnded(const wxString& calendar);
    // Whether a calendar still has announced items to stage.
    static bool AnyPending();
    // Forgets every announcement (the calendars' handlers were deleted, their threads stopped).
    static void Forget();
};

#pragma once
// CCalendarItemSettings: how a skin's "calendar" element and its children configure the month
// calendar item. The skin reader collects the attributes of the element and of its children
// ("days", "exdays", "events", "eventtext", "weeknums", "weekdays", ...) and hands them over;
// Apply calls the item's setters with the values read as the skin format says: integers in base
// 10 (a value without leading digits reads as 0), a flag on when its number is not 0 (only 1
// for "keeptodayinplace"), margins as four comma-separated integers (cut or padded with
// zeros), a layout word in any case. A child's setters run only when the child is there, with
// the defaults of the format for its missing attributes; the day coordinates are always set,
// so a calendar without them gets 62 zeros. GUI thread (the item is).

#include <map>

#include <wx/string.h>

class CItemCalendar;

// The attributes of the "calendar" element (under the name "calendar") and of each child
// element present, by element name and attribute name (both lower case).
typedef std::map<wxString, std::map<wxString, wxString>> CCalendarSkinAttributes;

class CCalendarItemSettings
{
public:
    static void Apply(CItemCalendar& calendar, const CCalendarSkinAttributes& attributes);
};

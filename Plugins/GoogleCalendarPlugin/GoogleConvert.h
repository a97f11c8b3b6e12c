#pragma once
// CGoogleConvert: what the Google Calendar and Google Tasks converters share on iCalendar
// components: the program's own X properties, typed standard properties, the edit path of an
// item read from Google, and the removal of every Google property from an item that comes from
// anywhere else (an imported or dropped file).
//
// An edit path (X-TOSKAVELIN-GOOGLE-EDIT) is "<calendar or list id>|<resource URL>". It is
// used only when the URL is the current calendar's (or list's) own resource on Google's REST
// interface: the API root, the collection's path and one plain item segment. Anything else
// gives an empty path, so the item is created anew in the current collection; the bearer token
// and key never go to an address an item carries.
//
// Threads: static, no state; each call works on one component its caller owns.

#include <libical/ical.h>
#include <wx/string.h>

class CPluginHandler;

class CGoogleConvert
{
public:
    CGoogleConvert() = delete;

    // The prefix of every X property a Google source keeps on its items.
    static constexpr const char* c_GooglePrefix = "X-TOSKAVELIN-GOOGLE-";

    // The value of the first X property of that name (exact case); empty without one.
    [[nodiscard]] static wxString GetXProperty(icalcomponent* component, const wxString& name);
    [[nodiscard]] static icalproperty* GetFirstXProperty(icalcomponent* component, const wxString& name);
    // Adds an X property; one of the same name that is there stays.
    static void CreateXProperty(icalcomponent* component, const wxString& name, const wxString& value);
    // Adds a property of the kind with a TEXT value.
    static void AddIcalProperty(icalcomponent* component, icalproperty_kind kind, const wxString& text);
    // Adds a property of the kind with a DATE or DATE-TIME value; with tzid, a time in a zone
    // other than UTC carries the zone's TZID (a UTC time is written with its "Z").
    static void AddTimeProperty(icalcomponent* component, icalproperty_kind kind, const icaltimetype& time, bool tzid);

    // The resource URL of the item for changing or deleting it, or empty (create it anew).
    // collectionPath: the collection's path below the API root, ending in "/", such as
    // "/calendar/v3/calendars/<id>/events/". Logs the value at debug level; a value naming
    // another collection id gives the warning "The calendar in the edit url does not match
    // %s - %s. Creating a new event...".
    [[nodiscard]] static wxString GetGooglePath(icalcomponent* component, const wxString& id,
                                                const wxString& collectionPath, CPluginHandler* handler);

    // The TEXT value of the first property of the kind; empty without one.
    [[nodiscard]] static wxString GetText(icalcomponent* component, icalproperty_kind kind);
    // The DATE or DATE-TIME value of the first property of the kind, its zone found by its TZID
    // (none when unknown) or UTC; the null time without one.
    [[nodiscard]] static icaltimetype GetTime(icalcomponent* component, icalproperty_kind kind);
    // The Google id of an item we read (its UID after prefix, "GOOGLE-EVENT-"), for the body of
    // its upload; empty for another UID, and for none with the error line missingLine.
    [[nodiscard]] static wxString GoogleId(icalcomponent* component, const wxString& prefix, CPluginHandler* handler,
                                           const char* missingLine);
    // Whether a text can be an item's id at Google: letters, digits and "-_.@", not "null".
    [[nodiscard]] static bool IsItemId(const wxString& id);

    // Removes every X-TOSKAVELIN-GOOGLE-* property of the component and its subcomponents;
    // the number removed.
    static int RemoveGoogleProperties(icalcomponent* component);

    // Logs through the handler, or the program's log without one, every secret cut out.
    static void Log(CPluginHandler* handler, int level, const wxString& text);
};

#pragma once
// CIcalFields: what the online sources' converters share on single properties of an item:
// a property's text or time read, a text or time property added, the digits of a service's
// date text, and a logged line with any secret cut out.
//
// Threads: static, no state; each call works on one component its caller owns.

#include <libical/ical.h>
#include <wx/string.h>

class CPluginHandler;

class CIcalFields
{
public:
    CIcalFields() = delete;

    // The TEXT value of the first property of the kind; empty without one.
    [[nodiscard]] static wxString GetText(icalcomponent* component, icalproperty_kind kind);
    // The DATE or DATE-TIME value of the first property of the kind, its zone found by its TZID
    // (none when unknown) or UTC; the null time without one.
    [[nodiscard]] static icaltimetype GetTime(icalcomponent* component, icalproperty_kind kind);
    // Adds a property of the kind with a TEXT value.
    static void AddText(icalcomponent* component, icalproperty_kind kind, const wxString& text);
    // Adds a property of the kind with a DATE or DATE-TIME value; with tzid, a time in a zone
    // other than UTC carries the zone's TZID (a UTC time is written with its "Z"), so a saved
    // copy reads it back in its zone.
    static void AddTime(icalcomponent* component, icalproperty_kind kind, const icaltimetype& time, bool tzid);
    // The decimal number of count digits at position at; false when any is no digit.
    [[nodiscard]] static bool Digits(const wxString& text, size_t at, size_t count, int& value);
    // Logs as CScrubbedLog::Write does (an item's text may carry what looks like a token or key).
    static void Log(CPluginHandler* handler, int level, const wxString& text);
};

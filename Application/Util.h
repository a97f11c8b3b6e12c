#pragma once
// CUtil: the static helpers that the whole program shares. They keep no state between calls;
// the text, list, number and iCalendar helpers are also called on the calendar sources' threads.
// Helpers that need the GUI toolkit (colours, icons) are defined in UtilGui.cpp, which is part
// of the GUI library; everything else is in Util.cpp.

#include <unordered_map>
#include <unordered_set>

#include <wx/string.h>

// Hash containers keyed by text, case-sensitive.
typedef std::unordered_map<wxString, wxString> CStringMap;
typedef std::unordered_map<wxString, CStringMap> CStringMapMap;
typedef std::unordered_set<wxString> CStringSet;

class CUtil
{
public:
    // ---- Value parsing and formatting helpers -------------------------------------------

    // Every "/" becomes "_#FS#_": a text used as an INI key must not hold the group separator.
    static wxString EncodeForIni(const wxString& text);
    // Every "_#FS#_" becomes "/".
    static wxString DecodeForIni(const wxString& text);

    // ---- iCalendar property helpers -----------------------------------------------------

    // ---- Date and time text -------------------------------------------------------------

    // ---- Screen geometry, dialog placement and paths ------------------------------------

    // The full path of the running program file.
    static wxString GetExecutablePath();
};

#pragma once
// CUtil: the static helpers that the whole program shares. They keep no state between calls;
// the text, list, number and iCalendar helpers are also called on the calendar sources' threads.
// Helpers that need the GUI toolkit (colours, icons) are defined in UtilGui.cpp, which is part
// of the GUI library; everything else is in Util.cpp.

#include <unordered_map>
#include <unordered_set>

#include <wx/string.h>

class wxMemoryBuffer;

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

    // ---- Seed of the stored-password encoding -------------------------------------------

    // The seed file "randomseed" of a settings folder.
    static wxString GetRandomSeedPath(const wxString& settingsFolder);
    // Its first 4 bytes; nothing when it cannot be read or holds fewer than 4 bytes.
    static wxMemoryBuffer GetRandomSeed(const wxString& settingsFolder);
    // Writes a new 4-byte seed (mode 0600, through a temporary file renamed over the old one)
    // and returns it; nothing when the file cannot be written. A new seed makes every value
    // stored with the old one unreadable: only the stored-password encoding calls this, and
    // only when no seed exists.
    static wxMemoryBuffer CreateRandomSeed(const wxString& settingsFolder);
};

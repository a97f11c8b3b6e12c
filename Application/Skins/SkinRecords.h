#pragma once
// The plain records that describe a skin beside the live objects: its variables (Variable and
// the maps that hold them). A record owns nothing but its texts and copies field by field.

#include <unordered_map>

#include <wx/arrstr.h>
#include <wx/string.h>

// One skin variable: a size, colour, text, switch or format that the user may change without
// editing the skin. Attribute values name it between percent signs.
struct Variable
{
    bool hidden = false;    // not offered to the user for editing
    wxString skin;          // left empty in a skin's own maps (their keys say it); filled in
    wxString window;        //   copies that collect the variables of several windows
    wxString name;
    wxString defaultValue;  // as the skin declared it
    wxString value;         // the value in memory: the declared one until it is changed
    wxString values;        // the allowed values, as the skin wrote them
    wxString description;   // shown to the user
    wxString type;          // "boolean", "timeformat" and "dateformat" are read specially
};

// Variable name to its record.
typedef std::unordered_map<wxString, Variable> CVariableMap;
// Window id to the variables of that window; the id "" holds the variables of the whole skin.
typedef std::unordered_map<wxString, CVariableMap> CVariableMapMap;

// What the skin bits of SkinInfo::support say.
enum SKIN_SUPPORT
{
    SKIN_SUPPORT_XML = 1,
    SKIN_SUPPORT_INI = 2,
    SKIN_SUPPORT_TOOLTIP = 4,
    SKIN_SUPPORT_TRAYICON = 8,
    SKIN_SUPPORT_ALARM = 16,
    SKIN_SUPPORT_TODAY = 32,
};

// The description of one installed skin. Whoever is handed one deletes it.
struct SkinInfo
{
    wxString version;
    wxString author;
    wxString email;
    wxString homepage;
    wxString screenshot;         // location of a preview picture
    wxString comment;
    wxString history;
    wxArrayString windows;           // ids of the skin's windows
    wxArrayString defaultWindows;    // opened when the skin is chosen without a window list; empty: all
    wxArrayString installedAddons;
    wxArrayString trayIconElements;  // element ids the user may choose for the tray icon
    CVariableMapMap variables;       // copies of the skin's variables
    int support = 0;                 // SKIN_SUPPORT bits
};

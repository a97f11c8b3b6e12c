#pragma once
// The plain records that describe a skin beside the live objects: its variables (Variable and
// the maps that hold them). A record owns nothing but its texts and copies field by field.

#include <unordered_map>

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

#pragma once
// Hash containers keyed by text, case-sensitive.

#include <unordered_map>
#include <unordered_set>

#include <wx/string.h>

typedef std::unordered_map<wxString, wxString> CStringMap;
typedef std::unordered_map<wxString, CStringMap> CStringMapMap;
typedef std::unordered_set<wxString> CStringSet;

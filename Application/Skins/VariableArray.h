#pragma once
// Skin variables handed out for editing, their order, and the names that may become settings keys.
#include <vector>

#include <wx/string.h>

struct Variable;

// Records handed out for editing; whoever hands them out says who deletes them.
typedef std::vector<Variable*> CVariableArray;

// The order variables are shown in: skin name followed directly by variable name, in any case.
// Negative, 0 or positive, as a comparison of the two pointed-to records.
int SortVariables(Variable** a, Variable** b);

// A variable name that may become a settings key: not empty and without "/", "\\", ".." or
// control characters, so that a skin can never reach another settings group with it.
bool IsPlainVariableName(const wxString& strName);

#pragma once
// CDefaultFormat: how a time or date format setting asks for the program's own format: empty,
// or "Default" as written or in the user's language. Holds only that word, translated once for
// each language in use on each thread that asks; any thread.
#include <wx/string.h>

class CDefaultFormat
{
public:
    // Whether the format setting asks for the program's own format.
    static bool Is(const wxString& format);
    // "Default" in the user's language.
    static const wxString& Translated();
};

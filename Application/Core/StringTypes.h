#pragma once
// Hash containers keyed by text, case-sensitive, and what a character of text may be.

#include <unordered_map>
#include <unordered_set>

#include <wx/string.h>

typedef std::unordered_map<wxString, wxString> CStringMap;
typedef std::unordered_map<wxString, CStringMap> CStringMapMap;
typedef std::unordered_set<wxString> CStringSet;

// Whether UTF-8 can hold the character: a Unicode scalar value (no surrogate, nothing past
// U+10FFFF). The toolkit's lenient decoding can put others into a string, and its strict
// encoding stops at them.
inline bool IsUnicodeScalar(wxUint32 ch)
{
    return ch <= 0x10FFFF && (ch < 0xD800 || ch > 0xDFFF);
}

// The text with every character UTF-8 cannot hold replaced by U+FFFD; how many were.
inline size_t MakeUnicodeScalars(wxString& text)
{
    size_t replaced = 0;
    for (wxString::iterator it = text.begin(); it != text.end(); ++it)
        if (!IsUnicodeScalar(static_cast<wxUint32>((*it).GetValue())))
        {
            *it = wxUniChar(0xFFFD);
            ++replaced;
        }
    return replaced;
}

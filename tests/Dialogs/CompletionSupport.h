#pragma once
// What the tests of the completing fields share: a field's text with its selection shown.
#include <string>

#include <wx/textentry.h>

// The entry's text with its selection marked by [ and ].
inline std::string ShownWithSelection(wxTextEntry& entry)
{
    long from = 0;
    long to = 0;
    entry.GetSelection(&from, &to);
    wxString text = entry.GetValue();
    if (from != to)
        text = text.Left(from) + "[" + text.Mid(from, to - from) + "]" + text.Mid(to);
    return text.utf8_str().data();
}

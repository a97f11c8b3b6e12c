#pragma once
// CAutoCompleter: the inline completion that the auto-completing fields share. While the user
// types at the end of the text, the word being typed is completed from a list of strings: the
// first string that starts with the word (case ignored) replaces it, and the part the user did
// not type is selected, so that the next character typed replaces it. In a list field the
// words are separated by ";": only the last one is completed, and a completed word ends with
// ";" so that the next one can follow; a single-value field completes its whole text.
//
// A deleting key (Backspace, Delete, Clear) lets the text change it causes through without
// completing again, until the next idle time; the text set by a completion is let through too.
// The owner calls OnTextChanged, OnKeyDown and OnIdle from its handlers. GUI thread only.
#include <wx/arrstr.h>
#include <wx/string.h>

class wxComboBox;
class wxTextEntry;

class CAutoCompleter
{
public:
    explicit CAutoCompleter(bool bList = true) : m_List(bList) {}

    // The text of the entry changed: completes it from the strings, in their order. Whether the
    // change is to be passed on: every change is, but the one a completion replaced by its own
    // (which the owner sees instead), so the owner always learns the latest text.
    bool OnTextChanged(wxTextEntry& entry, const wxArrayString& items);
    // A key went down in the entry.
    void OnKeyDown(int keyCode);
    void OnIdle() { m_IgnoreNextTextEdit = false; }

    // The completed text of `text` typed at its end, or an empty string when nothing completes
    // it: prefix (up to the last ";" and the spaces after it) + the first matching string,
    // followed by ";" in a list field.
    static wxString Complete(const wxString& text, const wxArrayString& items, bool bList);
    // Whether the box shows the entry chosen from its list, which is not completed further.
    static bool ShowsChosenEntry(const wxComboBox& box);

private:
    bool m_List;                        // words separated by ";"
    bool m_IgnoreNextTextEdit = false;  // a deleting key: its change is not completed
    bool m_Completing = false;          // the change is the completion's own
};

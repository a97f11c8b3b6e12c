/*
 * Completes typed text in an entry and keeps its own edits from triggering it again. Complete is a
 * plain lookup without state; OnTextChanged decides whether it may run, using the mark OnKeyDown
 * leaves and m_Completing, which is set while SetValue re-enters OnTextChanged through the text
 * event.
 */
#include "Application/Dialogs/AutoCompleter.h"

#include <wx/combobox.h>
#include <wx/defs.h>
#include <wx/textentry.h>

wxString CAutoCompleter::Complete(const wxString& text, const wxArrayString& items, bool bList)
{
    wxString prefix;
    wxString word = text;
    if (bList)
    {
        // Searches from the end. "Work; ho" splits into the prefix "Work; " and the word "ho", so
        // an item "Home" gives "Work; Home;".
        const int separator = text.Find(';', true);
        if (separator != wxNOT_FOUND)
        {
            size_t start = static_cast<size_t>(separator) + 1;
            while (start < text.length() && text[start] == ' ')
                ++start;
            prefix = text.Left(start);
            word = text.Mid(start);
        }
    }
    word.MakeLower();
    if (word.empty())
        return wxString();
    for (const wxString& item : items)
    {
        if (!item.Lower().StartsWith(word))
            continue;
        // Typed in full: nothing to add, and no separator either.
        if (item.length() == word.length())
            return wxString();
        return prefix + item + (bList ? ";" : "");
    }
    return wxString();
}

bool CAutoCompleter::ShowsChosenEntry(const wxComboBox& box)
{
    const int chosen = box.GetSelection();
    // The selection alone is not enough, as the text may differ from the selected entry.
    return chosen != wxNOT_FOUND && box.GetValue() == box.GetString(static_cast<unsigned>(chosen));
}

bool CAutoCompleter::OnTextChanged(wxTextEntry& entry, const wxArrayString& items)
{
    if (m_Completing)
        return true;
    if (m_IgnoreNextTextEdit)
    {
        // Cleared at the first change, so one deletion holds back one completion.
        m_IgnoreNextTextEdit = false;
        return true;
    }
    // Typing in the middle of the text never completes.
    const long typed = entry.GetInsertionPoint();
    if (typed != entry.GetLastPosition())
        return true;
    const wxString completed = Complete(entry.GetValue(), items, m_List);
    if (completed.empty())
        return true;
    m_Completing = true;
    entry.SetValue(completed);
    // For "Work; ho" the caret stood at 8, so 8 to 11 ("me;") is selected.
    entry.SetSelection(typed, entry.GetLastPosition());
    m_Completing = false;
    // The owner has seen the completed text in the change the completion made.
    return false;
}

void CAutoCompleter::OnKeyDown(int keyCode)
{
    if (keyCode == WXK_BACK || keyCode == WXK_DELETE || keyCode == WXK_CLEAR || keyCode == WXK_NUMPAD_DELETE)
        m_IgnoreNextTextEdit = true;
}

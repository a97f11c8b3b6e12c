#pragma once
// CAutoCompleteComboBox: the bitmap combo box of the category fields (the editors and the bulk
// change dialog). Typing completes the last of the ";"-separated names from the box's own
// entries (CAutoCompleter). The box keeps its text-changed and list-selection events to
// itself: the window that holds it reads its text when it needs it, and none of its change
// handlers runs for the box. Tab moves the focus on as in any combo box (the toolkit's own
// navigation); a completed name is already in the text. GUI thread only.
#include <wx/bmpcbox.h>

#include "Application/Dialogs/AutoCompleter.h"

class CAutoCompleteComboBox : public wxBitmapComboBox
{
public:
    CAutoCompleteComboBox() = default;   // for the layout loader, which creates it later
    CAutoCompleteComboBox(wxWindow* parent, wxWindowID id, const wxString& value = wxString(),
                          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, int n = 0,
                          const wxString choices[] = nullptr, long style = 0,
                          const wxValidator& validator = wxDefaultValidator,
                          const wxString& name = wxBitmapComboBoxNameStr);

private:
    void OnTextUpdated(wxCommandEvent& event);
    void OnComboBox(wxCommandEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnIdle(wxIdleEvent& event);

    CAutoCompleter m_Completer{true};

    wxDECLARE_DYNAMIC_CLASS(CAutoCompleteComboBox);
    wxDECLARE_EVENT_TABLE();
};

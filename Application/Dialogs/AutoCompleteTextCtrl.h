#pragma once
// CAutoCompleteTextCtrl: a single-line text field that completes the word being typed from
// m_ArrayItems (CAutoCompleter): in a list field (the default) the last of the ";"-separated
// words, in a single-value field the whole text. Tab takes a completion (the caret goes to
// the end of the text); without one, Tab and Shift+Tab move the focus on and back, and no tab
// character is ever typed. The layout resources may create it in place of a text field
// (subclass "CAutoCompleteTextCtrl"). Every change of the text reaches the owner's handlers
// (a completion as the completed text). GUI thread only.
#include <wx/arrstr.h>
#include <wx/textctrl.h>

#include "Application/Dialogs/AutoCompleter.h"

class CAutoCompleteTextCtrl : public wxTextCtrl
{
public:
    CAutoCompleteTextCtrl() = default;   // for the layout loader, which creates it later
    CAutoCompleteTextCtrl(wxWindow* parent, wxWindowID id, const wxString& value = wxString(),
                          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                          const wxValidator& validator = wxDefaultValidator,
                          const wxString& name = wxTextCtrlNameStr);

    // Whether words are separated by ";" (true from the start) or the whole text is one value.
    void SetList(bool bList) { m_Completer = CAutoCompleter(bList); }

    // The completion list, in the order in which candidates are tried; the owner fills it.
    wxArrayString m_ArrayItems;

private:
    void OnTextEntered(wxCommandEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnChar(wxKeyEvent& event);

    CAutoCompleter m_Completer{true};

    wxDECLARE_DYNAMIC_CLASS(CAutoCompleteTextCtrl);
    wxDECLARE_EVENT_TABLE();
};

#include "Application/Dialogs/AutoCompleteComboBox.h"

wxIMPLEMENT_DYNAMIC_CLASS(CAutoCompleteComboBox, wxBitmapComboBox);

wxBEGIN_EVENT_TABLE(CAutoCompleteComboBox, wxBitmapComboBox)
    EVT_TEXT(wxID_ANY, CAutoCompleteComboBox::OnTextUpdated)
    EVT_COMBOBOX(wxID_ANY, CAutoCompleteComboBox::OnComboBox)
    EVT_KEY_DOWN(CAutoCompleteComboBox::OnKeyDown)
    EVT_IDLE(CAutoCompleteComboBox::OnIdle)
wxEND_EVENT_TABLE()

CAutoCompleteComboBox::CAutoCompleteComboBox(wxWindow* parent, wxWindowID id, const wxString& value,
                                             const wxPoint& pos, const wxSize& size, int n, const wxString choices[],
                                             long style, const wxValidator& validator, const wxString& name)
    // Without wxTE_PROCESS_TAB: with it the toolkit's combo box keeps Tab in its own arrow
    // button, and the focus could not leave the box by the keyboard.
    : wxBitmapComboBox(parent, id, value, pos, size, n, choices, style, validator, name)
{
}

void CAutoCompleteComboBox::OnTextUpdated(wxCommandEvent&)
{
    // A chosen entry is there whole: only typing completes.
    if (!CAutoCompleter::ShowsChosenEntry(*this))
        (void)m_Completer.OnTextChanged(*this, GetStrings());
}

void CAutoCompleteComboBox::OnComboBox(wxCommandEvent&)
{
}

void CAutoCompleteComboBox::OnKeyDown(wxKeyEvent& event)
{
    m_Completer.OnKeyDown(event.GetKeyCode());
    event.Skip();
}

void CAutoCompleteComboBox::OnIdle(wxIdleEvent& event)
{
    m_Completer.OnIdle();
    event.Skip();
}

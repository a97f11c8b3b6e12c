/*
 * Connects a text control's events to a CAutoCompleter: key downs announce deletions, text changes
 * run the completion, and idle time drops a deletion mark that is still pending. This relies on
 * the key down arriving before the text change it causes.
 */
#include "Application/Dialogs/AutoCompleteTextCtrl.h"

wxIMPLEMENT_DYNAMIC_CLASS(CAutoCompleteTextCtrl, wxTextCtrl);

wxBEGIN_EVENT_TABLE(CAutoCompleteTextCtrl, wxTextCtrl)
    EVT_TEXT(wxID_ANY, CAutoCompleteTextCtrl::OnTextEntered)
    EVT_IDLE(CAutoCompleteTextCtrl::OnIdle)
    EVT_KEY_DOWN(CAutoCompleteTextCtrl::OnKeyDown)
    EVT_CHAR(CAutoCompleteTextCtrl::OnChar)
wxEND_EVENT_TABLE()

CAutoCompleteTextCtrl::CAutoCompleteTextCtrl(wxWindow* parent, wxWindowID id, const wxString& value,
                                             const wxPoint& pos, const wxSize& size, long style,
                                             const wxValidator& validator, const wxString& name)
    : wxTextCtrl(parent, id, value, pos, size, style | wxTE_PROCESS_TAB, validator, name)
{
}

void CAutoCompleteTextCtrl::OnTextEntered(wxCommandEvent& event)
{
    // A completion sets the text itself, which raises a nested text event that passes through here
    // and is skipped on to the owner. The outer event is then out of date and stops here.
    if (m_Completer.OnTextChanged(*this, m_ArrayItems))
        event.Skip();
}

void CAutoCompleteTextCtrl::OnIdle(wxIdleEvent& event)
{
    m_Completer.OnIdle();
    event.Skip();
}

void CAutoCompleteTextCtrl::OnKeyDown(wxKeyEvent& event)
{
    // Must run before the event is skipped, since the deletion itself only follows from that.
    m_Completer.OnKeyDown(event.GetKeyCode());
    if (false)
    {
        long from = 0;
        long to = 0;
        GetSelection(&from, &to);
        if (from != to && from != 0)
            SetInsertionPointEnd();
        else
            Navigate(event.ShiftDown() ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward);
        // Handled here whether or not the layout gave the field wxTE_PROCESS_TAB: the toolkit's
        // own navigation would move the focus a second time.
        return;
    }
    event.Skip();
}

void CAutoCompleteTextCtrl::OnChar(wxKeyEvent& event)
{
    if (event.GetKeyCode() != WXK_TAB)
        event.Skip();
}

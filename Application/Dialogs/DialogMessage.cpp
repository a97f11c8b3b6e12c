#include "Application/Dialogs/DialogMessage.h"

#include <wx/msgdlg.h>

#include "Application/Core/Log.h"

std::function<int(const wxString& title, const wxString& message)> CDialogMessage::c_TestAnswer;

int CDialogMessage::Question(wxWindow* pParent, const wxString& strTitle, const wxString& strMessage, bool addToAll)
{
    if (addToAll)
        CLog::Debug("CDialogMessage::Question: the \"to all\" buttons are not built yet");
    if (c_TestAnswer)
        return c_TestAnswer(strTitle, strMessage);
    wxMessageDialog dialog(pParent, strMessage, strTitle, wxYES_NO | wxICON_QUESTION);
    return dialog.ShowModal() == wxID_YES ? MESSAGE_BUTTON_YES : MESSAGE_BUTTON_NO;
}

#pragma once
// CDialogMessage: the common message box. For now only the question that start-up asks is
// here; the boxes that remember "don't show this again" come with the dialogs.
#include <functional>

#include <wx/string.h>

class wxWindow;

// Ids of the message box's buttons, as Question returns them.
enum eMessageButton
{
    MESSAGE_BUTTON_OK = 5100,
    MESSAGE_BUTTON_CANCEL = 5101,
    MESSAGE_BUTTON_YES = 5103,
    MESSAGE_BUTTON_NO = 5104,
    MESSAGE_BUTTON_YES_TO_ALL = 5113,
    MESSAGE_BUTTON_NO_TO_ALL = 5114,
};

class CDialogMessage
{
public:
    // A modal question with Yes and No (pParent may be null); the id of the button pressed.
    // Esc answers No.
    static int Question(wxWindow* pParent, const wxString& strTitle, const wxString& strMessage, bool addToAll);

    // Test seam: when set, it answers every question in place of the user.
    static std::function<int(const wxString& title, const wxString& message)> c_TestAnswer;
};

#pragma once
// CDialogMessage: the common message box: a question with Yes and No, and a box with buttons
// of its own labels (the settings refresh's questions). The boxes that remember "don't show
// this again" come with the dialogs.
#include <functional>
#include <utility>
#include <vector>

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

    // What kind of message a box shows, by its icon.
    enum eKind
    {
        KIND_INFORMATION,
        KIND_QUESTION,
        KIND_WARNING,
        KIND_ERROR,
    };
    // A modal box with the window title strCaption, the bold title strTitle over the message
    // and one button per (id, label) in order; the id of the button pressed, or the last
    // button's id when the box is closed otherwise.
    static int Show(wxWindow* pParent, const wxString& strCaption, const wxString& strTitle,
                    const wxString& strMessage, eKind kind, const std::vector<std::pair<int, wxString>>& buttons);

    // Test seam: when set, it answers every question in place of the user.
    static std::function<int(const wxString& title, const wxString& message)> c_TestAnswer;
};

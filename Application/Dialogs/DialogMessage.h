#pragma once
// CDialogMessage: the common message box. A box holds one or more messages, each a row with an
// icon, a bold title and a wrapped text, above a row of buttons, and returns the id of the
// button that ended it. It is used modally through the static functions (Warning, Error,
// Information, Information2, Question, Show), modally or modelessly through Create, and by
// callers that add their own buttons and messages and call ShowModal. A repeated message only
// renews the title of its row. Esc answers the box's default (No, 5104, unless the caller set
// another), a button's "&" letter presses it, Enter presses the focused button (the first one
// added has the focus).
//
// A box never waits for nobody: a test answers it through c_TestAnswer; a box raised while
// none can be shown (no display, or the program is quitting) is logged with its text and
// answers its default. A box may carry a "Don't ask again" choice under a key: once the user
// ticks it and presses a button, that button's id is stored in the settings (group
// "DontAskAgain") and the next box under the key answers it without opening; ForgetAnswer and
// ForgetAllAnswers give the question back.
//
// GUI thread only; other threads post their messages to the control window (ShowAsync).
#include <functional>
#include <utility>
#include <vector>

#include <wx/dialog.h>
#include <wx/string.h>

class wxBoxSizer;
class wxCheckBox;
class wxPanel;
class wxWindow;

// Ids of the message box's buttons (the toolkit's standard ids).
enum eMessageButton
{
    MESSAGE_BUTTON_OK = 5100,
    MESSAGE_BUTTON_CANCEL = 5101,
    MESSAGE_BUTTON_YES = 5103,
    MESSAGE_BUTTON_NO = 5104,
    MESSAGE_BUTTON_YES_TO_ALL = 5113,
    MESSAGE_BUTTON_NO_TO_ALL = 5114,
};

// Message kinds: the toolkit's icon style bits.
enum eMessageKind
{
    MESSAGE_KIND_WARNING = 256,
    MESSAGE_KIND_ERROR = 512,
    MESSAGE_KIND_QUESTION = 1024,
    MESSAGE_KIND_INFORMATION = 2048,
};

class CDialogMessage : public wxDialog
{
public:
    // An empty box; stay-on-top is added to the style; the window is named "MessageDialog%i"
    // with the number of boxes that existed before.
    CDialogMessage(wxWindow* pParent, wxWindowID id, const wxString& strTitle,
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                   long style = wxDEFAULT_DIALOG_STYLE);
    ~CDialogMessage() override;

    // Appends a button; the first one added gets the keyboard focus.
    void AddButton(int id, const wxString& strLabel, bool bEnabled = true);
    // Adds a message row (kind: eMessageKind; any other value shows no icon), or renews the
    // title of a row whose text is the same once spaces and line feeds are dropped, ignoring
    // case. Above 600 pixels of height new messages are dropped.
    void AddMessage(int kind, const wxString& strTitle, const wxString& strMessage);
    // Shows the "Don't ask again" choice; the answer is remembered under the key.
    void SetDontAskAgain(const wxString& strKey);
    // What Esc, the close box, a quit and a box that cannot be shown answer (5104 at first).
    void SetDefaultAnswer(int id);
    int GetDefaultAnswer() const { return m_DefaultAnswer; }
    // Places the box, runs it modally and returns the id of the button that ended it (or the
    // remembered, tested or default answer without showing it).
    int ShowModal() override;

    // A box on the heap, unshown, from a title, a line feed and the message, with the buttons
    // of the style bits (wxYES, wxNO, wxOK, wxCANCEL) and the style's icon bits as its kind.
    static CDialogMessage* Create(wxWindow* pParent, long style, const wxString& strText);
    static void Warning(wxWindow* pParent, const wxString& strTitle, const wxString& strMessage);
    static void Error(wxWindow* pParent, const wxString& strTitle, const wxString& strMessage);
    static void Information(wxWindow* pParent, const wxString& strTitle, const wxString& strMessage);
    // OK and Cancel; the id pressed.
    static int Information2(wxWindow* pParent, const wxString& strTitle, const wxString& strMessage);
    // Yes, [Yes to All,] No[, No to All]; the id pressed. Esc answers No. With a key the box
    // offers "Don't ask again".
    static int Question(wxWindow* pParent, const wxString& strTitle, const wxString& strMessage, bool addToAll,
                        const wxString& strDontAskKey = wxString());

    // What kind of message a box made by Show shows, by its icon.
    enum eKind
    {
        KIND_INFORMATION,
        KIND_QUESTION,
        KIND_WARNING,
        KIND_ERROR,
    };
    // A modal box with the window title strCaption (the kind's title when empty), the bold
    // title strTitle over the message and one button per (id, label) in order; the id of the
    // button pressed, or the last button's id when the box is closed otherwise.
    static int Show(wxWindow* pParent, const wxString& strCaption, const wxString& strTitle,
                    const wxString& strMessage, eKind kind, const std::vector<std::pair<int, wxString>>& buttons,
                    const wxString& strDontAskKey = wxString());

    // The control window's one modeless box: shown with the text when none is on screen, else
    // the message is added to the box on screen.
    static void ShowAsync(const wxString& strText, long style);
    // Ends every box: a modal one with Cancel (5101), any other is destroyed.
    static void DestroyWindows();
    static void RememberWindowPositions(bool bRemember) { c_RememberPositions = bRemember; }

    // The answer stored for the key; wxID_NONE when none is.
    static int GetRememberedAnswer(const wxString& strKey);
    static void ForgetAnswer(const wxString& strKey);
    static void ForgetAllAnswers();

    // Test seam: when set, it answers every box (title and text of its last message) in place
    // of the user, and is handed each message of ShowAsync instead of the modeless box.
    static std::function<int(const wxString& title, const wxString& message)> c_TestAnswer;

    static int GetInstanceCount() { return c_Instances; }

private:
    void OnCharHook(wxKeyEvent& event);
    void OnButton(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    // Ends the box with the id: modally, or by hiding a modeless box.
    void Finish(int id, bool byButton);
    // Without a display or while quitting: logs the box and gives its default; else wxID_NONE.
    static int AnswerUnshown(const wxString& strTitle, const wxString& strMessage, int defaultAnswer);
    // The answer a box gets without opening: the remembered one, the test seam's, or the default
    // when no box can be shown; wxID_NONE when it must open.
    static int NoBoxAnswer(const wxString& strTitle, const wxString& strMessage, const wxString& strKey,
                           int defaultAnswer);
    bool HasButton(int id) const;
    // Sizes the realized box to its contents again, measured as they are drawn.
    void FitRealized();
    // The width the title bar needs to show the whole caption.
    int CaptionWidth() const;
    static int KindOf(eKind kind);

    wxBoxSizer* m_ContentSizer = nullptr;
    wxBoxSizer* m_ButtonSizer = nullptr;
    wxPanel* m_Panel = nullptr;
    wxCheckBox* m_DontAsk = nullptr;   // null unless SetDontAskAgain was called
    wxString m_DontAskKey;
    int m_DefaultAnswer = MESSAGE_BUTTON_NO;
    bool m_EndedByButton = false;
    wxString m_LastTitle;     // of the last message added: what the test seam and the log see
    wxString m_LastMessage;
    std::vector<wxWindow*> m_Buttons;   // in row order

    static int c_Instances;
    static int c_MaxInstance;
    static bool c_RememberPositions;

    wxDECLARE_EVENT_TABLE();
};

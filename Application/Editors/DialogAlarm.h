#pragma once
// CDialogAlarm: the small modal dialog (layout "AlarmSound") in which the user chooses the
// sound of one alarm row: the default alarm sound, a sound file of their own, or none, with a
// preview of the default and of the chosen file. A preview only ever goes to the sound service
// (libcanberra, through CWindowBase): a file is never started as a program, and a file that
// cannot be played is logged. GUI thread only.
#include <wx/dialog.h>

class wxButton;
class wxCommandEvent;
class wxRadioButton;
class wxTextCtrl;

enum eAlarmChoice
{
    ALARM_CHOICE_DEFAULT = 0,
    ALARM_CHOICE_CUSTOM = 1,
    ALARM_CHOICE_NOSOUND = 2,
};

class CDialogAlarm : public wxDialog
{
public:
    explicit CDialogAlarm(wxWindow* pParent);
    ~CDialogAlarm() override = default;

    void SetCustomFilename(const wxString& strFilename);
    wxString GetCustomFilename() const;
    // Ticks the choice's radio button.
    void SetChoice(eAlarmChoice choice);
    eAlarmChoice GetChoice() const;
    // Without custom sounds only the default sound can be chosen (and is).
    void EnableCustom(bool bEnable);
    // Plays the file once through the sound service, after stopping the sound that plays;
    // relative names are in the program's folder. False, with a log line, for an empty name, a
    // file that cannot be read or one that is not a sound file.
    [[nodiscard]] static bool PlaySound(const wxString& strFilename);
    // Enables the file field, browse and preview buttons for the current choice.
    void UpdateControls();

private:
    void OnCustomBrowse(wxCommandEvent& event);
    void OnCustomPreview(wxCommandEvent& event);
    void OnDefaultPreview(wxCommandEvent& event);
    void OnRadioButton(wxCommandEvent& event);
    void OnTextChanged(wxCommandEvent& event);
    static wxString DefaultAlarmFile();

    wxTextCtrl* m_CustomFilename = nullptr;   // 1005
    wxButton* m_CustomBrowse = nullptr;       // 1006
    wxButton* m_CustomPreview = nullptr;      // 1007
    wxButton* m_DefaultPreview = nullptr;     // 1004
    wxRadioButton* m_RadioDefault = nullptr;  // 1000
    wxRadioButton* m_RadioCustom = nullptr;   // 1001
    wxRadioButton* m_RadioNoSound = nullptr;  // 1002

    wxDECLARE_EVENT_TABLE();
};

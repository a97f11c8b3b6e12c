// The alarm sound chooser: its layout, the choice, and the previews through the sound service.
#include "Application/Editors/DialogAlarm.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "Application/Calendar/WindowAlarm.h"
#include "Application/Control/AppContext.h"
#include "Application/Core/Log.h"
#include "Application/Dialogs/LayoutResources.h"
#include "Application/Settings/Config.h"
#include "Application/Windows/WindowBase.h"
#include "Application/Windows/WindowContext.h"

// clang-format off
wxBEGIN_EVENT_TABLE(CDialogAlarm, wxDialog)
    EVT_BUTTON(1006, CDialogAlarm::OnCustomBrowse)
    EVT_BUTTON(1007, CDialogAlarm::OnCustomPreview)
    EVT_BUTTON(1004, CDialogAlarm::OnDefaultPreview)
    EVT_RADIOBUTTON(1000, CDialogAlarm::OnRadioButton)
    EVT_RADIOBUTTON(1001, CDialogAlarm::OnRadioButton)
    EVT_RADIOBUTTON(1002, CDialogAlarm::OnRadioButton)
    EVT_TEXT(1005, CDialogAlarm::OnTextChanged)
wxEND_EVENT_TABLE()
// clang-format on

namespace
{
// Null when no descendant has the id or when the control is of another class, so a changed layout
// gives a missing control rather than a wrong cast. That is why the methods below test each
// pointer before using it.
template <typename T> T* Find(wxWindow* parent, int id)
{
    return dynamic_cast<T*>(parent->FindWindow(id));
}
}   // namespace

CDialogAlarm::CDialogAlarm(wxWindow* pParent)
{
    if (!CLayoutResources::With("editors")->LoadDialog(this, pParent, "AlarmSound"))
    {
        // An empty dialog is still created, because the title and the lookups below need a window.
        // The lookups then find nothing, and GetChoice reports the default sound.
        CLog::Warning("The alarm sound chooser is missing from the layout resources.");
        (void)Create(pParent, wxID_ANY, wxString());
    }
    SetTitle(CWindowContext::TitleOf(_("Choose Alarm")));
    m_CustomFilename = Find<wxTextCtrl>(this, 1005);
    m_CustomBrowse = Find<wxButton>(this, 1006);
    m_CustomPreview = Find<wxButton>(this, 1007);
    m_DefaultPreview = Find<wxButton>(this, 1004);
    m_RadioDefault = Find<wxRadioButton>(this, 1000);
    m_RadioCustom = Find<wxRadioButton>(this, 1001);
    m_RadioNoSound = Find<wxRadioButton>(this, 1002);
    UpdateControls();
}

void CDialogAlarm::SetCustomFilename(const wxString& strFilename)
{
    // ChangeValue sends no text event, so OnTextChanged does not run and the preview button has to
    // be refreshed by hand.
    if (m_CustomFilename)
        m_CustomFilename->ChangeValue(strFilename);
    UpdateControls();
}

wxString CDialogAlarm::GetCustomFilename() const
{
    return m_CustomFilename ? m_CustomFilename->GetValue() : wxString();
}

void CDialogAlarm::SetChoice(eAlarmChoice choice)
{
    if (m_RadioDefault)
        m_RadioDefault->SetValue(choice == ALARM_CHOICE_DEFAULT);
    if (m_RadioCustom)
        m_RadioCustom->SetValue(choice == ALARM_CHOICE_CUSTOM);
    if (m_RadioNoSound)
        m_RadioNoSound->SetValue(choice == ALARM_CHOICE_NOSOUND);
    UpdateControls();
}

eAlarmChoice CDialogAlarm::GetChoice() const
{
    // The default is the fallback when neither button is there or ticked. Unlike UpdateControls,
    // this does not ask whether the custom button is enabled.
    if (m_RadioCustom && m_RadioCustom->GetValue())
        return ALARM_CHOICE_CUSTOM;
    if (m_RadioNoSound && m_RadioNoSound->GetValue())
        return ALARM_CHOICE_NOSOUND;
    return ALARM_CHOICE_DEFAULT;
}

void CDialogAlarm::EnableCustom(bool bEnable)
{
    if (m_RadioCustom)
        m_RadioCustom->Enable(bEnable);
    if (m_RadioNoSound)
        m_RadioNoSound->Enable(bEnable);
    // A disabled radio button keeps its tick, and GetChoice would go on returning it, so the
    // choice is moved explicitly. Enabling custom sounds again does not bring the earlier choice
    // back.
    if (!bEnable)
        SetChoice(ALARM_CHOICE_DEFAULT);
    UpdateControls();
}

wxString CDialogAlarm::DefaultAlarmFile()
{
    const CConfig* config = CAppContext::Get().GetConfig();
    return config ? config->DefaultAlarmFile.GetValue() : wxString();
}

// Derives everything from the radio buttons and the text, so it can run at any time and in any
// state. With custom ticked and an empty name, the field and browse are enabled but both previews
// are off; the first typed character turns the custom preview on. Whether the file can be played
// is checked only in PlaySound.
void CDialogAlarm::UpdateControls()
{
    const bool custom = m_RadioCustom && m_RadioCustom->GetValue() && m_RadioCustom->IsEnabled();
    const bool standard = m_RadioDefault && m_RadioDefault->GetValue();
    if (m_CustomBrowse)
        m_CustomBrowse->Enable(custom);
    if (m_CustomFilename)
        m_CustomFilename->Enable(custom);
    if (m_CustomPreview)
        m_CustomPreview->Enable(custom && m_CustomFilename && !m_CustomFilename->GetValue().empty());
    if (m_DefaultPreview)
        m_DefaultPreview->Enable(standard && !DefaultAlarmFile().empty());
}

bool CDialogAlarm::PlaySound(const wxString& strFilename)
{
    if (strFilename.empty())
        return false;
    // A bare "ring.wav" is looked up in the program's folder, not in the process's working
    // directory; an absolute name stays as it is.
    wxFileName name(strFilename);
    if (!name.IsAbsolute())
        name.MakeAbsolute(CAppContext::Get().GetPath(PATH_PROGRAM));
    const wxString path = name.GetFullPath();
    if (!wxFileName::FileExists(path) || !wxFileName::IsFileReadable(path))
    {
        CLog::WarningArgs("The alarm sound \"%s\" cannot be played: the file cannot be read", path);
        return false;
    }
    // Whatever the file is, it is only ever handed to the sound service, never started.
    if (!CWindowAlarm::IsAudioFile(path))
    {
        CLog::WarningArgs("The alarm sound \"%s\" is not played: it is not a sound file", path);
        return false;
    }
    // Stopping comes after all the checks, so a rejected file leaves the sound that is playing
    // alone.
    CWindowBase::StopSound();
    CWindowBase::PlaySound(path, false);
    // True means that the file was handed over; playback itself is not checked here.
    return true;
}

void CDialogAlarm::OnCustomBrowse(wxCommandEvent&)
{
    CConfig* config = CAppContext::Get().GetConfig();
    const wxString folder = config ? config->GetDefaultPath("AlarmFile") : wxString();
    const wxString chosen = CAppContext::Get().ChooseFile(wxFileSelectorPromptStr, folder, wxString(),
                                                          _("All files (*.*)|*.*"), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    // An empty result leaves both the name and the remembered folder as they were.
    if (!chosen.empty())
    {
        if (m_CustomFilename)
            m_CustomFilename->ChangeValue(chosen);
        // Stored under the key read above, so the next browse starts there: "/music/bell.ogg"
        // stores "/music".
        if (config)
            config->SetDefaultPath("AlarmFile", wxFileName(chosen).GetPath());
    }
    UpdateControls();
}

void CDialogAlarm::OnCustomPreview(wxCommandEvent&)
{
    (void)PlaySound(GetCustomFilename());
}

void CDialogAlarm::OnDefaultPreview(wxCommandEvent&)
{
    (void)PlaySound(DefaultAlarmFile());
}

void CDialogAlarm::OnRadioButton(wxCommandEvent&)
{
    UpdateControls();
}

void CDialogAlarm::OnTextChanged(wxCommandEvent&)
{
    UpdateControls();
}

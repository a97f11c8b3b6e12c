#include "Application/Dialogs/WizardPageCalendar.h"

#include <wx/activityindicator.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uri.h>

#include "Application/Control/AppContext.h"
#include "Application/Control/ControlWindow.h"
#include "Application/Core/Log.h"
#include "Application/Dialogs/ActionThread.h"
#include "Application/Dialogs/DialogMessage.h"
#include "Application/Model/CalendarHandler.h"
#include "Application/Model/PluginManager.h"
#include "Application/Model/Util.h"
#include "Application/Shell/Authenticate.h"

namespace
{
constexpr int c_Border = 5;
// The name the wizard's handler carries until it is named; no calendar may take it.
const char* const c_TemporaryName = "Dummy";

int Scaled(int pixels)
{
    return static_cast<int>(pixels * CUtil::GetDPIScale());
}

bool IsTextType(SETTING_TYPE type)
{
    return (type >= SETTING_TYPE_STRING && type <= SETTING_TYPE_URL_PATH) || type == SETTING_TYPE_PASSWORD;
}

const wxString c_MissingExtension = "The extension is missing from the file name. Adding \".ics\" to the name.";
}   // namespace

// ---- Source type page -------------------------------------------------------------------

CWizardPageCalendarPlugin::CWizardPageCalendarPlugin(wxWizard* parent) : wxWizardPageSimple(parent)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, _("Please select the type of the calendar.")), 0, wxALL, c_Border);
    sizer->Add(new wxStaticText(this, wxID_ANY,
                                _("The calendar type defines the format of the events and where they are stored.")),
               0, wxALL, c_Border);
    wxArrayString labels;
    if (CPluginManager* types = CAppContext::Get().GetPluginManager())
        for (const auto& type : types->GetAllPlugins())
        {
            if (!((type->eventSupportFlags | type->taskSupportFlags) & 0x1))
                continue;   // holds no items of its own (import and export only)
            if (type->name == "iCalendar Format")
            {
                labels.Insert(wxGetTranslation(type->name) + " (" + _("local") + ")", 0);
                m_PluginNames.Insert(type->name, 0);
                continue;
            }
            wxString label = wxGetTranslation(type->displayName.empty() ? type->name : type->displayName);
            if ((type->eventSupportFlags | type->taskSupportFlags) & 0x20000000)
                label += " (" + _("deprecated") + ")";
            labels.Add(label);
            m_PluginNames.Add(type->name);
        }
    m_PluginsRadioBox =
        new wxRadioBox(this, wxID_ANY, _("Type"), wxDefaultPosition, wxDefaultSize, labels, 1, wxRA_SPECIFY_COLS);
    if (!labels.empty())
        m_PluginsRadioBox->SetSelection(0);
    sizer->Add(m_PluginsRadioBox, 1, wxALL | wxEXPAND, c_Border);
    SetSizer(sizer);
    Bind(wxEVT_WIZARD_PAGE_CHANGING, &CWizardPageCalendarPlugin::OnWizardPageChanging, this);
}

wxString CWizardPageCalendarPlugin::GetPlugin() const
{
    const int selection = m_PluginsRadioBox ? m_PluginsRadioBox->GetSelection() : wxNOT_FOUND;
    if (selection < 0 || selection >= static_cast<int>(m_PluginNames.size()))
        return wxString();
    return m_PluginNames[static_cast<size_t>(selection)];
}

void CWizardPageCalendarPlugin::OnWizardPageChanging(wxWizardEvent& event)
{
    if (event.GetPage() != this || !event.GetDirection())
        return;
    if (GetPlugin().empty())
    {
        CDialogMessage::Error(this, _("No calendar selected!"), _("You need to select a calendar type."));
        event.Veto();
    }
}

// ---- Settings page ----------------------------------------------------------------------

CWizardPageCalendarCustom::CWizardPageCalendarCustom(wxWizard* parent, CWizardPageCalendarPlugin* pluginPage)
    : wxWizardPageSimple(parent), m_PluginPage(pluginPage)
{
    SetSizer(new wxBoxSizer(wxVERTICAL));
    Bind(wxEVT_WIZARD_PAGE_CHANGED, &CWizardPageCalendarCustom::OnWizardPageChanged, this);
    Bind(wxEVT_WIZARD_PAGE_CHANGING, &CWizardPageCalendarCustom::OnWizardPageChanging, this);
    Bind(wxEVT_BUTTON, &CWizardPageCalendarCustom::OnBrowse, this, ID_BROWSE);
    Bind(wxEVT_CHOICE, &CWizardPageCalendarCustom::OnComboSelect, this);
    Bind(wxEVT_CUSTOM_EVENT, &CWizardPageCalendarCustom::OnThreadQuit, this, CUSTOM_EVENT_WIZARD_DONE);
    Bind(wxEVT_CUSTOM_EVENT, &CWizardPageCalendarCustom::OnOAuthCode, this, CUSTOM_EVENT_AUTH_CODE);
}

CWizardPageCalendarCustom::~CWizardPageCalendarCustom()
{
    CAuthenticate::ShutdownHTTPServer();
    AbandonAction();
}

void CWizardPageCalendarCustom::AbandonAction()
{
    if (!m_ActionThread)
        return;
    // The handler goes with the thread: the action still uses it.
    CActionThread::Abandon(m_ActionThread, m_CalendarHandler);
    m_ActionThread = nullptr;
    m_CalendarHandler = nullptr;
    m_Settings = nullptr;
}

void CWizardPageCalendarCustom::OnWizardPageChanged(wxWizardEvent& event)
{
    if (event.GetPage() != this)
        return;
    if (GetPrev() != m_PluginPage)
    {
        CLog::Debug("No previous wizard page.");
        return;
    }
    const wxString type = m_PluginPage->GetPlugin();
    if (m_CalendarHandler && m_CalendarHandler->GetPlugin() == type)
        return;   // what was typed stays
    Clear();
    CPluginManager* types = CAppContext::Get().GetPluginManager();
    m_CalendarHandler = types ? types->CreateCalendarHandler(type, c_TemporaryName) : nullptr;
    if (!m_CalendarHandler)
    {
        CLog::WarningArgs("Unable to create calendar handler: %s.", type);
        return;
    }
    m_CalendarHandler->SetTemporary(true);
    // Switched off first, so that Initialize starts no sync thread on the empty settings of a
    // calendar not yet made (a shared file would be fetched from an empty address, and its
    // failure shown). The options dialog enables the entry it makes of the handler, and the
    // settings refresh after its OK builds the calendar's own handler.
    m_CalendarHandler->SetEnabled(false);
    m_CalendarHandler->Initialize(GetHandle());
    Build();
}

void CWizardPageCalendarCustom::Clear()
{
    if (m_ActionThread)
        AbandonAction();
    delete m_CalendarHandler;
    m_CalendarHandler = nullptr;
    m_Settings = nullptr;
    m_Controls.clear();
    m_Grid = nullptr;
    m_pActionButton = nullptr;
    m_pActionAnimation = nullptr;
    m_pActionLabel = m_pActionLabel2 = nullptr;
    m_pDummyLabel1 = m_pDummyLabel2 = m_pDummyLabel3 = m_pDummyLabel4 = nullptr;
    GetSizer()->Clear(true);
    DestroyChildren();
    SetNavigation(true);
}

void CWizardPageCalendarCustom::Build()
{
    wxSizer* sizer = GetSizer();
    auto* description = new wxStaticText(this, wxID_ANY, wxGetTranslation(m_CalendarHandler->GetWizardDescription()));
    description->Wrap(Scaled(440));
    sizer->Add(description, 0, wxALL | wxEXPAND, c_Border);
    m_Grid = new wxFlexGridSizer(2);
    m_Grid->AddGrowableCol(1);
    m_Settings = m_CalendarHandler->GetSettings(false);
    m_CalendarHandler->InitSettings(m_Settings);
    for (int i = 0; m_Settings && m_Settings[i]; ++i)
        if (m_Settings[i]->bWizard)
            CreateControl(m_Grid, i);
    const wxString buttonText = m_CalendarHandler->GetWizardButtonText();
    if (!buttonText.empty())
    {
        auto hidden = [this]() {
            auto* label = new wxStaticText(this, wxID_ANY, wxString());
            label->Hide();
            return label;
        };
        m_pDummyLabel1 = hidden();
        m_Grid->Add(m_pDummyLabel1);
        m_pActionButton = new wxButton(this, ID_ACTION, wxGetTranslation(buttonText));
        m_pActionButton->Bind(wxEVT_BUTTON, &CWizardPageCalendarCustom::OnActionButtonClicked, this);
        m_Grid->Add(m_pActionButton, 0, wxALL | wxEXPAND, c_Border);
        m_pDummyLabel2 = hidden();
        m_Grid->Add(m_pDummyLabel2);
        // The desktop's own busy spinner stands for the busy animation.
        m_pActionAnimation = new wxActivityIndicator(this, wxID_ANY);
        m_pActionAnimation->Hide();
        m_Grid->Add(m_pActionAnimation, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, c_Border);
        m_pDummyLabel3 = hidden();
        m_Grid->Add(m_pDummyLabel3);
        m_pActionLabel = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                          wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
        m_Grid->Add(m_pActionLabel, 0, wxALL | wxEXPAND, c_Border);
        m_pDummyLabel4 = hidden();
        m_Grid->Add(m_pDummyLabel4);
        m_pActionLabel2 = new wxStaticText(this, wxID_ANY, _("Finish the authentication in your browser"),
                                           wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
        m_pActionLabel2->Hide();
        m_Grid->Add(m_pActionLabel2, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, c_Border);
    }
    sizer->Add(m_Grid, 1, wxEXPAND);
    Layout();
}

void CWizardPageCalendarCustom::CreateControl(wxSizer* sizer, int i)
{
    const CalendarHandlerSetting& row = *m_Settings[i];
    sizer->Add(new wxStaticText(this, wxID_ANY, wxGetTranslation(row.name) + ":"), 0,
               wxALL | wxALIGN_CENTER_VERTICAL, c_Border);
    wxWindow* control = nullptr;
    switch (row.type)
    {
    case SETTING_TYPE_STRING:
    case SETTING_TYPE_EMAIL:
    case SETTING_TYPE_URL:
    case SETTING_TYPE_URL_PATH:
    case SETTING_TYPE_PASSWORD:
        control = new wxTextCtrl(this, i, row.strData, wxDefaultPosition, wxDefaultSize,
                                 row.type == SETTING_TYPE_PASSWORD ? wxTE_PASSWORD : 0);
        sizer->Add(control, 0, wxALL | wxEXPAND, c_Border);
        break;
    case SETTING_TYPE_FILEPATH:
    {
        auto* line = new wxBoxSizer(wxHORIZONTAL);
        control = new wxTextCtrl(this, i, wxString());
        line->Add(control, 1, wxALL | wxALIGN_CENTER_VERTICAL, c_Border);
        // At least 30 pixels wide, and wide enough for the theme's padding around its label.
        auto* browse = new wxButton(this, ID_BROWSE, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
        browse->SetMinSize(wxSize(std::max(Scaled(30), browse->GetBestSize().x), -1));
        line->Add(browse, 0, wxALL, c_Border);
        sizer->Add(line, 0, wxEXPAND);
        break;
    }
    case SETTING_TYPE_STRING_LIST:
    case SETTING_TYPE_STRING_TUPLELIST:
        control = new wxChoice(this, i);
        FillList(control, row);
        sizer->Add(control, 0, wxALL | wxEXPAND, c_Border);
        break;
    default:
        CLog::Debug("Not implemented.");
        sizer->AddSpacer(0);
        return;
    }
    m_Controls.push_back(control);
}

void CWizardPageCalendarCustom::FillList(wxWindow* control, const CalendarHandlerSetting& row)
{
    auto* choice = dynamic_cast<wxChoice*>(control);
    if (!choice)
        return;
    choice->Clear();
    for (const wxString& entry : row.lstData)
        choice->Append(row.type == SETTING_TYPE_STRING_TUPLELIST ? CalendarHandlerSetting::GetTupleLabel(entry)
                                                                 : entry);
    if (choice->IsEmpty())
        return;
    if (row.type == SETTING_TYPE_STRING_TUPLELIST)
        choice->SetSelection(0);
    else if (row.iData >= 0 && row.iData < static_cast<int>(choice->GetCount()))
        choice->SetSelection(row.iData);
}

wxWindow* CWizardPageCalendarCustom::FindControl(int id) const
{
    for (wxWindow* control : m_Controls)
        if (control->GetId() == id)
            return control;
    return nullptr;
}

wxString CWizardPageCalendarCustom::CompleteUrl(const wxString& url)
{
    if (url.Contains("."))
        return url;
    const int scheme = url.Find("://");
    if (scheme == wxNOT_FOUND)
        return url;
    const size_t hostStart = static_cast<size_t>(scheme) + 3;
    const size_t pathStart = url.find('/', hostStart);
    if (pathStart == wxString::npos)
        return url;   // a host alone: nothing may be added to it
    size_t pathEnd = url.find_first_of("?#", pathStart);
    if (pathEnd == wxString::npos)
        pathEnd = url.length();
    if (pathEnd == pathStart + 1 || url[pathEnd - 1] == '/')
        return url;   // no file in the path to complete
    return url.substr(0, pathEnd) + ".ics" + url.substr(pathEnd);
}

bool CWizardPageCalendarCustom::ValidateAndSetSettings(bool bActionValidation)
{
    if (!m_CalendarHandler || !m_Settings)
        return true;
    for (int i = 0; m_Settings[i]; ++i)
    {
        CalendarHandlerSetting& row = *m_Settings[i];
        wxWindow* control = row.bWizard ? FindControl(i) : nullptr;
        if (!control)
            continue;
        if (IsTextType(row.type))
        {
            auto* field = dynamic_cast<wxTextCtrl*>(control);
            row.strData = field ? field->GetValue() : wxString();
            const wxString text = row.strData;
            if (row.type == SETTING_TYPE_FILEPATH)
            {
                if (text.Contains("://"))
                {
                    CDialogMessage::Error(this, _("No urls allowed!"), _("Only local files can be defined as the file name."));
                    return false;
                }
                if (text.StartsWith("\\\\"))
                {
                    CDialogMessage::Error(this, _("No UNC paths allowed!"),
                                          _("It's not possible to use UNC paths as the file name. You need to map the "
                                            "network drive to be able to access the files on a server."));
                    return false;
                }
                if (text.empty())
                {
                    CDialogMessage::Error(this, _("No filename defined!"),
                                          _("You cannot leave the filename field empty. You need to define a file "
                                            "where the events and tasks will be stored."));
                    return false;
                }
                if (text.EndsWith("/") || text.EndsWith("\\"))
                {
                    CDialogMessage::Error(this, _("The file name is missing."),
                                          _("If you are creating a new calendar you can enter anything as the name. "
                                            "Otherwise select an existing iCalendar (*.ics) file."));
                    return false;
                }
                if (!wxFileName(text).HasExt())
                {
                    row.strData = text + ".ics";
                    if (field)
                        field->ChangeValue(row.strData);
                    CLog::Warning(c_MissingExtension);
                }
            }
            else if (row.type == SETTING_TYPE_URL || row.type == SETTING_TYPE_URL_PATH)
            {
                if (text.empty())
                {
                    CDialogMessage::Error(this, _("The url is empty!"),
                                          _("You cannot leave the url field empty. You need to define a file where "
                                            "the events and tasks will be stored."));
                    return false;
                }
                if (!text.Contains("://"))
                {
                    CDialogMessage::Error(this, _("The protocol is missing!"),
                                          _("Please give also the protocol for the url (e.g. \"http://\")."));
                    return false;
                }
                if (row.type == SETTING_TYPE_URL)
                {
                    if (text.EndsWith("/") &&
                        CDialogMessage::Question(
                            this, _("The file name is missing from the url!"),
                            _("If you are creating a new calendar you can enter anything as the name. Otherwise you "
                              "should verify that the server really doesn't define any file for the url.") +
                                "\n\n" + _("Do you want to continue?"),
                            false) != MESSAGE_BUTTON_YES)
                        return false;
                    const wxString completed = CompleteUrl(text);
                    if (completed != text)
                    {
                        row.strData = completed;
                        if (field)
                            field->ChangeValue(completed);
                        CLog::Warning(c_MissingExtension);
                    }
                }
            }
            else if (row.type == SETTING_TYPE_EMAIL && !text.Contains("@"))
            {
                CDialogMessage::Error(this, _("Incorrect email!"), _("You need to enter a full email address."));
                return false;
            }
        }
        else if (row.type == SETTING_TYPE_STRING_LIST || row.type == SETTING_TYPE_STRING_TUPLELIST)
        {
            auto* choice = dynamic_cast<wxChoice*>(control);
            row.iData = choice ? choice->GetSelection() : -1;
            row.strData = choice && row.iData >= 0 ? choice->GetString(static_cast<unsigned>(row.iData)) : wxString();
        }
        else
            CLog::Debug("Not implemented.");
    }
    if (!bActionValidation && m_pActionButton && m_pActionButton->IsShown() &&
        CDialogMessage::Question(this, _("Please select the calendar."),
                                 _("You have not selected any calendar. Are you sure you want to continue?"),
                                 false) != MESSAGE_BUTTON_YES)
        return false;
    m_CalendarHandler->SetSettings(m_Settings);
    return true;
}

void CWizardPageCalendarCustom::OnWizardPageChanging(wxWizardEvent& event)
{
    if (event.GetPage() != this || !event.GetDirection())
        return;
    if (m_ActionThread)
    {
        event.Veto();   // the rows belong to the action until it ends
        return;
    }
    if (m_CalendarHandler && m_Settings && !ValidateAndSetSettings(false))
        event.Veto();
}

void CWizardPageCalendarCustom::OnBrowse(wxCommandEvent&)
{
    CConfig* config = CAppContext::Get().GetConfig();
    wxFileDialog dialog(this, _("Select a file"), config ? config->GetDefaultPath("CalendarFile") : wxString(),
                        wxString(), "*", wxFD_OPEN);
    if (dialog.ShowModal() != wxID_OK)
        return;
    for (int i = 0; m_Settings && m_Settings[i]; ++i)
        if (m_Settings[i]->type == SETTING_TYPE_FILEPATH)
            if (auto* field = dynamic_cast<wxTextCtrl*>(FindControl(i)))
                field->SetValue(dialog.GetPath());
    if (config)
        config->SetDefaultPath("CalendarFile", dialog.GetDirectory());
}

void CWizardPageCalendarCustom::OnComboSelect(wxCommandEvent& event)
{
    auto* choice = dynamic_cast<wxChoice*>(event.GetEventObject());
    const int id = choice ? choice->GetId() : -1;
    if (!m_CalendarHandler || !m_Settings || id < 0 || id >= CalendarHandlerSetting::Count(m_Settings) || m_ActionThread)
        return;
    CalendarHandlerSetting& row = *m_Settings[id];
    row.iData = choice->GetSelection();
    if (m_CalendarHandler->SettingsChanged(m_Settings, wxGetTranslation(row.name)))
        for (wxWindow* control : m_Controls)
            if (dynamic_cast<wxChoice*>(control) && control->GetId() < CalendarHandlerSetting::Count(m_Settings))
                FillList(control, *m_Settings[control->GetId()]);
}

void CWizardPageCalendarCustom::SetNavigation(bool enabled)
{
    for (int id : {wxID_FORWARD, wxID_BACKWARD})
        if (wxWindow* button = GetParent()->FindWindow(id))
            button->Enable(enabled);
}

void CWizardPageCalendarCustom::OnActionButtonClicked(wxCommandEvent&)
{
    CLog::Debug("Action button click started.");
    if (m_CalendarHandler && !m_ActionThread && ValidateAndSetSettings(true))
    {
        m_pActionButton->Disable();
        m_pActionLabel->SetLabel(_("Authenticating..."));
        m_pActionLabel->Show();
        m_pActionLabel2->Show();
        m_pActionAnimation->Show();
        m_pActionAnimation->Start();
        Layout();
        if (m_CalendarHandler->RunPreSettingsAction(false, this))
        {
            m_pActionLabel->SetLabel(_("Downloading..."));
            m_pActionLabel2->Hide();
            StartActionThread();
        }
        // Otherwise the source sent the user to the browser: event 2020 brings the code.
    }
    CLog::Debug("Action button click finished.");
}

void CWizardPageCalendarCustom::StartActionThread()
{
    auto* thread = new CActionThread(this, m_CalendarHandler);
    const wxThreadError error = thread->Run();
    if (error != wxTHREAD_NO_ERROR)
    {
        CLog::ErrorArgs("Unable to start the action thread (%i)", static_cast<int>(error));
        delete thread;
        return;
    }
    m_ActionThread = thread;
    SetNavigation(false);
    Layout();
}

void CWizardPageCalendarCustom::OnOAuthCode(wxCommandEvent& event)
{
    if (!m_CalendarHandler || m_ActionThread)
        return;
    const wxString code = event.GetString();
    if (!code.empty())
    {
        CLog::Debug("OAuth Code received");
        m_pActionLabel->SetLabel(_("Downloading..."));
        m_pActionLabel2->Hide();
        m_CalendarHandler->SetAuthCode(code);
        StartActionThread();
        return;
    }
    CDialogMessage::Error(this, _("Authentication failure"),
                          _("The OAuth process failed. Toskavelin is unable to access your calendar data."));
    wxCommandEvent none;
    OnThreadQuit(none);
    m_pActionLabel->Hide();
    m_pActionLabel2->Hide();
}

void CWizardPageCalendarCustom::OnThreadQuit(wxCommandEvent&)
{
    CLog::Debug("Action thread finished properly.");
    if (!m_pActionButton)
        return;
    m_pActionButton->Enable();
    if (m_ActionThread)
    {
        (void)m_ActionThread->Wait();   // it has posted its last event and ends at once
        const std::vector<int> changed = m_ActionThread->GetUpdatedSettings();
        const wxString error = m_ActionThread->GetErrorString();
        const wxString success = m_ActionThread->GetSuccessString();
        delete m_ActionThread;
        m_ActionThread = nullptr;
        SetNavigation(true);
        if (error.empty())
        {
            m_pActionButton->Hide();
            for (int index : changed)
                if (index >= 0 && index < CalendarHandlerSetting::Count(m_Settings))
                    CreateControl(m_Grid, index);
            m_pActionLabel->SetLabel(success);
            m_pActionLabel->Show(!success.empty());
        }
        else
        {
            m_pActionLabel->SetLabel(error);
            m_pActionLabel->Show();
        }
        m_pActionLabel2->Hide();
    }
    m_pActionAnimation->Stop();
    m_pActionAnimation->Hide();
    Layout();
}

// ---- Name page --------------------------------------------------------------------------

CWizardPageCalendarName::CWizardPageCalendarName(wxWizard* parent, CWizardPageCalendarCustom* customPage)
    : wxWizardPageSimple(parent), m_CustomPage(customPage)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, _("Please enter a name for the calendar.")), 0, wxALL, c_Border);
    auto* line = new wxBoxSizer(wxHORIZONTAL);
    line->Add(new wxStaticText(this, wxID_ANY, _("Name") + ":"), 0, wxALL | wxALIGN_CENTER_VERTICAL, c_Border);
    m_NameEdit = new wxTextCtrl(this, wxID_ANY, wxString());
    line->Add(m_NameEdit, 1, wxALL | wxEXPAND, c_Border);
    sizer->Add(line, 0, wxEXPAND);
    SetSizer(sizer);
    Bind(wxEVT_WIZARD_PAGE_CHANGED, &CWizardPageCalendarName::OnWizardPageChanged, this);
    Bind(wxEVT_WIZARD_PAGE_CHANGING, &CWizardPageCalendarName::OnWizardPageChanging, this);
}

void CWizardPageCalendarName::SetCalendars(const CCalendarArray& calendars)
{
    m_CalendarArray.clear();
    for (const auto& item : calendars)
        m_CalendarArray.push_back(item.get());
}

bool CWizardPageCalendarName::IsUsed(const wxString& name) const
{
    for (const CalendarItem* item : m_CalendarArray)
        if (item->name.IsSameAs(name, false))
            return true;
    return false;
}

wxString CWizardPageCalendarName::UniqueName(wxString suggestion) const
{
    if (suggestion.empty())
        return suggestion;
    suggestion[0] = wxToupper(suggestion[0]);
    for (const char* bad : {"/", "\\", ";"})
        suggestion.Replace(bad, "_");
    wxString name = suggestion;
    for (int number = 2; IsUsed(name); ++number)
        name = suggestion + wxString::Format("%i", number);
    return name;
}

void CWizardPageCalendarName::OnWizardPageChanged(wxWizardEvent& event)
{
    if (event.GetPage() != this || !m_NameEdit->GetValue().empty())
        return;
    CCalendarHandler* handler = m_CustomPage->GetCalendarHandler();
    const wxString name = handler ? UniqueName(handler->GetSuggestedName()) : wxString();
    if (name.empty())
        return;
    m_NameEdit->SetValue(name);
    m_NameEdit->SelectAll();
}

void CWizardPageCalendarName::OnWizardPageChanging(wxWizardEvent& event)
{
    if (event.GetPage() != this || !event.GetDirection())
        return;
    const wxString name = m_NameEdit->GetValue();
    wxString title, message;
    if (IsUsed(name))
    {
        title = _("The calendar already exists!");
        message = _("Please choose some other name for the calendar.");
    }
    else if (name.empty())
    {
        title = _("The calendar name is empty!");
        message = _("You must give a name for the calendar.");
    }
    else if (name.Contains("/") || name.Contains(";"))
    {
        title = _("Illegal character!");
        message = _("It's not allowed to use the '/' or ';' characters in the name.");
    }
    else if (name.IsSameAs(c_TemporaryName, false))
    {
        // The program's own name for a calendar being made: its settings would never be stored.
        title = _("The name is reserved!");
        message = wxString::Format(_("The program uses the name \"%s\" itself. Please choose some other name for "
                                     "the calendar."),
                                   name);
    }
    if (!message.empty())
    {
        CDialogMessage::Error(this, title, message);
        event.Veto();
        return;
    }
    if (CCalendarHandler* handler = m_CustomPage->GetCalendarHandler())
    {
        handler->SetName(name);
        handler->SetTemporary(false);
    }
}

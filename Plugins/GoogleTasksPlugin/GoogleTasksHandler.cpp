#include "Plugins/GoogleTasksPlugin/GoogleTasksHandler.h"

#include <wx/config.h>
#include <wx/intl.h>

#include "Plugins/Common/ThreadHelper.h"
#include "Plugins/GoogleCalendarPlugin/GoogleRequest.h"
#include "Plugins/GoogleTasksPlugin/GoogleTasksThread.h"

CGoogleTasksHandler::CGoogleTasksHandler(wxConfigBase* config, const wxString& name, const wxString& plugin)
    : CPluginHandler(config, name, plugin), m_Account("Google Tasks Auth", "Google Tasks", "/auth/tasks")
{
    m_Settings[GOOGLE_TASKS_SETTINGS_EMAIL] = NewRow("Email", SETTING_TYPE_EMAIL, true);
    m_Settings[GOOGLE_TASKS_SETTINGS_TASKLIST] = NewRow("Task list name", SETTING_TYPE_STRING, false);
    m_Settings[GOOGLE_TASKS_SETTINGS_POLL] = NewRow("Poll frequency (mins)", SETTING_TYPE_STRING_LIST, false);
    m_Settings[GOOGLE_TASKS_SETTINGS_SUPPRESS_ERRORS] = NewRow("Suppress errors", SETTING_TYPE_BOOL, false);
    m_Settings[GOOGLE_TASKS_SETTINGS_KEEP_OFFLINE_COPY] = NewRow("Keep offline copy", SETTING_TYPE_BOOL, false);
    m_Settings[GOOGLE_TASKS_SETTINGS_LAST] = nullptr;

    m_CurrentSettings.httpPort = TakeNetworkParameters(m_CurrentSettings).httpPort;
    ReadSettings();
    m_KeepOfflineFile = m_CurrentSettings.keepOfflineCopy;
}

CCalendarHandler* CGoogleTasksHandler::Create(wxConfigBase* config, const wxString& name, const wxString& plugin)
{
    return new CGoogleTasksHandler(config, name, plugin);
}

CGoogleTasksHandler::~CGoogleTasksHandler()
{
    StopThread(m_GoogleThread);
    for (int i = 0; i < GOOGLE_TASKS_SETTINGS_LAST; ++i)
        delete m_Settings[i];
}

CCalendarHandler* CGoogleTasksHandler::Duplicate()
{
    CGoogleTasksHandler* handler = new CGoogleTasksHandler(m_Config, m_Name, m_Plugin);
    handler->DuplicateData(this);
    for (int i = 0; i < GOOGLE_TASKS_SETTINGS_LAST; ++i)
        *handler->m_Settings[i] = *m_Settings[i];
    return handler;
}

GoogleTasksSettings* CGoogleTasksHandler::DuplicateSettings() const
{
    GoogleTasksSettings* copy = new GoogleTasksSettings(m_CurrentSettings);
    // Texts of their own: the copy goes to another thread.
    for (wxString* text : {&copy->tasklist, &copy->email, &copy->proxy, &copy->proxy_username, &copy->proxy_password,
                           &copy->auth.clientId, &copy->auth.clientSecret, &copy->auth.apiKey, &copy->auth.authCode,
                           &copy->auth.codeVerifier, &copy->auth.refreshToken})
        *text = wxString(text->wc_str());
    copy->backupPath = wxFileName(m_CurrentSettings.backupPath.GetFullPath().wc_str());
    return copy;
}

void CGoogleTasksHandler::Initialize(void*)
{
    if (!IsEnabled() || m_GoogleThread || IsTemporary())
        return;
    CGoogleTasksThread* thread = new CGoogleTasksThread(this, DuplicateSettings());
    if (StartThread(thread, "Unable to start the Google tasks thread (%i)"))
        m_GoogleThread = thread;
}

void CGoogleTasksHandler::SetEnabled(bool enabled)
{
    CPluginHandler::SetEnabled(enabled);
    if (enabled)
        return;
    StopThread(m_GoogleThread);
    Toskavelin_SetTrayStatus(0, m_Name);
}

wxString CGoogleTasksHandler::GetOfflineCopy()
{
    return CThreadHelper::CreateOfflineFilePath(m_CurrentSettings.backupPath.GetPath(wxPATH_GET_VOLUME),
                                                m_Plugin + "-" + m_Name + "-Offline")
        .GetFullPath();
}

// ---- Settings -------------------------------------------------------------------------------

void CGoogleTasksHandler::ReadSettings()
{
    if (!m_Config)
        return;
    const wxString group = GetGroup() + "/";
    GoogleTasksSettings& s = m_CurrentSettings;
    s.tasklist = m_Config->Read(group + "TaskList", wxString());
    s.email = m_Config->Read(group + "Email", wxString());
    s.pollFrequency = static_cast<int>(m_Config->ReadLong(group + "PollFrequency", 0));
    s.suppressErrors = m_Config->ReadBool(group + "SuppressErrors", false);
    s.keepOfflineCopy = m_Config->ReadBool(group + "KeepOfflineCopy", false);
    wxLongLong_t lastSync = 0;
    s.lastSync = m_Config->Read(group + "LastSync", &lastSync) ? static_cast<int64_t>(lastSync) : 0;
    m_Account.Read(m_Config, s.email, s.auth);
}

void CGoogleTasksHandler::WriteSettings()
{
    if (!m_Config || IsTemporary())
        return;
    const wxString group = GetGroup() + "/";
    const GoogleTasksSettings& s = m_CurrentSettings;
    m_Config->Write(group + "TaskList", s.tasklist);
    m_Config->Write(group + "Email", s.email);
    m_Config->Write(group + "PollFrequency", static_cast<long>(s.pollFrequency));
    m_Config->Write(group + "SuppressErrors", s.suppressErrors);
    m_Config->Write(group + "KeepOfflineCopy", s.keepOfflineCopy);
}

CalendarHandlerSetting** CGoogleTasksHandler::GetSettings(bool)
{
    GoogleTasksSettings& s = m_CurrentSettings;
    // The wizard's temporary handler starts from the account of the first list that has one.
    m_Account.BorrowAccount(m_Config, m_Plugin, IsTemporary(), s.email, s.auth);
    m_Settings[GOOGLE_TASKS_SETTINGS_EMAIL]->strData = s.email;
    m_Settings[GOOGLE_TASKS_SETTINGS_TASKLIST]->strData = s.tasklist;
    CGoogleAccount::FillPollRow(m_Settings[GOOGLE_TASKS_SETTINGS_POLL], {15, 30, 60, 120}, s.pollFrequency);
    m_Settings[GOOGLE_TASKS_SETTINGS_SUPPRESS_ERRORS]->bData = s.suppressErrors;
    m_Settings[GOOGLE_TASKS_SETTINGS_KEEP_OFFLINE_COPY]->bData = s.keepOfflineCopy;
    return m_Settings;
}

void CGoogleTasksHandler::SetSettings(CalendarHandlerSetting** rows)
{
    if (rows)
    {
        GoogleTasksSettings& s = m_CurrentSettings;
        s.tasklist = m_Settings[GOOGLE_TASKS_SETTINGS_TASKLIST]->strData;
        const wxString email = m_Settings[GOOGLE_TASKS_SETTINGS_EMAIL]->strData;
        if (email != s.email)
        {
            s.email = email;
            m_Account.Read(m_Config, s.email, s.auth);
        }
        s.pollFrequency = CGoogleAccount::ReadPollRow(m_Settings[GOOGLE_TASKS_SETTINGS_POLL]);
        s.suppressErrors = m_Settings[GOOGLE_TASKS_SETTINGS_SUPPRESS_ERRORS]->bData;
        s.keepOfflineCopy = m_Settings[GOOGLE_TASKS_SETTINGS_KEEP_OFFLINE_COPY]->bData;
    }
    WriteSettings();
}

wxString CGoogleTasksHandler::GetWizardDescription()
{
    return wxGetTranslation("Enter your Google account email address and click the \"Select task list\" button and "
                            "choose the task list you want to access.");
}

wxString CGoogleTasksHandler::GetSuggestedName()
{
    return m_CurrentSettings.tasklist.IsEmpty() ? wxGetTranslation("Google Tasks") : m_CurrentSettings.tasklist;
}

wxString CGoogleTasksHandler::GetWizardButtonText()
{
    return wxGetTranslation("Select task list");
}

// ---- Consent --------------------------------------------------------------------------------

void CGoogleTasksHandler::SetAuthCode(const wxString& code)
{
    (void)m_Account.TakeCode(code, m_CurrentSettings.email, m_CurrentSettings.auth);
}

bool CGoogleTasksHandler::RunPreSettingsAction(bool bResetTokens, wxWindow* window)
{
    GoogleTasksSettings& s = m_CurrentSettings;
    return m_Account.PrepareSettingsAction(m_Config, s.email, s.auth, s.httpPort, bResetTokens, window);
}

std::vector<int> CGoogleTasksHandler::RunSettingsAction(wxString& strError, wxString&)
{
    CGoogleTasksThread thread(this, DuplicateSettings());
    // Cancel in the wizard ends the listing's transfers, the sign-in's too.
    CSettingsActionScope scope(this, &thread);
    const wxArrayString names = thread.GetTaskLists(strError, false, false);
    if (!strError.IsEmpty())
        return std::vector<int>();
    CalendarHandlerSetting* row = m_Settings[GOOGLE_TASKS_SETTINGS_TASKLIST];
    for (const wxString& name : names)
        row->lstData.Add(name);
    row->iData = 0;
    row->type = SETTING_TYPE_STRING_LIST;
    row->bWizard = true;
    return std::vector<int>{GOOGLE_TASKS_SETTINGS_TASKLIST};
}

/*
 * Keeps a calendar's settings in three forms, the stored configuration, m_CurrentSettings and the
 * rows of the settings page, and moves values between them. ReadSettings fills m_CurrentSettings,
 * GetSettings copies it into the rows, and SetSettings takes the rows back and stores them.
 * Initialize checks the authorisation, reads the token again and only then gives a new sync thread
 * its own copy of the settings. Disabling or destroying the handler stops that thread.
 */
#include "Plugins/RTMPlugin/RTMHandler.h"

#include <wx/config.h>
#include <wx/intl.h>

#include "Plugins/Common/ThreadHelper.h"
#include "Plugins/GoogleCalendarPlugin/GoogleAccount.h"
#include "Plugins/RTMPlugin/RTMAPI.h"
#include "Plugins/RTMPlugin/RTMThread.h"

CRTMHandler::CRTMHandler(wxConfigBase* config, const wxString& name, const wxString& plugin)
    : CPluginHandler(config, name, plugin)
{
    m_Settings[RTM_SETTINGS_LIST] = NewRow("List", SETTING_TYPE_STRING, true);
    m_Settings[RTM_SETTINGS_POLL] = NewRow("Poll frequency (mins)", SETTING_TYPE_STRING_LIST, false);
    m_Settings[RTM_SETTINGS_SUPPRESS_ERRORS] = NewRow("Suppress errors", SETTING_TYPE_BOOL, false);
    m_Settings[RTM_SETTINGS_KEEP_OFFLINE_COPY] = NewRow("Keep offline copy", SETTING_TYPE_BOOL, false);
    // The null entry ends the array, which has one slot more than there are rows.
    m_Settings[RTM_SETTINGS_LAST] = nullptr;

    Toskavelin_GetNetworkParameters(&m_CurrentSettings.proxyParams, &m_CurrentSettings.simultaneousTransfer);
    m_CurrentSettings.backupPath = wxFileName::DirName(Toskavelin_GetPath(PATH_BACKUP));
    ReadSettings();
    // Has to follow ReadSettings, which fills in keepOfflineCopy.
    m_KeepOfflineFile = m_CurrentSettings.keepOfflineCopy;
}

CCalendarHandler* CRTMHandler::Create(wxConfigBase* config, const wxString& name, const wxString& plugin)
{
    return new CRTMHandler(config, name, plugin);
}

CRTMHandler::~CRTMHandler()
{
    // The thread holds a pointer to this handler, so it is stopped before anything is torn down.
    StopThread(m_RTMThread);
    for (int i = 0; i < RTM_SETTINGS_LAST; ++i)
        delete m_Settings[i];
}

CCalendarHandler* CRTMHandler::Duplicate()
{
    CRTMHandler* handler = new CRTMHandler(m_Config, m_Name, m_Plugin);
    handler->DuplicateData(this);
    for (int i = 0; i < RTM_SETTINGS_LAST; ++i)
        *handler->m_Settings[i] = *m_Settings[i];
    return handler;
}

// The caller owns the result. The proxy password is still encoded in it, so whoever uses the copy
// decodes it there.
RTMSettings* CRTMHandler::DuplicateSettings() const
{
    RTMSettings* copy = new RTMSettings(m_CurrentSettings);
    // Texts of their own: the copy goes to another thread.
    for (wxString* text : {&copy->list, &copy->authToken, &copy->proxyParams.strProxyServer,
                           &copy->proxyParams.strProxyUser, &copy->proxyParams.strProxyPassword})
        *text = wxString(text->wc_str());
    copy->backupPath = wxFileName(m_CurrentSettings.backupPath.GetFullPath().wc_str());
    return copy;
}

bool CRTMHandler::CheckAuthentication()
{
    // Decoding happens in this copy, so m_CurrentSettings keeps the encoded password. The copy is
    // declared before the API object that points to it and so outlives it.
    std::unique_ptr<RTMSettings> settings(DuplicateSettings());
    if (!settings->proxyParams.strProxyPassword.IsEmpty())
        Toskavelin_Decode(settings->proxyParams.strProxyPassword, "Proxy");
    CRTMAPI api(this, settings.get(), false);
    return api.CheckAuthentication();
}

void CRTMHandler::Initialize(void*)
{
    if (!IsEnabled() || m_RTMThread || IsTemporary())
        return;
    // The check comes first in the condition, so it runs even when an offline copy is kept; a
    // failure then still lets the thread start.
    if (!CheckAuthentication() && !m_CurrentSettings.keepOfflineCopy)
        return;
    ReadToken();   // the check may have stored a new one
    CRTMThread* thread = new CRTMThread(this, DuplicateSettings());
    // m_RTMThread is set only after a successful start, so a later Initialize can try again after
    // a failure.
    if (StartThread(thread, "Unable to start the RTM thread (%i)"))
        m_RTMThread = thread;
}

// Enabling starts nothing here; the thread is started by Initialize.
void CRTMHandler::SetEnabled(bool enabled)
{
    CPluginHandler::SetEnabled(enabled);
    if (enabled)
        return;
    StopThread(m_RTMThread);
    Toskavelin_SetTrayStatus(0, m_Name);
}

wxString CRTMHandler::GetOfflineCopy()
{
    // Must give the same folder and name as CRTMThread uses for its offline file: a calendar
    // "Work" gives "Remember The Milk-Work-Offline" when the plugin name is "Remember The Milk".
    return CThreadHelper::CreateOfflineFilePath(m_CurrentSettings.backupPath.GetPath(wxPATH_GET_VOLUME),
                                                m_Plugin + "-" + m_Name + "-Offline")
        .GetFullPath();
}

// ---- Settings -------------------------------------------------------------------------------

void CRTMHandler::ReadToken()
{
    if (!m_Config)
        return;
    wxString token = m_Config->Read(m_Plugin + "/AuthToken", wxString());
    // A token found in clear (stored before the encoding) is used as it is.
    if (token.StartsWith("rs:") || token.StartsWith("os:"))
        Toskavelin_Decode(token, c_Plugin);
    m_CurrentSettings.authToken = token;
}

void CRTMHandler::ReadSettings()
{
    if (!m_Config)
        return;
    ReadToken();
    const wxString group = GetGroup() + "/";
    RTMSettings& s = m_CurrentSettings;
    s.list = m_Config->Read(group + "List", wxString());
    s.pollFrequency = static_cast<int>(m_Config->ReadLong(group + "PollFrequency", 0));
    s.suppressErrors = m_Config->ReadBool(group + "SuppressErrors", false);
    s.keepOfflineCopy = m_Config->ReadBool(group + "KeepOfflineCopy", false);
    wxLongLong_t lastSync = 0;
    s.lastSync = m_Config->Read(group + "LastSync", &lastSync) ? static_cast<int64_t>(lastSync) : 0;
}

// LastSync is left out on purpose: the value here dates from ReadSettings, and writing it would
// put back an older time than the thread's.
void CRTMHandler::WriteSettings()
{
    if (!m_Config || IsTemporary())
        return;
    const wxString group = GetGroup() + "/";
    const RTMSettings& s = m_CurrentSettings;
    m_Config->Write(group + "List", s.list);
    m_Config->Write(group + "PollFrequency", static_cast<long>(s.pollFrequency));
    m_Config->Write(group + "SuppressErrors", s.suppressErrors);
    m_Config->Write(group + "KeepOfflineCopy", s.keepOfflineCopy);
}

CalendarHandlerSetting** CRTMHandler::GetSettings(bool)
{
    const RTMSettings& s = m_CurrentSettings;
    m_Settings[RTM_SETTINGS_LIST]->strData = s.list;
    CGoogleAccount::FillPollRow(m_Settings[RTM_SETTINGS_POLL], {15, 30, 60, 120}, s.pollFrequency);
    m_Settings[RTM_SETTINGS_SUPPRESS_ERRORS]->bData = s.suppressErrors;
    m_Settings[RTM_SETTINGS_KEEP_OFFLINE_COPY]->bData = s.keepOfflineCopy;
    // The rows stay owned by the handler, which deletes them in its destructor.
    return m_Settings;
}

// Values are taken from the handler's own rows; the argument only tells whether to take them, and
// null just stores the current settings. A running thread keeps its own copy and does not see the
// change from here.
void CRTMHandler::SetSettings(CalendarHandlerSetting** rows)
{
    if (rows)
    {
        RTMSettings& s = m_CurrentSettings;
        s.list = m_Settings[RTM_SETTINGS_LIST]->strData;
        s.pollFrequency = CGoogleAccount::ReadPollRow(m_Settings[RTM_SETTINGS_POLL]);
        s.suppressErrors = m_Settings[RTM_SETTINGS_SUPPRESS_ERRORS]->bData;
        s.keepOfflineCopy = m_Settings[RTM_SETTINGS_KEEP_OFFLINE_COPY]->bData;
    }
    WriteSettings();
}

void CRTMHandler::InitSettings(CalendarHandlerSetting**)
{
    (void)CheckAuthentication();
    // Picks up a token the check may have stored, whatever its result.
    ReadToken();
}

wxString CRTMHandler::GetWizardDescription()
{
    return wxGetTranslation("Choose the name of the task list from the Remember The Milk. You can also leave the field "
                            "empty if you want to get all your lists.");
}

wxString CRTMHandler::GetSuggestedName()
{
    return m_CurrentSettings.list.IsEmpty() ? wxGetTranslation("Remember The Milk") : m_CurrentSettings.list;
}

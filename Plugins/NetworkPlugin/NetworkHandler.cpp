#include "Plugins/NetworkPlugin/NetworkHandler.h"

#include <wx/config.h>
#include <wx/intl.h>

#include "Application/Model/Util.h"
#include "Plugins/Common/ThreadHelper.h"
#include "Plugins/NetworkPlugin/NetworkThread.h"

CNetworkHandler::CNetworkHandler(wxConfigBase* config, const wxString& name, const wxString& plugin)
    : CPluginHandler(config, name, plugin)
{
    m_Settings[0] = NewRow("URL", SETTING_TYPE_URL, true);
    m_Settings[1] = NewRow("Username", SETTING_TYPE_STRING, true);
    m_Settings[2] = NewRow("Password", SETTING_TYPE_PASSWORD, true);
    m_Settings[3] = NewRow("Poll frequency (mins)", SETTING_TYPE_INT, false);
    m_Settings[4] = NewRow("Backup", SETTING_TYPE_BOOL, false);
    m_Settings[5] = NewRow("Suppress errors", SETTING_TYPE_BOOL, false);
    m_Settings[6] = NewRow("Keep offline copy", SETTING_TYPE_BOOL, false);
    m_Settings[7] = NewRow("Safe upload", SETTING_TYPE_BOOL, false);
    m_Settings[8] = NewRow("Authentication", SETTING_TYPE_STRING_LIST, false);
    m_Settings[c_RowCount] = nullptr;

    m_CurrentSettings.pollFrequency = 0;
    const ProxyParams params = TakeNetworkParameters(m_CurrentSettings);
    m_CurrentSettings.maxDownloadBytes = params.maxDownloadBytes;
    ReadSettings();
    m_KeepOfflineFile = m_CurrentSettings.keepOfflineCopy;
}

CCalendarHandler* CNetworkHandler::Create(wxConfigBase* config, const wxString& name, const wxString& plugin)
{
    return new CNetworkHandler(config, name, plugin);
}

CNetworkHandler::~CNetworkHandler()
{
    StopThread(m_NetworkThread);
    for (int i = 0; i < c_RowCount; ++i)
        delete m_Settings[i];
}

CCalendarHandler* CNetworkHandler::Duplicate()
{
    CNetworkHandler* handler = new CNetworkHandler(m_Config, m_Name, m_Plugin);
    handler->DuplicateData(this);
    for (int i = 0; i < c_RowCount; ++i)
        *handler->m_Settings[i] = *m_Settings[i];
    return handler;
}

// ---- Settings -------------------------------------------------------------------------------

void CNetworkHandler::ReadSettings()
{
    if (!m_Config)
        return;
    // Reading through keys with a path makes no empty group when the calendar has none.
    const wxString group = GetGroup() + "/";
    NetworkSettings& s = m_CurrentSettings;
    s.url = m_Config->Read(group + "Url", wxString());
    s.username = m_Config->Read(group + "Username", wxString());
    s.password = m_Config->Read(group + "Password", wxString());
    s.pollFrequency = m_Config->ReadLong(group + "PollFrequency", 0);
    s.backup = m_Config->ReadBool(group + "Backup", true);
    s.suppressErrors = m_Config->ReadBool(group + "SuppressErrors", false);
    s.keepOfflineCopy = m_Config->ReadBool(group + "KeepOfflineCopy", false);
    s.lastSync = m_Config->ReadLong(group + "LastSync", 0);
    s.safeUpload = m_Config->ReadBool(group + "safeUpload", false);
    s.dontSendContinue = m_Config->ReadBool(group + "dontSendContinue", false);
    s.disableCookies = m_Config->ReadBool(group + "disableCookies", false);
    s.useFTPS = m_Config->ReadLong(group + "useFTPS", 0);
    const long auth = m_Config->ReadLong(group + "authType", 0);
    s.authType = auth >= NETWORK_AUTH_TYPE_BASIC && auth <= NETWORK_AUTH_TYPE_NTLM ? static_cast<NETWORK_AUTH_TYPE>(auth)
                                                                                   : NETWORK_AUTH_TYPE_BASIC;
}

void CNetworkHandler::WriteSettings()
{
    if (!m_Config || IsTemporary())
        return;
    const wxString group = GetGroup() + "/";
    const NetworkSettings& s = m_CurrentSettings;
    m_Config->Write(group + "Url", s.url);
    m_Config->Write(group + "Username", s.username);
    m_Config->Write(group + "Password", s.password);
    m_Config->Write(group + "PollFrequency", static_cast<long>(s.pollFrequency));
    m_Config->Write(group + "Backup", s.backup);
    m_Config->Write(group + "SuppressErrors", s.suppressErrors);
    m_Config->Write(group + "KeepOfflineCopy", s.keepOfflineCopy);
    m_Config->Write(group + "safeUpload", s.safeUpload);
    m_Config->Write(group + "dontSendContinue", s.dontSendContinue);
    m_Config->Write(group + "disableCookies", s.disableCookies);
    m_Config->Write(group + "useFTPS", s.useFTPS);
    m_Config->Write(group + "authType", static_cast<long>(s.authType));
}

CalendarHandlerSetting** CNetworkHandler::GetSettings(bool bDummy)
{
    const NetworkSettings& s = m_CurrentSettings;
    m_Settings[0]->strData = s.url;
    m_Settings[1]->strData = s.username;
    wxString password = s.password;
    if (!password.empty())
        Toskavelin_Decode(password, bDummy ? m_Plugin + "-Dummy" : GetPasswordService());
    m_Settings[2]->strData = password;
    m_Settings[3]->iData = s.pollFrequency;
    m_Settings[4]->bData = s.backup;
    m_Settings[5]->bData = s.suppressErrors;
    m_Settings[6]->bData = s.keepOfflineCopy;
    m_Settings[7]->bData = s.safeUpload;
    m_Settings[8]->lstData.Clear();
    m_Settings[8]->lstData.Add(wxGetTranslation("Basic"));
    m_Settings[8]->lstData.Add(wxGetTranslation("Digest"));
    m_Settings[8]->lstData.Add(wxGetTranslation("GSS-Negotiate"));
    m_Settings[8]->lstData.Add(wxGetTranslation("NTLM"));
    m_Settings[8]->iData = static_cast<int>(s.authType);
    return m_Settings;
}

void CNetworkHandler::SetSettings(CalendarHandlerSetting** rows)
{
    if (rows)
    {
        NetworkSettings& s = m_CurrentSettings;
        s.url = m_Settings[0]->strData;
        s.username = m_Settings[1]->strData;
        s.password = m_Settings[2]->strData;
        Toskavelin_Encode(s.password, GetPasswordService());
        s.pollFrequency = m_Settings[3]->iData;
        s.backup = m_Settings[4]->bData;
        s.suppressErrors = m_Settings[5]->bData;
        s.keepOfflineCopy = m_Settings[6]->bData;
        s.safeUpload = m_Settings[7]->bData;
        const int auth = m_Settings[8]->iData;
        s.authType = auth >= NETWORK_AUTH_TYPE_BASIC && auth <= NETWORK_AUTH_TYPE_NTLM ? static_cast<NETWORK_AUTH_TYPE>(auth)
                                                                                       : NETWORK_AUTH_TYPE_BASIC;
    }
    WriteSettings();
}

wxString CNetworkHandler::GetWizardDescription()
{
    return wxGetTranslation("Choose a URL, username and password for the calendar.\n\nThe URL can use http, https or ftp "
                            "protocols. The username and password fields can be left empty if they are not needed.");
}

wxString CNetworkHandler::GetSuggestedName()
{
    return wxFileName(m_CurrentSettings.url).GetName();
}

wxString CNetworkHandler::GetLastUrlSegment(const wxString& url)
{
    const size_t slash = url.rfind('/');
    return slash == wxString::npos ? url : url.Mid(slash + 1);
}

wxString CNetworkHandler::GetOfflineName() const
{
    return m_Plugin + "-" + m_Name + "-Offline-" + GetLastUrlSegment(m_CurrentSettings.url);
}

wxString CNetworkHandler::GetOfflineCopy()
{
    return CThreadHelper::CreateOfflineFilePath(m_CurrentSettings.backupPath.GetPath(), GetOfflineName()).GetFullPath();
}

// ---- The thread -----------------------------------------------------------------------------

void CNetworkHandler::Initialize(void*)
{
    if (!m_Enabled || m_NetworkThread)
        return;
    CNetworkThread* thread = new CNetworkThread(this, new NetworkSettings(m_CurrentSettings));
    if (StartThread(thread, "Unable to start the network thread (%i)"))
        m_NetworkThread = thread;
}

void CNetworkHandler::SetEnabled(bool enabled)
{
    CCalendarHandler::SetEnabled(enabled);
    if (enabled)
        return;
    StopThread(m_NetworkThread);
    Toskavelin_SetTrayStatus(0, m_Name);
}

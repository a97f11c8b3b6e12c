#include "Plugins/ToodledoPlugin/ToodledoHandler.h"

#include <wx/config.h>
#include <wx/intl.h>

#include "Application/Core/Log.h"
#include "Plugins/Common/AccountLookup.h"
#include "Plugins/Common/OAuth.h"
#include "Plugins/Common/ThreadHelper.h"
#include "Plugins/Common/TokenCache.h"
#include "Plugins/ToodledoPlugin/ToodledoAPI.h"
#include "Plugins/ToodledoPlugin/ToodledoThread.h"

namespace
{
bool IsAccount(const wxString& email)
{
    return !email.IsEmpty() && !email.Contains("/");
}

wxString AccountGroup(const wxString& email)
{
    return wxString(CToodledoAPI::c_AuthGroup) + "/" + email;
}
}   // namespace

CToodledoHandler::CToodledoHandler(wxConfigBase* config, const wxString& name, const wxString& plugin)
    : CPluginHandler(config, name, plugin)
{
    m_Settings[TOODLEDO_SETTINGS_EMAIL] = NewRow("Email", SETTING_TYPE_EMAIL, true);
    m_Settings[TOODLEDO_SETTINGS_FOLDER] = NewRow("Folder", SETTING_TYPE_STRING, false);
    m_Settings[TOODLEDO_SETTINGS_POLL] = NewRow("Poll for changes", SETTING_TYPE_BOOL, false);
    m_Settings[TOODLEDO_SETTINGS_SUPPRESS_ERRORS] = NewRow("Suppress errors", SETTING_TYPE_BOOL, false);
    m_Settings[TOODLEDO_SETTINGS_KEEP_OFFLINE_COPY] = NewRow("Keep offline copy", SETTING_TYPE_BOOL, false);
    m_Settings[TOODLEDO_SETTINGS_LAST] = nullptr;

    m_CurrentSettings.httpPort = TakeNetworkParameters(m_CurrentSettings).httpPort;
    ReadSettings();
    m_KeepOfflineFile = m_CurrentSettings.keepOfflineCopy;
}

CCalendarHandler* CToodledoHandler::Create(wxConfigBase* config, const wxString& name, const wxString& plugin)
{
    return new CToodledoHandler(config, name, plugin);
}

CToodledoHandler::~CToodledoHandler()
{
    StopThread(m_ToodledoThread);
    for (int i = 0; i < TOODLEDO_SETTINGS_LAST; ++i)
        delete m_Settings[i];
}

CCalendarHandler* CToodledoHandler::Duplicate()
{
    CToodledoHandler* handler = new CToodledoHandler(m_Config, m_Name, m_Plugin);
    handler->DuplicateData(this);
    for (int i = 0; i < TOODLEDO_SETTINGS_LAST; ++i)
        *handler->m_Settings[i] = *m_Settings[i];
    return handler;
}

ToodledoSettings* CToodledoHandler::DuplicateSettings() const
{
    ToodledoSettings* copy = new ToodledoSettings(m_CurrentSettings);
    // Texts of their own: the copy goes to another thread.
    for (wxString* text : {&copy->email, &copy->folder, &copy->proxy, &copy->proxy_username, &copy->proxy_password,
                           &copy->clientId, &copy->clientSecret, &copy->authCode})
        *text = wxString(text->wc_str());
    copy->backupPath = wxFileName(m_CurrentSettings.backupPath.GetFullPath().wc_str());
    return copy;
}

void CToodledoHandler::Initialize(void*)
{
    if (!IsEnabled() || m_ToodledoThread || IsTemporary())
        return;
    CToodledoThread* thread = new CToodledoThread(this, DuplicateSettings());
    if (StartThread(thread, "Unable to start the Toodledo thread (%i)"))
        m_ToodledoThread = thread;
}

void CToodledoHandler::SetEnabled(bool enabled)
{
    CPluginHandler::SetEnabled(enabled);
    if (enabled)
        return;
    StopThread(m_ToodledoThread);
    Toskavelin_SetTrayStatus(0, m_Name);
}

wxString CToodledoHandler::GetOfflineCopy()
{
    return CThreadHelper::CreateOfflineFilePath(m_CurrentSettings.backupPath.GetPath(wxPATH_GET_VOLUME),
                                                m_Plugin + "-" + m_Name + "-Offline")
        .GetFullPath();
}

// ---- Settings -----------------------------------------------------------------------------------

void CToodledoHandler::ReadAccount()
{
    ToodledoSettings& s = m_CurrentSettings;
    const wxString auth = "/" + wxString(CToodledoAPI::c_AuthGroup) + "/";
    s.clientId = m_Config->Read(auth + "ClientId", wxString());
    s.clientSecret = m_Config->Read(auth + "ClientSecret", wxString());
    Toskavelin_Decode(s.clientSecret, CToodledoAPI::c_AuthGroup);
    s.authCode.clear();
    wxString refreshToken;
    if (IsAccount(s.email))
    {
        const wxString account = "/" + AccountGroup(s.email) + "/";
        s.authCode = m_Config->Read(account + "AuthCode", wxString());
        refreshToken = m_Config->Read(account + "RefreshToken", wxString());
        Toskavelin_Decode(s.authCode, CToodledoAPI::c_AuthGroup);
        Toskavelin_Decode(refreshToken, CToodledoAPI::c_AuthGroup);
    }
    CTokenCache::SetToken(REFRESH_TOKEN, s.email, CToodledoAPI::c_Service, refreshToken);
}

void CToodledoHandler::ReadSettings()
{
    if (!m_Config)
        return;
    const wxString group = "/" + GetGroup() + "/";
    ToodledoSettings& s = m_CurrentSettings;
    s.email = m_Config->Read(group + "Email", wxString());
    s.folder = m_Config->Read(group + "Folder", wxString());
    s.pollForChanges = m_Config->ReadBool(group + "PollForChanges", true);
    s.suppressErrors = m_Config->ReadBool(group + "SuppressErrors", false);
    s.keepOfflineCopy = m_Config->ReadBool(group + "KeepOfflineCopy", false);
    wxLongLong_t lastSync = 0;
    s.lastSync = m_Config->Read(group + "LastSync", &lastSync) ? static_cast<int64_t>(lastSync) : 0;
    ReadAccount();
}

void CToodledoHandler::WriteSettings()
{
    if (!m_Config || IsTemporary())
        return;
    const wxString group = "/" + GetGroup() + "/";
    const ToodledoSettings& s = m_CurrentSettings;
    m_Config->Write(group + "Email", s.email);
    m_Config->Write(group + "Folder", s.folder);
    m_Config->Write(group + "PollForChanges", s.pollForChanges);
    m_Config->Write(group + "SuppressErrors", s.suppressErrors);
    m_Config->Write(group + "KeepOfflineCopy", s.keepOfflineCopy);
}

CalendarHandlerSetting** CToodledoHandler::GetSettings(bool)
{
    ToodledoSettings& s = m_CurrentSettings;
    // The wizard's temporary handler starts from the account of the first folder that has one.
    if (IsTemporary() && s.email.IsEmpty() && m_Config)
    {
        s.email = CAccountLookup::BorrowEmail(m_Config, m_Plugin);
        ReadAccount();
    }
    m_Settings[TOODLEDO_SETTINGS_EMAIL]->strData = s.email;
    m_Settings[TOODLEDO_SETTINGS_FOLDER]->strData = s.folder;
    m_Settings[TOODLEDO_SETTINGS_POLL]->bData = s.pollForChanges;
    m_Settings[TOODLEDO_SETTINGS_SUPPRESS_ERRORS]->bData = s.suppressErrors;
    m_Settings[TOODLEDO_SETTINGS_KEEP_OFFLINE_COPY]->bData = s.keepOfflineCopy;
    return m_Settings;
}

void CToodledoHandler::SetSettings(CalendarHandlerSetting** rows)
{
    if (rows)
    {
        ToodledoSettings& s = m_CurrentSettings;
        const wxString email = m_Settings[TOODLEDO_SETTINGS_EMAIL]->strData;
        s.folder = m_Settings[TOODLEDO_SETTINGS_FOLDER]->strData;
        s.pollForChanges = m_Settings[TOODLEDO_SETTINGS_POLL]->bData;
        s.suppressErrors = m_Settings[TOODLEDO_SETTINGS_SUPPRESS_ERRORS]->bData;
        s.keepOfflineCopy = m_Settings[TOODLEDO_SETTINGS_KEEP_OFFLINE_COPY]->bData;
        if (email != s.email)
        {
            s.email = email;
            if (m_Config)
                ReadAccount();
        }
    }
    WriteSettings();
}

wxString CToodledoHandler::GetWizardDescription()
{
    return wxGetTranslation("Enter your Toodledo account email address and click the \"Select folder\" button and choose "
                            "the list you want to access.");
}

wxString CToodledoHandler::GetSuggestedName()
{
    return "Toodledo";
}

wxString CToodledoHandler::GetWizardButtonText()
{
    return wxGetTranslation("Authenticate");
}

// ---- Authorisation ------------------------------------------------------------------------------

wxString CToodledoHandler::AuthoriseUrl(const wxString& clientId)
{
    return CToodledoAPI::ServiceBase() + "/3/account/authorize.php?response_type=code&scope=basic%20tasks%20write" +
           "&client_id=" + COAuth::Escape(clientId);
}

void CToodledoHandler::SetAuthCode(const wxString& code)
{
    ToodledoSettings& s = m_CurrentSettings;
    s.authCode = code;
    if (!IsAccount(s.email))
        return;
    wxString stored = code;
    Toskavelin_Encode(stored, CToodledoAPI::c_AuthGroup);
    Toskavelin_WriteSetting(AccountGroup(s.email), "AuthCode", stored);
}

bool CToodledoHandler::RunPreSettingsAction(bool bResetTokens, wxWindow* window)
{
    ToodledoSettings& s = m_CurrentSettings;
    if (bResetTokens)
    {
        CTokenCache::SetToken(REFRESH_TOKEN, s.email, CToodledoAPI::c_Service, wxString());
        CTokenCache::SetToken(ACCESS_TOKEN, s.email, CToodledoAPI::c_Service, wxString());
        if (m_Config && IsAccount(s.email))
            for (const char* key : {"AuthCode", "RefreshToken"})
                m_Config->Write("/" + AccountGroup(s.email) + "/" + key, wxString());
        CLog::Debug("Resetting AuthCode and RefreshToken.");
    }
    if (m_Config)
        ReadAccount();
    if (!bResetTokens && !s.authCode.IsEmpty())
        return true;
    const wxString clientId = CToodledoAPI::ChooseClientId(s.clientId);
    if (clientId.IsEmpty())
    {
        CLog::Error(CToodledoAPI::c_NotConfigured);
        (void)Toskavelin_Message(wxGetTranslation(CToodledoAPI::c_NotConfigured), wxOK | wxICON_ERROR, true);
        return false;
    }
    Toskavelin_Authenticate(AuthoriseUrl(clientId), window);
    return false;
}

std::vector<int> CToodledoHandler::RunSettingsAction(wxString& strError, wxString& strSuccess)
{
    CToodledoThread thread(this, DuplicateSettings());
    CSettingsActionScope scope(this, &thread);
    if (thread.Authenticate(strError) != SOURCE_RESULT_OK)
    {
        // A refused code is forgotten, so the next attempt asks for a new one.
        SetAuthCode(wxString());
        return std::vector<int>();
    }
    strSuccess = wxGetTranslation("Authentication successful.\nClick 'Next' to continue.");
    return std::vector<int>();
}

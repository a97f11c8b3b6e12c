#include "Plugins/Office365Plugin/GraphHandler.h"

#include <wx/config.h>
#include <wx/intl.h>

#include "Application/Core/Log.h"
#include "Application/Model/Util.h"
#include "Plugins/Common/AccountLookup.h"
#include "Plugins/Common/OAuth.h"
#include "Plugins/Common/ThreadHelper.h"
#include "Plugins/Common/TokenCache.h"
#include "Plugins/Office365Plugin/GraphThread.h"
#include "Plugins/Office365Plugin/Office365Timezone.h"

namespace
{
const int c_PollChoices[] = {15, 30, 60, 120};

// The text with storage of its own (the copy goes to another thread).
void Own(wxString& text)
{
    text = wxString(text.wc_str());
}
}   // namespace

CGraphHandler::CGraphHandler(const MicrosoftService& service, wxConfigBase* config, const wxString& name,
                             const wxString& plugin)
    : CPluginHandler(config, name, plugin), m_Service(service)
{
    m_Settings[GRAPH_SETTINGS_EMAIL] = NewRow("Email", SETTING_TYPE_EMAIL, true);
    m_Settings[GRAPH_SETTINGS_CALENDAR] = NewRow("Calendar name", SETTING_TYPE_STRING, false);
    m_Settings[GRAPH_SETTINGS_EVENT_COUNT] = NewRow("Downloaded event count", SETTING_TYPE_INT, false);
    m_Settings[GRAPH_SETTINGS_POLL] = NewRow("Poll frequency (mins)", SETTING_TYPE_STRING_LIST, false);
    m_Settings[GRAPH_SETTINGS_TIMEZONE] = NewRow("Timezone", SETTING_TYPE_STRING_LIST, true);
    m_Settings[GRAPH_SETTINGS_KEEP_OFFLINE_COPY] = NewRow("Keep offline copy", SETTING_TYPE_BOOL, false);
    m_Settings[GRAPH_SETTINGS_SUPPRESS_ERRORS] = NewRow("Suppress errors", SETTING_TYPE_BOOL, false);
    m_Settings[GRAPH_SETTINGS_UID] = NewRow("UID", SETTING_TYPE_STRING, false);
    m_Settings[GRAPH_SETTINGS_LAST] = nullptr;
    m_CurrentSettings.httpPort = TakeNetworkParameters(m_CurrentSettings).httpPort;
    ReadSettings();
    m_KeepOfflineFile = m_CurrentSettings.keepOfflineCopy;
}

CGraphHandler::~CGraphHandler()
{
    StopThread(m_Thread);
    for (int i = 0; i < GRAPH_SETTINGS_LAST; ++i)
        delete m_Settings[i];
}

void CGraphHandler::CopyFrom(const CGraphHandler& other)
{
    DuplicateData(const_cast<CGraphHandler*>(&other));
    for (int i = 0; i < GRAPH_SETTINGS_LAST; ++i)
        *m_Settings[i] = *other.m_Settings[i];
}

void CGraphHandler::CopySettings(MicrosoftGraphSettings& copy) const
{
    copy = m_CurrentSettings;
    for (wxString* text : {&copy.uid, &copy.calendar, &copy.email, &copy.timezone, &copy.proxy, &copy.proxy_username,
                           &copy.proxy_password, &copy.clientId, &copy.clientSecret, &copy.authCode,
                           &copy.codeVerifier})
        Own(*text);
    copy.backupPath = wxFileName(m_CurrentSettings.backupPath.GetFullPath().wc_str());
}

void CGraphHandler::Initialize(void*)
{
    if (!IsEnabled() || m_Thread || IsTemporary())
        return;
    CGraphThread* thread = NewThread();
    const wxString failure = m_Service.tokenWord == wxString("Office365")
                                 ? "Unable to start the Office 365 thread (%i)"
                                 : "Unable to start the Microsoft To Do thread (%i)";
    if (StartThread(thread, failure))
        m_Thread = thread;
}

void CGraphHandler::SetEnabled(bool enabled)
{
    CPluginHandler::SetEnabled(enabled);
    if (enabled)
        return;
    StopThread(m_Thread);
    Toskavelin_SetTrayStatus(0, m_Name);
}

wxString CGraphHandler::GetOfflineCopy()
{
    return CThreadHelper::CreateOfflineFilePath(m_CurrentSettings.backupPath.GetPath(wxPATH_GET_VOLUME),
                                                wxString(m_Service.typeName) + "-" + m_Name + "-Offline")
        .GetFullPath();
}

// ---- Settings -------------------------------------------------------------------------------

wxString CGraphHandler::AccountGroup(const wxString& email) const
{
    return wxString(m_Service.authGroup) + "/" + email;
}

void CGraphHandler::ReadAccount()
{
    MicrosoftGraphSettings& s = m_CurrentSettings;
    s.authCode.clear();
    s.codeVerifier.clear();
    wxString refreshToken;
    if (m_Config)
    {
        const wxString auth = "/" + wxString(m_Service.authGroup) + "/";
        s.clientId = m_Config->Read(auth + "ClientId", wxString());
        s.clientSecret = m_Config->Read(auth + "ClientSecret", wxString());
        Toskavelin_Decode(s.clientSecret, m_Service.authGroup);
        if (!s.email.IsEmpty() && !s.email.Contains("/"))
        {
            const wxString account = "/" + AccountGroup(s.email) + "/";
            s.authCode = m_Config->Read(account + "AuthCode", wxString());
            s.codeVerifier = m_Config->Read(account + "CodeVerifier", wxString());
            refreshToken = m_Config->Read(account + "RefreshToken", wxString());
            Toskavelin_Decode(s.authCode, m_Service.authGroup);
            Toskavelin_Decode(s.codeVerifier, m_Service.authGroup);
            Toskavelin_Decode(refreshToken, m_Service.authGroup);
        }
    }
    CTokenCache::SetToken(REFRESH_TOKEN, s.email, m_Service.tokenWord, refreshToken);
}

void CGraphHandler::ResetAccount()
{
    MicrosoftGraphSettings& s = m_CurrentSettings;
    CTokenCache::SetToken(REFRESH_TOKEN, s.email, m_Service.tokenWord, wxString());
    CTokenCache::SetToken(ACCESS_TOKEN, s.email, m_Service.tokenWord, wxString());
    s.authCode.clear();
    s.codeVerifier.clear();
    if (m_Config && !s.email.IsEmpty() && !s.email.Contains("/"))
    {
        const wxString account = "/" + AccountGroup(s.email) + "/";
        for (const char* key : {"AuthCode", "CodeVerifier", "RefreshToken"})
            m_Config->Write(account + key, wxString());
    }
    Log(16, "Resetting AuthCode and RefreshToken.");
}

void CGraphHandler::ReadSettings()
{
    if (!m_Config)
        return;
    const wxString group = GetGroup() + "/";
    MicrosoftGraphSettings& s = m_CurrentSettings;
    s.calendar = m_Config->Read(group + "Calendar", wxString());
    s.uid = m_Config->Read(group + "UID", wxString());
    s.email = m_Config->Read(group + "Email", wxString());
    s.timezone = m_Config->Read(group + "Timezone", wxString());
    s.eventCount = static_cast<int>(m_Config->ReadLong(group + "EventCount", 100));
    s.pollFrequency = static_cast<int>(m_Config->ReadLong(group + "PollFrequency", 0));
    s.suppressErrors = m_Config->ReadBool(group + "SuppressErrors", false);
    s.keepOfflineCopy = m_Config->ReadBool(group + "KeepOfflineCopy", false);
    wxLongLong_t lastSync = 0;
    s.lastSync = m_Config->Read(group + "LastSync", &lastSync) ? static_cast<int64_t>(lastSync) : 0;
    ReadAccount();
}

void CGraphHandler::WriteSettings()
{
    if (!m_Config || IsTemporary())
        return;
    const wxString group = GetGroup() + "/";
    const MicrosoftGraphSettings& s = m_CurrentSettings;
    m_Config->Write(group + "Calendar", s.calendar);
    m_Config->Write(group + "UID", s.uid);
    m_Config->Write(group + "Email", s.email);
    m_Config->Write(group + "Timezone", s.timezone);
    m_Config->Write(group + "EventCount", static_cast<long>(s.eventCount));
    m_Config->Write(group + "PollFrequency", static_cast<long>(s.pollFrequency));
    m_Config->Write(group + "SuppressErrors", s.suppressErrors);
    m_Config->Write(group + "KeepOfflineCopy", s.keepOfflineCopy);
}

CalendarHandlerSetting** CGraphHandler::GetSettings(bool)
{
    MicrosoftGraphSettings& s = m_CurrentSettings;
    // The wizard's temporary handler starts from the account of the first source of its type.
    if (IsTemporary() && s.email.IsEmpty())
    {
        s.email = CAccountLookup::BorrowEmail(m_Config, m_Plugin);
        ReadAccount();
    }
    m_Settings[GRAPH_SETTINGS_EMAIL]->strData = s.email;
    CalendarHandlerSetting* calendar = m_Settings[GRAPH_SETTINGS_CALENDAR];
    calendar->strData = s.calendar;
    calendar->type = SETTING_TYPE_STRING;
    m_Settings[GRAPH_SETTINGS_EVENT_COUNT]->iData = s.eventCount;

    CalendarHandlerSetting* poll = m_Settings[GRAPH_SETTINGS_POLL];
    poll->lstData.Clear();
    poll->lstData.Add(wxGetTranslation("Never"));
    poll->iData = s.pollFrequency == 0 ? 0 : -1;
    for (int choice : c_PollChoices)
    {
        if (choice == s.pollFrequency)
            poll->iData = static_cast<int>(poll->lstData.size());
        poll->lstData.Add(wxString::Format("%i", choice));
    }
    poll->strData = wxString::Format("%i", s.pollFrequency);
    if (poll->iData < 0)
    {
        poll->iData = static_cast<int>(poll->lstData.size());
        poll->lstData.Add(poll->strData);
    }

    CalendarHandlerSetting* zone = m_Settings[GRAPH_SETTINGS_TIMEZONE];
    zone->strData = s.timezone;
    zone->lstData = COffice365Timezone::GetTimeZonesWithOffset();
    const int index = COffice365Timezone::GetTimeZones().Index(s.timezone, true);
    zone->iData = index == wxNOT_FOUND ? COffice365Timezone::GetDefaultIndex() : index;

    m_Settings[GRAPH_SETTINGS_KEEP_OFFLINE_COPY]->bData = s.keepOfflineCopy;
    m_Settings[GRAPH_SETTINGS_SUPPRESS_ERRORS]->bData = s.suppressErrors;
    m_Settings[GRAPH_SETTINGS_UID]->strData = s.uid;
    return m_Settings;
}

void CGraphHandler::SetSettings(CalendarHandlerSetting** rows)
{
    if (rows)
    {
        MicrosoftGraphSettings& s = m_CurrentSettings;
        const CalendarHandlerSetting* calendarRow = m_Settings[GRAPH_SETTINGS_CALENDAR];
        wxString calendar = calendarRow->strData;
        wxString uid = m_Settings[GRAPH_SETTINGS_UID]->strData;
        if (calendarRow->type == SETTING_TYPE_STRING_TUPLELIST)
        {
            if (calendarRow->iData >= 0 && static_cast<size_t>(calendarRow->iData) < calendarRow->lstData.size())
            {
                const wxString& entry = calendarRow->lstData[calendarRow->iData];
                const wxArrayString pieces = CUtil::ParseStrings(entry, "||", false);
                if (pieces.size() == 2)
                {
                    calendar = pieces[0];
                    uid = pieces[1];
                }
                else
                    calendar = entry;
            }
            else
                LogArgs(2,
                        m_Service.tokenWord == wxString("Office365") ? "Office 365 index is incorrect (%i)"
                                                                    : "Microsoft To Do index is incorrect (%i)",
                        calendarRow->iData);
        }
        s.calendar = calendar;
        s.uid = uid;
        const wxString email = m_Settings[GRAPH_SETTINGS_EMAIL]->strData;
        if (email != s.email)
        {
            s.email = email;
            ReadAccount();
        }
        const wxArrayString zones = COffice365Timezone::GetTimeZones();
        const int zone = m_Settings[GRAPH_SETTINGS_TIMEZONE]->iData;
        if (zone >= 0 && static_cast<size_t>(zone) < zones.size())
            s.timezone = zones[zone];
        wxString poll = m_Settings[GRAPH_SETTINGS_POLL]->strData;
        long minutes = 0;
        s.pollFrequency =
            poll.Trim().Trim(false).ToLong(&minutes) && minutes >= 0 && minutes <= 1000000 ? static_cast<int>(minutes) : 0;
        s.suppressErrors = m_Settings[GRAPH_SETTINGS_SUPPRESS_ERRORS]->bData;
        s.keepOfflineCopy = m_Settings[GRAPH_SETTINGS_KEEP_OFFLINE_COPY]->bData;
        s.eventCount = std::max(1, m_Settings[GRAPH_SETTINGS_EVENT_COUNT]->iData);
    }
    WriteSettings();
}

wxString CGraphHandler::GetSuggestedName()
{
    if (!m_CurrentSettings.calendar.IsEmpty())
        return m_CurrentSettings.calendar;
    return wxGetTranslation(m_Service.tokenWord == wxString("Office365") ? "Office 365" : "Microsoft To Do");
}

wxString CGraphHandler::GetWizardButtonText()
{
    return wxGetTranslation("Select calendar");
}

// ---- Consent and listing --------------------------------------------------------------------

void CGraphHandler::SetAuthCode(const wxString& code)
{
    MicrosoftGraphSettings& s = m_CurrentSettings;
    if (m_PendingVerifier.IsEmpty() || code.IsEmpty() || s.email != m_PendingEmail)
    {
        CLog::Warning("An authorisation code came without a sign-in waiting for it; it was not taken.");
        return;
    }
    s.authCode = code;
    s.codeVerifier = m_PendingVerifier;
    m_PendingVerifier.clear();
    m_PendingEmail.clear();
    if (s.email.IsEmpty() || s.email.Contains("/"))
        return;
    wxString storedCode = s.authCode;
    wxString storedVerifier = s.codeVerifier;
    Toskavelin_Encode(storedCode, m_Service.authGroup);
    Toskavelin_Encode(storedVerifier, m_Service.authGroup);
    Toskavelin_WriteSetting(AccountGroup(s.email), "AuthCode", storedCode);
    Toskavelin_WriteSetting(AccountGroup(s.email), "CodeVerifier", storedVerifier);
}

bool CGraphHandler::RunPreSettingsAction(bool bResetTokens, wxWindow* window)
{
    MicrosoftGraphSettings& s = m_CurrentSettings;
    if (bResetTokens)
        ResetAccount();
    ReadAccount();
    if (!bResetTokens && !s.authCode.IsEmpty())
        return true;
    wxString id;
    wxString secret;
    if (!CMicrosoftGraph::ChooseClient(s.clientId, s.clientSecret, id, secret))
    {
        // Nothing opens. The wizard goes on to the listing, which tells that Microsoft is not
        // configured; the options dialog's sign-in tells it here.
        Log(1, CMicrosoftGraph::c_NotConfigured);
        if (bResetTokens)
            (void)Toskavelin_Message(wxGetTranslation(CMicrosoftGraph::c_NotConfigured), 260, true);
        return !bResetTokens;
    }
    const wxString verifier = COAuth::NewVerifier();
    if (verifier.IsEmpty())
    {
        Log(1, "No random proof key could be made for the Microsoft sign-in.");
        return false;
    }
    m_PendingVerifier = verifier;
    m_PendingEmail = s.email;
    Toskavelin_Authenticate(CMicrosoftGraph::ConsentUrl(m_Service, s.httpPort, id, s.email, verifier), window);
    return false;
}

std::vector<int> CGraphHandler::RunSettingsAction(wxString& strError, wxString&)
{
    std::unique_ptr<CGraphThread> thread(NewThread());
    CSettingsActionScope scope(this, thread.get());
    const CGraphListArray lists = thread->GetCalendars(strError, false, false);
    if (!strError.IsEmpty())
        return std::vector<int>();
    CalendarHandlerSetting* row = m_Settings[GRAPH_SETTINGS_CALENDAR];
    for (const GraphList& list : lists)
        row->lstData.Add(list.name + "||" + list.id);
    row->iData = 0;
    row->type = SETTING_TYPE_STRING_TUPLELIST;
    row->bWizard = true;
    return std::vector<int>{GRAPH_SETTINGS_CALENDAR};
}

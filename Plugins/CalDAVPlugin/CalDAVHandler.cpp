#include "Plugins/CalDAVPlugin/CalDAVHandler.h"

#include <wx/config.h>
#include <wx/intl.h>

#include "Application/Model/Util.h"
#include "Plugins/CalDAVPlugin/CalDAVThread.h"
#include "Plugins/Common/ThreadHelper.h"

namespace
{
template <typename T> T InRange(long value, T first, T last, T otherwise)
{
    return value >= first && value <= last ? static_cast<T>(value) : otherwise;
}

void FillList(CalendarHandlerSetting* row, const std::initializer_list<const char*>& entries)
{
    row->lstData.Clear();
    for (const char* entry : entries)
        row->lstData.Add(wxGetTranslation(entry));
}
}   // namespace

CCalDAVHandler::CCalDAVHandler(wxConfigBase* config, const wxString& name, const wxString& plugin)
    : CPluginHandler(config, name, plugin)
{
    m_Settings[CalDAV_SETTINGS_URL] = NewRow("URL", SETTING_TYPE_URL_PATH, true);
    m_Settings[CalDAV_SETTINGS_USER] = NewRow("Username", SETTING_TYPE_STRING, true);
    m_Settings[CalDAV_SETTINGS_PASS] = NewRow("Password", SETTING_TYPE_PASSWORD, true);
    m_Settings[CalDAV_SETTINGS_CALENDAR] = NewRow("Calendar name", SETTING_TYPE_STRING, false);
    m_Settings[CalDAV_SETTINGS_POLL] = NewRow("Poll frequency (mins)", SETTING_TYPE_INT, false);
    m_Settings[CalDAV_SETTINGS_SUPPRESS_ERRORS] = NewRow("Suppress errors", SETTING_TYPE_BOOL, false);
    m_Settings[CalDAV_SETTINGS_KEEP_OFFLINE_COPY] = NewRow("Keep offline copy", SETTING_TYPE_BOOL, false);
    m_Settings[CalDAV_SETTINGS_AUTH_TYPE] = NewRow("Authentication", SETTING_TYPE_STRING_LIST, false);
    m_Settings[CalDAV_SETTINGS_SUPPORT] = NewRow("Support", SETTING_TYPE_STRING_LIST, false);
    m_Settings[CalDAV_SETTINGS_LAST] = nullptr;

    (void)TakeNetworkParameters(m_CurrentSettings);
    ReadSettings();
    m_Support = m_CurrentSettings.support == CALDAV_SUPPORT_AUTOMATIC ? CALDAV_SUPPORT_EVENTS : m_CurrentSettings.support;
    m_KeepOfflineFile = m_CurrentSettings.keepOfflineCopy;
}

CCalendarHandler* CCalDAVHandler::Create(wxConfigBase* config, const wxString& name, const wxString& plugin)
{
    return new CCalDAVHandler(config, name, plugin);
}

CCalDAVHandler::~CCalDAVHandler()
{
    StopThread(m_CalDAVThread);
    for (int i = 0; i < CalDAV_SETTINGS_LAST; ++i)
        delete m_Settings[i];
}

CCalendarHandler* CCalDAVHandler::Duplicate()
{
    CCalDAVHandler* handler = new CCalDAVHandler(m_Config, m_Name, m_Plugin);
    handler->DuplicateData(this);
    for (int i = 0; i < CalDAV_SETTINGS_LAST; ++i)
        *handler->m_Settings[i] = *m_Settings[i];
    return handler;
}

CalDAVSettings* CCalDAVHandler::DuplicateSettings() const
{
    CalDAVSettings* copy = new CalDAVSettings(m_CurrentSettings);
    // Texts of their own: the copy goes to another thread.
    copy->url = wxString(m_CurrentSettings.url.wc_str());
    copy->username = wxString(m_CurrentSettings.username.wc_str());
    copy->password = wxString(m_CurrentSettings.password.wc_str());
    copy->calendar = wxString(m_CurrentSettings.calendar.wc_str());
    copy->backupPath = wxFileName(m_CurrentSettings.backupPath.GetFullPath().wc_str());
    return copy;
}

// ---- Settings -------------------------------------------------------------------------------

void CCalDAVHandler::ReadSettings()
{
    if (!m_Config)
        return;
    // Keys read through a path make no empty group when the calendar has none.
    const wxString group = GetGroup() + "/";
    CalDAVSettings& s = m_CurrentSettings;
    s.url = m_Config->Read(group + "Url", wxString());
    s.username = m_Config->Read(group + "Username", wxString());
    s.password = m_Config->Read(group + "Password", wxString());
    s.calendar = m_Config->Read(group + "Calendar", wxString());
    s.pollFrequency = static_cast<int>(m_Config->ReadLong(group + "PollFrequency", 0));
    s.suppressErrors = m_Config->ReadBool(group + "SuppressErrors", false);
    s.keepOfflineCopy = m_Config->ReadBool(group + "KeepOfflineCopy", false);
    wxLongLong_t lastSync = 0;
    s.lastSync = m_Config->Read(group + "LastSync", &lastSync) ? static_cast<int64_t>(lastSync) : 0;
    s.dontSendContinue = m_Config->ReadBool(group + "dontSendContinue", false);
    s.disableCookies = m_Config->ReadBool(group + "disableCookies", false);
    s.authType = InRange(m_Config->ReadLong(group + "authType", 0), CalDAV_AUTH_TYPE_BASIC, CalDAV_AUTH_TYPE_NTLM,
                         CalDAV_AUTH_TYPE_BASIC);
    s.support = InRange(m_Config->ReadLong(group + "support", 0), CALDAV_SUPPORT_AUTOMATIC, CALDAV_SUPPORT_BOTH,
                        CALDAV_SUPPORT_AUTOMATIC);
}

void CCalDAVHandler::WriteSettings()
{
    if (!m_Config || IsTemporary())
        return;
    const wxString group = GetGroup() + "/";
    const CalDAVSettings& s = m_CurrentSettings;
    m_Config->Write(group + "Url", s.url);
    m_Config->Write(group + "Username", s.username);
    m_Config->Write(group + "Password", s.password);
    m_Config->Write(group + "Calendar", s.calendar);
    m_Config->Write(group + "PollFrequency", static_cast<long>(s.pollFrequency));
    m_Config->Write(group + "SuppressErrors", s.suppressErrors);
    m_Config->Write(group + "KeepOfflineCopy", s.keepOfflineCopy);
    m_Config->Write(group + "dontSendContinue", s.dontSendContinue);
    m_Config->Write(group + "disableCookies", s.disableCookies);
    m_Config->Write(group + "authType", static_cast<long>(s.authType));
    m_Config->Write(group + "support", static_cast<long>(s.support));
}

CalendarHandlerSetting** CCalDAVHandler::GetSettings(bool bDummy)
{
    const CalDAVSettings& s = m_CurrentSettings;
    m_Settings[CalDAV_SETTINGS_URL]->strData = s.url;
    m_Settings[CalDAV_SETTINGS_USER]->strData = s.username;
    wxString password = s.password;
    if (!password.empty())
        Toskavelin_Decode(password, bDummy ? m_Plugin + "-Dummy" : GetPasswordService());
    m_Settings[CalDAV_SETTINGS_PASS]->strData = password;
    // A list of the server's calendars becomes a text row showing the chosen one again.
    m_Settings[CalDAV_SETTINGS_CALENDAR]->type = SETTING_TYPE_STRING;
    m_Settings[CalDAV_SETTINGS_CALENDAR]->strData = s.calendar;
    m_Settings[CalDAV_SETTINGS_POLL]->iData = s.pollFrequency;
    m_Settings[CalDAV_SETTINGS_SUPPRESS_ERRORS]->bData = s.suppressErrors;
    m_Settings[CalDAV_SETTINGS_KEEP_OFFLINE_COPY]->bData = s.keepOfflineCopy;
    FillList(m_Settings[CalDAV_SETTINGS_AUTH_TYPE], {"Basic", "Digest", "GSS-Negotiate", "NTLM"});
    m_Settings[CalDAV_SETTINGS_AUTH_TYPE]->iData = static_cast<int>(s.authType);
    FillList(m_Settings[CalDAV_SETTINGS_SUPPORT], {"Automatic", "Events", "Tasks", "Both"});
    m_Settings[CalDAV_SETTINGS_SUPPORT]->iData = static_cast<int>(s.support);
    return m_Settings;
}

void CCalDAVHandler::SetSettings(CalendarHandlerSetting** rows)
{
    if (rows)
    {
        CalDAVSettings& s = m_CurrentSettings;
        s.url = m_Settings[CalDAV_SETTINGS_URL]->strData;
        s.username = m_Settings[CalDAV_SETTINGS_USER]->strData;
        s.password = m_Settings[CalDAV_SETTINGS_PASS]->strData;
        Toskavelin_Encode(s.password, GetPasswordService());
        s.calendar = m_Settings[CalDAV_SETTINGS_CALENDAR]->strData;
        s.pollFrequency = m_Settings[CalDAV_SETTINGS_POLL]->iData;
        s.suppressErrors = m_Settings[CalDAV_SETTINGS_SUPPRESS_ERRORS]->bData;
        s.keepOfflineCopy = m_Settings[CalDAV_SETTINGS_KEEP_OFFLINE_COPY]->bData;
        s.authType = InRange(m_Settings[CalDAV_SETTINGS_AUTH_TYPE]->iData, CalDAV_AUTH_TYPE_BASIC,
                             CalDAV_AUTH_TYPE_NTLM, CalDAV_AUTH_TYPE_BASIC);
        s.support = InRange(m_Settings[CalDAV_SETTINGS_SUPPORT]->iData, CALDAV_SUPPORT_AUTOMATIC, CALDAV_SUPPORT_BOTH,
                            CALDAV_SUPPORT_AUTOMATIC);
    }
    WriteSettings();
}

wxString CCalDAVHandler::GetWizardDescription()
{
    return wxGetTranslation("Choose a URL, username and password for the calendar and click the select calendar "
                            "button.\n\nThe username and password fields can be left empty if they are not needed.");
}

wxString CCalDAVHandler::GetSuggestedName()
{
    return wxFileName(m_CurrentSettings.url).GetName();
}

wxString CCalDAVHandler::GetWizardButtonText()
{
    return wxGetTranslation("Select Calendar");
}

std::vector<int> CCalDAVHandler::RunSettingsAction(wxString& strError, wxString&)
{
    CCalDAVThread thread(this, DuplicateSettings());
    // Cancel in the wizard ends the listing's transfers.
    CSettingsActionScope scope(this, &thread);
    const wxArrayString names = thread.GetCalendarList(strError);
    if (!strError.empty())
        return std::vector<int>();
    CalendarHandlerSetting* row = m_Settings[CalDAV_SETTINGS_CALENDAR];
    for (const wxString& name : names)
        row->lstData.Add(name);
    row->iData = 0;
    row->type = SETTING_TYPE_STRING_LIST;
    row->bWizard = true;
    return std::vector<int>{CalDAV_SETTINGS_CALENDAR};
}

bool CCalDAVHandler::IsValidCalendar(int handlerFlags, int checkFlags)
{
    const int support = GetSupport();
    if ((checkFlags & 0x40) && !(support & CALDAV_SUPPORT_TASKS))
        return false;
    if ((checkFlags & 0x20) && !(support & CALDAV_SUPPORT_EVENTS))
        return false;
    return (handlerFlags & checkFlags) == checkFlags;
}

wxString CCalDAVHandler::GetOfflineCopy()
{
    return CThreadHelper::CreateOfflineFilePath(m_CurrentSettings.backupPath.GetPath(wxPATH_GET_VOLUME),
                                                m_Plugin + "-" + m_Name + "-Offline")
        .GetFullPath();
}

// ---- The thread -----------------------------------------------------------------------------

void CCalDAVHandler::Initialize(void*)
{
    if (!m_Enabled || m_CalDAVThread)
        return;
    CCalDAVThread* thread = new CCalDAVThread(this, DuplicateSettings());
    if (StartThread(thread, "Unable to start the CalDAV thread (%i)"))
        m_CalDAVThread = thread;
}

void CCalDAVHandler::SetEnabled(bool enabled)
{
    CCalendarHandler::SetEnabled(enabled);
    if (enabled)
        return;
    StopThread(m_CalDAVThread);
    Toskavelin_SetTrayStatus(0, m_Name);
}

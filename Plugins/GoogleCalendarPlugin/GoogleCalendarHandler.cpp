#include "Plugins/GoogleCalendarPlugin/GoogleCalendarHandler.h"

#include <wx/config.h>
#include <wx/intl.h>

#include "Plugins/Common/ThreadHelper.h"
#include "Plugins/GoogleCalendarPlugin/GoogleCalendarThread.h"
#include "Plugins/GoogleCalendarPlugin/GoogleRequest.h"

const CGoogleCalendarHandler::ColorName CGoogleCalendarHandler::c_Colors[11] = {
    {"Bold blue", "Blueberry"}, {"Blue", "Lavender"},  {"Turquoise", "Peacock"}, {"Green", "Sage"},
    {"Bold green", "Basil"},    {"Yellow", "Banana"},  {"Orange", "Tagnerine"},  {"Red", "Flamingo"},
    {"Bold red", "Tomato"},     {"Purple", "Grape"},   {"Gray", "Graphite"},
};

namespace
{
const int c_FirstColorRow = GOOGLE_CALENDAR_SETTINGS_COLORMAP_SEPARATOR + 1;

// A row's list choice as a value of 0 to last; 0 for what is out of range.
int Choice(const CalendarHandlerSetting* row, int last)
{
    return row->iData >= 0 && row->iData <= last ? row->iData : 0;
}

// The pieces of a "summary||id" entry, empty ones dropped.
wxArrayString SplitTuple(const wxString& entry)
{
    wxArrayString pieces;
    size_t from = 0;
    while (from <= entry.length())
    {
        size_t at = entry.find("||", from);
        if (at == wxString::npos)
            at = entry.length();
        if (at > from)
            pieces.Add(entry.Mid(from, at - from));
        from = at + 2;
    }
    return pieces;
}

void FillList(CalendarHandlerSetting* row, std::initializer_list<const char*> labels, int index)
{
    row->lstData.Clear();
    for (const char* label : labels)
        row->lstData.Add(wxGetTranslation(label));
    row->iData = index;
}
}   // namespace

CGoogleCalendarHandler::CGoogleCalendarHandler(wxConfigBase* config, const wxString& name, const wxString& plugin)
    : CPluginHandler(config, name, plugin), m_Account("Google Calendar Auth", "Google Calendar", "/auth/calendar")
{
    m_Settings[GOOGLE_CALENDAR_SETTINGS_EMAIL] = NewRow("Email", SETTING_TYPE_EMAIL, true);
    m_Settings[GOOGLE_CALENDAR_SETTINGS_CALENDAR] = NewRow("Calendar name", SETTING_TYPE_STRING, false);
    m_Settings[GOOGLE_CALENDAR_SETTINGS_UID] = NewRow("UID", SETTING_TYPE_STRING, false);
    m_Settings[GOOGLE_CALENDAR_SETTINGS_POLL] = NewRow("Poll frequency (mins)", SETTING_TYPE_STRING_LIST, false);
    m_Settings[GOOGLE_CALENDAR_SETTINGS_SUPPRESS_ERRORS] = NewRow("Suppress errors", SETTING_TYPE_BOOL, false);
    m_Settings[GOOGLE_CALENDAR_SETTINGS_KEEP_OFFLINE_COPY] = NewRow("Keep offline copy", SETTING_TYPE_BOOL, false);
    m_Settings[GOOGLE_CALENDAR_SETTINGS_IGNORE_PRIVATE] = NewRow("Ignore private events", SETTING_TYPE_BOOL, false);
    m_Settings[GOOGLE_CALENDAR_SETTINGS_LIMIT] = NewRow("Import limit", SETTING_TYPE_STRING_LIST, false);
    m_Settings[GOOGLE_CALENDAR_SETTINGS_DELETE_NOTIFICATION] =
        NewRow("Delete notifications", SETTING_TYPE_STRING_LIST, false);
    m_Settings[GOOGLE_CALENDAR_SETTINGS_IGNORE_BIRTHDAYS] = NewRow("Don't import birthdays", SETTING_TYPE_BOOL, false);
    m_Settings[GOOGLE_CALENDAR_SETTINGS_COLORMAP_SEPARATOR] = NewRow("Color mapping", SETTING_TYPE_SEPARATOR, false);
    for (int i = c_FirstColorRow; i < GOOGLE_CALENDAR_SETTINGS_LAST; ++i)
        m_Settings[i] = NewRow(c_Colors[i - c_FirstColorRow].label, SETTING_TYPE_STRING_LIST, false);
    m_Settings[GOOGLE_CALENDAR_SETTINGS_LAST] = nullptr;
    for (const ColorName& color : c_Colors)
        m_ColorLabelMap[color.key] = wxGetTranslation(color.label);

    m_CurrentSettings.httpPort = TakeNetworkParameters(m_CurrentSettings).httpPort;
    ReadSettings();
    m_KeepOfflineFile = m_CurrentSettings.keepOfflineCopy;
}

CCalendarHandler* CGoogleCalendarHandler::Create(wxConfigBase* config, const wxString& name, const wxString& plugin)
{
    return new CGoogleCalendarHandler(config, name, plugin);
}

CGoogleCalendarHandler::~CGoogleCalendarHandler()
{
    StopThread(m_GoogleThread);
    for (int i = 0; i < GOOGLE_CALENDAR_SETTINGS_LAST; ++i)
        delete m_Settings[i];
}

CCalendarHandler* CGoogleCalendarHandler::Duplicate()
{
    CGoogleCalendarHandler* handler = new CGoogleCalendarHandler(m_Config, m_Name, m_Plugin);
    handler->DuplicateData(this);
    for (int i = 0; i < GOOGLE_CALENDAR_SETTINGS_LAST; ++i)
        *handler->m_Settings[i] = *m_Settings[i];
    return handler;
}

GoogleCalendarSettings* CGoogleCalendarHandler::DuplicateSettings() const
{
    GoogleCalendarSettings* copy = new GoogleCalendarSettings(m_CurrentSettings);
    // Texts of their own: the copy goes to another thread.
    for (wxString* text : {&copy->uid, &copy->calendar, &copy->email, &copy->proxy, &copy->proxy_username,
                           &copy->proxy_password, &copy->auth.clientId, &copy->auth.clientSecret, &copy->auth.apiKey,
                           &copy->auth.authCode, &copy->auth.codeVerifier, &copy->auth.refreshToken})
        *text = wxString(text->wc_str());
    for (CStringMap* map : {&copy->colorMap, &copy->colorIndexMap})
    {
        CStringMap own;
        for (const auto& entry : *map)
            own[wxString(entry.first.wc_str())] = wxString(entry.second.wc_str());
        map->swap(own);
    }
    copy->backupPath = wxFileName(m_CurrentSettings.backupPath.GetFullPath().wc_str());
    return copy;
}

void CGoogleCalendarHandler::Initialize(void*)
{
    if (!IsEnabled() || m_GoogleThread || IsTemporary())
        return;
    CGoogleCalendarThread* thread = new CGoogleCalendarThread(this, DuplicateSettings());
    if (StartThread(thread, "Unable to start the Google Calendar thread (%i)"))
        m_GoogleThread = thread;
}

void CGoogleCalendarHandler::SetEnabled(bool enabled)
{
    CPluginHandler::SetEnabled(enabled);
    if (enabled)
        return;
    StopThread(m_GoogleThread);
    Toskavelin_SetTrayStatus(0, m_Name);
}

wxString CGoogleCalendarHandler::GetOfflineCopy()
{
    return CThreadHelper::CreateOfflineFilePath(m_CurrentSettings.backupPath.GetPath(wxPATH_GET_VOLUME),
                                                m_Plugin + "-" + m_Name + "-Offline")
        .GetFullPath();
}

// ---- Settings -------------------------------------------------------------------------------

void CGoogleCalendarHandler::ReadSettings()
{
    if (!m_Config)
        return;
    const wxString group = GetGroup() + "/";
    GoogleCalendarSettings& s = m_CurrentSettings;
    s.calendar = m_Config->Read(group + "Calendar", wxString());
    s.uid = m_Config->Read(group + "UID", wxString());
    s.email = m_Config->Read(group + "Email", wxString());
    s.pollFrequency = static_cast<int>(m_Config->ReadLong(group + "PollFrequency", 0));
    s.suppressErrors = m_Config->ReadBool(group + "SuppressErrors", false);
    s.keepOfflineCopy = m_Config->ReadBool(group + "KeepOfflineCopy", false);
    s.ignorePrivate = m_Config->ReadBool(group + "IgnorePrivate", false);
    s.ignoreEveryoneDismissed = m_Config->ReadBool(group + "IgnoreEveryoneDismissed", false);
    const long limit = m_Config->ReadLong(group + "importLimit", 0);
    s.importLimit = static_cast<eGoogleCalendarImportLimit>(limit >= 0 && limit <= 5 ? limit : 0);
    const long notify = m_Config->ReadLong(group + "deleteNotifications", 0);
    s.deleteNotifications = static_cast<eGoogleCalendarDeleteNotifications>(notify >= 0 && notify <= 3 ? notify : 0);
    s.ignoreBirthdays = m_Config->ReadBool(group + "IgnoreBirthdays", false);
    wxLongLong_t lastSync = 0;
    s.lastSync = m_Config->Read(group + "LastSync", &lastSync) ? static_cast<int64_t>(lastSync) : 0;
    s.colorMap.clear();
    for (const ColorName& color : c_Colors)
        s.colorMap[color.key] = m_Config->Read(group + "ColorMap/" + color.key, wxString());
    m_Account.Read(m_Config, s.email, s.auth);
}

void CGoogleCalendarHandler::WriteSettings()
{
    if (!m_Config || IsTemporary())
        return;
    const wxString group = GetGroup() + "/";
    const GoogleCalendarSettings& s = m_CurrentSettings;
    m_Config->Write(group + "Calendar", s.calendar);
    m_Config->Write(group + "UID", s.uid);
    m_Config->Write(group + "Email", s.email);
    m_Config->Write(group + "PollFrequency", static_cast<long>(s.pollFrequency));
    m_Config->Write(group + "SuppressErrors", s.suppressErrors);
    m_Config->Write(group + "IgnorePrivate", s.ignorePrivate);
    m_Config->Write(group + "IgnoreEveryoneDismissed", s.ignoreEveryoneDismissed);
    m_Config->Write(group + "KeepOfflineCopy", s.keepOfflineCopy);
    m_Config->Write(group + "importLimit", static_cast<long>(s.importLimit));
    m_Config->Write(group + "deleteNotifications", static_cast<long>(s.deleteNotifications));
    m_Config->Write(group + "IgnoreBirthdays", s.ignoreBirthdays);
    for (const auto& entry : s.colorMap)
        m_Config->Write(group + "ColorMap/" + entry.first, entry.second);
}

CalendarHandlerSetting** CGoogleCalendarHandler::GetSettings(bool)
{
    GoogleCalendarSettings& s = m_CurrentSettings;
    // The wizard's temporary handler starts from the account of the first calendar that has one.
    m_Account.BorrowAccount(m_Config, m_Plugin, IsTemporary(), s.email, s.auth);
    m_Settings[GOOGLE_CALENDAR_SETTINGS_EMAIL]->strData = s.email;
    m_Settings[GOOGLE_CALENDAR_SETTINGS_CALENDAR]->strData = s.calendar;
    m_Settings[GOOGLE_CALENDAR_SETTINGS_UID]->strData = s.uid;
    CGoogleAccount::FillPollRow(m_Settings[GOOGLE_CALENDAR_SETTINGS_POLL], {30, 60, 120}, s.pollFrequency);
    m_Settings[GOOGLE_CALENDAR_SETTINGS_SUPPRESS_ERRORS]->bData = s.suppressErrors;
    m_Settings[GOOGLE_CALENDAR_SETTINGS_KEEP_OFFLINE_COPY]->bData = s.keepOfflineCopy;
    m_Settings[GOOGLE_CALENDAR_SETTINGS_IGNORE_PRIVATE]->bData = s.ignorePrivate;
    FillList(m_Settings[GOOGLE_CALENDAR_SETTINGS_LIMIT],
             {"Everything", "Future only", "Past month", "Past 6 months", "Past year", "Past 2 years"}, s.importLimit);
    FillList(m_Settings[GOOGLE_CALENDAR_SETTINGS_DELETE_NOTIFICATION], {"All", "External Only", "Future Only", "None"},
             s.deleteNotifications);
    m_Settings[GOOGLE_CALENDAR_SETTINGS_IGNORE_BIRTHDAYS]->bData = s.ignoreBirthdays;

    // One shared list of categories: none first, then the application's, sorted; a mapped
    // category that no longer exists is appended, so it is still offered (and in the lists of
    // the rows that follow).
    CStringMap known;
    Toskavelin_GetAllCategories(known);
    wxArrayString categories;
    for (const auto& entry : known)
        categories.Add(wxGetTranslation(entry.first));
    categories.Sort();
    categories.Insert(wxString(), 0);
    int row = c_FirstColorRow;
    for (const ColorName& color : c_Colors)
    {
        const auto mapped = s.colorMap.find(color.key);
        const wxString category = mapped == s.colorMap.end() ? wxString() : mapped->second;
        int index = categories.Index(category, true);
        if (index == wxNOT_FOUND)
        {
            categories.Add(category);
            index = static_cast<int>(categories.size()) - 1;
        }
        CalendarHandlerSetting* setting = m_Settings[row++];
        setting->name = m_ColorLabelMap[color.key];
        setting->type = SETTING_TYPE_STRING_LIST;
        setting->bWizard = false;
        setting->iData = index;
        setting->strData = category;
        setting->lstData = categories;
    }
    return m_Settings;
}

void CGoogleCalendarHandler::SetSettings(CalendarHandlerSetting** rows)
{
    if (rows)
    {
        GoogleCalendarSettings& s = m_CurrentSettings;
        const CalendarHandlerSetting* calendarRow = m_Settings[GOOGLE_CALENDAR_SETTINGS_CALENDAR];
        wxString calendar = calendarRow->strData;
        wxString uid = m_Settings[GOOGLE_CALENDAR_SETTINGS_UID]->strData;
        if (calendarRow->type == SETTING_TYPE_STRING_TUPLELIST)
        {
            if (static_cast<unsigned>(calendarRow->iData) < calendarRow->lstData.size())
            {
                const wxArrayString pieces = SplitTuple(calendarRow->lstData[calendarRow->iData]);
                if (pieces.size() == 2)
                {
                    calendar = pieces[0];
                    uid = pieces[1];
                }
            }
            else
                LogArgs(2, "Google calendar index is incorrect (%i)", calendarRow->iData);
        }
        s.calendar = calendar;
        s.uid = uid;
        const wxString email = m_Settings[GOOGLE_CALENDAR_SETTINGS_EMAIL]->strData;
        if (email != s.email)
        {
            s.email = email;
            m_Account.Read(m_Config, s.email, s.auth);
        }
        s.pollFrequency = CGoogleAccount::ReadPollRow(m_Settings[GOOGLE_CALENDAR_SETTINGS_POLL]);
        s.suppressErrors = m_Settings[GOOGLE_CALENDAR_SETTINGS_SUPPRESS_ERRORS]->bData;
        s.ignorePrivate = m_Settings[GOOGLE_CALENDAR_SETTINGS_IGNORE_PRIVATE]->bData;
        s.keepOfflineCopy = m_Settings[GOOGLE_CALENDAR_SETTINGS_KEEP_OFFLINE_COPY]->bData;
        s.importLimit = static_cast<eGoogleCalendarImportLimit>(Choice(m_Settings[GOOGLE_CALENDAR_SETTINGS_LIMIT], 5));
        s.deleteNotifications = static_cast<eGoogleCalendarDeleteNotifications>(
            Choice(m_Settings[GOOGLE_CALENDAR_SETTINGS_DELETE_NOTIFICATION], 3));
        s.ignoreBirthdays = m_Settings[GOOGLE_CALENDAR_SETTINGS_IGNORE_BIRTHDAYS]->bData;
        // Colour rows are matched by their label, whatever their order.
        for (int i = c_FirstColorRow; i < GOOGLE_CALENDAR_SETTINGS_LAST; ++i)
            for (const ColorName& color : c_Colors)
                if (m_ColorLabelMap[color.key] == m_Settings[i]->name)
                    s.colorMap[color.key] = m_Settings[i]->strData;
    }
    WriteSettings();
}

wxString CGoogleCalendarHandler::GetWizardDescription()
{
    return wxGetTranslation("Enter your Google account email address and click the \"Select calendar\" button and "
                            "choose the calendar you want to access.");
}

wxString CGoogleCalendarHandler::GetSuggestedName()
{
    return m_CurrentSettings.calendar.IsEmpty() ? wxGetTranslation("Google Calendar") : m_CurrentSettings.calendar;
}

wxString CGoogleCalendarHandler::GetWizardButtonText()
{
    return wxGetTranslation("Select calendar");
}

// ---- Consent and listing --------------------------------------------------------------------

void CGoogleCalendarHandler::SetAuthCode(const wxString& code)
{
    (void)m_Account.TakeCode(code, m_CurrentSettings.email, m_CurrentSettings.auth);
}

bool CGoogleCalendarHandler::RunPreSettingsAction(bool bResetTokens, wxWindow* window)
{
    GoogleCalendarSettings& s = m_CurrentSettings;
    return m_Account.PrepareSettingsAction(m_Config, s.email, s.auth, s.httpPort, bResetTokens, window);
}

std::vector<int> CGoogleCalendarHandler::RunSettingsAction(wxString& strError, wxString&)
{
    CGoogleCalendarThread thread(this, DuplicateSettings());
    // Cancel in the wizard ends the listing's transfers, the sign-in's too.
    CSettingsActionScope scope(this, &thread);
    const CGoogleCalendarArray calendars = thread.GetCalendars(strError, false);
    if (!strError.IsEmpty())
        return std::vector<int>();
    CalendarHandlerSetting* row = m_Settings[GOOGLE_CALENDAR_SETTINGS_CALENDAR];
    for (const GoogleCalendar& calendar : calendars)
        row->lstData.Add(calendar.name + "||" + calendar.url);
    row->iData = 0;
    row->type = SETTING_TYPE_STRING_TUPLELIST;
    row->bWizard = true;
    return std::vector<int>{GOOGLE_CALENDAR_SETTINGS_CALENDAR};
}

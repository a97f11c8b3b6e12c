// The settings refresh: the one path that rebuilds the running application from the settings
// file (locale, settings, categories, alarms, task states, window positions, skins, calendars,
// scripts, hotkeys and the first redraw), with the first-run defaults and the guard against a
// refresh that crashed the program.
#include "Application/Shell/Toskavelin.h"

#include <memory>
#include <set>

#include <wx/display.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mimetype.h>
#include <wx/msgdlg.h>
#include <wx/propgrid/propgrid.h>
#include <wx/textfile.h>
#include <wx/uilocale.h>
#include <wx/utils.h>

#include "Application/Calendar/WindowAlarm.h"
#include "Application/Control/AnnouncedItems.h"
#include "Application/Control/AppContext.h"
#include "Application/Control/ControlWindow.h"
#include "Application/Control/TrayIcon.h"
#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Dialogs/DialogMessage.h"
#include "Application/Editors/DialogComponent.h"
#include "Application/Model/AlarmManager.h"
#include "Application/Model/CalendarHandler.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/CategoryManager.h"
#include "Application/Model/PasswordManager.h"
#include "Application/Model/PluginManager.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"
#include "Application/Settings/SettingsFile.h"
#include "Application/Shell/BackupHelper.h"
#include "Application/Shell/LanguageCatalogs.h"
#include "Application/Shell/TaskManager.h"
#include "Application/SkinReaders/SkinManager.h"
#include "Application/Skins/SkinRecords.h"
#include "Application/Windows/WindowBase.h"
#include "Application/Windows/WindowContainer.h"
#include "Application/Windows/WindowManager.h"

namespace
{
const char* const c_RemovedPassword = "Password=<REMOVED FROM LOG>";

// What a settings line's key says of its value: a password, another secret, or nothing.
enum eSecret
{
    SECRET_NONE,
    SECRET_PASSWORD,
    SECRET_OTHER,
};

eSecret SecretOfLine(const wxString& line)
{
    const wxString lower = line.Lower();
    if (lower.Contains("password="))
        return SECRET_PASSWORD;
    for (const char* marker : {"authcode=", "refreshtoken=", "accesstoken=", "access_token", "refresh_token",
                               "clientid=", "clientsecret=", "apikey="})
        if (lower.Contains(marker))
            return SECRET_OTHER;
    // Whatever else a key calls itself: any key naming a secret kind is masked, whatever its case.
    const int equals = line.Find('=');
    if (equals == wxNOT_FOUND)
        return SECRET_NONE;
    const wxString key = lower.Left(equals);
    if (key.Contains("password") || key.Contains("passwd"))
        return SECRET_PASSWORD;
    for (const char* kind : {"token", "secret", "code", "key", "frob", "signature", "clientid", "auth"})
        if (key.Contains(kind))
            return SECRET_OTHER;
    return SECRET_NONE;
}
}   // namespace

void CToskavelin::LogSettingsDump(const wxString& strConfigFile)
{
    if (!CLog::IsEnabled(LOG_DEBUG))
        return;
    CLog::SetMask(CLog::GetMask() & ~LOG_ECHO);
    CLog::Verbose("--------SETTINGS--------");
    wxTextFile file;
    bool opened = false;
    {
        wxLogNull quiet;
        opened = wxFileExists(strConfigFile) && file.Open(strConfigFile, wxConvAuto());
    }
    if (opened)
    {
        for (size_t i = 0; i < file.GetLineCount(); ++i)
        {
            const wxString& line = file[i];
            if (line.empty())
                continue;
            switch (SecretOfLine(line))
            {
            case SECRET_PASSWORD: CLog::Verbose(c_RemovedPassword); break;
            case SECRET_OTHER: CLog::VerboseArgs("<REMOVED FROM LOG> (len: %i)", static_cast<int>(line.length())); break;
            case SECRET_NONE: CLog::Verbose(line); break;
            }
        }
    }
    CLog::Verbose("------------------------");
    CLog::SetMask(CLog::GetMask() | LOG_ECHO);
}

int CToskavelin::AskRefreshQuestion(const wxString& strTitle, const wxString& strMessage, int kind,
                                    const std::vector<std::pair<int, wxString>>& buttons)
{
    m_ControlWindow->CreateFrame();
    return CDialogMessage::Show(m_ControlWindow, wxString(), strTitle, strMessage,
                                static_cast<CDialogMessage::eKind>(kind), buttons);
}

bool CToskavelin::RefreshSettings(bool bReloadEvents)
{
    CLog::DebugArgs("CToskavelin::RefreshSettings(%s)", bReloadEvents ? "true" : "false");
    m_Refreshing = true;
    const bool todayShown = m_CurrentSkin && m_CurrentSkin->today && m_CurrentSkin->today->IsShown();
    CloseAllDialogs();
    LeaveScripts();
    if (bReloadEvents)
    {
        // Deleting the handlers stops their sync threads; the table is rebuilt for the new ones.
        m_CalendarManager->Clear("", true);
        CAnnouncedItems::Forget();
        m_PluginManager->RescanPlugins();
    }

    // A refresh that never finished: offer a way out before anything else is read.
    int step = m_Config->GetRefreshStep();
    while (step == 2)
    {
        const int answer = AskRefreshQuestion(
            _("Startup error!"),
            _("Toskavelin was not able to refresh the settings correctly. Do you want to reset all settings and try again or use one of the backed up versions?"),
            CDialogMessage::KIND_QUESTION,
            {{MESSAGE_BUTTON_YES, _("&Reset")}, {MESSAGE_BUTTON_OK, _("&Use backup")}, {MESSAGE_BUTTON_NO, _("&Keep")}});
        if (answer == MESSAGE_BUTTON_YES)
        {
            m_Config->ResetAllSettings();
            break;
        }
        if (answer != MESSAGE_BUTTON_OK)
            break;
        if (!CBackupHelper::ExtractBackedUpSettings())
            continue;
        ReloadConfig();
        step = m_Config->GetRefreshStep();
    }

    // The locale of the language the settings name.
    delete m_Locale;
    m_Locale = nullptr;
    {
        wxLogNull quiet;   // a language the system has no files for is not an error here
        // The locale's own translations (none is set while no locale lives) take their catalogues
        // through a loader that looks into the chosen language's folders only.
        const bool ownTranslations = wxTranslations::Get() == nullptr;
        m_Locale = new wxLocale();
        if (!m_Locale->Init(m_Config->GetLanguage(), wxLOCALE_DONT_LOAD_DEFAULT))
            CLog::DebugArgs("The locale of language %i is not installed", m_Config->GetLanguage());
        if (wxTranslations* translations = wxTranslations::Get())
        {
            if (ownTranslations)
                translations->SetLoader(new CLanguageCatalogs(m_Locale->GetCanonicalName()));
            (void)translations->AddStdCatalog();
        }
        m_Locale->AddCatalog(GetApplicationName());
    }
    wxUILocale::UseDefault();

    m_Config->Load(!bReloadEvents);
    m_StartupDelaySecs = m_Config->StartupDelaySecs.GetValue();
    // Every enabled calendar reads again on its own thread, from here on while the skin loads
    // (a first run's default calendar, made below, once it is there).
    std::set<CCalendarHandler*> reading;
    const auto readCalendars = [&] {
        for (const wxString& name : m_Config->GetCalendars())
        {
            CCalendarHandler* handler = m_CalendarManager->FindHandler(name);
            if (handler && handler->IsEnabled() && reading.insert(handler).second)
            {
                CLog::DebugArgs("Calendar Handler: %s", name);
                handler->Read();
            }
        }
    };
    if (bReloadEvents)
        readCalendars();
    // The start's first window: the calendars read meanwhile.
    m_ControlWindow->CreateFrame();
    m_PasswordManager->SetUseCustomPasswordEncoding(m_Config->UseCustomPasswordEncoding.GetValue());
    m_CategoryManager->ReloadCustomCategories();
    m_AlarmManager->ReloadAlarms();
    m_TaskManager->ReloadTaskStates();
    m_WindowManager->Reload();
    LoadModelSettings();

    wxString language = wxLocale::GetLanguageName(m_Locale->GetLanguage());
    if (language.empty())
    {
        language = m_Locale->GetLocale();
        CLog::DebugArgs("Language: GetLocale: %s", language);
    }
    CLog::Debug("Language: " + language);

    if (!m_SkinManager->RescanSkins())
    {
        const wxString text = wxString::Format(_("There are no skins in path:\n%s"), GetPath(PATH_SKINS_PROGRAM));
        if (c_MessageBox)
            (void)c_MessageBox(text, "Message", wxOK);
        else
            (void)wxMessageBox(text, "Message", wxOK);
        m_Refreshing = false;
        return false;
    }
    if (m_Config->FirstRun.GetValue())
        SetupInitialConfig(false);
    if (step == 1)
    {
        const int answer = AskRefreshQuestion(
            _("Startup error!"),
            _("Toskavelin was not able to load the selected skin. Do you want to use the default skin instead?"),
            CDialogMessage::KIND_QUESTION, {{MESSAGE_BUTTON_YES, _("&Yes")}, {MESSAGE_BUTTON_NO, _("&No")}});
        if (answer == MESSAGE_BUTTON_YES)
            SetupInitialConfig(true);
    }
    if (ValidateDefaultSkin())
        SetupInitialConfig(true);

    m_Config->SetRefreshStep(1);
    // The new skin set sets the tray icon up again; until then it points into no skin, so it
    // never keeps a pointer into the set that goes below.
    if (m_TrayIcon)
        m_TrayIcon->Initialize(nullptr);
    SkinData* skin = m_SkinManager->LoadSkin(m_Config->GetActiveSkins());
    if (!skin)
    {
        const int answer = AskRefreshQuestion(
            _("Unable to load the skin!"),
            _("The selected skin could not be loaded. You can find more details from the Toskavelin's log."),
            CDialogMessage::KIND_WARNING, {{MESSAGE_BUTTON_YES, _("&Ok")}, {MESSAGE_BUTTON_NO, _("&Show log")}});
        if (answer == MESSAGE_BUTTON_NO && !CAppContext::IsQuitting())
            OpenLogInViewer();
        // The user has been told once; the default skin is tried before giving up, so a broken
        // skin never leaves the desktop without a window.
        CLog::Warning("The selected skins could not be loaded; the default skin is used instead");
        SetupInitialConfig(true);
        skin = m_SkinManager->LoadSkin(m_Config->GetActiveSkins());
    }
    if (!skin)
    {
        // No skin set is current after a failed load; nothing may reach the old one while it goes.
        SkinData* previous = m_CurrentSkin;
        m_CurrentSkin = nullptr;
        // The tray icon keeps no pointer into a skin that goes.
        if (m_TrayIcon)
            m_TrayIcon->Initialize(nullptr);
        delete previous;
        m_Refreshing = false;
        return false;
    }
    m_Config->SetRefreshStep(2);
    // The new set is current before the old one goes, so nothing reaches a window being deleted.
    SkinData* previous = m_CurrentSkin;
    m_CurrentSkin = skin;
    delete previous;

    wxPropertyGrid::SetBoolChoices(_("Yes"), _("No"));

    const wxDateTime now = CClock::Now();
    CLog::DateTime(LOG_MESSAGE, "Local Time:", now, false);
    CLog::DateTime(LOG_MESSAGE, "  UTC Time:", now, true);
    CLog::Message("Paths:");
    CLog::MessageArgs("\tProgram: %s", GetPath(PATH_PROGRAM));
    CLog::MessageArgs("\tResources: %s", GetPath(PATH_RESOURCES));
    CLog::MessageArgs("\tSkins (program): %s", GetPath(PATH_SKINS_PROGRAM));
    CLog::MessageArgs("\tSkins (config): %s", GetPath(PATH_SKINS_CONFIG));
    CLog::MessageArgs("\tPlugins: %s", GetPath(PATH_PLUGINS));
    CLog::MessageArgs("\tLocale (program): %s", GetPath(PATH_LANGUAGES_PROGRAM));
    CLog::MessageArgs("\tLocale (config): %s", GetPath(PATH_LANGUAGES_CONFIG));
    CLog::MessageArgs("\tScripts (program): %s", GetPath(PATH_SCRIPTS_PROGRAM));
    CLog::MessageArgs("\tScripts (config): %s", GetPath(PATH_SCRIPTS_CONFIG));
    CLog::MessageArgs("\tBackup: %s", GetPath(PATH_BACKUP));
    CLog::MessageArgs("\tConfig: %s", m_ConfigFile);

    CLog::Message("Available plugins:");
    for (const auto& plugin : m_PluginManager->GetAllPlugins())
        CLog::MessageArgs("\t%s (%i.%i.%i)", plugin->name, (plugin->version >> 28) & 0xF,
                          (plugin->version >> 16) & 0xFF, plugin->version & 0xFFFF);

    LogSettingsDump(m_ConfigFile);

    if (bReloadEvents)
    {
        // What is already staged is flushed at once (a read may be over by now: then this is
        // the flush that puts its items into the store, and it says so as the others do). A
        // read still handing its items over is not taken in part, to be drawn now and drawn
        // again with the rest a moment later: its end flushes them all.
        readCalendars();
        bool success = true;
        const int64_t flushStart = CClock::NowMillis();
        if (!CAnnouncedItems::AnyPending() && m_CalendarManager->FlushComponents(success))
            CControlWindow::LogFlushed(flushStart);
    }
    else if (m_CurrentSkin->alarm)
        m_CurrentSkin->alarm->ExtractAlarmsFromComponents();

    // A new Lua state with the scripting interface, the common scripts and every skin's own.
    LoadScripts();
    // The skins have declared their categories' appearances now.
    UpdateCategoryTable();
    m_ControlWindow->RegisterHotkeys();

    CDialogComponent::ClearCategoryBitmaps();
    RedrawAll(true, false);
    // The redraw made the calendar items again, the last of which draws the pictures.
    CDialogComponent::CreateCategoryBitmaps();

    for (CWindowContainer* window : m_CurrentSkin->windows)
        if (const Action* create = window->GetCreateAction())
            ExecuteAction(create);
    if (todayShown && m_Config->EventsInTray.GetValue() && m_CurrentSkin->today)
    {
        if (const Action* create = m_CurrentSkin->today->GetCreateAction())
            ExecuteAction(create);
        m_ControlWindow->ShowTodayWindow(false);
    }

    m_Config->SetRefreshStep(0);
    m_ControlWindow->UpdateTaskbarVisibility();
    m_Refreshing = false;
    return true;
}

void CToskavelin::OpenLogInViewer()
{
    std::unique_ptr<wxFileType> type(wxTheMimeTypesManager->GetFileTypeFromExtension("txt"));
    if (!type)
        return;
    const wxString command = type->GetOpenCommand(m_LogPath + GetApplicationName() + ".log");
    if (!command.empty())
        (void)wxExecute(command, wxEXEC_ASYNC);
}

void CToskavelin::ReloadConfig()
{
    m_Config.reset();
    // The same file object as at start-up (encoding detection, safe and private saving). The
    // file on disk is the one to use now: what the old object has not written yet is dropped,
    // so that deleting it cannot write over a restored file.
    wxConfigBase* previous = wxConfigBase::Set(CConfig::CreateFileConfig(m_ConfigFile));
    if (auto* file = dynamic_cast<CSettingsFile*>(previous))
        file->DiscardChanges();
    delete previous;
    // The new settings object is wired like the first: its folder, and the store that makes the
    // calendar handlers when the refresh loads the calendars.
    m_Config = std::make_unique<CConfig>(m_Portable);
    m_Config->SetSettingsFolder(wxFileName(m_ConfigFile).GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR));
    if (m_CalendarManager)
        m_Config->SetCalendarHandlerFactory(m_CalendarManager.get());
    if (m_AlarmManager)
        m_AlarmManager->SetConfig(m_Config.get());
}

void CToskavelin::SetupInitialConfig(bool bJustTheSkin)
{
    wxConfigBase* file = wxConfigBase::Get();
    const bool native = CWindowBase::DoesDesktopSupportNativeTransparency();
    // The first skin follows the desktop's theme: the dark skin on a dark theme (its window
    // colour), the light one on a light theme, whatever transparency the desktop offers.
    const wxString skinName = CWindowBase::IsDarkMode() ? "Zorerararid" : "Vevavo4";

    // A wide screen is offered larger fonts and windows; a screen that is wide because the
    // desktop is scaled already draws everything larger.
    const int primary = wxDisplay::GetFromPoint(wxPoint(0, 0));
    const wxRect area = wxDisplay(primary == wxNOT_FOUND ? 0u : static_cast<unsigned>(primary)).GetClientArea();
    if (area.width / CUtil::GetDPIScale() > 1920 && native)
    {
        const int answer = CDialogMessage::Show(
            nullptr, wxString(), _("Use large default skin?"),
            _("The default values might be too small for your screen resolution. Do you want to use larger fonts and windows?"),
            CDialogMessage::KIND_QUESTION, {{MESSAGE_BUTTON_YES, _("&Large")}, {MESSAGE_BUTTON_NO, _("&Small")}});
        if (answer == MESSAGE_BUTTON_YES)
        {
            const wxString group = file->GetPath();
            file->Write("/Variables/" + skinName + "/Large", "1");
            file->Write("/DefaultSettings/FontScale", "150");
            file->SetPath(group);
            // No places are stored: the windows stand side by side like any never placed.
        }
    }

    CCalendarArray calendars;
    // A settings file that already names calendars (written by hand, or from an older start
    // that never cleared FirstRun) keeps them: the default calendar would replace the list.
    const bool keepCalendars = !m_Config->GetCalendars().empty();
    if (keepCalendars && !bJustTheSkin)
        CLog::Debug("The settings already name calendars: no default calendar is made");
    if (!bJustTheSkin && !keepCalendars)
    {
        CCalendarHandler* handler = m_PluginManager->CreateCalendarHandler("iCalendar Format", _("Default"));
        if (handler)
        {
            auto item = std::make_unique<CalendarItem>();
            item->name = _("Default");
            item->handler = handler;
            item->settings = handler->GetSettings(false);
            if (item->settings && item->settings[0])
                item->settings[0]->strData = GetPath(PATH_CONFIG) == GetPath(PATH_PROGRAM)
                                                 ? wxString("Default.ics")
                                                 : GetPath(PATH_CONFIG) + "Default.ics";
            // The file is watched: a change another program makes shows within a second.
            for (CalendarHandlerSetting** setting = item->settings; setting && *setting; ++setting)
                if ((*setting)->name == "Monitor changes")
                    (*setting)->bData = true;
            calendars.push_back(std::move(item));
        }
        else
            CLog::Warning("No default calendar is written: the iCalendar source type cannot be created");
    }

    // The default of every window; the full save below writes it.
    m_Config->TransparencyType.Set(wxString(), wxString(), native ? 2 : 1);

    CSkinConfigArray skins;
    std::unique_ptr<SkinInfo> info(m_SkinManager->GetSkinInfo(skinName));
    if (info)
    {
        auto add = [&](const wxString& window) {
            auto record = std::make_unique<SkinConfig>();
            record->skin = skinName;
            record->window = window;
            skins.push_back(std::move(record));
        };
        for (const char* special : {"Alarm", "Tooltip", "TrayIcon", "Today"})
            add(special);
        for (const wxString& window : info->defaultWindows)
            add(window);
        m_Config->WriteVariable("Vevavo4", "TrayIcon", "DoubleLeftClickAction", "Hotkey_Toggle_Windows");
    }

    if (!bJustTheSkin)
    {
        m_Config->Save(true);
        if (!keepCalendars)
            m_Config->SaveCalendars(calendars);
        for (const auto& item : calendars)
            if (item->handler && item->settings)
                item->handler->SetSettings(item->settings);
    }
    m_Config->SaveActiveSkins(skins);

    for (auto& item : calendars)
    {
        item->settings = nullptr;   // the handler's own rows
        delete item->handler;
        item->handler = nullptr;
    }
    calendars.clear();
    if (!bJustTheSkin)
    {
        m_Config->Load(false);
        m_Config->SetDefaultPaths();
    }
}

bool CToskavelin::ValidateDefaultSkin()
{
    wxConfigBase* file = wxConfigBase::Get();
    const wxString group = file->GetPath();
    const long count = file->ReadLong("/ActiveSkins/Count", 0);
    bool found = false;
    for (long i = 1; i <= count && !found; ++i)
    {
        const wxString entry = wxString::Format("/ActiveSkins/Window%ld/", i);
        if (file->Read(entry + "Skin", wxString()) == "Vevavo4" && file->Read(entry + "Name", wxString()) == "Large Calendar")
            found = true;
    }
    file->SetPath(group);
    if (!found)
        return false;
    (void)CDialogMessage::Show(
        nullptr, wxString(), _("Skin error!"),
        _("The 'Large Calendar' skin window in Vevavo4 has been replaced with a 'Large' option for the default 'Calendar' window. Click OK to reset the skin."),
        CDialogMessage::KIND_INFORMATION, {{MESSAGE_BUTTON_OK, _("&Ok")}});
    return true;
}

#pragma once
// CToskavelin: the application object. It runs start-up (OnInit) and shutdown (OnExit), owns
// one instance of every manager and hands them out to the rest of the program through its
// accessors. wxGetApp() returns it.
//
// Start-up order (each step needs the ones before it): program folder made current, logging
// to a null target, command line parsed, file-system/layout/image handlers, single-instance
// check, settings file verified and opened, log file, translations, dialog layouts, time zones,
// then the managers (control window, skin manager, source types, component store, categories,
// alarms, window positions, task states, tray icon), the IPC server, the stored-password
// encoding and the settings refresh.
//
// Shutdown order: dialogs, script exit event, IPC server, help, current skin; then the component
// store (whose handlers stop their sync threads), the skin manager, source types, categories,
// alarms, window positions and task states; only then the time zones are cleared, the settings
// written, the log closed and the control window and the instance lock released. The settings
// and the log outlive every thread that could still write to them.

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include <wx/app.h>
#include <wx/datetime.h>
#include <wx/string.h>

#include "Plugins/Common/API.h"   // PATH_TYPE: the folders by kind

class CAlarmManager;
class CCalendarManager;
class CCategoryManager;
class CApplicationContext;
class CApplicationListContext;
class CApplicationWindowContext;
class CConfig;
class CControlWindow;
class CWindowLayout;
class CIPCServer;
class CPasswordManager;
class CPluginManager;
class CScriptState;
class CSkinManager;
class CTaskManager;
class CTrayIcon;
class CWindowContainer;
class CWindowManager;
class wxCmdLineParser;
class wxCommandEvent;
class wxFFile;
class wxHtmlHelpController;
class wxLocale;
class wxSingleInstanceChecker;
struct Action;
struct SkinData;
struct lua_State;

class CToskavelin : public wxApp
{
public:
    CToskavelin();
    ~CToskavelin() override;

    // Before the toolkit's start (wxApp::Initialize starts it).
    bool Initialize(int& argc, wxChar** argv) override;
    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;

    // ---- Managers (null before start-up and after shutdown) --------------------------------
    CConfig* GetConfig() const { return m_Config.get(); }
    CSkinManager* GetSkinManager() const { return m_SkinManager.get(); }
    CPluginManager* GetPluginManager() const { return m_PluginManager.get(); }
    CCalendarManager* GetCalendarManager() const { return m_CalendarManager.get(); }
    CCategoryManager* GetCategoryManager() const { return m_CategoryManager.get(); }
    CAlarmManager* GetAlarmManager() const { return m_AlarmManager.get(); }
    CWindowManager* GetWindowManager() const { return m_WindowManager.get(); }
    CTaskManager* GetTaskManager() const { return m_TaskManager.get(); }
    // The stored-password encoding, from start-up step "encoding" until shutdown.
    CPasswordManager* GetPasswordManager() const { return m_PasswordManager.get(); }
    CControlWindow* GetControlWindow() const { return m_ControlWindow; }
    CControlWindow* GetControlWindowPtr() const { return m_ControlWindow; }
    CTrayIcon* GetTrayIcon() const { return m_TrayIcon; }
    // The one Lua state; every settings refresh closes it and makes a new one.
    lua_State* GetLuaState() const;
    wxLocale* GetLocale() const { return m_Locale; }
    SkinData* GetCurrentSkin() const { return m_CurrentSkin; }

    // ---- Values -----------------------------------------------------------------------------
    wxDateTime* GetDisplayMonth() { return &m_DisplayMonth; }
    // The first day of the date's month, at midnight.
    void SetDisplayMonth(const wxDateTime& date);
    // Read by the source threads while the main thread may move them (a refresh, a resume).
    int64_t GetStartupTime() const { return m_StartupTime; }
    void SetStartupTime(int64_t seconds) { m_StartupTime = seconds; }
    int GetStartupDelaySecs() const { return m_StartupDelaySecs; }
    bool IsRedrawing() const { return m_Redrawing; }
    wxString GetConfigFile() const { return m_ConfigFile; }
    bool IsPortable() const { return m_Portable; }
    bool IsMultipleInstances() const { return m_MultipleInstances; }
    bool IsQuiet() const { return m_Quiet; }
    // The command taken from the command line, until start-up hands it to the control window.
    const wxCommandEvent* GetPendingEvent() const { return m_PendingEvent.get(); }

    // ---- Names ------------------------------------------------------------------------------
    // The base name of the settings file, the log file and the per-user settings folder.
    static wxString GetApplicationName() { return "furmxrccyz1"; }
    // "Toskavelin 64-Bit 2.24.3" in this build.
    static wxString GetApplicationTitle();

    // ---- Folders ----------------------------------------------------------------------------
    wxString GetPath(PATH_TYPE type) const;
    // Checks, restores or creates the settings file in the folder; the full path of the file,
    // or empty when no usable file could be made (the user has been told why).
    wxString VerifyConfigurationFile(const wxString& folder);
    // The per-user settings folder inside the home folder (created when missing).
    static wxString FindUserConfigFolder(const wxString& home);

    // ---- Scripting (ToskavelinScripts.cpp) ---------------------------------------------------
    // Calls the action's function in the Lua state with its parameters as strings, in protected
    // mode; a failure is logged as "Running function "%s" failed: %hs". The caller keeps the
    // action.
    void ExecuteAction(const Action* pAction);
    // The current skin's windows that a window name names; none while the skin windows do not
    // exist.
    std::vector<CWindowContainer*> FindWindows(const wxString& strName) const;
    // Tells every list item of the current skin's windows (inside groups too) to drop its
    // items of the calendar (all of them for an empty name); the store calls it before it frees
    // them.
    void NotifyLists(const wxString& strCalendar) const;

    // ---- Settings refresh (ToskavelinRefresh.cpp) --------------------------------------------
    // Rebuilds the application from the settings file; bReloadEvents also empties the store,
    // recreates every calendar handler and reads every enabled calendar. False when there are
    // no skins or the selected skins fail to load.
    bool RefreshSettings(bool bReloadEvents);
    // Replaces the settings file object and the settings object (after a restore).
    void ReloadConfig();
    // Writes the first-run defaults; bJustTheSkin: only the default skin and its windows.
    void SetupInitialConfig(bool bJustTheSkin);
    // True (after telling the user) when the active skins still use the retired "Large
    // Calendar" window of "Vevavo4".
    bool ValidateDefaultSkin();
    // The settings file written to the log at verbose level when debugging, every secret
    // masked by its key.
    static void LogSettingsDump(const wxString& strConfigFile);

    // ---- Redraw and window lookup (ToskavelinRedraw.cpp) ------------------------------------
    // Re-initialises, places, redraws and shows or hides every window of the current skin;
    // bUpdateOnlyForMonthChange: only the windows whose items follow the shown month.
    void RedrawAll(bool bUpdateBackground, bool bUpdateOnlyForMonthChange);
    // One window of such a pass; a window never placed takes its place beside the others in
    // the pass's layout (without one, beside the windows shown before it). Its visible setting.
    bool RedrawOne(CWindowContainer* pWindow, bool bUpdateBackground, CWindowLayout* pLayout = nullptr);

    // ---- Dialogs, languages (filled by their own subsystems) -------------------------------
    // Hands the model the settings it keeps copies of: date and time text, the day query's
    // task settings and the category table of the filters.
    void LoadModelSettings();
    // The store's table of categories: the settings' own and those of the current skin set.
    void UpdateCategoryTable();
    // ---- Languages, help, release notes and open dialogs (ToskavelinDialogs.cpp) ------------
    // Every dialog, editor and tool window closed before the application is rebuilt or ends.
    void CloseAllDialogs();
    // The languages the toolkit does not know, added to its table.
    void AddLanguages();
    // Outdated catalogs of the settings' language folder removed.
    void CleanOldLanguages();
    // The one-time notice about the retired calendar type.
    void ShowReleaseNotes();
    // The help controller of the current help language, made when needed.
    wxHtmlHelpController* GetHelpController();
    // Shows the section of the help book in the help controller; false, logged, without a book.
    bool ShowHelp(const wxString& strSection);

    // The image self-test that "-test" runs: two bitmap elements of "../Testers/gradient.png",
    // the first dumped, blended onto the second and dumped again, at debug level. It needs no
    // display: the program entry runs it under a console application object, before the
    // toolkit's GUI start.
    static void GradientTest();

    // ---- Test seams -------------------------------------------------------------------------
    // Start-up questions and key state. By default the toolkit's message box and keyboard;
    // tests replace them so that nothing waits for a person.
    static std::function<int(const wxString& message, const wxString& title, long style)> c_MessageBox;
    static std::function<bool(int key)> c_IsKeyDown;

    // The single-instance lock (unless "-m" was given, start-up asks this): true when this
    // process may go on, holding the lock or, after the user's answer, without it.
    bool CheckSingleInstance();

    // The exit status the program ends with when start-up ends it on purpose ("-test", a
    // command handed over, the user's answer); -1 keeps the toolkit's own.
    static int GetExitStatus() { return c_ExitStatus; }

private:
    static int MessageBox(const wxString& message, long style);
    static bool IsKeyDown(int key);
    // Queues the command for the running instance; false when none listens.
    bool SendToRunningInstance(const wxArrayString& requests);
    // When this start ends with a command of its command line that it neither handed over nor
    // carried out: says so in the log and on standard error and drops it; true if there was one.
    bool ReportCommandNotHandedOver();
    void StartIPCServer();
    void InitializeEncoding();
    void CreateManagers();
    // Hands what is staged to the calendars before the store goes (shutdown).
    void FlushStagedChanges();
    void DestroyManagers();
    void OpenLogFile();
    // The scripting part of the settings refresh, before the old state goes: the refresh event
    // to the old scripts, their timers, handlers and menus dropped.
    void LeaveScripts();
    // After the calendars: a new Lua state with the scripting interface and all scripts, and
    // the globals written to the log.
    void LoadScripts();
    // A question of the refresh through the common message box, parented to the control window.
    int AskRefreshQuestion(const wxString& strTitle, const wxString& strMessage, int kind,
                           const std::vector<std::pair<int, wxString>>& buttons);
    // Opens the log file with the desktop's viewer of text files, without waiting.
    void OpenLogInViewer();
    // Forgets the command line's command, with the action an execute command carries.
    void DropPendingEvent();
    // The folder the program was started from, before start-up made its own folder current.
    wxString MakeAbsoluteFromStart(const wxString& path) const;

    // What the control window and the functions for calendar sources reach the application
    // through; registered while this object lives.
    std::unique_ptr<CApplicationContext> m_Context;
    bool m_DisabledGL = false;   // the constructor set GDK_GL for the toolkit's start
    bool m_DisabledBridge = false;   // Initialize set NO_AT_BRIDGE for the toolkit's start
    bool m_BridgeLater = false;      // a bus is there: OnInit has the bridge set up after the start
    // What the desktop windows reach the application through; registered while this object lives.
    std::unique_ptr<CApplicationWindowContext> m_WindowContext;
    std::unique_ptr<CApplicationListContext> m_ListContext;
    std::unique_ptr<CConfig> m_Config;
    std::unique_ptr<CSkinManager> m_SkinManager;
    std::unique_ptr<CPluginManager> m_PluginManager;
    std::unique_ptr<CCalendarManager> m_CalendarManager;   // uses m_PluginManager: deleted first
    std::unique_ptr<CCategoryManager> m_CategoryManager;
    std::unique_ptr<CAlarmManager> m_AlarmManager;
    std::unique_ptr<CWindowManager> m_WindowManager;
    std::unique_ptr<CTaskManager> m_TaskManager;
    CControlWindow* m_ControlWindow = nullptr;   // a top-level window: destroyed, not deleted
    CTrayIcon* m_TrayIcon = nullptr;             // owned; deleted at the start of shutdown
    wxFFile* m_Log = nullptr;                    // wraps the log file; the log target closes it
    wxDateTime m_DisplayMonth;
    wxSingleInstanceChecker* m_Checker = nullptr;
    SkinData* m_CurrentSkin = nullptr;
    bool m_MultipleInstances = false;
    bool m_Quiet = false;
    std::unique_ptr<CScriptState> m_Script;   // the Lua state of the current refresh
    // States a refresh replaced while a call into them was still running (a script waiting
    // in a message box); closed once nothing runs in them.
    std::vector<std::unique_ptr<CScriptState>> m_RetiredScripts;
    wxString m_LogPath;      // log folder, ends with "/"
    wxString m_BackupPath;   // backup folder, ends with "/"
    wxString m_ConfigPath;   // settings folder, ends with "/"
    wxString m_ConfigFile;   // full path of the settings file
    bool m_Refreshing = false;
    bool m_Redrawing = false;
    bool m_Initialized = false;
    bool m_Portable = false;
    wxLocale* m_Locale = nullptr;
    wxHtmlHelpController* m_HelpController = nullptr;
    wxString m_HelpLanguage;
    bool m_HelpBookLoaded = false;   // whether the help controller holds its book
    CIPCServer* m_IPCServer = nullptr;   // the local IPC server, owned
    std::unique_ptr<wxCommandEvent> m_PendingEvent;
    std::atomic<int64_t> m_StartupTime{0};
    // The settings' start-up delay as the threads see it; "not known" until the settings are read.
    static constexpr int c_StartupDelayUnknown = 1 << 30;
    std::atomic<int> m_StartupDelaySecs{c_StartupDelayUnknown};
    std::unique_ptr<CPasswordManager> m_PasswordManager;
    wxString m_StartFolder;   // current folder when the process started, ends with "/"

    static int c_ExitStatus;
};

wxDECLARE_APP(CToskavelin);

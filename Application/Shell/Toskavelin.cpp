#include "Application/Shell/Toskavelin.h"

#include <csignal>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <curl/curl.h>
#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <libical/ical.h>

#include <wx/cmdline.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/ffile.h>
#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/fileconf.h>
#include <wx/fs_arc.h>
#include <wx/html/helpctrl.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/snglinst.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include "Application/Control/AppContext.h"
#include "Application/Control/ContextMenu.h"
#include "Application/Control/ControlWindow.h"
#include "Application/Control/TrayIcon.h"
#include "Application/Core/Clock.h"
#include "Application/Core/Log.h"
#include "Application/Dialogs/ControlScale.h"
#include "Application/Dialogs/DialogMessage.h"
#include "Application/Dialogs/LayoutResources.h"
#include "Application/Editors/DialogComponent.h"
#include "Application/Model/Action.h"
#include "Application/Model/AlarmManager.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/CategoryManager.h"
#include "Application/Model/PasswordManager.h"
#include "Application/Model/PluginManager.h"
#include "Application/Model/ScriptState.h"
#include "Application/Model/TimeConverter.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"
#include "Application/Shell/AccessibilityBridge.h"
#include "Application/Shell/ApplicationContext.h"
#include "Application/Shell/ApplicationListContext.h"
#include "Application/Shell/ApplicationWindowContext.h"
#include "Application/Shell/BackupHelper.h"
#include "Application/Shell/DownloadThread.h"
#include "Application/Shell/IPCClient.h"
#include "Application/Shell/IPCConnection.h"
#include "Application/Shell/IPCServer.h"
#include "Application/Shell/LanguageCatalogs.h"
#include "Application/Shell/TaskManager.h"
#include "Application/Skins/ElementBitmap.h"
#include "Application/Skins/ImageTools.h"
#include "Application/SkinReaders/SkinManager.h"
#include "Application/Windows/WindowManager.h"
#include "Plugins/CSVPlugin/CSVHandler.h"
#include "Plugins/CalDAVPlugin/CalDAVHandler.h"
#include "Plugins/GoogleCalendarPlugin/GoogleCalendarHandler.h"
#include "Plugins/GoogleTasksPlugin/GoogleTasksHandler.h"
#include "Plugins/MicrosoftToDoPlugin/MicrosoftToDoHandler.h"
#include "Plugins/NetworkPlugin/NetworkHandler.h"
#include "Plugins/Office365Plugin/Office365Handler.h"
#include "Plugins/RTMPlugin/RTMHandler.h"
#include "Plugins/ToodledoPlugin/ToodledoHandler.h"
#include "Plugins/iCalendarPlugin/iCalendarHandler.h"

std::function<int(const wxString&, const wxString&, long)> CToskavelin::c_MessageBox;
std::function<bool(int)> CToskavelin::c_IsKeyDown;
int CToskavelin::c_ExitStatus = -1;

namespace
{
// Toolkit asserts never open a dialog (it would block the program); they go to the debug log.
void LogAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    CLog::DebugArgs("Assert failed at %s:%i in %s: %s %s", file, line, func, cond, msg);
}

// Leaves the main loop once the loops of the boxes that were ended have returned: asked from
// inside a box's own loop, the toolkit would end only that loop and the program would run on.
void ExitMainLoopWhenOutermost()
{
    if (!wxTheApp)
        return;
    wxEventLoopBase* active = wxEventLoopBase::GetActive();
    if (active && active != wxTheApp->GetMainLoop())
    {
        wxTheApp->CallAfter(&ExitMainLoopWhenOutermost);
        return;
    }
    wxTheApp->ExitMainLoop();
}

// SIGTERM and SIGINT quit the program the way the menu's quit does. The toolkit calls this
// from its event loop, not from the signal context.
void OnQuitSignal(int signal)
{
    CLog::MessageArgs("Quitting on signal %i", signal);
    // No box opens from now on: the code a cancelled box returns to may want to show another.
    CAppContext::SetQuitting();
    // A box waiting for an answer would keep the program from ending: each ends with what
    // closing it answers (never a choice that changes something). The toolkit's message and
    // file boxes are GTK dialogs; our own dialogs are toolkit dialogs, with an escape answer.
    // A menu that is open (a script waits for its choice) closes without one.
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next)
    {
        if (!gtk_widget_get_visible(GTK_WIDGET(item->data)))
            continue;
        if (GTK_IS_DIALOG(item->data))
            gtk_dialog_response(GTK_DIALOG(item->data), GTK_RESPONSE_CANCEL);
        else if (GtkWidget* child = GTK_IS_BIN(item->data) ? gtk_bin_get_child(GTK_BIN(item->data)) : nullptr;
                 child && GTK_IS_MENU(child))
            gtk_menu_shell_deactivate(GTK_MENU_SHELL(child));
    }
    g_list_free(windows);
    for (wxWindow* window : wxTopLevelWindows)
    {
        wxDialog* dialog = wxDynamicCast(window, wxDialog);
        if (dialog && dialog->IsModal())
        {
            const int escape = dialog->GetEscapeId();
            dialog->EndModal(escape == wxID_ANY || escape == wxID_NONE ? wxID_CANCEL : escape);
        }
    }
    // Before start-up has finished there is no main loop yet to leave: OnRun does not start it.
    ExitMainLoopWhenOutermost();
}

wxString WithSeparator(const wxString& path)
{
    if (path.EndsWith("/") || path.EndsWith("\\"))
        return path;
    return path + "/";
}

// The texts of the command line, in declaration order; the descriptions form the usage text.
void DescribeCommandLine(wxCmdLineParser& parser)
{
    parser.AddSwitch("m", "multiple", _("allow multiple instances"));
    parser.AddOption("i", "install", _("install a skin or a language"));
    parser.AddOption("I", "import", _("import the given file"));
    parser.AddOption("c", "config", _("path where the configuration file will be stored"));
    parser.AddOption("e", "execute", _("execute the given function in a script"));
    parser.AddOption("l", "log", _("path where the log file will be stored"));
    parser.AddOption("b", "backup", _("path where the backups will be stored"));
    parser.AddOption("a", "add", _("add event or task to the calendar"));
    parser.AddLongSwitch("verbose", _("enable verbose logging"));
    parser.AddLongSwitch("debug", _("enable debug logging"));
    parser.AddLongSwitch("nolog", _("disable all logging"));
    parser.AddSwitch("q", "quiet", _("don't show the messagebox after importing and installing files"));
    parser.AddUsageText(
        _("Opening a file with the program (one argument, no leading \"-\") imports it, as \"--import\" does."));
}

wxString ProgramFolder()
{
    return wxFileName(CUtil::GetExecutablePath()).GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
}
}   // namespace

CToskavelin::CToskavelin()
{
    // Desktop windows rely on X11 features (shapes, stacking hints).
    gdk_set_allowed_backends("x11");
    // Everything is drawn with cairo: without this GDK opens OpenGL when it connects to the
    // display, which loads the whole software renderer (about 55 MB) for nothing. Only for the
    // toolkit's start: OnInit takes it out again so the programs we start keep their GL.
    if (!g_getenv("GDK_GL"))
        m_DisabledGL = g_setenv("GDK_GL", "disable", FALSE);
    CLog::Initialize();
    m_StartupTime = CClock::NowSeconds();
    m_Context = std::make_unique<CApplicationContext>(*this);
    CAppContext::SetApplication(m_Context.get());
    m_WindowContext = std::make_unique<CApplicationWindowContext>(*this);
    CWindowContext::SetApplication(m_WindowContext.get());
    CSkinContext::SetApplication(m_Context.get());
    m_ListContext = std::make_unique<CApplicationListContext>(*this);
    CListContext::SetApplication(m_ListContext.get());
    CCalendarContext::SetApplication(m_ListContext.get());
    m_StartFolder = WithSeparator(wxGetCwd());
    // Nothing may create a settings file behind the settings object's back.
    wxConfigBase::DontCreateOnDemand();
    // libcurl sets itself up before the first transfer (NewCurlHandle).
}

CToskavelin::~CToskavelin()
{
    // The toolkit has already released the log target; nothing may make a new one now.
    wxLog::DontCreateOnDemand();
    CAppContext::SetApplication(nullptr);
    CWindowContext::SetApplication(nullptr);
    CSkinContext::SetApplication(nullptr);
    CListContext::SetApplication(nullptr);
    CCalendarContext::SetApplication(nullptr);
    DropPendingEvent();
    CDialogComponent::ClearCategoryBitmaps();
    m_Script.reset();
    m_RetiredScripts.clear();
    delete m_Locale;
    m_Locale = nullptr;
    icaltimezone_free_builtin_timezones();
    icalmemory_free_ring();
    free_zone_directory();
    icaltimezone_release_zone_tab();
    curl_global_cleanup();
}

wxString CToskavelin::GetApplicationTitle()
{
    wxString title = "Toskavelin ";
    if (sizeof(void*) == 8)
        title << "64-Bit ";
    title << TOSKAVELIN_VERSION_MAJOR << "." << TOSKAVELIN_VERSION_MINOR;
    if (TOSKAVELIN_VERSION_PATCH != 0)
        title << "." << TOSKAVELIN_VERSION_PATCH;
    return title;
}

void CToskavelin::SetDisplayMonth(const wxDateTime& date)
{
    m_DisplayMonth = date;
    CUtil::ResetTime(m_DisplayMonth);
    m_DisplayMonth.SetDay(1);
}

int CToskavelin::MessageBox(const wxString& message, long style)
{
    if (CAppContext::SkipBox(message.BeforeFirst('\n')))
        return (style & wxYES_NO) ? wxNO : wxCANCEL;   // what closing the box answers
    if (c_MessageBox)
        return c_MessageBox(message, "Toskavelin", style);
    return wxMessageBox(message, "Toskavelin", style);
}

bool CToskavelin::IsKeyDown(int key)
{
    if (c_IsKeyDown)
        return c_IsKeyDown(key);
    return wxGetKeyState(static_cast<wxKeyCode>(key));
}

// ---- Start-up ---------------------------------------------------------------------------

bool CToskavelin::Initialize(int& argc, wxChar** argv)
{
    // The toolkit starts without its accessibility bridge (NO_AT_BRIDGE, for the toolkit's start
    // only, as GDK_GL). Where a bus could carry its messages, the program sets it up once the
    // start's items are drawn: its start waits for the session bus, a connection of its own to
    // the display and the accessibility bus, and it follows every window the start shows. Where
    // none could, the bridge would only try to start a session bus (a fork of this process). A
    // display named on the command line is left to the bridge to ask.
    bool displayNamed = false;
    for (int i = 1; i < argc && !displayNamed; ++i)
        displayNamed = wxString(argv[i]).StartsWith("--display");
    if (displayNamed || g_getenv("NO_AT_BRIDGE"))
        return wxApp::Initialize(argc, argv);
    const CAccessibilityBridge bridge;
    m_BridgeLater = bridge.IsReachable();
    m_DisabledBridge = g_setenv("NO_AT_BRIDGE", "1", FALSE);
    return wxApp::Initialize(argc, argv);
}

bool CToskavelin::OnInit()
{
    if (m_DisabledGL)
        g_unsetenv("GDK_GL");
    if (m_DisabledBridge)
        g_unsetenv("NO_AT_BRIDGE");
    SetSignalHandler(SIGTERM, OnQuitSignal);
    SetSignalHandler(SIGINT, OnQuitSignal);

    // The GTK port follows the desktop's light or dark theme by itself.

    // Every relative path from here on is relative to the program folder.
    wxSetWorkingDirectory(ProgramFolder());

    // Until the log file is open, lines are kept for it (the debug echo to standard output stays).
    delete wxLog::SetActiveTarget(new CLogStream(nullptr, true));
    wxSetAssertHandler(LogAssert);

    if (!wxApp::OnInit())
        return false;

    const wxString configFolder = GetPath(PATH_CONFIG);

    wxFileSystem::AddHandler(new wxArchiveFSHandler);
    wxInitAllImageHandlers();

    if (!m_MultipleInstances && !CheckSingleInstance())
        return false;

    m_ConfigFile = VerifyConfigurationFile(configFolder);
    if (m_ConfigFile.empty())
    {
        c_ExitStatus = 1;
        return false;
    }

    // Only the user's own file: no system-wide file is read beside it.
    delete wxConfigBase::Set(CConfig::CreateFileConfig(m_ConfigFile));
    m_Config = std::make_unique<CConfig>(m_Portable);
    m_Config->SetSettingsFolder(wxFileName(m_ConfigFile).GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR));
    m_Script.reset();
    m_Refreshing = false;

    OpenLogFile();

    CLog::MessageArgs("Toskavelin %i.%i.%i", TOSKAVELIN_VERSION_MAJOR, TOSKAVELIN_VERSION_MINOR,
                      TOSKAVELIN_VERSION_PATCH);
    CLog::Debug("Debugging enabled");
    // Start-up timing relates the times of the lines to the wall clock with this line.
    CLog::VerboseArgs("Wall clock: %lld ms after 1970 (UTC)", static_cast<long long>(CClock::NowMillis()));
    CLog::DebugArgs("Settings file: %s", m_ConfigFile);
    CLog::DebugArgs("Log folder: %s", m_LogPath);
    CLog::DebugArgs("Backup folder: %s", m_BackupPath);
    CLog::DebugArgs("Portable: %s", m_Portable ? "yes" : "no");
    if (m_BridgeLater)
        CLog::Debug("The accessibility bridge is set up once the start's items are drawn");
    else if (m_DisabledBridge)
        CLog::Debug("No session or accessibility bus: the toolkit started without its accessibility bridge");

    if (CLog::IsEnabled(LOG_DEBUG) && IsKeyDown(WXK_SHIFT))
    {
        wxDateTime invalid;
        invalid.Add(wxDateSpan::Day());
        CLog::Debug("Assert check done.");
    }

    CLanguageCatalogs::AddSearchFolder(GetPath(PATH_LANGUAGES_CONFIG));
    CLanguageCatalogs::AddSearchFolder(GetPath(PATH_LANGUAGES_PROGRAM));
    AddLanguages();
    CleanOldLanguages();

    // The dialogs' layouts are read when each is first shown; their files must be there now.
    const bool layoutsFound = CLayoutResources::UseFolder(GetPath(PATH_RESOURCES));
    // Check boxes and radio buttons grow with the screen's scale, as their labels do.
    CControlScale::Follow();

    const wxString zones = GetPath(PATH_RESOURCES) + "zoneinfo";
    set_zone_directory(zones.mb_str(wxConvLocal));
    CTimeConverter::Initialize();
    CLog::Debug("CTimeConverter::Initialize: time zones are registered");

    if (!layoutsFound)
    {
        MessageBox(wxString::Format("Unable to load resources from path:\n%s", GetPath(PATH_RESOURCES)),
                   wxOK | wxICON_ERROR | wxCENTRE);
        c_ExitStatus = 1;
        return false;
    }

    if (sizeof(void*) == 8)
        CLog::Debug("Running the 64 bit version.");
    SetDisplayMonth(CClock::Now());
    CLog::DateTime(LOG_DEBUG, "Display month:", m_DisplayMonth, false);

    CreateManagers();
    // The model's and the skins' warnings and questions come to the user in our message box.
    CUtil::c_ShowUserMessage = [](CUtil::eUserMessage kind, const wxString& title, const wxString& message) {
        if (kind == CUtil::USER_MESSAGE_QUESTION)
            return CDialogMessage::Question(nullptr, title, message, false);
        return CDialogMessage::Show(nullptr, wxTheApp->GetAppDisplayName(), title, message,
                                    kind == CUtil::USER_MESSAGE_ERROR ? CDialogMessage::KIND_ERROR
                                                                      : CDialogMessage::KIND_WARNING,
                                    {{MESSAGE_BUTTON_OK, _("OK")}});
    };
    StartIPCServer();
    InitializeEncoding();

    const bool refreshed = RefreshSettings(true);

    CLog::DebugArgs("DPI Scaling: %f", CUtil::GetDPIScale());

    if (!refreshed && CAppContext::IsQuitting())
    {
        // The boxes were ended by a quit signal: what start-up made is shut down in full.
        CLog::Debug("The settings were not refreshed: the program quits");
        DropPendingEvent();
        return true;
    }
    if (!refreshed)
    {
        DropPendingEvent();
        c_ExitStatus = 1;
        return false;
    }
    m_ControlWindow->CheckForUpdates();
    // What the sources told while start-up ran (a read that ended, its problems) is handled
    // now, ahead of the toolkit's first painting of the windows: the event loop would take it
    // only once every window is painted, and then paint them all again with the items.
    wxTheApp->ProcessPendingEvents();
    if (m_PendingEvent)
    {
        CLog::DebugArgs("Queued the command line's command: event %i, \"%s\", %i", m_PendingEvent->GetId(),
                        m_PendingEvent->GetString(), m_PendingEvent->GetInt());
        wxQueueEvent(m_ControlWindow, m_PendingEvent->Clone());
        m_PendingEvent.reset();
    }
    // Today's backup is zipped once the calendars read at the start are on screen.
    m_ControlWindow->ScheduleStartupBackup(m_Config->AutomaticBackups.GetValue());
    if (m_BridgeLater)
        m_ControlWindow->AfterStartDrawn([] {
            if (CAccessibilityBridge::Start())
                CLog::Debug("Set the accessibility bridge up: assistive technologies find the windows");
            else
                CLog::Warning("The accessibility bridge could not be set up: assistive technologies do not "
                              "find the windows");
        });

    ShowReleaseNotes();
    m_Initialized = true;
    CLog::Debug("Start-up completed");
    CLog::Verbose("Start-up completed: the event loop runs");
    return true;
}

void CToskavelin::OpenLogFile()
{
    if (CLog::GetMask() == 0)
    {
        wxLog::EnableLogging(false);
        return;
    }
    const wxString path = m_LogPath + GetApplicationName() + ".log";
    FILE* file = nullptr;
    {
        wxLogNull quiet;
        // Emptied at every start, and for the owner only, as every file of the settings folder.
        const int fd = open(path.fn_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        file = fd < 0 ? nullptr : fdopen(fd, "wb");
        if (fd >= 0 && !file)
            close(fd);
    }
    if (!file)
    {
        wxLog::EnableLogging(false);
        return;
    }
    m_Log = new wxFFile(file);
    CLogStream* target = new CLogStream(file);
    wxLog* early = wxLog::SetActiveTarget(target);
    // What start-up logged before (a settings file's warnings) comes first.
    if (CLogStream* kept = dynamic_cast<CLogStream*>(early))
        target->WriteKeptLines(*kept);
    delete early;
}

void CToskavelin::CreateManagers()
{
    // Its toolkit window comes once the calendars have begun to read (RefreshSettings): making
    // the first window sets the toolkit's theme up, which the reading need not wait for.
    m_ControlWindow = new CControlWindow(CControlWindow::FRAME_LATER);
    CLog::Debug("Created CControlWindow");
    m_SkinManager = std::make_unique<CSkinManager>();
    CLog::Debug("Created CSkinManager");
    m_PluginManager = std::make_unique<CPluginManager>();
    m_PluginManager->RescanPlugins();
    m_PluginManager->RegisterHandlerConstructor("iCalendar Format", &CiCalendarHandler::Create);
    m_PluginManager->RegisterHandlerConstructor("Comma Separated Values", &CCSVFormatHandler::Create);
    m_PluginManager->RegisterHandlerConstructor("Network Shared Calendar", &CNetworkHandler::Create);
    m_PluginManager->RegisterHandlerConstructor("CalDAV Calendar", &CCalDAVHandler::Create);
    m_PluginManager->RegisterHandlerConstructor("Google Tasks", &CGoogleTasksHandler::Create);
    m_PluginManager->RegisterHandlerConstructor("Google Calendar (v3)", &CGoogleCalendarHandler::Create);
    m_PluginManager->RegisterHandlerConstructor("Remember The Milk", &CRTMHandler::Create);
    m_PluginManager->RegisterHandlerConstructor("Office365", &COffice365Handler::Create);
    m_PluginManager->RegisterHandlerConstructor("Microsoft To Do", &CMicrosoftToDoHandler::Create);
    m_PluginManager->RegisterHandlerConstructor("Toodledo", &CToodledoHandler::Create);
    CLog::Debug("Created CPluginManager");
    m_CalendarManager = std::make_unique<CCalendarManager>(m_PluginManager.get());
    m_Config->SetCalendarHandlerFactory(m_CalendarManager.get());
    m_CalendarManager->SetListNotifier([this](const wxString& calendar) { NotifyLists(calendar); });
    CLog::Debug("Created CCalendarManager");
    m_CategoryManager = std::make_unique<CCategoryManager>(GetPath(PATH_CONFIG));
    CLog::Debug("Created CCategoryManager");
    m_AlarmManager = std::make_unique<CAlarmManager>(GetPath(PATH_CONFIG), m_Config.get());
    CCalendarManager::SetAlarmManager(m_AlarmManager.get());
    CLog::Debug("Created CAlarmManager");
    m_WindowManager = std::make_unique<CWindowManager>(GetPath(PATH_CONFIG));
    CLog::Debug("Created CWindowManager");
    m_TaskManager = std::make_unique<CTaskManager>(GetPath(PATH_CONFIG));
    CLog::Debug("Created CTaskManager");
    m_TrayIcon = new CTrayIcon(false);
    CLog::Debug("Created CTrayIcon");
}

// What is staged but not flushed yet (the one-second tick flushes, and a quit may come sooner)
// goes to the calendars now: each handler queues its write, and deleting the store lets every
// sync thread finish the writes queued before it ends.
void CToskavelin::FlushStagedChanges()
{
    if (!m_CalendarManager)
        return;
    bool success = true;
    if (m_CalendarManager->FlushComponents(success))
        CLog::Debug("Flushed the staged changes before quitting");
    if (!success)
        CLog::Error("Some staged changes could not be handed to their calendars before quitting");
}

// The component store goes first: deleting it stops every calendar's sync thread, so nothing
// runs any more when the time zones are cleared and the settings are written.
void CToskavelin::DestroyManagers()
{
    if (m_Config)
        m_Config->SetCalendarHandlerFactory(nullptr);
    if (m_CalendarManager)
        m_CalendarManager->SetListNotifier(nullptr);
    m_CalendarManager.reset();   // deletes every calendar handler, which stops its sync thread
    CLog::Debug("Deleted CCalendarManager");
    m_SkinManager.reset();
    CLog::Debug("Deleted CSkinManager");
    m_PluginManager.reset();
    CLog::Debug("Deleted CPluginManager");
    m_CategoryManager.reset();
    CLog::Debug("Deleted CCategoryManager");
    CCalendarManager::SetAlarmManager(nullptr);
    m_AlarmManager.reset();
    CLog::Debug("Deleted CAlarmManager");
    m_WindowManager.reset();
    CLog::Debug("Deleted CWindowManager");
    m_TaskManager.reset();
    CLog::Debug("Deleted CTaskManager");
}

bool CToskavelin::CheckSingleInstance()
{
    m_Checker = CIPCServer::CreateInstanceChecker();
    if (!m_Checker)
    {
        // The reason is logged; this start cannot tell whether another one runs.
        CLog::Warning("No single-instance lock could be taken; this instance runs without one");
        return true;
    }
    if (!m_Checker->IsAnotherRunning())
        return true;
    // The lock stays with the instance that holds it.
    delete m_Checker;
    m_Checker = nullptr;
    CLog::DebugArgs("The single-instance lock %s is taken", CIPCServer::GetLockFile());
    if (m_Quiet)
    {
        c_ExitStatus = ReportCommandNotHandedOver() ? 1 : 0;
        return false;
    }
    const wxString message =
        _("Toskavelin seems to be already running. You can start another instance by selecting 'Yes'.") +
        _("\n\nIf this is not the case and this question pops up every time you start Toskavelin please remove this file:\n") +
        CIPCServer::GetLockFile();
    if (CDialogMessage::Question(nullptr, _("Do you want to start another instance?"), message, false) == MESSAGE_BUTTON_NO)
    {
        c_ExitStatus = ReportCommandNotHandedOver() ? 1 : 0;
        return false;
    }
    return true;
}

bool CToskavelin::ReportCommandNotHandedOver()
{
    if (!m_PendingEvent)
        return false;
    // Another instance runs, but its socket could not be reached: the command is neither handed
    // over nor carried out here, and whoever gave it must learn so.
    const wxString text = wxString::Format(
        "The command (event %i, \"%s\") could not be handed to the running instance and was not carried out",
        m_PendingEvent->GetId(), CLog::Excerpt(m_PendingEvent->GetString()));
    CLog::Error(text);
    std::fprintf(stderr, "Toskavelin: %s\n", static_cast<const char*>(text.utf8_str()));
    DropPendingEvent();
    return true;
}

void CToskavelin::StartIPCServer()
{
    // A server that cannot start leaves the program running; a second start then keeps its
    // command for itself.
    m_IPCServer = new CIPCServer(m_ControlWindow->GetEventHandler());
    (void)m_IPCServer->Create(CIPCServer::GetServicePath());
}

namespace
{
// The settings object's way to the stored-password encoding.
CPasswordManager* Passwords()
{
    CToskavelin* app = dynamic_cast<CToskavelin*>(wxTheApp);
    return app ? app->GetPasswordManager() : nullptr;
}

wxString EncodeStored(const wxString& text, const wxString& service)
{
    CPasswordManager* passwords = Passwords();
    return passwords ? passwords->StorePassword(text, service) : text;
}

wxString DecodeStored(const wxString& text, const wxString& service)
{
    CPasswordManager* passwords = Passwords();
    return passwords ? passwords->RestorePassword(text, service) : text;
}
}   // namespace

void CToskavelin::InitializeEncoding()
{
    m_PasswordManager =
        std::make_unique<CPasswordManager>(GetPath(PATH_CONFIG), m_Config->UseCustomPasswordEncoding.GetValue());
    m_PasswordManager->Initialize();
    CConfig::SetPasswordCodec(EncodeStored, DecodeStored);
    CLog::Debug("CPasswordManager::Initialize: the stored-password encoding is ready");
}

bool CToskavelin::SendToRunningInstance(const wxArrayString& requests)
{
    CIPCClient client;
    if (!client.Connect("localhost", CIPCServer::GetServicePath(), CIPCServer::GetTopic()))
        return false;
    for (const wxString& request : requests)
    {
        if (client.GetConnection()->Execute(request))
            continue;
        const wxString text = wxString::Format("Unable to hand \"%s\" to the running instance", CLog::Excerpt(request));
        CLog::Error(text);
        std::fprintf(stderr, "Toskavelin: %s\n", static_cast<const char*>(text.utf8_str()));
        c_ExitStatus = 1;
    }
    client.Disconnect();
    return true;
}

void CToskavelin::LoadModelSettings()
{
    // The model keeps copies of the settings it reads on every query; each refresh renews them.
    CUtil::LoadDateTextSettings(*m_Config);
    m_CalendarManager->LoadQuerySettings(*m_Config);
    UpdateCategoryTable();
}

void CToskavelin::UpdateCategoryTable()
{
    m_CalendarManager->SetCategoryTable(m_CategoryManager->GetAllCategories(*m_Config, GetCategorySkins(m_CurrentSkin)));
}

void CToskavelin::GradientTest()
{
    wxInitAllImageHandlers();
    CElementBitmap first("1");
    CElementBitmap second("2");
    first.SetFile("../Testers/gradient.png");
    second.SetFile("../Testers/gradient.png");
    wxBitmap* source = first.GetBitmap(0);
    wxBitmap* destination = second.GetBitmap(0);
    if (!source || !destination)
        return;   // the test picture is not there; both elements said so
    CLog::Debug("Original:");
    CImageTools::DumpToLog(*source);
    const wxRect whole(0, 0, source->GetWidth(), source->GetHeight());
    CImageTools::AlphaBlitFixed(*source, whole, *destination, whole, 0);
    CLog::Debug("AlphaBlit:");
    CImageTools::DumpToLog(*source);
}

// ---- Shutdown ---------------------------------------------------------------------------

int CToskavelin::OnRun()
{
    // A quit signal during start-up (while a box was open) ends the program as soon as start-up
    // is over, through the whole shutdown of OnExit.
    if (CAppContext::IsQuitting())
    {
        CLog::Debug("The program was asked to quit during start-up: the event loop does not run");
        return 0;
    }
    return wxApp::OnRun();
}

int CToskavelin::OnExit()
{
    CLog::Debug("CToskavelin::OnExit()");
    if (m_Config)
        m_Config->SetIsQuitting();
    CloseAllDialogs();
    if (m_ControlWindow)
    {
        m_ControlWindow->HandleLuaEvent(1003);
        // No script runs after the exit event, and no download outlives the managers.
        m_ControlWindow->EndScripts();
        (void)CDownloadThread::WaitForAll(3000);
    }
    FlushStagedChanges();
    // A start that ends before its backup began still writes it.
    if (m_ControlWindow)
        m_ControlWindow->BeginStartupBackup();
    CBackupHelper::WaitForBackgroundBackup();
    m_Refreshing = true;
    delete m_IPCServer;
    m_IPCServer = nullptr;
    CLog::Debug("Deleted CIPCServer");
    if (m_HelpController)
    {
        m_HelpController->Quit();
        delete m_HelpController;
        m_HelpController = nullptr;
    }
    if (m_TrayIcon)
    {
        delete m_TrayIcon;
        m_TrayIcon = nullptr;
        CLog::Debug("Deleted CTrayIcon");
    }
    SkinData* skin = m_CurrentSkin;
    m_CurrentSkin = nullptr;
    delete skin;

    CUtil::c_ShowUserMessage = nullptr;
    DestroyManagers();

    // No sync thread runs any more, so none can still look up or add a time zone.
    CTimeConverter::Clear();
    CLog::Debug("CTimeConverter::Clear: time zones are released");

    CLog::DebugArgs("Writing the settings file %s", m_ConfigFile);
    delete wxConfigBase::Set(nullptr);

    wxLog::Suspend();
    delete wxLog::SetActiveTarget(new CLogStream(nullptr));
    if (m_Log)
    {
        m_Log->Detach();   // the log target closed the file
        delete m_Log;
        m_Log = nullptr;
    }

    m_Config.reset();
    // Nothing encodes a password any more once the settings are gone.
    CConfig::SetPasswordCodec(nullptr, nullptr);
    m_PasswordManager.reset();

    if (m_Initialized && m_ControlWindow)
    {
        m_ControlWindow->Destroy();
        m_ControlWindow = nullptr;
    }
    delete m_Checker;
    m_Checker = nullptr;
    CContextMenu::Cleanup();
    return wxApp::OnExit();
}

// ---- Command line and folders -----------------------------------------------------------

void CToskavelin::OnInitCmdLine(wxCmdLineParser& parser)
{
    DescribeCommandLine(parser);
    parser.SetSwitchChars("-");
    // Opening a file with the program imports it.
    if (argc == 2 && !wxString(argv[1]).StartsWith("-"))
    {
        std::vector<std::wstring> args = {argv[0].ToStdWstring(), L"--import", argv[1].ToStdWstring()};
        std::vector<wxChar*> pointers;
        for (std::wstring& arg : args)
            pointers.push_back(arg.data());
        parser.SetCmdLine(static_cast<int>(pointers.size()), pointers.data());
    }
}

bool CToskavelin::OnCmdLineParsed(wxCmdLineParser& parser)
{
    if (!wxApp::OnCmdLineParsed(parser))
        return false;

    m_MultipleInstances = parser.Found("m");
    m_Quiet = parser.Found("q");

    wxString value;
    if (parser.Found("c", &value) && !value.empty())
    {
        m_ConfigPath = value;
    }
    else if (wxFileExists(ProgramFolder() + CConfig::c_SettingsFileName))
    {
        m_Portable = true;
        m_ConfigPath = ProgramFolder();
    }
    else
    {
        m_ConfigPath = FindUserConfigFolder(wxGetHomeDir());
    }
    m_LogPath = m_ConfigPath;
    m_BackupPath = WithSeparator(m_ConfigPath) + "backups";
    if (parser.Found("l", &value) && !value.empty())
        m_LogPath = value;
    if (parser.Found("b", &value) && !value.empty())
        m_BackupPath = value;
    m_ConfigPath = WithSeparator(m_ConfigPath);
    m_LogPath = WithSeparator(m_LogPath);
    m_BackupPath = WithSeparator(m_BackupPath);
    CBackupHelper::SetSettingsFolder(m_ConfigPath);

    const wxString quiet = m_Quiet ? "q" : "";

    if (parser.Found("verbose"))
        CLog::SetMask(CLog::GetMask() | LOG_VERBOSE);
    if (parser.Found("debug"))
        CLog::SetMask(CLog::GetMask() | LOG_VERBOSE | LOG_DEBUG);
    if (parser.Found("nolog"))
    {
        CLog::SetMask(0);
        delete wxLog::SetActiveTarget(new CLogStream(nullptr));
    }

    // The commands in the order they are handed over; a file path is made absolute first.
    struct Command
    {
        const char* letter;
        int id;
        wxString value;
        bool given;
    };
    Command commands[] = {{"i", 2003, wxString(), false},
                          {"I", 2003, wxString(), false},
                          {"e", 2000, wxString(), false},
                          {"a", 2006, wxString(), false}};
    wxArrayString requests;
    for (Command& command : commands)
    {
        command.given = parser.Found(command.letter, &command.value);
        if (!command.given)
            continue;
        if (command.id == 2003)
            command.value = MakeAbsoluteFromStart(command.value);
        requests.Add(quiet + command.letter + command.value);
    }
    if (requests.empty())
        return true;
    c_ExitStatus = 0;
    if (SendToRunningInstance(requests))
        return false;   // the status says whether every request went over
    c_ExitStatus = -1;
    for (const Command& command : commands)
    {
        if (!command.given)
            continue;
        Action* action = nullptr;
        if (command.id == 2000)
        {
            action = CUtil::ParseAction(command.value);
            if (!action)
                break;   // an action that does not parse is dropped
        }
        m_PendingEvent = std::make_unique<wxCommandEvent>(wxEVT_CUSTOM_EVENT, command.id);
        if (action)
            m_PendingEvent->SetClientData(action);   // the control window deletes it
        else
            m_PendingEvent->SetString(command.value);
        m_PendingEvent->SetInt(m_Quiet ? 1 : 0);
        break;
    }
    return true;
}

void CToskavelin::DropPendingEvent()
{
    if (m_PendingEvent && m_PendingEvent->GetId() == 2000)
        delete static_cast<Action*>(m_PendingEvent->GetClientData());
    m_PendingEvent.reset();
}

wxString CToskavelin::MakeAbsoluteFromStart(const wxString& path) const
{
    wxFileName name(path);
    if (name.IsAbsolute())
        return path;
    name.MakeAbsolute(m_StartFolder);
    return name.GetFullPath();
}

wxString CToskavelin::FindUserConfigFolder(const wxString& home)
{
    const wxString dotName = "." + GetApplicationName();
    const wxString homeFolder = WithSeparator(home);
    const wxString inHome = homeFolder + dotName;
    const wxString inConfig = homeFolder + ".config/" + dotName;
    wxString folder = inHome;
    if (wxDirExists(homeFolder + ".config") && !(wxDirExists(inHome) && !wxDirExists(inConfig)))
        folder = inConfig;
    if (!wxDirExists(folder))
    {
        wxLogNull quiet;   // a folder that cannot be made shows when the settings file cannot be
        wxMkdir(folder, 0700);
    }
    // The settings hold calendar addresses and stored passwords: no other user may look in.
    struct stat status;
    if (lstat(folder.fn_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == geteuid() &&
        (status.st_mode & 077) != 0)
        (void)chmod(folder.fn_str(), status.st_mode & 0700);
    return folder;
}

wxString CToskavelin::GetPath(PATH_TYPE type) const
{
    const wxString program = ProgramFolder();
    switch (type)
    {
        case PATH_PROGRAM: return program;
        case PATH_RESOURCES: return program + "resources/";
        case PATH_SKINS_PROGRAM: return program + "skins/";
        case PATH_SKINS_CONFIG: return m_ConfigPath + "skins/";
        case PATH_PLUGINS: return program + "plugins/";
        case PATH_LANGUAGES_PROGRAM: return program + "locale/";
        case PATH_LANGUAGES_CONFIG: return m_ConfigPath + "locale/";
        case PATH_SCRIPTS_PROGRAM: return program + "scripts/";
        case PATH_SCRIPTS_CONFIG: return m_ConfigPath + "scripts/";
        case PATH_CONFIG: return m_ConfigPath;
        case PATH_LOG: return m_LogPath;
        case PATH_BACKUP: return m_BackupPath;
    }
    return program;
}

wxString CToskavelin::VerifyConfigurationFile(const wxString& folder)
{
    const wxFileName file(folder, CConfig::c_SettingsFileName);
    const wxString path = file.GetFullPath();

    bool reset = false;
    if (IsKeyDown(WXK_SHIFT) && IsKeyDown(WXK_CONTROL))
    {
        const wxString question = wxString(_("Do you want to reset all settings?")) + "\n" +
                                  _("Note that your events and tasks will be left untouched.");
        if (MessageBox(question, wxYES_NO | wxICON_QUESTION) == wxYES)
        {
            wxLogNull quiet;
            wxRemoveFile(path);
            reset = true;
        }
    }
    if (!reset)
    {
        const wxString latest = CBackupHelper::GetLatestBackup(GetPath(PATH_BACKUP));
        const bool broken = !wxFileExists(path) || wxFileName::GetSize(path) == 0;
        // A backup of empty settings would restore nothing: it is not offered.
        if (broken && !latest.empty() && CBackupHelper::HoldsSettings(latest))
        {
            const wxString question =
                _("The settings file is missing or empty.\nDo you want to restore it from the latest back up file?");
            if (MessageBox(question, wxYES_NO | wxICON_WARNING) == wxYES &&
                !CBackupHelper::ExtractBackedUpSettings(latest, path))
                MessageBox(wxString(_("The settings do not exist!")) + "\n\n" +
                               _("The selected backup file doesn't contain the settings file."),
                           wxOK | wxICON_INFORMATION);
        }
    }
    if (!wxFileExists(path))
    {
        wxLogNull quiet;
        wxFile created;
        created.Create(path, false, wxS_IRUSR | wxS_IWUSR);
    }
    if (!wxFileExists(path))
    {
        MessageBox(wxString::Format(_("Unable to create configuration file:\n\n%s\n\nMake sure that the folder has write "
                                      "permissions."),
                                    path),
                   wxOK | wxICON_ERROR | wxCENTRE);
        return wxString();
    }
    wxDateTime::SetCountry(wxDateTime::Country_Default);
    if (!wxFileName::IsFileWritable(path))
    {
        MessageBox(wxString::Format(_("The configuration file is not writable:\n\n%s\n\nMake sure that it has correct "
                                      "permissions."),
                                    path) +
                       "\n\n" + _("You won't be able to store any settings permanently."),
                   wxOK | wxICON_ERROR | wxCENTRE);
    }
    return path;
}

#pragma once
// CControlWindow: the application's one hidden top-level frame. It owns the application timers
// (the one-second tick that flushes staged components, writes pending settings and notices
// the change of day; the one-shot timers for the delayed redraw, the resume reload, the tray
// tooltip and the debounced calendar reload) and receives the custom command events that
// threads, calendar sources, items and dialogs post (ids 2000 to 2023).
//
// The frame is 1 x 1 pixel at (-10000, -10000), has no task-bar entry and is never shown: a
// hidden frame receives its timers and queued events all the same, and a frame that is shown,
// even for a moment, can flash on a task bar or a pager.
//
// Threads: everything here runs on the GUI thread. Other threads reach the window only by
// queueing events to it (wxQueueEvent), which the toolkit locks; the handlers then run in the
// main loop in the order the events were queued. The window takes no lock of its own; the
// tick's flush takes the component store's staging lock.
//
// It reaches the application's managers through CAppContext, so tests run it on their own
// store and settings and call the tick and the timer handlers directly.

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <wx/arrstr.h>
#include <wx/buffer.h>
#include <wx/clntdata.h>
#include <wx/datetime.h>
#include <wx/event.h>
#include <wx/frame.h>
#include <wx/gdicmn.h>
#include <wx/timer.h>
#include <wx/variant.h>

#include "Application/Control/CustomTaskbar.h"
#include "Application/Core/UpdateCheck.h"
#include "Application/Model/CalendarProblems.h"
#include "Application/Model/Util.h"        // CStringSet, CStringMap
#include "Application/Settings/Config.h"   // eTodoListSorting

class CCalendarHandler;
class CContextMenu;
class CDialogComponent;
class CSkin;
class CWindowContainer;
struct CalendarComponent;
struct SkinData;
struct Variable;
class CDownloadResult;
class CGlobalHotkeys;
typedef struct icalcomponent_impl icalcomponent;

// The custom command events (ids 2000 to 2021) that items, dialogs and threads queue to the
// control window.
wxDECLARE_EVENT(wxEVT_CUSTOM_EVENT, wxCommandEvent);

// Ids of the custom command events.
enum eCustomEvent
{
    CUSTOM_EVENT_EXECUTE = 2000,
    CUSTOM_EVENT_REFRESH = 2001,
    CUSTOM_EVENT_MESSAGE = 2002,
    CUSTOM_EVENT_INSTALL = 2003,
    CUSTOM_EVENT_RELOAD = 2004,
    CUSTOM_EVENT_WRITE_SETTING = 2005,
    CUSTOM_EVENT_ADD = 2006,
    CUSTOM_EVENT_SCRIPT_DOWNLOADED = 2007,
    CUSTOM_EVENT_VERSION_DOWNLOADED = 2008,
    CUSTOM_EVENT_STORE_CHANGED = 2009,
    CUSTOM_EVENT_STATUS = 2010,
    CUSTOM_EVENT_EVENT_WRITTEN = 2011,
    CUSTOM_EVENT_WIZARD_DONE = 2012,
    CUSTOM_EVENT_SKIN_SETTINGS = 2013,
    // From the time-zone map to its dialog: a city was picked (string: its name), and the map
    // was double-clicked (int: the selected city).
    CUSTOM_EVENT_CITY_PICKED = 2015,
    CUSTOM_EVENT_MAP_DCLICK = 2016,
    CUSTOM_EVENT_REFRESH_NO_RELOAD = 2019,
    CUSTOM_EVENT_AUTH_CODE = 2020,
    CUSTOM_EVENT_REDRAW = 2021,
    CUSTOM_EVENT_PROBLEM = 2022,         // a calendar's trouble (Toskavelin_ReportProblem)
    CUSTOM_EVENT_PROBLEMS_OVER = 2023,   // kinds of it are over (Toskavelin_ClearProblems)
};

// The payload of event 2005: one entry of the settings file. Group, key and value travel as
// separate fields, so no text inside one of them (a calendar name holding ";", say) can move
// the write to another group or key. The event's client object; the handler deletes it.
struct SettingWrite : public wxClientData
{
    wxString group;   // e.g. "Office 365 Auth/someone@example.com"
    wxString key;
    wxString value;   // empty: delete the key
};

// The application-level script events; scripts pass the numbers.
enum LUA_APP_EVENTS
{
    LUA_APP_EVENT_RESUME = 1000,
    LUA_APP_EVENT_STATUS = 1001,
    LUA_APP_EVENT_REFRESH = 1002,
    LUA_APP_EVENT_EXIT = 1003,
    LUA_APP_EVENT_CALENDAR_STATE = 1004,
};

// The control window's records of script callbacks. Every callback is a reference in the Lua
// registry of the application's state, made by the scripting call that registered it.
struct LuaHandler
{
    int event = 0;      // the application event number
    int callback = 0;   // registry reference of the function
    wxString strData;   // handed back to the function
};

struct TimerData
{
    std::unique_ptr<wxTimer> timer;   // owned: deleting the record deletes the timer
    int ref = 0;                      // registry reference of the function
    int id = 0;                       // the timer's toolkit-assigned id
    wxString data;                    // handed to the function
};

struct MenuData
{
    int callback = 0;   // registry reference of the function shared by the items of one menu
    wxString text;      // the item's key, handed to the function
};

class CControlWindow : public wxFrame
{
public:
    // Timer ids.
    enum
    {
        TIMER_TICK = 303,
        TIMER_REDRAW = 304,
        TIMER_RESUME = 305,
        TIMER_TOOLTIP = 306,
        TIMER_RELOAD_COMPONENTS = 308,
        TIMER_RESOLUTION_CHECK = 311,
        TIMER_STARTUP_BACKUP = 312,
        TIMER_AFTER_START = 313,
    };
    // How long a reload request waits for further ones (a file written in several steps).
    static constexpr int c_ReloadDelayMs = 200;
    // The latest the start's backup waits for the start's first items to be drawn.
    static constexpr int c_StartupBackupLatestMs = 10000;
    // The latest the work after the start waits for a calendar's first pass to end.
    static constexpr int c_AfterStartLatestMs = 2000;
    // The menu command that shows the Today window when it is hidden and hides it when shown.
    enum
    {
        COMMAND_TOGGLE_TODAY = 547,
    };
    // The menu commands that change items (ControlWindowItems.cpp). The item is the first of
    // the remembered menu ids, or for COMMAND_DELETE_ITEM + n the n-th.
    enum
    {
        COMMAND_DELETE_ALL = 101,
        COMMAND_DELETE_FIRST = 107,
        COMMAND_DELETE_FIRST_TOO = 119,
        COMMAND_STATUS_NEEDS_ACTION = 157,
        COMMAND_STATUS_PROGRESS_0 = 158,     // 158 to 168: 0 % to 100 % in steps of 10
        COMMAND_STATUS_PROGRESS_100 = 168,
        COMMAND_STATUS_COMPLETED = 169,      // the current occurrence of a series
        COMMAND_STATUS_COMPLETED_NOW = 170,  // a series up to now
        COMMAND_STATUS_CANCELLED = 171,
        COMMAND_DISMISS_ALARM = 177,
        COMMAND_DISMISS_ALL = 198,
        COMMAND_DELETE_ITEM = 300,           // 300 to 399
        COMMAND_MOVE_NEXT_DAY = 1001,
        COMMAND_STATUS_NONE = 1002,
        COMMAND_MOVE_NEXT_WEEK = 1003,
    };

    // FRAME_NOW makes the toolkit's window at once. FRAME_LATER makes only what receives events,
    // so a calendar's thread that the start began before any window can queue its events to
    // it; they are handled in order when the main loop runs, as ever. The tick starts with the
    // window (CreateFrame).
    enum eFrame
    {
        FRAME_NOW,
        FRAME_LATER,
    };
    explicit CControlWindow(eFrame frame = FRAME_NOW);
    ~CControlWindow() override;
    // Makes the toolkit's window (1 x 1, off the screen, hidden); nothing once it is there.
    void CreateFrame();
    bool HasFrame() const;

    // ---- Timers ------------------------------------------------------------------------------
    void OnTimer(wxTimerEvent& event);
    // What timer `id` does when it fires (303, 304, 305, 306, 308 or 312); OnTimer calls this.
    void HandleTimer(int id);
    // The main tick: flush, deferred settings save, change of day, Today window.
    void Tick();
    // Flushes what the sources staged into the store and, when anything changed, redraws every
    // window. The tick does it once a burst of staging has settled; the end of a source's pass
    // does it at once, so what a pass read is on screen without waiting for the tick.
    void FlushStagedItems();
    // The verbose line of a flush that changed the store, begun at `startMillis` (CClock): its
    // time and the items in the store then. Start-up's own flush writes it too.
    static void LogFlushed(int64_t startMillis);
    // Today's backup of a start (AutomaticBackups `count`) waits until the start's reading is
    // over, so that its zipping takes no processor time from the reading and the first drawing
    // of the items: it begins after the first flush that changed the store has been drawn, or
    // c_StartupBackupLatestMs after the start, or when the program quits before either.
    void ScheduleStartupBackup(int count);
    // Begins the scheduled backup of the start, if it has not begun yet.
    void BeginStartupBackup();
    // Work that would only lengthen the way to the start's first items on screen: it runs once,
    // from the event loop, after a calendar's first pass ended and what it read was drawn, or
    // c_AfterStartLatestMs after this call (only calendars of the network, or a slow read).
    void AfterStartDrawn(std::function<void()> work);

    // ---- Today window, task bar, editors --------------------------------------------------------
    // Lays the current skin's Today window out, places it where it was left (else in the middle
    // of the screen) and shows it; bForceShow keeps it shown whatever its hiding rules say.
    // Nothing without a Today window.
    void ShowTodayWindow(bool bForceShow);
    // Hides the Today window (fading where it fades); nothing without one.
    void HideTodayWindow();
    // Shows the tray tooltip beside the tray icon at iconPos; nothing when the skin has no
    // tooltip window or either coordinate is -1 (unknown). True when the tooltip was asked.
    bool ShowTrayTooltip(const wxPoint& iconPos);
    void UpdateTaskbarVisibility();
    void AddOpenEditorDialog(CDialogComponent* pDialog);
    void RemoveOpenEditorDialog(CDialogComponent* pDialog);
    void NullMessageDialog();
    void ResetTaskbarUpdate() { m_LastTaskbarUpdate = wxDateTime(); }
    // The timeline thumbnail the window paints at its top-left corner once it was built.
    CCustomTaskbar& GetTaskbar() { return m_Taskbar; }
    // The context of the menu command about to run: its items, the window that asks, its day.
    void SetMenuComponentIds(const wxArrayString& ids) { m_MenuComponentIds = ids; }
    void SetMenuComponentTriggerWindow(const wxString& window) { m_MenuTriggerWindow = window; }
    void SetMenuDate(const wxDateTime& date) { m_MenuDate = date; }
    // The task sorting and group value a new task from the menu starts in.
    void SetMenuTodoVariant(eTodoListSorting sorting, const wxVariant& value)
    {
        m_MenuTodoSorting = sorting;
        m_MenuTodoVariant = value;
    }
    eTodoListSorting GetMenuTodoSorting() const { return m_MenuTodoSorting; }
    const wxVariant& GetMenuTodoVariant() const { return m_MenuTodoVariant; }
    const wxArrayString& GetMenuComponentIds() const { return m_MenuComponentIds; }
    const wxString& GetMenuComponentTriggerWindow() const { return m_MenuTriggerWindow; }
    const wxDateTime& GetMenuDate() const { return m_MenuDate; }
    // The list window whose list opened the menu, and that window's skin name.
    void SetMenuString(const wxString& text) { m_MenuString = text; }
    void SetMenuString2(const wxString& text) { m_MenuString2 = text; }
    int GetAPIMenuItem() const { return m_ApiMenuItem; }
    void ResetAPIMenuItem() { m_ApiMenuItem = 0; }

    // ---- Menus (ControlWindowMenus.cpp) --------------------------------------------------------
    // The menu of the desktop window at the point (client coordinates) or, with a null window,
    // of the tray icon: the menu of the item under the point alone, or the main menu with the
    // item's menu as a submenu (Shift held, or full menus always); null when nothing is shown.
    // Its choices reach the command dispatcher. The caller pops it up and gives it to DeleteMenu.
    wxMenu* CreateMenu(CWindowContainer* pWindow, const wxPoint& pos, bool bForTray);
    void DeleteMenu(wxMenu* pMenu);
    // The submenus, built afresh for each menu; the caller appends (and so owns) them.
    CContextMenu* CreateWindowsMenu();
    CContextMenu* CreateCalendarsMenu();
    CContextMenu* CreateMonthsMenu();
    CContextMenu* CreateScheduleMenu(CWindowContainer* pWindow);
    // The boolean variables a menu offers for a window of the skin (the skin's own with an empty
    // id), visible ones only, ordered by name; the menu and the command count them alike.
    static std::vector<const Variable*> BooleanVariables(CSkin* pSkin, const wxString& strWindowId);
    // The skin whose global variables the Windows submenu lists: the first window's.
    static CSkin* GlobalVariablesSkin(const SkinData* pSkin);
    struct WindowVariable
    {
        CWindowContainer* window;
        const Variable* variable;
    };
    // Every window's boolean variables in window order, as ids 900 and on count them.
    static std::vector<WindowVariable> WindowVariables(const SkinData* pSkin);
    // Test seam: whether Shift is held; unset asks the keyboard.
    static std::function<bool()> c_IsShiftDown;

    // ---- Editors (ControlWindowMoves.cpp) ------------------------------------------------------
    // Raise the open editor of the UID, or open one (for a new item with an empty UID); the
    // editor, shown and raised, or null when there is no such item.
    static CDialogComponent* OpenEventDialog(const wxString& strId, const wxDateTime* date, bool allDay,
                                             const wxString& strTriggerWindow);
    static CDialogComponent* OpenTodoDialog(const wxString& strId, eTodoListSorting sorting, const wxVariant* pData,
                                            const wxString& strTriggerWindow, const wxString& strParent);
    // An open editor whose item the store no longer holds (a sync removed it) closes, or stays
    // open as a new item when it has changes.
    void CloseEditorsOfRemovedItems();

    // ---- Copy and move (ControlWindowMoves.cpp) ------------------------------------------------
    // Copies the item to the calendar at position `index` of the configured list; with bMove
    // it leaves its old calendars once the new one reported the write.
    void CopyToCalendar(CalendarComponent* pComponent, int index, bool bMove);
    // Deletes the item, a task with its sub-tasks first, from every calendar (null) or only
    // from the one calendar (the sub-tasks too leave only that one).
    void DeleteWithSubTasks(const wxString& uid, CCalendarHandler* pHandler);
    // Whether the calendar's type stores items through a network (every type but the local
    // iCalendar and CSV files).
    static bool IsOnlineCalendar(const CCalendarHandler* pHandler);

    // ---- Global hotkeys (ControlWindowHotkeys.cpp) -------------------------------------------
    // Grabs the settings' hotkeys on the desktop, after releasing those grabbed before; the
    // ones the desktop refuses are logged and listed to the user in one message.
    void RegisterHotkeys();
    void UnregisterHotkeys();
    size_t GetRegisteredHotkeyCount() const;
    // A hotkey was pressed: its function runs as an action.
    void OnHotkey(const wxString& function);
    // Queues the script function as an action (event 2000), which this window then runs.
    void QueueAction(const wxString& function);
    // A menu bar does not exist on this desktop: this does nothing.
    void EnableMenuBar(bool) {}

    // ---- Update check (ControlWindowUpdates.cpp) ---------------------------------------------
    // Once, after the first settings refresh at start-up: starts the check the setting
    // CheckForUpdates asks for (none when it is 0).
    void CheckForUpdates();
    // Starts the download of the version text whose result event 2008 goes to the handler: the
    // stable version when CheckForUpdates is 1 or the check is forced, the beta one when it is
    // 2; null when no check is made, the server's address is no https one or the thread could
    // not start.
    static CDownloadResult* StartUpdateCheckThread(wxEvtHandler* pEventHandler, bool bForceCheck);
    // The result of a finished version download (its status and bytes) as the user learns it:
    // a newer version asks whether to open the web site; the most recent one says so only with
    // bShowNoNewVersion; a failed check is logged, and shown as such with bShowNoNewVersion
    // (never as "the most recent version").
    static eUpdateCheckResult CompareToskavelinVersion(int status, const wxMemoryBuffer& reply, wxWindow* pParent,
                                                       bool bShowNoNewVersion);
    bool IsCheckingForUpdates() const { return m_VersionCheckThread != nullptr; }
    eUpdateCheckResult GetLastUpdateResult() const { return m_LastUpdateResult; }

    // ---- Item commands (ControlWindowItems.cpp) ---------------------------------------------
    // Deletes the item, asking first (which occurrences, for a series opened on a day); a
    // read-only item or one of calendars that cannot write is kept, with a box saying so.
    void DeleteComponent(CalendarComponent* pComponent);
    // Deletes every remembered item the store holds that is not read-only, after one question.
    void DeleteAllEvents();
    void MoveToNextDay(CalendarComponent* pComponent) { MoveByDays(pComponent, 1); }
    void MoveToNextWeek(CalendarComponent* pComponent) { MoveByDays(pComponent, 7); }
    // A changed copy of the task with the status of command cmd (progress for the in-progress
    // ones), its alarm acknowledged when it is done or cancelled; the caller stages it. Null for
    // no task or a read-only one (whose warning shows).
    static icalcomponent* HandleTaskStatus(CalendarComponent* pTask, int cmd, int progress);
    // Runs an item command of the menus; false when the id is none of them.
    bool HandleItemCommand(int id);

    // ---- Script callbacks (ControlWindowScripts.cpp) --------------------------------------------
    // Appends an application event handler; several may be registered for one event.
    void SetLuaEventHandler(int callback, int event, const wxString& strData);
    // Calls the script handlers registered for the application event (1000 resume, 1001 source
    // status, 1002 settings refresh, 1003 exit, 1004 calendar switched), in registration order,
    // with the parameters as a table (nil when there are none) and each handler's data.
    void HandleLuaEvent(int event, const CStringMap& params = CStringMap());
    void ClearScriptHandlers();
    // Starts a repeating script timer of `time` milliseconds.
    void CreateScriptTimer(int time, int ref, const wxString& strData);
    void ClearScriptTimers();
    // Starts a download thread that ends in event 2007; a plain download has an empty element
    // id and skin.
    void CreateScriptDownloader(const wxString& strUrl, int ref, const wxString& strID, const wxString& strSkin,
                                const wxString& strData);
    // For the settings refresh: the running downloads' callbacks belong to the state that is
    // being closed, so when they finish they deliver nothing.
    void ForgetScriptDownloads();
    // Keeps a script's menu (owned from here on) and one record per key.
    void RegisterMenu(CContextMenu* pMenu, const wxArrayString& scriptKeys, int callback);
    // Deletes the script menus and their records (the settings refresh, before it closes the
    // state the callbacks live in).
    void ClearScriptMenus();
    std::vector<MenuData> GetScriptMenuKeys() const { return m_ScriptKeys; }
    // At shutdown and at the window's end: timers and handlers cleared, menus and their records
    // deleted, running downloads told to end without delivering anything.
    void EndScripts();

    // Drops that calendar's components first when bClear, asks every enabled calendar (or only
    // the named one) to read again, flushes and redraws.
    void ReloadComponents(const wxString& strCalendar, bool bClear);

    // ---- Power and display -------------------------------------------------------------------
    // This platform's toolkit sends no power events; these are the handlers a power source
    // would call.
    void PowerSuspending();
    void PowerSuspended();
    void PowerSuspendCancelled();
    void PowerResumed();
    void ResumePower();

    // ---- Settings writes -------------------------------------------------------------------
    // Whether the value under this key is a secret (a password, token, code, frob, key and the
    // like, in any case): the log shows such a value only as "<REMOVED FROM LOG>".
    static bool IsSecretSettingKey(const wxString& key);
    static wxString LoggedSettingValue(const wxString& key, const wxString& value);

    // ---- Test seams ------------------------------------------------------------------------------
    // Quick add's parser: a new VEVENT or VTODO from one line of text (null when the text makes
    // none) and the names of the calendars the text named. Unset: CQuickAdd::ParseString.
    static std::function<icalcomponent*(const wxString& text, wxArrayString& calendars)> c_ParseQuickAdd;
    wxTimer& GetTimer(int id);
    const CStringSet& GetReloadCalendars() const { return m_ReloadCalendars; }
    // How many custom events of the id the window has handled, and how many of all of them ran
    // on another thread than the GUI thread (always 0 unless something is badly wrong).
    int GetHandledCount(int id) const;
    int GetHandledOffGuiThread() const { return m_HandledOffGuiThread; }
    const wxDateTime& GetCurrentDate() const { return m_CurrentDate; }
    const std::vector<std::unique_ptr<TimerData>>& GetScriptTimers() const { return m_ScriptTimers; }
    size_t GetScriptDownloadCount() const { return m_Downloaders.size(); }
    size_t GetScriptHandlerCount() const { return m_LuaHandlerArray.size(); }
    size_t GetScriptMenuCount() const { return m_ScriptMenus.size(); }

private:
    // Custom events (handlers bound in the event table).
    void OnExecuteCommand(wxCommandEvent& event);
    void OnRefreshSettings(wxCommandEvent& event);
    void OnRedrawAll(wxCommandEvent& event);
    void OnShowMessage(wxCommandEvent& event);
    void OnInstallCommand(wxCommandEvent& event);
    void OnAddCommand(wxCommandEvent& event);
    void OnReloadComponents(wxCommandEvent& event);
    void OnWriteSetting(wxCommandEvent& event);
    void OnScriptDownloaded(wxCommandEvent& event);
    void OnScriptTimer(wxTimerEvent& event);
    void OnVersionDownloaded(wxCommandEvent& event);
    void OnUpdateStatus(wxCommandEvent& event);
    void OnEventWritten(wxCommandEvent& event);
    void OnProblem(wxCommandEvent& event);
    void OnProblemsOver(wxCommandEvent& event);
    // Window events.
    void OnDisplayChanged(wxDisplayChangedEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnActivate(wxActivateEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnResolutionCheck(wxTimerEvent& event);
    void OnCommand(wxCommandEvent& event);
    // Parts of the dispatcher (ControlWindowCommands.cpp).
    void HandleSingleCommand(wxCommandEvent& event);
    void ToggleCalendars(int id);
    void MoveScheduleDays(wxCommandEvent& event);
    void ChangeMonth(int id);
    void CallScriptMenu(const MenuData& record);
    // Shows, raises and focuses the single dialog of that window name; logged when there is
    // none (what makes it comes in a later version).
    static void RaiseDialog(const wxString& name, const char* what);
    // Opens the log file with the desktop's program for text files; nothing without one.
    static void OpenDebugLog();
    // The window in the slot of the skin's window list; null, logged, for none.
    static CWindowContainer* WindowAtPosition(int id, int position);
    // 500 to 549: one window's visibility flipped, or every window shown or hidden.
    void SetWindowsVisible(int id);
    void OpenWindowSettings(int id);
    // The OK of a window settings dialog opened here: its results are written and saved, and
    // the windows refresh at once.
    void OnUpdateSkinSettings(wxCommandEvent& event);
    // Whether the list window the last list menu named is still a window of the skin; logged
    // when it is not.
    bool MenuListWindowExists(int id) const;
    // The boolean list setting of the command flipped for the list window; false when the id
    // is no list switch.
    bool FlipListSetting(int id);
    // Hands the menu's choices to OnCommand.
    void ConnectMenu(wxMenu* pMenu);
    // Appends copies of a script menu's entries, submenus, checks and states included: an entry
    // of the toolkit belongs to one menu, and the script menus keep theirs for the next menu.
    static void CopyScriptEntries(const wxMenu* pFrom, wxMenu* pTo);
    // The end of a move: the write report of the new calendar arrived.
    void FinishMove(const wxString& calendar, const wxString& uid, bool success);

    // The store's item of the remembered menu id at the index; null when there is none.
    CalendarComponent* MenuComponent(size_t index) const;
    void MoveByDays(CalendarComponent* pComponent, int days);
    // The status command of the menus: the first remembered task, and its sub-tasks unless
    // the command sets a percentage; flushed and redrawn.
    void SetMenuTaskStatus(int cmd);
    // Dismisses the alarm of the one remembered item in the alarm window, storing it.
    void DismissMenuAlarm();

    // Counts and traces a custom event as it is handled.
    void TraceEvent(const wxCommandEvent& event);
    // The deferred save of the tick; true when the settings were written.
    bool SaveSettingsWhenSettled();
    // Moves the frame off screen and keeps it hidden.
    void KeepHidden();
    void DisplayChanged();

    wxTimer m_Timer;                   // 303, the tick, every 1000 ms
    wxTimer m_TimerRedraw;             // 304, one-shot delayed full redraw
    wxTimer m_TimerResume;             // 305, one-shot reload after a power resume
    wxTimer m_TimerTooltip;            // 306, one-shot tray tooltip
    wxTimer m_TimerReloadComponents;   // 308, one-shot debounced calendar reload
    wxTimer m_TimerResolutionCheck;    // 311, work-area check; never started
    wxTimer m_TimerStartupBackup;      // 312, one-shot latest start of the start's backup
    int m_StartupBackups = 0;          // AutomaticBackups of the start's backup still to begin
    wxTimer m_TimerAfterStart;                // 313, one-shot latest run of m_AfterStart
    std::function<void()> m_AfterStart;       // AfterStartDrawn's work, until it runs
    bool m_PassEnded = false;                 // a calendar's pass has ended since the start
    // Hands m_AfterStart to the event loop once a pass has ended (or at once with `now`).
    void RunAfterStart(bool now);
    CStringSet m_ReloadCalendars;      // calendars waiting for the debounced reload (2004)
    CCalendarProblems m_Problems;      // the calendars' troubles the user was told of (2022, 2023)
    CCustomTaskbar m_Taskbar;          // the timeline thumbnail
    std::unique_ptr<CGlobalHotkeys> m_GlobalHotkeys;   // made at the first registration
    wxDateTime m_LastTaskbarUpdate;    // unset after every full redraw
    wxArrayString m_MenuComponentIds;  // context of the menu being shown
    wxDateTime m_MenuDate;
    wxString m_MenuString;
    wxString m_MenuString2;
    wxString m_MenuTriggerWindow;
    eTodoListSorting m_MenuTodoSorting = TODOLIST_SORT_LAST;   // for a new task from the menu
    wxVariant m_MenuTodoVariant;
    wxDateTime m_CurrentDate;          // the day the tick last saw
    int m_ConfigSavePendingCount = 0;  // the settings' pending-save count at the previous tick
    bool m_FirstTime = true;           // until the tick has shown the Today window once
    int64_t m_LastFlushedAddTime = 0;  // the store's last-add time at the tick's last flush
    // Ticks until the free memory that a flush and the work after it (the redraw, the first
    // alarms and Today window) left goes back to the system; 0: nothing waits.
    int m_TicksBeforeGiveBack = 0;
    std::vector<CDialogComponent*> m_OpenEditorDialogs;   // open editors, not owned
    int m_ApiMenuItem = 0;
    wxRect m_WorkArea;                 // last work area seen by the work-area check
    std::map<int, int> m_HandledCounts;   // custom event id -> handled count
    // Script callbacks, until the next settings refresh.
    std::vector<LuaHandler> m_LuaHandlerArray;
    std::vector<std::unique_ptr<TimerData>> m_ScriptTimers;
    std::vector<CContextMenu*> m_ScriptMenus;   // owned
    std::vector<MenuData> m_ScriptKeys;         // record i: the entry with id 10000 + i
    // Running script downloads, until their event 2007 is handled. A forgotten one was started
    // in a state a refresh has closed: its result is dropped.
    struct ScriptDownload
    {
        CDownloadResult* download;
        bool forgotten;
    };
    std::vector<ScriptDownload> m_Downloaders;
    CDownloadResult* m_VersionCheckThread = nullptr;   // the start-up check while it runs
    eUpdateCheckResult m_LastUpdateResult = UPDATE_RESULT_FAILED;
    int m_HandledOffGuiThread = 0;
    // Copies and moves to another calendar waiting for that calendar's write report.
    struct PendingMove
    {
        wxString uid;
        wxString target;         // the new calendar
        wxArrayString sources;   // the calendars a move leaves once the new one stored it
        bool move = false;
    };
    std::vector<PendingMove> m_PendingMoves;

    wxDECLARE_EVENT_TABLE();
};

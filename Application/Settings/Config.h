#pragma once
// CConfig: the user's settings in memory, mirrored to the main settings file "furmxrccyz1.ini"
// through the toolkit's global configuration object (a wxFileConfig that the application
// installs with wxConfigBase::Set before it creates this object).
//
// Every setting is a public member named exactly as its key. CConfigSetting<T> members may be
// overridden per skin and window; CConfigValue<T> members have one value. Each is declared once,
// with its key, type and default, in the two lists below; Clear registers them in that order,
// and Load and Save walk the registries in it.
//
// Beside the settings the object keeps the lists read from the file's other groups (calendars,
// hotkeys, active skins, templates, manager columns, snooze choices, categories, custom task
// positions) and the pending-save counter. Everything runs on the GUI thread.

#include <memory>
#include <unordered_map>
#include <vector>

#include <wx/arrstr.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "Application/Core/StringTypes.h"
#include "Application/Settings/CalendarHandlerFactory.h"
#include "Application/Settings/ComponentTemplate.h"
#include "Application/Settings/ConfigSetting.h"
#include "Application/Settings/ConfigValue.h"

class CCalendarHandler;
class wxFileConfig;
struct CalendarHandlerSetting;

// The default of DefaultCategories.
#define TOSK_DEFAULT_CATEGORIES                                                                  \
    "Anniversary;Birthday;Business;Calls;Clients;Competition;Customer;Default;Exam;Favorites;"  \
    "Follow Up;Game;Gifts;Health;Holidays;Ideas;Important;Issues;Miscellaneous;Party;Personal;" \
    "Projects;Public Holiday;School;Sport;Status;Suppliers;Travel;Trip;Urgent;TV;Vacation;Work;" \
    "Medical"

// The per-window settings in registration order: X(type, key, default).
#define TOSK_WINDOW_SETTINGS(X)                          \
    X(int, WeekendDays, 65)                              \
    X(int, WeekNumberDelta, 0)                           \
    X(int, FirstWeekday, 1)                              \
    X(int, SnapDistance, 10)                             \
    X(int, CalendarWheelScroll, 0)                       \
    X(int, ListWheelScroll, 10)                          \
    X(bool, SnapCenter, false)                           \
    X(bool, ShowFullEventSummary, true)                  \
    X(bool, ShowFullTodoSummary, true)                   \
    X(int, SaveWindowPosition, 1)                        \
    X(bool, AddYears, true)                              \
    X(bool, SmartWindows, false)                         \
    X(bool, ClickThrough, false)                         \
    X(bool, LockWindows, false)                          \
    X(bool, GrowUpwards, false)                          \
    X(bool, ShowUrlIcons, true)                          \
    X(bool, ShowEmptyListText, true)                     \
    X(bool, HideFromTaskbar, false)                      \
    X(int, ThumbnailSize, 2)                             \
    X(int, CombineCalendarIcons, 0)                      \
    X(int, DoubleClickCalendarAction, 0)                 \
    X(bool, ShowTasksInCalendar, false)                  \
    X(bool, DisableTextFormatting, false)                \
    X(bool, ShowTooltips, true)                          \
    X(bool, TooltipShowDescription, true)                \
    X(bool, EventListShowStartTime, true)                \
    X(bool, EventListShowEndTime, true)                  \
    X(bool, EventListShowLocation, true)                 \
    X(bool, EventListShowCalendar, false)                \
    X(bool, EventListHideDismissed, false)               \
    X(bool, EventListHidePastEvents, false)              \
    X(bool, EventListAgeFromStartOfWeek, true)           \
    X(int, EventListGroupMultidayEvents, 2)              \
    X(int, EventListShowFutureEvents, 6)                 \
    X(int, EventListShowPastEvents, 0)                   \
    X(int, TodoListShowComingTasks, 0)                   \
    X(bool, TodoListShowDueTime, true)                   \
    X(bool, TodoListShowLocation, true)                  \
    X(bool, TodoListShowCalendar, false)                 \
    X(bool, TodoListShowTime, false)                     \
    X(wxString, EventListHeaderFormat, "")               \
    X(wxString, TodoListHeaderFormat, "")                \
    X(bool, AlarmShowStartTime, true)                    \
    X(bool, AlarmShowEndTime, true)                      \
    X(bool, AlarmShowLocation, true)                     \
    X(bool, AlarmShowCalendar, false)                    \
    X(bool, AlarmShowDueToEvent, true)                   \
    X(bool, AlarmSupportMozillaAlarms, true)             \
    X(int, TransparencyType, 2)                          \
    X(int, WindowPosition, 1)                            \
    X(int, TooltipFadeDuration, 250)                     \
    X(int, FadeDuration, 500)                            \
    X(int, FadeDelay, 0)                                 \
    X(int, TransparencyNormal, 255)                      \
    X(int, TransparencyMouseOver, 255)                   \
    X(bool, TransparencyApplyToAll, false)               \
    X(int, WindowScale, 100)                             \
    X(bool, UseWindowNames, true)                        \
    X(bool, HideOnAeroPeek, false)                       \
    X(bool, WindowVisible, true)                         \
    X(int, WindowPositionX, -1)                          \
    X(int, WindowPositionY, -1)                          \
    X(int, WindowSizeX, -1)                              \
    X(int, WindowSizeY, -1)                              \
    X(bool, WindowMaximized, false)                      \
    X(wxString, DefaultPath, "")                         \
    X(int, TodoListSorting, 0)                           \
    X(int, TodoListSorting2, 0)                          \
    X(bool, TodoListReversePrimarySorting, false)        \
    X(bool, TodoListReverseSecondarySorting, false)      \
    X(bool, TodoListEmptyAtTop, false)                   \
    X(bool, TodoListHideCompleted, false)                \
    X(bool, TodoListHideCanceled, false)                 \
    X(bool, TodoListHideComing, false)                   \
    X(bool, EventListReverseSorting, false)              \
    X(bool, EventListShowEmptyDays, false)               \
    X(bool, ScheduleShowDescriptions, true)              \
    X(bool, ScheduleShowStartTime, false)                \
    X(bool, ScheduleShowEndTime, false)                  \
    X(bool, ScheduleShowLocation, false)                 \
    X(bool, ScheduleShowCalendar, false)                 \
    X(bool, ScheduleMouseInteraction, true)              \
    X(int, ScheduleStartHour, 0)                         \
    X(int, ScheduleEndHour, 24)                          \
    X(wxString, IncludedCalendars, "")                   \
    X(wxString, ExcludedCalendars, "")                   \
    X(wxString, IncludedCategories, "")                  \
    X(wxString, ExcludedCategories, "")                  \
    X(bool, AddSkinRectangles, false)                    \
    X(int, ScrollGroupPosition, 0)                       \
    X(bool, DoNotShowDialogs, false)                     \
    X(wxString, TrayIconElement, "")                     \
    X(bool, ShowInAllDesktops, true)                     \
    X(int, FontScale, 100)                               \
    X(wxString, FontFace, "")

// The global settings in registration order: X(type, key, default). The default of
// UseCustomPasswordEncoding is the portable flag.
#define TOSK_GLOBAL_SETTINGS(X)                                 \
    X(int, FontRenderer, 0)                                     \
    X(bool, FirstRun, true)                                     \
    X(int, TimeSpanInEditor, 30)                                \
    X(int, MaxTooltipWidth, 400)                                \
    X(int, MaxAlarmWidth, 400)                                  \
    X(int, CopyTransparencySleepTime, 100)                      \
    X(int, HideFromAlarmAfterDays, 7)                           \
    X(int, ShowFullMenus, 0)                                    \
    X(bool, DisableShortcuts, false)                            \
    X(bool, ReadSkinCategories, true)                           \
    X(bool, ShowTrayIcon, true)                                 \
    X(bool, ShowDockIcon, true)                                 \
    X(bool, ShowTrayStatusIcons, true)                          \
    X(int, ShowTrayTip, 0)                                      \
    X(int, TrayContent, 0)                                      \
    X(bool, EventsInTray, true)                                 \
    X(int, TrayShowDurationSecs, 30)                            \
    X(int, TooltipTodoItems, -1)                                \
    X(int, TooltipEventItems, 0)                                \
    X(int, TooltipShowDelay, 1000)                              \
    X(bool, AdvancedSkin, false)                                \
    X(int, AlarmDefaultSnoozeTime, 60)                          \
    X(bool, KeepAlarmOnTop, true)                               \
    X(bool, DontShowAlarmOverFullscreenApp, false)              \
    X(wxString, DefaultEventTemplate, "")                       \
    X(wxString, DefaultTodoTemplate, "")                        \
    X(wxString, DefaultAlarmFile, "resources/alarm.wav")        \
    X(int, LoopAlarmTime, 0)                                    \
    X(int, DefaultAlarmTime, 15)                                \
    X(wxString, DefaultCategories, TOSK_DEFAULT_CATEGORIES)     \
    X(wxString, SnoozeTimes, "1;5;10;30;60;120;0r;1r;10r;60r")  \
    X(wxString, SelectedCategories, "")                         \
    X(wxString, SelectedCalendars, "")                          \
    X(wxString, PreviousLocations, "")                          \
    X(wxString, PreviousLocationsWithCount, "")                 \
    X(int, PreviousLocationCount, 10)                           \
    X(int, PreviousLocationMode, 0)                             \
    X(int, DefaultEventDuration, 0)                             \
    X(int, DefaultSizeX, 200)                                   \
    X(int, DefaultSizeY, 200)                                   \
    X(wxString, TooltipFormat, "")                              \
    X(wxString, TimeFormat, "")                                 \
    X(wxString, DateFormat, "")                                 \
    X(bool, UseTodayAndTomorrow, true)                          \
    X(wxString, SkinLanguage, "")                               \
    X(wxString, ProxyServer, "")                                \
    X(wxString, ProxyUser, "")                                  \
    X(wxString, ProxyPassword, "")                              \
    X(int, ProxyType, 0)                                        \
    X(bool, RetryIfProxyFails, false)                           \
    X(bool, KeepOnScreen, true)                                 \
    X(bool, BringFrontOnClick, false)                           \
    X(int, AutomaticBackups, 10)                                \
    X(bool, ShowDeleteConfirmations, true)                      \
    X(bool, CheckHiddenWindows, true)                           \
    X(int, CheckForUpdates, 0)                                  \
    X(bool, CreatePopupWindowsOnLinux, false)                   \
    X(bool, AllowWindowFadingOnLinux, true)                     \
    X(int, ResumeDelaySecs, 3)                                  \
    X(int, StartupDelaySecs, 5)                                 \
    X(int, BetaVersionCheck, 0)                                 \
    X(bool, GoogleTasksCheck, false)                            \
    X(bool, GoogleCalendarCheck, false)                         \
    X(bool, SimultaneousTransfer, false)                        \
    X(bool, KeepEditorOpenDuringUpdate, false)                  \
    X(int, VisualCategoryMode, 0)                               \
    X(bool, StoreEnglishCategories, false)                      \
    X(wxString, CustomCategoryIconPath, "")                     \
    X(int, AddYearsForCategories, 0)                            \
    X(wxString, AddYearsCategoryList, "Birthday;Anniversary")   \
    X(wxString, PreviousBackupPath, "")                         \
    X(bool, UseCustomPasswordEncoding, m_Portable)              \
    X(int, ManagerActiveFilter, 1014)                           \
    X(int, ManagerEventSortColumn, 1)                           \
    X(int, ManagerTodoSortColumn, 2)                            \
    X(bool, ManagerShowDescriptions, true)                      \
    X(int, ScaleQuality, 1)                                     \
    X(int, HTTPServerPort, 35423)                               \
    X(bool, UseRetinaResolution, false)                         \
    X(wxString, CustomizedEvent, "")                            \
    X(wxString, CustomizedTodo, "")                             \
    X(bool, ShowCustomizeTip, true)                             \
    X(int, MaxDownloadMegabytes, 64)                            \
    X(wxString, UpdateServer, "https://www.toskavelin.org")

enum eSavePosition
{
    SAVEPOSITION_DONTSAVE = 0,
    SAVEPOSITION_PRERESOLUTION = 1,   // kept per screen resolution
    SAVEPOSITION_SINGLEVALUE = 2,
};

enum eThumbnail
{
    THUMBNAIL_NONE = 0,
    THUMBNAIL_TINY = 1,
    THUMBNAIL_SMALL = 2,
    THUMBNAIL_MEDIUM = 3,
    THUMBNAIL_LARGE = 4,
};

enum eDoubleClickAction
{
    DOUBLE_CLICK_DEFAULT = 0,
    DOUBLE_CLICK_SHOW_MENU = 1,
    DOUBLE_CLICK_CREATE_EVENT = 2,
    DOUBLE_CLICK_NOTHING = 3,
};

enum eTransparency
{
    TRANSPARENCY_COPY = 0,
    TRANSPARENCY_REGION = 1,
    TRANSPARENCY_NATIVE = 2,
};

enum ePosition
{
    POSITION_ONTOP = 0,
    POSITION_NORMAL = 1,
    POSITION_ONBOTTOM = 2,
    POSITION_ONDESKTOP = 3,
};

enum eTodoListSorting
{
    TODOLIST_SORT_ALPHABETICALLY = 0,
    TODOLIST_SORT_BY_CATEGORY = 1,
    TODOLIST_SORT_BY_DUE_DATE = 2,
    TODOLIST_SORT_BY_START_DATE = 3,
    TODOLIST_SORT_BY_STATUS = 4,
    TODOLIST_SORT_BY_PRIORITY = 5,
    TODOLIST_SORT_BY_LOCATION = 6,
    TODOLIST_SORT_BY_CALENDAR = 7,
    TODOLIST_SORT_CUSTOM = 8,
    TODOLIST_SORT_LAST = 9,   // the count
};

enum eFontRenderingMode
{
    FONT_RENDERING_DEFAULT = 0,
    FONT_RENDERING_CAIRO = 1,
};

enum eFullMenus
{
    FULL_MENUS_DEFAULT = 0,   // only while Shift is held
    FULL_MENUS_ALWAYS = 1,
    FULL_MENUS_NEVER = 2,
};

enum eTrayTip
{
    TRAYTIP_ALWAYS = 0,
    TRAYTIP_EVENTS = 1,   // only on days with events
    TRAYTIP_NEVER = 2,
};

enum eTrayNumber
{
    TRAY_DAY_NUMBER = 0,
    TRAY_WEEK_NUMBER = 1,
};

enum ePreviousLocationMode
{
    PREVIOUS_LOCATION_MODE_LAST_USED = 0,
    PREVIOUS_LOCATION_MODE_MOST_USED = 1,
    PREVIOUS_LOCATION_MODE_ALPHABETHICAL = 2,
};

// The values of ProxyType are eProxyType, declared with the functions for calendar sources (API.h).

enum eUpdateCheck
{
    UPDATE_CHECK_OFF = 0,
    UPDATE_CHECK_NORMAL = 1,
    UPDATE_CHECK_BETA = 2,
};

enum eVisualCategory
{
    VISUAL_CATEGORY_UNCATEGORIZED_ONLY = 0,
    VISUAL_CATEGORY_ICON_FROM_EVENT = 1,
    VISUAL_CATEGORY_ALWAYS = 2,
};

enum eAddYearsToItems
{
    ADD_YEARS_COUNT = 0,
    ADD_YEARS_ORDINAL = 1,
};

enum eScaleQuality
{
    SCALE_QUALITY_LOW = 0,
    SCALE_QUALITY_HIGH = 1,
};

enum eGroupFormat
{
    GROUP_FORMAT_NONE = 0,
    GROUP_FORMAT_START_END = 1,
    GROUP_FORMAT_DURATION = 2,
};

// One calendar as the options dialog edits it and hands it to SaveCalendars. The record owns
// neither the handler nor the settings rows.
struct CalendarItem
{
    wxString name;
    bool enabled = true;
    bool readonly = false;
    bool suppressAlarms = false;
    wxString defaultAlarm;
    wxString visualCategory;
    CCalendarHandler* handler = nullptr;
    bool tempHandler = false;   // made by the options dialog for a new calendar; it deletes it
    int timeOffset = 0;         // minutes
    wxString timeZone;
    CalendarHandlerSetting** settings = nullptr;   // the handler's null-terminated rows
    // A calendar whose source type could not be loaded: no handler; the dialog neither edits
    // nor removes it, and SaveCalendars writes it back as it was read.
    bool inert = false;
    wxString plugin;   // the source type named in the file (inert calendars)
};

// A calendar of the file whose handler could not be made, with its place in the file's list.
struct UnloadedCalendar
{
    size_t position = 0;   // from 0, among all calendars of the file
    CalendarEntry entry;
};

// Which skin a window shows.
struct SkinConfig
{
    wxString skin;     // the skin's name
    wxString window;   // the window's name in that skin
};

// One snooze choice.
struct SnoozeTime
{
    int value = 0;           // minutes
    bool relative = false;   // counted back from the alarm's target
};

// One global hotkey.
struct HotkeyDefinition
{
    int keyCode = 0;
    int modifiers = 0;
    wxString function;   // the name of a skin script function
};

// One column of a manager list.
struct ManagerColumn
{
    wxString name;   // also its group name
    int size = 0;
    int type = 0;
    int pos = 0;
};

typedef std::vector<CConfigBase*> CConfigBaseArray;   // not owned
typedef std::vector<std::unique_ptr<SnoozeTime>> CSnoozeTimeArray;
typedef std::vector<std::unique_ptr<SkinConfig>> CSkinConfigArray;
typedef std::vector<std::unique_ptr<HotkeyDefinition>> CHotkeyArray;
typedef std::vector<std::unique_ptr<ManagerColumn>> CManagerColumnsArray;
typedef std::vector<std::unique_ptr<CalendarItem>> CCalendarArray;
typedef std::unordered_map<wxString, int> CIndexMap;
// Keyed by the template's name in lower case.
typedef std::unordered_map<wxString, std::unique_ptr<ComponentTemplate>> CTemplateMap;

// Turns a secret into its stored form or back, for a named service. The stored-password
// encoding installs its functions at start-up; until then secrets pass unchanged.
typedef wxString (*PasswordCodec)(const wxString& text, const wxString& service);

class CConfig
{
public:
    // The main settings file's name, in the settings folder.
    static constexpr const char* c_SettingsFileName = "furmxrccyz1.ini";

    explicit CConfig(bool bPortable);
    ~CConfig();
    CConfig(const CConfig&) = delete;
    CConfig& operator=(const CConfig&) = delete;

#define TOSK_DECLARE_WINDOW_SETTING(type, name, def) CConfigSetting<type> name;
#define TOSK_DECLARE_GLOBAL_SETTING(type, name, def) CConfigValue<type> name;
    TOSK_WINDOW_SETTINGS(TOSK_DECLARE_WINDOW_SETTING)
    TOSK_GLOBAL_SETTINGS(TOSK_DECLARE_GLOBAL_SETTING)
#undef TOSK_DECLARE_WINDOW_SETTING
#undef TOSK_DECLARE_GLOBAL_SETTING

    // Every setting back to its default, registries rebuilt, lists emptied. The custom task
    // positions and the pending-save counter stay.
    void Clear();

    const CConfigBaseArray& GetWindowConfigs() const { return m_WindowConfigs; }
    const CConfigBaseArray& GetGlobalConfigs() const { return m_GlobalConfigs; }

    // ---- The settings file --------------------------------------------------------------
    // Opens a settings file as the application installs it (the caller owns the object), a
    // CSettingsFile: deleting it or flushing it writes it back when it has changed.
    // A damaged file opens too: what can be read is kept, the rest stays as text in the file.
    static wxFileConfig* CreateFileConfig(const wxString& path);
    // Writes a file opened by CreateFileConfig through a temporary file renamed over the old
    // one (mode 0600), in UTF-8, with every "#" of an entry name as it is (a UID's "/" is
    // stored as "_#FS#_") except where it would begin a line and start a comment. False on
    // failure, with the reason logged.
    [[nodiscard]] static bool SaveFileConfig(wxFileConfig& config, const wxString& path);
    // Fills the object from the file. With dontCreateCalendars true no calendar handler is
    // made and only the calendar names are listed.
    void Load(bool dontCreateCalendars);
    // With bFlush and not quitting: writes every setting and flushes; otherwise only counts.
    void Save(bool bFlush);
    // Writes the file configuration to disk, retrying once; false when both tries failed
    // (logged as an error; the settings stay in memory and in the file configuration).
    bool Flush();
    // The one-second timer's save: call on every tick with the count remembered from the tick
    // before. Saves once the count is not 0 and has not changed for a tick; true when it saved.
    bool SaveWhenSettled(int& rememberedCount);
    // Every per-window setting reads its entry for (strGroup, strSubGroup) from the current
    // group; an empty strGroup reads the value for every window.
    void ReadAll(const wxString& strGroup, const wxString& strSubGroup);
    void EnableCalendar(const wxString& strEnabledCalendar, bool bEnable);
    void SaveCalendars(CCalendarArray& calendarArray);
    void SaveHotkeys(CHotkeyArray& hotkeyArray);
    void SaveActiveSkins(CSkinConfigArray& skinArray);
    // Empties the settings file and "windows.ini" and sets FirstRun; the settings in memory
    // keep their values until they are reloaded.
    void ResetAllSettings();
    void SetIsQuitting() { m_bIsQuitting = true; }
    bool IsQuitting() const { return m_bIsQuitting; }
    int GetSavePendingCount() const { return m_SavePending; }

    wxArrayString& GetCalendars() { return m_Calendars; }
    // The calendars of the file that Load could not make a handler for, in file order.
    const std::vector<UnloadedCalendar>& GetUnloadedCalendars() const { return m_Unloaded; }
    CHotkeyArray& GetHotkeys() { return m_Hotkeys; }
    CSkinConfigArray& GetActiveSkins() { return m_ActiveSkins; }
    CSnoozeTimeArray& GetSnoozeValues() { return m_SnoozeValues; }
    CManagerColumnsArray& GetManagerColumns(bool bTodo)
    {
        return bTodo ? m_ManagerTodoColumns : m_ManagerEventColumns;
    }
    wxArrayString& GetSkinLanguages() { return m_SkinLanguages; }
    bool IsPortable() const { return m_Portable; }

    // ---- Stored lists and settings under fixed names ------------------------------------
    CTemplateMap& GetTemplates(bool bTodo) { return bTodo ? m_TodoTemplates : m_EventTemplates; }
    // The templates' names as typed, sorted by character code.
    wxArrayString GetTemplateArray(bool bTodo) const;
    // Takes the template, replaces one of the same name (in any case) and writes it.
    void AddTemplate(std::unique_ptr<ComponentTemplate> pTemplate, bool bTodo);
    void DeleteTemplate(wxString strName, bool bTodo);
    // A new template read from the current group.
    std::unique_ptr<ComponentTemplate> ReadTemplate();
    void WriteTemplate(const ComponentTemplate* pTemplate, bool bTodo);
    void WriteManagerColumns();
    wxString ReadVariable(const wxString& strSkin, const wxString& strID,
                          const wxString& strVariable);
    void WriteVariable(const wxString& strSkin, const wxString& strID,
                       const wxString& strVariable, const wxString& strValue);
    // The stored index times 2^24, or -1 when the task has none.
    long long GetCustomTodoPosition(wxString strGUID) const;
    CIndexMap& GetCustomTodoPositions() { return m_TodoPositions; }
    void SetDialogPosition(const wxString& strSkin, const wxString& strID, const wxPoint& pos);
    wxPoint GetDialogPosition(const wxString& strSkin, const wxString& strID) const;
    void SetDialogSize(const wxString& strSkin, const wxString& strID, const wxSize& size);
    wxSize GetDialogSize(const wxString& strSkin, const wxString& strID) const;
    void SetDefaultPaths();
    void SetDefaultPath(const wxString& strID, const wxString& strPath);
    wxString GetDefaultPath(const wxString& strID) const;
    void AddCategory(const wxString& category) { m_Categories.insert(category); }
    CStringSet& GetCategories() { return m_Categories; }
    void SetTodoListSorting(const wxString& strSkin, const wxString& strID,
                            eTodoListSorting sorting, bool bPrimary);
    int GetTodoListSorting(const wxString& strSkin, const wxString& strID, bool bPrimary) const;
    void SetRefreshStep(int iStep);
    int GetRefreshStep() const;
    int GetLanguage() const;
    void SetLanguage(int language);

    // ---- Wiring to the neighbouring subsystems ------------------------------------------
    // The component store's side of loading and saving calendars (not owned; may be null).
    void SetCalendarHandlerFactory(CCalendarHandlerFactory* factory) { m_Factory = factory; }
    // The settings folder, which holds "furmxrccyz1.ini" and "windows.ini".
    void SetSettingsFolder(const wxString& folder) { m_SettingsFolder = folder; }
    // The stored-password encoding; null restores passing secrets unchanged.
    static void SetPasswordCodec(PasswordCodec encode, PasswordCodec decode);
    // ProxyPassword holds only the stored form: these turn the clear password into it and back.
    void StoreProxyPassword(const wxString& clearPassword);
    wxString RestoreProxyPassword() const;

private:
    void LoadCalendars(bool dontCreateCalendars);
    void LoadTemplates();
    void LoadManagerColumns();

    CConfigBaseArray m_WindowConfigs;   // the per-window settings, in registration order
    CConfigBaseArray m_GlobalConfigs;   // the global settings, in registration order
    int m_SavePending = 0;              // save requests since the last real save
    CSnoozeTimeArray m_SnoozeValues;
    wxArrayString m_Calendars;   // calendar names in file order
    std::vector<UnloadedCalendar> m_Unloaded;
    CStringSet m_Categories;
    CSkinConfigArray m_ActiveSkins;
    CHotkeyArray m_Hotkeys;
    wxArrayString m_SkinLanguages;   // filled by the advanced settings grid
    CIndexMap m_TodoPositions;       // task UID to manual order index
    CTemplateMap m_TodoTemplates;
    CTemplateMap m_EventTemplates;
    CManagerColumnsArray m_ManagerTodoColumns;
    CManagerColumnsArray m_ManagerEventColumns;
    bool m_Portable = false;
    bool m_bIsQuitting = false;
    CCalendarHandlerFactory* m_Factory = nullptr;   // not owned
    wxString m_SettingsFolder;

    static PasswordCodec c_EncodePassword;
    static PasswordCodec c_DecodePassword;
};

/*
 * Turns a table of setting descriptions into editable rows for one settings object and writes the
 * edited values back. Build walks the table in order, finds each setting by name, collects its
 * choices, and records the current value and a readable default taken from a second settings
 * object. Validate judges a single value against its row, and Apply runs it on each changed value
 * before storing. Build also rewrites the skin language list inside the settings object, and Apply
 * turns a chosen index back into a name through that list, so Build has to run first on the same
 * object. Rows keep pointers to the settings they edit, so those settings must still exist when
 * Apply is called.
 */
#include "Application/Settings/AdvancedSettings.h"

#include <climits>
#include <set>

#include <wx/intl.h>
#include <wx/tokenzr.h>

#include "Application/Core/Log.h"
#include "Application/Settings/Config.h"

namespace
{
// A row of the table below. Choices are "label=value|label=value"; a few rows get theirs from
// the settings object or the support bits instead (see ChoiceSource).
enum eChoiceSource
{
    // The choices come from the row's own choices text; when that is null the row simply gets
    // none, as for numbers and yes/no rows.
    CHOICES_LISTED,
    CHOICES_TIME_FORMATS,
    CHOICES_DATE_FORMATS,
    CHOICES_HEADER_FORMATS,
    // The list that Build has just written into the settings object, with "Default" at index 0.
    CHOICES_SKIN_LANGUAGES,
    CHOICES_TODO_TEMPLATES,
    CHOICES_EVENT_TEMPLATES,
    // Just the modes whose support bit is passed to Build, so the values may have gaps.
    CHOICES_TRANSPARENCY,
};

// The rows are filled by position, so the order of the fields matters: a new field belongs at the
// end, with a default. A row that needs a support bit has to spell out every field before it.
struct RowDef
{
    eAdvancedKind kind;
    const char* label;
    // Must equal the setting's GetName() exactly, as it is looked up at run time and not by the
    // compiler.
    const char* key;   // the setting; the heading's null
    // The label is cut off at the last "=", so a label may hold a "=" itself but no "|".
    const char* choices = nullptr;
    eChoiceSource source = CHOICES_LISTED;
    // Validate applies the range to number rows alone; both ends are allowed.
    int minimum = 0;          // number rows: the range they take
    int maximum = 1000000;
    int support = 0;          // the support bit the row needs; 0 for none
};

// The macros turn the bare key into a string, so a misspelled key still compiles and shows up only
// as an error in the log when Build runs. They are undefined after the table because names like
// BOOL and INT are too common to leave defined.
#define HEADING(label) {ADVANCED_CATEGORY, label, nullptr}
#define BOOL(label, key) {ADVANCED_BOOL, label, #key}
#define INT(label, key, lo, hi) {ADVANCED_INT, label, #key, nullptr, CHOICES_LISTED, lo, hi}
#define ENUM(label, key, choices) {ADVANCED_ENUM, label, #key, choices}
#define SOURCED(kind, label, key, source) {kind, label, #key, nullptr, source}

// The order here is the order of the rows on screen, and a heading covers the rows up to the next
// one. The number after each "=" is what gets stored, so renumbering a choice changes the meaning
// of settings already saved. In the flags rows each number has to be a bit of its own, since the
// values are combined.
const RowDef c_Rows[] = {
    HEADING("General"),
    SOURCED(ADVANCED_EDIT_ENUM, "Time format", TimeFormat, CHOICES_TIME_FORMATS),
    SOURCED(ADVANCED_EDIT_ENUM, "Date format", DateFormat, CHOICES_DATE_FORMATS),
    BOOL("Use 'Today' and 'Tomorrow'", UseTodayAndTomorrow),
    {ADVANCED_FLAGS, "Weekend days", "WeekendDays",
     "Sunday=1|Monday=2|Tuesday=4|Wednesday=8|Thursday=16|Friday=32|Saturday=64|Every second Saturday=128"},
    INT("Week number delta", WeekNumberDelta, -53, 53),
    {ADVANCED_TEXT_LIST, "Default categories", "DefaultCategories"},
    BOOL("Show categories from the skin", ReadSkinCategories),
    BOOL("Show tray icon", ShowTrayIcon),
    BOOL("Show tray status icons", ShowTrayStatusIcons),
    ENUM("Number in tray", TrayContent, "Day number=0|Week number=1"),
    ENUM("Show full menus", ShowFullMenus, "Default=0|Always=1|Never=2"),
    BOOL("Disable keyboard shortcuts", DisableShortcuts),
    INT("List wheel scroll", ListWheelScroll, 0, 1000),
    SOURCED(ADVANCED_ENUM, "Skin language", SkinLanguage, CHOICES_SKIN_LANGUAGES),
    INT("Number of stored backups", AutomaticBackups, 0, 1000),
    BOOL("Show delete confirmations", ShowDeleteConfirmations),
    BOOL("Disable text formatting", DisableTextFormatting),
    BOOL("Show empty list text", ShowEmptyListText),
    ENUM("Check for updates", CheckForUpdates, "Off=0|Normal=1|Beta=2"),
    BOOL("Show url icons", ShowUrlIcons),
    BOOL("Simultaneous transfers", SimultaneousTransfer),
    ENUM("Visual category overwrite", VisualCategoryMode, "Only uncategorized=0|Icon from events=1|Always=2"),
    BOOL("Store English category names", StoreEnglishCategories),
    {ADVANCED_FOLDER, "Custom category icon path", "CustomCategoryIconPath"},
    ENUM("Type of year to add for categories", AddYearsForCategories, "Count=0|Ordinal=1"),
    BOOL("Use custom password encrypting", UseCustomPasswordEncoding),

    HEADING("Editor"),
    BOOL("Keep editor open until writing succeeds", KeepEditorOpenDuringUpdate),
    INT("Time span in the editor", TimeSpanInEditor, 1, 60),
    INT("Number of previous locations", PreviousLocationCount, 0, 1000),
    ENUM("Previous location list order", PreviousLocationMode, "Last used=0|Frequency=1|Alphabethical=2"),
    INT("Default event duration", DefaultEventDuration, 0, 525600),
    {ADVANCED_CUSTOMIZE, "Customize event editor fields", "CustomizedEvent"},
    {ADVANCED_CUSTOMIZE, "Customize task editor fields", "CustomizedTodo"},

    HEADING("Windows"),
    BOOL("Use window names", UseWindowNames),
    SOURCED(ADVANCED_ENUM, "Transparency type", TransparencyType, CHOICES_TRANSPARENCY),
    INT("Copy transparency sleep time", CopyTransparencySleepTime, 0, 60000),
    INT("Fade delay (ms)", FadeDelay, 0, 60000),
    {ADVANCED_INT, "Fade duration (ms)", "FadeDuration", nullptr, CHOICES_LISTED, 0, 60000, CAdvancedSettings::c_SupportFading},
    BOOL("Allow window fading", AllowWindowFadingOnLinux),
    BOOL("Keep on screen", KeepOnScreen),
    BOOL("Bring all windows on top when clicked", BringFrontOnClick),
    {ADVANCED_BOOL, "Show in all desktops", "ShowInAllDesktops", nullptr, CHOICES_LISTED, 0, 0, CAdvancedSettings::c_SupportAllDesktops},
    INT("Snap distance", SnapDistance, 0, 1000),
    BOOL("Snap center", SnapCenter),
    ENUM("Save window position", SaveWindowPosition, "Don't save=0|Per resolution=1|Single value=2"),
    {ADVANCED_TEXT, "Font face", "FontFace"},
    ENUM("Font Renderer", FontRenderer, "Default=0|Cairo=1"),
    ENUM("Scaling quality", ScaleQuality, "Low=0|High=1"),
    ENUM("Created thumbnail size for attachments", ThumbnailSize, "None=0|Tiny=1|Small=2|Medium=3|Large=4"),

    HEADING("Network"),
    INT("Reload delay after resume (s)", ResumeDelaySecs, 0, 3600),
    INT("Network access delay after startup (s)", StartupDelaySecs, 0, 3600),
    {ADVANCED_TEXT, "Proxy server", "ProxyServer"},
    {ADVANCED_TEXT, "Proxy user", "ProxyUser"},
    {ADVANCED_PASSWORD, "Proxy password", "ProxyPassword"},
    ENUM("Proxy type", ProxyType, "HTTP=0|SOCKS4=1|SOCKS5=2"),
    BOOL("Try direct connection if proxy fails", RetryIfProxyFails),

    HEADING("Calendar"),
    ENUM("Combine icons in the calendar", CombineCalendarIcons,
         "Show all icons=0|Show one icon per type=1|Show only one icon=2|Show no icons=3"),
    INT("Calendar wheel scroll", CalendarWheelScroll, 0, 1000),
    BOOL("Show tasks in calendar", ShowTasksInCalendar),
    ENUM("Double click action", DoubleClickCalendarAction,
         "Default=0|Always show menu=1|Always create new event=2|Do nothing=3"),

    HEADING("Tooltip"),
    BOOL("Show tooltips", ShowTooltips),
    ENUM("Show tooltip in tray", ShowTrayTip, "Always=0|Only on days with events=1|Never=2"),
    INT("Max tooltip window width", MaxTooltipWidth, 0, 10000),
    BOOL("Show description in tooltip", TooltipShowDescription),
    {ADVANCED_FLAGS, "Task fields in tooltip", "TooltipTodoItems",
     "Start=1|Due=2|Priority=4|Status=8|Category=16|Recurrence=32|Next alarm=64"},
    {ADVANCED_FLAGS, "Event fields in tooltip", "TooltipEventItems", "Category=1|Recurrence=2|Next alarm=4"},
    INT("Traytip show duration (s)", TrayShowDurationSecs, 0, 3600),
    {ADVANCED_INT, "Tooltip fade duration (ms)", "TooltipFadeDuration", nullptr, CHOICES_LISTED, 0, 60000, CAdvancedSettings::c_SupportFading},
    INT("Tooltip show delay (ms)", TooltipShowDelay, 0, 60000),
    {ADVANCED_TEXT, "Tooltip format", "TooltipFormat"},

    HEADING("Task List"),
    BOOL("Show full task summary", ShowFullTodoSummary),
    BOOL("Show task due time", TodoListShowDueTime),
    BOOL("Show task location", TodoListShowLocation),
    BOOL("Show task calendar", TodoListShowCalendar),
    INT("Number of days the list shows (0 = show all)", TodoListShowComingTasks, 0, 36500),
    BOOL("Show task time when arranged by start or due date", TodoListShowTime),
    SOURCED(ADVANCED_EDIT_ENUM, "Task list header format", TodoListHeaderFormat, CHOICES_HEADER_FORMATS),
    SOURCED(ADVANCED_ENUM, "Default task template", DefaultTodoTemplate, CHOICES_TODO_TEMPLATES),

    HEADING("Event List"),
    BOOL("Show full event summary", ShowFullEventSummary),
    BOOL("Show event start time", EventListShowStartTime),
    BOOL("Show event end time", EventListShowEndTime),
    BOOL("Show event location", EventListShowLocation),
    BOOL("Show event calendar", EventListShowCalendar),
    BOOL("Hide dismissed events", EventListHideDismissed),
    BOOL("Hide past events", EventListHidePastEvents),
    INT("Number of future days the list shows", EventListShowFutureEvents, 0, 36500),
    INT("Number of past days the list shows", EventListShowPastEvents, 0, 36500),
    BOOL("Age from start of the week", EventListAgeFromStartOfWeek),
    SOURCED(ADVANCED_EDIT_ENUM, "Event list header format", EventListHeaderFormat, CHOICES_HEADER_FORMATS),
    SOURCED(ADVANCED_ENUM, "Default event template", DefaultEventTemplate, CHOICES_EVENT_TEMPLATES),
    ENUM("Group multiday events", EventListGroupMultidayEvents,
         "No grouping=0|Start and end dates=1|Start date and duration=2"),

    HEADING("Schedule"),
    BOOL("Show schedule descriptions", ScheduleShowDescriptions),
    BOOL("Show schedule start time", ScheduleShowStartTime),
    BOOL("Show schedule end time", ScheduleShowEndTime),
    BOOL("Show schedule location", ScheduleShowLocation),
    BOOL("Show schedule calendar", ScheduleShowCalendar),
    BOOL("Create, move and resize events with mouse", ScheduleMouseInteraction),
    INT("First shown hour", ScheduleStartHour, 0, 23),
    INT("Last shown hour", ScheduleEndHour, 1, 24),

    HEADING("Alarm"),
    BOOL("Show alarm start time", AlarmShowStartTime),
    BOOL("Show alarm end time", AlarmShowEndTime),
    BOOL("Show alarm location", AlarmShowLocation),
    BOOL("Show alarm calendar", AlarmShowCalendar),
    BOOL("Show due to the event", AlarmShowDueToEvent),
    BOOL("Support Mozilla alarms", AlarmSupportMozillaAlarms),
    BOOL("Keep alarm always on top", KeepAlarmOnTop),
    INT("Default snooze time (secs)", AlarmDefaultSnoozeTime, 1, 86400),
    INT("Max alarm window width", MaxAlarmWidth, 0, 10000),
    INT("Hide from alarm after days", HideFromAlarmAfterDays, 0, 36500),
    INT("Default alarm time (mins)", DefaultAlarmTime, 0, 525600),
    {ADVANCED_FILE, "Default alarm file", "DefaultAlarmFile"},
    {ADVANCED_TEXT_LIST, "Snooze times (mins)", "SnoozeTimes"},
};

#undef HEADING
#undef BOOL
#undef INT
#undef ENUM
#undef SOURCED

// The format choices: the format and its example; time formats first, then the date formats
// (the first five are those of "Date format", all ten those of the header formats).
struct FormatChoice
{
    // A "#" after the percent sign drops the leading zero, as "%#H:%M" gives 7:42. Each format has
    // to end in %Y, %M, %p or %d, because TrimFormatString finds the end of the format by these.
    const char* format;
    const char* example;
};
// Appended after "Default", so "%H:%M" becomes choice 1 and "%#I:%M %p" choice 4.
const FormatChoice c_TimeFormats[] = {
    {"%H:%M", "15:42"}, {"%#H:%M", "7:42"}, {"%I:%M %p", "01:42 pm"}, {"%#I:%M %p", "3:42 pm"}};
// The order counts: "Date format" offers the first five alone, so a format with a weekday must
// stay behind them.
const FormatChoice c_DateFormats[] = {
    {"%d.%#m.%Y", "21.4.2012"},          {"%d.%m.%Y", "21.04.2012"},         {"%Y-%m-%d", "2012-04-21"},
    {"%#m/%d/%Y", "4/21/2012"},          {"%m/%d/%Y", "04/21/2012"},         {"%A %d.%#m.%Y", "Monday 21.4.2012"},
    {"%A %d.%m.%Y", "Monday 21.04.2012"}, {"%A %Y-%m-%d", "Monday 2012-04-21"}, {"%A %#m/%d/%Y", "Monday 4/21/2012"},
    {"%A %m/%d/%Y", "Monday 04/21/2012"}};

// Makes the label that TrimFormatString later cuts back to the bare format. The " (" right after
// the format is what it searches for, so a translation has to keep it.
wxString FormatChoiceText(const FormatChoice& choice)
{
    // The format goes in as an argument, so its own percent signs are not read as placeholders.
    return wxGetTranslation(wxString::Format("%s (e.g. \"%s\")", choice.format, choice.example));
}

// Looks among the per-window settings first, so a name found in both lists counts as per-window.
// When nothing matches it returns null and leaves perWindow as the caller set it.
CConfigBase* FindSetting(CConfig& config, const wxString& key, bool& perWindow)
{
    for (CConfigBase* setting : config.GetWindowConfigs())
        if (setting->GetName() == key)
        {
            perWindow = true;
            return setting;
        }
    for (CConfigBase* setting : config.GetGlobalConfigs())
        if (setting->GetName() == key)
        {
            perWindow = false;
            return setting;
        }
    return nullptr;
}

// The value of a global setting, or the value for every window of a per-window one.
template <typename T> T GetValue(CConfigBase* setting)
{
    // The two empty names address the value shared by all windows instead of the one of a single
    // window.
    if (auto* window = dynamic_cast<CConfigSetting<T>*>(setting))
        return window->Get(wxString(), wxString());
    if (auto* global = dynamic_cast<CConfigValue<T>*>(setting))
        return global->GetValue();
    // Reached when the setting is null or holds another type than T. The kind in the table
    // therefore has to fit the setting's type: an int setting listed as yes/no would always show
    // as false.
    return T();
}

// The counterpart of GetValue with the same type rule: when T does not fit the setting, nothing is
// stored and nothing is reported.
template <typename T> void SetValue(CConfigBase* setting, const T& value)
{
    if (auto* window = dynamic_cast<CConfigSetting<T>*>(setting))
        window->Set(wxString(), wxString(), value);   // overrides stay as they are
    else if (auto* global = dynamic_cast<CConfigValue<T>*>(setting))
        *global = value;
}

// Empty pieces are dropped, so "5;;10;" gives the two entries 5 and 10.
wxArrayString SplitNonEmpty(const wxString& text)
{
    wxArrayString pieces;
    for (const wxString& piece : wxStringTokenize(text, ";", wxTOKEN_STRTOK))
        pieces.Add(piece);
    return pieces;
}

// The reverse of SplitNonEmpty. It escapes nothing, so an entry holding a ";" would come back as
// two; Validate refuses such entries beforehand.
wxString Join(const wxArrayString& values)
{
    wxString text;
    for (const wxString& value : values)
    {
        if (!text.empty())
            text += ";";
        text += value;
    }
    return text;
}

// Keeps the two arrays parallel: entry i of the labels belongs to entry i of the values. Callers
// that pass choiceValues.size() as the value number the choices 0, 1, 2 and so on, as the size is
// read before the entry is added.
void AddChoice(AdvancedSettingRow& row, const wxString& label, int value)
{
    row.choiceLabels.Add(label);
    row.choiceValues.push_back(value);
}

void FillChoices(AdvancedSettingRow& row, const RowDef& def, CConfig& config, const wxArrayString& languages,
                 int support)
{
    switch (def.source)
    {
    case CHOICES_LISTED:
        if (def.choices)
        {
            // "Off=0|Normal=1|Beta=2" becomes the labels Off, Normal and Beta with the values 0, 1
            // and 2. Only the label is translated.
            for (const wxString& pair : wxStringTokenize(def.choices, "|", wxTOKEN_STRTOK))
            {
                long value = 0;
                pair.AfterLast('=').ToLong(&value);
                AddChoice(row, wxGetTranslation(pair.BeforeLast('=')), static_cast<int>(value));
            }
        }
        break;
    case CHOICES_TIME_FORMATS:
    case CHOICES_DATE_FORMATS:
    case CHOICES_HEADER_FORMATS:
    {
        // Stands for an empty setting: ShownValue shows an empty format as this word, and
        // TrimFormatString turns the word back into an empty text.
        AddChoice(row, _("Default"), 0);
        if (def.source == CHOICES_TIME_FORMATS)
            for (const FormatChoice& choice : c_TimeFormats)
                AddChoice(row, FormatChoiceText(choice), static_cast<int>(row.choiceValues.size()));
        else
        {
            const size_t count = def.source == CHOICES_DATE_FORMATS ? 5 : WXSIZEOF(c_DateFormats);
            for (size_t i = 0; i < count; ++i)
                AddChoice(row, FormatChoiceText(c_DateFormats[i]), static_cast<int>(row.choiceValues.size()));
        }
        break;
    }
    case CHOICES_SKIN_LANGUAGES:
        // "Default" is already the first entry of the list, so unlike the other generated lists
        // nothing is put in front here.
        for (const wxString& language : languages)
            AddChoice(row, language, static_cast<int>(row.choiceValues.size()));
        break;
    case CHOICES_TODO_TEMPLATES:
    case CHOICES_EVENT_TEMPLATES:
        // Takes index 0, which moves the template names up by one: the first template is choice 1.
        // Apply subtracts that one again.
        AddChoice(row, _("<None>"), 0);
        for (const wxString& name : config.GetTemplateArray(def.source == CHOICES_TODO_TEMPLATES))
            AddChoice(row, name, static_cast<int>(row.choiceValues.size()));
        break;
    case CHOICES_TRANSPARENCY:
        // The support bits only decide what is offered; the value of a choice is the TRANSPARENCY
        // constant that gets stored, not its position in the list.
        if (support & CAdvancedSettings::c_SupportCopyAlpha)
            AddChoice(row, _("Copy"), TRANSPARENCY_COPY);
        if (support & CAdvancedSettings::c_SupportRegionAlpha)
            AddChoice(row, _("Region"), TRANSPARENCY_REGION);
        if (support & CAdvancedSettings::c_SupportNativeAlpha)
            AddChoice(row, _("Native"), TRANSPARENCY_NATIVE);
        break;
    }
}

// The value a row shows for a setting value (as the file stores it for the default).
AdvancedValue ShownValue(const AdvancedSettingRow& row, const RowDef& def, CConfig& config, CConfigBase* setting)
{
    // Only the member that belongs to the row's kind is filled; the others keep their initial
    // values, so that Apply can compare whole values.
    AdvancedValue value;
    switch (row.kind)
    {
    case ADVANCED_BOOL:
        value.b = GetValue<bool>(setting);
        break;
    case ADVANCED_INT:
    case ADVANCED_FLAGS:
        value.i = GetValue<int>(setting);
        break;
    case ADVANCED_ENUM:
        // These three sources store a name, while the row works with an index. Validate and Apply
        // recognize the same rows by their keys, so another setting stored by name has to be added
        // in all three places.
        if (def.source == CHOICES_SKIN_LANGUAGES || def.source == CHOICES_TODO_TEMPLATES ||
            def.source == CHOICES_EVENT_TEMPLATES)
        {
            // Stored as a name: shown as its index, the first entry when it is not offered.
            const wxString stored = GetValue<wxString>(setting);
            // The search is case-sensitive. With the labels Default, English and German, a stored
            // "German" gives 2, and a language that is no longer installed gives 0. Its name stays
            // stored as long as the user does not change the row.
            const int at = stored.empty() ? wxNOT_FOUND : row.choiceLabels.Index(stored, true);
            value.i = at == wxNOT_FOUND || at == 0 ? 0 : at;
        }
        else
            value.i = GetValue<int>(setting);
        break;
    case ADVANCED_EDIT_ENUM:
        value.text = GetValue<wxString>(setting);
        if (value.text.empty())
            value.text = _("Default");
        break;
    case ADVANCED_PASSWORD:
        // Asked from the settings object and not read from the setting, just as Apply stores it
        // through StoreProxyPassword.
        value.text = config.RestoreProxyPassword();
        break;
    case ADVANCED_TEXT_LIST:
        // Category names are shown translated; Apply maps them back through categoryTranslations.
        // Other lists are shown as stored.
        for (const wxString& piece : SplitNonEmpty(GetValue<wxString>(setting)))
            value.list.Add(row.key == "DefaultCategories" ? wxGetTranslation(piece) : piece);
        break;
    default:
        value.text = GetValue<wxString>(setting);
        break;
    }
    return value;
}

// The word that Describe prints after the key. Kinds without a case of their own, such as plain
// text, count as text.
wxString TypeText(eAdvancedKind kind)
{
    switch (kind)
    {
    case ADVANCED_BOOL: return _("yes/no");
    case ADVANCED_INT: return _("number");
    case ADVANCED_ENUM: return _("choice");
    case ADVANCED_EDIT_ENUM: return _("format");
    case ADVANCED_FLAGS: return _("set of choices");
    case ADVANCED_PASSWORD: return _("password");
    case ADVANCED_FILE: return _("file");
    case ADVANCED_FOLDER: return _("folder");
    case ADVANCED_TEXT_LIST: return _("list");
    case ADVANCED_CUSTOMIZE: return _("field layout");
    default: return _("text");
    }
}

// The default as the row shows it: a choice's label, the ticked labels, yes or no, the number.
wxString DefaultText(const AdvancedSettingRow& row, const AdvancedValue& value)
{
    switch (row.kind)
    {
    case ADVANCED_BOOL:
        return value.b ? _("yes") : _("no");
    case ADVANCED_INT:
        return wxString::Format("%i", value.i);
    case ADVANCED_ENUM:
        // Compares values and not positions, because the transparency modes need not start at 0. A
        // value without a matching choice is shown as its number.
        for (size_t i = 0; i < row.choiceValues.size(); ++i)
            if (row.choiceValues[i] == value.i)
                return row.choiceLabels[i];
        return wxString::Format("%i", value.i);
    case ADVANCED_FLAGS:
    {
        // For "Weekend days" a value of 65 is 1 + 64 and gives "Sunday,Saturday".
        wxArrayString ticked;
        for (size_t i = 0; i < row.choiceValues.size(); ++i)
            if (value.i & row.choiceValues[i])
                ticked.Add(row.choiceLabels[i]);
        // The 0 as the last argument turns off the escaping in wxJoin, so a separator inside a
        // label gets no backslash.
        return ticked.empty() ? _("none") : wxJoin(ticked, ',', 0);
    }
    // Says only whether there is something, so neither a password nor the raw field layout ends up
    // in the description.
    case ADVANCED_PASSWORD:
    case ADVANCED_CUSTOMIZE:
        return value.text.empty() ? _("empty") : _("set");
    case ADVANCED_TEXT_LIST:
        return value.list.empty() ? _("empty") : wxJoin(value.list, ';', 0);
    default:
        return value.text.empty() ? _("empty") : value.text;
    }
}

// Accepts whole minutes from 0 to 525600 with an optional "r" at the end: "15" and "15r" pass, "r"
// alone does not. The caller strips the blanks around the entry first.
bool ValidSnoozeTime(const wxString& entry)
{
    wxString number = entry;
    if (number.EndsWith("r"))
        number.RemoveLast();
    long minutes = 0;
    // ToLong alone would also take a sign, so the digits are checked as well and "+5" is refused.
    return !number.empty() && number.ToLong(&minutes) && minutes >= 0 && minutes <= 525600 &&
           number.find_first_not_of("0123456789") == wxString::npos;
}
}   // namespace

CAdvancedRowArray CAdvancedSettings::Build(CConfig& config, const wxArrayString& skinLanguages, int supportFlags)
{
    // The skin languages: "Default", then each language once, sorted by character code.
    wxArrayString& languages = config.GetSkinLanguages();
    // This is a reference into the settings object, so the list of an earlier Build has to go
    // first or the languages would pile up.
    languages.Clear();
    // The set both sorts and removes repeats: German, English, German ends as English and German.
    std::set<wxString> unique(skinLanguages.begin(), skinLanguages.end());
    for (const wxString& language : unique)
        languages.Add(language);
    // Inserted after the sorted names so that it gets index 0 whatever the languages are called.
    // Apply relies on that and stores no name for 0.
    languages.Insert(_("Default"), 0);

    // A settings object of its own, only for the defaults.
    CConfig defaults(config.IsPortable());

    CAdvancedRowArray rows;
    for (const RowDef& def : c_Rows)
    {
        // A row the platform cannot honour is left out altogether, so its setting keeps its stored
        // value.
        if (def.support && !(supportFlags & def.support))
            continue;
        AdvancedSettingRow row;
        row.kind = def.kind;
        row.label = wxGetTranslation(def.label);
        row.name = row.label;
        // Headings have a null key, so they must be finished before the key is used below. They
        // still take a place in the rows.
        if (def.kind == ADVANCED_CATEGORY)
        {
            rows.push_back(row);
            continue;
        }
        row.key = def.key;
        row.setting = FindSetting(config, row.key, row.perWindow);
        bool defaultPerWindow = false;
        // The same key in the untouched settings object gives the default. Whether it is
        // per-window is already known from the first search, so that answer is dropped.
        CConfigBase* defaultSetting = FindSetting(defaults, row.key, defaultPerWindow);
        if (!row.setting || !defaultSetting)
        {
            // A wrong key costs only its own row; the rest of the table is still built.
            CLog::ErrorArgs("CAdvancedSettings: no setting is called %s", row.key);
            continue;
        }
        // These two rows get a fixed name that is not translated, while the label stays the
        // translated text.
        if (row.key == "CustomizedEvent")
            row.name = "CustomizeEvent";
        else if (row.key == "CustomizedTodo")
            row.name = "CustomizeTodo";
        row.minimum = def.minimum;
        row.maximum = def.maximum;
        // Has to come before ShownValue and DefaultText, which look the value up among the
        // choices.
        FillChoices(row, def, config, languages, supportFlags);
        // A mode the platform offers alone is no choice.
        if (def.source == CHOICES_TRANSPARENCY && row.choiceValues.size() == 1)
            continue;
        row.value = ShownValue(row, def, config, row.setting);
        row.typeText = TypeText(row.kind);
        // The default password is not asked for; the row states "empty" directly. Other kinds go
        // through the same two functions as the current value, so both read alike.
        if (row.kind == ADVANCED_PASSWORD)
            row.defaultText = _("empty");
        else
            row.defaultText = DefaultText(row, ShownValue(row, def, defaults, defaultSetting));
        rows.push_back(row);
    }
    return rows;
}

// Sets the reason only when it returns false. It changes no setting, so it can be called on a
// value that is still being edited.
bool CAdvancedSettings::Validate(const AdvancedSettingRow& row, const AdvancedValue& value, wxString& reason)
{
    switch (row.kind)
    {
    case ADVANCED_INT:
        if (value.i < row.minimum || value.i > row.maximum)
        {
            reason = wxString::Format(_("%s: %i is not between %i and %i."), row.label, value.i, row.minimum,
                                      row.maximum);
            return false;
        }
        return true;
    case ADVANCED_ENUM:
        // Here the value is a position in the list, so it is enough that it lies within it: with
        // three labels 0 to 2 are valid.
        if (row.key == "SkinLanguage" || row.key == "DefaultTodoTemplate" || row.key == "DefaultEventTemplate")
        {
            if (value.i < 0 || value.i >= static_cast<int>(row.choiceLabels.size()))
            {
                reason = wxString::Format(_("%s: the choice %i does not exist."), row.label, value.i);
                return false;
            }
            return true;
        }
        // The other choice rows store the number itself, and the numbers may have gaps, so each
        // one is compared.
        for (int choice : row.choiceValues)
            if (choice == value.i)
                return true;
        reason = wxString::Format(_("%s: the choice %i does not exist."), row.label, value.i);
        return false;
    case ADVANCED_FLAGS:
    {
        // Collects the known bits. The event tooltip fields 1, 2 and 4 give 7, so 5 passes, while
        // 8 is refused for holding an unknown bit.
        int all = 0;
        for (int choice : row.choiceValues)
            all |= choice;
        if (value.i & ~all)
        {
            reason = wxString::Format(_("%s: %i holds choices that do not exist."), row.label, value.i);
            return false;
        }
        return true;
    }
    case ADVANCED_TEXT_LIST:
        if (row.key == "SnoozeTimes")
            for (const wxString& entry : value.list)
                if (!ValidSnoozeTime(entry.Strip(wxString::both)))
                {
                    reason = wxString::Format(_("%s: \"%s\" is not a number of minutes (an \"r\" after it counts "
                                                "back from the alarm)."),
                                              row.label, entry);
                    return false;
                }
        // The list is stored as one text joined with ";", so an entry containing one would be read
        // back as two.
        for (const wxString& entry : value.list)
            if (entry.Contains(";"))
            {
                reason = wxString::Format(_("%s: \"%s\" must not hold a \";\"."), row.label, entry);
                return false;
            }
        return true;
    default:
        return true;
    }
}

// Stores the values that differ from what Build read and returns the reasons for those it refused.
// One refused value does not stop the others, so a call may store only part of the changes.
wxArrayString CAdvancedSettings::Apply(CConfig& config, const CAdvancedRowArray& rows,
                                       const std::vector<AdvancedValue>& values,
                                       const CStringMap& categoryTranslations)
{
    wxArrayString refused;
    // Values and rows are matched by position, headings included, so the caller must pass the
    // values in the order Build returned the rows. Surplus entries on either side are ignored.
    const size_t count = std::min(rows.size(), values.size());
    for (size_t index = 0; index < count; ++index)
    {
        const AdvancedSettingRow& row = rows[index];
        const AdvancedValue& value = values[index];
        // The comparison comes before Validate, so a stored number outside the range is neither
        // refused nor changed until the user edits that row.
        if (row.kind == ADVANCED_CATEGORY || !row.setting || value == row.value)
            continue;   // what the user left alone stays exactly as stored
        wxString reason;
        if (!Validate(row, value, reason))
        {
            refused.Add(reason);
            CLog::WarningArgs("The setting %s keeps its value: %s", row.key, reason);
            continue;
        }
        switch (row.kind)
        {
        case ADVANCED_BOOL:
            SetValue<bool>(row.setting, value.b);
            break;
        case ADVANCED_INT:
        case ADVANCED_FLAGS:
            SetValue<int>(row.setting, value.i);
            break;
        case ADVANCED_ENUM:
            if (row.key == "SkinLanguage" || row.key == "DefaultTodoTemplate" || row.key == "DefaultEventTemplate")
            {
                // Stays empty for choice 0 and for an index past the end of the list, which stores
                // "no name" for the setting.
                wxString name;
                if (row.key == "SkinLanguage")
                {
                    const wxArrayString& languages = config.GetSkinLanguages();
                    // "Default" is part of this list, so the index fits without a shift, and the
                    // last valid one is size - 1.
                    if (value.i >= 1 && value.i < static_cast<int>(languages.size()))
                        name = languages[value.i];
                }
                else
                {
                    // The names as they are now: a template may have gone meanwhile.
                    const wxArrayString names = config.GetTemplateArray(row.key == "DefaultTodoTemplate");
                    // "<None>" is not part of this list, so everything is shifted by one: with
                    // three templates the choices 1 to 3 name entries 0 to 2.
                    if (value.i >= 1 && value.i <= static_cast<int>(names.size()))
                        name = names[value.i - 1];
                }
                SetValue<wxString>(row.setting, name);
            }
            else
                SetValue<int>(row.setting, value.i);
            break;
        case ADVANCED_EDIT_ENUM:
            // The value may be a picked label with its example or a format typed by hand; trimming
            // brings both to the bare format.
            SetValue<wxString>(row.setting, TrimFormatString(value.text));
            break;
        case ADVANCED_PASSWORD:
            config.StoreProxyPassword(value.text);
            break;
        case ADVANCED_TEXT_LIST:
        {
            wxArrayString entries;
            for (const wxString& entry : value.list)
            {
                const wxString trimmed = entry.Strip(wxString::both);
                // The map leads from the shown category name to the stored one. A name it does not
                // know, such as a category the user made up, is stored as typed.
                auto stored = categoryTranslations.find(trimmed);
                if (row.key == "DefaultCategories" && stored != categoryTranslations.end())
                    entries.Add(stored->second);
                else
                    entries.Add(trimmed);
            }
            SetValue<wxString>(row.setting, Join(entries));
            break;
        }
        // Text, file, folder and field layout values are stored exactly as given, without
        // trimming.
        default:
            SetValue<wxString>(row.setting, value.text);
            break;
        }
    }
    return refused;
}

// Turns the text of a format row into what is stored: "%H:%M (e.g. "15:42")" becomes "%H:%M", and
// "Default" becomes an empty text.
wxString CAdvancedSettings::TrimFormatString(wxString strFormat)
{
    // Both the translated and the English word are removed, so the default entry is recognized in
    // any interface language.
    strFormat.Replace(_("Default"), wxString());
    strFormat.Replace("Default", wxString());
    // A new format that ends in another specifier needs its pattern here, or its example would be
    // stored along with it.
    for (const char* pattern : {"%Y (", "%M (", "%p (", "%d ("})
    {
        const int at = strFormat.Find(pattern);
        if (at != wxNOT_FOUND)
        {
            // Keeps the two characters of the specifier. In "%I:%M %p (e.g. ..." the pattern "%p
            // (" is found at 6, so 8 characters remain; "%M (" does not match there because "%p"
            // follows the minutes.
            strFormat.Truncate(static_cast<size_t>(at) + 2);
            break;
        }
    }
    strFormat.Trim(true);
    return strFormat;
}

// Builds the explanation of a row from what Build stored in it, without touching the settings. For
// ListWheelScroll it reads like "ListWheelScroll: number, default N, from 0 to 1000"; a heading
// has none.
wxString CAdvancedSettings::Describe(const AdvancedSettingRow& row)
{
    if (row.kind == ADVANCED_CATEGORY)
        return wxString();
    wxString text = wxString::Format(_("%s: %s, default %s"), row.key, row.typeText, row.defaultText);
    if (row.kind == ADVANCED_INT)
        text += wxString::Format(_(", from %i to %i"), row.minimum, row.maximum);
    if (row.perWindow)
        text += _("; a skin window may have its own value");
    return text;
}

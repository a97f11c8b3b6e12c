#include "Application/Settings/Config.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <wx/config.h>
#include <wx/debug.h>
#include <wx/file.h>
#include <wx/fileconf.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/sstream.h>
#include <wx/stdpaths.h>
#include <wx/stopwatch.h>
#include <wx/tokenzr.h>
#include <wx/utils.h>

#include "Application/Core/Log.h"
#include "Application/Core/SafeFile.h"
#include "Application/Settings/SettingsFile.h"

PasswordCodec CConfig::c_EncodePassword = nullptr;
PasswordCodec CConfig::c_DecodePassword = nullptr;

namespace
{
// A list read from the file ("Count" entries) never grows beyond this; a damaged count must not
// make the program allocate or loop without end.
const int c_MaxListCount = 10000;

// Before a real save these keys held milliseconds; the new keys hold seconds.
const char* const c_OldTrayShowDuration = "TrayShowDuration";
const char* const c_OldResumeDelay = "ResumeDelay";
const char* const c_OldStartupDelay = "StartupDelay";

// The number a text begins with (after white space, with an optional sign); 0 when it does not
// begin with one or the number is beyond int.
int LeadingInt(const wxString& text)
{
    const std::string bytes = text.utf8_string();
    const char* begin = bytes.c_str();
    char* end = nullptr;
    errno = 0;
    const long long number = std::strtoll(begin, &end, 10);
    if (end == begin || errno == ERANGE || number < INT_MIN || number > INT_MAX)
        return 0;
    return static_cast<int>(number);
}

// The pieces between the separators, empty pieces left out, nothing trimmed.
wxArrayString SplitNonEmpty(const wxString& text, const wxString& separator)
{
    wxArrayString pieces;
    wxStringTokenizer tokens(text, separator, wxTOKEN_STRTOK);
    while (tokens.HasMoreTokens())
        pieces.Add(tokens.GetNextToken());
    return pieces;
}

wxArrayString SubGroups(wxConfigBase* config)
{
    wxArrayString names;
    wxString name;
    long index = 0;
    for (bool more = config->GetFirstGroup(name, index); more;
         more = config->GetNextGroup(name, index))
        names.Add(name);
    return names;
}

wxArrayString Entries(wxConfigBase* config)
{
    wxArrayString names;
    wxString name;
    long index = 0;
    for (bool more = config->GetFirstEntry(name, index); more;
         more = config->GetNextEntry(name, index))
        names.Add(name);
    return names;
}

// "Count" of the current group, within 0 and the list limit.
int ReadCount(wxConfigBase* config)
{
    int count = 0;
    CConfigBase::ReadValue(config, "Count", count, 0);
    if (count > c_MaxListCount)
    {
        CLog::WarningArgs("The settings group \"%s\" claims %i entries; reading the first %i",
                          config->GetPath(), count, c_MaxListCount);
        count = c_MaxListCount;
    }
    return count < 0 ? 0 : count;
}

// Reads an older key that held milliseconds into its setting in seconds; without it the
// setting's own key is read.
void ReadOldMillis(wxConfigBase* config, const wxString& oldKey, CConfigValue<int>& setting)
{
    int millis = 0;
    if (config->HasEntry(oldKey) && CConfigBase::ReadValue(config, oldKey, millis, 0))
    {
        setting = millis / 1000;
        return;
    }
    setting.Read();
}

const char* TemplateKind(bool bTodo)
{
    return bTodo ? "Todo" : "Event";
}

// Switches the configuration's environment-variable expansion and puts it back afterwards.
class CExpansion
{
public:
    CExpansion(wxConfigBase* config, bool expand)
        : m_Config(config), m_Old(config->IsExpandingEnvVars())
    {
        m_Config->SetExpandEnvVars(expand);
    }
    ~CExpansion() { m_Config->SetExpandEnvVars(m_Old); }
    CExpansion(const CExpansion&) = delete;
    CExpansion& operator=(const CExpansion&) = delete;

private:
    wxConfigBase* m_Config;
    bool m_Old;
};

// Creates the file empty, or cuts an existing one to nothing, through a temporary file.
bool WriteEmptyFile(const wxString& path)
{
    wxString error;
    return CSafeFile::Replace(path, std::string(), error);
}
}   // namespace

CConfig::CConfig(bool bPortable) : m_Portable(bPortable)
{
    m_bIsQuitting = false;
    Clear();
    m_SavePending = 0;
}

CConfig::~CConfig()
{
    Clear();
}

void CConfig::Clear()
{
    m_WindowConfigs.clear();
    m_GlobalConfigs.clear();
#define TOSK_REGISTER_WINDOW_SETTING(type, name, def) \
    name.Init(#name, def);                            \
    m_WindowConfigs.push_back(&name);
#define TOSK_REGISTER_GLOBAL_SETTING(type, name, def) \
    name.Init(#name, def);                            \
    m_GlobalConfigs.push_back(&name);
    TOSK_WINDOW_SETTINGS(TOSK_REGISTER_WINDOW_SETTING)
    TOSK_GLOBAL_SETTINGS(TOSK_REGISTER_GLOBAL_SETTING)
#undef TOSK_REGISTER_WINDOW_SETTING
#undef TOSK_REGISTER_GLOBAL_SETTING

    m_SkinLanguages.Clear();
    m_Calendars.Clear();
    m_Unloaded.clear();
    m_Categories.clear();
    m_ActiveSkins.clear();
    m_Hotkeys.clear();
    m_SnoozeValues.clear();
    m_TodoTemplates.clear();
    m_EventTemplates.clear();
    m_ManagerTodoColumns.clear();
    m_ManagerEventColumns.clear();
}

// ---- The settings file ----------------------------------------------------------------------

wxFileConfig* CConfig::CreateFileConfig(const wxString& path)
{
    return CSettingsFile::Open(path);
}

bool CConfig::SaveFileConfig(wxFileConfig& config, const wxString& path)
{
    return CSettingsFile::Save(config, path);
}

void CConfig::ReadAll(const wxString& strGroup, const wxString& strSubGroup)
{
    for (CConfigBase* setting : m_WindowConfigs)
        setting->Read(strGroup, strSubGroup);
    // Format texts hold "%" and may hold "$": they are taken as stored.
    CExpansion expansion(wxConfigBase::Get(), false);
    EventListHeaderFormat.Read(strGroup, strSubGroup);
    TodoListHeaderFormat.Read(strGroup, strSubGroup);
}

void CConfig::Load(bool dontCreateCalendars)
{
    wxConfigBase* config = wxConfigBase::Get();
    Clear();

    if (config->HasGroup("/DefaultSettings"))
    {
        config->SetPath("/DefaultSettings");
        ReadAll(wxString(), wxString());
    }

    if (config->HasGroup("/OverriddenSettings"))
    {
        config->SetPath("/OverriddenSettings");
        for (const wxString& skin : SubGroups(config))
        {
            config->SetPath(skin);
            for (const wxString& id : SubGroups(config))
            {
                config->SetPath(id);
                ReadAll(CConfigBase::NameOfGroup(skin), CConfigBase::NameOfGroup(id));
                config->SetPath("..");
            }
            config->SetPath("..");
        }
    }

    if (config->HasGroup("/GlobalSettings"))
    {
        config->SetPath("/GlobalSettings");
        for (CConfigBase* setting : m_GlobalConfigs)
            setting->Read();
        ReadOldMillis(config, c_OldTrayShowDuration, TrayShowDurationSecs);
        ReadOldMillis(config, c_OldResumeDelay, ResumeDelaySecs);
        ReadOldMillis(config, c_OldStartupDelay, StartupDelaySecs);
        CExpansion expansion(config, false);
        DateFormat.Read();
        TimeFormat.Read();
        TooltipFormat.Read();
        // A stored password is read exactly as written: "$" in it is no variable.
        ProxyPassword.Read();
    }
    config->SetPath("/");

    LoadCalendars(dontCreateCalendars);

    if (config->HasGroup("/Hotkeys"))
    {
        config->SetPath("/Hotkeys");
        const int count = ReadCount(config);
        for (int i = 1; i <= count; ++i)
        {
            auto hotkey = std::make_unique<HotkeyDefinition>();
            config->SetPath(wxString::Format("Hotkey%i", i));
            CConfigBase::ReadValue(config, "KeyCode", hotkey->keyCode, 0);
            CConfigBase::ReadValue(config, "Modifier", hotkey->modifiers, 0);
            CConfigBase::ReadValue(config, "Function", hotkey->function, wxString());
            config->SetPath("..");
            m_Hotkeys.push_back(std::move(hotkey));
        }
        config->SetPath("/");
    }

    if (config->HasGroup("/ActiveSkins"))
    {
        config->SetPath("/ActiveSkins");
        const int count = ReadCount(config);
        for (int i = 1; i <= count; ++i)
        {
            auto skin = std::make_unique<SkinConfig>();
            config->SetPath(wxString::Format("Window%i", i));
            CConfigBase::ReadValue(config, "Skin", skin->skin, wxString());
            CConfigBase::ReadValue(config, "Name", skin->window, wxString());
            config->SetPath("..");
            m_ActiveSkins.push_back(std::move(skin));
        }
        config->SetPath("/");
    }

    if (config->HasGroup("/CustomTodoPositions"))
    {
        config->SetPath("/CustomTodoPositions");
        for (const wxString& key : Entries(config))
        {
            wxString value;
            config->Read(key, &value);
            m_TodoPositions[CConfigBase::NameOfGroup(key)] = LeadingInt(value);
        }
        config->SetPath("/");
    }

    for (const wxString& category : SplitNonEmpty(DefaultCategories.GetValue(), ";"))
        AddCategory(category);

    for (wxString piece : SplitNonEmpty(SnoozeTimes.GetValue(), ";"))
    {
        auto snooze = std::make_unique<SnoozeTime>();
        if (piece.EndsWith("r"))
        {
            snooze->relative = true;
            piece.RemoveLast();
        }
        snooze->value = LeadingInt(piece);
        m_SnoozeValues.push_back(std::move(snooze));
    }

    LoadTemplates();
    LoadManagerColumns();
    config->SetPath("/");
    m_SavePending = 0;
}

void CConfig::LoadCalendars(bool dontCreateCalendars)
{
    wxConfigBase* config = wxConfigBase::Get();
    if (!config->HasGroup("/Calendars"))
        return;
    config->SetPath("/Calendars");
    const int count = ReadCount(config);
    bool loggedNoFactory = false;
    for (int i = 1; i <= count; ++i)
    {
        CalendarEntry entry;
        const wxString group = wxString::Format("Calendar%i", i);
        if (config->HasGroup(group))
        {
            config->SetPath(group);
            CConfigBase::ReadValue(config, "Name", entry.name, wxString());
            CConfigBase::ReadValue(config, "Plugin", entry.plugin, wxString());
            CConfigBase::ReadValue(config, "Enabled", entry.enabled, true);
            CConfigBase::ReadValue(config, "ReadOnly", entry.readonly, false);
            CConfigBase::ReadValue(config, "SuppressAlarms", entry.suppressAlarms, false);
            CConfigBase::ReadValue(config, "DefaultAlarm", entry.defaultAlarm, wxString());
            CConfigBase::ReadValue(config, "VisualCategory", entry.visualCategory, wxString());
            CConfigBase::ReadValue(config, "TimeOffset", entry.timeOffset, 0);
            CConfigBase::ReadValue(config, "TimeZone", entry.timeZone, wxString());
        }
        // Handlers read their own groups relative to the root.
        config->SetPath("/");
        if (dontCreateCalendars)
        {
            m_Calendars.Add(entry.name);
        }
        else if (!m_Factory)
        {
            if (!loggedNoFactory)
                CLog::Debug("CConfig::Load: calendar handlers are not built yet");
            loggedNoFactory = true;
            m_Calendars.Add(entry.name);
        }
        else if (m_Factory->CreateHandler(entry))
        {
            m_Calendars.Add(entry.name);
        }
        else
        {
            CLog::WarningArgs("Unable to create handler for \"%s\"", entry.name);
            m_Unloaded.push_back(UnloadedCalendar{static_cast<size_t>(i - 1), entry});
        }
        config->SetPath("/Calendars");
    }
    config->SetPath("/");
}

void CConfig::LoadTemplates()
{
    wxConfigBase* config = wxConfigBase::Get();
    for (bool bTodo : {false, true})
    {
        const wxString path = wxString("/Templates/") + TemplateKind(bTodo);
        if (!config->HasGroup(path))
            continue;
        config->SetPath(path);
        CTemplateMap& templates = GetTemplates(bTodo);
        for (const wxString& group : SubGroups(config))
        {
            config->SetPath(group);
            templates[CConfigBase::NameOfGroup(group).Lower()] = ReadTemplate();
            config->SetPath("..");
        }
    }
    config->SetPath("/");
}

void CConfig::LoadManagerColumns()
{
    wxConfigBase* config = wxConfigBase::Get();
    for (bool bTodo : {false, true})
    {
        const wxString path = wxString("/ManagerColumns/") + TemplateKind(bTodo);
        if (!config->HasGroup(path))
            continue;
        config->SetPath(path);
        CManagerColumnsArray& columns = GetManagerColumns(bTodo);
        for (const wxString& group : SubGroups(config))
        {
            auto column = std::make_unique<ManagerColumn>();
            column->name = CConfigBase::NameOfGroup(group);
            config->SetPath(group);
            CConfigBase::ReadValue(config, "Size", column->size, 0);
            CConfigBase::ReadValue(config, "Type", column->type, 0);
            CConfigBase::ReadValue(config, "Pos", column->pos, 0);
            config->SetPath("..");
            // Ordered by "Pos"; equal places keep the file's order.
            auto place = columns.begin();
            while (place != columns.end() && (*place)->pos <= column->pos)
                ++place;
            columns.insert(place, std::move(column));
        }
    }
    config->SetPath("/");
}

void CConfig::Save(bool bFlush)
{
    if (!bFlush || m_bIsQuitting)
    {
        ++m_SavePending;
        return;
    }
    wxConfigBase* config = wxConfigBase::Get();
    config->SetPath("/");
    for (CConfigBase* setting : m_WindowConfigs)
        setting->Write();
    FirstRun = false;
    config->SetPath("/GlobalSettings");
    for (CConfigBase* setting : m_GlobalConfigs)
        setting->Write();
    config->DeleteEntry(c_OldTrayShowDuration, false);
    config->DeleteEntry(c_OldResumeDelay, false);
    config->DeleteEntry(c_OldStartupDelay, false);
    config->SetPath("/");
    (void)Flush();   // a failure is logged; the settings stay in memory for the next save
    m_SavePending = 0;
}

bool CConfig::Flush()
{
    wxConfigBase* config = wxConfigBase::Get();
    wxStopWatch watch;
    bool flushed = config->Flush();
    if (!flushed)
    {
        CLog::Debug("Flushing failed. Waiting a while and trying again.");
        wxMilliSleep(500);
        flushed = config->Flush();
        if (!flushed)
        {
            CLog::Error("Flushing failed again.");
            return false;
        }
    }
    CLog::DebugArgs("Flushed the config to disk (time: %i)", static_cast<int>(watch.Time()));
    return true;
}

bool CConfig::SaveWhenSettled(int& rememberedCount)
{
    const int count = m_SavePending;
    if (count != 0 && count == rememberedCount)
    {
        Save(true);
        rememberedCount = 0;
        return true;
    }
    rememberedCount = count;
    return false;
}

void CConfig::EnableCalendar(const wxString& strEnabledCalendar, bool bEnable)
{
    wxConfigBase* config = wxConfigBase::Get();
    for (int i = 1; i <= c_MaxListCount; ++i)
    {
        const wxString group = wxString::Format("/Calendars/Calendar%i", i);
        if (!config->HasGroup(group))
            break;
        config->SetPath(group);
        wxString name;
        CConfigBase::ReadValue(config, "Name", name, wxString());
        if (name == strEnabledCalendar)
            CConfigBase::WriteValue(config, "Enabled", bEnable);
        if (name.empty() || name == strEnabledCalendar)
            break;
    }
    config->SetPath("/");
}

void CConfig::SaveCalendars(CCalendarArray& calendarArray)
{
    wxConfigBase* config = wxConfigBase::Get();

    // The source types already stored, for items whose handler cannot name its own.
    std::unordered_map<wxString, wxString> storedTypes;
    if (config->HasGroup("/Calendars"))
    {
        config->SetPath("/Calendars");
        const int count = ReadCount(config);
        for (int i = 1; i <= count; ++i)
        {
            const wxString group = wxString::Format("Calendar%i", i);
            if (!config->HasGroup(group))
                continue;
            config->SetPath(group);
            wxString name, plugin;
            CConfigBase::ReadValue(config, "Name", name, wxString());
            CConfigBase::ReadValue(config, "Plugin", plugin, wxString());
            storedTypes[name.Lower()] = plugin;
            config->SetPath("..");
        }
        config->SetPath("/");
    }

    // A removed calendar loses its own settings, whatever its source type was.
    if (m_Factory)
    {
        const wxArrayString types = m_Factory->GetSourceTypeNames();
        for (const wxString& name : m_Calendars)
        {
            // An empty name would address the whole group of a source type.
            if (name.empty())
                continue;
            bool kept = false;
            for (const auto& item : calendarArray)
                kept = kept || item->name.IsSameAs(name, false);
            if (kept)
                continue;
            // The handlers keep a "/" of the name inside one group (written escaped).
            for (const wxString& type : types)
                config->DeleteGroup("/" + type + "/" + CConfigBase::GroupName(name));
        }
    }
    else
    {
        CLog::Debug("CConfig::SaveCalendars: the table of source types is not built yet");
    }

    config->DeleteGroup("/Calendars");
    config->SetPath("/Calendars");
    CConfigBase::WriteValue(config, "Count", static_cast<int>(calendarArray.size()));
    int i = 0;
    for (const auto& item : calendarArray)
    {
        wxString plugin;
        if (m_Factory && item->handler)
            plugin = m_Factory->GetSourceType(item->handler);
        else if (!item->plugin.empty())
            plugin = item->plugin;
        else
            plugin = storedTypes[item->name.Lower()];
        config->SetPath(wxString::Format("/Calendars/Calendar%i", ++i));
        CConfigBase::WriteValue(config, "Name", item->name);
        CConfigBase::WriteValue(config, "Plugin", plugin);
        CConfigBase::WriteValue(config, "Enabled", item->enabled);
        CConfigBase::WriteValue(config, "ReadOnly", item->readonly);
        CConfigBase::WriteValue(config, "SuppressAlarms", item->suppressAlarms);
        CConfigBase::WriteValue(config, "DefaultAlarm", item->defaultAlarm);
        CConfigBase::WriteValue(config, "VisualCategory", item->visualCategory);
        CConfigBase::WriteValue(config, "TimeOffset", item->timeOffset);
        CConfigBase::WriteValue(config, "TimeZone", item->timeZone);
    }
    config->SetPath("/");
}

void CConfig::SaveHotkeys(CHotkeyArray& hotkeyArray)
{
    wxConfigBase* config = wxConfigBase::Get();
    config->DeleteGroup("/Hotkeys");
    config->SetPath("/Hotkeys");
    CConfigBase::WriteValue(config, "Count", static_cast<int>(hotkeyArray.size()));
    int i = 0;
    for (const auto& hotkey : hotkeyArray)
    {
        config->SetPath(wxString::Format("/Hotkeys/Hotkey%i", ++i));
        CConfigBase::WriteValue(config, "KeyCode", hotkey->keyCode);
        CConfigBase::WriteValue(config, "Modifier", hotkey->modifiers);
        CConfigBase::WriteValue(config, "Function", hotkey->function);
    }
    config->SetPath("/");
}

void CConfig::SaveActiveSkins(CSkinConfigArray& skinArray)
{
    // Copied first: the list in memory is emptied below.
    std::vector<SkinConfig> skins;
    for (const auto& skin : skinArray)
        skins.push_back(*skin);

    wxConfigBase* config = wxConfigBase::Get();
    config->DeleteGroup("/ActiveSkins");
    m_ActiveSkins.clear();
    config->SetPath("/ActiveSkins");
    CConfigBase::WriteValue(config, "Count", static_cast<int>(skins.size()));
    int i = 0;
    for (const SkinConfig& skin : skins)
    {
        config->SetPath(wxString::Format("/ActiveSkins/Window%i", ++i));
        CConfigBase::WriteValue(config, "Skin", skin.skin);
        CConfigBase::WriteValue(config, "Name", skin.window);
        m_ActiveSkins.push_back(std::make_unique<SkinConfig>(skin));
    }
    config->SetPath("/");
    (void)Flush();
}

void CConfig::ResetAllSettings()
{
    wxConfigBase* config = wxConfigBase::Get();
    // The file configuration also removes its file.
    if (!config->DeleteAll())
        CLog::Error("Unable to delete the settings");
    config->SetPath("/");
    if (m_SettingsFolder.empty())
    {
        CLog::Debug("CConfig::ResetAllSettings: the application's folders are not built yet");
    }
    else
    {
        wxString folder = m_SettingsFolder;
        if (!folder.EndsWith("/"))
            folder += "/";
        for (const char* name : {c_SettingsFileName, "windows.ini"})
        {
            if (!WriteEmptyFile(folder + name))
                CLog::ErrorArgs("Unable to empty \"%s\"", folder + name);
        }
    }
    FirstRun = true;
}

// ---- Stored lists and settings under fixed names --------------------------------------------

wxArrayString CConfig::GetTemplateArray(bool bTodo) const
{
    const CTemplateMap& templates = bTodo ? m_TodoTemplates : m_EventTemplates;
    wxArrayString names;
    for (const auto& entry : templates)
        names.Add(entry.second->name);
    names.Sort();
    return names;
}

void CConfig::AddTemplate(std::unique_ptr<ComponentTemplate> pTemplate, bool bTodo)
{
    if (!pTemplate)
        return;
    // A template without a name has no group of its own: its entries would land among the
    // groups of all templates, and deleting it would delete them all.
    if (pTemplate->name.empty())
    {
        CLog::Warning("A template needs a name; it was not stored");
        return;
    }
    if (GetTemplates(bTodo).count(pTemplate->name.Lower()) != 0)
        DeleteTemplate(pTemplate->name, bTodo);
    ComponentTemplate* stored = pTemplate.get();
    GetTemplates(bTodo)[pTemplate->name.Lower()] = std::move(pTemplate);
    WriteTemplate(stored, bTodo);
    (void)Flush();   // the settings file is replaced in one step; a failure is logged
}

void CConfig::DeleteTemplate(wxString strName, bool bTodo)
{
    strName.MakeLower();
    CTemplateMap& templates = GetTemplates(bTodo);
    auto found = templates.find(strName);
    if (found == templates.end())
    {
        CLog::WarningArgs("No such template \"%s\"", strName);
        return;
    }
    templates.erase(found);
    if (strName.empty())
        return;   // never stored (see AddTemplate)
    wxConfigBase* config = wxConfigBase::Get();
    // Group names match without regard to case.
    config->DeleteGroup(wxString("/Templates/") + TemplateKind(bTodo) + "/" +
                        CConfigBase::GroupName(strName));
    config->SetPath("/");
    (void)Flush();
}

std::unique_ptr<ComponentTemplate> CConfig::ReadTemplate()
{
    wxConfigBase* config = wxConfigBase::Get();
    auto t = std::make_unique<ComponentTemplate>();
    CConfigBase::ReadValue(config, "Name", t->name, wxString());
    CConfigBase::ReadValue(config, "Summary", t->summary, wxString());
    CConfigBase::ReadValue(config, "Location", t->location, wxString());
    CConfigBase::ReadValue(config, "Url", t->url, wxString());
    CConfigBase::ReadValue(config, "Description", t->description, wxString());
    CConfigBase::ReadValue(config, "StartTime", t->startTime, -1);
    CConfigBase::ReadValue(config, "EndTime", t->endTime, -1);
    CConfigBase::ReadValue(config, "Sensitivity", t->sensitivity, 0);
    CConfigBase::ReadValue(config, "Busy", t->busy, true);
    CConfigBase::ReadValue(config, "Calendars", t->calendars, wxString());
    CConfigBase::ReadValue(config, "Categories", t->categories, wxString());
    CConfigBase::ReadValue(config, "AllDayEvent", t->allday, true);
    CConfigBase::ReadValue(config, "StartDefined", t->startDefined, false);
    CConfigBase::ReadValue(config, "DueDefined", t->dueDefined, false);
    CConfigBase::ReadValue(config, "ShowInCalendar", t->showInCalendar, true);
    CConfigBase::ReadValue(config, "Priority", t->priority, 0);
    CConfigBase::ReadValue(config, "Status", t->status, 0);
    CConfigBase::ReadValue(config, "Progress", t->progress, 0);
    CConfigBase::ReadValue(config, "Repeat", t->repeat, false);
    CConfigBase::ReadValue(config, "RepeatCount", t->repeatCount, 1);
    CConfigBase::ReadValue(config, "RepeatType", t->repeatType, 2);
    CConfigBase::ReadValue(config, "WeeklyDays", t->weeklyDays, 0);
    CConfigBase::ReadValue(config, "MonthlySelection", t->monthlySelection, 0);
    CConfigBase::ReadValue(config, "RepeatEnd", t->repeatEnd, 0);
    CConfigBase::ReadValue(config, "RepeatTimes", t->repeatTimes, 1);
    CConfigBase::ReadValue(config, "DatesLinked", t->datesLinked, true);
    int alarmCount = 0;
    CConfigBase::ReadValue(config, "AlarmCount", alarmCount, 0);
    alarmCount = std::max(0, std::min(alarmCount, 5));
    for (int i = 1; i <= alarmCount; ++i)
    {
        wxString file;
        int noSound = 0, time = 15, choise = 0, method = 0;
        config->SetPath(wxString::Format("Alarm%i", i));
        CConfigBase::ReadValue(config, "AlarmFile", file, wxString());
        CConfigBase::ReadValue(config, "AlarmNoSound", noSound, 0);
        CConfigBase::ReadValue(config, "AlarmTime", time, 15);
        CConfigBase::ReadValue(config, "AlarmChoise", choise, 0);
        CConfigBase::ReadValue(config, "AlarmMethod", method, 0);
        config->SetPath("..");
        t->alarmFiles.Add(file);
        t->alarmNoSounds.Add(noSound);
        t->alarmTimes.Add(time);
        t->alarmChoises.Add(choise);
        t->alarmMethods.Add(method);
    }
    return t;
}

void CConfig::WriteTemplate(const ComponentTemplate* t, bool bTodo)
{
    if (!t || t->name.empty())
        return;
    wxConfigBase* config = wxConfigBase::Get();
    const wxString path = wxString("/Templates/") + TemplateKind(bTodo) + "/" +
                          CConfigBase::GroupName(t->name);
    config->SetPath(path);
    CConfigBase::WriteValue(config, "Name", t->name);
    CConfigBase::WriteValue(config, "Summary", t->summary);
    CConfigBase::WriteValue(config, "Location", t->location);
    CConfigBase::WriteValue(config, "Url", t->url);
    CConfigBase::WriteValue(config, "Description", t->description);
    CConfigBase::WriteValue(config, "StartTime", t->startTime);
    CConfigBase::WriteValue(config, "EndTime", t->endTime);
    CConfigBase::WriteValue(config, "Sensitivity", t->sensitivity);
    CConfigBase::WriteValue(config, "Busy", t->busy);
    CConfigBase::WriteValue(config, "Calendars", t->calendars);
    CConfigBase::WriteValue(config, "Categories", t->categories);
    CConfigBase::WriteValue(config, "AllDayEvent", t->allday);
    CConfigBase::WriteValue(config, "StartDefined", t->startDefined);
    CConfigBase::WriteValue(config, "DueDefined", t->dueDefined);
    CConfigBase::WriteValue(config, "ShowInCalendar", t->showInCalendar);
    CConfigBase::WriteValue(config, "Priority", t->priority);
    CConfigBase::WriteValue(config, "Status", t->status);
    CConfigBase::WriteValue(config, "Progress", t->progress);
    CConfigBase::WriteValue(config, "Repeat", t->repeat);
    CConfigBase::WriteValue(config, "RepeatCount", t->repeatCount);
    CConfigBase::WriteValue(config, "RepeatType", t->repeatType);
    CConfigBase::WriteValue(config, "WeeklyDays", t->weeklyDays);
    CConfigBase::WriteValue(config, "MonthlySelection", t->monthlySelection);
    CConfigBase::WriteValue(config, "RepeatEnd", t->repeatEnd);
    CConfigBase::WriteValue(config, "RepeatTimes", t->repeatTimes);
    CConfigBase::WriteValue(config, "DatesLinked", t->datesLinked);
    const size_t count = t->alarmFiles.size();
    if (t->alarmChoises.size() == count && t->alarmTimes.size() == count)
    {
        CConfigBase::WriteValue(config, "AlarmCount", static_cast<int>(count));
        for (size_t i = 0; i < count; ++i)
        {
            config->SetPath(path + wxString::Format("/Alarm%i", static_cast<int>(i + 1)));
            CConfigBase::WriteValue(config, "AlarmTime", t->alarmTimes[i]);
            CConfigBase::WriteValue(config, "AlarmChoise", t->alarmChoises[i]);
            CConfigBase::WriteValue(config, "AlarmFile", t->alarmFiles[i]);
            if (i < t->alarmMethods.size())
                CConfigBase::WriteValue(config, "AlarmMethod", t->alarmMethods[i]);
            if (i < t->alarmNoSounds.size())
                CConfigBase::WriteValue(config, "AlarmNoSound", t->alarmNoSounds[i]);
        }
    }
    config->SetPath("/");
}

void CConfig::WriteManagerColumns()
{
    wxConfigBase* config = wxConfigBase::Get();
    config->DeleteGroup("/ManagerColumns");
    for (bool bTodo : {false, true})
    {
        int j = 0;
        for (const auto& column : GetManagerColumns(bTodo))
        {
            if (column->name.empty())
                continue;   // it would write into the group of all columns
            config->SetPath(wxString("/ManagerColumns/") + TemplateKind(bTodo) + "/" +
                            CConfigBase::GroupName(column->name));
            CConfigBase::WriteValue(config, "Size", column->size);
            CConfigBase::WriteValue(config, "Type", column->type);
            CConfigBase::WriteValue(config, "Pos", j++);
        }
    }
    config->SetPath("/");
}

namespace
{
wxString VariableGroup(const wxString& strSkin, const wxString& strID)
{
    wxString path = "/Variables/" + CConfigBase::GroupName(strSkin);
    if (!strID.empty())
        path += "/" + CConfigBase::GroupName(strID);
    return path;
}
}   // namespace

wxString CConfig::ReadVariable(const wxString& strSkin, const wxString& strID,
                               const wxString& strVariable)
{
    wxConfigBase* config = wxConfigBase::Get();
    wxString value;
    const wxString path = VariableGroup(strSkin, strID);
    if (config->HasGroup(path))
    {
        config->SetPath(path);
        // A skin's value reads back exactly as the skin stored it.
        CExpansion expansion(config, false);
        CConfigBase::ReadValue(config, CConfigBase::GroupName(strVariable), value, wxString());
    }
    config->SetPath("/");
    return value;
}

void CConfig::WriteVariable(const wxString& strSkin, const wxString& strID,
                            const wxString& strVariable, const wxString& strValue)
{
    wxConfigBase* config = wxConfigBase::Get();
    config->SetPath(VariableGroup(strSkin, strID));
    CConfigBase::WriteValue(config, CConfigBase::GroupName(strVariable), strValue);
    config->SetPath("/");
}

long long CConfig::GetCustomTodoPosition(wxString strGUID) const
{
    strGUID.Trim(true);
    auto found = m_TodoPositions.find(strGUID);
    if (found == m_TodoPositions.end())
        return -1;
    return static_cast<long long>(found->second) * 16777216LL;
}

void CConfig::SetDialogPosition(const wxString& strSkin, const wxString& strID, const wxPoint& pos)
{
    WindowPositionX.Set(strSkin, strID, pos.x);
    WindowPositionY.Set(strSkin, strID, pos.y);
}

wxPoint CConfig::GetDialogPosition(const wxString& strSkin, const wxString& strID) const
{
    return wxPoint(WindowPositionX.Get(strSkin, strID), WindowPositionY.Get(strSkin, strID));
}

void CConfig::SetDialogSize(const wxString& strSkin, const wxString& strID, const wxSize& size)
{
    WindowSizeX.Set(strSkin, strID, size.x);
    WindowSizeY.Set(strSkin, strID, size.y);
}

wxSize CConfig::GetDialogSize(const wxString& strSkin, const wxString& strID) const
{
    return wxSize(WindowSizeX.Get(strSkin, strID), WindowSizeY.Get(strSkin, strID));
}

void CConfig::SetDefaultPaths()
{
    const struct
    {
        const char* kind;
        wxStandardPaths::Dir dir;
    } kinds[] = {
        {"AlarmFile", wxStandardPaths::Dir_Music},
        {"Attachment", wxStandardPaths::Dir_Documents},
        {"CalendarFile", wxStandardPaths::Dir_Documents},
    };
    for (const auto& kind : kinds)
    {
        if (!DefaultPath.HasValue("Path", kind.kind))
            DefaultPath.Set("Path", kind.kind, wxStandardPaths::Get().GetUserDir(kind.dir));
    }
}

void CConfig::SetDefaultPath(const wxString& strID, const wxString& strPath)
{
    DefaultPath.Set("Path", strID, strPath);
}

wxString CConfig::GetDefaultPath(const wxString& strID) const
{
    return DefaultPath.Get("Path", strID);
}

void CConfig::SetTodoListSorting(const wxString& strSkin, const wxString& strID,
                                 eTodoListSorting sorting, bool bPrimary)
{
    (bPrimary ? TodoListSorting : TodoListSorting2).Set(strSkin, strID, sorting);
}

int CConfig::GetTodoListSorting(const wxString& strSkin, const wxString& strID,
                                bool bPrimary) const
{
    return (bPrimary ? TodoListSorting : TodoListSorting2).Get(strSkin, strID);
}

void CConfig::SetRefreshStep(int iStep)
{
    wxConfigBase* config = wxConfigBase::Get();
    config->SetPath("/GlobalSettings");
    CConfigBase::WriteValue(config, "RefreshStep", iStep);
    config->SetPath("/");
    (void)Flush();
    CLog::DebugArgs("Refresh step %i", iStep);
}

int CConfig::GetRefreshStep() const
{
    wxConfigBase* config = wxConfigBase::Get();
    int step = 0;
    CConfigBase::ReadValue(config, "/GlobalSettings/RefreshStep", step, 0);
    return step;
}

int CConfig::GetLanguage() const
{
    wxConfigBase* config = wxConfigBase::Get();
    wxString name;
    int language = 0;
    CConfigBase::ReadValue(config, "/GlobalSettings/LanguageName", name, wxString());
    CConfigBase::ReadValue(config, "/GlobalSettings/Language", language, 0);
    CLog::DebugArgs("Language: GetLanguage: %s %i", name, language);
    if (!name.empty())
    {
        if (const wxLanguageInfo* info = wxLocale::FindLanguageInfo(name))
        {
            CLog::DebugArgs("Language: FindLanguageInfo: %i", info->Language);
            return info->Language;
        }
    }
    return language;
}

void CConfig::SetLanguage(int language)
{
    wxConfigBase* config = wxConfigBase::Get();
    const wxString name = wxLocale::GetLanguageCanonicalName(language);
    config->SetPath("/GlobalSettings");
    CConfigBase::WriteValue(config, "LanguageName", name);
    CConfigBase::WriteValue(config, "Language", language);
    config->SetPath("/");
    CLog::DebugArgs("Language: SetLanguage: %s %i", name, language);
}

// ---- Wiring to the neighbouring subsystems --------------------------------------------------

void CConfig::SetPasswordCodec(PasswordCodec encode, PasswordCodec decode)
{
    c_EncodePassword = encode;
    c_DecodePassword = decode;
}

void CConfig::StoreProxyPassword(const wxString& clearPassword)
{
    if (clearPassword.empty() || !c_EncodePassword)
        ProxyPassword = clearPassword;
    else
        ProxyPassword = c_EncodePassword(clearPassword, "Proxy");
}

wxString CConfig::RestoreProxyPassword() const
{
    const wxString& stored = ProxyPassword.GetValue();
    if (stored.empty() || !c_DecodePassword)
        return stored;
    return c_DecodePassword(stored, "Proxy");
}

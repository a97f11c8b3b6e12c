// Scripting: the user's data around the windows: the alarms shown, the calendars, quick add and
// the entries of the settings file.
#include <climits>

#include <wx/config.h>

#include "Application/Calendar/WindowAlarm.h"
#include "Application/Control/AppContext.h"
#include "Application/Control/ControlWindow.h"
#include "Application/Control/ScriptingSupport.h"
#include "Application/Core/Log.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/PluginManager.h"
#include "Application/Settings/Config.h"
#include "Application/SkinReaders/SkinManager.h"

using namespace Scripting;

// ---- Alarms ----------------------------------------------------------------------------------

namespace
{
CWindowAlarm* CurrentAlarmWindow()
{
    SkinData* data = CAppContext::Get().GetCurrentSkin();
    return data ? data->alarm : nullptr;
}
}   // namespace

int Lua_GetAlarmItems(lua_State* L)
{
    CWindowAlarm* window = CurrentAlarmWindow();
    const wxArrayString ids = window ? window->GetVisibleAlarmGUIDs() : wxArrayString();
    lua_createtable(L, static_cast<int>(ids.size()), 0);
    for (size_t i = 0; i < ids.size(); ++i)
    {
        PushText(L, ids[i]);
        lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
    return 1;
}

int Lua_DismissAlarm(lua_State* L)
{
    const char* id = CheckText(L, 1);
    if (CWindowAlarm* window = CurrentAlarmWindow())
        (void)window->Dismiss(ToText(id), true);   // an empty id dismisses every shown alarm
    return 0;
}

int Lua_SnoozeAlarm(lua_State* L)
{
    const char* id = CheckText(L, 1);
    const lua_Number seconds = luaL_checknumber(L, 2);
    const bool relative = OptBoolean(L, 3, false);
    if (!*id)
    {
        Warn("Lua_SnoozeAlarm", "The GUID parameter is missing.");
        return 0;
    }
    CWindowAlarm* window = CurrentAlarmWindow();
    if (!window)
        return 0;
    // Truncated to whole seconds; below one second (or not a number) the default snooze time.
    // A span past the int range is held at its end.
    long span = 0;
    if (seconds >= 1)
        span = seconds < static_cast<lua_Number>(INT_MAX) ? static_cast<long>(seconds) : INT_MAX;
    else if (const CConfig* config = CAppContext::Get().GetConfig())
        span = config->AlarmDefaultSnoozeTime.GetValue();
    else
        span = 60;
    window->Snooze(ToText(id), wxTimeSpan::Seconds(span), relative);
    return 0;
}

// ---- Calendars -------------------------------------------------------------------------------

namespace
{
// The calendar of the exact name, read as UTF-8 alone; null (with the function's warning) when
// none has it.
CCalendarHandler* FindCalendar(const char* function, const char* name)
{
    CCalendarManager* store = CAppContext::Get().GetCalendarManager();
    const wxString calendar = wxString::FromUTF8(name);
    CCalendarHandler* handler = store && !calendar.empty() ? store->FindHandler(calendar) : nullptr;
    if (!handler)
        Warn(function, wxString::Format("The calendar \"%s\" was not found.", wxString::From8BitData(name)));
    return handler;
}
}   // namespace

int Lua_EnableCalendar(lua_State* L)
{
    const char* name = CheckText(L, 1);
    const bool enable = CheckInt(L, 2) != 0;
    CCalendarHandler* handler = FindCalendar("Lua_EnableCalendar", name);
    if (!handler)
        return 0;
    CAppContext& app = CAppContext::Get();
    const wxString calendar = handler->GetName();
    if (CControlWindow* window = app.GetControlWindow())
    {
        CStringMap params;
        params["state"] = enable ? "enabled" : "disabled";
        params["calendar"] = calendar;
        window->HandleLuaEvent(LUA_APP_EVENT_CALENDAR_STATE, params);
    }
    // The handlers of event 1004 ran scripts: the calendar is looked up again.
    CCalendarManager* store = app.GetCalendarManager();
    handler = store ? store->FindHandler(calendar) : nullptr;
    if (!handler)
        return 0;
    handler->SetEnabled(enable);
    if (CConfig* config = app.GetConfig())
        config->EnableCalendar(calendar, enable);
    if (enable)
    {
        handler->Initialize(nullptr);
        if (!handler->Read())
            CLog::WarningArgs("The calendar %s did not accept the request to read it again.", calendar);
    }
    else
        store->Clear(calendar, false);
    bool success = true;
    store->FlushComponents(success);
    return 0;
}

int Lua_IsCalendarEnabled(lua_State* L)
{
    const char* name = CheckText(L, 1);
    CCalendarHandler* handler = FindCalendar("Lua_IsCalendarEnabled", name);
    if (!handler)
        return 0;
    lua_pushboolean(L, handler->IsEnabled());
    return 1;
}

int Lua_GetCalendars(lua_State* L)
{
    wxArrayString names;
    if (CCalendarManager* store = CAppContext::Get().GetCalendarManager())
        for (const auto& entry : store->GetAllHandlers())
            names.Add(entry.first);
    lua_createtable(L, static_cast<int>(names.size()), 0);
    for (size_t i = 0; i < names.size(); ++i)
    {
        PushText(L, names[i]);
        lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
    return 1;
}

int Lua_QuickAdd(lua_State* L)
{
    const char* textBytes = CheckText(L, 1);
    const char* windowBytes = CheckText(L, 2);
    wxString text = ToText(textBytes);
    const wxString window = ToText(windowBytes);
    if (text.empty())
    {
        Warn("Lua_QuickAdd", "Some parameter is missing");
        return 0;
    }
    if (!window.empty())
        text += "|-|" + window;
    if (CControlWindow* control = CAppContext::Get().GetControlWindow())
    {
        auto* event = new wxCommandEvent(wxEVT_CUSTOM_EVENT, CUSTOM_EVENT_ADD);
        event->SetString(text);
        wxQueueEvent(control, event);
    }
    return 0;
}

// ---- The settings file -----------------------------------------------------------------------

namespace
{
// Whether a script may reach the entry: never one that holds a secret (the rule that masks
// secrets in the log), and never through a key that is itself a path.
bool MayTouchOption(const char* function, const wxString& key)
{
    if (key.Contains("/"))
    {
        Warn(function, wxString::Format("The key \"%s\" names a path; only plain keys are read and written.", key));
        return false;
    }
    if (CControlWindow::IsSecretSettingKey(key))
    {
        Warn(function, wxString::Format("The setting \"%s\" holds a secret; scripts cannot read or change it.", key));
        return false;
    }
    return true;
}

// Whether the entry is one where a calendar source keeps its endpoint or identity (the URL,
// file, server or user of a calendar's group, which source type reads the group), or where the
// proxy's are kept. A script that could change one could send the user's credentials to its
// own address at the next sync.
bool NamesEndpointOrIdentity(const wxString& group, const wxString& key)
{
    const wxString lower = key.Lower();
    if (lower.Contains("proxy"))
        return true;
    wxString first = group;
    while (first.StartsWith("/"))
        first.erase(0, 1);
    first = first.BeforeFirst('/');
    if (first.CmpNoCase("Calendars") == 0)
        return lower == "plugin" || lower == "name";
    if (!CPluginManager::IsBuiltInType(first))
        return false;
    static const char* const c_Parts[] = {"url", "uri", "server", "host", "port", "user", "account", "login",
                                          "mail", "file", "path", "folder", "address", "domain", "tenant", "client"};
    for (const char* part : c_Parts)
        if (lower.Contains(part))
            return true;
    return false;
}

// The value with the user information of a URL in it ("https://user:password@host/") taken
// out: a script reads where a calendar lives, never who logs in there.
wxString WithoutUserInfo(const wxString& value)
{
    wxString result = value;
    for (size_t scheme = result.find("://"); scheme != wxString::npos; scheme = result.find("://", scheme + 3))
    {
        const size_t start = scheme + 3;
        const size_t end = result.find_first_of("/?#", start);
        const size_t at = result.substr(start, end == wxString::npos ? wxString::npos : end - start).rfind('@');
        if (at != wxString::npos)
            result.erase(start, at + 1);
    }
    return result;
}

// Runs the body with the settings file's current group set to the group, restoring it after.
// Values are read as stored: "$NAME" in one is text, never the environment's value.
template <typename Body> void InGroup(const wxString& group, Body body)
{
    wxConfigBase* file = wxConfigBase::Get(false);
    if (!file)
        return;
    const wxString oldPath = file->GetPath();
    const bool expanding = file->IsExpandingEnvVars();
    file->SetExpandEnvVars(false);
    file->SetPath(group);
    body(*file);
    file->SetPath(oldPath);
    file->SetExpandEnvVars(expanding);
}
}   // namespace

int Lua_GetOption(lua_State* L)
{
    const char* groupBytes = CheckText(L, 1);
    const char* keyBytes = CheckText(L, 2);
    const wxString group = ToText(groupBytes);
    const wxString key = ToText(keyBytes);
    if (group.empty() || key.empty())
    {
        Warn("Lua_GetOption", "Some parameter is missing");
        return 0;
    }
    if (!MayTouchOption("Lua_GetOption", key))
        return 0;
    wxString value;
    InGroup(group, [&](wxConfigBase& file) { value = file.Read(key, wxString()); });
    PushText(L, WithoutUserInfo(value));
    return 1;
}

int Lua_SetOption(lua_State* L)
{
    const char* groupBytes = CheckText(L, 1);
    const char* keyBytes = CheckText(L, 2);
    const char* valueBytes = CheckText(L, 3);
    const wxString group = ToText(groupBytes);
    const wxString key = ToText(keyBytes);
    const wxString value = ToText(valueBytes);
    if (group.empty() || key.empty())
    {
        Warn("Lua_SetOption", "Some parameter is missing");
        return 0;
    }
    if (!MayTouchOption("Lua_SetOption", key))
        return 0;
    if (NamesEndpointOrIdentity(group, key))
    {
        Warn("Lua_SetOption", wxString::Format("The setting (%s) %s names where a calendar or the proxy connects, or "
                                               "who logs in; scripts cannot change it.",
                                               group, key));
        return 0;
    }
    InGroup(group, [&](wxConfigBase& file) {
        if (!file.Write(key, value))
            Warn("Lua_SetOption", wxString::Format("Unable to write the setting (%s) %s.", group, key));
    });
    return 0;
}

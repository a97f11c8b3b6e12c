// Scripting: the application as a whole (log, message box, displayed month, links, refresh,
// quit, dialogs, texts).
#include <wx/datetime.h>
#include <wx/intl.h>
#include <wx/strconv.h>

#include "Application/Control/AppContext.h"
#include "Application/Control/ControlWindow.h"
#include "Application/Control/ScriptingSupport.h"
#include "Application/Core/Log.h"
#include "Application/Model/CalendarManager.h"
#include "Application/Model/ScriptState.h"

using namespace Scripting;

namespace
{
// Menu commands a script may queue.
enum
{
    // Zero is left out of these ids because Lua_OpenDialog uses it to mean that no dialog name
    // matched.
    COMMAND_OPTIONS = 100,
    COMMAND_NEW_EVENT = 102,
    COMMAND_ABOUT = 104,
    COMMAND_NEW_TASK = 105,
    COMMAND_EDIT_TASK = 106,
    COMMAND_MANAGER = 108,
    COMMAND_EXIT = 117,
    COMMAND_EDIT_EVENT = 118,
};

// The event is posted, so the command runs from the event loop after the script's call has
// returned, not inside it. wxQueueEvent takes ownership of the new event. Without a control window
// the command is dropped silently.
void QueueMenuCommand(int id)
{
    if (CControlWindow* window = CAppContext::Get().GetControlWindow())
        wxQueueEvent(window, new wxCommandEvent(wxEVT_MENU, id));
}

// The schemes a script may hand to the browser: web and mail addresses. A file or any other
// kind of link could make the desktop start a program on a skin's word.
bool IsWebAddress(const wxString& address)
{
    const wxString lower = address.Lower();
    for (const char* scheme : {"http://", "https://", "ftp://", "mailto:"})
        if (lower.StartsWith(scheme))
            return true;
    return false;
}
}   // namespace

int Lua_Log(lua_State* L)
{
    const char* text = CheckText(L, 1);
    CLog::Message(ToText(text));
    return 0;
}

int Lua_Message(lua_State* L)
{
    const char* text = CheckText(L, 1);
    const int style = CheckInt(L, 2);
    // Declared outside the inner block so that the answer outlives the pause, which ends before
    // the result is pushed.
    int answer = 0;
    {
        // The script waits for the user; the wait does not count against its time limit.
        CScriptState::CPause pause(L);
        answer = CAppContext::Get().ShowScriptMessage(ToText(text), style);
    }
    lua_pushnumber(L, answer);
    return 1;
}

int Lua_GetDisplayDate(lua_State* L)
{
    const wxDateTime month = CAppContext::Get().GetDisplayMonth();
    // Returning no values leaves the script with nil in all three places instead of a made-up
    // date.
    if (!month.IsValid())
        return 0;
    lua_pushnumber(L, month.GetDay());
    // Months count from zero, as in wxDateTime: January is 0 and December 11. Lua_SetDisplayDate
    // expects the same, so the three results can be passed straight back.
    lua_pushnumber(L, static_cast<int>(month.GetMonth()));
    lua_pushnumber(L, month.GetYear());
    return 3;
}

int Lua_SetDisplayDate(lua_State* L)
{
    // The values stay doubles until their range is known, because converting a double that does
    // not fit an int is undefined. NaN fails the comparisons and so counts as out of range.
    // Fractions are cut off: day 31.5 passes the test and becomes 31.
    const double day = luaL_checknumber(L, 1);
    const double month = luaL_checknumber(L, 2);
    const double year = luaL_checknumber(L, 3);
    // Only dates the calendar can show are taken; the toolkit would assert on the others.
    const bool inRange = day >= 1 && day < 32 && month >= 0 && month < 12 && year >= 1 && year < 10000;
    const int d = inRange ? static_cast<int>(day) : 0;
    const int m = inRange ? static_cast<int>(month) : 0;
    const int y = inRange ? static_cast<int>(year) : 0;
    // The range is tested first, so the month length is asked only for a real month and year. For
    // 31, 1, 2024 the range test passes, but February 2024 has 29 days and the date is refused;
    // the warning adds one to the month and shows 31-2-2024.
    if (!inRange || d > wxDateTime::GetNumberOfDays(static_cast<wxDateTime::Month>(m), y))
    {
        Warn("Lua_SetDisplayDate", wxString::Format("The date %g-%g-%g is not valid.", day, month + 1, year));
        return 0;
    }
    CAppContext::Get().SetDisplayMonth(wxDateTime(static_cast<wxDateTime::wxDateTime_t>(d),
                                                  static_cast<wxDateTime::Month>(m), y));
    return 0;
}

int Lua_Refresh(lua_State*)
{
    // The refresh is only queued here; a script that goes on after this call still sees the state
    // from before it.
    if (CControlWindow* window = CAppContext::Get().GetControlWindow())
        wxQueueEvent(window, new wxCommandEvent(wxEVT_CUSTOM_EVENT, CUSTOM_EVENT_REFRESH));
    return 0;
}

int Lua_Execute(lua_State* L)
{
    const char* text = CheckText(L, 1);
    wxString address = ToText(text);
    const size_t scheme = address.find("://");
    if (scheme != wxString::npos)
    {
        wxString rest = address.Mid(scheme + 3);
        rest.Replace("//", "/");
        address = address.Left(scheme + 3) + rest;
    }
    // The test comes after the rewriting, so it judges exactly the text that is launched.
    if (!IsWebAddress(address))
    {
        Warn("Lua_Execute", wxString::Format("Only web and mail addresses are opened: \"%s\".", address));
        return 0;
    }
    CAppContext::Get().LaunchBrowser(address);
    return 0;
}

int Lua_Version(lua_State* L)
{
    lua_pushnumber(L, TOSKAVELIN_VERSION_MAJOR);
    lua_pushnumber(L, TOSKAVELIN_VERSION_MINOR);
    lua_pushnumber(L, TOSKAVELIN_VERSION_PATCH);
    lua_pushnumber(L, TOSKAVELIN_VERSION_BUILD);
    return 4;
}

int Lua_OpenDialog(lua_State* L)
{
    // Both arguments are fetched as raw pointers before the first wxString exists: a Lua error
    // that leaves the function by longjmp would skip the string's destructor.
    const char* nameBytes = CheckText(L, 1);
    const char* parameterBytes = OptText(L, 2);
    const wxString name = ToText(nameBytes);
    const wxString parameter = ToText(parameterBytes);
    CAppContext& app = CAppContext::Get();
    CControlWindow* window = app.GetControlWindow();

    bool hasItem = false;
    // The parameter has two readings. If the store knows it as a UID, that item becomes the menu's
    // selection and the edit commands apply; any other text is passed on as the trigger window.
    if (!parameter.empty() && window)
    {
        CCalendarManager* store = app.GetCalendarManager();
        if (store && store->GetComponent(parameter))
        {
            window->SetMenuComponentIds(wxArrayString(1, &parameter));
            hasItem = true;
        }
        else
            window->SetMenuComponentTriggerWindow(parameter);
    }
    if (name.empty())
    {
        Warn("Lua_OpenDialog", "The dialog parameter is missing.");
        return 0;
    }
    if (window)
    {
        // A default-constructed wxDateTime is invalid, so these calls replace any date the window
        // held from earlier menu use. They must precede the queued command, which runs later
        // against the window's state.
        window->SetMenuDate(wxDateTime());
        window->SetMenuTodoVariant(TODOLIST_SORT_LAST, wxVariant(wxDateTime()));
    }

    int command = 0;
    if (name.CmpNoCase("About") == 0)
        command = COMMAND_ABOUT;
    else if (name.CmpNoCase("Event") == 0)
        command = hasItem ? COMMAND_EDIT_EVENT : COMMAND_NEW_EVENT;
    else if (name.CmpNoCase("Todo") == 0)
        command = hasItem ? COMMAND_EDIT_TASK : COMMAND_NEW_TASK;
    else if (name.CmpNoCase("Manager") == 0)
        command = COMMAND_MANAGER;
    else if (name.CmpNoCase("Options") == 0)
        command = COMMAND_OPTIONS;
    if (command == 0)
    {
        Warn("Lua_OpenDialog", wxString::Format("The dialog \"%s\" was not found.", name));
        return 0;
    }
    QueueMenuCommand(command);
    return 0;
}

int Lua_QuitApplication(lua_State*)
{
    // Because the exit is queued, this call still returns to the script first.
    QueueMenuCommand(COMMAND_EXIT);
    return 0;
}

int Lua_ConvertString(lua_State* L)
{
    // The length travels with the bytes because text in a set such as UTF-16 contains zero bytes,
    // at which a plain C string would end.
    size_t length = 0;
    const char* bytes = CheckText(L, 1, &length);
    const char* charsetBytes = CheckText(L, 2);
    const wxString charset = ToText(charsetBytes);
    if (length == 0 || charset.empty())
    {
        Warn("Lua_ConvertString", "Some parameter is missing");
        return 0;
    }
    wxCSConv converter(charset);
    if (!converter.IsOk())
    {
        Warn("Lua_ConvertString", wxString::Format("The character set \"%s\" is not known.", charset));
        return 0;
    }
    // Bytes that are not valid in the named set make the wxString empty, so the script then gets
    // an empty text and not nil.
    PushText(L, wxString(bytes, converter, length));
    return 1;
}

int Lua_GetString(lua_State* L)
{
    const char* bytes = CheckText(L, 1);
    const wxString text = ToText(bytes);
    if (text.empty())
    {
        Warn("Lua_GetString", "Some parameter is missing");
        return 0;
    }
    // wxGetTranslation hands back the text itself when no catalogue translates it, so a script can
    // use the result without a test.
    PushText(L, wxGetTranslation(text));
    return 1;
}

// Scripting: functions that hand a script function to the application to be called later (a
// timer, a download, an event handler). The callback is copied into the registry only after
// every argument has been checked, so a wrong argument creates nothing.
#include "Application/Control/AppContext.h"
#include "Application/Control/ControlWindow.h"
#include "Application/Control/ScriptingSupport.h"
#include "Application/Core/Log.h"
#include "Application/Windows/WindowContainer.h"

using namespace Scripting;

int Lua_CreateTimer(lua_State* L)
{
    const int interval = CheckInt(L, 1);
    CheckFunction(L, 2);
    const char* data = OptText(L, 3);
    CControlWindow* window = CAppContext::Get().GetControlWindow();
    if (!window)
    {
        CLog::Debug("Lua_CreateTimer(): there is no control window to run the timer");
        return 0;
    }
    // The reference is made after the window test: with no window to take it, the registry entry
    // would have no owner and would keep the function alive.
    window->CreateScriptTimer(interval, Reference(L, 2), ToText(data));
    return 0;
}

namespace
{
// The two downloads; the element id and skin are empty for a plain one.
void StartDownload(lua_State* L, const char* function, const char* url, const char* id, const char* skin,
                   const char* data)
{
    // The text is converted and tested here for both downloads, and the warning carries the name
    // of the script function that was called.
    const wxString address = ToText(url);
    if (address.empty())
    {
        Warn(function, "Some parameter is missing");
        return;
    }
    CControlWindow* window = CAppContext::Get().GetControlWindow();
    if (!window)
    {
        CLog::DebugArgs("%hs(): there is no control window to receive the download", function);
        return;
    }
    // The callback is taken from stack index 2, so each caller must have its function as the
    // second argument. Reference runs only after both early returns, so a refused download leaves
    // no entry in the registry.
    window->CreateScriptDownloader(address, Reference(L, 2), ToText(id), ToText(skin), ToText(data));
}
}   // namespace

int Lua_Download(lua_State* L)
{
    const char* url = CheckText(L, 1);
    CheckFunction(L, 2);
    const char* data = OptText(L, 3);
    StartDownload(L, "Lua_Download", url, "", "", data);
    return 0;
}

int Lua_DownloadElement(lua_State* L)
{
    const char* url = CheckText(L, 1);
    CheckFunction(L, 2);
    const char* id = CheckText(L, 3);
    const char* skin = CheckText(L, 4);
    const char* data = OptText(L, 5);
    // An empty id and skin are what StartDownload receives for a plain download, so an element
    // download missing either is stopped here. The address is left to StartDownload, which tests
    // it.
    if (!*id || !*skin)
    {
        Warn("Lua_DownloadElement", "Some parameter is missing");
        return 0;
    }
    StartDownload(L, "Lua_DownloadElement", url, id, skin, data);
    return 0;
}

int Lua_SetEventHandler(lua_State* L)
{
    CheckFunction(L, 1);
    const int event = CheckInt(L, 2);
    const char* windowBytes = CheckText(L, 3);
    const char* dataBytes = OptText(L, 4);
    // The strings are built once the four arguments have been read, so an error raised by a check
    // has no wxString to leave behind.
    const wxString windowName = ToText(windowBytes);
    const wxString data = ToText(dataBytes);
    CAppContext& app = CAppContext::Get();

    // An empty window name selects the control window; any other name must match exactly one skin
    // window.
    if (windowName.empty())
    {
        CControlWindow* control = app.GetControlWindow();
        if (!control)
        {
            CLog::Debug("Lua_SetEventHandler(): there is no control window to hold the handler");
            return 0;
        }
        control->SetLuaEventHandler(Reference(L, 1), event, data);
        return 0;
    }
    const std::vector<CWindowContainer*> windows = app.FindWindows(windowName);
    if (windows.empty())
    {
        Warn("Lua_SetEventHandler", wxString::Format("Unable to find window \"%s\".", windowName));
        return 0;
    }
    // With several matches none is chosen, since the handler would otherwise land on whichever
    // window came first in the list.
    if (windows.size() > 1)
    {
        Warn("Lua_SetEventHandler", wxString::Format("Found more than one window called \"%s\".", windowName));
        return 0;
    }
    // The number is kept in a local because SetLuaEventHandler may return false, and the registry
    // slot must then be released with that same number. Every earlier return happens before the
    // slot exists.
    const int ref = Reference(L, 1);
    if (!windows[0]->SetLuaEventHandler(ref, event, data))
        luaL_unref(L, LUA_REGISTRYINDEX, ref);   // refused: nothing keeps the function
    return 0;
}

// Scripting: sounds, the size and position of a skin window, the clipboard and the days the
// schedules of a window show. The geometry functions act on the first window a name names,
// the schedule functions on every one.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/log.h>

#include "Application/Control/AppContext.h"
#include "Application/Control/ScriptingSupport.h"
#include "Application/Windows/WindowContainer.h"
#include "Application/Windows/WindowContext.h"
#include "Application/Windows/WindowManager.h"

using namespace Scripting;

namespace
{
// A schedule moves at most this many days away from today (about a thousand years): dates
// beyond it mean nothing to a calendar and only risk the toolkit's date limits.
constexpr int64_t c_MaxScheduleOffset = 365250;

// The windows the name names; empty (with the function's warnings) when the name is empty or
// names none. `missing` is the warning for the empty name.
std::vector<CWindowContainer*> NamedWindows(const char* function, const wxString& name, const char* missing)
{
    if (name.empty())
    {
        Warn(function, missing);
        return {};
    }
    std::vector<CWindowContainer*> windows = CAppContext::Get().FindWindows(name);
    windows.erase(std::remove(windows.begin(), windows.end(), nullptr), windows.end());
    if (windows.empty())
        Warn(function, wxString::Format("The window \"%s\" was not found.", name));
    return windows;
}

CWindowContainer* FirstWindow(const char* function, const wxString& name)
{
    const std::vector<CWindowContainer*> windows = NamedWindows(function, name, "The window parameter is missing.");
    return windows.empty() ? nullptr : windows.front();
}

// A script placed or sized the window: it no longer keeps to a screen edge nor follows the
// window it was linked below.
void Unstick(CWindowContainer* window)
{
    if (CWindowManager* manager = CWindowContext::Get().GetWindowManager())
    {
        manager->SetEdge(window->GetSkinName(), window->GetID(), 0);
        manager->SetLink(window->GetSkinName(), window->GetID(), wxString());
    }
}

// Two numbers, as scripts get every number.
int PushPair(lua_State* L, int first, int second)
{
    lua_pushnumber(L, first);
    lua_pushnumber(L, second);
    return 2;
}
}   // namespace

int Lua_PlaySound(lua_State* L)
{
    const char* fileBytes = CheckText(L, 1);
    const int loop = lua_isnoneornil(L, 2) ? 0 : CheckInt(L, 2);
    const wxString file = ToText(fileBytes);
    if (!file.empty())
        CWindowBase::PlaySound(file, loop == 1);
    return 0;
}

int Lua_StopSound(lua_State*)
{
    CWindowBase::StopSound();
    return 0;
}

int Lua_GetWindowSize(lua_State* L)
{
    const wxString name = ToText(CheckText(L, 1));
    CWindowContainer* window = FirstWindow("Lua_GetWindowSize", name);
    if (!window)
        return 0;
    const wxSize size = window->GetSize();
    return PushPair(L, size.x, size.y);
}

int Lua_SetWindowSize(lua_State* L)
{
    const char* nameBytes = CheckText(L, 1);
    const int width = CheckInt(L, 2);
    const int height = CheckInt(L, 3);
    CWindowContainer* window = FirstWindow("Lua_SetWindowSize", ToText(nameBytes));
    if (!window)
        return 0;
    if (width < 1 || height < 1)
    {
        Warn("Lua_SetWindowSize", wxString::Format("The size %i x %i is not valid.", width, height));
        return 0;
    }
    const wxSize size(width, height);
    window->SetSize(size);
    Unstick(window);
    // Id 1: the program sized the window, and the window stores the size as after the user's
    // resize, where its settings keep sizes.
    wxSizeEvent event(window->GetSize(), 1);
    event.SetEventObject(window);
    window->ProcessEvent(event);
    window->RedrawWindow(true, true);
    return 0;
}

int Lua_GetWindowPosition(lua_State* L)
{
    const wxString name = ToText(CheckText(L, 1));
    CWindowContainer* window = FirstWindow("Lua_GetWindowPosition", name);
    if (!window)
        return 0;
    const wxPoint position = window->GetPosition();
    return PushPair(L, position.x, position.y);
}

int Lua_SetWindowPosition(lua_State* L)
{
    const char* nameBytes = CheckText(L, 1);
    const int x = CheckInt(L, 2);
    const int y = CheckInt(L, 3);
    CWindowContainer* window = FirstWindow("Lua_SetWindowPosition", ToText(nameBytes));
    if (!window)
        return 0;
    const wxPoint point(x, y);
    window->Move(point, false);
    Unstick(window);
    wxMoveEvent event(point, 1);
    event.SetEventObject(window);
    window->ProcessEvent(event);
    window->RedrawWindow(true, true);
    return 0;
}

int Lua_CopyToClipboard(lua_State* L)
{
    const wxString text = ToText(CheckText(L, 1));
    if (text.empty())
    {
        Warn("Lua_CopyToClipboard", "Some parameter is missing");
        return 0;
    }
    wxLogNull quiet;   // a clipboard that cannot be opened is passed over in silence
    wxTheClipboard->UsePrimarySelection(false);
    if (!wxTheClipboard->Open())
        return 0;
    (void)wxTheClipboard->SetData(new wxTextDataObject(text));
    wxTheClipboard->Close();
    return 0;
}

int Lua_ChangeScheduleDate(lua_State* L)
{
    const int days = CheckInt(L, 1);
    const char* nameBytes = CheckText(L, 2);
    for (CWindowContainer* window :
         NamedWindows("Lua_ChangeScheduleDate", ToText(nameBytes), "Some parameter is missing"))
    {
        const int64_t wanted = static_cast<int64_t>(window->GetScheduleOffset()) + days;
        const int64_t offset = std::clamp(wanted, -c_MaxScheduleOffset, c_MaxScheduleOffset);
        if (offset != wanted)
            Warn("Lua_ChangeScheduleDate",
                 wxString::Format("The schedule of \"%s\" moves at most %lld days from today.", window->GetID(),
                                  static_cast<long long>(c_MaxScheduleOffset)));
        window->SetScheduleOffset(static_cast<int>(offset));
    }
    return 0;
}

int Lua_ResetScheduleDate(lua_State* L)
{
    const wxString name = ToText(CheckText(L, 1));
    for (CWindowContainer* window : NamedWindows("Lua_ResetScheduleDate", name, "Some parameter is missing"))
        window->SetScheduleOffset(0);
    return 0;
}

// The control window's side of the script callbacks: application event handlers, script
// timers, script downloads and script menus. Every callback is a registry reference in the
// application's Lua state (CAppContext::GetLuaState) and is called on the GUI thread through
// CScriptState::ProtectedRun, so a failing script is logged and never stops the application.
// A settings refresh clears the timers, handlers, menus and menu records before it closes the
// state, and marks the running downloads forgotten: their references belong to the closed state.
#include "Application/Control/ControlWindow.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <lua.hpp>

#include "Application/Control/AppContext.h"
#include "Application/Control/ContextMenu.h"
#include "Application/Control/DownloadResult.h"
#include "Application/Core/Log.h"
#include "Application/Model/ScriptState.h"
#include "Application/Skins/Skin.h"
#include "Application/SkinReaders/SkinManager.h"

namespace
{
std::string Utf8(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

// Logs the message a failed protected call left on the stack with the format and pops it.
void LogScriptFailure(lua_State* L, const char* format)
{
    CLog::ErrorArgs(format, CScriptState::ErrorText(L));
    lua_pop(L, 1);
}
}   // namespace

// ---- Application event handlers --------------------------------------------------------------

void CControlWindow::SetLuaEventHandler(int callback, int event, const wxString& strData)
{
    LuaHandler handler;
    handler.event = event;
    handler.callback = callback;
    handler.strData = strData;
    m_LuaHandlerArray.push_back(handler);
}

void CControlWindow::HandleLuaEvent(int event, const CStringMap& params)
{
    lua_State* L = CAppContext::Get().GetLuaState();
    if (!L)
        return;
    std::vector<std::pair<std::string, std::string>> table;
    for (const auto& entry : params)
        table.emplace_back(Utf8(entry.first), Utf8(entry.second));
    // By index, the count read again at every step: a handler registered by a callback during
    // the dispatch is reached in the same dispatch.
    for (size_t i = 0; i < m_LuaHandlerArray.size(); ++i)
    {
        if (m_LuaHandlerArray[i].event != event)
            continue;
        const int callback = m_LuaHandlerArray[i].callback;
        const std::string data = Utf8(m_LuaHandlerArray[i].strData);
        const int result = CScriptState::ProtectedRun(L, [&](lua_State* state) {
            lua_rawgeti(state, LUA_REGISTRYINDEX, callback);
            if (table.empty())
                lua_pushnil(state);
            else
            {
                lua_createtable(state, 0, static_cast<int>(table.size()));
                for (const auto& entry : table)
                {
                    lua_pushlstring(state, entry.second.data(), entry.second.size());
                    lua_setfield(state, -2, entry.first.c_str());
                }
            }
            lua_pushlstring(state, data.data(), data.size());
            lua_call(state, 2, 0);
        });
        if (result != LUA_OK)
            LogScriptFailure(L, "Script event callback failed: %s");
    }
}

void CControlWindow::ClearScriptHandlers()
{
    m_LuaHandlerArray.clear();
}

// ---- Timers ----------------------------------------------------------------------------------

void CControlWindow::CreateScriptTimer(int time, int ref, const wxString& strData)
{
    auto record = std::make_unique<TimerData>();
    record->id = wxWindow::NewControlId();
    record->timer = std::make_unique<wxTimer>(this, record->id);
    record->ref = ref;
    record->data = strData;
    Bind(wxEVT_TIMER, &CControlWindow::OnScriptTimer, this, record->id);
    // The toolkit takes no interval below one millisecond.
    record->timer->Start(std::max(time, 1), wxTIMER_CONTINUOUS);
    m_ScriptTimers.push_back(std::move(record));
}

void CControlWindow::OnScriptTimer(wxTimerEvent& event)
{
    auto found = std::find_if(m_ScriptTimers.begin(), m_ScriptTimers.end(),
                              [&](const std::unique_ptr<TimerData>& record) { return record->id == event.GetId(); });
    if (found == m_ScriptTimers.end())
        return;
    lua_State* L = CAppContext::Get().GetLuaState();
    if (!L)
        return;
    const int ref = (*found)->ref;
    const std::string data = Utf8((*found)->data);
    bool stop = false;
    const int result = CScriptState::ProtectedRun(L, [&](lua_State* state) {
        lua_rawgeti(state, LUA_REGISTRYINDEX, ref);
        lua_pushlstring(state, data.data(), data.size());
        lua_call(state, 1, 1);
        stop = lua_isboolean(state, -1) && !lua_toboolean(state, -1);
        lua_pop(state, 1);
    });
    if (result != LUA_OK)
    {
        LogScriptFailure(L, "Script timer callback failed: %s");
        return;   // the timer keeps running
    }
    if (!stop)
        return;
    // The callback may have changed the list (a refresh, a new timer): look the record up again.
    found = std::find_if(m_ScriptTimers.begin(), m_ScriptTimers.end(),
                         [&](const std::unique_ptr<TimerData>& record) { return record->id == event.GetId(); });
    if (found == m_ScriptTimers.end())
        return;
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
    (*found)->timer->Stop();
    Unbind(wxEVT_TIMER, &CControlWindow::OnScriptTimer, this, (*found)->id);
    wxWindow::UnreserveControlId((*found)->id);
    m_ScriptTimers.erase(found);
}

void CControlWindow::ClearScriptTimers()
{
    // The registry references are not released: the state they belong to is closed next.
    for (const std::unique_ptr<TimerData>& record : m_ScriptTimers)
    {
        if (!record->timer)
            continue;
        record->timer->Stop();
        Unbind(wxEVT_TIMER, &CControlWindow::OnScriptTimer, this, record->id);
        wxWindow::UnreserveControlId(record->id);
    }
    m_ScriptTimers.clear();
}

// ---- Downloads -------------------------------------------------------------------------------

void CControlWindow::CreateScriptDownloader(const wxString& strUrl, int ref, const wxString& strID,
                                            const wxString& strSkin, const wxString& strData)
{
    CDownloadResult* download =
        CAppContext::Get().StartDownload(this, strUrl, ref, strID, strSkin, strData, CUSTOM_EVENT_SCRIPT_DOWNLOADED);
    if (download)
        m_Downloaders.push_back({download, false});
}

void CControlWindow::ForgetScriptDownloads()
{
    for (ScriptDownload& running : m_Downloaders)
        running.forgotten = true;
}

void CControlWindow::OnScriptDownloaded(wxCommandEvent& event)
{
    TraceEvent(event);
    CDownloadResult* download = static_cast<CDownloadResult*>(event.GetClientData());
    if (!download)
        return;
    auto found = std::find_if(m_Downloaders.begin(), m_Downloaders.end(),
                              [&](const ScriptDownload& running) { return running.download == download; });
    if (found == m_Downloaders.end())
    {
        CLog::Debug("A download result arrived for no running script download; it is ignored.");
        return;
    }
    const bool forgotten = found->forgotten;
    m_Downloaders.erase(found);

    lua_State* L = CAppContext::Get().GetLuaState();
    if (forgotten || !L)
    {
        CLog::Debug("A script download finished after a settings refresh; its result is dropped.");
        download->End();
        return;
    }

    const int ref = download->GetRef();
    const wxMemoryBuffer& bytes = download->GetResult();
    const bool element = !download->GetID().empty();
    if (element)
    {
        SkinData* skins = CAppContext::Get().GetCurrentSkin();
        auto skin = skins ? skins->skins.find(download->GetSkin()) : std::map<wxString, CSkin*>::iterator();
        if (skins && skin != skins->skins.end() && skin->second)
            (void)skin->second->CreateElement(bytes, download->GetUrl(), download->GetID());
        else
            CLog::WarningArgs("No such skin: %s", download->GetSkin());
    }
    // The text goes up to the first zero byte, never beyond the received length.
    const char* text = static_cast<const char*>(bytes.GetData());
    const size_t length = text ? strnlen(text, bytes.GetDataLen()) : 0;
    const std::string data = Utf8(download->GetData());
    const int status = event.GetInt();
    const int result = CScriptState::ProtectedRun(L, [&](lua_State* state) {
        lua_rawgeti(state, LUA_REGISTRYINDEX, ref);
        lua_pushinteger(state, status);
        if (element)
            lua_pushnil(state);
        else
            lua_pushlstring(state, length ? text : "", length);
        lua_pushlstring(state, data.data(), data.size());
        lua_call(state, 3, 0);
    });
    if (result != LUA_OK)
        LogScriptFailure(L, "Script download callback failed: %s");
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
    download->End();
}

// ---- Menus -----------------------------------------------------------------------------------

void CControlWindow::RegisterMenu(CContextMenu* pMenu, const wxArrayString& scriptKeys, int callback)
{
    m_ScriptMenus.push_back(pMenu);
    for (const wxString& key : scriptKeys)
    {
        MenuData record;
        record.callback = callback;
        record.text = key;
        m_ScriptKeys.push_back(record);
    }
}

void CControlWindow::CallScriptMenu(const MenuData& record)
{
    CLog::Debug("Selected menu item: " + record.text);
    lua_State* L = CAppContext::Get().GetLuaState();
    if (!L)
        return;
    const std::string key = Utf8(record.text);
    const int ref = record.callback;
    const int result = CScriptState::ProtectedRun(L, [&](lua_State* state) {
        lua_rawgeti(state, LUA_REGISTRYINDEX, ref);
        lua_pushlstring(state, key.data(), key.size());
        lua_call(state, 1, 0);
    });
    if (result != LUA_OK)
        LogScriptFailure(L, "Script menu callback failed: %s");
}

void CControlWindow::ClearScriptMenus()
{
    for (CContextMenu* menu : m_ScriptMenus)
        delete menu;
    m_ScriptMenus.clear();
    // The records go with their menus: their callbacks belong to the state that is being
    // closed, and the next scripts' entries are numbered from 10000 again.
    m_ScriptKeys.clear();
}

// ---- End -------------------------------------------------------------------------------------

void CControlWindow::EndScripts()
{
    ClearScriptTimers();
    ClearScriptHandlers();
    ClearScriptMenus();
    for (ScriptDownload& running : m_Downloaders)
        running.download->End();
    m_Downloaders.clear();
}

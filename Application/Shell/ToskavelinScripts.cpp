// The application object's scripting: the Lua state of each settings refresh, the scripts it
// runs, and actions.
#include "Application/Shell/Toskavelin.h"

#include <algorithm>

#include <wx/filefn.h>

#include "Application/Control/ControlWindow.h"
#include "Application/Control/ScriptingInterface.h"
#include "Application/Core/Log.h"
#include "Application/Model/Action.h"
#include "Application/Model/ScriptState.h"
#include "Application/SkinReaders/SkinManager.h"
#include "Application/Skins/Skin.h"

lua_State* CToskavelin::GetLuaState() const
{
    return m_Script ? m_Script->Get() : nullptr;
}

void CToskavelin::ExecuteAction(const Action* pAction)
{
    (void)RunActionInLua(GetLuaState(), pAction);
}

void CToskavelin::LeaveScripts()
{
    if (!m_ControlWindow)
        return;
    m_ControlWindow->HandleLuaEvent(LUA_APP_EVENT_REFRESH);
    m_ControlWindow->UnregisterHotkeys();
    m_ControlWindow->ClearScriptTimers();
    m_ControlWindow->ClearScriptHandlers();
    m_ControlWindow->ClearScriptMenus();
    m_ControlWindow->ForgetScriptDownloads();
}

void CToskavelin::LoadScripts()
{
    // A state with a call still running (a script waiting in a message box whose modal loop
    // handled this refresh) cannot be closed under it: it is kept until the call returned.
    m_RetiredScripts.erase(std::remove_if(m_RetiredScripts.begin(), m_RetiredScripts.end(),
                                          [](const std::unique_ptr<CScriptState>& state) {
                                              return !CScriptState::IsRunning(state->Get());
                                          }),
                           m_RetiredScripts.end());
    if (m_Script && CScriptState::IsRunning(m_Script->Get()))
        m_RetiredScripts.push_back(std::move(m_Script));
    m_Script = std::make_unique<CScriptState>();
    lua_State* L = m_Script->Get();
    if (!L)
        return;
    RegisterLuaFunctions(L);

    // The common scripts run in the program folder, then the user's when it is another one.
    const wxString workingFolder = wxGetCwd();
    wxSetWorkingDirectory(GetPath(PATH_PROGRAM));
    const wxString programScripts = GetPath(PATH_SCRIPTS_PROGRAM);
    const wxString userScripts = GetPath(PATH_SCRIPTS_CONFIG);
    (void)m_SkinManager->ReadCommonScripts(L, programScripts);
    if (userScripts != programScripts)
        (void)m_SkinManager->ReadCommonScripts(L, userScripts);
    wxSetWorkingDirectory(workingFolder);
    // Every loaded skin's own scripts and categories, in the order of the skins' names.
    if (m_CurrentSkin)
        for (const auto& entry : m_CurrentSkin->skins)
            if (CSkin* skin = entry.second)
            {
                skin->LoadScripts(L);
                skin->ReadCategories(false);
            }

    LogLuaGlobals(L);
}

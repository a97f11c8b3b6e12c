#include "Application/Shell/ApplicationWindowContext.h"

#include "Application/Control/AppContext.h"
#include "Application/Control/ControlWindow.h"
#include "Application/Core/Log.h"
#include "Application/Shell/DropTarget.h"
#include "Application/Shell/Toskavelin.h"

CApplicationWindowContext::CApplicationWindowContext(CToskavelin& app) : m_App(app)
{
}

CConfig* CApplicationWindowContext::GetConfig()
{
    return m_App.GetConfig();
}

wxWindow* CApplicationWindowContext::GetControlWindow()
{
    return m_App.GetControlWindow();
}

std::vector<CWindowBase*> CApplicationWindowContext::GetAllWindows()
{
    CLog::Debug("CToskavelin::GetAllWindows: skin windows are not built yet");
    return {};
}

CWindowBase* CApplicationWindowContext::GetTodayWindow()
{
    CLog::Debug("CToskavelin::GetTodayWindow: skin windows are not built yet");
    return nullptr;
}

void CApplicationWindowContext::ExecuteAction(const Action* pAction)
{
    m_App.ExecuteAction(pAction);
}

void CApplicationWindowContext::QueueAction(Action* pAction)
{
    wxWindow* control = m_App.GetControlWindow();
    if (!control || !pAction)
    {
        CWindowContext::QueueAction(pAction);
        return;
    }
    // The control window's handler runs the action and deletes it.
    wxCommandEvent* event = new wxCommandEvent(wxEVT_CUSTOM_EVENT, CUSTOM_EVENT_EXECUTE);
    event->SetClientData(pAction);
    wxQueueEvent(control->GetEventHandler(), event);
}

wxDateTime CApplicationWindowContext::GetDisplayMonth()
{
    const wxDateTime* month = m_App.GetDisplayMonth();
    return month ? *month : wxDateTime();
}

bool CApplicationWindowContext::InstallDroppedFile(const wxString& path)
{
    return CDropTarget::Install(wxFileName(path), wxFileName(), false);
}

lua_State* CApplicationWindowContext::GetLuaState()
{
    return m_App.GetLuaState();
}

CWindowManager* CApplicationWindowContext::GetWindowManager()
{
    return m_App.GetWindowManager();
}

wxString CApplicationWindowContext::GetApplicationTitle()
{
    return CToskavelin::GetApplicationTitle();
}

bool CApplicationWindowContext::IsRedrawing()
{
    return m_App.IsRedrawing();
}

void CApplicationWindowContext::RedrawAll(bool bUpdateBackground, bool bOnlyMonthChange)
{
    CAppContext::Get().RedrawAll(bUpdateBackground, bOnlyMonthChange);
}

void CApplicationWindowContext::RedrawOne(CWindowContainer*, bool bUpdateBackground, const wxPoint&)
{
    CLog::DebugArgs("CToskavelin::RedrawOne(%i): the skin windows are not built yet", bUpdateBackground ? 1 : 0);
}

void CApplicationWindowContext::SendCommand(int id)
{
    wxWindow* control = m_App.GetControlWindow();
    if (!control)
    {
        CWindowContext::SendCommand(id);
        return;
    }
    wxCommandEvent command(wxEVT_MENU, id);
    command.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(command);
}

wxMenu* CApplicationWindowContext::CreateMenu(CWindowContainer*, const wxPoint& pos)
{
    CLog::DebugArgs("CControlWindow::CreateMenu(%i, %i): the context menus are not built yet", pos.x, pos.y);
    return nullptr;
}

/*
 * Gives the windows their view of the application: the current skin's windows, the control window,
 * the tray icon, message boxes and redraws, each looked up at the time of the call. The skin and
 * the control window may be absent, and then the methods needing them return an empty or null
 * answer or leave the work to the base class. Work reaches the control window in two ways:
 * QueueAction posts it for later, while SendCommand has it handled before returning.
 */
#include "Application/Shell/ApplicationWindowContext.h"

#include "Application/Control/AppContext.h"
#include <wx/menu.h>
#include <wx/msgdlg.h>

#include "Application/Calendar/WindowAlarm.h"
#include "Application/Calendar/WindowTooltip.h"
#include "Application/Control/ControlWindow.h"
#include "Application/Control/TrayIcon.h"
#include "Application/Core/Log.h"
#include "Application/Shell/DropTarget.h"
#include "Application/Shell/Toskavelin.h"
#include "Application/SkinReaders/SkinManager.h"
#include "Application/Skins/Skin.h"
#include "Application/Windows/WindowContainer.h"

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
    const SkinData* skin = m_App.GetCurrentSkin();
    if (!skin)
        return {};
    // A new vector of the same window pointers: a change to the skin's own list does not disturb a
    // caller's loop, but a window destroyed meanwhile leaves its pointer behind.
    return std::vector<CWindowBase*>(skin->windows.begin(), skin->windows.end());
}

CWindowBase* CApplicationWindowContext::GetTodayWindow()
{
    const SkinData* skin = m_App.GetCurrentSkin();
    return skin ? skin->today : nullptr;
}

int CApplicationWindowContext::ShowMessage(const wxString& strMessage, const wxString& strCaption, long style)
{
    // Only the first line is the key: "Save failed\nDisk full" is looked up as "Save failed", and
    // a text without a line break is used whole. The test comes first, so a skipped box reaches
    // neither the function below nor the toolkit.
    if (CAppContext::SkipBox(strMessage.BeforeFirst('\n')))
        return wxCANCEL;   // what closing the box answers
    // A function set here stands in for the toolkit's box, and its result is returned as the
    // user's answer.
    if (CToskavelin::c_MessageBox)
        return CToskavelin::c_MessageBox(strMessage, strCaption, style);
    return wxMessageBox(strMessage, strCaption, style);
}

CTrayIcon* CApplicationWindowContext::GetTrayIcon()
{
    return m_App.GetTrayIcon();
}

void CApplicationWindowContext::SetDefaultTrayIcon(CSkin& skin)
{
    CTrayIcon* trayIcon = m_App.GetTrayIcon();
    if (!trayIcon)
        return;
    // Both steps use the skin passed in, which need not be the application's current one.
    trayIcon->Initialize(&skin);
    trayIcon->SetElement(skin.CreateDefaultTray());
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
        // With no window to post to, or no action to post, the base class decides what happens,
        // including what becomes of the action.
        CWindowContext::QueueAction(pAction);
        return;
    }
    // The control window's handler runs the action and deletes it.
    wxCommandEvent* event = new wxCommandEvent(wxEVT_CUSTOM_EVENT, CUSTOM_EVENT_EXECUTE);
    // The event carries the bare pointer and does not own it. After queueing, the caller must
    // neither use nor delete the action; the queue owns the event itself, and the handler runs
    // from the event loop after this method has returned.
    event->SetClientData(pAction);
    wxQueueEvent(control->GetEventHandler(), event);
}

wxDateTime CApplicationWindowContext::GetDisplayMonth()
{
    const wxDateTime* month = m_App.GetDisplayMonth();
    // Without a month the result is an invalid wxDateTime, so callers check IsValid() before
    // calculating with it.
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
    m_App.RedrawAll(bUpdateBackground, bOnlyMonthChange);
}

void CApplicationWindowContext::RedrawOne(CWindowContainer* pWindow, bool bUpdateBackground, const wxPoint&)
{
    // A window never placed stands beside the others (CWindowLayout), not at a given point.
    if (!pWindow)
        return;
    (void)m_App.RedrawOne(pWindow, bUpdateBackground);
}

void CApplicationWindowContext::SendCommand(int id)
{
    wxWindow* control = m_App.GetControlWindow();
    if (!control)
    {
        CWindowContext::SendCommand(id);
        return;
    }
    // Can live on the stack because ProcessEvent finishes with it before returning; the command's
    // effects may already be visible to the caller then.
    wxCommandEvent command(wxEVT_MENU, id);
    command.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(command);
}

wxMenu* CApplicationWindowContext::CreateMenu(CWindowContainer* pWindow, const wxPoint& pos)
{
    CControlWindow* control = m_App.GetControlWindow();
    // A null result means there is no menu to show. A menu received here is given back through
    // DeleteMenu.
    return control ? control->CreateMenu(pWindow, pos, false) : nullptr;
}

void CApplicationWindowContext::DeleteMenu(wxMenu* pMenu)
{
    // The control window disposes of the menus it made. If it has gone since CreateMenu, the menu
    // is deleted here so that it does not leak; a null menu does no harm in that branch.
    if (CControlWindow* control = m_App.GetControlWindow())
        control->DeleteMenu(pMenu);
    else
        delete pMenu;
}

void CApplicationWindowContext::SetDisplayMonth(const wxDateTime& month)
{
    m_App.SetDisplayMonth(month);
}

CWindowBase* CApplicationWindowContext::GetAlarmWindow()
{
    const SkinData* skin = m_App.GetCurrentSkin();
    return skin ? skin->alarm : nullptr;
}

CTooltipControl* CApplicationWindowContext::GetTooltip()
{
    const SkinData* skin = m_App.GetCurrentSkin();
    // Read from the skin that is current now, so ask again after a change of skin instead of
    // keeping the pointer.
    return skin ? skin->tooltip : nullptr;
}

/*
 * Gives the window code one place to reach the application, with the answers that hold when no
 * application runs: empty lists, null pointers, default settings and a log line instead of an
 * action. Get chooses the context in use, and the static TitleOf goes through it too. The tooltip
 * methods all depend on GetTooltip and do nothing while it returns null. Callers must expect null
 * from most getters, but Get and GetSettings always return a usable object.
 */
#include "Application/Windows/WindowContext.h"

#include <wx/defs.h>
#include <wx/gdicmn.h>
#include <wx/menu.h>

#include "Application/Core/Log.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"
#include "Application/Windows/TooltipControl.h"

// Atomic, so one thread can switch the context while another reads it. This protects the pointer
// only, not the life of the object behind it.
std::atomic<CWindowContext*> CWindowContext::c_Installed{nullptr};
std::atomic<CWindowContext*> CWindowContext::c_Application{nullptr};

CWindowContext::CWindowContext() = default;
CWindowContext::~CWindowContext() = default;

// An installed context wins over the application's, and the plain one serves when neither is set.
// Install(nullptr) therefore brings the application's context back.
CWindowContext& CWindowContext::Get()
{
    static CWindowContext none;
    if (CWindowContext* installed = c_Installed.load())
        return *installed;
    CWindowContext* application = c_Application.load();
    return application ? *application : none;
}

// Only the pointer is kept: the caller owns the context and must take it out again before
// destroying it.
void CWindowContext::Install(CWindowContext* context)
{
    c_Installed.store(context);
}

void CWindowContext::SetApplication(CWindowContext* context)
{
    c_Application.store(context);
}

CConfig* CWindowContext::GetConfig()
{
    return nullptr;
}

const CConfig& CWindowContext::GetSettings()
{
    // Asked on each call, so settings that become available later replace the defaults. The
    // defaults are one shared object that lives until the program ends.
    if (const CConfig* config = GetConfig())
        return *config;
    static const CConfig defaults(false);
    return defaults;
}

wxWindow* CWindowContext::GetControlWindow()
{
    return nullptr;
}

std::vector<CWindowBase*> CWindowContext::GetAllWindows()
{
    return {};
}

CWindowBase* CWindowContext::GetTodayWindow()
{
    return nullptr;
}

CTooltipControl* CWindowContext::GetTooltip()
{
    return nullptr;
}

void CWindowContext::ExecuteAction(const Action* pAction)
{
    if (pAction)
        CLog::DebugArgs("CToskavelin::ExecuteAction(%s): no application runs", CUtil::ActionToString(pAction));
}

// Takes ownership, unlike ExecuteAction: the action is gone on return and must not be used by the
// caller again.
void CWindowContext::QueueAction(Action* pAction)
{
    if (pAction)
        CLog::DebugArgs("The action %s is dropped: no control window runs it", CUtil::ActionToString(pAction));
    delete pAction;
}

wxDateTime CWindowContext::GetDisplayMonth()
{
    // A default wxDateTime is invalid, so callers have to test IsValid before computing with it.
    return wxDateTime();
}

void CWindowContext::SetDisplayMonth(const wxDateTime& month)
{
    CLog::DebugArgs("CToskavelin::SetDisplayMonth(%s): no application runs", month.IsValid() ? month.FormatISODate() : wxString("invalid"));
}

bool CWindowContext::InstallDroppedFile(const wxString& path)
{
    CLog::DebugArgs("CDropTarget::Install(%s): no application runs", path);
    return false;
}

lua_State* CWindowContext::GetLuaState()
{
    return nullptr;
}

CWindowManager* CWindowContext::GetWindowManager()
{
    return nullptr;
}

// The style is ignored and the answer is wxOK even for a question with other buttons, so callers
// go on without waiting.
int CWindowContext::ShowMessage(const wxString& strMessage, const wxString& strCaption, long)
{
    CLog::WarningArgs("%s: %s (no application runs to show it)", strCaption, strMessage);
    return wxOK;
}

CTrayIcon* CWindowContext::GetTrayIcon()
{
    return nullptr;
}

void CWindowContext::SetDefaultTrayIcon(CSkin& skin)
{
    (void)skin;
}

wxString CWindowContext::GetApplicationTitle()
{
    return "Toskavelin";
}

wxString CWindowContext::TitleOf(const wxString& name)
{
    return name + " .:. " + Get().GetApplicationTitle();
}

bool CWindowContext::IsRedrawing()
{
    // While this is true, SnapWindow and SnapResize leave positions and sizes as they are.
    return false;
}

void CWindowContext::RedrawAll(bool bUpdateBackground, bool bOnlyMonthChange)
{
    CLog::DebugArgs("CToskavelin::RedrawAll(%i, %i): no application runs", bUpdateBackground ? 1 : 0,
                    bOnlyMonthChange ? 1 : 0);
}

void CWindowContext::RedrawOne(CWindowContainer*, bool bUpdateBackground, const wxPoint&)
{
    CLog::DebugArgs("CToskavelin::RedrawOne(%i): no application runs", bUpdateBackground ? 1 : 0);
}

CWindowBase* CWindowContext::GetAlarmWindow()
{
    return nullptr;
}

bool CWindowContext::HasTooltipWindow()
{
    return GetTooltip() != nullptr;
}

void CWindowContext::TooltipMouseMove(CWindowContainer* pWindow, wxMouseEvent& event)
{
    if (CTooltipControl* tooltip = GetTooltip())
        tooltip->MouseMove(pWindow, event);
}

void CWindowContext::StopTooltipTimer()
{
    if (CTooltipControl* tooltip = GetTooltip())
        tooltip->StopTooltipTimer();
}

void CWindowContext::SendCommand(int id)
{
    CLog::DebugArgs("CControlWindow::OnCommand(%i): no control window runs", id);
}

wxMenu* CWindowContext::CreateMenu(CWindowContainer*, const wxPoint&)
{
    return nullptr;
}

// Deleting null does nothing, so the result of CreateMenu can be passed here without a test.
void CWindowContext::DeleteMenu(wxMenu* pMenu)
{
    delete pMenu;
}

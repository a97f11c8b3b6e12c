#include "Application/Windows/WindowContext.h"

#include "Application/Core/Log.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"

std::atomic<CWindowContext*> CWindowContext::c_Installed{nullptr};
std::atomic<CWindowContext*> CWindowContext::c_Application{nullptr};

CWindowContext::CWindowContext() = default;
CWindowContext::~CWindowContext() = default;

CWindowContext& CWindowContext::Get()
{
    static CWindowContext none;
    if (CWindowContext* installed = c_Installed.load())
        return *installed;
    CWindowContext* application = c_Application.load();
    return application ? *application : none;
}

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

void CWindowContext::ExecuteAction(const Action* pAction)
{
    if (pAction)
        CLog::DebugArgs("CToskavelin::ExecuteAction(%s): no application runs", CUtil::ActionToString(pAction));
}

void CWindowContext::QueueAction(Action* pAction)
{
    if (pAction)
        CLog::DebugArgs("The action %s is dropped: no control window runs it", CUtil::ActionToString(pAction));
    delete pAction;
}

wxDateTime CWindowContext::GetDisplayMonth()
{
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

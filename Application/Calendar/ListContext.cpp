#include "Application/Calendar/ListContext.h"

#include "Application/Core/Log.h"

std::atomic<CListContext*> CListContext::c_Installed{nullptr};
std::atomic<CListContext*> CListContext::c_Application{nullptr};

CListContext::CListContext() = default;
CListContext::~CListContext() = default;

CListContext& CListContext::Get()
{
    static CListContext none;
    if (CListContext* installed = c_Installed.load())
        return *installed;
    CListContext* application = c_Application.load();
    return application ? *application : none;
}

void CListContext::Install(CListContext* context)
{
    c_Installed.store(context);
}

void CListContext::SetApplication(CListContext* context)
{
    c_Application.store(context);
}

CCalendarManager* CListContext::GetCalendarManager()
{
    return nullptr;
}

CAlarmManager* CListContext::GetAlarmManager()
{
    return nullptr;
}

CWindowAlarm* CListContext::GetAlarm()
{
    return nullptr;
}

CWindowManager* CListContext::GetWindowManager()
{
    return nullptr;
}

bool CListContext::HasTooltipWindow()
{
    return false;
}

wxString CListContext::GetProgramFolder()
{
    return wxString();
}

void CListContext::RedrawAll(bool bUpdateBackground, bool bOnlyMonthChange)
{
    CLog::DebugArgs("CToskavelin::RedrawAll(%s, %s): no application to redraw",
                    bUpdateBackground ? "true" : "false", bOnlyMonthChange ? "true" : "false");
}

void CListContext::OpenEventDialog(const wxString& strGUID, const wxDateTime&, bool, const wxString&)
{
    CLog::DebugArgs("CControlWindow::OpenEventDialog: no control window (%s)", strGUID);
}

void CListContext::OpenTodoDialog(const wxString& strGUID, const wxString&)
{
    CLog::DebugArgs("CControlWindow::OpenTodoDialog: no control window (%s)", strGUID);
}

void CListContext::SetMenuComponentTriggerWindow(const wxString&) {}
void CListContext::SetMenuComponentIds(const wxArrayString&) {}
void CListContext::SetMenuDate(const wxDateTime&) {}
void CListContext::SetMenuStrings(const wxString&, const wxString&) {}

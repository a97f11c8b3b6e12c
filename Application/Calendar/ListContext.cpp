/*
 * Chooses which context callers of Get talk to and supplies the answers for when no application
 * runs, such as null managers or a log entry instead of a redraw. Two atomic pointers hold the
 * candidates, and Get reads them anew on each call.
 */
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
    // Only the pointer is kept, so a context must be replaced or cleared here before it is
    // destroyed.
    c_Installed.store(context);
}

void CListContext::SetApplication(CListContext* context)
{
    c_Application.store(context);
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

wxString CListContext::GetProgramFolder()
{
    return wxString();
}

void CListContext::RedrawAll(bool bUpdateBackground, bool bOnlyMonthChange)
{
    CLog::DebugArgs("CToskavelin::RedrawAll(%s, %s): no application to redraw",
                    bUpdateBackground ? "true" : "false", bOnlyMonthChange ? "true" : "false");
}

void CListContext::SetMenuStrings(const wxString&, const wxString&) {}

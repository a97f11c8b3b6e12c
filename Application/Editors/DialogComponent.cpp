#include "Application/Editors/DialogComponent.h"

#include "Application/Core/Log.h"

void CDialogComponent::ClearCategoryBitmaps()
{
    CLog::Debug("CDialogComponent::ClearCategoryBitmaps: the editors are not built yet");
}

wxString CDialogComponent::GetID() const
{
    return m_ID;
}

void CDialogComponent::SetEventWritten(bool bSuccess, const wxString& strCalendar)
{
    CLog::DebugArgs("CDialogComponent::SetEventWritten(%s, %s): the editors are not built yet",
                    bSuccess ? "true" : "false", strCalendar);
}

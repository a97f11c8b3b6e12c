// The editor's life: joining and leaving the control window's list of open editors, and
// finding the open editors.
#include "Application/Editors/DialogComponent.h"

#include <wx/app.h>
#include <wx/toplevel.h>

#include "Application/Control/AppContext.h"
#include "Application/Control/ControlWindow.h"
#include "Application/Core/Log.h"

CDialogComponent::CDialogComponent(const wxString& strTriggerWindowName) : m_TriggerWindowName(strTriggerWindowName)
{
    if (CControlWindow* control = CAppContext::Get().GetControlWindow())
        control->AddOpenEditorDialog(this);
}

CDialogComponent::~CDialogComponent()
{
    m_AnimTimer.Stop();
    // The rows' controls go with the window; their records go here.
    for (AlarmControl* alarm : m_Alarms)
        delete alarm;
    m_Alarms.clear();
    if (CControlWindow* control = CAppContext::Get().GetControlWindow())
        control->RemoveOpenEditorDialog(this);
}

wxString CDialogComponent::GetID() const
{
    return m_ID;
}

std::vector<CDialogComponent*> CDialogComponent::GetOpenEditors()
{
    std::vector<CDialogComponent*> editors;
    for (wxWindow* window : wxTopLevelWindows)
    {
        auto* editor = dynamic_cast<CDialogComponent*>(window);
        // A destroyed editor waits for the next idle time to go.
        if (editor != nullptr && !editor->IsBeingDeleted() && !wxPendingDelete.Member(editor))
            editors.push_back(editor);
    }
    return editors;
}

CDialogComponent* CDialogComponent::FindOpenEditor(const wxString& strId)
{
    if (strId.empty())
        return nullptr;
    for (CDialogComponent* editor : GetOpenEditors())
    {
        if (editor->GetID() == strId)
            return editor;
    }
    return nullptr;
}

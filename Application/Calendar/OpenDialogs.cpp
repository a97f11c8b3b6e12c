#include "Application/Calendar/OpenDialogs.h"

#include <wx/toplevel.h>

COpenDialogs::COpenDialogs(std::function<void(bool bAnyOpen, wxWindow* pShown)> changed)
    : m_Changed(std::move(changed)), m_AnyOpen(AnyShown(nullptr))
{
    wxEvtHandler::AddFilter(this);
}

COpenDialogs::~COpenDialogs()
{
    wxEvtHandler::RemoveFilter(this);
}

bool COpenDialogs::AnyShown(const wxWindow* pLeaving)
{
    for (const wxWindow* window : wxTopLevelWindows)
        if (window != pLeaving && window->IsShown() && !window->IsBeingDeleted())
            return true;
    return false;
}

int COpenDialogs::FilterEvent(wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type != wxEVT_SHOW && type != wxEVT_DESTROY)
        return Event_Skip;
    auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
    // A window being destroyed may have left the list of top-level windows and its own class
    // already: while one is open, any destruction is looked at.
    if (!window || (type == wxEVT_SHOW ? !window->IsTopLevel() : !m_AnyOpen))
        return Event_Skip;
    const bool open = AnyShown(type == wxEVT_DESTROY ? window : nullptr);
    if (open != m_AnyOpen)
    {
        m_AnyOpen = open;
        if (m_Changed)
            m_Changed(open, open ? window : nullptr);
    }
    return Event_Skip;
}

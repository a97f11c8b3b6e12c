/*
 * A borderless one-pixel frame with no taskbar entry binds its handler for the custom event when
 * constructed; that handler, the update check and the script call each only write a debug line.
 */
#include "ControlWindow.h"

#include "Log.h"

wxDEFINE_EVENT(wxEVT_CUSTOM_EVENT, wxCommandEvent);

CControlWindow::CControlWindow()
    : wxFrame(nullptr, wxID_ANY, "Toskavelin", wxDefaultPosition, wxSize(1, 1), wxFRAME_NO_TASKBAR | wxBORDER_NONE)
{
    // Bound without an id, so events of every id of this type arrive here.
    Bind(wxEVT_CUSTOM_EVENT, &CControlWindow::OnCustomEvent, this);
}

CControlWindow::~CControlWindow()
{
}

void CControlWindow::CheckForUpdates()
{
    CLog::Debug("CControlWindow::CheckForUpdates: the update check is not built yet");
}

void CControlWindow::HandleLuaEvent(int event)
{
    CLog::DebugArgs("CControlWindow::HandleLuaEvent(%i): scripting is not built yet", event);
}

void CControlWindow::OnCustomEvent(wxCommandEvent& event)
{
    CLog::DebugArgs("CControlWindow: custom event %i (text \"%s\", integer %i) is not handled yet", event.GetId(),
                    event.GetString(), event.GetInt());
}

#pragma once
// CControlWindow: the hidden control window. It will own the timers and receive the custom
// command events of every thread; for now it exists, stays hidden and logs what reaches it.

#include <wx/event.h>
#include <wx/frame.h>

// The custom command events (ids 2000 to 2021) that items, dialogs and threads queue to the
// control window.
wxDECLARE_EVENT(wxEVT_CUSTOM_EVENT, wxCommandEvent);

class CControlWindow : public wxFrame
{
public:
    CControlWindow();
    ~CControlWindow() override;

    void CheckForUpdates();
    // Calls the script handlers registered for the event number.
    void HandleLuaEvent(int event);

private:
    void OnCustomEvent(wxCommandEvent& event);
};

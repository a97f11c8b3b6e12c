#pragma once
// CTooltipControl: what the windows, items and menus ask of the skin's one tooltip window. The
// tooltip window sits above them (it holds a list item), so they reach it through this
// interface, which the application hands out (CWindowContext::GetTooltip). GUI thread only.

#include <wx/datetime.h>
#include <wx/gdicmn.h>

#include "Application/Model/CalendarComponent.h"   // CComponentArray

class CWindowContainer;
class wxMouseEvent;
struct TooltipClient;

class CTooltipControl
{
public:
    virtual ~CTooltipControl() = default;

    // The client pending or shown; null when idle.
    virtual TooltipClient* GetCurrentTooltip() const = 0;
    // With bReset the enable counter becomes 0, otherwise it goes up by one; tooltips open
    // only while it is 0 or more.
    virtual void EnableTooltip(bool bReset) = 0;
    // Stops both timers, hides the tooltip at once, forgets the client and counts down by one.
    virtual void DisableTooltip() = 0;
    // A pending tooltip (show delay running) is dropped; a shown one stays.
    virtual void StopTooltipTimer() = 0;
    // Pointer motion over a window (null: over the tray icon, in screen pixels).
    virtual void MouseMove(CWindowContainer* pWindow, wxMouseEvent& evt) = 0;
    // Takes the tray client over, deleting the previous one.
    virtual void SetTrayTooltip(TooltipClient* pClient) = 0;
    // Shows the tray client at the screen point for duration milliseconds.
    virtual void ShowTrayTooltip(wxPoint pos, int duration) = 0;
    // A new client the caller owns with one entry per component, or null when none gives one.
    virtual TooltipClient* CreateTooltip(CComponentArray& components, CWindowContainer* pWindow, const wxRect& rect,
                                         const wxDateTime& dtTarget) = 0;
};

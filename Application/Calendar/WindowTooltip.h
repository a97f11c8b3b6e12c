#pragma once
// CWindowTooltip: the skin's one tooltip window, which shows the rich tooltips of every other
// window and of the tray icon. Items register tooltip areas (TooltipClient) on their windows;
// every window reports pointer motion here. When the pointer rests over an area for the show
// delay, the window takes that client, lets its tooltip list build rows from the client's texts,
// sizes itself to them and places itself beside the pointer so that it stays on the display:
// above and to the right when there is room (background frame 1), to the left near the right
// edge (2), below near the top edge (3), below and to the left in the top-right corner (4). It
// stays up while the pointer is over the owning window or over the tooltip itself (for the tray:
// within 16 pixels of where it was asked for). Clicks on a shown tooltip go through to the
// window it belongs to.
//
// States: idle (no client, both timers stopped, hidden), pending (a client, show timer running)
// and shown (a client, visible, tracking timer running). An enable counter, lowered by menus and
// drags, keeps tooltips from opening while it is below 0.
//
// The same class builds the texts of calendar-item tooltips (CreateTooltip and the line
// builders, WindowTooltipTexts.cpp). GUI thread only.

#include <memory>

#include <libical/ical.h>
#include <wx/arrstr.h>
#include <wx/timer.h>

#include "Application/Items/TooltipClient.h"
#include "Application/Windows/TooltipControl.h"
#include "Application/Windows/WindowContainer.h"

class CItemImage;
class CItemListTooltip;
class wxContextMenuEvent;

class CWindowTooltip : public CWindowContainer, public CTooltipControl
{
public:
    static constexpr int c_ShowTimerId = 301;    // one-shot show delay
    static constexpr int c_TrackTimerId = 302;   // periodic check while a tooltip is shown
    // How far (pixels, in x or in y) the pointer may be from where a tray tooltip was asked for.
    static constexpr int c_TrayDistance = 16;

    explicit CWindowTooltip(CSkin* pSkin);
    // Deletes the tray client, then the container.
    ~CWindowTooltip() override;

    // ---- Set-up by the skin reader --------------------------------------------------------
    // The distance between pointer and tooltip corner, multiplied by the window's scale.
    void SetOffset(const wxPoint& offset);
    wxPoint GetOffset() const { return m_Offset; }
    // Left, top, right, bottom distance between the window's edges and the list.
    void SetTextMargins(const wxArrayInt& margins);
    const wxArrayInt& GetTextMargins() const { return m_TextMargins; }
    // Only the first image counts: it becomes the window's first item (drawn below the others)
    // and is taken over; later ones are ignored and left to the caller. One frame per placement.
    // True when the image was taken.
    bool SetTooltipBackground(CItemImage* pBackground);
    CItemImage* GetTooltipBackground() const { return m_TooltipBackground; }
    // Only the first list counts (an item of this window, not owned here); true when taken.
    bool SetTooltipList(CItemListTooltip* pList);
    CItemListTooltip* GetTooltipList() const { return m_TooltipList; }

    // ---- Control (CTooltipControl) --------------------------------------------------------
    TooltipClient* GetCurrentTooltip() const override { return m_CurrentTooltip; }
    void EnableTooltip(bool bReset) override;
    void DisableTooltip() override;
    void StopTooltipTimer() override;
    void MouseMove(CWindowContainer* pWindow, wxMouseEvent& evt) override;
    void SetTrayTooltip(TooltipClient* pClient) override;
    TooltipClient* GetTrayTooltip() const { return m_TrayTooltip.get(); }
    void ShowTrayTooltip(wxPoint pos, int duration) override;
    int GetEnableCount() const { return m_Enabled; }
    bool IsShowTimerRunning() const { return m_ShowTimer.IsRunning(); }
    bool IsTrackTimerRunning() const { return m_Timer.IsRunning(); }
    const wxPoint& GetLastPos() const { return m_LastPos; }
    int GetLastDuration() const { return m_LastDuration; }

    // ---- Texts of calendar items (WindowTooltipTexts.cpp) ---------------------------------
    TooltipClient* CreateTooltip(CComponentArray& components, CWindowContainer* pWindow, const wxRect& rect,
                                 const wxDateTime& dtTarget) override;
    // "Category: a, b" from the CATEGORIES values (translated); empty without any.
    wxString AddCategoriesText(icalcomponent* pIcalComponent);
    // "Recurrence: Daily" and so on from the first RRULE; empty for other rules or none.
    wxString AddRecurrencyText(icalcomponent* pIcalComponent);
    // One "Next alarm: date time" line per computed alarm that will ring; joined by "\n".
    wxString AddNextAlarmText(CalendarComponent* pComponent);

    // ---- Placement ------------------------------------------------------------------------
    struct Placement
    {
        wxPoint position;    // the window's top-left corner
        int frame = 1;       // 1 above right, 2 above left, 3 below right, 4 below left
        wxPoint listShift;   // how far the list moves so that the margins follow the flip
    };
    // Where a window of the size goes for the screen point on the display (null: no display
    // holds the point), with the scaled offset and the text margins.
    static Placement Place(const wxPoint& point, const wxSize& size, const wxPoint& offset,
                           const wxArrayInt& margins, const wxRect* display);

    // ---- Input and timers -----------------------------------------------------------------
    void OnTimer(wxTimerEvent& evt);
    void OnMouseMove(wxMouseEvent& evt);
    void OnLeftDown(wxMouseEvent& evt);
    void OnLeftUp(wxMouseEvent& evt);
    void ForwardMouseEvent(wxMouseEvent& evt);
    void OnMouseLeave(wxMouseEvent&) {}
    void OnContextMenu(wxContextMenuEvent& evt);
    void OnMove(wxMoveEvent&) {}

protected:
    // Shows the current client at the point (screen pixels, relative to the owning window
    // for a window client).
    void ShowTooltip(wxPoint pos);
    void OnShowTimer();
    void OnTrackTimer();

    // What the user holds: with bWithButton Shift, Control, Alt or the left button, else only
    // the three keys. Tests replace the toolkit's state queries.
    virtual bool ModifierDown(bool bWithButton) const;
    // The pointer on the screen.
    virtual wxPoint PointerPosition() const;
    // Whether the pointer is over the window.
    virtual bool PointerOver(CWindowBase* pWindow) const;
    // The rectangle of the display that holds the point; false when none does.
    virtual bool DisplayRect(const wxPoint& point, wxRect& rect) const;

    // Stops both timers, hides (at once with bNow, else with a fade) and forgets the client.
    void Close(bool bNow);
    void StopTimers();
    // max(TooltipShowDelay, 1).
    static int ShowDelay();

    wxTimer m_ShowTimer;
    wxTimer m_Timer;
    wxPoint m_LastPos{0, 0};          // where the tooltip was asked for (see MouseMove)
    int m_LastDuration;               // ms between tracking checks
    int m_Enabled = 0;                // tooltips open while it is 0 or more
    wxArrayInt m_TextMargins;         // left, top, right, bottom
    wxArrayInt m_OriginalImageMargins;
    wxPoint m_Offset{0, 0};           // already scaled
    CItemImage* m_TooltipBackground = nullptr;   // an item of this window
    CItemListTooltip* m_TooltipList = nullptr;   // an item of this window
    TooltipClient* m_CurrentTooltip = nullptr;   // not owned (the tray client excepted)
    std::unique_ptr<TooltipClient> m_TrayTooltip;

    wxDECLARE_EVENT_TABLE();
};

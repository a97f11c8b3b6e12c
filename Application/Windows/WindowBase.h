#pragma once
// CWindowBase: the base of every skinned desktop window (calendar, list and schedule windows,
// the Today, tooltip and alarm windows). It is an event handler, not a toolkit window: the
// native window is the member m_Impl, made by Create and driven from here.
//
// The base owns what every window shares whatever it shows: id and skin, position and the
// sizes the skin allows, the window state, the stacking position, how the finished bitmap
// reaches the desktop (copy, region or native transparency), the opacity and its fades (show,
// hide, pointer over the window), the cursor items ask for and the action of a held button.
// It does not draw: the derived container implements RedrawWindow and RedrawContents, draws
// into one 32-bit bitmap with premultiplied alpha and hands it to SetTransparency.
//
// Fades move the opacity linearly by the wall clock (CClock), so a late tick shortens the
// rest of a fade instead of stretching it; a tick only changes the native opacity.
//
// Threads: GUI thread only, except the static GetMachineID.

#include <wx/bitmap.h>
#include <wx/cursor.h>
#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/longlong.h>
#include <wx/string.h>
#include <wx/timer.h>

#include "Application/Settings/Config.h"   // ePosition, eTransparency
#include "Application/Windows/WindowImplGtk.h"

struct Action;
class CItemEdit;
class CNativeEditControl;
class CSkin;
class wxMenu;
class wxRegion;

// Queued to a window in copy mode to redraw it once it is off the screen: payload 1 hides it
// and queues payload 2, which draws over the fresh desktop and shows it again.
wxDECLARE_EVENT(wxEVT_DELAYED_REDRAW, wxCommandEvent);

enum eWindowState
{
    WINDOW_STATE_VISIBLE = 0,
    WINDOW_STATE_HIDDEN = 1,
    WINDOW_STATE_SMARTLY_HIDDEN = 2,       // the items asked to hide the window
    WINDOW_STATE_MOUSE_OVER_HIDDEN = 3,    // reserved: nothing enters it
    WINDOW_STATE_FORCED_VISIBLE = 4,       // the Today window the user asked to see
};

// Bits of GetSupportFlags().
enum eWindowSupport
{
    WINDOW_SUPPORT_NATIVE_TRANSPARENCY = 0x01,
    WINDOW_SUPPORT_COPY_TRANSPARENCY = 0x02,
    WINDOW_SUPPORT_REGION_TRANSPARENCY = 0x04,
    WINDOW_SUPPORT_ALL_DESKTOPS = 0x08,
    WINDOW_SUPPORT_CLICK_THROUGH = 0x10,
    WINDOW_SUPPORT_ON_DESKTOP = 0x20,
    WINDOW_SUPPORT_ON_BOTTOM = 0x40,
    WINDOW_SUPPORT_FADING = 0x80,
};

class CWindowBase : public wxEvtHandler
{
public:
    // Reads the window's settings for the skin's name and strID; no native window yet, hidden.
    CWindowBase(const wxString& strID, CSkin* skin);
    ~CWindowBase() override;
    CWindowBase(const CWindowBase&) = delete;
    CWindowBase& operator=(const CWindowBase&) = delete;

    // The native window (hidden), on all desktops when ShowInAllDesktops is on, and the
    // one-second pointer check. False when the native window could not be made.
    virtual bool Create();
    // Must redraw the window and, in copy mode with bUpdateBackground, take a fresh copy of the
    // desktop. ShowWindow calls it with (true, true) once the window is shown.
    virtual void RedrawWindow(bool bRedrawAll, bool bUpdateBackground) = 0;
    // Must draw the contents and hand the bitmap to SetTransparency (the delayed redraw).
    virtual void RedrawContents(bool bRedrawAll) = 0;
    // Resizes the native window, never past the screen (LimitToScreen); an override calls
    // this first.
    virtual void SetSize(const wxSize& size);
    // The largest width and the largest height of the desktop's displays: no window is made
    // larger, nor any picture for one. (1024, 768) when no display answers.
    static wxSize GetScreenLimit();
    // The size cut down to the screen limit in each direction.
    static wxSize LimitToScreen(const wxSize& size);

    // ---- Identity, geometry and limits ----------------------------------------------------
    const wxString& GetID() const { return m_ID; }
    CSkin* GetSkin() const { return m_Skin; }
    // Empty without a skin.
    wxString GetSkinName() const;
    wxPoint GetPosition() const { return m_WindowPos; }
    wxSize GetSize() const { return m_WindowSize; }
    wxRect GetRect() const { return wxRect(m_WindowPos, m_WindowSize); }
    void Move(wxPoint pos, bool bUpdateFromReal);
    // dir: wxHORIZONTAL, wxVERTICAL or wxBOTH, on the rectangle (0, 0, screen size).
    void Centre(int dir);
    wxPoint ScreenToClient(const wxPoint& pt) const { return m_Impl.ScreenToClient(pt); }
    wxPoint ClientToScreen(const wxPoint& pt) const { return m_Impl.ClientToScreen(pt); }
    void SetThreshold(int threshold) { m_AlphaThreshold = threshold; }
    int GetThreshold() const { return m_AlphaThreshold; }
    void SetDefaultWindowSize(const wxSize& size) { m_DefaultWindowSize = size; }
    void SetMinimumWindowSize(const wxSize& size) { m_MinimumWindowSize = size; }
    void SetMaximumWindowSize(const wxSize& size) { m_MaximumWindowSize = size; }
    void SetWindowSizeSteps(const wxSize& size) { m_WindowSizeSteps = size; }
    const wxSize& GetDefaultWindowSize() const { return m_DefaultWindowSize; }
    const wxSize& GetMinimumWindowSize() const { return m_MinimumWindowSize; }
    const wxSize& GetMaximumWindowSize() const { return m_MaximumWindowSize; }
    const wxSize& GetWindowSizeSteps() const { return m_WindowSizeSteps; }
    // The size of the contents in skin pixels, which the container sets after its layout.
    void SetRealWindowSize(const wxSize& size) { m_RealWindowSize = size; }

    // ---- State, stacking and visibility ---------------------------------------------------
    eWindowState GetWindowState() const { return m_State; }
    void SetWindowState(eWindowState state) { m_State = state; }
    bool IsShown() const { return m_Impl.IsShown(); }
    // The native window only: state, opacity and fades stay.
    void Show(bool show);
    void ShowWindow(bool bActivate);
    void HideWindow(bool bNow);
    void SetZPosition();
    // Raised; with a window also kept above it.
    void KeepAbove(CWindowBase* pWindow);
    void SetTitle(const wxString& strTitle) { m_Impl.SetTitle(strTitle); }
    void Activate() { m_Impl.Activate(); }
    bool CompareWindowUnderPointer(CWindowBase* otherWindow) const
    {
        return m_Impl.CompareWindowUnderPointer(otherWindow);
    }

    // ---- Drawing and opacity -----------------------------------------------------------------
    // Puts a finished bitmap on the desktop in the window's transparency mode; image becomes
    // the bitmap actually shown.
    void SetTransparency(wxBitmap& image);
    // The bitmap at the window's native size; over bgBitmap (copy mode) when one is given.
    wxBitmap CreateScaledBitmap(wxBitmap& image, wxBitmap* bgBitmap);
    void Refresh(bool eraseBackground, const wxRect* rect) { m_Impl.Refresh(eraseBackground, rect); }
    void SetShape(const wxRegion& region) { m_Impl.SetShape(region); }
    // Applies the opacity at once; with bSave it also becomes the current opacity.
    void SetAlpha(int alpha, bool bSave);
    void ResetAlpha();
    int GetCurrentAlpha() const { return m_CurrentAlpha; }
    // Empties the desktop copy of copy mode, so the next SetTransparency takes it again.
    void ClearBackground() { m_Background = wxBitmap(); }

    // ---- Input -----------------------------------------------------------------------------------
    void CaptureMouse() { m_Impl.CaptureMouse(); }
    void ReleaseMouse() { m_Impl.ReleaseMouse(); }
    bool HasCapture() const { return m_Impl.HasCapture(); }
    // An unforced arrow never replaces another request of the same pointer pass.
    void SetCursor(const wxStockCursor& cursor, bool bForce);
    // Shows the requested cursor and resets the request to the arrow.
    void ApplyCursor();
    wxStockCursor GetRequestedCursor() const { return m_CursorKind; }
    // Runs the action (not owned) once when the button is still held after 500 ms.
    void StartMouseHoldTimer(Action* pAction);
    void StopMouseHoldTimer();
    // Pops the menu up at (x, y) in window coordinates through the control window; returns
    // when the menu closes.
    void PopupMenu(wxMenu* menu, int x, int y);
    CNativeEditControl* CreateEditControl(const wxRect& rect, CItemEdit* pItemEdit)
    {
        return m_Impl.CreateEditControl(rect, pItemEdit);
    }

    // Pointer fades: towards the mouse-over opacity, or back to the normal one (bFadeOut).
    // None starts while the window fades out to be hidden.
    void StartFade(bool bFadeOut);
    bool IsFadingToHide() const;
    void OnMouseEnter(wxMouseEvent& evt);
    void OnMouseLeave(wxMouseEvent& evt);
    void OnMouseMove(wxMouseEvent& evt);
    void OnDelayedRedraw(wxCommandEvent& event);
    void OnFadeTimer(wxTimerEvent& event);
    void OnFadeStartTimer(wxTimerEvent& event);
    void OnClickThroughTimer(wxTimerEvent& event);
    void OnMousePositionTimer(wxTimerEvent& event);
    void OnButtonHoldTimer(wxTimerEvent& event);

    // ---- Platform services -----------------------------------------------------------------
    static int GetSupportFlags() { return CWindowImplGtk::GetSupportFlags(); }
    static bool DoesDesktopSupportNativeTransparency() { return CWindowImplGtk::DoesDesktopSupportNativeTransparency(); }
    // The 20-byte machine identifier of the older stored-password form, computed once; any
    // thread. Callers copy its bytes (the buffer's reference count is not for several threads).
    static const wxMemoryBuffer* GetMachineID() { return CWindowImplGtk::GetMachineID(); }
    static void PlaySound(const wxString& file, bool bLoop) { CWindowImplGtk::PlaySound(file, bLoop); }
    static void StopSound() { CWindowImplGtk::StopSound(); }
    static double GetDPI() { return CWindowImplGtk::GetDPI(); }
    static bool IsDarkMode() { return CWindowImplGtk::IsDarkMode(); }
    static wxString GetPathSeparator() { return CWindowImplGtk::GetPathSeparator(); }
    static bool IsFullScreenApp() { return false; }

    // The native window (tests, native entries).
    CWindowImplGtk& GetImpl() { return m_Impl; }

protected:
    // Whether show, hide and pointer fades change the opacity gradually.
    bool FadingApplies() const;
    eTransparency GetTransparencyType() const;
    // The window's own value of a per-window setting.
    template <typename T> T Setting(const CConfigSetting<T>& setting) const
    {
        return setting.Get(GetSkinName(), m_ID);
    }
    // The windows that TransparencyApplyToAll fades together: the skin's windows and the
    // Today window, each that exists and is shown.
    std::vector<CWindowBase*> ShownSkinWindows() const;
    static bool ModifierDown(const wxMouseEvent& evt);

    wxString m_ID;
    CSkin* m_Skin;                                  // not owned
    wxSize m_WindowSize{0, 0};                      // native size in screen pixels
    wxPoint m_WindowPos{0, 0};                      // as last set by Move
    int m_AlphaThreshold = 64;                      // region mode: below it a pixel is outside
    wxSize m_RealWindowSize{0, 0};                  // contents in skin pixels
    wxSize m_DefaultWindowSize{0, 0};
    wxSize m_MinimumWindowSize{0, 0};
    wxSize m_MaximumWindowSize{0, 0};
    wxSize m_ResizeWindowSize{0, 0};
    wxSize m_WindowSizeSteps{0, 0};
    wxBitmap m_Background;                          // copy mode: the desktop under the window
    eWindowState m_State = WINDOW_STATE_HIDDEN;
    wxCursor m_Cursor;                              // requested for the next ApplyCursor
    wxStockCursor m_CursorKind = wxCURSOR_ARROW;    // the stock cursor m_Cursor was made from
    bool m_ClickThrough;
    ePosition m_WindowZPosition;
    int m_CurrentAlpha = 0;                         // 0 to 255, as now applied
    int m_TargetAlpha = 0;                          // where a running fade ends
    int m_SourceAlpha = 0;                          // where it began
    int m_FadeDuration;                             // ms; 0 without fading
    int m_TransparencyNormal;                       // opacity with the pointer away
    int m_TransparencyMouseOver;                    // opacity with the pointer over it
    wxTimer m_ClickThroughTimer;                    // 100 ms, repeating
    wxTimer m_FadeTimer;                            // 10 ms, repeating
    wxTimer m_FadeStartTimer;                       // FadeDelay ms (at least 1), once
    wxTimer m_MousePosTimer;                        // 1000 ms, repeating, from Create
    wxTimer m_ButtonTimer;                          // 500 ms, once
    wxLongLong m_FadeBegin = 0;                     // wall-clock ms at which the fade began
    Action* m_MouseHoldAction = nullptr;            // not owned
    CWindowImplGtk m_Impl;

    wxDECLARE_EVENT_TABLE();
};

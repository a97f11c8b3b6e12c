#pragma once
// CWindowImplGtk: the native side of a desktop window on GTK 3 and X11. Every CWindowBase holds
// one. It owns the GTK window, the picture shown in it (a premultiplied ARGB32 cairo surface,
// painted with the source operator on every draw; once the window is realised the surface is
// on the display's side, so the process keeps no copy of its pixels) and the window's shape;
// applies opacity, stacking hints and the cursor; and turns the window's GDK events into the
// toolkit's mouse, wheel, key, move and context-menu events, which the desktop window processes
// at once. No toolkit window object exists for a desktop window: painting, input and drops all
// happen here on the raw GTK window.
//
// It also answers a few platform questions for the whole program (support flags, screen scale,
// dark theme, path separator, the machine identifier) and plays alarm sounds through one
// replaceable output (libcanberra by default).
//
// Threads: GUI thread only, except GetMachineID, which any thread may call.

#include <cstddef>
#include <cstdint>
#include <vector>

#include <wx/buffer.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "Application/Settings/Config.h"   // ePosition

class CItemEdit;
class CNativeEditControl;
class CWindowBase;
class wxBitmap;
class wxCursor;
class wxRegion;
struct StandardTooltip;
typedef struct _GtkWidget GtkWidget;
typedef struct _GdkScreen GdkScreen;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_region cairo_region_t;
typedef struct _cairo cairo_t;
typedef struct _GdkEventButton GdkEventButton;
typedef struct _GdkEventMotion GdkEventMotion;
typedef struct _GdkEventCrossing GdkEventCrossing;
typedef struct _GdkEventScroll GdkEventScroll;
typedef struct _GdkEventKey GdkEventKey;
typedef struct _GdkEventConfigure GdkEventConfigure;
typedef struct _GdkDragContext GdkDragContext;
typedef struct _GtkSelectionData GtkSelectionData;

// Where sounds go. The program has one: libcanberra's player unless a test installs its own.
class CSoundOutput
{
public:
    virtual ~CSoundOutput() = default;
    // Starts the file and returns without waiting for it.
    virtual void Play(const wxString& strFilename, bool bLoop) = 0;
    // Stops what Play started.
    virtual void Stop() = 0;
};

class CWindowImplGtk
{
public:
    explicit CWindowImplGtk(CWindowBase* pBaseWindow);
    ~CWindowImplGtk();
    CWindowImplGtk(const CWindowImplGtk&) = delete;
    CWindowImplGtk& operator=(const CWindowImplGtk&) = delete;

    // ---- Lifetime ---------------------------------------------------------------------------
    // A new hidden GTK window; false (logged) when GTK gives none. The stacking position is
    // applied by SetZPosition, not here.
    bool Create(ePosition pos);
    // Releases the shape, the picture and the GTK window with its children.
    void Delete();

    // ---- Visibility, place and size (nothing without a window) -------------------------------
    bool IsShown() const;
    // True when the call changed the visibility. Showing applies the stored shape; hiding
    // returns once the window has left the screen.
    bool Show(bool show);
    wxPoint Move(const wxPoint& pos);
    void SetSize(const wxSize& size);
    void SetZPosition(ePosition pos);
    // Kept above the other window by the window manager when one is given; then raised.
    void KeepAbove(CWindowImplGtk* pWindowImpl);
    void SetInAllDesktops();
    void SetNoFocus();
    void SetTitle(const wxString& strTitle);
    // No effect on this platform.
    void Activate() {}
    void AddTooltip(StandardTooltip*) {}
    void ClearTooltips() {}
    void SetClickThrough(bool) {}

    // ---- Picture, shape, opacity --------------------------------------------------------------
    // The bitmap's bytes are premultiplied already (the program's drawing keeps them so) and
    // are copied as they are; an invalid bitmap is refused and the old picture stays. Only
    // what differs from the picture before is sent to the display.
    void SetBitmap(const wxBitmap& bitmap);
    // The bytes of the picture held in this process: none once it is on the display's side.
    size_t GetPictureBytesInProcess() const;
    // An empty region removes the shape. Applied at once to a visible window, else on Show.
    void SetShape(const wxRegion& region);
    // The same from rectangles that do not overlap (CImageTools::ShapeRectangles); the shape
    // the window has already is not applied again.
    void SetShape(const std::vector<wxRect>& rectangles);
    // alphaValue / 255 when bEnabled and window fading is allowed, else opaque.
    void SetTrueTransparency(bool bEnabled, int alphaValue);
    // Repaints rect (all when null) of a shown window; motion is dropped until it is drawn.
    void Refresh(bool eraseBackground, const wxRect* rect);
    // Repaints only the part of a shown window that the last SetBitmap changed; nothing when
    // the picture is the one shown before.
    void RefreshChanged();
    // Repaints asked for so far: of the whole window, of a part, and left out as unchanged.
    int GetFullRepaints() const { return m_FullRepaints; }
    int GetPartialRepaints() const { return m_PartialRepaints; }
    int GetSkippedRepaints() const { return m_RepaintsSkipped; }
    wxRect GetLastRepaint() const { return m_LastRepaint; }
    // A picture's digest: one hash a row and one a column of its pixels, all a redraw needs
    // of the picture before to find what it changed.
    struct PictureDigest
    {
        std::vector<uint64_t> rows;
        std::vector<uint64_t> columns;
    };
    // Of a picture of rows of stride bytes, four bytes a pixel.
    static PictureDigest Digest(const unsigned char* pixels, int width, int height, int stride);
    // The smallest rectangle holding every pixel that differs between two pictures of the same
    // size: from the first to the last row and column whose hashes differ; empty when equal. A
    // row or column that differs in one pixel always differs in its hash; one that differs in
    // more keeps its hash with a chance of one in 2^64.
    static wxRect ChangedArea(const PictureDigest& before, const PictureDigest& after);
    static wxRect ChangedArea(const unsigned char* before, const unsigned char* after, int width, int height, int stride);

    // ---- Pointer and coordinates ------------------------------------------------------------
    void CaptureMouse();
    void ReleaseMouse();
    bool HasCapture() const;
    wxPoint ScreenToClient(const wxPoint& pt) const;
    wxPoint ClientToScreen(const wxPoint& pt) const;
    void SetCursor(const wxCursor& cursor);
    bool CompareWindowUnderPointer(CWindowBase* otherWindow) const;
    // Delivers a leave event that the window system did not report.
    void SetMouseOutside();
    CNativeEditControl* CreateEditControl(const wxRect& rect, CItemEdit* pItemEdit);

    // The GTK window and the fixed container that holds native entries; null without a window.
    GtkWidget* GetGtkWindow() const { return m_Window; }
    GtkWidget* GetFixed() const { return m_Fixed; }

    // ---- Platform services ------------------------------------------------------------------
    static int GetSupportFlags();
    static bool DoesDesktopSupportNativeTransparency();
    static wxString GetPathSeparator() { return "/"; }
    static double GetDPI();
    static bool IsDarkMode();
    // One process-wide buffer, filled on the first call from the stored-password encoding's
    // reading (CPasswordManager::GetMachineID); the caller must not change it.
    static const wxMemoryBuffer* GetMachineID();
    static void PlaySound(const wxString& strFilename, bool bLoop);
    static void StopSound();
    // Replaces the sound output (not owned); null restores libcanberra's. Returns the one before.
    static CSoundOutput* SetSoundOutput(CSoundOutput* output);

    // The local files of a dropped "text/uri-list": one URI a line, a trailing carriage return
    // dropped, "file:" URIs of this machine decoded with GLib; other schemes and hosts skipped.
    static std::vector<wxString> ParseDroppedFiles(const char* data, int length);

private:
    friend struct CWindowImplGtkSignals;   // the C callbacks of the GTK signals

    // GDK signal handlers; true ends GTK's own handling of the event.
    bool OnDraw(cairo_t* cr);
    bool OnButtonPress(GdkEventButton* event);
    bool OnButtonRelease(GdkEventButton* event);
    bool OnMotion(GdkEventMotion* event);
    bool OnCrossing(GdkEventCrossing* event, bool bEnter);
    bool OnScroll(GdkEventScroll* event);
    bool OnKey(GdkEventKey* event, bool bDown);
    bool OnConfigure(GdkEventConfigure* event);
    void OnScreenChanged();
    void OnScreenSizeChanged();
    void OnDataReceived(GdkDragContext* context, GtkSelectionData* selection, unsigned int time);

    // GTK 3.24 emits the signal of an event that the first handler lets pass a second time on
    // the same toplevel; true for that second emission, so each event is translated once.
    bool IsRepeat(const void* event, int type, unsigned int time);
    void ApplyShape();
    // Moves a picture held in this process to the display's side when the window is realised.
    void KeepPictureOnDisplay();
    // Copies the area of a picture of the same size (an image surface) into m_Surface.
    void SendToDisplay(cairo_surface_t* picture, const wxRect& area);
    void ChooseVisual();
    void ConnectScreen();
    void DisconnectScreen();

    CWindowBase* m_BaseWindow;                 // not owned: owns this object
    GtkWidget* m_Window = nullptr;             // the GTK window; null before Create, after Delete
    GtkWidget* m_Fixed = nullptr;              // child of m_Window, parent of native entries
    cairo_surface_t* m_Surface = nullptr;      // owned: the picture, ARGB32; null before one
    wxSize m_PictureSize;                      // its size in pixels
    PictureDigest m_Digest;                    // its rows' and columns' hashes
    cairo_region_t* m_Region = nullptr;        // owned: the shape; null = the whole rectangle
    std::vector<wxRect> m_ShapeRectangles;     // the shape, when rectangles gave it
    bool m_InsideWindow = false;               // as far as enter and leave notifications tell
    ePosition m_ZPosition = POSITION_NORMAL;   // the stacking position last applied
    bool m_SupportsAlpha;                      // the window uses a visual with alpha
    bool m_IgnoreMotion = false;               // a repaint is pending: motion is dropped
    wxRect m_Changed;                          // what the last SetBitmap changed, until painted
    wxRect m_LastRepaint;                      // the area of the last RefreshChanged repaint
    int m_FullRepaints = 0;
    int m_PartialRepaints = 0;
    int m_RepaintsSkipped = 0;
    GdkScreen* m_Screen = nullptr;             // whose "size-changed" we listen to (not owned)
    unsigned long m_ScreenHandler = 0;         // that signal handler's id
    const void* m_LastEvent = nullptr;         // the GDK event translated last (not owned),
    int m_LastEventType = -1;                  // its type
    unsigned int m_LastEventTime = 0;          // and its time
};

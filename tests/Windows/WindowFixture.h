#pragma once
// Desktop windows in tests: a context with settings of the test's own that records what the
// windows ask of the application, a window that shows a given bitmap and records the events it
// receives, and small helpers for X11 tools and bitmaps.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/bitmap.h>
#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/region.h>
#include <wx/window.h>
#include <wx/utils.h>

#include "ShellCommand.h"
#include "TestMain.h"
#include "Application/Model/Action.h"
#include "Application/Settings/Config.h"
#include "Application/Skins/Skin.h"
#include "Application/Windows/WindowBase.h"
#include "Application/Windows/WindowContext.h"

// Last: Xlib's macros (None, True, Status...) must not reach the headers above.
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>

class CTestWindowContext : public CWindowContext
{
public:
    CConfig* GetConfig() override { return &m_Config; }
    wxWindow* GetControlWindow() override { return m_Control; }
    std::vector<CWindowBase*> GetAllWindows() override { return m_Windows; }
    CWindowBase* GetTodayWindow() override { return m_Today; }
    void ExecuteAction(const Action* pAction) override { m_Executed.push_back(pAction ? pAction->function : "(null)"); }
    bool InstallDroppedFile(const wxString& path) override
    {
        m_Installed.push_back(path);
        return true;
    }

    CConfig m_Config{false};
    wxWindow* m_Control = nullptr;
    std::vector<CWindowBase*> m_Windows;
    CWindowBase* m_Today = nullptr;
    std::vector<wxString> m_Executed;
    std::vector<wxString> m_Installed;
};

// A window whose drawing is a fixed bitmap and whose input is written down as text, one entry
// per event: "LEFT_DOWN 10,20 L" (position, then the buttons the event shows held), "WHEEL 120",
// "CONTEXT_MENU", "ENTER", "LEAVE", "MOTION 3,4", "KEY_DOWN 65".
class CTestWindow : public CWindowBase
{
public:
    explicit CTestWindow(const wxString& id, CSkin* skin = nullptr) : CWindowBase(id, skin)
    {
        for (const wxEventTypeTag<wxMouseEvent>& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
                                 wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK,
                                 wxEVT_MOUSEWHEEL, wxEVT_MOTION, wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW})
            Bind(type, &CTestWindow::Record, this);
        Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& e) {
            m_Events.push_back("CONTEXT_MENU");
            e.Skip();
        });
        Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
            m_Events.push_back(wxString::Format("KEY_DOWN %i", e.GetKeyCode()));
            e.Skip();
        });
        Bind(wxEVT_MOVE, [this](wxMoveEvent& e) {
            m_Moves.push_back(e.GetPosition());
            e.Skip();
        });
    }

    void RedrawWindow(bool, bool bUpdateBackground) override
    {
        ++m_Redraws;
        if (bUpdateBackground)
            ClearBackground();
        Draw();
    }
    void RedrawContents(bool) override
    {
        ++m_ContentRedraws;
        Draw();
    }

    // The button events, the wheel and the context menu, in order (no crossing or motion).
    std::vector<wxString> Clicks() const
    {
        std::vector<wxString> clicks;
        for (const wxString& e : m_Events)
            if (!e.StartsWith("MOTION") && !e.StartsWith("ENTER") && !e.StartsWith("LEAVE"))
                clicks.push_back(e.BeforeFirst(' '));
        return clicks;
    }

    wxBitmap m_Picture;   // what RedrawWindow and RedrawContents hand to SetTransparency
    wxBitmap m_Shown;     // the bitmap SetTransparency made of it
    int m_Redraws = 0;
    int m_ContentRedraws = 0;
    std::vector<wxString> m_Events;
    std::vector<wxPoint> m_Moves;

    // The members the tests look at.
    using CWindowBase::m_Background;
    using CWindowBase::m_ClickThroughTimer;
    using CWindowBase::m_FadeDuration;
    using CWindowBase::m_FadeStartTimer;
    using CWindowBase::m_FadeTimer;
    using CWindowBase::m_MousePosTimer;
    using CWindowBase::m_RealWindowSize;
    using CWindowBase::m_SourceAlpha;
    using CWindowBase::m_TargetAlpha;
    using CWindowBase::m_TransparencyMouseOver;
    using CWindowBase::m_TransparencyNormal;
    using CWindowBase::m_WindowPos;

private:
    void Draw()
    {
        if (!m_Picture.IsOk())
            return;
        m_Shown = m_Picture;
        SetTransparency(m_Shown);
    }

    void Record(wxMouseEvent& e)
    {
        static const std::pair<wxEventType, const char*> c_Names[] = {
            {wxEVT_LEFT_DOWN, "LEFT_DOWN"},     {wxEVT_LEFT_UP, "LEFT_UP"},       {wxEVT_LEFT_DCLICK, "LEFT_DCLICK"},
            {wxEVT_MIDDLE_DOWN, "MIDDLE_DOWN"}, {wxEVT_MIDDLE_UP, "MIDDLE_UP"},   {wxEVT_MIDDLE_DCLICK, "MIDDLE_DCLICK"},
            {wxEVT_RIGHT_DOWN, "RIGHT_DOWN"},   {wxEVT_RIGHT_UP, "RIGHT_UP"},     {wxEVT_RIGHT_DCLICK, "RIGHT_DCLICK"},
            {wxEVT_MOUSEWHEEL, "WHEEL"},        {wxEVT_MOTION, "MOTION"},         {wxEVT_ENTER_WINDOW, "ENTER"},
            {wxEVT_LEAVE_WINDOW, "LEAVE"},
        };
        wxString name = "?";
        for (const auto& entry : c_Names)
            if (entry.first == e.GetEventType())
                name = entry.second;
        if (e.GetEventType() == wxEVT_MOUSEWHEEL)
            name += wxString::Format(" %i", e.GetWheelRotation());
        else if (e.GetEventType() != wxEVT_ENTER_WINDOW && e.GetEventType() != wxEVT_LEAVE_WINDOW)
        {
            wxString flags;
            if (e.LeftIsDown())
                flags += "L";
            if (e.MiddleIsDown())
                flags += "M";
            if (e.RightIsDown())
                flags += "R";
            if (e.ShiftDown())
                flags += "s";
            if (e.ControlDown())
                flags += "c";
            if (e.AltDown())
                flags += "a";
            if (e.MetaDown())
                flags += "m";
            name += wxString::Format(" %i,%i %s", e.GetX(), e.GetY(), flags).Trim();
        }
        m_Events.push_back(name);
        e.Skip();
    }
};

// Installs a context of the test's own for the test's length.
class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override { CWindowContext::Install(&m_Context); }
    void TearDown() override { CWindowContext::Install(nullptr); }

    CConfig& Config() { return m_Context.m_Config; }

    CTestWindowContext m_Context;
};

namespace WindowTestTools
{
// A 32-bit bitmap whose pixels the function gives as red, green, blue, alpha (stored as given).
inline wxBitmap MakeBitmap(int width, int height, const std::function<void(int x, int y, unsigned char* rgba)>& pixel)
{
    wxImage image(width, height, false);
    image.InitAlpha();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            unsigned char rgba[4] = {0, 0, 0, 255};
            pixel(x, y, rgba);
            image.SetRGB(x, y, rgba[0], rgba[1], rgba[2]);
            image.SetAlpha(x, y, rgba[3]);
        }
    return wxBitmap(image, 32);
}

inline wxBitmap SolidBitmap(int width, int height, unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
    return MakeBitmap(width, height, [=](int, int, unsigned char* p) {
        p[0] = r;
        p[1] = g;
        p[2] = b;
        p[3] = a;
    });
}

// The X11 id of a window's GDK window; 0 before it is realised.
inline unsigned long XidOf(CWindowBase& window)
{
    GtkWidget* widget = window.GetImpl().GetGtkWindow();
    GdkWindow* gdkWindow = widget ? gtk_widget_get_window(widget) : nullptr;
    return gdkWindow ? GDK_WINDOW_XID(gdkWindow) : 0;
}

// The screen as a picture (ImageMagick's import); an invalid image when it cannot be taken.
inline wxImage Screenshot(const wxString& file)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    Shell("import -window root " + file.ToStdString());
    wxImage image;
    if (!wxFileExists(file) || !image.LoadFile(file, wxBITMAP_TYPE_PNG))
        return wxImage();
    return image;
}

// The rectangles of a window's X shape (ShapeBounding or ShapeInput), in window coordinates;
// one rectangle of the whole window when it has no shape.
inline std::vector<wxRect> ShapeRectangles(CWindowBase& window, int kind)
{
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    XSync(display, False);
    int count = 0, ordering = 0;
    XRectangle* rects = XShapeGetRectangles(display, XidOf(window), kind, &count, &ordering);
    std::vector<wxRect> result;
    for (int i = 0; i < count; ++i)
        result.emplace_back(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
    if (rects)
        XFree(rects);
    return result;
}

inline bool Inside(const std::vector<wxRect>& rects, int x, int y)
{
    for (const wxRect& rect : rects)
        if (rect.Contains(x, y))
            return true;
    return false;
}

// One X property of a window as xprop prints it.
inline std::string Property(CWindowBase& window, const std::string& name)
{
    return Shell("xprop -id " + std::to_string(XidOf(window)) + " " + name);
}
}   // namespace WindowTestTools

#pragma once
// GUI tests only: the windows another process shows on the test's display, found as
// `xdotool search --onlyvisible --pid` finds them (the whole window tree, each window's
// _NET_WM_PID, viewable ones only), but going on past a window that is destroyed while the tree
// is walked. On the display the GUI tests share, windows come and go all the time, and xdotool
// ends its whole search on the first such window.
#include <sys/types.h>

#include <string>
#include <vector>

#include <wx/image.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>

struct ScreenWindow
{
    unsigned long id;
    std::string title;   // _NET_WM_NAME, else WM_NAME
};

namespace ScreenWindowsDetail
{
inline bool Property(Display* display, Window window, Atom name, Atom type, std::string& value)
{
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(display, window, name, 0, 1 << 16, False, type, &actual, &format, &count,
                                          &left, &data) == Success &&
                       data && actual == type;
    if (found)
        // Xlib hands 32-bit items over as longs.
        value.assign(reinterpret_cast<const char*>(data),
                     count * (format == 32 ? sizeof(long) : static_cast<unsigned long>(format / 8)));
    if (data)
        XFree(data);
    return found;
}

inline void Walk(Display* display, Window window, pid_t pid, std::vector<ScreenWindow>& found)
{
    std::string value;
    if (Property(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, value) &&
        value.size() >= sizeof(long) && *reinterpret_cast<const long*>(value.data()) == pid)
    {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable)
        {
            std::string title;
            if (!Property(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                          XInternAtom(display, "UTF8_STRING", False), title))
                (void)Property(display, window, XA_WM_NAME, XA_STRING, title);
            found.push_back({window, title});
        }
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return;   // gone meanwhile
    for (unsigned int i = 0; i < count; ++i)
        Walk(display, children[i], pid, found);
    if (children)
        XFree(children);
}
}   // namespace ScreenWindowsDetail

// The viewable windows of the process, in the order of the window tree.
inline std::vector<ScreenWindow> VisibleWindowsOf(pid_t pid)
{
    std::vector<ScreenWindow> found;
    GdkDisplay* gdk = gdk_display_get_default();
    if (!gdk || !GDK_IS_X11_DISPLAY(gdk))
        return found;
    Display* display = GDK_DISPLAY_XDISPLAY(gdk);
    gdk_x11_display_error_trap_push(gdk);
    ScreenWindowsDetail::Walk(display, DefaultRootWindow(display), pid, found);
    gdk_x11_display_error_trap_pop_ignored(gdk);
    return found;
}

// Whether the X server shows the window: mapped, with every ancestor mapped. The toolkit counts
// a window as shown as soon as it asks for the map; the window manager maps it some time later.
inline bool ViewableOnServer(unsigned long xid)
{
    GdkDisplay* gdk = gdk_display_get_default();
    if (!gdk || !GDK_IS_X11_DISPLAY(gdk) || !xid)
        return false;
    gdk_x11_display_error_trap_push(gdk);
    XWindowAttributes attributes;
    const bool viewable = XGetWindowAttributes(GDK_DISPLAY_XDISPLAY(gdk), xid, &attributes) &&
                          attributes.map_state == IsViewable;
    gdk_x11_display_error_trap_pop_ignored(gdk);
    return viewable;
}

// What the window shows now, read from the X server without grabbing it (as ImageMagick's
// import does, which holds up every other program on the display while it reads); an invalid
// image when the window is not viewable. Parts that other windows cover show those.
inline wxImage PictureOfWindow(unsigned long xid)
{
    wxImage picture;
    GdkDisplay* gdk = gdk_display_get_default();
    if (!gdk || !GDK_IS_X11_DISPLAY(gdk) || !xid)
        return picture;
    Display* display = GDK_DISPLAY_XDISPLAY(gdk);
    gdk_x11_display_error_trap_push(gdk);
    XWindowAttributes attributes;
    XImage* image = nullptr;
    if (XGetWindowAttributes(display, xid, &attributes) && attributes.map_state == IsViewable)
        image = XGetImage(display, xid, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    gdk_x11_display_error_trap_pop_ignored(gdk);
    if (!image)
        return picture;
    // One channel of a pixel, from its mask, as 0 to 255.
    const auto channel = [](unsigned long pixel, unsigned long mask) {
        if (!mask)
            return 0;
        while (!(mask & 1))
        {
            mask >>= 1;
            pixel >>= 1;
        }
        return static_cast<int>((pixel & mask) * 255 / mask);
    };
    picture.Create(image->width, image->height);
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x)
        {
            const unsigned long pixel = XGetPixel(image, x, y);
            picture.SetRGB(x, y, channel(pixel, image->red_mask), channel(pixel, image->green_mask),
                           channel(pixel, image->blue_mask));
        }
    XDestroyImage(image);
    return picture;
}

// Whether the X window is viewable with its top-left corner at the place on the screen and no
// other program's window stacked over its middle: where a test that moves the real pointer can
// press on it. The window manager maps, places and raises a window some time after it is shown.
inline bool ShownOnTopAt(unsigned long xid, int x, int y)
{
    GdkDisplay* gdk = gdk_display_get_default();
    if (!gdk || !GDK_IS_X11_DISPLAY(gdk) || !xid)
        return false;
    Display* display = GDK_DISPLAY_XDISPLAY(gdk);
    const Window root = DefaultRootWindow(display);
    gdk_x11_display_error_trap_push(gdk);
    XWindowAttributes attributes;
    int atX = 0, atY = 0;
    Window child = 0;
    bool shown = XGetWindowAttributes(display, xid, &attributes) && attributes.map_state == IsViewable &&
                 XTranslateCoordinates(display, xid, root, 0, 0, &atX, &atY, &child) && atX == x && atY == y;
    // The topmost window of the screen under the middle, and the one of the screen's windows that
    // holds ours (the window manager's frame around it, or the window itself).
    Window top = 0;
    shown = shown && XTranslateCoordinates(display, xid, root, attributes.width / 2, attributes.height / 2, &atX,
                                           &atY, &top);
    Window holder = xid;
    while (shown)
    {
        Window rootOf = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, holder, &rootOf, &parent, &children, &count))
            shown = false;
        if (children)
            XFree(children);
        if (!shown || parent == root)
            break;
        holder = parent;
    }
    gdk_x11_display_error_trap_pop_ignored(gdk);
    return shown && top == holder;
}

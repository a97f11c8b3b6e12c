#pragma once
// What the display shows in an area of the screen, read back from the X server (root window
// pixels): for GUI tests that look at what a user sees. Invalid when it cannot be read.
#include <gdk/gdk.h>
#include <wx/gdicmn.h>
#include <wx/image.h>

inline wxImage ScreenPixels(const wxRect& area)
{
    GdkPixbuf* pixbuf =
        gdk_pixbuf_get_from_window(gdk_get_default_root_window(), area.x, area.y, area.width, area.height);
    if (!pixbuf)
        return wxImage();
    wxImage image(area.width, area.height);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf), stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
        {
            const guchar* p = pixels + y * stride + x * channels;
            image.SetRGB(x, y, p[0], p[1], p[2]);
        }
    g_object_unref(pixbuf);
    return image;
}

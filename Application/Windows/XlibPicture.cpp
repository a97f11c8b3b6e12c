#include "Application/Windows/XlibPicture.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo-xlib.h>

bool CXlibPicture::Put(cairo_surface_t* target, cairo_surface_t* picture, int x, int y, int width, int height)
{
    if (!target || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_XLIB ||
        cairo_xlib_surface_get_depth(target) != 32 || !picture ||
        cairo_surface_get_type(picture) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(picture) != CAIRO_FORMAT_ARGB32 || width <= 0 || height <= 0)
        return false;
    const int pictureWidth = cairo_image_surface_get_width(picture);
    const int pictureHeight = cairo_image_surface_get_height(picture);
    if (x < 0 || y < 0 || x + width > pictureWidth || y + height > pictureHeight)
        return false;
    cairo_surface_flush(picture);
    // Rows that are not the picture's whole rows go over from a copy of their own: Xlib would
    // gather them in a buffer of the display's that it keeps for as long as the display lasts.
    const int stride = cairo_image_surface_get_stride(picture);
    const unsigned char* pixels = cairo_image_surface_get_data(picture) + static_cast<size_t>(y) * stride + x * 4;
    std::vector<unsigned char> rows;
    if (width != pictureWidth || stride != width * 4)
    {
        rows.resize(static_cast<size_t>(width) * 4 * height);
        for (int row = 0; row < height; ++row)
            std::memcpy(rows.data() + static_cast<size_t>(row) * width * 4, pixels + static_cast<size_t>(row) * stride,
                        static_cast<size_t>(width) * 4);
        pixels = rows.data();
    }
    XImage image = {};
    image.width = width;
    image.height = height;
    image.format = ZPixmap;
    image.data = const_cast<char*>(reinterpret_cast<const char*>(pixels));
    // Cairo's pixels are 32-bit words in the machine's own byte order, alpha in the top byte;
    // Xlib reorders them for a display of the other order.
    const uint32_t one = 1;
    unsigned char lowest = 0;
    std::memcpy(&lowest, &one, 1);
    image.byte_order = lowest == 1 ? LSBFirst : MSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = image.byte_order;
    image.bitmap_pad = 32;
    image.depth = 32;
    image.bytes_per_line = width * 4;
    image.bits_per_pixel = 32;
    image.red_mask = 0xff0000;
    image.green_mask = 0xff00;
    image.blue_mask = 0xff;
    if (!XInitImage(&image))
        return false;
    Display* display = cairo_xlib_surface_get_display(target);
    const Drawable drawable = cairo_xlib_surface_get_drawable(target);
    cairo_surface_flush(target);   // cairo's own drawing on it first
    GC gc = XCreateGC(display, drawable, 0, nullptr);
    XPutImage(display, drawable, gc, &image, 0, 0, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFreeGC(display, gc);
    cairo_surface_mark_dirty_rectangle(target, x, y, width, height);
    return true;
}

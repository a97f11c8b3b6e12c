#pragma once
// CXlibPicture: pixels of a cairo image surface copied into a 32-bit picture on the X display
// (a cairo Xlib surface) with XPutImage, the pixels going down the display connection. Cairo's
// own copy passes them through shared memory segments which, once touched, stay resident in
// this process for as long as it runs. Apart from the window code so that Xlib's names (None,
// Bool, ButtonPress) meet no other header. GUI thread.

typedef struct _cairo_surface cairo_surface_t;

class CXlibPicture
{
public:
    // Copies the rectangle of picture (an ARGB32 image surface) to the same place of target;
    // false, with nothing done, when target is not a 32-bit Xlib surface.
    static bool Put(cairo_surface_t* target, cairo_surface_t* picture, int x, int y, int width, int height);
};

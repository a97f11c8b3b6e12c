#pragma once
// CControlScale: the theme's check boxes, radio buttons and fields at the screen's scale. The
// theme gives the squares of check boxes, the circles of radio buttons and the least height of
// a field in pixels, while the text in and beside them grows with the screen's resolution: at
// 200 % a check box stayed a 16-pixel square beside text twice as high, and a field was no
// higher than its text. Following the scale, the squares and circles are the theme's sizes
// times the scale (the screen's resolution over 96 dpi), set again whenever the resolution or
// the theme changes; at 100 % or less the theme's own sizes stand. Native check boxes and those
// the toolkit draws in lists (the property grids) both take them. GUI thread only.

class CControlScale
{
public:
    // Starts following the screen's scale for check boxes and radio buttons; later calls do
    // nothing more.
    static void Follow();
    // The height of a one-line field at the screen's scale now: the theme's least height, its
    // frame included, times the scale; 0 when the theme gives none.
    static int FieldHeight();
};

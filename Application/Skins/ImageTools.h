#pragma once
// CImageTools: pixel and colour routines of the skins' drawing. Static helpers, GUI thread.

class wxColour;

class CImageTools
{
public:
    // The colour with hue, saturation and value, then contrast and brightness adjusted; the
    // alpha is kept. Saturation, value, brightness and contrast are clamped to -1 to 1; the
    // hue is in turns and is not clamped.
    static wxColour ChangeColor(const wxColour& colour, double hue, double saturation, double value, double brightness,
                                double contrast);
};

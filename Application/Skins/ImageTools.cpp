#include "Application/Skins/ImageTools.h"

#include <algorithm>

#include <wx/colour.h>
#include <wx/image.h>

namespace
{
// A negative amount scales toward 0, a positive one moves toward top by that share.
double Toward(double x, double amount, double top)
{
    return amount < 0 ? x * (1 + amount) : x + (top - x) * amount;
}
}   // namespace

wxColour CImageTools::ChangeColor(const wxColour& colour, double hue, double saturation, double value,
                                  double brightness, double contrast)
{
    saturation = std::clamp(saturation, -1.0, 1.0);
    value = std::clamp(value, -1.0, 1.0);
    brightness = std::clamp(brightness, -1.0, 1.0);
    contrast = std::clamp(contrast, -1.0, 1.0);

    unsigned char rgb[3] = {colour.Red(), colour.Green(), colour.Blue()};

    if (hue != 0 || saturation != 0 || value != 0)
    {
        wxImage::HSVValue hsv = wxImage::RGBtoHSV(wxImage::RGBValue(rgb[0], rgb[1], rgb[2]));
        hsv.hue += hue;
        if (hsv.hue > 1)
            hsv.hue -= 1;
        else if (hsv.hue < 0)
            hsv.hue += 1;
        hsv.saturation = Toward(hsv.saturation, saturation, 1);
        hsv.value = Toward(hsv.value, value, 1);
        const wxImage::RGBValue back = wxImage::HSVtoRGB(hsv);
        rgb[0] = back.red;
        rgb[1] = back.green;
        rgb[2] = back.blue;
    }

    if (brightness != 0 || contrast != 0)
    {
        for (unsigned char& channel : rgb)
        {
            // The contrast result is not clamped before the brightness step.
            const int c1 = static_cast<int>(channel + (channel - 128) * contrast);
            const int c2 = static_cast<int>(Toward(c1, brightness, 255));
            channel = static_cast<unsigned char>(std::clamp(c2, 0, 255));
        }
    }
    return wxColour(rgb[0], rgb[1], rgb[2], colour.Alpha());
}

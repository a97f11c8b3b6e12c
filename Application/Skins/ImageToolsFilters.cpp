// The colour filters, opacity, inversion, mirroring and blur of CImageTools, on images.
#include "Application/Skins/ImageTools.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <wx/colour.h>
#include <wx/image.h>

namespace
{
// A negative amount scales toward 0, a positive one moves toward top by that share.
double Toward(double x, double amount, double top)
{
    return amount < 0 ? x * (1 + amount) : x + (top - x) * amount;
}

// The filter of one colour, shared by images and colours. Which adjustments run is decided
// once, before their values are clamped.
class CColourFilter
{
public:
    CColourFilter(double hue, double saturation, double value, double brightness, double contrast)
        : m_Hue(hue),
          m_Saturation(std::clamp(saturation, -1.0, 1.0)),
          m_Value(std::clamp(value, -1.0, 1.0)),
          m_Brightness(std::clamp(brightness, -1.0, 1.0)),
          m_Contrast(std::clamp(contrast, -1.0, 1.0)),
          m_Hsv(hue != 0 || saturation != 0 || value != 0),
          m_Levels(brightness != 0 || contrast != 0)
    {
    }

    bool IsActive() const { return m_Hsv || m_Levels; }

    void Apply(unsigned char* rgb) const
    {
        if (m_Hsv)
        {
            wxImage::HSVValue hsv = wxImage::RGBtoHSV(wxImage::RGBValue(rgb[0], rgb[1], rgb[2]));
            hsv.hue += m_Hue;
            if (hsv.hue > 1)
                hsv.hue -= 1;
            else if (hsv.hue < 0)
                hsv.hue += 1;
            hsv.saturation = Toward(hsv.saturation, m_Saturation, 1);
            hsv.value = Toward(hsv.value, m_Value, 1);
            const wxImage::RGBValue back = wxImage::HSVtoRGB(hsv);
            rgb[0] = back.red;
            rgb[1] = back.green;
            rgb[2] = back.blue;
        }
        if (m_Levels)
        {
            for (int c = 0; c < 3; ++c)
            {
                // The contrast result is not clamped before the brightness step.
                const int c1 = static_cast<int>(rgb[c] + (rgb[c] - 128) * m_Contrast);
                const int c2 = static_cast<int>(Toward(c1, m_Brightness, 255));
                rgb[c] = static_cast<unsigned char>(std::clamp(c2, 0, 255));
            }
        }
    }

private:
    double m_Hue;
    double m_Saturation;
    double m_Value;
    double m_Brightness;
    double m_Contrast;
    bool m_Hsv;      // hue, saturation or value is asked for
    bool m_Levels;   // brightness or contrast is asked for
};

size_t PixelCount(const wxImage& image)
{
    return image.IsOk() ? static_cast<size_t>(image.GetWidth()) * static_cast<size_t>(image.GetHeight()) : 0;
}

// One pass of the box blur over count runs of length samples each: sample i of run r is at
// data[r * runStep + i * step] (a byte offset within one colour channel's interleaving).
void BoxPass(const unsigned char* in, unsigned char* out, int length, int runs, size_t step, size_t runStep,
             int radius)
{
    const int64_t width = 2 * int64_t(radius) + 1;
    for (int r = 0; r < runs; ++r)
    {
        const size_t base = static_cast<size_t>(r) * runStep;
        for (int c = 0; c < 3; ++c)
        {
            auto sample = [&](int64_t i) {
                return int64_t(in[base + size_t(std::clamp<int64_t>(i, 0, length - 1)) * step + c]);
            };
            // The window of the first sample: radius copies of the first, the samples 0 ..
            // radius that exist, and copies of the last for the rest.
            const int64_t inside = std::min<int64_t>(radius, length - 1);
            int64_t sum = radius * sample(0) + (radius - inside) * sample(length - 1);
            for (int64_t i = 0; i <= inside; ++i)
                sum += sample(i);
            for (int64_t i = 0; i < length; ++i)
            {
                if (i > 0)
                    sum += sample(i + radius) - sample(i - radius - 1);
                out[base + size_t(i) * step + c] = static_cast<unsigned char>(sum / width);
            }
        }
    }
}
}   // namespace

void CImageTools::ChangeImage(wxImage& image, double hue, double saturation, double value, double brightness,
                              double contrast)
{
    const CColourFilter filter(hue, saturation, value, brightness, contrast);
    const size_t count = PixelCount(image);
    if (!filter.IsActive() || count == 0)
        return;
    unsigned char* rgb = image.GetData();
    for (size_t i = 0; i < count; ++i, rgb += 3)
        filter.Apply(rgb);
}

wxColour CImageTools::ChangeColor(const wxColour& colour, double hue, double saturation, double value,
                                  double brightness, double contrast)
{
    unsigned char rgb[3] = {colour.Red(), colour.Green(), colour.Blue()};
    CColourFilter(hue, saturation, value, brightness, contrast).Apply(rgb);
    return wxColour(rgb[0], rgb[1], rgb[2], colour.Alpha());
}

void CImageTools::MultiplyAlpha(double dValue, const wxImage& srcImage)
{
    unsigned char* alpha = srcImage.IsOk() ? srcImage.GetAlpha() : nullptr;
    if (!alpha || std::isnan(dValue))   // no factor at all (a broken expression) changes nothing
        return;
    const size_t count = PixelCount(srcImage);
    for (size_t i = 0; i < count; ++i)
        alpha[i] = static_cast<unsigned char>(std::clamp(alpha[i] * dValue, 0.0, 255.0));
}

void CImageTools::Invert(const wxImage& srcImage)
{
    const size_t bytes = PixelCount(srcImage) * 3;
    unsigned char* rgb = bytes ? srcImage.GetData() : nullptr;
    for (size_t i = 0; i < bytes; ++i)
        rgb[i] = static_cast<unsigned char>(~rgb[i]);
}

wxImage* CImageTools::Mirror(bool horizontally, const wxImage& srcImage)
{
    auto* mirrored = new wxImage();
    if (!srcImage.IsOk())
        return mirrored;
    const int width = srcImage.GetWidth();
    const int height = srcImage.GetHeight();
    if (!mirrored->Create(width, height, false))
        return mirrored;
    mirrored->InitAlpha();   // opaque when the source has no alpha of its own
    if (!mirrored->GetData() || !mirrored->GetAlpha())
    {
        mirrored->Destroy();
        return mirrored;
    }
    const unsigned char* srcRgb = srcImage.GetData();
    const unsigned char* srcAlpha = srcImage.GetAlpha();
    unsigned char* rgb = mirrored->GetData();
    unsigned char* alpha = mirrored->GetAlpha();
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const int sx = horizontally ? width - 1 - x : x;
            const int sy = horizontally ? y : height - 1 - y;
            const size_t from = size_t(sy) * width + sx;
            const size_t to = size_t(y) * width + x;
            std::memcpy(rgb + to * 3, srcRgb + from * 3, 3);
            if (srcAlpha)
                alpha[to] = srcAlpha[from];
        }
    }
    return mirrored;
}

wxImage CImageTools::Blur(int radius, wxImage& image)
{
    if (radius <= 0 || PixelCount(image) == 0)
        return image;
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    const size_t bytes = PixelCount(image) * 3;

    // Across every row, then down every column of that result.
    std::vector<unsigned char> across(bytes);
    BoxPass(image.GetData(), across.data(), width, height, 3, size_t(width) * 3, radius);
    wxImage blurred = image.Copy();   // a fresh picture with the same alpha plane
    BoxPass(across.data(), blurred.GetData(), height, width, size_t(width) * 3, 3, radius);
    image = blurred;
    return blurred;
}

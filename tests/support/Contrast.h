#pragma once
// Contrast of drawn text as WCAG measures it (AA asks 4.5:1 for text), for tests that look at
// pixels a window or a row drew.
#include <algorithm>
#include <cmath>
#include <map>

#include <wx/image.h>

// The relative luminance of an sRGB colour.
inline double Luminance(unsigned char r, unsigned char g, unsigned char b)
{
    auto linear = [](unsigned char c) {
        const double v = c / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

// The highest contrast any pixel of the picture has against its most common colour (the
// background): that of a text's strokes, for a picture of a background and text only.
inline double HighestContrast(const wxImage& image)
{
    std::map<unsigned long, int> counts;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            ++counts[(static_cast<unsigned long>(image.GetRed(x, y)) << 16) | (image.GetGreen(x, y) << 8) |
                     image.GetBlue(x, y)];
    if (counts.empty())
        return 0;
    const unsigned long most =
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; })
            ->first;
    const double background = Luminance(most >> 16, (most >> 8) & 0xFF, most & 0xFF);
    double highest = 1;
    for (const auto& entry : counts)
    {
        const double l = Luminance(entry.first >> 16, (entry.first >> 8) & 0xFF, entry.first & 0xFF);
        highest = std::max(highest, (std::max(l, background) + 0.05) / (std::min(l, background) + 0.05));
    }
    return highest;
}

// The rotated blit of CImageTools. It works backwards: it finds the box that the turned source
// covers in the destination and, for each destination pixel of the box, turns the pixel's
// position back into the source and samples there.
#include "Application/Skins/ImageTools.h"

#include <algorithm>
#include <cmath>

#include "Application/Skins/ImageToolsPixels.h"

namespace
{
// p turned about p0 by the angle whose cosine is c and sine s; with y pointing down a
// positive angle turns clockwise on the screen.
wxRealPoint rotated_point(const wxRealPoint& p, double c, double s, const wxRealPoint& p0)
{
    const double dx = p.x - p0.x;
    const double dy = p.y - p0.y;
    return wxRealPoint(p0.x + dx * c - dy * s, p0.y + dy * c + dx * s);
}

// One premultiplied source pixel over one destination pixel, the same-size rule of the blits,
// without threshold or clipping.
void DrawAlphaPoint(unsigned char* dest, const unsigned char* src)
{
    ImagePixel::Compose(dest, src);
}

// The nearest integer, halves away from zero.
int Nearest(double x)
{
    return static_cast<int>(x > 0 ? x + 0.5 : x - 0.5);
}

double Squared(double dx, double dy)
{
    return dx * dx + dy * dy;
}

// The two neighbouring source indices of a position: its floor and ceiling inside the source,
// the nearest index at and beyond the edges.
void Neighbours(double v, int size, int& low, int& high)
{
    if (v > 0 && v < size - 1)
    {
        low = static_cast<int>(std::floor(v));
        high = static_cast<int>(std::ceil(v));
    }
    else
        low = high = Nearest(v);
}

// Samples between source pixels by inverse squared distance and composes the sample over the
// destination, or draws the source pixel the position sits exactly on.
void DrawSmooth(const CBitmapPixels& src, const wxRealPoint& at, unsigned char* dest)
{
    const int sw = src.Width();
    const int sh = src.Height();
    if (!(at.x > -0.25 && at.x < sw - 0.75 && at.y > -0.25 && at.y < sh - 0.75))
        return;
    int x1, x2, y1, y2;
    Neighbours(at.x, sw, x1, x2);
    Neighbours(at.y, sh, y1, y2);
    const double d[4] = {Squared(at.x - x1, at.y - y1), Squared(at.x - x2, at.y - y1),
                         Squared(at.x - x2, at.y - y2), Squared(at.x - x1, at.y - y2)};
    const wxPoint exact[4] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
    for (int k = 0; k < 4; ++k)
    {
        if (d[k] < 1e-10)
        {
            DrawAlphaPoint(dest, src.At(exact[k].x, exact[k].y));
            return;
        }
    }
    // The lower row is tested with the second neighbour row, as the sampling was tuned.
    const int ox = x1 < sw - 1 ? 1 : 0;
    const int oy = y2 < sh - 1 ? 1 : 0;
    const unsigned char* q[4] = {src.At(x1, y1), src.At(x1 + ox, y1), src.At(x1 + ox, y1 + oy), src.At(x1, y1 + oy)};
    double total = 0;
    double w[4];
    for (int k = 0; k < 4; ++k)
        total += w[k] = 1 / d[k];
    unsigned char sample[4];
    for (int c = 0; c < 4; ++c)
    {
        const double v = (q[0][c] * w[0] + q[1][c] * w[1] + q[2][c] * w[2] + q[3][c] * w[3]) / total;
        sample[c] = static_cast<unsigned char>(std::clamp(v, 0.0, 255.0));
    }
    // Composed without the copy and keep cases: a transparent sample dims the destination.
    const unsigned sA = sample[3];
    const unsigned dA = dest[3];
    for (int c = 0; c < 3; ++c)
        dest[c] = static_cast<unsigned char>(ImagePixel::Min255(sample[c] + ((dest[c] * (255 - sA)) >> 8)));
    dest[3] = static_cast<unsigned char>(ImagePixel::Min255(dA + sA - ((dA * sA) >> 8)));
}
}   // namespace

wxRect CImageTools::RotateBlit(double angle, const wxBitmap& srcBitmap, const wxPoint& cor, wxBitmap& destBitmap,
                               const wxPoint& pos, int quality)
{
    const int sw = srcBitmap.IsOk() ? srcBitmap.GetWidth() : 0;
    const int sh = srcBitmap.IsOk() ? srcBitmap.GetHeight() : 0;
    // A non-finite angle (a broken skin expression) draws unturned rather than filling the
    // box's arithmetic with NaN.
    if (!std::isfinite(angle))
        angle = 0;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const wxRealPoint p0(cor.x, cor.y);

    const wxRealPoint corners[4] = {
        rotated_point(wxRealPoint(0, 0), c, s, p0), rotated_point(wxRealPoint(0, sh), c, s, p0),
        rotated_point(wxRealPoint(sw, 0), c, s, p0), rotated_point(wxRealPoint(sw, sh), c, s, p0)};
    double minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const wxRealPoint& corner : corners)
    {
        minX = std::min(minX, corner.x);
        maxX = std::max(maxX, corner.x);
        minY = std::min(minY, corner.y);
        maxY = std::max(maxY, corner.y);
    }
    const int x1 = static_cast<int>(std::floor(minX));
    const int y1 = static_cast<int>(std::floor(minY));
    const int x2 = static_cast<int>(std::ceil(maxX));
    const int y2 = static_cast<int>(std::ceil(maxY));
    const wxRect box(pos.x + x1 - cor.x, pos.y + y1 - cor.y, x2 - x1 + 1, y2 - y1 + 1);

    CBitmapPixels src(srcBitmap);
    CBitmapPixels dest(destBitmap);
    if (!src.IsOk() || !dest.IsOk())
        return box;

    for (int y = 0; y < box.height; ++y)
    {
        const int dy = box.y + y;
        if (dy < 0)
            continue;
        if (dy >= dest.Height())
            break;
        for (int x = 0; x < box.width; ++x)
        {
            const int dx = box.x + x;
            if (dx < 0)
                continue;
            if (dx >= dest.Width())
                break;
            const wxRealPoint at = rotated_point(wxRealPoint(x1 + x, y1 + y), c, -s, p0);
            unsigned char* d = dest.At(dx, dy);
            if (quality == 4)
            {
                DrawSmooth(src, at, d);
                continue;
            }
            const int xs = Nearest(at.x);
            const int ys = Nearest(at.y);
            if (xs >= 0 && xs < sw && ys >= 0 && ys < sh)
                DrawAlphaPoint(d, src.At(xs, ys));
        }
    }
    return box;
}

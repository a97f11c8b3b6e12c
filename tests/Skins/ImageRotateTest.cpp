// The rotated blit of the image tools.
#include <cmath>

#include <gtest/gtest.h>
#include <wx/bitmap.h>

#include "Application/Skins/ImageTools.h"
#include "PixelText.h"

using namespace PixelText;

namespace
{
// A w x h opaque source whose pixel (x, y) is (x * 10 + 5, y * 10 + 5, 1).
wxBitmap Source(int w, int h)
{
    std::string text;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            text += std::to_string(x * 10 + 5) + "," + std::to_string(y * 10 + 5) + ",1,255 ";
    return Bitmap(w, h, text);
}

std::string SourcePixel(int x, int y)
{
    return std::to_string(x * 10 + 5) + "," + std::to_string(y * 10 + 5) + ",1,255";
}
}   // namespace

TEST(RotateBlitTest, QuarterTurnsAndPlacement)
{
    struct Row
    {
        const char* name;
        double angle;
        wxPoint pos;
        int quality;
        wxRect box;
        // Where source pixel (x, y) lands, as destination = (ax * x + bx * y + pos.x, ...).
        int ax, bx, ay, by;
    };
    const Row rows[] = {
        {"angle 0, nearest: a copy, box one wider and higher", 0, {10, 20}, 0, {10, 20, 5, 4}, 1, 0, 0, 1},
        {"angle 0, smooth: the same", 0, {10, 20}, 4, {10, 20, 5, 4}, 1, 0, 0, 1},
        {"quality 7 is nearest", 0, {10, 20}, 7, {10, 20, 5, 4}, 1, 0, 0, 1},
        {"a quarter turn clockwise: (x, y) to (pos.x - y, pos.y + x)", M_PI / 2, {10, 20}, 0, {7, 20, 5, 5}, 0, -1,
         1, 0},
        {"half a turn", M_PI, {10, 20}, 0, {6, 17, 5, 5}, -1, 0, 0, -1},
        {"starting above and left of the destination", 0, {-2, -1}, 0, {-2, -1, 5, 4}, 1, 0, 0, 1},
    };
    const wxBitmap src = Source(4, 3);
    for (const Row& row : rows)
    {
        wxBitmap dest = Filled(30, 30, "0,0,0,0");
        const wxRect box = CImageTools::RotateBlit(row.angle, src, wxPoint(0, 0), dest, row.pos, row.quality);
        EXPECT_EQ(box, row.box) << row.name << ": " << box.x << "," << box.y << "," << box.width << "," << box.height;

        std::vector<std::string> expected(30 * 30, "0,0,0,0");
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
            {
                const int dx = row.ax * x + row.bx * y + row.pos.x;
                const int dy = row.ay * x + row.by * y + row.pos.y;
                if (dx >= 0 && dy >= 0 && dx < 30 && dy < 30)
                    expected[size_t(dy * 30 + dx)] = SourcePixel(x, y);
            }
        const std::vector<Pixel> drawn = Pixels(dest);
        for (size_t i = 0; i < drawn.size(); ++i)
            ASSERT_EQ(Join({drawn[i]}, 0), expected[i]) << row.name << " at " << i % 30 << "," << i / 30;
    }
}

TEST(RotateBlitTest, SmoothSamplingBetweenPixels)
{
    // Exactly on a transparent source pixel the opaque destination stays; between pixels a
    // transparent sample dims 200 to 199.
    const wxBitmap clear = Filled(3, 3, "0,0,0,0");
    wxBitmap dest = Filled(20, 20, "200,200,200,255");
    CImageTools::RotateBlit(M_PI / 4, clear, wxPoint(0, 0), dest, wxPoint(10, 10), 4);
    EXPECT_EQ(At(dest, 10, 10), "200,200,200,255");   // source (0, 0)
    EXPECT_EQ(At(dest, 10, 11), "199,199,199,255");   // source (0.71, 0.71)

    // Destination (10, 11) samples source (0.71, 0.71): its four neighbours weigh by inverse
    // squared distance 1, 1.71, 5.83 (the pixel (1, 1)) and 1.71 of 10.24, so a red of 255 at
    // (1, 1) alone gives 255 * 5.83 / 10.24 = 145.
    const wxBitmap one = Bitmap(3, 3, "0,0,0,255 0,0,0,255 0,0,0,255 / 0,0,0,255 255,0,0,255 0,0,0,255 / "
                                      "0,0,0,255 0,0,0,255 0,0,0,255");
    dest = Filled(20, 20, "0,0,0,0");
    CImageTools::RotateBlit(M_PI / 4, one, wxPoint(0, 0), dest, wxPoint(10, 10), 4);
    EXPECT_EQ(At(dest, 10, 11).substr(0, 6), "145,0,");

    // A turned picture of one colour keeps that colour wherever it draws (up to truncation).
    const wxBitmap grey = Filled(6, 6, "100,100,100,255");
    dest = Filled(20, 20, "0,0,0,0");
    CImageTools::RotateBlit(M_PI / 6, grey, wxPoint(3, 3), dest, wxPoint(10, 10), 4);
    int drawn = 0;
    for (const Pixel& p : Pixels(dest))
    {
        if (p[3] == 0)
            continue;
        ++drawn;
        for (int c = 0; c < 3; ++c)
            EXPECT_TRUE(p[c] == 99 || p[c] == 100) << Join({p}, 0);
        EXPECT_GE(p[3], 254) << Join({p}, 0);
    }
    EXPECT_GT(drawn, 30);
}

TEST(RotateBlitTest, NothingToDrawStillGivesTheBox)
{
    wxBitmap dest = Filled(4, 4, "0,0,0,0");
    EXPECT_EQ(CImageTools::RotateBlit(0, Source(2, 2), wxPoint(1, 1), dest, wxPoint(50, 50), 0),
              wxRect(49, 49, 3, 3));
    EXPECT_EQ(Text(dest), Text(Filled(4, 4, "0,0,0,0")));
    EXPECT_EQ(CImageTools::RotateBlit(NAN, Source(2, 2), wxPoint(0, 0), dest, wxPoint(0, 0), 4), wxRect(0, 0, 3, 3));
}

// The blits of the image tools: premultiplied bitmaps composed at the same size and scaled,
// straight-colour images, premultiplication and the clip rectangle. No display is needed.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/image.h>

#include "Application/Settings/Config.h"
#include "Application/Skins/ImageTools.h"
#include "PixelText.h"

using namespace PixelText;

namespace
{
// Every test leaves the clip rectangle empty, whatever it set.
class BlitTest : public ::testing::Test
{
protected:
    // The clip is kept by CImageTools itself and not by a bitmap, so it would outlast the test
    // that set it and cut the blits of the next one. TearDown also runs after a failed ASSERT has
    // left a test halfway, which a reset at the end of a test body would not cover.
    void TearDown() override { CImageTools::SetClipRect(wxRect()); }
};

// Ten by ten opaque pixels, each its own: (x * 10, y * 10, 7).
wxBitmap Numbered(int w, int h)
{
    // Red tells the column and green the row, so a pixel read back names the place it came from.
    // The products must fit in a byte, which allows 26 columns or rows at most (25 * 10 = 250).
    std::string text;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            text += std::to_string(x * 10) + "," + std::to_string(y * 10) + ",7,255 ";
    return Bitmap(w, h, text);
}
}   // namespace

// Each colour becomes (colour * alpha) >> 8 and alpha stays: 255 * 128 = 32640 gives 127, and 255
// * 255 = 65025 gives 254, so even an opaque pixel loses a little.
TEST_F(BlitTest, PremultiplyTable)
{
    struct Row
    {
        const char* straight;
        const char* premultiplied;
    };
    const Row rows[] = {
        {"255,255,255,128", "127,127,127,128"},
        {"255,0,0,255", "254,0,0,255"},   // a shift by 8, not a division by 255
        {"200,100,50,0", "0,0,0,0"},
        {"0,0,0,77", "0,0,0,77"},
    };
    for (const Row& row : rows)
    {
        // PreMultiplyAlpha works in place, so each row needs a bitmap of its own; a second pass
        // over the same pixels would darken them again.
        wxBitmap bitmap = Filled(1, 1, row.straight);
        CImageTools::PreMultiplyAlpha(bitmap);
        EXPECT_EQ(Text(bitmap), row.premultiplied) << row.straight;
    }
}

// The mask's red becomes the new alpha and the colours are premultiplied by it. The old alpha
// plays no part: 90 with red 255 gives (90 * 255) >> 8 = 89, although the pixel came with alpha
// 10. The first mask pixel has full green and blue but red 0, and still clears its pixel.
TEST_F(BlitTest, SetAlphaTakesTheMaskRedChannel)
{
    wxBitmap image = Bitmap(3, 1, "255,255,255,255 255,255,255,255 90,60,30,10");
    const wxBitmap mask = Bitmap(3, 1, "0,255,255,255 128,0,0,0 255,9,9,9");
    CImageTools::SetAlpha(image, mask);
    EXPECT_EQ(Text(image), "0,0,0,0 127,127,127,128 89,59,29,255");

    // A mask smaller than the picture changes only what it covers.
    wxBitmap wide = Filled(2, 1, "200,200,200,255");
    // The second pixel must come back as 200 and not 199, which is what (200 * 255) >> 8 would
    // give: beyond the mask not even the premultiplication is applied.
    CImageTools::SetAlpha(wide, Filled(1, 1, "0,0,0,0"));
    EXPECT_EQ(Text(wide), "0,0,0,0 200,200,200,255");
}

// Each case is run over runs of 1, 4, 9 and 31 equal pixels, so that the composition of 16, 8
// and 4 pixels at a time and the one-pixel tail are all held to the rule.
TEST_F(BlitTest, SameSizeCompositionTable)
{
    struct Row
    {
        const char* name;
        const char* src;
        const char* dest;
        // Compared with the destination's alpha: a pixel is drawn where that alpha is at least the
        // threshold. Alpha 128 is therefore drawn on at 128 and spared at 129, 0 or less draws
        // everywhere, and anything above 255 nowhere.
        int threshold;
        const char* expected;
    };
    // Where both pixels have some alpha, the result is source + ((destination * (255 - source
    // alpha)) >> 8). Light over grey: 127 + ((100 * 127) >> 8) = 127 + 49 = 176. With a source of
    // 255 the sum is 304 and is held at 255. Alpha is the sum of both less their product >> 8: 128
    // + 128 - 64 = 192.
    const Row rows[] = {
        {"half white over black", "128,128,128,128", "0,0,0,255", 0, "128,128,128,255"},
        {"premultiplied white over grey stays light", "127,127,127,128", "100,100,100,255", 0, "176,176,176,255"},
        {"a straight-colour source saturates, never wraps", "255,255,255,128", "100,100,100,255", 0,
         "255,255,255,255"},
        {"both half transparent", "64,0,0,128", "0,0,200,128", 0, "64,0,99,192"},
        {"opaque source replaces", "10,20,30,255", "1,2,3,40", 0, "10,20,30,255"},
        {"transparent source keeps an opaque destination", "0,0,0,0", "9,8,7,255", 0, "9,8,7,255"},
        {"transparent source keeps a faint destination", "0,0,0,0", "1,1,1,1", 0, "1,1,1,1"},
        {"onto transparent: copied as it is", "50,40,30,60", "9,9,9,0", 0, "50,40,30,60"},
        {"transparent onto transparent: copied", "5,5,5,0", "9,9,9,0", 0, "5,5,5,0"},
        {"threshold 1 spares transparent pixels", "10,10,10,255", "0,0,0,0", 1, "0,0,0,0"},
        {"threshold 129 spares alpha 128", "10,10,10,255", "1,1,1,128", 129, "1,1,1,128"},
        {"threshold 128 draws on alpha 128", "10,10,10,255", "1,1,1,128", 128, "10,10,10,255"},
        {"threshold above any alpha draws nothing", "10,10,10,255", "1,1,1,255", 300, "1,1,1,255"},
        {"a negative threshold draws everywhere", "10,10,10,255", "1,1,1,0", -5, "10,10,10,255"},
    };
    for (const Row& row : rows)
    {
        // 31 splits into 16 + 8 + 4 + 3 and 9 into 8 + 1, while 1 is tail alone. A new run length
        // that leaves out one of these parts would let that path go unchecked.
        for (const int width : {1, 4, 9, 31})
        {
            // The blit draws into its destination, so each width starts from a fresh one;
            // otherwise the second run would compose over the first result.
            wxBitmap dest = Filled(width, 1, row.dest);
            CImageTools::AlphaBlitFixed(Filled(width, 1, row.src), wxRect(0, 0, width, 1), dest,
                                        wxRect(0, 0, width, 1), row.threshold);
            for (int x = 0; x < width; ++x)
                EXPECT_EQ(At(dest, x, 0), row.expected) << row.name << ", run of " << width << ", pixel " << x;
        }
    }
}

// Every source alpha over destinations of several alphas, in one row, against the rule pixel by
// pixel; the row starts at several offsets so that each pair meets each width of composition.
// The scaled blit at scale 1 composes by the rule of samples.
TEST_F(BlitTest, RunsMatchTheRuleForEveryAlpha)
{
    // Six destination alphas times 256 source alphas make one row of 1536 pixels, with every pair
    // next to the others. The values include both ends and their neighbours 1 and 254, where
    // rounding and the special cases for 0 and 255 meet.
    const int destAlphas[] = {0, 1, 77, 128, 254, 255};
    std::string srcText, destText;
    std::vector<Pixel> sources, dests;
    for (const int dA : destAlphas)
    {
        for (int sA = 0; sA < 256; ++sA)
        {
            // With no colour above its alpha, the colour sum cannot pass 255, so the rule below
            // needs no limit for colours. Blue equals alpha in both pixels, which puts it right at
            // that bound.
            sources.push_back({sA * 3 / 4, sA / 2, sA, sA});   // well-formed: no colour above alpha
            dests.push_back({dA, dA / 3, dA * 2 / 3, dA});
            srcText += Join({sources.back()}, 0) + " ";
            destText += Join({dests.back()}, 0) + " ";
        }
    }
    const int width = int(sources.size());
    const wxBitmap src = Bitmap(width, 1, srcText);
    for (const bool scaled : {false, true})
    {
        // Source and destination share one rectangle, so pixel i always meets source i. Moving the
        // start only shifts where the groups of 16, 8 and 4 begin, and the pixels before it must
        // stay as they were.
        for (const int start : {0, 1, 5, 9})
        {
            wxBitmap dest = Bitmap(width, 1, destText);
            const wxRect rect(start, 0, width - start, 1);
            if (scaled)
                CImageTools::AlphaBlitScaled(src, rect, dest, rect, 0, 0);
            else
                CImageTools::AlphaBlitFixed(src, rect, dest, rect, 0);
            const std::vector<Pixel> result = Pixels(dest);
            // The loop below indexes the result by source position, so the test has to stop here
            // if the sizes differ.
            ASSERT_EQ(result.size(), sources.size());
            for (int i = 0; i < width; ++i)
            {
                const Pixel& s = sources[size_t(i)];
                const Pixel& d = dests[size_t(i)];
                Pixel r = d;
                // The order of the cases matters. A transparent source leaves the destination
                // alone, except that the same-size blit copies it onto a transparent one. Here
                // both of those pixels are all zero, so that difference does not show; the tables
                // with leftover colour in transparent pixels test it.
                if (i < start || (s[3] == 0 && (scaled || d[3] != 0)))
                    r = d;
                else if (s[3] == 255 || d[3] == 0)
                    r = s;
                else
                {
                    // Source alpha 128 gives the pixel 96,64,128,128 and destination alpha 255
                    // gives 255,85,170,255. The colours become 96 + 126 = 222, 64 + 42 = 106 and
                    // 128 + 84 = 212.
                    for (int c = 0; c < 3; ++c)
                        r[c] = s[c] + ((d[c] * (255 - s[3])) >> 8);
                    // The shift rounds the product down, so the sum can reach 256: 255 + 128 -
                    // 127. Without the limit an opaque destination would be expected to hold a
                    // value no byte can.
                    r[3] = std::min(255, d[3] + s[3] - ((d[3] * s[3]) >> 8));
                }
                ASSERT_EQ(Join({result[size_t(i)]}, 0), Join({r}, 0))
                    << (scaled ? "scaled" : "same size") << ", start " << start << ", source alpha " << s[3]
                    << ", destination alpha " << d[3];
            }
        }
    }
}

// The two rectangles are cut together: a part lost on one side is skipped on the other as well, so
// the remaining pixels keep their pairing. The numbered source shows a slip of even one pixel.
TEST_F(BlitTest, SameSizeSkipsWhatLiesOutside)
{
    const wxBitmap src = Numbered(10, 10);
    struct Row
    {
        const char* name;
        wxRect srcRect;
        wxRect destRect;
        wxRect changed;   // destination pixels drawn
        // With the destination at -5 the shift is 5, so destination pixel 0,0 shows source pixel
        // 5,5. With the source starting at -3 the shift is -3, so the first column drawn is 3 and
        // it shows source column 0.
        int shiftX, shiftY;   // source pixel = destination pixel + shift
    };
    // In the last row 2147483600 + 100 is beyond the largest 32-bit int, 2147483647. A right edge
    // computed in int would overflow, so the case holds the blit to drawing nothing there.
    const Row rows[] = {
        {"destination at (-5,-5): the lower right quarter, top left", {0, 0, 10, 10}, {-5, -5, 10, 10},
         {0, 0, 5, 5}, 5, 5},
        {"destination past the right edge", {0, 0, 10, 10}, {7, 0, 10, 10}, {7, 0, 3, 10}, -7, 0},
        {"source rectangle past the source", {6, 8, 10, 10}, {0, 0, 10, 10}, {0, 0, 4, 2}, 6, 8},
        {"source rectangle starting before the source", {-3, 0, 10, 10}, {0, 0, 10, 10}, {3, 0, 7, 10}, -3, 0},
        {"wholly outside", {0, 0, 10, 10}, {20, 20, 10, 10}, {0, 0, 0, 0}, 0, 0},
        {"empty rectangle", {0, 0, 0, 10}, {0, 0, 0, 10}, {0, 0, 0, 0}, 0, 0},
        {"far coordinates do not overflow", {0, 0, 10, 10}, {2147483600, 2147483600, 100, 100}, {0, 0, 0, 0}, 0, 0},
    };
    for (const Row& row : rows)
    {
        wxBitmap dest = Filled(10, 10, "0,0,0,0");
        CImageTools::AlphaBlitFixed(src, row.srcRect, dest, row.destRect, 0);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
            {
                // The source is read only for pixels inside the changed rectangle, where the
                // shifted position is known to lie in the picture.
                const std::string expected =
                    row.changed.Contains(x, y) ? At(src, x + row.shiftX, y + row.shiftY) : "0,0,0,0";
                ASSERT_EQ(At(dest, x, y), expected) << row.name << " at " << x << "," << y;
            }
    }
}

// A coverage mask tinted with a colour composes to the very pixels of the colour bitmap whose
// alpha SetAlpha set from the mask, over any destination, at any place and under a clip.
TEST_F(BlitTest, TintedCoverageGivesTheColourBitmapsPixels)
{
    const int w = 31, h = 3;   // runs of 16, 8 and 4 pixels and a tail
    std::string maskText;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // The first two columns pin the special values, no coverage and full coverage, in
            // every row; the rest spread over the range and differ from row to row.
            const int c = x == 0 ? 0 : x == 1 ? 255 : (x * 37 + y * 101) % 256;
            maskText += std::to_string(c) + ",0,0,255 ";
        }
    const wxBitmap mask = Bitmap(w, h, maskText);
    // One byte for each mask pixel, row after row without padding. Index w + 2 is therefore column
    // 2 of row 1, whose value is 74 + 101 = 175.
    const std::vector<unsigned char> coverage = CImageTools::Coverage(mask);
    ASSERT_EQ(coverage.size(), size_t(w * h));
    EXPECT_EQ(coverage[1], 255);
    EXPECT_EQ(coverage[w + 2], (2 * 37 + 101) % 256);

    const wxColour colour(200, 100, 50);
    wxBitmap picture = Filled(w, h, "200,100,50,255");
    // SetAlpha also premultiplies, so the reference pixel at full coverage is 199,99,49,255 and
    // not the plain 200,100,50. TintBlit has to round the same way to match it.
    CImageTools::SetAlpha(picture, mask);
    struct Row
    {
        const char* destination;
        wxPoint place;
        wxRect clip;
    } rows[] = {
        {"0,0,0,0", {0, 0}, {}},
        {"10,20,30,255", {4, 1}, {}},
        {"40,40,40,128", {4, 1}, {}},
        {"10,20,30,255", {-5, -1}, {}},
        {"10,20,30,255", {20, 4}, {}},
        {"10,20,30,255", {4, 1}, {6, 2, 10, 1}},
    };
    // The places cover an inner position, one cut at the left and top, and one cut at the right
    // and bottom: from 20,4 the mask would reach column 51 and row 7 of a 40 by 6 picture. The
    // last clip leaves a single row of ten pixels, starting inside the mask.
    for (const Row& row : rows)
    {
        CImageTools::SetClipRect(row.clip);
        wxBitmap expected = Filled(40, 6, row.destination);
        wxBitmap tinted = Filled(40, 6, row.destination);
        CImageTools::AlphaBlitFixed(picture, wxRect(0, 0, w, h), expected, wxRect(row.place, wxSize(w, h)), 0);
        CImageTools::TintBlit(coverage, wxSize(w, h), colour, tinted, row.place);
        EXPECT_EQ(Text(tinted), Text(expected)) << row.destination << " at " << row.place.x << "," << row.place.y;
    }
}

// The clip rectangle holds for every blit but the rotated one, and an empty one lifts it.
TEST_F(BlitTest, ClipRectangleHoldsForEveryBlit)
{
    using Blit = std::function<void(wxBitmap&, wxImage&)>;
    // One opaque colour throughout makes each drawn pixel 9,9,9,255 whatever the sampling, so a
    // single expectation serves all the blits and only the drawn area is tested.
    const wxBitmap src = Filled(10, 10, "9,9,9,255");
    const wxBitmap small = Filled(5, 5, "9,9,9,255");
    const wxImage imageSource = FilledImage(10, 10, "9,9,9,255");
    const struct
    {
        const char* name;
        Blit blit;
        // Tells which of the two targets the blit drew into. Both are passed to each call and the
        // other one stays blank, so a wrong flag makes the comparison read the untouched one.
        bool image;
    } blits[] = {
        {"same size", [&](wxBitmap& d, wxImage&) { CImageTools::AlphaBlitFixed(src, {0, 0, 10, 10}, d, {0, 0, 10, 10}, 0); },
         false},
        {"nearest", [&](wxBitmap& d, wxImage&) { CImageTools::AlphaBlitScaled(small, {0, 0, 5, 5}, d, {0, 0, 10, 10}, 0, 0); },
         false},
        {"smooth", [&](wxBitmap& d, wxImage&) { CImageTools::AlphaBlitScaled(small, {0, 0, 5, 5}, d, {0, 0, 10, 10}, 0, 4); },
         false},
        {"image same size",
         [&](wxBitmap&, wxImage& d) { CImageTools::AlphaBlitFixed(imageSource, {0, 0, 10, 10}, d, {0, 0, 10, 10}, 0); },
         true},
        {"image smooth",
         [&](wxBitmap&, wxImage& d) { CImageTools::AlphaBlitScaled(imageSource, {0, 0, 5, 5}, d, {0, 0, 10, 10}, 0, 4); },
         true},
        {"image nearest",
         [&](wxBitmap&, wxImage& d) { CImageTools::AlphaBlitScaled(imageSource, {0, 0, 5, 5}, d, {0, 0, 10, 10}, 0, 0); },
         true},
    };
    for (const auto& b : blits)
    {
        for (const bool clipped : {true, false})
        {
            // The clipped pass comes first, so the second one shows that an empty rectangle really
            // lifts a clip that was set. It has no size but lies at 3,3: emptiness must be judged
            // by the size and not by the position.
            CImageTools::SetClipRect(clipped ? wxRect(0, 0, 4, 4) : wxRect(3, 3, 0, 0));
            wxBitmap dest = Filled(10, 10, "0,0,0,0");
            wxImage destImage = FilledImage(10, 10, "0,0,0,0");
            b.blit(dest, destImage);
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 10; ++x)
                {
                    const bool drawn = !clipped || (x < 4 && y < 4);
                    const std::string pixel =
                        b.image ? Text(destImage.GetSubImage(wxRect(x, y, 1, 1))) : At(dest, x, y);
                    ASSERT_EQ(pixel, drawn ? "9,9,9,255" : "0,0,0,0")
                        << b.name << (clipped ? " clipped" : " unclipped") << " at " << x << "," << y;
                }
        }
    }
    EXPECT_TRUE(CImageTools::GetClipRect().IsEmpty());
}

// A destination column x reads source position x * source width / destination width, plus the
// start of the source rectangle. For 2 to 4 columns that is 0, 0.5, 1 and 1.5. Nearest drops the
// fraction. Smooth turns 0.5 into weight 128 and mixes 200 and 0 into 100; at 1.5 the right
// neighbour would be column 2, so column 1 is used twice.
TEST_F(BlitTest, ScaledSamplingTable)
{
    struct Row
    {
        const char* name;
        int srcW, srcH;
        const char* src;
        wxRect srcRect;
        int destW, destH;
        const char* dest;
        int quality;
        const char* expected;
    };
    // The last two rows differ only in quality. The source rectangle starts at column 1 of a
    // picture two columns wide, so destination columns 2 and 3 fall on source column 2: smooth
    // repeats column 1 there, nearest leaves the destination untouched.
    const Row rows[] = {
        {"2x1 to 4x1 nearest: columns 0,0,1,1", 2, 1, "200,0,0,255 0,100,0,255", {0, 0, 2, 1}, 4, 1,
         "0,0,0,0 0,0,0,0 0,0,0,0 0,0,0,0", 0, "200,0,0,255 200,0,0,255 0,100,0,255 0,100,0,255"},
        {"2x1 to 4x1 smooth: weights 0,128,0,128", 2, 1, "200,0,0,255 0,100,0,255", {0, 0, 2, 1}, 4, 1,
         "0,0,0,0 0,0,0,0 0,0,0,0 0,0,0,0", 4, "200,0,0,255 100,50,0,255 0,100,0,255 0,100,0,255"},
        {"any quality but 4 is nearest", 2, 1, "200,0,0,255 0,100,0,255", {0, 0, 2, 1}, 4, 1,
         "0,0,0,0 0,0,0,0 0,0,0,0 0,0,0,0", 3, "200,0,0,255 200,0,0,255 0,100,0,255 0,100,0,255"},
        {"1x1 to 3x3 smooth: nine copies", 1, 1, "20,30,40,128", {0, 0, 1, 1}, 3, 3,
         "0,0,0,0 0,0,0,0 0,0,0,0 / 0,0,0,0 0,0,0,0 0,0,0,0 / 0,0,0,0 0,0,0,0 0,0,0,0", 4,
         "20,30,40,128 20,30,40,128 20,30,40,128 / 20,30,40,128 20,30,40,128 20,30,40,128 / "
         "20,30,40,128 20,30,40,128 20,30,40,128"},
        {"4x1 to 2x1 nearest: columns 0 and 2", 4, 1, "1,0,0,255 2,0,0,255 3,0,0,255 4,0,0,255", {0, 0, 4, 1}, 2, 1,
         "0,0,0,0 0,0,0,0", 0, "1,0,0,255 3,0,0,255"},
        {"a transparent sample never draws, even on transparent", 1, 1, "5,5,5,0", {0, 0, 1, 1}, 2, 1,
         "9,9,9,0 9,9,9,255", 0, "9,9,9,0 9,9,9,255"},
        {"the scaled blend saturates", 1, 1, "255,255,255,128", {0, 0, 1, 1}, 2, 1, "100,100,100,255 0,0,0,0", 4,
         "255,255,255,255 255,255,255,128"},
        {"smooth: a source rectangle past the source repeats its edge", 2, 1, "10,0,0,255 90,0,0,255",
         {1, 0, 2, 1}, 4, 1, "0,0,0,0 0,0,0,0 0,0,0,0 0,0,0,0", 4,
         "90,0,0,255 90,0,0,255 90,0,0,255 90,0,0,255"},
        {"nearest: a source rectangle past the source is cut", 2, 1, "10,0,0,255 90,0,0,255", {1, 0, 2, 1}, 4, 1,
         "0,0,0,0 0,0,0,0 0,0,0,0 0,0,0,0", 0, "90,0,0,255 90,0,0,255 0,0,0,0 0,0,0,0"},
    };
    for (const Row& row : rows)
    {
        wxBitmap dest = Bitmap(row.destW, row.destH, row.dest);
        CImageTools::AlphaBlitScaled(Bitmap(row.srcW, row.srcH, row.src), row.srcRect, dest,
                                     wxRect(0, 0, row.destW, row.destH), 0, row.quality);
        EXPECT_EQ(Text(dest), row.expected) << row.name;
    }
}

// The smooth blit against its definition, pixel by pixel: each sample mixes the four source
// pixels around it, ((256 - w) * a + w * b) >> 8 for each byte, across and then down, with the
// columns and rows kept inside the source rectangle as far as it lies in the picture. Drawn onto
// a transparent destination, a sample is copied as it is (a transparent one leaves nothing).
TEST_F(BlitTest, SmoothSamplesMixTheFourPixelsAroundThem)
{
    struct Row
    {
        const char* name;
        int srcW, srcH;
        wxRect srcRect;
        int destW, destH;
        wxRect destRect;
        wxRect clip;
    };
    const Row rows[] = {
        {"stretched both ways", 5, 4, {0, 0, 5, 4}, 37, 29, {0, 0, 37, 29}, {}},
        {"shrunk both ways: rows are skipped", 23, 17, {0, 0, 23, 17}, 6, 5, {0, 0, 6, 5}, {}},
        {"shrunk down, stretched across", 4, 19, {0, 0, 4, 19}, 13, 6, {0, 0, 13, 6}, {}},
        {"a slice keeps to its pixels", 7, 6, {2, 1, 3, 2}, 19, 11, {0, 0, 19, 11}, {}},
        {"a slice past the picture repeats its edge", 6, 5, {4, 3, 5, 5}, 14, 12, {0, 0, 14, 12}, {}},
        {"one row down a column", 5, 1, {0, 0, 5, 1}, 9, 23, {0, 0, 9, 23}, {}},
        {"rows that fall on source rows", 6, 3, {0, 0, 6, 3}, 17, 6, {0, 0, 17, 6}, {}},
        {"the same height, wider", 3, 8, {0, 0, 3, 8}, 11, 8, {0, 0, 11, 8}, {}},
        {"the target partly outside", 5, 5, {0, 0, 5, 5}, 20, 12, {-5, -3, 30, 21}, {}},
        {"clipped inside", 4, 6, {0, 0, 4, 6}, 16, 18, {1, 2, 15, 15}, {3, 2, 9, 7}},
    };
    for (const Row& row : rows)
    {
        // Premultiplied pixels of every alpha, none alike.
        std::vector<Pixel> source;
        // A fixed seed gives the same pixels on each run, so a reported failure can be repeated.
        // The unsigned arithmetic wraps by definition.
        uint32_t seed = 12345;
        for (int i = 0; i < row.srcW * row.srcH; ++i)
        {
            seed = seed * 1103515245u + 12345u;
            // Every third pixel is opaque, so that solid and translucent neighbours get mixed.
            const int alpha = i % 3 == 0 ? 255 : int((seed >> 16) & 255);
            // The remainder by alpha + 1 keeps each colour between 0 and alpha. The expectation
            // relies on it: a mixed sample whose alpha comes out 0 then has no colour either, and
            // equals the blank pixel the blit leaves. With a colour above alpha the two could
            // differ.
            source.push_back({int((seed >> 3) % unsigned(alpha + 1)), int((seed >> 9) % unsigned(alpha + 1)),
                              int((seed >> 21) % unsigned(alpha + 1)), alpha});
        }
        const wxBitmap src = Bitmap(row.srcW, row.srcH, Join(source, row.srcW));
        wxBitmap dest = Filled(row.destW, row.destH, "0,0,0,0");
        CImageTools::SetClipRect(row.clip);
        CImageTools::AlphaBlitScaled(src, row.srcRect, dest, row.destRect, 0, 4);
        CImageTools::SetClipRect(wxRect());

        // Limits a column or row to the part of the source rectangle that lies in the picture. A
        // slice from column 4 with width 5 in a picture of 6 gives 4 to 5. The rectangle must
        // overlap the picture, since std::clamp is undefined when the lower bound exceeds the
        // upper.
        auto inside = [](int64_t v, int start, int length, int size) {
            const int lo = std::max(start, 0), hi = std::min(start + length, size) - 1;
            return int(std::clamp<int64_t>(v, lo, hi));
        };
        // The weights add up to 256, so a mix never leaves the range of its two inputs. Weight 0
        // gives a and 256 gives b; with 64, 10 and 90 mix to (1920 + 5760) >> 8 = 30.
        auto mix = [](const Pixel& a, const Pixel& b, int w) {
            Pixel m(4);
            for (int c = 0; c < 4; ++c)
                m[c] = (a[c] * (256 - w) + b[c] * w) >> 8;
            return m;
        };
        std::vector<Pixel> expected(size_t(row.destW) * size_t(row.destH), Pixel{0, 0, 0, 0});
        // An empty clip means no limit, so it must not be intersected: that would leave nothing to
        // expect. The loops then cut the area to the picture, as the target may begin at negative
        // coordinates.
        const wxRect drawn = row.clip.IsEmpty() ? row.destRect : row.destRect.Intersect(row.clip);
        for (int y = std::max(drawn.y, 0); y < std::min(drawn.GetBottom() + 1, row.destH); ++y)
            for (int x = std::max(drawn.x, 0); x < std::min(drawn.GetRight() + 1, row.destW); ++x)
            {
                // The position is measured from the whole destination rectangle and not from the
                // visible part, so cutting the target does not shift or stretch the picture. With
                // the target at -5, 30 wide and fed from 5 columns, x = 0 reads 5 * 5 / 30 =
                // 0.833: column 0 with weight 213 for column 1.
                const double px = double(x - row.destRect.x) * row.srcRect.width / row.destRect.width + row.srcRect.x;
                const double py = double(y - row.destRect.y) * row.srcRect.height / row.destRect.height + row.srcRect.y;
                const int64_t ix = int64_t(std::floor(px)), iy = int64_t(std::floor(py));
                const int wx = int(std::floor((px - double(ix)) * 256 + 0.5));
                const int wy = int(std::floor((py - double(iy)) * 256 + 0.5));
                const int x0 = inside(ix, row.srcRect.x, row.srcRect.width, row.srcW);
                const int x1 = inside(ix + 1, row.srcRect.x, row.srcRect.width, row.srcW);
                const int y0 = inside(iy, row.srcRect.y, row.srcRect.height, row.srcH);
                const int y1 = inside(iy + 1, row.srcRect.y, row.srcRect.height, row.srcH);
                auto at = [&](int sx, int sy) { return source[size_t(sy) * size_t(row.srcW) + size_t(sx)]; };
                // Both steps round down, so mixing down first and then across could differ in the
                // last bit. The order here has to be the blit's order.
                expected[size_t(y) * size_t(row.destW) + size_t(x)] =
                    mix(mix(at(x0, y0), at(x1, y0), wx), mix(at(x0, y1), at(x1, y1), wx), wy);
            }
        const std::vector<Pixel> result = Pixels(dest);
        ASSERT_EQ(result.size(), expected.size()) << row.name;
        // Counts all wrong pixels but reports just the first three in detail, so a broken blit
        // does not flood the output.
        int wrong = 0;
        for (size_t i = 0; i < result.size(); ++i)
            if (result[i] != expected[i] && ++wrong <= 3)
                ADD_FAILURE() << row.name << ": pixel " << i % size_t(row.destW) << "," << i / size_t(row.destW)
                              << " is " << Join({result[i]}, 0) << ", not " << Join({expected[i]}, 0);
        EXPECT_EQ(wrong, 0) << row.name;
    }
}

TEST_F(BlitTest, ScaledThresholdAndPlacement)
{
    // Half a destination is spared by the threshold; the other half is drawn at an offset.
    wxBitmap dest = Bitmap(4, 1, "0,0,0,0 0,0,0,255 0,0,0,255 0,0,0,0");
    // The rectangle begins at column 1 and runs past the right edge. Column 0 is spared because it
    // lies outside, column 3 because its alpha 0 is below the threshold of 1.
    CImageTools::AlphaBlitScaled(Filled(1, 1, "7,7,7,255"), {0, 0, 1, 1}, dest, {1, 0, 8, 1}, 1, 0);
    EXPECT_EQ(Text(dest), "0,0,0,0 7,7,7,255 7,7,7,255 0,0,0,0");

    dest = Filled(3, 3, "0,0,0,0");
    // Three pixels starting at -1 leave columns and rows 0 and 1 visible, so the third column and
    // row stay blank.
    CImageTools::AlphaBlitScaled(Filled(1, 1, "7,7,7,255"), {0, 0, 1, 1}, dest, {-1, -1, 3, 3}, 0, 4);
    EXPECT_EQ(Text(dest), "7,7,7,255 7,7,7,255 0,0,0,0 / 7,7,7,255 7,7,7,255 0,0,0,0 / 0,0,0,0 0,0,0,0 0,0,0,0");
}

// AlphaBlit picks the same-size blit for equal sizes, else smooth or nearest by ScaleQuality.
TEST_F(BlitTest, AlphaBlitChoosesByTheSizesAndTheSetting)
{
    // AlphaBlit takes no quality argument; the setting reaches it through the context, whose
    // m_Config each row points at the config or at null.
    CTestSkinContext context;
    CConfig config(false);
    const wxBitmap pair = Bitmap(2, 1, "200,0,0,255 0,100,0,255");
    const struct
    {
        const char* name;
        CConfig* config;
        int scaleQuality;
        const char* expected;
    } rows[] = {
        {"no settings: smooth", nullptr, 1, "200,0,0,255 100,50,0,255 0,100,0,255 0,100,0,255"},
        {"ScaleQuality 1: smooth", &config, 1, "200,0,0,255 100,50,0,255 0,100,0,255 0,100,0,255"},
        {"ScaleQuality 0: nearest", &config, 0, "200,0,0,255 200,0,0,255 0,100,0,255 0,100,0,255"},
        {"ScaleQuality 2: nearest", &config, 2, "200,0,0,255 200,0,0,255 0,100,0,255 0,100,0,255"},
    };
    for (const auto& row : rows)
    {
        context.m_Config = row.config;
        // In the row without settings this value has no effect, since the context does not point
        // at the config then.
        config.ScaleQuality = row.scaleQuality;
        wxBitmap dest = Filled(4, 1, "0,0,0,0");
        CImageTools::AlphaBlit(pair, {0, 0, 2, 1}, dest, {0, 0, 4, 1}, 0);
        EXPECT_EQ(Text(dest), row.expected) << row.name;
    }

    // Equal sizes: the same-size rule, which copies a transparent pixel onto a transparent one
    // where a scaled blit would leave it.
    config.ScaleQuality = 0;
    // The context still points at the config after the loop, so quality 0 is in force. A nearest
    // scaled blit would leave 1,1,1,0 here, which makes the choice visible in the result.
    wxBitmap dest = Filled(1, 1, "1,1,1,0");
    CImageTools::AlphaBlit(Filled(1, 1, "5,5,5,0"), {0, 0, 1, 1}, dest, {0, 0, 1, 1}, 0);
    EXPECT_EQ(Text(dest), "5,5,5,0");
}

TEST_F(BlitTest, StraightImageTable)
{
    struct Row
    {
        const char* name;
        const char* src;
        const char* dest;
        const char* expected;
    };
    // Straight colours move from the destination towards the source: destination + (((source -
    // destination) * alpha) >> 8). For 200 over 100 at 128 that is 100 + 50. For 0 over 255 the
    // product is -32640, and the shift rounds it down to -128, giving 127; rounding towards zero
    // would give 128.
    const Row rows[] = {
        {"half over opaque: halfway", "200,0,255,128", "100,100,0,255", "150,50,127,255"},
        {"a darker source floors downwards", "0,0,0,128", "255,255,255,255", "127,127,127,255"},
        {"opaque source replaces", "1,2,3,255", "9,9,9,9", "1,2,3,255"},
        {"onto transparent: copied", "1,2,3,40", "9,9,9,0", "1,2,3,40"},
        {"transparent source keeps", "1,2,3,0", "9,9,9,90", "9,9,9,90"},
        {"alpha as for bitmaps", "0,0,0,128", "0,0,0,128", "0,0,0,192"},
    };
    for (const Row& row : rows)
    {
        wxImage dest = Image(1, 1, row.dest);
        CImageTools::AlphaBlitFixed(Image(1, 1, row.src), {0, 0, 1, 1}, dest, {0, 0, 1, 1}, 0);
        EXPECT_EQ(Text(dest), row.expected) << row.name;
    }

    // Scaled: nearest columns 0,0,1,1; smooth in double precision, rounded.
    const wxImage pair = Image(2, 1, "200,0,0,255 0,101,0,255");
    wxImage dest = Image(4, 1, "0,0,0,0 0,0,0,0 0,0,0,0 0,0,0,0");
    CImageTools::AlphaBlitScaled(pair, {0, 0, 2, 1}, dest, {0, 0, 4, 1}, 0, 0);
    EXPECT_EQ(Text(dest), "200,0,0,255 200,0,0,255 0,101,0,255 0,101,0,255");
    dest = Image(4, 1, "0,0,0,0 0,0,0,0 0,0,0,0 0,0,0,0");
    // Halfway between 0 and 101 is 50.5, which rounds to 51. The shift used for bitmaps would drop
    // the half and give 50, so the odd value tells the two ways apart.
    CImageTools::AlphaBlitScaled(pair, {0, 0, 2, 1}, dest, {0, 0, 4, 1}, 0, 4);
    EXPECT_EQ(Text(dest), "200,0,0,255 100,51,0,255 0,101,0,255 0,101,0,255");

    // Threshold, placement outside, and images without alpha, which are left alone.
    dest = Image(2, 1, "0,0,0,0 5,5,5,255");
    // The target starts at -1, so source pixel 1 falls on column 0 and pixel 2 on column 1. The
    // first is held back by the threshold, because alpha 0 is below 1; the second is drawn.
    CImageTools::AlphaBlitFixed(Image(3, 1, "1,1,1,255 2,2,2,255 3,3,3,255"), {0, 0, 3, 1}, dest, {-1, 0, 3, 1}, 1);
    EXPECT_EQ(Text(dest), "0,0,0,0 3,3,3,255");
    // The last argument makes an image with no alpha channel. Text still shows 255 for it, so the
    // unchanged colour is what proves that nothing was drawn.
    wxImage opaque = Image(1, 1, "5,5,5,255", false);
    CImageTools::AlphaBlitFixed(Image(1, 1, "1,1,1,255"), {0, 0, 1, 1}, opaque, {0, 0, 1, 1}, 0);
    EXPECT_EQ(Text(opaque), "5,5,5,255");
}

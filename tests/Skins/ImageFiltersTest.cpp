// The colour filters, opacity, inversion, mirroring and blur of the image tools, on images.
#include <cmath>
#include <functional>
#include <memory>

#include <gtest/gtest.h>
#include <wx/colour.h>
#include <wx/image.h>

#include "Application/Skins/ImageTools.h"
#include "PixelText.h"

using namespace PixelText;

namespace
{
using Filter = std::function<void(wxImage&)>;

// Binds the five amounts into a callable, so that a table row can hold a filter as data. The
// capture is by value because the parameters are gone by the time the test loop calls the filter.
// An amount of 0 leaves its property alone, which lets the two helpers below single out one of
// them.
Filter Change(double hue, double saturation, double value, double brightness, double contrast)
{
    return [=](wxImage& image) { CImageTools::ChangeImage(image, hue, saturation, value, brightness, contrast); };
}
Filter Brightness(double b)
{
    return Change(0, 0, 0, b, 0);
}
Filter Contrast(double c)
{
    return Change(0, 0, 0, 0, c);
}
}   // namespace

// Every filter on images, one row per case: the picture before, the filter, the picture after.
TEST(ImageFilterTest, FiltersTable)
{
    struct Row
    {
        const char* name;
        int w, h;
        const char* input;
        // Takes the image by mutable reference, so that filters working in place and those
        // returning a new picture fit one signature: the Mirror rows assign their result back to
        // the image.
        Filter filter;
        std::string expected;
        // False builds the picture without an alpha channel. Its pixels still read as alpha 255 in
        // the text, so such rows write 255.
        bool withAlpha = true;
    };
    // Positive brightness moves a channel by that share of its distance to 255, negative
    // brightness towards 0, and the fraction is dropped: 100 + 155 * 0.5 = 177.5 gives 177.
    // Contrast stretches around 128: (200 - 128) * 2 + 128 = 272, clamped to 255. Blur averages 2
    // * radius + 1 pixels, repeating the edge pixel outside the picture: (0 + 0 + 30) / 3 = 10.
    // With radius 100 the first pixel is (101 * 0 + 30 + 99 * 60) / 201 = 29.
    const Row rows[] = {
        {"all five 0: untouched", 2, 1, "1,2,3,4 250,128,7,9", Change(0, 0, 0, 0, 0), "1,2,3,4 250,128,7,9"},
        {"brightness 0.5: 100 to 177, 255 stays", 1, 1, "100,255,0,50", Brightness(0.5), "177,255,127,50"},
        {"brightness -0.5: 100 to 50", 1, 1, "100,255,0,50", Brightness(-0.5), "50,127,0,50"},
        {"brightness beyond 1 is 1", 1, 1, "100,0,3,50", Brightness(7), "255,255,255,50"},
        {"contrast 1: 200 to 255 (272 clamped), 100 to 72", 1, 1, "200,100,128,255", Contrast(1), "255,72,128,255"},
        {"contrast -1: every channel 128", 1, 1, "0,77,255,255", Contrast(-1), "128,128,128,255"},
        {"contrast 1 then brightness 1 on 10: -108, then 255", 1, 1, "10,10,10,255", Change(0, 0, 0, 1, 1),
         "255,255,255,255"},
        {"value 0.5 on pure red stays red", 1, 1, "255,0,0,255", Change(0, 0, 0.5, 0, 0), "255,0,0,255"},
        // The toolkit's conversion back rounds half of 255 up.
        {"value -0.5 on pure red", 1, 1, "255,0,0,255", Change(0, 0, -0.5, 0, 0), "128,0,0,255"},
        {"saturation -1: the grey of the largest channel", 1, 1, "255,0,0,255", Change(0, -1, 0, 0, 0),
         "255,255,255,255"},
        {"saturation 1 on grey: red", 1, 1, "100,100,100,255", Change(0, 1, 0, 0, 0), "100,0,0,255"},
        {"hue 0.5 on red: cyan", 1, 1, "255,0,0,255", Change(0.5, 0, 0, 0, 0), "0,255,255,255"},
        {"hue 1.5 on red: cyan (wrapped once)", 1, 1, "255,0,0,255", Change(1.5, 0, 0, 0, 0), "0,255,255,255"},
        {"hue 0.75 on red", 1, 1, "255,0,0,255", Change(0.75, 0, 0, 0, 0), "128,0,255,255"},
        {"hue -0.25 is hue 0.75", 1, 1, "255,0,0,255", Change(-0.25, 0, 0, 0, 0), "128,0,255,255"},
        {"multiply alpha 0.5: 255 to 127, 1 to 0", 2, 1, "9,9,9,255 9,9,9,1",
         [](wxImage& i) { CImageTools::MultiplyAlpha(0.5, i); }, "9,9,9,127 9,9,9,0"},
        {"multiply alpha 2: 200 to 255", 1, 1, "9,9,9,200", [](wxImage& i) { CImageTools::MultiplyAlpha(2, i); },
         "9,9,9,255"},
        {"multiply alpha below 0: 0", 1, 1, "9,9,9,200", [](wxImage& i) { CImageTools::MultiplyAlpha(-1, i); },
         "9,9,9,0"},
        {"multiply alpha by no number: unchanged", 1, 1, "9,9,9,200",
         [](wxImage& i) { CImageTools::MultiplyAlpha(std::nan(""), i); }, "9,9,9,200"},
        {"multiply alpha without alpha: unchanged", 1, 1, "9,9,9,255",
         [](wxImage& i) { CImageTools::MultiplyAlpha(0.5, i); }, "9,9,9,255", false},
        {"invert: colours only", 2, 1, "0,100,255,7 1,2,3,200", [](wxImage& i) { CImageTools::Invert(i); },
         "255,155,0,7 254,253,252,200"},
        {"blur radius 1 of (0,30,60): edges count twice", 3, 1, "0,0,0,9 30,30,30,8 60,60,60,7",
         [](wxImage& i) { CImageTools::Blur(1, i); }, "10,10,10,9 30,30,30,8 50,50,50,7"},
        {"blur of one column is vertical", 1, 3, "0,0,0,9 / 30,0,0,8 / 60,0,0,7",
         [](wxImage& i) { CImageTools::Blur(1, i); }, "10,0,0,9 / 30,0,0,8 / 50,0,0,7"},
        {"blur both ways", 3, 3, "0,0,0,255 0,0,0,255 0,0,0,255 / 0,0,0,255 90,0,0,255 0,0,0,255 / 0,0,0,255 0,0,0,255 0,0,0,255",
         [](wxImage& i) { CImageTools::Blur(1, i); },
         "10,0,0,255 10,0,0,255 10,0,0,255 / 10,0,0,255 10,0,0,255 10,0,0,255 / 10,0,0,255 10,0,0,255 10,0,0,255"},
        {"blur radius far beyond the picture: the edges fill the window", 3, 1, "0,0,0,255 30,0,0,255 60,0,0,255",
         [](wxImage& i) { CImageTools::Blur(100, i); }, "29,0,0,255 30,0,0,255 30,0,0,255"},
        {"blur radius 0: unchanged", 2, 1, "0,0,0,255 90,0,0,255", [](wxImage& i) { CImageTools::Blur(0, i); },
         "0,0,0,255 90,0,0,255"},
        {"mirror top to bottom", 1, 3, "255,0,0,1 / 0,255,0,2 / 0,0,255,3",
         [](wxImage& i) { i = *std::unique_ptr<wxImage>(CImageTools::Mirror(false, i)); },
         "0,0,255,3 / 0,255,0,2 / 255,0,0,1"},
        {"mirror left to right", 3, 2, "1,0,0,1 2,0,0,2 3,0,0,3 / 4,0,0,4 5,0,0,5 6,0,0,6",
         [](wxImage& i) { i = *std::unique_ptr<wxImage>(CImageTools::Mirror(true, i)); },
         "3,0,0,3 2,0,0,2 1,0,0,1 / 6,0,0,6 5,0,0,5 4,0,0,4"},
        {"mirror without alpha: opaque alpha", 2, 1, "1,2,3,255 4,5,6,255",
         [](wxImage& i) { i = *std::unique_ptr<wxImage>(CImageTools::Mirror(true, i)); }, "4,5,6,255 1,2,3,255",
         false},
    };
    for (const Row& row : rows)
    {
        wxImage image = Image(row.w, row.h, row.input, row.withAlpha);
        row.filter(image);
        // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the name
        // tells which row failed.
        EXPECT_EQ(Text(image), row.expected) << row.name;
    }
}

TEST(ImageFilterTest, ChangeColorSharesTheFilterAndKeepsAlpha)
{
    // 100, 200 and 10 move halfway to 255, to 177.5, 227.5 and 132.5, and lose the fraction; the
    // alpha of 33 passes through.
    EXPECT_EQ(CImageTools::ChangeColor(wxColour(100, 200, 10, 33), 0, 0, 0, 0.5, 0), wxColour(177, 227, 132, 33));
    EXPECT_EQ(CImageTools::ChangeColor(wxColour(1, 2, 3, 4), 0, 0, 0, 0, 0), wxColour(1, 2, 3, 4));
}

// The filters that change an image in place change every copy sharing its pixels; Blur and
// Mirror leave their source alone and hand back a picture of their own.
TEST(ImageFilterTest, WhatChangesInPlace)
{
    wxImage image = Image(3, 1, "0,0,0,200 30,0,0,200 60,0,0,200");
    // Copying a wxImage copies a reference to its pixel data, so both names stand for one buffer
    // here.
    const wxImage shared = image;
    // A const image is accepted although the buffer behind it is written. The alpha goes from 200
    // to 100, then the inversion turns the reds 0, 30, 60 into 255, 225, 195.
    CImageTools::MultiplyAlpha(0.5, shared);
    CImageTools::Invert(shared);
    // Read through image, not shared, to show that the change reached the other handle.
    EXPECT_EQ(Text(image), "255,255,255,100 225,255,255,100 195,255,255,100");

    // Shares the buffer with image again, so that a blur written straight into it would show up in
    // image.
    wxImage blurred = image;
    // Copy() duplicates the pixels. A plain assignment would share them, and the comparisons below
    // could miss a change.
    const wxImage before = image.Copy();
    const wxImage result = CImageTools::Blur(1, blurred);
    // Blur returns the result and also leaves it in its argument, which is why the blur rows of
    // the table can ignore the return value.
    EXPECT_EQ(Text(result), Text(blurred));
    // The reds 255, 225, 195 become (255 + 255 + 225) / 3 = 245, 225 and (225 + 195 + 195) / 3 =
    // 205.
    EXPECT_EQ(Text(result), "245,255,255,100 225,255,255,100 205,255,255,100");
    EXPECT_EQ(Text(image), Text(before));   // the copy that was not passed keeps its pixels

    // The caller owns the image that Mirror returns and must delete it, hence the unique_ptr.
    std::unique_ptr<wxImage> mirrored(CImageTools::Mirror(true, image));
    EXPECT_EQ(Text(image), Text(before));
    // An invalid source still yields an object that can be dereferenced, so the result has to be
    // tested with IsOk(), not by its pointer.
    std::unique_ptr<wxImage> empty(CImageTools::Mirror(true, wxImage()));
    EXPECT_FALSE(empty->IsOk());
}

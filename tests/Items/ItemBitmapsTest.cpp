// Bitmaps drawn by items: at an alignment, scaled uniformly, stretched and tiled in nine slices,
// and the sizes of skin elements.

#include <gtest/gtest.h>

#include "ItemFixture.h"
#include "LogCapture.h"
#include "tests/Skins/PixelText.h"
#include "Application/Items/Item.h"
#include "Application/Skins/ImageTools.h"

namespace
{
// A 30 x 30 picture of nine 10 x 10 regions, each a colour of its own (red 10 to 90 by region,
// row by row); the middle's top-left pixel is a marker (red 255), so each tile leaves one.
wxBitmap NineRegions(bool marker)
{
    wxBitmap bitmap(30, 30, 32);
    wxAlphaPixelData data(bitmap);
    wxAlphaPixelData::Iterator p(data);
    for (int y = 0; y < 30; ++y)
    {
        // Each row starts with MoveTo because 30 increments leave the iterator just past the row's
        // last pixel, which need not be where the next row begins in memory.
        p.MoveTo(data, 0, y);
        for (int x = 0; x < 30; ++x, ++p)
        {
            // Integer division gives the region: at x = 25, y = 12 it is 1 * 3 + 2 = 5, so red is
            // 60.
            const int region = (y / 10) * 3 + x / 10;
            // The marker replaces the first pixel of region 4, whose other pixels hold 50. 255
            // lies outside the region colours 10 to 90, so a search for it finds nothing but
            // markers.
            p.Red() = (marker && x == 10 && y == 10) ? 255 : 10 * (region + 1);
            p.Green() = 0;
            p.Blue() = 0;
            p.Alpha() = 255;
        }
    }
    return bitmap;
}

// The red plane of a bitmap, read once.
class CReds
{
public:
    // The pixels are copied here, so anything drawn on the bitmap afterwards does not show in this
    // object.
    explicit CReds(const wxBitmap& bitmap) : m_Width(bitmap.GetWidth())
    {
        for (const PixelText::Pixel& p : PixelText::Pixels(bitmap))
            m_Red.push_back(p[0]);
    }
    // Relies on the pixels coming row by row from the top: in a 40 wide bitmap (14, 12) is entry
    // 12 * 40 + 14 = 494. The caller keeps x and y inside the bitmap, as an x past the width would
    // read from the next row.
    int operator()(int x, int y) const { return m_Red[size_t(y * m_Width + x)]; }

private:
    int m_Width;
    std::vector<int> m_Red;
};

// The region colour every pixel of the rectangle has, or -1 when they differ.
int UniformRed(const wxBitmap& bitmap, const wxRect& rect)
{
    const CReds RedAt(bitmap);
    // The top-left pixel sets the colour the others must match, so the rectangle must not be
    // empty. No red value is negative, which leaves -1 free for "differs".
    const int red = RedAt(rect.x, rect.y);
    // GetBottom() and GetRight() are the last row and column inside the rectangle, hence the + 1:
    // for {10, 40, 80, 10} y runs from 40 to 49 and x from 10 to 89.
    for (int y = rect.y; y < rect.GetBottom() + 1; ++y)
        for (int x = rect.x; x < rect.GetRight() + 1; ++x)
            if (RedAt(x, y) != red)
                return -1;
    return red;
}

// Order is left, top, right, bottom. DrawBitmap can change the array it is given, so the tests
// keep the result in a variable of their own.
wxArrayInt Margins(int l, int t, int r, int b)
{
    wxArrayInt m;
    m.push_back(l);
    m.push_back(t);
    m.push_back(r);
    m.push_back(b);
    return m;
}
}   // namespace

TEST(ItemBitmaps, StretchedNineSliceKeepsCornersAndStretchesEdgesAndMiddle)
{
    wxBitmap source = NineRegions(false);
    wxBitmap dest = CImageTools::CreateBitmap(100, 50, 0);
    wxArrayInt margins = Margins(10, 10, 10, 10);
    const wxRect drawn = CItem::DrawBitmap(&source, ALIGN_TOP_LEFT, SCALING_STRETCH, margins, dest,
                                           wxRect(0, 0, 100, 50), 0);
    EXPECT_EQ(drawn, wxRect(0, 0, 100, 50));
    // Corners unscaled; the edges and the middle carry their own region's colour to their
    // borders: smooth scaling blends no pixel of a neighbouring slice in.
    struct Row
    {
        const char* name;
        wxRect rect;
        int red;
    } rows[] = {
        {"top-left corner", {0, 0, 10, 10}, 10},
        {"top-right corner", {90, 0, 10, 10}, 30},
        {"bottom-left corner", {0, 40, 10, 10}, 70},
        {"bottom-right corner", {90, 40, 10, 10}, 90},
        {"top edge, 80 wide", {10, 0, 80, 10}, 20},
        {"bottom edge", {10, 40, 80, 10}, 80},
        {"left edge, 30 high", {0, 10, 10, 30}, 40},
        {"right edge", {90, 10, 10, 30}, 60},
        {"middle, 80 x 30", {10, 10, 80, 30}, 50},
    };
    // The comparison is exact: one blended pixel on the seam between a corner (10) and the top
    // edge (20) makes UniformRed return -1, and the row's name tells which slice failed.
    for (const Row& row : rows)
        EXPECT_EQ(UniformRed(dest, row.rect), row.red) << row.name;
}

// Margins of 10 leave a middle of 80 x 30 in the 100 x 50 target, room for 8 x 3 whole tiles and
// so 24 markers, from (10, 10) to (80, 30).
TEST(ItemBitmaps, TiledNineSliceRepeatsTheMiddleEightAcrossAndThreeDown)
{
    wxBitmap source = NineRegions(true);
    wxBitmap dest = CImageTools::CreateBitmap(100, 50, 0);
    wxArrayInt margins = Margins(10, 10, 10, 10);
    CItem::DrawBitmap(&source, ALIGN_TOP_LEFT, SCALING_TILE, margins, dest, wxRect(0, 0, 100, 50), 0);
    std::vector<wxPoint> markers;
    const CReds RedAt(dest);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            if (RedAt(x, y) == 255)
                markers.push_back(wxPoint(x, y));
    std::vector<wxPoint> expected;
    // Built row by row like the scan above, since comparing the vectors also compares the order of
    // the points.
    for (int y = 10; y < 40; y += 10)
        for (int x = 10; x < 90; x += 10)
            expected.push_back(wxPoint(x, y));
    EXPECT_EQ(markers, expected);
    EXPECT_EQ(UniformRed(dest, wxRect(0, 0, 10, 10)), 10);
    EXPECT_EQ(UniformRed(dest, wxRect(90, 40, 10, 10)), 90);
    EXPECT_EQ(UniformRed(dest, wxRect(10, 0, 80, 10)), 20);   // the top edge tiled, unscaled
}

TEST(ItemBitmaps, PlacesAndScalesByTheScaling)
{
    struct Row
    {
        const char* name;
        wxSize bitmap;
        eScaling scaling;
        eAlign align;
        wxRect target;
        // The rectangle DrawBitmap returns. It can be larger than the painted one: with
        // SCALING_NONE it is the whole target, while the 20 x 10 picture lands at ((100 - 20) / 2,
        // (50 - 10) / 2) = (40, 20). With SCALING_UNIFORM it is the fitted picture: 200 x 100 is
        // halved to 100 x 50 and centred at y = 25.
        wxRect result;
        wxRect painted;   // where the picture's pixels land
    } rows[] = {
        {"uniform, wider than the target", {200, 100}, SCALING_UNIFORM, ALIGN_CENTER, {0, 0, 100, 100}, {0, 25, 100, 50},
         {0, 25, 100, 50}},
        {"uniform, higher than the target", {50, 100}, SCALING_UNIFORM, ALIGN_BOTTOM_RIGHT, {0, 0, 100, 100},
         {50, 0, 50, 100}, {50, 0, 50, 100}},
        {"none, centred", {20, 10}, SCALING_NONE, ALIGN_CENTER, {0, 0, 100, 50}, {0, 0, 100, 50}, {40, 20, 20, 10}},
        {"exact size, margins ignored", {40, 30}, SCALING_STRETCH, ALIGN_TOP_LEFT, {5, 5, 40, 30}, {5, 5, 40, 30},
         {5, 5, 40, 30}},
        {"stretch without margins", {10, 10}, SCALING_STRETCH, ALIGN_TOP_LEFT, {10, 10, 60, 20}, {10, 10, 60, 20},
         {10, 10, 60, 20}},
    };
    for (const Row& row : rows)
    {
        wxBitmap source = PixelText::Filled(row.bitmap.x, row.bitmap.y, "200,0,0,255");
        wxBitmap dest = CImageTools::CreateBitmap(100, 100, 0);
        // The width 40 singles out the "exact size" row, the one that gets margins; a new row of
        // that width would get them too.
        wxArrayInt margins = row.bitmap.x == 40 ? Margins(5, 5, 5, 5) : Margins(0, 0, 0, 0);
        const wxRect result = CItem::DrawBitmap(&source, row.align, row.scaling, margins, dest, row.target, 0);
        EXPECT_EQ(result, row.result) << row.name;
        // Counts errors both ways, picture pixels missing inside the painted rectangle and stray
        // ones outside it. The 20 x 10 picture shifted by one column would give 10 + 10 = 20.
        int wrong = 0;
        const CReds RedAt(dest);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                wrong += (RedAt(x, y) == 200) != row.painted.Contains(x, y);
        EXPECT_EQ(wrong, 0) << row.name;
    }
}

TEST(ItemBitmaps, MarginsLargerThanTheBitmapAreCutAndWrittenBack)
{
    wxBitmap source = PixelText::Filled(30, 20, "200,0,0,255");
    wxBitmap dest = CImageTools::CreateBitmap(100, 100, 0);
    // The left margin of 40 exceeds the width of 30 and the bottom one of 25 the height of 20;
    // each is cut to the bitmap's own size.
    wxArrayInt margins = Margins(40, 0, 0, 25);
    CItem::DrawBitmap(&source, ALIGN_TOP_LEFT, SCALING_STRETCH, margins, dest, wxRect(0, 0, 80, 60), 0);
    EXPECT_EQ(CUtil::CreateInts(margins), "30,0,0,20");
}

TEST(ItemBitmaps, NoBitmapDrawsNothing)
{
    wxBitmap dest = CImageTools::CreateBitmap(10, 10, 0);
    wxArrayInt margins = Margins(0, 0, 0, 0);
    // A default-constructed wxBitmap holds no image, so it is a second way of having no picture
    // besides the null pointer.
    wxBitmap invalid;
    EXPECT_TRUE(CItem::DrawBitmap(nullptr, ALIGN_TOP_LEFT, SCALING_STRETCH, margins, dest, wxRect(0, 0, 10, 10), 0)
                    .IsEmpty());
    EXPECT_TRUE(CItem::DrawBitmap(&invalid, ALIGN_TOP_LEFT, SCALING_TILE, margins, dest, wxRect(0, 0, 10, 10), 0)
                    .IsEmpty());
}

TEST(ItemBitmaps, AlignedCopyIsCutToTheTargetWhenAsked)
{
    wxBitmap source = PixelText::Filled(20, 20, "200,0,0,255");
    wxBitmap dest = CImageTools::CreateBitmap(40, 40, 0);
    EXPECT_EQ(CItem::DrawBitmap(dest, source, ALIGN_TOP_LEFT, wxRect(5, 5, 10, 8), wxSize(20, 20), true),
              wxRect(5, 5, 10, 8));
    // The target covers x 5 to 14 and y 5 to 12, so (14, 12) is the last pixel painted and (15,
    // 12) the first one cut off, though the 20 x 20 picture would reach x = 24.
    EXPECT_EQ(CReds(dest)(14, 12), 200);
    EXPECT_EQ(CReds(dest)(15, 12), 0);
    // The picture fits the target here, so nothing needs cutting; its corner is at 40 - 20 = 20
    // both ways.
    EXPECT_EQ(CItem::DrawBitmap(dest, source, ALIGN_BOTTOM_RIGHT, wxRect(0, 0, 40, 40), wxSize(20, 20), false),
              wxRect(20, 20, 20, 20));
}

TEST(ItemBitmaps, ElementSizesByKind)
{
    // Declared before the skin, so it is destroyed after it.
    CItemTestContext context;
    CItemTestSkin skin;
    CElementBitmap* strip = skin.AddBitmap("strip", CItemTestSkin::Solid(12, 7, 1, 2, 3));
    ASSERT_NE(strip, nullptr);
    skin.AddBitmap("single", CItemTestSkin::Solid(16, 9, 1, 2, 3));
    // A strip keeps frame 0 empty: the text then names the frame measured.
    strip->SetBitmap(nullptr, 0);
    // Its size differs from the 12 x 7 picture the strip was added with, so 5 x 4 can only come
    // from frame 2.
    strip->SetBitmap(new wxBitmap(PixelText::Filled(5, 4, "1,1,1,255")), 2);

    AppearanceItem appearance;
    CLogCapture log;
    struct Row
    {
        const char* element;
        const char* text;
        wxSize size;
        // Null means the log is not checked for this row, not that it must be empty.
        const char* logged;
    } rows[] = {
        {"single", "", {16, 9}, nullptr},
        {"strip", "2", {5, 4}, nullptr},
        {"strip", "x", {0, 0}, nullptr},
        {"", "", {0, 0}, nullptr},
        {"missing", "", {0, 0}, "CItem::GetItemSize(): Unable to find the element \"missing\""},
    };
    for (const Row& row : rows)
    {
        // Without this, a message from an earlier row could satisfy a later one.
        log.Clear();
        appearance.element = row.element;
        EXPECT_EQ(CItem::GetElementSize(&skin, &appearance, row.text), row.size) << row.element << " " << row.text;
        log.Flush();
        if (row.logged)
        {
            EXPECT_TRUE(log.Contains(row.logged)) << log.All();
        }
    }
    EXPECT_EQ(CItem::GetElementSize(&skin, nullptr, ""), wxSize(0, 0));
}

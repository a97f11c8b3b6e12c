// The pictures of the image tools: blank bitmaps and images, copies, scaling for the display,
// the built-in images of the resource archive and the debugging aids. No display is needed.
#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "Application/Skins/ImageTools.h"
#include "LogCapture.h"
#include "PixelText.h"
#include "TempDir.h"

using namespace PixelText;

TEST(PictureTest, BlankBitmapsAndImages)
{
    // Captures the log around the refused sizes, to show that they are silent as well as invalid.
    CLogCapture log;
    EXPECT_FALSE(CImageTools::CreateBitmap(0, 10, 255).IsOk());
    EXPECT_FALSE(CImageTools::CreateBitmap(10, 0, 255).IsOk());
    EXPECT_FALSE(CImageTools::CreateBitmap(-1, 5, 255).IsOk());
    EXPECT_FALSE(CImageTools::CreateImage(0, 1, 128).IsOk());
    EXPECT_FALSE(CImageTools::CreateImage(3, -2, 128).IsOk());
    // Flushed before reading, so that pending messages would be seen.
    log.Flush();
    EXPECT_TRUE(log.Lines().empty()) << log.All();

    // The third argument is the alpha of every pixel, and the colour is black. Even at alpha 0 the
    // bitmap is valid and 32 bits deep.
    const wxBitmap bitmap = CImageTools::CreateBitmap(2, 2, 0);
    ASSERT_TRUE(bitmap.IsOk());
    EXPECT_EQ(bitmap.GetDepth(), 32);
    EXPECT_EQ(Text(bitmap), "0,0,0,0 0,0,0,0 / 0,0,0,0 0,0,0,0");
    EXPECT_EQ(Text(CImageTools::CreateBitmap(3, 1, 200)), "0,0,0,200 0,0,0,200 0,0,0,200");

    const wxImage image = CImageTools::CreateImage(3, 1, 128);
    ASSERT_TRUE(image.HasAlpha());
    EXPECT_EQ(Text(image), "0,0,0,128 0,0,0,128 0,0,0,128");
}

// The copy keeps the kind of its source as well as the pixels: no alpha channel appears where
// there was none, and existing alpha values come along. Each half changes the copy and then
// rereads the source.
TEST(PictureTest, CopyImageIsDeep)
{
    const wxImage opaque = Image(2, 1, "1,2,3,255 4,5,6,255", false);
    wxImage copy = CImageTools::CopyImage(opaque);
    EXPECT_FALSE(copy.HasAlpha());
    copy.SetRGB(0, 0, 9, 9, 9);
    EXPECT_EQ(Text(opaque), "1,2,3,255 4,5,6,255");
    EXPECT_EQ(Text(copy), "9,9,9,255 4,5,6,255");

    const wxImage translucent = Image(1, 2, "1,2,3,40 / 4,5,6,50");
    wxImage withAlpha = CImageTools::CopyImage(translucent);
    ASSERT_TRUE(withAlpha.HasAlpha());
    EXPECT_EQ(Text(withAlpha), "1,2,3,40 / 4,5,6,50");
    withAlpha.SetAlpha(0, 1, 7);
    EXPECT_EQ(Text(translucent), "1,2,3,40 / 4,5,6,50");

    EXPECT_FALSE(CImageTools::CopyImage(wxImage()).IsOk());
}

TEST(PictureTest, RescaleForTheDisplay)
{
    // RescaleForDPI takes no factor; the scale comes from this context, which therefore has to
    // exist before the call.
    CTestSkinContext context;
    struct Row
    {
        double scale;
        int size;
        int expected;
    };
    // Sides are cut to whole pixels, but a side of less than one pixel becomes 1: 10 * 1.25 = 12.5
    // gives 12, while 1 * 0.5 = 0.5 gives 1 and not an empty image.
    const Row rows[] = {{1.0, 10, 10}, {1.25, 10, 12}, {1.5, 16, 24}, {2.0, 3, 6}, {0.5, 1, 1}};
    for (const Row& row : rows)
    {
        context.m_Scale = row.scale;
        wxImage image = CImageTools::CreateImage(row.size, row.size, 255);
        CImageTools::RescaleForDPI(image);
        EXPECT_EQ(image.GetWidth(), row.expected) << row.scale;
        EXPECT_EQ(image.GetHeight(), row.expected) << row.scale;
    }
}

namespace
{
// A resource archive in a fresh folder: res/icon-error.png and its dark variant, res/plain.png
// (no variant), res/icons/tool.png with a dark variant beside it, and a broken entry.
class ResourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to come first, because Put below saves its pictures through the PNG handler.
        RegisterArchiveAndPngHandlers();
        // The trailing slash matters, as file names are appended to this string directly. The
        // blank in the folder name makes the tests cover such paths too.
        m_Context.m_Resources = m_Dir.Path() + "/my resources/";
        ASSERT_TRUE(wxFileName::Mkdir(m_Context.m_Resources));
        wxFFileOutputStream file(m_Context.m_Resources + "resources.zrc");
        wxZipOutputStream zip(file);
        Put(zip, "res/icon-error.png", Image(2, 1, "10,20,30,128 40,50,60,255"));
        Put(zip, "res/icon-error-dark.png", Image(2, 1, "200,0,0,255 0,200,0,255"));
        Put(zip, "res/plain.png", Image(2, 1, "0,100,255,255 1,2,3,4"));
        Put(zip, "res/icons/tool.png", Image(1, 1, "5,5,5,255"));
        Put(zip, "res/icons/tool-dark.png", Image(1, 1, "250,250,250,255"));
        Put(zip, "res/opaque.png", Image(1, 1, "7,8,9,255", false));
        // The 13 bytes are the text without its terminating null. This entry exists but does not
        // decode, a different failure from a missing name.
        zip.PutNextEntry("res/broken.png");
        zip.Write("not a picture", 13);
        // The zip is closed before the file because closing it writes the central directory,
        // without which the archive cannot be read.
        ASSERT_TRUE(zip.Close());
        ASSERT_TRUE(file.Close());
    }

    // Encodes the image as PNG in memory, then copies the bytes into a new entry of the open
    // archive. It returns void because a gtest ASSERT leaves with a plain return; a failed save
    // ends only Put and adds no entry.
    static void Put(wxZipOutputStream& zip, const wxString& name, const wxImage& image)
    {
        wxMemoryOutputStream png;
        ASSERT_TRUE(image.SaveFile(png, wxBITMAP_TYPE_PNG));
        zip.PutNextEntry(name);
        wxMemoryInputStream in(png);
        zip.Write(in);
    }

    // Declared before the context and so destroyed after it. gtest builds a new fixture for each
    // test, so neither the folder nor changed settings carry over to the next one.
    CTempDir m_Dir;
    CTestSkinContext m_Context;
};
}   // namespace

TEST_F(ResourceTest, VariantsInversionAndMirroring)
{
    struct Row
    {
        const char* name;
        const char* image;
        // The theme and the reading direction are surroundings and go into the context, while
        // invert and mirror are wishes of the caller and go in as arguments.
        bool dark;
        bool invert;
        bool rightToLeft;
        bool mirror;
        // Empty text stands for an invalid image.
        const char* expected;
    };
    // On a dark theme the name with -dark before the extension is preferred, in the same folder,
    // and that variant is used as it is. The invert argument counts only when there is none:
    // 0,100,255 becomes 255,155,0 and the alpha stays. The pixel order follows the direction in
    // the context, not the mirror argument.
    const Row rows[] = {
        {"light theme: the image", "icon-error.png", false, true, false, false, "10,20,30,128 40,50,60,255"},
        {"dark: the dark variant, not inverted", "icon-error.png", true, true, false, false,
         "200,0,0,255 0,200,0,255"},
        {"dark without a variant: inverted", "plain.png", true, true, false, false, "255,155,0,255 254,253,252,4"},
        {"dark without a variant, no inversion asked", "plain.png", true, false, false, false,
         "0,100,255,255 1,2,3,4"},
        {"inversion only on a dark theme", "plain.png", false, true, false, false, "0,100,255,255 1,2,3,4"},
        {"right to left: mirrored whatever mirror says", "plain.png", false, false, true, false,
         "1,2,3,4 0,100,255,255"},
        {"mirror alone does nothing", "plain.png", false, false, false, true, "0,100,255,255 1,2,3,4"},
        {"the dark variant sits beside the image", "icons/tool.png", true, true, false, false, "250,250,250,255"},
        {"missing", "none.png", false, false, false, false, ""},
        {"missing in the dark too", "none.png", true, true, false, false, ""},
        {"an entry that is no picture", "broken.png", false, false, false, false, ""},
    };
    // Started after SetUp, so only the loads are judged: missing names and the broken entry must
    // be silent too.
    CLogCapture log;
    for (const Row& row : rows)
    {
        m_Context.m_Dark = row.dark;
        m_Context.m_RightToLeft = row.rightToLeft;
        const wxImage image = CImageTools::LoadImageFromResources(row.image, row.mirror, row.invert);
        EXPECT_EQ(image.IsOk() ? Text(image) : "", row.expected) << row.name;
    }
    log.Flush();
    EXPECT_TRUE(log.Lines().empty()) << log.All();
}

TEST_F(ResourceTest, ScaledBitmapsInStraightColour)
{
    m_Context.m_Scale = 1.5;
    // The 2 by 1 picture becomes 3 by 1: 2 * 1.5 = 3, and 1 * 1.5 is cut to 1.
    const wxImage scaled = CImageTools::LoadImageFromResources("icon-error.png", false, false);
    EXPECT_EQ(scaled.GetSize(), wxSize(3, 1));

    // Back to 1, so that the stored pixels can be compared exactly, without any resampling.
    m_Context.m_Scale = 1.0;
    const wxBitmap bitmap = CImageTools::LoadBitmapFromResources("icon-error.png", false, false);
    ASSERT_TRUE(bitmap.IsOk());
    EXPECT_EQ(bitmap.GetDepth(), 32);
    EXPECT_EQ(Text(bitmap), "10,20,30,128 40,50,60,255");   // not premultiplied
    // A picture stored without alpha comes back fully opaque.
    EXPECT_EQ(Text(CImageTools::LoadBitmapFromResources("opaque.png", false, false)), "7,8,9,255");
    EXPECT_FALSE(CImageTools::LoadBitmapFromResources("none.png", false, false).IsOk());

    // This name loaded before, so the check also shows that an earlier success is not reused once
    // the resource folder changes.
    m_Context.m_Resources = m_Dir.Path() + "/elsewhere/";   // no archive at all
    EXPECT_FALSE(CImageTools::LoadImageFromResources("icon-error.png", false, false).IsOk());
}

TEST(PictureTest, RectanglesFrameOnlyInsideTheBitmap)
{
    struct Row
    {
        const char* name;
        wxRect r;
        const char* expected;
    };
    // The frame is one pixel wide and leaves its inside alone: {1, 1, 3, 3} spans columns and rows
    // 1 to 3 and keeps (2, 2) clear. A rectangle reaching outside is clipped, not moved: {-1, -1,
    // 3, 3} ends at column and row 1, so just (1, 0), (0, 1) and (1, 1) are drawn, and (0, 0) is
    // inside it. A nullptr means that the bitmap must stay clear.
    const Row rows[] = {
        {"inside", {1, 1, 3, 3},
         "0,0,0,0 0,0,0,0 0,0,0,0 0,0,0,0 0,0,0,0 / 0,0,0,0 9,8,7,255 9,8,7,255 9,8,7,255 0,0,0,0 / "
         "0,0,0,0 9,8,7,255 0,0,0,0 9,8,7,255 0,0,0,0 / 0,0,0,0 9,8,7,255 9,8,7,255 9,8,7,255 0,0,0,0 / "
         "0,0,0,0 0,0,0,0 0,0,0,0 0,0,0,0 0,0,0,0"},
        {"reaching past the top left", {-1, -1, 3, 3},
         "0,0,0,0 9,8,7,255 0,0,0,0 0,0,0,0 0,0,0,0 / 9,8,7,255 9,8,7,255 0,0,0,0 0,0,0,0 0,0,0,0 / "
         "0,0,0,0 0,0,0,0 0,0,0,0 0,0,0,0 0,0,0,0 / 0,0,0,0 0,0,0,0 0,0,0,0 0,0,0,0 0,0,0,0 / "
         "0,0,0,0 0,0,0,0 0,0,0,0 0,0,0,0 0,0,0,0"},
        {"wholly outside", {7, 7, 3, 3}, nullptr},
        {"empty", {1, 1, 0, 3}, nullptr},
    };
    const std::string clear = Text(Filled(5, 5, "0,0,0,0"));
    for (const Row& row : rows)
    {
        // New for each row, since AddRectangle draws into the bitmap it is given.
        wxBitmap bitmap = Filled(5, 5, "0,0,0,0");
        // A wxColour made from three channels is opaque, hence the 255 in the expected text.
        CImageTools::AddRectangle(row.r, wxColour(9, 8, 7), bitmap);
        EXPECT_EQ(Text(bitmap), row.expected ? row.expected : clear) << row.name;
    }
}

TEST(PictureTest, DumpsWriteOneLinePerRow)
{
    CLogCapture log;
    // The channels print as red, green, blue, alpha in hexadecimal, so 171 shows as AB.
    wxBitmap pair = Bitmap(2, 1, "255,0,0,255 1,2,171,0");
    CImageTools::DumpBitmap(pair);
    log.Flush();
    ASSERT_EQ(log.Lines().size(), 1u) << log.All();
    const wxString line = log.Lines()[0];
    ASSERT_TRUE(line.Contains("DEBUG: FF0000FF 0102AB00 ")) << line;
    // Each pixel takes eight digits and a blank, and two of them make the 18 characters. Comparing
    // the end leaves open what the log writes in front of the prefix.
    EXPECT_TRUE(line.EndsWith("DEBUG: FF0000FF 0102AB00 ")) << line;   // 18 characters after the prefix

    // Without this, the line of the first dump would be counted with the two expected below.
    log.Clear();
    wxBitmap column = Bitmap(1, 2, "255,0,0,255 / 0,16,0,1");
    // This dump sets the channels apart and ends a pixel with two blanks. Leading zeros keep the
    // channels two digits wide: 16 prints as 10 and 1 as 01.
    CImageTools::DumpToLog(column);
    log.Flush();
    ASSERT_EQ(log.Lines().size(), 2u) << log.All();
    EXPECT_TRUE(log.Lines()[0].EndsWith("DEBUG: FF 00 00 FF  ")) << log.Lines()[0];
    EXPECT_TRUE(log.Lines()[1].EndsWith("DEBUG: 00 10 00 01  ")) << log.Lines()[1];

    log.Clear();
    CLogCapture quiet(0x0F);   // no debug level: nothing written
    CImageTools::DumpBitmap(pair);
    quiet.Flush();
    EXPECT_TRUE(quiet.Lines().empty());
}

// The window shape read from the alpha: runs of pixels at least as opaque as the threshold, and
// rows with the same runs joined into one band.
TEST(PictureTest, ShapeRectanglesAreTheRunsAtTheThresholdInBands)
{
    // The alphas lie on both sides of the threshold of 64: h just belongs and l just does not. The
    // trailing blanks let the pieces be joined into one text.
    const std::string o = "0,0,0,255 ", h = "0,0,0,64 ", l = "0,0,0,63 ", t = "0,0,0,0 ";
    // Rows 0 and 1 alike, row 2 other runs, row 3 empty, row 4 like rows 0 and 1.
    const std::string rows = o + h + t + o +   // runs 0-1 and 3
                             o + h + t + o +   //
                             t + o + o + l +   // run 1-2
                             t + l + t + t +   // nothing
                             o + h + t + o;
    // The text has no row separators here; the width of 4 splits its twenty pixels into five rows.
    const wxBitmap bitmap = Bitmap(4, 5, rows);
    // Bands come from top to bottom, and the runs within a band from left to right. Rows 0 and 1
    // join into rectangles two high. Row 4 has the same runs but does not touch them, so it gets
    // rectangles of its own.
    EXPECT_EQ(CImageTools::ShapeRectangles(bitmap, 64),
              (std::vector<wxRect>{wxRect(0, 0, 2, 2), wxRect(3, 0, 1, 2), wxRect(1, 2, 2, 1), wxRect(0, 4, 2, 1),
                                   wxRect(3, 4, 1, 1)}));
    // Threshold 0: every pixel belongs, one band of the whole bitmap.
    EXPECT_EQ(CImageTools::ShapeRectangles(bitmap, 0), (std::vector<wxRect>{wxRect(0, 0, 4, 5)}));
    // Nothing at the threshold, and a bitmap without alpha pixels: no rectangle.
    EXPECT_TRUE(CImageTools::ShapeRectangles(Filled(3, 3, "0,0,0,10"), 64).empty());
    // A default-constructed bitmap is invalid, and it too is answered with an empty list.
    EXPECT_TRUE(CImageTools::ShapeRectangles(wxBitmap(), 64).empty());
}

// Pictures are measured from their headers before they are decoded: one beyond the pixel
// budget, of a kind whose header is not read, or from too large a file is refused with a log
// line, and decoding it costs no memory. No display is needed.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include "Application/Skins/ElementBitmap.h"
#include "Application/Skins/ImageTools.h"
#include "LogCapture.h"
#include "PixelText.h"
#include "TempDir.h"
#include "ZipFixture.h"

namespace
{
std::string Le16(uint32_t v)
{
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)};
}
std::string Le32(uint32_t v)
{
    return Le16(v & 0xFFFF) + Le16(v >> 16);
}

// Headers that declare a size; the data after them is not needed to be refused.
std::string JpegOf(uint32_t width, uint32_t height)
{
    std::string jpeg = "\xFF\xD8\xFF\xE0" + std::string("\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 16);
    jpeg += std::string("\xFF\xC0\x00\x11\x08", 5) + static_cast<char>(height >> 8) + static_cast<char>(height & 0xFF) +
            static_cast<char>(width >> 8) + static_cast<char>(width & 0xFF) + std::string(12, '\x01');
    return jpeg;
}
std::string BmpOf(uint32_t width, uint32_t height)
{
    return "BM" + Le32(0) + Le32(0) + Le32(54) + Le32(40) + Le32(width) + Le32(height) + Le16(1) + Le16(24) +
           std::string(24, '\0');
}
std::string GifOf(uint32_t width, uint32_t height)
{
    return "GIF89a" + Le16(width) + Le16(height) + std::string("\x00\x00\x00", 3) + "," + Le16(0) + Le16(0) +
           Le16(1) + Le16(1) + std::string("\x00\x02\x02\x4C\x01\x00\x3B", 7);
}
std::string IconOf(const std::string& png)
{
    return Le16(0) + Le16(1) + Le16(1) + std::string("\x00\x00\x00\x00", 4) + Le16(1) + Le16(32) +
           Le32(static_cast<uint32_t>(png.size())) + Le32(22) + png;
}
}   // namespace

TEST(PictureBudgetTest, PicturesBeyondTheBudgetAreRefusedBeforeDecoding)
{
    PixelText::RegisterArchiveAndPngHandlers();
    wxInitAllImageHandlers();
    const std::string huge = BlackPng(20000, 20000);
    ASSERT_LT(huge.size(), 2u * 1024 * 1024) << "a 1.5 MB file";
    struct Row
    {
        const char* name;
        std::string bytes;
        const char* log;   // of the refusal; empty: none
        bool decodes;
    };
    const Row rows[] = {
        {"PNG 20,000 x 20,000", huge, "20000 x 20000 pixels are more than 64 million", false},
        {"PNG 12,000 x 12,000", BlackPng(12000, 12000), "12000 x 12000 pixels are more than 64 million", false},
        {"PNG 8,001 x 8,000", BlackPng(8001, 8000), "8001 x 8000 pixels are more than 64 million", false},
        {"JPEG 30,000 x 30,000", JpegOf(30000, 30000), "30000 x 30000 pixels are more than 64 million", false},
        {"BMP 20,000 x 20,000", BmpOf(20000, 20000), "20000 x 20000 pixels are more than 64 million", false},
        {"GIF 65,535 x 65,535", GifOf(65535, 65535), "65535 x 65535 pixels are more than 64 million", false},
        {"ICO holding a PNG of 20,000 x 20,000", IconOf(huge), "20000 x 20000 pixels are more than 64 million", false},
        {"TIFF, whose header is not read", "II*" + std::string(100, '\0'), "", false},
        {"PNG 16 x 8", BlackPng(16, 8), "", true},
        {"GIF 1 x 1", GifOf(1, 1), "", true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        CLogCapture log;
        ResetPeakResident();
        wxImage image;
        const bool decoded = CImageTools::DecodePicture(row.bytes.data(), row.bytes.size(), wxBITMAP_TYPE_ANY, "pic", image);
        EXPECT_LT(PeakResidentBytes(), 200u * 1024 * 1024);
        log.Flush();
        EXPECT_EQ(row.decodes, decoded) << log.All();
        if (*row.log)
        {
            EXPECT_TRUE(log.Contains(wxString("The picture pic is refused: ") + row.log)) << log.All();
        }
        else
        {
            EXPECT_FALSE(log.Contains("refused")) << log.All();
        }
    }

    // A skin's bitmap element of such a file is refused the same way, and so is a file larger
    // than any picture needs.
    CTempDir dir;
    CTempDir::WriteFile(dir.File("huge.png"), huge);
    CTempDir::WriteFile(dir.File("large.png"), BlackPng(16, 8) + std::string(CImageTools::c_MaxPictureFile, '\0'));
    for (const char* name : {"huge.png", "large.png"})
    {
        SCOPED_TRACE(name);
        CLogCapture log;
        ResetPeakResident();
        CElementBitmap element("bg");
        element.SetFile(dir.File(name));
        EXPECT_EQ(nullptr, element.GetBitmap(0));
        EXPECT_LT(PeakResidentBytes(), 200u * 1024 * 1024);
        log.Flush();
        EXPECT_TRUE(log.Contains("The picture " + dir.File(name) + " is refused")) << log.All();
    }
}

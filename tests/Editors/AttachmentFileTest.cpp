// An attachment's file outside the calendars: the plain name it goes by, the private folder
// and exclusive copy it is opened from, and pictures decoded for thumbnails within the size
// limits (a huge or cut picture is refused with a log line, never decoded).
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include "Application/Editors/AttachmentFile.h"
#include "LogCapture.h"
#include "TempDir.h"

namespace
{
mode_t ModeOf(const wxString& path)
{
    struct stat st;
    return ::lstat(path.fn_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The bytes of a noisy picture of the size in the format (noise keeps JPEG and PNG large).
std::string Picture(int width, int height, wxBitmapType type)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxImage::AddHandler(new wxJPEGHandler);
    wxImage image(width, height);
    unsigned seed = 7;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            seed = seed * 1103515245u + 12345u;
            image.SetRGB(x, y, seed >> 24, seed >> 16, seed >> 8);
        }
    wxMemoryOutputStream out;
    EXPECT_TRUE(image.SaveFile(out, type));
    std::string bytes(static_cast<size_t>(out.GetLength()), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}
}   // namespace

TEST(AttachmentFileTest, NamesAreCutToOnePlainFileName)
{
    const struct
    {
        const char* given;
        const char* plain;
    } cases[] = {
        {"report.pdf~1a2b", "report.pdf"},
        {"a\\~b.txt~uid", "a~b.txt"},
        {"../../etc/passwd", "passwd"},
        {"/home/user/..", "attachment"},
        {"", "attachment"},
        {".bashrc", "bashrc"},
        {"--help.txt", "help.txt"},
        {"C:\\Users\\me\\plan.doc", "plan.doc"},
        {"line\nbreak\t.txt", "linebreak.txt"},
        {"trailing. . ", "trailing"},
        {"Työlista.ods", "Työlista.ods"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CAttachmentFile::PlainName(wxString::FromUTF8(c.given)), wxString::FromUTF8(c.plain)) << c.given;
    const wxString longName = CAttachmentFile::PlainName(wxString('x', 300) + ".pdf");
    EXPECT_EQ(longName.length(), 120u);
    EXPECT_TRUE(longName.EndsWith(".pdf"));
}

// The folder is the user's alone; the copy is a new file, never one that was there before nor
// one a link points at, and only a plain file is copied.
TEST(AttachmentFileTest, CopiesGoExclusivelyIntoAPrivateFolder)
{
    CTempDir dir;
    const wxString source = dir.File("source.txt");
    ASSERT_TRUE(CTempDir::WriteFile(source, "the attachment"));
    const wxString folder = CAttachmentFile::MakePrivateFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(wxFileName(folder).GetFullName().StartsWith("toskavelin-")) << folder;
    EXPECT_EQ(ModeOf(folder), 0700u);
    const wxString another = CAttachmentFile::MakePrivateFolder();
    EXPECT_NE(another, folder);
    wxFileName::Rmdir(another);

    const wxString copy = folder + "/copy.txt";
    ASSERT_TRUE(CAttachmentFile::CopyExclusive(source, copy));
    EXPECT_EQ(CTempDir::ReadFile(copy), "the attachment");
    EXPECT_EQ(ModeOf(copy), 0600u);

    CLogCapture log;
    EXPECT_FALSE(CAttachmentFile::CopyExclusive(source, copy)) << "an existing file is never written over";
    const wxString elsewhere = dir.File("elsewhere.txt");
    ASSERT_EQ(::symlink(elsewhere.fn_str(), (folder + "/link.txt").fn_str()), 0);
    EXPECT_FALSE(CAttachmentFile::CopyExclusive(source, folder + "/link.txt"));
    EXPECT_FALSE(wxFileName::Exists(elsewhere)) << "nothing is written through a link";
    ASSERT_EQ(::mkfifo(dir.File("fifo").fn_str(), 0600), 0);
    EXPECT_FALSE(CAttachmentFile::CopyExclusive(dir.File("fifo"), folder + "/fifo.txt"));
    EXPECT_FALSE(wxFileName::Exists(folder + "/fifo.txt"));
    log.Flush();
    EXPECT_EQ(log.Count("Unable to create"), 2) << log.All();
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
}

TEST(AttachmentFileTest, ThumbnailSizes)
{
    const int sides[][2] = {{0, 0}, {1, 32}, {2, 64}, {3, 128}, {4, 256}, {5, 64}, {-1, 64}};
    for (const auto& s : sides)
        EXPECT_EQ(CAttachmentFile::ThumbnailSide(s[0]), s[1]) << s[0];
    const struct
    {
        wxSize picture, thumbnail;
    } cases[] = {
        {{1000, 500}, {64, 32}}, {{500, 1000}, {32, 64}}, {{40, 20}, {40, 20}}, {{300, 300}, {64, 64}}, {{1000, 3}, {64, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CAttachmentFile::ThumbnailSizeOf(c.picture, 64), c.thumbnail) << c.picture.x << "x" << c.picture.y;
}

// A whole PNG or JPEG decodes; a file that is no picture is not one; a picture whose header
// claims more pixels than the limit, and one cut short, are broken, each with a log line.
TEST(AttachmentFileTest, PicturesDecodeWithinTheLimits)
{
    CTempDir dir;
    const std::string png = Picture(200, 100, wxBITMAP_TYPE_PNG);
    const std::string jpeg = Picture(200, 100, wxBITMAP_TYPE_JPEG);
    // 100000 x 100000 pixels by the header, a few bytes in the file.
    std::string huge = png.substr(0, 33);
    huge[16] = huge[20] = 0;
    huge[17] = huge[21] = 0x01;
    huge[18] = huge[22] = static_cast<char>(0x86);
    huge[19] = huge[23] = static_cast<char>(0xA0);
    const struct
    {
        const char* name;
        std::string bytes;
        CAttachmentFile::eImage result;
        const char* logged;
    } cases[] = {
        {"whole.png", png, CAttachmentFile::IMAGE_OK, nullptr},
        {"whole.jpg", jpeg, CAttachmentFile::IMAGE_OK, nullptr},
        {"text.png", "not a picture at all", CAttachmentFile::IMAGE_NONE, "Unable to open image"},
        {"huge.png", huge, CAttachmentFile::IMAGE_BROKEN, "100000 x 100000 pixels are more than"},
        {"cut.png", png.substr(0, png.size() / 2), CAttachmentFile::IMAGE_BROKEN, "cannot be decoded whole"},
        {"cut.jpg", jpeg.substr(0, jpeg.size() / 2), CAttachmentFile::IMAGE_BROKEN, "cannot be decoded whole"},
    };
    for (const auto& c : cases)
    {
        const wxString path = dir.File(c.name);
        ASSERT_TRUE(CTempDir::WriteFile(path, c.bytes));
        CLogCapture log;
        wxImage image;
        EXPECT_EQ(CAttachmentFile::LoadPicture(path, image), c.result) << c.name;
        EXPECT_EQ(image.IsOk(), c.result == CAttachmentFile::IMAGE_OK) << c.name;
        if (image.IsOk())
        {
            EXPECT_EQ(image.GetSize(), wxSize(200, 100)) << c.name;
        }
        log.Flush();
        if (c.logged)
            EXPECT_TRUE(log.Contains(c.logged)) << c.name << ": " << log.All();
        else
            EXPECT_EQ(log.All(), "") << c.name;
    }
    EXPECT_TRUE(CAttachmentFile::IsWholeJpeg(jpeg));
    const wxImage placeholder = CAttachmentFile::Placeholder(64);
    EXPECT_EQ(placeholder.GetSize(), wxSize(64, 64));
}

// The pictures of CImageTools: blank bitmaps and images, deep copies, the screen copy, scaling
// for the display, the built-in images of the resource archive and the debugging aids.
#include "Application/Skins/ImageTools.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/image.h>
#include <wx/log.h>

#include "Application/Core/Log.h"
#include "Application/Model/Util.h"
#include "Application/Skins/ImageToolsPixels.h"
#include "Application/Skins/SkinContext.h"

namespace
{
// The entry at location as an image; empty when it cannot be opened or decoded.
bool ReadEntry(wxFileSystem& fileSystem, const wxString& location, wxImage& image)
{
    // The opened file owns its stream, so it has to live until decoding is finished.
    std::unique_ptr<wxFSFile> file(fileSystem.OpenFile(location, wxFS_READ));
    if (!file || !file->GetStream())
        return false;
    // A bad entry is a missing one.
    return CImageTools::DecodePicture(*file->GetStream(), wxBITMAP_TYPE_PNG, location, image);
}
}   // namespace

wxBitmap CImageTools::CreateBitmap(int w, int h, int alpha)
{
    // A negative size would trip the toolkit's own checks; it is as empty as 0.
    if (w <= 0 || h <= 0)
        return wxBitmap();
    wxBitmap bitmap(w, h, 32);
    CBitmapPixels pixels(bitmap);
    if (!bitmap.IsOk() || !pixels.IsOk())
    {
        CLog::DebugArgs("Unable to create bitmap of size %i x %i", w, h);
        return wxBitmap();
    }
    // Just the low byte is kept, so alpha is expected in 0..255; 256 would give 0.
    const unsigned char a = static_cast<unsigned char>(alpha);
    for (int y = 0; y < pixels.Height(); ++y)
    {
        unsigned char* p = pixels.Row(y);
        for (int x = 0; x < pixels.Width(); ++x, p += 4)
        {
            // Black is valid premultiplied colour at any alpha, so the blank bitmap can be
            // composed or drawn into without converting it.
            p[0] = p[1] = p[2] = 0;
            p[3] = a;
        }
    }
    return bitmap;
}

wxImage CImageTools::CreateImage(int w, int h, int alpha)
{
    if (w <= 0 || h <= 0)
        return wxImage();
    wxImage image(w, h, true);
    if (!image.IsOk())
    {
        CLog::DebugArgs("Unable to create image of size %i x %i", w, h);
        return wxImage();
    }
    // Widened before multiplying, so that a large picture does not overflow an int.
    const size_t count = size_t(w) * size_t(h);
    // The plane comes from malloc because wxImage releases its planes with free.
    auto* plane = static_cast<unsigned char*>(std::malloc(count));
    if (!plane)
        return wxImage();
    std::memset(plane, static_cast<unsigned char>(alpha), count);
    image.SetAlpha(plane, false);   // the image frees it
    return image;
}

wxImage CImageTools::CopyImage(const wxImage& source)
{
    if (!source.IsOk())
        return wxImage();
    const int width = source.GetWidth();
    const int height = source.GetHeight();
    const size_t count = size_t(width) * size_t(height);
    auto* rgb = static_cast<unsigned char*>(std::malloc(count * 3));
    if (!rgb)
        return wxImage();
    // GetData and GetAlpha give the source's own planes, which its copies share; copying the bytes
    // is what makes the result independent of them.
    std::memcpy(rgb, source.GetData(), count * 3);
    wxImage copy(width, height, rgb, false);   // owns rgb
    if (const unsigned char* alpha = source.GetAlpha())
    {
        // If this allocation fails, the copy is still returned, with its colours but without an
        // alpha plane.
        if (auto* plane = static_cast<unsigned char*>(std::malloc(count)))
        {
            std::memcpy(plane, alpha, count);
            copy.SetAlpha(plane, false);
        }
    }
    return copy;
}

wxBitmap CImageTools::CopyDesktop(const wxRect& rect)
{
    wxBitmap bitmap = CreateBitmap(rect.width, rect.height, 255);
    if (!bitmap.IsOk())
        return bitmap;
    wxMemoryDC memory;
    memory.SelectObject(bitmap);
    wxScreenDC screen;
    // rect is in screen coordinates, and its top-left corner lands on (0, 0) of the bitmap.
    memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y, wxCOPY, false);
    // The bitmap must be released from the device context before others use it, since the toolkit
    // does not allow a selected bitmap to be selected elsewhere.
    memory.SelectObject(wxNullBitmap);
    return bitmap;
}

void CImageTools::RescaleForDPI(wxImage& img)
{
    const double scale = CSkinContext::Get().GetDPIScale();
    if (scale == 1.0 || !img.IsOk())
        return;
    // At least one pixel each way: the toolkit refuses an empty size.
    const int width = std::max(1, static_cast<int>(img.GetWidth() * scale));
    // Sizes are cut down, not rounded: 15 pixels at a scale of 1.25 give 18, and 1 pixel at 0.5
    // would give 0 without the lower limit.
    const int height = std::max(1, static_cast<int>(img.GetHeight() * scale));
    img.Rescale(width, height, wxIMAGE_QUALITY_BICUBIC);
}

wxImage CImageTools::LoadImageFromResources(const wxString& strName, bool /*mirror*/, bool invertForDarkMode)
{
    CSkinContext& context = CSkinContext::Get();
    const wxString archive = context.GetPath(PATH_RESOURCES) + "resources.zrc";
    // The toolkit's virtual file system reads this as an entry inside the archive, which requires
    // its archive handler to have been registered. The archive's path is encoded so that its own
    // characters are not taken for parts of the location.
    const wxString prefix = "file:" + CUtil::EncodePath(archive) + "#zip:/res/";
    const bool dark = context.IsDarkMode();

    wxFileSystem fileSystem;
    wxImage image;
    bool darkLoaded = false;
    if (dark)
    {
        // The dark variant sits beside the image: its folder, its stem, "-dark.", its extension.
        const wxFileName name(strName);
        wxString folder = name.GetPath(wxPATH_NO_SEPARATOR, wxPATH_UNIX);
        if (!folder.empty())
            folder += "/";
        // On a dark theme "icons/add.png" is first looked for as "icons/add-dark.png", and
        // "add.png" as "add-dark.png".
        darkLoaded = ReadEntry(fileSystem, prefix + folder + name.GetName() + "-dark." + name.GetExt(), image);
    }
    // Reached with darkLoaded false on a light theme, or when the dark variant is missing or does
    // not decode.
    if (!darkLoaded && !ReadEntry(fileSystem, prefix + strName, image))
        return wxImage();

    // A dark variant already has its final colours, so just the ordinary image is inverted.
    if (!darkLoaded && invertForDarkMode && dark)
        Invert(image);
    RescaleForDPI(image);
    if (context.IsRightToLeft())
    {
        // Mirror returns a new image that the pointer here deletes. The assignment shares its
        // pixel data by reference count, so the pixels outlive that deletion.
        std::unique_ptr<wxImage> mirrored(Mirror(true, image));
        image = *mirrored;
    }
    return image;
}

wxBitmap CImageTools::LoadBitmapFromResources(const wxString& strName, bool mirror, bool invertForDarkMode)
{
    wxImage image = LoadImageFromResources(strName, mirror, invertForDarkMode);
    if (!image.IsOk())
        return wxBitmap();
    // An image without an alpha plane gets one here, opaque unless the image has a mask, so that
    // the 32-bit bitmap has defined alpha bytes.
    if (!image.HasAlpha())
        image.InitAlpha();
    return wxBitmap(image, 32);
}

void CImageTools::AddRectangle(wxRect r, wxColour color, wxBitmap& bitmap)
{
    CBitmapPixels pixels(bitmap);
    if (!pixels.IsOk() || r.width <= 0 || r.height <= 0)
        return;
    // The corners are 64-bit because x + width may exceed an int. They are inclusive: x = 10 with
    // width 5 covers columns 10 to 14.
    const int64_t left = r.x;
    const int64_t top = r.y;
    const int64_t right = int64_t(r.x) + r.width - 1;
    const int64_t bottom = int64_t(r.y) + r.height - 1;
    const unsigned char rgba[4] = {color.Red(), color.Green(), color.Blue(), 255};
    // Drops a point outside the bitmap. An edge that lies outside is therefore not drawn at all,
    // instead of being moved to the bitmap's border.
    auto mark = [&](int64_t x, int64_t y) {
        if (x >= 0 && x < pixels.Width() && y >= 0 && y < pixels.Height())
            std::memcpy(pixels.At(int(x), int(y)), rgba, 4);
    };
    // The edges, walked only where they cross the bitmap.
    for (int64_t x = std::max<int64_t>(left, 0); x <= std::min<int64_t>(right, pixels.Width() - 1); ++x)
    {
        mark(x, top);
        mark(x, bottom);
    }
    for (int64_t y = std::max<int64_t>(top, 0); y <= std::min<int64_t>(bottom, pixels.Height() - 1); ++y)
    {
        mark(left, y);
        mark(right, y);
    }
}

namespace
{
// One debug line per row of the bitmap, each pixel's bytes written with the format.
void DumpRows(wxBitmap& bitmap, const char* format)
{
    CBitmapPixels pixels(bitmap);
    if (!pixels.IsOk())
        return;
    for (int y = 0; y < pixels.Height(); ++y)
    {
        wxString line;
        const unsigned char* p = pixels.Row(y);
        // The format must take exactly four integers, which arrive in the stored order red, green,
        // blue, alpha. The values are the raw bytes, so a premultiplied bitmap shows its
        // premultiplied colours.
        for (int x = 0; x < pixels.Width(); ++x, p += 4)
            line += wxString::Format(format, p[0], p[1], p[2], p[3]);
        CLog::Debug(line);
    }
}
}   // namespace

void CImageTools::DumpBitmap(wxBitmap& srcImage)
{
    DumpRows(srcImage, "%02X%02X%02X%02X ");
}

void CImageTools::DumpToLog(wxBitmap& bitmap)
{
    DumpRows(bitmap, "%02X %02X %02X %02X  ");
}

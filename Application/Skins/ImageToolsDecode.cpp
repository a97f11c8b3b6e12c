// Decoding picture files within the pixel budget: the header of each kind the program reads is
// measured before the toolkit's decoder sees a byte, so a small file that declares a huge
// picture (a 1.5 MB PNG of 20,000 x 20,000 pixels takes 3.2 GB once decoded) is refused.
#include "Application/Skins/ImageTools.h"

#include <algorithm>

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/stream.h>

#include "Application/Core/Log.h"

namespace
{
uint32_t Big32(const std::string& b, size_t at)
{
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3]));
}
uint32_t Big16(const std::string& b, size_t at)
{
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) << 8 | static_cast<unsigned char>(b[at + 1]);
}
uint32_t Little16(const std::string& b, size_t at)
{
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8;
}
uint32_t Little32(const std::string& b, size_t at)
{
    return Little16(b, at) | Little16(b, at + 2) << 16;
}

// One image found in a header: its size is added to the picture's.
struct Measure
{
    uint64_t pixels = 0;
    int width = 0, height = 0;
    void Add(uint64_t w, uint64_t h)
    {
        pixels += w * h;
        if (w * h >= uint64_t(width) * uint64_t(height))
        {
            width = static_cast<int>(std::min<uint64_t>(w, INT32_MAX));
            height = static_cast<int>(std::min<uint64_t>(h, INT32_MAX));
        }
    }
};

bool MeasurePng(const std::string& b, size_t at, Measure& m)
{
    // The signature, then the IHDR chunk: length, "IHDR", width, height.
    if (b.size() < at + 24 || b.compare(at, 8, "\x89PNG\r\n\x1a\n") != 0 || b.compare(at + 12, 4, "IHDR") != 0)
        return false;
    m.Add(Big32(b, at + 16), Big32(b, at + 20));
    return true;
}

bool MeasureJpeg(const std::string& b, Measure& m)
{
    size_t at = 2;
    while (at + 4 <= b.size())
    {
        if (static_cast<unsigned char>(b[at]) != 0xFF)
            return false;
        const unsigned char marker = static_cast<unsigned char>(b[at + 1]);
        if (marker == 0xFF)
        {
            ++at;   // fill byte
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
        {
            at += 2;   // no length
            continue;
        }
        const size_t length = Big16(b, at + 2);
        // A start of frame (C0 to CF but the tables C4, C8 and CC): height, then width.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
        {
            if (at + 9 > b.size())
                return false;
            m.Add(Big16(b, at + 7), Big16(b, at + 5));
            return true;
        }
        if (marker == 0xD9 || marker == 0xDA || length < 2)
            return false;   // the image data starts before any frame was declared
        at += 2 + length;
    }
    return false;
}

bool MeasureBmp(const std::string& b, size_t at, Measure& m)
{
    // The header of the device-independent bitmap: its size, then width and height (16 bits
    // in the old form of 12 bytes, 32 bits signed in the others; a negative height is a
    // picture stored top down).
    if (b.size() < at + 12)
        return false;
    const uint32_t header = Little32(b, at);
    if (header == 12)
    {
        m.Add(Little16(b, at + 4), Little16(b, at + 6));
        return true;
    }
    if (header < 16 || b.size() < at + 12)
        return false;
    const int32_t width = static_cast<int32_t>(Little32(b, at + 4));
    const int32_t height = static_cast<int32_t>(Little32(b, at + 8));
    m.Add(static_cast<uint64_t>(std::abs(static_cast<int64_t>(width))),
          static_cast<uint64_t>(std::abs(static_cast<int64_t>(height))));
    return true;
}

bool MeasureIcon(const std::string& b, Measure& m)
{
    // The directory: its count, then 16 bytes per image with the data's size and offset; the
    // data is a PNG or a bitmap whose header says its real size (the directory's bytes cannot
    // hold more than 256).
    const size_t count = Little16(b, 4);
    if (count == 0 || b.size() < 6 + 16 * count)
        return false;
    for (size_t i = 0; i < count; ++i)
    {
        const size_t offset = Little32(b, 6 + 16 * i + 12);
        if (offset >= b.size())
            return false;
        if (!MeasurePng(b, offset, m) && !MeasureBmp(b, offset, m))
            return false;
    }
    return true;
}

bool MeasureGif(const std::string& b, Measure& m)
{
    // The logical screen, then every image's descriptor: the decoder makes all of them.
    if (b.size() < 13)
        return false;
    m.Add(Little16(b, 6), Little16(b, 8));
    size_t at = 13;
    if (b[10] & 0x80)
        at += 3u << ((b[10] & 7) + 1);
    auto skipBlocks = [&b](size_t& pos) {
        while (pos < b.size() && b[pos] != 0)
            pos += 1 + static_cast<unsigned char>(b[pos]);
        ++pos;
    };
    while (at < b.size())
    {
        const unsigned char kind = static_cast<unsigned char>(b[at]);
        if (kind == 0x3B)
            break;
        if (kind == 0x21)
        {
            at += 2;
            skipBlocks(at);
        }
        else if (kind == 0x2C)
        {
            if (at + 10 > b.size())
                break;
            m.Add(Little16(b, at + 5), Little16(b, at + 7));
            const unsigned char packed = static_cast<unsigned char>(b[at + 9]);
            at += 10;
            if (packed & 0x80)
                at += 3u << ((packed & 7) + 1);
            ++at;   // the code size
            skipBlocks(at);
        }
        else
            break;   // the decoder stops here too
    }
    return true;
}
}   // namespace

bool CImageTools::MeasurePicture(const std::string& bytes, int& type, uint64_t& pixels, int& width, int& height)
{
    Measure m;
    bool measured = false;
    if (bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0)
    {
        type = wxBITMAP_TYPE_PNG;
        measured = MeasurePng(bytes, 0, m);
    }
    else if (bytes.compare(0, 2, "\xFF\xD8") == 0)
    {
        type = wxBITMAP_TYPE_JPEG;
        measured = MeasureJpeg(bytes, m);
    }
    else if (bytes.compare(0, 2, "BM") == 0)
    {
        type = wxBITMAP_TYPE_BMP;
        measured = MeasureBmp(bytes, 14, m);
    }
    else if (bytes.compare(0, 4, std::string("\0\0\1\0", 4)) == 0 || bytes.compare(0, 4, std::string("\0\0\2\0", 4)) == 0)
    {
        type = bytes[2] == 1 ? wxBITMAP_TYPE_ICO : wxBITMAP_TYPE_CUR;
        measured = MeasureIcon(bytes, m);
    }
    else if (bytes.compare(0, 6, "GIF87a") == 0 || bytes.compare(0, 6, "GIF89a") == 0)
    {
        type = wxBITMAP_TYPE_GIF;
        measured = MeasureGif(bytes, m);
    }
    pixels = m.pixels;
    width = m.width;
    height = m.height;
    return measured;
}

bool CImageTools::DecodePicture(const void* data, size_t size, int type, const wxString& strName, wxImage& image)
{
    if (size > c_MaxPictureFile)
    {
        CLog::WarningArgs("The picture %s is refused: its file is larger than %i MiB.", strName,
                          static_cast<int>(c_MaxPictureFile >> 20));
        return false;
    }
    const std::string bytes(static_cast<const char*>(data), size);
    int kind = wxBITMAP_TYPE_INVALID;
    uint64_t pixels = 0;
    int width = 0, height = 0;
    // A header that is not one read here is no picture to us: not decoded, and left to the
    // caller to report like any picture that does not decode.
    if (!MeasurePicture(bytes, kind, pixels, width, height))
        return false;
    if (pixels > c_MaxPicturePixels)
    {
        CLog::WarningArgs("The picture %s is refused: %i x %i pixels are more than %i million.", strName, width,
                          height, static_cast<int>(c_MaxPicturePixels / 1000000));
        return false;
    }
    // The decoder of the kind measured: another one could read the bytes otherwise. A caller
    // that expects another kind gets what it expects: nothing.
    if (type != wxBITMAP_TYPE_ANY && type != kind &&
        !(type == wxBITMAP_TYPE_ICO && kind == wxBITMAP_TYPE_CUR))
        return false;
    if (!wxImage::FindHandler(static_cast<wxBitmapType>(kind)))
        return false;
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    wxImage decoded;
    wxLogNull quiet;   // the decoder's complaints would repeat the caller's
    if (!decoded.LoadFile(stream, static_cast<wxBitmapType>(kind)) || !decoded.IsOk())
        return false;
    image = decoded;
    return true;
}

bool CImageTools::DecodePicture(wxInputStream& stream, int type, const wxString& strName, wxImage& image)
{
    std::string bytes;
    char chunk[65536];
    while (bytes.size() <= c_MaxPictureFile && stream.Read(chunk, sizeof chunk).LastRead() > 0)
        bytes.append(chunk, stream.LastRead());
    return DecodePicture(bytes.data(), bytes.size(), type, strName, image);
}

#pragma once
// Pictures written as text in test tables: pixels "r,g,b,a" separated by blanks, rows by " / ".
// A bitmap's pixels are its raw bytes, an image's its colour plane and alpha plane (255 where
// it has none).
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/image.h>
#include <wx/rawbmp.h>

#include "Application/Skins/SkinContext.h"

namespace PixelText
{
// PNG pictures and entries of zip archives become readable, once per process.
inline void RegisterArchiveAndPngHandlers()
{
    static bool registered = false;
    if (registered)
        return;
    wxFileSystem::AddHandler(new wxArchiveFSHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    registered = true;
}

using Pixel = std::vector<int>;   // r, g, b, a

// The pixels of the text, rows left to right, top to bottom.
inline std::vector<Pixel> Parse(const std::string& text)
{
    std::vector<Pixel> pixels;
    std::istringstream words(text);
    std::string word;
    while (words >> word)
    {
        if (word == "/")
            continue;
        Pixel pixel;
        std::istringstream parts(word);
        std::string part;
        while (std::getline(parts, part, ','))
            pixel.push_back(std::stoi(part));
        pixel.resize(4, 255);
        pixels.push_back(pixel);
    }
    return pixels;
}

inline std::string Join(const std::vector<Pixel>& pixels, int width)
{
    std::string text;
    for (size_t i = 0; i < pixels.size(); ++i)
    {
        if (i)
            text += (width > 0 && i % size_t(width) == 0) ? " / " : " ";
        const Pixel& p = pixels[i];
        text += std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," +
                std::to_string(p[3]);
    }
    return text;
}

// A 32-bit bitmap of w x h holding the pixels of the text, byte for byte (no premultiplying).
inline wxBitmap Bitmap(int w, int h, const std::string& text)
{
    wxBitmap bitmap(w, h, 32);
    wxAlphaPixelData data(bitmap);
    EXPECT_TRUE(data) << "no raw access to a " << w << "x" << h << " bitmap";
    const std::vector<Pixel> pixels = Parse(text);
    EXPECT_EQ(pixels.size(), size_t(w) * size_t(h)) << text;
    wxAlphaPixelData::Iterator row(data);
    for (int y = 0; y < h; ++y)
    {
        wxAlphaPixelData::Iterator p = row;
        for (int x = 0; x < w; ++x, ++p)
        {
            const Pixel& v = pixels[std::min(pixels.size() - 1, size_t(y) * size_t(w) + size_t(x))];
            p.Red() = v[0];
            p.Green() = v[1];
            p.Blue() = v[2];
            p.Alpha() = v[3];
        }
        row.OffsetY(data, 1);
    }
    return bitmap;
}

// A bitmap of w x h with every pixel the one given.
inline wxBitmap Filled(int w, int h, const std::string& pixel)
{
    std::string text;
    for (int i = 0; i < w * h; ++i)
        text += pixel + " ";
    return Bitmap(w, h, text);
}

inline std::vector<Pixel> Pixels(const wxBitmap& bitmap)
{
    std::vector<Pixel> pixels;
    wxAlphaPixelData data(const_cast<wxBitmap&>(bitmap));
    if (!data)
        return pixels;
    wxAlphaPixelData::Iterator row(data);
    for (int y = 0; y < bitmap.GetHeight(); ++y)
    {
        wxAlphaPixelData::Iterator p = row;
        for (int x = 0; x < bitmap.GetWidth(); ++x, ++p)
            pixels.push_back({p.Red(), p.Green(), p.Blue(), p.Alpha()});
        row.OffsetY(data, 1);
    }
    return pixels;
}

inline std::string Text(const wxBitmap& bitmap)
{
    return Join(Pixels(bitmap), bitmap.GetWidth());
}

inline std::string At(const wxBitmap& bitmap, int x, int y)
{
    const std::vector<Pixel> pixels = Pixels(bitmap);
    return Join({pixels.at(size_t(y) * size_t(bitmap.GetWidth()) + size_t(x))}, 0);
}

// An image of w x h with the colours and alpha of the text; withAlpha false leaves it without
// an alpha plane.
inline wxImage Image(int w, int h, const std::string& text, bool withAlpha = true)
{
    wxImage image(w, h, false);
    if (withAlpha)
        image.InitAlpha();
    const std::vector<Pixel> pixels = Parse(text);
    EXPECT_EQ(pixels.size(), size_t(w) * size_t(h)) << text;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const Pixel& v = pixels[std::min(pixels.size() - 1, size_t(y) * size_t(w) + size_t(x))];
            image.SetRGB(x, y, v[0], v[1], v[2]);
            if (withAlpha)
                image.SetAlpha(x, y, v[3]);
        }
    return image;
}

// An image of w x h with an alpha plane and every pixel the one given.
inline wxImage FilledImage(int w, int h, const std::string& pixel)
{
    std::string text;
    for (int i = 0; i < w * h; ++i)
        text += pixel + " ";
    return Image(w, h, text);
}

inline std::string Text(const wxImage& image)
{
    std::vector<Pixel> pixels;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            pixels.push_back({image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y),
                              image.HasAlpha() ? image.GetAlpha(x, y) : 255});
    return Join(pixels, image.GetWidth());
}
}   // namespace PixelText

// What the skins see of the application, set by a test while the object lives.
class CTestSkinContext : public CSkinContext
{
public:
    CTestSkinContext() { Install(this); }
    ~CTestSkinContext() override { Install(nullptr); }

    CConfig* GetConfig() override { return m_Config; }
    wxString GetPath(PATH_TYPE type) override { return type == PATH_RESOURCES ? m_Resources : wxString(); }
    bool IsDarkMode() override { return m_Dark; }
    bool IsRightToLeft() override { return m_RightToLeft; }
    double GetDPIScale() override { return m_Scale; }

    CConfig* m_Config = nullptr;
    wxString m_Resources;
    bool m_Dark = false;
    bool m_RightToLeft = false;
    double m_Scale = 1.0;
};

// The skin context of a test that reads our default skins where the source tree keeps them.
class CDefaultSkinsContext : public CTestSkinContext
{
public:
    wxString GetPath(PATH_TYPE type) override
    {
        if (type == PATH_SKINS_PROGRAM)
            return wxString(TOSKAVELIN_SOURCE_DIR) + "/resources/skins";
        if (type == PATH_RESOURCES)
            return wxString(TOSKAVELIN_SOURCE_DIR) + "/resources";
        return wxString();
    }
};

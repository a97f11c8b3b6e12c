#pragma once
// Raw access to the pixels of a 32-bit bitmap and the composition of one premultiplied pixel,
// shared by the files of CImageTools. Not for use outside them.

#include <cstddef>
#include <cstdint>

#include <wx/bitmap.h>
#include <wx/rawbmp.h>

// The pixel memory of one bitmap, in place, while the object lives: rows of stride bytes,
// four bytes per pixel in the order red, green, blue, alpha. Not valid (IsOk false) for a
// bitmap without 32-bit alpha pixels; the routines then draw nothing.
class CBitmapPixels
{
public:
    // The toolkit's raw access does not change the pixels it only reads; a source bitmap is
    // therefore taken by const reference.
    explicit CBitmapPixels(const wxBitmap& bitmap) : m_Data(const_cast<wxBitmap&>(bitmap))
    {
        if (!bitmap.IsOk() || !m_Data)
            return;
        wxAlphaPixelData::Iterator start(m_Data);
        m_Pixels = reinterpret_cast<unsigned char*>(start.m_ptr);
        m_Width = m_Data.GetWidth();
        m_Height = m_Data.GetHeight();
        m_Stride = m_Data.GetRowStride();
    }
    CBitmapPixels(const CBitmapPixels&) = delete;
    CBitmapPixels& operator=(const CBitmapPixels&) = delete;

    bool IsOk() const { return m_Pixels != nullptr && m_Width > 0 && m_Height > 0; }
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    unsigned char* Row(int y) const { return m_Pixels + static_cast<std::ptrdiff_t>(y) * m_Stride; }
    unsigned char* At(int x, int y) const { return Row(y) + static_cast<std::ptrdiff_t>(x) * 4; }

private:
    wxAlphaPixelData m_Data;
    unsigned char* m_Pixels = nullptr;
    int m_Width = 0;
    int m_Height = 0;
    int m_Stride = 0;
};

namespace ImagePixel
{
inline unsigned Min255(unsigned v)
{
    return v > 255 ? 255 : v;
}

// Blends premultiplied s over d, neither transparent nor opaque source: each colour becomes
// sC + dC * (255 - sA) / 256 and alpha dA + sA - dA * sA / 256. A malformed source (a colour
// above its alpha) saturates at 255 instead of wrapping around.
inline void Blend(unsigned char* d, const unsigned char* s)
{
    const unsigned sA = s[3];
    const unsigned dA = d[3];
    const unsigned keep = 255 - sA;
    d[0] = static_cast<unsigned char>(Min255(s[0] + ((d[0] * keep) >> 8)));
    d[1] = static_cast<unsigned char>(Min255(s[1] + ((d[1] * keep) >> 8)));
    d[2] = static_cast<unsigned char>(Min255(s[2] + ((d[2] * keep) >> 8)));
    d[3] = static_cast<unsigned char>(Min255(dA + sA - ((dA * sA) >> 8)));
}

inline void Copy(unsigned char* d, const unsigned char* s)
{
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
    d[3] = s[3];
}

// The same-size rule: an opaque source or a transparent destination takes the source as it
// is, a transparent source leaves a visible destination alone, the rest blends.
inline void Compose(unsigned char* d, const unsigned char* s)
{
    if (s[3] == 255 || d[3] == 0)
        Copy(d, s);
    else if (s[3] != 0)
        Blend(d, s);
}

// The scaled rule: a transparent sample never draws, not even onto a transparent destination.
inline void ComposeSample(unsigned char* d, const unsigned char* s)
{
    if (s[3] != 0)
        Compose(d, s);
}

// x >> 8 rounded towards minus infinity also for a negative x.
inline int FloorShift8(int x)
{
    return x >= 0 ? x >> 8 : -((-x + 255) >> 8);
}
}   // namespace ImagePixel

// The offsets 0 .. count - 1 along one axis that fall inside [low, high) once start is added,
// as a half-open range [first, last); empty when first >= last. 64-bit so that no rectangle
// coordinate can overflow.
struct OffsetRange
{
    int64_t first;
    int64_t last;

    OffsetRange(int64_t count) : first(0), last(count) {}
    // Keeps the offsets whose start + offset lies in [low, high).
    void Limit(int64_t start, int64_t low, int64_t high)
    {
        if (low - start > first)
            first = low - start;
        if (high - start < last)
            last = high - start;
    }
    bool Empty() const { return first >= last; }
};

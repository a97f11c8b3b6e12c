/*
 * Restore compares the pixels now in the bitmap with those kept and either copies the old drawing
 * back or arms m_Read. A Keep after the item has drawn then stores the result and disarms it.
 */
#include "Application/Items/DrawnArea.h"

#include <cstring>

#include "Application/Skins/ImageToolsPixels.h"

std::vector<unsigned char> CDrawnArea::Read(const wxBitmap& bitmap, const wxRect& rect)
{
    std::vector<unsigned char> pixels;
    const CBitmapPixels source(bitmap);
    if (!source.IsOk())
        return pixels;
    // Four bytes per pixel, without padding: a part 10 wide takes 40 bytes a row.
    const size_t row = static_cast<size_t>(rect.width) * 4;
    pixels.resize(row * static_cast<size_t>(rect.height));
    for (int y = 0; y < rect.height; ++y)
        std::memcpy(pixels.data() + row * static_cast<size_t>(y), source.At(rect.x, rect.y + y), row);
    return pixels;
}

bool CDrawnArea::Restore(wxBitmap& bitmap, const wxRect& rect, uint64_t stamp)
{
    // Clipped to the bitmap, because Read does no bounds checks.
    const wxRect part = rect.Intersect(wxRect(0, 0, bitmap.GetWidth(), bitmap.GetHeight()));
    m_Read = false;
    if (part.IsEmpty() || !bitmap.IsOk())
    {
        Forget();
        return false;
    }
    std::vector<unsigned char> under = Read(bitmap, part);
    if (!m_Over.empty() && stamp == m_Stamp && part == m_Rect && under == m_Under)
    {
        const CBitmapPixels target(bitmap);
        const size_t row = static_cast<size_t>(part.width) * 4;
        for (int y = 0; y < part.height; ++y)
            std::memcpy(target.At(part.x, part.y + y), m_Over.data() + row * static_cast<size_t>(y), row);
        return true;
    }
    m_Under = std::move(under);
    m_Over.clear();
    m_Rect = part;
    m_Stamp = stamp;
    m_Read = !m_Under.empty();
    return false;
}

void CDrawnArea::Keep(const wxBitmap& bitmap, const wxRect& drawn)
{
    // A drawing that reached outside the part is not kept; m_Over stays empty, as Restore left it.
    if (m_Read && (drawn.IsEmpty() || m_Rect.Contains(drawn)))
        m_Over = Read(bitmap, m_Rect);
    m_Read = false;
}

void CDrawnArea::Forget()
{
    m_Read = false;
    m_Under.clear();
    m_Over.clear();
    m_Rect = wxRect();
}

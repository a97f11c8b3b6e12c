/*
 * Turns one colour into a single premultiplied pixel, made in the first GetBitmap and dropped when
 * Set changes the colour. PadColor and MakeBitmap are static because the gradient element builds
 * its strip with them too.
 */
#include "Application/Skins/ElementSolid.h"

#include <algorithm>

#include <wx/rawbmp.h>

#include "Application/Model/Util.h"
#include "Application/Skins/ImageTools.h"

CElementSolid::CElementSolid(const wxString& strID) : CElementBitmap(strID)
{
}

CElementSolid::~CElementSolid() = default;

wxArrayInt CElementSolid::PadColor(const wxArrayInt& color)
{
    wxArrayInt padded = color;
    // The list "10,20" becomes 10, 20, 255, 255, and an empty list opaque white. Components after
    // the fourth are kept, but MakeBitmap reads just the first four.
    while (padded.size() < 4)
        padded.Add(255);
    return padded;
}

std::unique_ptr<wxBitmap> CElementSolid::MakeBitmap(int w, int h, const std::vector<wxArrayInt>& colors)
{
    auto bitmap = std::make_unique<wxBitmap>(CImageTools::CreateBitmap(w, h, 255));
    wxAlphaPixelData data(*bitmap);
    // The pointer returned is never null, but the bitmap behind it can be invalid, for example for
    // a zero size.
    if (!bitmap->IsOk() || !data)
        return bitmap;
    wxAlphaPixelData::Iterator row(data);
    size_t i = 0;
    for (int y = 0; y < h; ++y)
    {
        wxAlphaPixelData::Iterator p = row;
        // Colours are used row by row from the top left. When they run out, the remaining pixels
        // stay opaque black, as CreateBitmap made them.
        for (int x = 0; x < w && i < colors.size(); ++x, ++p, ++i)
        {
            // A component outside 0..255 (a skin's typing slip) is held to a byte.
            const wxArrayInt color = PadColor(colors[i]);
            p.Red() = static_cast<unsigned char>(std::clamp(color[0], 0, 255));
            p.Green() = static_cast<unsigned char>(std::clamp(color[1], 0, 255));
            p.Blue() = static_cast<unsigned char>(std::clamp(color[2], 0, 255));
            p.Alpha() = static_cast<unsigned char>(std::clamp(color[3], 0, 255));
        }
        row.OffsetY(data, 1);
    }
    // Done once, after all the straight colours are written: 200 at alpha 128 becomes (200 * 128)
    // >> 8 = 100.
    CImageTools::PreMultiplyAlpha(*bitmap);
    return bitmap;
}

void CElementSolid::SetColor(const wxArrayInt& color)
{
    m_Color = PadColor(color);
}

wxBitmap* CElementSolid::GetBitmap(int)
{
    if (!m_Bitmap)
        m_Bitmap = MakeBitmap(1, 1, {m_Color});
    return m_Bitmap.get();
}

void CElementSolid::Set(const wxString& strField, const wxString& strValue)
{
    if (strField.Lower() == "color")
    {
        SetColor(CUtil::ParseInts(strValue, L','));
        // Frees the pixel that earlier GetBitmap calls returned; the next call makes one in the
        // new colour.
        m_Bitmap.reset();
        return;
    }
    CElementBitmap::Set(strField, strValue);
}

wxString CElementSolid::Get(const wxString& strField)
{
    if (strField.Lower() == "color")
        return CUtil::CreateInts(m_Color);
    return CElementBitmap::Get(strField);
}

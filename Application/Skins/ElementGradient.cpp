/*
 * Interpolates between two colours into a 256-pixel strip, which CElementSolid::MakeBitmap lays
 * out and premultiplies. The strip is made in the first GetBitmap and kept; Set drops it after
 * changing a colour or the direction, so the next GetBitmap builds it from the new values. The
 * element owns the strip, so a pointer from GetBitmap must not be kept across such a Set.
 */
#include "Application/Skins/ElementGradient.h"

#include "Application/Core/Log.h"
#include "Application/Model/Util.h"
#include "Application/Skins/ElementSolid.h"

CElementGradient::CElementGradient(const wxString& strID) : CElementBitmap(strID)
{
}

CElementGradient::~CElementGradient() = default;

void CElementGradient::SetColor1(const wxArrayInt& color)
{
    m_Color1 = CElementSolid::PadColor(color);
}

void CElementGradient::SetColor2(const wxArrayInt& color)
{
    m_Color2 = CElementSolid::PadColor(color);
}

wxBitmap* CElementGradient::GetBitmap(int)
{
    if (m_Bitmap)
        return m_Bitmap.get();
    bool horizontal = false;
    if (m_Direction.CmpNoCase("HORIZONTAL") == 0)
        horizontal = true;
    else if (m_Direction.CmpNoCase("VERTICAL") != 0)
        CLog::ErrorArgs("Unknown direction (%s) for gradient (%s)", m_Direction, m_ID);

    // Padding here as well covers a colour that was never set: its list is empty and becomes
    // opaque white, so all four components can be indexed.
    const wxArrayInt from = CElementSolid::PadColor(m_Color1);
    const wxArrayInt to = CElementSolid::PadColor(m_Color2);
    std::vector<wxArrayInt> strip(256);
    for (int t = 0; t < 256; ++t)
    {
        // Multiplying before dividing keeps the small steps: from 10 to 20 at t = 100 gives 10 +
        // 1000 / 255 = 13. The ends are exact at t = 0 and t = 255, and alpha is interpolated like
        // the colours.
        for (int c = 0; c < 4; ++c)
            strip[size_t(t)].Add(from[c] + t * (to[c] - from[c]) / 255);
    }
    m_Bitmap = CElementSolid::MakeBitmap(horizontal ? 256 : 1, horizontal ? 1 : 256, strip);
    return m_Bitmap.get();
}

void CElementGradient::Set(const wxString& strField, const wxString& strValue)
{
    const wxString field = strField.Lower();
    if (field == "color1")
        SetColor1(CUtil::ParseInts(strValue, L','));
    else if (field == "color2")
        SetColor2(CUtil::ParseInts(strValue, L','));
    else if (field == "direction")
        SetDirection(strValue);
    else
    {
        // A field of the base class leaves the strip in place.
        CElementBitmap::Set(strField, strValue);
        return;
    }
    m_Bitmap.reset();
}

wxString CElementGradient::Get(const wxString& strField)
{
    const wxString field = strField.Lower();
    if (field == "color1")
        return CUtil::CreateInts(m_Color1);
    if (field == "color2")
        return CUtil::CreateInts(m_Color2);
    if (field == "direction")
        return m_Direction;
    return CElementBitmap::Get(strField);
}

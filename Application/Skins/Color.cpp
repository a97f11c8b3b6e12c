/*
 * Holds a base colour and five numeric adjustments and derives the drawn colour from them. Every
 * setter, and Set by name, stores its value and then runs Recalc, which starts again from the base
 * colour, so repeated changes replace each other instead of piling up. Set and Get share one name
 * lookup for the numeric fields and treat "color" apart, since it is a colour text.
 */
#include "Application/Skins/Color.h"

#include "Application/Core/Log.h"
#include "Application/Model/Util.h"
#include "Application/Skins/ImageTools.h"

CColor::CColor(const wxString& strID) : m_ID(strID), m_Color(0, 0, 0, wxALPHA_OPAQUE)
{
}

void CColor::SetColor(const wxColour& color)
{
    m_Color = color;
    Recalc();
}

void CColor::SetHue(double hue)
{
    m_Hue = hue;
    Recalc();
}

void CColor::SetSaturation(double saturation)
{
    m_Saturation = saturation;
    Recalc();
}

void CColor::SetValue(double value)
{
    m_Value = value;
    Recalc();
}

void CColor::SetBrightness(double brightness)
{
    m_Brightness = brightness;
    Recalc();
}

void CColor::SetContrast(double contrast)
{
    m_Contrast = contrast;
    Recalc();
}

// Returns a pointer into the object so that Set can write and Get can read through the same list
// of names.
double* CColor::FindAdjustment(const wxString& strField)
{
    if (strField.CmpNoCase("hue") == 0)
        return &m_Hue;
    if (strField.CmpNoCase("saturation") == 0)
        return &m_Saturation;
    if (strField.CmpNoCase("value") == 0)
        return &m_Value;
    if (strField.CmpNoCase("brightness") == 0)
        return &m_Brightness;
    if (strField.CmpNoCase("contrast") == 0)
        return &m_Contrast;
    return nullptr;
}

void CColor::Set(const wxString& strField, const wxString& strValue)
{
    if (strField.CmpNoCase("color") == 0)
        m_Color = CUtil::ParseColor(strValue);
    else if (double* pAdjustment = FindAdjustment(strField))
        *pAdjustment = CUtil::ToDouble(strValue);
    else
    {
        CLog::WarningArgs("CColor::Set(): Unknown field: %s", strField);
        // Leaves before Recalc, so an unknown name changes neither the stored values nor the drawn
        // colour.
        return;
    }
    Recalc();
}

wxString CColor::Get(const wxString& strField) const
{
    if (strField.CmpNoCase("color") == 0)
    {
        // Before the first setter no adjustment exists, so the drawn colour is the base one.
        return CUtil::CreateColor(m_AdjustedColor.IsOk() ? m_AdjustedColor : m_Color);
    }
    // The lookup is not const because Set writes through its result; here the value is only read.
    if (const double* pAdjustment = const_cast<CColor*>(this)->FindAdjustment(strField))
        return wxString::Format("%f", *pAdjustment);
    CLog::WarningArgs("CColor::Get(): Unknown field: %s", strField);
    return wxString();
}

void CColor::Recalc()
{
    m_AdjustedColor = CImageTools::ChangeColor(m_Color, m_Hue, m_Saturation, m_Value, m_Brightness, m_Contrast);
}

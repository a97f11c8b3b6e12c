#pragma once
// CColor: a named colour of a skin, a base colour with hue, saturation, value, brightness and
// contrast adjustments, and the adjusted colour that is drawn. Owned by its skin; GUI thread.

#include <wx/colour.h>
#include <wx/string.h>

class CColor
{
public:
    explicit CColor(const wxString& strID);

    const wxString& GetID() const { return m_ID; }
    // The adjusted colour; invalid until the first setter ran.
    const wxColour& GetColor() const { return m_AdjustedColor; }

    void SetColor(const wxColour& color);
    void SetHue(double hue);
    void SetSaturation(double saturation);
    void SetValue(double value);
    void SetBrightness(double brightness);
    void SetContrast(double contrast);

    // Fields by name, without regard to case: "color" (a colour text), "hue", "saturation",
    // "value", "brightness", "contrast". Get of "color" gives the adjusted colour.
    void Set(const wxString& strField, const wxString& strValue);
    wxString Get(const wxString& strField) const;

    void Recalc();

private:
    // The adjustment named by a field, or null.
    double* FindAdjustment(const wxString& strField);

    wxString m_ID;
    wxColour m_Color;           // the base colour
    wxColour m_AdjustedColor;   // after the adjustments
    double m_Hue = 0;           // in turns
    double m_Saturation = 0;    // stored unclamped; -1 to 1 takes effect
    double m_Value = 0;
    double m_Brightness = 0;
    double m_Contrast = 0;
};

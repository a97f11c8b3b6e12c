#pragma once
// CElementGradient: a two-colour gradient as a 256-pixel premultiplied strip, horizontal or
// vertical, which the drawing items stretch over the area they fill. Built on first use and
// again after a colour or the direction changes.

#include "Application/Skins/ElementBitmap.h"

#include <wx/dynarray.h>

class CElementGradient : public CElementBitmap
{
public:
    explicit CElementGradient(const wxString& strID);
    ~CElementGradient() override;

    // Red, green, blue, alpha; missing components are 255.
    void SetColor1(const wxArrayInt& color);
    void SetColor2(const wxArrayInt& color);
    // "HORIZONTAL" or "VERTICAL" in any case; any other text is reported and drawn vertical.
    void SetDirection(const wxString& strDirection) { m_Direction = strDirection; }

    // The strip, whatever the frame.
    wxBitmap* GetBitmap(int frame) override;

    // "color1", "color2", "direction"; every other field is the bitmap element's.
    void Set(const wxString& strField, const wxString& strValue) override;
    wxString Get(const wxString& strField) override;

private:
    std::unique_ptr<wxBitmap> m_Bitmap;
    wxArrayInt m_Color1;
    wxArrayInt m_Color2;
    wxString m_Direction;
};

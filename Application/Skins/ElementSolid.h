#pragma once
// CElementSolid: one colour as a 1 x 1 premultiplied bitmap, which the drawing items stretch
// over the area they fill. Built on first use and again after the colour changes.

#include "Application/Skins/ElementBitmap.h"

#include <wx/dynarray.h>

class CElementSolid : public CElementBitmap
{
public:
    explicit CElementSolid(const wxString& strID);
    ~CElementSolid() override;

    // Red, green, blue, alpha; missing components are 255.
    void SetColor(const wxArrayInt& color);

    // The one picture, whatever the frame.
    wxBitmap* GetBitmap(int frame) override;

    // "color"; every other field is the bitmap element's.
    void Set(const wxString& strField, const wxString& strValue) override;
    wxString Get(const wxString& strField) override;

    // The colour list copied and padded to four components with 255.
    static wxArrayInt PadColor(const wxArrayInt& color);
    // A bitmap of w x h from straight colours (red, green, blue, alpha each), premultiplied.
    static std::unique_ptr<wxBitmap> MakeBitmap(int w, int h, const std::vector<wxArrayInt>& colors);

private:
    std::unique_ptr<wxBitmap> m_Bitmap;
    wxArrayInt m_Color;
};

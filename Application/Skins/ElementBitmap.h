#pragma once
// CElementBitmap: a bitmap element, here one image (frame 0). Elements read from skin files
// with their frames and their files are not built yet.

#include <wx/bitmap.h>
#include <wx/image.h>

#include "Application/Skins/Element.h"

class CElementBitmap : public CElement
{
public:
    CElementBitmap(const wxString& id, const wxImage& image);

    // The bitmap of the frame: frame 0 is the image; any other frame logs
    // "Bitmap (%s) with frame %i couldn't be found." and gives null.
    wxBitmap* GetBitmap(int frame);
    const wxImage& GetImage() const { return m_Image; }

private:
    wxImage m_Image;
    wxBitmap m_Bitmap;   // made from m_Image on first use
};

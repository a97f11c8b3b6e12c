#include "Application/Skins/ElementBitmap.h"

#include "Application/Core/Log.h"

CElementBitmap::CElementBitmap(const wxString& id, const wxImage& image) : CElement(id), m_Image(image)
{
}

wxBitmap* CElementBitmap::GetBitmap(int frame)
{
    if (frame != 0 || !m_Image.IsOk())
    {
        CLog::ErrorArgs("Bitmap (%s) with frame %i couldn't be found.", GetID(), frame);
        return nullptr;
    }
    if (!m_Bitmap.IsOk())
        m_Bitmap = wxBitmap(m_Image, 32);
    return &m_Bitmap;
}

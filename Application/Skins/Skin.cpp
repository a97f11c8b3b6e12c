#include "Application/Skins/Skin.h"

#include <wx/buffer.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "Application/Core/Log.h"
#include "Application/Skins/ElementBitmap.h"
#include "Application/Skins/ImageTools.h"

namespace
{
// The image type of a file name or URL by its extension (query and fragment ignored);
// wxBITMAP_TYPE_ANY when no image handler knows the extension.
wxBitmapType TypeOfName(const wxString& fileName)
{
    wxString name = fileName.BeforeFirst('?').BeforeFirst('#');
    const wxString extension = name.AfterLast('/').AfterLast('.');
    if (extension == name.AfterLast('/'))
        return wxBITMAP_TYPE_ANY;
    wxImageHandler* handler = wxImage::FindHandler(extension.Lower(), wxBITMAP_TYPE_ANY);
    return handler ? handler->GetType() : wxBITMAP_TYPE_ANY;
}
}   // namespace

CSkin::CSkin(const wxString& name) : m_Name(name)
{
}

CSkin::~CSkin() = default;

CElement* CSkin::GetElement(const wxString& name) const
{
    if (name.empty())
        return nullptr;
    auto found = m_Elements.find(name);
    if (found == m_Elements.end())
    {
        CLog::WarningArgs("The element cannot be found \"%s\".", name);
        return nullptr;
    }
    return found->second.get();
}

bool CSkin::CreateElement(const wxMemoryBuffer& bytes, const wxString& fileName, const wxString& id)
{
    wxImage image;
    if (bytes.GetDataLen() > 0)
    {
        wxLogNull quiet;   // a broken image is reported below, not by the toolkit's box
        wxMemoryInputStream stream(bytes.GetData(), bytes.GetDataLen());
        const wxBitmapType type = TypeOfName(fileName);
        if (!image.LoadFile(stream, type) && type != wxBITMAP_TYPE_ANY)
        {
            wxMemoryInputStream again(bytes.GetData(), bytes.GetDataLen());
            image.LoadFile(again, wxBITMAP_TYPE_ANY);
        }
    }
    if (!image.IsOk())
    {
        CLog::WarningArgs("Unable to create the image: %s", id);
        return false;
    }
    if (!image.HasAlpha())
        image.InitAlpha();   // fully opaque
    // Frame 0 of a new element, premultiplied here once like every picture that enters one.
    auto bitmap = std::make_unique<wxBitmap>(image, 32);
    CImageTools::PreMultiplyAlpha(*bitmap);
    auto element = std::make_unique<CElementBitmap>(id);
    element->SetBitmap(bitmap.release(), 0);
    m_Elements[id] = std::move(element);
    return true;
}

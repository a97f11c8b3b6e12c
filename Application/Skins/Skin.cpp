/*
 * Holds a skin's elements and colours in two maps keyed by id, and answers lookups and field
 * changes by that id. Raw pointers handed to AddElement and AddColor become the skin's property at
 * once, even when the call then refuses them. Built-in elements, downloaded pictures and the
 * default tray icon all go through AddElement, whose replace flag decides who wins on a duplicate
 * id. Set and Get search the elements first and the colours second, so both reach the same object.
 */
#include "Application/Skins/Skin.h"

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "Application/Core/Log.h"
#include "Application/Model/Util.h"
#include "Application/Skins/ElementBitmap.h"
#include "Application/Skins/ElementFont.h"
#include "Application/Skins/ImageTools.h"
#include "Application/Skins/SkinContext.h"

namespace
{
const char* const c_DefaultTrayID = "default.trayicon";
}   // namespace

CSkin::CSkin(const wxString& strSkinName) : m_SkinName(strSkinName)
{
}

CSkin::~CSkin()
{
    m_Elements.clear();
    m_Colors.clear();
    DeleteVariableMap(m_Variables);
}

wxString CSkin::ResourceLocation(const wxString& strName)
{
    const wxString archive = CSkinContext::Get().GetPath(PATH_RESOURCES) + "resources.zrc";
    // Only the archive path is encoded; strName is appended as given. For "globe.png" the result
    // ends in "#zip:/res/globe.png".
    return "file:" + CUtil::EncodePath(archive) + "#zip:/res/" + strName;
}

// Succeeds even when a built-in element is refused, since a duplicate id is a normal case here.
bool CSkin::ReadElements()
{
    auto bitmap = [](const wxString& id, const wxString& file, int frames) {
        auto element = new CElementBitmap(id);
        element->SetFile(ResourceLocation(file));
        element->SetFrames(frames);
        return element;
    };
    // Registered after the skin's own elements: an element of the skin with one of these ids
    // stays, and the built-in one is refused.
    (void)AddElement(bitmap("internal.button.globe", "globe.png", 3), false);
    (void)AddElement(bitmap("internal.background.drag", "schedule-drag-area.png", 1), false);
    auto font = new CElementFont("internal.font.small");
    font->SetFace("Arial");
    font->SetSize(8);
    (void)AddElement(font, false);
    (void)AddElement(bitmap("internal.todo.drag.start", "list-drag-start.png", 1), false);
    (void)AddElement(bitmap("internal.todo.drag.target", "list-drag-target.png", 1), false);
    return true;
}

bool CSkin::ReadColors()
{
    return false;
}

CWindowContainer* CSkin::CreateToday()
{
    return nullptr;
}

wxArrayString* CSkin::GetLanguages()
{
    return nullptr;
}

bool CSkin::CheckElement(const wxString& strID)
{
    return m_Elements.count(strID) != 0;
}

// An empty id gives null silently, an unknown one gives null with a warning. The skin keeps
// ownership: the pointer dangles once AddElement replaces that id or the skin is destroyed.
CElement* CSkin::GetElement(const wxString& strID)
{
    if (strID.empty())
        return nullptr;
    const auto it = m_Elements.find(strID);
    if (it == m_Elements.end())
    {
        CLog::WarningArgs("The element cannot be found \"%s\".", strID);
        return nullptr;
    }
    return it->second.get();
}

bool CSkin::AddElement(CElement* pObject, bool bReplace)
{
    std::unique_ptr<CElement> element(pObject);
    if (!element)
    {
        CLog::Warning("The element is NULL.");
        return false;
    }
    // operator[] inserts an empty slot for a new id, so a null slot means the id is free. The
    // early return below needs a filled slot, so it never leaves a null entry behind for
    // GetElement to dereference.
    std::unique_ptr<CElement>& slot = m_Elements[element->GetID()];
    if (slot && !bReplace)
    {
        CLog::WarningArgs("The element already exists \"%s\".", element->GetID());
        return false;   // the element passed in goes with `element`
    }
    slot = std::move(element);
    return true;
}

// The map is touched only at the end, so a picture that fails to decode leaves an earlier element
// with this id in place. The type taken from the file name must agree with the measured header, or
// DecodePicture refuses the bytes.
bool CSkin::CreateElement(const wxMemoryBuffer& buffer, const wxString& strFilename, const wxString& strID)
{
    wxImage image;
    bool decoded = false;
    if (buffer.GetDataLen() > 0)
        decoded = CImageTools::DecodePicture(buffer.GetData(), buffer.GetDataLen(), CUtil::GetBitmapType(strFilename),
                                             strID, image);
    if (!decoded)
    {
        CLog::WarningArgs("Unable to create the image: %s", strID);
        return false;
    }
    // A JPEG, for example, decodes without alpha; the plane is added before the conversion so that
    // the 32-bit bitmap has alpha to premultiply.
    if (!image.HasAlpha())
        image.InitAlpha();
    auto bitmap = std::make_unique<wxBitmap>(image, 32);
    if (!bitmap->IsOk())
    {
        CLog::WarningArgs("Unable to create the image: %s", strID);
        return false;
    }
    // Element pictures are composed premultiplied; a downloaded one with translucent pixels
    // would otherwise draw too bright.
    CImageTools::PreMultiplyAlpha(*bitmap);
    auto element = new CElementBitmap(strID);
    element->SetBitmap(bitmap.release(), 0);
    // Replaces: a second picture under the same id destroys the first element.
    return AddElement(element, true);
}

// Returns the id whether the element was added now or existed before, so repeated calls are
// harmless apart from the warning.
wxString CSkin::CreateDefaultTray()
{
    auto element = new CElementBitmap(c_DefaultTrayID);
    element->SetFile(ResourceLocation("trayicon-linux-light.png"));
    element->SetFrames(31);
    (void)AddElement(element, false);   // an existing one stays (warned)
    return c_DefaultTrayID;
}

bool CSkin::HasColor(const wxString& strID)
{
    return m_Colors.count(strID) != 0;
}

// Unlike AddElement, a duplicate id always replaces the earlier colour.
bool CSkin::AddColor(CColor* pColor)
{
    std::unique_ptr<CColor> color(pColor);
    if (!color)
    {
        CLog::Warning("The color is NULL.");
        return false;
    }
    // std::move is only a cast here, so GetID still reads a live object before the assignment
    // takes it.
    m_Colors[color->GetID()] = std::move(color);
    return true;
}

wxColour CSkin::GetColor(const wxString& strID)
{
    if (!strID.empty())
    {
        const auto it = m_Colors.find(strID);
        if (it != m_Colors.end())
            return it->second->GetColor();
    }
    // An id that is no registered colour is parsed as colour text, so a registered id takes
    // precedence over a literal spelled the same.
    return CUtil::ParseColor(strID);
}

void CSkin::Set(const wxString& strID, const wxString& strField, const wxString& strValue)
{
    // Looked up without GetElement's warning: a colour's id is no element, and an id that is
    // neither gets the one warning below.
    const auto element = m_Elements.find(strID);
    if (element != m_Elements.end())
    {
        element->second->Set(strField, strValue);
        return;
    }
    const auto it = m_Colors.find(strID);
    if (it != m_Colors.end())
    {
        it->second->Set(strField, strValue);
        return;
    }
    CLog::WarningArgs("CSkin::Set(): Unknown element or color: %s", strID);
}

wxString CSkin::Get(const wxString& strID, const wxString& strField)
{
    const auto element = m_Elements.find(strID);
    if (element != m_Elements.end())
        return element->second->Get(strField);
    const auto it = m_Colors.find(strID);
    if (it != m_Colors.end())
        return it->second->Get(strField);
    // An unknown id yields an empty string, which only the warning tells apart from an empty
    // field.
    CLog::WarningArgs("CSkin::Get(): Unknown element or color: %s", strID);
    return wxString();
}

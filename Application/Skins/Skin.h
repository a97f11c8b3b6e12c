#pragma once
// CSkin: one loaded skin. Of it only what scripts reach exists yet: its name and its drawing
// elements by id, to which a script's element download adds one (CreateElement). Reading a
// skin from its files is not built yet.
//
// Ownership: the skin owns its elements. GUI thread only.

#include <map>
#include <memory>

#include <wx/string.h>

class CElement;
class wxMemoryBuffer;

class CSkin
{
public:
    explicit CSkin(const wxString& name);
    virtual ~CSkin();
    CSkin(const CSkin&) = delete;
    CSkin& operator=(const CSkin&) = delete;

    wxString GetSkinName() const { return m_Name; }

    // The element of that id, or null: an empty id gives null silently, an unknown one logs
    // "The element cannot be found "%s"." at warning level.
    CElement* GetElement(const wxString& name) const;

    // Decodes the bytes as an image (the type from the file name's extension, else whatever
    // the bytes are), makes an image without an alpha channel fully opaque and adds it as a
    // bitmap element of that id, replacing one of the same id. Bytes that are no image log the
    // warning "Unable to create the image: %s" with the id and add nothing.
    virtual bool CreateElement(const wxMemoryBuffer& bytes, const wxString& fileName, const wxString& id);

private:
    wxString m_Name;
    std::map<wxString, std::unique_ptr<CElement>> m_Elements;
};

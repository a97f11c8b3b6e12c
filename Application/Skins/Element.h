#pragma once
// CElement: a drawing element of a skin, named by its id. Of the element kinds only the bitmap
// element exists yet (CElementBitmap), made from image bytes a script downloaded.

#include <wx/string.h>

class CElement
{
public:
    explicit CElement(const wxString& id) : m_ID(id) {}
    virtual ~CElement() = default;
    CElement(const CElement&) = delete;
    CElement& operator=(const CElement&) = delete;

    const wxString& GetID() const { return m_ID; }

private:
    wxString m_ID;
};

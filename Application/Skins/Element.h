#pragma once
// CElement: a named picture source of a skin (a bitmap, a bitmap font, a font, a gradient or a
// solid colour). The skin creates its elements while it reads its description, keeps each
// under its identifier and owns it; windows and items ask the skin for an element whenever
// they draw. Scripts reach the fields by name through Set and Get: each kind compares the names
// it knows without regard to case and hands every other name to its base, so a name no kind
// knows ends in this class's warning. The kinds are told apart by run-time type. GUI thread.

#include <wx/string.h>

class CElement
{
public:
    explicit CElement(const wxString& strID);
    virtual ~CElement();
    CElement(const CElement&) = delete;
    CElement& operator=(const CElement&) = delete;

    const wxString& GetID() const { return m_ID; }

    // Warns of the unknown field and stores nothing.
    virtual void Set(const wxString& strField, const wxString& strValue);
    // Warns of the unknown field and returns an empty text.
    virtual wxString Get(const wxString& strField);

protected:
    // The leading decimal integer of a field's text (blanks and a sign allowed), 0 without one.
    static int ReadInt(const wxString& strValue);

    const wxString m_ID;   // the key the skin keeps the element under, quoted in messages
};

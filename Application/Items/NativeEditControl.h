#pragma once
// CNativeEditControl: a single-line text entry of the platform that an edit item places over
// its rectangle in a desktop window. The window makes it (CWindowBase::CreateEditControl);
// whoever holds one deletes it through this interface. GUI thread only.

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxFont;

class CNativeEditControl
{
public:
    virtual ~CNativeEditControl() = default;

    virtual void Show(bool bShow) = 0;
    // True gives the entry the keyboard focus, false takes it away.
    virtual void SetFocus(bool bFocus) = 0;
    virtual bool HasFocus() = 0;
    // Place and size in window pixels.
    virtual void SetRect(wxRect rectNew) = 0;
    virtual void SetText(wxString strText) = 0;
    // The hint shown while the entry is empty and not focused.
    virtual void SetInfoText(wxString strText) = 0;
    virtual wxString GetText() = 0;
    virtual wxString GetInfoText() = 0;
    virtual void SetColors(wxColour textColor, wxColour infoColor, wxColour bgColor) = 0;
    // Nothing without a font.
    virtual void SetFont(wxFont* pFont) = 0;
};

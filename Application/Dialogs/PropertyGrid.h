#pragma once
// CPropertyGrid: the toolkit's property grid as our dialogs use it. A value its row cannot take
// (text that is no number, a number out of the row's range) keeps the row's old value and is
// reported in the common message box, titled "Invalid value", with the toolkit's reason; the
// editor keeps the text so it can be mended (Escape gives the old value back). The toolkit
// would show its own modal box for text its number rows' validators refuse; every text row's
// validator is replaced by one that reports here instead. Registered with the toolkit's object
// factory, so a layout can make one (subclass="CPropertyGrid"). GUI thread only.
#include <wx/propgrid/propgrid.h>

class CPropertyGrid : public wxPropertyGrid
{
    wxDECLARE_DYNAMIC_CLASS(CPropertyGrid);

public:
    CPropertyGrid();
    CPropertyGrid(wxWindow* pParent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = wxPG_DEFAULT_STYLE);

    // Reports the reason the selected row refused its editor's text.
    void ShowValueError(const wxString& strMessage);
    // The last reason reported; empty when none was.
    const wxString& GetLastError() const { return m_LastError; }

protected:
    void DoShowPropertyError(wxPGProperty* property, const wxString& msg) override;
    void DoHidePropertyError(wxPGProperty*) override {}
    bool DoOnValidationFailure(wxPGProperty* property, wxVariant& invalidValue) override;

private:
    // Gives the row (and its editor) a validator that reports here instead of its own box.
    void QuietenValidator(wxPGProperty* property);

    wxString m_LastError;
    bool m_ValidatorReported = false;   // a validator's refusal was just shown
};

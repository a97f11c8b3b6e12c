#include "Application/Dialogs/PropertyGrid.h"

#include <wx/intl.h>
#include <wx/propgrid/props.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "Application/Core/Log.h"
#include "Application/Dialogs/DialogMessage.h"

wxIMPLEMENT_DYNAMIC_CLASS(CPropertyGrid, wxPropertyGrid);

namespace
{
// A text row's validator that reports a refused text to its grid instead of opening the
// toolkit's own box. Everything else is the validator it copies.
class CQuietTextValidator : public wxTextValidator
{
public:
    CQuietTextValidator(const wxTextValidator& original, bool needsText)
        : wxTextValidator(original), m_NeedsText(needsText)
    {
    }
    wxObject* Clone() const override { return new CQuietTextValidator(*this); }
    bool Validate(wxWindow*) override
    {
        auto* text = dynamic_cast<wxTextCtrl*>(GetWindow());
        if (!text)
            return true;
        const wxString value = text->GetValue();
        wxString error = IsValid(value);
        if (error.empty() && m_NeedsText && value.empty())
            error = _("A number is needed.");
        if (error.empty())
            return true;
        for (wxWindow* window = text; window; window = window->GetParent())
            if (auto* grid = dynamic_cast<CPropertyGrid*>(window))
            {
                grid->ShowValueError(error);
                break;
            }
        return false;
    }

private:
    bool m_NeedsText;   // an empty text is refused too (the number rows)
};
}   // namespace

CPropertyGrid::CPropertyGrid()
{
    // A row selected by code sends no event, but its editor takes the focus before it commits.
    Bind(wxEVT_PG_SELECTED, [this](wxPropertyGridEvent& event) {
        event.Skip();
        QuietenValidator(event.GetProperty());
    });
    Bind(wxEVT_CHILD_FOCUS, [this](wxChildFocusEvent& event) {
        event.Skip();
        QuietenValidator(GetSelection());
    });
}

CPropertyGrid::CPropertyGrid(wxWindow* pParent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : CPropertyGrid()
{
    Create(pParent, id, pos, size, style);
}

void CPropertyGrid::QuietenValidator(wxPGProperty* property)
{
    if (!property)
        return;
    auto* validator = dynamic_cast<wxTextValidator*>(property->GetValidator());
    if (!validator || dynamic_cast<CQuietTextValidator*>(validator))
        return;
    const CQuietTextValidator quiet(*validator, dynamic_cast<wxNumericPropertyValidator*>(validator) != nullptr);
    property->SetValidator(quiet);
    // The editor made for the row already holds a copy of the old one.
    if (wxWindow* editor = GetEditorControl())
        if (editor->GetValidator())
            editor->SetValidator(quiet);
}

void CPropertyGrid::ShowValueError(const wxString& strMessage)
{
    DoShowPropertyError(GetSelection(), strMessage);
    // The toolkit follows a refusing validator with a general reason of its own: one box is
    // enough for one refusal.
    m_ValidatorReported = true;
    CallAfter([this] { m_ValidatorReported = false; });
}

bool CPropertyGrid::DoOnValidationFailure(wxPGProperty* property, wxVariant& invalidValue)
{
    // The reason goes to our box (DoShowPropertyError), never to the toolkit's own.
    wxPGValidationInfo& info = GetValidationInfo();
    info.SetFailureBehavior((info.GetFailureBehavior() & ~wxPG_VFB_SHOW_MESSAGEBOX) | wxPG_VFB_SHOW_MESSAGE);
    return wxPropertyGrid::DoOnValidationFailure(property, invalidValue);
}

void CPropertyGrid::DoShowPropertyError(wxPGProperty* property, const wxString& msg)
{
    if (msg.empty() || m_ValidatorReported)
    {
        m_ValidatorReported = false;
        return;
    }
    m_LastError = msg;
    CLog::DebugArgs("Invalid value for %s: %s", property ? property->GetName() : wxString(), msg);
    CDialogMessage::Warning(this, _("Invalid value"), msg);
}

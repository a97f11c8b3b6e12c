/*
 * Supplies property grid rows whose value is changed through a dialog opened by the row's button.
 * A property's GetEditorDialog creates an adapter, and the grid then calls the adapter's
 * DoShowDialog. The result comes back in different ways: the folder adapter hands its value to the
 * grid and returns true, while the other two return false, one leaving a window open with the
 * property and one setting the property itself.
 */
#include "Application/Dialogs/CustomPropertyEditors.h"

#include <wx/dirdlg.h>
#include <wx/display.h>
#include <wx/intl.h>
#include <wx/weakref.h>

#include "Application/Dialogs/DialogCustomize.h"
#include "Application/Dialogs/DialogTimeZoneSelector.h"

wxIMPLEMENT_DYNAMIC_CLASS(wxFolderProperty, wxFileProperty);
wxIMPLEMENT_DYNAMIC_CLASS(wxTimeZoneProperty, wxLongStringProperty);
wxIMPLEMENT_DYNAMIC_CLASS(wxCustomizeProperty, wxLongStringProperty);
wxIMPLEMENT_DYNAMIC_CLASS(CCustomizeEditor, wxPGTextCtrlEditor);

namespace
{
// A weak reference becomes null when the window is destroyed, so it cannot be left pointing to a
// selector that has closed and been deleted.
wxWeakRef<CDialogTimeZoneSelector> c_LastSelector;
}

// ---- Folder ---------------------------------------------------------------------------------

wxFolderProperty::wxFolderProperty(const wxString& label, const wxString& name, const wxString& value)
    : wxFileProperty(label, name, value)
{
}

wxPGEditorDialogAdapter* wxFolderProperty::GetEditorDialog() const
{
    return new wxPGFolderDialogAdapter();
}

bool wxPGFolderDialogAdapter::DoShowDialog(wxPropertyGrid* propGrid, wxPGProperty* property)
{
    wxString path = property->GetValueAsString(wxPG_FULL_VALUE);
    // A non-empty "InitialPath" attribute takes precedence over the row's current value as the
    // folder shown first.
    const wxVariant initial = property->GetAttribute("InitialPath");
    if (!initial.IsNull() && !initial.GetString().empty())
        path = initial.GetString();
    wxString title = _("Choose a directory");
    const wxVariant dialogTitle = property->GetAttribute("DialogTitle");
    if (!dialogTitle.IsNull() && !dialogTitle.GetString().empty())
        title = dialogTitle.GetString();

    wxDirDialog dialog(propGrid->GetPanel(), title, path, wxDD_DEFAULT_STYLE);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    // The adapter keeps the chosen path, and returning true makes the grid take it as the row's
    // new value. On cancel the row is unchanged.
    SetValue(wxVariant(dialog.GetPath()));
    return true;
}

// ---- Time zone ------------------------------------------------------------------------------

wxTimeZoneProperty::wxTimeZoneProperty(const wxString& label, const wxString& name, const wxString& value)
    : wxLongStringProperty(label, name, value)
{
    // The zone's name is not typed: only the button changes it.
    ChangeFlag(wxPG_PROP_NOEDITOR, true);
}

wxPGEditorDialogAdapter* wxTimeZoneProperty::GetEditorDialog() const
{
    return new wxPGTimeZoneDialogAdapter();
}

// Returns the screen position for the selector's top left corner: at the grid's splitter, below
// the row or, if it would not fit there, above it.
wxPoint wxPGTimeZoneDialogAdapter::PlaceSelector(wxPropertyGrid* propGrid, wxPGProperty* property,
                                                 const wxSize& selector)
{
    const int rowHeight = propGrid->GetRowHeight();
    wxPoint at(propGrid->GetSplitterPosition(), property->GetY());
    // From the grid's virtual rows to what it shows, then just below the row.
    at.y += propGrid->CalcScrolledPosition(wxPoint(0, 0)).y + rowHeight;
    at = propGrid->ClientToScreen(at);
    // A grid that is on no display falls back to the first one.
    int display = wxDisplay::GetFromWindow(propGrid);
    const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea();
    // Going up by the row's height too keeps the row visible: with the row from 880 to 900, a
    // selector 300 high and the area ending at 1000, the top moves from 900 to 580 and the bottom
    // meets the row at 880.
    if (at.y + selector.y > area.GetBottom())
        at.y -= selector.y + rowHeight;
    return at;
}

bool wxPGTimeZoneDialogAdapter::DoShowDialog(wxPropertyGrid* propGrid, wxPGProperty* property)
{
    auto* selector = new CDialogTimeZoneSelector(propGrid->GetPanel(), property);
    selector->SetTimeZone(property->GetValueAsString(wxPG_FULL_VALUE));
    selector->Show();
    selector->Move(PlaceSelector(propGrid, property, selector->GetSize()));
    c_LastSelector = selector;
    // Show does not wait for a choice, so there is no value for the grid to take yet.
    return false;
}

// Null when no selector has been opened or the last one is already destroyed.
CDialogTimeZoneSelector* wxPGTimeZoneDialogAdapter::LastSelector()
{
    return c_LastSelector.get();
}

// ---- Editor field customising -------------------------------------------------------------

wxCustomizeProperty::wxCustomizeProperty(const wxString& label, const wxString& name, const wxString& value)
    : wxLongStringProperty(label, name, value)
{
    ChangeFlag(wxPG_PROP_NOEDITOR, true);
    ChangeFlag(wxPG_PROP_READONLY, true);
}

// The value is ignored, so reading this row as text gives the message and not the layout.
wxString wxCustomizeProperty::ValueToString(wxVariant&, int) const
{
    return _("Click 'Customize' button");
}

wxPGEditorDialogAdapter* wxCustomizeProperty::GetEditorDialog() const
{
    return new wxCustomizeDialogAdapter(GetName() == "CustomizeEvent" ? "Event" : "Todo");
}

bool wxCustomizeDialogAdapter::DoShowDialog(wxPropertyGrid* propGrid, wxPGProperty* property)
{
    // The row shows a fixed text: the layout text is its value itself.
    CDialogCustomize dialog(propGrid, m_Type, property->GetValue().GetString());
    dialog.CentreOnParent(wxBOTH);
    // The value is set on the property directly, which is why false is returned even after OK.
    // Cancelling leaves it untouched.
    if (dialog.ShowModal() == wxID_OK)
        property->SetValue(wxVariant(dialog.GetChoices()), nullptr, wxPG_SETVAL_REFRESH_EDITOR);
    return false;
}

wxPGWindowList CCustomizeEditor::CreateControls(wxPropertyGrid* propGrid, wxPGProperty* property, const wxPoint& pos,
                                                const wxSize& size) const
{
    auto* buttons = new wxPGMultiButton(propGrid, size);
    // The first button takes the row's button id: pressing it is the row's main button event.
    buttons->Add(_("Customize"));
    // The buttons are created first because the text field gets only the width they leave free;
    // Finalize then puts them in place beside it.
    wxPGWindowList windows = wxPGTextCtrlEditor::CreateControls(propGrid, property, pos, buttons->GetPrimarySize());
    buttons->Finalize(propGrid, pos);
    windows.SetSecondary(buttons);
    return windows;
}

wxPGEditor* CCustomizeEditor::Register()
{
    // The static is initialised on the first call only, so repeated calls return the same editor
    // without registering another. The grid's registry owns it.
    static wxPGEditor* const editor = wxPropertyGrid::RegisterEditorClass(new CCustomizeEditor());
    return editor;
}

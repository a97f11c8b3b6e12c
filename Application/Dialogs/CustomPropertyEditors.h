#pragma once
// Rows of the property grid that the toolkit has no editor for. Each row's value is a string;
// its button opens the editor the row's adapter shows (the grid asks GetEditorDialog for a new
// adapter when the button is pressed, shows it and deletes it).
//
//   wxFolderProperty    a path with "..." that picks a folder (the toolkit's folder chooser)
//   wxTimeZoneProperty  a zone's name that only its button changes: it opens the time-zone
//                       selector below the row (above it near the screen's bottom), which
//                       writes the zone chosen into the row itself when it closes
//   wxCustomizeProperty the layout text of an editor's fields ("CustomizeEvent": the event
//                       editor, any other name: the task editor); it always reads "Click
//                       'Customize' button" and its "Customize" button (CCustomizeEditor, the
//                       editor both such rows use) opens the field customising dialog
//
// The grid's owner reads the values back when its dialog is confirmed; nothing here writes to
// the settings. GUI thread only.
#include <wx/propgrid/editors.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>

class CDialogTimeZoneSelector;

class wxPGFolderDialogAdapter : public wxPGEditorDialogAdapter
{
public:
    bool DoShowDialog(wxPropertyGrid* propGrid, wxPGProperty* property) override;
};

class wxPGTimeZoneDialogAdapter : public wxPGEditorDialogAdapter
{
public:
    // Opens the selector and returns false: the selector writes the row itself.
    bool DoShowDialog(wxPropertyGrid* propGrid, wxPGProperty* property) override;
    // Where the selector of that size goes for the row: at the grid's splitter, just below the
    // row, or above it when below would reach past the bottom of the display's client area.
    static wxPoint PlaceSelector(wxPropertyGrid* propGrid, wxPGProperty* property, const wxSize& selector);
    // The selector the last call of DoShowDialog opened (tests); null once it has gone.
    static CDialogTimeZoneSelector* LastSelector();
};

class wxCustomizeDialogAdapter : public wxPGEditorDialogAdapter
{
public:
    explicit wxCustomizeDialogAdapter(const wxString& type) : m_Type(type) {}
    // Shows the customising dialog for the row's editor kind modally; OK puts its layout text
    // into the row. Returns false: the row is set here.
    bool DoShowDialog(wxPropertyGrid* propGrid, wxPGProperty* property) override;
    const wxString& GetType() const { return m_Type; }

private:
    wxString m_Type;   // "Event" or "Todo": the editor kind handed to the dialog
};

// A read-only text field with a "Customize" button, the editor of the customise rows.
class CCustomizeEditor : public wxPGTextCtrlEditor
{
    wxDECLARE_DYNAMIC_CLASS(CCustomizeEditor);

public:
    wxString GetName() const override { return "CCustomizeEditor"; }
    wxPGWindowList CreateControls(wxPropertyGrid* propGrid, wxPGProperty* property, const wxPoint& pos,
                                  const wxSize& size) const override;
    // Registers one editor with the toolkit the first time (the toolkit owns it) and returns it.
    static wxPGEditor* Register();
};

class wxFolderProperty : public wxFileProperty
{
    wxDECLARE_DYNAMIC_CLASS(wxFolderProperty);

public:
    wxFolderProperty(const wxString& label = wxPG_LABEL, const wxString& name = wxPG_LABEL,
                     const wxString& value = wxString());
    wxPGEditorDialogAdapter* GetEditorDialog() const override;
};

class wxTimeZoneProperty : public wxLongStringProperty
{
    wxDECLARE_DYNAMIC_CLASS(wxTimeZoneProperty);

public:
    wxTimeZoneProperty(const wxString& label = wxPG_LABEL, const wxString& name = wxPG_LABEL,
                       const wxString& value = wxString());
    wxPGEditorDialogAdapter* GetEditorDialog() const override;
};

class wxCustomizeProperty : public wxLongStringProperty
{
    wxDECLARE_DYNAMIC_CLASS(wxCustomizeProperty);

public:
    wxCustomizeProperty(const wxString& label = wxPG_LABEL, const wxString& name = wxPG_LABEL,
                        const wxString& value = wxString());
    // "Click 'Customize' button", whatever the value: the row never shows the layout text.
    wxString ValueToString(wxVariant& value, int argFlags = 0) const override;
    wxPGEditorDialogAdapter* GetEditorDialog() const override;
};

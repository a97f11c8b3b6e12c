// The window settings dialog's skin variable rows.
#include "Application/Dialogs/DialogSkinSettings.h"

#include <wx/intl.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/props.h>
#include <wx/sizer.h>

#include "Application/Core/Log.h"
#include "Application/Dialogs/CustomPropertyEditors.h"
#include "Application/Dialogs/PropertyGrid.h"
#include "Application/Model/Util.h"
#include "Application/Windows/WindowContext.h"

namespace
{
wxString BaseName(const Variable& variable)
{
    wxString name = variable.name;
    name.Replace("_", " ");
    return name;
}

wxString Prefix(const Variable& variable, bool bGlobal)
{
    return bGlobal ? variable.skin + "::" : wxString();
}

// The row of a variable without allowed values.
wxPGProperty* FreeRow(const Variable& variable, const wxString& label, const wxString& name)
{
    if (variable.type.CmpNoCase("boolean") == 0)
    {
        auto* row = new wxBoolProperty(label, name, variable.value == "1" || variable.value == "true");
        row->SetAttribute(wxPG_BOOL_USE_CHECKBOX, true);
        return row;
    }
    wxPGProperty* row = nullptr;
    if (variable.type.CmpNoCase("folder") == 0)
        row = new wxFolderProperty(label, name, variable.value);
    else if (variable.type.CmpNoCase("file") == 0)
        row = new wxFileProperty(label, name, variable.value);
    else
        return new wxStringProperty(label, name, variable.value);
    // The whole path, as it is stored, not only its last part.
    row->SetAttribute(wxPG_FILE_SHOW_FULL_PATH, true);
    return row;
}

// The row of a variable with allowed values: labels "label:value" or bare texts.
wxPGProperty* ChoiceRow(const Variable& variable, const wxString& label, const wxString& name)
{
    const wxArrayString entries = CUtil::ParseStrings(variable.values, ";", false);
    int selection = entries.Index(variable.value, true);
    wxArrayString labels;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        wxString text = entries[i];
        const int colon = text.Find(':');
        if (colon != wxNOT_FOUND)
        {
            if (text.Mid(colon + 1).CmpNoCase(variable.value) == 0)
                selection = static_cast<int>(i);
            text = text.Left(colon);
        }
        labels.Add(wxGetTranslation(text));
    }
    if (variable.defaultValue.Contains(";"))
        return new wxMultiChoiceProperty(label, name, labels, CUtil::ParseStrings(variable.value, ";", false));
    wxPGChoices choices(labels);
    auto* row = new wxEnumProperty(label, name, choices);
    if (selection == wxNOT_FOUND)
        row->SetValueToUnspecified();
    else
        row->SetChoiceSelection(selection);
    return row;
}
}   // namespace

CDialogSkinSettings::CDialogSkinSettings(wxWindow* pParent, const wxString& strTitle)
    : wxDialog(pParent, wxID_ANY, strTitle + " .:. " + CWindowContext::Get().GetApplicationTitle(),
               wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    CLog::Debug("CDialogSkinSettings: the window's settings and filters come later; only its skin variables so far");
    m_VariableGrid = new CPropertyGrid(this, wxID_ANY, wxDefaultPosition, FromDIP(wxSize(440, 320)),
                                       wxPG_DEFAULT_STYLE | wxPG_SPLITTER_AUTO_CENTER | wxTAB_TRAVERSAL);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_VariableGrid, 1, wxEXPAND | wxALL, FromDIP(8));
    sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, FromDIP(8));
    SetSizerAndFit(sizer);
}

wxString CDialogSkinSettings::RowName(const Variable& variable, bool bGlobal)
{
    return Prefix(variable, bGlobal) + BaseName(variable);
}

void CDialogSkinSettings::CreateVariableProperties(CVariableArray& variables, bool bGlobal)
{
    for (Variable* variable : variables)
    {
        const wxString name = RowName(*variable, bGlobal);
        if (m_VariableGrid->GetPropertyByName(name))
        {
            // Two names that differ only in "_" and " ": the first keeps the row.
            CLog::WarningArgs("The skin variable %s has a row already; the second is not shown", name);
            continue;
        }
        const wxString label = Prefix(*variable, bGlobal) + wxGetTranslation(BaseName(*variable));
        wxPGProperty* row = variable->values.empty() ? FreeRow(*variable, label, name)
                                                     : ChoiceRow(*variable, label, name);
        row->SetHelpString(CUtil::WrapText(wxGetTranslation(variable->description), 80));
        m_VariableGrid->Append(row);
    }
}

void CDialogSkinSettings::ResolveVariableValues(CVariableArray& variables, bool bGlobal)
{
    for (Variable* variable : variables)
    {
        const wxString name = RowName(*variable, bGlobal);
        wxPGProperty* row = m_VariableGrid->GetPropertyByName(name);
        if (!row)
        {
            CLog::WarningArgs("The skin variable %s has no row; its value stays %s", name, variable->value);
            continue;
        }
        wxString text = row->IsValueUnspecified() ? wxString() : row->GetValueAsString(wxPG_FULL_VALUE);
        CLog::DebugArgs("Item: %s=%s", name, text);
        if (text == "true")
            text = "1";
        else if (text == "false")
            text = "0";
        if (!text.empty() && text[0] == '"')
        {
            text.Replace("\" \"", ";");
            text = text.Mid(1, text.length() >= 2 ? text.length() - 2 : 0);
        }
        variable->value = text;
        if (variable->values.empty())
            continue;
        CLog::DebugArgs("Searching for %s", text);
        for (const wxString& entry : CUtil::ParseStrings(variable->values, ";", false))
        {
            CLog::DebugArgs("Item: %s", entry);
            const wxArrayString pieces = CUtil::ParseStrings(entry, ":", false);
            if (pieces.empty() || (pieces[0] != text && wxGetTranslation(pieces[0]) != text))
                continue;
            variable->value = pieces.size() == 1 ? entry : entry.Mid(pieces[0].length() + 1);
            CLog::DebugArgs("Value set to: %s", variable->value);
            break;
        }
    }
}

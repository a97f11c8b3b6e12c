#pragma once
// CDialogSkinSettings: the settings of one skin window. So far it holds the grid of skin
// variables: each variable a skin lets the user change becomes a row (a check box, a folder or
// file picker, a text, or a single or multiple choice over the skin's allowed values), and on
// OK each row turns back into the variable's stored text. Global variables (those of a whole
// skin) are named by their skin, "Glass::my colour name"; a window's own by their name alone.
// GUI thread only.
#include <wx/dialog.h>

#include "Application/Skins/SkinRecords.h"
#include "Application/Skins/VariableArray.h"

class CPropertyGrid;

class CDialogSkinSettings : public wxDialog
{
public:
    CDialogSkinSettings(wxWindow* pParent, const wxString& strTitle);

    // Appends one row per variable, in the array's order, under the section appended last.
    void CreateVariableProperties(CVariableArray& variables, bool bGlobal);
    // Stores every variable's row back into its value; bGlobal as when the rows were made.
    void ResolveVariableValues(CVariableArray& variables, bool bGlobal);

    CPropertyGrid* GetVariableGrid() const { return m_VariableGrid; }
    // The name of the variable's row.
    static wxString RowName(const Variable& variable, bool bGlobal);

private:
    CPropertyGrid* m_VariableGrid = nullptr;
};

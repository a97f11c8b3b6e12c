#pragma once
// CAdvancedSettingsGrid: the rows of CAdvancedSettings (the settings object's list of advanced
// settings) in a property grid, as the options dialog's Advanced page shows them. Fill appends
// a heading per category and a row of the matching kind per setting, and binds each setting to
// its row; Filter hides the rows that do not match a search; Parse reads the rows back and
// stores what the user changed, handing back the reasons of values refused.
//
// The rows' values are compared with those the grid held right after Fill, so a value the grid
// only shows in another form (a flags value of -1, an empty format shown as "Default") is not
// stored back. The proxy password's row is masked; the search never looks at its text.
// GUI thread only; the grid must outlive the object's use of it.
#include <vector>

#include <wx/string.h>

#include "Application/Settings/AdvancedSettings.h"

class CConfig;
class wxPGProperty;
class wxPropertyGrid;

class CAdvancedSettingsGrid
{
public:
    // Empties the grid and appends every row; boolean rows are check boxes.
    void Fill(wxPropertyGrid* pGrid, CConfig& config, const wxArrayString& skinLanguages, int supportFlags);
    // Shows every setting row whose name, shown value or description contains the text,
    // ignoring case, and hides the others (an empty text shows all). A heading shows while
    // one of its rows does.
    void Filter(const wxString& strText);
    // Stores the changed rows, hidden ones included; the reasons of the values refused.
    [[nodiscard]] wxArrayString Parse(CConfig& config, const CStringMap& categoryTranslations);

    // The row's description (key, type, default); empty for a heading or an unknown row.
    wxString Describe(wxPGProperty* property) const;
    // The number of setting rows shown (headings not counted).
    int CountShown() const;
    wxPGProperty* FindRow(const wxString& strKey) const;

private:
    AdvancedValue Read(size_t index) const;

    wxPropertyGrid* m_Grid = nullptr;       // not owned
    CAdvancedRowArray m_Rows;
    std::vector<wxPGProperty*> m_Properties;   // parallel to m_Rows; owned by the grid
    std::vector<AdvancedValue> m_Baseline;      // what each row held after Fill
};

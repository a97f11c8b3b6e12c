/*
 * Turns the rows built by CAdvancedSettings into wxPropertyGrid properties and reads them back.
 * m_Rows, m_Properties and m_Baseline share one index, headings included. Fill has to come first:
 * it makes the three lists and at its end records through Read what the grid holds. Filter only
 * changes which rows are hidden, and Parse uses the same Read for the current values, then hands
 * both sets to CAdvancedSettings::Apply. Before Fill, Filter and Parse do nothing and the lookups
 * find no row.
 */
#include "Application/Dialogs/AdvancedSettingsGrid.h"

#include <wx/propgrid/advprops.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>

#include "Application/Dialogs/CustomPropertyEditors.h"
#include "Application/Settings/Config.h"

namespace
{
wxPGChoices MakeChoices(const AdvancedSettingRow& row)
{
    wxPGChoices choices;
    // choiceValues is read at every label's index, so it must be at least as long as choiceLabels.
    for (size_t i = 0; i < row.choiceLabels.size(); ++i)
        choices.Add(row.choiceLabels[i], row.choiceValues[i]);
    return choices;
}

// Seeds the property from the same field of AdvancedValue that Read fills for that kind (b, i,
// text or list), so a new kind that is not plain text needs a case in both. The grid takes
// ownership of the result when it is appended.
wxPGProperty* MakeProperty(const AdvancedSettingRow& row)
{
    const AdvancedValue& value = row.value;
    switch (row.kind)
    {
    case ADVANCED_CATEGORY:
        return new wxPropertyCategory(row.label, row.name);
    case ADVANCED_BOOL:
        return new wxBoolProperty(row.label, row.name, value.b);
    case ADVANCED_INT:
    {
        auto* property = new wxIntProperty(row.label, row.name, value.i);
        property->SetAttribute(wxPG_ATTR_MIN, row.minimum);
        property->SetAttribute(wxPG_ATTR_MAX, row.maximum);
        return property;
    }
    case ADVANCED_ENUM:
    {
        wxPGChoices choices = MakeChoices(row);
        return new wxEnumProperty(row.label, row.name, choices, value.i);
    }
    case ADVANCED_EDIT_ENUM:
    {
        wxPGChoices choices = MakeChoices(row);
        return new wxEditEnumProperty(row.label, row.name, choices, value.text);
    }
    case ADVANCED_FLAGS:
    {
        wxPGChoices choices = MakeChoices(row);
        return new wxFlagsProperty(row.label, row.name, choices, value.i);
    }
    case ADVANCED_FILE:
        return new wxFileProperty(row.label, row.name, value.text);
    case ADVANCED_FOLDER:
        return new wxFolderProperty(row.label, row.name, value.text);
    case ADVANCED_TEXT_LIST:
        return new wxArrayStringProperty(row.label, row.name, value.list);
    case ADVANCED_CUSTOMIZE:
        return new wxCustomizeProperty(row.label, row.name, value.text);
    default:   // text and password
        return new wxStringProperty(row.label, row.name, value.text);
    }
}

// What the row shows, as the search sees it: a password only as its mask.
wxString ShownText(const AdvancedSettingRow& row, wxPGProperty* property)
{
    if (row.kind == ADVANCED_PASSWORD)
        return wxString('*', property->GetValueAsString().length());
    return property->GetValueAsString();
}
}   // namespace

void CAdvancedSettingsGrid::Fill(wxPropertyGrid* pGrid, CConfig& config, const wxArrayString& skinLanguages,
                                 int supportFlags)
{
    m_Grid = pGrid;
    // Clear deletes the grid's properties, which leaves the pointers in m_Properties and in the
    // settings dangling until the steps below reset them.
    m_Grid->Clear();
    m_Properties.clear();
    m_Baseline.clear();
    // A binding of an earlier grid, or of a row this fill leaves out, must not be read.
    for (const auto* list : {&config.GetWindowConfigs(), &config.GetGlobalConfigs()})
        for (CConfigBase* setting : *list)
            setting->SetPG(nullptr);

    m_Rows = CAdvancedSettings::Build(config, skinLanguages, supportFlags);
    wxPGEditor* customizeEditor = CCustomizeEditor::Register();
    for (const AdvancedSettingRow& row : m_Rows)
    {
        // The grid puts a property under the category appended last, so the order of m_Rows
        // decides the grouping.
        wxPGProperty* property = m_Grid->Append(MakeProperty(row));
        if (row.setting)
            row.setting->SetPG(property);
        if (row.kind == ADVANCED_PASSWORD)
            property->SetAttribute(wxPG_STRING_PASSWORD, true);
        else if (row.kind == ADVANCED_CUSTOMIZE)
            m_Grid->SetPropertyEditor(property, customizeEditor);
        else if (row.kind == ADVANCED_FILE)
            property->SetAttribute(wxPG_FILE_SHOW_FULL_PATH, true);
        property->SetHelpString(CAdvancedSettings::Describe(row));
        m_Properties.push_back(property);
    }
    // This reaches only properties already in the grid, so it must follow the loop.
    m_Grid->SetPropertyAttributeAll(wxPG_BOOL_USE_CHECKBOX, true);
    // Read last, once the rows have their attributes and editors, so that the baseline is in the
    // form Parse will read later.
    for (size_t i = 0; i < m_Rows.size(); ++i)
        m_Baseline.push_back(Read(i));
}

AdvancedValue CAdvancedSettingsGrid::Read(size_t index) const
{
    AdvancedValue value;
    wxPGProperty* property = m_Properties[index];
    const wxVariant variant = property->GetValue();
    switch (m_Rows[index].kind)
    {
    // A heading has no value to read; its empty AdvancedValue keeps the lists aligned.
    case ADVANCED_CATEGORY:
        break;
    case ADVANCED_BOOL:
        value.b = variant.GetBool();
        break;
    case ADVANCED_INT:
    case ADVANCED_ENUM:
    case ADVANCED_FLAGS:
        value.i = static_cast<int>(variant.GetLong());
        break;
    case ADVANCED_TEXT_LIST:
        value.list = variant.GetArrayString();
        break;
    case ADVANCED_EDIT_ENUM:   // a chosen entry is held as its index, a typed text as itself
        value.text = property->GetValueAsString(wxPG_FULL_VALUE);
        break;
    default:
        value.text = variant.GetString();
        break;
    }
    return value;
}

void CAdvancedSettingsGrid::Filter(const wxString& strText)
{
    if (!m_Grid)
        return;
    const wxString text = strText.Lower();
    // A heading shows while one of the rows below it (down to the next heading) does.
    size_t heading = m_Rows.size();
    bool headingShown = false;
    // Settles the visibility of the current heading once its rows are known; heading equal to
    // m_Rows.size() means that none has been met yet. The rows are the heading's children, so
    // without wxPG_DONT_RECURSE this would overwrite the state just set on each of them.
    const auto endGroup = [&] {
        if (heading < m_Rows.size())
            m_Grid->HideProperty(m_Properties[heading], !headingShown, wxPG_DONT_RECURSE);
    };
    for (size_t i = 0; i < m_Rows.size(); ++i)
    {
        const AdvancedSettingRow& row = m_Rows[i];
        wxPGProperty* property = m_Properties[i];
        if (row.kind == ADVANCED_CATEGORY)
        {
            endGroup();
            heading = i;
            headingShown = false;
            continue;
        }
        // The value searched is the one now in the grid, edits included. A password of five
        // characters is compared as "*****", so by its value only a search made of asterisks finds
        // it.
        const bool show = text.empty() || property->GetName().Lower().Contains(text) ||
                          ShownText(row, property).Lower().Contains(text) ||
                          CAdvancedSettings::Describe(row).Lower().Contains(text);
        m_Grid->HideProperty(property, !show, wxPG_RECURSE);
        headingShown = headingShown || show;
    }
    // The last group has no heading after it to close it.
    endGroup();
}

wxArrayString CAdvancedSettingsGrid::Parse(CConfig& config, const CStringMap& categoryTranslations)
{
    if (!m_Grid)
        return wxArrayString();
    // The rows compare with what the grid held after the fill, not with the setting's form.
    CAdvancedRowArray rows = m_Rows;
    std::vector<AdvancedValue> values;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        // Only the copied row gets the baseline as its old value; m_Rows keeps what Build gave it.
        // Element i of rows and of values must describe the same setting.
        rows[i].value = m_Baseline[i];
        values.push_back(Read(i));
    }
    return CAdvancedSettings::Apply(config, rows, values, categoryTranslations);
}

// Compares pointers only, so null or a property from elsewhere gives an empty string.
wxString CAdvancedSettingsGrid::Describe(wxPGProperty* property) const
{
    for (size_t i = 0; i < m_Properties.size(); ++i)
        if (m_Properties[i] == property)
            return CAdvancedSettings::Describe(m_Rows[i]);
    return wxString();
}

int CAdvancedSettingsGrid::CountShown() const
{
    int shown = 0;
    // Only the row's own hidden flag is tested, so a row under a collapsed heading still counts as
    // shown.
    for (size_t i = 0; i < m_Rows.size(); ++i)
        if (m_Rows[i].kind != ADVANCED_CATEGORY && !m_Properties[i]->HasFlag(wxPG_PROP_HIDDEN))
            ++shown;
    return shown;
}

// The key must match exactly, case included; the first match wins, and null means that no row has
// it.
wxPGProperty* CAdvancedSettingsGrid::FindRow(const wxString& strKey) const
{
    for (size_t i = 0; i < m_Rows.size(); ++i)
        if (m_Rows[i].key == strKey)
            return m_Properties[i];
    return nullptr;
}

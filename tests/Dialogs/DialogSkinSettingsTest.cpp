// The window settings dialog's skin variable rows in a real window: every kind of row made from
// a variable, what it shows first, and what it stores after an edit or none; the names of the
// global variables' rows and their order.
#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <wx/propgrid/propgrid.h>

#include "Application/Dialogs/DialogSkinSettings.h"
#include "Application/Dialogs/PropertyGrid.h"
#include "DialogTestSupport.h"
#include "LogCapture.h"

namespace
{
class DialogSkinSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Dialog = new CDialogSkinSettings(nullptr, "Glass - Calendar");
        m_Dialog->Show();
        for (int i = 0; i < 100 && !gtk_widget_get_mapped(m_Dialog->GetHandle()); ++i)
            PumpEvents(10);
    }
    void TearDown() override
    {
        m_Dialog->Destroy();
        PumpEvents(20);
    }
    static wxString Shown(wxPGProperty* row)
    {
        return row->IsValueUnspecified() ? wxString() : row->GetValueAsString(wxPG_FULL_VALUE);
    }

    CDialogTestContext m_Context;
    CDialogSkinSettings* m_Dialog = nullptr;
};
}   // namespace

TEST_F(DialogSkinSettingsTest, EveryKindOfRowReadsAndStoresItsValue)
{
    struct Case
    {
        const char* type;
        const char* values;
        const char* defaultValue;
        const char* value;
        const char* row;      // the row's class
        const char* shown;    // its first value as text
        const char* edit;     // typed into the row; null: left alone
        const char* stored;
    };
    const Case cases[] = {
        {"boolean", "", "0", "1", "wxBoolProperty", "true", nullptr, "1"},
        {"Boolean", "", "0", "true", "wxBoolProperty", "true", "false", "0"},
        {"boolean", "", "0", "yes", "wxBoolProperty", "false", nullptr, "0"},
        {"boolean", "", "1", "0", "wxBoolProperty", "false", "true", "1"},
        {"integer", "", "4", "7", "wxStringProperty", "7", "12", "12"},
        {"", "", "", "some text", "wxStringProperty", "some text", "other: text", "other: text"},
        {"colour", "", "", "#FF0000", "wxStringProperty", "#FF0000", "#00ff00", "#00ff00"},
        {"font", "", "", "Sans 10", "wxStringProperty", "Sans 10", nullptr, "Sans 10"},
        {"FOLDER", "", "", "/tmp/a", "wxFolderProperty", "/tmp/a", "/tmp/b", "/tmp/b"},
        {"file", "", "", "/tmp/a.png", "wxFileProperty", "/tmp/a.png", nullptr, "/tmp/a.png"},
        // Single choice: the value part after ":", in any case, or the whole bare entry.
        {"", "Big:1;Small:0", "1", "0", "wxEnumProperty", "Small", "Big", "1"},
        {"", "Big:1;Small:0", "1", "1", "wxEnumProperty", "Big", nullptr, "1"},
        {"", "Big:x;Small:X", "x", "X", "wxEnumProperty", "Small", nullptr, "X"},   // the later wins
        {"", "Red;Green;Blue", "Red", "green", "wxEnumProperty", "", "Blue", "Blue"},
        {"", "Red;Green;Blue", "Red", "green", "wxEnumProperty", "", nullptr, ""},
        {"", "Red;;Green", "Red", "Green", "wxEnumProperty", "Green", nullptr, "Green"},
        // Multiple choice: a default with ";".
        {"", "Red;Green;Blue", "Red;Green", "Green", "wxMultiChoiceProperty", "\"Green\"", "\"Red\" \"Blue\"", "Red;Blue"},
        {"", "Red;Green;Blue", "Red;Green", "Green;Blue", "wxMultiChoiceProperty", "\"Green\" \"Blue\"", nullptr, "Green;Blue"},
        {"", "Big:1;Small:0", "1;0", "", "wxMultiChoiceProperty", "", "\"Small\"", "0"},
        {"", "Big:1;Small:0", "1;0", "", "wxMultiChoiceProperty", "", nullptr, ""},
    };
    std::vector<std::unique_ptr<Variable>> owned;
    CVariableArray variables;
    for (const Case& c : cases)
    {
        owned.push_back(std::make_unique<Variable>());
        Variable& v = *owned.back();
        v.skin = "Glass";
        v.name = wxString::Format("row_%zu", owned.size());
        v.type = c.type;
        v.values = c.values;
        v.defaultValue = c.defaultValue;
        v.value = c.value;
        v.description = "What the row is for";
        variables.push_back(&v);
    }
    CPropertyGrid* grid = m_Dialog->GetVariableGrid();
    grid->Append(new wxPropertyCategory("Window"));
    m_Dialog->CreateVariableProperties(variables, false);
    PumpEvents(20);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        const wxString name = wxString::Format("row %zu", i + 1);
        wxPGProperty* row = grid->GetPropertyByName(name);
        ASSERT_NE(row, nullptr) << name;
        EXPECT_EQ(row->GetClassInfo()->GetClassName(), wxString(c.row)) << name;
        EXPECT_EQ(Shown(row), c.shown) << name;
        if (wxString(c.row).EndsWith("FileProperty") || wxString(c.row).EndsWith("FolderProperty"))
            EXPECT_EQ(row->GetDisplayedString(), c.shown) << name;   // the whole path
        EXPECT_EQ(row->GetHelpString(), "What the row is for") << name;
        if (c.edit)
            EXPECT_TRUE(row->SetValueFromString(c.edit, wxPG_FULL_VALUE)) << name;
    }
    CLogCapture log;
    m_Dialog->ResolveVariableValues(variables, false);
    log.Flush();
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(variables[i]->value, cases[i].stored) << "row " << i + 1 << ": " << cases[i].values;
    EXPECT_TRUE(log.Contains("Item: row 11=Big")) << log.All();
    EXPECT_TRUE(log.Contains("Searching for Big")) << log.All();
    EXPECT_TRUE(log.Contains("Item: Big:1")) << log.All();
    EXPECT_TRUE(log.Contains("Value set to: 1")) << log.All();
    SaveShot(m_Dialog, "skin-variables");
}

// Global variables' rows carry their skin's name, so equal names of two skins give two rows, in
// the order of the skins; the window's own rows carry none.
TEST_F(DialogSkinSettingsTest, GlobalRowsAreNamedByTheirSkin)
{
    Variable a{false, "Vevavo", "", "my_colour_name", "", "red", "", "", ""};
    Variable b{false, "glass", "", "My_colour_name", "", "blue", "", "", ""};
    Variable c{false, "Glass", "", "Margin", "", "4", "", "", ""};
    CVariableArray globals{&a, &b};
    std::sort(globals.begin(), globals.end(), [](Variable* x, Variable* y) { return SortVariables(&x, &y) < 0; });
    ASSERT_EQ(globals[0], &b);
    CVariableArray window{&c};
    CPropertyGrid* grid = m_Dialog->GetVariableGrid();
    grid->Append(new wxPropertyCategory("Global"));
    m_Dialog->CreateVariableProperties(globals, true);
    grid->Append(new wxPropertyCategory("Window"));
    m_Dialog->CreateVariableProperties(window, false);
    std::vector<wxString> names;
    for (wxPropertyGridIterator it = grid->GetIterator(wxPG_ITERATE_NORMAL); !it.AtEnd(); ++it)
        names.push_back((*it)->GetName() + "|" + (*it)->GetLabel());
    EXPECT_EQ(names, (std::vector<wxString>{"glass::My colour name|glass::My colour name",
                                            "Vevavo::my colour name|Vevavo::my colour name",
                                            "Margin|Margin"}));
    grid->SetPropertyValue("Vevavo::my colour name", wxString("green"));
    m_Dialog->ResolveVariableValues(globals, true);
    m_Dialog->ResolveVariableValues(window, false);
    EXPECT_EQ(a.value, "green");
    EXPECT_EQ(b.value, "blue");
    EXPECT_EQ(c.value, "4");
}

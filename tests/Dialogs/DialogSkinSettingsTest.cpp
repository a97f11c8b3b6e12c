// The window settings dialog in a real window: every kind of skin variable row, what it shows
// first and what it stores after an edit or none, the names of the global variables' rows and
// their order; the window's rows each flag shows, and what OK publishes and Cancel does not.
#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <wx/propgrid/propgrid.h>
#include <wx/stattext.h>
#include <wx/weakref.h>

#include "Application/Control/AppContext.h"
#include "Application/Control/ControlWindow.h"
#include "Application/Dialogs/DialogSkinSettings.h"
#include "Application/Dialogs/PropertyGrid.h"
#include "Application/Model/CategoryManager.h"
#include "Application/Settings/Config.h"
#include "DialogTestSupport.h"
#include "LogCapture.h"
#include "tests/Settings/ConfigFixture.h"

namespace
{
// The dialog starts with no variables set. Each test fills the variable grid itself through
// CreateVariableProperties and reads the results back through ResolveVariableValues, so no OK
// button is involved here.
class DialogSkinSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // wxWidgets owns a top-level window's lifetime: it is made with a plain new and must be
        // given up through Destroy, never with delete or a smart pointer.
        m_Dialog = new CDialogSkinSettings(nullptr, "Glass - Calendar");
        m_Dialog->Show();
        (void)PumpUntil([&] { return gtk_widget_get_mapped(m_Dialog->GetHandle()); });
    }
    void TearDown() override
    {
        // Destroy only queues a top-level window for deletion, which happens while events are
        // processed. Pumping here lets it go before the next test builds its own dialog.
        m_Dialog->Destroy();
        PumpEvents(20);
    }
    static wxString Shown(wxPGProperty* row)
    {
        // An unspecified value means that no entry matched the stored text. It is reported as an
        // empty string, so the table below can expect "" for such a row.
        return row->IsValueUnspecified() ? wxString() : row->GetValueAsString(wxPG_FULL_VALUE);
    }

    CDialogTestContext m_Context;
    CDialogSkinSettings* m_Dialog = nullptr;
};
}   // namespace

// The rows are all built first, then checked and edited one after another, and only then resolved
// in a single call. This also shows that an edit in one row does not leak into another.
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
        // The text expected in the variable after resolving, also for a row left alone. It can
        // differ from the first value: "yes" reads as false and is stored as "0".
        const char* stored;
    };
    // The order matters, since the log checks below name row 11, the eleventh entry; add new cases
    // at the end. The type is matched in any case ("Boolean", "FOLDER"), and a filled list of
    // values makes a choice row although the type is empty. With "Red;Green;Blue" the value
    // "green" matches no bare entry, so the row shows nothing and stores "" when left alone; the
    // default "Red" does not step in.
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
    // The array passed to the dialog holds plain pointers, so the variables are kept alive here.
    // Each sits in its own allocation, so its address stays valid when this vector grows.
    std::vector<std::unique_ptr<Variable>> owned;
    CVariableArray variables;
    for (const Case& c : cases)
    {
        owned.push_back(std::make_unique<Variable>());
        Variable& v = *owned.back();
        v.skin = "Glass";
        // The variable is already in the vector, so numbering starts at 1: the first is "row_1".
        // Its underscore turns into a space in the grid, where the row is found as "row 1".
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
        // The row is dereferenced right below, so a missing one must end the test instead of only
        // marking it failed.
        ASSERT_NE(row, nullptr) << name;
        EXPECT_EQ(row->GetClassInfo()->GetClassName(), wxString(c.row)) << name;
        EXPECT_EQ(Shown(row), c.shown) << name;
        if (wxString(c.row).EndsWith("FileProperty") || wxString(c.row).EndsWith("FolderProperty"))
        {
            // This is the text the grid paints, which can be shorter than the full value read by
            // Shown; a path must not be cut down to its last part.
            EXPECT_EQ(row->GetDisplayedString(), c.shown) << name;   // the whole path
        }
        EXPECT_EQ(row->GetHelpString(), "What the row is for") << name;
        if (c.edit)
        {
            // The text is parsed as if typed, so a multiple choice takes quoted labels such as
            // "Red" "Blue". The call reports whether the value changed, so an edit in the table
            // has to differ from what the row shows first.
            EXPECT_TRUE(row->SetValueFromString(c.edit, wxPG_FULL_VALUE)) << name;
        }
    }
    CLogCapture log;
    // Results are written through the pointers into the variables. Entry i of the array still
    // belongs to case i, which the comparison below relies on.
    m_Dialog->ResolveVariableValues(variables, false);
    log.Flush();
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(variables[i]->value, cases[i].stored) << "row " << i + 1 << ": " << cases[i].values;
    // These four messages follow row 11 through the lookup: the row holds the label "Big", the
    // list is searched for it, the entry "Big:1" matches, and the part after the colon, "1",
    // becomes the value.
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
    // The fields are filled by position: the second is the skin, the fourth the name and the sixth
    // the value. The two names differ only in the case of their first letter, and both rows must
    // still exist side by side.
    Variable a{false, "Vevavo", "", "my_colour_name", "", "red", "", "", ""};
    Variable b{false, "glass", "", "My_colour_name", "", "blue", "", "", ""};
    Variable c{false, "Glass", "", "Margin", "", "4", "", "", ""};
    CVariableArray globals{&a, &b};
    // SortVariables takes pointers to the array's elements and returns a negative number for
    // "before", so the lambda adapts it to std::sort. In plain character order "Vevavo" would
    // precede "glass", as capitals come first; expecting "glass" at the front proves that case is
    // ignored.
    std::sort(globals.begin(), globals.end(), [](Variable* x, Variable* y) { return SortVariables(&x, &y) < 0; });
    ASSERT_EQ(globals[0], &b);
    CVariableArray window{&c};
    CPropertyGrid* grid = m_Dialog->GetVariableGrid();
    grid->Append(new wxPropertyCategory("Global"));
    // The flag puts the skin and "::" before both the name and the label of a row.
    // ResolveVariableValues below is given the same flag for the same array, so that it looks for
    // the rows under the names they were made with.
    m_Dialog->CreateVariableProperties(globals, true);
    grid->Append(new wxPropertyCategory("Window"));
    m_Dialog->CreateVariableProperties(window, false);
    std::vector<wxString> names;
    // This iteration passes over the category headings, so the list holds only variable rows, each
    // as name and label joined by "|".
    for (wxPropertyGridIterator it = grid->GetIterator(wxPG_ITERATE_NORMAL); !it.AtEnd(); ++it)
        names.push_back((*it)->GetName() + "|" + (*it)->GetLabel());
    EXPECT_EQ(names, (std::vector<wxString>{"glass::My colour name|glass::My colour name",
                                            "Vevavo::my colour name|Vevavo::my colour name",
                                            "Margin|Margin"}));
    // Only one of the two similar rows is changed. The other must keep "blue", which would fail if
    // rows were looked up by the bare name.
    grid->SetPropertyValue("Vevavo::my colour name", wxString("green"));
    m_Dialog->ResolveVariableValues(globals, true);
    m_Dialog->ResolveVariableValues(window, false);
    EXPECT_EQ(a.value, "green");
    EXPECT_EQ(b.value, "blue");
    EXPECT_EQ(c.value, "4");
}

namespace
{
// Hands the dialog its configuration and categories. Both pointers are borrowed: the fixture owns
// the objects and has to keep them alive while this context is installed.
class CSettingsAppContext : public CAppContext
{
public:
    CConfig* GetConfig() override { return config; }
    CCategoryManager* GetCategoryManager() override { return categories; }
    CConfig* config = nullptr;
    CCategoryManager* categories = nullptr;
};

// The window rows of a dialog made as an opener makes it, and what OK hands back.
class WindowSettingsTest : public ConfigFileTest
{
protected:
    void SetUp() override
    {
        ConfigFileTest::SetUp();
        Open("[DefaultSettings]\nWindowScale=100\n");
        m_Config = std::make_unique<CConfig>(false);
        m_Config->Load(true);
        // Calendars and categories are set after Load, so they stand whatever the file holds. The
        // filter rows are tested against these names.
        m_Config->GetCalendars() = Strings({"Home", "Work"});
        m_Config->GetCategories() = {"Holiday", "Meeting"};
        m_Categories = std::make_unique<CCategoryManager>(m_Dir.Path());
        m_App.config = m_Config.get();
        m_App.categories = m_Categories.get();
        // The context is installed last, when both of its pointers are set, and before a test
        // makes a dialog.
        CAppContext::Install(&m_App);
    }
    void TearDown() override
    {
        // The reference is empty when the dialog has already gone, as it has after OK or Cancel,
        // so it is not destroyed twice.
        if (m_Dialog)
            m_Dialog->Destroy();
        PumpEvents(20);
        // The context is taken out before the objects it points to are freed; the other order
        // would leave it with dangling pointers.
        CAppContext::Install(nullptr);
        m_Categories.reset();
        m_Config.reset();
        ConfigFileTest::TearDown();
    }
    // A shown dialog for the window "Calendar" of the skin "Glass", its second copy.
    CDialogSkinSettings* Make(int flags, const wxString& skin = "Glass")
    {
        auto* dialog = new CDialogSkinSettings(nullptr, "Glass - Calendar.2");
        // This replaces the reference to an earlier dialog, so that one must be closed first;
        // otherwise TearDown could no longer reach it.
        m_Dialog = dialog;
        // The dialog gets pointers to the fixture's own variables here and in SetVariables. What
        // one dialog stores in them is what the next dialog of the same test starts from.
        dialog->SetGlobalVariables(CVariableArray{&m_Global}, false);
        dialog->SetWindowSettings(m_Settings);
        dialog->SetVariables(CVariableArray{&m_Own}, false);
        dialog->SetActions(m_Actions);
        dialog->SetTrayIconElement("Big");
        dialog->SetTrayIconElementArray(Strings({"Small", "Big"}));
        dialog->SetIncludedCalendars(Strings({"Home"}));
        dialog->SetExcludedCalendars(wxArrayString());
        dialog->SetIncludedCategories(wxArrayString());
        dialog->SetExcludedCategories(Strings({"Meeting"}));
        dialog->SetFlags(flags);
        // All the data is handed over before this call. The name "Calendar" and the copy number 2
        // give the window id "Calendar.2".
        dialog->Initialize(skin, "Calendar", 2);
        dialog->Show();
        (void)PumpUntil([&] { return gtk_widget_get_mapped(dialog->GetHandle()); });
        dialog->Bind(wxEVT_CUSTOM_EVENT, [this](wxCommandEvent& event) {
            auto* from = dynamic_cast<CDialogSkinSettings*>(event.GetEventObject());
            ASSERT_NE(nullptr, from);
            ++m_Published;
            // Everything is copied while the event is being handled, because the dialog destroys
            // itself afterwards and the tests read the results later.
            m_Result = *from->GetWindowSettings();
            m_ResultActions = *from->GetActions();
            m_ResultElement = from->GetTrayIconElement();
            m_ResultWindowId = from->GetWindowId();
            // The order is fixed, as the tests use the index: 0 and 1 are included and excluded
            // calendars, 2 and 3 included and excluded categories.
            m_ResultFilters = {from->GetIncludedCalendars(), from->GetExcludedCalendars(),
                               from->GetIncludedCategories(), from->GetExcludedCategories()};
        }, CDialogSkinSettings::SKIN_SETTINGS_EVENT_ID);
        return dialog;
    }
    // The rows of the window grid, headings in brackets.
    std::vector<wxString> Rows() const
    {
        std::vector<wxString> rows;
        wxPropertyGrid* grid = m_Dialog->GetWindowGrid();
        // Unlike the iteration over plain properties, this one visits the headings too, so a
        // heading without rows, as flag 0x8 gives, is seen as well.
        for (wxPropertyGridIterator it = grid->GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it)
            rows.push_back((*it)->IsCategory() ? "[" + (*it)->GetLabel() + "]" : (*it)->GetName());
        return rows;
    }
    void Press(int id)
    {
        wxWindow* button = m_Dialog->FindWindow(id);
        ASSERT_NE(nullptr, button);
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(button);
        // The event is handled before this call returns, climbing from the button to the dialog. A
        // test can therefore check m_Published at once, while the dialog's deletion still needs
        // pumped events.
        button->ProcessWindowEvent(click);
    }
    static wxArrayString Strings(std::initializer_list<const char*> texts)
    {
        wxArrayString list;
        for (const char* text : texts)
            list.Add(text);
        return list;
    }

    CDialogTestContext m_Context;
    CSettingsAppContext m_App;
    std::unique_ptr<CConfig> m_Config;
    std::unique_ptr<CCategoryManager> m_Categories;
    // Becomes null by itself when the dialog is deleted, which is how the tests see that it
    // closed.
    wxWeakRef<CDialogSkinSettings> m_Dialog;
    WindowSettings m_Settings;
    // "Hotkey_Gone" stands for an action without a function. No double click action is given, so
    // its keys in the result must come from the dialog.
    CStringMap m_Actions{{"LeftClickAction", "Hotkey_Nothing"}, {"RightClickAction", "Hotkey_Gone"}};
    Variable m_Global{false, "Glass", "", "Margin", "", "4", "", "", ""};
    Variable m_Own{false, "Glass", "Calendar.2", "Columns", "", "7", "", "", ""};
    int m_Published = 0;
    WindowSettings m_Result;
    CStringMap m_ResultActions;
    wxString m_ResultElement;
    wxString m_ResultWindowId;
    std::vector<wxArrayString> m_ResultFilters;
};
}   // namespace

// Each group of rows appears only with its flag; the tray icon's flag shows its rows alone.
TEST_F(WindowSettingsTest, RowsFollowTheFlags)
{
    const std::vector<wxString> general = {"[General]", "Visible", "Grow upwards", "Window position", "Click through",
                                           "Double size"};
    const std::vector<wxString> filters = {"[Filters]", "Included calendars", "Excluded calendars",
                                           "Included categories", "Excluded categories"};
    const std::vector<wxString> tasks = {"[Task list]", "Primary sort order", "Secondary sort order",
                                         "Reverse primary sorting", "Reverse secondary sorting", "Empty at top",
                                         "Hide completed tasks", "Hide canceled tasks", "Hide upcoming tasks"};
    const std::vector<wxString> events = {"[Event list]", "Hide dismissed events", "Hide past events",
                                          "Reverse sorting", "Show empty days"};
    const std::vector<wxString> tray = {"[TrayIcon]", "Appearance", "[Operations]", "Left click", "Right click",
                                        "Double left click", "Double right click"};
    // Joins the groups in the order given. The comparison covers order as well as content, so a
    // group that moves within the grid fails the test.
    auto join = [](std::initializer_list<std::vector<wxString>> parts) {
        std::vector<wxString> all;
        for (const auto& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    // The flags are bits that add up. 0x15 is 0x10, 0x4 and 0x1; going on to 0x1F adds 0x2 and
    // 0x8, and with them "Visible" and "Grow upwards". 0x60 gives the two lists without the
    // "[General]" heading, and 0x8000 overrules the other bits set beside it.
    const struct
    {
        int flags;
        std::vector<wxString> rows;
    } cases[] = {
        {0x1, {"[General]", "Double size"}},
        {0x8, {"[General]"}},
        {0x15, join({{"[General]", "Window position", "Click through", "Double size"}, filters})},
        {0x1F, join({general, filters})},
        {0x7F, join({general, filters, tasks, events})},
        {0x60, join({tasks, events})},
        {0x8000 | 0x7F, tray},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(wxString::Format("flags %#x", c.flags));
        Make(c.flags);
        EXPECT_EQ(c.rows, Rows());
        EXPECT_EQ("Calendar.2", m_Dialog->GetWindowId());
        EXPECT_TRUE(m_Dialog->GetTitle().StartsWith("Glass - Calendar.2 .:. "));
        // Closed by hand within the loop, because the next Make takes over the only reference.
        m_Dialog->Destroy();
        PumpEvents(20);
    }
    // Without a window only the global variables are offered.
    Make(0x1F, wxString());
    // The window grid gives way to a text. The window's own variable "Columns" was still passed
    // in, yet gets no row, while the global one does.
    EXPECT_FALSE(m_Dialog->GetWindowGrid()->IsShown());
    EXPECT_TRUE(m_Dialog->GetNoWindowText()->IsShown());
    EXPECT_NE(nullptr, m_Dialog->GetVariableGrid()->GetPropertyByName("Glass::Margin"));
    EXPECT_EQ(nullptr, m_Dialog->GetVariableGrid()->GetPropertyByName("Columns"));
}

// OK hands back every row as the window's settings, while the dialog still exists, and closes
// it; the rows a flag leaves out come back as the opener set them.
TEST_F(WindowSettingsTest, OkPublishesTheRowsAndCancelNothing)
{
    // Neither 100 nor 200, the two values the "Double size" box can store. The box starts
    // unticked, so OK turns 150 into 100 although nobody touched the row.
    m_Settings.scale = 150;
    m_Settings.visible = true;
    m_Settings.windowPosition = 0;
    m_Settings.clickThrough = CLICKTHROUGH_DISABLED;
    m_Settings.hidePast = true;
    m_Settings.primaryOrder = 5;
    Make(0x7F);
    SaveShot(m_Dialog, "window-settings");
    wxPropertyGrid* grid = m_Dialog->GetWindowGrid();
    EXPECT_FALSE(grid->GetPropertyByName("Double size")->GetValue().GetBool()) << "150 is no double size";
    EXPECT_EQ("Disabled", grid->GetPropertyByName("Click through")->GetValueAsString());
    EXPECT_EQ("By Priority", grid->GetPropertyByName("Primary sort order")->GetValueAsString());
    EXPECT_EQ("\"Meeting\"", grid->GetPropertyByName("Excluded categories")->GetValueAsString());
    // Setting values from code sends no change event, so OK has to read the rows themselves.
    // Choice rows are set by number: 1 for "Click through" comes back as CLICKTHROUGH_ENABLED.
    grid->SetPropertyValue("Visible", false);
    grid->SetPropertyValue("Window position", 3);   // Normal
    grid->SetPropertyValue("Click through", 1);
    grid->SetPropertyValue("Hide past events", false);
    grid->SetPropertyValue("Show empty days", true);
    grid->SetPropertyValue("Secondary sort order", 2);
    grid->SetPropertyValue("Included calendars", Strings({"Work", "[None]"}));
    // "Typed" is not among the configured categories, and "Meeting", chosen at first, is dropped
    // by this new list.
    grid->SetPropertyValue("Excluded categories", Strings({"Holiday", "Typed"}));
    m_Dialog->GetVariableGrid()->SetPropertyValue("Columns", wxString("5"));
    m_Dialog->GetVariableGrid()->SetPropertyValue("Glass::Margin", wxString("8"));
    Press(wxID_OK);
    // Without the event the results below would still hold their defaults, so the test stops here.
    // A count of 1 also rules out publishing twice.
    ASSERT_EQ(1, m_Published);
    EXPECT_EQ("Calendar.2", m_ResultWindowId);
    EXPECT_EQ(100, m_Result.scale) << "the box left alone stores 100";
    EXPECT_FALSE(m_Result.visible);
    EXPECT_EQ(3, m_Result.windowPosition);
    EXPECT_EQ(CLICKTHROUGH_ENABLED, m_Result.clickThrough);
    EXPECT_FALSE(m_Result.hidePast);
    EXPECT_TRUE(m_Result.showEmptyDays);
    EXPECT_EQ(5, m_Result.primaryOrder);
    EXPECT_EQ(2, m_Result.secondaryOrder);
    ASSERT_EQ(4u, m_ResultFilters.size());
    EXPECT_EQ(Strings({"Work", "[None]"}), m_ResultFilters[0]);
    EXPECT_EQ(Strings({}), m_ResultFilters[1]);
    EXPECT_EQ(Strings({}), m_ResultFilters[2]);
    EXPECT_EQ(Strings({"Holiday", "Typed"}), m_ResultFilters[3]) << "a typed name comes back as typed";
    // Variables do not travel with the event's copies: OK writes them straight into the records
    // the opener passed in.
    EXPECT_EQ("5", m_Own.value);
    EXPECT_EQ("8", m_Global.value);
    PumpEvents(20);
    EXPECT_FALSE(m_Dialog) << "the dialog destroys itself";

    // Only the double size row: the rest comes back as given.
    m_Published = 0;
    // The new dialog starts from m_Settings again, which the first OK left unchanged. "Visible"
    // therefore comes back true, although the previous result said false.
    Make(0x1);
    m_Dialog->GetWindowGrid()->SetPropertyValue("Double size", true);
    Press(wxID_OK);
    ASSERT_EQ(1, m_Published);
    EXPECT_EQ(200, m_Result.scale);
    EXPECT_TRUE(m_Result.visible);
    EXPECT_EQ(CLICKTHROUGH_DISABLED, m_Result.clickThrough);
    PumpEvents(20);

    // Cancel after changes: nothing is published and the shared records keep their values.
    m_Published = 0;
    Make(0x1F);
    m_Dialog->GetWindowGrid()->SetPropertyValue("Visible", false);
    m_Dialog->GetVariableGrid()->SetPropertyValue("Columns", wxString("9"));
    Press(wxID_CANCEL);
    // Events are pumped before the count is checked, so that a publication arriving late would be
    // noticed too.
    PumpEvents(20);
    EXPECT_EQ(0, m_Published);
    // "5" is what the first OK stored; the "9" typed before Cancel is thrown away.
    EXPECT_EQ("5", m_Own.value);
    EXPECT_FALSE(m_Dialog);
}

// The tray icon: its element by name ("Default" names none) and its actions by function name;
// "None" keeps the key with an empty value, as does an action that names no function.
TEST_F(WindowSettingsTest, TrayIconElementAndActions)
{
    Make(0x8000 | 0x1F);
    wxPropertyGrid* grid = m_Dialog->GetWindowGrid();
    EXPECT_EQ("Big", grid->GetPropertyByName("Appearance")->GetValueAsString());
    EXPECT_EQ("None", grid->GetPropertyByName("Right click")->GetValueAsString()) << "no such function";
    // Entry 0 is "Default", which the dialog offers besides the given elements "Small" and "Big".
    grid->SetPropertyValue("Appearance", 0);
    Press(wxID_OK);
    ASSERT_EQ(1, m_Published);
    EXPECT_EQ("Default", m_ResultElement);
    // The key is counted before it is read: the index operator below adds a missing key with an
    // empty value and would hide its absence.
    ASSERT_EQ(1u, m_ResultActions.count("RightClickAction"));
    EXPECT_EQ("", m_ResultActions["RightClickAction"]);
    EXPECT_EQ("", m_ResultActions["LeftClickAction"]) << "without a script state no function is listed";
    // This key was not in the actions passed in, so OK also writes entries for rows that had none.
    EXPECT_EQ(1u, m_ResultActions.count("DoubleRightClickAction"));
}

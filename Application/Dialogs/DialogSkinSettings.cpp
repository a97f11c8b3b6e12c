// The window settings dialog: its two grids, the window's rows and the skin variable rows.
#include "Application/Dialogs/DialogSkinSettings.h"

#include <algorithm>

#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/props.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "Application/Control/AppContext.h"
#include "Application/Control/ControlWindow.h"
#include "Application/Core/Log.h"
#include "Application/Dialogs/CustomPropertyEditors.h"
#include "Application/Dialogs/PropertyGrid.h"
#include "Application/Model/CategoryManager.h"
#include "Application/Model/Util.h"
#include "Application/SkinReaders/SkinManager.h"
#include "Application/Windows/WindowBase.h"
#include "Application/Windows/WindowContext.h"

namespace
{
// The tray icon's action rows and the keys they edit.
const std::pair<const char*, const char*> c_ActionRows[] = {
    {"Left click", "LeftClickAction"},
    {"Right click", "RightClickAction"},
    {"Double left click", "DoubleLeftClickAction"},
    {"Double right click", "DoubleRightClickAction"},
};

// The task list's sort orders, by their eTodoListSorting value.
const char* const c_SortOrders[TODOLIST_SORT_LAST] = {
    "Alphabetically", "By Category", "By Due Date", "By Start Date", "By Status",
    "By Priority",    "By Location", "By Calendar", "Custom",
};

// The check boxes of the task list and of the event list, and the fields they edit.
struct CheckRow
{
    // Untranslated text: it is translated when the row is created and again when it is read, and
    // both must give the same row name.
    const char* label;
    // A pointer to member, so one loop can show or store any of these flags through s.*row.field.
    bool WindowSettings::*field;
};
// CreateWindowProperties and ReadWindowProperties both walk these tables, so a line added here is
// shown and read back with no further code.
const CheckRow c_TaskListChecks[] = {
    {"Reverse primary sorting", &WindowSettings::reversePrimarySorting},
    {"Reverse secondary sorting", &WindowSettings::reverseSecondarySorting},
    {"Empty at top", &WindowSettings::emptyAtTop},
    {"Hide completed tasks", &WindowSettings::hideCompleted},
    {"Hide canceled tasks", &WindowSettings::hideCancelled},
    {"Hide upcoming tasks", &WindowSettings::hideUpcoming},
};
const CheckRow c_EventListChecks[] = {
    {"Hide dismissed events", &WindowSettings::hideDismissed},
    {"Hide past events", &WindowSettings::hidePast},
    {"Reverse sorting", &WindowSettings::reverseEventSorting},
    {"Show empty days", &WindowSettings::showEmptyDays},
};

// The order of this list matters: the action rows keep a position in it, not the function's name.
// It is fetched once to build the rows and again to read them, and both lists must agree.
wxArrayString HotkeyFunctions()
{
    return CSkinManager::GetHotkeyFunctions(CAppContext::Get().GetLuaState());
}

// SortVariables takes pointers to the array's elements and returns a negative number when the
// first comes earlier. The stable sort leaves equal variables in their given order, which decides
// who gets the row when two names collide.
void SortVariableArray(CVariableArray& variables)
{
    std::stable_sort(variables.begin(), variables.end(),
                     [](Variable* a, Variable* b) { return SortVariables(&a, &b) < 0; });
}

// A window row is named after its label, so it is found again by the label.
void AppendCheck(wxPropertyGrid* grid, const wxString& label, bool value)
{
    grid->Append(new wxBoolProperty(label, label, value));
}

// Takes the value of a choice, not its place in the list. The two can differ, as when a window
// position is left out on a platform that doesn't support it, so Index translates the value before
// SetChoiceSelection, which expects an index.
void AppendChoice(wxPropertyGrid* grid, const wxString& label, wxPGChoices choices, int value)
{
    auto* row = new wxEnumProperty(label, label, choices);
    // A stored value the row does not offer shows the first entry.
    const int index = choices.Index(value);
    row->SetChoiceSelection(index == wxNOT_FOUND ? 0 : index);
    grid->Append(row);
}

// Without such a row the value stays as it was; the same holds for ReadChoice. The label must be
// translated exactly as it was when the row was appended.
void ReadCheck(wxPropertyGrid* grid, const wxString& label, bool& value)
{
    if (wxPGProperty* row = grid->GetPropertyByName(label))
        value = row->GetValue().GetBool();
}

void ReadChoice(wxPropertyGrid* grid, const wxString& label, int& value)
{
    if (wxPGProperty* row = grid->GetPropertyByName(label))
        value = static_cast<int>(row->GetValue().GetLong());
}

// Returns false, with the list untouched, when there is no such row. A row with an unspecified
// value counts as an empty choice and returns true, so the caller can tell "nothing chosen" from
// "not shown".
bool ReadChosen(wxPropertyGrid* grid, const wxString& label, wxArrayString& chosen)
{
    wxPGProperty* row = grid->GetPropertyByName(label);
    if (!row)
        return false;
    chosen = row->IsValueUnspecified() ? wxArrayString() : row->GetValue().GetArrayString();
    return true;
}

// The readable form of the name, "Text_Color" as "Text Color". It serves as the key for the
// translation and as part of the row's name.
wxString BaseName(const Variable& variable)
{
    wxString name = variable.name;
    name.Replace("_", " ");
    return name;
}

// Global variables of several skins share one grid, so the skin's name keeps them apart, and keeps
// them apart from the window's own variables.
wxString Prefix(const Variable& variable, bool bGlobal)
{
    return bGlobal ? variable.skin + "::" : wxString();
}

// The row of a variable without allowed values.
wxPGProperty* FreeRow(const Variable& variable, const wxString& label, const wxString& name)
{
    // Types are compared without regard to case, and a type not handled here gets a plain text
    // row.
    if (variable.type.CmpNoCase("boolean") == 0)
    {
        // Only "1" and "true" tick the box. ResolveVariableValues writes "1" or "0" back, so a
        // stored "true" becomes "1" after OK.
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
    // Finds a bare text, where the whole entry is the value. Entries with a colon are matched by
    // their value part in the loop below.
    int selection = entries.Index(variable.value, true);
    wxArrayString labels;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        wxString text = entries[i];
        const int colon = text.Find(':');
        if (colon != wxNOT_FOUND)
        {
            // With the entries "Small:1" and "Large:2" and the value "2", the second entry
            // matches, so selection becomes 1 and the row shows "Large". Case is ignored here, and
            // the last matching entry wins. Only the first colon separates, so a value may contain
            // colons itself.
            if (text.Mid(colon + 1).CmpNoCase(variable.value) == 0)
                selection = static_cast<int>(i);
            text = text.Left(colon);
        }
        labels.Add(wxGetTranslation(text));
    }
    // A default value with a semicolon marks a variable that can hold several choices at once, so
    // its stored value is split into a list as well.
    if (variable.defaultValue.Contains(";"))
        return new wxMultiChoiceProperty(label, name, labels, CUtil::ParseStrings(variable.value, ";", false));
    wxPGChoices choices(labels);
    auto* row = new wxEnumProperty(label, name, choices);
    // A value that fits no entry leaves the row blank instead of showing an entry that isn't the
    // stored one.
    if (selection == wxNOT_FOUND)
        row->SetValueToUnspecified();
    else
        row->SetChoiceSelection(selection);
    return row;
}
}   // namespace

// Builds the empty frame only; the rows come with Initialize, once the opener has handed in its
// data. The dialog ends itself with Destroy instead of EndModal, so it must be created with new
// and not on the stack.
CDialogSkinSettings::CDialogSkinSettings(wxWindow* pParent, const wxString& strTitle)
    : wxDialog(pParent, wxID_ANY,
               CWindowContext::TitleOf(strTitle.empty() ? _("Settings") : strTitle),
               wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "SkinSettings")
{
    // Starting values: a scale of 100 leaves "Double size" unticked, and the window counts as
    // visible.
    m_WindowSettings.scale = 100;
    m_WindowSettings.visible = true;

    auto* splitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                          wxSP_LIVE_UPDATE | wxSP_3DSASH | wxSP_NOBORDER);
    // A minimum above zero also stops the user from dragging the sash to the edge and so closing a
    // pane.
    splitter->SetMinimumPaneSize(FromDIP(50));
    const long gridStyle = wxPG_DEFAULT_STYLE | wxPG_SPLITTER_AUTO_CENTER | wxTAB_TRAVERSAL;

    auto* upper = new wxPanel(splitter);
    auto* variables = new wxStaticBoxSizer(wxVERTICAL, upper, _("Variables"));
    // The grid is a child of the group box, not of the panel. Initialize relies on this when it
    // reaches the pane as the grid's grandparent.
    m_VariablePropertyGrid = new CPropertyGrid(variables->GetStaticBox(), wxID_ANY, wxDefaultPosition,
                                               wxDefaultSize, gridStyle);
    variables->Add(m_VariablePropertyGrid, 1, wxEXPAND | wxALL, FromDIP(4));
    auto* upperSizer = new wxBoxSizer(wxVERTICAL);
    upperSizer->Add(variables, 1, wxEXPAND | wxBOTTOM, FromDIP(4));
    upper->SetSizer(upperSizer);

    auto* lower = new wxPanel(splitter);
    auto* window = new wxStaticBoxSizer(wxVERTICAL, lower, _("Window settings"));
    m_WindowPropertyGrid = new CPropertyGrid(window->GetStaticBox(), wxID_ANY, wxDefaultPosition,
                                             wxDefaultSize, gridStyle);
    m_NoWindowStatic = new wxStaticText(window->GetStaticBox(), wxID_ANY,
                                        _("Settings can be shown only for a single window."), wxDefaultPosition,
                                        wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
    m_NoWindowStatic->Hide();
    // One of the two is shown: the grid, or the text in its place.
    window->Add(m_WindowPropertyGrid, 1, wxEXPAND | wxALL, FromDIP(4));
    window->Add(m_NoWindowStatic, 1, wxEXPAND | wxALL, FromDIP(12));
    auto* lowerSizer = new wxBoxSizer(wxVERTICAL);
    lowerSizer->Add(window, 1, wxEXPAND | wxTOP, FromDIP(4));
    lower->SetSizer(lowerSizer);

    splitter->SplitHorizontally(upper, lower);
    // Both panes share a change of the dialog's height equally.
    splitter->SetSashGravity(0.5);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(splitter, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, FromDIP(12));
    sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, FromDIP(12));
    // Not fitted: a grid's best size is all its rows, and the grids scroll.
    SetSizer(sizer);
    SetMinSize(FromDIP(wxSize(400, 320)));
    SetSize(FromDIP(wxSize(500, 400)));

    // OK, Cancel and the window's close button all end in CloseDialog; only OK reads the rows
    // first.
    Bind(wxEVT_BUTTON, &CDialogSkinSettings::OnOK, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CDialogSkinSettings::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &CDialogSkinSettings::OnClose, this);
    Bind(wxEVT_ACTIVATE, &CDialogSkinSettings::OnActivate, this);

    // The names "Dialog" and "SkinSettings" must match those in CloseDialog, which saves the
    // position under them.
    CUtil::PlaceDialog(this, "Dialog", "SkinSettings", 0, wxSize(500, 400), false);
}

// Deletes only the variables whose ownership was passed in by the matching setter. An owned
// variable must not be in both arrays, or it would be deleted twice.
CDialogSkinSettings::~CDialogSkinSettings()
{
    if (m_FreeWindowVariables)
        for (Variable* variable : m_Variables)
            delete variable;
    if (m_FreeGlobalVariables)
        for (Variable* variable : m_GlobalVariables)
            delete variable;
}

// Copies the array but not the variables it points to, so the values set on OK appear in the
// caller's own objects. Those must outlive the dialog unless bFreeInDestructor hands them over.
// Call it before Initialize, which builds the rows from the array; the same goes for SetVariables.
void CDialogSkinSettings::SetGlobalVariables(const CVariableArray& variables, bool bFreeInDestructor)
{
    m_GlobalVariables = variables;
    m_FreeGlobalVariables = bFreeInDestructor;
}

void CDialogSkinSettings::SetVariables(const CVariableArray& variables, bool bFreeInDestructor)
{
    m_Variables = variables;
    m_FreeWindowVariables = bFreeInDestructor;
}

// Builds all rows from the data and flags set before, so it comes after the setters and runs once:
// each call appends to the grids. An empty skin means there is no single window to edit, and then
// only global variables get rows.
void CDialogSkinSettings::Initialize(const wxString& skin, const wxString& windowId, int count)
{
    m_Skin = skin;
    // A count above zero becomes a suffix: the id "Clock" with count 2 gives "Clock.2", with count
    // 0 it stays "Clock".
    m_WindowId = count > 0 ? windowId + wxString::Format(".%i", count) : windowId;
    if (!m_GlobalVariables.empty())
    {
        m_VariablePropertyGrid->Append(new wxPropertyCategory(_("Global variables")));
        SortVariableArray(m_GlobalVariables);
        CreateVariableProperties(m_GlobalVariables, true);
    }
    if (skin.empty())
    {
        m_WindowPropertyGrid->Hide();
        m_NoWindowStatic->Show();
    }
    else if (m_Flags & FLAG_TRAY_ICON)
        CreateTrayIconProperties();
    else
    {
        CreateWindowProperties();
        if (!m_Variables.empty())
        {
            m_VariablePropertyGrid->Append(new wxPropertyCategory(_("Window variables")));
            SortVariableArray(m_Variables);
            CreateVariableProperties(m_Variables, false);
        }
    }
    // Attributes apply to rows that exist already, so this pass must follow the creation of the
    // rows. The panes are laid out again because the grid may just have been swapped for the text.
    for (CPropertyGrid* grid : {m_VariablePropertyGrid, m_WindowPropertyGrid})
    {
        for (wxPropertyGridIterator it = grid->GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it)
            (*it)->SetAttribute(wxPG_BOOL_USE_CHECKBOX, true);
        grid->Refresh();
        // The pane of the grid (the grid sits in its group box).
        if (wxWindow* pane = grid->GetGrandParent())
            pane->Layout();
    }
    Layout();
}

// Each list reserves 0 for its first entry, "Default" or "None", so the element or function at
// index i has the value i + 1. ReadTrayIconProperties undoes this shift for the actions.
void CDialogSkinSettings::CreateTrayIconProperties()
{
    wxPropertyGrid* grid = m_WindowPropertyGrid;
    grid->Append(new wxPropertyCategory(_("TrayIcon")));
    wxPGChoices elements;
    elements.Add(_("Default"), 0);
    int selected = 0;
    for (size_t i = 0; i < m_TrayIconElementArray.size(); ++i)
    {
        elements.Add(m_TrayIconElementArray[i], static_cast<int>(i + 1));
        // The test for 0 lets the first match win when an element's name occurs twice.
        if (m_TrayIconElementArray[i] == m_TrayIconElement && selected == 0)
            selected = static_cast<int>(i + 1);
    }
    grid->Append(new wxEnumProperty(_("Appearance"), _("Appearance"), elements, selected));

    grid->Append(new wxPropertyCategory(_("Operations")));
    const wxArrayString functions = HotkeyFunctions();
    for (const auto& [label, key] : c_ActionRows)
    {
        wxPGChoices choices;
        choices.Add(_("None"), 0);
        int value = 0;
        // An action without a stored entry, or with a function that is no longer offered, shows
        // "None".
        const auto stored = m_Actions.find(key);
        for (size_t i = 0; i < functions.size(); ++i)
        {
            choices.Add(CUtil::FixHotkeyString(functions[i]), static_cast<int>(i + 1));
            if (stored != m_Actions.end() && stored->second == functions[i])
                value = static_cast<int>(i + 1);
        }
        grid->Append(new wxEnumProperty(wxGetTranslation(label), wxGetTranslation(label), choices, value));
    }
}

// The flags decide which groups of rows exist. ReadWindowProperties tests the same flags and looks
// the rows up by the same labels, so a row added or renamed here must be changed there too.
void CDialogSkinSettings::CreateWindowProperties()
{
    wxPropertyGrid* grid = m_WindowPropertyGrid;
    const WindowSettings& s = m_WindowSettings;
    if (m_Flags & (FLAG_SCALE | FLAG_VISIBILITY | FLAG_POSITION | FLAG_GENERAL))
        grid->Append(new wxPropertyCategory(_("General")));
    if (m_Flags & FLAG_VISIBILITY)
    {
        AppendCheck(grid, _("Visible"), s.visible);
        AppendCheck(grid, _("Grow upwards"), s.growUpwards);
    }
    if (m_Flags & FLAG_POSITION)
    {
        wxPGChoices positions;
        // 0 stands for the default, so a stored position is one above its POSITION_ constant.
        // Reading the row returns the shifted number, and no conversion is needed on either side.
        positions.Add(_("Default"), 0);
        positions.Add(_("On Top"), POSITION_ONTOP + 1);
        positions.Add(_("Normal"), POSITION_NORMAL + 1);
        // Positions the platform can't provide are not offered. If one is stored all the same,
        // AppendChoice falls back to "Default".
        if (CWindowBase::GetSupportFlags() & WINDOW_SUPPORT_ON_BOTTOM)
            positions.Add(_("On Bottom"), POSITION_ONBOTTOM + 1);
        if (CWindowBase::GetSupportFlags() & WINDOW_SUPPORT_ON_DESKTOP)
            positions.Add(_("On Desktop"), POSITION_ONDESKTOP + 1);
        AppendChoice(grid, _("Window position"), positions, s.windowPosition);
        wxPGChoices clicks;
        clicks.Add(_("Default"), CLICKTHROUGH_DEFAULT);
        clicks.Add(_("Enabled"), CLICKTHROUGH_ENABLED);
        clicks.Add(_("Disabled"), CLICKTHROUGH_DISABLED);
        AppendChoice(grid, _("Click through"), clicks, s.clickThrough);
    }
    // Only a scale of exactly 200 ticks the box.
    if (m_Flags & FLAG_SCALE)
        AppendCheck(grid, _("Double size"), s.scale == 200);
    if (m_Flags & FLAG_FILTERS)
    {
        grid->Append(new wxPropertyCategory(_("Filters")));
        // The calendar list is rebuilt from the configuration; without a configuration it holds
        // just "[None]".
        m_Calendars.clear();
        if (CConfig* config = CAppContext::Get().GetConfig())
        {
            m_Calendars = config->GetCalendars();
            if (CCategoryManager* categories = CAppContext::Get().GetCategoryManager())
                m_CategoryTranslations =
                    categories->GetAllCategories(*config, GetCategorySkins(CAppContext::Get().GetCurrentSkin()));
        }
        m_Calendars.Add(_("[None]"));
        grid->Append(new wxMultiChoiceProperty(_("Included calendars"), _("Included calendars"), m_Calendars,
                                               m_IncludedCalendars));
        grid->Append(new wxMultiChoiceProperty(_("Excluded calendars"), _("Excluded calendars"), m_Calendars,
                                               m_ExcludedCalendars));
        m_Categories.clear();
        // The filters hold English category names but the rows show translated ones.
        // m_CategoryTranslations leads from shown to English, so it is turned round here. If two
        // shown names share an English one, emplace keeps the first.
        CStringMap englishToShown;
        for (const auto& [shown, english] : m_CategoryTranslations)
        {
            m_Categories.Add(shown);
            englishToShown.emplace(english, shown);
        }
        m_Categories.Sort();
        // The pairs carry pointers to the member lists, so both filters go through the same code.
        for (const auto& [label, chosen] : {std::make_pair(_("Included categories"), &m_IncludedCategories),
                                            std::make_pair(_("Excluded categories"), &m_ExcludedCategories)})
        {
            wxArrayString shown;
            for (const wxString& name : *chosen)
            {
                const auto found = englishToShown.find(name);
                // A category without a translation entry, such as one the user typed in, is shown
                // as it is stored.
                shown.Add(found != englishToShown.end() ? found->second : name);
            }
            wxPGProperty* row = grid->Append(new wxMultiChoiceProperty(label, label, m_Categories, shown));
            // Names typed into the row are kept after the list's own.
            row->SetAttribute(wxPG_ATTR_MULTICHOICE_USERSTRINGMODE, 2);
        }
    }
    if (m_Flags & FLAG_TASK_LIST)
    {
        grid->Append(new wxPropertyCategory(_("Task list")));
        wxPGChoices orders;
        // The value of each choice is its index, which is also the sort order's enum value, so
        // c_SortOrders must keep the order of the enum.
        for (int i = 0; i < TODOLIST_SORT_LAST; ++i)
            orders.Add(wxGetTranslation(c_SortOrders[i]), i);
        AppendChoice(grid, _("Primary sort order"), orders, s.primaryOrder);
        AppendChoice(grid, _("Secondary sort order"), orders, s.secondaryOrder);
        for (const CheckRow& row : c_TaskListChecks)
            AppendCheck(grid, wxGetTranslation(row.label), s.*row.field);
    }
    if (m_Flags & FLAG_EVENT_LIST)
    {
        grid->Append(new wxPropertyCategory(_("Event list")));
        for (const CheckRow& row : c_EventListChecks)
            AppendCheck(grid, wxGetTranslation(row.label), s.*row.field);
    }
}

// Must run while the grid still has its rows, that is before CloseDialog clears it. An action
// whose row is missing keeps its old value.
void CDialogSkinSettings::ReadTrayIconProperties()
{
    if (wxPGProperty* row = m_WindowPropertyGrid->GetPropertyByName(_("Appearance")))
        m_TrayIconElement = row->GetDisplayedString();
    const wxArrayString functions = HotkeyFunctions();
    for (const auto& [label, key] : c_ActionRows)
    {
        wxPGProperty* row = m_WindowPropertyGrid->GetPropertyByName(wxGetTranslation(label));
        if (!row)
            continue;
        const long chosen = row->GetValue().GetLong();
        // Undoes the shift made when the rows were built: 3 picks functions[2]. With 0, for
        // "None", or a number beyond the list, the action becomes an empty string.
        m_Actions[key] = chosen >= 1 && static_cast<size_t>(chosen) <= functions.size() ? functions[chosen - 1]
                                                                                          : wxString();
    }
}

// Copies the rows back into the members the opener reads. Groups whose flag is off are skipped, so
// their settings keep the values they came with.
void CDialogSkinSettings::ReadWindowProperties()
{
    wxPropertyGrid* grid = m_WindowPropertyGrid;
    WindowSettings& s = m_WindowSettings;
    if (m_Flags & FLAG_VISIBILITY)
    {
        ReadCheck(grid, _("Visible"), s.visible);
        ReadCheck(grid, _("Grow upwards"), s.growUpwards);
    }
    if (m_Flags & FLAG_POSITION)
    {
        ReadChoice(grid, _("Window position"), s.windowPosition);
        ReadChoice(grid, _("Click through"), s.clickThrough);
    }
    if (m_Flags & FLAG_SCALE)
    {
        bool doubled = false;
        ReadCheck(grid, _("Double size"), doubled);
        // The box knows two states, so the result is either 200 or 100, whatever the scale was
        // before.
        s.scale = doubled ? 200 : 100;
    }
    if (m_Flags & FLAG_TASK_LIST)
    {
        ReadChoice(grid, _("Primary sort order"), s.primaryOrder);
        ReadChoice(grid, _("Secondary sort order"), s.secondaryOrder);
        for (const CheckRow& row : c_TaskListChecks)
            ReadCheck(grid, wxGetTranslation(row.label), s.*row.field);
    }
    if (m_Flags & FLAG_EVENT_LIST)
    {
        for (const CheckRow& row : c_EventListChecks)
            ReadCheck(grid, wxGetTranslation(row.label), s.*row.field);
    }
    // Window variables live in the other grid and depend on no flag. They are read here because
    // their rows exist only when a single window is edited.
    ResolveVariableValues(m_Variables, false);
    if (m_Flags & FLAG_FILTERS)
    {
        ReadChosen(grid, _("Included calendars"), m_IncludedCalendars);
        ReadChosen(grid, _("Excluded calendars"), m_ExcludedCalendars);
        // Turns the shown names back into English, the reverse of what CreateWindowProperties did.
        // A name not in the map, such as a typed one, stays as it is. The pointers make the loop
        // change the member lists themselves.
        for (const auto& [label, chosen] : {std::make_pair(_("Included categories"), &m_IncludedCategories),
                                            std::make_pair(_("Excluded categories"), &m_ExcludedCategories)})
        {
            if (!ReadChosen(grid, label, *chosen))
                continue;
            for (wxString& name : *chosen)
            {
                const auto english = m_CategoryTranslations.find(name);
                if (english != m_CategoryTranslations.end())
                    name = english->second;
            }
        }
    }
}

void CDialogSkinSettings::OnOK(wxCommandEvent&)
{
    // A value still being typed is in the editor control and not yet in its row, so it has to be
    // committed before anything is read.
    for (CPropertyGrid* grid : {m_VariablePropertyGrid, m_WindowPropertyGrid})
        grid->CommitChangesFromEditor();
    // Global variables are read in every mode, even when there is no single window to edit.
    ResolveVariableValues(m_GlobalVariables, true);
    if (m_Flags & FLAG_TRAY_ICON)
        ReadTrayIconProperties();
    else if (!m_Skin.empty())
        ReadWindowProperties();
    // The opener reads the results while the dialog still exists.
    wxCommandEvent published(wxEVT_CUSTOM_EVENT, SKIN_SETTINGS_EVENT_ID);
    // The event carries the dialog as its object, through which a handler can get at the results.
    // ProcessEvent returns only after the handlers have run, so CloseDialog can't get ahead of
    // them.
    published.SetEventObject(this);
    GetEventHandler()->ProcessEvent(published);
    CloseDialog();
}

void CDialogSkinSettings::OnCancel(wxCommandEvent&)
{
    CloseDialog();
}

void CDialogSkinSettings::OnClose(wxCloseEvent&)
{
    CloseDialog();
}

void CDialogSkinSettings::OnActivate(wxActivateEvent& event)
{
    // The control window's menus stay out of reach while the dialog is in front.
    if (CControlWindow* control = CAppContext::Get().GetControlWindow())
        control->EnableMenuBar(!event.GetActive());
    // Skipping lets wxWidgets do its own work on activation, such as restoring the focus.
    event.Skip();
}

// The only way out of the dialog. Destroy puts off the deletion of a top-level window until
// pending events are handled, so another close or button event may still arrive; m_Closing makes
// such a second call do nothing.
void CDialogSkinSettings::CloseDialog()
{
    if (m_Closing)
        return;
    m_Closing = true;
    // The position has to be saved while the window still exists.
    CUtil::SaveWindowPosition("Dialog", "SkinSettings", this);
    for (CPropertyGrid* grid : {m_VariablePropertyGrid, m_WindowPropertyGrid})
        grid->Clear();
    Destroy();
}

// The key that ties a variable to its row, used both to create the row and to read it. It is left
// untranslated, so it doesn't depend on the language: "Text_Color" of the skin "Clock" is
// "Clock::Text Color" as a global variable and "Text Color" as a window variable.
wxString CDialogSkinSettings::RowName(const Variable& variable, bool bGlobal)
{
    return Prefix(variable, bGlobal) + BaseName(variable);
}

void CDialogSkinSettings::CreateVariableProperties(CVariableArray& variables, bool bGlobal)
{
    for (Variable* variable : variables)
    {
        const wxString name = RowName(*variable, bGlobal);
        if (m_VariablePropertyGrid->GetPropertyByName(name))
        {
            // Two names that differ only in "_" and " ": the first keeps the row.
            CLog::WarningArgs("The skin variable %s has a row already; the second is not shown", name);
            continue;
        }
        // Only the label is translated, and without the skin prefix, which is no part of the
        // translation key.
        const wxString label = Prefix(*variable, bGlobal) + wxGetTranslation(BaseName(*variable));
        wxPGProperty* row = variable->values.empty() ? FreeRow(*variable, label, name)
                                                     : ChoiceRow(*variable, label, name);
        row->SetHelpString(CUtil::WrapText(wxGetTranslation(variable->description), 80));
        // From here on the grid owns the row and deletes it when it is cleared.
        m_VariablePropertyGrid->Append(row);
    }
}

// Writes each row's content back into its variable, in the form the skin stores and not as shown.
// A variable without a row keeps its value. The rows' editors must have been committed before, as
// OnOK does.
void CDialogSkinSettings::ResolveVariableValues(CVariableArray& variables, bool bGlobal)
{
    for (Variable* variable : variables)
    {
        const wxString name = RowName(*variable, bGlobal);
        wxPGProperty* row = m_VariablePropertyGrid->GetPropertyByName(name);
        if (!row)
        {
            CLog::WarningArgs("The skin variable %s has no row; its value stays %s", name, variable->value);
            continue;
        }
        // With wxPG_FULL_VALUE a check box gives "true" or "false" in any language, where the
        // displayed text would be translated.
        wxString text = row->IsValueUnspecified() ? wxString() : row->GetValueAsString(wxPG_FULL_VALUE);
        CLog::DebugArgs("Item: %s=%s", name, text);
        if (text == "true")
            text = "1";
        else if (text == "false")
            text = "0";
        // A row with several choices gives its texts in quotes with spaces between. For "A" "B"
        // the inner quotes become a semicolon, and dropping the first and last character leaves
        // A;B, the form ChoiceRow splits again.
        if (!text.empty() && text[0] == '"')
        {
            text.Replace("\" \"", ";");
            text = text.Mid(1, text.length() >= 2 ? text.length() - 2 : 0);
        }
        variable->value = text;
        if (variable->values.empty())
            continue;
        CLog::DebugArgs("Searching for %s", text);
        // The row holds a label, while the variable needs the value behind it. Labels were
        // translated for display, so the entry's own text and its translation are both compared,
        // and the first match wins. If nothing matches, the row's text set above remains.
        for (const wxString& entry : CUtil::ParseStrings(variable->values, ";", false))
        {
            CLog::DebugArgs("Item: %s", entry);
            const wxArrayString pieces = CUtil::ParseStrings(entry, ":", false);
            if (pieces.empty() || (pieces[0] != text && wxGetTranslation(pieces[0]) != text))
                continue;
            // Takes everything after the first colon rather than the second piece, so a value with
            // colons stays whole: "Noon:12:00" gives "12:00". An entry without a colon is its own
            // value, which also turns a translated text back into the original.
            variable->value = pieces.size() == 1 ? entry : entry.Mid(pieces[0].length() + 1);
            CLog::DebugArgs("Value set to: %s", variable->value);
            break;
        }
    }
}

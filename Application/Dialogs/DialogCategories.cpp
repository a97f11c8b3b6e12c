/*
 * Edits the setting values of a skin's categories in a working copy, which reaches the opener's
 * containers only on OK. SetCategoryValues fills the copy and the list; a selection makes
 * ShowValues rebuild the property grid, and a changed property is written back into the copy under
 * the selected category. The list shows translated names while the copy is keyed by stored ones,
 * so each handler goes through SelectedCategory to translate back. OK, Cancel and closing the
 * window all end in Finish, which drops the opener's pointers.
 */
#include "Application/Dialogs/DialogCategories.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/props.h>
#include <wx/sizer.h>
#include <wx/textdlg.h>
#include <wx/xrc/xmlres.h>

#include "Application/Control/AppContext.h"
#include "Application/Core/Log.h"
#include "Application/Dialogs/DialogMessage.h"
#include "Application/Dialogs/LayoutResources.h"
#include "Application/Dialogs/PropertyGrid.h"
#include "Application/Model/CategoryManager.h"
#include "Application/SkinReaders/SkinXML.h"
#include "Application/Windows/WindowContext.h"

namespace
{
// A list setting's entry: "label:value" or a bare text that is both.
struct ListEntry
{
    wxString label;
    wxString value;
    // Tells ShowValues which form to compare with: the whole "label:value" text or the bare text.
    bool hasValue = false;
};

std::vector<ListEntry> ParseEntries(const wxString& values)
{
    std::vector<ListEntry> entries;
    for (const wxString& text : CUtil::ParseStrings(values, ";", false))
    {
        ListEntry entry;
        entry.hasValue = text.Contains(":");
        // Only the first colon splits: "Top:0" gives "Top" and "0", "a:b:c" gives "a" and "b:c",
        // and plain "Top" is both label and value.
        entry.label = entry.hasValue ? text.BeforeFirst(':') : text;
        entry.value = entry.hasValue ? text.AfterFirst(':') : text;
        entries.push_back(entry);
    }
    return entries;
}

// The colour a colour row holds, whichever of its two value kinds it holds.
wxColour RowColour(const wxVariant& value)
{
    wxColour colour;
    // The type is tested first because the toolkit wraps a colour property's value in its own
    // structure, while a plain colour variant has to be extracted directly.
    if (value.GetType() == "wxColourPropertyValue")
    {
        wxColourPropertyValue held;
        held << value;
        colour = held.m_colour;
    }
    else
        colour << value;
    return colour;
}

// A single-choice row showing the entry at selection, or none when it is -1.
wxPGProperty* ChoiceRow(const wxString& label, const wxString& name, wxPGChoices& choices, int selection)
{
    auto* choice = new wxEnumProperty(label, name, choices);
    // Without the unspecified state a stored value that matches no entry would look as if the
    // first entry had been chosen.
    if (selection >= 0)
        choice->SetChoiceSelection(selection);
    else
        choice->SetValueToUnspecified();
    return choice;
}
}   // namespace

wxBEGIN_EVENT_TABLE(CDialogCategories, wxDialog)
    EVT_LIST_ITEM_SELECTED(ID_LIST, CDialogCategories::OnCategorySelected)
    EVT_LIST_ITEM_DESELECTED(ID_LIST, CDialogCategories::OnCategorySelected)
    EVT_BUTTON(ID_ADD, CDialogCategories::OnAdd)
    EVT_BUTTON(ID_REMOVE, CDialogCategories::OnRemove)
    EVT_BUTTON(ID_CLEAR, CDialogCategories::OnClear)
    EVT_PG_CHANGED(ID_VALUES, CDialogCategories::OnChangeProperty)
    EVT_BUTTON(wxID_OK, CDialogCategories::OnOK)
    EVT_BUTTON(wxID_CANCEL, CDialogCategories::OnCancel)
    EVT_CLOSE(CDialogCategories::OnClose)
    EVT_SIZE(CDialogCategories::OnSize)
wxEND_EVENT_TABLE()

CDialogCategories::CDialogCategories(wxWindow* parent, const wxString& title, const wxString& skinName)
    : m_strSkinName(skinName)
{
    // Must be the same fallback as in Open, which finds a dialog already open by this window name.
    const wxString name = title.empty() ? _("Categories") : title;
    if (!CLayoutResources::With("categories")->LoadDialog(this, parent, "Categories"))
    {
        CLog::Error("The layout of the categories dialog could not be loaded");
        Create(parent, wxID_ANY, name, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER,
               name);
    }
    SetName(name);
    SetTitle(CWindowContext::TitleOf(name + " .:. " + skinName));
    // After the bare fallback above these lookups give null, so later code tests the pointers or
    // stops because no row is selected.
    m_CategoryList = dynamic_cast<wxListCtrl*>(FindWindow(ID_LIST));
    m_RemoveButton = dynamic_cast<wxButton*>(FindWindow(ID_REMOVE));
    m_ClearButton = dynamic_cast<wxButton*>(FindWindow(ID_CLEAR));
    m_ValuePropertyGrid = new CPropertyGrid(this, ID_VALUES, wxDefaultPosition, wxDefaultSize,
                                            wxPG_DEFAULT_STYLE | wxPG_SPLITTER_AUTO_CENTER | wxTAB_TRAVERSAL);
    m_ValuePropertyGrid->SetExtraStyle(wxPG_EX_HELP_AS_TOOLTIPS);
    // "1603" names the slot the layout reserves for the grid. If it is not there, the grid goes to
    // the top of the dialog's sizer, provided there is one.
    if (!wxXmlResource::Get()->AttachUnknownControl("1603", m_ValuePropertyGrid, this))
        GetSizer() ? (void)GetSizer()->Insert(0, m_ValuePropertyGrid, 1, wxEXPAND) : (void)0;
    if (m_RemoveButton)
        m_RemoveButton->Disable();
    if (m_ClearButton)
        m_ClearButton->Disable();
    if (m_CategoryList)
    {
        // Bold marks the categories that have values of their own; the list's own font is the
        // plain one.
        m_BoldFont = m_CategoryList->GetFont();
        m_BoldFont.SetWeight(wxFONTWEIGHT_BOLD);
        m_CategoryList->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
            event.Skip();
            FitColumn();
        });
        // Delete removes the selected category and Insert adds one, as the buttons do.
        m_CategoryList->Bind(wxEVT_LIST_KEY_DOWN, [this](wxListEvent& event) {
            // The handlers ignore their event, so an empty one will do. Delete also asks whether
            // the button is enabled, which keeps the key to the button's rules.
            wxCommandEvent none;
            if (event.GetKeyCode() == WXK_DELETE && m_RemoveButton && m_RemoveButton->IsEnabled())
                OnRemove(none);
            else if (event.GetKeyCode() == WXK_INSERT)
                OnAdd(none);
            else
                event.Skip();
        });
    }
    ScanSkinIcons();
    CUtil::PlaceDialog(this, "Dialog", "Categories", 0, wxSize(400, 400), false);
}

CDialogCategories::~CDialogCategories() = default;

CDialogCategories* CDialogCategories::Open(wxWindow* parent, const wxString& title, const wxString& skinName,
                                           CStringMapMap* pMapValues, CStringSet* pSetRemoved)
{
    const wxString name = title.empty() ? _("Categories") : title;
    // An open dialog is only brought to the front: it keeps its working copy and the containers it
    // was first opened with.
    if (auto* open = dynamic_cast<CDialogCategories*>(wxWindow::FindWindowByName(name)))
    {
        open->Show();
        open->Raise();
        open->SetFocus();
        return open;
    }
    auto* dialog = new CDialogCategories(parent, name, skinName);
    dialog->Show();
    // Follows the constructor because the list and the grid that it fills have to exist.
    dialog->SetCategoryValues(pMapValues, pSetRemoved);
    return dialog;
}

void CDialogCategories::SetCategoryValues(CStringMapMap* pMapValues, CStringSet* pSetRemoved)
{
    CCategoryManager* categories = CAppContext::Get().GetCategoryManager();
    CConfig* config = CAppContext::Get().GetConfig();
    // Three layers follow in order: the values stored for the skin, an empty entry for each known
    // category without any, then the opener's pending values on top.
    m_mapValues = categories ? categories->GetAllCategoryValues(m_strSkinName) : CStringMapMap();
    m_pOriginalRemoved = pSetRemoved;
    // Copied before the loop below, which must not bring back a category the opener already counts
    // as removed.
    if (pSetRemoved)
        m_setRemoved = *pSetRemoved;
    m_CategoryTranslations.clear();
    if (categories && config)
        m_CategoryTranslations = categories->GetAllCategories(*config, {CategorySkin{m_strSkinName, {}}});
    // Indexing alone creates the empty entry. With "A" stored, "B" known but without values and
    // "C" removed, "A" is kept, "B" is added empty and "C" is not added. The entry gives "B" its
    // row and lets OnChangeProperty find it.
    for (const auto& [shown, stored] : m_CategoryTranslations)
        if (!m_mapValues.count(stored) && !m_setRemoved.count(stored))
            m_mapValues[stored];
    m_pOriginalValues = pMapValues;
    if (pMapValues)
        for (const auto& [category, values] : *pMapValues)
        {
            // The opener's map replaces a category's stored values as a whole, not setting by
            // setting: stored Size and Color with a pending Size leave just the pending Size.
            m_CategoryTranslations[wxGetTranslation(category)] = category;
            m_mapValues[category] = values;
        }
    if (!m_CategoryList)
        return;
    // ClearAll removes the columns as well as the rows, so the single column has to be inserted
    // again before any row.
    m_CategoryList->ClearAll();
    m_CategoryList->InsertColumn(0, wxString());
    FitColumn();
    // The shown name of each stored one.
    CStringMap shownNames;
    // Turns the translation map round. If two shown names lead to one stored name, the one visited
    // last is shown.
    for (const auto& [shown, stored] : m_CategoryTranslations)
        shownNames[stored] = shown;
    std::vector<std::pair<wxString, bool>> rows;   // shown name, has values
    for (const auto& [category, values] : m_mapValues)
    {
        const auto found = shownNames.find(category);
        rows.emplace_back(found != shownNames.end() ? found->second : category, !values.empty());
    }
    // Sorted by the shown name, because that is what the user reads. The comparison respects case,
    // so "Zoo" comes before "apple".
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    for (const auto& [shown, bold] : rows)
    {
        const long row = m_CategoryList->InsertItem(m_CategoryList->GetItemCount(), shown);
        SetRowFont(row, bold);
    }
    // No row is selected after filling, so this empties the grid and disables Remove and Clear.
    ShowValues();
}

wxColour CDialogCategories::GetRowColour(const wxVariant& value)
{
    return RowColour(value);
}

wxString CDialogCategories::GetValue(const wxString& category, const wxString& setting,
                                     const wxString& defaultValue) const
{
    // The default applies only when the setting has no entry at all; a value stored as empty text
    // is returned as empty.
    const auto values = m_mapValues.find(category);
    if (values != m_mapValues.end())
    {
        const auto value = values->second.find(setting);
        if (value != values->second.end())
            return value->second;
    }
    return defaultValue;
}

void CDialogCategories::SelectItem(int row)
{
    if (!m_CategoryList)
        return;
    // Deselects every row first, since selecting one does not deselect the others in a list that
    // allows several. A row out of range, such as -1, therefore just clears the selection.
    for (long i = -1; (i = m_CategoryList->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) != -1;)
        m_CategoryList->SetItemState(i, 0, wxLIST_STATE_SELECTED);
    if (row >= 0 && row < m_CategoryList->GetItemCount())
    {
        m_CategoryList->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                     wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        m_CategoryList->EnsureVisible(row);
    }
    // Called directly as well as through the selection events, so the grid is right even when no
    // row changed its state.
    ShowValues();
}

wxString CDialogCategories::SelectedCategory(long* pRow) const
{
    // The row is what tells "nothing selected" (-1) from a name; callers test it and not the
    // returned text.
    const long row = m_CategoryList ? m_CategoryList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED) : -1;
    if (pRow)
        *pRow = row;
    if (row < 0)
        return wxString();
    const wxString text = m_CategoryList->GetItemText(row);
    // Text without a translation entry, such as a category just added by AddCategory, is its own
    // stored name.
    const auto found = m_CategoryTranslations.find(text);
    return found != m_CategoryTranslations.end() ? found->second : text;
}

void CDialogCategories::SetRowFont(long row, bool bold)
{
    if (m_CategoryList && row >= 0)
        m_CategoryList->SetItemFont(row, bold ? m_BoldFont : m_CategoryList->GetFont());
}

void CDialogCategories::FitColumn()
{
    // A size event can arrive before the column exists, hence the count; the lower bound of 50
    // keeps the column usable in a very narrow list.
    if (m_CategoryList && m_CategoryList->GetColumnCount() > 0)
        m_CategoryList->SetColumnWidth(0, std::max(m_CategoryList->GetClientSize().x, 50));
}

void CDialogCategories::OnCategorySelected(wxListEvent&)
{
    ShowValues();
}

void CDialogCategories::ShowValues()
{
    if (!m_ValuePropertyGrid)
        return;
    // The grid is rebuilt from nothing each time, so it holds no rows when no category is
    // selected.
    m_ValuePropertyGrid->Clear();
    long row = -1;
    const wxString category = SelectedCategory(&row);
    CCategoryManager* categories = CAppContext::Get().GetCategoryManager();
    if (row >= 0 && categories)
        for (const auto& setting : categories->GetAllCategorySettings(m_strSkinName))
        {
            // The property's name stays the untranslated setting name, because OnChangeProperty
            // uses it as the key to store under. Only the label is translated.
            const wxString value = GetValue(category, setting->strName, setting->strDefault);
            wxString label = wxGetTranslation(setting->strName);
            label.Replace("_", " ");
            wxPGProperty* property = nullptr;
            if (setting->strType == "color")
            {
                int alpha = 255;   // not shown: a change stores the colour opaque
                property = new wxColourProperty(label, setting->strName, CUtil::ParseColor(value, alpha));
            }
            else if (setting->strType == "integer")
                property = new wxIntProperty(label, setting->strName, CSkinXML::ReadInt(value, 0));
            else if (setting->strType == "image")
            {
                wxPGChoices choices;
                int selection = -1, index = 0;
                for (const auto& [fileName, image] : m_mapImages)
                {
                    // An image without a setting is offered in every image row, one with a setting
                    // only in that row. The index counts only the images offered: if the second of
                    // three is skipped, the others get 0 and 1 and the blank entry below gets 2.
                    if (!image->strSetting.empty() && image->strSetting != setting->strName)
                        continue;
                    choices.Add(fileName, image->bitmap, index);
                    if (image->strFilePath == value)
                        selection = index;
                    ++index;
                }
                // The blank entry must stay last: OnChangeProperty recognises the choice of no
                // image by an empty last label.
                choices.Add(wxString(), index);
                property = ChoiceRow(label, setting->strName, choices, selection);
            }
            else if (setting->strType == "list")
            {
                const std::vector<ListEntry> entries = ParseEntries(setting->strValues);
                wxPGChoices choices;
                int selection = -1;
                // The first pass accepts a value stored in the entry's full form, such as
                // "Left:0"; the first match wins.
                for (size_t i = 0; i < entries.size(); ++i)
                {
                    choices.Add(wxGetTranslation(entries[i].label), static_cast<int>(i));
                    if (selection < 0 && (entries[i].hasValue ? entries[i].label + ":" + entries[i].value
                                                              : entries[i].value) == value)
                        selection = static_cast<int>(i);
                }
                // The second pass matches the part after the colon, ignoring case, which is the
                // form OnChangeProperty stores. With "Left:0" and "Right:1" a stored "1" selects
                // index 1. A match here overrides the first pass, and the last one wins.
                for (size_t i = 0; i < entries.size(); ++i)
                    if (entries[i].hasValue && entries[i].value.IsSameAs(value, false))
                        selection = static_cast<int>(i);
                property = ChoiceRow(label, setting->strName, choices, selection);
            }
            else
                property = new wxStringProperty(label, setting->strName, value);
            property->SetHelpString(CUtil::WrapText(wxGetTranslation(setting->strDescription), 80));
            m_ValuePropertyGrid->Append(property);
        }
    const auto values = m_mapValues.find(category);
    if (m_RemoveButton)
        m_RemoveButton->Enable(row >= 0);
    // Clear needs something to clear, so an empty entry leaves it disabled although the row is
    // selected.
    if (m_ClearButton)
        m_ClearButton->Enable(row >= 0 && values != m_mapValues.end() && !values->second.empty());
}

void CDialogCategories::OnChangeProperty(wxPropertyGridEvent& event)
{
    long row = -1;
    const wxString category = SelectedCategory(&row);
    wxPGProperty* property = event.GetProperty();
    if (row < 0 || !property)
        return;
    const wxString name = property->GetName();
    wxString value;
    // Colour has to be tested before the choice: the toolkit derives its colour property from
    // wxEnumProperty, so the next test would accept colour rows too.
    if (auto* colour = dynamic_cast<wxColourProperty*>(property))
    {
        value = CUtil::CreateColor(RowColour(colour->GetValue()), 255);
    }
    else if (auto* choice = dynamic_cast<wxEnumProperty*>(property))
    {
        const wxString shown = choice->GetValueAsString();
        // Image rows are labelled with the file name, the key of the image map; what gets stored
        // is the path, which ShowValues compares with.
        const auto image = m_mapImages.find(shown);
        if (!shown.empty() && image != m_mapImages.end())
            value = image->second->strFilePath;
        else if (shown.empty() && choice->GetChoices().GetCount() > 0 &&
                 choice->GetChoices().GetLabel(choice->GetChoices().GetCount() - 1).empty())
            value.clear();   // the empty entry of an image row
        else
        {
            // The labels of a list row are translated, so the chosen position, not the text, picks
            // the entry. This relies on the setting's entries having the order ShowValues offered
            // them in. For "Left:0" and "Right:1", index 1 stores "1"; a bare entry is stored
            // whole.
            CCategoryManager* categories = CAppContext::Get().GetCategoryManager();
            const wxArrayString entries = CUtil::ParseStrings(
                categories ? categories->GetSettingValues(m_strSkinName, name) : wxString(), ";", false);
            const int index = choice->GetChoiceSelection();
            if (index >= 0 && index < static_cast<int>(entries.size()))
                value = entries[index].Contains(":") ? entries[index].AfterFirst(':') : entries[index];
            else
                value = shown;
        }
    }
    else
        value = property->GetValueAsString();
    // Looked up rather than indexed, so that a name missing from the copy is logged instead of
    // silently becoming a new category.
    const auto values = m_mapValues.find(category);
    if (values == m_mapValues.end())
    {
        CLog::WarningArgs("Unable to find the category: %s", m_CategoryList->GetItemText(row));
        return;
    }
    values->second[name] = value;
    SetRowFont(row, true);
}

bool CDialogCategories::AddCategory(const wxString& name)
{
    const wxString title = _("Unable to create the category!");
    wxString refusal;
    if (name.empty())
        refusal = _("You must give a name for the category.");
    else if (name.Contains("/"))
        refusal = _("It's not allowed to use the '/'-character in the name.");
    else if (m_CategoryList)
        for (int i = 0; i < m_CategoryList->GetItemCount() && refusal.empty(); ++i)
            if (m_CategoryList->GetItemText(i).IsSameAs(name, false))
                refusal = wxString::Format(_("A category called \"%s\" already exists."), name);
    // A refusal returns before anything is changed, so the copy and the list stay in step.
    if (!refusal.empty())
    {
        CDialogMessage::Error(this, title, refusal);
        return false;
    }
    m_mapValues[name] = CStringMap{{"CustomCategory", "true"}};
    // Adding a category again cancels its removal earlier in the same dialog; otherwise OK would
    // report it as both present and removed.
    m_setRemoved.erase(name);
    if (m_CategoryList)
    {
        // The new row goes to the end and is not sorted in until the list is next filled. It
        // starts in the plain font although its map already holds the marker above.
        const long row = m_CategoryList->InsertItem(m_CategoryList->GetItemCount(), name);
        SetRowFont(row, false);
        SelectItem(static_cast<int>(row));
    }
    return true;
}

void CDialogCategories::OnAdd(wxCommandEvent&)
{
    wxTextEntryDialog prompt(this, _("Please give a name for the category"), CWindowContext::TitleOf(_("Enter text")));
    prompt.Centre();
    const wxString name = prompt.ShowModal() == wxID_OK ? prompt.GetValue() : wxString();
    (void)AddCategory(name);
}

void CDialogCategories::OnRemove(wxCommandEvent&)
{
    long row = -1;
    // The name has to be read before DeleteItem, as it comes from the row's text.
    const wxString category = SelectedCategory(&row);
    if (row < 0)
        return;
    m_CategoryList->DeleteItem(row);
    m_mapValues.erase(category);
    // Erasing from the copy alone would not tell the opener of the removal, so the stored name is
    // recorded as well.
    m_setRemoved.insert(category);
    const int count = m_CategoryList->GetItemCount();
    if (count == 0)
        ShowValues();
    else
        SelectItem(static_cast<int>(std::min<long>(row, count - 1)));
}

void CDialogCategories::OnClear(wxCommandEvent&)
{
    long row = -1;
    const wxString category = SelectedCategory(&row);
    if (row < 0)
        return;
    // The entry is emptied, not erased, so the category keeps its place and OnChangeProperty can
    // still store into it.
    m_mapValues[category] = CStringMap();
    SetRowFont(row, false);
    ShowValues();
}

void CDialogCategories::OnOK(wxCommandEvent&)
{
    // Must come before Finish, which clears both pointers. Each container is replaced as a whole,
    // so the opener also receives the categories nobody touched; one passed as null is skipped.
    if (m_pOriginalValues)
        *m_pOriginalValues = m_mapValues;
    if (m_pOriginalRemoved)
        *m_pOriginalRemoved = m_setRemoved;
    Finish();
}

void CDialogCategories::OnCancel(wxCommandEvent&)
{
    Finish();
}

void CDialogCategories::OnClose(wxCloseEvent&)
{
    Finish();
}

void CDialogCategories::Finish()
{
    // Deletion waits for idle time, so another close or button event can still arrive; the flag
    // keeps it from saving the place and destroying again.
    if (m_Finished)
        return;
    m_Finished = true;
    CUtil::SaveWindowPosition("Dialog", "Categories", this);
    // The containers belong to the opener, which may go before the idle time that deletes us.
    m_pOriginalValues = nullptr;
    m_pOriginalRemoved = nullptr;
    if (m_ValuePropertyGrid)
        m_ValuePropertyGrid->Clear();
    // Hidden at once because Destroy leaves the window in existence until idle time.
    Hide();
    Destroy();
}

void CDialogCategories::OnSize(wxSizeEvent& event)
{
    event.Skip();
    // Layout comes first, so that FitColumn measures the list at its new width.
    Layout();
    FitColumn();
}

// The options dialog's Advanced page: every advanced setting in one grid (the rows are the
// settings store's, CAdvancedSettings), a search field above it that hides the rows that do not
// match, a line below it that describes the chosen row (key, type, default), and a context
// menu that copies a row's name.
#include <wx/clipbrd.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/propgrid/propgrid.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Application/Control/AppContext.h"
#include "Application/Control/ContextMenu.h"
#include "Application/Dialogs/DialogOptions.h"
#include "Application/Dialogs/PropertyGrid.h"
#include "Application/Dialogs/SearchField.h"
#include "Application/Model/Util.h"
#include "Application/SkinReaders/SkinManager.h"
#include "Application/Skins/Skin.h"
#include "Application/Windows/WindowBase.h"

namespace
{
// The languages the skins of the loaded skin set offer.
wxArrayString SkinLanguages()
{
    wxArrayString languages;
    SkinData* skins = CAppContext::Get().GetCurrentSkin();
    if (!skins)
        return languages;
    for (const auto& entry : skins->skins)
        if (entry.second)
            if (wxArrayString* offered = entry.second->GetLanguages())
                for (const wxString& language : *offered)
                    languages.Add(language);
    return languages;
}
}   // namespace

wxPanel* CDialogOptions::CreateAdvancedPanel()
{
    auto* page = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* search = new wxBoxSizer(wxHORIZONTAL);
    search->Add(new wxStaticText(page, wxID_ANY, _("Search:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    search->Add(CreateSearch(page), 1, wxEXPAND | wxALL, 5);
    sizer->Add(search, 0, wxEXPAND);

    m_AdvancedPropertyGrid = new CPropertyGrid(page, ID_ADVANCED_GRID, wxDefaultPosition, wxDefaultSize,
                                               wxPG_DEFAULT_STYLE | wxPG_SPLITTER_AUTO_CENTER | wxTAB_TRAVERSAL);
    if (CConfig* config = CAppContext::Get().GetConfig())
        m_AdvancedRows.Fill(m_AdvancedPropertyGrid, *config, SkinLanguages(), CWindowBase::GetSupportFlags());
    sizer->Add(m_AdvancedPropertyGrid, 1, wxEXPAND | wxALL, 5);
    m_AdvancedDescription = new wxStaticText(page, wxID_ANY, _("Choose a setting to see its key, type and default."),
                                             wxDefaultPosition, wxDefaultSize, wxST_ELLIPSIZE_END);
    sizer->Add(m_AdvancedDescription, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    page->SetSizer(sizer);

    m_AdvancedPropertyGrid->Bind(wxEVT_PG_RIGHT_CLICK, &CDialogOptions::OnAdvancedRightClick, this);
    m_AdvancedPropertyGrid->Bind(wxEVT_PG_SELECTED, &CDialogOptions::OnAdvancedSelected, this);
    page->Bind(wxEVT_TEXT, &CDialogOptions::OnSearchText, this, ID_SEARCH);
    return page;
}

wxWindow* CDialogOptions::CreateSearch(wxWindow* pPage)
{
    m_AdvancedSearchEdit = new CSearchField(pPage, ID_SEARCH, _("Name, value or description"));
    return m_AdvancedSearchEdit;
}

void CDialogOptions::OnSearchText(wxCommandEvent&)
{
    m_AdvancedRows.Filter(m_AdvancedSearchEdit->GetValue());
}

void CDialogOptions::OnAdvancedSelected(wxPropertyGridEvent& event)
{
    m_AdvancedDescription->SetLabel(m_AdvancedRows.Describe(event.GetProperty()));
    m_AdvancedPanel->Layout();
}

void CDialogOptions::OnAdvancedRightClick(wxPropertyGridEvent& event)
{
    wxPGProperty* property = event.GetProperty();
    if (!property)
        return;
    wxMenu menu;
    CContextMenu::AppendMenuItem(&menu, 105, _("Copy"), "page_white_copy.png", wxString(), false, nullptr);
    const int chosen = GetPopupMenuSelectionFromUser(menu);
    if (chosen == 105 && wxTheClipboard->Open())
    {
        wxTheClipboard->SetData(new wxTextDataObject(property->GetName()));
        wxTheClipboard->Close();
    }
}

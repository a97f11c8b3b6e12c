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
#include "Application/Dialogs/BitmapPanel.h"
#include "Application/Dialogs/DialogOptions.h"
#include "Application/Dialogs/HoverButton.h"
#include "Application/Dialogs/PropertyGrid.h"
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
    page->Bind(wxEVT_BUTTON, &CDialogOptions::OnClearSearch, this, ID_CLEAR_SEARCH);
    return page;
}

wxWindow* CDialogOptions::CreateSearch(wxWindow* pPage)
{
    const double scale = CUtil::GetDPIScale();
    auto* panel = new CBitmapPanel(pPage, false, wxSize(-1, static_cast<int>(32 * scale)));
    panel->SetStartImage("search-background-left.png");
    panel->SetCenterImage("search-background-center.png");
    panel->SetEndImage("search-background-right.png");
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->SetMinSize(-1, static_cast<int>(32 * scale));
    sizer->AddSpacer(static_cast<int>(30 * scale));
    m_AdvancedSearchEdit = new wxTextCtrl(panel, ID_SEARCH, wxString(), wxDefaultPosition, wxDefaultSize, wxNO_BORDER);
    const bool dark = CWindowBase::IsDarkMode();
    m_AdvancedSearchEdit->SetBackgroundColour(dark ? *wxBLACK : *wxWHITE);
    m_AdvancedSearchEdit->SetForegroundColour(dark ? *wxWHITE : *wxBLACK);
    m_AdvancedSearchEdit->SetHint(_("Name, value or description"));
    sizer->Add(m_AdvancedSearchEdit, 1, wxALIGN_CENTER_VERTICAL);
    m_ClearSearchButton = new CHoverButton(_("Clear"), panel, ID_CLEAR_SEARCH, "search-clear", wxString(), false);
    m_ClearSearchButton->ShowNoName();
    m_ClearSearchButton->SetIconOffset(wxPoint(0, 0));
    m_ClearSearchButton->SetToolTip(_("Clear the search"));
    m_ClearSearchButton->Hide();
    sizer->Add(m_ClearSearchButton, 0, wxALIGN_CENTER_VERTICAL);
    sizer->AddSpacer(static_cast<int>(10 * scale));
    panel->SetSizer(sizer);
    return panel;
}

void CDialogOptions::OnSearchText(wxCommandEvent&)
{
    const wxString text = m_AdvancedSearchEdit->GetValue();
    m_ClearSearchButton->Show(!text.empty());
    m_ClearSearchButton->GetParent()->Layout();
    m_AdvancedRows.Filter(text);
}

void CDialogOptions::OnClearSearch(wxCommandEvent&)
{
    m_AdvancedSearchEdit->SetValue(wxString());
    m_AdvancedSearchEdit->SetFocus();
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

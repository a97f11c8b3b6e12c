// The options dialog's frame: the side bar, the bottom row, page switching, OK, Cancel, the
// reset of all settings and the help. The pages are in DialogOptionsGeneral.cpp,
// DialogOptionsCalendars.cpp, DialogOptionsSkinsPage.cpp and DialogOptionsAdvanced.cpp.
#include "Application/Dialogs/DialogOptions.h"

#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/panel.h>
#include <wx/propgrid/propgrid.h>
#include <wx/sizer.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include "Application/Control/AppContext.h"
#include "Application/Control/ControlWindow.h"
#include "Application/Core/Log.h"
#include "Application/Dialogs/BitmapPanel.h"
#include "Application/Dialogs/CalendarListBox.h"
#include "Application/Dialogs/LayoutResources.h"
#include "Application/Dialogs/DialogCategories.h"
#include "Application/Dialogs/DialogMessage.h"
#include "Application/Dialogs/HoverButton.h"
#include "Application/Dialogs/HtmlWindow.h"
#include "Application/Dialogs/WizardCalendar.h"
#include "Application/Model/CalendarHandler.h"
#include "Application/Model/CategoryManager.h"
#include "Application/Model/Util.h"
#include "Application/Shell/Authenticate.h"
#include "Application/Skins/SkinRecords.h"
#include "Application/Windows/WindowContext.h"
#include "Plugins/Common/TokenCache.h"

// Builds the options window and carries the user's edits through to the settings. The constructor
// creates four pages that share one place in the layout, and the side bar's buttons choose which
// is visible through ShowPage. Edits stay in the pages, the calendar items and the two per-skin
// category maps until OnOK stores them and queues a refresh to the control window. OK, Cancel and
// the close box end in HandleClose, which saves the window's place before Destroy; a full reset
// calls Destroy directly. Destroy releases whatever the grids and lists refer to in a fixed order,
// and can be called twice.
wxBEGIN_EVENT_TABLE(CDialogOptions, wxDialog)
    EVT_BUTTON(CDialogOptions::ID_PAGE_GENERAL, CDialogOptions::OnChangePanel)
    EVT_BUTTON(CDialogOptions::ID_PAGE_CALENDARS, CDialogOptions::OnChangePanel)
    EVT_BUTTON(CDialogOptions::ID_PAGE_SKINS, CDialogOptions::OnChangePanel)
    EVT_BUTTON(CDialogOptions::ID_PAGE_ADVANCED, CDialogOptions::OnChangePanel)
    EVT_BUTTON(CDialogOptions::ID_HELP, CDialogOptions::OnHelp)
    EVT_BUTTON(CDialogOptions::ID_RESET_SETTINGS, CDialogOptions::OnResetSettings)
    EVT_BUTTON(CDialogOptions::ID_OK, CDialogOptions::OnOK)
    EVT_BUTTON(CDialogOptions::ID_CANCEL, CDialogOptions::OnCancel)
    EVT_CLOSE(CDialogOptions::OnClose)
    EVT_CHAR_HOOK(CDialogOptions::OnCharHook)
wxEND_EVENT_TABLE()

CDialogOptions::CDialogOptions()
{
    wxStopWatch watch;
    Create(nullptr, 0, wxString(), wxDefaultPosition, wxDefaultSize,
           wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxRESIZE_BORDER |
               wxCLIP_CHILDREN,
           "Options");
    SetTitle(CWindowContext::TitleOf(_("Options")));

    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    CreateSideBar(sizer);

    auto* content = new wxBoxSizer(wxVERTICAL);
    // Any of these may be null, so the loop below and the later users of the page pointers test
    // them. All pages go into the same sizer with proportion 1; a sizer gives hidden windows no
    // room, so the one visible page gets the whole area.
    m_GeneralPanel = CreateGeneralPanel();
    m_CalendarsPanel = CreateCalendarsPanel();
    m_SkinsPanel = CreateSkinsPanel();
    m_AdvancedPanel = CreateAdvancedPanel();
    for (wxPanel* page : {m_GeneralPanel, m_CalendarsPanel, m_SkinsPanel, m_AdvancedPanel})
        if (page)
            content->Add(page, 1, wxEXPAND | wxALL, 6);

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    m_ResetOfflineButton = new wxButton(this, ID_RESET_OFFLINE, _("Reset offline copy"));
    m_AuthenticateButton = new wxButton(this, ID_AUTHENTICATE, _("Authenticate"));
    // Hidden windows take no space in the sizer, so the bottom row shows just OK and Cancel until
    // one of these is shown. They belong to the row and not to a page, so ShowPage does not hide
    // them.
    m_ResetOfflineButton->Hide();
    m_AuthenticateButton->Hide();
    bottom->Add(m_ResetOfflineButton, 0, wxALL, 6);
    bottom->Add(m_AuthenticateButton, 0, wxALL, 6);
    bottom->AddStretchSpacer();
    auto* buttons = new wxStdDialogButtonSizer();
    auto* ok = new wxButton(this, ID_OK, _("OK"));
    ok->SetDefault();
    // The roles are set directly because AddButton sorts buttons by the toolkit's stock ids.
    // Realize has to come after both setters: it is what puts the buttons into the sizer, in the
    // platform's order.
    buttons->SetAffirmativeButton(ok);
    buttons->SetCancelButton(new wxButton(this, ID_CANCEL, _("Cancel")));
    buttons->Realize();
    bottom->Add(buttons, 0, wxALL, 6);
    content->Add(bottom, 0, wxEXPAND);
    sizer->Add(content, 1, wxEXPAND);
    SetSizer(sizer);
    // The view toggle flips this back and shows the stored view.
    if (CConfig* config = CAppContext::Get().GetConfig())
        m_Advanced = !config->AdvancedSkin.GetValue();
    else
        m_Advanced = true;
    // The handler is called directly with an empty event. With a stored value of true, m_Advanced
    // starts as false and the flip makes it true; without settings it starts as true and ends as
    // false.
    wxCommandEvent none;
    OnSkinsAdvanced(none);
    SetMinSize(wxSize(650, 610));
    sizer->Fit(this);
    // Escape is turned into a press of ID_CANCEL, so it takes the same way out as the button:
    // OnCancel, then HandleClose. OnCharHook sees the key first and may keep it for a grid editor.
    SetEscapeId(ID_CANCEL);
    SetAffirmativeId(ID_OK);

    CUtil::PlaceDialog(this, "Dialog", "Options", 0, wxSize(600, 750), false);
    // The options are never kept above the other windows, whatever the desktop windows do.
    SetWindowStyleFlag(GetWindowStyleFlag() & ~wxSTAY_ON_TOP);

    ShowPage(ID_PAGE_GENERAL);
    if (!m_PageButtons.empty())
        m_PageButtons.front()->SetActive();
    if (m_ButtonPanel)
        m_ButtonPanel->SetFocus();
    UpdateControls();
    // Cleared at the end, so nothing the setup above may have marked counts as an edit. OnOK reads
    // the flag to decide between a refresh with and without a reload.
    m_CalendarsChanged = false;
    CLog::DebugArgs("Opening the options dialog took %i ms", static_cast<int>(watch.Time()));
}

CDialogOptions::~CDialogOptions()
{
    // An authorisation started here must not post its code to a window that is gone.
    CAuthenticate::ShutdownHTTPServer();
    // Covers a dialog that is deleted without Destroy having run. Counting down keeps the
    // remaining indices right as items go: three items are deleted as 2, 1, 0. The test comes
    // before the subtraction, so an empty array does nothing and the unsigned index cannot wrap.
    for (size_t i = m_CalendarArray.size(); i > 0; --i)
        DeleteCalendarItem(i - 1);
}

void CDialogOptions::CreateSideBar(wxBoxSizer* pSizer)
{
    m_ButtonPanel = new CBitmapPanel(this, true, wxDefaultSize);
    m_ButtonPanel->SetCenterImage("button-settings-bg-normal.png");
    auto* column = new wxBoxSizer(wxVERTICAL);
    // The labels are kept untranslated here and looked up when each button is made. The order
    // matters: it is the order on screen and in m_PageButtons, whose first entry the constructor
    // activates as the General page.
    const struct
    {
        const char* label;
        int id;
        const char* icon;
    } pages[] = {
        {"General", ID_PAGE_GENERAL, "button-settings-general"},
        {"Calendars", ID_PAGE_CALENDARS, "button-settings-calendars"},
        {"Skins", ID_PAGE_SKINS, "button-settings-skins"},
        {"Advanced", ID_PAGE_ADVANCED, "button-settings-advanced"},
    };
    for (const auto& page : pages)
    {
        auto* button = new CHoverButton(wxGetTranslation(page.label), m_ButtonPanel, page.id, page.icon,
                                        "button-settings-bg", false);
        column->Add(button, 0, wxEXPAND);
        m_PageButtons.push_back(button);
    }
    // A filler without label or icon that continues the column's background. It is left out of
    // m_PageButtons, so ShowPage never selects it, and no entry of the event table answers it.
    column->Add(new CHoverButton(wxString(), m_ButtonPanel, wxID_ANY, wxString(), "button-settings-bg", true), 0,
                wxEXPAND);
    auto* small = new wxBoxSizer(wxHORIZONTAL);
    for (const auto& tool : {std::make_pair(ID_HELP, "Help"), std::make_pair(ID_RESET_SETTINGS, "Reset all settings")})
    {
        const wxString icon = tool.first == ID_HELP ? "button-settings-help" : "button-settings-reset";
        auto* button = new CHoverButton(wxGetTranslation(tool.second), m_ButtonPanel, tool.first, icon,
                                        "button-settings-smallbg", false);
        // The label is not drawn on these small buttons, so the tooltip is what tells the user
        // their purpose.
        button->ShowNoName();
        button->SetIconOffset(wxPoint(0, 0));
        button->SetToolTip(wxGetTranslation(tool.second));
        small->Add(button, 0, wxALIGN_BOTTOM);
    }
    // Proportion 1 gives this row all the height left under the page buttons, and the bottom
    // alignment of its buttons keeps them at the lower edge when the dialog grows.
    column->Add(small, 1, wxEXPAND);
    m_ButtonPanel->SetSizer(column);
    column->Fit(m_ButtonPanel);
    pSizer->Add(m_ButtonPanel, 0, wxEXPAND);
}

// Null means either an id that is no page or a page that was not created; callers must test the
// result.
wxPanel* CDialogOptions::GetPage(int pageId) const
{
    switch (pageId)
    {
    case ID_PAGE_GENERAL: return m_GeneralPanel;
    case ID_PAGE_CALENDARS: return m_CalendarsPanel;
    case ID_PAGE_SKINS: return m_SkinsPanel;
    case ID_PAGE_ADVANCED: return m_AdvancedPanel;
    default: return nullptr;
    }
}

void CDialogOptions::ShowPage(int pageId)
{
    // Every page is visited, so exactly the requested one stays visible. An id that is no page
    // would hide them all.
    for (int id : {ID_PAGE_GENERAL, ID_PAGE_CALENDARS, ID_PAGE_SKINS, ID_PAGE_ADVANCED})
        if (wxPanel* page = GetPage(id))
            page->Show(id == pageId);
    // Needed for calls that do not come from a click, such as the constructor's. A button that is
    // already selected is left alone.
    for (CHoverButton* button : m_PageButtons)
        if (button->GetId() == pageId && !button->IsSelected())
            button->SetActive();
    Layout();
    FitToContent();
    // Shown, the fields measure their frames too.
    CallAfter([this] { FitToContent(); });
}

void CDialogOptions::FitToContent()
{
    for (wxPanel* page : {m_GeneralPanel, m_CalendarsPanel, m_SkinsPanel, m_AdvancedPanel})
        CLayoutResources::GiveControlsTheirHeight(page);
    // A percentage field's text area holds the widest value, the font size's "300%", with room
    // for the cursor; its frame is what its place leaves around the text area once it has one.
    for (wxTextCtrl* field : {m_ViewTransparencyNormalEdit, m_ViewTransparencyMouseOverEdit, m_FontSizeEdit})
    {
        // Zeroed first, so a missing field keeps a width of 0 and is skipped by the same test as a
        // field that has no place yet.
        GdkRectangle area{};
        if (field)
            gtk_entry_get_text_area(GTK_ENTRY(field->GetHandle()), &area);
        if (area.width <= 0)
            continue;   // not placed yet
        // Text width, 2 pixels for the cursor, and the frame, which is the field's width less its
        // text area. With a text of 34, a field of 60 and an area of 40 this gives 34 + 2 + 20 =
        // 56. The minimum is only ever raised, so repeated calls do not shrink the field.
        const int width = field->GetTextExtent("300%").x + 2 + field->GetSize().x - area.width;
        if (width > field->GetMinSize().x)
        {
            field->SetMinSize(wxSize(width, field->GetMinSize().y));
            if (wxWindow* parent = field->GetParent())
                parent->Layout();
        }
    }
    Layout();
    CLayoutResources::GrowToFit(this);
}

void CDialogOptions::OnChangePanel(wxCommandEvent& event)
{
    UpdateCalendarControls();
    // The side bar buttons were created with the page ids, so the id of the event is the page to
    // show.
    ShowPage(event.GetId());
    if (m_ButtonPanel)
        m_ButtonPanel->SetFocus();
}

void CDialogOptions::OnCharHook(wxKeyEvent& event)
{
    // Enter and Escape in a grid row's editor take or give back the row's value; they must not
    // reach the dialog's buttons and close it.
    const int key = event.GetKeyCode();
    if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_ESCAPE)
        for (wxPropertyGrid* grid : {m_CalendarsPropertyGrid, m_AdvancedPropertyGrid})
        {
            // Null when the grid has no row open for editing; the key then goes on to the dialog
            // as usual.
            wxWindow* editor = grid ? grid->GetEditorControl() : nullptr;
            auto* source = dynamic_cast<wxWindow*>(event.GetEventObject());
            // The focus may be in a part of a compound editor or in a window that contains the
            // editor, so the relation is tested both ways.
            if (editor && source && (source == editor || editor->IsDescendant(source) || source->IsDescendant(editor)))
            {
                if (key == WXK_ESCAPE)
                {
                    // The modified mark is dropped before the editor is refilled from the row's
                    // stored value, so the typed text is not committed later.
                    grid->EditorsValueWasNotModified();
                    grid->RefreshEditor();
                }
                else
                    grid->CommitChangesFromEditor();
                // Leaving without Skip consumes the key. The dialog stays open, and a second Enter
                // or Escape acts on it only once the focus is outside the editor.
                return;
            }
        }
    event.Skip();
}

void CDialogOptions::OnOK(wxCommandEvent&)
{
    CConfig* config = CAppContext::Get().GetConfig();
    // The focus leaves the grids, so an open editor commits its value first.
    if (m_ButtonPanel)
        m_ButtonPanel->SetFocus();
    for (wxPropertyGrid* grid : {m_CalendarsPropertyGrid, m_AdvancedPropertyGrid})
        if (grid)
            grid->CommitChangesFromEditor();
    if (!config)
    {
        // Without settings there is nowhere to write to, so the edits are dropped and the dialog
        // closes as it does on Cancel.
        CLog::Error("The options cannot be stored: there are no settings");
        HandleClose();
        return;
    }

    // The advanced values first: a value refused there keeps the dialog open to say why.
    const wxArrayString refused = m_AdvancedRows.Parse(*config, m_CategoryTranslations);
    if (!refused.empty())
    {
        ShowPage(ID_PAGE_ADVANCED);
        CDialogMessage::Warning(this, _("Some values were not taken"), wxJoin(refused, '\n', 0));
    }
    Hide();
    WriteGeneralSettings(*config);
    WriteSkinsPage(*config);

    config->SaveCalendars(m_CalendarArray);
    // Handlers get their settings after the calendars have been handed to the configuration. Items
    // without a handler and inert ones are saved above but not applied here.
    for (const auto& item : m_CalendarArray)
        if (item->handler && !item->inert)
            item->handler->SetSettings(item->settings);
    if (m_CalendarsPropertyGrid)
        m_CalendarsPropertyGrid->Clear();

    config->Save(true);
    if (CCategoryManager* categories = CAppContext::Get().GetCategoryManager())
    {
        // The values first: they replace the skin's whole group, its removed categories too.
        for (const auto& [skin, values] : m_CategoryValues)
            if (!categories->SetAllCategoryValues(skin, values))
                CLog::ErrorArgs("The categories of the skin %s could not be stored", skin);
        for (const auto& [skin, removed] : m_RemovedCategories)
            if (!categories->SetRemovedCategories(skin, removed))
                CLog::ErrorArgs("The removed categories of the skin %s could not be stored", skin);
    }

    if (wxWindow* control = CWindowContext::Get().GetControlWindow())
    {
        // The event is queued, not run here: AddPendingEvent keeps its own copy, so the temporary
        // is fine, and the control window handles it after this method has stored everything.
        // Changed calendars ask for the full refresh, other edits for the one without a reload.
        const int id = m_CalendarsChanged ? CUSTOM_EVENT_REFRESH : CUSTOM_EVENT_REFRESH_NO_RELOAD;
        control->GetEventHandler()->AddPendingEvent(wxCommandEvent(wxEVT_CUSTOM_EVENT, id));
    }
    HandleClose();
}

void CDialogOptions::OpenCategories(const wxString& skin)
{
    const wxString title = _("Categories");
    // The window is looked up by its translated title, so one category window can be open at a
    // time. A second request brings it forward even if it was made for another skin.
    if (auto* open = dynamic_cast<wxTopLevelWindow*>(wxWindow::FindWindowByName(title)))
    {
        open->Show();
        open->Raise();
        open->SetFocus();
        return;
    }
    CCategoryManager* categories = CAppContext::Get().GetCategoryManager();
    if (!categories || categories->GetAllCategorySettings(skin).empty())
    {
        CDialogMessage::Information(
            this, _("Custom categories are not supported."),
            wxString::Format(_("The skin \"%s\" doesn't support custom category appearances so it's not possible "
                               "to edit them."),
                             skin));
        return;
    }
    // Values are read from the manager on the first opening for a skin only. Later openings find
    // the entry and continue with the edits made so far, which OnOK stores and Cancel drops. The
    // category window is given pointers to these entries, so they must not be erased while it is
    // open.
    if (!m_CategoryValues.count(skin))
        m_CategoryValues[skin] = categories->GetAllCategoryValues(skin);
    if (!m_RemovedCategories.count(skin))
        m_RemovedCategories[skin] = categories->GetRemovedCategories(skin);
    (void)CDialogCategories::Open(this, title, skin, &m_CategoryValues[skin], &m_RemovedCategories[skin]);
}

void CDialogOptions::OnCancel(wxCommandEvent&)
{
    HandleClose();
}

void CDialogOptions::OnClose(wxCloseEvent&)
{
    HandleClose();
}

// The position has to be saved while the window still exists, and under the same two names that
// the constructor passes to PlaceDialog, or it would not be found at the next opening.
void CDialogOptions::HandleClose()
{
    ApplyAlpha(-1);
    CUtil::SaveWindowPosition("Dialog", "Options", this);
    Destroy();
}

// The flag makes a second call harmless: it returns true without deleting anything again. The
// contents are released here and not left to the destructor, because the toolkit deletes a
// top-level window later, when the program is idle.
bool CDialogOptions::Destroy()
{
    if (m_Destroyed)
        return true;
    m_Destroyed = true;
    m_AuthItem = nullptr;
    if (m_Wizard)
    {
        // Going with the dialog: its handler is no calendar of ours.
        m_Wizard->AbandonAction();
        // The wizard's handler was never added to m_CalendarArray, so the loop below would not
        // free it.
        delete m_Wizard->GetCalendarHandler();
        m_Wizard = nullptr;
    }
    // The grid is emptied before the calendar items are deleted, so no row is left that refers to
    // one of them.
    if (m_CalendarsPropertyGrid)
        m_CalendarsPropertyGrid->Clear();
    for (size_t i = m_CalendarArray.size(); i > 0; --i)
        DeleteCalendarItem(i - 1);
    if (m_CalendarsList)
        m_CalendarsList->Update();
    // The window rows point into the variable records: they go first.
    if (m_SkinsActive)
        m_SkinsActive->DeleteAllItems();
    if (m_SkinsAvailable)
        m_SkinsAvailable->DeleteAllItems();
    return wxDialog::Destroy();
}

void CDialogOptions::OnResetSettings(wxCommandEvent&)
{
    // Esc and closing the box answer No, so nothing is reset without an explicit Yes.
    if (CDialogMessage::Question(this, _("Do you want to reset all settings?"),
                                 _("This will reset all settings to default values. The default settings are "
                                   "applied immediately. Do you want to continue?"),
                                 false) != MESSAGE_BUTTON_YES)
        return;
    if (CConfig* config = CAppContext::Get().GetConfig())
        config->ResetAllSettings();
    CTokenCache::Clear();
    // A full refresh whatever m_CalendarsChanged says, since the reset replaces the settings
    // behind the calendars too.
    if (wxWindow* control = CWindowContext::Get().GetControlWindow())
        control->GetEventHandler()->AddPendingEvent(wxCommandEvent(wxEVT_CUSTOM_EVENT, CUSTOM_EVENT_REFRESH));
    // Skips HandleClose, so the window's position is not saved on this path.
    Destroy();
}

void CDialogOptions::OnHelp(wxCommandEvent& event)
{
    // At most one page is visible, so the first match names the section. If none is, the help
    // opens without one.
    wxString page = "user/options.html";
    if (m_GeneralPanel && m_GeneralPanel->IsShown())
        page += "#general";
    else if (m_CalendarsPanel && m_CalendarsPanel->IsShown())
        page += "#calendars";
    else if (m_SkinsPanel && m_SkinsPanel->IsShown())
        page += "#skins";
    else if (m_AdvancedPanel && m_AdvancedPanel->IsShown())
        page += "#advanced";
    // The control window takes its commands as menu events.
    wxCommandEvent command(wxEVT_MENU, event.GetId());
    command.SetString(page);
    // Unlike the refresh in OnOK, this runs at once and returns when the command has been handled.
    // It carries the button's own id, so the control window must know the command by ID_HELP;
    // without a control window nothing happens.
    if (wxWindow* control = CWindowContext::Get().GetControlWindow())
        control->GetEventHandler()->ProcessEvent(command);
}
